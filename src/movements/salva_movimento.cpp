// The save of a movement from staging under its lock, the copy of its serials and lots, and
// the unit unload values of its variant articles.

#include <QApplication>

#include "commitments/com_lock.h"
#include "common/frm_standard.h"
#include "movements/campi_mov.h"
#include "movements/posta_riga.h"
#include "movements/salva_movimento.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

using namespace mov;

namespace {

QString filtroMov(int16_t anno, int32_t numReg)
{
    return QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumReg = ")
           + UtilLib.SqlVal(Variant(numReg), 3);
}

// Rewrites the stage of the movement's lock; true when written.
bool stadio(QString &chiaveLock, const char *stato)
{
    bool nuovo = false;
    QString utente, gestione, varie;
    return LockDati(QString::fromLatin1(stato), QString(), 0, 0, nuovo, true, chiaveLock, QStringLiteral("Il movimento"),
                    utente, gestione, varie) == 0;
}

struct Clessidra0 {
    Clessidra0() { Clessidra(true); }
    ~Clessidra0() { Clessidra(false); }
};

// The stage the movement's lock shows now; empty when the key names no lock row.
QString statoLock(const QString &chiaveLock)
{
    QString stato;
    ErroriIgnorati err;
    err([&] {
        if (goRsLock)
            stato = goRsLock->LeggiCampo(chiaveLock, QStringLiteral("Stato")).text();
    });
    return stato;
}

// Takes an existing movement's rows out: the postings of its level rows, then of its detail
// rows, taken back and the rows deleted one transaction at a time; then what the undo does not
// reach, having nothing posted (a row whose article is not in the archive), and the serials and
// lots. False when a row could not be undone or the rows could not be read: the movement keeps
// what was not taken out, and the lock its stage, for a later run to go on.
bool togliRigheEsistenti(int16_t anno, int32_t numReg, bool avanzamento)
{
    scDbRs rs;
    QString chiaveRighe, chiaveTes;
    if (DisaggiornaMovimento(anno, numReg, rs, chiaveRighe, QStringLiteral("L"), avanzamento, chiaveTes) != 0)
        return false;
    if (DisaggiornaMovimento(anno, numReg, rs, chiaveRighe, QStringLiteral("D"), avanzamento, chiaveTes) != 0)
        return false;
    rs.ChiudiTutti();
    for (const char *t : {"MovMagLiv", "MovMagDett", "MovMagMatr", "MovMagRintraccia"})
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + QString::fromLatin1(t) + filtroMov(anno, numReg));
    return true;
}

}  // namespace

bool AggiornaMovimento(int16_t anno, int32_t numReg, bool avanzamento, bool esistente, QString &chiaveLock,
                       bool saltaPulizia)
{
    Clessidra0 clessidra;
    if (!saltaPulizia) {
        // An existing movement's lock at "3" tells that a run of this save had taken the old rows
        // out and begun posting the staged ones: the rows in the real tables are then its own.
        if (esistente && statoLock(chiaveLock) != QLatin1String("3")) {
            if (!stadio(chiaveLock, "2") || !togliRigheEsistenti(anno, numReg, avanzamento))
                return false;
        } else if (!esistente && !stadio(chiaveLock, "B")) {
            return false;
        }
        // The rows already in the real tables of a new movement are those a run of this save
        // moved there, posted, before it was interrupted: they stay, and only what is still
        // staged is posted now. Serials and lots are replaced by their copy below.
    }
    if (!stadio(chiaveLock, "3"))
        return false;

    scDbRs rs;
    QString chiaveTes;
    const auto chiudi = [&] {
        ErroriIgnorati err;
        if (!chiaveTes.isEmpty())
            err([&] { rs.ChiudiRs(chiaveTes); });
    };
    // Detail rows go only after all their level rows: a level row left staged needs its
    // staged detail row to be posted later.
    if (AggMovimentoDaApp(anno, numReg, rs, QStringLiteral("L"), Variant(avanzamento), chiaveTes).toLong() != 0
        || AggMovimentoDaApp(anno, numReg, rs, QStringLiteral("D"), Variant(avanzamento), chiaveTes).toLong() != 0) {
        chiudi();
        return false;
    }
    if (!CopiaDaApp(anno, numReg, QStringLiteral("MovMagMatrApp"), QStringLiteral("MovMagMatr"))
        || !CopiaDaApp(anno, numReg, QStringLiteral("MovMagRintracciaApp"), QStringLiteral("MovMagRintraccia"))) {
        chiudi();
        return false;
    }
    CancRigheApp(anno, numReg, {QStringLiteral("MovMagMatrApp"), QStringLiteral("MovMagRintracciaApp")});
    AggValScarico(goInElabMov(), anno, numReg);
    rs.ChiudiRs(chiaveTes);
    return true;
}

