/*
 * Holds the program-wide values with their starting defaults, and three lookups that forward to a
 * replaceable function when one is set. Without one, the two settings lookups return the caller's
 * default and MsgMenu returns an empty string.
 */
#include "common/frm_provvisorio.h"

QString gsDescAzie;
int32_t glColBackForm = 0;
int32_t glColBackGotFocus = 0xFFFF80;
int32_t glColBackLostFocus = static_cast<int32_t>(0x80000005u);
int32_t glColErrore = 255;
int32_t glColNormale = static_cast<int32_t>(0x80000005u);
QString gsStatoFinestra;
QString gsDataMinima = QStringLiteral("01/01/1900");
QString gsTastierinoVirgola;
QString gsDecodHelpAbil = QStringLiteral("N");
bool gbDecodHelpPersKey = false;
// At 0 the window scaling works its factor out from the screen size; -1 leaves windows unscaled
// and -2 looks for a setting of the single window.
double gdRisVidGenerale = 0;
double gdRisVidPersBase = 0;
QString gsParPrg;
bool gbInChiusura = false;

std::function<Variant(const QString &, const QString &, const Variant &)> gProvLeggiPersonal;
std::function<QString(const QString &, const QString &, const QString &)> gProvLeggiIni;
std::function<QString(const QString &, const QString &, const Variant &)> gProvMsgMenu;

Variant LeggiPersonal(const QString &s, const QString &k, const Variant &d)
{
    return gProvLeggiPersonal ? gProvLeggiPersonal(s, k, d) : d;
}
QString LeggiIni(const QString &s, const QString &k, const QString &d)
{
    return gProvLeggiIni ? gProvLeggiIni(s, k, d) : d;
}
QString MsgMenu(const QString &m, const QString &a, const Variant &d)
{
    return gProvMsgMenu ? gProvMsgMenu(m, a, d) : QString();
}

