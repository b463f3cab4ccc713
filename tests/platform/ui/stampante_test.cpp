// The printer layer writing to a PDF file: pages, positions and the text kept of each page.
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/ui/stampante.h"
#include "support/stampa_qt.h"

namespace {

// Prints into PDF files in a temporary directory and checks positions, the text kept of each page
// and the pages that reached the file. The output path is set on the class, not on one printer
// object, so the fixture sets it before each test and clears it afterwards. Pages are counted by
// searching the raw bytes of a finished file, so FineDocumento has to come first; -1 means the
// file would not open or is no PDF.
int pagineNelPdf(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray dati = f.readAll();
    if (!dati.startsWith("%PDF"))
        return -1;
    // Each page object says "/Type /Page"; the page tree says "/Type /Pages".
    return int(dati.count("/Type /Page\n") + dati.count("/Type /Page ") + dati.count("/Type /Page>") +
               dati.count("/Type /Page/"));
}

class StampanteTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pdf;
    void SetUp() override
    {
        pdf = dir.filePath(QStringLiteral("stampa.pdf"));
        Stampante::impostaFilePdf(pdf);
    }
    void TearDown() override { Stampante::impostaFilePdf({}); }
};

TEST_F(StampanteTest, LinesFlowDownAndPiecesJoinOnOneLine)
{
    Stampante s;
    s.ScalaMillimetri();
    s.ImpostaDimFont(10);
    s.Stampa(QStringLiteral("Titolo"));
    const double dopoTitolo = s.CurrentY();
    EXPECT_GT(dopoTitolo, 0);
    EXPECT_NEAR(dopoTitolo, s.AltezzaTesto(QStringLiteral("WW")), 1e-6);
    // Passing false leaves the position on the same line, so the next piece can be placed by
    // setting only the horizontal position.
    s.Stampa(QStringLiteral("Anno"), false);
    EXPECT_GT(s.CurrentX(), 0);
    s.ImpostaCurrentX(20);
    s.Stampa(QStringLiteral("N. Rif."), false);
    s.ImpostaCurrentX(40);
    s.Stampa(QStringLiteral("Cod. articolo"));
    EXPECT_EQ(s.CurrentX(), 0);
    // Three pieces shared one line and only the last ended it, so the height used is two lines:
    // the title and this one.
    EXPECT_NEAR(s.CurrentY(), 2 * dopoTitolo, 1e-6);
    s.FineDocumento();

    ASSERT_EQ(s.pagineStampate().size(), 1);
    // Pieces printed on one line are kept as a single entry with tabs between them.
    EXPECT_EQ(s.pagineStampate()[0],
              (QStringList{QStringLiteral("Titolo"), QStringLiteral("Anno\tN. Rif.\tCod. articolo")}));
    EXPECT_EQ(pagineNelPdf(pdf), 1);
}

TEST_F(StampanteTest, NewPagesReachTheFileAndALargerFontIsTaller)
{
    Stampante s;
    s.ImpostaDimFont(10);
    const double piccolo = s.AltezzaTesto(QStringLiteral("WW"));
    s.ImpostaDimFont(20);
    // Twice the font size should give about twice the height; 1.5 leaves room for rounding in the
    // font metrics.
    EXPECT_GT(s.AltezzaTesto(QStringLiteral("WW")), piccolo * 1.5);
    EXPECT_GT(s.AltezzaStampabile(), 200);  // an A4 or Letter page, less its margins
    s.Stampa(QStringLiteral("uno"));
    s.NuovaPagina();
    EXPECT_EQ(s.CurrentY(), 0);
    s.Stampa(QStringLiteral("due"));
    s.NuovaPagina();
    s.Stampa(QStringLiteral("tre"));
    s.FineDocumento();
    EXPECT_EQ(s.pagineStampate().size(), 3);
    EXPECT_EQ(pagineNelPdf(pdf), 3);
}

TEST_F(StampanteTest, EachDocumentGoesToAFileOfItsOwn)
{
    Stampante s;
    for (const char *testo : {"primo", "secondo", "terzo"}) {
        s.Stampa(QString::fromLatin1(testo));
        s.FineDocumento();
    }
    // The first document keeps the plain name and later ones get a number from 2 up, so the third
    // is stampa-3.pdf.
    EXPECT_EQ(s.fileUltimoDocumento(), dir.filePath(QStringLiteral("stampa-3.pdf")));
    for (const char *nome : {"stampa.pdf", "stampa-2.pdf", "stampa-3.pdf"})
        EXPECT_EQ(pagineNelPdf(dir.filePath(QString::fromLatin1(nome))), 1) << nome;

    // Naming the file again starts the numbering again.
    Stampante::impostaFilePdf(dir.filePath(QStringLiteral("altro.pdf")));
    s.Stampa(QStringLiteral("x"));
    s.FineDocumento();
    EXPECT_EQ(s.fileUltimoDocumento(), dir.filePath(QStringLiteral("altro.pdf")));

    // The number goes before the last extension only, so a.b.pdf as document 4 becomes a.b-4.pdf,
    // and a name without an extension gets it at the end.
    EXPECT_EQ(Stampante::filePdfDocumento(QStringLiteral("/t/elenco"), 2), QStringLiteral("/t/elenco-2"));
    EXPECT_EQ(Stampante::filePdfDocumento(QStringLiteral("/t/a.b.pdf"), 4), QStringLiteral("/t/a.b-4.pdf"));
    EXPECT_EQ(Stampante::filePdfDocumento(QStringLiteral("/t/a.pdf"), 1), QStringLiteral("/t/a.pdf"));
}

TEST_F(StampanteTest, EndingWithoutOutputSendsNothing)
{
    Stampante s;
    s.FineDocumento();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(StampanteTest, AFileThatCannotBeWrittenIsAPrinterError)
{
    // The parent folders do not exist. Both calls sit inside the try, so the error may come from
    // the first output or from ending the document.
    Stampante::impostaFilePdf(dir.filePath(QStringLiteral("manca/dentro/stampa.pdf")));
    Stampante s;
    try {
        s.Stampa(QStringLiteral("x"));
        s.FineDocumento();
        FAIL() << "no error";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), 482);
    }
}

TEST(StampanteSistema, WithoutAFileOrADefaultPrinterPrintingFails)
{
    Stampante::impostaFilePdf({});
    // The failure can only be seen where nothing else could take the output, so a machine with a
    // default printer or the variable set skips the test.
    if (!qEnvironmentVariableIsEmpty("ORVANO_STAMPA_PDF") || !QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer or a PDF setting is there";
    Stampante s;
    try {
        s.Stampa(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), 482);
    }
}

}  // namespace
