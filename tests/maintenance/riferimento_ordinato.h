// The committed (or ordered) totals of the open order rows computed by one set-based statement,
// independently of the recompute: what ArticoliProg must hold for the working year after it,
// per warehouse, article and size levels, for orders of the working year or before. The
// benchmark measures the recompute against the same statement.
#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <cstdint>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"

// The zero defaults are relied on: sums start from a fresh entry with +=, and a key absent from a
// hash reads as three zeros.
struct TotaleRiferimento {
    double qta = 0, valLire = 0, valEuro = 0;
};

// Statement of the totals: fornitori reads the purchase orders (warehouse MagazzDest).
inline QString SqlTotaliRiferimento(bool fornitori, int16_t annoCorr, int decLire, int decEuro)
{
    // Only the table names and the warehouse column depend on fornitori; the rest of the statement
    // is the same for both kinds of order.
    const QString t = fornitori ? QStringLiteral("OrdAcqTes") : QStringLiteral("OrdVenTest");
    const QString d = fornitori ? QStringLiteral("OrdAcqDett") : QStringLiteral("OrdVenDett");
    const QString l = fornitori ? QStringLiteral("OrdAcqLiv") : QStringLiteral("OrdVenLiv");
    const QString mag = fornitori ? QStringLiteral("MagazzDest") : QStringLiteral("MagazzProv");
    // r is the row counted: the line itself, or a size level of it.
    auto valore = [](const QString &col, int dec) {
        // Value of the part still open: 1000 with Qta 10 and QtaEvasa 4 gives 1000 * 6 / 10 = 600.
        // The order of the cases matters: a row with nothing fulfilled keeps its full value
        // unrounded, even at Qta 0, and the second case keeps the division away from zero. The
        // cast is there because PostgreSQL rounds to a number of decimals only on NUMERIC.
        const QString prorata = QStringLiteral("CASE WHEN r.QtaEvasa = 0 THEN r.%1 WHEN r.Qta = 0 THEN 0 ELSE "
                                               "ROUND(CAST(r.%1 * (r.Qta - r.QtaEvasa) / r.Qta AS NUMERIC), %2) END")
                                    .arg(col)
                                    .arg(dec);
        // Takes the tax out of tax-inclusive prices: 122 at rate 22 becomes 122 / 1.22 = 100. An
        // unknown rate counts as 0. Rounding happens row by row, before the sums, so rounding the
        // total instead could give another figure.
        return QStringLiteral("CASE WHEN t.PrezziIvati = 'S' THEN ROUND(CAST((%1) / (1 + COALESCE(i.Aliquota, 0) / "
                              "100.0) AS NUMERIC), %2) ELSE %1 END")
            .arg(prorata)
            .arg(dec);
    };
    // Builds one half of the union: order lines counted directly, or their size-level rows. A line
    // whose article has a LivGruppo1 is left out of the first half and counts only through its
    // level rows.
    auto ramo = [&](bool livelli) {
        QString s = QStringLiteral("SELECT t.%1 AS Magazzino, d.Articolo AS Articolo, ").arg(mag);
        // An empty level of a level row (the second of an article of one size group) is posted
        // to the no-level value.
        s += livelli ? QStringLiteral("CASE WHEN r.Livello1 = '' OR r.Livello1 IS NULL THEN '~ç~' ELSE r.Livello1 END AS "
                                      "Livello1, CASE WHEN r.Livello2 = '' OR r.Livello2 IS NULL THEN '~ç~' ELSE "
                                      "r.Livello2 END AS Livello2, ")
                     : QStringLiteral("'~ç~' AS Livello1, '~ç~' AS Livello2, ");
        // Open quantity times the row's factor: 10 ordered, 4 fulfilled and FatCon 12 give 72. A
        // zero, negative or null FatCon counts as 1. The values below are not multiplied by it.
        s += QStringLiteral("(r.Qta - r.QtaEvasa) * CASE WHEN r.FatCon > 0 THEN r.FatCon ELSE 1 END AS Qta, ");
        s += valore(QStringLiteral("ValLire"), decLire) + QStringLiteral(" AS ValLire, ");
        s += valore(QStringLiteral("ValEuro"), decEuro) + QStringLiteral(" AS ValEuro");
        s += QStringLiteral(" FROM %1 t INNER JOIN %2 d ON t.Anno = d.Anno AND t.NumRif = d.NumRif").arg(t, d);
        // Being an inner join, it gives nothing for a line without level rows.
        if (livelli)
            s += QStringLiteral(" INNER JOIN %1 r ON r.Anno = d.Anno AND r.NumRif = d.NumRif AND r.RigLiv = d.RigLiv")
                     .arg(l);
        // Left joins, so that a missing article, document type, causale or rate does not drop the
        // order row; the filters below accept the nulls they produce.
        s += QStringLiteral(" LEFT JOIN Articoli a ON a.Articolo = d.Articolo LEFT JOIN FattDocumenti f ON "
                            "f.FattDocumento = t.FattDocumento LEFT JOIN MagCausali c ON c.MagCausale = f.MagCausale "
                            "LEFT JOIN Tabiva i ON i.Iva = d.Iva");
        // Each "<>" needs its IS NULL beside it, since a comparison with null is not true and
        // would discard the row. State 'E' excludes at header, line or level alike.
        s += QStringLiteral(" WHERE (t.Stato <> 'E' OR t.Stato IS NULL) AND (d.StatoRiga <> 'E' OR d.StatoRiga IS "
                            "NULL) AND (r.StatoRiga <> 'E' OR r.StatoRiga IS NULL) AND d.Articolo IS NOT NULL AND "
                            "(a.ArtMag = 'S' OR a.ArtMag IS NULL) AND (c.CarScar <> 'N' OR c.CarScar IS NULL) AND "
                            "t.Anno <= ") +
             QString::number(annoCorr);
        if (!livelli) {
            // The null test also admits articles missing from Articoli. The alias replacement must
            // come after every piece has been appended, or an "r." added later would name a table
            // this half does not join.
            s += QStringLiteral(" AND (a.LivGruppo1 IS NULL OR a.LivGruppo1 = '')");
            // The line is the row counted.
            s.replace(QRegularExpression(QStringLiteral("\\br\\.")), QStringLiteral("d."));
        }
        return s;
    };
    // UNION ALL and not UNION, which would merge two identical rows: two equal lines of 10 would
    // count 10 instead of 20.
    return QStringLiteral("SELECT Magazzino, Articolo, Livello1, Livello2, SUM(Qta) AS Qta, SUM(ValLire) AS ValLire, "
                          "SUM(ValEuro) AS ValEuro FROM (") +
           ramo(false) + QStringLiteral(" UNION ALL ") + ramo(true) +
           QStringLiteral(") righe GROUP BY Magazzino, Articolo, Livello1, Livello2");
}

