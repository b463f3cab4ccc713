// Saving a movement from staging under its lock: header creation, posting and moving the
// rows, serials and lots, unload values, the undo, a save run again after an interruption at
// any write, and two users posting the same article at once.
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "commitments/com_lock.h"
#include "fixture_mov.h"
#include "movements/salva_movimento.h"
#include "progressivi_movimenti.h"
#include "support/interruzioni.h"
#include "support/menu_finto.h"
#include "support/valute_prova.h"

namespace {

class SalvaMovimento : public FixtureMov {
protected:
    void SetUp() override
    {
        FixtureMov::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        datiMovimento();
    }
    // The variant article T1 and the load causal CA (to warehouse M2).
    void datiMovimento()
    {
        articolo(QStringLiteral("T1"), QStringLiteral("TG"), QStringLiteral("1"));
        causale(Causale{QStringLiteral("CA")});
    }
    void TearDown() override
    {
        if (!chiaveLock.isEmpty())
            SbloccaDati(chiaveLock, true);
        goRsLock.reset();
        FixtureMov::TearDown();
    }

    // A movement of three lines (one of a variant article with two levels), two serials and a
    // lot, staged, with its lock at "3" as the fulfilment steps leave it.
    void prepara(int numReg = 1)
    {
        testata(numReg, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, 1));
        mettiInStaging(numReg);
        bool nuovo = true;
        QString utente, gestione, varie;
        ASSERT_EQ(LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, numReg, nuovo, false, chiaveLock,
                           QStringLiteral("Il movimento"), utente, gestione, varie),
                  0);
    }
    void mettiInStaging(int numReg)
    {
        RigaMov r;
        rigaApp(numReg, r);
        r.rigLiv = 2;
        r.articolo = QStringLiteral("T1");
        rigaApp(numReg, r);
        livelloApp(numReg, 2, QStringLiteral("S"), QStringLiteral("~ç~"), 4, 16);
        livelloApp(numReg, 2, QStringLiteral("M"), QStringLiteral("~ç~"), 6, 30);
        r.rigLiv = 3;
        r.articolo = QStringLiteral("A1");
        r.qta = 5;
        r.valEuro = 35;
        r.valUnit = 7;
        rigaApp(numReg, r);
        for (int p = 1; p <= 2; ++p)
            esegui(QStringLiteral("INSERT INTO MovMagMatrApp (Anno, NumReg, RigLiv, Progr, Matricola) VALUES (2024, %1, 1, %2, 'SN%2')")
                       .arg(numReg)
                       .arg(p));
        esegui(QStringLiteral("INSERT INTO MovMagRintracciaApp (Anno, NumReg, RigLiv, Progr, Lotto, Qta) VALUES (2024, %1, 3, 1, 'L7', 5)")
                   .arg(numReg));
    }
    long conta(const QString &tabella)
    {
        return valore(QStringLiteral("Select count(*) from ") + tabella).toLong();
    }
    QString stato(int numReg = 1)
    {
        return valore(QStringLiteral("Select Stato from LockGest Where Tipo = 'M' And NumReg = %1").arg(numReg)).text();
    }
    // Rewrites the stage of the lock held under chiaveLock.
    void stadioLock(const char *s)
    {
        bool nuovo = false;
        QString utente, gestione, varie;
        ASSERT_EQ(LockDati(QString::fromLatin1(s), QString(), 0, 0, nuovo, false, chiaveLock, QStringLiteral("Il movimento"),
                           utente, gestione, varie),
                  0);
    }
    // A movement saved before: the three lines, levels, serials and lot of prepara() posted, and
    // a description line without article; its lock handed back at "0", as an edit of it holds it.
    void salvato(int numReg = 1)
    {
        prepara(numReg);
        ASSERT_TRUE(AggiornaMovimento(2024, numReg, true, false, chiaveLock, false));
        esegui(QStringLiteral("INSERT INTO MovMagDett (Anno, NumReg, RigLiv, RigReg, Descrizione) VALUES (2024, %1, 9, 9, 'Nota')")
                   .arg(numReg));
        stadioLock("0");
    }
    // New content of a saved movement: its first line with 4 units, the variant's line with one
    // level of 3, a serial and no lot.
    void nuovoContenuto(int numReg = 1)
    {
        RigaMov r;
        r.qta = 4;
        r.valEuro = 20;
        rigaApp(numReg, r);
        r.rigLiv = 2;
        r.articolo = QStringLiteral("T1");
        r.qta = 3;
        r.valEuro = 15;
        rigaApp(numReg, r);
        livelloApp(numReg, 2, QStringLiteral("S"), QStringLiteral("~ç~"), 3, 15);
        esegui(QStringLiteral("INSERT INTO MovMagMatrApp (Anno, NumReg, RigLiv, Progr, Matricola) VALUES (2024, %1, 1, 1, 'SN9')")
                   .arg(numReg));
    }
    // Every figure of the progressives and costs, row by row.
    QStringList foto()
    {
        QStringList r;
        for (const QString &sql : {QStringLiteral("Select * from ArticoliProg Order By Magazzino, Articolo, Livello1, Livello2"),
                                   QStringLiteral("Select * from ArticoliCosti Order By Articolo, Livello1, Livello2")}) {
            scDbRs rs;
            const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(4)));
            for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
                QStringList v;
                for (const auto &c : rs.rs(k).colonne())
                    v << rs.LeggiCampo(k, c.nome).text();
                r << v.join(QLatin1Char('|'));
            }
        }
        return r;
    }

    // What must hold after a crash-tested save: nothing left to coordinate, the movement's tables
    // with the rows of an uninterrupted save, and the same progressives and costs as that save.
    QStringList invariantiSalvataggio(const QString &c, std::initializer_list<std::pair<const char *, int>> righeAttese,
                                      const QStringList &riferimento)
    {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        for (const auto &[tabella, righe] : righeAttese)
            if (const long long n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabella)); n != righe)
                rotti << QStringLiteral("%1 righe in %2 invece di %3").arg(n).arg(QLatin1String(tabella)).arg(righe);
        rotti << ProgressiviDaRicalcolare(c);
        if (foto() != riferimento)
            rotti << QStringLiteral("progressivi o costi diversi da un salvataggio non interrotto");
        return rotti;
    }

    QString chiaveLock;
};
ORV_SU_OGNI_MOTORE(SalvaMovimento);

