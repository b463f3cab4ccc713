// Hand-picked runs of sales orders into delivery notes, of quotes into sales orders and of
// purchase orders into goods receipts, on lines whose figures do not post as they stand (prices
// with VAT under a VAT code of any kind, pack factors of 0, none or more decimals than the
// quantities keep, values past four decimals, a line of no quantity closed by hand, a negative
// line): after every run the article's committed (or ordered) quantity and value are those
// worked out by hand, and every progressive is what the recompute gives from the orders.
#include <tuple>
#include <vector>

#include "support/scripted_messages.h"

#include "commitments/com_lock.h"
#include "commitments/impegni.h"
#include "documents/doc_app.h"

#include "fulfilment/sales/run_completo.h"
#include "orderload/impegni_ricalcolati.h"
#include "prev_prova.h"
#include "purchasing/eva_acq_prova.h"

namespace {

enum class Giro { Vendite, Preventivo, Acquisti };

// A line of the order (or quote): quantity, pack factor, Euro value, the quantity fulfilled
// before (the line then in part), whether it was closed by hand ("E") and its kind (an article
// line, or a description or command line that carries the article as an order file may give
// it); with a size level, the line's one level carries them (closed by hand, the line and its
// level).
struct Riga {
    double qta;
    Variant fatCon;
    double euro;
    double evasa = 0;
    bool chiusa = false;
    const char *tipo = "A";
};

struct Presa {
    int riga;
    double qtaDaEva;
    const char *aSaldo;
};

// The article's progressive of 2024 (its levels summed): quantity and Euro value.
struct Progressivo {
    double qta, euro;
};

// How a run takes the case's order (or quote): the user's picks, every open line (an automatic
// run of that order alone), the picks closed as they stand without goods, or the user's picks
// sold over the counter (sales orders).
enum class Modo { Scelte, Automatico, SoloASaldo, Banco };

struct Giro1 {
    std::vector<Presa> prese;
    Progressivo atteso;
    Modo modo = Modo::Scelte;
};

struct Caso {
    const char *nome;
    Giro giro;
    const char *iva;  // the lines' VAT code
    bool ivati;       // prices with VAT
    const char *livello;  // every line by this size level; nullptr: no levels; "": an article with
                          // sizes whose lines have no levels
    std::vector<Riga> righe;
    Progressivo iniziale;  // before any run: what the order posts (a quote posts nothing)
    std::vector<Giro1> giri;
    int16_t anno = 2024;  // the order's (or quote's) year; the working year is 2024
    // What the documents made of the case's first line hold of it after every run (notes,
    // invoices, sales orders made of a quote, counter sales, goods receipts); not looked at when
    // Null.
    Variant consegnati = Variant::null();
    bool aperto = false;  // an open-ended quote
};

// The first line picked "a saldo" with nothing to deliver, run by hand, again, as a closing
// without goods and, for sales orders, as a counter sale, each leaving `resta`; then an
// automatic run of the order delivers what is left (a quote has nothing left to run).
std::vector<Giro1> ripresaDellaScelta(Giro giro, Progressivo resta)
{
    const std::vector<Presa> saldo{{1, 0, "S"}};
    std::vector<Giro1> giri{{saldo, resta}, {saldo, resta}, {saldo, resta, Modo::SoloASaldo}};
    if (giro == Giro::Vendite)
        giri.push_back({saldo, resta, Modo::Banco});
    if (giro != Giro::Preventivo)
        giri.push_back({{}, {0, 0}, Modo::Automatico});
    return giri;
}

// The first line picked for `qta` by hand (over the counter with `modo` Banco), which fulfils it,
// leaving `resta`; the same pick run again, which finds nothing left and leaves `resta`; then an
// automatic run delivers what is left, leaving `fine`.
std::vector<Giro1> ripresaSenzaResto(double qta, Progressivo resta, Progressivo fine, Modo modo = Modo::Scelte)
{
    const std::vector<Presa> presa{{1, qta, "N"}};
    return {{presa, resta, modo}, {presa, resta, modo}, {{}, fine, Modo::Automatico}};
}

// By hand, 22 % VAT out of a VAT-inclusive amount is amount × 100 / 122 rounded to the cent; a
// share of a line's value is its value (read at four decimals) times remainder / quantity, the
// quantities in stock units (times a factor above 0, the exact product rounded once to four
// decimals, a half away from zero), rounded to the cent.
const Caso kCasi[] = {
    // 122 with VAT is 100.00; 3 of 5 left: 73.20, that is 60.00.
    {"sales, VAT code of no kind", Giro::Vendite, "N0", true, nullptr, {{5, 1.0, 122}}, {5, 100},
     {{{{1, 2, "N"}}, {3, 60}}, {{{1, 3, "N"}}, {0, 0}}}},
    {"purchases, VAT code of kind 2", Giro::Acquisti, "K2", true, nullptr, {{5, 1.0, 122}}, {5, 100},
     {{{{1, 2, "N"}}, {3, 60}}, {{{1, 3, "N"}}, {0, 0}}}},
    // 4 at 25, 100 with VAT: the new order commits 81.97.
    {"quote into an order, VAT code of no kind", Giro::Preventivo, "N0", true, nullptr, {{4, 1.0, 100}}, {0, 0},
     {{{{1, 4, "N"}}, {4, 81.97}}}},
    // A factor of 0 or none leaves the quantity as it is.
    {"quote into an order, pack factor 0", Giro::Preventivo, "22", false, nullptr, {{4, 0.0, 100}}, {0, 0},
     {{{{1, 4, "N"}}, {4, 100}}}},
    {"quote into an order, no pack factor", Giro::Preventivo, "22", false, nullptr, {{4, Variant::null(), 100}},
     {0, 0}, {{{{1, 4, "N"}}, {4, 100}}}},
    {"quote level into an order, pack factor 0", Giro::Preventivo, "22", false, "M", {{4, 0.0, 100}}, {0, 0},
     {{{{1, 4, "N"}}, {4, 100}}}},
    // 7 × 0.3333333 = 2.3333; 5 left: 1.6666665, that is 1.6667, worth 1.6667 / 2.3333 × 70 =
    // 50.00.
    {"sales, pack factor of seven decimals", Giro::Vendite, "22", false, nullptr, {{7, 0.3333333, 70}}, {2.3333, 70},
     {{{{1, 2, "N"}}, {1.6667, 50}}, {{{1, 5, "N"}}, {0, 0}}}},
    {"purchases, pack factor of seven decimals", Giro::Acquisti, "22", false, nullptr, {{7, 0.3333333, 70}},
     {2.3333, 70}, {{{{1, 2, "N"}}, {1.6667, 50}}, {{{1, 5, "N"}}, {0, 0}}}},
    // 0.0699996 reads 0.07; 1 of 2 left: 0.035, that is 0.04.
    {"sales, value past four decimals", Giro::Vendite, "22", false, nullptr, {{2, 1.0, 0.0699996}}, {2, 0.07},
     {{{{1, 1, "N"}}, {1, 0.04}}}},
    // A line of no quantity worth 10 beside one of 5 worth 50; closing the first by hand leaves
    // nothing of it; 4 of the other left: 40.
    {"sales, line of no quantity closed by hand", Giro::Vendite, "22", false, nullptr, {{0, 1.0, 10}, {5, 1.0, 50}},
     {5, 60}, {{{{1, 0, "S"}, {2, 1, "N"}}, {4, 40}}}},
    // A return line of -3 worth -60 fulfilled before for -1 commits its -2 left, worth -40,
    // beside a line of 10 worth 100; the run fulfils the -2 left, which closes the return, and
    // 1 of the other, which leaves 9 worth 90.
    {"sales, negative line in part", Giro::Vendite, "22", false, nullptr, {{-3, 1.0, -60, -1}, {10, 1.0, 100}},
     {8, 60}, {{{{1, -2, "N"}, {2, 1, "N"}}, {9, 90}}}},
    // Remainders in stock units that fall half-way. 6 of which 5.17 fulfilled, factor 0.333:
    // 0.83 × 0.333 = 0.27639, that is 0.2764 of 6 × 0.333 = 1.998, worth 0.2764 / 1.998 ×
    // 946.98 = 131.00; a pick of 0.38 leaves 0.45 × 0.333 = 0.14985, that is 0.1499, worth
    // 71.05.
    {"sales, half-way remainder after a pick", Giro::Vendite, "22", false, nullptr, {{6, 0.333, 946.98, 5.17}},
     {0.2764, 131}, {{{{1, 0.38, "N"}}, {0.1499, 71.05}}}},
    // 2 of which 1.7 fulfilled, factor 1.2345: 0.3 × 1.2345 = 0.37035, that is 0.3704 of 2.469,
    // worth 15.00; delivered whole, nothing is left.
    {"sales, half-way remainder delivered whole", Giro::Vendite, "22", false, nullptr, {{2, 1.2345, 100, 1.7}},
     {0.3704, 15}, {{{}, {0, 0}, Modo::Automatico}}},
    // Products of a quantity and a factor that fall half-way at the fourth decimal, on lines
    // with nothing fulfilled, which the recompute adds up with others: 0.3 × 1.2345 = 0.37035,
    // that is 0.3704, worth 15.00, committed by the order and taken off whole when it is
    // delivered, by an automatic run or by a pick of 1 (the 0.3 left).
    {"sales, half-way product of a line with nothing fulfilled", Giro::Vendite, "22", false, nullptr,
     {{0.3, 1.2345, 15}}, {0.3704, 15}, {{{}, {0, 0}, Modo::Automatico}}},
    {"sales, half-way product picked for more than is left", Giro::Vendite, "22", false, nullptr,
     {{0.3, 1.2345, 15}}, {0.3704, 15}, {{{{1, 1, "N"}}, {0, 0}}}},
    {"purchases, half-way product of a line with nothing fulfilled", Giro::Acquisti, "22", false, nullptr,
     {{0.3, 1.2345, 15}}, {0.3704, 15}, {{{}, {0, 0}, Modo::Automatico}}},
    // A quote line of 10 worth 100 with 0.3 fulfilled, factor 1.2345, turned into a sales order
    // whole: the order line of 9.7 worth 97.00 commits 9.7 × 1.2345 = 11.97465, that is 11.9747.
    {"quote into an order, half-way product", Giro::Preventivo, "22", false, nullptr, {{10, 1.2345, 100, 0.3}},
     {0, 0}, {{{}, {11.9747, 97}, Modo::Automatico}}},
    // A line (or level) of 2.33 worth 233.00 closed by hand with nothing fulfilled commits
    // nothing; picked by hand for 0.78 it is open again with 1.55 left, worth 1.55 / 2.33 × 233
    // = 155.00, which it commits; an automatic run then delivers those 1.55 and nothing is left.
    // Picked "a saldo" for 0.78 instead it stays closed and moves nothing.
    {"sales, a line closed by hand picked for part", Giro::Vendite, "22", false, nullptr,
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}},
    {"sales, a level closed by hand picked for part", Giro::Vendite, "22", false, "S",
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}},
    {"sales, a line closed by hand picked for part and settled", Giro::Vendite, "22", false, nullptr,
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "S"}}, {0, 0}}}},
    {"sales, a line closed by hand picked for part over the counter", Giro::Vendite, "22", false, nullptr,
     {{2.33, 1.0, 233, 0, true}}, {0, 0},
     {{{{1, 0.78, "N"}}, {1.55, 155}, Modo::Banco}, {{}, {0, 0}, Modo::Automatico}}},
    {"purchases, a line closed by hand picked for part", Giro::Acquisti, "22", false, nullptr,
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}},
    {"purchases, a level closed by hand picked for part", Giro::Acquisti, "22", false, "S",
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}},
    // A quote commits nothing by itself: the pick makes an order line of 0.78 worth 78.00, the
    // automatic run one of the 1.55 left worth 155.00.
    {"quote line closed by hand picked for part", Giro::Preventivo, "22", false, nullptr,
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {0.78, 78}}, {{}, {2.33, 233}, Modo::Automatico}}},
    // A pick "a saldo" with nothing to deliver stays after its run: run again, it finds its line
    // (or level) closed, which committed nothing any more, and moves nothing. Two lines of 5
    // worth 50 (each by size M when sized): the first closed leaves 5 worth 50, again and
    // again; an automatic run then delivers the other and passes the closed one by.
    {"sales, a line closed by hand picked again", Giro::Vendite, "22", false, nullptr, {{5, 1.0, 50}, {5, 1.0, 50}},
     {10, 100}, ripresaDellaScelta(Giro::Vendite, {5, 50})},
    {"sales, a level closed by hand picked again", Giro::Vendite, "22", false, "M", {{5, 1.0, 50}, {5, 1.0, 50}},
     {10, 100}, ripresaDellaScelta(Giro::Vendite, {5, 50})},
    {"purchases, a line closed by hand picked again", Giro::Acquisti, "22", false, nullptr,
     {{20, 1.0, 200}, {20, 1.0, 200}}, {40, 400}, ripresaDellaScelta(Giro::Acquisti, {20, 200})},
    {"purchases, a level closed by hand picked again", Giro::Acquisti, "22", false, "M",
     {{20, 1.0, 200}, {20, 1.0, 200}}, {40, 400}, ripresaDellaScelta(Giro::Acquisti, {20, 200})},
    // The same pick run twice: the first fulfils a line (or level) of 1 worth 50, the second
    // finds nothing left of it and moves nothing: no document row, no goods, no commitment. The
    // other line's 1 worth 50 stays until an automatic run delivers it; the documents hold 1 of
    // the first line. Purchase orders by 20 worth 200; a quote line of 4 worth 100 makes one order
    // line of 4 worth 100, committed once.
    {"sales, a line with nothing left picked again", Giro::Vendite, "22", false, nullptr,
     {{1, 1.0, 50}, {1, 1.0, 50}}, {2, 100}, ripresaSenzaResto(1, {1, 50}, {0, 0}), 2024, 1.0},
    {"sales, a level with nothing left picked again", Giro::Vendite, "22", false, "40",
     {{1, 1.0, 50}, {1, 1.0, 50}}, {2, 100}, ripresaSenzaResto(1, {1, 50}, {0, 0}), 2024, 1.0},
    {"sales, a line with nothing left picked again over the counter", Giro::Vendite, "22", false, nullptr,
     {{1, 1.0, 50}, {1, 1.0, 50}}, {2, 100}, ripresaSenzaResto(1, {1, 50}, {0, 0}, Modo::Banco), 2024, 1.0},
    {"sales, a level with nothing left picked again over the counter", Giro::Vendite, "22", false, "40",
     {{1, 1.0, 50}, {1, 1.0, 50}}, {2, 100}, ripresaSenzaResto(1, {1, 50}, {0, 0}, Modo::Banco), 2024, 1.0},
    {"purchases, a line with nothing left picked again", Giro::Acquisti, "22", false, nullptr,
     {{20, 1.0, 200}, {20, 1.0, 200}}, {40, 400}, ripresaSenzaResto(20, {20, 200}, {0, 0}), 2024, 20.0},
    {"purchases, a level with nothing left picked again", Giro::Acquisti, "22", false, "40",
     {{20, 1.0, 200}, {20, 1.0, 200}}, {40, 400}, ripresaSenzaResto(20, {20, 200}, {0, 0}), 2024, 20.0},
    {"quote line with nothing left picked again", Giro::Preventivo, "22", false, nullptr,
     {{4, 1.0, 100}, {4, 1.0, 100}}, {0, 0}, ripresaSenzaResto(4, {4, 100}, {8, 200}), 2024, 4.0},
    {"quote level with nothing left picked again", Giro::Preventivo, "22", false, "40",
     {{4, 1.0, 100}, {4, 1.0, 100}}, {0, 0}, ripresaSenzaResto(4, {4, 100}, {8, 200}), 2024, 4.0},
    // A line (or level) saved again below what already came back or went out: a return of -2
    // worth -40 with -3 back, a line of 2 worth 20 with 3 delivered (left in part, "P"). Nothing is
    // left of either: the order's posting and the recompute commit nothing of it, beside the other
    // line's 10 worth 100 (quotes: 4 worth 100); a run, automatic or by hand, moves nothing of it
    // (a return line ships nothing out, a line takes nothing back), delivers the other line and
    // closes the order.
    {"sales, a return line saved below what came back", Giro::Vendite, "22", false, nullptr,
     {{-2, 1.0, -40, -3}, {10, 1.0, 100}}, {10, 100}, {{{}, {0, 0}, Modo::Automatico}}, 2024, 0.0},
    {"sales, a return level saved below what came back", Giro::Vendite, "22", false, "M",
     {{-2, 1.0, -40, -3}, {10, 1.0, 100}}, {10, 100}, {{{}, {0, 0}, Modo::Automatico}}, 2024, 0.0},
    {"sales, a return line saved below what came back, over the counter", Giro::Vendite, "22", false, nullptr,
     {{-2, 1.0, -40, -3}, {10, 1.0, 100}}, {10, 100}, {{{}, {0, 0}, Modo::Banco}}, 2024, 0.0},
    {"sales, a return level saved below what came back, over the counter", Giro::Vendite, "22", false, "M",
     {{-2, 1.0, -40, -3}, {10, 1.0, 100}}, {10, 100}, {{{}, {0, 0}, Modo::Banco}}, 2024, 0.0},
    {"sales, a return line saved below what came back, picked", Giro::Vendite, "22", false, nullptr,
     {{-2, 1.0, -40, -3}, {10, 1.0, 100}}, {10, 100}, {{{{1, -1, "N"}, {2, 10, "N"}}, {0, 0}}}, 2024, 0.0},
    {"sales, a line saved below what was delivered", Giro::Vendite, "22", false, nullptr,
     {{2, 1.0, 20, 3}, {10, 1.0, 100}}, {10, 100}, {{{}, {0, 0}, Modo::Automatico}}, 2024, 0.0},
    {"purchases, a line saved below what came in", Giro::Acquisti, "22", false, nullptr,
     {{2, 1.0, 20, 3}, {10, 1.0, 100}}, {10, 100}, {{{}, {0, 0}, Modo::Automatico}}, 2024, 0.0},
    {"purchases, a level saved below what came in", Giro::Acquisti, "22", false, "M",
     {{2, 1.0, 20, 3}, {10, 1.0, 100}}, {10, 100}, {{{}, {0, 0}, Modo::Automatico}}, 2024, 0.0},
    {"quote line saved below what was fulfilled, into an order", Giro::Preventivo, "22", false, nullptr,
     {{2, 1.0, 20, 3}, {4, 1.0, 100}}, {0, 0}, {{{}, {4, 100}, Modo::Automatico}}, 2024, 0.0},
    {"quote level saved below what was fulfilled, into an order", Giro::Preventivo, "22", false, "M",
     {{2, 1.0, 20, 3}, {4, 1.0, 100}}, {0, 0}, {{{}, {4, 100}, Modo::Automatico}}, 2024, 0.0},
    // A line (or level) saved again across zero after part of it went out or came back: a size
    // of 2 with 1 delivered saved as a return of -1 worth -55, a line of 0.3 with 0.15 delivered
    // saved as -0.85 worth -17, a level of 0.3 with 0.22 delivered saved as -0.28 worth -4.96, a
    // return of -2 with -1 back saved as a sale of 2 worth 20. What went out on the other side
    // counts for nothing: the whole new quantity is open and committed, beside the other line's
    // 10 worth 100. A run takes back (or delivers) that quantity once, closes the line and
    // commits nothing more of it; picked again, the line has nothing left. A pack factor of 0.5
    // commits half the quantity. A quote's order line commits what it takes, once.
    {"sales, a level saved across zero, automatic", Giro::Vendite, "22", false, "42",
     {{-1, 1.0, -55, 1}, {10, 1.0, 100}}, {9, 45}, {{{}, {0, 0}, Modo::Automatico}}, 2024, -1.0},
    {"sales, a level saved across zero, picked again", Giro::Vendite, "22", false, "42",
     {{-1, 1.0, -55, 1}, {10, 1.0, 100}}, {9, 45}, ripresaSenzaResto(-1, {10, 100}, {0, 0}), 2024, -1.0},
    {"sales, a level saved across zero, over the counter", Giro::Vendite, "22", false, "42",
     {{-1, 1.0, -55, 1}, {10, 1.0, 100}}, {9, 45}, ripresaSenzaResto(-1, {10, 100}, {0, 0}, Modo::Banco), 2024,
     -1.0},
    {"sales, a level saved across zero, pack factor", Giro::Vendite, "22", false, "42",
     {{-1, 0.5, -55, 1}, {10, 1.0, 100}}, {9.5, 45}, ripresaSenzaResto(-1, {10, 100}, {0, 0}), 2024, -1.0},
    {"sales, a level of decimals saved across zero", Giro::Vendite, "22", false, "42",
     {{-0.28, 1.0, -4.96, 0.22}, {10, 1.0, 100}}, {9.72, 95.04}, {{{}, {0, 0}, Modo::Automatico}}, 2024, -0.28},
    {"sales, a line saved across zero", Giro::Vendite, "22", false, nullptr,
     {{-0.85, 1.0, -17, 0.15}, {10, 1.0, 100}}, {9.15, 83}, {{{}, {0, 0}, Modo::Automatico}}, 2024, -0.85},
    {"sales, a line saved across zero, picked again", Giro::Vendite, "22", false, nullptr,
     {{-0.85, 1.0, -17, 0.15}, {10, 1.0, 100}}, {9.15, 83}, ripresaSenzaResto(-0.85, {10, 100}, {0, 0}), 2024,
     -0.85},
    {"sales, a line saved across zero, over the counter", Giro::Vendite, "22", false, nullptr,
     {{-0.85, 1.0, -17, 0.15}, {10, 1.0, 100}}, {9.15, 83},
     ripresaSenzaResto(-0.85, {10, 100}, {0, 0}, Modo::Banco), 2024, -0.85},
    {"sales, a return saved across zero to a sale", Giro::Vendite, "22", false, nullptr,
     {{2, 1.0, 20, -1}, {10, 1.0, 100}}, {12, 120}, ripresaSenzaResto(2, {10, 100}, {0, 0}), 2024, 2.0},
    {"sales, a return level saved across zero to a sale", Giro::Vendite, "22", false, "42",
     {{2, 1.0, 20, -1}, {10, 1.0, 100}}, {12, 120}, {{{}, {0, 0}, Modo::Automatico}}, 2024, 2.0},
    {"purchases, a level saved across zero", Giro::Acquisti, "22", false, "42",
     {{-1, 1.0, -55, 1}, {10, 1.0, 100}}, {9, 45}, ripresaSenzaResto(-1, {10, 100}, {0, 0}), 2024, -1.0},
    {"purchases, a level saved across zero, automatic", Giro::Acquisti, "22", false, "42",
     {{-1, 0.5, -55, 1}, {10, 1.0, 100}}, {9.5, 45}, {{{}, {0, 0}, Modo::Automatico}}, 2024, -1.0},
    {"purchases, a line saved across zero", Giro::Acquisti, "22", false, nullptr,
     {{-0.85, 1.0, -17, 0.15}, {10, 1.0, 100}}, {9.15, 83}, {{{}, {0, 0}, Modo::Automatico}}, 2024, -0.85},
    {"purchases, a return saved across zero to an order", Giro::Acquisti, "22", false, nullptr,
     {{2, 1.0, 20, -1}, {10, 1.0, 100}}, {12, 120}, ripresaSenzaResto(2, {10, 100}, {0, 0}), 2024, 2.0},
    {"quote level saved across zero, into an order", Giro::Preventivo, "22", false, "42",
     {{-1, 1.0, -55, 1}, {4, 1.0, 100}}, {0, 0}, {{{}, {3, 45}, Modo::Automatico}}, 2024, -1.0},
    {"quote level saved across zero, picked again", Giro::Preventivo, "22", false, "42",
     {{-1, 1.0, -55, 1}, {4, 1.0, 100}}, {0, 0}, ripresaSenzaResto(-1, {-1, -55}, {3, 45}), 2024, -1.0},
    {"quote line saved across zero, into an order", Giro::Preventivo, "22", false, nullptr,
     {{-1, 1.0, -55, 1}, {4, 1.0, 100}}, {0, 0}, ripresaSenzaResto(-1, {-1, -55}, {3, 45}), 2024, -1.0},
    {"quote return level saved across zero to a sale, into an order", Giro::Preventivo, "22", false, "42",
     {{2, 1.0, 20, -1}, {4, 1.0, 100}}, {0, 0}, ripresaSenzaResto(2, {2, 20}, {6, 120}), 2024, 2.0},
    // A quote commits nothing by itself; closed by hand, again and again, it makes no order line.
    {"quote line closed by hand picked again", Giro::Preventivo, "22", false, nullptr, {{4, 1.0, 100}}, {0, 0},
     ripresaDellaScelta(Giro::Preventivo, {0, 0})},
    {"quote level closed by hand picked again", Giro::Preventivo, "22", false, "M", {{4, 1.0, 100}}, {0, 0},
     ripresaDellaScelta(Giro::Preventivo, {0, 0})},
    // Closed without goods, a quote line of no quantity worth 50 makes no order line: nothing
    // is committed.
    {"quote line of no quantity closed without goods", Giro::Preventivo, "22", false, nullptr, {{0, 1.0, 50}},
     {0, 0}, {{{}, {0, 0}, Modo::SoloASaldo}}},
    // An article line of 5 worth 50 and a description (or command) line of 2 worth 20 of the same
    // article, which the order's posting counts: 7 worth 70. A run fulfils article lines only:
    // 2 picked leave 3 worth 30 and the other line's 2 worth 20 (5 worth 50); once the article
    // line is done the order is fulfilled, and a fulfilled order commits nothing.
    {"sales, description line with an article, picked", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50}, {2, 1.0, 20, 0, false, "D"}}, {7, 70},
     {{{{1, 2, "N"}}, {5, 50}}, {{{1, 3, "N"}}, {0, 0}}}},
    {"sales, command line with an article, picked", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50}, {2, 1.0, 20, 0, false, "C"}}, {7, 70},
     {{{{1, 2, "N"}}, {5, 50}}, {{{1, 3, "N"}}, {0, 0}}}},
    {"sales, description line with an article, automatic", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50}, {2, 1.0, 20, 0, false, "D"}}, {7, 70}, {{{}, {0, 0}, Modo::Automatico}}},
    {"sales, description line with an article, over the counter", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50}, {2, 1.0, 20, 0, false, "D"}}, {7, 70},
     {{{{1, 2, "N"}}, {5, 50}, Modo::Banco}, {{{1, 3, "N"}}, {0, 0}, Modo::Banco}}},
    // Settled without goods, the article line leaves its 3 worth 30 and closes the order.
    {"sales, description line with an article, settled without goods", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50}, {2, 1.0, 20, 0, false, "D"}}, {7, 70},
     {{{{1, 2, "N"}}, {5, 50}}, {{{1, 0, "S"}}, {0, 0}, Modo::SoloASaldo}}},
    // Prices with VAT: 20 with 22 % VAT is 16.39; the 5 worth 50 are 40.98.
    {"sales, description line with an article, prices with VAT", Giro::Vendite, "22", true, nullptr,
     {{5, 1.0, 50}, {2, 1.0, 20, 0, false, "D"}}, {7, 57.37},
     {{{{1, 2, "N"}}, {5, 40.98}}, {{}, {0, 0}, Modo::Automatico}}},
    // The same on a purchase order: ordered 22 worth 220, of which the description line's 2
    // worth 20 stay until the order is received whole.
    {"purchases, description line with an article", Giro::Acquisti, "22", false, nullptr,
     {{20, 1.0, 200}, {2, 1.0, 20, 0, false, "D"}}, {22, 220},
     {{{{1, 5, "N"}}, {17, 170}}, {{}, {0, 0}, Modo::Automatico}}},
    {"purchases, command line with an article", Giro::Acquisti, "22", false, nullptr,
     {{20, 1.0, 200}, {2, 1.0, 20, 0, false, "C"}}, {22, 220}, {{{}, {0, 0}, Modo::Automatico}}},
    // A quote turned into a sales order: the new order's description line carries the quote
    // line's article and value 20 but no quantity, its command line the quantity 2 too; the
    // order commits them as its posting and the recompute count them, beside the article line's
    // 4 worth 100.
    {"quote into an order, description line with an article", Giro::Preventivo, "22", false, nullptr,
     {{4, 1.0, 100}, {2, 1.0, 20, 0, false, "D"}}, {0, 0}, {{{}, {4, 120}, Modo::Automatico}}},
    {"quote into an order, command line with an article", Giro::Preventivo, "22", false, nullptr,
     {{4, 1.0, 100}, {2, 1.0, 20, 0, false, "C"}}, {0, 0}, {{{}, {6, 120}, Modo::Automatico}}},
    // Closed without goods, a line picked for 2 of 5 and not "a saldo" is closed all the same:
    // it commits nothing any more, and its whole remainder of 5 worth 50 goes; the other line's
    // 5 worth 50 stay. The same for a size level, and for a line of which 1 was fulfilled before
    // (its 4 worth 40 go). A quote commits nothing and such a closing makes no order line.
    {"sales, a pick for part closed without goods", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50}, {5, 1.0, 50}}, {10, 100}, {{{{1, 2, "N"}}, {5, 50}, Modo::SoloASaldo}}},
    {"sales, a level picked for part closed without goods", Giro::Vendite, "22", false, "M",
     {{5, 1.0, 50}, {5, 1.0, 50}}, {10, 100}, {{{{1, 2, "N"}}, {5, 50}, Modo::SoloASaldo}}},
    {"sales, a line fulfilled in part picked for part closed without goods", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50, 1}, {5, 1.0, 50}}, {9, 90}, {{{{1, 2, "N"}}, {5, 50}, Modo::SoloASaldo}}},
    {"quote line picked for part closed without goods", Giro::Preventivo, "22", false, nullptr, {{5, 1.0, 50}},
     {0, 0}, {{{{1, 2, "N"}}, {0, 0}, Modo::SoloASaldo}}},
    {"purchases, a pick for part closed without goods", Giro::Acquisti, "22", false, nullptr,
     {{20, 1.0, 200}, {20, 1.0, 200}}, {40, 400}, {{{{1, 5, "N"}}, {20, 200}, Modo::SoloASaldo}}},
    // A description line of no quantity worth 12.34 carrying the article of an article line of
    // 20 worth 200: the order commits 20 worth 212.34. Received whole, the article line takes
    // off its 20, which leaves no quantity and so no value; the run closes the order, which then
    // commits nothing, and nothing is taken off twice. Received in part first: 15 worth 162.34.
    {"purchases, description line of no quantity with a value", Giro::Acquisti, "22", false, nullptr,
     {{20, 1.0, 200}, {0, 1.0, 12.34, 0, false, "D"}}, {20, 212.34}, {{{}, {0, 0}, Modo::Automatico}}},
    {"purchases, description line of no quantity with a value, picked", Giro::Acquisti, "22", false, nullptr,
     {{20, 1.0, 200}, {0, 1.0, 12.34, 0, false, "D"}}, {20, 212.34},
     {{{{1, 5, "N"}}, {15, 162.34}}, {{}, {0, 0}, Modo::Automatico}}},
    {"sales, description line of no quantity with a value", Giro::Vendite, "22", false, nullptr,
     {{5, 1.0, 50}, {0, 1.0, 12.34, 0, false, "D"}}, {5, 62.34}, {{{}, {0, 0}, Modo::Automatico}}},
    // A return line of -2 worth -40 beside a line of 10 worth 100: 8 worth 60. A pick of -1
    // returns one piece and leaves the other, -1 worth -20, to return: 9 worth 80, by a note or
    // over the counter, on a line or on its level; an automatic run then returns that piece and
    // delivers the other line. A pick of -3 returns the -2 left and no more: 10 worth 100.
    // (Quotes and purchase orders take no pick below zero.)
    {"sales, return line picked for part", Giro::Vendite, "22", false, nullptr, {{-2, 1.0, -40}, {10, 1.0, 100}},
     {8, 60}, {{{{1, -1, "N"}}, {9, 80}}, {{}, {0, 0}, Modo::Automatico}}},
    {"sales, return level picked for part", Giro::Vendite, "22", false, "M", {{-2, 1.0, -40}, {10, 1.0, 100}},
     {8, 60}, {{{{1, -1, "N"}}, {9, 80}}, {{}, {0, 0}, Modo::Automatico}}},
    {"sales, return line picked for part over the counter", Giro::Vendite, "22", false, nullptr,
     {{-2, 1.0, -40}, {10, 1.0, 100}}, {8, 60}, {{{{1, -1, "N"}}, {9, 80}, Modo::Banco}, {{}, {0, 0}, Modo::Automatico}}},
    {"sales, return level picked for part over the counter", Giro::Vendite, "22", false, "M",
     {{-2, 1.0, -40}, {10, 1.0, 100}}, {8, 60}, {{{{1, -1, "N"}}, {9, 80}, Modo::Banco}, {{}, {0, 0}, Modo::Automatico}}},
    {"sales, return line picked for more than is left", Giro::Vendite, "22", false, nullptr,
     {{-2, 1.0, -40}, {10, 1.0, 100}}, {8, 60}, {{{{1, -3, "N"}}, {10, 100}}}},
    // The values move with the quantity whatever it comes to, as the recompute adds up the open
    // rows. A sale of 2 worth 60 and a return of -2 worth -50: 0 worth 10. Delivering 1 leaves 1
    // worth 30 and the return: -1 worth -20; taking back -1 leaves 0 worth 5; the automatic run
    // then delivers and takes back the rest.
    {"sales, a sale and a return: the values of a quantity at or below zero", Giro::Vendite, "22", false, nullptr,
     {{2, 1.0, 60}, {-2, 1.0, -50}}, {0, 10},
     {{{{1, 1, "N"}}, {-1, -20}}, {{{2, -1, "N"}}, {0, 5}}, {{}, {0, 0}, Modo::Automatico}}},
    // 3 worth 120, 1 worth 25 and a return of -2 worth -50: 2 worth 95. The 3 delivered leave -1
    // worth -25; the -2 taken back leave the 1 worth 25.
    {"sales, delivered whole and taken back whole: the open rows' values", Giro::Vendite, "22", false, nullptr,
     {{3, 1.0, 120}, {1, 1.0, 25}, {-2, 1.0, -50}}, {2, 95},
     {{{{1, 3, "N"}}, {-1, -25}}, {{{3, -2, "N"}}, {1, 25}}, {{}, {0, 0}, Modo::Automatico}}},
    // A line of no quantity worth 20 beside one of 2 worth 60: 2 worth 80. The other delivered
    // whole, the line of no quantity still commits its 20 until the automatic run closes it.
    {"sales, a line of no quantity with a value beside one delivered", Giro::Vendite, "22", false, nullptr,
     {{0, 1.0, 20}, {2, 1.0, 60}}, {2, 80}, {{{{2, 2, "N"}}, {0, 20}}, {{}, {0, 0}, Modo::Automatico}}},
    {"purchases, a line of no quantity with a value beside one received", Giro::Acquisti, "22", false, nullptr,
     {{0, 1.0, 20}, {20, 1.0, 200}}, {20, 220}, {{{{2, 20, "N"}}, {0, 20}}, {{}, {0, 0}, Modo::Automatico}}},
    // A line (or level) of an order of 2023 closed by hand, picked for part: its 1.55 left worth
    // 155.00 are committed on the working year's row too, which the recompute rebuilds, though
    // the article has no row yet; an automatic run then delivers them.
    {"sales, a line of the year before closed by hand picked for part", Giro::Vendite, "22", false, nullptr,
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}, 2023},
    {"sales, a level of the year before closed by hand picked for part", Giro::Vendite, "22", false, "S",
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}, 2023},
    {"sales, a line of the year before closed by hand picked for part over the counter", Giro::Vendite, "22", false,
     nullptr, {{2.33, 1.0, 233, 0, true}}, {0, 0},
     {{{{1, 0.78, "N"}}, {1.55, 155}, Modo::Banco}, {{}, {0, 0}, Modo::Automatico}}, 2023},
    {"purchases, a line of the year before closed by hand picked for part", Giro::Acquisti, "22", false, nullptr,
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}, 2023},
    {"purchases, a level of the year before closed by hand picked for part", Giro::Acquisti, "22", false, "S",
     {{2.33, 1.0, 233, 0, true}}, {0, 0}, {{{{1, 0.78, "N"}}, {1.55, 155}}, {{}, {0, 0}, Modo::Automatico}}, 2023},
    // A quote (or quote level) of 2023 of 9 worth 225.00, picked for 4 "a saldo" into a sales
    // order of the working year: the order line of 4 at 25.00, worth 100.00, is the new order's
    // and is committed on the working year's row, which the recompute rebuilds, though the
    // article has no row yet; the quote line is closed and leaves nothing else.
    {"quote of the year before into an order, picked for part a saldo", Giro::Preventivo, "22", false, nullptr,
     {{9, 1.0, 225}}, {0, 0}, {{{{1, 4, "S"}}, {4, 100}}}, 2023},
    {"quote level of the year before into an order, picked for part a saldo", Giro::Preventivo, "22", false, "M",
     {{9, 1.0, 225}}, {0, 0}, {{{{1, 4, "S"}}, {4, 100}}}, 2023},
    // An article with sizes on a quote line without levels: the order line made of it has none
    // either, and the order posting and the recompute count such an article by its level rows
    // only: the new order commits nothing.
    {"quote into an order, a line of an article with sizes without levels", Giro::Preventivo, "22", false, "",
     {{4, 1.0, 100}}, {0, 0}, {{{}, {0, 0}, Modo::Automatico}}},
    // An open-ended quote (or quote level) of 4 at 25.00 stays on offer: each run makes an order
    // of it, which commits what its line holds as any order does, 4 worth 100.00 by an automatic
    // run, 1 worth 25.00 by a pick of 1; the quote's year makes no difference.
    {"open-ended quote into orders", Giro::Preventivo, "22", false, nullptr, {{4, 1.0, 100}}, {0, 0},
     {{{}, {4, 100}, Modo::Automatico}, {{{1, 1, "N"}}, {5, 125}}, {{}, {9, 225}, Modo::Automatico}}, 2024, Variant::null(), true},
    {"open-ended quote level into orders", Giro::Preventivo, "22", false, "M", {{4, 1.0, 100}}, {0, 0},
     {{{}, {4, 100}, Modo::Automatico}, {{{1, 1, "N"}}, {5, 125}}, {{}, {9, 225}, Modo::Automatico}}, 2024, Variant::null(), true},
    {"open-ended quote of the year before into orders", Giro::Preventivo, "22", false, nullptr, {{4, 1.0, 100}},
     {0, 0}, {{{}, {4, 100}, Modo::Automatico}, {{{1, 1, "N"}}, {5, 125}}}, 2023, Variant::null(), true},
    {"open-ended quote level of the year before into orders", Giro::Preventivo, "22", false, "M", {{4, 1.0, 100}},
     {0, 0}, {{{}, {4, 100}, Modo::Automatico}, {{{1, 1, "N"}}, {5, 125}}}, 2023, Variant::null(), true},
};

