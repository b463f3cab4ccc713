// Field checks of the utility library and the hooks the database and window layers fill.
#include "platform/utillib.h"

namespace {

constexpr long DataNonValida = UtilLibrary::DataCampoNonValida;
constexpr long NessunaData = UtilLibrary::DataCampoNessuna;

// Six or eight digits typed without separators: ddmmyy or ddmmyyyy.
std::optional<VbDate> dataSoloCifre(const QString &t)
{
    // Other lengths cannot be cut into day, month and year without guessing.
    if (t.size() != 6 && t.size() != 8)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    return leggiData(t.left(2) + QLatin1Char('/') + t.mid(2, 2) + QLatin1Char('/') + t.mid(4));
}

}  // namespace

// Returns 0 for an empty field, the day's serial for a good date, or one of the two error codes.
// Only a good date rewrites the field, in the program's usual form; after an error the user finds
// the text as typed.
long UtilLibrary::ControllaDataCampo(QString &campo, int, bool messaggi, QString *messaggio) const
{
    const QString t = campo.trimmed();
    if (t.isEmpty())
        return 0;
    auto d = leggiData(t);
    // The digits-only reading is a second attempt, so a text leggiData already accepts keeps that
    // meaning.
    if (!d)
        d = dataSoloCifre(t);
    long r = 0;
    if (!d)
        r = DataNonValida;
    else if (d->dateOnly() == VbDate::noDate())
        r = NessunaData;
    if (r != 0) {
        const QString testo = QStringLiteral("Data Errata");
        // The caller's copy of the text is filled even when messaggi is false, so a caller can
        // show it in its own way.
        if (messaggio)
            *messaggio = testo;
        if (messaggi && agganci.mostraMessaggio)
            agganci.mostraMessaggio(testo);
        return r;
    }
    campo = d->toString();
    return static_cast<long>(d->dateOnly().serial);
}

// Returns 0 when the limits are in order or one of them is empty (an open range), 1 when the first
// is greater than the second, 2 when they cannot be compared.
int UtilLibrary::ControllaIntervallo(const Variant &da, const Variant &a, int tipo, bool, int, bool, bool) const
{
    if (ValVuoto(da, tipo) || ValVuoto(a, tipo))
        return 0;
    std::optional<int> c;
    if (tipo == 8) {
        c = confrontaTesto(da.text(), a.text(), TextCompare::NoCase);
    } else if (tipo == 7) {
        auto comeData = [](const Variant &v) -> std::optional<double> {
            if (v.isDate())
                return v.rawDouble();
            if (v.isString()) {
                auto d = leggiData(v.rawString());
                return d ? std::optional<double>(d->serial) : std::nullopt;
            }
            return std::nullopt;
        };
        auto x = comeData(da), y = comeData(a);
        // If either side is no date, c stays unset and the answer is 2.
        if (x && y)
            c = *x < *y ? -1 : (*x > *y ? 1 : 0);
    } else if (da.isNumeric() && a.isNumeric()) {
        // Texts are turned into numbers first, so "10" counts as greater than "9".
        c = compare(da.isString() ? Variant(*leggiNumero(da.rawString())) : da,
                    a.isString() ? Variant(*leggiNumero(a.rawString())) : a);
    }
    if (!c)
        return 2;
    return *c > 0 ? 1 : 0;
}

void UtilLibrary::IniziaTransazione(int workspace, bool opzione) const
{
    // With no hook set, the transaction calls do nothing and report nothing.
    if (agganci.iniziaTransazione)
        agganci.iniziaTransazione(workspace, opzione);
}

void UtilLibrary::ConfermaTransazione(int workspace, bool opzione) const
{
    if (agganci.confermaTransazione)
        agganci.confermaTransazione(workspace, opzione);
}

void UtilLibrary::AnnullaTransazione(int workspace, bool opzione) const
{
    if (agganci.annullaTransazione)
        agganci.annullaTransazione(workspace, opzione);
}

long UtilLibrary::MostraForm(QObject *&finestra, int modo) const
{
    return agganci.mostraForm ? agganci.mostraForm(finestra, modo) : 0;
}

bool UtilLibrary::FormOccupate(const QList<QObject *> &finestre) const
{
    return agganci.formOccupate ? agganci.formOccupate(finestre) : false;
}

long UtilLibrary::RiparaDb(const QString &percorso) const
{
    // Without a hook the answer is an error number, so a repair that never ran is not reported as
    // 0.
    return agganci.riparaDb ? agganci.riparaDb(percorso) : ErrNum::UnrecognisedFormat;
}

bool UtilLibrary::CercaCampoErrato(QObject *finestra, long colore, QString &nome, int &indice) const
{
    return agganci.cercaCampoErrato ? agganci.cercaCampoErrato(finestra, colore, nome, indice) : false;
}
