// The counter sale of a sales order: what it stages and posts, the order's bookkeeping and
// state, the movement's header and lock, and what a recovery does with what a stopped sale left.
#include "maintenance/riferimento_ordinato.h"
#include "righe_prova.h"
#include "run_completo.h"

namespace {

class Corrispettivo : public RigheDb {
protected:
    // The sale stopped after its header and lock were made, before its first line.
    void passoFermo()
    {
        scEvaOrdVen e;
        bool esci = false;
        e.LeggiComuniOK(true, Variant("mario"));
        QString errori;
        e.RileggiDocEOrd(2024, 1, 0, 0, errori, QStringLiteral("mario"));
        e.LeggiValTestOrd(esci);
        QString errore;
        e.LetCtrFatDocOrdErr(errore);
        esci = true;
        e.EvadeDettCorrisp(esci, false);
        goRsLock.reset();
    }
    // The stopped sale's first line staged and its order line done, as a stop after that
    // line's transaction leaves them.
    void primaRigaStaged()
    {
        esegui(QStringLiteral("INSERT INTO MovMagDettApp (Anno, NumReg, RigLiv, RigReg, RigDoc, Articolo, Qta, QtaAggMag, "
                              "ValUnitario, ValTotale, ValEuro, FatCon, FlagStato, CopiaTaglia, TipoProv, AnnoRifProv, "
                              "NumRifProv, RigaRifProv) VALUES (2024, 1, 1, 1, 1, 'ART', 10, 10, 10, 100, 100, 1, '0', 0, "
                              "'O', 2024, 1, 1)"));
        esegui(QStringLiteral("UPDATE OrdVenDett SET QtaEvasa = 10, StatoRiga = 'E', FlagStato = '0' WHERE RigLiv = 1"));
        esegui(QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = 0, ValImpCli = 0, ValImpCliLire = 0 WHERE Articolo = 'ART'"));
    }
    QStringList righe(const char *sql) { return RigheQuery(nome, QLatin1String(sql)); }
};

// Every case stages its stock lines (a line with levels with the sums of its levels), unloads
// them once, releases the commitments of what it fulfilled, sets the order's state and leaves
// no lock, mark or staged row.
TEST_P(Corrispettivo, StagesPostsAndClosesTheOrder)
{
    struct Caso {
        CasoRighe c;
        QStringList dett, liv;
        const char *stato;
    };
    const Caso casi[] = {
        {{false, false, false, true}, {"1 ART 10 10 100"}, {}, "E"},
        {{true, false, false, true}, {"1 ART 4 4 40"}, {}, "P"},
        {{false, true, false, true}, {"1 ART 10 10 100", "3 TAG 10 10 100"}, {"3 M 6 6 60", "3 S 4 4 40"}, "E"},
        {{true, true, false, true}, {"1 ART 4 4 40", "3 TAG 6 6 60"}, {"3 M 2 2 20", "3 S 4 4 40"}, "P"},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.c.nome());
        nuovaDitta();
        stagia(k.c);
        scEvaOrdVen e;
        ASSERT_FALSE(passo(k.c, false, &e)) << e.msErrori.toStdString();
        EXPECT_EQ(righe("SELECT RigLiv || ' ' || Articolo || ' ' || CAST(Qta AS INTEGER) || ' ' || CAST(QtaAggMag AS "
                        "INTEGER) || ' ' || CAST(ValTotale AS INTEGER) FROM MovMagDett ORDER BY RigLiv"),
                  k.dett);
        EXPECT_EQ(righe("SELECT RigLiv || ' ' || Livello1 || ' ' || CAST(Qta AS INTEGER) || ' ' || CAST(QtaAggMag AS "
                        "INTEGER) || ' ' || CAST(ValTotale AS INTEGER) FROM MovMagLiv ORDER BY RigLiv, Livello1"),
                  k.liv);
        EXPECT_EQ(righe("SELECT Stato FROM OrdVenTest"), QStringList{QLatin1String(k.stato)});
        EXPECT_EQ(righe("SELECT Articolo || ' ' || CAST(QtaScarico AS INTEGER) FROM ArticoliProg WHERE Articolo = 'ART'"),
                  QStringList{QStringLiteral("ART -") + k.dett.value(0).section(QLatin1Char(' '), 2, 2)});
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDett WHERE RigReg IN (SELECT RigReg FROM MovMagDett GROUP BY "
                                       "RigReg HAVING COUNT(*) > 1)")),
                  0);
        EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
        EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(' ').toStdString();
    }
}

