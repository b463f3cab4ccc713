// Kits (articles with a bill of materials, bills in use, the order causal with a components
// causal): a fulfilment run moves the components' commitments with the kit line, so that after
// every run, whatever the run did to the line (taken for part, settled, closed with nothing to
// deliver, picked again after being closed by hand, sold over the counter), the components hold
// what the recompute gives for the line's open remainder, on their rows without levels only.
#include "orderload/impegni_ricalcolati.h"
#include "run_interrotto.h"
#include "support/scelta_aperti.h"

namespace distinta_base {

using run_interrotto::ApriAiuto;

// CALZE3 = 3 CINTURA + 1.5 KITB, KITB = 0.333 SCARPA; KIT1 = 2 CINTURA. SCARPA has sizes: its
// rows of sizes 40 and 41 hold stock and no commitment.
const char *const kAnagraficaKit[] = {
    "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('CALZE3', 'PZ', 'S', '1')",
    "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KIT1', 'PZ', 'S', '1')",
    "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KITB', 'PZ', 'S', '2')",
    "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('CINTURA', 'PZ', 'S', 'N')",
    "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase, LivGruppo1) VALUES ('SCARPA', 'PZ', 'S', 'N', 'TG')",
    "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('CALZE3', 'CINTURA', 'PZ', 3)",
    "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('CALZE3', 'KITB', 'PZ', 1.5)",
    "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITB', 'SCARPA', 'PZ', 0.333)",
    "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KIT1', 'CINTURA', 'PZ', 2)",
    "UPDATE MagCausali SET MagCausaleDiBa = 'DIBA' WHERE MagCausale = 'VEN'",
    "UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'OV'",
    "INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, ValorizzScarico, "
    "AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('VC', 'S', '-', 'N', '0', 'M', 'C', 'N', 'N', 'N', 'N', 'V')",
};

// What one run is: a pick of order 4's kit line (quantity, "a saldo"), or an automatic run of
// order 4; into a delivery note, or sold over the counter; or the pick closed without goods.
enum class Run { Scelta, Automatica, SoloASaldo };

struct Passo {
    Run run;
    double qta;
    bool aSaldo;
    double kit, cintura, scarpa;  // committed after the run (the kit in M1, its components in their warehouse)
};

struct Caso {
    const char *nome, *articolo;
    const char *magComp;  // the components' warehouse; nullptr: the order's (M1)
    double evasa;         // fulfilled before the runs
    bool chiusa;          // closed by hand before the runs
    bool banco;           // sold over the counter
    double kit, cintura, scarpa;  // committed before the runs
    std::vector<Passo> passi;
};

// With the settings a counter sale needs.
class DistintaBase : public run_interrotto::BaseCorrisp {
protected:
    void SetUp() override
    {
        BaseCorrisp::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.InstDiBa"), QStringLiteral("S"));
        giNumDecQtaArr = 3;
        ApriAiuto(nome);
        run_completo::Anagrafiche(nome);
    }
    void TearDown() override
    {
        giNumDecQtaArr = 0;
        BaseCorrisp::TearDown();
    }

