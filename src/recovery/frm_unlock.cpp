/*
 * Runs the recovery window: it shows the interrupted locks, or an empty state when there are none,
 * and hands the chosen row to the recovery step. Prepara comes before Form_Load; it swaps six
 * global table and document names for the family's own, and Form_Unload puts them back. The rows
 * read from the database are not kept, so the table's text, hidden columns included, is what a
 * step receives. A finished step takes its row out of the table without reading the list again,
 * and finishing the last row closes the window.
 */
#include "recovery/frm_unlock.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QTableWidget>
#include <cmath>

#include "common/frm_help.h"
#include "common/frm_standard.h"
#include "common/lavoro_in_corso.h"
#include "maintenance/maschere.h"
#include "platform/db/dbrs.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/ui/codici_tasti.h"
#include "platform/ui/controlli.h"
#include "startup/avvio_globali.h"

namespace {

// The window's labels are centred titles in the window's plain (not bold) font.
QLabel *etichetta(QWidget *padre, const QString &nome, const QString &testo, double punti, const Maschere::Rett &r)
{
    QLabel *l = Maschere::etichettaTitolo(padre, nome, testo, punti, r);
    // This is a copy of the label's font, so the change takes effect only through setFont.
    QFont f = l->font();
    f.setBold(false);
    l->setFont(f);
    return l;
}

// The empty-state labels span the window so that their large texts keep to one line.
constexpr int LeftEtichetteVuoto = 120;
// 120 + 11475 = 11595, which leaves the same 120 twips on the right of the 11715 wide window and
// keeps the centred texts in its middle.
constexpr int LarghezzaEtichetteVuoto = 11475;

}  // namespace

FrmUnLock::FrmUnLock(Famiglia f) : m_rip(f)
{
    const ConfigRipristino &c = config();
    setObjectName(c.nomeFinestra);
    setWindowTitle(c.caption);
    resize(Maschere::px(11715), Maschere::px(8040));
    move(Maschere::px(165), Maschere::px(330));

    m_label0 = etichetta(this, QStringLiteral("Label1(0)"), c.label0, 13.5, {60, 120, 11595, 435});
    m_label1 = etichetta(this, QStringLiteral("Label1(1)"),
                         QStringLiteral("In caso contrario si possono causare danni agli archivi."), 13.5,
                         {60, 720, 11595, 435});
    // Made before the list, which covers it while it is shown.
    m_labNessuno = etichetta(this, QStringLiteral("LabNessuno"), QStringLiteral("Nessun Movimento è stato Interrotto"),
                             24, {LeftEtichetteVuoto, c.posNessuno.top, LarghezzaEtichetteVuoto, 1215});
    m_labSvuotato = etichetta(this, QStringLiteral("LabSvuotato"), c.labSvuotato, 18,
                              {LeftEtichetteVuoto, c.posSvuotato.top, LarghezzaEtichetteVuoto, 975});
    // Shown by MostraLock only after leftovers were really deleted.
    m_labSvuotato->hide();

    m_griLock = new QTableWidget(this);
    m_griLock->setObjectName(QStringLiteral("griLock"));
    m_griLock->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griLock->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griLock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griLock->verticalHeader()->hide();
    // The arrows move in the list; Tab and Shift+Tab go on to the buttons, as in every window.
    m_griLock->setTabKeyNavigation(false);
    Maschere::posiziona(m_griLock, {0, 1320, 11655, 5775});
    connect(m_griLock, &QTableWidget::itemSelectionChanged, this, [this] { gestito([this] { griLock_SelChange(); }); });
    connect(m_griLock, &QTableWidget::cellDoubleClicked, this, [this] { gestito([this] { griLock_DblClick(); }); });

    m_comOk = Maschere::pulsante(this, QStringLiteral("comOk"), c.captionOk, {2880, 7320, 2175, 615});
    m_comAnnulla0 =
        Maschere::pulsante(this, Controlli::nomeElemento(QStringLiteral("ComAnnulla"), 0), QStringLiteral("&Annulla"),
                           {7200, 7320, 1575, 615});
    m_comAnnulla1 =
        Maschere::pulsante(this, Controlli::nomeElemento(QStringLiteral("ComAnnulla"), 1), QStringLiteral("&Annulla"),
                           {c.posAnnulla1.left, c.posAnnulla1.top, 1575, 615});
    // Visible only in the empty state; Form_KeyDown relies on that to recognise it.
    m_comAnnulla1->hide();
    connect(m_comOk, &QPushButton::clicked, this, [this] { gestito([this] { comOk_Click(); }); });
    connect(m_comAnnulla0, &QPushButton::clicked, this, [this] { ComAnnulla_Click(0); });
    connect(m_comAnnulla1, &QPushButton::clicked, this, [this] { ComAnnulla_Click(1); });
}

FrmUnLock::~FrmUnLock() = default;

