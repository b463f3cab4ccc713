// Two users' purchase runs at once: the rows both update line by line (a supplier's article data,
// an article's costs) may be left as a merge of their writes leaves them, and everything else
// must be a whole turn's.
#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include "recovery/scenario_costi_ripostati.h"
#include "support/turni_insieme.h"

namespace turni_intrecciati {

// A picture as FotoTabelle makes it: each table's name and count, then its rows sorted.
QStringList Foto(const QMap<QString, QStringList> &tabelle)
{
    QStringList foto;
    for (auto it = tabelle.cbegin(); it != tabelle.cend(); ++it) {
        QStringList righe = it.value();
        righe.sort();
        foto << it.key() + QStringLiteral(": ") + QString::number(righe.size()) << righe;
    }
    return foto;
}

// ART1 from supplier 04/01/0001, stock 10 before, average 8000 Lire / 4,13 Euro. Mario's run
// (first) receives order 2024/2 line 3 in CHF (7 pieces); luigi's then receives order 2023/1
// line 2 in Euro (6 packs of 6): mario's row alone, then luigi's over it.
const QString kForPrima = QStringLiteral("ART1|~ç~|~ç~|04|01|0001||Euro||PZ|30|30|01/01/2024");
const QString kForMario = QStringLiteral("ART1|~ç~|~ç~|04|01|0001||CHF||PZ|35,72|35,72|30/06/2024");
const QString kForLuigi = QStringLiteral("ART1|~ç~|~ç~|04|01|0001||Euro||CF|2,26|2,26|30/06/2024");
const QString kProg = QStringLiteral("2024|01|ART1|~ç~|~ç~|10|0|0|0|0|0|0|0|0|0|0|||0|0|0|0|0|0|0|0|0|0|0|0");

QString Costi(const QString &medioLire, const QString &medio, const QString &ultimoLire, const QString &ultimo,
              const QString &qta)
{
    return QStringLiteral("2024|ART1|~ç~|~ç~|%1|%2||%3|%4|30/06/2024|54459|28|30/06/2024|%5|0|0|0|0|0|%5|0|0")
        .arg(medioLire, medio, ultimoLire, ultimo, qta);
}

QString Riga(int numReg, int rigLiv, const QString &qtaMag, const QString &anno = QStringLiteral("2024"),
             const QString &num = QStringLiteral("2"))
{
    return QStringLiteral("2024|%1|%2|%2|ART1||PZ|%3|%3|1|1|1|1|0|0|0|0|0|||1|1|0|0|A|%4|%5|%2")
        .arg(numReg)
        .arg(rigLiv)
        .arg(qtaMag, anno, num);
}

struct Fotografie {
    QStringList prima, mario, turno;
};

// The company before, after mario's run alone and after mario's then luigi's.
Fotografie Turni()
{
    const QString costiPrima = Costi(QStringLiteral("8000"), QStringLiteral("4,13"), QStringLiteral("7000"),
                                     QStringLiteral("3,6"), QStringLiteral("0"));
    const QString rigaMario = Riga(1, 1, QStringLiteral("7"));
    const QString rigaLuigi = Riga(2, 1, QStringLiteral("36"), QStringLiteral("2023"),
                                   QStringLiteral("1"));
    const QStringList ordine{QStringLiteral("2024|2|3|E"), QStringLiteral("2023|1|2|E")};
    return {Foto({{QStringLiteral("ArticoliFor"), {kForPrima}},
                  {QStringLiteral("ArticoliCosti"), {costiPrima}},
                  {QStringLiteral("ArticoliProg"), {kProg}},
                  {QStringLiteral("OrdAcqDett"), {QStringLiteral("2024|2|3|A"), QStringLiteral("2023|1|2|A")}}}),
            Foto({{QStringLiteral("ArticoliFor"), {kForMario}},
                  {QStringLiteral("ArticoliCosti"),
                   {Costi(QStringLiteral("19890"), QStringLiteral("10,27"), QStringLiteral("54459"), QStringLiteral("28"),
                          QStringLiteral("7"))}},
                  {QStringLiteral("ArticoliProg"), {kProg}},
                  {QStringLiteral("MovMagDett"), {rigaMario}},
                  {QStringLiteral("OrdAcqDett"), {ordine[0], QStringLiteral("2023|1|2|A")}}}),
            Foto({{QStringLiteral("ArticoliFor"), {kForLuigi}},
                  {QStringLiteral("ArticoliCosti"),
                   {Costi(QStringLiteral("8145"), QStringLiteral("4"), QStringLiteral("4376"), QStringLiteral("2,26"),
                          QStringLiteral("43"))}},
                  {QStringLiteral("ArticoliProg"), {kProg}},
                  {QStringLiteral("MovMagDett"), {rigaMario, rigaLuigi}},
                  {QStringLiteral("OrdAcqDett"), ordine}})};
}

// The turn's picture with some of its rows replaced (`da` by `a`).
QStringList Cambiata(QStringList foto, const QString &da, const QString &a)
{
    for (QString &r : foto)
        if (r == da)
            r = a;
    return foto;
}

// What the merges of the two runs' postings are asked, and the one cost row they say some merge
// leaves.
struct FusioniFinte {
    QString lasciata;
    QStringList chieste;
    CostiFusi fusi()
    {
        return [this](int anno, const QString &articolo, const QStringList &righe, const QStringList &, QString &motivo) {
            chieste << QStringLiteral("%1 %2").arg(anno).arg(articolo);
            motivo = QStringLiteral("come nessuna fusione");
            return righe == QStringList{lasciata};
        };
    }
};

const QString kCostiTurno = Costi(QStringLiteral("8145"), QStringLiteral("4"), QStringLiteral("4376"),
                                  QStringLiteral("2,26"), QStringLiteral("43"));
const QString kCostiFusi = Costi(QStringLiteral("8144"), QStringLiteral("4"), QStringLiteral("54459"),
                                 QStringLiteral("28"), QStringLiteral("43"));

TEST(TurniIntrecciati, AMergeOfTheTwoUsersWritesIsTheTurnAndNothingElseIs)
{
    const Fotografie f = Turni();
    struct Caso {
        const char *cosa;
        QStringList foto;
        bool ammessa;
    };
    const Caso casi[] = {
        {"the turn itself", f.turno, true},
        {"mario's supplier row written last", Cambiata(f.turno, kForLuigi, kForMario), true},
        {"a supplier row neither run leaves last", Cambiata(f.turno, kForLuigi, kForPrima), false},
        {"the costs some merge of the postings leaves", Cambiata(f.turno, kCostiTurno, kCostiFusi), true},
        {"costs no merge leaves",
         Cambiata(f.turno, kCostiTurno,
                  Costi(QStringLiteral("8144"), QStringLiteral("4"), QStringLiteral("7000"), QStringLiteral("3,6"),
                        QStringLiteral("43"))),
         false},
        {"both at once",
         Cambiata(Cambiata(f.turno, kCostiTurno, kCostiFusi), kForLuigi, kForMario), true},
        {"an order line not the turn's", Cambiata(f.turno, QStringLiteral("2023|1|2|E"), QStringLiteral("2023|1|2|A")),
         false},
        {"an order line not the turn's, the costs merged",
         Cambiata(Cambiata(f.turno, kCostiTurno, kCostiFusi), QStringLiteral("2023|1|2|E"), QStringLiteral("2023|1|2|A")),
         false},
    };
    for (const Caso &c : casi) {
        FusioniFinte fusioni{kCostiFusi, {}};
        QString perche;
        EXPECT_EQ(TurnoConScrittureIntrecciate(c.foto, f.turno, f.mario, f.prima, fusioni.fusi(), &perche), c.ammessa)
            << c.cosa << ": " << perche.toStdString();
    }
}

TEST(TurniIntrecciati, TheMergesAreAskedOnlyOfTheArticleWhoseCostsAreNotTheTurns)
{
    const Fotografie f = Turni();
    FusioniFinte fusioni{kCostiFusi, {}};
    EXPECT_TRUE(TurnoConScrittureIntrecciate(Cambiata(f.turno, kForLuigi, kForMario), f.turno, f.mario, f.prima,
                                             fusioni.fusi()));
    EXPECT_EQ(fusioni.chieste, QStringList{});
    EXPECT_TRUE(TurnoConScrittureIntrecciate(Cambiata(f.turno, kCostiTurno, kCostiFusi), f.turno, f.mario, f.prima,
                                             fusioni.fusi()));
    EXPECT_EQ(fusioni.chieste, QStringList{QStringLiteral("2024 ART1")});
    // With nothing to post the rows again, the costs must be the turn's.
    EXPECT_FALSE(TurnoConScrittureIntrecciate(Cambiata(f.turno, kCostiTurno, kCostiFusi), f.turno, f.mario, f.prima,
                                              CostiFusi{}));
}

// Mario's rows of orders 1 and 3, luigi's one row: of an order mario did not work on it may come
// anywhere; of order 1 only after mario's row of it; of order 3 only after both of mario's.
TEST(TurniIntrecciati, TheSecondUsersRowOfAnOrderTheFirstHeldComesAfterTheFirstsRowsUpToIt)
{
    using costi_ripostati::RigaRipostata;
    const QString o1 = QStringLiteral("A|2024|1"), o2 = QStringLiteral("A|2024|2"), o3 = QStringLiteral("A|2024|3");
    const QList<RigaRipostata> mario{{2024, 1, QStringLiteral("D"), 0, 0, {o1}}, {2024, 2, QStringLiteral("D"), 0, 1, {o3}}};
    const QList<QStringList> ordiniMario{{o1}, {o3}};
    const auto posti = [&](const QStringList &ordini) {
        QStringList out;
        for (const QList<RigaRipostata> &f :
             costi_ripostati::Fusioni(mario, {{2024, 3, QStringLiteral("D"), 0, 0, ordini}}, ordiniMario, 100)) {
            QString x;
            for (const RigaRipostata &r : f)
                x += QString::number(r.numReg);
            out << x;
        }
        return out;
    };
    EXPECT_EQ(posti({o2}), (QStringList{QStringLiteral("123"), QStringLiteral("132"), QStringLiteral("312")}));
    EXPECT_EQ(posti({o1}), (QStringList{QStringLiteral("123"), QStringLiteral("132")}));
    EXPECT_EQ(posti({o3}), QStringList{QStringLiteral("123")});
    EXPECT_EQ(posti({o2, o3}), QStringList{QStringLiteral("123")});
    // Beyond the most asked for, none: the costs are then held to the turn.
    EXPECT_EQ(costi_ripostati::Fusioni(mario, {{2024, 3, QStringLiteral("D"), 0, 0, {o2}}}, ordiniMario, 2).size(), 0);
}

}  // namespace turni_intrecciati
