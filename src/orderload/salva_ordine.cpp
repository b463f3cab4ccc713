#include "orderload/salva_ordine.h"

#include "documents/doc_app.h"
#include "startup/avvio_globali.h"

namespace {

// The order loading works on the sales-order family whatever the globals named before.
struct TabelleOrdiniVendita {
    QString tipo = gsTipoDoc, tes = gsTabTes, dett = gsTabDett, liv = gsTabLiv, dettApp = gsTabDettApp,
            livApp = gsTabLivApp;
    TabelleOrdiniVendita() { ImpostaTabelleOrdiniVendita(); }
    ~TabelleOrdiniVendita()
    {
        gsTipoDoc = tipo;
        gsTabTes = tes;
        gsTabDett = dett;
        gsTabLiv = liv;
        gsTabDettApp = dettApp;
        gsTabLivApp = livApp;
    }
};

}  // namespace

bool SalvaOrdineDaAppoggio(int16_t piAnno, int32_t plNumRif, QString &psRecLock, long *plErrore)
{
    TabelleOrdiniVendita tabelle;
    return AggiornaDocDaApp(piAnno, plNumRif, true, true, psRecLock, true, plErrore);
}

void RimuoviOrdineCaricato(int16_t piAnno, int32_t plNumRif)
{
    TabelleOrdiniVendita tabelle;
    // Rows a save had already moved into the real tables go with their commitments, then the
    // staged ones.
    TogliRigheDocConImpegni(piAnno, plNumRif);
}