TEST_P(SalvaMovimento, SavedFromStagingPostedUndoneAndSavedAgain)
{
    prepara();
    ASSERT_TRUE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false));
    EXPECT_EQ(stato(), QStringLiteral("3"));
    for (const char *t : {"MovMagDettApp", "MovMagLivApp", "MovMagMatrApp", "MovMagRintracciaApp"})
        EXPECT_EQ(conta(QString::fromLatin1(t)), 0) << t;
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 3);
    EXPECT_EQ(conta(QStringLiteral("MovMagLiv")), 2);
    EXPECT_EQ(conta(QStringLiteral("MovMagMatr")), 2);
    EXPECT_EQ(conta(QStringLiteral("MovMagRintraccia")), 1);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), 15);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("S")), 4);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("M")), 6);
    EXPECT_EQ(valore(QStringLiteral("Select count(*) from ArticoliProg Where Articolo = 'T1' And Livello1 = '~ç~'")).toLong(), 0);
    const QStringList salvato = foto();

    // The unload value of a variant's line is its levels' values weighted by quantity.
    esegui(QStringLiteral("UPDATE MovMagLiv SET ValScarico = 2, ValScaricoLire = 3873 WHERE Livello1 = 'S'"));
    esegui(QStringLiteral("UPDATE MovMagLiv SET ValScarico = 4, ValScaricoLire = 7745 WHERE Livello1 = 'M'"));
    AggValScarico(goInElabMov(), 2024, 1);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(valore(QStringLiteral("Select ValScarico from MovMagDett Where RigLiv = 2"))), 3.2);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(valore(QStringLiteral("Select ValScaricoLire from MovMagDett Where RigLiv = 2"))), 6196);
    esegui(QStringLiteral("UPDATE MovMagLiv SET ValScarico = 0, ValScaricoLire = 0"));

    scDbRs rs;
    QString chiaveRighe, chiaveTes;
    EXPECT_EQ(DisaggiornaMovimento(2024, 1, rs, chiaveRighe, QStringLiteral("L"), true, chiaveTes), 0);
    EXPECT_EQ(DisaggiornaMovimento(2024, 1, rs, chiaveRighe, QStringLiteral("d"), true, chiaveTes), 0);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")) + conta(QStringLiteral("MovMagLiv")), 0);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), 0);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("M")), 0);
    rs.ChiudiTutti();

    esegui(QStringLiteral("DELETE FROM MovMagMatr"));
    esegui(QStringLiteral("DELETE FROM MovMagRintraccia"));
    mettiInStaging(1);
    ASSERT_TRUE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false));
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), 15);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 3);
    EXPECT_EQ(conta(QStringLiteral("MovMagMatr")), 2);
}

