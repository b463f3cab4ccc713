// Random companies and random work on them, from a seed: a few articles (with and without size
// levels, sold by the piece or in packs, kits of one and of two levels), sales orders, quotes and
// purchase orders of the working year and of the year before (in Euro, in a currency at the
// order's rate, in one the run is given the rate of, in ones a run cannot rate and ones without
// decimals: scenario_valute.h; prices net or with VAT; charges and stamp duty: scenario_spese.h;
// article lines, description and command lines with and without an article, return lines of the
// three families; open-ended orders, quotes and purchase orders), and then a sequence of what
// users do with them: fulfilment runs of the three families (delivery notes, invoices and counter
// sales of orders and quotes, sales orders of quotes, purchase orders created by quote runs now
// and then in each of the creation's modes, goods receipts of purchase orders; picked by hand or
// automatic, settle-only now and then, started from one open-ended order now and then; the shapes
// of purchases and returns in scenario_acquisti.h), orders saved anew with a line changed (or
// after part of it was fulfilled: scenario_risalvataggi_evasi.h), orders, quotes and purchase
// orders saved from their staging tables, whole, stopped at a write or left behind at "B" or "8"
// and recovered (scenario_salvataggi_appoggio.h), new orders, deletions by ranges,
// two users taking turns (and two more holding orders in their order windows while a run goes on:
// scenario_utenti_con_documenti.h), two users' runs at once in two processes
// (scenario_due_processi.h), and now and then a run stopped at a write and recovered through the
// recovery window as a user would (scenario_interruzioni.h).
//
// After every step the test checks the oracles below, none of them the code under test's own
// reading: the progressives against what the recompute makes of the same rows (those of the other
// years against the reference: scenario_anni.h), nothing of a run's
// coordination left, each document line the sum of its levels and at its header's rate, the
// documents that were there before a run unchanged unless the run added to them, the sizes of
// the purchase-order lines a quote run created at their purchase prices, nothing
// delivered beyond its order, every order a run was asked for either done as asked or given
// back whole, and a run's orders sharing a document as far as their grouping fields match
// (scenario_raggruppamento.h).
//
// The same seed makes the same company and the same steps on every platform: the generator draws
// only from std::mt19937, whose output the standard fixes, and maps it to ranges itself (the
// library's distributions differ between standard libraries).
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "commitments/impegni.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "maintenance/ricalc_ordinato.h"
#include "platform/db/dbconn.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "support/interruzioni.h"
#include "support/scelta_aperti.h"

class AvanzElab;

// The deletion by ranges of the family's orders (0 purchase orders, 1 sales orders, 2 quotes) of the years, numbers `numDa` to `numA`, only the
// fulfilled ones when `soloEvasi` (scenario_cancellazione.cpp).
bool CancellaOrdiniScenario(int famiglia, int16_t annoDa, int16_t annoA, int numDa, int numA, bool soloEvasi);

