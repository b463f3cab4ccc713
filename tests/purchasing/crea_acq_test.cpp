// The creation run handed a quote: which lines are bought in each need mode, in which unit and
// at which price, grouped into one purchase order per supplier, an open order of the run's year
// extended with its note kept, and the run's errors.
#include "crea_acq_prova.h"
#include "orderload/impegni_ricalcolati.h"

class CreaAcq : public CreaAcqDb {};

TEST_P(CreaAcq, OgniModoDiBisognoCompraCiòCheServe)
{
    struct Caso {
        int16_t modo;
        double carico;       // stock on hand of A1 in the quote's warehouse
        double scortaMin;    // the article's minimum stock
        bool comprato;
        double qta;          // quantity of the purchase line
    };
    const Caso casi[] = {
        {1, 100, 0, true, 7},   // every marked line, whatever the stock
        {2, 12, 10, true, 5},   // available 12 - 7 = 5, minimum 10: 5 to buy
        {2, 17, 10, false, 0},  // available 10: not below the minimum
        {3, 3, 0, true, 4},     // available 3 - 7 = -4: 4 to buy
        {3, 7, 0, false, 0},    // available exactly 0: nothing
        {4, 3, 0, true, 4},     // a mode of none of the three buys as 3 does, for what is missing
        {4, 7, 0, false, 0},
    };
    for (const Caso &c : casi) {
        esegui(QStringLiteral("DELETE FROM OrdAcqDett"));
        esegui(QStringLiteral("DELETE FROM OrdAcqTes"));
        esegui(QStringLiteral("DELETE FROM PreVenDett"));
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        esegui(QStringLiteral("UPDATE Articoli SET ScortaMinima = %1").arg(c.scortaMin));
        progressivo("A1", c.carico);
        riga(1, "A1", 7);
        const Esito e = crea(consegna(c.modo));
        const QString nomeCaso = QStringLiteral("modo %1 carico %2").arg(c.modo).arg(c.carico);
        EXPECT_FALSE(e.esci) << qPrintable(nomeCaso + e.errori);
        EXPECT_EQ(conta(QStringLiteral("Select * from OrdAcqDett")), c.comprato ? 1 : 0) << qPrintable(nomeCaso);
        EXPECT_EQ(flag(1), c.comprato ? QStringLiteral("4") : QStringLiteral("N")) << qPrintable(nomeCaso);
        if (c.comprato) {
            EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "Qta")), c.qta) << qPrintable(nomeCaso);
            EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "ValTotale")), c.qta * 10) << qPrintable(nomeCaso);
            EXPECT_DOUBLE_EQ(ordinato("A1"), c.qta) << qPrintable(nomeCaso);
        }
        EXPECT_EQ(conta(QStringLiteral("Select * from LockGest")), 0) << qPrintable(nomeCaso);
    }
}