bool CopiaDaApp(int16_t anno, int32_t numReg, const QString &tabApp, const QString &tabella)
{
    scDbRs rs;
    bool aperta = false;
    try {
        const QString origine = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                          QStringLiteral("Select * from ") + tabApp + filtroMov(anno, numReg),
                                          Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (rs.RsVuoto(origine))
            return true;
        // The real rows are replaced by the staged ones as one unit: a copy that fails leaves
        // the real rows as they were and the staged ones in place.
        IniziaTrans();
        aperta = true;
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("DELETE FROM ") + tabella + filtroMov(anno, numReg));
        const QString dest = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("Select * from ") + tabella + filtroMov(anno, numReg),
                                       Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        const int32_t esito = rs.TrasfTuttiRec(origine, dest, true, true, true);
        if (esito != 0)
            throw VbError(-esito - 100, QStringLiteral("Copia delle righe di ") + tabApp + QStringLiteral(" non riuscita"),
                          QStringLiteral("CopiaDaApp"));
        rs.ChiudiTutti();
        ConfermaTrans();
        return true;
    } catch (const VbError &e) {
        ErroriIgnorati err;
        err([&] { rs.ChiudiTutti(); });
        if (aperta)
            err([] { AnnullaTrans(); });
        MsgErrore(Variant(e.descrizione()), Variant(int32_t(UtilLib.NumErrore(e.numero()))));
        return false;
    }
}

void CancRigheApp(int16_t anno, int32_t numReg, const QStringList &tabelle)
{
    for (const QString &t : tabelle)
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + t + filtroMov(anno, numReg));
}

void AggValScarico(AvanzElab &avanz, int16_t anno, int32_t numReg)
{
    scDbRs rs;
    const QString k = rs.ApriRs(
        DbConn, gsNomeConn, QString(),
        // Anno too: the rows are rewritten by their key.
        QStringLiteral("Select MovMagDett.Anno, MovMagDett.Articolo, MovMagDett.NumReg, MovMagDett.RigLiv,MovMagDett.ValScaricoLire,MovMagDett.ValScarico")
            + QStringLiteral(" FROM (MovMagDett INNER JOIN Articoli") + QStringLiteral(" ON MovMagDett.Articolo = Articoli.Articolo)")
            + QStringLiteral(" INNER JOIN MovMagTes") + QStringLiteral(" ON MovMagDett.NumReg = MovMagTes.NumReg")
            + QStringLiteral(" AND MovMagDett.Anno = MovMagTes.Anno") + QStringLiteral(" Where MovMagDett.Anno = ")
            + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND Articoli.LivGruppo1 Is Not Null")
            + QStringLiteral(" and MovMagDett.NumReg = ") + UtilLib.SqlVal(Variant(numReg), 3),
        Variant(false), Variant(int32_t(TipoRs::Modificabile)));
    const QString titolo = QStringLiteral("Aggiornamento valori scarico");
    avanz.Avvia(rs.ContaRec(k), titolo, 0, true, true, Variant::missing(), titolo, 2, true);
    while (!rs.FineRs(k)) {
        avanz.Avanza(rs.PosizioneRec(k) + 1, Variant::missing(), false);
        QApplication::processEvents();
        // Sums read as numbers, and the movement number as a Long.
        // One text for every row, the key's values bound: prepared once.
        static const QString sqlCosti =
            QStringLiteral("Select sum(CASE WHEN QtaAggMag > 0 THEN ValScaricoLire * QtaAggMag ELSE ValScaricoLire END) as CostoLire")
            + QStringLiteral(", sum(CASE WHEN QtaAggMag > 0 THEN ValScarico * QtaAggMag ELSE ValScarico END) as Costo ")
            + QStringLiteral(", sum(QtaAggMag) as QtaTot ") + QStringLiteral(" from MovMagLiv")
            + QStringLiteral(" Where Anno = ? AND NumReg = ? AND RigLiv = ?");
        const QString ks = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sqlCosti,
                                        ParametriSql{UtilLib.SqlPar(Variant(anno), 2),
                                                     UtilLib.SqlPar(rs.LeggiCampo(k, QStringLiteral("MovMagDett.NumReg")), 3),
                                                     UtilLib.SqlPar(rs.LeggiCampo(k, QStringLiteral("MovMagDett.RigLiv")), 3)},
                                        TipoRs::SolaLettura);
        rs.ModificaRec(k);
        const double qtaTot = UtilLib.ValDbl(rs.LeggiCampo(ks, QStringLiteral("QtaTot")));
        const double costoLire = UtilLib.ValDbl(rs.LeggiCampo(ks, QStringLiteral("CostoLire")));
        const double costo = UtilLib.ValDbl(rs.LeggiCampo(ks, QStringLiteral("Costo")));
        if (qtaTot == 0) {
            rs.ScriviCampo(k, QStringLiteral("ValScaricoLire"), Variant(costoLire));
            rs.ScriviCampo(k, QStringLiteral("ValScarico"), Variant(costo));
        } else {
            rs.ScriviCampo(k, QStringLiteral("ValScaricoLire"), Variant(arrot(costoLire / qtaTot, giNumDecLire)));
            rs.ScriviCampo(k, QStringLiteral("ValScarico"), Variant(arrot(costo / qtaTot, giNumDecEuro)));
        }
        rs.ChiudiRs(ks);
        rs.AggiornaRec(k);
        rs.ProssimoRec(k);
    }
    rs.ChiudiRs(k);
    avanz.Termina(true);
}
