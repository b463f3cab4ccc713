// The grouping of a run's orders into its documents (the oracle; the shapes that make orders
// joinable are in scenario_spese_documenti.h, UnibileAdAltri, scenario_raggruppamento_vuoti.h and
// scenario_raggruppamento_copiato.h).
//
// A run of sales orders or quotes into delivery notes or invoices writes an order that asks to be
// grouped into an open document of the same kind whose header fields all equal the order's, and
// the documents it makes stay open until it ends: two such orders of one run whose fields match
// share one document, and two orders share one only when their fields match. The fields, as the
// run compares them: the shipping address code, or without one the company name and the shipping
// address; the customer's account; the grouping code; the warehouse; VAT and its suspension;
// payment, its discount and whether it is shown on the lines; prices with VAT or not; bank,
// carrier, terms of delivery, both agents; currency and rate; language (empty alike however
// held); withholding tax (0 as none); tender codes; declaration of intent. A text without value
// matches one without value, an empty text or a Null alike.
//
// Held conservatively, only where the rule plainly applies:
//  - only after a run of one user, of sales orders or quotes into delivery notes or invoices, that
//    was not settle-only, not started from an open-ended order, not run while other users held
//    orders or documents, and not met by another run before its recovery nor started again: the
//    caller says when (a run stopped and recovered is held once its recovery finished it);
//  - only the documents the step made or wrote into; a step that wrote an order into a document
//    there before it (one left open by earlier work) is not held at all for that kind;
//  - only orders in Euro (a currency the run rates compares the run's rate, not the order's),
//    neither open-ended nor grouped by contract or by order (codes "C" and "O" compare fields of
//    their own), and with the grouping code as the generator writes it ("S" groups; "N" or none
//    never joins a document, nor lets another join its own).
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>

#include "scenario_casuale.h"

namespace scenario_casuale {

// An order's grouping as the oracle reads it: whether the rule applies to it, whether it asks to
// be grouped, and the fields compared (as one text).
struct RaggruppamentoOrdine {
    bool vaglia = false, unibile = false;
    QString campi;
};

// The orders (or quotes) of family `f` by "Anno|NumRif".
inline QHash<QString, RaggruppamentoOrdine> RaggruppamentiOrdini(const QString &c, const FamGen &f)
{
    QHash<QString, RaggruppamentoOrdine> out;
    const QString aperto = &f == &kPreventivi ? QStringLiteral("PrevAperto") : QStringLiteral("OrdAperto");
    const QStringList righe = RigheQuery(
        c, QStringLiteral("SELECT Anno, NumRif, RagOrd, Moneta, %2, IndSped, RagSoc, IndirizzoSped, GruppoCli, MastroCli, "
                          "ContoCli, MagazzProv, IvaSosp, Iva, Pagamento, PrezziIvati, ScontoPag, ScoPagSuDett, Banca, "
                          "Vettore, Resa, Agente1, Agente2, Lingua, CIG, CUP, PdcDicIntenti, Cambio, PercRitAcc FROM %1")
               .arg(QLatin1String(f.tes), aperto));
    for (const QString &r : righe) {
        const QStringList x = r.split(QLatin1Char('|'));
        RaggruppamentoOrdine o;
        const QString ragOrd = x.value(2);
        o.vaglia = x.value(3) == QLatin1String("Euro") && x.value(4).compare(QLatin1String("S"), Qt::CaseInsensitive) != 0 &&
                   (ragOrd == QLatin1String("S") || ragOrd == QLatin1String("N") || ragOrd.isEmpty());
        o.unibile = ragOrd == QLatin1String("S");
        // The shipping address code when the order has one, else the name and address it ships to.
        QStringList campi{x.value(5).isEmpty() ? QStringLiteral("senza IndSped: ") + x.value(6) + QLatin1Char('/') + x.value(7)
                                               : QStringLiteral("IndSped ") + x.value(5)};
        campi << x.mid(8, 19) << ragOrd;
        for (int i : {27, 28})
            campi << QString::number(UtilLib.ValDbl(Variant(x.value(i))), 'f', 6);
        o.campi = campi.join(QLatin1Char('|'));
        out.insert(x.value(0) + QLatin1Char('|') + x.value(1), o);
    }
    return out;
}

// The oracle: after a run of family `f` that the rule holds for (see above), each pair of its
// orders against the documents of the step (`prima`, the documents before it, FotoDocumenti's
// keys). `raggiunte` gets a mark when a pair of orders that must share a document was held.
inline QStringList OrdiniFuoriRaggruppamento(const QString &c, const QHash<QString, QStringList> &prima, const FamGen &f,
                                             QSet<QString> &raggiunte)
{
    QStringList out;
    const QHash<QString, QStringList> dopo = FotoDocumenti(c);
    const QHash<QString, RaggruppamentoOrdine> ordini = RaggruppamentiOrdini(c, f);
    for (const char *tes : {"DdtTest", "FatTest"}) {
        const QString tabTes = QLatin1String(tes);
        const QString dett = tabTes.left(3) + QStringLiteral("Dett");
        // The documents of the step each order has lines in, by order.
        std::map<QString, QSet<QString>> documentiDi;
        bool giaPrima = false;
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT DISTINCT Anno, NumRif, AnnoRifProv, NumRifProv FROM %1 "
                                                             "WHERE TipoProv = '%2'")
                                                  .arg(dett, QLatin1String(f.prov)))) {
            const QStringList x = r.split(QLatin1Char('|'));
            const QString doc = tabTes + QLatin1Char('|') + x.value(0) + QLatin1Char('|') + x.value(1);
            const bool nuovo = !prima.contains(doc);
            if (!nuovo && prima.value(doc) == dopo.value(doc))
                continue;
            giaPrima = giaPrima || !nuovo;
            documentiDi[x.value(2) + QLatin1Char('|') + x.value(3)].insert(doc);
        }
        if (giaPrima)
            continue;
        for (auto a = documentiDi.begin(); a != documentiDi.end(); ++a) {
            const RaggruppamentoOrdine oa = ordini.value(a->first);
            if (!oa.vaglia)
                continue;
            for (auto b = std::next(a); b != documentiDi.end(); ++b) {
                const RaggruppamentoOrdine ob = ordini.value(b->first);
                if (!ob.vaglia)
                    continue;
                const bool insieme = a->second.intersects(b->second);
                const bool uguali = oa.unibile && ob.unibile && oa.campi == ob.campi;
                if (uguali)
                    raggiunte.insert(QStringLiteral("ordini unibili in un documento (%1)").arg(QLatin1String(f.nome)));
                if (uguali && !insieme)
                    out << QStringLiteral("%1 %2 e %3, unibili, in documenti diversi: %4 e %5 (campi %6)")
                               .arg(QLatin1String(f.nome), a->first, b->first, QStringList(a->second.begin(), a->second.end()).join(QLatin1Char(',')),
                                    QStringList(b->second.begin(), b->second.end()).join(QLatin1Char(',')), oa.campi);
                else if (!uguali && insieme)
                    out << QStringLiteral("%1 %2 e %3, non unibili, nello stesso documento: %4 (campi %5 e %6)")
                               .arg(QLatin1String(f.nome), a->first, b->first,
                                    QStringList(a->second.begin(), a->second.end()).join(QLatin1Char(',')), oa.campi, ob.campi);
            }
        }
    }
    return out;
}

}  // namespace scenario_casuale
