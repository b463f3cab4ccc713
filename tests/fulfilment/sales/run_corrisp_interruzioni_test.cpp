// The automatic counter-sale run interrupted at its writes, then recovered as a user would:
// through the sales recovery window, row by row, and the run started again for what is still
// open. Every order must end fulfilled once, with one posted stock movement carrying its line,
// the stock unloaded once, the commitments released and nothing left locked, journalled, saved
// or staged.
#include <QRegularExpression>

#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"

namespace {
namespace run_corrisp_interruzioni_test {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// The stock progressives an uninterrupted run leaves: what every recovered run must come to.
QStringList gScarichi;

// The three orders of the whole-run company, sold over the counter under the causal "VC". With
// `senzaMerce`, order 2023/4 too, whose only line is a description line carrying 2 of ART: its
// sale stages no movement line, so the movement made for it is removed again.
void Azienda(const QString &conn, bool senzaMerce = false)
{
    run_completo::Anagrafiche(conn);
    run_completo::Azienda(conn);
    DbConn.EseguiSql(conn, QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'OV'"));
    DbConn.EseguiSql(conn, QStringLiteral(
                               "INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, "
                               "ValorizzScarico, AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('VC', 'S', '-', "
                               "'N', '0', 'M', 'C', 'N', 'N', 'N', 'N', 'V')"));
    if (!senzaMerce)
        return;
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif, RagOrd, Pagamento, DataRif, FattDocumento, "
                                          "Moneta, Cambio, GruppoCli, MastroCli, ContoCli, MagazzProv, Iva, PrezziIvati, "
                                          "RagSoc, Interno, Tipo) SELECT 2023, 4, 'N', Pagamento, '2023-11-02', FattDocumento, "
                                          "Moneta, Cambio, GruppoCli, MastroCli, ContoCli, MagazzProv, Iva, PrezziIvati, "
                                          "RagSoc, Interno, Tipo FROM OrdVenTest WHERE NumRif = 1"));
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, "
                                          "QtaEvasa, ValUnitario, ValTotale, ValEuro, UM, FatCon) VALUES (2023, 4, 1, 1, 'D', "
                                          "'ART', '22', 2, 0, 5, 10, 10, 'PZ', 1)"));
    scDbRs rs;
    QString tes, righe;
    int16_t errore = -2;
    if (const int32_t esito =
            AggiornaImpegni(2023, 4, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), errore);
        esito != 0)
        throw VbError(esito, QStringLiteral("impegni dell'ordine non postati"));
    rs.ChiudiTutti();
}

// A whole automatic counter-sale run of the signed-in user.
int Lancia()
{
    scEvaOrdVen e;
    e.oiAnno = 2024;
    e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e.osFattDocOrd = QStringLiteral("OV");
    e.obEvACorrisp = true;
    e.LanciaEvasioneOrdVen(false);
    return e.miNumErrori;
}

// The sales recovery window, every listed row processed in turn, then the run started again
// for the orders it had not reached; only when the window finished everything, since what it
// leaves is the fault to show.
void Recupera()
{
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    if (!rimaste.isEmpty())
        return;
    Lancia();
    goRsLock.reset();
}

QStringList Scarichi(const QString &conn)
{
    return run_completo::Righe(conn,
                               QStringLiteral("SELECT * FROM ArticoliProg WHERE QtaCarico <> 0 OR QtaScarico <> 0 OR "
                                              "ProgrQta1 <> 0 ORDER BY Anno, Magazzino, Articolo"),
                               {"Anno", "Magazzino", "Articolo", "QtaCarico", "QtaScarico", "ValScarico", "ProgrQta1"});
}

