// A company database for footer-totals tests: the masters a footer reads (currency, VAT codes,
// document types, payment terms and types, stamp table) and helpers that write one document's
// header, lines, levels and charges.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

#include "common/db_comune.h"
#include "common/valute.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "support/db_prova.h"
#include "totals/calc_piede_fat.h"

using Campi = std::initializer_list<std::pair<const char *, Variant>>;

// Fixture for footer runs. SetUp writes the masters, then a test writes a header with testata, its
// lines with riga and its charges with spesa, all under the same family and number, and runs
// calcola last, since the engine reads what those helpers stored. The year is fixed at 2024 in the
// helpers and in the run, so the number alone tells documents of one family apart.
class PiedeDb : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested here
        // before anything is written to a database that may not be ready.
        if (IsSkipped())
            return;
        // A global outlives the test that changed it, so it is set here to give every test the
        // same starting value.
        gbArrUnitIntermedio = false;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
        // These three settings form the account 04010001. The lines written by riga carry 0002
        // instead, so the two accounts can be told apart in the results.
        imposta(QStringLiteral("CauCon.GruppoVen"), QStringLiteral("04"));
        imposta(QStringLiteral("CauCon.MastroVen"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoVen"), QStringLiteral("0001"));
        inserisci("Monete", {{"Moneta", "Euro"}, {"NumDec", int16_t(2)}});
        inserisci("Monete", {{"Moneta", "USD"}, {"NumDec", int16_t(2)}});
        iva("22", 22, "", "S");
        iva("10", 10, "", "S");
        iva("4", 4, "", "S");
        iva("E", 0, "4", "S");   // exempt, stamp applies
        iva("EN", 0, "4", "N");  // exempt, no stamp
        iva("E15", 0, "3", "S"); // exempt code of the stamp duty
        inserisci("FattDocumenti", {{"FattDocumento", "FV"}, {"Tipo", "F"}, {"Segno", "+"}, {"RegimeMargine", "N"}});
        // The minus sign is what turns the stamp of a credit note into -2.00 in the stamp tests.
        inserisci("FattDocumenti", {{"FattDocumento", "NC"}, {"Tipo", "F"}, {"Segno", "-"}, {"RegimeMargine", "N"}});
        inserisci("FattDocumenti", {{"FattDocumento", "RM"}, {"Tipo", "F"}, {"Segno", "+"}, {"RegimeMargine", "S"}});
        inserisci("PagTipi", {{"PagTipo", "RD"}, {"TipoEffetto", "0"}, {"AddBolli", "N"}});
        inserisci("PagTipi", {{"PagTipo", "RB"}, {"TipoEffetto", "1"}, {"AddBolli", "S"}});
        inserisci("PagTipi", {{"PagTipo", "TR"}, {"TipoEffetto", "3"}, {"AddBolli", "S"}});
        inserisci("Pagamenti", {{"Pagamento", "RD"}, {"PagTipo", "RD"}, {"NumScad", int16_t(1)}});
        inserisci("Pagamenti", {{"Pagamento", "RB1"}, {"PagTipo", "RB"}, {"NumScad", int16_t(1)}});
        // Zero instalments on purpose: the stamp tests expect this payment to be treated as a
        // single instalment.
        inserisci("Pagamenti", {{"Pagamento", "RB0"}, {"PagTipo", "RB"}, {"NumScad", int16_t(0)}});
        inserisci("Pagamenti", {{"Pagamento", "TR3"}, {"PagTipo", "TR"}, {"NumScad", int16_t(3)}});
    }

    using Lista = QList<std::pair<QString, Variant>>;
    // Inserts the row: the columns of `campi`, each replaced or completed by those of `altri`.
    void inserisciCampi(const QString &tabella, Lista campi, Campi altri = {})
    {
        // A column found in the list has its value replaced in place, otherwise it is appended.
        // For testata, Moneta USD takes the place of Euro, while ScontoPag is added at the end.
        // The comparison is case-sensitive, so a name in another case would put the column in the
        // statement twice.
        for (const auto &[c, v] : altri) {
            auto it = std::find_if(campi.begin(), campi.end(), [&](const auto &p) { return p.first == QLatin1String(c); });
            if (it != campi.end())
                it->second = v;
            else
                campi.append({QString::fromLatin1(c), v});
        }
        // Both lists grow together, so each value stays at the position of its column.
        QStringList col, val;
        for (const auto &[c, v] : campi) {
            col << c;
            // The type held by the Variant chooses the SQL literal, and whatever is not Integer,
            // Long, Double or Date is written as kind 8, like text. This is why callers write
            // int16_t(2) or 10.0: the C++ type of the argument decides the literal.
            const VarType t = v.type();
            val << UtilLib.SqlVal(v, t == VarType::Integer ? 2 : t == VarType::Long ? 3 : t == VarType::Double ? 5
                                     : t == VarType::Date ? 7 : 8);
        }
        // The three texts are substituted in one pass, so a value that itself contains %1 is left
        // alone. Chained calls to arg would expand it.
        esegui(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabella, col.join(QLatin1Char(',')), val.join(QLatin1Char(','))));
    }
    void inserisci(const char *tabella, Campi campi) { inserisciCampi(QString::fromLatin1(tabella), {}, campi); }
    void iva(const char *codice, double aliquota, const char *tipo, const char *applBollo)
    {
        // The short description is the bare code and the long one has IVA before it, so a test can
        // tell which of the two the engine copied: E15 or IVA E15.
        inserisci("TabIva", {{"Iva", codice},
                             {"Descrizione", QStringLiteral("IVA %1").arg(QLatin1String(codice))},
                             {"DescrizioneBreve", codice},
                             {"Aliquota", aliquota},
                             {"TipoIva", tipo},
                             {"ApplBolloEse", applBollo}});
    }
    // The stamp table's row: exempt stamp 2.00 above 77.47, bills at 1.2 per thousand rounded
    // to the cent, the bank-receipt scale of the example.
    void tabellaBolli(const char *codEse = "E15")
    {
        // On the bank-receipt scale a receipt of 129.11 is still in the first step and bears 0.00,
        // one of 200.00 falls in the second and bears 0.52, and one of 100000.00 bears 1.55.
        inserisci("TaBolli", {{"Codice", "1"},
                              {"CodEseBollo", codEse},
                              {"GruppoBol", "06"},
                              {"MastroBol", "02"},
                              {"ContoBol", "0015"},
                              {"PercBolloTratte", 1.2},
                              {"MaxNoBollo", 77.47},
                              {"BolloEsente", 2.0},
                              {"Arrotond", 0.01},
                              {"Sca1BolRB", 129.11},
                              {"Sca2BolRB", 258.23},
                              {"Sca3BolRB", 516.46},
                              {"Sca5BolRB", 99999999999999.0},
                              {"Bollo1RB", 0.0},
                              {"Bollo2RB", 0.52},
                              {"Bollo3RB", 1.03},
                              {"Bollo4RB", 1.55},
                              {"Bollo5RB", 1.55}});
    }

    // A document header of the family ("Fat" or "Ddt"): Euro, no payment discount, type FV;
    // `altri` adds or replaces columns.
    void testata(const char *famiglia, int32_t num, Campi altri = {})
    {
        // The default payment RD bears no stamps, so a test about instalment stamps must replace
        // it.
        inserisciCampi(QLatin1String(famiglia) + QStringLiteral("Test"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"DataRif", VbDate::fromYmd(2024, 5, 10)},
                        {"FattDocumento", "FV"}, {"Moneta", "Euro"}, {"Pagamento", "RD"}, {"GruppoCli", "01"},
                        {"MastroCli", "01"}, {"ContoCli", "0001"}},
                       altri);
    }

    // A goods line: VAT code, quantity, unit price and total; the rest through `altri`.
    void riga(const char *famiglia, int32_t num, int32_t rig, const char *codIva, double qta, double prezzo,
              double totale, Campi altri = {})
    {
        // The line number fills both RigLiv and RigDet. The total is stored as given and not
        // worked out from quantity and price, so the caller must keep the three consistent.
        inserisciCampi(QLatin1String(famiglia) + QStringLiteral("Dett"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"RigLiv", rig}, {"RigDet", rig}, {"TipoRiga", "A"},
                        {"Iva", codIva}, {"Qta", qta}, {"ValUnitario", prezzo}, {"ValTotale", totale}, {"Omaggio", "N"},
                        {"GruppoVen", "04"}, {"MastroVen", "01"}, {"ContoVen", "0002"}, {"FlScontoPag", "S"},
                        {"SoggRitAcc", "S"}},
                       altri);
    }

    // A charge code and one charge row of a document.
    void codiceSpesa(const char *codice, Campi campi)
    {
        // Account and print reference default to the code itself: TRA posts to 0405TRA and prints
        // under TRA. Two codes add up in one printed entry only when a test gives them the same
        // RifStampa.
        inserisciCampi(QStringLiteral("Spese"),
                       {{"Spesa", codice}, {"Gruppo", "04"}, {"Mastro", "05"}, {"Conto", codice}, {"RifStampa", codice}},
                       campi);
    }
    void spesa(const char *famiglia, int32_t num, int32_t rigaSp, const char *codice, const char *codIva, Campi campi = {})
    {
        // A charge stays out of the withholding base and is no contribution unless the test says
        // so.
        inserisciCampi(QLatin1String(famiglia) + QStringLiteral("Spese"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"Riga", rigaSp}, {"Spesa", codice}, {"Iva", codIva},
                        {"SoggRitAcc", "N"}, {"CassaPrev", "N"}},
                       campi);
    }

    // Runs an engine on invoice (or delivery note) `num` of 2024.
    std::unique_ptr<scCalcPiedeFat> calcola(const char *famiglia, int32_t num, bool *riuscito = nullptr,
                                            const Variant &addBolli = Variant::missing())
    {
        auto p = std::make_unique<scCalcPiedeFat>();
        const QString f = QString::fromLatin1(famiglia);
        p->osTabTesta = f + QStringLiteral("Test");
        p->osTabDett = f + QStringLiteral("Dett");
        p->osTabLiv = f + QStringLiteral("Liv");
        p->osTabSpese = f + QStringLiteral("Spese");
        // The -1 stands for no withholding percentage from the caller, which leaves the one on the
        // header in force.
        const bool ok = p->CalcPiedeFat(2024, num, false, -1, addBolli);
        // The engine is returned even after a failed run, so that the caller can still read
        // osErrori.
        if (riuscito)
            *riuscito = ok;
        return p;
    }
};

// Also used for percentages such as 33.333, so the value must not be cut to two decimals.
inline Currency eur(double v) { return Currency::fromDouble(v); }
