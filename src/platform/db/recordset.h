// One recordset: the rows of a query on a connection, read forward lazily, with a current row,
// moves both ways, an exact count, find by criteria, and write-back of edits, new rows and
// deletes by the primary key of each table the columns come from.
//
// Rows are kept in a window: rows behind the current one are dropped on a long forward read
// (memory does not grow with it), and read again from the start of the query when a move back
// needs them. A recordset that writes sees its own new rows at its end and its deletes at once;
// from then on rows leaving the window go to a temporary file instead (when every row before
// the window is there), so that rows appended, saved or read after a write do not stay in memory. An edit is saved only when the table's row still holds
// the values it had when it was read (else 3197).
//
// On SQLite a cursor does not survive writes of its own connection: before any write the rest
// of every open cursor of the connection is read, and a cursor still open keeps the snapshot
// the connection reads from. A query of up to PrimaLettura rows is read whole at the opening.
#pragma once

#include <QHash>
#include <QString>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/db/connessione.h"
#include "platform/db/criteri.h"
#include "platform/db/letterali_sql.h"
#include "platform/db/sorgenti_select.h"

struct FormaRisultato;

// What a read of a column the recordset does not carry, or with no current row, answers.
inline constinit const Variant ValoreAssente;

// Whether two texts are the very same text: the same characters at the same address, of the
// same length (one test for both, these being asked on every read of a column).
inline bool stessoTestoInMemoria(const QString &a, const QString &b)
{
    const auto &x = a.data_ptr();
    const auto &y = b.data_ptr();
    return ((quintptr(x.data()) ^ quintptr(y.data())) | quintptr(x.size ^ y.size)) == 0;
}

// The rows a recordset holds in memory, in order. Rows dropped (from the front on a long read,
// one deleted, the whole lot before a read from the start) keep their slots past the last row
// in use, and the next rows added are written into them: their storage (the values, the texts
// of the values) serves again without being moved or freed.
class RigheTenute {
public:
    using Riga = std::vector<Variant>;

    size_t size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    Riga &operator[](size_t i) { return m_v[i]; }
    const Riga &operator[](size_t i) const { return m_v[i]; }
    Riga *begin() { return m_v.data(); }
    Riga *end() { return m_v.data() + m_n; }
    Riga &back() { return m_v[m_n - 1]; }
    // Whether a slot of a dropped row waits past the last row.
    bool haSlotLibero() const { return m_n < m_v.size(); }
    // A row added at the end: a dropped row's slot, as that row left it, or a new empty row.
    Riga &aggiungi()
    {
        if (m_n == m_v.size())
            m_v.emplace_back();
        return m_v[m_n++];
    }
    void push_back(Riga &&r) { aggiungi() = std::move(r); }
    void pop_back() { --m_n; }
    void erase(Riga *r)
    {
        std::rotate(r, r + 1, end());
        --m_n;
    }
    void togliInTesta(size_t n)
    {
        // The rows kept move to the front in their order; the slots of the dropped ones go
        // behind them, in any order (a rotation would move every row twice as often).
        Riga *v = m_v.data();
        const size_t tenute = m_n - n;
        for (size_t i = 0; i < tenute; ++i)
            v[i].swap(v[i + n]);
        m_n = tenute;
    }
    void inserisciInTesta(std::vector<Riga> &&righe)
    {
        // The slots of dropped rows go first: rows moving back and forth would pile them up.
        m_v.resize(m_n);
        m_v.insert(m_v.begin(), std::make_move_iterator(righe.begin()), std::make_move_iterator(righe.end()));
        m_n += righe.size();
    }
    void clear() { m_n = 0; }
    RigheTenute &operator=(std::vector<Riga> &&righe)
    {
        m_v = std::move(righe);
        m_n = m_v.size();
        return *this;
    }

private:
    std::vector<Riga> m_v;
    size_t m_n = 0;  // rows in use, from the first slot
};

class Recordset {
public:
    using Riga = std::vector<Variant>;

    // The query's "?" take the values of parametri in order, at every run of the query.
    Recordset(std::shared_ptr<Connessione> conn, const QString &sql, bool modificabile,
              ParametriSql parametri = {});
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Runs another query in the recordset; when it fails, the recordset keeps what it had.
    void riapri(const QString &sql, bool modificabile, const ParametriSql &parametri = {});
    const std::shared_ptr<Connessione> &connessione() const { return m_conn; }
    bool modificabile() const { return m_modificabile; }

    bool vuoto();
    bool fine() { return m_pos < 0 ? vuoto() : !assicura(m_pos); }
    bool inizio();
    void primo();
    void prossimo()
    {
        m_modo = Modo::Nessuno;
        if (m_suCancellata)
            m_suCancellata = false;
        else if (m_pos < 0)
            m_pos = 0;
        else if (assicura(m_pos))
            ++m_pos;
        // No row is being added or edited, and none is deleted.
        const size_t k = size_t(m_pos - m_base);
        m_corrente = k < m_righe.size() ? m_righe[k].data() : nullptr;
    }
    void precedente();
    void ultimo();
    long long conta();
    long long posizione();
    void vaiPosizione(long long p);
    void cercaPrimo(const QString &criteri);
    bool nonTrovato() const { return m_nonTrovato; }

