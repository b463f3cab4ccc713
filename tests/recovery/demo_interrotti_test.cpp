// The demo company as demo/run-demo.sh makes it (tools/creadb with demo/ditta01.sql, the sample
// order files in its load folder, then tools/interrotti): each recovery window lists the demo
// user's interrupted work, nothing in the company is half done without a lock that says so, and
// the windows finish it.
#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include "commitments/com_lock.h"
#include "common/ambiente_finestre.h"
#include "maintenance/ricalc_ordinato.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/utillib.h"
#include "orderload/carica_ordini.h"
#include "orderload/impegni_ricalcolati.h"
#include "recovery/frm_unlock.h"
#include "recovery/recupero_da_finestra.h"
#include "startup/avanz_elab.h"
#include "startup/avvio_globali.h"
#include "startup/ini_db.h"
#include "support/interruzioni.h"
#include "support/scripted_messages.h"
#include "support/valute_prova.h"

#include <gtest/gtest.h>

namespace {

// Runs a tool of the build; an empty text when it ended well, else what it said.
QString Esegui(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(180000))
        return QStringLiteral("non terminato: ") + programma;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return QString();
}

// The demo's ini template with its folders filled in, as demo/run-demo.sh renders it.
void RendiIni(const QString &nome, const QString &demo)
{
    QFile in(QStringLiteral(ORV_SOURCE_DIR "/demo/") + nome + QStringLiteral(".in"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString testo = QString::fromUtf8(in.readAll());
    testo.replace(QStringLiteral("@DEMO@"), demo)
        .replace(QStringLiteral("@BUILD@"), QStringLiteral(ORV_BINARY_DIR))
        .replace(QStringLiteral("@FINESTRA@"), QStringLiteral("frmCaricOrd"));
    QFile out(demo + QLatin1Char('/') + nome);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(testo.toUtf8());
}

// The committed and ordered quantities and values of the progressives, a line per row that holds
// any, rounded to the amounts' four decimals.
QStringList Progressivi(const QString &conn)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(),
                                QStringLiteral("SELECT * FROM ArticoliProg ORDER BY Anno, Magazzino, Articolo, Livello1, "
                                               "Livello2"),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    QStringList righe;
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        QStringList riga;
        double somma = 0;
        for (const char *c : {"QtaImpCli", "ValImpCli", "QtaOrdFor", "ValOrdFor"}) {
            const double v = UtilLib.ValDbl(rs.LeggiCampo(k, QLatin1String(c)));
            somma += std::abs(v);
            riga << QString::number(v, 'f', 4);
        }
        if (somma != 0)
            righe << rs.LeggiCampo(k, QStringLiteral("Articolo")).text() + QLatin1Char('|') +
                         rs.LeggiCampo(k, QStringLiteral("Livello1")).text() + QStringLiteral(": ") +
                         riga.join(QLatin1Char('|'));
    }
    rs.ChiudiRs(k);
    return righe;
}

