#include "startup/frm_msg_com.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <cmath>

#include "platform/msgbox.h"
#include "platform/ui/codici_tasti.h"
#include "platform/ui/controlli.h"
#include "platform/ui/caratteri.h"
#include "platform/ui/finestre.h"
#include "platform/ui/puntatore.h"
#include "platform/ui/schermo.h"
#include "startup/avvio_globali.h"
#include "startup/errore_corrente.h"
#include "common/frm_help.h"
#include "common/frm_risvid.h"
#include "platform/utillib.h"

namespace {
// The layout is reckoned in twips, as the window was designed; pixels only at the edges.
double tpp() { return Schermo::twipsPerPixel(); }
using Schermo::pixel;
long tw(int pixels) { return std::lround(pixels * tpp()); }

// Design of the window and its controls, twips.
constexpr int kLarghezza = 5445;
constexpr int kAltezza = 1350;
constexpr int kTopLabel = 180;
constexpr int kTopTesto = 120;
constexpr int kLarghezzaBottone = 1515;
constexpr int kAltezzaBottone = 435;
constexpr int kDistanza = 290;   // between the message and the buttons, and below the text box
constexpr int kFondo = 150;      // below the buttons
constexpr int kSpazioBottoni = 400;

// The message that msgCom is showing: while it is open, msgCom answers 0.
QPointer<FrmMsgCom> &aperta()
{
    static QPointer<FrmMsgCom> f;
    return f;
}

// Every message window open now, the newest last (a box of the message-box seam may open over
// a message of msgCom).
QList<QPointer<FrmMsgCom>> &tutteAperte()
{
    static QList<QPointer<FrmMsgCom>> l;
    return l;
}

// Room a title needs beside its text in the title bar (the window's icon and the bar's edges).
constexpr int kMarginiTitolo = 1200;

QString titoloApplicazione()
{
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QApplication::applicationName() : t;
}

// Integer value of the hidden field's text, as the conversions read it: 0 when it is no number.
int valInt(const QString &testo)
{
    const auto n = leggiNumero(testo);
    return n ? int(std::lround(*n)) : 0;
}
}  // namespace

FrmMsgCom::FrmMsgCom() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmMsgCom"));
    setWindowTitle(QStringLiteral("Richiesta Comando"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(pixel(kLarghezza), pixel(kAltezza));

    LabMessaggio = new QLabel(this);
    LabMessaggio->setObjectName(QStringLiteral("LabMessaggio"));
    LabMessaggio->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabMessaggio->setWordWrap(true);
    LabMessaggio->setGeometry(pixel(120), pixel(kTopLabel), pixel(kLarghezza - 240), pixel(255));

    txtMessaggio = new QTextEdit(this);
    txtMessaggio->setObjectName(QStringLiteral("txtMessaggio"));
    txtMessaggio->setReadOnly(true);
    txtMessaggio->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessaggio->setGeometry(0, pixel(kTopTesto), pixel(kLarghezza), pixel(600));
    txtMessaggio->hide();

    m_com << creaBottone(0);
    m_com[0]->setText(QStringLiteral("OK"));
    m_com[0]->setGeometry(pixel((kLarghezza - kLarghezzaBottone) / 2), pixel(720), pixel(kLarghezzaBottone), pixel(kAltezzaBottone));

    txtComRit = new QLineEdit(this);
    txtComRit->setObjectName(QStringLiteral("txtComRit"));
    txtComRit->setText(QStringLiteral("Text1"));
    txtComRit->hide();

    // Key preview: every key reaches the window before the control that has the focus.
    installEventFilter(this);
    txtMessaggio->installEventFilter(this);
}

FrmMsgCom::~FrmMsgCom()
{
    Finestre::rimuovi(this);
    if (aperta() == this)
        aperta() = nullptr;
    tutteAperte().removeAll(QPointer<FrmMsgCom>(this));
}

QPushButton *FrmMsgCom::creaBottone(int indice)
{
    auto *b = new QPushButton(this);
    b->setObjectName(QStringLiteral("ComEsegui(%1)").arg(indice));
    b->setAutoDefault(true);
    if (!m_com.isEmpty())
        b->resize(m_com[0]->size());
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, indice] { ComEsegui_Click(indice); });
    return b;
}

QPushButton *FrmMsgCom::comEsegui(int indice) const
{
    return indice >= 0 && indice < m_com.size() ? m_com[indice] : nullptr;
}

FrmMsgCom *FrmMsgCom::corrente()
{
    auto &l = tutteAperte();
    l.removeAll(QPointer<FrmMsgCom>());
    return l.isEmpty() ? nullptr : l.last().data();
}

