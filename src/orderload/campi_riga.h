// Cutting the TAB-separated fields of a record line and the number rule of order files.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

// Blanks (spaces) removed at both ends, as the file formats mean "blanks".
QString TogliSpazi(QStringView testo);

// Cuts the next field off the front of the line: the text before the first TAB, blanks
// removed at both ends, the line keeping what follows that TAB; without a TAB the whole line
// (blanks removed) and the line becomes empty; an empty line gives an empty field. A TAB past
// the 32767th character raises 6 (positions are 16-bit).
void ProxDato(QString &psRiga, QString &pvDato);
QString ProxDato(QString &psRiga);

// The number of TAB-separated fields (TABs + 1; 1 for an empty text). Raises 6 for a TAB past
// the 32767th character.
int16_t ContaTab(const QString &psRiga);

// Every character that is not one of "1234567890- +" becomes the program's decimal separator
// (12.50 and 12,50 read alike).
QString SistSepDec(const QString &pvCampo);

// A number field: the decimal-mark rule, then a Double. A field whose digits are split into
// more than two groups by marks or blanks ("1.234,50", "1 234") was written with thousands
// separators: it raises 13 rather than becoming another number.
double LeggiNumeroOrd(const QString &campo);
