// Payment schedule: due dates from what the term runs from and how it advances, excluded
// months of the customer, the split of the amount with its VAT treatment, the charge of each
// instalment, and what each failure hands back.
#include <gtest/gtest.h>

#include <cmath>

#include "db_documenti.h"
#include "documents/scad_util.h"
#include "platform/utillib.h"

// The cases name only the fields of the payment terms that they change; the rest keep their
// defaults, which is what the designated initialisers below rely on.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

VbDate d(int g, int m, int a) { return VbDate::fromYmd(a, m, g); }

struct Termini {
    QString codice = QStringLiteral("P1");
    QString decorrenza = QStringLiteral("F");
    QString periodicita = QStringLiteral("M");
    int numScad = 1;
    QString trattamIva;
    int giornoFisso = 0;
    int numGGMM = 1;
    std::vector<int> periodi = {};
    std::vector<double> quote = {};
};

struct Esito {
    std::vector<VbDate> scad;
    std::vector<double> rate;
    std::vector<double> spese;
    int16_t numScad = -99;
    int16_t numErr = -99;
    QString errori = QStringLiteral("non scritto");
    VbDate decorrenza = VbDate{-1};
};

class Scadenze : public DbDocumenti {
protected:
    void SetUp() override
    {
        DbDocumenti::SetUp();
        if (IsSkipped())
            return;
        cliente(0, 0, 0, 0);
    }
    void cliente(int mese1, int gio1, int mese2, int gio2)
    {
        esegui(QStringLiteral("DELETE FROM PianoConti"));
        esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto, MeseNoEf1, GioMesSucc1, MeseNoEf2, "
                              "GioMesSucc2) VALUES ('01', '02', '0003', %1, %2, %3, %4)")
                   .arg(mese1).arg(gio1).arg(mese2).arg(gio2));
    }
    void pagamento(const Termini &t)
    {
        esegui(QStringLiteral("DELETE FROM Pagamenti WHERE Pagamento = ") + UtilLib.SqlVal(Variant(t.codice)));
        QString campi = QStringLiteral("Pagamento, Decorrenza, Periodicita, NumScad, TrattamIva, GiornoFisso, NumGGMM");
        QString valori = QStringLiteral("%1, %2, %3, %4, %5, %6, %7")
                             .arg(UtilLib.SqlVal(Variant(t.codice)), UtilLib.SqlVal(Variant(t.decorrenza)),
                                  UtilLib.SqlVal(Variant(t.periodicita)))
                             .arg(t.numScad)
                             .arg(UtilLib.SqlVal(Variant(t.trattamIva)))
                             .arg(t.giornoFisso)
                             .arg(t.numGGMM);
        for (size_t i = 0; i < t.periodi.size(); ++i) {
            campi += QStringLiteral(", Periodo%1").arg(i + 1);
            valori += QStringLiteral(", %1").arg(t.periodi[i]);
        }
        for (size_t i = 0; i < t.quote.size(); ++i) {
            campi += QStringLiteral(", Percentuale%1").arg(i + 1);
            valori += QStringLiteral(", %1").arg(t.quote[i]);
        }
        esegui(QStringLiteral("INSERT INTO Pagamenti (%1) VALUES (%2)").arg(campi, valori));
    }
    Esito calcola(const VbDate &dataDoc, double importo, double iva, const QString &codice = QStringLiteral("P1"),
                  int16_t modo = 0, double perc = 0, double min = 0, double max = 0)
    {
        Esito e;
        CalcScadenze(dataDoc, importo, iva, codice, QStringLiteral("01"), QStringLiteral("02"),
                     QStringLiteral("0003"), 2, e.scad, e.rate, e.numScad, e.numErr, e.errori, modo,
                     Currency::fromDouble(perc), e.spese, Currency::fromDouble(0.01), QStringLiteral("A"), min, max,
                     e.decorrenza);
        return e;
    }
};

QString date(const std::vector<VbDate> &v)
{
    QStringList s;
    for (size_t i = 1; i < v.size(); ++i)
        s << v[i].toDateString();
    return s.join(QLatin1Char(' '));
}