// A movement's rows are posted under its own header and causal, read for its rows and for no
// other: a load into M2 and then an unload from M1 saved one after the other in one program.
TEST_P(SalvaMovimento, EachMovementSavedInTurnPostsUnderItsOwnHeader)
{
    Causale scarico{QStringLiteral("SC"), QStringLiteral("S")};
    scarico.prov = QStringLiteral("M");
    scarico.dest = QStringLiteral("F");
    causale(scarico);
    prepara(1);
    ASSERT_TRUE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false));
    SbloccaDati(chiaveLock, true);
    chiaveLock.clear();

    testata(2, QStringLiteral("SC"), VbDate::fromYmd(2024, 4, 2));
    mettiInStaging(2);
    bool nuovo = true;
    QString utente, gestione, varie;
    ASSERT_EQ(LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, 2, nuovo, false, chiaveLock,
                       QStringLiteral("Il movimento"), utente, gestione, varie),
              0);
    ASSERT_TRUE(AggiornaMovimento(2024, 2, true, false, chiaveLock, false));

    struct Atteso {
        const char *mag, *art, *l1;
        double carico, scarico;
    };
    for (const Atteso &a : {Atteso{"M2", "A1", "~ç~", 15, 0}, Atteso{"M2", "T1", "S", 4, 0}, Atteso{"M2", "T1", "M", 6, 0},
                            Atteso{"M1", "A1", "~ç~", 0, 15}, Atteso{"M1", "T1", "S", 0, 4}, Atteso{"M1", "T1", "M", 0, 6}}) {
        const QString mag = QString::fromLatin1(a.mag), art = QString::fromLatin1(a.art), l1 = QString::fromUtf8(a.l1);
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), mag, art, l1), a.carico) << a.mag << ' ' << a.art << ' ' << a.l1;
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaScarico"), mag, art, l1), a.scarico) << a.mag << ' ' << a.art << ' ' << a.l1;
    }
    EXPECT_EQ(UtilLib.ValData(progVal(QStringLiteral("DataUltCarico"), QStringLiteral("M2"))), VbDate::fromYmd(2024, 3, 1));
    EXPECT_TRUE(UtilLib.ValVuoto(progVal(QStringLiteral("DataUltScarico"), QStringLiteral("M2")), 7));
    EXPECT_EQ(UtilLib.ValData(progVal(QStringLiteral("DataUltScarico"), QStringLiteral("M1"))), VbDate::fromYmd(2024, 4, 2));
    EXPECT_TRUE(UtilLib.ValVuoto(progVal(QStringLiteral("DataUltCarico"), QStringLiteral("M1")), 7));
    EXPECT_TRUE(errori.empty());
}

TEST_P(SalvaMovimento, ALockKeyThatNamesNoLockTouchesNoRow)
{
    prepara();
    QString altra = QStringLiteral("nessuna");
    EXPECT_FALSE(AggiornaMovimento(2024, 1, true, false, altra, false));
    EXPECT_EQ(conta(QStringLiteral("MovMagDettApp")), 3);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg")), 0);
}

// A row that cannot be posted stays staged, unposted, with the rows after it; the details wait
// for their levels, the save says it did not finish, and a second run finishes it.
TEST_P(SalvaMovimento, AFailedRowStaysStagedAndTheNextRunPostsIt)
{
    prepara();
    esegui(QStringLiteral("UPDATE MovMagLivApp SET ValEuro = NULL WHERE Livello1 = 'M'"));
    EXPECT_FALSE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false));
    ASSERT_EQ(errori.size(), 1u);
    EXPECT_EQ(errori[0].titolo, QStringLiteral("Errore durante l'Aggiornamento"));
    EXPECT_EQ(conta(QStringLiteral("MovMagLivApp")), 2);
    EXPECT_EQ(conta(QStringLiteral("MovMagDettApp")), 3);
    EXPECT_EQ(conta(QStringLiteral("MovMagMatrApp")), 2);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("M")), 0);
    EXPECT_EQ(stato(), QStringLiteral("3"));

    esegui(QStringLiteral("UPDATE MovMagLivApp SET ValEuro = 30"));
    ASSERT_TRUE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false));
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("M")), 6);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"), QStringLiteral("T1"), QStringLiteral("S")), 4);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), 15);
    EXPECT_EQ(conta(QStringLiteral("MovMagMatr")), 2);
}

