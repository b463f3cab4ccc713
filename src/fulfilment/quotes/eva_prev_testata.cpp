// The target document of a quote: an open document of the same customer and terms joined, or
// a new header numbered and locked; then its columns, notes and declaration of intent, the
// run journal row and the automatic charges of a new invoice.
//
// A new header and its lock are written in one transaction, so no header is ever left without
// its lock. The header's columns, its journal row and its automatic charges are written in one
// transaction that also moves the document's lock to "1": a lock still at "0" means the header
// holds its keys only, and a recovery may remove it when it has no lines and the run made it.
// A document the run joins passes, in that same transaction, to the quote now writing into it;
// it takes the quote's columns only when the quote writes into it.
#include "commitments/com_lock.h"
#include "documents/dich_intenti.h"
#include "fulfilment/frame/doc_senza_righe.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/spese_run.h"
#include "fulfilment/quotes/eva_prev.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/transazioni.h"

#include <optional>

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
QString testo(const QString &v) { return UtilLib.SqlVal(Variant(v), 8); }
// A text column equal to the value; an empty value matches a column without value or empty,
// since a header copies a quote's empty column as no value.
QString ugualeTesto(const QString &colonna, const QString &valore)
{
    return QStringLiteral(" AND ") + UtilLib.SqlUgualeTesto(colonna, Variant(valore));
}

// Runs the work in a transaction; an error rolls it back and reaches the caller.
template <class F>
void inTransazione(F &&lavoro)
{
    IniziaTrans();
    try {
        lavoro();
    } catch (...) {
        ErroriIgnorati ignora;
        ignora([] { AnnullaTrans(); });
        throw;
    }
    ConfermaTrans();
}

}  // namespace

QString scEvaPrev::SqlDocumentoAperto(double pdCambio, int32_t plNumDoc)
{
    scDbRs &rs = recs();
    const auto pre = [&](const char *c) { return rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.") + QLatin1String(c)).text(); };
    const QString &t = msTabTes;
    QString s = QStringLiteral("select * from ") + t + QStringLiteral(" Where (") + t + QStringLiteral(".Stato = '' or ") + t +
                QStringLiteral(".Stato is null)");
    const bool fatturaOBolla = uguali(osDocEvaTipo, QStringLiteral("F")) || uguali(osDocEvaTipo, QStringLiteral("B"));
    if (!fatturaOBolla)
        s += QStringLiteral(" AND (NumDoc =") + UtilLib.SqlVal(0.0, 5) + QStringLiteral(" or NumDoc is null)");
    else if (!uguali(LeggiPersonal(QStringLiteral("EvasionePrev"), QStringLiteral("RaggrDataRif"), Variant(QString())).text(),
                     QStringLiteral("N")))
        s += QStringLiteral(" AND DataRif =") + UtilLib.SqlVal(Variant(otDataEvasione), 7);
    s += QStringLiteral(" and Anno =") + UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" and FattDocumento =") +
         testo(osTipoDocEva);
    if (!pre("IndSped").isEmpty())
        s += ugualeTesto(QStringLiteral("IndSped"), pre("IndSped"));
    else
        s += ugualeTesto(QStringLiteral("RagSoc"), pre("RagSoc")) +
             ugualeTesto(QStringLiteral("IndirizzoSped"), pre("IndirizzoSped")) + QStringLiteral(" AND IndSped IS NULL");
    for (const char *c : {"GruppoCli", "MastroCli", "ContoCli"})
        s += ugualeTesto(QLatin1String(c), pre(c));
    s += ugualeTesto(QStringLiteral("RagOrd"), msRagOrd) + ugualeTesto(QStringLiteral("MagazzProv"), pre("MagazzProv"));
    s += oiSplitPay == 2 ? QStringLiteral(" AND IvaSosp='N'") : ugualeTesto(QStringLiteral("IvaSosp"), pre("IvaSosp"));
    for (const char *c : {"Iva", "Pagamento", "PrezziIvati", "ScontoPag", "Banca", "Vettore", "Resa", "Agente1", "Agente2",
                          "Moneta"})
        s += ugualeTesto(QLatin1String(c), pre(c));
    s += QStringLiteral(" AND Cambio=") + UtilLib.SqlVal(pdCambio, 5);
    s += ugualeTesto(QStringLiteral("Lingua"), pre("Lingua"));
    const double ritAcc = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.PercRitAcc")).toDouble();
    if (ritAcc == 0)
        s += QStringLiteral(" AND (PercRitAcc=") + UtilLib.SqlVal(ritAcc, 5) + QStringLiteral(" OR PercRitAcc IS NULL)");
    else
        s += QStringLiteral(" AND PercRitAcc=") + UtilLib.SqlVal(ritAcc, 5);
    if (uguali(msRagOrd, QStringLiteral("C")) || uguali(osDocEvaTipo, QStringLiteral("O")))
        s += ugualeTesto(QStringLiteral("Contratto"), pre("Contratto"));
    for (const char *c : {"CIG", "CUP", "ScoPagSuDett"})
        s += ugualeTesto(QLatin1String(c), pre(c));
    const Variant dic = rs.LeggiCampoNull(msRidPreTes, QStringLiteral("PreVenTest.PdcDicIntenti"));
    if (!dic.isNull() && !dic.text().isEmpty())
        s += QStringLiteral(" AND PdcDicIntenti=") + testo(dic.text());
    else if (!uguali(msDicIntentiVerif, QStringLiteral("S")))
        s += QStringLiteral(" AND (PdcDicIntenti IS NULL OR PdcDicIntenti = '')");
    if (plNumDoc > 0)
        s += QStringLiteral(" AND NumRif=") + UtilLib.SqlVal(plNumDoc, 3);
    // In their numbers' order, so that the document joined does not depend on the database.
    return s + QStringLiteral(" order by NumRif");
}

