// The creation run and another program on the same company: an open purchase order the run
// found is held by another user's goods receipt, which receives it whole while the run waits for
// its lock. Once the run holds the order it reads it again, finds it no longer open and leaves it
// as the receipt left it: the quote's line goes into a new order.
#include <QByteArray>
#include <QElapsedTimer>
#include <cstdio>
#include <iostream>
#include <string>

#include "crea_acq_prova.h"
#include "recovery/figlio_pronto.h"
#include "support/interruzioni.h"

namespace {

class CreaAcqConcorrenza : public CreaAcqDb {};

TEST_P(CreaAcqConcorrenza, AnOrderReceivedWhileTheRunWaitedForItsLockIsLeftAlone)
{
    inserisciCampi(QStringLiteral("OrdAcqTes"),
                   {{"Anno", int16_t(2024)}, {"NumRif", int32_t(4)}, {"DataRif", VbDate::fromYmd(2024, 2, 1)},
                    {"FattDocumento", "OA"}, {"GruppoFor", "40"}, {"MastroFor", "01"}, {"ContoFor", "0001"},
                    {"RagOrd", "S"}, {"MagazzDest", "M1"}, {"Iva", "22"}, {"Pagamento", "RD"}, {"PrezziIvati", "N"},
                    {"ScontoPag", "N"}, {"Banca", "B1"}, {"Moneta", "Euro"}, {"Listino", "LA"},
                    {"Nota", "Consegnare al mattino"}});
    inserisci("OrdAcqDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(4)}, {"RigDet", int32_t(1)},
                             {"RigLiv", int32_t(1)}, {"TipoRiga", "A"}, {"Omaggio", "N"}, {"Articolo", "A2"},
                             {"Qta", 1.0}, {"ValTotale", 4.0}, {"Iva", "22"}});
    riga(1, "A1", 2);

    // bruno's receipt holds order 4 until it is told to go on, then receives it and lets it go.
    auto ricevimento = AvviaFiglioPronto("ORV_RICEVIMENTO_FIGLIO_DB", db->nomeDb(), "CreaAcqRicevimentoFiglio.*");
    bool ricevuto = false;
    messaggi.mentreMostra = [&](const QString &testo) {
        if (testo != QStringLiteral("Fattura in uso da bruno") || ricevuto)
            return;
        ricevimento->write("VAI\n");
        ricevimento->waitForBytesWritten(5000);
        QByteArray uscita;
        QElapsedTimer t;
        t.start();
        while (!uscita.contains("FATTO") && t.elapsed() < 30000 && ricevimento->state() == QProcess::Running) {
            ricevimento->waitForReadyRead(200);
            uscita += ricevimento->readAllStandardOutput();
        }
        ricevuto = uscita.contains("FATTO");
    };
    messaggi.rispondi({1});  // "Riprova"
    const Esito e = crea(consegna(1));
    messaggi.mentreMostra = nullptr;
    ricevimento->waitForFinished(10000);

    ASSERT_TRUE(ricevuto) << ricevimento->readAllStandardError().toStdString();
    EXPECT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(e.numErrori, 0) << qPrintable(e.errori);
    // Order 4 as the receipt left it: no new line, its note and state untouched.
    const QString o = QStringLiteral("Select * from OrdAcqTes Where Anno = 2024 AND NumRif = 4");
    EXPECT_EQ(conta(QStringLiteral("Select * from OrdAcqDett Where NumRif = 4")), 1);
    EXPECT_EQ(valore(o, QStringLiteral("Nota")).text(), QStringLiteral("Consegnare al mattino"));
    EXPECT_EQ(valore(o, QStringLiteral("Stato")).text(), QStringLiteral("E"));
    // The quote's line in a new order, with its note; nothing left locked.
    EXPECT_EQ(acquistato(1, "NumRif").toLong(), 5);
    EXPECT_EQ(valore(QStringLiteral("Select * from OrdAcqTes Where Anno = 2024 AND NumRif = 5"), QStringLiteral("Nota"))
                  .text(),
              QStringLiteral("Generato da prev. (rif.): 1/2024"));
    EXPECT_DOUBLE_EQ(ordinato("A1"), 2);
    EXPECT_EQ(flag(1), QStringLiteral("4"));
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("Select Tipo, NumReg, Utente from LockGest")), QStringList{});
}

ORV_SU_OGNI_MOTORE(CreaAcqConcorrenza);

// The second program of the test above: bruno's goods receipt of order 4, holding the order's
// lock; told to go on, it receives the order whole and releases the lock.
TEST(CreaAcqRicevimentoFiglio, RiceveLOrdine4)
{
    const QString nomeDb = qEnvironmentVariable("ORV_RICEVIMENTO_FIGLIO_DB");
    if (nomeDb.isEmpty())
        GTEST_SKIP() << "run by AnOrderReceivedWhileTheRunWaitedForItsLockIsLeftAlone";
    const QString c = DbConn.Apri(nomeDb);
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione) VALUES "
                                       "('A', 2024, 4, 'bruno', '0', '6')"));
    std::printf("PRONTO\n");
    std::fflush(stdout);
    std::string riga;
    std::getline(std::cin, riga);
    DbConn.EseguiSql(c, QStringLiteral("UPDATE OrdAcqDett SET QtaEvasa = Qta, StatoRiga = 'E' WHERE Anno = 2024 AND "
                                       "NumRif = 4"));
    DbConn.EseguiSql(c, QStringLiteral("UPDATE OrdAcqTes SET Stato = 'E' WHERE Anno = 2024 AND NumRif = 4"));
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'A' AND Anno = 2024 AND NumReg = 4"));
    std::printf("FATTO\n");
    std::fflush(stdout);
    DbConn.Chiudi(c);
}

}  // namespace
