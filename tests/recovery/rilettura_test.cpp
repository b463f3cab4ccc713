// Re-reading a listed lock before a step acts on it: by its kind, and only while it is still
// the lock the list showed.
#include "recovery/ambiente_ripristino.h"

namespace {

// Checks the re-reading of locks in LockGest from a listed row, on the database itself. Each test
// writes its own lock rows or none, hands a RipristinoLock the cells of one listed row through
// ImpostaRiga, and then calls the LeggiRecLock methods. A successful read leaves a key in the
// matching msRsLock member, which SbloccaDati releases or goRsLock reads fields from. A failed
// read shows one message and leaves the table alone. The outcome is judged by comparing locks()
// and the messages shown.
class Rilettura : public AmbienteRipristino {};

// Builds a listed row from header and value pairs. A column not passed stays absent from the row
// rather than present and empty.
CelleRiga celle(std::initializer_list<std::pair<const char *, const char *>> valori)
{
    CelleRiga c;
    for (const auto &[h, v] : valori)
        c.insert(QString::fromUtf8(h), QString::fromUtf8(v));
    return c;
}

TEST_P(Rilettura, NeverPicksALockOfAnotherKind)
{
    // Every lock below carries the same year, number and program code; only the kind differs.
    auto fixture = [this] {
        // Emptying the table first lets the same lambda restore the five rows after a case has
        // released one.
        sql("DELETE FROM LockGest");
        lock("A", 2025, 5, "mario", "0", "6");
        // The arguments after the user are the stage and the operation, then the parent's type,
        // year and number: this note is at "1" under operation "3", child of order O 2025/5.
        lock("D", 2025, 5, "mario", "1", "3", "O", 2025, 5);
        lock("F", 2025, 5, "mario", "1", "3", "O", 2025, 5);
        lock("M", 2025, 5, "mario", "0", "6", "A", 2025, 5);
        lock("O", 2025, 5, "mario", "0", "3");
    };
    fixture();
    const QStringList tutti = locks();
    struct Caso {
        const char *nome;
        Famiglia famiglia;
        const char *gestione, *statoPadre, *tipoMov, *statoMov;
        std::function<bool(RipristinoLock &)> leggi;
        // Returns a reference, so that SbloccaDati gets the member of r itself and not a copy.
        std::function<QString &(RipristinoLock &)> chiave;
        const char *rilasciato;
    };
    // Each case expects one row to go. For the sales delivery note that is "D 2025 5 mario 1 3",
    // which leaves A, F, M and O; a read by year and number alone could have hit any of the five.
    const Caso casi[] = {
        {"sales parent", Famiglia::Vendite, "3", "0", "D", "1",
         [](RipristinoLock &r) { return r.LeggiRecLockOrd("3"); },
         [](RipristinoLock &r) -> QString & { return r.msRsLockPadre; }, "O 2025 5 mario 0 3"},
        {"sales delivery note", Famiglia::Vendite, "3", "0", "D", "1",
         [](RipristinoLock &r) { return r.LeggiRecLockDDT("3"); },
         [](RipristinoLock &r) -> QString & { return r.msRsLockDdt; }, "D 2025 5 mario 1 3"},
        {"sales invoice", Famiglia::Vendite, "3", "0", "F", "1",
         [](RipristinoLock &r) { return r.LeggiRecLockFat("3"); },
         [](RipristinoLock &r) -> QString & { return r.msRsLockFat; }, "F 2025 5 mario 1 3"},
        {"purchase parent", Famiglia::Acquisti, "6", "0", "M", "0",
         [](RipristinoLock &r) { return r.LeggiRecLockOrd("6"); },
         [](RipristinoLock &r) -> QString & { return r.msRsLockPadre; }, "A 2025 5 mario 0 6"},
        {"purchase movement", Famiglia::Acquisti, "6", "0", "M", "0",
         [](RipristinoLock &r) { return r.LeggiRecLockMMag("6"); },
         [](RipristinoLock &r) -> QString & { return r.msRsLockMov; }, "M 2025 5 mario 0 6"},
        {"purchase movement under its order", Famiglia::Acquisti, "6", "0", "M", "0",
         [](RipristinoLock &r) { return r.LeggiRecLockOrd("6") && r.LeggiRecLockMMagRie("6"); },
         [](RipristinoLock &r) -> QString & { return r.msRsLockMovRie; }, "M 2025 5 mario 0 6"},
    };
    for (const Caso &c : casi) {
        RipristinoLock r(c.famiglia);
        r.ImpostaRiga(celle({{"Utente", "mario"}, {"Anno", "2025"}, {"ORD.", "5"}, {"FlagStatoORD", c.statoPadre},
                             {"Gestione", c.gestione}, {"AnnoMov", "2025"}, {"Mov", "5"}, {"TipoMov", c.tipoMov},
                             {"FlagStatoMOV", c.statoMov}, {"UtenteMov", "mario"}}));
        // Fatal on failure, because releasing a key that was never read would tell nothing about
        // which lock was picked.
        ASSERT_TRUE(c.leggi(r)) << c.nome;
        // The step releases what it re-read: exactly that lock goes.
        SbloccaDati(c.chiave(r), true);
        QStringList attesi = tutti;
        attesi.removeOne(QString::fromLatin1(c.rilasciato));
        // Comparing the whole list catches a wrong lock released as well as a second one released
        // along with the right one.
        EXPECT_EQ(locks(), attesi) << c.nome;
        EXPECT_TRUE(msg->mostrati().empty()) << c.nome;
        fixture();
    }
}

TEST_P(Rilettura, ALockReleasedOrTakenAgainSinceTheListStopsTheStepAndChangesNothing)
{
    struct Caso {
        const char *nome;
        const char *sql;
    };
    // The last three cases leave a row of type O, number 7, in place and change one column of it,
    // so finding the row by type and number is not enough to pass.
    const Caso casi[] = {
        {"released", "DELETE FROM LockGest WHERE Tipo = 'O'"},
        {"taken again by another user", "UPDATE LockGest SET Utente = 'luigi' WHERE Tipo = 'O'"},
        {"moved on to another stage", "UPDATE LockGest SET Stato = '5' WHERE Tipo = 'O'"},
        {"taken again by another operation", "UPDATE LockGest SET Gestione = 'O' WHERE Tipo = 'O'"},
    };
    for (const Caso &c : casi) {
        sql("DELETE FROM LockGest");
        lock("O", 2025, 7, "mario", "0", "3");
        msg->azzera();
        sql(c.sql);
        // Taken after the change, so it is empty in the "released" case and holds the altered row
        // in the others.
        const QStringList prima = locks();
        RipristinoLock r(Famiglia::Vendite);
        r.ImpostaRiga(celle({{"Utente", "Mario"}, {"Anno", "2025"}, {"ORD.", "7"}, {"FlagStatoORD", "0"},
                             {"Gestione", "3"}, {"Tipo", "O"}}));
        EXPECT_FALSE(r.LeggiRecLockOrd("3")) << c.nome;
        // Checked before the second read, while exactly one message is expected.
        EXPECT_EQ(msg->testi(), QStringList{QStringLiteral("L'ordine è già stato sbloccato")}) << c.nome;
        EXPECT_TRUE(r.msRsLockPadre.isEmpty()) << c.nome;
        // Asked again in the same step, it reads again and stops again.
        EXPECT_FALSE(r.LeggiRecLockOrd("3")) << c.nome;
        // The key is still empty here, and a release with it must leave the other holder's lock
        // alone.
        SbloccaDati(r.msRsLockPadre, true);
        EXPECT_EQ(locks(), prima) << c.nome;
    }
}

TEST_P(Rilettura, EachMemberSaysItsOwnLockIsGone)
{
    struct Caso {
        Famiglia famiglia;
        std::function<bool(RipristinoLock &)> leggi;
        const char *messaggio;
    };
    // The wording depends on the family as well as the method: LeggiRecLockOrd has one text for
    // quotes and another for purchases.
    const Caso casi[] = {
        {Famiglia::Preventivi, [](RipristinoLock &r) { return r.LeggiRecLockPre("5"); }, "Il preventivo è già stato sbloccato"},
        {Famiglia::Preventivi, [](RipristinoLock &r) { return r.LeggiRecLockOrd("5"); }, "L'ordine è già stato sbloccato"},
        {Famiglia::Acquisti, [](RipristinoLock &r) { return r.LeggiRecLockOrd("6"); }, "Il l'ordine è già stato sbloccato"},
        {Famiglia::Vendite, [](RipristinoLock &r) { return r.LeggiRecLockDDT("3"); }, "Il Ddt è già stato sbloccato"},
        {Famiglia::Vendite, [](RipristinoLock &r) { return r.LeggiRecLockFat("3"); }, "La fattura è già stata sbloccata"},
        {Famiglia::Vendite, [](RipristinoLock &r) { return r.LeggiRecLockMMag("3"); }, "Il movimento è già stato sbloccato"},
    };
    for (const Caso &c : casi) {
        msg->azzera();
        RipristinoLock r(c.famiglia);
        // One row serves all the families, with number 1 under the order, quote and movement
        // headers. No lock was written, so each read must fail.
        r.ImpostaRiga(celle({{"Utente", "mario"}, {"Anno", "2025"}, {"ORD.", "1"}, {"Prev.", "1"},
                             {"AnnoMov", "2025"}, {"Mov", "1"}}));
        EXPECT_FALSE(c.leggi(r)) << c.messaggio;
        EXPECT_EQ(msg->testi(), QStringList{QString::fromUtf8(c.messaggio)});
    }
}

// Quote and order are both 2025/3, so only the type tells them apart. The quote is the parent, and
// its child order comes from the row's movement cells.
TEST_P(Rilettura, TheQuoteWindowReadsItsQuoteAndItsChildOrderApart)
{
    lock("P", 2025, 3, "mario", "5", "5");
    lock("O", 2025, 3, "mario", "N", "5", "P", 2025, 3);
    RipristinoLock r(Famiglia::Preventivi);
    r.ImpostaRiga(celle({{"Utente", "mario"}, {"Anno", "2025"}, {"Prev.", "3"}, {"FlagStatoPre", "5"},
                         {"AnnoMov", "2025"}, {"Mov", "3"}, {"TipoMov", "O"}, {"FlagStatoMOV", "N"},
                         {"UtenteMov", "mario"}}));
    ASSERT_TRUE(r.LeggiRecLockPre("5"));
    ASSERT_TRUE(r.LeggiRecLockOrd("5"));
    EXPECT_EQ(goRsLock->LeggiCampo(r.msRsLockPadre, QStringLiteral("Tipo")).text(), QStringLiteral("P"));
    EXPECT_EQ(goRsLock->LeggiCampo(r.msRsLockOrd, QStringLiteral("Tipo")).text(), QStringLiteral("O"));
    EXPECT_EQ(r.miAnnoOrd, 2025);
    EXPECT_EQ(r.mlNumOrd, 3);
    // A second call reuses what the first opened.
    const QString chiave = r.msRsLockOrd;
    // With the row gone a fresh read would fail, so a true answer with the same key shows that the
    // table was not searched again. After a failed read, by contrast, the next call does search
    // again.
    sql("DELETE FROM LockGest WHERE Tipo = 'O'");
    EXPECT_TRUE(r.LeggiRecLockOrd("5"));
    EXPECT_EQ(r.msRsLockOrd, chiave);
}

// The numbers differ on purpose: the row lists note 8, the movement is 9, and both have order 4 as
// parent. A search by the row's own number could not give 9.
TEST_P(Rilettura, TheRunsMovementIsFoundUnderItsOrder)
{
    lock("O", 2025, 4, "mario", "0", "3");
    lock("D", 2025, 8, "mario", "1", "3", "O", 2025, 4);
    lock("M", 2025, 9, "mario", "3", "3", "O", 2025, 4);
    RipristinoLock r(Famiglia::Vendite);
    // The row lists the delivery note; the movement is found by its parent.
    r.ImpostaRiga(celle({{"Utente", "mario"}, {"Anno", "2025"}, {"ORD.", "4"}, {"FlagStatoORD", "0"},
                         {"AnnoMov", "2025"}, {"Mov", "8"}, {"TipoMov", "D"}, {"FlagStatoMOV", "1"},
                         {"UtenteMov", "mario"}}));
    ASSERT_TRUE(r.LeggiRecLockOrd("3"));
    ASSERT_TRUE(r.LeggiRecLockMMagRie("3"));
    EXPECT_EQ(goRsLock->LeggiCampo(r.msRsLockMovRie, QStringLiteral("NumReg")).toLong(), 9);
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so without this line none of the
// tests above would run.
ORV_SU_OGNI_MOTORE(Rilettura);

}  // namespace
