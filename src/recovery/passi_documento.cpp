// Steps of the recovery windows that finish or undo interrupted document editing (and an order
// load stopped midway): each asks what to do, re-reads the document's lock, finishes or throws
// away what the editing left in the staging tables, and releases the lock. The saves these steps
// begin move the staged rows in with their commitments (the old rows' taken out first), so
// whatever stage a failed save leaves its lock at ("I" or "8"), that stage's step completes it
// the same way and the commitments stay those of the document's rows. A save found deleting the
// old rows without their commitments ("B"), or found at "8" with its staged rows already copied
// beside their real ones, is a plain copy and is completed as it began; so is every save of a
// family that commits nothing (quotes), whose rows are never posted nor taken off.
#include "commitments/com_lock.h"
#include "commitments/impegni.h"
#include "documents/doc_app.h"
#include "movements/salva_movimento.h"
#include "orderload/scrittura_ordine.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/vita_esecuzione.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "recovery/passi.h"
#include "recovery/verif_renum.h"
#include "startup/avanz_elab.h"
#include "startup/transazioni.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// What the steps say and touch differently in each window.
struct TestiFamiglia {
    QString sblocco;       // the release question of a document stopped at its first lock
    QString inGestione;    // first line of the question on lines being edited
    QString cancellazione; // the question on an interrupted deletion
    QString tabSpese;      // the document's charge rows
};

const TestiFamiglia &testi(Famiglia f)
{
    static const TestiFamiglia vendite{QStringLiteral("Sblocco l'ordine"), QStringLiteral("Ordine in gestione"),
                                       QStringLiteral("Ordine in Cancellazione") + CrLf +
                                           QStringLiteral("Completare la cancellazione") + CrLf +
                                           QStringLiteral("o Riabilitare l'ordine"),
                                       QStringLiteral("OrdVenSpese")};
    static const TestiFamiglia preventivi{QStringLiteral("Sblocco il preventivo"), QStringLiteral("Preventivo in gestione"),
                                          QStringLiteral("Preventivo in Cancellazione") + CrLf +
                                              QStringLiteral("Completare la cancellazione") + CrLf +
                                              QStringLiteral("o Riabilitare il preventivo"),
                                          QStringLiteral("PreVenSpese")};
    static const TestiFamiglia acquisti{vendite.sblocco, vendite.inGestione, vendite.cancellazione,
                                        QStringLiteral("OrdAcqSpese")};
    switch (f) {
    case Famiglia::Preventivi: return preventivi;
    case Famiglia::Acquisti: return acquisti;
    case Famiglia::Vendite: break;
    }
    return vendite;
}

// A question of the steps: 12-point text, the first button the default.
int chiedi(const QString &testo, const QString &b1, const QString &b2, const Variant &b3 = Variant::missing())
{
    return msgCom(testo, b1, Variant(b2), b3, Variant::missing(), 80, false, 600, Variant(int16_t(12)), 1,
                  Variant::missing(), false);
}

// The answer "&Annulla": nothing is done and the row stays.
void annullato(RipristinoLock &r) { r.miNonEseguito = 1; }

// Re-reads the document's lock under msRsLockPadre; false (the row stays) when it is gone.
bool rileggi(RipristinoLock &r)
{
    const bool ok = r.config().famiglia == Famiglia::Preventivi ? r.LeggiRecLockPre(r.msGestione)
                                                                 : r.LeggiRecLockOrd(r.msGestione);
    if (!ok)
        annullato(r);
    return ok;
}

// Releases the document's lock; a row that cannot be deleted is an error, never a success.
void rilascia(RipristinoLock &r)
{
    SbloccaDatiCerto(r.msRsLockPadre, r.config().tipoLock, r.miAnnoPadre, r.mlNumPadre);
}