namespace scenario_casuale {

// ---------------------------------------------------------------------------------------------
// Where the engines differ from the recompute by design. The other places where the check holds
// less are listed once, with these, at the top of scenari_casuali_test.cpp.
//
//  1. The posting of an order of the year before also carries its figures into the rows of its
//     own year, which the recompute of the working year neither rebuilds nor reads: only the rows
//     the recompute rebuilds (the working year's, and those of the years after it, which hold the
//     orders of those years: scenario_anno_dopo.h) are compared with the recompute; those of the
//     years before are held to the reference alone, with the allowances stated in scenario_anni.h
//     (which hold the rows of the years after it to the reference too).
//  2. The program keeps quantities and amounts to the fourth decimal: figures that differ past it
//     are the same.
//  3. A user may save an order line, or a size level, lowered below what was already delivered
//     of it: it then holds more than it asks, by the user's doing. What it held then is allowed
//     on that row alone, and nothing more (scenario_risalvataggi_evasi.h).
//  4. A user may pick a line, or a size level, for more than is left of it: the document carries
//     what was asked, the order row takes what was left. What the documents took beyond it, when
//     they took such a pick whole, is the user's, and is not counted as the row's
//     (scenario_resi_oltre.h).
// (Every take-off moves the values with the quantity, whatever it comes to, and moves the
// working year's row whatever it holds: a progressive is the recompute's to the fourth decimal.)
// ---------------------------------------------------------------------------------------------
inline constexpr int16_t kAnnoLavoro = 2024;
inline constexpr double kQuartaCifra = 1e-4;
inline bool StessaCifra(double a, double b) { return std::abs(a - b) < kQuartaCifra; }

// The dice: a seeded std::mt19937 and ranges drawn from it by hand.
class Dado {
public:
    explicit Dado(uint32_t seme) : m_gen(seme) {}
    // A whole number from `da` to `a`, both included.
    // The width in unsigned arithmetic: a range up to the largest int must not overflow.
    int tra(int da, int a) { return da + int(m_gen() % (uint32_t(a) - uint32_t(da) + 1u)); }
    // True `percento` times out of a hundred.
    bool su(int percento) { return tra(1, 100) <= percento; }
    // An amount with two decimals from `da` to `a`.
    double importo(double da, double a) { return tra(int(da * 100), int(a * 100)) / 100.0; }
    // A die of its own, seeded by one draw of this one: what is drawn from it (as many draws as
    // the company's rows call for) leaves the draws of this one as they were.
    Dado figlio() { return Dado(uint32_t(m_gen())); }

private:
    std::mt19937 m_gen;
};

// Which dimensions the generator uses: every one, unless ORV_SCENARIO_SENZA names some (comma
// separated) to leave out while a fault is being narrowed down.
inline QStringList &DimensioniSenza()
{
    static QStringList senza = qEnvironmentVariable("ORV_SCENARIO_SENZA").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return senza;
}
inline bool Dimensione(const char *nome) { return !DimensioniSenza().contains(QLatin1String(nome)); }
// A draw of a dimension: made whether the dimension is generated or not, so that leaving one out
// leaves every other draw of the seed as it was (the draw is then discarded).
inline bool Con(bool estratto, const char *dimensione) { return estratto && Dimensione(dimensione); }

// A family of orders the generator writes: its tables, its document type, the origin mark its
// lines carry in what is made of them, and whether saving one posts commitments.
struct FamGen {
    const char *tes, *dett, *liv, *fattDoc, *prov;
    bool posta;
    const FamigliaOrdini &(*eva)();
    const char *nome;
};
inline const FamGen kOrdini{"OrdVenTest", "OrdVenDett", "OrdVenLiv", "OV", "O", true, &FamigliaOrdVen, "ordine"};
inline const FamGen kPreventivi{"PreVenTest", "PreVenDett", "PreVenLiv", "PV", "P", false, &FamigliaPrev, "preventivo"};
inline const FamGen kAcquisti{"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "BF", "A", true, &FamigliaOrdAcq, "ordine fornitore"};
inline const FamGen *const kFamiglie[] = {&kOrdini, &kPreventivi, &kAcquisti};

struct Articolo {
    QString codice;
    bool taglie = false;
};

// The company made from the seed: what the steps draw from.
struct Ditta {
    std::vector<Articolo> articoli;
    QStringList descrizione;  // what was made, for the failure's message
    QSet<QString> raggiunte;  // the dimensions the seed reached, printed with its steps
};

inline void Esegui(const QString &c, const QString &sql) { DbConn.EseguiSql(c, sql); }
// Whether the seed's company manages sizes now (scenario_senza_taglie.h): without, every line
// counts as a line and no size level counts.
inline bool &TaglieGestite()
{
    static bool gestite = true;
    return gestite;
}
inline QString Num(double v) { return UtilLib.SqlVal(Variant(v), 5); }
inline QString Testo(const QString &v) { return UtilLib.SqlVal(Variant(v), 8); }
}  // namespace scenario_casuale

#include "scenario_spese.h"
#include "scenario_valute.h"
#include "scenario_spese_banca.h"

namespace scenario_casuale {

// Charge codes outside the three kinds (scenario_spese_tipi.h).
inline void AnagraficheSpeseFuoriTipo(const QString &c);

// The masters every scenario needs: currencies (Euro; CHF, European, fulfilled at the order's
// rate; USD, whose rate a run is given), VAT codes, the customer and the counter-sale customer,
// the document types of orders, delivery notes and invoices, the stock causals of sales and of
// counter sales.
inline void Anagrafiche(const QString &c)
{
    for (const char *sql : {
             "INSERT INTO Monete (Moneta, NumDec) VALUES ('Euro', 2)",
             "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Cee, Operatore) VALUES ('CHF', 2, 4, 'S', '/')",
             "INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore) VALUES ('USD', 2, 4, '/')",
             "INSERT INTO TabIva (Iva, Descrizione, Aliquota, ApplBolloEse) VALUES ('22', 'IVA 22', 22, 'S')",
             "INSERT INTO TabIva (Iva, Descrizione, Aliquota, TipoIva, ApplBolloEse) VALUES ('E15', 'IVA E15', 0, '3', 'S')",
             "INSERT INTO PagTipi (PagTipo, TipoEffetto, AddBolli) VALUES ('RD', '0', 'N')",
             "INSERT INTO Pagamenti (Pagamento, PagTipo, NumScad) VALUES ('RD', 'RD', 1)",
             "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione) VALUES ('01', '01', '0001', 'Cliente')",
             "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione) VALUES ('01', '01', '0009', 'Banco')",
             "INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno) VALUES ('BV', 'B', '+')",
             "INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno, RegimeMargine) VALUES ('FV', 'F', '+', 'N')",
             "INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione, MagCausale, MagCausaleRientro) VALUES "
             "('OV', 'O', 'BV', 'VEN', 'VC')",
             "INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione, MagCausaleRientro) VALUES ('PV', 'P', "
             "'BV', 'VC')",
             "INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('VEN', 'S')",
             "INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, ValorizzScarico, "
             "AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('CA', 'C', '+', 'N', '0', 'F', 'M', 'N', 'S', 'S', "
             "'S', 'A')",
             "INSERT INTO FattDocumenti (FattDocumento, Tipo, MagCausale, Segno) VALUES ('BF', 'B', 'CA', '+')",
             "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione) VALUES ('04', '01', '0001', 'Fornitore')",
             "INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, ValorizzScarico, "
             "AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('VC', 'S', '-', 'N', '0', 'M', 'C', 'N', 'N', 'N', "
             "'N', 'V')",
         })
        Esegui(c, QLatin1String(sql));
    AnagraficheValute(c);
    AnagraficheSpese(c);
    AnagraficheSpeseFuoriTipo(c);
    // What a quote run needs to create purchase orders: the purchase parameters (document type
    // "OA", received under "CA" into M1, price list "LB") and the supplier's payment and VAT; the
    // articles are bought from that supplier (NuovaDitta).
    if (Dimensione("crea_acquisti"))
        for (const char *sql : {
                 "INSERT INTO FattDocumenti (FattDocumento, Tipo, MagCausale, MagProposto, PrezzoDDT) VALUES ('OA', 'A', "
                 "'CA', 'M1', 'P')",
                 "INSERT INTO TabAcq (Chiave, AcqDocOrd, Oggetto, ListAcq) VALUES ('1', 'OA', 'Ordine a fornitore', 'LB')",
                 "INSERT INTO Listini (Listino, Moneta, Ivato) VALUES ('LB', 'Euro', 'N')",
                 "UPDATE PianoConti SET Pagamento = 'RD', Iva = '22' WHERE Gruppo = '04' AND Mastro = '01' AND Conto = "
                 "'0001'",
             })
            Esegui(c, QLatin1String(sql));
}

// The order posting of a whole order (what saving it does to the progressives): its lines, then
// its size levels. A purchase order posts as the recompute posts one, with the order kind and
// tables of purchase orders for the time of it.
inline void Posta(int16_t anno, int32_t num, const FamGen &f = kOrdini, bool togli = false)
{
    if (&f == &kAcquisti) {
        gsTipoDoc = QStringLiteral("A");
        gsTabTes = QLatin1String(f.tes);
        gsTabDett = QLatin1String(f.dett);
        gsTabLiv = QLatin1String(f.liv);
    }
    const auto vendite = qScopeGuard([] { ImpostaTabelleOrdiniVendita(); });
    for (const QString &fase : {QStringLiteral("D"), QStringLiteral("L")}) {
        scDbRs rs;
        QString tes, righe;
        int16_t errore = -2;
        const int32_t esito = togli ? DisaggiornaImpegni(anno, num, rs, righe, fase, false, tes, false, QStringLiteral("0"), errore)
                                    : AggiornaImpegni(anno, num, rs, fase, false, tes, righe, false, QStringLiteral("0"), errore);
        rs.ChiudiTutti();
        if (esito != 0)
            throw VbError(esito, QStringLiteral("impegni dell'ordine %1/%2 non postati").arg(anno).arg(num));
    }
}

// The highest number of the family's orders (those a run made included), of every year or of
// `anno` alone.
inline int UltimoNumero(const QString &c, const FamGen &f, int16_t anno = 0)
{
    return int(Conta(c, QStringLiteral("SELECT COALESCE(MAX(NumRif), 0) FROM %1").arg(QLatin1String(f.tes)) +
                            (anno > 0 ? QStringLiteral(" WHERE Anno = %1").arg(anno) : QString())));
}

// Shapes of purchases and returns, in scenario_acquisti.h (included at the end).
inline QString RigaDiReso(Dado &d, const FamGen &f);
inline bool OrdineAperto(Dado &d, const FamGen &f);
inline QString ColonnaAperto(const FamGen &f);
inline bool OrdineFornitoreAperto(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, bool euro,
                                  bool ivati, bool aperto, bool scrivi);
inline bool RigaPrezziPerTaglia(Dado &d, const FamGen &f, const Articolo &a);
inline double PrezzoDiLivello(double prezzo, const QString &livello, bool perTaglia);
inline void AcquistiDellArticolo(const QString &c, Dado &d, Ditta &ditta, const Articolo &a);
// Shapes of values at or below zero, in scenario_valori.h (included at the end).
inline QString ResoOltreLaVendita(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, double cambio,
                                  int decimali, bool scrivi, const std::function<void(const QString &)> &raggiunta);
// The header fields a document compares to take in another order, filled (scenario_spese_documenti.h).
inline bool UnibileAdAltri(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, bool scrivi,
                           const std::function<void(const QString &)> &raggiunta);
// Some of those fields left without value, as empty texts or Nulls (scenario_raggruppamento_vuoti.h).
inline QString CampiRaggruppamentoVuoti(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, bool scrivi,
                                        const std::function<void(const QString &)> &raggiunta);
// The grouping fields of an earlier open order taken (scenario_raggruppamento_copiato.h).
inline QString CampiRaggruppamentoCopiati(const QString &c, const Dado &d, const FamGen &f, int16_t anno, int32_t num,
                                          bool scrivi, const std::function<void(const QString &)> &raggiunta);
// A line of quantity 0 with a value (scenario_righe_zero.h, included at the end).
inline QString RigaQuantitaZero(const QString &c, Dado &d, const Ditta &ditta, const FamGen &f, int16_t anno, int32_t num,
                                double cambio, int decimali, const QString &iva, bool soloDescrizioni, bool scrivi,
                                const std::function<void(const QString &)> &raggiunta);
// Rows of the year before and of the working year made before any order (scenario_anni.h).
inline void ProgressiviDegliAnni(const QString &c, Ditta &ditta);
// Orders of the year after the working year, made after the working year's (scenario_anno_dopo.h).
inline void OrdiniDellAnnoDopo(const QString &c, Ditta &ditta);
// An order's charges given codes outside the three kinds (scenario_spese_tipi.h).
inline QString SpeseFuoriTipo(const QString &c, const FamGen &f, int16_t anno, int32_t num, const SpeseOrdine &s,
                              bool scrivi, const std::function<void(const QString &)> &raggiunta);

// A new order (or quote) of `anno` with one to four lines, posted when the family posts; its
// description for the message.
// `scrivi` false: every draw is made and nothing written (a family left out).
inline QString NuovoOrdine(const QString &c, Dado &d, Ditta &ditta, int16_t anno, const FamGen &f = kOrdini,
                           bool scrivi = true)
{
    const QString tes = QLatin1String(f.tes), dett = QLatin1String(f.dett), liv = QLatin1String(f.liv);
    const auto Esegui = [&](const QString &conn, const QString &sql) {
        if (scrivi)
            scenario_casuale::Esegui(conn, sql);
    };
    const auto raggiunta = [&](const QString &dimensione) {
        if (scrivi)
            ditta.raggiunte.insert(dimensione);
    };
    // Numbered as the program numbers the orders it makes (an order load, a quote turned into a
    // sales order, a purchase order created): the year's highest number plus one, so that a
    // number whose order was deleted may be taken again.
    const int32_t num = scrivi ? UltimoNumero(c, f, anno) + 1 : 0;
    QString moneta = QStringLiteral("Euro");
    double cambio = 1;
    const BancaOrdine banca = BancaDellOrdine(c, d, f, scrivi);
    bool valuta = d.su(40);
    if (valuta) {
        moneta = d.su(50) ? QStringLiteral("CHF") : QStringLiteral("USD");
        cambio = d.tra(105, 160) / 100.0;
    }
    if (!Dimensione("valute")) {
        valuta = false;
        moneta = QStringLiteral("Euro");
        cambio = 1;
    }
    const ValutaOrdine valutaOrd = InLire(ValutaDellOrdine(d, moneta, cambio, raggiunta), banca, raggiunta);
    cambio = valutaOrd.cambio;
    const bool ivati = Con(d.su(30), "ivati");
    const bool ragOrd = d.su(60);
    const SpeseOrdine spese = SpeseDellOrdine(d, f, raggiunta);
    raggiunta(QLatin1String(f.nome) + (anno < kAnnoLavoro   ? QStringLiteral(" dell'anno prima")
                                       : anno > kAnnoLavoro ? QStringLiteral(" dell'anno dopo")
                                                            : QString()));
    if (valuta && valutaOrd.nome == moneta)
        raggiunta(moneta);
    if (ivati)
        raggiunta(QStringLiteral("ivati"));
    // A purchase order is the supplier's, to be received into the warehouse.
    const QString intestazione =
        &f == &kAcquisti
            ? QStringLiteral("INSERT INTO %8 (Anno, NumRif, DataRif, FattDocumento, Moneta, Cambio, GruppoFor, MastroFor, "
                             "ContoFor, Pagamento, MagazzDest, IvaSosp, Iva, PrezziIvati, ScontoPag, ScoPagSuDett, RagSoc, "
                             "PercRitAcc, Interno, OrdAperto, RagOrd) VALUES (%1, %2, %3, '%9', %4, %5, '04', '01', '0001', "
                             "'RD', 'M1', 'N', '22', '%6', '0', 'N', 'Bianchi', 0, 'N', 'N', '%7')")
            : QStringLiteral("INSERT INTO %8 (Anno, NumRif, DataRif, FattDocumento, Moneta, Cambio, GruppoCli, "
                             "MastroCli, ContoCli, Pagamento, MagazzProv, IvaSosp, Iva, PrezziIvati, ScontoPag, "
                             "ScoPagSuDett, RagSoc, PercRitAcc, Interno, Tipo, RagOrd) VALUES (%1, %2, %3, '%9', %4, %5, "
                             "'01', '01', '0001', 'RD', 'M1', 'N', '22', '%6', '0', 'N', 'Rossi', 0, 'N', 'C', '%7')");
    Esegui(c, intestazione
                  .arg(anno)
                  .arg(num)
                  .arg(UtilLib.SqlVal(Variant(VbDate::fromYmd(anno, d.tra(1, 12), d.tra(1, 28))), 7), valutaOrd.sql,
                       Num(cambio), ivati ? QStringLiteral("S") : QStringLiteral("N"),
                       ragOrd ? QStringLiteral("S") : QStringLiteral("N"), tes, QLatin1String(f.fattDoc)));
    const QString clienteBanca = ScriviBancaDellOrdine(c, f, anno, num, banca);
    // An open-ended order or quote: a run fulfils its lines again and again, leaving its state
    // and its lines' fulfilled quantities and states as they were (its lines stay open).
    const bool aperto = OrdineAperto(d, f);
    if (aperto)
        raggiunta(QStringLiteral("aperti") + (&f == &kAcquisti ? QStringLiteral(" ordine fornitore") : QString()));
    if (aperto)
        Esegui(c, QStringLiteral("UPDATE %1 SET %2 = 'S' WHERE Anno = %3 AND NumRif = %4").arg(tes, ColonnaAperto(f)).arg(anno).arg(num));
    if (OrdineFornitoreAperto(c, d, f, anno, num, !valuta, ivati, aperto, scrivi))
        raggiunta(QStringLiteral("ordine fornitore raggruppabile"));
    QStringList righe;
    if (!clienteBanca.isEmpty())
        righe << clienteBanca;
    const int quante = d.tra(1, 4);
    for (int32_t rig = 1; rig <= quante; ++rig) {
        const Articolo &a = ditta.articoli[size_t(d.tra(0, int(ditta.articoli.size()) - 1))];
        if (d.su(15) || spese.soloDescrizioni) {
            // A description line, or a command line ("C"), with an article now and then (an order
            // file may write one so). Without description lines, the line is drawn and left out.
            const bool comando = d.su(40);
            const QString tipo = Dimensione("comandi") && comando ? QStringLiteral("C") : QStringLiteral("D");
            const bool conArticolo = d.su(50) && !a.taglie;
            const double qta = conArticolo ? d.tra(1, 5) : 0;
            if (!Dimensione("descrizioni"))
                continue;
            raggiunta(tipo == QLatin1String("C") ? QStringLiteral("comandi") : QStringLiteral("descrizioni"));
            if (conArticolo)
                raggiunta(QStringLiteral("descrizioni con articolo"));
            Esegui(c, QStringLiteral("INSERT INTO %6 (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Descrizione, Iva, "
                                     "Qta, QtaEvasa, ValTotale, ValEuro, ValLire, FatCon) VALUES (%1, %2, %3, %3, '%7', %4, "
                                     "'Consegna a maggio', %8, %5, 0, 0, 0, 0, 1)")
                          .arg(anno)
                          .arg(num)
                          .arg(rig)
                          .arg(conArticolo ? Testo(a.codice) : QStringLiteral("NULL"), Num(qta), dett, tipo,
                               Testo(spese.iva)));
            righe << tipo + (conArticolo ? QStringLiteral(":") + a.codice + QStringLiteral("x") + QString::number(qta)
                                         : QString());
            continue;
        }
        // A return line (sales orders only): the goods come back, its quantities and values below
        // zero; a pick of it is at or below zero and not beyond the line.
        const QString reso = RigaDiReso(d, f);
        const double segno = reso.isEmpty() ? 1 : -1;
        const bool confezione = Con(d.su(30), "confezioni");
        if (segno < 0)
            raggiunta(reso);
        if (confezione)
            raggiunta(QStringLiteral("confezioni"));
        if (a.taglie)
            raggiunta(QStringLiteral("taglie"));
        if (a.codice.startsWith(QLatin1String("KIT")))
            raggiunta(QStringLiteral("kit"));
        const double fatCon = confezione ? 6 : 1;
        const QString um = confezione ? QStringLiteral("CF") : QStringLiteral("PZ");
        // A currency without decimals has prices of whole units, a hundred times as many.
        const double prezzo = valutaOrd.decimali == 0 ? std::round(d.importo(1, 40) * 100) : d.importo(1, 40);
        const bool perTaglia = RigaPrezziPerTaglia(d, f, a);
        if (perTaglia)
            raggiunta(QStringLiteral("ordine fornitore a prezzi per taglia"));
        const auto prezzoDi = [&](const QString &livello) {
            const double p = PrezzoDiLivello(prezzo, livello, perTaglia);
            return valutaOrd.decimali == 0 ? std::round(p) : p;
        };
        // Sizes: one to three of them, each its own quantity; the line is their sum.
        std::vector<std::pair<QString, double>> livelli;
        double qta = 0;
        if (a.taglie) {
            static const char *const taglie[] = {"41", "42", "43"};
            const int primo = d.tra(0, 2), n = d.tra(1, 3 - primo);
            for (int i = primo; i < primo + n; ++i) {
                livelli.emplace_back(QLatin1String(taglie[i]), segno * d.tra(1, 6));
                qta += livelli.back().second;
            }
        } else {
            qta = segno * d.tra(1, 12);
        }
        // Each size at the line's price; the line worth the sum of its sizes, as the order entry
        // writes it.
        struct Valori {
            double tot = 0, euro = 0, lire = 0;
        };
        const auto valoriDi = [&](double q, double p) {
            Valori v;
            const double unita = std::pow(10.0, valutaOrd.decimali);
            v.tot = std::round(q * p * unita) / unita;
            // An order without a rate holds its value as it is (a conversion at rate 0 leaves it).
            v.euro = std::round((cambio > 0 ? v.tot / cambio : v.tot) * 100) / 100;
            v.lire = std::round(v.euro * 1936.27);
            return v;
        };
        const auto valori = [&](const Valori &v, double p) {
            return QStringLiteral("%1, %2, %3, %4").arg(Num(p), Num(v.tot), Num(v.euro), Num(v.lire));
        };
        Valori riga = valoriDi(qta, prezzo);
        if (!livelli.empty()) {
            riga = Valori();
            for (const auto &l : livelli) {
                const Valori v = valoriDi(l.second, prezzoDi(l.first));
                riga.tot += v.tot;
                riga.euro += v.euro;
                riga.lire += v.lire;
            }
        }
        Esegui(c, QStringLiteral("INSERT INTO %9 (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                                 "ValUnitario, ValTotale, ValEuro, ValLire, UM, FatCon, Omaggio, GruppoVen, MastroVen, "
                                 "ContoVen) VALUES (%1, %2, %3, %3, 'A', %4, %10, %5, 0, %6, %7, %8, 'N', '04', '01', "
                                 "'0002')")
                      .arg(anno)
                      .arg(num)
                      .arg(rig)
                      .arg(Testo(a.codice), Num(qta), valori(riga, prezzo), Testo(um), Num(fatCon), dett,
                           Testo(spese.iva)));
        QString r = a.codice + QStringLiteral("x") + QString::number(qta) + (confezione ? QStringLiteral("cf") : QString()) +
                    (segno < 0 ? QStringLiteral(" reso") : QString());
        for (const auto &[l1, q] : livelli) {
            Esegui(c, QStringLiteral("INSERT INTO %9 (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, QtaEvasa, "
                                     "ValUnitario, ValTotale, ValEuro, ValLire) VALUES (%1, %2, %3, %4, '', %5, %6, %7, 0, "
                                     "%8)")
                          .arg(anno)
                          .arg(num)
                          .arg(rig)
                          .arg(Testo(l1), Testo(um), Num(fatCon), Num(q),
                               valori(valoriDi(q, prezzoDi(l1)), prezzoDi(l1)), liv));
            r += QStringLiteral(" %1:%2").arg(l1).arg(q);
        }
        righe << r;
    }
    if (const QString r = ResoOltreLaVendita(c, d, f, anno, num, cambio, valutaOrd.decimali, scrivi, raggiunta); !r.isEmpty())
        righe << r;
    if (const QString r = RigaQuantitaZero(c, d, ditta, f, anno, num, cambio, valutaOrd.decimali, spese.iva,
                                           spese.soloDescrizioni, scrivi, raggiunta);
        !r.isEmpty())
        righe << r;
    if (scrivi)
        ScriviSpese(c, f, anno, num, spese);
    if (const QString r = SpeseFuoriTipo(c, f, anno, num, spese, scrivi, raggiunta); !r.isEmpty())
        righe << r;
    if (f.posta && scrivi)
        Posta(anno, num, f);
    if (UnibileAdAltri(c, d, f, anno, num, scrivi, raggiunta))
        righe << QStringLiteral("unibile ad altri");
    if (const QString r = CampiRaggruppamentoVuoti(c, d, f, anno, num, scrivi, raggiunta); !r.isEmpty())
        righe << r;
    if (const QString r = CampiRaggruppamentoCopiati(c, d, f, anno, num, scrivi, raggiunta); !r.isEmpty())
        righe << r;
    return QStringLiteral("%8 %1/%2 %3 %4%5%6 [%7]")
        .arg(anno)
        .arg(num)
        .arg(valutaOrd.sql)
        .arg(cambio)
        .arg(ivati ? QStringLiteral(" ivato") : QString(),
             QString(ragOrd ? QStringLiteral(" raggruppabile") : QString()) + (aperto ? QStringLiteral(" aperto") : QString()),
             righe.join(QStringLiteral(", ")), QLatin1String(f.nome));
}

// The company of the seed: its articles and its first orders, posted.
inline Ditta NuovaDitta(const QString &c, Dado &d)
{
    Ditta ditta;
    Anagrafiche(c);
    BolliDelCliente(c, d, ditta.raggiunte);
    SpeseBancaDellaDitta(c, d, ditta.raggiunte);
    const int articoli = d.tra(2, 4);
    for (int i = 1; i <= articoli; ++i) {
        Articolo a{QStringLiteral("ART%1").arg(i), Con(d.su(40), "taglie")};
        Esegui(c, QStringLiteral("INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase, LivGruppo1) VALUES (%1, 'PZ', "
                                 "'S', 'N', %2)")
                      .arg(Testo(a.codice), a.taglie ? QStringLiteral("'TG'") : QStringLiteral("NULL")));
        if (Dimensione("crea_acquisti")) {
            Esegui(c, QStringLiteral("UPDATE Articoli SET ArtUMAcq = 'PZ', FatConAcq = 1, GruppoForAb = '04', MastroForAb = "
                                     "'01', ContoForAb = '0001' WHERE Articolo = %1")
                          .arg(Testo(a.codice)));
            // Bought at 5 Euro a piece, whatever the size.
            Esegui(c, QStringLiteral("INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) "
                                     "VALUES (%1, '~ç~', '~ç~', 'LB', %2, 5)")
                          .arg(Testo(a.codice), UtilLib.SqlVal(Variant(VbDate::fromYmd(2024, 1, 1)), 7)));
        }
        ditta.descrizione << a.codice + (a.taglie ? QStringLiteral(" a taglie") : QString());
        ditta.articoli.push_back(a);
        AcquistiDellArticolo(c, d, ditta, a);
    }
    if (Con(d.su(60), "kit")) {
        // Kits: KITA of 2 COMP; KITB of 3 COMP and a KITC, itself of 2 COMP (a kit within a kit).
        // Bills of materials are in use, and a kit's sale moves its components under "DIBA".
        for (const char *sql : {
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('COMP', 'PZ', 'S', 'N')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KITA', 'PZ', 'S', '1')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KITB', 'PZ', 'S', '1')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KITC', 'PZ', 'S', '2')",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITA', 'COMP', 'PZ', 2)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITB', 'COMP', 'PZ', 3)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITB', 'KITC', 'PZ', 1)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITC', 'COMP', 'PZ', 2)",
                 "UPDATE MagCausali SET MagCausaleDiBa = 'DIBA' WHERE MagCausale = 'VEN'",
             })
            Esegui(c, QLatin1String(sql));
        for (const char *kit : {"KITA", "KITB"}) {
            ditta.articoli.push_back(Articolo{QLatin1String(kit), false});
            ditta.descrizione << QLatin1String(kit);
        }
    }
    ProgressiviDegliAnni(c, ditta);
    for (const FamGen *f : kFamiglie) {
        // A family left out: its orders drawn, not written.
        const bool scrivi = !((f == &kPreventivi && !Dimensione("preventivi")) || (f == &kAcquisti && !Dimensione("acquisti")));
        const int ordini = d.tra(f == &kOrdini ? 2 : 1, f == &kOrdini ? 5 : 3);
        for (int i = 0; i < ordini; ++i) {
            const int16_t anno = Con(d.su(25), "anno_prima") ? kAnnoLavoro - 1 : kAnnoLavoro;
            // Each order from a die of its own: its lines' draws (a size-managed article's levels)
            // leave the next order's as they were.
            Dado dOrdine = d.figlio();
            const QString ordine = NuovoOrdine(c, dOrdine, ditta, anno, *f, scrivi);
            if (scrivi)
                ditta.descrizione << ordine;
        }
    }
    OrdiniDellAnnoDopo(c, ditta);
    return ditta;
}

