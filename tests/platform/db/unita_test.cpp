// Pieces of the database library that need no database: criteria, value texts of the
// engines, the schema text and its rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/db/criteri.h"
#include "platform/db/letterali_sql.h"
#include "platform/db/schema.h"
#include "platform/db/select_una_riga.h"
#include "platform/db/tipi.h"
#include "support/errore_vb.h"
#include "support/testi_casuali.h"

TEST(Criteri, ValoriNullELogicaATreValori)
{
    // Row: Codice, Qta, Data, Nota (Null).
    const std::vector<Variant> riga = {Variant(QStringLiteral("Àbc")), Variant(2.5), Variant(VbDate::fromYmd(2024, 2, 29)),
                                       Variant::null()};
    auto indice = [](const QString &n) {
        const QStringList nomi = {"codice", "qta", "data", "nota"};
        return int(nomi.indexOf(n.toLower()));
    };
    struct Caso {
        const char *criterio;
        bool vale;
    };
    const Caso casi[] = {
        {"Codice = 'àBC'", true},           // Unicode letters without regard to case
        {"Codice Like 'à%'", true},
        {"Codice Not Like '%c'", false},
        {"Qta = 2.5", true},
        {"Qta > -1 AND Qta < 2.50001", true},
        {"Qta >= 2.5e0", true},
        {"Data = '2024-02-29'", true},
        {"Data > '2024-02-28 23:59:59'", true},
        {"Nota = 'x'", false},
        {"NOT (Nota = 'x')", false},        // Null stays unknown through NOT
        {"Nota = 'x' OR Qta = 2.5", true},
        {"Nota Is Null AND Codice <> 'x'", true},
        {"Nota Is Not Null", false},
        {"(Qta = 1 OR Qta = 2.5) AND NOT Codice = 'abd'", true},
    };
    for (const Caso &c : casi) {
        auto cr = Criterio::analizza(QString::fromUtf8(c.criterio));
        cr->lega(indice);
        EXPECT_EQ(cr->vale(riga), c.vale) << c.criterio;
    }
    for (const char *errato : {"Qta =", "(Qta = 1", "Codice = 'abc", "Qta = 1 AND", "Qta ~ 1", "= 3"})
        EXPECT_EQ(numeroErrore([&] { Criterio::analizza(QString::fromLatin1(errato)); }), 3075) << errato;
    auto cr = Criterio::analizza(QStringLiteral("Prezzo = 1"));
    EXPECT_EQ(numeroErrore([&] { cr->lega(indice); }), 3070);
    EXPECT_TRUE(somigliaA(QStringLiteral("a%b"), QStringLiteral("a_b")));
    EXPECT_FALSE(somigliaA(QStringLiteral("ab"), QStringLiteral("a_b")));
}

