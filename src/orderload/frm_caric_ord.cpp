#include "orderload/frm_caric_ord.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "common/frm_help.h"
#include "common/frm_standard.h"
#include "common/lavoro_in_corso.h"
#include "orderload/carica_ordini.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/percorsi.h"
#include "platform/ui/caratteri.h"
#include "platform/ui/codici_tasti.h"
#include "platform/ui/schermo.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "startup/avvio_globali.h"
#include "startup/frm_msg_com.h"
#include "startup/ini_db.h"

namespace {

// Design sizes are in twips; the standard load adapts them to the screen afterwards.
QRect twips(int x, int y, int w, int h)
{
    const double t = Schermo::twipsPerPixel();
    return QRect(int(x / t), int(y / t), int(w / t), int(h / t));
}

QLabel *etichetta(QWidget *padre, const char *nome, const QString &testo, QRect r, Qt::Alignment al,
                  double punti = 0, bool grassetto = false)
{
    auto *l = new QLabel(testo, padre);
    l->setObjectName(QLatin1String(nome));
    l->setGeometry(r);
    l->setAlignment(al | Qt::AlignVCenter);
    if (punti > 0 || grassetto)
        l->setFont(Caratteri::font(punti > 0 ? punti : Caratteri::PuntiProgetto, grassetto));
    return l;
}

QPushButton *bottone(QWidget *padre, const char *nome, const QString &testo, QRect r)
{
    auto *b = new QPushButton(testo, padre);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(r);
    return b;
}

}  // namespace

FrmCaricOrd::FrmCaricOrd() : m_carica(std::make_unique<CaricaOrdini>())
{
    setObjectName(QStringLiteral("frmCaricOrd"));
    setWindowTitle(QStringLiteral("Caricamento Ordini"));
    const QRect g = twips(1050, 480, 9795, 5910);
    move(g.topLeft());
    resize(g.size());

    m_titolo = etichetta(this, "Label2(0)", QStringLiteral("Questo programma effettua il CARICAMENTO di ORDINI da File"),
                         twips(180, 240, 9315, 315), Qt::AlignHCenter, 13.5, true);

    PicMain = new QWidget(this);
    PicMain->setObjectName(QStringLiteral("PicMain"));
    PicMain->setGeometry(twips(1320, 780, 6735, 1515));
    etichetta(PicMain, "Label1(0)", QStringLiteral("File da caricare:"), twips(150, 120, 1125, 195), Qt::AlignRight);
    txtFile = new QPlainTextEdit(PicMain);
    txtFile->setObjectName(QStringLiteral("txt(10)"));
    txtFile->setGeometry(twips(1380, 60, 4035, 1275));
    txtFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control, as in every window; Enter still starts a new line.
    txtFile->setTabChangesFocus(true);
    comSfoglia = bottone(PicMain, "comSfoglia", QStringLiteral("&Sfoglia"), twips(5580, 60, 915, 375));

    comOk = bottone(this, "comOk", QStringLiteral("&Ok"), twips(2580, 3360, 675, 615));
    comStop = bottone(this, "comStop", QStringLiteral("&Interrompi"), twips(4020, 3300, 1215, 795));
    comStop->hide();
    ComAnnulla = bottone(this, "ComAnnulla", QStringLiteral("&Annulla"), twips(6000, 3360, 675, 615));
    ComAnnulla->setShortcut(QKeySequence(Qt::Key_Escape));

    PicInElab = new QWidget(this);
    PicInElab->setObjectName(QStringLiteral("PicInElab"));
    PicInElab->setGeometry(twips(600, 4320, 7995, 1275));
    PicInElab->hide();
    PicInElab->setEnabled(false);
    LabContrElab = etichetta(PicInElab, "LabContrElab", QStringLiteral("Controllo del file:"),
                             twips(2880, 0, 2835, 315), Qt::AlignHCenter, 12, true);
    etichetta(PicInElab, "Label1(2)", QStringLiteral("Elemento:"), twips(2850, 360, 705, 195), Qt::AlignRight);
    LabTSDL = etichetta(PicInElab, "LabTSDL", QString(), twips(3600, 300, 1635, 375), Qt::AlignLeft, 12, true);
    LabTSDL->setFrameShape(QFrame::Box);
    LabTSDL->setStyleSheet(QStringLiteral("color: blue"));
    LabTit1 = etichetta(PicInElab, "LabTit1", QString(), twips(0, 840, 1575, 315), Qt::AlignRight);
    labDet1 = etichetta(PicInElab, "labDet1", QString(), twips(1620, 780, 1995, 315), Qt::AlignLeft, 9.75);
    labDet1->setFrameShape(QFrame::Box);
    LabTit2 = etichetta(PicInElab, "LabTit2", QString(), twips(3660, 840, 1515, 315), Qt::AlignRight);
    LabDet2 = etichetta(PicInElab, "LabDet2", QString(), twips(5220, 780, 2055, 315), Qt::AlignLeft);
    LabDet2->setFrameShape(QFrame::Box);
    // How much of the file the pass has read: a large file takes long in each pass.
    proFile = new QProgressBar(PicInElab);
    proFile->setObjectName(QStringLiteral("proFile"));
    proFile->setGeometry(twips(5760, 30, 2160, 255));
    proFile->setRange(0, 100);
    proFile->setValue(0);
    proFile->setFormat(QStringLiteral("%p% del file"));

    connect(comOk, &QPushButton::clicked, this, [this] { gestito([this] { comOk_Click(); }); });
    connect(comStop, &QPushButton::clicked, this, [this] { gestito([this] { ComStop_Click(); }); });
    connect(ComAnnulla, &QPushButton::clicked, this, [this] { gestito([this] { ComAnnulla_Click(); }); });
    connect(comSfoglia, &QPushButton::clicked, this, [this] { comSfoglia_Click(); });

    CaricaOrdini &c = *m_carica;
    // The run yields after every record: the panel it shows and the stop button are served as
    // events run, at most every 40 ms, so that painting the record just read does not cost more
    // than reading it.
    c.Eventi = [eventi = std::make_shared<EventiDiradati>()] { (*eventi)(); };
    c.MostraFase = [this](const QString &t) { LabContrElab->setText(t); };
    c.MostraPannello = [this](bool v) { PicInElab->setVisible(v); };
    c.Clessidra = [](bool acceso) { Clessidra(acceso); };
    c.Lettore.PannelloAggiornato = [this] { mostraPannello(); };
    c.MostraPosizione = [this](qsizetype riga, qsizetype righe) {
        const int p = righe > 0 ? int(riga * 100 / righe) : 0;
        if (proFile->value() != p)
            proFile->setValue(p);
    };
}

