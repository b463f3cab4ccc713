// The target document of one order of a full run: an open delivery note or invoice of the same
// customer whose grouping fields all equal the order's, or a new header with the next free
// number; locked as a child of the order, filled from the order (fields, notes, declaration of
// intent), journalled, and for a new invoice given its bank-charge and stamp-duty rows.
//
// A header is written as one unit with its lock: a new header, its fields, its journal row, its
// charge rows and its lock at stage "1" are saved together or not at all; a joined header's
// edit, journal row and stage "1" likewise. Stage "1" thus always means a complete header.
#include "commitments/com_lock.h"
#include "common/aiuto_client.h"
#include "documents/dich_intenti.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/spese_run.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
QString parametro(const char *chiave)
{
    return menuClient().LeggiParam(QLatin1String(chiave), Variant(QString())).text();
}
bool vuoto(const Variant &v) { return UtilLib.ValVuoto(v, 8, 1, false); }
QString lett(const Variant &v, int tipo) { return UtilLib.SqlVal(v, tipo); }
// A text column equal to the order's value. An order's field without value is an empty text or a
// Null, and so is the header that copied it: either form matches either, and nothing else.
QString ugualeTesto(const QString &colonna, const Variant &valore)
{
    return QStringLiteral(" AND ") + UtilLib.SqlUgualeTesto(colonna, valore);
}

constexpr int kTentativiTestata = 10;

}  // namespace

