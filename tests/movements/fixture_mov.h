// A company database with what stock movement posting reads: currencies, articles, causals
// and movement headers, rows staged or stored, and readers of the progressives and costs.
#pragma once

#include <QString>
#include <functional>

#include "common/db_comune.h"
#include "movements/errore_riga.h"
#include "movements/posta_riga.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

struct Causale {
    explicit Causale(QString c, QString cs = QStringLiteral("C"), QString sg = QStringLiteral("+"), QString tm = QStringLiteral("N"))
        : codice(std::move(c)), carScar(std::move(cs)), segno(std::move(sg)), tipoMov(std::move(tm))
    {
    }
    QString codice;
    QString carScar;
    QString segno;
    QString tipoMov;
    QString qualeProgr = QStringLiteral("0");
    QString prov = QStringLiteral("F");
    QString dest = QStringLiteral("M");
    QString valorizz = QStringLiteral("N");
    QString aggMedioPon = QStringLiteral("S");
    QString aggCostoUlt = QStringLiteral("S");
    QString aggMedioCar = QStringLiteral("S");
    QString acqVen = QStringLiteral("A");
    QString ripartSpese;
};

struct RigaMov {
    int rigLiv = 1;
    QString articolo = QStringLiteral("A1");
    double qta = 10;
    double valEuro = 50;   // ValTotale and ValEuro
    double valUnit = 5;    // in the movement's currency (Euro)
    QString listDaAgg;
    QString listDaAggClie;
};

class FixtureMov : public DbComune {
protected:
    void SetUp() override;
    void TearDown() override;
    // The company rows every movement test starts from (currencies, VAT, article A1), on the
    // connection `nome`.
    void datiDitta();

    void causale(const Causale &c);
    void articolo(const QString &codice, const QString &livGruppo1 = {}, const QString &flagLivLis = QStringLiteral("0"),
                  double maggior = 0, const QString &iva = {});
    // A header in MovMagTes: the movement's year is that of its date.
    void testata(int numReg, const QString &causale, const VbDate &data, double spese = 0, int anno = 2024);
    // A detail row (and its level rows, given as level pairs with their quantity) in staging.
    void rigaApp(int numReg, const RigaMov &r, int anno = 2024);
    void livelloApp(int numReg, int rigLiv, const QString &l1, const QString &l2, double qta, double valEuro,
                    int anno = 2024);

    // Posts (or undoes, operation "D") every row of a kind of a movement, one transaction per
    // row, as the posting loops do; `daApp` reads the staging tables.
    void posta(int numReg, const QString &operazione, bool daApp, const QString &tipo = QStringLiteral("D"),
               int anno = 2024);
    // Copies the staged rows of a movement into the real tables (as a save moves them).
    void sposta(int numReg);

    double prog(const QString &col, const QString &mag = QStringLiteral("M1"), const QString &art = QStringLiteral("A1"),
                const QString &l1 = QStringLiteral("~ç~"), const QString &l2 = QStringLiteral("~ç~"), int anno = 2024);
    Variant progVal(const QString &col, const QString &mag = QStringLiteral("M1"), const QString &art = QStringLiteral("A1"),
                    const QString &l1 = QStringLiteral("~ç~"), const QString &l2 = QStringLiteral("~ç~"), int anno = 2024);
    double costo(const QString &col, const QString &art = QStringLiteral("A1"), int anno = 2024,
                 const QString &l1 = QStringLiteral("~ç~"), const QString &l2 = QStringLiteral("~ç~"));
    Variant costoVal(const QString &col, const QString &art = QStringLiteral("A1"), int anno = 2024,
                     const QString &l1 = QStringLiteral("~ç~"), const QString &l2 = QStringLiteral("~ç~"));
    // The first value of a query.
    Variant valore(const QString &sql);

    std::vector<DatiErrAggMov> errori;  // posting error windows shown
};
