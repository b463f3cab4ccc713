/*
 * Builds and drives the recompute window in two versions, customers and suppliers, chosen by the
 * flag given to the constructor. The constructor lays out the controls and starts the clock;
 * Prepara must then read the working year, which ComEsegui_Click hands with the warehouse text to
 * a RicalcoloOrdinato. The event handlers share m_inCorso: while it is set, a second run and the
 * closing of the window are both refused. A result of 0 from the run unloads the window.
 */
#include "maintenance/frm_ricalc_ord.h"

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDateTime>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTimer>

#include "common/aiuto_client.h"
#include "common/frm_help.h"
#include "common/frm_standard.h"
#include "common/lavoro_in_corso.h"
#include "maintenance/maschere.h"
#include "maintenance/ricalc_ordinato.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/ui/codici_tasti.h"
#include "platform/ui/controlli.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_in_elab.h"

namespace {

// A clock panel of the status bar: as wide as its widest text with half a character on each
// side, measured in the font it has at the time. The window's fonts grow with the screen after
// the panel is made, so a width fixed when it is made would cut the date at the bar's right edge
// on a wide screen; the bar squeezes its message panels instead.
class PannelloOrologio : public QLabel {
public:
    PannelloOrologio(const QString &piuLargo, QWidget *padre) : QLabel(padre), m_piuLargo(piuLargo)
    {
        setAlignment(Qt::AlignCenter);
    }
    QSize sizeHint() const override { return QSize(larghezza(), QLabel::sizeHint().height()); }
    // Same width as the preferred size, so a layout that respects minimum sizes cannot squeeze the
    // panel below its text.
    QSize minimumSizeHint() const override { return QSize(larghezza(), QLabel::minimumSizeHint().height()); }

private:
    // The sample text keeps the width steady as the digits change; the current text counts too, in
    // case it is wider than the sample in the font in use.
    int larghezza() const
    {
        const QFontMetrics fm = fontMetrics();
        const int margini = contentsMargins().left() + contentsMargins().right() + 2 * margin();
        return std::max(fm.horizontalAdvance(m_piuLargo), fm.horizontalAdvance(text())) + fm.averageCharWidth() +
               margini;
    }

    QString m_piuLargo;
};

}  // namespace

