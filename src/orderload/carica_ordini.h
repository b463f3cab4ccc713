// The order-file run: for each listed file its companion table file first, then a check pass
// that reads every record and reports every missing code without writing, then a load pass
// that writes each order (header with a new number and its lock, charges, staged lines and
// size levels) and saves it from the staging tables, one order at a time. A file loaded to the
// end is renamed with ".old" so that it is no longer listed.
//
// Orders already saved survive a failure; the order in progress is removed. Which orders of a
// file are in is kept in CaricoOrdFile (the file's content fingerprint and the order's place
// in it, written in the header's own transaction), so that loading the same file again after a
// failure, a stop or a crash loads only what is missing, and an order that a crashed run left
// half-written is removed before it is loaded again. An entry whose order no longer exists
// (deleted since) is forgotten when the file is loaded again, and the order loaded anew.
//
// No window here: the order-loading window owns one CaricaOrdini and plugs its hooks in.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orderload/caricatore_tabelle.h"
#include "orderload/lettore_ordini.h"
#include "orderload/testo_1252.h"
#include "platform/db/dbrs.h"

// Where the run is in a file; the ".old" rename comes only after the whole load pass.
namespace FaseFileOrd {
constexpr int Lettura = 0;     // table file and check pass
constexpr int Caricamento = 1; // load pass
constexpr int Chiuso = 2;      // order file read to its end
constexpr int Rinominato = 3;  // order file under its ".old" name
}  // namespace FaseFileOrd

class CaricaOrdini {
public:
    // `nomeConn` empty: the company connection at the time of each call.
    explicit CaricaOrdini(QString nomeConn = {});
    ~CaricaOrdini();

    // The settings the run, the checks and the table-file loader read (personal settings of the
    // user): the translated tables and the options of new customer accounts.
    void LeggiImpostazioni();

    // The run over the text of the file list (one full path per line, CR LF between them): every
    // file in turn until one fails. An empty line names no file. Answers the last file's result
    // (True for an empty list). The run flag must be 1 (the window's AbilDisab) for lines to be
    // read; `miStatoElab` 2 stops before the next line.
    bool EseguiLista(const QString &psLista);

    // One order file with its table file: True when loaded to the end and renamed ".old".
    bool Elabora(const QString &psFile);

    // The check of one record in the check pass, and the load of one in the load pass.
    bool ContrValidFile(QString &psRiga, const QString &psIdentRiga);
    bool ScriviInTabelle(QString &psRiga, const QString &psIdentRiga);

    // The writers of the load pass.
    int16_t CreaTestata(int16_t &piPrimoAnno, int32_t &plPrimoNumRif, QString &psRiga);
    bool InsRigaSpesa(QString &psRiga);
    bool ElaboraDet(QString &psRiga);
    bool ElaboraLiv(QString &psRiga);
    // Writes the order's queued charges and staged rows, saves the order from the staging tables
    // and releases its lock, all in one transaction: the order is either wholly in or left as its
    // header's transaction left it (header, lock at its first stage, journal entry), which the
    // removal of an interrupted order handles. When the save meets another run's work (a
    // commitment row locked or changed), it is rolled back whole and run again, up to
    // MaxTentativiSalvataggio times. False after the failure has been shown (the lock stays).
    bool AggiornaOrd();

    // Tells the user that the load stopped; with pbCancTest first removes the order in progress.
    void Ripristina(bool pbCancTest);
    // Removes every trace of an order of the load: staged rows, lines and levels already moved
    // into the real tables (with their commitments taken off), charges, header, lock, and its
    // entry among the file's loaded orders. False after showing the error.
    bool CancOrdInElab(int16_t piAnno, int32_t plNumRif, QString &psRecLock);

    // Run flag: 0 idle, 1 running, 2 stop asked (the window's "&Interrompi").
    int16_t miStatoElab = 0;

    LettoreOrdini Lettore;
    // The table-file loader (master-data rows that travel with the order file), made with the
    // user's settings by LeggiImpostazioni (or at the first file).
    std::unique_ptr<CaricatoreTabelle> Tabelle;

    // Order in progress.
    int16_t miAnnoOrd = 0;
    int32_t mlNumRifOrd = 0;
    QString msRecLock;
    int32_t mlRigDett = 0;
    int32_t mlRigaSpesa = 0;
    QString msKeyTestata;
    int16_t miPrimoAnno = 0;
    int32_t mlPrimoNumRif = 0;
    QString msIdentRiga;
    int miFaseFile = FaseFileOrd::Lettura;

    // Hooks of the window: let pending events run (repaint, the stop button), show the phase
    // ("Controllo del File:" ...), show or hide the progress panel, switch the hourglass.
    std::function<void()> Eventi;
    std::function<void(const QString &)> MostraFase;
    std::function<void(bool)> MostraPannello;
    std::function<void(bool)> Clessidra;

    // The summary of the last table file loaded (shown once the run ends).
    QString RiepilogoTabelle() const;

    // How many times a header insert meeting a duplicate number is retried with a new number.
    static constexpr int MaxTentativiTestata = 50;
    // How many times an order's save is run, when another run's work crosses it.
    static constexpr int MaxTentativiSalvataggio = 10;

private:
    QString conn() const;
    void eventi();
    void fase(const QString &testo);
    void pannello(bool visibile);

    bool controlloAzienda(const QString &riga, FileRighe &file);
    bool rinomina(const QString &da);
    // Loaded-orders journal of the current file.
    enum class StatoOrdFile { Nuovo, Caricato, Interrotto };
    StatoOrdFile statoOrdineFile(int32_t ordine, int16_t &anno, int32_t &numRif);
    void scriviOrdineFile(int32_t ordine);
    void cancellaOrdineFile(int16_t anno, int32_t numRif);
    // The order's charge rows and staged lines and levels wait here until the order is
    // committed, then go in with its save, in one transaction: a commit per row cost more than
    // the rest of the load, and the records are read with the window's events running, which
    // must never happen while a transaction holds the database.
    struct RigaInAttesa {
        QString sql;
        ParametriSql valori;  // bound to the statement's "?" in order
    };
    void accodaRiga(QString sql, ParametriSql valori) { m_righeOrdine.push_back({std::move(sql), std::move(valori)}); }
    // One attempt at the order's transaction (queued rows, save, lock released), ended either
    // way before it answers; messages are the caller's to hold.
    enum class EsitoSalvataggio { Salvato, Conflitto, Fallito };
    EsitoSalvataggio salvaInTransazione();
    // Reads the order's lock again after a rolled-back attempt; False when it is not there.
    bool rileggiLock();

    QString m_nomeConn;
    scDbRs m_rsOrd;  // the window's recordset manager: the header being added
    QString m_impronta;     // content fingerprint of the file being loaded
    QString m_fileCorrente;
    int32_t m_ordineFile = 0;  // place of the order in progress among the file's headers
    std::vector<RigaInAttesa> m_righeOrdine;  // statements of the order in progress not yet run
};
