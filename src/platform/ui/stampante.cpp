/*
 * Prints text page by page through a QPrinter and a QPainter that exist only while a document is
 * under way. No call opens a document explicitly: printing, measuring or asking for a new page
 * runs avvia(), which does so when m_painter is null, and FineDocumento or Annulla closes it. The
 * position is kept in millimetres and converted to device pixels as text is drawn. Failures are
 * thrown as VbError 482.
 */
#include "platform/ui/stampante.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/errors.h"

namespace {

QString &filePdfImpostato()
{
    static QString percorso;
    return percorso;
}

// Documents the program has started printing to a PDF file.
int &documentiPdf()
{
    static int n = 0;
    return n;
}

[[noreturn]] void erroreStampa(const QString &testo) { throw VbError(482, testo, QStringLiteral("Stampante")); }

}  // namespace

Stampante::Stampante() = default;

Stampante::~Stampante() { Annulla(); }

Stampante &Stampante::sistema()
{
    static Stampante stampante;
    return stampante;
}

void Stampante::impostaFilePdf(const QString &percorso)
{
    filePdfImpostato() = percorso;
    documentiPdf() = 0;
}

QString Stampante::filePdfDocumento(const QString &percorso, int n)
{
    if (n <= 1)
        return percorso;
    // Only the last extension is split off: "a.b.pdf" with n = 2 becomes "a.b-2.pdf", while a name
    // without an extension just gets "-2" at its end.
    const QFileInfo f(percorso);
    const QString numero = QStringLiteral("-") + QString::number(n);
    if (f.suffix().isEmpty())
        return percorso + numero;
    return f.dir().filePath(f.completeBaseName() + numero + QLatin1Char('.') + f.suffix());
}

QString Stampante::filePdf()
{
    if (!filePdfImpostato().isEmpty())
        return filePdfImpostato();
    return qEnvironmentVariable("ORVANO_STAMPA_PDF");
}

void Stampante::ScalaMillimetri()
{
    // Millimetres are the only scale the program draws in; kept as a call so that a page
    // starts the way the callers set it up.
}

void Stampante::ImpostaDimFont(double punti)
{
    if (punti <= 0)
        erroreStampa(QStringLiteral("Dimensione del carattere non valida"));
    m_dimFont = punti;
    // The size outlives the document: without a painter it is only stored, and avvia() applies it
    // to the next one.
    if (m_painter) {
        QFont f = m_painter->font();
        f.setPointSizeF(m_dimFont);
        m_painter->setFont(f);
    }
}

void Stampante::avvia()
{
    if (m_painter)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QString pdf = filePdf();
    m_fileDocumento.clear();
    // The count is shared by all Stampante objects and rises before the painter begins, so a
    // document that fails to begin still uses up its number.
    if (!pdf.isEmpty()) {
        // A later document must not overwrite an earlier one.
        pdf = filePdfDocumento(pdf, ++documentiPdf());
        m_fileDocumento = pdf;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    } else {
        const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
        if (predefinita.isNull())
            erroreStampa(QStringLiteral("Nessuna stampante predefinita installata"));
        printer->setPrinterName(predefinita.printerName());
    }
    // Printer and painter stay local until begin() succeeds: a throw leaves m_painter null, and
    // the next call tries again from the start.
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get()))
        erroreStampa(pdf.isEmpty() ? QStringLiteral("Impossibile avviare la stampa")
                                   : QStringLiteral("Impossibile scrivere il file ") + pdf);
    QFont f = painter->font();
    f.setPointSizeF(m_dimFont);
    painter->setFont(f);
    m_printer = std::move(printer);
    m_painter = std::move(painter);
    m_pagine = {QStringList()};
    m_x = 0;
    m_y = 0;
    m_inRiga = false;
}

double Stampante::pxPerMm() const { return m_printer->resolution() / 25.4; }

void Stampante::Stampa(const QString &testo, bool aCapo)
{
    avvia();
    const double k = pxPerMm();
    const QFontMetricsF fm(m_painter->font(), m_printer.get());
    // drawText places the baseline, so the ascent is added to make m_y the top of the line.
    if (!testo.isEmpty())
        m_painter->drawText(QPointF(m_x * k, m_y * k + fm.ascent()), testo);
    QStringList &righe = m_pagine.last();
    // Stampa("A", false) then Stampa("B") records one line, "A", a tab, "B". Moving the current
    // position in between does not end the line in this record.
    if (m_inRiga && !righe.isEmpty())
        righe.last() += QLatin1Char('\t') + testo;
    else
        righe << testo;
    if (aCapo) {
        m_x = 0;
        m_y += fm.height() / k;
        m_inRiga = false;
    } else {
        m_x += fm.horizontalAdvance(testo) / k;
        m_inRiga = true;
    }
}

double Stampante::AltezzaTesto(const QString &testo)
{
    avvia();
    const QFontMetricsF fm(m_painter->font(), m_printer.get());
    // Counts line feeds plus one, so "a\nb" is two lines high and an empty text one. Nothing is
    // wrapped to the page width.
    const int righe = int(testo.count(QLatin1Char('\n'))) + 1;
    return righe * fm.height() / pxPerMm();
}

double Stampante::AltezzaStampabile()
{
    avvia();
    return m_printer->pageLayout().paintRect(QPageLayout::Millimeter).height();
}

void Stampante::NuovaPagina()
{
    avvia();
    if (!m_printer->newPage())
        erroreStampa(QStringLiteral("Impossibile iniziare una nuova pagina"));
    m_pagine << QStringList();
    m_x = 0;
    m_y = 0;
    m_inRiga = false;
}

void Stampante::FineDocumento()
{
    if (!m_painter)
        return;
    // The result is held back until the state is cleared, so a new document can start even after
    // the throw. The page texts and the file name stay readable.
    const bool ok = m_painter->end();
    m_painter.reset();
    m_printer.reset();
    m_x = 0;
    m_y = 0;
    m_inRiga = false;
    if (!ok)
        erroreStampa(QStringLiteral("Impossibile completare la stampa"));
}

void Stampante::Annulla()
{
    if (!m_painter)
        return;
    // The job is aborted before end(), which would otherwise complete it, and the painter goes
    // before the printer it draws on.
    m_printer->abort();
    m_painter->end();
    m_painter.reset();
    m_printer.reset();
    m_x = 0;
    m_y = 0;
    m_inRiga = false;
}
