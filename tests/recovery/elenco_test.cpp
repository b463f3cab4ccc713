// The lock list of the three recovery windows, filled from lock rows of every kind and stage,
// and the empty list's cleanup of the signed-in user's run leftovers.
#include <QLabel>
#include <QPushButton>

#include "fulfilment/frame/appoggio_temp.h"
#include "recovery/ambiente_ripristino.h"
#include "startup/avvio_globali.h"

namespace {

// Checks what the three recovery windows list and what an empty list clears away. The tests insert
// their table rows first, because the window reads them while it opens, and then compare whole
// grid rows as text, row counts or the controls shown. Locks whose run VitaRun::lettore reports as
// alive are left out of the list. When nothing is listed, opening the window also deletes the
// signed-in user's saved parameters, and for sales and quotes his journal, unless one of his runs
// is alive or a lock of such a run remains. LabSvuotato shows that something was cleared.
class ElencoLock : public AmbienteRipristino {
protected:
    // Turns each grid row into one string, so that a single comparison covers the number of rows,
    // their order and their cells. In the expected texts a row without a child lock has no Mov
    // cells at all, rather than empty ones.
    QStringList righe()
    {
        QStringList r;
        for (int i = 0; i < griglia().rowCount(); ++i)
            r << riga(i).join(QLatin1Char('|'));
        return r;
    }
    // isVisible is true only while the window itself is shown, so these are for use after apri.
    // The second form picks one control of several that share a name, such as ComAnnulla 0 and 1.
    bool visibile(const char *nome) { return Controlli::trova(f.get(), QString::fromLatin1(nome))->isVisible(); }
    bool visibile(const char *nome, int i) { return Controlli::trova(f.get(), QString::fromLatin1(nome), i)->isVisible(); }
};

const QString Ora = QStringLiteral("Data e Ora=14/03/2025 12:00:00");

QString r(std::initializer_list<QString> celle) { return QStringList(celle).join(QLatin1Char('|')); }

TEST_P(ElencoLock, SalesWindowListsEachLockWithEachChildAndTheLocksLeftWithoutTheirOrder)
{
    lock("O", 2025, 1, "mario", "5", "O");                      // order editing, no child
    lock("O", 2025, 2, "luigi", "0", "3");                      // a run's order lock ...
    // The last three arguments name the parent lock. Two children under order 2 mean that the
    // order appears twice in the list, once per child.
    lock("D", 2025, 7, "luigi", "1", "3", "O", 2025, 2);        // ... with its delivery note
    lock("M", 2025, 9, "luigi", "3", "3", "O", 2025, 2);        // ... and its counter-sale movement
    lock("O", 2025, 3, "mario", "I", "O");
    lock("F", 2025, 4, "mario", "2", "O", "O", 2025, 3);
    // Since the order has no lock of its own, the row takes its number 40 from the child's parent
    // fields, shows the child's stage in both state columns and has Tipo D instead of O.
    lock("D", 2025, 11, "mario", "0", "3", "O", 2025, 40);      // a manual run's note: no order lock
    lock("P", 2025, 50, "mario", "0", "P");                     // another kind under the same number ...
    // Matching parents by year and number alone would find the quote lock 50 and drop this
    // movement from the list.
    lock("M", 2025, 12, "mario", "3", "3", "O", 2025, 50);      // ... is not this movement's order
    lock("O", 2025, 60, "mario", "0", "X");                     // another program's lock
    lock("P", 2025, 61, "mario", "0", "5");                     // the quote window's

    apri(Famiglia::Vendite);
    // Six rows from eleven locks, by user, year and order number: luigi's order 2 twice, then
    // mario's 1, 3, 40 and 50. The children of listed orders have no rows of their own, and the
    // locks of work P, X and 5 do not appear.
    EXPECT_EQ(righe(),
              (QStringList{
                  r({"Utente=luigi", "Anno=2025", "ORD.=2", Ora,
                     "Stato ORD=Evasione ord.: Lock iniziale della testata dell' ordine", "FlagStatoORD=0",
                     "Stato Mov. / DDT / Fatt.=Fine creazione testata DDT inizio creazione dett.", "FlagStatoMOV=1",
                     "Gestione=3", "AnnoMov=2025", "Mov=7", "TipoMov=D", "Tipo=O", "UtenteMov=luigi"}),
                  r({"Utente=luigi", "Anno=2025", "ORD.=2", Ora,
                     "Stato ORD=Evasione ord.: Lock iniziale della testata dell' ordine", "FlagStatoORD=0",
                     "Stato Mov. / DDT / Fatt.=Dettagli in Aggiornamento", "FlagStatoMOV=3", "Gestione=3",
                     "AnnoMov=2025", "Mov=9", "TipoMov=M", "Tipo=O", "UtenteMov=luigi"}),
                  r({"Utente=mario", "Anno=2025", "ORD.=1", Ora, "Stato ORD=Lock iniziale della testata dell'ordine",
                     "FlagStatoORD=5", "Gestione=O", "Tipo=O"}),
                  r({"Utente=mario", "Anno=2025", "ORD.=3", Ora,
                     "Stato ORD=Cambio testata: Dettagli in disaggiornamento", "FlagStatoORD=I",
                     "Stato Mov. / DDT / Fatt.=Calcolo del piede della fattura", "FlagStatoMOV=2", "Gestione=O",
                     "AnnoMov=2025", "Mov=4", "TipoMov=F", "Tipo=O", "UtenteMov=mario"}),
                  r({"Utente=mario", "Anno=2025", "ORD.=40", Ora, "Stato ORD=Inizio creazione testata DDT",
                     "FlagStatoORD=0", "Stato Mov. / DDT / Fatt.=Inizio creazione testata DDT", "FlagStatoMOV=0",
                     "Gestione=3", "AnnoMov=2025", "Mov=11", "TipoMov=D", "Tipo=D", "UtenteMov=mario"}),
                  r({"Utente=mario", "Anno=2025", "ORD.=50", Ora, "Stato ORD=Dettagli in Aggiornamento",
                     "FlagStatoORD=3", "Stato Mov. / DDT / Fatt.=Dettagli in Aggiornamento", "FlagStatoMOV=3",
                     "Gestione=3", "AnnoMov=2025", "Mov=12", "TipoMov=M", "Tipo=M", "UtenteMov=mario"}),
              }));
    // The first row is selected, whole; the codes' columns are hidden.
    EXPECT_EQ(griglia().currentRow(), 0);
    const QStringList intestazioni = IntestazioniElenco(f->config());
    // A width of 0 in LarghezzeElenco is what marks a column as hidden, so headings and widths
    // must keep the same length and order.
    for (int c = 0; c < intestazioni.size(); ++c)
        EXPECT_EQ(griglia().isColumnHidden(c), LarghezzeElenco(f->config()).at(c) == 0) << intestazioni.at(c).toStdString();
    EXPECT_TRUE(visibile("griLock"));
    EXPECT_TRUE(visibile("comOk"));
    EXPECT_FALSE(visibile("ComAnnulla", 1));
}

TEST_P(ElencoLock, QuoteWindowLeavesPurchaseOrdersOutOfItsRunsChildrenButListsThoseLeftAlone)
{
    lock("P", 2025, 1, "mario", "U", "P");
    lock("P", 2025, 2, "mario", "5", "5");
    // Its parent quote 2 is locked, so this one is neither shown as a child nor listed alone;
    // quote 2 shows only sales order 8.
    lock("A", 2025, 30, "mario", "0", "5", "P", 2025, 2);      // purchase order the run is creating
    lock("O", 2025, 8, "mario", "N", "5", "P", 2025, 2);       // sales order the run produced
    lock("P", 2025, 3, "mario", "0", "5");
    // The only child of quote 3 is left out, but quote 3 itself has to stay in the list, with its
    // child cells missing.
    lock("A", 2025, 31, "mario", "0", "5", "P", 2025, 3);
    // No lock for quote 70 exists, so here the purchase order is listed, as Tipo A.
    lock("A", 2025, 32, "mario", "2", "5", "P", 2025, 70);     // a manual run's purchase order
    lock("O", 2025, 1, "mario", "0", "O");                      // the sales window's

    apri(Famiglia::Preventivi);
    EXPECT_EQ(righe(),
              (QStringList{
                  r({"Utente=mario", "Anno=2025", "Prev.=1", Ora, "Stato Preventivo=Creazione testata per duplicazione",
                     "FlagStatoPre=U", "Gestione=P", "Tipo=P"}),
                  r({"Utente=mario", "Anno=2025", "Prev.=2", Ora, "Stato Preventivo=Evas. solo a saldo non aggiornati",
                     "FlagStatoPre=5", "Stato DDT / Fatt. / Ordine=Inizio Creazione acquisti", "FlagStatoMOV=N",
                     "Gestione=5", "AnnoMov=2025", "Mov=8", "TipoMov=O", "Tipo=P", "UtenteMov=mario"}),
                  r({"Utente=mario", "Anno=2025", "Prev.=3", Ora,
                     "Stato Preventivo=Evasione prev.: Lock iniziale della testata del preventivo", "FlagStatoPre=0",
                     "Gestione=5", "Tipo=P"}),
                  r({"Utente=mario", "Anno=2025", "Prev.=70", Ora, "Stato Preventivo=Calcolo del piede della ordine",
                     "FlagStatoPre=2", "Stato DDT / Fatt. / Ordine=Calcolo del piede della ordine", "FlagStatoMOV=2",
                     "Gestione=5", "AnnoMov=2025", "Mov=32", "TipoMov=A", "Tipo=A", "UtenteMov=mario"}),
              }));
    EXPECT_EQ(f->windowTitle().left(f->config().caption.size()), f->config().caption);
}

TEST_P(ElencoLock, PurchaseWindowListsAMovementWhoseOrderLockIsGoneEvenUnderAnotherKindsNumber)
{
    lock("A", 2025, 1, "mario", "0", "A");
    lock("A", 2025, 2, "anna", "0", "6");
    lock("M", 2025, 5, "anna", "3", "6", "A", 2025, 2);
    // Number 60 with type O must not pass for the parent of movements 6 and 7, which name an order
    // of type A.
    lock("O", 2025, 60, "mario", "0", "O");                     // a sales order numbered like the purchase order
    lock("M", 2025, 6, "mario", "0", "6", "A", 2025, 60);
    lock("M", 2025, 7, "mario", "B", "6", "A", 2025, 60);

    apri(Famiglia::Acquisti);
    // The text of a stage depends on the kind of work and on whether the order's lock exists:
    // stage 0 reads as the header's first lock for work A, as the run's first lock for order 2
    // under work 6, and as Creazione file d'appoggio for movement 6, which is left alone.
    EXPECT_EQ(righe(),
              (QStringList{
                  r({"Utente=anna", "Anno=2025", "ORD.=2", Ora,
                     "Stato ORD=Evasione ord.: Lock iniziale della testata dell' ordine", "FlagStatoORD=0",
                     "Stato Mov.=Dettagli in Aggiornamento", "FlagStatoMOV=3", "Gestione=6", "AnnoMov=2025", "Mov=5",
                     "TipoMov=M", "Tipo=A", "UtenteMov=anna"}),
                  r({"Utente=mario", "Anno=2025", "ORD.=1", Ora, "Stato ORD=Lock  iniziale della testata del DDT",
                     "FlagStatoORD=0", "Gestione=A", "Tipo=A"}),
                  r({"Utente=mario", "Anno=2025", "ORD.=60", Ora, "Stato ORD=Creazione file d'appoggio",
                     "FlagStatoORD=0", "Stato Mov.=Creazione file d'appoggio", "FlagStatoMOV=0", "Gestione=6",
                     "AnnoMov=2025", "Mov=6", "TipoMov=M", "Tipo=M", "UtenteMov=mario"}),
                  r({"Utente=mario", "Anno=2025", "ORD.=60", Ora,
                     "Stato ORD=Cancellazione dei dettagli prima di aggiornare con quelli nel file di appoggio",
                     "FlagStatoORD=B",
                     "Stato Mov.=Cancellazione dei dettagli prima di aggiornare con quelli nel file di appoggio",
                     "FlagStatoMOV=B", "Gestione=6", "AnnoMov=2025", "Mov=7", "TipoMov=M", "Tipo=M",
                     "UtenteMov=mario"}),
              }));
}

TEST_P(ElencoLock, TheListsSelfJoinReadsTheChildAsLockGestMov)
{
    lock("O", 2025, 2, "luigi", "0", "3");
    lock("D", 2025, 7, "anna", "1", "3", "O", 2025, 2);
    scDbRs rs;
    // Entry 1 of SqlElencoLock is the query that joins LockGest to itself. Parent and child differ
    // in both stage and owner, so reading a field from the wrong side gives a wrong value rather
    // than one that happens to match.
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), SqlElencoLock(configRipristino(Famiglia::Vendite)).at(1),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    ASSERT_FALSE(rs.RsVuoto(k));
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("LockGest.Stato")).text(), QStringLiteral("0"));
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("LockGestMov.Stato")).text(), QStringLiteral("1"));
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("LockGest.Utente")).text(), QStringLiteral("luigi"));
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("LockGestMov.Utente")).text(), QStringLiteral("anna"));
}