    // The whole-run company, the kits, and order 4 (grouped like order 1) with one line of 10 of
    // the case's kit at 5.00, `evasa` of it fulfilled, closed when `chiusa`; its commitments
    // posted as the order's save posts them.
    void azienda(const Caso &c)
    {
        const QString prima = gsNomeConn;
        gsNomeConn = nome;
        run_completo::Azienda(nome);
        for (const char *s : kAnagraficaKit)
            esegui(QLatin1String(s));
        esegui(QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar, MagScaricoComp) VALUES ('DIBA', 'S', %1)")
                   .arg(c.magComp ? QStringLiteral("'%1'").arg(QLatin1String(c.magComp)) : QStringLiteral("NULL")));
        for (const char *taglia : {"40", "41"})
            esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaCarico, "
                                  "QtaImpCli) VALUES (2024, '%1', 'SCARPA', '%2', '~ç~', 5, 0)")
                       .arg(magComp(c), QLatin1String(taglia)));
        esegui(QStringLiteral(
            "INSERT INTO OrdVenTest (Anno, NumRif, RagOrd, Pagamento, DataRif, FattDocumento, Moneta, Cambio, GruppoCli, "
            "MastroCli, ContoCli, IndSped, MagazzProv, IvaSosp, Iva, PrezziIvati, ScontoPag, Banca, Vettore, Resa, "
            "Agente1, Agente2, CIG, CUP, ScoPagSuDett, RagSoc, PercRitAcc, Interno, Tipo) SELECT Anno, 4, RagOrd, "
            "Pagamento, DataRif, FattDocumento, Moneta, Cambio, GruppoCli, MastroCli, ContoCli, IndSped, MagazzProv, "
            "IvaSosp, Iva, PrezziIvati, ScontoPag, Banca, Vettore, Resa, Agente1, Agente2, CIG, CUP, ScoPagSuDett, "
            "RagSoc, PercRitAcc, Interno, Tipo FROM OrdVenTest WHERE NumRif = 1"));
        esegui(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                              "StatoRiga, ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, "
                              "ContoVen) VALUES (2024, 4, 1, 1, 'A', '%1', '22', 10, %2, %3, 5, 50, 50, 'PZ', 1, 'N', "
                              "'04', '01', '0002')")
                   .arg(QLatin1String(c.articolo))
                   .arg(c.evasa)
                   .arg(c.chiusa ? QStringLiteral("'E'") : c.evasa > 0 ? QStringLiteral("'P'") : QStringLiteral("NULL")));
        scDbRs rs;
        QString tes, righe;
        int16_t errore = -2;
        const int32_t esito =
            AggiornaImpegni(2024, 4, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), errore);
        rs.ChiudiTutti();
        gsNomeConn = prima;
        ASSERT_EQ(esito, 0);
    }
    static QString magComp(const Caso &c) { return c.magComp ? QLatin1String(c.magComp) : QStringLiteral("M1"); }

    // A run of "mario" over order 4.
    void lancia(const Caso &c, const Passo &p)
    {
        if (p.run != Run::Automatica)
            ScegliSoloRiga(nome, QStringLiteral("mario"), FamigliaOrdVen(), 4, 1, p.qta, p.aSaldo);
        scEvaOrdVen e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocOrd = QStringLiteral("OV");
        e.obEvACorrisp = c.banco;
        if (!c.banco)
            e.osTipoDocEva = QStringLiteral("BV");
        e.obEvasManule = p.run != Run::Automatica;
        e.obSoloASaldo = p.run == Run::SoloASaldo;
        if (p.run == Run::Automatica)
            e.olNumRifDa = e.olNumRifA = 4;
        e.LanciaEvasioneOrdVen(false);
        EXPECT_EQ(e.miNumErrori, 0) << e.msErrori.toStdString();
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("rror"))) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    }

    double impegnato(const QString &mag, const char *art)
    {
        const QStringList r = run_completo::Righe(
            nome,
            QStringLiteral("SELECT QtaImpCli FROM ArticoliProg WHERE Anno = 2024 AND Magazzino = '%1' AND Articolo = '%2' "
                           "AND Livello1 = '~ç~' AND Livello2 = '~ç~'")
                .arg(mag, QLatin1String(art)),
            {"QtaImpCli"});
        return r.isEmpty() ? 0 : r.first().toDouble();
    }

    // The kit and its components as committed, against the figures worked out by hand; no
    // component's size row holds a commitment; then everything as the recompute gives it.
    void comeAtteso(const Caso &c, double kit, double cintura, double scarpa, const std::string &dopo)
    {
        EXPECT_NEAR(impegnato(QStringLiteral("M1"), c.articolo), kit, 1e-9) << dopo;
        EXPECT_NEAR(impegnato(magComp(c), "CINTURA"), cintura, 1e-9) << dopo;
        EXPECT_NEAR(impegnato(magComp(c), "SCARPA"), scarpa, 1e-9) << dopo;
        EXPECT_EQ(Conta(nome, QStringLiteral("SELECT COUNT(*) FROM ArticoliProg WHERE Articolo IN ('CINTURA', 'SCARPA', "
                                             "'KITB') AND (Livello1 <> '~ç~' OR Livello2 <> '~ç~' OR Magazzino <> '%1') AND "
                                             "QtaImpCli <> 0")
                                  .arg(magComp(c))),
                  0)
            << dopo;
        const ImpegniConfrontati r = ConfrontaConRicalcolo(nome, 2024);
        EXPECT_EQ(r.esito, 0) << dopo;
        EXPECT_EQ(r.postati.join(QLatin1Char('\n')).toStdString(), r.ricalcolati.join(QLatin1Char('\n')).toStdString())
            << dopo;
    }

    void prova(const Caso &c)
    {
        SCOPED_TRACE(c.nome);
        azienda(c);
        comeAtteso(c, c.kit, c.cintura, c.scarpa, "before the runs");
        int n = 0;
        for (const Passo &p : c.passi) {
            lancia(c, p);
            comeAtteso(c, p.kit, p.cintura, p.scarpa, "after run " + std::to_string(++n));
        }
    }
};

