/*
 * Gives Qt widgets one uniform set of control operations: kind, array name and index, background
 * colour number, tab order, text and selection. tipo() sorts a widget into a kind, from which the
 * colour and tab-stop functions choose what to do, while the text functions cast to the Qt class
 * themselves. elenco() decides which widgets count as a window's controls, so name lookup, colour
 * search and tab order work on the same set. A colour number set by impostaColoreSfondo() is kept
 * in a property of the widget, where coloreSfondo() reads it back.
 */
#include "platform/ui/controlli.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "platform/variant.h"

namespace Controlli {

namespace {
// Dynamic property holding the colour number. The palette holds only the resolved colour, from
// which a system colour's number could not be recovered.
const char *const kProprietaColore = "BackColor";

// Splits "Testo(3)" into "Testo" and "3". The first group is greedy, so only the last pair of
// brackets, at the very end of the name, is taken as the index.
const QRegularExpression &reElemento()
{
    static const QRegularExpression re(QStringLiteral("^(.*)\\((\\d+)\\)$"));
    return re;
}

// Qt paints entry fields and lists with Base and buttons with Button, so a colour put in Window
// would not show on them.
QPalette::ColorRole ruoloSfondo(Tipo t)
{
    switch (t) {
    case Tipo::CasellaTesto:
    case Tipo::Combo:
    case Tipo::Lista:
        return QPalette::Base;
    case Tipo::Pulsante:
        return QPalette::Button;
    default:
        return QPalette::Window;
    }
}
}  // namespace

// The order of the tests matters. A top-level widget is a window whatever its class, and labels,
// text editors and item views all derive from QFrame, so the QFrame test must come after theirs.
Tipo tipo(const QWidget *w)
{
    if (!w)
        return Tipo::Altro;
    if (w->isWindow())
        return Tipo::Finestra;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w))
        return Tipo::CasellaTesto;
    // The kind of a label follows its content: it turns from Etichetta to Immagine once it has a
    // pixmap.
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->pixmap().isNull() ? Tipo::Etichetta : Tipo::Immagine;
    if (qobject_cast<const QRadioButton *>(w))
        return Tipo::Opzione;
    if (qobject_cast<const QCheckBox *>(w))
        return Tipo::Casella;
    if (qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w))
        return Tipo::Pulsante;
    if (qobject_cast<const QGroupBox *>(w))
        return Tipo::Cornice;
    if (qobject_cast<const QComboBox *>(w))
        return Tipo::Combo;
    if (qobject_cast<const QTableView *>(w) || qobject_cast<const QTreeView *>(w))
        return Tipo::Griglia;
    if (qobject_cast<const QListView *>(w))
        return Tipo::Lista;
    if (qobject_cast<const QProgressBar *>(w))
        return Tipo::Avanzamento;
    if (qobject_cast<const QStatusBar *>(w))
        return Tipo::BarraStato;
    if (qobject_cast<const QToolBar *>(w))
        return Tipo::BarraStrumenti;
    if (auto *f = qobject_cast<const QFrame *>(w)) {
        if (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine)
            return Tipo::Linea;
        return Tipo::Riquadro;
    }
    // Only a bare QWidget counts as a container; a subclass not recognised above is Altro.
    if (w->metaObject() == &QWidget::staticMetaObject)
        return Tipo::Riquadro;
    return Tipo::Altro;
}

QString nome(const QWidget *w)
{
    if (!w)
        return {};
    const QString n = w->objectName();
    auto m = reElemento().match(n);
    return m.hasMatch() ? m.captured(1) : n;
}

// Gives -1 for a null widget or a name without an index, so an array element 0 stays distinct from
// a single control.
int indice(const QWidget *w)
{
    if (!w)
        return -1;
    auto m = reElemento().match(w->objectName());
    return m.hasMatch() ? m.captured(2).toInt() : -1;
}

