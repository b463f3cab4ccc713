// The demo company as demo/run-demo.sh makes it (tools/creadb with demo/ditta01.sql, the sample
// files of demo/carica in its load folder): the order-loading window loads every sample file.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include "commitments/com_lock.h"
#include "impegni_ricalcolati.h"
#include "orderload/carica_ordini.h"
#include "orderload/caricatore_tabelle.h"
#include "orderload/frm_caric_ord.h"
#include "platform/db/dbconn.h"
#include "startup/avvio_globali.h"
#include "startup/frm_in_elab.h"
#include "startup/ini_db.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace {

class DemoCaricamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        AzzeraGlobaliAvvio();
        impostaSeparatoreDecimale(QLatin1Char(','));
        impostaMenuClient(&menu);
        ASSERT_TRUE(dir.isValid());
        const QString db = dir.filePath(QStringLiteral("ditta01.db"));
        const QString comune = dir.filePath(QStringLiteral("comune.db"));
        for (const QStringList &argomenti :
             {QStringList{QStringLiteral("--dati"), QStringLiteral(ORV_SOURCE_DIR "/demo/ditta01.sql"), db},
              QStringList{QStringLiteral("--comune"), comune}}) {
            QProcess p;
            p.start(QStringLiteral(ORV_CREADB), argomenti);
            ASSERT_TRUE(p.waitForFinished(60000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        QDir(dir.path()).mkdir(QStringLiteral("carica"));
        const QDir campioni(QStringLiteral(ORV_SOURCE_DIR "/demo/carica"));
        for (const QString &f : campioni.entryList({QStringLiteral("*.ord")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(campioni.filePath(f), dir.filePath(QStringLiteral("carica/") + f)));
        QFile ini(dir.filePath(QStringLiteral("ditta01.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QTextStream(&ini) << "[Base]\nDriveDB=" << dir.path() << "/\nDirCarica=carica\n";
        ini.close();
        gsFileIniDb = ini.fileName();
        gsNomeConn = DbConn.Apri(db);
        gsNomeConnComune = DbConn.Apri(comune);
        // The menu's parameters of demo/menu.ini.in.
        menu.impostaParam(QStringLiteral("idazienda"), Variant(QStringLiteral("DITTA01")));
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
        gtDataMenu = VbDate::fromYmd(2024, 3, 15);
        ImpostaTabelleOrdiniVendita();
    }
    void TearDown() override
    {
        goRsLock.reset();
        DbConn.ChiudiTutte();
        gsNomeConn.clear();
        gsNomeConnComune.clear();
        gsFileIniDb.clear();
        impostaMenuClient(nullptr);
        AzzeraGlobaliAvvio();
    }
    long long conta(const QString &tabella)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT COUNT(*) AS n FROM ") + tabella,
                                    false, int32_t(TipoRs::SolaLettura));
        return rs.LeggiCampoNull(k, QStringLiteral("n")).toLong();
    }

    QTemporaryDir dir;
    MenuFinto menu;
    ScriptedMessages messaggi;
};

TEST_F(DemoCaricamento, TheWindowLoadsEverySampleFile)
{
    FrmCaricOrd w;
    w.Load();
    ASSERT_EQ(w.oiLoadOk, 1);
    EXPECT_EQ(w.txtFile->toPlainText().count(QLatin1Char('\n')), 1) << w.txtFile->toPlainText().toStdString();
    w.comOk->click();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    // Nothing else than the table file's summary and the end of the run.
    EXPECT_EQ(messaggi.tuttiITesti().size(), 2) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Listini Record inseriti: 1")));
    EXPECT_EQ(conta(QStringLiteral("TabTrascod WHERE CodExt = 'BELT'")), 1);
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 5);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 11);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 18);
    // One charge row per charge record of the files: the load adds no charge of its own.
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 5);
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
    for (const char *f : {"ordini_negozi.ord", "ordini_web.ord", "ordini_webTab.ord"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("carica/") + QLatin1String(f) + ".old"))) << f;
    // The shoes have one level group (the size): their five level rows have an empty second level.
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE Livello2 = ''")), 5);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE Livello2 IS NULL")), 0);
    const ImpegniConfrontati impegni = ConfrontaConRicalcolo(gsNomeConn, 2024);
    EXPECT_EQ(impegni.esito, 0) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    // Five articles ordered, the translated codes (TSHIRT, HOODIE, RUNSHOE) on their own articles,
    // committed by size: MAGLIA in 8 pairs of size and colour (S and M in BIA, S, M and L in NER
    // from the shops; S and M in BLU, L in BIA from the web), FELPA in 4 (M and L in BLU, XL in
    // NER, M in NER), SCARPA in 4 sizes (40 to 43), CINTURA and CALZE3 without levels.
    EXPECT_EQ(impegni.postati.size(), 18) << impegni.postati.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(impegni.postati, impegni.ricalcolati);
}

