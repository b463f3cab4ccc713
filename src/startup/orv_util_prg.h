// The program's link with the code-lookup library: scOrvUtilPrg creates the library object and
// listens to the four notifications the library sends its host program (back to the menu, a
// code about to be decoded, the primary and secondary keys of a program to launch).
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/lookup/aiuto_lib.h"

class scOrvUtilPrg : public QObject {
    Q_OBJECT
public:
    // Creates the library object (when ogOrvAiuti holds none) and starts its notifications.
    scOrvUtilPrg();
    ~scOrvUtilPrg() override;

    std::shared_ptr<AiutoLibreria> ogOrvAiuti;
    QPointer<EventiAiuto> mgOrvAiuto;

    void mgOrvAiuto_ClsMainMenuFrm();
    void mgOrvAiuto_ClsPrepDecod(const QString &psId, const QString &psKeyBase, const QString &psCampo,
                                 Variant &pvValore, Variant &pvSoloDecod, Variant &pvSqlNoFiltro, Variant &pvRitorno);
    void mgOrvAiuto_LanciaKeyPrim(const QString &psLanciaKeyPrim);
    void mgOrvAiuto_LanciaKeySec(const QString &psLanciaKeySec);
};

// The one instance, created at start-up.
extern std::unique_ptr<scOrvUtilPrg> goUtilPrg;
