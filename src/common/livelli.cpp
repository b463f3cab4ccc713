// The stored form of the levels of an article table, and the level conditions that look rows up by it.

#include "common/articoli.h"
#include "common/contesto.h"
#include "platform/utillib.h"

namespace {

const QString kNessunLivello = QStringLiteral("~ç~");

bool gestisceTaglie()
{
    return testoUguale(comune::leggiParam(QStringLiteral("Mag.GesTaglie")).text(), QStringLiteral("S"));
}

}  // namespace

QString LivelloMemorizzato(const QString &psLivello)
{
    // The level as read, blanks and all: the suite's other programs store and look up " 42" as
    // " 42", and a second form would split one size's stock and commitments over two rows. Only
    // a level with nothing but blanks is no level.
    for (const QChar c : psLivello)
        if (c != QLatin1Char(' '))
            return psLivello;
    return kNessunLivello;
}

CoppiaLivelli LivelliArticolo(bool pbGesTaglie, int piNumLivelli, const Variant &pvLivello1,
                              const Variant &pvLivello2, bool pbNoLivelli, bool pbForza)
{
    // Each level on its own: an empty first level with a second one set keeps the second, as
    // every posting and the recompute store it. An empty level is the no-level value: its own
    // literal would be Null, which equals nothing.
    const auto livello = [&](int numero, const Variant &v) {
        if (pbGesTaglie && !v.isMissing() && !v.isNull() && !v.isEmpty() && !pbNoLivelli &&
            (piNumLivelli >= numero || pbForza))
            return LivelloMemorizzato(v.text());
        return kNessunLivello;
    };
    return {livello(1, pvLivello1), livello(2, pvLivello2)};
}

CoppiaLivelli LivelliArticolo(int piNumLivelli, const Variant &pvLivello1, const Variant &pvLivello2,
                              bool pbNoLivelli, bool pbForza)
{
    return LivelliArticolo(gestisceTaglie(), piNumLivelli, pvLivello1, pvLivello2, pbNoLivelli, pbForza);
}

QString PrepSqlLivelli(int piNumLivelli, const Variant &pvLivello1, const Variant &pvLivello2,
                       bool pbNoLivelli, bool pbForza)
{
    const CoppiaLivelli l = LivelliArticolo(piNumLivelli, pvLivello1, pvLivello2, pbNoLivelli, pbForza);
    return QStringLiteral(" And Livello1 = ") + UtilLib.SqlVal(Variant(l.livello1), 8) +
           QStringLiteral(" And Livello2 = ") + UtilLib.SqlVal(Variant(l.livello2), 8);
}

QString PrepSqlLivelliPar(ParametriSql &parametri, int piNumLivelli, const Variant &pvLivello1,
                          const Variant &pvLivello2, bool pbNoLivelli, bool pbForza)
{
    const CoppiaLivelli l = LivelliArticolo(piNumLivelli, pvLivello1, pvLivello2, pbNoLivelli, pbForza);
    parametri.push_back(UtilLib.SqlPar(Variant(l.livello1), 8));
    parametri.push_back(UtilLib.SqlPar(Variant(l.livello2), 8));
    return QStringLiteral(" And Livello1 = ? And Livello2 = ?");
}

QString ValLivello(QString &psLivello)
{
    qsizetype i = 0;
    while (i < psLivello.size() && psLivello.at(i) == QLatin1Char(' '))
        ++i;
    psLivello = psLivello.mid(i);
    return psLivello.isEmpty() ? kNessunLivello : psLivello;
}
