// The quote-line steps: document lines with their reference rows, levels and provenance; the
// recovery of a line left half done; the counter sale's movement, years and quote state; the
// settle-only closing.
#include <gtest/gtest.h>

#include "maintenance/riferimento_ordinato.h"
#include "orderload/impegni_ricalcolati.h"
#include "righe_prova.h"
#include "support/interruzioni.h"
#include "support/righe_testo.h"

namespace {

class RighePrev : public RighePrevDb {
protected:
    // One call of the document-line step into the target of kind tipo; answers the errors.
    QString evadi(const char *tipo, bool ripresa, double divPezziConf = 1)
    {
        scEvaPrev e;
        prepara(e, tipo);
        e.mdDivPezziConf = divPezziConf;
        bool esci = false;
        int16_t righe = 0;
        e.EvadoPreDett(esci, righe, ripresa);
        return e.osErrori;
    }
    QString corrispettivo(bool aperto = false)
    {
        scEvaPrev e;
        prepara(e, "C");
        if (aperto)
            e.msPrevAperto = QStringLiteral("S");
        bool esci = false;
        e.EvadeDettCorrisp(esci, false);
        return e.osErrori;
    }
    Variant campo(const QString &sql, const char *c) { return valore(sql, QLatin1String(c)); }
};

TEST_P(RighePrev, AnInvoiceGetsTheReferenceRowAfterTheHighestKeysThenEachLineWithItsProvenanceAndLevels)
{
    // The document already has lines: RigDet 1, 2, 5 and RigLiv 7, 3, 4, and a line with no
    // display order (RigLiv 2), which is not the last one.
    for (auto [det, liv] : {std::pair{1, 7}, std::pair{2, 3}, std::pair{5, 4}})
        inserisci("FatDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(100)}, {"RigDet", int32_t(det)},
                              {"RigLiv", int32_t(liv)}, {"TipoRiga", "D"}});
    inserisci("FatDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(100)}, {"RigDet", Variant()}, {"RigLiv", int32_t(2)},
                          {"TipoRiga", "D"}});
    const QString errori = evadi("F", false);
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();

    const QString rif = QStringLiteral("SELECT * FROM FatDett WHERE RigDet = 6");
    EXPECT_EQ(campo(rif, "RigLiv").toLong(), 8);
    EXPECT_EQ(campo(rif, "NotaSopra").text(), QStringLiteral("Prev RIF. N. 1 DEL 05/03/2024"));
    EXPECT_EQ(campo(rif, "DescPers1").text(), QStringLiteral("SSN"));
    // Every line of an invoice carries its quote line, so that a recovery can find it.
    const QString articolo = QStringLiteral("SELECT * FROM FatDett WHERE TipoProv = 'P' AND RigaRifProv = 1");
    EXPECT_EQ(campo(articolo, "RigLiv").toLong(), 9);
    EXPECT_DOUBLE_EQ(campo(articolo, "Qta").toDouble(), 10);
    EXPECT_DOUBLE_EQ(campo(articolo, "ValTotale").toDouble(), 50);
    const QString livelli = QStringLiteral("SELECT * FROM FatDett WHERE TipoProv = 'P' AND RigaRifProv = 2");
    EXPECT_DOUBLE_EQ(campo(livelli, "Qta").toDouble(), 7);
    EXPECT_DOUBLE_EQ(campo(livelli, "ValTotale").toDouble(), 70);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM FatLiv WHERE NumRif = 100 AND RigLiv = 10 AND QtaProv > 0")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE FlagStato = '0'")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE TipoRiga = 'A' AND QtaEvasa = Qta AND StatoRiga = 'E'")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE QtaEvasa = Qta AND FlagStato = '0'")), 2);
}

