// The order deletion window driven as a user: ranges typed, "&Ok" pressed, questions answered;
// the rows left in the order tables tell what happened.
#include <QElapsedTimer>
#include <optional>

#include "ambiente_manutenzione.h"
#include "maintenance/canc_ordini.h"
#include "maintenance/frm_canc_ordini.h"
#include "startup/frm_in_elab.h"
#include "support/attese_server.h"
#include "support/giro_tab.h"
#include "support/interruzioni.h"

namespace {

// Each entry fills one header row. A null stato is stored as SQL NULL, a third case beside "E" and
// "P". In Vendite numDoc is ten times numRif, so a range of 20 to 40 can only match through the
// document number.
struct Ordine {
    int anno, numRif;
    const char *stato;
    const char *dataRif;  // also the document date
    int numDoc;
};

// Sales orders of the fixture.
const Ordine Vendite[] = {
    {2023, 1, "E", "2023-01-10", 10},
    {2023, 2, "P", "2023-06-01", 20},
    {2024, 3, "E", "2024-05-01", 30},
    {2022, 4, "E", "2022-12-31", 40},
    {2024, 5, nullptr, "2024-07-15", 50},
};

// Drives one deletion window at a time on the family tables. Family 0 is purchase orders, 1 sales
// orders and 2 quotes. Every order written by ordine() has exactly five rows, and both rimasti()
// and the crash checks count on that number.
class CancOrdiniTest : public AmbienteManutenzione {
protected:
    // The window under test, owned here. apri() replaces it, and a window closed by its own run
    // stays allocated, so isVisible() can still be asked.
    std::unique_ptr<FrmCancOrdini> f;

    void TearDown() override
    {
        // The window goes first because the base then takes down AiutoLib, the scripted messages
        // and the database it works with. When SetUp skipped the engine, f is null and this does
        // nothing.
        f.reset();
        AmbienteManutenzione::TearDown();
    }

    // A header with two lines, a size level on the first line and one charge.
    void ordine(int famiglia, const Ordine &o)
    {
        const FamigliaOrdini &fa = famigliaOrdini(famiglia);
        // Year and number travel as one text, so a single placeholder fills the two columns Anno
        // and NumRif in all the inserts below.
        const QString chiave = QStringLiteral("%1, %2").arg(o.anno).arg(o.numRif);
        // The three-argument arg() fills %1, %2 and %3 in one pass; the later calls then fill %4
        // and %5 in turn. The date goes into both DataRif and DataDoc, so the insertion and
        // document date ranges see the same day.
        sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, DataRif, DataDoc, NumDoc, Stato) VALUES (%2, '%3', '%3', %4, %5)")
                .arg(fa.testata, chiave, QString::fromLatin1(o.dataRif))
                .arg(o.numDoc)
                .arg(o.stato ? QStringLiteral("'%1'").arg(QString::fromLatin1(o.stato)) : QStringLiteral("NULL")));
        for (int riga : {1, 2})
            sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Articolo, StatoRiga) VALUES (%2, %3, 'ART%3', "
                               "'P')")
                    .arg(fa.dettaglio, chiave)
                    .arg(riga));
        sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (%2, 1, 'S', 'ROSSO')")
                .arg(fa.livelli, chiave));
        sql(QStringLiteral("INSERT INTO %1 (Anno, NumRif, Riga, Spesa) VALUES (%2, 1, 'TRASP')").arg(fa.spese, chiave));
    }
    // Empties all three families. Without it a loop that writes its orders again would leave two
    // headers under one number, which rimasti() reports as a failure.
    void svuota()
    {
        for (int i = 0; i < 3; ++i) {
            const FamigliaOrdini &fa = famigliaOrdini(i);
            for (const QString &t : {fa.livelli, fa.dettaglio, fa.spese, fa.testata})
                sql(QStringLiteral("DELETE FROM ") + t);
        }
    }
    void vendite()
    {
        for (const Ordine &o : Vendite)
            ordine(1, o);
    }
    // The numbers of the orders of a family whose header, lines, levels and charges are all there.
    QList<int> rimasti(int famiglia)
    {
        // Looks by number alone, without the year, so numbers must be unique within a family. Only
        // 1 to 80 are examined: order 60 of the lock cases is seen, while the orphan rows numbered
        // 99 are left out on purpose.
        const FamigliaOrdini &fa = famigliaOrdini(famiglia);
        QList<int> out;
        for (int n = 1; n <= 80; ++n) {
            const QString dove = QStringLiteral("NumRif = %1").arg(n);
            const long t = conta(fa.testata, dove);
            const long parti = conta(fa.dettaglio, dove) + conta(fa.livelli, dove) + conta(fa.spese, dove);
            // Four parts are two lines, one level and one charge. An order with neither header nor
            // parts counts as deleted; anything between, such as no header and 4 rows, fails the
            // test at once.
            if (t == 1 && parti == 4)
                out << n;
            else if (t == 1 || parti != 0)
                ADD_FAILURE() << "order " << n << " half deleted: header " << t << ", rows " << parti;
        }
        return out;
    }

    // Opens a fresh window in place of the one before, so options and fields are back at their
    // defaults. The kind is set before Load, and the title and visible options found afterwards
    // depend on it.
    FrmCancOrdini &apri(const QString &tipo)
    {
        f = std::make_unique<FrmCancOrdini>();
        f->osTipoLancio = tipo;
        f->Load();
        mostra(f.get());
        EXPECT_EQ(f->oiLoadOk, 1);
        return *f;
    }
    // Fields 90 and 95 are the first and last year. scrivi() clears a field before typing, so an
    // empty text removes the default year instead of keeping it.
    void anni(const QString &da, const QString &a)
    {
        scrivi(f.get(), 90, da);
        scrivi(f.get(), 95, a);
    }
};