FrmCaricOrd::~FrmCaricOrd() = default;

int16_t FrmCaricOrd::StatoElab() const { return m_carica->miStatoElab; }
bool FrmCaricOrd::occupata() const { return m_carica->miStatoElab != 0; }

void FrmCaricOrd::mostraPannello()
{
    const PannelloRecord &p = m_carica->Lettore.Pannello;
    LabTSDL->setText(p.LabTSDL);
    LabTit1->setText(p.LabTit1);
    labDet1->setText(p.labDet1);
    LabTit2->setText(p.LabTit2);
    LabDet2->setText(p.LabDet2);
}

void FrmCaricOrd::PassaA()
{
    menuClient().PassaAFrm(QStringLiteral("Caricamento Ordini"), QStringLiteral("frmCaricOrd"), osKeySec);
}

QString FrmCaricOrd::CompletaCartella(const QString &drive, const QString &cartella)
{
    QString c = cartella;
    if (!c.startsWith(QLatin1String("\\\\")) && c.mid(1, 1) != QLatin1String(":"))
        c = drive + c;
    // A folder written the POSIX way gets the POSIX separator.
    if (!c.endsWith(QLatin1Char('\\')) && !c.endsWith(QLatin1Char('/')))
        c += c.startsWith(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    return c;
}

QStringList FrmCaricOrd::FileOrdini(const QStringList &nomi)
{
    QStringList r;
    for (const QString &nome : nomi) {
        if (!nome.endsWith(QLatin1String(".ord"), Qt::CaseInsensitive))
            continue;
        // The three characters before ".ord": "tab" marks the companion table file.
        const QString tre = nome.size() < 7 ? nome.left(3) : nome.mid(nome.size() - 7, 3);
        if (tre.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
            continue;
        r << nome;
    }
    return r;
}

void FrmCaricOrd::Prepara()
{
    impostaHelpContextId(this, 36260);
    QString v;
    LeggiIni(QStringLiteral("Base"), QStringLiteral("DriveDB"), QString(), v);
    msDriveDB = v;
    v.clear();
    LeggiIni(QStringLiteral("Base"), QStringLiteral("DirCarica"), QString(), v);
    msDirCarica = CompletaCartella(msDriveDB, v);
    riempiLista();
    m_carica->LeggiImpostazioni();
    // A load folder that is not there is said at once, by name: an empty list alone would look
    // like a folder with nothing to load.
    if (!cartellaEsiste())
        avvisaCartellaMancante();
}

bool FrmCaricOrd::cartellaEsiste() const { return QDir(PercorsoLocale(msDirCarica)).exists(); }

void FrmCaricOrd::avvisaCartellaMancante()
{
    msgCom(QStringLiteral("La cartella dei file da caricare non esiste:\r\n") + msDirCarica, QStringLiteral("&Ok"));
}

void FrmCaricOrd::riempiLista()
{
    txtFile->clear();
    QDir dir(PercorsoLocale(msDirCarica));
    QStringList nomi = dir.entryList(QDir::Files, QDir::Name);
    QStringList righe;
    for (const QString &nome : FileOrdini(nomi))
        righe << msDirCarica + nome;
    txtFile->setPlainText(righe.join(QLatin1Char('\n')));
}

void FrmCaricOrd::AbilDisab(bool pbAbil)
{
    PicMain->setEnabled(pbAbil);
    comOk->setEnabled(pbAbil);
    ComAnnulla->setEnabled(pbAbil);
    comStop->setVisible(!pbAbil);
    PicInElab->setVisible(!pbAbil);
    if (!pbAbil)
        proFile->setValue(0);
    m_carica->miStatoElab = pbAbil ? 0 : 1;
}

void FrmCaricOrd::comOk_Click()
{
    // Nothing listed and no load folder: nothing to load, and the load is not said to be done.
    if (txtFile->toPlainText().trimmed().isEmpty() && !cartellaEsiste()) {
        avvisaCartellaMancante();
        return;
    }
    AbilDisab(false);
    bool ultimo = true;
    try {
        // The processing windows of the orders' saves, each shown for its phase and gone when
        // the phase ends, never cover "&Interrompi", nor the window's title.
        InElabLasciaLiberi inElab(comStop, m_titolo);
        const LavoroInCorso lavoro{comStop};
        // The list as the user sees it: one file per line.
        QString lista = txtFile->toPlainText();
        lista.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        ultimo = m_carica->EseguiLista(lista);
    } catch (...) {
        Clessidra(false);
        AbilDisab(true);
        throw;
    }
    Clessidra(false);
    AbilDisab(true);
    const QString riep = m_carica->RiepilogoTabelle();
    if (!riep.isEmpty())
        msgCom(riep, QStringLiteral("&Ok"));
    msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok"), Variant::missing(), Variant::missing(),
           Variant::missing(), 80, gbSuonaMsg, 600, Variant(int16_t(24)));
    if (ultimo)
        Unload();
}

void FrmCaricOrd::comSfoglia_Click()
{
    try {
        RichiestaFile r;
        r.titolo = QStringLiteral("File da Caricare");
        r.cartella = UtilLib.NomeCartella(msDirCarica);
        r.filtro = QStringLiteral("(*.Ord);;Tutti i files (*)");
        r.multipla = true;
        const QStringList scelti = scegliFile(r);
        if (scelti.isEmpty())
            return;
        m_ultimaScelta = scelti;
        // Each chosen file on a line of its own, whatever blanks its name holds.
        txtFile->setPlainText(scelti.join(QLatin1Char('\n')));
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
    }
}

void FrmCaricOrd::txt_KeyUp(int index, int keyCode, int shift)
{
    Q_UNUSED(index);
    if ((keyCode == 113 || keyCode == 114) && shift == 0)
        comSfoglia_Click();
}

void FrmCaricOrd::ComStop_Click()
{
    const int r = msgCom(QStringLiteral("Confermi Interruzione Caricamento"), QStringLiteral("Si"),
                         QStringLiteral("No"), Variant::missing(), Variant::missing(), 80, gbSuonaMsg);
    if (r == 1)
        m_carica->miStatoElab = 2;
    else
        activateWindow();
}

void FrmCaricOrd::ComAnnulla_Click() { Unload(); }

void FrmCaricOrd::Form_Unload(bool &cancel)
{
    // While a load runs (or is ending after a stop) the window stays: the run still uses it.
    if (m_carica->miStatoElab != 0) {
        cancel = true;
        show();
        raise();
        return;
    }
    FrmLavoro::Form_Unload(cancel);
}
