// A hand-picked sales run of "mario" that takes only a description line ("D") of order 4, with
// an article and a quantity or with a text alone, and the order's charge, in a company that keeps
// size levels: the delivery note made for it holds that line alone, no line with a value, and
// the charge. The note is closed as any note of a run is, its totals those of its charge, its
// lock, the run's journal and saved parameters gone, the order's description line marked done
// ("0") and nothing else of the order touched; an invoice made so adds its bank charge. Crashed at every write on both engines and recovered
// through the sales window, every table ends as the run left alone leaves it; a note an older
// build left at its closing stage ("2") is closed by the window too, and the user's next run
// goes ahead.
#include "maintenance/ricalc_ordinato.h"
#include "orderload/impegni_ricalcolati.h"
#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"
#include "startup/avanz_elab.h"
#include "support/scelta_aperti.h"

namespace solo_descrittive {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// The description line of order 4 the run picks.
struct Forma {
    const char *nome;
    bool articolo;  // with an article, 2 pieces worth 20.00 (an order file may write it so)
};

// mario's hand-picked run into delivery notes ("BV") or invoices ("FV").
std::unique_ptr<scEvaOrdVen> LanciaScelta(const char *tipo = "BV") { return run_completo::Lancia(tipo, true); }

// Order 4 with its two article lines and, as line 3, the description line, and its charge of
// 5.00 at 22 %; the commitments as the recompute gives them; mario's pick of line 3 alone,
// carried as it is ("a saldo"), and of the charge.
void Fixture(const QString &conn, const Forma &f)
{
    run_completo::AziendaSu(conn, false, [&] {
        run_completo::OrdineDueRighe(conn, 4);
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES "
                                              "(2024, 4, 1, 'TR', '22', 5)"));
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno, RegimeMargine) "
                                              "VALUES ('FV', 'F', '+', 'N')"));
        DbConn.EseguiSql(conn, f.articolo
                                   ? QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, "
                                                    "Articolo, Descrizione, Iva, Qta, QtaEvasa, ValTotale, ValEuro, "
                                                    "ValLire, FatCon) VALUES (2024, 4, 3, 3, 'D', 'ART', 'Cintura', '22', "
                                                    "2, 0, 20, 20, 38725, 1)")
                                   : QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, "
                                                    "Descrizione) VALUES (2024, 4, 3, 3, 'D', 'Consegna a maggio')"));
        AvanzElab avanz;
        if (const long esito = RicalcoloOrdinato(gemelloRicalcolo(false), 2024, QString()).Esegui(avanz); esito != 0)
            throw VbError(esito, QStringLiteral("impegni non ricalcolati"));
    });
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 3, f.articolo ? 2 : 0, true);
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) VALUES "
                                          "('mario', 2024, 4, 1, 'S')"));
}

QStringList RigheOrdine4(const QString &conn)
{
    return run_completo::Righe(conn,
                               QStringLiteral("SELECT RigLiv, StatoRiga, COALESCE(FlagStato, '0') AS Segno, QtaEvasa FROM "
                                              "OrdVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                               {"RigLiv", "StatoRiga", "Segno", "QtaEvasa"});
}

// Whether the note holds order 4's description line: the run wrote it.
bool Scritta(const QString &conn)
{
    return Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtDett WHERE TipoRiga = 'D' AND NumRifProv = 4 AND "
                                      "RigaRifProv = 3")) > 0;
}

// What the uninterrupted run leaves, worked out by hand: note 1 of order 4 with the description
// line alone and the charge, its totals those of the charge (5.00 and its VAT 1.10); order 4 without a state (nothing of it fulfilled: its article
// lines open and untouched), line 3 done; nothing locked, journalled or saved; the commitments
// as the recompute gives them.
QStringList Differenze(const QString &conn)
{
    QStringList rotti = TabelleCoordinamentoNonVuote(conn);
    Confronta(rotti, "testate",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtTest ORDER BY NumRif"),
                                  {"NumRif", "TotMerce", "TotSpese", "TotIva", "TotDocum", "TotImpon"}),
              {QStringLiteral("1|0|5|1.1|6.1|5")});
    Confronta(rotti, "spese",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtSpese ORDER BY NumRif, Riga"),
                                  {"NumRif", "Spesa", "Importo"}),
              {QStringLiteral("1|TR|5")});
    Confronta(rotti, "righe",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett ORDER BY NumRif, RigDet"),
                                  {"NumRif", "TipoRiga", "Qta", "ValTotale", "NumRifProv", "RigaRifProv"}),
              {QStringLiteral("1|D|||4|3")});
    Confronta(rotti, "ordine 4", RigheOrdine4(conn),
              {QStringLiteral("1||0|0"), QStringLiteral("2||0|0"), QStringLiteral("3||0|0")});
    Confronta(rotti, "stato dell'ordine 4",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest WHERE NumRif = 4"), {"Stato"}),
              {QString()});
    rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    return rotti;
}

