// Charges and stamp duty of the random scenarios: orders and quotes whose header carries charges
// (transport once per document, packing every time, collection added up, insurance a share of the
// goods) that pass to the delivery notes and invoices made from them; a customer whose documents
// bear stamp duty on exempt amounts over the threshold, and orders whose lines are exempt; orders
// of description lines only, which carry a charge all the same. And the oracle of a document's
// arithmetic, which holds them.
//
// Part of the generator (scenario_casuale.h includes it after its dice and masters' helpers).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace scenario_casuale {

// The charge codes and the stamp table: the duty of an exempt document is 2.00 over 77.47.
inline void AnagraficheSpese(const QString &c)
{
    if (Dimensione("spese"))
        for (const char *sql : {
                 "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Iva, Gruppo, Mastro, Conto, RifStampa, "
                 "SoggScontoPagam, TipoEvasione) VALUES ('TRA', 'Trasporto', 'F', '22', '04', '02', '0001', 'TRA', "
                 "'N', 1)",
                 "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Iva, Gruppo, Mastro, Conto, RifStampa, "
                 "SoggScontoPagam, TipoEvasione) VALUES ('IMB', 'Imballo', 'F', '22', '04', '02', '0002', 'IMB', 'N', "
                 "2)",
                 "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Iva, Gruppo, Mastro, Conto, RifStampa, "
                 "SoggScontoPagam, TipoEvasione) VALUES ('INC', 'Incasso', 'F', '22', '04', '02', '0003', 'INC', 'N', "
                 "3)",
                 "INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Percentuale, Iva, Gruppo, Mastro, Conto, "
                 "RifStampa, SoggScontoPagam, TipoEvasione) VALUES ('ASS', 'Assicurazione', 'P', 2, '22', '04', '02', "
                 "'0004', 'ASS', 'N', 1)",
             })
            Esegui(c, QLatin1String(sql));
    if (Dimensione("bolli"))
        Esegui(c,
               QStringLiteral("INSERT INTO TaBolli (Codice, CodEseBollo, GruppoBol, MastroBol, ContoBol, MaxNoBollo, "
                              "BolloEsente) VALUES ('1', 'E15', '04', '03', '0001', 77.47, 2)"));
}

// The customer bears stamp duty on its documents now and then. One draw, always made.
inline void BolliDelCliente(const QString &c, Dado &d, QSet<QString> &raggiunte)
{
    if (!Con(d.su(50), "bolli"))
        return;
    Esegui(c, QStringLiteral(
                  "UPDATE PianoConti SET Bolli = 'S' WHERE Gruppo = '01' AND Mastro = '01' AND Conto = '0001'"));
    raggiunte.insert(QStringLiteral("bolli del cliente"));
}

// What a new order carries besides its lines: the VAT code of its lines (exempt now and then),
// whether it is of description lines only, and its charges (code, amount), at most two. Seven
// draws, always made.
struct SpeseOrdine {
    QString iva = QStringLiteral("22");
    bool soloDescrizioni = false;
    std::vector<std::pair<QString, double>> spese;
};
inline SpeseOrdine SpeseDellOrdine(Dado &d, const FamGen &f, const std::function<void(const QString &)> &raggiunta)
{
    static const char *const codici[] = {"TRA", "IMB", "INC", "ASS"};
    SpeseOrdine s;
    const bool esente = d.su(25);
    const bool soloDescrizioni = d.su(8);
    const int quante = d.tra(0, 2);
    std::pair<QString, double> estratte[2];
    for (auto &e : estratte) {
        e.first = QLatin1String(codici[d.tra(0, 3)]);
        e.second = d.importo(2, 15);
    }
    // The purchase orders' goods receipts are movements, which hold no charges nor totals.
    if (&f == &kAcquisti)
        return s;
    if (Con(esente, "bolli")) {
        s.iva = QStringLiteral("E15");
        raggiunta(QStringLiteral("righe esenti"));
    }
    s.soloDescrizioni = Con(soloDescrizioni, "solo_descrizioni") && Dimensione("descrizioni") && Dimensione("spese");
    if (!Dimensione("spese"))
        return s;
    for (int i = 0; i < std::max(quante, s.soloDescrizioni ? 1 : 0); ++i)
        s.spese.push_back(estratte[i]);
    if (s.soloDescrizioni)
        raggiunta(QStringLiteral("ordine di sole descrizioni con spese"));
    if (!s.spese.empty())
        raggiunta(QStringLiteral("spese"));
    return s;
}
// The order's charge rows (of its family's charge table), as the order entry writes them.
inline void ScriviSpese(const QString &c, const FamGen &f, int16_t anno, int32_t num, const SpeseOrdine &s)
{
    int riga = 0;
    for (const auto &[spesa, importo] : s.spese)
        Esegui(c, QStringLiteral(
                      "INSERT INTO %1 (Anno, NumRif, Riga, Spesa, Iva, Percentuale, Importo, ImportoMax, ImportoMin, "
                      "SoggRitAcc) SELECT %2, %3, %4, Spesa, Iva, Percentuale, %5, 0, 0, 'N' FROM Spese WHERE "
                      "Spesa = %6")
                      .arg(&f == &kPreventivi ? QStringLiteral("PreVenSpese") : QStringLiteral("OrdVenSpese"))
                      .arg(anno)
                      .arg(num)
                      .arg(++riga)
                      .arg(spesa == QLatin1String("ASS") ? QStringLiteral("0") : Num(importo), Testo(spesa)));
}

