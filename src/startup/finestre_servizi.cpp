// The small services of the work windows: the program's message box, the error report of a
// window to the menu, the selection of a field's text, the lookup library's decoding hook, and
// what the utility library asks of the windows (showing a window in a mode, the busy test).
#include <QApplication>

#include "common/frm_lavoro.h"
#include "platform/menu/menu_client.h"
#include "platform/msgbox.h"
#include "platform/ui/controlli.h"
#include "platform/ui/finestre.h"
#include "platform/utillib.h"
#include "startup/chiusura.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_principale.h"
#include "startup/frm_conn.h"

namespace {

// A window's place in the busy test: it says so through its "obOccupata" property.
bool occupata(const QObject *finestra)
{
    return finestra && finestra->property("obOccupata").toBool();
}

}  // namespace

void MsgProgramma(const QString &prompt, const Variant &numeroBottoni, bool pbChiudi)
{
    ErroriIgnorati conn;
    conn([] { FrmConn::scaricaSeCaricata(); });
    try {
        const QList<QWidget *> finestre = Finestre::caricate();
        if (finestre.size() > 2)
            finestre.at(2)->show();
        else
            gfrmPrincipale()->show();
        MsgBox(prompt, numeroBottoni.isMissing() ? MsgBoxStile::Ok : UtilLib.ValInt(numeroBottoni));
        gfrmPrincipale()->hide();
        if (pbChiudi)
            ChiudiProgramma(0);
    } catch (const VbError &e) {
        GestErrFrm(e, Variant(prompt), Variant(int32_t(UtilLib.NumErrore(e.numero()))));
        ChiudiProgramma(0);
    }
}

void GestErrFrm(const VbError &corrente, const Variant &pvError, const Variant &pverr, const QString &psMsgAggPri,
                const QString &psMsgAggDop)
{
    Variant errore = pvError;
    if (errore.isMissing())
        errore = Variant(corrente.origine().isEmpty() ? corrente.descrizione() : corrente.origine());
    Variant numero = pverr;
    if (numero.isMissing())
        numero = Variant(int32_t(UtilLib.NumErrore(corrente.numero())));
    const QString testo =
        psMsgAggPri + QStringLiteral("Errore(") + numero.text() + QStringLiteral("): ") + errore.text() + psMsgAggDop;
    // The report is the last thing a failing handler does: a menu that cannot take it must not
    // turn the report itself into a second failure.
    ErroriIgnorati err;
    err([&testo] { menuClient().MsgMenu(QStringLiteral("MsgBox"), QStringLiteral("Tutti"), DatoMenu(testo)); });
    err([] { FrmConn::scaricaSeCaricata(); });
}

void GestErrFrm(const Variant &pvError, const Variant &pverr, const QString &psMsgAggPri, const QString &psMsgAggDop)
{
    GestErrFrm(VbError(0, QString()), pvError, pverr, psMsgAggPri, psMsgAggDop);
}

void SelezionaTesto()
{
    ErroriIgnorati err;
    err([] {
        QWidget *attivo = QApplication::focusWidget();
        if (attivo && Controlli::eCasellaTesto(attivo))
            Controlli::impostaSelezione(attivo, 0, int(Controlli::testo(attivo).size()));
    });
    err.clear();
}

bool PrepDecodPrg(const QString &, const QString &, Variant &, Variant &, Variant &pvSqlNoFiltro, Variant &, Variant &)
{
    if (pvSqlNoFiltro.isMissing())
        pvSqlNoFiltro = Variant(int32_t(113));
    return true;
}

long MostraFormFinestra(QObject *&finestra, int modo)
{
    auto *w = qobject_cast<QWidget *>(finestra);
    if (!w)
        return -1;
    switch (modo) {
    case 0: w->showNormal(); break;
    case 1: w->showMinimized(); break;
    case 2: w->showMaximized(); break;
    default: w->show(); break;
    }
    w->raise();
    w->activateWindow();
    return 0;
}

bool FormOccupateFinestre(const QList<QObject *> &finestre)
{
    for (const QObject *f : finestre)
        if (occupata(f))
            return true;
    return false;
}

void CollegaFinestreLavoro()
{
    // The program ends through the orderly close, not because its last visible window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    GanciFinestre::tornaAlChiamante = [](FrmLavoro &f, bool ritorna) { TornaAlChiamante(f, ritorna); };
    GanciFinestre::gestErrFrm = [](const VbError &e, const QString &prima, const QString &dopo) {
        GestErrFrm(e, Variant::missing(), Variant::missing(), prima, dopo);
    };
    UtilLib.agganci.mostraForm = MostraFormFinestra;
    UtilLib.agganci.formOccupate = FormOccupateFinestre;
}
