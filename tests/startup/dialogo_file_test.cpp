// The file dialog of the message seam, whatever the desktop's language: its list gives sizes,
// dates and types in Italian, each column opens at least as wide as its heading and its
// entries, and the program's default locale is as it was once the dialog has gone.
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "platform/messaggi.h"
#include "startup/frm_msg_com.h"

namespace {

struct Visto {
    bool aperto = false;
    QString dimensione, tipo, data;
    QStringList colonneStrette;  // "heading: width < needed"
};

// The row of the named file in the dialog's list, once the model has read it whole.
QModelIndex riga(QTreeView *vista, const QString &nome)
{
    QAbstractItemModel *m = vista->model();
    for (int r = 0; r < m->rowCount(vista->rootIndex()); ++r) {
        const QModelIndex i = m->index(r, 0, vista->rootIndex());
        if (i.data().toString() == nome && !m->index(r, 2, vista->rootIndex()).data().toString().isEmpty())
            return i;
    }
    return {};
}

}  // namespace

TEST(DialogoFile, ElencoInItalianoEColonneLargheQuantoServe)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString percorso = cartella.filePath(QStringLiteral("ordini_web.ord"));
    {
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2500, 'A'));
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7)), QFileDevice::FileModificationTime));
    }
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    const QLocale prima;
    InstallaFinestreMessaggi();

    Visto v;
    QTimer sonda;
    sonda.setInterval(20);
    int giri = 0;
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        v.aperto = true;
        auto *vista = d->findChild<QTreeView *>();
        const QModelIndex i = vista ? riga(vista, QStringLiteral("ordini_web.ord")) : QModelIndex();
        if (!i.isValid() && ++giri < 500)
            return;
        if (i.isValid()) {
            v.dimensione = i.siblingAtColumn(1).data().toString();
            v.tipo = i.siblingAtColumn(2).data().toString();
            v.data = i.siblingAtColumn(3).data().toString();
            QApplication::processEvents();
            QHeaderView *testata = vista->header();
            for (int c = 0; c < testata->count(); ++c) {
                if (testata->isSectionHidden(c))
                    continue;
                const int serve = std::max(static_cast<QAbstractItemView *>(vista)->sizeHintForColumn(c),
                                           testata->sectionSizeHint(c));
                if (testata->sectionSize(c) < serve)
                    v.colonneStrette << QStringLiteral("%1: %2 < %3")
                                            .arg(vista->model()->headerData(c, Qt::Horizontal).toString())
                                            .arg(testata->sectionSize(c))
                                            .arg(serve);
            }
        }
        sonda.stop();
        d->reject();
    });
    sonda.start();

    RichiestaFile r;
    r.titolo = QStringLiteral("File da Caricare");
    r.cartella = cartella.path();
    r.filtro = QStringLiteral("(*.Ord);;Tutti i files (*)");
    r.multipla = true;
    EXPECT_TRUE(scegliFile(r).isEmpty());

    ASSERT_TRUE(v.aperto);
    EXPECT_EQ(v.dimensione.toStdString(), "2,4 kB");
    const QDateTime ora(QDate(2024, 3, 5), QTime(9, 7));
    EXPECT_EQ(v.data.toStdString(), italiano.toString(ora, QLocale::ShortFormat).toStdString());
    EXPECT_TRUE(v.data.contains(QStringLiteral("05/03/24"))) << v.data.toStdString();
    // The type as the file type database names it in Italian.
    QLocale::setDefault(italiano);
    const QString tipoItaliano = QMimeDatabase().mimeTypeForFile(percorso).comment();
    QLocale::setDefault(prima);
    EXPECT_EQ(v.tipo.toStdString(), tipoItaliano.toStdString());
    EXPECT_TRUE(v.colonneStrette.isEmpty()) << v.colonneStrette.join(QStringLiteral("; ")).toStdString();
    // The program's own numbers still follow the desktop.
    EXPECT_EQ(QLocale(), prima);
}
