// The statements with which a run selects its orders and their lines, marks the lines it
// takes, and re-reads one line or size level. Values enter the text only as literals of the
// utility library; what the two database engines write differently goes through DbConn.
#include "common/conti.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/db/dialetto.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

QString testo(const QString &v) { return UtilLib.SqlVal(Variant(v), 8); }
QString data(const Variant &v) { return UtilLib.SqlVal(v, 7); }
// A key column that cannot be Null: its empty text is compared as such (the literal of an
// empty text is Null, which matches nothing).
QString testoChiave(const QString &v) { return v.isEmpty() ? QStringLiteral("''") : testo(v); }
bool vuoto(const QString &v) { return UtilLib.ValVuoto(Variant(v), 8); }
bool vuota(const Variant &v) { return UtilLib.ValVuoto(v, 7); }

}  // namespace

Variant scEvaOrdVen::PrepSqlSelOrd(bool pbJoinSel, int16_t piAnnoOrd, int32_t plNumRifOrd)
{
    const bool perTipoOrdine = osTipoDocEva.isEmpty();
    QString s = QStringLiteral("Select OrdVenTest.*, Monete.*,FattDocumenti.*, NoteFisse1.*,NoteFisse2.*,NoteFisse3.*"
                               ",PianoConti.Bolli, PianoConti.SpeseBan, PianoConti.StRifOrd"
                               ",PianoConti.Descrizione,PianoConti.PrezzoDDT,Pianoconti.RagDDT"
                               ",PianoConti.StRifCli,PianoConti.RagRB, PianoConti.FECodIPA, PianoConti.IndAmm, "
                               "PianoConti.DicIntenti, Pagamenti.NotaFissa, Pagamenti.FeBanca");
    if (perTipoOrdine)
        s += QStringLiteral(", FattDocumenti2.DoveStampoDesLung as Doc2DoveDesLung");
    s += QStringLiteral(" FROM ((((((");
    if (perTipoOrdine)
        s += QLatin1Char('(');
    if (pbJoinSel)
        s += QStringLiteral("(OrdVenEvaTest left join OrdVenTest on OrdVenEvaTest.Anno = OrdVenTest.Anno"
                            " and OrdVenEvaTest.NumRif = OrdVenTest.NumRif) left join FattDocumenti");
    else
        s += QStringLiteral(" OrdVenTest left join FattDocumenti");
    s += QStringLiteral(" on OrdVenTest.FattDocumento = FattDocumenti.FattDocumento)"
                        " left join Monete on OrdVenTest.Moneta = Monete.Moneta)"
                        " left join Pagamenti on OrdVenTest.Pagamento = Pagamenti.Pagamento)"
                        " left join NoteFisse AS NoteFisse1  on OrdVenTest.NumNota1 = NoteFisse1.NotaFissa)"
                        " left join NoteFisse AS NoteFisse2  on OrdVenTest.NumNota2 = NoteFisse2.NotaFissa)"
                        " left join NoteFisse AS NoteFisse3  on OrdVenTest.NumNota3 = NoteFisse3.NotaFissa)"
                        " left join PianoConti on OrdVenTest.GruppoCli = PianoConti.Gruppo"
                        " and OrdVenTest.MastroCli = PianoConti.Mastro and OrdVenTest.ContoCli = PianoConti.Conto");
    if (perTipoOrdine)
        s += QStringLiteral(") left join FattDocumenti as FattDocumenti2"
                            " on FattDocumenti.FattDocEvasione = FattDocumenti2.FattDocumento");
    if (pbJoinSel)
        s += QStringLiteral(" Where OrdVenEvaTest.Utente = ") + testo(msUtenteRun) +
             QStringLiteral(" and OrdVenEvaTest.Selez = ") + testo(QStringLiteral("S"));
    else if (piAnnoOrd != 0)
        s += QStringLiteral(" Where OrdVenTest.Anno = ") + UtilLib.SqlVal(piAnnoOrd, 2) +
             QStringLiteral(" and OrdVenTest.NumRif = ") + UtilLib.SqlVal(plNumRifOrd, 3);
    else
        s += PrepSqlWhere().text();
    return s;
}