inline double ArrotondaA(double v, int decimali);
inline double ScorporoIva(double importo, double aliquota, int decimali);

// The VAT of a taxable amount: to the nearest at two decimals or more; with fewer, away from zero.
inline double ImpostaIva(double imponibile, double aliquota, int decimali)
{
    const double v = imponibile * aliquota / 100;
    if (decimali >= 2)
        return ArrotondaA(v, decimali);
    const double p = std::pow(10.0, decimali);
    return (v >= 0 ? std::ceil(v * p - 1e-7) : std::floor(v * p + 1e-7)) / p;
}

// Each delivery note and invoice held to its own arithmetic, at the decimals of its currency
// (every line of the generator undiscounted, every charge by percentage without bounds):
//  - its goods the sum of its article lines, net of VAT key by key for VAT-inclusive prices;
//  - its charges the sum of its charge rows, each at the currency's decimals: a fixed one its
//    amount, or 0 when its bounds leave the goods out (both: the goods from the lower to the
//    upper one; a lower one alone: up to it; an upper one alone: from it), one by percentage that
//    share of the goods; a stamp-duty row the program added counts as the fixed charge it is;
//  - with prices net of VAT, its taxable amount the goods and charges of its VAT keys that are
//    not exempt, its VAT each such key's rounded;
//  - its total the taxable amount, the VAT, the exempt amounts and the stamp duty: the exempt
//    amount's, over the threshold, when the customer (an invoice: its header) bears it and the
//    document is in Euro;
//  - every total at the decimals of its currency.
// A document a run or a recovery left unclosed has no totals and fails here.
// The tables of the documents held so: header, lines and charges; the account the header names
// ("Cli", "For"); where its stamp-duty flag is (empty: the document bears none); which headers
// (a condition on the header `t`; empty: all).
struct TabellePiede {
    QString tes, dett, spese, conto, bolli, dove;
};
inline QStringList DocumentiFuoriConto(const QString &c, const TabellePiede &tab)
{
    struct Iva {
        double aliquota = 0;
        bool esente = false, bollo = false;
    };
    QHash<QString, Iva> iva;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Iva, Aliquota, TipoIva, ApplBolloEse FROM TabIva"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        const QString tipo = x[2].trimmed();
        iva[x[0].trimmed()] = {UtilLib.ValDbl(Variant(x[1])),
                               tipo == QLatin1String("2") || tipo == QLatin1String("3") || tipo == QLatin1String("4") ||
                                   tipo == QLatin1String("5"),
                               x[3].trimmed() != QLatin1String("N")};
    }
    double sogliaBollo = 0, bolloEsente = 0;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT MaxNoBollo, BolloEsente FROM TaBolli"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        sogliaBollo = UtilLib.ValDbl(Variant(x[0]));
        bolloEsente = UtilLib.ValDbl(Variant(x[1]));
    }
    QStringList out;
    {
        const QString &t = tab.tes;
        // Goods and charges of each document ("Anno|NumRif") by VAT key.
        QHash<QString, QHash<QString, double>> merce;
        for (const QString &r :
             RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, COALESCE(Iva, ''), SUM(ValTotale) FROM %1 "
                                          "WHERE TipoRiga IN ('A', 'M') AND COALESCE(Omaggio, 'N') <> "
                                          "'S' GROUP BY Anno, NumRif, COALESCE(Iva, '')")
                               .arg(tab.dett))) {
            const QStringList x = r.split(QLatin1Char('|'));
            merce[x[0] + QLatin1Char('|') + x[1]][x[2].trimmed()] += UtilLib.ValDbl(Variant(x[3]));
        }
        struct Spesa {
            QString iva;
            double importo, percentuale;
            bool percentualeDellaMerce;
            double massimo, minimo;
        };
        QHash<QString, std::vector<Spesa>> spese;
        for (const QString &r :
             RigheQuery(c, QStringLiteral("SELECT s.Anno, s.NumRif, COALESCE(s.Iva, ''), s.Importo, s.Percentuale, "
                                          "COALESCE(m.TipoAddebito, ''), COALESCE(s.TipoAddebito, ''), s.ImportoMax, s.ImportoMin FROM "
                                          "%1 s LEFT JOIN Spese m ON m.Spesa = s.Spesa")
                               .arg(tab.spese))) {
            const QStringList x = r.split(QLatin1Char('|'));
            if (x[6].trimmed() == QLatin1String("T"))
                continue;
            spese[x[0] + QLatin1Char('|') + x[1]].push_back({x[2].trimmed(), UtilLib.ValDbl(Variant(x[3])),
                                                             UtilLib.ValDbl(Variant(x[4])),
                                                             x[5].trimmed() == QLatin1String("P"),
                                                             UtilLib.ValDbl(Variant(x[7])), UtilLib.ValDbl(Variant(x[8]))});
        }
        for (const QString &r : RigheQuery(
                 c, QStringLiteral(
                        "SELECT t.Anno, t.NumRif, t.PrezziIvati, t.TotMerce, t.TotSpese, t.TotImpon, t.TotIva, "
                        "t.TotDocum, COALESCE(m.NumDec, 2), COALESCE(t.Moneta, ''), COALESCE(%2, '') FROM %1 t LEFT "
                        "JOIN Monete m ON m.Moneta = t.Moneta LEFT JOIN PianoConti p ON p.Gruppo = t.Gruppo%3 AND "
                        "p.Mastro = t.Mastro%3 AND p.Conto = t.Conto%3%4")
                        .arg(t, tab.bolli.isEmpty() ? QStringLiteral("''") : tab.bolli, tab.conto,
                             tab.dove.isEmpty() ? QString() : QStringLiteral(" WHERE ") + tab.dove))) {
            const QStringList x = r.split(QLatin1Char('|'));
            const auto n = [&](int i) { return UtilLib.ValDbl(Variant(x[i])); };
            const QString doc = x[0] + QLatin1Char('|') + x[1];
            const bool ivati = x[2] == QLatin1String("S");
            const int dec = int(n(8));
            // The goods and charges of each key, net of VAT.
            QHash<QString, double> imponibili;
            double totMerce = 0, totSpese = 0;
            const QHash<QString, double> righe = merce.value(doc);
            for (auto k = righe.begin(); k != righe.end(); ++k) {
                const double netto = ivati ? ScorporoIva(*k, iva.value(k.key()).aliquota, dec) : *k;
                imponibili[k.key()] += netto;
                totMerce += netto;
            }
            for (const Spesa &s : spese.value(doc)) {
                const double massimo = ArrotondaA(s.massimo, dec), minimo = ArrotondaA(s.minimo, dec);
                const bool entro = massimo > 1e-8 && minimo > 1e-8 ? totMerce >= minimo - 1e-8 && totMerce <= massimo + 1e-8
                                   : minimo > 1e-8                 ? totMerce <= minimo + 1e-8
                                   : massimo > 1e-8                ? totMerce >= massimo - 1e-8
                                                                   : true;
                const double v = s.percentualeDellaMerce ? ArrotondaA(s.percentuale * totMerce / 100, dec)
                                 : entro                 ? ArrotondaA(s.importo, dec)
                                                         : 0;
                imponibili[s.iva] += v;
                totSpese += v;
            }
            double impon = 0, imposta = 0, esente = 0, esenteBollo = 0;
            for (auto k = imponibili.begin(); k != imponibili.end(); ++k) {
                const Iva i = iva.value(k.key());
                if (i.esente) {
                    esente += *k;
                    if (i.bollo)
                        esenteBollo += *k;
                } else {
                    impon += *k;
                    imposta += ImpostaIva(*k, i.aliquota, dec);
                }
            }
            const bool bollo = x[10].trimmed() == QLatin1String("S") &&
                               testoUguale(x[9].trimmed(), QStringLiteral("Euro")) && esenteBollo > sogliaBollo + 1e-9;
            QStringList rotte;
            const auto controlla = [&](const char *nome, double scritto, double atteso) {
                if (std::abs(scritto - atteso) > 0.005)
                    rotte << QStringLiteral("%1 %2 invece di %3").arg(QLatin1String(nome)).arg(scritto).arg(atteso);
            };
            controlla("merce", n(3), totMerce);
            controlla("spese", n(4), totSpese);
            if (!ivati) {
                controlla("imponibile", n(5), impon);
                controlla("iva", n(6), imposta);
            }
            controlla("totale", n(7), n(5) + n(6) + esente + (bollo ? bolloEsente : 0));
            for (int i = 3; i <= 7; ++i)
                if (std::abs(n(i) - ArrotondaA(n(i), dec)) > 1e-6)
                    rotte << QStringLiteral("%1 non a %2 decimali").arg(n(i)).arg(dec);
            if (!rotte.isEmpty())
                out << QStringLiteral("%1 %2/%3 fuori conto%4: %5")
                           .arg(t, x[0], x[1], bollo ? QStringLiteral(" (con bollo)") : QString(),
                                rotte.join(QStringLiteral(", ")));
        }
    }
    return out;
}
// Every delivery note and invoice (an invoice's stamp duty by its header, a note's by its customer).
inline QStringList DocumentiFuoriConto(const QString &c)
{
    return DocumentiFuoriConto(c, {QStringLiteral("DdtTest"), QStringLiteral("DdtDett"), QStringLiteral("DdtSpese"),
                                   QStringLiteral("Cli"), QStringLiteral("p.Bolli"), QString()}) +
           DocumentiFuoriConto(c, {QStringLiteral("FatTest"), QStringLiteral("FatDett"), QStringLiteral("FatSpese"),
                                   QStringLiteral("Cli"), QStringLiteral("t.Bolli"), QString()});
}

}  // namespace scenario_casuale
