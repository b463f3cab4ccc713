// The program's side of the lookups on a small work window: the lookup on a function key with
// the user's settings, the check of a code field that opens the lookup by itself (F2, then F3),
// the columns of a coded record and inactive articles.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <deque>

#include "ambiente_finestre.h"
#include "common/aiuto_client.h"
#include "finestra_prova.h"
#include "platform/lookup/frm_aiuto.h"
#include "support/archivio_aiuto.h"

// Runs the lookup client against a small SQLite database and a real lookup window, with nobody at
// the keyboard. An event filter on that window notes in aperture what each opening shows, then
// queues the next step from scelte, which chooses a row or cancels. A test therefore fills scelte
// before it calls ApriAiuto or the decode of the code field, and afterwards compares aperture, the
// field, the label and the returned value. The last two tests open no window: they check
// DecodCampi, which replaces column names with the values of one record.
class AiutoClientTest : public AmbienteFinestre {
protected:
    std::unique_ptr<DatabaseProva> db;
    std::unique_ptr<FrmProva> f;
    QLabel *lab = nullptr;

    struct Apertura {
        int modo;            // 0 codes, 1 descriptions, 2 everything
        QString cerca;
        QStringList intestazioni;
        int righe;
    };
    std::vector<Apertura> aperture;
    // What the user does in each lookup window, in order: the row to choose, or -1 to cancel.
    std::deque<int> scelte;

    void SetUp() override
    {
        AmbienteFinestre::SetUp();
        db = std::make_unique<DatabaseProva>(Motore::Sqlite, schemaAiuto());
        const QString c = db->apri();
        // The searches depend on these rows: "0" begins both warehouse codes, while "nord" begins
        // none and is found only in the description of 02. ART2 has a lower-case 's' so that the
        // inactive check is also tried in that case.
        for (const char *s : {"INSERT INTO Magazzini VALUES ('01', 'Sede', 'Via Roma 1')",
                              "INSERT INTO Magazzini VALUES ('02', 'Deposito Nord', 'Via Po 2')",
                              "INSERT INTO Articoli VALUES ('ART1', 'Vite', 'N')",
                              "INSERT INTO Articoli VALUES ('ART2', 'Dado', 's')"})
            DbConn.EseguiSql(c, QString::fromUtf8(s));
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, c, DbConn.DbDao(c), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
        // DecodCampi remembers the inactive-article setting after reading it once, so without this
        // a value read in one test would still hold in the next.
        azzeraDecodCampi();
        f = std::make_unique<FrmProva>();
        lab = new QLabel(f.get());
        lab->setObjectName(QStringLiteral("lab(20)"));
        f->Load();
        f->mostraConFocus(f->codice);
        // Must follow the creation of AiutoLib, because the filter is installed on the window that
        // the library owns.
        osservaAperture();
    }
    void TearDown() override
    {
        // The form goes first and takes its child label with it, then the library that was given
        // the connection, then the database. The base class comes last because it detaches the
        // menu that the library was also given.
        f.reset();
        AiutoLib.reset();
        db.reset();
        AmbienteFinestre::TearDown();
    }

    // Every time the lookup window opens: note what it shows, then do the next scripted step.
    void osservaAperture()
    {
        auto *frm = AiutoLib->FrmAiuto();
        // The window is the filter's parent, so the filter is deleted with it and needs no other
        // owner.
        frm->installEventFilter(new FiltroApertura(frm, [this](FrmAiuto &w) {
            Apertura a;
            a.modo = w.findChild<QComboBox *>(QStringLiteral("cboCampo"))->currentIndex();
            a.cerca = w.findChild<QLineEdit *>(QStringLiteral("txtCerca"))->text();
            auto *g = w.findChild<QTableWidget *>(QStringLiteral("griCodici"));
            for (int c = 0; c < g->columnCount(); ++c)
                a.intestazioni << g->horizontalHeaderItem(c)->text();
            a.righe = w.righe();
            aperture.push_back(a);
            // With no step left the window is cancelled, so an opening the test did not expect
            // still closes and shows up as an extra entry in aperture.
            const int riga = scelte.empty() ? -1 : scelte.front();
            if (!scelte.empty())
                scelte.pop_front();
            // The Show event arrives while the window is still being shown, so the step waits for
            // the next turn of the event loop. The row is captured by value, and passing w as
            // context drops the call if the window is destroyed first.
            QTimer::singleShot(0, &w, [&w, riga] {
                if (riga < 0) {
                    w.ButtonComando(QStringLiteral("Annulla"));
                } else {
                    w.findChild<QTableWidget *>(QStringLiteral("griCodici"))->setCurrentCell(riga, 0);
                    w.ButtonComando(QStringLiteral("Scegli"));
                }
            });
        }));
    }

