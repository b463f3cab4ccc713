#include "platform/ui/traduzioni.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The file model names a folder ("Folder", and a drive "Drive") under the context of the icon
// provider, which the Italian catalogue of the toolkit does not have yet: it still carries those
// texts under the file dialog's context, where they were asked for before. Those texts are
// looked up there.
class TestiDelFornitoreIcone : public QTranslator {
public:
    TestiDelFornitoreIcone(const QTranslator &catalogo, QObject *padre) : QTranslator(padre), m_catalogo(catalogo) {}

    bool isEmpty() const override { return false; }

    QString translate(const char *contesto, const char *testo, const char *disambiguazione, int n) const override
    {
        if (qstrcmp(contesto, "QAbstractFileIconProvider") != 0)
            return {};
        const QString t = m_catalogo.translate("QFileDialog", testo, disambiguazione, n);
        return t.isEmpty() && disambiguazione ? m_catalogo.translate("QFileDialog", testo, nullptr, n) : t;
    }

private:
    const QTranslator &m_catalogo;
};

}  // namespace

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
    // Installed after the catalogue, so asked first; it answers only the icon provider's texts.
    QCoreApplication::installTranslator(new TestiDelFornitoreIcone(*t, t));
    installata = t;
    return true;
}