// The closing of a line with levels writes its fulfilled quantity, state and mark "0" in one
// edit: an open-ended quote's line gets only its mark, its quantity and state left as they were.
TEST_P(RighePrev, ALinesClosingWritesItsQuantityStateAndMarkTogetherAndAnOpenEndedQuotesLineOnlyItsMark)
{
    for (const bool aperto : {false, true}) {
        SCOPED_TRACE(aperto ? "preventivo aperto" : "preventivo chiuso");
        esegui(QStringLiteral("DELETE FROM DdtDett"));
        esegui(QStringLiteral("DELETE FROM DdtLiv"));
        esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 1, StatoRiga = 'P', FlagStato = NULL"));
        esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = 0, StatoRiga = NULL, FlagStato = NULL"));
        scEvaPrev e;
        prepara(e, "B");
        if (aperto)
            e.msPrevAperto = QStringLiteral("S");
        bool esci = false;
        int16_t righe = 0;
        e.EvadoPreDett(esci, righe, false);
        ASSERT_TRUE(e.osErrori.isEmpty()) << e.osErrori.toStdString();
        const QString riga = QStringLiteral("SELECT * FROM PreVenDett WHERE RigLiv = 2");
        EXPECT_EQ(campo(riga, "FlagStato").text(), QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(campo(riga, "QtaEvasa").toDouble(), aperto ? 1.0 : 8.0);
        EXPECT_EQ(campo(riga, "StatoRiga").text(), aperto ? QStringLiteral("P") : QStringLiteral("E"));
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE FlagStato = '0'")), 2);
    }
}

TEST_P(RighePrev, ARecoveryWritesNoSecondReferenceRowAndOnlyTheLinesStillMarked)
{
    ASSERT_TRUE(evadi("B", false).isEmpty());
    // The description line as an interruption leaves it: marked, its document line rolled back.
    esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = '4' WHERE RigLiv = 3"));
    esegui(QStringLiteral("DELETE FROM DdtDett WHERE TipoProv = 'P' AND RigaRifProv = 3"));
    const QString errori = evadi("B", true);
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE TipoProv IS NULL OR TipoProv = ''")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE TipoProv = 'P'")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE TipoRiga = 'A' AND QtaEvasa = Qta")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE FlagStato <> '0'")), 0);
}

// The quote's free header texts carried into the document: a text whose label is blank gives
// no row, and adds nothing to the one row of mode "U" (no stray blank); the others keep their
// order after the order reference row.
TEST_P(RighePrev, AFreeTextWithABlankLabelGivesNoRow)
{
    esegui(QStringLiteral("UPDATE PreVenTest SET LiberoTest1 = 'V1', LiberoTest2 = 'V2', LiberoTest3 = 'V3'"));
    struct Caso {
        const char *comeEva;
        QStringList attese;
    };
    const QString rif = QStringLiteral("Prev RIF. N. 1 DEL 05/03/2024");
    for (const Caso &c : {Caso{"S", {rif, QStringLiteral("L1: V1"), QStringLiteral("L3: V3")}},
                          Caso{"U", {rif, QStringLiteral(" L1: V1 L3: V3")}}}) {
        SCOPED_TRACE(c.comeEva);
        esegui(QStringLiteral("DELETE FROM DdtDett"));
        esegui(QStringLiteral("DELETE FROM DdtLiv"));
        esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 0, StatoRiga = NULL, FlagStato = NULL"));
        esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = 0, StatoRiga = NULL, FlagStato = NULL"));
        scEvaPrev e;
        prepara(e, "B");
        e.msComeEva = QLatin1String(c.comeEva);
        e.msDescLibTest = {QString(), QStringLiteral("L1"), QStringLiteral("  "), QStringLiteral("L3"), QString()};
        e.msRigaDaEva = {QString(), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")};
        bool esci = false;
        int16_t righe = 0;
        e.EvadoPreDett(esci, righe, false);
        ASSERT_TRUE(e.osErrori.isEmpty()) << e.osErrori.toStdString();
        EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NotaSopra FROM DdtDett WHERE TipoProv IS NULL OR TipoProv = '' "
                                                  "ORDER BY RigDet")),
                  c.attese);
    }
}

