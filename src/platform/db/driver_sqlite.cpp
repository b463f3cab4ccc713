// SQLite through its native C library: a company "file database". WAL journal, a busy wait
// for writes that meet another connection's lock (the program served meanwhile), foreign keys
// on, extended result codes so that a duplicate key is told apart from other constraint
// failures.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <limits>
#include <list>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/db/attesa_altri.h"
#include "platform/db/driver.h"
#include "platform/db/tipi.h"
#include "platform/utillib.h"

namespace {

constexpr int AttesaPredefinita = 5000;

long numeroErrore(int rc)
{
    // A file that cannot be opened is a missing file to the program.
    if ((rc & 0xff) == SQLITE_CANTOPEN)
        return 3024;
    return UtilLibrary::NumErroreSqlite(rc);
}

// What failed, in the user's language, by the engine's primary result code.
QString cosaEFallito(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_ERROR: return QStringLiteral("istruzione SQL non valida o non eseguibile");
    case SQLITE_PERM: return QStringLiteral("accesso negato");
    case SQLITE_ABORT: return QStringLiteral("operazione interrotta");
    case SQLITE_BUSY: return QStringLiteral("il database è occupato da un altro utente");
    case SQLITE_LOCKED: return QStringLiteral("una tabella è bloccata");
    case SQLITE_NOMEM: return QStringLiteral("memoria esaurita");
    case SQLITE_READONLY: return QStringLiteral("il database si può solo leggere");
    case SQLITE_INTERRUPT: return QStringLiteral("operazione annullata");
    case SQLITE_IOERR: return QStringLiteral("errore di lettura o scrittura sul disco");
    case SQLITE_CORRUPT: return QStringLiteral("il file del database è danneggiato");
    case SQLITE_FULL: return QStringLiteral("il disco è pieno");
    case SQLITE_CANTOPEN: return QStringLiteral("impossibile aprire il file del database");
    case SQLITE_PROTOCOL: return QStringLiteral("errore nel blocco del file del database");
    case SQLITE_SCHEMA: return QStringLiteral("la struttura del database è cambiata");
    case SQLITE_TOOBIG: return QStringLiteral("dato troppo grande");
    case SQLITE_CONSTRAINT: return QStringLiteral("un vincolo dei dati non è rispettato");
    case SQLITE_MISMATCH: return QStringLiteral("tipo di dato non corrispondente");
    case SQLITE_NOLFS: return QStringLiteral("file troppo grande per il sistema");
    case SQLITE_AUTH: return QStringLiteral("autorizzazione negata");
    case SQLITE_RANGE: return QStringLiteral("parametro dell'istruzione fuori intervallo");
    case SQLITE_NOTADB: return QStringLiteral("il file non è un database");
    default: return QStringLiteral("errore del motore del database");
    }
}

// The error of the engine for the user: what failed and on which database file, then the
// engine's own message (in English) and code.
[[noreturn]] void sollevaSuFile(const QString &file, const QString &messaggioMotore, int rc)
{
    throw VbError(numeroErrore(rc),
                  QStringLiteral("Database \"%1\": %2 (messaggio del motore: %3; SQLite %4)")
                      .arg(file, cosaEFallito(rc), messaggioMotore)
                      .arg(rc),
                  QStringLiteral("SQLite"));
}

[[noreturn]] void solleva(sqlite3 *db, int rc)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    sollevaSuFile(file ? QString::fromUtf8(file) : QString(), msg, rc);
}

TipoCampo tipoDaDichiarato(const char *decl)
{
    if (!decl)
        return TipoCampo::Sconosciuto;
    // A database declares a handful of type names: each is read once (a connection is used by
    // one thread at a time, and so is this table).
    thread_local QHash<QByteArray, TipoCampo> letti;
    const QByteArray chiave = QByteArray::fromRawData(decl, qsizetype(std::strlen(decl)));
    auto it = letti.constFind(chiave);
    if (it != letti.cend())
        return *it;
    const TipoCampo t = tipoDaNomeSql(QString::fromUtf8(decl));
    if (letti.size() < 256)
        letti.insert(QByteArray(decl), t);
    return t;
}

