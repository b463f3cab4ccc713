// The recompute windows driven as a user: a warehouse typed or left blank, "&Esegui" pressed;
// ArticoliProg must then hold what the open orders commit, as one set-based statement computes
// it, and nothing else may change.
#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <optional>
#include <cmath>

#include "ambiente_manutenzione.h"
#include "maintenance/frm_ricalc_ord.h"
#include "maintenance/riferimento_ordinato.h"
#include "startup/avanz_elab.h"
#include "startup/frm_in_elab.h"
#include "support/attese_server.h"
#include "support/giro_tab.h"
#include "support/interruzioni.h"

namespace {

struct Prog {
    int anno;
    const char *mag, *art, *l1, *l2;
    double qta, valLire, valEuro;
};

class RicalcOrdTest : public AmbienteManutenzione {
protected:
    std::unique_ptr<FrmRicalcOrd> f;

    void SetUp() override
    {
        AmbienteManutenzione::SetUp();
        if (!db)
            return;
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
        menu.impostaParam(QStringLiteral("Ditta.InstDiBa"), Variant(QStringLiteral("N")));
        dati();
    }
    // The company's orders and progressives, on the connection gsNomeConn.
    void dati()
    {
        for (const char *s : {
                 "INSERT INTO Magazzini (Magazzino, Descrizione) VALUES ('M1', 'Sede')",
                 "INSERT INTO Magazzini (Magazzino, Descrizione) VALUES ('M2', 'Deposito')",
                 "INSERT INTO Articoli (Articolo, ArtMag) VALUES ('A1', 'S')",
                 "INSERT INTO Articoli (Articolo, ArtMag) VALUES ('A2', 's')",
                 "INSERT INTO Articoli (Articolo, ArtMag, LivGruppo1) VALUES ('TAG', 'S', 'TG')",
                 "INSERT INTO Articoli (Articolo, ArtMag) VALUES ('NOMAG', 'N')",
                 "INSERT INTO Tabiva (Iva, Aliquota) VALUES ('22', 22)",
                 "INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('IMP', 'S')",
                 "INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('NOMOV', 'N')",
                 "INSERT INTO FattDocumenti (FattDocumento, MagCausale) VALUES ('OC', 'IMP')",
                 "INSERT INTO FattDocumenti (FattDocumento, MagCausale) VALUES ('ON', 'NOMOV')",
             })
            sql(s);
        // Sales orders. 1: open, a plain line, a partly fulfilled line with a factor, a
        // description line and a line of an article kept out of stock.
        testata("OrdVenTest", 2024, 1, nullptr, "M1");
        riga("OrdVenDett", 2024, 1, 1, "A1", 10, 0, 0, 1000, 10.5);
        riga("OrdVenDett", 2024, 1, 2, "A2", 10, 4, 2.5, 100000, 100);
        riga("OrdVenDett", 2024, 1, 3, nullptr, 5, 0, 0, 0, 0);
        riga("OrdVenDett", 2024, 1, 4, "NOMAG", 3, 0, 0, 30, 3);
        // 2: an order of the year before, with a fulfilled line.
        testata("OrdVenTest", 2023, 2, "P", "M1");
        riga("OrdVenDett", 2023, 2, 1, "A1", 5, 0, 0, 500, 5);
        riga("OrdVenDett", 2023, 2, 2, "A1", 100, 0, 0, 100, 100, "E");
        // 3: fulfilled; 4: a causal that moves no stock.
        testata("OrdVenTest", 2024, 3, "e", "M1");
        riga("OrdVenDett", 2024, 3, 1, "A1", 50, 0, 0, 50, 50);
        testata("OrdVenTest", 2024, 4, nullptr, "M2", "ON");
        riga("OrdVenDett", 2024, 4, 1, "A1", 9, 0, 0, 9, 9);
        // 5: prices with VAT in another warehouse.
        testata("OrdVenTest", 2024, 5, nullptr, "M2", "OC", "S");
        riga("OrdVenDett", 2024, 5, 1, "A2", 2, 0, 0, 12200, 122);
        // 6: an article with sizes: its line counts through its levels, a fulfilled level does not.
        testata("OrdVenTest", 2024, 6, nullptr, "M1");
        riga("OrdVenDett", 2024, 6, 1, "TAG", 6, 0, 0, 60, 60);
        livello("OrdVenLiv", 2024, 6, 1, "S", "ROSSO", 2, 20);
        livello("OrdVenLiv", 2024, 6, 1, "M", "BLU", 4, 40);
        livello("OrdVenLiv", 2024, 6, 1, "L", "VERDE", 1, 10, "E");
        // 7: an order of a later year counts for its year and the years after it.
        testata("OrdVenTest", 2026, 7, nullptr, "M1");
        riga("OrdVenDett", 2026, 7, 1, "A1", 7, 0, 0, 70, 7);
        // Purchase orders.
        testata("OrdAcqTes", 2024, 1, nullptr, "M1");
        riga("OrdAcqDett", 2024, 1, 1, "A1", 8, 0, 0, 800, 80);
        riga("OrdAcqDett", 2024, 1, 2, "A2", 3, 1, 0, 300, 30);

        // Progressives before the run: wrong figures of the working year, a year before it that
        // must stay, a later year, a warehouse with no orders, and the other triple.
        for (const Prog &p : {Prog{2024, "M1", "A1", "~ç~", "~ç~", 999, 9, 9}, Prog{2023, "M1", "A1", "~ç~", "~ç~", 77, 7, 7},
                              Prog{2027, "M1", "A1", "~ç~", "~ç~", 55, 5, 5}, Prog{2024, "M2", "A9", "~ç~", "~ç~", 5, 5, 5},
                              Prog{2024, "M2", "A2", "~ç~", "~ç~", 1, 1, 1}})
            sql(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaCarico, "
                               "QtaImpCli, ValImpCliLire, ValImpCli, QtaOrdFor, ValOrdForLire, ValOrdFor) VALUES (%1, "
                               "'%2', '%3', '%4', '%5', 12, %6, %7, %8, %6, %7, %8)")
                    .arg(p.anno)
                    .arg(QString::fromUtf8(p.mag), QString::fromUtf8(p.art), QString::fromUtf8(p.l1),
                         QString::fromUtf8(p.l2))
                    .arg(p.qta)
                    .arg(p.valLire)
                    .arg(p.valEuro));
    }
    void TearDown() override
    {
        f.reset();
        FrmInElab::scaricaSeCaricata();
        AmbienteManutenzione::TearDown();
    }

