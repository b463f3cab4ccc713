// The line step on a staged order: the rows it writes, the order's bookkeeping, and what a
// recovery does with what an interrupted step left.
#include "maintenance/riferimento_ordinato.h"
#include "righe_prova.h"

namespace {

using Righe = RigheDb;

double impegnato(const QString &c, const char *art, const char *l1)
{
    return Conta(c, QStringLiteral("SELECT CAST(SUM(QtaImpCli) AS INTEGER) FROM ArticoliProg WHERE Articolo = '%1' AND "
                                   "Livello1 = '%2'")
                        .arg(QLatin1String(art), QString::fromUtf8(l1)));
}

// A recovery engine works with the run's line settings: packages from the article's pieces per
// pack, the descriptive rows; and it writes the reference and descriptive rows once, so the
// document ends as an uninterrupted step leaves it.
TEST_P(Righe, RecoveryAfterTheReferenceRowsEndsAsTheWholeStep)
{
    for (const CasoRighe c : {CasoRighe{false, false, false}, CasoRighe{true, true, false}}) {
        SCOPED_TRACE(c.nome());
        nuovaDitta();
        stagia(c);
        ASSERT_FALSE(passo(c, false));
        const QStringList intero = foto(nome);

        nuovaDitta();
        stagia(c);
        passoFermo(c);
        scEvaOrdVen e;
        EXPECT_FALSE(passo(c, true, &e)) << e.msErrori.toStdString();
        EXPECT_EQ(foto(nome), intero);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE NotaSopra LIKE 'OrdV RIF%'")), 1);
        EXPECT_DOUBLE_EQ(campo(QStringLiteral("SELECT Colli AS V FROM DdtDett WHERE Articolo = 'ART'")).toDouble(),
                         c.manuale ? 1.0 : 2.0);
        EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
    }
}

TEST_P(Righe, RunFromAnOpenOrderIsSavedWithTheRun)
{
    scEvaOrdVen s;
    s.oiAnno = 2024;
    s.osFattDocOrd = QStringLiteral("OV");
    s.mbDaOrdAperto = true;
    ASSERT_TRUE(s.LeggiComuniOK(false));
    scEvaOrdVen r;
    ASSERT_TRUE(r.LeggiComuniOK(true, Variant("mario")));
    EXPECT_TRUE(r.mbDaOrdAperto);
    EXPECT_DOUBLE_EQ(r.mdDivPezziConf, 1.0);
}

// Size levels: a level fulfilled in part before is carried for its residual and valued for it;
// a line left at "B" takes the levels already done from the rows they wrote; an open-ended
// order's recovery writes only the level rows missing.
TEST_P(Righe, LevelFiguresAndRecoveryOfALineLeftAtB)
{
    const CasoRighe c{false, true, false};
    nuovaDitta();
    stagia(c);
    esegui(QStringLiteral("UPDATE OrdVenLiv SET QtaEvasa = 2, StatoRiga = 'P' WHERE Livello1 = 'M'"));
    esegui(QStringLiteral("UPDATE OrdVenDett SET QtaEvasa = 2, StatoRiga = 'P' WHERE RigLiv = 3"));
    ASSERT_FALSE(passo(c, false));
    EXPECT_EQ(campo(QStringLiteral("SELECT Qta AS V FROM DdtLiv WHERE Livello1 = 'M'")).toDouble(), 4.0);
    EXPECT_EQ(campo(QStringLiteral("SELECT ValTotale AS V FROM DdtLiv WHERE Livello1 = 'M'")).toDouble(), 40.0);
    EXPECT_EQ(campo(QStringLiteral("SELECT Qta AS V FROM DdtDett WHERE Articolo = 'TAG'")).toDouble(), 8.0);
    EXPECT_EQ(campo(QStringLiteral("SELECT ValTotale AS V FROM DdtDett WHERE Articolo = 'TAG'")).toDouble(), 80.0);
    EXPECT_EQ(campo(QStringLiteral("SELECT QtaEvasa AS V FROM OrdVenDett WHERE RigLiv = 3")).toDouble(), 10.0);
    EXPECT_EQ(campo(QStringLiteral("SELECT StatoRiga AS V FROM OrdVenDett WHERE RigLiv = 3")).text(), QStringLiteral("E"));

    for (const bool aperto : {false, true}) {
        SCOPED_TRACE(aperto ? "ordine aperto" : "ordine chiuso");
        nuovaDitta();
        stagia(c);
        if (aperto)
            esegui(QStringLiteral("UPDATE OrdVenTest SET OrdAperto = 'S'"));
        ASSERT_FALSE(passo(c, false));
        const QStringList intero = foto(nome);
        const double imp = impegnato(nome, "TAG", "S");
        // Back to where a stop after the first level leaves it: line "B", level S done, M not.
        nuovaDitta();
        stagia(c);
        if (aperto)
            esegui(QStringLiteral("UPDATE OrdVenTest SET OrdAperto = 'S'"));
        passoFermo(c);
        esegui(QStringLiteral("UPDATE LockGest SET Stato = '4' WHERE Tipo = 'O'"));
        esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = 'B' WHERE RigLiv = 3"));
        esegui(QStringLiteral("INSERT INTO DdtDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta, QtaProv, "
                              "ValTotale, ValEuro, Colli, TipoProv, AnnoRifProv, NumRifProv, RigaRifProv) VALUES "
                              "(2024, 1, 6, 6, 'A', 'TAG', 10, 10, 100, 100, 0, 'O', 2024, 1, 3)"));
        esegui(QStringLiteral("INSERT INTO DdtLiv (Anno, NumRif, RigLiv, Livello1, Livello2, RigLivOrig, Qta, QtaProv, "
                              "ValTotale, ValEuro, ValLire, FlagStato) VALUES (2024, 1, 6, 'S', 'U', 3, 4, 4, 40, 40, 80, '0')"));
        if (!aperto) {
            esegui(QStringLiteral("UPDATE OrdVenLiv SET QtaEvasa = 4, StatoRiga = 'E', FlagStato = 'D' WHERE Livello1 = 'S'"));
            esegui(QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = 0, ValImpCli = 0, ValImpCliLire = 0 WHERE Livello1 = 'S'"));
        }
        scEvaOrdVen e;
        EXPECT_FALSE(passo(c, true, &e)) << e.msErrori.toStdString();
        EXPECT_EQ(foto(nome).filter(QStringLiteral("liv ")), intero.filter(QStringLiteral("liv ")));
        EXPECT_EQ(foto(nome).filter(QStringLiteral("ord")), intero.filter(QStringLiteral("ord")));
        EXPECT_EQ(campo(QStringLiteral("SELECT Qta AS V FROM DdtDett WHERE RigLiv = 6")).toDouble(), 10.0);
        EXPECT_EQ(impegnato(nome, "TAG", "S"), imp);
        EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
    }
}

// A manual line closed with nothing to fulfil gets no document line; one of whose levels still
// has a quantity gets its own. Either way no level goes into another line's document rows.
TEST_P(Righe, LineClosedWithoutDocumentLineLeavesOtherLinesAlone)
{
    const CasoRighe c{true, true, false};
    for (const bool tutti : {true, false}) {
        SCOPED_TRACE(tutti ? "tutti i livelli chiusi" : "un livello con quantita");
        nuovaDitta();
        stagia(c);
        esegui(QStringLiteral("UPDATE OrdVenEvaDett SET QtaDaEva = 0, ASaldo = 'S' WHERE RigLiv = 3") +
               (tutti ? QString() : QStringLiteral(" AND Livello1 = 'S'")));
        scEvaOrdVen e;
        ASSERT_FALSE(passo(c, false, &e)) << e.msErrori.toStdString();
        EXPECT_EQ(campo(QStringLiteral("SELECT Qta AS V FROM DdtDett WHERE Articolo = 'ART'")).toDouble(), 4.0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtLiv WHERE RigLiv IN (SELECT RigLiv FROM DdtDett WHERE Articolo = "
                                       "'ART')")),
                  0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE Articolo = 'TAG'")), tutti ? 0 : 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtLiv")), tutti ? 0 : 1);
        EXPECT_EQ(campo(QStringLiteral("SELECT StatoRiga AS V FROM OrdVenLiv WHERE Livello1 = 'S'")).text(), QStringLiteral("E"));
        EXPECT_EQ(impegnato(nome, "TAG", "S"), 0);
        EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
    }
}

