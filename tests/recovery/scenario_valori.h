// Shapes of the random scenarios (scenario_casuale.h, which includes this at its end) around the
// values of a committed or ordered progressive at or below zero: a return line of an article the
// order also sells, for more than it sells and at another price, so that the article's row stands
// at or below zero and still holds a value, each delivery of the sale takes it further below with
// its value, and a return taken back brings it up again; on an order of the year before, its
// take-offs move the working year's row though it is at or below zero; a kit's return moves its
// components the same way. Drawn through Con as a dimension of its own.
//
// And the reach of it: a step that left a progressive of the working year or of the year before
// at or below zero with a value, and a step that took off a line of the year before while the
// working year's row of its article stood at or below zero.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <functional>

namespace scenario_casuale {

// A return line added to order `anno`/`num` of a posting family (its lines written, not yet
// posted): one of its article lines without size levels, returned by as much as it sells and up
// to 3 more, at a price of its own, in the order's currency (`cambio`, `decimali`). Empty when
// not drawn (or no line fits); else the line, for the order's description.
inline QString ResoOltreLaVendita(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, double cambio,
                                  int decimali, bool scrivi, const std::function<void(const QString &)> &raggiunta)
{
    const bool estratto = d.su(35);
    const int piu = d.tra(0, 3), quale = d.tra(0, 99);
    const double prezzoEstratto = d.importo(1, 40);
    // Return lines of the family left out: none of these either.
    if (!f.posta || !scrivi || !Con(estratto, "resi_oltre_la_vendita") ||
        !Dimensione(&f == &kOrdini ? "resi" : "resi_acquisti"))
        return {};
    const QString dett = QLatin1String(f.dett);
    const QStringList righe = RigheQuery(
        c, QStringLiteral("SELECT d.RigLiv, d.Articolo, d.Qta, d.UM, d.FatCon, d.Iva FROM %1 d WHERE d.Anno = %2 AND "
                          "d.NumRif = %3 AND d.TipoRiga = 'A' AND d.Qta > 0 AND NOT EXISTS (SELECT 1 FROM %4 l WHERE "
                          "l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv) ORDER BY d.RigLiv")
               .arg(dett)
               .arg(anno)
               .arg(num)
               .arg(QLatin1String(f.liv)));
    if (righe.isEmpty())
        return {};
    const QStringList x = righe[quale % righe.size()].split(QLatin1Char('|'));
    const int32_t rig = int32_t(Conta(c, QStringLiteral("SELECT MAX(RigLiv) FROM %1 WHERE Anno = %2 AND NumRif = %3")
                                             .arg(dett)
                                             .arg(anno)
                                             .arg(num))) +
                        1;
    const double qta = -(UtilLib.ValDbl(Variant(x[2])) + piu);
    const double prezzo = decimali == 0 ? std::round(prezzoEstratto * 100) : prezzoEstratto;
    // As the order entry values a line: at the currency's decimals, in Euro at the order's rate
    // (none: as it is), in lire from the Euro.
    const double unita = std::pow(10.0, decimali);
    const double tot = std::round(qta * prezzo * unita) / unita;
    const double euro = std::round((cambio > 0 ? tot / cambio : tot) * 100) / 100;
    const double lire = std::round(euro * 1936.27);
    Esegui(c, QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                             "ValUnitario, ValTotale, ValEuro, ValLire, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) "
                             "VALUES (%2, %3, %4, %4, 'A', %5, %6, %7, 0, %8, %9, %10, %11, %12, %13, 'N', '04', '01', "
                             "'0002')")
                  .arg(dett)
                  .arg(anno)
                  .arg(num)
                  .arg(rig)
                  .arg(Testo(x[1]), x[5].isEmpty() ? QStringLiteral("NULL") : Testo(x[5]), Num(qta), Num(prezzo), Num(tot),
                       Num(euro), Num(lire), Testo(x[3]), Num(UtilLib.ValDbl(Variant(x[4])))));
    raggiunta(QStringLiteral("resi oltre la vendita") + (anno < kAnnoLavoro ? QStringLiteral(" dell'anno prima") : QString()));
    if (x[1].startsWith(QLatin1String("KIT")))
        raggiunta(QStringLiteral("kit resi oltre la vendita"));
    return QStringLiteral("%1x%2 reso oltre la vendita").arg(x[1]).arg(qta);
}

// The reach of a step on the reference's rows (ProgressiviDiRiferimento) of the working year and
// of the year before, as they were before it and after it: a row the step changed that it left
// at or below zero with a value; a row of the year before the step changed while the working
// year's row of the same article stood at or below zero before or after it. Only a run's steps
// (`run`), whose take-offs these are.
inline void RaggiuntiSottoZero(bool run, const QHash<QString, Progressivo> &annoPrima, const QHash<QString, Progressivo> &annoDopo,
                               const QHash<QString, Progressivo> &primaPrima, const QHash<QString, Progressivo> &primaDopo,
                               QSet<QString> &raggiunte)
{
    if (!run)
        return;
    const auto cambiato = [](const Progressivo &a, const Progressivo &b, int q) {
        return !StessaCifra(a.v[q], b.v[q]) || !StessaCifra(a.v[q + 1], b.v[q + 1]);
    };
    for (const int q : {0, 3}) {
        const QString di = q == 0 ? QStringLiteral("impegnato") : QStringLiteral("ordinato");
        for (const QString &k : ChiaviDi({&annoPrima, &annoDopo})) {
            const Progressivo a = annoPrima.value(k), b = annoDopo.value(k);
            if (cambiato(a, b, q) && b.v[q] <= kQuartaCifra && !StessaCifra(b.v[q + 1], 0))
                raggiunte.insert(QStringLiteral("%1 lasciato a zero o sotto con un valore").arg(di));
        }
        for (const QString &k : ChiaviDi({&primaPrima, &primaDopo})) {
            const Progressivo a = primaPrima.value(k), b = primaDopo.value(k);
            if (!cambiato(a, b, q))
                continue;
            if (b.v[q] <= kQuartaCifra && !StessaCifra(b.v[q + 1], 0))
                raggiunte.insert(QStringLiteral("%1 dell'anno prima lasciato a zero o sotto con un valore").arg(di));
            if (annoPrima.value(k).v[q] <= kQuartaCifra || annoDopo.value(k).v[q] <= kQuartaCifra)
                raggiunte.insert(QStringLiteral("%1 dell'anno prima tolto con l'anno di lavoro a zero o sotto").arg(di));
        }
    }
}

}  // namespace scenario_casuale
