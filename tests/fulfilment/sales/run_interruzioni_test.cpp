// The automatic run into delivery notes interrupted at its writes, then recovered as a user
// would: through the sales recovery window, row by row, and the run started again for what is
// still open. Every order must end fulfilled once, with its lines in exactly one document line
// each, the documents closed with their totals, the commitments released and nothing left
// locked, journalled or saved.
#include "run_completo.h"
#include "common/aiuto_client.h"
#include "recovery/recupero_da_finestra.h"
#include "support/menu_finto.h"

namespace {

MenuFinto *gMenu = nullptr;

// The lookup library on the run's connection (the document types are decoded through it).
void ApriAiuto(const QString &conn)
{
    AiutoLib = std::make_shared<AiutoLibreria>();
    AiutoLib->Inizializza(nullptr, gMenu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                          QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
}
void Chiudi()
{
    goRsLock.reset();
    AiutoLib.reset();
    azzeraDecodCampi();
}

// What a user does after an interrupted run: the sales recovery window, every listed row
// processed in turn, then the run started again for the orders it had not reached. The run is
// started again only when the window finished everything: otherwise what is left is the fault.
void Recupera()
{
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    if (!rimaste.isEmpty())
        return;
    run_completo::Lancia("BV", false);
    goRsLock.reset();
}

OperazioneInterrompibile RunInterrotto()
{
    OperazioneInterrompibile op;
    op.nome = "evasione ordini vendita";
    // The commitments of the fixture's orders are posted on the current company connection.
    op.fixture = [](const QString &conn) {
        const QString propria = gsNomeConn;
        gsNomeConn = conn;
        for (const char *sql :
             {"INSERT INTO Monete (Moneta, NumDec) VALUES ('Euro', 2)",
              "INSERT INTO TabIva (Iva, Descrizione, Aliquota, ApplBolloEse) VALUES ('22', 'IVA 22', 22, 'S')",
              "INSERT INTO PagTipi (PagTipo, TipoEffetto, AddBolli) VALUES ('RD', '0', 'N')",
              "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione) VALUES ('01', '01', '0001', 'Cliente')"})
            DbConn.EseguiSql(conn, QLatin1String(sql));
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno) VALUES ('BV', 'B', '+')"));
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('OV', 'O', 'BV')"));
        run_completo::Azienda(conn);
        gsNomeConn = propria;
    };
    op.esegui = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        run_completo::Lancia("BV", false);
    };
    op.recupera = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        Recupera();
    };
    op.pulisci = [] { Chiudi(); };
    // What the uninterrupted run makes: the same documents with their lines, charges and
    // totals, the orders fulfilled, the commitments released, nothing left locked, journalled,
    // saved or staged.
    op.invarianti = [](const QString &conn, const QString &) { return run_completo::Differenze(conn, false, false); };
    return op;
}

class RunInterruzioni : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
        imposta(QStringLiteral("Fat.ComeEva"), QStringLiteral("N"));
        ImpostaTabelleOrdiniVendita();
        menu.utente = QStringLiteral("mario");
        gMenu = &menu;
        // A run on a dropped connection finds every lock "in use": the user gives up ("Esci")
        // instead of retrying for ever.
        messaggi.mentreMostra = [this](const QString &testo) {
            if (testo.contains(QStringLiteral(" in uso da ")))
                messaggi.rispondi({2});
        };
    }
    void TearDown() override
    {
        Chiudi();
        gMenu = nullptr;
        DbComune::TearDown();
    }
};

TEST_P(RunInterruzioni, EveryWriteInterruptedThenRecoveredThroughTheWindow)
{
    // On the file engine every write fails in turn, and the process ends or loses its
    // connection at a sample of them; on the server a sample of each (each point is a whole run
    // and a recovery through the window). ORV_INTERRUZIONI_TUTTE asks for every point.
    EsitoInterruzioni e;
    if (GetParam() == Motore::Sqlite) {
        e = ProvaInterruzioni(RunInterrotto(), GetParam(), {ModoInterruzione::Errore});
        const EsitoInterruzioni altri = ProvaInterruzioni(
            RunInterrotto(), GetParam(), {ModoInterruzione::Uscita, ModoInterruzione::Caduta}, 12, true);
        e.violazioni << altri.violazioni;
    } else {
        e = ProvaInterruzioni(RunInterrotto(), GetParam(),
                              {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta}, 4, true);
    }
    std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
    EXPECT_GT(e.scritture, 20);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(RunInterruzioni);

}  // namespace
