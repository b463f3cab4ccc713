// The engine's object and the personal settings its line steps read.
#include "fulfilment/quotes/eva_prev.h"

#include "platform/utillib.h"
#include "programma/parametri_azienda.h"

scEvaPrev::scEvaPrev() = default;
scEvaPrev::~scEvaPrev() = default;

scDbRs &scEvaPrev::recs()
{
    if (!mgRecs)
        mgRecs = std::make_unique<scDbRs>();
    return *mgRecs;
}

void scEvaPrev::LeggiImpostazioniRighe()
{
    // A recovery step has no full run to set these: without them the pack rule would divide by
    // zero and the long descriptions would not follow the target type.
    if (mbImpostazioniLette || mdDivPezziConf != 0)
        return;
    mdDivPezziConf = UtilLib.ValDbl(LeggiPersonal(QStringLiteral("Articoli"), QStringLiteral("DivPezziConf"),
                                                  Variant(QStringLiteral("1"))));
    if (mdDivPezziConf == 0)
        mdDivPezziConf = 1;
    mbStDesLunDaDoc = LeggiPersonal(QStringLiteral("EvasionePrev"), QStringLiteral("StDesLunDaDoc"),
                                    Variant(QStringLiteral("N")))
                          .text()
                          .compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    mbImpostazioniLette = true;
}
