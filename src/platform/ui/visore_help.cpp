#include "platform/ui/visore_help.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace VisoreHelp {
namespace {
Visore &visore()
{
    static Visore v;
    return v;
}

// Reads one key of one section of the map (sections and keys without regard to case).
QString leggiVoce(const QString &file, const QString &sezione, const QString &chiave)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    bool dentro = false;
    while (!in.atEnd()) {
        const QString riga = in.readLine().trimmed();
        if (riga.startsWith(QLatin1Char('['))) {
            dentro = riga.mid(1, riga.indexOf(QLatin1Char(']')) - 1).trimmed().compare(sezione, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!dentro || riga.startsWith(QLatin1Char(';')))
            continue;
        const auto uguale = riga.indexOf(QLatin1Char('='));
        if (uguale > 0 && riga.left(uguale).trimmed().compare(chiave, Qt::CaseInsensitive) == 0) {
            QString v = riga.mid(uguale + 1);
            const auto commento = v.indexOf(QLatin1String(" ;"));
            if (commento >= 0)
                v.truncate(commento);
            return v.trimmed();
        }
    }
    return {};
}

QUrl risolvi(const QString &fileMappa, const QString &voce)
{
    if (voce.isEmpty())
        return {};
    if (voce.startsWith(QLatin1String("http://")) || voce.startsWith(QLatin1String("https://")))
        return QUrl(voce);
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
    if (!QFileInfo::exists(fileMappa))
        return {};
    QString voce;
    if (comando == Contesto && contextId != 0)
        voce = leggiVoce(fileMappa, QStringLiteral("Contesti"), QString::number(contextId));
    if (voce.isEmpty() && comando == Indice)
        voce = leggiVoce(fileMappa, QStringLiteral("Pagine"), QStringLiteral("Indice"));
    if (voce.isEmpty())
        voce = leggiVoce(fileMappa, QStringLiteral("Pagine"), QStringLiteral("Sommario"));
    if (voce.isEmpty())
        voce = leggiVoce(fileMappa, QStringLiteral("Pagine"), QStringLiteral("Indice"));
    return risolvi(fileMappa, voce);
}

}  // namespace VisoreHelp
