// Level conditions of the article tables and the stored form of a level.

#include "common/articoli.h"
#include "common/contesto.h"
#include "platform/utillib.h"

namespace {

const QString kNessunLivello = QStringLiteral("~ç~");

Variant valoreLivello(int numero, int piNumLivelli, const Variant &livello, bool pbNoLivelli, bool pbForza)
{
    const bool gesTaglie = testoUguale(comune::leggiParam(QStringLiteral("Mag.GesTaglie")).text(),
                                       QStringLiteral("S"));
    // An empty level (the second of an article of one size group) is stored as the no-level
    // value, which is what it must be looked up as: its own literal would be Null, which
    // equals nothing.
    if (gesTaglie && !livello.isMissing() && !pbNoLivelli && (piNumLivelli >= numero || pbForza) &&
        !livello.text().trimmed().isEmpty())
        return livello;
    return Variant(kNessunLivello);
}

}  // namespace

QString PrepSqlLivelli(int piNumLivelli, const Variant &pvLivello1, const Variant &pvLivello2,
                       bool pbNoLivelli, bool pbForza)
{
    const Variant l1 = valoreLivello(1, piNumLivelli, pvLivello1, pbNoLivelli, pbForza);
    const Variant l2 = valoreLivello(2, piNumLivelli, pvLivello2, pbNoLivelli, pbForza);
    return QStringLiteral(" And Livello1 = ") + UtilLib.SqlVal(l1, 8) + QStringLiteral(" And Livello2 = ")
           + UtilLib.SqlVal(l2, 8);
}

QString PrepSqlLivelliPar(ParametriSql &parametri, int piNumLivelli, const Variant &pvLivello1,
                          const Variant &pvLivello2, bool pbNoLivelli, bool pbForza)
{
    parametri.push_back(UtilLib.SqlPar(valoreLivello(1, piNumLivelli, pvLivello1, pbNoLivelli, pbForza), 8));
    parametri.push_back(UtilLib.SqlPar(valoreLivello(2, piNumLivelli, pvLivello2, pbNoLivelli, pbForza), 8));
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
