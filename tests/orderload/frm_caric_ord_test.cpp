// The order-loading window driven as a user would: the list filled from the load folder,
// "&Ok", "&Interrompi", and the refusal to close while a load runs.
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>

#include "fixture_ordini.h"
#include "orderload/frm_caric_ord.h"
#include "startup/ini_db.h"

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

TEST_P(FrmCaricOrdTest, EmptyListEndsAtOnce)
{
    FrmCaricOrd &w = finestra();
    EXPECT_TRUE(w.txtFile->toPlainText().isEmpty());
    w.comOk->click();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    EXPECT_FALSE(w.caricata());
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