Variant scEvaOrdVen::PrepSqlWhere()
{
    QString s = QStringLiteral(" Where (OrdVenTest.Stato <> ") + testo(QStringLiteral("E")) +
                QStringLiteral(" OR OrdVenTest.Stato Is Null) and OrdVenTest.DataRif <=") +
                data(Variant(otDataEvasione)) + QStringLiteral(" and (OrdVenTest.Interno <>") +
                testo(QStringLiteral("S")) + QStringLiteral(" OR OrdVenTest.Interno Is Null)");
    if (!obEvACorrisp)
        s += QStringLiteral(" and (not (OrdVenTest.GruppoCli is null))");
    if (!osFattDocOrd.trimmed().isEmpty())
        s += QStringLiteral(" and OrdVenTest.FattDocumento =") + testo(osFattDocOrd);
    if (!vuoto(osMoneta))
        s += QStringLiteral(" and OrdVenTest.Moneta =") + testo(osMoneta);
    const QString cliente = DbConn.SqlConcatena(
        gsNomeConn, {QStringLiteral("OrdVenTest.GruppoCli"), QStringLiteral("OrdVenTest.MastroCli"),
                     QStringLiteral("OrdVenTest.ContoCli")});
    const auto conto = [](const QString &codice) {
        QString g, m, c;
        DividiCodice(codice, g, m, c);
        return testo(g + m + c);
    };
    if (!vuoto(osCliDa))
        s += QStringLiteral(" and ") + cliente + QStringLiteral(" >=") + conto(osCliDa);
    if (!vuoto(osCliA))
        s += QStringLiteral(" and ") + cliente + QStringLiteral(" <=") + conto(osCliA);
    if (!vuoto(osArticoloDa) || !vuoto(osArticoloA)) {
        s += QStringLiteral(" And EXISTS (Select OrdVenDett.* From OrdVenDett Where OrdVenDett.Anno = OrdVenTest.Anno"
                            " AND OrdVenDett.NumRif = OrdVenTest.NumRif AND (OrdVenDett.StatoRiga <>") +
             testo(QStringLiteral("E")) + QStringLiteral(" OR OrdVenDett.StatoRiga IS NULL)");
        if (!vuoto(osArticoloDa))
            s += QStringLiteral(" AND OrdVenDett.Articolo >= ") + testo(osArticoloDa);
        if (!vuoto(osArticoloA))
            s += QStringLiteral(" AND OrdVenDett.Articolo <= ") + testo(osArticoloA);
        s += QLatin1Char(')');
    }
    const bool da = !vuota(ovDataConsDa), a = !vuota(ovDataConsA);
    if (da || a) {
        s += QStringLiteral(" AND ((");
        if (da)
            s += QStringLiteral(" OrdVenTest.DataCons >=") + data(ovDataConsDa);
        if (da && a)
            s += QStringLiteral(" and");
        if (a)
            s += QStringLiteral(" OrdVenTest.DataCons <=") + data(ovDataConsA);
        s += QStringLiteral(" ) or Exists ( Select OrdVenDett.Anno From  OrdVenDett Where OrdVenTest.Anno = "
                            "OrdVenDett.Anno AND OrdVenTest.NumRif = OrdVenDett.NumRif");
        if (da)
            s += QStringLiteral(" And OrdVenDett.DataCons >=") + data(ovDataConsDa);
        if (a)
            s += QStringLiteral(" And OrdVenDett.DataCons <=") + data(ovDataConsA);
        s += QStringLiteral("))");
    }
    if (!vuota(ovDataRifDa))
        s += QStringLiteral(" and OrdVenTest.DataRif >=") + data(ovDataRifDa);
    if (olNumRifDa > 0)
        s += QStringLiteral(" and OrdVenTest.NumRif >=") + UtilLib.SqlVal(olNumRifDa, 3);
    if (olNumRifA > 0)
        s += QStringLiteral(" and OrdVenTest.NumRif <=") + UtilLib.SqlVal(olNumRifA, 3);
    if (!vuota(ovDataDocDa))
        s += QStringLiteral(" and OrdVenTest.DataDoc >=") + data(ovDataDocDa);
    if (!vuota(ovDataDocA))
        s += QStringLiteral(" and OrdVenTest.DataDoc <=") + data(ovDataDocA);
    if (olNumDocDa > 0)
        s += QStringLiteral(" and OrdVenTest.NumDoc >=") + UtilLib.SqlVal(olNumDocDa, 3);
    if (olNumDocA > 0)
        s += QStringLiteral(" and OrdVenTest.NumDoc <=") + UtilLib.SqlVal(olNumDocA, 3);
    if (!vuoto(osInDesc))
        s += QStringLiteral(" and ") +
             DbConn.SqlLike(gsNomeConn, QStringLiteral("OrdVenTest.Descrizione"),
                            testo(Dialetto::modelloLike(osInDesc + QLatin1Char('*'))));
    return s;
}