TEST_P(RighePrev, ALineLeftWithItsDocumentLineFindsItInThisDocumentAndGetsItsLevelsOnce)
{
    ASSERT_TRUE(evadi("F", false).isEmpty());
    // The same quote line went earlier into invoice 99, under a higher line key.
    inserisci("FatDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(99)}, {"RigDet", int32_t(50)}, {"RigLiv", int32_t(50)},
                          {"TipoRiga", "A"}, {"TipoProv", "P"}, {"AnnoRifProv", int16_t(2024)}, {"NumRifProv", int32_t(1)},
                          {"RigaRifProv", int32_t(2)}});
    // The line with levels as an interruption after its document line leaves it.
    esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = 'B', QtaEvasa = 0, StatoRiga = NULL WHERE RigLiv = 2"));
    esegui(QStringLiteral("UPDATE PreVenLiv SET FlagStato = '4', QtaEvasa = 0, StatoRiga = NULL"));
    esegui(QStringLiteral("DELETE FROM FatLiv"));
    esegui(QStringLiteral("UPDATE FatDett SET Qta = 0, ValTotale = 0, ValEuro = 0 WHERE NumRif = 100 AND RigaRifProv = 2"));
    const QString errori = evadi("F", true);
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM FatLiv WHERE NumRif = 100")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM FatLiv WHERE NumRif = 99")), 0);
    EXPECT_DOUBLE_EQ(campo(QStringLiteral("SELECT * FROM FatDett WHERE NumRif = 100 AND RigaRifProv = 2"), "Qta").toDouble(), 7);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM FatDett WHERE NumRif = 100 AND TipoProv = 'P'")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE RigLiv = 2 AND QtaEvasa = 7 AND FlagStato = '0'")), 1);
}

TEST_P(RighePrev, AStepWithoutTheRunsSettingsStillCountsPacks)
{
    esegui(QStringLiteral("UPDATE Articoli SET PezziPerConf = 5 WHERE Articolo = 'A1'"));
    esegui(QStringLiteral("UPDATE PreVenDett SET Colli = 2 WHERE RigLiv = 1"));
    // The divisor as an engine set up by a recovery step, not by the full run, holds it.
    const QString errori = evadi("B", false, 0);
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(campo(QStringLiteral("SELECT * FROM DdtDett WHERE RigaRifProv = 1"), "Colli").toLong(), 2);
}

TEST_P(RighePrev, ALevelFulfilledInPartGoesIntoTheDocumentWithTheValueOfThePartOnly)
{
    esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = 1, StatoRiga = 'P' WHERE Livello1 = 'S'"));
    esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 1, StatoRiga = 'P' WHERE RigLiv = 2"));
    ASSERT_TRUE(evadi("B", false).isEmpty());
    const QString s = QStringLiteral("SELECT * FROM DdtLiv WHERE Livello1 = 'S'");
    EXPECT_DOUBLE_EQ(campo(s, "Qta").toDouble(), 2);
    EXPECT_DOUBLE_EQ(campo(s, "ValTotale").toDouble(), 20);
    EXPECT_DOUBLE_EQ(campo(s, "ValEuro").toDouble(), 20);
    const QString riga = QStringLiteral("SELECT * FROM DdtDett WHERE RigaRifProv = 2");
    EXPECT_DOUBLE_EQ(campo(riga, "Qta").toDouble(), 6);
    EXPECT_DOUBLE_EQ(campo(riga, "ValTotale").toDouble(), 60);
}

