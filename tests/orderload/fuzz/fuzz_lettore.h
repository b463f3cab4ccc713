// One fuzz input through the order-file reader: the bytes are decoded as an order file and
// every line goes through the check pass and the load pass of the reader, as the loader
// hands them over. A company database on SQLite with a few codes is made on first use.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QtGlobal>

void FuzzFileOrdini(const uint8_t *dati, size_t n);
// The length of the longest message any input made the reader or the table loader show: file
// text in messages is cut, so that a hostile line never fills the message window.
qsizetype MessaggioPiuLungoFuzz();
// Rows of a table of the fuzz database (to check that no input wrote where it must not).
long RigheTabellaFuzz(const char *tabella);