class ImpegniRicalcolo : public PrevDb {
protected:
    ScriptedMessages messaggi;
    void SetUp() override
    {
        PrevDb::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
        ImpostaTabelleOrdiniVendita();
        gtDataMenu = VbDate::fromYmd(2024, 6, 30);
        iva("N0", 22, "", "S");
        iva("K2", 22, "2", "S");
        esegui(QStringLiteral("UPDATE TabIva SET TipoIva = NULL WHERE Iva = 'N0'"));
        esegui(QStringLiteral("UPDATE Monete SET NumDecGest = 4, Operatore = '/', Cee = 'S' WHERE Moneta = 'Euro'"));
        inserisci("MagCausali", {{"MagCausale", "CA"}, {"CarScar", "C"}, {"Segno", "+"}, {"TipoMov", "N"},
                                 {"QualeProgrQta", "0"}, {"Prov", "F"}, {"Dest", "M"}, {"ValorizzScarico", "N"},
                                 {"AggMedioPon", "N"}, {"AggCostoUlt", "N"}, {"AggMedioCar", "N"}, {"AcqVen", "A"}});
        inserisci("FattDocumenti", {{"FattDocumento", "BF"}, {"Tipo", "B"}, {"MagCausale", "CA"}, {"Segno", "+"}});
        inserisci("PianoConti", {{"Gruppo", "04"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Fornitore"}});
        // The counter-sale causal of the sales orders and its customer.
        imposta(QStringLiteral("CauCon.GruppoCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.MastroCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0001"));
        esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'OV'"));
        inserisci("MagCausali", {{"MagCausale", "VC"}, {"CarScar", "S"}, {"Segno", "-"}, {"TipoMov", "N"},
                                 {"QualeProgrQta", "0"}, {"Prov", "M"}, {"Dest", "C"}, {"ValorizzScarico", "N"},
                                 {"AggMedioPon", "N"}, {"AggCostoUlt", "N"}, {"AggMedioCar", "N"}, {"AcqVen", "V"}});
    }

    // The order (or quote) `num` of the case, for article `art`.
    void scrivi(const Caso &c, int32_t num, const QString &art)
    {
        if (conta(QStringLiteral("SELECT * FROM Articoli WHERE Articolo = '%1'").arg(art)) == 0)
            inserisci("Articoli", {{"Articolo", art}, {"ArtMag", "S"}, {"FlagLivLis", "0"}, {"PezziPerConf", int32_t(0)},
                                   {"LivGruppo1", c.livello ? Variant("TG") : Variant::null()}});
        const Variant ivati(c.ivati ? "S" : "N");
        if (c.giro == Giro::Vendite)
            ordine(num, {{"Anno", c.anno}, {"MagazzProv", "M1"}, {"PrezziIvati", ivati}, {"Cambio", 1.0}, {"RagOrd", "N"}});
        else if (c.giro == Giro::Preventivo)
            preventivo(num, {{"Anno", c.anno}, {"MagazzProv", "M1"}, {"PrezziIvati", ivati}, {"Cambio", 1.0},
                             {"PrevAperto", c.aperto ? "S" : "N"}});
        else
            acq::ordine(nome, num, {{"Anno", c.anno}, {"PrezziIvati", ivati}});
        int32_t rig = 0;
        for (const Riga &r : c.righe) {
            ++rig;
            const bool livello = c.livello != nullptr && *c.livello;
            const double unit = r.qta == 0 ? r.euro : r.euro / r.qta;
            const auto valori = [&](const QString &tab, std::initializer_list<std::pair<const char *, Variant>> chiave) {
                QStringList col{QStringLiteral("Qta"), QStringLiteral("QtaEvasa"), QStringLiteral("StatoRiga"),
                                QStringLiteral("FatCon"), QStringLiteral("ValUnitario"), QStringLiteral("ValTotale"),
                                QStringLiteral("ValEuro"), QStringLiteral("ValLire"), QStringLiteral("UM")};
                QStringList val{UtilLib.SqlVal(Variant(r.qta), 5), UtilLib.SqlVal(Variant(r.evasa), 5),
                                r.chiusa        ? QStringLiteral("'E'")
                                : r.evasa != 0 ? QStringLiteral("'P'")
                                               : QStringLiteral("NULL"),
                                r.fatCon.isNull() ? QStringLiteral("NULL") : UtilLib.SqlVal(r.fatCon, 5),
                                UtilLib.SqlVal(Variant(unit), 5), UtilLib.SqlVal(Variant(r.euro), 5),
                                UtilLib.SqlVal(Variant(r.euro), 5), QStringLiteral("0"), QStringLiteral("'PZ'")};
                for (const auto &[k, v] : chiave) {
                    col << QLatin1String(k);
                    val << UtilLib.SqlVal(v, v.type() == VarType::String ? 8 : 3);
                }
                esegui(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tab, col.join(','), val.join(',')));
            };
            const QString fam = c.giro == Giro::Vendite ? QStringLiteral("OrdVen")
                                : c.giro == Giro::Preventivo ? QStringLiteral("PreVen")
                                                             : QStringLiteral("OrdAcq");
            valori(fam + QStringLiteral("Dett"),
                   {{"Anno", Variant(int32_t(c.anno))}, {"NumRif", Variant(num)}, {"RigLiv", Variant(rig)},
                    {"RigDet", Variant(rig)}, {"TipoRiga", Variant(r.tipo)}, {"Articolo", Variant(art)},
                    {"Iva", Variant(c.iva)}, {"FlagStato", Variant("0")}});
            if (livello)
                valori(fam + QStringLiteral("Liv"),
                       {{"Anno", Variant(int32_t(c.anno))}, {"NumRif", Variant(num)}, {"RigLiv", Variant(rig)},
                        {"Livello1", Variant(c.livello)}, {"Livello2", Variant("~ç~")}, {"FlagStato", Variant("0")}});
        }
    }

    // The user's picks of order (or quote) `num` for one run.
    void scegli(const Caso &c, int32_t num, const std::vector<Presa> &prese)
    {
        const char *fam = c.giro == Giro::Vendite ? "OrdVen" : c.giro == Giro::Preventivo ? "PreVen" : "OrdAcq";
        for (const char *t : {"EvaTest", "EvaDett"})
            esegui(QStringLiteral("DELETE FROM %1%2").arg(QLatin1String(fam), QLatin1String(t)));
        esegui(QStringLiteral("INSERT INTO %1EvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', %2, %3, 'S')")
                   .arg(QLatin1String(fam))
                   .arg(c.anno)
                   .arg(num));
        const QString nessuno = c.giro == Giro::Acquisti ? QStringLiteral("~ç~") : QString();
        const bool livello = c.livello != nullptr && *c.livello;
        for (const Presa &p : prese) {
            const QString l1 = livello ? QLatin1String(c.livello) : nessuno;
            const QString l2 = livello ? QStringLiteral("~ç~") : nessuno;
            esegui(QStringLiteral("INSERT INTO %1EvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                                  "QtaDaEva, ASaldo) VALUES ('mario', %2, %3, %4, '%5', '%6', 'S', %7, '%8')")
                       .arg(QLatin1String(fam))
                       .arg(c.anno)
                       .arg(num)
                       .arg(p.riga)
                       .arg(l1, l2)
                       .arg(p.qtaDaEva)
                       .arg(QLatin1String(p.aSaldo)));
        }
    }

    // A run of order (or quote) `num` as `modo` says: by the user's picks, or of that one order
    // whole, or closing the picks without goods (an automatic closing when there are none).
    template <class Motore>
    static void modalita(Motore &e, int32_t num, const Giro1 &g)
    {
        e.obEvasManule = g.modo != Modo::Automatico && !g.prese.empty();
        e.obSoloASaldo = g.modo == Modo::SoloASaldo;
        if (!e.obEvasManule)
            e.olNumRifDa = e.olNumRifA = num;
    }
    QString lancia(const Caso &c, int32_t num, const Giro1 &g)
    {
        if (c.giro == Giro::Vendite) {
            scEvaOrdVen e;
            e.oiAnno = 2024;
            e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
            e.osFattDocOrd = QStringLiteral("OV");
            e.osTipoDocEva = QStringLiteral("BV");
            modalita(e, num, g);
            e.obEvACorrisp = g.modo == Modo::Banco;
            e.LanciaEvasioneOrdVen(false);
            return e.msErrori;
        }
        if (c.giro == Giro::Preventivo) {
            scEvaPrev e;
            configura(e, "OV");
            modalita(e, num, g);
            e.LanciaEvasionePrev();
            return e.osErrori;
        }
        scEvaOrdAcq e;
        acq::parametri(e);
        modalita(e, num, g);
        e.LanciaEvasioneAcqVen();
        return e.msErrori;
    }

    // The order's posting as a save of it makes it: its rows taken off the progressives, then
    // posted again.
    void salvaDiNuovo(const Caso &c, int32_t num)
    {
        const bool acquisti = c.giro == Giro::Acquisti;
        if (acquisti) {
            gsTipoDoc = QStringLiteral("A");
            gsTabTes = QStringLiteral("OrdAcqTes");
            gsTabDett = QStringLiteral("OrdAcqDett");
            gsTabLiv = QStringLiteral("OrdAcqLiv");
        }
        for (const bool togli : {true, false})
            for (const QString &fase : {QStringLiteral("D"), QStringLiteral("L")}) {
                scDbRs rs;
                QString tes, righe;
                int16_t errore = -2;
                const int32_t esito =
                    togli ? DisaggiornaImpegni(c.anno, num, rs, righe, fase, false, tes, false, QStringLiteral("0"), errore)
                          : AggiornaImpegni(c.anno, num, rs, fase, false, tes, righe, false, QStringLiteral("0"), errore);
                rs.ChiudiTutti();
                EXPECT_EQ(esito, 0);
            }
        if (acquisti)
            ImpostaTabelleOrdiniVendita();
    }

    // What the documents and movements made of line `rig` of the case's order (or quote) `num`
    // hold of it, added up.
    double consegnato(const Caso &c, int32_t num, int32_t rig)
    {
        const char *prov = c.giro == Giro::Vendite ? "O" : c.giro == Giro::Preventivo ? "P" : "A";
        double q = 0;
        for (const char *t : {"DdtDett", "FatDett", "OrdVenDett", "MovMagDett"})
            q += UtilLib.ValDbl(valore(QStringLiteral("SELECT SUM(Qta) AS Q FROM %1 WHERE TipoProv = '%2' AND AnnoRifProv = %3 "
                                                      "AND NumRifProv = %4 AND RigaRifProv = %5")
                                           .arg(QLatin1String(t), QLatin1String(prov))
                                           .arg(c.anno)
                                           .arg(num)
                                           .arg(rig),
                                       QStringLiteral("Q")));
        return q;
    }

    // The lines of the case's family closed ("E") with a level of theirs still open.
    int righeChiusePrimaDeiLivelli(const Caso &c)
    {
        const QString fam = c.giro == Giro::Vendite ? QStringLiteral("OrdVen")
                            : c.giro == Giro::Preventivo ? QStringLiteral("PreVen")
                                                         : QStringLiteral("OrdAcq");
        return conta(QStringLiteral("SELECT * FROM %1Dett d WHERE d.StatoRiga = 'E' AND EXISTS (SELECT 1 FROM %1Liv l "
                                    "WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv AND "
                                    "COALESCE(l.StatoRiga, '') <> 'E')")
                         .arg(fam));
    }

    // The article's progressive of `anno` (2024 unless told), its levels summed.
    Progressivo progressivo(const Caso &c, const QString &art, int anno = 2024)
    {
        const GemelloRicalcolo &g = gemelloRicalcolo(c.giro == Giro::Acquisti);
        const QString dove = QStringLiteral(" FROM ArticoliProg WHERE Anno = %2 AND Articolo = '%1'").arg(art).arg(anno);
        return {UtilLib.ValDbl(valore(QStringLiteral("SELECT SUM(") + g.colQta + QStringLiteral(") AS Q") + dove,
                                      QStringLiteral("Q"))),
                UtilLib.ValDbl(valore(QStringLiteral("SELECT SUM(") + g.colVal + QStringLiteral(") AS V") + dove,
                                      QStringLiteral("V")))};
    }

    // The progressives as they are against the recompute of them, both sides (only recomputed
    // when `confronta` is false).
    void comeIlRicalcolo(bool confronta = true)
    {
        for (bool fornitori : {false, true}) {
            const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024, fornitori);
            EXPECT_EQ(r.esito, 0);
            if (confronta) {
                EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(),
                          r.ricalcolati.join(QLatin1Char('\n')).toStdString())
                    << (fornitori ? "ordered from suppliers" : "committed to customers");
            }
        }
    }
};