Variant scEvaOrdVen::PrepSqlOrder()
{
    QString s = QStringLiteral(" Order by OrdVenTest.GruppoCli,OrdVenTest.MastroCli,OrdVenTest.ContoCli,OrdVenTest.MagazzProv");
    if (oiSplitPay != 2)
        s += QStringLiteral(",OrdVenTest.IvaSosp");
    s += QStringLiteral(",OrdVenTest.PrezziIvati,OrdVenTest.Iva,OrdVenTest.Pagamento,OrdVenTest.ScontoPag"
                        ",OrdVenTest.Banca,OrdVenTest.RagSoc,OrdVenTest.IndSped,OrdVenTest.IndirizzoSped"
                        ",OrdVenTest.Vettore,OrdVenTest.Resa,OrdVenTest.Agente1,OrdVenTest.Agente2"
                        ",OrdVenTest.Moneta,OrdVenTest.MagazzDest,OrdVenTest.Contratto,OrdVenTest.CIG"
                        ",OrdVenTest.CUP,OrdVenTest.ScoPagSuDett,OrdVenTest.NumRif,OrdVenTest.PdcDicIntenti");
    return s;
}

Variant scEvaOrdVen::PrepSqlDett(int16_t piSegna, bool pbRipri)
{
    const bool livelli = msGesTaglie == QLatin1String("S");
    const Variant annoOrd = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno"));
    const Variant numOrd = recs().LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif"));

    // Which lines: the order's, then those the step takes.
    QString cond = QStringLiteral("OrdVenDett.Anno = ") + UtilLib.SqlVal(annoOrd, 2) +
                   QStringLiteral(" AND OrdVenDett.NumRif = ") + UtilLib.SqlVal(numOrd, 3);
    const QString zero = testo(QStringLiteral("0"));
    if (pbRipri) {
        cond += QStringLiteral(" AND OrdVenDett.FlagStato <> ") + zero +
                QStringLiteral(" AND OrdVenDett.FlagStato <> '' AND not(OrdVenDett.FlagStato is null)");
        // A line without size levels has no level row to test.
        if (livelli)
            cond += QStringLiteral(" AND (OrdVenLiv.RigLiv IS NULL OR (OrdVenLiv.FlagStato <> ") + zero +
                    QStringLiteral(" AND OrdVenLiv.FlagStato <> '' AND not(OrdVenLiv.FlagStato is null)))");
        if (obEvasManule)
            cond += QStringLiteral(" AND OrdVenEvaDett.Utente = ") + testo(msUtenteRun);
    } else if (obEvasManule) {
        cond += QStringLiteral(" AND OrdVenEvaDett.Utente = ") + testo(msUtenteRun) +
                QStringLiteral(" and (OrdVenEvaDett.ASaldo = ") + testo(QStringLiteral("S")) +
                QStringLiteral(" OR OrdVenEvaDett.QtaDaEva <>0 ) ");
    } else {
        cond += QStringLiteral(" AND (OrdVenDett.StatoRiga<>") + testo(QStringLiteral("E")) +
                QStringLiteral(" OR OrdVenDett.StatoRiga is NULL)");
        const bool da = !vuota(ovDataConsDa), a = !vuota(ovDataConsA);
        if (da || a) {
            // Lines without a delivery date follow the order's own date.
            const Variant dataOrd = recs().LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.DataCons"));
            bool senzaData = !dataOrd.isNull() && !dataOrd.isEmpty();
            if (senzaData && da && dataOrd.toDate() < ovDataConsDa.toDate())
                senzaData = false;
            if (senzaData && a && dataOrd.toDate() > ovDataConsA.toDate())
                senzaData = false;
            cond += QStringLiteral(" And((");
            if (da)
                cond += QStringLiteral("OrdVenDett.DataCons >=") + data(ovDataConsDa);
            if (da && a)
                cond += QStringLiteral(" And");
            if (a)
                cond += QStringLiteral(" OrdVenDett.DataCons <=") + data(ovDataConsA);
            cond += senzaData ? QStringLiteral(" ) or OrdVenDett.DataCons IS NULL)") : QStringLiteral(" ))");
        }
        if (!vuoto(osArticoloDa))
            cond += QStringLiteral(" AND OrdVenDett.Articolo >= ") + testo(osArticoloDa);
        if (!vuoto(osArticoloA))
            cond += QStringLiteral(" AND OrdVenDett.Articolo <= ") + testo(osArticoloA);
    }

    const QString selDett = QStringLiteral("OrdVenEvaDett.Anno = OrdVenDett.Anno AND OrdVenEvaDett.NumRif = "
                                           "OrdVenDett.NumRif AND OrdVenEvaDett.RigLiv = OrdVenDett.RigLiv");
    if (piSegna == 1) {
        const QString set = QStringLiteral("FlagStato = ") + testo(QStringLiteral("4"));
        if (!obEvasManule)
            return QStringLiteral("UPDATE OrdVenDett SET ") + set + QStringLiteral(" WHERE ") + cond;
        return DbConn.SqlAggiornaConJoin(gsNomeConn, QStringLiteral("OrdVenDett"), set, QStringLiteral("OrdVenEvaDett"),
                                         selDett + QStringLiteral(" AND ") + cond);
    }
    if (piSegna == 2) {
        const QString set = QStringLiteral("FlagStato = ") + testo(QStringLiteral("4"));
        QString join = QStringLiteral("OrdVenDett.Anno = OrdVenLiv.Anno AND OrdVenDett.NumRif = OrdVenLiv.NumRif AND "
                                      "OrdVenDett.RigLiv = OrdVenLiv.RigLiv");
        QString altre = QStringLiteral("OrdVenDett");
        if (obEvasManule) {
            altre = QStringLiteral("OrdVenEvaDett, OrdVenDett");
            join = selDett + QStringLiteral(" AND OrdVenEvaDett.Anno = OrdVenLiv.Anno AND OrdVenEvaDett.NumRif = "
                                            "OrdVenLiv.NumRif AND OrdVenEvaDett.RigLiv = OrdVenLiv.RigLiv AND "
                                            "OrdVenEvaDett.Livello1 = OrdVenLiv.Livello1 AND OrdVenEvaDett.Livello2 = "
                                            "OrdVenLiv.Livello2");
        }
        return DbConn.SqlAggiornaConJoin(gsNomeConn, QStringLiteral("OrdVenLiv"), set, altre,
                                         join + QStringLiteral(" AND ") + cond + QStringLiteral(" AND ") +
                                             DbConn.SqlLunghezza(gsNomeConn, QStringLiteral("OrdVenLiv.Livello1")) +
                                             QStringLiteral(">0"));
    }

    QString s;
    if (livelli) {
        s = QStringLiteral("Select OrdVenDett.*, OrdVenLiv.*, Articoli.ArtMag, Articoli.PezziPerConf, TabIva.*");
        if (obEvasManule)
            s += QStringLiteral(",OrdVenEvaDett.*");
        s += QStringLiteral(" from (");
        if (obEvasManule)
            s += QStringLiteral("((OrdVenEvaDett left join OrdVenDett on OrdVenEvaDett.Anno = OrdVenDett.Anno"
                                " and OrdVenEvaDett.NumRif = OrdVenDett.NumRif and OrdVenEvaDett.RigLiv = OrdVenDett.RigLiv)"
                                " left join OrdVenLiv on OrdVenEvaDett.Anno = OrdVenLiv.Anno "
                                " and OrdVenEvaDett.NumRif = OrdVenLiv.NumRif  and OrdVenEvaDett.RigLiv = OrdVenLiv.RigLiv "
                                " and OrdVenEvaDett.Livello1 = OrdVenLiv.Livello1  and OrdVenEvaDett.Livello2 = "
                                "OrdVenLiv.Livello2) ");
        else
            s += QStringLiteral(" (OrdVenDett left join OrdVenLiv on OrdVenDett.Anno = OrdVenLiv.Anno "
                                " and OrdVenDett.NumRif = OrdVenLiv.NumRif  and OrdVenDett.RigLiv = OrdVenLiv.RigLiv) ");
    } else {
        s = QStringLiteral("Select OrdVenDett.* , Articoli.ArtMag , Articoli.PezziPerConf, TabIva.*");
        if (obEvasManule)
            s += QStringLiteral(",OrdVenEvaDett.*");
        s += QStringLiteral(" from(");
        if (obEvasManule)
            s += QStringLiteral(" (OrdVenEvaDett left join OrdVenDett on OrdVenEvaDett.Anno = OrdVenDett.Anno"
                                " and OrdVenEvaDett.NumRif = OrdVenDett.NumRif and OrdVenEvaDett.RigLiv = OrdVenDett.RigLiv)");
        else
            s += QStringLiteral(" OrdVenDett");
    }
    s += QStringLiteral(" left join Articoli on OrdVenDett.Articolo = Articoli.Articolo)"
                        " left join TabIva on OrdVenDett.Iva = TabIva.Iva Where ") +
         cond + QStringLiteral(" Order by OrdVenDett.RigDet");
    return s;
}

