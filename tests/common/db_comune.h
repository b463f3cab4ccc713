// A fresh company database (SQLite file built from the schema) for each test, opened as the
// company connection the common rules read from.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "common/valute.h"
#include "fixture_comune.h"
#include "platform/db/dbconn.h"
#include "platform/db/schema.h"

class DbComune : public ParametriPredefiniti {
protected:
    void SetUp() override
    {
        ParametriPredefiniti::SetUp();
        ASSERT_TRUE(cartella.isValid());
        const QString percorso = cartella.filePath(QStringLiteral("azienda.db"));
        QFile vuoto(percorso);  // a file of no bytes is an empty database
        ASSERT_TRUE(vuoto.open(QIODevice::WriteOnly));
        vuoto.close();
        nome = DbConn.Apri(percorso);
        DbDatabase db = DbConn.DbDao(nome);
        Schema::azienda().crea(db);
        comune::nomeConn() = nome;
        DimenticaTabArrot();
    }
    void TearDown() override
    {
        DimenticaTabArrot();
        DbConn.Chiudi(nome);
        ParametriPredefiniti::TearDown();
    }
    void esegui(const QString &sql) { DbConn.EseguiSql(nome, sql); }

    QTemporaryDir cartella;
    QString nome;
};
