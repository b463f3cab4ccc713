// Input a quote fulfilment run cannot carry out right: a quote with a line past the largest
// quantity or amount is listed among the run's errors and left as it was, in every kind of run;
// nothing is left locked, journalled or saved.
#include <functional>

#include "maintenance/riferimento_ordinato.h"
#include "prev_prova.h"
#include "support/interruzioni.h"

namespace {

using IngressiErratiPrev = PrevDb;

}  // namespace

TEST_P(IngressiErratiPrev, UnPreventivoOltreLeGrandezzeGestiteEElencatoELasciatoComEra)
{
    const struct Caso {
        const char *nome;
        Campi riga;
        std::function<void(scEvaPrev &)> modo;
        const char *errore;
    } casi[] = {
        {"quantità, documenti", {{"Qta", 1e15}}, [](scEvaPrev &) {},
         "Preventivo n.rif 2 anno 2024 riga 1: quantità 1000000000000000 oltre la massima gestita (999999999,9999), "
         "preventivo non evaso"},
        {"prezzo, solo a saldo", {{"ValUnitario", 5e11}}, [](scEvaPrev &e) { e.obSoloASaldo = true; },
         "Preventivo n.rif 2 anno 2024 riga 1: importo 500000000000 oltre il massimo gestito (99999999999,99), "
         "preventivo non evaso"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char *tab : {"PreVenTest", "PreVenDett", "PreVenSpese", "PreVenEvaTest", "PreVenEvaSpese", "LockGest",
                                "DocDaElab", "AppoggioTemp", "DdtTest", "DdtDett", "DdtSpese"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(tab));
        preventivo(1);
        rigaPrev(1, 1);
        preventivo(2);
        rigaPrev(2, 1, c.riga);
        const auto quote2 = [&] {
            QStringList f = RigheQuery(nome, QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = 2"));
            f << RigheQuery(nome, QStringLiteral("SELECT * FROM PreVenTest WHERE NumRif = 2"));
            f << RigheQuery(nome, QStringLiteral("SELECT NumRif FROM DdtDett WHERE NumRifProv = 2"));
            return f;
        };
        const QStringList prima = quote2();
        messaggi.azzera();
        scEvaPrev e;
        configura(e, "BV");
        c.modo(e);
        e.LanciaEvasionePrev();
        EXPECT_TRUE(e.osErrori.contains(QString::fromUtf8(c.errore))) << e.osErrori.toStdString();
        EXPECT_FALSE(e.osErrori.contains(QStringLiteral("n.rif 1 "))) << e.osErrori.toStdString();
        EXPECT_EQ(quote2(), prima);
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    }
}


// A quote whose customer is not in the chart of accounts gets no document, sales order or
// closing: it is listed among the run's errors and left as it was, and the run goes on with the
// next quote; nothing is left locked, journalled or saved, and the commitments are the
// recompute's.
TEST_P(IngressiErratiPrev, UnPreventivoConClienteAssenteDalPianoDeiContiEElencatoELasciatoComEra)
{
    const struct Caso {
        const char *nome;
        const char *tipoDoc;
        bool soloASaldo;
    } casi[] = {{"bolle", "BV", false}, {"solo a saldo", "BV", true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char *tab : {"PreVenTest", "PreVenDett", "PreVenSpese", "PreVenEvaTest", "PreVenEvaSpese", "LockGest",
                                "DocDaElab", "AppoggioTemp", "DdtTest", "DdtDett", "DdtSpese", "OrdVenTest", "OrdVenDett",
                                "ArticoliProg"})
            esegui(QStringLiteral("DELETE FROM ") + QLatin1String(tab));
        preventivo(1);
        rigaPrev(1, 1);
        preventivo(2, {{"ContoCli", "0077"}});
        rigaPrev(2, 1);
        const auto quote2 = [&] {
            QStringList f = RigheQuery(nome, QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = 2"));
            f << RigheQuery(nome, QStringLiteral("SELECT * FROM PreVenTest WHERE NumRif = 2"));
            f << RigheQuery(nome, QStringLiteral("SELECT NumRif FROM DdtDett WHERE NumRifProv = 2"));
            f << RigheQuery(nome, QStringLiteral("SELECT NumRif FROM OrdVenDett WHERE NumRifProv = 2"));
            return f;
        };
        const QStringList prima = quote2();
        messaggi.azzera();
        scEvaPrev e;
        configura(e, c.tipoDoc);
        e.obSoloASaldo = c.soloASaldo;
        e.LanciaEvasionePrev();
        EXPECT_TRUE(e.osErrori.contains(QStringLiteral(
            "Preventivo n.rif 2 anno 2024: cliente 01-01-0077 non trovato nel piano dei conti, preventivo non evaso")))
            << e.osErrori.toStdString();
        EXPECT_FALSE(e.osErrori.contains(QStringLiteral("n.rif 1 "))) << e.osErrori.toStdString();
        EXPECT_EQ(quote2(), prima);
        EXPECT_EQ(statoPrev(1), QStringLiteral("E"));
        const QString testate = c.tipoDoc[0] == 'O' ? QStringLiteral("OrdVenTest") : QStringLiteral("DdtTest");
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ") + testate), c.soloASaldo ? 0 : 1);
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, 0, 2), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    }
}

ORV_SU_OGNI_MOTORE(IngressiErratiPrev);
