// What the line step reads before the lines: its personal settings, the last line numbers of
// the target document and the reference rows that introduce the order in the document.
#include "fulfilment/sales/eva_ord_ven.h"
#include "fulfilment/sales/eva_ord_ven_righe.h"

#include "common/conti.h"
#include "platform/menu/menu_client.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const Variant &a, const char *b) { return a.text().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
QString personale(const char *sezione, const char *chiave, const QString &predefinito = QString())
{
    return LeggiPersonal(QLatin1String(sezione), QLatin1String(chiave), Variant(predefinito)).text();
}
QString parametro(const char *chiave) { return menuClient().LeggiParam(QLatin1String(chiave), Variant(QString())).text(); }
QString data(const Variant &v) { return v.toDate().toQDate().toString(QStringLiteral("dd/MM/yyyy")); }
// The list is wrapped in semicolons so that inLista can look for a whole unit: a setting "MQ;M2"
// becomes ";MQ;M2;", in which ";MQ;" is found and ";M;" is not.
QString listaUm(const char *chiave) { return QLatin1Char(';') + personale("Vendite", chiave) + QLatin1Char(';'); }

}  // namespace

void scEvaOrdVen::LeggiImpostazioniRighe()
{
    const QString descr = personale("Ordini", "RigDescrEva");
    mbRigDescrEva = !descr.isEmpty();
    // The setting holds three parts: position, text for a line fulfilled in full, text for a line
    // with a remainder. With "P;Closed;Open" the row goes before the valued line, with "D" first
    // it goes after. QStringList::value gives an empty string for a part that is not there, so a
    // short setting does not read out of range.
    const QStringList parti = descr.split(QLatin1Char(';'));
    msRigDescrPos = parti.value(0);
    msRigDescrSaldo = parti.value(1);
    msRigDescrResiduo = parti.value(2);
    mbStDesLunDaDoc = uguali(Variant(personale("EvasioneOrd", "StDesLunDaDoc", QStringLiteral("N"))), "S");
    mbQtaDaDimen = uguali(Variant(personale("Vendite", "QtaDaDimen")), "S");
    msQtaDaDimUML = listaUm("QtaDaDimUML");
    msQtaDaDimUMQ = listaUm("QtaDaDimUMQ");
    msQtaDaDimUMC = listaUm("QtaDaDimUMC");
    // The general note is the default for each of the three kinds of unit, so a specific setting
    // is needed just where the text differs.
    const QString nota = personale("Vendite", "NotaDimensioni");
    msNotaDimensioniUML = personale("Vendite", "NotaDimensioniUML", nota);
    msNotaDimensioniUMQ = personale("Vendite", "NotaDimensioniUMQ", nota);
    msNotaDimensioniUMC = personale("Vendite", "NotaDimensioniUMC", nota);
    mdQtaDimenRapp = UtilLib.ValDbl(Variant(personale("Vendite", "QtaDimenRapp", QStringLiteral("1000#"))));
    // This value scales the stored dimensions and ends up in a divisor, so zero is replaced. With
    // 1000, a stored length of 2500 counts as 2.5 units.
    if (mdQtaDimenRapp == 0)
        mdQtaDimenRapp = 1000;
    // Unlike the ratio above, a zero is kept here; scriviRigaDoc tests it before dividing and
    // raises an error.
    mdDivPezziConf = UtilLib.ValDbl(Variant(personale("Articoli", "DivPezziConf", QStringLiteral("1"))));
}

// Returns the highest numbers already in the document, not the next free ones: the callers run
// st.conta() before they write the row. The two maxima are independent and may come from different
// rows. The year is taken from oiAnno, so that member must already be the target document's year.
void scEvaOrdVen::CercaUltRigDetLiv(int32_t &plRigDet, int32_t &plRigLiv, int32_t plNumRif)
{
    msFase = QStringLiteral("Ricerca ultimo RigDet e RigLiv");
    scDbRs &rs = recs();
    // Both in one query: it runs for every line written, one text with the key's values bound.
    msRUltRigDet = rs.ApriRsPar(DbConn, gsNomeConn, msRUltRigDet,
                                QStringLiteral("Select Max(RigDet) AS Ultimo, Max(RigLiv) AS UltimoLiv from ") + msTabDett +
                                    QStringLiteral(" where anno = ? AND NumRif = ?"),
                                ParametriSql{UtilLib.SqlPar(Variant(oiAnno), 2), UtilLib.SqlPar(Variant(plNumRif), 3)}, TipoRs::SolaLettura);
    // An aggregate without GROUP BY returns a row even for a document that has no lines, with Null
    // in both columns; the test here covers a recordset with no row at all.
    const bool vuoto = rs.RsVuoto(msRUltRigDet);
    plRigDet = vuoto ? 0 : rs.LeggiCampo(msRUltRigDet, QStringLiteral("Ultimo")).toLong();
    plRigLiv = vuoto ? 0 : rs.LeggiCampo(msRUltRigDet, QStringLiteral("UltimoLiv")).toLong();
    rs.ChiudiRs(msRUltRigDet);
}

