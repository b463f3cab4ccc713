// Order files and their table files come from other systems as 8-bit text in the Windows-1252
// code page. They are decoded here, explicitly, whatever the machine's locale, and cut into
// lines by the line-end rule of each kind of file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Bytes in Windows-1252 as text ("€" is 0x80). The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number.
QString Decodifica1252(const QByteArray &dati);
// Text as Windows-1252 bytes; a character the code page lacks becomes "?".
QByteArray Codifica1252(const QString &testo);

// Where a line ends.
enum class FineRiga {
    // CR LF, an LF alone or a CR alone (order files): files reach the company written on any
    // system, and no field of an order record holds a line break of its own (notes write it
    // as "~§").
    Qualunque,
    // CR LF or a CR alone (table files); an LF alone is part of the line, so that a value can
    // carry one.
    CrLfOCr,
};

// The lines of a decoded text. A last line without its line end is a line; the line end of
// the last line does not make an empty line after it.
QStringList DividiRighe(const QString &testo, FineRiga fine);

// A text file read line by line, decoded from Windows-1252, for a loop that reads until the
// end or until told to stop.
class FileRighe {
public:
    // False when the file cannot be read (the lines are then none).
    bool apri(const QString &percorso, FineRiga fine);
    bool fine() const { return m_pos >= m_righe.size(); }
    // The next line; an empty text past the end.
    QString leggiRiga();
    // The number of the line read last, from 1 (0 before the first).
    qsizetype numeroRiga() const { return m_pos; }
    // The number of lines of the file.
    qsizetype righe() const { return m_righe.size(); }
    void chiudi();
    const QString &percorso() const { return m_percorso; }

private:
    QString m_percorso;
    QStringList m_righe;
    qsizetype m_pos = 0;
};
