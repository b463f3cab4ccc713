// The save of a document from its staging tables: the lock stages, the plain copy, the move with
// its commitments, and saves interrupted at every write by the database layer's fault hook,
// which leave a state that the save matching the lock's stage completes, commitments posted once.
#include <gtest/gtest.h>

#include <QSet>

#include "commitments/com_lock.h"
#include "db_documenti.h"
#include "documents/doc_app.h"
#include "platform/db/dbrs.h"
#include "startup/avvio_globali.h"

namespace {

struct Famiglia {
    const char *nome, *tes, *dett, *liv, *tipo, *colonnaQta;
};
const Famiglia OrdiniVendita{"ordini", "OrdVenTest", "OrdVenDett", "OrdVenLiv", "O", "QtaImpCli"};
const Famiglia Preventivi{"preventivi", "PreVenTest", "PreVenDett", "PreVenLiv", "P", "QtaImpCli"};
const Famiglia OrdiniAcquisto{"ordini fornitori", "OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "A", "QtaOrdFor"};

class SalvaDaAppoggio : public DbDocumenti {
protected:
    void SetUp() override
    {
        DbDocumenti::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2025"));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        esegui(QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag, LivGruppo1) VALUES ('A', 'S', NULL), "
                              "('B', 'S', NULL), ('T', 'S', 'TG')"));
        famiglia(OrdiniVendita);
    }
    void TearDown() override
    {
        goRsLock.reset();
        DbDocumenti::TearDown();
    }
    void famiglia(const Famiglia &f)
    {
        fam = f;
        gsTabTes = QString::fromLatin1(f.tes);
        gsTabDett = QString::fromLatin1(f.dett);
        gsTabLiv = QString::fromLatin1(f.liv);
        gsTabDettApp = gsTabDett + QStringLiteral("App");
        gsTabLivApp = gsTabLiv + QStringLiteral("App");
        gsTipoDoc = QString::fromLatin1(f.tipo);
    }
    // Staged lines: A 5, T with levels S 1 and M 2; or (nuove) A 3, B 2, T with level M 4.
    void metti(const QString &dett, const QString &liv, bool nuove)
    {
        const QString righe = nuove ? QStringLiteral("(2025, 7, 1, 1, 'A', 3), (2025, 7, 2, 2, 'B', 2), (2025, 7, 3, 3, 'T', 4)")
                                    : QStringLiteral("(2025, 7, 1, 1, 'A', 5), (2025, 7, 3, 2, 'T', 3)");
        const QString livelli = nuove ? QStringLiteral("(2025, 7, 3, 'M', '~ç~', 4)")
                                      : QStringLiteral("(2025, 7, 3, 'S', '~ç~', 1), (2025, 7, 3, 'M', '~ç~', 2)");
        esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet, Articolo, Qta) VALUES ").arg(dett) + righe);
        esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2, Qta) VALUES ").arg(liv) + livelli);
    }
    // The document as it stands before the save: its old rows real and posted, the new ones staged,
    // its lock taken at stage "0".
    void prepara()
    {
        for (const QString &tab : {gsTabDett, gsTabLiv, gsTabDettApp, gsTabLivApp, gsTabTes, QStringLiteral("ArticoliProg"),
                                   QStringLiteral("LockGest")})
            esegui(QStringLiteral("DELETE FROM ") + tab);
        esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, MagazzProv, MagazzDest) VALUES (2025, 7, 'M1', 'M1')").arg(gsTabTes));
        metti(gsTabDettApp, gsTabLivApp, false);
        goRsLock.reset();
        prendiLock();
        ASSERT_TRUE(AggiornaDocDaApp(2025, 7, true, true, recLock, true)) << messaggi.testi().join('\n').toStdString();
        SbloccaDati(recLock, true);
        prendiLock();
        metti(gsTabDettApp, gsTabLivApp, true);
        messaggi.azzera();
    }
    void prendiLock()
    {
        recLock.clear();
        bool nuovo = true;
        QString utente, gestione = QString::fromLatin1(fam.tipo), varie;
        ASSERT_EQ(LockDati(QStringLiteral("0"), gsTipoDoc, 2025, 7, nuovo, false, recLock, QStringLiteral("Il movimento"),
                           utente, gestione, varie),
                  EsitoLock::Preso);
    }
    QString stato()
    {
        const QStringList r = righeDi(QStringLiteral("SELECT Stato FROM LockGest WHERE Anno = 2025 AND NumReg = 7"));
        return r.isEmpty() ? QStringLiteral("(nessun lock)") : r.front();
    }
    QStringList righe(const QString &tab)
    {
        return righeDi(QStringLiteral("SELECT RigLiv, Qta FROM %1 WHERE Anno = 2025 AND NumRif = 7 ORDER BY RigLiv").arg(tab));
    }
    QStringList livelli(const QString &tab)
    {
        return righeDi(
            QStringLiteral("SELECT RigLiv, Livello1, Qta FROM %1 WHERE Anno = 2025 AND NumRif = 7 ORDER BY RigLiv, Livello1").arg(tab));
    }
    // The committed (or ordered) quantities of every article and level of the year, not 0.
    QStringList progressivi()
    {
        return righeDi(QStringLiteral("SELECT Articolo, Livello1, %1 FROM ArticoliProg WHERE Anno = 2025 AND %1 <> 0 "
                                      "ORDER BY Articolo, Livello1")
                           .arg(QLatin1String(fam.colonnaQta)));
    }

    Famiglia fam = OrdiniVendita;
    QString recLock;
};

