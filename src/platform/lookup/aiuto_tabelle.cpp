/*
 * Serves a fixed catalogue of lookup tables, found by id with a linear search, whose entries cut a
 * full code into one value for each key column.
 */
#include "platform/lookup/aiuto_tabelle.h"

#include "platform/variant.h"

const std::vector<TabellaAiuto> &tabelleAiuto()
{
    static const std::vector<TabellaAiuto> tabelle{
        {QStringLiteral("Magazzino"), QStringLiteral("Magazzini"), {QStringLiteral("Magazzino")}, {},
         QStringLiteral("Descrizione")},
        {QStringLiteral("FattDocumento"), QStringLiteral("FattDocumenti"), {QStringLiteral("FattDocumento")}, {},
         QStringLiteral("Descrizione")},
        {QStringLiteral("MagCausale"), QStringLiteral("MagCausali"), {QStringLiteral("MagCausale")}, {},
         QStringLiteral("Descrizione")},
        {QStringLiteral("Moneta"), QStringLiteral("Monete"), {QStringLiteral("Moneta")}, {},
         QStringLiteral("Descrizione")},
        {QStringLiteral("Articolo"), QStringLiteral("Articoli"), {QStringLiteral("Articolo")}, {},
         QStringLiteral("Descrizione")},
        {QStringLiteral("Conto"), QStringLiteral("PianoConti"),
         {QStringLiteral("Gruppo"), QStringLiteral("Mastro"), QStringLiteral("Conto")}, {2, 2},
         QStringLiteral("Descrizione")},
    };
    return tabelle;
}

const TabellaAiuto *tabellaAiuto(const QString &id)
{
    // The pointer handed back addresses an element of the static vector, so it stays valid after
    // the call and the caller must not delete it.
    for (const TabellaAiuto &t : tabelleAiuto())
        if (testoUguale(t.id, id))
            return &t;
    return nullptr;
}

QStringList TabellaAiuto::dividiCodice(const QString &codice) const
{
    QStringList parti;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < chiavi.size(); ++i) {
        // With lengths {2, 2} the code "0102345" gives "01", "02" and "345". A code that is too
        // short still gives one part per key: "01" gives "01" and two empty texts.
        if (i + 1 < chiavi.size() && size_t(i) < lunghezze.size()) {
            parti << codice.mid(pos, lunghezze[size_t(i)]);
            pos += lunghezze[size_t(i)];
        } else {
            parti << codice.mid(pos);
        }
    }
    return parti;
}