    void testata(const char *tab, int anno, int num, const char *stato, const char *mag, const char *doc = "OC",
                 const char *ivati = "N")
    {
        const bool acq = QString::fromLatin1(tab).startsWith(QLatin1String("OrdAcq"));
        sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, Stato, %2, FattDocumento, PrezziIvati) VALUES (%3, %4, %5, "
                           "'%6', '%7', '%8')")
                .arg(QString::fromLatin1(tab), acq ? QStringLiteral("MagazzDest") : QStringLiteral("MagazzProv"))
                .arg(anno)
                .arg(num)
                .arg(stato ? QStringLiteral("'%1'").arg(QString::fromLatin1(stato)) : QStringLiteral("NULL"),
                     QString::fromLatin1(mag), QString::fromLatin1(doc), QString::fromLatin1(ivati)));
    }
    void riga(const char *tab, int anno, int num, int rig, const char *art, double qta, double evasa, double fatCon,
              double lire, double euro, const char *stato = nullptr)
    {
        sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Articolo, Qta, QtaEvasa, FatCon, ValLire, ValEuro, "
                           "StatoRiga, Iva) VALUES (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, '22')")
                .arg(QString::fromLatin1(tab))
                .arg(anno)
                .arg(num)
                .arg(rig)
                .arg(art ? QStringLiteral("'%1'").arg(QString::fromLatin1(art)) : QStringLiteral("NULL"))
                .arg(qta)
                .arg(evasa)
                .arg(fatCon)
                .arg(lire)
                .arg(euro)
                .arg(stato ? QStringLiteral("'%1'").arg(QString::fromLatin1(stato)) : QStringLiteral("NULL")));
    }
    void livello(const char *tab, int anno, int num, int rig, const char *l1, const char *l2, double qta, double euro,
                 const char *stato = nullptr)
    {
        sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2, Qta, ValLire, ValEuro, StatoRiga) "
                           "VALUES (%2, %3, %4, '%5', '%6', %7, %8, %8, %9)")
                .arg(QString::fromLatin1(tab))
                .arg(anno)
                .arg(num)
                .arg(rig)
                .arg(QString::fromLatin1(l1), QString::fromLatin1(l2))
                .arg(qta)
                .arg(euro)
                .arg(stato ? QStringLiteral("'%1'").arg(QString::fromLatin1(stato)) : QStringLiteral("NULL")));
    }

    // Bills of materials in use, and sales order 8 with a line of the kit KIT, whose two C1 each
    // are committed in warehouse M2.
    void distinta()
    {
        menu.impostaParam(QStringLiteral("Ditta.InstDiBa"), Variant(QStringLiteral("S")));
        for (const char *s : {
                 "INSERT INTO Articoli (Articolo, ArtMag, DistBase, ArtUM) VALUES ('KIT', 'S', '1', 'PZ')",
                 "INSERT INTO Articoli (Articolo, ArtMag, ArtUM) VALUES ('C1', 'S', 'PZ')",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KIT', 'C1', 'PZ', 2)",
                 "INSERT INTO MagCausali (MagCausale, CarScar, MagCausaleDiBa) VALUES ('IMPB', 'S', 'SCB')",
                 "INSERT INTO MagCausali (MagCausale, CarScar, MagScaricoComp) VALUES ('SCB', 'S', 'M2')",
                 "INSERT INTO FattDocumenti (FattDocumento, MagCausale) VALUES ('OB', 'IMPB')",
             })
            sql(s);
        testata("OrdVenTest", 2024, 8, nullptr, "M1", "OB");
        riga("OrdVenDett", 2024, 8, 1, "KIT", 3, 0, 0, 300, 30);
    }

    FrmRicalcOrd &apri(bool fornitori)
    {
        f.reset(fornitori ? new FrmRicalcAcq : new FrmRicalcOrd);
        f->Load();
        mostra(f.get());
        EXPECT_EQ(f->oiLoadOk, 1);
        return *f;
    }
    // What the processing window shows each time events run while the button is pressed: its
    // message, and with conteggio also its count "n di m"; each change recorded once.
    QStringList mostratiInElaborazione(const QString &pulsante, bool conteggio)
    {
        QStringList visti;
        QTimer campione;
        campione.setInterval(0);
        QObject::connect(&campione, &QTimer::timeout, [&] {
            const FrmInElab *w = FrmInElab::istanzaSeCaricata();
            if (!w || !w->isVisible())
                return;
            QString t = w->LabMsgElab->text();
            if (conteggio)
                t += QStringLiteral(" | ") + w->LabFatti->text() + QStringLiteral(" di ") + w->labDaFare->text();
            if (visti.isEmpty() || visti.last() != t)
                visti << t;
        });
        campione.start();
        premi(f.get(), pulsante);
        return visti;
    }
    void esegui(bool fornitori, const QString &magazzino = QString())
    {
        apri(fornitori);
        if (!magazzino.isNull())
            scrivi(f.get(), 20, magazzino);
        premi(f.get(), QStringLiteral("ComEsegui"));
    }

    // Every progressive row: "year|warehouse|article|l1|l2" -> quantity, Lira and Euro values.
    QHash<QString, TotaleRiferimento> progressivi(bool fornitori)
    {
        const QString c = fornitori ? QStringLiteral("QtaOrdFor, ValOrdForLire, ValOrdFor")
                                    : QStringLiteral("QtaImpCli, ValImpCliLire, ValImpCli");
        QHash<QString, TotaleRiferimento> out;
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("SELECT Anno, Magazzino, Articolo, Livello1, Livello2, QtaCarico, ") + c +
                                        QStringLiteral(" FROM ArticoliProg"),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const QStringList col = c.split(QStringLiteral(", "));
        while (!rs.FineRs(k)) {
            const QString chiave = rs.LeggiCampo(k, QStringLiteral("Anno")).toString() + QLatin1Char('|') +
                                   chiaveRiferimento(rs.LeggiCampo(k, QStringLiteral("Magazzino")).toString(),
                                                     rs.LeggiCampo(k, QStringLiteral("Articolo")).toString(),
                                                     rs.LeggiCampo(k, QStringLiteral("Livello1")).toString(),
                                                     rs.LeggiCampo(k, QStringLiteral("Livello2")).toString());
            out[chiave] = {UtilLib.ValDbl(rs.LeggiCampo(k, col[0])), UtilLib.ValDbl(rs.LeggiCampo(k, col[1])),
                           UtilLib.ValDbl(rs.LeggiCampo(k, col[2]))};
            EXPECT_EQ(UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("QtaCarico"))),
                      chiave.startsWith(QLatin1String("2024|m1|a1|")) || chiave.startsWith(QLatin1String("2023|")) ||
                              chiave.startsWith(QLatin1String("2027|")) || chiave.startsWith(QLatin1String("2024|m2|a"))
                          ? 12
                          : 0)
                << chiave.toStdString() << ": other columns keep their values";
            rs.ProssimoRec(k);
        }
        return out;
    }
    static QString k(int anno, const char *mag, const char *art, const char *l1 = "~ç~", const char *l2 = "~ç~")
    {
        return QString::number(anno) + QLatin1Char('|') +
               chiaveRiferimento(QString::fromUtf8(mag), QString::fromUtf8(art), QString::fromUtf8(l1),
                                 QString::fromUtf8(l2));
    }
    static void verifica(const QHash<QString, TotaleRiferimento> &attesi, const QHash<QString, TotaleRiferimento> &letti,
                         const char *caso)
    {
        EXPECT_EQ(QStringList(letti.keys()).size(), attesi.size()) << caso;
        for (auto it = attesi.begin(); it != attesi.end(); ++it) {
            ASSERT_TRUE(letti.contains(it.key())) << caso << ": no row " << it.key().toStdString();
            const TotaleRiferimento &l = letti[it.key()];
            EXPECT_NEAR(l.qta, it->qta, 1e-6) << caso << ' ' << it.key().toStdString();
            EXPECT_NEAR(l.valLire, it->valLire, 1e-6) << caso << ' ' << it.key().toStdString();
            EXPECT_NEAR(l.valEuro, it->valEuro, 1e-6) << caso << ' ' << it.key().toStdString();
        }
    }
    // The working year's rows must equal the set-based totals (zero where it has none).
    void comeRiferimento(bool fornitori, const QHash<QString, TotaleRiferimento> &letti, const char *mag = nullptr)
    {
        const auto rif = TotaliRiferimento(gsNomeConn, fornitori, 2024, giNumDecLire, giNumDecEuro);
        for (auto it = letti.begin(); it != letti.end(); ++it) {
            if (!it.key().startsWith(QLatin1String("2024|")))
                continue;
            const QString chiave = it.key().mid(5);
            if (mag && !chiave.startsWith(QString::fromLatin1(mag).toCaseFolded() + QLatin1Char('|')))
                continue;
            const TotaleRiferimento atteso = rif.value(chiave);
            EXPECT_NEAR(it->qta, atteso.qta, 1e-6) << chiave.toStdString();
            EXPECT_NEAR(it->valLire, atteso.valLire, 1e-6) << chiave.toStdString();
            EXPECT_NEAR(it->valEuro, atteso.valEuro, 1e-6) << chiave.toStdString();
        }
        for (auto it = rif.begin(); it != rif.end(); ++it) {
            if (!mag || it.key().startsWith(QString::fromLatin1(mag).toCaseFolded() + QLatin1Char('|'))) {
                EXPECT_TRUE(letti.contains(QStringLiteral("2024|") + it.key())) << it.key().toStdString();
            }
        }
    }
};