Variant scEvaOrdVen::PrepSqlRilettOrdDett(const QString &psROrdDet)
{
    scDbRs &rs = recs();
    return QStringLiteral("SELECT OrdVenDett.* From OrdVenDett WHERE OrdVenDett.Anno=") +
           UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.Anno")), 2) +
           QStringLiteral(" AND OrdVenDett.NumRif=") +
           UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.NumRif")), 3) +
           QStringLiteral(" AND OrdVenDett.RigLiv=") +
           UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.RigLiv")), 3);
}

Variant scEvaOrdVen::PrepSqlRilettOrdDettLiv(const QString &psROrdDet)
{
    scDbRs &rs = recs();
    return QStringLiteral("SELECT OrdVenLiv.* From OrdVenLiv WHERE OrdVenLiv.Anno=") +
           UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.Anno")), 2) +
           QStringLiteral(" AND OrdVenLiv.NumRif=") +
           UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.NumRif")), 3) +
           QStringLiteral(" AND OrdVenLiv.RigLiv=") +
           UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenLiv.RigLiv")), 3) +
           QStringLiteral(" AND OrdVenLiv.Livello1=") +
           testoChiave(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenLiv.Livello1")).text()) +
           QStringLiteral(" AND OrdVenLiv.Livello2=") +
           testoChiave(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenLiv.Livello2")).text());
}
