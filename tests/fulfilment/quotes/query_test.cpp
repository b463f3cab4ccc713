// The statements that select quotes and their lines, run on the schema for each target kind in
// every mode, what the range filter leaves out, and what the line query of a recovery takes.
#include "prev_prova.h"

namespace {

using QueryPrev = PrevDb;

// One quote that meets every filter set below goes through selection, marking, line query and
// re-reading. A count of 1 shows both that the database accepts the SQL and that no condition
// wrongly drops the row.
TEST_P(QueryPrev, EveryStatementRunsOnTheSchemaForEachTargetKind)
{
    inserisci("NoteFisse", {{"NotaFissa", "N2"}, {"Nota", "Consegna al piano"}, {"SuEvasione", "S"}});
    preventivo(1, {{"NumNota2", "N2"}, {"DataCons", VbDate::fromYmd(2024, 3, 10)}, {"Descrizione", "Cantiere nord"},
                   {"NumDoc", int32_t(7)}, {"DataDoc", VbDate::fromYmd(2024, 2, 1)}, {"PdcDicIntenti", "3"}});
    rigaPrev(1, 1, {{"DataCons", VbDate::fromYmd(2024, 3, 12)}});
    inserisci("PreVenLiv", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(1)}, {"Livello1", "M"},
                            {"Livello2", "U"}, {"Qta", 10.0}});
    inserisci("PreVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
    inserisci("PreVenEvaDett", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)},
                                {"RigLiv", int32_t(1)}, {"Livello1", "M"}, {"Livello2", "U"}, {"QtaDaEva", 4.0}});
    struct Caso {
        bool manuale, livelli;
        const char *tipoDocEva;
    };
    // The six cases cover the four combinations of manual and levels, and each target kind twice.
    for (const Caso &c : {Caso{false, false, "FV"}, Caso{true, false, "BV"}, Caso{false, true, "OV"}, Caso{true, true, "FV"},
                          Caso{false, false, "BV"}, Caso{true, true, "OV"}}) {
        const std::string nomeCaso = std::string(c.manuale ? "manual" : "automatic") + (c.livelli ? ", levels" : "") +
                                     ", target " + c.tipoDocEva;
        SCOPED_TRACE(nomeCaso);
        // The levels are switched by this setting and not by a field of the engine, so it is set
        // for each case before the engine is built; otherwise the value of the previous case would
        // stay.
        imposta(QStringLiteral("Mag.GesTaglie"), QLatin1String(c.livelli ? "S" : "N"));
        scEvaPrev e;
        configura(e, c.tipoDocEva);
        e.obEvasManule = c.manuale;
        e.otDataEvasione = VbDate::fromYmd(2024, 3, 31);
        e.osMoneta = QStringLiteral("Euro");
        e.osCliDa = QStringLiteral("01-01-0001");
        // The upper limit is written without the dashes of the lower one. Both forms must be
        // understood for customer 01, 01, 0001 to fall in the range.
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
        // The quote says "Cantiere nord", so the search must ignore case to find it.
        e.osInDesc = QStringLiteral("cantiere");
        ASSERT_TRUE(e.LeggiComuniOK(false));
        esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
        scDbRs &rs = e.recs();
        const QString sel = e.PrepSqlSelPre(c.manuale, 0, 0).text();
        // PrepSqlDett is given no quote number, so the recordset goes into the engine's own field
        // and not into a local name. The selection comes without its order clause, which is
        // appended here.
        e.msRidPreTes = rs.ApriRs(DbConn, nome, QString(), sel + e.PrepSqlOrder().text());
        ASSERT_EQ(rs.ContaRec(e.msRidPreTes), 1) << sel.toStdString();
        EXPECT_EQ(rs.LeggiCampo(e.msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong(), 1);
        EXPECT_EQ(rs.LeggiCampo(e.msRidPreTes, QStringLiteral("NoteFisse2.SuEvasione")).text(), QStringLiteral("S"));
        // The marking statements, "4" for the run and "N" for the purchases, and the line query;
        // then the re-reading of its row.
        for (const auto &[riga, livello, flag] : {std::tuple{1, 2, "4"}, std::tuple{3, 4, "N"}}) {
            // Mode 1 marks the lines and mode 2 their levels with "4"; modes 3 and 4 do the same
            // with "N". Mode 0, further down, is the query that reads the lines.
            DbConn.EseguiSql(nome, e.PrepSqlDett(int16_t(riga), false).text());
            if (c.livelli)
                DbConn.EseguiSql(nome, e.PrepSqlDett(int16_t(livello), false).text());
            EXPECT_EQ(valore(QStringLiteral("SELECT FlagStato FROM PreVenDett"), QStringLiteral("FlagStato")).text(),
                      QLatin1String(flag));
            if (c.livelli) {
                EXPECT_EQ(valore(QStringLiteral("SELECT FlagStato FROM PreVenLiv"), QStringLiteral("FlagStato")).text(),
                          QLatin1String(flag));
            }
        }
        for (bool ripri : {false, true}) {
            const QString k = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlDett(0, ripri).text());
            ASSERT_EQ(rs.ContaRec(k), 1) << (ripri ? "recovery" : "");
            EXPECT_EQ(conta(e.PrepSqlRilettPreDett(k).text()), 1);
            if (c.livelli) {
                EXPECT_EQ(conta(e.PrepSqlRilettPreDettLiv(k).text()), 1);
            }
            rs.ChiudiRs(k);
        }
        // The single-quote form of a recovery.
        EXPECT_EQ(conta(e.PrepSqlSelPre(false, 2024, 1).text()), 1);
        // Quote 2 does not exist: a year and number passed in must narrow the selection to that
        // quote, while 0 and 0 above leave it to the filters.
        EXPECT_EQ(conta(e.PrepSqlSelPre(false, 2024, 2).text()), 0);
        // The marks are cleared so that the next case starts from unmarked lines, as the first one
        // did.
        esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = NULL"));
        esegui(QStringLiteral("UPDATE PreVenLiv SET FlagStato = NULL"));
        bool fermato = true;
        e.FineEvasione(fermato);
    }
}

