// The progress controller on the processing window: text, count, total and bar; the options
// the runs pass; the end unloads the shared window; a run without a window only counts.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "platform/ui/caratteri.h"
#include "startup/avanz_elab.h"
#include "startup/frm_in_elab.h"
#include "startup/schermo_prova.h"

namespace {
TEST(AvanzElab, AvviaConFrmAvanzaTermina)
{
    SchermoProva schermo;
    AvanzElab a;
    a.AvviaConFrm(FrmInElab::istanza(), 40, QStringLiteral("Aggiornamento movimenti in corso: Righe di dettaglio"), 0,
                  true, true, 16, QStringLiteral(" Aggiornamento Movimenti"), 2, true);
    FrmInElab *f = FrmInElab::istanzaSeCaricata();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->PicMsgElab->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral(" Aggiornamento Movimenti"));
    EXPECT_EQ(f->LabMsgElab->font().pointSizeF(), Caratteri::font(16).pointSizeF());  // the stand-in of size 16
    // Centred on the 1024 x 768 screen.
    EXPECT_NEAR(f->frameGeometry().center().x(), 512, 2);

    a.ImpostaTesto(QStringLiteral("Riga\r\nDati bloccati tentativo n. 3"));
    a.Avanza(7, Variant::missing(), true);
    EXPECT_EQ(f->LabMsgElab->text(), QStringLiteral("Riga\nDati bloccati tentativo n. 3"));
    EXPECT_EQ(f->LabFatti->text(), QStringLiteral("7"));
    EXPECT_EQ(f->labDaFare->text(), QStringLiteral("40"));
    EXPECT_EQ(f->proDaFare->maximum(), 40);
    EXPECT_EQ(f->proDaFare->value(), 7);

    a.Avanza(8, QStringLiteral("Chiusura fatture o bolle"), true);
    EXPECT_EQ(f->LabMsgElab->text(), QStringLiteral("Chiusura fatture o bolle"));

    EXPECT_TRUE(a.Termina(true));
    EXPECT_FALSE(FrmInElab::caricata());
}

TEST(AvanzElab, OpzioniNascondonoConteggioEBarra_ImpostaMax)
{
    SchermoProva schermo;
    AvanzElab a;
    FrmInElab *f = a.ImpostaFrm(FrmInElab::istanza());
    a.Avvia(0, QStringLiteral("Cancellazione Ordini"), 0, 0, 0, 24, QStringLiteral("Cancellazione"), 2, true);
    a.ImpostaOpzioni(false, false, 16);
    a.Avanza(0, QStringLiteral("Cancellazione Ordini in corso"), true);
    EXPECT_FALSE(f->LabFatti->isVisible());
    EXPECT_FALSE(f->LabDi->isVisible());
    EXPECT_FALSE(f->proDaFare->isVisible());
    EXPECT_EQ(f->LabMsgElab->font().pointSizeF(), Caratteri::font(16).pointSizeF());  // the stand-in of size 16

    a.ImpostaOpzioni(false, true, 16);
    a.ImpostaMax(2 * 5 + 3, 0);
    a.Avanza(4, Variant::missing(), true);
    EXPECT_TRUE(f->proDaFare->isVisible());
    EXPECT_EQ(f->proDaFare->maximum(), 13);
    EXPECT_EQ(f->proDaFare->value(), 4);
    a.Termina(true);
    EXPECT_FALSE(FrmInElab::caricata());
}

