#include "fulfilment/frame/avvio_run.h"

#include <QList>

#include "common/aiuto_client.h"
#include "common/conti.h"
#include "fulfilment/frame/appoggio_temp.h"
#include "fulfilment/frame/documenti_run.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "platform/utillib.h"

namespace {

constexpr long kNonTrovato = -1;
constexpr long kErroreLettura = 1;

// Reads the fields of the code's row into campi: kNonTrovato, kErroreLettura or 0.
long leggi(const char *id, const QString &codice, QList<Variant> &campi)
{
    const long r = DecodCampi(QLatin1String(id), Variant(codice), campi).toLong();
    return r == kNonTrovato || r == kErroreLettura ? r : 0;
}

// The refusal for a code that could not be read: "<soggetto> non trovat<o|a>" or "Errore nella
// lettura del|della <soggetto>".
QString rifiutoCodice(long esito, const QString &soggetto, bool femminile)
{
    if (esito == kNonTrovato)
        return soggetto + (femminile ? QStringLiteral(" non trovata") : QStringLiteral(" non trovato"));
    return (femminile ? QStringLiteral("Errore nella lettura della ") : QStringLiteral("Errore nella lettura del ")) +
           soggetto;
}

// A date of the run: given, a day a date can be, and inside the fiscal years the program can
// place a date in (when the company has them).
QString controllaData(const VbDate &data, const QString &nome, bool diEvasione)
{
    if (data.serial == 0 || data <= VbDate::noDate())
        return QStringLiteral("Manca la ") + nome;
    const QString nonValida = nome.left(1).toUpper() + nome.mid(1) + QStringLiteral(" non valida: ") + data.toDateString();
    int16_t anno = 0;
    QString msg;
    const int esito = ControllaDataStampa(data, anno, msg);
    if (esito == 4 || esito == 5)
        return diEvasione ? msg : nonValida;
    // The open-ended end of the calendar is no day a document is made on.
    if (data >= VbDate::maxDate())
        return nonValida;
    return {};
}

QString controllaLimite(int32_t limite, const char *nome)
{
    if (limite >= 0)
        return {};
    return QStringLiteral("Limite dei numeri ") + QLatin1String(nome) + QStringLiteral(" non valido: ") +
           QString::number(limite);
}

// A stock causal given to the run, or named by a document type: it must exist.
QString controllaCausale(const QString &causale)
{
    QList<Variant> campi{Variant("CarScar")};
    const long r = leggi("MagCausale", causale, campi);
    return r == 0 ? QString() : rifiutoCodice(r, QStringLiteral("causale di magazzino ") + causale, true);
}

QString controllaConti(const ControlloRun &c)
{
    if (UtilLib.ValVuoto(Variant(c.contoDa)) || UtilLib.ValVuoto(Variant(c.contoA)))
        return {};
    QString g1, m1, c1, g2, m2, c2;
    DividiCodice(c.contoDa.trimmed(), g1, m1, c1);
    DividiCodice(c.contoA.trimmed(), g2, m2, c2);
    const QString da = g1 + m1 + c1;
    // A range runs between any two codes; a run limited to one account names one that exists.
    if (da.compare(g2 + m2 + c2, Qt::CaseInsensitive) != 0)
        return {};
    QList<Variant> campi{Variant("Gruppo")};
    const long r = leggi("Conto", da, campi);
    return r == 0 ? QString() : rifiutoCodice(r, c.soggettoConto + QLatin1Char(' ') + c.contoDa.trimmed(), false);
}

}  // namespace

QString ControllaRun(const ControlloRun &c)
{
    // Values: what every order or document of the run would carry.
    if (c.anno < 100 || c.anno > 9999)
        return QStringLiteral("Anno dei documenti non valido: ") + QString::number(c.anno);
    QString r = controllaData(c.dataEvasione, QStringLiteral("data di evasione"), true);
    if (!r.isEmpty())
        return r;
    if (!UtilLib.ValVuoto(c.dataDocumento, 7)) {
        r = controllaData(UtilLib.ValData(c.dataDocumento), QStringLiteral("data del documento"), false);
        if (!r.isEmpty())
            return r;
    }
    for (const auto &[limite, nome] : {std::pair{c.numRifDa, "di riferimento"}, std::pair{c.numRifA, "di riferimento"},
                                       std::pair{c.numDocDa, "documento"}, std::pair{c.numDocA, "documento"}}) {
        r = controllaLimite(limite, nome);
        if (!r.isEmpty())
            return r;
    }

    // Codes: each one given must exist, with the causal its document type names.
    if (!c.tipoDocOrdini.trimmed().isEmpty()) {
        QList<Variant> campi{Variant("MagCausale")};
        const long esito = leggi("FattDocumento", c.tipoDocOrdini, campi);
        if (esito != 0)
            return rifiutoCodice(esito, QStringLiteral("tipo documento ") + c.tipoDocOrdini, false);
        const QString causale = campi.value(0).text();
        if (!causale.trimmed().isEmpty() && !(r = controllaCausale(causale)).isEmpty())
            return r;
    }
    if (!c.tipoDocEva.trimmed().isEmpty()) {
        QList<Variant> campi{Variant("Tipo")};
        const long esito = leggi("FattDocumento", c.tipoDocEva, campi);
        if (esito == kNonTrovato)
            return QStringLiteral("Il tipo documento da evadere ") + c.tipoDocEva + QStringLiteral(" non è stato trovato");
        if (esito != 0)
            return rifiutoCodice(esito, QStringLiteral("tipo documento da evadere ") + c.tipoDocEva, false);
        const QString tipo = campi.value(0).text().trimmed();
        if (!c.tipiEvaAmmessi.isEmpty() && (tipo.size() != 1 || !c.tipiEvaAmmessi.contains(tipo, Qt::CaseInsensitive)))
            return c.tipoEvaErrato;
    }
    if (c.causaleRichiesta && c.causaleCarico.trimmed().isEmpty())
        return QStringLiteral("Manca la causale di magazzino del carico merce");
    if (!c.causaleCarico.trimmed().isEmpty() && !(r = controllaCausale(c.causaleCarico)).isEmpty())
        return r;
    if (!UtilLib.ValVuoto(Variant(c.moneta))) {
        QList<Variant> campi{Variant("Moneta")};
        const long esito = leggi("Moneta", c.moneta, campi);
        if (esito != 0)
            return rifiutoCodice(esito, QStringLiteral("moneta ") + c.moneta, true);
    }
    return controllaConti(c);
}

void ScartaParametriRun(const QString &psUtente, const FamigliaOrdini &famiglia, int16_t piAnno)
{
    if (RunConclusa(psUtente, famiglia, piAnno))
        CancellaAppoggioTemp(psUtente, famiglia.idProgramma);
}