TEST_P(CreaAcq, LaQuantitàVaNellUnitàDAcquisto)
{
    struct Caso {
        const char *umRiga;
        int16_t modo;
        double qtaRiga;
        double qta;        // in the purchase unit (boxes of 6)
        double ordinato;   // posted in stock units
        double scortaMin = 0;  // in pieces; no stock on hand
    };
    const Caso casi[] = {
        {"PZ", 1, 13, 2.17, 13.02},  // base unit: 13 / 6, rounded
        {"CF", 1, 2, 4, 24},         // sales unit of 12 pieces: 2 x 12 / 6
        {"SC", 1, 3, 3, 18},         // already the purchase unit: as it is
        {"PZ", 3, 13, 2.17, 13.02},  // what stock lacks, in pieces, turned into boxes
        // The quote's need in pieces, whatever its unit: 2 x 12 and 3 x 6 lacking.
        {"CF", 3, 2, 4, 24},
        {"SC", 3, 3, 3, 18},
        {"CF", 2, 2, 5, 30, 6},      // 24 lacking and a minimum of 6: 30 pieces
    };
    esegui(QStringLiteral("UPDATE Articoli SET ArtUMAcq = 'SC', FatConAcq = 6, ArtUMVen = 'CF', FatConVen = 12 "
                          "WHERE Articolo = 'A1'"));
    for (const Caso &c : casi) {
        esegui(QStringLiteral("DELETE FROM OrdAcqDett"));
        esegui(QStringLiteral("DELETE FROM OrdAcqTes"));
        esegui(QStringLiteral("DELETE FROM PreVenDett"));
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        esegui(QStringLiteral("UPDATE Articoli SET ScortaMinima = %1").arg(c.scortaMin));
        riga(1, "A1", c.qtaRiga, {{"UM", c.umRiga}});
        const Esito e = crea(consegna(c.modo));
        const QString nomeCaso = QStringLiteral("%1 modo %2").arg(QLatin1String(c.umRiga)).arg(c.modo);
        EXPECT_FALSE(e.esci) << qPrintable(nomeCaso + e.errori);
        EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "Qta")), c.qta) << qPrintable(nomeCaso);
        EXPECT_EQ(acquistato(1, "UM").text(), QStringLiteral("SC")) << qPrintable(nomeCaso);
        EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "FatCon")), 6) << qPrintable(nomeCaso);
        EXPECT_NEAR(ordinato("A1"), c.ordinato, 1e-9) << qPrintable(nomeCaso);
    }
}

TEST_P(CreaAcq, UnOrdinePerFornitoreChiusoConISuoiTotali)
{
    riga(1, "A1", 2);                            // supplier 0001, 20.00
    riga(2, "B1", 4);                            // supplier 0002, 10.00
    riga(3, "A2", 5, {{"DescPers3", "nota"}});   // supplier 0001, 20.00
    const Esito e = crea(consegna(1));
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(e.numErrori, 0);
    ASSERT_EQ(conta(QStringLiteral("Select * from OrdAcqTes")), 2);
    const QString a = QStringLiteral("Select * from OrdAcqTes Where ContoFor = '0001'");
    const QString b = QStringLiteral("Select * from OrdAcqTes Where ContoFor = '0002'");
    EXPECT_DOUBLE_EQ(numero(a, QStringLiteral("TotMerce")), 40);
    EXPECT_DOUBLE_EQ(numero(a, QStringLiteral("TotIva")), 8.8);
    EXPECT_DOUBLE_EQ(numero(a, QStringLiteral("TotDocum")), 48.8);
    EXPECT_DOUBLE_EQ(numero(b, QStringLiteral("TotMerce")), 10);
    // The header as a new purchase order carries it.
    EXPECT_EQ(valore(a, QStringLiteral("FattDocumento")).text(), QStringLiteral("OA"));
    EXPECT_EQ(valore(a, QStringLiteral("MagazzDest")).text(), QStringLiteral("M1"));
    EXPECT_EQ(valore(a, QStringLiteral("MagazzProv")).text(), QStringLiteral("40010001"));
    EXPECT_EQ(valore(a, QStringLiteral("Listino")).text(), QStringLiteral("LA"));
    EXPECT_EQ(valore(a, QStringLiteral("Provenienza")).text(), QStringLiteral("P"));
    EXPECT_EQ(valore(a, QStringLiteral("Nota")).text(), QStringLiteral("Generato da prev. (rif.): 1/2024"));
    EXPECT_EQ(valore(b, QStringLiteral("Listino")).text(), QStringLiteral("LB"));  // the purchase table's
    // Lines numbered within their order, with the quote line as their origin.
    EXPECT_EQ(acquistato(3, "RigDet").toLong(), 2);
    EXPECT_EQ(acquistato(3, "RigLiv").toLong(), 2);
    EXPECT_EQ(acquistato(3, "DescPers3").text(), QStringLiteral("nota"));
    EXPECT_EQ(acquistato(3, "GruppoVen").text(), QStringLiteral("05"));
    EXPECT_EQ(acquistato(2, "RigDet").toLong(), 1);
    EXPECT_EQ(conta(QStringLiteral("Select * from LockGest")), 0);
    for (int32_t r : {1, 2, 3})
        EXPECT_EQ(flag(r), QStringLiteral("4")) << r;
}