// A level of 3 worth 30 with 1 already fulfilled, fulfilled into a sales order: the 2 fulfilled
// now commit the values of the order's level row, 20 Euro and their Lire, once; the
// commitments are those the recompute gives from the new order, to the last digit.
TEST_P(RighePrev, APartlyFulfilledLevelCommitsItsShareOfTheLevelsValueOnce)
{
    esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = 1, StatoRiga = 'P' WHERE Livello1 = 'S'"));
    esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 1, StatoRiga = 'P' WHERE RigLiv = 2"));
    ASSERT_TRUE(evadi("O", false).isEmpty());
    const QString s =
        QStringLiteral("SELECT * FROM ArticoliProg WHERE Anno = 2024 AND Articolo = 'A2' AND Livello1 = 'S'");
    EXPECT_DOUBLE_EQ(campo(s, "QtaImpCli").toDouble(), 2);
    EXPECT_DOUBLE_EQ(campo(s, "ValImpCli").toDouble(), 20);
    // The level still whole commits its whole value.
    const QString m =
        QStringLiteral("SELECT * FROM ArticoliProg WHERE Anno = 2024 AND Articolo = 'A2' AND Livello1 = 'M'");
    EXPECT_DOUBLE_EQ(campo(m, "QtaImpCli").toDouble(), 4);
    EXPECT_DOUBLE_EQ(campo(m, "ValImpCli").toDouble(), 40);
    // 20 Euro in Lire, as the order's level row holds them.
    EXPECT_DOUBLE_EQ(campo(s, "ValImpCliLire").toDouble(), 38725);
    const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024);
    EXPECT_EQ(r.esito, 0);
    EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString());
}

TEST_P(RighePrev, ACounterSaleStagesOnlyStockLinesAndALineWithoutOneLeavesTheOthersTotalsAlone)
{
    esegui(QStringLiteral("UPDATE Articoli SET ArtMag = 'N' WHERE Articolo = 'A2'"));
    const QString errori = corrispettivo();
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    const QString riga = QStringLiteral("SELECT * FROM MovMagDett WHERE RigaRifProv = 1");
    EXPECT_DOUBLE_EQ(campo(riga, "Qta").toDouble(), 10);
    EXPECT_DOUBLE_EQ(campo(riga, "ValTotale").toDouble(), 50);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDett")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagLiv")), 0);
    // The quote side of the line without a movement line is done all the same.
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE QtaEvasa = Qta AND FlagStato = '0'")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(campo(QStringLiteral("SELECT * FROM PreVenTest"), "Stato").text(), QStringLiteral("E"));
}

