// The dispatch of a listed lock: which step each kind of work and stage goes to, what happens to
// the row after the step, another user's lock, and a lock that changed since the list was read.
#include <QMouseEvent>
#include <QScopeGuard>

#include "recovery/ambiente_ripristino.h"
#include "recovery/recupero_da_finestra.h"
#include "startup/frm_msg_com.h"

namespace {

// Checks which step a recovery window picks for a listed lock and what becomes of the row
// afterwards. Two tests ask ScegliPasso directly; the others replace a step through ImpostaPasso,
// insert LockGest rows, let the window process them and compare grid, lock table and messages.
// Rows must be inserted before the window opens, because the list is read then and later changes
// to LockGest do not alter it. A step that did not go through sets miNonEseguito, and that keeps
// its row listed.
class Dispatch : public AmbienteRipristino {
protected:
    // A step that finishes its work by releasing the lock it re-read.
    static void passoCheRilascia(RipristinoLock &r)
    {
        // The re-read fails when the lock was deleted or passed to another user since the list was
        // read, so SbloccaDati is not reached for a lock that is no longer the listed one.
        if (!r.LeggiRecLockOrd(r.msGestione)) {
            r.miNonEseguito = 1;
            return;
        }
        SbloccaDati(r.msRsLockPadre, true);
    }
    bool terminata() const { return msg->haMostrato(QStringLiteral("Elaborazione terminata")); }
};

// Four values on a fresh RipristinoLock decide the step here. A quote run's lock at stage 5 is not
// in the table, since its step also depends on saved parameters.
TEST(SceltaPasso, EachWindowSendsEachKindOfWorkAndStageToItsStep)
{
    struct Caso {
        Famiglia famiglia;
        const char *gestione, *stato, *tipo;
        Passo passo;
    };
    const Famiglia V = Famiglia::Vendite, P = Famiglia::Preventivi, A = Famiglia::Acquisti;
    // A stage means something only together with the window and the kind of work: V gives
    // DocVarTest for a sales order but Nessuno for a quote or a purchase order. The lock's type
    // counts too: sales work 3 at stage 0 gives EvaDocLock for type O but EvaFiglioOrfano for type
    // D. Lower-case u, p and m show that case must not matter.
    const Caso casi[] = {
        {V, "O", "5", "O", Passo::DocInizStampa},   {V, "O", "1", "O", Passo::DocInizStampa},
        {V, "O", "0", "O", Passo::DocCrea},         {V, "O", "9", "O", Passo::DocCrea},
        {V, "O", "U", "O", Passo::DocCreaDuplicazione}, {V, "O", "u", "O", Passo::DocCreaDuplicazione},
        {V, "O", "7", "O", Passo::DocGest},         {V, "O", "A", "O", Passo::DocGest},
        {V, "O", "P", "O", Passo::DocGest},         {V, "O", "I", "O", Passo::DocOrdDisag},
        {V, "O", "B", "O", Passo::DocCancMod},      {V, "O", "8", "O", Passo::DocAggDet},
        {V, "O", "S", "O", Passo::DocSpese},        {V, "O", "6", "O", Passo::MovCancTest},
        {V, "O", "V", "O", Passo::DocVarTest},      {V, "O", "2", "O", Passo::Nessuno},
        {V, "3", "0", "O", Passo::EvaDocLock},      {V, "3", "5", "O", Passo::EvaDocSoloSaldo},
        {V, "3", "6", "O", Passo::EvaDocSoloSaldo}, {V, "3", "1", "O", Passo::Nessuno},
        {V, "3", "4", "O", Passo::EvaDocLock},
        {V, "3", "0", "D", Passo::EvaFiglioOrfano}, {V, "3", "3", "M", Passo::MovOrfano},
        {V, "P", "0", "O", Passo::Nessuno},         {V, "X", "0", "O", Passo::Nessuno},
        {P, "P", "0", "P", Passo::DocCrea},         {P, "P", "U", "P", Passo::DocCreaDuplicazione},
        {P, "P", "V", "P", Passo::Nessuno},         {P, "p", "p", "P", Passo::DocGest},
        {P, "5", "0", "P", Passo::EvaDocLock},      {P, "5", "0", "A", Passo::EvaFiglioOrfano},
        {P, "3", "0", "O", Passo::Nessuno},
        {A, "A", "7", "A", Passo::DocGest},         {A, "A", "U", "A", Passo::Nessuno},
        {A, "A", "P", "A", Passo::Nessuno},         {A, "A", "V", "A", Passo::Nessuno},
        {A, "A", "I", "A", Passo::DocOrdDisag},     {A, "6", "0", "A", Passo::EvaDocLock},
        {A, "6", "5", "A", Passo::EvaDocSoloSaldo}, {A, "6", "0", "M", Passo::MovOrfano},
        {A, "6", "B", "m", Passo::MovOrfano},
    };
    for (const Caso &c : casi) {
        RipristinoLock r(c.famiglia);
        r.msGestione = QString::fromLatin1(c.gestione);
        r.msStato = QString::fromLatin1(c.stato);
        r.msTipoLock = QString::fromLatin1(c.tipo);
        EXPECT_EQ(r.ScegliPasso(), c.passo)
            << int(c.famiglia) << " " << c.gestione << " " << c.stato << " " << c.tipo << ": "
            << NomePasso(r.ScegliPasso()).toStdString();
    }
}

// Stage 5 alone does not settle the step of a quote run: a saved obSoloASaldo of 0 gives
// EvaDocLock, while -1 or no saved value gives EvaDocSoloSaldo.
TEST_P(Dispatch, AQuoteRunsLockAtFiveGoesWhereTheRunsOwnSettleOnlyFlagSays)
{
    struct Caso {
        const char *nome;
        std::optional<double> flag;  // obSoloASaldo saved by the lock's owner
        const char *stato;
        Passo passo;
    };
    const Caso casi[] = {
        {"fulfilling run", 0.0, "5", Passo::EvaDocLock},
        {"settle-only run", -1.0, "5", Passo::EvaDocSoloSaldo},
        {"settle-only run, lines closed", -1.0, "6", Passo::EvaDocSoloSaldo},
        {"no saved parameters", std::nullopt, "5", Passo::EvaDocSoloSaldo},
    };
    for (const Caso &c : casi) {
        // Without this, luigi's row from the case before would still be found when flag is
        // nullopt.
        sql("DELETE FROM AppoggioTemp");
        // The signed-in user's own run says otherwise: the lock's owner is what counts.
        appoggio("mario", "scEvaPrev", "obSoloASaldo", c.flag && *c.flag == 0 ? -1 : 0);
        // With nullopt luigi gets no scEvaPrev row while mario's says 0. Reading mario's by
        // mistake would give EvaDocLock instead of the expected EvaDocSoloSaldo.
        if (c.flag)
            appoggio("luigi", "scEvaPrev", "obSoloASaldo", *c.flag);
        // Same owner, other program: if the lookup ignored the program name, this -1 could turn
        // the fulfilling run into a settle-only one.
        appoggio("luigi", "scEvaOrdVen", "obSoloASaldo", -1);
        RipristinoLock r(Famiglia::Preventivi);
        r.msGestione = QStringLiteral("5");
        r.msStato = QString::fromLatin1(c.stato);
        r.msTipoLock = QStringLiteral("P");
        r.msUtenteLock = QStringLiteral("luigi");
        EXPECT_EQ(r.ScegliPasso(), c.passo) << c.nome;
    }
}

TEST_P(Dispatch, AStepThatWentThroughTakesItsRowOutAndTheLastOneClosesTheWindow)
{
    ImpostaPasso(Passo::EvaDocLock, passoCheRilascia);
    lock("O", 2025, 1, "mario", "0", "3");
    lock("O", 2025, 2, "mario", "0", "3");
    lock("O", 2025, 3, "mario", "0", "3");
    apri(Famiglia::Vendite);
    ASSERT_EQ(griglia().rowCount(), 3);

    elabora(1);
    EXPECT_EQ(griglia().rowCount(), 2);
    EXPECT_EQ(f->celleRiga(1).value(QStringLiteral("ORD.")), QStringLiteral("3"));
    EXPECT_EQ(locks(), (QStringList{QStringLiteral("O 2025 1 mario 0 3"), QStringLiteral("O 2025 3 mario 0 3")}));
    EXPECT_TRUE(terminata());

    msg->azzera();
    // Going from two rows to one shows no end message, unlike going from three to two above.
    elabora(0);
    EXPECT_EQ(griglia().rowCount(), 1);
    EXPECT_FALSE(terminata());

    // Double click does what the button does; the last row closes the window.
    griLockDoppioClic();
    EXPECT_FALSE(f->caricata());
    EXPECT_FALSE(terminata());
    EXPECT_TRUE(locks().isEmpty());
}

// By keyboard alone, in the real message window: Alt+E on a row, Enter on "Elaborazione
// terminata", and the window takes the keys again with the focus where it was: Alt+E recovers
// the next row, Shift+Tab moves on to the list.
TEST_P(Dispatch, TheKeyboardGoesOnInTheWindowAfterTheMessageCloses)
{
    ImpostaPasso(Passo::EvaDocLock, passoCheRilascia);
    for (int n : {1, 2, 3})
        lock("O", 2025, n, "mario", "0", "3");
    apri(Famiglia::Vendite);
    msg.reset();
    InstallaFinestreMessaggi();
    // Takes the real message windows out again however the test ends, also when an ASSERT returns
    // early; a later test could otherwise open modal windows that wait for an answer.
    const auto fine = qScopeGuard([] {
        impostaGestoreMsg({});
        impostaGestoreMsgBox({});
        impostaGestoreInput({});
        impostaGestoreFile({});
    });
    // Has to be in place before the first Alt+E: a real modal window holds up the code that opened
    // it until something presses Enter.
    InvioAiModali invio;
    griglia().setFocus();
    // Two rounds take the grid from 3 rows to 2 and then to 1. A third would close the window, and
    // the Shift+Tab check below needs it open.
    for (int giro = 0; giro < 2; ++giro) {
        SCOPED_TRACE(giro);
        tastiera(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return griglia().rowCount() == 2 - giro; }, 5000))
            << "Alt+E recovered nothing";
        // Keys go to the active window, so the next round may press Alt+E only after the message
        // window has given the activation back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == f.get(); }, 2000))
            << "the window is not active again";
        EXPECT_EQ(QApplication::focusWidget(), Controlli::trova(f.get(), QStringLiteral("comOk")));
    }
    // One message: after the last but one row.
    EXPECT_EQ(invio.aperte, QStringList{QStringLiteral("frmMsgCom")});
    tastiera(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &griglia());
}

