// Several users fulfilling the same sales orders: an order locked by another user's run is
// waited for ("Riprova") and, once free, judged by its state as it is then, so that every order
// is fulfilled once; a run stopped while taking its locks leaves nothing behind; a run's own
// document is closed even when another user holds the lock of the order it came from by then.
// Then three users at once, each in a process of its own, and two users whose hand picks share
// an order, released together again and again: each try leaves what the two leave taking turns.
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "run_completo.h"
#include "support/turni_insieme.h"
#include "support/utenti_insieme.h"

namespace {

class ConcorrenzaEvasione : public EvaDb {
protected:
    void SetUp() override
    {
        EvaDb::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
    }

    // The question a run asks about an order another user's run holds.
    static bool inUso(const QString &testo)
    {
        return testo.startsWith(QStringLiteral("Ordini vendita n.rif ")) && testo.contains(QStringLiteral(" in uso da "));
    }
    // ... and about an open document another user's run holds, which it could join.
    static bool docInUso(const QString &testo) { return testo.startsWith(QStringLiteral("Doc. in uso da ")); }

    // One user's run into delivery notes (automatic, or of the user's picks), on the user's own
    // connection; the messages a run may show are its end, an order or a document in use (a
    // retry), an order found fulfilled or no order left; any other is an anomaly.
    void evade(const QString &conn, RapportoUtente &r, bool manuale = false)
    {
        goRsLock.reset();
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        const auto e = run_completo::Lancia("BV", manuale);
        if (e->miNumErrori != 0)
            r.anomalie << e->msErrori;
        r.operazioni = 1;
        for (const QString &t : messaggi.tuttiITesti()) {
            if (inUso(t) || docInUso(t))
                ++r.riprove;
            else if (t != QStringLiteral("Elaborazione terminata") && !t.endsWith(QStringLiteral(" Già evaso. ")) &&
                     t != QStringLiteral("Non ci sono Ordini vendita nell'intervallo"))
                r.anomalie << QStringLiteral("messaggio: ") + t;
        }
    }
};
ORV_SU_OGNI_MOTORE(ConcorrenzaEvasione);

// Order 1 is held by bruno's run when mario's run wants it; bruno's run fulfils it while mario
// is asked, and mario answers "Riprova": his run takes the order, finds it fulfilled, leaves it
// out and delivers the other two, as it would have run after bruno's, leaving nothing (no lock,
// saved parameter or journal row).
TEST_P(ConcorrenzaEvasione, ARunThatWaitedForAnOrderJudgesItAsItIsNow)
{
    run_completo::Azienda(nome);
    lock("O", 1, "bruno");
    messaggi.mentreMostra = [this](const QString &testo) {
        if (!inUso(testo))
            return;
        esegui(QStringLiteral("UPDATE OrdVenDett SET QtaEvasa = Qta, StatoRiga = 'E' WHERE NumRif = 1"));
        esegui(QStringLiteral("UPDATE OrdVenTest SET Stato = 'E' WHERE NumRif = 1"));
        esegui(QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'O' AND NumReg = 1"));
    };
    messaggi.rispondi({1});  // "Riprova"
    run_completo::Lancia("BV", false);
    messaggi.mentreMostra = nullptr;
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ordini vendita n.rif 1 anno 2024 in uso da bruno")));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ord n.rif 1 anno 2024 Già evaso. ")))
        << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRifProv"),
                                  {"NumRifProv", "Qta"}),
              (QStringList{QStringLiteral("2|4"), QStringLiteral("3|1")}));
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
}

// While mario is asked about order 1, bruno's run delivers 4 of its 10 pieces and lets it go:
// mario's run, answering "Riprova", works on the order as bruno left it (partly fulfilled), not
// as its selection first read it, and delivers the 6 left and the other orders whole, with
// nothing left over and nothing listed among its errors.
TEST_P(ConcorrenzaEvasione, ARunThatWaitedForAnOrderDeliversWhatIsLeftOfIt)
{
    run_completo::Azienda(nome);
    lock("O", 1, "bruno");
    messaggi.mentreMostra = [this](const QString &testo) {
        if (!inUso(testo))
            return;
        esegui(QStringLiteral("UPDATE OrdVenDett SET QtaEvasa = 4 WHERE NumRif = 1"));
        esegui(QStringLiteral("UPDATE OrdVenTest SET Stato = 'P' WHERE NumRif = 1"));
        esegui(QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'O' AND NumReg = 1"));
    };
    const auto e = run_completo::Lancia("BV", false);
    messaggi.mentreMostra = nullptr;
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ordini vendita n.rif 1 anno 2024 in uso da bruno")));
    EXPECT_EQ(e->msErrori.toStdString(), "");
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRifProv"),
                                  {"NumRifProv", "Qta"}),
              (QStringList{QStringLiteral("1|6"), QStringLiteral("2|4"), QStringLiteral("3|1")}));
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"NumRif", "Stato"}),
              (QStringList{QStringLiteral("1|E"), QStringLiteral("2|E"), QStringLiteral("3|E")}));
    EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
}