QString scEvaOrdVen::SqlDocAperto(double pdCambio, const QString &psLingua, int32_t plNumDoc)
{
    scDbRs &rs = recs();
    const auto ord = [&](const char *c) { return rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.") + QLatin1String(c)); };
    const QString &t = msTabTesta;
    QString s = QStringLiteral("select * from ") + t + QStringLiteral(" Where (") + t + QStringLiteral(".Stato = ") +
                lett(QString(), 8) + QStringLiteral(" or ") + t + QStringLiteral(".Stato is null)");
    if (!uguali(LeggiPersonal(QStringLiteral("EvasioneOrd"), QStringLiteral("RaggrDataRif"), Variant(QString())).text(),
                QStringLiteral("N")))
        s += QStringLiteral(" AND DataRif =") + lett(otDataEvasione, 7);
    s += QStringLiteral(" and Anno =") + lett(oiAnno, 2);
    s += QStringLiteral(" and FattDocumento =") + lett(osTipoDocEva, 8);
    if (!ord("IndSped").text().isEmpty())
        s += ugualeTesto(QStringLiteral("IndSped"), ord("IndSped"));
    else
        s += ugualeTesto(QStringLiteral("RagSoc"), ord("RagSoc")) +
             ugualeTesto(QStringLiteral("IndirizzoSped"), ord("IndirizzoSped")) +
             ugualeTesto(QStringLiteral("IndSped"), Variant());
    for (const char *c : {"GruppoCli", "MastroCli", "ContoCli"})
        s += ugualeTesto(QLatin1String(c), ord(c));
    s += ugualeTesto(QStringLiteral("RagOrd"), Variant(msRagOrd));
    s += ugualeTesto(QStringLiteral("MagazzProv"), ord("MagazzProv"));
    if (oiSplitPay == 2)
        s += QStringLiteral(" AND IvaSosp='N'");
    else
        s += ugualeTesto(QStringLiteral("IvaSosp"), ord("IvaSosp"));
    for (const char *c : {"Iva", "Pagamento", "PrezziIvati", "ScontoPag", "Banca", "Vettore", "Resa", "Agente1",
                          "Agente2", "Moneta"})
        s += ugualeTesto(QLatin1String(c), ord(c));
    s += QStringLiteral(" AND Cambio=") + lett(pdCambio, 5);
    s += QStringLiteral(" AND Provenienza = ") + lett(QStringLiteral("O"), 8);
    if (vuoto(psLingua))
        s += QStringLiteral(" AND (Lingua is null OR Lingua =") + lett(QString(), 8) + QStringLiteral(") ");
    else
        s += QStringLiteral(" AND Lingua=") + lett(psLingua, 8);
    const double ritAcc = ord("PercRitAcc").toDouble();
    if (ritAcc == 0)
        s += QStringLiteral(" AND (PercRitAcc=") + lett(ritAcc, 5) + QStringLiteral(" OR PercRitAcc is null)");
    else
        s += QStringLiteral(" AND PercRitAcc=") + lett(ritAcc, 5);
    if (uguali(msRagOrd, QStringLiteral("C")))
        s += ugualeTesto(QStringLiteral("Contratto"), ord("Contratto"));
    if (uguali(msRagOrd, QStringLiteral("O")))
        s += QStringLiteral(" AND OrdAnno=") + lett(ord("Anno"), 2) + QStringLiteral(" AND OrdNumRif=") +
             lett(ord("NumRif"), 3);
    for (const char *c : {"CIG", "CUP", "ScoPagSuDett"})
        s += ugualeTesto(QLatin1String(c), ord(c));
    if (uguali(osDocEvaTipo, QStringLiteral("F")))
        s += QStringLiteral(" AND Riepilogativa = 'N'");
    // The declaration is a code stored as text in both headers: compared as text. An empty one
    // is no declaration, as a Null is.
    const Variant dic = rs.LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.PdcDicIntenti"));
    if (!dic.isNull() && !dic.text().isEmpty())
        s += QStringLiteral(" AND PdcDicIntenti=") + lett(dic, 8);
    else if (!uguali(msDicIntentiVerif, QStringLiteral("S")))
        s += ugualeTesto(QStringLiteral("PdcDicIntenti"), Variant());
    if (plNumDoc > 0)
        s += QStringLiteral(" AND NumRif=") + lett(plNumDoc, 3);
    // Several open documents may qualify: taken in their numbers' order, whatever the engine.
    return s + QStringLiteral(" Order by NumRif");
}

int32_t scEvaOrdVen::NuovaTestata(bool &pbEsci, QString &psLockDoc, PresaDoc &presa)
{
    // Each attempt saves the header and takes its lock in one unit, left open for the header's
    // fields: a refused lock or a failure leaves no header behind.
    scDbRs &rs = recs();
    ErroriIgnorati ultimo;
    for (int tentativo = 0; tentativo < kTentativiTestata && !pbEsci;) {
        int32_t num = 0;
        DbConn.IniziaTransazione(gsNomeConn);
        const bool salvata = ultimo([&] {
            msRDocTes = rs.ApriRs(DbConn, gsNomeConn, msRDocTes,
                                  QStringLiteral("select * from ") + msTabTesta + QStringLiteral(" where 1=2"));
            rs.NuovoRec(msRDocTes);
            rs.ScriviCampo(msRDocTes, QStringLiteral("Anno"), oiAnno);
            num = ProssimoNumReg(oiAnno, msTabTesta, QStringLiteral("NumRif"), false);
            rs.ScriviCampo(msRDocTes, QStringLiteral("NumRif"), num);
            rs.ScriviCampo(msRDocTes, QStringLiteral("DataRif"), UtilLib.ConvTipo(Variant(otDataEvasione), 7));
            rs.AggiornaRec(msRDocTes);
            rs.VaiUltModif(msRDocTes);
        });
        if (!salvata) {
            ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
            ++tentativo;
            continue;
        }
        ultimo.clear();
        presa = LockDocumento(pbEsci, num, psLockDoc);
        if (presa != PresaDoc::Nessuna) {
            // A lock the run took itself on the header it made says so, for the run's closing
            // and its recovery: only such a header goes when nothing is written under it.
            if (presa == PresaDoc::Creata)
                SegnaDocumentoCreato(psLockDoc);
            return num;
        }
        // Refused, or the user left: the header goes with its lock. A refusal the user
        // retries takes a fresh number. A lock whose write failed counts as a failed attempt,
        // its error the one told when they run out.
        if (const ErroreCorrente err = UltimoErroreLock(); !pbEsci && err.numero != 0) {
            ultimo([&] { throw VbError(err.numero, err.descrizione); });
            ++tentativo;
        }
        ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
    }
    if (!pbEsci) {
        AggiungiErroreOrd(ultimo.numero(), ultimo.descrizione());
        pbEsci = true;
    }
    return 0;
}

PresaDoc scEvaOrdVen::LockDocumento(bool &pbEsci, int32_t plNumDoc, QString &psLockDoc)
{
    // A new header asks once (its caller retries with a fresh number); a found one asks again
    // until the lock is taken or the user leaves.
    scDbRs &rs = recs();
    const bool nuovoDoc = DbConn.LivelloTransazione(gsNomeConn) > 0;
    int senzaDetentore = 0;
    for (;;) {
        QString utente, gestione = FamigliaOrdVen().gestione, varie;
        bool nuovo = true;
        const int16_t esito = LockDati(QStringLiteral("0"), msTipoLock, oiAnno, plNumDoc, nuovo, false, psLockDoc,
                                       QStringLiteral("La fattura"), utente, gestione, varie, false,
                                       FamigliaOrdVen().tipoLock,
                                       rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger(),
                                       rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong());
        if (esito == EsitoLock::Preso)
            return nuovoDoc ? PresaDoc::Creata : PresaDoc::Unita;
        // The user's own lock on an open document counts as taken only when this run took it:
        // an earlier order of the run made or joined the document. Other work of the user on it
        // (an edit under way, which will save its staged lines over the document's; another
        // run) makes it no document to join: the answer says so, and its lock is left as it is.
        // On a new number the user's own lock counts as taken, as it always has.
        if (esito == EsitoLock::InUso) {
            const PresaDoc presa = PresaDaLock(utente, gestione, varie, menuClient().Utente(), FamigliaOrdVen());
            if (presa != PresaDoc::AltroUtente) {
                if (nuovoDoc || (PresaDelRun(presa) && MarcaDelRunInCorso(varie)))
                    return presa;
                if (goRsLock && !psLockDoc.isEmpty())
                    goRsLock->ChiudiRs(psLockDoc);
                psLockDoc.clear();
                return PresaDoc::AltroLavoro;
            }
        }
        if (goRsLock && !psLockDoc.isEmpty())
            goRsLock->ChiudiRs(psLockDoc);
        psLockDoc.clear();
        // Nobody holds the document: the lock's write failed. A new header is tried again by its
        // caller, a found one here, at once; when it keeps failing, the error says what failed.
        const bool senzaChi = LockFallitoSenzaDetentore(esito, utente);
        if (senzaChi && (nuovoDoc || ++senzaDetentore < TentativiLockSenzaDetentore)) {
            if (nuovoDoc) {
                ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
                return PresaDoc::Nessuna;
            }
            continue;
        }
        if ((esito == EsitoLock::InUso || esito == EsitoLock::Duplicato) && !senzaChi) {
            if (nuovoDoc)
                ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
            if (msgCom(QStringLiteral("Doc. in uso da ") + utente, QStringLiteral("Riprova"), Variant(QStringLiteral("Esci")),
                       Variant::missing(), Variant::missing(), 80, false) != 1) {
                pbEsci = true;
                mbEsciAlDocumento = true;
            }
        } else {
            const ErroreCorrente err = UltimoErroreLock();
            AggiungiErroreOrd(UtilLib.NumErrore(err.numero),
                              QStringLiteral("DDt n.rif ") + QString::number(plNumDoc) + QStringLiteral(" anno ") +
                                  QString::number(oiAnno) + QStringLiteral(" errore nel loccaggio della testata doc.: ") +
                                  err.descrizione);
            pbEsci = true;
        }
        if (pbEsci || nuovoDoc)
            return PresaDoc::Nessuna;
    }
}

void scEvaOrdVen::EvadiOrdTesDoc(bool &pbEsci)
{
    scDbRs &rs = recs();
    QString lockDoc;
    msFase = QStringLiteral("Evasione Ordini: Evasione di un singolo Ordine");
    try {
        const QString moneta = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Moneta")).text();
        const double cambio = uguali(rs.LeggiCampo(msROrdTes, QStringLiteral("Monete.Cee")).text(), QStringLiteral("S")) ||
                                      uguali(moneta, gsCodLira) || uguali(moneta, gsCodEuro)
                                  ? rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Cambio")).toDouble()
                                  : ogCambi.Valore(moneta).toDouble();
        const QString lingua = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Lingua")).text();

        const bool cerca = uguali(msRagOrd, QStringLiteral("S")) || uguali(msRagOrd, QStringLiteral("O")) ||
                           uguali(msRagOrd, QStringLiteral("C"));
        msRDocTes = rs.ApriRs(DbConn, gsNomeConn, msRDocTes,
                              cerca ? SqlDocAperto(cambio, lingua)
                                    : QStringLiteral("select * from ") + msTabTesta + QStringLiteral(" where 1=2"));
        bool nuovo = true;
        int32_t numDoc = 0;
        PresaDoc presa = PresaDoc::Nessuna;
        // The first open document the run may join; one that other work of the user holds is
        // passed over, and with none left the order gets a header of its own.
        while (cerca && !rs.FineRs(msRDocTes)) {
            numDoc = rs.LeggiCampo(msRDocTes, QStringLiteral("NumRif")).toLong();
            presa = LockDocumento(pbEsci, numDoc, lockDoc);
            if (presa == PresaDoc::Nessuna)
                return;
            if (presa == PresaDoc::AltroLavoro) {
                rs.ProssimoRec(msRDocTes);
                continue;
            }
            // The document as it is now that the run holds it: the search read it before, and
            // another user's run, whose lock this one may have waited for, may have closed it
            // since. One no longer open is let go, and the search starts again.
            msRDocTes = rs.ApriRs(DbConn, gsNomeConn, msRDocTes, SqlDocAperto(cambio, lingua, numDoc));
            if (!rs.RsVuoto(msRDocTes)) {
                nuovo = false;
                break;
            }
            SbloccaDati(lockDoc, true);
            presa = PresaDoc::Nessuna;
            msRDocTes = rs.ApriRs(DbConn, gsNomeConn, msRDocTes, SqlDocAperto(cambio, lingua));
        }
        // A unit is opened here: the header's fields, its journal row, its charge rows and
        // stage "1" are saved together (a new header's row and lock are in it too, from their
        // creation on). Whatever fails before it is confirmed rolls all of it back, so that
        // nothing of it stays and no transaction is left open on the connection.
        try {
            if (nuovo) {
                msFase = QStringLiteral("Evasione Ordini: Evasione di un singolo Ordine: Creazione nuova testata");
                numDoc = NuovaTestata(pbEsci, lockDoc, presa);
                if (pbEsci) {
                    if (goRsLock && !lockDoc.isEmpty())
                        ErroriIgnorati()([&] { goRsLock->ChiudiRs(lockDoc); });
                    return;
                }
            } else {
                DbConn.IniziaTransazione(gsNomeConn);
            }
            const bool fattura = uguali(osDocEvaTipo, QStringLiteral("F"));
            QString segno;
            // A document the run joins takes the order's part only when the order writes into
            // it: one that gets no line from the run stays exactly as it was.
            const bool scrive = !nuovo && ordineScriveNelDocumento();
            if (nuovo || scrive) {
                rs.ModificaRec(msRDocTes);
                if (nuovo)
                    ScriviTestataNuova(cambio);
                else
                    RiconciliaTestataUnita();
                segno = NoteTestata(nuovo);
                NotaOrdine(nuovo);
                if (fattura) {
                    const auto ord = [&](const char *c) { return rs.LeggiCampo(msROrdTes, QLatin1String(c)).text(); };
                    const Variant dic = rs.LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.PdcDicIntenti"));
                    rs.ScriviCampo(msRDocTes, QStringLiteral("ElePdcDicIntenti"),
                                   TestoDichIntenti(ord("OrdVenTest.GruppoCli"), ord("OrdVenTest.MastroCli"),
                                                    ord("OrdVenTest.ContoCli"), ord("PianoConti.DicIntenti"),
                                                    QStringLiteral("DichIntentiTab"), QString(),
                                                    dic.isNull() ? Variant(int16_t(0)) : dic));
                }
                rs.AggiornaRec(msRDocTes);
            }
            GiornaleDocumento(numDoc);
            if (nuovo && fattura)
                SpeseAutomatiche(numDoc, segno);
            // The run's lock on a joined document passes to this order: the earlier orders that
            // wrote into it are done, and a recovery of this order finds the document under its
            // lock, which says whether the order writes into it (the rows of the order it holds
            // may be an earlier run's) and whether the run does (its closing leaves a document
            // it wrote nothing into as it was). It goes to stage "1": the header is complete,
            // its lines are to be written.
            if (PresaDelRun(presa)) {
                if (!nuovo) {
                    PassaLockDocAllOrdine(lockDoc);
                    SegnaDocumentoUnito(lockDoc, scrive);
                }
                QString utente, gestione, varie;
                bool avanza = false;
                if (LockDati(QStringLiteral("1"), msTipoLock, oiAnno, numDoc, avanza, false, lockDoc,
                             QStringLiteral("La fattura"), utente, gestione, varie) != EsitoLock::Preso) {
                    // The lock's own error: a row another user changed or held is told as such.
                    const ErroreCorrente err = UltimoErroreLock();
                    if (err.numero != 0)
                        throw VbError(err.numero, err.descrizione);
                    throw VbError(ErrNum::ServerCallFailed, descrizioneErrore(ErrNum::ServerCallFailed));
                }
            }
            DbConn.ConfermaTransazione(gsNomeConn);
        } catch (...) {
            // Nothing of the unit stays: the lock keeps the stage it had.
            rs.rs(msRDocTes).annullaModifica();
            ErroriIgnorati()([] { DbConn.AnnullaTransazione(gsNomeConn); });
            throw;
        }
    } catch (const VbError &e) {
        AggiungiErroreOrd(e.numero(), e.descrizione());
        pbEsci = true;
    }
    // The lock row stays: the line step and a recovery find the document through it.
    if (goRsLock && !lockDoc.isEmpty())
        ErroriIgnorati()([&] { goRsLock->ChiudiRs(lockDoc); });
}

void scEvaOrdVen::PassaLockDocAllOrdine(const QString &psLockDoc)
{
    scDbRs &rs = recs();
    scDbRs &lock = CreaRsLock();
    lock.ModificaRec(psLockDoc);
    lock.ScriviCampo(psLockDoc, QStringLiteral("PadreTipo"), FamigliaOrdVen().tipoLock);
    lock.ScriviCampo(psLockDoc, QStringLiteral("PadreAnno"), rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")));
    lock.ScriviCampo(psLockDoc, QStringLiteral("PadreNumReg"),
                     rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")));
    lock.AggiornaRec(psLockDoc);
}

void scEvaOrdVen::ScriviTestataNuova(double pdCambio)
{
    scDbRs &rs = recs();
    const auto ord = [&](const QString &c) { return rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.") + c); };
    const auto da = [&](const char *c) { return rs.LeggiCampo(msROrdTes, QLatin1String(c)); };
    const auto scrivi = [&](const QString &c, const Variant &v) { rs.ScriviCampo(msRDocTes, c, v); };
    const auto copia = [&](std::initializer_list<const char *> campi) {
        for (const char *c : campi)
            scrivi(QLatin1String(c), ord(QLatin1String(c)));
    };
    const bool fattura = uguali(osDocEvaTipo, QStringLiteral("F"));

    scrivi(QStringLiteral("FattDocumento"), osTipoDocEva.trimmed().isEmpty() ? da("FattDocumenti.FattDocEvasione")
                                                                            : Variant(osTipoDocEva));
    if (!fattura) {
        scrivi(QStringLiteral("DaFatturare"), msFattDocEvasione.trimmed().isEmpty() ? "N" : "S");
        const QString prezzoDdt = da("PianoConti.PrezzoDDT").text();
        scrivi(QStringLiteral("PrezzoDDT"), uguali(prezzoDdt, QStringLiteral("T")) ? Variant(msPrezzoDDT)
                                                                                  : da("PianoConti.PrezzoDDT"));
        scrivi(QStringLiteral("MagazzDest"),
               ord(QStringLiteral("GruppoCli")).text() + ord(QStringLiteral("MastroCli")).text() +
                   ord(QStringLiteral("ContoCli")).text());
        scrivi(QStringLiteral("Interno"), da("FattDocumenti.Interno"));
        scrivi(QStringLiteral("PreDoc"), osPrefDoc.isEmpty() ? parametro("Fat.PrefDdt") : osPrefDoc);
    } else {
        scrivi(QStringLiteral("PeriodoIva"), oiPerIvaMese != 0 ? Variant(QString::number(oiPerIvaMese)) : Variant());
        scrivi(QStringLiteral("AnnoIva"), oiPerIvaAnno != 0 ? Variant(QString::number(oiPerIvaAnno)) : Variant());
        scrivi(QStringLiteral("Riepilogativa"), "N");
        scrivi(QStringLiteral("FattAccomp"), msFattAccomp);
        scrivi(QStringLiteral("Abbuono"), int16_t(0));
        QString pre = osPrefDoc;
        if (pre.isEmpty())
            pre = da("FattDocumenti.PrefRegIva").text();
        if (pre.isEmpty())
            pre = parametro("Ditta.RegIvaVen");
        scrivi(QStringLiteral("PreDoc"), pre);
        scrivi(QStringLiteral("Bolli"), da("Pianoconti.Bolli"));
        scrivi(QStringLiteral("SpeseBan"), da("PianoConti.SpeseBan"));
        copia({"Acconto"});
        scrivi(QStringLiteral("FECodIPA"), da("PianoConti.FECodIPA"));
        scrivi(QStringLiteral("FeBanca"), da("Pagamenti.FeBanca"));
        scrivi(QStringLiteral("IndAmm"), da("PianoConti.IndAmm"));
        scrivi(QStringLiteral("RifAnniPrec"), "N");
    }
    scrivi(QStringLiteral("Provenienza"), "O");
    copia({"Tipo", "GruppoCli", "MastroCli", "ContoCli", "MagazzProv", "Banca", "Lingua", "RagSoc", "RagSoc2", "Iva"});
    scrivi(QStringLiteral("IvaSosp"), oiSplitPay == 2 ? Variant("N") : ord(QStringLiteral("IvaSosp")));
    copia({"Pagamento", "ScontoPag", "ScoPagSuDett"});
    scrivi(QStringLiteral("RagRB"), da("Pianoconti.RagRB"));
    copia({"PercRitAcc", "Listino", "PrezziIvati", "ScontoCli", "Moneta"});
    scrivi(QStringLiteral("Cambio"), pdCambio);
    copia({"Agente1", "Agente2", "TipoProvv", "TipoProvv2", "PercProvv1", "PercProvv2", "IndSped", "IndirizzoSped",
           "CAPSped", "LocalitaSped", "PrSped", "StatoSped", "Resa", "DescResa", "Trasporto", "DescTrasporto", "Vettore",
           "RagSocVett", "IndirizzoVett", "CAPVett", "LocalitaVett", "PrVett"});
    scrivi(QStringLiteral("CauTrasporto"), parametro("Fat.CauTrasporto"));
    scrivi(QStringLiteral("AspettoBene"), parametro("Fat.AspettoBene"));
    copia({"RagOrd"});
    const QString ragOrd = ord(QStringLiteral("RagOrd")).text();
    if (fattura) {
        scrivi(QStringLiteral("RagDDT"), "N");
    } else if (uguali(ragOrd, QStringLiteral("O")) || uguali(ragOrd, QStringLiteral("C"))) {
        scrivi(QStringLiteral("RagDDT"), ragOrd);
    } else {
        const QString ragDdt = da("Pianoconti.RagDDT").text();
        scrivi(QStringLiteral("RagDDT"), uguali(ragDdt, QStringLiteral("T")) ? parametro("Fat.RagDDT") : ragDdt);
    }
    copia({"Contratto"});
    scrivi(QStringLiteral("OrdAnno"), ord(QStringLiteral("Anno")));
    scrivi(QStringLiteral("OrdNumRif"), ord(QStringLiteral("NumRif")));
    copia({"DescPers1", "DescPers2", "DescPers3", "CIG", "CUP"});
    scrivi(QStringLiteral("PdcDicIntenti"), rs.LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.PdcDicIntenti")));
}

void scEvaOrdVen::RiconciliaTestataUnita()
{
    scDbRs &rs = recs();
    const Variant contrDoc = rs.LeggiCampo(msRDocTes, QStringLiteral("Contratto"));
    const Variant contrOrd = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Contratto"));
    if (!uguali(contrDoc.text(), contrOrd.text())) {
        if (vuoto(contrDoc))
            rs.ScriviCampo(msRDocTes, QStringLiteral("Contratto"), contrOrd);
        else if (!vuoto(contrOrd))
            rs.ScriviCampo(msRDocTes, QStringLiteral("Contratto"), QString());
    }
    // A document gathering several orders names none of them.
    if (rs.LeggiCampo(msRDocTes, QStringLiteral("OrdAnno")).toLong() !=
            rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toLong() ||
        rs.LeggiCampo(msRDocTes, QStringLiteral("OrdNumRif")).toLong() !=
            rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong()) {
        rs.ScriviCampo(msRDocTes, QStringLiteral("OrdAnno"), Variant());
        rs.ScriviCampo(msRDocTes, QStringLiteral("OrdNumRif"), Variant());
    }
}

QString scEvaOrdVen::NoteTestata(bool pbNuovo)
{
    scDbRs &rs = recs();
    QList<Variant> campi{Variant("Segno"), Variant("NumNota1"), Variant("NumNota2"), Variant("NumNota3")};
    // A type that cannot be read has neither sign nor notes.
    if (DecodCampi(QStringLiteral("FattDocumento"), rs.LeggiCampo(msRDocTes, QStringLiteral("FattDocumento")), campi)
            .toLong() != 0)
        campi = {Variant(), Variant(), Variant(), Variant()};
    const auto campoNota = [](int i) { return QStringLiteral("NumNota") + QString::number(i); };
    if (pbNuovo) {
        int i = 1;
        for (int t = 1; t <= 3; ++t)
            if (!campi.value(t).text().isEmpty())
                rs.ScriviCampo(msRDocTes, campoNota(i++), campi.value(t));
    }
    QStringList note;
    for (int i = 1; i <= 3; ++i) {
        const QString n = rs.LeggiCampo(msRDocTes, campoNota(i)).text();
        if (!n.trimmed().isEmpty())
            note << n;
    }
    if (note.size() < 3) {
        for (int i = 1; i <= 3 && note.size() < 3; ++i) {
            const QString prefisso = QStringLiteral("NoteFisse") + QString::number(i);
            if (!uguali(rs.LeggiCampo(msROrdTes, prefisso + QStringLiteral(".SuEvasione")).text(), QStringLiteral("S")))
                continue;
            const QString n = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.") + campoNota(i)).text();
            if (!n.trimmed().isEmpty() && !note.contains(n, Qt::CaseInsensitive))
                note << n;
        }
        for (int i = 1; i <= 3; ++i)
            rs.ScriviCampo(msRDocTes, campoNota(i), note.value(i - 1));
    }
    if (uguali(osDocEvaTipo, QStringLiteral("F"))) {
        // The payment terms keep their note as a number: 0 names no note.
        const Variant fissa = rs.LeggiCampo(msROrdTes, QStringLiteral("Pagamenti.NotaFissa"));
        if (!vuoto(fissa) && !(fissa.isNumeric() && fissa.toDouble() == 0))
            rs.ScriviCampo(msRDocTes, QStringLiteral("NumNota3"), fissa);
    }
    return campi.value(0).text();
}

void scEvaOrdVen::NotaOrdine(bool pbNuovo)
{
    scDbRs &rs = recs();
    const bool ddt = !uguali(osDocEvaTipo, QStringLiteral("F"));
    const QString evasione = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.EvasioneNota")).text();
    if (uguali(evasione, QStringLiteral("S")) || uguali(evasione, QStringLiteral("E"))) {
        const Variant attuale = rs.LeggiCampo(msRDocTes, QStringLiteral("Nota"));
        QString nota = vuoto(attuale) ? QString() : attuale.text() + QStringLiteral("\r\n");
        nota += rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Nota")).text();
        rs.ScriviCampo(msRDocTes, QStringLiteral("Nota"), nota);
        if (ddt)
            rs.ScriviCampo(msRDocTes, QStringLiteral("EvasioneNota"), evasione);
        rs.ScriviCampo(msRDocTes, QStringLiteral("StampoNota"),
                       uguali(evasione, QStringLiteral("S")) ? QStringLiteral("S") : QStringLiteral("N"));
    } else if (pbNuovo && ddt) {
        rs.ScriviCampo(msRDocTes, QStringLiteral("EvasioneNota"), QStringLiteral("N"));
    }
}

void scEvaOrdVen::GiornaleDocumento(int32_t plNumDoc)
{
    scDbRs &rs = recs();
    const QString utente = menuClient().Utente();
    const QString &programma = FamigliaOrdVen().programmaGiornale;
    bool trovato = false;
    if (!rs.RsVuoto(msRDocDaElab)) {
        rs.CercaPrimo(msRDocDaElab, QStringLiteral("Utente = ") + lett(utente, 8) + QStringLiteral(" AND Programma = ") +
                                        lett(programma, 8) + QStringLiteral(" AND Anno = ") + lett(oiAnno, 2) +
                                        QStringLiteral(" AND NumReg = ") + lett(plNumDoc, 3));
        trovato = !rs.NonTrovato(msRDocDaElab);
    }
    if (trovato)
        return;
    rs.NuovoRec(msRDocDaElab);
    rs.ScriviCampo(msRDocDaElab, QStringLiteral("Utente"), utente);
    rs.ScriviCampo(msRDocDaElab, QStringLiteral("Programma"), programma);
    rs.ScriviCampo(msRDocDaElab, QStringLiteral("Anno"), oiAnno);
    rs.ScriviCampo(msRDocDaElab, QStringLiteral("NumReg"), plNumDoc);
    rs.ScriviCampo(msRDocDaElab, QStringLiteral("DataOraEvas"), UtilLib.ConvTipo(Variant(VbDate::now()), 7));
    rs.ScriviCampo(msRDocDaElab, QStringLiteral("Comando"), QStringLiteral("C"));
    rs.AggiornaRec(msRDocDaElab);
}

void scEvaOrdVen::SpeseAutomatiche(int32_t plNumDoc, const QString &psSegno)
{
    // A new invoice is saved with its bank-charge and stamp-duty rows or not at all: one saved
    // without them would keep totals short of them for good, since its recovery only writes lines.
    SpeseAutomaticheRun(recs(), msRDocTes, msTabSpese, oiAnno, plNumDoc, psSegno,
                        [](long numero, const QString &testo) { throw VbError(numero, testo); });
}
