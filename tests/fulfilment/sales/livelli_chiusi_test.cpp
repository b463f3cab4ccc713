// What a pick closed "a saldo" leaves for later runs: a size level closed by hand is never
// delivered again by an automatic run, and a pick that delivers nothing leaves no document, no
// lock and no journal row behind, so that the user's next run goes ahead; a document without
// lines left by an older run is cleared by the recovery. The commitments equal the recompute
// after every run.
#include "orderload/impegni_ricalcolati.h"
#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"
#include "support/scelta_aperti.h"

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
    void documentoApertoUnito(bool pbInModifica);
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

// The same pick run twice delivers nothing beyond the order. Size 41 of order 1 (6 of its 6)
// picked by hand is delivered and closed (41: 8 - 6 = 2 committed, order 2's). Run again, the
// pick finds nothing left of 41 and moves nothing: no delivery note, no goods, no commitment.
// Picked again with size 42 for 1, only 42 goes: one level row of 1 under a line of 1 (42: 6 -
// 1 = 5), in the note still open. The automatic run then delivers the 3 of 42 left. The notes hold 6 of 41 and 4 of
// 42, the order's 10, and the commitments equal the recompute after every run.
TEST_P(LivelliChiusi, ALevelWithNothingLeftPickedAgainMovesNothing)
{
    azienda(true);
    ConfrontaConRicalcolo(nome, 2024);
    const auto consegnati = [this] {
        return righe(QStringLiteral("SELECT l.Livello1 AS L1, SUM(l.Qta) AS Q FROM DdtLiv l INNER JOIN DdtDett d ON d.Anno = "
                                    "l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv WHERE d.NumRifProv = 1 GROUP "
                                    "BY l.Livello1 ORDER BY l.Livello1"),
                     {"L1", "Q"});
    };
    Scegli(nome, {{1, "41", 6, "N"}});
    auto e = Lancia(true);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(consegnati(), QStringList{"41|6"});
    EXPECT_EQ(impegnate(), (QStringList{"41|2", "42|6"}));
    comeIlRicalcolo("the first pick");

    e = Lancia(true);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM DdtTest")), 1) << "no second note";
    EXPECT_EQ(consegnati(), QStringList{"41|6"});
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenLiv WHERE NumRif = 1 ORDER BY Livello1"),
                    {"Livello1", "QtaEvasa", "StatoRiga", "FlagStato"}),
              (QStringList{"41|6|E|0", "42|0||0"}));
    EXPECT_EQ(impegnate(), (QStringList{"41|2", "42|6"}));
    comeIlRicalcolo("the same pick again");
    EXPECT_EQ(coordinamento().join(QLatin1Char('\n')).toStdString(), "");

    Scegli(nome, {{1, "41", 6, "N"}, {1, "42", 1, "N"}});
    e = Lancia(true);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT d.Qta AS Q, d.QtaProv AS P FROM DdtDett d WHERE d.NumRifProv = 1 AND d.TipoRiga = "
                                   "'A' ORDER BY d.Qta DESC"),
                    {"Q", "P"}),
              (QStringList{"6|6", "1|1"}));
    EXPECT_EQ(consegnati(), (QStringList{"41|6", "42|1"}));
    EXPECT_EQ(impegnate(), (QStringList{"41|2", "42|5"}));
    comeIlRicalcolo("a pick of a level with nothing left beside one with something");

    e = Lancia(false, 1);
    ASSERT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(consegnati(), (QStringList{"41|6", "42|4"}));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 1"), {"QtaEvasa", "StatoRiga"}),
              QStringList{"10|E"});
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

