#include "recovery/elenco_lock.h"

#include <algorithm>

#include "fulfilment/frame/appoggio_temp.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "recovery/descr_stati.h"
#include "recovery/run_in_vita.h"

namespace {

QString lit(const QString &t) { return UtilLib.SqlVal(Variant(t), 8); }

// Every part of the list selects the lock and its child as the two occurrences of LockGest,
// under the row's own year and number.
QString colonne(const QString &tipoRec, const QString &anno, const QString &numero)
{
    return QStringLiteral("Select '") + tipoRec + QStringLiteral("' AS TipoRec, ") + anno +
           QStringLiteral(" AS AnnoSbloc, ") + numero + QStringLiteral(" AS NumSbloc") +
           QStringLiteral(", LockGest.*, LockGestMov.*");
}

// The window's locks of one program code with each of their child locks.
QString parteConFigli(const ConfigRipristino &c, const QString &tipoRec, const QString &gestione,
                      const QString &condFiglio)
{
    return colonne(tipoRec, QStringLiteral("LockGest.Anno"), QStringLiteral("LockGest.NumReg")) +
           QStringLiteral(" FROM LockGest LEFT JOIN LockGest AS LockGestMov") +
           QStringLiteral(" ON LockGest.NumReg = LockGestMov.PadreNumReg") +
           QStringLiteral(" AND LockGest.Anno = LockGestMov.PadreAnno") +
           QStringLiteral(" AND LockGest.Tipo = LockGestMov.PadreTipo") + condFiglio +
           QStringLiteral(" Where LockGest.Gestione = ") + lit(gestione) + QStringLiteral(" AND LockGest.Tipo = ") +
           lit(c.tipoLock);
}

// The lock read as one occurrence of LockGest ("LockGest." or "LockGestMov."); the columns of
// an absent child read empty.
LockLetto leggiLock(scDbRs &rs, const QString &k, const QString &occorrenza)
{
    LockLetto l;
    l.tipo = rs.LeggiCampo(k, occorrenza + QStringLiteral("Tipo")).text();
    l.anno = UtilLib.ValInt(rs.LeggiCampo(k, occorrenza + QStringLiteral("Anno")), true, true);
    l.numReg = UtilLib.ValLng(rs.LeggiCampo(k, occorrenza + QStringLiteral("NumReg")), true);
    l.utente = rs.LeggiCampo(k, occorrenza + QStringLiteral("Utente")).text();
    l.stato = rs.LeggiCampo(k, occorrenza + QStringLiteral("Stato")).text();
    l.gestione = rs.LeggiCampo(k, occorrenza + QStringLiteral("Gestione")).text();
    l.varie = rs.LeggiCampo(k, occorrenza + QStringLiteral("Varie")).text();
    l.ora = rs.LeggiCampo(k, occorrenza + QStringLiteral("Ora"));
    return l;
}

bool inVita(const LockLetto &l)
{
    return RunDelLockInVita({l.tipo, l.anno, l.numReg, l.utente, l.gestione, l.varie});
}

// "dd/mm/yyyy hh:mm:ss" of a lock's time, however the engine hands the column back.
QString testoOra(const Variant &ora)
{
    if (ora.isDate())
        return ora.toDate().toDateTimeString();
    if (ora.isEmpty() || ora.isNull())
        return {};
    if (auto d = leggiData(ora.text()))
        return d->toDateTimeString();
    return ora.text();
}

bool apreRighe(scDbRs &rs, QString &chiave, const QString &sql)
{
    chiave = rs.ApriRs(DbConn, gsNomeConn, chiave, sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool righe = !rs.RsVuoto(chiave);
    rs.ChiudiRs(chiave);
    return righe;
}

}  // namespace

QStringList SqlElencoLock(const ConfigRipristino &c)
{
    // A quote run's purchase orders are not shown as the children of its quote lock: the
    // quote's own step resumes their creation.
    const QString senzaAcquisti = c.famiglia == Famiglia::Preventivi
                                      ? QStringLiteral(" And LockGestMov.Tipo <> ") + lit(QStringLiteral("A"))
                                      : QString();
    // A run's lock whose parent lock no longer exists (of the parent's own kind: a lock of
    // another kind under the same year and number is not its parent) is listed on its own,
    // under the parent's year and number, as its own child.
    const QString solitari =
        colonne(QStringLiteral("3"), QStringLiteral("LockGest.PadreAnno"), QStringLiteral("LockGest.PadreNumReg")) +
        QStringLiteral(" FROM LockGest LEFT JOIN LockGest AS LockGestMov") +
        QStringLiteral(" ON LockGest.NumReg = LockGestMov.NumReg") +
        QStringLiteral(" AND LockGest.Anno = LockGestMov.Anno") +
        QStringLiteral(" AND LockGest.Tipo = LockGestMov.Tipo") +
        QStringLiteral(" LEFT JOIN LockGest AS LockGestPrinc") +
        QStringLiteral(" ON LockGest.PadreNumReg = LockGestPrinc.NumReg") +
        QStringLiteral(" AND LockGest.PadreAnno = LockGestPrinc.Anno") +
        QStringLiteral(" AND LockGest.PadreTipo = LockGestPrinc.Tipo") + QStringLiteral(" Where LockGest.Gestione = ") +
        lit(c.gestEva) + QStringLiteral(" AND LockGest.PadreTipo = ") + lit(c.tipoLock) +
        QStringLiteral(" AND LockGest.Tipo <> ") + lit(c.tipoLock) + QStringLiteral(" AND LockGestPrinc.NumReg IS NULL");
    return {parteConFigli(c, QStringLiteral("1"), c.gestDoc, QString()),
            parteConFigli(c, QStringLiteral("2"), c.gestEva, senzaAcquisti), solitari};
}

std::vector<RigaElenco> LeggiElencoLock(const ConfigRipristino &c, scDbRs &rs, QString &chiave)
{
    // The three parts are read one after the other (they never share a row) and put in the
    // list's order here.
    std::vector<RigaElenco> righe;
    for (const QString &sql : SqlElencoLock(c)) {
        chiave = rs.ApriRs(DbConn, gsNomeConn, chiave, sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        while (!rs.FineRs(chiave)) {
            RigaElenco r;
            r.solitario = rs.LeggiCampo(chiave, QStringLiteral("TipoRec")).text() == QLatin1String("3");
            r.anno = UtilLib.ValInt(rs.LeggiCampo(chiave, QStringLiteral("AnnoSbloc")), true, true);
            r.numero = UtilLib.ValLng(rs.LeggiCampo(chiave, QStringLiteral("NumSbloc")), true);
            r.lock = leggiLock(rs, chiave, QStringLiteral("LockGest."));
            r.figlio = leggiLock(rs, chiave, QStringLiteral("LockGestMov."));
            r.conFiglio = !r.figlio.tipo.isEmpty();
            rs.ProssimoRec(chiave);
            // Work in progress is not work left behind.
            if (inVita(r.lock) || (r.conFiglio && inVita(r.figlio)))
                continue;
            righe.push_back(std::move(r));
        }
        rs.ChiudiRs(chiave);
    }
    auto chiaveOrdine = [](const RigaElenco &r) {
        return std::tuple(r.anno, r.numero, r.solitario, r.conFiglio, r.figlio.tipo.toUpper(), r.figlio.anno,
                          r.figlio.numReg);
    };
    std::stable_sort(righe.begin(), righe.end(), [&](const RigaElenco &a, const RigaElenco &b) {
        const int u = confrontaTesto(a.lock.utente, b.lock.utente);
        if (u != 0)
            return u < 0;
        return chiaveOrdine(a) < chiaveOrdine(b);
    });
    return righe;
}

CelleRiga CelleElenco(const ConfigRipristino &c, const RigaElenco &r)
{
    using namespace ColonneElenco;
    CelleRiga celle;
    celle.insert(Utente, r.lock.utente);
    celle.insert(Anno, QString::number(r.anno));
    celle.insert(c.colNumero, QString::number(r.numero));
    celle.insert(DataOra, testoOra(r.lock.ora));
    celle.insert(c.colStatoTesto, r.solitario ? DescrStatoSolitario(c.famiglia, r.lock.tipo, r.lock.stato)
                                              : DescrStatoLock(c.famiglia, r.lock.tipo, r.lock.gestione, r.lock.stato));
    celle.insert(c.colStato, r.lock.stato);
    celle.insert(Gestione, r.lock.gestione);
    celle.insert(Tipo, r.lock.tipo);
    if (r.conFiglio) {
        celle.insert(c.colStatoFiglio, r.solitario ? DescrStatoSolitario(c.famiglia, r.figlio.tipo, r.figlio.stato)
                                                   : DescrStatoFiglio(c.famiglia, r.figlio.tipo, r.figlio.stato));
        celle.insert(StatoMov, r.figlio.stato);
        celle.insert(AnnoMov, QString::number(r.figlio.anno));
        celle.insert(Mov, QString::number(r.figlio.numReg));
        celle.insert(TipoMov, r.figlio.tipo);
        celle.insert(UtenteMov, r.figlio.utente);
    }
    return celle;
}

bool LockDiRunRimasti(const ConfigRipristino &c, const QString &utente, scDbRs &rs, QString &chiave)
{
    return apreRighe(rs, chiave,
                     QStringLiteral("Select * from LockGest Where Utente = ") + lit(utente) +
                         QStringLiteral(" AND Gestione = ") + lit(c.gestEva));
}

bool AvanziDiRun(const ConfigRipristino &c, const QString &utente, scDbRs &rs, QString &chiave)
{
    if (!c.programmaDocDaElab.isEmpty() &&
        apreRighe(rs, chiave,
                  QStringLiteral("Select * from DocDaElab") + QStringLiteral(" Where Utente = ") + lit(utente) +
                      QStringLiteral(" AND Programma = ") + lit(c.programmaDocDaElab)))
        return true;
    return apreRighe(rs, chiave,
                     QStringLiteral("Select * FROM AppoggioTemp") + QStringLiteral(" WHERE Utente = ") + lit(utente) +
                         QStringLiteral(" AND IdProgramma = ") + lit(c.idAppoggio));
}

bool SbloccaAppoggioEDocDaElab(const ConfigRipristino &c, const QString &psUtente)
{
    // The user's run still under way (between two of its locks, or before its first) needs them.
    const QString marca = MarcaDiAppoggio(psUtente, c.idAppoggio);
    if (MarcaDiAppoggioInVita(marca))
        return false;
    // A run of the user that starts between the look and the deletes writes its mark before
    // anything else: the deletes go only while no mark but the one looked at is saved.
    QString nessunaAltraMarca = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM AppoggioTemp m WHERE m.Utente = ") +
                                lit(psUtente) + QStringLiteral(" AND m.IdProgramma = ") + lit(c.idAppoggio) +
                                QStringLiteral(" AND m.IdCampo = ") + lit(IdCampoMarcaRun);
    if (!marca.isEmpty())
        nessunaAltraMarca += QStringLiteral(" AND m.Valorestringa <> ") + lit(marca);
    nessunaAltraMarca += QLatin1Char(')');
    if (!c.programmaDocDaElab.isEmpty())
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from DocDaElab") + QStringLiteral(" Where Utente = ") +
                                         lit(psUtente) + QStringLiteral(" AND Programma = ") +
                                         lit(c.programmaDocDaElab) + nessunaAltraMarca);
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("DELETE FROM AppoggioTemp") + QStringLiteral(" WHERE Utente = ") +
                                     lit(psUtente) + QStringLiteral(" AND IdProgramma = ") + lit(c.idAppoggio) +
                                     nessunaAltraMarca);
    return true;
}
