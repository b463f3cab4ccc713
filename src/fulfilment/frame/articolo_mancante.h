// Order lines whose article is not in the article master: a fulfilment cannot write them
// right (no stock row, no release of the commitment or ordered quantity, which the recompute
// counts), so it refuses them, lists them in the run's errors and leaves them open.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/variant.h"

struct FamigliaOrdini;

// True for an article ("A") or valued ("M") line that names an article the master does not
// have. `pvArtMag` is the master's stock flag as the line's selection joined it: a line
// whose join found the article is never looked up again.
bool RigaConArticoloMancante(const Variant &pvTipoRiga, const Variant &pvArticolo, const Variant &pvArtMag);

// Whether an open article or valued line of the order names an article the master lacks.
bool OrdineConArticoliMancanti(const FamigliaOrdini &f, int16_t piAnno, int32_t plNumRif);

// The line and its levels are given back as free (run flag "0"), untouched otherwise.
void LasciaRigaAperta(const FamigliaOrdini &f, const Variant &pvAnno, const Variant &pvNumRif, const Variant &pvRigLiv);

// The run's error text for such a line; `psEsito` tells what was left undone.
QString ErroreArticoloMancante(const QString &psDocumento, const Variant &pvAnno, const Variant &pvNumRif,
                               const Variant &pvRigDet, const Variant &pvArticolo,
                               const QString &psEsito = QStringLiteral("riga non evasa"));

// The error texts of the lines of a line selection (`psSelezione`, whose rows carry the line
// table's columns under `psTabDett` and `Articoli.ArtMag`) that name an article the master
// lacks, one per line.
QStringList ErroriArticoliMancanti(const QString &psSelezione, const QString &psTabDett, const QString &psDocumento,
                                   const QString &psEsito);
