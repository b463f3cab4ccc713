// Transactions of the program's work units and the schema checks around them, on every engine.
#include <gtest/gtest.h>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "programma/globals.h"
#include "startup/transazioni.h"
#include "support/db_prova.h"
#include "support/prova_su_motore.h"
#include "support/errore_vb.h"

namespace {

class Transazioni : public ProvaSuMotore {
protected:
    void SetUp() override
    {
        apriDatabase();
        gsNomeConn = m_c;
    }
    void TearDown() override
    {
        m_db.reset();
        gsNomeConn.clear();
    }
    long conta(const QString &dove)
    {
        scDbRs r;
        QString k = r.ApriRs(DbConn, gsNomeConn, QString(),
                             QStringLiteral("SELECT COUNT(*) AS n FROM ProvaArticoli WHERE ") + dove, false, 4);
        return r.LeggiCampo(k, QStringLiteral("n")).toLong();
    }
};

ORV_SU_OGNI_MOTORE(Transazioni);

}  // namespace

TEST_P(Transazioni, IniziaConfermaAnnullaSullaConnessioneDelProgramma)
{
    IniziaTrans(int16_t(0), true, nullptr, true, QString());
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('A')"));
    AnnullaTrans(int16_t(0), true, nullptr, true, QString());
    EXPECT_EQ(conta(QStringLiteral("1=1")), 0);
    EXPECT_EQ(DbConn.LivelloTransazione(gsNomeConn), 0);

    IniziaTrans();
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('A')"));
    ConfermaTrans();
    EXPECT_EQ(conta(QStringLiteral("Codice = 'A'")), 1);

    // A commit or rollback with nothing open is harmless; a named connection is used as given.
    ConfermaTrans();
    AnnullaTrans();
    const QString altra = m_db->apri();
    IniziaTrans(Variant::missing(), true, nullptr, true, altra);
    EXPECT_EQ(DbConn.LivelloTransazione(altra), 1);
    EXPECT_EQ(DbConn.LivelloTransazione(gsNomeConn), 0);
    AnnullaTrans(Variant::missing(), true, nullptr, true, altra);
    EXPECT_EQ(DbConn.LivelloTransazione(altra), 0);
    // The connection object of the caller when the program's is not asked for.
    IniziaTrans(Variant::missing(), true, &DbConn, false, QString());
    EXPECT_EQ(DbConn.LivelloTransazione(gsNomeConn), 1);
    ConfermaTrans(Variant::missing(), true, &DbConn, false, QString());
}

TEST_P(Transazioni, IstruzioniDiIsolamentoSoloSuUnServer)
{
    // The isolation statements count as writes of the connection: a server runs one at the
    // begin of the outer transaction (PostgreSQL none at its end: the level ends with the
    // transaction), a file database none.
    const bool server = GetParam() == Motore::Postgres;
    long long prima = DbConn.ScrittureContate(gsNomeConn);
    IniziaTrans();
    EXPECT_EQ(DbConn.ScrittureContate(gsNomeConn) - prima, server ? 1 : 0);
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('B')"));
    ConfermaTrans();
    EXPECT_EQ(DbConn.ScrittureContate(gsNomeConn) - prima, server ? 3 : 2);  // the insert and the commit too
    EXPECT_EQ(conta(QStringLiteral("Codice = 'B'")), 1);

    // A flag that cannot be read: the statements are tried, and their failure is ignored.
    const QString flag = gsNomeConn + QStringLiteral(":DbTipoSql");
    const Variant prima_flag = DbConn.LeggiProprieta(flag);
    DbConn.ScriviProprieta(flag, QStringLiteral("non booleano"));
    prima = DbConn.ScrittureContate(gsNomeConn);
    IniziaTrans();
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('C')"));
    AnnullaTrans();
    EXPECT_EQ(DbConn.ScrittureContate(gsNomeConn) - prima, server ? 2 : 3);
    EXPECT_EQ(conta(QStringLiteral("Codice = 'C'")), 0);
    DbConn.ScriviProprieta(flag, prima_flag);

    // A failing transaction operation reaches the caller.
    DbConn.IniziaTransazione(gsNomeConn);
    DbConn.ImpostaGuasto(gsNomeConn, 1);
    EXPECT_EQ(numeroErrore([] { ConfermaTrans(); }), ErrNum::ServerCallFailed);
    EXPECT_EQ(DbConn.LivelloTransazione(gsNomeConn), 0);
}