    class FiltroApertura : public QObject {
    public:
        FiltroApertura(QObject *p, std::function<void(FrmAiuto &)> f) : QObject(p), m_f(std::move(f)) {}
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                m_f(*static_cast<FrmAiuto *>(o));
            // False lets the event go on to the window, which must still handle its own showing.
            return false;
        }

    private:
        std::function<void(FrmAiuto &)> m_f;
    };

    Variant decodifica() { return DecodArtConto(QStringLiteral("Magazzino"), f->codice, lab); }
};

TEST_F(AiutoClientTest, ApriAiutoSoloSuiTastiDellaRicerca)
{
    // By the rule key = 111 + function number, 112 is F1 and 124 is F13; 13 is Enter. The lookup
    // keys used in these tests are 113 to 115, F2 to F4.
    for (int tasto : {112, 124, 13}) {
        EXPECT_TRUE(ApriAiuto(QStringLiteral("Magazzino"), f->codice, lab, tasto).isEmpty()) << tasto;
    }
    EXPECT_TRUE(aperture.empty());

    f->codice->setText(QStringLiteral("0"));
    // Rows count from 0, so 1 picks the second of the two codes that begin with "0", which is 02.
    scelte = {1};
    int scelto = -1;
    // A recognisable value, so that the check after the call can tell whether the library's own
    // colour came back.
    AiutoLib->Impostazioni().olColBackOk = 0x123456;
    ApriAiuto(QStringLiteral("Magazzino"), f->codice, lab, 113, Variant::missing(), &scelto);
    ASSERT_EQ(aperture.size(), 1u);
    EXPECT_EQ(aperture[0].modo, 0);
    EXPECT_EQ(aperture[0].cerca, QStringLiteral("0"));
    EXPECT_EQ(scelto, 1);
    EXPECT_EQ(f->codice->text(), QStringLiteral("02"));
    EXPECT_EQ(lab->text(), QStringLiteral("Deposito Nord"));
    EXPECT_EQ(*Controlli::coloreSfondo(f->codice), glColBackGotFocus) << "the chosen code shows the focus colour";
    EXPECT_EQ(AiutoLib->Impostazioni().olColBackOk, 0x123456) << "the library's colour is put back";
    EXPECT_EQ(AiutoLib->Opzioni().ovLeggiPar(QStringLiteral("MostraImg")).toBool(), false);

    // scelte is empty by now, so this window is cancelled; only the search mode matters here.
    ApriAiuto(QStringLiteral("Magazzino"), f->codice, lab, -3);
    ASSERT_EQ(aperture.size(), 2u) << "a negative key opens the lookup too";
    EXPECT_EQ(aperture[1].modo, 0) << "-3 searches as F2";
}

TEST_F(AiutoClientTest, ColonneDelleImpostazioniPersonali)
{
    menu.impostaPersonale(QStringLiteral("Help"), QStringLiteral("MagazzinoCampi"), QStringLiteral("Indirizzo"));
    menu.impostaPersonale(QStringLiteral("Help"), QStringLiteral("MagazzinoSQLPass"), QStringLiteral("S"));
    ApriAiuto(QStringLiteral("Magazzino"), f->codice, lab, 115);
    ASSERT_EQ(aperture.size(), 1u);
    EXPECT_EQ(aperture[0].intestazioni,
              (QStringList{QStringLiteral("Magazzino"), QStringLiteral("Descrizione"), QStringLiteral("Indirizzo")}));
    EXPECT_EQ(aperture[0].modo, 2) << "F4 lists every code";
    EXPECT_EQ(aperture[0].righe, 2);
    EXPECT_TRUE(AiutoLib->Opzioni().ogComlin().ovLeggiPar(QStringLiteral("ForzaPassThrough")).toBool());
    EXPECT_EQ(AiutoLib->Opzioni().ogComlin().ovLeggiPar(QStringLiteral("MargSopra")).toLong(), 0);

    // ",No," in any case empties the user's list; the caller's columns stay.
    menu.impostaPersonale(QStringLiteral("Help"), QStringLiteral("MagazzinoCampi"), QStringLiteral(",NO,Indirizzo"));
    // Three headings are the code, the description and the caller's Indirizzo. The next call
    // passes no columns, so only the first two remain.
    ApriAiuto(QStringLiteral("Magazzino"), f->codice, lab, 115, Variant::missing(), nullptr, QStringLiteral("Indirizzo"));
    EXPECT_EQ(aperture[1].intestazioni.size(), 3);
    ApriAiuto(QStringLiteral("Magazzino"), f->codice, lab, 115);
    EXPECT_EQ(aperture[2].intestazioni.size(), 2);

    // A setting cannot reach outside the table's columns.
    menu.impostaPersonale(QStringLiteral("Help"), QStringLiteral("MagazzinoCampi"),
                          QStringLiteral("Indirizzo,(SELECT name FROM sqlite_master)"));
    ApriAiuto(QStringLiteral("Magazzino"), f->codice, lab, 115);
    // Code, description and Indirizzo make three; the subquery in the list adds no column.
    EXPECT_EQ(aperture[3].intestazioni.size(), 3);
}