// Instalments 1..N, each rounded to 6 decimals so that sums compare with the written figures.
std::vector<double> dalla1(const std::vector<double> &v)
{
    std::vector<double> r;
    for (size_t i = 1; i < v.size(); ++i)
        r.push_back(std::round(v[i] * 1e6) / 1e6);
    return r;
}

TEST_P(Scadenze, DateDiScadenza)
{
    struct Caso {
        const char *nome;
        Termini termini;
        VbDate dataDoc;
        VbDate decorrenza;
        const char *scadenze;
    };
    const Caso casi[] = {
        {"fine mese, ogni scadenza di nuovo a fine mese", {.numScad = 3}, d(15, 1, 2024), d(31, 1, 2024),
         "29/02/2024 31/03/2024 30/04/2024"},
        {"fine mese più giorno fisso, senza ancoraggio", {.numScad = 2, .giornoFisso = 10}, d(15, 1, 2025),
         d(10, 2, 2025), "10/03/2025 10/04/2025"},
        {"fine mese successivo", {.decorrenza = "S", .numScad = 1}, d(15, 1, 2025), d(28, 2, 2025), "31/03/2025"},
        {"data documento, giorno fisso già passato", {.decorrenza = "D", .numScad = 1, .giornoFisso = 15},
         d(20, 3, 2025), d(15, 4, 2025), "15/05/2025"},
        {"data documento, giorno fisso prima", {.decorrenza = "D", .numScad = 1, .giornoFisso = 15}, d(10, 3, 2025),
         d(15, 3, 2025), "15/04/2025"},
        {"data documento, giorno fisso quel giorno", {.decorrenza = "D", .numScad = 1, .giornoFisso = 15},
         d(15, 3, 2025), d(15, 3, 2025), "15/04/2025"},
        {"a giorni", {.decorrenza = "X", .periodicita = "G", .numScad = 2, .numGGMM = 30}, d(1, 1, 2025),
         d(1, 1, 2025), "31/01/2025 02/03/2025"},
        {"periodi per scadenza in mesi", {.periodicita = "T", .numScad = 2, .periodi = {1, 3}}, d(15, 1, 2025),
         d(31, 1, 2025), "28/02/2025 31/05/2025"},
        {"periodi per scadenza in giorni", {.decorrenza = "", .periodicita = "A", .numScad = 2, .periodi = {10, 20}},
         d(1, 1, 2025), d(1, 1, 2025), "11/01/2025 31/01/2025"},
        {"lettere minuscole", {.decorrenza = "f", .periodicita = "m", .numScad = 2}, d(15, 1, 2025), d(31, 1, 2025),
         "28/02/2025 31/03/2025"},
    };
    for (const Caso &c : casi) {
        pagamento(c.termini);
        Esito e = calcola(c.dataDoc, 100, 0);
        EXPECT_EQ(e.decorrenza, c.decorrenza) << c.nome << ": " << e.decorrenza.toDateString().toStdString();
        EXPECT_EQ(date(e.scad).toStdString(), c.scadenze) << c.nome;
        EXPECT_EQ(e.numErr, 0) << c.nome << ": " << e.errori.toStdString();
    }
}

TEST_P(Scadenze, MesiEsclusiDelCliente)
{
    // Reference date 31 July; August is excluded. With a day of the following month only the
    // moved instalment changes; without one the move carries on to the later ones.
    pagamento({.numScad = 3});
    cliente(8, 10, 0, 0);
    EXPECT_EQ(date(calcola(d(10, 7, 2025), 90, 0).scad), QStringLiteral("10/09/2025 30/09/2025 31/10/2025"));
    cliente(8, 0, 0, 0);
    EXPECT_EQ(date(calcola(d(10, 7, 2025), 90, 0).scad), QStringLiteral("30/09/2025 31/10/2025 30/11/2025"));
    // The second month with its own day, and a fixed day of the term that its day replaces.
    cliente(1, 0, 9, 5);
    pagamento({.numScad = 2, .giornoFisso = 10});
    EXPECT_EQ(date(calcola(d(1, 7, 2025), 90, 0).scad), QStringLiteral("05/10/2025 10/10/2025"));
    // A move out of one excluded month into the other stays there.
    cliente(8, 0, 9, 0);
    pagamento({.numScad = 1});
    EXPECT_EQ(date(calcola(d(10, 7, 2025), 90, 0).scad), QStringLiteral("30/09/2025"));
}

