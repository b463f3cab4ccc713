// The order load against the things that fooled it: a second run loading the same file while
// the first is alive, a file touched after a crash, a file that repeats another, "&Ok" again
// after a stop, rows a deletion left without their header, files with nothing to load.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "fixture_ordini.h"
#include "impegni_ricalcolati.h"
#include "orderload/scrittura_ordine.h"
#include "support/interruzioni.h"

namespace {

class CaricaRipresaTest : public DbOrdini {
protected:
    QStringList descrizioni()
    {
        return RigheQuery(nome, QStringLiteral("SELECT Descrizione FROM OrdVenTest ORDER BY Descrizione"));
    }
    static QByteArray leggi(const QString &f)
    {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void scrivi(const QString &f, const QByteArray &dati)
    {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(dati);
    }
};

// While one run writes the second order of a file, a second run loads the same file: it must
// not take the first run's order for one a crash left (and remove it), but stop with a word.
TEST_P(CaricaRipresaTest, ASecondRunNeverRemovesTheOrderALiveRunIsWriting)
{
    const QString f = file(QStringLiteral("stesso.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    CaricaOrdini secondo;
    bool esitoSecondo = true;
    bool fatto = false;
    c().Eventi = [&] {
        if (!fatto && carica->Ordine.mlNumRifOrd == 2 && carica->Ordine.mlRigDett == 1) {
            fatto = true;
            messaggi.rispondi({1, 1, 1});  // "Sì" to whatever is asked
            secondo.miStatoElab = 1;
            esitoSecondo = secondo.EseguiLista(f);
        }
    };
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_TRUE(fatto);
    EXPECT_FALSE(esitoSecondo);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("in caricamento da un'altra elaborazione")));
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("rimasto a metà")));
    EXPECT_EQ(descrizioni(), QStringList({"due", "uno"}));
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 2);
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile")), 2);
    nienteInSospeso();
    impegniGiusti();
}

// Two runs start the same file at once: the second looks its first order up before the first
// run writes it, and meets the first run's journal entry at its header. It hears which orders
// were already in, never a duplicate-key error, and nothing is loaded twice.
TEST_P(CaricaRipresaTest, TwoRunsStartingTogetherNeverShowADuplicateKeyError)
{
    const QString f = file(QStringLiteral("insieme.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    CaricaOrdini primo;
    bool fatto = false;
    c().Eventi = [&] {
        // The second run has read its first header and is about to write it.
        if (!fatto && carica->miFaseFile == FaseFileOrd::Caricamento && carica->Ordine.mlNumRifOrd == 0) {
            fatto = true;
            primo.miStatoElab = 1;
            EXPECT_TRUE(primo.EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
        }
    };
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_TRUE(fatto);
    for (const QString &testo : messaggi.tuttiITesti()) {
        EXPECT_FALSE(testo.contains(QStringLiteral("3022"))) << testo.toStdString();
        EXPECT_FALSE(testo.startsWith(QStringLiteral("Errore("))) << testo.toStdString();
    }
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ordini già caricati, non caricati di nuovo:\r\nAnno 2024 Numero 1 "
                                                   "dal file insieme.ord\r\nAnno 2024 Numero 2 dal file insieme.ord")));
    EXPECT_EQ(descrizioni(), QStringList({"due", "uno"}));
    nienteInSospeso();
    EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral(".old")));
    EXPECT_FALSE(QFileInfo::exists(f));
}

// After a crash the user touches the file (a blank line between the orders, another after the
// last) before loading it again: the order already in is known all the same, the half-written
// one is removed and loaded whole.
TEST_P(CaricaRipresaTest, AFileTouchedAfterACrashLoadsEachOrderOnce)
{
    const QString f = file(QStringLiteral("toccato.ord"));
    const QStringList uno = OrdineProva(QStringLiteral("uno")), due = OrdineProva(QStringLiteral("due"));
    ScriviFileOrdini(f, uno + due);
    caduta(f);
    ScriviFileOrdini(f, uno + QStringList{QString()} + due + QStringList{QString()});

    messaggi.rispondi({1});  // remove it and load it again
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("L'ordine Anno 2024 Numero 2 di questo file è rimasto a metà")));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Anno 2024 Numero 1 dal file toccato.ord")));
    EXPECT_EQ(descrizioni(), QStringList({"due", "uno"}));
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 2);
    nienteInSospeso();
    impegniGiusti();
}

