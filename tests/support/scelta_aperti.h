// A user's hand-picked selection of everything of an order family still open, as the
// selection window leaves it for a hand-picked fulfilment run: every order (or quote) not yet
// fulfilled, each of its open lines with what is left of it, and for a line with size levels
// each of its open levels instead. Description lines are picked to be carried as they are
// (to close, no quantity). Whatever the user had picked before is replaced. Answers whether
// anything was picked. A company that does not manage sizes (`taglie` false) picks each open
// line, whatever size levels it carries.
#pragma once

#include <QString>

#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "support/interruzioni.h"

inline bool ScegliAperti(const QString &c, const QString &utente, const FamigliaOrdini &f, bool taglie = true)
{
    const QString u = UtilLib.SqlVal(Variant(utente), 8);
    const QString senzaLivello = UtilLib.SqlVal(Variant(QStringLiteral("~ç~")), 8);
    const QString aperta = QStringLiteral("(%1.StatoRiga IS NULL OR %1.StatoRiga <> 'E')");
    const QString scelto = QStringLiteral(" INNER JOIN %1 t ON t.Utente = %2 AND t.Anno = d.Anno AND t.NumRif = d.NumRif")
                               .arg(f.tabEvaTest, u);
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2").arg(f.tabEvaDett, u));
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2").arg(f.tabEvaTest, u));
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, Selez) SELECT %2, Anno, NumRif, 'S' FROM %3 "
                                       "WHERE Stato IS NULL OR Stato <> 'E'")
                            .arg(f.tabEvaTest, u, f.tabTes));
    DbConn.EseguiSql(
        c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, ASaldo) "
                          "SELECT %2, d.Anno, d.NumRif, d.RigLiv, %3, %3, 'S', COALESCE(d.Qta, 0) - COALESCE(d.QtaEvasa, 0), "
                          "CASE WHEN d.TipoRiga = 'D' THEN 'S' ELSE 'N' END FROM %4 d")
                   .arg(f.tabEvaDett, u, senzaLivello, f.tabDett) +
               scelto + QStringLiteral(" WHERE ") + aperta.arg(QStringLiteral("d")) +
               (taglie ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 l WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif "
                                        "AND l.RigLiv = d.RigLiv)")
                             .arg(f.tabLiv)
                       : QString()));
    if (taglie)
        DbConn.EseguiSql(
            c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, ASaldo) "
                              "SELECT %2, l.Anno, l.NumRif, l.RigLiv, l.Livello1, l.Livello2, 'S', l.Qta - l.QtaEvasa, 'N' "
                              "FROM %3 l INNER JOIN %4 d ON d.Anno = l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv")
                       .arg(f.tabEvaDett, u, f.tabLiv, f.tabDett) +
                   scelto + QStringLiteral(" WHERE ") + aperta.arg(QStringLiteral("d")) + QStringLiteral(" AND ") +
                   aperta.arg(QStringLiteral("l")));
    return Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Utente = %2").arg(f.tabEvaTest, u)) > 0;
}

// The user's only pick of an order family: line `rigLiv` (without size levels) of order (or
// quote) `num` of 2024, for `qta` and "a saldo" when `aSaldo`; whatever the user had picked
// before is replaced.
inline void ScegliSoloRiga(const QString &c, const QString &utente, const FamigliaOrdini &f, int32_t num, int32_t rigLiv,
                           double qta, bool aSaldo)
{
    const QString u = UtilLib.SqlVal(Variant(utente), 8);
    const QString senzaLivello = UtilLib.SqlVal(Variant(QStringLiteral("~ç~")), 8);
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2").arg(f.tabEvaDett, u));
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2").arg(f.tabEvaTest, u));
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, Selez) VALUES (%2, 2024, %3, 'S')")
                            .arg(f.tabEvaTest, u)
                            .arg(num));
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                                       "ASaldo) VALUES (%2, 2024, %3, %4, %5, %5, 'S', %6, '%7')")
                            .arg(f.tabEvaDett, u)
                            .arg(num)
                            .arg(rigLiv)
                            .arg(senzaLivello, UtilLib.SqlVal(Variant(qta), 5), aSaldo ? QStringLiteral("S") : QStringLiteral("N")));
}
