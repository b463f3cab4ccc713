// Every window the program opens, as a user meets it on an 800 x 600 screen (factor 1) and on a
// 1280 x 800 screen (the largest factor it gives): no text of a label, button, option, frame or
// caption is cut, the message boxes included; and each work window opens at its design place,
// or centred on the usable screen when it has none, wholly on that screen.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include "app/finestre_programma.h"
#include "app/programma_prova.h"
#include "app/testi_tagliati.h"
#include "common/ambiente_finestre.h"
#include "platform/db/dbconn.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "platform/ui/caratteri.h"
#include "startup/avanz_elab.h"
#include "startup/avvio_globali.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_conn.h"
#include "startup/frm_in_elab.h"
#include "startup/frm_msg_com.h"
#include "startup/frm_principale.h"
#include "startup/schermo_prova.h"
#include "support/db_prova.h"
#include "support/scripted_messages.h"

namespace {

struct Schermata {
    int larghezza, altezza, pannello;
    const char *nome;
};
// The two screens of the design's range: the design screen, and a wide one whose factor (1.33)
// is the largest that 1280 x 800 gives (no panel takes height from it).
constexpr Schermata Schermate[] = {{800, 600, 0, "800x600"}, {1280, 800, 0, "1280x800"}};

class Finestre : public AmbienteFinestre, public ::testing::WithParamInterface<Schermata> {
protected:
    void SetUp() override
    {
        AmbienteFinestre::SetUp();
        schermo = std::make_unique<SchermoProva>(GetParam().larghezza, GetParam().altezza, GetParam().pannello);
        gdRisVidGenerale = 0;  // every window takes the factor of the screen
        gdRisVidPersBase = 0;
        gdRisVidMsgCom = 0;
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2025")));
        serviziParametri().leggiIni = [](const QString &, const QString &, const QString &d) { return d; };
        RegistraFinestreProgramma();
        // The recovery windows read the lock table as they load.
        db = std::make_unique<DatabaseProva>(Motore::Sqlite);
        gsNomeConn = db->apri();
        // Interrupted work for each recovery window, so that each shows its list with a row of
        // every kind of cell: a run's lock with its child (a delivery note, a goods receipt).
        struct Lock {
            const char *tipo;
            int numero;
            const char *padreTipo;
            int padreNumero;
            const char *gestione, *stato;
        };
        for (const Lock &l : {Lock{"O", 1, "", 0, "3", "4"}, Lock{"D", 17, "O", 1, "3", "1"},
                              Lock{"P", 2, "", 0, "5", "5"}, Lock{"D", 18, "P", 2, "5", "1"},
                              Lock{"A", 3, "", 0, "6", "0"}, Lock{"M", 19, "A", 3, "6", "0"}})
            DbConn.EseguiSql(
                gsNomeConn,
                QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, PadreTipo, PadreAnno, PadreNumReg, Gestione, "
                               "Stato, Utente, Ora, Varie) VALUES ('%1', 2024, %2, '%3', %4, %5, '%6', '%7', "
                               "'amministratore', %8, '')")
                    .arg(QLatin1String(l.tipo))
                    .arg(l.numero)
                    .arg(QLatin1String(l.padreTipo))
                    .arg(l.padreNumero ? 2024 : 0)
                    .arg(l.padreNumero)
                    .arg(QLatin1String(l.gestione), QLatin1String(l.stato),
                         UtilLib.SqlVal(Variant(VbDate::fromSerial(VbDate::fromYmd(2024, 12, 31).serial + 0.99)), 7)));
    }
    void TearDown() override
    {
        db.reset();
        gsNomeConn.clear();
        schermo.reset();
        AmbienteFinestre::TearDown();
    }

    std::unique_ptr<SchermoProva> schermo;
    std::unique_ptr<DatabaseProva> db;
};

// Opens the code lookup of the window's field 20, as its button's click does, and gives the
// lookup's outer rectangle (invalid when it did not open), after calling `vista` while it shows.
QRect apriRicerca(FrmLavoro *f, const std::function<void()> &vista = {})
{
    QRect ricerca;
    QTimer sonda;  // the lookup opens once the button's click has given the field the focus
    sonda.setInterval(10);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        if (auto *a = qobject_cast<FrmAiuto *>(QApplication::activeModalWidget())) {
            sonda.stop();
            ricerca = a->frameGeometry();
            if (vista)
                vista();
            a->HideFrm();
        }
    });
    sonda.start();
    f->findChild<QPushButton *>(QStringLiteral("ComHlp(20)"))->click();
    sonda.stop();
    return ricerca;
}

