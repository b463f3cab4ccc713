// The standard load of a work window: caption, read-only switch, window colours, load flag,
// a failed load, the window state, and the unload that hands control back.
#include <QLabel>

#include "ambiente_finestre.h"
#include "finestra_prova.h"
#include "platform/ui/controlli.h"
#include "platform/ui/finestre.h"
#include "support/scripted_messages.h"

using Controlli::coloreSfondo;

// Loads and unloads FrmProva and checks the state each step leaves behind. Load works out the
// caption, the write permission and the colours, runs the window's Prepara, and records the
// outcome in oiLoadOk: 1 for success, -1 for failure. Settings such as osParam, osKeySec, the
// exclusions and the global colours are read during the load, so the tests set them beforehand.
// Error reporting and the return to the caller go through the GanciFinestre hooks, which the tests
// replace with recorders.
class CaricaFrmTest : public AmbienteFinestre {};

TEST_F(CaricaFrmTest, CaricaConESenzaSolaLettura)
{
    struct Caso {
        const char *osParam;
        // The expected oiAbilRW: 1 allows writing, 0 is read only. The /RO switch counts in either
        // case and after other switches.
        short atteso;
    } casi[] = {
        {"", 1},
        {"/RO", 0},
        {"/ro", 0},
        {"/Faltro /RO", 0},
        {"/Ffrm /HGuida.chm", 1},
    };
    for (const Caso &c : casi) {
        // A new window for each case, so that preparazioni counts the preparations of a single
        // load.
        FrmProva f;
        f.osParam = QString::fromUtf8(c.osParam);
        f.Load();
        EXPECT_EQ(f.oiAbilRW, c.atteso) << "osParam " << c.osParam;
        EXPECT_EQ(f.oiLoadOk, 1) << c.osParam;
        EXPECT_EQ(f.preparazioni, 1) << c.osParam;
        EXPECT_TRUE(Finestre::caricata(&f));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Prova - Ditta Prova Srl"));
        EXPECT_TRUE(f.KeyPreview);
        f.Unload();
    }
}

TEST_F(CaricaFrmTest, SenzaLetturaDelloSwitchOiAbilRWNonCambia)
{
    FrmProva f;
    f.osParam = QStringLiteral("/RO");
    // The switch gives only 0 or 1, so a surviving 7 proves that the field was not written,
    // although osParam does contain /RO.
    f.oiAbilRW = 7;
    CaricaFrm(&f, false, true, false, QString());
    EXPECT_EQ(f.oiAbilRW, 7);
}

TEST_F(CaricaFrmTest, UnaFinestraSenzaOsParamNonRegge)
{
    QWidget w;
    w.setWindowTitle(QStringLiteral("Altra"));
    try {
        CaricaFrm(&w, true, true, false, QString());
        FAIL() << "a window without osParam must raise";
    } catch (const VbError &e) {
        // 438 is the Visual Basic error for a property or method the object does not have. A plain
        // QWidget has no osParam, and the load must raise instead of assuming full access.
        EXPECT_EQ(e.numero(), 438);
    }
}

TEST_F(CaricaFrmTest, DidascaliaConLaDitta)
{
    EXPECT_EQ(UnisciCaption(QStringLiteral("Cancellazione Ordini di Acquisto")),
              QStringLiteral("Cancellazione Ordini di Acquisto - Ditta Prova Srl"));
    gsDescAzie.clear();
    // The separator is added even when the company description is empty, so the caption ends with
    // a dash and a space.
    EXPECT_EQ(UnisciCaption(QStringLiteral("Cancellazione Ordini di Acquisto")),
              QStringLiteral("Cancellazione Ordini di Acquisto - "));
    // A second argument takes the place of the company description.
    EXPECT_EQ(UnisciCaption(QStringLiteral("A"), Variant("B")), QStringLiteral("A - B"));
}

TEST_F(CaricaFrmTest, ColoreDellaFinestraConEsclusioni)
{
    {
        FrmProva f;
        f.Load();
        EXPECT_EQ(*coloreSfondo(&f), Controlli::ColSistemaPulsante) << "colour 0 keeps the design colours";
        EXPECT_EQ(*coloreSfondo(f.ok), Controlli::ColSistemaPulsante);
    }
    // This colour has equal red and blue bytes, so it reads the same in either byte order and can
    // be compared directly with QColor below.
    glColBackForm = 0xC0E0C0;
    FrmProva f;
    // Names are separated by commas, with one after the last name too. The label belongs to lab
    // and so keeps its design colour.
    f.impostaEsclusioni(QStringLiteral("txt,lab,"));
    f.Load();
    EXPECT_EQ(*coloreSfondo(&f), 0xC0E0C0);
    EXPECT_EQ(*coloreSfondo(f.ok), 0xC0E0C0) << "button face controls take the window colour";
    EXPECT_EQ(*coloreSfondo(f.cornice), 0xC0E0C0);
    EXPECT_EQ(*coloreSfondo(f.etichetta), Controlli::ColSistemaPulsante) << "excluded by name";
    EXPECT_EQ(*coloreSfondo(f.codice), Controlli::ColSistemaFinestra) << "fields are not button face";
    EXPECT_EQ(f.palette().color(QPalette::Window), QColor(0xC0, 0xE0, 0xC0));
}

TEST_F(CaricaFrmTest, EtichetteSenzaTastiDiAccesso)
{
    FrmProva f;
    f.Load();
    // Without a buddy, QLabel shows the ampersand as an ordinary character and creates no
    // shortcut, so the text can keep it.
    EXPECT_EQ(f.etichetta->buddy(), nullptr);
    EXPECT_EQ(f.etichetta->text(), QStringLiteral("&Codice"));
}

