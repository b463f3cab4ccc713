// The program's windows registered as the program registers them, over a company on SQLite that
// holds a warehouse ("M1", "Sede"), with the lookup library working on it: what a window test
// needs to open a work window and its lookup as the program does.
#pragma once

#include <memory>

#include "app/finestre_programma.h"
#include "platform/db/dbconn.h"
#include "platform/lookup/aiuto_lib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "support/db_prova.h"
#include "support/menu_finto.h"

class ProgrammaProva {
public:
    explicit ProgrammaProva(MenuFinto &menu)
    {
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2025")));
        serviziParametri().leggiIni = [](const QString &, const QString &, const QString &d) { return d; };
        RegistraFinestreProgramma();
        m_db = std::make_unique<DatabaseProva>(Motore::Sqlite);
        gsNomeConn = m_db->apri();
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO Magazzini (Magazzino, Descrizione) VALUES ('M1', 'Sede')"));
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, gsNomeConn, DbConn.DbDao(gsNomeConn), glColNormale,
                              glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    ~ProgrammaProva()
    {
        AiutoLib.reset();
        m_db.reset();
        gsNomeConn.clear();
    }
    ProgrammaProva(const ProgrammaProva &) = delete;
    ProgrammaProva &operator=(const ProgrammaProva &) = delete;

private:
    std::unique_ptr<DatabaseProva> m_db;
};
