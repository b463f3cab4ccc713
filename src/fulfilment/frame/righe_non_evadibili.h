// Order lines a fulfilment cannot write right, which it refuses, lists in the run's errors and
// leaves open: a line whose article is not in the article master (no stock row, no release of
// the commitment or ordered quantity, which the recompute counts, could be written for it), and
// a line whose quantity or amounts are past what the program keeps exactly.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/variant.h"

class scDbRs;
struct FamigliaOrdini;

// True for an article line ("A") that names an article the master does not have; a valued
// line without stock ("M") never is one. `pvArtMag` is the master's stock flag as the line's
// selection joined it: a line whose join found the article is never looked up again.
bool RigaConArticoloMancante(const Variant &pvTipoRiga, const Variant &pvArticolo, const Variant &pvArtMag);

// Whether an open article line ("A") of the order names an article the master lacks.
bool OrdineConArticoliMancanti(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);

// The line and its levels are given back as free (run flag "0"), untouched otherwise.
void LasciaRigaAperta(const FamigliaOrdini &f, const Variant &pvAnno, const Variant &pvNumRif, const Variant &pvRigLiv);

// The run's error for the current row of the line selection `psRs` (rows carrying the columns
// of the family's line, level and pick tables and `Articoli.ArtMag`), empty when the line can
// be fulfilled. `psDocumento` names the order's kind ("Ordine", "Acquisti"), `psEsito` what
// is left undone. Without `pbArticoli` the article is not looked at: a run that releases no
// commitment or ordered quantity (quotes) writes the line as it is.
QString ErroreRigaNonEvadibile(scDbRs &prs, const QString &psRs, const FamigliaOrdini &f, const QString &psDocumento,
                               const QString &psEsito, bool pbArticoli = true);

// The errors of the lines of a line selection (the statement `psSelezione`), one per line.
QStringList ErroriRigheNonEvadibili(const QString &psSelezione, const FamigliaOrdini &f, const QString &psDocumento,
                                    const QString &psEsito, bool pbArticoli = true);
