#include "movements/frm_err_agg_mov.h"

#include <QPointer>

namespace {

QPointer<FrmErrAggMov> &aperta()
{
    static QPointer<FrmErrAggMov> f;
    return f;
}

// Design positions in twips of the value fields and the captions beside them.
constexpr PostoErrAgg kCampi[] = {
    {10, 1980, 180, 855, "Movimento Numero:"}, {20, 5820, 180, 1095, "Del:"},
    {30, 1980, 540, 555, "Causale:"},          {40, 1980, 900, 1155, "Unità da: "},
    {50, 5820, 900, 1155, "Unità a: "},        {60, 1980, 1320, 675, "Listino:"},
    {70, 5820, 1380, 675, "Moneta:"},          {80, 7680, 1320, 1095, "Cambio:"},
    {90, 1980, 1800, 2355, "Articolo"},        {100, 1980, 2220, 2355, "Quantità"},
    {110, 5760, 2280, 2355, "Prezzo"},         {120, 5760, 2640, 2355, "Importo"},
    {130, 1980, 3180, 2355, "Qta agg magaz."}, {140, 5760, 3240, 2355, "Prezzo In Lire"},
    {150, 5760, 3600, 2355, "Prezzo in Euro"},
};

}  // namespace

// Unlike the order window, the message here is drawn in the value fields' blue.
FrmErrAggMov::FrmErrAggMov() : FrmErrAgg(QStringLiteral("frmErrAggMov"), kCampi, true) {}

FrmErrAggMov *FrmErrAggMov::corrente() { return aperta(); }

void FrmErrAggMov::mostra(const DatiErrAggMov &dati)
{
    auto *f = new FrmErrAggMov;
    aperta() = f;
    f->mostraModale(dati);
    delete f;
}

void InstallaFrmErrAggMov() { impostaGestoreErrAggMov(&FrmErrAggMov::mostra); }