TEST_P(ImpegniRicalcolo, EveryRunMovesWhatTheRecomputeGives)
{
    int32_t num = 0;
    for (const Caso &c : kCasi) {
        SCOPED_TRACE(c.nome);
        ++num;
        const QString art = QStringLiteral("R%1").arg(num);
        scrivi(c, num, art);
        // The order's own posting, as the recompute makes it.
        comeIlRicalcolo(false);
        const Progressivo iniziale = progressivo(c, art);
        EXPECT_NEAR(iniziale.qta, c.iniziale.qta, 1e-9);
        EXPECT_NEAR(iniziale.euro, c.iniziale.euro, 1e-9);
        // The order saved again (taken off, then posted) leaves what the recompute gives.
        if (c.giro != Giro::Preventivo) {
            salvaDiNuovo(c, num);
            const Progressivo salvato = progressivo(c, art);
            EXPECT_NEAR(salvato.qta, c.iniziale.qta, 1e-9) << "order saved again";
            EXPECT_NEAR(salvato.euro, c.iniziale.euro, 1e-9) << "order saved again";
        }
        int volta = 0;
        for (const Giro1 &g : c.giri) {
            SCOPED_TRACE(++volta);
            scegli(c, num, g.prese);
            messaggi.azzera();
            const QString errori = lancia(c, num, g);
            ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
            // The run went through: nothing refused it.
            ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
            const Progressivo dopo = progressivo(c, art);
            EXPECT_NEAR(dopo.qta, g.atteso.qta, 1e-9);
            EXPECT_NEAR(dopo.euro, g.atteso.euro, 1e-9);
            comeIlRicalcolo();
            EXPECT_EQ(righeChiusePrimaDeiLivelli(c), 0) << "a line closed while a level of it is open";
        }
        if (!c.consegnati.isNull()) {
            EXPECT_NEAR(consegnato(c, num, 1), c.consegnati.toDouble(), 1e-9) << "delivered of the first line";
        }
    }
}

