// Settle-only closing: the current order's selected lines and levels closed without a document,
// their residual commitments released, all in one transaction. The order's lock row shows "5"
// once the closing has started and "6" with its commit, so a closing already committed is not
// run again.
#include "fulfilment/sales/eva_ord_ven_righe.h"

#include "commitments/com_lock.h"
#include "commitments/ord_eva_ut.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "platform/errors.h"
#include "programma/globals.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const Variant &a, const char *b) { return a.text().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

QString scEvaOrdVen::stadioLockOrd()
{
    if (msLocOrd.isEmpty() || !goRsLock || !goRsLock->Aperto(msLocOrd) || goRsLock->RsVuoto(msLocOrd))
        return QString();
    return goRsLock->LeggiCampo(msLocOrd, QStringLiteral("Stato")).text();
}

int16_t scEvaOrdVen::avanzaLockOrd(const char *psStato)
{
    // No window while the step's transaction may be open (it would hold the step's rows while the
    // user reads it): the failure is raised with the lock's own error, for the step to tell, and
    // a row another user changed or held is known as such.
    QString utente, gestione = QStringLiteral("M"), varie;
    bool nuovo = false;
    const int16_t esito = LockDati(QLatin1String(psStato), QString(), 0, 0, nuovo, false, msLocOrd,
                                   QStringLiteral("Il movimento"), utente, gestione, varie);
    if (esito != EsitoLock::Preso) {
        const ErroreCorrente err = UltimoErroreLock();
        throw VbError(err.numero != 0 ? err.numero : ErrNum::ServerCallFailed,
                      QStringLiteral("Impossibile aggiornare il lock dell'ordine: ") + err.descrizione);
    }
    return esito;
}

void scEvaOrdVen::EvadeDettSoloASaldo(bool &pbEsci)
{
    if (uguali(Variant(msOrdAperto), "S"))
        return;
    scDbRs &rs = recs();
    bool trans = false;
    try {
        msFase = QStringLiteral("Evasione dettagli solo a saldo");
        const QString sql = PrepSqlDett(0, false).text();
        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset della fattura");
        // Stage "6" is written with the closing's commit: the closing is done.
        if (stadioLockOrd() == QLatin1String("6"))
            return;
        msRSaldoDett = rs.ApriRs(DbConn, gsNomeConn, msRSaldoDett, sql);
        if (rs.RsVuoto(msRSaldoDett))
            return;
        avanzaLockOrd("5");
        IniziaTrans();
        trans = true;
        const QString &s = msRSaldoDett;
        const auto riga = [&](const char *c) { return rs.LeggiCampo(s, QLatin1String(c)); };
        const QString magazzino = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.MagazzProv")).text();
        const QString ivati = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.PrezziIvati")).text();
        // Closing a line settles it: every row this closing writes "E" counts for nothing in the
        // recompute any more, so it releases its whole residual, whatever the pick says (a row
        // picked for a quantity and not "a saldo" is closed all the same), and so does an
        // automatic run, which has no selection rows at all.
        const QString saldo = QStringLiteral("S");
        const auto rilascia = [&](const char *tab, const QString &liv1, const QString &liv2, double prima) {
            const QString t = QLatin1String(tab);
            // Counted in stock units through the row's factor, as the order posting and the
            // recompute count the row.
            AggProgrImpegni(true, riga("OrdVenDett.Anno").toInteger(), magazzino, riga("OrdVenDett.Articolo").text(), liv1,
                            liv2, rs.LeggiCampo(s, t + QStringLiteral(".Qta")),
                            rs.LeggiCampo(s, t + QStringLiteral(".QtaEvasa")), Variant(prima), Variant(0.0),
                            rs.LeggiCampo(s, t + QStringLiteral(".ValEuro")),
                            rs.LeggiCampo(s, t + QStringLiteral(".ValLire")), saldo, false, riga("TabIva.TipoIva").text(),
                            riga("TabIva.Aliquota"), ivati, riga("Articoli.ArtMag").text(), msCarScar, msMagCausaleDiBa,
                            msMagScaricoComp, false, false, rs.LeggiCampo(s, t + QStringLiteral(".FatCon")));
        };
        // A row closed before this closing (picked again) committed nothing any more: it is
        // closed again and releases nothing.
        const auto chiusa = [&](const QString &k, const char *tab) {
            return uguali(rs.LeggiCampo(k, QLatin1String(tab) + QStringLiteral(".StatoRiga")), "E");
        };
        const bool taglie = msGesTaglie == QLatin1String("S");
        QList<int32_t> chiuse;
        rs.PrimoRec(s);
        while (!rs.FineRs(s) && !pbEsci) {
            msFase = QStringLiteral("Evasione dettagli: Evasione dei dettagli Solo a Saldo");
            const bool livelli = taglie && !riga("OrdVenLiv.Livello1").text().isEmpty();
            if (livelli) {
                const int32_t chiave = riga("OrdVenLiv.RigLiv").toLong();
                while (!rs.FineRs(s) && riga("OrdVenLiv.RigLiv").toLong() == chiave) {
                    msRSaldoLivRil = ApriRilettLivRun(rs, msRSaldoLivRil, s, FamigliaOrdVen());
                    const double prima = rs.LeggiCampo(msRSaldoLivRil, QStringLiteral("OrdVenLiv.QtaEvasa")).toDouble();
                    const bool chiusoPrima = chiusa(msRSaldoLivRil, "OrdVenLiv");
                    rs.ModificaRec(msRSaldoLivRil);
                    rs.ScriviCampo(msRSaldoLivRil, QStringLiteral("OrdVenLiv.StatoRiga"), QStringLiteral("E"));
                    rs.AggiornaRec(msRSaldoLivRil);
                    if (!chiusoPrima)
                        rilascia("OrdVenLiv", riga("OrdVenLiv.Livello1").text(), riga("OrdVenLiv.Livello2").text(),
                                 prima);
                    rs.ProssimoRec(s);
                }
                if (rs.FineRs(s))
                    rs.UltimoRec(s);
                else
                    rs.PrecedenteRec(s);
            }
            msRSaldoDettRil = ApriRilettDettRun(rs, msRSaldoDettRil, s, FamigliaOrdVen());
            const double prima = rs.LeggiCampo(msRSaldoDettRil, QStringLiteral("OrdVenDett.QtaEvasa")).toDouble();
            const bool chiusaPrima = chiusa(msRSaldoDettRil, "OrdVenDett");
            rs.ModificaRec(msRSaldoDettRil);
            rs.ScriviCampo(msRSaldoDettRil, QStringLiteral("OrdVenDett.StatoRiga"), QStringLiteral("E"));
            rs.AggiornaRec(msRSaldoDettRil);
            if (!livelli && !chiusaPrima)
                rilascia("OrdVenDett", QString(), QString(), prima);
            ControllaDettaglioEvaso(msRSaldoDettRil, s, 0);
            chiuse << riga("OrdVenDett.RigLiv").toLong();
            rs.ChiudiRs(msRSaldoDettRil);
            rs.ProssimoRec(s);
        }
        avanzaLockOrd("6");
        ConfermaTrans();
        trans = false;
        // Committed: the lines are ones this run closed.
        for (const int32_t r : std::as_const(chiuse))
            mRigheChiuseDalRun.insert(r);
    } catch (const VbError &e) {
        const long numero = e.numero();
        const QString testo = e.descrizione();
        if (trans) {
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(); });
        }
        AggiungiErroreOrd(UtilLib.NumErrore(numero), testo);
        pbEsci = true;
    }
    ErroriIgnorati ignora;
    ignora([&] { rs.ChiudiRs(msRSaldoDettRil); });
}