TEST_P(Dispatch, PressesWhileAStepRunsStartNoOtherStep)
{
    int passi = 0;
    ImpostaPasso(Passo::EvaDocLock, [&](RipristinoLock &r) {
        ++passi;
        // The second press of a double click on the button, and a double click in the list, as
        // the step lets events run; then a press still waiting when the step ends.
        premi(f.get(), QStringLiteral("comOk"));
        // Row 1 is not the row being processed, so a nested dispatch would recover order 2 and
        // show in the lock table.
        griLockDoppioClic(1);
        QWidget *ok = Controlli::trova(f.get(), QStringLiteral("comOk"));
        const QPoint centro = ok->rect().center();
        // Posted rather than sent, so the events wait in the queue until the event loop next runs.
        // Qt owns and deletes posted events, hence no delete here.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(ok, new QMouseEvent(t, centro, ok->mapToGlobal(centro), Qt::LeftButton,
                                                            t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                            Qt::NoModifier));
        passoCheRilascia(r);
    });
    lock("O", 2025, 1, "mario", "0", "3");
    lock("O", 2025, 2, "mario", "0", "3");
    lock("O", 2025, 3, "mario", "0", "3");
    apri(Famiglia::Vendite);
    elabora(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(passi, 1);
    EXPECT_EQ(griglia().rowCount(), 2);
    EXPECT_EQ(locks(), (QStringList{QStringLiteral("O 2025 2 mario 0 3"), QStringLiteral("O 2025 3 mario 0 3")}));
    // Once the step has ended, the button works again.
    msg->azzera();
    elabora(0);
    EXPECT_EQ(passi, 2);
    EXPECT_EQ(griglia().rowCount(), 1);
}

