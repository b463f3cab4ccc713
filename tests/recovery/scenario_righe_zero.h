// Shapes of the random scenarios (scenario_casuale.h, which includes this at its end): an article
// line of quantity 0 that carries a value, as order entry lets a user write one (a flat charge for
// an article, a value to be invoiced with no goods), on sales orders, quotes and purchase orders;
// for an article with sizes, its size levels all of quantity 0, each with its value. Such a line
// commits or orders no quantity but its value while it is open; a run takes it with nothing to
// deliver, and once it is closed its value goes with it. Drawn through Con as a dimension of its
// own.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace scenario_casuale {

// A line of quantity 0 added to order `anno`/`num` of family `f` (its lines written, not yet
// posted), in the order's currency (`cambio`, `decimali`) and VAT code `iva`. Empty when not drawn
// (nor on an order of description lines only, whose shape it would change); else the line, for
// the order's description.
inline QString RigaQuantitaZero(const QString &c, Dado &d, const Ditta &ditta, const FamGen &f, int16_t anno, int32_t num,
                                double cambio, int decimali, const QString &iva, bool soloDescrizioni, bool scrivi,
                                const std::function<void(const QString &)> &raggiunta)
{
    const bool estratta = d.su(25);
    const int quale = d.tra(0, 99), primo = d.tra(0, 2), quanti = d.tra(1, 3);
    const bool negativa = d.su(20);
    const double importi[] = {d.importo(1, 40), d.importo(1, 40), d.importo(1, 40)};
    if (!scrivi || soloDescrizioni || !Con(estratta, "righe_quantita_zero"))
        return {};
    const Articolo &a = ditta.articoli[size_t(quale) % ditta.articoli.size()];
    const QString dett = QLatin1String(f.dett);
    const int32_t rig = int32_t(Conta(c, QStringLiteral("SELECT COALESCE(MAX(RigLiv), 0) FROM %1 WHERE Anno = %2 AND NumRif = %3")
                                             .arg(dett)
                                             .arg(anno)
                                             .arg(num))) +
                        1;
    // As the order entry values a line: at the currency's decimals, in Euro at the order's rate
    // (none: as it is), in lire from the Euro; with no quantity the unit value is the amount.
    struct Valori {
        double tot = 0, euro = 0, lire = 0;
    };
    const auto valoriDi = [&](double importo) {
        Valori v;
        v.tot = (negativa ? -1 : 1) * (decimali == 0 ? std::round(importo * 100) : importo);
        v.euro = std::round((cambio > 0 ? v.tot / cambio : v.tot) * 100) / 100;
        v.lire = std::round(v.euro * 1936.27);
        return v;
    };
    std::vector<std::pair<QString, Valori>> livelli;
    Valori riga;
    if (a.taglie) {
        static const char *const taglie[] = {"41", "42", "43"};
        for (int i = primo; i < std::min(3, primo + quanti); ++i) {
            livelli.emplace_back(QLatin1String(taglie[i]), valoriDi(importi[i]));
            riga.tot += livelli.back().second.tot;
            riga.euro += livelli.back().second.euro;
            riga.lire += livelli.back().second.lire;
        }
    } else {
        riga = valoriDi(importi[0]);
    }
    Esegui(c, QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                             "ValUnitario, ValTotale, ValEuro, ValLire, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) "
                             "VALUES (%2, %3, %4, %4, 'A', %5, %6, 0, 0, %7, %7, %8, %9, 'PZ', 1, 'N', '04', '01', '0002')")
                  .arg(dett)
                  .arg(anno)
                  .arg(num)
                  .arg(rig)
                  .arg(Testo(a.codice), Testo(iva), Num(riga.tot), Num(riga.euro), Num(riga.lire)));
    QString r = QStringLiteral("%1x0 valore %2").arg(a.codice).arg(riga.tot);
    for (const auto &[l1, v] : livelli) {
        Esegui(c, QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, QtaEvasa, "
                                 "ValUnitario, ValTotale, ValEuro, ValLire) VALUES (%2, %3, %4, %5, '', 'PZ', 1, 0, 0, %6, "
                                 "%6, %7, %8)")
                      .arg(QLatin1String(f.liv))
                      .arg(anno)
                      .arg(num)
                      .arg(rig)
                      .arg(Testo(l1), Num(v.tot), Num(v.euro), Num(v.lire)));
        r += QStringLiteral(" %1:0 valore %2").arg(l1).arg(v.tot);
    }
    raggiunta(QStringLiteral("righe a quantità zero (%1)").arg(QLatin1String(f.nome)));
    if (a.taglie)
        raggiunta(QStringLiteral("righe a quantità zero a taglie"));
    return r;
}

}  // namespace scenario_casuale