// Case is folded so that codes differing only in case share a key: M1 and A1 without levels give
// "m1|a1|~ç~|~ç~". Both sides of the comparison must build their keys here.
inline QString chiaveRiferimento(const QString &magazzino, const QString &articolo, const QString &l1, const QString &l2)
{
    return QStringList{magazzino, articolo, l1, l2}.join(QLatin1Char('|')).toCaseFolded();
}

// The totals by chiaveRiferimento.
inline QHash<QString, TotaleRiferimento> TotaliRiferimento(const QString &nomeConn, bool fornitori, int16_t annoCorr,
                                                            int decLire, int decEuro)
{
    QHash<QString, TotaleRiferimento> out;
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, nomeConn, QString(), SqlTotaliRiferimento(fornitori, annoCorr, decLire, decEuro),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    while (!rs.FineRs(k)) {
        // The database may group by exact case while the key ignores it, so several records can
        // land on one entry; hence += and not assignment.
        TotaleRiferimento &t = out[chiaveRiferimento(rs.LeggiCampo(k, QStringLiteral("Magazzino")).toString(),
                                                     rs.LeggiCampo(k, QStringLiteral("Articolo")).toString(),
                                                     rs.LeggiCampo(k, QStringLiteral("Livello1")).toString(),
                                                     rs.LeggiCampo(k, QStringLiteral("Livello2")).toString())];
        t.qta += UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("Qta")));
        t.valLire += UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("ValLire")));
        t.valEuro += UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("ValEuro")));
        rs.ProssimoRec(k);
    }
    return out;
}

