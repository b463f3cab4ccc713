// Company parameters and personal settings read at start-up, over an in-process menu.
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "support/menu_finto.h"
#include "support/stampa_qt.h"

namespace {

// Runs LeggiParAzie, LeggiPersonal and MostraVersione against a menu held in memory. The services
// they call are replaced by lambdas that note each call in servizi, so a test can check arguments
// and order as well as the resulting globals.
class ParametriAzienda : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parameters are stored in globals, so values left by an earlier test are cleared
        // before this one reads its own.
        AzzeraGlobaliAvvio();
        impostaMenuClient(&menu);
        menu.nomeProgramma = QStringLiteral("ORVORDINI");
        ServiziParametri &s = serviziParametri();
        // The lira answers 0 and 0, every other currency 4 and 2. The two euro numbers differ so
        // that a swap of the two outputs would show up in giNumDecGestEuro and giNumDecEuro.
        s.leggiMoneta = [this](const QString &codice, int16_t &gest, int16_t &dec) {
            servizi << QStringLiteral("LeggiMoneta(%1)").arg(codice);
            gest = codice == QLatin1String("L.") ? 0 : 4;
            dec = codice == QLatin1String("L.") ? 0 : 2;
        };
        s.creaConnOdbc = [this](const QString &db, const QString &login, const QString &pwd) {
            servizi << QStringLiteral("CreaConnOdbc(%1|%2|%3)").arg(db, login, pwd);
        };
        // Echoes the default unless a test fills formatoIni, which stands for a format found in
        // the ini.
        s.leggiIni = [this](const QString &sez, const QString &chiave, const QString &predefinito) {
            servizi << QStringLiteral("LeggiIni(%1|%2|%3)").arg(sez, chiave, predefinito);
            return formatoIni.isEmpty() ? predefinito : formatoIni;
        };
        // Compares addresses, to show that the service receives the installed menu itself.
        s.impostaAiutoSupp = [this](MenuClient &m) {
            servizi << QStringLiteral("AiutoSupp(%1)").arg(&m == &menu ? QStringLiteral("menu") : QStringLiteral("altro"));
        };
        // Reading the parameters does not need the connection window; the version test sets its
        // own.
        s.frmConn = nullptr;
    }
    void TearDown() override
    {
        // The menu is a member and the lambdas capture this, so neither may stay reachable through
        // the globals once the fixture is destroyed.
        impostaMenuClient(nullptr);
        serviziParametri() = ServiziParametri();
        AzzeraGlobaliAvvio();
    }

    MenuFinto menu;
    QStringList servizi;
    QString formatoIni;
};

// With nothing stored, each parameter takes its default. The date is the one MenuFinto gives
// without being told.
TEST_F(ParametriAzienda, MenuVuotoDaIValoriPredefiniti)
{
    // Set to true beforehand so that the check further down proves the reading turns it off.
    gbInChiusura = true;
    gsNomeDb = QStringLiteral("/dati/ditta.db");
    LeggiParAzie();
    EXPECT_EQ(gtDataMenu, VbDate::fromYmd(2024, 3, 15));
    EXPECT_EQ(gsDescAzie, QString());
    EXPECT_EQ(giNumDecQta, 0);
    EXPECT_EQ(giNumDecQtaArr, 0);
    EXPECT_EQ(gsMonetaDitta, QStringLiteral("Euro"));
    EXPECT_EQ(gsCodLira, QStringLiteral("L."));
    EXPECT_EQ(gsCodEuro, QStringLiteral("Euro"));
    EXPECT_EQ(gsOperCambio, QStringLiteral("/"));
    EXPECT_EQ(gsCambioLiraEuro, QStringLiteral("1936,27"));
    EXPECT_EQ(giNumDecLire, 0);
    EXPECT_EQ(giNumDecGestLire, 0);
    // 2 and 4 are the dec and gest answers of the currency lambda for "Euro", which shows that the
    // default code was the one looked up.
    EXPECT_EQ(giNumDecEuro, 2);
    EXPECT_EQ(giNumDecGestEuro, 4);
    EXPECT_EQ(glColErrore, 255);
    // The value has its top bit set and does not fit a positive int32_t, so it is cast and
    // compared as a negative number.
    EXPECT_EQ(glColNormale, static_cast<int32_t>(0x80000005u));
    EXPECT_EQ(glColBackGotFocus, 0xFFFF80);
    EXPECT_EQ(glColBackLostFocus, static_cast<int32_t>(0x80000005u));
    EXPECT_EQ(glColBackForm, 0);
    EXPECT_EQ(gsStatoFinestra, QString());
    EXPECT_EQ(gsArrotIvaEuro, QStringLiteral("A"));
    EXPECT_EQ(gsTastierinoVirgola, QString());
    EXPECT_EQ(gsDecodHelpAbil, QStringLiteral("N"));
    EXPECT_FALSE(gbDecodHelpPersKey);
    EXPECT_EQ(gsFormatoData, QStringLiteral("dd/mm/yyyy"));
    EXPECT_FALSE(gbInChiusura);
    // The whole list is compared, so an extra, missing or reordered call fails. Lira is looked up
    // before euro, and login and password are empty text when the menu has none.
    EXPECT_EQ(servizi, (QStringList{QStringLiteral("LeggiMoneta(L.)"), QStringLiteral("LeggiMoneta(Euro)"),
                                    QStringLiteral("CreaConnOdbc(/dati/ditta.db||)"),
                                    QStringLiteral("LeggiIni(Configurazioni|FormatData|dd/mm/yyyy)"),
                                    QStringLiteral("AiutoSupp(menu)")}));
}