// A sales line of 0.3 worth 6.00 with 0.15 delivered commits 0.15 worth 3.00, beside an order
// of the other year of 3 worth 30.00 of the same article (the line's order of the working year or
// of the year before; with and without a pack factor and levels). The order saved anew with the line at -0.85 worth -17.00 (its old row taken off, the
// new one posted, as the save from staging does) commits the whole -0.85 (what went out counts
// for nothing on the other side of zero): 3 - 0.85 = 2.15 worth 13.00 (pack factor 2: 6 - 1.7 =
// 4.3). An automatic run takes the -0.85 back and closes the line: the other order's 3 worth 30
// are left. After each step the progressives are what the recompute gives.
TEST_P(ImpegniRicalcolo, ALineSavedAcrossZeroBesideAnOrderOfTheOtherYear)
{
    int32_t num = 0;
    for (const int16_t anno : {int16_t(2024), int16_t(2023)}) {
        for (const char *livello : {static_cast<const char *>(nullptr), "42"})
            for (const double fatCon : {1.0, 3.0}) {
                SCOPED_TRACE(QStringLiteral("%1 of %2, pack factor %3")
                                 .arg(livello ? "a level" : "a line")
                                 .arg(anno)
                                 .arg(fatCon)
                                 .toStdString());
                num += 2;
                const QString art = QStringLiteral("Z%1").arg(num);
                const Caso prima{"order of the other year", Giro::Vendite, "22", false, livello, {{3, fatCon, 30}}, {0, 0}, {},
                                 int16_t(4047 - anno)};
                const Caso ordine{"order", Giro::Vendite, "22", false, livello, {{0.3, fatCon, 6, 0.15}}, {0, 0}, {}, anno};
                scrivi(prima, num, art);
                scrivi(ordine, num + 1, art);
                comeIlRicalcolo(false);
                Progressivo p = progressivo(ordine, art);
                EXPECT_NEAR(p.qta, 3.15 * fatCon, 1e-9);
                EXPECT_NEAR(p.euro, 33, 1e-9);

                for (const bool togli : {true, false}) {
                    if (!togli)
                        for (const char *t : {"OrdVenDett", "OrdVenLiv"})
                            esegui(QStringLiteral("UPDATE %1 SET Qta = -0.85, ValTotale = -17, ValEuro = -17, ValUnitario = 20 "
                                                  "WHERE Anno = %2 AND NumRif = %3")
                                       .arg(QLatin1String(t))
                                       .arg(anno)
                                       .arg(num + 1));
                    for (const QString &fase : {QStringLiteral("D"), QStringLiteral("L")}) {
                        scDbRs rs;
                        QString tes, righe;
                        int16_t errore = -2;
                        const int32_t esito =
                            togli ? DisaggiornaImpegni(anno, num + 1, rs, righe, fase, false, tes, false, QStringLiteral("0"),
                                                       errore)
                                  : AggiornaImpegni(anno, num + 1, rs, fase, false, tes, righe, false, QStringLiteral("0"),
                                                    errore);
                        rs.ChiudiTutti();
                        EXPECT_EQ(esito, 0);
                    }
                }
                p = progressivo(ordine, art);
                EXPECT_NEAR(p.qta, (3 - 0.85) * fatCon, 1e-9) << "saved anew";
                EXPECT_NEAR(p.euro, 13, 1e-9) << "saved anew";
                comeIlRicalcolo();

                messaggi.azzera();
                const QString errori = lancia(ordine, num + 1, Giro1{{}, {}, Modo::Automatico});
                ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
                ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
                p = progressivo(ordine, art);
                EXPECT_NEAR(p.qta, 3 * fatCon, 1e-9) << "after the run";
                EXPECT_NEAR(p.euro, 30, 1e-9) << "after the run";
                comeIlRicalcolo();
                EXPECT_NEAR(consegnato(ordine, num + 1, 1), -0.85, 1e-9);
            }
    }
}