TEST_P(RicalcOrdTest, RebuildsTheCommittedQuantitiesFromTheOpenSalesOrders)
{
    const auto prima = progressivi(true);
    esegui(false);
    EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(f->isVisible()) << "a completed run closes the window";
    const auto dopo = progressivi(false);
    verifica({{k(2024, "M1", "A1"), {15, 1500, 15.5}},
              {k(2023, "M1", "A1"), {77, 7, 7}},
              {k(2027, "M1", "A1"), {7, 70, 7}},
              {k(2026, "M1", "A1"), {7, 70, 7}},
              {k(2024, "M2", "A9"), {0, 0, 0}},
              {k(2024, "M1", "A2"), {15, 60000, 60}},
              {k(2024, "M2", "A2"), {2, 10000, 100}},
              {k(2024, "M1", "TAG", "S", "ROSSO"), {2, 20, 20}},
              {k(2024, "M1", "TAG", "M", "BLU"), {4, 40, 40}}},
             dopo, "customers");
    comeRiferimento(false, dopo);
    EXPECT_EQ(progressivi(true).value(k(2024, "M1", "A1")).qta, prima.value(k(2024, "M1", "A1")).qta)
        << "the suppliers' columns are not touched";
}

// Levels as the rest of the suite stores them: the levels " M" of an order, with a second level
// empty or blanks, rebuild the row kept as " M", not the row "M" (which has no open order left and
// goes to 0); levels of blanks alone are the no-level row, made when missing.
TEST_P(RicalcOrdTest, ALevelIsRebuiltAsReadAndBlanksAloneAreNoLevel)
{
    for (const char *l1 : {" M", "M"})
        sql(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                           "ValImpCliLire, ValImpCli) VALUES (2024, 'M1', 'TAG', '%1', '~ç~', 99, 99, 99)")
                .arg(QLatin1String(l1)));
    testata("OrdVenTest", 2024, 9, nullptr, "M1");
    riga("OrdVenDett", 2024, 9, 1, "TAG", 2, 0, 0, 20, 20);
    livello("OrdVenLiv", 2024, 9, 1, " M", "", 2, 20);
    riga("OrdVenDett", 2024, 9, 2, "TAG", 3, 0, 0, 30, 30);
    livello("OrdVenLiv", 2024, 9, 2, " M", "  ", 3, 30);
    riga("OrdVenDett", 2024, 9, 3, "TAG", 4, 0, 0, 40, 40);
    livello("OrdVenLiv", 2024, 9, 3, "   ", "   ", 4, 40);
    esegui(false);
    EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
    const auto dopo = progressivi(false);
    QStringList tag;
    for (auto it = dopo.begin(); it != dopo.end(); ++it)
        if (it.key().startsWith(QLatin1String("2024|m1|tag|")))
            tag << it.key();
    tag.sort();
    EXPECT_EQ(tag, QStringList({QStringLiteral("2024|m1|tag| m|~ç~"), QStringLiteral("2024|m1|tag|m|blu"), QStringLiteral("2024|m1|tag|m|~ç~"),
                                QStringLiteral("2024|m1|tag|s|rosso"), QStringLiteral("2024|m1|tag|~ç~|~ç~")}));
    const struct {
        const char *l1, *l2;
        TotaleRiferimento atteso;
    } attesi[] = {{" M", "~ç~", {5, 50, 50}}, {"M", "~ç~", {0, 0, 0}}, {"~ç~", "~ç~", {4, 40, 40}}};
    for (const auto &a : attesi) {
        const TotaleRiferimento l = dopo.value(k(2024, "M1", "TAG", a.l1, a.l2));
        EXPECT_NEAR(l.qta, a.atteso.qta, 1e-6) << "'" << a.l1 << "'";
        EXPECT_NEAR(l.valLire, a.atteso.valLire, 1e-6) << "'" << a.l1 << "'";
        EXPECT_NEAR(l.valEuro, a.atteso.valEuro, 1e-6) << "'" << a.l1 << "'";
    }
}

