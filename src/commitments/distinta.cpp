/*
 * Reads a parent article's components from ArtLegami joined to Articoli and passes them one at a
 * time to the caller's function, each with its unit factor and whether it has a bill of its own.
 * The recursion is left to the caller, who extends the path of parents with ScendiInDistinta
 * before going down a level. Both raise a VbError when the data cannot be exploded.
 */
#include "commitments/distinta.h"

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

bool stessoCodice(const Variant &a, const Variant &b)
{
    // A test on an empty value is false: two missing units are not the same unit.
    if (a.isNull() || a.isEmpty() || b.isNull() || b.isEmpty())
        return false;
    return a.text().compare(b.text(), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool HaDistinta(const Variant &distBase)
{
    const QString d = distBase.text().trimmed();
    return d == QLatin1String("1") || d == QLatin1String("2");
}

QStringList ScendiInDistinta(const QStringList &percorso, const QString &componente)
{
    // Compared without regard to case: on the path A > B, a component "a" raises with the text "A
    // > B > a". The caller's list is left unchanged, so sibling components can start from the same
    // path.
    if (percorso.contains(componente, Qt::CaseInsensitive))
        throw VbError(ErrNum::InvalidProcedureCall,
                      QStringLiteral("La distinta base dell'articolo %1 contiene se stessa (%2)")
                          .arg(componente, (percorso + QStringList{componente}).join(QStringLiteral(" > "))),
                      QStringLiteral("EsplodiDistBase"));
    return percorso + QStringList{componente};
}

void PerOgniComponente(const QString &psArticolo, const std::function<void(const ComponenteDiBa &)> &fai)
{
    const QString sql = QStringLiteral("Select ArtLegami.*, Articoli.* from ArtLegami") +
                        QStringLiteral(" Left Join Articoli") +
                        QStringLiteral(" On ArtLegami.ArticoloFiglio = Articoli.Articolo") +
                        QStringLiteral(" Where ArticoloPadre = ") + UtilLib.SqlVal(psArticolo, 8);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, false, int32_t(TipoRs::SolaLettura));
    while (!rs.FineRs(k)) {
        ComponenteDiBa c;
        c.articolo = rs.LeggiCampo(k, QStringLiteral("ArtLegami.ArticoloFiglio")).text();
        c.qtaLegame = UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("ArtLegami.Qta")));
        const Variant um = rs.LeggiCampoNull(k, QStringLiteral("ArtLegami.UM"));
        Variant fattore(1.0);
        // With stock unit KG, sales unit CF and FatConVen 0.5, a link in "cf" gives 0.5 and one in
        // "kg" gives 1. A link without a unit matches neither and takes FatConAcq.
        if (!stessoCodice(rs.LeggiCampoNull(k, QStringLiteral("Articoli.ArtUM")), um)) {
            fattore = stessoCodice(rs.LeggiCampoNull(k, QStringLiteral("Articoli.ArtUMVen")), um)
                          ? rs.LeggiCampoNull(k, QStringLiteral("Articoli.FatConVen"))
                          : rs.LeggiCampoNull(k, QStringLiteral("Articoli.FatConAcq"));
            if (fattore.isNull() || fattore.isEmpty())
                throw VbError(ErrNum::InvalidUseOfNull,
                              QStringLiteral("Fattore di conversione mancante per il componente %1 di %2")
                                  .arg(c.articolo, psArticolo),
                              QStringLiteral("EsplodiDistBase"));
        }
        c.fattore = fattore.toDouble();
        c.distinta = HaDistinta(rs.LeggiCampo(k, QStringLiteral("Articoli.DistBase")));
        // Called while the recordset is still open on this row.
        fai(c);
        rs.ProssimoRec(k);
    }
    rs.ChiudiRs(k);
}