TEST_P(SalvaDaAppoggio, SpostamentoConImpegniPerOgniFamiglia)
{
    for (const Famiglia &f : {OrdiniVendita, Preventivi, OrdiniAcquisto}) {
        famiglia(f);
        prepara();
        EXPECT_EQ(progressivi(), (QStringList{"A|~ç~|5", "T|M|2", "T|S|1"})) << f.nome;
        ASSERT_TRUE(AggiornaDocDaApp(2025, 7, true, true, recLock, true)) << f.nome;
        EXPECT_EQ(stato(), QStringLiteral("8")) << f.nome;
        EXPECT_EQ(righe(gsTabDett), (QStringList{"1|3", "2|2", "3|4"})) << f.nome;
        EXPECT_EQ(livelli(gsTabLiv), QStringList{"3|M|4"}) << f.nome;
        EXPECT_TRUE(righe(gsTabDettApp).isEmpty()) << f.nome;
        EXPECT_TRUE(livelli(gsTabLivApp).isEmpty()) << f.nome;
        EXPECT_EQ(progressivi(), (QStringList{"A|~ç~|3", "B|~ç~|2", "T|M|4"})) << f.nome;
        EXPECT_TRUE(messaggi.tuttiITesti().isEmpty()) << f.nome << ": " << messaggi.tuttiITesti().join('\n').toStdString();
    }
}

TEST_P(SalvaDaAppoggio, CopiaSemplice)
{
    prepara();
    const QStringList prima = progressivi();
    // Existing rows deleted at stage "B", staged rows copied at "8" and left in place; the
    // commitments are not touched.
    ASSERT_TRUE(AggiornaDocDaApp(2025, 7, false, true, recLock, false));
    EXPECT_EQ(stato(), QStringLiteral("8"));
    EXPECT_EQ(righe(gsTabDett), (QStringList{"1|3", "2|2", "3|4"}));
    EXPECT_EQ(livelli(gsTabLiv), QStringList{"3|M|4"});
    EXPECT_EQ(righe(gsTabDettApp), righe(gsTabDett));
    EXPECT_EQ(progressivi(), prima);

    // Neither undo nor delete: only stage "8" and the copy, over a document without real rows.
    prepara();
    CancRigheAppDoc(2025, 7, gsTabDett, gsTabLiv, false);
    ASSERT_TRUE(AggiornaDocDaApp(2025, 7, false, false, recLock, false));
    EXPECT_EQ(righe(gsTabDett), (QStringList{"1|3", "2|2", "3|4"}));
}

TEST_P(SalvaDaAppoggio, LockNonAvanzato)
{
    // The lock row has gone (another program released it): the save stops before touching a row.
    prepara();
    esegui(QStringLiteral("DELETE FROM LockGest"));
    const QStringList reali = righe(gsTabDett);
    EXPECT_FALSE(AggiornaDocDaApp(2025, 7, true, true, recLock, true));
    EXPECT_EQ(righe(gsTabDett), reali);
    EXPECT_FALSE(messaggi.tuttiITesti().isEmpty());
}