// On an order priced VAT-inclusive with a line of VAT type "0" or "1", each staged level row is
// net of VAT, and so is the line over them: the sum of its level rows, like the line without
// levels of the same movement. The stock's level rows get the same net values.
TEST_P(Corrispettivo, LineTotalsOverLevelsSumTheLevelRows)
{
    const CasoRighe c{false, true, false, true};
    struct Caso {
        const char *prezziIvati, *tipoIva;
        const char *dett, *lire, *liv, *prog;
    };
    // Levels S and M of line 3 store 40 and 60 (Lire 80 and 120): net of 22% VAT 32.79 and
    // 49.18, so the line holds 81.97, as line 1 (no levels) does by its own rule: 100 / 1.22.
    // Without VAT to take off the line holds the stored 100 (Lire 200).
    const Caso casi[] = {
        {"S", "1", "1 81.97 81.97, 3 81.97 81.97", "163", "3 M 49.18 49.18, 3 S 32.79 32.79",
         "TAG M -6 -49.18, TAG S -4 -32.79"},
        {"S", "2", "1 100 100, 3 100 100", "200", "3 M 60 60, 3 S 40 40", "TAG M -6 -60, TAG S -4 -40"},
        {"N", "1", "1 100 100, 3 100 100", "200", "3 M 60 60, 3 S 40 40", "TAG M -6 -60, TAG S -4 -40"},
    };
    const auto testo = [&](const char *sql, const QStringList &campi) {
        return run_completo::Righe(nome, QLatin1String(sql), campi)
            .replaceInStrings(QStringLiteral("|"), QStringLiteral(" "))
            .join(QStringLiteral(", "))
            .toStdString();
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(std::string(k.prezziIvati) + " " + k.tipoIva);
        nuovaDitta();
        stagia(c);
        esegui(QStringLiteral("UPDATE OrdVenTest SET PrezziIvati = '%1'").arg(QLatin1String(k.prezziIvati)));
        esegui(QStringLiteral("UPDATE TabIva SET TipoIva = '%1' WHERE Iva = '22'").arg(QLatin1String(k.tipoIva)));
        scEvaOrdVen e;
        ASSERT_FALSE(passo(c, false, &e)) << e.msErrori.toStdString();
        EXPECT_EQ(testo("SELECT * FROM MovMagDett ORDER BY RigLiv", {"RigLiv", "ValTotale", "ValEuro"}), k.dett);
        EXPECT_EQ(testo("SELECT * FROM MovMagDett WHERE RigLiv = 3", {"ValLire"}), k.lire);
        EXPECT_EQ(testo("SELECT * FROM MovMagLiv ORDER BY RigLiv, Livello1", {"RigLiv", "Livello1", "ValTotale", "ValEuro"}),
                  k.liv);
        EXPECT_EQ(testo("SELECT * FROM ArticoliProg WHERE Articolo = 'TAG' AND QtaScarico <> 0 ORDER BY Livello1",
                        {"Articolo", "Livello1", "QtaScarico", "ValScarico"}),
                  k.prog);
        EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(' ').toStdString();
    }
}

