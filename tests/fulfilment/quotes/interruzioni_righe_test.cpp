// The quote-line steps interrupted at every write (a failing write, the program ending there, the
// connection dropping), then taken up by their recovery step: every quote line is fulfilled
// exactly once into its target, or, when nothing of the step was committed, the quote is
// untouched; nothing stays marked, staged or locked.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "maintenance/riferimento_ordinato.h"
#include "recovery/recupero_da_finestra.h"
#include "righe_prova.h"
#include "support/interruzioni.h"
#include "support/scelta_aperti.h"

namespace {

class InterruzioniRighePrev : public RighePrevDb {
protected:
    void esegui(const char *tipo, bool ripresa)
    {
        scEvaPrev e;
        prepara(e, tipo);
        bool esci = false;
        if (QLatin1String(tipo) == QLatin1String("C")) {
            if (ripresa)
                e.RiprendiEvasioneCorrisp(esci);
            else
                e.EvadeDettCorrisp(esci, false);
        } else {
            int16_t righe = 0;
            e.EvadoPreDett(esci, righe, ripresa);
        }
        ultimiErrori = e.osErrori;
    }

    // What must hold once the step is done or taken up: one line for each quote line (two
    // article lines, one description line) with the levels' totals, or nothing at all.
    QStringList invarianti(const QString &c, const char *tipo)
    {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        const bool corrisp = QLatin1String(tipo) == QLatin1String("C");
        const long marcate = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE FlagStato IN ('4','B','D','N')")) +
                             Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N')"));
        if (marcate)
            rotti << QStringLiteral("%1 righe o livelli ancora marcati").arg(marcate);
        const long evase = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE TipoRiga = 'A' AND QtaEvasa = Qta "
                                                   "AND StatoRiga = 'E'"));
        const long livEvasi = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE QtaEvasa = Qta AND StatoRiga = 'E'"));
        const long intatte = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE TipoRiga = 'A' AND QtaEvasa = 0 "
                                                     "AND StatoRiga IS NULL"));
        const QString dett = corrisp ? QStringLiteral("MovMagDett") : QStringLiteral("%1Dett").arg(famiglia(tipo));
        const QString liv = corrisp ? QStringLiteral("MovMagLiv") : QStringLiteral("%1Liv").arg(famiglia(tipo));
        const long righeDoc = Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TipoProv = 'P'").arg(dett));
        if (intatte == 2 && righeDoc == 0 && Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(dett)) == 0)
            return rotti;  // nothing of the step was committed: the quote is still to be fulfilled
        if (evase != 2 || livEvasi != 2)
            rotti << QStringLiteral("righe evase %1 su 2, livelli %2 su 2").arg(evase).arg(livEvasi);
        // Each quote line once: the description line too, but not into a movement.
        const QString perRiga = QStringLiteral("SELECT RigaRifProv FROM %1 WHERE TipoProv = 'P' GROUP BY RigaRifProv "
                                               "HAVING COUNT(*) = 1")
                                    .arg(dett);
        const long attese = corrisp ? 2 : 3;
        if (RigheQuery(c, perRiga).size() != attese || righeDoc != attese)
            rotti << QStringLiteral("%1 righe di provenienza invece di %2, una per riga").arg(righeDoc).arg(attese);
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(liv)) != 2)
            rotti << QStringLiteral("livelli del documento: %1").arg(Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(liv)));
        const QString qtaLivelli =
            QStringLiteral("SELECT Qta FROM %1 WHERE TipoProv = 'P' AND RigaRifProv = 2").arg(dett);
        const QStringList q = RigheQuery(c, qtaLivelli);
        if (q.size() != 1 || UtilLib.ValDbl(Variant(q.value(0))) != 7)
            rotti << QStringLiteral("quantità della riga a livelli: %1").arg(q.join(QLatin1Char(',')));
        if (corrisp) {
            if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM MovMagTes")) != 1)
                rotti << QStringLiteral("testate di movimento: %1").arg(Conta(c, QStringLiteral("SELECT COUNT(*) FROM MovMagTes")));
            if (RigheQuery(c, QStringLiteral("SELECT DISTINCT RigReg FROM MovMagDett")).size() != 2)
                rotti << QStringLiteral("RigReg ripetuti nel movimento");
            const QStringList stato = RigheQuery(c, QStringLiteral("SELECT Stato FROM PreVenTest"));
            if (stato != QStringList{QStringLiteral("E")})
                rotti << QStringLiteral("stato del preventivo: %1").arg(stato.join(QLatin1Char(',')));
            const QStringList prog = RigheQuery(c, sqlScarichi());
            if (prog != scarichi)
                rotti << QStringLiteral("scarichi %1 invece di %2").arg(prog.join(QLatin1Char(' ')), scarichi.join(QLatin1Char(' ')));
        } else {
            const long riferimento = Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TipoRiga = 'D' AND "
                                                             "(TipoProv IS NULL OR TipoProv = '')")
                                                  .arg(dett));
            if (riferimento != 1)
                rotti << QStringLiteral("%1 righe di riferimento").arg(riferimento);
        }
        if (QLatin1String(tipo) == QLatin1String("O"))
            rotti += ImpegniDiversiDaRiferimento(c, 2024, giNumDecLire, giNumDecEuro);
        return rotti;
    }

    // The stock progressives the movement moved, one row per article, warehouse and level.
    static QString sqlScarichi()
    {
        return QStringLiteral("SELECT Articolo || '/' || Magazzino || '/' || Livello1 || ':' || CAST(QtaCarico AS VARCHAR(20)) "
                              "|| ':' || CAST(QtaScarico AS VARCHAR(20)) || ':' || CAST(ProgrQta1 AS VARCHAR(20)) FROM "
                              "ArticoliProg WHERE QtaCarico <> 0 OR QtaScarico <> 0 OR ProgrQta1 <> 0 ORDER BY Articolo, "
                              "Magazzino, Livello1");
    }

    static QString famiglia(const char *tipo)
    {
        const QString t = QLatin1String(tipo);
        return t == QLatin1String("F") ? QStringLiteral("Fat") : t == QLatin1String("O") ? QStringLiteral("OrdVen") : QStringLiteral("Ddt");
    }

    void prova(const char *tipo)
    {
        const QString propria = nome;
        OperazioneInterrompibile op;
        op.nome = std::string("righe preventivo ") + tipo;
        op.fixture = [&](const QString &c) {
            nome = c;
            gsNomeConn = c;
            dati();
            nome = propria;
            gsNomeConn = propria;
        };
        op.esegui = [&](const QString &c, const QString &) {
            gsNomeConn = c;
            esegui(tipo, false);
        };
        op.recupera = [&](const QString &c, const QString &) {
            gsNomeConn = c;
            esegui(tipo, true);
        };
        op.invarianti = [&](const QString &c, const QString &) { return invarianti(c, tipo); };
        op.pulisci = [] { goRsLock.reset(); };
        // On the server a small sample of the writes, each rebuilding the fixture there: the
        // everyday suite stays short (ORV_INTERRUZIONI_TUTTE tries every write on both engines).
        const EsitoInterruzioni e = ProvaInterruzioni(
            op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta}, 5);
        gsNomeConn = propria;
        nome = propria;
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
        EXPECT_GE(e.scritture, 8) << e.riepilogo().toStdString();
    }

    // A whole counter-sale run of the quote (the quote's lock, the movement, its posting, the
    // quote's state), as the user starts it.
    void runCorrispettivo(bool pbManuale = false)
    {
        scEvaPrev e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 3, 10);
        e.osFattDocPre = QStringLiteral("PV");
        e.obEvACorrisp = true;
        e.obEvasManule = pbManuale;
        e.LanciaEvasionePrev();
        ultimiErrori = e.osErrori;
    }

    void provaRunCorrispettivo(bool pbManuale);

    QString ultimiErrori;
    QStringList scarichi;
};

