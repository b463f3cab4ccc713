// The full run of the sales fulfilment: what it refuses before touching anything, the locks of
// its lock pass, the charge selection it refreshes, and the target document it finds or makes.
#include "eva_prova.h"
#include "support/interruzioni.h"

namespace {

class Run : public EvaDb {
protected:
    // An order whose grouping fields are all set: open documents are joined only on equal values.
    void ordineCompleto(int32_t num, Campi altri = {})
    {
        inserisciCampi(QStringLiteral("OrdVenTest"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"DataRif", VbDate::fromYmd(2024, 3, 1)},
                        {"FattDocumento", "OV"}, {"Moneta", "Euro"}, {"Cambio", 1.0}, {"Pagamento", "RD"},
                        {"GruppoCli", "01"}, {"MastroCli", "01"}, {"ContoCli", "0001"}, {"RagOrd", "S"},
                        {"IndSped", "SP"}, {"MagazzProv", "M1"}, {"IvaSosp", "N"}, {"Iva", "22"}, {"PrezziIvati", "N"},
                        {"ScontoPag", "0"}, {"Banca", "B1"}, {"Vettore", "V1"}, {"Resa", "R1"}, {"Agente1", "A1"},
                        {"Agente2", "A2"}, {"CIG", "CIG"}, {"CUP", "CUP"}, {"ScoPagSuDett", "N"}, {"RagSoc", "Rossi"},
                        {"PercRitAcc", 0.0}},
                       altri);
    }
    // A run of the signed-in user over 2024's orders into `tipo`, automatic unless `manuale`.
    std::unique_ptr<scEvaOrdVen> lancia(const char *tipo = "BV", bool manuale = false)
    {
        auto e = std::make_unique<scEvaOrdVen>();
        e->oiAnno = 2024;
        e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e->osFattDocOrd = QStringLiteral("OV");
        e->osTipoDocEva = QLatin1String(tipo);
        e->obEvasManule = manuale;
        e->LanciaEvasioneOrdVen(false);
        return e;
    }
    QString testo(const QString &sql, const char *campo) { return valore(sql, QLatin1String(campo)).text(); }
    // A line of 10 of ART in order `num`: a run writes it under the order's document, which a
    // header alone would not be.
    void rigaDaEvadere(int32_t num)
    {
        if (conta(QStringLiteral("SELECT * FROM Articoli WHERE Articolo = 'ART'")) == 0)
            inserisci("Articoli", {{"Articolo", "ART"}, {"ArtMag", "S"}});
        rigaOrdine(num, 1);
    }
};

TEST_P(Run, AnInterruptedRunIsRefusedBeforeItsSavedParametersAreTouched)
{
    ordineCompleto(1);
    // mario's earlier run: its parameters name invoices; one run left a journal row, another
    // only an order lock, the third a journal row of its own year, before this run's.
    for (int caso = 0; caso < 3; ++caso) {
        SCOPED_TRACE(caso);
        esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
        esegui(QStringLiteral("DELETE FROM DocDaElab"));
        esegui(QStringLiteral("DELETE FROM LockGest"));
        inserisci("AppoggioTemp", {{"Utente", "mario"}, {"IdProgramma", "scEvaOrdVen"}, {"IdCampo", "osTipoDocEva"},
                                   {"Valorestringa", "FV"}});
        if (caso == 0)
            giornale(9, "mario");
        else if (caso == 1)
            lock("O", 5, "mario", {{"Stato", "0"}});
        else
            inserisci("DocDaElab", {{"Utente", "mario"}, {"Programma", "EvaOrdEvOr"}, {"Anno", int16_t(2023)},
                                    {"NumReg", int32_t(9)}});
        messaggi.azzera();
        const auto e = lancia();
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("(DocDaElab) Risultano delle elaborazioni interrotte.")));
        // Refused, it did nothing: it does not say it met no error.
        EXPECT_GT(e->miNumErrori, 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 1);
        EXPECT_EQ(testo(QStringLiteral("SELECT * FROM AppoggioTemp"), "Valorestringa"), QStringLiteral("FV"));
        EXPECT_FALSE(esisteLock("O", 1));
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
    }
}