// Only "A", in either case, opens the purchase window; an empty, unknown or "P" kind opens the one
// for sales orders and quotes.
TEST_P(CancOrdiniTest, OpensWithTheDefaultsOfItsKind)
{
    struct Caso {
        const char *tipo;
        bool acquisti;
    };
    for (const Caso c : {Caso{"A", true}, Caso{"a", true}, Caso{"", false}, Caso{"X", false}, Caso{"P", false}}) {
        FrmCancOrdini &w = apri(QString::fromLatin1(c.tipo));
        const QString caso = QStringLiteral("kind \"%1\"").arg(QString::fromLatin1(c.tipo));
        EXPECT_EQ(w.windowTitle(), (c.acquisti ? QStringLiteral("Cancellazione Ordini di Acquisto")
                                              : QStringLiteral("Cancellazione Ordini di Vendita / Preventivi")) +
                                       QStringLiteral(" - Ditta Prova Srl"))
            << caso.toStdString();
        auto opt = [&](int i) { return qobject_cast<QRadioButton *>(Controlli::trova(&w, QStringLiteral("OptTipoRec"), i)); };
        // The purchase option is never shown, even in the purchase window, where it is
        // nevertheless the one checked.
        EXPECT_FALSE(opt(0)->isVisible()) << caso.toStdString();
        EXPECT_EQ(opt(1)->isVisible(), !c.acquisti) << caso.toStdString();
        EXPECT_EQ(opt(2)->isVisible(), !c.acquisti) << caso.toStdString();
        EXPECT_TRUE(opt(c.acquisti ? 0 : 1)->isChecked()) << caso.toStdString();
        // The fixture's date is 15/03/2025, so both years open on 2024, the year before.
        for (int i : {90, 95})
            EXPECT_EQ(Controlli::testo(Controlli::trova(&w, QStringLiteral("txt"), i)), QStringLiteral("2024"));
        for (int i : {10, 20, 30, 40, 50, 60, 70, 80})
            EXPECT_TRUE(Controlli::testo(Controlli::trova(&w, QStringLiteral("txt"), i)).isEmpty());
        // Option 1 deletes fulfilled orders only (state "E"); option 0 deletes whatever the state.
        EXPECT_TRUE(qobject_cast<QRadioButton *>(Controlli::trova(&w, QStringLiteral("OptCanc"), 1))->isChecked());
    }
}

TEST_P(CancOrdiniTest, DeletesTheChosenOrdersWithAllTheirRows)
{
    // tutto chooses option 0; otherwise the default, fulfilled orders only, stands. restano lists
    // the sales orders that must still be whole after the run.
    struct Caso {
        const char *nome;
        const char *annoDa, *annoA;
        QList<std::pair<int, const char *>> campi;  // range field and text
        bool tutto;
        QList<int> restano;
    };
    // Range ends are included: order 3, dated 01/05/2024, goes with a range from that day, and
    // order 4 with one up to 31/12/2022. An empty last year means the first year alone: 2023 takes
    // orders 1 and 2 but leaves 3 and 5 of 2024. With numbers 20 to 40 and fulfilled only, order 2
    // is in range but stays, its state being "P".
    const Caso casi[] = {
        {"fulfilled only, 2023-2024", "2023", "2024", {}, false, {2, 4, 5}},
        {"everything of 2023, last year empty", "2023", "", {}, true, {3, 4, 5}},
        {"insertion numbers 2 to 3", "2022", "2024", {{30, "2"}, {40, "3"}}, true, {1, 4, 5}},
        {"insertion date from 01/05/2024 only", "2022", "2024", {{10, "01/05/2024"}}, true, {1, 2, 4}},
        {"insertion dates to 31/12/2022", "2022", "2024", {{20, "31/12/2022"}}, false, {1, 2, 3, 5}},
        {"document numbers 20 to 40", "2022", "2024", {{70, "20"}, {80, "40"}}, false, {1, 2, 5}},
        {"document dates in 2023", "2022", "2024", {{50, "01/01/2023"}, {60, "31/12/2023"}}, true, {3, 4, 5}},
    };
    for (const Caso &c : casi) {
        svuota();
        vendite();
        // It has the year, number and state of sales order 1, so a deletion that reached the wrong
        // family's tables would take it.
        ordine(2, {2023, 1, "E", "2023-01-10", 10});  // a quote: never touched by a sales-order run
        msg->azzera();
        apri(QStringLiteral("P"));
        anni(QString::fromLatin1(c.annoDa), QString::fromLatin1(c.annoA));
        for (const auto &[campo, testo] : c.campi)
            scrivi(f.get(), campo, QString::fromLatin1(testo));
        if (c.tutto)
            premi(f.get(), QStringLiteral("OptCanc(0)"));
        // No answer is scripted here, so the question gets the default one, which the window takes
        // as Ok.
        premi(f.get(), QStringLiteral("comOk"));
        EXPECT_EQ(rimasti(1), c.restano) << c.nome;
        EXPECT_EQ(rimasti(2), QList<int>{1}) << c.nome;
        // The whole list is compared. A question about orphan rows between the two texts would
        // mean that the deletion, or the fixture, had left rows without a header.
        EXPECT_EQ(msg->testi(), (QStringList{QStringLiteral("Confermi cancellazione degli ordini di vendita ?"),
                                             QStringLiteral("Elaborazione terminata")}))
            << c.nome;
        EXPECT_FALSE(f->isVisible()) << c.nome << ": the window closes after the run";
    }
}

