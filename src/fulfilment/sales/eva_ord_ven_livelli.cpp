// The size levels of an order line: one document level row per level, each with its order
// level's bookkeeping in a transaction of its own ("D" once done), then the closing of the line
// (its state and fulfilled quantity, the document line's totals, every mark back to "0") in one
// more transaction. A recovery takes the figures of the levels already done from the rows they
// wrote, so nothing is counted twice or lost. In an automatic run a level already closed is
// passed by.
#include "fulfilment/sales/eva_ord_ven_righe.h"

#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const Variant &a, const char *b) { return a.text().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

struct Cifre {
    double daEva = 0, presa = 0, totale = 0, lire = 0, euro = 0;
    void somma(const Cifre &c)
    {
        daEva += c.daEva;
        presa += c.presa;
        totale += c.totale;
        lire += c.lire;
        euro += c.euro;
    }
};

}  // namespace

void scEvaOrdVen::evadiLivelli(StatoRighe &st)
{
    scDbRs &rs = recs();
    const QString &s = msROrdDett;
    Recordset &righe = rs.rs(s);
    const auto riga = [&](const char *c) { return st.colonne.campo(righe, c); };
    const auto rigaNull = [&](const char *c) { return Variant(st.colonne.nullo(righe, c)); };
    const auto sel = [&](const char *c) { return obEvasManule ? Variant(st.colonneScelta.nullo(righe, c)) : Variant(); };
    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli fattura: Creazione livello");
    const int32_t chiave = riga("OrdVenLiv.RigLiv").toLong();
    const bool aperto = msOrdAperto != QLatin1String("N");
    const Variant cambioDoc = rs.LeggiCampoNull(msRDocTes, QStringLiteral("Cambio"));
    const bool cambioDiverso =
        ConfrontaArrot(cambioDoc, rs.LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.Cambio")), -8) != 0;
    const auto converti = [&](double totale, Cifre &c) {
        Variant lire, euro;
        ConvValuta(Variant(totale), cambioDoc, rs.LeggiCampo(msROrdTes, QStringLiteral("Monete.Operatore")).text(),
                   rs.LeggiCampo(msROrdTes, QStringLiteral("Monete.Moneta")), &lire, &euro, nullptr, true, true, true,
                   Variant::missing(), Variant::missing(), Variant::missing(), false, false, QStringLiteral("E"),
                   QStringLiteral("E"), false);
        c.lire = lire.toDouble();
        c.euro = euro.toDouble();
    };
    const QString rigaLivDoc = QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" AND NumRif = ") +
                               UtilLib.SqlVal(st.numDoc, 3) + QStringLiteral(" AND RigLiv = ") +
                               UtilLib.SqlVal(st.rigLivDoc, 3);

    Cifre tot;
    do {
        const Variant flag = riga("OrdVenLiv.FlagStato");
        const bool saldoZero = obEvasManule && uguali(sel("ASaldo"), "S") &&
                               ConfrontaArrot(sel("QtaDaEva"), 0.0, -8) == 0;

        // A level done before the interruption counts with what its row holds.
        bool fatto = st.ripri && !uguali(flag, "4");
        QString kRiga;
        if (st.ripri && st.conRigaDoc) {
            kRiga = rs.ApriRs(DbConn, gsNomeConn, QString(),
                              QStringLiteral("Select * from ") + msTabLiv + rigaLivDoc + QStringLiteral(" AND ") +
                                  UtilLib.SqlUgualeTesto(QStringLiteral("Livello1"), riga("OrdVenLiv.Livello1")) +
                                  QStringLiteral(" AND ") +
                                  UtilLib.SqlUgualeTesto(QStringLiteral("Livello2"), riga("OrdVenLiv.Livello2")),
                              Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
            fatto = fatto || !rs.RsVuoto(kRiga);
        }
        Cifre c;
        if (fatto) {
            if (!kRiga.isEmpty() && !rs.RsVuoto(kRiga)) {
                c.daEva = rs.LeggiCampo(kRiga, QStringLiteral("Qta")).toDouble();
                c.presa = rs.LeggiCampo(kRiga, QStringLiteral("QtaProv")).toDouble();
                c.totale = rs.LeggiCampo(kRiga, QStringLiteral("ValTotale")).toDouble();
                c.lire = rs.LeggiCampo(kRiga, QStringLiteral("ValLire")).toDouble();
                c.euro = rs.LeggiCampo(kRiga, QStringLiteral("ValEuro")).toDouble();
            }
            if (!kRiga.isEmpty())
                rs.ChiudiRs(kRiga);
            tot.somma(c);
            rs.ProssimoRec(s);
            continue;
        }
        if (!kRiga.isEmpty())
            rs.ChiudiRs(kRiga);
        // A level closed before this run (picked by hand "a saldo") has nothing left to fulfil:
        // an automatic run writes nothing for it and counts nothing of it.
        if (!obEvasManule && uguali(riga("OrdVenLiv.StatoRiga"), "E")) {
            rs.ProssimoRec(s);
            continue;
        }

        const double qta = riga("OrdVenLiv.Qta").toDouble();
        const double residuo = QtaAperta(qta, riga("OrdVenLiv.QtaEvasa").toDouble());
        // A level with nothing left (fulfilled to its quantity, or saved again below it) moves
        // nothing: no document level row, no goods; its bookkeeping closes it.
        const bool senzaResto = !aperto && NullaDaEvadere(qta, riga("OrdVenLiv.QtaEvasa").toDouble());
        c.daEva = senzaResto ? 0 : obEvasManule ? sel("QtaDaEva").toDouble() : residuo;
        c.presa = obEvasManule && !senzaResto ? QtaPresa(Variant(qta), Variant(residuo), sel("QtaDaEva")).toDouble()
                                              : residuo;
        const Variant unitario = obEvasManule && mbDaOrdAperto ? sel("ValUnitario")
                                                               : rigaNull("OrdVenLiv.ValUnitario");
        // A level carried whole keeps its own values; a part of one is valued again.
        if (ConfrontaArrot(c.daEva, qta, -8) == 0 && !mbDaOrdAperto) {
            c.totale = riga("OrdVenLiv.ValTotale").toDouble();
            if (cambioDiverso) {
                converti(c.totale, c);
            } else {
                c.lire = riga("OrdVenLiv.ValLire").toDouble();
                c.euro = riga("OrdVenLiv.ValEuro").toDouble();
            }
        } else {
            const double perc = CalcSconto(st.scontoTot.text(), nullptr, 0, 6);
            c.totale = CalcLordoRiga(unitario, Variant(c.daEva), Variant(perc), gbArrUnitIntermedio, st.numDecGest).toDouble();
            c.totale = UtilLib.Arrotonda(Variant(c.totale), QStringLiteral("A"), 1, -st.numDec);
            converti(c.totale, c);
        }
        tot.somma(c);

        IniziaTrans();
        st.trans = true;
        if (st.conRigaDoc && !saldoZero && !senzaResto) {
            const QString &l = msRDocLiv;
            rs.NuovoRec(l);
            rs.ScriviCampo(l, QStringLiteral("Anno"), oiAnno);
            rs.ScriviCampo(l, QStringLiteral("NumRif"), st.numDoc);
            rs.ScriviCampo(l, QStringLiteral("RigLiv"), st.rigLivDoc);
            rs.ScriviCampo(l, QStringLiteral("Livello1"), riga("OrdVenLiv.Livello1"));
            rs.ScriviCampo(l, QStringLiteral("Livello2"), riga("OrdVenLiv.Livello2"));
            rs.ScriviCampo(l, QStringLiteral("RigLivOrig"), riga("OrdVenLiv.RigLiv"));
            rs.ScriviCampo(l, QStringLiteral("UM"), rigaNull("OrdVenLiv.UM"));
            rs.ScriviCampo(l, QStringLiteral("FatCon"), rigaNull("OrdVenLiv.FatCon"));
            rs.ScriviCampo(l, QStringLiteral("Qta"), c.daEva);
            rs.ScriviCampo(l, QStringLiteral("ValUnitario"), unitario);
            rs.ScriviCampo(l, QStringLiteral("ValTotale"), c.totale);
            rs.ScriviCampo(l, QStringLiteral("FlagStato"), QStringLiteral("0"));
            rs.ScriviCampo(l, QStringLiteral("ValLire"), c.lire);
            rs.ScriviCampo(l, QStringLiteral("ValEuro"), c.euro);
            rs.ScriviCampo(l, QStringLiteral("QtaProv"), c.presa);
            rs.AggiornaRec(l);
        }
        if (!aperto) {
            msROrdLivRil = ApriRilettLivRun(rs, msROrdLivRil, s, FamigliaOrdVen());
            const double prima = rs.LeggiCampo(msROrdLivRil, QStringLiteral("QtaEvasa")).toDouble();
            const bool chiusoPrima = uguali(rs.LeggiCampo(msROrdLivRil, QStringLiteral("StatoRiga")), "E");
            const double dopo =
                QtaEvasaDiPartenza(rs.LeggiCampo(msROrdLivRil, QStringLiteral("Qta")).toDouble(), prima) + c.presa;
            rs.ModificaRec(msROrdLivRil);
            rs.ScriviCampo(msROrdLivRil, QStringLiteral("QtaEvasa"), dopo);
            rs.ScriviCampo(msROrdLivRil, QStringLiteral("StatoRiga"),
                           StatoDopoPresa(uguali(sel("ASaldo"), "S"),
                                          rs.LeggiCampo(msROrdLivRil, QStringLiteral("Qta")).toDouble(), dopo));
            rs.ScriviCampo(msROrdLivRil, QStringLiteral("FlagStato"), QStringLiteral("D"));
            rs.AggiornaRec(msROrdLivRil);
            rs.ChiudiRs(msROrdLivRil);
            // Counted in stock units through the level's factor, as the order posting and the
            // recompute count the level. A level closed before this movement (picked again)
            // committed nothing any more: the movement releases nothing, and commits the
            // remainder it leaves open.
            AggProgrImpegni(true, riga("OrdVenDett.Anno").toInteger(),
                            rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.MagazzProv")).text(),
                            riga("OrdVenDett.Articolo").text(), riga("OrdVenLiv.Livello1").text(),
                            riga("OrdVenLiv.Livello2").text(), riga("OrdVenLiv.Qta"),
                            riga("OrdVenLiv.QtaEvasa"), Variant(prima), Variant(c.presa),
                            riga("OrdVenLiv.ValEuro"), riga("OrdVenLiv.ValLire"),
                            sel("ASaldo").text(), false, riga("TabIva.TipoIva").text(),
                            riga("TabIva.Aliquota"), rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.PrezziIvati")).text(),
                            riga("Articoli.ArtMag").text(), msCarScar, msMagCausaleDiBa, msMagScaricoComp, false, false,
                            riga("OrdVenLiv.FatCon"), chiusoPrima);
        }
        ConfermaTrans();
        st.trans = false;
        rs.ProssimoRec(s);
    } while (!rs.FineRs(s) && riga("OrdVenLiv.RigLiv").toLong() == chiave);
    if (rs.FineRs(s))
        rs.UltimoRec(s);
    else
        rs.PrecedenteRec(s);
    // In a recovery the document line holds every level the run wrote for it, those whose picks
    // the user has replaced since included (a level delivered whole is closed, and a new pick
    // cannot name it): its figures, and what the order line counts, are those of its level rows.
    if (st.ripri && st.conRigaDoc) {
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("Select SUM(Qta) AS Qta, SUM(QtaProv) AS QtaProv, SUM(ValTotale) AS "
                                                   "ValTotale, SUM(ValLire) AS ValLire, SUM(ValEuro) AS ValEuro from ") +
                                        msTabLiv + rigaLivDoc,
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (!rs.RsVuoto(k)) {
            tot.daEva = rs.LeggiCampo(k, QStringLiteral("Qta")).toDouble();
            tot.presa = rs.LeggiCampo(k, QStringLiteral("QtaProv")).toDouble();
            tot.totale = rs.LeggiCampo(k, QStringLiteral("ValTotale")).toDouble();
            tot.lire = rs.LeggiCampo(k, QStringLiteral("ValLire")).toDouble();
            tot.euro = rs.LeggiCampo(k, QStringLiteral("ValEuro")).toDouble();
        }
        rs.ChiudiRs(k);
    }

    // The closing of the line, whole or not at all. The line's quantity, state and mark "0" go
    // in one write.
    IniziaTrans();
    st.trans = true;
    if (aperto) {
        rs.ModificaRec(msROrdDettRil);
        rs.ScriviCampo(msROrdDettRil, QStringLiteral("FlagStato"), QStringLiteral("0"));
        rs.AggiornaRec(msROrdDettRil);
    } else {
        ControllaDettaglioEvaso(msROrdDettRil, s, tot.presa, QStringLiteral("0"));
    }
    if (st.conRigaDoc)
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("update ") + msTabDett + QStringLiteral(" Set Qta = ") +
                                         UtilLib.SqlVal(tot.daEva, 5) + QStringLiteral(", QtaProv = ") +
                                         UtilLib.SqlVal(tot.presa, 5) + QStringLiteral(", ValTotale = ") +
                                         UtilLib.SqlVal(tot.totale, 5) + QStringLiteral(", ValLire = ") +
                                         UtilLib.SqlVal(tot.lire, 5) + QStringLiteral(", ValEuro = ") +
                                         UtilLib.SqlVal(tot.euro, 5) + rigaLivDoc);
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("update OrdVenLiv Set FlagStato = ") +
                                     UtilLib.SqlVal(QStringLiteral("0"), 8) + QStringLiteral(" WHERE OrdVenLiv.Anno=") +
                                     UtilLib.SqlVal(riga("OrdVenDett.Anno"), 2) + QStringLiteral(" AND OrdVenLiv.NumRif=") +
                                     UtilLib.SqlVal(riga("OrdVenDett.NumRif"), 3) +
                                     QStringLiteral(" AND OrdVenLiv.RigLiv=") + UtilLib.SqlVal(chiave, 3));
    ConfermaTrans();
    st.trans = false;
}