// A quote sold over the counter at VAT-inclusive prices: every movement line net of VAT, the
// line over levels the sum of its level rows, and the Euro values worked at the rate the
// movement's header holds: the run's rate for USD, whatever the quote's own. The stock takes
// the level rows' values for the sized article and the line's for the other.
TEST_P(RighePrev, ACounterSaleWorksEveryMovementLineNetAtItsHeadersRate)
{
    struct Caso {
        const char *nome, *moneta;
        double cambioRun;
        const char *cambioTes, *dett, *liv;  // dett and liv: RigLiv (Livello1) ValTotale ValEuro
    };
    // VAT 22% taken off, each amount rounded to the cent: 50 -> 40.98, 30 -> 24.59, 40 -> 32.79.
    // USD quote at 1.3 sold at the run's 1.1: Euro 50 / 1.1 = 45.45 -> 37.25, 30 / 1.1 = 27.27 ->
    // 22.35, 40 / 1.1 = 36.36 -> 29.80. At the quote's own 1.3 its stored Euro values stand:
    // 38.46 -> 31.52, 23.08 -> 18.92, 30.77 -> 25.22.
    const Caso casi[] = {
        {"Euro", "Euro", 0, "1", "1 40.98 40.98, 2 57.38 57.38", "2 M 32.79 32.79, 2 S 24.59 24.59"},
        {"USD al cambio del run", "USD", 1.1, "1.1", "1 40.98 37.25, 2 57.38 52.15", "2 M 32.79 29.8, 2 S 24.59 22.35"},
        {"USD al cambio del preventivo", "USD", 1.3, "1.3", "1 40.98 31.52, 2 57.38 44.14",
         "2 M 32.79 25.22, 2 S 24.59 18.92"},
    };
    // Fields apart by a space, rows by a comma.
    const auto testo = [&](const char *sql, const QStringList &campi) {
        return RigheTesto(nome, QLatin1String(sql), campi).join(QStringLiteral(", ")).replace(QLatin1Char('|'), QLatin1Char(' ')).toStdString();
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        esegui(QStringLiteral("DELETE FROM MovMagTes"));
        esegui(QStringLiteral("DELETE FROM MovMagDett"));
        esegui(QStringLiteral("DELETE FROM MovMagLiv"));
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 0, StatoRiga = NULL, FlagStato = NULL"));
        esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = 0, StatoRiga = NULL, FlagStato = NULL"));
        esegui(QStringLiteral("UPDATE TabIva SET TipoIva = '1' WHERE Iva = '22'"));
        esegui(QStringLiteral("UPDATE Monete SET Cee = 'N' WHERE Moneta = 'USD'"));
        esegui(QStringLiteral("UPDATE PreVenTest SET PrezziIvati = 'S', Moneta = '%1', Cambio = %2, Stato = NULL")
                   .arg(QLatin1String(k.moneta), QLatin1String(k.cambioRun > 0 ? "1.3" : "1")));
        if (k.cambioRun > 0) {
            // The quote's Euro values at its own rate.
            esegui(QStringLiteral("UPDATE PreVenDett SET ValEuro = 38.46 WHERE RigLiv = 1"));
            esegui(QStringLiteral("UPDATE PreVenDett SET ValEuro = 53.85 WHERE RigLiv = 2"));
            esegui(QStringLiteral("UPDATE PreVenLiv SET ValEuro = 23.08 WHERE Livello1 = 'S'"));
            esegui(QStringLiteral("UPDATE PreVenLiv SET ValEuro = 30.77 WHERE Livello1 = 'M'"));
        }
        scEvaPrev e;
        prepara(e, "C");
        if (k.cambioRun > 0)
            e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(k.cambioRun));
        bool esci = false;
        e.EvadeDettCorrisp(esci, false);
        ASSERT_FALSE(esci) << e.osErrori.toStdString();
        EXPECT_EQ(testo("SELECT * FROM MovMagTes", {"Moneta", "Cambio"}), std::string(k.moneta) + " " + k.cambioTes);
        EXPECT_EQ(testo("SELECT * FROM MovMagDett ORDER BY RigLiv", {"RigLiv", "ValTotale", "ValEuro"}), k.dett);
        EXPECT_EQ(testo("SELECT * FROM MovMagLiv ORDER BY RigLiv, Livello1", {"RigLiv", "Livello1", "ValTotale", "ValEuro"}),
                  k.liv);
        EXPECT_EQ(conta(QStringLiteral(
                      "SELECT d.RigLiv FROM MovMagDett d INNER JOIN MovMagLiv l ON l.Anno = d.Anno AND "
                      "l.NumReg = d.NumReg AND l.RigLiv = d.RigLiv GROUP BY d.RigLiv, d.Qta, d.QtaAggMag, d.ValTotale, "
                      "d.ValLire, d.ValEuro HAVING ABS(d.Qta - SUM(l.Qta)) > 0.0001 OR ABS(d.QtaAggMag - "
                      "SUM(l.QtaAggMag)) > 0.0001 OR ABS(d.ValTotale - SUM(l.ValTotale)) > 0.001 OR ABS(d.ValLire - "
                      "SUM(l.ValLire)) > 0.001 OR ABS(d.ValEuro - SUM(l.ValEuro)) > 0.001")),
                  0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg p INNER JOIN MovMagLiv l ON p.Livello1 = l.Livello1 "
                                       "WHERE p.Articolo = 'A2' AND ABS(p.ValScarico + l.ValEuro) > 0.001")),
                  0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg p INNER JOIN MovMagDett d ON d.Articolo = p.Articolo "
                                       "WHERE p.Articolo = 'A1' AND ABS(p.ValScarico + d.ValEuro) > 0.001")),
                  0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg WHERE ValScarico <> 0")), 3);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    }
}

TEST_P(RighePrev, ACounterSaleWithNothingToTakeLeavesNoMovementNorLock)
{
    esegui(QStringLiteral("UPDATE PreVenDett SET StatoRiga = 'E'"));
    const QString errori = corrispettivo();
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
}