// The half-written order itself was changed in the file (another quantity): it is still
// removed, and the order is loaded as the file now says.
TEST_P(CaricaRipresaTest, TheCrashedOrderIsRemovedEvenWhenItsRecordsChanged)
{
    const QString f = file(QStringLiteral("cambiato.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    caduta(f);
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due"), QStringLiteral("9")));

    messaggi.rispondi({1});
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_EQ(descrizioni(), QStringList({"due", "uno"}));
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE Descrizione = 'due' AND Qta = 9")), 1);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4);
    nienteInSospeso();
    impegniGiusti();
}

// A later file that says what an earlier one said: its orders are passed over, and the user
// hears which, and from which file they were loaded.
TEST_P(CaricaRipresaTest, AFileRepeatingAnEarlierOneNamesTheOrdersItPassedOver)
{
    const QStringList righe = OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due"));
    ScriviFileOrdini(file(QStringLiteral("lunedi.ord")), righe);
    ASSERT_TRUE(c().EseguiLista(file(QStringLiteral("lunedi.ord"))));
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
    ScriviFileOrdini(file(QStringLiteral("martedi.ord")), righe);
    EXPECT_TRUE(c().EseguiLista(file(QStringLiteral("martedi.ord"))));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ordini già caricati, non caricati di nuovo:\r\nAnno 2024 Numero 1 "
                                                   "dal file lunedi.ord\r\nAnno 2024 Numero 2 dal file lunedi.ord")));
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 2);
}

// "&Ok" again in the same window after a stop or a failed file: the file loads, and the order
// that meanwhile took the number the interrupted order had is another user's, never removed.
TEST_P(CaricaRipresaTest, OkAgainAfterAStopOrAFailureRemovesNoOtherOrder)
{
    for (const bool fallito : {false, true}) {
        SCOPED_TRACE(fallito ? "failed file" : "stop");
        esegui(QStringLiteral("DELETE FROM OrdVenTest"));
        esegui(QStringLiteral("DELETE FROM OrdVenDett"));
        esegui(QStringLiteral("DELETE FROM OrdVenLiv"));
        esegui(QStringLiteral("DELETE FROM OrdVenSpese"));
        esegui(QStringLiteral("DELETE FROM CaricoOrdFile"));
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        carica.reset();
        messaggi.azzera();
        const QString f = file(fallito ? QStringLiteral("rotto.ord") : QStringLiteral("stop.ord"));
        ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
        c().Eventi = [this, fallito] {
            if (carica->Ordine.mlNumRifOrd == 2 && carica->Ordine.mlRigDett == 1) {
                if (fallito)
                    throw VbError(ErrNum::ServerCallFailed, QStringLiteral("scrittura non riuscita"));
                carica->miStatoElab = 2;
            }
        };
        EXPECT_FALSE(c().EseguiLista(f));
        ASSERT_EQ(descrizioni(), QStringList({"uno"}));
        // Another user's order takes number 2 meanwhile.
        const QString g = file(fallito ? QStringLiteral("altro2.ord") : QStringLiteral("altro1.ord"));
        ScriviFileOrdini(g, OrdineProva(fallito ? QStringLiteral("altrui2") : QStringLiteral("altrui1")));
        {
            CaricaOrdini altro;
            altro.miStatoElab = 1;
            ASSERT_TRUE(altro.EseguiLista(g));
        }
        ASSERT_EQ(conta(QStringLiteral("OrdVenTest WHERE NumRif = 2 AND Descrizione LIKE 'altrui%'")), 1);
        messaggi.azzera();
        carica->Eventi = nullptr;
        carica->miStatoElab = 1;
        EXPECT_TRUE(carica->EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("non aperto")));
        EXPECT_EQ(conta(QStringLiteral("OrdVenTest WHERE NumRif = 2 AND Descrizione LIKE 'altrui%'")), 1);
        EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 3);
        EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 6);
        nienteInSospeso();
        impegniGiusti();
    }
}