// The sample files carry the values of their lines and sizes, as the order entry writes them:
// each size at the line's unit price, the line the sum of its sizes, the Lira value the Euro
// value times 1936.27 (to the cent). The load stores them and commits them by size.
TEST_F(DemoCaricamento, TheSampleOrdersAreWorthWhatWasOrderedBySize)
{
    CaricaOrdini c;
    c.miStatoElab = 1;
    for (const char *f : {"ordini_negozi.ord", "ordini_web.ord"})
        ASSERT_TRUE(c.EseguiLista(dir.filePath(QStringLiteral("carica/") + QLatin1String(f))))
            << f << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    // No line or size without a value, and every line with sizes is worth their sum.
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE ValTotale IS NULL OR ValTotale = 0 OR ValEuro <> ValTotale OR "
                                   "ValLire IS NULL OR ValLire = 0")),
              0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE ValUnitario IS NULL OR ValUnitario = 0 OR ValTotale IS NULL OR "
                                   "ValTotale = 0 OR ValEuro <> ValTotale OR ValLire IS NULL OR ValLire = 0")),
              0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett d WHERE EXISTS (SELECT 1 FROM OrdVenLiv l WHERE l.Anno = d.Anno AND "
                                   "l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv) AND (d.Qta, d.ValTotale, d.ValEuro, "
                                   "d.ValLire) <> (SELECT SUM(l.Qta), SUM(l.ValTotale), SUM(l.ValEuro), "
                                   "ROUND(SUM(l.ValLire), 2) FROM OrdVenLiv l WHERE l.Anno = d.Anno AND l.NumRif = "
                                   "d.NumRif AND l.RigLiv = d.RigLiv)")),
              0);
    // Committed quantity, Lira and Euro value by article and size, worked out from the files: the
    // shops' MAGLIA in S, M BIA and L NER 4 each at 15 and (as TSHIRT) S, M, L NER 3 each at
    // 9.50, the web's in S, M BLU and L BIA 1 each at 15; FELPA M, L BLU and XL NER 2 each at 24,
    // the web's HOODIE M NER 1 at 39; SCARPA 41, 42 2 each at 55 and RUNSHOE 40, 42, 43 1 each
    // at 55; CINTURA 5 and 1 at 25; CALZE3 10 at 5.50 and 2 at 9.90.
    EXPECT_EQ(ImpegniArticoliProg(gsNomeConn).join(QLatin1Char('\n')).toStdString(),
              QStringList({"2024|M1|CALZE3|~ç~|~ç~ = 12.0000|144833.0000|74.8000",
                           "2024|M1|CINTURA|~ç~|~ç~ = 6.0000|290440.5000|150.0000",
                           "2024|M1|FELPA|L|BLU = 2.0000|92940.9600|48.0000",
                           "2024|M1|FELPA|M|BLU = 2.0000|92940.9600|48.0000",
                           "2024|M1|FELPA|M|NER = 1.0000|75514.5300|39.0000",
                           "2024|M1|FELPA|XL|NER = 2.0000|92940.9600|48.0000",
                           "2024|M1|MAGLIA|L|BIA = 1.0000|29044.0500|15.0000",
                           "2024|M1|MAGLIA|L|NER = 7.0000|171359.9000|88.5000",
                           "2024|M1|MAGLIA|M|BIA = 4.0000|116176.2000|60.0000",
                           "2024|M1|MAGLIA|M|BLU = 1.0000|29044.0500|15.0000",
                           "2024|M1|MAGLIA|M|NER = 3.0000|55183.7000|28.5000",
                           "2024|M1|MAGLIA|S|BIA = 4.0000|116176.2000|60.0000",
                           "2024|M1|MAGLIA|S|BLU = 1.0000|29044.0500|15.0000",
                           "2024|M1|MAGLIA|S|NER = 3.0000|55183.7000|28.5000",
                           "2024|M1|SCARPA|40|~ç~ = 1.0000|106494.8500|55.0000",
                           "2024|M1|SCARPA|41|~ç~ = 2.0000|212989.7000|110.0000",
                           "2024|M1|SCARPA|42|~ç~ = 3.0000|319484.5500|165.0000",
                           "2024|M1|SCARPA|43|~ç~ = 1.0000|106494.8500|55.0000"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
}

// The processing window of the orders' saves, as it is painted while the sample files load and
// as each phase closes it: its count never passes its total, the total of each stretch being the
// rows it posts.
TEST_F(DemoCaricamento, TheProcessingWindowCountsWithinItsTotal)
{
    FrmCaricOrd w;
    w.Load();
    ASSERT_EQ(w.oiLoadOk, 1);
    w.show();
    struct Osservatore : QObject {
        QStringList visti, oltre;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // A phase of a save runs while events wait: its window shows its last count as it closes.
            if ((e->type() == QEvent::Paint && o->objectName() == QLatin1String("labDaFare")) ||
                (e->type() == QEvent::Hide && o->objectName() == QLatin1String("frmInElab"))) {
                const auto *f = qobject_cast<const FrmInElab *>(static_cast<QWidget *>(o)->window());
                if (!f)
                    return false;
                const QString t = f->LabMsgElab->text() + QStringLiteral(" ") + f->LabFatti->text() +
                                  QStringLiteral(" di ") + f->labDaFare->text();
                if (visti.isEmpty() || visti.last() != t)
                    visti << t;
                if (f->LabFatti->text().toLong() > f->labDaFare->text().toLong() && !oltre.contains(t))
                    oltre << t;
            }
            return false;
        }
    } osservatore;
    qApp->installEventFilter(&osservatore);
    w.Caricamento().Eventi = [] { QApplication::processEvents(); };
    w.comOk->click();
    qApp->removeEventFilter(&osservatore);
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 5);
    EXPECT_FALSE(osservatore.visti.isEmpty());
    EXPECT_TRUE(osservatore.oltre.isEmpty()) << osservatore.oltre.join(QLatin1Char('\n')).toStdString() << "\n---\n"
                                             << osservatore.visti.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DemoCaricamento, TheSampleTableFileLoadsItsRows)
{
    CaricatoreTabelle t{ImpostazioniCarOrd{}};
    ASSERT_TRUE(t.CaricaFileTabelle(dir.filePath(QStringLiteral("carica/ordini_web.ord")), QStringLiteral("DITTA01")))
        << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    t.ChiudiRiepilogo();
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty()) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(t.msRiepTabelle.contains(QStringLiteral("TabTrascod Record inseriti: 1")))
        << t.msRiepTabelle.toStdString();
    EXPECT_TRUE(t.msRiepTabelle.contains(QStringLiteral("Listini Record inseriti: 1"))) << t.msRiepTabelle.toStdString();
    EXPECT_EQ(conta(QStringLiteral("TabTrascod WHERE CodExt = 'BELT' AND CodInt1 = 'CINTURA'")), 1);
    EXPECT_EQ(conta(QStringLiteral("Listini WHERE Listino = 'WEB'")), 1);
}

}  // namespace
