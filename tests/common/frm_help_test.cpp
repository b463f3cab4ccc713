// Context help: which help file is used, which topic F1 asks for from the focused control and
// its containers, Ctrl+F1 and Alt+F1, and how the help map turns a request into a page.
#include <QFile>
#include <QTemporaryDir>

#include "ambiente_finestre.h"
#include "finestra_prova.h"
#include "platform/ui/codici_tasti.h"

// Follows a help request in two halves. The key handling picks the command and topic and hands a
// Richiesta to the viewer, which SetUp replaces with a recorder so that nothing opens. The page
// lookup then reads the map file and turns command and topic into an address. gsFileHelp links the
// halves: without a usable file no request is made. The .chm files written here are plain text
// maps in a temporary folder that disappears with the fixture.
class HelpTest : public AmbienteFinestre {
protected:
    QTemporaryDir dir;
    std::vector<VisoreHelp::Richiesta> richieste;

    // The file is closed when the local QFile goes out of scope, so its text is on disk before the
    // caller uses the path. It uses EXPECT because ASSERT can only stand in a function that
    // returns void.
    QString scrivi(const QString &nome, const QByteArray &testo = "[Pagine]\nSommario=sommario.html\n")
    {
        const QString p = dir.filePath(nome);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
        return p;
    }
    void SetUp() override
    {
        AmbienteFinestre::SetUp();
        // The recorder must be in place before any key is sent. It writes to a member of this
        // fixture, so it must not be called after the fixture is gone.
        VisoreHelp::imposta([this](const VisoreHelp::Richiesta &r) { richieste.push_back(r); });
    }
};

TEST_F(HelpTest, QualeFileDiHelp)
{
    const QString chm = scrivi(QStringLiteral("guida.chm"));
    // Only guida.hlp has a .chm file of the same name beside it; solo.hlp below has none and gives
    // an empty result.
    const QString altro = scrivi(QStringLiteral("guida.hlp"));
    struct Caso {
        QString file, atteso;
        const char *nome;
    } casi[] = {
        {QString(), QString(), "no help file"},
        {dir.filePath(QStringLiteral("manca.CHM")), dir.filePath(QStringLiteral("manca.CHM")),
         "a .chm name in capitals is used unchanged, even when missing"},
        {altro, chm, "another extension: the .chm twin when it exists"},
        {dir.filePath(QStringLiteral("solo.hlp")), QString(), "no twin: no help"},
        {QStringLiteral("ab"), QString(), "a name too short for an extension"},
    };
    for (const Caso &c : casi) {
        gsFileHelp = c.file;
        EXPECT_EQ(FileHelp(), c.atteso) << c.nome;
    }
}

TEST_F(HelpTest, F1ChiedeIlTemaGiusto)
{
    gsFileHelp = scrivi(QStringLiteral("guida.chm"));
    FrmProva f;
    // Three levels of topic: window 31800, field 101, frame 202. The fields altro and data have
    // none, so the search climbs through their containers and takes the first topic it meets.
    impostaHelpContextId(&f, 31800);
    impostaHelpContextId(f.codice, 101);
    impostaHelpContextId(f.cornice, 202);
    f.Load();

    // Only Ctrl alone and Alt alone change the command. With Shift added to Ctrl the key again
    // asks for the topic.
    struct Caso {
        QWidget *campo;
        Qt::KeyboardModifiers mod;
        int comando;
        long id;
        const char *nome;
    } casi[] = {
        {f.codice, {}, VisoreHelp::Contesto, 101, "the field's own topic"},
        {f.altro, {}, VisoreHelp::Contesto, 202, "a field without topic inside a frame: the frame's"},
        {f.data, {}, VisoreHelp::Contesto, 31800, "a field without topic on the window: the window's"},
        {f.codice, Qt::ControlModifier, VisoreHelp::Sommario, 0, "Ctrl+F1: contents"},
        {f.codice, Qt::AltModifier, VisoreHelp::Indice, 0, "Alt+F1: index"},
        {f.codice, Qt::ControlModifier | Qt::ShiftModifier, VisoreHelp::Contesto, 101, "Ctrl+Shift+F1: topic"},
        {f.codice, Qt::ShiftModifier, VisoreHelp::Contesto, 101, "Shift+F1: topic"},
    };
    f.mostraConFocus(f.codice);
    for (const Caso &c : casi) {
        // Emptied for each case, so a size of one also proves that the field and the window do not
        // both answer the same key press.
        richieste.clear();
        c.campo->setFocus();
        // The topic search starts from the focused control, so the focus change must be complete
        // before the key is sent.
        QApplication::processEvents();
        QTest::keyClick(c.campo, Qt::Key_F1, c.mod);
        ASSERT_EQ(richieste.size(), 1u) << c.nome;
        EXPECT_EQ(richieste[0].comando, c.comando) << c.nome;
        EXPECT_EQ(richieste[0].contextId, c.id) << c.nome;
        EXPECT_EQ(richieste[0].file, gsFileHelp) << c.nome;
        EXPECT_EQ(richieste[0].finestra, &f) << c.nome;
    }
}

