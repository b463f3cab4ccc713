#include "documents/doc_app.h"

#include "commitments/com_lock.h"
#include "commitments/impegni.h"
#include "common/frm_standard.h"

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

namespace {

bool nomeAppoggio(const QString &tabella)
{
    return testoUguale(tabella.right(3), QStringLiteral("app"));
}

QString filtroDoc(int16_t anno, int32_t numRif, const QString &campoNumero = QStringLiteral("NumRif"))
{
    return QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND ") + campoNumero +
           QStringLiteral(" = ") + UtilLib.SqlVal(Variant(numRif), 3);
}

void annullaSeAperta(bool &aperta)
{
    if (!aperta)
        return;
    aperta = false;
    ErroriIgnorati ignora;
    ignora([] { AnnullaTrans(); });
}

}  // namespace

void CancRigheAppDoc(int16_t piAnno, int32_t plNumRif, const QString &psTabDett, const QString &psTabLiv,
                     bool pbVerifica)
{
    // Both names are checked before anything goes: a refused lines table must not leave the
    // document with its lines but without their levels.
    if (pbVerifica && (!nomeAppoggio(psTabLiv) || !nomeAppoggio(psTabDett))) {
        MsgBox(QStringLiteral("Nome File non valido"), MsgBoxStile::Ok);
        return;
    }
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + psTabLiv + filtroDoc(piAnno, plNumRif));
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + psTabDett + filtroDoc(piAnno, plNumRif));
}

int16_t CopiaDaAppDoc(int16_t piAnno, int32_t plNumRif, const QString &psTabApp, const QString &psTab,
                      bool /*pbTogliSeErrore*/, bool pbChiaveNumRif)
{
    const QString filtro = filtroDoc(piAnno, plNumRif, pbChiaveNumRif ? QStringLiteral("NumRif") : QStringLiteral("NumReg"));
    scDbRs rs;
    bool transazione = false;
    try {
        const QString origine = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("Select * from ") + psTabApp + filtro,
                                          Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (rs.RsVuoto(origine))
            return 0;

        // Old rows out and staged rows in as one unit, so that a copy that fails half way gives the
        // document its old rows back instead of leaving it with none.
        IniziaTrans();
        transazione = true;
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + psTab + filtro);
        const QString destinazione = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("Select * from ") + psTab + filtro,
                                               Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        const int32_t r = rs.TrasfTuttiRec(origine, destinazione, true, true, false);
        if (r != 0) {
            annullaSeAperta(transazione);
            msgCom(QStringLiteral("Errore ") + QString::number(UtilLib.NumErrore(-(long(r) + 100))) +
                       QStringLiteral(" nel trasferimento dati dall'archivio di appoggio") + QStringLiteral("\r\n") +
                       QStringLiteral("Verificare il problema ed usare il programma di ripristino"),
                   QStringLiteral("&Ok"));
            return 1;
        }
        ConfermaTrans();
        transazione = false;
        return 0;
    } catch (const VbError &e) {
        annullaSeAperta(transazione);
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())));
        return 1;
    }
}

namespace {

// Advances the document's lock to a stage; LockDati has told the user when it fails.
bool avanzaLock(const QString &stato, int16_t anno, int32_t numRif, QString &recLock)
{
    bool nuovo = false;
    QString utente, gestione, varie;
    return LockDati(stato, gsTipoDoc, anno, numRif, nuovo, true, recLock, QStringLiteral("Il movimento"), utente,
                    gestione, varie) == EsitoLock::Preso;
}

// What the posting routines give back when asked to stop at a row's first error: the error's
// number, which they have not shown.
constexpr int16_t ErroreFermaRiga = -2;

bool erroreImpegni(int16_t numero)
{
    if (numero != ErroreFermaRiga)
        MsgErrfrm(Variant(descrizioneErrore(numero)), Variant(int32_t(numero)));
    return false;
}

// The lock advanced to "8" and both tables copied as one unit. A lock at "8" of a plain copy then
// always has the copy made (and, until the caller drops them, every staged row beside it), while
// a move with the commitments never leaves a staged row beside its real one: the recovery tells
// the two saves apart by their rows (CopiaDaAppDocFatta) and finishes each as it began. Stopped
// before the end, the copy leaves the lock at the stage it had.
bool copiaConLock(int16_t anno, int32_t numRif, QString &recLock)
{
    bool transazione = false;
    try {
        IniziaTrans();
        transazione = true;
        const bool fatta = avanzaLock(QStringLiteral("8"), anno, numRif, recLock) &&
                           CopiaDaAppDoc(anno, numRif, gsTabDettApp, gsTabDett, true, true) == 0 &&
                           CopiaDaAppDoc(anno, numRif, gsTabLivApp, gsTabLiv, true, true) == 0;
        if (!fatta) {
            annullaSeAperta(transazione);
            return false;
        }
        ConfermaTrans();
        return true;
    } catch (const VbError &) {
        annullaSeAperta(transazione);
        throw;
    }
}

}  // namespace

