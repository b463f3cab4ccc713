/*
 * Shows the window where the user picks a family and ranges, and drives the deletion from the Ok
 * button. The field indices, 10 to 95, are the shared key: the same number finds the control, its
 * kind and its value. comOk_Click has controllaCampi check the fields and fill the ranges, asks
 * for confirmation, looks for locks, goes through the three orphan checks and then calls
 * CancellaOrdini. Orphans are removed before that call opens its transaction, so its rollback does
 * not cover them.
 */
#include "maintenance/frm_canc_ordini.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <optional>

#include "common/frm_help.h"
#include "common/frm_standard.h"
#include "common/lavoro_in_corso.h"
#include "maintenance/canc_ordini.h"
#include "maintenance/maschere.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/ui/codici_tasti.h"
#include "platform/ui/controlli.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_msg_com.h"

namespace {

const QString Titolo = QStringLiteral("Cancellazione");

// The ten fields in their tab order: index, place, and the name a message gives the field.
enum class GenereCampo { Anno, Data, Numero };
struct CampoCanc {
    int indice;
    int left, top, width;
    const char *nome;
    GenereCampo tipo;
};
// The two years must stay first, because controllaCampi reads them as entries 0 and 1. The indices
// also appear as plain numbers in Prepara, in the range pairs and in the copy to
// RangeCancellazione, so changing one here means changing it there.
constexpr CampoCanc CampiCanc[] = {
    {90, 2340, 2100, 855, "Anno da", GenereCampo::Anno},
    {95, 4080, 2100, 855, "Anno a", GenereCampo::Anno},
    {10, 2340, 2460, 1215, "Inserimento: data dal", GenereCampo::Data},
    {20, 4080, 2460, 1215, "Inserimento: data al", GenereCampo::Data},
    {30, 6840, 2460, 915, "Inserimento: numero dal", GenereCampo::Numero},
    {40, 8280, 2460, 915, "Inserimento: numero al", GenereCampo::Numero},
    {50, 2340, 2820, 1215, "Documento: data dal", GenereCampo::Data},
    {60, 4080, 2820, 1215, "Documento: data al", GenereCampo::Data},
    {70, 6840, 2820, 915, "Documento: numero dal", GenereCampo::Numero},
    {80, 8280, 2820, 915, "Documento: numero al", GenereCampo::Numero},
};

QString messaggioCampo(const char *testo, const CampoCanc &c)
{
    // With "Data Errata" and field 10 this gives: Data Errata nel campo "Inserimento: data dal".
    return QString::fromUtf8(testo) + QStringLiteral(" nel campo \"") + QString::fromUtf8(c.nome) + QLatin1Char('"');
}

// A whole number from 0 up, read by the program's rule for numbers written as text.
std::optional<int32_t> leggiNumeroIntero(const QString &testo, double massimo = 2147483647.0)
{
    const std::optional<double> n = leggiNumero(testo);
    // The limits are tested on the double, before the cast, since converting a value that int32_t
    // cannot hold is undefined. The floor test refuses fractions: 12.5 has a floor of 12 and gives
    // nullopt.
    if (!n || !std::isfinite(*n) || *n < 0 || *n > massimo || std::floor(*n) != *n)
        return std::nullopt;
    return int32_t(*n);
}

// A year field: empty is 0.
std::optional<int16_t> leggiAnno(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return int16_t(0);
    // The limit of 9999 also keeps the value within int16_t. A caller can tell an empty field, 0,
    // from an unreadable one, nullopt.
    const std::optional<int32_t> n = leggiNumeroIntero(t, 9999);
    return n ? std::optional<int16_t>(int16_t(*n)) : std::nullopt;
}

struct Etichetta {
    int indice;
    const char *testo;
    int left, top, width;
};
constexpr Etichetta Etichette[] = {
    {1, "Anno da:", 1590, 2160, 645},           {0, "a:", 3720, 2160, 255},
    {6, "Inserimento:  data dal:", 675, 2520, 1560}, {5, "al:", 3660, 2520, 315},
    {4, "Numero dal:", 5520, 2520, 1215},       {11, "al:", 7860, 2520, 315},
    {9, "Documento:  data dal:", 660, 2880, 1575}, {13, "al:", 3660, 2880, 315},
    {14, "Numero dal:", 5520, 2880, 1215},      {7, "al:", 7860, 2880, 315},
};

bool campoData(int indice)
{
    for (const CampoCanc &c : CampiCanc)
        if (c.indice == indice)
            return c.tipo == GenereCampo::Data;
    return false;
}

// A set of options the keyboard enters at the option chosen (Tab stops there alone) and moves
// within by the arrow keys.
QButtonGroup *gruppoOpzioni(QWidget *finestra)
{
    auto *g = new QButtonGroup(finestra);
    // A change of choice sends the signal twice, for the button going off and for the one going
    // on; only the second does the work. Just the TabFocus bit is changed, so a button that also
    // takes focus by click still does.
    QObject::connect(g, &QButtonGroup::buttonToggled, g, [g](QAbstractButton *scelto, bool acceso) {
        if (!acceso)
            return;
        for (QAbstractButton *b : g->buttons())
            b->setFocusPolicy(b == scelto ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                          : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
    });
    return g;
}

int msgCanc(const QString &testo, int fontSize, const Variant &titolo = Variant::missing())
{
    return msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), titolo, 80, false, 600,
                  Variant(int16_t(fontSize)), 1);
}

}  // namespace

