// Commitment updates of single fulfilment lines: the fulfilment engines move the committed or
// ordered progressives of a line's article as the line is fulfilled, settled or created from
// another document, and explode its bill of materials into the components' commitments. Also
// the amounts of a line net of VAT with its unit value. As with the order rows, nothing here
// traps an error: a failure, the components' included, reaches the calling engine, whose
// transaction for the line then rolls back.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>

#include "platform/variant.h"

class scDbRs;

// Adds (pbTogli False) or takes off one line's quantity and values from the progressives of its
// article, warehouse and levels (empty = "~ç~") of the years the order posting moves for a line of
// year piAnno: piAnno up to the working year for a line of the working year or before, piAnno and
// every later year for a line after it (PostaSuiProgressivi); through a recordset manager of its
// own. pbFornitori posts the supplier-order columns, else the customer commitments; pbCrea creates
// the row of piAnno when no row of those years matches at all. The values always move with the
// quantity, whatever it comes to, so that a row holds the sum of the open rows as the recompute
// adds them up.
// The figures moved are those the order posting and the recompute give for the line: taking off,
// what the line committed before the movement less what it commits after it (nothing once the
// movement settles it or fulfils its quantity); adding, what the part added stands for. With a
// pack factor above 0 (pvFatCon) the quantities given are in the line's unit and each remainder
// is turned into stock units once; without one they are taken as they are. Values are net of VAT
// whenever psPrezziIvati is "S", whatever the kind psTipoIva of the VAT code. A line without
// levels of an article with sizes moves nothing when the company manages levels: the recompute
// counts such an article by its level rows only.
// pbChiusaPrima (taking off): the line was closed ("E") before this movement and committed
// nothing then; a movement that closes it again moves nothing, one that leaves it open puts its
// remainder back on as the order posting adds a row (on the same years, the rows of the working
// year and of piAnno made when missing).
// The components of a bill of materials (bills in use, a components causal, a line without
// levels of an article the recompute explodes: a bill of its own and no size group) move the same
// way, from what the recompute gives them for the line before this movement to what it gives
// after it, both worked out from pvQtaEvasaPrec and pvQtaOra: pvQtaEvasa is not read.
void AggProgrImpegni(bool pbTogli, int16_t piAnno, const QString &psMagazzino, const QString &psArticolo,
                     const QString &psLivello1, const QString &psLivello2, const Variant &pvQta,
                     const Variant &pvQtaEvasa, const Variant &pvQtaEvasaPrec, const Variant &pvQtaOra,
                     const Variant &pvValEuro, const Variant &pvValLire, const QString &psASaldo, bool pbResiduo,
                     const QString &psTipoIva, const Variant &pvAliquota, const QString &psPrezziIvati,
                     const QString &psArtMag, const QString &psCarScar, const QString &psCauDiBa,
                     const QString &psMagComp, bool pbFornitori, bool pbCrea, const Variant &pvFatCon = Variant(),
                     bool pbChiusaPrima = false);

// The same, called with the caller's recordset manager, key and reuse flag, which it leaves as
// they are: the progressive rows are changed by one statement (PostaSuiProgressivi).
void AggProgrArtOrd(bool pbTogli, int16_t piAnno, const QString &psMagazzino, const QString &psArticolo,
                    const QString &psLivello1, const QString &psLivello2, const Variant &pvQta,
                    const Variant &pvQtaEvasa, const Variant &pvQtaEvasaPrec, const Variant &pvQtaOra,
                    const Variant &pvValEuro, const Variant &pvValLire, const QString &psASaldo, bool pbResiduo,
                    const QString &psTipoIva, const Variant &pvAliquota, const QString &psPrezziIvati,
                    const QString &psArtMag, const QString &psCarScar, scDbRs &poRs, QString &psRsProg,
                    const QString &psCauDiBa, const QString &psMagComp, bool pbFornitori, bool pbCrea,
                    bool pbRiusaRs, const Variant &pvFatCon = Variant(), bool pbChiusaPrima = false);

// Posts to each final component of psArticolo's bill its quantity for the parent quantity X less
// its quantity for Y (each exploded as the recompute explodes a remainder): X is pvQtaEvasaPrec,
// Y pvQtaEvasa, or pvQta when taking off a settled line at the first level. Always 0: a failure
// raises, a bill that contains itself too.
int16_t EsplodiDistBaseImp(bool pbTogli, const QString &psASaldo, bool pbResiduo, int16_t piAnno,
                           const QString &psArticolo, const Variant &pvQtaEvasa, const Variant &pvQtaEvasaPrec,
                           const Variant &pvQta, const QString &psMagComp, bool pbCrea, bool pbSottoLivello);

// Adds pcQta to the customer commitment of the component's row without levels of the years the
// order posting moves for a line of year piAnno (as AggProgrImpegni). Always 0; failures raise.
int16_t AggImpCliComp(bool pbTogli, int16_t piAnno, const QString &psArticolo, Currency pcQta,
                      const QString &psMagazzino, bool pbCrea);

