#include "commitments/com_lock.h"

#include "platform/db/dbconn.h"
#include "platform/db/vita_esecuzione.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"

std::unique_ptr<scDbRs> goRsLock;

namespace {
// The mark of the run under way in this program that marks its locks; empty when none.
QString gsMarcaRunInCorso;
// The mark of the recovery under way in this program, with which it claims locks; empty when none.
QString gsMarcaRecuperoInCorso;
}  // namespace

MarcaLockRun::MarcaLockRun(const QString &psNomeConn, bool pbRecupero)
    : m_marca(std::make_unique<MarcaEsecuzione>(psNomeConn)), m_precedente(gsMarcaRunInCorso),
      m_recupero(pbRecupero), m_recuperoPrecedente(gsMarcaRecuperoInCorso)
{
    m_senzaAttesa = std::make_unique<CommitSenzaAttesa>(psNomeConn, true);
    gsMarcaRunInCorso = m_marca->testo();
    if (m_recupero)
        gsMarcaRecuperoInCorso = m_marca->testo();
}

MarcaLockRun::~MarcaLockRun()
{
    if (m_senzaAttesa) {
        try {
            Termina();
        } catch (const VbError &e) {
            // The run had nothing left to tell the user, and so no other way to tell this: what
            // it did may be lost although it ended. What it left behind is recovered as any
            // interrupted run's once the mark is gone.
            try {
                MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())));
            } catch (...) {
            }
        }
    }
    gsMarcaRunInCorso = m_precedente;
    if (m_recupero)
        gsMarcaRecuperoInCorso = m_recuperoPrecedente;
}

const QString &MarcaLockRun::testo() const { return m_marca->testo(); }

void MarcaLockRun::Termina()
{
    if (!m_senzaAttesa)
        return;
    const std::unique_ptr<CommitSenzaAttesa> senzaAttesa = std::move(m_senzaAttesa);
    senzaAttesa->Fine();
}

bool MarcaDelRecuperoInCorso(const QString &psVarie)
{
    return !gsMarcaRecuperoInCorso.isEmpty() && MarcaDelTesto(psVarie) == gsMarcaRecuperoInCorso;
}

bool MarcaDelRunInCorso(const QString &psVarie)
{
    return !gsMarcaRunInCorso.isEmpty() && MarcaDelTesto(psVarie) == gsMarcaRunInCorso;
}

bool RivendicaLock(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const QString &psVarieLetta)
{
    if (gsMarcaRecuperoInCorso.isEmpty())
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Nessun ripristino in corso a cui assegnare il blocco"));
    // The row's own text stays whole before the mark: whoever reads it stops at the separator.
    const QString nuova = TestoConMarca(TestoSenzaMarca(psVarieLetta), gsMarcaRecuperoInCorso);
    ParametriSql par{UtilLib.SqlPar(nuova, 8), UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2),
                     UtilLib.SqlPar(plNumReg, 3)};
    QString sql = QStringLiteral("UPDATE LockGest SET Varie = ? WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND ");
    if (psVarieLetta.isEmpty()) {
        // An empty Varie reads the same as a Null one.
        sql += QStringLiteral("(Varie IS NULL OR Varie = '')");
    } else {
        sql += QStringLiteral("Varie = ?");
        par.push_back(UtilLib.SqlPar(psVarieLetta, 8));
    }
    DbConn.EseguiSqlPar(gsNomeConn, sql, par);
    return DbConn.RigheModificate(gsNomeConn) == 1;
}

void RestituisciLock(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const Variant &pvVarieLetta)
{
    if (gsMarcaRecuperoInCorso.isEmpty())
        return;
    const QString presa = TestoConMarca(TestoSenzaMarca(pvVarieLetta.text()), gsMarcaRecuperoInCorso);
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("UPDATE LockGest SET Varie = ? WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND Varie = ?"),
                        {UtilLib.SqlPar(pvVarieLetta, 8), UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3),
                         UtilLib.SqlPar(presa, 8)});
}