// Every value here differs from its default, so a parameter that was not read cannot pass
// unnoticed.
TEST_F(ParametriAzienda, ValoriDelMenuEImpostazioniPersonali)
{
    menu.impostaParam(QStringLiteral("DescAzie"), Variant(QStringLiteral("Azienda Demo")));
    menu.impostaParam(QStringLiteral("Mag.NumDecQta"), Variant(QStringLiteral("3")));
    menu.impostaParam(QStringLiteral("Ditta.Moneta"), Variant(QStringLiteral("Lire")));
    menu.impostaParam(QStringLiteral("Ditta.CodLira"), Variant(QStringLiteral("ITL")));
    menu.impostaParam(QStringLiteral("Ditta.CodEuro"), Variant(QStringLiteral("EUR")));
    menu.impostaParam(QStringLiteral("Ditta.OperCambio"), Variant(QStringLiteral("*")));
    menu.impostaParam(QStringLiteral("Ditta.CambioLiraEuro"), Variant(QStringLiteral("1000")));
    menu.impostaParam(QStringLiteral("ColBackGotFocus"), Variant(QStringLiteral("65280")));
    menu.impostaParam(QStringLiteral("ColBacklostFocus"), Variant(QStringLiteral("16777215")));
    menu.impostaParam(QStringLiteral("SqlLogin"), Variant(QStringLiteral("ordini")));
    menu.impostaParam(QStringLiteral("SqlPwd"), Variant(QStringLiteral("segreta")));
    // The text after the number is ignored for this setting, which gives 12632256.
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("ColBackForm"), QStringLiteral("12632256 grigio"));
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("ArrotIvaEuro"), QStringLiteral("S"));
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("TastierinoVirgola"), QStringLiteral("S"));
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("DecodHelpAbil"), QStringLiteral("S"));
    // A small "s" turns this flag on too.
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("DecodHelpPersKey"), QStringLiteral("s"));
    formatoIni = QStringLiteral("yyyy-mm-dd");
    gsNomeDb = QStringLiteral("Ditta01");

    LeggiParAzie();
    EXPECT_EQ(gsDescAzie, QStringLiteral("Azienda Demo"));
    EXPECT_EQ(giNumDecQta, 3);
    // There is no parameter of its own for this one: it follows Mag.NumDecQta.
    EXPECT_EQ(giNumDecQtaArr, 3);
    EXPECT_EQ(gsMonetaDitta, QStringLiteral("Lire"));
    EXPECT_EQ(gsCodLira, QStringLiteral("ITL"));
    EXPECT_EQ(gsCodEuro, QStringLiteral("EUR"));
    EXPECT_EQ(gsOperCambio, QStringLiteral("*"));
    EXPECT_EQ(gsCambioLiraEuro, QStringLiteral("1000"));
    EXPECT_EQ(glColBackGotFocus, 65280);
    EXPECT_EQ(glColBackLostFocus, 16777215);
    EXPECT_EQ(glColBackForm, 12632256);
    EXPECT_EQ(gsArrotIvaEuro, QStringLiteral("S"));
    EXPECT_EQ(gsTastierinoVirgola, QStringLiteral("S"));
    EXPECT_EQ(gsDecodHelpAbil, QStringLiteral("S"));
    EXPECT_TRUE(gbDecodHelpPersKey);
    EXPECT_EQ(gsFormatoData, QStringLiteral("yyyy-mm-dd"));
    // The lookups use the codes read from the menu, not the defaults, so the codes have to be read
    // before LeggiMoneta is called.
    EXPECT_TRUE(servizi.contains(QStringLiteral("LeggiMoneta(ITL)")));
    EXPECT_TRUE(servizi.contains(QStringLiteral("LeggiMoneta(EUR)")));
    EXPECT_TRUE(servizi.contains(QStringLiteral("CreaConnOdbc(Ditta01|ordini|segreta)")));
    // Login before password, as the database hook expects them.
    EXPECT_LT(menu.chiaviLette.indexOf(QStringLiteral("SqlLogin")), menu.chiaviLette.indexOf(QStringLiteral("SqlPwd")));
}

