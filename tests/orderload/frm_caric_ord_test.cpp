// The order-loading window driven as a user would: the list filled from the load folder,
// "&Ok", "&Interrompi", and the refusal to close while a load runs.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

#include "commitments/impegni.h"
#include "fixture_ordini.h"
#include "orderload/frm_caric_ord.h"
#include "startup/frm_in_elab.h"
#include "startup/frm_msg_com.h"
#include "startup/ini_db.h"
#include "support/giro_tab.h"

namespace {

TEST(FrmCaricOrdCartella, RelativeFoldersGoBehindTheDrive)
{
    struct Caso {
        const char *drive, *cartella, *atteso;
    } casi[] = {
        {"C:", "Ordini", "C:Ordini\\"},     {"C:", "\\\\srv\\ord", "\\\\srv\\ord\\"},
        {"C:", "D:\\ord\\", "D:\\ord\\"},   {"", "", "\\"},
        {"C:", "", "C:\\"},                 {"", "/srv/ordini/", "/srv/ordini/"}, {"", "/srv/ordini", "/srv/ordini/"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(FrmCaricOrd::CompletaCartella(QLatin1String(c.drive), QLatin1String(c.cartella)),
                  QLatin1String(c.atteso))
            << c.drive << " + " << c.cartella;
    EXPECT_EQ(FrmCaricOrd::FileOrdini({"a.ord", "aTab.ord", "ORDTAB.ORD", "tab.ord", "x.ord", "y.txt"}),
              QStringList({"a.ord", "x.ord"}));
}

class FrmCaricOrdTest : public DbOrdini {
protected:
    void SetUp() override
    {
        DbOrdini::SetUp();
        if (IsSkipped())
            return;
        QFile ini(cartella.filePath(QStringLiteral("ditta.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QTextStream(&ini) << "[Base]\nDriveDB=\nDirCarica=" << cartella.path() << "\n";
        ini.close();
        gsFileIniDb = ini.fileName();
    }
    void TearDown() override
    {
        frm.reset();
        gsFileIniDb.clear();
        DbOrdini::TearDown();
    }
    FrmCaricOrd &finestra()
    {
        if (!frm) {
            frm = std::make_unique<FrmCaricOrd>();
            frm->Load();
        }
        return *frm;
    }
    std::unique_ptr<FrmCaricOrd> frm;
};

TEST_P(FrmCaricOrdTest, ListsTheFolderLoadsTheListAndCloses)
{
    ScriviFileOrdini(file(QStringLiteral("a.ord")), OrdineProva(QStringLiteral("uno")));
    ScriviFileOrdini(file(QStringLiteral("b.ord")), OrdineProva(QStringLiteral("due")));
    ScriviFileOrdini(file(QStringLiteral("bTab.ord")), {QStringLiteral("Azienda:DITTA01")});
    FrmCaricOrd &w = finestra();
    ASSERT_EQ(w.oiLoadOk, 1);
    EXPECT_EQ(w.txtFile->toPlainText().split(QLatin1Char('\n')),
              QStringList({cartella.path() + "/a.ord", cartella.path() + "/b.ord"}));

    // Closing while the load runs does nothing; the run goes on.
    bool chiusuraRifiutata = false;
    w.Caricamento().Eventi = [&] {
        if (!chiusuraRifiutata)
            chiusuraRifiutata = !w.Unload() && w.caricata() && !w.comStop->isHidden() && !w.comOk->isEnabled();
    };
    w.comOk->click();
    EXPECT_TRUE(chiusuraRifiutata);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 2);
    EXPECT_FALSE(w.caricata()) << "every file loaded: the window closes";
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("bTab.ord.old"))));
}

TEST_P(FrmCaricOrdTest, StopAsksFirstAndKeepsTheWindowOpen)
{
    ScriviFileOrdini(file(QStringLiteral("a.ord")), OrdineProva(QStringLiteral("uno")) + OrdineProva("due"));
    FrmCaricOrd &w = finestra();
    int domande = 0;
    w.Caricamento().Eventi = [&] {
        // The user presses "&Interrompi" in the second order: "No" first, then "Si".
        if (w.Caricamento().Ordine.mlNumRifOrd == 2 && domande < 2) {
            messaggi.rispondi({domande == 0 ? 2 : 1});
            w.comStop->click();
            ++domande;
        }
    };
    w.comOk->click();
    EXPECT_EQ(domande, 2);
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 1) << "the order read in part is not saved";
    EXPECT_TRUE(w.caricata());
    EXPECT_EQ(w.StatoElab(), 0);
    EXPECT_TRUE(w.comOk->isEnabled());
    EXPECT_TRUE(w.comStop->isHidden());
}

// Watches the program's processing window through a load: each time it shows, the text it shows
// and whether a phase of the commitments' posting is under way; and whether it was in sight when
// events ran between the records, where no phase is.
struct OsservaInElab : QObject {
    int mostrata = 0, fuoriFase = 0;
    QStringList testi;  // the phase each showing came up with
    static bool inFase() { return goInElabOrd && goInElabOrd->attivo(); }
    OsservaInElab() { qApp->installEventFilter(this); }
    ~OsservaInElab() override { qApp->removeEventFilter(this); }
    // Called whenever events run between the records.
    void traIRecord()
    {
        if (FrmInElab *f = FrmInElab::istanzaSeCaricata(); f && f->isVisible() && !inFase())
            ++fuoriFase;
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o->objectName() == QLatin1String("frmInElab") && e->type() == QEvent::Show && !e->spontaneous()) {
            ++mostrata;
            testi << static_cast<FrmInElab *>(o)->LabMsgElab->text();
            if (!inFase())
                ++fuoriFase;
        }
        return false;
    }
};

