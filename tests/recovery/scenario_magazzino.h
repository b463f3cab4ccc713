// Oracles of the random scenarios beside those of scenario_casuale.h: the stock progressives held
// to the stock movements, and the sales orders a quote run made held unchanged but for what
// fulfilling them writes.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <iterator>
#include <tuple>

#include "scenario_casuale.h"

namespace scenario_casuale {

// The stock progressives of every year ("Anno|Magazzino|Articolo|Livello1|Livello2"): loads and
// unloads, quantities and values.
inline constexpr const char *kNomiMagazzino[] = {"QtaCarico", "ValCarico", "ValCaricoLire", "QtaScarico", "ValScarico", "ValScaricoLire"};
inline QString ChiaveMagazzino(const QStringList &x)
{
    QStringList k = x.mid(0, 5);
    for (int i = 3; i < 5; ++i)
        if (k[i].isEmpty())
            k[i] = QStringLiteral("~ç~");
    return k.join(QLatin1Char('|')).toCaseFolded();
}
inline QHash<QString, Progressivo> ProgressiviMagazzino(const QString &c)
{
    QHash<QString, Progressivo> out;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, Magazzino, Articolo, Livello1, Livello2, QtaCarico, "
                                                         "ValCarico, ValCaricoLire, QtaScarico, ValScarico, ValScaricoLire "
                                                         "FROM ArticoliProg"))) {
        const QStringList f = r.split(QLatin1Char('|'));
        Progressivo &p = out[ChiaveMagazzino(f)];
        for (int i = 0; i < 6; ++i)
            p.v[i] += UtilLib.ValDbl(Variant(f.value(5 + i)));
    }
    return out;
}

// The same worked out here from the movements, with none of the posting's code: each movement
// line of a stock article (a size-managed one by its levels) under a causal that loads or unloads,
// in the warehouse the causal takes the goods from (its "Prov" a warehouse) and in the one it
// brings them to ("Dest"; a load there when they came from a warehouse), its quantity in stock
// units and its values, turned by a causal of sign "-".
inline QHash<QString, Progressivo> MagazzinoDiRiferimento(const QString &c)
{
    QHash<QString, Progressivo> out;
    for (const bool livelli : {false, true}) {
        const QString r = livelli ? QStringLiteral("l") : QStringLiteral("d");
        QString sql = QStringLiteral("SELECT t.Anno, t.MagazzinoProv, t.MagazzinoDest, d.Articolo, %1, %2.Qta, %2.FatCon, "
                                     "%2.ValEuro, %2.ValLire, c.CarScar, c.Segno, c.TipoMov, c.Prov, c.Dest FROM MovMagTes t "
                                     "INNER JOIN MovMagDett d ON d.Anno = t.Anno AND d.NumReg = t.NumReg ")
                          .arg(livelli ? QStringLiteral("l.Livello1, l.Livello2") : QStringLiteral("'', ''"), r);
        if (livelli)
            sql += QStringLiteral("INNER JOIN MovMagLiv l ON l.Anno = d.Anno AND l.NumReg = d.NumReg AND l.RigLiv = d.RigLiv ");
        sql += QStringLiteral("INNER JOIN MagCausali c ON c.MagCausale = t.MagCausale LEFT JOIN Articoli a ON a.Articolo = "
                              "d.Articolo WHERE d.Articolo IS NOT NULL AND COALESCE(NULLIF(a.ArtMag, ''), 'S') = 'S'");
        if (!livelli)
            sql += QStringLiteral(" AND COALESCE(a.LivGruppo1, '') = ''");
        for (const QString &riga : RigheQuery(c, sql)) {
            const QStringList x = riga.split(QLatin1Char('|'));
            const auto n = [&](int i) { return UtilLib.ValDbl(Variant(x[i])); };
            const QString carScar = x[10].trimmed().toUpper(), tipo = x[12].trimmed().toUpper();
            if ((carScar != QLatin1String("C") && carScar != QLatin1String("S")) || tipo == QLatin1String("O") ||
                tipo == QLatin1String("D") || tipo == QLatin1String("V"))
                continue;
            const double segno = x[11].trimmed() == QLatin1String("-") ? -1 : 1;
            const double qta = ArrotondaA(n(6) * (n(7) > 0 ? n(7) : 1), 3);
            const bool daMagazzino = x[13].trimmed().toUpper() == QLatin1String("M");
            const auto posta = [&](const QString &mag, bool carico) {
                Progressivo &p = out[ChiaveMagazzino({x[0], mag, x[3], x[4], x[5]})];
                const int i = carico ? 0 : 3;
                p.v[i] += segno * qta;
                p.v[i + 1] += segno * n(8);
                p.v[i + 2] += segno * n(9);
            };
            const bool carico = carScar == QLatin1String("C");
            if (daMagazzino)
                posta(x[1], carico);
            if (x[14].trimmed().toUpper() == QLatin1String("M"))
                posta(x[2], daMagazzino ? !carico : carico);
        }
    }
    return out;
}

