// A company database for the sales fulfilment engine: the footer masters, document types for
// orders, delivery notes and invoices, one customer, and helpers that write orders, their
// selections, lock rows and run-journal rows. The lookup library runs on the test database.
#pragma once

#include "commitments/com_lock.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "platform/lookup/aiuto_lib.h"
#include "totals/piede_prova.h"

class EvaDb : public PiedeDb {
protected:
    void SetUp() override
    {
        PiedeDb::SetUp();
        if (IsSkipped())
            return;
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, nome, DbConn.DbDao(nome), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        imposta(QStringLiteral("Fat.ComeEva"), QStringLiteral("N"));
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}, {"DoveStampoDesLung", "S"}});
        inserisci("FattDocumenti", {{"FattDocumento", "OV"}, {"Tipo", "O"}, {"FattDocEvasione", "BV"}});
        inserisci("PianoConti", {{"Gruppo", "01"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Cliente"},
                                 {"Bolli", "N"}});
        menu.utente = QStringLiteral("mario");
    }
    void TearDown() override
    {
        goRsLock.reset();
        AiutoLib.reset();
        PiedeDb::TearDown();
    }
    // The order type's counter-sale causal, unloading the customer's goods, and the stock year 2024.
    void causaleCorrispettivo()
    {
        esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'OV'"));
        inserisci("MagCausali", {{"MagCausale", "VC"}, {"CarScar", "S"}, {"Segno", "-"}, {"TipoMov", "N"},
                                 {"QualeProgrQta", "0"}, {"Prov", "M"}, {"Dest", "C"}, {"ValorizzScarico", "N"},
                                 {"AggMedioPon", "N"}, {"AggCostoUlt", "N"}, {"AggMedioCar", "N"}, {"AcqVen", "V"}});
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    }
    // The counter sale of the order type: its causal "VC", unloading to the customer, the stock
    // year 2024, and the counter-sale customer's account.
    void corrispettivo()
    {
        causaleCorrispettivo();
        imposta(QStringLiteral("CauCon.GruppoCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.MastroCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0009"));
    }

    // An order of 2024 of the customer, type OV, with `altri` columns.
    void ordine(int32_t num, Campi altri = {})
    {
        inserisciCampi(QStringLiteral("OrdVenTest"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"DataRif", VbDate::fromYmd(2024, 3, 1)},
                        {"FattDocumento", "OV"}, {"Moneta", "Euro"}, {"Pagamento", "RD"}, {"GruppoCli", "01"},
                        {"MastroCli", "01"}, {"ContoCli", "0001"}},
                       altri);
    }
    void rigaOrdine(int32_t num, int32_t rig, Campi altri = {})
    {
        inserisciCampi(QStringLiteral("OrdVenDett"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"RigLiv", rig}, {"RigDet", rig}, {"TipoRiga", "A"},
                        {"Articolo", "ART"}, {"Iva", "22"}, {"Qta", 10.0}, {"QtaEvasa", 0.0}},
                       altri);
    }
    void lock(const char *tipo, int32_t num, const char *utente, Campi altri = {})
    {
        inserisciCampi(QStringLiteral("LockGest"),
                       {{"Tipo", tipo}, {"Anno", int16_t(2024)}, {"NumReg", num}, {"Utente", utente}, {"Stato", "1"},
                        {"Gestione", "3"}},
                       altri);
    }
    void giornale(int32_t num, const char *utente, const char *programma = "EvaOrdEvOr")
    {
        inserisci("DocDaElab", {{"Utente", utente}, {"Programma", programma}, {"Anno", int16_t(2024)}, {"NumReg", num}});
    }
    // How many rows the statement counts.
    long conta(const QString &sql)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const long n = rs.RsVuoto(k) ? 0 : rs.ContaRec(k);
        rs.ChiudiRs(k);
        return n;
    }
    Variant valore(const QString &sql, const QString &campo)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const Variant v = rs.RsVuoto(k) ? Variant() : rs.LeggiCampo(k, campo);
        rs.ChiudiRs(k);
        return v;
    }
    bool esisteLock(const char *tipo, int32_t num)
    {
        return conta(QStringLiteral("SELECT * FROM LockGest WHERE Tipo = '%1' AND Anno = 2024 AND NumReg = %2")
                         .arg(QLatin1String(tipo))
                         .arg(num)) > 0;
    }
};

// Steps of the engine as the recovery window drives them.
class EvaPassi : public EvaDb {
protected:
    // A run of `utente` starts: its parameters are saved under that user.
    void avviaRun(const char *utente, const char *tipoDocEva = "BV")
    {
        const QString prima = menu.utente;
        menu.utente = QLatin1String(utente);
        scEvaOrdVen s;
        s.oiAnno = 2024;
        s.osFattDocOrd = QStringLiteral("OV");
        s.osTipoDocEva = QLatin1String(tipoDocEva);
        ASSERT_TRUE(s.LeggiComuniOK(false));
        menu.utente = prima;
    }
    // One recovery step of the run of `utente` on an order and its document (0: none):
    // LeggiComuniOK, RileggiDocEOrd, LeggiValTestOrd, LetCtrFatDocOrdErr, PostEvasioneDett with
    // the lines the line step wrote, FineEvasione. Answers pbEsci.
    bool recupera(scEvaOrdVen &e, const char *utente, int32_t ordine, int32_t doc, int16_t righe)
    {
        bool esci = false;
        EXPECT_TRUE(e.LeggiComuniOK(true, Variant(utente)));
        QString errori;
        e.RileggiDocEOrd(2024, ordine, doc ? int16_t(2024) : int16_t(0), doc, errori, QLatin1String(utente));
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        e.LeggiValTestOrd(esci);
        QString errore;
        e.LetCtrFatDocOrdErr(errore);
        e.PostEvasioneDett(righe, esci);
        e.FineEvasione(esci);
        return esci;
    }
    bool recupera(const char *utente, int32_t ordine, int32_t doc, int16_t righe)
    {
        scEvaOrdVen e;
        return recupera(e, utente, ordine, doc, righe);
    }
    long righeAppoggio(const char *utente)
    {
        return conta(QStringLiteral("SELECT * FROM AppoggioTemp WHERE Utente = '%1' AND IdProgramma = 'scEvaOrdVen'")
                         .arg(QLatin1String(utente)));
    }
};