FrmCancOrdini::FrmCancOrdini()
{
    setObjectName(QStringLiteral("frmCancOrdini"));
    setWindowTitle(QStringLiteral("Cancellazione Ordini"));
    resize(Maschere::px(10560), Maschere::px(6150));
    move(Maschere::px(690), Maschere::px(1290));

    m_captionTesta = QStringLiteral("Questo programma effettua la cancellazione ");
    m_labelTesta = Maschere::etichettaTitolo(this, QStringLiteral("LabelTesta"), m_captionTesta, 13.5,
                                             {120, 300, 10335, 435});
    m_labelTesta1 = Maschere::etichettaTitolo(this, QStringLiteral("LabelTesta1"), QString(), 13.5,
                                              {120, 840, 10335, 435});

    // Each set of options is a group of its own: Tab reaches the option chosen in each, the
    // arrow keys move within it, and choosing in one leaves the other's way in alone.
    auto *gruppoFamiglie = gruppoOpzioni(this);
    const char *famiglie[] = {"Ordini di Acquisto", "Ordini di Vendita", "Preventivi"};
    const int leftFamiglie[] = {60, 3600, 5340};
    // The position i is also the family index: famigliaScelta returns it and famigliaOrdini takes
    // it, so the captions must keep the order of that table.
    for (int i = 0; i < 3; ++i) {
        m_optTipoRec[i] = new QRadioButton(QString::fromUtf8(famiglie[i]), this);
        gruppoFamiglie->addButton(m_optTipoRec[i], i);
        m_optTipoRec[i]->setObjectName(Controlli::nomeElemento(QStringLiteral("OptTipoRec"), i));
        Maschere::posiziona(m_optTipoRec[i], {leftFamiglie[i], 1560, 1635, 195});
    }
    for (const Etichetta &e : Etichette)
        Maschere::etichetta(this, QStringLiteral("Label1"), e.indice, QString::fromUtf8(e.testo),
                            {e.left, e.top, e.width, 195});
    for (const CampoCanc &c : CampiCanc)
        Maschere::campoTesto(this, c.indice, {c.left, c.top, c.width, 285});

    auto *frame = new QGroupBox(QStringLiteral("Cancello "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    Maschere::posiziona(frame, {4320, 3420, 1995, 915});
    auto *gruppoCanc = gruppoOpzioni(this);
    m_optCanc[0] = new QRadioButton(QStringLiteral("Tutto"), frame);
    m_optCanc[0]->setObjectName(QStringLiteral("OptCanc(0)"));
    Maschere::posiziona(m_optCanc[0], {180, 240, 1215, 255});
    m_optCanc[1] = new QRadioButton(QStringLiteral("Solo Evasi"), frame);
    m_optCanc[1]->setObjectName(QStringLiteral("OptCanc(1)"));
    Maschere::posiziona(m_optCanc[1], {180, 540, 1395, 255});
    gruppoCanc->addButton(m_optCanc[0], 0);
    gruppoCanc->addButton(m_optCanc[1], 1);
    // Checked only after both buttons have joined the group, since it is the group's signal that
    // leaves the Tab stop on the chosen one alone. The window thus starts on the narrower
    // deletion.
    m_optCanc[1]->setChecked(true);

    m_comOk = Maschere::pulsante(this, QStringLiteral("comOk"), QStringLiteral("&Ok"), {3480, 4560, 675, 615});
    m_comAnnulla =
        Maschere::pulsante(this, QStringLiteral("ComAnnulla"), QStringLiteral("&Annulla"), {6480, 4560, 675, 615});
    connect(m_comOk, &QPushButton::clicked, this, [this] { comOk_Click(); });
    connect(m_comAnnulla, &QPushButton::clicked, this, [this] { ComAnnulla_Click(); });
}

QLineEdit *FrmCancOrdini::campo(int indice) const
{
    // Gives nullptr when there is no such control or it is not a line edit. Callers use the result
    // unchecked, so the index must be one of CampiCanc.
    return qobject_cast<QLineEdit *>(controllo(QStringLiteral("txt"), indice));
}

void FrmCancOrdini::Form_Load()
{
    impostaHelpContextId(this, 35200);
    // A launch type of "A" means purchase orders; any other value opens the window for sales
    // orders and quotes.
    const bool acquisti = testoUguale(osTipoLancio, QStringLiteral("A"));
    setWindowTitle(acquisti ? QStringLiteral("Cancellazione Ordini di Acquisto")
                            : QStringLiteral("Cancellazione Ordini di Vendita / Preventivi"));
    m_labelTesta->setText(m_captionTesta + QStringLiteral(" degli "));
    m_labelTesta1->setText(acquisti ? QStringLiteral("Ordini di Acquisto")
                                    : QStringLiteral("Ordini di Vendita / Preventivi"));
    m_optTipoRec[acquisti ? 0 : 1]->setChecked(true);
    // The purchase option is hidden in both cases. For purchases it is the only family and stays
    // checked while hidden, which is enough because famigliaScelta looks at the check and not at
    // visibility.
    m_optTipoRec[0]->setVisible(false);
    m_optTipoRec[1]->setVisible(!acquisti);
    m_optTipoRec[2]->setVisible(!acquisti);
    FrmLavoro::Form_Load();
}

void FrmCancOrdini::Prepara()
{
    // Both years start at the one before the working date: with a date in 2024 the fields show
    // 2023, so the untouched range leaves the current year out.
    const QString anno = QString::number(gtDataMenu.year() - 1);
    campo(90)->setText(anno);
    campo(95)->setText(anno);
}

void FrmCancOrdini::Form_KeyDown(int &keyCode, int &shift)
{
    // The base class goes first and may change keyCode, which is passed by reference; Esc closes
    // the window only if it is still there afterwards.
    FrmLavoro::Form_KeyDown(keyCode, shift);
    // "&Annulla" is the window's cancel button.
    if (keyCode == Tasti::Esc && shift == 0) {
        keyCode = 0;
        ComAnnulla_Click();
    }
}

void FrmCancOrdini::controlloGotFocus(QWidget *w)
{
    if (!Controlli::haNome(w, QStringLiteral("txt")))
        return;
    SelezionaTesto();
    ColoriCampi(w, false);
}

void FrmCancOrdini::controlloLostFocus(QWidget *w)
{
    if (!Controlli::haNome(w, QStringLiteral("txt")))
        return;
    ColoreCampo(w, false);
    // The verdict is not used here, so leaving a field with a bad date is possible; controllaCampi
    // repeats the check and stops the run.
    if (campoData(Controlli::indice(w)))
        ControllaData(w, -2, 1);
}

void FrmCancOrdini::ComAnnulla_Click() { Unload(); }

int FrmCancOrdini::famigliaScelta() const
{
    int scelta = 0;
    for (int i = 0; i < 3; ++i)
        if (m_optTipoRec[i]->isChecked())
            scelta = i;
    return scelta;
}

void FrmCancOrdini::comOk_Click()
{
    // Held in an optional so that it can be ended before the closing messages; on an early return
    // its destructor ends it.
    std::optional<LavoroInCorso> lavoro(std::in_place);
    AvanzElab avanz;
    // Tells the catch block whether Avvia has returned, and so whether there is a progress display
    // to end.
    bool avviata = false;
    try {
        const FamigliaOrdini &f = famigliaOrdini(famigliaScelta());
        RangeCancellazione r;
        // Every field is checked before the question: nothing runs on a value that is not of
        // its kind, and the message names the field.
        if (!controllaCampi(r))
            return;

        // The question mentions the current year when the range contains it: 2022 to 2024 does
        // with a working year of 2024, 2022 to 2023 does not.
        const int annoLavoro = gtDataMenu.year();
        const QString domanda = QStringLiteral("Confermi cancellazione ") + f.testoTipo +
                                (r.annoDa <= annoLavoro && r.annoA >= annoLavoro
                                     ? QStringLiteral(" anche dell'anno corrente?")
                                     : QStringLiteral(" ?"));
        // Only an explicit "&Ok" deletes: 0 (a message already showing) is no answer.
        if (msgCom(domanda, QStringLiteral("&Ok"), Variant(QStringLiteral("&Annulla")), Variant::missing(),
                   Variant::missing(), 80, false, 600, Variant(int16_t(12)), 1) != 1)
            return;

        const QString rifiutoLock = f.primaRigaLock + QStringLiteral("\r\nImpossibile lanciare la cancellazione");
        // An early refusal, before any orphan row is offered for deletion. CancellaOrdini makes
        // the test that counts.
        if (AnnoConLock(f, r.annoDa, r.annoA) != 0) {
            msgCanc(rifiutoLock, 12);
            return;
        }
        // Built before the orphan checks, so a value that SqlVal rejects stops the run while no
        // row has yet been deleted.
        const QString filtro = FiltroCancellazione(f, r);

        scDbRs rs;
        // The levels must be checked last: deleting lines without a header can leave their levels
        // without a line, and the third query then finds those too. These checks look at the whole
        // tables of the family, whatever ranges were chosen.
        for (ControlloOrfani c : {ControlloOrfani::DettagliSenzaTestata, ControlloOrfani::SpeseSenzaTestata,
                                  ControlloOrfani::LivelliSenzaDettaglio}) {
            const QString chiave = rs.ApriRs(DbConn, gsNomeConn, QString(), SqlOrfani(f, c), Variant(false),
                                             Variant(int32_t(TipoRs::Modificabile)));
            if (!rs.RsVuoto(chiave)) {
                const int risposta = msgCom(DomandaOrfani(c), QStringLiteral("Elimina"), Variant(QStringLiteral("Stampa")),
                                            Variant(QStringLiteral("Ignora")), Variant(Titolo), 80, false, 600,
                                            Variant(int16_t(16)), 1);
                // Only answer 1 deletes. After 2 the rows are printed and kept, and with any other
                // answer they are left alone; in each case the run goes on.
                if (risposta == 1) {
                    rs.PrimoRec(chiave);
                    // Each pass deletes the first row and returns to the new first one, so three
                    // rows take three passes and the loop ends when none is left.
                    while (!rs.FineRs(chiave)) {
                        rs.CancellaRec(chiave);
                        rs.PrimoRec(chiave);
                    }
                } else if (risposta == 2) {
                    StampaOrfani(f, c, rs, chiave);
                }
            }
            rs.ChiudiRs(chiave);
        }

        avanz.ImpostaFrm(FrmInElab::istanza());
        avanz.Avvia(0, QStringLiteral("Cancellazione ") + f.testoTipo, 0, 0, 0, 24, Titolo, 2, true);
        avviata = true;
        Clessidra(true);
        avanz.ImpostaOpzioni(false, false, 16);
        avanz.Avanza(0, Variant(QStringLiteral("Cancellazione ") + f.testoTipo + QStringLiteral(" in corso")), true);

        // A run of the family may have started since the question: the deletion looks again,
        // where no run can start until it has ended.
        const bool cancellati = CancellaOrdini(f, filtro, r.annoDa, r.annoA);

        avanz.Termina(true);
        avviata = false;
        Clessidra(false);
        // Ended before the messages below, so the work no longer counts as in progress while the
        // user reads them.
        lavoro.reset();
        // A run took its lock after the first test: nothing was deleted by ranges, and the window
        // stays open for another attempt.
        if (!cancellati) {
            msgCanc(rifiutoLock, 12);
            return;
        }
        msgCanc(QStringLiteral("Elaborazione terminata"), 24, Variant(Titolo));
        Unload();
    } catch (const VbError &e) {
        // The pointer and the progress display are put back before the error is shown. The window
        // stays open with its fields as they are.
        Clessidra(false);
        if (avviata)
            avanz.Termina(true);
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(UtilLib.NumErrore(e.numero()))));
    }
}