int FrmMsgCom::larghezzaTitolo(const QString &titolo)
{
    QFont f = QApplication::font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(titolo) + pixel(kMarginiTitolo);
}

void FrmMsgCom::Form_Load(bool registra)
{
    // A box of the message-box seam stands for the system's box, which is none of the
    // program's loaded windows.
    if (registra)
        Finestre::registra(this);
    ApplicaRisVid(this, 0, gdRisVidMsgCom);
}

void FrmMsgCom::ComEsegui_Click(int indice)
{
    txtComRit->setText(QString::number(indice + 1));
    hide();
    done(0);
}

void FrmMsgCom::reject()
{
    // Esc presses the cancel button, which only a two-button message has.
    if (m_com.size() == 2)
        m_com[1]->click();
}

void FrmMsgCom::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool FrmMsgCom::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        int keyCode = Tasti::codice(k);
        if (keyCode != 0 && MostraHelp(keyCode, Tasti::statoShift(k->modifiers()), this))
            return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

int FrmMsgCom::msgCom(const RichiestaMsg &r)
{
    if (aperta())
        return 0;
    return mostraNuova(r, true);
}

int FrmMsgCom::mostraNuova(const RichiestaMsg &r, bool condivisa)
{
    auto *f = new FrmMsgCom();
    if (condivisa)
        aperta() = f;
    tutteAperte() << f;
    int risultato = 0;
    try {
        f->Form_Load(condivisa);
        risultato = f->mostra(r);
    } catch (...) {
        delete f;
        throw;
    }
    delete f;
    return risultato;
}