// ---------------------------------------------------------------------------------------------
// Oracles.

// Every progressive of the working year (or of `anno`), by warehouse, article and levels.
struct Progressivo {
    double v[6] = {0, 0, 0, 0, 0, 0};  // QtaImpCli, ValImpCli, ValImpCliLire, QtaOrdFor, ValOrdFor, ValOrdForLire
};
inline QHash<QString, Progressivo> Progressivi(const QString &c, int16_t anno = kAnnoLavoro)
{
    QHash<QString, Progressivo> out;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                                                         "ValImpCli, ValImpCliLire, QtaOrdFor, ValOrdFor, ValOrdForLire "
                                                         "FROM ArticoliProg WHERE Anno = %1")
                                              .arg(anno))) {
        const QStringList f = r.split(QLatin1Char('|'));
        Progressivo &p = out[f.mid(0, 4).join(QLatin1Char('|')).toCaseFolded()];
        for (int i = 0; i < 6; ++i)
            p.v[i] += UtilLib.ValDbl(Variant(f.value(4 + i)));
    }
    return out;
}

// Every progressive the recompute rebuilds: those of the working year, keyed as Progressivi keys
// them, and those of the years after it (orders of those years: scenario_anno_dopo.h), their key
// after "year|".
inline QHash<QString, Progressivo> ProgressiviDaRicalcolare(const QString &c)
{
    QHash<QString, Progressivo> out = Progressivi(c);
    for (const QString &a : RigheQuery(c, QStringLiteral("SELECT DISTINCT Anno FROM ArticoliProg WHERE Anno > %1").arg(kAnnoLavoro))) {
        const QHash<QString, Progressivo> anno = Progressivi(c, int16_t(a.toInt()));
        for (auto it = anno.begin(); it != anno.end(); ++it)
            out.insert(a + QLatin1Char('|') + it.key(), *it);
    }
    return out;
}