TEST_P(ElencoLock, EachWindowWorksOnItsOwnOrderTablesWhileOpenAndPutsThemBack)
{
    struct Caso {
        Famiglia famiglia;
        const char *tes, *dettApp, *tipoDoc;
    };
    // Quotes work on tables of their own but with document type O, as sales orders do; only
    // purchases use A.
    const Caso casi[] = {{Famiglia::Vendite, "OrdVenTest", "OrdVenDettApp", "O"},
                         {Famiglia::Preventivi, "PreVenTest", "PreVenDettApp", "O"},
                         {Famiglia::Acquisti, "OrdAcqTes", "OrdAcqDettApp", "A"}};
    for (const Caso &c : casi) {
        ImpostaTabelleOrdiniVendita();
        // A name no window sets, so finding it again after Unload proves that the old value was
        // put back and not just the sales default.
        gsTabTes = QStringLiteral("Prima");
        apri(c.famiglia);
        EXPECT_EQ(f->oiLoadOk, 1);
        EXPECT_EQ(gsTabTes, QString::fromLatin1(c.tes));
        EXPECT_EQ(gsTabDettApp, QString::fromLatin1(c.dettApp));
        EXPECT_EQ(gsTipoDoc, QString::fromLatin1(c.tipoDoc));
        ASSERT_TRUE(f->Unload());
        EXPECT_EQ(gsTabTes, QStringLiteral("Prima"));
        EXPECT_EQ(gsTabDettApp, QStringLiteral("OrdVenDettApp"));
        EXPECT_EQ(gsTipoDoc, QStringLiteral("O"));
    }
}