bool AggiornaDocDaApp(int16_t piAnno, int32_t plNumRif, bool pbDisaggTesta, bool pbEsistente, QString &psRecLock,
                      bool pbAggImpegni, long *plErrore)
{
    long ignorato = 0;
    long &numeroErrore = plErrore ? *plErrore : ignorato;
    numeroErrore = 0;
    Clessidra(true);
    struct PuntatoreNormale {
        ~PuntatoreNormale() { Clessidra(false); }
    } puntatore;
    // The commitment routines open their recordsets here and leave them open under the keys
    // they return; whatever is left goes with this manager.
    scDbRs rs;
    try {
        QString chiaveTes, chiaveRigheLiv, chiaveRigheDett;
        // The first row that fails stops the posting with its own transaction rolled back, so every
        // row is either wholly done or wholly as it was; going on past a failed row would delete it
        // (or move it) with its commitment never taken off (or posted). The lock's stage then tells
        // the recovery where to resume.
        int16_t errore = ErroreFermaRiga;
        if (pbDisaggTesta) {
            if (!avanzaLock(QStringLiteral("I"), piAnno, plNumRif, psRecLock))
                return false;
            if ((numeroErrore = DisaggiornaImpegni(piAnno, plNumRif, rs, chiaveRigheLiv, QStringLiteral("L"), true,
                                                   chiaveTes, true, QStringLiteral("I"), errore)) != 0)
                return erroreImpegni(errore);
            if ((numeroErrore = DisaggiornaImpegni(piAnno, plNumRif, rs, chiaveRigheDett, QStringLiteral("D"), true,
                                                   chiaveTes, true, QStringLiteral("I"), errore)) != 0)
                return erroreImpegni(errore);
        } else if (pbEsistente) {
            if (!avanzaLock(QStringLiteral("B"), piAnno, plNumRif, psRecLock))
                return false;
            CancRigheAppDoc(piAnno, plNumRif, gsTabDett, gsTabLiv, false);
        }

        if (pbAggImpegni) {
            if (!avanzaLock(QStringLiteral("8"), piAnno, plNumRif, psRecLock))
                return false;
            for (const QString &tipo : {QStringLiteral("L"), QStringLiteral("D")}) {
                QString chiaveApp;
                if ((numeroErrore = AggiornaImpegni(piAnno, plNumRif, rs, tipo, true, chiaveTes, chiaveApp, true,
                                                    QStringLiteral("0"), errore)) != 0)
                    return erroreImpegni(errore);
            }
        } else if (!copiaConLock(piAnno, plNumRif, psRecLock)) {
            return false;
        }
        ErroriIgnorati ignora;
        for (const QString &k : {chiaveTes, chiaveRigheLiv, chiaveRigheDett})
            if (!k.isEmpty())
                ignora([&] { rs.ChiudiRs(k); });
        return true;
    } catch (const VbError &e) {
        numeroErrore = UtilLib.NumErrore(e.numero());
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())));
        return false;
    }
}

void ChiudiCopiaDaAppDoc(int16_t piAnno, int32_t plNumRif, QString &psRecLock, const QString &psTipoLock)
{
    bool transazione = false;
    try {
        IniziaTrans();
        transazione = true;
        CancRigheAppDoc(piAnno, plNumRif, gsTabDettApp, gsTabLivApp, true);
        SbloccaDatiCerto(psRecLock, psTipoLock, piAnno, plNumRif);
        ConfermaTrans();
    } catch (const VbError &) {
        annullaSeAperta(transazione);
        throw;
    }
}

bool CopiaDaAppDocFatta(int16_t piAnno, int32_t plNumRif)
{
    const auto gemelle = [&](const QString &app, const QString &reale, const QString &chiave) {
        QString uguali;
        for (const QString &c : chiave.split(QLatin1Char(',')))
            uguali += QStringLiteral(" AND r.%1 = a.%1").arg(c);
        return QStringLiteral("SELECT COUNT(*) AS Gemelle FROM %1 a WHERE a.Anno = %3 AND a.NumRif = %4 AND "
                              "EXISTS (SELECT 1 FROM %2 r WHERE r.Anno = a.Anno AND r.NumRif = a.NumRif%5)")
            .arg(app, reale, UtilLib.SqlVal(Variant(piAnno), 2), UtilLib.SqlVal(Variant(plNumRif), 3), uguali);
    };
    for (const QString &sql : {gemelle(gsTabDettApp, gsTabDett, QStringLiteral("RigLiv")),
                               gemelle(gsTabLivApp, gsTabLiv, QStringLiteral("RigLiv,Livello1,Livello2"))}) {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const bool trovate = !rs.FineRs(k) && UtilLib.ValLng(rs.LeggiCampo(k, QStringLiteral("Gemelle")), true) > 0;
        rs.ChiudiRs(k);
        if (trovate)
            return true;
    }
    return false;
}

