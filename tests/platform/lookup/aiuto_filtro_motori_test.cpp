// Lookup filters as the engines run them: long chains of And / Or and the deepest nesting the
// rewriter lets through both parse and give the rows they name.
#include <gtest/gtest.h>

#include "platform/db/criteri.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/lookup/aiuto_filtro.h"
#include "support/db_prova.h"
#include "support/prova_su_motore.h"
#include "support/errore_vb.h"
#include "support/testi_casuali.h"

class FiltroMotori : public ProvaSuMotore {
protected:
    void SetUp() override
    {
        apriDatabase();
    }
    void TearDown() override { m_db.reset(); }

    void datiBase()
    {
        for (const char *codice : {"ART1", "ART2", "art3"})
            DbConn.EseguiSql(m_c, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('%1')").arg(QLatin1String(codice)));
    }
    long conta(const QString &tabella, const QString &dove)
    {
        scDbRs r;
        QString k = r.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(tabella, dove), false, 4);
        return r.LeggiCampo(k, QStringLiteral("n")).toLong();
    }
};

TEST_P(FiltroMotori, CateneLungheEAnnidamentoAlLimite)
{
    datiBase();
    const ColonneTabella col(DbConn.DefTabella(m_c, QStringLiteral("ProvaArticoli")));
    auto righe = [&](const QString &filtro) {
        return conta(QStringLiteral("ProvaArticoli"), filtroSql(filtro, col, GetParam()));
    };
    // A chain of 500 terms (SQLite refused 90 when each pair had brackets of its own).
    QStringList o;
    for (int i = 0; i < 499; ++i)
        o << QStringLiteral("Codice = 'N%1'").arg(i);
    o << QStringLiteral("Codice = 'ART2'");
    EXPECT_EQ(righe(o.join(QLatin1String(" Or "))), 1);
    QStringList e(250, QStringLiteral("Pezzi Is Null Or Pezzi >= 0"));
    for (QString &t : e)
        t = QLatin1Char('(') + t + QLatin1Char(')');
    EXPECT_EQ(righe(e.join(QLatin1String(" And "))), 3);
    // Past 500 conditions the filter is refused before it reaches the engine.
    o << QStringLiteral("Codice = 'ART1'");
    EXPECT_EQ(numeroErrore([&] { filtroSql(o.join(QLatin1String(" Or ")), col, GetParam()); }), 3075);
    // The deepest nesting allowed runs on the engine: functions, Not and brackets.
    const int max = AnnidamentoMassimoCriteri;
    const QString funzioni = QStringLiteral("UCase(").repeated(max) + QStringLiteral("Codice") + QStringLiteral(")").repeated(max)
                             + QStringLiteral(" = 'ART1'");
    EXPECT_EQ(righe(funzioni), 1);
    EXPECT_EQ(righe(QStringLiteral("Not (").repeated(max / 2) + QStringLiteral("Codice = 'ART1'") + QStringLiteral(")").repeated(max / 2)),
              1);
    EXPECT_EQ(righe(QStringLiteral("(").repeated(max) + QStringLiteral("Codice = 'ART1' Or Codice = 'ART2'")
                    + QStringLiteral(")").repeated(max)),
              2);
    EXPECT_EQ(numeroErrore([&] {
                  filtroSql(QStringLiteral("UCase(").repeated(max + 1) + QStringLiteral("Codice") + QStringLiteral(")").repeated(max + 1)
                                + QStringLiteral(" = 'ART1'"),
                            col, GetParam());
              }),
              3075);
}

ORV_SU_OGNI_MOTORE(FiltroMotori);

// Fuzz: random texts of the filter vocabulary are either refused (3075, 3070 for a column the
// table lacks) or rewritten into SQL that the engine runs.
TEST_P(FiltroMotori, FuzzIlFiltroRiscrittoGiraSulMotore)
{
    datiBase();
    const ColonneTabella col(DbConn.DefTabella(m_c, QStringLiteral("ProvaArticoli")));
    TestiCasuali casuali;
    // Fewer inputs on a server: each accepted filter is a round trip.
    const int quanti = TestiCasuali::quanti(GetParam() == Motore::Sqlite ? 20000 : 3000);
    int eseguiti = 0;
    for (int i = 0; i < quanti; ++i) {
        const QString t = casuali.prossimo();
        QString sql;
        try {
            sql = filtroSql(t, col, GetParam());
        } catch (const VbError &e) {
            if (e.numero() != 3075 && e.numero() != 3070)
                ADD_FAILURE() << "seme " << casuali.seme() << " n. " << i << ": " << e.numero() << " per " << t.left(300).toStdString();
            continue;
        }
        if (sql.isEmpty())
            continue;
        try {
            conta(QStringLiteral("ProvaArticoli"), sql);
            ++eseguiti;
        } catch (const VbError &e) {
            // A comparison of a text column with a number is the user's mistake, refused by a
            // strict engine; anything else means the rewriter wrote SQL the engine cannot read.
            const QString &d = e.descrizione();
            const bool tipi = d.contains(QLatin1String("(ODBC 22")) || d.contains(QLatin1String("42883"))
                              || d.contains(QLatin1String("42804")) || d.contains(QLatin1String("42725"));
            if (!(GetParam() == Motore::Postgres && tipi))
                ADD_FAILURE() << "seme " << casuali.seme() << " n. " << i << ": " << e.descrizione().toStdString() << "\nfiltro "
                              << t.left(300).toStdString() << "\nsql " << sql.left(300).toStdString();
        }
    }
    EXPECT_GT(eseguiti, quanti / 200);
}