// Every movement line of a counter sale at VAT-inclusive prices, by hand and automatic, in Euro
// and in a currency outside the EEC: its values net of VAT, a line over size levels the sum of
// its level rows, and the Euro values worked at the rate the movement's header holds (the run's
// rate for USD, whatever the order's own). The stock takes the level rows' values for the sized
// article and the line's for the other; the commitments end as the recompute gives them.
TEST_P(Corrispettivo, EveryMovementLineIsNetAtItsHeadersRateAndOverLevelsTheirSum)
{
    struct Caso {
        const char *nome;
        bool manuale;
        const char *moneta;
        double cambioRun;
        const char *cambioTes, *dett, *liv;  // dett and liv: RigLiv (Livello1) ValTotale ValEuro
    };
    // VAT 22% taken off, each amount rounded to the cent: 100 -> 81.97, 40 -> 32.79, 60 -> 49.18,
    // 20 -> 16.39. USD order at 1.3 sold at the run's 1.1: Euro 100 / 1.1 = 90.91 -> 74.52,
    // 40 / 1.1 = 36.36 -> 29.80, 60 / 1.1 = 54.55 -> 44.71, 20 / 1.1 = 18.18 -> 14.90. At the
    // order's own 1.3 the stored Euro values stand: 76.92 -> 63.05, 30.77 -> 25.22, 46.15 -> 37.83.
    // By hand: 4 of line 1 (40), level S whole (40) and 2 of level M (20).
    const Caso casi[] = {
        {"Euro automatica", false, "Euro", 0, "1", "1 81.97 81.97, 3 81.97 81.97", "3 M 49.18 49.18, 3 S 32.79 32.79"},
        {"Euro manuale", true, "Euro", 0, "1", "1 32.79 32.79, 3 49.18 49.18", "3 M 16.39 16.39, 3 S 32.79 32.79"},
        {"USD automatica", false, "USD", 1.1, "1.1", "1 81.97 74.52, 3 81.97 74.51", "3 M 49.18 44.71, 3 S 32.79 29.8"},
        {"USD manuale", true, "USD", 1.1, "1.1", "1 32.79 29.8, 3 49.18 44.7", "3 M 16.39 14.9, 3 S 32.79 29.8"},
        {"USD al cambio dell'ordine", false, "USD", 1.3, "1.3", "1 81.97 63.05, 3 81.97 63.05",
         "3 M 49.18 37.83, 3 S 32.79 25.22"},
    };
    const auto testo = [&](const QString &sql, const QStringList &campi) {
        return run_completo::Righe(nome, sql, campi)
            .replaceInStrings(QStringLiteral("|"), QStringLiteral(" "))
            .join(QStringLiteral(", "))
            .toStdString();
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        const CasoRighe c{k.manuale, true, false, true};
        nuovaDitta();
        stagia(c);
        ivatoInMoneta(c, k.moneta, k.cambioRun);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, 2).join(QLatin1Char('\n')).toStdString(), "");

        scEvaOrdVen e;
        ASSERT_FALSE(passo(c, false, &e)) << e.msErrori.toStdString();
        EXPECT_EQ(testo(QStringLiteral("SELECT * FROM MovMagTes"), {"Moneta", "Cambio"}),
                  std::string(k.moneta) + " " + k.cambioTes);
        EXPECT_EQ(testo(QStringLiteral("SELECT * FROM MovMagDett ORDER BY RigLiv"), {"RigLiv", "ValTotale", "ValEuro"}),
                  k.dett);
        EXPECT_EQ(testo(QStringLiteral("SELECT * FROM MovMagLiv ORDER BY RigLiv, Livello1"),
                        {"RigLiv", "Livello1", "ValTotale", "ValEuro"}),
                  k.liv);
        // The line over levels holds, in each of its figures, the sum of its level rows.
        EXPECT_EQ(conta(QStringLiteral(
                      "SELECT d.RigLiv FROM MovMagDett d INNER JOIN MovMagLiv l ON l.Anno = d.Anno AND "
                      "l.NumReg = d.NumReg AND l.RigLiv = d.RigLiv GROUP BY d.RigLiv, d.Qta, d.QtaAggMag, d.ValTotale, "
                      "d.ValLire, d.ValEuro HAVING ABS(d.Qta - SUM(l.Qta)) > 0.0001 OR ABS(d.QtaAggMag - "
                      "SUM(l.QtaAggMag)) > 0.0001 OR ABS(d.ValTotale - SUM(l.ValTotale)) > 0.001 OR ABS(d.ValLire - "
                      "SUM(l.ValLire)) > 0.001 OR ABS(d.ValEuro - SUM(l.ValEuro)) > 0.001")),
                  0);
        // The stock unloads what the movement's rows hold: the sized article by its levels.
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg p INNER JOIN MovMagLiv l ON p.Livello1 = l.Livello1 "
                                       "WHERE p.Articolo = 'TAG' AND ABS(p.ValScarico + l.ValEuro) > 0.001")),
                  0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg p INNER JOIN MovMagDett d ON d.Articolo = p.Articolo "
                                       "WHERE p.Articolo = 'ART' AND ABS(p.ValScarico + d.ValEuro) > 0.001")),
                  0);
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, 2).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(' ').toStdString();
    }
}