// A quote line of no quantity worth 50 of a stock article, turned into a sales order by an
// automatic run: the new order line commits its 50 with no quantity, as the order posting and
// the recompute count it. Delivered by an automatic run, the order line takes off the 50 it
// committed: nothing is left.
TEST_P(ImpegniRicalcolo, AValuedLineOfNoQuantityCommitsItsValueUntilDelivered)
{
    const Caso preventivo{"quote of no quantity", Giro::Preventivo, "22", false, nullptr, {{0, 1.0, 50}}, {0, 0}, {}};
    scrivi(preventivo, 1, QStringLiteral("Z0"));
    comeIlRicalcolo(false);
    QString errori = lancia(preventivo, 1, Giro1{{}, {}, Modo::Automatico});
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
    const Variant ordine = valore(QStringLiteral("SELECT MAX(NumRif) AS N FROM OrdVenDett WHERE Articolo = 'Z0'"),
                                  QStringLiteral("N"));
    ASSERT_FALSE(UtilLib.ValVuoto(ordine)) << "no sales order line made";
    Progressivo p = progressivo(preventivo, QStringLiteral("Z0"));
    EXPECT_NEAR(p.qta, 0, 1e-9);
    EXPECT_NEAR(p.euro, 50, 1e-9);
    comeIlRicalcolo();

    const Caso vendita{"its sales order", Giro::Vendite, "22", false, nullptr, {}, {0, 0}, {}};
    messaggi.azzera();
    errori = lancia(vendita, ordine.toLong(), Giro1{{}, {}, Modo::Automatico});
    ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
    ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
    EXPECT_EQ(valore(QStringLiteral("SELECT StatoRiga FROM OrdVenDett WHERE Articolo = 'Z0'"), QStringLiteral("StatoRiga"))
                  .text(),
              QStringLiteral("E"));
    p = progressivo(vendita, QStringLiteral("Z0"));
    EXPECT_NEAR(p.qta, 0, 1e-9);
    EXPECT_NEAR(p.euro, 0, 1e-9);
    comeIlRicalcolo();
}

// A sales order commits 10 of an article worth 250.00 (on a line, or on its size level M). An
// open-ended quote of 2 of it at 25.00, turned into a sales order by an automatic run, adds what
// the new order holds: 12 worth 300.00. The new order delivered whole takes off what it
// committed and no more: the other order's 10 worth 250.00 stay. The quote stays open, with nothing
// fulfilled.
TEST_P(ImpegniRicalcolo, AnOrderFromAnOpenEndedQuoteTakesOffWhatItCommitted)
{
    int32_t num = 0;
    for (const char *livello : {static_cast<const char *>(nullptr), "M"}) {
        SCOPED_TRACE(livello ? "a level" : "a line");
        ++num;
        const QString art = QStringLiteral("Q%1").arg(num);
        const Caso altro{"sales order", Giro::Vendite, "22", false, livello, {{10, 1.0, 250}}, {0, 0}, {}};
        const Caso aperto{"open-ended quote", Giro::Preventivo, "22", false, livello, {{2, 1.0, 50}}, {0, 0}, {}, 2024,
                          Variant::null(), true};
        scrivi(altro, 50 * num, art);
        scrivi(aperto, num, art);
        comeIlRicalcolo(false);
        Progressivo p = progressivo(altro, art);
        EXPECT_NEAR(p.qta, 10, 1e-9);
        EXPECT_NEAR(p.euro, 250, 1e-9);

        messaggi.azzera();
        QString errori = lancia(aperto, num, Giro1{{}, {}, Modo::Automatico});
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
        const Variant nuovo = valore(
            QStringLiteral("SELECT MAX(NumRif) AS N FROM OrdVenDett WHERE Articolo = '%1' AND TipoProv = 'P'").arg(art),
            QStringLiteral("N"));
        ASSERT_FALSE(UtilLib.ValVuoto(nuovo)) << "no sales order line made";
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM PreVenDett WHERE NumRif = %1 AND QtaEvasa = 0 AND StatoRiga IS NULL")
                            .arg(num)),
                  1)
            << "the open-ended quote's line is left as it was";
        p = progressivo(altro, art);
        EXPECT_NEAR(p.qta, 12, 1e-9);
        EXPECT_NEAR(p.euro, 300, 1e-9);
        comeIlRicalcolo();

        messaggi.azzera();
        errori = lancia(altro, nuovo.toLong(), Giro1{{}, {}, Modo::Automatico});
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
        EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM OrdVenTest WHERE NumRif = %1").arg(nuovo.toLong()),
                         QStringLiteral("Stato"))
                      .text(),
                  QStringLiteral("E"));
        p = progressivo(altro, art);
        EXPECT_NEAR(p.qta, 10, 1e-9);
        EXPECT_NEAR(p.euro, 250, 1e-9);
        comeIlRicalcolo();
    }
}