int FrmMsgCom::mostra(const RichiestaMsg &r)
{
    // 2. Caption.
    setWindowTitle(r.titolo.isMissing() ? titoloApplicazione() : r.titolo.text());
    // 3. Button width.
    if (!r.widthCom.isMissing() && r.widthCom.isNumeric())
        m_com[0]->resize(pixel(r.widthCom.toDouble()), m_com[0]->height());
    const double H = tw(m_com[0]->height());

    // 4. Width from the screen; the border is what the frame adds around the client area (the
    // frame the window will have: a window not yet shown has none yet).
    const QMargins cornice = Schermo::cornice(this);
    const long bordoL = tw(cornice.left() + cornice.right());
    const long bordoA = tw(cornice.top() + cornice.bottom());
    const double larghezzaSchermo = Schermo::larghezzaPixel() * tpp();
    double larghezza = larghezzaSchermo * r.largForm / 100.0;
    resize(pixel(larghezza - bordoL), height());

    // 5. Buttons. A button is never narrower than its caption needs: every button takes the
    // width of the widest caption when the given width would cut one.
    const int n = r.numeroBottoni();
    {
        QStringList didascalie{r.com1};
        if (n >= 2)
            didascalie << r.com2.text();
        if (n >= 3)
            didascalie << r.com3.text();
        int serve = m_com[0]->width();
        for (const QString &d : didascalie)
            serve = std::max(serve, Controlli::larghezzaPerTesto(m_com[0], d));
        m_com[0]->resize(serve, m_com[0]->height());
    }
    const double W = tw(m_com[0]->width());
    m_com[0]->setText(r.com1);
    double T = W + kSpazioBottoni;
    if (n >= 2) {
        m_com << creaBottone(1);
        m_com[1]->setText(r.com2.text());
        T += W + kSpazioBottoni;
    }
    if (n >= 3) {
        m_com << creaBottone(2);
        m_com[2]->setText(r.com3.text());
        T += W + kSpazioBottoni;
    }

    // 6. Enter and Esc: button 1 is the default with one or two buttons (Enter presses it
    // unless another button has the focus); with two, Esc is button 2 (reject). With three
    // neither is set: Enter presses the focused button and Esc does nothing. A key that two
    // buttons share only moves the focus between them, so Enter then answers the one chosen.
    m_com[0]->setDefault(n <= 2);

    // 7. Font size.
    if (!r.fontSize.isMissing() && r.fontSize.isNumeric()) {
        const QFont f = Caratteri::font(r.fontSize.toDouble());
        LabMessaggio->setFont(f);
        txtMessaggio->setFont(f);
    }

    // 8. The label grows to its longest line.
    LabMessaggio->setWordWrap(false);
    LabMessaggio->setText(r.testo);
    LabMessaggio->adjustSize();
    // A window narrower than its title would cut the title: the title counts as a line of the
    // message.
    const double L = std::max(double(tw(LabMessaggio->width()) + r.latiForm), double(tw(larghezzaTitolo(windowTitle()))));
    const double clienteL = tw(width());
    bool perBottoni = false;
    if (T > L) {
        resize(pixel(T), height());
        perBottoni = true;
    } else if (L <= clienteL) {
        resize(pixel(L), height());
    } else {
        LabMessaggio->clear();
        LabMessaggio->setWordWrap(true);
        LabMessaggio->setText(r.testo);
        LabMessaggio->resize(width(), LabMessaggio->heightForWidth(width()));
    }

    // 9. Height for the label layout; a window taller than the screen is what the system
    // would cut: then the text box takes the message.
    const double altezzaVoluta =
        bordoA + kTopLabel + tw(LabMessaggio->height()) + kDistanza + H + kFondo;
    const double altezzaSchermo = Schermo::altezzaPixel() * tpp();
    const bool limitata = altezzaVoluta > altezzaSchermo;
    for (int i = 0; i < n; ++i)
        m_com[i]->resize(m_com[0]->size());
    if (limitata || r.sempreTxt) {
        // 10. Text-box layout over the usable screen height.
        resize(width(), pixel(AltezzaUtile() - bordoA));
        LabMessaggio->hide();
        txtMessaggio->show();
        for (int i = 0; i < n; ++i) {
            m_com[i]->move(m_com[i]->x(), height() - m_com[i]->height() - pixel(kDistanza));
            m_com[i]->show();
        }
        txtMessaggio->setFont(LabMessaggio->font());
        txtMessaggio->setGeometry(0, pixel(kTopTesto), width(), m_com[0]->y() - pixel(kTopTesto) - pixel(kDistanza));
        txtMessaggio->setGeometry(int((width() - txtMessaggio->width()) / 2), txtMessaggio->y(), txtMessaggio->width(),
                                  txtMessaggio->height());
        txtMessaggio->setPlainText(r.testo);
        for (QTextBlock b = txtMessaggio->document()->begin(); b.isValid(); b = b.next()) {
            QTextCursor c(b);
            QTextBlockFormat fmt = b.blockFormat();
            fmt.setAlignment(Qt::AlignHCenter);
            c.setBlockFormat(fmt);
        }
    } else {
        // 11. Label layout.
        LabMessaggio->move(LabMessaggio->x(), pixel(kTopLabel));
        const int topBottoni = pixel(kTopLabel + tw(LabMessaggio->height()) + kDistanza);
        for (int i = 0; i < n; ++i) {
            m_com[i]->move(m_com[i]->x(), topBottoni);
            m_com[i]->show();
        }
        resize(width(), topBottoni + m_com[0]->height() + pixel(kFondo));
        LabMessaggio->move(int((width() - LabMessaggio->width()) / 2), LabMessaggio->y());
    }

    // 12. Buttons spread evenly, half a gap at each side.
    const double clienteW = tw(width());
    const double G = perBottoni ? double(kSpazioBottoni) : std::floor((clienteW - n * W) / n);
    double sinistra = std::floor(G / 2);
    for (int i = 0; i < n; ++i) {
        m_com[i]->move(pixel(sinistra), m_com[i]->y());
        sinistra += tw(m_com[i]->width()) + G;
    }
    setFixedSize(size());

    // 13. A busy pointer gives way to the normal one while the message is open.
    const int puntatore = Puntatore::corrente();
    if (puntatore != Puntatore::Predefinito)
        Puntatore::imposta(Puntatore::Predefinito);

    // 14. The button that has the focus first.
    const int k = (r.comDefault >= 1 && r.comDefault <= n) ? r.comDefault - 1 : 0;
    QWidget *prec = m_com[k];
    for (int i = 0; i < n; ++i) {
        if (i == k)
            continue;
        setTabOrder(prec, m_com[i]);
        prec = m_com[i];
    }
    m_com[k]->setFocus(Qt::OtherFocusReason);

    // 15. Modal show, centred on the screen: on a desk of several screens, the one of the window
    // the message is opened over.
    const QRect schermo = Schermo::datiDi(QApplication::activeWindow()).geometria;
    move(schermo.x() + (schermo.width() - frameGeometry().width()) / 2,
         schermo.y() + (schermo.height() - frameGeometry().height()) / 2);
    Finestre::eseguiModale(*this);

    // 16, 17.
    if (puntatore != Puntatore::Predefinito)
        Puntatore::imposta(puntatore);
    return valInt(txtComRit->text());
}

// ---- Error displays -----------------------------------------------------------------------

