// Input a sales-order fulfilment run cannot carry out right, on the three orders of the whole
// runs: each case is either refused before anything of the order is written and listed in the
// run's errors, or fulfilled whole. After every case the commitments equal the recompute and
// nothing is left locked, journalled or saved.
#include <functional>

#include "run_completo.h"

namespace {

// Fixture holding the three-order company. SetUp rebuilds all of it, which lets the test call
// TearDown and SetUp again between cases and give each its own untouched database.
class IngressiErratiVen : public EvaDb {
protected:
    void SetUp() override
    {
        EvaDb::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // again here before anything is written to the database.
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        ImpostaTabelleOrdiniVendita();
        run_completo::Azienda(nome);
    }
    // Every row of the tables a run may write about order 3, for "nothing was written".
    QStringList ordine3()
    {
        QStringList f;
        // Stock rows carry no order number, so they are picked by article: leaving out ART keeps
        // order 3's row in view both as ART2 and after a case has renamed it to ZZ.
        for (const char *sql : {"SELECT * FROM OrdVenTest WHERE NumRif = 3", "SELECT * FROM OrdVenDett WHERE NumRif = 3",
                                "SELECT * FROM ArticoliProg WHERE Articolo NOT IN ('ART')",
                                "SELECT * FROM DdtDett WHERE NumRifProv = 3", "SELECT * FROM MovMagDett WHERE NumRifProv = 3",
                                "SELECT * FROM FatDett WHERE NumRifProv = 3"}) {
            QStringList righe = RigheQuery(nome, QLatin1String(sql));
            // The queries have no ORDER BY, so the engine may return equal rows in a different
            // order; sorting keeps that from looking like a change.
            righe.sort();
            // The statement is put in front of its rows so that a failed comparison shows which
            // table differs.
            f << QLatin1String(sql) + QStringLiteral(": ") + righe.join(QStringLiteral(" / "));
        }
        return f;
    }
};

// One row of the case table. The test calls dati on a fresh database, takes its snapshot of order
// 3, applies modo to a new run, launches it and calls verifica last.
struct CasoVen {
    const char *nome;
    std::function<void()> dati;              // changes to the three orders (and their commitments)
    std::function<void(scEvaOrdVen &)> modo;  // the run's own parameters
    // Looked for inside the run's error text, so it may be one message among others. Its first
    // character is read to tell the two kinds of case apart, so it must not be null.
    const char *errore;                      // what the run lists; empty for none
    // False only drops the before-and-after comparison; what happens to order 3 is then left to
    // verifica.
    bool ordine3Invariato;                   // order 3 refused before anything of it was written
    std::function<void()> verifica;
};

}  // namespace