// The progressives as the steps left them against what the recompute of committed and ordered
// quantities makes of the same rows (run here: from here on the company holds the recomputed
// figures, which are the same when the check passes).
inline QStringList ProgressiviDiversiDalRicalcolo(const QString &c, AvanzElab &avanz)
{
    const QHash<QString, Progressivo> postati = ProgressiviDaRicalcolare(c);
    for (bool fornitori : {false, true})
        if (const long esito = RicalcoloOrdinato(gemelloRicalcolo(fornitori), kAnnoLavoro, QString()).Esegui(avanz); esito != 0)
            return {QStringLiteral("ricalcolo fallito: %1").arg(esito)};
    const QHash<QString, Progressivo> ricalcolati = ProgressiviDaRicalcolare(c);
    QSet<QString> chiavi;
    for (auto it = postati.begin(); it != postati.end(); ++it)
        chiavi.insert(it.key());
    for (auto it = ricalcolati.begin(); it != ricalcolati.end(); ++it)
        chiavi.insert(it.key());
    static const char *const nomi[] = {"QtaImpCli", "ValImpCli", "ValImpCliLire", "QtaOrdFor", "ValOrdFor", "ValOrdForLire"};
    QStringList diversi;
    for (const QString &k : chiavi) {
        const Progressivo p = postati.value(k), r = ricalcolati.value(k);
        for (int i = 0; i < 6; ++i)
            if (!StessaCifra(p.v[i], r.v[i]))
                diversi << QStringLiteral("%1 %2: %3 invece di %4 (ricalcolo)").arg(k, QLatin1String(nomi[i])).arg(p.v[i]).arg(r.v[i]);
    }
    diversi.sort();
    return diversi;
}

// A pick mark left on an order line or level: a run or its recovery that ended left it behind
// (and on a quote's, the mark of a line to be bought by the run's purchase creation).
inline QStringList SegniRimasti(const QString &c)
{
    QStringList out;
    for (const char *t : {"OrdVenDett", "OrdVenLiv", "PreVenDett", "PreVenLiv", "OrdAcqDett", "OrdAcqLiv"}) {
        const bool preventivo = QLatin1String(t).startsWith(QLatin1String("Pre"));
        const QString segni = preventivo ? QStringLiteral("'4', 'B', 'N'") : QStringLiteral("'4', 'B'");
        if (const long long n = Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FlagStato IN (%2)").arg(QLatin1String(t), segni)))
            out << QStringLiteral("%1 righe di %2 segnate %3").arg(n).arg(QLatin1String(t), segni);
    }
    return out;
}

// The document families a sales run writes: header, lines and levels, with the header's number
// column.
struct TabDoc {
    const char *test, *dett, *liv, *num;
};
inline constexpr TabDoc kDocumenti[] = {
    {"DdtTest", "DdtDett", "DdtLiv", "NumRif"},
    {"FatTest", "FatDett", "FatLiv", "NumRif"},
    {"MovMagTes", "MovMagDett", "MovMagLiv", "NumReg"},
};

// Each document line with levels against the sum of its levels, and each line and level at its
// header's rate (its Euro value its value converted at the header's rate, to the cent).
inline QStringList RigheFuoriRegola(const QString &c)
{
    QStringList out;
    static const TabDoc ordini[] = {{"OrdVenTest", "OrdVenDett", "OrdVenLiv", "NumRif"},
                                    {"PreVenTest", "PreVenDett", "PreVenLiv", "NumRif"},
                                    {"OrdAcqTes", "OrdAcqDett", "OrdAcqLiv", "NumRif"}};
    std::vector<TabDoc> tutti(std::begin(kDocumenti), std::end(kDocumenti));
    tutti.insert(tutti.end(), std::begin(ordini), std::end(ordini));
    for (const TabDoc &t : tutti) {
        const QString tes = QLatin1String(t.test), det = QLatin1String(t.dett), liv = QLatin1String(t.liv),
                      num = QLatin1String(t.num);
        for (const QString &r : RigheQuery(
                 c, QStringLiteral("SELECT d.Anno, d.%3, d.RigLiv, d.Qta, d.ValTotale, d.ValEuro, SUM(l.Qta), "
                                   "SUM(l.ValTotale), SUM(l.ValEuro) FROM %1 d INNER JOIN %2 l ON l.Anno = d.Anno AND "
                                   "l.%3 = d.%3 AND l.RigLiv = d.RigLiv GROUP BY d.Anno, d.%3, d.RigLiv, d.Qta, "
                                   "d.ValTotale, d.ValEuro")
                        .arg(det, liv, num))) {
            const QStringList f = r.split(QLatin1Char('|'));
            for (int i = 3; i < 6; ++i)
                if (!StessaCifra(UtilLib.ValDbl(Variant(f[i])), UtilLib.ValDbl(Variant(f[i + 3]))))
                    out << QStringLiteral("%1 %2/%3 riga %4: la riga non è la somma dei livelli (%5)")
                               .arg(det, f[0], f[1], f[2], r);
        }
        // A line with levels is at the rate through them (each converted to the cent, the line
        // their sum).
        const QString senzaLivelli = QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM %1 l WHERE l.Anno = r.Anno AND "
                                                    "l.%2 = r.%2 AND l.RigLiv = r.RigLiv)")
                                         .arg(liv, num);
        for (const QString &tab : {det, liv})
            for (const QString &r : RigheQuery(
                     c, QStringLiteral("SELECT r.Anno, r.%3, r.RigLiv, t.Moneta, t.Cambio, r.ValTotale, r.ValEuro FROM %1 r "
                                       "INNER JOIN %2 t ON t.Anno = r.Anno AND t.%3 = r.%3")
                                .arg(tab, tes, num) +
                            (tab == det ? senzaLivelli : QString()))) {
                const QStringList f = r.split(QLatin1Char('|'));
                const double cambio = UtilLib.ValDbl(Variant(f[4]));
                const double tot = UtilLib.ValDbl(Variant(f[5])), euro = UtilLib.ValDbl(Variant(f[6]));
                // An order may hold no rate (it takes the run's, or a run refuses it): its values are
                // as a conversion at rate 0 leaves them. A document may not.
                const bool ordine = tes.startsWith(QLatin1String("Ord")) || tes.startsWith(QLatin1String("Pre"));
                const double atteso = testoUguale(f[3], QStringLiteral("Euro")) || (ordine && cambio == 0) ? tot
                                      : cambio > 0                                                     ? tot / cambio
                                                                                                       : -1;
                if (std::abs(atteso - euro) > 0.0051)
                    out << QStringLiteral("%1 %2/%3 riga %4: valore in Euro non al cambio della testata (%5)")
                               .arg(tab, f[0], f[1], f[2], r);
            }
    }
    return out;
}