// Each phase of an order's save shows the processing window with its own text, and closes it when
// the phase ends: nothing of an ended phase stays in sight.
TEST_P(FrmCaricOrdTest, EachPhaseOfAnOrdersSaveShowsItsProcessingWindowAndClosesItAtItsEnd)
{
    ScriviFileOrdini(file(QStringLiteral("a.ord")),
                     OrdineProva(QStringLiteral("uno")) + OrdineProva("due") + OrdineProva("tre"));
    FrmCaricOrd &w = finestra();
    w.show();
    OsservaInElab osserva;
    // Events run after every record, as on a slow machine.
    w.Caricamento().Eventi = [&] {
        QApplication::processEvents();
        osserva.traIRecord();
    };
    w.comOk->click();
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 3);
    // The save of an order takes off whatever the order committed before (its levels, then its
    // lines), then posts it (the same two phases).
    const QStringList fasi{QStringLiteral("Disaggiornamento impegni in corso: Righe dei livelli"),
                           QStringLiteral("Disaggiornamento impegni in corso: Righe di dettaglio"),
                           QStringLiteral("Aggiornamento Impegni in corso: Righe dei livelli"),
                           QStringLiteral("Aggiornamento Impegni in corso: Righe di dettaglio")};
    EXPECT_EQ(osserva.mostrata, 12) << "four phases for each of the three orders";
    EXPECT_EQ(osserva.testi, fasi + fasi + fasi) << osserva.testi.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(osserva.fuoriFase, 0);
    EXPECT_FALSE(FrmInElab::istanzaSeCaricata() && FrmInElab::istanzaSeCaricata()->isVisible());
}

