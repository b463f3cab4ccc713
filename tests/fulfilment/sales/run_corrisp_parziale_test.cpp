// Automatic counter sales limited to the article ART, over the whole-run company whose order 1
// also holds a line of ART2: the run sells order 1's ART line and order 2, and leaves order 1
// partly fulfilled ("P") with its ART2 line open; a later run without limits sells the rest
// (order 1's ART2 line and order 3) and every order ends fulfilled. The limited run, interrupted
// at its writes and recovered through the sales recovery window, ends as the uninterrupted one.
#include "commitments/impegni.h"
#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"

namespace {
namespace run_corrisp_parziale_test {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// The stock an uninterrupted limited run unloads: what every recovered run must come to.
QStringList gScarichiParziali;

// The whole-run company sold over the counter under "VC"; order 1 gains a line of 2 ART2 at 10,
// its commitments posted again with it.
void AziendaParziale(const QString &conn)
{
    const QString propria = gsNomeConn;
    gsNomeConn = conn;
    run_completo::Anagrafiche(conn);
    run_completo::Azienda(conn);
    DbConn.EseguiSql(conn, QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'OV'"));
    DbConn.EseguiSql(conn, QStringLiteral(
                               "INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, "
                               "ValorizzScarico, AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('VC', 'S', '-', "
                               "'N', '0', 'M', 'C', 'N', 'N', 'N', 'N', 'V')"));
    scDbRs rs;
    QString tes, righe;
    int16_t errore = -2;
    if (DisaggiornaImpegni(2024, 1, rs, righe, QStringLiteral("D"), false, tes, false, QStringLiteral("0"), errore) != 0)
        throw VbError(1, QStringLiteral("impegni dell'ordine 1 non tolti"));
    rs.ChiudiTutti();
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, "
                                          "QtaEvasa, ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, "
                                          "ContoVen) VALUES (2024, 1, 2, 2, 'A', 'ART2', '22', 2, 0, 10, 20, 20, 'PZ', 1, 'N', "
                                          "'04', '01', '0002')"));
    tes.clear();
    righe.clear();
    if (AggiornaImpegni(2024, 1, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), errore) != 0)
        throw VbError(1, QStringLiteral("impegni dell'ordine 1 non postati"));
    rs.ChiudiTutti();
    gsNomeConn = propria;
}

// An automatic counter-sale run of the signed-in user, of ART alone when `soloArt`.
int LanciaParziale(bool soloArt)
{
    scEvaOrdVen e;
    e.oiAnno = 2024;
    e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e.osFattDocOrd = QStringLiteral("OV");
    e.obEvACorrisp = true;
    if (soloArt)
        e.osArticoloDa = e.osArticoloA = QStringLiteral("ART");
    e.LanciaEvasioneOrdVen(false);
    return e.miNumErrori;
}

QStringList ScarichiParziali(const QString &conn)
{
    return run_completo::Righe(conn,
                               QStringLiteral("SELECT * FROM ArticoliProg WHERE QtaCarico <> 0 OR QtaScarico <> 0 OR "
                                              "ProgrQta1 <> 0 ORDER BY Anno, Magazzino, Articolo"),
                               {"Anno", "Magazzino", "Articolo", "QtaCarico", "QtaScarico", "ProgrQta1"});
}

// What the runs must have made: after the limited run alone, or after the later one too.
QStringList Differenze(const QString &conn, bool tutto)
{
    QStringList rotti = TabelleCoordinamentoNonVuote(conn);
    Confronta(rotti, "ordini", run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"NumRif", "Stato"}),
              tutto ? QStringList{QStringLiteral("1|E"), QStringLiteral("2|E"), QStringLiteral("3|E")}
                    : QStringList{QStringLiteral("1|P"), QStringLiteral("2|E"), QStringLiteral("3|")});
    Confronta(rotti, "righe d'ordine",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenDett ORDER BY NumRif, RigLiv"),
                                  {"NumRif", "Articolo", "QtaEvasa", "StatoRiga"}),
              tutto ? QStringList{QStringLiteral("1|ART|10|E"), QStringLiteral("1|ART2|2|E"), QStringLiteral("2|ART|4|E"),
                                  QStringLiteral("3|ART2|1|E")}
                    : QStringList{QStringLiteral("1|ART|10|E"), QStringLiteral("1|ART2|0|"), QStringLiteral("2|ART|4|E"),
                                  QStringLiteral("3|ART2|0|")});
    Confronta(rotti, "righe di movimento",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM MovMagDett ORDER BY NumRifProv, RigaRifProv"),
                                  {"Articolo", "Qta", "ValTotale", "NumRifProv"}),
              tutto ? QStringList{QStringLiteral("ART|10|50|1"), QStringLiteral("ART2|2|20|1"), QStringLiteral("ART|4|40|2"),
                                  QStringLiteral("ART2|1|100|3")}
                    : QStringList{QStringLiteral("ART|10|50|1"), QStringLiteral("ART|4|40|2")});
    if (!tutto) {
        if (const long long n = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM MovMagTes")); n != 2)
            rotti << QStringLiteral("%1 testate di movimento invece di 2").arg(n);
        if (!gScarichiParziali.isEmpty())
            Confronta(rotti, "scarichi", ScarichiParziali(conn), gScarichiParziali);
    }
    rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    return rotti;
}

// The sales recovery window, every listed row in turn, then the limited run started again for
// what it had not reached; only when the window finished everything.
void RecuperaParziale()
{
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    if (!rimaste.isEmpty())
        return;
    LanciaParziale(true);
    goRsLock.reset();
}

class RunCorrispParziale : public run_interrotto::BaseCorrisp {
protected:
    void TearDown() override
    {
        gScarichiParziali.clear();
        BaseCorrisp::TearDown();
    }
};

TEST_P(RunCorrispParziale, ARunOverSomeLinesLeavesTheOrderOpenForTheNext)
{
    AziendaParziale(nome);
    ApriAiuto(nome);
    EXPECT_EQ(LanciaParziale(true), 0) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Differenze(nome, false).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(LanciaParziale(false), 0) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Differenze(nome, true).join(QLatin1Char('\n')).toStdString(), "");
    Chiudi();
}

TEST_P(RunCorrispParziale, InterruptedThenRecoveredThroughTheWindow)
{
    // Uninterrupted first, on the test's own company: the stock it unloads is what every
    // interrupted run must come to.
    AziendaParziale(nome);
    ApriAiuto(nome);
    ASSERT_EQ(LanciaParziale(true), 0) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    Chiudi();
    gScarichiParziali = ScarichiParziali(nome);
    ASSERT_FALSE(gScarichiParziali.isEmpty());
    const QStringList intero = Differenze(nome, false);
    ASSERT_TRUE(intero.isEmpty()) << intero.join(QLatin1Char('\n')).toStdString();
    messaggi.azzera();

    provaOgniScrittura([] {
        OperazioneInterrompibile op;
        op.nome = "vendita a corrispettivo di un solo articolo";
        op.fixture = [](const QString &conn) { AziendaParziale(conn); };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaParziale(true);
        };
        op.recupera = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            RecuperaParziale();
        };
        op.pulisci = [] { Chiudi(); };
        op.invarianti = [](const QString &conn, const QString &) { return Differenze(conn, false); };
        return op;
    });
}

ORV_SU_OGNI_MOTORE(RunCorrispParziale);

}  // namespace run_corrisp_parziale_test
}  // namespace