TEST(TipiDb, TestiDelleMacchine)
{
    struct Valuta {
        const char *testo;
        long long raw;
    };
    for (const Valuta &v : {Valuta{"12.5", 125000}, Valuta{"-0.00005", 0}, Valuta{"0.00015", 2}, Valuta{"-1.23456", -12346},
                            Valuta{"922337203685477.5807", 9223372036854775807LL}, Valuta{"3", 30000}, Valuta{"1e2", 1000000}}) {
        auto c = valutaDaTesto(v.testo, int(strlen(v.testo)));
        ASSERT_TRUE(c.has_value()) << v.testo;
        EXPECT_EQ(c->raw, v.raw) << v.testo;
    }
    EXPECT_FALSE(valutaDaTesto("abc", 3).has_value());
    EXPECT_EQ(testoDaValuta(Currency::fromRaw(-5)), QByteArray("-0.0005"));
    // Amounts and doubles as the server is sent them, read back to the same value.
    struct TestoValuta {
        long long raw;
        const char *testo;
    };
    for (const TestoValuta &v : {TestoValuta{0, "0.0000"}, TestoValuta{125000, "12.5000"}, TestoValuta{-10000, "-1.0000"},
                                 TestoValuta{987654321, "98765.4321"},
                                 TestoValuta{std::numeric_limits<long long>::max(), "922337203685477.5807"},
                                 TestoValuta{std::numeric_limits<long long>::min(), "-922337203685477.5808"}}) {
        char buf[32];
        const int n = testoDaValuta(Currency::fromRaw(v.raw), buf);
        EXPECT_EQ(QByteArray(buf, n), QByteArray(v.testo)) << v.testo;
        EXPECT_EQ(testoDaValuta(Currency::fromRaw(v.raw)), QByteArray(v.testo));
        if (v.raw != std::numeric_limits<long long>::min()) {
            EXPECT_EQ(valutaDaTesto(buf, n)->raw, v.raw) << v.testo;
        }
    }
    for (double d : {0.0, -0.0, 0.1, 1.0 / 3, -2.5e-308, 1.7976931348623157e308, -123456789.0625, 4.9e-324}) {
        char buf[32];
        const int n = testoDaDoppio(d, buf);
        EXPECT_EQ(QByteArray(buf, n), testoDaDoppio(d));
        EXPECT_EQ(std::strtod(std::string(buf, size_t(n)).c_str(), nullptr), d) << buf;
    }

    EXPECT_EQ(dataDaIso(QStringLiteral("2024-02-29 13:05:09"))->toString(), QStringLiteral("29/02/2024 13:05:09"));
    EXPECT_EQ(*dataDaIso(QStringLiteral("0100-01-01")), VbDate::noDate());
    for (const char *no : {"2023-02-29", "2024-1-01", "2024-01-01 25:00:00", "24-01-01", "2024-01-01x"})
        EXPECT_FALSE(dataDaIso(QString::fromLatin1(no)).has_value()) << no;

    // The engines' date texts agree with the value type's own, across the whole range.
    for (double serial = VbDate::noDate().serial; serial <= VbDate::maxDate().serial; serial += 997.0) {
        for (double ora : {0.0, 0.25, 0.5 + 1.0 / 86400, 86399.0 / 86400}) {
            const VbDate d = VbDate::fromSerial(serial < 0 ? serial - ora : serial + ora);
            char buf[24];
            const int n = isoDaData(d, buf);
            ASSERT_EQ(QString::fromLatin1(buf, n), d.toIso()) << serial;
            auto indietro = dataDaIso(buf, n);
            ASSERT_TRUE(indietro.has_value()) << buf;
            ASSERT_EQ(indietro->toIso(), d.toIso()) << buf;
        }
    }

    EXPECT_EQ(predefinitoDaSql(QStringLiteral("'0'::smallint"), TipoCampo::Intero).type(), VarType::Integer);
    EXPECT_EQ(predefinitoDaSql(QStringLiteral("(-1)"), TipoCampo::SiNo).toBool(), true);
    EXPECT_EQ(predefinitoDaSql(QStringLiteral("'l''a'::citext"), TipoCampo::Testo).toString(), QStringLiteral("l'a"));
    EXPECT_TRUE(predefinitoDaSql(QStringLiteral("nextval('x_seq'::regclass)"), TipoCampo::Lungo).isNull());
}