QString VarieConMarca(const QString &psTesto) { return TestoConMarca(psTesto, gsMarcaRunInCorso); }

scDbRs &CreaRsLock()
{
    if (!goRsLock)
        goRsLock = std::make_unique<scDbRs>();
    return *goRsLock;
}

QString UtilityGestione(const QString &psGestione)
{
    const QString g = psGestione.trimmed().toUpper();
    if (g == QLatin1String("M"))
        return QStringLiteral("Movimenti Interrotti");
    if (g == QLatin1String("D"))
        return QStringLiteral("DDT Interrotti");
    if (g == QLatin1String("F"))
        return QStringLiteral("Fatture Interrotte");
    if (g == QLatin1String("O"))
        return QStringLiteral("Ordini Vendita Interrotti");
    if (g == QLatin1String("A"))
        return QStringLiteral("Ordini Acquisto Interrotti");
    if (g == QLatin1String("P"))
        return QStringLiteral("Preventivi Interrotti");
    if (g == QLatin1String("E") || g == QLatin1String("0"))
        return QStringLiteral("Evasione Ddt in fattura: Interrotta");
    if (g == QLatin1String("1"))
        return QStringLiteral("Ripristino Ddt da stampa: Interrotto");
    if (g == QLatin1String("C"))
        return QStringLiteral("Prima Nota Interrotti");
    return {};  // this system's own fulfilment runs and unknown codes name no utility
}

namespace {

bool leggiMarcaLock(const QString &psTipo, int16_t piAnno, int32_t plNumReg, QString *psUtente, QString &marca);

void mostraLockInUso(const QString &descr, int16_t anno, int32_t numReg, const QString &utente,
                     const QString &gestione)
{
    const QString a = QStringLiteral("\r\n");
    const QString testo = descr + QStringLiteral(" (anno: ") + QString::number(anno) + QStringLiteral(" - Num.: ") +
                          QString::number(numReg) + QStringLiteral(") è in uso da:") + a + utente + a +
                          QStringLiteral("Impossibile effettuare variazioni") + a +
                          QStringLiteral("Se nessuno lo sta usando sbloccare con l'utility: ") + a +
                          QStringLiteral("Gestione ") + UtilityGestione(gestione);
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600);
}

// The error of LockDati's last call, for UltimoErroreLock.
ErroreCorrente gUltimoErroreLock;

}  // namespace

ErroreCorrente UltimoErroreLock() { return gUltimoErroreLock; }

bool LockFallitoSenzaDetentore(int16_t esito, const QString &psUtente)
{
    return esito == EsitoLock::Duplicato && psUtente.trimmed().isEmpty();
}

