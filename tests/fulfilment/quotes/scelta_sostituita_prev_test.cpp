// A hand-picked quote run of "mario" takes line 2 of quote 4 (3 of ART2 at 100.00) into a new
// delivery note, and stops; before recovering, mario picks line 1 of the quote instead, which
// replaces the run's picks. Crashed at every write on both engines, then recovered through the
// quote window, every table ends either as the run left alone leaves it or as it was before the
// run, line 2 given back free (its mark cleared) and not left taken by a run that no longer is.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/nota_aperta.h"
#include "support/scelta_aperti.h"

namespace scelta_sostituita_prev {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

std::unique_ptr<scEvaPrev> LanciaScelta()
{
    auto e = std::make_unique<scEvaPrev>();
    e->oiAnno = 2024;
    e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e->osFattDocPre = QStringLiteral("PV");
    e->osTipoDocEva = QStringLiteral("BV");
    e->obEvasManule = true;
    e->LanciaEvasionePrev();
    return e;
}

// Quote 4 (ART 5 at 5.00, ART2 3 at 100.00) picked whole by mario; with `soloRiga2`, the run's
// pick is line 2 alone (1 of it). Quote 5, a copy of sales order 3, is there for the user's next
// pick.
void Fixture(const QString &conn, bool soloRiga2 = true)
{
    run_completo::AziendaSu(conn, false, [&] { run_completo::OrdineDueRighe(conn, 4); });
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES "
                                          "('PV', 'P', 'BV')"));
    run_completo_prev::Preventivo(conn, 4, 4, "0001", "mario");
    if (soloRiga2)
        ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 2, 1, false);
    else
        run_completo_prev::Preventivo(conn, 5, 3, "0001", nullptr);
}

QStringList RighePreventivo4(const QString &conn)
{
    return run_completo::Righe(conn,
                               QStringLiteral("SELECT RigLiv, StatoRiga, COALESCE(FlagStato, '0') AS Segno, QtaEvasa FROM "
                                              "PreVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                               {"RigLiv", "StatoRiga", "Segno", "QtaEvasa"});
}

// Every table but the picks (replaced by the user) and the quote lines (compared apart).
QStringList FotoSenzaScelte(const QString &conn)
{
    static const QRegularExpression testa(QStringLiteral("^(\\w+): \\d+$"));
    const QStringList fuori{QStringLiteral("PreVenEvaTest"), QStringLiteral("PreVenEvaDett"),
                            QStringLiteral("PreVenEvaSpese"), QStringLiteral("PreVenDett")};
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

struct Inizio {
    QStringList foto, righe;
};

class SceltaSostituitaPrev : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        gbArrUnitIntermedio = false;
    }

    // The run stopped by an error at its first write after which `prese` lines of quote 4 are
    // taken and none of them written. Each try on a fresh copy of the fixture: on the file engine
    // only, where a copy is cheap (the crash test covers the server).
    QString interrottaConRighePrese(bool soloRiga2, int prese, std::unique_ptr<DatabaseProva> &modello,
                                    std::unique_ptr<DatabaseProva> &copia)
    {
        return run_interrotto::InterrottaQuando(
            GetParam(), [soloRiga2](const QString &c) { Fixture(c, soloRiga2); }, [] { LanciaScelta(); },
            [prese](const QString &conn) {
                return Conta(conn, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE NumRif = 4 AND FlagStato = '4' "
                                                  "AND StatoRiga IS NULL AND QtaEvasa = 0")) == prese &&
                       Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtDett")) == 0;
            },
            modello, copia);
    }

    void fine(const QString &conn)
    {
        Chiudi();
        DbRs.ChiudiTutti();
        DbConn.Chiudi(conn);
        gsNomeConn = nome;
    }

    // The recovery through the quote window, which gives the lines of quote 4 back free and says
    // so (`detto`); nothing delivered, nothing left to coordinate.
    void recuperoCheRidaLeRighe(const QString &conn,
                                const QString &detto = QStringLiteral(
                                    "Preventivo n.rif 4 anno 2024: la riga 2 non è più tra quelle scelte e non è stata "
                                    "evasa.\r\nResta da evadere: sceglierla di nuovo per evaderla."))
    {
        messaggi.azzera();
        const QStringList rimaste = RecuperaDaFinestra(Famiglia::Preventivi);
        goRsLock.reset();
        EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messaggi.tuttiITesti().contains(detto)) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(RighePreventivo4(conn), (QStringList{QStringLiteral("1||0|0"), QStringLiteral("2||0|0")}));
        EXPECT_EQ(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtTest")), 0);
        EXPECT_TRUE(TabelleCoordinamentoNonVuote(conn).isEmpty())
            << TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString();
    }

    static QStringList RigheDdt(const QString &conn)
    {
        return run_completo::Righe(conn,
                                   QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRif, RigDet"),
                                   {"Articolo", "Qta", "NumRifProv", "RigaRifProv"});
    }
};