TEST_F(ParametriAzienda, ColoreDelloSfondoLettoComeNumeroIniziale)
{
    struct Caso {
        const char *valore;  // nullptr: not stored
        int32_t atteso;
    };
    // Only the leading number counts: "42xyz" gives 42, "-3" keeps its sign, and text with no
    // number in front gives 0 instead of an error. The two focus colours are stricter and refuse
    // such text.
    const Caso casi[] = {{nullptr, 0}, {"", 0}, {"abc", 0}, {"255", 255}, {"42xyz", 42}, {"-3", -3}};
    for (const Caso &c : casi) {
        // A new menu for each case keeps the value of one from reaching the next. It replaces the
        // fixture's menu, so it has to be installed before the reading.
        MenuFinto m;
        impostaMenuClient(&m);
        // A null pointer leaves the setting unstored, which is a different case from storing empty
        // text.
        if (c.valore)
            m.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("ColBackForm"), QString::fromUtf8(c.valore));
        LeggiParAzie();
        EXPECT_EQ(glColBackForm, c.atteso) << (c.valore ? c.valore : "(non memorizzato)");
    }
}

TEST_F(ParametriAzienda, FinestreMassimizzate)
{
    struct Caso {
        const char *lista;  // nullptr: not stored
        const char *programma;
        bool massimizzato;
    };
    // The list is split at the commas and whole entries are compared, ignoring case and the blanks
    // around them, so "orvcont, orvordini" matches ORVORDINI. A trailing comma does not stop
    // "TUTTI," from being the whole list.
    const Caso casi[] = {
        {nullptr, "ORVORDINI", false},
        {"", "ORVORDINI", false},
        {"tutti", "ORVORDINI", true},
        {"TUTTI,", "ORVORDINI", true},
        {"ORVORDINI", "ORVORDINI", true},
        {"orvcont,OrvOrdini,orvmag", "ORVORDINI", true},
        {"orvcont, orvordini", "ORVORDINI", true},
        {"orvcont,orvmag", "ORVORDINI", false},
        // A name that is only the tail of a listed one does not match.
        {"XORVORDINI", "ORVORDINI", false},
        {"GESTORVORDINI,orvcont", "ORVORDINI", false},
        // "tutti" is a word of the list only when it is the whole list.
        {"tutti,orvcont", "ORVORDINI", false},
        // Without a program name nothing matches, not even an empty entry.
        {"orvcont,,orvmag", "", false},
    };
    for (const Caso &c : casi) {
        MenuFinto m;
        impostaMenuClient(&m);
        m.nomeProgramma = QString::fromUtf8(c.programma);
        if (c.lista)
            m.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("Massimizzato"), QString::fromUtf8(c.lista));
        LeggiParAzie();
        // The globals are not cleared between cases, so an expected empty text after a "2" also
        // proves that each reading writes the state again.
        EXPECT_EQ(gsStatoFinestra, c.massimizzato ? QStringLiteral("2") : QString())
            << (c.lista ? c.lista : "(non memorizzato)") << " / " << c.programma;
    }
}