// A long load: the panel shows how much of the file each pass has read, and the processing
// windows of the orders' saves leave "&Interrompi" and the window's title in sight.
TEST_P(FrmCaricOrdTest, ShowsTheShareOfTheFileReadAndLeavesTheStopButtonInSight)
{
    ScriviFileOrdini(file(QStringLiteral("a.ord")),
                     OrdineProva(QStringLiteral("uno")) + OrdineProva("due") + OrdineProva("tre"));
    FrmCaricOrd &w = finestra();
    w.show();
    QList<int> quote;
    const QLabel *titolo = w.findChild<QLabel *>(QStringLiteral("Label2(0)"));
    ASSERT_NE(titolo, nullptr);
    w.Caricamento().Eventi = [&] {
        QApplication::processEvents();
        if (w.proFile->isVisible() && (quote.isEmpty() || quote.last() != w.proFile->value()))
            quote << w.proFile->value();
    };
    // Where each processing window comes up.
    struct Posti : QObject {
        FrmCaricOrd &w;
        const QLabel *titolo;
        int vista = 0, coperto = 0, titoloCoperto = 0;
        Posti(FrmCaricOrd &f, const QLabel *t) : w(f), titolo(t) { qApp->installEventFilter(this); }
        ~Posti() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (o->objectName() != QLatin1String("frmInElab") || e->type() != QEvent::Show || e->spontaneous())
                return false;
            const QRect elab = static_cast<QWidget *>(o)->frameGeometry();
            ++vista;
            if (elab.intersects(QRect(w.comStop->mapToGlobal(QPoint(0, 0)), w.comStop->size())))
                ++coperto;
            if (elab.intersects(QRect(titolo->mapToGlobal(QPoint(0, 0)), titolo->size())))
                ++titoloCoperto;
            return false;
        }
    } posti(w, titolo);
    w.comOk->click();
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 3);
    // Each pass goes from the start of the file to its end.
    ASSERT_GE(quote.size(), 4) << quote.size();
    EXPECT_EQ(quote.count(100), 2);
    for (qsizetype i = 1; i < quote.size(); ++i) {
        if (quote[i - 1] != 100) {
            EXPECT_GT(quote[i], quote[i - 1]) << i;
        }
    }
    EXPECT_GT(posti.vista, 0);
    EXPECT_EQ(posti.coperto, 0);
    EXPECT_EQ(posti.titoloCoperto, 0);
}