// Loads the window as the opener does and shows it.
void apri(FrmLavoro *f)
{
    f->osKeySec = QStringLiteral("K1");
    f->Load();
    f->show();
    QApplication::processEvents();
}

TEST_P(Finestre, EveryWorkWindowShowsEveryTextWholeAndOpensInItsPlace)
{
    ScriptedMessages msg;
    const QRect utile = Schermo::dati().disponibile;
    for (const QString &richiesta : RichiesteFinestreLavoro()) {
        std::unique_ptr<FrmLavoro> f(NuovaFinestraLavoro(richiesta));
        ASSERT_NE(f, nullptr) << richiesta.toStdString();
        const bool posta = f->testAttribute(Qt::WA_Moved);
        const QPoint progetto = f->pos();
        apri(f.get());
        SCOPED_TRACE(richiesta.toStdString() + " " + GetParam().nome);
        EXPECT_EQ(f->oiLoadOk, 1) << msg.tuttiITesti().join(QLatin1Char('|')).toStdString();
        const QStringList tagli = TestiTagliati::di(f.get());
        EXPECT_TRUE(tagli.isEmpty()) << tagli.join(QLatin1Char('\n')).toStdString();
        // A recovery window shows its list, whose cells are measured above.
        if (auto *g = f->findChild<QTableWidget *>(QStringLiteral("griLock"))) {
            EXPECT_GT(g->rowCount(), 0);
        }
        // Its place: the design's, or the middle of the usable screen.
        const QRect r = f->frameGeometry();
        if (posta) {
            EXPECT_EQ(r.topLeft(), progetto);
        } else {
            EXPECT_NEAR(r.center().x(), utile.center().x(), 1) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_NEAR(r.center().y(), utile.center().y(), 1);
        }
        EXPECT_TRUE(utile.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        f->hide();
    }
}

// The messages and boxes the windows and engines show, with their buttons, titles and sizes.
struct Messaggio {
    const char *testo;
    const char *b1, *b2, *b3;
    const char *titolo;
    double punti;  // 0: the window's own size
};
constexpr Messaggio Messaggi[] = {
    {"Confermi cancellazione dei preventivi anche dell'anno corrente?", "&Ok", "&Annulla", nullptr, nullptr, 12},
    {"Data Errata", "&Ok", nullptr, nullptr, "Cancellazione", 12},
    {"Ci sono dei dati non validi", "&Ok", nullptr, nullptr, nullptr, 12},
    {"Elaborazione terminata", "&Ok", nullptr, nullptr, "Cancellazione", 24},
    {"Ci sono righe senza testata: le elimino?", "Elimina", "Stampa", "Ignora", "Cancellazione", 16},
    {"Prosegui con l'elaborazione", "&Sì", "&No", "Sì non chiederlo più", nullptr, 0},
    {"Confermi Interruzione Caricamento", "Si", "No", nullptr, nullptr, 0},
    {"Errore(13): Tipo di dato non corrispondente", "&Ok", nullptr, nullptr, nullptr, 0},
    {"Richiesta", "&Ok", nullptr, nullptr, "Ricalcolo Progressivi Ordinato Fornitori - Ditta Prova Srl", 0},
};

TEST_P(Finestre, EveryMessageShowsItsTextButtonsAndTitleWhole)
{
    InstallaFinestreMessaggi();
    for (const Messaggio &m : Messaggi) {
        RichiestaMsg r;
        r.testo = QString::fromUtf8(m.testo);
        r.com1 = QString::fromUtf8(m.b1);
        if (m.b2)
            r.com2 = Variant(QString::fromUtf8(m.b2));
        if (m.b3)
            r.com3 = Variant(QString::fromUtf8(m.b3));
        if (m.titolo)
            r.titolo = Variant(QString::fromUtf8(m.titolo));
        if (m.punti > 0)
            r.fontSize = Variant(m.punti);
        QStringList tagli;
        QTimer::singleShot(0, [&] {
            FrmMsgCom *f = FrmMsgCom::corrente();
            ASSERT_NE(f, nullptr);
            tagli = TestiTagliati::di(f);
            f->comEsegui(0)->click();
        });
        EXPECT_EQ(mostraMsg(r), 1) << m.testo;
        EXPECT_TRUE(tagli.isEmpty()) << tagli.join(QLatin1Char('\n')).toStdString();
    }
    // The boxes of the message-box seam are the same window, with the program's captions.
    struct Scatola {
        int stile;
        QStringList bottoni;
    };
    const Scatola scatole[] = {
        {MsgBoxStile::Ok + MsgBoxStile::Esclamativo, {QStringLiteral("&Ok")}},
        {MsgBoxStile::SiNo + MsgBoxStile::Domanda, {QStringLiteral("&Sì"), QStringLiteral("&No")}},
        {MsgBoxStile::SiNoAnnulla, {QStringLiteral("&Sì"), QStringLiteral("&No"), QStringLiteral("&Annulla")}},
        {MsgBoxStile::InterrompiRiprovaIgnora,
         {QStringLiteral("&Interrompi"), QStringLiteral("&Riprova"), QStringLiteral("&Ignora")}},
    };
    for (const Scatola &s : scatole) {
        QStringList tagli, visti;
        QTimer::singleShot(0, [&] {
            FrmMsgCom *f = FrmMsgCom::corrente();
            ASSERT_NE(f, nullptr);
            tagli = TestiTagliati::di(f);
            for (int i = 0; i < f->numeroBottoni(); ++i)
                visti << f->comEsegui(i)->text();
            f->comEsegui(f->numeroBottoni() - 1)->click();
        });
        const int risposta = MsgBox(QStringLiteral("Il menu non è più disponibile"), s.stile);
        EXPECT_EQ(visti, s.bottoni);
        EXPECT_TRUE(tagli.isEmpty()) << tagli.join(QLatin1Char('\n')).toStdString();
        EXPECT_NE(risposta, 0);
    }
    impostaGestoreMsg({});
    impostaGestoreMsgBox({});
    impostaGestoreInput({});
    impostaGestoreFile({});
}

TEST_P(Finestre, TheSharedWindowsShowTheirTextsWhole)
{
    FrmConn *conn = FrmConn::istanza();
    conn->setWindowTitle(QStringLiteral("Caricamento maschera"));
    for (QLabel *l : conn->findChildren<QLabel *>())
        l->show();
    conn->show();
    QApplication::processEvents();
    EXPECT_TRUE(TestiTagliati::di(conn).isEmpty()) << TestiTagliati::di(conn).join(QLatin1Char('\n')).toStdString();
    FrmConn::scaricaSeCaricata();

    FrmInElab *elab = FrmInElab::istanza();
    elab->show();
    QApplication::processEvents();
    EXPECT_TRUE(TestiTagliati::di(elab).isEmpty()) << TestiTagliati::di(elab).join(QLatin1Char('\n')).toStdString();
    FrmInElab::scaricaSeCaricata();

    frmPrincipale principale;
    principale.show();
    QApplication::processEvents();
    EXPECT_TRUE(TestiTagliati::di(&principale).isEmpty())
        << TestiTagliati::di(&principale).join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(principale.lblChiusura->width(), principale.width());
}

// The windows opened over a work window (the warehouse lookup of the recompute window, a
// question, the processing window) lie wholly on the usable screen, a panel along its bottom left
// out, wherever the work window sits: at its design place, in each corner of the screen, or
// dragged half past the right and bottom edges.
TEST_P(Finestre, TheLookupMessageAndProcessingWindowsOpenWhollyOnTheScreenWhereverTheirWindowSits)
{
    SchermoProva conPannello(GetParam().larghezza, GetParam().altezza, 40);
    const QRect utile = Schermo::dati().disponibile;
    InstallaFinestreMessaggi();
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO Magazzini (Magazzino, Descrizione) VALUES ('M1', 'Sede')"));
    AiutoLib = std::make_shared<AiutoLibreria>();
    AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, gsNomeConn, DbConn.DbDao(gsNomeConn), glColNormale,
                          glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    std::unique_ptr<FrmLavoro> f(NuovaFinestraLavoro(QStringLiteral("frmRicalcOrd")));
    ASSERT_NE(f, nullptr);
    apri(f.get());
    ASSERT_EQ(f->oiLoadOk, 1);
    const QSize s = f->frameGeometry().size();
    const QPoint progetto = f->pos();
    const QPoint destra(utile.right() + 1 - s.width(), utile.top());
    const QPoint basso(utile.left(), utile.bottom() + 1 - s.height());
    const QPoint angolo(destra.x(), basso.y());
    const QPoint oltre(utile.right() + 1 - s.width() / 2, utile.bottom() + 1 - s.height() / 2);
    const auto descrivi = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    for (const QPoint &posto : {progetto, utile.topLeft(), destra, basso, angolo, oltre}) {
        SCOPED_TRACE("work window at " + std::to_string(posto.x()) + "," + std::to_string(posto.y()));
        f->move(posto);
        f->activateWindow();
        QApplication::setActiveWindow(f.get());
        QApplication::processEvents();

        const QRect ricerca = apriRicerca(f.get());
        ASSERT_TRUE(ricerca.isValid()) << "the lookup did not open";
        EXPECT_TRUE(utile.contains(ricerca)) << descrivi(ricerca);

        // A question, and a message so long that it takes the whole usable height.
        QStringList cento;
        for (int i = 1; i <= 100; ++i)
            cento << QStringLiteral("Riga %1 del messaggio").arg(i);
        for (const QString &testo : {QStringLiteral("Confermi Interruzione Caricamento"), cento.join(QStringLiteral("\r\n"))}) {
            QRect messaggio;
            QTimer::singleShot(0, [&] {
                if (FrmMsgCom *m = FrmMsgCom::corrente()) {
                    messaggio = m->frameGeometry();
                    m->comEsegui(1)->click();
                }
            });
            EXPECT_EQ(msgCom(testo, QStringLiteral("Si"), QStringLiteral("No")), 2);
            EXPECT_TRUE(utile.contains(messaggio)) << descrivi(messaggio) << " " << testo.left(20).toStdString();
        }

        AvanzElab avanz;
        avanz.AvviaConFrm(FrmInElab::istanza(), 10, QStringLiteral("Aggiornamento Impegni in corso: Righe dei livelli"), 0,
                          true, true, 16, QStringLiteral(" Aggiornamento Ordini"), 2, true);
        const QRect elab = FrmInElab::istanza()->frameGeometry();
        EXPECT_TRUE(FrmInElab::istanza()->isVisible());
        EXPECT_TRUE(utile.contains(elab)) << descrivi(elab);
        avanz.Termina(true);
    }
    f.reset();
    AiutoLib.reset();
    impostaGestoreMsg({});
}

// A desk of two screens side by side, the first (the primary) 800 x 600 and the second 1024 x 768
// to its right, given to the toolkit through the offscreen platform's configuration. The test
// program runs the case again in a process of its own started on them.
constexpr const char *kDueSchermi =
    R"({"screens": [{"name": "primo", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96,
                     "logicalBaseDpi": 96, "dpr": 1},
                    {"name": "secondo", "x": 800, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96,
                     "logicalBaseDpi": 96, "dpr": 1}]})";