// There is no apri here: RecuperaDaFinestra is called with the family alone and hands back a text
// for each row it could not recover. Order 3 comes after the one that stays and must still be
// processed.
TEST_P(Dispatch, RecoveringAsAUserProcessesEveryRowAndReportsTheOnesThatStay)
{
    ImpostaPasso(Passo::EvaDocLock, passoCheRilascia);
    lock("O", 2025, 1, "mario", "0", "3");
    lock("O", 2025, 2, "mario", "1", "3");  // no step handles it: it stays
    lock("O", 2025, 3, "mario", "0", "3");
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    ASSERT_EQ(rimaste.size(), 1) << rimaste.join('\n').toStdString();
    EXPECT_TRUE(rimaste[0].contains(QStringLiteral("ORD.=2"))) << rimaste[0].toStdString();
    EXPECT_EQ(locks(), QStringList{QStringLiteral("O 2025 2 mario 1 3")});
}

TEST_P(Dispatch, ARowWithNothingToDoOrWhoseStepDeclinedStays)
{
    ImpostaPasso(Passo::EvaDocLock, passoCheRilascia);
    lock("O", 2025, 1, "mario", "1", "3");  // a run's lock at a stage no step handles
    lock("O", 2025, 2, "mario", "0", "3");
    lock("O", 2025, 3, "mario", "0", "3");
    apri(Famiglia::Vendite);
    const QStringList prima = locks();

    elabora(0);
    EXPECT_EQ(griglia().rowCount(), 3);
    EXPECT_TRUE(msg->haMostrato(QStringLiteral("Per questo blocco non è previsto alcun ripristino")));
    EXPECT_FALSE(terminata());

    // Released by someone else after the list was read: the step says so and the row stays.
    msg->azzera();
    // Takes the lock away behind the window's back. The grid still has three rows, so index 1 is
    // still order 2 and the step is what finds out.
    sql("DELETE FROM LockGest WHERE NumReg = 2");
    elabora(1);
    EXPECT_EQ(griglia().rowCount(), 3);
    EXPECT_EQ(msg->testi(), QStringList{QStringLiteral("L'ordine è già stato sbloccato")});
    EXPECT_FALSE(terminata());

    // Taken again by someone else: the same.
    msg->azzera();
    // Kind, year and number stay the same and only the owner changes, so a re-read that looked for
    // the key alone would release luigi's lock.
    sql("UPDATE LockGest SET Utente = 'luigi' WHERE NumReg = 3");
    const QStringList ripreso = locks();
    elabora(2);
    EXPECT_EQ(griglia().rowCount(), 3);
    EXPECT_EQ(msg->testi(), QStringList{QStringLiteral("L'ordine è già stato sbloccato")});
    EXPECT_EQ(locks(), ripreso);
    EXPECT_TRUE(f->caricata());
}