TEST_P(ElencoLock, EmptyListCleansOnlyTheSignedInUsersLeftoversOfItsRuns)
{
    giornale("mario", "EvaOrdEvOr", 1);
    giornale("luigi", "EvaOrdEvOr", 2);
    giornale("mario", "EvaPreEvPr", 3);
    appoggio("mario", "scEvaOrdVen");
    appoggio("luigi", "scEvaOrdVen");
    appoggio("mario", "scEvaPrev");
    // It belongs to work X, so the list stays empty and the clean-up is not held back by it.
    lock("O", 2025, 1, "mario", "0", "X");  // not a lock of the window's work

    apri(Famiglia::Vendite);
    EXPECT_EQ(conta(QStringLiteral("DocDaElab"), QStringLiteral("Utente = 'mario' AND Programma = 'EvaOrdEvOr'")), 0);
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp"), QStringLiteral("Utente = 'mario' AND IdProgramma = 'scEvaOrdVen'")), 0);
    EXPECT_EQ(conta(QStringLiteral("DocDaElab")), 2);
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 2);
    EXPECT_TRUE(visibile("LabNessuno"));
    EXPECT_TRUE(visibile("LabSvuotato"));
    EXPECT_FALSE(visibile("griLock"));
    EXPECT_FALSE(visibile("comOk"));
    EXPECT_FALSE(visibile("ComAnnulla", 0));
    EXPECT_FALSE(visibile("Label1", 0));
    EXPECT_TRUE(visibile("ComAnnulla", 1));
    EXPECT_EQ(f->oiLoadOk, 1);
}