TEST_P(SceltaSostituitaPrev, APickReplacedBeforeItsRecoveryInterruptedAtEveryWriteEndsAsTheRunOrAsBeforeIt)
{
    provaOgniScrittura([] {
        OperazioneInterrompibile op;
        op.nome = "preventivo, scelta sostituita";
        auto inizio = std::make_shared<Inizio>();
        op.fixture = [inizio](const QString &conn) {
            Fixture(conn);
            *inizio = {FotoSenzaScelte(conn), RighePreventivo4(conn)};
        };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaScelta();
        };
        op.recupera = [](const QString &conn, const QString &) {
            ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 1, 5, true);
            ApriAiuto(conn);
            goRsLock.reset();
            RecuperaDaFinestra(Famiglia::Preventivi);
            goRsLock.reset();
        };
        op.pulisci = [] { Chiudi(); };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [inizio, comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti = TabelleCoordinamentoNonVuote(conn);
            const bool scritta =
                Conta(conn, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                           "(StatoRiga IS NOT NULL OR QtaEvasa <> 0)")) > 0;
            if (scritta) {
                rotti << comeIntera(conn, cartella);
            } else {
                Confronta(rotti, "righe del preventivo 4", RighePreventivo4(conn), inizio->righe);
                const QStringList diverse = RigheDiverse(FotoSenzaScelte(conn), inizio->foto);
                if (!diverse.isEmpty())
                    rotti << QStringLiteral("tabelle diverse da prima della run: ") +
                                 diverse.mid(0, 8).join(QLatin1Char(' '));
            }
            return rotti;
        };
        return op;
    });
}

// The recovery says which line it gave back, in the singular form, and the user's next run, of
// the new pick (line 1), is not refused and delivers it; line 2 can be picked again and is
// delivered then.
TEST_P(SceltaSostituitaPrev, TheRecoveryTellsOfTheLineGivenBackAndTheUsersNextRunsGoAhead)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "the state is sought write by write on the file engine only";
    std::unique_ptr<DatabaseProva> modello, copia;
    const QString conn = interrottaConRighePrese(true, 1, modello, copia);
    if (conn.isEmpty())
        return;
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 1, 5, true);
    recuperoCheRidaLeRighe(conn);

    messaggi.azzera();
    auto e = LanciaScelta();
    EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(RigheDdt(conn), QStringList{QStringLiteral("ART|5|4|1")});

    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 2, 3, true);
    e = LanciaScelta();
    EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
    EXPECT_EQ(RighePreventivo4(conn), (QStringList{QStringLiteral("1|E|0|5"), QStringLiteral("2|E|0|3")}));
    EXPECT_EQ(RigheDdt(conn), (QStringList{QStringLiteral("ART|5|4|1"), QStringLiteral("ART2|3|4|2")}));
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(conn).isEmpty());
    fine(conn);
}

// A line taken and not written that the user's new pick names for nothing (0, not settled), which
// a run does not take: the recovery gives it back free, as a line no longer picked, instead of
// leaving it taken by a run that no longer is.
TEST_P(SceltaSostituitaPrev, ALineTheNewPickAsksNothingOfIsGivenBackFree)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "the state is sought write by write on the file engine only";
    std::unique_ptr<DatabaseProva> modello, copia;
    const QString conn = interrottaConRighePrese(true, 1, modello, copia);
    if (conn.isEmpty())
        return;
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 2, 0, false);
    recuperoCheRidaLeRighe(conn);
    fine(conn);
}

// Both lines of quote 4 taken and not written when the user picks another quote instead: the
// recovery gives both back and says so in the plural; the next run delivers the new pick.
TEST_P(SceltaSostituitaPrev, TwoLinesGivenBackAreNamedTogetherInThePlural)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "the state is sought write by write on the file engine only";
    std::unique_ptr<DatabaseProva> modello, copia;
    const QString conn = interrottaConRighePrese(false, 2, modello, copia);
    if (conn.isEmpty())
        return;
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 5, 1, 1, true);
    recuperoCheRidaLeRighe(conn, QStringLiteral("Preventivo n.rif 4 anno 2024: le righe 1, 2 non sono più tra quelle scelte "
                                                "e non sono state evase.\r\nRestano da evadere: sceglierle di nuovo per "
                                                "evaderle."));

    messaggi.azzera();
    auto e = LanciaScelta();
    EXPECT_EQ(e->oiNumErrori, 0) << e->osErrori.toStdString();
    EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
    EXPECT_EQ(RigheDdt(conn), QStringList{QStringLiteral("ART2|1|5|1")});
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(conn).isEmpty());
    fine(conn);
}

ORV_SU_OGNI_MOTORE(SceltaSostituitaPrev);

}  // namespace scelta_sostituita_prev