// A run whose user answers "Esci" about an order in use stops before making anything: the
// orders it had locked are let go, and its saved parameters go too (left behind, they would
// look like an interrupted run's).
TEST_P(ConcorrenzaEvasione, ARunStoppedAtAnOrderInUseLeavesNothing)
{
    run_completo::Azienda(nome);
    lock("O", 3, "bruno");
    messaggi.rispondi({2});  // "Esci"
    run_completo::Lancia("BV", false);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ordini vendita n.rif 3 anno 2024 in uso da bruno")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0);
    // Only bruno's lock stays: the orders the run had taken before are let go.
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Tipo, NumReg, Utente FROM LockGest")), QStringList{"O|3|bruno"});
}

// The run's document hangs on the lock of the order it came from. While the run's user holds that
// lock the order is still being fulfilled (or was interrupted) and the document waits; once
// another user holds it, this run has let the order go, and its document is to be closed.
TEST_P(ConcorrenzaEvasione, ADocumentWaitsOnlyForItsOwnUsersOrderLock)
{
    struct Caso {
        const char *detentoreOrdine;  // nullptr: no order lock
        DocTrattenuto atteso;
    };
    const DocumentiRun ddt = DocumentiDaTipo(QStringLiteral("B"));
    for (const Caso c : {Caso{"mario", DocTrattenuto::OrdineInterrotto}, Caso{"bruno", DocTrattenuto::No},
                         Caso{nullptr, DocTrattenuto::No}}) {
        esegui(QStringLiteral("DELETE FROM LockGest"));
        lock("D", 1, "mario", {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}});
        if (c.detentoreOrdine)
            lock("O", 1, c.detentoreOrdine);
        EXPECT_EQ(int(DocumentoTrattenuto(ddt, 2024, 1, QStringLiteral("mario"), FamigliaOrdVen())), int(c.atteso))
            << (c.detentoreOrdine ? c.detentoreOrdine : "nessuno");
    }
}