int16_t annoRiga(const RipristinoLock &r) { return UtilLib.ValInt(Variant(r.cella(ColonneElenco::Anno)), true, true); }
int32_t numeroRiga(const RipristinoLock &r) { return UtilLib.ValLng(Variant(r.cella(r.config().colNumero)), true); }

void avviaAvanzamento(RipristinoLock &r, const QString &testo)
{
    goInElabMov().Avvia(0, testo, 0, 0, 0, 24, QString(), 0, true);
    r.mbAvanzElab = true;
}

// The save from staging with the commitments: with pbDisagg the old rows' commitments are taken
// out and the rows deleted first ("I"), then the staged rows are moved in with theirs ("8").
// The lock is released when it went through; otherwise it stays at the stage reached, which
// the routines have shown.
void salvaConImpegni(RipristinoLock &r, int16_t anno, int32_t numero, bool pbDisagg)
{
    if (AggiornaDocDaApp(anno, numero, pbDisagg, pbDisagg, r.msRsLockPadre, true))
        rilascia(r);
}

// The save by plain copy, run again whole (it replaces the rows it wrote before), then the staged
// rows dropped and the lock released together. With pbEsistente the real rows are deleted first.
void salvaCopia(RipristinoLock &r, int16_t anno, int32_t numero, bool pbEsistente)
{
    SalvaCopiaDaAppDoc(anno, numero, pbEsistente, r.msRsLockPadre, r.config().tipoLock);
}

void RiprDocInizStampa(RipristinoLock &r, bool pbChiedi)
{
    if (pbChiedi && chiedi(testi(r.config().famiglia).sblocco, QStringLiteral("&Esegui"), QStringLiteral("&Annulla")) == 2)
        return annullato(r);
    if (!rileggi(r))
        return;
    rilascia(r);
}

// Whether the lock is one this program's order load took for an order it was loading, and
// whose run has ended: it carries the run's liveness mark, which document editing never writes.
bool ordineDiCaricamento(const RipristinoLock &r, int16_t anno, int32_t numero)
{
    if (r.config().famiglia != Famiglia::Vendite || !testoUguale(r.msStato, QStringLiteral("0")))
        return false;
    // A lock the dispatch claimed carries the window's mark now: what it carried before tells.
    if (r.msVarieLockPreso)
        return StatoEsecuzione(gsNomeConn, *r.msVarieLockPreso) == VitaEsecuzione::Finita;
    return VitaLockDati(r.config().tipoLock, anno, numero) == VitaLock::Finita;
}

void RiprDocCrea(RipristinoLock &r, bool pbChiedi)
{
    if (pbChiedi && chiedi(QStringLiteral("Azzero i file d'appoggio"), QStringLiteral("&Esegui"),
                           QStringLiteral("&Annulla")) == 2)
        return annullato(r);
    if (!rileggi(r))
        return;
    const int16_t anno = annoRiga(r);
    const int32_t numero = numeroRiga(r);
    if (r.config().famiglia != Famiglia::Acquisti) {
        r.miAnnoDoc = anno;
        r.mlNumDoc = numero;
    }
    if (ordineDiCaricamento(r, anno, numero)) {
        // An order the load never finished goes whole, as the load itself removes one: kept
        // with its header and journal entry, it would be passed over as loaded and its lines
        // lost. The removal deletes the lock row by its key.
        r.mbAvanzElab = true;
        goRsLock->ChiudiRs(r.msRsLockPadre);
        r.msRsLockPadre.clear();
        if (!RimuoviOrdineInterrotto(anno, numero))
            annullato(r);
        return;
    }
    avviaAvanzamento(r, QStringLiteral("Azzero i file d'appoggio"));
    CancRigheAppDoc(anno, numero, r.config().tabDettApp, r.config().tabLivApp, true);
    rilascia(r);
}