TEST_P(CancOrdiniTest, OnlyAnExplicitOkDeletes)
{
    vendite();
    // This lock lies within the years typed below. Were the locks looked at before the question
    // was answered, the refusal would appear among the messages.
    sql("INSERT INTO LockGest (Tipo, Anno, NumReg) VALUES ('O', 2025, 1)");
    // The orders are written once, before the loop, because neither answer may delete any.
    for (int risposta : {2, 0}) {
        msg->azzera();
        apri(QStringLiteral("P"));
        // The range reaches 2025, the year of the fixture's date, and that changes the wording of
        // the question to mention the current year.
        anni(QStringLiteral("2022"), QStringLiteral("2025"));
        premi(f.get(), QStringLiteral("OptCanc(0)"));
        msg->rispondi({risposta});
        premi(f.get(), QStringLiteral("comOk"));
        EXPECT_EQ(rimasti(1), (QList<int>{1, 2, 3, 4, 5})) << "answer " << risposta;
        EXPECT_EQ(msg->testi(),
                  QStringList{QStringLiteral("Confermi cancellazione degli ordini di vendita anche dell'anno corrente?")})
            << "answer " << risposta << ": no lock test, no further question";
        EXPECT_TRUE(f->isVisible());
    }
}

TEST_P(CancOrdiniTest, LocksOfTheFamilysKindInTheYearsRefuseTheRun)
{
    // tipoLock is the kind written in LockGest: "O" for sales orders, "P" for quotes, "A" for
    // purchase orders. lancio is how the window is opened, and a null rifiuto means that the run
    // must go through.
    struct Caso {
        const char *tipoLock;
        int annoLock;
        const char *lancio;
        int famiglia;  // option chosen
        const char *rifiuto;  // first line of the refusal, or none
    };
    // The years typed are 2023 and 2024, so a lock of 2022 stops nothing. A lock of another family
    // stops nothing either: one on quotes lets sales orders be deleted, and the reverse.
    const Caso casi[] = {
        {"O", 2024, "P", 1, "Ci sono degli Ordini in elaborazione"},
        {"O", 2022, "P", 1, nullptr},
        {"P", 2024, "P", 1, nullptr},
        {"P", 2023, "P", 2, "Ci sono dei Preventivi in elaborazione"},
        {"O", 2024, "P", 2, nullptr},
        {"A", 2024, "P", 1, nullptr},
        {"A", 2023, "A", 0, "Ci sono degli Ordini in elaborazione"},
    };
    for (const Caso &c : casi) {
        const QString nome = QStringLiteral("%1 %2 on family %3").arg(QString::fromLatin1(c.tipoLock)).arg(c.annoLock).arg(c.famiglia);
        sql("DELETE FROM LockGest");
        svuota();
        // The lock is on number 7, which no order here has. Kind and year are enough to refuse the
        // run, whichever order is locked.
        sql(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg) VALUES ('%1', %2, 7)")
                .arg(QString::fromLatin1(c.tipoLock))
                .arg(c.annoLock));
        // Order 60 is fulfilled and in range, so the default choice deletes it whenever the run is
        // allowed.
        ordine(c.famiglia, {2023, 60, "E", "2023-02-01", 1});
        msg->azzera();
        apri(QString::fromLatin1(c.lancio));
        // Only quotes need a click: "P" opens on sales orders, and "A" already works on family 0.
        if (c.famiglia == 2)
            premi(f.get(), QStringLiteral("OptTipoRec(2)"));
        anni(QStringLiteral("2023"), QStringLiteral("2024"));
        premi(f.get(), QStringLiteral("comOk"));
        if (c.rifiuto) {
            // After a refusal the window stays open with the order untouched; the run that goes
            // through ends with its closing message.
            EXPECT_TRUE(msg->haMostrato(QString::fromLatin1(c.rifiuto) +
                                        QStringLiteral("\r\nImpossibile lanciare la cancellazione")))
                << nome.toStdString();
            EXPECT_EQ(rimasti(c.famiglia), QList<int>{60}) << nome.toStdString();
            EXPECT_TRUE(f->isVisible());
        } else {
            EXPECT_TRUE(msg->haMostrato(QStringLiteral("Elaborazione terminata"))) << nome.toStdString();
            EXPECT_TRUE(rimasti(c.famiglia).isEmpty()) << nome.toStdString();
        }
    }
}