TEST_F(ParametriAzienda, DecimaliDelleQuantita)
{
    struct Caso {
        Variant valore;  // Missing: not set
        int16_t atteso;
    };
    // A missing, empty or blank value means 0 decimals, and a number is accepted both as text and
    // as an integer.
    const Caso casi[] = {{Variant::missing(), 0}, {Variant(QString()), 0}, {Variant(QStringLiteral("  ")), 0},
                         {Variant(QStringLiteral("0")), 0}, {Variant(QStringLiteral("3")), 3}, {Variant(int32_t(2)), 2}};
    for (const Caso &c : casi) {
        MenuFinto m;
        impostaMenuClient(&m);
        // A Missing value is not stored at all, so the menu answers as for an unknown parameter.
        if (!c.valore.isMissing())
            m.impostaParam(QStringLiteral("Mag.NumDecQta"), c.valore);
        LeggiParAzie();
        EXPECT_EQ(giNumDecQta, c.atteso) << c.valore.debugText().toStdString();
        EXPECT_EQ(giNumDecQtaArr, c.atteso) << c.valore.debugText().toStdString();
    }
}

TEST_F(ParametriAzienda, UnNumeroNonValidoFermaLAvvioDicendoQualeParametro)
{
    struct Caso {
        const char *chiave;
        const char *valore;
    };
    // None of these texts is a number, "#ff00ff" included. They must stop the start-up instead of
    // turning into 0, as an unreadable ColBackForm does.
    const Caso casi[] = {{"Mag.NumDecQta", "tre"}, {"ColBackGotFocus", "verde"}, {"ColBacklostFocus", "#ff00ff"}};
    for (const Caso &c : casi) {
        MenuFinto m;
        impostaMenuClient(&m);
        m.impostaParam(QString::fromLatin1(c.chiave), Variant(QString::fromUtf8(c.valore)));
        try {
            LeggiParAzie();
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at the
            // first one.
            ADD_FAILURE() << c.chiave << ": nessun errore";
        } catch (const VbError &e) {
            EXPECT_EQ(e.numero(), ErrNum::TypeMismatch) << c.chiave;
            // The message has to hold both the parameter name and the rejected text, so that the
            // wrong entry can be found in the menu's data.
            EXPECT_TRUE(e.descrizione().contains(QString::fromLatin1(c.chiave))) << e.descrizione().toStdString();
            EXPECT_TRUE(e.descrizione().contains(QString::fromUtf8(c.valore))) << e.descrizione().toStdString();
        }
    }
}

TEST_F(ParametriAzienda, UnServizioMancanteFermaLAvvioDicendoQuale)
{
    // Only this service is removed, so the error text must name it and not just say that something
    // is unset.
    serviziParametri().creaConnOdbc = nullptr;
    try {
        LeggiParAzie();
        FAIL() << "nessun errore";
    } catch (const VbError &e) {
        // The missing service is reported as a VbError that can be caught, not as a call through
        // an empty function.
        EXPECT_EQ(e.numero(), 91);
        EXPECT_TRUE(e.descrizione().contains(QStringLiteral("CreaConnOdbc")));
    }
}

TEST_F(ParametriAzienda, IlMenuAssenteFermaLaLettura)
{
    // An unreachable menu must not look like an empty one: the error passes through LeggiParAzie,
    // where an empty menu would give the defaults.
    menu.assente = true;
    try {
        LeggiParAzie();
        FAIL() << "nessun errore";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), 462);
    }
}

