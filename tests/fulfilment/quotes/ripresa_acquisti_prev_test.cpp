// A quote run that creates purchase orders, met by a record changed under it by another user
// (3197) at one of its writes in turn, each on a fresh copy of the company: the quote's work is
// taken up again from a fresh read, its purchase creation carried on (a line bought is not bought
// again, an order left locked is closed and filled further), and the run ends as it does
// untouched; or it ends cleanly, naming the quote, with nothing of it left behind. Into a sales
// order, and into a counter sale (automatic and of the user's picks), which buys for the quote's
// lines before it sells them.
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/sales/record_cambiato.h"
#include "maintenance/riferimento_ordinato.h"
#include "recovery/recupero_da_finestra.h"
#include "run_acquisti_prova.h"
#include "support/interruzioni.h"
#include "support/scelta_aperti.h"

namespace {
namespace ripresa_acquisti_prev_test {

class RipresaAcquistiPrev : public RunPrevAcquistiDb {
protected:
    void SetUp() override
    {
        RunPrevAcquistiDb::SetUp();
        if (IsSkipped())
            return;
        // Quote 2 of the same customer, a sales order of its own: A2 from the supplier of quote
        // 1's first order (which it joins), B1 beyond the stock the need test of mode 3 sees.
        inserisci("PreVenTest", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(2)}, {"FattDocumento", "PV"},
                                 {"MagazzProv", "M1"}, {"Moneta", "Euro"}});
        esegui(QStringLiteral("UPDATE PreVenTest SET DataRif = '2024-03-01', Pagamento = 'RD', GruppoCli = '01', "
                              "MastroCli = '01', ContoCli = '0001', Interno = 'N', RagOrd = 'N', Iva = '22', "
                              "RagSoc = 'Cliente', PrezziIvati = 'N', Cambio = 1 WHERE NumRif = 2"));
        inserisci("PreVenDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(2)}, {"RigLiv", int32_t(1)},
                                 {"RigDet", int32_t(1)}, {"TipoRiga", "A"}, {"Articolo", "A2"}, {"Descrizione", "A2"},
                                 {"UM", "PZ"}, {"Iva", "22"}, {"Qta", 5.0}, {"QtaEvasa", 0.0}, {"ValUnitario", 8.0},
                                 {"ValTotale", 40.0}, {"ValEuro", 40.0}, {"FatCon", 1.0}});
        inserisci("PreVenDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(2)}, {"RigLiv", int32_t(2)},
                                 {"RigDet", int32_t(2)}, {"TipoRiga", "A"}, {"Articolo", "B1"}, {"Descrizione", "B1"},
                                 {"UM", "PZ"}, {"Iva", "22"}, {"Qta", 12.0}, {"QtaEvasa", 0.0}, {"ValUnitario", 5.0},
                                 {"ValTotale", 60.0}, {"ValEuro", 60.0}, {"FatCon", 1.0}});
        // Stock of B1 (quote 1's 4 need none of it bought, quote 2's 12 need 2) and of T1 size M.
        progressivo("B1", 10);
        progressivo("T1", 2, "M");
        // Each quote is introduced in its sales order by a reference row, written with the marks
        // of its lines.
        esegui(QStringLiteral("UPDATE PianoConti SET StRifOrd = 'S' WHERE Gruppo = '01' AND Mastro = '01' AND "
                              "Conto = '0001'"));
    }

    // What is wrong once no run works on the company: a quote line fulfilled other than by its
    // sales order lines (`corrisp`: its posted movement lines) or beyond its quantity, bought more
    // than once, and ordered or committed quantities other than the recompute's.
    static QStringList Rotti(const QString &conn, bool corrisp)
    {
        QStringList rotti;
        const QString evaso =
            corrisp ? QStringLiteral("(SELECT SUM(m.Qta) FROM MovMagDett m WHERE m.TipoProv = 'P' AND m.AnnoRifProv = "
                                     "d.Anno AND m.NumRifProv = d.NumRif AND m.RigaRifProv = d.RigLiv)")
                    : QStringLiteral("(SELECT SUM(o.Qta) FROM OrdVenDett o WHERE o.TipoProv = 'P' AND o.AnnoRifProv = "
                                     "d.Anno AND o.NumRifProv = d.NumRif AND o.RigaRifProv = d.RigLiv AND o.TipoRiga = 'A')");
        for (const QString &r :
             RigheQuery(conn, QStringLiteral("SELECT d.NumRif, d.RigLiv, d.Qta, d.QtaEvasa, %1 FROM PreVenDett d WHERE "
                                             "d.TipoRiga = 'A' AND (d.QtaEvasa > d.Qta + 0.0001 OR "
                                             "ABS(d.QtaEvasa - COALESCE(%1, 0)) > 0.0001)")
                                  .arg(evaso)))
            rotti << QStringLiteral("riga di preventivo (numero|riga|qta|evasa|consegnata): ") + r;
        for (const QString &r : RigheQuery(conn, QStringLiteral("SELECT NumRifProv || '/' || RigaRifProv FROM OrdAcqDett "
                                                                "GROUP BY NumRifProv, RigaRifProv HAVING COUNT(*) > 1")))
            rotti << QStringLiteral("riga di preventivo comprata più volte: ") + r;
        rotti << ProgressiviDiversiDaRiferimento(conn, true, 2024, giNumDecLire, giNumDecEuro);
        rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        return rotti;
    }
};