TEST_P(Run, AnOrderFoundAlreadyFulfilledStopsTheRunAndKeepsNoLockOfIt)
{
    // Picked by hand: the automatic filter leaves fulfilled orders out.
    ordineCompleto(1);
    ordineCompleto(2, {{"Stato", "e"}});
    ordineCompleto(3);
    for (int32_t n : {1, 2, 3})
        inserisci("OrdVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", "S"}});
    lancia("BV", true);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ord n.rif 2 anno 2024 Già evaso. ")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
}

TEST_P(Run, AnOrderHeldByAnotherUserAndEsciReleasesTheEarlierLocks)
{
    ordineCompleto(1);
    ordineCompleto(2);
    ordineCompleto(3);
    lock("O", 3, "luca", {{"Stato", "5"}});
    messaggi.rispondi({2});
    lancia();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ordini vendita n.rif 3 anno 2024 in uso da luca")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 1);
    EXPECT_EQ(testo(QStringLiteral("SELECT * FROM LockGest"), "Stato"), QStringLiteral("5"));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
}

TEST_P(Run, TheChargeSelectionReplacedIsTheRunUsersOnly)
{
    ordineCompleto(1);
    for (int r = 1; r <= 3; ++r)
        inserisci("OrdVenSpese", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Riga", int32_t(r)}, {"Spesa", "TR"},
                                  {"Iva", "22"}, {"Importo", 1.0}});
    inserisci("OrdVenEvaSpese", {{"Utente", "anna"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Riga", int32_t(1)},
                                 {"Selez", "N"}});
    inserisci("OrdVenEvaSpese", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)},
                                 {"Riga", int32_t(9)}, {"Selez", "N"}});
    lancia();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenEvaSpese WHERE Utente = 'anna' AND Selez = 'N'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenEvaSpese WHERE Utente = 'mario' AND Selez = 'S'")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenEvaSpese WHERE Utente = 'mario'")), 3);
}

TEST_P(Run, AManualRunLocksItsOrdersAndMakesTheirDocuments)
{
    ordineCompleto(1);
    ordineCompleto(2);
    rigaDaEvadere(2);
    inserisci("OrdVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(2)}, {"Selez", "S"}});
    // Its line picked for 4: a document with something under it.
    esegui(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                          "ASaldo) VALUES ('mario', 2024, 2, 1, '', '', 'S', 4, 'N')"));
    const auto e = lancia("BV", true);
    EXPECT_FALSE(e->msErrori.contains(QStringLiteral("riapertura"))) << e->msErrori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 1) << e->msErrori.toStdString();
    EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtTest"), "OrdNumRif"), QStringLiteral("2"));
    EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'"), "Qta"), QStringLiteral("4"));
    // Its document hangs on the order's lock until the run's end releases the order.
    EXPECT_FALSE(esisteLock("O", 2));
    EXPECT_FALSE(esisteLock("O", 1));
}

// A document number is never lost: an order that the run made a header for and wrote nothing
// under (its one line picked for 0) gives that header up, and the next order's document, made
// after it, is not numbered past it.
TEST_P(Run, AHeaderGivenUpForAnOrderWithNothingToWriteLeavesNoGapInTheNumbers)
{
    ordineCompleto(1, {{"RagOrd", "N"}});
    ordineCompleto(2, {{"RagOrd", "N"}});
    rigaDaEvadere(1);
    rigaDaEvadere(2);
    for (int32_t n : {1, 2})
        inserisci("OrdVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", "S"}});
    esegui(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                          "ASaldo) VALUES ('mario', 2024, 1, 1, '', '', 'S', 0, 'N')"));
    esegui(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                          "ASaldo) VALUES ('mario', 2024, 2, 1, '', '', 'S', 4, 'N')"));
    const auto e = lancia("BV", true);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 1) << e->msErrori.toStdString();
    EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtTest"), "OrdNumRif"), QStringLiteral("2"));
    EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtTest"), "NumRif"), QStringLiteral("1"));
}