void scEvaOrdVen::ControllaDettaglioEvaso(const QString &psROrdDetAgg, const QString &psROrdDet, double pdTotQtaEvaDet,
                                          const QString &psFlagStato)
{
    scDbRs &rs = recs();
    bool conta = !uguali(Variant(msOrdAperto), "S");
    if (conta) {
        const Variant tipo = rs.LeggiCampoNull(psROrdDet, QStringLiteral("OrdVenDett.TipoRiga"));
        conta = tipo.isNull() || uguali(tipo, "A") || uguali(tipo, "M");
    }
    if (!conta && psFlagStato.isEmpty())
        return;
    QString stato = QStringLiteral("E");
    // Without sizes in the company the line stands for itself: its level rows, left as they
    // were, keep it open no more than they count.
    if (conta && obEvasManule && msGesTaglie == QLatin1String("S")) {
        msROrdLivAperti = rs.ApriRs(
            DbConn, gsNomeConn, msROrdLivAperti,
            QStringLiteral("SELECT * From OrdVenLiv WHERE OrdVenLiv.Anno=") +
                UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.Anno")), 2) +
                QStringLiteral(" AND OrdVenLiv.NumRif=") +
                UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.NumRif")), 3) +
                QStringLiteral(" AND OrdVenLiv.RigLiv=") +
                UtilLib.SqlVal(rs.LeggiCampo(psROrdDet, QStringLiteral("OrdVenDett.RigLiv")), 3) +
                QStringLiteral(" AND (Ordvenliv.StatoRiga<>") + UtilLib.SqlVal(QStringLiteral("E"), 8) +
                QStringLiteral(" OR Ordvenliv.StatoRiga Is Null)"));
        if (!rs.RsVuoto(msROrdLivAperti))
            stato = QStringLiteral("P");
        rs.ChiudiRs(msROrdLivAperti);
    }
    // A line never fulfilled before may hold no fulfilled quantity at all: it starts from 0.
    const double prima = rs.LeggiCampo(psROrdDetAgg, QStringLiteral("OrdVenDett.QtaEvasa")).toDouble();
    rs.ModificaRec(psROrdDetAgg);
    if (conta) {
        rs.ScriviCampo(psROrdDetAgg, QStringLiteral("OrdVenDett.QtaEvasa"), prima + pdTotQtaEvaDet);
        rs.ScriviCampo(psROrdDetAgg, QStringLiteral("OrdVenDett.StatoRiga"), stato);
    }
    if (!psFlagStato.isEmpty())
        rs.ScriviCampo(psROrdDetAgg, QStringLiteral("OrdVenDett.FlagStato"), psFlagStato);
    rs.AggiornaRec(psROrdDetAgg);
}
