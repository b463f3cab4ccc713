// The commitment posting of a whole order: its rows are added to (AggiornaImpegni) or taken off
// (DisaggiornaImpegni) the committed and ordered progressives one row at a time, each row in a
// transaction of its own with the retry on row conflicts. Callers post the level rows ("L")
// before the detail rows ("D"): the level query filters on the detail rows. The tables are those
// of the order-table globals (gsTabTes, gsTabDett, gsTabLiv, gsTabDettApp, gsTabLivApp).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/variant.h"

class AvanzElab;
class scDbRs;

// The progress controller of the commitment posting, created on first use.
extern std::unique_ptr<AvanzElab> goInElabOrd;
AvanzElab &CreaInElabOrd();

// Posts the order's rows of the kind. With pbDaApp the rows come from the staging tables: each
// one is copied into the real table and removed from staging in its transaction; otherwise the
// real rows are marked psFlagStato (with pbSoloI only those whose detail row is marked "I").
// psRsTes / psRsRighe: keys on poRs of the header and of the rows; empty ones are opened here
// (the header key is written back and left open; rows opened here are closed and the key
// emptied). piErrore: -2 stops at the first error other than a row conflict (returned here too),
// 0 shows each in frmErrAggOrd and goes on, any other value goes on silently.
// 0 when every row was processed, else an error number.
int32_t AggiornaImpegni(int16_t piAnno, int32_t plNumRif, scDbRs &poRs, const QString &psTipoRiga, bool pbAvanzFrm,
                        QString &psRsTes, QString &psRsRighe, bool pbDaApp, const QString &psFlagStato,
                        int16_t &piErrore, bool pbSoloI = false);

// Takes the order's real rows of the kind off the progressives; with pbCancella deletes each row
// in the same transaction, otherwise marks it psFlagStato. The rows are opened here under a new
// key returned in psRsRighe and left open, as is the header.
int32_t DisaggiornaImpegni(int16_t piAnno, int32_t plNumRif, scDbRs &poRs, QString &psRsRighe,
                           const QString &psTipoRiga, bool pbAvanzFrm, QString &psRsTes, bool pbCancella,
                           const QString &psFlagStato, int16_t &piErrore);

// Posts ("A") or takes off ("D") in place what the order's open rows count, as the recompute
// counts them (the rows of a line not fulfilled, of an order not fulfilled), from the order's
// year on; the rows themselves are left as they are. plRigLiv above 0: that line and its levels
// only. Nothing is trapped and no transaction is begun: the caller holds the unit of work.
void ImpegniRigheAperte(const QString &psModo, int16_t piAnno, int32_t plNumRif, int32_t plRigLiv = 0);

// The bill-of-materials causal of the order's causal and that causal's components warehouse,
// as the posting of the order's rows reads them from its header (the order-table globals name
// it); both empty when the order, its causal or its bill-of-materials causal has none.
struct CausaleDistinta {
    QString causale, magazzino;
};
CausaleDistinta CausaleDistintaOrdine(int16_t piAnno, int32_t plNumRif);

// Opens the order header joined with its document type and causals when psRsTes is empty; 0, or
// the number of an error already shown.
int32_t ApriTestOrd(int16_t piAnno, int32_t plNumRif, scDbRs &poRs, QString &psRsTes);

// The statement of the order's detail rows ("D") or level rows (any other kind) with the article
// and VAT columns the posting reads; with pvFlagStato, only rows whose detail row has it.
QString PrepSqlRigheOrd(int16_t piAnno, int32_t plNumRif, const QString &psTipoRiga, const QString &psTabDett,
                        const QString &psTabLiv, const Variant &pvFlagStato = Variant::missing());
// A statement on the real row table of the kind that returns no row (to add rows to).
QString PrepSqlVuoto(const QString &psTipoRiga, const QString &psTabDett, const QString &psTabLiv);
