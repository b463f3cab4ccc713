// The statements that select orders and lines, run on the schema in every mode, and what the
// line query of a recovery takes.
#include "eva_prova.h"

namespace {

using Query = EvaPassi;

// Runs four cases over one order whose data fits the ranges set below, so each query has to find
// exactly one row. The builders are called in the order they depend on: headers, marking, lines,
// then the re-reading of a line.
TEST_P(Query, EveryBuilderRunsOnTheSchema)
{
    // The order names this note in NumNota2, so the header query is expected to fill
    // NoteFisse2.SuEvasione and to leave NoteFisse1.SuEvasione empty.
    inserisci("NoteFisse", {{"NotaFissa", "N2"}, {"Nota", "Consegna al piano"}, {"SuEvasione", "S"}});
    ordine(1, {{"NumNota2", "N2"}, {"DataCons", VbDate::fromYmd(2024, 3, 10)}, {"Descrizione", "Cantiere nord"}, {"NumDoc", int32_t(7)},
               {"DataDoc", VbDate::fromYmd(2024, 2, 1)}});
    rigaOrdine(1, 1, {{"DataCons", VbDate::fromYmd(2024, 3, 12)}});
    inserisci("OrdVenLiv", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)}, {"Livello1", "M"},
                            {"Livello2", "U"}, {"Qta", 10.0}});
    inserisci("OrdVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    // Carries the same levels M and U as the OrdVenLiv row, and picks 4 of its 10.
    inserisci("OrdVenEvaDett", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)},
                                {"RigLiv", int32_t(1)}, {"Livello1", "M"}, {"Livello2", "U"}, {"QtaDaEva", 4.0}});
    struct Caso {
        bool manuale, livelli;
        const char *tipoDocEva;
    };
    // Both switches in all four combinations; the target type is set in two and empty in two. A
    // failed ASSERT leaves the whole test, later cases included, hence the case name in the
    // messages.
    for (const Caso &c : {Caso{false, false, "BV"}, Caso{true, false, ""}, Caso{false, true, ""}, Caso{true, true, "BV"}}) {
        const std::string nomeCaso = std::string(c.manuale ? "manual" : "automatic") + (c.livelli ? ", levels" : "") +
                                     ", target '" + c.tipoDocEva + "'";
        imposta(QStringLiteral("Mag.GesTaglie"), QLatin1String(c.livelli ? "S" : "N"));
        scEvaOrdVen e;
        e.oiAnno = 2024;
        e.obEvasManule = c.manuale;
        e.osTipoDocEva = QLatin1String(c.tipoDocEva);
        e.otDataEvasione = VbDate::fromYmd(2024, 3, 31);
        e.osFattDocOrd = QStringLiteral("OV");
        e.osMoneta = QStringLiteral("Euro");
        e.osCliDa = QStringLiteral("01-01-0001");
        e.osCliA = QStringLiteral("01019999");
        e.osArticoloDa = QStringLiteral("A");
        e.osArticoloA = QStringLiteral("Z");
        e.ovDataConsDa = VbDate::fromYmd(2024, 3, 1);
        e.ovDataConsA = VbDate::fromYmd(2024, 3, 31);
        e.ovDataRifDa = VbDate::fromYmd(2024, 1, 1);
        e.olNumRifDa = 1;
        e.olNumRifA = 50;
        e.ovDataDocDa = VbDate::fromYmd(2024, 1, 1);
        e.ovDataDocA = VbDate::fromYmd(2024, 12, 31);
        e.olNumDocDa = 1;
        e.olNumDocA = 99;
        // Lower case on purpose: the order says "Cantiere nord", and the text filter has to ignore
        // case on each engine.
        e.osInDesc = QStringLiteral("cantiere");
        ASSERT_TRUE(e.LeggiComuniOK(false)) << nomeCaso;
        esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
        scDbRs &rs = e.recs();
        // The orders the mode selects, in the grouping order: the one order each time.
        const QString sel = e.PrepSqlSelOrd(c.manuale, 0, 0).text();
        // Opened into the object's own msROrdTes before the line statements are built, since
        // PrepSqlDett takes no order key among its arguments.
        e.msROrdTes = rs.ApriRs(DbConn, nome, QString(), sel + e.PrepSqlOrder().text());
        ASSERT_EQ(rs.ContaRec(e.msROrdTes), 1) << nomeCaso << ": " << sel.toStdString();
        EXPECT_EQ(rs.LeggiCampo(e.msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong(), 1);
        EXPECT_EQ(rs.LeggiCampo(e.msROrdTes, QStringLiteral("NoteFisse2.SuEvasione")).text(), QStringLiteral("S"));
        EXPECT_TRUE(rs.LeggiCampo(e.msROrdTes, QStringLiteral("NoteFisse1.SuEvasione")).isEmpty());
        // True when the string is empty, so Doc2DoveDesLung is checked only in the two cases
        // without a target type.
        if (!*c.tipoDocEva) {
            EXPECT_EQ(rs.LeggiCampo(e.msROrdTes, QStringLiteral("Doc2DoveDesLung")).text(), QStringLiteral("S"));
        }
        // The marking statements and the line query; then the re-reading of its row.
        DbConn.EseguiSql(nome, e.PrepSqlDett(1, false).text());
        // Mode 1 marks OrdVenDett and mode 2 marks OrdVenLiv, which matters only with levels. Both
        // come before mode 0, the query that reads the lines.
        if (c.livelli)
            DbConn.EseguiSql(nome, e.PrepSqlDett(2, false).text());
        EXPECT_EQ(valore(QStringLiteral("SELECT FlagStato FROM OrdVenDett"), QStringLiteral("FlagStato")).text(),
                  QStringLiteral("4"))
            << nomeCaso;
        // The marked line must come back once in either form, as a normal run and as a recovery.
        for (bool ripri : {false, true}) {
            const QString k = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlDett(0, ripri).text());
            ASSERT_EQ(rs.ContaRec(k), 1) << nomeCaso << (ripri ? ", recovery" : "");
            // Built from the row that k stands on, so k has to stay open until both re-readings
            // are done.
            EXPECT_EQ(conta(e.PrepSqlRilettOrdDett(k).text()), 1) << nomeCaso;
            if (c.livelli) {
                EXPECT_EQ(conta(e.PrepSqlRilettOrdDettLiv(k).text()), 1) << nomeCaso;
                EXPECT_EQ(valore(QStringLiteral("SELECT FlagStato FROM OrdVenLiv"), QStringLiteral("FlagStato")).text(),
                          QStringLiteral("4"));
            }
            rs.ChiudiRs(k);
        }
        // The single-order form of a recovery.
        EXPECT_EQ(conta(e.PrepSqlSelOrd(false, 2024, 1).text()), 1);
        // No order 2 exists: a count of 0 shows that the number really restricts the query.
        EXPECT_EQ(conta(e.PrepSqlSelOrd(false, 2024, 2).text()), 0);
        // Without this reset the "4" left by this case would satisfy the next case's check even if
        // its marking did nothing.
        esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = NULL"));
        esegui(QStringLiteral("UPDATE OrdVenLiv SET FlagStato = NULL"));
        bool fermato = true;
        e.FineEvasione(fermato);
    }
}