// An uninterrupted step first: what every interrupted one must come to.
TEST_P(InterruzioniRighePrev, AnInvoiceGetsEveryQuoteLineExactlyOnce)
{
    esegui("F", false);
    ASSERT_TRUE(ultimiErrori.isEmpty()) << ultimiErrori.toStdString();
    const QStringList rotti = invarianti(nome, "F");
    ASSERT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
    prova("F");
}

TEST_P(InterruzioniRighePrev, ADeliveryNoteGetsEveryQuoteLineExactlyOnce) { prova("B"); }

TEST_P(InterruzioniRighePrev, ASalesOrderGetsEveryQuoteLineOnceAndCommitsWhatARecomputeWould)
{
    esegui("O", false);
    ASSERT_TRUE(ultimiErrori.isEmpty()) << ultimiErrori.toStdString();
    const QStringList rotti = invarianti(nome, "O");
    ASSERT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
    prova("O");
}

TEST_P(InterruzioniRighePrev, ACounterSaleIsStagedPostedAndReleasedOnce)
{
    esegui("C", false);
    ASSERT_TRUE(ultimiErrori.isEmpty()) << ultimiErrori.toStdString();
    scarichi = RigheQuery(nome, sqlScarichi());
    ASSERT_FALSE(scarichi.isEmpty());
    const QStringList rotti = invarianti(nome, "C");
    ASSERT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
    prova("C");
}

