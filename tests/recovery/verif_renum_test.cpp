// The display order of a document's staged lines made dense before a save: only when the highest
// number differs from the count, in the order the lines have, in each window's own staging table,
// however many lines the document has.
#include "recovery/ambiente_ripristino.h"
#include "recovery/verif_renum.h"
#include "support/interruzioni.h"

namespace {

class VerifRenumTest : public AmbienteRipristino {
protected:
    QStringList numeri(const QString &tab, int anno = 2025, int numero = 7)
    {
        return RigheQuery(gsNomeConn, QStringLiteral("SELECT RigLiv, RigDet FROM %1 WHERE Anno = %2 AND NumRif = %3 "
                                                     "ORDER BY RigLiv")
                                          .arg(tab)
                                          .arg(anno)
                                          .arg(numero));
    }
};

TEST_P(VerifRenumTest, RenumbersOnlyWhenTheHighestNumberIsNotTheCount)
{
    constexpr int senza = -1;  // a line with no display order
    struct Caso {
        QList<int> prima;   // RigDet of lines 1, 2, 3 ...
        QList<int> dopo;
    };
    const Caso casi[] = {
        {{1, 2, 3}, {1, 2, 3}},
        {{2, 5, 9}, {1, 2, 3}},
        {{0, 1, 2}, {1, 2, 3}},
        {{1, 1, 3}, {1, 1, 3}},   // a duplicate and a gap whose highest is the count: left alone
        {{9, 5, 2}, {3, 2, 1}},   // the order is that of the numbers, not of the line keys
        // A line with no number comes first, lines numbered alike in their keys' order, on
        // every engine; the highest number is the count's when only the line without is off.
        {{5, senza, 5, 1}, {3, 1, 4, 2}},
        {{2, 3, senza}, {2, 3, senza}},
        {{}, {}},
    };
    for (Famiglia fam : {Famiglia::Vendite, Famiglia::Preventivi, Famiglia::Acquisti}) {
        const ConfigRipristino &c = configRipristino(fam);
        for (const Caso &k : casi) {
            sql(QStringLiteral("DELETE FROM ") + c.tabDettApp);
            sql(QStringLiteral("DELETE FROM ") + c.tabLivApp);
            for (int i = 0; i < k.prima.size(); ++i)
                sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet) VALUES (2025, 7, %2, %3)")
                        .arg(c.tabDettApp)
                        .arg(i + 1)
                        .arg(k.prima[i] == senza ? QStringLiteral("NULL") : QString::number(k.prima[i])));
            // Another document's lines and the document's levels are never touched.
            sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet) VALUES (2025, 8, 1, 5), (2024, 7, 1, 5)")
                    .arg(c.tabDettApp));
            sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2, Qta) VALUES (2025, 7, 1, 'S', '~ç~', 4)")
                    .arg(c.tabLivApp));
            VerifRenum(fam, 2025, 7);
            QStringList atteso;
            for (int i = 0; i < k.dopo.size(); ++i)
                atteso << QStringLiteral("%1|%2").arg(i + 1).arg(k.dopo[i] == senza ? QString() : QString::number(k.dopo[i]));
            EXPECT_EQ(numeri(c.tabDettApp), atteso) << c.tabDettApp.toStdString();
            EXPECT_EQ(numeri(c.tabDettApp, 2025, 8), QStringList{"1|5"});
            EXPECT_EQ(numeri(c.tabDettApp, 2024, 7), QStringList{"1|5"});
            EXPECT_EQ(RigheQuery(gsNomeConn, QStringLiteral("SELECT RigLiv, Livello1, Qta FROM ") + c.tabLivApp),
                      QStringList{"1|S|4"});
        }
    }
    // Two lines numbered alike at the top: both get a number of their own.
    sql("DELETE FROM OrdVenDettApp");
    sql("INSERT INTO OrdVenDettApp (Anno, NumRif, RigLiv, RigDet) VALUES (2025, 7, 1, 1), (2025, 7, 2, 2), (2025, 7, 3, 2)");
    VerifRenum(Famiglia::Vendite, 2025, 7);
    EXPECT_EQ(RigheQuery(gsNomeConn, QStringLiteral("SELECT RigDet FROM OrdVenDettApp ORDER BY RigDet")),
              (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(msg->tuttiITesti().isEmpty());
}

// More lines than a 16-bit counter reaches are numbered to the end.
TEST_P(VerifRenumTest, NumbersPastThirtyTwoThousandLines)
{
    constexpr int righe = 32770;
    // Each line is saved by itself: the test does not wait for the disk after each one.
    sql(GetParam() == Motore::Sqlite ? "PRAGMA synchronous = OFF" : "SET synchronous_commit = off");
    sql(QStringLiteral("INSERT INTO OrdVenDettApp (Anno, NumRif, RigLiv, RigDet) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                       "ALL SELECT i + 1 FROM n WHERE i < %1) SELECT 2025, 7, i, 2 * i FROM n")
            .arg(righe));
    VerifRenum(Famiglia::Vendite, 2025, 7);
    EXPECT_EQ(RigheQuery(gsNomeConn, QStringLiteral("SELECT MIN(RigDet), MAX(RigDet), COUNT(DISTINCT RigDet) FROM "
                                                    "OrdVenDettApp")),
              QStringList{QStringLiteral("1|%1|%1").arg(righe)});
    EXPECT_EQ(Conta(gsNomeConn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDettApp WHERE RigDet <> RigLiv")), 0);
}

ORV_SU_OGNI_MOTORE(VerifRenumTest);

}  // namespace
