// Recovers what interrupted work left as a user does it: opens the family's recovery window,
// processes the listed rows from the top with "&Elabora", and opens the window again after each
// step, until the list is empty or every row still listed has been tried once since it last
// changed. Questions are answered by whatever the test queued on its ScriptedMessages (button 1
// otherwise). Answers the rows still listed, each as its cells "header=value" joined by spaces.
// With `smetti`, the user also stops after the first step (or opening of the window) once it
// says so: told that the connection is lost, the user waits for the server before going on.
#pragma once

#include <QSet>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "recovery/frm_unlock.h"
#include "recovery/elenco_lock.h"

inline QString DescriviRigaElenco(const FrmUnLock &f, int r)
{
    QStringList out;
    const CelleRiga celle = f.celleRiga(r);
    for (const QString &h : IntestazioniElenco(f.config()))
        if (!celle.value(h).isEmpty())
            out << h + QLatin1Char('=') + celle.value(h);
    return out.join(QLatin1Char(' '));
}

inline QStringList RecuperaDaFinestra(Famiglia fam, int maxPassi = 200, const std::function<bool()> &smetti = {})
{
    QSet<QString> provate;
    QStringList rimaste;
    for (int passo = 0; passo < maxPassi; ++passo) {
        auto f = std::make_unique<FrmUnLock>(fam);
        f->Load();
        rimaste.clear();
        int scelta = -1;
        const int righe = f->caricata() && f->griLock() && !f->griLock()->isHidden() ? f->griLock()->rowCount() : 0;
        for (int r = 0; r < righe; ++r) {
            const QString d = DescriviRigaElenco(*f, r);
            rimaste << d;
            if (scelta < 0 && !provate.contains(d))
                scelta = r;
        }
        if (scelta < 0 || (smetti && smetti())) {
            if (f->caricata())
                f->Unload();
            return rimaste;
        }
        provate.insert(rimaste[scelta]);
        f->griLock()->setCurrentCell(scelta, 0);
        f->griLock()->selectRow(scelta);
        f->comOk_Click();
        if (f->caricata())
            f->Unload();
        if (smetti && smetti())
            return rimaste;
    }
    return rimaste;
}
