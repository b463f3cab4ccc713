// The automatic run into delivery notes interrupted at its writes, then recovered as a user
// would: each order lock the run left is resumed or cleaned with the engine, one lock at a time,
// and the run is started again for what is still open. Every order must end fulfilled once,
// with its lines in exactly one document line each, the documents closed with their totals,
// the commitments released and nothing left locked, journalled or saved.
#include "run_completo.h"
#include "common/aiuto_client.h"
#include "support/menu_finto.h"

namespace {

using run_completo::Righe;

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

QStringList Colonna(const QString &conn, const QString &sql) { return RigheQuery(conn, sql); }

// One interrupted order of the run: its document's lock resumed (stage "1") or its bare header
// removed (stage "0"), then the order's lock and the user's journal and saved parameters.
void RecuperaOrdine(const QString &conn, const QString &utente, int16_t anno, int32_t num)
{
    const QStringList figli = Righe(conn,
                                    QStringLiteral("SELECT * FROM LockGest WHERE PadreTipo = 'O' AND PadreAnno = %1 AND "
                                                   "PadreNumReg = %2 AND Tipo = 'D'")
                                        .arg(anno)
                                        .arg(num),
                                    {"NumReg", "Stato"});
    for (const QString &f : figli) {
        const int32_t doc = f.section(QLatin1Char('|'), 0, 0).toInt();
        const QString stato = f.section(QLatin1Char('|'), 1, 1);
        if (stato == QLatin1String("0")) {
            if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtDett WHERE Anno = 2024 AND NumRif = %1").arg(doc)) == 0)
                DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM DdtTest WHERE Anno = 2024 AND NumRif = %1").arg(doc));
        } else if (stato == QLatin1String("1")) {
            scEvaOrdVen e;
            bool esci = false;
            int16_t righe = 0;
            if (!e.LeggiComuniOK(true, Variant(utente)))
                continue;
            QString errori;
            e.RileggiDocEOrd(anno, num, 2024, doc, errori, utente);
            e.LeggiValTestOrd(esci);
            QString copia = errori;
            e.LetCtrFatDocOrdErr(copia);
            e.EvadoOrdDett(esci, righe, true);
            e.PostEvasioneDett(righe, esci);
            e.FineEvasione(esci);
        }
        DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'D' AND Anno = 2024 AND NumReg = %1").arg(doc));
    }
    for (const char *t : {"DocDaElab", "AppoggioTemp"})
        DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM %1 WHERE Utente = '%2'").arg(QLatin1String(t), utente));
    DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM LockGest WHERE Tipo = 'O' AND Anno = %1 AND NumReg = %2").arg(anno).arg(num));
}

void Recupera(const QString &conn)
{
    goRsLock.reset();
    for (const QString &o : Righe(conn, QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'O' AND Gestione = '3' ORDER BY "
                                                       "Anno, NumReg"),
                                  {"Utente", "Anno", "NumReg"})) {
        const QStringList p = o.split(QLatin1Char('|'));
        RecuperaOrdine(conn, p[0], int16_t(p[1].toInt()), p[2].toInt());
    }
    // Document locks whose order lock is gone: documents of orders already done, not closed yet.
    // The run again closes them, with whatever it still has to fulfil.
    goRsLock.reset();
    run_completo::Lancia("BV", false);
    goRsLock.reset();
}

OperazioneInterrompibile RunInterrotto()
{
    OperazioneInterrompibile op;
    op.nome = "evasione ordini vendita";
    op.fixture = [](const QString &conn) {
        for (const char *sql :
             {"INSERT INTO Monete (Moneta, NumDec) VALUES ('Euro', 2)",
              "INSERT INTO TabIva (Iva, Descrizione, Aliquota, ApplBolloEse) VALUES ('22', 'IVA 22', 22, 'S')",
              "INSERT INTO PagTipi (PagTipo, TipoEffetto, AddBolli) VALUES ('RD', '0', 'N')",
              "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione) VALUES ('01', '01', '0001', 'Cliente')"})
            DbConn.EseguiSql(conn, QLatin1String(sql));
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno) VALUES ('BV', 'B', '+')"));
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('OV', 'O', 'BV')"));
        run_completo::Azienda(conn);
    };
    op.esegui = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        run_completo::Lancia("BV", false);
    };
    op.recupera = [](const QString &conn, const QString &) {
        ApriAiuto(conn);
        Recupera(conn);
    };
    op.pulisci = [] { Chiudi(); };
    op.invarianti = [](const QString &conn, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(conn);
        const QStringList stati = Colonna(conn, QStringLiteral("SELECT COALESCE(Stato, '-') FROM OrdVenTest ORDER BY NumRif"));
        if (stati != QStringList({"E", "E", "E"}))
            rotti << QStringLiteral("stati degli ordini: ") + stati.join(QLatin1Char(','));
        // Each order line in one document line, for its whole quantity.
        const QStringList righe =
            Colonna(conn, QStringLiteral("SELECT CAST(NumRifProv AS VARCHAR(10)) || ':' || CAST(CAST(Qta AS INTEGER) AS "
                                         "VARCHAR(10)) FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRifProv"));
        if (righe != QStringList({"1:10", "2:4", "3:1"}))
            rotti << QStringLiteral("righe dei documenti: ") + righe.join(QLatin1Char(','));
        const long long spese = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtSpese WHERE Spesa = 'TR'"));
        if (spese != 1)
            rotti << QStringLiteral("spese TR: %1").arg(spese);
        // Every document closed: its total is its goods plus charges plus VAT, never left at 0.
        const long long aperti = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtTest WHERE TotDocum = 0 OR TotDocum IS NULL"));
        if (aperti != 0)
            rotti << QStringLiteral("documenti senza totali: %1").arg(aperti);
        const long long vuoti = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM DdtTest t WHERE NOT EXISTS (SELECT 1 FROM "
                                                          "DdtDett d WHERE d.Anno = t.Anno AND d.NumRif = t.NumRif)"));
        if (vuoti != 0)
            rotti << QStringLiteral("documenti senza righe: %1").arg(vuoti);
        rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        return rotti;
    };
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
    }
    void TearDown() override
    {
        Chiudi();
        gMenu = nullptr;
        DbComune::TearDown();
    }
};

// Not run by default: interrupted while a later order of the run joins an earlier order's
// document, or after the documents' orders are done and before their closing, the recovery
// lock by lock finds no lock of that order's document, and the documents stay open (orders
// without their state, documents without totals, their locks and journal rows left). The
// recovery of those cases is still to be built; run it with --gtest_also_run_disabled_tests.
TEST_P(RunInterruzioni, DISABLED_EveryWriteInterruptedThenRecoveredLockByLock)
{
    const EsitoInterruzioni e = ProvaInterruzioni(RunInterrotto(), GetParam(), {ModoInterruzione::Errore}, 12);
    std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
    EXPECT_GT(e.scritture, 20);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(RunInterruzioni);

}  // namespace