// Statements kept prepared by their text. The program writes its keys into its statements as
// literals, yet the same texts come back all the time (a level looked up for every line, the
// same code in every order, BEGIN and COMMIT), and preparing a statement costs more than running
// it. A statement in use belongs to its user alone and comes back here when it is done with; the
// least recently used go when the cache is full.
class CachePreparate {
public:
    struct Elemento;
    struct Voce {
        sqlite3_stmt *st = nullptr;
        std::vector<InfoColonna> colonne;  // as the engine describes them; empty until read
        bool colonneLette = false;
        unsigned generazione = 0;          // of the cache when it was prepared
        std::vector<QByteArray> testi;     // storage of the texts last bound, for the next ones
        std::vector<QString> ultimi;       // the text last read in each column
        Elemento *posto = nullptr;         // while in use: its place in the cache
    };

    unsigned generazione() const { return m_generazione; }

    ~CachePreparate() { svuota(); }

    // The statement of this text, taken from the cache; st is null when there is none, or when
    // it is in use. Its place stays, marked in use, for its return.
    Voce prendi(const QString &sql)
    {
        auto it = m_voci.constFind(sql);
        if (it == m_voci.cend() || (*it)->preso)
            return {};
        Elemento &e = **it;
        Voce v = std::move(e.voce);
        e.voce = Voce{};
        e.preso = v.st;
        v.posto = &e;
        return v;
    }

    // A statement done with, back in the cache (reset, without bound values).
    void rendi(const QString &sql, Voce v)
    {
        sqlite3_reset(v.st);
        sqlite3_clear_bindings(v.st);
        // A statement prepared before the schema changed is not kept: its columns may be gone.
        if (m_chiusa || v.generazione != m_generazione) {
            sqlite3_finalize(v.st);
            return;
        }
        // A place in use goes only with the whole cache, which a statement of this generation
        // has not seen: the place it was taken from is still there.
        Elemento *e = v.posto;
        if (!e) {
            auto it = m_voci.constFind(sql);
            if (it != m_voci.cend())
                e = it->get();
        }
        if (e) {
            // Back to its place; one text keeps one statement, and another of it goes.
            if (e->preso != v.st) {
                sqlite3_finalize(v.st);
                return;
            }
            v.posto = nullptr;
            e->voce = std::move(v);
            e->preso = nullptr;
            m_uso.splice(m_uso.end(), m_uso, e->posizione);
            return;
        }
        if (m_voci.size() >= Capienza) {
            // The least recently returned that is not in use goes.
            for (auto p = m_uso.begin(); p != m_uso.end(); ++p) {
                auto vecchia = m_voci.find(*p);
                if ((*vecchia)->preso)
                    continue;
                sqlite3_finalize((*vecchia)->voce.st);
                m_voci.erase(vecchia);
                m_uso.erase(p);
                break;
            }
        }
        m_uso.push_back(sql);
        m_voci.insert(sql, std::make_shared<Elemento>(Elemento{std::move(v), std::prev(m_uso.end()), nullptr}));
    }

    // Every statement finalized (the schema changed, or the database is being closed); those in
    // use are finalized when they come back.
    void svuota()
    {
        for (const std::shared_ptr<Elemento> &e : std::as_const(m_voci))
            sqlite3_finalize(e->voce.st);
        m_voci.clear();
        m_uso.clear();
        ++m_generazione;
    }

    // The database closes: statements still in use are finalized when they are done with.
    void chiudi()
    {
        svuota();
        m_chiusa = true;
    }

    struct Elemento {
        Voce voce;
        std::list<QString>::iterator posizione;
        sqlite3_stmt *preso = nullptr;  // in use: the statement given out
    };

private:
    static constexpr qsizetype Capienza = 64;
    // Each place on its own: it keeps its address while others come and go.
    QHash<QString, std::shared_ptr<Elemento>> m_voci;
    std::list<QString> m_uso;  // least recently returned first
    bool m_chiusa = false;
    unsigned m_generazione = 0;
};