// Every row of the documents, by document ("table|Anno|number" of its header).
inline QHash<QString, QStringList> FotoDocumenti(const QString &c)
{
    QHash<QString, QStringList> out;
    for (const TabDoc &t : kDocumenti)
        for (const char *tab : {t.test, t.dett, t.liv})
            for (const QString &r : RigheQuery(c, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tab)))) {
                const QStringList f = r.split(QLatin1Char('|'));
                out[QLatin1String(t.test) + QLatin1Char('|') + f.value(0) + QLatin1Char('|') + f.value(1)]
                    << QLatin1String(tab) + QStringLiteral(": ") + r;
            }
    for (auto it = out.begin(); it != out.end(); ++it)
        it->sort();
    return out;
}

// A document that was there before the step: unchanged, or, when the step added lines to it,
// every line it had still there as it was.
inline QStringList DocumentiToccati(const QHash<QString, QStringList> &prima, const QHash<QString, QStringList> &dopo)
{
    QStringList out;
    for (auto it = prima.begin(); it != prima.end(); ++it) {
        const QStringList ora = dopo.value(it.key());
        if (ora == *it)
            continue;
        const auto righe = [](const QStringList &foto) {
            QStringList r;
            for (const QString &x : foto)
                if (!x.contains(QStringLiteral("Test: ")) && !x.contains(QStringLiteral("Tes: ")))
                    r << x;
            return r;
        };
        const QStringList vecchie = righe(*it), nuove = righe(ora);
        const QStringList diverse = RigheDiverse(nuove, vecchie);
        bool soloAggiunte = !diverse.isEmpty() && nuove.size() > vecchie.size();
        for (const QString &x : diverse)
            soloAggiunte = soloAggiunte && x.startsWith(QLatin1Char('+'));
        if (!soloAggiunte)
            out << QStringLiteral("documento %1 cambiato: %2").arg(it.key(), RigheDiverse(ora, *it).join(QStringLiteral("; ")));
    }
    return out;
}

// What the documents hold from each order or quote line ("O|Anno|NumRif|RigLiv", "P|..." for a
// quote, "A|..." for a purchase order), in its units: delivery notes, invoices, sales orders made
// from quotes, counter sales and goods receipts added up; less, with `ereditato`, what documents
// of a deleted order held of a line whose number a later order took (ereditato below).
inline QHash<QString, double> Consegnato(const QString &c, const QHash<QString, double> *ereditato = nullptr)
{
    QHash<QString, double> out;
    const QString sql = QStringLiteral("SELECT TipoProv, AnnoRifProv, NumRifProv, RigaRifProv, SUM(Qta) FROM %1 WHERE "
                                       "TipoProv IN ('O', 'P') AND TipoRiga = 'A' GROUP BY TipoProv, AnnoRifProv, "
                                       "NumRifProv, RigaRifProv");
    // Movements: counter sales (of orders and quotes) and goods receipts (of purchase orders).
    const QString mov = QStringLiteral("SELECT d.TipoProv, d.AnnoRifProv, d.NumRifProv, d.RigaRifProv, SUM(d.Qta) FROM "
                                       "MovMagDett d INNER JOIN MovMagTes t ON t.Anno = d.Anno AND t.NumReg = d.NumReg "
                                       "WHERE (d.TipoProv IN ('O', 'P') AND t.MagCausale = 'VC') OR (d.TipoProv = 'A' AND "
                                       "t.MagCausale = 'CA') GROUP BY d.TipoProv, d.AnnoRifProv, d.NumRifProv, "
                                       "d.RigaRifProv");
    for (const QString &q : {sql.arg(QStringLiteral("DdtDett")), sql.arg(QStringLiteral("FatDett")),
                             sql.arg(QStringLiteral("OrdVenDett")), mov})
        for (const QString &r : RigheQuery(c, q)) {
            const QStringList f = r.split(QLatin1Char('|'));
            out[f.mid(0, 4).join(QLatin1Char('|'))] += UtilLib.ValDbl(Variant(f.value(4)));
        }
    // And of each size level of an order line ("O|Anno|NumRif|RigLiv|Livello1"): the levels of the
    // document lines made from it.
    const QString livelli = QStringLiteral("SELECT d.TipoProv, d.AnnoRifProv, d.NumRifProv, d.RigaRifProv, l.Livello1, "
                                           "SUM(l.Qta) FROM %2 l INNER JOIN %1 d ON d.Anno = l.Anno AND d.%3 = l.%3 AND "
                                           "d.RigLiv = l.RigLiv %4 WHERE %5 GROUP BY d.TipoProv, "
                                           "d.AnnoRifProv, d.NumRifProv, d.RigaRifProv, l.Livello1");
    const QString vendite = QStringLiteral("d.TipoProv IN ('O', 'P') AND d.TipoRiga = 'A'");
    for (const QString &q :
         {livelli.arg(QStringLiteral("DdtDett"), QStringLiteral("DdtLiv"), QStringLiteral("NumRif"), QString(), vendite),
          livelli.arg(QStringLiteral("FatDett"), QStringLiteral("FatLiv"), QStringLiteral("NumRif"), QString(), vendite),
          livelli.arg(QStringLiteral("OrdVenDett"), QStringLiteral("OrdVenLiv"), QStringLiteral("NumRif"), QString(), vendite),
          livelli.arg(QStringLiteral("MovMagDett"), QStringLiteral("MovMagLiv"), QStringLiteral("NumReg"),
                      QStringLiteral("INNER JOIN MovMagTes t ON t.Anno = d.Anno AND t.NumReg = d.NumReg"),
                      QStringLiteral("((d.TipoProv IN ('O', 'P') AND t.MagCausale = 'VC') OR (d.TipoProv = 'A' AND "
                                     "t.MagCausale = 'CA'))"))})
        for (const QString &r : RigheQuery(c, q)) {
            const QStringList f = r.split(QLatin1Char('|'));
            out[f.mid(0, 5).join(QLatin1Char('|'))] += UtilLib.ValDbl(Variant(f.value(5)));
        }
    if (ereditato)
        for (auto it = ereditato->begin(); it != ereditato->end(); ++it)
            out[it.key()] -= *it;
    return out;
}
// What Consegnato without `ereditato` gave (`grezzo`), less `ereditato`.
inline QHash<QString, double> AlNetto(QHash<QString, double> grezzo, const QHash<QString, double> &ereditato)
{
    for (auto it = ereditato.begin(); it != ereditato.end(); ++it)
        grezzo[it.key()] -= *it;
    return grezzo;
}

// The orders and quotes there are ("O|Anno|NumRif", as Consegnato's keys start).
inline QSet<QString> Testate(const QString &c)
{
    QSet<QString> out;
    for (const FamGen *f : kFamiglie)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif FROM %1").arg(QLatin1String(f->tes))))
            out.insert(QLatin1String(f->prov) + QLatin1Char('|') + r);
    return out;
}

// The program numbers a new order after the year's highest, so an order made after the deletion
// of the year's last one takes its number, and the documents made from the deleted order name
// the new one's lines. What they held of each such line when the order was made (`grezzo`, the
// documents' figures before the step, `prima` the orders there were) is not the new order's:
// it is kept in `ereditato` and taken off what the documents hold of the line. True when a new
// order took such a number.
inline bool Eredita(QHash<QString, double> &ereditato, const QSet<QString> &prima, const QSet<QString> &dopo,
                    const QHash<QString, double> &grezzo)
{
    bool ripreso = false;
    for (const QString &t : dopo) {
        if (prima.contains(t))
            continue;
        for (auto it = grezzo.begin(); it != grezzo.end(); ++it)
            if (it.key().startsWith(t + QLatin1Char('|'))) {
                ereditato[it.key()] = *it;
                ripreso = true;
            }
    }
    return ripreso;
}

