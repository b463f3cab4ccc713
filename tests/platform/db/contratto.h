// The contract of DbConn and DbRs, run on every engine: each test gets a fresh company
// database with the test tables, a connection on it (m_c) and a recordset manager (rs).
// The PostgreSQL instance is skipped when ORV_TEST_PG is not set.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "support/db_prova.h"
#include "support/prova_su_motore.h"
#include "support/errore_vb.h"

class Contratto : public ProvaSuMotore {
protected:
    void SetUp() override
    {
        apriDatabase();
    }

    void TearDown() override
    {
        rs.ChiudiTutti();
        m_db.reset();
    }

    void sql(const QString &s) { DbConn.EseguiSql(m_c, s); }
    void sql(const QString &conn, const QString &s) { DbConn.EseguiSql(conn, s); }

    // The first column of the first row of a query, read on a private recordset.
    Variant valore(const QString &query, const QString &conn = {})
    {
        scDbRs r;
        QString k = r.ApriRs(DbConn, conn.isEmpty() ? m_c : conn, QString(), query, false, 4);
        if (r.RsVuoto(k))
            return Variant::null();
        return r.LeggiCampoNull(k, r.rs(k).colonne().front().nome);
    }
    long conta(const QString &tabella, const QString &dove = QStringLiteral("1=1"))
    {
        return valore(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabella, dove)).toLong();
    }

    // Three articles and an order with three lines.
    void datiBase()
    {
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione, Prezzo, Giacenza, Scorta, Pezzi, DataIns, Attivo) "
                           "VALUES ('ART1', 'Vite', 1.2345, 10.5, 3, 100000, '2024-03-01', -1)"));
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione, Prezzo, Giacenza, DataIns, Attivo) "
                           "VALUES ('ART2', 'Dado', 0.5, 0, '2024-03-02 10:20:30', 0)"));
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('art3', NULL)"));
        sql(QStringLiteral("INSERT INTO ProvaTestate (Anno, NumReg, Cliente, DataDoc, Totale) "
                           "VALUES (2024, 7, 'CLI1', '2024-05-10', 100.5)"));
        sql(QStringLiteral("INSERT INTO ProvaRighe (Anno, NumReg, Riga, Articolo, Qta, QtaEvasa, Prezzo) "
                           "VALUES (2024, 7, 1, 'ART1', 5, 1, 1.1)"));
        sql(QStringLiteral("INSERT INTO ProvaRighe (Anno, NumReg, Riga, Articolo, Qta, QtaEvasa, Prezzo) "
                           "VALUES (2024, 7, 2, 'ART2', 8, 0, 0.45)"));
        sql(QStringLiteral("INSERT INTO ProvaRighe (Anno, NumReg, Riga, Articolo, Qta, QtaEvasa, Prezzo) "
                           "VALUES (2024, 7, 3, 'ART1', 2, 2, 1.2)"));
    }

    // A lock and the lock of its child step, for LockGest joined to itself.
    void lockPadreEFiglio()
    {
        sql(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato) VALUES ('O', 2024, 7, 'mario', 'P')"));
        sql(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, PadreTipo, PadreAnno, PadreNumReg) "
                           "VALUES ('M', 2024, 31, 'mario', 'C', 'O', 2024, 7)"));
    }
    // The join of a lock with its child's lock, under the alias LockGestMov.
    static QString joinLockFiglio()
    {
        return QStringLiteral(" INNER JOIN LockGest AS LockGestMov ON LockGestMov.PadreTipo = LockGest.Tipo"
                              " AND LockGestMov.PadreAnno = LockGest.Anno AND LockGestMov.PadreNumReg = LockGest.NumReg");
    }

    scDbRs rs;
};
