// A hand-picked run of "mario" takes line 2 of order 4 (3 of ART2 at 100.00) into a new delivery
// note, and stops. Before recovering, mario picks something else (order 3), which replaces the
// run's picks: nothing says any more what line 2 was to get. The recovery must not leave the line
// taken by a run that no longer exists: a line the run took and never wrote is given back free
// (its mark cleared, everything else as before the run, the note made for it gone), and the user
// is told so; a line the run wrote is finished as the run would have finished it.
// Crashed at every write on both engines, then recovered through the sales window after the
// picks were replaced, every table ends either as the run left alone leaves it or as it was
// before the run; and the user's next run, of the new picks, goes ahead.
#include "nota_aperta.h"
#include "orderload/impegni_ricalcolati.h"
#include "support/scelta_aperti.h"

namespace scelta_sostituita {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// The run's pick of line 2 of order 4.
struct Forma {
    const char *nome;
    double qta;   // to deliver
    bool aSaldo;  // and close the line
};

std::unique_ptr<scEvaOrdVen> LanciaScelta()
{
    auto e = std::make_unique<scEvaOrdVen>();
    e->oiAnno = 2024;
    e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e->osFattDocOrd = QStringLiteral("OV");
    e->osTipoDocEva = QStringLiteral("BV");
    e->obEvasManule = true;
    e->LanciaEvasioneOrdVen(false);
    return e;
}

void Fixture(const QString &conn, const Forma &f)
{
    run_completo::AziendaSu(conn, false, [&] { run_completo::OrdineDueRighe(conn, 4); });
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 2, f.qta, f.aSaldo);
}

// mario's new choice, made while the run is interrupted: order 3 in full.
void NuovaScelta(const QString &conn) { ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 3, 1, 1, true); }

// Order 4's lines as the comparisons read them; a line left free reads as one never taken.
QStringList RigheOrdine4(const QString &conn)
{
    return run_completo::Righe(conn,
                               QStringLiteral("SELECT RigLiv, StatoRiga, COALESCE(FlagStato, '0') AS Segno, QtaEvasa FROM "
                                              "OrdVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                               {"RigLiv", "StatoRiga", "Segno", "QtaEvasa"});
}

// The end of a test on its own copy: the commitments equal the reference, nothing is left in
// the coordination tables, and what the program keeps and the copy's connection are closed.
void FineSenzaResti(const QString &conn)
{
    EXPECT_EQ(ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro).join(QLatin1Char('\n')).toStdString(),
              "");
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(conn).isEmpty());
    Chiudi();
    DbRs.ChiudiTutti();
    DbConn.Chiudi(conn);
}

// Every table but the picks (replaced by the user) and the order lines (compared apart), each
// row named by its table.
QStringList FotoSenzaScelte(const QString &conn)
{
    static const QRegularExpression testa(QStringLiteral("^(\\w+): \\d+$"));
    const QStringList fuori{QStringLiteral("OrdVenEvaTest"), QStringLiteral("OrdVenEvaDett"),
                            QStringLiteral("OrdVenEvaSpese"), QStringLiteral("OrdVenDett")};
    QStringList out;
    QString tabella;
    for (const QString &r : FotoTabelle(conn)) {
        if (const QRegularExpressionMatch m = testa.match(r); m.hasMatch())
            tabella = m.captured(1);
        else if (!fuori.contains(tabella, Qt::CaseInsensitive))
            out << tabella + QStringLiteral(": ") + r;
    }
    return out;
}

// The company as the fixture left it, before any run: its tables and order 4's lines.
struct Inizio {
    QStringList foto, righe;
};