TEST_F(CaricaFrmTest, CaricamentoFallitoRestaAMenoUnoESiSegnala)
{
    std::vector<QString> segnalati;
    // The error number sits between the two texts the hook receives. Here the first is the full
    // caption with a line break and the second is empty, which gives the string checked below.
    GanciFinestre::gestErrFrm = [&](const VbError &e, const QString &prima, const QString &dopo) {
        segnalati.push_back(prima + QString::number(e.numero()) + dopo);
    };
    bool tornato = false;
    GanciFinestre::tornaAlChiamante = [&](FrmLavoro &, bool) { tornato = true; };
    FrmProva f;
    f.falliscaPreparazione = true;
    f.Load();
    // The error from the preparation does not leave Load: it ends up in oiLoadOk and in the hook,
    // so a caller has to look at oiLoadOk.
    EXPECT_EQ(f.oiLoadOk, -1);
    EXPECT_TRUE(gbInChiusura);
    ASSERT_EQ(segnalati.size(), 1u);
    EXPECT_EQ(segnalati[0], QStringLiteral("Prova - Ditta Prova Srl\r\n3146"));
    // A failed window is still in the list of loaded windows until it is unloaded.
    f.Unload();
    EXPECT_FALSE(tornato) << "a window whose load failed does not hand control back";
    EXPECT_FALSE(Finestre::caricata(&f));
}

TEST_F(CaricaFrmTest, LaChiusuraRestituisceIlControllo)
{
    int chiamate = 0;
    GanciFinestre::tornaAlChiamante = [&](FrmLavoro &f, bool ritorna) {
        EXPECT_TRUE(ritorna);
        EXPECT_EQ(f.objectName(), QStringLiteral("frmProva"));
        ++chiamate;
    };
    FrmProva f;
    f.Load();
    EXPECT_TRUE(f.Unload());
    EXPECT_EQ(chiamate, 1);
    EXPECT_FALSE(f.caricata());
    // Returns true again but does not call the hook a second time, so control is handed back once
    // per load.
    EXPECT_TRUE(f.Unload()) << "unloading a window that is not loaded does nothing";
    EXPECT_EQ(chiamate, 1);
}

TEST_F(CaricaFrmTest, StatoFinestraMassimizzata)
{
    gsStatoFinestra = QStringLiteral("2");
    FrmProva f;
    f.Load();
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    gsStatoFinestra.clear();
    // The window state is applied during the load, so the cleared setting needs a new window to
    // show its effect.
    FrmProva g;
    g.Load();
    EXPECT_FALSE(g.windowState() & Qt::WindowMaximized);
}

TEST_F(CaricaFrmTest, AvvisoDiCaricamento)
{
    // The connection window of start-up, with the controls the notice fills.
    QWidget conn;
    // The notice finds its window's controls by object name, so these names must match exactly.
    conn.setObjectName(QStringLiteral("frmConn"));
    for (const char *n : {"labTitolo", "labVersione", "LabDataVer", "imgLogo", "imgAccess"})
        (new QLabel(&conn))->setObjectName(QString::fromLatin1(n));
    auto *nomeDb = new QLineEdit(&conn);
    nomeDb->setObjectName(QStringLiteral("txtNomeDb"));
    menu.impostaParam(QStringLiteral("Versione"), Variant("5.2"));
    QStringList visto;
    serviziParametri().frmConn = [&]() -> QWidget * { return &conn; };

    // Prepara runs inside Load, the only moment when the notice is open, so this override takes
    // its snapshot there.
    struct Durante : FrmProva {
        QWidget *conn = nullptr;
        QStringList *visto = nullptr;
        void Prepara() override
        {
            *visto << conn->windowTitle() << Controlli::trova(conn, QStringLiteral("txtNomeDb"))->property("text").toString()
                   << (conn->isVisible() ? QStringLiteral("visibile") : QStringLiteral("nascosto"));
        }
    } f;
    f.conn = &conn;
    f.visto = &visto;
    f.Load();
    // The function refers to the local window conn and must be removed before conn is destroyed.
    // It also sets up the last part of the test, which has no connection window.
    serviziParametri().frmConn = {};
    // The notice names the window by its own title, Prova, without the company that the finished
    // caption carries.
    EXPECT_EQ(visto, (QStringList{QStringLiteral("Caricamento maschera"), QStringLiteral("Caricamento maschera Prova"),
                                  QStringLiteral("visibile")}));
    EXPECT_FALSE(conn.isVisible()) << "the end of the load closes the notice";
    EXPECT_EQ(Controlli::trova(&conn, QStringLiteral("labVersione"))->property("text").toString(),
              QStringLiteral("Versione 5.2"));
    EXPECT_EQ(f.oiLoadOk, 1);

    // Without a connection window the load goes on.
    FrmProva g;
    g.Load();
    EXPECT_EQ(g.oiLoadOk, 1);
}

TEST_F(CaricaFrmTest, PassaAConsegnaLaFinestraAlMenu)
{
    FrmProva f;
    f.osKeySec = QStringLiteral("K01");
    f.Load();
    f.PassaA();
    // The menu gets the full caption, the object name and the key osKeySec, joined by bars in that
    // order.
    EXPECT_TRUE(menu.chiamate.contains(QStringLiteral("PassaAFrm(Prova - Ditta Prova Srl|frmProva|K01)")))
        << menu.chiamate.join(QLatin1Char('\n')).toStdString();
}
