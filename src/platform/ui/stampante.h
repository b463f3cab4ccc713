// The system printer as the program draws on it: a scale (millimetres), a font size, text put
// at the current position with or without a line end, the height of a text, the printable
// height, a new page and the end of the document, which sends the pages to the printer.
// The pages go to the system's default printer (CUPS), or to a PDF file when the setting names
// one: the environment variable ORVANO_STAMPA_PDF, or impostaFilePdf (which takes precedence).
// Each document gets a file of its own: the first the program prints goes to the file named,
// the n-th to the same name with "-n" before its extension (stampa.pdf, stampa-2.pdf, ...).
// The text of every page is kept as it was printed, so a caller can tell what went out.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class QPrinter;

class Stampante {
public:
    Stampante();
    ~Stampante();
    Stampante(const Stampante &) = delete;
    Stampante &operator=(const Stampante &) = delete;

    // The program-wide printer.
    static Stampante &sistema();

    // The PDF file the pages go to instead of the printer; empty: the setting of the environment
    // (ORVANO_STAMPA_PDF), and without it the system's default printer.
    // Setting it starts the numbering of the documents again.
    static void impostaFilePdf(const QString &percorso);
    static QString filePdf();
    // The file of the n-th document (from 1) printed to a PDF file named percorso.
    static QString filePdfDocumento(const QString &percorso, int n);

    // Positions and heights are in millimetres from the top left corner of the printable area.
    void ScalaMillimetri();
    void ImpostaDimFont(double punti);
    double DimFont() const { return m_dimFont; }
    // The text at the current position; with aCapo the next text starts at the left margin of
    // the next line, otherwise right after this one on the same line.
    void Stampa(const QString &testo = QString(), bool aCapo = true);
    double CurrentX() const { return m_x; }
    double CurrentY() const { return m_y; }
    void ImpostaCurrentX(double x) { m_x = x; }
    void ImpostaCurrentY(double y) { m_y = y; }
    double AltezzaTesto(const QString &testo);
    // The printable height of a page.
    double AltezzaStampabile();
    void NuovaPagina();
    // Ends the document: the pages go to the printer or the file. A document with no output
    // sends nothing.
    void FineDocumento();
    // Drops the document under way without sending it (after an error).
    void Annulla();

    // The pages of the last document, each as its lines; the pieces of one line printed
    // without a line end are joined by a tab.
    const QList<QStringList> &pagineStampate() const { return m_pagine; }
    // The PDF file the last document went to (empty: the printer).
    const QString &fileUltimoDocumento() const { return m_fileDocumento; }

private:
    void avvia();
    double pxPerMm() const;

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    double m_x = 0;
    double m_y = 0;
    double m_dimFont = 10;
    bool m_inRiga = false;  // a piece of the current line was printed without a line end
    QList<QStringList> m_pagine;
    QString m_fileDocumento;
};
