// The line steps under the crash harness: an order's step interrupted at each of its writes (the
// write failing, the program ending there, the connection dropping), then recovered as the
// recovery window does it. Whatever the point, the recovery ends where an uninterrupted step
// ends: the same document and order rows, the order's fulfilled quantities and commitments moved
// once, no progress mark, lock, journal row, saved parameter or staged row left.
#include "maintenance/riferimento_ordinato.h"
#include "righe_prova.h"
#include "support/interruzioni.h"

namespace {

class RigheInterrotte : public RigheDb {};

void provaCaso(RigheInterrotte &t, const CasoRighe &caso, QString &nome, const std::function<void()> &dati,
               const std::function<void(const CasoRighe &)> &stagia,
               const std::function<bool(const CasoRighe &, bool)> &passo, const std::function<void(const QString &)> &lega, const std::function<void()> &chiudi)
{
    SCOPED_TRACE(caso.nome());
    const QString propria = nome;
    // The reference: the uninterrupted step, on a database of its own.
    QStringList riferimento;
    OperazioneInterrompibile op;
    op.nome = caso.nome();
    op.fixture = [&](const QString &c) {
        nome = gsNomeConn = c;
        lega(c);
        dati();
        stagia(caso);
        nome = gsNomeConn = propria;
        lega(propria);
    };
    // The run's own step, then, while the order's lock is there, the recovery's steps.
    op.esegui = [&](const QString &c, const QString &) {
        gsNomeConn = c;
        lega(c);
        passo(caso, false);
    };
    op.recupera = [&](const QString &c, const QString &) {
        gsNomeConn = c;
        lega(c);
        for (int volta = 0; volta < 3; ++volta) {
            const bool ordine = Conta(c, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = 'O'")) > 0;
            const bool resto = Conta(c, QStringLiteral("SELECT COUNT(*) FROM DocDaElab")) +
                                   Conta(c, QStringLiteral("SELECT COUNT(*) FROM AppoggioTemp")) >
                               0;
            if (!ordine && !resto)
                return;
            if (ordine)
                passo(caso, true);
            else
                chiudi();
        }
    };
    op.pulisci = [] { goRsLock.reset(); };
    op.invarianti = [&](const QString &c, const QString &) {
        QStringList v;
        const QStringList f = RigheDb::foto(c);
        if (f != riferimento)
            v << QStringLiteral("righe: ") + f.join(QStringLiteral("; ")) + QStringLiteral(" invece di ") +
                     riferimento.join(QStringLiteral("; "));
        v << ImpegniDiversiDaRiferimento(c, 2024, giNumDecLire, 2);
        v << TabelleCoordinamentoNonVuote(c);
        if (!v.isEmpty())
            v << RigheQuery(c, QStringLiteral("SELECT Tipo || ' ' || Stato || ' ' || Utente FROM LockGest"));
        return v;
    };

    {
        // Reference on the test's own database.
        const QString c = propria;
        op.fixture(c);
        gsNomeConn = c;
        ASSERT_FALSE(passo(caso, false));
        goRsLock.reset();
        riferimento = RigheDb::foto(c);
        ASSERT_TRUE(ImpegniDiversiDaRiferimento(c, 2024, giNumDecLire, 2).isEmpty())
            << ImpegniDiversiDaRiferimento(c, 2024, giNumDecLire, 2).join(QLatin1Char('\n')).toStdString() << "\n"
            << riferimento.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(TabelleCoordinamentoNonVuote(c).isEmpty()) << TabelleCoordinamentoNonVuote(c).join(' ').toStdString();
    }
    // A counter sale with levels writes many times: the everyday run samples its points.
    const bool campiona = caso.corrisp && caso.livelli;
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, t.GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta},
                          8, campiona);
    gsNomeConn = propria;
    lega(propria);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 5) << e.riepilogo().toStdString();
}

// Every case on a fresh database of the test's own; one test per case keeps each within seconds.
class RigheInterrotteCaso : public RigheInterrotte {
protected:
    // `usd`: the order priced VAT-inclusive in USD, sold at a run's rate other than its own.
    void prova(const CasoRighe &c, bool usd = false)
    {
        nuovaDitta(false);
        provaCaso(
            *this, c, nome, [this] { datiDitta(); },
            [this, usd](const CasoRighe &k) {
                stagia(k);
                if (usd)
                    ivatoInMoneta(k, "USD", 1.1);
            },
            [this](const CasoRighe &k, bool r) { return passo(k, r); }, [this](const QString &k) { legaAiuto(k); },
            [this] { chiusura(); });
    }
};

TEST_P(RigheInterrotteCaso, AutomaticWithoutLevels) { prova({false, false, false}); }
TEST_P(RigheInterrotteCaso, AutomaticWithLevels) { prova({false, true, false}); }
TEST_P(RigheInterrotteCaso, ManualWithoutLevels) { prova({true, false, false}); }
TEST_P(RigheInterrotteCaso, ManualWithLevels) { prova({true, true, false}); }
// An article of one size group: its levels' second text is empty, and a level written before the
// interruption must be found again as written.
TEST_P(RigheInterrotteCaso, AutomaticWithLevelsOfOneGroup) { prova({false, true, false, false, true}); }
TEST_P(RigheInterrotteCaso, ManualWithLevelsOfOneGroup) { prova({true, true, false, false, true}); }
TEST_P(RigheInterrotteCaso, SettleOnlyAutomatic) { prova({false, false, true}); }
TEST_P(RigheInterrotteCaso, SettleOnlyManualWithLevels) { prova({true, true, true}); }
// A counter sale: the movement's header and lock, its staged lines and levels, its posting and
// the order's state, recovered by the engine's recovery step.
TEST_P(RigheInterrotteCaso, CounterSaleAutomaticWithLevels) { prova({false, true, false, true}); }
TEST_P(RigheInterrotteCaso, CounterSaleManualWithLevels) { prova({true, true, false, true}); }
TEST_P(RigheInterrotteCaso, CounterSaleManualWithoutLevels) { prova({true, false, false, true}); }
// At VAT-inclusive prices in USD sold at the run's rate: a recovery works its lines and levels at
// the rate of the movement's header, as the uninterrupted sale does.
TEST_P(RigheInterrotteCaso, CounterSaleManualWithLevelsVatInclusiveInUsd) { prova({true, true, false, true}, true); }

}  // namespace

ORV_SU_OGNI_MOTORE(RigheInterrotteCaso);
