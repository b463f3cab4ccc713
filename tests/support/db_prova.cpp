#include "support/db_prova.h"

#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include "platform/db/dao.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"

namespace {

QString connectPg() { return qEnvironmentVariable("ORV_TEST_PG"); }

void eseguiConRiprova(DbDatabase &db, const QString &sql)
{
    // Tests run in parallel: two may create the same extension at once.
    for (int i = 0;; ++i) {
        try {
            db.Execute(sql);
            return;
        } catch (const VbError &) {
            if (i >= 5)
                throw;
            QThread::msleep(50 + 50 * i);
        }
    }
}

}  // namespace

bool DatabaseProva::disponibile(Motore m) { return m == Motore::Sqlite || !connectPg().isEmpty(); }

Schema DatabaseProva::schemaProva()
{
    Schema s = Schema::azienda();
    s.aggiungi(Schema::incorporato(QStringLiteral("prova")));
    return s;
}

DatabaseProva::DatabaseProva(Motore m, const Schema &schema) : m_motore(m)
{
    if (m == Motore::Sqlite) {
        m_nomeDb = m_dir.filePath(QStringLiteral("azienda.db"));
        schema.creaDatabase(m_nomeDb);
        return;
    }
    m_schemaPg = QStringLiteral("prova_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    DbDatabase admin = ApriDatabase(QString(), connectPg());
    eseguiConRiprova(admin, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public"));
    admin.Execute(QStringLiteral("CREATE SCHEMA %1").arg(m_schemaPg));
    admin.Close();
    m_nomeDb = connectPg() + QStringLiteral(";ConnSettings=SET search_path TO %1,public").arg(m_schemaPg);
    schema.creaDatabase(m_nomeDb);
}

DatabaseProva::~DatabaseProva()
{
    DbRs.ChiudiTutti();
    for (const QString &n : m_aperte)
        DbConn.Chiudi(n);
    if (m_motore == Motore::Postgres) {
        try {
            DbDatabase admin = ApriDatabase(QString(), connectPg());
            admin.Execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schemaPg));
            admin.Close();
        } catch (const VbError &) {
        }
    }
}

QString DatabaseProva::apri()
{
    QString n = DbConn.Apri(m_nomeDb);
    m_aperte << n;
    return n;
}

std::string nomeMotore(Motore m) { return m == Motore::Sqlite ? "Sqlite" : "Postgres"; }
