// The charges of a fulfilled order carried into its document: by kind, once each, from the
// run user's selection, also when the step runs again.
#include "eva_prova.h"

namespace spese_test {

// The delivery notes' charge rows, "Riga:Spesa=Importo" in row order.
inline std::string RigheDdtSpese(const QString &conn)
{
    QStringList r;
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(), QStringLiteral("SELECT * FROM DdtSpese ORDER BY Riga"),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    for (; !rs.FineRs(k); rs.ProssimoRec(k))
        r << rs.LeggiCampo(k, QStringLiteral("Riga")).text() + QLatin1Char(':') +
                 rs.LeggiCampo(k, QStringLiteral("Spesa")).text() + QLatin1Char('=') +
                 rs.LeggiCampo(k, QStringLiteral("Importo")).text();
    rs.ChiudiRs(k);
    return r.join(QLatin1Char(' ')).toStdString();
}

}  // namespace spese_test

namespace {

using Spese = EvaPassi;

TEST_P(Spese, KindsOneTwoThreeCarriedOnceAlsoWhenTheStepRunsTwice)
{
    // anna's run; bruno, signed in, recovers it. Order 7's charges: T1 (kind 1) twice, T2
    // (kind 2), T3 (kind 3) twice, X9 (kind 9). The document already has a charge row 4.
    avviaRun("anna");
    menu.utente = QStringLiteral("bruno");
    codiceSpesa("T1", {{"TipoEvasione", int16_t(1)}});
    codiceSpesa("T2", {{"TipoEvasione", int16_t(2)}});
    codiceSpesa("T3", {{"TipoEvasione", int16_t(3)}});
    codiceSpesa("X9", {{"TipoEvasione", int16_t(9)}});
    ordine(7);
    rigaOrdine(7, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    struct Riga {
        int32_t riga;
        const char *spesa;
        double importo;
    };
    for (const Riga &r : {Riga{1, "T1", 3}, Riga{2, "T2", 4}, Riga{3, "T3", 10}, Riga{4, "T3", 5}, Riga{5, "T1", 7},
                          Riga{6, "X9", 1}}) {
        inserisci("OrdVenSpese", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(7)}, {"Riga", r.riga}, {"Spesa", r.spesa},
                                  {"Iva", "22"}, {"Importo", r.importo}});
        inserisci("OrdVenEvaSpese", {{"Utente", "anna"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(7)},
                                     {"Riga", r.riga}, {"Selez", "S"}});
    }
    // Other users' selections are not the run's.
    inserisci("OrdVenEvaSpese", {{"Utente", "bruno"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(7)},
                                 {"Riga", int32_t(2)}, {"Selez", "S"}});
    testata("Ddt", 3);
    // The order's line, written into the document before the interruption.
    riga("Ddt", 3, 1, "22", 1, 10, 10,
         {{"TipoProv", "O"}, {"AnnoRifProv", int16_t(2024)}, {"NumRifProv", int32_t(7)}, {"RigaRifProv", int32_t(1)}});
    spesa("Ddt", 3, 4, "ZZ", "22", {{"Importo", 1.0}});
    lock("O", 7, "anna");
    lock("D", 3, "anna", {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(7)}});
    giornale(3, "anna");

    const auto righe = [&] { return spese_test::RigheDdtSpese(nome); };
    const std::string attese = "4:ZZ=1 5:T1=3 6:T2=4 7:T3=15";
    EXPECT_FALSE(recupera("anna", 7, 3, 1));
    EXPECT_EQ(righe(), attese);

    // The step again (say the journal row survived): nothing is carried twice.
    giornale(3, "anna");
    lock("O", 7, "anna");
    avviaRun("anna");
    EXPECT_FALSE(recupera("anna", 7, 3, 1));
    EXPECT_EQ(righe(), attese);

    // A recovery after the order's last line (no line written by this step) still owes the
    // charges of an order whose lines are in the document.
    esegui(QStringLiteral("DELETE FROM DdtSpese WHERE Riga > 4"));
    esegui(QStringLiteral("UPDATE OrdVenEvaSpese SET FlagStato = NULL"));
    esegui(QStringLiteral("UPDATE OrdVenTest SET Stato = NULL"));
    giornale(3, "anna");
    lock("O", 7, "anna");
    avviaRun("anna");
    EXPECT_FALSE(recupera("anna", 7, 3, 0));
    EXPECT_EQ(righe(), attese);
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM OrdVenTest"), QStringLiteral("Stato")).text(), QStringLiteral("E"));
}

