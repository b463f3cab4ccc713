// Posting of one stock-movement row to the article data, and its undo: the row queries of a
// movement, the dispatcher that decides whether a row touches stock, the stock progressives
// (ArticoliProg), the article costs (ArticoliCosti), the price lists repriced from a new last
// cost and the share of the header's expenses that falls on one unit of a row.
//
// Everything here runs inside the one transaction the caller holds for the row; failures are
// raised to the caller, whose loop rolls the row back and retries or reports it.
#pragma once

#include <QString>
#include <cstdint>

#include "common/articoli.h"
#include "platform/db/dbrs.h"
#include "platform/variant.h"

// Row posting values: set by AggRigaMovimento for the row being posted, read by the stock
// progressives and the costs. One row at a time.
extern double gdQtaMov;          // the row's stock-unit quantity, rounded to quantity decimals
extern double gdValLireMov;      // the row's value in Lire
extern double gdValEuroMov;      // the row's value in Euro
extern double gdValUnitLireMov;  // Lira value of one stock unit
extern double gdValUnitEuroMov;  // Euro value of one stock unit
// The initial stock an initial-stock row replaced (its undo: minus the stock it puts back), for
// the load-average accumulators of the costs.
extern double gdQtaInizPrec;
extern double gdValInizPrec;
extern double gdValInizLirePrec;

// The movement's rows of one kind ("D" detail, any other text level rows) joined with the
// article data the posting needs; tabDett/tabLiv name the real or the staging pair.
Variant PrepSqlRigheMov(int16_t anno, int32_t numReg, const QString &tipo, const QString &tabDett,
                        const QString &tabLiv);
// An empty recordset of the detail (kind "D") or level table, to receive copied rows.
QString PrepSqlVuotoMov(const QString &tipo, const QString &tabDett, const QString &tabLiv);
// Opens the movement header joined with its causal under a new key when `chiaveTes` is blank;
// 0, or the error number after showing the error.
Variant ApriTestMov(int16_t anno, int32_t numReg, scDbRs &rs, QString &chiaveTes);

// What the posting of a row reads from the movement's header and causal, the company's
// settings and the header's currency. It is the same for every row of a movement (the header's
// recordset is not read again while its rows are posted), so the loops over the rows read it
// once. The currency is read at the first row that converts a unit value.
class DatiTestataMov {
public:
    DatiTestataMov(scDbRs &rs, const QString &chiaveTes);

    QString tipoMov;
    bool tipoMovNullo = false;
    QString carScar;
    bool carScarNullo = false;
    QString segno;
    QString qualeProgrQta;  // as text, trimmed: names the progressive column
    int qualeProg = 0;      // the number that text stands for
    int qualeRiga = 0;      // the stored value as a number
    bool aggMedioCar = false;
    bool aggMedioPon = false;
    bool aggCostoUlt = false;
    bool provM = false;
    bool destM = false;
    bool forAb = false;  // the supplier is on either side
    Variant valorizzScarico;
    QString acqVen;
    QString ripartSpese;
    QString magazzinoProv;
    QString magazzinoDest;
    int16_t anno = 0;
    Variant dataReg;
    QString moneta;
    Variant cambio;
    double importoSpese = 0;
    Variant gruppoCliFor;
    Variant mastroCliFor;
    Variant contoCliFor;
    bool gesTaglie = false;

    // The operator of the header's currency.
    const QString &operatoreMoneta();

private:
    bool m_monetaLetta = false;
    QString m_operatore;
};

// Posts ("A") or takes back ("D") the current row of `chiaveRighe`. `daApp`: the rows are read
// from the staging tables. `baseRipart`/`modoRipart`: the movement total and expense mode of
// the expense share (-1 and "" on an undo).
void AggRigaMovimento(const QString &operazione, bool daApp, scDbRs &rs, const QString &chiaveTes,
                      const QString &chiaveRighe, const QString &tipoRiga, double &baseRipart, QString &modoRipart);
// The same with the header's values already read (`dati`, built on the same header).
void AggRigaMovimento(const QString &operazione, bool daApp, scDbRs &rs, const QString &chiaveTes,
                      const QString &chiaveRighe, const QString &tipoRiga, double &baseRipart, QString &modoRipart,
                      DatiTestataMov &dati);

// Posts the row to the progressives of one warehouse (`inverso`: the destination of a
// transfer, in the opposite sense). Hands back the key of the progressives recordset it
// opened, the stock change and the load-average direction. Always 0.
int AggArticoliProg(const QString &magazzino, bool inverso, const QString &modo, scDbRs &rs,
                    const DatiTestataMov &dati, const QString &chiaveRiga, const QString &tipoRiga,
                    const QString &tabRiga, QString &chiaveProg, const QString &chiaveCosti, double &variazione,
                    int &direzioneMedia);

// Posts the row to the article's cost row of the year (the recordset under `chiaveCosti`).
void AggArticoliCosti(const QString &operazione, scDbRs &rs, const QString &chiaveTes, const DatiTestataMov &dati,
                      const QString &chiaveRiga,
                      const QString &tipoRiga, const QString &tabRiga, const QString &chiaveCosti,
                      double variazione, int direzioneMedia, double totaleRipart, const QString &modoRipart);

// Reprices an article in a price list from its unit cost (markups in `ordineMaggior`, "A" the
// article's, any other character the account's). The levels are given as read; the price-list
// row is stored and looked up under their price-list form (ValLivello). Never raises: a failure is reported to the
// user once the caller's transaction has ended (see MostraAvvisiListino).
void AggListino(const QString &articolo, const QString &livello1, const QString &livello2, const QString &listino,
                const VbDate &dataReg, double costoEuro, double costoLire, const QString &sconto,
                const QString &scoSomSost, const QString &ordineMaggior, const QString &gruppo,
                const QString &mastro, const QString &conto);
// Shows the price-list failures noted while a transaction was open; the posting loops call it
// after each row's commit or rollback.
void MostraAvvisiListino();

// The expense share of one unit of a row.
double QuotaSpese(const QString &base, double importo, double totale, const QString &modo, double qta,
                  double valore, double costoUnit);

// The levels a progressive or cost row is looked up and created under: "~ç~" unless the company
// manages levels and the level applies (LivelliArticolo).
using LivelliRiga = CoppiaLivelli;
LivelliRiga LivelliDaCercare(int numLivelli, const Variant &livello1, const Variant &livello2, bool noLivelli,
                             bool forza);
// The same with the company's level setting ("Mag.GesTaglie" is "S") already read.
LivelliRiga LivelliDaCercare(bool gesTaglie, int numLivelli, const Variant &livello1, const Variant &livello2,
                             bool noLivelli, bool forza);
