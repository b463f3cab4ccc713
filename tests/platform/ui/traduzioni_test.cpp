// The toolkit's own texts in Italian: the file dialog that "Sfoglia" opens among them.
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLabel>

#include "platform/ui/traduzioni.h"

#include <gtest/gtest.h>

namespace {

TEST(Traduzioni, TheToolkitsFileDialogSpeaksItalian)
{
    ASSERT_TRUE(Traduzioni::installaToolkit()) << "qtbase_it is not installed (scripts/setup.sh)";
    EXPECT_TRUE(Traduzioni::installaToolkit());  // a second call changes nothing
    QFileDialog d(nullptr, QStringLiteral("File da Caricare"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    QStringList testi;
    for (QLabel *l : d.findChildren<QLabel *>())
        testi << l->text();
    EXPECT_TRUE(testi.contains(QStringLiteral("Cerca in:"))) << testi.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    // The kind of a folder in the dialog's list, whatever the desktop's language.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Cartella"));
}

}  // namespace
