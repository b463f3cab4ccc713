// An order staged for the line step: a customer order of 2024 with an article line, a
// description line and (with size levels) a line with two levels, the article's commitments as
// the order books them, the delivery note its lines go into with its lock and journal row, the
// order's lock, and the run's saved parameters. The step is driven as the recovery window
// drives it: parameters, order and document re-read, one line step, charges and state, closing.
#pragma once

#include "commitments/impegni.h"
#include "eva_prova.h"
#include "startup/avvio_globali.h"
#include "platform/utillib.h"
#include "support/interruzioni.h"

struct CasoRighe {
    bool manuale = false;
    bool livelli = false;
    bool soloASaldo = false;
    bool corrisp = false;  // a counter sale: a stock movement instead of the delivery note
    bool unGruppo = false;  // the sized article has one size group: its levels' Livello2 is empty
    // The second level of the sized article's rows (written "#", then made empty), and of its
    // progressives.
    const char *livello2() const { return unGruppo ? "#" : "U"; }
    const char *livello2Prog() const { return unGruppo ? "~ç~" : "U"; }
    const char *nome() const
    {
        if (unGruppo)
            return manuale ? "manuale con livelli di un gruppo" : "automatica con livelli di un gruppo";
        if (corrisp)
            return manuale ? (livelli ? "corrispettivo manuale con livelli" : "corrispettivo manuale senza livelli")
                           : (livelli ? "corrispettivo automatico con livelli" : "corrispettivo automatico senza livelli");
        if (soloASaldo)
            return manuale ? "solo a saldo manuale" : "solo a saldo automatica";
        return manuale ? (livelli ? "manuale con livelli" : "manuale senza livelli")
                       : (livelli ? "automatica con livelli" : "automatica senza livelli");
    }
};

