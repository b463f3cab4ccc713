// The footer-totals engine: recomputes in memory the footer of one stored document (delivery
// note, invoice, order) from the four tables the caller names: VAT summary, goods, charges and
// their spreading, payment discount, VAT, gifts, withholding, contribution, stamp duty, total
// and amount to pay. It only reads the database. A run that stops on an error says so through
// its result, its error list and obRiuscito(): callers must never store the totals of such a run.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/listar.h"
#include "platform/variant.h"
#include "totals/riepilogo_iva.h"

class scDbRs;

class scCalcPiedeFat {
public:
    scCalcPiedeFat();
    ~scCalcPiedeFat();
    scCalcPiedeFat(const scCalcPiedeFat &) = delete;
    scCalcPiedeFat &operator=(const scCalcPiedeFat &) = delete;

    // ---- results and inputs --------------------------------------------------------------
    scIve ogIve;
    Currency odTotMerce, odTotEsente, odTotEsenteAppBol, odTotSpese, odTotFattura, odTotPagare;
    Currency odTotImponibile, odTotIva, odTotBolli, odTotImpOmaggi, odTotOmaggiNoIva, odTotOmaggi;
    Currency odTotImpRitAcc, odTotImpRitAccEff, odRitAcc;
    Currency ouPercCassaPrev, ouTotCassaPrev;
    Currency odAbbuono, odAcconto;
    bool obFattEsente = false;
    QString osGruppoBol, osMastroBol, osContoBol;
    Currency odScontoPag;
    QString osScontoPag;
    bool obApplScontoPag = false;
    ListarColl ogSpese;
    ListarColl ogSpesePerc;
    bool obOmaSIvaPres = false;
    bool obOmaTotPres = false;
    QString osTabTesta, osTabDett, osTabLiv, osTabSpese;
    double odTotBolliScad = 0;
    bool obBolliEsenti = false;
    QString osTipoGest;
    bool obErrNoDett = true;
    QString osErrori;
    int16_t oiNumErrori = 0;
    int16_t oiNumSconti = 0;
    bool obCassaPrevNoImpon = false;
    QString osCassaPrevGruppo, osCassaPrevMastro, osCassaPrevConto;

    // Recomputes the footer of document (piAnno, plNumRif). True when the run went through
    // without an error entry; false when it stopped on one (missing header, lines missing
    // while obErrNoDett, any run-time error): the totals are then incomplete.
    // pbCalcRitAcc: the inner run of the withholding step (only rows subject to withholding).
    // pdPercRitAcc: withholding percentage, negative for the header's. pvAddBolli: "S" adds
    // stamp duty; missing: the header's Bolli decides.
    [[nodiscard]] bool CalcPiedeFat(int16_t piAnno, int32_t plNumRif, bool pbCalcRitAcc, double pdPercRitAcc,
                                    const Variant &pvAddBolli = Variant::missing());
    // Whether the last run ended without an error entry.
    bool obRiuscito() const { return oiNumErrori == 0; }

    void AzzeraVarPiede();
    void CalcRitAcc(double pdPercRitAcc, int piNumDec);
    void CalcIvSpese(int piNumDec);

    double odSpeseScad(int piNumScad) const;
    void setOdSpeseScad(int piNumScad, double mdSpesaScad);
    int oiSpeseScadNum() const;
    Variant odTotMerceSco(int piIndSco) const;

    // Appends one entry to the error list (30 at most, then a row of points).
    void AggErrore(long plNumErr, const QString &psTesto);

    // Text of the step under way; "" outside a run.
    const QString &fase() const { return msFase; }

private:
    struct Corsa;  // values of one run shared by the steps

    void eseguiPassi(Corsa &c, bool pbCalcRitAcc, double pdPercRitAcc, const Variant &pvAddBolli);
    QString PrepSqlTesta() const;
    QString PrepSqlDettDoc(bool bGestVuotiCauz) const;
    QString PrepSqlSpese() const;
    // Opens the document's charge rows, each with its charge's data, under msRsSpese; then a
    // column of the current charge row, and one of its charge.
    void apriSpese();
    Variant rigaSpesa(const char *colonna) const;
    Variant datoSpesa(const char *colonna) const;
    bool LetturaTestata(Corsa &c);
    void LetturaBolli(Corsa &c);
    bool LetturaDettagli(Corsa &c, bool pbCalcRitAcc);
    // Whether the document has lines of any kind (the lines statement with levels sees only
    // the valued ones).
    bool HaRighe() const;
    void LetturaSpese(Corsa &c, bool pbCalcRitAcc);
    void CalcScontoPagam(const QString &psPrezziIvati, int piNumDec);
    void CalcIva(const QString &psPrezziIvati, int piNumDec);
    void RipartizioneIvaSpese(Corsa &c);
    void RitenutaECassa(Corsa &c, double pdPercRitAcc);
    void CalcoloTotali(Corsa &c);
    void CalcoloBolli(Corsa &c);
    void ParteFinale();
    void postaSpesa(const QString &chiave, bool daRipartire, const QString &conto, const QString &rifStampa,
                    ImportoIva dove, Currency valore);
    void aggiungiIvaDaTabIva(const QString &chiave, const QString &chiaveRs, const QString &prefisso,
                             bool daRipartire);

    std::unique_ptr<scDbRs> moRs;
    QString msRsTesta, msRsDett, msRsSpese, msRsBolli;
    int16_t miAnno = 0;
    int32_t mlNumRif = 0;
    bool mbGesTaglie = false;
    QString msFase;
    QString msRegimeMargine;
    bool mbScoPagSuDett = false;
    std::vector<double> madSpeseScad;
    std::vector<double> madMerceSco = std::vector<double>(1, 0.0);
};
