// A company database for the quote-line steps: one quote of 2024 with an article line, a line
// with two size levels and a description line, the target document headers (invoice, delivery
// note, sales order, all number 100), the counter-sale causal, and an engine set up on them as
// a run or a recovery step finds it.
#pragma once

#include "commitments/com_lock.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/db/dbconn.h"
#include "platform/lookup/aiuto_lib.h"
#include "totals/piede_prova.h"

// Builds the company of a quote-line test and hands an engine to it in mid-run. SetUp lets the
// base open the database, then creates the shared helper, the settings and the user, and dati()
// writes the rows. A test calls prepara() on its own engine, which opens the quote's header and
// the target's, runs the step it examines, and reads the outcome through conta() and valore(). The
// literals in prepara() repeat values written by dati(), so the two must change together.
class RighePrevDb : public PiedeDb {
protected:
    void SetUp() override
    {
        PiedeDb::SetUp();
        // A skip raised in the base's SetUp returns only from that function, so it has to be
        // tested here before anything uses the connection.
        if (IsSkipped())
            return;
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, nome, DbConn.DbDao(nome), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        // Size handling is on, as prepara() also sets it on the engine. The dates follow the
        // dd/mm/yyyy format given to the helper, and the period covers the quote's date, 5 March,
        // and the fulfilment date, 10 March.
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
        menu.utente = QStringLiteral("mario");
        dati();
    }
    void TearDown() override
    {
        // Both globals are dropped before the base tears down, since the helper was set up on this
        // fixture's connection and menu. This also runs after a skipped SetUp, when there may be
        // nothing to drop.
        goRsLock.reset();
        AiutoLib.reset();
        PiedeDb::TearDown();
    }

