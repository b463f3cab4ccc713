// Shapes of the random scenarios (scenario_casuale.h, which includes this at its end): orders and
// quotes whose fields a run compares before it writes another order into the same document hold
// no value in some of them, each as an empty text or a Null, as users' orders hold them (a private
// customer's have no tender codes, many no bank or carrier). Such orders join one document when
// every other field is alike, whichever form each of them holds: two orders of one pattern share a
// document, an order that holds one of those fields does not share one with an order that leaves
// it empty. Drawn through Con as a dimension of its own; purchase orders are drawn and left alone.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <iterator>

namespace scenario_casuale {

// The fields the pattern may leave without value, and the patterns: the tender codes alone, with
// bank and carrier too, the terms and the shipping address without the tender codes, all of them.
inline constexpr const char *kCampiSenzaValore[] = {"CIG",  "CUP",     "Banca",   "Vettore",
                                                    "Resa", "Agente1", "Agente2", "IndirizzoSped"};
inline constexpr unsigned kSchemiSenzaValore[] = {0b00000011u, 0b00001111u, 0b11111100u, 0b11111111u};

// Empties the fields of a drawn pattern of order `anno`/`num` of family `f` (its last draws: every
// one made whatever is written). Empty when not drawn; else the pattern, for the order's
// description ('' an empty text, - a Null).
inline QString CampiRaggruppamentoVuoti(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, bool scrivi,
                                        const std::function<void(const QString &)> &raggiunta)
{
    const bool estratto = d.su(50);
    const unsigned schema = kSchemiSenzaValore[d.tra(0, int(std::size(kSchemiSenzaValore)) - 1)];
    bool testoVuoto[std::size(kCampiSenzaValore)];
    for (bool &t : testoVuoto)
        t = d.su(50);
    if (!scrivi || &f == &kAcquisti || !Con(estratto, "raggruppamento_senza_valori"))
        return {};
    QStringList assegna, descrizione;
    bool vuoti = false, nulli = false;
    for (size_t i = 0; i < std::size(kCampiSenzaValore); ++i) {
        if (!(schema & (1u << i)))
            continue;
        const QString campo = QLatin1String(kCampiSenzaValore[i]);
        assegna << campo + (testoVuoto[i] ? QStringLiteral(" = ''") : QStringLiteral(" = NULL"));
        descrizione << campo + (testoVuoto[i] ? QStringLiteral("''") : QStringLiteral("-"));
        (testoVuoto[i] ? vuoti : nulli) = true;
    }
    Esegui(c, QStringLiteral("UPDATE %1 SET %2 WHERE Anno = %3 AND NumRif = %4")
                  .arg(QLatin1String(f.tes), assegna.join(QStringLiteral(", ")))
                  .arg(anno)
                  .arg(num));
    raggiunta(QStringLiteral("campi di raggruppamento senza valore"));
    if (vuoti && nulli)
        raggiunta(QStringLiteral("campi di raggruppamento vuoti e Null in un ordine"));
    return QStringLiteral("senza ") + descrizione.join(QLatin1Char(' '));
}

}  // namespace scenario_casuale