// Every field is checked before the question: a value that is not of its kind, or a range given
// backwards, stops the run with a message that names the field (or the range), the field takes
// the focus, and nothing is asked or deleted.
TEST_P(CancOrdiniTest, EveryFieldIsCheckedBeforeTheQuestion)
{
    // Written once for all the cases: none may delete anything, so each finds the five orders that
    // the one before it found.
    vendite();
    // inMsgBox tells the two ways of showing a message apart: backward ranges use a message box,
    // wrong or missing values do not. tuttiITesti() gathers both.
    struct Caso {
        const char *annoDa, *annoA;
        QList<std::pair<int, const char *>> campi;
        const char *messaggio;
        bool inMsgBox;
        int campoFocus;  // the field that takes the focus
    };
    // A first year of "0" counts as missing, not as wrong. "20245" has too many digits for a year,
    // and document and insertion numbers accept neither decimals nor a sign. For a backward range
    // the focus goes to its first field, so 10/05/2024 to 01/05/2024 ends on field 10, not 20.
    const Caso casi[] = {
        {"", "2024", {}, "L'anno di elaborazione è obbligatorio", false, 90},
        {"0", "", {}, "L'anno di elaborazione è obbligatorio", false, 90},
        {"20ab", "2024", {}, "Anno non valido nel campo \"Anno da\"", false, 90},
        {"2023", "2024x", {}, "Anno non valido nel campo \"Anno a\"", false, 95},
        {"2023", "20245", {}, "Anno non valido nel campo \"Anno a\"", false, 95},
        {"2024", "2023", {}, "Si prega di inserire gli anni in ordine crescente", true, 90},
        {"2023", "2024", {{30, "12a"}}, "Numero non valido nel campo \"Inserimento: numero dal\"", false, 30},
        {"2023", "2024", {{80, "4,5"}}, "Numero non valido nel campo \"Documento: numero al\"", false, 80},
        {"2023", "2024", {{70, "-3"}}, "Numero non valido nel campo \"Documento: numero dal\"", false, 70},
        {"2023", "2024", {{10, "32/13/2024"}}, "Data Errata nel campo \"Inserimento: data dal\"", false, 10},
        {"2023", "2024", {{60, "domani"}}, "Data Errata nel campo \"Documento: data al\"", false, 60},
        {"2023", "2024", {{10, "10/05/2024"}, {20, "01/05/2024"}}, "Si prega di inserire le date di inserimento in ordine crescente", true, 10},
        {"2023", "2024", {{30, "10"}, {40, "9"}}, "Si prega di inserire i numeri di inserimento in ordine crescente", true, 30},
        {"2023", "2024", {{50, "02/02/2024"}, {60, "01/02/2024"}}, "Si prega di inserire le date fatture in ordine crescente", true, 50},
        {"2023", "2024", {{70, "50"}, {80, "49"}}, "Si prega di inserire i numeri documento in ordine crescente", true, 70},
    };
    for (const Caso &c : casi) {
        msg->azzera();
        apri(QStringLiteral("P"));
        anni(QString::fromLatin1(c.annoDa), QString::fromLatin1(c.annoA));
        for (const auto &[campo, testo] : c.campi)
            scrivi(f.get(), campo, QString::fromLatin1(testo));
        premi(f.get(), QStringLiteral("OptCanc(0)"));
        premi(f.get(), QStringLiteral("comOk"));
        // Exactly one text is allowed, so leaving a wrong field while typing must show nothing by
        // itself, and the confirmation must not be asked.
        EXPECT_EQ(msg->tuttiITesti(), QStringList{QString::fromUtf8(c.messaggio)}) << c.messaggio;
        EXPECT_EQ(msg->msgBoxMostrati().size(), c.inMsgBox ? 1u : 0u) << c.messaggio;
        // premi() gives the focus to the button before clicking it, so finding it on the field
        // proves that the window moved it there.
        EXPECT_EQ(QApplication::focusWidget(), Controlli::trova(f.get(), QStringLiteral("txt"), c.campoFocus))
            << c.messaggio;
        EXPECT_EQ(rimasti(1), (QList<int>{1, 2, 3, 4, 5})) << c.messaggio;
        EXPECT_TRUE(f->isVisible());
    }
}

// Values written another way than the filter's are read as the user meant them: a date typed
// as digits, a year and numbers with blanks around.
TEST_P(CancOrdiniTest, GoodValuesInOtherFormsAreTakenAsMeant)
{
    vendite();
    apri(QStringLiteral("P"));
    // The blanks are typed as they stand. The same years with a letter added would be refused, as
    // in "2024x".
    anni(QStringLiteral(" 2022 "), QStringLiteral("2024 "));
    // The eight digits are read as 01/05/2024. This start date spares orders 1, 2 and 4, the last
    // dated 31/12/2022, although its number and year are both within the ranges.
    scrivi(f.get(), 10, QStringLiteral("01052024"));
    scrivi(f.get(), 30, QStringLiteral(" 3 "));
    premi(f.get(), QStringLiteral("OptCanc(0)"));
    premi(f.get(), QStringLiteral("comOk"));
    EXPECT_EQ(msg->testi(), (QStringList{QStringLiteral("Confermi cancellazione degli ordini di vendita ?"),
                                         QStringLiteral("Elaborazione terminata")}));
    EXPECT_EQ(rimasti(1), (QList<int>{1, 2, 4})) << "orders 3 and 5: from 01/05/2024 and number 3 on";
}

// The locks are looked for again where the deletion runs: a run of the family that took its
// lock after the first look (while the user answered a question) is not deleted under it.
TEST_P(CancOrdiniTest, ALockTakenAfterTheCheckIsRespectedByTheDeletion)
{
    vendite();
    // An orphan line, there to make the window ask something after its first look at the locks.
    // That question is the gap in which the other run takes its lock.
    sql("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, Articolo) VALUES (2019, 99, 1, 'VITE')");
    apri(QStringLiteral("P"));
    anni(QStringLiteral("2023"), QStringLiteral("2024"));
    premi(f.get(), QStringLiteral("OptCanc(0)"));
    // The hook runs while a message is up, so the lock appears after the first check has passed
    // and before any order is deleted.
    msg->mentreMostra = [this](const QString &testo) {
        if (testo == QStringLiteral("Ci sono dei dettagli senza Testata"))
            sql("INSERT INTO LockGest (Tipo, Anno, NumReg) VALUES ('O', 2024, 9)");
    };
    // 1 confirms the deletion, 3 leaves the orphan line where it is.
    msg->rispondi({1, 3});
    premi(f.get(), QStringLiteral("comOk"));
    msg->mentreMostra = nullptr;
    EXPECT_EQ(msg->testi(),
              (QStringList{QStringLiteral("Confermi cancellazione degli ordini di vendita ?"),
                           QStringLiteral("Ci sono dei dettagli senza Testata"),
                           QStringLiteral("Ci sono degli Ordini in elaborazione\r\nImpossibile lanciare la cancellazione")}));
    EXPECT_EQ(rimasti(1), (QList<int>{1, 2, 3, 4, 5}));
    // The one lock left is the other run's: the refused deletion neither removed it nor left one
    // of its own.
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 1);
    EXPECT_EQ(DbConn.LivelloTransazione(gsNomeConn), 0) << "the deletion's transaction has ended";
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(FrmInElab::caricata()) << "the processing window has gone";
}

