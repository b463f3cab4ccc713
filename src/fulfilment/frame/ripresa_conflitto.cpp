#include "fulfilment/frame/ripresa_conflitto.h"

#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/transazioni.h"

namespace {

constexpr int kTentativi = 10;

}  // namespace

bool ErroreDiConflitto(long plNumero) { return plNumero == ErrNum::RowChanged || plNumero == ErrNum::RowLocked; }

bool RiprendiDopoConflitto(const std::function<EsitoRipresa()> &tentativo)
{
    ErroriIgnorati ignora;
    for (int i = 1; i <= kTentativi; ++i) {
        EsitoRipresa esito = EsitoRipresa::Fallita;
        try {
            esito = tentativo();
        } catch (const VbError &e) {
            esito = ErroreDiConflitto(UtilLib.NumErrore(e.numero())) ? EsitoRipresa::Conflitto : EsitoRipresa::Fallita;
        }
        while (LivelloTrans() > 0)
            ignora([] { AnnullaTrans(); });
        if (esito != EsitoRipresa::Conflitto)
            return esito == EsitoRipresa::Fatta;
    }
    return false;
}

void RipetiSuConflitto(const std::function<void()> &passo, const std::function<void()> &rileggi)
{
    for (int i = 1;; ++i) {
        try {
            passo();
            return;
        } catch (const VbError &e) {
            if (i >= kTentativi || !ErroreDiConflitto(UtilLib.NumErrore(e.numero())))
                throw;
            ErroriIgnorati ignora;
            while (LivelloTrans() > 0)
                ignora([] { AnnullaTrans(); });
        }
        rileggi();
    }
}

bool RilasciaLockRimasto(const QString &psTipo, int16_t piAnno, int32_t plNumReg, const QString &psUtente)
{
    try {
        DbConn.EseguiSqlPar(gsNomeConn,
                            QStringLiteral("DELETE FROM LockGest WHERE Tipo = ? AND Anno = ? AND NumReg = ? AND Utente = ?"),
                            {UtilLib.SqlPar(psTipo, 8), UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumReg, 3),
                             UtilLib.SqlPar(psUtente, 8)});
        return true;
    } catch (const VbError &e) {
        if (ErroreDiConflitto(UtilLib.NumErrore(e.numero())))
            throw;
        return false;
    }
}

void AccodaErroriDi(QString &psErrori, int16_t &piNumErrori, const QString &psAltri)
{
    for (const QString &voce : psAltri.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (voce.startsWith(QStringLiteral("..............")))
            continue;
        if (piNumErrori < 30)
            psErrori += voce + QStringLiteral("\r\n");
        else if (piNumErrori == 30)
            psErrori += QStringLiteral("..............");
        if (piNumErrori < INT16_MAX)
            ++piNumErrori;
    }
}
