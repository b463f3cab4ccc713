// Bank charges and stamp duty a run adds by itself to each new invoice: a company now and then has
// customers whose accounts pay bank charges, bear stamp duty, or both, and payment terms naming a
// charge (of one to three instalments): a bank charge in Euro (in Lire columns too, with bounds
// now and then), one in Lire, one in CHF, one of amount 0; a stamp charge in Euro, one of no
// currency, one of rate 0; terms of no instalment and terms naming no charge. Sales orders and
// quotes get such a customer and terms now and then, a header without VAT code now and then, and
// now and then are in Lire.
//
// The oracle, worked out here from the documents with plain SQL: every invoice holds, as its first
// charge row, the row its customer, terms, currency, type and VAT code call for, once, and no other
// row of an automatic charge; no delivery note, order or quote holds one. A charge applies when
// the type's sign is neither "-" nor empty, the account's flag is "S", the terms name a charge of
// the kind ("R" bank, "T" stamp) whose amount (bank) or rate (stamp) and whose instalments are not
// 0, and the document's currency is the charge's, or both are among the Lira and the Euro. The
// row: the charge's code, withholding flag and rate; the header's VAT code when it has one (bank
// only), else the charge's; the instalments times the amount (in Lire for a document in Lire); the
// bounds as they stand. The totals oracle counts these rows as the fixed charges they are.
//
// Part of the generator (scenario_casuale.h includes it after its dice and masters' helpers). Every
// draw here comes from a die of its own, seeded beside the generator's, so the generator's draws
// stay as they were whether the dimension "spese_banca" is generated or not.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>