TEST_P(Query, AutomaticFilterLeavesOutWhatItMust)
{
    // Order 1 keeps the defaults and each other order changes one field. Orders 2 to 5 are the
    // ones left out; order 4 is dated one day after the fulfilment date of 1 April.
    ordine(1);
    ordine(2, {{"Stato", "E"}});
    ordine(3, {{"Interno", "S"}});
    ordine(4, {{"DataRif", VbDate::fromYmd(2024, 4, 2)}});
    ordine(5, {{"GruppoCli", Variant::null()}});
    ordine(6, {{"Descrizione", "Altro"}});
    ordine(7, {{"Descrizione", "cantiere sud"}});
    scEvaOrdVen e;
    e.otDataEvasione = VbDate::fromYmd(2024, 4, 1);
    e.ovDataRifA = VbDate::fromYmd(2024, 2, 1);  // enters no filter
    EXPECT_EQ(conta(e.PrepSqlSelOrd(false, 0, 0).text()), 3);  // 1, 6 and 7
    e.osInDesc = QStringLiteral("Cantiere");
    // Only order 7 matches, although its description is in lower case.
    EXPECT_EQ(conta(e.PrepSqlSelOrd(false, 0, 0).text()), 1);
    // Cleared so that the next count compares with the 3 above: with obEvACorrisp one of the four
    // excluded orders comes back.
    e.osInDesc.clear();
    e.obEvACorrisp = true;
    EXPECT_EQ(conta(e.PrepSqlSelOrd(false, 0, 0).text()), 4);
}

