// SQL literals, checked by the engine itself: each literal must be one complete SQLite
// expression that reads back as the value.
#include "platform/utillib.h"
#include "support/errore_vb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace {

// Checks the SQL texts and error numbers that the utility library produces, partly against
// expected strings and partly against a real SQLite parser. leggiConSqlite places a literal after
// SELECT in an in-memory database and returns a Lettura, whose defaults stand when nothing could
// be read. The tests compare that reading with the value that went in, so a quoting mistake shows
// up as a second statement, a second column or a changed text. Each reading opens and closes its
// own database, so no data passes from one to the next.
struct Lettura {
    bool unaEspressione = false;
    QString testo;   // the value read back, as text
    bool nullo = false;
    double numero = 0.0;
};

// SELECT <literal>; and what SQLite makes of it.
Lettura leggiConSqlite(const QString &letterale)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    const QByteArray sql = ("SELECT " + letterale).toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *resto = nullptr;
    Lettura r;
    // Preparing compiles the first statement alone and points resto at whatever follows, so a
    // literal that closes its quote too early leaves text there. A bare comma would give a second
    // column instead. resto points into sql, which must stay alive until this test is done.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, &resto) == SQLITE_OK && st
        && sqlite3_column_count(st) == 1 && QByteArray(resto).trimmed().isEmpty()) {
        r.unaEspressione = true;
        if (sqlite3_step(st) == SQLITE_ROW) {
            // The type is asked before the values, because SQLite leaves it undefined once a
            // column has been converted. NULL and '' both read as 0.0 and an empty testo, so nullo
            // is what tells them apart.
            r.nullo = sqlite3_column_type(st, 0) == SQLITE_NULL;
            r.numero = sqlite3_column_double(st, 0);
            r.testo = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
    }
    // By now r holds its own copy of the text, whose pointer ends with the statement. After a
    // failed prepare st is null, and finalizing null does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

TEST(SqlVal, EveryTypeCodeAndTheEmptyLiteral)
{
    struct Case { Variant v; int tipo; const char *atteso; };
    // The same value is written differently by code: 12.5 is '12,5' under 8 but 12.5 under 5, and
    // blanks stay text under 8 but become Null under 5. Under 2, 2.5 gives 2 and not 3, and true
    // gives -1. 0.1f under 4 is 0.1, without the extra digits it would show as a Double.
    const Case cases[] = {
        {Variant("abc"), 8, "'abc'"},
        {Variant("O'Brien"), 8, "'O''Brien'"},
        {Variant("  "), 8, "'  '"},
        {Variant(12.5), 8, "'12,5'"},
        {Variant(""), 8, "Null"},
        {Variant::null(), 8, "Null"},
        {Variant(), 3, "Null"},
        {Variant::missing(), 5, "Null"},
        {Variant(""), 7, "Null"},
        {Variant("  "), 5, "Null"},
        {Variant(int16_t(12)), 2, "12"},
        {Variant("-12"), 2, "-12"},
        {Variant(2.5), 2, "2"},
        {Variant(true), 2, "-1"},
        {Variant(int32_t(123456)), 3, "123456"},
        {Variant(1.5f), 4, "1.5"},
        {Variant(0.1f), 4, "0.1"},
        {Variant(12.5), 5, "12.5"},
        {Variant("1.234,5"), 5, "1234.5"},
        {Variant(-3.0), 5, "-3"},
        {Variant(0.1 + 0.2), 5, "0.30000000000000004"},  // exact: reads back as the same Double
        {Variant(1e20), 5, "1e+20"},
        {Variant(Currency::fromDouble(1234.5678)), 6, "1234.5678"},
        {Variant(Currency::fromDouble(-3)), 6, "-3"},
        {Variant(VbDate::fromYmd(2024, 1, 31)), 7, "'2024-01-31'"},
        {Variant(QDateTime(QDate(2024, 1, 31), QTime(10, 30))), 7, "'2024-01-31 10:30:00'"},
        {Variant("31/01/2024"), 7, "'2024-01-31'"},
        {Variant(VbDate::noDate()), 7, "'0100-01-01'"},
        {Variant(true), 11, "-1"},
        {Variant(false), 11, "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UtilLib.SqlVal(c.v, c.tipo), QString::fromUtf8(c.atteso)) << c.v.debugText().toStdString() << " " << c.tipo;
        // The value to bind in its place is Null where the literal is, and else the value the
        // literal writes.
        const Variant p = UtilLib.SqlPar(c.v, c.tipo);
        // The expected text doubles as a marker here. Writing p again would not be enough for
        // these rows, since SqlVal also turns an empty text into Null; isNull shows that p itself
        // is Null.
        if (std::strcmp(c.atteso, "Null") == 0)
            EXPECT_TRUE(p.isNull()) << c.v.debugText().toStdString() << " " << c.tipo;
        else
            EXPECT_EQ(UtilLib.SqlVal(p, c.tipo), QString::fromUtf8(c.atteso)) << c.v.debugText().toStdString() << " " << c.tipo;
    }
    // SqlPar must refuse what SqlVal refuses below, with the same numbers. 123456 passes under 3,
    // while 40000 already overflows under 2; with 9 it is the code that is refused, not the value.
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlPar(Variant(int32_t(40000)), 2); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlPar(Variant("abc"), 5); }), ErrNum::TypeMismatch);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlPar(Variant("1"), 9); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlPar(Variant(std::numeric_limits<double>::infinity()), 5); }),
              ErrNum::Overflow);

    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlVal(Variant(int32_t(40000)), 2); }), ErrNum::Overflow);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlVal(Variant("abc"), 5); }), ErrNum::TypeMismatch);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlVal(Variant("abc"), 7); }), ErrNum::TypeMismatch);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlVal(Variant("1"), 9); }), ErrNum::InvalidProcedureCall);
    EXPECT_EQ(numeroErrore([] { (void)UtilLib.SqlVal(Variant(std::numeric_limits<double>::infinity()), 5); }),
              ErrNum::Overflow);
}