FrmRicalcOrd::FrmRicalcOrd(bool fornitori) : m_fornitori(fornitori)
{
    setObjectName(fornitori ? QStringLiteral("frmRicalcAcq") : QStringLiteral("frmRicalcOrd"));
    msCaption = fornitori ? QStringLiteral("Ricalcolo Progressivi Ordinato Fornitori")
                          : QStringLiteral("Ricalcolo Progressivi Ordinato");
    setWindowTitle(msCaption);
    // Twips become whole pixels: 9135 x 3930 gives 609 x 262.
    resize(Maschere::px(9135), Maschere::px(3930));
    move(Maschere::px(fornitori ? 1455 : 1650), Maschere::px(fornitori ? 2130 : 765));

    auto *titolo = Maschere::etichettaTitolo(
        this, QStringLiteral("Label1(10)"),
        fornitori ? QStringLiteral("Ricalcolo Progressivi Ordinato Fornitori")
                  : QStringLiteral("Ricalcolo Progressivi Ordinato Clienti"),
        18, fornitori ? Maschere::Rett{0, 120, 9075, 435} : Maschere::Rett{1140, 120, 6795, 435});
    Q_UNUSED(titolo);
    Maschere::etichettaTitolo(this, QStringLiteral("Label1(0)"),
                              QStringLiteral("Verificare che nessuno sia facendo aggiornamenti sull'ordinato"), 13.5,
                              {1800, 720, 5235, 735});
    Maschere::etichetta(this, QStringLiteral("Label1"), 7, QStringLiteral("Magazzino:"), {540, 1980, 915, 255});
    m_txt20 = Maschere::campoTesto(this, 20, {1500, 1920, 1335, 285});
    // A lone blank means no warehouse: RicalcoloOrdinato trims it, and the queries then add no
    // warehouse condition.
    m_txt20->setText(QStringLiteral(" "));
    auto *hlp = Maschere::pulsante(this, QStringLiteral("ComHlp(20)"), QStringLiteral(".."), {2940, 1920, 255, 315});
    // A click leaves the focus where it is, so pressing the button does not by itself make the
    // warehouse field lose it.
    hlp->setFocusPolicy(Qt::NoFocus);
    connect(hlp, &QPushButton::clicked, this, [this] { gestito([this] { ComHlp_Click(20); }); });
    m_lab20 = new QLabel(this);
    m_lab20->setObjectName(QStringLiteral("lab(20)"));
    m_lab20->setFrameShape(QFrame::Box);
    m_lab20->setStyleSheet(QStringLiteral("color: #0000FF"));
    Maschere::posiziona(m_lab20, {3300, 1920, 5415, 285});
    m_comEsegui =
        Maschere::pulsante(this, QStringLiteral("ComEsegui"), QStringLiteral("&Esegui"), {1920, 2580, 1575, 795});
    m_comAnnulla =
        Maschere::pulsante(this, QStringLiteral("comAnnulla"), QStringLiteral("&Annulla"), {5220, 2580, 1575, 795});
    connect(m_comEsegui, &QPushButton::clicked, this, [this] { gestito([this] { ComEsegui_Click(); }); });
    connect(m_comAnnulla, &QPushButton::clicked, this, [this] { ComAnnulla_Click(); });

    auto *barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("staMessaggi"));
    barra->setSizeGripEnabled(false);
    m_descrCampo = new QLabel(barra);
    m_descrCampo->setObjectName(QStringLiteral("DescrCampo"));
    auto *messaggio = new QLabel(barra);
    messaggio->setObjectName(QStringLiteral("Messaggio"));
    // The two message panels share what the clock panels leave, in the proportion 1 to 2.
    barra->addWidget(m_descrCampo, 1);
    barra->addWidget(messaggio, 2);
    // The bar shows the time and the date itself, kept current while the window is open.
    m_ora = new PannelloOrologio(QStringLiteral("88:88"), barra);
    m_ora->setObjectName(QStringLiteral("Time"));
    m_data = new PannelloOrologio(QStringLiteral("88/88/8888"), barra);
    m_data->setObjectName(QStringLiteral("Date"));
    barra->addPermanentWidget(m_ora);
    barra->addPermanentWidget(m_data);
    // 3585 + 345 = 3930, so the bar ends exactly at the window's designed bottom edge.
    Maschere::posiziona(barra, {0, 3585, 9135, 345});
    auto *orologio = new QTimer(this);
    // Ticking every second keeps the displayed minute at most about a second late. The timer is a
    // child of the window and is destroyed with it.
    orologio->setInterval(1000);
    connect(orologio, &QTimer::timeout, this, [this] { aggiornaOrologio(); });
    orologio->start();
    // Fills the panels at once instead of leaving them empty until the first tick.
    aggiornaOrologio();
}

void FrmRicalcOrd::aggiornaOrologio()
{
    // Read once for both panels, so that around midnight the time and the date belong to the same
    // instant.
    const QDateTime adesso = QDateTime::currentDateTime();
    m_ora->setText(adesso.toString(QStringLiteral("HH:mm")));
    m_data->setText(adesso.toString(QStringLiteral("dd/MM/yyyy")));
}

FrmRicalcOrd::~FrmRicalcOrd() = default;

void FrmRicalcOrd::Form_Load()
{
    impostaHelpContextId(this, 31800);
    setWindowTitle(msCaption);
    FrmLavoro::Form_Load();
}

void FrmRicalcOrd::Prepara()
{
    // The working year is the year the run zeroes from; without one the window cannot work.
    const Variant anno = menuClient().LeggiParam(QStringLiteral("Mag.AnnoCorr"), Variant(QString()));
    bool ok = false;
    const int valore = anno.toString().trimmed().toInt(&ok);
    // An empty parameter fails the conversion like any other text that is not a number. The range
    // test protects the cast below: 40000 would otherwise become -25536.
    if (!ok || valore < -32768 || valore > 32767)
        throw VbError(ErrNum::TypeMismatch, descrizioneErrore(ErrNum::TypeMismatch));
    miAnnoCorr = int16_t(valore);
}