TEST_P(RighePrev, ACounterSaleDatedInTheNextYearKeepsTheMovementsYearForLinesLevelsAndPosting)
{
    scEvaPrev e;
    prepara(e, "C");
    e.otDataEvasione = VbDate::fromYmd(2025, 1, 10);
    bool esci = false;
    e.EvadeDettCorrisp(esci, false);
    ASSERT_FALSE(esci) << e.osErrori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes WHERE Anno = 2025")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDett WHERE Anno = 2025")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagLiv WHERE Anno = 2025")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDettApp")) + conta(QStringLiteral("SELECT * FROM MovMagLivApp")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
}

// An open-ended quote's lines keep their quantities, and the quote its state, as after a
// document: an automatic counter sale does not close it for the next one.
TEST_P(RighePrev, AnOpenEndedQuoteKeepsItsStateAfterACounterSale)
{
    esegui(QStringLiteral("UPDATE PreVenTest SET PrevAperto = 'S'"));
    const QString errori = corrispettivo(true);
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    EXPECT_TRUE(campo(QStringLiteral("SELECT * FROM PreVenTest"), "Stato").text().isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDett")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE QtaEvasa = 0 AND FlagStato = '0'")), 3);
    EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
}

TEST_P(RighePrev, ASettleOnlyClosingMarksLinesAndLevelsFulfilledAndCommitsNothing)
{
    scEvaPrev e;
    prepara(e, "O");
    bool esci = false;
    e.EvadeDettSoloASaldo(esci);
    EXPECT_FALSE(esci);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE StatoRiga = 'E' AND QtaEvasa = 0")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenLiv WHERE StatoRiga = 'E' AND QtaEvasa = 0")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg WHERE QtaImpCli <> 0")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenDett")), 0);
}