// "Esci" at a document another user holds stops the run before the order at hand writes
// anything: that order and the ones after it are let go, the document the run made before is
// closed, and the user has nothing to recover (a lock or saved parameter left would refuse the
// user's next run).
TEST_P(Run, ANewHeaderWhoseLockIsRefusedIsNotLeftBehind)
{
    for (const bool primaUnOrdine : {false, true}) {
        SCOPED_TRACE(primaUnOrdine);
        for (const char *t : {"LockGest", "OrdVenTest", "OrdVenDett", "DdtTest", "DdtDett", "AppoggioTemp", "DocDaElab"})
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        messaggi.azzera();
        // With an order before it, the order met at the document in use is the second.
        const int32_t fermato = primaUnOrdine ? 2 : 1;
        for (int32_t num = 1; num <= fermato + 1; ++num) {
            ordineCompleto(num, {{"RagOrd", "N"}});
            rigaDaEvadere(num);
        }
        lock("D", fermato, "luca", {{"Stato", "4"}});
        messaggi.rispondi({2});  // "Esci" at the document's lock
        lancia();
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Doc. in uso da luca")));
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), primaUnOrdine ? 1 : 0);
        EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT Tipo, NumReg, Utente, Stato FROM LockGest")),
                  QStringList{QStringLiteral("D|%1|luca|4").arg(fermato)});
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
        EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, Stato FROM OrdVenTest ORDER BY NumRif")),
                  primaUnOrdine ? (QStringList{"1|E", "2|", "3|"}) : (QStringList{"1|", "2|"}));
    }
}

