// The quote-line step into a document: the reference rows that introduce the quote, then each
// quote line in turn, its document line and its own update in one transaction, then its size
// levels. A recovery call takes up the lines still marked; a line whose document line was saved
// ("B") only gets its levels finished.
#include "commitments/ord_eva_ut.h"
#include "common/conti.h"
#include "common/importi.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "platform/db/dbconn.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

namespace {

QString parametro(const char *chiave) { return menuClient().LeggiParam(QLatin1String(chiave), Variant(QString())).text(); }
QString personale(const char *sezione, const char *chiave, const char *predefinito)
{
    return LeggiPersonal(QLatin1String(sezione), QLatin1String(chiave), Variant(QLatin1String(predefinito))).text();
}

}  // namespace

QList<scEvaPrev::RigaRiferimento> scEvaPrev::RiferimentiPreventivo()
{
    scDbRs &rs = recs();
    QList<RigaRiferimento> righe;
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(msRidPreTes, QLatin1String(campo)); };
    QString prefisso = tes("FattDocumenti.RiepDoc").text();
    if (prefisso.trimmed().isEmpty())
        prefisso = QStringLiteral("Prev");

    QString switchOrd = tes("PianoConti.StRifOrd").text();
    if (Uguale(Variant(switchOrd), "T"))
        switchOrd = parametro("Fat.StRifOrd");
    if (Uguale(Variant(switchOrd), "S") || Uguale(Variant(switchOrd), "P")) {
        QString nota;
        if (tes("PreVenTest.NumDoc").toLong() == 0)
            nota = prefisso + QStringLiteral(" RIF. N. ") + tes("PreVenTest.NumRif").text() + QStringLiteral(" DEL ") +
                   tes("PreVenTest.DataRif").toDate().toDateString();
        else
            nota = prefisso + QStringLiteral(" N. ") +
                   NumDocSerie(tes("PreVenTest.PreDoc").text(), tes("PreVenTest.NumDoc"), false) +
                   QStringLiteral(" DEL ") + tes("PreVenTest.DataDoc").toDate().toDateString();
        righe.append({"Fat.FormatoRigaRifDdt", nota, "StRigaRifOrd", true});
    }

    const QString rifCli = tes("PreVenTest.RifCli").text();
    if (!rifCli.isEmpty()) {
        QString switchCli = tes("PianoConti.StRifCli").text();
        if (Uguale(Variant(switchCli), "T"))
            switchCli = parametro("Fat.StRifCli");
        if (Uguale(Variant(switchCli), "S"))
            righe.append({"Fat.FormatoRigaRifCli", rifCli, "StRigaRifCli", false});
    }

    if (Uguale(Variant(msComeEva), "N"))
        return righe;
    const bool unaRiga = Uguale(Variant(msComeEva), "U");
    QString raccolto;
    for (int i = 1; i <= 4; ++i) {
        const QString valore = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.LiberoTest") + QString::number(i)).text();
        // A text without its label, or without a value, has nothing to carry: no row, and no
        // blank in the one row of mode "U".
        if (msDescLibTest[size_t(i)].trimmed().isEmpty() || valore.trimmed().isEmpty())
            continue;
        const QString libero = msDescLibTest[size_t(i)] + QStringLiteral(": ") + valore;
        if (!Uguale(Variant(msRigaDaEva[size_t(i)]), "S"))
            continue;
        if (unaRiga)
            raccolto += QLatin1Char(' ') + libero;
        else
            righe.append({"Fat.FormatoRigaLiberi", libero, "StRigaRifLib", false});
    }
    if (unaRiga && !raccolto.isEmpty())
        righe.append({"Fat.FormatoRigaLiberi", raccolto, "StRigaRifLib", false});
    return righe;
}