// Another user holds the headers being deleted (on a file database, its write lock) for longer
// than the engine waits: while the deletion waits the program's timers run and the processing
// window is up; after one wait the error is shown, nothing is deleted and the window stays.
TEST_P(CancOrdiniTest, ADeletionWaitingForAnotherUserKeepsTheWindowsServedThenSaysWhy)
{
    // Milliseconds the window's connection waits for a lock before giving up.
    constexpr int attesa = 600;
    vendite();
    apri(QStringLiteral("P"));
    anni(QStringLiteral("2023"), QStringLiteral("2024"));
    // A second connection to the same database plays the other user. The short wait is set on the
    // window's connection only.
    const QString altra = db->apri();
    DbConn.ImpostaAttesaBlocco(gsNomeConn, attesa);
    DbConn.IniziaTransazione(altra);
    // The update changes no value but holds the headers from 2023 on, which include those the
    // deletion wants. It is rolled back only after the run has returned, so the wait cannot end in
    // success.
    DbConn.EseguiSql(altra, QStringLiteral("UPDATE OrdVenTest SET Stato = Stato WHERE Anno >= 2023"));
    // Only PostgreSQL has a server on which waits can be watched, and that takes a connection of
    // its own, since the window's is the one blocked.
    std::optional<AtteseSulServer> attese;
    if (GetParam() == Motore::Postgres)
        attese.emplace(gsNomeConn, db->apri());
    QElapsedTimer orologio;
    // Stays at -1 until the first error is shown, then holds the milliseconds since the click. It
    // also tells the sampling timer to stop counting.
    qint64 errore = -1;
    int battiti = 0;  // timer events served while the processing window was up, before the error
    bool inElaborazione = false;
    QTimer campione;
    campione.setInterval(10);
    QObject::connect(&campione, &QTimer::timeout, [&] {
        // Ticks served while the error message is up would prove nothing about the wait, so they
        // are not counted.
        if (errore >= 0)
            return;
        // Asks for the processing window only if it is loaded, so that sampling never creates it.
        const bool su = FrmInElab::istanzaSeCaricata() && FrmInElab::istanzaSeCaricata()->isVisible();
        inElaborazione = inElaborazione || su;
        if (su) {
            ++battiti;
            if (attese)
                attese->guarda();
        }
    });
    msg->mentreMostra = [&](const QString &testo) {
        if (testo.startsWith(QLatin1String("Errore(")) && errore < 0)
            errore = orologio.elapsed();
    };
    orologio.start();
    campione.start();
    premi(f.get(), QStringLiteral("comOk"));
    campione.stop();
    msg->mentreMostra = nullptr;
    DbConn.AnnullaTransazione(altra);

    // The question and the error, nothing more. An assertion that stops the test is needed here
    // because the second text is read next.
    ASSERT_EQ(msg->testi().size(), 2) << msg->testi().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(msg->testi()[1].startsWith(QStringLiteral("Errore(3260)"))) << msg->testi()[1].toStdString();
    // The error may not come before the wait has run out: with 600 ms set, 550 is the least
    // accepted, the 50 allowing for timer precision.
    EXPECT_GE(errore, attesa - 50);
    EXPECT_TRUE(inElaborazione);
    // The timer fired again and again while the deletion waited, not once at the wait's end.
    EXPECT_GE(battiti, 3);
    if (attese) {
        // One wait on the server, seen waiting from the timer again and again.
        EXPECT_EQ(attese->attese(), 1);
        EXPECT_GE(attese->volteInAttesa(), 3);
    }
    EXPECT_EQ(rimasti(1), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(f->isVisible());
}

// Tab goes through the window in the order of its design: the family, the fields row by row,
// the choice of what to delete, "&Ok", "&Annulla", and round again; Shift+Tab goes back.
TEST_P(CancOrdiniTest, TabFollowsTheDesignOrder)
{
    const QStringList campi{QStringLiteral("txt(90)"), QStringLiteral("txt(95)"), QStringLiteral("txt(10)"),
                            QStringLiteral("txt(20)"), QStringLiteral("txt(30)"), QStringLiteral("txt(40)"),
                            QStringLiteral("txt(50)"), QStringLiteral("txt(60)"), QStringLiteral("txt(70)"),
                            QStringLiteral("txt(80)")};
    // Of a group of options only the chosen one takes part in the Tab order, so OptCanc(1), the
    // default, stands for the whole group.
    const QStringList fine{QStringLiteral("OptCanc(1)"), QStringLiteral("comOk"), QStringLiteral("ComAnnulla")};

    apri(QStringLiteral("P"));
    QWidget *famiglia = Controlli::trova(f.get(), QStringLiteral("OptTipoRec"), 1);
    const QStringList giro = QStringList{QStringLiteral("OptTipoRec(1)")} + campi + fine;
    // GiroTab's list begins with the starting control and adds one name for each step. The 14
    // stops therefore give 15 names, the last being the start again.
    EXPECT_EQ(GiroTab(famiglia, int(giro.size())), giro + QStringList{QStringLiteral("OptTipoRec(1)")});
    QStringList indietro = giro;
    // The first element stays where it is because the backward round starts there too; after it
    // come ComAnnulla, comOk, OptCanc(1) and txt(80), down to txt(90).
    std::reverse(indietro.begin() + 1, indietro.end());
    EXPECT_EQ(GiroTab(famiglia, int(giro.size()), true), indietro + QStringList{QStringLiteral("OptTipoRec(1)")});
    // Within a choice the arrow keys move, and Tab then leaves from the option chosen.
    QWidget *soloEvasi = Controlli::trova(f.get(), QStringLiteral("OptCanc"), 1);
    soloEvasi->setFocus(Qt::TabFocusReason);
    QTest::keyClick(soloEvasi, Qt::Key_Up);
    EXPECT_TRUE(qobject_cast<QRadioButton *>(Controlli::trova(f.get(), QStringLiteral("OptCanc"), 0))->isChecked());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("OptCanc(0)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("comOk"));

    // The purchase window has no family to choose.
    apri(QStringLiteral("A"));
    // The new window starts again from its defaults, so OptCanc(1) is once more the stop of its
    // group although the arrow key had chosen the other option before.
    QWidget *primo = Controlli::trova(f.get(), QStringLiteral("txt"), 90);
    EXPECT_EQ(GiroTab(primo, int(campi.size() + fine.size())), campi + fine + QStringList{QStringLiteral("txt(90)")});
}

// The check on leaving a field marks only wrong dates. Letters in a number field are reported
// later, when Ok is pressed, with a message that names the field.
TEST_P(CancOrdiniTest, LettersInANumberFieldGiveNoColourOnLeaving)
{
    apri(QStringLiteral("P"));
    scrivi(f.get(), 30, QStringLiteral("abc"));
    scrivi(f.get(), 10, QStringLiteral("non una data"));
    // Typing into a third field makes the focus leave the date field, and the colour is set by
    // that leaving.
    scrivi(f.get(), 40, QStringLiteral("1"));
    EXPECT_NE(*Controlli::coloreSfondo(Controlli::trova(f.get(), QStringLiteral("txt"), 30)), glColErrore);
    EXPECT_EQ(*Controlli::coloreSfondo(Controlli::trova(f.get(), QStringLiteral("txt"), 10)), glColErrore);
    EXPECT_TRUE(msg->testi().isEmpty());
}

// The deletion under the crash harness, interrupted at each of its writes (the orphan rows
// deleted one by one, the four statements, the commit): the failing write, the program ending
// there, or the connection dropping. Right after it no order is half deleted: the chosen orders
// are all there or all gone, and the user was told which; then the user runs the same deletion
// again, as the program offers, and it finishes.
TEST_P(CancOrdiniTest, InterruptedAtEveryWriteLeavesNoOrderHalfDeletedAndARunAgainFinishes)
{
    // The crash harness runs on databases of its own while the fixture's helpers and the window
    // work on gsNomeConn. The name is kept here so that it can be put back before TearDown uses
    // it.
    const QString propria = gsNomeConn;
    // "Tutto" for 2023-2024: sales orders 1, 2, 3 and 5 go, order 4 (2022) and the quote stay;
    // "Elimina" (the first button, pressed by default) for every orphan check.
    const auto cancella = [this](const QString &c) {
        gsNomeConn = c;
        msg->azzera();
        apri(QStringLiteral("P"));
        anni(QStringLiteral("2023"), QStringLiteral("2024"));
        premi(f.get(), QStringLiteral("OptCanc(0)"));
        premi(f.get(), QStringLiteral("comOk"));
    };
    // Header, lines, levels and charges of an order: "intero", "assente", or the counts.
    const auto stato = [](const QString &c, int famiglia, int anno, int num) {
        // The counts come in the order header, lines, levels, charges. A whole order is 1+2+1+1 =
        // 5 rows; one that had lost only its header would be reported as "0,2,1,1".
        const FamigliaOrdini &fa = famigliaOrdini(famiglia);
        QStringList parti;
        long long tutte = 0;
        for (const QString &t : {fa.testata, fa.dettaglio, fa.livelli, fa.spese}) {
            const long long n =
                Conta(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Anno = %2 AND NumRif = %3").arg(t).arg(anno).arg(num));
            parti << QString::number(n);
            tutte += n;
        }
        return tutte == 5 ? QStringLiteral("intero") : tutte == 0 ? QStringLiteral("assente") : parti.join(QLatin1Char(','));
    };
    // Counts the rows of order 99, which never has a header: a line, a level and a charge in the
    // fixture below.
    const auto orfani = [](const QString &c) {
        return Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE NumRif = 99")) +
               Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdVenLiv WHERE NumRif = 99")) +
               Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdVenSpese WHERE NumRif = 99"));
    };
    // The orders a run leaves: the chosen ones all in one state, the others whole.
    const auto ordini = [&](const QString &c, const QString &scelti) {
        QStringList rotti;
        // Order 4 of 2022 is outside the years typed, so it must be whole in every outcome. The
        // other four must all be in the state passed in scelti, which is how a deletion of only
        // some orders is noticed.
        for (const Ordine &o : Vendite) {
            const QString atteso = o.anno == 2022 ? QStringLiteral("intero") : scelti;
            if (const QString s = stato(c, 1, o.anno, o.numRif); s != atteso)
                rotti << QStringLiteral("ordine %1/%2: %3 invece di %4").arg(o.anno).arg(o.numRif).arg(s, atteso);
        }
        if (const QString s = stato(c, 2, 2023, 1); s != QStringLiteral("intero"))
            rotti << QStringLiteral("preventivo 2023/1: ") + s;
        return rotti;
    };

    // What the run told the user (not known when the program ended).
    struct Esito {
        // noto becomes true only when the run returns to its caller. Where the program is ended
        // midway it stays false, and the checks on what the user was told are skipped.
        bool noto = false, terminata = false, errore = false, aperta = false;
    } esito;
    QStringList primaDellaRipresa;
    OperazioneInterrompibile op;
    op.nome = "cancellazione ordini";
    op.fixture = [&](const QString &c) {
        // vendite(), ordine() and sql() write through gsNomeConn, so it points at the harness's
        // database while the rows are made and is then put back.
        gsNomeConn = c;
        vendite();
        ordine(2, {2023, 1, "E", "2023-01-10", 10});
        sql("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, Articolo) VALUES (2019, 99, 1, 'VITE')");
        // The level is not an orphan at first, since its line is still there. It becomes one when
        // the line is deleted, so the third check finds it in the same run.
        sql("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (2019, 99, 1, 'S', 'BLU')");
        sql("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa) VALUES (2019, 99, 1, 'IMB')");
        gsNomeConn = propria;
    };
    // Clears what the captured variables hold from an earlier attempt; otherwise this one would be
    // judged by another run's messages.
    op.preparaCartella = [&](const QString &) {
        esito = {};
        primaDellaRipresa.clear();
    };
    op.esegui = [&](const QString &c, const QString &) {
        cancella(c);
        // The window's visibility is read here because pulisci destroys the window.
        esito = {true, msg->haMostrato(QStringLiteral("Elaborazione terminata")), msg->haMostrato(QStringLiteral("Errore(")),
                 f->isVisible()};
    };
    op.pulisci = [this] { f.reset(); };
    op.recupera = [&](const QString &c, const QString &) {
        // Order 2023/1 serves as the sample: its state says whether the deletion took effect, and
        // the other chosen orders must agree with it.
        const QString scelti = stato(c, 1, 2023, 1);
        if (scelti != QStringLiteral("intero") && scelti != QStringLiteral("assente"))
            primaDellaRipresa << QStringLiteral("ordine 2023/1 a metà: ") + scelti;
        primaDellaRipresa << ordini(c, scelti);  // the other chosen orders as this one
        // Orders gone means that the run was committed whole, so the orphan rows it was told to
        // delete must be gone too.
        if (scelti == QStringLiteral("assente") && orfani(c) != 0)
            primaDellaRipresa << QStringLiteral("ordini cancellati con righe orfane rimaste");
        // The closing message must appear exactly when the orders are gone: neither a success
        // announced for nothing nor a deletion passed over in silence.
        if (esito.noto && esito.terminata != (scelti == QStringLiteral("assente")))
            primaDellaRipresa << QStringLiteral("\"Elaborazione terminata\" %1 con gli ordini %2")
                                     .arg(esito.terminata ? QStringLiteral("mostrato") : QStringLiteral("non mostrato"), scelti);
        // A run that returned without finishing must have shown an error and left its window open,
        // so that the user can try again.
        if (esito.noto && !esito.terminata && (!esito.errore || !esito.aperta))
            primaDellaRipresa << QStringLiteral("errore non mostrato o finestra chiusa");
        for (QString &r : primaDellaRipresa)
            r = QStringLiteral("prima della ripresa: ") + r;
        // Run again in every case, also when the first deletion had been committed. It then finds
        // nothing to delete and must still leave the same final state.
        cancella(c);
        f.reset();
    };
    op.invarianti = [&](const QString &c, const QString &) {
        // The faults noted before the second run are carried along here; otherwise a half-deleted
        // order that the second run completes would go unnoticed.
        QStringList rotti = primaDellaRipresa + TabelleCoordinamentoNonVuote(c) + ordini(c, QStringLiteral("assente"));
        if (const long long n = orfani(c))
            rotti << QStringLiteral("%1 righe orfane rimaste").arg(n);
        return rotti;
    };
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta});
    // Put back before anything else, since the base TearDown works on the connection named here.
    gsNomeConn = propria;
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    // Three orphan rows, four statements, the commit.
    EXPECT_GE(e.scritture, 8) << e.riepilogo().toStdString();
}

TEST_P(CancOrdiniTest, OrphanRowsAreDeletedPrintedOrLeft)
{
    vendite();
    // A line and a charge of order 2019/99, whose header is gone, and the line's size level.
    sql("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, Articolo) VALUES (2019, 99, 1, 'VITE')");
    sql("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2) VALUES (2019, 99, 1, 'S', 'BLU')");
    sql("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa) VALUES (2019, 99, 1, 'IMB')");

    // Print the lines, leave the charges, delete nothing of the levels yet.
    apri(QStringLiteral("P"));
    // With 2023 alone and fulfilled orders only, the run deletes order 1 and nothing else.
    anni(QStringLiteral("2023"), QStringLiteral("2023"));
    msg->rispondi({1, 2, 3});
    premi(f.get(), QStringLiteral("comOk"));
    // There is no question about levels: the orphan line was only printed, so its level still has
    // a line to belong to.
    EXPECT_EQ(msg->testi(), (QStringList{QStringLiteral("Confermi cancellazione degli ordini di vendita ?"),
                                         QStringLiteral("Ci sono dei dettagli senza Testata"),
                                         QStringLiteral("Ci sono delle spese senza Testata"),
                                         QStringLiteral("Elaborazione terminata")}));
    ASSERT_EQ(Stampante::sistema().pagineStampate().size(), 1);
    EXPECT_EQ(Stampante::sistema().pagineStampate()[0],
              (QStringList{QStringLiteral("Elenco dei dettagli degli ordini di vendita senza Testata"),
                           QStringLiteral("Anno\tN. Rif.\tCod. articolo"), QStringLiteral("2019\t99\tVITE")}));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett"), QStringLiteral("NumRif = 99")), 1);
    EXPECT_EQ(rimasti(1), (QList<int>{2, 3, 4, 5})) << "the deletion still follows the print";

    // Delete the line: its size level then shows up in the third check, and is deleted too.
    msg->azzera();
    apri(QStringLiteral("P"));
    anni(QStringLiteral("2023"), QStringLiteral("2023"));
    // In order: confirm, delete the line, leave the charge, delete the level.
    msg->rispondi({1, 1, 3, 1});
    premi(f.get(), QStringLiteral("comOk"));
    EXPECT_EQ(msg->testi(), (QStringList{QStringLiteral("Confermi cancellazione degli ordini di vendita ?"),
                                         QStringLiteral("Ci sono dei dettagli senza Testata"),
                                         QStringLiteral("Ci sono delle spese senza Testata"),
                                         QStringLiteral("Ci sono delle righe di Livelli  senza il Dettaglio corrispondente"),
                                         QStringLiteral("Elaborazione terminata")}));
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett"), QStringLiteral("NumRif = 99")), 0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese"), QStringLiteral("NumRif = 99")), 1) << "ignored";
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv"), QStringLiteral("NumRif = 99")), 0);
    // The same four as before, because order 1 went with the first run and this one finds no other
    // fulfilled order of 2023.
    EXPECT_EQ(rimasti(1), (QList<int>{2, 3, 4, 5}));
}