class SceltaSostituita : public run_interrotto::Base {
protected:
    OperazioneInterrompibile operazione(const Forma &f)
    {
        OperazioneInterrompibile op;
        op.nome = f.nome;
        auto inizio = std::make_shared<Inizio>();
        op.fixture = [f, inizio](const QString &conn) {
            Fixture(conn, f);
            *inizio = {FotoSenzaScelte(conn), RigheOrdine4(conn)};
        };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaScelta();
        };
        op.recupera = [](const QString &conn, const QString &) {
            NuovaScelta(conn);
            ApriAiuto(conn);
            goRsLock.reset();
            RecuperaDaFinestra(Famiglia::Vendite);
            goRsLock.reset();
        };
        op.pulisci = [] { Chiudi(); };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [inizio, comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti = TabelleCoordinamentoNonVuote(conn);
            rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
            // The run wrote line 2 (it is closed or has a fulfilled quantity): it is the run's,
            // finished. Otherwise nothing of the run is left.
            const bool scritta =
                Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                           "(StatoRiga IS NOT NULL OR QtaEvasa <> 0)")) > 0;
            if (scritta) {
                rotti << comeIntera(conn, cartella);
            } else {
                Confronta(rotti, "righe dell'ordine 4", RigheOrdine4(conn), inizio->righe);
                const QStringList diverse = RigheDiverse(FotoSenzaScelte(conn), inizio->foto);
                if (!diverse.isEmpty())
                    rotti << QStringLiteral("tabelle diverse da prima della run: ") +
                                 diverse.mid(0, 8).join(QLatin1Char(' '));
            }
            return rotti;
        };
        return op;
    }

    // The run stopped by an error at its first write after which line 2 is taken and not
    // written. Each try on a fresh copy of the fixture: on the file engine only, where a copy
    // is cheap (the crash test covers the server).
    QString interrottaConRigaPresa(const Forma &f, std::unique_ptr<DatabaseProva> &modello,
                                   std::unique_ptr<DatabaseProva> &copia)
    {
        return run_interrotto::InterrottaQuando(
            GetParam(), [&f](const QString &c) { Fixture(c, f); }, [] { LanciaScelta(); },
            [](const QString &conn) {
                return Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                                  "FlagStato = '4'")) == 1;
            },
            modello, copia);
    }
};

TEST_P(SceltaSostituita, ADeliveringPickReplacedBeforeItsRecoveryInterruptedAtEveryWriteEndsAsTheRunOrAsBeforeIt)
{
    provaOgniScrittura([this] { return operazione({"consegna di 1, scelta sostituita", 1, false}); });
}

TEST_P(SceltaSostituita, ASettleOnlyPickReplacedBeforeItsRecoveryInterruptedAtEveryWriteEndsAsTheRunOrAsBeforeIt)
{
    provaOgniScrittura([this] { return operazione({"chiusura senza consegna, scelta sostituita", 0, true}); });
}

// The recovery says which line it gave back, and the user's next run, of the new picks, is not
// refused and delivers them; line 2 can be picked again and is delivered then.
TEST_P(SceltaSostituita, TheRecoveryTellsOfTheLineGivenBackAndTheUsersNextRunsGoAhead)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "the state is sought write by write on the file engine only";
    std::unique_ptr<DatabaseProva> modello, copia;
    const QString conn = interrottaConRigaPresa({"", 1, false}, modello, copia);
    if (conn.isEmpty())
        return;
    NuovaScelta(conn);
    messaggi.azzera();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Ordine n.rif 4 anno 2024: la riga 2 non è più tra quelle scelte")))
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RigheOrdine4(conn), (QStringList{QStringLiteral("1||0|0"), QStringLiteral("2||0|0")}));
    EXPECT_EQ(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtTest")), 0);
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(conn).isEmpty())
        << TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString();

    messaggi.azzera();
    auto e = LanciaScelta();
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRif"),
                                  {"Articolo", "Qta", "NumRifProv", "RigaRifProv"}),
              QStringList{QStringLiteral("ART2|1|3|1")});

    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 2, 1, false);
    e = LanciaScelta();
    EXPECT_EQ(e->miNumErrori, 0) << e->msErrori.toStdString();
    EXPECT_EQ(RigheOrdine4(conn), (QStringList{QStringLiteral("1||0|0"), QStringLiteral("2|P|0|1")}));
    FineSenzaResti(conn);
    gsNomeConn = nome;
}

// mario's line 2, taken by a note run that stopped before writing it, picked
// anew for nothing (0, not to close) before the recovery: the recovery that finishes the line
// takes nothing from it and leaves it open, never "in part" with nothing fulfilled.
TEST_P(SceltaSostituita, ALinePickedForNothingBeforeItsRecoveryIsLeftOpen)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "the state is sought write by write on the file engine only";
    {
        std::unique_ptr<DatabaseProva> modello, copia;
        const QString conn = run_interrotto::InterrottaQuando(
            GetParam(), [](const QString &c) { Fixture(c, {"", 1, false}); },
            [] { LanciaScelta(); },
            [](const QString &c) {
                return Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                               "COALESCE(FlagStato, '0') NOT IN ('0', '') AND COALESCE(QtaEvasa, 0) = 0")) == 1;
            },
            modello, copia);
        ASSERT_FALSE(conn.isEmpty());
        ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaOrdVen(), 4, 2, 0, false);
        ApriAiuto(conn);
        goRsLock.reset();
        RecuperaDaFinestra(Famiglia::Vendite);
        goRsLock.reset();
        EXPECT_EQ(RigheOrdine4(conn), (QStringList{QStringLiteral("1||0|0"), QStringLiteral("2||0|0")}));
        FineSenzaResti(conn);
        gsNomeConn = nome;
    }
}

ORV_SU_OGNI_MOTORE(SceltaSostituita);

}  // namespace scelta_sostituita