TEST_P(Spese, ChargesPickedAnewBeforeTheRecoveryAreCarriedOnce)
{
    // anna's recovery of order 7 stops at the write that carries her second picked charge; before
    // it is taken up again she picks the order's charges anew, all three. Order 7's charges: T2
    // (kind 2) 4, T3 (kind 3) 10, T1 (kind 1) 3; picked at first: the first two.
    avviaRun("anna");
    menu.utente = QStringLiteral("anna");
    codiceSpesa("T1", {{"TipoEvasione", int16_t(1)}});
    codiceSpesa("T2", {{"TipoEvasione", int16_t(2)}});
    codiceSpesa("T3", {{"TipoEvasione", int16_t(3)}});
    ordine(7);
    rigaOrdine(7, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    const std::pair<const char *, double> spese[] = {{"T2", 4}, {"T3", 10}, {"T1", 3}};
    for (int32_t r = 1; r <= 3; ++r)
        inserisci("OrdVenSpese", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(7)}, {"Riga", r}, {"Spesa", spese[r - 1].first},
                                  {"Iva", "22"}, {"Importo", spese[r - 1].second}});
    const auto scegli = [&](int32_t fino) {
        esegui(QStringLiteral("DELETE FROM OrdVenEvaSpese WHERE Utente = 'anna'"));
        for (int32_t r = 1; r <= fino; ++r)
            inserisci("OrdVenEvaSpese", {{"Utente", "anna"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(7)},
                                         {"Riga", r}, {"Selez", "S"}});
    };
    scegli(2);
    testata("Ddt", 3);
    riga("Ddt", 3, 1, "22", 1, 10, 10,
         {{"TipoProv", "O"}, {"AnnoRifProv", int16_t(2024)}, {"NumRifProv", int32_t(7)}, {"RigaRifProv", int32_t(1)}});
    lock("O", 7, "anna");
    lock("D", 3, "anna", {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(7)}});
    giornale(3, "anna");
    const auto righe = [&] { return spese_test::RigheDdtSpese(nome); };

    // Which write carries the second charge: the recovery run whole once, then the rows put back.
    int scrittura = 0, inserite = 0, seconda = 0;
    DbConn.ImpostaTraccia(nome, [&](const QString &w) {
        ++scrittura;
        if (w.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) &&
            w.contains(QLatin1String("DdtSpese"), Qt::CaseInsensitive) &&
            !w.contains(QLatin1String("AppoggioTemp"), Qt::CaseInsensitive) && ++inserite == 2)
            seconda = scrittura;
    });
    EXPECT_FALSE(recupera("anna", 7, 3, 1));
    DbConn.ImpostaTraccia(nome, {});
    ASSERT_EQ(righe(), "1:T2=4 2:T3=10");
    ASSERT_GT(seconda, 0);
    esegui(QStringLiteral("DELETE FROM DdtSpese"));
    esegui(QStringLiteral("UPDATE OrdVenEvaSpese SET FlagStato = NULL"));
    esegui(QStringLiteral("UPDATE OrdVenTest SET Stato = NULL"));
    giornale(3, "anna");
    lock("O", 7, "anna");
    avviaRun("anna");

    // The failed write ends the step, as it ends the recovery window's.
    DbConn.ImpostaGuasto(nome, seconda);
    EXPECT_THROW(recupera("anna", 7, 3, 1), VbError);
    DbConn.TogliGuasto(nome);
    ASSERT_EQ(righe(), "1:T2=4");
    scegli(3);
    EXPECT_FALSE(recupera("anna", 7, 3, 1));
    EXPECT_EQ(righe(), "1:T2=4 2:T3=10 3:T1=3");
}

TEST_P(Spese, NoSelectedChargeWritesNothing)
{
    avviaRun("mario");
    ordine(7);
    rigaOrdine(7, 1, {{"QtaEvasa", 10.0}, {"StatoRiga", "E"}});
    inserisci("OrdVenSpese", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(7)}, {"Riga", int32_t(1)}, {"Spesa", "T1"}});
    inserisci("OrdVenEvaSpese", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(7)},
                                 {"Riga", int32_t(1)}, {"Selez", "N"}});
    testata("Ddt", 3);
    riga("Ddt", 3, 1, "22", 1, 10, 10);
    lock("O", 7, "mario");
    EXPECT_FALSE(recupera("mario", 7, 3, 1));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtSpese")), 0);
}

ORV_SU_OGNI_MOTORE(Spese);

}  // namespace