TEST_F(AiutoClientTest, CodiceVuotoSoloDecodifica)
{
    // The automatic lookup is switched on, so the absence of a window below is due to the empty
    // code and not to the setting.
    gsDecodHelpAbil = QStringLiteral("C");
    f->codice->clear();
    lab->setText(QStringLiteral("vecchia"));
    EXPECT_EQ(decodifica().toLong(), 0);
    EXPECT_TRUE(aperture.empty());
    EXPECT_EQ(lab->text(), QString());
}

TEST_F(AiutoClientTest, CodiceInesistenteApreLaRicercaF2PoiF3)
{
    gsDecodHelpAbil = QStringLiteral("C");

    // Nothing begins with "Z" and no description holds it: F2 returns at once, F3 too.
    f->codice->setText(QStringLiteral("Z"));
    // The result tells three endings apart: false when the automatic lookup ran and nothing was
    // chosen, -1 when the user picked a code, 0 when only the decode was done.
    EXPECT_EQ(decodifica(), Variant(false));
    EXPECT_TRUE(aperture.empty()) << "lookups that find nothing are not shown";
    EXPECT_EQ(f->codice->text(), QStringLiteral("Z"));
    EXPECT_EQ(lab->text(), AiutoLibreria::Inesistente);
    EXPECT_EQ(AiutoLib->Opzioni().ovLeggiPar(QStringLiteral("RetZeroRec")).isEmpty(), true) << "put back";

    // "nord" begins no code: F3 finds the description and the user picks it.
    f->codice->setText(QStringLiteral("nord"));
    // One step is enough: the F2 search finds nothing and shows no window, so it consumes no
    // entry. Row 0 is the only match, 02.
    scelte = {0};
    EXPECT_EQ(decodifica().toLong(), -1);
    ASSERT_EQ(aperture.size(), 1u);
    EXPECT_EQ(aperture[0].modo, 1);
    EXPECT_EQ(f->codice->text(), QStringLiteral("02"));
    EXPECT_EQ(lab->text(), QStringLiteral("Deposito Nord"));

    // "0" begins two codes: F2 shows them; cancelled, the field keeps its text.
    f->codice->setText(QStringLiteral("0"));
    scelte = {-1};
    EXPECT_EQ(decodifica(), Variant(false));
    ASSERT_EQ(aperture.size(), 2u);
    EXPECT_EQ(aperture[1].modo, 0);
    EXPECT_EQ(f->codice->text(), QStringLiteral("0"));
}

TEST_F(AiutoClientTest, SenzaRicercaAutomatica)
{
    // This text would open a window if the lookup were enabled, since it begins two codes.
    f->codice->setText(QStringLiteral("0"));
    gsDecodHelpAbil = QStringLiteral("N");
    EXPECT_EQ(decodifica().toLong(), 0);
    EXPECT_EQ(lab->text(), AiutoLibreria::Inesistente);
    gsDecodHelpAbil = QStringLiteral("C");
    QWidget msg;
    msg.setObjectName(QStringLiteral("frmMsgCom"));
    msg.show();
    EXPECT_EQ(decodifica().toLong(), 0) << "while a message shows, only the decode";
    msg.hide();
    // The message is hidden again and the setting is still "C", so here it is the final -1 that
    // keeps the lookup from opening.
    EXPECT_EQ(DecodArtConto(QStringLiteral("Magazzino"), f->codice, lab, Variant::missing(), -1).toLong(), 0);
    EXPECT_TRUE(aperture.empty());
}