TEST_P(Dispatch, AnErrorInsideAStepAnswersThroughTheErrorPathAndTheRowStays)
{
    ImpostaPasso(Passo::EvaDocLock, [](RipristinoLock &) {
        throw VbError(ErrNum::InvalidProcedureCall, QStringLiteral("Passo interrotto"), QStringLiteral("Ripristino"));
    });
    lock("A", 2025, 1, "mario", "0", "6");
    lock("A", 2025, 2, "mario", "8", "A");
    apri(Famiglia::Acquisti);
    elabora(0);
    ASSERT_EQ(msg->testi().size(), 1);
    EXPECT_TRUE(msg->testi().at(0).startsWith(QStringLiteral("Errore(5): Passo interrotto"))) << msg->testi().at(0).toStdString();
    EXPECT_EQ(griglia().rowCount(), 2);
    EXPECT_EQ(locks().size(), 2);
}

TEST_P(Dispatch, AnotherUsersLockIsTakenOverOnlyWhenTheUserSaysSoAndForItsOwner)
{
    // Filled on the step's first line, so an empty value means the step did not run.
    QString perConto;
    ImpostaPasso(Passo::EvaDocLock, [&perConto](RipristinoLock &r) {
        perConto = r.msUtenteLock;
        if (!r.LeggiRecLockOrd(QStringLiteral("3"))) {
            r.miNonEseguito = 1;
            return;
        }
        // Cleans up under the lock's owner, not the signed-in user: the saved parameters and
        // journal rows are filed by user name, and mario has his own for the same program.
        r.SbloccaAppoggioEDocDaElab(r.msUtenteLock);
        SbloccaDati(r.msRsLockPadre, true);
    });
    lock("O", 2025, 1, "luigi", "0", "3");
    lock("O", 2025, 2, "mario", "0", "3");
    appoggio("luigi", "scEvaOrdVen");
    appoggio("mario", "scEvaOrdVen");
    giornale("luigi", "EvaOrdEvOr", 5);
    giornale("mario", "EvaOrdEvOr", 6);
    apri(Famiglia::Vendite);

    // 2 is the refusal and also the default button, so a stray Enter does not take over luigi's
    // lock.
    msg->rispondi({2});
    elabora(0);
    ASSERT_EQ(msg->mostrati().size(), 1u);
    EXPECT_TRUE(msg->testi().at(0).contains(QStringLiteral("luigi")));
    EXPECT_EQ(msg->mostrati().at(0).comDefault, 2);
    EXPECT_TRUE(perConto.isEmpty());
    EXPECT_EQ(griglia().rowCount(), 2);
    EXPECT_EQ(locks().size(), 2);

    msg->azzera();
    msg->rispondi({1});
    elabora(0);
    EXPECT_EQ(perConto, QStringLiteral("luigi"));
    EXPECT_EQ(griglia().rowCount(), 1);
    EXPECT_EQ(locks(), QStringList{QStringLiteral("O 2025 2 mario 0 3")});
    // The run was luigi's: his leftovers go, the signed-in user's stay.
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp"), QStringLiteral("Utente = 'luigi'")), 0);
    EXPECT_EQ(conta(QStringLiteral("DocDaElab"), QStringLiteral("Utente = 'luigi'")), 0);
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp"), QStringLiteral("Utente = 'mario'")), 1);
    EXPECT_EQ(conta(QStringLiteral("DocDaElab"), QStringLiteral("Utente = 'mario'")), 1);

    // The signed-in user's own lock is not asked about.
    msg->azzera();
    elabora(0);
    EXPECT_TRUE(msg->mostrati().empty());
    EXPECT_FALSE(f->caricata());
}

TEST_P(Dispatch, TheDuplicationsHeaderStepEndsWithItsMessage)
{
    // Sets miNonEseguito together with a document number: the row stays, yet the user is told
    // which new header to delete. 77 differs from the lock's number 1, so the message must take it
    // from mlNumDoc.
    ImpostaPasso(Passo::DocCreaDuplicazione, [](RipristinoLock &r) {
        r.miAnnoDoc = 2025;
        r.mlNumDoc = 77;
        r.miNonEseguito = 1;
    });
    lock("P", 2025, 1, "mario", "U", "P");
    apri(Famiglia::Preventivi);
    elabora(0);
    EXPECT_EQ(msg->testi(), QStringList{QStringLiteral("Cancellare la testata preventivo creata dalla duplicazione\r\n"
                                                       "Anno 2025 Numero 77")});
    EXPECT_EQ(griglia().rowCount(), 1);
}

ORV_SU_OGNI_MOTORE(Dispatch);

}  // namespace