int16_t scEvaPrev::BloccaDocumento(int32_t plNumDoc, QString &psUtente, bool pbNuova, PresaDoc &presa)
{
    scDbRs &rs = recs();
    QString gestione = FamigliaPrev().gestione, varie;
    bool nuovo = true;
    presa = PresaDoc::Nessuna;
    const int16_t esito =
        LockDati(QStringLiteral("0"), msTipoLockDoc, oiAnno, plNumDoc, nuovo, false, msLocTesDoc,
                 QStringLiteral("La fattura"), psUtente, gestione, varie, false, QStringLiteral("P"),
                 rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger(),
                 rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong());
    if (esito == EsitoLock::Preso) {
        presa = pbNuova ? PresaDoc::Creata : PresaDoc::Unita;
        // The lock of a header the run made says so, for the run's closing and its recovery:
        // only such a header goes when nothing is written under it.
        if (pbNuova)
            SegnaDocumentoCreato(msLocTesDoc);
        return esito;
    }
    // The user's own lock on an open document counts as taken only when this run took it (for an
    // earlier quote). Other work of the user on it (an edit under way, which will save its staged
    // lines over the document's; another run) makes it no document to join: presa says so, and
    // its lock is left as it is. On a new number the user's own lock counts as taken, as it
    // always has: asking would meet the same number again at every retry.
    if (esito == EsitoLock::InUso) {
        const PresaDoc altra = PresaDaLock(psUtente, gestione, varie, msUtenteRun, FamigliaPrev());
        if (altra != PresaDoc::AltroUtente) {
            if (pbNuova || (PresaDelRun(altra) && MarcaDelRunInCorso(varie))) {
                presa = altra;
                return EsitoLock::Preso;
            }
            if (goRsLock && !msLocTesDoc.isEmpty())
                goRsLock->ChiudiRs(msLocTesDoc);
            msLocTesDoc.clear();
            presa = PresaDoc::AltroLavoro;
        }
    }
    return esito;
}