TEST_F(AiutoClientTest, TastoDellaRicercaAutomatica)
{
    // The text decides which search can succeed: "nord" matches only a description (modo 1) and
    // "0" only codes (modo 0). A digit n in abil becomes the key -(n + 1), so "3" gives -4.
    struct Caso {
        const char *abil;
        bool persKey;
        const char *hlp;
        const char *testo;
        int modo;
    } casi[] = {
        {"D", false, "", "nord", 1},   // F3
        {"3", false, "", "nord", 1},   // -4: as F3
        {"2", false, "", "0", 0},      // -3: as F2
        {"9", true, "3", "nord", 1},   // the user's key for this id: 3 + 111 = F3
        {"D", true, "2", "0", 0},      // the user's key wins over the setting
        {"D", false, "", "0", 0},      // F3 finds nothing, so F2 is tried
    };
    for (const Caso &c : casi) {
        // Each case starts with no recorded openings and a single cancel, so the count below
        // belongs to that case alone.
        aperture.clear();
        scelte = {-1};
        gsDecodHelpAbil = QString::fromLatin1(c.abil);
        gbDecodHelpPersKey = c.persKey;
        menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("HlpMagazzino"), QString::fromLatin1(c.hlp));
        f->codice->setText(QString::fromLatin1(c.testo));
        decodifica();
        // Exactly one opening, even when two searches were needed, because a search without
        // results is not shown.
        ASSERT_EQ(aperture.size(), 1u) << c.abil << " " << c.testo;
        EXPECT_EQ(aperture[0].modo, c.modo) << c.abil << " " << c.hlp;
    }
}

TEST_F(AiutoClientTest, CampiDiUnRecordEArticoliInattivi)
{
    // The list works both ways: column names go in, and the values found replace them at the same
    // positions.
    QList<Variant> campi{Variant("Descrizione"), Variant("Inattivo")};
    EXPECT_EQ(DecodCampi(QStringLiteral("Articolo"), Variant("ART2"), campi).toLong(), 0);
    EXPECT_EQ(campi[0].text(), QStringLiteral("Dado"));

    menu.impostaPersonale(QStringLiteral("Articoli"), QStringLiteral("NoDecInattivi"), QStringLiteral("S"));
    // The names must be set again before each call, as the previous one overwrote them with
    // values.
    campi = {Variant("Descrizione")};
    EXPECT_EQ(DecodCampi(QStringLiteral("Articolo"), Variant("ART2"), campi).toLong(), 0) << "the setting is read once";
    azzeraDecodCampi();
    QList<Variant> altri{Variant("Descrizione")};
    // Here -1 means not found and 0 found, unlike the decode of a code field, where -1 reports a
    // choice.
    EXPECT_EQ(DecodCampi(QStringLiteral("Articolo"), Variant("ART2"), altri).toLong(), -1)
        << "an inactive article (in any case) is not found";
    // When no record is found the entry keeps the column name, so a caller must check the result
    // before using it as a value.
    EXPECT_EQ(altri[0].text(), QStringLiteral("Descrizione"));
    Variant uno("Descrizione");
    EXPECT_EQ(DecodCampi(QStringLiteral("Articolo"), Variant("ART1"), uno, QStringLiteral("Articolo <> 'X'")).toLong(), 0);
    EXPECT_EQ(uno.text(), QStringLiteral("Vite"));
    uno = Variant("Descrizione");
    EXPECT_EQ(DecodCampi(QStringLiteral("Magazzino"), Variant("01"), uno).toLong(), 0) << "other ids take no filter";
}

TEST_F(AiutoClientTest, ArticoliInattiviEsclusiAncheConUnFiltroInOr)
{
    // The inactive-article condition must bind to the whole caller's filter, not to its last
    // term: "A Or B" And active is not "A Or (B And active)".
    menu.impostaPersonale(QStringLiteral("Articoli"), QStringLiteral("NoDecInattivi"), QStringLiteral("S"));
    // Needed after the setting changes and before the first decode, which is when it is read.
    azzeraDecodCampi();
    Variant campo("Descrizione");
    // ART2 is Dado and inactive. With the condition bound only to the last term, Descrizione =
    // 'Dado' alone would be true and the article would be found.
    EXPECT_EQ(DecodCampi(QStringLiteral("Articolo"), Variant("ART2"), campo,
                         QStringLiteral("Descrizione = 'Dado' Or Descrizione = 'X'"))
                  .toLong(),
              -1);
    campo = Variant("Descrizione");
    // The same form of filter on an active article still finds it, so the -1 above comes from the
    // inactive flag and not from the filter itself.
    EXPECT_EQ(DecodCampi(QStringLiteral("Articolo"), Variant("ART1"), campo,
                         QStringLiteral("Descrizione = 'Vite' Or Descrizione = 'X'"))
                  .toLong(),
              0);
    EXPECT_EQ(campo.text(), QStringLiteral("Vite"));
}
