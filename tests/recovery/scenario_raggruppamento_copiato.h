// Shapes of the random scenarios (scenario_casuale.h, which includes this at its end): a new sales
// order or quote now and then takes the grouping fields of an earlier open one of its family, as a
// customer's orders of one week mostly hold them (the same customer, terms, shipping address,
// bank, carrier, agents, tender codes), so that a run taking both must write them into one
// document (the oracle: scenario_raggruppamento.h). Only where the oracle holds the pair: both in
// Euro at one rate, neither open-ended, both grouped ("S"). Now and then one of the fields is left
// without value in both, as an empty text in one and a Null in the other, which join alike.
//
// The fields that a saved order has posted by (the warehouse, prices with VAT or not, currency and
// rate) are not written: the earlier order is taken only when they are already the new one's. The
// earlier order is read, never written. Drawn from a die beside the order's, through Con as a
// dimension of its own, so that leaving it out leaves every other draw as it was.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <iterator>

namespace scenario_casuale {

// The grouping fields the copy writes (the oracle's, but for those the earlier order must already
// share with the new one).
inline constexpr const char *kCampiRaggruppamentoCopiati[] = {
    "IndSped", "RagSoc",  "IndirizzoSped", "GruppoCli", "MastroCli", "ContoCli", "IvaSosp", "Iva",
    "Pagamento", "ScontoPag", "ScoPagSuDett", "Banca", "Vettore", "Resa", "Agente1", "Agente2",
    "Lingua", "CIG",  "CUP", "PdcDicIntenti", "PercRitAcc"};

// Gives order `anno`/`num` of family `f` the grouping fields of an earlier open order, when drawn
// and there is one. Its description ("raggruppato come 2024/3", and the field held in two forms:
// '' an empty text, - a Null), or empty.
inline QString CampiRaggruppamentoCopiati(const QString &c, const Dado &d, const FamGen &f, int16_t anno, int32_t num,
                                          bool scrivi, const std::function<void(const QString &)> &raggiunta)
{
    Dado x = DadoAccanto(d, 0x6a09e667u);
    const bool estratto = x.su(85);
    const int quale = x.tra(0, 0x7fff);
    const bool dueForme = x.su(40);
    const int campo = x.tra(0, 0x7fff);
    if (!Con(estratto, "raggruppamento_copiato") || &f == &kAcquisti || !scrivi)
        return {};
    const QString tes = QLatin1String(f.tes), aperto = ColonnaAperto(f);
    const QStringList io = RigheQuery(c, QStringLiteral("SELECT Moneta, Cambio, PrezziIvati, MagazzProv, %2 FROM %1 WHERE "
                                                        "Anno = %3 AND NumRif = %4")
                                             .arg(tes, aperto)
                                             .arg(anno)
                                             .arg(num))
                                .value(0)
                                .split(QLatin1Char('|'));
    if (io.value(0) != QLatin1String("Euro") || io.value(4).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        return {};
    // Earlier orders that hold a line still to be fulfilled and that the oracle holds.
    const QStringList prima = RigheQuery(
        c, QStringLiteral("SELECT o.Anno, o.NumRif FROM %1 o WHERE o.Moneta = 'Euro' AND o.RagOrd = 'S' AND "
                          "UPPER(COALESCE(o.%2, 'N')) <> 'S' AND ABS(COALESCE(o.Cambio, 0) - %3) < 0.000001 AND "
                          "COALESCE(o.PrezziIvati, '') = %4 AND COALESCE(o.MagazzProv, '') = %5 AND NOT (o.Anno = %6 AND "
                          "o.NumRif = %7) AND EXISTS (SELECT 1 FROM %8 r WHERE r.Anno = o.Anno AND r.NumRif = o.NumRif AND "
                          "r.TipoRiga = 'A' AND ABS(COALESCE(r.QtaEvasa, 0)) < ABS(r.Qta)) ORDER BY o.Anno, o.NumRif")
               .arg(tes, aperto, Num(UtilLib.ValDbl(Variant(io.value(1)))), Testo(io.value(2)), Testo(io.value(3)))
               .arg(anno)
               .arg(num)
               .arg(QLatin1String(f.dett)));
    if (prima.isEmpty())
        return {};
    const QStringList da = prima.value(quale % int(prima.size())).split(QLatin1Char('|'));
    const QString daDove = QStringLiteral(" FROM %1 o WHERE o.Anno = %2 AND o.NumRif = %3").arg(tes, da.value(0), da.value(1));
    QStringList assegna{QStringLiteral("RagOrd = 'S'")};
    for (const char *nome : kCampiRaggruppamentoCopiati)
        assegna << QStringLiteral("%1 = (SELECT o.%1%2)").arg(QLatin1String(nome), daDove);
    Esegui(c, QStringLiteral("UPDATE %1 SET %2 WHERE Anno = %3 AND NumRif = %4")
                  .arg(tes, assegna.join(QStringLiteral(", ")))
                  .arg(anno)
                  .arg(num));
    raggiunta(QStringLiteral("ordine con i campi di raggruppamento di un altro"));
    QString descrizione = QStringLiteral("raggruppato come %1/%2").arg(da.value(0), da.value(1));
    if (!dueForme)
        return descrizione;
    // One of the fields the earlier order holds without value, in the other form.
    QStringList senza;
    for (const char *nome : kCampiSenzaValore)
        senza << QStringLiteral("CASE WHEN o.%1 IS NULL THEN 'N' WHEN o.%1 = '' THEN 'V' ELSE '' END").arg(QLatin1String(nome));
    const QStringList forme = RigheQuery(c, QStringLiteral("SELECT ") + senza.join(QStringLiteral(", ")) + daDove)
                                  .value(0)
                                  .split(QLatin1Char('|'));
    QStringList vuoti;
    for (size_t i = 0; i < std::size(kCampiSenzaValore); ++i)
        if (!forme.value(int(i)).isEmpty())
            vuoti << QLatin1String(kCampiSenzaValore[i]) + QLatin1Char('|') + forme.value(int(i));
    if (vuoti.isEmpty())
        return descrizione;
    const QStringList scelto = vuoti.value(campo % int(vuoti.size())).split(QLatin1Char('|'));
    const bool nullo = scelto.value(1) == QLatin1String("V");
    Esegui(c, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE Anno = %4 AND NumRif = %5")
                  .arg(tes, scelto.value(0), nullo ? QStringLiteral("NULL") : QStringLiteral("''"))
                  .arg(anno)
                  .arg(num));
    raggiunta(QStringLiteral("campo di raggruppamento vuoto in un ordine e Null nell'altro"));
    return descrizione + QStringLiteral(" %1%2").arg(scelto.value(0), nullo ? QStringLiteral("-") : QStringLiteral("''"));
}

}  // namespace scenario_casuale
