// The rereads by key of a run's line and level: each family's statement names its own tables
// and finds the one row of the selection's current line or level, also when the runs of two
// families ask in turn.
#include "common/db_comune.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "platform/db/dbrs.h"

namespace {

class IstruzioniRun : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        if (IsSkipped())
            return;
        // The same keys in both families, a level apiece; the quote's level has a second group.
        for (const char *t : {"OrdVenDett", "PreVenDett"})
            esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet, TipoRiga) VALUES (2024, 7, 2, 2, 'A')")
                       .arg(QLatin1String(t)));
        esegui(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (2024, 7, 2, 'S', '')"));
        esegui(QStringLiteral("INSERT INTO PreVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (2024, 7, 2, 'M', 'R')"));
    }

    // The selection of a family's lines and levels, as a run opens it, on its first row.
    QString selezione(scDbRs &rs, const FamigliaOrdini &f)
    {
        const QString &d = f.tabDett, &l = f.tabLiv;
        return rs.ApriRs(DbConn, nome, QString(),
                         QStringLiteral("SELECT %1.*, %2.* FROM %1 LEFT JOIN %2 ON %1.Anno = %2.Anno AND %1.NumRif = "
                                        "%2.NumRif AND %1.RigLiv = %2.RigLiv")
                             .arg(d, l));
    }
    int conta(scDbRs &rs, const QString &sql)
    {
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql);
        const int n = rs.ContaRec(k);
        rs.ChiudiRs(k);
        return n;
    }
};

TEST_P(IstruzioniRun, EachFamilysRereadsNameItsTablesAndFindItsRowWhenFamiliesAskInTurn)
{
    scDbRs rs;
    const QString ven = selezione(rs, FamigliaOrdVen());
    const QString prev = selezione(rs, FamigliaPrev());
    const struct {
        const FamigliaOrdini *famiglia;
        const QString *sel;
    } turni[] = {{&FamigliaOrdVen(), &ven}, {&FamigliaPrev(), &prev}, {&FamigliaOrdVen(), &ven}, {&FamigliaPrev(), &prev}};
    for (const auto &t : turni) {
        const FamigliaOrdini &f = *t.famiglia;
        SCOPED_TRACE(f.tabDett.toStdString());
        const QString dett = SqlRilettDettRun(rs, *t.sel, f);
        const QString liv = SqlRilettLivRun(rs, *t.sel, f);
        EXPECT_TRUE(dett.startsWith(QStringLiteral("SELECT ") + f.tabDett + QStringLiteral(".* From ") + f.tabDett)) << dett.toStdString();
        EXPECT_TRUE(liv.startsWith(QStringLiteral("SELECT ") + f.tabLiv + QStringLiteral(".* From ") + f.tabLiv)) << liv.toStdString();
        EXPECT_EQ(conta(rs, dett), 1);
        EXPECT_EQ(conta(rs, liv), 1);
    }
}

// The rereads opened with the key's values bound find the rows their texts with the values
// written in find: every line and level of the selection in turn, levels empty, with a quote, of
// one group or two, and a line without levels (its levels read as Null).
TEST_P(IstruzioniRun, TheRereadsWithTheKeyBoundFindTheRowsOfTheirTexts)
{
    esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga) VALUES (2024, 7, 3, 3, 'A')"));
    esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga) VALUES (2024, 7, 4, 4, 'A')"));
    esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga) VALUES (2024, 8, 2, 2, 'A')"));
    for (const char *livelli : {"'M', 'R'", "'O''K', ''", "'O''K', 'R'", "'', 'R'"})
        esegui(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (2024, 7, 2, %1)")
                   .arg(QLatin1String(livelli)));
    esegui(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (2024, 7, 4, '', '')"));
    esegui(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (2024, 8, 2, 'S', '')"));
    const FamigliaOrdini &f = FamigliaOrdVen();
    scDbRs rs;
    const QString sel = selezione(rs, f);
    // The rows a reread found, by key and levels.
    const auto righe = [&rs](const QString &k) {
        QStringList r;
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            r << QStringLiteral("%1/%2/%3/[%4]/[%5]")
                     .arg(rs.LeggiCampo(k, QStringLiteral("Anno")).text(), rs.LeggiCampo(k, QStringLiteral("NumRif")).text(),
                          rs.LeggiCampo(k, QStringLiteral("RigLiv")).text(), rs.LeggiCampo(k, QStringLiteral("Livello1")).text(),
                          rs.LeggiCampo(k, QStringLiteral("Livello2")).text());
        r.sort();
        return r;
    };
    const auto colonna = [&rs](const QString &k, const char *c) {
        QStringList r;
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            r << rs.LeggiCampo(k, QLatin1String(c)).text();
        r.sort();
        return r;
    };
    int righeSelezione = 0;
    for (; !rs.FineRs(sel); rs.ProssimoRec(sel), ++righeSelezione) {
        const QString livelli = SqlRilettLivRun(rs, sel, f);
        SCOPED_TRACE(livelli.toStdString());
        const QString kt = rs.ApriRs(DbConn, nome, QString(), livelli);
        const QStringList attese = righe(kt);
        rs.ChiudiRs(kt);
        const QString kl = ApriRilettLivRun(rs, QString(), sel, f);
        EXPECT_EQ(righe(kl), attese);
        rs.ChiudiRs(kl);
        const QString kdt = rs.ApriRs(DbConn, nome, QString(), SqlRilettDettRun(rs, sel, f));
        const QStringList righeAttese = colonna(kdt, "RigDet");
        rs.ChiudiRs(kdt);
        const QString kd = ApriRilettDettRun(rs, QString(), sel, f);
        EXPECT_EQ(colonna(kd, "RigDet"), righeAttese);
        EXPECT_EQ(righeAttese.size(), 1);
        rs.ChiudiRs(kd);
    }
    // Five levels of line 2, line 3 without levels, line 4 and order 8's line with one each.
    EXPECT_EQ(righeSelezione, 8);
}

}  // namespace

ORV_SU_OGNI_MOTORE(IstruzioniRun);
