// What the creation must not do: take a lock of other work, leave a header behind when the user
// stops, buy a line twice when resumed, mix another user's picks, look stock up under a level
// that is not stored, lose the currency operator or the discount, write levels that need
// nothing, price a line at 0 after a failed search, store the totals of a failed footer.
#include "crea_acq_prova.h"
#include "support/interruzioni.h"

// Checks what the creation of purchase orders from a quote leaves in the database when it is
// stopped, resumed, meets a lock or a failing query, or finds that part of the stock suffices.
// Each test first seeds quote lines, locks, stock or prices, then calls crea, and last reads the
// tables back. Answers to message boxes are queued before the run, which asks for them while it
// works. Tests that call ordineAperto give the run an order to join; the others start with no
// order header.
class CreaAcqGuasti : public CreaAcqDb {
protected:
    // An open order of supplier 0001 with the run's terms, as the search finds it.
    void ordineAperto(int32_t num, Campi altri = {})
    {
        // The terms in altri go in beside the base ones and may name the same field again: the
        // currency test passes Moneta and Listino anew to turn this Euro order into a dollar one.
        inserisciCampi(QStringLiteral("OrdAcqTes"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"DataRif", VbDate::fromYmd(2024, 2, 1)},
                        {"FattDocumento", "OA"}, {"GruppoFor", "40"}, {"MastroFor", "01"}, {"ContoFor", "0001"},
                        {"RagOrd", "S"}, {"MagazzDest", "M1"}, {"Iva", "22"}, {"Pagamento", "RD"},
                        {"PrezziIvati", "N"}, {"ScontoPag", "N"}, {"Banca", "B1"}, {"Moneta", "Euro"},
                        {"Listino", "LA"}},
                       altri);
    }
    // Counts the whole table, so purchase rows a test seeded itself are included in the expected
    // number.
    long righeAcq() { return conta(QStringLiteral("Select * from OrdAcqDett")); }
};

// The lock bears the run's own user, mario, but another Gestione. The user's name alone must not
// let the run through: it has to ask, and after "Esci" the lock must still be there with its
// Gestione unchanged, neither taken over nor deleted.
TEST_P(CreaAcqGuasti, UnLockDelloStessoUtenteMaDiAltroLavoroVieneChiesto)
{
    ordineAperto(4);
    inserisci("LockGest", {{"Tipo", "A"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(4)}, {"Utente", "mario"},
                           {"Stato", "0"}, {"Gestione", "A"}});
    riga(1, "A1", 2);
    messaggi.rispondi({2});  // "Esci"
    const Esito e = crea(consegna(1));
    EXPECT_TRUE(e.esci);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Fattura in uso da mario")));
    EXPECT_EQ(righeAcq(), 0);
    EXPECT_EQ(conta(QStringLiteral("Select * from LockGest Where Tipo = 'A' AND NumReg = 4 AND Gestione = 'A'")), 1);
}

// With no orders stored, the new header would get number 1, the number luigi holds. After the exit
// no header remains, luigi's lock is the single one left, and the quote line stays at "N", still
// to buy.
TEST_P(CreaAcqGuasti, EsciDopoUnaNuovaTestataNonLasciaNiente)
{
    // A lock on the number the new header would get, left by someone else.
    inserisci("LockGest", {{"Tipo", "A"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(1)}, {"Utente", "luigi"},
                           {"Stato", "0"}, {"Gestione", "A"}});
    riga(1, "A1", 2);
    messaggi.rispondi({2});
    const Esito e = crea(consegna(1));
    EXPECT_TRUE(e.esci);
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Fattura in uso da luigi")));
    EXPECT_EQ(conta(QStringLiteral("Select * from OrdAcqTes")), 0);
    EXPECT_EQ(conta(QStringLiteral("Select * from LockGest")), 1);
    EXPECT_EQ(flag(1), QStringLiteral("N"));
}

