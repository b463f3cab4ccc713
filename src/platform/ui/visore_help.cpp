/*
 * Turns a help request into a page address read from the help map, and hands the request to the
 * viewer in force. A request goes to the installed function, or to the desktop viewer when none is
 * set; the desktop viewer works out the address and opens it only when valid. The installed
 * function is one value shared by the whole process, so a change counts from the next request.
 */
#include "platform/ui/visore_help.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "platform/inifile.h"

namespace VisoreHelp {
namespace {
Visore &visore()
{
    static Visore v;
    return v;
}

QUrl risolvi(const QString &fileMappa, const QString &voce)
{
    if (voce.isEmpty())
        return {};
    if (voce.startsWith(QLatin1String("http://")) || voce.startsWith(QLatin1String("https://")))
        return QUrl(voce);
    // The "#" is split off before the path is built: left in, fromLocalFile would encode it as
    // part of the file name.
    QString percorso = voce, ancora;
    const auto cancelletto = voce.indexOf(QLatin1Char('#'));
    if (cancelletto >= 0) {
        percorso = voce.left(cancelletto);
        ancora = voce.mid(cancelletto + 1);
    }
    if (QFileInfo(percorso).isRelative())
        percorso = QFileInfo(fileMappa).absoluteDir().filePath(percorso);
    QUrl url = QUrl::fromLocalFile(QDir::cleanPath(percorso));
    if (!ancora.isEmpty())
        url.setFragment(ancora);
    return url;
}

void visoreDesktop(const Richiesta &r)
{
    const QUrl url = pagina(r.file, r.comando, r.contextId);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
}  // namespace

void imposta(Visore v) { visore() = std::move(v); }

void mostra(const Richiesta &r)
{
    if (visore())
        visore()(r);
    else
        visoreDesktop(r);
}

QUrl pagina(const QString &fileMappa, int comando, long contextId)
{
    const auto mappa = IniFile::apri(fileMappa);
    if (!mappa)
        return {};
    QString voce;
    if (comando == Contesto && contextId != 0)
        voce = mappa->leggi(QStringLiteral("Contesti"), QString::number(contextId));
    if (voce.isEmpty() && comando == Indice)
        voce = mappa->leggi(QStringLiteral("Pagine"), QStringLiteral("Indice"));
    // Reached also by a context id without a page; the index is tried last.
    if (voce.isEmpty())
        voce = mappa->leggi(QStringLiteral("Pagine"), QStringLiteral("Sommario"));
    if (voce.isEmpty())
        voce = mappa->leggi(QStringLiteral("Pagine"), QStringLiteral("Indice"));
    return risolvi(fileMappa, voce);
}

}  // namespace VisoreHelp