// A line whose article is not kept in stock gets no staged line: its levels stage nothing and
// leave the totals of the line staged before it alone.
TEST_P(Corrispettivo, LevelsOfALineWithoutStagedLineLeaveTheOtherLinesTotals)
{
    const CasoRighe c{false, true, false, true};
    nuovaDitta();
    stagia(c);
    esegui(QStringLiteral("UPDATE Articoli SET ArtMag = 'N' WHERE Articolo = 'TAG'"));
    scEvaOrdVen e;
    ASSERT_FALSE(passo(c, false, &e)) << e.msErrori.toStdString();
    EXPECT_EQ(righe("SELECT RigLiv || ' ' || CAST(Qta AS INTEGER) || ' ' || CAST(ValTotale AS INTEGER) FROM MovMagDett"),
              QStringList{QStringLiteral("1 10 100")});
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagLiv")), 0);
    EXPECT_EQ(righe("SELECT CAST(QtaEvasa AS INTEGER) || ' ' || StatoRiga FROM OrdVenDett WHERE RigLiv = 3"),
              QStringList{QStringLiteral("10 E")});
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty());
}

// A hand pick of a return size beyond what is left: the movement carries the pick (the order
// counts only what was left), and its stock quantity is the pick times the pack, as on a line
// without sizes, so that the stock takes what the movement says. Line 3 (packs of 6) takes back
// 4 of S and 6 of M; mario picks S for -4 and M for -10.
TEST_P(Corrispettivo, AReturnSizePickedBeyondWhatIsLeftMovesThePickTimesThePack)
{
    const CasoRighe c{true, true, false, true};
    nuovaDitta();
    stagia(c);
    esegui(QStringLiteral("UPDATE OrdVenDett SET Qta = -10, ValTotale = -100, ValEuro = -100, ValLire = -200, FatCon = 6 "
                          "WHERE RigLiv = 3"));
    esegui(QStringLiteral("UPDATE OrdVenLiv SET Qta = -Qta, ValTotale = -ValTotale, ValEuro = -ValEuro, ValLire = "
                          "-ValLire, FatCon = 6"));
    esegui(QStringLiteral("UPDATE OrdVenEvaDett SET QtaDaEva = -4 WHERE Livello1 = 'S'"));
    esegui(QStringLiteral("UPDATE OrdVenEvaDett SET QtaDaEva = -10 WHERE Livello1 = 'M'"));
    impegniDaCapo();
    scEvaOrdVen e;
    ASSERT_FALSE(passo(c, false, &e)) << e.msErrori.toStdString();
    EXPECT_EQ(righe("SELECT Livello1 || ' ' || CAST(Qta AS INTEGER) || ' ' || CAST(QtaAggMag AS INTEGER) FROM MovMagLiv "
                    "ORDER BY Livello1"),
              (QStringList{QStringLiteral("M -10 -60"), QStringLiteral("S -4 -24")}));
    EXPECT_EQ(righe("SELECT CAST(Qta AS INTEGER) || ' ' || CAST(QtaAggMag AS INTEGER) FROM MovMagDett WHERE RigLiv = 3"),
              QStringList{QStringLiteral("-14 -84")});
    EXPECT_EQ(righe("SELECT Livello1 || ' ' || CAST(QtaScarico AS INTEGER) FROM ArticoliProg WHERE Articolo = 'TAG' "
                    "ORDER BY Livello1"),
              (QStringList{QStringLiteral("M 60"), QStringLiteral("S 24")}));
    EXPECT_EQ(righe("SELECT Livello1 || ' ' || CAST(QtaEvasa AS INTEGER) || ' ' || StatoRiga FROM OrdVenLiv ORDER BY "
                    "Livello1"),
              (QStringList{QStringLiteral("M -6 E"), QStringLiteral("S -4 E")}));
    EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(' ').toStdString();
}

