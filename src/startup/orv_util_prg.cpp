/*
 * Links the program to the notifications of the code-lookup library. The constructor obtains the
 * library object and connects its four signals directly, so each handler runs inside the library's
 * own call. The launch keys are only stored in program-wide variables, while the return to the
 * menu and the decoding are passed on at once.
 */
#include "startup/orv_util_prg.h"

#include "startup/finestre_lavoro.h"
#include "programma/globals.h"

std::unique_ptr<scOrvUtilPrg> goUtilPrg;

scOrvUtilPrg::scOrvUtilPrg()
{
    if (!ogOrvAiuti)
        ogOrvAiuti = std::make_shared<AiutoLibreria>();
    mgOrvAiuto = ogOrvAiuti->Eventi();
    connect(mgOrvAiuto, &EventiAiuto::ClsMainMenuFrm, this, &scOrvUtilPrg::mgOrvAiuto_ClsMainMenuFrm,
            Qt::DirectConnection);
    // The connection must stay direct: the library reads pvRitorno as soon as its signal returns,
    // and a queued call could not fill an argument passed by reference.
    connect(mgOrvAiuto, &EventiAiuto::ClsPrepDecod, this, &scOrvUtilPrg::mgOrvAiuto_ClsPrepDecod,
            Qt::DirectConnection);
    connect(mgOrvAiuto, &EventiAiuto::LanciaKeyPrim, this, &scOrvUtilPrg::mgOrvAiuto_LanciaKeyPrim,
            Qt::DirectConnection);
    connect(mgOrvAiuto, &EventiAiuto::LanciaKeySec, this, &scOrvUtilPrg::mgOrvAiuto_LanciaKeySec,
            Qt::DirectConnection);
}

scOrvUtilPrg::~scOrvUtilPrg()
{
    // The pointer turns null by itself if the event object has gone first. Disconnecting comes
    // before the release because another holder may keep the library alive, and it must not call
    // into an object being destroyed.
    if (mgOrvAiuto)
        disconnect(mgOrvAiuto, nullptr, this, nullptr);
    ogOrvAiuti.reset();
}

void scOrvUtilPrg::mgOrvAiuto_ClsMainMenuFrm() { TornaAlMenu(); }

void scOrvUtilPrg::mgOrvAiuto_ClsPrepDecod(const QString &, const QString &psKeyBase, const QString &psCampo,
                                           Variant &pvValore, Variant &pvSoloDecod, Variant &pvSqlNoFiltro,
                                           Variant &pvRitorno)
{
    Variant non1 = Variant::missing(), non2 = Variant::missing();
    pvRitorno = Variant(PrepDecodPrg(psKeyBase, psCampo, pvValore, pvSoloDecod, pvSqlNoFiltro, non1, non2));
}

void scOrvUtilPrg::mgOrvAiuto_LanciaKeyPrim(const QString &psLanciaKeyPrim) { gsLanciaKeyPrim = psLanciaKeyPrim; }

void scOrvUtilPrg::mgOrvAiuto_LanciaKeySec(const QString &psLanciaKeySec) { gsLanciaKeySec = psLanciaKeySec; }