// Quotes 2 to 5 and 8 each differ from the helper's defaults in one column, and that column
// excludes them; 1, 6 and 7 are left.
TEST_P(QueryPrev, RangeFilterLeavesOutWhatItMust)
{
    preventivo(1);
    preventivo(2, {{"Stato", "E"}});
    preventivo(3, {{"Interno", "S"}});
    preventivo(4, {{"DataRif", VbDate::fromYmd(2024, 4, 2)}});
    preventivo(5, {{"GruppoCli", Variant::null()}});
    preventivo(6, {{"Descrizione", "Altro"}, {"PdcDicIntenti", "1"}});
    preventivo(7, {{"Descrizione", "cantiere sud"}});
    preventivo(8, {{"Interno", Variant::null()}});  // a quote's Interno is always given
    scEvaPrev e;
    e.otDataEvasione = VbDate::fromYmd(2024, 4, 1);
    // Every quote here is dated 1 March or later, so an upper limit of 1 February would bring the
    // count to 0 if it were applied.
    e.ovDataRifA = VbDate::fromYmd(2024, 2, 1);  // enters no filter
    EXPECT_EQ(conta(e.PrepSqlSelPre(false, 0, 0).text()), 3);  // 1, 6 and 7
    e.osInDesc = QStringLiteral("Cantiere");
    // Only quote 7 matches, with "cantiere sud"; quote 6 says "Altro" and quote 1 is given no
    // description.
    EXPECT_EQ(conta(e.PrepSqlSelPre(false, 0, 0).text()), 1);
    e.osInDesc.clear();
    e.obEvACorrisp = true;
    // With the description cleared the base is 3 again, and a counter sale lets in one quote more.
    EXPECT_EQ(conta(e.PrepSqlSelPre(false, 0, 0).text()), 4);
    // The declaration of intent sorts before the number.
    EXPECT_TRUE(e.PrepSqlOrder().text().endsWith(QStringLiteral(",PreVenTest.PdcDicIntenti,PreVenTest.NumRif")));
}

TEST_P(QueryPrev, RecoveryLineQueryTakesTheRunUsersLinesWithAndWithoutLevels)
{
    // A hand-picked run of anna with size levels stopped on quote 9: line 1 has no levels, line
    // 2 has a level done and one still to do. luca picked the same lines.
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    avviaPrev("anna", "BV");
    // avviaPrev saves an automatic run, so the saved flag is turned to true by hand, -1 being read
    // back as true. The reload then sees a hand-picked run.
    esegui(QStringLiteral("UPDATE AppoggioTemp SET Valorenumero = -1 WHERE IdCampo = 'obEvasManule'"));
    preventivo(9);
    rigaPrev(9, 1, {{"FlagStato", "4"}});
    rigaPrev(9, 2, {{"FlagStato", "B"}, {"RigDet", int32_t(2)}});
    for (const char *liv : {"S", "M"})
        inserisci("PreVenLiv", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(9)}, {"RigLiv", int32_t(2)}, {"Livello1", liv},
                                {"Livello2", "U"}, {"FlagStato", *liv == 'S' ? "0" : "4"}});
    // luca's picks are the same as anna's: a join that forgot the user would answer each row
    // twice, four rows instead of two.
    for (const char *utente : {"anna", "luca"}) {
        // A line without levels is picked under "-" and "-", and the query must still return it
        // though it has no PreVenLiv row.
        inserisci("PreVenEvaDett", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(9)},
                                    {"RigLiv", int32_t(1)}, {"Livello1", "-"}, {"Livello2", "-"}, {"QtaDaEva", 1.0}});
        for (const char *liv : {"S", "M"})
            inserisci("PreVenEvaDett", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(9)},
                                        {"RigLiv", int32_t(2)}, {"Livello1", liv}, {"Livello2", "U"}, {"QtaDaEva", 1.0}});
    }
    scEvaPrev e;
    ASSERT_TRUE(e.LeggiComuniOK(true, Variant("anna")));
    ASSERT_TRUE(e.obEvasManule);
    QString errori;
    e.RileggiDocEOrd(2024, 9, 0, 0, errori, QStringLiteral("anna"));
    scDbRs &rs = e.recs();
    const QString k = rs.ApriRs(DbConn, nome, QString(), e.PrepSqlDett(0, true).text());
    QStringList righe;
    for (; !rs.FineRs(k); rs.ProssimoRec(k))
        righe << rs.LeggiCampo(k, QStringLiteral("PreVenDett.RigLiv")).text() + QLatin1Char('/') +
                     rs.LeggiCampo(k, QStringLiteral("PreVenLiv.Livello1")).text() + QLatin1Char('/') +
                     rs.LeggiCampo(k, QStringLiteral("PreVenEvaDett.Utente")).text();
    EXPECT_EQ(righe.join(QLatin1Char(' ')), QStringLiteral("1//anna 2/M/anna"));
    rs.ChiudiRs(k);
    e.mgAvanz.Termina(true);
}

ORV_SU_OGNI_MOTORE(QueryPrev);

}  // namespace