// The removal of an interrupted order, as the recovery calls it: refused while the run that
// writes the order is alive, done once that run has ended.
TEST_P(CaricaRipresaTest, RemovalOfAnInterruptedOrderWaitsForItsRunToEnd)
{
    const QString f = file(QStringLiteral("recupero.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    bool rifiutata = false;
    c().Eventi = [&] {
        if (carica->Ordine.mlNumRifOrd == 2 && carica->Ordine.mlRigDett == 1 && !rifiutata) {
            EXPECT_EQ(VitaLockDati(QStringLiteral("O"), 2024, 2), VitaLock::Viva);
            rifiutata = !RimuoviOrdineInterrotto(2024, 2);
            EXPECT_EQ(conta(QStringLiteral("OrdVenTest WHERE NumRif = 2")), 1);
        }
    };
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_TRUE(rifiutata);
    EXPECT_EQ(descrizioni(), QStringList({"due", "uno"}));

    const QString g = file(QStringLiteral("caduto.ord"));
    ScriviFileOrdini(g, OrdineProva(QStringLiteral("tre")) + OrdineProva(QStringLiteral("quattro")));
    c().Eventi = [this] {
        if (carica->Ordine.mlNumRifOrd == 4 && carica->Ordine.mlRigDett == 1)
            throw std::runtime_error("crash");
    };
    EXPECT_THROW(c().EseguiLista(g), std::runtime_error);
    carica.reset();
    goRsLock.reset();
    EXPECT_EQ(VitaLockDati(QStringLiteral("O"), 2024, 4), VitaLock::Finita);
    EXPECT_TRUE(RimuoviOrdineInterrotto(2024, 4)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_EQ(descrizioni(), QStringList({"due", "tre", "uno"}));
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile")), 3);
    nienteInSospeso();
    impegniGiusti();
}

// A number whose lines, levels or charges are still there (their header deleted) is passed over:
// a new order never takes rows it did not write.
TEST_P(CaricaRipresaTest, ANewOrderNeverTakesOverRowsLeftWithoutTheirHeader)
{
    esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, Articolo, Qta) VALUES (2024, 1, 1, 1, 'A3', 4)"));
    esegui(QStringLiteral("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa) VALUES (2024, 2, 1, 'TR')"));
    esegui(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, Qta) VALUES (2024, 3, 1, 'S', 'ROSSO', 1)"));
    const QString f = file(QStringLiteral("orfani.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")));
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_EQ(valore(QStringLiteral("SELECT NumRif FROM OrdVenTest"), "NumRif").toLong(), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE NumRif = 1 AND Qta = 4")), 1) << "the orphan line stays as it was";
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese WHERE NumRif = 4")), 1) << "the order has its own charge only";
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese WHERE NumRif = 2")), 1);
    nienteInSospeso();
}

// Files with nothing to load are reported and keep their names: one of random bytes, one of
// plain text, and an order file whose table file is there but cannot be read.
TEST_P(CaricaRipresaTest, FilesWithNothingToLoadAreReportedAndKeepTheirNames)
{
    const QString casuale = file(QStringLiteral("casuale.ord"));
    QByteArray byte;
    for (int i = 0; i < 4096; ++i)
        byte.append(char((i * 7919 + 13) % 256));
    scrivi(casuale, byte);
    const QString testo = file(QStringLiteral("lettera.ord"));
    scrivi(testo, "Gentile cliente,\r\nin allegato il listino.\r\nCordiali saluti\r\n");
    for (const QString &f : {casuale, testo}) {
        messaggi.azzera();
        EXPECT_FALSE(c().EseguiLista(f)) << f.toStdString();
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral(" non contiene ordini da caricare")))
            << messaggi.tuttiITesti().join('|').toStdString();
        EXPECT_TRUE(QFileInfo::exists(f));
        EXPECT_FALSE(QFileInfo::exists(f + QStringLiteral(".old")));
    }

    const QString ordini = file(QStringLiteral("web.ord"));
    ScriviFileOrdini(ordini, OrdineProva(QStringLiteral("uno")));
    ASSERT_TRUE(QDir(cartella.path()).mkdir(QStringLiteral("webTab.ord")));  // there, and not a file to read
    messaggi.azzera();
    EXPECT_FALSE(c().EseguiLista(ordini));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Impossibile leggere il file ") + file(QStringLiteral("webTab.ord"))))
        << messaggi.tuttiITesti().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(ordini));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("webTab.ord.old"))));
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 0);
}