TEST_P(Run, AHeaderEditThatFailsKeepsItsLockAtTheHeaderStageUnderTheOrdersLock)
{
    // An open delivery note of an earlier run that the order joins, with a line to write into
    // it; its notes cannot be written. The run stops there, automatic or manual, and leaves the
    // order's lock with the document's under it for the recovery to list.
    for (bool manuale : {false, true}) {
        SCOPED_TRACE(manuale);
        for (const char *t : {"LockGest", "OrdVenTest", "OrdVenDett", "DdtTest", "AppoggioTemp", "OrdVenEvaTest",
                              "OrdVenEvaDett"})
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        ordineCompleto(1);
        rigaDaEvadere(1);
        inserisci("OrdVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
        esegui(QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                              "QtaDaEva, ASaldo) VALUES ('mario', 2024, 1, 1, '', '', 'S', 4, 'N')"));
        testata("Ddt", 5, {{"FattDocumento", "BV"}, {"DataRif", VbDate::fromYmd(2024, 6, 30)}, {"RagOrd", "S"},
                           {"IndSped", "SP"}, {"MagazzProv", "M1"}, {"IvaSosp", "N"}, {"Iva", "22"}, {"PrezziIvati", "N"},
                           {"ScontoPag", "0"}, {"Banca", "B1"}, {"Vettore", "V1"}, {"Resa", "R1"}, {"Agente1", "A1"},
                           {"Agente2", "A2"}, {"Cambio", 1.0}, {"Provenienza", "O"}, {"CIG", "CIG"}, {"CUP", "CUP"},
                           {"ScoPagSuDett", "N"}, {"PercRitAcc", 0.0}, {"OrdAnno", int16_t(2024)},
                           {"OrdNumRif", int32_t(7)}});
        if (!manuale)
            esegui(QStringLiteral("ALTER TABLE DdtTest DROP COLUMN NumNota3"));
        const auto e = lancia("BV", manuale);
        EXPECT_EQ(e->miNumErrori, 1) << e->msErrori.toStdString();
        EXPECT_TRUE(esisteLock("D", 5));
        const QString lockDoc = QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'D'");
        EXPECT_EQ(testo(lockDoc, "Stato"), QStringLiteral("0"));
        EXPECT_EQ(testo(lockDoc, "PadreTipo") + testo(lockDoc, "PadreNumReg"), QStringLiteral("O1"));
        EXPECT_EQ(testo(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'O'"), "Utente"), QStringLiteral("mario"));
        EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtTest"), "OrdNumRif"), QStringLiteral("7")) << "the edit is not saved";
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
    }
}

TEST_P(Run, ACounterSaleWithoutItsCausalDoesNotStart)
{
    ordineCompleto(1);
    auto e = std::make_unique<scEvaOrdVen>();
    e->oiAnno = 2024;
    e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e->osFattDocOrd = QStringLiteral("OV");
    e->obEvACorrisp = true;
    e->LanciaEvasioneOrdVen(false);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("manca la causale di magazzino per evasione a corrispettivo")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
}

TEST_P(Run, TooFewDescriptionLineOptionsStopTheRunAtOnce)
{
    ordineCompleto(1);
    menu.impostaPersonale(QStringLiteral("Ordini"), QStringLiteral("RigDescrEva"), QStringLiteral("a;b"));
    lancia();
    EXPECT_TRUE(messaggi.haMostrato(
        QStringLiteral("Errore nei parametri di personalizzazione Ordini,RigDescrEva: pochi parametri")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0);
}

TEST_P(Run, OfSeveralOpenDocumentsTheLowestNumberIsJoined)
{
    const Campi chiavi = {{"FattDocumento", "BV"}, {"DataRif", VbDate::fromYmd(2024, 6, 30)}, {"RagOrd", "S"},
                          {"IndSped", "SP"}, {"MagazzProv", "M1"}, {"IvaSosp", "N"}, {"Iva", "22"}, {"PrezziIvati", "N"},
                          {"ScontoPag", "0"}, {"Banca", "B1"}, {"Vettore", "V1"}, {"Resa", "R1"}, {"Agente1", "A1"},
                          {"Agente2", "A2"}, {"Cambio", 1.0}, {"Provenienza", "O"}, {"CIG", "CIG"}, {"CUP", "CUP"},
                          {"ScoPagSuDett", "N"}, {"PercRitAcc", 0.0}, {"OrdAnno", int16_t(2024)}, {"OrdNumRif", int32_t(7)}};
    // The order with a line to write, then without any line.
    for (const bool conRiga : {true, false}) {
        SCOPED_TRACE(conRiga ? "with a line" : "without lines");
        for (const char *t : {"OrdVenTest", "OrdVenDett", "DdtTest", "DdtDett", "LockGest", "DocDaElab"})
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        ordineCompleto(1);
        if (conRiga)
            rigaDaEvadere(1);
        for (int32_t n : {9, 4, 6})
            testata("Ddt", n, chiavi);
        testata("Ddt", 2, {{"FattDocumento", "BV"}, {"Stato", "C"}});  // closed: never joined
        const QStringList prima = RigheQuery(nome, QStringLiteral("SELECT * FROM DdtTest WHERE NumRif = 4"));
        lancia();
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 4) << "no new header";
        EXPECT_FALSE(esisteLock("D", 4));
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DocDaElab")), 0);
        EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtTest WHERE NumRif = 6"), "OrdNumRif"), QStringLiteral("7"));
        if (conRiga) {
            // The order's line went into document 4, closed at the run's end and released.
            EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'"), "NumRif"), QStringLiteral("4"));
            EXPECT_EQ(testo(QStringLiteral("SELECT * FROM DdtTest WHERE NumRif = 4"), "OrdNumRif"), QString())
                << "a document gathering orders names none";
        } else {
            // Joined for an order that writes nothing into it: kept exactly as it was.
            EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT * FROM DdtTest WHERE NumRif = 4")), prima);
        }
    }
}

TEST_P(Run, ARunWithNothingToFulfilLeavesNoSavedParameters)
{
    lancia();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Non ci sono Ordini vendita nell'intervallo")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0);
}

// A refused run still commits its clean-up (its saved parameters go) before its message; the
// wait for the disk comes only as the run lets go of its mark, after the message. A failure of
// that wait is still told, with its cause, and nothing says the run was done.
TEST_P(Run, ARefusedRunWhoseLastWaitFailsSaysSoAfterItsRefusal)
{
    const auto c = DbConn.connessione(nome);
    // Only the waits after the refusal fail: the ones before it (the run's saved parameters made
    // durable) have their own handling.
    int tentate = 0;
    c->impostaPrimaDiAttendere([&] {
        if (!messaggi.haMostrato(QStringLiteral("Non ci sono Ordini vendita nell'intervallo")))
            return;
        ++tentate;
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("disk I/O error"), QStringLiteral("prova"));
    });
    lancia();
    c->impostaPrimaDiAttendere({});
    EXPECT_EQ(tentate, 1);
    const QStringList testi = messaggi.tuttiITesti();
    const auto posizione = [&](const QString &frammento) {
        for (int i = 0; i < testi.size(); ++i)
            if (testi[i].contains(frammento))
                return i;
        return -1;
    };
    const int rifiuto = posizione(QStringLiteral("Non ci sono Ordini vendita nell'intervallo"));
    const int guasto =
        posizione(QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: disk I/O error"));
    EXPECT_GE(rifiuto, 0) << testi.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(guasto, rifiuto) << testi.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0);
}

// A run its target document type stops before any order is selected: an unknown type, or
// invoices without the company's sales VAT prefix. Nothing of it exists, so neither do its saved
// parameters, which would only look like an interrupted run's.
TEST_P(Run, ARunRefusedByItsDocumentTypeLeavesNoSavedParameters)
{
    ordineCompleto(1);
    const struct {
        const char *tipo, *regIvaVen, *messaggio;
    } casi[] = {{"XX", "V", "Il tipo documento da evadere XX non è stato trovato"},
                {"FV", "", "Manca nella tabella ditta il prefisso iva vendite"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.tipo);
        imposta(QStringLiteral("Ditta.RegIvaVen"), QLatin1String(c.regIvaVen));
        const auto e = lancia(c.tipo);
        EXPECT_TRUE(messaggi.haMostrato(QString::fromUtf8(c.messaggio)));
        // A refusal of the set-up (the VAT prefix) is one error, which says why: no save of the
        // selections was tried and failed. A type that does not exist is refused before.
        if (c.regIvaVen[0] == 0) {
            EXPECT_EQ(e->miNumErrori, 1);
            EXPECT_TRUE(e->msErrori.contains(QString::fromUtf8(c.messaggio))) << e->msErrori.toStdString();
            EXPECT_FALSE(e->msErrori.contains(QStringLiteral("file temporaneo"))) << e->msErrori.toStdString();
        }
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM AppoggioTemp")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    }
}

TEST_P(Run, ANewHeaderTakesTheOrdersFieldsAndNotes)
{
    imposta(QStringLiteral("Fat.PrefDdt"), QStringLiteral("DD"));
    imposta(QStringLiteral("Fat.CauTrasporto"), QStringLiteral("Vendita"));
    esegui(QStringLiteral("UPDATE FattDocumenti SET NumNota1 = 'N1', NumNota3 = 'N3' WHERE FattDocumento = 'BV'"));
    esegui(QStringLiteral("UPDATE FattDocumenti SET Interno = 'N' WHERE FattDocumento = 'OV'"));
    inserisci("NoteFisse", {{"NotaFissa", "OX"}, {"SuEvasione", "S"}});
    inserisci("NoteFisse", {{"NotaFissa", "n1"}, {"SuEvasione", "S"}});
    ordineCompleto(1, {{"RagOrd", "N"}, {"EvasioneNota", "E"}, {"Nota", "consegna al piano"}, {"NumNota1", "n1"},
                       {"NumNota2", "OX"}, {"Contratto", "K1"}, {"Agente1", "A1"}, {"PdcDicIntenti", "5"}});
    rigaDaEvadere(1);
    lancia();
    const QString ddt = QStringLiteral("SELECT * FROM DdtTest");
    EXPECT_EQ(conta(ddt), 1);
    const struct {
        const char *campo, *atteso;
    } attesi[] = {{"FattDocumento", "BV"}, {"PreDoc", "DD"},        {"DaFatturare", "N"},     {"MagazzDest", "01010001"},
                  {"Interno", "N"},       {"Provenienza", "O"},    {"RagOrd", "N"},         {"Contratto", "K1"},
                  {"OrdNumRif", "1"},     {"CauTrasporto", "Vendita"}, {"NumNota1", "N1"}, {"NumNota2", "N3"},
                  {"NumNota3", "OX"},     {"Nota", "consegna al piano"}, {"EvasioneNota", "E"}, {"StampoNota", "N"},
                  {"PdcDicIntenti", "5"}, {"Stato", ""},           {"IndSped", "SP"},      {"Agente1", "A1"}};
    for (const auto &a : attesi)
        EXPECT_EQ(testo(ddt, a.campo), QLatin1String(a.atteso)) << a.campo;
}

// Two orders of one customer whose grouping fields hold no value join one document, whether a
// field is an empty text or a Null on either of them (a private customer's orders have no CIG or
// CUP, often no bank or carrier); one of those fields set on one order only keeps them apart.
TEST_P(Run, GroupingFieldsWithoutValueJoinWhetherEmptyOrNull)
{
    const char *const senzaValore[] = {"CIG",     "CUP",     "Banca",      "Vettore",       "Resa",
                                       "Agente2", "MagazzProv", "IndSped", "IndirizzoSped", "Contratto",
                                       "PdcDicIntenti"};
    // How each order holds those fields ('' an empty text, "NULL" no value), the one field that
    // order 2 holds instead, and whether the two share a document.
    const struct {
        const char *ragOrd, *primo, *secondo, *campo, *valore;
        bool uniti;
    } casi[] = {{"S", "''", "''", nullptr, nullptr, true},       {"S", "NULL", "NULL", nullptr, nullptr, true},
                {"S", "''", "NULL", nullptr, nullptr, true},     {"S", "NULL", "''", nullptr, nullptr, true},
                {"C", "''", "NULL", nullptr, nullptr, true},     {"S", "''", "''", "CIG", "'Z9'", false},
                {"S", "NULL", "NULL", "Vettore", "'V1'", false}, {"S", "''", "NULL", "IndSped", "'SP'", false},
                {"C", "NULL", "''", "Contratto", "'K1'", false}, {"S", "''", "NULL", "PdcDicIntenti", "'5'", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 %2/%3 %4").arg(QLatin1String(c.ragOrd), QLatin1String(c.primo), QLatin1String(c.secondo),
                                                       QLatin1String(c.campo ? c.campo : "")).toStdString());
        for (const char *t : {"OrdVenTest", "OrdVenDett", "DdtTest", "DdtDett", "DdtLiv", "DdtSpese"})
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        for (int32_t num : {1, 2}) {
            ordineCompleto(num, {{"RagOrd", c.ragOrd}});
            rigaDaEvadere(num);
            for (const char *campo : senzaValore)
                esegui(QStringLiteral("UPDATE OrdVenTest SET %1 = %2 WHERE NumRif = %3")
                           .arg(QLatin1String(campo), QLatin1String(num == 1 ? c.primo : c.secondo))
                           .arg(num));
        }
        if (c.campo)
            esegui(QStringLiteral("UPDATE OrdVenTest SET %1 = %2 WHERE NumRif = 2").arg(QLatin1String(c.campo), QLatin1String(c.valore)));
        lancia();
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), c.uniti ? 1 : 2);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'")), 2);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenTest WHERE Stato = 'E'")), 2);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
    }
}