TEST_P(Query, RecoveryLineQueryTakesTheRunUsersLinesWithAndWithoutLevels)
{
    // A manual run of anna with size levels stopped on order 9: line 1 has no levels, line 2
    // has a level done and one still to do. luca picked the same lines.
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    avviaRun("anna");
    // The saved parameters are rows keyed by IdCampo, and -1 reads back as true. The update needs
    // the rows already there, so it follows avviaRun.
    esegui(QStringLiteral("UPDATE AppoggioTemp SET Valorenumero = -1 WHERE IdCampo = 'obEvasManule'"));
    ordine(9);
    rigaOrdine(9, 1, {{"FlagStato", "4"}});
    rigaOrdine(9, 2, {{"FlagStato", "B"}, {"RigDet", int32_t(2)}});
    // Level S gets "0", the one done, and M gets "4", the one still to do; only M may come back.
    for (const char *liv : {"S", "M"})
        inserisci("OrdVenLiv", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(9)}, {"RigLiv", int32_t(2)}, {"Livello1", liv},
                                {"Livello2", "U"}, {"FlagStato", *liv == 'S' ? "0" : "4"}});
    for (const char *utente : {"anna", "luca"}) {
        // A line without levels is picked under "-", which matches no OrdVenLiv row, so its level
        // reads back empty.
        inserisci("OrdVenEvaDett", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(9)},
                                    {"RigLiv", int32_t(1)}, {"Livello1", "-"}, {"Livello2", "-"}, {"QtaDaEva", 1.0}});
        for (const char *liv : {"S", "M"})
            inserisci("OrdVenEvaDett", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(9)},
                                        {"RigLiv", int32_t(2)}, {"Livello1", liv}, {"Livello2", "U"}, {"QtaDaEva", 1.0}});
    }
    scEvaOrdVen e;
    ASSERT_TRUE(e.LeggiComuniOK(true, Variant("anna")));
    // Nothing sets this flag on the object here, so it can only be true if the saved parameters
    // were read.
    ASSERT_TRUE(e.obEvasManule);
    QString errori;
    // Brings order 9 into the object before the line query, which is not told the order.
    e.RileggiDocEOrd(2024, 9, 0, 0, errori, QStringLiteral("anna"));
    scDbRs &rs = e.recs();
    const QString k = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlDett(0, true).text());
    QStringList righe;
    for (; !rs.FineRs(k); rs.ProssimoRec(k))
        righe << rs.LeggiCampo(k, QStringLiteral("OrdVenDett.RigLiv")).text() + QLatin1Char('/') +
                     rs.LeggiCampo(k, QStringLiteral("OrdVenLiv.Livello1")).text() + QLatin1Char('/') +
                     rs.LeggiCampo(k, QStringLiteral("OrdVenEvaDett.Utente")).text();
    EXPECT_EQ(righe.join(QLatin1Char(' ')), QStringLiteral("1//anna 2/M/anna"));
    rs.ChiudiRs(k);
}

// GoogleTest runs a TEST_P only once its suite is instantiated; without this line none of the
// three tests would run.
ORV_SU_OGNI_MOTORE(Query);

}  // namespace
