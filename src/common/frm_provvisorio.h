// PROVISIONAL: program-wide values and start-up services the window framework reads, declared
// here until the start-up library provides them.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <QWidget>

#include "platform/variant.h"

extern QString gsDescAzie;
extern int32_t glColBackForm;
extern int32_t glColBackGotFocus;
extern int32_t glColBackLostFocus;
extern int32_t glColErrore;
extern int32_t glColNormale;
extern QString gsStatoFinestra;
extern QString gsDataMinima;
extern QString gsTastierinoVirgola;
extern QString gsDecodHelpAbil;
extern bool gbDecodHelpPersKey;
extern double gdRisVidGenerale;
extern double gdRisVidPersBase;
extern QString gsParPrg;
extern bool gbInChiusura;

Variant LeggiPersonal(const QString &sezione, const QString &chiave, const Variant &predefinito);
QString LeggiIni(const QString &sezione, const QString &chiave, const QString &predefinito);
QString MsgMenu(const QString &messaggio, const QString &area, const Variant &dati);

// Test hooks for the provisional services.
extern std::function<Variant(const QString &, const QString &, const Variant &)> gProvLeggiPersonal;
extern std::function<QString(const QString &, const QString &, const QString &)> gProvLeggiIni;
extern std::function<QString(const QString &, const QString &, const Variant &)> gProvMsgMenu;

