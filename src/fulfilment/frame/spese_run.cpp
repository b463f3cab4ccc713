/*
 * Copies an order's selected charges into its document's charge table, and has the bank and stamp
 * charges of a new document worked out. EvadiSpeseRun reads the user's picks joined to the order's
 * charge rows and to the charge codes, then settles row by row between a new document row, a sum
 * into an existing one, and nothing. Repeats are held off at two levels: FlagStato on the
 * selection row, which the query filters on, and a mark in AppoggioTemp, looked up for each
 * charge. psPasso is overwritten as the work goes on, so after an exception it names the step that
 * was under way.
 */
#include "fulfilment/frame/spese_run.h"

#include "documents/agg_spe_ban.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/transazioni.h"

// Sorts by Riga descending and takes the first row, so rows 1, 2 and 5 give 5: gaps left by
// deleted rows are not filled again. It also leaves its own step name in psPasso.
int32_t CercaUltRigaSpeseRun(scDbRs &prs, const QString &psTabSpese, int16_t piAnno, int32_t plNumRif,
                             QString &psPasso)
{
    psPasso = QStringLiteral("Ricerca ultima Riga Spese");
    const QString k = prs.ApriRs(
        DbConn, gsNomeConn, QString(),
        DbConn.SqlPrimaRiga(gsNomeConn, QStringLiteral("Select * from ") + psTabSpese + QStringLiteral(" where anno = ") +
                                            UtilLib.SqlVal(piAnno, 2) + QStringLiteral(" AND NumRif = ") +
                                            UtilLib.SqlVal(plNumRif, 3) + QStringLiteral(" order by Riga DESC")),
        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    // With no rows the answer is 0, which gives the first charge Riga 1.
    const int32_t riga = prs.RsVuoto(k) ? 0 : prs.LeggiCampo(k, QStringLiteral("Riga")).toLong();
    prs.ChiudiRs(k);
    return riga;
}

// Order 2024/15, row 3 gives SpesaPortata_2024_15_3. The underscores keep order 1, row 12 apart
// from order 11, row 2. Marks already stored are found by this exact text, so a change of format
// would make charges already carried look new.
QString IdCampoSpesaPortata(int16_t piAnnoOrd, int32_t plNumOrd, int32_t plRiga)
{
    return QStringLiteral("SpesaPortata_%1_%2_%3").arg(piAnnoOrd).arg(plNumOrd).arg(plRiga);
}

namespace {
// Only the existence of the mark counts; the document noted in its Valorestringa is not read. A
// charge carried into one document is therefore not carried into another while the mark stands.
// The lookup has a recordset object of its own, apart from the one that is walking the selection.
bool SpesaPortataDalRun(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("SELECT IdCampo FROM AppoggioTemp WHERE Utente = ") +
                                    UtilLib.SqlVal(psUtente, 8) + QStringLiteral(" AND IdProgramma = ") +
                                    UtilLib.SqlVal(psProgramma, 8) + QStringLiteral(" AND IdCampo = ") +
                                    UtilLib.SqlVal(psIdCampo, 8),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool c = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return c;
}
}  // namespace

// pbEsci is a reference read again before each charge, so a stop set during the run takes effect
// between two charges and never in the middle of one.
void EvadiSpeseRun(scDbRs &prs, const FamigliaOrdini &f, const SpeseDaEvadere &s, const bool &pbEsci,
                   QString &psPasso)
{
    psPasso = QStringLiteral("Evasione spese");
    const QString &e = f.tabEvaSpese;
    const QString &o = f.tabSpese;
    // The conditions on the order's charge table drop a pick whose charge row is gone, though the
    // join is a left one. The join to Spese does keep a charge whose code is not there. FlagStato
    // is tested for NULL separately because in SQL a NULL is not "different from 0": without that
    // test, picks never marked would be left out.
    const QString sql =
        QStringLiteral("Select ") + e + QStringLiteral(".Selez,") + o + QStringLiteral(".*, Spese.* from (") + e +
        QStringLiteral(" left join ") + o + QStringLiteral(" on ") + e + QStringLiteral(".Anno = ") + o +
        QStringLiteral(".Anno and ") + e + QStringLiteral(".NumRif = ") + o + QStringLiteral(".NumRif and ") + e +
        QStringLiteral(".Riga = ") + o + QStringLiteral(".Riga) left join Spese on ") + o +
        QStringLiteral(".Spesa = Spese.Spesa Where ") + o + QStringLiteral(".Anno = ") + UtilLib.SqlVal(s.annoOrd, 2) +
        QStringLiteral(" AND ") + o + QStringLiteral(".NumRif = ") + UtilLib.SqlVal(s.numOrd, 3) +
        QStringLiteral(" AND ") + e + QStringLiteral(".Utente = ") + UtilLib.SqlVal(s.utente, 8) +
        QStringLiteral(" AND ") + e + QStringLiteral(".Selez = ") + UtilLib.SqlVal(QStringLiteral("S"), 8) +
        QStringLiteral(" AND (") + e + QStringLiteral(".FlagStato IS NULL OR ") + e + QStringLiteral(".FlagStato <> ") +
        UtilLib.SqlVal(QStringLiteral("0"), 8) + QStringLiteral(") Order by ") + o + QStringLiteral(".Riga");
    const QString kSel = prs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
    QString kDoc;
    // Shared by the normal end and the error path. kDoc is declared outside the try for this
    // reason, and stays empty until a document recordset has been opened.
    const auto chiudi = [&] {
        ErroriIgnorati ignora;
        ignora([&] { prs.ChiudiRs(kSel); });
        if (!kDoc.isEmpty())
            ignora([&] { prs.ChiudiRs(kDoc); });
    };
    try {
        if (!prs.RsVuoto(kSel)) {
            prs.PrimoRec(kSel);
            // Read once for the whole loop; later numbers are counted in memory, so nothing else
            // may add charge rows to this document meanwhile.
            int32_t riga = CercaUltRigaSpeseRun(prs, s.tabDocSpese, s.annoDoc, s.numDoc, psPasso);
            // Set after the search above, which has just written its own step here.
            psPasso = QStringLiteral("Evasione spese: Creazione spese fattura");
            // Columns are qualified with the order's table because the query also selects Spese.*,
            // and Spesa, for one, exists in both.
            const auto campo = [&](const char *c) { return prs.LeggiCampoNull(kSel, o + QLatin1Char('.') + QLatin1String(c)); };
            while (!prs.FineRs(kSel) && !pbEsci) {
                // Without perTipoEvasione the code's own value is not read and 2 is forced, so the
                // lookup in the document is skipped and a row is added.
                const int16_t tipo =
                    s.perTipoEvasione ? prs.LeggiCampo(kSel, QStringLiteral("Spese.TipoEvasione")).toInteger() : int16_t(2);
                // A charge this run already carried stays as it went, picked anew or not.
                const QString portata = IdCampoSpesaPortata(s.annoOrd, s.numOrd, campo("Riga").toLong());
                const bool giaPortata = SpesaPortataDalRun(s.utente, f.idProgramma, portata);
                bool aggiungi = false, somma = false;
                // The lookup covers the whole document, so a charge brought by an earlier order
                // counts too. If the document has the code at 10 and this charge is 5, type 1
                // leaves 10, type 3 makes it 15 and type 2 adds a second row of 5.
                if (!giaPortata && (tipo == 1 || tipo == 3)) {
                    kDoc = prs.ApriRs(DbConn, gsNomeConn, kDoc,
                                      QStringLiteral("Select * from ") + s.tabDocSpese + QStringLiteral(" Where Anno = ") +
                                          UtilLib.SqlVal(s.annoDoc, 2) + QStringLiteral(" and NumRif = ") +
                                          UtilLib.SqlVal(s.numDoc, 3) + QStringLiteral(" and Spesa = ") +
                                          UtilLib.SqlVal(campo("Spesa"), 8) + QStringLiteral(" Order by Riga"));
                    aggiungi = prs.RsVuoto(kDoc);
                    // kDoc stays open on the first row found, by Riga: that is the row the sum is
                    // written to below.
                    somma = !aggiungi && tipo == 3;
                } else if (!giaPortata && tipo == 2) {
                    aggiungi = true;
                }
                // Opened even when no document row will change, because a charge that is skipped
                // is marked as well.
                IniziaTrans();
                try {
                    if (aggiungi) {
                        // The condition is never true: it opens an empty recordset with the
                        // table's columns, enough to insert through without reading any rows.
                        kDoc = prs.ApriRs(DbConn, gsNomeConn, kDoc,
                                          QStringLiteral("Select * from ") + s.tabDocSpese + QStringLiteral(" Where 0=1"));
                        prs.NuovoRec(kDoc);
                        prs.ScriviCampo(kDoc, QStringLiteral("Anno"), s.annoDoc);
                        prs.ScriviCampo(kDoc, QStringLiteral("NumRif"), s.numDoc);
                        // Uses the next number without moving the counter, which advances only
                        // once the transaction is confirmed.
                        prs.ScriviCampo(kDoc, QStringLiteral("Riga"), int32_t(riga + 1));
                        for (const char *c : {"Spesa", "Iva", "Percentuale", "Importo", "ImportoMax", "ImportoMin", "SoggRitAcc"})
                            prs.ScriviCampo(kDoc, QLatin1String(c), campo(c));
                        prs.AggiornaRec(kDoc);
                    } else if (somma) {
                        // Only Importo grows; the percentage, limits and VAT code stay those of
                        // the charge that created the row.
                        prs.ModificaRec(kDoc);
                        prs.ScriviCampo(kDoc, QStringLiteral("Importo"),
                                        prs.LeggiCampo(kDoc, QStringLiteral("Importo")).toDouble() +
                                            campo("Importo").toDouble());
                        prs.AggiornaRec(kDoc);
                    }
                    // The selection row is marked in the same transaction as the document row, and
                    // the run keeps a mark of its own, which outlasts the user's picks made anew
                    // before its recovery.
                    if (!giaPortata)
                        DbConn.EseguiSql(gsNomeConn,
                                         QStringLiteral("INSERT INTO AppoggioTemp (Utente, IdProgramma, IdCampo, "
                                                        "Valorestringa) VALUES (") +
                                             UtilLib.SqlVal(s.utente, 8) + QStringLiteral(", ") +
                                             UtilLib.SqlVal(f.idProgramma, 8) + QStringLiteral(", ") +
                                             UtilLib.SqlVal(portata, 8) + QStringLiteral(", ") +
                                             UtilLib.SqlVal(s.tabDocSpese + QLatin1Char(' ') + QString::number(s.annoDoc) +
                                                                QLatin1Char('/') + QString::number(s.numDoc),
                                                            8) +
                                             QStringLiteral(")"));
                    // Runs for a charge already carried too: picked anew, its selection row has
                    // lost the flag, and this sets it again so that the next query passes over it.
                    DbConn.EseguiSql(gsNomeConn,
                                     QStringLiteral("UPDATE ") + e + QStringLiteral(" SET FlagStato = ") +
                                         UtilLib.SqlVal(QStringLiteral("0"), 8) + QStringLiteral(" WHERE Utente = ") +
                                         UtilLib.SqlVal(s.utente, 8) + QStringLiteral(" AND Anno = ") +
                                         UtilLib.SqlVal(s.annoOrd, 2) + QStringLiteral(" AND NumRif = ") +
                                         UtilLib.SqlVal(s.numOrd, 3) + QStringLiteral(" AND Riga = ") +
                                         UtilLib.SqlVal(campo("Riga"), 3));
                    ConfermaTrans();
                } catch (...) {
                    // Undoes this charge alone; those confirmed in earlier passes stay, with their
                    // marks. The exception then goes on to the outer handler, which closes the
                    // recordsets.
                    AnnullaTrans();
                    throw;
                }
                // A sum or a skipped charge uses up no number: with 4 as the last row, an added, a
                // summed and another added charge give rows 5 and 6.
                if (aggiungi)
                    ++riga;
                prs.ProssimoRec(kSel);
            }
        }
    } catch (...) {
        chiudi();
        throw;
    }
    chiudi();
}

// psDocTes must be open in prs and stand on the document's header, since every header value is
// read from its current row.
void SpeseAutomaticheRun(scDbRs &prs, const QString &psDocTes, const QString &psTabSpese, int16_t piAnno,
                         int32_t plNumDoc, const QString &psSegno,
                         const std::function<void(long, const QString &)> &errore)
{
    const auto doc = [&](const char *c) { return prs.LeggiCampo(psDocTes, QLatin1String(c)).text(); };
    // The customer account goes as one text joined by dashes: group 1, MastroCli 20 and ContoCli
    // 300 give 1-20-300.
    const QString conto = doc("GruppoCli") + QLatin1Char('-') + doc("MastroCli") + QLatin1Char('-') + doc("ContoCli");
    long numero = 0;
    QString testo;
    AggSpeseBanc(psTabSpese, piAnno, plNumDoc, QString(), psSegno, QString(), conto, QString(), doc("Pagamento"),
                 QString(), doc("Moneta"), doc("Iva"), numero, testo);
    if (numero > 0)
        errore(numero, testo);
    // Cleared between the two calls, so that an error of the bank charges cannot be reported a
    // second time as one of the stamp charges.
    numero = 0;
    testo.clear();
    AggSpeseBolli(psTabSpese, piAnno, plNumDoc, QString(), psSegno, QString(), conto, QString(), doc("Pagamento"),
                  QString(), doc("Moneta"), QString(), numero, testo);
    if (numero > 0)
        errore(numero, testo);
}
