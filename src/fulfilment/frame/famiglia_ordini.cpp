/*
 * Holds the table names and codes of the three order families as constants, each built at its
 * first call and then handed out by reference for the rest of the program, so callers may keep a
 * pointer to it.
 */
#include "fulfilment/frame/famiglia_ordini.h"

const FamigliaOrdini &FamigliaOrdVen()
{
    // The values go in by position and all are texts: one left out or swapped still compiles and
    // puts a name in the wrong field, so the order must stay that of the struct.
    static const FamigliaOrdini f{QStringLiteral("OrdVenTest"),     QStringLiteral("OrdVenDett"),
                                  QStringLiteral("OrdVenLiv"),      QStringLiteral("OrdVenSpese"),
                                  QStringLiteral("OrdVenEvaTest"),  QStringLiteral("OrdVenEvaDett"),
                                  QStringLiteral("OrdVenEvaSpese"), QStringLiteral("O"),
                                  QStringLiteral("3"),              QStringLiteral("scEvaOrdVen"),
                                  QStringLiteral("EvaOrdEvOr")};
    return f;
}

const FamigliaOrdini &FamigliaPrev()
{
    static const FamigliaOrdini f{QStringLiteral("PreVenTest"),     QStringLiteral("PreVenDett"),
                                  QStringLiteral("PreVenLiv"),      QStringLiteral("PreVenSpese"),
                                  QStringLiteral("PreVenEvaTest"),  QStringLiteral("PreVenEvaDett"),
                                  QStringLiteral("PreVenEvaSpese"), QStringLiteral("P"),
                                  QStringLiteral("5"),              QStringLiteral("scEvaPrev"),
                                  QStringLiteral("EvaPreEvPr")};
    return f;
}

const FamigliaOrdini &FamigliaOrdAcq()
{
    // The two empty texts hold their places: tabEvaSpese in the seventh, programmaGiornale in the
    // last.
    static const FamigliaOrdini f{QStringLiteral("OrdAcqTes"),     QStringLiteral("OrdAcqDett"),
                                  QStringLiteral("OrdAcqLiv"),     QStringLiteral("OrdAcqSpese"),
                                  QStringLiteral("OrdAcqEvaTest"), QStringLiteral("OrdAcqEvaDett"),
                                  QString(),                       QStringLiteral("A"),
                                  QStringLiteral("6"),             QStringLiteral("scEvaOrdAcq"),
                                  QString()};
    return f;
}
