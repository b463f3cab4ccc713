// What the steps resuming the quote and purchase runs share: the message of a step, the check
// that a lock row is really gone once the engine was meant to release it, and the removal of a
// document header a run created and left without any line.
#pragma once

#include <QString>
#include <cstdint>

// A message of a recovery step (single "&Ok").
void AvvisoPasso(const QString &testo);

// Whether the lock row of that kind, year and number is still in LockGest.
bool LockPresente(const QString &tipo, int16_t anno, int32_t numero);

// Whether the statement selects any row.
bool RigheTrovate(const QString &sql);

// Whether the document has lines in its line table.
bool DocumentoConRighe(const QString &tabDett, int16_t anno, int32_t numero);

// A header the run created, with no line yet, goes whole: the header, the charge rows written
// with it (bank charge and stamp duty among them) and its row in the run's journal, in one
// transaction. False when it has lines: then nothing is deleted.
bool CancellaTestataSenzaRighe(const QString &tabTes, const QString &tabDett, const QString &tabSpese,
                               const QString &programmaGiornale, int16_t anno, int32_t numero);