bool FrmCancOrdini::campoErrato(int indice, const QString &messaggio)
{
    // The result is false in every case, so that a check can show its message and fail in a single
    // return statement.
    campo(indice)->setFocus();
    msgCanc(messaggio, 12, Variant(Titolo));
    return false;
}

// Stops at the first field in error, moving the focus there. r is complete only when the result is
// true: the years are stored before the other checks, so after false it may be half filled and
// must not be used.
bool FrmCancOrdini::controllaCampi(RangeCancellazione &r)
{
    // The years: the first is required; the last, when empty or 0, is the first.
    std::optional<int16_t> anni[2];
    for (int i : {0, 1}) {
        const CampoCanc &c = CampiCanc[i];
        anni[i] = leggiAnno(campo(c.indice)->text());
        if (!anni[i])
            return campoErrato(c.indice, messaggioCampo("Anno non valido", c));
    }
    r.annoDa = *anni[0];
    // With 2022 in the first field and the second left empty, the range is 2022 to 2022.
    r.annoA = *anni[1] == 0 ? r.annoDa : *anni[1];
    if (r.annoDa == 0) {
        campo(90)->setFocus();
        msgCom(QStringLiteral("L'anno di elaborazione è obbligatorio"), QStringLiteral("&Ok"));
        return false;
    }
    if (r.annoDa > r.annoA) {
        campo(90)->setFocus();
        MsgBox(QStringLiteral("Si prega di inserire gli anni in ordine crescente"));
        return false;
    }

    // Dates and numbers, in the order of the fields; a date is written back as the check reads
    // it, a number as the whole number it is.
    QHash<int, QString> testi;   // by field index
    QHash<int, double> valori;
    for (const CampoCanc &c : CampiCanc) {
        if (c.tipo == GenereCampo::Anno)
            continue;
        QWidget *w = campo(c.indice);
        if (c.tipo == GenereCampo::Data) {
            const long esito = ControllaData(w, -2, 1).toLong();
            if (esito == DataNonValida || esito == DataTroppoPiccola)
                return campoErrato(c.indice, messaggioCampo("Data Errata", c));
            // Read after ControllaData, which may have rewritten the text. An empty date gets no
            // entry in valori and so takes no part in the order check.
            testi[c.indice] = Controlli::testo(w).trimmed();
            if (!testi[c.indice].isEmpty())
                valori[c.indice] = UtilLib.ValData(Variant(testi[c.indice])).serial;
        } else {
            const QString t = Controlli::testo(w).trimmed();
            // A blank number is no error: it has no entry in either table and becomes an open
            // bound.
            if (t.isEmpty())
                continue;
            const std::optional<int32_t> n = leggiNumeroIntero(t);
            if (!n)
                return campoErrato(c.indice, messaggioCampo("Numero non valido", c));
            testi[c.indice] = QString::number(*n);
            valori[c.indice] = *n;
        }
    }

    // The ranges, each from its lower field to its upper one.
    struct Coppia {
        int da, a;
        const char *messaggio;
    };
    const Coppia coppie[] = {
        {10, 20, "Si prega di inserire le date di inserimento in ordine crescente"},
        {30, 40, "Si prega di inserire i numeri di inserimento in ordine crescente"},
        {50, 60, "Si prega di inserire le date fatture in ordine crescente"},
        {70, 80, "Si prega di inserire i numeri documento in ordine crescente"},
    };
    for (const Coppia &c : coppie) {
        // Compared only when both ends are filled, and equal ends are allowed: 100 to 100 picks a
        // single number, while 150 to 100 is refused with the focus on the lower field.
        if (valori.contains(c.da) && valori.contains(c.a) && valori[c.da] > valori[c.a]) {
            campo(c.da)->setFocus();
            MsgBox(QString::fromUtf8(c.messaggio));
            return false;
        }
    }

    // Any other field the window shows in error.
    QString nomeErrato;
    int indiceErrato = -1;
    if (UtilLib.CercaCampoErrato(this, glColErrore, nomeErrato, indiceErrato)) {
        // The field found may be another kind of control, for which campo would give nullptr; the
        // focus moves only for an indexed "txt".
        if (testoUguale(nomeErrato, QStringLiteral("txt")) && indiceErrato >= 0)
            campo(indiceErrato)->setFocus();
        msgCanc(QStringLiteral("Data Errata"), 12, Variant(Titolo));
        return false;
    }

    // value() returns an empty string for an index that was never stored, and FiltroCancellazione
    // writes no condition for it.
    r.dataRifDa = testi.value(10);
    r.dataRifA = testi.value(20);
    r.numRifDa = testi.value(30);
    r.numRifA = testi.value(40);
    r.dataDocDa = testi.value(50);
    r.dataDocA = testi.value(60);
    r.numDocDa = testi.value(70);
    r.numDocA = testi.value(80);
    r.soloEvasi = m_optCanc[1]->isChecked();
    return true;
}
