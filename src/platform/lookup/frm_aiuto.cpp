/*
 * Runs a lookup as one blocking call: apri stores the request, fills the grid, then shows the
 * window modally and returns the outcome. The list is read again through aggiorna whenever the
 * search text or the search field changes, with a query that sql builds from the request and those
 * two controls. scegli copies the current row into m_esito before it accepts the dialog, while the
 * other ways out leave the outcome unchosen. Request, outcome and applied screen factor are
 * members that outlive a call, so apri resets or compares them each time.
 */
#include "platform/lookup/frm_aiuto.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/dialetto.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/lookup/aiuto_tabelle.h"
#include "platform/ui/finestre.h"
#include "platform/ui/schermo.h"
#include "platform/utillib.h"

FrmAiuto::FrmAiuto(AiutoLibreria &libreria, QWidget *parent) : QDialog(parent), m_lib(libreria)
{
    setObjectName(QStringLiteral("frmAiuto"));
    setWindowTitle(QStringLiteral("Ricerca"));
    setModal(true);
    auto *verticale = new QVBoxLayout(this);
    auto *riga = new QHBoxLayout;
    auto *etichetta = new QLabel(QStringLiteral("Cerca per"), this);
    etichetta->setObjectName(QStringLiteral("labCerca"));
    m_campo = new QComboBox(this);
    m_campo->setObjectName(QStringLiteral("cboCampo"));
    m_campo->addItems({QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Tutti")});
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("txtCerca"));
    riga->addWidget(etichetta);
    riga->addWidget(m_campo);
    riga->addWidget(m_cerca, 1);
    verticale->addLayout(riga);
    m_griglia = new QTableWidget(this);
    m_griglia->setObjectName(QStringLiteral("griCodici"));
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->verticalHeader()->hide();
    verticale->addWidget(m_griglia, 1);
    auto *pulsanti = new QHBoxLayout;
    m_menu = new QPushButton(QStringLiteral("&Menu"), this);
    m_menu->setObjectName(QStringLiteral("ComMenu"));
    m_scegli = new QPushButton(QStringLiteral("&Scegli"), this);
    m_scegli->setObjectName(QStringLiteral("ComScegli"));
    m_scegli->setDefault(true);
    m_annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    m_annulla->setObjectName(QStringLiteral("ComAnnulla"));
    pulsanti->addWidget(m_menu);
    pulsanti->addStretch(1);
    pulsanti->addWidget(m_scegli);
    pulsanti->addWidget(m_annulla);
    verticale->addLayout(pulsanti);
    resize(560, 420);
    // Taken while the layout still has its own margins; apri adds the settings to this copy.
    m_margini = verticale->contentsMargins();

    connect(m_cerca, &QLineEdit::textChanged, this, [this] { aggiorna(); });
    connect(m_campo, &QComboBox::currentIndexChanged, this, [this] { aggiorna(); });
    connect(m_griglia, &QTableWidget::cellDoubleClicked, this, [this] { scegli(); });
    connect(m_scegli, &QPushButton::clicked, this, [this] { scegli(); });
    connect(m_annulla, &QPushButton::clicked, this, [this] { reject(); });
    // The dialog is rejected before the signal goes out, so the lookup already counts as ended
    // without a choice when the listeners run.
    connect(m_menu, &QPushButton::clicked, this, [this] {
        reject();
        emit m_lib.Eventi()->ClsMainMenuFrm();
    });
}

void FrmAiuto::HideFrm()
{
    // reject() gives a running modal lookup its result, which hide() alone would not set.
    if (isVisible())
        reject();
    hide();
}

void FrmAiuto::ButtonComando(const QString &comando)
{
    if (testoUguale(comando, QStringLiteral("Aggiorna")))
        aggiorna();
    else if (testoUguale(comando, QStringLiteral("Scegli")))
        scegli();
    else if (testoUguale(comando, QStringLiteral("Annulla")))
        reject();
}

int FrmAiuto::righe() const { return m_griglia->rowCount(); }

// Dereferences the table and the connection unchecked; aggiorna tests both before it calls this.
QString FrmAiuto::sql() const
{
    const TabellaAiuto &t = *m_richiesta.tabella;
    scDbConn &conn = *m_lib.conn();
    const QString nomeConn = m_lib.nomeConn();
    const Motore motore = conn.MotoreDi(nomeConn);
    QStringList condizioni;
    if (!m_richiesta.filtroSql.isEmpty())
        condizioni << QStringLiteral("(%1)").arg(m_richiesta.filtroSql);
    const QString testo = m_cerca->text().trimmed();
    if (!testo.isEmpty()) {
        // A composite code is compared as the concatenation of its columns, so a prefix may run
        // across them: "0102" finds the accounts of group 01 and ledger 02. The wildcard is added
        // at the end only, which is what makes this a "begins with" search.
        if (m_campo->currentIndex() == 0) {
            const QString codice = t.chiavi.size() == 1 ? t.chiavi.first() : Dialetto::concatena(motore, t.chiavi);
            condizioni << Dialetto::like(motore, codice, UtilLib.SqlVal(Variant(testo + QStringLiteral("%")), 8));
        } else if (m_campo->currentIndex() == 1 && m_richiesta.posDescrizione >= 0) {
            condizioni << Dialetto::like(motore, m_richiesta.colonne.at(m_richiesta.posDescrizione),
                                         UtilLib.SqlVal(Variant(QStringLiteral("%") + testo + QStringLiteral("%")), 8));
        }
    }
    QString s = QStringLiteral("SELECT %1 FROM %2").arg(m_richiesta.colonne.join(QStringLiteral(", ")), t.tabella);
    if (!condizioni.isEmpty())
        s += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    // Sorting by the separate key columns also decides which rows survive when the list is cut at
    // MaxRighe.
    s += QStringLiteral(" ORDER BY ") + t.chiavi.join(QStringLiteral(", "));
    return s;
}

void FrmAiuto::aggiorna()
{
    // Without a request or a connection the grid keeps what it shows, so a refresh asked for
    // before the first apri does nothing.
    if (!m_richiesta.tabella || !m_lib.conn())
        return;
    m_griglia->clearContents();
    m_griglia->setRowCount(0);
    m_griglia->setColumnCount(int(m_richiesta.colonne.size()));
    m_griglia->setHorizontalHeaderLabels(m_richiesta.intestazioni);
    scDbRs rs;
    const QString chiave = rs.ApriRs(*m_lib.conn(), m_lib.nomeConn(), QString(), sql(), Variant(false),
                                     Variant(int32_t(TipoRs::SolaLettura)));
    int r = 0;
    // Reading stops at MaxRighe even if records remain, and nothing in the grid tells the user
    // that the list was cut.
    while (!rs.FineRs(chiave) && r < MaxRighe) {
        m_griglia->insertRow(r);
        for (int c = 0; c < m_richiesta.colonne.size(); ++c) {
            const Variant v = rs.LeggiCampo(chiave, m_richiesta.colonne.at(c));
            m_griglia->setItem(r, c, new QTableWidgetItem(v.text()));
        }
        ++r;
        rs.ProssimoRec(chiave);
    }
    rs.ChiudiRs(chiave);
    // Selecting the first row also makes it current, so Enter can choose it at once through the
    // default button.
    if (r > 0)
        m_griglia->selectRow(0);
}

void FrmAiuto::scegli()
{
    const int r = m_griglia->currentRow();
    // With no current row, as in an empty list, the window stays open and the outcome is
    // untouched.
    if (r < 0 || r >= m_griglia->rowCount())
        return;
    m_esito.scelto = true;
    m_esito.valori.clear();
    // A cell without an item adds an empty text, so that each value keeps the position of its
    // column.
    for (int c = 0; c < m_griglia->columnCount(); ++c)
        m_esito.valori << (m_griglia->item(r, c) ? m_griglia->item(r, c)->text() : QString());
    accept();
}

FrmAiuto::Esito FrmAiuto::apri(const Richiesta &r)
{
    m_richiesta = r;
    m_esito = Esito{};
    {
        // With signals live, setting the field and the text could each start a query of their own.
        // The blockers end with this scope, and the single aggiorna below reads the list once with
        // both values in place.
        const QSignalBlocker b1(m_cerca), b2(m_campo);
        m_campo->setCurrentIndex(std::clamp(r.modo, 0, 2));
        m_cerca->setText(r.testo);
    }
    aggiorna();
    // Decided before anything is shown, so the caller gets its answer without the window
    // appearing.
    if (m_griglia->rowCount() == 0 && r.ritornaSeVuoto) {
        m_esito.vuoto = true;
        return m_esito;
    }
    // The window's own screen factor, applied once.
    if (odRisVid > 0 && odRisVid != m_risVidApplicato) {
        // Only the change since the last applied factor is used. From 560 x 420 at factor 1, a
        // factor of 1.25 gives 700 x 525; a later 1.5 multiplies by 1.2 and gives 840 x 630. The
        // initial -2 never gets here.
        const double f = odRisVid / m_risVidApplicato;
        resize(int(std::lround(width() * f)), int(std::lround(height() * f)));
        QFont fnt = font();
        if (fnt.pointSizeF() > 0)
            fnt.setPointSizeF(fnt.pointSizeF() * f);
        setFont(fnt);
        m_risVidApplicato = odRisVid;
    }
    // A setting of 150 adds 10 pixels to its side.
    auto margine = [this](const char *nome) {
        const Variant v = m_lib.Opzioni().ogComlin().ovLeggiPar(QString::fromLatin1(nome));
        return int(std::lround(UtilLib.ValDbl(v) / 15.0));
    };
    // The sum starts from the saved margins, not the current ones; otherwise they would grow at
    // each opening.
    layout()->setContentsMargins(m_margini.left() + margine("MargSin"), m_margini.top() + margine("MargSopra"),
                                 m_margini.right() + margine("MargDestra"), m_margini.bottom() + margine("MargSotto"));
    // Over the middle of the window it serves, at the size it has now that its screen factor is
    // applied, and wholly on that window's usable screen: the same place each time it opens
    // over the same window.
    if (ofrmAttiva && ofrmAttiva->isVisible()) {
        const DatiSchermo schermo = Schermo::datiDi(ofrmAttiva);
        // move() places the outer frame, so the frame's thickness is added to the size before
        // centring and fitting to the screen.
        QRect posto(QPoint(), size().grownBy(Schermo::cornice(this)));
        posto.moveCenter(ofrmAttiva->frameGeometry().center());
        move(Schermo::dentro(posto, schermo.disponibile.isValid() ? schermo.disponibile : schermo.geometria).topLeft());
    }
    m_cerca->setFocus();
    // Blocks until the window closes; by then scegli has filled m_esito, or it still holds the
    // empty outcome set above.
    Finestre::eseguiModale(*this);
    return m_esito;
}