// Printed to a PDF file, each list is a file of its own: the list of charges does not overwrite
// the list of lines. The charges' code column is headed as theirs.
TEST_P(CancOrdiniTest, EachPrintedListGoesToAFileOfItsOwn)
{
    sql("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, Articolo) VALUES (2019, 99, 1, 'VITE')");
    sql("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa) VALUES (2019, 99, 1, 'IMB')");
    apri(QStringLiteral("P"));
    anni(QStringLiteral("2023"), QStringLiteral("2023"));
    QStringList pagineDettagli;
    // The printer gives back the pages of its latest document only. The list of lines is therefore
    // copied when the question about charges comes up, after the first print and before the
    // second.
    msg->mentreMostra = [&](const QString &testo) {
        if (testo == QStringLiteral("Ci sono delle spese senza Testata"))
            pagineDettagli = Stampante::sistema().pagineStampate().value(0);
    };
    // Confirm, print the lines, print the charges.
    msg->rispondi({1, 2, 2});
    premi(f.get(), QStringLiteral("comOk"));
    msg->mentreMostra = nullptr;
    EXPECT_EQ(pagineDettagli, (QStringList{QStringLiteral("Elenco dei dettagli degli ordini di vendita senza Testata"),
                                           QStringLiteral("Anno\tN. Rif.\tCod. articolo"),
                                           QStringLiteral("2019\t99\tVITE")}));
    EXPECT_EQ(Stampante::sistema().pagineStampate().value(0),
              (QStringList{QStringLiteral("Elenco delle spese senza Testata"), QStringLiteral("Anno\tN. Rif.\tCod. spesa"),
                           QStringLiteral("2019\t99\tIMB")}));
    // The second document takes the name of the first with "-2" before the extension; the first
    // keeps the plain name.
    const QString secondo = dir.filePath(QStringLiteral("stampa-2.pdf"));
    EXPECT_EQ(Stampante::sistema().fileUltimoDocumento(), secondo);
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_TRUE(QFile::exists(secondo));
    QFile primo(pdf), altro(secondo);
    ASSERT_TRUE(primo.open(QIODevice::ReadOnly));
    ASSERT_TRUE(altro.open(QIODevice::ReadOnly));
    EXPECT_NE(primo.readAll(), altro.readAll()) << "two documents, not one written twice";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("stampa-3.pdf"))));
}