// ---- reference rows ---------------------------------------------------------------------------

// The reference rows of an order carry the order as provenance with line 0, so that a recovery
// finds them written and does not write them again.
bool scEvaOrdVen::riferimentiScritti(const StatoRighe &st)
{
    scDbRs &rs = recs();
    // The search is limited to the current target document, so reference rows that the same order
    // left in another document do not count as written here.
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select RigLiv from ") + msTabDett + QStringLiteral(" Where Anno = ") +
                                    UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" AND NumRif = ") +
                                    UtilLib.SqlVal(st.numDoc, 3) + QStringLiteral(" AND ") +
                                    SqlProvenienza(st.annoOrd, st.numOrd, 0),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool scritti = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return scritti;
}

// Adds one descriptive row to the target document. It opens no transaction: EvadoOrdDett puts one
// around the whole set of reference rows, so they are saved together or not at all.
void scEvaOrdVen::rigaRiferimento(StatoRighe &st, const RigaRiferimento &r)
{
    scDbRs &rs = recs();
    // The last numbers are read again for each row, after the previous one was saved; numbers kept
    // from before could collide with it.
    CercaUltRigDetLiv(st.ultRigDet, st.ultRigLiv, st.numDoc);
    st.conta();
    const bool fattura = uguali(Variant(osDocEvaTipo), "F");
    rs.NuovoRec(msRDocDett);
    rs.ScriviCampo(msRDocDett, QStringLiteral("Anno"), oiAnno);
    rs.ScriviCampo(msRDocDett, QStringLiteral("NumRif"), st.numDoc);
    rs.ScriviCampo(msRDocDett, QStringLiteral("RigDet"), st.ultRigDet);
    rs.ScriviCampo(msRDocDett, QStringLiteral("RigLiv"), st.ultRigLiv);
    rs.ScriviCampo(msRDocDett, QStringLiteral("TipoRiga"), QStringLiteral("D"));
    if (fattura)
        rs.ScriviCampo(msRDocDett, QStringLiteral("Riepilogativa"), QStringLiteral("N"));
    rs.ScriviCampo(msRDocDett, QStringLiteral("FormatoRiga"), r.formato);
    rs.ScriviCampo(msRDocDett, QStringLiteral("NotaSopra"), r.nota);
    rs.ScriviCampo(msRDocDett, QStringLiteral("NotaSopraStamp"), r.stampa);
    // Null and not zero, so the row carries no quantity or value of its own.
    for (const char *c : {"Qta", "ValUnitario", "ValTotale"})
        rs.ScriviCampo(msRDocDett, QLatin1String(c), Variant::null());
    // flagOrdine is set for the row that names the order, and not for the customer's reference or
    // the free texts.
    if (r.flagOrdine)
        for (const char *c : {"FlScontoPag", "Promozione", "Omaggio", "SoggRitAcc"})
            rs.ScriviCampo(msRDocDett, QLatin1String(c), QStringLiteral("N"));
    if (fattura)
        rs.ScriviCampo(msRDocDett, QStringLiteral("DescPers1"), st.ordXmlGen);
    rs.ScriviCampo(msRDocDett, QStringLiteral("TipoProv"), QStringLiteral("O"));
    rs.ScriviCampo(msRDocDett, QStringLiteral("AnnoRifProv"), st.annoOrd);
    rs.ScriviCampo(msRDocDett, QStringLiteral("NumRifProv"), st.numOrd);
    rs.ScriviCampo(msRDocDett, QStringLiteral("RigaRifProv"), int32_t(0));
    rs.AggiornaRec(msRDocDett);
}

