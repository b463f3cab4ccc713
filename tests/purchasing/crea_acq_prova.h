// A company database for the purchase-order creation: the purchase parameters (document type
// "OA" with its causal and warehouse, the purchase price list "LB"), the supplier 40-01-0001
// with its price list "LA", the supplier 40-01-0002 without one, articles bought from them, and helpers that write a quote of
// 2024 with its lines and levels and hand it over as the quote fulfilment does.
#pragma once

#include "commitments/com_lock.h"
#include "platform/lookup/aiuto_lib.h"
#include "purchasing/crea_acq.h"
#include "purchasing/crea_acq_preventivo.h"
#include "totals/piede_prova.h"

// Prepares a company database on top of the footer fixture and gives the tests a short vocabulary
// for driving the purchase-order creation. SetUp loads the masters and an empty quote; a test then
// adds articles, prices, stock, lines and levels, describes the hand-over with consegna, runs it
// with crea and reads the outcome back through conta, valore and their shorthands. The creation's
// queries and these helpers work on the connection `nome`, so a test that fills another database
// switches `nome` and gsNomeConn first, then calls mastriPiede and riempi, and restores both names
// afterwards.
class CreaAcqDb : public PiedeDb {
protected:
    void SetUp() override
    {
        PiedeDb::SetUp();
        // A skip raised in the base SetUp returns here like any other call, so without this test
        // the rest would run with no usable database.
        if (IsSkipped())
            return;
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, nome, DbConn.DbDao(nome), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        menu.utente = QStringLiteral("mario");
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.MagPrincipale"), QStringLiteral("MP"));
        imposta(QStringLiteral("CauCon.GruppoIvaAcq"), QStringLiteral("05"));
        imposta(QStringLiteral("CauCon.MastroIvaAcq"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoIvaAcq"), QStringLiteral("0001"));
        // Purchase quantities are rounded to two decimals: 13 pieces bought in boxes of 6 become
        // 2.17, not 2.1666.
        giNumDecQtaArr = 2;
        // The run's date lies in 2024, the year of the quote, and after the start date that prezzo
        // gives its price rows.
        gtDataMenu = VbDate::fromYmd(2024, 5, 10);
        // Created only when absent, since the database may already have the table.
        if (!DbConn.connessione(nome)->infoTabella(QStringLiteral("PreVenEvaDett")))
            esegui(QStringLiteral("CREATE TABLE PreVenEvaDett (Utente VARCHAR(50) NOT NULL, Anno SMALLINT NOT NULL, "
                                  "NumRif INTEGER NOT NULL, RigLiv INTEGER NOT NULL, Livello1 "
                                  "VARCHAR(20) NOT NULL, Livello2 VARCHAR(20) NOT NULL, QtaDaEva DOUBLE PRECISION, "
                                  "ASaldo VARCHAR(1), Selez VARCHAR(1), PRIMARY KEY (Utente, Anno, NumRif, RigLiv, "
                                  "Livello1, Livello2))"));
        riempi();
    }
    // The purchase masters and quote 2024/1 without lines, on the connection `nome`.
    void riempi()
    {
        inserisci("MagCausali", {{"MagCausale", "CA"}, {"CarScar", "C"}, {"QualeImporto", "L"}});
        inserisci("FattDocumenti", {{"FattDocumento", "OA"}, {"Tipo", "A"}, {"MagCausale", "CA"},
                                    {"MagProposto", "M1"}, {"PrezzoDDT", "P"}});
        inserisci("FattDocumenti", {{"FattDocumento", "PV"}, {"Tipo", "O"}});
        // LB is the list used for a supplier that has none of its own, as 0002 below.
        inserisci("TabAcq", {{"Chiave", "1"}, {"AcqDocOrd", "OA"}, {"Oggetto", "Ordine a fornitore"}, {"ListAcq", "LB"}});
        inserisci("Listini", {{"Listino", "LB"}, {"Moneta", "Euro"}, {"Ivato", "N"}});
        inserisci("Listini", {{"Listino", "LA"}, {"Moneta", "Euro"}, {"Ivato", "N"}});
        inserisci("PianoConti", {{"Gruppo", "40"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Fornitore A"},
                                 {"Listino", "LA"}, {"Pagamento", "RD"}, {"Iva", "22"}, {"Banca", "B1"}});
        inserisci("PianoConti", {{"Gruppo", "40"}, {"Mastro", "01"}, {"Conto", "0002"}, {"Descrizione", "Fornitore B"},
                                 {"Pagamento", "RD"}, {"Iva", "22"}});
        articolo("A1", "0001");
        articolo("A2", "0001");
        articolo("B1", "0002");
        prezzo("A1", 10.0);
        prezzo("A2", 4.0);
        // B1 comes from supplier 0002, so its price has to be in LB; in LA the order would not
        // find it.
        prezzo("B1", 2.5, "LB");
        // The quote's warehouse M1 is also the default of progressivo and ordinato; change them
        // together or stock and need no longer meet.
        inserisci("PreVenTest", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"FattDocumento", "PV"},
                                 {"MagazzProv", "M1"}, {"Moneta", "Euro"}});
    }
    // The masters of the footer that a purchase order needs, for a database filled outside SetUp.
    void mastriPiede()
    {
        inserisci("Monete", {{"Moneta", "Euro"}, {"NumDec", int16_t(2)}});
        iva("22", 22, "", "S");
        inserisci("PagTipi", {{"PagTipo", "RD"}, {"TipoEffetto", "0"}, {"AddBolli", "N"}});
        inserisci("Pagamenti", {{"Pagamento", "RD"}, {"PagTipo", "RD"}, {"NumScad", int16_t(1)}});
    }
    void TearDown() override
    {
        // Both are globals that outlive the test object, so they are dropped here, before the base
        // tears down its part.
        goRsLock.reset();
        AiutoLib.reset();
        PiedeDb::TearDown();
    }

    // An article in pieces bought from the supplier 40-01-<conto>.
    void articolo(const char *art, const char *conto, Campi altri = {})
    {
        // All three units are pieces with factor 1, so a quantity passes from quote to order
        // unchanged unless a test alters the article.
        inserisciCampi(QStringLiteral("Articoli"),
                       {{"Articolo", art}, {"Descrizione", art}, {"ArtUM", "PZ"}, {"ArtUMVen", "PZ"},
                        {"ArtUMAcq", "PZ"}, {"FatConAcq", 1.0}, {"FatConVen", 1.0}, {"ArtMag", "S"},
                        {"GruppoForAb", "40"}, {"MastroForAb", "01"}, {"ContoForAb", conto}},
                       altri);
    }
    // "~ç~" is the level value of a row without levels; an article with sizes needs one price row
    // for each level, as T1 with M at 3.0 and L at 3.5.
    void prezzo(const char *art, double valore, const char *listino = "LA", const char *l1 = "~ç~",
                const char *l2 = "~ç~")
    {
        inserisci("ArtListini", {{"Articolo", art}, {"Livello1", l1}, {"Livello2", l2}, {"Listino", listino},
                                 {"DataInizio", VbDate::fromYmd(2024, 1, 1)}, {"Prezzo", valore}});
    }
    // A line of quote 2024/1, marked to be bought.
    void riga(int32_t rig, const char *art, double qta, Campi altri = {})
    {
        // FlagStato is not set here: the marking statement in consegna writes it when the creation
        // runs. A test of a resumed run must pass it in `altri`, whose fields also replace the
        // defaults, such as RigDet or UM.
        inserisciCampi(QStringLiteral("PreVenDett"),
                       {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig}, {"RigDet", rig},
                        {"TipoRiga", "A"}, {"Articolo", art}, {"Descrizione", art}, {"UM", "PZ"}, {"Iva", "22"},
                        {"Qta", qta}, {"QtaEvasa", 0.0}},
                       altri);
    }
    // `rig` must be the number of a line written with riga. That line may have quantity 0: levels
    // M 6 and L 3 of T1 are bought at 6 x 3.0 + 3 x 3.5 = 28.5.
    void livello(int32_t rig, const char *l1, double qta, Campi altri = {})
    {
        inserisciCampi(QStringLiteral("PreVenLiv"),
                       {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig}, {"Livello1", l1},
                        {"Livello2", "~ç~"}, {"Qta", qta}, {"QtaEvasa", 0.0}},
                       altri);
    }
    void progressivo(const char *art, double carico, const char *l1 = "~ç~", const char *mag = "M1")
    {
        inserisci("ArticoliProg", {{"Anno", int16_t(2024)}, {"Magazzino", mag}, {"Articolo", art}, {"Livello1", l1},
                                   {"Livello2", "~ç~"}, {"QtaCarico", carico}});
    }

    // The hand-over of quote 2024/1 as a fresh automatic run makes it: every line marked "N".
    CreaAcqPreventivo consegna(int16_t modo)
    {
        // The two statements are only handed over here; the creation executes them, and in mode 0
        // it marks nothing. They name quote 1 literally, so a test for another quote has to
        // replace them as well as numRifPrev.
        CreaAcqPreventivo p;
        p.oiCreAcq = modo;
        p.annoPrev = 2024;
        p.numRifPrev = 1;
        p.sqlSegnaDett = QStringLiteral("update PreVenDett Set FlagStato = 'N' Where Anno = 2024 AND NumRif = 1");
        p.sqlSegnaLiv = QStringLiteral("update PreVenLiv Set FlagStato = 'N' Where Anno = 2024 AND NumRif = 1 AND "
                                       "Livello1 <> ''");
        return p;
    }
    // numErrori and errori can be filled while esci stays false: a price not found is listed, yet
    // the run completes.
    struct Esito {
        bool esci = false;
        int16_t numErrori = 0;
        QString errori;
    };
    // With `ripri` true the run resumes an interrupted one: it goes by the flags already on the
    // lines, so a line at "0" stays unbought instead of being marked again.
    Esito crea(const CreaAcqPreventivo &p, bool ripri = false)
    {
        Esito e;
        QString fase;
        CreaAcqDaPreventivo(p, e.esci, ripri, fase, e.numErrori, e.errori);
        return e;
    }

    // Counts the rows the query returns, so pass a plain select: a SELECT COUNT(*) would give 1
    // whatever the total.
    long conta(const QString &sql)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const long n = rs.RsVuoto(k) ? 0 : rs.ContaRec(k);
        rs.ChiudiRs(k);
        return n;
    }
    // Reads the first row only, so the query must single out one row. With no row it returns an
    // empty Variant, which a test cannot tell from a null field.
    Variant valore(const QString &sql, const QString &campo)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const Variant v = rs.RsVuoto(k) ? Variant() : rs.LeggiCampo(k, campo);
        rs.ChiudiRs(k);
        return v;
    }
    double numero(const QString &sql, const QString &campo) { return UtilLib.ValDbl(valore(sql, campo)); }
    double ordinato(const char *art, const char *l1 = "~ç~", const char *mag = "M1")
    {
        // QtaOrdFor is in stock units, not purchase units: 2.17 boxes of 6 read 13.02. The level
        // is decoded as UTF-8 because of the "ç" in its default; as Latin-1 it would become two
        // characters and match no row.
        return numero(QStringLiteral("Select QtaOrdFor from ArticoliProg Where Anno = 2024 AND Magazzino = '%1' AND "
                                     "Articolo = '%2' AND Livello1 = '%3'")
                          .arg(QLatin1String(mag), QLatin1String(art), QString::fromUtf8(l1)),
                      QStringLiteral("QtaOrdFor"));
    }
    // "N" is a line marked but not bought, "4" one that was bought; a line never marked gives an
    // empty text.
    QString flag(int32_t rig)
    {
        return valore(QStringLiteral("Select FlagStato from PreVenDett Where Anno = 2024 AND NumRif = 1 AND RigLiv = ") +
                          QString::number(rig),
                      QStringLiteral("FlagStato"))
            .text();
    }
    // The purchase line that comes from the quote line.
    Variant acquistato(int32_t rig, const char *campo)
    {
        return valore(QStringLiteral("Select * from OrdAcqDett Where TipoProv = 'P' AND AnnoRifProv = 2024 AND "
                                     "NumRifProv = 1 AND RigaRifProv = ") +
                          QString::number(rig),
                      QLatin1String(campo));
    }
};
