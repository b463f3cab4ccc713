// The lookup window: the user searches and picks a code, or closes it; an automatic lookup that
// finds nothing returns at once.
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "support/archivio_aiuto.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/ui/controlli.h"

using ::testing::Values;

// Ricerca doesn't return while its modal window is open, so a test can't act on the window after
// the call. It queues its action with allApertura first, then calls Ricerca.
class Ricerca : public ArchivioAiuto {
protected:
    // Acts on the lookup window as soon as it is shown.
    void allApertura(std::function<void(FrmAiuto &)> azione)
    {
        // A zero timer fires once an event loop runs, which here is the loop of the modal window.
        // The action is captured by value because allApertura has returned by then.
        QTimer::singleShot(0, [this, azione] {
            auto *f = qobject_cast<FrmAiuto *>(QApplication::activeModalWidget());
            if (!f) {
                ADD_FAILURE() << "the lookup window is not open";
                lib->FrmAiuto()->HideFrm();
                return;
            }
            // Set from inside the window's loop, so it tells a test that the window really opened
            // and not just that Ricerca returned.
            mostrata = true;
            azione(*f);
        });
    }
    bool mostrata = false;
};

TEST_P(Ricerca, SceglieUnCodice)
{
    codice->setText(QStringLiteral("0"));
    QStringList viste;
    allApertura([&](FrmAiuto &f) {
        for (int r = 0; r < f.righe(); ++r)
            viste << f.findChild<QTableWidget *>(QStringLiteral("griCodici"))->item(r, 0)->text();
        auto *griglia = f.findChild<QTableWidget *>(QStringLiteral("griCodici"));
        // Rows count from 0, so this selects the second one, code 02.
        griglia->setCurrentCell(1, 0);
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("ComScegli")), Qt::LeftButton);
    });
    int scelto = -1;
    // A colour set just for this test, so that the final check can tell a field filled by a choice
    // from one in the usual colour.
    lib->Impostazioni().olColBackOk = 0x00FFFF;
    // The typed text is "0": it matches 01 and 02 at the start, while code 10 of the same archive
    // merely contains it and must stay out of the list.
    const Variant r = lib->Ricerca(QStringLiteral("Magazzino"), codice.get(), descrizione.get(), 113, nullptr,
                                   Variant::missing(), scelto, Variant(int16_t(0)), QStringLiteral("Indirizzo"), QString());
    EXPECT_TRUE(mostrata);
    EXPECT_EQ(viste, (QStringList{QStringLiteral("01"), QStringLiteral("02")})) << "F2: codes beginning with the text";
    EXPECT_EQ(r.toLong(), 0);
    EXPECT_EQ(scelto, 1);
    EXPECT_EQ(codice->text(), QStringLiteral("02"));
    EXPECT_EQ(descrizione->text(), QStringLiteral("Deposito Nord"));
    EXPECT_EQ(*Controlli::coloreSfondo(codice.get()), 0x00FFFF);
}

TEST_P(Ricerca, CercaPerDescrizioneEFiltro)
{
    codice->setText(QStringLiteral("NORD"));
    // Starts at -1 so that a window that never opened can't pass for an empty list.
    int righe = -1;
    QStringList intestazioni;
    allApertura([&](FrmAiuto &f) {
        righe = f.righe();
        auto *g = f.findChild<QTableWidget *>(QStringLiteral("griCodici"));
        for (int c = 0; c < g->columnCount(); ++c)
            intestazioni << g->horizontalHeaderItem(c)->text();
        f.ButtonComando(QStringLiteral("Annulla"));
    });
    int scelto = -1;
    // The typed NORD finds "Deposito Nord", so case doesn't matter. The code and description
    // columns come first in the grid, followed by those of the requested extra columns that the
    // table has.
    lib->Ricerca(QStringLiteral("Magazzino"), codice.get(), descrizione.get(), 114, nullptr, Variant::missing(), scelto,
                 Variant(int16_t(0)), QStringLiteral("Indirizzo, Segreto, (SELECT 1)"), QStringLiteral("Magazzino <> '01'"));
    EXPECT_EQ(righe, 1) << "F3: descriptions holding the text";
    EXPECT_EQ(intestazioni, (QStringList{QStringLiteral("Magazzino"), QStringLiteral("Descrizione"),
                                         QStringLiteral("Indirizzo")}))
        << "columns the table lacks are left out";
    EXPECT_EQ(scelto, 0);
    EXPECT_EQ(codice->text(), QStringLiteral("NORD")) << "nothing chosen: the field keeps its text";
}

TEST_P(Ricerca, SenzaRigheTornaSubito)
{
    codice->setText(QStringLiteral("ZZ"));
    // With this option set, a search without rows returns 1 and shows no window. No action is
    // queued here, so a window that did open would leave the test waiting for someone to close it.
    lib->Opzioni().ovLeggiPar(QStringLiteral("RetZeroRec"), Variant(int16_t(1)));
    int scelto = -1;
    const Variant r = lib->Ricerca(QStringLiteral("Magazzino"), codice.get(), descrizione.get(), 113, nullptr,
                                   Variant::missing(), scelto, Variant(int16_t(0)), QString(), QString());
    EXPECT_EQ(r.toLong(), 1);
    EXPECT_EQ(scelto, 0);
    EXPECT_FALSE(lib->FrmAiuto()->isVisible());
}

TEST_P(Ricerca, IlTastoMenuAvvisaIlProgramma)
{
    int avvisi = 0;
    QObject::connect(lib->Eventi(), &EventiAiuto::ClsMainMenuFrm, [&] { ++avvisi; });
    allApertura([&](FrmAiuto &f) {
        // This click is the sole action queued, so the menu button must both send the signal and
        // end the window; scelto stays 0 because no code was picked.
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("ComMenu")), Qt::LeftButton);
    });
    int scelto = -1;
    lib->Ricerca(QStringLiteral("Magazzino"), codice.get(), descrizione.get(), 115, nullptr, Variant::missing(), scelto,
                 Variant(int16_t(0)), QString(), QString());
    EXPECT_EQ(avvisi, 1);
    EXPECT_EQ(scelto, 0);
}

ORV_SU_OGNI_MOTORE(Ricerca);
