// The loaded-orders journal (`CaricoOrdFile`) with the liveness of the run that writes it.
//
// An order of a file is known by what it says, not by the bytes around it: the fingerprint of
// its own records (type and fields of each, blank lines and line ends aside) and, for orders of
// one file that say the same, which of them it is. The entry is written in the header's own
// transaction, with the file's name, so that loading a file again after a failure, a stop or a
// crash, or a file that repeats orders of an earlier one, loads only what is missing, and says
// what it passed over. An entry whose order no longer exists (deleted since) is forgotten, and
// the order loaded anew.
//
// The run's liveness mark goes into the lock of each order it writes: an order whose lock is
// held by a live run is that run's work, never taken for one a crash left behind.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class MarcaEsecuzione;

// Who an order of a file is: its fingerprint and which of the file's orders of that
// fingerprint it is (from 1).
struct ChiaveOrdine {
    QString impronta;
    int32_t occorrenza = 0;
};

// The keys of a file's orders, from its records in file order.
class ImpronteOrdini {
public:
    // A record of the file: whether it is a header, its type field and the rest of its line.
    void Record(bool testata, const QString &tipo, const QString &resto);
    // The keys, one per header, in file order.
    std::vector<ChiaveOrdine> Chiavi();

private:
    void chiudiOrdine();

    std::unique_ptr<QCryptographicHash> m_hash;
    std::vector<ChiaveOrdine> m_chiavi;
    std::map<QString, int32_t> m_contati;
};

class GiornaleCarico {
public:
    // `nomeConn` empty: the company connection at the time of each call.
    explicit GiornaleCarico(QString nomeConn = {});
    ~GiornaleCarico();

    // The run's liveness mark, taken when the run starts and released when it ends (or with the
    // object). Empty while no run holds one.
    void IniziaEsecuzione();
    void FineEsecuzione();
    QString Marca() const;

    // The file whose orders are written from now on (its name as recorded with them).
    void IniziaFile(const QString &nomeFile) { m_nomeFile = nomeFile; }

    enum class Stato {
        Nuovo,       // not loaded
        Caricato,    // saved (by this file or by another: see `file`)
        Interrotto,  // left with its lock by a run that has ended
        InCorso,     // being loaded by a run that is alive (or one that cannot tell)
    };
    struct Voce {
        int16_t anno = 0;
        int32_t numRif = 0;
        QString file;    // the file that loaded it
        QString utente;  // who holds its lock
    };
    Stato StatoOrdine(const ChiaveOrdine &chiave, Voce &voce);
    // The orders written from a file of this name left with their lock by a run that ended,
    // whatever they said.
    std::vector<Voce> InterrottiDelFile();
    // Within the header's transaction: the order `chiave` is `anno`/`numRif`. Raises the
    // duplicate-key error when another run wrote the same order first.
    void Scrivi(const ChiaveOrdine &chiave, int16_t anno, int32_t numRif);
    // Forgets the order, whichever file it came from.
    void Cancella(int16_t anno, int32_t numRif);

private:
    QString conn() const;
    Stato statoLock(Voce &voce);

    QString m_nomeConn;
    QString m_nomeFile;
    std::unique_ptr<MarcaEsecuzione> m_marca;
};