// The committed quantities and values of customers' orders (or, fornitori, the ordered ones of
// purchase orders) in ArticoliProg for the year against the totals above; one line for each key
// where they differ (empty when they agree).
inline QStringList ProgressiviDiversiDaRiferimento(const QString &nomeConn, bool fornitori, int16_t annoCorr, int decLire,
                                                   int decEuro)
{
    const QHash<QString, TotaleRiferimento> attesi = TotaliRiferimento(nomeConn, fornitori, annoCorr, decLire, decEuro);
    QHash<QString, TotaleRiferimento> postati;
    scDbRs rs;
    // The aliases give both kinds of progressive the same column names, so one reading loop serves
    // them.
    const QString colonne = fornitori ? QStringLiteral("QtaOrdFor AS Qta, ValOrdForLire AS ValLire, ValOrdFor AS ValEuro")
                                      : QStringLiteral("QtaImpCli AS Qta, ValImpCliLire AS ValLire, ValImpCli AS ValEuro");
    // Only the rows of annoCorr are read, while the expected totals also include open orders of
    // earlier years: those are expected under the working year.
    const QString k = rs.ApriRs(DbConn, nomeConn, QString(),
                                QStringLiteral("SELECT Magazzino, Articolo, Livello1, Livello2, ") + colonne +
                                    QStringLiteral(" FROM ArticoliProg WHERE Anno = ") + QString::number(annoCorr),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        const auto testo = [&](const char *c) { return rs.LeggiCampo(k, QLatin1String(c)).toString(); };
        const auto cifra = [&](const char *c) { return UtilLib.ValDbl(rs.LeggiCampo(k, QLatin1String(c))); };
        TotaleRiferimento &t = postati[chiaveRiferimento(testo("Magazzino"), testo("Articolo"), testo("Livello1"),
                                                         testo("Livello2"))];
        t.qta += cifra("Qta");
        t.valLire += cifra("ValLire");
        t.valEuro += cifra("ValEuro");
    }
    rs.ChiudiRs(k);
    // The union of both key sets catches totals that were never posted as well as postings with no
    // open order behind them.
    QSet<QString> chiavi;
    for (auto it = attesi.begin(); it != attesi.end(); ++it)
        chiavi.insert(it.key());
    for (auto it = postati.begin(); it != postati.end(); ++it)
        chiavi.insert(it.key());
    QStringList diversi;
    for (const QString &c : chiavi) {
        // A key missing on one side reads as zeros, so a progressive row left at zero without
        // orders is no difference.
        const TotaleRiferimento a = attesi.value(c), p = postati.value(c);
        // The tolerances absorb the noise of summing doubles; a difference of 0.01 in a value is
        // still reported. The message gives the posted figures first, then the expected ones.
        if (std::abs(a.qta - p.qta) > 1e-9 || std::abs(a.valLire - p.valLire) > 1e-4 || std::abs(a.valEuro - p.valEuro) > 1e-4)
            diversi << QStringLiteral("%1 %2: %3 (%4, %5) invece di %6 (%7, %8)")
                           .arg(fornitori ? QStringLiteral("ordinato") : QStringLiteral("impegnato"))
                           .arg(c)
                           .arg(p.qta)
                           .arg(p.valLire)
                           .arg(p.valEuro)
                           .arg(a.qta)
                           .arg(a.valLire)
                           .arg(a.valEuro);
    }
    // QSet iterates in no fixed order; sorting makes the report repeatable.
    diversi.sort();
    return diversi;
}

// Shorthand for the customers' orders side.
inline QStringList ImpegniDiversiDaRiferimento(const QString &nomeConn, int16_t annoCorr, int decLire, int decEuro)
{
    return ProgressiviDiversiDaRiferimento(nomeConn, false, annoCorr, decLire, decEuro);
}