int16_t LockDati(const QString &psStato, const QString &psTipo, int16_t piAnno, int32_t plNumReg, bool &pbNuovo,
                 bool pbMessaggi, QString &psRecLock, const QString &psDescr, QString &psUtente,
                 QString &psGestione, QString &psVarie, bool pbSoloTest, const QString &psPadreTipo,
                 int16_t piPadreAnno, int32_t plPadreNumReg, int16_t /*piAccettaPropri*/, QString *psStatoLetto,
                 const QString &psMarcaEsecuzione)
{
    gUltimoErroreLock = {};
    if (pbSoloTest)
        pbNuovo = true;
    psUtente.clear();
    psVarie.clear();
    if (psStatoLetto)
        psStatoLetto->clear();
    scDbRs &rs = CreaRsLock();
    int16_t esito = EsitoLock::InUso;
    try {
        if (!pbNuovo) {
            rs.ModificaRec(psRecLock);
            rs.ScriviCampo(psRecLock, QStringLiteral("Stato"), psStato);
            rs.AggiornaRec(psRecLock);
            esito = EsitoLock::Preso;
        } else {
            // The key bound: one text for every lock, prepared once.
            psRecLock = rs.ApriRsPar(DbConn, gsNomeConn, psRecLock,
                                     QStringLiteral("Select * from LockGest Where Tipo = ? AND Anno = ? AND NumReg = ?"),
                                     {UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3)},
                                     TipoRs::Modificabile);
            if (rs.RsVuoto(psRecLock)) {
                if (pbSoloTest) {
                    esito = EsitoLock::Assente;
                } else {
                    rs.NuovoRec(psRecLock);
                    rs.ScriviCampo(psRecLock, QStringLiteral("Tipo"), psTipo);
                    rs.ScriviCampo(psRecLock, QStringLiteral("Anno"), piAnno);
                    rs.ScriviCampo(psRecLock, QStringLiteral("NumReg"), plNumReg);
                    rs.ScriviCampo(psRecLock, QStringLiteral("Utente"), menuClient().Utente());
                    rs.ScriviCampo(psRecLock, QStringLiteral("Stato"), psStato);
                    rs.ScriviCampo(psRecLock, QStringLiteral("Ora"), VbDate::now());
                    rs.ScriviCampo(psRecLock, QStringLiteral("Gestione"), psGestione);
                    const QString &marca = psMarcaEsecuzione.isEmpty() ? gsMarcaRunInCorso : psMarcaEsecuzione;
                    rs.ScriviCampo(psRecLock, QStringLiteral("Varie"), marca.isEmpty() ? psVarie : marca);
                    rs.ScriviCampo(psRecLock, QStringLiteral("PadreTipo"), psPadreTipo);
                    rs.ScriviCampo(psRecLock, QStringLiteral("PadreAnno"), piPadreAnno);
                    rs.ScriviCampo(psRecLock, QStringLiteral("PadreNumReg"), plPadreNumReg);
                    rs.AggiornaRec(psRecLock);
                    rs.VaiUltModif(psRecLock);
                    esito = EsitoLock::Preso;
                }
            } else {
                psUtente = rs.LeggiCampo(psRecLock, QStringLiteral("Utente")).text();
                psVarie = rs.LeggiCampo(psRecLock, QStringLiteral("Varie")).text();
                if (psStatoLetto)
                    *psStatoLetto = rs.LeggiCampo(psRecLock, QStringLiteral("Stato")).text();
                psGestione = rs.LeggiCampo(psRecLock, QStringLiteral("Gestione")).text();
                if (pbSoloTest)
                    esito = EsitoLock::Preso;
                else if (pbMessaggi)
                    mostraLockInUso(psDescr, piAnno, plNumReg, psUtente, psGestione);
            }
        }
    } catch (const VbError &e) {
        esito = EsitoLock::Errore;
        gUltimoErroreLock = ErroreCorrente::da(e);
        const long numero = UtilLib.NumErrore(e.numero());
        if (numero == ErrNum::DuplicateKey || numero == ErrNum::ServerCallFailed) {
            esito = EsitoLock::Duplicato;
            // Another user inserted the row between the test and this insert: the row is read
            // again for its holder, whom the caller names to the user. An advance rewrites a row
            // already held, and a take whose row is still nobody's failed for a cause of its
            // own: the record is not in use, and the message says what failed instead.
            bool tenuto = false;
            if (pbNuovo)
                ErroriIgnorati()([&] { tenuto = leggiMarcaLock(psTipo, piAnno, plNumReg, &psUtente, psVarie); });
            if (!tenuto)
                psUtente.clear();
            if (pbMessaggi && tenuto && !psUtente.trimmed().isEmpty())
                MsgBox(psDescr + QStringLiteral(" è in uso") + QStringLiteral("\r\n") +
                           QStringLiteral("Impossibile effettuare variazioni"),
                       MsgBoxStile::Critico | MsgBoxStile::Ok);
            else if (pbMessaggi)
                MsgErrore(e.descrizione(), int32_t(numero), QString(), QString());
        } else if (pbMessaggi) {
            MsgErrore(e.descrizione(), int32_t(numero), QString(), QString());
        }
    }
    return esito;
}

