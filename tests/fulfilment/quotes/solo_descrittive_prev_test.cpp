// Quote runs whose document gets only the quote's description line ("D"), in a company that
// keeps size levels: a hand-picked run into a sales order that picks that line alone, an
// automatic run into a delivery note when the quote's article lines are already closed, and a
// hand-picked run of that line alone into a delivery note with purchase creation on, the quote's
// charge of 5.00 at 22 % picked too. The document is closed as any document of a run is, its
// totals those of its charge, its lock, the run's journal and saved parameters gone, the description line marked done ("0").
// Crashed at every write and recovered through the quote window, every table ends as the run
// left alone leaves it, and the user's next run goes ahead.
#include "maintenance/riferimento_ordinato.h"
#include "recovery/recupero_da_finestra.h"
#include "run_acquisti_prova.h"
#include "support/interruzioni.h"
#include "support/righe_testo.h"
#include "support/scelta_aperti.h"

namespace solo_descrittive_prev {

// A run of the case: its target, its mode, whether it buys, whether the article lines are
// closed before it.
struct Caso {
    const char *nome;
    const char *tipoDoc;   // "OV" sales order, "BV" delivery note
    const char *famiglia;  // the target's tables
    bool manuale;          // the description line (5) alone picked by hand
    bool acquisti;         // purchase orders created for the lines to buy
    bool articoliChiusi;   // the quote's article lines (and levels) closed before the run
};

const Caso kCasi[] = {
    {"a mano, solo la descrittiva, in un ordine", "OV", "OrdVen", true, false, false},
    {"automatica, righe articolo chiuse, in una bolla", "BV", "Ddt", false, false, true},
    {"a mano, solo la descrittiva, in una bolla con acquisti", "BV", "Ddt", true, true, false},
};

class SoloDescrittivePrev : public RunPrevAcquistiDb {
protected:
    // What the run needs beyond the purchase company, on the connection `nome`: the delivery
    // note type, the quote's charge and its pick, and the case's picks or closed lines.
    void completa(const Caso &c)
    {
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
        codiceSpesa("TR", {{"TipoAddebito", "I"}, {"Iva", "22"}, {"Moneta", "Euro"}, {"TipoEvasione", int16_t(2)}});
        inserisci("PreVenSpese", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Riga", int32_t(1)}, {"Spesa", "TR"},
                                  {"Iva", "22"}, {"Importo", 5.0}, {"SoggRitAcc", "N"}});
        inserisci("PreVenEvaSpese", {{"Utente", menu.utente}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)},
                                     {"Riga", int32_t(1)}, {"Selez", "S"}});
        if (c.manuale)
            ScegliSoloRiga(nome, menu.utente, FamigliaPrev(), 1, 5, 0, true);
        if (c.articoliChiusi) {
            esegui(QStringLiteral("UPDATE PreVenDett SET QtaEvasa = Qta, StatoRiga = 'E' WHERE TipoRiga = 'A'"));
            esegui(QStringLiteral("UPDATE PreVenLiv SET QtaEvasa = Qta, StatoRiga = 'E'"));
        }
    }
    static QString lancia(const Caso &c)
    {
        scEvaPrev e;
        configuraRun(e);
        e.osTipoDocEva = QLatin1String(c.tipoDoc);
        e.oiCreAcq = c.acquisti ? 1 : 0;
        e.obEvasManule = c.manuale;
        e.LanciaEvasionePrev();
        return e.osErrori;
    }
    // Whether the target holds the quote's description line: the run wrote it.
    static bool scritta(const QString &conn, const Caso &c)
    {
        return Conta(conn, QStringLiteral("SELECT COUNT(*) FROM %1Dett WHERE TipoRiga = 'D' AND TipoProv = 'P' AND "
                                          "RigaRifProv = 5")
                               .arg(QLatin1String(c.famiglia))) > 0;
    }
    // What the run left alone leaves of its document (its totals those of the charge: 5.00 and
    // its VAT 1.10) and of the quote's description line, and nothing of its coordination; the
    // progressives as the recompute gives them.
    static QStringList differenze(const QString &conn, const Caso &c)
    {
        QStringList rotti = TabelleCoordinamentoNonVuote(conn);
        rotti += ProgressiviDiversiDaRiferimento(conn, true, 2024, giNumDecLire, giNumDecEuro);
        rotti += ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        const QString f = QLatin1String(c.famiglia);
        Confronta(rotti, "testate",
                  RigheTesto(conn, QStringLiteral("SELECT * FROM %1Test ORDER BY NumRif").arg(f),
                             {"TotMerce", "TotSpese", "TotIva", "TotDocum", "TotImpon"}),
                  {QStringLiteral("0|5|1.1|6.1|5")});
        Confronta(rotti, "spese",
                  RigheTesto(conn, QStringLiteral("SELECT * FROM %1Spese ORDER BY NumRif, Riga").arg(f),
                             {"Spesa", "Importo"}),
                  {QStringLiteral("TR|5")});
        Confronta(rotti, "descrittiva nel documento",
                  RigheQuery(conn, QStringLiteral("SELECT COUNT(*) FROM %1Dett WHERE TipoRiga = 'D' AND TipoProv = 'P' AND "
                                                  "RigaRifProv = 5")
                                       .arg(f)),
                  {QStringLiteral("1")});
        Confronta(rotti, "descrittiva del preventivo",
                  RigheQuery(conn, QStringLiteral("SELECT COALESCE(FlagStato, '0') FROM PreVenDett WHERE RigLiv = 5")),
                  {QStringLiteral("0")});
        return rotti;
    }
    void prova(const Caso &c);
};

