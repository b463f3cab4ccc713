// Two recovery windows listing the same lock left behind: the first to start working on it claims
// it with its own liveness mark, so the other finds the work in progress and leaves it alone; once
// the first window's work on the row ends without finishing, the lock is left behind again and
// the other window may recover it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>

#include "platform/db/vita_esecuzione.h"
#include "recovery/ambiente_ripristino.h"
#include "recovery/figlio_pronto.h"

namespace {

class PresaLock : public AmbienteRipristino {
protected:
    QString varie(const char *tipo, int anno, int numero)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("SELECT Varie FROM LockGest WHERE Tipo = '%1' AND Anno = %2 AND "
                                                   "NumReg = %3")
                                        .arg(QString::fromLatin1(tipo))
                                        .arg(anno)
                                        .arg(numero),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const QString v = rs.RsVuoto(k) ? QStringLiteral("<assente>") : rs.LeggiCampo(k, QStringLiteral("Varie")).text();
        rs.ChiudiRs(k);
        return v;
    }
    void scriviVarie(const char *tipo, int anno, int numero, const QString &v)
    {
        sql(QStringLiteral("UPDATE LockGest SET Varie = %1 WHERE Tipo = '%2' AND Anno = %3 AND NumReg = %4")
                .arg(v.isNull() ? QStringLiteral("NULL") : UtilLib.SqlVal(Variant(v), 8), QString::fromLatin1(tipo))
                .arg(anno)
                .arg(numero));
    }
    // The order 7 of luigi's, left behind at its first stage, with the movement it was saving.
    void ordineConMovimento()
    {
        lock("O", 2025, 7, "luigi", "0", "O");
        lock("M", 2025, 11, "luigi", "1", "O", "O", 2025, 7);
        scriviVarie("M", 2025, 11, QStringLiteral("2025-7"));
    }
    // The cells of the only listed row, as a window shows them.
    CelleRiga celleListate()
    {
        apri(Famiglia::Vendite);
        EXPECT_EQ(griglia().rowCount(), 1);
        const CelleRiga c = griglia().rowCount() > 0 ? f->celleRiga(0) : CelleRiga{};
        f->Unload();
        return c;
    }
    // A step that finishes the work: releases the lock it re-read.
    static void finisce(RipristinoLock &r, int &finiti)
    {
        if (!r.LeggiRecLockOrd(r.msGestione)) {
            r.miNonEseguito = 1;
            return;
        }
        ++finiti;
        SbloccaDatiCerto(r.msRsLockPadre, QStringLiteral("O"), 2025, 7);
        SbloccaDatiCerto(r.msRsLockMov, QStringLiteral("M"), 2025, 11);
    }

    std::unique_ptr<QProcess> avviaPresa()
    {
        return AvviaFiglioPronto("ORV_PRESA_FIGLIO_DB", db->nomeDb(), "PresaLockFiglio.*");
    }
};

TEST_P(PresaLock, ALockAWindowIsRecoveringIsLeftAloneByAnotherWindowUntilTheFirstStops)
{
    ordineConMovimento();
    const CelleRiga celle = celleListate();
    ASSERT_EQ(celle.value(ColonneElenco::TipoMov), QStringLiteral("M"));

    int finiti = 0;
    int chiamate = 0;
    std::optional<EsitoElabora> esitoSecondo;
    QString varieOrdine, varieMov;
    QStringList messaggiSecondo;
    ImpostaPasso(Passo::DocCrea, [&](RipristinoLock &r) {
        if (++chiamate > 1)
            return finisce(r, finiti);
        // The first window, at work on the row: its own claim does not stop its own re-read.
        EXPECT_TRUE(r.LeggiRecLockOrd(r.msGestione)) << msg->testi().join('|').toStdString();
        varieOrdine = varie("O", 2025, 7);
        varieMov = varie("M", 2025, 11);
        // Meanwhile the second window works on the row it listed when both were opened.
        msg->azzera();
        RipristinoLock secondo(Famiglia::Vendite);
        esitoSecondo = secondo.Elabora(celle);
        messaggiSecondo = msg->testi();
        // The first one stops without finishing (a failure, a cancel): the lock stays.
        r.miNonEseguito = 1;
    });

    {
        RipristinoLock primo(Famiglia::Vendite);
        msg->rispondi({1, 1});  // luigi's: take it over; the second window's notice
        EXPECT_EQ(primo.Elabora(celle), EsitoElabora::NonEseguito);
    }
    ASSERT_EQ(chiamate, 1) << "the second window ran the step on a lock being recovered";
    ASSERT_TRUE(esitoSecondo);
    EXPECT_EQ(*esitoSecondo, EsitoElabora::NonEseguito);
    EXPECT_EQ(messaggiSecondo, QStringList{MsgLockInVita(QStringLiteral("luigi"))});
    // Both locks carried the first window's mark, the movement's own text kept before it.
    EXPECT_TRUE(varieOrdine.startsWith(QStringLiteral("Esec:"))) << varieOrdine.toStdString();
    EXPECT_EQ(varieMov, TestoConMarca(QStringLiteral("2025-7"), varieOrdine));
    EXPECT_EQ(TestoSenzaMarca(varie("M", 2025, 11)), QStringLiteral("2025-7"));
    EXPECT_EQ(locks(), (QStringList{QStringLiteral("M 2025 11 luigi 1 O"), QStringLiteral("O 2025 7 luigi 0 O")}));

    // The first window's mark died with its work on the row: the lock is left behind again.
    apri(Famiglia::Vendite);
    ASSERT_EQ(griglia().rowCount(), 1);
    f->Unload();
    msg->azzera();
    {
        RipristinoLock secondo(Famiglia::Vendite);
        msg->rispondi({1});
        EXPECT_EQ(secondo.Elabora(celle), EsitoElabora::Eseguito) << msg->testi().join('|').toStdString();
    }
    EXPECT_EQ(finiti, 1);
    EXPECT_TRUE(locks().isEmpty());
}

