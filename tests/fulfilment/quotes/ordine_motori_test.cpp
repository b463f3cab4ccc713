// The same automatic quote run on SQLite and on PostgreSQL takes the quotes, and their lines, in
// the same order and leaves the same rows in every table, whatever order the engine keeps them
// in and whether their terms hold empty texts or no value.
#include "common/db_comune.h"
#include "prev_prova.h"

namespace {

using OrdineMotoriPrev = SuDueMotori<PrevDb>;

// Quotes 1 to 3 of the customer, each its own sales order (grouping "N"). Their terms differ
// only in empty texts against no value: quote 2 leaves bank, carrier, shipping address and
// agent without one, quotes 1 and 3 hold empty texts there; quote 3 has no payment either
// (no payment row to join). Quote 1 is written again after the others, so that the server
// holds it last. Sales order 1 comes from quote 1, 2 from 2, 3 from 3: the quotes in their
// keys' order. Quote 2's lines were written last first; line 2 has no display order and line 3
// the display order of line 1: the sales order takes line 2 first, then lines 1 and 3 in their
// keys' order.
TEST_F(OrdineMotoriPrev, AnAutomaticRunTakesTheQuotesInTheirKeysOrderOnBothEngines)
{
    stessiDatiSuEntrambi([this] {
        for (int32_t n : {1, 2, 3}) {
            preventivo(n);
            if (n != 2)
                rigaPrev(n, 1, {{"Qta", double(n)}, {"ValUnitario", 4.0}, {"ValTotale", 4.0 * n}, {"ValEuro", 4.0 * n}});
        }
        rigaPrev(2, 3, {{"RigDet", int32_t(1)}, {"Qta", 5.0}});
        rigaPrev(2, 2, {{"RigDet", Variant()}, {"Qta", 6.0}});
        rigaPrev(2, 1, {{"Qta", 2.0}, {"ValUnitario", 4.0}, {"ValTotale", 8.0}, {"ValEuro", 8.0}});
        const QString vuoti = QStringLiteral("UPDATE PreVenTest SET Banca = '', Vettore = '', IndSped = '', Agente1 = ''");
        esegui(vuoti + QStringLiteral(", Pagamento = NULL WHERE NumRif = 3"));
        esegui(vuoti + QStringLiteral(" WHERE NumRif = 1"));

        scEvaPrev e;
        configura(e, "OV");
        e.LanciaEvasionePrev();
        EXPECT_TRUE(e.osErrori.isEmpty()) << e.osErrori.toStdString();
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
        EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, RigDet, NumRifProv, RigaRifProv, Qta FROM OrdVenDett "
                                                  "WHERE TipoProv = 'P' ORDER BY NumRif, RigDet"))
                      .join(QLatin1Char(' ')),
                  QStringLiteral("1|1|1|1|1 2|1|2|2|6 2|2|2|1|2 2|3|2|3|5 3|1|3|1|3"));
    });
}

}  // namespace