bool scEvaPrev::AdottaLockDocumento()
{
    // The lock of a document the run made or joined for an earlier quote passes to the quote
    // now writing into it, so that it leads a recovery to that quote: each quote of a run is
    // finished (its state set, its own lock released) before the next one begins, so the quote
    // writing is the only one that may be left unfinished. A lock whose quote still holds its
    // own lock is that quote's until it is finished, and a lock of other work is not the run's
    // to hand on: both are left as they are.
    scDbRs &rs = recs();
    const int16_t piAnnoPre = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    const int32_t plNumPre = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    scDbRs &l = CreaRsLock();
    if (!uguali(l.LeggiCampo(msLocTesDoc, QStringLiteral("Gestione")).text(), FamigliaPrev().gestione))
        return false;
    const QString padreTipo = l.LeggiCampo(msLocTesDoc, QStringLiteral("PadreTipo")).text();
    const int16_t padreAnno = l.LeggiCampo(msLocTesDoc, QStringLiteral("PadreAnno")).toInteger();
    const int32_t padreNum = l.LeggiCampo(msLocTesDoc, QStringLiteral("PadreNumReg")).toLong();
    const bool padrePre = uguali(padreTipo, FamigliaPrev().tipoLock);
    if (padrePre && padreAnno == piAnnoPre && padreNum == plNumPre)
        return true;
    if (padrePre) {
        QString chiave, utente, gestione = FamigliaPrev().gestione, varie;
        bool nuovo = true;
        const int16_t padre = LockDati(QStringLiteral("5"), FamigliaPrev().tipoLock, padreAnno, padreNum, nuovo, false,
                                       chiave, QStringLiteral("Il Preventivo "), utente, gestione, varie, true);
        if (!chiave.isEmpty())
            l.ChiudiRs(chiave);
        if (padre != EsitoLock::Assente)
            return false;
    }
    l.ModificaRec(msLocTesDoc);
    l.ScriviCampo(msLocTesDoc, QStringLiteral("PadreTipo"), FamigliaPrev().tipoLock);
    l.ScriviCampo(msLocTesDoc, QStringLiteral("PadreAnno"), piAnnoPre);
    l.ScriviCampo(msLocTesDoc, QStringLiteral("PadreNumReg"), plNumPre);
    l.AggiornaRec(msLocTesDoc);
    return true;
}

