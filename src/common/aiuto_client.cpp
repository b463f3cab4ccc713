/*
 * Decodes typed codes, opens the lookup window and reads record columns through the one shared
 * lookup library object. DecodCodice decodes first and, only when that fails and its guards allow,
 * opens the lookup through ApriAiuto and decodes again, so that a chosen code passes the same
 * check as a typed one. Options such as MostraImg and RetZeroRec live in the library and outlast a
 * call, hence the setting and resetting around a search. The inactive-articles setting is read
 * once and kept until azzeraDecodCampi forgets it.
 */
#include "common/aiuto_client.h"

#include <QApplication>

#include "platform/errors.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/ui/controlli.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

namespace {
constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF12 = 123;

AiutoLibreria &libreria()
{
    // Error 91 is Visual Basic's "object variable not set": a library not yet created reaches the
    // callers as a VbError, not as a null dereference.
    if (!AiutoLib)
        throw VbError(91, QStringLiteral("AiutoLib"));
    return *AiutoLib;
}

// The shared message window is showing a message.
bool messaggioVisibile()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && testoUguale(w->objectName(), QStringLiteral("frmMsgCom")))
            return true;
    return false;
}

// Kept apart from the value, since an empty setting could not tell "read and empty" from "not read
// yet".
bool &inattiviLetti()
{
    static bool letto = false;
    return letto;
}
QString &noDecInattivi()
{
    static QString v;
    return v;
}
}  // namespace

Variant ApriAiuto(const QString &id, QWidget *codice, QWidget *descrizione, int keyCode, const Variant &valore,
                  int *scelto, const QString &colonneAgg, const Variant &valore8, const QString &filtro)
{
    // 112 (F1) and 124 (F13) are refused here before the library is touched, while -1 or -4 go
    // through.
    if (!(keyCode < 0 || (keyCode >= kF2 && keyCode <= kF12)))
        return Variant();
    AiutoLibreria &lib = libreria();
    ErroriIgnorati ignora;
    QString colonne = colonneAgg;
    ignora([&] {
        QString elenco = LeggiPersonal(QStringLiteral("Help"), id + QStringLiteral("Campi"), Variant(QString())).text();
        // A user's list that begins with ",No," in any case turns the whole list off; the caller's
        // own columns stay.
        if (elenco.left(4).compare(QLatin1String(",No,"), Qt::CaseInsensitive) == 0)
            elenco.clear();
        // The comma goes in only between two non-empty parts: "A" and "B" give "A,B", and so do
        // "A," and "B".
        if (!colonne.isEmpty() && !elenco.isEmpty() && !colonne.endsWith(QLatin1Char(',')))
            colonne += QLatin1Char(',');
        colonne += elenco;
    });
    ignora([&] {
        const QString sqlPass =
            LeggiPersonal(QStringLiteral("Help"), id + QStringLiteral("SQLPass"), Variant(QString())).text();
        // With a second argument ovLeggiPar sets the option, with one it reads it. False is
        // written as well, so that the setting of one lookup does not carry over to the next.
        lib.Opzioni().ogComlin().ovLeggiPar(QStringLiteral("ForzaPassThrough"), Variant(sqlPass == QLatin1String("S")));
    });
    const int32_t coloreTenuto = lib.Impostazioni().olColBackOk;
    lib.Impostazioni().olColBackOk = glColBackGotFocus;
    for (const char *m : {"MargSopra", "MargSotto", "MargSin", "MargDestra"})
        lib.Opzioni().ogComlin().ovLeggiPar(QString::fromLatin1(m), Variant(int16_t(0)));
    // The flag is held in two places, and both are switched off before the search and again after
    // it, so that one turned on meanwhile does not last into the next lookup.
    auto niente = [&] {
        lib.ImpostaPar(12, QStringLiteral("MostraImg"), Variant(false));
        lib.Opzioni().ovLeggiPar(QStringLiteral("MostraImg"), Variant(false));
    };
    niente();

    // The library needs somewhere to write the outcome even when the caller passes no scelto.
    int sceltoLocale = 0;
    const Variant r = lib.Ricerca(id, codice, descrizione, keyCode, QApplication::activeWindow(), valore, sceltoLocale,
                                  valore8, colonne, filtro);
    if (scelto)
        *scelto = sceltoLocale;
    lib.Impostazioni().olColBackOk = coloreTenuto;
    niente();
    return r;
}