// A large file (three hundred orders) loading as the user meets it, events running as the load
// lets them: "&Interrompi" is in sight and answers at once, mid-load. The user confirms the stop:
// the orders saved before it stay, the order being read is removed, the file keeps its name to
// be loaded again, the window is ready for another run; and no processing window of an ended
// phase was ever in sight meanwhile.
TEST_P(FrmCaricOrdTest, InterrompiStopsALargeLoadMidWay)
{
    constexpr int ordini = 300, fermaA = 40;
    QStringList righe;
    for (int i = 1; i <= ordini; ++i)
        righe += OrdineProva(QStringLiteral("ordine %1").arg(i));
    ScriviFileOrdini(file(QStringLiteral("grande.ord")), righe);
    FrmCaricOrd &w = finestra();
    w.show();
    OsservaInElab osserva;
    // The user's click on the stop button, posted to the event queue once the load has reached
    // order `fermaA`: it is served when the load next runs events, at the window's own pace,
    // however slow the machine (a timer instead may find no turn before the load ends on a busy
    // processor). Served between two orders, it waits for the next one to be under way.
    int inCorso = 0;
    bool libero = false;
    QStringList sopra;  // what lay over the button, if anything
    std::function<void()> clic = [&] {
        if (w.Caricamento().Ordine.mlNumRifOrd < fermaA) {
            QMetaObject::invokeMethod(&w, clic, Qt::QueuedConnection);
            return;
        }
        inCorso = w.Caricamento().Ordine.mlNumRifOrd;
        // Nothing else of the program lies over the button.
        const QRect stop(w.comStop->mapToGlobal(QPoint(0, 0)), w.comStop->size());
        libero = w.comStop->isVisible() && w.comStop->isEnabled();
        if (!libero)
            sopra << QStringLiteral("button hidden or disabled");
        for (QWidget *altra : QApplication::topLevelWidgets())
            if (altra != &w && altra->isVisible() && altra->frameGeometry().intersects(stop)) {
                libero = false;
                const QRect g = altra->frameGeometry();
                sopra << QStringLiteral("%1 at %2,%3 %4x%5 over the button at %6,%7 %8x%9")
                             .arg(altra->objectName())
                             .arg(g.x())
                             .arg(g.y())
                             .arg(g.width())
                             .arg(g.height())
                             .arg(stop.x())
                             .arg(stop.y())
                             .arg(stop.width())
                             .arg(stop.height());
            }
        messaggi.rispondi({1});
        w.comStop->click();
    };
    bool cliccato = false;
    const auto eventi = w.Caricamento().Eventi;  // the window's own pace
    w.Caricamento().Eventi = [&] {
        if (!cliccato && w.Caricamento().Ordine.mlNumRifOrd >= fermaA) {
            cliccato = true;
            QMetaObject::invokeMethod(&w, clic, Qt::QueuedConnection);
        }
        eventi();
        osserva.traIRecord();
    };
    w.comOk->click();

    ASSERT_GE(inCorso, fermaA) << "the click was not answered during the load";
    EXPECT_LT(inCorso, ordini);
    EXPECT_TRUE(libero) << sopra.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(osserva.fuoriFase, 0);
    EXPECT_GT(osserva.mostrata, 0);
    // The orders before the one being read are saved, that one is not.
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), inCorso - 1);
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest WHERE NumRif >= ") + QString::number(inCorso)), 0);
    EXPECT_EQ(messaggi.tuttiITesti(),
              (QStringList{QStringLiteral("Confermi Interruzione Caricamento"),
                           QStringLiteral("Caricamento interrotto\r\nUltimo movimento in elaborazione cancellato\r\n"
                                          "Primo movimento inserito: Anno 2024 Numero 1"),
                           QStringLiteral("Elaborazione terminata")}));
    nienteInSospeso();
    impegniGiusti();
    // Every saved order commits its plain line of 5 pieces of A3 and its 3 pieces of A1.
    const QStringList impegni = ImpegniArticoliProg(nome);
    for (const auto &[articolo, pezzi] : {std::pair{"A3", 5}, std::pair{"A1", 3}}) {
        const QString atteso = QStringLiteral(" = %1.0000|").arg(pezzi * (inCorso - 1));
        EXPECT_TRUE(std::any_of(impegni.begin(), impegni.end(), [&](const QString &r) {
            return r.startsWith(QStringLiteral("2024|M1|%1|").arg(QLatin1String(articolo))) && r.contains(atteso);
        })) << articolo << atteso.toStdString() << " in " << inCorso << "\n"
            << impegni.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("grande.ord"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("grande.ord.old"))));
    EXPECT_TRUE(w.caricata());
    EXPECT_EQ(w.StatoElab(), 0);
    EXPECT_TRUE(w.comOk->isEnabled());
    EXPECT_TRUE(w.comStop->isHidden());
}

// The focus starts in the file list; Tab leaves it (typing no tab into the list) for
// "&Sfoglia", "&Ok" and "&Annulla", and comes round to the list again.
// The panel shows the header's date as the file has it: a date that is none (31/02) is shown as
// written once its messages are answered, an empty one as nothing; never the program's stand-in
// for "no date". The file, with a bad quantity too, is refused.
TEST_P(FrmCaricOrdTest, ThePanelShowsAHeaderDateAsTheFileWritesIt)
{
    const struct {
        const char *data, *atteso;
        bool nonData;
    } casi[] = {{"31/02/2024", "31/02/2024", true}, {"10/03/2024", "10/03/2024", false}, {"", "", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.data);
        QStringList righe = OrdineProva(QStringLiteral("uno"), QStringLiteral("tre pezzi"));
        righe[0].replace(QStringLiteral("10/03/2024"), QLatin1String(c.data));
        ScriviFileOrdini(file(QStringLiteral("a.ord")), righe);
        frm.reset();
        FrmCaricOrd &w = finestra();
        w.show();
        messaggi.azzera();
        // The header as the panel shows it when events next run, after its messages.
        QString testata;
        w.Caricamento().Eventi = [&] {
            QApplication::processEvents();
            if (testata.isNull() && w.LabTSDL->text() == QLatin1String("Testata")) {
                testata = w.LabTit1->text() + w.labDet1->text();
                if (qEnvironmentVariableIsSet("ORV_FOTO_PANNELLO"))
                    w.grab().save(QString::fromLocal8Bit(qgetenv("ORV_FOTO_PANNELLO")) +
                                  QString(QLatin1String(c.data)).remove(QLatin1Char('/')) + QLatin1String(".png"));
            }
        };
        // "&Ok" to each record's message, "&Sì" to go on.
        w.comOk->click();
        EXPECT_EQ(messaggi.haMostrato(QStringLiteral("non è una data valida")), c.nonData);
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("non è un numero"))) << "the bad quantity is reported";
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Prosegui con l'elaborazione")));
        EXPECT_EQ(testata, QStringLiteral("Data: ") + QLatin1String(c.atteso));
        EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 0);
        frm.reset();
    }
}