TEST_P(IngressiErratiVen, OgniIngressoErratoERifiutatoOEvasoPerIntero)
{
    // Order 3's article is not in the master; its commitment was posted under that code.
    const auto articoloAssente = [&] {
        // The order line and its stock row are renamed together, so the commitment still agrees
        // with the line and the check made before the run holds. Only the master row goes missing.
        esegui(QStringLiteral("UPDATE OrdVenDett SET Articolo = 'ZZ' WHERE NumRif = 3"));
        esegui(QStringLiteral("UPDATE ArticoliProg SET Articolo = 'ZZ' WHERE Articolo = 'ART2'"));
        esegui(QStringLiteral("DELETE FROM Articoli WHERE Articolo = 'ART2'"));
    };
    const auto ddt = [](scEvaOrdVen &e) { e.osTipoDocEva = QStringLiteral("BV"); };
    const auto ordini12Evasi = [&] {
        // The third, empty state is order 3's: a refused order must not keep the other two from
        // being closed in the same run.
        EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                  (QStringList{QStringLiteral("E"), QStringLiteral("E"), QString()}));
    };
    // The same code on a valued line without stock ("M"): a service or fee, which needs no article.
    const auto rigaMAssente = [&] {
        articoloAssente();
        esegui(QStringLiteral("UPDATE OrdVenDett SET TipoRiga = 'M' WHERE NumRif = 3"));
    };
    // Order 3's customer is not in the chart of accounts.
    const auto clienteAssente = [&] { esegui(QStringLiteral("UPDATE OrdVenTest SET ContoCli = '0077' WHERE NumRif = 3")); };
    const auto rigaMEvasa = [&] {
        // Values are joined in the order of the columns asked for: type M, article ZZ, 1
        // fulfilled, line state E, flag 0.
        EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenDett WHERE NumRif = 3"),
                                      {"TipoRiga", "Articolo", "QtaEvasa", "StatoRiga", "FlagStato"}),
                  QStringList{QStringLiteral("M|ZZ|1|E|0")});
        // The stock row has to be still there with its commitment down to 0; a deleted row would
        // give an empty list and fail.
        EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM ArticoliProg WHERE Articolo = 'ZZ'"), {"QtaImpCli"}),
                  QStringList{QStringLiteral("0")});
    };
    const char *assente = "Ordine n.rif 3 anno 2024 riga 1: articolo ZZ non trovato in anagrafica, ordine non evaso";
    const char *senzaConto = "Ordine n.rif 3 anno 2024: cliente 01-01-0077 non trovato nel piano dei conti, ordine non evaso";
    const CasoVen casi[] = {
        {"riga M con codice assente, documenti", rigaMAssente, ddt, "", false,
         [&] {
             rigaMEvasa();
             EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                       (QStringList{QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("E")}));
             EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM DdtDett WHERE NumRifProv = 3"),
                                           {"TipoRiga", "Articolo", "Qta"}),
                       QStringList{QStringLiteral("M|ZZ|1")});
         }},
        // A counter sale stages no stock line for it: the order's line is closed, and with no
        // movement to post the order's state stays as it was.
        {"riga M con codice assente, corrispettivo", [&] { rigaMAssente(); corrispettivo(); },
         [](scEvaOrdVen &e) { e.obEvACorrisp = true; }, "", false,
         [&] {
             rigaMEvasa();
             ordini12Evasi();
             EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagDett WHERE Articolo = 'ZZ'")), 0);
         }},
        {"riga M con codice assente, solo a saldo", rigaMAssente, [](scEvaOrdVen &e) { e.obSoloASaldo = true; }, "",
         false,
         [&] {
             // The same kind of run refuses the missing article on a stock line further down; here
             // the M type alone lets order 3 close.
             EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                       (QStringList{QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("E")}));
         }},
        {"cliente assente, documenti", clienteAssente, ddt, senzaConto, true,
         [&] {
             ordini12Evasi();
             // Orders 1 and 2 are both closed by a single delivery note, so a second header would
             // mean that order 3 got one too.
             EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 1);
             EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest WHERE ContoCli = '0077'")), 0);
         }},
        {"cliente assente, corrispettivo", [&] { clienteAssente(); corrispettivo(); },
         [](scEvaOrdVen &e) { e.obEvACorrisp = true; }, senzaConto, true,
         [&] {
             ordini12Evasi();
             // A counter sale writes one movement header for each order, hence 2 here where the
             // delivery notes give 1.
             EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes")), 2);
         }},
        {"cliente assente, solo a saldo", clienteAssente, [](scEvaOrdVen &e) { e.obSoloASaldo = true; }, senzaConto, true,
         ordini12Evasi},
        {"cliente assente, scelta manuale",
         [&] {
             clienteAssente();
             run_completo::SelezioneManuale(nome, "mario");
         },
         [](scEvaOrdVen &e) {
             e.osTipoDocEva = QStringLiteral("BV");
             e.obEvasManule = true;
         },
         senzaConto, true,
         [&] {
             // With the manual selection order 2 stays without a state as well, so ordini12Evasi
             // cannot serve here.
             EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                       (QStringList{QStringLiteral("E"), QString(), QString()}));
             EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 1);
         }},
        {"articolo assente, documenti", articoloAssente, ddt, assente, true,
         [&] {
             ordini12Evasi();
             EXPECT_EQ(conta(QStringLiteral("SELECT * FROM DdtTest")), 1);
         }},
        {"articolo assente, corrispettivo", [&] { articoloAssente(); corrispettivo(); },
         [](scEvaOrdVen &e) { e.obEvACorrisp = true; }, assente, true,
         [&] {
             ordini12Evasi();
             EXPECT_EQ(conta(QStringLiteral("SELECT * FROM MovMagTes")), 2);
         }},
        {"articolo assente, solo a saldo", articoloAssente, [](scEvaOrdVen &e) { e.obSoloASaldo = true; }, assente,
         true, ordini12Evasi},
        {"quantità oltre la massima",
         [&] {
             esegui(QStringLiteral("UPDATE OrdVenDett SET Qta = 1000000000000000 WHERE NumRif = 3"));
             // The stock row gets the same quantity as the line, otherwise the commitments would
             // already disagree before the run and the case would stop there.
             esegui(QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = 1000000000000000 WHERE Articolo = 'ART2'"));
         },
         ddt,
         "Ordine n.rif 3 anno 2024 riga 1: quantità 1000000000000000 oltre la massima gestita (999999999,9999), "
         "ordine non evaso",
         true, ordini12Evasi},
        {"prezzo oltre il massimo", [&] { esegui(QStringLiteral("UPDATE OrdVenDett SET ValUnitario = 1e15 WHERE NumRif = 3")); },
         ddt, "Ordine n.rif 3 anno 2024 riga 1: importo 1000000000000000 oltre il massimo gestito (99999999999,99), "
              "ordine non evaso",
         true, ordini12Evasi},
        {"quantità da evadere oltre la massima",
         [&] {
             run_completo::SelezioneManuale(nome, "mario");
             // The selection must exist before its quantity can be changed. The order line keeps
             // its own quantity, so no commitment has to be adjusted, and the limit is tested on
             // the picked quantity alone.
             esegui(QStringLiteral("UPDATE OrdVenEvaDett SET QtaDaEva = 1000000000000000 WHERE NumRif = 3"));
         },
         [](scEvaOrdVen &e) {
             e.osTipoDocEva = QStringLiteral("BV");
             e.obEvasManule = true;
         },
         "Ordine n.rif 3 anno 2024 riga 1: quantità 1000000000000000 oltre la massima gestita (999999999,9999), "
         "ordine non evaso",
         true,
         [&] {
             EXPECT_EQ(run_completo::Righe(nome, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"Stato"}),
                       (QStringList{QStringLiteral("E"), QString(), QString()}));
         }},
    };
    bool primo = true;
    for (const CasoVen &c : casi) {
        SCOPED_TRACE(c.nome);
        // The framework has already run SetUp for the first case. Later ones close the previous
        // database first, and the framework's final TearDown then matches the last SetUp. The
        // fixture object stays the same, so the lambdas' captures remain valid.
        if (!primo) {
            TearDown();
            SetUp();
        }
        primo = false;
        c.dati();
        // Proves that the case's own changes left the commitments consistent, so a difference
        // found after the run comes from the run. A failure here ends the whole test, later cases
        // included.
        ASSERT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
        messaggi.azzera();
        // Taken after dati, so the case's own edits to order 3 do not count as written by the run.
        const QStringList prima = ordine3();
        scEvaOrdVen e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocOrd = QStringLiteral("OV");
        // Applied after the common parameters and before the launch, so a case can add to them or
        // replace them.
        c.modo(e);
        e.LanciaEvasioneOrdVen(false);
        if (*c.errore) {
            EXPECT_TRUE(e.msErrori.contains(QString::fromUtf8(c.errore))) << e.msErrori.toStdString();
        } else {
            EXPECT_EQ(e.miNumErrori, 0) << e.msErrori.toStdString();
        }
        if (c.ordine3Invariato) {
            EXPECT_EQ(ordine3(), prima);
        }
        if (c.verifica)
            c.verifica();
        // Checked for refused and fulfilled cases alike: a refusal must leave order 3's commitment
        // standing, while the orders that went through must have released theirs.
        EXPECT_EQ(ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro), QStringList());
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome), QStringList());
    }
}

ORV_SU_OGNI_MOTORE(IngressiErratiVen);