Variant DecodArtConto(const QString &id, QWidget *codice, QWidget *descrizione, const Variant &valore, int noRicerca,
                      const Variant &valore6, const QString &testo7, Variant *valore8, const QString &filtro,
                      int noRicerca2, int cedi)
{
    // A null pointer and a missing value both become an empty text. The decode works on this copy,
    // which is written back only if the caller gave a variable.
    Variant v8 = (valore8 && !valore8->isMissing()) ? *valore8 : Variant(QString());
    Variant risultato;
    if (UtilLib.ValVuoto(Variant(Controlli::testo(codice))) || noRicerca == -1 || noRicerca2 == -1) {
        risultato = libreria().Decodifica(id, codice, descrizione, valore, noRicerca, testo7, valore6, v8, filtro);
    } else {
        int aperto = 0;
        // The first -1 leaves the key to the settings, the second allows the lookup. The empty
        // text in between leaves the field as typed while the window is open.
        risultato = DecodCodice(id, codice, descrizione, valore, noRicerca, valore6, testo7, &v8, filtro, QString(),
                                Variant(int16_t(0)), Variant::missing(), -1, -1, QString(), &aperto, 0, nullptr, cedi);
    }
    if (valore8)
        *valore8 = v8;
    return risultato;
}

Variant DecodCodice(const QString &id, QWidget *codice, QWidget *descrizione, const Variant &valore, int noRicerca,
                    const Variant &valore6, const QString &testo7, Variant *valore8, const QString &filtro,
                    const QString &colonneAgg, const Variant &valore11, const Variant &filtroRicerca, int keyCode,
                    int ricercaConsentita, const QString &testoDurante, int *aperto, int cediPrima, QObject *,
                    int cedi)
{
    AiutoLibreria &lib = libreria();
    if (aperto)
        *aperto = 0;
    // Each decode starts from a copy of this value, so the second is not fed what the first wrote,
    // and a lookup closed without a choice can put it back.
    const Variant v8Originale = (valore8 && !valore8->isMissing()) ? *valore8 : Variant(QString());
    const Variant retZeroTenuto = lib.Opzioni().ovLeggiPar(QStringLiteral("RetZeroRec"));

    auto decodifica = [&]() {
        Variant copia = v8Originale;
        Variant r = lib.Decodifica(id, codice, descrizione, valore, noRicerca, testo7, valore6, copia, filtro);
        if (valore8)
            *valore8 = copia;
        return r;
    };

    const Variant r = decodifica();
    // -1 is True, a code that was found. In the other cases too the result of the first decode is
    // the answer and aperto stays 0.
    if (r == Variant(int16_t(-1)) || UtilLib.ValVuoto(Variant(Controlli::testo(codice))) ||
        testoUguale(gsDecodHelpAbil, QStringLiteral("N")) || ricercaConsentita == 0 || messaggioVisibile())
        return r;

    // Handlers of pending events run inside this call and may change the field or the focus before
    // the lookup opens.
    if (cedi == 0)
        QApplication::processEvents();
    // A missing lookup filter falls back on the decode's filter, while an empty one opens the
    // lookup unfiltered.
    const QString filtroLookup = filtroRicerca.isMissing() ? filtro : filtroRicerca.text();
    int tasto = keyCode;
    if (gbDecodHelpPersKey) {
        const int n = UtilLib.ValInt(LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("Hlp") + id, Variant("0")));
        // The setting counts function keys: 2 gives 113 (F2) and 12 gives 123 (F12). It overrides
        // even a key passed by the caller; 0 leaves that key alone.
        if (n != 0)
            tasto = n + 111;
    }
    if (tasto == -1) {
        if (testoUguale(gsDecodHelpAbil, QStringLiteral("C"))) {
            tasto = kF2;
        } else if (testoUguale(gsDecodHelpAbil, QStringLiteral("D"))) {
            tasto = kF3;
        } else {
            const int n = UtilLib.ValInt(Variant(gsDecodHelpAbil));
            // A number n becomes the negative key -(n + 1), so 1 gives -2 and 3 gives -4; -1 is
            // left for a setting that is no positive number.
            tasto = n > 0 ? -(n + 1) : -1;
        }
    }
    QString testoTenuto;
    const bool mostraTesto = !testoDurante.isEmpty();
    if (mostraTesto) {
        testoTenuto = Controlli::testo(codice);
        Controlli::impostaTesto(codice, testoDurante);
    }
    if (aperto)
        *aperto = -1;
    if (cediPrima != 0)
        QApplication::processEvents();
    // Holds for the lookup only: the value read at the start is put back both on the normal path
    // and when the lookup raises.
    lib.Opzioni().ovLeggiPar(QStringLiteral("RetZeroRec"), Variant(int16_t(1)));

    int scelto = 0;
    try {
        Variant esito = ApriAiuto(id, codice, descrizione, tasto, valore, &scelto, colonneAgg, valore11, filtroLookup);
        if (descrizione && Controlli::testo(descrizione) == AiutoLibreria::Inesistente &&
            UtilLib.ValInt(esito) == 1) {
            // The lookup left the description as not existing, so it is opened once more with the
            // other key: F2 becomes F3, any other key becomes F2. This second call also overwrites
            // scelto.
            tasto = tasto == kF2 ? kF3 : kF2;
            ApriAiuto(id, codice, descrizione, tasto, valore, &scelto, colonneAgg, valore11, filtroLookup);
        }
    } catch (...) {
        lib.Opzioni().ovLeggiPar(QStringLiteral("RetZeroRec"), retZeroTenuto);
        throw;
    }
    lib.Opzioni().ovLeggiPar(QStringLiteral("RetZeroRec"), retZeroTenuto);

    // Nothing chosen: the typed text and the caller's value return to what they were, so that the
    // field does not keep the temporary text.
    if (scelto == 0) {
        if (mostraTesto)
            Controlli::impostaTesto(codice, testoTenuto);
        if (valore8)
            *valore8 = v8Originale;
        return Variant(false);
    }
    return decodifica();
}