class DueSchermi : public AmbienteFinestre {
protected:
    void SetUp() override
    {
        AmbienteFinestre::SetUp();
        if (QGuiApplication::screens().size() < 2)
            return;
        programma = std::make_unique<ProgrammaProva>(menu);
    }
    void TearDown() override
    {
        impostaGestoreMsg({});
        programma.reset();
        AmbienteFinestre::TearDown();
    }
    // Set in the process that runs the case on two screens: that process never starts another.
    static constexpr const char *kFiglioDueSchermi = "ORV_FINESTRE_DUE_SCHERMI";
    // Runs this case in a process of its own on the two screens: empty when it passed there.
    static std::string SuDueSchermi()
    {
        QTemporaryDir cartella;
        QFile config(cartella.filePath(QStringLiteral("schermi.json")));
        if (!config.open(QIODevice::WriteOnly) || config.write(kDueSchermi) < 0)
            return "configuration not written";
        config.close();
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
        env.insert(QLatin1String(kFiglioDueSchermi), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(t->test_suite_name()), QLatin1String(t->name()))});
        if (!p.waitForFinished(120000))
            return "the process on two screens did not end";
        const QString uscita = QString::fromLocal8Bit(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !uscita.contains(QLatin1String("[  PASSED  ] 1 test")))
            return uscita.toStdString();
        return {};
    }
    // The desk as the user sees it, each window in sight drawn at its place (for a look at it).
    static void Fotografa(const QString &nome)
    {
        QRect scrivania;
        for (QScreen *s : QGuiApplication::screens())
            scrivania |= s->geometry();
        QImage foto(scrivania.size(), QImage::Format_RGB32);
        foto.fill(Qt::darkCyan);
        QPainter p(&foto);
        for (QScreen *s : QGuiApplication::screens())
            p.drawRect(s->geometry().adjusted(0, 0, -1, -1).translated(-scrivania.topLeft()));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                p.drawPixmap(w->geometry().topLeft() - scrivania.topLeft(), w->grab());
        p.end();
        foto.save(nome);
    }

    std::unique_ptr<ProgrammaProva> programma;
};