// A supplier's lines go into its order in their display order, a line with none first, lines
// with the same one in their keys' order: the same order on every engine.
TEST_P(CreaAcq, LeRigheDiUnFornitoreVannoNellOrdineDiVisualizzazione)
{
    riga(3, "A2", 5, {{"RigDet", int32_t(4)}});
    riga(2, "A1", 2, {{"RigDet", Variant()}});
    riga(1, "A2", 1, {{"RigDet", int32_t(4)}});
    const Esito e = crea(consegna(1));
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    ASSERT_EQ(conta(QStringLiteral("Select * from OrdAcqTes")), 1);
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("Select RigaRifProv, RigDet, RigLiv from OrdAcqDett order by RigDet"))
                  .join(QLatin1Char(' ')),
              QStringLiteral("2|1|1 1|2|2 3|3|3"));
}

TEST_P(CreaAcq, UnOrdineApertoDellAnnoVieneEstesoConLaSuaNota)
{
    const auto ordine = [&](int16_t anno, int32_t num, const char *nota) {
        inserisciCampi(QStringLiteral("OrdAcqTes"),
                       {{"Anno", anno}, {"NumRif", num}, {"DataRif", VbDate::fromYmd(anno, 2, 1)}, {"FattDocumento", "OA"}, {"GruppoFor", "40"},
                        {"MastroFor", "01"}, {"ContoFor", "0001"}, {"RagOrd", "S"}, {"MagazzDest", "M1"},
                        {"Iva", "22"}, {"Pagamento", "RD"}, {"PrezziIvati", "N"}, {"ScontoPag", "N"}, {"Banca", "B1"},
                        {"Moneta", "Euro"}, {"Listino", "LA"}, {"Nota", nota}});
    };
    ordine(2023, 1, "Consegnare al mattino");  // another year: never extended
    ordine(2024, 4, "Consegnare al mattino");
    inserisci("OrdAcqDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(4)}, {"RigDet", int32_t(3)},
                             {"RigLiv", int32_t(5)}, {"TipoRiga", "A"}, {"Omaggio", "N"}, {"Articolo", "A2"}, {"Qta", 1.0},
                             {"ValTotale", 4.0},
                             {"Iva", "22"}});
    // A description line with no display order is not the order's last line.
    inserisci("OrdAcqDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(4)}, {"RigDet", Variant()}, {"RigLiv", int32_t(2)},
                             {"TipoRiga", "D"}, {"Descrizione", "Imballo a parte"}});
    riga(1, "A1", 2);
    Esito e = crea(consegna(1));
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(conta(QStringLiteral("Select * from OrdAcqTes")), 2);
    EXPECT_EQ(acquistato(1, "NumRif").toLong(), 4);
    EXPECT_EQ(acquistato(1, "RigDet").toLong(), 4);
    EXPECT_EQ(acquistato(1, "RigLiv").toLong(), 6);
    const QString o = QStringLiteral("Select * from OrdAcqTes Where Anno = 2024 AND NumRif = 4");
    EXPECT_EQ(valore(o, QStringLiteral("Nota")).text(),
              QStringLiteral("Consegnare al mattino\r\nGenerato da prev. (rif.): 1/2024"));
    EXPECT_DOUBLE_EQ(numero(o, QStringLiteral("TotMerce")), 24);  // old and new lines
    EXPECT_EQ(valore(QStringLiteral("Select * from OrdAcqTes Where Anno = 2023"), QStringLiteral("Nota")).text(),
              QStringLiteral("Consegnare al mattino"));

    // A second quote fills the same order; its reference joins the list.
    inserisci("PreVenTest", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(2)}, {"FattDocumento", "PV"},
                             {"MagazzProv", "M1"}});
    inserisci("PreVenDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(2)}, {"RigLiv", int32_t(1)},
                             {"RigDet", int32_t(1)}, {"Articolo", "A2"}, {"UM", "PZ"}, {"Iva", "22"}, {"Qta", 1.0},
                             {"QtaEvasa", 0.0}});
    CreaAcqPreventivo p = consegna(1);
    p.numRifPrev = 2;
    p.sqlSegnaDett = QStringLiteral("update PreVenDett Set FlagStato = 'N' Where Anno = 2024 AND NumRif = 2");
    e = crea(p);
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(conta(QStringLiteral("Select * from OrdAcqTes")), 2);
    EXPECT_EQ(valore(o, QStringLiteral("Nota")).text(),
              QStringLiteral("Consegnare al mattino\r\nGenerato da prev. (rif.): 1/2024, 2/2024"));
}