TEST_P(ElencoLock, EmptyListCleansNothingWhileALockOfTheUsersRunsRemains)
{
    struct Caso {
        const char *nome;
        std::function<void()> lockRimasto;
    };
    const Caso casi[] = {
        // A run's lock the list cannot place (no order named).
        {"unplaced", [this] { lock("D", 2025, 9, "mario", "1", "3"); }},
        // A lock whose run is still alive is work in progress: not listed, and its run still
        // needs its parameters.
        {"alive",
         [this] {
             lock("O", 2025, 9, "mario", "0", "3");
             // The lambda declares alive whatever run holds number 9, which keeps the lock out of
             // the list although it matches the window's work.
             VitaRun::lettore = [](const LockDiRun &l) { return l.numReg == 9; };
         }},
    };
    for (const Caso &c : casi) {
        sql("DELETE FROM LockGest");
        sql("DELETE FROM AppoggioTemp");
        sql("DELETE FROM DocDaElab");
        // The reader is shared state and would outlast the case that set it, so a later case's
        // locks could look alive.
        VitaRun::lettore = {};
        giornale("mario", "EvaOrdEvOr", 1);
        appoggio("mario", "scEvaOrdVen");
        c.lockRimasto();
        apri(Famiglia::Vendite);
        EXPECT_EQ(griglia().rowCount(), 0) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("DocDaElab")), 1) << c.nome;
        EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 1) << c.nome;
        // An empty list and a clean-up are reported apart: LabNessuno shows although nothing was
        // cleared.
        EXPECT_FALSE(visibile("LabSvuotato")) << c.nome;
        EXPECT_TRUE(visibile("LabNessuno")) << c.nome;
        f->Unload();
    }
}

