// The re-reads a step makes of the locks it is about to act on. The list is a picture taken
// when the window opened: before acting, a step opens the lock row again, by its kind, program
// code, year and number, and holds it open under the member's key for its release. A row that
// is gone, or that no longer carries the user and stage the list showed (released and taken
// again by other work), is not the lock the user chose: the member says so and the step stops.
// Nor is a lock whose run is alive: a step never acts on work in progress.
#include "commitments/com_lock.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "recovery/ripristino_lock.h"
#include "recovery/run_in_vita.h"

namespace {

const QString MsgOrdineSbloccato = QStringLiteral("L'ordine è già stato sbloccato");
const QString MsgDdtSbloccato = QStringLiteral("Il Ddt è già stato sbloccato");
const QString MsgFatturaSbloccata = QStringLiteral("La fattura è già stata sbloccata");
const QString MsgMovimentoSbloccato = QStringLiteral("Il movimento è già stato sbloccato");

void avvisa(const QString &testo)
{
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           Variant::missing(), 1);
}

QString condAnnoNumero(int16_t anno, int32_t numero)
{
    return QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumReg = ") +
           UtilLib.SqlVal(Variant(numero), 3);
}

// Whether the run of the lock row current under the key is alive.
bool lettoInVita(scDbRs &rs, const QString &k)
{
    return RunDelLockInVita({rs.LeggiCampo(k, QStringLiteral("Tipo")).text(),
                             UtilLib.ValInt(rs.LeggiCampo(k, QStringLiteral("Anno")), true, true),
                             UtilLib.ValLng(rs.LeggiCampo(k, QStringLiteral("NumReg")), true),
                             rs.LeggiCampo(k, QStringLiteral("Utente")).text(),
                             rs.LeggiCampo(k, QStringLiteral("Gestione")).text(),
                             rs.LeggiCampo(k, QStringLiteral("Varie")).text()});
}

}  // namespace

bool RipristinoLock::rileggi(QString &chiave, const QString &tipo, const QString &psGestione,
                             const QString &condizioni, const QString &messaggio, const Attesa &attesa)
{
    if (!chiave.isEmpty())
        return true;
    const QString sql = QStringLiteral("Select * from LockGest") + QStringLiteral(" Where Tipo = ") +
                        UtilLib.SqlVal(Variant(tipo), 8) + QStringLiteral(" AND Gestione = ") +
                        UtilLib.SqlVal(Variant(psGestione), 8) + condizioni;
    scDbRs &rs = CreaRsLock();
    chiave = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::Modificabile)));
    bool stesso = !rs.RsVuoto(chiave);
    if (stesso) {
        stesso = testoUguale(rs.LeggiCampo(chiave, QStringLiteral("Utente")).text(), attesa.utente) &&
                 (!attesa.stato || testoUguale(rs.LeggiCampo(chiave, QStringLiteral("Stato")).text(), *attesa.stato));
    }
    // The lock may have been taken since by a run that is alive: that is work in progress.
    QString perche = messaggio;
    if (stesso && lettoInVita(rs, chiave)) {
        stesso = false;
        perche = MsgLockInVita(rs.LeggiCampo(chiave, QStringLiteral("Utente")).text());
    }
    if (stesso)
        return true;
    // Nothing of it is kept: a second call in the same step reads again and stops again.
    rs.ChiudiRs(chiave);
    chiave.clear();
    avvisa(perche);
    return false;
}

bool RipristinoLock::LockInVita(const QString &tipo, int16_t anno, int32_t numero, QString &utente) const
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select * from LockGest") + QStringLiteral(" Where Tipo = ") +
                                    UtilLib.SqlVal(Variant(tipo), 8) + condAnnoNumero(anno, numero),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool vivo = !rs.RsVuoto(k) && lettoInVita(rs, k);
    if (vivo)
        utente = rs.LeggiCampo(k, QStringLiteral("Utente")).text();
    rs.ChiudiRs(k);
    return vivo;
}