// For a remainder of r kits CALZE3: CINTURA 3r, KITB 1.5r, SCARPA 0.333 x 1.5r at three
// decimals: 10 -> 30 and 4.995, 6 -> 18 and 2.997, 4 -> 12 and 1.998, 2 -> 6 and 0.999.
TEST_P(DistintaBase, NestedKitTakenForPartThenToTheEndInAnotherWarehouse)
{
    prova({"a pick for part, then an automatic run", "CALZE3", "M2", 0, false, false, 10, 30, 4.995,
           {{Run::Scelta, 4, false, 6, 18, 2.997}, {Run::Automatica, 0, false, 0, 0, 0}}});
}

TEST_P(DistintaBase, NestedKitTakenForPartInTheOrdersWarehouse)
{
    prova({"components in the order's warehouse", "CALZE3", nullptr, 0, false, false, 10, 30, 4.995,
           {{Run::Scelta, 4, false, 6, 18, 2.997}, {Run::Scelta, 2, false, 4, 12, 1.998},
            {Run::Automatica, 0, false, 0, 0, 0}}});
}

TEST_P(DistintaBase, ASettledPickReleasesTheWholeRemainder)
{
    prova({"a pick for part a saldo", "CALZE3", "M2", 0, false, false, 10, 30, 4.995,
           {{Run::Scelta, 4, true, 0, 0, 0}}});
}

TEST_P(DistintaBase, ALineClosedWithNothingToDeliverReleasesTheWholeRemainder)
{
    prova({"a line closed with nothing to deliver", "CALZE3", "M2", 4, false, false, 6, 18, 2.997,
           {{Run::Scelta, 0, true, 0, 0, 0}}});
}

// Closed without goods, a pick for part that is not "a saldo" closes the line all the same:
// the kit and its components commit nothing any more.
TEST_P(DistintaBase, APickForPartClosedWithoutGoodsReleasesTheWholeRemainder)
{
    prova({"a pick for part closed without goods", "CALZE3", "M2", 4, false, false, 6, 18, 2.997,
           {{Run::SoloASaldo, 2, false, 0, 0, 0}}});
}

TEST_P(DistintaBase, OneLevelKit)
{
    // KIT1 = 2 CINTURA: 10 -> 20, 7 -> 14.
    prova({"a one-level kit", "KIT1", "M2", 0, false, false, 10, 20, 0,
           {{Run::Scelta, 3, false, 7, 14, 0}, {Run::Automatica, 0, false, 0, 0, 0}}});
}

// A line of 10 with 2 fulfilled, closed by hand: it commits nothing, its components neither.
// Picked for 4 it is open again with 4 left, picked for 2 more it has 2 left; the automatic run
// delivers the rest. The components are put back on their rows without levels only.
TEST_P(DistintaBase, AKitLineClosedByHandAndPickedAgain)
{
    prova({"a reopened kit line", "CALZE3", "M2", 2, true, false, 0, 0, 0,
           {{Run::Scelta, 4, false, 4, 12, 1.998},
            {Run::Scelta, 2, false, 2, 6, 0.999},
            {Run::Automatica, 0, false, 0, 0, 0}}});
}

TEST_P(DistintaBase, AKitSoldOverTheCounter)
{
    prova({"a counter sale for part, then to the end", "CALZE3", "M2", 4, false, true, 6, 18, 2.997,
           {{Run::Scelta, 2, false, 4, 12, 1.998}, {Run::Automatica, 0, false, 0, 0, 0}}});
}

ORV_SU_OGNI_MOTORE(DistintaBase);

}  // namespace distinta_base