void scEvaPrev::RigheRiferimento(int32_t numDoc, int16_t &piRigheCreate, const QString &xmlGen)
{
    scDbRs &rs = recs();
    const bool fattura = Uguale(Variant(osDocEvaTipo), "F");
    msFase = QStringLiteral("Evasione dettagli: Creazione riga descrittiva");
    for (const RigaRiferimento &r : RiferimentiPreventivo()) {
        int32_t rigDet = 0, rigLiv = 0;
        CercaUltRigDetLiv(rigDet, rigLiv, numDoc);
        piRigheCreate = int16_t(piRigheCreate + 1);
        rs.NuovoRec(msRidDocDett);
        rs.ScriviCampo(msRidDocDett, QStringLiteral("Anno"), oiAnno);
        rs.ScriviCampo(msRidDocDett, QStringLiteral("NumRif"), numDoc);
        rs.ScriviCampo(msRidDocDett, QStringLiteral("RigDet"), int32_t(rigDet + 1));
        rs.ScriviCampo(msRidDocDett, QStringLiteral("RigLiv"), int32_t(rigLiv + 1));
        rs.ScriviCampo(msRidDocDett, QStringLiteral("TipoRiga"), QStringLiteral("D"));
        if (fattura)
            rs.ScriviCampo(msRidDocDett, QStringLiteral("Riepilogativa"), QStringLiteral("N"));
        rs.ScriviCampo(msRidDocDett, QStringLiteral("FormatoRiga"), parametro(r.formato));
        rs.ScriviCampo(msRidDocDett, QStringLiteral("NotaSopra"), r.nota);
        rs.ScriviCampo(msRidDocDett, QStringLiteral("NotaSopraStamp"), personale("EvasionePre", r.stampa, "A"));
        rs.ScriviCampo(msRidDocDett, QStringLiteral("Qta"), Variant::null());
        rs.ScriviCampo(msRidDocDett, QStringLiteral("ValUnitario"), Variant::null());
        rs.ScriviCampo(msRidDocDett, QStringLiteral("ValTotale"), Variant::null());
        if (r.flagOrdine)
            for (const char *c : {"FlScontoPag", "Promozione", "Omaggio", "SoggRitAcc"})
                rs.ScriviCampo(msRidDocDett, QLatin1String(c), QStringLiteral("N"));
        if (fattura)
            rs.ScriviCampo(msRidDocDett, QStringLiteral("DescPers1"), xmlGen);
        rs.AggiornaRec(msRidDocDett);
    }
}

bool scEvaPrev::RigaConRigaDoc(const QString &psSel)
{
    scDbRs &rs = recs();
    const auto sel = [&](const char *campo) { return rs.LeggiCampo(psSel, QLatin1String(campo)); };
    const auto eva = [&](const char *campo) {
        return rs.LeggiCampo(psSel, QStringLiteral("PreVenEvaDett.") + QLatin1String(campo));
    };
    if (RigaSenzaResto(psSel))
        return false;
    if (!obEvasManule || !Uguale(eva("ASaldo"), "S") ||
        ConfrontaArrot(Variant(eva("QtaDaEva").toCurrency()), Variant(0), Variant(-8)) != 0 ||
        Uguale(sel("PreVenDett.TipoRiga"), "D"))
        return true;
    if (!Uguale(Variant(msGesTaglie), "S") || sel("PreVenLiv.Livello1").text().isEmpty())
        return false;
    // A line is closed without a document line only when none of its picked levels carries a
    // quantity: its levels' rows would otherwise have no line to go under.
    bool conRiga = false;
    const int32_t pos = rs.PosizioneRec(psSel);
    const int32_t rigLiv = sel("PreVenLiv.RigLiv").toLong();
    for (rs.ProssimoRec(psSel); !rs.FineRs(psSel) && sel("PreVenLiv.RigLiv").toLong() == rigLiv; rs.ProssimoRec(psSel))
        if (!Uguale(eva("ASaldo"), "S") || ConfrontaArrot(eva("QtaDaEva"), Variant(0), Variant(-8)) != 0)
            conRiga = true;
    rs.VaiPosizione(psSel, pos);
    return conRiga;
}

// True for a valued line of a quote that is not open-ended with nothing left to fulfil: the line
// itself, or, with levels, every level of it the run takes (the user's picks by hand, the levels
// not closed in an automatic run; the rows of the line that follow the current one in the
// selection psSel). A pick of it, or a line saved again below what was already fulfilled, moves
// nothing: no document line, no goods.
bool scEvaPrev::RigaSenzaResto(const QString &psSel)
{
    scDbRs &rs = recs();
    const auto sel = [&](const char *campo) { return rs.LeggiCampo(psSel, QLatin1String(campo)); };
    const Variant tipo = sel("PreVenDett.TipoRiga");
    if (!((Uguale(tipo, "A") && Uguale(Variant(msPrevAperto), "N")) || Uguale(tipo, "M")))
        return false;
    if (!Uguale(Variant(msGesTaglie), "S") || sel("PreVenLiv.Livello1").text().isEmpty())
        return NullaDaEvadere(sel("PreVenDett.Qta").toDouble(), sel("PreVenDett.QtaEvasa").toDouble());
    bool nulla = true;
    const int32_t pos = rs.PosizioneRec(psSel);
    const int32_t rigLiv = sel("PreVenLiv.RigLiv").toLong();
    for (; nulla && !rs.FineRs(psSel) && sel("PreVenLiv.RigLiv").toLong() == rigLiv; rs.ProssimoRec(psSel)) {
        // A level done before an interruption: the line was written, and is finished as it was.
        if (Uguale(sel("PreVenLiv.FlagStato"), "D"))
            nulla = false;
        else if (obEvasManule || !Uguale(sel("PreVenLiv.StatoRiga"), "E"))
            nulla = NullaDaEvadere(sel("PreVenLiv.Qta").toDouble(), sel("PreVenLiv.QtaEvasa").toDouble());
    }
    rs.VaiPosizione(psSel, pos);
    return nulla;
}

