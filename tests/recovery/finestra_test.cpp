// The recovery windows as designed: their texts fit their controls, and the menu's hand-over
// names each window with its title.
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "recovery/ambiente_ripristino.h"

namespace {

class FinestraRipristino : public AmbienteRipristino {};

// The room a text takes in a control's font: wrapped at the control's width for a label that
// wraps, on one line otherwise (a button's "&" marks its access key and takes no room).
bool entra(QWidget *w, QString &perche)
{
    QString testo;
    QRect spazio = w->contentsRect();
    int flag = Qt::AlignCenter;
    if (auto *l = qobject_cast<QLabel *>(w)) {
        testo = l->text();
        if (l->wordWrap())
            flag |= Qt::TextWordWrap;
    } else if (auto *b = qobject_cast<QPushButton *>(w)) {
        testo = b->text().remove(QLatin1Char('&'));
        spazio.adjust(6, 2, -6, -2);
    } else {
        return true;
    }
    const QRect serve = QFontMetrics(w->font()).boundingRect(QRect(0, 0, spazio.width(), 10000), flag, testo);
    perche = QStringLiteral("%1: %2x%3 in %4x%5")
                 .arg(w->objectName())
                 .arg(serve.width())
                 .arg(serve.height())
                 .arg(spazio.width())
                 .arg(spazio.height());
    return serve.width() <= spazio.width() && serve.height() <= spazio.height();
}

TEST_P(FinestraRipristino, EveryTextFitsItsControlInBothStates)
{
    for (Famiglia fam : {Famiglia::Vendite, Famiglia::Preventivi, Famiglia::Acquisti}) {
        for (bool vuota : {true, false}) {
            sql("DELETE FROM LockGest");
            if (!vuota)
                lock("O", 2025, 1, "mario", "0", "O");
            appoggio("mario", configRipristino(fam).idAppoggio.toUtf8().constData());
            apri(fam);
            for (QWidget *w : Controlli::elenco(f.get())) {
                QString perche;
                EXPECT_TRUE(entra(w, perche)) << perche.toStdString();
            }
            f->Unload();
        }
    }
}

TEST_P(FinestraRipristino, HandsItselfOverToTheMenuWithItsTitle)
{
    const char *attesi[] = {"PassaAFrm(Gestioni Ordini Vendita Interrotti|frmUnLockOrdVen|K1)",
                            "PassaAFrm(Gestioni Preventivi Interrotti|frmUnLockPrev|K1)",
                            "PassaAFrm(Gestioni Ordini Acquisto Interrotti|frmUnLockOrdAcq|K1)"};
    int i = 0;
    for (Famiglia fam : {Famiglia::Vendite, Famiglia::Preventivi, Famiglia::Acquisti}) {
        menu.chiamate.clear();
        f = std::make_unique<FrmUnLock>(fam);
        f->osKeySec = QStringLiteral("K1");
        f->Load();
        f->PassaA();
        EXPECT_TRUE(menu.chiamate.contains(QString::fromLatin1(attesi[i++]))) << menu.chiamate.join('\n').toStdString();
    }
}

// Each window names the kind of work it recovers in its caption.
TEST_P(FinestraRipristino, EachWindowNamesItsWorkInItsCaption)
{
    const std::pair<Famiglia, const char *> attesi[] = {
        {Famiglia::Vendite, "Ripristino da interruzioni in elaborazione di Ordini di Vendita"},
        {Famiglia::Preventivi, "Ripristino da interruzioni in elaborazione di Preventivi"},
        {Famiglia::Acquisti, "Ripristino da interruzioni in elaborazione di Ordini di Acquisto"}};
    for (const auto &[fam, caption] : attesi) {
        appoggio("mario", configRipristino(fam).idAppoggio.toUtf8().constData());
        apri(fam);
        // The caption, then the company's name.
        EXPECT_EQ(f->windowTitle().section(QStringLiteral(" - "), 0, 0).toStdString(), caption);
        f->Unload();
    }
}

TEST_P(FinestraRipristino, EscClosesTheEmptyWindowAsItsCancelButton)
{
    apri(Famiglia::Acquisti);
    ASSERT_TRUE(Controlli::trova(f.get(), QStringLiteral("ComAnnulla"), 1)->isVisible());
    QWidget *fuoco = f->focusWidget() ? f->focusWidget() : f.get();
    QTest::keyClick(fuoco, Qt::Key_Escape);
    EXPECT_FALSE(f->caricata());
}

TEST_P(FinestraRipristino, TabGoesFromTheListToTheButtonsAndBack)
{
    lock("O", 2025, 1, "mario", "0", "O");
    lock("O", 2025, 2, "mario", "0", "O");
    apri(Famiglia::Vendite);
    QTableWidget *g = f->griLock();
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Tab);
    EXPECT_EQ(f->focusWidget(), Controlli::trova(f.get(), QStringLiteral("comOk")));
    QTest::keyClick(f->focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(f->focusWidget(), g);
    // The arrows still move from row to row.
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 1);
}

ORV_SU_OGNI_MOTORE(FinestraRipristino);

}  // namespace
