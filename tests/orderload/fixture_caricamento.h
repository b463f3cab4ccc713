// A company database for order loading on each engine, with the code tables the checks read,
// a scripted menu and scripted message answers, and helpers that write order and table files
// the way other systems send them (Windows-1252, CR LF).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <memory>

#include "orderload/lettore_ordini.h"
#include "orderload/testo_1252.h"
#include "orderload/tracciato_ordini.h"
#include "platform/db/dbrs.h"
#include "platform/menu/menu_client.h"
#include "programma/globals.h"
#include "support/db_prova.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"

// Tables of other modules the loader reads; each is added to the test database only when
// the company schema does not define it yet.
inline Schema SchemaCaricamento()
{
    static const char *blocchi[][2] = {
        {"FattDocumenti", "TABLE FattDocumenti\n  FattDocumento TESTO(10) NOT NULL\n  PrezzoDDT TESTO(1)\n"
                          "  PRIMARY KEY (FattDocumento)\n"},
        {"Pagamenti", "TABLE Pagamenti\n  Pagamento TESTO(10) NOT NULL\n  PRIMARY KEY (Pagamento)\n"},
        {"Spese", "TABLE Spese\n  Spesa TESTO(10) NOT NULL\n  PRIMARY KEY (Spesa)\n"},
        {"OrdVenTest", "TABLE OrdVenTest\n  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  Descrizione TESTO(255)\n"
                       "  DataCons DATA\n  Cambio DOPPIO\n  NumDoc LUNGO\n  PRIMARY KEY (Anno, NumRif)\n"},
        {"OrdVenDett", "TABLE OrdVenDett\n  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  RigDet LUNGO NOT NULL\n"
                       "  RigLiv LUNGO\n  Descrizione TESTO(255)\n  Qta DOPPIO\n  DataCons DATA\n  Colli INTERO\n"
                       "  PRIMARY KEY (Anno, NumRif, RigDet)\n"},
        {"OrdVenSpese", "TABLE OrdVenSpese\n  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  Riga LUNGO NOT NULL\n"
                        "  Importo DOPPIO\n  PRIMARY KEY (Anno, NumRif, Riga)\n"},
        {"OrdVenLiv", "TABLE OrdVenLiv\n  Anno INTERO NOT NULL\n  NumRif LUNGO NOT NULL\n  RigLiv LUNGO NOT NULL\n"
                      "  Livello1 TESTO(20) NOT NULL\n  Livello2 TESTO(20) NOT NULL\n  Qta DOPPIO\n"
                      "  PRIMARY KEY (Anno, NumRif, RigLiv, Livello1, Livello2)\n"},
    };
    Schema s = DatabaseProva::schemaProva();
    for (const auto &b : blocchi)
        if (!s.tabella(QLatin1String(b[0])))
            s.aggiungi(Schema::leggi(QLatin1String(b[1])));
    return s;
}

// A record line: the type, then the fields by number (missing ones empty) up to `numero`,
// then the extra fields.
inline QString Riga(const QString &tipo, int numero, const std::map<int, QString> &campi,
                    const QStringList &extra = {})
{
    QStringList parti{tipo};
    for (int i = 1; i <= numero; ++i) {
        auto it = campi.find(i);
        parti << (it == campi.end() ? QString() : it->second);
    }
    parti << extra;
    return parti.join(QLatin1Char('\t'));
}
inline QString RigaT(const std::map<int, QString> &c, const QStringList &x = {}) { return Riga(QStringLiteral("T"), CampoT::Numero, c, x); }
inline QString RigaD(const std::map<int, QString> &c, const QStringList &x = {}) { return Riga(QStringLiteral("D"), CampoD::Numero, c, x); }
inline QString RigaS(const std::map<int, QString> &c, const QStringList &x = {}) { return Riga(QStringLiteral("S"), CampoS::Numero, c, x); }
inline QString RigaL(const std::map<int, QString> &c, const QStringList &x = {}) { return Riga(QStringLiteral("L"), CampoL::Numero, c, x); }

// The way the loader hands a line to the reader: the type cut off the front.
inline bool Leggi(LettoreOrdini &l, const QString &riga, bool controllo, QString *resto = nullptr)
{
    QString r = riga;
    const qsizetype tab = r.indexOf(QLatin1Char('\t'));
    const QString tipo = tab < 0 ? r.trimmed() : r.left(tab).trimmed();
    r = tab < 0 ? QString() : r.mid(tab + 1);
    const bool ok = l.LeggiDatiRiga(r, tipo, controllo);
    if (resto)
        *resto = r;
    return ok;
}

class DbCaricamento : public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        AzzeraGlobaliAvvio();
        impostaSeparatoreDecimale(QLatin1Char(','));
        impostaMenuClient(&menu);
        if (!DatabaseProva::disponibile(GetParam()))
            GTEST_SKIP() << "no " << nomeMotore(GetParam()) << " server for the tests";
        db = std::make_unique<DatabaseProva>(GetParam(), SchemaCaricamento());
        nome = db->apri();
        gsNomeConn = nome;
    }
    void TearDown() override
    {
        lettore.reset();
        db.reset();
        gsNomeConn.clear();
        impostaMenuClient(nullptr);
        impostaSeparatoreDecimale(QLatin1Char(','));
        AzzeraGlobaliAvvio();
    }
    void esegui(const QString &sql) { DbConn.EseguiSql(nome, sql); }
    // Columns a company added to its order tables (real and staging alike), which only extra
    // columns of order files can fill: OrdVenTest.Peso, OrdVenDett.Rif1 and Peso,
    // OrdVenSpese.NotaSpesa, OrdVenLiv.NotaLiv.
    void colonneAziendali()
    {
        const char *colonne[][2] = {{"OrdVenTest", "Peso DOUBLE PRECISION"}, {"OrdVenDett", "Rif1 VARCHAR(20)"},
                                    {"OrdVenDettApp", "Rif1 VARCHAR(20)"},   {"OrdVenDett", "Peso DOUBLE PRECISION"},
                                    {"OrdVenDettApp", "Peso DOUBLE PRECISION"}, {"OrdVenSpese", "NotaSpesa VARCHAR(20)"},
                                    {"OrdVenLiv", "NotaLiv VARCHAR(20)"},    {"OrdVenLivApp", "NotaLiv VARCHAR(20)"}};
        for (const auto &c : colonne)
            esegui(QStringLiteral("ALTER TABLE %1 ADD %2").arg(QLatin1String(c[0]), QLatin1String(c[1])));
    }
    // Rows of a code table: "INSERT INTO tabella (colonne) VALUES (...)" for each row.
    void righe(const QString &tabella, const QString &colonne, std::initializer_list<const char *> valori)
    {
        for (const char *v : valori)
            esegui(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabella, colonne, QString::fromUtf8(v)));
    }
    // The first row's value of a column of a query (Null when there is no row).
    Variant valore(const QString &sql, const QString &colonna)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql, false, int32_t(TipoRs::SolaLettura));
        return rs.RsVuoto(k) ? Variant::null() : rs.LeggiCampoNull(k, colonna);
    }
    LettoreOrdini &l()
    {
        if (!lettore)
            lettore = std::make_unique<LettoreOrdini>();
        return *lettore;
    }

    MenuFinto menu;
    ScriptedMessages messaggi;
    std::unique_ptr<DatabaseProva> db;
    std::unique_ptr<LettoreOrdini> lettore;
    QString nome;
};

#define ORV_CARICAMENTO_SU_OGNI_MOTORE(suite) ORV_SU_OGNI_MOTORE(suite)
