// A company database for the quote fulfilment engine: the sales engine's masters plus a quote
// document type, helpers that write quotes, their lines, charges and picks, and the three
// target kinds (invoice, delivery note, sales order) an engine can be set to.
#pragma once

#include "fulfilment/quotes/eva_prev.h"
#include "fulfilment/sales/eva_prova.h"

// A target kind: the document type code, its family prefix and lock kind.
struct TipoProva {
    const char *tipoDoc;
    const char *famiglia;
    const char *tipoLock;
};
inline const TipoProva kTipi[] = {{"FV", "Fat", "F"}, {"BV", "Ddt", "D"}, {"OV", "OrdVen", "O"}};

class PrevDb : public EvaPassi {
protected:
    void SetUp() override
    {
        EvaPassi::SetUp();
        if (IsSkipped())
            return;
        inserisci("FattDocumenti", {{"FattDocumento", "PV"}, {"Tipo", "P"}, {"FattDocEvasione", "BV"}});
        inserisci("Pagamenti", {{"Pagamento", "RX"}, {"PagTipo", "RD"}, {"NumScad", int16_t(1)}});
    }

    // A quote of 2024 of the customer, type PV, grouping "N"; `altri` adds or replaces columns.
    void preventivo(int32_t num, Campi altri = {})
    {
        inserisciCampi(QStringLiteral("PreVenTest"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"DataRif", VbDate::fromYmd(2024, 3, 1)},
                        {"FattDocumento", "PV"}, {"Moneta", "Euro"}, {"Pagamento", "RD"}, {"GruppoCli", "01"},
                        {"MastroCli", "01"}, {"ContoCli", "0001"}, {"Interno", "N"}, {"RagOrd", "N"}, {"Iva", "22"},
                        {"RagSoc", "Cliente"}},
                       altri);
    }
    void rigaPrev(int32_t num, int32_t rig, Campi altri = {})
    {
        inserisciCampi(QStringLiteral("PreVenDett"),
                       {{"Anno", int16_t(2024)}, {"NumRif", num}, {"RigLiv", rig}, {"RigDet", rig}, {"TipoRiga", "A"},
                        {"Articolo", "ART"}, {"Iva", "22"}, {"Qta", 10.0}, {"QtaEvasa", 0.0}},
                       altri);
    }
    // A charge of quote `num` and the pick of it by `utente`.
    void spesaPrev(int32_t num, int32_t rigaSp, const char *codice, double importo)
    {
        inserisci("PreVenSpese", {{"Anno", int16_t(2024)}, {"NumRif", num}, {"Riga", rigaSp}, {"Spesa", codice},
                                  {"Iva", "22"}, {"Importo", importo}, {"SoggRitAcc", "N"}});
    }
    void sceltaSpesa(const char *utente, int32_t num, int32_t rigaSp)
    {
        inserisci("PreVenEvaSpese", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", num}, {"Riga", rigaSp},
                                     {"Selez", "S"}});
    }
    void lockPrev(int32_t num, const char *utente, const char *gestione = "5")
    {
        lock("P", num, utente, {{"Stato", "5"}, {"Gestione", gestione}});
    }
    // An engine of the run of 2024 from quotes PV into `tipoDoc`, fulfilling on 10/05/2024.
    static void configura(scEvaPrev &e, const char *tipoDoc)
    {
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 5, 10);
        e.osFattDocPre = QStringLiteral("PV");
        e.osTipoDocEva = QLatin1String(tipoDoc);
    }
    // A run of `utente` starts: its parameters are saved under that user.
    void avviaPrev(const char *utente, const char *tipoDoc)
    {
        const QString prima = menu.utente;
        menu.utente = QLatin1String(utente);
        scEvaPrev e;
        configura(e, tipoDoc);
        ASSERT_TRUE(e.LeggiComuniOK(false));
        e.mgAvanz.Termina(true);
        menu.utente = prima;
    }
    // The recovery of quote `num` of `utente`'s run into document `doc` (0: none), as the window
    // drives it, with `righe` lines written by the line step. Answers pbEsci.
    bool recuperaPrev(scEvaPrev &e, const char *utente, int32_t num, int32_t doc, int16_t righe)
    {
        bool esci = false;
        EXPECT_TRUE(e.LeggiComuniOK(true, Variant(utente)));
        QString errori;
        e.RileggiDocEOrd(2024, num, doc ? int16_t(2024) : int16_t(0), doc, errori, QLatin1String(utente));
        EXPECT_TRUE(errori.isEmpty()) << errori.toStdString();
        e.LeggiValTestOrd(esci);
        e.PostEvasioneDett(righe, esci);
        e.FineEvasione(esci);
        return esci;
    }
    bool recuperaPrev(const char *utente, int32_t num, int32_t doc, int16_t righe)
    {
        scEvaPrev e;
        return recuperaPrev(e, utente, num, doc, righe);
    }
    long righeAppoggioPrev(const char *utente)
    {
        return conta(QStringLiteral("SELECT * FROM AppoggioTemp WHERE Utente = '%1' AND IdProgramma = 'scEvaPrev'")
                         .arg(QLatin1String(utente)));
    }
    QString statoPrev(int32_t num)
    {
        return valore(QStringLiteral("SELECT Stato FROM PreVenTest WHERE Anno = 2024 AND NumRif = %1").arg(num),
                      QStringLiteral("Stato"))
            .text();
    }
};
