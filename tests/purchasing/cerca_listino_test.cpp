// The purchase price of an article from a supplier: each source in its turn (supplier's data,
// costs of the year, promotion, price list), the currency and VAT treatment of the order, and a
// search that fails.
#include "crea_acq_prova.h"

// Fills the price sources with rows for a handful of articles, then has one parameterised test ask
// for a price in each situation. SetUp gives each article just the rows its cases need, so the
// returned price shows which source answered. The test walks a table of cases through a single
// scCreaAcq and compares the price and three output strings, then checks the messages shown along
// the way.
class CercaListino : public CreaAcqDb {
protected:
    void SetUp() override
    {
        CreaAcqDb::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.GesArtFor"), QStringLiteral("S"));
        // The discount and its mode sit on the list itself; L1 is expected to come back with this
        // "10+5" and "S", although its own row carries "L".
        inserisci("Listini", {{"Listino", "LI"}, {"Moneta", "Euro"}, {"Ivato", "S"}, {"Sconto", "10+5"},
                              {"ScoSomSost", "S"}});
        // The supplier key 40, 01, 0001 must match the "40-01-0001" the test passes. Each row has
        // discount "3", which is expected back only when PrezzoAcq gives the price (F1, F4), not
        // with F2's last cost.
        const auto fornitore = [&](const char *art, const char *um, const char *moneta, double acq, double ultimo) {
            inserisci("ArticoliFor", {{"Articolo", art}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"GruppoFor", "40"},
                                      {"MastroFor", "01"}, {"ContoFor", "0001"}, {"UltUM", um}, {"Moneta", moneta},
                                      {"PrezzoAcq", acq}, {"CostoUltimo", ultimo}, {"Sconto", "3"}});
        };
        const auto costi = [&](const char *art, double medio, double ultimo) {
            inserisci("ArticoliCosti", {{"Anno", int16_t(2024)}, {"Articolo", art}, {"Livello1", "~ç~"},
                                        {"Livello2", "~ç~"}, {"MedioPonderale", medio}, {"CostoUltimo", ultimo}});
        };
        fornitore("F1", "PZ", "Euro", 8, 0);
        fornitore("F2", "PZ", "Euro", 0, 12.5);
        // F3's unit CF differs from the order's PZ, so its 8 must not be used: the year's last
        // cost 7 times the conversion factor 2 gives 14.
        fornitore("F3", "CF", "Euro", 8, 0);
        costi("F3", 6, 7);
        fornitore("F4", "PZ", "Euro", 5, 0);
        costi("C1", 100, 50);
        inserisci("ArtLisPromozioni", {{"Articolo", "P1"}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"Listino", "LI"},
                                       {"DataInizioProm", VbDate::fromYmd(2024, 5, 1)},
                                       {"DataFineProm", VbDate::fromYmd(2024, 5, 31)}, {"PrezzoProm", 9.0},
                                       {"ScontoClie", "N"}, {"MessProm", "S"}, {"Descrizione", "Maggio"}});
        // Already in force on the order's date, so the promotion's 9 has to win over a valid 20.
        inserisci("ArtListini", {{"Articolo", "P1"}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"Listino", "LI"},
                                 {"DataInizio", VbDate::fromYmd(2024, 5, 5)}, {"Prezzo", 20.0}});
        inserisci("ArtListini", {{"Articolo", "L1"}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"Listino", "LI"},
                                 {"DataInizio", VbDate::fromYmd(2024, 1, 1)}, {"Prezzo", 122.0}, {"ScoSomSost", "L"}});
        // Starts after the order's date; a search that ignored the start date would return a price
        // based on 999.
        inserisci("ArtListini", {{"Articolo", "L1"}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"Listino", "LI"},
                                 {"DataInizio", VbDate::fromYmd(2024, 6, 1)}, {"Prezzo", 999.0}});
    }
};

TEST_P(CercaListino, OgniFonteNelSuoTurno)
{
    struct Caso {
        const char *nome, *quale, *articolo, *listino, *listIvato, *przIvato, *moneta;
        double fatConv;
        double prezzo;
        const char *sconto, *modSconto, *prezzoSconto;
    };
    // Worked figures: 5 Euro at 1936.27 is 9681.35, expected as 9681 Lire; 100 plus 22% VAT is
    // 122, and 122 with that VAT removed is 100.
    const Caso casi[] = {
        {"fornitore, prezzo d'acquisto", "U", "F1", "", "N", "N", "Euro", 1, 8, "", "M", "3"},
        {"fornitore, ultimo costo", "U", "F2", "", "N", "N", "Euro", 1, 12.5, "", "M", ""},
        {"fornitore in un'altra unità: costi dell'anno", "U", "F3", "", "N", "N", "Euro", 2, 14, "", "M", ""},
        {"fornitore in Euro per un ordine in Lire", "U", "F4", "", "N", "N", "L.", 1, 9681, "", "M", "3"},
        {"medio ponderato, mai i dati del fornitore", "M", "F3", "", "N", "N", "Euro", 1, 6, "", "M", ""},
        {"costi in un'altra valuta: nessun prezzo", "M", "C1", "", "N", "N", "USD", 1, 0, "", "M", ""},
        {"costo portato all'IVA dell'ordine", "M", "C1", "", "N", "S", "Euro", 1, 122, "", "M", ""},
        {"promozione prima del listino", "L", "P1", "LI", "N", "N", "Euro", 1, 9, "", "P", ""},
        {"listino: sconto e modo del listino, IVA tolta", "L", "L1", "LI", "S", "N", "Euro", 1, 100, "10+5", "S", ""},
        {"nessun listino", "L", "L1", " ", "S", "N", "Euro", 1, 0, "", "M", ""},
    };
    scCreaAcq crea;
    for (const Caso &c : casi) {
        // The "x" proves that the call overwrites all three outputs, even when the expected value
        // is empty.
        QString sconto = QStringLiteral("x"), modSconto = QStringLiteral("x"), prezzoSconto = QStringLiteral("x");
        // The date reads day first, 10 May: inside P1's promotion and before L1's June price.
        const double prezzo = crea.CercaListinoDettAcq(
            QLatin1String(c.quale), QStringLiteral("2"), QStringLiteral("40-01-0001"), 2024, QLatin1String(c.articolo),
            QLatin1String(c.listino), QLatin1String(c.listIvato), QLatin1String(c.przIvato),
            QStringLiteral("10/05/2024"), QLatin1String(c.moneta), 2, c.fatConv, QStringLiteral("PZ"), 22, sconto,
            modSconto, prezzoSconto);
        EXPECT_DOUBLE_EQ(prezzo, c.prezzo) << c.nome;
        EXPECT_EQ(sconto, QLatin1String(c.sconto)) << c.nome;
        EXPECT_EQ(modSconto, QLatin1String(c.modSconto)) << c.nome;
        EXPECT_EQ(prezzoSconto, QLatin1String(c.prezzoSconto)) << c.nome;
    }
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Articolo con prezzo in promozione: ")));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Maggio")));
}

ORV_SU_OGNI_MOTORE(CercaListino);
