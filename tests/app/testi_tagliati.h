// Whether each text of a window is shown whole: every label, button, option, frame title, the
// headers and cells of a list's visible columns, and the window's own caption is measured in
// the control's font against the room the control gives it. Text boxes are left out (their
// contents scroll).
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QWidget>

#include "platform/ui/controlli.h"
#include "startup/frm_msg_com.h"

namespace TestiTagliati {

// Builds one report line from the window's name, the control's name, the text, the measure taken,
// the size needed and the size there is, such as frmX.lblY "Totale": larghezza 52.3 > 48.0. The
// checks below call it once a text has failed, so the first number is the larger one.
inline QString descrivi(const QWidget *w, const QString &testo, double serve, double c, const char *misura)
{
    return QStringLiteral("%1.%2 \"%3\": %4 %5 > %6")
        .arg(w->window()->objectName(), w->objectName(), testo, QLatin1String(misura))
        .arg(serve, 0, 'f', 1)
        .arg(c, 0, 'f', 1);
}

// A label that wraps is checked word by word and then for total height; one that does not is
// checked for its widest line and the height of its lines. One label can add several entries to
// tagli.
inline void etichetta(const QLabel *l, QStringList &tagli)
{
    if (!l->pixmap().isNull() || l->text().isEmpty())
        return;
    // CR LF becomes a plain newline, so that no carriage return is left at the end of a line to be
    // measured with it.
    const QString testo = QString(l->text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QFontMetricsF fm(l->font());
    if (l->wordWrap()) {
        // Wrapping breaks between words, so a single word wider than the label would still be cut.
        // The half pixel absorbs fractional font widths against whole pixel sizes: in a room of
        // 80, a word of 80.4 passes and one of 80.6 is reported.
        for (const QString &parola : testo.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(parola) > r.width() + 0.5)
                tagli << descrivi(l, parola, fm.horizontalAdvance(parola), r.width(), "larghezza");
        // QLabel's answer already includes its margins, so it takes the full width and is compared
        // with the full height, not with r.
        const int h = l->heightForWidth(l->width());
        if (h > l->height())
            tagli << descrivi(l, testo, h, l->height(), "altezza");
        return;
    }
    const QStringList righe = testo.split(QLatin1Char('\n'));
    double larga = 0;
    for (const QString &r1 : righe)
        larga = std::max(larga, fm.horizontalAdvance(r1));
    // Line spacing counts only between lines: with a font height of 15 and a spacing of 16, three
    // lines need 15 + 2 * 16 = 47.
    const double alta = fm.height() + (righe.size() - 1) * fm.lineSpacing();
    if (larga > r.width() + 0.5)
        tagli << descrivi(l, testo, larga, r.width(), "larghezza");
    if (alta > r.height() + 0.5)
        tagli << descrivi(l, testo, alta, r.height(), "altezza");
}

// Width is checked against the room the caption has within the button, height against the whole
// button.
inline void pulsante(const QAbstractButton *b, QStringList &tagli)
{
    const QString testo = Controlli::testoVisibile(b->text());
    if (testo.isEmpty())
        return;
    const QFontMetricsF fm(b->font());
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = testo;
    QRect r;
    // For options and check boxes the style gives the room left beside the indicator, which the
    // caption cannot use.
    if (qobject_cast<const QRadioButton *>(b))
        r = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    else if (qobject_cast<const QCheckBox *>(b))
        r = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    else {
        // The caption may run into the margins but not under the bevel.
        const int bordo = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        r = b->rect().adjusted(bordo, bordo, -bordo, -bordo);
    }
    if (fm.horizontalAdvance(testo) > r.width() + 0.5)
        tagli << descrivi(b, testo, fm.horizontalAdvance(testo), r.width(), "larghezza");
    if (fm.height() > b->height() + 0.5)
        tagli << descrivi(b, testo, fm.height(), b->height(), "altezza");
}

// The style lays out the title, and its right edge is compared with the frame's. These are
// positions, not widths: in a frame 100 wide the last pixel is 99, so a title ending at 99 passes
// and one ending at 100 is reported.
inline void cornice(const QGroupBox *g, QStringList &tagli)
{
    if (g->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opt.lineWidth = 1;
    const QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    if (r.right() > g->rect().right())
        tagli << descrivi(g, g->title(), r.right(), g->rect().right(), "fine");
}

// A list's visible columns: each header and each cell within its column's width.
inline void griglia(const QTableWidget *t, QStringList &tagli)
{
    const QHeaderView *h = t->horizontalHeader();
    for (int c = 0; c < t->columnCount(); ++c) {
        if (t->isColumnHidden(c))
            continue;
        const QTableWidgetItem *testa = t->horizontalHeaderItem(c);
        const int larga = t->columnWidth(c);
        // The size hint counts the style's margins around the caption as well as the text. A
        // hidden header row has no caption to cut.
        if (testa && h->isVisible() && h->sectionSizeHint(c) > larga)
            tagli << descrivi(t, testa->text(), h->sectionSizeHint(c), larga, "intestazione");
        for (int r = 0; r < t->rowCount(); ++r) {
            const QTableWidgetItem *v = t->item(r, c);
            if (!v || v->text().isEmpty())
                continue;
            // The hint comes from the cell's delegate and includes its margins, so it compares
            // with the full column width. Rows scrolled out of sight are measured too.
            const int serve = t->sizeHintForIndex(t->model()->index(r, c)).width();
            if (serve > larga)
                tagli << descrivi(t, v->text(), serve, larga, "cella");
        }
    }
}

// The texts of the window (and of its controls) that are cut.
inline QStringList di(const QWidget *finestra)
{
    QStringList tagli;
    // A frameless window has no title bar, so its caption is not measured.
    if (!(finestra->windowFlags() & Qt::FramelessWindowHint)) {
        const int serve = FrmMsgCom::larghezzaTitolo(finestra->windowTitle());
        if (serve > finestra->frameGeometry().width())
            tagli << descrivi(finestra, finestra->windowTitle(), serve, finestra->frameGeometry().width(), "titolo");
    }
    for (QWidget *w : Controlli::elenco(finestra)) {
        if (w->width() <= 0 || w->height() <= 0)
            continue;
        // Option buttons and check boxes are abstract buttons too and go to pulsante, which tells
        // them apart. A control of none of these four types passes unmeasured.
        if (auto *l = qobject_cast<const QLabel *>(w))
            etichetta(l, tagli);
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            pulsante(b, tagli);
        else if (auto *g = qobject_cast<const QGroupBox *>(w))
            cornice(g, tagli);
        else if (auto *t = qobject_cast<const QTableWidget *>(w))
            griglia(t, tagli);
    }
    return tagli;
}

}  // namespace TestiTagliati