// An automatic purchase run of one article of an order (articles from RA to RA) receives that
// article's line and sets the order "E": the line of the other article, not selected, stays
// open with nothing received, and its 5 worth 50 ordered are taken off with the state, since a
// fulfilled order counts for nothing in the recompute.
TEST_P(ImpegniRicalcolo, APurchaseRunThatClosesTheOrderTakesOffTheLinesItDidNotSelect)
{
    const Caso c{"purchase order of two articles", Giro::Acquisti, "22", false, nullptr,
                 {{20, 1.0, 200}, {5, 1.0, 50}}, {0, 0}, {}};
    scrivi(c, 1, QStringLiteral("RA"));
    inserisci("Articoli", {{"Articolo", "RB"}, {"ArtMag", "S"}, {"FlagLivLis", "0"}, {"PezziPerConf", int32_t(0)}});
    esegui(QStringLiteral("UPDATE OrdAcqDett SET Articolo = 'RB' WHERE NumRif = 1 AND RigLiv = 2"));
    comeIlRicalcolo(false);
    for (const auto &[art, qta, euro] : {std::tuple{"RA", 20.0, 200.0}, std::tuple{"RB", 5.0, 50.0}}) {
        const Progressivo p = progressivo(c, QLatin1String(art));
        EXPECT_NEAR(p.qta, qta, 1e-9) << art;
        EXPECT_NEAR(p.euro, euro, 1e-9) << art;
    }

    scEvaOrdAcq e;
    acq::parametri(e);
    e.obEvasManule = false;
    e.olNumRifDa = e.olNumRifA = 1;
    e.osArticoloDa = e.osArticoloA = QStringLiteral("RA");
    e.LanciaEvasioneAcqVen();
    ASSERT_TRUE(e.msErrori.isEmpty()) << e.msErrori.toStdString();
    ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM OrdAcqTes WHERE NumRif = 1"), QStringLiteral("Stato")).text(),
              QStringLiteral("E"));
    EXPECT_EQ(valore(QStringLiteral("SELECT StatoRiga FROM OrdAcqDett WHERE NumRif = 1 AND RigLiv = 1"),
                     QStringLiteral("StatoRiga"))
                  .text(),
              QStringLiteral("E"));
    EXPECT_TRUE(UtilLib.ValVuoto(valore(
        QStringLiteral("SELECT StatoRiga FROM OrdAcqDett WHERE NumRif = 1 AND RigLiv = 2"), QStringLiteral("StatoRiga"))))
        << "the line not selected is not received";
    EXPECT_NEAR(UtilLib.ValDbl(valore(QStringLiteral("SELECT QtaEvasa FROM OrdAcqDett WHERE NumRif = 1 AND RigLiv = 2"),
                                      QStringLiteral("QtaEvasa"))),
                0, 1e-9);
    for (const char *art : {"RA", "RB"}) {
        const Progressivo p = progressivo(c, QLatin1String(art));
        EXPECT_NEAR(p.qta, 0, 1e-9) << art;
        EXPECT_NEAR(p.euro, 0, 1e-9) << art;
    }
    comeIlRicalcolo();
}

// Order 2023/1 of BORSA: 2 worth 60 and a return of -6 worth -120; order 2024/4: 3 worth 120.
// The working year's row holds both: -1 worth 60. Taking back -2 of the 2023 return moves it as
// the recompute does, though it was at or below zero: 1 worth 100 (2 - 4 + 3, 60 - 80 + 120).
// Delivering the 2024 line leaves -2 worth -20; delivering and taking back the rest of 2023/1
// leaves nothing.
TEST_P(ImpegniRicalcolo, ATakeOffOfAnEarlierYearsLineMovesTheWorkingYearsRowWhateverItHolds)
{
    const Caso prima{"order of 2023", Giro::Vendite, "22", false, nullptr, {{2, 1.0, 60}, {-6, 1.0, -120}}, {0, 0}, {},
                     2023};
    const Caso ora{"order of 2024", Giro::Vendite, "22", false, nullptr, {{3, 1.0, 120}}, {0, 0}, {}};
    scrivi(prima, 1, QStringLiteral("BORSA"));
    scrivi(ora, 4, QStringLiteral("BORSA4"));
    esegui(QStringLiteral("UPDATE OrdVenDett SET Articolo = 'BORSA' WHERE Anno = 2024 AND NumRif = 4"));
    comeIlRicalcolo(false);
    struct Passo {
        const Caso &caso;
        int32_t num;
        Giro1 giro;
    };
    const Passo passi[] = {
        {prima, 1, {{{2, -2, "N"}}, {1, 100}}},
        {ora, 4, {{}, {-2, -20}, Modo::Automatico}},
        {prima, 1, {{}, {0, 0}, Modo::Automatico}},
    };
    Progressivo p = progressivo(ora, QStringLiteral("BORSA"));
    EXPECT_NEAR(p.qta, -1, 1e-9);
    EXPECT_NEAR(p.euro, 60, 1e-9);
    int volta = 0;
    for (const Passo &s : passi) {
        SCOPED_TRACE(++volta);
        scegli(s.caso, s.num, s.giro.prese);
        messaggi.azzera();
        const QString errori = lancia(s.caso, s.num, s.giro);
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
        p = progressivo(ora, QStringLiteral("BORSA"));
        EXPECT_NEAR(p.qta, s.giro.atteso.qta, 1e-9);
        EXPECT_NEAR(p.euro, s.giro.atteso.euro, 1e-9);
        comeIlRicalcolo();
    }
}

// The working year is 2024 and an order of 2025 of the same article is already in (beside a quote,
// a sales order): 5 worth 125.00 on the rows of 2025, which the orders of 2024 never reach. The
// order (or quote) of 2024 holds two lines of the article, 10 worth 250.00 and 4 worth 100.00 (on
// the line, or on its size level M). Saving either order again leaves both years as they were.
// Every run of the 2024 order, by hand, over the counter, as a closing without goods or automatic,
// moves the rows of 2024 alone (a quote's runs make sales orders of 2024 that commit there,
// delivered then by automatic runs); a run of the 2025 order moves the rows of 2025 alone. After
// every run both years are what the recompute gives.
TEST_P(ImpegniRicalcolo, OrdersOfTheNextYearKeepTheirOwnRows)
{
    struct Passo {
        const char *cosa;
        Giro1 giro;
        Progressivo del2024, del2025;
        bool ordineDopo = false;  // the run is of the 2025 order
    };
    int32_t num = 100;
    for (const Giro giro : {Giro::Vendite, Giro::Acquisti, Giro::Preventivo})
        for (const char *livello : {static_cast<const char *>(nullptr), "M"}) {
            num += 2;
            const QString art = QStringLiteral("N%1").arg(num);
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(giro == Giro::Vendite ? "sales" : giro == Giro::Acquisti ? "purchases" : "quotes")
                             .arg(livello ? "a size level" : "a line")
                             .toStdString());
            const Caso dopo{"order of 2025", giro == Giro::Preventivo ? Giro::Vendite : giro, "22", false, livello,
                            {{5, 1.0, 125}}, {0, 0}, {}, 2025};
            const Caso ora{"order of 2024", giro, "22", false, livello, {{10, 1.0, 250}, {4, 1.0, 100}}, {0, 0}, {}};
            scrivi(dopo, num, art);
            scrivi(ora, num + 1, art);
            comeIlRicalcolo(false);
            std::vector<Passo> passi;
            const Progressivo dopoIntatto{5, 125};
            if (giro == Giro::Preventivo) {
                passi = {{"4 of the first line into an order", {{{1, 4, "N"}}, {}}, {4, 100}, dopoIntatto},
                         {"the rest into another", {{}, {}, Modo::Automatico}, {14, 350}, dopoIntatto}};
            } else {
                passi.push_back({"1 of the first line", {{{1, 1, "N"}}, {}}, {13, 325}, dopoIntatto});
                if (giro == Giro::Vendite)
                    passi.push_back({"2 of it over the counter", {{{1, 2, "N"}}, {}, Modo::Banco}, {11, 275}, dopoIntatto});
                const double resto = giro == Giro::Vendite ? 11 : 13;
                passi.push_back({"the second line closed without goods", {{{2, 0, "S"}}, {}, Modo::SoloASaldo},
                                 {resto - 4, (resto - 4) * 25}, dopoIntatto});
                passi.push_back({"the rest", {{}, {}, Modo::Automatico}, {0, 0}, dopoIntatto});
                passi.push_back({"the order of 2025", {{}, {}, Modo::Automatico}, {0, 0}, {0, 0}, true});
            }
            const auto comeAtteso = [&](const Progressivo &del2024, const Progressivo &del2025) {
                for (const auto &[anno, atteso] : {std::pair{2024, del2024}, std::pair{2025, del2025}}) {
                    const Progressivo p = progressivo(dopo, art, anno);
                    EXPECT_NEAR(p.qta, atteso.qta, 1e-9) << anno;
                    EXPECT_NEAR(p.euro, atteso.euro, 1e-9) << anno;
                }
                comeIlRicalcolo();
            };
            comeAtteso(giro == Giro::Preventivo ? Progressivo{0, 0} : Progressivo{14, 350}, dopoIntatto);
            // The orders saved again (taken off, then posted), as a save of them makes it.
            if (giro != Giro::Preventivo)
                salvaDiNuovo(ora, num + 1);
            salvaDiNuovo(dopo, num);
            comeAtteso(giro == Giro::Preventivo ? Progressivo{0, 0} : Progressivo{14, 350}, dopoIntatto);
            const auto corri = [&](const Caso &c, int32_t n, const Giro1 &g) {
                scegli(c, n, g.prese);
                messaggi.azzera();
                const QString errori = lancia(c, n, g);
                ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
                ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
            };
            for (const Passo &p : passi) {
                SCOPED_TRACE(p.cosa);
                corri(p.ordineDopo ? dopo : ora, p.ordineDopo ? num : num + 1, p.giro);
                comeAtteso(p.del2024, p.del2025);
            }
            if (giro == Giro::Preventivo) {
                // The sales orders the quote's runs made, each delivered whole; then the order of 2025.
                const Caso fatti{"its sales orders", Giro::Vendite, "22", false, livello, {}, {0, 0}, {}};
                QStringList numeri;
                scDbRs rs;
                const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                            QStringLiteral("SELECT DISTINCT NumRif FROM OrdVenDett WHERE Anno = 2024 AND "
                                                           "Articolo = '%1'")
                                                .arg(art),
                                            false, int32_t(TipoRs::SolaLettura));
                for (; !rs.FineRs(k); rs.ProssimoRec(k))
                    numeri << rs.LeggiCampo(k, QStringLiteral("NumRif")).text();
                rs.ChiudiRs(k);
                ASSERT_EQ(numeri.size(), 2) << "two sales orders made of the quote";
                for (const QString &n : numeri) {
                    SCOPED_TRACE(n.toStdString());
                    corri(fatti, n.toInt(), Giro1{{}, {}, Modo::Automatico});
                }
                comeAtteso({0, 0}, dopoIntatto);
                corri(dopo, num, Giro1{{}, {}, Modo::Automatico});
                comeAtteso({0, 0}, {0, 0});
            }
        }
}

