// Saved run parameters: the public members of a fulfilment engine saved per user and engine in
// AppoggioTemp when a run starts, reloaded by a recovery step and deleted when the run is over.
// One row per member (kind 1 text, 2 number, 3 date), then the exchange rates as pairs of rows
// "ogCambiMon"/"ogCambiVal" followed by 001, 002 and so on. Each engine lists its members.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/listar.h"
#include "platform/variant.h"

class scDbRs;

namespace TipoAppoggio {
constexpr int16_t Testo = 1;
constexpr int16_t Numero = 2;
constexpr int16_t Data = 3;
}  // namespace TipoAppoggio

// The no-date value: what a date member without a saved row holds.
VbDate DataVuotaAppoggio();

// Writes one row: 0 done, 1 failed (nothing shown).
int16_t InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                          const Variant &pvValore, int16_t piTipo);
// The value saved under the key, or the kind's default ("", 0, 01/01/100) when there is none.
// The user's rows stay open in prs under psChiave for the next read.
Variant LeggiAppoggioTemp(scDbRs &prs, QString &psChiave, const QString &psUtente, const QString &psPrg,
                          const QString &psIdCampo, int16_t piTipo);
// Deletes the user's rows of the engine: 0 done, 1 failed (after showing the error).
int16_t CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma);

// One saved member: its key, its kind, and how to read and set it. A member this program saves
// beyond the set the suite's other programs save (`facoltativo`) may be missing from a saved set:
// it then takes its recovery default, the kind's default (a flag false).
struct CampoSalvato {
    QString id;
    int16_t tipo;
    std::function<Variant()> leggi;
    std::function<void(const Variant &)> scrivi;
    bool facoltativo = false;
};
// The same member, allowed to be missing from a saved set.
CampoSalvato Facoltativo(CampoSalvato c);

// Saved members of the usual kinds: texts, 16- and 32-bit whole numbers (empty reads as 0),
// flags (saved as numbers) and values kept as they are (dates or empty).
CampoSalvato CampoTesto(const char *id, QString &m);
CampoSalvato CampoIntero(const char *id, int16_t &m);
CampoSalvato CampoLungo(const char *id, int32_t &m);
CampoSalvato CampoBooleano(const char *id, bool &m);
CampoSalvato CampoVariante(const char *id, Variant &m);
// A date member, saved as a date and read back as the empty date when nothing was saved.
CampoSalvato CampoData(const char *id, VbDate &m);

// The key of the row that keeps, beside the members, the liveness mark of the run that saved
// them (written only by a run that marks itself, see MarcaLockRun): while that run is alive, its
// rows are its work in progress, not leftovers of an interrupted run.
extern const QString IdCampoMarcaRun;
// Whether the run that saved the user's rows of the engine is still alive, told by the mark it
// saved with them. False when no mark was saved or its run has ended.
bool RunDiAppoggioInVita(const QString &psUtente, const QString &psProgramma);
// The same in two steps: the mark saved with the user's rows (empty when none), and whether the
// run that saved that mark is alive.
QString MarcaDiAppoggio(const QString &psUtente, const QString &psProgramma);
bool MarcaDiAppoggioInVita(const QString &psMarca);

// Saves the members, then the rates, under the user, with the liveness mark of the run under way
// when it marks itself: 0 when every row was written; otherwise 1, after one message (with
// pbElencaCampi, naming the keys that were not written).
int16_t CreaAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QList<CampoSalvato> &campi,
                         const ListarColl &cambi, bool pbElencaCampi = false);
// The keys of the members that have no saved row of the user and engine, in the list's order,
// optional members left out; none when the user has no rows of the engine at all (nothing saved,
// nothing incomplete).
QStringList CampiAppoggioMancanti(const QString &psUtente, const QString &psProgramma,
                                  const QList<CampoSalvato> &campi);
// Before a recovery reloads them: true when every member but the optional ones has its saved
// row; otherwise false, after a message naming the missing keys.
bool AppoggioCompletoPerRipristino(const QString &psUtente, const QString &psProgramma,
                                   const QList<CampoSalvato> &campi);
// Reloads the members and adds the saved rates to cambi. Always 0.
int16_t ImportaAppoggioTemp(scDbRs &prs, QString &psChiave, const QString &psUtente, const QString &psProgramma,
                            const QList<CampoSalvato> &campi, ListarColl &cambi);
