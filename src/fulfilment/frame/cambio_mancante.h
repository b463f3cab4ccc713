// An order in a currency whose rate the run must be given (neither the Lira nor the Euro, and
// not marked "S" in `Monete.Cee`, whose orders carry their own rate) and the run was given none:
// its document or movement would carry rate 0, and none of its lines could be converted. A run
// refuses such an order whole before anything of it is written, lists it among its errors and
// leaves it as it was; a recovery that meets a header at rate 0 in such a currency, left by a
// run that did not refuse it, undoes that header instead of trying the lines again for ever, or,
// for a movement that already holds rows of the order's lines, gives it the rate they were
// worked at so that it can be finished. An order in a currency that takes its rate from the order
// ("S") and holding none is refused the same way: its document or movement would carry rate 0
// just the same.
#pragma once

#include <QString>
#include <cstdint>

class ListarColl;
class scDbRs;
class Variant;
struct FamigliaOrdini;

// Whether the currency takes its rate from the run's rates: every currency but the Lira, the Euro
// and one marked "S" in `Monete.Cee` (`pvCee`, no value without a row of the table). `pvMoneta` is
// the header's own code: an empty or Null code and a code the table does not hold take the run's
// rate as any other, and the run holds none for them.
bool CambioDalRun(const Variant &pvMoneta, const Variant &pvCee);

// Whether the currency takes its rate from the order: a row of the currency table, neither the
// Lira nor the Euro, and `pvCee` "S". An order of it holding no rate would give its document or
// movement rate 0, and no conversion of it, by the run or a recovery, could be done.
bool CambioDallOrdine(const Variant &pvMonetaTabella, const Variant &pvCee);

// Whether a rate is missing: no value, an empty text or 0.
bool CambioAssente(const Variant &pvCambio);

// The run's error for the order at the current row of `psRsTes` (the family's header columns
// Anno, NumRif, Moneta and Cambio, and `Monete.Moneta` and `Monete.Cee`), empty when its
// currency needs no rate, or `pgCambi` holds one for a currency that takes it from the run, or
// the order holds one for a currency that takes it from the order, or the header is gone (a pick
// of an order deleted since, which the run passes over). `psDocumento` names the
// order's kind ("Ordine", "Preventivo", "Acquisti"), `psEsito` what is left undone.
QString ErroreCambioMancante(scDbRs &prs, const QString &psRsTes, const FamigliaOrdini &f, const ListarColl &pgCambi,
                             const QString &psDocumento, const QString &psEsito);

struct DocumentiRun;

// A document the run of the user created at rate 0, in a currency whose rate the run was to be
// given, that already holds lines of the order (year, number) of `famiglia` (a build that did not
// refuse such an order wrote them): no recovery of its remaining lines can convert at rate 0, and
// it cannot be undone without losing what the written lines did to the order. Its header takes
// the order's own rate, as a movement's does, and the document is finished as any interrupted
// one. False, and nothing written, when it is not such a document or the order holds no rate.
bool CambioDocDaOrdine(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                       const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd);

// Undoes the rows such a document holds of the order (year, number) of `famiglia`, in one unit:
// what the order's open lines commit comes off, the quantities its lines and levels took
// (QtaProv) are given back, with their state ("P" while some is still fulfilled, none otherwise)
// and the run's marks ("0"), their open lines commit again, and the document's rows and level
// rows of the order go (for a sales order made from quotes, what its lines committed comes off
// first). The header, then without lines, is the caller's (AnnullaDocSenzaCambio).
void AnnullaRigheDocSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif,
                                const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd);

// The message of an order (or quote) a recovery undid for its currency: "Ordine" or "Preventivo"
// after the family, the order's number, year and currency, as the run's error names it.
QString MsgOrdineSenzaCambio(const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd);

// Undoes such a document for the order (year, number) of `famiglia` that made it, as if the run
// had refused the order: in one unit the document's rows but another order's go and the run's marks on the order's
// lines and levels ("4") are given back ("0"); then the header goes as one without lines
// (LasciaDocSenzaRighe), with its charge rows, the user's journal rows naming it and the run's
// lock on it. The order's own lock is the caller's to release.
void AnnullaDocSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                           const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd);

// The recovery's end of a document (year, number) of `doc` the run of the user created at rate
// 0, in a currency whose rate the run was to be given, for the order (year, number) of
// `famiglia`, when no rate can ever finish it: a header with no line that came from a line of an
// order or quote (at most reference rows), or one that already holds the order's lines while the
// order holds no rate either (an older build copied whole lines into it at the order's rate 0).
// It is undone as the run refuses such an order: the order's rows first
// (AnnullaRigheDocSenzaCambio), then the header (AnnullaDocSenzaCambio). Answers whether it was;
// the caller tells the user (MsgOrdineSenzaCambio).
bool AnnullaSeSenzaCambio(const DocumentiRun &doc, int16_t piAnno, int32_t plNumRif, const QString &psUtenteRun,
                          const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd);

// Undoes the stock movement (year, number) the run of the user created for the order (year,
// number) of `famiglia` (its lock, of the family's program, names that order as the one it was
// made for), in a currency that takes its rate from the run, held at rate 0, when no rate can
// ever post it: it holds no row, posted or staged, that came from a line of an order, or it holds
// such rows staged (none posted) while the order holds no rate either (an older build staged
// whole lines into it at the order's rate 0). Undone as if the run had refused the order
// (AnnullaMovSenzaCambio). Answers whether it was; the caller releases its own hold of the
// movement's lock and tells the user (MsgOrdineSenzaCambio).
bool AnnullaMovSeSenzaCambio(int16_t piAnno, int32_t plNumReg, const QString &psUtenteRun,
                             const FamigliaOrdini &famiglia, int16_t piAnnoOrd, int32_t plNumOrd);

// Undoes such a movement in one unit: what the rows staged for the order's lines and levels took
// (their quantity; an open-ended order's run took none) is given back, with their state ("P"
// while some is still fulfilled, none otherwise) and the run's marks ("4", and "B" / "D" of lines
// and levels under way, to "0"), what the order's open lines commit or have on order is posted
// again, and the movement's staged rows, its header and its lock row go. A line of an article
// kept out of stock stages no row: what the sale gave it is recorded nowhere else and stays. The
// caller closes its own hold of the movement's lock; the order's lock is the caller's to release.
void AnnullaMovSenzaCambio(int16_t piAnno, int32_t plNumReg, const FamigliaOrdini &famiglia, int16_t piAnnoOrd,
                           int32_t plNumOrd);

// A movement the run of the user made for the order (year, number) of `famiglia` at rate 0, in a
// currency whose rate the run was to be given, into which rows of the order's lines were already
// staged or posted (by a build that did not refuse such an order) while the order holds a rate:
// those rows were worked at the order's own rate, in the units of work that also wrote what the order's lines got, so the
// movement cannot be undone without losing what it already did. Its header takes the order's
// rate, the rate of its rows, and the movement can be finished as any interrupted one. False,
// and nothing written, when it is not such a movement or the order holds no rate either.
bool CambioMovDaOrdine(int16_t piAnno, int32_t plNumReg, const QString &psUtenteRun, const FamigliaOrdini &famiglia,
                       int16_t piAnnoOrd, int32_t plNumOrd);