TEST_P(CreaAcqGuasti, LaRipresaCompraSoloLeRigheNonComprate)
{
    ordineAperto(4);
    const auto giàComprata = [&](int32_t rigLiv, int32_t rigaPrev) {
        inserisci("OrdAcqDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(4)}, {"RigDet", rigLiv},
                                 {"RigLiv", rigLiv}, {"TipoRiga", "A"}, {"Omaggio", "N"}, {"Articolo", "A1"},
                                 {"Qta", 1.0}, {"ValTotale", 10.0}, {"Iva", "22"}, {"TipoProv", "P"},
                                 {"AnnoRifProv", int16_t(2024)}, {"NumRifProv", int32_t(1)}, {"RigaRifProv", rigaPrev}});
    };
    riga(1, "A1", 1, {{"FlagStato", "4"}});  // bought before the stop
    giàComprata(1, 1);
    riga(2, "A1", 2, {{"FlagStato", "N"}});  // still to buy
    riga(3, "A1", 1, {{"FlagStato", "B"}});  // left "B" with its purchase line
    giàComprata(2, 3);
    riga(4, "A2", 3, {{"FlagStato", "B"}});  // left "B" before its purchase line
    riga(5, "A2", 3);                        // not selected by the run
    const Esito e = crea(consegna(1), true);
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    for (int32_t r : {1, 2, 3, 4})
        EXPECT_EQ(acquistato(r, "RigaRifProv").toLong(), r) << r;
    EXPECT_EQ(righeAcq(), 4);
    for (int32_t r : {1, 2, 3, 4})
        EXPECT_EQ(flag(r), QStringLiteral("4")) << r;
    EXPECT_EQ(flag(5), QString());
}

// The quote asks for 10, mario picked 3 and luigi 5 of the same line. The run is mario's, so it
// buys 3; 5 would be luigi's pick and 8 the two added up.
TEST_P(CreaAcqGuasti, LaSelezioneManualeÈQuellaDellUtenteDelRun)
{
    riga(1, "A1", 10);
    const auto scelta = [&](const char *utente, double qta) {
        inserisci("PreVenEvaDett", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)},
                                    {"RigLiv", int32_t(1)}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"},
                                    {"QtaDaEva", qta}});
    };
    scelta("mario", 3);
    scelta("luigi", 5);
    CreaAcqPreventivo p = consegna(1);
    p.obEvasManule = true;
    const Esito e = crea(p);
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(righeAcq(), 1);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "Qta")), 3);
}

// Level handling is switched on, yet the quote line has no levels. Stock and minimum must then be
// found in the rows holding "~ç~" in both level fields.
TEST_P(CreaAcqGuasti, SenzaLivelliSiLeggonoScorteESottoscorteSenzaLivello)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    progressivo("A1", 10);  // available 10 - 7 = 3
    inserisci("ArtScorte", {{"Articolo", "A1"}, {"Magazzino", "M1"}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"},
                            {"ScortaMinima", 20.0}});
    riga(1, "A1", 7);
    ASSERT_FALSE(crea(consegna(3)).esci);
    EXPECT_EQ(righeAcq(), 0);  // 3 available: nothing lacks
    // Same quote line, other delivery mode: the minimum of 20 less the 3 available gives 17. The
    // count of 0 just before shows that this row comes from the second run.
    ASSERT_FALSE(crea(consegna(2)).esci);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "Qta")), 17);  // up to the minimum of its warehouse
}

TEST_P(CreaAcqGuasti, ValutaDellOrdineEScontoDelListino)
{
    inserisci("Listini", {{"Listino", "LU"}, {"Moneta", "USD"}, {"Ivato", "N"}});
    inserisci("ArtListini", {{"Articolo", "A1"}, {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"Listino", "LU"},
                             {"DataInizio", VbDate::fromYmd(2024, 1, 1)}, {"Prezzo", 10.0}, {"Sconto", "10"}});
    esegui(QStringLiteral("UPDATE PianoConti SET Listino = 'LU' WHERE Conto = '0001'"));
    // Currency and price list match what the supplier now has, so the run joins order 4 and
    // converts with the Cambio stored there: 18 / 2 = 9.
    ordineAperto(4, {{"Moneta", "USD"}, {"Listino", "LU"}, {"Cambio", 2.0}});
    riga(1, "A1", 2);
    const Esito e = crea(consegna(1));
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(acquistato(1, "NumRif").toLong(), 4);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "ValTotale")), 18);  // 2 x 10 less 10 %
    EXPECT_EQ(acquistato(1, "ScontoTot").text(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "ValEuro")), 9);     // 18 dollars at 2 a Euro
}

