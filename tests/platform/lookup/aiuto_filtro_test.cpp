// Filters and column lists of a lookup are read into their parts and written again as SQL:
// they can name only the table's columns and compare them with literals, whatever the text.
#include <gtest/gtest.h>

#include "platform/lookup/aiuto_filtro.h"
#include "support/errore_vb.h"

namespace {
// Describes a table in memory, so these tests need no database. Each column is declared as text,
// Prezzo and DataIns included; the rewriter still accepts a number or a date against them, so it
// isn't the one that checks literals against column types.
ColonneTabella articoli()
{
    DbTableDef def;
    def.Name = QStringLiteral("Articoli");
    for (const char *n : {"Articolo", "Descrizione", "Inattivo", "Prezzo", "DataIns"})
        def.Fields.push_back({QString::fromLatin1(n), TipoCampo::Testo});
    return ColonneTabella(def);
}
}  // namespace

TEST(FiltroAiuto, RiscrittoDaiSuoiPezzi)
{
    const ColonneTabella col = articoli();
    struct Caso {
        const char *filtro;
        const char *sql;
    } casi[] = {
        {"", ""},
        {" (ucase(Inattivo)<>'S') ", "((UPPER(Inattivo) <> 'S'))"},
        {"Descrizione = 'L''albero' And Prezzo >= 10.5", "((Descrizione = 'L''albero') AND (Prezzo >= 10.5))"},
        {"articoli.descrizione like 'VI%' or not inattivo = \"S\"",
         "((Descrizione LIKE 'VI%') OR (NOT (Inattivo = 'S')))"},
        {"[Articolo] In ('A', 'B') And DataIns Is Not Null", "((Articolo IN ('A', 'B')) AND (DataIns IS NOT NULL))"},
        {"Prezzo Between -1 And 2 And DataIns > #31/12/2023#",
         "((Prezzo BETWEEN -1 AND 2) AND (DataIns > '2023-12-31'))"},
        {"Inattivo = '' Or Inattivo Is Null", "((Inattivo = '') OR (Inattivo IS NULL))"},
    };
    // The expected texts show what is normalised: column names take the spelling of the
    // definition, the table prefix is dropped, ucase becomes UPPER, double-quoted text gets single
    // quotes, and #31/12/2023# is read day first and written '2023-12-31'. An empty filter stays
    // empty, without brackets.
    for (const Caso &c : casi)
        EXPECT_EQ(filtroSql(QString::fromUtf8(c.filtro), col, Motore::Sqlite), QString::fromUtf8(c.sql)) << c.filtro;
    // LIKE on PostgreSQL tells upper from lower case, while SQLite's ignores it for ASCII letters
    // by default; ILIKE keeps the two engines alike.
    EXPECT_EQ(filtroSql(QStringLiteral("Descrizione Like 'x%'"), col, Motore::Postgres),
              QStringLiteral("(Descrizione ILIKE 'x%')"));
}

TEST(FiltroAiuto, NessunTestoArrivaAlDatabaseComeE)
{
    const ColonneTabella col = articoli();
    struct Caso {
        const char *filtro;
        // 3075 stands for text that doesn't parse as a filter, 3070 for a well-formed name that
        // isn't a column of this table. Clienti.Articolo gives 3070 because of its qualifier,
        // although Articolo exists.
        long errore;
    } casi[] = {
        {"1=1; DROP TABLE Articoli", 3075},
        {"Articolo = 'A' -- commento", 3075},
        {"Articolo = 'A' /* x */", 3075},
        {"Articolo IN (SELECT Articolo FROM Articoli)", 3075},
        {"Password = 'x'", 3070},
        {"Clienti.Articolo = 'x'", 3070},
        {"Articolo = Articolo2", 3070},
        {"Articolo = 'aperto", 3075},
        {"sqlite_version() = '3'", 3075},
        {"Articolo = 'A' Or", 3075},
        {"(Articolo = 'A'", 3075},
        {"Articolo", 3075},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(numeroErrore([&] { filtroSql(QString::fromUtf8(c.filtro), col, Motore::Sqlite); }), c.errore)
            << c.filtro;
    // A quote inside a literal stays inside it.
    EXPECT_EQ(filtroSql(QStringLiteral("Descrizione = 'x'' OR ''1''=''1'"), col, Motore::Sqlite),
              QStringLiteral("(Descrizione = 'x'' OR ''1''=''1')"));
}

TEST(FiltroAiuto, ElencoDiColonne)
{
    const ColonneTabella col = articoli();
    // Unlike a filter, a column list isn't refused for a bad entry: unknown names, expressions and
    // the empty piece after the last comma are skipped. A repeated column is kept once, and the
    // order is that of first appearance.
    EXPECT_EQ(colonneElenco(QStringLiteral(" descrizione ,Prezzo,Prezzo,(SELECT 1),Segreto,Articoli.DataIns,"), col),
              (QStringList{QStringLiteral("Descrizione"), QStringLiteral("Prezzo"), QStringLiteral("DataIns")}));
    // There is no comma, so the whole text is a single entry that names no column.
    EXPECT_TRUE(colonneElenco(QStringLiteral("1;DELETE FROM Articoli"), col).isEmpty());
}

// Chains are written flat, in one pair of brackets, whatever their length; nesting is refused
// past the limit rather than followed down the stack.
TEST(FiltroAiuto, CatenePiatteEAnnidamentoLimitato)
{
    const ColonneTabella col = articoli();
    // And binds tighter than Or: the first three terms form one flat group, which is then one of
    // the two alternatives.
    EXPECT_EQ(filtroSql(QStringLiteral("Articolo = 'A' And Prezzo = 1 And Inattivo = 'S' Or Articolo = 'B'"), col, Motore::Sqlite),
              QStringLiteral("(((Articolo = 'A') AND (Prezzo = 1) AND (Inattivo = 'S')) OR (Articolo = 'B'))"));
    QStringList termini(400, QStringLiteral("Articolo = 'A'"));
    const QString lungo = filtroSql(termini.join(QLatin1String(" Or ")), col, Motore::Sqlite);
    // 400 terms with a pair of brackets each, plus the one pair around the chain, make 401.
    EXPECT_EQ(lungo.count(QLatin1Char('(')), 401);
    // The three texts are balanced and name a real column, so depth is the one ground for refusing
    // them. Brackets, Not and function calls are tried separately because each can nest by itself.
    for (const QString &troppo : {QStringLiteral("(").repeated(40000) + QStringLiteral("Articolo = 'A'") + QStringLiteral(")").repeated(40000),
                                  QStringLiteral("Not ").repeated(40000) + QStringLiteral("Articolo = 'A'"),
                                  QStringLiteral("UCase(").repeated(40000) + QStringLiteral("Articolo") + QStringLiteral(")").repeated(40000)
                                      + QStringLiteral(" = 'A'")}) {
        try {
            filtroSql(troppo, col, Motore::Sqlite);
            ADD_FAILURE() << "accettato";
        } catch (const VbError &e) {
            EXPECT_EQ(e.numero(), 3075);
            // 3075 is also the number of a plain syntax error, so the description has to confirm
            // that nesting was the reason.
            EXPECT_TRUE(e.descrizione().contains(QLatin1String("annidato"))) << e.descrizione().left(100).toStdString();
        }
    }
}
