// What a pick closed "a saldo" leaves for later runs: a size level closed by hand is never
// delivered again by an automatic run, and a pick that delivers nothing leaves no document, no
// lock and no journal row behind, so that the user's next run goes ahead; a document without
// lines left by an older run is cleared by the recovery. The commitments equal the recompute
// after every run.
#include "orderload/impegni_ricalcolati.h"
#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"

namespace {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// The user's picks: replaces every earlier pick of "mario"; each pick is (order, level or "" for
// a line without levels, quantity to deliver, "a saldo").
struct Scelta {
    int ordine;
    const char *livello;
    double qta;
    const char *aSaldo;
};

void Scegli(const QString &conn, std::initializer_list<Scelta> scelte)
{
    for (const char *t : {"OrdVenEvaTest", "OrdVenEvaDett", "OrdVenEvaSpese"})
        DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM %1 WHERE Utente = 'mario'").arg(QLatin1String(t)));
    QList<int> ordini;
    for (const Scelta &s : scelte) {
        if (!ordini.contains(s.ordine)) {
            ordini << s.ordine;
            DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES "
                                                  "('mario', 2024, %1, 'S')")
                                       .arg(s.ordine));
        }
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, "
                                              "Selez, QtaDaEva, ASaldo) VALUES ('mario', 2024, %1, 1, '%2', '', 'S', %3, '%4')")
                                   .arg(s.ordine)
                                   .arg(QLatin1String(s.livello))
                                   .arg(s.qta)
                                   .arg(QLatin1String(s.aSaldo)));
    }
}

// A run of "mario" into delivery notes; an automatic one limited to order `soloOrdine`.
std::unique_ptr<scEvaOrdVen> Lancia(bool manuale, int soloOrdine = 0)
{
    auto e = std::make_unique<scEvaOrdVen>();
    e->oiAnno = 2024;
    e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e->osFattDocOrd = QStringLiteral("OV");
    e->osTipoDocEva = QStringLiteral("BV");
    e->obEvasManule = manuale;
    e->olNumRifDa = soloOrdine;
    e->olNumRifA = soloOrdine;
    e->LanciaEvasioneOrdVen(false);
    return e;
}

class LivelliChiusi : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        ApriAiuto(nome);
        run_completo::Anagrafiche(nome);
    }
    void azienda(bool taglie)
    {
        if (taglie)
            imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        // The orders' commitments are posted on the company connection.
        const QString prima = gsNomeConn;
        gsNomeConn = nome;
        run_completo::Azienda(nome, taglie);
        gsNomeConn = prima;
    }
    QStringList righe(const QString &sql, const QStringList &campi) { return run_completo::Righe(nome, sql, campi); }
    // The committed quantities of ART by size, then the recompute's comparison.
    QStringList impegnate()
    {
        return righe(QStringLiteral("SELECT * FROM ArticoliProg WHERE Articolo = 'ART' AND Anno = 2024 ORDER BY Livello1"),
                     {"Livello1", "QtaImpCli"});
    }
    void comeIlRicalcolo(const char *dopo)
    {
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024);
        EXPECT_EQ(r.esito, 0) << dopo;
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString())
            << dopo;
    }
    QStringList coordinamento() { return TabelleCoordinamentoNonVuote(nome); }
    long long conta(const QString &sql) { return Conta(nome, sql); }
};