// A run that stopped on a file left its last record on the panel; the next run, of a file that
// is not an order file or is not there, shows its message over an empty panel, not over the
// records of the file before.
TEST_P(FrmCaricOrdTest, ANewFileStartsWithAnEmptyPanel)
{
    const struct {
        const char *nome, *messaggio;
        bool scrivi;
    } casi[] = {{"note.ord", " non contiene ordini da caricare", true}, {"manca.ord", " non trovato", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // A bad quantity: the check pass reports it and the file is refused.
        ScriviFileOrdini(file(QStringLiteral("a.ord")), OrdineProva(QStringLiteral("uno"), QStringLiteral("tre pezzi")));
        if (c.scrivi)
            ScriviFileOrdini(file(QLatin1String(c.nome)), {QStringLiteral("Listino di primavera"),
                                                           QStringLiteral("Prezzi validi dal 1 marzo")});
        frm.reset();
        FrmCaricOrd &w = finestra();
        w.show();
        w.txtFile->setPlainText(file(QStringLiteral("a.ord")));
        messaggi.azzera();
        w.comOk->click();
        ASSERT_TRUE(messaggi.haMostrato(QStringLiteral("Prosegui con l'elaborazione")));
        ASSERT_TRUE(w.caricata());
        ASSERT_FALSE(w.labDet1->text().isEmpty()) << "the first file's records were shown";

        w.txtFile->setPlainText(file(QLatin1String(c.nome)));
        QStringList pannello;
        bool visibile = false;
        messaggi.azzera();
        messaggi.mentreMostra = [&](const QString &testo) {
            if (!testo.endsWith(QLatin1String(c.messaggio)))
                return;
            for (QLabel *l : {w.LabTSDL, w.LabTit1, w.labDet1, w.LabTit2, w.LabDet2})
                pannello << l->text();
            visibile = w.PicInElab->isVisible();
        };
        w.comOk->click();
        messaggi.mentreMostra = nullptr;
        ASSERT_TRUE(messaggi.haMostrato(QLatin1String(c.messaggio)))
            << messaggi.testi().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(visibile) << "the message shows during the run, over its panel";
        EXPECT_EQ(pannello, QStringList(5, QString())) << pannello.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 0);
        EXPECT_TRUE(w.caricata());
        frm.reset();
    }
}

TEST_P(FrmCaricOrdTest, TabLeavesTheFileListAndFollowsTheDesignOrder)
{
    ScriviFileOrdini(file(QStringLiteral("a.ord")), OrdineProva(QStringLiteral("uno")));
    FrmCaricOrd &w = finestra();
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowActive(&w);
    EXPECT_EQ(QApplication::focusWidget(), w.txtFile);
    const QString lista = w.txtFile->toPlainText();
    const QStringList giro{QStringLiteral("txt(10)"), QStringLiteral("comSfoglia"), QStringLiteral("comOk"),
                           QStringLiteral("ComAnnulla"), QStringLiteral("txt(10)")};
    EXPECT_EQ(GiroTab(w.txtFile, 4), giro);
    QStringList indietro = giro;
    std::reverse(indietro.begin(), indietro.end());
    EXPECT_EQ(GiroTab(w.txtFile, 4, true), indietro);
    EXPECT_EQ(w.txtFile->toPlainText(), lista) << "no tab typed into the list";
}