// A line never fulfilled may hold no fulfilled quantity: it counts from 0.
TEST_P(Righe, NullFulfilledQuantityOfALineWithLevelsCountsFromZero)
{
    const CasoRighe c{false, true, false};
    nuovaDitta();
    stagia(c);
    esegui(QStringLiteral("UPDATE OrdVenDett SET QtaEvasa = NULL WHERE RigLiv = 3"));
    ASSERT_FALSE(passo(c, false));
    EXPECT_EQ(campo(QStringLiteral("SELECT QtaEvasa AS V FROM OrdVenDett WHERE RigLiv = 3")).toDouble(), 10.0);
}

// The closing of a line with levels writes its fulfilled quantity, state and mark "0" in one
// edit: an open order's line gets only its mark, its quantity and state left as they were.
TEST_P(Righe, ALinesClosingWritesItsQuantityStateAndMarkTogetherAndAnOpenOrdersLineOnlyItsMark)
{
    const CasoRighe c{false, true, false};
    for (const bool aperto : {false, true}) {
        SCOPED_TRACE(aperto ? "ordine aperto" : "ordine chiuso");
        nuovaDitta();
        stagia(c);
        esegui(QStringLiteral("UPDATE OrdVenDett SET QtaEvasa = 1, StatoRiga = 'P' WHERE RigLiv = 3"));
        if (aperto)
            esegui(QStringLiteral("UPDATE OrdVenTest SET OrdAperto = 'S'"));
        ASSERT_FALSE(passo(c, false));
        const QString riga = QStringLiteral(" AS V FROM OrdVenDett WHERE RigLiv = 3");
        EXPECT_EQ(campo(QStringLiteral("SELECT FlagStato") + riga).text(), QStringLiteral("0"));
        EXPECT_EQ(campo(QStringLiteral("SELECT QtaEvasa") + riga).toDouble(), aperto ? 1.0 : 11.0);
        EXPECT_EQ(campo(QStringLiteral("SELECT StatoRiga") + riga).text(), aperto ? QStringLiteral("P") : QStringLiteral("E"));
        EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) AS V FROM OrdVenLiv WHERE FlagStato <> '0' OR FlagStato IS NULL")).toLong(), 0);
    }
}

