// Lock rows as the sales engine takes them back and requests them: a counter sale's movement
// lock taken back with its number whenever the run is a counter sale, and every failure to take
// or read a lock entered in the run's error list with its cause (number and description), so that
// a database fault is told from a lock held by another user.
#include <QRegularExpression>

#include "eva_prova.h"
#include "orderload/impegni_ricalcolati.h"
#include "recovery/recupero_da_finestra.h"
#include "run_completo.h"
#include "support/interruzioni.h"

namespace {

class LockErrori : public EvaPassi {
protected:
    void SetUp() override
    {
        EvaPassi::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
    }
    // A write (`evento`: INSERT or UPDATE) of a lock row for which `quando` holds fails as a
    // required field left empty would (the row of RifiutoLock it adds has none), the error
    // naming RifiutoLock; every other write of the lock table goes through.
    void rifiutaScrittureLock(const char *evento, const QString &quando)
    {
        esegui(QStringLiteral("CREATE TABLE RifiutoLock (Motivo VARCHAR(40) NOT NULL)"));
        const QString e = QLatin1String(evento);
        if (GetParam() == Motore::Postgres) {
            esegui(QStringLiteral("CREATE FUNCTION rifiuta_lock() RETURNS trigger AS $$ BEGIN IF %1 THEN "
                                  "INSERT INTO RifiutoLock (Motivo) VALUES (NULL); END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                       .arg(quando));
            esegui(QStringLiteral("CREATE TRIGGER rifiuta_lock BEFORE %1 ON LockGest FOR EACH ROW EXECUTE FUNCTION "
                                  "rifiuta_lock()")
                       .arg(e));
        } else {
            esegui(QStringLiteral("CREATE TRIGGER rifiuta_lock BEFORE %1 ON LockGest WHEN %2 BEGIN "
                                  "INSERT INTO RifiutoLock (Motivo) VALUES (NULL); END")
                       .arg(e, quando));
        }
    }
    // Inserting a lock row of kind `tipo` fails.
    void rifiutaLock(const char *tipo)
    {
        rifiutaScrittureLock("INSERT", QStringLiteral("NEW.Tipo = '%1'").arg(QLatin1String(tipo)));
    }
    // Marking a delivery note's lock as the one of a header the run made (its Varie "N") fails.
    void rifiutaSegnoDocumentoCreato()
    {
        rifiutaScrittureLock("UPDATE", QStringLiteral("NEW.Tipo = 'D' AND (NEW.Varie = 'N' OR NEW.Varie LIKE 'N;%')"));
    }
    // The error a read of the lock table raises once the table is gone (what the engine's own
    // read must then report).
    VbError erroreLettura()
    {
        try {
            scDbRs rs;
            rs.ApriRs(DbConn, nome, QString(), QStringLiteral("Select * from LockGest"));
        } catch (const VbError &e) {
            return e;
        }
        ADD_FAILURE() << "the lock table can still be read";
        return VbError(0, QString());
    }
    // The run's error entries that begin with `testo`: number and the rest of the entry.
    static QList<QPair<long, QString>> voci(const QString &errori, const QString &testo)
    {
        QList<QPair<long, QString>> out;
        const QRegularExpression re(QStringLiteral("Errore n°(-?\\d+) : ") + QRegularExpression::escape(testo) +
                                    QStringLiteral("(.*)$"),
                                    QRegularExpression::DotMatchesEverythingOption);
        for (const QString &riga : errori.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (const auto m = re.match(riga); m.hasMatch())
                out.append({m.captured(1).toLong(), m.captured(2)});
        return out;
    }
};

// The movement lock and number a recovery step takes back, on an engine that still holds an
// earlier order's movement 9 of 2023.
TEST_P(LockErrori, RecoveryTakesBackTheMovementOfEveryCounterSale)
{
    ordine(1);
    lock("M", 7, "mario", {{"Stato", "0"}, {"Gestione", "3"}});
    struct Caso {
        const char *nome;
        bool corrisp;
        int32_t numMov;
        int32_t atteso;   // mlNumRegMov afterwards
        bool lockPreso;   // the movement's lock row open under msLocMov
    } casi[] = {
        {"movimento con il suo lock", true, 7, 7, true},
        {"movimento senza lock", true, 8, 8, false},
        {"testata del movimento mai fatta", true, 0, 0, false},
        {"non a corrispettivo", false, 7, 9, false},
    };
    avviaRun("mario");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        scEvaOrdVen e;
        e.miAnnoMov = 2023;
        e.mlNumRegMov = 9;
        ASSERT_TRUE(e.LeggiComuniOK(true, Variant("mario")));
        e.obEvACorrisp = c.corrisp;
        QString errori;
        e.RileggiDocEOrd(2024, 1, 0, 0, errori, QStringLiteral("mario"), 2024, c.numMov);
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_EQ(e.mlNumRegMov, c.atteso);
        const bool preso = !e.msLocMov.isEmpty() && goRsLock && !goRsLock->RsVuoto(e.msLocMov);
        EXPECT_EQ(preso, c.lockPreso);
        if (preso) {
            EXPECT_EQ(goRsLock->LeggiCampo(e.msLocMov, QStringLiteral("NumReg")).toLong(), 7);
        }
        goRsLock.reset();
    }
}

// A run whose order lock cannot be written: the entry tells why, and nothing is left locked.
TEST_P(LockErrori, AnOrderLockThatCannotBeWrittenIsEnteredWithItsCause)
{
    run_completo::Azienda(nome);
    rifiutaLock("O");
    const auto e = run_completo::Lancia("BV", false);
    const auto v = voci(e->msErrori, QStringLiteral("Ordini vendita n.rif 1 anno 2024 errore nel loccaggio della testata fattura: "));
    ASSERT_EQ(v.size(), 1) << e->msErrori.toStdString();
    EXPECT_EQ(v[0].first, ErrNum::RequiredField);
    EXPECT_TRUE(v[0].second.contains(QStringLiteral("rifiutolock"), Qt::CaseInsensitive)) << v[0].second.toStdString();
    EXPECT_TRUE(v[0].second.endsWith(QStringLiteral(" in Evasione Ordini vendita: Lock testate Ordini vendita di Evasione Ordini")))
        << v[0].second.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest")), 0);
}

// A run whose document lock cannot be written: the entry tells why.
TEST_P(LockErrori, ADocumentLockThatCannotBeWrittenIsEnteredWithItsCause)
{
    run_completo::Azienda(nome);
    rifiutaLock("D");
    const auto e = run_completo::Lancia("BV", false);
    const auto v = voci(e->msErrori, QStringLiteral("DDt n.rif 1 anno 2024 errore nel loccaggio della testata doc.: "));
    ASSERT_EQ(v.size(), 1) << e->msErrori.toStdString();
    EXPECT_EQ(v[0].first, ErrNum::RequiredField);
    EXPECT_TRUE(v[0].second.contains(QStringLiteral("rifiutolock"), Qt::CaseInsensitive)) << v[0].second.toStdString();
}

// A run whose new delivery note is saved with its lock, but whose lock cannot then be marked as
// the run's own: the header and its lock go together, the connection is left with no
// transaction open (later work on it must not run inside the failed unit), the entry names the
// step, and once the fault is gone the recovery window leaves nothing behind and the user's
// next run makes what a whole run makes.
TEST_P(LockErrori, ANewDocumentWhoseLockCannotBeMarkedLeavesNoTransactionOpen)
{
    run_completo::Azienda(nome);
    rifiutaSegnoDocumentoCreato();
    const auto e = run_completo::Lancia("BV", false);
    EXPECT_EQ(DbConn.LivelloTransazione(nome), 0);
    EXPECT_GT(e->miNumErrori, 0);
    EXPECT_TRUE(e->msErrori.contains(QStringLiteral("rifiutolock"), Qt::CaseInsensitive)) << e->msErrori.toStdString();
    EXPECT_TRUE(e->msErrori.contains(QStringLiteral("Creazione nuova testata di Evasione Ordini"))) << e->msErrori.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = 'D'")), 0);
    goRsLock.reset();

    esegui(QStringLiteral("DROP TRIGGER rifiuta_lock") +
           (GetParam() == Motore::Postgres ? QStringLiteral(" ON LockGest") : QString()));
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString()
                                   << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty())
        << TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString();
    const auto poi = run_completo::Lancia("BV", false);
    EXPECT_EQ(poi->miNumErrori, 0) << poi->msErrori.toStdString();
    EXPECT_EQ(run_completo::Differenze(nome, false, false).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro).join(QLatin1Char('\n')).toStdString(), "");
}

// A run stopped in its lock pass (order 2 held by anna, the user leaves) whose lock table can no
// longer be read: the release of order 1's lock fails, and its entry tells why.
TEST_P(LockErrori, AFailedReleaseAfterAStopIsEnteredWithItsCause)
{
    run_completo::Azienda(nome);
    lock("O", 2, "anna", {{"Stato", "0"}});
    messaggi.mentreMostra = [this](const QString &testo) {
        if (testo.contains(QStringLiteral(" in uso da anna"))) {
            esegui(QStringLiteral("DROP TABLE LockGest"));
            messaggi.rispondi({2});
        }
    };
    const auto e = run_completo::Lancia("BV", false);
    const VbError atteso = erroreLettura();
    const auto v = voci(e->msErrori, QStringLiteral("Errore nella riapertura del recordset di lock, Ordine n.rif 1 anno 2024 in uso da  : "));
    ASSERT_EQ(v.size(), 1) << e->msErrori.toStdString();
    EXPECT_EQ(v[0].first, UtilLib.NumErrore(atteso.numero()));
    EXPECT_NE(v[0].first, 0);
    EXPECT_TRUE(v[0].second.startsWith(atteso.descrizione())) << v[0].second.toStdString();
}

// The order's lock taken back by a recovery step: held by another user, an entry without a cause
// (there is none); a lock table that cannot be read, an entry with the read's error.
TEST_P(LockErrori, AnOrderLockNotTakenBackIsEnteredWithItsCause)
{
    ordine(1);
    struct Caso {
        const char *nome;
        bool tabellaVia;
        const char *utente;
    } casi[] = {{"lock di un altro utente", false, "anna"}, {"tabella dei lock illeggibile", true, ""}};
    avviaRun("mario");
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (!c.tabellaVia)
            lock("O", 1, "anna", {{"Stato", "0"}});
        scEvaOrdVen e;
        ASSERT_TRUE(e.LeggiComuniOK(true, Variant("mario")));
        QString errori;
        e.RileggiDocEOrd(2024, 1, 0, 0, errori, QStringLiteral("mario"));
        long numero = 0;
        QString descrizione;
        if (c.tabellaVia) {
            esegui(QStringLiteral("DROP TABLE LockGest"));
            const VbError err = erroreLettura();
            numero = UtilLib.NumErrore(err.numero());
            descrizione = err.descrizione();
            ASSERT_NE(numero, 0);
        }
        bool esci = false;
        e.LeggiValTestOrd(esci);
        EXPECT_TRUE(esci);
        const auto v = voci(e.msErrori, QStringLiteral("Errore nella riapertura del recordset di lock, Movimento n.rif 1 anno 2024 in uso da ") +
                                            QLatin1String(c.utente) + QStringLiteral(" : "));
        ASSERT_EQ(v.size(), 1) << e.msErrori.toStdString();
        EXPECT_EQ(v[0].first, numero);
        EXPECT_EQ(v[0].second.left(descrizione.size() + 4), descrizione + QStringLiteral(" in ")) << v[0].second.toStdString();
        goRsLock.reset();
    }
}

ORV_SU_OGNI_MOTORE(LockErrori);

}  // namespace