// A pick that delivers nothing of order 1, whose grouping keys match delivery note 5, open
// and without lines before the run (made by hand, say). The run joins it for the order and writes
// nothing into it: it stays exactly as it was, the run lets go of it, and nothing of the run is
// left for the recovery; the user's next run goes ahead. With the note locked by the same user's
// interrupted editing of it (its lines staged), that lock and those lines stay as they were too.
void LivelliChiusi::documentoApertoUnito(bool pbInModifica)
{
    azienda(false);
    esegui(QStringLiteral(
        "INSERT INTO DdtTest (Anno, NumRif, DataRif, FattDocumento, GruppoCli, MastroCli, ContoCli, IndSped, RagOrd, "
        "MagazzProv, IvaSosp, Iva, Pagamento, PrezziIvati, ScontoPag, Banca, Vettore, Resa, Agente1, Agente2, Moneta, "
        "Cambio, Provenienza, PercRitAcc, CIG, CUP, ScoPagSuDett, RagSoc, Nota, OrdAnno, OrdNumRif, Contratto) VALUES "
        "(2024, 5, '2024-06-30', 'BV', '01', '01', '0001', 'SP', 'S', 'M1', 'N', '22', 'RBB', 'N', '0', 'B1', 'V1', "
        "'R1', 'A1', 'A2', 'Euro', 1, 'O', 0, 'CIG', 'CUP', 'N', 'Rossi', 'aperta prima', 2024, 7, 'K9')"));
    if (pbInModifica) {
        esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione) VALUES ('D', 2024, 5, "
                              "'mario', '8', 'D')"));
        esegui(QStringLiteral("INSERT INTO DdtDettApp (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta) VALUES "
                              "(2024, 5, 1, 1, 'A', 'ART', 2)"));
    }
    const auto documento = [this] {
        return RigheQuery(nome, QStringLiteral("SELECT * FROM DdtTest WHERE NumRif = 5")) +
               RigheQuery(nome, QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'D' AND NumReg = 5")) +
               RigheQuery(nome, QStringLiteral("SELECT * FROM DdtDettApp"));
    };
    const QStringList prima = documento();
    Scegli(nome, {{1, "", 0, "S"}});
    auto e = Lancia(true);
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 1"), {"QtaEvasa", "StatoRiga", "FlagStato"}),
              QStringList{"0|E|0"});
    EXPECT_EQ(documento(), prima);
    for (const char *t : {"DocDaElab", "AppoggioTemp", "DdtDett"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
    comeIlRicalcolo("the pick that delivers nothing");
    // Nothing of the run is left for the recovery: the editing's lock is the editing's.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Gestione = '3'")), 0);
    if (!pbInModifica) {
        EXPECT_TRUE(RecuperaDaFinestra(Famiglia::Vendite).isEmpty());
    }

    // The user's next run: order 3 in full, into a delivery note of its own.
    Scegli(nome, {{3, "", 1, "S"}});
    messaggi.azzera();
    e = Lancia(true);
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'"), {"NumRif", "Articolo", "Qta"}),
              QStringList{"6|ART2|1"});
    EXPECT_EQ(documento(), prima);
    comeIlRicalcolo("the next run");
}

TEST_P(LivelliChiusi, APickThatDeliversNothingLeavesAnOpenDocumentItJoinsAsItWas) { documentoApertoUnito(false); }

TEST_P(LivelliChiusi, APickThatDeliversNothingLeavesADocumentUnderTheUsersEditingAsItWas)
{
    documentoApertoUnito(true);
}

// What an older run left of such a pick: delivery note 1 without lines, its lock (a child of
// order 1's lock, which is gone) at stage "1", its journal row and the run's saved parameters.
// The recovery window clears it and nothing is left listed: a header the run had made goes, one
// it had joined (open before it) stays as it was. Either way the user's runs go ahead again.
TEST_P(LivelliChiusi, ADocumentWithoutLinesLeftByAnOlderRunIsClearedByTheRecovery)
{
    azienda(false);
    const struct {
        const char *nome;
        const char *varie;    // the Varie of the run's lock on the header
        QStringList testate;  // NumRif|Nota of the delivery notes afterwards
        Scelta scelta;        // the user's next run
        const char *riga;     // NumRif|Articolo|Qta of its line
    } casi[] = {{"made by the run", "N;Esec:7", {}, {3, "", 1, "S"}, "1|ART2|1"},
                {"joined by the run", "Esec:7", {QStringLiteral("1|aperta prima")}, {2, "", 4, "S"}, "2|ART|4"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"DdtTest", "DdtDett", "DdtSpese"})
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        esegui(QStringLiteral("INSERT INTO DdtTest (Anno, NumRif, DataRif, FattDocumento, GruppoCli, MastroCli, ContoCli, "
                              "Nota) VALUES (2024, 1, '2024-06-30', 'BV', '01', '01', '0001', 'aperta prima')"));
        esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione, Varie, PadreTipo, "
                              "PadreAnno, PadreNumReg) VALUES ('D', 2024, 1, 'mario', '1', '3', '%1', 'O', 2024, 1)")
                   .arg(QLatin1String(c.varie)));
        esegui(QStringLiteral("INSERT INTO DocDaElab (Utente, Programma, Anno, NumReg) VALUES ('mario', 'EvaOrdEvOr', "
                              "2024, 1)"));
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
        EXPECT_EQ(righe(QStringLiteral("SELECT * FROM DdtTest ORDER BY NumRif"), {"NumRif", "Nota"}), c.testate);
        for (const char *t : {"LockGest", "DocDaElab", "AppoggioTemp"})
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
        // The user's runs go ahead again.
        Scegli(nome, {c.scelta});
        messaggi.azzera();
        const auto e = Lancia(true);
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
        EXPECT_EQ(righe(QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'"), {"NumRif", "Articolo", "Qta"}),
                  QStringList{QLatin1String(c.riga)});
        EXPECT_EQ(coordinamento().join(QLatin1Char('\n')).toStdString(), "");
    }
}

