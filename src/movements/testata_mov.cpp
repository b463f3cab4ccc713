// The header of a new stock movement: its year, the next free number and its lock.

#include "commitments/com_lock.h"
#include "common/conti.h"
#include "movements/campi_mov.h"
#include "movements/salva_movimento.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "programma/globals.h"
#include "startup/transazioni.h"

using namespace mov;

namespace {
// Another user took the number: the next one is tried. Bounded, so that a table refusing
// every insert as a duplicate ends the attempt instead of turning for ever.
constexpr int kTentativiDuplicato = 100;
// A connection call that failed is tried again a few times.
constexpr int kTentativiConnessione = 10;

// Takes back an attempt at the header and its lock.
void annulla(bool &aperta)
{
    ErroriIgnorati err;
    if (aperta)
        err([] { AnnullaTrans(); });
    aperta = false;
}

// After the last attempt failed: the header recordset closed and the lock row let go of,
// without deleting it (when not taken, it is another's); both keys emptied.
void lascia(scDbRs &rs, QString &chiaveTes, QString &chiaveLock)
{
    ErroriIgnorati err;
    err([&] { rs.ChiudiRs(chiaveTes); });
    chiaveTes.clear();
    if (goRsLock && !chiaveLock.isEmpty())
        err([&] { goRsLock->ChiudiRs(chiaveLock); });
    chiaveLock.clear();
}
}  // namespace

