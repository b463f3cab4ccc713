// SQL literals and the engines' error codes as the program's error numbers.
#include "platform/utillib.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace {

// SqlUgualeTesto compares against this to recognise an empty value. The text "Null" cannot be
// mistaken for it, since testoSql returns it within quotes.
const QString LetteraleVuoto = QStringLiteral("Null");

template <class T>
QString numeroSql(T v)
{
    // Infinity and NaN have no number literal to stand for them, so they raise an error before any
    // text is built.
    if (!std::isfinite(v))
        sollevaErrore(ErrNum::Overflow);
    // Negative zero also ends here and is written without its sign.
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    T a = std::fabs(v);
    // Plain digits where they stay short; an exponent (valid SQL) for the extremes.
    auto fmt = (a >= T(1e-6) && a < T(1e16)) ? std::chars_format::fixed : std::chars_format::general;
    // With no precision given, to_chars writes the shortest digits that read back as the same
    // value of type T, with a point whatever the locale. A float 0.1 stays 0.1, which widening it
    // to double first would spoil.
    auto res = std::to_chars(buf, buf + sizeof buf, v, fmt);
    return QString::fromLatin1(buf, res.ptr - buf);
}

QString testoSql(const QString &t)
{
    // A lone surrogate could be paired by a driver with the quote that follows it, ending the
    // literal early.
    QString s = UtilLibrary::TestoBenFormato(t);
    // Doubling keeps a quote inside the literal: L'Aquila becomes 'L''Aquila'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

}  // namespace

// Drops null characters, keeps surrogate pairs and puts the replacement character in place of each
// lone surrogate. The first loop only looks for a character that may need work; the second copies
// from there on.
QString UtilLibrary::TestoBenFormato(QString s)
{
    // Most texts need nothing: they are returned as they are, without a copy.
    qsizetype i = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isNull() || c.isSurrogate())
            break;
    }
    if (i == s.size())
        return s;
    QString r;
    r.reserve(s.size());
    r.append(s.constData(), i);
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isNull())
            continue;
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            r.append(c);
            // The low half is consumed here, or the next turn would take it for a lone one.
            r.append(s.at(++i));
        } else {
            r.append(c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c);
        }
    }
    return r;
}

// Writes a value as a literal of the given type. Null, empty and missing values, and empty texts,
// become Null whatever the type; a value that cannot be converted is left to raise its error.
QString UtilLibrary::SqlVal(const Variant &valore, int tipo) const
{
    if (valore.isNull() || valore.isEmpty() || valore.isMissing())
        return LetteraleVuoto;
    if (valore.isString() && valore.rawString().isEmpty())
        return LetteraleVuoto;
    // Comes before the test for blanks: a text of spaces is kept as text, while for the other
    // types it means no value.
    if (tipo == 8)
        return testoSql(valore.toString());
    if (valore.isString() && valore.rawString().trimmed().isEmpty())
        return LetteraleVuoto;
    switch (tipo) {
    case 2: return QString::number(valore.toInteger());
    case 3: return QString::number(valore.toLong());
    case 4: return numeroSql(valore.toSingle());
    case 5: return numeroSql(valore.toDouble());
    case 6: {
        QString s = valore.toCurrency().toString();
        // The currency text uses the program's decimal mark, but SQL wants a point: 1,5 must go
        // out as 1.5, or the comma would separate two values.
        s.replace(separatoreDecimale(), QLatin1Char('.'));
        return s;
    }
    case 7: return QLatin1Char('\'') + valore.toDate().toIso() + QLatin1Char('\'');
    // True is written as -1, the same value SqlPar binds.
    case 11: return valore.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    default: sollevaErrore(ErrNum::InvalidProcedureCall);
    }
}

// The counterpart of SqlVal for bound parameters, with the same order of tests for empty values.
// Keep the two in step, so that a value means the same whether written into the statement or
// bound.
Variant UtilLibrary::SqlPar(const Variant &valore, int tipo) const
{
    if (valore.isNull() || valore.isEmpty() || valore.isMissing())
        return Variant::null();
    if (valore.isString() && valore.rawString().isEmpty())
        return Variant::null();
    if (tipo == 8)
        return Variant(valore.toString());
    if (valore.isString() && valore.rawString().trimmed().isEmpty())
        return Variant::null();
    switch (tipo) {
    case 2: return Variant(valore.toInteger());
    case 3: return Variant(valore.toLong());
    case 4: {
        const float f = valore.toSingle();
        if (!std::isfinite(f))
            sollevaErrore(ErrNum::Overflow);
        return Variant(f);
    }
    case 5: {
        const double d = valore.toDouble();
        if (!std::isfinite(d))
            sollevaErrore(ErrNum::Overflow);
        return Variant(d);
    }
    case 6: return Variant(valore.toCurrency());
    case 7: return Variant(valore.toDate());
    case 11: return Variant(valore.toBool() ? int16_t(-1) : int16_t(0));
    default: sollevaErrore(ErrNum::InvalidProcedureCall);
    }
}

