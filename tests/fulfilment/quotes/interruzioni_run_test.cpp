// A whole quote run into a sales order with purchase creation on, interrupted at its writes (a
// failed write, the program ending, the connection dropping), then recovered as a user does,
// through the quote recovery window: the quote ends either untouched or fulfilled once, each
// bought line bought once, each quote line once in the sales order, ordered and committed
// quantities equal to a recompute, nothing left locked, journalled, saved or staged.
#include <QTableWidget>

#include "maintenance/riferimento_ordinato.h"
#include "recovery/recupero_da_finestra.h"
#include "run_acquisti_prova.h"
#include "support/interruzioni.h"

namespace {

class InterruzioniRunPrev : public RunPrevAcquistiDb {
protected:
    static QStringList invarianti(const QString &c)
    {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        rotti += ProgressiviDiversiDaRiferimento(c, true, 2024, giNumDecLire, giNumDecEuro);
        rotti += ImpegniDiversiDaRiferimento(c, 2024, giNumDecLire, giNumDecEuro);
        const long long marcate =
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE FlagStato IN ('4','B','D','N')")) +
            Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenLiv WHERE FlagStato IN ('4','B','D','N')"));
        if (marcate)
            rotti << QStringLiteral("%1 righe o livelli del preventivo ancora marcati").arg(marcate);
        const auto perRiga = [&](const char *tab) {
            return RigheQuery(c, QStringLiteral("SELECT d.RigLiv || ':' || (SELECT COUNT(*) FROM %1 o WHERE o.TipoProv = "
                                                "'P' AND o.AnnoRifProv = d.Anno AND o.NumRifProv = d.NumRif AND "
                                                "o.RigaRifProv = d.RigLiv) FROM PreVenDett d ORDER BY d.RigLiv")
                                     .arg(QLatin1String(tab)))
                .join(QLatin1Char(' '));
        };
        const long long ordini = Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdVenTest"));
        if (ordini == 0) {
            // Nothing of the quote was committed: still to be fulfilled, nothing bought.
            if (perRiga("OrdAcqDett") != QLatin1String("1:0 2:0 3:0 4:0 5:0"))
                rotti << QStringLiteral("non evaso ma comprato: ") + perRiga("OrdAcqDett");
            if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE QtaEvasa <> 0")))
                rotti << QStringLiteral("non evaso ma righe toccate");
            return rotti;
        }
        if (ordini != 1)
            rotti << QStringLiteral("%1 ordini di vendita").arg(ordini);
        if (perRiga("OrdVenDett") != QLatin1String("1:1 2:1 3:1 4:1 5:1"))
            rotti << QStringLiteral("righe nell'ordine: ") + perRiga("OrdVenDett");
        if (perRiga("OrdAcqDett") != QLatin1String("1:1 2:1 3:1 4:0 5:0"))
            rotti << QStringLiteral("righe comprate: ") + perRiga("OrdAcqDett");
        const QStringList stato = RigheQuery(c, QStringLiteral("SELECT Stato FROM PreVenTest"));
        if (stato != QStringList{QStringLiteral("E")})
            rotti << QStringLiteral("stato del preventivo: ") + stato.join(QLatin1Char(','));
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqTes WHERE TotDocum IS NULL OR TotDocum = 0")))
            rotti << QStringLiteral("ordini fornitore senza totali");
        return rotti;
    }
};

TEST_P(InterruzioniRunPrev, AQuoteRunWithPurchasesIsFinishedOnceThroughTheWindow)
{
    OperazioneInterrompibile op;
    op.nome = "evasione preventivi con acquisti";
    op.fixture = [this](const QString &c) {
        const QString propria = nome;
        nome = gsNomeConn = c;
        mastriPiede();
        riempi();
        preventivoDaComprare();
        nome = gsNomeConn = propria;
    };
    op.esegui = [](const QString &, const QString &) {
        scEvaPrev e;
        configuraRun(e);
        e.LanciaEvasionePrev();
    };
    // What the window leaves listed shows in the invariants as locks left behind.
    op.recupera = [](const QString &, const QString &) { RecuperaDaFinestra(Famiglia::Preventivi); };
    op.invarianti = [](const QString &c, const QString &) { return invarianti(c); };
    op.pulisci = [] { goRsLock.reset(); };
    // A dropped connection fails every retry: whoever is asked to try a lock again gives up.
    messaggi.mentreMostra = [this](const QString &t) {
        if (t.contains(QStringLiteral(" in uso da ")) || t.contains(QStringLiteral("in uso")))
            messaggi.rispondi({2});
    };
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta},
                          GetParam() == Motore::Postgres ? 6 : 12, true);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 30) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(InterruzioniRunPrev);

}  // namespace
