// The saved-parameter rows shared by the fulfilment engines: each engine reads and deletes
// only its own rows of one user; a gap in the rates ends their reload.
#include "common/db_comune.h"
#include "fulfilment/frame/appoggio_temp.h"
#include "fulfilment/frame/errori_run.h"
#include "platform/db/dbrs.h"

namespace {

using AppoggioTemp = DbComune;

// Three saves, told apart by user or engine, share one table. The checks then reload, damage and
// delete only the first of them and confirm that the other two survive.
TEST_P(AppoggioTemp, EachEngineAndUserKeepsItsOwnRows)
{
    QString anno = QStringLiteral("2024");
    // The lambdas capture anno by reference, so a save stores the value it holds at that moment
    // and a reload overwrites it.
    const QList<CampoSalvato> campi{{QStringLiteral("osAnno"), TipoAppoggio::Testo, [&] { return Variant(anno); },
                                     [&](const Variant &v) { anno = v.text(); }}};
    ListarColl cambi;
    cambi.Aggiungi(QStringLiteral("USD"), true, 1.1);
    cambi.Aggiungi(QStringLiteral("GBP"), true, 0.8);
    ASSERT_EQ(CreaAppoggioTemp(QStringLiteral("anna"), QStringLiteral("scEvaOrdVen"), campi, cambi), 0);
    // The next two saves store 2023, so a reload that brings back 2024 can only have read the row
    // of anna's scEvaOrdVen.
    anno = QStringLiteral("2023");
    ASSERT_EQ(CreaAppoggioTemp(QStringLiteral("anna"), QStringLiteral("scEvaPrev"), campi, {}), 0);
    ASSERT_EQ(CreaAppoggioTemp(QStringLiteral("bruno"), QStringLiteral("scEvaOrdVen"), campi, {}), 0);

    scDbRs rs;
    QString chiave;
    ListarColl letti;
    EXPECT_EQ(ImportaAppoggioTemp(rs, chiave, QStringLiteral("anna"), QStringLiteral("scEvaOrdVen"), campi, letti), 0);
    EXPECT_EQ(anno, QStringLiteral("2024"));
    EXPECT_EQ(letti.Conta(), 2);

    // The rates end at the first index whose currency is missing.
    esegui(QStringLiteral("DELETE FROM AppoggioTemp WHERE IdCampo = 'ogCambiMon001'"));
    // The second rate's rows are still there, but the reload stops at index 001 and so returns no
    // rates at all.
    ListarColl nessuno;
    ImportaAppoggioTemp(rs, chiave, QStringLiteral("anna"), QStringLiteral("scEvaOrdVen"), campi, nessuno);
    EXPECT_EQ(nessuno.Conta(), 0);

    EXPECT_EQ(CancellaAppoggioTemp(QStringLiteral("anna"), QStringLiteral("scEvaOrdVen")), 0);
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM AppoggioTemp"), Variant(false),
                                Variant(int32_t(TipoRs::SolaLettura)));
    // What remains is one osAnno row for anna's scEvaPrev and one for bruno's scEvaOrdVen, both
    // saved without rates.
    EXPECT_EQ(rs.ContaRec(k), 2);
    rs.ChiudiRs(k);
    EXPECT_EQ(LeggiAppoggioTemp(rs, chiave, QStringLiteral("bruno"), QStringLiteral("scEvaOrdVen"), QStringLiteral("osAnno"),
                                TipoAppoggio::Testo)
                  .text(),
              QStringLiteral("2023"));
    rs.ChiudiRs(chiave);
}

TEST_P(AppoggioTemp, AFailedRowIsToldOnceAndTheOthersAreWritten)
{
    // The field that fails sits between two good ones, so the row for c proves that the save goes
    // on after the failure on b.
    const QList<CampoSalvato> campi{
        {QStringLiteral("a"), TipoAppoggio::Testo, [] { return Variant("x"); }, [](const Variant &) {}},
        {QStringLiteral("b"), int16_t(9), [] { return Variant("y"); }, [](const Variant &) {}},
        {QStringLiteral("c"), TipoAppoggio::Numero, [] { return Variant(2.5); }, [](const Variant &) {}}};
    EXPECT_EQ(CreaAppoggioTemp(QStringLiteral("anna"), QStringLiteral("scEvaOrdVen"), campi, {}), 1);
    EXPECT_EQ(messaggi.testi(), QStringList{QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni")});
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT * FROM AppoggioTemp"), Variant(false),
                                Variant(int32_t(TipoRs::SolaLettura)));
    EXPECT_EQ(rs.ContaRec(k), 2);
    rs.ChiudiRs(k);
}

ORV_SU_OGNI_MOTORE(AppoggioTemp);

TEST(ErroriRun, EmptyTextAndStepKeepTheirBlanks)
{
    QString lista;
    int16_t n = 0;
    // With both strings empty the fixed parts still meet: " : " then " in " leaves two blanks
    // after the colon, and " in " before " di Evasione Ordini" leaves two more. The counter goes
    // from 0 to 1.
    AccodaErroreRun(lista, n, 5, QString(), QString(), QStringLiteral(" di Evasione Ordini"));
    EXPECT_EQ(lista, QStringLiteral("Errore n°5 :  in  di Evasione Ordini\r\n"));
    EXPECT_EQ(n, 1);
}

}  // namespace