class SoloDescrittive : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    }

    OperazioneInterrompibile operazione(const Forma &f)
    {
        OperazioneInterrompibile op;
        op.nome = f.nome;
        op.fixture = [f](const QString &conn) { Fixture(conn, f); };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaScelta();
        };
        // The window, then, when the line is still not in a note, the user's run again (the
        // picks are still there).
        op.recupera = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            goRsLock.reset();
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
            goRsLock.reset();
            if (rimaste.isEmpty() && !Scritta(conn))
                LanciaScelta();
            goRsLock.reset();
        };
        op.pulisci = [] { Chiudi(); };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti = Differenze(conn);
            rotti << comeIntera(conn, cartella);
            return rotti;
        };
        return op;
    }
};

TEST_P(SoloDescrittive, ANoteOfDescriptionLinesOnlyIsClosedWithItsChargeAndTheUsersNextRunGoesAhead)
{
    for (const Forma &f : {Forma{"con articolo", true}, Forma{"senza articolo", false}}) {
        SCOPED_TRACE(f.nome);
        Chiudi();
        DbRs.ChiudiTutti();
        db = std::make_unique<DatabaseProva>(GetParam());
        nome = gsNomeConn = db->apri();
        Fixture(nome, f);
        ApriAiuto(nome);
        messaggi.azzera();
        auto e = LanciaScelta();
        EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
        EXPECT_EQ(Differenze(nome).join(QLatin1Char('\n')).toStdString(), "");

        // The user picks order 4's article lines: the run is not refused and fulfils them.
        ScegliSoloRiga(nome, QStringLiteral("mario"), FamigliaOrdVen(), 4, 1, 5, true);
        e = LanciaScelta();
        EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
        EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A'"),
                                      {"Articolo", "Qta", "NumRifProv", "RigaRifProv"}),
                  QStringList{QStringLiteral("ART|5|4|1")});
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro).join(QLatin1Char('\n')).toStdString(),
                  "");
        EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty())
            << TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString();
        Chiudi();
    }
}

// The same pick into an invoice: the invoice gets its payment's bank charge (2.00 at 22 %) with
// its header, then the order's charge; its totals are those of the two.
TEST_P(SoloDescrittive, AnInvoiceOfDescriptionLinesOnlyTotalsItsCharges)
{
    impostaFatture();
    Fixture(nome, {"", false});
    ApriAiuto(nome);
    const auto e = LanciaScelta("FV");
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM FatTest ORDER BY NumRif"),
                                  {"NumRif", "TotMerce", "TotSpese", "TotIva", "TotDocum", "TotImpon"}),
              QStringList{QStringLiteral("1|0|7|1.54|8.54|7")});
    EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM FatSpese ORDER BY NumRif, Riga"),
                                  {"NumRif", "Spesa", "Importo"}),
              (QStringList{QStringLiteral("1|INC|2"), QStringLiteral("1|TR|5")}));
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty())
        << TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString();
    Chiudi();
}

TEST_P(SoloDescrittive, ADescriptionLineWithAnArticleInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"descrittiva con articolo", true}); });
}

TEST_P(SoloDescrittive, ADescriptionLineAloneInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    provaOgniScrittura([this] { return operazione({"descrittiva senza articolo", false}); });
}

// A note an older build could not close: the run stopped at its closing with the note's lock at
// stage "2", its journal row and the saved parameters left. The window closes it as the run
// closes it now, and the user's next run goes ahead.
TEST_P(SoloDescrittive, ANoteLeftAtItsClosingStageIsClosedByTheWindow)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "the state is sought write by write on the file engine only";
    const Forma f{"", false};
    std::unique_ptr<DatabaseProva> modello, copia;
    const QString conn = run_interrotto::InterrottaQuando(
        GetParam(), [&](const QString &m) { Fixture(m, f); }, [&] { LanciaScelta(); },
        [](const QString &c) {
            return Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'D' AND Stato = '2'")) == 1 &&
                   Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'O'")) == 0;
        },
        modello, copia);
    ASSERT_FALSE(conn.isEmpty()) << "the note never left at stage 2";
    ASSERT_GT(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DocDaElab")), 0);
    ASSERT_GT(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM AppoggioTemp")), 0);

    messaggi.azzera();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString()
                                   << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Differenze(conn).join(QLatin1Char('\n')).toStdString(), "");

    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 1, 5, true);
    messaggi.azzera();
    const auto e = LanciaScelta();
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(conn).isEmpty())
        << TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString();
    Chiudi();
    DbRs.ChiudiTutti();
    DbConn.Chiudi(conn);
    gsNomeConn = nome;
}

ORV_SU_OGNI_MOTORE(SoloDescrittive);

}  // namespace solo_descrittive