class RigheDb : public EvaPassi {
protected:
    // The lookup library reads the company through connection `c`.
    void legaAiuto(const QString &c)
    {
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, c, DbConn.DbDao(c), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    // The masters of the company (on the connection `nome` stands for).
    void datiDitta()
    {
        inserisci("Monete", {{"Moneta", "Euro"}, {"NumDec", int16_t(2)}, {"NumDecGest", int16_t(4)}});
        iva("22", 22, "", "S");
        inserisci("PagTipi", {{"PagTipo", "RD"}, {"TipoEffetto", "0"}, {"AddBolli", "N"}});
        inserisci("Pagamenti", {{"Pagamento", "RD"}, {"PagTipo", "RD"}, {"NumScad", int16_t(1)}});
        inserisci("FattDocumenti", {{"FattDocumento", "BV"}, {"Tipo", "B"}, {"Segno", "+"}});
        inserisci("FattDocumenti", {{"FattDocumento", "OV"}, {"Tipo", "O"}, {"FattDocEvasione", "BV"}, {"RiepDoc", "OrdV"}});
        inserisci("PianoConti", {{"Gruppo", "01"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Cliente"},
                                 {"Bolli", "N"}, {"StRifOrd", "S"}});
        inserisci("Articoli", {{"Articolo", "ART"}, {"ArtMag", "S"}, {"PezziPerConf", 5.0}});
        inserisci("Articoli", {{"Articolo", "TAG"}, {"ArtMag", "S"}, {"LivGruppo1", "TG"}});
    }
    // A fresh company database of the test's own, with the masters above.
    void nuovaDitta(bool conDati = true)
    {
        db = std::make_unique<DatabaseProva>(GetParam());
        nome = gsNomeConn = db->apri();
        legaAiuto(nome);
        if (conDati)
            datiDitta();
    }
    void prog(const char *art, const char *l1, const char *l2, double qta, double euro)
    {
        inserisci("ArticoliProg", {{"Anno", int16_t(2024)}, {"Magazzino", "M1"}, {"Articolo", art}, {"Livello1", l1},
                                   {"Livello2", l2}, {"QtaImpCli", qta}, {"ValImpCli", euro}, {"ValImpCliLire", 2 * euro}});
    }
    void livello(int32_t rig, const char *l1, double qta, double val, const char *l2 = "U")
    {
        inserisci("OrdVenLiv", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig}, {"Livello1", l1},
                                {"Livello2", l2}, {"FatCon", 1.0}, {"Qta", qta}, {"QtaEvasa", 0.0},
                                {"ValUnitario", 10.0}, {"ValTotale", val}, {"ValEuro", val}, {"ValLire", 2 * val}});
    }
    void selezione(int32_t rig, const char *l1, double qta, const char *saldo = "N", const char *l2 = "U")
    {
        inserisci("OrdVenEvaDett", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"RigLiv", rig},
                                    {"Livello1", l1}, {"Livello2", *l1 == '-' ? "-" : l2}, {"Selez", "S"},
                                    {"QtaDaEva", qta}, {"ASaldo", saldo}});
    }
    // The empty second levels written as "#" (a row written through a literal would hold Null,
    // which the key refuses) made the empty text they stand for.
    void vuotiDiSecondoLivello()
    {
        for (const char *t : {"OrdVenLiv", "OrdVenEvaDett"})
            esegui(QStringLiteral("UPDATE %1 SET Livello2 = '' WHERE Livello2 = '#'").arg(QLatin1String(t)));
    }
    // Order 1 of mario's run, its commitments, delivery note 1 (none for a settle-only run).
    void stagia(const CasoRighe &c)
    {
        imposta(QStringLiteral("Mag.GesTaglie"), c.livelli ? QStringLiteral("S") : QStringLiteral("N"));
        menu.impostaPersonale(QStringLiteral("Ordini"), QStringLiteral("RigDescrEva"), QStringLiteral("P;Saldato;Residuo"));
        ordine(1, {{"MagazzProv", "M1"}, {"PrezziIvati", "N"}, {"OrdAperto", "N"}});
        rigaOrdine(1, 1, {{"Colli", int16_t(2)}, {"ValUnitario", 10.0}, {"ValTotale", 100.0}, {"ValEuro", 100.0},
                          {"ValLire", 200.0}, {"UM", "PZ"}, {"FatCon", 1.0}});
        rigaOrdine(1, 2, {{"TipoRiga", "D"}, {"Articolo", Variant::null()}, {"Qta", 0.0}, {"Descrizione", "Nota"}});
        prog("ART", "~ç~", "~ç~", 10, 100);
        if (c.livelli) {
            rigaOrdine(1, 3, {{"Articolo", "TAG"}, {"ValUnitario", 10.0}, {"ValTotale", 100.0}, {"ValEuro", 100.0},
                              {"ValLire", 200.0}, {"FatCon", 1.0}});
            livello(3, "S", 4, 40, c.livello2());
            livello(3, "M", 6, 60, c.livello2());
            vuotiDiSecondoLivello();
            prog("TAG", "S", c.livello2Prog(), 4, 40);
            prog("TAG", "M", c.livello2Prog(), 6, 60);
        }
        if (c.manuale) {
            inserisci("OrdVenEvaTest", {{"Utente", "mario"}, {"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"Selez", "S"}});
            // A settle-only run closes what the user marked to settle.
            const char *saldo = c.soloASaldo ? "S" : "N";
            selezione(1, "-", 4, saldo);
            selezione(2, "-", 1, saldo);
            if (c.livelli) {
                selezione(3, "S", 4, saldo, c.livello2());
                selezione(3, "M", 2, saldo, c.livello2());
                vuotiDiSecondoLivello();
            }
        }
        lock("O", 1, "mario", {{"Stato", "0"}});
        if (c.corrisp)
            venditaBanco();
        else if (!c.soloASaldo) {
            testata("Ddt", 1, {{"FattDocumento", "BV"}});
            lock("D", 1, "mario", {{"PadreTipo", "O"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", int32_t(1)}});
            giornale(1, "mario");
        }
        scEvaOrdVen s;
        s.oiAnno = 2024;
        s.osFattDocOrd = QStringLiteral("OV");
        s.osTipoDocEva = QStringLiteral("BV");
        s.obEvasManule = c.manuale;
        s.obSoloASaldo = c.soloASaldo;
        s.obEvACorrisp = c.corrisp;
        s.otDataEvasione = VbDate::fromYmd(2024, 3, 10);
        ASSERT_TRUE(s.LeggiComuniOK(false));
    }
    // The counter-sale causal of the order type, unloading the customer's goods, and the stock
    // year the movement falls in.
    void venditaBanco()
    {
        causaleCorrispettivo();
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    }

    // Order 1, after stagia, priced VAT-inclusive (VAT type "1") in `moneta`: "Euro" at the rate
    // 1, or "USD" (outside the EEC) at the order's own 1.3, its Euro and Lira values at that
    // rate, sold at the run's rate `cambioRun` (saved with the run's parameters). Its commitments
    // are posted afresh from these figures, as the order posting books them.    // The Lire are kept to two decimals, so that their VAT is taken off by rounding, as the
    // recompute does.
    void ivatoInMoneta(const CasoRighe &c, const char *moneta, double cambioRun)
    {
        giNumDecLire = 2;
        const bool usd = QLatin1String(moneta) == QLatin1String("USD");
        esegui(QStringLiteral("UPDATE TabIva SET TipoIva = '1' WHERE Iva = '22'"));
        esegui(QStringLiteral("UPDATE OrdVenTest SET PrezziIvati = 'S', Moneta = '%1', Cambio = %2")
                   .arg(QLatin1String(moneta), QLatin1String(usd ? "1.3" : "1")));
        if (usd) {
            inserisci("Monete", {{"Moneta", "USD"}, {"NumDec", int16_t(2)}, {"NumDecGest", int16_t(4)},
                                 {"Operatore", "/"}, {"Cee", "N"}});
            // 100 / 1.3 = 76.92 for line 1 and the sized line 3, 30.77 and 46.15 for its levels
            // of 40 and 60; the Lire about those at the fixed rate 1936.27.
            esegui(QStringLiteral("UPDATE OrdVenDett SET ValEuro = 76.92, ValLire = 148938 WHERE RigLiv = 1"));
            esegui(QStringLiteral("UPDATE OrdVenDett SET ValEuro = 76.92, ValLire = 148937.84 WHERE RigLiv = 3"));
            esegui(QStringLiteral("UPDATE OrdVenLiv SET ValEuro = 30.77, ValLire = 59578.94 WHERE Livello1 = 'S'"));
            esegui(QStringLiteral("UPDATE OrdVenLiv SET ValEuro = 46.15, ValLire = 89358.9 WHERE Livello1 = 'M'"));
            esegui(QStringLiteral("DELETE FROM AppoggioTemp"));
            scEvaOrdVen s;
            s.oiAnno = 2024;
            s.osFattDocOrd = QStringLiteral("OV");
            s.osTipoDocEva = QStringLiteral("BV");
            s.obEvasManule = c.manuale;
            s.obEvACorrisp = c.corrisp;
            s.otDataEvasione = VbDate::fromYmd(2024, 3, 10);
            s.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(cambioRun));
            ASSERT_TRUE(s.LeggiComuniOK(false));
        }
        impegniDaCapo();
    }
    // Order 1's commitments posted afresh from its rows as they now stand.
    void impegniDaCapo()
    {
        esegui(QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = 0, ValImpCli = 0, ValImpCliLire = 0"));
        ImpostaTabelleOrdiniVendita();
        scDbRs rs;
        QString tes;
        for (const char *tipo : {"L", "D"}) {
            QString righe;
            int16_t errore = -2;
            ASSERT_EQ(AggiornaImpegni(2024, 1, rs, QLatin1String(tipo), false, tes, righe, false, QStringLiteral("0"), errore),
                      0);
        }
        rs.ChiudiTutti();
    }

    // One step on order 1 as the recovery window drives it (pbRipri False: the run's own step).
    // Answers pbEsci.
    bool passo(const CasoRighe &c, bool ripri, scEvaOrdVen *motore = nullptr)
    {
        scEvaOrdVen proprio;
        scEvaOrdVen &e = motore ? *motore : proprio;
        bool esci = false;
        if (c.corrisp) {
            if (ripri)
                return !e.RiprendiEvasioneCorrisp(QStringLiteral("mario"), 2024, 1) || e.miNumErrori > 0;
            e.LeggiComuniOK(true, Variant("mario"));
            QString errori;
            e.RileggiDocEOrd(2024, 1, 0, 0, errori, QStringLiteral("mario"));
            e.LeggiValTestOrd(esci);
            QString errore;
            e.LetCtrFatDocOrdErr(errore);
            if (!esci)
                e.EvadeDettCorrisp(esci, false);
            e.PostEvasioneDett(0, esci);
            e.FineEvasione(esci);
            return esci;
        }
        e.LeggiComuniOK(true, Variant("mario"));
        QString errori;
        e.RileggiDocEOrd(2024, 1, c.soloASaldo ? int16_t(0) : int16_t(2024), c.soloASaldo ? 0 : 1, errori,
                         QStringLiteral("mario"));
        e.LeggiValTestOrd(esci);
        QString errore;
        e.LetCtrFatDocOrdErr(errore);
        int16_t righe = 0;
        if (!esci) {
            if (c.soloASaldo)
                e.EvadeDettSoloASaldo(esci);
            else
                e.EvadoOrdDett(esci, righe, ripri);
        }
        e.PostEvasioneDett(righe, esci);
        e.FineEvasione(esci);
        return esci;
    }

    // The run's step stopped before its first line (the lines taken, the reference rows written).
    void passoFermo(const CasoRighe &c)
    {
        scEvaOrdVen e;
        bool esci = false;
        e.LeggiComuniOK(true, Variant("mario"));
        QString errori;
        e.RileggiDocEOrd(2024, 1, 2024, 1, errori, QStringLiteral("mario"));
        e.LeggiValTestOrd(esci);
        QString errore;
        e.LetCtrFatDocOrdErr(errore);
        int16_t righe = 0;
        esci = true;
        e.EvadoOrdDett(esci, righe, false);
        goRsLock.reset();
        (void)c;
    }
    Variant campo(const QString &sql) { return valore(sql, QStringLiteral("V")); }

    // What the recovery does once the order's own step is over (its lock gone): the run's
    // documents closed and its saved parameters dropped.
    void chiusura()
    {
        scEvaOrdVen e;
        bool esci = false;
        e.LeggiComuniOK(true, Variant("mario"));
        QString errori;
        e.RileggiDocEOrd(2024, 1, 0, 0, errori, QStringLiteral("mario"));
        e.FineEvasione(esci);
    }

public:
    // What the step leaves: document lines and levels, order lines, levels and state, totals.
    static QStringList foto(const QString &c)
    {
        const auto t = [](const char *col) {
            return QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(60)), '-')").arg(QLatin1String(col));
        };
        const auto unisci = [&](std::initializer_list<const char *> cols) {
            QStringList p;
            for (const char *col : cols)
                p << t(col);
            return p.join(QStringLiteral(" || ' ' || "));
        };
        QStringList f;
        f << RigheQuery(c, QStringLiteral("SELECT 'doc ' || ") +
                               unisci({"RigDet", "RigLiv", "TipoRiga", "Articolo", "Qta", "QtaProv", "ValTotale", "ValEuro",
                                       "Colli", "NotaSopra", "RigaRifProv"}) +
                               QStringLiteral(" FROM DdtDett ORDER BY RigLiv"));
        f << RigheQuery(c, QStringLiteral("SELECT 'liv ' || ") +
                               unisci({"RigLiv", "Livello1", "Qta", "QtaProv", "ValTotale", "ValEuro", "FlagStato"}) +
                               QStringLiteral(" FROM DdtLiv ORDER BY RigLiv, Livello1"));
        f << RigheQuery(c, QStringLiteral("SELECT 'ord ' || ") + unisci({"RigLiv", "QtaEvasa", "StatoRiga", "FlagStato"}) +
                               QStringLiteral(" FROM OrdVenDett ORDER BY RigLiv"));
        f << RigheQuery(c, QStringLiteral("SELECT 'ordliv ' || ") +
                               unisci({"RigLiv", "Livello1", "QtaEvasa", "StatoRiga", "FlagStato"}) +
                               QStringLiteral(" FROM OrdVenLiv ORDER BY RigLiv, Livello1"));
        f << RigheQuery(c, QStringLiteral("SELECT 'test ' || ") + unisci({"Stato"}) + QStringLiteral(" FROM OrdVenTest"));
        f << RigheQuery(c, QStringLiteral("SELECT 'ddt ' || ") + unisci({"TotMerce"}) + QStringLiteral(" FROM DdtTest"));
        f << RigheQuery(c, QStringLiteral("SELECT 'mov ' || ") + unisci({"Anno", "NumReg", "MagCausale", "MagazzinoDest"}) +
                               QStringLiteral(" FROM MovMagTes ORDER BY Anno, NumReg"));
        f << RigheQuery(c, QStringLiteral("SELECT 'movdett ' || ") +
                               unisci({"RigReg", "RigLiv", "RigDoc", "Articolo", "Qta", "QtaAggMag", "ValUnitario",
                                       "ValTotale", "ValEuro", "TipoProv", "RigaRifProv"}) +
                               QStringLiteral(" FROM MovMagDett ORDER BY RigLiv"));
        f << RigheQuery(c, QStringLiteral("SELECT 'movliv ' || ") +
                               unisci({"RigLiv", "Livello1", "Qta", "QtaAggMag", "ValTotale", "ValEuro"}) +
                               QStringLiteral(" FROM MovMagLiv ORDER BY RigLiv, Livello1"));
        f << RigheQuery(c, QStringLiteral("SELECT 'prog ' || ") +
                               unisci({"Articolo", "Magazzino", "Livello1", "QtaCarico", "QtaScarico", "ProgrQta1"}) +
                               QStringLiteral(" FROM ArticoliProg WHERE QtaCarico <> 0 OR QtaScarico <> 0 OR "
                                              "ProgrQta1 <> 0 ORDER BY Articolo, Magazzino, Livello1"));
        return f;
    }
};
