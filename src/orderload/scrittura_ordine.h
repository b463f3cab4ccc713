// The order in progress of a load: its header with a new number and its lock (and its entry in
// the file's loaded-orders journal, in the same transaction), its charges and staged lines and
// levels queued, then written and saved from the staging tables in one transaction; or its
// removal when the load cannot finish it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/db/dbrs.h"

class GiornaleCarico;
class LettoreOrdini;
struct ChiaveOrdine;

class ScritturaOrdine {
public:
    // `nomeConn` empty: the company connection at the time of each call. The record being
    // written is read from `lettore`; the header's entry goes into `giornale`.
    ScritturaOrdine(LettoreOrdini &lettore, GiornaleCarico &giornale, QString nomeConn = {});
    ~ScritturaOrdine();

    // The writers of the load pass. `chiave`: who the order is in its file, for the journal. A
    // number is used only when no header, line, level or charge row has it: rows a deletion
    // left without their header are never taken over by a new order. When another run wrote the
    // same order of the file first, nothing is written or shown and mbGiaInCarico is set.
    int16_t CreaTestata(int16_t &piPrimoAnno, int32_t &plPrimoNumRif, QString &psRiga, const ChiaveOrdine &chiave);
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

    // Removes every trace of an order of the load: staged rows, lines and levels already moved
    // into the real tables (with their commitments taken off), charges, header, lock, and its
    // entry among the loaded orders. False after showing the error.
    bool CancOrdInElab(int16_t piAnno, int32_t plNumRif, QString &psRecLock);

    // Forgets the statements queued for the order in progress (never written).
    void ScartaRighe() { m_righeOrdine.clear(); }
    // Forgets the order in progress, as at the start of a file.
    void Azzera();
    // Closes the header recordset kept from one order of a file to the next.
    void ChiudiTestate();

    // Order in progress.
    int16_t miAnnoOrd = 0;
    int32_t mlNumRifOrd = 0;
    QString msRecLock;
    int32_t mlRigDett = 0;
    int32_t mlRigaSpesa = 0;
    QString msKeyTestata;
    // The order in progress was created by this run, and is neither saved nor removed yet: the
    // only order a failure may remove.
    bool mbCreata = false;
    // The last header met the same order of the file already written by another run.
    bool mbGiaInCarico = false;

    // Lets pending events run (repaint, the stop button).
    std::function<void()> Eventi;

    // How many times a header insert meeting a duplicate number is retried with a new number.
    static constexpr int MaxTentativiTestata = 50;
    // How many times an order's save is run, when another run's work crosses it.
    static constexpr int MaxTentativiSalvataggio = 10;

private:
    QString conn() const;
    // Whether a line, level or charge row (staged or not) has the order's number.
    bool righeSenzaTestata();
    void eventi();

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

    LettoreOrdini &m_lettore;
    GiornaleCarico &m_giornale;
    QString m_nomeConn;
    scDbRs m_rsOrd;  // the window's recordset manager: the header being added
    std::vector<RigaInAttesa> m_righeOrdine;  // statements of the order in progress not yet run
};

// Removes an order that a load left interrupted (what CancOrdInElab removes), for the recovery
// of interrupted loads. Refused, with a message, while the run that holds the order's lock is
// alive: its work is never taken for what a crash left. False after showing why.
bool RimuoviOrdineInterrotto(int16_t piAnno, int32_t plNumRif);