TEST_P(RicalcOrdTest, ALineOfABillOfMaterialsPostsItsComponentsToTheCausalsWarehouse)
{
    distinta();
    esegui(false);
    EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
    const auto dopo = progressivi(false);
    EXPECT_EQ(dopo.value(k(2024, "M1", "KIT")).qta, 3);
    EXPECT_EQ(dopo.value(k(2024, "M1", "KIT")).valEuro, 30);
    EXPECT_EQ(dopo.value(k(2024, "M2", "C1")).qta, 6) << "the components, in the causal's warehouse";
    EXPECT_EQ(dopo.value(k(2024, "M1", "A1")).qta, 15) << "the other rows as before";
}

// A return kit line beside an ordinary one: KITB = 2 CINTURA + 0.333 MAGLIA + 2 KITC, KITC = 1.5
// CINTURA + 0.25 FELPA, components in M2, quantities at three decimals. An order of 10 KITB
// commits CINTURA 20 + 20 x 1.5 = 50, MAGLIA 3.33, FELPA 20 x 0.25 = 5; the return of -3 KITB
// takes off CINTURA 6 + 6 x 1.5 = 15, MAGLIA 0.999, FELPA 1.5: 35, 2.331 and 3.5 are left, and
// KITB itself 7 worth 70. The recompute gives that whichever order comes first and whether the
// components' rows are there before it or not, and gives it again when run a second time.
TEST_P(RicalcOrdTest, AReturnKitLineGivesOneResultWhateverTheOrderOfRowsAndWhetherTheyExist)
{
    distinta();
    sql("DELETE FROM OrdVenDett WHERE NumRif = 8");
    sql("DELETE FROM OrdVenTest WHERE NumRif = 8");
    for (const char *s : {
             "INSERT INTO Articoli (Articolo, ArtMag, DistBase, ArtUM) VALUES ('KITB', 'S', '1', 'PZ')",
             "INSERT INTO Articoli (Articolo, ArtMag, DistBase, ArtUM) VALUES ('KITC', 'S', '2', 'PZ')",
             "INSERT INTO Articoli (Articolo, ArtMag, ArtUM) VALUES ('CINTURA', 'S', 'PZ')",
             "INSERT INTO Articoli (Articolo, ArtMag, ArtUM) VALUES ('MAGLIA', 'S', 'PZ')",
             "INSERT INTO Articoli (Articolo, ArtMag, ArtUM) VALUES ('FELPA', 'S', 'PZ')",
             "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITB', 'CINTURA', 'PZ', 2)",
             "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITB', 'MAGLIA', 'PZ', 0.333)",
             "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITB', 'KITC', 'PZ', 2)",
             "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITC', 'CINTURA', 'PZ', 1.5)",
             "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KITC', 'FELPA', 'PZ', 0.25)",
         })
        sql(s);
    const int16_t decimali = giNumDecQtaArr;
    giNumDecQtaArr = 3;
    struct Caso {
        const char *nome;
        bool resoPrima;  // the return order is written (and numbered) before the other
        bool righe;      // the components' rows of 2024 are there before the first recompute
    };
    for (const Caso &c : {Caso{"return first, no rows", true, false}, Caso{"return last, no rows", false, false},
                          Caso{"return first, rows there", true, true}, Caso{"return last, rows there", false, true}}) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM OrdVenDett WHERE NumRif IN (8, 9)");
        sql("DELETE FROM OrdVenTest WHERE NumRif IN (8, 9)");
        sql("DELETE FROM ArticoliProg WHERE Articolo IN ('KITB', 'CINTURA', 'MAGLIA', 'FELPA', 'KITC')");
        const int reso = c.resoPrima ? 8 : 9;
        for (int num : {8, 9}) {
            testata("OrdVenTest", 2024, num, nullptr, "M1", "OB");
            if (num == reso)
                riga("OrdVenDett", 2024, num, 1, "KITB", -3, 0, 0, -300, -30);
            else
                riga("OrdVenDett", 2024, num, 1, "KITB", 10, 0, 0, 1000, 100);
        }
        if (c.righe)
            for (const char *art : {"CINTURA", "MAGLIA", "FELPA"})
                sql(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                                   "ValImpCliLire, ValImpCli) VALUES (2024, 'M2', '%1', '~ç~', '~ç~', 99, 0, 0)")
                        .arg(QLatin1String(art)));
        for (int volta = 1; volta <= 2; ++volta) {
            SCOPED_TRACE(volta);
            esegui(false);
            EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
            const auto dopo = progressivi(false);
            EXPECT_NEAR(dopo.value(k(2024, "M1", "KITB")).qta, 7, 1e-9);
            EXPECT_NEAR(dopo.value(k(2024, "M1", "KITB")).valEuro, 70, 1e-9);
            EXPECT_NEAR(dopo.value(k(2024, "M2", "CINTURA")).qta, 35, 1e-9);
            EXPECT_NEAR(dopo.value(k(2024, "M2", "MAGLIA")).qta, 2.331, 1e-9);
            EXPECT_NEAR(dopo.value(k(2024, "M2", "FELPA")).qta, 3.5, 1e-9);
            EXPECT_FALSE(dopo.contains(k(2024, "M2", "KITC"))) << "a kit inside a kit is never posted";
            EXPECT_EQ(dopo.value(k(2024, "M1", "A1")).qta, 15) << "the other rows as before";
        }
    }
    giNumDecQtaArr = decimali;
}

TEST_P(RicalcOrdTest, RebuildsTheOrderedQuantitiesAndGivesTheOrderTablesBack)
{
    esegui(true);
    EXPECT_TRUE(msg->tuttiITesti().isEmpty());
    const auto dopo = progressivi(true);
    verifica({{k(2024, "M1", "A1"), {8, 800, 80}},
              {k(2023, "M1", "A1"), {77, 7, 7}},
              {k(2027, "M1", "A1"), {0, 0, 0}},
              {k(2024, "M2", "A9"), {0, 0, 0}},
              {k(2024, "M1", "A2"), {2, 200, 20}},
              {k(2024, "M2", "A2"), {0, 0, 0}}},
             dopo, "suppliers");
    comeRiferimento(true, dopo);
    EXPECT_EQ(gsTipoDoc, QStringLiteral("O"));
    EXPECT_EQ(gsTabTes, QStringLiteral("OrdVenTest"));
    EXPECT_EQ(gsTabDett, QStringLiteral("OrdVenDett"));
    EXPECT_EQ(gsTabLiv, QStringLiteral("OrdVenLiv"));
}

