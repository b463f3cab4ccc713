// The order load under the crash harness: interrupted at every write, by a failed write and by
// the process ending there, then loaded again as the user would (the program's restore of an
// interrupted load). No order may be half there or there twice, nothing may stay locked or
// staged, and the file must end up loaded and renamed.
#include <QFileInfo>

#include "fixture_ordini.h"
#include "maintenance/riferimento_ordinato.h"
#include "support/interruzioni.h"

namespace {

QString FileProva(const QString &cartella) { return cartella + QStringLiteral("/ordini.ord"); }

void Carica(const QString &cartella)
{
    if (!QFileInfo::exists(FileProva(cartella)))
        return;
    CaricaOrdini c;
    c.miStatoElab = 1;
    c.EseguiLista(FileProva(cartella));
}

// Two orders: the second meets an order already saved, or half written, by the first run.
QStringList OrdineUno()
{
    QStringList uno = OrdineProva(QStringLiteral("uno"));
    uno.removeAt(1);  // no charge: fewer writes, the same kinds of step
    uno.removeAt(1);  // no plain line
    return uno;
}

// `tocca`: before loading again, the user touches the file (a blank line after each order).
OperazioneInterrompibile CaricamentoOrdini(bool tocca = false)
{
    OperazioneInterrompibile op;
    op.nome = tocca ? "caricamento ordini, file toccato" : "caricamento ordini";
    op.fixture = [](const QString &conn) { CodiciAziendaOrdini(conn); };
    op.preparaCartella = [](const QString &cartella) {
        ScriviFileOrdini(FileProva(cartella), OrdineUno() + OrdineProva(QStringLiteral("due")));
    };
    op.esegui = [](const QString &, const QString &cartella) { Carica(cartella); };
    op.recupera = [tocca](const QString &, const QString &cartella) {
        goRsLock.reset();
        if (tocca && QFileInfo::exists(FileProva(cartella)))
            ScriviFileOrdini(FileProva(cartella),
                             OrdineUno() + QStringList{QString()} + OrdineProva(QStringLiteral("due")) + QStringList{QString()});
        Carica(cartella);
    };
    op.pulisci = [] { goRsLock.reset(); };
    op.invarianti = [](const QString &conn, const QString &cartella) {
        QStringList rotti = TabelleCoordinamentoNonVuote(conn);
        // A failed attempt reserves no number: the orders take 1 and 2 however the load went.
        const QStringList ordini = RigheQuery(conn, QStringLiteral("SELECT NumRif, Descrizione FROM OrdVenTest ORDER BY NumRif"));
        if (ordini != QStringList({"1|uno", "2|due"}))
            rotti << QStringLiteral("ordini: ") + ordini.join(QLatin1Char(','));
        rotti << ConteggiDiversi(conn, {
                                           {"SELECT COUNT(*) FROM OrdVenDett", 3},
                                           {"SELECT COUNT(*) FROM OrdVenLiv", 4},
                                           {"SELECT COUNT(*) FROM OrdVenSpese", 1},
                                           {"SELECT COUNT(*) FROM CaricoOrdFile", 2},
                                           {"SELECT COUNT(*) FROM OrdVenDett d WHERE NOT EXISTS (SELECT 1 FROM OrdVenTest t "
                                            "WHERE t.Anno = d.Anno AND t.NumRif = d.NumRif)",
                                            0},
                                       });
        // Commitments equal a recompute from the open order rows, article by article and level
        // by level.
        rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        if (QFileInfo::exists(FileProva(cartella)) || !QFileInfo::exists(FileProva(cartella) + QStringLiteral(".old")))
            rotti << QStringLiteral("il file non è stato caricato per intero e rinominato");
        return rotti;
    };
    return op;
}

class CaricaInterruzioniTest : public DbOrdini {
protected:
    void SetUp() override
    {
        DbOrdini::SetUp();
        // Sizes managed: the level rows are posted on their own levels, as the recompute counts them.
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    }
};

TEST_P(CaricaInterruzioniTest, EveryWriteInterruptedThenLoadedAgain)
{
    const EsitoInterruzioni e = ProvaInterruzioni(CaricamentoOrdini(), GetParam(),
                                                  {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta});
    std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
    EXPECT_GT(e.scritture, 10);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
}

// Killed at a write, then the file touched before it is loaded again: each order is known by
// what it says, so the one already in is not loaded twice and the half-written one is removed.
TEST_P(CaricaInterruzioniTest, KilledThenLoadedAgainFromATouchedFile)
{
    const EsitoInterruzioni e = ProvaInterruzioni(CaricamentoOrdini(true), GetParam(), {ModoInterruzione::Uscita}, 10);
    std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
    EXPECT_GT(e.scritture, 10);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
}

ORV_CARICAMENTO_SU_OGNI_MOTORE(CaricaInterruzioniTest);

}  // namespace
