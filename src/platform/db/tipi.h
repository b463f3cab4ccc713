// Field types of the database library: the few logical types every engine's columns map onto,
// and the conversions between engine values and Variant that the drivers share.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/variant.h"

enum class Motore { Sqlite, Postgres };

enum class TipoCampo {
    Sconosciuto,  // an expression without declared type: the value keeps the engine's own kind
    Testo,
    Intero,   // 16-bit
    Lungo,    // 32-bit
    Doppio,
    Valuta,   // fixed point, 4 decimals
    Data,     // date, with time when one is set
    SiNo,     // stored as -1 / 0
    Binario,
};

// Reads "yyyy-mm-dd" or "yyyy-mm-dd hh:mm[:ss]" (also with "T"); nothing for any other text.
std::optional<VbDate> dataDaIso(const char *s, int len);
std::optional<VbDate> dataDaIso(const QString &s);
// A date from its parts as an engine gives them natively; nothing outside the years 100-9999
// or for parts that name no day or time.
std::optional<VbDate> dataDaCampi(int anno, int mese, int giorno, int ora, int minuti, int secondi);
// Writes the date as "yyyy-mm-dd", with " hh:mm:ss" when it has a time (as VbDate::toIso);
// answers the length written (at most 19), 0 for a date outside the years 0-9999.
int isoDaData(const VbDate &data, char *buf);

// Converts a value to the type of a column before it is written: Empty gives Null, and so does
// "" except in a text column that cannot hold Null (obbligatorio), which keeps it as an empty
// text: a key such as a missing second level is a value there, not a field left out, and every
// engine then stores the same ''. Anything else follows the program's conversion rules (13
// when it cannot be read as the type).
Variant valorePerCampo(TipoCampo tipo, const Variant &v, bool obbligatorio);

// Reads a decimal text ("-123.4500") as Currency without going through a double; nothing for a
// text that is not a number, 6 for a number outside Currency's range. The engine values read
// for an amount column raise 6 alike when out of range.
std::optional<Currency> valutaDaTesto(const char *s, int len);
// Currency as a decimal text with '.' and four decimals, for the engines.
QByteArray testoDaValuta(Currency c);
// A Double as text that reads back to the same value (for engines bound by text).
QByteArray testoDaDoppio(double d);
// The same two texts written into buf, which holds at least 32 characters; answer their length.
int testoDaValuta(Currency c, char *buf);
int testoDaDoppio(double d, char *buf);

// For the drivers: the logical type of an engine's type name ("VARCHAR(20)", "smallint",
// "numeric(19,4)", "timestamp(0) without time zone", "citext", ...).
TipoCampo tipoDaNomeSql(const QString &nome);
// A column default written as SQL ("0", "'abc'", "'x'::citext", "(-1)") as a value of the
// column's type; Null for anything that is not a plain literal (functions, sequences).
Variant predefinitoDaSql(const QString &sql, TipoCampo tipo);
// An amount stored with four decimals lies next to a whole number of ten-thousandths: its raw
// Currency value, found without the exact rounding (no tie to settle). False when v is not such
// an amount; Currency::fromDouble then rounds it.
inline bool valutaVicina(double v, long long &grezzo)
{
    const double r = v * 10000.0;
    double n;
    if (std::fabs(r) < 0x1p51) {
        // Added to 1.5 * 2^52, where a double holds whole numbers only, r is rounded to the
        // nearest one just as nearbyint rounds it (same rounding mode), without a call.
        n = (r + 0x1.8p52) - 0x1.8p52;
    } else {
        if (!(std::fabs(r) < 9.0e15))
            return false;
        n = std::nearbyint(r);
    }
    if (!(std::fabs(r - n) < 1e-6 * std::max(1.0, std::fabs(r) * 1e-9)))
        return false;
    grezzo = (long long)n;
    return true;
}
// Engine values to Variant, by the column's logical type.
Variant valoreDaIntero(TipoCampo tipo, long long v);
Variant valoreDaDoppio(TipoCampo tipo, double v);
Variant valoreDaTesto(TipoCampo tipo, const char *utf8, int len);
Variant valoreDaTesto(TipoCampo tipo, const QString &testo);