// The order's price list has no row for an article: its line is written at 0, and the run
// lists it. A list row whose price is 0 is a price found, and is not listed.
TEST_P(CreaAcq, UnPrezzoNonTrovatoSiSegnalaELaRigaSiScriveAZero)
{
    articolo("A3", "0001");
    articolo("A4", "0001");
    prezzo("A4", 0.0);
    riga(1, "A1", 2);  // 10 each in the list
    riga(2, "A3", 3);  // not in the list
    riga(3, "A4", 4);  // in the list at 0
    const Esito e = crea(consegna(1));
    EXPECT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_EQ(e.numErrori, 1) << qPrintable(e.errori);
    EXPECT_EQ(e.errori, QStringLiteral("Errore n°0 : Acquisto n.rif 1 anno 2024 articolo A3: prezzo d'acquisto non "
                                       "trovato in Creazione dettagli documento: Creazione dettaglio di CreaAcq\r\n"));
    for (int32_t r : {1, 2, 3})
        EXPECT_EQ(flag(r), QStringLiteral("4")) << r;
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(2, "Qta")), 3);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(2, "ValUnitario")), 0);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(2, "ValTotale")), 0);
    EXPECT_DOUBLE_EQ(ordinato("A3"), 3);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("Select * from OrdAcqTes"), QStringLiteral("TotMerce")), 20);
    EXPECT_EQ(conta(QStringLiteral("Select * from LockGest")), 0);
}

TEST_P(CreaAcq, IlVettoreDelFornitoreRitrovaLOrdineCheHaScritto)
{
    esegui(QStringLiteral("UPDATE PianoConti SET Vettore = 'V9' WHERE Conto = '0001'"));
    esegui(QStringLiteral("UPDATE TabAcq SET Vettore = 'V1'"));
    riga(1, "A1", 2);
    ASSERT_FALSE(crea(consegna(1)).esci);
    esegui(QStringLiteral("UPDATE PreVenDett SET FlagStato = ''"));
    riga(2, "A2", 1);
    ASSERT_FALSE(crea(consegna(1)).esci);
    EXPECT_EQ(conta(QStringLiteral("Select * from OrdAcqTes")), 1);
    EXPECT_EQ(valore(QStringLiteral("Select * from OrdAcqTes"), QStringLiteral("Vettore")).text(), QStringLiteral("V9"));
}

TEST_P(CreaAcq, SenzaTabellaAcquistiNonSiCompraNiente)
{
    esegui(QStringLiteral("DELETE FROM TabAcq"));
    riga(1, "A1", 2);
    const Esito e = crea(consegna(1));
    EXPECT_FALSE(e.esci);
    EXPECT_EQ(e.numErrori, 1);
    EXPECT_EQ(e.errori, QStringLiteral("Errore n°0 : Manca la tabella acquisti in  di CreaAcq\r\n"));
    EXPECT_EQ(conta(QStringLiteral("Select * from OrdAcqTes")), 0);
    EXPECT_EQ(flag(1), QStringLiteral("N"));
}

