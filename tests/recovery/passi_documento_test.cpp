// The steps that finish or undo interrupted document editing, driven through each recovery
// window as a user drives them: the question each asks, "&Annulla" and a lock gone meanwhile
// changing nothing, and what each step leaves when it goes through.
#include "platform/db/vita_esecuzione.h"
#include "recovery/documento_fixture.h"

namespace {

const Famiglia V = Famiglia::Vendite, P = Famiglia::Preventivi, A = Famiglia::Acquisti;

class PassiDocumento : public AmbienteDocumento {
protected:
    void SetUp() override
    {
        AmbienteDocumento::SetUp();
        if (IsSkipped())
            return;
        DocumentoInModifica::articoli(gsNomeConn);
    }
    // The document of the family, its lock at `stato`.
    DocumentoInModifica &documento(Famiglia fam, const char *stato, bool vecchie = true)
    {
        for (const QString &t : {QStringLiteral("LockGest"), QStringLiteral("ArticoliProg")})
            sql(QStringLiteral("DELETE FROM ") + t);
        doc = std::make_unique<DocumentoInModifica>(fam);
        for (const QString &t : {doc->config().tabDett, doc->config().tabLiv, doc->config().tabDettApp,
                                 doc->config().tabLivApp, doc->config().tabTes, doc->tabSpese()})
            sql(QStringLiteral("DELETE FROM ") + t);
        doc->prepara(gsNomeConn, vecchie, stato);
        msg->azzera();
        return *doc;
    }
    // Opens the family's window and presses "&Elabora" on its only row.
    void elaboraUnica(Famiglia fam)
    {
        apri(fam);
        ASSERT_EQ(griglia().rowCount(), 1);
        elabora(0);
    }
    std::unique_ptr<DocumentoInModifica> doc;
};

TEST_P(PassiDocumento, EachStepAsksItsQuestionAndAnnullaChangesNothing)
{
    const QString CrLf = QStringLiteral("\r\n");
    struct Caso {
        Famiglia fam;
        const char *stato;
        QString testo;
        QStringList bottoni;
    };
    const QStringList EA{"&Esegui", "&Annulla"};
    const QString disagg = QStringLiteral("Dettaglio in Disaggiornamento per Modifica Testata") + CrLf +
                           QStringLiteral("Completare il Disaggiornamento ed eseguire l'Aggiornamento");
    const QString gestione = CrLf + QStringLiteral("Terminare l'elaborazione del dettagli ") + CrLf +
                             QStringLiteral("o Azzerare i dettagli");
    const QStringList SAA{"&Salva", "&Azzera", "&Annulla"}, CRA{"&Completa", "&Riabilita", "&Annulla"};
    const Caso casi[] = {
        {V, "1", "Sblocco l'ordine", EA},
        {P, "5", "Sblocco il preventivo", EA},
        {A, "1", "Sblocco l'ordine", EA},
        {V, "0", "Azzero i file d'appoggio", EA},
        {A, "9", "Azzero i file d'appoggio", EA},
        {V, "7", "Ordine in gestione" + gestione, SAA},
        {P, "P", "Preventivo in gestione" + gestione, SAA},
        {A, "A", "Ordine in gestione" + gestione, SAA},
        {V, "B", disagg, EA},
        {P, "I", disagg, EA},
        {A, "8", "Dettaglio in Aggiornamento" + CrLf + "Completare l'Aggiornamento", EA},
        {V, "6", "Ordine in Cancellazione" + CrLf + "Completare la cancellazione" + CrLf + "o Riabilitare l'ordine", CRA},
        {P, "6", "Preventivo in Cancellazione" + CrLf + "Completare la cancellazione" + CrLf + "o Riabilitare il preventivo",
         CRA},
        {V, "V", "Ordine in Aggiornamento per modifiche nella testata" + CrLf + "Completo l'Aggiornamento", EA},
    };
    for (const Caso &c : casi) {
        const std::string quale = std::to_string(int(c.fam)) + " " + c.stato;
        documento(c.fam, c.stato);
        const QStringList prima = doc->fotografia(gsNomeConn);
        msg->rispondi({int(c.bottoni.size())});
        elaboraUnica(c.fam);
        ASSERT_EQ(msg->mostrati().size(), 1u) << quale << ": " << msg->testi().join('|').toStdString();
        const RichiestaMsg &m = msg->mostrati().front();
        EXPECT_EQ(m.testo, c.testo) << quale;
        QStringList bottoni{m.com1};
        for (const Variant &b : {m.com2, m.com3})
            if (!b.isMissing())
                bottoni << b.text();
        EXPECT_EQ(bottoni, c.bottoni) << quale;
        EXPECT_EQ(m.comDefault, 1) << quale;
        EXPECT_EQ(UtilLib.ValInt(m.fontSize), 12) << quale;
        EXPECT_EQ(doc->fotografia(gsNomeConn), prima) << quale;
        EXPECT_EQ(griglia().rowCount(), 1) << quale << ": the row stays";
        f.reset();
    }
}

TEST_P(PassiDocumento, ALockReleasedMeanwhileStopsTheStepWithNothingChanged)
{
    struct Caso {
        Famiglia fam;
        const char *stato;
        const char *messaggio;
    };
    const Caso casi[] = {
        {V, "1", "L'ordine è già stato sbloccato"},    {V, "0", "L'ordine è già stato sbloccato"},
        {P, "U", "Il preventivo è già stato sbloccato"}, {P, "7", "Il preventivo è già stato sbloccato"},
        {A, "B", "Il l'ordine è già stato sbloccato"},  {V, "8", "L'ordine è già stato sbloccato"},
        {A, "I", "Il l'ordine è già stato sbloccato"},  {P, "S", "Il preventivo è già stato sbloccato"},
        {V, "6", "L'ordine è già stato sbloccato"},    {V, "V", "L'ordine è già stato sbloccato"},
    };
    for (const Caso &c : casi) {
        const std::string quale = std::to_string(int(c.fam)) + " " + c.stato;
        documento(c.fam, c.stato);
        apri(c.fam);
        sql("DELETE FROM LockGest");
        const QStringList prima = doc->fotografia(gsNomeConn);
        elabora(0);
        EXPECT_TRUE(msg->haMostrato(QString::fromUtf8(c.messaggio))) << quale << ": " << msg->testi().join('|').toStdString();
        EXPECT_EQ(doc->fotografia(gsNomeConn), prima) << quale;
        EXPECT_EQ(griglia().rowCount(), 1) << quale;
        f.reset();
    }
}

// What each step leaves when it goes through. A save of edited lines moves them in with their
// commitments, the old rows' taken out, in the order windows; a quote's are copied, nothing posted
// (quotes commit nothing); nothing stays staged; the lock goes.
TEST_P(PassiDocumento, WhatEachStepLeavesWhenItGoesThrough)
{
    const QStringList nulla;
    struct Caso {
        const char *nome;
        Famiglia fam;
        const char *stato;
        bool vecchie;  // the old rows real and posted (else a new document, only staged)
        std::initializer_list<int> risposte;
        QStringList righe, livelli, righeApp, impegni;
        bool testata;
    };
    const Caso casi[] = {
        {"release after printing", V, "1", true, {1}, RigheVecchie, LivelliVecchi, RigheNuove, ImpegniVecchi, true},
        {"release while charges edited", P, "S", true, {}, RigheVecchie, LivelliVecchi, RigheNuove, nulla, true},
        {"staged rows thrown away", V, "0", true, {1}, RigheVecchie, LivelliVecchi, nulla, ImpegniVecchi, true},
        {"duplication's header", P, "U", true, {}, RigheVecchie, LivelliVecchi, nulla, nulla, true},
        {"edited lines saved", V, "7", true, {1}, RigheNuove, LivelliNuovi, nulla, ImpegniNuovi, true},
        {"edited quote lines saved", P, "P", true, {1}, RigheNuove, LivelliNuovi, nulla, nulla, true},
        {"edited purchase lines saved", A, "7", true, {1}, RigheNuove, LivelliNuovi, nulla, ImpegniNuovi, true},
        {"edited lines thrown away", A, "A", true, {2}, RigheVecchie, LivelliVecchi, nulla, ImpegniVecchi, true},
        {"copy after deleting", V, "B", true, {1}, RigheNuove, LivelliNuovi, nulla, ImpegniVecchi, true},
        {"quote copy after deleting", P, "B", true, {1}, RigheNuove, LivelliNuovi, nulla, nulla, true},
        {"staged rows moved in", V, "8", false, {1}, RigheNuove, LivelliNuovi, nulla, ImpegniNuovi, true},
        {"staged quote rows copied in", P, "8", false, {1}, RigheNuove, LivelliNuovi, nulla, nulla, true},
        {"quote header change saved", P, "I", true, {1}, RigheNuove, LivelliNuovi, nulla, nulla, true},
        {"header change saved", V, "I", true, {1}, RigheNuove, LivelliNuovi, nulla, ImpegniNuovi, true},
        {"header change saved, purchase", A, "I", true, {1}, RigheNuove, LivelliNuovi, nulla, ImpegniNuovi, true},
        {"deletion completed", V, "6", true, {1}, nulla, nulla, RigheNuove, nulla, false},
        {"quote deletion completed", P, "6", true, {1}, nulla, nulla, RigheNuove, nulla, false},
        {"document given back", A, "6", true, {2}, RigheVecchie, LivelliVecchi, RigheNuove, ImpegniVecchi, true},
    };
    for (const Caso &c : casi) {
        documento(c.fam, c.stato, c.vecchie);
        msg->rispondi(c.risposte);
        elaboraUnica(c.fam);
        const QString tes = c.testata ? QStringLiteral("7") : QString();
        const QString spese = c.testata ? QStringLiteral("1") : QString();
        const QStringList atteso{QStringLiteral("righe ") + c.righe.join(','),
                                 QStringLiteral("livelli ") + c.livelli.join(','),
                                 QStringLiteral("righe app ") + c.righeApp.join(','),
                                 QStringLiteral("livelli app ") + (c.righeApp.isEmpty() ? QString() : LivelliNuovi.join(',')),
                                 QStringLiteral("impegni ") + c.impegni.join(','),
                                 QStringLiteral("testata ") + tes,
                                 QStringLiteral("spese ") + spese,
                                 QStringLiteral("lock ")};
        EXPECT_EQ(doc->fotografia(gsNomeConn), atteso) << c.nome << ": " << msg->tuttiITesti().join('|').toStdString();
        EXPECT_FALSE(f->caricata()) << c.nome << ": the last row went and the window closed";
        if (QByteArray(c.stato) == "U") {
            EXPECT_TRUE(msg->haMostrato(QStringLiteral("Anno 2025 Numero 7"))) << "the duplication's step names the document";
        }
        f.reset();
    }
}

// A header change posting again what it had taken out: only the marked lines (and their levels)
// are posted, each then unmarked; once all are, the document is free again.
TEST_P(PassiDocumento, AHeaderChangesPostingIsCompletedAndTheDocumentReleased)
{
    documento(V, "V", false);
    sql("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, Articolo, Qta, FlagStato) VALUES "
        "(2025, 7, 1, 1, 'A', 5, 'I'), (2025, 7, 2, 2, 'B', 2, '0'), (2025, 7, 3, 3, 'T', 3, 'I')");
    sql("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, Qta) VALUES "
        "(2025, 7, 3, 'S', '~ç~', 1), (2025, 7, 3, 'M', '~ç~', 2)");
    elaboraUnica(V);
    EXPECT_EQ(doc->impegni(gsNomeConn), ImpegniVecchi);
    EXPECT_EQ(RigheQuery(gsNomeConn, QStringLiteral("SELECT RigLiv, FlagStato FROM OrdVenDett ORDER BY RigLiv")),
              (QStringList{"1|0", "2|0", "3|0"}));
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_FALSE(f->caricata());
}

// A row whose commitment cannot be taken out (or posted) stops the deletion (or the header
// change) with the error reported: the row keeps its commitment, the header its charges, the
// lock its stage and the list its row; run again, the step completes.
TEST_P(PassiDocumento, ACommitmentThatFailsStopsTheStepWhichCompletesWhenRunAgain)
{
    // The failing write is named by its number, which is counted as SQLite runs the step (the
    // crash suite covers the server).
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "writes are numbered on SQLite";
    struct Caso {
        const char *stato;
        int guasto;  // the step's write that fails
        QStringList dopo, fine;
    };
    const Caso casi[] = {
        {"6", 1, {"righe 1|5,3|3", "livelli 3|M|2,3|S|1"}, {"righe ", "livelli "}},
        {"6", 7, {"righe 1|5,3|3", "livelli "}, {"righe ", "livelli "}},
        {"V", 1, {"righe 1|0,2|0,3|I"}, {"righe 1|0,2|0,3|0"}},
    };
    for (const Caso &c : casi) {
        const bool cancella = QByteArray(c.stato) == "6";
        documento(V, c.stato, cancella);
        if (!cancella) {
            // Line 3 (with its levels) marked as taken out by the header change; 1 and 2 posted.
            sql("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, Articolo, Qta, FlagStato) VALUES "
                "(2025, 7, 1, 1, 'A', 5, '0'), (2025, 7, 2, 2, 'B', 2, '0'), (2025, 7, 3, 3, 'T', 3, 'I')");
            sql("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, Qta) VALUES "
                "(2025, 7, 3, 'S', '~ç~', 1), (2025, 7, 3, 'M', '~ç~', 2)");
            sql("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli) VALUES "
                "(2025, 'M1', 'A', '~ç~', '~ç~', 5), (2025, 'M1', 'B', '~ç~', '~ç~', 2)");
        }
        const auto righe = [&] {
            const QString q = cancella ? QStringLiteral("Qta") : QStringLiteral("FlagStato");
            QStringList r{QStringLiteral("righe ") +
                          RigheQuery(gsNomeConn, QStringLiteral("SELECT RigLiv, %1 FROM OrdVenDett ORDER BY RigLiv").arg(q)).join(',')};
            if (cancella)
                r << doc->fotografia(gsNomeConn).at(1);
            return r;
        };
        apri(V);
        // The window's claim of the lock is the first write, before the step's own.
        DbConn.ImpostaGuasto(gsNomeConn, 1 + c.guasto);
        elabora(0);
        DbConn.TogliGuasto(gsNomeConn);
        EXPECT_EQ(righe(), c.dopo) << c.stato << " " << c.guasto;
        EXPECT_TRUE(msg->haMostrato(QStringLiteral("Errore(3146)"))) << msg->tuttiITesti().join('|').toStdString();
        EXPECT_EQ(griglia().rowCount(), 1);
        // What is still there is posted, what went went with its commitment.
        const QStringList dopo = doc->fotografia(gsNomeConn);
        EXPECT_EQ(dopo.filter(QStringLiteral("lock ")), QStringList{QStringLiteral("lock ") + doc->config().tipoLock +
                                                                    QStringLiteral("|") + QString::fromLatin1(c.stato)});
        if (cancella) {
            EXPECT_TRUE(dopo.contains(QStringLiteral("testata 7")));
            EXPECT_TRUE(dopo.contains(QStringLiteral("spese 1")));
        }

        msg->azzera();
        elabora(0);
        EXPECT_EQ(righe(), c.fine);
        const QStringList fine = doc->fotografia(gsNomeConn);
        EXPECT_EQ(fine.mid(4), (cancella ? QStringList{"impegni ", "testata ", "spese ", "lock "}
                                         : QStringList{"impegni A|~ç~|5,B|~ç~|2,T|M|2,T|S|1", "testata 7", "spese 1", "lock "}))
            << fine.join('\n').toStdString();
        EXPECT_FALSE(f->caricata());
        f.reset();
    }
}

// An order that this program's load left at its first stage, its run ended: the window removes it
// whole (staged rows, charges, header, lock and its entry among the loaded orders), so that the
// file loaded again loads it anew. An editing lock at the same stage keeps the document.
TEST_P(PassiDocumento, AnOrderTheLoadLeftIsRemovedWhole)
{
    documento(V, "", false);
    sql("INSERT INTO CaricoOrdFile (Impronta, Ordine, Anno, NumRif, NomeFile) VALUES ('x', 1, 2025, 7, 'ordini.ord')");
    QString marca;
    {
        MarcaEsecuzione run(gsNomeConn);
        marca = run.testo();
    }
    sql(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione, Varie, PadreTipo, PadreAnno, "
                       "PadreNumReg) VALUES ('O', 2025, 7, 'mario', '0', 'O', %1, '', 0, 0)")
            .arg(UtilLib.SqlVal(Variant(marca), 8)));
    elaboraUnica(V);
    EXPECT_EQ(doc->fotografia(gsNomeConn), (QStringList{"righe ", "livelli ", "righe app ", "livelli app ", "impegni ",
                                                        "testata ", "spese ", "lock "}))
        << msg->tuttiITesti().join('|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile")), 0);
    EXPECT_FALSE(f->caricata());
}

ORV_SU_OGNI_MOTORE(PassiDocumento);

}  // namespace
