// What the line step of the sales fulfilment engine keeps while it works on one order: the
// target document, the numbers of its last row, the figures of the current line and the links
// of eco-fee lines to their articles. Private to the engine's line-step files.
#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "fulfilment/frame/colonne_riga.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/errors.h"
#include "platform/utillib.h"

struct scEvaOrdVen::StatoRighe {
    explicit StatoRighe(int16_t &righe) : righeCreate(righe) {}

    int16_t &righeCreate;
    bool ripri = false;
    bool trans = false;
    int32_t numDoc = 0;
    int16_t annoOrd = 0;
    int32_t numOrd = 0;
    int32_t ultRigDet = 0, ultRigLiv = 0;
    QString ordXmlGen;
    int numDec = 0, numDecGest = 0;

    // The current order line.
    double qtaOrd = 0, qtaDaEva = 0, qtaMin = 0;
    bool conRigaDoc = false;  // it has a document line (written now or found again)
    int32_t rigLivDoc = 0;    // that line's RigLiv
    Variant scontoTot;        // that line's discount text

    // The columns read of every line and level of the order's selection: by their full names,
    // the order line's, and the user's pick's.
    ColonneRiga colonne;
    ColonneRiga colonneDett{QStringLiteral("OrdVenDett.")};
    ColonneRiga colonneScelta{QStringLiteral("OrdVenEvaDett.")};
    // The columns the document line copies from the order line.
    ColonneRiga colonneDoc;

    // Eco-fee links: document RigLiv by order RigLiv, and fee lines still waiting for their
    // article (document RigLiv, order RigLiv of the article).
    std::vector<int32_t> mappaRaee;
    std::vector<std::pair<int32_t, int32_t>> attesaRaee;

    // One more document row: 16-bit like the caller's count, so the 32768th overflows.
    void conta()
    {
        if (righeCreate == INT16_MAX)
            throw VbError(6, QStringLiteral("Overflow"));
        ++righeCreate;
        if (ultRigDet == INT32_MAX || ultRigLiv == INT32_MAX)
            throw VbError(6, QStringLiteral("Overflow"));
        ++ultRigDet;
        ++ultRigLiv;
    }
};

// The rows of a document that come from line `riga` of the sales order (0: its reference rows).
inline QString SqlProvenienza(int16_t anno, int32_t num, const Variant &riga)
{
    return QStringLiteral("TipoProv = ") + UtilLib.SqlVal(QStringLiteral("O"), 8) + QStringLiteral(" AND AnnoRifProv = ") +
           UtilLib.SqlVal(anno, 2) + QStringLiteral(" AND NumRifProv = ") + UtilLib.SqlVal(num, 3) +
           QStringLiteral(" AND RigaRifProv = ") + UtilLib.SqlVal(riga, 3);
}

// A column of the user's selection row joined to the current line of a manual run; an
// automatic run's selection has none, and reads it empty.
inline Variant Selezione(scDbRs &rs, const QString &chiave, bool manuale, const char *campo)
{
    return manuale ? rs.LeggiCampoNull(chiave, QStringLiteral("OrdVenEvaDett.") + QLatin1String(campo)) : Variant();
}