TEST(AvanzElab, FinestraScaricataTornaComeNuova)
{
    SchermoProva schermo;
    FrmInElab::liberaRiserva();
    FrmInElab *nuova = FrmInElab::istanza();
    const QString titolo = nuova->windowTitle();
    const QFont font = nuova->LabMsgElab->font();
    const QPoint pos = nuova->pos();
    FrmInElab::scaricaSeCaricata();

    AvanzElab a;
    a.AvviaConFrm(FrmInElab::istanza(), 9, QStringLiteral("Cancellazione Ordini"), 0, 0, 0, 24,
                  QStringLiteral(" Cancellazione"), 2, true);
    a.Avanza(5, Variant::missing(), true);
    a.Termina(true);
    ASSERT_FALSE(FrmInElab::caricata());

    // The next use sees the window as it was built, whatever the last run set.
    FrmInElab *f = FrmInElab::istanza();
    EXPECT_TRUE(FrmInElab::caricata());
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->PicMsgElab->isVisibleTo(f));
    EXPECT_EQ(f->windowTitle(), titolo);
    EXPECT_EQ(f->LabMsgElab->font(), font);
    EXPECT_EQ(f->pos(), pos);
    EXPECT_EQ(f->LabMsgElab->text(), QStringLiteral("in Elaborazione"));
    EXPECT_EQ(f->LabFatti->text(), QStringLiteral("1"));
    EXPECT_EQ(f->labDaFare->text(), QStringLiteral("999999"));
    for (QWidget *w : {static_cast<QWidget *>(f->LabFatti), static_cast<QWidget *>(f->LabDi),
                       static_cast<QWidget *>(f->labDaFare), static_cast<QWidget *>(f->proDaFare)})
        EXPECT_TRUE(w->isVisibleTo(f->PicMsgElab)) << w->objectName().toStdString();
    EXPECT_EQ(f->proDaFare->maximum(), 100);
    EXPECT_EQ(f->proDaFare->value(), -1);
    FrmInElab::scaricaSeCaricata();
    FrmInElab::liberaRiserva();
}

TEST(AvanzElab, PosizioniFitteMostrateAlPiuTardiCogliEventi)
{
    SchermoProva schermo;
    FrmInElab::liberaRiserva();
    AvanzElab a;
    a.AvviaConFrm(FrmInElab::istanza(), 100, QStringLiteral("Righe"), 0, true, true, 16, QStringLiteral(" Righe"), 2,
                  true);
    FrmInElab *f = FrmInElab::istanzaSeCaricata();
    ASSERT_NE(f, nullptr);
    {
        // Inside a transaction no events run: the controller knows every position, the window
        // the first one at once.
        EventiSospesi sospesi;
        for (long i = 1; i <= 60; ++i)
            a.Avanza(i, QStringLiteral("Righe"), true);
        EXPECT_EQ(a.posizione(), 60);
        a.Avanza(61, QStringLiteral("Righe, tentativo n. 2"), true);
        // A new text is shown at once, with the position.
        EXPECT_EQ(f->LabMsgElab->text(), QStringLiteral("Righe, tentativo n. 2"));
        EXPECT_EQ(f->LabFatti->text(), QStringLiteral("61"));
        for (long i = 62; i <= 70; ++i)
            a.Avanza(i, QStringLiteral("Righe, tentativo n. 2"), false);
    }
    // Whatever was put off is there by the time the window can be painted.
    QApplication::processEvents();
    EXPECT_EQ(f->LabFatti->text(), QStringLiteral("70"));
    EXPECT_EQ(f->proDaFare->value(), 70);
    // The last position at once.
    a.Avanza(100, Variant::missing(), false);
    EXPECT_EQ(f->LabFatti->text(), QStringLiteral("100"));
    EXPECT_EQ(f->proDaFare->value(), 100);

    // A position still put off when the window is unloaded does not follow it to its next use.
    a.AvviaConFrm(FrmInElab::istanza(), 100, QStringLiteral("Righe"), 0, true, true, 16, QStringLiteral(" Righe"), 2,
                  true);
    {
        EventiSospesi sospesi;
        a.Avanza(1, Variant::missing(), true);
        a.Avanza(2, Variant::missing(), true);
        a.Termina(true);
    }
    QApplication::processEvents();
    FrmInElab *dopo = FrmInElab::istanza();
    EXPECT_EQ(dopo->LabFatti->text(), QStringLiteral("1"));
    EXPECT_EQ(dopo->proDaFare->value(), -1);
    FrmInElab::scaricaSeCaricata();
    FrmInElab::liberaRiserva();
}

TEST(AvanzElab, SenzaFinestraContaSoltanto)
{
    AvanzElab a;
    a.Avvia(10, QStringLiteral("Aggiornamento valori scarico"), 0, true, true, Variant::missing(),
            QStringLiteral("Aggiornamento valori scarico"), 2, true);
    a.Avanza(3, Variant::missing(), false);
    EXPECT_EQ(a.posizione(), 3);
    EXPECT_FALSE(FrmInElab::caricata());
    a.Termina(true);
    EXPECT_FALSE(a.attivo());
}
}  // namespace
