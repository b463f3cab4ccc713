// The order-loading window: the list of order files to load (from the load folder of the ini
// file, or chosen with the browse dialog), "&Ok" to load them one after the other, a progress
// panel and "&Interrompi" while the load runs. It refuses to close while a load runs.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "common/frm_lavoro.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class CaricaOrdini;

class FrmCaricOrd : public FrmLavoro {
    Q_OBJECT
    Q_PROPERTY(bool obOccupata READ occupata)
public:
    FrmCaricOrd();
    ~FrmCaricOrd() override;

    void PassaA() override;
    void txt_KeyUp(int index, int keyCode, int shift) override;

    // The load folder after the load, always ending with a separator.
    const QString &DirCarica() const { return msDirCarica; }
    CaricaOrdini &Caricamento() { return *m_carica; }
    bool occupata() const;
    int16_t StatoElab() const;

    // The folder rule of the ini keys: a relative folder goes behind the drive; a final "\" is
    // added unless it ends with "\" or "/".
    static QString CompletaCartella(const QString &drive, const QString &cartella);
    // The order files of a folder listing: "*.ord" less the table files ("...tab.ord").
    static QStringList FileOrdini(const QStringList &nomi);

    // Event handlers (tests press the buttons through them as well).
    void comOk_Click();
    void comSfoglia_Click();
    void ComStop_Click();
    void ComAnnulla_Click();
    void AbilDisab(bool pbAbil);

    QPlainTextEdit *txtFile = nullptr;  // txt(10)
    QWidget *PicMain = nullptr;
    QWidget *PicInElab = nullptr;
    QPushButton *comOk = nullptr;
    QPushButton *comStop = nullptr;
    QPushButton *ComAnnulla = nullptr;
    QPushButton *comSfoglia = nullptr;
    QLabel *LabContrElab = nullptr;
    QLabel *LabTSDL = nullptr;
    QLabel *LabTit1 = nullptr;
    QLabel *labDet1 = nullptr;
    QLabel *LabTit2 = nullptr;
    QLabel *LabDet2 = nullptr;
    QProgressBar *proFile = nullptr;  // how much of the file the pass has read

protected:
    void Prepara() override;
    void Form_Unload(bool &cancel) override;

private:
    void riempiLista();
    bool cartellaEsiste() const;
    void avvisaCartellaMancante();
    void mostraPannello();

    QLabel *m_titolo = nullptr;  // the window's title: the processing window leaves it in sight
    std::unique_ptr<CaricaOrdini> m_carica;
    QString msDriveDB;
    QString msDirCarica;
    QStringList m_ultimaScelta;  // the files chosen last in the browse dialog
};