// The user's own run, alive but holding no lock at the moment (before its first, between two):
// the parameters it saved, with its journal, are its work in progress. Once the run is gone they
// are leftovers like any other.
TEST_P(ElencoLock, EmptyListLeavesWhatALiveRunOfTheUserSavedEvenBetweenItsLocks)
{
    const struct {
        Famiglia famiglia;
        const char *programma;
        const char *giornale;  // empty: the window keeps no journal
    } casi[] = {{Famiglia::Vendite, "scEvaOrdVen", "EvaOrdEvOr"},
                {Famiglia::Preventivi, "scEvaPrev", "EvaPreEvPr"},
                {Famiglia::Acquisti, "scEvaOrdAcq", ""}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.programma);
        sql("DELETE FROM AppoggioTemp");
        sql("DELETE FROM DocDaElab");
        QString anno = QStringLiteral("2025");
        // Stands for the run being alive. It comes before CreaAppoggioTemp so that the rows are
        // saved as a live run's, and it sits in a unique_ptr so that the run can be ended in the
        // middle of the case.
        auto marca = std::make_unique<MarcaLockRun>(gsNomeConn);
        // Saved as the run saves them, while it lives.
        ASSERT_EQ(CreaAppoggioTemp(QStringLiteral("mario"), QLatin1String(c.programma), {CampoTesto("osAnno", anno)},
                                   ListarColl()),
                  0);
        if (*c.giornale)
            giornale("mario", c.giornale, 1);
        const long righe = conta(QStringLiteral("AppoggioTemp"));
        // osAnno alone is one row; the other is the run's mark, without which the window could not
        // tell these rows from leftovers.
        EXPECT_GE(righe, 2);

        apri(c.famiglia);
        EXPECT_EQ(griglia().rowCount(), 0);
        EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), righe);
        EXPECT_EQ(conta(QStringLiteral("DocDaElab")), *c.giornale ? 1 : 0);
        EXPECT_FALSE(visibile("LabSvuotato"));
        f->Unload();

        // Ends the run and changes nothing else, so the clean-up on the second opening comes from
        // the run being gone.
        marca.reset();
        apri(c.famiglia);
        EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 0);
        EXPECT_EQ(conta(QStringLiteral("DocDaElab")), 0);
        EXPECT_TRUE(visibile("LabSvuotato"));
        f->Unload();
    }
}