void scEvaPrev::EvadiPreTesDoc(bool &pbEsci)
{
    scDbRs &rs = recs();
    try {
        msFase = QStringLiteral("Evasione Preventivi: Evasione di un singolo Preventivo");
        const QString moneta = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Moneta")).text();
        const bool propria = uguali(rs.LeggiCampo(msRidPreTes, QStringLiteral("Monete.Cee")).text(), QStringLiteral("S")) ||
                             moneta == gsCodLira || moneta == gsCodEuro;
        const double cambio = propria ? rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Cambio")).toDouble()
                                      : ogCambi.Valore(moneta, true).toDouble();

        const bool cerca = uguali(msRagOrd, QStringLiteral("S")) || uguali(msRagOrd, QStringLiteral("C"));
        const QString nessuno = QStringLiteral("select * from ") + msTabTes + QStringLiteral(" where 1=2");
        msRidDocTes = rs.ApriRs(DbConn, gsNomeConn, msRidDocTes, cerca ? SqlDocumentoAperto(cambio) : nessuno);
        bool nuova = uguali(msRagOrd, QStringLiteral("N")) || rs.RsVuoto(msRidDocTes);
        int32_t numDoc = nuova ? 0 : rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();

        PresaDoc presa = PresaDoc::Nessuna;
        int senzaDetentore = 0;
        for (;;) {
            QString utente;
            int16_t esito = EsitoLock::Preso;
            if (nuova) {
                msFase = QStringLiteral("Evasione Preventivi: Evasione di un singolo Preventivo: Creazione nuova testata");
                std::optional<VbError> ultimo;
                for (int tentativo = 0; tentativo < 10; ++tentativo) {
                    ultimo.reset();
                    try {
                        msRidDocTes = rs.ApriRs(DbConn, gsNomeConn, msRidDocTes, nessuno);
                        inTransazione([&] {
                            rs.NuovoRec(msRidDocTes);
                            rs.ScriviCampo(msRidDocTes, QStringLiteral("Anno"), oiAnno);
                            numDoc = ProssimoNumReg(oiAnno, msTabTes, QStringLiteral("NumRif"), false);
                            rs.ScriviCampo(msRidDocTes, QStringLiteral("NumRif"), numDoc);
                            rs.ScriviCampo(msRidDocTes, QStringLiteral("DataRif"), UtilLib.ConvTipo(Variant(otDataEvasione), 7));
                            rs.AggiornaRec(msRidDocTes);
                            rs.VaiUltModif(msRidDocTes);
                            // The header and its lock stand or fall together.
                            esito = BloccaDocumento(numDoc, utente, true, presa);
                            if (esito != EsitoLock::Preso)
                                throw VbError(0, QString());
                        });
                        break;
                    } catch (const VbError &e) {
                        if (esito != EsitoLock::Preso)
                            break;
                        ultimo = e;
                    }
                }
                if (ultimo) {
                    AggiungiErrorePre(ultimo->numero(), ultimo->descrizione());
                    pbEsci = true;
                    return;
                }
            } else {
                esito = BloccaDocumento(numDoc, utente, false, presa);
                // Held by other work of the user: the next open document the run may join, or,
                // with none left, a header of the quote's own.
                if (esito == EsitoLock::InUso && presa == PresaDoc::AltroLavoro) {
                    rs.ProssimoRec(msRidDocTes);
                    nuova = rs.FineRs(msRidDocTes);
                    if (!nuova)
                        numDoc = rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();
                    continue;
                }
            }
            if (esito == EsitoLock::Preso) {
                if (nuova)
                    break;
                // The document as it is now that the run holds it: the search read it before,
                // and another user's run, whose lock this one may have waited for, may have
                // closed it since. One no longer open is let go, and the search starts again.
                msRidDocTes = rs.ApriRs(DbConn, gsNomeConn, msRidDocTes, SqlDocumentoAperto(cambio, numDoc));
                if (!rs.RsVuoto(msRidDocTes))
                    break;
                if (presa == PresaDoc::Unita)
                    SbloccaDati(msLocTesDoc, true);
                else if (goRsLock && !msLocTesDoc.isEmpty())
                    goRsLock->ChiudiRs(msLocTesDoc);
                msLocTesDoc.clear();
                presa = PresaDoc::Nessuna;
                msRidDocTes = rs.ApriRs(DbConn, gsNomeConn, msRidDocTes, SqlDocumentoAperto(cambio));
                nuova = rs.RsVuoto(msRidDocTes);
                numDoc = nuova ? 0 : rs.LeggiCampo(msRidDocTes, QStringLiteral("NumRif")).toLong();
                continue;
            }
            // Nobody holds the document: the lock's write failed, and is tried again at once (a
            // new header from its start); when it keeps failing, the error says what failed.
            const bool senzaChi = LockFallitoSenzaDetentore(esito, utente);
            if (senzaChi && ++senzaDetentore < TentativiLockSenzaDetentore)
                continue;
            if ((esito == EsitoLock::InUso || esito == EsitoLock::Duplicato) && !senzaChi) {
                if (msgCom(QStringLiteral("Doc. in uso da ") + utente, QStringLiteral("Riprova"), QStringLiteral("Esci")) ==
                    2) {
                    pbEsci = true;
                    mbEsciAlDocumento = true;
                    return;
                }
                continue;
            }
            if (esito == EsitoLock::Errore || senzaChi) {
                // The lock's own error number: a row another user changed or held is told as such.
                AggiungiErrorePre(UltimoErroreLock().numero,
                                  QStringLiteral("Doc. n.rif ") + QString::number(numDoc) + QStringLiteral(" anno ") +
                                      QString::number(oiAnno) +
                                      QStringLiteral(" errore nel loccaggio della testata fattura: ") +
                                      (senzaChi ? UltimoErroreLock().descrizione : QString()));
                pbEsci = true;
                return;
            }
        }

        inTransazione([&] {
            // A document the run joins takes the quote's part only when the quote writes into
            // it: one that gets no line from the run stays exactly as it was.
            const bool scrive = !nuova && PreventivoScriveNelDocumento();
            if (nuova || scrive) {
                rs.ModificaRec(msRidDocTes);
                ScriviCampiTestata(nuova, cambio);
                ScriviNoteTestata(nuova);
                rs.AggiornaRec(msRidDocTes);
            }
            ScriviGiornale(numDoc);
            if (nuova && uguali(osDocEvaTipo, QStringLiteral("F")))
                SpeseAutomatiche(numDoc);
            // Header complete: its lines may follow. The run's lock on a joined document says
            // whether the quote it leads to writes into it (rows of the quote it holds may be an
            // earlier run's) and whether the run does (its closing leaves a document it wrote
            // nothing into as it was).
            if (PresaDelRun(presa)) {
                const bool delPreventivo = AdottaLockDocumento();
                if (!nuova)
                    SegnaDocumentoUnito(msLocTesDoc, scrive, delPreventivo);
                QString utente, gestione = FamigliaPrev().gestione, varie;
                bool avanza = false;
                if (LockDati(QStringLiteral("1"), QString(), 0, 0, avanza, false, msLocTesDoc,
                             QStringLiteral("La fattura"), utente, gestione, varie) != EsitoLock::Preso) {
                    // Not at "1", the header would read as keys only: the unit goes back whole,
                    // with the lock's own error (a row another user changed or held is told so).
                    const ErroreCorrente err = UltimoErroreLock();
                    throw VbError(err.numero != 0 ? err.numero : ErrNum::ServerCallFailed,
                                  err.numero != 0 ? err.descrizione : descrizioneErrore(ErrNum::ServerCallFailed));
                }
            }
        });
        // The header row again as saved, current for the line step.
        msRidDocTes = rs.ApriRs(DbConn, gsNomeConn, msRidDocTes,
                                QStringLiteral("select * from ") + msTabTes + QStringLiteral(" where Anno = ") +
                                    UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" and NumRif = ") + UtilLib.SqlVal(numDoc, 3));
    } catch (const VbError &e) {
        AggiungiErrorePre(e.numero(), e.descrizione());
        pbEsci = true;
    }
}

