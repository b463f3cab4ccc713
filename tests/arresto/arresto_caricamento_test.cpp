// An order load whose server is stopped at once while the loading window says "Elaborazione
// terminata": every order of the files loaded, with its commitments, is there when the server
// comes back, and nothing of the load is left locked or staged.
#include <QFileInfo>
#include <QPushButton>
#include <QTextStream>

#include "arresto_prova.h"
#include "maintenance/riferimento_ordinato.h"
#include "orderload/fixture_ordini.h"
#include "orderload/frm_caric_ord.h"
#include "startup/ini_db.h"

namespace {

class ArrestoCaricamento : public DbOrdini {
protected:
    void SetUp() override
    {
        if (GetParam() != Motore::Postgres)
            GTEST_SKIP() << "a server to stop";
        DbOrdini::SetUp();
        if (IsSkipped())
            return;
        if (!arresto::ClusterGestibile())
            GTEST_SKIP() << "the tests' server is not one this test can stop and start";
        QFile ini(cartella.filePath(QStringLiteral("ditta.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QTextStream(&ini) << "[Base]\nDriveDB=\nDirCarica=" << cartella.path() << "\n";
        ini.close();
        gsFileIniDb = ini.fileName();
        arresto::LogLento(nome, true);
        m_lento = true;
    }
    void TearDown() override
    {
        frm.reset();
        gsFileIniDb.clear();
        if (m_lento)
            arresto::LogLento(db->apri(), false);
        DbOrdini::TearDown();
    }
    bool m_lento = false;
    std::unique_ptr<FrmCaricOrd> frm;

    // Two files of the load folder, of two orders and of one, loaded through the window; sizes
    // managed (their commitments posted on the levels) or not.
    void prova(bool taglie)
    {
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(taglie ? QStringLiteral("S") : QStringLiteral("N")));
        ScriviFileOrdini(file(QStringLiteral("a.ord")), OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
        ScriviFileOrdini(file(QStringLiteral("b.ord")), OrdineProva(QStringLiteral("tre"), QStringLiteral("7")));
        frm = std::make_unique<FrmCaricOrd>();
        frm->Load();
        ASSERT_EQ(frm->oiLoadOk, 1);

        const arresto::Esito e = arresto::FermaAllaFine(messaggi, QStringLiteral("Elaborazione terminata"),
                                                        [this] { return db->apri(); }, [this] { frm->comOk->click(); });
        ASSERT_TRUE(e.fermato) << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        gsNomeConn = e.conn;
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("a.ord"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("b.ord"))));
        ASSERT_EQ(Conta(e.conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenTest")), 3) << "the load did not load";
        EXPECT_EQ(e.dopo.join(QLatin1Char('\n')).toStdString(), e.prima.join(QLatin1Char('\n')).toStdString())
            << "orders told loaded were lost with the server";
        EXPECT_EQ(TabelleCoordinamentoNonVuote(e.conn).join(QLatin1Char(' ')).toStdString(), "");
        const ImpegniConfrontati impegni = ConfrontaConRicalcolo(e.conn, 2024);
        EXPECT_EQ(impegni.esito, 0);
        EXPECT_EQ(impegni.postati, impegni.ricalcolati);
        EXPECT_FALSE(impegni.postati.isEmpty());
    }
};

TEST_P(ArrestoCaricamento, OrdersWithSizesToldLoadedAreThereAfterTheStop) { prova(true); }
TEST_P(ArrestoCaricamento, OrdersWithoutSizesToldLoadedAreThereAfterTheStop) { prova(false); }

INSTANTIATE_TEST_SUITE_P(Motori, ArrestoCaricamento, ::testing::Values(Motore::Postgres),
                         [](const auto &info) { return nomeMotore(info.param); });

}  // namespace