// What the demo company is made from: the data and sample files, the ini template, and the
// tools' builds.
QString ImprontaDemo()
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    QStringList file{QStringLiteral(ORV_SOURCE_DIR "/demo/ditta01.sql"), QStringLiteral(ORV_SOURCE_DIR "/demo/menu.ini.in")};
    const QDir campioni(QStringLiteral(ORV_SOURCE_DIR "/demo/carica"));
    for (const QString &f : campioni.entryList({QStringLiteral("*.ord")}, QDir::Files, QDir::Name))
        file << campioni.filePath(f);
    for (const QString &f : file) {
        QFile in(f);
        if (in.open(QIODevice::ReadOnly))
            h.addData(in.readAll());
    }
    for (const char *programma : {ORV_CREADB, ORV_INTERROTTI}) {
        const QFileInfo i(QString::fromUtf8(programma));
        h.addData(QByteArray::number(i.size()) + i.lastModified().toString(Qt::ISODateWithMs).toUtf8());
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

// The demo company is made once for all the test processes of a build, which may run at the same
// time: in a folder named after what it is made from, the first one makes it while the others
// wait, and they all use it.
class DemoInterrotti : public AmbienteFinestre {
protected:
    static void SetUpTestSuite()
    {
        cartella = QStringLiteral(ORV_BINARY_DIR "/tests/demo-interrotti-") + ImprontaDemo();
        QLockFile chiave(cartella + QStringLiteral(".lock"));
        chiave.setStaleLockTime(10 * 60 * 1000);
        if (!chiave.lock()) {
            errore = QStringLiteral("cartella della ditta demo occupata: ") + cartella;
            return;
        }
        const QString fatto = cartella + QStringLiteral("/fatto");
        if (QFileInfo::exists(fatto))
            return;
        QDir(cartella).removeRecursively();
        QDir().mkpath(cartella + QStringLiteral("/carica"));
        const QString d = cartella;
        for (const char *ini : {"menu.ini", "ditta01.ini"})
            RendiIni(QLatin1String(ini), d);
        const QDir campioni(QStringLiteral(ORV_SOURCE_DIR "/demo/carica"));
        for (const QString &f : campioni.entryList({QStringLiteral("*.ord")}, QDir::Files))
            QFile::copy(campioni.filePath(f), d + QStringLiteral("/carica/") + f);
        errore = Esegui(QStringLiteral(ORV_CREADB),
                        {QStringLiteral("--dati"), QStringLiteral(ORV_SOURCE_DIR "/demo/ditta01.sql"), db()});
        if (errore.isEmpty())
            errore = Esegui(QStringLiteral(ORV_CREADB), {QStringLiteral("--comune"), d + QStringLiteral("/comune.db")});
        if (errore.isEmpty())
            errore = Esegui(QStringLiteral(ORV_INTERROTTI), {d + QStringLiteral("/menu.ini"), d + QStringLiteral("/carica"),
                                                             d + QStringLiteral("/comune.db")});
        if (errore.isEmpty()) {
            QFile f(fatto);
            if (!f.open(QIODevice::WriteOnly))
                errore = QStringLiteral("impossibile scrivere ") + fatto;
        }
    }
    static QString db() { return cartella + QStringLiteral("/ditta01.db"); }

    // Each test works on a copy of the demo company, its load folder and its common database.
    void SetUp() override
    {
        AmbienteFinestre::SetUp();
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
        ASSERT_TRUE(prova.isValid());
        for (const char *f : {"ditta01.db", "comune.db"})
            ASSERT_TRUE(QFile::copy(cartella + QLatin1Char('/') + QLatin1String(f), prova.filePath(QLatin1String(f))));
        QDir(prova.path()).mkdir(QStringLiteral("carica"));
        const QDir carica(cartella + QStringLiteral("/carica"));
        for (const QString &f : carica.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(carica.filePath(f), prova.filePath(QStringLiteral("carica/") + f)));
        // The demo menu's user and parameters (demo/menu.ini.in).
        menu.utente = QStringLiteral("demo");
        QFile ini(cartella + QStringLiteral("/menu.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        bool parametri = false;
        for (const QString &riga : QString::fromUtf8(ini.readAll()).split(QLatin1Char('\n'))) {
            if (riga.startsWith(QLatin1Char('[')))
                parametri = riga.trimmed() == QLatin1String("[Parametri]");
            else if (parametri && riga.contains(QLatin1Char('=')))
                menu.impostaParam(riga.section(QLatin1Char('='), 0, 0).trimmed(), Variant(riga.section(QLatin1Char('='), 1)));
        }
        ImpostaValuteProva();
        giNumDecLire = 0;
        giNumDecEuro = 2;
        gsArrotIvaEuro = QStringLiteral("A");
        gsNomeConn = DbConn.Apri(prova.filePath(QStringLiteral("ditta01.db")));
        gsNomeConnComune = DbConn.Apri(prova.filePath(QStringLiteral("comune.db")));
        ImpostaTabelleOrdiniVendita();
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, gsNomeConn, DbConn.DbDao(gsNomeConn), glColNormale,
                              glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    void TearDown() override
    {
        AiutoLib.reset();
        goRsLock.reset();
        DbRs.ChiudiTutti();
        DbConn.ChiudiTutte();
        gsNomeConn.clear();
        gsNomeConnComune.clear();
        AzzeraGlobaliAvvio();
        AmbienteFinestre::TearDown();
    }
    // The committed and ordered progressives that differ from what the program's recompute makes
    // of the open order rows (empty when none does).
    std::string DiversiDaRicalcolo()
    {
        const QStringList postati = Progressivi(gsNomeConn);
        for (bool fornitori : {false, true}) {
            AvanzElab avanz;
            RicalcoloOrdinato ricalcolo(gemelloRicalcolo(fornitori), 2024, QString());
            if (const long e = ricalcolo.Esegui(avanz))
                return "recompute failed: " + std::to_string(e);
        }
        const QStringList ricalcolati = Progressivi(gsNomeConn);
        if (ricalcolati == postati)
            return {};
        return ("posted:\n" + postati.join(QLatin1Char('\n')) + "\nrecomputed:\n" + ricalcolati.join(QLatin1Char('\n')))
            .toStdString();
    }
    // The rows of a query, a line each, its columns joined by '|' and its numbers written with two
    // decimals.
    QStringList righe(const QString &sql)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        QStringList r;
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            QStringList campi;
            for (const InfoColonna &c : rs.rs(k).colonne()) {
                const Variant v = rs.LeggiCampo(k, c.nome);
                campi << (v.isNumericType() ? QString::number(v.toDouble(), 'f', 2) : v.text());
            }
            r << campi.join(QLatin1Char('|'));
        }
        rs.ChiudiRs(k);
        return r;
    }
    // The user finishes the demo's interrupted work as the README says: every row of each window
    // with "&Elabora" (the first button to every question). A recovery step the demo's work needs
    // that answers it is not yet available fails the test: the demo's work must be recoverable.
    void FinisciIlLavoroInterrotto()
    {
        for (Famiglia fam : {Famiglia::Vendite, Famiglia::Preventivi, Famiglia::Acquisti}) {
            const QStringList rimaste = RecuperaDaFinestra(fam);
            ASSERT_FALSE(messaggi.haMostrato(QStringLiteral("ancora disponibile")))
                << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(rimaste.isEmpty()) << rimaste.join(QLatin1Char('\n')).toStdString();
        }
    }
    // Then the file whose load stopped is loaded again.
    void CaricaDiNuovoIlFileWeb()
    {
        CaricaOrdini c;
        c.miStatoElab = 1;
        EXPECT_TRUE(c.EseguiLista(prova.filePath(QStringLiteral("carica/ordini_web.ord"))))
            << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    }
    static std::string testo(const QStringList &righe) { return righe.join(QLatin1Char('\n')).toStdString(); }
    long long conta(const QString &sql)
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql,
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const long long n = UtilLib.ValLng(rs.LeggiCampo(k, QStringLiteral("n")));
        rs.ChiudiRs(k);
        return n;
    }

    QTemporaryDir prova;
    ScriptedMessages messaggi;
    static inline QString cartella;
    static inline QString errore;
};

TEST_F(DemoInterrotti, EachRecoveryWindowListsTheDemoUsersInterruptedWork)
{
    // A row the window must list: its program, its stage, and its child lock's kind and stage
    // (empty: none asked).
    struct Atteso {
        const char *gestione, *stato, *tipoFiglio, *statoFiglio, *cosa;
    };
    const struct {
        Famiglia famiglia;
        const char *colStato;
        std::vector<Atteso> righe;
    } casi[] = {
        {Famiglia::Vendite,
         "FlagStatoORD",
         {{"3", "", "D", "1", "sales run stopped while writing a delivery note's lines"},
          {"O", "0", "", "", "order load stopped at an order's header"}}},
        {Famiglia::Preventivi, "FlagStatoPre", {{"5", "", "D", "1", "quote run stopped while writing a delivery note's lines"}}},
        {Famiglia::Acquisti, "FlagStatoORD", {{"6", "", "M", "", "purchase run stopped while staging a goods receipt"}}},
    };
    for (const auto &c : casi) {
        FrmUnLock f(c.famiglia);
        f.Load();
        ASSERT_EQ(f.oiLoadOk, 1) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(f.griLock()->isHidden()) << "nothing listed in " << f.objectName().toStdString();
        QStringList elenco;
        for (int r = 0; r < f.griLock()->rowCount(); ++r) {
            const CelleRiga celle = f.celleRiga(r);
            EXPECT_EQ(celle.value(QStringLiteral("Utente")), QStringLiteral("demo"));
            elenco << QStringList{celle.value(QStringLiteral("Gestione")), celle.value(QLatin1String(c.colStato)),
                                  celle.value(QStringLiteral("TipoMov")), celle.value(QStringLiteral("FlagStatoMOV"))}
                          .join(QLatin1Char('|'));
        }
        for (const Atteso &a : c.righe) {
            const bool trovato = std::any_of(elenco.begin(), elenco.end(), [&](const QString &riga) {
                const QStringList v = riga.split(QLatin1Char('|'));
                return v[0] == QLatin1String(a.gestione) && (!*a.stato || v[1] == QLatin1String(a.stato)) &&
                       v[2] == QLatin1String(a.tipoFiglio) && (!*a.statoFiglio || v[3] == QLatin1String(a.statoFiglio));
            });
            EXPECT_TRUE(trovato) << a.cosa << " not listed in " << f.objectName().toStdString() << ": "
                                 << elenco.join(QStringLiteral(", ")).toStdString();
        }
        f.Unload();
    }
}

TEST_F(DemoInterrotti, NothingIsHalfDoneWithoutALockThatShowsIt)
{
    const struct {
        const char *sql, *cosa;
    } vuoti[] = {
        // Documents of a run: a header without lines, or not closed, is under its run's lock.
        {"DdtTest t WHERE (t.TotDocum IS NULL OR t.TotDocum = 0 OR NOT EXISTS (SELECT 1 FROM DdtDett d WHERE d.Anno = "
         "t.Anno AND d.NumRif = t.NumRif)) AND NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Tipo = 'D' AND l.Anno = "
         "t.Anno AND l.NumReg = t.NumRif)",
         "delivery note half written and unlocked"},
        {"DdtDett d WHERE NOT EXISTS (SELECT 1 FROM DdtTest t WHERE t.Anno = d.Anno AND t.NumRif = d.NumRif)",
         "delivery-note line without its header"},
        // A stock movement being staged is under its lock, and so are its staged rows.
        {"MovMagDettApp d WHERE NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Tipo = 'M' AND l.Anno = d.Anno AND "
         "l.NumReg = d.NumReg)",
         "staged movement line without its lock"},
        {"MovMagTes t WHERE NOT EXISTS (SELECT 1 FROM MovMagDett d WHERE d.Anno = t.Anno AND d.NumReg = t.NumReg) AND "
         "NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Tipo = 'M' AND l.Anno = t.Anno AND l.NumReg = t.NumReg)",
         "movement header without lines and unlocked"},
        // Orders: a header without lines is the load's order in progress, under its lock.
        {"OrdVenTest t WHERE NOT EXISTS (SELECT 1 FROM OrdVenDett d WHERE d.Anno = t.Anno AND d.NumRif = t.NumRif) AND "
         "NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Tipo = 'O' AND l.Anno = t.Anno AND l.NumReg = t.NumRif)",
         "order without lines and unlocked"},
        {"OrdVenDett d WHERE NOT EXISTS (SELECT 1 FROM OrdVenTest t WHERE t.Anno = d.Anno AND t.NumRif = d.NumRif)",
         "order line without its header"},
        {"OrdVenDettApp d WHERE NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Tipo = 'O' AND l.Anno = d.Anno AND "
         "l.NumReg = d.NumRif)",
         "staged order line without its lock"},
        // A child lock hangs under its parent's; journal and saved parameters belong to a run
        // that still holds locks.
        {"LockGest f WHERE f.PadreTipo <> '' AND NOT EXISTS (SELECT 1 FROM LockGest p WHERE p.Tipo = f.PadreTipo AND "
         "p.Anno = f.PadreAnno AND p.NumReg = f.PadreNumReg)",
         "child lock without its parent"},
        {"AppoggioTemp a WHERE NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Utente = a.Utente AND l.Gestione IN ('3', "
         "'5', '6'))",
         "saved run parameters of no interrupted run"},
        {"DocDaElab j WHERE NOT EXISTS (SELECT 1 FROM LockGest l WHERE l.Utente = j.Utente AND l.Gestione IN ('3', '5'))",
         "journal rows of no interrupted run"},
        // Every lock is the demo user's.
        {"LockGest WHERE Utente <> 'demo'", "lock of another user"},
    };
    for (const auto &v : vuoti)
        EXPECT_EQ(conta(QLatin1String(v.sql)), 0) << v.cosa;
    // What an interruption left is whole as far as it got: the committed and ordered quantities
    // are what the open order rows make them.
    EXPECT_FALSE(Progressivi(gsNomeConn).isEmpty());
    EXPECT_EQ(DiversiDaRicalcolo(), std::string());
    // The first sample file is loaded; the second, whose load stopped, stays to be loaded again.
    EXPECT_TRUE(QFileInfo::exists(prova.filePath(QStringLiteral("carica/ordini_negozi.ord.old"))));
    EXPECT_TRUE(QFileInfo::exists(prova.filePath(QStringLiteral("carica/ordini_web.ord"))));
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile WHERE NomeFile = 'ordini_web.ord'")), 2);
}

// The windows finish the demo's interrupted work and the file whose load stopped loads again:
// nothing is left half done.
TEST_F(DemoInterrotti, TheWindowsFinishItAndTheStoppedFileLoadsAgain)
{
    ASSERT_NO_FATAL_FAILURE(FinisciIlLavoroInterrotto());
    EXPECT_EQ(TabelleCoordinamentoNonVuote(gsNomeConn).join(QLatin1Char('\n')).toStdString(), std::string());
    EXPECT_EQ(conta(QStringLiteral("DdtTest t WHERE t.TotDocum IS NULL OR t.TotDocum = 0 OR NOT EXISTS (SELECT 1 FROM "
                                   "DdtDett d WHERE d.Anno = t.Anno AND d.NumRif = t.NumRif)")),
              0)
        << "a delivery note left open";
    EXPECT_EQ(conta(QStringLiteral("MovMagTes t WHERE NOT EXISTS (SELECT 1 FROM MovMagDett d WHERE d.Anno = t.Anno AND "
                                   "d.NumReg = t.NumReg)")),
              0)
        << "a goods receipt without lines";
    EXPECT_EQ(DiversiDaRicalcolo(), std::string());
    // Sizes are managed: the delivery notes carry the size levels of the orders' lines, each level
    // fulfilled as its line is, and the commitments are kept by size.
    EXPECT_GT(conta(QStringLiteral("DdtLiv l WHERE EXISTS (SELECT 1 FROM DdtDett d WHERE d.Anno = l.Anno AND d.NumRif = "
                                   "l.NumRif AND d.RigLiv = l.RigLiv AND d.Articolo = 'MAGLIA')")),
              0)
        << "no size levels on the delivery notes";
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv l WHERE EXISTS (SELECT 1 FROM OrdVenDett d WHERE d.Anno = l.Anno AND "
                                   "d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv AND d.StatoRiga = 'E') AND (l.QtaEvasa IS "
                                   "NULL OR l.QtaEvasa <> l.Qta OR l.StatoRiga IS NULL OR l.StatoRiga <> 'E')")),
              0)
        << "a fulfilled line with a level not fulfilled";
    EXPECT_GT(conta(QStringLiteral("OrdVenLiv l WHERE l.StatoRiga = 'E'")), 0) << "no order level fulfilled";
    EXPECT_GT(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'MAGLIA' AND Livello1 <> '~ç~'")), 0)
        << "no commitment or stock of MAGLIA by size";

    CaricaDiNuovoIlFileWeb();
    EXPECT_TRUE(QFileInfo::exists(prova.filePath(QStringLiteral("carica/ordini_web.ord.old"))));
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 5) << "the shops' file's three orders, the web file's two";
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest t WHERE NOT EXISTS (SELECT 1 FROM OrdVenDett d WHERE d.Anno = t.Anno AND "
                                   "d.NumRif = t.NumRif)")),
              0);
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile WHERE NomeFile = 'ordini_web.ord'")), 2);
    EXPECT_EQ(TabelleCoordinamentoNonVuote(gsNomeConn).join(QLatin1Char('\n')).toStdString(), std::string());
    EXPECT_EQ(DiversiDaRicalcolo(), std::string());
}

