// What is left of the program once its event loop has ended: every window and program-wide
// object is destroyed here, while the application object still exists. Left to the end of the
// process, the lookup library's window (a child of the main window, held by the lookup link)
// would be destroyed after the application, which the window system does not survive.
#include <QCoreApplication>

#include "platform/db/dbconn.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/menu/menu_client.h"
#include "programma/globals.h"
#include "startup/chiusura.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_conn.h"
#include "startup/frm_in_elab.h"
#include "startup/frm_principale.h"
#include "startup/ini_db.h"
#include "startup/menu_comandi.h"
#include "startup/orv_util_prg.h"

void RilasciaProgramma()
{
    ErroriIgnorati err;
    // Work windows first: they may still refer to the lookup window and the databases.
    err([] { DistruggiFinestreLavoro(); });
    err([] { FrmConn::scaricaSeCaricata(); });
    err([] { FrmInElab::scaricaSeCaricata(); });
    err([] { FrmInElab::liberaRiserva(); });
    gfrmAiuto = nullptr;
    err([] { AiutoLib.reset(); });
    err([] { goUtilPrg.reset(); });
    impostaMenuClient(nullptr);
    err([] { goMenuComandi.reset(); });
    err([] {
        goDbDao.Close();
        goDbDao = DbDatabase();
    });
    err([] {
        goDbDaoComune.Close();
        goDbDaoComune = DbDatabase();
    });
    err([] { DbConn.ChiudiTutte(); });
    err([] { DistruggiFrmPrincipale(); });
    // Objects whose deletion was deferred to the event loop go now, before the application.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    err.clear();
}