// A sale that finds nothing to stage (no line left to fulfil, or only lines kept out of stock)
// removes the movement's header with its lock and leaves the order's state as it was.
TEST_P(Corrispettivo, NothingToStageLeavesNoHeaderNorLock)
{
    const CasoRighe c{false, false, false, true};
    for (const char *prima : {"UPDATE OrdVenDett SET QtaEvasa = Qta, StatoRiga = 'E'",
                              "UPDATE Articoli SET ArtMag = 'N'"}) {
        SCOPED_TRACE(prima);
        nuovaDitta();
        stagia(c);
        esegui(QLatin1String(prima));
        scEvaOrdVen e;
        EXPECT_FALSE(passo(c, false, &e)) << e.msErrori.toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
        EXPECT_EQ(righe("SELECT COALESCE(Stato, '-') FROM OrdVenTest"), QStringList{QStringLiteral("-")});
    }
}

// An open-ended order stays open: its lines are staged and posted, its quantities and
// commitments are not touched, and nothing stays marked. Its state is left as it was, whether
// the sale was picked by hand or not, as a delivery note or an invoice leaves it: none, or the
// "P" an earlier document of it left.
TEST_P(Corrispettivo, AnOpenEndedOrderKeepsItsStateAndQuantities)
{
    for (const bool manuale : {false, true}) {
        for (const char *stato : {"-", "P"}) {
            SCOPED_TRACE(std::string(manuale ? "by hand, state " : "automatic, state ") + stato);
            const CasoRighe c{manuale, true, false, true};
            nuovaDitta();
            stagia(c);
            esegui(QStringLiteral("UPDATE OrdVenTest SET OrdAperto = 'S', Stato = %1")
                       .arg(*stato == '-' ? QStringLiteral("NULL") : QStringLiteral("'P'")));
            scEvaOrdVen e;
            ASSERT_FALSE(passo(c, false, &e)) << e.msErrori.toStdString();
            EXPECT_GT(conta(QStringLiteral("SELECT * FROM MovMagDett")), 0);
            EXPECT_EQ(righe("SELECT COALESCE(Stato, '-') FROM OrdVenTest"), QStringList{QLatin1String(stato)});
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenDett WHERE QtaEvasa <> 0 OR FlagStato <> '0'")), 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenLiv WHERE QtaEvasa <> 0 OR FlagStato <> '0'")), 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg WHERE QtaImpCli = 0")), 0);
            EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty())
                << ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).join(' ').toStdString();
            EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty());
        }
    }
}

// A recovery numbers its staged lines after those the stopped sale staged, and posts them all.
TEST_P(Corrispettivo, ARecoveryNumbersItsLinesAfterThoseStagedBefore)
{
    const CasoRighe c{false, true, false, true};
    nuovaDitta();
    stagia(c);
    passoFermo();
    ASSERT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'M' AND PadreTipo = 'O'")), 1);
    primaRigaStaged();
    scEvaOrdVen e;
    ASSERT_TRUE(e.RiprendiEvasioneCorrisp(QStringLiteral("mario"), 2024, 1)) << e.msErrori.toStdString();
    EXPECT_EQ(e.miNumErrori, 0) << e.msErrori.toStdString();
    EXPECT_EQ(righe("SELECT RigLiv || ' ' || RigReg || ' ' || CAST(Qta AS INTEGER) FROM MovMagDett ORDER BY RigLiv"),
              (QStringList{QStringLiteral("1 1 10"), QStringLiteral("3 2 10")}));
    EXPECT_EQ(righe("SELECT Stato FROM OrdVenTest"), QStringList{QStringLiteral("E")});
    EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(' ').toStdString();
}