// What the uninterrupted run makes, whatever the movements' numbers. Order 2023/4, when there,
// keeps its state and its line as they were, and gets no movement.
QStringList Differenze(const QString &conn)
{
    QStringList rotti = TabelleCoordinamentoNonVuote(conn);
    Confronta(rotti, "ordini",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest WHERE Anno = 2024 ORDER BY NumRif"),
                                  {"NumRif", "Stato"}),
              {QStringLiteral("1|E"), QStringLiteral("2|E"), QStringLiteral("3|E")});
    Confronta(rotti, "righe d'ordine",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenDett WHERE Anno = 2024 ORDER BY NumRif, RigLiv"),
                                  {"NumRif", "QtaEvasa", "StatoRiga", "FlagStato"}),
              {QStringLiteral("1|10|E|0"), QStringLiteral("2|4|E|0"), QStringLiteral("3|1|E|0")});
    if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenTest WHERE Anno = 2023 AND Stato IS NOT NULL AND Stato <> ''")) +
        Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE Anno = 2023 AND (QtaEvasa <> 0 OR StatoRiga IS NOT "
                                   "NULL OR FlagStato <> '0')")))
        rotti << QStringLiteral("ordine 2023/4 toccato");
    Confronta(rotti, "righe di movimento",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM MovMagDett ORDER BY NumRifProv, RigReg"),
                                  {"Articolo", "Qta", "ValTotale", "NumRifProv", "RigReg"}),
              {QStringLiteral("ART|10|50|1|1"), QStringLiteral("ART|4|40|2|1"), QStringLiteral("ART2|1|100|3|1")});
    // One movement per order: each header holds the line of one order, and no header is empty.
    Confronta(rotti, "movimenti per ordine",
              RigheQuery(conn, QStringLiteral("SELECT CAST(NumRifProv AS VARCHAR(10)) || ':' || CAST(COUNT(DISTINCT NumReg) "
                                              "AS VARCHAR(10)) FROM MovMagDett GROUP BY NumRifProv ORDER BY NumRifProv")),
              {QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("3:1")});
    Confronta(rotti, "testate",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM MovMagTes t WHERE MagCausale = 'VC' AND EXISTS "
                                                       "(SELECT 1 FROM MovMagDett d WHERE d.Anno = t.Anno AND d.NumReg = t.NumReg)"),
                                  {"MagCausale"}),
              {QStringLiteral("VC"), QStringLiteral("VC"), QStringLiteral("VC")});
    if (const long long tutte = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM MovMagTes")); tutte != 3)
        rotti << QStringLiteral("%1 testate di movimento invece di 3").arg(tutte);
    Confronta(rotti, "scarichi", Scarichi(conn), gScarichi);
    if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtTest")) + Conta(conn, QStringLiteral("SELECT COUNT(*) FROM FatTest")))
        rotti << QStringLiteral("documenti creati da una vendita a corrispettivo");
    rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    return rotti;
}

OperazioneInterrompibile RunInterrotto(bool senzaMerce)
{
    OperazioneInterrompibile op;
    op.nome = "evasione ordini vendita a corrispettivo";
    // The commitments of the fixture's orders are posted on the current company connection.
    op.fixture = [senzaMerce](const QString &conn) {
        const QString propria = gsNomeConn;
        gsNomeConn = conn;
        Azienda(conn, senzaMerce);
        gsNomeConn = propria;
    };
    op.esegui = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        Lancia();
    };
    op.recupera = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        Recupera();
    };
    op.pulisci = [] { Chiudi(); };
    op.invarianti = [](const QString &conn, const QString &) { return Differenze(conn); };
    // The removal of the empty movement is what the order that stages nothing is here for: it is
    // stopped whatever the sample, a removal failing swallowed showing in the everyday run too.
    if (senzaMerce)
        op.daProvareSempre = [](const QString &scrittura) {
            static const QRegularExpression rimozione(QStringLiteral("^DELETE\\b.*\\bMovMagTes\\b"),
                                                      QRegularExpression::CaseInsensitiveOption);
            return rimozione.match(scrittura).hasMatch();
        };
    return op;
}

class RunCorrispInterruzioni : public run_interrotto::BaseCorrisp {
protected:
    void TearDown() override
    {
        gScarichi.clear();
        BaseCorrisp::TearDown();
    }

    void prova(bool senzaMerce);
};

void RunCorrispInterruzioni::prova(bool senzaMerce)
{
    // Uninterrupted first, on the test's own company: the stock it unloads is what every
    // interrupted run must come to.
    Azienda(nome, senzaMerce);
    ApriAiuto(nome);
    ASSERT_EQ(Lancia(), 0) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    Chiudi();
    gScarichi = Scarichi(nome);
    ASSERT_FALSE(gScarichi.isEmpty());
    const QStringList intero = Differenze(nome);
    ASSERT_TRUE(intero.isEmpty()) << intero.join(QLatin1Char('\n')).toStdString();
    // What follows every interrupted run changes nothing of a finished one.
    ApriAiuto(nome);
    Recupera();
    Chiudi();
    const QStringList ripreso = Differenze(nome);
    ASSERT_TRUE(ripreso.isEmpty()) << ripreso.join(QLatin1Char('\n')).toStdString()
                                   << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    messaggi.azzera();

    provaOgniScrittura([senzaMerce] { return RunInterrotto(senzaMerce); });
}

TEST_P(RunCorrispInterruzioni, EveryWriteInterruptedThenRecoveredThroughTheWindow) { prova(false); }

// An order of the year before whose only line stages nothing: the run makes its movement and
// removes it again. Stopped at that removal (a failed write), the order is not let go with the
// movement and its lock left behind, which no recovery step takes up: the order's recovery
// removes the empty movement.
TEST_P(RunCorrispInterruzioni, AnOrderThatStagesNothingIsRecoveredThroughTheWindow) { prova(true); }

ORV_SU_OGNI_MOTORE(RunCorrispInterruzioni);

}  // namespace run_corrisp_interruzioni_test
}  // namespace