bool SalvaCopiaDaAppDoc(int16_t piAnno, int32_t plNumRif, bool pbEsistente, QString &psRecLock, const QString &psTipoLock)
{
    if (!AggiornaDocDaApp(piAnno, plNumRif, false, pbEsistente, psRecLock, false))
        return false;
    ChiudiCopiaDaAppDoc(piAnno, plNumRif, psRecLock, psTipoLock);
    return true;
}

namespace {

// While a save from staging moves a document in, its level rows go before their lines: a level
// moved while its line is still staged is found by reading the staging lines as the lines.
struct LineeInAppoggio {
    QString dett = gsTabDett;
    LineeInAppoggio() { gsTabDett = gsTabDettApp; }
    ~LineeInAppoggio() { gsTabDett = dett; }
};

void togliImpegni(int16_t anno, int32_t numRif, const QString &tipo)
{
    scDbRs rs;
    QString righe, tes;
    int16_t errore = ErroreFermaRiga;
    const int32_t esito =
        DisaggiornaImpegni(anno, numRif, rs, righe, tipo, false, tes, true, QStringLiteral("I"), errore);
    ErroriIgnorati ignora;
    ignora([&] { rs.ChiudiTutti(); });
    if (esito != 0)
        throw VbError(esito, QStringLiteral("Impossibile togliere dagli impegni il documento %1/%2").arg(anno).arg(numRif));
}

}  // namespace

void TogliRigheDocConImpegni(int16_t piAnno, int32_t plNumRif)
{
    togliImpegni(piAnno, plNumRif, QStringLiteral("L"));
    {
        LineeInAppoggio appoggio;
        togliImpegni(piAnno, plNumRif, QStringLiteral("L"));
    }
    togliImpegni(piAnno, plNumRif, QStringLiteral("D"));
    CancRigheAppDoc(piAnno, plNumRif, gsTabDettApp, gsTabLivApp, true);
}

EsitoRipresaDoc RiprSalvaDocDaApp(const QString &psTipoLock, int16_t piAnno, int32_t plNumRif)
{
    QString chiave;
    // The lock row stays open in goRsLock only while this runs.
    const auto lascia = [&](EsitoRipresaDoc esito) {
        if (goRsLock && !chiave.isEmpty()) {
            ErroriIgnorati ignora;
            ignora([&] { goRsLock->ChiudiRs(chiave); });
        }
        chiave.clear();
        return esito;
    };
    try {
        bool nuovo = true;
        QString utente, gestione, varie, fase;
        const int16_t letto = LockDati(QStringLiteral("0"), psTipoLock, piAnno, plNumRif, nuovo, false, chiave,
                                       QStringLiteral("Il movimento"), utente, gestione, varie, true, {}, 0, 0, 0, &fase);
        if (letto == EsitoLock::Assente)
            return lascia(EsitoRipresaDoc::NessunLock);
        if (letto != EsitoLock::Preso)
            throw VbError(ErrNum::RowLocked,
                          QStringLiteral("Impossibile rileggere il blocco del documento %1/%2").arg(piAnno).arg(plNumRif));
        bool salvato = true;
        if (fase == QLatin1String("I"))
            salvato = AggiornaDocDaApp(piAnno, plNumRif, true, true, chiave, true);
        else if (fase == QLatin1String("8"))
            salvato = AggiornaDocDaApp(piAnno, plNumRif, false, false, chiave, true);
        else if (fase == QLatin1String("0"))
            CancRigheAppDoc(piAnno, plNumRif, gsTabDettApp, gsTabLivApp, true);
        else
            return lascia(EsitoRipresaDoc::FaseEstranea);
        if (!salvato)
            return lascia(EsitoRipresaDoc::NonRiuscito);
        SbloccaDatiCerto(chiave, psTipoLock, piAnno, plNumRif);
        return EsitoRipresaDoc::Fatto;
    } catch (const VbError &e) {
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())));
        return lascia(EsitoRipresaDoc::NonRiuscito);
    }
}
