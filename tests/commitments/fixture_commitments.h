// A company database on each engine with two users' connections: the engines read one company
// connection (gsNomeConn) and one current user (the menu's), so a test plays two users by
// switching both between calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "commitments/com_lock.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/menu/menu_client.h"
#include "programma/globals.h"
#include "support/db_prova.h"
#include "support/prova_su_motore.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"

class DueUtenti : public ProvaSuMotore {
protected:
    void SetUp() override
    {
        apriDatabase(Schema::azienda());
        if (IsSkipped())
            return;
        m_connA = m_c;
        m_connB = m_db->apri();
        impostaMenuClient(&m_menu);
        utenteA();
    }
    void TearDown() override
    {
        goRsLock.reset();
        m_db.reset();
        gsNomeConn.clear();
        impostaMenuClient(nullptr);
    }
    void utenteA()
    {
        gsNomeConn = m_connA;
        m_menu.utente = QStringLiteral("anna");
    }
    void utenteB()
    {
        gsNomeConn = m_connB;
        m_menu.utente = QStringLiteral("bruno");
    }
    void esegui(const QString &sql) { DbConn.EseguiSql(gsNomeConn, sql); }
    // One value of the first row of a query, on the current connection.
    Variant valore(const QString &sql)
    {
        scDbRs r;
        const QString k = r.ApriRs(DbConn, gsNomeConn, QString(), sql, false, int32_t(TipoRs::SolaLettura));
        return r.RsVuoto(k) ? Variant() : r.LeggiCampo(k, r.rs(k).colonne().front().nome);
    }
    long conta(const QString &sql) { return valore(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql).toLong(); }

    QString m_connA, m_connB;
    MenuFinto m_menu;
    ScriptedMessages m_msg;
};

inline auto nomeMotoreProva = [](const ::testing::TestParamInfo<Motore> &info) { return nomeMotore(info.param); };