Variant DecodCampi(const QString &id, const Variant &codice, QString &descrizione, const Variant &valore, int, int,
                   const QString &, int, QList<Variant> &campi, const QString &filtro)
{
    QString condizione = filtro;
    if (testoUguale(id, QStringLiteral("Articolo"))) {
        if (!inattiviLetti()) {
            noDecInattivi() =
                LeggiPersonal(QStringLiteral("Articoli"), QStringLiteral("NoDecInattivi"), Variant("N")).text();
            // Set after the read, so that a read that raises is tried again at the next call.
            inattiviLetti() = true;
        }
        if (testoUguale(noDecInattivi(), QStringLiteral("S"))) {
            // The caller's filter is bracketed so that its own Or cannot take the inactive
            // articles back in.
            if (!condizione.trimmed().isEmpty())
                condizione = QStringLiteral("(") + condizione + QStringLiteral(") And ");
            // With the filter "A=1 Or B=2" the condition becomes "(A=1 Or B=2) And
            // (ucase(Inattivo)<>'S')"; with a blank filter it is this test alone.
            condizione += QStringLiteral(" (ucase(Inattivo)<>'S') ");
        }
    }
    return libreria().LeggiCampi(id, codice, descrizione, valore, campi, condizione);
}

Variant DecodCampi(const QString &id, const Variant &codice, QList<Variant> &campi, const QString &filtro)
{
    QString descrizione;
    return DecodCampi(id, codice, descrizione, Variant::missing(), 0, 8, QString(), 0, campi, filtro);
}

Variant DecodCampi(const QString &id, const Variant &codice, Variant &campo, const QString &filtro)
{
    QList<Variant> campi{campo};
    const Variant r = DecodCampi(id, codice, campi, filtro);
    // When no record matches, campo still holds the column name, so the result must be checked
    // before the value is used.
    campo = campi.value(0);
    return r;
}

Variant DecodVarie(const Variant &a, const Variant &b, Variant &c, const Variant &d)
{
    return libreria().DecodificaVarie(a, b, c, d);
}

void azzeraDecodCampi()
{
    // Clearing this flag is what forces the new read; the text alone would not.
    inattiviLetti() = false;
    noDecInattivi().clear();
}