TEST_P(RicalcOrdTest, AWarehouseLimitsTheRunAndABlankIsNoWarehouse)
{
    struct Caso {
        const char *campo;
        bool soloM2;
    };
    for (const Caso c : {Caso{"m2", true}, Caso{"M2 ", true}, Caso{"   ", false}}) {
        sql("UPDATE ArticoliProg SET QtaImpCli = 999 WHERE Anno = 2024 AND Magazzino = 'M1' AND Articolo = 'A1'");
        sql("UPDATE ArticoliProg SET QtaImpCli = 5 WHERE Anno = 2024 AND Magazzino = 'M2' AND Articolo = 'A9'");
        esegui(false, QString::fromLatin1(c.campo));
        const auto dopo = progressivi(false);
        EXPECT_EQ(dopo.value(k(2024, "M1", "A1")).qta, c.soloM2 ? 999 : 15) << c.campo;
        EXPECT_EQ(dopo.value(k(2024, "M2", "A9")).qta, 0) << c.campo;
        EXPECT_EQ(dopo.value(k(2024, "M2", "A2")).qta, 2) << c.campo;
        comeRiferimento(false, dopo, c.soloM2 ? "M2" : nullptr);
    }
}

// The recompute under the crash harness, with a kit line whose components go through the
// commitment posting inside the run's transaction: interrupted at each of its writes (the
// failing write, the program ending there, or the connection dropping). Right after it the
// progressives are those of before the run, and the user was told so, or those of a whole run;
// then the user runs it again, as the program offers, and the committed quantities are those of
// the open orders.
TEST_P(RicalcOrdTest, InterruptedAtEveryWriteLeavesTheProgressivesAsTheyWereThenARunAgainRebuildsThem)
{
    distinta();
    const auto prima = progressivi(false);
    esegui(false);
    ASSERT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
    const auto dopo = progressivi(false);
    const QString propria = gsNomeConn;

    const auto uguali = [](const QHash<QString, TotaleRiferimento> &a, const QHash<QString, TotaleRiferimento> &b) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto altro = b.find(it.key());
            if (altro == b.end() || std::abs(altro->qta - it->qta) > 1e-6 || std::abs(altro->valLire - it->valLire) > 1e-6 ||
                std::abs(altro->valEuro - it->valEuro) > 1e-6)
                return false;
        }
        return true;
    };
    const auto ricalcola = [this](const QString &c) {
        gsNomeConn = c;
        msg->azzera();
        esegui(false);
    };
    struct Esito {
        bool noto = false, nonEseguito = false, aperta = false;
    } esito;
    QStringList primaDellaRipresa;
    OperazioneInterrompibile op;
    op.nome = "ricalcolo impegni";
    op.fixture = [&](const QString &c) {
        gsNomeConn = c;
        dati();
        distinta();
        gsNomeConn = propria;
    };
    op.preparaCartella = [&](const QString &) {
        esito = {};
        primaDellaRipresa.clear();
    };
    op.esegui = [&](const QString &c, const QString &) {
        ricalcola(c);
        esito = {true, msg->haMostrato(QStringLiteral("Ricalcolo non eseguito: i progressivi sono rimasti quelli di prima")),
                 f->isVisible()};
    };
    op.pulisci = [this] { f.reset(); };
    op.recupera = [&](const QString &c, const QString &) {
        const auto ora = progressivi(false);
        const bool comePrima = uguali(ora, prima);
        if (!comePrima && !uguali(ora, dopo))
            primaDellaRipresa << QStringLiteral("progressivi né quelli di prima né quelli ricalcolati");
        if (esito.noto && esito.nonEseguito != comePrima)
            primaDellaRipresa << QStringLiteral("l'utente %1 che il ricalcolo non è stato eseguito")
                                     .arg(esito.nonEseguito ? QStringLiteral("ha letto") : QStringLiteral("non ha letto"));
        if (esito.noto && esito.aperta != esito.nonEseguito)
            primaDellaRipresa << QStringLiteral("finestra %1").arg(esito.aperta ? QStringLiteral("aperta") : QStringLiteral("chiusa"));
        for (QString &r : primaDellaRipresa)
            r = QStringLiteral("prima della ripresa: ") + r;
        ricalcola(c);
        f.reset();
    };
    op.invarianti = [&](const QString &c, const QString &) {
        QStringList rotti = primaDellaRipresa + TabelleCoordinamentoNonVuote(c);
        const auto ora = progressivi(false);
        if (!uguali(ora, dopo))
            rotti << QStringLiteral("progressivi diversi da un ricalcolo non interrotto");
        // The reference counts a kit line as itself: its components are left to the comparison above.
        const auto rif = TotaliRiferimento(c, false, 2024, giNumDecLire, giNumDecEuro);
        for (auto it = ora.begin(); it != ora.end(); ++it) {
            if (!it.key().startsWith(QLatin1String("2024|")) || it.key().contains(QLatin1String("|c1|")))
                continue;
            const TotaleRiferimento atteso = rif.value(it.key().mid(5));
            if (std::abs(it->qta - atteso.qta) > 1e-6 || std::abs(it->valLire - atteso.valLire) > 1e-6 ||
                std::abs(it->valEuro - atteso.valEuro) > 1e-6)
                rotti << QStringLiteral("%1: %2 invece di %3").arg(it.key()).arg(it->qta).arg(atteso.qta);
        }
        return rotti;
    };
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta});
    gsNomeConn = propria;
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    // The zeroing, the kit's postings, the staging of the totals, the rows created, the update,
    // the commit.
    EXPECT_GE(e.scritture, 10) << e.riepilogo().toStdString();
}

TEST_P(RicalcOrdTest, ARowLockedOnceIsRetriedAtOnce)
{
    apri(true);
    DbConn.ImpostaGuasto(gsNomeConn, 2, TipoGuasto::Errore, ErrNum::RowLocked);
    premi(f.get(), QStringLiteral("ComEsegui"));
    EXPECT_TRUE(msg->tuttiITesti().isEmpty());
    EXPECT_EQ(progressivi(true).value(k(2024, "M1", "A1")).qta, 8);
    EXPECT_FALSE(f->isVisible());
}

// A retry says which phase runs: the write-back of the totals, after the level rows, failing on
// a row held by another user, and the unit run again, its line shown under each phase.
TEST_P(RicalcOrdTest, ARetryShowsThePhaseThatRuns)
{
    apri(true);
    DbConn.ImpostaGuasto(gsNomeConn, 2, TipoGuasto::Errore, ErrNum::RowLocked);
    const QStringList visti = mostratiInElaborazione(QStringLiteral("ComEsegui"), false);
    const QString d = QStringLiteral("Aggiornamento Ordinato in corso: Righe di dettaglio");
    const QString l = QStringLiteral("Aggiornamento Ordinato in corso: Righe dei livelli");
    const QString tentativo = QStringLiteral("\nDati bloccati tentativo n. 2");
    EXPECT_EQ(visti, (QStringList{d, l, d + tentativo, l + tentativo}));
    EXPECT_TRUE(msg->tuttiITesti().isEmpty());
    EXPECT_FALSE(f->isVisible());
}