QString TestoErrore(const Variant &pvError, const Variant &pverr, const QString &psMsgAggPri,
                    const QString &psMsgAggDop)
{
    const ErroreCorrente e = ErroreCorrente::leggi();
    QString descrizione;
    if (pvError.isMissing()) {
        descrizione = e.descrizione;
        if (!e.origine.isEmpty())
            descrizione += QStringLiteral(" - ") + e.origine;
    } else {
        descrizione = pvError.text();
    }
    const QString numero = pverr.isMissing() ? QString::number(UtilLib.NumErrore(e.numero)) : pverr.text();
    return psMsgAggPri + QStringLiteral("Errore(") + numero + QStringLiteral("): ") + descrizione + psMsgAggDop;
}

int MsgErrfrm(const Variant &pvError, const Variant &pverr, const QString &psMsgAggPri, const QString &psMsgAggDop,
              const Variant &pvTitolo)
{
    return msgCom(TestoErrore(pvError, pverr, psMsgAggPri, psMsgAggDop), QStringLiteral("&Ok"), Variant::missing(),
                  Variant::missing(), pvTitolo, 80, false, 600, Variant::missing(), 1, Variant::missing(), false);
}

int MsgErrore(const Variant &pvError, const Variant &pverr, const QString &psMsgAggPri, const QString &psMsgAggDop)
{
    return MsgBox(TestoErrore(pvError, pverr, psMsgAggPri, psMsgAggDop), MsgBoxStile::Esclamativo + MsgBoxStile::Ok);
}

// ---- The real windows behind the seams ----------------------------------------------------

int FrmMsgCom::msgBox(const RichiestaMsg &r) { return mostraNuova(r, false); }