TEST_P(SoloDescrittivePrev, ADocumentOfTheDescriptionLineAloneIsClosedWithItsCharge)
{
    for (const Caso &c : kCasi) {
        SCOPED_TRACE(c.nome);
        db = std::make_unique<DatabaseProva>(GetParam());
        nome = gsNomeConn = db->apri();
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, nome, DbConn.DbDao(nome), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        mastriPiede();
        riempi();
        preventivoDaComprare();
        completa(c);
        const QString errori = lancia(c);
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_EQ(differenze(nome, c).join(QLatin1Char('\n')).toStdString(), "");
        if (!c.manuale) {
            // Nothing is left open to a next automatic run but the description line the run
            // carried: it goes ahead, is not refused.
            messaggi.azzera();
            lancia(c);
            EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")));
            EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
        }
        goRsLock.reset();
    }
}

TEST_P(SoloDescrittivePrev, EachCaseInterruptedAtEveryWriteEndsAsTheRunLeftAlone)
{
    for (const Caso &c : kCasi) {
        SCOPED_TRACE(c.nome);
        prova(c);
    }
}

void SoloDescrittivePrev::prova(const Caso &c)
{
    // The document types are decoded on the test's own company.
    if (Conta(nome, QStringLiteral("SELECT COUNT(*) FROM FattDocumenti WHERE FattDocumento = 'BV'")) == 0)
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
    OperazioneInterrompibile op;
    op.nome = c.nome;
    op.fixture = [this, &c](const QString &conn) {
        const QString propria = nome;
        nome = gsNomeConn = conn;
        mastriPiede();
        riempi();
        preventivoDaComprare();
        completa(c);
        nome = gsNomeConn = propria;
    };
    op.esegui = [&c](const QString &, const QString &) { lancia(c); };
    // The window, then, when the description line is in no document yet, the user's run again.
    op.recupera = [&c](const QString &conn, const QString &) {
        goRsLock.reset();
        const QStringList rimaste = RecuperaDaFinestra(Famiglia::Preventivi);
        goRsLock.reset();
        if (rimaste.isEmpty() && !scritta(conn, c))
            lancia(c);
        goRsLock.reset();
    };
    const auto comeIntera = ComeLaRunIntera();
    op.invarianti = [&c, comeIntera](const QString &conn, const QString &cartella) {
        QStringList rotti = differenze(conn, c);
        rotti << comeIntera(conn, cartella);
        return rotti;
    };
    op.pulisci = [] { goRsLock.reset(); };
    messaggi.mentreMostra = [this](const QString &t) {
        if (t.contains(QStringLiteral("in uso")))
            messaggi.rispondi({2});
    };
    EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore}, GetParam() == Motore::Postgres ? 4 : 12, false);
    if (GetParam() == Motore::Sqlite)
        e.violazioni << ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Uscita, ModoInterruzione::Caduta}, 6, true)
                            .violazioni;
    std::printf("%s: %s\n", c.nome, qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    EXPECT_GT(e.scritture, 20) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(SoloDescrittivePrev);

}  // namespace solo_descrittive_prev