// The whole counter-sale run interrupted at its writes and recovered as a user does, through the
// quote recovery window: the movement's lock under the quote's resumes the counter sale.
TEST_P(InterruzioniRighePrev, ACounterSaleRunIsFinishedOnceThroughTheWindow) { provaRunCorrispettivo(false); }

// The same run of the quote's lines picked by hand (every open line, the description line
// carried as it is), every write failed and the process ended at every write on the file
// engine: a sale stopped with its lines
// taken and no movement yet is sold from the picks still there, never left taken under a
// recovery reported done.
TEST_P(InterruzioniRighePrev, AHandPickedCounterSaleRunIsFinishedOnceThroughTheWindow) { provaRunCorrispettivo(true); }

void InterruzioniRighePrev::provaRunCorrispettivo(bool pbManuale)
{
    // A run selects only quotes marked as not internal.
    const QString esterno = QStringLiteral("UPDATE PreVenTest SET Interno = 'N'");
    DbConn.EseguiSql(nome, esterno);
    if (pbManuale) {
        ASSERT_TRUE(ScegliAperti(nome, menu.utente, FamigliaPrev()));
    }
    runCorrispettivo(pbManuale);
    ASSERT_TRUE(ultimiErrori.isEmpty()) << ultimiErrori.toStdString();
    scarichi = RigheQuery(nome, sqlScarichi());
    ASSERT_FALSE(scarichi.isEmpty()) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    const QStringList rotti = invarianti(nome, "C");
    ASSERT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();

    // A run on a dropped connection finds every lock "in use": the user gives up ("Esci")
    // instead of retrying for ever.
    messaggi.mentreMostra = [this](const QString &testo) {
        if (testo.contains(QStringLiteral(" in uso da ")))
            messaggi.rispondi({2});
    };
    const QString propria = nome;
    OperazioneInterrompibile op;
    op.nome = pbManuale ? "evasione preventivo a corrispettivo scelta a mano" : "evasione preventivo a corrispettivo";
    op.fixture = [&](const QString &c) {
        nome = c;
        gsNomeConn = c;
        dati();
        DbConn.EseguiSql(c, esterno);
        if (pbManuale)
            ScegliAperti(c, menu.utente, FamigliaPrev());
        nome = propria;
        gsNomeConn = propria;
    };
    op.esegui = [&](const QString &c, const QString &) {
        gsNomeConn = c;
        runCorrispettivo(pbManuale);
    };
    op.recupera = [](const QString &c, const QString &) {
        gsNomeConn = c;
        RecuperaDaFinestra(Famiglia::Preventivi);
    };
    op.invarianti = [&](const QString &c, const QString &) { return invarianti(c, "C"); };
    op.pulisci = [] { goRsLock.reset(); };
    // Twelve points on the file engine: among them the run stopped with its lines taken and no
    // movement made yet, which the recovery must make and post itself. A hand-picked run is
    // failed, and ended, at each write there (the everyday sample of them, unless
    // ORV_INTERRUZIONI_TUTTE).
    EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta},
                          GetParam() == Motore::Postgres ? 4 : 12, true);
    if (pbManuale && GetParam() == Motore::Sqlite)
        e.violazioni << ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita}).violazioni;
    gsNomeConn = propria;
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GE(e.scritture, 8) << e.riepilogo().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motori, InterruzioniRighePrev, ::testing::Values(Motore::Sqlite, Motore::Postgres),
                         [](const auto &i) { return std::string(nomeMotore(i.param)); });

}  // namespace