TEST_P(ConcorrenzaEvasione, UsersRunningTheSameOrdersAtOnceFulfilEachOrderOnce)
{
    run_completo::Azienda(nome);
    std::vector<UtenteInsieme> utenti;
    for (const char *u : {"anna", "bruno", "carla"})
        utenti.push_back({QLatin1String(u), [this](const QString &conn, RapportoUtente &r) { evade(conn, r); }});
    DbConn.Chiudi(nome);
    EsitoUtentiInsieme esito = UtentiInsieme(db->nomeDb(), utenti);
    nome = db->apri();
    gsNomeConn = nome;

    // The documents of one run, whichever user made them.
    esito.anomalie << run_completo::Differenze(nome, false, false);
    if (!esito.anomalie.isEmpty())
        esito.anomalie << RigheQuery(nome, QStringLiteral("SELECT 'lock', Tipo, NumReg, Utente, Stato FROM LockGest"))
                       << RigheQuery(nome, QStringLiteral("SELECT 'giornale', Utente, NumReg FROM DocDaElab"))
                       << RigheQuery(nome, QStringLiteral("SELECT DISTINCT 'parametri', Utente FROM AppoggioTemp"));
    esito.stampa("evasione ordini di vendita", GetParam());
    EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

// What every order line's delivery-note lines take off it (QtaProv: a line carries the quantity
// picked, which may be above what was left) differs from its fulfilled quantity, or that is
// beyond its quantity; and the commitments differ from the recompute.
QStringList ConsegnatoDiversoDaEvaso(const QString &conn)
{
    QStringList rotti;
    for (const QString &r : RigheQuery(
             conn, QStringLiteral("SELECT d.NumRif, d.RigLiv, d.Qta, d.QtaEvasa, (SELECT SUM(x.QtaProv) FROM DdtDett x WHERE "
                                  "x.TipoProv = 'O' AND x.AnnoRifProv = d.Anno AND x.NumRifProv = d.NumRif AND "
                                  "x.RigaRifProv = d.RigLiv AND x.TipoRiga = 'A') FROM OrdVenDett d WHERE d.QtaEvasa > "
                                  "d.Qta + 0.0001 OR ABS(d.QtaEvasa - COALESCE((SELECT SUM(x.QtaProv) FROM DdtDett x WHERE "
                                  "x.TipoProv = 'O' AND x.AnnoRifProv = d.Anno AND x.NumRifProv = d.NumRif AND "
                                  "x.RigaRifProv = d.RigLiv AND x.TipoRiga = 'A'), 0)) > 0.0001")))
        rotti << QStringLiteral("riga d'ordine (numero|riga|qta|evasa|tolta dai documenti): ") + r;
    return rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
}

// anna picks orders 1 (whole) and 2 (3 of its 4), bruno orders 2 (2 of 4) and 3 (whole), none of
// them closing a line short. Whoever comes second to order 2 waits ("Riprova") for the other's
// run, and then delivers what is left of it and no more: taking turns, anna then bruno leaves 3
// and 1, bruno then anna 2 and 2. Released together, each try must leave what one of the turns
// leaves. Then bruno gives up ("Esci") when told anna holds an order: his run makes nothing and
// leaves nothing, so a try may also end as anna's run alone.
TEST_P(ConcorrenzaEvasione, HandPicksSharingAnOrderAtOnceEndAsTakingTurns)
{
    run_completo::Azienda(nome);
    const auto scelta = [this](const char *utente, int num, double qta) {
        esegui(QStringLiteral("INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('%1', 2024, %2, 'S')")
                   .arg(QLatin1String(utente))
                   .arg(num));
        esegui(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                              "ASaldo) VALUES ('%1', 2024, %2, 1, '', '', 'S', %3, 'N')")
                   .arg(QLatin1String(utente))
                   .arg(num)
                   .arg(qta));
    };
    scelta("anna", 1, 10);
    scelta("anna", 2, 3);
    scelta("bruno", 2, 2);
    scelta("bruno", 3, 1);
    esegui(QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) VALUES ('anna', 2024, 1, 1, 'S')"));
    DbConn.Chiudi(nome);
    const auto aMano = [this](const QString &conn, RapportoUtente &r) { evade(conn, r, true); };
    for (const bool brunoEsce : {false, true}) {
        const auto bruno = [this, brunoEsce](const QString &conn, RapportoUtente &r) {
            if (brunoEsce)
                messaggi.rispondi({2});  // "Esci" to the first question
            evade(conn, r, true);
        };
        EsitoATurni esito = ProvaATurni(*db, {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), bruno},
                                        ProveInsieme(3), ConsegnatoDiversoDaEvaso, brunoEsce);
        esito.stampa(brunoEsce ? "scelte a mano insieme, bruno esce" : "scelte a mano insieme", GetParam());
        EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "") << (brunoEsce ? "bruno esce" : "bruno riprova");
    }
    nome = db->apri();
    gsNomeConn = nome;
}

// anna's picks as above against bruno's automatic run of every order. When bruno's run has to
// wait for order 1 and anna's run fulfils it meanwhile, his run leaves it out and delivers the
// rest, as it would have run after hers; answering "Esci" instead, his run makes nothing.
TEST_P(ConcorrenzaEvasione, HandAgainstAutomaticAtOnceEndAsTakingTurns)
{
    run_completo::Azienda(nome);
    for (const char *sql : {"INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('anna', 2024, 1, 'S')",
                            "INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('anna', 2024, 2, 'S')",
                            "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                            "ASaldo) VALUES ('anna', 2024, 1, 1, '', '', 'S', 10, 'N')",
                            "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                            "ASaldo) VALUES ('anna', 2024, 2, 1, '', '', 'S', 3, 'N')"})
        esegui(QLatin1String(sql));
    DbConn.Chiudi(nome);
    for (const bool brunoEsce : {false, true}) {
        const auto bruno = [this, brunoEsce](const QString &conn, RapportoUtente &r) {
            if (brunoEsce)
                messaggi.rispondi({2});  // "Esci" to the first question
            evade(conn, r, false);
        };
        EsitoATurni esito =
            ProvaATurni(*db, {QStringLiteral("anna"), [this](const QString &conn, RapportoUtente &r) { evade(conn, r, true); }},
                        {QStringLiteral("bruno"), bruno}, ProveInsieme(3), ConsegnatoDiversoDaEvaso, brunoEsce);
        esito.stampa(brunoEsce ? "scelte a mano e run automatica insieme, bruno esce"
                               : "scelte a mano e run automatica insieme",
                     GetParam());
        EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "") << (brunoEsce ? "bruno esce" : "bruno riprova");
    }
    nome = db->apri();
    gsNomeConn = nome;
}

}  // namespace