// The save under the crash harness: interrupted at each of its writes (the write failing, or the
// program ending there), then recovered as the recovery does it, by re-reading the movement's
// lock and running the save again: every row posted exactly once, the progressives those of the
// rows, nothing left staged or locked.
TEST_P(SalvaMovimento, InterruptedAtEveryWriteThenRecoveredPostsExactlyOnce)
{
    // What an uninterrupted save leaves, on the test's own database.
    prepara();
    ASSERT_TRUE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false));
    SbloccaDati(chiaveLock, true);
    const QStringList riferimento = foto();
    const QString propria = nome;

    // Re-reads the movement's lock and saves; the lock is released once the save went through.
    // An absent lock means there is nothing left to do.
    const auto salva = [this](const QString &, const QString &) {
        QString chiave, utente, gestione, varie;
        bool nuovo = true;
        if (LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, 1, nuovo, false, chiave, QStringLiteral("Il movimento"),
                     utente, gestione, varie, true) != EsitoLock::Preso)
            return;
        if (AggiornaMovimento(2024, 1, true, false, chiave, false))
            SbloccaDati(chiave, true);
    };
    OperazioneInterrompibile op;
    op.nome = "salvataggio movimento";
    op.fixture = [&](const QString &c) {
        nome = gsNomeConn = c;
        datiDitta();
        datiMovimento();
        prepara();
        nome = gsNomeConn = propria;
    };
    op.esegui = salva;
    op.recupera = salva;
    op.pulisci = [this] {
        chiaveLock.clear();
        goRsLock.reset();
    };
    op.invarianti = [&](const QString &c, const QString &) {
        return invariantiSalvataggio(c, {{"MovMagDett", 3}, {"MovMagLiv", 2}, {"MovMagMatr", 2}, {"MovMagRintraccia", 1}}, riferimento);
    };
    // On PostgreSQL 25 of the save's 50 writes, spread over the whole save, keep the run near a
    // minute (every run there builds the company again).
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta});
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    // Every write of the save: the lock stages, each row's postings and move, the serials and
    // lots, the unload values.
    EXPECT_GT(e.scritture, 30) << e.riepilogo().toStdString();
}

// An existing movement saved again ends with exactly its staged rows: the old rows' postings
// taken back, the old rows, serials and lots gone (a description line without article too),
// the staged rows posted once.
TEST_P(SalvaMovimento, AnExistingMovementEndsWithExactlyItsStagedRows)
{
    struct Caso {
        const char *nome;
        std::function<void(int)> staging;
        long dett, liv, matr, rintraccia;
    };
    const Caso casi[] = {
        {"nothing staged", [](int) {}, 0, 0, 0, 0},
        {"staged serials, no staged lot rows",
         [this](int num) {
             RigaMov r;
             r.qta = 4;
             r.valEuro = 20;
             rigaApp(num, r);
             esegui(QStringLiteral("INSERT INTO MovMagMatrApp (Anno, NumReg, RigLiv, Progr, Matricola) VALUES (2024, %1, 1, 1, 'SN9')")
                        .arg(num));
         },
         1, 0, 1, 0},
        {"new lines and levels", [this](int num) { nuovoContenuto(num); }, 2, 1, 1, 0},
        {"the same lines again", [this](int num) { mettiInStaging(num); }, 3, 2, 2, 1},
    };
    int num = 0;
    for (const Caso &c : casi) {
        ++num;
        salvato(num);
        c.staging(num);
        EXPECT_TRUE(AggiornaMovimento(2024, num, true, true, chiaveLock, false)) << c.nome;
        EXPECT_EQ(stato(num), QStringLiteral("3")) << c.nome;
        const QString dove = QStringLiteral(" Where NumReg = %1").arg(num);
        EXPECT_EQ(conta(QStringLiteral("MovMagDett") + dove), c.dett) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("MovMagLiv") + dove), c.liv) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("MovMagMatr") + dove), c.matr) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("MovMagRintraccia") + dove), c.rintraccia) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("MovMagDettApp")) + conta(QStringLiteral("MovMagLivApp"))
                      + conta(QStringLiteral("MovMagMatrApp")) + conta(QStringLiteral("MovMagRintracciaApp")),
                  0)
            << c.nome;
        // The progressives are those of the rows every movement now holds: nothing of an old row.
        EXPECT_EQ(ProgressiviDaRicalcolare(gsNomeConn), QStringList()) << c.nome;
        SbloccaDati(chiaveLock, true);
    }
    EXPECT_TRUE(errori.empty());
}

