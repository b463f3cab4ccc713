// A bounded fuzz run of the order-file reader: a fixed number of inputs made by mutating valid
// lines (bytes flipped, inserted, removed, fields duplicated, TABs, CR and LF scattered), from a
// fixed seed so that every run sees the same inputs. The program is built with the address and
// undefined-behaviour sanitizers; a crash or a report fails the test.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz_lettore.h"

namespace {

std::vector<std::string> Semi()
{
    std::string t = "T\t15/03/2024\tOV\t1\t\t\t01\t02\t0003\tC";
    for (int i = 10; i <= 91; ++i)
        t += "\t" + std::to_string(i);
    std::string d = "D\t1\tA\t\tA1\tDescr~\xA7riga\t\t\tPZ\t1,5\t0\t01/01/100\t1\t\t12.50";
    for (int i = 15; i <= 63; ++i)
        d += "\t" + std::to_string(i % 7 == 0 ? 22 : i);
    return {
        "Azienda: 001\r\nCampiAgg:\tD:Qta\t5\tT:Descrizione\t8\tL:Qta\t5\r\n" + t + "\tx\r\n" + d + "\t9\r\n",
        "L\tXL\t\t1\tPZ\t1\t2\t3\tE\tS\t1,1\t2,2\t\t\t1\t2\tS\t7\r\nS\tTR\t22\t1\t2\t3\t4\tN\r\n",
        "d\t1\tm\t\t\t\xE8\x80\t\t\t\t1.234,5\r\nt\t\t\t\t\t\t\t\t'; DROP TABLE Tabiva; --\r\n",
        "CampiAgg:\tT:Cambio\r\nX\t1\t2\r\n\r\n\t\t\t\r\n",
        "Tabella:\tTabTrascod\t3\tTabella\t8\tCodExt\t8\tCodInt1\t8\r\nTabiva\t22\t20\r\n"
        "Tabella:\tArticoli\t3\tArticolo\t-8\tArticoli\tIvaVendite\t-8\tTabiva\tLivGruppo1\t8\r"
        "A100\t22\tTG\r\nA100\t\t\r\n",
        "Tabella:\tPianoConti\t2\tCodTrasc\t8\tDescrizione\t8\r\nC123\tx'y\r\nTabella:\tLockGest\t1\tTipo\t8\r\n"
        "O\r\nTabella:\tTabiva\t2\tIva\t8\tAliquota\t5\r\n4\t4,5\r\n",
        // Values that are not what their fields ask for, an over-long field, LF line ends.
        "T\t31/02/2024\tOV\nD\t1\tA\t\tA1\t\t\t\tPZ\tdue\t\t32/13/2024\t\t70000\t1e23\n"
        "CampiAgg:\tD:Qta\t5\tL:Livello1\t8\tT:Cambio\t5\tT:cambio\t5\n"
        "S\tTR\t22\t" + std::string(40000, 'x') + "\n",
    };
}

std::string Muta(std::string s, std::mt19937 &g)
{
    static const char speciali[] = {'\t', '\r', '\n', '\'', '"', ';', '\xA7', '\x80', ',', '.', ' ', '0', '\0'};
    const int passi = 1 + int(g() % 8);
    for (int p = 0; p < passi; ++p) {
        const size_t pos = s.empty() ? 0 : g() % s.size();
        switch (g() % 6) {
        case 0: if (!s.empty()) s[pos] = char(g() & 0xFF); break;
        case 1: s.insert(pos, 1, speciali[g() % sizeof speciali]); break;
        case 2: if (!s.empty()) s.erase(pos, 1 + g() % 8); break;
        case 3: s.insert(pos, s.substr(pos, g() % 64)); break;
        case 4: s.insert(pos, std::string(g() % 4 == 0 ? 33000 : g() % 200, '\t')); break;
        default: s.insert(pos, std::string(g() % 40, char('0' + g() % 10))); break;
        }
    }
    return s;
}

TEST(FuzzLettoreOrdini, FixedNumberOfMutatedFiles)
{
    std::mt19937 g(20241212);
    const std::vector<std::string> semi = Semi();
    for (const std::string &s : semi)
        FuzzFileOrdini(reinterpret_cast<const uint8_t *>(s.data()), s.size());
    for (int i = 0; i < 2000; ++i) {
        const std::string input = Muta(semi[size_t(i) % semi.size()], g);
        FuzzFileOrdini(reinterpret_cast<const uint8_t *>(input.data()), input.size());
    }
    EXPECT_LT(MessaggioPiuLungoFuzz(), 4000) << "file text in messages is cut";
    EXPECT_EQ(RigheTabellaFuzz("LockGest"), 0) << "no input reaches the program's own tables";
    EXPECT_EQ(RigheTabellaFuzz("AppoggioTemp"), 0);
}

}  // namespace
