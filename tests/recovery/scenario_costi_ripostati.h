// An article's costs as two users' runs at once may leave them. Each run posts its movements row
// by row, each row in a transaction of its own, and holds no lock over the article: the second
// user's run may post its rows of an article between the first's (it works on an order the first
// has let go while the first posts a later one). The weighted average and the last cost then
// follow the order the rows came in. Here the rows of one article are posted again, through the
// program's own posting of a movement row, in every merge of the two users' rows that keeps each
// user's order and the order their locks make, each merge from the article's costs and stocks as
// they were before the runs and rolled back after; the merge that puts every row of the first
// user first must give the turn's costs, or the posting again is not the runs' and nothing is
// excused.
#pragma once

#include <QList>
#include <QPair>
#include <QScopeGuard>
#include <QStringList>
#include <functional>

#include "common/importi.h"
#include "movements/posta_riga.h"
#include "movements/salva_movimento.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "startup/transazioni.h"
#include "support/interruzioni.h"

namespace costi_ripostati {

// One movement row to post again: its movement, its kind ("L" a size-level row, "D" a detail row)
// and its place among the movement's rows of that kind as the posting reads them.
struct RigaRipostata {
    int anno = 0;
    int numReg = 0;
    QString tipo;
    int posto = 0;
    int passo = 0;        // its movement's place among the user's
    QStringList ordini;   // the orders its movement was made from ("kind|year|number")
};

// The orders each movement of `movimenti` was made from, as RigaRipostata::ordini.
inline QList<QStringList> OrdiniDeiMovimenti(const QString &conn, const QList<QPair<int, int>> &movimenti)
{
    QList<QStringList> out;
    for (const auto &[a, n] : movimenti)
        out << RigheQuery(conn, QStringLiteral("SELECT DISTINCT TipoProv, AnnoRifProv, NumRifProv FROM MovMagDett "
                                               "WHERE Anno = %1 AND NumReg = %2")
                                    .arg(a)
                                    .arg(n));
    return out;
}

// The rows of `articolo` of the movements `movimenti` of year `anno` (on connection `conn`), in
// the order a movement's posting takes them: the level rows, then the detail rows.
inline QList<RigaRipostata> RigheDaRipostare(const QString &conn, int anno, const QString &articolo,
                                             const QList<QPair<int, int>> &movimenti)
{
    QList<RigaRipostata> out;
    const QList<QStringList> ordini = OrdiniDeiMovimenti(conn, movimenti);
    for (int passo = 0; passo < movimenti.size(); ++passo) {
        const auto &[a, n] = movimenti[passo];
        if (a != anno)
            continue;
        for (const char *tipo : {"L", "D"}) {
            scDbRs rs;
            const QString k = rs.ApriRs(DbConn, conn, QString(),
                                        PrepSqlRigheMov(int16_t(a), n, QLatin1String(tipo), QStringLiteral("MovMagDett"),
                                                        QStringLiteral("MovMagLiv"))
                                            .text(),
                                        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
            int posto = 0;
            for (rs.PrimoRec(k); !rs.FineRs(k); rs.ProssimoRec(k), ++posto)
                if (rs.LeggiCampo(k, QStringLiteral("MovMagDett.Articolo")).text() == articolo)
                    out << RigaRipostata{a, n, QLatin1String(tipo), posto, passo, ordini[passo]};
            rs.ChiudiRs(k);
        }
    }
    return out;
}

// Every merge of the first user's rows `a` and the second's `b` that keeps the order of each and
// the order the locks make (`ordiniPrimo`: the orders of each of the first user's movements): a
// row of the second user's made from an order the first user's run worked on too comes after
// every row of the first's up to that order, which it held until it had posted them. Up to
// `massimo` (none beyond: an empty answer).
inline QList<QList<RigaRipostata>> Fusioni(const QList<RigaRipostata> &a, const QList<RigaRipostata> &b,
                                           const QList<QStringList> &ordiniPrimo, int massimo)
{
    // How many of the first user's rows each of the second's must follow.
    QList<int> dopo;
    for (const RigaRipostata &r : b) {
        int ultimo = -1;
        for (int k = 0; k < ordiniPrimo.size(); ++k)
            for (const QString &o : r.ordini)
                if (ordiniPrimo[k].contains(o))
                    ultimo = k;
        int quante = 0;
        while (quante < a.size() && a[quante].passo <= ultimo)
            ++quante;
        dopo << quante;
    }
    QList<QList<RigaRipostata>> out;
    QList<RigaRipostata> corrente;
    bool troppe = false;
    const std::function<void(int, int)> fondi = [&](int i, int j) {
        if (troppe)
            return;
        if (i == a.size() && j == b.size()) {
            if (out.size() >= massimo)
                troppe = true;
            else
                out << corrente;
            return;
        }
        if (i < a.size()) {
            corrente << a[i];
            fondi(i + 1, j);
            corrente.removeLast();
        }
        if (j < b.size() && i >= dopo[j]) {
            corrente << b[j];
            fondi(i, j + 1);
            corrente.removeLast();
        }
    };
    fondi(0, 0);
    return troppe ? QList<QList<RigaRipostata>>{} : out;
}

// Posts `riga` again on the program's connection, as the posting of its movement does.
inline void RipostaRiga(const RigaRipostata &riga)
{
    scDbRs rs;
    QString chiaveTes;
    if (ApriTestMov(int16_t(riga.anno), riga.numReg, rs, chiaveTes).toLong() > 0)
        throw VbError(ErrNum::InvalidProcedureCall, QStringLiteral("testata del movimento %1 non aperta").arg(riga.numReg),
                      QStringLiteral("RipostaRiga"));
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                PrepSqlRigheMov(int16_t(riga.anno), riga.numReg, riga.tipo, QStringLiteral("MovMagDett"),
                                                QStringLiteral("MovMagLiv"))
                                    .text(),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    rs.PrimoRec(k);
    for (int i = 0; i < riga.posto; ++i)
        rs.ProssimoRec(k);
    // The share of the header's expenses, as the posting of the whole movement works it out.
    double base = 0;
    QString modo;
    if (ConfrontaArrot(rs.LeggiCampo(chiaveTes, QStringLiteral("MovMagTes.ImportoSpese")), Variant(0.0), Variant(-8)) != 0) {
        modo = LeggiPersonal(QStringLiteral("Magazzino"), QStringLiteral("RipartSpesePercVal"), Variant(QStringLiteral("V"))).text();
        base = UtilLib.ValDbl(TotMovimento(rs.LeggiCampo(chiaveTes, QStringLiteral("MagCausali.RipartSpese")).text(),
                                           int16_t(riga.anno), riga.numReg, QString()));
    }
    DatiTestataMov dati(rs, chiaveTes);
    AggRigaMovimento(QStringLiteral("A"), false, rs, chiaveTes, k, riga.tipo, base, modo, dati);
    rs.ChiudiRs(k);
    rs.ChiudiRs(chiaveTes);
}

// RipostaCosti (support/turni_insieme.h) through the program's posting of a movement row.
inline bool CostiDaUnaFusione(const QString &conn, const QString &prima, int anno, const QString &articolo,
                              const QList<QPair<int, int>> &primo, const QList<QPair<int, int>> &secondo,
                              const QStringList &righe, const QStringList &delTurno, QString &motivo)
{
    const QList<QList<RigaRipostata>> fusioni =
        Fusioni(RigheDaRipostare(conn, anno, articolo, primo), RigheDaRipostare(conn, anno, articolo, secondo),
                OrdiniDeiMovimenti(conn, primo), 5000);
    if (fusioni.isEmpty()) {
        motivo = QStringLiteral("troppe fusioni delle righe dei due run");
        return false;
    }
    const QString connPrima = gsNomeConn;
    gsNomeConn = conn;
    const auto torna = qScopeGuard([&] { gsNomeConn = connPrima; });
    const QString dove = QStringLiteral(" WHERE Anno = %1 AND Articolo = %2").arg(anno).arg(UtilLib.SqlVal(Variant(articolo), 8));
    // The first merge is every row of the first user, then the second's: the turn.
    for (qsizetype i = 0; i < fusioni.size(); ++i) {
        QStringList lasciate;
        IniziaTrans();
        try {
            for (const char *t : {"ArticoliCosti", "ArticoliProg"}) {
                DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM ") + QLatin1String(t) + dove);
                scDbRs rs;
                const QString da = rs.ApriRs(DbConn, prima, QString(), QStringLiteral("SELECT * FROM ") + QLatin1String(t) + dove,
                                             Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
                const QString a = rs.ApriRs(DbConn, conn, QString(),
                                            QStringLiteral("SELECT * FROM ") + QLatin1String(t) + QStringLiteral(" WHERE Anno = -1"),
                                            Variant(false), Variant(int32_t(TipoRs::Modificabile)));
                if (!rs.RsVuoto(da) && rs.TrasfTuttiRec(da, a) != 0)
                    throw VbError(ErrNum::InvalidProcedureCall, QStringLiteral("righe di prima non copiate"),
                                  QStringLiteral("CostiDaUnaFusione"));
                rs.ChiudiRs(a);
                rs.ChiudiRs(da);
            }
            for (const RigaRipostata &r : fusioni[i])
                RipostaRiga(r);
            lasciate = RigheQuery(conn, QStringLiteral("SELECT * FROM ArticoliCosti") + dove);
        } catch (const VbError &e) {
            AnnullaTrans();
            motivo = QStringLiteral("ripostare le righe: ") + e.descrizione();
            return false;
        }
        AnnullaTrans();
        lasciate.sort();
        if (i == 0 && lasciate != delTurno) {
            motivo = QStringLiteral("le righe ripostate nell'ordine del turno non lo rifanno: ") + lasciate.join(QLatin1Char(' '));
            return false;
        }
        if (lasciate == righe)
            return true;
    }
    motivo = QStringLiteral("come nessuna delle %1 fusioni delle righe dei due run").arg(fusioni.size());
    return false;
}

}  // namespace costi_ripostati