// A description line of an article with sizes (MAGLIA) has no levels, nor has the purchase line
// bought from it, 1.5 at 15: the order posting and the recompute count such an article by its
// level rows only, so nothing of it is on order. Beside it the levels of FELPA, another article
// with sizes, go on order by level (M 2, S 1), and A1, without sizes, on its row without levels
// (3). Everything on order is what the recompute gives.
TEST_P(CreaAcq, UnaRigaSenzaLivelliDiUnArticoloATaglieNonVaInOrdine)
{
    imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    articolo("MAGLIA", "0001", {{"LivGruppo1", "TG"}});
    articolo("FELPA", "0001", {{"LivGruppo1", "TG"}});
    prezzo("MAGLIA", 15.0);
    prezzo("FELPA", 20.0);
    riga(1, "MAGLIA", 1.5, {{"TipoRiga", "D"}});
    riga(2, "FELPA", 3);
    livello(2, "M", 2);
    livello(2, "S", 1);
    riga(3, "A1", 3);
    const Esito e = crea(consegna(1));
    ASSERT_FALSE(e.esci) << qPrintable(e.errori);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "Qta")), 1.5);
    EXPECT_DOUBLE_EQ(UtilLib.ValDbl(acquistato(1, "ValTotale")), 22.5);
    EXPECT_EQ(conta(QStringLiteral("Select * from ArticoliProg Where Articolo = 'MAGLIA'")), 0);
    EXPECT_DOUBLE_EQ(ordinato("FELPA", "M"), 2);
    EXPECT_DOUBLE_EQ(ordinato("FELPA", "S"), 1);
    EXPECT_DOUBLE_EQ(ordinato("A1"), 3);
    const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024, true);
    EXPECT_EQ(r.esito, 0);
    EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(r.postati.size(), 3);
}

TEST_P(CreaAcq, ModoZeroNonSegnaNiente)
{
    riga(1, "A1", 2);
    Esito e;
    e.esci = true;
    QString fase;
    CreaAcqDaPreventivo(consegna(0), e.esci, false, fase, e.numErrori, e.errori);
    EXPECT_TRUE(e.esci);
    EXPECT_EQ(flag(1), QString());
}

// A document number is never lost: a purchase order an interrupted creation made and the resumed
// one writes nothing into (its line no longer to be bought) goes before the resumed creation
// numbers an order of its own, which then takes the number back instead of passing it.
TEST_P(CreaAcq, UnOrdineRimastoSenzaRigheNonLasciaUnBucoNeiNumeri)
{
    riga(1, "A1", 2, {{"FlagStato", "0"}});
    riga(2, "B1", 4, {{"FlagStato", "N"}});
    inserisci("OrdAcqTes", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"FattDocumento", "OA"},
                            {"GruppoFor", "40"}, {"MastroFor", "01"}, {"ContoFor", "0001"}, {"RagOrd", "S"}});
    inserisci("LockGest", {{"Tipo", "A"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(1)}, {"Utente", "mario"},
                           {"Stato", "0"}, {"Gestione", "5"}, {"PadreTipo", "P"}, {"PadreAnno", int16_t(2024)},
                           {"PadreNumReg", int32_t(1)}});
    const Esito e = crea(consegna(1), true);
    EXPECT_FALSE(e.esci) << e.errori.toStdString();
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, ContoFor FROM OrdAcqTes")),
              QStringList{QStringLiteral("1|0002")});
    EXPECT_EQ(RigheQuery(nome, QStringLiteral("SELECT NumRif, Articolo FROM OrdAcqDett")),
              QStringList{QStringLiteral("1|B1")});
    EXPECT_EQ(conta(QStringLiteral("Select * from LockGest")), 0);
}

ORV_SU_OGNI_MOTORE(CreaAcq);