// The inverse of nome() and indice(): "Testo" and 3 give "Testo(3)".
QString nomeElemento(const QString &n, int i) { return QStringLiteral("%1(%2)").arg(n).arg(i); }

bool haNome(const QWidget *w, const QString &nomeCercato) { return testoUguale(nome(w), nomeCercato); }

// The argument must be a top-level widget: the descendants of an inner container have another
// window(), so the result would be empty.
QList<QWidget *> elenco(const QWidget *finestra)
{
    QList<QWidget *> out;
    if (!finestra)
        return out;
    const auto figli = finestra->findChildren<QWidget *>();
    for (QWidget *w : figli) {
        if (w->isWindow())
            continue;
        const QString n = w->objectName();
        // Names beginning with "qt_" are those Qt gives to the inner parts of its own widgets,
        // such as a scroll area's viewport.
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
            continue;
        // Only what belongs to this window, not to a window nested in it.
        if (w->window() != finestra)
            continue;
        out << w;
    }
    return out;
}

// Both name and index must match, so a single control is found with index -1 and "Testo(3)" only
// with "Testo" and 3.
QWidget *trova(const QWidget *finestra, const QString &n, int i)
{
    for (QWidget *w : elenco(finestra))
        if (haNome(w, n) && indice(w) == i)
            return w;
    return nullptr;
}

// Keeps the low 32 bits, so the two ways of writing a system colour compare equal: 2147483663
// (0x8000000F) becomes -2147483633.
int32_t normalizzaColore(long long c) { return static_cast<int32_t>(static_cast<uint32_t>(c)); }

