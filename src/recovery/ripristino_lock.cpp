#include "recovery/ripristino_lock.h"

#include "commitments/com_lock.h"
#include "common/frm_standard.h"
#include "fulfilment/frame/errori_run.h"
#include "movements/salva_movimento.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "recovery/run_in_vita.h"
#include "startup/frm_in_elab.h"
#include "startup/frm_msg_com.h"

namespace {

int avviso(const QString &testo)
{
    return msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false,
                  600, Variant::missing(), 1, Variant::missing(), false);
}

}  // namespace

RipristinoLock::RipristinoLock(Famiglia f) : m_config(&configRipristino(f)) {}

RipristinoLock::~RipristinoLock() { SvuotaChiavi(); }

bool RipristinoLock::chiediPerAltroUtente()
{
    const QString io = menuClient().Utente();
    if (testoUguale(msUtenteLock, io))
        return true;
    // Another user's work is finished or undone only when the user knowingly takes it over:
    // the step then acts for the lock's owner, whose run it was.
    const QString testo = QStringLiteral("Il blocco è dell'utente ") + msUtenteLock + QStringLiteral("\r\n") +
                          QStringLiteral("Accertarsi che non stia lavorando e proseguire per suo conto?");
    return msgCom(testo, QStringLiteral("&Sì"), Variant(QStringLiteral("&No")), Variant::missing(), Variant::missing(),
                  80, false, 600, Variant::missing(), 2, Variant::missing(), false) == 1;
}

std::optional<RipristinoLock::ChiaveLock> RipristinoLock::lockDellaRiga() const
{
    // A lock of another kind is listed on its own under its order's number: its own year and
    // number are those of its child cells.
    if (!testoUguale(msTipoLock, config().tipoLock))
        return std::nullopt;
    return ChiaveLock{msTipoLock, UtilLib.ValInt(Variant(cella(ColonneElenco::Anno)), true, true),
                      UtilLib.ValLng(Variant(cella(config().colNumero)), true)};
}

std::optional<RipristinoLock::ChiaveLock> RipristinoLock::lockDelMovimento() const
{
    if (cella(ColonneElenco::TipoMov).isEmpty())
        return std::nullopt;
    return ChiaveLock{cella(ColonneElenco::TipoMov), UtilLib.ValInt(Variant(cella(ColonneElenco::AnnoMov)), true, true),
                      UtilLib.ValLng(Variant(cella(ColonneElenco::Mov)), true)};
}

bool RipristinoLock::rigaInVita()
{
    // The list is a picture taken when the window opened: the lock, or its child, may since
    // have been taken by a run that is alive. Work in progress is never recovered.
    QString utente;
    const auto riga = lockDellaRiga();
    const auto mov = lockDelMovimento();
    const bool vivo = (riga && LockInVita(riga->tipo, riga->anno, riga->numero, utente)) ||
                      (mov && LockInVita(mov->tipo, mov->anno, mov->numero, utente));
    if (vivo)
        avviso(MsgLockInVita(utente));
    return vivo;
}

bool RipristinoLock::prendiLock(const QString &tipo, int16_t anno, int32_t numero, QString *varieLetta)
{
    QString utente;
    for (int giro = 0; giro < 10; ++giro) {
        scDbRs rs;
        const QString k = rs.ApriRsPar(
            DbConn, gsNomeConn, QString(),
            QStringLiteral("Select Utente, Gestione, Varie from LockGest Where Tipo = ? AND Anno = ? AND NumReg = ?"),
            {UtilLib.SqlPar(tipo, 8), UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(numero, 3)}, TipoRs::SolaLettura);
        if (rs.RsVuoto(k))
            return true;  // released meanwhile: the step's re-read tells the user
        utente = rs.LeggiCampo(k, QStringLiteral("Utente")).text();
        const QString gestione = rs.LeggiCampo(k, QStringLiteral("Gestione")).text();
        const Variant comeLetta = rs.LeggiCampo(k, QStringLiteral("Varie"));
        const QString varie = comeLetta.text();
        rs.ChiudiRs(k);
        if (RunDelLockInVita({tipo, anno, numero, utente, gestione, varie}))
            break;
        if (RivendicaLock(tipo, anno, numero, varie)) {
            m_lockPresi.append({{tipo, anno, numero}, comeLetta});
            if (varieLetta)
                *varieLetta = varie;
            return true;
        }
        // Rewritten since the read: most likely claimed by another window, whose run the next
        // read finds alive.
    }
    avviso(MsgLockInVita(utente));
    return false;
}

