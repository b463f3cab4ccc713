// Whole runs, automatic and manual, into delivery notes and into invoices, interrupted at their
// writes, then recovered as a user would: through the sales recovery window, row by row, and the
// run started again for what is still open (a manual run on the orders of the user's choice that
// are still open). Every order must end fulfilled once, with its lines in exactly one document
// line each, the documents closed with their totals, the commitments released and nothing left
// locked, journalled or saved.
#include "maintenance/ricalc_ordinato.h"
#include "recovery/recupero_da_finestra.h"
#include "startup/avanz_elab.h"
#include "run_interrotto.h"

namespace {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// The case a test runs: the target document type and the mode.
struct Caso {
    const char *tipo;  // "BV" delivery notes, "FV" invoices
    bool manuale;
    bool taglie = false;               // sizes managed: the orders' lines in size levels
    bool ripristinoInterrotto = false;  // the recovery is itself interrupted once, then run again
    bool descrittiva = false;           // order 1 also holds a description line of 2 ART worth 20
    bool fatture() const { return QLatin1String(tipo) == QLatin1String("FV"); }
};

// The orders of the user's choice (1 and 3) not yet fulfilled.
QList<int> SceltiAperti(const QString &conn)
{
    QList<int> aperti;
    for (const QString &n : RigheQuery(conn, QStringLiteral("SELECT NumRif FROM OrdVenTest WHERE NumRif IN (1, 3) AND "
                                                            "(Stato IS NULL OR Stato <> 'E') ORDER BY NumRif")))
        aperti << n.toInt();
    return aperti;
}

// What a user does after an interrupted run: the sales recovery window, every listed row
// processed in turn, then the run started again for the orders it had not reached (in a manual
// run the user chooses again among the orders still open, since one already fulfilled would stop
// the run; with none open there is nothing to start). The run is started again only when the
// window finished everything: otherwise what is left is the fault.
void Recupera(const QString &conn, const Caso &caso)
{
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    if (!rimaste.isEmpty())
        return;
    if (caso.manuale) {
        const QList<int> aperti = SceltiAperti(conn);
        if (aperti.isEmpty())
            return;
        run_completo::SelezioneManuale(conn, "mario", aperti);
    }
    run_completo::Lancia(caso.tipo, caso.manuale);
    goRsLock.reset();
}

OperazioneInterrompibile RunInterrotto(const Caso &caso)
{
    OperazioneInterrompibile op;
    op.nome = "evasione ordini vendita";
    op.fixture = [caso](const QString &conn) {
        run_completo::Anagrafiche(conn);
        for (const char *sql :
             {// The exempt code of the stamp duty an invoice paid by bill carries.
              "INSERT INTO TabIva (Iva, Descrizione, Aliquota, TipoIva, ApplBolloEse) VALUES ('E15', 'IVA E15', 0, '3', 'S')",
              "INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno, RegimeMargine) VALUES ('FV', 'F', '+', 'N')"})
            DbConn.EseguiSql(conn, QLatin1String(sql));
        // The orders' commitments are posted on the company connection: the fixture's.
        const QString prima = gsNomeConn;
        gsNomeConn = conn;
        run_completo::Azienda(conn, caso.taglie);
        if (caso.descrittiva) {
            // As an order file may write it: the article, a quantity and values. The order's
            // posting counts it; the commitments start as the recompute gives them.
            DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, "
                                                  "Descrizione, Iva, Qta, QtaEvasa, ValTotale, ValEuro, ValLire, FatCon) "
                                                  "VALUES (2024, 1, 2, 2, 'D', 'ART', 'Cintura', '22', 2, 0, 20, 20, "
                                                  "38725, 1)"));
            AvanzElab avanz;
            if (const long esito = RicalcoloOrdinato(gemelloRicalcolo(false), 2024, QString()).Esegui(avanz); esito != 0)
                throw VbError(esito, QStringLiteral("impegni non ricalcolati"));
        }
        gsNomeConn = prima;
        if (caso.manuale)
            run_completo::SelezioneManuale(conn, "mario");
    };
    op.esegui = [caso](const QString &conn, const QString &) {
        ApriAiuto(conn);
        run_completo::Lancia(caso.tipo, caso.manuale);
    };
    op.recupera = [caso](const QString &conn, const QString &) {
        ApriAiuto(conn);
        Recupera(conn, caso);
    };
    op.pulisci = [] { Chiudi(); };
    // What the uninterrupted run makes: the same documents with their lines, charges and
    // totals, the orders fulfilled, the commitments released, nothing left locked, journalled,
    // saved or staged.
    op.invarianti = [caso](const QString &conn, const QString &) {
        QStringList rotti = run_completo::Differenze(conn, caso.fatture(), caso.manuale);
        if (caso.taglie)
            rotti << run_completo::DifferenzeTaglie(conn, caso.fatture());
        return rotti;
    };
    // The recovery's first writes are the ones it takes its work over with.
    if (caso.ripristinoInterrotto)
        op.interrompiRecupero = 12;
    return op;
}

class RunInterruzioni : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        impostaFatture();
        gbArrUnitIntermedio = false;
    }
    void prova(const Caso &caso)
    {
        if (caso.taglie)
            imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        provaOgniScrittura([caso] { return RunInterrotto(caso); });
    }
};

TEST_P(RunInterruzioni, AutomaticIntoDeliveryNotes) { prova({"BV", false}); }
TEST_P(RunInterruzioni, AutomaticIntoInvoices) { prova({"FV", false}); }
TEST_P(RunInterruzioni, ManualIntoDeliveryNotes) { prova({"BV", true}); }
TEST_P(RunInterruzioni, ManualIntoInvoices) { prova({"FV", true}); }
// Sizes managed: an article of one size group (its levels' second text empty) in two sizes on
// orders 1 and 2, an article of two groups on order 3.
TEST_P(RunInterruzioni, AutomaticIntoDeliveryNotesWithSizesOfOneAndTwoGroups) { prova({"BV", false, true}); }
TEST_P(RunInterruzioni, AutomaticIntoInvoicesWithSizesOfOneAndTwoGroups) { prova({"FV", false, true}); }
// Order 1 also holds a description line that carries an article: the run leaves it open and
// closes the order, which then commits nothing, that line's 2 worth 20 included.
TEST_P(RunInterruzioni, AutomaticIntoDeliveryNotesWithADescriptionLineOfAnArticle)
{
    Caso caso{"BV", false};
    caso.descrittiva = true;
    prova(caso);
}
// The recovery through the window is itself interrupted once, in the same way, then run again.
TEST_P(RunInterruzioni, AutomaticIntoDeliveryNotesWithSizesRecoveredAfterAnInterruptedRecovery)
{
    prova({"BV", false, true, true});
}

ORV_SU_OGNI_MOTORE(RunInterruzioni);

}  // namespace
