#include "common/frm_help.h"

#include <QFileInfo>

#include "platform/ui/codici_tasti.h"
#include "platform/ui/controlli.h"
#include "platform/ui/visore_help.h"
#include "programma/globals.h"


namespace {
const char *const kProprieta = "HelpContextID";

// The container of a control as the window sees it: the nearest named control or the window
// itself, passing over Qt's own unnamed inner widgets.
QWidget *contenitore(QWidget *controllo)
{
    if (!controllo || controllo->isWindow())
        return nullptr;
    QWidget *p = controllo->parentWidget();
    while (p && !p->isWindow() && Controlli::nome(p).isEmpty())
        p = p->parentWidget();
    return p;
}

// The named control a focus widget belongs to (a combo's inner line edit is the combo).
QWidget *controlloDi(QWidget *w)
{
    while (w && !w->isWindow() && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w;
}
}  // namespace

long helpContextId(const QWidget *w)
{
    return w ? w->property(kProprieta).toLongLong() : 0;
}

void impostaHelpContextId(QWidget *w, long id) { w->setProperty(kProprieta, QVariant::fromValue<qlonglong>(id)); }

bool MostraHelp(int &keyCode, int shift, QWidget *finestra)
{
    if (keyCode != Tasti::F1)
        return false;
    const QString file = FileHelp();
    if (file.trimmed().isEmpty())
        return false;
    if (shift == Tasti::Ctrl)
        HelpSommario(finestra, file);
    else if (shift == Tasti::Alt)
        HelpIndice(finestra, file);
    else
        HelpContesto(finestra, file, ContextIdAttivo(finestra));
    keyCode = 0;
    return true;
}

QString FileHelp()
{
    const QString file = gsFileHelp;
    if (file.isEmpty() || file.right(4).compare(QLatin1String(".chm"), Qt::CaseInsensitive) == 0)
        return file;
    // A name too short to lose four characters has no ".chm" twin.
    if (file.size() < 4)
        return {};
    const QString gemello = file.left(file.size() - 4) + QStringLiteral(".chm");
    return QFileInfo::exists(gemello) ? gemello : QString();
}

long ContextIdAttivo(QWidget *finestra)
{
    if (!finestra)
        return 0;
    QWidget *attivo = controlloDi(finestra->focusWidget());
    if (!attivo || attivo == finestra)
        return helpContextId(finestra);
    long id = helpContextId(attivo);
    if (id < 1) {
        id = CercaContextId(attivo);
        if (id == 0)
            id = helpContextId(finestra);
    }
    return id;
}

long CercaContextId(QWidget *controllo)
{
    QWidget *c = contenitore(controllo);
    if (!c)
        return 0;
    const long id = helpContextId(c);
    return id < 1 ? CercaContextId(c) : id;
}

void HelpSommario(QWidget *finestra, const QString &file)
{
    VisoreHelp::mostra({finestra, file, VisoreHelp::Sommario, 0});
}

void HelpIndice(QWidget *finestra, const QString &file)
{
    VisoreHelp::mostra({finestra, file, VisoreHelp::Indice, 0});
}

void HelpContesto(QWidget *finestra, const QString &file, long contextId)
{
    // The topic page links back to the contents: opening the contents first would only leave
    // a second browser page behind.
    VisoreHelp::mostra({finestra, file, VisoreHelp::Contesto, contextId});
}