// A deletion takes the deleted orders' lines with it, and with them what a sales order made from
// a quote held of the quote's lines; the quote keeps those lines fulfilled, as the program leaves
// them. What the deletion took off the documents' figures (`prima` before it, `dopo` after) is
// kept in `ereditato` with its sign turned, so the quote's lines still count it.
inline void TieniCancellati(QHash<QString, double> &ereditato, const QHash<QString, double> &prima,
                            const QHash<QString, double> &dopo)
{
    QSet<QString> chiavi(prima.keyBegin(), prima.keyEnd());
    chiavi.unite(QSet<QString>(dopo.keyBegin(), dopo.keyEnd()));
    for (const QString &k : chiavi) {
        const double tolto = dopo.value(k) - prima.value(k);
        if (!StessaCifra(tolto, 0))
            ereditato[k] += tolto;
    }
}

// The ordered quantity of each article line of the orders and quotes ("O|Anno|NumRif|RigLiv"),
// but those of open-ended ones: their lines stay open whatever is fulfilled of them, so they have
// no bound to be delivered beyond.
inline QHash<QString, double> Ordinato(const QString &c)
{
    QHash<QString, double> out;
    for (const FamGen *f : kFamiglie)
        for (const QString &r : RigheQuery(
                 c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, d.Qta FROM %1 d INNER JOIN %2 t ON t.Anno = d.Anno "
                                   "AND t.NumRif = d.NumRif WHERE d.TipoRiga = 'A' AND UPPER(COALESCE(t.%3, 'N')) <> 'S'")
                        .arg(QLatin1String(f->dett), QLatin1String(f->tes),
                             f == &kPreventivi ? QStringLiteral("PrevAperto") : QStringLiteral("OrdAperto")))) {
            const QStringList x = r.split(QLatin1Char('|'));
            out[QLatin1String(f->prov) + QLatin1Char('|') + x.mid(0, 3).join(QLatin1Char('|'))] = UtilLib.ValDbl(Variant(x.value(3)));
        }
    return out;
}

// What counts as fulfilled of an order row of quantity `qta` with `evasa` fulfilled, by the plain
// rule of a row saved across zero after part of it went out: what was fulfilled on the other side
// of zero from its quantity counts for nothing, so that the whole new quantity is open. As an SQL
// expression on the row of alias `a`, too.
inline double EvasaDalLato(double qta, double evasa) { return (qta < 0 && evasa > 0) || (qta > 0 && evasa < 0) ? 0 : evasa; }
inline QString SqlEvasaDalLato(const QString &a)
{
    return QStringLiteral("(CASE WHEN (%1.Qta < 0 AND %1.QtaEvasa > 0) OR (%1.Qta > 0 AND %1.QtaEvasa < 0) THEN 0 ELSE "
                          "COALESCE(%1.QtaEvasa, 0) END)")
        .arg(a);
}
// What is left of it by the same rule: its quantity less what counts as fulfilled, of the row's
// sign or nothing (a row saved nearer zero than what went out of it has nothing left).
inline QString SqlApertaDalLato(const QString &a)
{
    const QString resto = QStringLiteral("(%1.Qta - %2)").arg(a, SqlEvasaDalLato(a));
    return QStringLiteral("(CASE WHEN (%1.Qta < 0 AND %2 > 0) OR (%1.Qta > 0 AND %2 < 0) THEN 0 ELSE %2 END)").arg(a, resto);
}

// Nothing delivered beyond its order line, and no line marked delivered beyond its quantity;
// beyond it, by what `abbassate` holds, only a line or level the user lowered below what was
// delivered (allowance 3 above).
inline QStringList OltreLOrdine(const QString &c, const QHash<QString, double> &consegnato,
                                const QHash<QString, double> &abbassate = {})
{
    QStringList out;
    const QHash<QString, double> ordinato = Ordinato(c);
    const auto tetto = [&](const QString &chiave, double o) {
        const auto a = abbassate.constFind(chiave);
        return a == abbassate.constEnd() ? o : o >= 0 ? std::max(o, *a) : std::min(o, *a);
    };
    for (auto it = consegnato.begin(); it != consegnato.end(); ++it) {
        if (!ordinato.contains(it.key()))
            continue;
        // A return line (below zero) takes back at most what it names, and never delivers.
        const double o = tetto(it.key(), ordinato.value(it.key()));
        if (o >= 0 ? *it > o + kQuartaCifra : (*it < o - kQuartaCifra || *it > kQuartaCifra))
            out << QStringLiteral("riga %1: consegnati %2 di %3").arg(it.key()).arg(*it).arg(o);
    }
    for (const FamGen *f : kFamiglie)
        for (const char *t : {f->dett, f->liv})
            for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, RigLiv, %2Qta, QtaEvasa FROM %1 WHERE "
                                                                 "Qta >= 0 AND QtaEvasa > Qta + 0.0001")
                                                      .arg(QLatin1String(t), t == f->liv ? QStringLiteral("Livello1, ") : QString()))) {
                const QStringList x = r.split(QLatin1Char('|'));
                const int q = int(x.size()) - 2;
                const QString chiave = QLatin1String(f->prov) + QLatin1Char('|') + x.mid(0, q).join(QLatin1Char('|'));
                if (UtilLib.ValDbl(Variant(x[q + 1])) > tetto(chiave, UtilLib.ValDbl(Variant(x[q]))) + kQuartaCifra)
                    out << QStringLiteral("%1 %2: evasa oltre la quantità").arg(QLatin1String(t), r);
            }
    return out;
}

// What a run is asked for, by order ("O|Anno|NumRif") and line ("O|Anno|NumRif|RigLiv"): the
// user's pick (a manual run: the picks of a quantity or "a saldo"; a pick of 0 not "a saldo" asks
// for nothing), or what is open of every order line (an automatic run, which may leave an order
// out: then nothing of it).
using Richiesta = QHash<QString, QHash<QString, double>>;
inline void AggiungiRichiesta(Richiesta &out, const FamGen &f, const QString &riga)
{
    const QStringList x = riga.split(QLatin1Char('|'));
    const QString p = QLatin1String(f.prov) + QLatin1Char('|');
    out[p + x.mid(0, 2).join(QLatin1Char('|'))][p + x.mid(0, 3).join(QLatin1Char('|'))] += UtilLib.ValDbl(Variant(x.value(3)));
}
inline Richiesta RichiestaManuale(const QString &c, const QString &utente, const FamGen &f)
{
    Richiesta out;
    const FamigliaOrdini &e = f.eva();
    // A pick of a row (its level, when it is one) with a quantity and nothing left of it (saved
    // nearer zero than what went out of it, and left open) asks for nothing.
    const QString nulla = QStringLiteral("(%1.Qta <> 0 AND %2 = 0)");
    for (const QString &r : RigheQuery(
             c, QStringLiteral("SELECT e.Anno, e.NumRif, e.RigLiv, SUM(CASE WHEN %6 THEN 0 ELSE e.QtaDaEva END) FROM %2 e INNER "
                               "JOIN %3 t ON t.Utente = e.Utente AND t.Anno = e.Anno AND t.NumRif = e.NumRif INNER JOIN %4 d ON "
                               "d.Anno = e.Anno AND d.NumRif = e.NumRif AND d.RigLiv = e.RigLiv LEFT JOIN %5 l ON l.Anno = "
                               "e.Anno AND l.NumRif = e.NumRif AND l.RigLiv = e.RigLiv AND l.Livello1 = e.Livello1 AND "
                               "COALESCE(l.Livello2, '') = COALESCE(e.Livello2, '') WHERE e.Utente = %1 AND e.Selez = 'S' AND "
                               "t.Selez = 'S' AND d.TipoRiga = 'A' AND (e.ASaldo = 'S' OR e.QtaDaEva <> 0) GROUP BY "
                               "e.Anno, e.NumRif, e.RigLiv")
                    .arg(Testo(utente), e.tabEvaDett, e.tabEvaTest, QLatin1String(f.dett), QLatin1String(f.liv),
                         QStringLiteral("CASE WHEN l.Anno IS NULL THEN %1 ELSE %2 END")
                             .arg(nulla.arg(QStringLiteral("d"), SqlApertaDalLato(QStringLiteral("d"))),
                                  nulla.arg(QStringLiteral("l"), SqlApertaDalLato(QStringLiteral("l")))))))
        AggiungiRichiesta(out, f, r);
    return out;
}
inline Richiesta RichiestaAutomatica(const QString &c, const FamGen &f)
{
    Richiesta out;
    const QString aperta = QStringLiteral("(%1.StatoRiga IS NULL OR %1.StatoRiga <> 'E')");
    const QString testata = QStringLiteral("(t.Stato IS NULL OR t.Stato <> 'E')");
    const QString righe =
        QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, %7 FROM %1 d INNER JOIN %2 t ON t.Anno = d.Anno "
                       "AND t.NumRif = d.NumRif WHERE %4 AND d.TipoRiga = 'A' AND %5 AND (%9 NOT EXISTS (SELECT 1 FROM %3 l "
                       "WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv)) UNION ALL SELECT l.Anno, "
                       "l.NumRif, l.RigLiv, %8 FROM %3 l INNER JOIN %1 d ON d.Anno = l.Anno AND d.NumRif = "
                       "l.NumRif AND d.RigLiv = l.RigLiv INNER JOIN %2 t ON t.Anno = d.Anno AND t.NumRif = d.NumRif WHERE "
                       "%4 AND %5 AND %6")
            .arg(QLatin1String(f.dett), QLatin1String(f.tes), QLatin1String(f.liv), testata, aperta.arg(QStringLiteral("d")),
                 // Without sizes the lines are asked for, whatever levels they carry.
                 aperta.arg(QStringLiteral("l")) + (TaglieGestite() ? QString() : QStringLiteral(" AND 1 = 0")),
                 SqlApertaDalLato(QStringLiteral("d")), SqlApertaDalLato(QStringLiteral("l")),
                 TaglieGestite() ? QString() : QStringLiteral("1 = 1 OR"));
    for (const QString &r : RigheQuery(c, righe))
        AggiungiRichiesta(out, f, r);
    return out;
}