void RiprDocGest(RipristinoLock &r)
{
    const int16_t anno = annoRiga(r);
    const int32_t numero = numeroRiga(r);
    const int scelta = chiedi(testi(r.config().famiglia).inGestione + CrLf +
                                  QStringLiteral("Terminare l'elaborazione del dettagli ") + CrLf +
                                  QStringLiteral("o Azzerare i dettagli"),
                              QStringLiteral("&Salva"), QStringLiteral("&Azzera"), Variant(QStringLiteral("&Annulla")));
    if (scelta == 3)
        return annullato(r);
    if (!rileggi(r))
        return;
    if (scelta == 1) {
        r.mbAvanzElab = true;
        VerifRenum(r.config().famiglia, anno, numero);
        // The staged rows are moved in, so none stays behind in any window.
        if (r.config().impegna)
            salvaConImpegni(r, anno, numero, true);
        else
            salvaCopia(r, anno, numero, true);
        return;
    }
    avviaAvanzamento(r, QStringLiteral("Ripristino dettaglio in gestione"));
    CancRigheAppDoc(anno, numero, r.config().tabDettApp, r.config().tabLivApp, true);
    rilascia(r);
}

// The frame of a step asking "&Esegui" or "&Annulla": false, with nothing done, on "&Annulla" or
// a lock gone; otherwise the lock is re-read and the step is about to change data.
bool eseguiSeConfermato(RipristinoLock &r, const QString &domanda)
{
    if (chiedi(domanda, QStringLiteral("&Esegui"), QStringLiteral("&Annulla")) == 2) {
        annullato(r);
        return false;
    }
    if (!rileggi(r))
        return false;
    r.mbAvanzElab = true;
    return true;
}

// The three steps that complete an interrupted save from staging.
const QString DomandaDisaggiornamento = QStringLiteral("Dettaglio in Disaggiornamento per Modifica Testata") + CrLf +
                                        QStringLiteral("Completare il Disaggiornamento ed eseguire l'Aggiornamento");

void RiprDocCancMod(RipristinoLock &r)
{
    const int16_t anno = annoRiga(r);
    const int32_t numero = numeroRiga(r);
    // The staged rows go with the release: left behind, the next editing of the document would
    // meet them as its own.
    if (eseguiSeConfermato(r, DomandaDisaggiornamento))
        salvaCopia(r, anno, numero, true);
}

void RiprDocAggDet(RipristinoLock &r)
{
    const int16_t anno = annoRiga(r);
    const int32_t numero = numeroRiga(r);
    if (!eseguiSeConfermato(r, QStringLiteral("Dettaglio in Aggiornamento") + CrLf +
                                   QStringLiteral("Completare l'Aggiornamento")))
        return;
    // A plain copy is finished as a plain copy: moved in with the commitments, the staged rows it
    // had already copied would meet their own twins, and a quote would be posted.
    if (!r.config().impegna || CopiaDaAppDocFatta(anno, numero))
        salvaCopia(r, anno, numero, false);
    else
        salvaConImpegni(r, anno, numero, false);
}

void RiprDocOrdDisag(RipristinoLock &r)
{
    const int16_t anno = annoRiga(r);
    const int32_t numero = numeroRiga(r);
    // The old rows' commitments go out with them and the staged rows come in with theirs; a
    // family that commits nothing has none to take out or post.
    if (!eseguiSeConfermato(r, DomandaDisaggiornamento))
        return;
    if (r.config().impegna)
        salvaConImpegni(r, anno, numero, true);
    else
        salvaCopia(r, anno, numero, true);
}

void RiprDocSpese(RipristinoLock &r)
{
    if (!rileggi(r))
        return;
    rilascia(r);
}

// The header and its charge rows deleted and the lock released together: a stop between them
// leaves the lock at its stage, and the step run again finishes.
void cancellaTestata(RipristinoLock &r, int16_t anno, int32_t numero)
{
    const QString dove = QStringLiteral(" Where anno = ") + UtilLib.SqlVal(Variant(anno), 2) +
                         QStringLiteral(" And NumRif = ") + UtilLib.SqlVal(Variant(numero), 3);
    bool transazione = false;
    try {
        IniziaTrans();
        transazione = true;
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + testi(r.config().famiglia).tabSpese + dove);
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + r.config().tabTes + dove);
        rilascia(r);
        ConfermaTrans();
    } catch (const VbError &) {
        if (transazione) {
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(); });
        }
        throw;
    }
}