TEST_F(ParametriAzienda, LeggiPersonal)
{
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("DataMinima"), QStringLiteral("01/01/2000"));
    // Stored but empty: this counts as found, so the default "x" is not used for it.
    menu.impostaPersonale(QStringLiteral("Tutti"), QStringLiteral("Vuota"), QString());
    menu.impostaPersonale(QStringLiteral("EvasionePrev"), QStringLiteral("CreaNotaAcq"), QStringLiteral("N"));
    struct Caso {
        const char *nome;
        QString sezione, chiave;
        Variant predefinito, sezione2, chiave2;
        // risultato is what the caller gets after the default is applied, grezzo what was found
        // before that.
        QString risultato, grezzo;
    };
    // The value that stands for "not stored". It is returned as the result only when there is no
    // default either.
    const QString marca = QStringLiteral("§ç~$!^");
    const Variant mancante = Variant::missing();
    // The second pair is tried only when the first is not stored and both its section and its key
    // are given. With "EvasionePrev" but no second key, the stored "N" is not reached and the
    // default "S" is returned. When the first pair is stored, as DataMinima is, the second has no
    // effect.
    const Caso casi[] = {
        {"memorizzata", "Tutti", "DataMinima", Variant(QStringLiteral("01/01/1900")), mancante, mancante,
         "01/01/2000", "01/01/2000"},
        {"memorizzata vuota", "Tutti", "Vuota", Variant(QStringLiteral("x")), mancante, mancante, "", ""},
        {"non memorizzata con predefinito", "Tutti", "Nessuna", Variant(QStringLiteral("N")), mancante, mancante, "N",
         marca},
        {"non memorizzata senza predefinito", "Tutti", "Nessuna", mancante, mancante, mancante, marca, marca},
        {"seconda chiave", "EvasionePre", "CreaNotaAcq", Variant(QStringLiteral("S")),
         Variant(QStringLiteral("EvasionePrev")), Variant(QStringLiteral("CreaNotaAcq")), "N", "N"},
        {"seconda chiave anch'essa assente", "EvasionePre", "X", Variant(QStringLiteral("S")),
         Variant(QStringLiteral("EvasionePrev")), Variant(QStringLiteral("Y")), "S", marca},
        {"seconda sezione senza seconda chiave", "EvasionePre", "CreaNotaAcq", Variant(QStringLiteral("S")),
         Variant(QStringLiteral("EvasionePrev")), mancante, "S", marca},
        {"la prima trovata vince", "Tutti", "DataMinima", mancante, Variant(QStringLiteral("EvasionePrev")),
         Variant(QStringLiteral("CreaNotaAcq")), "01/01/2000", "01/01/2000"},
    };
    for (const Caso &c : casi) {
        // Emptied so that position 0 is the first key read in this case.
        menu.chiaviLette.clear();
        Variant grezzo;
        const Variant r = LeggiPersonal(c.sezione, c.chiave, c.predefinito, &grezzo, c.sezione2, c.chiave2);
        EXPECT_EQ(r.text(), c.risultato) << c.nome;
        EXPECT_EQ(grezzo.text(), c.grezzo) << c.nome;
        // The first pair is read first in every case, under a key with a "§" before the last part,
        // such as "Personal.Tutti.§DataMinima".
        EXPECT_EQ(menu.chiaviLette.value(0), QStringLiteral("Personal.") + c.sezione + QStringLiteral(".§") + c.chiave)
            << c.nome;
    }
}

TEST_F(ParametriAzienda, MostraVersioneRiempieLaFinestraDiConnessione)
{
    QWidget frm;
    // Builds a label that can be found by its object name. It starts explicitly hidden, so a label
    // found showing later was shown by MostraVersione. The window owns the labels and deletes
    // them.
    auto etichetta = [&frm](const char *nome) {
        auto *l = new QLabel(&frm);
        l->setObjectName(QString::fromLatin1(nome));
        l->setVisible(false);
        return l;
    };
    QLabel *titolo = etichetta("labTitolo");
    QLabel *versione = etichetta("labVersione");
    QLabel *data = etichetta("LabDataVer");
    QLabel *logo = etichetta("imgLogo");
    QLabel *access = etichetta("imgAccess");
    int create = 0;
    // Counts the requests for the window: each call of MostraVersione asks for it once, which
    // makes 2 at the end.
    serviziParametri().frmConn = [&] {
        ++create;
        return &frm;
    };
    menu.impostaParam(QStringLiteral("Versione"), Variant(QStringLiteral("5.2.1")));
    menu.impostaParam(QStringLiteral("DataVersione"), Variant(QStringLiteral("01/02/2024")));

    MostraVersione(1, true);
    EXPECT_EQ(versione->text(), QStringLiteral("Versione 5.2.1"));
    EXPECT_EQ(data->text(), QStringLiteral("del 01/02/2024"));
    // isHidden is used because the window itself is never shown: isVisible would be false for its
    // labels even after they were set visible.
    for (QLabel *l : {titolo, versione, data, logo, access})
        EXPECT_FALSE(l->isHidden()) << l->objectName().toStdString();

    // The second argument governs imgAccess alone among the two images: with false it is hidden
    // again on the same window, while the logo stays.
    MostraVersione(1, false);
    EXPECT_TRUE(access->isHidden());
    EXPECT_FALSE(logo->isHidden());
    EXPECT_EQ(create, 2);
}

}  // namespace
