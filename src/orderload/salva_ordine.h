// The save and the removal of one loaded order, on the sales-order tables: the save moves the
// staged lines and levels into the real tables posting their commitments (the order's lock
// advanced through the save's stages); the removal takes off whatever the save had moved, with
// its commitments, and deletes the staged rows.
#pragma once

#include <QString>
#include <cstdint>

// True when the order is saved; False after the save reported its failure (the lock stays), with
// the number of the database error that stopped it in plErrore when given (0: none).
bool SalvaOrdineDaAppoggio(int16_t piAnno, int32_t plNumRif, QString &psRecLock, long *plErrore = nullptr);
// Raises the database error when a step fails.
void RimuoviOrdineCaricato(int16_t piAnno, int32_t plNumRif);