// The quote counts pieces and the purchase boxes of 2, so quantities are divided by FatConAcq when
// bought and stay in pieces in the ordered stock. L lacks 6 pieces, or 3 boxes; S lacks 3, or 1.5.
// The line totals 4.5 boxes, and at 3.0 each that makes 13.5.
TEST_P(CreaAcqGuasti, ILivelliCheNonMancanoNonSiComprano)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    articolo("T1", "0001", {{"LivGruppo1", "TG"}, {"ArtUMAcq", "SC"}, {"FatConAcq", 2.0}});
    prezzo("T1", 3.0);
    riga(1, "T1", 0, {{"Colli", int16_t(2)}});
    livello(1, "L", 6);
    livello(1, "M", 6);
    livello(1, "S", 6);
    progressivo("T1", 0, "L");   // available -6: 6 pieces lack, 3 boxes
    progressivo("T1", 10, "M");  // available 4: nothing lacks
    progressivo("T1", 3, "S");   // available -3: 1.5 boxes
    const Esito e = crea(consegna(3));
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("Select Livello1, Qta, RigLivOrig from OrdAcqLiv order by Livello1")),
              (QStringList{"L|3|1", "S|1,5|1"}));
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "Qta")), 4.5);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "ValTotale")), 13.5);
    EXPECT_EQ(acquistato(1, "Colli").toLong(), 1);  // the quote's 2 packages for 4.5 of 12 asked
    EXPECT_DOUBLE_EQ(ordinato("T1", "L"), 6);
    EXPECT_DOUBLE_EQ(ordinato("T1", "M"), 0);
    EXPECT_DOUBLE_EQ(ordinato("T1", "S"), 3);
    // M is marked "4" like the others although nothing was bought for it: the flag says the level
    // was dealt with, not that it has a purchase row.
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("Select Livello1, FlagStato from PreVenLiv order by Livello1")),
              (QStringList{"L|4", "M|4", "S|4"}));
}

TEST_P(CreaAcqGuasti, UnaRicercaDelPrezzoFallitaFermaLaRigaSenzaScriverla)
{
    // With the table gone, the query on it fails during the price search. The run must stop with
    // one error and no message box, and leave the line at "N" instead of writing it unpriced.
    esegui(QStringLiteral("DROP TABLE ArtLisPromozioni"));
    riga(1, "A1", 2);
    const Esito e = crea(consegna(1));
    EXPECT_TRUE(e.esci);
    EXPECT_EQ(e.numErrori, 1);
    EXPECT_TRUE(e.errori.contains(QStringLiteral(" in Creazione dettagli documento: Creazione dettaglio di CreaAcq")))
        << qPrintable(e.errori);
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
    EXPECT_EQ(righeAcq(), 0);
    EXPECT_EQ(flag(1), QStringLiteral("N"));
}

// The failure comes after the detail is written, so the purchase row stays while TotMerce remains
// 0. The order's lock also stays, with Stato "2".
TEST_P(CreaAcqGuasti, ITotaliDiUnPiedeFallitoNonSiScrivono)
{
    esegui(QStringLiteral("DROP TABLE OrdAcqSpese"));
    riga(1, "A1", 2);
    const Esito e = crea(consegna(1));
    EXPECT_TRUE(e.esci);
    EXPECT_TRUE(e.errori.contains(QStringLiteral("totali non calcolati"))) << qPrintable(e.errori);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("Select * from OrdAcqTes"), QStringLiteral("TotMerce")), 0);
    EXPECT_EQ(valore(QStringLiteral("Select * from LockGest Where Tipo = 'A'"), QStringLiteral("Stato")).text(),
              QStringLiteral("2"));
    EXPECT_EQ(righeAcq(), 1);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so a new
// fixture class needs its own line like this.
ORV_SU_OGNI_MOTORE(CreaAcqGuasti);
