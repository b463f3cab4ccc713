// The same automatic purchase run on SQLite and on PostgreSQL receives the orders, and their
// lines, in the same order and leaves the same rows in every table: the same receipt is the
// last one, and the article's last cost and the supplier's are the same on both engines.
#include "common/db_comune.h"
#include "eva_acq_prova.h"

namespace {

using OrdineMotoriAcq = SuDueMotori<EvaAcqDb>;

// Orders 1 to 3 of the supplier, each with a line of article A1 at 18, 19 and 20; order 3 also
// a line at 21 with no display order. Order 2 leaves its price list and description without a
// value, orders 1 and 3 hold empty texts there. Order 1 is written again after the others, so
// that the server holds it last. Receipt 1 comes from order 1, 2 from 2, 3 from 3, and receipt 3
// is the last: it takes the line with no display order first (its row 1), so the supplier's
// last cost is its line 1's, 20; its rows are posted in their keys' order, so the article's last
// cost is that of the row of line 2, 21.
TEST_F(OrdineMotoriAcq, AnAutomaticRunReceivesTheOrdersInTheirKeysOrderOnBothEngines)
{
    stessiDatiSuEntrambi([this] {
        for (int32_t n : {1, 2, 3}) {
            acq::ordine(nome, n);
            acq::riga(nome, n, 1, "A1", 10, 17.0 + n);
        }
        acq::riga(nome, 3, 2, "A1", 4, 21, {{"RigDet", Variant()}});
        acq::ordinatoIniziale(nome);
        for (int32_t n : {3, 1})
            esegui(QStringLiteral("UPDATE OrdAcqTes SET Listino = '', Descrizione = '' WHERE NumRif = %1").arg(n));

        run();
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
        EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumReg, RigReg, NumRifProv, RigaRifProv, ValUnitario "
                                                  "FROM MovMagDett ORDER BY NumReg, RigReg"))
                      .join(QLatin1Char(' ')),
                  QStringLiteral("1|1|1|1|18 2|1|2|1|19 3|1|3|2|21 3|2|3|1|20"));
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CostoUltimo FROM ArticoliFor WHERE Articolo = 'A1'")), 20);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CostoUltimo FROM ArticoliCosti WHERE Articolo = 'A1'")), 21);
        EXPECT_TRUE(ordinatoDiverso().isEmpty());
    });
}

}  // namespace
