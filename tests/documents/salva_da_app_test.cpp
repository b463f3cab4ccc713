// The save of a document from its staging tables: the lock stages, the plain copy, the move with
// its commitments, and both saves under the crash harness (interrupted at every write by a failed
// write, by the program ending there and by a dropped connection), then recovered: every row
// posted once, commitments equal to a recompute, nothing left locked or staged.
#include <gtest/gtest.h>

#include <QSet>

#include "commitments/com_lock.h"
#include "db_documenti.h"
#include "documents/doc_app.h"
#include "documents/righe_documento.h"
#include "maintenance/riferimento_ordinato.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "startup/avvio_globali.h"
#include "support/interruzioni.h"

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
        articoli();
        famiglia(OrdiniVendita);
    }
    void articoli()
    {
        esegui(QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag, LivGruppo1) VALUES ('A', 'S', NULL), "
                              "('B', 'S', NULL), ('T', 'S', 'TG')"));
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
    void metti(const QString &dett, const QString &liv, bool nuove) { MettiRigheDocumento(nome, dett, liv, nuove); }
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

// The saves under the crash harness, on the document that prepara() leaves: old rows real and
// posted, new rows staged, the lock at "0".
class SalvaDaAppoggioInterrotto : public SalvaDaAppoggio {
protected:
    OperazioneInterrompibile operazione(const char *nomeOp)
    {
        OperazioneInterrompibile op;
        op.nome = nomeOp;
        op.fixture = [this](const QString &c) {
            const QString propria = nome;
            nome = gsNomeConn = c;
            articoli();
            prepara();
            nome = gsNomeConn = propria;
        };
        op.pulisci = [this] {
            recLock.clear();
            goRsLock.reset();
        };
        return op;
    }
    // The document's lock re-read as its holder keeps it: the key of its open row, or empty when
    // there is none.
    static QString rileggiLock(QString *fase = nullptr)
    {
        QString chiave, utente, gestione, varie;
        bool nuovo = true;
        if (LockDati(QStringLiteral("0"), gsTipoDoc, 2025, 7, nuovo, false, chiave, QStringLiteral("Il movimento"), utente,
                     gestione, varie, true, {}, 0, 0, 0, fase) != EsitoLock::Preso) {
            if (goRsLock && !chiave.isEmpty())
                goRsLock->ChiudiRs(chiave);
            return {};
        }
        return chiave;
    }
    // Runs the operation under the harness in every mode: no invariant may break, and the
    // recovery must have met each of the stages given.
    void prova(const OperazioneInterrompibile &op, const QSet<QString> &fasiMesse, const QSet<QString> &attese)
    {
        const EsitoInterruzioni e =
            ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta});
        std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
        EXPECT_TRUE(fasiMesse.contains(attese)) << QStringList(fasiMesse.values()).join(QLatin1Char(',')).toStdString();
    }
    static QString fase()
    {
        QString f;
        const QString chiave = rileggiLock(&f);
        if (chiave.isEmpty())
            return QStringLiteral("(nessun lock)");
        goRsLock->ChiudiRs(chiave);
        return f;
    }
};

// The save as the order load runs it (old rows' commitments taken out, staged rows moved in with
// theirs), then the recovery the program offers for the stage its lock shows: "I" the save again,
// "8" the staged rows left moved in, "0" the staged rows thrown away. The document ends with its
// new rows, or, when the save never began, with its old ones, each posted once.
TEST_P(SalvaDaAppoggioInterrotto, MoveWithCommitmentsInterruptedAtEveryWriteThenRecovered)
{
    OperazioneInterrompibile op = operazione("salvataggio da appoggio con impegni");
    op.esegui = [](const QString &, const QString &) {
        QString chiave = rileggiLock();
        if (!chiave.isEmpty() && AggiornaDocDaApp(2025, 7, true, true, chiave, true))
            SbloccaDatiCerto(chiave, gsTipoDoc, 2025, 7);
    };
    QSet<QString> fasi;  // the stages the recovery met
    op.recupera = [&fasi](const QString &, const QString &) {
        fasi.insert(fase());
        const EsitoRipresaDoc esito = RiprSalvaDocDaApp(gsTipoDoc, 2025, 7);
        if (esito != EsitoRipresaDoc::Fatto && esito != EsitoRipresaDoc::NessunLock)
            throw VbError(ErrNum::ServerCallFailed, QStringLiteral("ripresa non riuscita (%1)").arg(int(esito)));
    };
    op.invarianti = [this](const QString &c, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        const QStringList dett = righe(gsTabDett), liv = livelli(gsTabLiv);
        if (!(dett == RigheNuove && liv == LivelliNuovi) && !(dett == RigheVecchie && liv == LivelliVecchi))
            rotti << QStringLiteral("righe %1, livelli %2").arg(dett.join(QLatin1Char(',')), liv.join(QLatin1Char(',')));
        rotti << ImpegniDiversiDaRiferimento(c, 2025, giNumDecLire, giNumDecEuro);
        return rotti;
    };
    // Stopped before the first stage, while undoing, while moving in.
    prova(op, fasi, {QStringLiteral("0"), QStringLiteral("I"), QStringLiteral("8")});
}

// The plain copy as the recovery's "save the edited lines" runs it (old rows deleted, staged rows
// copied, then the staged rows deleted and the lock released, those two together), recovered by
// the same steps at whatever stage: the document ends with its new rows, the commitments
// untouched. Deleting the staged rows and releasing the lock one after the other lost the new
// levels, or every new row, when the run stopped between them.
TEST_P(SalvaDaAppoggioInterrotto, PlainCopyInterruptedAtEveryWriteThenRecovered)
{
    OperazioneInterrompibile op = operazione("copia da appoggio");
    op.esegui = [](const QString &, const QString &) {
        QString chiave = rileggiLock();
        if (chiave.isEmpty() || !AggiornaDocDaApp(2025, 7, false, true, chiave, false))
            return;
        ChiudiCopiaDaAppDoc(2025, 7, chiave, gsTipoDoc);
    };
    QSet<QString> fasi;
    op.recupera = [&fasi, &op](const QString &c, const QString &cartella) {
        fasi.insert(fase());
        op.esegui(c, cartella);
    };
    // The commitments stay those of the old rows.
    QStringList impegniVecchi;
    op.invarianti = [this, &impegniVecchi](const QString &c, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        const QStringList dett = righe(gsTabDett), liv = livelli(gsTabLiv);
        if (dett != RigheNuove || liv != LivelliNuovi)
            rotti << QStringLiteral("righe %1, livelli %2").arg(dett.join(QLatin1Char(',')), liv.join(QLatin1Char(',')));
        if (progressivi() != impegniVecchi)
            rotti << QStringLiteral("impegni cambiati: ") + progressivi().join(QLatin1Char(','));
        return rotti;
    };
    prepara();
    impegniVecchi = progressivi();
    prova(op, fasi, {QStringLiteral("0"), QStringLiteral("B"), QStringLiteral("8")});
}

ORV_SU_OGNI_MOTORE(SalvaDaAppoggio);
ORV_SU_OGNI_MOTORE(SalvaDaAppoggioInterrotto);

}  // namespace