// With the top bit set, the low byte is an index into the system colours, answered from the
// application's palette. Otherwise red is in the low byte: 255 is pure red and 0xFF0000 pure blue.
QColor colore(long long numero)
{
    const uint32_t v = static_cast<uint32_t>(normalizzaColore(numero));
    if (v & 0x80000000u) {
        const QPalette p = QApplication::palette();
        switch (v & 0xFFu) {
        case 0x05:  // window background
            return p.color(QPalette::Base);
        case 0x08:  // window text
            return p.color(QPalette::Text);
        case 0x0F:  // button face
            return p.color(QPalette::Button);
        case 0x12:  // button text
            return p.color(QPalette::ButtonText);
        case 0x0D:  // highlight
            return p.color(QPalette::Highlight);
        default:
            return p.color(QPalette::Window);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

namespace {
// Background number of a control whose colour was never set. An empty result means that the kind
// has no background colour here, and the functions below then neither report nor change one.
std::optional<int32_t> coloreProgetto(Tipo t)
{
    switch (t) {
    case Tipo::CasellaTesto:
    case Tipo::Combo:
    case Tipo::Lista:
        return ColSistemaFinestra;
    case Tipo::Finestra:
    case Tipo::Etichetta:
    case Tipo::Pulsante:
    case Tipo::Opzione:
    case Tipo::Casella:
    case Tipo::Cornice:
    case Tipo::Riquadro:
        return ColSistemaPulsante;
    default:
        return std::nullopt;
    }
}
}  // namespace

// Reports the number, not the colour on screen. A null widget is Altro, so the function returns
// before w is used.
std::optional<int32_t> coloreSfondo(const QWidget *w)
{
    const Tipo t = tipo(w);
    auto progetto = coloreProgetto(t);
    if (!progetto)
        return std::nullopt;
    const QVariant v = w->property(kProprietaColore);
    if (v.isValid())
        return normalizzaColore(v.toLongLong());
    return progetto;
}

bool impostaColoreSfondo(QWidget *w, long long c)
{
    // Kinds without a design colour, and a null widget, are refused before anything is changed.
    const Tipo t = tipo(w);
    if (!coloreProgetto(t))
        return false;
    const int32_t n = normalizzaColore(c);
    w->setProperty(kProprietaColore, QVariant::fromValue<qlonglong>(n));
    QPalette p = w->palette();
    p.setColor(ruoloSfondo(t), colore(n));
    // These kinds do not fill their own background as child widgets unless told to, so the palette
    // alone would leave the parent showing through.
    if (t == Tipo::Finestra || t == Tipo::Riquadro || t == Tipo::Cornice || t == Tipo::Etichetta ||
        t == Tipo::Opzione || t == Tipo::Casella) {
        p.setColor(QPalette::Window, colore(n));
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
    return true;
}

// Compares numbers, not resolved colours: a system colour does not match an RGB number that looks
// the same. The first match in elenco() order is returned, and the output arguments are left alone
// when there is none.
bool cercaCampoErrato(const QWidget *finestra, long long colore, QString &nomeTrovato, int &indiceTrovato)
{
    const int32_t cercato = normalizzaColore(colore);
    for (QWidget *c : elenco(finestra)) {
        auto col = coloreSfondo(c);
        if (col && *col == cercato) {
            nomeTrovato = nome(c);
            indiceTrovato = indice(c);
            return true;
        }
    }
    return false;
}

// The focus chain is a ring through the window, so the walk starts after the window and ends on
// coming back to it. It also passes through unnamed and inner widgets, which the set filters out.
// Controls that refuse Tab are still listed.
QList<QWidget *> ordineTab(const QWidget *finestra)
{
    QList<QWidget *> out;
    if (!finestra)
        return out;
    const auto controlli = elenco(finestra);
    const QSet<const QWidget *> insieme(controlli.cbegin(), controlli.cend());
    QWidget *c = finestra->nextInFocusChain();
    while (c && c != finestra) {
        if (insieme.contains(c))
            out << c;
        c = c->nextInFocusChain();
    }
    return out;
}

// Position among the listed controls, from 0; -1 for null, for the window itself and for a widget
// that elenco() leaves out.
int tabIndex(const QWidget *w)
{
    return w ? int(ordineTab(w->window()).indexOf(const_cast<QWidget *>(w))) : -1;
}

std::optional<bool> tabStop(const QWidget *w)
{
    switch (tipo(w)) {
    case Tipo::CasellaTesto:
    case Tipo::Pulsante:
    case Tipo::Opzione:
    case Tipo::Casella:
    case Tipo::Combo:
    case Tipo::Lista:
    case Tipo::Griglia:
    case Tipo::Riquadro:
        // Qt::StrongFocus contains the Tab bit and gives true; Qt::ClickFocus does not.
        return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    default:
        return std::nullopt;
    }
}

bool accettaFocus(const QWidget *w)
{
    // isVisibleTo() ignores whether the window itself is shown yet, so this also answers properly
    // while a window is still being prepared.
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus;
}

// "&File" gives "File" and "A && B" gives "A & B"; a lone "&" at the very end is kept.
QString testoVisibile(const QString &didascalia)
{
    QString out;
    out.reserve(didascalia.size());
    for (qsizetype i = 0; i < didascalia.size(); ++i) {
        if (didascalia.at(i) == QLatin1Char('&') && i + 1 < didascalia.size()) {
            ++i;  // the character after "&" is shown: "&&" is one "&"
        }
        out += didascalia.at(i);
    }
    return out;
}

// Adds the style's own margins, taken as the button's present width less its contents rectangle.
// With 40 pixels of text, a button 75 wide and contents 69 wide, the result is 40 + 2 + 6 = 48.
int larghezzaPerTesto(const QPushButton *pulsante, const QString &didascalia)
{
    QStyleOptionButton opt;
    opt.initFrom(pulsante);
    opt.text = testoVisibile(didascalia);
    const QRect contenuto = pulsante->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, pulsante);
    const int testo = QFontMetrics(pulsante->font()).horizontalAdvance(opt.text);
    // A pixel each side, so antialiased ends are not shaved.
    return testo + 2 + (pulsante->width() - contenuto.width());
}

bool eCasellaTesto(const QWidget *w) { return tipo(w) == Tipo::CasellaTesto; }

bool multiLinea(const QWidget *w)
{
    return qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// QPlainTextEdit does not derive from QTextEdit, so each needs its own cast. Button captions keep
// their "&", and widgets without text give an empty string.
QString testo(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->toPlainText();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->toPlainText();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    return {};
}

// On a combo box that is not editable, setCurrentText() selects the matching entry and changes
// nothing if there is none.
void impostaTesto(QWidget *w, const QString &t)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(t);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        e->setPlainText(t);
    else if (auto *e = qobject_cast<QTextEdit *>(w))
        e->setPlainText(t);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(t);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(t);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentText(t);
}

namespace {
template <class E>
QTextCursor cursore(const E *e) { return e->textCursor(); }
}  // namespace

int selStart(const QWidget *w)
{
    // QLineEdit reports -1 as the start when nothing is selected, hence the cursor position; a
    // QTextCursor already gives its position in that case.
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return cursore(e).selectionStart();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return cursore(e).selectionStart();
    return 0;
}

int selLength(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return int(e->selectedText().size());
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w)) {
        auto c = cursore(e);
        return c.selectionEnd() - c.selectionStart();
    }
    if (auto *e = qobject_cast<const QTextEdit *>(w)) {
        auto c = cursore(e);
        return c.selectionEnd() - c.selectionStart();
    }
    return 0;
}

// Cuts from testo() so that line breaks come out as newlines; QTextCursor::selectedText() would
// give paragraph separators.
QString selText(const QWidget *w)
{
    const QString t = testo(w);
    return t.mid(selStart(w), selLength(w));
}

namespace {
template <class E>
void selezionaIn(E *e, int start, int length)
{
    QTextCursor c = e->textCursor();
    // characterCount() includes the final paragraph separator, which is not a valid place to stop:
    // "ciao" counts 5, so the last position is 4.
    const int n = e->document()->characterCount() - 1;
    start = std::clamp(start, 0, n);
    // The first call moves anchor and cursor together, the second only the cursor. textCursor()
    // returned a copy, so nothing shows until it is set back.
    c.setPosition(start);
    c.setPosition(std::clamp(start + length, 0, n), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}
template <class E>
void sostituisciIn(E *e, const QString &t)
{
    // insertText() replaces the selection, if any, and leaves the cursor after the new text.
    QTextCursor c = e->textCursor();
    c.insertText(t);
    e->setTextCursor(c);
}
}  // namespace

void impostaSelezione(QWidget *w, int start, int length)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        start = std::clamp(start, 0, int(e->text().size()));
        // The length is cut to what remains after start: in "ciao", start 2 and length 10 select
        // the last 2 characters. With nothing to select, setCursorPosition() also clears the old
        // selection.
        length = std::clamp(length, 0, int(e->text().size()) - start);
        if (length > 0)
            e->setSelection(start, length);
        else
            e->setCursorPosition(start);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        selezionaIn(e, start, length);
    } else if (auto *e = qobject_cast<QTextEdit *>(w)) {
        selezionaIn(e, start, length);
    }
}

void sostituisciSelezione(QWidget *w, const QString &t)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // insert() replaces the selection; a read-only field takes it too, as a program write.
        const QString v = e->text();
        // Both are read before setText(), which drops the selection and moves the cursor to the
        // end. Replacing 2 characters at 1 in "ciao" with "X" gives "cXo" and puts the cursor at
        // 2; with no selection, the text goes in at the cursor.
        const int s = selStart(e), l = selLength(e);
        e->setText(v.left(s) + t + v.mid(s + l));
        e->setCursorPosition(s + int(t.size()));
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        sostituisciIn(e, t);
    } else if (auto *e = qobject_cast<QTextEdit *>(w)) {
        sostituisciIn(e, t);
    }
}

}  // namespace Controlli