TEST_F(HelpTest, MostraHelpSoloPerF1ConUnFile)
{
    FrmProva f;
    int k = Tasti::F1;
    EXPECT_FALSE(MostraHelp(k, 0, &f)) << "no help file";
    // The key code is passed by reference. A request that is not served leaves it as it was, so
    // other handlers can still use the key.
    EXPECT_EQ(k, Tasti::F1);
    gsFileHelp = scrivi(QStringLiteral("guida.chm"));
    k = Tasti::F2;
    EXPECT_FALSE(MostraHelp(k, 0, &f));
    EXPECT_TRUE(richieste.empty());
    k = Tasti::F1;
    EXPECT_TRUE(MostraHelp(k, 0, &f));
    // Set to 0 once help has been shown, which marks the key as used up.
    EXPECT_EQ(k, 0);
    ASSERT_EQ(richieste.size(), 1u);
    EXPECT_EQ(richieste[0].contextId, 0) << "nothing has a topic: id 0 (the viewer shows the contents)";
}

TEST_F(HelpTest, LaMappaPortaAllaPagina)
{
    // The map takes spaces around the equals sign, pages in subfolders, a fragment after the page
    // name and complete addresses.
    const QString mappa = scrivi(QStringLiteral("guida.chm"),
                                 "[Pagine]\nSommario = sommario.html\nIndice=sub/indice.html\n"
                                 "[Contesti]\n31800=ricalcolo.html#magazzino\n35200=https://esempio.invalid/canc.html\n");
    // The final slash matters: without it QUrl would treat the folder name as a file and resolve
    // the pages one level too high.
    const QUrl base = QUrl::fromLocalFile(dir.path() + QStringLiteral("/"));
    struct Caso {
        int comando;
        long id;
        QString atteso;
    } casi[] = {
        {VisoreHelp::Sommario, 0, base.resolved(QUrl(QStringLiteral("sommario.html"))).toString()},
        {VisoreHelp::Indice, 0, base.resolved(QUrl(QStringLiteral("sub/indice.html"))).toString()},
        {VisoreHelp::Contesto, 31800, base.resolved(QUrl(QStringLiteral("ricalcolo.html#magazzino"))).toString()},
        {VisoreHelp::Contesto, 35200, QStringLiteral("https://esempio.invalid/canc.html")},
        {VisoreHelp::Contesto, 999, base.resolved(QUrl(QStringLiteral("sommario.html"))).toString()},
        {VisoreHelp::Contesto, 0, base.resolved(QUrl(QStringLiteral("sommario.html"))).toString()},
    };
    // Unknown topic 999 and topic 0 both fall back to the contents page, so a window with no topic
    // in the map still gets help.
    for (const Caso &c : casi)
        EXPECT_EQ(VisoreHelp::pagina(mappa, c.comando, c.id).toString(), c.atteso) << c.comando << " " << c.id;
    // With no map file there is nothing to fall back to, and the result is an invalid QUrl that
    // the caller must test for.
    EXPECT_FALSE(VisoreHelp::pagina(dir.filePath(QStringLiteral("manca.chm")), VisoreHelp::Sommario, 0).isValid());
}