void FrmUnLock::Form_Load()
{
    impostaHelpContextId(this, 31600);
    setWindowTitle(config().caption);
    // Column widths are redone after this call because the base load can change the factor and
    // font they were computed with. An empty list has no columns and is skipped.
    FrmLavoro::Form_Load();
    // The list was filled before the window took its screen factor, and its font with it.
    if (oiLoadOk == 1 && m_griLock->columnCount() > 0)
        LarghezzeColonne(odRisVidVal > 0 ? odRisVidVal : 1);
    Clessidra(false);
}

void FrmUnLock::Prepara()
{
    Clessidra(true);
    QString *globali[] = {&gsTabTes, &gsTabDett, &gsTabLiv, &gsTabDettApp, &gsTabLivApp, &gsTipoDoc};
    // Saves the globals only the first time. A second call would otherwise save the window's own
    // names, and closing would then leave, say, gsTipoDoc at "A" for the rest of the program.
    if (!mbTabelleSalvate) {
        for (int i = 0; i < 6; ++i)
            msTabSalvate[i] = *globali[i];
        mbTabelleSalvate = true;
    }
    const ConfigRipristino &c = config();
    gsTabTes = c.tabTes;
    gsTabDett = c.tabDett;
    gsTabLiv = c.tabLiv;
    gsTabDettApp = c.tabDettApp;
    gsTabLivApp = c.tabLivApp;
    gsTipoDoc = c.tipoDoc;
    MostraLock();
}

void FrmUnLock::Form_Unload(bool &cancel)
{
    if (mbTabelleSalvate) {
        // Same order as in Prepara: the saved values are matched to the globals by index alone.
        QString *globali[] = {&gsTabTes, &gsTabDett, &gsTabLiv, &gsTabDettApp, &gsTabLivApp, &gsTipoDoc};
        for (int i = 0; i < 6; ++i)
            *globali[i] = msTabSalvate[i];
        mbTabelleSalvate = false;
    }
    FrmLavoro::Form_Unload(cancel);
}

// Fills the table, or switches to the empty state, where the table keeps zero rows and
// Form_Activate therefore does nothing. The list covers the locks of all users, but the cleanup
// concerns only the current one.
void FrmUnLock::MostraLock()
{
    const ConfigRipristino &c = config();
    const double f = odRisVidVal > 0 ? odRisVidVal : 1;
    if (!moRsLista)
        moRsLista = std::make_unique<scDbRs>();
    const std::vector<RigaElenco> righe = LeggiElencoLock(c, *moRsLista, msRsLista);

    if (righe.empty()) {
        const QString utente = menuClient().Utente();
        // The saved parameters and journal rows belong to a run: while the user still holds a
        // lock of such a run, they are what finishing it needs.
        if (!LockDiRunRimasti(c, utente, *moRsLista, msRsLista) && AvanziDiRun(c, utente, *moRsLista, msRsLista) &&
            m_rip.SbloccaAppoggioEDocDaElab(utente))
            m_labSvuotato->show();
        m_griLock->hide();
        m_comOk->hide();
        m_comAnnulla0->hide();
        m_label0->hide();
        m_label1->hide();
        m_comAnnulla1->show();
        return;
    }

    const QStringList intestazioni = IntestazioniElenco(c);
    m_griLock->clear();
    m_griLock->setColumnCount(int(intestazioni.size()));
    // Labels only columns that already exist, so the column count is set first.
    m_griLock->setHorizontalHeaderLabels(intestazioni);
    m_griLock->setRowCount(int(righe.size()));
    for (int r = 0; r < int(righe.size()); ++r) {
        const CelleRiga celle = CelleElenco(c, righe[size_t(r)]);
        // A key missing from the row, such as the child's cells of a lock without children, gives
        // an empty text.
        for (int col = 0; col < intestazioni.size(); ++col)
            m_griLock->setItem(r, col, new QTableWidgetItem(celle.value(intestazioni[col])));
    }
    LarghezzeColonne(f);
    m_griLock->setCurrentCell(0, 0);
}

void FrmUnLock::LarghezzeColonne(double f)
{
    const QList<int> larghezze = LarghezzeElenco(config());
    for (int i = 0; i < m_griLock->columnCount(); ++i) {
        const double twips = std::nearbyint(larghezze.value(i) * f);
        // Set in both directions, so a later call with another factor can show a column again. A
        // position beyond the width list reads 0 and is hidden.
        m_griLock->setColumnHidden(i, twips <= 0);
        if (twips <= 0)
            continue;
        // The designed width, at the least what the header and the cells take in the list's
        // font: a year or a date cut short would be misread.
        int serve = m_griLock->horizontalHeader()->sectionSizeHint(i);
        for (int r = 0; r < m_griLock->rowCount(); ++r)
            serve = std::max(serve, m_griLock->sizeHintForIndex(m_griLock->model()->index(r, i)).width());
        m_griLock->setColumnWidth(i, std::max(Maschere::px(int(twips)), serve));
    }
}