void scEvaPrev::ScriviGiornale(int32_t plNumDoc)
{
    scDbRs &rs = recs();
    const QString programma = FamigliaPrev().programmaGiornale;
    if (!rs.RsVuoto(msRidDocDaElab)) {
        rs.CercaPrimo(msRidDocDaElab, QStringLiteral("Utente = ") + testo(msUtenteRun) + QStringLiteral(" AND Programma = ") +
                                          testo(programma) + QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(oiAnno, 2) +
                                          QStringLiteral(" AND NumReg = ") + UtilLib.SqlVal(plNumDoc, 3));
        if (!rs.NonTrovato(msRidDocDaElab))
            return;
    }
    rs.NuovoRec(msRidDocDaElab);
    rs.ScriviCampo(msRidDocDaElab, QStringLiteral("Utente"), msUtenteRun);
    rs.ScriviCampo(msRidDocDaElab, QStringLiteral("Programma"), programma);
    rs.ScriviCampo(msRidDocDaElab, QStringLiteral("Anno"), oiAnno);
    rs.ScriviCampo(msRidDocDaElab, QStringLiteral("NumReg"), plNumDoc);
    rs.ScriviCampo(msRidDocDaElab, QStringLiteral("DataOraEvas"), UtilLib.ConvTipo(Variant(VbDate::now()), 7));
    rs.ScriviCampo(msRidDocDaElab, QStringLiteral("Comando"), QStringLiteral("C"));
    rs.AggiornaRec(msRidDocDaElab);
}

void scEvaPrev::SpeseAutomatiche(int32_t plNumDoc)
{
    // A new invoice is saved with its bank-charge and stamp-duty rows or not at all: one saved
    // without them would keep totals short of them for good, since its recovery only writes
    // lines. A failure stops the header's transaction and reaches the step's error list.
    SpeseAutomaticheRun(recs(), msRidDocTes, msTabSpese, oiAnno, plNumDoc, msSegnoDoc,
                        [](long numero, const QString &testo) { throw VbError(numero, testo); });
}