TEST(SchemaDb, TestoERese)
{
    const Schema s = Schema::leggi(QStringLiteral(R"(
        # comment
        TABLE Prova   # trailing comment
          Id      CONTATORE NOT NULL
          Nome    TESTO(30) DEFAULT 'a #1'
          Prezzo  VALUTA DEFAULT -1.5
          PRIMARY KEY (Id)
          UNIQUE INDEX Prova_nome (Nome)
        TABLE Altra
          A INTERO NOT NULL
          B DATA
          PRIMARY KEY (A)
          INDEX (A, B)
    )"));
    ASSERT_EQ(s.tabelle().size(), 2u);
    EXPECT_EQ(s.tabella(QStringLiteral("prova"))->colonne[1].predefinito, QStringLiteral("'a #1'"));
    const QString lite = s.ddl(Motore::Sqlite).join(QLatin1Char('\n'));
    EXPECT_TRUE(lite.contains(QStringLiteral("Id INTEGER PRIMARY KEY"))) << lite.toStdString();
    EXPECT_TRUE(lite.contains(QStringLiteral("Nome VARCHAR(30) COLLATE NOCASE DEFAULT 'a #1'")));
    EXPECT_TRUE(lite.contains(QStringLiteral("CREATE UNIQUE INDEX Prova_nome ON Prova (Nome)")));
    EXPECT_TRUE(lite.contains(QStringLiteral("CREATE INDEX Altra_ix1 ON Altra (A, B)")));
    const QString pg = s.ddl(Motore::Postgres).join(QLatin1Char('\n'));
    EXPECT_TRUE(pg.contains(QStringLiteral("Id INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL")));
    EXPECT_TRUE(pg.contains(QStringLiteral("PRIMARY KEY (Id)")));
    EXPECT_TRUE(pg.contains(QStringLiteral("Prezzo NUMERIC(19,4) DEFAULT -1.5")));

    struct Errato {
        const char *testo;
        const char *parola;
    };
    for (const Errato &e : {Errato{"Id LUNGO", "TABLE"}, Errato{"TABLE T\n Id LUNGO", "PRIMARY KEY"},
                            Errato{"TABLE T\n Id LUNGO\n PRIMARY KEY (Idd)", "Idd"}, Errato{"TABLE T\n Id NUMERO", "riga 2"},
                            Errato{"TABLE T\n A LUNGO\n PRIMARY KEY (A)\nTABLE t\n", "ripetuta"}}) {
        try {
            Schema::leggi(QString::fromLatin1(e.testo));
            ADD_FAILURE() << e.testo;
        } catch (const VbError &err) {
            EXPECT_TRUE(err.descrizione().contains(QLatin1String(e.parola))) << err.descrizione().toStdString();
        }
    }
    // The company schema built into the program reads.
    EXPECT_NE(Schema::azienda().tabella(QStringLiteral("LockGest")), nullptr);
}

TEST(Criteri, LikeConMoltiJolly)
{
    struct Caso { QString testo, modello; bool vale; };
    const QString tanteA(60, QLatin1Char('a'));
    const Caso casi[] = {
        {QStringLiteral("abc"), QStringLiteral("%"), true},
        {QString(), QStringLiteral("%"), true},
        {QString(), QStringLiteral("_"), false},
        {QStringLiteral("abc"), QStringLiteral("a%c"), true},
        {QStringLiteral("abcbc"), QStringLiteral("%b_"), true},
        {QStringLiteral("abcbd"), QStringLiteral("%b_c"), false},
        {QStringLiteral("ABC"), QStringLiteral("a%%c"), true},
        {QStringLiteral("xaby"), QStringLiteral("%ab%"), true},
        {QStringLiteral("aab"), QStringLiteral("%ab"), true},
        {QStringLiteral("mississippi"), QStringLiteral("%iss%ppi"), true},
        {QStringLiteral("mississippi"), QStringLiteral("m%iss%iss%ppi_"), false},
        // Many wildcards against a long text that almost matches: an answer, not a search
        // through every way of splitting the text.
        {tanteA, QStringLiteral("%a%a%a%a%a%a%a%a%a%a%a%a%b"), false},
        {tanteA + QLatin1Char('b'), QStringLiteral("%a%a%a%a%a%a%a%a%a%a%a%a%b"), true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(somigliaA(c.testo, c.modello), c.vale) << c.testo.toStdString() << " Like " << c.modello.toStdString();
}

// Every line the engines would refuse (or read as something else) is refused when the schema is
// read, with error 3000 and the line where it stands.
TEST(SchemaDb, NomiCheIMotoriRifiutano)
{
    const char *testa = "TABLE T\n Id LUNGO NOT NULL\n";
    struct Caso {
        std::string testo;
        const char *riga;
        const char *parola;
    };
    const Caso casi[] = {
        {std::string(testa) + " id TESTO(3)\n PRIMARY KEY (Id)", "riga 3", "ripetuta"},
        {std::string(testa) + " Select LUNGO\n PRIMARY KEY (Id)", "riga 3", "riservata"},
        {std::string(testa) + " Order LUNGO\n PRIMARY KEY (Id)", "riga 3", "riservata"},
        {std::string(testa) + " rowid LUNGO\n PRIMARY KEY (Id)", "riga 3", "riservata"},
        {std::string(testa) + " xmin LUNGO\n PRIMARY KEY (Id)", "riga 3", "riservata"},
        {std::string(testa) + " 1Campo LUNGO\n PRIMARY KEY (Id)", "riga 3", "cifra"},
        {"TABLE sqlite_stat9\n Id LUNGO\n PRIMARY KEY (Id)", "riga 1", "riservato"},
        {"TABLE Group\n Id LUNGO\n PRIMARY KEY (Id)", "riga 1", "riservata"},
        {"TABLE 9T\n Id LUNGO\n PRIMARY KEY (Id)", "riga 1", "cifra"},
        {std::string(testa) + " PRIMARY KEY (Id)\n INDEX Doppio (Id)\nTABLE U\n A LUNGO\n PRIMARY KEY (A)\n INDEX doppio (A)",
         "riga 8", "doppio"},
        {std::string(testa) + " PRIMARY KEY (Id)\n INDEX U (Id)\nTABLE U\n A LUNGO\n PRIMARY KEY (A)", "riga 5", "U"},
        {std::string(testa) + " PRIMARY KEY (Id)\nTABLE U\n A LUNGO\n PRIMARY KEY (A)\n INDEX t (A)", "riga 7", "T"},
        {std::string(testa) + " PRIMARY KEY (Id)\n INDEX Limit (Id)", "riga 4", "riservata"},
        {std::string(testa) + " PRIMARY KEY (Id)\n PRIMARY KEY (Id)", "riga 4", "PRIMARY KEY"},
        {std::string(testa) + " PRIMARY KEY (Id, id)", "riga 3", "ripetuto"},
        {std::string(testa) + " PRIMARY KEY (Id)\n INDEX (Idd)", "riga 4", "Idd"},
        {std::string(testa) + " PRIMARY KEY ( )", "riga 3", "vuoto"},
        {"\n\nTABLE T\n Id LUNGO\n", "riga 3", "PRIMARY KEY"},
    };
    for (const Caso &c : casi) {
        try {
            Schema::leggi(QString::fromStdString(c.testo), QStringLiteral("prova"));
            ADD_FAILURE() << c.testo;
        } catch (const VbError &err) {
            EXPECT_EQ(err.numero(), 3000) << c.testo;
            EXPECT_TRUE(err.descrizione().contains(QLatin1String(c.riga)) && err.descrizione().contains(QLatin1String(c.parola)))
                << c.testo << " -> " << err.descrizione().toStdString();
        }
    }
    // Two schemas put together: an index name of one already used in the other.
    Schema a = Schema::leggi(QStringLiteral("TABLE A\n X LUNGO\n PRIMARY KEY (X)\n INDEX Ix (X)"));
    const Schema b = Schema::leggi(QStringLiteral("TABLE B\n X LUNGO\n PRIMARY KEY (X)\n INDEX ix (X)"));
    EXPECT_EQ(numeroErrore([&] { a.aggiungi(b); }), 3000);
    // Names that only look like words stay accepted.
    EXPECT_NO_THROW(Schema::leggi(QStringLiteral("TABLE Ordini\n Data DATA\n Selezione LUNGO\n Id_1 LUNGO\n PRIMARY KEY (Id_1)")));
}

// Brackets and Not nest only so deep; a chain of And / Or of any length is one level.
TEST(Criteri, AnnidamentoLimitatoECateneLunghe)
{
    const std::vector<Variant> riga = {Variant(2.5), Variant::null()};
    auto indice = [](const QString &n) { return n.compare(QLatin1String("qta"), Qt::CaseInsensitive) == 0 ? 0 : n.compare(QLatin1String("nota"), Qt::CaseInsensitive) == 0 ? 1 : -1; };
    auto vale = [&](const QString &t) {
        auto c = Criterio::analizza(t);
        c->lega(indice);
        return c->vale(riga);
    };
    const int max = AnnidamentoMassimoCriteri;
    EXPECT_TRUE(vale(QStringLiteral("(").repeated(max) + QStringLiteral("Qta = 2.5") + QStringLiteral(")").repeated(max)));
    EXPECT_TRUE(vale(QStringLiteral("NOT ").repeated(max) + QStringLiteral("Qta = 2.5")));  // an even number of Not
    for (const QString &troppo : {QStringLiteral("(").repeated(max + 1) + QStringLiteral("Qta = 2.5") + QStringLiteral(")").repeated(max + 1),
                                  QStringLiteral("NOT ").repeated(max + 1) + QStringLiteral("Qta = 2.5"),
                                  QStringLiteral("(").repeated(50000) + QStringLiteral("Qta = 2.5") + QStringLiteral(")").repeated(50000),
                                  QStringLiteral("NOT ").repeated(50000) + QStringLiteral("Qta = 2.5"),
                                  QStringLiteral("(NOT ").repeated(30000) + QStringLiteral("Qta = 1")}) {
        try {
            Criterio::analizza(troppo);
            ADD_FAILURE() << troppo.size();
        } catch (const VbError &e) {
            EXPECT_EQ(e.numero(), 3075);
            EXPECT_TRUE(e.descrizione().contains(QLatin1String("annidato"))) << e.descrizione().left(200).toStdString();
        }
    }
    // Long chains, evaluated with the three-valued logic of SQL.
    QStringList e(100000, QStringLiteral("Qta = 2.5"));
    EXPECT_TRUE(vale(e.join(QLatin1String(" AND "))));
    e.back() = QStringLiteral("Nota = 'x'");
    EXPECT_FALSE(vale(e.join(QLatin1String(" AND "))));          // unknown
    EXPECT_FALSE(vale(QStringLiteral("NOT (") + e.join(QLatin1String(" AND ")) + QLatin1Char(')')));  // still unknown
    QStringList o(100000, QStringLiteral("Qta = 1"));
    o.back() = QStringLiteral("Qta = 2.5");
    EXPECT_TRUE(vale(o.join(QLatin1String(" OR "))));
    o.back() = QStringLiteral("Nota = 'x'");
    EXPECT_FALSE(vale(QStringLiteral("NOT (") + o.join(QLatin1String(" OR ")) + QLatin1Char(')')));
    o.back() = QStringLiteral("Qta = 3");
    EXPECT_TRUE(vale(QStringLiteral("NOT (") + o.join(QLatin1String(" OR ")) + QLatin1Char(')')));
}

// Out-of-range amounts from an engine are an overflow, never a number wrapped round.
TEST(TipiDb, ValutaFuoriIntervallo)
{
    for (const char *t : {"999999999999999.9999", "-999999999999999.9999", "922337203685477.5808", "1000000000000000",
                          "99999999999999999999999999999"})
        EXPECT_EQ(numeroErrore([&] { valutaDaTesto(t, int(strlen(t))); }), ErrNum::Overflow) << t;
    EXPECT_EQ(valutaDaTesto("-922337203685477.5808", 21)->raw, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(numeroErrore([&] { valoreDaTesto(TipoCampo::Valuta, QStringLiteral("999999999999999.9999")); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([&] { valoreDaDoppio(TipoCampo::Valuta, 1e15); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([&] { valoreDaIntero(TipoCampo::Valuta, 1000000000000000LL); }), ErrNum::Overflow);
    EXPECT_EQ(valoreDaDoppio(TipoCampo::Valuta, 9.2e14).toCurrency().raw, 9200000000000000000LL);
}

// The raw amount of a double stored with four decimals, found without the library's rounding
// below 2^51 ten-thousandths: the same answer as nearbyint gives, on both sides of that bound,
// for negatives, ties, values a step away from four decimals and values that are no amount.
TEST(TipiDb, ValutaVicinaComeLArrotondamentoDellaLibreria)
{
    const auto riferimento = [](double v, long long &grezzo) {
        const double r = v * 10000.0;
        if (!(std::fabs(r) < 9.0e15))
            return false;
        const double n = std::nearbyint(r);
        if (!(std::fabs(r - n) < 1e-6 * std::max(1.0, std::fabs(r) * 1e-9)))
            return false;
        grezzo = (long long)n;
        return true;
    };
    std::vector<double> valori = {0.0, -0.0, 1.2345, -1.2345, 0.1 + 0.2, 1.23456, 0.00005, -0.00005, 0.00015, 2.5e-5,
                                  922337203685.4775, -922337203685.4775, 8.9e11, 9e11, 1e15, -1e15,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min()};
    // Around 2^51 ten-thousandths, where the rounding changes hands.
    const double confine = std::ldexp(1.0, 51) / 10000.0;
    for (double d = -64; d <= 64; ++d)
        for (double segno : {1.0, -1.0})
            valori.push_back(segno * (confine + d / 10000.0));
    // Amounts of every size, a hair away from four decimals, and anything at all.
    unsigned long long stato = 88172645463325252ull;
    const auto casuale = [&] {
        stato ^= stato << 13;
        stato ^= stato >> 7;
        stato ^= stato << 17;
        return stato;
    };
    for (int i = 0; i < 200000; ++i) {
        const long long grezzo = (long long)(casuale() >> (casuale() % 64)) * ((casuale() & 1) ? 1 : -1);
        const double v = double(grezzo) / 10000.0;
        valori.push_back(v);
        valori.push_back(std::nextafter(v, 0.0));
        valori.push_back(v + 0.00005 * double(int(casuale() % 3) - 1));
        double qualsiasi;
        const unsigned long long bit = casuale();
        std::memcpy(&qualsiasi, &bit, sizeof qualsiasi);
        valori.push_back(qualsiasi);
    }
    int diversi = 0;
    for (double v : valori) {
        long long atteso = 0, trovato = 0;
        const bool a = riferimento(v, atteso);
        const bool t = valutaVicina(v, trovato);
        if (a != t || (a && atteso != trovato)) {
            if (++diversi <= 10)
                ADD_FAILURE() << std::hexfloat << v << ": " << a << " " << atteso << " / " << t << " " << trovato;
        }
    }
    EXPECT_EQ(diversi, 0);
}

// Fuzz: random texts of the criteria vocabulary are either read or refused with 3075 (3070 for
// an unknown column), and a criteria read is evaluated without any other failure.
TEST(Criteri, FuzzSoloErroriDelCriterio)
{
    TestiCasuali casuali;
    const std::vector<Variant> riga = {Variant(QStringLiteral("abc")), Variant::null(), Variant(Currency::fromRaw(15000)),
                                       Variant(int32_t(7)), Variant(VbDate::fromYmd(2024, 1, 2))};
    auto indice = [](const QString &n) {
        const QStringList nomi = {"codice", "descrizione", "prezzo", "pezzi", "datains"};
        QString c = n.toLower();
        c.remove(QLatin1Char('['));
        c.remove(QLatin1Char(']'));
        c = c.mid(c.lastIndexOf(QLatin1Char('.')) + 1);
        return int(nomi.indexOf(c));
    };
    const int quanti = TestiCasuali::quanti(20000);
    int letti = 0;
    for (int i = 0; i < quanti; ++i) {
        const QString t = casuali.prossimo();
        try {
            auto c = Criterio::analizza(t);
            c->lega(indice);
            c->vale(riga);
            ++letti;
        } catch (const VbError &e) {
            if (e.numero() != 3075 && e.numero() != 3070 && e.numero() != 3464)
                ADD_FAILURE() << "seme " << casuali.seme() << " n. " << i << ": " << e.numero() << " per " << t.left(300).toStdString();
        }
    }
    // The vocabulary makes valid criteria too, not only refusals.
    EXPECT_GT(letti, quanti / 100);
}

// The literals a query compares in its WHERE clause become bound values, in text order with the
// query's own "?"; anything whose meaning a bound value could change stays as it is.
TEST(LetteraliSql, SoloIConfrontiDelWhere)
{
    struct Caso {
        const char *sql;
        const char *testo;  // nullptr: the text is run as it is
        std::vector<Variant> valori;
    };
    const Caso casi[] = {
        {"SELECT * FROM T WHERE Anno = 2024 AND NumReg = 15 AND Cod = 'a''b'",
         "SELECT * FROM T WHERE Anno = ? AND NumReg = ? AND Cod = ?",
         {Variant(int32_t(2024)), Variant(int32_t(15)), Variant(QStringLiteral("a'b"))}},
        {"SELECT * FROM T WHERE A >= 1.5 AND B <> 'x' ORDER BY 1", "SELECT * FROM T WHERE A >= ? AND B <> ? ORDER BY 1",
         {Variant(1.5), Variant(QStringLiteral("x"))}},
        // The query's own parameters keep their places among the literals.
        {"SELECT * FROM T WHERE A = ? AND B = 'k' AND C = ?", "SELECT * FROM T WHERE A = ? AND B = ? AND C = ?",
         {Variant(int32_t(1)), Variant(QStringLiteral("k")), Variant(int32_t(2))}},
        // Literals of the select list, of ORDER BY, of IN lists, signed, out of range, or a table's
        // name: as they are.
        {"SELECT 'x', 1 AS N FROM T ORDER BY 1", nullptr, {}},
        {"SELECT * FROM T WHERE A IN (1, 2) AND B = -1 AND C = 3000000000 AND D = 1e3", nullptr, {}},
        {"SELECT * FROM T WHERE A = 1 UNION SELECT * FROM U WHERE A = 2", nullptr, {}},
        // Whole numbers up to the Long range, leading zeros and all; past it, as they are.
        {"SELECT * FROM T WHERE A = 007 AND B = 2147483647 AND C = 2147483648 AND D = 0 AND E = 99999999999999999999",
         "SELECT * FROM T WHERE A = ? AND B = ? AND C = 2147483648 AND D = ? AND E = 99999999999999999999",
         {Variant(int32_t(7)), Variant(int32_t(2147483647)), Variant(int32_t(0))}},
        // Key words in any case; a name that starts like one, or is as long, is a name.
        {"select * from T where Ordine = 1 order by 1", "select * from T where Ordine = ? order by 1",
         {Variant(int32_t(1))}},
        {"Select * From T Where A = 1 Union Select * From U Where A = 2", nullptr, {}},
        {"SELECT * FROM T WHERE Unico = 1 AND Limbo = 2", "SELECT * FROM T WHERE Unico = ? AND Limbo = ?",
         {Variant(int32_t(1)), Variant(int32_t(2))}},
        {"SELECT * FROM T WHERE A = ?1 AND B = 2", nullptr, {}},
        {"UPDATE T SET A = 1 WHERE B = 2", nullptr, {}},
        {"SELECT * FROM T WHERE A = 'non chiuso", nullptr, {}},
    };
    for (const Caso &c : casi) {
        ParametriSql propri;
        if (QString::fromLatin1(c.sql).contains(QLatin1String("C = ?")))
            propri = {Variant(int32_t(1)), Variant(int32_t(2))};
        const auto r = letteraliComeParametri(QString::fromLatin1(c.sql), propri);
        if (!c.testo) {
            EXPECT_FALSE(r.has_value()) << c.sql;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.sql;
        EXPECT_EQ(r->testo, QString::fromLatin1(c.testo)) << c.sql;
        ASSERT_EQ(r->parametri.size(), c.valori.size()) << c.sql;
        for (size_t i = 0; i < c.valori.size(); ++i)
            EXPECT_TRUE(r->parametri[i].type() == c.valori[i].type() && r->parametri[i] == c.valori[i]) << c.sql << " " << i;
    }
}

// Key words are told without regard to case, and a letter beyond ASCII that folds into an ASCII
// one counts as that letter (a long s as an s): such a set operation still leaves the text as it is.
TEST(LetteraliSql, ParoleChiaveConLettereOltreAscii)
{
    const QString insieme = QStringLiteral("SELECT * FROM T WHERE A = 1 inter") + QChar(0x017F)
                            + QStringLiteral("ect SELECT * FROM U WHERE A = 2");
    EXPECT_FALSE(letteraliComeParametri(insieme, {}).has_value());
    const QString nome = QStringLiteral("SELECT * FROM T WHERE Wher") + QChar(0x00E8) + QStringLiteral(" = 1 ORDER BY 1");
    const auto r = letteraliComeParametri(nome, {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->testo, QStringLiteral("SELECT * FROM T WHERE Wher") + QChar(0x00E8) + QStringLiteral(" = ? ORDER BY 1"));
}

// A statement that changes records by their key: the literals its SET clause assigns and its
// WHERE clause compares become bound values, in text order with its own "?"; a statement of
// another kind, or a text of two statements, runs as it is.
TEST(LetteraliSql, LeScrittureLeganoSetEWhere)
{
    struct Caso {
        const char *sql;
        const char *testo;  // nullptr: the text is run as it is
        std::vector<Variant> valori;
    };
    const Caso casi[] = {
        {"update OrdVenLiv Set FlagStato = '0', Qta = 2.5 WHERE OrdVenLiv.Anno=2024 AND OrdVenLiv.RigLiv=3",
         "update OrdVenLiv Set FlagStato = ?, Qta = ? WHERE OrdVenLiv.Anno=? AND OrdVenLiv.RigLiv=?",
         {Variant(QStringLiteral("0")), Variant(2.5), Variant(int32_t(2024)), Variant(int32_t(3))}},
        {"DELETE FROM T WHERE Utente = 'a''b' AND NumReg = ?", "DELETE FROM T WHERE Utente = ? AND NumReg = ?",
         {Variant(QStringLiteral("a'b")), Variant(int32_t(7))}},
        // Signed, out of range or exponent literals, IN lists, expressions of columns: as they are.
        {"UPDATE T SET A = -1, B = 1e3, C = 3000000000 WHERE D IN (1, 2)", nullptr, {}},
        {"UPDATE T SET A = B + 1 WHERE C = 'x'", "UPDATE T SET A = B + 1 WHERE C = ?", {Variant(QStringLiteral("x"))}},
        // The join of another table stays as it is; its WHERE is bound.
        {"UPDATE T SET A = 1 FROM U WHERE U.K = T.K AND U.B = 2", "UPDATE T SET A = ? FROM U WHERE U.K = T.K AND U.B = ?",
         {Variant(int32_t(1)), Variant(int32_t(2))}},
        {"UPDATE T SET A = 1 WHERE B = 2; DELETE FROM U WHERE C = 3", nullptr, {}},
        {"INSERT INTO T (A) VALUES (1)", nullptr, {}},
        {"SELECT * FROM T WHERE A = 1", nullptr, {}},
        {"UPDATE T SET A = ?1 WHERE B = 2", nullptr, {}},
    };
    for (const Caso &c : casi) {
        ParametriSql propri;
        if (QString::fromLatin1(c.sql).contains(QLatin1String("NumReg = ?")))
            propri = {Variant(int32_t(7))};
        const auto r = letteraliScritturaComeParametri(QString::fromLatin1(c.sql), propri);
        if (!c.testo) {
            EXPECT_FALSE(r.has_value()) << c.sql;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.sql;
        EXPECT_EQ(r->testo, QString::fromLatin1(c.testo)) << c.sql;
        ASSERT_EQ(r->parametri.size(), c.valori.size()) << c.sql;
        for (size_t i = 0; i < c.valori.size(); ++i)
            EXPECT_TRUE(r->parametri[i].type() == c.valori[i].type() && r->parametri[i] == c.valori[i]) << c.sql << " " << i;
    }
}

// The same for an engine passed the literals as they are written: each literal bound becomes
// "$1", "$2", ... and its own text is kept as written, a minus sign with it; the statements left
// as they are stay so.
TEST(LetteraliSql, LeScrittureNumerateTengonoILetteraliComeScritti)
{
    struct Caso {
        const char *sql;
        const char *testo;  // nullptr: the text is run as it is
        QStringList letterali;
    };
    const Caso casi[] = {
        {"update DdtDett Set RigLivRAEE = 11 WHERE Anno = 2024 AND RigLivRAEE = -11 AND TipoProv = 'O'",
         "update DdtDett Set RigLivRAEE = $1 WHERE Anno = $2 AND RigLivRAEE = $3 AND TipoProv = $4",
         {QStringLiteral("11"), QStringLiteral("2024"), QStringLiteral("-11"), QStringLiteral("'O'")}},
        {"UPDATE T SET A = 0.50, B = 'l''albero' WHERE C <> -2.5", "UPDATE T SET A = $1, B = $2 WHERE C <> $3",
         {QStringLiteral("0.50"), QStringLiteral("'l''albero'"), QStringLiteral("-2.5")}},
        // A minus between two values is an operation, not a sign; out of range, exponents and IN
        // lists stay written.
        {"UPDATE T SET A = B -1, C = 3000000000, D = 1e3 WHERE E IN (1, 2) AND F = 3", "UPDATE T SET A = B -1, C = 3000000000, D = 1e3 WHERE E IN (1, 2) AND F = $1",
         {QStringLiteral("3")}},
        {"UPDATE T SET A = - 1 WHERE B = 'x'", "UPDATE T SET A = - 1 WHERE B = $1", {QStringLiteral("'x'")}},
        {"UPDATE T SET A = ? WHERE B = 2", nullptr, {}},
        {"UPDATE T SET A = 1 WHERE B = 2; DELETE FROM U WHERE C = 3", nullptr, {}},
        {"SELECT * FROM T WHERE A = 1", nullptr, {}},
        {"INSERT INTO T (A) VALUES (1)", nullptr, {}},
    };
    for (const Caso &c : casi) {
        const auto r = letteraliScritturaNumerati(QString::fromLatin1(c.sql));
        if (!c.testo) {
            EXPECT_FALSE(r.has_value()) << c.sql;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.sql;
        EXPECT_EQ(r->testo, QString::fromLatin1(c.testo)) << c.sql;
        EXPECT_EQ(r->letterali, c.letterali) << c.sql;
    }
}

// The queries a read-only recordset reads in one statement instead of streaming: only those whose
// result is one row whatever the data. Any other query (one that groups, windows, joins results,
// or has a column that is no aggregate) must still stream, or a long read would sit in memory.
TEST(SorgentiSelect, SoloLeQueryDiUnaRigaNonScorrono)
{
    struct Caso {
        const char *sql;
        bool unaRiga;
    };
    const Caso casi[] = {
        {"Select Max(RigDet) AS Ultimo, Max(RigLiv) AS UltimoLiv from DdtDett where anno = ? AND NumRif = ?", true},
        {"SELECT COUNT(*) FROM Articoli", true},
        {"select sum(CASE WHEN Q > 0 THEN V * Q ELSE V END) as Costo, sum(Q) QtaTot from MovMagLiv Where Anno = 1", true},
        {"SELECT avg(Qta) AS \"Media\", min(Qta) FROM (SELECT Qta FROM T GROUP BY Qta) x", true},
        {"SELECT SUM(Qta) FROM T WHERE Articolo IN (SELECT Articolo FROM U UNION SELECT Articolo FROM V)", true},
        {"SELECT SUM(Qta) FROM T GROUP BY Articolo", false},
        {"SELECT SUM(Qta) FROM T group by Articolo HAVING SUM(Qta) > 0", false},
        {"SELECT SUM(Qta) OVER (PARTITION BY Articolo) FROM T", false},
        {"SELECT SUM(Qta) OVER w FROM T WINDOW w AS (PARTITION BY Articolo)", false},
        {"SELECT SUM(Qta) FROM T UNION ALL SELECT SUM(Qta) FROM U", false},
        {"SELECT SUM(Qta) FROM T EXCEPT SELECT SUM(Qta) FROM U", false},
        {"SELECT SUM(Qta), Articolo FROM T", false},
        {"SELECT Articolo, SUM(Qta) FROM T", false},
        {"SELECT SUM(Qta) + 1 FROM T", false},
        {"SELECT DISTINCT SUM(Qta) FROM T", false},
        {"SELECT Sum FROM T", false},
        {"SELECT * FROM T", false},
        {"SELECT Qta FROM T WHERE Qta = (SELECT MAX(Qta) FROM T)", false},
        {"UPDATE T SET Qta = 0", false},
        {"SELECT SUM(Qta FROM T", false},
        {"SELECT SUM(Qta) FROM T WHERE Nome = 'aperto", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(unaRigaSola(QString::fromUtf8(c.sql)), c.unaRiga) << c.sql;
}

