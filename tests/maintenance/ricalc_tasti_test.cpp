// The recompute windows while their run works: what the user types or clicks meanwhile reaches
// neither the warehouse field nor a button. A digit typed, Enter, and Alt+A (whose "&Annulla" is
// greyed out while the run works) leave the field as the run found it, and its description
// never turns into "** INESISTENTE **". Outside runs, an Alt+letter whose button is greyed out
// types nothing either.
#include <QLabel>
#include <QTimer>

#include "ambiente_manutenzione.h"
#include "maintenance/frm_ricalc_ord.h"
#include "startup/frm_in_elab.h"

namespace ricalc_tasti_test {

class RicalcTastiTest : public AmbienteManutenzione {
protected:
    std::unique_ptr<FrmRicalcOrd> f;

    void SetUp() override
    {
        AmbienteManutenzione::SetUp();
        if (!db)
            return;
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("N")));
        menu.impostaParam(QStringLiteral("Ditta.InstDiBa"), Variant(QStringLiteral("N")));
        for (const char *s : {
                 "INSERT INTO Magazzini (Magazzino, Descrizione) VALUES ('M1', 'Sede')",
                 "INSERT INTO Articoli (Articolo, ArtMag) VALUES ('A1', 'S')",
                 "INSERT INTO Tabiva (Iva, Aliquota) VALUES ('22', 22)",
                 "INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('IMP', 'S')",
                 "INSERT INTO FattDocumenti (FattDocumento, MagCausale) VALUES ('OC', 'IMP')",
                 "INSERT INTO OrdAcqTes (Anno, NumRif, MagazzDest, FattDocumento, PrezziIvati) "
                 "VALUES (2024, 1, 'M1', 'OC', 'N')",
                 "INSERT INTO OrdAcqDett (Anno, NumRif, RigLiv, Articolo, Qta, QtaEvasa, FatCon, ValLire, ValEuro, Iva) "
                 "VALUES (2024, 1, 1, 'A1', 10, 0, 0, 1000, 10, '22')",
                 "INSERT INTO OrdVenTest (Anno, NumRif, MagazzProv, FattDocumento, PrezziIvati) "
                 "VALUES (2024, 1, 'M1', 'OC', 'N')",
                 "INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, Articolo, Qta, QtaEvasa, FatCon, ValLire, ValEuro, Iva) "
                 "VALUES (2024, 1, 1, 'A1', 10, 0, 0, 1000, 10, '22')",
             })
            sql(s);
    }
    void TearDown() override
    {
        f.reset();
        FrmInElab::scaricaSeCaricata();
        AmbienteManutenzione::TearDown();
    }

    FrmRicalcOrd &apri(bool fornitori)
    {
        f.reset(fornitori ? new FrmRicalcAcq : new FrmRicalcOrd);
        f->Load();
        mostra(f.get());
        EXPECT_EQ(f->oiLoadOk, 1);
        return *f;
    }
};

TEST_P(RicalcTastiTest, KeysTypedWhileTheRunWorksReachNeitherTheWarehouseNorAButton)
{
    for (bool fornitori : {false, true}) {
        SCOPED_TRACE(fornitori);
        msg->azzera();
        FrmRicalcOrd &w = apri(fornitori);
        auto *campo = qobject_cast<QLineEdit *>(Controlli::trova(&w, QStringLiteral("txt"), 20));
        auto *lab = qobject_cast<QLabel *>(Controlli::trova(&w, QStringLiteral("lab"), 20));
        auto *esegui = qobject_cast<QPushButton *>(Controlli::trova(&w, QStringLiteral("ComEsegui")));
        auto *annulla = qobject_cast<QPushButton *>(Controlli::trova(&w, QStringLiteral("comAnnulla")));
        ASSERT_TRUE(campo && lab && esegui && annulla);
        scrivi(&w, 20, QStringLiteral("M1"));
        // Typed the first time the run lets events run: the user at the keyboard while it works.
        bool mentreLavora = false;
        QTimer::singleShot(0, &w, [&] {
            mentreLavora = !esegui->isEnabled() && !annulla->isEnabled();
            QTest::keyClicks(campo, QStringLiteral("7"));
            QTest::keyClick(campo, Qt::Key_Return);
            QTest::keyClick(campo, Qt::Key_A, Qt::AltModifier);
            // A click as the window system delivers it: to the window, at the button's place.
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, annulla->mapTo(&w, annulla->rect().center()));
        });
        esegui->setFocus();
        QTest::mouseClick(esegui, Qt::LeftButton);
        EXPECT_TRUE(mentreLavora) << "the keys came after the run";
        EXPECT_FALSE(w.isVisible()) << "the run did not end the window";
        EXPECT_EQ(campo->text(), QStringLiteral("M1"));
        EXPECT_EQ(lab->text(), QStringLiteral("Sede"));
        EXPECT_TRUE(msg->tuttiITesti().isEmpty()) << msg->tuttiITesti().join(QLatin1Char('\n')).toStdString();
        f.reset();
        FrmInElab::scaricaSeCaricata();
    }
}

TEST_P(RicalcTastiTest, AnAltLetterWhoseButtonIsGreyedOutTypesNothing)
{
    FrmRicalcOrd &w = apri(false);
    auto *campo = qobject_cast<QLineEdit *>(Controlli::trova(&w, QStringLiteral("txt"), 20));
    auto *annulla = qobject_cast<QPushButton *>(Controlli::trova(&w, QStringLiteral("comAnnulla")));
    ASSERT_TRUE(campo && annulla);
    scrivi(&w, 20, QStringLiteral("M1"));
    annulla->setEnabled(false);
    QTest::keyClick(campo, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(campo->text(), QStringLiteral("M1"));
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Motori, RicalcTastiTest, ::testing::Values(Motore::Sqlite, Motore::Postgres),
                         [](const auto &i) { return std::string(nomeMotore(i.param)); });

}  // namespace ricalc_tasti_test