    // The value of a column in the current row (or in the row being added or edited); Empty
    // when the recordset has no such column or there is no current row. The reference holds
    // until the next call on the recordset.
    const Variant &leggi(const QString &campo)
    {
        const int i = indice(campo);
        if (m_corrente && i >= 0)
            return m_corrente[i];
        return leggiLento(i);
    }
    void scrivi(const QString &campo, const Variant &valore);
    // The same for the column at index i (campo names it in errors).
    void scriviColonna(int i, const Variant &valore, const QString &campo);

    void nuovo();
    void modifica();
    void aggiorna();
    void annullaModifica() { lasciaModifica(); }
    void vaiUltModif();
    void cancella();

    const std::vector<InfoColonna> &colonne() const;
    // Tells sets of columns apart: it changes whenever the recordset gets other columns, and two
    // recordsets have the same one only when their columns are the same.
    unsigned long long idColonne() const;
    // Index of a column by name, plain or qualified by its table's name in the query (its alias)
    // or by the table itself; -1 when there is none. A qualified name that could stand for
    // columns of more than one table the query reads (a table joined to itself, named by the
    // table rather than by its alias) is refused (3079).
    int indice(const QString &campo)
    {
        // A row's columns are mostly asked in the order the row before asked them: the name
        // after the one found last is tried first (an entry not filled yet holds a name no
        // caller holds).
        const NomeRecente &r = m_recenti[m_tentativo];
        if (stessoTestoInMemoria(r.nome, campo)) {
            m_tentativo = r.seguente;
            return r.indice;
        }
        return indiceAltrove(campo);
    }
    // The current row, or the row being added or edited; null when there is none.
    const Riga *rigaCorrente()
    {
        if (m_modo == Modo::Nessuno && !m_suCancellata) {
            const size_t k = size_t(m_pos - m_base);
            if (k < m_righe.size())
                return &m_righe[k];
        }
        return rigaCorrenteLenta();
    }

private:
    friend struct FormaRisultato;
    enum class Modo { Nessuno, Nuovo, Modifica };

    // A query run and its first rows read, not yet the recordset's.
    struct Apertura {
        std::unique_ptr<Istruzione> cursore;  // null when the rows ended within the first read
        std::shared_ptr<FormaRisultato> forma;
        std::vector<Riga> righe;
        long long conta = -1;
        Connessione::Istante letta;
    };
    Apertura apri(const QString &sql, bool modificabile, const ParametriSql &parametri);
    std::shared_ptr<FormaRisultato> formaDi(Istruzione &cursore, const QString &sql);
    void adotta(Apertura &&a);
    std::unique_ptr<Istruzione> nuovoCursore(const QString &sql, bool modificabile, const ParametriSql &parametri) const;
    // The text and values the engine runs for a query: its compared literals bound where the
    // engine compares them alike (letterali_sql.h), so that its statement serves every key.
    std::optional<TestoLegato> legato(const QString &sql, const ParametriSql &parametri) const;
    void registra();
    void chiudiCursore();
    bool leggiUna();
    void leggiTutto();
    // Whether row p exists, reading or reading again as far as needed.
    bool assicura(long long p)
    {
        return (p >= m_base && p < m_base + (long long)m_righe.size()) || assicuraLento(p);
    }
    bool assicuraLento(long long p);
    void rileggiDaCapo();
    void scarta(long long finoA);
    // Rows behind the window of a recordset that wrote: written to a temporary file as they
    // leave memory, read back when the recordset moves over them again.
    void archivia(long long quante);
    void riprendiDaArchivio(long long da);
    void dimenticaArchivio();
    void chiudiCursoreSenzaFinire(std::unique_ptr<Istruzione> &dove);
    Riga &riga(long long p) { return m_righe[size_t(p - m_base)]; }
    void lasciaModifica()
    {
        m_modo = Modo::Nessuno;
        trovaCorrente();
    }
    // m_corrente as the state now tells it: the values of the row at m_pos when that row is in
    // the window and is what a read gives (no row being added or edited, the row not deleted).
    void trovaCorrente()
    {
        // Before the window (or before the first row) the difference wraps past its size.
        const size_t k = size_t(m_pos - m_base);
        m_corrente = m_modo == Modo::Nessuno && !m_suCancellata && k < m_righe.size() ? m_righe[k].data() : nullptr;
    }
    void perdiCorrente() { m_corrente = nullptr; }
    [[noreturn]] void nessunaRigaCorrente() const;
    void soloSeModificabile() const;
    // What cercaIndice answers for a name it must refuse.
    static constexpr int IndiceAmbiguo = -2;
    int cercaIndice(const QString &campo) const;
    int indiceAltrove(const QString &campo);
    int indiceLento(const QString &campo, bool diPassaggio);
    const Riga *rigaCorrenteLenta();
    const Variant &leggiLento(int i);