// A USD quote at its own rate 1.3 (its Euro and Lira values at that rate) into a document at
// 1.1: every line and level of the document at 1.1, a whole level as a level taken in part and a
// line without levels, and a line over levels the sum of its level rows. Whole: line 1, 50.00 /
// 1.1 = 45.45 Euro (88012 Lire, from the unrounded Euro); level S 30.00 -> 27.27 (52807), M 40.00
// -> 36.36 (70410), line 2 their sum 63.63 (123217). In part (4 of line 1 and 1 of level M
// fulfilled before): line 1 6 x 5 = 30.00 -> 27.27 (52807), M 3 x 10 = 30.00 -> 27.27, line 2
// 54.54 (105614). A note's or invoice's line and level rows say what they took from the quote
// (QtaProv), the line over levels the sum of its levels'; a sales order's lines commit what they
// hold, as the recompute gives it.
TEST_P(RighePrev, AQuoteAtAnotherRateGoesIntoTheDocumentWhollyAtTheDocumentsRate)
{
    const struct Caso {
        const char *nome;
        bool parte;
        QStringList dett, liv;  // RigaRifProv|Qta|ValTotale|ValEuro|ValLire(|QtaProv); Livello1|...
    } casi[] = {
        {"interi", false, {"1|10|50|45.45|88012", "2|7|70|63.63|123217"}, {"M|4|40|36.36|70410", "S|3|30|27.27|52807"}},
        {"in parte", true, {"1|6|30|27.27|52807", "2|6|60|54.54|105614"}, {"M|3|30|27.27|52807", "S|3|30|27.27|52807"}},
    };
    const auto testo = [&](const QString &sql, const QStringList &campi) {
        QStringList out;
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            QStringList v;
            for (const QString &c : campi)
                v << QString::number(rs.LeggiCampo(k, c).toDouble());
            out << v.join(QLatin1Char('|'));
        }
        rs.ChiudiRs(k);
        return out;
    };
    for (const char *tipo : {"B", "F", "O"}) {
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(tipo) + " " + c.nome);
            const bool ordine = QLatin1String(tipo) == QLatin1String("O");
            const QString fam = ordine ? QStringLiteral("OrdVen") : QLatin1String(tipo) == QLatin1String("F")
                                                                       ? QStringLiteral("Fat")
                                                                       : QStringLiteral("Ddt");
            for (const char *t : {"FatDett", "FatLiv", "DdtDett", "DdtLiv", "OrdVenDett", "OrdVenLiv", "ArticoliProg"})
                esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            esegui(QStringLiteral("UPDATE Monete SET Cee = 'N' WHERE Moneta = 'USD'"));
            esegui(QStringLiteral("UPDATE PreVenTest SET Moneta = 'USD', Cambio = 1.3, Stato = NULL"));
            esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 0, StatoRiga = NULL, FlagStato = NULL"));
            esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = 0, StatoRiga = NULL, FlagStato = NULL"));
            esegui(QStringLiteral("UPDATE PreVenDett SET ValEuro = 38.46, ValLire = 74472 WHERE RigLiv = 1"));
            esegui(QStringLiteral("UPDATE PreVenDett SET ValEuro = 53.85, ValLire = 104261 WHERE RigLiv = 2"));
            esegui(QStringLiteral("UPDATE PreVenLiv SET ValEuro = 23.08, ValLire = 44683 WHERE Livello1 = 'S'"));
            esegui(QStringLiteral("UPDATE PreVenLiv SET ValEuro = 30.77, ValLire = 59578 WHERE Livello1 = 'M'"));
            if (c.parte) {
                esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 4, StatoRiga = 'P' WHERE RigLiv = 1"));
                esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = 1, StatoRiga = 'P' WHERE RigLiv = 2"));
                esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = 1, StatoRiga = 'P' WHERE Livello1 = 'M'"));
            }
            esegui(QStringLiteral("UPDATE %1Test SET Moneta = 'USD', Cambio = 1.1").arg(fam));
            const QString errori = evadi(tipo, false);
            ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();

            QStringList dett = c.dett, liv = c.liv;
            QStringList campiDett{QStringLiteral("RigaRifProv"), QStringLiteral("Qta"), QStringLiteral("ValTotale"),
                                  QStringLiteral("ValEuro"), QStringLiteral("ValLire")};
            QStringList campiLiv{QStringLiteral("Qta"), QStringLiteral("ValTotale"), QStringLiteral("ValEuro"),
                                 QStringLiteral("ValLire")};
            if (!ordine) {
                // What each row took: its quantity, the line over levels the sum of its levels'.
                for (QString &r : dett)
                    r += QLatin1Char('|') + r.section(QLatin1Char('|'), 1, 1);
                for (QString &r : liv)
                    r += QLatin1Char('|') + r.section(QLatin1Char('|'), 1, 1);
                campiDett << QStringLiteral("QtaProv");
                campiLiv << QStringLiteral("QtaProv");
            }
            EXPECT_EQ(testo(QStringLiteral("SELECT * FROM %1Dett WHERE TipoRiga = 'A' ORDER BY RigaRifProv").arg(fam),
                            campiDett),
                      dett);
            QStringList livTrovati = testo(QStringLiteral("SELECT * FROM %1Liv ORDER BY Livello1").arg(fam), campiLiv);
            const QStringList livelli =
                RigheQuery(nome, QStringLiteral("SELECT Livello1 FROM %1Liv ORDER BY Livello1").arg(fam));
            for (int i = 0; i < livTrovati.size() && i < livelli.size(); ++i)
                livTrovati[i] = livelli[i] + QLatin1Char('|') + livTrovati[i];
            EXPECT_EQ(livTrovati, liv);
            if (ordine) {
                const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024);
                EXPECT_EQ(r.esito, 0);
                EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(),
                          r.ricalcolati.join(QLatin1Char('\n')).toStdString());
                EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg WHERE QtaImpCli <> 0")), 3);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, RighePrev, ::testing::Values(Motore::Sqlite, Motore::Postgres),
                         [](const auto &i) { return std::string(nomeMotore(i.param)); });

}  // namespace
