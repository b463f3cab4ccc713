// Whole quote runs into delivery notes and into invoices, quotes 1 and 2 joined into one
// document and quote 3 in one of its own, interrupted at their writes, then recovered as a user
// would: the quote recovery window, every listed row in turn, then the run started again for
// the quotes it had not reached. Every quote, document, line and charge must end as the
// uninterrupted run leaves them, with nothing left locked, journalled, saved or staged.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/run_interrotto.h"
#include "recovery/recupero_da_finestra.h"
#include "support/scelta_aperti.h"

namespace {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

struct CasoRun {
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
void Recupera(const QString &conn, const CasoRun &caso)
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
        impostaFatture();
        gbArrUnitIntermedio = false;
    }
    void prova(const CasoRun &caso)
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
                rotti << RigheDiverse(run_completo_prev::Fotografia(conn, caso.famiglia), atteso);
                return rotti;
            };
            return op;
        });
    }
};

TEST_P(RunInterruzioniPrev, JoinedQuotesIntoADeliveryNoteEndAsTheUninterruptedRun) { prova({"BV", "Ddt"}); }
TEST_P(RunInterruzioniPrev, JoinedQuotesIntoAnInvoiceEndAsTheUninterruptedRun) { prova({"FV", "Fat"}); }

// Quote 4, copied from order 4 with its two open lines (5 of ART, 3 of ART2); the user's only
// pick closes line 2 with nothing to fulfil. The run left alone closes that line and makes no
// document of it, and gives the quote no state: none of its lines went into a document. Stopped
// at each write and recovered through the window (and, when the window finds nothing to take
// up, run again), every table ends as that run leaves it, into sales orders and into delivery
// notes alike. With the customer's quotes introduced by a reference row, the delivery note
// holds that row alone, and the quote is "P": its line 2 closed, line 1 open.
TEST_P(RunInterruzioniPrev, ASettleOnlyPickOfAQuoteWithOpenLinesEndsAsTheUninterruptedRun)
{
    const struct {
        const char *tipo;
        bool riferimento;
    } casi[] = {{"OV", false}, {"BV", false}, {"BV", true}};
    const auto lancia = [](const char *tipo) {
        scEvaPrev e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocPre = QStringLiteral("PV");
        e.osTipoDocEva = QLatin1String(tipo);
        e.obEvasManule = true;
        e.LanciaEvasionePrev();
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + (c.riferimento ? " with a reference row" : ""));
        const char *tipo = c.tipo;
        const bool riferimento = c.riferimento;
        provaOgniScrittura([&] {
            OperazioneInterrompibile op;
            op.nome = "evasione di un preventivo con la sola chiusura di una riga";
            op.fixture = [riferimento](const QString &conn) {
                run_completo::AziendaSu(conn, false, [&] { run_completo::OrdineDueRighe(conn, 4); });
                DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) "
                                                      "VALUES ('PV', 'P', 'BV')"));
                run_completo_prev::Preventivo(conn, 4, 4, "0001", "mario");
                ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 2, 0, true);
                if (riferimento)
                    DbConn.EseguiSql(conn, QStringLiteral("UPDATE PianoConti SET StRifOrd = 'S'"));
            };
            op.esegui = [tipo, lancia](const QString &conn, const QString &) {
                ApriAiuto(conn);
                lancia(tipo);
            };
            op.recupera = [tipo, lancia](const QString &conn, const QString &) {
                ApriAiuto(conn);
                goRsLock.reset();
                const QStringList rimaste = RecuperaDaFinestra(Famiglia::Preventivi);
                goRsLock.reset();
                // The pick still stands: a run stopped before it took the line is started again. A
                // line taken (marked) by the run is the recovery's to finish, never a new run's.
                if (rimaste.isEmpty() &&
                    Conta(conn, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                               "(StatoRiga = 'E' OR FlagStato IN ('4', 'B'))")) == 0) {
                    lancia(tipo);
                    goRsLock.reset();
                }
            };
            op.pulisci = [] { Chiudi(); };
            const auto comeIntera = ComeLaRunIntera();
            op.invarianti = [comeIntera, riferimento](const QString &conn, const QString &cartella) {
                QStringList rotti = TabelleCoordinamentoNonVuote(conn);
                Confronta(rotti, "preventivo",
                          run_completo::Righe(conn, QStringLiteral("SELECT * FROM PreVenTest WHERE NumRif = 4"), {"Stato"}),
                          {riferimento ? QStringLiteral("P") : QString()});
                Confronta(rotti, "righe preventivo",
                          run_completo::Righe(conn, QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                                              {"RigLiv", "QtaEvasa", "StatoRiga"}),
                          {QStringLiteral("1|0|"), QStringLiteral("2|0|E")});
                // No document: sales orders 1 to 4 only, no delivery note.
                Confronta(rotti, "ordini", run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"),
                                                        {"NumRif"}),
                          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
                Confronta(rotti, "bolle",
                          run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett ORDER BY RigDet"),
                                              {"NumRif", "TipoRiga"}),
                          riferimento ? QStringList{QStringLiteral("1|D")} : QStringList{});
                rotti << comeIntera(conn, cartella);
                return rotti;
            };
            return op;
        });
    }
}

ORV_SU_OGNI_MOTORE(RunInterruzioniPrev);

}  // namespace