    // Write-back (recordset_scrittura.cpp): the tables behind the columns, resolved at the
    // first write, and the statements built for each set of written columns.
    struct Scrittura;
    Scrittura &scrittura();
    void dimenticaScrittura();
    // Whether the write-back built so far still matches the connection's table definitions.
    bool scritturaAttuale();
    static bool stesseColonne(const std::vector<InfoColonna> &a, const std::vector<InfoColonna> &b);
    // The same columns read from the same tables of the FROM clause.
    static bool stessaForma(const FormaRisultato &a, const FormaRisultato &b);
    // Whether a shape was learnt on these columns as the driver gives them, on this schema.
    static bool stesseLette(const FormaRisultato &forma, const std::vector<InfoColonna> &lette, unsigned long long schema);
    void salvaModifica();
    void salvaNuovo();

    std::shared_ptr<Connessione> m_conn;
    QString m_sql;
    ParametriSql m_parametri;
    bool m_modificabile = true;
    std::shared_ptr<FormaRisultato> m_forma;
    // The names asked last. A name is the same when its text is the very text kept here: the
    // copy keeps that text alive, so no other text can stand at its address.
    static const QString &nessunNome();
    struct NomeRecente {
        QString nome = nessunNome();
        int indice = -1;
        unsigned seguente = 0;    // the entry after it among those filled, the first after the last
    };
    void dimenticaNomi();
    std::array<NomeRecente, 16> m_recenti;
    size_t m_usati = 0;           // entries of m_recenti filled, from the first
    size_t m_prossimoRecente = 0;
    size_t m_tentativo = 0;       // where indice starts looking

    std::unique_ptr<Istruzione> m_cursore;
    Connessione::Istante m_letta;    // when the query that gave the rows was run
    int m_idCursore = 0;
    long long m_contaCursore = -1;   // rows of the query when known before the cursor ends
    RigheTenute m_righe;            // the window of rows read, from m_base on
    long long m_base = 0;            // position of m_righe.front()
    bool m_scartabile = true;

    long long m_pos = 0;             // -1 before the first row; the count past the last one
    bool m_suCancellata = false;     // the current row was deleted: m_pos is the next one
    // The values of the current row, for the reads that follow one another on one row: null
    // when a read must look (no row, a row being added or edited, a deleted row, a row not in
    // the window), and whenever the current row, the window or the edit mode may have changed
    // since it was found. Everything that moves the row, the window or the mode drops it first
    // (perdiCorrente) and finds it again when done (trovaCorrente): a row's values move when
    // the row is saved (swapped with the buffer), dropped, deleted or read again from the start.
    const Variant *m_corrente = nullptr;
    long long m_ultModif = -1;
    bool m_nonTrovato = false;
    std::shared_ptr<Criterio> m_criterio;

    Modo m_modo = Modo::Nessuno;
    Riga m_buffer;
    std::vector<char> m_scritti;
    std::shared_ptr<Scrittura> m_scrittura;            // the form's, taken at the first write
    unsigned long long m_generazioneScrittura = 0;    // of the table definitions it was built on
    std::vector<Riga> m_riciclo;  // rows dropped from the window, reused for the next ones
    std::unique_ptr<QTemporaryFile> m_archivio;
    std::vector<qint64> m_posArchivio;  // where row i lies in m_archivio, for the rows before m_base
};

// The index of each column name asked of a result, by the name's characters. Names built at run
// time ("Tabella." + a column) come as a new text at every call: they are found here with a hash
// made for short names, a few instructions for each eight bytes, and a table probed in place.
class IndiciDeiNomi {
public:
    // What trova answers for a name never added.
    static constexpr int Assente = -1000000;
    int trova(const QString &nome) const;
    void aggiungi(const QString &nome, int indice);

private:
    struct Voce {
        QString nome;
        int indice = 0;
        unsigned hash = 0;
        bool piena = false;
    };
    static unsigned hashDi(const QString &nome);
    std::vector<Voce> m_voci;  // a power of two of them, at most half full; empty at first
    size_t m_piene = 0;
};

// What the recordsets of one query text on one connection share: the columns of the result,
// the names asked of them, and the write-back built on them with the table definitions of a
// given moment. The connection keeps it by the text (Connessione::forma); a recordset keeps the
// one it opened with.
struct FormaRisultato {
    std::vector<InfoColonna> colonne;
    // The tables of the query's FROM clause under the names the query gives them, and for each
    // column the one it is read from (-1 when the text does not tell).
    std::vector<SorgenteSql> sorgenti;
    std::vector<int> origini;
    // The types the driver gave the columns, before the table definitions typed them, and the
    // connection's schema generation they were typed on.
    std::vector<TipoCampo> tipiLetti;
    unsigned long long schema = 0;
    unsigned long long id = 0;
    IndiciDeiNomi indici;
    std::shared_ptr<Recordset::Scrittura> scrittura;
    unsigned long long generazioneScrittura = 0;
};

inline const std::vector<InfoColonna> &Recordset::colonne() const { return m_forma->colonne; }
inline unsigned long long Recordset::idColonne() const { return m_forma->id; }