// The article lines of the orders and quotes closed ("E"), by line ("O|Anno|NumRif|RigLiv").
inline QSet<QString> RigheChiuse(const QString &c)
{
    QSet<QString> out;
    for (const FamGen *f : kFamiglie)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif, RigLiv FROM %1 WHERE TipoRiga = 'A' AND "
                                                             "StatoRiga = 'E'")
                                                  .arg(QLatin1String(f->dett))))
            out.insert(QLatin1String(f->prov) + QLatin1Char('|') + r);
    return out;
}

// The open-ended orders and quotes ("O|Anno|NumRif"): a settle-only run leaves them as they are,
// their lines open whatever is fulfilled of them.
inline QSet<QString> OrdiniAperti(const QString &c)
{
    QSet<QString> out;
    for (const FamGen *f : kFamiglie)
        for (const QString &r : RigheQuery(c, QStringLiteral("SELECT Anno, NumRif FROM %1 WHERE UPPER(COALESCE(%2, 'N')) = 'S'")
                                                  .arg(QLatin1String(f->tes), f == &kPreventivi ? QStringLiteral("PrevAperto")
                                                                                                : QStringLiteral("OrdAperto"))))
            out.insert(QLatin1String(f->prov) + QLatin1Char('|') + r);
    return out;
}

// How a run ended that an oracle of what it was asked for must know.
struct EsitoRun {
    QStringList messaggi;        // every message the step showed
    bool manuale = false;        // on the user's picks (an automatic run chooses its orders itself)
    bool interrotta = false;     // stopped at a write and recovered: what it gave back is the recovery's
    const QSet<QString> *chiuse = nullptr;  // settle-only: the lines closed after it (RigheChiuse)
};

