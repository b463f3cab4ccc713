/*
 * Splits account codes, finds the highest account number, places a print date in a fiscal year and
 * builds document numbers and keys, as free functions with no state of their own. The account
 * search reads the database and the fiscal year comes from menu parameters through leggiParam, so
 * both can fail; a standard exception in either stops here and comes back as an empty string or as
 * code 3. The other functions work only on the values they are given.
 */
#include "common/conti.h"

#include <cmath>

#include "common/contesto.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void DividiCodice(const QString &psCodice, QString &psGruppo, QString &psMastro, QString &psConto)
{
    psGruppo = psCodice.left(2);
    // One dash anywhere selects the dashed layout, and the parts are then cut at fixed positions:
    // in "01-02-0003" the ledger starts at 3 and the account at 6.
    if (psCodice.contains(QLatin1Char('-'))) {
        psMastro = psCodice.mid(3, 2);
        psConto = psCodice.mid(6);
    } else {
        psMastro = psCodice.mid(2, 2);
        psConto = psCodice.mid(4);
    }
}

QString UltimoConto(const QString &psGruppo, const QString &psMastro, int pbNumerico, const QString &psPrefisso)
{
    try {
        // The accounts are compared here rather than by the engine's maximum: as text "9" would
        // sort above "10" and the next number would collide with an account in use.
        const QString sql = QStringLiteral("SELECT Conto FROM PianoConti") + QStringLiteral(" WHERE Gruppo = ")
                            + UtilLib.SqlVal(Variant(psGruppo), 8) + QStringLiteral(" and Mastro = ")
                            + UtilLib.SqlVal(Variant(psMastro), 8);
        const bool conPrefisso = !UtilLib.ValVuoto(Variant(psPrefisso), 8, 1, false);
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
        bool trovato = false;
        double massimo = 0.0;
        QString ultimo;
        for (rs.PrimoRec(k); !rs.FineRs(k); rs.ProssimoRec(k)) {
            const QString conto = rs.LeggiCampo(k, QStringLiteral("Conto")).text();
            QString numero = conto;
            if (!pbNumerico) {
                if (conto.size() != 4 || (conPrefisso && !conto.startsWith(psPrefisso, Qt::CaseInsensitive)))
                    continue;
                // With prefix "A", the account "A012" leaves "012", compared as 12; "A0125" was
                // passed over for its five characters.
                numero = conto.mid(psPrefisso.size());
            }
            const Variant v(numero);
            if (!v.isNumeric())
                continue;
            const double n = v.toDouble();
            // Equal numbers are settled by text, so the answer does not depend on the order of the
            // rows: of "007" and "7" it is "7".
            if (!trovato || n > massimo || (n == massimo && numero > ultimo)) {
                trovato = true;
                massimo = n;
                ultimo = numero;
            }
        }
        rs.ChiudiRs(k);
        return trovato ? ultimo : QString();
    } catch (const std::exception &) {
        return QString();
    }
}

int ControllaDataStampa(const VbDate &pdData, int16_t &piAnno, QString &psMsg)
{
    piAnno = 0;
    try {
        const int16_t annoCorr = comune::leggiParam(QStringLiteral("Mag.AnnoCorr")).toInteger();
        const VbDate inizio = comune::leggiParam(QStringLiteral("Mag.DataInizio")).toDate();
        const VbDate fine = comune::leggiParam(QStringLiteral("Mag.DataFine")).toDate();
        if (pdData >= inizio && pdData <= fine) {
            piAnno = annoCorr;
            psMsg.clear();
            return 0;
        }
        if (pdData < inizio) {
            // For a year starting on 1 January 2024, a date from 1 January 2023 on belongs to the
            // year before, while 31 December 2022 gives 4 and leaves the year at 0.
            if (pdData < inizio.addMonths(-12)) {
                psMsg = QStringLiteral("La data di stampa è precedente all' esercizio");
                return 4;
            }
            piAnno = static_cast<int16_t>(annoCorr - 1);
            return 0;
        }
        if (pdData > fine.addMonths(12)) {
            psMsg = QStringLiteral("La data di stampa è successiva all' esercizio");
            return 5;
        }
        piAnno = static_cast<int16_t>(annoCorr + 1);
        return 0;
    } catch (const std::exception &) {
        piAnno = 0;
        return 3;
    }
}

QString NumDocSerie(const QString &psSerie, const Variant &pvNumero, bool pbLibera)
{
    QString serie = psSerie.toUpper();
    if (!pbLibera) {
        // The comparison is on the whole text, so "AB" lies in the range and is kept, while "ZA",
        // a digit or an empty series falls outside.
        if (serie < QLatin1String("A") || serie > QLatin1String("Z"))
            serie.clear();
        else
            serie += QLatin1Char('/');
    } else {
        const QString pulita = serie.trimmed();
        if (pulita.isEmpty() || pulita == QLatin1String("."))
            serie.clear();
        else
            serie += QLatin1Char('/');
    }
    QString numero;
    if (pvNumero.isNumeric()) {
        // The "0" format: a whole number, halves away from zero.
        double n = std::round(pvNumero.toDouble());
        // Rounding -0.4 gives a negative zero, equal to 0 but printed "-0"; assigning plain 0
        // removes the sign.
        if (n == 0.0)
            n = 0.0;
        numero = QString::number(n, 'f', 0);
    } else {
        numero = pvNumero.text();
    }
    return serie + numero;
}

QString ChiaveIva(const QString &psCentroDiCosto, const QString &psCompetenza)
{
    return QLatin1Char('C') + psCentroDiCosto + QLatin1Char('D') + psCompetenza;
}
