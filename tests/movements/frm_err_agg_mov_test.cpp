// The row statements of a movement and the posting error window.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "fixture_mov.h"
#include "movements/frm_err_agg_mov.h"
#include "platform/ui/puntatore.h"

namespace {

// An empty subclass gives these tests a suite of their own on top of the common company data.
class RigheMov : public FixtureMov {};
ORV_SU_OGNI_MOTORE(RigheMov);

TEST_P(RigheMov, LevelStatementTakesOnlyTheListColumnsTheDetailTableHas)
{
    // This table lacks ListDaAgg and ListDaAggClie, so a statement naming them would fail when it
    // is opened below.
    esegui(QStringLiteral("CREATE TABLE DettSenzaListini (Anno INTEGER, NumReg INTEGER, RigLiv INTEGER, Articolo VARCHAR(30))"));
    // The kind is given in lower case on purpose: "l" must be accepted like "L", and further down
    // "d" must give the detail statement.
    const QString senza = PrepSqlRigheMov(2024, 7, QStringLiteral("l"), QStringLiteral("DettSenzaListini"),
                                          QStringLiteral("MovMagLiv")).text();
    EXPECT_FALSE(senza.contains(QStringLiteral("ListDaAgg")));
    const QString con = PrepSqlRigheMov(2024, 7, QStringLiteral("x"), QStringLiteral("MovMagDett"),
                                        QStringLiteral("MovMagLiv")).text();
    EXPECT_TRUE(con.contains(QStringLiteral("MovMagDett.ListDaAgg, MovMagDett.ListDaAggClie")));
    EXPECT_TRUE(PrepSqlRigheMov(2024, 7, QStringLiteral("d"), QStringLiteral("MovMagDett"), QStringLiteral("MovMagLiv"))
                    .text()
                    .startsWith(QStringLiteral("Select MovMagDett.*, Articoli.LivGruppo1")));
    // Both statements run, and the empty destination has no row.
    scDbRs rs;
    for (const QString &sql : {senza, con, PrepSqlVuotoMov(QStringLiteral("D"), QStringLiteral("MovMagDett"), QStringLiteral("MovMagLiv"))}) {
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql);
        EXPECT_TRUE(rs.RsVuoto(k)) << sql.toStdString();
    }
    // A blank key asks for the header to be opened. Movement 7 does not exist, yet the call
    // returns 0 and fills in a key.
    QString kTes = QStringLiteral("  ");
    EXPECT_EQ(ApriTestMov(2024, 7, rs, kTes).toLong(), 0);
    EXPECT_FALSE(kTes.trimmed().isEmpty());
    // A key that is already filled is taken as open and comes back untouched.
    QString kAltra = QStringLiteral("non aperta");
    EXPECT_EQ(ApriTestMov(2024, 7, rs, kAltra).toLong(), 0);
    EXPECT_EQ(kAltra, QStringLiteral("non aperta"));
}

TEST_P(RigheMov, ErrorWindowShowsTheHeaderAndTheRowAndGoesOnWithProsegui)
{
    causale(Causale{QStringLiteral("CA")});
    testata(3, QStringLiteral("CA"), VbDate::fromYmd(2024, 3, 1));
    // The exchange of 1.5 would show if the amount were converted, yet 1.000,25 is expected, the
    // row's value as stored.
    esegui(QStringLiteral("UPDATE MovMagTes SET Cambio = 1.5"));
    RigaMov r;
    r.qta = 1234.5;
    r.valEuro = 1000.25;
    rigaApp(3, r);
    scDbRs rs;
    QString kTes;
    ApriTestMov(2024, 3, rs, kTes);
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                PrepSqlRigheMov(2024, 3, QStringLiteral("D"), QStringLiteral("MovMagDettApp"),
                                                QStringLiteral("MovMagLivApp")).text());
    // Replaces the fixture's collecting handler with the real window, so errori stays empty in
    // this test.
    impostaGestoreErrAggMov(&FrmErrAggMov::mostra);
    // The hourglass is set beforehand so that the test can see it give way to the normal pointer
    // and then come back.
    Puntatore::imposta(Puntatore::Clessidra);
    int durante = -1;
    QString numero, qta, importo, messaggio;
    // The timer is queued before the window opens and fires inside its event loop. MostraErrAggMov
    // returns only after the click on comPresegui, so the texts are copied out here, while the
    // window still exists.
    QTimer::singleShot(0, [&] {
        FrmErrAggMov *f = FrmErrAggMov::corrente();
        ASSERT_NE(f, nullptr);
        durante = Puntatore::corrente();
        numero = f->Lab(10)->text();
        qta = f->Lab(100)->text();
        importo = f->Lab(120)->text();
        messaggio = f->LabMsgErr->text();
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Errore durante l'Aggiornamento"));
        f->comPresegui->click();
    });
    MostraErrAggMov(Variant(QStringLiteral("Errore (3146) guasto")), Variant(QStringLiteral("Errore durante l'Aggiornamento")),
                    rs, kTes, k, QStringLiteral("MovMagDett"));
    EXPECT_EQ(durante, Puntatore::Predefinito);
    EXPECT_EQ(Puntatore::corrente(), Puntatore::Clessidra);
    // The pointer is shared by the whole process, so it is put back for the tests that follow.
    Puntatore::imposta(Puntatore::Predefinito);
    EXPECT_EQ(numero, QStringLiteral("3"));
    // Numbers are expected in Italian form, with a point for thousands and a comma for decimals:
    // 1234.5 with three decimals reads 1.234,500.
    EXPECT_EQ(qta, QStringLiteral("1.234,500"));
    EXPECT_EQ(importo, QStringLiteral("1.000,25"));
    EXPECT_EQ(messaggio, QStringLiteral("Errore (3146) guasto"));
}

}  // namespace