// Rebuilds a row's cells from the table, keyed by header. Empty cells are left out, so a reader
// sees a missing key where CelleElenco may have stored an empty text.
CelleRiga FrmUnLock::celleRiga(int riga) const
{
    CelleRiga celle;
    for (int col = 0; col < m_griLock->columnCount(); ++col) {
        const QTableWidgetItem *intestazione = m_griLock->horizontalHeaderItem(col);
        const QTableWidgetItem *voce = m_griLock->item(riga, col);
        if (intestazione && voce && !voce->text().isEmpty())
            celle.insert(intestazione->text(), voce->text());
    }
    return celle;
}

void FrmUnLock::comOk_Click()
{
    // One step at a time: a press (or a double click in the list) that comes while a step runs,
    // from the events the step lets run or from those waiting when it ends, starts nothing.
    if (mbInElabora)
        return;
    // Kept for CancRecLock, because the current row can move while the step runs: Form_Activate
    // goes back to row 0 whenever the window becomes active again, for instance after a message
    // box. With no current row this is -1.
    mlRigaSel = m_griLock->currentRow();
    if (mlRigaSel < 0 || mlRigaSel >= m_griLock->rowCount())
        return;
    EsitoElabora esito;
    {
        mbInElabora = true;
        // Read before the controls are disabled, since disabling the focused one takes the focus
        // away from it.
        QPointer<QWidget> fuoco = focusWidget();
        m_comOk->setEnabled(false);
        m_griLock->setEnabled(false);
        // Runs on every way out of the block, an exception included. The events it processes may
        // destroy the window, which turns self null, so no member is touched before that check.
        const auto fine = qScopeGuard([this, self = QPointer<FrmUnLock>(this), fuoco] {
            // The presses made meanwhile reach the controls while they are still disabled.
            QCoreApplication::processEvents();
            if (!self)
                return;
            m_comOk->setEnabled(true);
            m_griLock->setEnabled(true);
            if (fuoco && fuoco->isVisible() && (fuoco == m_comOk || fuoco == m_griLock))
                fuoco->setFocus();
            // Cleared last, so that presses delivered by processEvents above still find it set and
            // are turned away.
            mbInElabora = false;
        });
        // Declared after the guard and therefore destroyed before it runs. The block closes ahead
        // of the row's removal and the final message, which find the controls enabled again.
        const LavoroInCorso lavoro;
        esito = m_rip.Elabora(celleRiga(mlRigaSel));
    }
    // Any other outcome leaves the row in the list, where it can be tried again.
    if (esito != EsitoElabora::Eseguito)
        return;
    if (CancRecLock())
        return;
    // Counts the rows left after the removal: from three rows two remain and the message appears,
    // from two only one remains and it does not.
    if (m_griLock->rowCount() >= 2)
        msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok"), Variant::missing(), Variant::missing(),
               Variant::missing(), 80, gbSuonaMsg, 600, Variant(int16_t(24)), 1, Variant::missing(), false);
}

// Removes only the processed row; other rows of the same lock, one for each further child, stay.
// Returns true when it was the last one and the window was closed instead, so the caller must stop
// there.
bool FrmUnLock::CancRecLock()
{
    m_griLock->setCurrentCell(mlRigaSel, 0);
    if (m_griLock->rowCount() > 1) {
        m_griLock->removeRow(mlRigaSel);
        return false;
    }
    Unload();
    return true;
}

void FrmUnLock::ComAnnulla_Click(int) { Unload(); }

void FrmUnLock::Form_KeyDown(int &keyCode, int &shift)
{
    // Esc closes the window only in the empty state and without modifiers; otherwise the key goes
    // on to the base class.
    if (keyCode == Tasti::Esc && shift == 0 && m_comAnnulla1->isVisible()) {
        keyCode = 0;
        ComAnnulla_Click(1);
        return;
    }
    FrmLavoro::Form_KeyDown(keyCode, shift);
}

void FrmUnLock::griLock_SelChange()
{
    if (miSelFlag == 2)
        return;
    // The two calls below change the selection and so raise the same signal again; the flag makes
    // those nested calls return at once.
    miSelFlag = 2;
    const int riga = m_griLock->currentRow();
    if (riga >= 0) {
        m_griLock->setCurrentCell(riga, 0);
        m_griLock->selectRow(riga);
    }
    miSelFlag = 0;
}

void FrmUnLock::Form_Activate()
{
    if (m_griLock->rowCount() == 0)
        return;
    m_griLock->setCurrentCell(0, 0);
    m_griLock->selectRow(0);
}

void FrmUnLock::changeEvent(QEvent *e)
{
    FrmLavoro::changeEvent(e);
    // The event comes both when the window gains and when it loses activation; only the gain
    // resets the selection to the first row.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        gestito([this] { Form_Activate(); });
}

void FrmUnLock::PassaA() { menuClient().PassaAFrm(config().titoloPassaA, objectName(), osKeySec); }
