/*
 * Fills the program-wide values from the menu's parameters, the personal settings and a set of
 * replaceable services, and shows the version on the connection window. The services in
 * serviziParametri must be set before LeggiParAzie or MostraVersione runs, since one that is
 * needed but unset raises an error. LeggiParAzie works from top to bottom, and later steps use
 * values stored by earlier ones. An error stops it midway, with the values read so far already in
 * place.
 */
#include "programma/parametri_azienda.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "programma/globals.h"
#include "platform/utillib.h"

namespace {

[[noreturn]] void servizioMancante(const char *nome)
{
    throw VbError(91, QStringLiteral("Servizio non disponibile all'avvio: %1").arg(QString::fromLatin1(nome)),
                  QStringLiteral("LeggiParAzie"));
}

// Hands back the same callable it was given, so the check and the call fit in one expression. An
// unset service raises error 91 with its name instead of being called.
template <class F>
F &servizio(F &f, const char *nome)
{
    if (!f)
        servizioMancante(nome);
    return f;
}

Variant parametro(const QString &chiave) { return menuClient().LeggiParam(chiave, Variant(QString())); }

QString testoODefault(const QString &chiave, const QString &predefinito)
{
    const Variant v = parametro(chiave);
    // An empty parameter counts as not set, so clearing it in the menu brings the default back and
    // does not blank the value.
    return UtilLib.ValVuoto(v) ? predefinito : v.text();
}

// A colour held by the menu as a number: empty gives the default; a text that is not a
// number raises 13 naming the parameter.
int32_t colore(const QString &chiave, int32_t predefinito)
{
    const Variant v = parametro(chiave);
    if (UtilLib.ValVuoto(v))
        return predefinito;
    try {
        return v.toLong();
    } catch (const VbError &e) {
        // Keeps the number of the conversion error, so handlers that test it still work, and
        // replaces the text with one that names the parameter and the value found.
        throw VbError(e.numero(),
                      QStringLiteral("Il parametro \"%1\" del menu non è un colore valido: \"%2\"").arg(chiave, v.text()),
                      QStringLiteral("LeggiParAzie"));
    }
}

}  // namespace

ServiziParametri &serviziParametri()
{
    // Created on first use and shared by all callers. It is returned by reference, so services
    // assigned through it stay in place for later calls.
    static ServiziParametri s;
    return s;
}

int16_t LeggiParamIntero(const QString &chiave)
{
    const Variant v = parametro(chiave);
    // An unset or empty parameter means no decimals rather than a start-up that stops on a
    // conversion error whose text points at the menu.
    if (UtilLib.ValVuoto(v))
        return 0;
    try {
        // Text that is not empty but cannot be converted still stops with an error; only an empty
        // parameter becomes 0.
        return v.toInteger();
    } catch (const VbError &e) {
        throw VbError(e.numero(),
                      QStringLiteral("Il parametro \"%1\" del menu non è un numero intero: \"%2\"").arg(chiave, v.text()),
                      QStringLiteral("LeggiParAzie"));
    }
}

bool StatoMassimizzato(const QString &lista, const QString &nomeProgramma)
{
    QString l = lista;
    // With the closing comma added, "tutti" and "tutti," both match the test below. The whole list
    // must be that word: in "tutti,Abc" it is treated as an ordinary program name.
    if (!l.endsWith(QLatin1Char(',')))
        l += QLatin1Char(',');
    if (testoUguale(l, QStringLiteral("tutti,")))
        return true;
    // Whole names only: a program whose name is the tail of a listed one is not maximised.
    const QString nome = nomeProgramma.trimmed();
    // Without this, an empty program name would match the blank entry in a list such as "Abc,,Def"
    // or after a trailing comma.
    if (nome.isEmpty())
        return false;
    for (const QString &voce : lista.split(QLatin1Char(',')))
        if (testoUguale(voce.trimmed(), nome))
            return true;
    return false;
}

// Asks for a personal setting, then for the second section and key if the first is not stored and
// both were passed. Only the "not stored" marker brings in the default: a setting stored as empty
// is returned as it is. Without a default the caller receives the marker itself and must test for
// it.
Variant LeggiPersonal(const QString &psSezione, const QString &psChiave, const Variant &pvDefault, Variant *pvValore,
                      const Variant &pvSezione2, const Variant &pvChiave2)
{
    auto chiedi = [](const QString &sezione, const QString &chiave) {
        // The section and key form one parameter name: "Tutti" and "ColBackForm" ask for
        // "Personal.Tutti.§ColBackForm".
        return menuClient().LeggiParam(QStringLiteral("Personal.") + sezione + QStringLiteral(".§") + chiave,
                                       Variant(QString()));
    };
    auto nonMemorizzato = [](const Variant &v) { return v.isString() && testoUguale(v.rawString(), MarcaNonMemorizzato); };

    Variant risposta = chiedi(psSezione, psChiave);
    if (nonMemorizzato(risposta) && !pvSezione2.isMissing() && !pvChiave2.isMissing())
        risposta = chiedi(pvSezione2.text(), pvChiave2.text());
    // The caller's copy is taken before the default is applied, so it can still tell a stored
    // value from a default.
    if (pvValore)
        *pvValore = risposta;
    if (nonMemorizzato(risposta) && !pvDefault.isMissing())
        return pvDefault;
    return risposta;
}

