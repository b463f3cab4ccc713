// The statements with which a run selects the current quote's lines, marks the lines it takes,
// and re-reads one line or size level; and the run's error list. Values enter the text only as
// literals of the utility library.
#include "fulfilment/frame/errori_run.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/db/dialetto.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

QString testo(const QString &v) { return UtilLib.SqlVal(Variant(v), 8); }
QString data(const Variant &v) { return UtilLib.SqlVal(v, 7); }
// A key column that cannot be Null: its empty text is compared as such.
QString testoChiave(const QString &v) { return v.isEmpty() ? QStringLiteral("''") : testo(v); }
bool vuoto(const QString &v) { return UtilLib.ValVuoto(Variant(v), 8); }
bool vuota(const Variant &v) { return UtilLib.ValVuoto(v, 7); }

}  // namespace

void scEvaPrev::AggiungiErrorePre(long plNumero, const QString &psTesto)
{
    AccodaErroreRun(osErrori, oiNumErrori, plNumero, psTesto, msFase, QStringLiteral(" di Evasione Preventivi"));
}

Variant scEvaPrev::PrepSqlDett(int16_t piSegna, bool pbRipri)
{
    const bool livelli = msGesTaglie == QLatin1String("S");
    const Variant annoPre = recs().LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno"));
    const Variant numPre = recs().LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif"));

    // Which lines: the quote's, then those the step takes.
    QString cond = QStringLiteral("PreVenDett.Anno = ") + UtilLib.SqlVal(annoPre, 2) +
                   QStringLiteral(" AND PreVenDett.NumRif = ") + UtilLib.SqlVal(numPre, 3);
    const QString zero = testo(QStringLiteral("0"));
    if (pbRipri) {
        cond += QStringLiteral(" AND PreVenDett.FlagStato <> ") + zero +
                QStringLiteral(" AND PreVenDett.FlagStato <> '' AND not(PreVenDett.FlagStato is null)");
        // A line without size levels has no level row to test.
        if (livelli)
            cond += QStringLiteral(" AND (PreVenLiv.RigLiv IS NULL OR (PreVenLiv.FlagStato <> ") + zero +
                    QStringLiteral(" AND PreVenLiv.FlagStato <> '' AND not(PreVenLiv.FlagStato is null)))");
        if (obEvasManule)
            cond += QStringLiteral(" AND PreVenEvaDett.Utente = ") + testo(menuClient().Utente());
    } else if (obEvasManule) {
        cond += QStringLiteral(" AND PreVenEvaDett.Utente = ") + testo(menuClient().Utente()) +
                QStringLiteral(" and (PreVenEvaDett.ASaldo = ") + testo(QStringLiteral("S")) +
                QStringLiteral(" OR PreVenEvaDett.QtaDaEva <>0 ) ");
    } else {
        cond += QStringLiteral(" AND (PreVenDett.StatoRiga<>") + testo(QStringLiteral("E")) +
                QStringLiteral(" OR PreVenDett.StatoRiga is NULL)");
        const bool da = !vuota(ovDataConsDa), a = !vuota(ovDataConsA);
        if (da || a) {
            // Lines without a delivery date follow the quote's own date.
            const Variant dataPre = recs().LeggiCampoNull(msRidPreTes, QStringLiteral("PreVenTest.DataCons"));
            bool senzaData = !dataPre.isNull() && !dataPre.isEmpty();
            if (senzaData && da && dataPre.toDate() < ovDataConsDa.toDate())
                senzaData = false;
            if (senzaData && a && dataPre.toDate() > ovDataConsA.toDate())
                senzaData = false;
            cond += QStringLiteral(" And((");
            if (da)
                cond += QStringLiteral("PreVenDett.DataCons >=") + data(ovDataConsDa);
            if (da && a)
                cond += QStringLiteral(" And");
            if (a)
                cond += QStringLiteral(" PreVenDett.DataCons <=") + data(ovDataConsA);
            cond += senzaData ? QStringLiteral(" ) or PreVenDett.DataCons IS NULL)") : QStringLiteral(" ))");
        }
        if (!vuoto(osArticoloDa))
            cond += QStringLiteral(" AND PreVenDett.Articolo >= ") + testo(osArticoloDa);
        if (!vuoto(osArticoloA))
            cond += QStringLiteral(" AND PreVenDett.Articolo <= ") + testo(osArticoloA);
    }

    const QString selDett = QStringLiteral("PreVenEvaDett.Anno = PreVenDett.Anno AND PreVenEvaDett.NumRif = "
                                           "PreVenDett.NumRif AND PreVenEvaDett.RigLiv = PreVenDett.RigLiv");
    if (piSegna == 1) {
        const QString set = QStringLiteral("FlagStato = ") + testo(QStringLiteral("4"));
        if (!obEvasManule)
            return QStringLiteral("UPDATE PreVenDett SET ") + set + QStringLiteral(" WHERE ") + cond;
        return DbConn.SqlAggiornaConJoin(gsNomeConn, QStringLiteral("PreVenDett"), set, QStringLiteral("PreVenEvaDett"),
                                         selDett + QStringLiteral(" AND ") + cond);
    }
    if (piSegna == 2) {
        const QString set = QStringLiteral("FlagStato = ") + testo(QStringLiteral("4"));
        QString join = QStringLiteral("PreVenDett.Anno = PreVenLiv.Anno AND PreVenDett.NumRif = PreVenLiv.NumRif AND "
                                      "PreVenDett.RigLiv = PreVenLiv.RigLiv");
        QString altre = QStringLiteral("PreVenDett");
        if (obEvasManule) {
            altre = QStringLiteral("PreVenEvaDett, PreVenDett");
            join = selDett + QStringLiteral(" AND PreVenEvaDett.Anno = PreVenLiv.Anno AND PreVenEvaDett.NumRif = "
                                            "PreVenLiv.NumRif AND PreVenEvaDett.RigLiv = PreVenLiv.RigLiv AND "
                                            "PreVenEvaDett.Livello1 = PreVenLiv.Livello1 AND PreVenEvaDett.Livello2 = "
                                            "PreVenLiv.Livello2");
        }
        return DbConn.SqlAggiornaConJoin(gsNomeConn, QStringLiteral("PreVenLiv"), set, altre,
                                         join + QStringLiteral(" AND ") + cond + QStringLiteral(" AND ") +
                                             DbConn.SqlLunghezza(gsNomeConn, QStringLiteral("PreVenLiv.Livello1")) +
                                             QStringLiteral(">0"));
    }

    QString s;
    if (livelli) {
        s = QStringLiteral("Select PreVenDett.*, PreVenLiv.*, Articoli.ArtMag, Articoli.PezziPerConf, TabIva.*");
        if (obEvasManule)
            s += QStringLiteral(",PreVenEvaDett.*");
        s += QStringLiteral(" from (");
        if (obEvasManule)
            s += QStringLiteral("((PreVenEvaDett left join PreVenDett on PreVenEvaDett.Anno = PreVenDett.Anno"
                                " and PreVenEvaDett.NumRif = PreVenDett.NumRif and PreVenEvaDett.RigLiv = PreVenDett.RigLiv)"
                                " left join PreVenLiv on PreVenEvaDett.Anno = PreVenLiv.Anno "
                                " and PreVenEvaDett.NumRif = PreVenLiv.NumRif  and PreVenEvaDett.RigLiv = PreVenLiv.RigLiv "
                                " and PreVenEvaDett.Livello1 = PreVenLiv.Livello1  and PreVenEvaDett.Livello2 = "
                                "PreVenLiv.Livello2) ");
        else
            s += QStringLiteral(" (PreVenDett left join PreVenLiv on PreVenDett.Anno = PreVenLiv.Anno "
                                " and PreVenDett.NumRif = PreVenLiv.NumRif  and PreVenDett.RigLiv = PreVenLiv.RigLiv) ");
    } else {
        s = QStringLiteral("Select PreVenDett.* , Articoli.ArtMag , Articoli.PezziPerConf, TabIva.*");
        if (obEvasManule)
            s += QStringLiteral(",PreVenEvaDett.*");
        s += QStringLiteral(" from(");
        if (obEvasManule)
            s += QStringLiteral(" (PreVenEvaDett left join PreVenDett on PreVenEvaDett.Anno = PreVenDett.Anno"
                                " and PreVenEvaDett.NumRif = PreVenDett.NumRif and PreVenEvaDett.RigLiv = PreVenDett.RigLiv)");
        else
            s += QStringLiteral(" PreVenDett");
    }
    s += QStringLiteral(" left join Articoli on PreVenDett.Articolo = Articoli.Articolo)"
                        " left join TabIva on PreVenDett.Iva = TabIva.Iva Where ") +
         cond + QStringLiteral(" Order by PreVenDett.RigDet");
    return s;
}