// An undo that cannot read the movement's header or its rows has undone nothing, and says so;
// the save of an existing movement stops there, its lock at the undo's stage, and goes through
// once the movement can be read again.
TEST_P(SalvaMovimento, AnUndoThatCannotReadTheMovementIsAFailure)
{
    salvato();
    nuovoContenuto();
    const QStringList prima = foto();
    const struct {
        const char *nome;
        const char *tabella;
    } casi[] = {{"header", "MagCausali"}, {"rows", "Articoli"}};
    for (const auto &c : casi) {
        const QString tabella = QString::fromLatin1(c.tabella);
        esegui(QStringLiteral("ALTER TABLE ") + tabella + QStringLiteral(" RENAME TO Nascosta"));
        {
            scDbRs rs;
            QString chiaveRighe, chiaveTes;
            EXPECT_EQ(DisaggiornaMovimento(2024, 1, rs, chiaveRighe, QStringLiteral("D"), true, chiaveTes), NonDisaggiornabile)
                << c.nome;
        }
        EXPECT_FALSE(AggiornaMovimento(2024, 1, true, true, chiaveLock, false)) << c.nome;
        esegui(QStringLiteral("ALTER TABLE Nascosta RENAME TO ") + tabella);
        EXPECT_EQ(stato(), QStringLiteral("2")) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 4) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("MovMagDettApp")), 2) << c.nome;
        EXPECT_EQ(foto(), prima) << c.nome;
    }
    EXPECT_TRUE(AggiornaMovimento(2024, 1, true, true, chiaveLock, false));
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 2);
    EXPECT_EQ(ProgressiviDaRicalcolare(gsNomeConn), QStringList());
}

// The save of an existing movement under the crash harness, recovered by running the same save
// again: the old rows' postings taken back once, the staged rows posted once, nothing else left.
TEST_P(SalvaMovimento, AnExistingMovementInterruptedAtEveryWriteThenRecovered)
{
    const auto salva = [this](const QString &, const QString &) {
        QString chiave, utente, gestione, varie;
        bool nuovo = true;
        if (LockDati(QStringLiteral("0"), QStringLiteral("M"), 2024, 1, nuovo, false, chiave, QStringLiteral("Il movimento"),
                     utente, gestione, varie, true) != EsitoLock::Preso)
            return;
        if (AggiornaMovimento(2024, 1, true, true, chiave, false))
            SbloccaDati(chiave, true);
    };
    // What an uninterrupted save leaves, on the test's own database.
    salvato();
    nuovoContenuto();
    ASSERT_TRUE(AggiornaMovimento(2024, 1, true, true, chiaveLock, false));
    SbloccaDati(chiaveLock, true);
    const QStringList riferimento = foto();
    const QString propria = nome;

    OperazioneInterrompibile op;
    op.nome = "salvataggio movimento esistente";
    op.fixture = [&](const QString &c) {
        nome = gsNomeConn = c;
        datiDitta();
        datiMovimento();
        salvato();
        nuovoContenuto();
        nome = gsNomeConn = propria;
    };
    op.esegui = salva;
    op.recupera = salva;
    op.pulisci = [this] {
        chiaveLock.clear();
        goRsLock.reset();
    };
    op.invarianti = [&](const QString &c, const QString &) {
        return invariantiSalvataggio(c, {{"MovMagDett", 2}, {"MovMagLiv", 1}, {"MovMagMatr", 1}, {"MovMagRintraccia", 0}}, riferimento);
    };
    // The new movement's save above is proven with a dropped connection too; here a failed write
    // and the program ending, and on PostgreSQL 12 points spread over the save, keep the run short.
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita}, 12);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 20) << e.riepilogo().toStdString();
}

