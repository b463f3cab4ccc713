// The order-loading window driven as a user would: the list filled from the load folder,
// "&Ok", "&Interrompi", and the refusal to close while a load runs.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>

#include "fixture_ordini.h"
#include "orderload/frm_caric_ord.h"
#include "startup/frm_in_elab.h"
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

// The orders' saves show the processing window once for the whole load, kept up to date and
// painted between the orders, rather than a window flashing up empty for each order.
TEST_P(FrmCaricOrdTest, TheProcessingWindowShowsOnceForTheWholeLoadAndIsPainted)
{
    ScriviFileOrdini(file(QStringLiteral("a.ord")),
                     OrdineProva(QStringLiteral("uno")) + OrdineProva("due") + OrdineProva("tre"));
    FrmCaricOrd &w = finestra();
    struct Osservatore : QObject {
        int mostrata = 0, dipinta = 0;
        QStringList testi;  // the message it showed when painted
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (o->objectName() == QLatin1String("frmInElab") && e->type() == QEvent::Show)
                ++mostrata;
            if (o->objectName() == QLatin1String("LabMsgElab") && e->type() == QEvent::Paint) {
                ++dipinta;
                const QString t = static_cast<QLabel *>(o)->text();
                if (testi.isEmpty() || testi.last() != t)
                    testi << t;
            }
            return false;
        }
    } osservatore;
    qApp->installEventFilter(&osservatore);
    // Events run after every record, as on a slow machine.
    w.Caricamento().Eventi = [] { QApplication::processEvents(); };
    w.comOk->click();
    qApp->removeEventFilter(&osservatore);
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 3);
    EXPECT_EQ(osservatore.mostrata, 1);
    EXPECT_GT(osservatore.dipinta, 0);
    for (const QString &t : osservatore.testi)
        EXPECT_TRUE(t.contains(QLatin1String("mpegni in corso: "), Qt::CaseInsensitive)) << t.toStdString();
    EXPECT_FALSE(FrmInElab::caricata()) << "the window goes with the load";
}

// A long load: the panel shows how much of the file each pass has read, and the processing
// window of the orders' saves leaves "&Interrompi" and the window's title in sight.
TEST_P(FrmCaricOrdTest, ShowsTheShareOfTheFileReadAndLeavesTheStopButtonInSight)
{
    ScriviFileOrdini(file(QStringLiteral("a.ord")),
                     OrdineProva(QStringLiteral("uno")) + OrdineProva("due") + OrdineProva("tre"));
    FrmCaricOrd &w = finestra();
    w.show();
    QList<int> quote;
    int coperto = 0, titoloCoperto = 0, vista = 0;
    const QLabel *titolo = w.findChild<QLabel *>(QStringLiteral("Label2(0)"));
    ASSERT_NE(titolo, nullptr);
    w.Caricamento().Eventi = [&] {
        QApplication::processEvents();
        if (w.proFile->isVisible() && (quote.isEmpty() || quote.last() != w.proFile->value()))
            quote << w.proFile->value();
        if (FrmInElab *elab = FrmInElab::istanzaSeCaricata(); elab && elab->isVisible()) {
            ++vista;
            const QRect stop(w.comStop->mapToGlobal(QPoint(0, 0)), w.comStop->size());
            if (elab->frameGeometry().intersects(stop))
                ++coperto;
            if (elab->frameGeometry().intersects(QRect(titolo->mapToGlobal(QPoint(0, 0)), titolo->size())))
                ++titoloCoperto;
        }
    };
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
    EXPECT_GT(vista, 0);
    EXPECT_EQ(coperto, 0);
    EXPECT_EQ(titoloCoperto, 0);
}

// The focus starts in the file list; Tab leaves it (typing no tab into the list) for
// "&Sfoglia", "&Ok" and "&Annulla", and comes round to the list again.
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

ORV_CARICAMENTO_SU_OGNI_MOTORE(FrmCaricOrdTest);

}  // namespace