Variant scEvaPrev::PrepSqlRilettPreDett(const QString &psRPreDet)
{
    scDbRs &rs = recs();
    return QStringLiteral("SELECT PreVenDett.* From PreVenDett WHERE PreVenDett.Anno=") +
           UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.Anno")), 2) +
           QStringLiteral(" AND PreVenDett.NumRif=") +
           UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.NumRif")), 3) +
           QStringLiteral(" AND PreVenDett.RigLiv=") +
           UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.RigLiv")), 3);
}

Variant scEvaPrev::PrepSqlRilettPreDettLiv(const QString &psRPreDet)
{
    scDbRs &rs = recs();
    return QStringLiteral("SELECT PreVenLiv.* From PreVenLiv WHERE PreVenLiv.Anno=") +
           UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.Anno")), 2) +
           QStringLiteral(" AND PreVenLiv.NumRif=") +
           UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenDett.NumRif")), 3) +
           QStringLiteral(" AND PreVenLiv.RigLiv=") +
           UtilLib.SqlVal(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenLiv.RigLiv")), 3) +
           QStringLiteral(" AND PreVenLiv.Livello1=") +
           testoChiave(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenLiv.Livello1")).text()) +
           QStringLiteral(" AND PreVenLiv.Livello2=") +
           testoChiave(rs.LeggiCampo(psRPreDet, QStringLiteral("PreVenLiv.Livello2")).text());
}
