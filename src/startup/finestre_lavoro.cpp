#include "startup/finestre_lavoro.h"

QPointer<FrmLavoro> gfrmRicalcOrd;
QPointer<FrmLavoro> gfrmCancOrdAcq;
QPointer<FrmLavoro> gfrmCancOrdPrev;
QPointer<FrmLavoro> gfrmUnLockOrdVen;
QPointer<FrmLavoro> gfrmUnLockPrev;
QPointer<FrmLavoro> gfrmUnLockOrdAcq;
QPointer<FrmLavoro> gfrmRicalcAcq;
QPointer<FrmLavoro> gfrmCaricOrd;

void RegistraFinestraLavoro(const QString &, CreaFinestraLavoro) {}
void DistruggiFinestreLavoro() {}
void ApriFrmDaNome(const QString &, bool, const QString &, const QString &, const QString &, const QString &) {}
bool AttivaFrm(QPointer<FrmLavoro> &, const QString &, bool, const QString &, const QString &, const QString &,
               const QString &)
{
    return false;
}
void TornaAlChiamante(FrmLavoro &, bool) {}
void PassaMenu(const QString &, const QString &, const QString &) {}
void TornaAlMenu() {}
void AttivaMenu() {}
void MsgProgramma(const QString &, const Variant &, bool) {}
void GestErrFrm(const VbError &, const Variant &, const Variant &, const QString &, const QString &) {}
void GestErrFrm(const Variant &, const Variant &, const QString &, const QString &) {}
void SelezionaTesto() {}
bool PrepDecodPrg(const QString &, const QString &, Variant &, Variant &, Variant &pvSqlNoFiltro, Variant &, Variant &)
{
    if (pvSqlNoFiltro.isMissing())
        pvSqlNoFiltro = Variant(int32_t(113));
    return true;
}
void CollegaFinestreLavoro() {}