// Order 1 orders ART in size 41 (6) and 42 (4) at 5.00, order 2 in both sizes (2 and 2): 8
// and 6 committed. Size 41 of order 1 is picked by hand for 1 "a saldo": it is delivered for 1
// and closed, its 5 left released too (41: 8 - 6 = 2); the line stays "P" for size 42. The next automatic run delivers size 42 only (4), closes the line with 1 + 4 = 5 delivered,
// and leaves size 41 as it was: one level row of 41 in the delivery notes, never a second.
TEST_P(LivelliChiusi, ALevelClosedByHandIsNotDeliveredAgainByTheNextAutomaticRun)
{
    azienda(true);
    // The commitments before the runs: those the recompute gives.
    ConfrontaConRicalcolo(nome, 2024);
    Scegli(nome, {{1, "41", 1, "S"}});
    auto e = Lancia(true);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenLiv WHERE NumRif = 1 ORDER BY Livello1"),
                    {"Livello1", "QtaEvasa", "StatoRiga"}),
              (QStringList{"41|1|E", "42|0|"}));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 1"), {"QtaEvasa", "StatoRiga"}),
              QStringList{"1|P"});
    EXPECT_EQ(impegnate(), (QStringList{"41|2", "42|6"}));
    comeIlRicalcolo("the pick by hand");

    e = Lancia(false, 1);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenLiv WHERE NumRif = 1 ORDER BY Livello1"),
                    {"Livello1", "QtaEvasa", "StatoRiga", "FlagStato"}),
              (QStringList{"41|1|E|0", "42|4|E|0"}));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 1"), {"QtaEvasa", "StatoRiga", "FlagStato"}),
              QStringList{"5|E|0"});
    EXPECT_EQ(righe(QStringLiteral("SELECT l.Livello1 AS L1, l.Qta AS Q, l.QtaProv AS P, d.Qta AS QD FROM DdtLiv l "
                                   "INNER JOIN DdtDett d ON d.Anno = l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv "
                                   "WHERE d.NumRifProv = 1 ORDER BY l.NumRif, l.Livello1"),
                    {"L1", "Q", "P", "QD"}),
              (QStringList{"41|1|1|1", "42|4|4|4"}));
    // Order 2's sizes only are left.
    EXPECT_EQ(impegnate(), (QStringList{"41|2", "42|2"}));
    comeIlRicalcolo("the automatic run");
    EXPECT_EQ(coordinamento().join(QLatin1Char('\n')).toStdString(), "");
}

// Order 1's only line (10 of ART, no sizes) picked with nothing to deliver and "a saldo": the
// line is closed and its 10 released, and no delivery note is left, nor its lock or journal
// row. The same user's next run (order 3, picked in full) is not refused and makes delivery
// note 1.
TEST_P(LivelliChiusi, APickThatDeliversNothingLeavesNoDocumentAndTheUsersNextRunGoesAhead)
{
    azienda(false);
    Scegli(nome, {{1, "", 0, "S"}});
    auto e = Lancia(true);
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 1"), {"QtaEvasa", "StatoRiga", "FlagStato"}),
              QStringList{"0|E|0"});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM DdtTest")), 0);
    EXPECT_EQ(coordinamento().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM ArticoliProg WHERE Articolo = 'ART' AND Anno = 2024"), {"QtaImpCli"}),
              QStringList{"4"});
    comeIlRicalcolo("the pick that delivers nothing");

    Scegli(nome, {{3, "", 1, "S"}});
    messaggi.azzera();
    e = Lancia(true);
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'"), {"NumRif", "Articolo", "Qta", "NumRifProv"}),
              QStringList{"1|ART2|1|3"});
    EXPECT_EQ(coordinamento().join(QLatin1Char('\n')).toStdString(), "");
    comeIlRicalcolo("the next run");
    // Nothing is left for the recovery.
    EXPECT_TRUE(RecuperaDaFinestra(Famiglia::Vendite).isEmpty());
}