// A quantity of an order row in stock units, as the order posting, the fulfilment updates and
// the recompute count it: the quantity at four decimals times the row's conversion factor when
// that is above 0, the exact product rounded once to four decimals, a half away from zero.
Variant QtaInMagazzino(const Variant &pvQta, const Variant &pvFatCon);

// The quantity a pick takes off an order line (or level) of quantity pvQtaRiga: the smaller of
// its remainder and the quantity asked for, the remainder when nothing was asked (an automatic
// run). On a return line (a negative quantity) asked for 0 or less, the one nearer zero: a pick
// of -1 on a return of -2 takes -1 and leaves the other piece to return, as the document line
// carries -1; a pick of -3 takes the -2 left.
Variant QtaPresa(const Variant &pvQtaRiga, const Variant &pvResiduo, const Variant &pvRichiesta);

// True when a line (or level) of quantity `qta` with `evasa` fulfilled is fulfilled to its
// quantity: at least its quantity, or on a return line (a negative quantity) at least as far
// below zero. A return of -2 with -1 returned is still open.
inline bool QtaRaggiunta(double qta, double evasa) { return qta < 0 ? evasa <= qta : evasa >= qta; }
inline bool QtaRaggiunta(Currency qta, Currency evasa) { return qta < Currency{} ? evasa <= qta : evasa >= qta; }

// The state of an order line (or level) of quantity `qta` left with `evasa` fulfilled by a pick
// (`saldo`: closed by it): closed ("E") when closed or fulfilled to its quantity, in part ("P")
// while something of it is fulfilled, and open (Null) when nothing is, as a pick of 0 that a
// recovery finishes leaves it.
inline Variant StatoDopoPresa(bool saldo, double qta, double evasa)
{
    if (saldo || QtaRaggiunta(qta, evasa))
        return Variant(QStringLiteral("E"));
    return evasa > 1e-9 || evasa < -1e-9 ? Variant(QStringLiteral("P")) : Variant::null();
}

// The fulfilled quantity of a line (or level) of quantity `qta` as it counts: `evasa` kept
// between zero and the line's quantity. A line saved again below what was already fulfilled (a
// return of -2 with -3 back, a line of 2 with 3 delivered) counts as fulfilled to its quantity,
// so that what is left of it is never of the other sign: a return line never ships goods out,
// a line never takes goods back, and neither commits beyond itself. A line of no quantity,
// which carries a value only, is counted as it stands.
inline double QtaEvasaContata(double qta, double evasa)
{
    if (qta == 0)
        return evasa;
    return qta < 0 ? std::clamp(evasa, qta, 0.0) : std::clamp(evasa, 0.0, qta);
}
inline Currency QtaEvasaContata(Currency qta, Currency evasa)
{
    const Currency zero{};
    if (qta == zero)
        return evasa;
    return qta < zero ? std::clamp(evasa, qta, zero) : std::clamp(evasa, zero, qta);
}

// The fulfilled quantity a movement of a line (or level) of quantity `qta` adds to: what was
// fulfilled on the other side of zero from the line's quantity counts for nothing (a level of 2
// with 1 delivered saved again as a return of -1 has its -1 to take back, as the order posting and
// the recompute count it), so the movement starts that side afresh from 0, and a line taken back
// to its quantity is closed instead of showing the whole return open again; on the line's side
// the fulfilled quantity stays as it stands (beyond the quantity too).
inline double QtaEvasaDiPartenza(double qta, double evasa)
{
    return (qta < 0 && evasa > 0) || (qta > 0 && evasa < 0) ? 0.0 : evasa;
}
inline Currency QtaEvasaDiPartenza(Currency qta, Currency evasa)
{
    const Currency zero{};
    return (qta < zero && evasa > zero) || (qta > zero && evasa < zero) ? zero : evasa;
}

// What is left to fulfil of a line (or level): its quantity less its fulfilled quantity as it
// counts, of the line's sign or zero (a line of no quantity: as it stands).
inline double QtaAperta(double qta, double evasa) { return qta - QtaEvasaContata(qta, evasa); }
inline Currency QtaAperta(Currency qta, Currency evasa) { return qta - QtaEvasaContata(qta, evasa); }

// True for a line (or level) with a quantity and nothing left of it: a pick of it moves nothing
// (a line of no quantity still carries its value, and is not one).
inline bool NullaDaEvadere(double qta, double evasa) { return qta != 0 && QtaAperta(qta, evasa) == 0; }

// The same test as an SQL condition on the row of table (or alias) `psTab`.
QString SqlNullaDaEvadere(const QString &psTab);

// A line's amount, Lira and Euro amounts net of VAT (separated only for VAT kinds "0" and "1" when
// the prices include VAT) and its unit value, truncated to piNumDecUnit decimals.
void ScorporaRigaCorr(const Variant &pvQta, const QString &psTipoIva, const Variant &pvAliquota,
                      const QString &psPrezziIvati, int piNumDec, int piNumDecUnit, const Variant &pvValUnitario,
                      const Variant &pvImporto, const Variant &pvImportoLire, const Variant &pvImportoEuro,
                      Variant &pvUnitNetto, Variant &pvImportoNetto, Variant &pvLireNetto, Variant &pvEuroNetto);
