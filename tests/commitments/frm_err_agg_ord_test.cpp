// The order posting error window: the order, its customer and the row, and "Prosegui".
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "commitments/frm_err_agg_ord.h"
#include "fixture_ordini.h"
#include "platform/ui/puntatore.h"

namespace {

// Shows the posting error window twice for one order, on SQLite only, and checks the texts it
// displays and the mouse pointer around it. The window blocks its caller, so a zero-delay timer
// queued beforehand reads the labels and presses the button from within the window's own event
// loop. The second pass repeats this after the header has gained a customer account.
class ErrAggOrd : public Ordini {};
INSTANTIATE_TEST_SUITE_P(Motori, ErrAggOrd, ::testing::Values(Motore::Sqlite), nomeMotoreProva);

}  // namespace

TEST_P(ErrAggOrd, MostraOrdineClienteERigaEProsegue)
{
    // Gives the quantity label its two decimals, "1.234,50"; the fixture's SetUp does not set this
    // one.
    giNumDecQta = 2;
    testata(7);
    esegui(QStringLiteral("UPDATE OrdVenTest SET Listino = 'L1', Moneta = 'Euro', Cambio = 1.5, RagSocCli = 'Rossi'"));
    riga(QStringLiteral("OrdVenDett"), 7, 1, QStringLiteral("VITE"), 1234.5, 0, 100000, 51.65);
    scDbRs rs;
    QString tes;
    ASSERT_EQ(ApriTestOrd(2024, 7, rs, tes), 0);
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                PrepSqlRigheOrd(2024, 7, QStringLiteral("D"), gsTabDett, gsTabLiv));
    impostaGestoreErrAggOrd(&FrmErrAggOrd::mostra);
    // Set to the hourglass so the test can tell the window's own pointer from the one it must
    // restore.
    Puntatore::imposta(Puntatore::Clessidra);
    QStringList visti;
    int durante = -1;
    const auto premi = [&] {
        FrmErrAggOrd *f = FrmErrAggOrd::corrente();
        ASSERT_NE(f, nullptr);
        // Read before the click, because closing the window puts the caller's pointer back.
        durante = Puntatore::corrente();
        visti << f->windowTitle() << f->labErrore->text() << f->LabMsgErr->text();
        for (int i : {10, 30, 60, 70, 90, 100, 150})
            visti << f->Lab(i)->text();
        f->comPresegui->click();
    };
    QTimer::singleShot(0, premi);
    MostraErrAggOrd(QStringLiteral("Errore (3260) bloccato"), QStringLiteral("Errore durante l'Aggiornamento"), rs, tes,
                    k, gsTabDett);
    // The order is in Euro, so the last label shows 51.65 and not the 100000 Lira.
    EXPECT_EQ(visti, (QStringList{QStringLiteral("Errore durante l'Aggiornamento"),
                                  QStringLiteral("Errore durante l'Aggiornamento"), QStringLiteral("Errore (3260) bloccato"),
                                  QStringLiteral("7"), QStringLiteral("Rossi"), QStringLiteral("L1"),
                                  QStringLiteral("Euro"), QStringLiteral("VITE"), QStringLiteral("1.234,50"),
                                  QStringLiteral("51,65")}));
    EXPECT_EQ(durante, Puntatore::Predefinito);
    EXPECT_EQ(Puntatore::corrente(), Puntatore::Clessidra) << "the pointer is given back";

    // With an account the customer field is the account, each part followed by "/".
    esegui(QStringLiteral("UPDATE OrdVenTest SET GruppoCli = '01', MastroCli = '02', ContoCli = '0003'"));
    // The header is opened again so the window reads the account just written; the row recordset k
    // did not change and is reused.
    rs.ChiudiRs(tes);
    tes.clear();
    ApriTestOrd(2024, 7, rs, tes);
    // premi appends, so without this visti[4] would still be "Rossi" from the first window.
    visti.clear();
    QTimer::singleShot(0, premi);
    MostraErrAggOrd(QStringLiteral("x"), QStringLiteral("Errore durante il Disaggiornamento"), rs, tes, k, gsTabDett);
    ASSERT_GE(visti.size(), 5);
    EXPECT_EQ(visti[4], QStringLiteral("01/02/0003/"));
    // Handler and pointer are global and would otherwise carry over into later tests.
    impostaGestoreErrAggOrd({});
    Puntatore::imposta(Puntatore::Predefinito);
}