// Every stock progressive equal to its movements.
inline QStringList MagazzinoDiversoDaiMovimenti(const QString &c)
{
    return FigureDiverse(ProgressiviMagazzino(c), MagazzinoDiRiferimento(c), kNomiMagazzino, "movimenti");
}

// The documents FotoDocumenti takes, and the sales orders a quote run made or added to (those
// with a line from a quote): their headers and the lines from quotes with their levels, each
// without what fulfilling it writes (its state, its lines' fulfilled quantities, states and pick
// marks): what DocumentiToccati holds unchanged but for lines added. The order's own lines are
// the user's to save again.
inline QHash<QString, QStringList> FotoDocumentiEOrdiniDaPreventivi(const QString &c)
{
    QHash<QString, QStringList> out = FotoDocumenti(c);
    const QString daPreventivo = QStringLiteral(" WHERE EXISTS (SELECT 1 FROM OrdVenDett p WHERE p.Anno = x.Anno AND "
                                                "p.NumRif = x.NumRif AND p.TipoProv = 'P')");
    const QString rigaDaPreventivo = QStringLiteral(" WHERE EXISTS (SELECT 1 FROM OrdVenDett p WHERE p.Anno = x.Anno AND "
                                                    "p.NumRif = x.NumRif AND p.RigLiv = x.RigLiv AND p.TipoProv = 'P')");
    const std::tuple<const char *, const char *, const QString &> tabelle[] = {
        {"OrdVenTest", "Anno, NumRif, DataRif, FattDocumento, GruppoCli, MastroCli, ContoCli, OrdAperto, Iva, PrezziIvati, "
                       "Moneta, Cambio, Pagamento, RagOrd, MagazzProv", daPreventivo},
        {"OrdVenDett", "Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Descrizione, UM, Qta, FatCon, ValUnitario, "
                       "ValTotale, Iva, Omaggio, TipoProv, AnnoRifProv, NumRifProv, RigaRifProv, ValLire, ValEuro", rigaDaPreventivo},
        {"OrdVenLiv", "Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, ValUnitario, ValTotale, ValLire, ValEuro",
         rigaDaPreventivo},
    };
    for (const auto &[tab, colonne, dove] : tabelle)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT %1 FROM %2 x").arg(QLatin1String(colonne), QLatin1String(tab)) +
                                                  dove)) {
            const QStringList f = r.split(QLatin1Char('|'));
            out[QStringLiteral("OrdVenTest|") + f.value(0) + QLatin1Char('|') + f.value(1)]
                << QLatin1String(tab) + QStringLiteral(": ") + r;
        }
    for (auto it = out.begin(); it != out.end(); ++it)
        it->sort();
    return out;
}

// What a deletion of sales orders took away is gone from `prima` too: the orders it deleted are
// the only documents a step may take away.
inline QHash<QString, QStringList> SenzaOrdiniCancellati(QHash<QString, QStringList> prima, const QHash<QString, QStringList> &dopo)
{
    for (auto it = prima.begin(); it != prima.end();)
        it = it.key().startsWith(QLatin1String("OrdVenTest|")) && !dopo.contains(it.key()) ? prima.erase(it) : std::next(it);
    return prima;
}

}  // namespace scenario_casuale