TEST(SqlVal, AnyTextStaysOneLiteral)
{
    // Each text would break a literal in its own way. A lone quote must become four, '''', and the
    // backslash must pass unchanged because SQLite does not escape with it. Outside the quotes, ?,
    // :1 and $1 would be parameters.
    const QString testi[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("'; DROP TABLE LockGest; --"),
        QStringLiteral("a;b"),
        QStringLiteral("''"),
        QStringLiteral("'"),
        QStringLiteral("back\\slash\\'"),
        QStringLiteral("riga1\r\nriga2"),
        QStringLiteral("~§~Ç çç1§§ città"),
        QStringLiteral("\" doppi \""),
        QStringLiteral("?:1 $1"),
    };
    for (const QString &t : testi) {
        const QString lit = UtilLib.SqlVal(Variant(t), 8);
        Lettura r = leggiConSqlite(lit);
        EXPECT_TRUE(r.unaEspressione) << lit.toStdString();
        EXPECT_EQ(r.testo, t) << lit.toStdString();
    }
    // A NUL would end the text early in the engine: it is dropped.
    EXPECT_EQ(UtilLib.SqlVal(Variant(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), 8), QStringLiteral("'ab'"));
}

TEST(SqlVal, LiteralsReadBackInTheEngine)
{
    EXPECT_TRUE(leggiConSqlite(UtilLib.SqlVal(Variant(""), 8)).nullo);
    // Exact equality is meant: cut to 15 digits the literal would be 0.3, a different Double.
    EXPECT_EQ(leggiConSqlite(UtilLib.SqlVal(Variant(0.1 + 0.2), 5)).numero, 0.1 + 0.2);
    // date() and datetime() give NULL for a text they cannot read, which would leave testo empty.
    // The 06/05 below also shows that the day comes first: it must read back as 6 May.
    EXPECT_EQ(leggiConSqlite("date(" + UtilLib.SqlVal(Variant("31/12/9999"), 7) + ")").testo, QStringLiteral("9999-12-31"));
    EXPECT_EQ(leggiConSqlite("datetime(" + UtilLib.SqlVal(Variant("06/05/2024 14:30:15"), 7) + ")").testo,
              QStringLiteral("2024-05-06 14:30:15"));
}