// In SQL a comparison with NULL is never true, so an empty value needs its own condition, which
// matches both NULL and the empty text. The parentheses keep the OR together when the caller joins
// the condition to others with AND.
QString UtilLibrary::SqlUgualeTesto(const QString &colonna, const Variant &valore) const
{
    const QString letterale = SqlVal(valore, 8);
    if (letterale == LetteraleVuoto)
        return QLatin1Char('(') + colonna + QStringLiteral(" IS NULL OR ") + colonna + QStringLiteral(" = '')");
    return colonna + QStringLiteral(" = ") + letterale;
}

long UtilLibrary::NumErroreSqlite(int codiceEsteso)
{
    // The constraint codes are told apart by their full value, since they share the low byte 19:
    // 2067 and 1299 would look the same after the mask below.
    switch (codiceEsteso) {
    case 1555:  // SQLITE_CONSTRAINT_PRIMARYKEY
    case 2067:  // SQLITE_CONSTRAINT_UNIQUE
    case 2579:  // SQLITE_CONSTRAINT_ROWID
        return ErrNum::DuplicateKey;
    case 1299: return ErrNum::RequiredField;  // SQLITE_CONSTRAINT_NOTNULL: a required field left empty
    case 787: return ErrNum::RelatedRecordRequired;   // SQLITE_CONSTRAINT_FOREIGNKEY: a related row is required
    case 275: return ErrNum::ValidationRule;   // SQLITE_CONSTRAINT_CHECK: a validation rule is broken
    default: break;
    }
    // The low byte is the primary code, so extended forms follow their family: 517 & 0xff is 5, a
    // busy database.
    switch (codiceEsteso & 0xff) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
        return ErrNum::RowLocked;
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        return ErrNum::UnrecognisedFormat;
    case 23: return ErrNum::WrongPassword;  // SQLITE_AUTH
    case 9: return ErrNum::Cancelled;       // SQLITE_INTERRUPT
    default: return ErrNum::ServerCallFailed;
    }
}

long UtilLibrary::NumErroreSqlState(const QString &s)
{
    if (s == QLatin1String("23505"))
        return ErrNum::DuplicateKey;
    // A lock that could not be had and a deadlock both mean that another session holds the rows.
    if (s == QLatin1String("55P03") || s == QLatin1String("40P01"))
        return ErrNum::RowLocked;
    if (s == QLatin1String("40001"))
        return ErrNum::RowChanged;
    if (s == QLatin1String("28P01") || s == QLatin1String("28000"))
        return ErrNum::WrongPassword;
    if (s == QLatin1String("57014"))
        return ErrNum::Cancelled;
    if (s == QLatin1String("23502"))
        return ErrNum::RequiredField;
    if (s == QLatin1String("23503"))
        return ErrNum::RelatedRecordRequired;
    if (s == QLatin1String("23514"))
        return ErrNum::ValidationRule;
    return ErrNum::ServerCallFailed;
}

bool UtilLibrary::ConnessionePersaSqlState(const QString &s)
{
    // Class 08 is taken whole by its prefix; the other two are the server closing the session, on
    // shutdown or after a crash.
    return s.startsWith(QLatin1String("08")) || s == QLatin1String("57P01") || s == QLatin1String("57P02");
}

namespace {
// Atomic, so threads can add and read without a lock. It only grows: a reader learns of new
// uncertain work by comparing two readings.
std::atomic<unsigned long long> gLavoriIncerti{0};
}

void UtilLibrary::NotaLavoroIncerto() { ++gLavoriIncerti; }

unsigned long long UtilLibrary::LavoriIncerti() { return gLavoriIncerti.load(); }

QString UtilLibrary::TestoConnessionePersa(const QString &testoDriver)
{
    return QStringLiteral("La connessione al database è stata persa: il lavoro interrotto si può ripristinare "
                          "dalle finestre di ripristino. ") +
           testoDriver;
}
