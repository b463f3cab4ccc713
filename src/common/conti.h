// Small shared rules about codes and dates: splitting an account code into group, ledger and
// account, the highest account number in use under a group and ledger, a document number with
// its series, the fiscal year of a date and the key of a VAT summary component.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/variant.h"

// Group = first 2 characters; ledger and account follow, after a dash each when the code holds
// one ("01-02-0003"), directly otherwise ("01020003"). Short codes give short or empty parts.
void DividiCodice(const QString &psCodice, QString &psGruppo, QString &psMastro, QString &psConto);

// The highest account number in use under a group and ledger, compared as numbers; the caller
// adds one for a new account. With `pbNumerico` every numeric account counts and the whole code
// comes back; without it only 4-character codes starting with `psPrefisso` whose rest is
// numeric count, and the part after the prefix comes back. No account, or any error: "".
QString UltimoConto(const QString &psGruppo, const QString &psMastro, int pbNumerico,
                    const QString &psPrefisso);
inline QString ProxConto(const QString &psGruppo, const QString &psMastro, int pbNumerico,
                         const QString &psPrefisso)
{
    return UltimoConto(psGruppo, psMastro, pbNumerico, psPrefisso);
}

// Places a date in the fiscal year ("Mag.AnnoCorr", "Mag.DataInizio", "Mag.DataFine"), the year
// before or the year after: 0 and the year; 4 or 5 with a message when it lies beyond those;
// 3 (year 0) when the parameters cannot be read.
int ControllaDataStampa(const VbDate &pdData, int16_t &piAnno, QString &psMsg);

// The document number with its series in front ("B/125"); a series outside "A".."Z" is dropped,
// or, for free series (`pbLibera`), one that is blank or ".".
QString NumDocSerie(const QString &psSerie, const Variant &pvNumero, bool pbLibera);

// Key of a cost-centre/competence component of the VAT summary: "C" centre "D" competence.
QString ChiaveIva(const QString &psCentroDiCosto, const QString &psCompetenza);