bool CreaTestMovMag(const QString &gestione, int16_t annoPadre, const VbDate &dataReg, int32_t numPadre, scDbRs &rs,
                    int32_t &numReg, int16_t &anno, QString &utenteLock, QString &chiaveTes, const QString &causale,
                    const QString &magProv, const QString &magDest, const QString &gruppo, const QString &mastro,
                    const QString &conto, const QString &listino, const QString &moneta, const QString &tipoPadre,
                    const QString &fattDocumento, double cambio, const QString &preDoc, int32_t numDoc,
                    QString &chiaveLock, const Variant &dataDoc, const QString &numDocTesto, const QString &speseTesto)
{
    QString messaggio;
    ControllaDataStampa(dataReg, anno, messaggio);
    if (anno == 0) {
        // A header in year 0 would belong to no fiscal year: the date is refused, and said so.
        msgCom(messaggio.isEmpty() ? QStringLiteral("Data del movimento fuori dagli esercizi gestiti") : messaggio,
               QStringLiteral("&Ok"));
        return false;
    }
    const QString varie = QString::number(annoPadre) + QLatin1Char('-') + QString::number(numPadre);
    int tentativi = 0;
    for (;;) {
        ++tentativi;
        numReg = ProssimoNumReg(anno, QStringLiteral("MovMagTes"), QStringLiteral("numreg"), false);
        const auto sql = [&] {
            return QStringLiteral("select * from MovMagTes where") + QStringLiteral(" anno = ") + UtilLib.SqlVal(Variant(anno), 2)
                   + QStringLiteral(" and NumReg = ") + UtilLib.SqlVal(Variant(numReg), 3);
        };
        chiaveTes = rs.ApriRs(DbConn, gsNomeConn, chiaveTes, sql(), Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        while (!rs.RsVuoto(chiaveTes)) {
            ++numReg;
            rs.RiapriRs(chiaveTes, sql(), Variant(int32_t(TipoRs::Modificabile)));
        }
        rs.NuovoRec(chiaveTes);
        const auto scrivi = [&](const char *c, const Variant &v) { rs.ScriviCampo(chiaveTes, QString::fromLatin1(c), v); };
        scrivi("Anno", Variant(anno));
        scrivi("NumReg", Variant(numReg));
        scrivi("DataReg", UtilLib.ConvTipo(Variant(dataReg), 7));
        scrivi("FattDocumento", Variant(fattDocumento));
        if (!preDoc.isEmpty() || numDoc > 0 || !numDocTesto.isEmpty()) {
            scrivi("PreDoc", Variant(preDoc));
            scrivi("NumDoc", numDocTesto.isEmpty() ? Variant(numDoc) : Variant(UtilLib.ValLng(Variant(numDocTesto))));
            scrivi("DataDoc", dataDoc.isMissing() ? Variant(dataReg) : dataDoc);
        }
        scrivi("MagCausale", Variant(causale));
        scrivi("MagazzinoProv", Variant(magProv));
        scrivi("MagazzinoDest", Variant(magDest));
        scrivi("GruppoCliFor", Variant(gruppo));
        scrivi("MastroCliFor", Variant(mastro));
        scrivi("ContoCliFor", Variant(conto));
        scrivi("Listino", Variant(listino));
        scrivi("Moneta", Variant(moneta));
        scrivi("Cambio", Variant(cambio));
        scrivi("CambioDocOrig", Variant(0.0));
        scrivi("AutMan", Variant(QStringLiteral("A")));
        scrivi("Note", Variant(QString()));
        if (!speseTesto.isEmpty())
            scrivi("ImportoSpese", Variant(UtilLib.ValDbl(Variant(speseTesto))));
        // The header and its lock are one unit: a header without its lock would be a movement
        // that no lock lists and no window recovers. Messages wait until the transaction is
        // over, so that no user is kept waiting on it.
        bool aperta = false;
        int16_t esitoLock = EsitoLock::Errore;
        try {
            IniziaTrans();
            aperta = true;
            rs.AggiornaRec(chiaveTes);
            bool nuovo = true;
            QString gest = gestione;
            QString varieLetto = varie;
            esitoLock = LockDati(QStringLiteral("0"), QStringLiteral("M"), anno, numReg, nuovo, false, chiaveLock,
                                 QStringLiteral("Movimenti di magazzino"), utenteLock, gest, varieLetto, false, tipoPadre,
                                 annoPadre, numPadre, 0);
            if (esitoLock == EsitoLock::Preso) {
                // The lock routine leaves a new lock's Varie empty: the parent it belongs to is
                // written here, with the liveness of the run taking it. A purchase-order run of
                // picked lines holds no order lock, so the movement's own lock must tell that
                // its run is alive.
                goRsLock->ModificaRec(chiaveLock);
                goRsLock->ScriviCampo(chiaveLock, QStringLiteral("Varie"), Variant(VarieConMarca(varie)));
                goRsLock->AggiornaRec(chiaveLock);
                ConfermaTrans();
                break;
            }
        } catch (const VbError &e) {
            annulla(aperta);
            const long n = UtilLib.NumErrore(e.numero());
            if (n == ErrNum::DuplicateKey && tentativi < kTentativiDuplicato)
                continue;
            // A row another user changed or held meanwhile (the server's serialization failures
            // and deadlocks too): nothing of the attempt stays, and it starts again from the
            // next number read afresh.
            if ((n == ErrNum::ServerCallFailed || n == ErrNum::RowChanged || n == ErrNum::RowLocked) &&
                tentativi < kTentativiConnessione)
                continue;
            lascia(rs, chiaveTes, chiaveLock);
            throw;
        }
        annulla(aperta);
        // Refused as a duplicate or by a failed connection call, or by a row another user
        // changed or held: tried again like the header. Only a lock another user holds is "in uso".
        const long erroreLock = UtilLib.NumErrore(UltimoErroreLock().numero);
        const bool conflitto =
            esitoLock == EsitoLock::Errore && (erroreLock == ErrNum::RowChanged || erroreLock == ErrNum::RowLocked);
        if ((esitoLock == EsitoLock::Duplicato || conflitto) && tentativi < kTentativiConnessione)
            continue;
        // The lock was not taken (held by another, or refused): nothing of the movement stays.
        lascia(rs, chiaveTes, chiaveLock);
        MsgBox(QStringLiteral("Movimenti di magazzino") + QStringLiteral(" è in uso") + QStringLiteral("\r\n")
                   + QStringLiteral("Impossibile effettuare variazioni"),
               MsgBoxStile::Critico | MsgBoxStile::Ok);
        return false;
    }
    rs.VaiUltModif(chiaveTes);
    return true;
}