// A posting that does not go through is not taken for done: the order's state is not set, the
// movement keeps its lock and its staged row, nothing reaches the stock, and the step stops
// with the movement's entry in the error list. Here the posting's first write (its lock's
// stage) fails, in a recovery of a sale stopped with its only stock line staged. The next
// recovery posts the movement once and sets the state.
TEST_P(Corrispettivo, APostingThatFailsKeepsTheMovementForTheNextRecovery)
{
    const CasoRighe c{false, false, false, true};
    QString errori;
    // The recovery's writes before the posting are those of its re-reading and of the end
    // step's own stage write: the first write whose failure the posting reports is its own.
    for (int guasto = 1; guasto <= 8 && !errori.contains(QStringLiteral("non è stato aggiornato")); ++guasto) {
        nuovaDitta();
        stagia(c);
        passoFermo();
        primaRigaStaged();
        scEvaOrdVen e;
        DbConn.ImpostaGuasto(nome, guasto);
        e.RiprendiEvasioneCorrisp(QStringLiteral("mario"), 2024, 1);
        DbConn.TogliGuasto(nome);
        goRsLock.reset();
        errori = e.msErrori;
        messaggi.azzera();
    }
    const QString movimento = righe("SELECT 'Il movimento n. ' || CAST(NumReg AS VARCHAR(10)) || ' anno ' || "
                                    "CAST(Anno AS VARCHAR(10)) FROM MovMagTes")
                                  .value(0);
    ASSERT_TRUE(errori.contains(movimento + QStringLiteral(" non è stato aggiornato"))) << errori.toStdString();
    EXPECT_EQ(righe("SELECT COALESCE(Stato, '-') FROM OrdVenTest"), QStringList{QStringLiteral("-")});
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'M'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDettApp")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDett")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg WHERE QtaScarico <> 0")), 0);

    scEvaOrdVen e;
    ASSERT_TRUE(e.RiprendiEvasioneCorrisp(QStringLiteral("mario"), 2024, 1)) << e.msErrori.toStdString();
    EXPECT_EQ(e.miNumErrori, 0) << e.msErrori.toStdString();
    EXPECT_EQ(righe("SELECT RigLiv || ' ' || CAST(Qta AS INTEGER) FROM MovMagDett"), QStringList{QStringLiteral("1 10")});
    EXPECT_EQ(righe("SELECT CAST(QtaScarico AS INTEGER) FROM ArticoliProg WHERE Articolo = 'ART'"),
              QStringList{QStringLiteral("-10")});
    EXPECT_EQ(righe("SELECT Stato FROM OrdVenTest"), QStringList{QStringLiteral("E")});
    EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty()) << TabelleCoordinamentoNonVuote(nome).join(' ').toStdString();
}

// A summary invoice's delivery notes: the run's own movement locks are released until one that
// is not held, which stops the walk with an error entry; a note without a movement is skipped.
TEST_P(Corrispettivo, SummaryInvoiceModeReleasesTheRunsMovementLocksUntilOneIsMissing)
{
    nuovaDitta();
    for (int32_t n : {1, 2, 3, 4})
        inserisci("DdtTest", {{"Anno", int16_t(2024)}, {"NumRif", n}});
    lock("M", 11, "mario");
    lock("M", 14, "mario");
    scEvaOrdVen e;
    ASSERT_TRUE(e.LeggiComuniOK(false));
    scDbRs &rs = e.recs();
    // The notes' movement numbers: 11, none, 13 (not locked), 14.
    QString ddt = rs.ApriRs(DbConn, gsNomeConn, QString(),
                            QStringLiteral("SELECT DdtTest.Anno, DdtTest.NumRif, CASE WHEN NumRif = 2 THEN 0 ELSE 10 + NumRif "
                                           "END AS NumMovim FROM DdtTest ORDER BY NumRif"));
    QString lockMov, docTes;
    e.CancellaTestMovMag(rs, ddt, lockMov, docTes, true, QStringLiteral("NumMovim"), QStringLiteral("AnnoMovim"));
    EXPECT_TRUE(lockMov.isEmpty());
    EXPECT_EQ(righe("SELECT CAST(NumReg AS VARCHAR(10)) FROM LockGest"), QStringList{QStringLiteral("14")});
    EXPECT_EQ(e.miNumErrori, 1);
    EXPECT_TRUE(e.msErrori.contains(QStringLiteral("-7504"))) << e.msErrori.toStdString();
}

}  // namespace

ORV_SU_OGNI_MOTORE(Corrispettivo);