// A company that stopped managing sizes, with size levels left on an open line (4 at 100.00,
// sizes 41 and 42 of 2 at 50.00 each, 42 now and then closed "E" by hand): the line counts as a
// line whatever its levels, its article keeping its size group or losing it. The order commits
// (or has on order) its line's 4 worth 100.00, saved anew too; a pick of 1 leaves 3 worth 75.00
// (a counter sale of 1 more, 2 worth 50.00); an automatic run or a settle-only closing leaves
// nothing. A quote posts nothing; its run makes an order that commits what its line holds (1
// worth 25.00 picked, the 3 left worth 75.00 by the automatic run). After every step the
// progressives are what the recompute gives.
TEST_P(ImpegniRicalcolo, WithoutSizesALineCountsOnceWhateverItsLevels)
{
    struct CasoSenzaTaglie {
        const char *nome;
        Giro giro;
        bool gruppo;          // the article keeps its size group
        bool livelloChiuso;   // size 42 closed by hand
        Progressivo iniziale;
        std::vector<Giro1> giri;
    };
    const CasoSenzaTaglie casi[] = {
        {"sales order, size group kept", Giro::Vendite, true, false, {4, 100},
         {{{{1, 1, "N"}}, {3, 75}}, {{{1, 1, "N"}}, {2, 50}, Modo::Banco}, {{}, {0, 0}, Modo::Automatico}}},
        {"sales order, size group kept, a size closed", Giro::Vendite, true, true, {4, 100},
         {{{}, {0, 0}, Modo::Automatico}}},
        {"sales order, size group cleared, a size closed", Giro::Vendite, false, true, {4, 100},
         {{{{1, 1, "N"}}, {3, 75}}, {{{1, 0, "S"}}, {0, 0}, Modo::SoloASaldo}}},
        {"sales order, size group cleared", Giro::Vendite, false, false, {4, 100},
         {{{{1, 1, "N"}}, {3, 75}, Modo::Banco}, {{}, {0, 0}, Modo::Automatico}}},
        {"quote, size group kept", Giro::Preventivo, true, false, {0, 0},
         {{{{1, 1, "N"}}, {1, 25}}, {{}, {4, 100}, Modo::Automatico}}},
        {"quote, size group cleared", Giro::Preventivo, false, false, {0, 0}, {{{}, {4, 100}, Modo::Automatico}}},
        // Closed without goods: the line is closed.
        {"quote, size group kept, closed", Giro::Preventivo, true, false, {0, 0},
         {{{{1, 0, "S"}}, {0, 0}, Modo::SoloASaldo}}},
        {"purchase order, size group kept", Giro::Acquisti, true, false, {4, 100},
         {{{{1, 1, "N"}}, {3, 75}}, {{}, {0, 0}, Modo::Automatico}}},
        {"purchase order, size group kept, a size closed", Giro::Acquisti, true, true, {4, 100},
         {{{{1, 1, "N"}}, {3, 75}}, {{{1, 0, "S"}}, {0, 0}, Modo::SoloASaldo}}},
        {"purchase order, size group cleared", Giro::Acquisti, false, false, {4, 100},
         {{{{1, 1, "N"}}, {3, 75}}, {{}, {0, 0}, Modo::Automatico}}},
    };
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
    int32_t num = 0;
    for (const CasoSenzaTaglie &t : casi) {
        SCOPED_TRACE(t.nome);
        ++num;
        const QString art = QStringLiteral("T%1").arg(num);
        // Picks of the line (no size); the article with its size group or none.
        const Caso c{t.nome, t.giro, "22", false, t.gruppo ? "" : nullptr, {{4, 1.0, 100}}, t.iniziale, t.giri};
        scrivi(c, num, art);
        const QString fam = c.giro == Giro::Vendite ? QStringLiteral("OrdVen")
                            : c.giro == Giro::Preventivo ? QStringLiteral("PreVen")
                                                         : QStringLiteral("OrdAcq");
        for (const char *l1 : {"41", "42"})
            esegui(QStringLiteral("INSERT INTO %1Liv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, QtaEvasa, "
                                  "StatoRiga, ValUnitario, ValTotale, ValEuro, ValLire, FlagStato) VALUES (2024, %2, 1, "
                                  "'%3', '~ç~', 'PZ', 1, 2, 0, %4, 25, 50, 50, 0, '0')")
                       .arg(fam)
                       .arg(num)
                       .arg(QLatin1String(l1))
                       .arg(t.livelloChiuso && QLatin1String(l1) == QLatin1String("42") ? QStringLiteral("'E'")
                                                                                          : QStringLiteral("NULL")));
        comeIlRicalcolo(false);
        const Progressivo iniziale = progressivo(c, art);
        EXPECT_NEAR(iniziale.qta, t.iniziale.qta, 1e-9);
        EXPECT_NEAR(iniziale.euro, t.iniziale.euro, 1e-9);
        if (c.giro != Giro::Preventivo) {
            salvaDiNuovo(c, num);
            const Progressivo salvato = progressivo(c, art);
            EXPECT_NEAR(salvato.qta, t.iniziale.qta, 1e-9) << "order saved again";
            EXPECT_NEAR(salvato.euro, t.iniziale.euro, 1e-9) << "order saved again";
            comeIlRicalcolo();
        }
        int volta = 0;
        for (const Giro1 &g : t.giri) {
            SCOPED_TRACE(++volta);
            scegli(c, num, g.prese);
            messaggi.azzera();
            const QString errori = lancia(c, num, g);
            ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
            ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
            const Progressivo dopo = progressivo(c, art);
            EXPECT_NEAR(dopo.qta, g.atteso.qta, 1e-9);
            EXPECT_NEAR(dopo.euro, g.atteso.euro, 1e-9);
            comeIlRicalcolo();
        }
        // The line ends closed; its level rows are left as they were.
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1Dett WHERE NumRif = %2 AND StatoRiga = 'E'").arg(fam).arg(num)), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM %1Liv WHERE NumRif = %2 AND QtaEvasa <> 0").arg(fam).arg(num)), 0);
    }
}

ORV_SU_OGNI_MOTORE(ImpegniRicalcolo);

// Kits from a quote to the end, bills in use and the sales orders' causal naming a components
// causal whose warehouse is M2 (quantities at three decimals). Sales order 50 commits 10 of the
// kit; a quote line of 10 of it worth 50 is picked for 4 into a new order, then the 6 left go
// into another by an automatic run; each new order is then delivered whole by an automatic run.
// The new orders commit the kit in M1 and its components in M2 as the order's posting and the
// recompute do; delivered, they take off exactly that, leaving order 50's.
struct PassoKit {
    double kit, cintura, scarpa;  // committed after the step
};
struct CasoKit {
    const char *kit;
    PassoKit prima, dopoScelta, dopoAutomatico, dopoPrimaConsegna, dopoSecondaConsegna;
};

class KitDaPreventivo : public ImpegniRicalcolo {
protected:
    void SetUp() override
    {
        ImpegniRicalcolo::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.InstDiBa"), QStringLiteral("S"));
        giNumDecQtaArr = 3;
        for (const char *s : {
                 "INSERT INTO MagCausali (MagCausale, CarScar, MagCausaleDiBa) VALUES ('VEN', 'S', 'DIBA')",
                 "INSERT INTO MagCausali (MagCausale, CarScar, MagScaricoComp) VALUES ('DIBA', 'S', 'M2')",
                 "UPDATE FattDocumenti SET MagCausale = 'VEN' WHERE FattDocumento = 'OV'",
                 // KIT1 = 3 CINTURA + 0.5 SCARPA; KITN = 2 CINTURA + 1.5 KITB, KITB = 0.333 SCARPA.
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KIT1', 'PZ', 'S', '1')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KITN', 'PZ', 'S', '1')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KITB', 'PZ', 'S', '2')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag) VALUES ('CINTURA', 'PZ', 'S')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag) VALUES ('SCARPA', 'PZ', 'S')",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KIT1', 'CINTURA', 'PZ', 3)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KIT1', 'SCARPA', 'PZ', 0.5)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITN', 'CINTURA', 'PZ', 2)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITN', 'KITB', 'PZ', 1.5)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITB', 'SCARPA', 'PZ', 0.333)",
             })
            esegui(QLatin1String(s));
    }
    void TearDown() override
    {
        giNumDecQtaArr = 0;
        ImpegniRicalcolo::TearDown();
    }

    double impegnato(const char *mag, const char *art)
    {
        return UtilLib.ValDbl(valore(QStringLiteral("SELECT SUM(QtaImpCli) AS Q FROM ArticoliProg WHERE Anno = 2024 AND "
                                                    "Magazzino = '%1' AND Articolo = '%2' AND Livello1 = '~ç~' AND "
                                                    "Livello2 = '~ç~'")
                                         .arg(QLatin1String(mag), QLatin1String(art)),
                                     QStringLiteral("Q")));
    }
    void comeAtteso(const char *kit, const PassoKit &p)
    {
        EXPECT_NEAR(impegnato("M1", kit), p.kit, 1e-9);
        EXPECT_NEAR(impegnato("M2", "CINTURA"), p.cintura, 1e-9);
        EXPECT_NEAR(impegnato("M2", "SCARPA"), p.scarpa, 1e-9);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM ArticoliProg WHERE Articolo IN ('CINTURA', 'SCARPA', 'KITB') AND "
                                       "(Magazzino <> 'M2' OR Articolo = 'KITB') AND QtaImpCli <> 0")),
                  0)
            << "components only in their warehouse, a kit inside a kit never";
        comeIlRicalcolo();
    }
    void corri(const Caso &c, int32_t num, const Giro1 &g)
    {
        scegli(c, num, g.prese);
        messaggi.azzera();
        const QString errori = lancia(c, num, g);
        ASSERT_TRUE(errori.isEmpty()) << errori.toStdString();
        ASSERT_EQ(messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString(), "Elaborazione terminata");
    }
    int32_t ultimoOrdine()
    {
        return valore(QStringLiteral("SELECT MAX(NumRif) AS N FROM OrdVenTest"), QStringLiteral("N")).toLong();
    }

    void prova(const CasoKit &k)
    {
        const Variant kit(k.kit);
        ordine(50, {{"MagazzProv", "M1"}, {"PrezziIvati", "N"}, {"Cambio", 1.0}, {"RagOrd", "N"}});
        rigaOrdine(50, 1, {{"Articolo", kit}, {"Qta", 10.0}, {"FatCon", 1.0}, {"ValUnitario", 5.0}, {"ValTotale", 50.0},
                           {"ValEuro", 50.0}, {"ValLire", 0.0}, {"UM", "PZ"}, {"FlagStato", "0"}});
        preventivo(1, {{"MagazzProv", "M1"}, {"PrezziIvati", "N"}, {"Cambio", 1.0}, {"PrevAperto", "N"}});
        rigaPrev(1, 1, {{"Articolo", kit}, {"Qta", 10.0}, {"FatCon", 1.0}, {"ValUnitario", 5.0}, {"ValTotale", 50.0},
                        {"ValEuro", 50.0}, {"ValLire", 0.0}, {"UM", "PZ"}, {"FlagStato", "0"}});
        comeIlRicalcolo(false);
        comeAtteso(k.kit, k.prima);

        const Caso preventivo{"quote", Giro::Preventivo, "22", false, nullptr, {}, {0, 0}, {}};
        corri(preventivo, 1, Giro1{{{1, 4, "N"}}, {}});
        const int32_t primo = ultimoOrdine();
        ASSERT_GT(primo, 50) << "no sales order made";
        comeAtteso(k.kit, k.dopoScelta);
        corri(preventivo, 1, Giro1{{}, {}, Modo::Automatico});
        const int32_t secondo = ultimoOrdine();
        ASSERT_GT(secondo, primo) << "no second sales order made";
        comeAtteso(k.kit, k.dopoAutomatico);

        const Caso vendita{"its sales orders", Giro::Vendite, "22", false, nullptr, {}, {0, 0}, {}};
        corri(vendita, primo, Giro1{{}, {}, Modo::Automatico});
        comeAtteso(k.kit, k.dopoPrimaConsegna);
        corri(vendita, secondo, Giro1{{}, {}, Modo::Automatico});
        comeAtteso(k.kit, k.dopoSecondaConsegna);
    }
};

// For r kits KIT1: CINTURA 3r, SCARPA 0.5r. Order 50: 10 -> 30 and 5; the pick adds 4 -> 12 and
// 2; the automatic run 6 -> 18 and 3.
TEST_P(KitDaPreventivo, AKitFromAQuoteToTheEnd)
{
    prova({"KIT1", {10, 30, 5}, {14, 42, 7}, {20, 60, 10}, {16, 48, 8}, {10, 30, 5}});
}

// For r kits KITN: CINTURA 2r, KITB 1.5r, SCARPA 0.333 x 1.5r at three decimals. Order 50: 10
// -> 20 and 4.995; the pick adds 4 -> 8 and 1.998; the automatic run 6 -> 12 and 2.997.
TEST_P(KitDaPreventivo, ANestedKitFromAQuoteToTheEnd)
{
    prova({"KITN", {10, 20, 4.995}, {14, 28, 6.993}, {20, 40, 9.99}, {16, 32, 7.992}, {10, 20, 4.995}});
}

// A return of -2 KIT1 on an order of 2023 and 1 KIT1 on one of 2024: the working year's rows
// hold KIT1 -1, CINTURA -3 and SCARPA -0.5, at or below zero. Taking back -1 of the return moves
// them all as the recompute does: 0, 0 and 0; the rest taken back, -1 worth of kit comes off
// again: 1, 3 and 0.5, the 2024 order's.
TEST_P(KitDaPreventivo, AKitReturnOfAnEarlierYearMovesTheWorkingYearsRowsOfKitAndComponents)
{
    const Caso prima{"order of 2023", Giro::Vendite, "22", false, nullptr, {{-2, 1.0, -10}}, {0, 0}, {}, 2023};
    ordine(1, {{"Anno", 2023}, {"MagazzProv", "M1"}, {"PrezziIvati", "N"}, {"Cambio", 1.0}, {"RagOrd", "N"}});
    rigaOrdine(1, 1, {{"Anno", 2023}, {"Articolo", "KIT1"}, {"Qta", -2.0}, {"FatCon", 1.0}, {"ValUnitario", 5.0},
                      {"ValTotale", -10.0}, {"ValEuro", -10.0}, {"ValLire", 0.0}, {"UM", "PZ"}, {"FlagStato", "0"}});
    ordine(4, {{"MagazzProv", "M1"}, {"PrezziIvati", "N"}, {"Cambio", 1.0}, {"RagOrd", "N"}});
    rigaOrdine(4, 1, {{"Articolo", "KIT1"}, {"Qta", 1.0}, {"FatCon", 1.0}, {"ValUnitario", 5.0}, {"ValTotale", 5.0},
                      {"ValEuro", 5.0}, {"ValLire", 0.0}, {"UM", "PZ"}, {"FlagStato", "0"}});
    comeIlRicalcolo(false);
    comeAtteso("KIT1", {-1, -3, -0.5});
    corri(prima, 1, Giro1{{{1, -1, "N"}}, {}});
    comeAtteso("KIT1", {0, 0, 0});
    corri(prima, 1, Giro1{{}, {}, Modo::Automatico});
    comeAtteso("KIT1", {1, 3, 0.5});
}