TEST_P(Scadenze, ImportiDelleRate)
{
    struct Caso {
        const char *nome;
        Termini termini;
        double importo, iva;
        std::vector<double> rate;
    };
    const Caso casi[] = {
        {"tre rate uguali, il resto sull'ultima", {.numScad = 3}, 100, 0, {33.33, 33.33, 33.34}},
        {"IVA sparsa con l'importo", {.numScad = 2}, 100, 22, {61, 61}},
        {"IVA come prima rata", {.numScad = 3, .trattamIva = "U"}, 100, 22, {22, 50, 50}},
        {"IVA come prima rata, una rata sola", {.numScad = 1, .trattamIva = "u"}, 100, 22, {122}},
        {"IVA sulla prima rata", {.numScad = 2, .trattamIva = "P"}, 100, 22, {72, 50}},
        {"quote per rata", {.periodicita = "T", .numScad = 3, .periodi = {1, 1, 1}, .quote = {30, 30, 30}}, 1000, 0,
         {300, 300, 400}},
        {"quote zero: parti uguali", {.periodicita = "T", .numScad = 3, .periodi = {1, 1, 1}, .quote = {0, 0, 0}},
         1000, 0, {333.33, 333.33, 333.34}},
    };
    for (const Caso &c : casi) {
        pagamento(c.termini);
        Esito e = calcola(d(15, 1, 2025), c.importo, c.iva);
        EXPECT_EQ(e.numScad, int16_t(c.rate.size())) << c.nome;
        EXPECT_EQ(dalla1(e.rate), c.rate) << c.nome;
        EXPECT_EQ(e.rate[0], 0.0) << c.nome;
    }
}

TEST_P(Scadenze, PagamentoImmediato)
{
    pagamento({.numScad = 0});
    Esito e = calcola(d(15, 1, 2025), 100, 22, QStringLiteral("P1"), ModoSpeseScad::Calcolate, 1);
    EXPECT_EQ(e.numScad, 1);
    EXPECT_EQ(date(e.scad), QStringLiteral("15/01/2025"));
    EXPECT_EQ(e.decorrenza, d(15, 1, 2025));
    ASSERT_EQ(e.spese.size(), 2u);
    EXPECT_DOUBLE_EQ(e.spese[1], 1.22);
    EXPECT_DOUBLE_EQ(e.rate[1], 123.22);
    EXPECT_EQ(e.numErr, -99) << "the immediate payment leaves the error outputs alone";
}

TEST_P(Scadenze, SpesaPerRataLimitata)
{
    // 1.5 % of 200.00 is 3.00: raised to the minimum when one is set.
    pagamento({.numScad = 1});
    Esito e = calcola(d(15, 1, 2025), 200, 0, QStringLiteral("P1"), ModoSpeseScad::Calcolate, 1.5, 5, 0);
    EXPECT_EQ(dalla1(e.spese), std::vector<double>{5});
    EXPECT_EQ(dalla1(e.rate), std::vector<double>{205});
    e = calcola(d(15, 1, 2025), 200, 0, QStringLiteral("P1"), ModoSpeseScad::Calcolate, 1.5, 0, 0);
    EXPECT_EQ(dalla1(e.rate), std::vector<double>{203});
    e = calcola(d(15, 1, 2025), 200, 0, QStringLiteral("P1"), ModoSpeseScad::Calcolate, 1.5, 0, 2.5);
    EXPECT_EQ(dalla1(e.rate), std::vector<double>{202.5});
    // With the VAT on the first instalment its charge is worked out on the instalment with VAT.
    pagamento({.numScad = 2, .trattamIva = "P"});
    e = calcola(d(15, 1, 2025), 100, 22, QStringLiteral("P1"), ModoSpeseScad::Calcolate, 10);
    EXPECT_EQ(dalla1(e.spese), (std::vector<double>{7.2, 5}));
    EXPECT_EQ(dalla1(e.rate), (std::vector<double>{79.2, 55}));
    // Charges given by the caller are taken off the amount and added back to their instalment.
    pagamento({.numScad = 2});
    Esito g;
    g.spese = {0, 1, 3};
    CalcScadenze(d(15, 1, 2025), 104, 0, QStringLiteral("P1"), QStringLiteral("01"), QStringLiteral("02"),
                 QStringLiteral("0003"), 2, g.scad, g.rate, g.numScad, g.numErr, g.errori, ModoSpeseScad::Date,
                 Currency{}, g.spese, Currency{}, QString(), 0, 0, g.decorrenza);
    EXPECT_EQ(dalla1(g.rate), (std::vector<double>{51, 53}));
}