TEST_P(FrmCaricOrdTest, EmptyListEndsAtOnce)
{
    FrmCaricOrd &w = finestra();
    EXPECT_TRUE(w.txtFile->toPlainText().isEmpty());
    w.comOk->click();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    EXPECT_FALSE(w.caricata());
}

// A load folder that is not there: the user is told so, by its name, when the window opens and
// again on "&Ok" with nothing listed; nothing is said to be done and the window stays. A folder
// that is there but empty still ends at once (above).
TEST_P(FrmCaricOrdTest, AMissingLoadFolderIsNamedAndNothingIsSaidToBeDone)
{
    const QString manca = cartella.filePath(QStringLiteral("non_esiste"));
    QFile ini(gsFileIniDb);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream(&ini) << "[Base]\nDriveDB=\nDirCarica=" << manca << "\n";
    ini.close();
    const QString avviso = QStringLiteral("La cartella dei file da caricare non esiste:\r\n") + manca + QLatin1Char('/');

    FrmCaricOrd &w = finestra();
    EXPECT_EQ(w.oiLoadOk, 1);
    EXPECT_TRUE(w.txtFile->toPlainText().isEmpty());
    EXPECT_EQ(messaggi.tuttiITesti(), QStringList{avviso});
    messaggi.azzera();
    w.comOk->click();
    EXPECT_EQ(messaggi.tuttiITesti(), QStringList{avviso});
    EXPECT_TRUE(w.caricata());
    EXPECT_TRUE(w.comOk->isEnabled());

    // A file listed by hand is loaded as ever.
    ScriviFileOrdini(file(QStringLiteral("a.ord")), OrdineProva(QStringLiteral("uno")));
    messaggi.azzera();
    w.txtFile->setPlainText(file(QStringLiteral("a.ord")));
    w.comOk->click();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 1);
}

TEST_P(FrmCaricOrdTest, BrowsePutsEachChosenFileOnItsLine)
{
    FrmCaricOrd &w = finestra();
    messaggi.rispondiFile({cartella.path() + "/con spazi.ord", cartella.path() + "/altro file.ord"});
    w.comSfoglia->click();
    EXPECT_EQ(w.txtFile->toPlainText().split(QLatin1Char('\n')),
              QStringList({cartella.path() + "/con spazi.ord", cartella.path() + "/altro file.ord"}));
    messaggi.rispondiFile({});
    w.comSfoglia->click();
    EXPECT_EQ(w.txtFile->toPlainText().count(QLatin1Char('\n')), 1) << "a cancelled dialog changes nothing";
}

// What the browse dialog showed the test: the first filter's name and the files it listed, then
// under "Tutti i files" the types whose column is narrower than their text.
struct DialogoVisto {
    bool aperto = false, tipiLetti = false;
    QString filtro;
    QStringList elencati, strette;  // strette: "type: column width < width of its text"
};