// A manual run of mario's over the picks `fixture` lays out, interrupted at its writes and
// recovered through the sales window; once the window lists nothing more, the user does
// `dopo` (run again what is still open).
OperazioneInterrompibile SceltaInterrotta(const char *nome, const std::function<void(const QString &)> &fixture,
                                          const std::function<void(const QString &)> &dopo)
{
    OperazioneInterrompibile op;
    op.nome = nome;
    op.fixture = fixture;
    op.esegui = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        Lancia(true);
    };
    op.recupera = [dopo](const QString &conn, const QString &) {
        ApriAiuto(conn);
        goRsLock.reset();
        const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
        goRsLock.reset();
        if (rimaste.isEmpty())
            dopo(conn);
        goRsLock.reset();
    };
    op.pulisci = [] { Chiudi(); };
    return op;
}

// The pick that delivers nothing (order 1, "a saldo", 0) and a pick in full of order 3,
// interrupted at every write, then recovered through the window and run again for what is
// open: the same as the run left alone, with no document for order 1.
OperazioneInterrompibile SceltaSenzaConsegna()
{
    OperazioneInterrompibile op = SceltaInterrotta(
        "evasione con una scelta solo a saldo",
        [](const QString &conn) {
            run_completo::AziendaSu(conn);
            Scegli(conn, {{1, "", 0, "S"}, {3, "", 1, "S"}});
        },
        [](const QString &conn) {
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
        });
    op.invarianti = [](const QString &conn, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(conn);
        // One delivery note, order 3's; its number may come after one a removed header took.
        Confronta(rotti, "testate", run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtTest ORDER BY NumRif"), {"OrdNumRif"}),
                  {QStringLiteral("3")});
        Confronta(rotti, "righe",
                  run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRif"),
                                      {"Articolo", "Qta", "NumRifProv"}),
                  {QStringLiteral("ART2|1|3")});
        Confronta(rotti, "righe ordini",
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

// Order 4 has two open lines (5 of ART, 3 of ART2); the user's only pick closes line 2 with
// nothing to deliver. The run left alone closes that line and releases its 3 of ART2, leaves no
// delivery note, and gives the order no state: none of its lines went into a document. Stopped
// at each write and recovered through the window (and, when the window finds nothing to take
// up, run again), every table ends as that run leaves it.
OperazioneInterrompibile SoloSaldoDiUnaRiga()
{
    OperazioneInterrompibile op = SceltaInterrotta(
        "evasione di un ordine con la sola chiusura di una riga",
        [](const QString &conn) {
            run_completo::AziendaSu(conn, false, [&] { run_completo::OrdineDueRighe(conn, 4); });
            ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 2, 0, true);
        },
        [](const QString &conn) {
            // The pick still stands: a run stopped before it took the line is started again. A
            // line taken (marked) by the run is the recovery's to finish, never a new run's.
            if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                           "(StatoRiga = 'E' OR FlagStato IN ('4', 'B'))")) == 0)
                Lancia(true);
        });
    const auto comeIntera = ComeLaRunIntera();
    op.invarianti = [comeIntera](const QString &conn, const QString &cartella) {
        QStringList rotti = TabelleCoordinamentoNonVuote(conn);
        Confronta(rotti, "testate", run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtTest"), {"NumRif"}), {});
        Confronta(rotti, "ordine", run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest WHERE NumRif = 4"), {"Stato"}),
                  {QString()});
        Confronta(rotti, "righe ordine",
                  run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                                      {"RigLiv", "QtaEvasa", "StatoRiga"}),
                  {QStringLiteral("1|0|"), QStringLiteral("2|0|E")});
        // ART2: order 3's 1 left committed, order 4's 3 released.
        Confronta(rotti, "impegni ART2",
                  run_completo::Righe(conn, QStringLiteral("SELECT * FROM ArticoliProg WHERE Articolo = 'ART2' AND Anno = 2024"),
                                      {"QtaImpCli"}),
                  {QStringLiteral("1")});
        rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        rotti << comeIntera(conn, cartella);
        return rotti;
    };
    return op;
}

TEST_P(LivelliChiusi, ASettleOnlyPickOfAnOrderWithOpenLinesInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([] { return SoloSaldoDiUnaRiga(); });
}

ORV_SU_OGNI_MOTORE(LivelliChiusi);

}  // namespace