// A work window on the second screen: the lookup and the questions opened over it, the
// processing window of a run started from it (centred by the run or not) and the loading notice
// of another window opened from it, open on that screen, wholly on it, wherever the window sits
// there (in its middle, at its bottom right corner, dragged half past its right and bottom
// edges); none of them is pulled onto the first.
TEST_F(DueSchermi, TheWindowsOpenedOverAWindowOnTheSecondScreenStayOnIt)
{
    if (QGuiApplication::screens().size() < 2) {
        // A platform that gives the process started on two screens only one would have it start
        // another copy, and so on without end.
        ASSERT_TRUE(qEnvironmentVariableIsEmpty(kFiglioDueSchermi))
            << "the process started on two screens sees " << QGuiApplication::screens().size() << " screen";
        EXPECT_EQ(SuDueSchermi(), "");
        return;
    }
    const QRect secondo = QGuiApplication::screens().at(1)->availableGeometry();
    ASSERT_EQ(secondo, QRect(800, 0, 1024, 768));
    InstallaFinestreMessaggi();
    std::unique_ptr<FrmLavoro> f(NuovaFinestraLavoro(QStringLiteral("frmRicalcOrd")));
    ASSERT_NE(f, nullptr);
    apri(f.get());
    ASSERT_EQ(f->oiLoadOk, 1);
    const QSize s = f->frameGeometry().size();
    const auto descrivi = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    const QPoint posti[] = {secondo.center() - QPoint(s.width() / 2, s.height() / 2),
                            secondo.bottomRight() + QPoint(1, 1) - QPoint(s.width(), s.height()),
                            secondo.bottomRight() + QPoint(1, 1) - QPoint(s.width() / 2, s.height() / 2)};
    int n = 0;
    for (const QPoint &posto : posti) {
        SCOPED_TRACE("work window at " + std::to_string(posto.x()) + "," + std::to_string(posto.y()));
        f->move(posto);
        f->activateWindow();
        QApplication::setActiveWindow(f.get());
        QApplication::processEvents();
        const QString foto = qEnvironmentVariable("ORV_FOTO_SCHERMI");
        ++n;

        const QRect ricerca = apriRicerca(f.get(), [&] {
            if (!foto.isEmpty())
                Fotografa(foto + QStringLiteral("-ricerca-%1.png").arg(n));
        });
        ASSERT_TRUE(ricerca.isValid()) << "the lookup did not open";
        EXPECT_TRUE(secondo.contains(ricerca)) << descrivi(ricerca);

        // The work window is the active one again once the lookup has gone, as on any desk.
        QApplication::setActiveWindow(f.get());
        QRect messaggio;
        QTimer::singleShot(0, [&] {
            if (FrmMsgCom *m = FrmMsgCom::corrente()) {
                messaggio = m->frameGeometry();
                if (!foto.isEmpty())
                    Fotografa(foto + QStringLiteral("-messaggio-%1.png").arg(n));
                m->comEsegui(1)->click();
            }
        });
        EXPECT_EQ(msgCom(QStringLiteral("Confermi Interruzione Caricamento"), QStringLiteral("Si"), QStringLiteral("No")), 2);
        EXPECT_TRUE(secondo.contains(messaggio)) << descrivi(messaggio);

        // The processing window, centred by the run and left at its own starting place.
        for (int centrata : {2, 0}) {
            QApplication::setActiveWindow(f.get());
            AvanzElab avanz;
            avanz.AvviaConFrm(FrmInElab::istanza(), 10, QStringLiteral("Aggiornamento Impegni in corso: Righe dei livelli"),
                              0, true, true, 16, QStringLiteral(" Aggiornamento Ordini"), centrata, true);
            const QRect elab = FrmInElab::istanza()->frameGeometry();
            EXPECT_TRUE(secondo.contains(elab)) << descrivi(elab) << (centrata ? " centred" : " at its place");
            avanz.Termina(true);
        }

        // The loading notice of another window opened meanwhile.
        QApplication::setActiveWindow(f.get());
        MostraAvvisoCaricamento(QStringLiteral("Caricamento maschera Ricalcolo Progressivi Ordinato Fornitori"));
        ASSERT_NE(FrmConn::istanzaSeCaricata(), nullptr);
        const QRect avviso = FrmConn::istanzaSeCaricata()->frameGeometry();
        EXPECT_TRUE(FrmConn::istanzaSeCaricata()->isVisible());
        EXPECT_TRUE(secondo.contains(avviso)) << descrivi(avviso);
        ChiudiAvvisoCaricamento();
    }
    f.reset();
}

INSTANTIATE_TEST_SUITE_P(Schermi, Finestre, ::testing::ValuesIn(Schermate),
                         [](const auto &i) { return std::string(i.param.nome); });

}  // namespace
