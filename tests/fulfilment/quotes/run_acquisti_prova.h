// The purchase company of the creation tests, with the customer and the quote document type a
// quote run needs; quote 2024/1 of the customer with a line for each supplier, a line with two
// size levels, a line of an article bought from nobody and a description line.
#pragma once

#include "fulfilment/quotes/eva_prev.h"
#include "purchasing/crea_acq_prova.h"

class RunPrevAcquistiDb : public CreaAcqDb {
protected:
    void SetUp() override
    {
        CreaAcqDb::SetUp();
        if (IsSkipped())
            return;
        preventivoDaComprare();
    }
    // What the quote run needs beyond the creation tests' company, on the connection `nome`.
    void preventivoDaComprare()
    {
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        imposta(QStringLiteral("Fat.ComeEva"), QStringLiteral("N"));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        esegui(QStringLiteral("UPDATE FattDocumenti SET Tipo = 'P' WHERE FattDocumento = 'PV'"));
        inserisci("FattDocumenti", {{"FattDocumento", "OV"}, {"Tipo", "O"}});
        inserisci("PianoConti", {{"Gruppo", "01"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Cliente"},
                                 {"Bolli", "N"}});
        esegui(QStringLiteral("UPDATE PreVenTest SET DataRif = '2024-03-01', Pagamento = 'RD', GruppoCli = '01', "
                              "MastroCli = '01', ContoCli = '0001', Interno = 'N', RagOrd = 'N', Iva = '22', "
                              "RagSoc = 'Cliente', PrezziIvati = 'N', Cambio = 1"));
        articolo("T1", "0001", {{"LivGruppo1", "TG"}, {"FlagLivLis", "1"}});
        prezzo("T1", 3.0, "LA", "M");
        prezzo("T1", 3.5, "LA", "L");
        articolo("N1", "", {{"GruppoForAb", ""}, {"MastroForAb", ""}});
        riga(1, "A1", 2, {{"ValUnitario", 20.0}, {"ValTotale", 40.0}, {"ValEuro", 40.0}, {"FatCon", 1.0}});
        riga(2, "B1", 4, {{"ValUnitario", 5.0}, {"ValTotale", 20.0}, {"ValEuro", 20.0}, {"FatCon", 1.0}});
        riga(3, "T1", 9, {{"ValUnitario", 6.0}, {"ValTotale", 54.0}, {"ValEuro", 54.0}, {"FatCon", 1.0}});
        livello(3, "M", 6, {{"ValUnitario", 6.0}, {"ValTotale", 36.0}, {"ValEuro", 36.0}, {"FatCon", 1.0}});
        livello(3, "L", 3, {{"ValUnitario", 6.0}, {"ValTotale", 18.0}, {"ValEuro", 18.0}, {"FatCon", 1.0}});
        riga(4, "N1", 1, {{"ValUnitario", 7.0}, {"ValTotale", 7.0}, {"ValEuro", 7.0}, {"FatCon", 1.0}});
        inserisci("PreVenDett", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", int32_t(5)},
                                 {"RigDet", int32_t(5)}, {"TipoRiga", "D"}, {"Descrizione", "Consegna a maggio"}});
    }
    // The counter sale's stock causal and customer account, on the connection `nome`.
    void impostaCorrispettivo()
    {
        esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'PV'"));
        inserisci("MagCausali", {{"MagCausale", "VC"}, {"CarScar", "S"}, {"Segno", "-"}, {"TipoMov", "N"},
                                 {"QualeProgrQta", "0"}, {"Prov", "M"}, {"Dest", "C"}, {"ValorizzScarico", "N"},
                                 {"AggMedioPon", "N"}, {"AggCostoUlt", "N"}, {"AggMedioCar", "N"}, {"AcqVen", "V"}});
        imposta(QStringLiteral("CauCon.GruppoCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.MastroCliCorr"), QStringLiteral("01"));
        imposta(QStringLiteral("CauCon.ContoCliCorr"), QStringLiteral("0001"));
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    }
    // A run of the quote into a sales order with purchase creation on.
    static void configuraRun(scEvaPrev &e)
    {
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 5, 10);
        e.osFattDocPre = QStringLiteral("PV");
        e.osTipoDocEva = QStringLiteral("OV");
        e.oiCreAcq = 1;
    }
};
