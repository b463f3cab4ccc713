// The purchase order of a supplier: an open compatible order of the run's year found and locked,
// or a new one numbered, written and locked in one transaction (so that a refused lock, a stop
// or a crash leaves no header behind); the note that lists the quotes it comes from; and the
// closing, which writes the footer totals and releases the lock in one transaction.
#include <QStringList>

#include "commitments/com_lock.h"
#include "common/aiuto_client.h"
#include "fulfilment/frame/ripresa_conflitto.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "purchasing/acquisti_non_piu_scelti.h"
#include "purchasing/crea_acq.h"
#include "purchasing/in_transazione.h"
#include "startup/transazioni.h"
#include "totals/calc_piede_fat.h"

namespace {

bool uguali(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QString kPrefissoNota = QStringLiteral("Generato da prev. (rif.): ");

// "col = value"; an empty value also matches a column without one, as a new header stores it.
QString uguale(const QString &colonna, const QString &valore)
{
    return QStringLiteral(" AND ") + UtilLib.SqlUgualeTesto(colonna, Variant(valore));
}

// The number a failed lock is listed under: the lock's own error when it was a row another user
// changed or held (the quote's work is then taken up again), else none.
long erroreLock()
{
    const long numero = UltimoErroreLock().numero;
    return ErroreDiConflitto(UtilLib.NumErrore(numero)) ? numero : 0;
}

void annulla()
{
    ErroriIgnorati ignora;
    ignora([] { AnnullaTrans(); });
}

}  // namespace

void scCreaAcq::CercaCreaTestAcq()
{
    msFase = QStringLiteral("Ricerca di un doc. compatibile");
    try {
        scDbRs &r = recs();
        const auto tab = [&](const char *c) { return r.LeggiCampo(msRTabAcq, QLatin1String(c)).text(); };
        const auto pre = [&](const char *c) { return r.LeggiCampo(msRPreDet, QLatin1String(c)).text(); };
        msFattDocAcq = tab("TabAcq.AcqDocOrd");
        QString magDest = tab("FattDocumenti.MagProposto");
        if (magDest.isEmpty())
            magDest = menuClient().LeggiParam(QStringLiteral("Mag.MagPrincipale"), Variant(QString())).text();

        QString listino;
        if (!tab("FattDocListini.Listino").isEmpty()) {
            listino = tab("FattDocListini.Listino");
            msMoneta = tab("FattDocListini.Moneta");
            msPrezziIvati = tab("FattDocListini.Ivato");
        } else if (!pre("Listini.Listino").isEmpty()) {
            listino = pre("Listini.Listino");
            msMoneta = pre("Listini.Moneta");
            msPrezziIvati = pre("Listini.Ivato");
        } else if (!tab("TabAcqListini.Listino").isEmpty()) {
            listino = tab("TabAcqListini.Listino");
            msMoneta = tab("TabAcqListini.Moneta");
            msPrezziIvati = tab("TabAcqListini.Ivato");
        } else {
            msMoneta = gsMonetaDitta;
            msPrezziIvati = QStringLiteral("N");
        }
        // The payment terms' discount is a number here: 0 is no discount.
        const Variant scontoTermini = r.LeggiCampo(msRPreDet, QStringLiteral("Pagamenti.Sconto"));
        const QString scontoPag = UtilLib.ValVuoto(scontoTermini) || UtilLib.ValDbl(scontoTermini) == 0
                                      ? QStringLiteral("N")
                                      : QStringLiteral("S");
        // The carrier a new header stores: the search must compare the same one, or an order
        // written for a supplier with a carrier of its own would never be found again.
        QString vettore = pre("PianoConti.Vettore");
        if (vettore.isEmpty())
            vettore = tab("TabAcq.Vettore");

        // Only orders of the run's year: lines, lock and totals are all kept under that year.
        QString sql = QStringLiteral("select * from ") + msTabTesta + QStringLiteral(" Where (") + msTabTesta +
                      QStringLiteral(".Stato = '' or ") + msTabTesta + QStringLiteral(".Stato is null)") +
                      QStringLiteral(" AND (OrdAcqTes.NumDoc =") + UtilLib.SqlVal(0.0, 5) +
                      QStringLiteral(" or OrdAcqTes.NumDoc is null)") + QStringLiteral(" AND Anno =") +
                      UtilLib.SqlVal(miAnnoAcq, 2);
        sql += uguale(QStringLiteral("FattDocumento"), msFattDocAcq);
        sql += uguale(QStringLiteral("GruppoFor"), pre("PianoConti.Gruppo"));
        sql += uguale(QStringLiteral("MastroFor"), pre("PianoConti.Mastro"));
        sql += uguale(QStringLiteral("ContoFor"), pre("PianoConti.Conto"));
        sql += uguale(QStringLiteral("RagOrd"), QStringLiteral("S"));
        sql += uguale(QStringLiteral("MagazzDest"), magDest);
        sql += uguale(QStringLiteral("Iva"), pre("PianoConti.Iva"));
        sql += uguale(QStringLiteral("Pagamento"), pre("PianoConti.Pagamento"));
        sql += uguale(QStringLiteral("PrezziIvati"), msPrezziIvati);
        sql += uguale(QStringLiteral("ScontoPag"), scontoPag);
        sql += uguale(QStringLiteral("Banca"), pre("PianoConti.Banca"));
        sql += uguale(QStringLiteral("Vettore"), vettore);
        sql += uguale(QStringLiteral("Moneta"), msMoneta);
        miAnnoTesAcq = miAnnoAcq;

        // The order found is read again once it is held: another user may have received it,
        // or changed its terms, between the search and the lock. One that is no longer open and
        // compatible is let go, and the search goes on to the next one (or a new order).
        for (;;) {
            // The lowest number first: the same order whatever the engine returns.
            msRAcqTes = r.ApriRs(DbConn, gsNomeConn, msRAcqTes, sql + QStringLiteral(" order by NumRif"));
            if (r.RsVuoto(msRAcqTes)) {
                // An order an interrupted creation left without a line goes before a new one is
                // numbered: left for the end, the new number would pass it and its removal leave a
                // gap; gone now, the new order takes its number back when it was the last.
                togliAcqSenzaRighe();
                if (!creaTestata(magDest, listino, vettore, scontoPag))
                    return;
                break;
            }
            mlNumRifAcq = r.LeggiCampo(msRAcqTes, QStringLiteral("NumRif")).toLong();
            if (!prendiLock())
                return;
            msRAcqTes = r.ApriRs(DbConn, gsNomeConn, msRAcqTes,
                                 sql + QStringLiteral(" AND NumRif =") + UtilLib.SqlVal(mlNumRifAcq, 3));
            if (!r.RsVuoto(msRAcqTes)) {
                r.ModificaRec(msRAcqTes);
                scriviNota();
                r.AggiornaRec(msRAcqTes);
                break;
            }
            r.ChiudiRs(msRAcqTes);
            SbloccaDatiCerto(msLocTesAcq, msTipoLockAcq, miAnnoTesAcq, mlNumRifAcq);
            msLocTesAcq.clear();
        }

        QList<Variant> campi{Variant("NumDec"), Variant("Monete.NumDecGest"), Variant("Operatore")};
        if (DecodCampi(QStringLiteral("Moneta"), Variant(msMoneta), campi).toLong() == 0) {
            miNumDec = UtilLib.ValInt(campi.value(0));
            miNumDecGest = UtilLib.ValInt(campi.value(1));
            msOperatore = campi.value(2).text();
        } else {
            miNumDec = 2;
            miNumDecGest = 2;
            msOperatore = QStringLiteral("/");
        }
    } catch (const VbError &e) {
        AggiungiErroreCreaz(e.numero(), e.descrizione());
        obEsci = true;
    }
}

bool scCreaAcq::creaTestata(const QString &magDest, const QString &listino, const QString &vettore,
                            const QString &scontoPag)
{
    msFase = QStringLiteral("Creazione nuova testata");
    scDbRs &r = recs();
    const auto tab = [&](const char *c) { return r.LeggiCampo(msRTabAcq, QLatin1String(c)); };
    const auto pre = [&](const char *c) { return r.LeggiCampo(msRPreDet, QLatin1String(c)); };
    QStringList note;
    for (const char *c : {"FattDocumenti.NumNota1", "FattDocumenti.NumNota2", "FattDocumenti.NumNota3"})
        if (!tab(c).text().isEmpty())
            note << tab(c).text();
    Variant cambio(0.0);
    DecodVarie(Variant(msMoneta), Variant(mtDataCreaz), cambio, Variant(0.0));

    VbError ultimo(0, QString());
    for (int tentativi = 0; tentativi < 10;) {
        bool inTrans = false;
        try {
            IniziaTrans();
            inTrans = true;
            msRAcqTes = r.ApriRs(DbConn, gsNomeConn, msRAcqTes, QStringLiteral("Select * from ") + msTabTesta +
                                                                     QStringLiteral(" Where 0=1"));
            r.NuovoRec(msRAcqTes);
            const auto scrivi = [&](const char *c, const Variant &v) { r.ScriviCampo(msRAcqTes, QLatin1String(c), v); };
            scrivi("Anno", miAnnoAcq);
            mlNumRifAcq = ProssimoNumReg(miAnnoAcq, msTabTesta, QStringLiteral("NumRif"), false);
            scrivi("NumRif", mlNumRifAcq);
            scrivi("DataRif", UtilLib.ConvTipo(Variant(mtDataCreaz), 7));
            scrivi("FattDocumento", msFattDocAcq);
            scrivi("ConsTotale", QStringLiteral("N"));
            scrivi("Descrizione", tab("TabAcq.Oggetto"));
            const QString fornitore = pre("PianoConti.Gruppo").text() + pre("PianoConti.Mastro").text() +
                                      pre("PianoConti.Conto").text();
            scrivi("MagazzProv", fornitore);
            scrivi("MagazzDest", magDest);
            scrivi("OrdAperto", QStringLiteral("N"));
            scrivi("PrezzoOrd", tab("FattDocumenti.PrezzoDDT"));
            scrivi("GruppoFor", pre("PianoConti.Gruppo"));
            scrivi("MastroFor", pre("PianoConti.Mastro"));
            scrivi("ContoFor", pre("PianoConti.Conto"));
            scrivi("Tipo", QStringLiteral("2"));
            scrivi("Iva", pre("PianoConti.Iva"));
            scrivi("IvaSosp", pre("PianoConti.IvaSosp"));
            scrivi("Listino", listino);
            scrivi("PrezziIvati", msPrezziIvati);
            scrivi("Moneta", msMoneta);
            scrivi("Cambio", Variant(UtilLib.ValDbl(cambio)));
            scrivi("Pagamento", pre("Pianoconti.Pagamento"));
            scrivi("RagOrd", QStringLiteral("S"));
            scrivi("Provenienza", QStringLiteral("P"));
            scrivi("Banca", pre("PianoConti.Banca"));
            scrivi("ScontoFor", pre("PianoConti.Sconto"));
            scrivi("ScontoPag", scontoPag);
            scrivi("Interno", QStringLiteral("N"));
            scrivi("Resa", pre("PianoConti.Resa"));
            scrivi("Vettore", vettore);
            for (int i = 0; i < note.size(); ++i)
                r.ScriviCampo(msRAcqTes, QStringLiteral("NumNota") + QString::number(i + 1), note.at(i));
            scrivi("StampoNota", QStringLiteral("N"));
            scriviNota();
            r.AggiornaRec(msRAcqTes);
            r.VaiUltModif(msRAcqTes);
            if (!osAppoggio.isEmpty())
                AnnotaTestataCreata(utente(), osAppoggio, miAnnoAcq, mlNumRifAcq);

            QString detentore, gestione = QStringLiteral("5"), varie;
            bool nuovo = true;
            const int16_t esito = LockDati(QStringLiteral("0"), msTipoLockAcq, miAnnoAcq, mlNumRifAcq, nuovo, false,
                                           msLocTesAcq, QStringLiteral("L'acquisto"), detentore, gestione, varie,
                                           false, QStringLiteral("P"), oiAnnoPrev, olNumRifPrev, 0);
            if (esito == 0) {
                ConfermaTrans();
                return true;
            }
            annulla();
            inTrans = false;
            r.ChiudiRs(msRAcqTes);
            if (goRsLock)
                goRsLock->ChiudiRs(msLocTesAcq);
            msLocTesAcq.clear();
            if (esito == 3) {
                AggiungiErroreCreaz(erroreLock(), QStringLiteral("Acquisto n.rif ") + QString::number(mlNumRifAcq) +
                                           QStringLiteral(" anno ") + QString::number(miAnnoAcq) +
                                           QStringLiteral(" errore nel loccaggio della testata fattura: "));
                obEsci = true;
                return false;
            }
            // A lock row on a number that has no header yet: someone is creating it right now.
            if (esito == 1 || esito == 2) {
                const int risposta = msgCom(QStringLiteral("Fattura in uso da ") + (esito == 1 ? detentore : QString()),
                                            QStringLiteral("Riprova"), Variant(QStringLiteral("Esci")),
                                            Variant::missing(), Variant::missing(), 80, false, 600,
                                            Variant::missing(), 1, Variant::missing(), false);
                if (risposta == 2) {
                    obEsci = true;
                    return false;
                }
            }
        } catch (const VbError &e) {
            if (inTrans)
                annulla();
            ultimo = e;
            ++tentativi;
        }
    }
    AggiungiErroreCreaz(ultimo.numero(), ultimo.descrizione());
    obEsci = true;
    return false;
}

bool scCreaAcq::prendiLock()
{
    for (;;) {
        QString detentore, gestione = QStringLiteral("5"), varie;
        bool nuovo = true;
        const int16_t esito = LockDati(QStringLiteral("0"), msTipoLockAcq, miAnnoTesAcq, mlNumRifAcq, nuovo, false,
                                       msLocTesAcq, QStringLiteral("L'acquisto"), detentore, gestione, varie, false,
                                       QStringLiteral("P"), oiAnnoPrev, olNumRifPrev, 0);
        if (esito == 0)
            return true;
        if (esito == 1 && uguali(detentore, utente()) && uguali(gestione, QStringLiteral("5"))) {
            // Only a lock this quote's creation took (an interrupted run of the same user) is
            // taken again; any other lock of the same user belongs to other work.
            const auto padre = [&](const char *c) { return goRsLock->LeggiCampo(msLocTesAcq, QLatin1String(c)); };
            if (uguali(padre("PadreTipo").text(), QStringLiteral("P")) && padre("PadreAnno").toLong() == oiAnnoPrev &&
                padre("PadreNumReg").toLong() == olNumRifPrev)
                return true;
        }
        if (esito == 3) {
            AggiungiErroreCreaz(erroreLock(), QStringLiteral("Acquisto n.rif ") + QString::number(mlNumRifAcq) +
                                       QStringLiteral(" anno ") + QString::number(miAnnoTesAcq) +
                                       QStringLiteral(" errore nel loccaggio della testata fattura: "));
        } else if (esito == 1 || esito == 2) {
            const int risposta = msgCom(QStringLiteral("Fattura in uso da ") + (esito == 1 ? detentore : QString()),
                                        QStringLiteral("Riprova"), Variant(QStringLiteral("Esci")), Variant::missing(),
                                        Variant::missing(), 80, false, 600, Variant::missing(), 1, Variant::missing(),
                                        false);
            if (risposta != 2)
                continue;
        } else {
            continue;
        }
        // Stopped: the lock row that stays is someone else's, never to be released by this run.
        obEsci = true;
        if (goRsLock)
            goRsLock->ChiudiRs(msLocTesAcq);
        msLocTesAcq.clear();
        return false;
    }
}

void scCreaAcq::scriviNota()
{
    const QString riferimento = QString::number(olNumRifPrev) + QLatin1Char('/') + QString::number(oiAnnoPrev);
    const bool senzaNota = uguali(
        LeggiPersonal(QStringLiteral("EvasionePrev"), QStringLiteral("CreaNotaAcq"), Variant(QString())).text(),
        QStringLiteral("N"));
    const QString nota = recs().LeggiCampo(msRAcqTes, QStringLiteral("Nota")).text();
    // The note of an order found is the user's: it is kept, the reference added at its end.
    if (senzaNota)
        return;
    QString nuova;
    const int inizio = nota.lastIndexOf(kPrefissoNota, -1, Qt::CaseInsensitive);
    if (inizio >= 0) {
        const QStringList elenco = nota.mid(inizio + kPrefissoNota.size()).split(QStringLiteral(", "));
        if (elenco.contains(riferimento))
            return;  // a resumed creation of the same quote
        nuova = nota + QStringLiteral(", ") + riferimento;
    } else if (nota.isEmpty()) {
        nuova = kPrefissoNota + riferimento;
    } else {
        nuova = nota + QStringLiteral("\r\n") + kPrefissoNota + riferimento;
    }
    recs().ScriviCampo(msRAcqTes, QStringLiteral("Nota"), nuova);
}

void scCreaAcq::ChiudiAcq()
{
    msFase = QStringLiteral("Chiusura dell' acquisto");
    scCalcPiedeFat piede;
    piede.osTabTesta = msTabTesta;
    piede.osTabDett = msTabDett;
    piede.osTabLiv = msTabLiv;
    piede.osTabSpese = msTabSpese;
    piede.osTipoGest = QStringLiteral("A");
    QString detentore, gestione = QStringLiteral("M"), varie;
    bool nuovo = false;
    if (!piede.CalcPiedeFat(miAnnoTesAcq, mlNumRifAcq, false, -1.0)) {
        // Totals of a footer that stopped are incomplete: the order keeps its old ones and its
        // lock, at the closing stage, for the recovery of purchase orders.
        LockDati(QStringLiteral("2"), QString(), 0, 0, nuovo, true, msLocTesAcq, QStringLiteral("Il movimento"),
                 detentore, gestione, varie);
        AggiungiErroreCreaz(0, QStringLiteral("Acquisto n.rif ") + QString::number(mlNumRifAcq) +
                                   QStringLiteral(" anno ") + QString::number(miAnnoTesAcq) +
                                   QStringLiteral(" totali non calcolati: ") + piede.osErrori.trimmed());
        obEsci = true;
        recs().ChiudiRs(msRAcqTes);
        if (goRsLock)
            goRsLock->ChiudiRs(msLocTesAcq);
        msLocTesAcq.clear();
        return;
    }
    IniziaTrans();
    try {
        // No message inside the transaction; a row another user changed or held undoes the
        // closing, which is done again when the quote's work is taken up.
        if (LockDati(QStringLiteral("2"), QString(), 0, 0, nuovo, false, msLocTesAcq, QStringLiteral("Il movimento"),
                     detentore, gestione, varie) != EsitoLock::Preso &&
            erroreLock() != 0)
            throw VbError(erroreLock(), UltimoErroreLock().descrizione);
        scDbRs &r = recs();
        r.ModificaRec(msRAcqTes);
        r.ScriviCampo(msRAcqTes, QStringLiteral("TotMerce"), piede.odTotMerce);
        r.ScriviCampo(msRAcqTes, QStringLiteral("TotSpese"), piede.odTotSpese);
        r.ScriviCampo(msRAcqTes, QStringLiteral("TotIva"), piede.odTotIva);
        r.ScriviCampo(msRAcqTes, QStringLiteral("TotDocum"), piede.odTotFattura);
        r.ScriviCampo(msRAcqTes, QStringLiteral("TotImpon"), piede.odTotImponibile);
        r.AggiornaRec(msRAcqTes);
        SbloccaDatiCerto(msLocTesAcq, msTipoLockAcq, miAnnoTesAcq, mlNumRifAcq);
        ConfermaTrans();
    } catch (...) {
        annulla();
        recs().ChiudiRs(msRAcqTes);
        if (goRsLock && !msLocTesAcq.isEmpty())
            goRsLock->ChiudiRs(msLocTesAcq);
        msLocTesAcq.clear();
        throw;
    }
    recs().ChiudiRs(msRAcqTes);
}

void scCreaAcq::chiudiAcqRimasti()
{
    scDbRs &r = recs();
    const QString k = r.ApriRs(DbConn, gsNomeConn, QString(),
                               QStringLiteral("Select Anno, NumReg, Utente from LockGest Where Tipo = ") +
                                   UtilLib.SqlVal(msTipoLockAcq, 8) + QStringLiteral(" And Gestione = ") +
                                   UtilLib.SqlVal(QStringLiteral("5"), 8) + QStringLiteral(" And PadreTipo = ") +
                                   UtilLib.SqlVal(QStringLiteral("P"), 8) + QStringLiteral(" And PadreAnno = ") +
                                   UtilLib.SqlVal(oiAnnoPrev, 2) + QStringLiteral(" And PadreNumReg = ") +
                                   UtilLib.SqlVal(olNumRifPrev, 3) + QStringLiteral(" Order by Anno, NumReg"),
                               Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    QList<std::pair<int16_t, int32_t>> ordini;
    for (; !r.FineRs(k); r.ProssimoRec(k))
        if (uguali(r.LeggiCampo(k, QStringLiteral("Utente")).text(), utente()))
            ordini.append({r.LeggiCampo(k, QStringLiteral("Anno")).toInteger(),
                           r.LeggiCampo(k, QStringLiteral("NumReg")).toLong()});
    r.ChiudiRs(k);
    for (const auto &[anno, num] : ordini) {
        miAnnoTesAcq = anno;
        mlNumRifAcq = num;
        if (!prendiLock())
            return;
        msRAcqTes = r.ApriRs(DbConn, gsNomeConn, msRAcqTes,
                             QStringLiteral("Select * from ") + msTabTesta + QStringLiteral(" Where Anno = ") +
                                 UtilLib.SqlVal(anno, 2) + QStringLiteral(" And NumRif = ") + UtilLib.SqlVal(num, 3));
        // An order that got no line before the stop has no totals to write: the resumed run finds
        // it again for the lines it still has to buy, or removes it.
        const QString k = r.ApriRs(DbConn, gsNomeConn, QString(),
                                   DbConn.SqlPrimaRiga(gsNomeConn, QStringLiteral("Select RigLiv from ") + msTabDett +
                                                                       QStringLiteral(" Where Anno = ") +
                                                                       UtilLib.SqlVal(anno, 2) +
                                                                       QStringLiteral(" And NumRif = ") +
                                                                       UtilLib.SqlVal(num, 3)),
                                   Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const bool senzaRighe = r.RsVuoto(k);
        r.ChiudiRs(k);
        const bool senzaTestata = r.RsVuoto(msRAcqTes);
        if (senzaTestata || senzaRighe) {
            r.ChiudiRs(msRAcqTes);
            if (senzaTestata) {
                SbloccaDatiCerto(msLocTesAcq, msTipoLockAcq, anno, num);
                continue;
            }
            // It keeps its lock row until a line is added to it or it is removed: let go now, a stop
            // before either would leave it empty with nothing to tell a later recovery that it was
            // this run's own. Only the recordset holding it is let go: the search for a compatible
            // order takes the lock again, as this quote's creation's.
            mAcqSenzaRighe.append({anno, num});
            if (goRsLock)
                goRsLock->ChiudiRs(msLocTesAcq);
            msLocTesAcq.clear();
            continue;
        }
        ChiudiAcq();
        if (obEsci)
            return;
    }
}

void scCreaAcq::togliAcqSenzaRighe()
{
    for (const auto &[anno, num] : mAcqSenzaRighe) {
        const ParametriSql chiave{UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3)};
        const QString dove = QStringLiteral(" WHERE Anno = ? AND NumRif = ?");
        // This quote's creation's lock on it, which it keeps until then.
        const QString propria = QStringLiteral(" WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND Gestione = '5' AND "
                                               "PadreTipo = 'P' AND PadreAnno = ? AND PadreNumReg = ? AND "
                                               "UPPER(Utente) = UPPER(?)");
        const ParametriSql chiaveLock{UtilLib.SqlPar(msTipoLockAcq, 8), UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3),
                                      UtilLib.SqlPar(oiAnnoPrev, 2),    UtilLib.SqlPar(olNumRifPrev, 3),
                                      UtilLib.SqlPar(utente(), 8)};
        // Only while it is still without a line and nobody else holds it; its lock row goes with it.
        InTransazione([&] {
            scDbRs rs;
            ParametriSql parametri{UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3), UtilLib.SqlPar(msTipoLockAcq, 8),
                                   UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3)};
            parametri.insert(parametri.end(), chiaveLock.begin(), chiaveLock.end());
            const QString k = rs.ApriRsPar(
                DbConn, gsNomeConn, QString(),
                QStringLiteral("SELECT (SELECT COUNT(*) FROM ") + msTabDett + dove +
                    QStringLiteral(") + (SELECT COUNT(*) FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ?)"
                                   " - (SELECT COUNT(*) FROM LockGest") +
                    propria + QStringLiteral(") AS Altro"),
                parametri, TipoRs::SolaLettura);
            const bool vuoto = UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("Altro"))) == 0;
            rs.ChiudiRs(k);
            if (!vuoto)
                return;
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM ") + msTabSpese + dove, chiave);
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM ") + msTabTesta + dove, chiave);
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM LockGest") + propria, chiaveLock);
        });
    }
    mAcqSenzaRighe.clear();
}