class IstruzioneSqlite final : public Istruzione {
public:
    IstruzioneSqlite(sqlite3 *db, sqlite3_stmt *st) : m_db(db), m_st(st) {}
    // A statement of the cache: it goes back there, with its columns, when done with.
    IstruzioneSqlite(sqlite3 *db, CachePreparate::Voce voce, QString sql, std::shared_ptr<CachePreparate> cache)
        : m_db(db), m_st(voce.st), m_colonne(std::move(voce.colonne)), m_testi(std::move(voce.testi)),
          m_ultimi(std::move(voce.ultimi)), m_posto(voce.posto), m_colonneLette(voce.colonneLette),
          m_sql(std::move(sql)), m_cache(std::move(cache)), m_generazione(voce.generazione)
    {
    }
    ~IstruzioneSqlite() override
    {
        if (!m_cache) {
            sqlite3_finalize(m_st);
            return;
        }
        // Columns retyped by the user are its own: the next user reads them afresh.
        // The texts go with it: the engine lets them go when the statement is reset and cleared.
        m_cache->rendi(m_sql, CachePreparate::Voce{m_st, m_tipiCambiati ? std::vector<InfoColonna>() : std::move(m_colonne),
                                                   m_colonneLette && !m_tipiCambiati, m_generazione, std::move(m_testi),
                                                   std::move(m_ultimi), m_posto});
    }