// Another user holds a write lock on the company (a file database's write lock; on the server,
// the progressives' rows) for as long as the run tries. While each attempt waits, the windows
// are served: timers fire, the processing window is painted and says which attempt is under way;
// after the tenth attempt the question comes, within ten waits of the engine. "Sì" begins again
// from attempt 1; once the other has let go, the progressives come out as the recompute makes
// them.
TEST_P(RicalcOrdTest, ACompanyLockedByAnotherShowsEachAttemptWithTheWindowServedThenAsks)
{
    constexpr int attesa = 300;  // ms the engine waits for the other, at each attempt
    apri(false);
    const QString altra = db->apri();
    DbConn.ImpostaAttesaBlocco(gsNomeConn, attesa);
    DbConn.IniziaTransazione(altra);
    DbConn.EseguiSql(altra, QStringLiteral("UPDATE ArticoliProg SET QtaCarico = QtaCarico + 1 WHERE Anno = 2024"));
    bool tenuto = true;
    const bool server = GetParam() == Motore::Postgres;
    std::optional<AtteseSulServer> attese;
    if (server)
        attese.emplace(gsNomeConn, db->apri());

    QElapsedTimer orologio;
    QStringList visti;
    int battiti = 0;       // timer events served while the other holds the lock
    QMap<QString, int> battitiSotto;  // the same, by the text the processing window showed then
    int ridisegni = 0;     // paints of the processing window meanwhile
    qint64 domanda = -1;   // ms from the press to the question
    struct ContaRidisegni : QObject {
        int *n;
        bool *attivo;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && *attivo)
                ++*n;
            return false;
        }
    } filtro;
    filtro.n = &ridisegni;
    filtro.attivo = &tenuto;
    QTimer campione;
    campione.setInterval(10);
    QObject::connect(&campione, &QTimer::timeout, [&] {
        if (tenuto) {
            ++battiti;
            if (attese)
                attese->guarda();
        }
        FrmInElab *w = FrmInElab::istanzaSeCaricata();
        if (!w || !w->isVisible())
            return;
        w->installEventFilter(&filtro);
        const QString t = w->LabMsgElab->text();
        if (tenuto)
            ++battitiSotto[t];
        if (visti.isEmpty() || visti.last() != t)
            visti << t;
        // The attempts begun again after the question are seen waiting too; then the other lets go.
        if (tenuto && domanda >= 0 && t.endsWith(QLatin1String("tentativo n. 1"))) {
            DbConn.AnnullaTransazione(altra);
            tenuto = false;
        }
    });
    msg->mentreMostra = [&](const QString &) {
        if (domanda < 0)
            domanda = orologio.elapsed();
    };
    msg->rispondiMsgBox({MsgBoxRisposta::Si});
    campione.start();
    orologio.start();
    premi(f.get(), QStringLiteral("ComEsegui"));
    campione.stop();
    if (tenuto)
        DbConn.AnnullaTransazione(altra);

    ASSERT_EQ(msg->msgBoxMostrati().size(), 1u) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(msg->msgBoxMostrati()[0].testo,
              QStringLiteral("Dati in uso da altri: RIPROVARE\r\n(In caso contrario i dati delle sintesi movimenti "
                             "potrebbero non essere giusti)"));
    EXPECT_EQ(msg->msgBoxMostrati()[0].stile, MsgBoxStile::SiNo + MsgBoxStile::Domanda);
    // Ten attempts, each waiting for the other as long as the engine waits, and no longer.
    EXPECT_GE(domanda, 9 * attesa);

    const QString d = QStringLiteral("Aggiornamento Impegni in corso: Righe di dettaglio");
    const QString l = QStringLiteral("Aggiornamento Impegni in corso: Righe dei livelli");
    QStringList attesi{d};
    for (int n = 2; n <= 10; ++n)
        attesi << d + QStringLiteral("\nDati bloccati tentativo n. %1").arg(n);
    attesi << d + QStringLiteral("\nDati bloccati tentativo n. 1");
    // Once the other has let go the run goes on without waiting: its later texts may pass unseen.
    EXPECT_EQ(visti.mid(0, attesi.size()), attesi) << visti.join(QLatin1Char('|')).toStdString();
    for (const QString &v : visti.mid(attesi.size()))
        EXPECT_EQ(v, l + QStringLiteral("\nDati bloccati tentativo n. 1"));
    // Served all along the wait, not only between attempts: each attempt's wait saw the timer
    // fire again and again (between two attempts the run itself lets events run once at most).
    EXPECT_GE(battiti, 10);
    for (int n = 2; n <= 10; ++n)
        EXPECT_GE(battitiSotto.value(d + QStringLiteral("\nDati bloccati tentativo n. %1").arg(n)), 2) << n;
    EXPECT_GT(ridisegni, 0);
    if (attese) {
        // Each attempt waited once on the server (the one under way when the other let go may
        // have been seen or not): never a wait given up and sent again.
        EXPECT_GE(attese->attese(), 10);
        EXPECT_LE(attese->attese(), 11);
    }

    EXPECT_FALSE(f->isVisible()) << "the run went through once the other let go";
    comeRiferimento(false, progressivi(false));
}

// The status bar shows the time and the date; the processing window counts every open row of a
// phase and ends each phase at its total.
TEST_P(RicalcOrdTest, TheStatusBarShowsTimeAndDateAndTheProgressCountsEveryOpenRow)
{
    FrmRicalcOrd &w = apri(false);
    auto *barra = w.findChild<QStatusBar *>(QStringLiteral("staMessaggi"));
    ASSERT_NE(barra, nullptr);
    auto *ora = barra->findChild<QLabel *>(QStringLiteral("Time"));
    auto *data = barra->findChild<QLabel *>(QStringLiteral("Date"));
    ASSERT_NE(ora, nullptr);
    ASSERT_NE(data, nullptr);
    const QDateTime adesso = QDateTime::currentDateTime();
    EXPECT_TRUE(ora->isVisible());
    EXPECT_TRUE(ora->text() == adesso.toString(QStringLiteral("HH:mm")) ||
                ora->text() == adesso.addSecs(-60).toString(QStringLiteral("HH:mm")))
        << ora->text().toStdString();
    EXPECT_TRUE(data->text() == adesso.toString(QStringLiteral("dd/MM/yyyy")) ||
                data->text() == adesso.addSecs(-60).toString(QStringLiteral("dd/MM/yyyy")))
        << data->text().toStdString();

    const auto aperte = [this](bool livelli) {
        return conta(QStringLiteral("OrdVenTest INNER JOIN OrdVenDett ON OrdVenTest.Anno = OrdVenDett.Anno AND "
                                    "OrdVenTest.NumRif = OrdVenDett.NumRif") +
                         (livelli ? QStringLiteral(" INNER JOIN OrdVenLiv ON OrdVenDett.Anno = OrdVenLiv.Anno AND "
                                                   "OrdVenDett.NumRif = OrdVenLiv.NumRif AND OrdVenDett.RigLiv = "
                                                   "OrdVenLiv.RigLiv")
                                  : QString()),
                     QStringLiteral("(OrdVenTest.Stato <> 'E' OR OrdVenTest.Stato IS NULL) AND (OrdVenDett.StatoRiga "
                                    "<> 'E' OR OrdVenDett.StatoRiga IS NULL)"));
    };
    const long dettagli = aperte(false), livelli = aperte(true);
    ASSERT_GT(livelli, 0);
    const QStringList visti = mostratiInElaborazione(QStringLiteral("ComEsegui"), true);
    const auto ultimo = [&](const QString &fase) {
        QString out;
        for (const QString &v : visti)
            if (v.startsWith(fase))
                out = v;
        return out;
    };
    const QString d = QStringLiteral("Aggiornamento Impegni in corso: Righe di dettaglio | ");
    const QString l = QStringLiteral("Aggiornamento Impegni in corso: Righe dei livelli | ");
    EXPECT_EQ(ultimo(d), d + QStringLiteral("%1 di %1").arg(dettagli)) << visti.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ultimo(l), l + QStringLiteral("%1 di %1").arg(livelli)) << visti.join(QLatin1Char('\n')).toStdString();
}