// The orders the messages name ("O|Anno|NumRif"), each by its family and number as the program's
// messages name them: "Ordini vendita", "Ordine", "Ord" a sales order; "Preventivi",
// "Preventivo", "Prev." a quote; "Acquisti", "Acquisto", "Acq" a purchase order; then "n.rif N
// anno A". A document's number ("Doc. n.rif", "DDt n.rif", "Movimento n.rif") names no order.
inline QSet<QString> OrdiniNominati(const QString &messaggi)
{
    static const QRegularExpression nome(
        QStringLiteral(R"((?<![\w.])(ordini\s+vendita|ordine|ord|preventivi|preventivo|prev\.|acquisti|acquisto|acq)\s+n\.rif\s+(\d+)\s+anno\s+(\d+))"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> out;
    for (auto it = nome.globalMatch(messaggi); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString famiglia = m.captured(1).toLower();
        const QChar prov = famiglia.startsWith(QLatin1String("prev")) ? QLatin1Char('P')
                           : famiglia.startsWith(QLatin1String("acq"))  ? QLatin1Char('A')
                                                                        : QLatin1Char('O');
        out.insert(QStringLiteral("%1|%2|%3").arg(prov).arg(m.captured(3), m.captured(2)));
    }
    return out;
}

// Each order the run was asked for: either every line of it got what was asked, or none got
// anything. An order the user picked and got nothing was given back telling the user: a message
// names it by its family and number (OrdiniNominati: a quote's number never tells of a sales
// order's), or one stopped the run (another user's order or document in use, work interrupted),
// or a write failed and the recovery took over. A settle-only run delivers
// nothing: what it was asked for is each line closed.
inline QStringList NeFattoNeRestituito(const Richiesta &richiesta, const QHash<QString, double> &prima,
                                       const QHash<QString, double> &dopo, const EsitoRun &esito)
{
    const QString tutti = esito.messaggi.join(QLatin1Char('\n'));
    const bool fermata = esito.interrotta || tutti.contains(QStringLiteral(" in uso da ")) ||
                         tutti.contains(QStringLiteral("Risultano delle elaborazioni interrotte"));
    const QSet<QString> nominati = OrdiniNominati(tutti);
    QStringList out;
    for (auto o = richiesta.begin(); o != richiesta.end(); ++o) {
        bool tutto = true, niente = true;
        QStringList righe;
        for (auto r = o->begin(); r != o->end(); ++r) {
            const double dato = dopo.value(r.key()) - prima.value(r.key());
            if (esito.chiuse) {
                const bool chiusa = esito.chiuse->contains(r.key());
                tutto = tutto && chiusa && StessaCifra(dato, 0);
                niente = niente && !chiusa && StessaCifra(dato, 0);
                righe << QStringLiteral("%1: %2 consegnato, %3").arg(r.key()).arg(dato).arg(chiusa ? QStringLiteral("chiusa") : QStringLiteral("aperta"));
                continue;
            }
            tutto = tutto && StessaCifra(dato, *r);
            niente = niente && StessaCifra(dato, 0);
            righe << QStringLiteral("%1: %2 di %3").arg(r.key()).arg(dato).arg(*r);
        }
        if (!tutto && !niente)
            out << QStringLiteral("ordine %1 evaso in parte: %2").arg(o.key(), righe.join(QStringLiteral(", ")));
        else if (!tutto && esito.manuale && !fermata && !nominati.contains(o.key()))
            out << QStringLiteral("ordine %1 restituito senza messaggio: %2").arg(o.key(), righe.join(QStringLiteral(", ")));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The reference: the committed and ordered quantities and values of the working year worked out
// here from the open order rows, by the rules the program's posting states, with none of its
// code: each open row of a sales or purchase order of the working year or before its remainder
// in stock units (its quantity less what was fulfilled, times its pack), its values as they stand
// while nothing was fulfilled and else shared out over the remainder, net of VAT for VAT-inclusive
// prices; a size-managed article by its size levels; a return line below zero as it is; a kit of a
// sales order also its components by its bill (a kit among them by its own), quantities only.
// What was fulfilled of a row is counted here too, not read from the row: what the documents made
// from it hold (Consegnato, net of what allowance 4 and the numbers of deleted orders leave out),
// nothing of an open-ended order's, whose lines keep no count; it counts up to the row's quantity
// and on its side of zero, so that a row saved below what was delivered of it, or across zero,
// has its whole quantity open or nothing. A row the program marked fulfilled beyond what its
// documents hold, a return line above all, then moves the progressives away from the reference.

inline constexpr const char *kNomiProgressivi[] = {"QtaImpCli", "ValImpCli", "ValImpCliLire", "QtaOrdFor", "ValOrdFor", "ValOrdForLire"};
// The keys of every progressive the sets hold.
inline QSet<QString> ChiaviDi(std::initializer_list<const QHash<QString, Progressivo> *> insiemi)
{
    QSet<QString> chiavi;
    for (const auto *h : insiemi)
        for (auto it = h->begin(); it != h->end(); ++it)
            chiavi.insert(it.key());
    return chiavi;
}

inline double ArrotondaA(double v, int decimali)
{
    const double p = std::pow(10.0, decimali);
    return std::round(v * p + (v >= 0 ? 1e-7 : -1e-7)) / p;
}

// The net part of a VAT-inclusive amount: to the nearest at two decimals or more, unless the net
// and its VAT, each so rounded, come to more than the amount (then, as with fewer decimals,
// truncated).
inline double ScorporoIva(double importo, double aliquota, int decimali)
{
    if (aliquota == 0)
        return importo;
    const double p = std::pow(10.0, decimali), netto = importo * 100 / (100 + aliquota);
    const double troncato = std::trunc(netto * p + (netto >= 0 ? 1e-7 : -1e-7)) / p;
    if (decimali < 2)
        return troncato;
    const double arrotondato = ArrotondaA(netto, decimali);
    return arrotondato + ArrotondaA(arrotondato * aliquota / 100, decimali) > importo + 1e-9 ? troncato : arrotondato;
}

// `evaso`: what the documents hold of each order row, as Consegnato keys it and net of what the
// check leaves out; `anno`: the orders of that year or before, for the rows of that year; for a
// year after the working year, the orders after the working year up to it (the posting carries an
// order of the working year or before up to the working year only).
inline QHash<QString, Progressivo> ProgressiviDiRiferimento(const QString &c, const QHash<QString, double> &evaso,
                                                             int16_t anno = kAnnoLavoro)
{
    QHash<QString, Progressivo> out;
    const QString nessuno = QStringLiteral("~ç~");
    const auto chiave = [&](const QString &mag, const QString &art, const QString &l1, const QString &l2) {
        return QStringList{mag, art, l1.isEmpty() ? nessuno : l1, l2.isEmpty() ? nessuno : l2}.join(QLatin1Char('|')).toCaseFolded();
    };
    // The bills: each kit's components, with the quantity of each for one kit and whether the
    // component is a kit itself.
    struct Componente {
        QString articolo;
        double qta;
        bool kit;
    };
    QHash<QString, std::vector<Componente>> distinte;
    for (const QString &r : RigheQuery(c, QStringLiteral("SELECT l.ArticoloPadre, l.ArticoloFiglio, l.Qta, a.DistBase FROM "
                                                         "ArtLegami l LEFT JOIN Articoli a ON a.Articolo = l.ArticoloFiglio"))) {
        const QStringList f = r.split(QLatin1Char('|'));
        distinte[f[0].toCaseFolded()].push_back(
            {f[1], UtilLib.ValDbl(Variant(f[2])), f[3].trimmed() == QLatin1String("1") || f[3].trimmed() == QLatin1String("2")});
    }
    const std::function<void(const QString &, const QString &, double)> componenti = [&](const QString &kit, const QString &mag,
                                                                                          double qta) {
        for (const Componente &k : distinte.value(kit.toCaseFolded())) {
            const double q = ArrotondaA(k.qta * qta, 3);
            if (k.kit)
                componenti(k.articolo, mag, q);
            else
                out[chiave(mag, k.articolo, nessuno, nessuno)].v[0] += q;
        }
    };
    for (const bool fornitori : {false, true}) {
        const FamGen &f = fornitori ? kAcquisti : kOrdini;
        for (const bool livelli : {false, true}) {
            const QString r = livelli ? QStringLiteral("r") : QStringLiteral("d");
            // The row's key columns and whether its order is open-ended come last: what was
            // fulfilled of it is read from `evaso` by them.
            QString sql = QStringLiteral("SELECT t.%1, d.Articolo, %2, %3.Qta, 0, %3.FatCon, %3.ValLire, %3.ValEuro, "
                                         "t.PrezziIvati, i.Aliquota, a.DistBase, c.MagCausaleDiBa, cd.MagScaricoComp, "
                                         "d.Anno, d.NumRif, d.RigLiv, %6, UPPER(COALESCE(t.OrdAperto, 'N')) FROM %4 t "
                                         "INNER JOIN %5 d ON d.Anno = t.Anno AND d.NumRif = t.NumRif ")
                              .arg(fornitori ? QStringLiteral("MagazzDest") : QStringLiteral("MagazzProv"),
                                   livelli ? QStringLiteral("r.Livello1, r.Livello2") : QStringLiteral("'', ''"), r,
                                   QLatin1String(f.tes), QLatin1String(f.dett),
                                   livelli ? QStringLiteral("r.Livello1") : QStringLiteral("''"));
            if (livelli)
                sql += QStringLiteral("INNER JOIN %1 r ON r.Anno = d.Anno AND r.NumRif = d.NumRif AND r.RigLiv = d.RigLiv ")
                           .arg(QLatin1String(f.liv));
            sql += QStringLiteral("LEFT JOIN Articoli a ON a.Articolo = d.Articolo LEFT JOIN FattDocumenti f ON "
                                  "f.FattDocumento = t.FattDocumento LEFT JOIN MagCausali c ON c.MagCausale = f.MagCausale "
                                  "LEFT JOIN MagCausali cd ON cd.MagCausale = c.MagCausaleDiBa LEFT JOIN TabIva i ON i.Iva "
                                  "= d.Iva WHERE t.Anno <= %1 AND t.Anno > %3 AND COALESCE(t.Stato, '') <> 'E' AND COALESCE(d.StatoRiga, "
                                  "'') <> 'E' AND COALESCE(%2.StatoRiga, '') <> 'E' AND d.Articolo IS NOT NULL AND "
                                  "COALESCE(NULLIF(a.ArtMag, ''), 'S') = 'S' AND COALESCE(c.CarScar, '') <> 'N'")
                       .arg(anno)
                       .arg(r)
                       .arg(anno > kAnnoLavoro ? kAnnoLavoro : -32768);
            if (livelli && !TaglieGestite())
                continue;
            if (!livelli && TaglieGestite())
                sql += QStringLiteral(" AND COALESCE(a.LivGruppo1, '') = ''");
            for (const QString &riga : RigheQuery(c, sql)) {
                const QStringList x = riga.split(QLatin1Char('|'));
                const auto n = [&](int i) { return UtilLib.ValDbl(Variant(x[i])); };
                const QString k = QLatin1String(f.prov) + QLatin1Char('|') + x.mid(14, 3).join(QLatin1Char('|')) +
                                  (livelli ? QLatin1Char('|') + x[17] : QString());
                const double qta = n(4), documenti = x[18] == QLatin1String("S") ? 0 : ArrotondaA(evaso.value(k), 4);
                // What was fulfilled counts up to the row's quantity and on its side of zero: a row
                // saved below what was delivered of it, or across zero from it, has its whole
                // quantity open or nothing, never a remainder of the other sign (a row of no
                // quantity counts what it holds).
                const double evasa = qta == 0 ? documenti
                                     : qta < 0 ? std::clamp(documenti, qta, 0.0)
                                               : std::clamp(documenti, 0.0, qta);
                const double fatCon = n(6) > 0 ? n(6) : 1;
                const double ordinato = qta * fatCon, resto = (qta - evasa) * fatCon;
                double lire = n(7), euro = n(8);
                if (evasa != 0) {
                    lire = ordinato == 0 ? 0 : ArrotondaA(resto * lire / ordinato, giNumDecLire);
                    euro = ordinato == 0 ? 0 : ArrotondaA(resto * euro / ordinato, giNumDecEuro);
                }
                if (x[9] == QLatin1String("S")) {
                    lire = ScorporoIva(lire, n(10), giNumDecLire);
                    euro = ScorporoIva(euro, n(10), giNumDecEuro);
                }
                Progressivo &p = out[chiave(x[0], x[1], x[2], x[3])];
                const int i = fornitori ? 3 : 0;
                p.v[i] += resto;
                p.v[i + 1] += euro;
                p.v[i + 2] += lire;
                if (!fornitori && !livelli && !x[12].trimmed().isEmpty() &&
                    (x[11].trimmed() == QLatin1String("1") || x[11].trimmed() == QLatin1String("2")) && resto != 0)
                    componenti(x[1], x[13].trimmed().isEmpty() ? x[0] : x[13], resto);
            }
        }
    }
    return out;
}

// Each figure of `ora` against the same of `attesi` (`fonte`, for the message), with no allowance.
inline QStringList FigureDiverse(const QHash<QString, Progressivo> &ora, const QHash<QString, Progressivo> &attesi,
                                 const char *const (&nomi)[6], const char *fonte)
{
    QStringList diversi;
    for (const QString &k : ChiaviDi({&ora, &attesi})) {
        const Progressivo p = ora.value(k), a = attesi.value(k);
        for (int i = 0; i < 6; ++i)
            if (!StessaCifra(p.v[i], a.v[i]))
                diversi << QStringLiteral("%1 %2: %3 invece di %4 (%5)")
                               .arg(k, QLatin1String(nomi[i]))
                               .arg(p.v[i], 0, 'f', 4)
                               .arg(a.v[i], 0, 'f', 4)
                               .arg(QLatin1String(fonte));
    }
    diversi.sort();
    return diversi;
}

// The progressives of the working year (as the steps left them; on PostgreSQL as the recompute
// just left them) against the reference: the two must be the same figures, with no allowance.
inline QStringList ProgressiviDiversiDalRiferimento(const QString &c, const QHash<QString, double> &evaso)
{
    return FigureDiverse(Progressivi(c), ProgressiviDiRiferimento(c, evaso), kNomiProgressivi, "riferimento");
}

// Each article line and size level of an order, quote or purchase order (open-ended ones aside,
// whose lines keep no count) marked fulfilled as far as the documents made from it hold, return
// lines too; a row saved across zero after part of it went out (`attraversate`, by its key: what
// it had fulfilled at each such save), as far as they hold less what it had at its saves up to
// any of them (scenario_risalvataggi_oltre_zero.h).
inline QStringList EvasoDiversoDaiDocumenti(const QString &c, const QHash<QString, double> &consegnato,
                                            const QHash<QString, QList<double>> &attraversate = {})
{
    QStringList out;
    // The lines (their key the first three columns), then the levels (four).
    for (const bool livelli : {false, true})
        for (const FamGen *f : kFamiglie)
            for (const QString &r : RigheQuery(
                     c, QStringLiteral("SELECT r.Anno, r.NumRif, r.RigLiv, %4r.QtaEvasa FROM %1 r INNER JOIN %2 t ON t.Anno = "
                                       "r.Anno AND t.NumRif = r.NumRif WHERE UPPER(COALESCE(t.%3, 'N')) <> 'S'%5")
                            .arg(QLatin1String(livelli ? f->liv : f->dett), QLatin1String(f->tes),
                                 f == &kPreventivi ? QStringLiteral("PrevAperto") : QStringLiteral("OrdAperto"),
                                 livelli ? QStringLiteral("r.Livello1, ") : QString(),
                                 livelli ? QString() : QStringLiteral(" AND r.TipoRiga = 'A'")))) {
                const QStringList x = r.split(QLatin1Char('|'));
                const int n = livelli ? 4 : 3;
                const QString k = QLatin1String(f->prov) + QLatin1Char('|') + x.mid(0, n).join(QLatin1Char('|'));
                const double evasa = UtilLib.ValDbl(Variant(x[n]));
                const QList<double> salti = attraversate.value(k);
                double atteso = consegnato.value(k);
                bool uguale = StessaCifra(evasa, atteso);
                for (const double v : salti)
                    uguale = uguale || StessaCifra(evasa, atteso -= v);
                if (!uguale)
                    out << QStringLiteral("%1 %2: evasa %3, nei documenti %4")
                               .arg(livelli ? QStringLiteral("livello") : QStringLiteral("riga"), k)
                               .arg(evasa)
                               .arg(consegnato.value(k));
            }
    return out;
}

}  // namespace scenario_casuale

#include "scenario_preventivi_aperti.h"
#include "scenario_acquisti.h"
#include "scenario_valori.h"
#include "scenario_anni.h"
#include "scenario_anno_dopo.h"
#include "scenario_spese_documenti.h"
#include "scenario_spese_tipi.h"
#include "scenario_righe_zero.h"
#include "scenario_raggruppamento_vuoti.h"
#include "scenario_raggruppamento_copiato.h"
#include "scenario_senza_taglie.h"
