// Table files: the companion "Tab.ord" file of an order file carries rows for tables of the
// company database (articles, accounts, code translations ...), loaded before the order file
// so that its orders can name codes the company does not hold yet. A "Tabella:" line names a
// table and its columns; each data row after it is inserted, or updates the existing row when
// the common database's update options ("ImportaTab*" rows of Appoggio) allow it.
//
// The file comes from outside: its table and column names are accepted only as names of the
// company database's own tables and columns (written as the database names them), never of
// the program's coordination, journal, staging or selection tables; every value reaches SQL as
// a literal made by UtilLib.SqlVal. Each statement commits by itself.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "orderload/lettore_ordini.h"
#include "orderload/trascodifica.h"

// The table file of an order file: "Ord1.ord" -> "Ord1Tab.ord", any other name + "Tab.ord".
QString NomeFileTabelle(const QString &fileOrdini);

// True when a table file may not name the table (the program's own lock, journal, saved
// parameter, staging and selection tables).
bool TabellaRiservata(const QString &tabella);

class CaricatoreTabelle {
public:
    // `nomeConn` empty: the company connection; `nomeConnComune` empty: the common database's.
    explicit CaricatoreTabelle(ImpostazioniCarOrd imp, QString nomeConn = {}, QString nomeConnComune = {});

    // One line of a table file (not the company line). False: stop loading (the order file is
    // then neither checked nor loaded).
    bool CaricaRigaTab(const QString &psRiga);

    // A whole table file for an order file. Before anything is written, the company lines of
    // the order file (its first line) and of the table file (any line) are compared with
    // `idAzienda`: a file for another company shows "Il file non è per questa azienda ma per: "
    // and the code, and nothing is loaded. `continua` is asked before each line (the run's
    // stop button); a missing table file is no error. The summary gets its last count.
    bool CaricaFileTabelle(const QString &fileOrdini, const QString &idAzienda,
                           const std::function<bool()> &continua = {});

    // -1 written, 1 already there (insert: duplicate key; update: no row changed), 0 failed
    // after the error window. `valori` are the row's fields from index 1.
    int16_t InsRigaTab(const QString &psRiga, const QString &gruppo, const QString &mastro, const QString &conto,
                       const QStringList &valori);
    int16_t UpdRigaTab(const QString &psRiga, const QStringList &valori);
    // The translated columns of the row replaced by their internal codes.
    void CercaTabTrasc(QStringList &valori);

    // Forgets the table definition of the previous file, so that its rows never go into a
    // table the new file did not name.
    void IniziaFile();

    // "Caricamento tabelle", then one line per accepted definition with its row count; the
    // last count is appended by ChiudiRiepilogo().
    QString msRiepTabelle;
    int32_t mlRecInseriti = 0;
    void AzzeraRiepilogo();
    void ChiudiRiepilogo();

    PannelloRecord Pannello;
    std::function<void()> PannelloAggiornato;

private:
    struct Colonna {
        QString nome;          // as the definition writes it
        QString nomeReale;     // as the table names it; empty when the table lacks it
        int16_t tipo = 8;
        bool tradotta = false;
        QString tabTrasc;
    };
    struct Abbinata {
        QString nome;  // column of the table
        int colonna;   // 1-based column of the definition
    };

    bool Definizione(const QString &psRiga, const QStringList &campi);
    bool DatiRiga(const QString &psRiga, QStringList campi);
    bool Domanda(const QString &testo);
    bool ErroreProprio(const QString &psRiga);
    void LeggiOpzioniAggiornamento(QStringList &colonneAgg);
    QString Letterale(int colonna, const QStringList &valori, bool traduciChiave) const;
    QString ValoreColonna(int colonna, const QStringList &valori) const;
    bool TraduciChiave() const;
    QString conn() const;
    QString connComune() const;

    ImpostazioniCarOrd m_imp;
    QString m_nomeConn, m_nomeConnComune;

    // The definition in force.
    bool m_definita = false;
    QString m_tabella;       // as the database names it, for the statements
    QString m_tabellaFile;   // as the file writes it, for the summary and the messages
    std::vector<Colonna> m_colonne;  // index 0 unused
    int m_colonnaCodTrasc = 0;       // the "CodTrasc" column of a PianoConti definition
    bool m_aggiorna = false;
    std::vector<Abbinata> m_aggiornate;
    std::vector<Abbinata> m_chiavi;  // the primary index's fields, each matched to a column
    bool m_saltaSenzaDefinizione = false;
    long long m_righeUltimo = 0;
};