// Builds the rows without writing them, in the order in which they will appear: order reference,
// customer's reference, free header texts. Because it has no effect on the document,
// ordineScriveNelDocumento can call it just to learn whether there would be any. It reads the
// current row of msROrdTes.
QList<scEvaOrdVen::RigaRiferimento> scEvaOrdVen::riferimentiOrdine()
{
    scDbRs &rs = recs();
    QList<RigaRiferimento> righe;
    const auto testa = [&](const char *c) { return rs.LeggiCampo(msROrdTes, QLatin1String(c)); };

    QString riep = testa("FattDocumenti.RiepDoc").text();
    if (riep.trimmed().isEmpty())
        riep = QStringLiteral("Ord");
    // "T" on the customer's account hands the choice to the general parameter. After that "S" or
    // "O" gives the row, and other values give none.
    Variant stRifOrd = testa("PianoConti.StRifOrd");
    if (uguali(stRifOrd, "T"))
        stRifOrd = Variant(parametro("Fat.StRifOrd"));
    if (uguali(stRifOrd, "S") || uguali(stRifOrd, "O")) {
        QString testo;
        // An order without a document number is named by its internal one: NumRif 125 and an empty
        // RiepDoc give "Ord RIF. N. 125 DEL " and the date. Otherwise the number is shown with its
        // prefix.
        if (testa("OrdVenTest.NumDoc").toDouble() == 0)
            testo = riep + QStringLiteral(" RIF. N. ") + QString::number(testa("OrdVenTest.NumRif").toLong()) +
                    QStringLiteral(" DEL ") + data(testa("OrdVenTest.DataRif"));
        else
            testo = riep + QStringLiteral(" N. ") +
                    NumDocSerie(testa("OrdVenTest.PreDoc").text(), testa("OrdVenTest.NumDoc"), false) +
                    QStringLiteral(" DEL ") + data(testa("OrdVenTest.DataDoc"));
        righe.append({parametro("Fat.FormatoRigaRifDdt"), Variant(testo),
                      personale("EvasioneOrd", "StRigaRifOrd", QStringLiteral("A")), true});
    }

    const Variant rifCli = testa("OrdVenTest.RifCli");
    if (!rifCli.text().isEmpty()) {
        Variant stRifCli = testa("PianoConti.StRifCli");
        if (uguali(stRifCli, "T"))
            stRifCli = Variant(parametro("Fat.StRifCli"));
        // Only "S" counts here; the "O" that the order reference accepts gives no row for the
        // customer's reference.
        if (uguali(stRifCli, "S"))
            righe.append({parametro("Fat.FormatoRigaRifCli"), rifCli,
                          personale("EvasioneOrd", "StRigaRifCli", QStringLiteral("A")), false});
    }

    // "N" stops before the free texts, "U" joins them in a single row, and any other value gives
    // each text its own row.
    if (uguali(Variant(msComeEva), "N"))
        return righe;
    const bool unica = uguali(Variant(msComeEva), "U");
    const auto libera = [&](const QString &testo) {
        righe.append({parametro("Fat.FormatoRigaLiberi"), Variant(testo),
                      personale("EvasioneOrd", "StRigaRifLib", QStringLiteral("A")), false});
    };
    QString unita;
    for (int i = 1; i <= 4; ++i) {
        // The slots run from 1 to 4, in step with the column names LiberoTest1 to LiberoTest4. A
        // text is used when it has a label, has content and is marked "S" for carrying over.
        const QString libero = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.LiberoTest") + QString::number(i)).text();
        if (msDescLibTest[i].trimmed().isEmpty() || libero.trimmed().isEmpty() || !uguali(Variant(msRigaDaEva[i]), "S"))
            continue;
        const QString testo = msDescLibTest[i] + QStringLiteral(": ") + libero;
        // Each joined text brings its own leading blank: "Port: sea" and "Zone: 4" become " Port:
        // sea Zone: 4".
        if (unica)
            unita += QLatin1Char(' ') + testo;
        else
            libera(testo);
    }
    if (unica && !unita.isEmpty())
        libera(unita);
    return righe;
}

// The caller must have a transaction open; an error part way through then takes back the rows
// already added, and riferimentiScritti cannot mistake half a set for a whole one.
void scEvaOrdVen::righeRiferimento(StatoRighe &st)
{
    for (const RigaRiferimento &r : riferimentiOrdine())
        rigaRiferimento(st, r);
}
