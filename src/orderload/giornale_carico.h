// The loaded-orders journal of an order file (`CaricoOrdFile`): which orders of a file are in,
// each under its place among the file's headers and the file's content fingerprint, written in
// the header's own transaction. Loading the same file again after a failure, a stop or a crash
// then loads only what is missing, and an order that a crashed run left half-written is told
// from one already saved. An entry whose order no longer exists (deleted since) is forgotten,
// and the order loaded anew.
#pragma once

#include <QString>
#include <cstdint>

class GiornaleCarico {
public:
    // `nomeConn` empty: the company connection at the time of each call.
    explicit GiornaleCarico(QString nomeConn = {});

    // The file whose orders are looked up and written from now on: False when it cannot be read.
    bool IniziaFile(const QString &percorsoLocale, const QString &nomeFile);

    enum class Stato { Nuovo, Caricato, Interrotto };
    // The order at place `ordine` of the file: not in yet, saved, or left with its lock by a run
    // that did not end it (its year and number in `anno`, `numRif`).
    Stato StatoOrdine(int32_t ordine, int16_t &anno, int32_t &numRif);
    // Within the header's transaction: the order at place `ordine` is `anno`/`numRif`.
    void Scrivi(int32_t ordine, int16_t anno, int32_t numRif);
    // Forgets the order, whichever file it came from.
    void Cancella(int16_t anno, int32_t numRif);

private:
    QString conn() const;

    QString m_nomeConn;
    QString m_impronta;  // content fingerprint of the file being loaded
    QString m_nomeFile;
};
