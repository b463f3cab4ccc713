#include "orderload/salva_ordine.h"

#include "commitments/impegni.h"
#include "documents/doc_app.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "startup/avvio_globali.h"

namespace {

// The order loading works on the sales-order family whatever the globals named before.
struct TabelleOrdiniVendita {
    QString tipo = gsTipoDoc, tes = gsTabTes, dett = gsTabDett, liv = gsTabLiv, dettApp = gsTabDettApp,
            livApp = gsTabLivApp;
    TabelleOrdiniVendita()
    {
        gsTipoDoc = QStringLiteral("O");
        gsTabTes = QStringLiteral("OrdVenTest");
        gsTabDett = QStringLiteral("OrdVenDett");
        gsTabLiv = QStringLiteral("OrdVenLiv");
        gsTabDettApp = QStringLiteral("OrdVenDettApp");
        gsTabLivApp = QStringLiteral("OrdVenLivApp");
    }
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

bool SalvaOrdineDaAppoggio(int16_t piAnno, int32_t plNumRif, QString &psRecLock)
{
    TabelleOrdiniVendita tabelle;
    return AggiornaDocDaApp(piAnno, plNumRif, true, true, psRecLock, true);
}

void RimuoviOrdineCaricato(int16_t piAnno, int32_t plNumRif)
{
    TabelleOrdiniVendita tabelle;
    // Rows a save had already moved into the real tables: their commitments come off with them,
    // levels first (their query reads the lines).
    scDbRs rs;
    for (const char *tipo : {"L", "D"}) {
        QString righe, tes;
        int16_t errore = -2;
        const int32_t esito = DisaggiornaImpegni(piAnno, plNumRif, rs, righe, QLatin1String(tipo), false, tes, true,
                                                 QStringLiteral("I"), errore);
        rs.ChiudiTutti();
        if (esito != 0)
            throw VbError(esito, QStringLiteral("Impossibile togliere dagli impegni l'ordine %1/%2 in caricamento")
                                     .arg(piAnno)
                                     .arg(plNumRif));
    }
    CancRigheAppDoc(piAnno, plNumRif, QStringLiteral("OrdVenDettApp"), QStringLiteral("OrdVenLivApp"), true);
}