TEST_P(CancOrdiniTest, ALongOrphanListRepeatsItsHeadingsOnEveryPage)
{
    // 150 charges without a header, enough to run past one page. The number is also part of the
    // code, so the first row printed can be recognised as S1.
    for (int n = 1; n <= 150; ++n)
        sql(QStringLiteral("INSERT INTO OrdAcqSpese (Anno, NumRif, Riga, Spesa) VALUES (2020, %1, 1, 'S%1')").arg(n));
    apri(QStringLiteral("A"));
    anni(QStringLiteral("2023"), QStringLiteral("2023"));
    msg->rispondi({1, 2});
    premi(f.get(), QStringLiteral("comOk"));
    const auto &pagine = Stampante::sistema().pagineStampate();
    ASSERT_GE(pagine.size(), 2);
    int righe = 0;
    for (const QStringList &p : pagine) {
        ASSERT_GE(p.size(), 3);
        EXPECT_EQ(p[0], QStringLiteral("Elenco delle spese senza Testata"));
        EXPECT_EQ(p[1], QStringLiteral("Anno\tN. Rif.\tCod. spesa"));
        // Each page has two heading rows, which are taken off. A total of exactly 150 shows that
        // no row is lost or printed twice where the page changes.
        righe += int(p.size()) - 2;
    }
    EXPECT_EQ(righe, 150);
    EXPECT_EQ(pagine[0][2], QStringLiteral("2020\t1\tS1"));
    // Printing the list deletes none of its rows.
    EXPECT_EQ(conta(QStringLiteral("OrdAcqSpese")), 150);
}