// A new header and its lock under the crash harness: after an interruption at any write there
// is either a header with its lock or neither.
TEST_P(SalvaMovimento, AHeaderAndItsLockAreWrittenTogether)
{
    const QString propria = nome;
    OperazioneInterrompibile op;
    op.nome = "testata movimento";
    op.fixture = [&](const QString &c) {
        nome = gsNomeConn = c;
        datiDitta();
        datiMovimento();
        testata(1, QStringLiteral("CA"), VbDate::fromYmd(2024, 2, 1));
        nome = gsNomeConn = propria;
    };
    op.esegui = [this](const QString &, const QString &) {
        scDbRs rs;
        int32_t numReg = 0;
        int16_t anno = 0;
        QString utente, chiaveTes;
        CreaTestMovMag(QStringLiteral("3"), 2024, VbDate::fromYmd(2024, 5, 2), 1234, rs, numReg, anno, utente, chiaveTes,
                       QStringLiteral("CA"), QStringLiteral("M1"), {}, QStringLiteral("05"), QStringLiteral("01"),
                       QStringLiteral("0009"), {}, QStringLiteral("Euro"), QStringLiteral("O"), QStringLiteral("B"), 1, {}, 0,
                       chiaveLock, Variant::missing());
    };
    op.pulisci = [this] {
        chiaveLock.clear();
        goRsLock.reset();
    };
    op.invarianti = [](const QString &c, const QString &) {
        QStringList rotti;
        const long long senzaLock = Conta(c, QStringLiteral(
            "SELECT COUNT(*) FROM MovMagTes t WHERE NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Tipo = 'M' "
            "AND l.Anno = t.Anno AND l.NumReg = t.NumReg) AND t.NumReg <> 1"));
        const long long senzaTestata = Conta(c, QStringLiteral(
            "SELECT COUNT(*) FROM LockGest l WHERE l.Tipo = 'M' AND NOT EXISTS (SELECT 1 FROM MovMagTes t "
            "WHERE t.Anno = l.Anno AND t.NumReg = l.NumReg)"));
        if (senzaLock != 0)
            rotti << QStringLiteral("%1 testate senza lock").arg(senzaLock);
        if (senzaTestata != 0)
            rotti << QStringLiteral("%1 lock senza testata").arg(senzaTestata);
        if (const long long n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE COALESCE(Varie, '') <> '2024-1234'")); n != 0)
            rotti << QStringLiteral("%1 lock senza il padre").arg(n);
        return rotti;
    };
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta});
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GE(e.scritture, 3) << e.riepilogo().toStdString();
}

// A menu whose reading of one parameter, which a row being posted reads once in each attempt,
// lets another user act at that very moment: once (gancio), or at every reading, told its
// count (adOgniLettura).
class MenuConGancio : public MenuFinto {
public:
    std::function<void()> gancio;
    std::function<void(int)> adOgniLettura;
    int letture = 0;
    Variant LeggiParam(const QString &chiave, const Variant &predefinito) override
    {
        if (chiave == QLatin1String("Mag.AggForArt")) {
            if (gancio) {
                auto g = std::move(gancio);
                gancio = nullptr;
                g();
            }
            if (adOgniLettura)
                adOgniLettura(++letture);
        }
        return MenuFinto::LeggiParam(chiave, predefinito);
    }
};

// A row changed by another user meanwhile is tried again at once, and the progress shows the
// attempt: the posting the counter before it is raised, the undo after it.
TEST_P(SalvaMovimento, ARowChangedMeanwhileIsRetriedShowingTheAttempt)
{
    MenuConGancio m;
    m.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    impostaMenuClient(&m);
    esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaCarico) "
                          "VALUES (2024, 'M2', 'A1', '~ç~', '~ç~', 1)"));
    testata(1, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, 1));
    rigaApp(1, RigaMov{});
    bool nuovo = true;
    QString utente, gestione, varie;
    ASSERT_EQ(LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, 1, nuovo, false, chiaveLock,
                       QStringLiteral("Il movimento"), utente, gestione, varie),
              0);
    // The progressive row the attempt has read is changed under it in its first two attempts.
    QStringList testi;
    m.adOgniLettura = [&](int n) {
        if (n <= 2)
            esegui(QStringLiteral("UPDATE ArticoliProg SET QtaScarico = QtaScarico + 1"));
        if (n >= 2)
            testi << goInElabMov().testo();
    };
    struct Caso {
        const char *nome;
        std::function<void()> esegui;
        double qtaCarico;
    };
    const Caso casi[] = {
        {"posting", [&] { EXPECT_TRUE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false)); }, 11},
        {"undo",
         [&] {
             scDbRs rs;
             QString chiaveRighe, chiaveTes;
             EXPECT_EQ(DisaggiornaMovimento(2024, 1, rs, chiaveRighe, QStringLiteral("D"), true, chiaveTes), 0);
         },
         1},
    };
    for (const Caso &c : casi) {
        testi.clear();
        m.letture = 0;
        c.esegui();
        ASSERT_EQ(testi.size(), 2) << c.nome;
        EXPECT_TRUE(testi[0].endsWith(QStringLiteral("\r\nDati modificati tentativo n. 1"))) << c.nome << ": " << testi[0].toStdString();
        EXPECT_TRUE(testi[1].endsWith(QStringLiteral("\r\nDati modificati tentativo n. 2"))) << c.nome << ": " << testi[1].toStdString();
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), c.qtaCarico) << c.nome;
        EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaScarico"), QStringLiteral("M2")), 0) << c.nome;
    }
    EXPECT_TRUE(errori.empty());
    impostaMenuClient(&menu);
}

