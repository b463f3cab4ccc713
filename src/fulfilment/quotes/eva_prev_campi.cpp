// The columns of the target document header from the quote: all of them for a new header, the
// contract and the order reference for a joined invoice or delivery note; then the standing
// notes, the free note and the declaration of intent of an invoice.
#include "common/aiuto_client.h"
#include "documents/dich_intenti.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
QString parametro(const QString &chiave) { return menuClient().LeggiParam(chiave, Variant(QString())).text(); }

}  // namespace

// Needs the quote's row open under msRidPreTes, the target header open for writing under
// msRidDocTes, and the type and settings LeggiComuniOK read. For a new header it must run before
// ScriviNoteTestata, which reads back the FattDocumento written here. pdCambio is the run's rate,
// used only for currencies that do not take the quote's own.
void scEvaPrev::ScriviCampiTestata(bool pbNuova, double pdCambio)
{
    scDbRs &rs = recs();
    const QString &d = msRidDocTes;
    // The quote's row is read together with columns of its customer, payment, currency and
    // document type, so its own columns carry the table name. Columns of the other tables go
    // through letto with their full name.
    const auto pre = [&](const QString &c) { return rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.") + c); };
    const auto letto = [&](const QString &c) { return rs.LeggiCampo(msRidPreTes, c); };
    const auto scrivi = [&](const QString &c, const Variant &v) { rs.ScriviCampo(d, c, v); };
    // Only for columns that have the same name in the quote and in the target header.
    const auto copia = [&](std::initializer_list<const char *> colonne) {
        for (const char *c : colonne)
            scrivi(QLatin1String(c), pre(QLatin1String(c)));
    };
    const bool fattura = uguali(osDocEvaTipo, QStringLiteral("F"));
    const bool bolla = uguali(osDocEvaTipo, QStringLiteral("B"));
    const bool ordine = uguali(osDocEvaTipo, QStringLiteral("O"));

    // A joined document keeps the header its first quote gave it. A joined order takes nothing at
    // all; an invoice or delivery note only settles its contract and blanks the order reference.
    if (!pbNuova) {
        if (ordine)
            return;
        const QString docContratto = rs.LeggiCampo(d, QStringLiteral("Contratto")).text();
        const QString preContratto = pre(QStringLiteral("Contratto")).text();
        // With "A" on the document, a quote with "A" or with no contract changes nothing, and a
        // quote with "B" empties the column. A document without a contract takes the quote's.
        if (docContratto != preContratto) {
            if (UtilLib.ValVuoto(Variant(docContratto), 8))
                scrivi(QStringLiteral("Contratto"), preContratto);
            else if (!UtilLib.ValVuoto(Variant(preContratto), 8))
                scrivi(QStringLiteral("Contratto"), QString());  // a document of two contracts carries none
        }
        scrivi(QStringLiteral("OrdAnno"), QString());
        scrivi(QStringLiteral("OrdNumRif"), QString());
        return;
    }

    // The type chosen for the run wins. When it is blank, the type that the quote's own document
    // type names for its fulfilment is used.
    scrivi(QStringLiteral("FattDocumento"), osTipoDocEva.trimmed().isEmpty() ? letto(QStringLiteral("FattDocumenti.FattDocEvasione"))
                                                                            : Variant(osTipoDocEva));
    // Group, mastro and account joined without a separator: "1", "02" and "345" give "102345".
    // Delivery notes and orders use it as their destination warehouse.
    const QString codiceCliente = pre(QStringLiteral("GruppoCli")).text() + pre(QStringLiteral("MastroCli")).text() +
                                  pre(QStringLiteral("ContoCli")).text();
    if (bolla) {
        // msFattDocEvasione belongs to the target type, not to the quote's. A delivery note is to
        // be invoiced when its type names a document that follows it.
        scrivi(QStringLiteral("DaFatturare"), msFattDocEvasione.trimmed().isEmpty() ? QStringLiteral("N") : QStringLiteral("S"));
        const QString prezzo = letto(QStringLiteral("PianoConti.PrezzoDDT")).text();
        // "T" on the customer defers to the document type's setting; any other value is the
        // customer's own choice and is kept.
        scrivi(QStringLiteral("PrezzoDDT"), uguali(prezzo, QStringLiteral("T")) ? msPrezzoDDT : prezzo);
        scrivi(QStringLiteral("MagazzDest"), codiceCliente);
        scrivi(QStringLiteral("Interno"), msInterno);
        scrivi(QStringLiteral("PreDoc"), !osPrefDoc.isEmpty() ? osPrefDoc : parametro(QStringLiteral("Fat.PrefDdt")));
        scrivi(QStringLiteral("RagRB"), letto(QStringLiteral("PianoConti.RagRB")));
        scrivi(QStringLiteral("CauTrasporto"), parametro(QStringLiteral("Fat.CauTrasporto")));
        scrivi(QStringLiteral("AspettoBene"), parametro(QStringLiteral("Fat.AspettoBene")));
    } else if (ordine) {
        scrivi(QStringLiteral("ConsTotale"), QStringLiteral("N"));
        copia({"Descrizione", "Indirizzo", "RagSocCli", "RagSocCli2", "Telefono", "Localita", "PartIva"});
        scrivi(QStringLiteral("Interno"), msInterno);
        scrivi(QStringLiteral("MagazzDest"), codiceCliente);
        // Looked up by the FattDocumento just written to the header, so the line that writes it
        // must stay above this one.
        QList<Variant> tipo{Variant("PrezzoDDT"), Variant("Aperto")};
        DecodCampi(QStringLiteral("FattDocumento"), rs.LeggiCampoNull(d, QStringLiteral("FattDocumento")), tipo);
        const QString aperto = tipo.value(1).text();
        // Only "S" and "N" pass; a blank or any other value makes the order a closed one, "N".
        scrivi(QStringLiteral("OrdAperto"),
               uguali(aperto, QStringLiteral("S")) || uguali(aperto, QStringLiteral("N")) ? aperto : QStringLiteral("N"));
        scrivi(QStringLiteral("PrezzoOrd"), tipo.value(0));
        // Without the personal setting the default is empty, and the customer's reference is not
        // carried over.
        if (uguali(LeggiPersonal(QStringLiteral("EvasionePrev"), QStringLiteral("CopiaRifCli"), Variant(QString())).text(),
                   QStringLiteral("S")))
            copia({"RifCli"});
    } else if (fattura) {
        // A period of 0 means that none was given, so the column is left empty instead of holding
        // month 0; the year below follows the same rule.
        scrivi(QStringLiteral("PeriodoIva"), oiPerIvaMese != 0 ? Variant(oiPerIvaMese) : Variant(QString()));
        scrivi(QStringLiteral("AnnoIva"), oiPerIvaAnno != 0 ? Variant(oiPerIvaAnno) : Variant(QString()));
        scrivi(QStringLiteral("Riepilogativa"), QStringLiteral("N"));
        scrivi(QStringLiteral("FattAccomp"), msFattAccomp);
        scrivi(QStringLiteral("Abbuono"), int16_t(0));
        // The run's prefix comes first, then the document type's, then the company's, which
        // LeggiComuniOK required to be filled for an invoice run.
        scrivi(QStringLiteral("PreDoc"), !osPrefDoc.isEmpty()      ? osPrefDoc
                                         : !msPrefRegIva.isEmpty() ? msPrefRegIva
                                                                   : parametro(QStringLiteral("Ditta.RegIvaVen")));
        // These follow the customer's account as it stands now, not what the quote recorded.
        for (const char *c : {"Bolli", "SpeseBan", "RagRB", "FECodIPA", "IndAmm"})
            scrivi(QLatin1String(c), letto(QStringLiteral("PianoConti.") + QLatin1String(c)));
        scrivi(QStringLiteral("CauTrasporto"), parametro(QStringLiteral("Fat.CauTrasporto")));
        scrivi(QStringLiteral("AspettoBene"), parametro(QStringLiteral("Fat.AspettoBene")));
        scrivi(QStringLiteral("FeBanca"), letto(QStringLiteral("Pagamenti.FeBanca")));
    }

    const QString ragOrd = pre(QStringLiteral("RagOrd")).text();
    QString ragDdt;
    // An invoice gets "N" whatever the quote says. On a delivery note, "O" gives "N" and "C" stays
    // "C"; any other value takes the customer's setting, and if that is "T" the company's. For an
    // order the value is worked out but not written.
    if (uguali(ragOrd, QStringLiteral("O")) || fattura) {
        ragDdt = QStringLiteral("N");
    } else if (uguali(ragOrd, QStringLiteral("C"))) {
        ragDdt = ragOrd;
    } else {
        ragDdt = letto(QStringLiteral("PianoConti.RagDDT")).text();
        if (uguali(ragDdt, QStringLiteral("T")))
            ragDdt = parametro(QStringLiteral("Fat.RagDDT"));
    }
    const QString moneta = pre(QStringLiteral("Moneta")).text();
    // Currencies flagged "S" in Monete.Cee, the lira and the euro keep the rate written on the
    // quote; the others take the run's rate. RifiutaSenzaCambio is there for a run that was given
    // none.
    const bool cambioProprio = uguali(letto(QStringLiteral("Monete.Cee")).text(), QStringLiteral("S")) ||
                               moneta == gsCodLira || moneta == gsCodEuro;

    copia({"GruppoCli", "MastroCli", "ContoCli", "Tipo", "Iva"});
    // With oiSplitPay at 2 the quote's own value is overridden with "N".
    scrivi(QStringLiteral("IvaSosp"), oiSplitPay == 2 ? Variant(QStringLiteral("N")) : pre(QStringLiteral("IvaSosp")));
    copia({"Listino", "PrezziIvati", "Moneta"});
    scrivi(QStringLiteral("Cambio"), cambioProprio ? pre(QStringLiteral("Cambio")) : Variant(pdCambio));
    copia({"Pagamento", "RagOrd"});
    scrivi(QStringLiteral("Provenienza"), ordine ? QStringLiteral("P") : QString());
    if (fattura || bolla)
        scrivi(QStringLiteral("RagDDT"), ragDdt);
    if (fattura)
        scrivi(QStringLiteral("RifAnniPrec"), QStringLiteral("N"));
    // The contract is copied as it is, even when empty. It is the value the next quotes joined to
    // this document are compared with.
    copia({"Banca",      "ScontoCli",   "ScontoPag",     "MagazzProv", "Agente1",      "Agente2",    "TipoProvv",
           "TipoProvv2", "PercProvv1",  "PercProvv2",    "Lingua",     "IndSped",      "RagSoc",     "RagSoc2",
           "IndirizzoSped", "CAPSped",  "LocalitaSped",  "PrSped",     "StatoSped",    "Resa",       "DescResa",
           "Trasporto",  "DescTrasporto", "Vettore",     "RagSocVett", "IndirizzoVett", "CAPVett",   "LocalitaVett",
           "PrVett",     "Contratto"});
    if (fattura || bolla) {
        scrivi(QStringLiteral("OrdAnno"), QString());
        scrivi(QStringLiteral("OrdNumRif"), QString());
    }
    copia({"CIG", "CUP", "DescPers1", "DescPers2", "DescPers3", "PercRitAcc", "ScoPagSuDett"});
    // Read in its nullable form so that a quote without a declaration hands on a null, not a value
    // that looks like a number.
    scrivi(QStringLiteral("PdcDicIntenti"), rs.LeggiCampoNull(msRidPreTes, QStringLiteral("PreVenTest.PdcDicIntenti")));
}

// Serves new and joined headers alike. The order matters: the type's notes take the first places,
// the quote's fill what is left, and an invoice's payment note then takes the third place. It also
// sets msSegnoDoc for the run.
void scEvaPrev::ScriviNoteTestata(bool pbNuova)
{
    scDbRs &rs = recs();
    const QString &d = msRidDocTes;
    const bool fattura = uguali(osDocEvaTipo, QStringLiteral("F"));
    const auto letto = [&](const QString &c) { return rs.LeggiCampo(msRidPreTes, c).text(); };

    // The sign sits at index 0 so that notes 1 to 3 have the index of their own number.
    QList<Variant> tipo{Variant("Segno"), Variant("NumNota1"), Variant("NumNota2"), Variant("NumNota3")};
    DecodCampi(QStringLiteral("FattDocumento"), rs.LeggiCampo(d, QStringLiteral("FattDocumento")), tipo);
    msSegnoDoc = tipo.value(0).text();
    // Empty notes are skipped, which closes the gaps: a type with notes 1 and 3 fills places 1 and
    // 2 of the header.
    QStringList noteTipo;
    for (int i = 1; i <= 3; ++i)
        if (!tipo.value(i).text().isEmpty())
            noteTipo << tipo.value(i).text();
    // A joined header has already had its notes, so the type's are not written over them.
    if (pbNuova)
        for (int n = 0; n < noteTipo.size(); ++n)
            rs.ScriviCampo(d, QStringLiteral("NumNota") + QString::number(n + 1), noteTipo.at(n));

    // Read back from the header, so the same steps serve a new document, which has just received
    // its type's notes, and a joined one with notes from earlier quotes.
    QStringList note;
    for (int n = 1; n <= 3; ++n) {
        const QString nota = rs.LeggiCampo(d, QStringLiteral("NumNota") + QString::number(n)).text();
        if (!nota.trimmed().isEmpty())
            note << nota;
    }
    if (note.size() < 3) {
        // A quote's note is added only if its standing note is flagged for fulfilment, it is not
        // already there and a place is free. With "10" on the header and "10", "20", "30" on the
        // quote, all flagged, the result is "10", "20", "30".
        for (int n = 1; n <= 3 && note.size() < 3; ++n) {
            if (!uguali(letto(QStringLiteral("NoteFisse") + QString::number(n) + QStringLiteral(".SuEvasione")),
                        QStringLiteral("S")))
                continue;
            const QString nota = letto(QStringLiteral("PreVenTest.NumNota") + QString::number(n));
            if (!nota.trimmed().isEmpty() && !note.contains(nota))
                note << nota;
        }
        // All three places are rewritten, so a lone note in place 2 moves to place 1 and the
        // others are emptied.
        for (int n = 1; n <= 3; ++n)
            rs.ScriviCampo(d, QStringLiteral("NumNota") + QString::number(n), n <= note.size() ? note.at(n - 1) : QString());
    }
    // A payment's standing note is a number, 0 when it has none.
    const QString notaPagamento = letto(QStringLiteral("Pagamenti.NotaFissa")).trimmed();
    // Must follow the filling above, since it replaces whatever note ended in place 3. Joining
    // another quote to the invoice applies that quote's payment note in the same way.
    if (fattura && !UtilLib.ValVuoto(Variant(notaPagamento), 8) && notaPagamento != QLatin1String("0"))
        rs.ScriviCampo(d, QStringLiteral("NumNota3"), notaPagamento);

    const QString evasioneNota = letto(QStringLiteral("PreVenTest.EvasioneNota"));
    if (uguali(evasioneNota, QStringLiteral("S")) || uguali(evasioneNota, QStringLiteral("E"))) {
        QString nota = rs.LeggiCampo(d, QStringLiteral("Nota")).text();
        // A joined document gathers the notes of its quotes, each on a new line: "Alfa" followed
        // by "Beta" becomes two lines. An empty note gets no leading line break.
        if (!UtilLib.ValVuoto(Variant(nota), 8))
            nota += QStringLiteral("\r\n");
        rs.ScriviCampo(d, QStringLiteral("Nota"), nota + letto(QStringLiteral("PreVenTest.Nota")));
        // Both values carry the text over, but only "S" has it printed. On a joined document the
        // latest quote with "S" or "E" sets both columns for the whole note.
        rs.ScriviCampo(d, QStringLiteral("EvasioneNota"), evasioneNota);
        rs.ScriviCampo(d, QStringLiteral("StampoNota"),
                       uguali(evasioneNota, QStringLiteral("S")) ? QStringLiteral("S") : QStringLiteral("N"));
    } else if (pbNuova && !fattura) {
        rs.ScriviCampo(d, QStringLiteral("EvasioneNota"), QStringLiteral("N"));
    }

    if (fattura) {
        // Done for joined invoices too, so the text is built again from the latest quote's
        // customer and declaration. A null or empty declaration is passed on as 0.
        const Variant dic = rs.LeggiCampoNull(msRidPreTes, QStringLiteral("PreVenTest.PdcDicIntenti"));
        rs.ScriviCampo(d, QStringLiteral("ElePdcDicIntenti"),
                       TestoDichIntenti(letto(QStringLiteral("PreVenTest.GruppoCli")), letto(QStringLiteral("PreVenTest.MastroCli")),
                                        letto(QStringLiteral("PreVenTest.ContoCli")),
                                        letto(QStringLiteral("PianoConti.DicIntenti")), QStringLiteral("DichIntentiTab"),
                                        QString(), dic.isNull() || dic.text().isEmpty() ? Variant(int16_t(0)) : dic));
    }
}
