// Whole quote runs into delivery notes and into invoices, quotes 1 and 2 joined into one
// document and quote 3 in one of its own, interrupted at their writes, then recovered as a user
// would: the quote recovery window, every listed row in turn, then the run started again for
// the quotes it had not reached. Every quote, document, line and charge must end as the
// uninterrupted run leaves them, with nothing left locked, journalled, saved or staged.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/run_interrotto.h"
#include "recovery/recupero_da_finestra.h"

namespace {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

struct Caso {
    const char *tipo;      // "BV" delivery notes, "FV" invoices
    const char *famiglia;  // their tables
};

void Azienda(const QString &conn)
{
    run_completo::Anagrafiche(conn);
    for (const char *sql :
         {"INSERT INTO TabIva (Iva, Descrizione, Aliquota, TipoIva, ApplBolloEse) VALUES ('E15', 'IVA E15', 0, '3', 'S')",
          "INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno, RegimeMargine) VALUES ('FV', 'F', '+', 'N')"})
        DbConn.EseguiSql(conn, QLatin1String(sql));
    const QString prima = gsNomeConn;
    gsNomeConn = conn;
    run_completo::Azienda(conn);
    gsNomeConn = prima;
    run_completo_prev::Preventivi(conn, "mario");
}

// What a user does after an interrupted run: every row of the quote window in turn, then, when
// the window finished everything, the run again for the quotes still open.
void Recupera(const QString &conn, const Caso &caso)
{
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Preventivi);
    goRsLock.reset();
    if (!rimaste.isEmpty())
        return;
    if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM PreVenTest WHERE Stato IS NULL OR Stato <> 'E'")) > 0)
        run_completo_prev::Lancia(caso.tipo);
    goRsLock.reset();
}

class RunInterruzioniPrev : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        imposta(QStringLiteral("CauCon.GruppoVen"), QStringLiteral("04"));
        imposta(QStringLiteral("CauCon.MastroVen"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoVen"), QStringLiteral("0001"));
        gbArrUnitIntermedio = false;
    }
    void prova(const Caso &caso)
    {
        // The uninterrupted run, on the test's own company: what every interrupted one must
        // come to.
        Azienda(nome);
        ApriAiuto(nome);
        run_completo_prev::Lancia(caso.tipo);
        Chiudi();
        const QStringList atteso = run_completo_prev::Fotografia(nome, caso.famiglia);
        ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM %1Test").arg(QLatin1String(caso.famiglia))), 2);
        ASSERT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM PreVenTest WHERE Stato = 'E'")), 3);
        ASSERT_TRUE(TabelleCoordinamentoNonVuote(nome).isEmpty());
        messaggi.azzera();

        provaOgniScrittura([&] {
            OperazioneInterrompibile op;
            op.nome = "evasione preventivi raggruppati";
            op.fixture = [](const QString &conn) { Azienda(conn); };
            op.esegui = [caso](const QString &conn, const QString &) {
                ApriAiuto(conn);
                run_completo_prev::Lancia(caso.tipo);
            };
            op.recupera = [caso](const QString &conn, const QString &) {
                ApriAiuto(conn);
                Recupera(conn, caso);
            };
            op.pulisci = [] { Chiudi(); };
            op.invarianti = [caso, atteso](const QString &conn, const QString &) {
                QStringList rotti = TabelleCoordinamentoNonVuote(conn);
                const QStringList trovato = run_completo_prev::Fotografia(conn, caso.famiglia);
                for (const QString &r : trovato)
                    if (!atteso.contains(r))
                        rotti << QStringLiteral("in più: ") + r;
                for (const QString &r : atteso)
                    if (!trovato.contains(r))
                        rotti << QStringLiteral("manca: ") + r;
                return rotti;
            };
            return op;
        });
    }
};

TEST_P(RunInterruzioniPrev, JoinedQuotesIntoADeliveryNoteEndAsTheUninterruptedRun) { prova({"BV", "Ddt"}); }
TEST_P(RunInterruzioniPrev, JoinedQuotesIntoAnInvoiceEndAsTheUninterruptedRun) { prova({"FV", "Fat"}); }

ORV_SU_OGNI_MOTORE(RunInterruzioniPrev);

}  // namespace