TEST_P(CancOrdiniTest, PurchaseOrdersAloneInThePurchaseWindowAndEscCloses)
{
    vendite();
    // One fulfilled and one partly handled order in 2024. With the window's defaults, the year
    // 2024 and fulfilled only, the first goes and the second stays.
    ordine(0, {2024, 1, "E", "2024-01-01", 1});
    ordine(0, {2024, 2, "P", "2024-01-01", 2});
    apri(QStringLiteral("A"));
    premi(f.get(), QStringLiteral("comOk"));
    EXPECT_EQ(msg->testi().value(0), QStringLiteral("Confermi cancellazione degli ordini di acquisto ?"));
    EXPECT_EQ(rimasti(0), QList<int>{2});
    // Sales order 3 is also fulfilled and of 2024, so it would be missing here if the purchase
    // window reached the sales tables.
    EXPECT_EQ(rimasti(1), (QList<int>{1, 2, 3, 4, 5}));

    apri(QStringLiteral("A"));
    QTest::keyClick(Controlli::trova(f.get(), QStringLiteral("txt"), 90), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

// Each test runs once per engine and carries the engine's name; SetUp skips the engine for which
// no server is available.
INSTANTIATE_TEST_SUITE_P(Motori, CancOrdiniTest, ::testing::Values(Motore::Sqlite, Motore::Postgres),
                         [](const auto &i) { return nomeMotore(i.param); });

}  // namespace