void FrmRicalcOrd::MenuFrm() { TornaAlMenu(); }

void FrmRicalcOrd::Form_QueryUnload(bool &cancel)
{
    // The window must not go while a run is using it; the run ends by unloading it itself.
    if (m_inCorso)
        cancel = true;
}

void FrmRicalcOrd::Form_Unload(bool &cancel)
{
    // A refused unload leaves the window open, so the processing window must stay as well.
    if (cancel)
        return;
    if (FrmCaricata(QStringLiteral("frmInElab")))
        FrmInElab::scaricaSeCaricata();
    FrmLavoro::Form_Unload(cancel);
}

void FrmRicalcOrd::txt_KeyUp(int index, int keyCode, int shift)
{
    // Only the plain keys F2 to F5 open the lookup, and the key pressed is passed on to it; with a
    // modifier they do nothing here.
    if (shift == 0 && keyCode >= Tasti::F2 && keyCode <= Tasti::F5 && index == 20)
        ApriAiuto(QStringLiteral("Magazzino"), m_txt20, m_lab20, keyCode);
}

// Stands in for the F2 key on the field with the button's index.
void FrmRicalcOrd::ComHlp_Click(int index) { FocusTxt(this, index, Tasti::F2, false); }

void FrmRicalcOrd::controlloGotFocus(QWidget *w)
{
    if (!Controlli::haNome(w, QStringLiteral("txt")))
        return;
    // The field's tooltip doubles as its description in the status bar.
    m_descrCampo->setText(w->toolTip());
    SelezionaTesto();
    ColoriCampi(w, false);
}

void FrmRicalcOrd::controlloLostFocus(QWidget *w)
{
    if (!Controlli::haNome(w, QStringLiteral("txt")))
        return;
    ColoreCampo(w, false);
    if (Controlli::indice(w) == 20)
        DecodArtConto(QStringLiteral("Magazzino"), m_txt20, m_lab20);
}

void FrmRicalcOrd::ComEsegui_Click()
{
    // The method is public, so disabling the button would not be enough to keep out a second run.
    if (m_inCorso)
        return;
    QString nome;
    int indice = -1;
    // Nothing is validated here: the search looks for a field already showing the error colour
    // glColErrore, and reports its name and index.
    if (UtilLib.CercaCampoErrato(this, glColErrore, nome, indice)) {
        if (testoUguale(nome, QStringLiteral("txt")) && indice >= 0)
            if (QWidget *c = controllo(QStringLiteral("txt"), indice))
                c->setFocus();
        msgCom(QStringLiteral("Ci sono dei dati non validi"), QStringLiteral("&Ok"), Variant::missing(),
               Variant::missing(), Variant::missing(), 80, false, 600, Variant(int16_t(12)), 1);
        return;
    }
    // Kept for later attempts in the same window; until the first run mgInElabOrd returns null.
    if (!m_avanz)
        m_avanz = std::make_unique<AvanzElab>();
    // The run keeps its own trimmed copy of the warehouse, so later changes to the field do not
    // reach it.
    RicalcoloOrdinato run(gemelloRicalcolo(m_fornitori), miAnnoCorr, m_txt20->text());
    m_inCorso = true;
    m_comEsegui->setEnabled(false);
    m_comAnnulla->setEnabled(false);
    long esito = 0;
    try {
        // Lives only inside the try block, so it is already destroyed when the catch block or the
        // lines after it restore the window.
        const LavoroInCorso lavoro;
        esito = run.Esegui(*m_avanz);
    } catch (...) {
        // Esegui turns errors in its transaction into a result code, but its preliminary checks
        // can still throw. Without this reset the window could neither run again nor be closed.
        m_inCorso = false;
        m_comEsegui->setEnabled(true);
        m_comAnnulla->setEnabled(true);
        throw;
    }
    // Must be cleared before Unload, because Form_QueryUnload cancels the closing while it is set.
    m_inCorso = false;
    m_comEsegui->setEnabled(true);
    m_comAnnulla->setEnabled(true);
    // A run that failed has told the user and left the progressives as they were: the window
    // stays open for another attempt.
    if (esito == 0)
        Unload();
}