namespace {
// The captions of a message box's buttons and the answer each gives.
struct BottoneMsgBox {
    const char *didascalia;
    int risposta;
};

QList<BottoneMsgBox> bottoniMsgBox(int stile)
{
    using namespace MsgBoxStile;
    switch (bottoni(stile)) {
    case OkAnnulla: return {{"&Ok", MsgBoxRisposta::Ok}, {"&Annulla", MsgBoxRisposta::Annulla}};
    case InterrompiRiprovaIgnora:
        return {{"&Interrompi", MsgBoxRisposta::Interrompi}, {"&Riprova", MsgBoxRisposta::Riprova},
                {"&Ignora", MsgBoxRisposta::Ignora}};
    case SiNoAnnulla: return {{"&Sì", MsgBoxRisposta::Si}, {"&No", MsgBoxRisposta::No}, {"&Annulla", MsgBoxRisposta::Annulla}};
    case SiNo: return {{"&Sì", MsgBoxRisposta::Si}, {"&No", MsgBoxRisposta::No}};
    case RiprovaAnnulla: return {{"&Riprova", MsgBoxRisposta::Riprova}, {"&Annulla", MsgBoxRisposta::Annulla}};
    default: return {{"&Ok", MsgBoxRisposta::Ok}};
    }
}

// A box of the message-box seam, shown in the program's message window (no icon: the window
// has none), under its title or the application's.
int mostraMsgBox(const RichiestaMsgBox &r)
{
    const QList<BottoneMsgBox> voci = bottoniMsgBox(r.stile);
    RichiestaMsg m;
    m.testo = r.testo;
    m.com1 = QString::fromUtf8(voci[0].didascalia);
    if (voci.size() >= 2)
        m.com2 = Variant(QString::fromUtf8(voci[1].didascalia));
    if (voci.size() >= 3)
        m.com3 = Variant(QString::fromUtf8(voci[2].didascalia));
    if (!r.titolo.isEmpty())
        m.titolo = Variant(r.titolo);
    const int premuto = FrmMsgCom::msgBox(m);
    if (premuto >= 1 && premuto <= voci.size())
        return voci[premuto - 1].risposta;
    // Closed without a button: the cancel answer when the set has one.
    for (const BottoneMsgBox &v : voci)
        if (v.risposta == MsgBoxRisposta::Annulla || v.risposta == MsgBoxRisposta::No)
            return v.risposta;
    return voci.first().risposta;
}

QString mostraInput(const RichiestaInput &r)
{
    QInputDialog d;
    d.setWindowTitle(r.titolo.isEmpty() ? titoloApplicazione() : r.titolo);
    d.setLabelText(QString(r.prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    d.setTextValue(r.predefinito);
    // The program's captions, as in its message window.
    d.setOkButtonText(QStringLiteral("&Ok"));
    d.setCancelButtonText(QStringLiteral("&Annulla"));
    return Finestre::eseguiModale(d) == QDialog::Accepted ? d.textValue() : QString();
}

// The file dialog speaks Italian, as its captions do, whatever the desktop's language: the
// sizes and dates of its list, which the file model formats the desktop's way, are given again
// here in Italian (with the Italian decimal comma, as the rest of the dialog).
class ElencoFileItaliano : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &indice, int ruolo) const override
    {
        const auto *file = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (ruolo == Qt::DisplayRole && file && (indice.column() == 1 || indice.column() == 3)) {
            const QModelIndex s = mapToSource(indice);
            if (indice.column() == 3)
                return m_italiano.toString(file->lastModified(s), QLocale::ShortFormat);
            if (!file->isDir(s))
                return m_italiano.formattedDataSize(file->size(s), 1, QLocale::DataSizeTraditionalFormat);
        }
        return QIdentityProxyModel::data(indice, ruolo);
    }

private:
    QLocale m_italiano{QLocale::Italian, QLocale::Italy};
};

// While an instance lives, the default locale is Italian: the file model names the files' types
// in the default locale's language, from the moment it starts. The program's own numbers keep
// the desktop's separator (they never read the default locale), and the dialog is modal, so
// nothing else is shown meanwhile.
class LocaleItaliana {
public:
    LocaleItaliana() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    ~LocaleItaliana() { QLocale::setDefault(m_prima); }
    LocaleItaliana(const LocaleItaliana &) = delete;
    LocaleItaliana &operator=(const LocaleItaliana &) = delete;

private:
    QLocale m_prima;
};

// Each column of the list at least as wide as its heading and its widest entry.
void adattaColonne(QFileDialog &d)
{
    auto *vista = d.findChild<QTreeView *>();
    if (!vista || !vista->model())
        return;
    QHeaderView *testata = vista->header();
    for (int c = 0; c < vista->model()->columnCount(vista->rootIndex()); ++c) {
        if (testata->isSectionHidden(c))
            continue;
        const int serve = std::max(static_cast<QAbstractItemView *>(vista)->sizeHintForColumn(c),
                                   testata->sectionSizeHint(c));
        if (testata->sectionSize(c) < serve)
            testata->resizeSection(c, serve);
    }
}

// The columns widened again whenever the entries change, not only when the dialog opens: the
// folder is read in the background, the files' types come after their names, and another filter
// (or folder) shows other files, whose texts the columns have not been measured for.
void adattaColonneAlleVoci(QFileDialog &d)
{
    adattaColonne(d);
    auto *vista = d.findChild<QTreeView *>();
    if (!vista || !vista->model())
        return;
    // Many changes come at once (a type for each file): the columns are measured once for them.
    auto *dopo = new QTimer(&d);
    dopo->setSingleShot(true);
    dopo->setInterval(0);
    QObject::connect(dopo, &QTimer::timeout, &d, [&d] { adattaColonne(d); });
    const auto misura = [dopo] { dopo->start(); };
    QAbstractItemModel *m = vista->model();
    QObject::connect(m, &QAbstractItemModel::rowsInserted, dopo, misura);
    QObject::connect(m, &QAbstractItemModel::dataChanged, dopo, misura);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, dopo, misura);
    QObject::connect(m, &QAbstractItemModel::modelReset, dopo, misura);
}

QStringList mostraFile(const RichiestaFile &r)
{
    LocaleItaliana italiana;
    QStringList scelti;
    {
        QFileDialog d(nullptr, r.titolo, r.cartella, r.filtro);
        d.setObjectName(QStringLiteral("codFile"));
        // The program's own dialog, in Italian, rather than the desktop's in the desktop's language.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        d.setFileMode(r.multipla ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // A filter's patterns match the names in any letter case, as the files come from
        // systems that write their endings either way.
        d.setFilter(d.filter() & ~QDir::CaseSensitive);
        d.setViewMode(QFileDialog::Detail);
        d.setProxyModel(new ElencoFileItaliano(&d));
        adattaColonneAlleVoci(d);
        if (Finestre::eseguiModale(d) == QDialog::Accepted)
            scelti = d.selectedFiles();
    }
    if (!r.multipla && scelti.size() > 1)
        scelti = scelti.mid(0, 1);
    return scelti;
}
}  // namespace

void InstallaFinestreMessaggi()
{
    impostaGestoreMsg([](const RichiestaMsg &r) { return FrmMsgCom::msgCom(r); });
    impostaGestoreMsgBox(mostraMsgBox);
    impostaGestoreInput(mostraInput);
    impostaGestoreFile(mostraFile);
}