bool RipristinoLock::rileggiPadre(const QString &psGestione)
{
    if (!msRsLockPadre.isEmpty())
        return true;
    miAnnoPadre = UtilLib.ValInt(Variant(cella(ColonneElenco::Anno)), true, true);
    mlNumPadre = UtilLib.ValLng(Variant(cella(config().colNumero)), true);
    return rileggi(msRsLockPadre, config().tipoLock, psGestione, condAnnoNumero(miAnnoPadre, mlNumPadre),
                   config().msgPadreSbloccato, {cella(ColonneElenco::Utente), cella(config().colStato)});
}

bool RipristinoLock::rileggiFiglio(QString &chiave, const QString &tipo, const QString &psGestione, int16_t &anno,
                                   int32_t &numero, const QString &messaggio)
{
    if (!chiave.isEmpty())
        return true;
    anno = UtilLib.ValInt(Variant(cella(ColonneElenco::AnnoMov)), true, true);
    numero = UtilLib.ValLng(Variant(cella(ColonneElenco::Mov)), true);
    return rileggi(chiave, tipo, psGestione, condAnnoNumero(anno, numero), messaggio,
                   {cella(ColonneElenco::UtenteMov), cella(ColonneElenco::StatoMov)});
}

bool RipristinoLock::LeggiRecLockOrd(const QString &psGestione)
{
    if (config().famiglia != Famiglia::Preventivi)
        return rileggiPadre(psGestione);
    return rileggiFiglio(msRsLockOrd, QStringLiteral("O"), psGestione, miAnnoOrd, mlNumOrd, MsgOrdineSbloccato);
}

bool RipristinoLock::LeggiRecLockPre(const QString &psGestione) { return rileggiPadre(psGestione); }

bool RipristinoLock::LeggiRecLockDDT(const QString &psGestione)
{
    return rileggiFiglio(msRsLockDdt, QStringLiteral("D"), psGestione, miAnnoDdt, mlNumDdt, MsgDdtSbloccato);
}

bool RipristinoLock::LeggiRecLockFat(const QString &psGestione)
{
    return rileggiFiglio(msRsLockFat, QStringLiteral("F"), psGestione, miAnnoFat, mlNumFat, MsgFatturaSbloccata);
}

bool RipristinoLock::LeggiRecLockMMag(const QString &psGestione)
{
    int16_t anno = 0;
    int32_t numero = 0;
    return rileggiFiglio(msRsLockMov, QStringLiteral("M"), psGestione, anno, numero, MsgMovimentoSbloccato);
}

bool RipristinoLock::LeggiRecLockMMagRie(const QString &psGestione)
{
    if (!msRsLockMovRie.isEmpty())
        return true;
    QString condizioni = QStringLiteral(" AND PadreTipo = ") + UtilLib.SqlVal(Variant(config().tipoLock), 8) +
                         QStringLiteral(" AND PadreAnno = ") + UtilLib.SqlVal(Variant(miAnnoPadre), 2) +
                         QStringLiteral(" AND PadreNumReg = ") + UtilLib.SqlVal(Variant(mlNumPadre), 3);
    // The movement is found under the parent; when the row lists that very movement as its
    // child, it is the one, with the stage the list showed.
    Attesa attesa{cella(ColonneElenco::Utente), std::nullopt};
    if (testoUguale(cella(ColonneElenco::TipoMov), QStringLiteral("M"))) {
        condizioni += condAnnoNumero(UtilLib.ValInt(Variant(cella(ColonneElenco::AnnoMov)), true, true),
                                     UtilLib.ValLng(Variant(cella(ColonneElenco::Mov)), true));
        attesa = {cella(ColonneElenco::UtenteMov), cella(ColonneElenco::StatoMov)};
    }
    return rileggi(msRsLockMovRie, QStringLiteral("M"), psGestione, condizioni, MsgMovimentoSbloccato, attesa);
}

void RipristinoLock::SvuotaChiavi()
{
    for (QString *k : {&msRsLockPadre, &msRsLockOrd, &msRsLockDdt, &msRsLockFat, &msRsLockMov, &msRsLockMovRie}) {
        if (!k->isEmpty() && goRsLock)
            goRsLock->ChiudiRs(*k);
        k->clear();
    }
}
