// The working part of a recovery window, apart from its list: the row being processed (its
// cells by column header), the dispatch of that row to the step that fits its kind of work and
// stage, the re-reading of the locks a step acts on, and the window state the steps share.
// The window hands it the cells of the selected row; tests and the crash harness hand it the
// cells of a list row directly.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "recovery/elenco_lock.h"
#include "recovery/famiglie_ripristino.h"

// The steps the dispatch chooses among. Document editing: DocInizStampa .. DocVarTest (the
// duplication's header step is DocCrea run without asking, followed by its message); fulfilment
// runs: EvaDocLock, EvaDocSoloSaldo; a run's lock whose parent lock is gone: MovOrfano (a
// movement) and EvaFiglioOrfano (a document or an order the run was creating).
enum class Passo {
    Nessuno,
    DocInizStampa,
    DocCrea,
    DocCreaDuplicazione,
    DocGest,
    DocOrdDisag,
    DocCancMod,
    DocAggDet,
    DocSpese,
    MovCancTest,
    DocVarTest,
    EvaDocLock,
    EvaDocSoloSaldo,
    MovOrfano,
    EvaFiglioOrfano,
};
QString NomePasso(Passo p);

enum class EsitoElabora {
    Eseguito,     // the step went through: the row leaves the list
    NonEseguito,  // declined, refused or nothing to do: the row stays
    Errore,       // an error was reported: the row stays
};

class RipristinoLock;
class MarcaLockRun;
// What a step does. Steps not built yet raise an error that the dispatch reports.
using FunzionePasso = std::function<void(RipristinoLock &)>;
// Replaces the work of a step (an empty function puts the built one back).
void ImpostaPasso(Passo p, FunzionePasso f);
// Runs the work of a step (the dispatch's call, without its checks and reports).
void EseguiPasso(RipristinoLock &r, Passo p);

class RipristinoLock {
public:
    explicit RipristinoLock(Famiglia f);
    ~RipristinoLock();  // closes the lock rows it re-read (releasing none)
    RipristinoLock(const RipristinoLock &) = delete;
    RipristinoLock &operator=(const RipristinoLock &) = delete;

    const ConfigRipristino &config() const { return *m_config; }

    // The dispatch of one row: reads its codes, refuses a lock (or child lock) whose run is
    // alive, chooses the step, asks before acting on another user's lock, runs the step and
    // reports its errors (MsgErrfrm). When the step went
    // through, the progress display is ended.
    EsitoElabora Elabora(const CelleRiga &celle);
    // The step for the codes read from the row (msGestione, msStato, msTipoLock).
    Passo ScegliPasso() const;

    // Re-reads of the locks a step acts on (true: the lock row is open under the member's key;
    // false: it is gone, or it is no longer the lock the list showed, and the user was told).
    // LeggiRecLockOrd is the parent member in the sales and purchase windows and the child
    // sales-order member in the quote window, whose parent member is LeggiRecLockPre.
    bool LeggiRecLockOrd(const QString &psGestione);
    bool LeggiRecLockPre(const QString &psGestione);
    bool LeggiRecLockDDT(const QString &psGestione);
    bool LeggiRecLockFat(const QString &psGestione);
    bool LeggiRecLockMMag(const QString &psGestione);
    bool LeggiRecLockMMagRie(const QString &psGestione);

    // Deletes the run journal and saved run parameters of the window's runs of a user: the
    // owner of the lock a step resumed, the signed-in user for the empty list's cleanup; left
    // while the run that saved them is alive. True when they were deleted.
    bool SbloccaAppoggioEDocDaElab(const QString &psUtente);
    // The settle-only flag a quote run saved among its parameters, for the lock's user; none
    // when the run saved no parameters.
    std::optional<bool> SoloASaldoSalvato(const QString &psUtente) const;

    // The row a step works on, without the dispatch (the dispatch sets it from its row).
    void ImpostaRiga(const CelleRiga &celle) { m_celle = celle; }
    // A cell of the row being processed ("Anno", "ORD.", "AnnoMov", ...).
    QString cella(const QString &intestazione) const { return m_celle.value(intestazione); }
    // Closes the re-read lock rows and empties their keys (before each step).
    void SvuotaChiavi();
    // Whether the lock of that kind, year and number is held by a run that is alive; `utente`
    // then receives the lock's user.
    bool LockInVita(const QString &tipo, int16_t anno, int32_t numero, QString &utente) const;

    // The row's codes, copied by the dispatch.
    QString msGestione, msStato, msStatoMov, msTipoLock;
    QString msUtenteLock;  // whose lock it is: the steps act for this user
    // The Varie of the row's lock as the dispatch read it before claiming it (see prendiLock);
    // none when the dispatch claimed no lock of the row's kind.
    std::optional<QString> msVarieLockPreso;
    int16_t miNonEseguito = 0;
    bool mbAvanzElab = false;

    QString msRsLockPadre, msRsLockOrd, msRsLockDdt, msRsLockFat, msRsLockMov, msRsLockMovRie;
    int16_t miAnnoPadre = 0;
    int32_t mlNumPadre = 0;
    int16_t miAnnoOrd = 0;
    int32_t mlNumOrd = 0;
    int16_t miAnnoDdt = 0;
    int32_t mlNumDdt = 0;
    int16_t miAnnoFat = 0;
    int32_t mlNumFat = 0;
    int16_t miAnnoDoc = 0;  // the document the duplication step took from its row
    int32_t mlNumDoc = 0;

private:
    struct Attesa {
        QString utente;
        std::optional<QString> stato;  // none: the stage is not checked
    };
    bool rileggi(QString &chiave, const QString &tipo, const QString &psGestione, const QString &condizioni,
                 const QString &messaggio, const Attesa &attesa);
    bool rileggiPadre(const QString &psGestione);
    bool rileggiFiglio(QString &chiave, const QString &tipo, const QString &psGestione, int16_t &anno,
                       int32_t &numero, const QString &messaggio);
    bool chiediPerAltroUtente();
    // The lock the row stands for, when it is of the window's kind, and its movement's lock.
    struct ChiaveLock {
        QString tipo;
        int16_t anno = 0;
        int32_t numero = 0;
    };
    std::optional<ChiaveLock> lockDellaRiga() const;
    std::optional<ChiaveLock> lockDelMovimento() const;
    bool rigaInVita();
    bool prendiLock(const QString &tipo, int16_t anno, int32_t numero, QString *varieLetta);
    bool prendiLockRiga();
    // A step refused: the locks claimed for it go back exactly as they were read.
    void restituisciLockPresi();

    const ConfigRipristino *m_config;
    CelleRiga m_celle;
    // The liveness mark of the Elabora of one row: the locks the row stands for carry it while
    // their recovery is under way, and the locks its step takes carry it too.
    std::unique_ptr<MarcaLockRun> m_marcaRiga;
    // The locks the row's work claimed, each with its Varie as read before the claim.
    struct LockPreso {
        ChiaveLock chiave;
        Variant varieLetta;
    };
    QList<LockPreso> m_lockPresi;
};