void LeggiParAzie()
{
    MenuClient &menu = menuClient();
    ServiziParametri &srv = serviziParametri();

    gtDataMenu = menu.DataMenu();
    gsDescAzie = parametro(QStringLiteral("DescAzie")).text();
    giNumDecQta = LeggiParamIntero(QStringLiteral("Mag.NumDecQta"));

    gsMonetaDitta = testoODefault(QStringLiteral("Ditta.Moneta"), QStringLiteral("Euro"));
    gsCodLira = testoODefault(QStringLiteral("Ditta.CodLira"), QStringLiteral("L."));
    gsCodEuro = testoODefault(QStringLiteral("Ditta.CodEuro"), QStringLiteral("Euro"));
    gsOperCambio = testoODefault(QStringLiteral("Ditta.OperCambio"), QStringLiteral("/"));
    gsCambioLiraEuro = testoODefault(QStringLiteral("Ditta.CambioLiraEuro"), QStringLiteral("1936,27"));

    // The currency codes must have been read by now, as they select the currency. Management
    // decimals are passed before amount decimals; both are int16_t, so swapping them would still
    // compile. The second call needs no check because it uses the same service.
    servizio(srv.leggiMoneta, "LeggiMoneta")(gsCodLira, giNumDecGestLire, giNumDecLire);
    srv.leggiMoneta(gsCodEuro, giNumDecGestEuro, giNumDecEuro);

    giNumDecQtaArr = LeggiParamIntero(QStringLiteral("Mag.NumDecQta"));

    glColErrore = 255;
    glColNormale = ColoreFinestraSistema;
    glColBackGotFocus = colore(QStringLiteral("ColBackGotFocus"), ColoreFocusPredefinito);
    glColBackLostFocus = colore(QStringLiteral("ColBacklostFocus"), ColoreFinestraSistema);
    // The number the text begins with; any other text gives 0, never an error.
    glColBackForm = UtilLib.ValLng(
        LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("ColBackForm"), Variant(QStringLiteral("0"))).text());

    const QString lista =
        LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("Massimizzato"), Variant(QString())).text();
    gsStatoFinestra = StatoMassimizzato(lista, menu.NomeProgramma()) ? QStringLiteral("2") : QString();

    gsArrotIvaEuro = LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("ArrotIvaEuro"), Variant(QStringLiteral("A"))).text();
    gsTastierinoVirgola =
        LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("TastierinoVirgola"), Variant(QString())).text();
    gsDecodHelpAbil =
        LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("DecodHelpAbil"), Variant(QStringLiteral("N"))).text();
    // Only "S" turns this on; any other stored text leaves it False.
    gbDecodHelpPersKey = testoUguale(
        LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("DecodHelpPersKey"), Variant(QStringLiteral("N"))).text(),
        QStringLiteral("S"));

    const QString login = parametro(QStringLiteral("SqlLogin")).text();
    const QString password = parametro(QStringLiteral("SqlPwd")).text();
    // gsNomeDb is not set in this function, so start-up must have filled it beforehand. Login and
    // password are held in local variables for this call and not stored in a global.
    servizio(srv.creaConnOdbc, "CreaConnOdbc")(gsNomeDb, login, password);

    gsFormatoData = servizio(srv.leggiIni, "LeggiIni")(QStringLiteral("Configurazioni"), QStringLiteral("FormatData"),
                                                      QStringLiteral("dd/mm/yyyy"));

    servizio(srv.impostaAiutoSupp, "AiutoSupp")(menu);

    // Reached only when every step above has succeeded; after an error the flag keeps its earlier
    // value.
    gbInChiusura = false;
}

namespace {
// findChild searches all levels below the window by object name and type, so a control of the
// right name but another class is also reported as missing.
template <class T>
T *controllo(QWidget *frm, const char *nome)
{
    T *c = frm->findChild<T *>(QString::fromLatin1(nome));
    if (!c)
        throw VbError(ErrNum::ObjectRequired, descrizioneErrore(ErrNum::ObjectRequired),
                      QStringLiteral("frmConn.") + QString::fromLatin1(nome));
    return c;
}
}  // namespace

void MostraVersione(int16_t piCarica, bool pbMostraAccess)
{
    // The window is created on first use either way; the load flag only matters to a caller
    // that wants it loaded without touching its controls, which never happens here.
    (void)piCarica;
    // Two different failures are told apart: a service never set raises 91, while one that returns
    // no window raises ObjectRequired below.
    QWidget *frm = servizio(serviziParametri().frmConn, "frmConn")();
    if (!frm)
        throw VbError(ErrNum::ObjectRequired, descrizioneErrore(ErrNum::ObjectRequired), QStringLiteral("frmConn"));

    // The controls are changed one after another, so a missing one raises its error with the
    // earlier ones already updated. Only the controls are made visible here; they appear once the
    // window itself is shown.
    controllo<QWidget>(frm, "labTitolo")->setVisible(true);
    QLabel *versione = controllo<QLabel>(frm, "labVersione");
    versione->setText(QStringLiteral("Versione ") + parametro(QStringLiteral("Versione")).text());
    versione->setVisible(true);
    QLabel *data = controllo<QLabel>(frm, "LabDataVer");
    data->setText(QStringLiteral("del ") + parametro(QStringLiteral("DataVersione")).text());
    data->setVisible(true);
    controllo<QWidget>(frm, "imgLogo")->setVisible(true);
    // Set in both directions, so a later call with False hides a picture shown by an earlier one.
    controllo<QWidget>(frm, "imgAccess")->setVisible(pbMostraAccess);
}
