// The goods receipt of a purchase order in a currency whose rate the run is given (USD, not "S"
// in Monete.Cee): every line and level row of the receipt is worked at the rate its header holds,
// the run's, whatever the order's own; the stock is loaded at it. At the order's own rate the
// order's stored values stand.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "support/interruzioni.h"
#include "support/righe_testo.h"

namespace ricevimento_valuta {

class RicevimentoValuta : public EvaAcqDb {
protected:
    // Order 1 in USD at its own rate 1.3, its Euro and Lira values at that rate:
    // line 1: 7 A1 at 10.40 = 72.80 USD (56.00 Euro, 108431 Lire), untouched;
    // line 2: 10 A1 at 10.40 = 104.00 USD (80.00, 154902), 4 of them received before;
    // line 3: 10 T1, levels S and M of 5 at 13 = 65.00 USD (50.00, 96814) each, 2 of M
    // received before.
    void ordine()
    {
        acq::inserisci(nome, "Monete", {{"Moneta", "USD"}, {"NumDec", int16_t(2)}, {"NumDecGest", int16_t(4)},
                                         {"Operatore", "/"}, {"Cee", "N"}});
        acq::ordine(nome, 1, {{"Moneta", "USD"}, {"Cambio", 1.3}});
        acq::riga(nome, 1, 1, "A1", 7, 10.40, {{"ValEuro", 56.0}, {"ValLire", 108431.0}});
        acq::riga(nome, 1, 2, "A1", 10, 10.40, {{"QtaEvasa", 4.0}, {"StatoRiga", "P"}, {"ValEuro", 80.0},
                                                {"ValLire", 154902.0}});
        acq::riga(nome, 1, 3, "T1", 10, 13, {{"QtaEvasa", 2.0}, {"StatoRiga", "P"}, {"ValEuro", 100.0},
                                             {"ValLire", 193627.0}});
        acq::livello(nome, 1, 3, "S", 5, 13, {{"ValEuro", 50.0}, {"ValLire", 96814.0}});
        acq::livello(nome, 1, 3, "M", 5, 13, {{"QtaEvasa", 2.0}, {"StatoRiga", "P"}, {"ValEuro", 50.0},
                                              {"ValLire", 96814.0}});
        acq::ordinatoIniziale(nome);
    }
    std::string righe(const char *sql, const QStringList &campi)
    {
        return RigheTesto(nome, QLatin1String(sql), campi).join(QStringLiteral(", ")).toStdString();
    }
};

}  // namespace ricevimento_valuta

using ricevimento_valuta::RicevimentoValuta;

// Received at the run's rate 1.1 (header 1.1): the whole line 72.80 / 1.1 = 66.18 Euro (128146
// Lire, from the unrounded Euro), the rest of line 2, 6 x 10.40 = 62.40 / 1.1 = 56.73 (109839),
// the whole level S 65.00 / 1.1 = 59.09 (114416), the rest of M, 3 x 13 = 39.00 / 1.1 = 35.45
// (68650), and line 3 the sum of its levels, 104.00, 94.54 (183066). The stock is loaded with
// those Euro and Lira values: A1 122.91 (237985). At the order's own 1.3 the whole rows keep
// the order's values and the parts are 48.00 (92941) and 30.00 (58088).
TEST_P(RicevimentoValuta, EveryLineAndLevelOfTheReceiptIsWorkedAtItsHeadersRate)
{
    const struct Caso {
        const char *nome;
        double cambio;
        QStringList dett, liv, carico;
    } casi[] = {
        {"cambio del run 1.1",
         1.1,
         {"1|7|72.8|66.18|128146", "2|6|62.4|56.73|109839", "3|8|104|94.54|183066"},
         {"3|M|3|39|35.45|68650", "3|S|5|65|59.09|114416"},
         {"A1|~ç~|13|122.91|237985", "T1|M|3|35.45|68650", "T1|S|5|59.09|114416"}},
        {"cambio dell'ordine 1.3",
         1.3,
         {"1|7|72.8|56|108431", "2|6|62.4|48|92941", "3|8|104|80|154902"},
         {"3|M|3|39|30|58088", "3|S|5|65|50|96814"},
         {"A1|~ç~|13|104|201372", "T1|M|3|30|58088", "T1|S|5|50|96814"}},
    };
    bool primo = true;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (!primo) {
            TearDown();
            SetUp();
        }
        primo = false;
        ordine();
        run([&](scEvaOrdAcq &e) { e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(c.cambio)); });
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        EXPECT_EQ(righe("SELECT * FROM MovMagTes", {"Moneta", "Cambio"}),
                  "USD|" + QString::number(c.cambio).toStdString());
        EXPECT_EQ(righe("SELECT * FROM MovMagDett ORDER BY RigLiv", {"RigLiv", "Qta", "ValTotale", "ValEuro", "ValLire"}),
                  c.dett.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(righe("SELECT * FROM MovMagLiv ORDER BY RigLiv, Livello1",
                        {"RigLiv", "Livello1", "Qta", "ValTotale", "ValEuro", "ValLire"}),
                  c.liv.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(righe("SELECT * FROM ArticoliProg WHERE QtaCarico <> 0 ORDER BY Articolo, Livello1",
                        {"Articolo", "Livello1", "QtaCarico", "ValCarico", "ValCaricoLire"}),
                  c.carico.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(val(QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = 1")).text(), QStringLiteral("E"));
        EXPECT_EQ(ordinatoDiverso().join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(TabelleCoordinamentoNonVuote(nome).join(QLatin1Char('\n')).toStdString(), "");
    }
}

ORV_SU_OGNI_MOTORE(RicevimentoValuta);