// Two users post the same article: the second one's row is read before the first one's posting
// is committed and written after it. Neither update is lost. (A SQLite write transaction holds
// the database from its start, so there the second user waits instead: see the next test.)
TEST_P(SalvaMovimento, ARowReadBeforeAnotherUsersPostingIsPostedAgainAfterIt)
{
    if (GetParam() == Motore::Sqlite)
        GTEST_SKIP() << "write transactions do not interleave on SQLite";
    MenuConGancio menuA;
    menuA.impostaParam(QStringLiteral("Mag.AggForArt"), Variant(QStringLiteral("S")));
    menuA.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    impostaMenuClient(&menuA);
    esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaCarico) "
                          "VALUES (2024, 'M2', 'A1', '~ç~', '~ç~', 1)"));
    testata(1, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, 1));
    testata(2, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, 2));
    RigaMov r;
    rigaApp(1, r);
    r.qta = 7;
    rigaApp(2, r);
    QString utente, gestione, varie, chiaveB;
    bool nuovo = true;
    ASSERT_EQ(LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, 1, nuovo, false, chiaveLock,
                       QStringLiteral("Il movimento"), utente, gestione, varie), 0);
    const QString connA = gsNomeConn;
    const QString connB = db->apri();
    DbConn.ImpostaAttesaBlocco(connA, 5000);
    DbConn.ImpostaAttesaBlocco(connB, 5000);
    gsNomeConn = connB;
    bool n2 = true;
    ASSERT_EQ(LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, 2, n2, false, chiaveB, QStringLiteral("Il movimento"),
                       utente, gestione, varie), 0);
    gsNomeConn = connA;
    bool fattoB = false;
    menuA.gancio = [&] {
        gsNomeConn = connB;
        fattoB = AggiornaMovimento(2024, 2, true, false, chiaveB, false);
        gsNomeConn = connA;
    };
    EXPECT_TRUE(AggiornaMovimento(2024, 1, true, false, chiaveLock, false));
    for (const auto &e : errori)
        ADD_FAILURE() << e.messaggio.toStdString();
    for (const auto &t : messaggi.tuttiITesti())
        ADD_FAILURE() << t.toStdString();
    EXPECT_TRUE(fattoB);
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), 18);
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaAcquisti")), 17);
    SbloccaDati(chiaveB, true);
    impostaMenuClient(&menu);
}

// Two programs save movements of the same article at the same time, row against row: the
// progressives and costs end with the sum of both.
TEST_P(SalvaMovimento, TwoProgramsPostingTheSameArticleEndWithTheSumOfBoth)
{
    for (int num = 1; num <= 2; ++num) {
        testata(num, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, num));
        for (int i = 1; i <= 15; ++i) {
            RigaMov r;
            r.rigLiv = i;
            r.qta = num;
            r.valEuro = 5 * num;
            rigaApp(num, r);
        }
    }
    std::vector<std::unique_ptr<QProcess>> figli;
    for (int num = 1; num <= 2; ++num) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_MOV_FIGLIO_DB"), db->nomeDb());
        env.insert(QStringLiteral("ORV_MOV_FIGLIO_NUM"), QString::number(num));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SalvaMovimentoFiglio.*")});
        figli.push_back(std::move(p));
    }
    for (auto &p : figli) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    EXPECT_DOUBLE_EQ(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")), 45);
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaAcquisti")), 45);
    EXPECT_DOUBLE_EQ(costo(QStringLiteral("QtaMedioC")), 45);
    EXPECT_EQ(conta(QStringLiteral("MovMagDett")), 30);
}

