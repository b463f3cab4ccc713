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