// The status bar's time and date are whole on the screens the windows are fitted to, the small
// one and wider ones, where the windows' fonts grow with the screen: each panel is wider than its
// text by some room at its edges, in the font it is shown in, and lies inside the window.
TEST_P(RicalcOrdTest, TheStatusBarDateIsWholeOnSmallAndWideScreens)
{
    for (const QSize schermo : {QSize(800, 600), QSize(1280, 800), QSize(1280, 1024)}) {
        Schermo::impostaSorgente([schermo] {
            return DatiSchermo{QRect(QPoint(0, 0), schermo), QRect(QPoint(0, 0), schermo), 96.0};
        });
        gdRisVidGenerale = 0;  // the factor of the screen, as the program starts
        FrmRicalcOrd &w = apri(false);
        auto *barra = w.findChild<QStatusBar *>(QStringLiteral("staMessaggi"));
        ASSERT_NE(barra, nullptr);
        for (const char *nome : {"Time", "Date"}) {
            auto *l = barra->findChild<QLabel *>(QLatin1String(nome));
            ASSERT_NE(l, nullptr);
            const QRect r(l->mapTo(&w, QPoint(0, 0)), l->size());
            const QFontMetrics fm = l->fontMetrics();
            EXPECT_GE(l->contentsRect().width(), fm.horizontalAdvance(l->text()) + fm.averageCharWidth() / 2)
                << nome << " at " << schermo.width() << "x" << schermo.height();
            EXPECT_TRUE(w.rect().contains(r)) << nome << " at " << schermo.width() << "x" << schermo.height()
                                              << ": panel right edge " << r.right() << ", window "
                                              << w.rect().right();
        }
        f.reset();
    }
}

// Tab goes through both windows in the order of their design: the warehouse, "&Esegui",
// "&Annulla", and round again (the ".." button is reached by F2 in the field).
TEST_P(RicalcOrdTest, TabFollowsTheDesignOrder)
{
    for (bool fornitori : {false, true}) {
        apri(fornitori);
        QWidget *magazzino = Controlli::trova(f.get(), QStringLiteral("txt"), 20);
        EXPECT_EQ(GiroTab(magazzino, 3), (QStringList{QStringLiteral("txt(20)"), QStringLiteral("ComEsegui"),
                                                      QStringLiteral("comAnnulla"), QStringLiteral("txt(20)")}))
            << fornitori;
        EXPECT_EQ(GiroTab(magazzino, 3, true), (QStringList{QStringLiteral("txt(20)"), QStringLiteral("comAnnulla"),
                                                            QStringLiteral("ComEsegui"), QStringLiteral("txt(20)")}))
            << fornitori;
    }
}

// By keyboard alone: F2 in the warehouse field opens the lookup, Enter picks its first row, and
// the window takes the keys again with the field's focus: Tab goes on to "&Esegui".
TEST_P(RicalcOrdTest, TheKeyboardGoesOnInTheWindowAfterTheLookupCloses)
{
    FrmRicalcOrd &w = apri(false);
    QWidget *campo = Controlli::trova(&w, QStringLiteral("txt"), 20);
    campo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), campo);
    InvioAiModali invio;
    tastiera(Qt::Key_F2);
    EXPECT_EQ(invio.aperte, QStringList{QStringLiteral("frmAiuto")});
    EXPECT_EQ(qobject_cast<QLineEdit *>(campo)->text(), QStringLiteral("M1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 2000))
        << "the window is not active again";
    EXPECT_EQ(QApplication::focusWidget(), campo);
    tastiera(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Controlli::trova(&w, QStringLiteral("ComEsegui")));
}

TEST_P(RicalcOrdTest, AFieldInErrorStopsTheRun)
{
    apri(false);
    // A warehouse that does not exist: the field is in error once it is left.
    scrivi(f.get(), 20, QStringLiteral("ZZ"));
    premi(f.get(), QStringLiteral("ComEsegui"));
    EXPECT_EQ(msg->tuttiITesti(), QStringList{QStringLiteral("Ci sono dei dati non validi")});
    EXPECT_EQ(QApplication::focusWidget(), Controlli::trova(f.get(), QStringLiteral("txt"), 20));
    EXPECT_EQ(progressivi(false).value(k(2024, "M1", "A1")).qta, 999);
    EXPECT_TRUE(f->isVisible());
}

// A warehouse that does not exist puts the field in error; emptied, the field is valid again at
// once (an empty warehouse is every warehouse) and the run goes through.
TEST_P(RicalcOrdTest, AWarehouseFieldEmptiedAfterAWrongCodeIsAcceptedAtOnce)
{
    for (bool fornitori : {false, true}) {
        SCOPED_TRACE(fornitori);
        msg->azzera();
        FrmRicalcOrd &w = apri(fornitori);
        QWidget *campo = Controlli::trova(&w, QStringLiteral("txt"), 20);
        auto *lab = qobject_cast<QLabel *>(Controlli::trova(&w, QStringLiteral("lab"), 20));
        scrivi(&w, 20, QStringLiteral("ZZ"));
        Controlli::trova(&w, QStringLiteral("comAnnulla"))->setFocus();
        EXPECT_EQ(lab->text(), QStringLiteral("** INESISTENTE **"));
        EXPECT_EQ(*Controlli::coloreSfondo(campo), Controlli::normalizzaColore(glColErrore));
        scrivi(&w, 20, QString());
        premi(&w, QStringLiteral("ComEsegui"));
        EXPECT_NE(*Controlli::coloreSfondo(campo), Controlli::normalizzaColore(glColErrore));
        EXPECT_TRUE(lab->text().isEmpty());
        EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
        comeRiferimento(fornitori, progressivi(fornitori));
        f.reset();
        FrmInElab::scaricaSeCaricata();
    }
}

// "&Esegui" pressed by its access key while the warehouse field still has the focus: the key
// takes the focus to the button first, so the field's exit decodes the code before the button
// acts. A warehouse that does not exist stops the run as a click would ("Ci sono dei dati non
// validi", the field in error and given the focus again, the window open, nothing written); an
// existing one is decoded and the run goes through, as the set-based totals say.
TEST_P(RicalcOrdTest, AltEDecodesTheWarehouseBeingLeftBeforeItRuns)
{
    for (bool fornitori : {false, true}) {
        SCOPED_TRACE(fornitori);
        msg->azzera();
        FrmRicalcOrd &w = apri(fornitori);
        QWidget *campo = Controlli::trova(&w, QStringLiteral("txt"), 20);
        auto *lab = qobject_cast<QLabel *>(Controlli::trova(&w, QStringLiteral("lab"), 20));
        const auto prima = progressivi(fornitori);
        scrivi(&w, 20, QStringLiteral("ZZ9"));
        ASSERT_EQ(QApplication::focusWidget(), campo);
        QTest::keyClick(campo, Qt::Key_E, Qt::AltModifier);
        // The toolkit animates a press by its key: the button acts a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !msg->tuttiITesti().isEmpty() || !w.isVisible(); }, 2000));
        EXPECT_EQ(msg->tuttiITesti(), QStringList{QStringLiteral("Ci sono dei dati non validi")});
        EXPECT_EQ(lab->text(), QStringLiteral("** INESISTENTE **"));
        EXPECT_EQ(*Controlli::coloreSfondo(campo), Controlli::normalizzaColore(glColErrore));
        EXPECT_EQ(QApplication::focusWidget(), campo);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.caricata());
        verifica(prima, progressivi(fornitori), "ZZ9");

        msg->azzera();
        scrivi(&w, 20, QStringLiteral("M1"));
        QTest::keyClick(campo, Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000)) << "the run did not end the window";
        EXPECT_EQ(lab->text(), QStringLiteral("Sede"));
        EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
        comeRiferimento(fornitori, progressivi(fornitori), "M1");
        f.reset();
        FrmInElab::scaricaSeCaricata();
    }
}

