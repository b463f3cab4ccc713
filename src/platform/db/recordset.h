// One recordset: the rows of a query on a connection, read forward lazily, with a current row,
// moves both ways, an exact count, find by criteria, and write-back of edits, new rows and
// deletes by the primary key of each table the columns come from.
//
// Rows are kept in a window: rows behind the current one are dropped on a long forward read
// (memory does not grow with it), and read again from the start of the query when a move back
// needs them. A recordset that writes keeps every row from then on, and sees its own new rows
// at its end and its deletes at once. An edit is saved only when the table's row still holds
// the values it had when it was read (else 3197).
#pragma once

#include <QHash>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

#include "platform/db/connessione.h"
#include "platform/db/criteri.h"

class Recordset {
public:
    using Riga = std::vector<Variant>;

    Recordset(std::shared_ptr<Connessione> conn, const QString &sql, bool modificabile);
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    void riapri(const QString &sql, bool modificabile);
    const std::shared_ptr<Connessione> &connessione() const { return m_conn; }
    bool modificabile() const { return m_modificabile; }

    bool vuoto();
    bool fine();
    bool inizio();
    void primo();
    void prossimo();
    void precedente();
    void ultimo();
    long long conta();
    long long posizione();
    void vaiPosizione(long long p);
    void cercaPrimo(const QString &criteri);
    bool nonTrovato() const { return m_nonTrovato; }

    // The value of a column in the current row (or in the row being added or edited); Empty
    // when the recordset has no such column or there is no current row.
    Variant leggi(const QString &campo);
    void scrivi(const QString &campo, const Variant &valore);

    void nuovo();
    void modifica();
    void aggiorna();
    void annullaModifica() { m_modo = Modo::Nessuno; }
    void vaiUltModif();
    void cancella();

    const std::vector<InfoColonna> &colonne() const { return m_colonne; }
    // Index of a column by name, plain or qualified by its table; -1 when there is none.
    int indice(const QString &campo);
    // The current row, or the row being added or edited; null when there is none.
    const Riga *rigaCorrente();

private:
    enum class Modo { Nessuno, Nuovo, Modifica };

    void apri();
    void chiudiCursore();
    bool leggiUna();
    void leggiTutto();
    bool assicura(long long p);
    void rileggiDaCapo();
    void scarta(long long finoA);
    void chiudiCursoreSenzaFinire(std::unique_ptr<Istruzione> &dove);
    Riga &riga(long long p) { return m_righe[size_t(p - m_base)]; }
    void lasciaModifica() { m_modo = Modo::Nessuno; }
    [[noreturn]] void nessunaRigaCorrente() const;
    void soloSeModificabile() const;
    int cercaIndice(const QString &campo) const;

    // Write-back (recordset_scrittura.cpp).
    struct Tabella;
    std::vector<Tabella> tabelleScritte(bool nuovo);
    std::shared_ptr<const InfoTabella> info(const QString &tabella);
    void salvaModifica();
    void salvaNuovo();
    void leggiRitorno(Istruzione &ist, const std::vector<int> &colonne, Riga &riga);

    std::shared_ptr<Connessione> m_conn;
    QString m_sql;
    bool m_modificabile = true;
    std::vector<InfoColonna> m_colonne;
    QHash<QString, int> m_indici;

    std::unique_ptr<Istruzione> m_cursore;
    int m_idCursore = 0;
    long long m_contaCursore = -1;   // rows of the query when known before the cursor ends
    std::deque<Riga> m_righe;
    long long m_base = 0;            // position of m_righe.front()
    bool m_scartabile = true;

    long long m_pos = 0;             // -1 before the first row; the count past the last one
    bool m_suCancellata = false;     // the current row was deleted: m_pos is the next one
    long long m_ultModif = -1;
    bool m_nonTrovato = false;
    std::shared_ptr<Criterio> m_criterio;

    Modo m_modo = Modo::Nessuno;
    Riga m_buffer;
    std::vector<bool> m_scritti;
};
