// The utility library: SQL literals, the empty test, rounding, the never-failing conversions,
// text helpers, number masks, ini files, command-line switches and field checks. One
// program-wide object `UtilLib` serves everywhere (calls read `UtilLib.SqlVal(v, 8)`); a
// second instance may be made where a caller needs hooks of its own (a test, say). Operations that need the database
// or the windows (transactions, showing a form, the busy test, the repair of a database
// file, the search of a field in error) are hooks that those layers fill in `agganci`; left
// unset they do nothing and answer the harmless value documented at each one.
#pragma once

#include "platform/variant.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class UtilLibrary {
public:
    // ---- SQL literals and error numbers -------------------------------------------------

    // The value as a complete SQL literal of the type code: 2 Integer, 3 Long, 4 Single,
    // 5 Double, 6 Currency, 7 date, 8 text, 11 Boolean (-1 or 0).
    // - Null, Empty, a missing argument and the empty text give the empty literal `Null`,
    //   whatever the code, so numeric and date columns accept it too. A text of blanks is a
    //   text for code 8 and the empty literal for the other codes.
    // - Texts are quoted with ' and every ' inside is doubled, so any text (quotes,
    //   semicolons, backslashes) stays one literal; NUL characters are dropped.
    // - Numbers use '.' as decimal point and the shortest digits that read back as the same
    //   value (Currency: its exact four-decimal value).
    // - Dates are 'yyyy-mm-dd', or 'yyyy-mm-dd hh:mm:ss' when a time is set: SQLite stores
    //   dates as this ISO text and PostgreSQL reads it for date and timestamp columns. The
    //   no-date value 01/01/100 is a date like any other ('0100-01-01'); callers that store
    //   it as empty pass the empty text instead.
    // A value that does not convert to the code raises 13 (94 never: Null is the literal),
    // a number out of range 6, an unknown code 5.
    QString SqlVal(const Variant &valore, int tipo = 8) const;
    // The value SqlVal would write, as a value to bind to a "?" instead (DbConn.EseguiSqlPar,
    // DbRs.ApriRsPar): Null where SqlVal writes `Null`, else the value converted to the code, so
    // that a statement compares exactly as with the literal. Same errors as SqlVal.
    Variant SqlPar(const Variant &valore, int tipo = 8) const;
    // A text column compared with a value: "colonna = 'v'", or, for an empty text or Null
    // (whose literal is Null, which equals nothing), "(colonna IS NULL OR colonna = '')", so that
    // a column holding either form of "no value" is found alike.
    QString SqlUgualeTesto(const QString &colonna, const Variant &valore) const;
    // A text as every engine can store it alike: a surrogate without its pair (no character at
    // all) becomes the replacement character, so that no driver pairs it with what follows, and
    // a NUL is left out (a server cannot hold it; SQLite would keep it). Texts are bound, quoted,
    // kept in a recordset after a write and compared in a find in this form.
    static QString TestoBenFormato(QString testo);

    // The number the program compares and shows for an error. The database layer raises its
    // errors already with the program's numbers (3022 duplicate key, 3146 server call
    // failed, 3260 row locked, 3197 row changed, 3343 unrecognised format, 3031 wrong
    // password, 3059 cancelled), so this passes every number through unchanged. The two
    // helpers below are where the database layer turns an engine's own code into them.
    long NumErrore(long numero) const { return numero; }
    // SQLite extended result code -> program number (3146 for any code not named).
    static long NumErroreSqlite(int codiceEsteso);
    // PostgreSQL SQLSTATE -> program number (3146 for any state not named).
    static long NumErroreSqlState(const QString &sqlState);
    // Whether a SQLSTATE tells that the connection to the server is gone: class 08 (connection
    // exception, 08S01 a broken link) or the server ending the session (57P01 stopped by its
    // administrator, 57P02 its crash). Not a refused login: no connection was there to lose.
    static bool ConnessionePersaSqlState(const QString &sqlState);
    // What the user is told of a lost connection: what it means for the work, then the
    // driver's own text.
    static QString TestoConnessionePersa(const QString &testoDriver);
    // Noted by the database layer each time it raises a lost connection or a failed wait for
    // the disk; the count of them since the program started. A run whose count moved may have
    // lost work it did, and so never tells the user that it ended.
    static void NotaLavoroIncerto();
    static unsigned long long LavoriIncerti();

    // ---- Empty test, rounding, conversions --------------------------------------------------

    // True for Null, Empty, a missing argument, and a text that is empty or only blanks; the
    // no-date value 01/01/100 is empty too, and with code 7 so is a text that reads as it.
    // Numbers, 0 included, are never empty. The last two arguments are accepted and unused.
    bool ValVuoto(const Variant &valore, int tipo = 8, int = 1, bool = false) const;

    // The value rounded to a whole multiple of passo x 10^decimali, computed in decimal (the
    // Double 2.255 is 2.255, so it rounds to 2.26). `decimali` is minus the number of
    // decimals: Arrotonda(v, "A", 1, -2) rounds to hundredths; Arrotonda(v, "S", 10) to tens.
    // Modes (letter case ignored): "A" to nearest, a half away from zero (2.5 -> 3,
    // -2.5 -> -3); "S" upwards (towards +infinity); "I" downwards (towards -infinity);
    // "T" towards zero. A value already on a step stays as it is in every mode. Any other
    // mode text (a rounding table's "Nessuno", an empty text) leaves the value unrounded;
    // so does a step of 0. Null and Empty give 0; a text is read as a number (13 when it
    // is not one).
    double Arrotonda(const Variant &valore, const QString &modo = QStringLiteral("A"), double passo = 1,
                     int decimali = 0) const;

    // Conversions that never raise. Numbers and texts that read as numbers (decimal comma,
    // "." as thousands mark) convert with half-to-even rounding to whole types; a text
    // that does not read whole gives the number it begins with ("12abc" -> 12, "1000#" ->
    // 1000); anything else (Null, Empty, blanks, letters) gives 0, and so does a value out
    // of the type's range. The flag arguments are accepted and unused.
    double ValDbl(const Variant &valore, bool = false, bool = false) const;
    int16_t ValInt(const Variant &valore, bool = false, bool = false) const;
    int32_t ValLng(const Variant &valore, bool = false, bool = false) const;
    float ValSng(const Variant &valore, bool = false, bool = false) const;
    Currency ValCur(const Variant &valore, bool = false, bool = false) const;
    double ValNum(const Variant &valore, int = 0) const { return ValDbl(valore); }
    // A date; a value that is not one (an empty or unreadable text, Null) gives the no-date
    // value 01/01/100. Numbers are read as day serials.
    VbDate ValData(const Variant &valore, bool = false, bool = false) const;

    // The value converted to the type code as the Cxxx conversions do (raising on failure);
    // Null stays Null.
    Variant ConvTipo(const Variant &valore, int tipo) const;

    // The smallest / largest of the values; empty values (ValVuoto) are left out, and when
    // all are empty the result is Empty. The chosen value comes back with its own type.
    // A text that does not read as a number raises 13.
    Variant Minimo(std::initializer_list<Variant> valori) const;
    Variant Massimo(std::initializer_list<Variant> valori) const;

    // dividendo / divisore as a Double, for the caller to round; a divisor of 0, Null or
    // Empty gives 0.
    double Quoziente(Currency dividendo, const Variant &divisore) const;

    // The last day of the month of the date (time dropped).
    VbDate FineMese(const Variant &data) const;

    // ---- Texts ----------------------------------------------------------------------------

    // The text with every occurrence of `cosa` (exact case) replaced by the text of `con`
    // (Null as "", numbers with the decimal comma). An empty `cosa` changes nothing.
    QString SostTesto(const QString &testo, const QString &cosa, const Variant &con) const;

    // Splits the text at every separator. The parts are placed from index 1 of `parti`
    // (index 0 holds an empty text), and the result is the number of parts, which is also
    // the upper index. Each part is ended by a separator or by the end of the text, so a
    // text ending with the separator has no empty last part ("01,05," gives 01 and 05)
    // while two separators in a row enclose an empty part. An empty text has no parts; an
    // empty separator gives the whole text as one part.
    int DividiTesto(const QString &testo, const QString &separatore, QStringList &parti) const;

    // The 1-based position of the last occurrence of `cercato` that lies within the first
    // `inizio` characters of the text, 0 when none. An `inizio` of 0, negative or beyond the
    // text searches the whole text. `confronto` 1 ignores letter case, 0 is exact.
    long CercaIndietro(long inizio, const QString &testo, const QString &cercato, int confronto = 0) const;

    // The value as display text by a mask:
    // - "conto" (any case): an account code as group-ledger-account with dashes
    //   ("01020003" -> "01-02-0003"); a code that already holds a dash is left as it is.
    // - number masks: an integer part of '#', '0' and ',' (a ',' asks for thousands marks;
    //   each '0' is a digit always written), then optionally '.' and a decimal part where
    //   '0' is a digit always written and '#' or '^' a digit written only when not a
    //   trailing zero: "0", "#,##0", "#,###.^^^^^^", "000". The number is rounded to the
    //   mask's decimals with a half away from zero, and written with the program's decimal
    //   separator and thousands mark. At least one integer digit is written (0,5 not ,5).
    // Null and Empty give "", a text that is not a number is returned as it is, a date is
    // written as a date. A mask of any other form gives the number's plain text.
    QString FormattaVal(const Variant &valore, const QString &maschera) const;

    // The value written with exactly `decimali` decimals (zeros included) after the integer
    // mask ("#,##0": thousands marks), as FormattaVal writes it. The placeholder argument
    // is accepted for the callers' sake: the decimals are always written in full.
    QString CreaMaschera(const Variant &valore, int decimali, const QString &mascheraIntera = QStringLiteral("#,##0"),
                         const QString &segnapostoDecimale = QStringLiteral("^")) const;

    // ---- Command line, ini files, paths ---------------------------------------------------

    // The value of a command-line switch (syntax in platform/switches.h): the value of
    // "/NAME:value", "/NAME" itself (as written) for a switch given without a value, empty
    // when the switch is absent. Names compare without regard to case.
    QString LeggiSwitch(const QString &rigaComando, const QString &nome) const;

    // Reads one key of an ini file (platform/inifile.h: sections and keys without regard to
    // case, raw values). `valore` receives the value, or the default when the file,
    // section or key is missing. The result is the length of the value read: 0 when nothing
    // was read (missing file, section or key, or an empty value).
    int LeggiIniFile(const QString &sezione, const QString &chiave, const QString &predefinito, QString &valore,
                     const QString &fileIni) const;
    // The same over the suite ini and the database ini together: the database ini answers
    // first, the suite ini when the database ini gives nothing.
    int LeggiValoreIni(const QString &sezione, const QString &chiave, const QString &predefinito, QString &valore,
                       const QString &fileIni, const QString &fileIniDb) const;
    // An integer key as the system's integer ini read does it: the default when the key is
    // missing, else the whole number its value begins with (0 when it begins otherwise).
    int LeggiIntIni(const QString &sezione, const QString &chiave, int predefinito, const QString &fileIni) const;

    // The decimal separator of the program (see separatoreDecimale()).
    QString SepDecimale() const { return QString(separatoreDecimale()); }
    // The system folder where the suite's files may lie: /etc.
    QString CartellaSistema() const { return QStringLiteral("/etc"); }
    // True when the path (mapped by PercorsoLocale) names an existing file, not a folder.
    bool EsisteFile(const QString &percorso) const;
    // Drive, folder and name joined with one separator between each; a name that is
    // already absolute (a leading separator or a drive letter) is returned as it is.
    QString UnisciPercorso(const QString &nome, const QString &drive, const QString &cartella) const;
    // The folder for a file dialog to start in: the local path of the folder when it exists,
    // else an empty text (the dialog's own default).
    QString NomeCartella(const QString &cartella) const;
    // A path written Windows-style in an ini file as a local path, by the one rule of
    // platform/percorsi.h: "C:\Orvano\dati.db" is "/Orvano/dati.db" unless drive C is mapped.
    static QString PercorsoLocale(const QString &percorso);

    // ---- Field checks ---------------------------------------------------------------------

    // Checks the date typed in a field. Besides the forms of leggiData, six or eight digits
    // alone are read as ddmmyy / ddmmyyyy. A good date is written back into the field as
    // "dd/mm/yyyy" and its day serial is the result. An empty field gives 0. A text that is
    // not a date gives DataCampoNonValida, the no-date value 01/01/100 gives DataCampoNessuna;
    // both set `messaggio` (when given) to "Data Errata" and, when `messaggi` is True, show it
    // through the message hook. `modo` is the caller's own action code, passed through.
    long ControllaDataCampo(QString &campo, int modo, bool messaggi, QString *messaggio = nullptr) const;
    // The answers of the date check that are no date. A good date answers its serial, from
    // -657433 (02/01/100) to 2958465 (31/12/9999), 28/12/1899 (-2) included: "not a date" lies
    // outside that range so that no date is ever taken for it.
    static constexpr long DataCampoNonValida = -1000000;
    static constexpr long DataCampoNessuna = -657434;

    // Tests a from/to pair: 1 when both sides are given and the from side is greater; 0 when
    // in order or a side is empty; 2 when a side cannot be read as its kind (the run goes on
    // and the field check reports it). Kind 7 compares dates, 8 texts without regard to
    // case, any other kind numbers.
    int ControllaIntervallo(const Variant &da, const Variant &a, int tipo, bool = false, int = 1, bool = false,
                            bool = true) const;

    // ---- Hooks of the database and window layers ------------------------------------------

    struct Agganci {
        std::function<void(int workspace, bool opzione)> iniziaTransazione;
        std::function<void(int workspace, bool opzione)> confermaTransazione;
        std::function<void(int workspace, bool opzione)> annullaTransazione;
        // Shows a work form in a mode; may replace the window reference.
        std::function<long(QObject *&finestra, int modo)> mostraForm;
        std::function<bool(const QList<QObject *> &finestre)> formOccupate;
        std::function<long(const QString &percorso)> riparaDb;
        std::function<bool(QObject *finestra, long colore, QString &nome, int &indice)> cercaCampoErrato;
        // A short notice to the user (the date check's "Data Errata").
        std::function<void(const QString &testo)> mostraMessaggio;
    };
    Agganci agganci;

    // Unset: nothing happens.
    void IniziaTransazione(int workspace = 0, bool opzione = false) const;
    void ConfermaTransazione(int workspace = 0, bool opzione = false) const;
    void AnnullaTransazione(int workspace = 0, bool opzione = false) const;
    // Unset: 0, the form left as it is.
    long MostraForm(QObject *&finestra, int modo = -1) const;
    // Unset: False (nothing busy).
    bool FormOccupate(const QList<QObject *> &finestre) const;
    // Unset: 3343, not repaired (so a caller that retries after a repair stops).
    long RiparaDb(const QString &percorso) const;
    // Unset: False, nothing found.
    bool CercaCampoErrato(QObject *finestra, long colore, QString &nome, int &indice) const;
};

extern UtilLibrary UtilLib;
