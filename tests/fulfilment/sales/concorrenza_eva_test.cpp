// Several users fulfilling the same sales orders: an order locked by another user's run is
// waited for ("Riprova") and, once free, judged by its state as it is then, so that every order
// is fulfilled once; a run stopped while taking its locks leaves nothing behind; a run's own
// document is closed even when another user holds the lock of the order it came from by then.
// Then three users at once, each in a process of its own.
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "run_completo.h"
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

    // One user's automatic run into delivery notes, on the user's own connection; the messages
    // a run may show are its end, an order in use (a retry), an order found fulfilled or no
    // order left; any other is an anomaly.
    void evade(const QString &conn, RapportoUtente &r)
    {
        goRsLock.reset();
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        const auto e = run_completo::Lancia("BV", false);
        if (e->miNumErrori != 0)
            r.anomalie << e->msErrori;
        r.operazioni = 1;
        for (const QString &t : messaggi.tuttiITesti()) {
            if (inUso(t))
                ++r.riprove;
            else if (t != QStringLiteral("Elaborazione terminata") && !t.endsWith(QStringLiteral(" Già evaso. ")) &&
                     t != QStringLiteral("Non ci sono Ordini vendita nell'intervallo"))
                r.anomalie << QStringLiteral("messaggio: ") + t;
        }
    }
};
ORV_SU_OGNI_MOTORE(ConcorrenzaEvasione);

// Order 1 is held by bruno's run when mario's run wants it; bruno's run fulfils it while mario
// is asked, and mario answers "Riprova": his run takes the order, finds it fulfilled and stops,
// having made nothing and leaving nothing (no document, lock, saved parameter or journal row).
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
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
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

}  // namespace