// An eco-fee line and its article line split by an interruption are linked by the recovery,
// whichever of the two was written first.
TEST_P(Righe, EcoFeeLinkMadeAcrossAnInterruption)
{
    for (const bool articoloPrima : {true, false}) {
        SCOPED_TRACE(articoloPrima ? "articolo prima" : "contributo prima");
        const CasoRighe c{false, false, false};
        nuovaDitta();
        stagia(c);
        rigaOrdine(1, 4, {{"Articolo", "RAEE"}, {"RigLivRAEE", int32_t(1)}, {"ValTotale", 1.0}, {"Qta", 1.0}});
        passoFermo(c);
        // The line written before the stop: its document row, its order line done.
        const int32_t fatta = articoloPrima ? 1 : 4;
        esegui(QStringLiteral("UPDATE LockGest SET Stato = '4' WHERE Tipo = 'O'"));
        esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = '0', QtaEvasa = Qta, StatoRiga = 'E' WHERE RigLiv = %1")
                   .arg(fatta));
        if (articoloPrima)
            esegui(QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = 0, ValImpCli = 0, ValImpCliLire = 0"));
        esegui(QStringLiteral("INSERT INTO DdtDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta, RigLivRAEE, "
                              "TipoProv, AnnoRifProv, NumRifProv, RigaRifProv) VALUES (2024, 1, 7, 7, 'A', '%1', 1, %2, "
                              "'O', 2024, 1, %3)")
                   .arg(articoloPrima ? QStringLiteral("ART") : QStringLiteral("RAEE"))
                   .arg(articoloPrima ? 0 : -1)
                   .arg(fatta));
        scEvaOrdVen e;
        EXPECT_FALSE(passo(c, true, &e)) << e.msErrori.toStdString();
        const int32_t rigArt = campo(QStringLiteral("SELECT RigLiv AS V FROM DdtDett WHERE Articolo = 'ART'")).toLong();
        EXPECT_EQ(campo(QStringLiteral("SELECT RigLivRAEE AS V FROM DdtDett WHERE Articolo = 'RAEE'")).toLong(), rigArt);
    }
}

// A settle-only closing whose commit went through (the order's lock at "6") is not run again;
// an automatic one releases each closed line's residual commitment.
TEST_P(Righe, SettleOnlyClosingReleasesOnceAlsoWhenRunAgain)
{
    for (const bool manuale : {false, true}) {
        SCOPED_TRACE(manuale ? "manuale" : "automatica");
        const CasoRighe c{manuale, true, true};
        nuovaDitta();
        stagia(c);
        esegui(QStringLiteral("UPDATE LockGest SET Stato = '6'"));
        EXPECT_FALSE(passo(c, true));
        EXPECT_EQ(impegnato(nome, "ART", "~ç~"), 10) << "a closing already committed is not repeated";
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);

        nuovaDitta();
        stagia(c);
        EXPECT_FALSE(passo(c, false));
        EXPECT_EQ(impegnato(nome, "ART", "~ç~"), 0);
        EXPECT_EQ(impegnato(nome, "TAG", "M"), 0);
        EXPECT_TRUE(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2).isEmpty());
    }
}

}  // namespace

ORV_SU_OGNI_MOTORE(Righe);