// Leftovers of a dead run of the user, and a new run of the user that starts between the window's
// look at them and its clean-up: the new run's rows, its mark first, stay.
TEST_P(ElencoLock, ARunStartedBetweenTheWindowsLookAndItsCleanUpKeepsItsSavedParameters)
{
    const struct {
        Famiglia famiglia;
        const char *programma;
    } casi[] = {{Famiglia::Vendite, "scEvaOrdVen"}, {Famiglia::Preventivi, "scEvaPrev"}, {Famiglia::Acquisti, "scEvaOrdAcq"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.programma);
        sql("DELETE FROM AppoggioTemp");
        appoggio("mario", c.programma);
        std::unique_ptr<MarcaLockRun> marca;
        QString anno = QStringLiteral("2025");
        // The window's first write comes after its look: the run starts there, as it does.
        DbConn.ImpostaRichiamo(gsNomeConn, 1, [&] {
            // Mirrors the start of a run: its mark first, then the old parameters removed, then
            // its own saved. It runs at the window's first write, after the window has already
            // looked at the leftovers of the dead run.
            marca = std::make_unique<MarcaLockRun>(gsNomeConn);
            CancellaAppoggioTemp(QStringLiteral("mario"), QLatin1String(c.programma));
            CreaAppoggioTemp(QStringLiteral("mario"), QLatin1String(c.programma), {CampoTesto("osAnno", anno)},
                             ListarColl());
        });
        apri(c.famiglia);
        // The callback holds references to marca, anno and c, so it has to be removed before this
        // round of the loop ends.
        DbConn.ImpostaRichiamo(gsNomeConn, 0, {});
        ASSERT_TRUE(marca);
        // One row for the mark and one for osAnno. A delete by user and program alone would leave
        // 0.
        EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 2);
        f->Unload();
        marca.reset();
    }
}

TEST_P(ElencoLock, EmptyPurchaseListLooksOnlyAtSavedParameters)
{
    // A sales journal is no concern of the purchase window, which keeps none, so this row neither
    // counts as a leftover nor is deleted.
    giornale("mario", "EvaOrdEvOr", 1);
    apri(Famiglia::Acquisti);
    EXPECT_FALSE(visibile("LabSvuotato"));
    EXPECT_EQ(conta(QStringLiteral("DocDaElab")), 1);
    f->Unload();

    appoggio("mario", "scEvaOrdAcq");
    appoggio("mario", "scEvaOrdVen");
    apri(Famiglia::Acquisti);
    EXPECT_TRUE(visibile("LabSvuotato"));
    // The text names just the parameter table, as there is no journal to clear here.
    EXPECT_EQ(static_cast<QLabel *>(Controlli::trova(f.get(), QStringLiteral("LabSvuotato")))->text(),
              QStringLiteral("Svuotate tabella di appoggio"));
    EXPECT_EQ(conta(QStringLiteral("AppoggioTemp")), 1);
    EXPECT_EQ(conta(QStringLiteral("DocDaElab")), 1);
}

TEST_P(ElencoLock, ALockWhoseRunIsAliveIsNotListed)
{
    lock("O", 2025, 1, "mario", "0", "O");
    lock("O", 2025, 2, "mario", "0", "O");
    // Both number and type are checked, so only order 2 counts as alive; order 1 differs in
    // nothing but its number.
    VitaRun::lettore = [](const LockDiRun &l) { return l.numReg == 2 && l.tipo == QLatin1String("O"); };
    apri(Famiglia::Vendite);
    ASSERT_EQ(griglia().rowCount(), 1);
    EXPECT_EQ(f->celleRiga(0).value(QStringLiteral("ORD.")), QStringLiteral("1"));
}

ORV_SU_OGNI_MOTORE(ElencoLock);

}  // namespace