TEST_P(Scadenze, EsitiSenzaCalcolo)
{
    // Empty payment code: no instalment, arrays holding index 0 only, errors not written.
    Esito e = calcola(d(15, 1, 2025), 100, 0, QString());
    EXPECT_EQ(e.numScad, 0);
    EXPECT_EQ(e.scad.size(), 1u);
    EXPECT_EQ(e.rate.size(), 1u);
    EXPECT_EQ(e.numErr, -99);

    // Unknown payment: no error, nothing computed.
    e = calcola(d(15, 1, 2025), 100, 0, QStringLiteral("ZZ"));
    EXPECT_EQ(e.numScad, -99);
    EXPECT_EQ(e.numErr, 0);
    EXPECT_EQ(e.errori, QString());

    // Unknown customer: one entry naming it.
    pagamento({.numScad = 2});
    esegui(QStringLiteral("DELETE FROM PianoConti"));
    e = calcola(d(15, 1, 2025), 100, 0);
    EXPECT_EQ(e.numErr, 1);
    EXPECT_EQ(e.errori, QStringLiteral("Errore n°0 : Manca il cliente con codice :01-02-0003 in Calcolo scadenze\r\n"));
    EXPECT_TRUE(e.scad.empty());
    cliente(0, 0, 0, 0);

    // Negative count: returned as read, nothing else written.
    pagamento({.numScad = -1});
    e = calcola(d(15, 1, 2025), 100, 0);
    EXPECT_EQ(e.numScad, -1);
    EXPECT_TRUE(e.rate.empty());
    EXPECT_EQ(e.numErr, -99);

    // More instalments than the table has columns for: an error of the call.
    pagamento({.numScad = 13});
    e = calcola(d(15, 1, 2025), 100, 0);
    EXPECT_EQ(e.numErr, 1);
    EXPECT_TRUE(e.errori.startsWith(QStringLiteral("Errore n°3265 : "))) << e.errori.toStdString();
}

TEST_P(Scadenze, PeriodicitaSconosciutaSegnalata)
{
    // Without a known way to advance, the schedule would be zero dates and zero amounts; the
    // caller must learn that it has no schedule (it ignores the charges of a call with errors).
    pagamento({.periodicita = "X", .numScad = 3, .trattamIva = "U"});
    Esito e = calcola(d(15, 1, 2025), 100, 22, QStringLiteral("P1"), ModoSpeseScad::Calcolate, 1);
    EXPECT_EQ(e.numErr, 1);
    EXPECT_TRUE(e.errori.contains(QStringLiteral("Periodicità \"X\" del pagamento P1 non valida")))
        << e.errori.toStdString();
}

TEST_P(Scadenze, ElencoErroriFermoA30)
{
    pagamento({.numScad = 1});
    calcola(d(15, 1, 2025), 100, 0);  // resets the list
    for (int i = 0; i < 32; ++i)
        AccodaErrScad(3146, QStringLiteral("x"));
    EXPECT_EQ(NumErroriScad(), 32);
    const QString voce = QStringLiteral("Errore n°3146 : x in Calcolo scadenze\r\n");
    EXPECT_EQ(ErroriScad(), voce.repeated(30) + QStringLiteral(".............."));
    // The next call starts a fresh list.
    Esito e = calcola(d(15, 1, 2025), 100, 0);
    EXPECT_EQ(e.numErr, 0);
    EXPECT_EQ(NumErroriScad(), 0);
}

ORV_SU_OGNI_MOTORE(Scadenze);

}  // namespace
