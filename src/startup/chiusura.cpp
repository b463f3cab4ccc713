#include "startup/chiusura.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "common/frm_lavoro.h"
#include "platform/menu/menu_client.h"
#include "platform/msgbox.h"
#include "platform/ui/finestre.h"
#include "platform/utillib.h"
#include "startup/frm_principale.h"
#include "programma/globals.h"
#include "startup/menu_comandi.h"
#include "startup/frm_msg_com.h"

namespace GanciChiusura {
std::function<void()> rilasciaDbDao;
std::function<void()> rilasciaDbConn;
std::function<void()> rilasciaMenuComandi;
std::function<void()> fineProgramma;
}  // namespace GanciChiusura

namespace {

int g_passiInCorso = 0;

struct PassoInCorso {
    PassoInCorso() { ++g_passiInCorso; }
    ~PassoInCorso() { --g_passiInCorso; }
};

// The error the window system gives when a window is shown while a modal one is open.
constexpr long ErrFinestraModale = 401;

QList<QObject *> finestreCaricate()
{
    QList<QObject *> out;
    for (QWidget *w : Finestre::caricate())
        out << w;
    return out;
}

// Unloads one loaded window in the way its kind has; false when it cancelled its unload.
bool scarica(QWidget *w)
{
    if (auto *lavoro = qobject_cast<FrmLavoro *>(w))
        return lavoro->Unload();
    if (auto *principale = qobject_cast<frmPrincipale *>(w)) {
        principale->Unload();
        return true;
    }
    if (auto *propria = dynamic_cast<ScaricabileDaChiusura *>(w))
        return propria->scarica();
    if (!w->close())
        return false;
    Finestre::rimuovi(w);
    return true;
}

}  // namespace

bool passoChiusuraInCorso() { return g_passiInCorso > 0; }

namespace {
bool g_terminato = false;
bool g_avvioFallito = false;
}  // namespace

bool ProgrammaTerminato() { return g_terminato; }

void AzzeraProgrammaTerminato()
{
    g_terminato = false;
    g_avvioFallito = false;
}

void SegnaAvvioFallito() { g_avvioFallito = true; }

bool AvvioFallito() { return g_avvioFallito; }

int CodiceUscitaProgramma() { return g_avvioFallito ? 1 : 0; }

void TerminaProgramma()
{
    g_terminato = true;
    if (GanciChiusura::fineProgramma) {
        GanciChiusura::fineProgramma();
        return;
    }
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void ChiudiProgramma(short modo)
{
    try {
        if (modo == -1) {
            short chiedi = 1;
            ProvaChiusura(chiedi);
            return;
        }
        frmPrincipale *p = gfrmPrincipale();
        p->oiChiudi = 1;
        p->oiTmpAttesa = 100;
        p->timChiudi->stop();
        p->timChiudi->setInterval(1);
        p->timChiudi->start();
    } catch (const std::exception &) {
        MsgBox(QStringLiteral("Non riesco a chiudere il programma"), MsgBoxStile::Ok);
    }
}

void ChiudiPrgModo(short modo) { ChiudiProgramma(modo); }

bool ChiudiPrg()
{
    frmPrincipale *p = gfrmPrincipale();
    p->oiChiudi = 0;
    p->timChiudi->start();
    return true;
}

bool ProvaChiusura(short &piChiudi)
{
    bool fatto = false;
    try {
        if (piChiudi == 0) {
            ChiudiTutteFrm();
            fatto = true;
        } else if (!UtilLib.FormOccupate(finestreCaricate())) {
            ChiudiTutteFrm();
            fatto = true;
        }
        piChiudi = 0;
    } catch (const std::exception &) {
        ErroriIgnorati err;
        err([] { ChiudiTutteFrm(); });
        fatto = true;
        piChiudi = 0;
    }
    return fatto;
}

bool ChiudiTutteFrm()
{
    // Only a window the user closes hands control back, before the pass begins: the windows a
    // closing pass unloads (whether "fine" or the timer started it) never do.
    struct InChiusura {
        bool prima = gbInChiusura;
        InChiusura() { gbInChiusura = true; }
        ~InChiusura() { gbInChiusura = prima; }
    } inChiusura;
    PassoInCorso passo;
    return ChiudiFrmAperte();
}

bool ChiudiFrmAperte()
{
    QCoreApplication::processEvents();
    // The reason belongs to this pass only: a later pass refused for another cause must not
    // answer with an old one.
    gsMotivoNoChiusura.clear();

    frmPrincipale *p = gfrmPrincipale();
    ErroriIgnorati err;
    err([p] {
        if (QApplication::activeModalWidget())
            throw VbError(ErrFinestraModale, QStringLiteral("Impossibile mostrare la finestra non modale quando è "
                                                            "visualizzata una finestra modale"));
        p->show();
    });
    // A pass that does not close the program takes its notice away again: nothing of a
    // closing that did not happen stays on the screen.
    const auto rifiutata = [p] {
        ErroriIgnorati nascondi;
        nascondi([p] { p->hide(); });
        return false;
    };
    if (err.numero() == ErrFinestraModale) {
        gsMotivoNoChiusura = QStringLiteral("Maschera Modal");
        return rifiutata();
    }
    if (!ChiudiAiuti(p->windowTitle()))
        return rifiutata();
    try {
        RilasciaOggetti();
        p->Unload();
        return true;
    } catch (const std::exception &) {
        rifiutata();
        MsgErrore();
    }
    return false;
}

bool ChiudiAiuti(const QString &captionDaTenere)
{
    try {
        int i = 0;
        int rifiuto = -1;
        while (i < Finestre::conta()) {
            const QList<QWidget *> finestre = Finestre::caricate();
            const int numero = int(finestre.size());
            QWidget *w = finestre.at(numero - 1 - i);
            if (testoUguale(w->windowTitle(), captionDaTenere)) {
                ++i;
                continue;
            }
            scarica(w);
            if (Finestre::conta() == numero) {
                rifiuto = numero - 1;
                break;
            }
        }
        if (rifiuto >= 0) {
            if (rifiuto > 0) {
                QWidget *w = Finestre::caricate().value(rifiuto);
                if (w)
                    w->show();
            }
            return false;
        }
        return true;
    } catch (const std::exception &) {
        // A window that could not be unloaded is still there: the pass did not close them all.
        return false;
    }
}

void RilasciaOggetti() { RilasciaGlobali(); }

void RilasciaGlobali()
{
    ErroriIgnorati err;
    err([] {
        if (GanciChiusura::rilasciaDbDao)
            GanciChiusura::rilasciaDbDao();
    });
    err([] {
        if (GanciChiusura::rilasciaDbConn)
            GanciChiusura::rilasciaDbConn();
    });
    err([] { menuClient().Deregistra(); });
    err([] { RilasciaMenuComandi(); });
    err.clear();
}

void RilasciaSeRichiesto(bool rilascia)
{
    if (!rilascia)
        return;
    ErroriIgnorati err;
    err([] { RilasciaOggetti(); });
    err.clear();
}