void RipristinoLock::restituisciLockPresi()
{
    const QList<LockPreso> presi = std::exchange(m_lockPresi, {});
    for (const LockPreso &l : presi)
        RestituisciLock(l.chiave.tipo, l.chiave.anno, l.chiave.numero, l.varieLetta);
}

bool RipristinoLock::prendiLockRiga()
{
    // Two windows may list the same lock left behind: the first to claim it marks it with its
    // own liveness, so that the other finds it in progress and leaves it alone; when the claim's
    // mark dies with the work unfinished, the lock is left behind again for whoever comes next.
    if (const auto riga = lockDellaRiga()) {
        QString varie;
        if (!prendiLock(riga->tipo, riga->anno, riga->numero, &varie))
            return false;
        msVarieLockPreso = varie;
    }
    const auto mov = lockDelMovimento();
    return !mov || prendiLock(mov->tipo, mov->anno, mov->numero, nullptr);
}

EsitoElabora RipristinoLock::Elabora(const CelleRiga &celle)
{
    // The mark lives exactly as long as the work on this row, however it ends.
    struct FineRiga {
        RipristinoLock &r;
        ~FineRiga()
        {
            r.msVarieLockPreso.reset();
            r.m_marcaRiga.reset();
        }
    } fine{*this};
    try {
        msVarieLockPreso.reset();
        m_lockPresi.clear();
        // Taken first, so that this window tells another window's claim from its own.
        m_marcaRiga = std::make_unique<MarcaLockRun>(gsNomeConn, true);
        mbAvanzElab = false;
        ImpostaRiga(celle);
        goInElabMov().ImpostaFrm(FrmInElab::istanza());
        msGestione = cella(ColonneElenco::Gestione);
        miNonEseguito = 0;
        SvuotaChiavi();
        msStato = cella(config().colStato);
        msStatoMov = cella(ColonneElenco::StatoMov);
        msTipoLock = cella(ColonneElenco::Tipo);
        msUtenteLock = cella(ColonneElenco::Utente);

        if (rigaInVita()) {
            miNonEseguito = 1;
            return EsitoElabora::NonEseguito;
        }
        const Passo passo = ScegliPasso();
        if (passo == Passo::Nessuno) {
            // Nothing was done, so nothing may look done: the lock stays and so does its row.
            avviso(QStringLiteral("Per questo blocco non è previsto alcun ripristino") + QStringLiteral("\r\n") +
                   QStringLiteral("Gestione ") + msGestione + QStringLiteral(" - Stato ") + msStato);
            miNonEseguito = 1;
            return EsitoElabora::NonEseguito;
        }
        if (!chiediPerAltroUtente() || !prendiLockRiga()) {
            miNonEseguito = 1;
            restituisciLockPresi();
            return EsitoElabora::NonEseguito;
        }
        EseguiPasso(*this, passo);
        if (passo == Passo::DocCreaDuplicazione)
            avviso(config().msgDuplicazione + QStringLiteral("\r\n") + QStringLiteral("Anno ") +
                   QString::number(miAnnoDoc) + QStringLiteral(" Numero ") + QString::number(mlNumDoc));
        if (miNonEseguito == 1) {
            // Refused: nothing of the row was done, and its locks read as they did before.
            restituisciLockPresi();
            return EsitoElabora::NonEseguito;
        }
        // The row leaves the list only once what the step committed is on disk: a wait that
        // fails is reported as the step's error, and the row stays for a later try.
        m_marcaRiga->Termina();
        goInElabMov().Termina(true);
        return EsitoElabora::Eseguito;
    } catch (...) {
        Clessidra(false);
        if (mbAvanzElab)
            goInElabMov().Termina(true);
        // The wait for the disk before the message may fail (the connection lost): that failure,
        // which carries its cause, is then what the user is told.
        MostraErroriRun([] { MsgErrfrm(); }, [](const VbError &) {});
        return EsitoElabora::Errore;
    }
}

bool RipristinoLock::SbloccaAppoggioEDocDaElab(const QString &psUtente)
{
    return ::SbloccaAppoggioEDocDaElab(config(), psUtente);
}