// What an older run left of such a pick: delivery note 1 without lines, its lock (a child of
// order 1's lock, which is gone) at stage "1", its journal row and the run's saved parameters.
// The recovery window clears it, and nothing is left listed.
TEST_P(LivelliChiusi, ADocumentWithoutLinesLeftByAnOlderRunIsClearedByTheRecovery)
{
    azienda(false);
    esegui(QStringLiteral("INSERT INTO DdtTest (Anno, NumRif, DataRif, FattDocumento, GruppoCli, MastroCli, ContoCli) "
                          "VALUES (2024, 1, '2024-06-30', 'BV', '01', '01', '0001')"));
    esegui(QStringLiteral("INSERT INTO DdtSpese (Anno, NumRif, Riga, Spesa, Importo) VALUES (2024, 1, 1, 'TR', 5)"));
    esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione, PadreTipo, PadreAnno, "
                          "PadreNumReg) VALUES ('D', 2024, 1, 'mario', '1', '3', 'O', 2024, 1)"));
    esegui(QStringLiteral("INSERT INTO DocDaElab (Utente, Programma, Anno, NumReg) VALUES ('mario', 'EvaOrdEvOr', 2024, 1)"));
    {
        scEvaOrdVen vecchia;
        vecchia.oiAnno = 2024;
        vecchia.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        vecchia.osFattDocOrd = QStringLiteral("OV");
        vecchia.osTipoDocEva = QStringLiteral("BV");
        vecchia.obEvasManule = true;
        ASSERT_EQ(vecchia.CreaAppoggioTemp(), 0);
    }
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString();
    for (const char *t : {"DdtTest", "DdtSpese", "LockGest", "DocDaElab"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
    // The user's runs go ahead again.
    Scegli(nome, {{3, "", 1, "S"}});
    messaggi.azzera();
    const auto e = Lancia(true);
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'"), {"NumRif", "Articolo", "Qta"}),
              QStringList{"1|ART2|1"});
}

// The pick that delivers nothing (order 1, "a saldo", 0) and a pick in full of order 3,
// interrupted at every write, then recovered through the window and run again for what is
// open: the same as the run left alone, with no document for order 1.
OperazioneInterrompibile SceltaSenzaConsegna()
{
    OperazioneInterrompibile op;
    op.nome = "evasione con una scelta solo a saldo";
    op.fixture = [](const QString &conn) {
        run_completo::Anagrafiche(conn);
        const QString prima = gsNomeConn;
        gsNomeConn = conn;
        run_completo::Azienda(conn, false);
        gsNomeConn = prima;
        Scegli(conn, {{1, "", 0, "S"}, {3, "", 1, "S"}});
    };
    op.esegui = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        Lancia(true);
    };
    op.recupera = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        goRsLock.reset();
        const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
        goRsLock.reset();
        if (!rimaste.isEmpty())
            return;
        // The user picks again what is still open.
        const bool uno = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 1 AND "
                                                    "StatoRiga = 'E'")) == 0;
        const bool tre = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 3 AND "
                                                    "StatoRiga = 'E'")) == 0;
        if (!uno && !tre)
            return;
        QList<Scelta> scelte;
        if (uno)
            scelte << Scelta{1, "", 0, "S"};
        if (tre)
            scelte << Scelta{3, "", 1, "S"};
        if (scelte.size() == 2)
            Scegli(conn, {scelte[0], scelte[1]});
        else
            Scegli(conn, {scelte[0]});
        Lancia(true);
        goRsLock.reset();
    };
    op.pulisci = [] { Chiudi(); };
    op.invarianti = [](const QString &conn, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(conn);
        const auto confronta = [&](const char *cosa, const QStringList &trovato, const QStringList &atteso) {
            if (trovato != atteso)
                rotti << QStringLiteral("%1: %2 invece di %3")
                             .arg(QLatin1String(cosa), trovato.join(QLatin1Char(',')), atteso.join(QLatin1Char(',')));
        };
        // One delivery note, order 3's; its number may come after one a removed header took.
        confronta("testate", run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtTest ORDER BY NumRif"), {"OrdNumRif"}),
                  {QStringLiteral("3")});
        confronta("righe",
                  run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRif"),
                                      {"Articolo", "Qta", "NumRifProv"}),
                  {QStringLiteral("ART2|1|3")});
        confronta("righe ordini",
                  run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenDett ORDER BY NumRif"),
                                      {"NumRif", "QtaEvasa", "StatoRiga"}),
                  {QStringLiteral("1|0|E"), QStringLiteral("2|0|"), QStringLiteral("3|1|E")});
        rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        return rotti;
    };
    return op;
}

TEST_P(LivelliChiusi, APickThatDeliversNothingInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([] { return SceltaSenzaConsegna(); });
}

ORV_SU_OGNI_MOTORE(LivelliChiusi);

}  // namespace
