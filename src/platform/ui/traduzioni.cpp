#include "platform/ui/traduzioni.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool Traduzioni::installaToolkit()
{
    static QTranslator *installata = nullptr;
    if (installata)
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installata = t;
    return true;
}
