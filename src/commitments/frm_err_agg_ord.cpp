/*
 * Shows a failed order row in a modal window laid out from a table of field positions. The window
 * lives only for one call of mostra, and the QPointer that corrente reads turns null by itself
 * when the window is deleted.
 */
#include "commitments/frm_err_agg_ord.h"

#include <QPointer>

namespace {

QPointer<FrmErrAggOrd> &aperta()
{
    static QPointer<FrmErrAggOrd> f;
    return f;
}

// Design positions in twips of the value fields and the captions beside them.
constexpr PostoErrAgg kCampi[] = {
    {10, 1980, 180, 855, "Ordine Numero:"}, {20, 5820, 180, 1095, "Del:"},
    {30, 1980, 540, 5955, "Cliente:"},       {60, 1980, 1320, 675, "Listino:"},
    {70, 5820, 1380, 675, "Moneta:"},        {80, 7680, 1320, 1095, "Cambio:"},
    {90, 1980, 1800, 2355, "Articolo"},      {100, 1980, 2220, 2355, "Quantità"},
    {120, 5760, 2640, 2355, "Importo"},      {140, 5760, 3240, 2355, "Prezzo In Lire"},
    {150, 5760, 3600, 2355, "Prezzo in Euro"},
};

}  // namespace

FrmErrAggOrd::FrmErrAggOrd() : FrmErrAgg(QStringLiteral("frmErrAggOrd"), kCampi, false) {}

FrmErrAggOrd *FrmErrAggOrd::corrente() { return aperta(); }

void FrmErrAggOrd::mostra(const DatiErrAggOrd &dati)
{
    auto *f = new FrmErrAggOrd;
    // Set before mostraModale, which does not return until the window is dismissed.
    aperta() = f;
    f->mostraModale(dati);
    delete f;
}

void InstallaFrmErrAggOrd() { impostaGestoreErrAggOrd(&FrmErrAggOrd::mostra); }