void SbloccaDati(QString &psRecLock, bool pbChiudi)
{
    if (!goRsLock) {
        if (pbChiudi)
            psRecLock.clear();
        return;
    }
    ErroriIgnorati ignora;
    ignora([&] { goRsLock->CancellaRec(psRecLock); });
    if (pbChiudi) {
        ignora([&] { goRsLock->ChiudiRs(psRecLock); });
        psRecLock.clear();
    }
}

void SbloccaDatiCerto(QString &psRecLock, const QString &psTipo, int16_t piAnno, int32_t plNumReg)
{
    if (!psRecLock.isEmpty())
        SbloccaDati(psRecLock, true);
    DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ?"),
                        {UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3)});
}

namespace {

// The lock's user and liveness mark; false when there is no such lock.
bool leggiMarcaLock(const QString &psTipo, int16_t piAnno, int32_t plNumReg, QString *psUtente, QString &marca)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("Select Utente, Varie from LockGest Where Tipo = ? AND Anno = ? AND "
                                                  "NumReg = ?"),
                                   {UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3)},
                                   TipoRs::SolaLettura);
    if (rs.RsVuoto(k))
        return false;
    if (psUtente)
        *psUtente = rs.LeggiCampo(k, QStringLiteral("Utente")).text();
    marca = rs.LeggiCampo(k, QStringLiteral("Varie")).text();
    rs.ChiudiRs(k);
    return true;
}

}  // namespace

VitaLock VitaLockDati(const QString &psTipo, int16_t piAnno, int32_t plNumReg, QString *psUtente)
{
    QString marca;
    if (!leggiMarcaLock(psTipo, piAnno, plNumReg, psUtente, marca))
        return VitaLock::Assente;
    for (int giro = 0; giro < 10; ++giro) {
        // A lock the recovery under way here claimed is the work left behind it is recovering.
        if (MarcaDelRecuperoInCorso(marca))
            return VitaLock::Finita;
        switch (StatoEsecuzione(gsNomeConn, marca)) {
        case VitaEsecuzione::Viva:
            return VitaLock::Viva;
        case VitaEsecuzione::Ignota:
            return VitaLock::Ignota;
        case VitaEsecuzione::Finita:
            break;
        }
        // Between the read and the question the run may have finished its work, released the
        // lock and ended. The lock is left behind only when it is still there, with the same
        // mark, now that its run is known to be gone (a run that has ended releases nothing).
        QString ancora;
        if (!leggiMarcaLock(psTipo, piAnno, plNumReg, psUtente, ancora))
            return VitaLock::Assente;
        if (ancora == marca)
            return VitaLock::Finita;
        marca = ancora;  // taken again meanwhile: ask about the run that holds it now
    }
    return VitaLock::Ignota;  // cannot tell: never taken for one left behind
}

bool EsisteLockTipo(int16_t piAnno, const QString &psTipo)
{
    QString sql = QStringLiteral("Select * from LockGest") + QStringLiteral(" Where Tipo = ") + UtilLib.SqlVal(psTipo, 8);
    if (piAnno > 0)
        sql += QStringLiteral(" and Anno = ") + UtilLib.SqlVal(piAnno, 2);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, false, int32_t(TipoRs::SolaLettura));
    return !rs.RsVuoto(k);
}

int32_t ProssimoNumReg(int16_t piAnno, const QString &psTabella, const QString &psCampo, bool /*pbContinua*/)
{
    // Every caller numbers by calendar year; the series switch is accepted and unused.
    const QString sql = DbConn.SqlPrimaRiga(gsNomeConn, QStringLiteral("Select ") + psCampo + QStringLiteral(" from ") +
                                                            psTabella + QStringLiteral(" where anno = ? order by ") +
                                                            psCampo + QStringLiteral(" DESC"));
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sql, {UtilLib.SqlPar(piAnno, 2)}, TipoRs::SolaLettura);
    int32_t numero = 1;
    if (!rs.RsVuoto(k))
        numero = rs.LeggiCampo(k, psCampo).toLong() + 1;
    rs.ChiudiRs(k);
    return numero;
}
