#include "startup/chiusura.h"

#include "startup/frm_principale.h"

namespace GanciChiusura {
std::function<void()> rilasciaDbDao;
std::function<void()> rilasciaDbConn;
std::function<void()> fineProgramma;
}  // namespace GanciChiusura

void ChiudiProgramma(short) {}
void ChiudiPrgModo(short modo) { ChiudiProgramma(modo); }
bool ChiudiPrg()
{
    gfrmPrincipale()->oiChiudi = 0;
    gfrmPrincipale()->timChiudi->start();
    return true;
}
bool ProvaChiusura(short &piChiudi)
{
    piChiudi = 0;
    return true;
}
bool ChiudiTutteFrm() { return ChiudiFrmAperte(); }
bool ChiudiFrmAperte() { return false; }
bool ChiudiAiuti(const QString &) { return true; }
void RilasciaOggetti() { RilasciaGlobali(); }
void RilasciaGlobali() {}
void RilasciaSeRichiesto(bool rilascia)
{
    if (rilascia)
        RilasciaOggetti();
}
bool passoChiusuraInCorso() { return false; }