TEST_P(PresaLock, AWindowClaimedByAnotherProgramIsNotRecoveredUntilThatProgramIsGone)
{
    lock("O", 2025, 7, "luigi", "0", "O");
    const CelleRiga celle = celleListate();
    int finiti = 0;
    ImpostaPasso(Passo::DocCrea, [&finiti](RipristinoLock &r) { finisce(r, finiti); });

    auto figlio = avviaPresa();
    const QString presa = varie("O", 2025, 7);
    EXPECT_TRUE(presa.startsWith(QStringLiteral("Esec:"))) << presa.toStdString();
    {
        RipristinoLock r(Famiglia::Vendite);
        msg->rispondi({1, 1});
        EXPECT_EQ(r.Elabora(celle), EsitoElabora::NonEseguito);
        EXPECT_TRUE(msg->haMostrato(MsgLockInVita(QStringLiteral("luigi")))) << msg->testi().join('|').toStdString();
    }
    EXPECT_EQ(finiti, 0);
    EXPECT_EQ(varie("O", 2025, 7), presa) << "touched nothing";

    figlio->kill();
    figlio->waitForFinished(10000);
    // The server notices the session's end a moment after the process.
    for (int i = 0; i < 100 && StatoEsecuzione(gsNomeConn, presa) == VitaEsecuzione::Viva; ++i)
        QThread::msleep(50);

    msg->azzera();
    {
        RipristinoLock r(Famiglia::Vendite);
        msg->rispondi({1});
        EXPECT_EQ(r.Elabora(celle), EsitoElabora::Eseguito) << msg->testi().join('|').toStdString();
    }
    EXPECT_EQ(finiti, 1);
    EXPECT_TRUE(locks().isEmpty());
}

TEST_P(PresaLock, OfTwoClaimsOfOneReadOnlyOneWins)
{
    lock("O", 2025, 7, "luigi", "0", "O");
    struct Caso {
        QString prima;     // Varie before (a null string: Null)
        QString testo;     // the row's own text the claim keeps
    };
    const QList<Caso> casi{{QString(), {}},
                           {QStringLiteral(""), {}},
                           {QStringLiteral("Esec:5"), {}},
                           {QStringLiteral("2024-11"), QStringLiteral("2024-11")},
                           {QStringLiteral("2024-11;Esec:5"), QStringLiteral("2024-11")}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.prima.isNull() ? std::string("Null") : c.prima.toStdString());
        scriviVarie("O", 2025, 7, c.prima);
        const QString letta = varie("O", 2025, 7);
        MarcaLockRun uno(gsNomeConn, true);
        EXPECT_TRUE(RivendicaLock(QStringLiteral("O"), 2025, 7, letta));
        EXPECT_EQ(varie("O", 2025, 7), TestoConMarca(c.testo, uno.testo()));
        {
            // The other claimant read the same value: it loses, and writes nothing.
            MarcaLockRun due(gsNomeConn, true);
            EXPECT_FALSE(RivendicaLock(QStringLiteral("O"), 2025, 7, letta));
        }
        EXPECT_EQ(varie("O", 2025, 7), TestoConMarca(c.testo, uno.testo()));
        EXPECT_FALSE(RivendicaLock(QStringLiteral("O"), 2025, 8, QString())) << "no such lock";
    }
}

ORV_SU_OGNI_MOTORE(PresaLock);

// The second program of the test above: a window at work on luigi's order, holding its claim.
TEST(PresaLockFiglio, TieneUnaPresa)
{
    const QString nomeDb = qEnvironmentVariable("ORV_PRESA_FIGLIO_DB");
    if (nomeDb.isEmpty())
        GTEST_SKIP() << "run by AWindowClaimedByAnotherProgramIsNotRecoveredUntilThatProgramIsGone";
    gsNomeConn = DbConn.Apri(nomeDb);
    MarcaLockRun marca(gsNomeConn, true);
    if (!RivendicaLock(QStringLiteral("O"), 2025, 7, QString()))
        std::printf("NON PRESO\n");
    std::printf("PRONTO\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

}  // namespace