// The program of the test above: saves one movement of the database it is given.
TEST(SalvaMovimentoFiglio, SalvaIlMovimentoIndicato)
{
    const QString nomeDb = qEnvironmentVariable("ORV_MOV_FIGLIO_DB");
    if (nomeDb.isEmpty())
        GTEST_SKIP() << "run by TwoProgramsPostingTheSameArticleEndWithTheSumOfBoth";
    const int num = qEnvironmentVariableIntValue("ORV_MOV_FIGLIO_NUM");
    MenuFinto menu;
    impostaMenuClient(&menu);
    ImpostaValuteProva();
    giNumDecQtaArr = 3;
    giNumDecEuro = 2;
    giNumDecGestEuro = 4;
    gsNomeConn = DbConn.Apri(nomeDb);
    QString chiave, utente, gestione, varie;
    bool nuovo = true;
    // The connection waits for the other program's writes as the program's own connections do:
    // a wait shorter than the other's transaction lasts on a slow or busy machine fails the save
    // with "occupato da un altro utente", which is not what this test is about.
    ASSERT_EQ(LockDati(QStringLiteral("3"), QStringLiteral("M"), 2024, num, nuovo, false, chiave,
                       QStringLiteral("Il movimento"), utente, gestione, varie), 0);
    EXPECT_TRUE(AggiornaMovimento(2024, num, true, false, chiave, false));
    SbloccaDati(chiave, true);
    goRsLock.reset();
    DbConn.ChiudiTutte();
    impostaMenuClient(nullptr);
}

TEST_P(SalvaMovimento, HeaderGetsTheNextFreeNumberOfItsYearAndALock)
{
    testata(1, QStringLiteral("CA"), VbDate::fromYmd(2024, 2, 1));
    scDbRs rs;
    int32_t numReg = 0;
    int16_t anno = 0;
    QString utente, chiaveTes;
    ASSERT_TRUE(CreaTestMovMag(QStringLiteral("3"), 2024, VbDate::fromYmd(2024, 5, 2), 1234, rs, numReg, anno, utente,
                               chiaveTes, QStringLiteral("CA"), QStringLiteral("M1"), {}, QStringLiteral("05"),
                               QStringLiteral("01"), QStringLiteral("0009"), {}, QStringLiteral("Euro"), QStringLiteral("O"),
                               QStringLiteral("B"), 1, {}, 0, chiaveLock, Variant::missing()));
    EXPECT_EQ(anno, 2024);
    EXPECT_EQ(numReg, 2);
    EXPECT_EQ(rs.LeggiCampo(chiaveTes, QStringLiteral("NumReg")).toLong(), 2);
    EXPECT_TRUE(UtilLib.ValVuoto(valore(QStringLiteral("Select NumDoc from MovMagTes Where NumReg = 2"))));
    EXPECT_EQ(valore(QStringLiteral("Select AutMan from MovMagTes Where NumReg = 2")).text(), QStringLiteral("A"));
    EXPECT_EQ(valore(QStringLiteral("Select Varie from LockGest Where Tipo = 'M' And NumReg = 2")).text(),
              QStringLiteral("2024-1234"));
    EXPECT_EQ(stato(2), QStringLiteral("0"));
    EXPECT_EQ(valore(QStringLiteral("Select PadreNumReg from LockGest Where Tipo = 'M'")).toLong(), 1234);

    // A date outside the years the company works in creates nothing, and says why.
    QString altraChiave;
    EXPECT_FALSE(CreaTestMovMag(QStringLiteral("3"), 2024, VbDate::fromYmd(2021, 5, 2), 1234, rs, numReg, anno, utente,
                                chiaveTes, QStringLiteral("CA"), QStringLiteral("M1"), {}, {}, {}, {}, {},
                                QStringLiteral("Euro"), QStringLiteral("O"), QStringLiteral("B"), 1, {}, 0, altraChiave,
                                Variant::missing()));
    EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 2);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("precedente")));

    // A lock of the next number left behind by another: no header stays, and that lock neither.
    esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato) VALUES ('M', 2024, 3, 'altro', '0')"));
    EXPECT_FALSE(CreaTestMovMag(QStringLiteral("3"), 2024, VbDate::fromYmd(2024, 5, 2), 1234, rs, numReg, anno, utente,
                                chiaveTes, QStringLiteral("CA"), QStringLiteral("M1"), {}, {}, {}, {}, {},
                                QStringLiteral("Euro"), QStringLiteral("O"), QStringLiteral("B"), 1, {}, 0, altraChiave,
                                Variant::missing()));
    EXPECT_EQ(conta(QStringLiteral("MovMagTes")), 2);
    EXPECT_TRUE(altraChiave.isEmpty());
    EXPECT_EQ(valore(QStringLiteral("Select Utente from LockGest Where NumReg = 3")).text(), QStringLiteral("altro"));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Movimenti di magazzino è in uso")));
}

}  // namespace