// The same with an order of 2025 of 5 KIT1 already in (working year 2024): its rows of 2025, KIT1
// 5 in M1, CINTURA 15 and SCARPA 2.5 in M2, are the 2025 order's alone, and no run of 2024, the
// quote's into orders nor their deliveries, moves them (the recompute, which rebuilds 2025 too, is
// held after every run). The order of 2025 delivered then takes off its own and leaves 2024's.
TEST_P(KitDaPreventivo, AKitFromAQuoteToTheEndBesideAnOrderOfTheNextYear)
{
    ordine(7, {{"Anno", 2025}, {"MagazzProv", "M1"}, {"PrezziIvati", "N"}, {"Cambio", 1.0}, {"RagOrd", "N"}});
    rigaOrdine(7, 1, {{"Anno", 2025}, {"Articolo", "KIT1"}, {"Qta", 5.0}, {"FatCon", 1.0}, {"ValUnitario", 5.0},
                      {"ValTotale", 25.0}, {"ValEuro", 25.0}, {"ValLire", 0.0}, {"UM", "PZ"}, {"FlagStato", "0"}});
    const auto del2025 = [&](const char *mag, const char *art) {
        return UtilLib.ValDbl(valore(QStringLiteral("SELECT SUM(QtaImpCli) AS Q FROM ArticoliProg WHERE Anno = 2025 AND "
                                                    "Magazzino = '%1' AND Articolo = '%2'")
                                         .arg(QLatin1String(mag), QLatin1String(art)),
                                     QStringLiteral("Q")));
    };
    prova({"KIT1", {10, 30, 5}, {14, 42, 7}, {20, 60, 10}, {16, 48, 8}, {10, 30, 5}});
    EXPECT_NEAR(del2025("M1", "KIT1"), 5, 1e-9);
    EXPECT_NEAR(del2025("M2", "CINTURA"), 15, 1e-9);
    EXPECT_NEAR(del2025("M2", "SCARPA"), 2.5, 1e-9);
    const Caso dopo{"order of 2025", Giro::Vendite, "22", false, nullptr, {}, {0, 0}, {}, 2025};
    corri(dopo, 7, Giro1{{}, {}, Modo::Automatico});
    comeAtteso("KIT1", {10, 30, 5});
    EXPECT_NEAR(del2025("M1", "KIT1"), 0, 1e-9);
    EXPECT_NEAR(del2025("M2", "CINTURA"), 0, 1e-9);
    EXPECT_NEAR(del2025("M2", "SCARPA"), 0, 1e-9);
}

ORV_SU_OGNI_MOTORE(KitDaPreventivo);

// An order line of 0.3 worth 6.00 (at 20.00), beside an order of 2023 of 3 of the same article
// worth 30.00, each posted by its own save from the staging tables (an order of 2023 posts the
// year before's row as well as the working year's). 0.15 of the line goes out by hand, on a note
// or over the counter; the order is then saved anew from its staging rows with the line at -0.85
// worth -17.00 (its old row taken off, the new one posted), and an automatic run takes the -0.85
// back. What went out on the other side of zero counts for nothing, so after each step the
// article's row of 2024 holds, by hand (F the pack factor, the quantities in stock units):
// 3F + 0.3F worth 36.00; 3F + 0.15F worth 33.00; 3F - 0.85F worth 13.00; 3F worth 30.00; and every
// progressive is what the recompute gives. The row of 2023 moves only with an order of 2023.
struct PassoRisalvato {
    double qta, euro;      // the article's row of 2024
    double qta2023;        // the article's row of 2023
    double cintura = 0, scarpa = 0;  // a kit's components in M2 (KIT1: 3 and 0.5 a kit)
};
struct CasoRisalvato {
    const char *nome;
    const char *art;
    int16_t anno;       // the line's order
    Variant fatCon;     // the lines' pack factor
    Variant fatConApp;  // the pack factor the save gives the line (missing: as it was)
    Modo consegna;      // how the 0.15 go out
    bool ivati;
    Riga altra;         // the order of 2023's line
    PassoRisalvato passi[4];  // posted; 0.15 out; saved anew; the automatic run
};

const Variant kComeEra = Variant::missing();

// 22 % VAT out of an amount with VAT: amount x 100 / 122 to the cent (30.00: 24.59, 6.00: 4.92,
// 3.00: 2.46, -17.00: -13.93). 3 x 0.3333333 is 1.0000 at four decimals, 0.3 of it 0.1000, 0.15
// of it 0.0500, -0.85 of it -0.2833.
const CasoRisalvato kRisalvati[] = {
    {"a line of the working year", "RZ1", 2024, 1.0, kComeEra, Modo::Scelte, false, {3, 1.0, 30},
     {{3.3, 36, 3}, {3.15, 33, 3}, {2.15, 13, 3}, {3, 30, 3}}},
    {"a line of the year before", "RZ2", 2023, 1.0, kComeEra, Modo::Scelte, false, {3, 1.0, 30},
     {{3.3, 36, 3.3}, {3.15, 33, 3.15}, {2.15, 13, 2.15}, {3, 30, 3}}},
    {"pack factor 3, over the counter", "RZ3", 2024, 3.0, kComeEra, Modo::Banco, false, {3, 3.0, 30},
     {{9.9, 36, 9}, {9.45, 33, 9}, {6.45, 13, 9}, {9, 30, 9}}},
    {"pack factor 1 saved as 3, the year before", "RZ4", 2023, 1.0, 3.0, Modo::Scelte, false, {3, 1.0, 30},
     {{3.3, 36, 3.3}, {3.15, 33, 3.15}, {0.45, 13, 0.45}, {3, 30, 3}}},
    {"pack factor of seven decimals", "RZ5", 2024, 0.3333333, kComeEra, Modo::Scelte, false, {3, 0.3333333, 30},
     {{1.1, 36, 1}, {1.05, 33, 1}, {0.7167, 13, 1}, {1, 30, 1}}},
    {"prices with VAT", "RZ6", 2024, 1.0, kComeEra, Modo::Scelte, true, {3, 1.0, 30},
     {{3.3, 29.51, 3}, {3.15, 27.05, 3}, {2.15, 10.66, 3}, {3, 24.59, 3}}},
    {"the order of 2023 closed by hand", "RZ7", 2024, 1.0, kComeEra, Modo::Scelte, false, {3, 1.0, 30, 0, true},
     {{0.3, 6, 0}, {0.15, 3, 0}, {-0.85, -17, 0}, {0, 0, 0}}},
    {"the order of 2023 a return", "RZ8", 2024, 1.0, kComeEra, Modo::Banco, false, {-3, 1.0, -30},
     {{-2.7, -24, -3}, {-2.85, -27, -3}, {-3.85, -47, -3}, {-3, -30, -3}}},
    {"a kit", "KIT1", 2024, 1.0, kComeEra, Modo::Scelte, false, {3, 1.0, 30},
     {{3.3, 36, 3, 9.9, 1.65}, {3.15, 33, 3, 9.45, 1.575}, {2.15, 13, 3, 6.45, 1.075}, {3, 30, 3, 9, 1.5}}},
    {"a kit of the year before, over the counter", "KIT1", 2023, 1.0, kComeEra, Modo::Banco, false, {3, 1.0, 30},
     {{3.3, 36, 3.3, 9.9, 1.65}, {3.15, 33, 3.15, 9.45, 1.575}, {2.15, 13, 2.15, 6.45, 1.075}, {3, 30, 3, 9, 1.5}}},
};

class RisalvatoDaAppoggio : public KitDaPreventivo {
protected:
    // The order's rows staged as its editing leaves them (`cambia` then sets what the edit
    // changed), then saved from there as the order load saves an order: its old rows' commitments
    // taken off and the rows deleted, the staged rows moved in with theirs. A new order's rows
    // (`nuovo`) are only staged: it has no rows yet.
    void salvaDaAppoggio(int16_t anno, int32_t num, const QString &cambia = {}, bool nuovo = false)
    {
        for (const char *t : {"OrdVenDett", "OrdVenLiv"}) {
            esegui(QStringLiteral("INSERT INTO %1App SELECT * FROM %1 WHERE Anno = %2 AND NumRif = %3")
                       .arg(QLatin1String(t))
                       .arg(anno)
                       .arg(num));
            if (nuovo)
                esegui(QStringLiteral("DELETE FROM %1 WHERE Anno = %2 AND NumRif = %3").arg(QLatin1String(t)).arg(anno).arg(num));
        }
        if (!cambia.isEmpty())
            esegui(QStringLiteral("UPDATE OrdVenDettApp SET %1 WHERE Anno = %2 AND NumRif = %3").arg(cambia).arg(anno).arg(num));
        QString chiave, utente, gestione = QStringLiteral("O"), varie;
        bool lockNuovo = true;
        ASSERT_EQ(LockDati(QStringLiteral("0"), QStringLiteral("O"), anno, num, lockNuovo, false, chiave,
                           QStringLiteral("Il movimento"), utente, gestione, varie),
                  EsitoLock::Preso);
        ASSERT_TRUE(AggiornaDocDaApp(anno, num, true, true, chiave, true)) << messaggi.tuttiITesti().join('\n').toStdString();
        SbloccaDatiCerto(chiave, QStringLiteral("O"), anno, num);
        EXPECT_EQ(conta(QStringLiteral("SELECT * FROM OrdVenDettApp")), 0) << "staged rows left";
    }

    double riga2023(const QString &art)
    {
        return UtilLib.ValDbl(valore(
            QStringLiteral("SELECT SUM(QtaImpCli) AS Q FROM ArticoliProg WHERE Anno = 2023 AND Articolo = '%1'").arg(art),
            QStringLiteral("Q")));
    }

    void comeAlPasso(const Caso &c, const QString &art, const PassoRisalvato &p)
    {
        const Progressivo dopo = progressivo(c, art);
        EXPECT_NEAR(dopo.qta, p.qta, 1e-9);
        EXPECT_NEAR(dopo.euro, p.euro, 1e-9);
        EXPECT_NEAR(riga2023(art), p.qta2023, 1e-9) << "the row of 2023";
        EXPECT_NEAR(impegnato("M2", "CINTURA"), p.cintura, 1e-9);
        EXPECT_NEAR(impegnato("M2", "SCARPA"), p.scarpa, 1e-9);
        comeIlRicalcolo();
    }
};

TEST_P(RisalvatoDaAppoggio, ALineSavedAnewAcrossZeroAfterADeliveryMovesWhatTheRecomputeGives)
{
    int32_t num = 0;
    for (const CasoRisalvato &k : kRisalvati) {
        SCOPED_TRACE(k.nome);
        for (const char *t : {"OrdVenTest", "OrdVenDett", "ArticoliProg"})
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        num += 2;
        const QString art = QLatin1String(k.art);
        Riga altra = k.altra;
        altra.fatCon = k.fatCon;
        const Caso prima{"order of 2023", Giro::Vendite, "22", k.ivati, nullptr, {altra}, {0, 0}, {}, 2023};
        const Caso ordine{"order", Giro::Vendite, "22", k.ivati, nullptr, {{0.3, k.fatCon, 6}}, {0, 0}, {}, k.anno};
        scrivi(prima, num, art);
        scrivi(ordine, num + 1, art);
        salvaDaAppoggio(2023, num, {}, true);
        salvaDaAppoggio(k.anno, num + 1, {}, true);
        {
            SCOPED_TRACE("posted");
            comeAlPasso(ordine, art, k.passi[0]);
        }
        {
            SCOPED_TRACE("0.15 out");
            corri(ordine, num + 1, Giro1{{{1, 0.15, "N"}}, {}, k.consegna});
            comeAlPasso(ordine, art, k.passi[1]);
        }
        {
            SCOPED_TRACE("saved anew");
            QString cambia = QStringLiteral("Qta = -0.85, ValTotale = -17, ValEuro = -17, ValUnitario = 20");
            if (!k.fatConApp.isMissing())
                cambia += QStringLiteral(", FatCon = ") + UtilLib.SqlVal(k.fatConApp, 5);
            salvaDaAppoggio(k.anno, num + 1, cambia);
            comeAlPasso(ordine, art, k.passi[2]);
        }
        {
            SCOPED_TRACE("the automatic run");
            corri(ordine, num + 1, Giro1{{}, {}, Modo::Automatico});
            comeAlPasso(ordine, art, k.passi[3]);
            EXPECT_NEAR(consegnato(ordine, num + 1, 1), -0.7, 1e-9) << "0.15 out, -0.85 back";
        }
    }
}

ORV_SU_OGNI_MOTORE(RisalvatoDaAppoggio);

}  // namespace