// Mode 1 buys every line with a supplier; mode 3 only what the stock lacks (B1 of quote 1 and
// size L's stock are left, size M bought for what its stock lacks). Into a sales order, and into
// a counter sale, automatic and of the user's picks (everything open): there the lines already
// bought wait, marked as taken, beside those still to buy, and the take-up carries the creation
// on before it sells them all.
TEST_P(RipresaAcquistiPrev, ARecordChangedUnderThePurchaseCreationIsTakenUpAgainOrEndsTheRunCleanly)
{
    impostaCorrispettivo();
    ASSERT_TRUE(ScegliAperti(nome, menu.utente, FamigliaPrev()));
    DbConn.Chiudi(nome);
    struct Caso {
        int16_t modo;
        bool corrisp, manuale;
    };
    for (const Caso &c : {Caso{1, false, false}, Caso{3, false, false}, Caso{1, true, false}, Caso{3, true, false},
                          Caso{1, true, true}, Caso{3, true, true}}) {
        SCOPED_TRACE(QStringLiteral("modo %1%2%3")
                         .arg(c.modo)
                         .arg(QLatin1String(c.corrisp ? ", corrispettivo" : ""), QLatin1String(c.manuale ? ", a mano" : ""))
                         .toStdString());
        record_cambiato::ProvaRipresa(
            *db, GetParam(), messaggi,
            [this, c](const QString &conn) {
                AiutoLib = std::make_shared<AiutoLibreria>();
                AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale,
                                      glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
                scEvaPrev e;
                configuraRun(e);
                e.oiCreAcq = c.modo;
                e.obEvACorrisp = c.corrisp;
                e.obEvasManule = c.manuale;
                e.LanciaEvasionePrev();
                return e.osErrori;
            },
            [c](const QString &conn) { return Rotti(conn, c.corrisp); });
    }
    nome = db->apri();
    gsNomeConn = nome;
}

// Another user's change meets quote 2 at the same write at its first try and at each of the ten
// take-ups, in a run that sells at the counter or creates purchase orders (into a sales order or
// at the counter). Met before anything of the quote was committed (its lines' marks and its
// movement's or order's header undone with the unit that failed), the run lets the quote go and
// lists it: quote 2 untouched, nothing of it left behind (no lock, journal or staged row),
// "Elaborazione terminata", and the user's next run ends all as the run untouched does. Met once
// its lines were marked, its movement made or its sales order's header complete, the run stops for
// the recovery, which finishes the quote, and all ends as the run untouched does. So it does when
// the sale was posted and only the quote's lock is left, whose release (and release by its key)
// fails at every try: the quote was sold, and nothing but its lock tells so.
TEST_P(RipresaAcquistiPrev, AQuoteChangedUnderEveryTryIsLetGoOnlyWhenNothingOfItIsWritten)
{
    impostaCorrispettivo();
    DbConn.Chiudi(nome);
    struct Caso {
        bool corrisp;
        int16_t modo;  // the purchase creation's mode (0: none)
        record_cambiato::PuntoOgniTentativo punto;
    };
    for (const Caso &c : {Caso{true, 0, {"UPDATE PreVenDett SET FlagStato = '4'", "NumRif = 2", 1, true}},
                          Caso{true, 0, {"INSERT MovMagDettApp", "NumRif = 2", 1, false}},
                          Caso{true, 0, {"DELETE", "DELETE FROM LockGest WHERE Tipo", 2, false, 21}},
                          Caso{true, 1, {"UPDATE PreVenDett SET FlagStato = 'N'", "NumRif = 2", 1, true}},
                          Caso{true, 1, {"INSERT LockGest", "NumRif = 2", 1, false}},
                          Caso{true, 1, {"INSERT OrdAcqDett", "NumRif = 2", 1, false}},
                          Caso{false, 1, {"UPDATE OrdVenTest", "INSERT OrdVenTest", 2, true}},
                          Caso{false, 1, {"UPDATE PreVenDett SET FlagStato = 'N'", "NumRif = 2", 1, false}}}) {
        SCOPED_TRACE(std::string(c.punto.scrittura) + " dopo " + c.punto.dopo + ", modo " + std::to_string(c.modo) +
                     (c.corrisp ? ", corrispettivo" : ""));
        record_cambiato::ProvaSoloSeNonScritto(
            *db, menu, messaggi, c.punto, QStringLiteral("Preventivi n.rif 2 anno 2024"),
            [this, c] {
                scEvaPrev e;
                configuraRun(e);
                e.oiCreAcq = c.modo;
                e.obEvACorrisp = c.corrisp;
                e.LanciaEvasionePrev();
                return e.osErrori;
            },
            [](const QString &conn) {
                return RigheQuery(conn, QStringLiteral(
                                            "SELECT NumRif || '|' || RigLiv || '|' || QtaEvasa || '|' || COALESCE(StatoRiga, "
                                            "'') || '|' || COALESCE(FlagStato, '') FROM PreVenDett WHERE NumRif = 2 UNION ALL "
                                            "SELECT NumRif || '|' || RigLiv || '|' || COALESCE(FlagStato, '') FROM PreVenLiv "
                                            "WHERE NumRif = 2 UNION ALL SELECT NumRif || '|' || COALESCE(Stato, '') FROM "
                                            "PreVenTest WHERE NumRif = 2"));
            },
            [c](const QString &conn) { return Rotti(conn, c.corrisp); },
            [] { return RecuperaDaFinestra(Famiglia::Preventivi); });
    }
    nome = db->apri();
    gsNomeConn = nome;
}

ORV_SU_OGNI_MOTORE(RipresaAcquistiPrev);

}  // namespace ripresa_acquisti_prev_test
}  // namespace