// The level asked at the begin is the outer transaction's own: the server takes it there, a
// nested begin (a savepoint) asks nothing and leaves the transaction usable, and the next
// transaction starts from the server's default again.
TEST_P(Transazioni, TheIsolationLevelAskedAtTheBeginIsInForce)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "a file database has no isolation levels to ask for";
    const auto livello = [] {
        scDbRs r;
        const QString k = r.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT current_setting('transaction_isolation') AS l"), false, 4);
        return r.LeggiCampo(k, QStringLiteral("l")).toString();
    };
    IniziaTrans();
    EXPECT_EQ(livello(), QStringLiteral("read uncommitted"));
    const long long prima = DbConn.ScrittureContate(gsNomeConn);
    IniziaTrans();
    EXPECT_EQ(DbConn.ScrittureContate(gsNomeConn), prima) << "no isolation statement inside a savepoint";
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('N')"));
    ConfermaTrans();
    EXPECT_EQ(livello(), QStringLiteral("read uncommitted"));
    EXPECT_EQ(DbConn.LivelloTransazione(gsNomeConn), 1);
    ConfermaTrans();
    EXPECT_EQ(DbConn.LivelloTransazione(gsNomeConn), 0);
    EXPECT_EQ(conta(QStringLiteral("Codice = 'N'")), 1);
    EXPECT_EQ(livello(), QStringLiteral("read committed"));
}

TEST_P(Transazioni, ImpostaCampoDataEControlliDelloSchema)
{
    scDbRs rs;
    QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT * FROM ProvaArticoli"), false, 2);
    rs.NuovoRec(k);
    rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("D1"));
    ImpostaCampoData(rs, k, QStringLiteral("DataIns"), Variant(VbDate::noDate()));
    EXPECT_TRUE(rs.LeggiCampoNull(k, QStringLiteral("DataIns")).isNull());
    rs.AggiornaRec(k);
    rs.NuovoRec(k);
    rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("D2"));
    ImpostaCampoData(rs, k, QStringLiteral("DataIns"), QStringLiteral("01/01/100"));
    rs.AggiornaRec(k);
    rs.NuovoRec(k);
    rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("D3"));
    ImpostaCampoData(rs, k, QStringLiteral("DataIns"), Variant(VbDate::fromYmd(2024, 12, 31)));
    rs.AggiornaRec(k);
    EXPECT_EQ(conta(QStringLiteral("DataIns IS NULL")), 2);
    EXPECT_EQ(conta(QStringLiteral("Codice = 'D3' AND DataIns = '2024-12-31'")), 1);

    struct Caso {
        const char *tabella;
        const char *campo;
        bool esiste;
    };
    for (const Caso &c : {Caso{"ProvaArticoli", "Prezzo", true}, Caso{"provaarticoli", "PREZZO", true},
                          Caso{"ProvaArticoli", "Prezo", false}, Caso{"NonCe", "Prezzo", false}}) {
        EXPECT_EQ(EsisteCampo(QString::fromLatin1(c.tabella), QString::fromLatin1(c.campo)).toBool(), c.esiste)
            << c.tabella << "." << c.campo;
        EXPECT_EQ(EsisteTabella(QString::fromLatin1(c.tabella)).toBool(), QLatin1String(c.tabella) != QLatin1String("NonCe"))
            << c.tabella;
    }
    EXPECT_TRUE(EsisteTabella(QStringLiteral("LockGest"), gsNomeConn).toBool());
    EXPECT_FALSE(EsisteTabella(QStringLiteral("LockGest"), QStringLiteral("ConnessioneChiusa")).toBool());
    EXPECT_FALSE(EsisteCampo(QStringLiteral("LockGest"), QStringLiteral("Tipo"), QStringLiteral("ConnessioneChiusa")).toBool());
}