TEST(NumErrore, ProgramNumbersPassAndEngineCodesMap)
{
    // These numbers come back unchanged. 6 is among them, yet the same 6 given to NumErroreSqlite
    // below means a locked row, so the two functions are not interchangeable.
    for (long n : {3022L, 3146L, 3260L, 3197L, 3343L, 3031L, 3059L, 6L, 94L})
        EXPECT_EQ(UtilLib.NumErrore(n), n);

    struct Case { int codice; long atteso; };
    // 1555, 2067, 1299 and 787 all have 19 in their low byte but map to three different errors, so
    // the extended code must reach the function whole. 517 is 2 * 256 + 5 and maps as plain 5
    // does.
    const Case sqlite[] = {
        {1555, ErrNum::DuplicateKey}, {2067, ErrNum::DuplicateKey}, {5, ErrNum::RowLocked},
        {517, ErrNum::RowLocked}, {6, ErrNum::RowLocked}, {26, ErrNum::UnrecognisedFormat},
        {11, ErrNum::UnrecognisedFormat}, {23, ErrNum::WrongPassword}, {9, ErrNum::Cancelled},
        {1299, ErrNum::RequiredField}, {787, ErrNum::RelatedRecordRequired}, {1, ErrNum::ServerCallFailed},
    };
    for (const auto &c : sqlite)
        EXPECT_EQ(UtilLibrary::NumErroreSqlite(c.codice), c.atteso) << c.codice;

    struct Stato { const char *s; long atteso; };
    // The first two characters are not enough to choose: 23505 and 23502 share a class but differ
    // in result, and so do 40P01 and 40001.
    const Stato pg[] = {
        {"23505", ErrNum::DuplicateKey}, {"55P03", ErrNum::RowLocked}, {"40P01", ErrNum::RowLocked},
        {"40001", ErrNum::RowChanged}, {"28P01", ErrNum::WrongPassword}, {"57014", ErrNum::Cancelled},
        {"23502", ErrNum::RequiredField}, {"08006", ErrNum::ServerCallFailed}, {"42P01", ErrNum::ServerCallFailed},
    };
    for (const auto &c : pg)
        EXPECT_EQ(UtilLibrary::NumErroreSqlState(QString::fromLatin1(c.s)), c.atteso) << c.s;
}

}  // namespace

TEST(SqlUgualeTesto, EmptyAndNullMatchEitherFormOfNoValue)
{
    // In SQL, NULL = '' is not true, hence the two tests. The parentheses keep the OR together
    // when the condition is joined to others with AND.
    EXPECT_EQ(UtilLib.SqlUgualeTesto(QStringLiteral("Livello2"), Variant("")).toStdString(),
              "(Livello2 IS NULL OR Livello2 = '')");
    EXPECT_EQ(UtilLib.SqlUgualeTesto(QStringLiteral("Livello2"), Variant::null()).toStdString(),
              "(Livello2 IS NULL OR Livello2 = '')");
    EXPECT_EQ(UtilLib.SqlUgualeTesto(QStringLiteral("L.Livello1"), Variant("O'K")).toStdString(), "L.Livello1 = 'O''K'");
    // A text of blanks is a text, as SqlVal writes it.
    EXPECT_EQ(UtilLib.SqlUgualeTesto(QStringLiteral("C"), Variant(" ")).toStdString(), "C = ' '");
}