    void lega(int i, const Variant &v) override
    {
        int rc = SQLITE_OK;
        switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
        case VarType::Missing:
            rc = sqlite3_bind_null(m_st, i);
            break;
        case VarType::Integer:
        case VarType::Long:
        case VarType::Boolean:
            rc = sqlite3_bind_int64(m_st, i, v.rawInt());
            break;
        case VarType::Single:
        case VarType::Double:
            rc = sqlite3_bind_double(m_st, i, v.rawDouble());
            break;
        case VarType::Currency:
            rc = sqlite3_bind_double(m_st, i, double(v.rawInt()) / 10000.0);
            break;
        case VarType::Date: {
            QByteArray &t = testoDi(i);
            t.resize(24);
            const int n = isoDaData(VbDate::fromSerial(v.rawDouble()), t.data());
            rc = sqlite3_bind_text(m_st, i, t.constData(), n, SQLITE_STATIC);
            break;
        }
        case VarType::String: {
            QByteArray &t = testoDi(i);
            utf8(v.rawString(), t);
            rc = sqlite3_bind_text(m_st, i, t.constData(), int(t.size()), SQLITE_STATIC);
            break;
        }
        }
        if (rc != SQLITE_OK)
            solleva(m_db, rc);
    }

    void esegui() override
    {
        m_finita = false;
        m_pendente = false;
        int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) {
            m_pendente = true;
        } else if (rc == SQLITE_DONE) {
            m_righe = sqlite3_changes64(m_db);
            fine();
        } else {
            sqlite3_reset(m_st);
            m_finita = true;
            solleva(m_db, rc);
        }
    }

    bool prossima() override
    {
        if (m_pendente) {
            m_pendente = false;
            return true;
        }
        if (m_finita)
            return false;
        int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            m_righe = sqlite3_changes64(m_db);
            fine();
            return false;
        }
        sqlite3_reset(m_st);
        m_finita = true;
        solleva(m_db, rc);
    }

    const std::vector<InfoColonna> &colonne() override
    {
        if (!m_colonneLette) {
            int n = sqlite3_column_count(m_st);
            m_colonne.resize(n);
            for (int i = 0; i < n; ++i) {
                InfoColonna &c = m_colonne[i];
                c.nome = QString::fromUtf8(sqlite3_column_name(m_st, i));
                if (const char *t = sqlite3_column_table_name(m_st, i))
                    c.tabella = QString::fromUtf8(t);
                if (const char *o = sqlite3_column_origin_name(m_st, i))
                    c.colonnaBase = QString::fromUtf8(o);
                c.tipo = tipoDaDichiarato(sqlite3_column_decltype(m_st, i));
            }
            m_colonneLette = true;
        }
        return m_colonne;
    }

    Variant valore(int i) override
    {
        if (!m_colonneLette)
            colonne();
        return valoreLetto(i);
    }

    void leggiRiga(std::vector<Variant> &r) override { leggiColonne(r); }

    bool prossimaRiga(std::vector<Variant> &r) override
    {
        if (!prossima())
            return false;
        leggiColonne(r);
        return true;
    }

    // leggiRiga, written out in the step of a long read as well.
    [[gnu::always_inline]] void leggiColonne(std::vector<Variant> &r)
    {
        if (!m_colonneLette)
            colonne();
        const size_t n = m_colonne.size();
        if (r.size() != n)
            r.resize(n);
        // Held in registers across the engine's calls, which change none of them.
        sqlite3_stmt *const st = m_st;
        const InfoColonna *const colonne = m_colonne.data();
        Variant *const valori = r.data();
        for (size_t i = 0; i < n; ++i) {
            const TipoCampo tipo = colonne[i].tipo;
            Variant &valore = valori[i];
            sqlite3_value *v = sqlite3_column_value(st, int(i));
            const int tipoMotore = sqlite3_value_type(v);
            // The common kinds are written into the slot in place, over whatever the reused row
            // held there; the rest are built as values and moved in.
            if (tipoMotore == SQLITE_INTEGER) {
                const sqlite3_int64 k = sqlite3_value_int64(v);
                if (tipo == TipoCampo::Intero && k >= std::numeric_limits<int16_t>::min()
                    && k <= std::numeric_limits<int16_t>::max()) {
                    valore.setRawInt(VarType::Integer, k);
                    continue;
                }
                if ((tipo == TipoCampo::Lungo || tipo == TipoCampo::Intero || tipo == TipoCampo::Sconosciuto)
                    && k >= std::numeric_limits<int32_t>::min() && k <= std::numeric_limits<int32_t>::max()) {
                    valore.setRawInt(VarType::Long, k);
                    continue;
                }
                valore = valoreDaIntero(tipo, k);
                continue;
            }
            if (tipoMotore == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(v);
                long long grezzo = 0;
                if (tipo == TipoCampo::Doppio || tipo == TipoCampo::Sconosciuto)
                    valore.setRawDouble(VarType::Double, d);
                else if (tipo == TipoCampo::Valuta && valutaVicina(d, grezzo))
                    valore.setRawInt(VarType::Currency, grezzo);
                else
                    valore = valoreDaDoppio(tipo, d);
                continue;
            }
            if (tipoMotore == SQLITE_NULL) {
                // Wide rows hold many empty columns: Null is written in place like a number.
                valore.setRawInt(VarType::Null, 0);
                continue;
            }
            if (tipoMotore == SQLITE_TEXT && tipo == TipoCampo::Data) {
                const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                // Once a date was read, every column has its place (see dataLetta).
                if (!m_date.empty()) {
                    const DataLetta &ultima = m_date[i];
                    // A date's text is mostly "yyyy-mm-dd": compared as a fixed size, without a call.
                    if (ultima.lunghezza == len && ultima.valore.isDate()
                        && (len == 10 ? std::memcmp(ultima.testo, p, 10) == 0 : std::memcmp(ultima.testo, p, size_t(len)) == 0)) {
                        valore.setRawDouble(VarType::Date, ultima.valore.rawDouble());
                        continue;
                    }
                }
                valore = dataLetta(i, p, len);
                continue;
            }
            if (tipo == TipoCampo::Testo) {
                if (tipoMotore == SQLITE_TEXT) {
                    const unsigned char *p = sqlite3_value_text(v);
                    const int len = sqlite3_value_bytes(v);
                    // A plain text into the text the slot held before (a row read earlier and
                    // dropped): its storage is used again when the new text is ASCII and fits.
                    QString *s = valore.rawStringInPlace();
                    if (s && s->isDetached() && s->capacity() >= len && asciiInPosto(*s, p, len))
                        continue;
                    valore = testoLetto(i, p, len);
                    continue;
                }
            }
            valore = valoreLetto(int(i));
        }
    }

    // The text of parameter i, bound without a copy: it stays as it is until the parameter is
    // bound again or the statement lets its values go (reset and cleared before it is done with).
    QByteArray &testoDi(int i)
    {
        // A number with no parameter (the engine refuses it) borrows the unused place 0.
        const size_t k = i > 0 && i <= sqlite3_bind_parameter_count(m_st) ? size_t(i) : 0;
        if (k >= m_testi.size())
            m_testi.resize(k + 1);
        return m_testi[k];
    }

    // A text as the engine stores it (UTF-8, well formed), into t's own storage. A text with a
    // NUL or a surrogate, paired or not, goes the long way.
    static void utf8(const QString &s, QByteArray &t)
    {
        const qsizetype n = s.size();
        const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
        t.resize(n);
        char *d = t.data();
        qsizetype k = 0;
        for (; k < n && p[k] != 0 && p[k] < 0x80; ++k)
            d[k] = char(p[k]);
        if (k == n)
            return;
        t.resize(k + 3 * (n - k));
        d = t.data();
        qsizetype j = k;
        for (; k < n; ++k) {
            const char16_t c = p[k];
            if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) {
                t = UtilLibrary::TestoBenFormato(s).toUtf8();
                return;
            }
            if (c < 0x80) {
                d[j++] = char(c);
            } else if (c < 0x800) {
                d[j++] = char(0xC0 | (c >> 6));
                d[j++] = char(0x80 | (c & 0x3F));
            } else {
                d[j++] = char(0xE0 | (c >> 12));
                d[j++] = char(0x80 | ((c >> 6) & 0x3F));
                d[j++] = char(0x80 | (c & 0x3F));
            }
        }
        t.resize(j);
    }

    // The text of a text column: the same text as the column's last one shares its storage (the
    // rows of a query repeat their codes and units).
    [[gnu::noinline]] Variant testoLetto(size_t i, const unsigned char *p, int len)
    {
        if (i >= m_ultimi.size())
            m_ultimi.resize(std::max(i + 1, m_colonne.size()));
        QString &ultimo = m_ultimi[i];
        if (!stessoAscii(ultimo, p, len))
            ultimo = QString::fromUtf8(reinterpret_cast<const char *>(p), len);
        return Variant(ultimo);
    }

    // The date of a date column: the same text as the column's last one gives the same value
    // without reading it again (the rows of a query repeat their dates).
    Variant dataLetta(size_t i, const char *p, int len)
    {
        if (i >= m_date.size())
            m_date.resize(std::max(i + 1, m_colonne.size()));
        DataLetta &d = m_date[i];
        if (d.lunghezza == len && len <= int(sizeof d.testo) && std::memcmp(d.testo, p, size_t(len)) == 0)
            return d.valore;
        d.valore = valoreDaTesto(TipoCampo::Data, p, len);
        d.lunghezza = len <= int(sizeof d.testo) ? len : -1;
        if (d.lunghezza >= 0)
            std::memcpy(d.testo, p, size_t(len));
        return d.valore;
    }

    static bool stessoAscii(const QString &s, const unsigned char *p, int len)
    {
        if (s.size() != len || s.isNull())
            return false;
        const char16_t *d = reinterpret_cast<const char16_t *>(s.constData());
        // Codes of one length differ mostly at their end.
        if (len > 0 && d[len - 1] != char16_t(p[len - 1]))
            return false;
        for (int k = 0; k < len; ++k)
            if (p[k] >= 0x80 || d[k] != char16_t(p[k]))
                return false;
        return true;
    }

    // Copies the bytes over s's text when they are all ASCII; otherwise s is left holding
    // anything, for the caller to replace.
    static bool asciiInPosto(QString &s, const unsigned char *p, int len)
    {
        if (s.size() != len)
            s.resize(len);
        char16_t *d = reinterpret_cast<char16_t *>(s.data());
#if defined(__SSE2__)
        if (len >= 4) {
            // Four bytes at a time, the last four overlapping those before when the length is
            // not a multiple of four: each byte becomes the low byte of a character.
            const auto quattro = [p, d](int k) {
                uint32_t b;
                std::memcpy(&b, p + k, 4);
                const __m128i caratteri = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(b)), _mm_setzero_si128());
                _mm_storel_epi64(reinterpret_cast<__m128i *>(d + k), caratteri);
                return b;
            };
            uint32_t alti = 0;
            for (int k = 0; k + 4 < len; k += 4)
                alti |= quattro(k);
            alti |= quattro(len - 4);
            return (alti & 0x80808080u) == 0;
        }