    // The company rows of every case, on the connection `nome`.
    void dati()
    {
        // With no WHERE this reaches every currency already present; it adds none.
        esegui(QStringLiteral("UPDATE Monete SET NumDecGest = 4, Operatore = '/', Cee = 'S'"));
        inserisci("FattDocumenti", {{"FattDocumento", "PV"}, {"Tipo", "P"}, {"MagCausaleRientro", "VC"}});
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
        inserisci("FattDocumenti", {{"FattDocumento", "OV"}, {"Tipo", "O"}});
        // prepara() gives the engine this causal's code, its CarScar "S" and its Dest "C".
        inserisci("MagCausali", {{"MagCausale", "VC"}, {"CarScar", "S"}, {"Segno", "-"}, {"TipoMov", "N"},
                                 {"QualeProgrQta", "0"}, {"Prov", "M"}, {"Dest", "C"}, {"ValorizzScarico", "N"},
                                 {"AggMedioPon", "N"}, {"AggCostoUlt", "N"}, {"AggMedioCar", "N"}, {"AcqVen", "V"}});
        inserisci("PianoConti", {{"Gruppo", "01"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Cliente"},
                                 {"StRifOrd", "S"}, {"StRifCli", "S"}});
        inserisci("Articoli", {{"Articolo", "A1"}, {"ArtMag", "S"}, {"PezziPerConf", int32_t(0)}});
        inserisci("Articoli", {{"Articolo", "A2"}, {"ArtMag", "S"}, {"LivGruppo1", "TG"}, {"PezziPerConf", int32_t(0)}});
        inserisci("PreVenTest", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"DataRif", VbDate::fromYmd(2024, 3, 5)},
                                 {"FattDocumento", "PV"}, {"Moneta", "Euro"}, {"Cambio", 1.0}, {"Pagamento", "RD"},
                                 {"GruppoCli", "01"}, {"MastroCli", "01"}, {"ContoCli", "0001"}, {"MagazzProv", "M1"},
                                 {"PrezziIvati", "N"}, {"PrevAperto", "N"}, {"NumDoc", int32_t(0)}});
        rigaPre(1, 1, "A1", 10, 5, 50);
        // The line's figures are the sums of its two size rows: 3 + 4 = 7 pieces and 30 + 40 = 70.
        // A change to one side needs the other changed too.
        rigaPre(2, 2, "A2", 7, 10, 70);
        livelloPre(2, "S", 3, 30);
        livelloPre(2, "M", 4, 40);
        // The description line gives no article, quantity or value.
        inserisci("PreVenDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(3)},
                                 {"RigDet", int32_t(3)}, {"TipoRiga", "D"}, {"Descrizione", "Nota"}});
        // The three headers share number 100, so prepara() finds its target with the same
        // condition whichever table it picks. They differ only in the document code.
        for (const char *t : {"FatTest", "DdtTest", "OrdVenTest"})
            inserisciCampi(QLatin1String(t),
                           {{QStringLiteral("Anno"), int16_t(2024)}, {QStringLiteral("NumRif"), int32_t(100)},
                            {QStringLiteral("Moneta"), QStringLiteral("Euro")}, {QStringLiteral("Cambio"), 1.0},
                            {QStringLiteral("GruppoCli"), QStringLiteral("01")},
                            {QStringLiteral("MastroCli"), QStringLiteral("01")},
                            {QStringLiteral("ContoCli"), QStringLiteral("0001")},
                            {QStringLiteral("FattDocumento"),
                             QLatin1String(t) == QLatin1String("FatTest")   ? QStringLiteral("FV")
                             : QLatin1String(t) == QLatin1String("DdtTest") ? QStringLiteral("BV")
                                                                            : QStringLiteral("OV")}},
                           {});
        // Kept out of the loop because only the order header is given these columns; the values
        // match the quote's header.
        esegui(QStringLiteral("UPDATE OrdVenTest SET MagazzProv = 'M1', PrezziIvati = 'N'"));
    }
    // The total is stored as passed, not computed, so the caller keeps it equal to qta times
    // prezzo (10 x 5 = 50). QtaEvasa 0 leaves the whole line to fulfil.
    void rigaPre(int32_t rig, int32_t det, const char *art, double qta, double prezzo, double totale)
    {
        inserisci("PreVenDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig}, {"RigDet", det},
                                 {"TipoRiga", "A"}, {"Articolo", art}, {"Iva", "22"}, {"Qta", qta},
                                 {"QtaEvasa", 0.0}, {"FatCon", 1.0}, {"ValUnitario", prezzo}, {"ValTotale", totale},
                                 {"ValEuro", totale}, {"ValLire", 0.0}});
    }
    // The unit price is fixed at 10, so totale must be ten times qta, as in 3 and 30.
    void livelloPre(int32_t rig, const char *l1, double qta, double totale)
    {
        inserisci("PreVenLiv", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig}, {"Livello1", l1},
                                {"Livello2", "X"}, {"FatCon", 1.0}, {"Qta", qta}, {"QtaEvasa", 0.0},
                                {"ValUnitario", 10.0}, {"ValTotale", totale}, {"ValEuro", totale}, {"ValLire", 0.0}});
    }

    // The engine as a run or a recovery step of the quote into the target of kind tipo ("F",
    // "B", "O"; "C" a counter sale) finds it.
    static void prepara(scEvaPrev &e, const char *tipo)
    {
        e.oiAnno = 2024;
        e.osDocEvaTipo = QLatin1String(tipo);
        const QString t = QLatin1String(tipo);
        // "O" gives OrdVenTest, OrdVenDett and OrdVenLiv. "B" and "C" both fall to the Ddt tables,
        // so a counter sale also gets a delivery note header as its target.
        const QString fam = t == QLatin1String("F") ? QStringLiteral("Fat")
                            : t == QLatin1String("O") ? QStringLiteral("OrdVen")
                                                      : QStringLiteral("Ddt");
        e.msTabTes = fam + QStringLiteral("Test");
        e.msTabDett = fam + QStringLiteral("Dett");
        e.msTabLiv = fam + QStringLiteral("Liv");
        e.msGesTaglie = QStringLiteral("S");
        e.msPrevAperto = QStringLiteral("N");
        e.msCarScar = QStringLiteral("S");
        e.msComeEva = QStringLiteral("N");
        e.mdDivPezziConf = 1;
        e.otDataEvasione = VbDate::fromYmd(2024, 3, 10);
        e.osFattDocPre = QStringLiteral("PV");
        // The counter-sale values are set for every kind, not just "C".
        e.msCauCorrisp = QStringLiteral("VC");
        e.msDestCorr = QStringLiteral("C");
        scDbRs &rs = e.recs();
        // Being static, this opens on gsNomeConn instead of `nome`, so that global must name the
        // connection dati() wrote to. The returned keys stay in the engine, whose steps read the
        // headers through them.
        e.msRidPreTes = rs.ApriRs(DbConn, gsNomeConn, e.msRidPreTes, e.PrepSqlSelPre(false, 2024, 1).text());
        e.msRidDocTes = rs.ApriRs(DbConn, gsNomeConn, e.msRidDocTes,
                                  QStringLiteral("select * from ") + e.msTabTes +
                                      QStringLiteral(" where Anno = 2024 and NumRif = 100"));
    }

    // Counts the rows sql returns, on `nome` unless another connection is given. An empty result
    // gives 0 without asking for a count.
    long conta(const QString &sql, const QString &conn = {})
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, conn.isEmpty() ? nome : conn, QString(), sql, Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
        const long n = rs.RsVuoto(k) ? 0 : rs.ContaRec(k);
        rs.ChiudiRs(k);
        return n;
    }
    // Reads campo from the row the recordset opens on, without moving, so a query that can return
    // several rows needs its own ORDER BY. No row gives an empty Variant, not a failure.
    Variant valore(const QString &sql, const QString &campo, const QString &conn = {})
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, conn.isEmpty() ? nome : conn, QString(), sql, Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
        const Variant v = rs.RsVuoto(k) ? Variant() : rs.LeggiCampo(k, campo);
        rs.ChiudiRs(k);
        return v;
    }
};