constexpr int OrdiniPerFile = 6;

QString descrizione(int file, int ordine) { return QStringLiteral("f%1o%2").arg(file).arg(ordine); }

// Several programs load at once, each a file of its own or all the same file: every order is in
// once under a number of its own, nothing stays locked, staged or half-written, the commitments
// equal a recompute, and every file ends up renamed.
TEST_P(CaricaRipresaTest, SeveralProgramsLoadingAtOnceLoadEveryOrderOnce)
{
    struct Caso {
        int programmi;
        bool stessoFile;
    };
    for (const Caso caso : {Caso{2, true}, Caso{4, true}, Caso{2, false}, Caso{4, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 programs, %2").arg(caso.programmi).arg(caso.stessoFile ? "same file" : "own files").toStdString());
        for (const char *t : {"OrdVenTest", "OrdVenDett", "OrdVenLiv", "OrdVenSpese", "CaricoOrdFile", "ArticoliProg"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        QTemporaryDir dir;
        const int file = caso.stessoFile ? 1 : caso.programmi;
        QStringList percorsi;
        QStringList attese;
        for (int i = 1; i <= file; ++i) {
            QStringList righe;
            for (int o = 1; o <= OrdiniPerFile; ++o) {
                righe << OrdineProva(descrizione(i, o), QString::number(o));
                attese << descrizione(i, o);
            }
            percorsi << dir.filePath(QStringLiteral("p%1.ord").arg(i));
            ScriviFileOrdini(percorsi.back(), righe);
        }
        std::vector<std::unique_ptr<QProcess>> figli;
        for (int p = 0; p < caso.programmi; ++p) {
            auto processo = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ORV_RIPRESA_FIGLIO_DB"), db->nomeDb());
            env.insert(QStringLiteral("ORV_RIPRESA_FIGLIO_FILE"), percorsi[p % file]);
            processo->setProcessEnvironment(env);
            processo->setProcessChannelMode(QProcess::MergedChannels);
            processo->start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=CaricaRipresaFiglio.*")});
            figli.push_back(std::move(processo));
        }
        int riusciti = 0;
        for (auto &processo : figli) {
            ASSERT_TRUE(processo->waitForFinished(240000));
            const QString uscita = QString::fromUtf8(processo->readAll());
            EXPECT_EQ(processo->exitCode(), 0) << uscita.toStdString();
            EXPECT_FALSE(uscita.contains(QStringLiteral("Errore("))) << uscita.toStdString();
            if (uscita.contains(QStringLiteral("ESITO 1")))
                ++riusciti;
        }
        if (caso.stessoFile)
            EXPECT_GE(riusciti, 1);
        else
            EXPECT_EQ(riusciti, caso.programmi);
        attese.sort();
        QStringList caricate = RigheQuery(nome, QStringLiteral("SELECT Descrizione FROM OrdVenTest"));
        caricate.sort();
        EXPECT_EQ(caricate, attese) << "each order once";
        EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(DISTINCT NumRif) FROM OrdVenTest")), attese.size());
        EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 2 * attese.size());
        EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 2 * attese.size());
        EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), attese.size());
        EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile")), attese.size());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
        impegniGiusti();
        for (const QString &f : percorsi) {
            EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral(".old"))) << f.toStdString();
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        }
    }
}

// The program of the test above: loads the file it is given into the database it is given, as
// the order-loading window would, answering "Sì" to any question; prints its result.
TEST(CaricaRipresaFiglio, CaricaIlFileIndicato)
{
    const QString nomeDb = qEnvironmentVariable("ORV_RIPRESA_FIGLIO_DB");
    if (nomeDb.isEmpty())
        GTEST_SKIP() << "run by SeveralProgramsLoadingAtOnceLoadEveryOrderOnce";
    QStringList testi;
    const bool esito = CaricaComeAltroProgramma(nomeDb, qEnvironmentVariable("ORV_RIPRESA_FIGLIO_FILE"), false, testi);
    std::printf("ESITO %d\n", esito ? 1 : 0);
    for (const QString &testo : testi)
        std::printf("MESSAGGIO %s\n", qPrintable(testo));
}

ORV_CARICAMENTO_SU_OGNI_MOTORE(CaricaRipresaTest);

}  // namespace