TEST_P(SalvaDaAppoggio, InterrottoAOgniScritturaERipreso)
{
    // Reference: the same save without faults.
    prepara();
    const long long prima = DbConn.ScrittureContate(nome);
    ASSERT_TRUE(AggiornaDocDaApp(2025, 7, true, true, recLock, true));
    const long long passi = DbConn.ScrittureContate(nome) - prima;
    const QStringList attesiProgr = progressivi();
    const QStringList attesiDett = righe(gsTabDett);
    const QStringList attesiLiv = livelli(gsTabLiv);

    int interruzioni = 0;
    QSet<QString> fermate;
    for (int guasto = 1; guasto <= passi; ++guasto) {
        prepara();
        DbConn.ImpostaGuasto(nome, guasto);
        const bool fatto = AggiornaDocDaApp(2025, 7, true, true, recLock, true);
        DbConn.TogliGuasto(nome);
        const QString fermo = stato();
        if (!fatto) {
            ++interruzioni;
            fermate.insert(fermo);
            // What the recovery runs for the stage the lock shows.
            bool ripreso = false;
            for (int volta = 0; volta < 3 && !ripreso; ++volta) {
                const bool a8 = stato() == QLatin1String("8");
                ripreso = AggiornaDocDaApp(2025, 7, !a8, !a8, recLock, true);
            }
            ASSERT_TRUE(ripreso) << "guasto " << guasto << " fermo a " << fermo.toStdString() << ": "
                                 << messaggi.tuttiITesti().join('\n').toStdString();
        }
        EXPECT_EQ(righe(gsTabDett), attesiDett) << "guasto " << guasto << " fermo a " << fermo.toStdString();
        EXPECT_EQ(livelli(gsTabLiv), attesiLiv) << "guasto " << guasto;
        EXPECT_TRUE(righe(gsTabDettApp).isEmpty()) << "guasto " << guasto;
        EXPECT_TRUE(livelli(gsTabLivApp).isEmpty()) << "guasto " << guasto;
        EXPECT_EQ(progressivi(), attesiProgr) << "guasto " << guasto << " fermo a " << fermo.toStdString();
        if (HasFailure())
            break;
    }
    // Some writes fail harmlessly (on a server, the isolation statements around a transaction),
    // and the save then finishes at once; every other one stopped it.
    EXPECT_GT(interruzioni, passi / 2);
    EXPECT_EQ(fermate, (QSet<QString>{"0", "I", "8"})) << "stopped before the first stage, while undoing, while posting";
}

TEST_P(SalvaDaAppoggio, CopiaInterrottaERipresa)
{
    prepara();
    const long long prima = DbConn.ScrittureContate(nome);
    ASSERT_TRUE(AggiornaDocDaApp(2025, 7, false, true, recLock, false));
    const long long passi = DbConn.ScrittureContate(nome) - prima;
    const QStringList attesiDett = righe(gsTabDett);
    const QStringList attesiLiv = livelli(gsTabLiv);
    const QStringList attesiProgr = progressivi();

    int interruzioni = 0;
    QSet<QString> fermate;
    for (int guasto = 1; guasto <= passi; ++guasto) {
        prepara();
        DbConn.ImpostaGuasto(nome, guasto);
        const bool fatto = AggiornaDocDaApp(2025, 7, false, true, recLock, false);
        DbConn.TogliGuasto(nome);
        const QString fermo = stato();
        if (!fatto) {
            ++interruzioni;
            fermate.insert(fermo);
            // Stopped at "8" after a failed copy: the table whose copy failed holds what it held
            // before that copy, never a half copy.
            if (fermo == QLatin1String("8")) {
                EXPECT_TRUE(livelli(gsTabLiv).isEmpty() || livelli(gsTabLiv) == attesiLiv) << "guasto " << guasto;
            }
            ASSERT_TRUE(AggiornaDocDaApp(2025, 7, false, true, recLock, false)) << "guasto " << guasto;
        }
        EXPECT_EQ(righe(gsTabDett), attesiDett) << "guasto " << guasto << " fermo a " << fermo.toStdString();
        EXPECT_EQ(livelli(gsTabLiv), attesiLiv) << "guasto " << guasto;
        EXPECT_EQ(progressivi(), attesiProgr) << "guasto " << guasto;
        if (HasFailure())
            break;
    }
    EXPECT_GT(interruzioni, passi / 2);
    EXPECT_EQ(fermate, (QSet<QString>{"0", "B", "8"}));
}

ORV_SU_OGNI_MOTORE(SalvaDaAppoggio);

}  // namespace
