#include "recovery/elenco_lock.h"

#include <algorithm>

#include "platform/utillib.h"
#include "programma/globals.h"
#include "recovery/descr_stati.h"
#include "recovery/run_in_vita.h"

namespace {

QString lit(const QString &t) { return UtilLib.SqlVal(Variant(t), 8); }

// Each part of the list selects the same columns under names of their own, so that the lock
// and its child read apart whatever the engine reports of a column's table.
QString colonne(const QString &tipoRec, const QString &anno, const QString &numero, const QString &figlio)
{
    QString s = QStringLiteral(" Select '") + tipoRec + QStringLiteral("' AS TipoRec, ") + anno +
                QStringLiteral(" AS AnnoSbloc, ") + numero + QStringLiteral(" AS NumSbloc");
    const char *campi[][2] = {{"Tipo", "Tipo"},         {"Anno", "Anno"},   {"NumReg", "NumReg"},
                              {"Utente", "Utente"},     {"Stato", "Stato"}, {"Ora", "Ora"},
                              {"Gestione", "Gestione"}, {"Varie", "Varie"}};
    for (const auto &c : campi)
        s += QStringLiteral(", LockGest.") + QLatin1String(c[0]) + QStringLiteral(" AS ") + QLatin1String(c[1]) +
             QStringLiteral("Lock");
    for (const auto &c : campi)
        s += QStringLiteral(", ") + figlio + QLatin1Char('.') + QLatin1String(c[0]) + QStringLiteral(" AS ") +
             QLatin1String(c[1]) + QStringLiteral("Figlio");
    return s;
}

// The window's locks of one program code with each of their child locks.
QString parteConFigli(const ConfigRipristino &c, const QString &tipoRec, const QString &gestione,
                      const QString &condFiglio)
{
    return colonne(tipoRec, QStringLiteral("LockGest.Anno"), QStringLiteral("LockGest.NumReg"),
                   QStringLiteral("LockGestMov")) +
           QStringLiteral(" FROM LockGest LEFT JOIN LockGest AS LockGestMov") +
           QStringLiteral(" ON LockGest.NumReg = LockGestMov.PadreNumReg") +
           QStringLiteral(" AND LockGest.Anno = LockGestMov.PadreAnno") +
           QStringLiteral(" AND LockGest.Tipo = LockGestMov.PadreTipo") + condFiglio +
           QStringLiteral(" Where LockGest.Gestione = ") + lit(gestione) + QStringLiteral(" AND LockGest.Tipo = ") +
           lit(c.tipoLock);
}

LockLetto leggiLock(scDbRs &rs, const QString &k, const QString &suffisso)
{
    LockLetto l;
    l.tipo = rs.LeggiCampo(k, QStringLiteral("Tipo") + suffisso).text();
    l.anno = UtilLib.ValInt(rs.LeggiCampo(k, QStringLiteral("Anno") + suffisso), true, true);
    l.numReg = UtilLib.ValLng(rs.LeggiCampo(k, QStringLiteral("NumReg") + suffisso), true);
    l.utente = rs.LeggiCampo(k, QStringLiteral("Utente") + suffisso).text();
    l.stato = rs.LeggiCampo(k, QStringLiteral("Stato") + suffisso).text();
    l.gestione = rs.LeggiCampo(k, QStringLiteral("Gestione") + suffisso).text();
    l.varie = rs.LeggiCampo(k, QStringLiteral("Varie") + suffisso).text();
    l.ora = rs.LeggiCampo(k, QStringLiteral("Ora") + suffisso);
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

QString SqlElencoLock(const ConfigRipristino &c)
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
        colonne(QStringLiteral("3"), QStringLiteral("LockGest.PadreAnno"), QStringLiteral("LockGest.PadreNumReg"),
                QStringLiteral("LockGest")) +
        QStringLiteral(" FROM LockGest LEFT JOIN LockGest AS LockGestPrinc") +
        QStringLiteral(" ON LockGest.PadreNumReg = LockGestPrinc.NumReg") +
        QStringLiteral(" AND LockGest.PadreAnno = LockGestPrinc.Anno") +
        QStringLiteral(" AND LockGest.PadreTipo = LockGestPrinc.Tipo") + QStringLiteral(" Where LockGest.Gestione = ") +
        lit(c.gestEva) + QStringLiteral(" AND LockGest.PadreTipo = ") + lit(c.tipoLock) +
        QStringLiteral(" AND LockGest.Tipo <> ") + lit(c.tipoLock) + QStringLiteral(" AND LockGestPrinc.NumReg IS NULL");
    return parteConFigli(c, QStringLiteral("1"), c.gestDoc, QString()).mid(1) + QStringLiteral(" Union") +
           parteConFigli(c, QStringLiteral("2"), c.gestEva, senzaAcquisti) + QStringLiteral(" Union") + solitari;
}

std::vector<RigaElenco> LeggiElencoLock(const ConfigRipristino &c, scDbRs &rs, QString &chiave)
{
    chiave = rs.ApriRs(DbConn, gsNomeConn, chiave, SqlElencoLock(c), Variant(false),
                       Variant(int32_t(TipoRs::SolaLettura)));
    std::vector<RigaElenco> righe;
    while (!rs.FineRs(chiave)) {
        RigaElenco r;
        r.solitario = rs.LeggiCampo(chiave, QStringLiteral("TipoRec")).text() == QLatin1String("3");
        r.anno = UtilLib.ValInt(rs.LeggiCampo(chiave, QStringLiteral("AnnoSbloc")), true, true);
        r.numero = UtilLib.ValLng(rs.LeggiCampo(chiave, QStringLiteral("NumSbloc")), true);
        r.lock = leggiLock(rs, chiave, QStringLiteral("Lock"));
        r.figlio = leggiLock(rs, chiave, QStringLiteral("Figlio"));
        r.conFiglio = !r.figlio.tipo.isEmpty();
        rs.ProssimoRec(chiave);
        // Work in progress is not work left behind.
        if (inVita(r.lock) || (r.conFiglio && inVita(r.figlio)))
            continue;
        righe.push_back(std::move(r));
    }
    rs.ChiudiRs(chiave);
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

void SbloccaAppoggioEDocDaElab(const ConfigRipristino &c, const QString &psUtente)
{
    if (!c.programmaDocDaElab.isEmpty())
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from DocDaElab") + QStringLiteral(" Where Utente = ") +
                                         lit(psUtente) + QStringLiteral(" AND Programma = ") +
                                         lit(c.programmaDocDaElab));
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("DELETE FROM AppoggioTemp") + QStringLiteral(" WHERE Utente = ") +
                                     lit(psUtente) + QStringLiteral(" AND IdProgramma = ") + lit(c.idAppoggio));
}