bool scEvaPrev::PreventivoScriveNelDocumento()
{
    scDbRs &rs = recs();
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), PrepSqlDett(0, false).text(), Variant(false),
                                Variant(int32_t(TipoRs::SolaLettura)));
    bool scrive = !rs.RsVuoto(k) && !RiferimentiPreventivo().isEmpty();
    for (; !scrive && !rs.FineRs(k); rs.ProssimoRec(k))
        scrive = RigaConRigaDoc(k);
    rs.ChiudiRs(k);
    return scrive;
}

void scEvaPrev::EvadoPreDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri, bool pbLiberaNonScelte)
{
    scDbRs &rs = recs();
    const bool livelliInUso = Uguale(Variant(msGesTaglie), "S");
    const auto chiudi = [&] {
        msFase = QStringLiteral("Evasione dettagli: Chiusura recordset");
        ErroriIgnorati ignora;
        for (const QString *k : {&msRidPreDett, &msRidDocDett, &msRidDocLiv, &msRidPreDettRil, &msRidPreLivRil})
            ignora([&] { rs.ChiudiRs(*k); });
    };
    bool marcatura = false;
    try {
        msFase = QStringLiteral("Evasione dettagli");
        RigaPre r;
        r.xmlGen = personale("EvasionePrev", "PreXmlGen", "SSN");
        piRigheCreate = 0;
        r.righeCreate = &piRigheCreate;
        r.numDoc = rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();
        // A step driven without the run's set-up would divide by zero in the pack rule.
        if (mdDivPezziConf == 0)
            leggiImpostazioni();

        if (!pbRipri) {
            if (pbLiberaNonScelte)
                liberaRigheNonScelte(r.numDoc);
            // The marks and the reference rows stand or fall together: a recovery that finds
            // the quote's lines still marked knows that the document has its reference rows.
            IniziaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString());
            marcatura = true;
            DbConn.EseguiSql(gsNomeConn, PrepSqlDett(1, false).text());
            if (livelliInUso)
                DbConn.EseguiSql(gsNomeConn, PrepSqlDett(2, false).text());
        } else {
            liberaRigheNonScelte(r.numDoc);
        }
        msRidPreDett = rs.ApriRs(DbConn, gsNomeConn, msRidPreDett, PrepSqlDett(0, pbRipri).text());
        if (rs.RsVuoto(msRidPreDett)) {
            if (marcatura)
                ConfermaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString());
            marcatura = false;
            chiudi();
            return;
        }

        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset del documento");
        r.numDec = rs.LeggiCampo(msRidPreTes, msTabTes + QStringLiteral("Monete.NumDec")).toInteger();
        r.numDecGest = rs.LeggiCampo(msRidPreTes, msTabTes + QStringLiteral("Monete.NumDecGest")).toInteger();
        if (rs.LeggiCampo(msRidPreTes, msTabTes + QStringLiteral("Monete.NumDec")).isEmpty()) {
            // The header statement names the currency's columns by their own table.
            r.numDec = rs.LeggiCampo(msRidPreTes, QStringLiteral("Monete.NumDec")).toInteger();
            r.numDecGest = rs.LeggiCampo(msRidPreTes, QStringLiteral("Monete.NumDecGest")).toInteger();
        }
        msRidDocDett = rs.ApriRs(DbConn, gsNomeConn, msRidDocDett,
                                 QStringLiteral("Select * from ") + msTabDett + QStringLiteral(" Where 0=1"));
        if (livelliInUso)
            msRidDocLiv = rs.ApriRs(DbConn, gsNomeConn, msRidDocLiv,
                                    QStringLiteral("Select * from ") + msTabLiv + QStringLiteral(" Where 0=1"));
        rs.PrimoRec(msRidPreDett);

        if (marcatura) {
            const int16_t prima = piRigheCreate;
            try {
                RigheRiferimento(r.numDoc, piRigheCreate, r.xmlGen);
            } catch (...) {
                piRigheCreate = prima;
                throw;
            }
            ConfermaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString());
            marcatura = false;
            // The document recordset is read again empty: the rows just committed stay out of it.
            msRidDocDett = rs.ApriRs(DbConn, gsNomeConn, msRidDocDett,
                                     QStringLiteral("Select * from ") + msTabDett + QStringLiteral(" Where 0=1"));
        }

        const auto sel = [&](const char *campo) { return rs.LeggiCampo(msRidPreDett, QLatin1String(campo)); };
    // The user's picks exist only in a hand-picked run.
    const auto eva = [&](const char *campo) {
        return obEvasManule ? rs.LeggiCampo(msRidPreDett, QStringLiteral("PreVenEvaDett.") + QLatin1String(campo)) : Variant();
    };
        while (!rs.FineRs(msRidPreDett) && !pbEsci) {
            msRidPreDettRil = ApriRilettDettRun(rs, msRidPreDettRil, msRidPreDett, FamigliaPrev());

            // Quantities and decision.
            const Currency aperta = QtaAperta(sel("PreVenDett.Qta").toCurrency(), sel("PreVenDett.QtaEvasa").toCurrency());
            r.qtaRiga = sel("PreVenDett.Qta").toCurrency();
            r.qtaDoc = obEvasManule ? eva("QtaDaEva").toCurrency() : aperta;
            r.qtaEvasa = QtaPresa(Variant(r.qtaRiga), Variant(aperta), obEvasManule ? eva("QtaDaEva") : Variant())
                             .toCurrency();
            r.conLivelli = livelliInUso && !sel("PreVenLiv.Livello1").text().isEmpty();
            r.conRigaDoc = RigaConRigaDoc(msRidPreDett);

            if (r.conRigaDoc && pbRipri && Uguale(sel("PreVenDett.FlagStato"), "B")) {
                // The line's document line was saved with its own update: it is found again in
                // this document by its provenance, and only its levels are finished.
                const QString &d = msTabDett;
                msRidDocDett = rs.ApriRs(
                    DbConn, gsNomeConn, msRidDocDett,
                    QStringLiteral("SELECT ") + d + QStringLiteral(".* From ") + d + QStringLiteral(" WHERE ") + d +
                        QStringLiteral(".Anno=") + UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" AND ") + d +
                        QStringLiteral(".NumRif=") + UtilLib.SqlVal(r.numDoc, 3) + QStringLiteral(" AND ") + d +
                        QStringLiteral(".TipoProv=") + UtilLib.SqlVal(QStringLiteral("P"), 8) + QStringLiteral(" AND ") +
                        d + QStringLiteral(".AnnoRifProv=") + UtilLib.SqlVal(sel("PreVenDett.Anno"), 2) +
                        QStringLiteral(" AND ") + d + QStringLiteral(".NumRifProv=") +
                        UtilLib.SqlVal(sel("PreVenDett.NumRif"), 3) + QStringLiteral(" AND ") + d +
                        QStringLiteral(".RigaRifProv=") + UtilLib.SqlVal(sel("PreVenDett.RigLiv"), 3) +
                        QStringLiteral(" ORDER BY ") + d + QStringLiteral(".RigLiv"));
                if (rs.RsVuoto(msRidDocDett))
                    throw VbError(3021, QStringLiteral("Manca la riga del documento della riga ") +
                                            sel("PreVenDett.RigLiv").text() + QStringLiteral(" del preventivo"));
                rs.UltimoRec(msRidDocDett);
                r.rigDet = rs.LeggiCampo(msRidDocDett, d + QStringLiteral(".RigDet")).toLong();
                r.rigLiv = rs.LeggiCampo(msRidDocDett, d + QStringLiteral(".RigLiv")).toLong();
            } else {
                const int16_t prima = piRigheCreate;
                try {
                    InTransazione([&] {
                        if (r.conRigaDoc)
                            RigaDocumento(r);
                        AggiornaRigaPre(r);
                    });
                } catch (...) {
                    piRigheCreate = prima;
                    throw;
                }
            }
            if (r.conLivelli)
                LivelliDocumento(r);
            rs.ProssimoRec(msRidPreDett);
        }
    } catch (const VbError &e) {
        if (marcatura) {
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString()); });
        }
        AggiungiErrorePre(e.numero(), e.descrizione());
        pbEsci = true;
    } catch (const std::exception &e) {
        if (marcatura) {
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString()); });
        }
        AggiungiErrorePre(440, QString::fromUtf8(e.what()));
        pbEsci = true;
    }
    chiudi();
}