// An open row past the quantities and amounts the program keeps exactly refuses the recompute
// before it writes: the message names the order and the row, the progressives stay as they were.
// A fulfilled row is no matter, whatever its figures.
TEST_P(RicalcOrdTest, ARowPastTheLargestQuantityOrAmountRefusesTheRunBeforeItWrites)
{
    const struct Caso {
        const char *nome;
        bool fornitori;
        const char *sql;
        const char *messaggio;  // empty: the run goes through
    } casi[] = {
        {"quantità", false, "UPDATE OrdVenDett SET Qta = 1000000000000000 WHERE NumRif = 1 AND RigLiv = 1",
         "Ordine n.rif 1 anno 2024 riga 1: quantità 1000000000000000 oltre la massima gestita (999999999,9999)"},
        {"quantità per fattore", true, "UPDATE OrdAcqDett SET Qta = 500000000, FatCon = 3 WHERE NumRif = 1 AND RigLiv = 1",
         "Acquisti n.rif 1 anno 2024 riga 1: quantità 1500000000 oltre la massima gestita (999999999,9999)"},
        {"valore", false, "UPDATE OrdVenDett SET ValEuro = 1e15 WHERE NumRif = 5",
         "Ordine n.rif 5 anno 2024 riga 1: importo 1000000000000000 oltre il massimo gestito (99999999999,99)"},
        {"livello", false, "UPDATE OrdVenLiv SET Qta = -2e15 WHERE Livello1 = 'M'",
         "Ordine n.rif 6 anno 2024 riga 1: quantità -2000000000000000 oltre la massima gestita (999999999,9999)"},
        {"riga evasa", false, "UPDATE OrdVenDett SET Qta = 1e15 WHERE NumRif = 2 AND RigLiv = 2", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM OrdVenTest");
        sql("DELETE FROM OrdVenDett");
        sql("DELETE FROM OrdVenLiv");
        sql("DELETE FROM OrdAcqTes");
        sql("DELETE FROM OrdAcqDett");
        sql("DELETE FROM ArticoliProg");
        sql("DELETE FROM Magazzini");
        sql("DELETE FROM Articoli");
        sql("DELETE FROM Tabiva");
        sql("DELETE FROM MagCausali");
        sql("DELETE FROM FattDocumenti");
        dati();
        sql(c.sql);
        msg->azzera();
        const auto prima = progressivi(c.fornitori);
        esegui(c.fornitori);
        if (*c.messaggio) {
            const QString tutti = msg->tuttiITesti().join(QLatin1Char('\n'));
            EXPECT_TRUE(tutti.contains(QString::fromUtf8(c.messaggio))) << tutti.toStdString();
            EXPECT_TRUE(tutti.contains(QStringLiteral("Ricalcolo non eseguito"))) << tutti.toStdString();
            verifica(prima, progressivi(c.fornitori), c.nome);
        } else {
            EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
            comeRiferimento(c.fornitori, progressivi(c.fornitori));
        }
        f.reset();
        FrmInElab::scaricaSeCaricata();
    }
}

TEST_P(RicalcOrdTest, OpensWithABlankWarehouseAndDecodesTheTypedOne)
{
    FrmRicalcOrd &w = apri(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ricalcolo Progressivi Ordinato Fornitori - Ditta Prova Srl"));
    EXPECT_EQ(Controlli::testo(Controlli::trova(&w, QStringLiteral("txt"), 20)), QStringLiteral(" "));
    auto *lab = qobject_cast<QLabel *>(Controlli::trova(&w, QStringLiteral("lab"), 20));
    EXPECT_TRUE(lab->text().isEmpty());
    scrivi(&w, 20, QStringLiteral("M2"));
    premi(&w, QStringLiteral("comAnnulla"));
    EXPECT_EQ(lab->text(), QStringLiteral("Deposito"));
    EXPECT_FALSE(w.isVisible()) << "Annulla closes the window";
}

TEST_P(RicalcOrdTest, AWorkingYearThatIsNoNumberFailsTheLoad)
{
    menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("")));
    f = std::make_unique<FrmRicalcOrd>();
    f->Load();
    EXPECT_EQ(f->oiLoadOk, -1);
    EXPECT_TRUE(gbInChiusura);
}

INSTANTIATE_TEST_SUITE_P(Motori, RicalcOrdTest, ::testing::Values(Motore::Sqlite, Motore::Postgres),
                         [](const auto &i) { return nomeMotore(i.param); });

}  // namespace