// Presses "&Sfoglia" with the real file dialog and looks at it: its first filter, then "Tutti i
// files" once the type of the file `tipato` is read (types come as the folder's files are looked
// at); then closes it.
DialogoVisto GuardaDialogo(FrmCaricOrd &w, const QString &tipato)
{
    // The dialog as a new user meets it: without the column widths that the toolkit keeps in the
    // user's settings from an earlier dialog.
    QTemporaryDir impostazioni;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, impostazioni.path());
    struct RipristinaImpostazioni {
        ~RipristinaImpostazioni()
        {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        }
    } ripristina;
    InstallaFinestreMessaggi();
    DialogoVisto v;
    int giri = 0;
    QTimer sonda;
    sonda.setInterval(20);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *vista = d ? d->findChild<QTreeView *>() : nullptr;
        if (!vista)
            return;
        QAbstractItemModel *m = vista->model();
        const auto testo = [&](int r, int colonna) { return m->index(r, colonna, vista->rootIndex()).data().toString(); };
        const int righe = m->rowCount(vista->rootIndex());
        if (!v.aperto) {
            // The folder is read in the background: its listing is given a moment.
            if (++giri < 10)
                return;
            v.aperto = true;
            v.filtro = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText();
            for (int r = 0; r < righe; ++r)
                v.elencati << testo(r, 0);
            v.elencati.sort();
            d->selectNameFilter(d->nameFilters().value(1));
            giri = 0;
            return;
        }
        for (int r = 0; r < righe; ++r)
            v.tipiLetti = v.tipiLetti || (testo(r, 0) == tipato && !testo(r, 2).isEmpty());
        if (!v.tipiLetti && ++giri < 500)
            return;
        QApplication::processEvents();
        const int colonna = 2;
        const QFontMetrics fm(vista->font());
        // The text of a cell lies within the style's margin on each side.
        const int margini = 2 * (vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1);
        const int larga = vista->header()->sectionSize(colonna);
        for (int r = 0; r < righe; ++r) {
            const int serve = fm.horizontalAdvance(testo(r, colonna)) + margini;
            if (larga < serve)
                v.strette << QStringLiteral("%1: %2 < %3").arg(testo(r, colonna)).arg(larga).arg(serve);
        }
        sonda.stop();
        d->reject();
    });
    sonda.start();
    w.comSfoglia->click();
    impostaGestoreFile({});
    return v;
}

// "&Sfoglia" on a load folder whose files were all loaded (only their ".old" backups are left),
// then with two order files come since, their endings in upper and lower case: the dialog's
// first filter is named "(*.Ord)", lists nothing and then both order files; under "Tutti i
// files" every type is read whole.
TEST_P(FrmCaricOrdTest, TheBrowseDialogNamesItsFilterAsDesignedAndShowsTheTypesWhole)
{
    const QString carica = cartella.filePath(QStringLiteral("carica"));
    ASSERT_TRUE(QDir().mkpath(carica));
    QFile ini(gsFileIniDb);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream(&ini) << "[Base]\nDriveDB=\nDirCarica=" << carica << "\n";
    ini.close();
    for (const char *nome : {"negozi.ord.old", "web.ord.old"})
        ScriviFileOrdini(QDir(carica).filePath(QLatin1String(nome)), OrdineProva(QStringLiteral("uno")));
    FrmCaricOrd &w = finestra();

    DialogoVisto v = GuardaDialogo(w, QStringLiteral("negozi.ord.old"));
    ASSERT_TRUE(v.aperto);
    EXPECT_EQ(v.filtro.toStdString(), "(*.Ord)");
    EXPECT_TRUE(v.elencati.isEmpty()) << v.elencati.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(v.tipiLetti);
    EXPECT_TRUE(v.strette.isEmpty()) << v.strette.join(QStringLiteral("; ")).toStdString();

    for (const char *nome : {"x.ORD", "y.ord"})
        ScriviFileOrdini(QDir(carica).filePath(QLatin1String(nome)), OrdineProva(QStringLiteral("uno")));
    v = GuardaDialogo(w, QStringLiteral("negozi.ord.old"));
    ASSERT_TRUE(v.aperto);
    EXPECT_EQ(v.filtro.toStdString(), "(*.Ord)");
    EXPECT_EQ(v.elencati, (QStringList{QStringLiteral("x.ORD"), QStringLiteral("y.ord")}));
    EXPECT_TRUE(v.strette.isEmpty()) << v.strette.join(QStringLiteral("; ")).toStdString();
}

ORV_CARICAMENTO_SU_OGNI_MOTORE(FrmCaricOrdTest);

}  // namespace
