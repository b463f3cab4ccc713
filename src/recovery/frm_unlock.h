// The three recovery windows, one design: frmUnLockOrdVen (sales orders), frmUnLockPrev
// (quotes) and frmUnLockOrdAcq (purchase orders). Each lists, once when it opens, the locks that
// interrupted work left in LockGest for its kind of document, with their stages in words; the
// user picks a row and presses the Elabora button (or double-clicks it) to finish or undo that
// work, and the row leaves the list when the step went through. With nothing listed the window
// cleans up the signed-in user's leftovers of its runs and says there is nothing to recover.
// While open, the window points the order-table names at its own family; it puts them back when
// it closes.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "common/frm_lavoro.h"
#include "recovery/ripristino_lock.h"

class QLabel;
class QPushButton;
class QTableWidget;
class scDbRs;

class FrmUnLock : public FrmLavoro {
    Q_OBJECT
public:
    explicit FrmUnLock(Famiglia f);
    ~FrmUnLock() override;

    const ConfigRipristino &config() const { return m_rip.config(); }
    // The dispatch, its state and the re-reads: the steps work on it.
    RipristinoLock &ripristino() { return m_rip; }

    void PassaA() override;
    // "&Elabora": the dispatch of the current row; the row leaves the list when its step went
    // through, and the window closes when it was the last.
    void comOk_Click();
    void ComAnnulla_Click(int index);
    void griLock_DblClick() { comOk_Click(); }
    void griLock_SelChange();

    // The cells of a list row by column header.
    CelleRiga celleRiga(int riga) const;
    QTableWidget *griLock() const { return m_griLock; }

    int32_t mlRigaSel = 0;  // the row being processed (0 is the first listed lock)

protected:
    void Form_Load() override;
    void Prepara() override;
    void Form_Unload(bool &cancel) override;
    void Form_Activate();
    // Esc presses the empty window's "&Annulla", its cancel button.
    void Form_KeyDown(int &keyCode, int &shift) override;
    void changeEvent(QEvent *e) override;

private:
    void MostraLock();
    // The list's column widths at the screen factor f.
    void LarghezzeColonne(double f);
    bool CancRecLock();

    RipristinoLock m_rip;
    std::unique_ptr<scDbRs> moRsLista;
    QString msRsLista;
    int16_t miSelFlag = 0;
    bool mbInElabora = false;  // a step of the Elabora button runs
    // The order-table names found when the window loaded, put back when it closes.
    bool mbTabelleSalvate = false;
    QString msTabSalvate[6];

    QLabel *m_label0 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_labNessuno = nullptr;
    QLabel *m_labSvuotato = nullptr;
    QTableWidget *m_griLock = nullptr;
    QPushButton *m_comOk = nullptr;
    QPushButton *m_comAnnulla0 = nullptr;
    QPushButton *m_comAnnulla1 = nullptr;
};