// The figures of the sample files, worked out by hand, reach the documents of the finished work
// and the commitments: the sales run had reached the shops' first order (Boutique Rossi: MAGLIA
// 12 at 15 in three sizes of 4, CINTURA 5 at 25) and its delivery note is finished from it; the
// orders the run had only taken, and the web shop's, stay open and committed.
TEST_F(DemoInterrotti, TheFinishedWorkCarriesTheSampleFilesValues)
{
    ASSERT_NO_FATAL_FAILURE(FinisciIlLavoroInterrotto());
    CaricaDiNuovoIlFileWeb();

    // Article, quantity, quantity taken, unit price, total, Euro and Lira value (Euro times
    // 1936.27) of the delivery note's lines, then of its size levels; a line with levels is their
    // sum.
    EXPECT_EQ(testo(righe(QStringLiteral("SELECT Articolo, Qta, QtaProv, ValUnitario, ValTotale, ValEuro, ValLire FROM "
                                         "DdtDett WHERE FattDocumentoProv = 'OV' ORDER BY AnnoRifProv, NumRifProv, "
                                         "RigaRifProv"))),
              testo({"MAGLIA|12.00|12.00|15.00|180.00|180.00|348528.60",
                     "CINTURA|5.00|5.00|25.00|125.00|125.00|242033.75"}));
    EXPECT_EQ(testo(righe(QStringLiteral("SELECT l.Livello1, l.Livello2, l.RigLivOrig, l.Qta, l.QtaProv, l.ValUnitario, "
                                         "l.ValTotale, l.ValEuro, l.ValLire FROM DdtLiv l, DdtDett d WHERE d.Anno = "
                                         "l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv AND "
                                         "d.FattDocumentoProv = 'OV' ORDER BY l.Livello1 DESC, l.Livello2"))),
              testo({"S|BIA|1.00|4.00|4.00|15.00|60.00|60.00|116176.20",
                     "M|BIA|1.00|4.00|4.00|15.00|60.00|60.00|116176.20",
                     "L|NER|1.00|4.00|4.00|15.00|60.00|60.00|116176.20"}));
    // The quote's delivery note, finished from the quote run (CINTURA 4 at 25, CALZE3 10 at 9.90):
    // its lines carry the quote lines' Lira values as the order lines carry theirs.
    EXPECT_EQ(testo(righe(QStringLiteral("SELECT Articolo, Qta, ValUnitario, ValTotale, ValEuro, ValLire FROM DdtDett "
                                         "WHERE FattDocumentoProv = 'PV' ORDER BY RigaRifProv"))),
              testo({"CINTURA|4.00|25.00|100.00|100.00|193627.00", "CALZE3|10.00|9.90|99.00|99.00|191690.73"}));
    // Its totals count both lines: goods 305 and VAT 22% of them (the demo's charge codes say
    // no way of carrying them into documents, so the order's transport charge stays behind).
    EXPECT_EQ(testo(righe(QStringLiteral("SELECT t.TotMerce, t.TotSpese, t.TotImpon, t.TotIva, t.TotDocum FROM DdtTest t "
                                         "WHERE EXISTS (SELECT 1 FROM DdtDett d WHERE d.Anno = t.Anno AND d.NumRif = "
                                         "t.NumRif AND d.FattDocumentoProv = 'OV')"))),
              testo({"305.00|0.00|305.00|67.10|372.10"}));

    // The committed quantity, Lira and Euro value of each article and size in the warehouse M1:
    // Moda Bianchi's order (FELPA M BLU, L BLU, XL NER 2 each at 24; SCARPA 41 and 42 2 each at
    // 55; CALZE3 10 at 5.50), Sport Verdi's (MAGLIA S, M, L NER 3 each at 9.50; SCARPA 40, 42,
    // 43 1 each at 55) and the web shop's two (FELPA M NER 1 at 39, CALZE3 2 at 9.90; MAGLIA
    // S BLU, M BLU, L BIA 1 each at 15, CINTURA 1 at 25).
    EXPECT_EQ(testo(ImpegniArticoliProg(gsNomeConn)), testo({"2024|M1|CALZE3|~ç~|~ç~ = 12.0000|144833.0000|74.8000",
                                                             "2024|M1|CINTURA|~ç~|~ç~ = 1.0000|48406.7500|25.0000",
                                                             "2024|M1|FELPA|L|BLU = 2.0000|92940.9600|48.0000",
                                                             "2024|M1|FELPA|M|BLU = 2.0000|92940.9600|48.0000",
                                                             "2024|M1|FELPA|M|NER = 1.0000|75514.5300|39.0000",
                                                             "2024|M1|FELPA|XL|NER = 2.0000|92940.9600|48.0000",
                                                             "2024|M1|MAGLIA|L|BIA = 1.0000|29044.0500|15.0000",
                                                             "2024|M1|MAGLIA|L|NER = 3.0000|55183.7000|28.5000",
                                                             "2024|M1|MAGLIA|M|BLU = 1.0000|29044.0500|15.0000",
                                                             "2024|M1|MAGLIA|M|NER = 3.0000|55183.7000|28.5000",
                                                             "2024|M1|MAGLIA|S|BLU = 1.0000|29044.0500|15.0000",
                                                             "2024|M1|MAGLIA|S|NER = 3.0000|55183.7000|28.5000",
                                                             "2024|M1|SCARPA|40|~ç~ = 1.0000|106494.8500|55.0000",
                                                             "2024|M1|SCARPA|41|~ç~ = 2.0000|212989.7000|110.0000",
                                                             "2024|M1|SCARPA|42|~ç~ = 3.0000|319484.5500|165.0000",
                                                             "2024|M1|SCARPA|43|~ç~ = 1.0000|106494.8500|55.0000"}));
}

}  // namespace