// Parameters no order or document can have, and codes that do not exist, refuse the run before
// it writes anything: no document, lock, journal row or saved parameter, not a row changed.
TEST_P(Run, ParametersNoOrderCanHaveAndMissingCodesAreRefusedBeforeAnythingIsWritten)
{
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    ordineCompleto(1);
    struct Caso {
        const char *nome;
        std::function<void(scEvaOrdVen &)> parametri;
        const char *rifiuto;
        const char *ditta = nullptr;  // a change of the company's codes first
    };
    const Caso casi[] = {
        {"year 32767", [](scEvaOrdVen &e) { e.oiAnno = 32767; }, "Anno dei documenti non valido: 32767"},
        {"year -1", [](scEvaOrdVen &e) { e.oiAnno = -1; }, "Anno dei documenti non valido: -1"},
        {"year 0", [](scEvaOrdVen &e) { e.oiAnno = 0; }, "Anno dei documenti non valido: 0"},
        {"no date", [](scEvaOrdVen &e) { e.otDataEvasione = VbDate(); }, "Manca la data di evasione"},
        {"date 31/12/9999", [](scEvaOrdVen &e) { e.otDataEvasione = VbDate::fromYmd(9999, 12, 31); },
         "La data di stampa è successiva all' esercizio"},
        {"negative first number", [](scEvaOrdVen &e) { e.olNumRifDa = -1; },
         "Limite dei numeri di riferimento non valido: -1"},
        {"negative last number", [](scEvaOrdVen &e) { e.olNumRifA = -5; },
         "Limite dei numeri di riferimento non valido: -5"},
        {"negative document number", [](scEvaOrdVen &e) { e.olNumDocA = -3; },
         "Limite dei numeri documento non valido: -3"},
        {"an order type as the target", [](scEvaOrdVen &e) { e.osTipoDocEva = QStringLiteral("OV"); },
         "Tipo documento di evasione non di tipo fattura,ddt"},
        {"a target type that does not exist", [](scEvaOrdVen &e) { e.osTipoDocEva = QStringLiteral("XX"); },
         "Il tipo documento da evadere XX non è stato trovato"},
        {"an order type that does not exist", [](scEvaOrdVen &e) { e.osFattDocOrd = QStringLiteral("ZZ"); },
         "tipo documento ZZ non trovato"},
        {"the order type's causal does not exist", [](scEvaOrdVen &) {}, "causale di magazzino QQ non trovata",
         "UPDATE FattDocumenti SET MagCausale = 'QQ' WHERE FattDocumento = 'OV'"},
        {"a currency that does not exist", [](scEvaOrdVen &e) { e.osMoneta = QStringLiteral("XYZ"); },
         "moneta XYZ non trovata"},
        {"a customer that does not exist",
         [](scEvaOrdVen &e) {
             e.osCliDa = QStringLiteral("09-09-0009");
             e.osCliA = QStringLiteral("09090009");
         },
         "cliente 09-09-0009 non trovato"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.ditta)
            esegui(QLatin1String(c.ditta));
        const QStringList prima = FotoTabelle(nome);
        messaggi.azzera();
        scEvaOrdVen e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocOrd = QStringLiteral("OV");
        e.osTipoDocEva = QStringLiteral("BV");
        c.parametri(e);
        e.LanciaEvasioneOrdVen(false);
        EXPECT_EQ(messaggi.testi().join(QLatin1Char('\n')).toStdString(), c.rifiuto);
        EXPECT_EQ(FotoTabelle(nome), prima);
        if (c.ditta)
            esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausale = NULL WHERE FattDocumento = 'OV'"));
    }
}

// What a meaning is given to still runs: number bounds of 0 (none), a range of customers between
// codes that are no accounts, and a date in the fiscal year after the current one.
TEST_P(Run, BoundsThatMeanNoBoundStillRun)
{
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    ordineCompleto(1);
    rigaDaEvadere(1);
    auto e = std::make_unique<scEvaOrdVen>();
    e->oiAnno = 2025;
    e->otDataEvasione = VbDate::fromYmd(2025, 6, 30);
    e->osFattDocOrd = QStringLiteral("OV");
    e->osTipoDocEva = QStringLiteral("BV");
    e->osCliDa = QStringLiteral("00");
    e->osCliA = QStringLiteral("99-99-9999");
    e->LanciaEvasioneOrdVen(false);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata"))) << messaggi.testi().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest WHERE Anno = 2025")), 1);
}

ORV_SU_OGNI_MOTORE(Run);

}  // namespace