namespace scenario_casuale {

// A die seeded from what `d` would draw next, drawing nothing from it.
inline Dado DadoAccanto(const Dado &d, uint32_t sale)
{
    Dado copia = d;
    return Dado((uint32_t(copia.tra(0, 0x7fffffff)) * 2654435761u) ^ sale);
}

inline constexpr double kLira = 1936.27;

// The terms and the charge each names ("" none; "NOSPESA" a code missing from the charges).
struct PagamentoBanca {
    const char *pagamento, *spesa;
};
inline constexpr PagamentoBanca kPagamentiBanca[] = {
    {"BRIB", "RIB"},  {"BRIL", "RIBL"}, {"BBOL", "BOL"},  {"BRIC", "RIBC"}, {"BRI0", "RIB0"},
    {"BBOX", "BOLX"}, {"BBO0", "BOL0"}, {"BSC0", "RIB"},  {"BNON", "NOSPESA"},
};

// The company's masters of automatic charges, now and then.
inline void SpeseBancaDellaDitta(const QString &c, const Dado &d, QSet<QString> &raggiunte)
{
    Dado x = DadoAccanto(d, 0xba5eba11u);
    const bool si = x.su(75);
    const double importo = x.importo(0.5, 3), importoLire = x.tra(10, 60) * 100.0, importoChf = x.importo(0.5, 3),
                 importoInLire = x.tra(10, 60) * 100.0;
    // Bounds on the goods: none, an upper one, a lower one, both.
    const int limiti = x.su(35) ? x.tra(1, 3) : 0;
    const double massimo = x.importo(100, 400), minimo = x.importo(5, 80);
    const QString ivaBanca = x.su(50) ? QStringLiteral("22") : QStringLiteral("E15");
    const bool ritenuta = x.su(30);
    const double percBollo = x.importo(0.5, 2), importoBollo = x.su(50) ? x.importo(1, 2.5) : 0,
                 importoBolloLire = x.tra(20, 50) * 100.0;
    int scadenze[std::size(kPagamentiBanca)];
    for (int &s : scadenze)
        s = x.tra(1, 3);
    if (!Con(si, "spese_banca"))
        return;
    const double max = limiti & 1 ? massimo : 0, min = limiti & 2 ? minimo : 0;
    const auto spesa = [&](const char *codice, const char *tipo, double imp, double impLire, double perc, const QString &iva,
                           const QString &moneta, double mx, double mn) {
        Esegui(c, QStringLiteral("INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Importo, ImportoLire, ImportoMax, "
                                 "ImportoMaxLire, ImportoMin, ImportoMinLire, Percentuale, Iva, Moneta, SoggRitAcc, Gruppo, "
                                 "Mastro, Conto, RifStampa, SoggScontoPagam, TipoEvasione) VALUES (%1, %1, '%2', %3, %4, %5, "
                                 "%6, %7, %8, %9, %10, %11, '%12', '04', '02', '0009', %1, 'N', 0)")
                      .arg(Testo(QLatin1String(codice)), QLatin1String(tipo), Num(imp), Num(impLire), Num(mx),
                           Num(std::round(mx * kLira)), Num(mn), Num(std::round(mn * kLira)), Num(perc), Testo(iva),
                           moneta.isNull() ? QStringLiteral("NULL") : Testo(moneta))
                      .arg(ritenuta ? QLatin1Char('S') : QLatin1Char('N')));
    };
    const QString euro = QStringLiteral("Euro"), lira = QStringLiteral("L.");
    spesa("RIB", "R", importo, importoLire, 0, ivaBanca, euro, max, min);
    spesa("RIBL", "R", importo, importoInLire, 0, ivaBanca, lira, 0, 0);
    spesa("RIBC", "R", importoChf, 0, 0, ivaBanca, QStringLiteral("CHF"), 0, 0);
    spesa("RIB0", "R", 0, importoLire, 0, ivaBanca, euro, 0, 0);
    spesa("BOL", "T", importoBollo, importoBolloLire, percBollo, QStringLiteral("E15"), euro, 0, 0);
    spesa("BOLX", "T", importoBollo, importoBolloLire, percBollo, QStringLiteral("E15"), QString(), 0, 0);
    spesa("BOL0", "T", importoBollo, importoBolloLire, 0, QStringLiteral("E15"), euro, 0, 0);
    for (size_t i = 0; i < std::size(kPagamentiBanca); ++i)
        Esegui(c, QStringLiteral("INSERT INTO Pagamenti (Pagamento, PagTipo, Spesa, NumScad) VALUES (%1, 'RD', %2, %3)")
                      .arg(Testo(QLatin1String(kPagamentiBanca[i].pagamento)), Testo(QLatin1String(kPagamentiBanca[i].spesa)))
                      .arg(QLatin1String(kPagamentiBanca[i].pagamento) == QLatin1String("BSC0") ? 0 : scadenze[i]));
    for (const char *sql : {
             "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione, SpeseBan, Bolli) VALUES ('01', '01', '0002', "
             "'Cliente con spese bancarie', 'S', 'N')",
             "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione, SpeseBan, Bolli) VALUES ('01', '01', '0003', "
             "'Cliente con bolli', 'N', 'S')",
             "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione, SpeseBan, Bolli) VALUES ('01', '01', '0004', "
             "'Cliente con spese bancarie e bolli', 'S', 'S')",
             // The Lira, rated by the order.
             "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Cee, Operatore) VALUES ('L.', 0, 0, 'S', '/')",
         })
        Esegui(c, QLatin1String(sql));
    raggiunte.insert(QStringLiteral("clienti con spese bancarie e bolli"));
    if (limiti)
        raggiunte.insert(QStringLiteral("spese bancarie con limiti"));
}

// What a new sales order or quote takes of them: its customer ("0001" the company's own), its
// terms, its header's VAT code emptied, its currency the Lira.
struct BancaOrdine {
    bool si = false;
    QString conto, pagamento;
    bool ivaVuota = false, lire = false;
};
// Drawn from a die beside the order's, before any of the order's own draws.
inline BancaOrdine BancaDellOrdine(const QString &c, const Dado &d, const FamGen &f, bool scrivi)
{
    Dado x = DadoAccanto(d, 0x0b0e5ba1u);
    const bool si = x.su(75);
    // Mostly terms whose charge may apply (the first four) and a customer who pays it: the one
    // who pays both now and then, now and then the one who pays the other or none.
    const bool applicabile = x.su(75);
    const int primi = x.tra(0, 3), altri = x.tra(4, int(std::size(kPagamentiBanca)) - 1);
    const int pagamento = applicabile ? primi : altri;
    const int quale = x.tra(1, 100);
    const bool bollo = QLatin1String(kPagamentiBanca[pagamento].spesa).startsWith(QLatin1String("BOL"));
    const int cliente = quale <= 10 ? 1 : quale <= 20 ? (bollo ? 2 : 3) : quale <= 50 ? 4 : (bollo ? 3 : 2);
    const bool ivaVuota = x.su(30), lire = x.su(25);
    BancaOrdine b;
    if (!Con(si, "spese_banca") || &f == &kAcquisti || !scrivi ||
        Conta(c, QStringLiteral("SELECT COUNT(*) FROM Pagamenti WHERE Pagamento = 'BRIB'")) == 0)
        return b;
    b.si = true;
    b.conto = QStringLiteral("000%1").arg(cliente);
    b.pagamento = QLatin1String(kPagamentiBanca[pagamento].pagamento);
    b.ivaVuota = ivaVuota;
    b.lire = lire;
    return b;
}

// An order in Euro goes in Lire, at the Lira's rate and without decimals.
inline ValutaOrdine InLire(const ValutaOrdine &v, const BancaOrdine &b, const std::function<void(const QString &)> &raggiunta)
{
    if (!b.si || !b.lire || v.nome != QLatin1String("Euro"))
        return v;
    raggiunta(QStringLiteral("ordine in lire"));
    return {QStringLiteral("'L.'"), QStringLiteral("L."), kLira, 0};
}

// The header as drawn; its description.
inline QString ScriviBancaDellOrdine(const QString &c, const FamGen &f, int16_t anno, int32_t num, const BancaOrdine &b)
{
    if (!b.si)
        return {};
    Esegui(c, QStringLiteral("UPDATE %1 SET ContoCli = %2, Pagamento = %3%4 WHERE Anno = %5 AND NumRif = %6")
                  .arg(QLatin1String(f.tes), Testo(b.conto), Testo(b.pagamento),
                       b.ivaVuota ? QStringLiteral(", Iva = ''") : QString())
                  .arg(anno)
                  .arg(num));
    return QStringLiteral("cliente %1 pagamento %2%3").arg(b.conto, b.pagamento, b.ivaVuota ? QStringLiteral(" senza iva") : QString());
}

// The automatic charge rows of every document against what its header calls for (above).
inline QStringList SpeseBancaFuoriRegola(const QString &c, QSet<QString> &raggiunte)
{
    const auto s = [](const QString &v) { return v.trimmed().toUpper(); };
    const auto cifra = [](double v) { return QString::number(v, 'f', 4); };
    const QString automatiche = QStringLiteral("(SELECT Spesa FROM Spese WHERE UPPER(COALESCE(TipoAddebito, '')) IN ('R', 'T'))");
    QStringList out;
    for (const char *tab : {"DdtSpese", "OrdVenSpese", "PreVenSpese"})
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, Riga, Spesa FROM %1 WHERE Spesa IN %2")
                                                  .arg(QLatin1String(tab), automatiche)))
            out << QStringLiteral("%1 %2: spesa automatica fuori da una fattura").arg(QLatin1String(tab), r);
    QHash<QString, QStringList> ora;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, Riga, Spesa, COALESCE(SoggRitAcc, ''), "
                                                         "COALESCE(Iva, ''), Percentuale, Importo, ImportoMax, ImportoMin "
                                                         "FROM FatSpese WHERE Spesa IN %1")
                                              .arg(automatiche))) {
        const QStringList x = r.split(QLatin1Char('|'));
        const auto n = [&](int i) { return UtilLib.ValDbl(Variant(x[i])); };
        ora[x[0] + QLatin1Char('|') + x[1]] << QStringList{x[2], x[3].trimmed(), s(x[4]), x[5].trimmed(), cifra(n(6)),
                                                           cifra(n(7)), cifra(n(8)), cifra(n(9))}
                                                   .join(QLatin1Char('|'));
    }
    QSet<QString> conRighe(ora.keyBegin(), ora.keyEnd());
    for (const QString &r : RigheQuery(
             c, QStringLiteral("SELECT t.Anno, t.NumRif, COALESCE(fd.Segno, ''), COALESCE(p.SpeseBan, ''), COALESCE(p.Bolli, ''), "
                               "COALESCE(g.NumScad, 0), COALESCE(m.Spesa, ''), COALESCE(m.TipoAddebito, ''), m.Importo, "
                               "m.ImportoLire, m.ImportoMax, m.ImportoMaxLire, m.ImportoMin, m.ImportoMinLire, m.Percentuale, "
                               "COALESCE(m.Iva, ''), COALESCE(m.Moneta, ''), COALESCE(m.SoggRitAcc, ''), COALESCE(t.Moneta, ''), "
                               "COALESCE(t.Iva, '') FROM FatTest t LEFT JOIN FattDocumenti fd ON fd.FattDocumento = "
                               "t.FattDocumento LEFT JOIN PianoConti p ON p.Gruppo = t.GruppoCli AND p.Mastro = t.MastroCli "
                               "AND p.Conto = t.ContoCli LEFT JOIN Pagamenti g ON g.Pagamento = t.Pagamento LEFT JOIN "
                               "Spese m ON m.Spesa = g.Spesa"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        const auto n = [&](int i) { return UtilLib.ValDbl(Variant(x[i])); };
        const QString doc = x[0] + QLatin1Char('|') + x[1];
        const QString moneta = s(x[18]), monetaSpesa = s(x[16]);
        // The company's codes of the Lira and of the Euro, as its parameters set them.
        const bool lire = moneta == s(gsCodLira);
        const auto liraOEuro = [&](const QString &m) { return m == s(gsCodLira) || m == s(gsCodEuro); };
        const bool suaValuta = !moneta.isEmpty() && (moneta == monetaSpesa || (liraOEuro(moneta) && liraOEuro(monetaSpesa)));
        const bool segno = !s(x[2]).isEmpty() && s(x[2]) != QLatin1String("-");
        QStringList attese;
        bool esclusa = false;
        for (const bool banca : {true, false}) {
            const bool conto = s(x[banca ? 3 : 4]) == QLatin1String("S");
            const bool spesa = !x[6].trimmed().isEmpty() && s(x[7]) == QLatin1String(banca ? "R" : "T") &&
                               n(banca ? 8 : 14) != 0 && n(5) != 0;
            if (conto && !x[6].trimmed().isEmpty())
                esclusa = esclusa || !(segno && spesa && suaValuta);
            if (!(segno && conto && spesa && suaValuta))
                continue;
            const QString iva = banca && !x[19].trimmed().isEmpty() ? x[19].trimmed() : x[15].trimmed();
            attese << QStringList{QStringLiteral("1"), x[6].trimmed(), s(x[17]), iva, cifra(n(14)),
                                  cifra(n(5) * n(lire ? 9 : 8)), cifra(n(lire ? 11 : 10)), cifra(n(lire ? 13 : 12))}
                          .join(QLatin1Char('|'));
            raggiunte.insert(banca ? QStringLiteral("spese bancarie automatiche") : QStringLiteral("bolli automatici"));
            if (lire)
                raggiunte.insert(QStringLiteral("spese automatiche in lire"));
            else if (moneta != s(gsCodEuro))
                raggiunte.insert(QStringLiteral("spese automatiche in valuta"));
            if (banca && iva == x[19].trimmed() && iva != x[15].trimmed())
                raggiunte.insert(QStringLiteral("spese bancarie all'iva della testata"));
        }
        if (esclusa)
            raggiunte.insert(QStringLiteral("spese automatiche che non si applicano"));
        conRighe.remove(doc);
        QStringList trovate = ora.value(doc);
        trovate.sort();
        attese.sort();
        if (trovate != attese)
            out << QStringLiteral("FatSpese %1: righe automatiche %2 invece di %3")
                       .arg(doc, trovate.join(QStringLiteral("; ")), attese.join(QStringLiteral("; ")));
    }
    for (const QString &doc : conRighe)
        out << QStringLiteral("FatSpese %1: righe automatiche di una fattura che non c'è").arg(doc);
    return out;
}

}  // namespace scenario_casuale