#endif
        unsigned char alti = 0;
        for (int k = 0; k < len; ++k) {
            alti |= p[k];
            d[k] = char16_t(p[k]);
        }
        return alti < 0x80;
    }

    Variant valoreLetto(int i)
    {
        const TipoCampo tipo = m_colonne[size_t(i)].tipo;
        // One look-up of the column, then the value's own accessors.
        sqlite3_value *v = sqlite3_column_value(m_st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return Variant::null();
        case SQLITE_INTEGER:
            return valoreDaIntero(tipo, sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return valoreDaDoppio(tipo, sqlite3_value_double(v));
        case SQLITE_TEXT: {
            const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
            int n = sqlite3_value_bytes(v);
            if (tipo == TipoCampo::Testo)
                return testoLetto(size_t(i), reinterpret_cast<const unsigned char *>(p), n);
            if (tipo == TipoCampo::Data)
                return dataLetta(size_t(i), p, n);
            return valoreDaTesto(tipo, p, n);
        }
        default: {
            const char *p = static_cast<const char *>(sqlite3_value_blob(v));
            int n = sqlite3_value_bytes(v);
            return Variant(QString::fromLatin1(p, n));
        }
        }
    }

    void impostaTipo(int i, TipoCampo tipo) override
    {
        colonne();
        m_tipiCambiati = m_tipiCambiati || m_colonne[size_t(i)].tipo != tipo;
        m_colonne[size_t(i)].tipo = tipo;
    }

    long long righeToccate() override { return m_righe; }

    void chiudi() override
    {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        m_pendente = false;
        m_finita = true;
    }

private:
    // The cursor is reset at once so that the connection's read snapshot is released.
    void fine()
    {
        m_finita = true;
        sqlite3_reset(m_st);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_st;
    std::vector<InfoColonna> m_colonne;
    std::vector<QByteArray> m_testi;  // by parameter number: outlive the statement's bindings
    std::vector<QString> m_ultimi;    // by column: the text last read
    struct DataLetta {
        char testo[32];
        int lunghezza = -1;  // of testo; -1: none
        Variant valore;
    };
    std::vector<DataLetta> m_date;  // by column: the date last read, with its text
    CachePreparate::Elemento *m_posto = nullptr;
    bool m_colonneLette = false;
    bool m_pendente = false;
    bool m_finita = true;
    long long m_righe = 0;
    bool m_tipiCambiati = false;
    QString m_sql;                            // its text, when it belongs to the cache
    std::shared_ptr<CachePreparate> m_cache;  // null: finalized when done with
    unsigned m_generazione = 0;
};

class DriverSqlite final : public Driver {
public:
    explicit DriverSqlite(sqlite3 *db) : m_db(db), m_cache(std::make_shared<CachePreparate>()) {}
    ~DriverSqlite() override
    {
        m_cache->chiudi();
        sqlite3_close_v2(m_db);  // closes once the statements still in use are finalized
    }

    Motore motore() const override { return Motore::Sqlite; }

    std::unique_ptr<Istruzione> prepara(const QString &sql) override
    {
        CachePreparate::Voce v = m_cache->prendi(sql);
        if (!v.st) {
            v.generazione = m_cache->generazione();
            QByteArray t = sql.toUtf8();
            const char *resto = nullptr;
            int rc = sqlite3_prepare_v2(m_db, t.constData(), int(t.size()), &v.st, &resto);
            if (rc != SQLITE_OK)
                solleva(m_db, rc);
            if (!v.st)  // an empty text
                throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Istruzione SQL vuota"), QStringLiteral("SQLite"));
            // Only a text that is one statement whole is kept: the rest would never run.
            if (!soloSpazi(resto, t.constData() + t.size()))
                return std::make_unique<IstruzioneSqlite>(m_db, v.st);
        }
        return std::make_unique<IstruzioneSqlite>(m_db, std::move(v), sql, m_cache);
    }

    void dimenticaPreparate() override { m_cache->svuota(); }

    long long eseguiDiretto(const QString &sql) override
    {
        // A text already run as one statement runs again from the cache.
        if (CachePreparate::Voce v = m_cache->prendi(sql); v.st) {
            IstruzioneSqlite ist(m_db, std::move(v), sql, m_cache);
            ist.esegui();
            while (ist.prossima()) {
            }
            return ist.righeToccate();
        }
        // Several statements separated by ";" run one after the other, as the engine allows.
        const unsigned generazione = m_cache->generazione();
        QByteArray t = sql.toUtf8();
        const char *p = t.constData();
        const char *fineTesto = p + t.size();
        long long righe = 0;
        while (p < fineTesto) {
            sqlite3_stmt *st = nullptr;
            const char *resto = nullptr;
            int rc = sqlite3_prepare_v2(m_db, p, int(fineTesto - p), &st, &resto);
            if (rc != SQLITE_OK)
                solleva(m_db, rc);
            if (!st)
                break;
            do
                rc = sqlite3_step(st);
            while (rc == SQLITE_ROW);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(st);
                solleva(m_db, rc);
            }
            righe = sqlite3_changes64(m_db);
            if (p == t.constData() && soloSpazi(resto, fineTesto))
                m_cache->rendi(sql, CachePreparate::Voce{st, {}, false, generazione, {}, {}, nullptr});
            else
                sqlite3_finalize(st);
            p = resto;
        }
        return righe;
    }

    // The write lock is taken at the start, waiting the busy timeout for another writer: a
    // transaction that read first and wrote later could not wait for it (SQLite refuses at
    // once to turn a read into a write while another connection writes).
    void inizia() override { eseguiDiretto(QStringLiteral("BEGIN IMMEDIATE")); }
    void conferma() override { eseguiDiretto(QStringLiteral("COMMIT")); }
    void annulla() override
    {
        if (!sqlite3_get_autocommit(m_db))
            eseguiDiretto(QStringLiteral("ROLLBACK"));
    }

    bool transazioneAperta() const override { return !sqlite3_get_autocommit(m_db); }

    bool cursoriStabili() const override { return false; }
    bool letteraliLegabili() const override { return true; }
    bool scrittoreUnico() const override { return true; }
    void impostaAttesaBlocco(int ms) override
    {
        m_attesaMs = std::max(ms, 0);
        sqlite3_busy_handler(m_db, m_attesaMs > 0 ? &DriverSqlite::attendi : nullptr, this);
    }

    void impostaAttesaDisco(bool attendi) override
    {
        if (!attendi) {
            if (m_sincronoPrima < 0) {
                auto st = prepara(QStringLiteral("PRAGMA synchronous"));
                st->esegui();
                m_sincronoPrima = st->prossima() ? int(st->valore(0).toLong()) : 2;
            }
            // The log is still written before each commit ends; only its flush to disk is left to
            // the next checkpoint.
            eseguiDiretto(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } else if (m_sincronoPrima >= 0) {
            eseguiDiretto(QStringLiteral("PRAGMA synchronous=%1").arg(m_sincronoPrima));
            m_sincronoPrima = -1;
        }
    }

    void attendiDisco() override
    {
        // The write-ahead log holds every commit not yet copied into the file, in order; the
        // file holds the rest, which a checkpoint flushed before it let the log start again.
        for (int quale : {SQLITE_FCNTL_JOURNAL_POINTER, SQLITE_FCNTL_FILE_POINTER}) {
            sqlite3_file *f = nullptr;
            if (sqlite3_file_control(m_db, "main", quale, &f) != SQLITE_OK || !f || !f->pMethods)
                continue;
            const int rc = f->pMethods->xSync(f, SQLITE_SYNC_NORMAL);
            if (rc != SQLITE_OK)
                sollevaSuFile(QString::fromUtf8(sqlite3_db_filename(m_db, "main")),
                              QString::fromUtf8(sqlite3_errstr(rc)), rc);
        }
    }

    QStringList tabelle() override
    {
        QStringList r;
        auto st = prepara(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type IN ('table','view') "
            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
        st->esegui();
        while (st->prossima())
            r << st->valore(0).rawString();
        return r;
    }

    std::optional<InfoTabella> infoTabella(const QString &nome) override
    {
        auto trova = prepara(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"));
        trova->lega(1, Variant(nome));
        trova->esegui();
        if (!trova->prossima())
            return std::nullopt;
        InfoTabella t;
        t.nome = trova->valore(0).rawString();
        trova->chiudi();

        std::vector<std::pair<int, QString>> chiave;
        auto campi = prepara(QStringLiteral(
            "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)"));
        campi->lega(1, Variant(t.nome));
        campi->esegui();
        while (campi->prossima()) {
            InfoCampo c;
            c.nome = campi->valore(0).rawString();
            c.tipoSql = campi->valore(1).text();
            c.tipo = tipoDaNomeSql(c.tipoSql);
            c.obbligatorio = campi->valore(2).rawInt() != 0;
            c.predefinito = predefinitoDaSql(campi->valore(3).text(), c.tipo);
            long long pk = campi->valore(4).rawInt();
            if (pk > 0)
                chiave.emplace_back(int(pk), c.nome);
            t.campi.push_back(std::move(c));
        }

        bool primarioTrovato = false;
        auto indici = prepara(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?1) ORDER BY seq"));
        indici->lega(1, Variant(t.nome));
        indici->esegui();
        std::vector<InfoIndice> elenco;
        while (indici->prossima()) {
            InfoIndice ix;
            ix.nome = indici->valore(0).rawString();
            ix.unico = indici->valore(1).rawInt() != 0;
            ix.primario = indici->valore(2).text() == QLatin1String("pk");
            primarioTrovato = primarioTrovato || ix.primario;
            elenco.push_back(std::move(ix));
        }
        for (InfoIndice &ix : elenco) {
            auto campiIx = prepara(QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
            campiIx->lega(1, Variant(ix.nome));
            campiIx->esegui();
            while (campiIx->prossima())
                ix.campi << campiIx->valore(0).text();
        }
        // A single INTEGER PRIMARY KEY is the rowid itself and has no index of its own.
        if (!primarioTrovato && !chiave.empty()) {
            std::sort(chiave.begin(), chiave.end());
            InfoIndice ix;
            ix.nome = QStringLiteral("PrimaryKey");
            ix.primario = ix.unico = true;
            for (auto &k : chiave)
                ix.campi << k.second;
            elenco.insert(elenco.begin(), std::move(ix));
        }
        t.indici = std::move(elenco);
        return t;
    }

    QString segnaposto(const InfoCampo &) const override { return QStringLiteral("?"); }

    QString confrontoSicuro(const InfoCampo &campo, const QString &colonna) const override
    {
        // Values come back from the engine converted; compare them the way they were converted.
        switch (campo.tipo) {
        case TipoCampo::Valuta:
            return QStringLiteral("ROUND(%1,4) IS ROUND(?,4)").arg(colonna);
        case TipoCampo::Data:
            return QStringLiteral("julianday(%1) IS julianday(?)").arg(colonna);
        default:
            // Texts as stored: a change of letter case by another user is a change too.
            return QStringLiteral("%1 IS ? COLLATE BINARY").arg(colonna);
        }
    }

private:
    // The engine's call while another connection holds what a statement needs: sleeps a little
    // (short sleeps first, as the engine's own timeout does, so that a lock held for a moment
    // costs a moment), serves the program (its windows painted, its timers run) and tries
    // again, until the wait set is over; then the statement fails as locked. The engine must
    // not be used on this connection meanwhile: the program's call serves no user input.
    static int attendi(void *p, int volte)
    {
        auto *d = static_cast<DriverSqlite *>(p);
        if (volte == 0)
            d->m_inizioAttesa.start();
        qint64 resto = d->m_attesaMs - d->m_inizioAttesa.elapsed();
        if (resto <= 0)
            return 0;
        if (d->m_inizioAttesa.elapsed() >= AttesaAltri::IntervalloMs) {
            AttesaAltri::servi();
            resto = d->m_attesaMs - d->m_inizioAttesa.elapsed();
            if (resto <= 0)
                return 0;
        }
        static constexpr int passi[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
        const int passo = volte < int(std::size(passi)) ? passi[volte] : 50;
        sqlite3_sleep(int(std::min<qint64>(passo, resto)));
        return 1;
    }

    static bool soloSpazi(const char *p, const char *fine)
    {
        for (; p && p < fine; ++p)
            if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
                return false;
        return true;
    }

    sqlite3 *m_db;
    std::shared_ptr<CachePreparate> m_cache;
    int m_sincronoPrima = -1;  // the setting to go back to once commits wait for the disk again
    int m_attesaMs = 0;          // how long a statement waits for another connection's lock
    QElapsedTimer m_inizioAttesa;  // since the statement waiting now began to wait
};

}  // namespace

std::unique_ptr<Driver> apriSqlite(const QString &percorso, bool crea)
{
    // Before the engine's first use in the process: it keeps no count of the memory it takes.
    // The count costs a global lock around every allocation and release the engine makes, a
    // few for each statement run and each row, and nothing here reads it. Once the engine has
    // started the call changes nothing (it refuses), so a process that used it first keeps it.
    [[maybe_unused]] static const int senzaConteggio = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (crea ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(percorso.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        sollevaSuFile(percorso, msg, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    auto d = std::make_unique<DriverSqlite>(db);
    d->impostaAttesaBlocco(AttesaPredefinita);
    // The first read of the file tells a database from anything else (3343).
    d->eseguiDiretto(QStringLiteral("PRAGMA journal_mode=WAL"));
    d->eseguiDiretto(QStringLiteral("PRAGMA foreign_keys=ON"));
    return d;
}
