// Cutting the TAB-separated fields of a record line and the number rule of order files.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/variant.h"

// Blanks (spaces) removed at both ends, as the file formats mean "blanks".
QString TogliSpazi(QStringView testo);

// Cuts the next field off the front of the line: the text before the first TAB, blanks
// removed at both ends, the line keeping what follows that TAB; without a TAB the whole line
// (blanks removed) and the line becomes empty; an empty line gives an empty field. A TAB past
// the 32767th character raises 6 (positions are 16-bit).
void ProxDato(QString &psRiga, QString &pvDato);
QString ProxDato(QString &psRiga);

// The fields of a line cut one after another exactly as ProxDato cuts them, the line read in
// place: a record has up to 91 fields, and cutting each off the front of the line copied what
// was left of it every time. The line must outlive the cursor and stay as it is meanwhile.
class CursoreCampi {
public:
    explicit CursoreCampi(const QString &riga);
    // The next field, as ProxDato gives it (and raises as it does).
    QString prossimo();
    // What ProxDato would have left of the line after the fields cut so far.
    QString resto() const;

private:
    const QString &m_riga;
    qsizetype m_pos = 0;   // where the rest of the line starts
    qsizetype m_fine = 0;  // just after the last character that is not white space
    bool m_finita = false; // the last field had no TAB after it: nothing is left
};

// The number of TAB-separated fields (TABs + 1; 1 for an empty text). Raises 6 for a TAB past
// the 32767th character.
int16_t ContaTab(const QString &psRiga);

// Every character that is not one of "1234567890- +" becomes the program's decimal separator
// (12.50 and 12,50 read alike).
QString SistSepDec(const QString &pvCampo);

// A number field: the decimal-mark rule, then a Double; an empty field is 0. Nothing when the
// field is no number: a number is digits with an optional sign in front and at most one
// decimal mark (a punctuation mark or symbol other than a dash). A letter ("due", "1e23"), a
// blank or dash between digits, a second mark (thousands separators: "1.234,50", "1 234") or
// no digit at all makes it none, rather than another number.
std::optional<double> LeggiNumeroOrd(const QString &campo);

// File text as a message shows it: a field or line longer than a message can hold is cut,
// and says how long it was.
QString TestoPerMessaggio(const QString &testo);