// The commitment routines are asked to stop at a row's first error, whose number they answer:
// the row is then still as it was (its commitment and its mark or presence
// together), and the step stops through the error path with the lock at its stage, so that the
// step run again goes on from that row. Going on past it would lose that row's commitment.
constexpr int16_t ErroreFermaRiga = -2;

void fermaSeErrore(int32_t numero)
{
    if (numero != 0)
        throw VbError(numero, descrizioneErrore(numero), QStringLiteral("Ripristino"));
}

void RiprMovCancTest(RipristinoLock &r, int16_t pbContinua)
{
    const int16_t anno = annoRiga(r);
    const int32_t numero = numeroRiga(r);
    const int scelta = pbContinua == -1 ? 1
                                        : chiedi(testi(r.config().famiglia).cancellazione, QStringLiteral("&Completa"),
                                                 QStringLiteral("&Riabilita"), Variant(QStringLiteral("&Annulla")));
    if (scelta == 3)
        return annullato(r);
    if (!rileggi(r))
        return;
    r.mbAvanzElab = true;
    if (scelta != 1)
        return rilascia(r);
    if (!r.config().impegna) {
        // Nothing of the document was posted: its rows go as they are.
        CancRigheAppDoc(anno, numero, r.config().tabDett, r.config().tabLiv, false);
    } else {
        scDbRs rs;
        QString tes;
        for (const QString &tipo : {QStringLiteral("L"), QStringLiteral("D")}) {
            QString righe;
            int16_t errore = ErroreFermaRiga;
            fermaSeErrore(DisaggiornaImpegni(anno, numero, rs, righe, tipo, true, tes, true, QString(), errore));
        }
    }
    cancellaTestata(r, anno, numero);
}

void RiprDocVarTest(RipristinoLock &r)
{
    const int16_t anno = annoRiga(r);
    const int32_t numero = numeroRiga(r);
    if (!eseguiSeConfermato(r, QStringLiteral("Ordine in Aggiornamento per modifiche nella testata") + CrLf +
                                   QStringLiteral("Completo l'Aggiornamento")))
        return;
    {
        scDbRs rs;
        QString tes;
        for (const QString &tipo : {QStringLiteral("L"), QStringLiteral("D")}) {
            QString righe;
            int16_t errore = ErroreFermaRiga;
            fermaSeErrore(
                AggiornaImpegni(anno, numero, rs, tipo, false, tes, righe, false, QStringLiteral("0"), errore, true));
        }
    }
    // Every marked row is posted: the header change is complete and the document free again.
    rilascia(r);
}

}  // namespace

FunzionePasso PassoDocumento(Famiglia, Passo p)
{
    switch (p) {
    case Passo::DocInizStampa: return [](RipristinoLock &r) { RiprDocInizStampa(r, true); };
    case Passo::DocCrea: return [](RipristinoLock &r) { RiprDocCrea(r, true); };
    case Passo::DocCreaDuplicazione: return [](RipristinoLock &r) { RiprDocCrea(r, false); };
    case Passo::DocGest: return RiprDocGest;
    case Passo::DocCancMod: return RiprDocCancMod;
    case Passo::DocAggDet: return RiprDocAggDet;
    case Passo::DocOrdDisag: return RiprDocOrdDisag;
    case Passo::DocSpese: return RiprDocSpese;
    case Passo::MovCancTest: return [](RipristinoLock &r) { RiprMovCancTest(r, 0); };
    case Passo::DocVarTest: return RiprDocVarTest;
    default: return {};
    }
}
