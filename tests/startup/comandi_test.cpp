// The menu's commands, dispatched by scMenuComandiClie over an in-process menu.
#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include "finestre_finte.h"
#include "support/stampa_qt.h"
#include "programma/globals.h"
#include "startup/menu_comandi.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"

namespace {

// Sends command strings through an in-process MenuFinto into scMenuComandiClie and checks the
// Variant that comes back. The dispatcher owns the menu, while the fixture keeps a plain pointer
// to it for sending commands and for setting the launch data. Window work goes to FinestreFinte,
// which records calls as text, so a test compares the answer, the recorded calls and the messages
// shown. The launch keys, the closing flag and the reason for a refused close are globals shared
// by the whole process, which is why they are reset on both sides of a test.
class ComandiMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the dispatcher is built, so that launch keys or a closing flag set by an
        // earlier test cannot reach this one. The test on unset launch keys depends on it.
        AzzeraGlobaliAvvio();
        auto m = std::make_unique<MenuFinto>();
        // The plain pointer has to be taken before the move on the next line, because the
        // moved-from unique_ptr is empty afterwards. It stays usable while the dispatcher that
        // received the menu is alive.
        menu = m.get();
        comandi = std::make_unique<scMenuComandiClie>(std::move(m), &finestre);
    }
    void TearDown() override { AzzeraGlobaliAvvio(); }

    Variant invia(const QString &com, const DatoMenu &param = DatoMenu(), const QString &keySec = QString())
    {
        return menu->invia(com, param, keySec);
    }

    // Declared before comandi on purpose: members are destroyed in reverse order, so the windows
    // double outlives the dispatcher that was given its address.
    FinestreFinte finestre;
    MenuFinto *menu = nullptr;
    std::unique_ptr<scMenuComandiClie> comandi;
    ScriptedMessages messaggi;
};

// Compares the type as well as the text, so an answer of another type that merely prints the same,
// such as a number in place of a string, still fails.
bool stesso(const Variant &a, const Variant &b) { return a.type() == b.type() && a.debugText() == b.debugText(); }

TEST_F(ComandiMenu, RisposteDeiComandiSemplici)
{
    gsLanciaKeyPrim = QStringLiteral("ORVART");
    gsLanciaKeySec = QStringLiteral("A001");
    struct Caso {
        const char *com;
        Variant risposta;
    };
    // Three spellings of "esiste" pin down that case does not matter. An unknown command and an
    // empty one both answer an empty string instead of raising an error.
    const Caso casi[] = {
        {"esiste", Variant(true)},
        {"Esiste", Variant(true)},
        {"ESISTE", Variant(true)},
        {"keyprgprim", Variant(QStringLiteral("ORVART"))},
        {"KeyPrgSec", Variant(QStringLiteral("A001"))},
        {"paramprgclie", Variant(QStringLiteral("$Default$"))},
        {"comandoprgclie", Variant(QString())},
        {"sconosciuto", Variant(QString())},
        {"", Variant(QString())},
    };
    for (const Caso &c : casi) {
        const Variant r = invia(QString::fromLatin1(c.com));
        EXPECT_TRUE(stesso(r, c.risposta)) << c.com << ": " << r.debugText().toStdString();
    }
    // Simple queries must have no side effects: no window call recorded and no message shown after
    // the whole table has run.
    EXPECT_TRUE(finestre.chiamate.isEmpty()) << finestre.chiamate.join(' ').toStdString();
    EXPECT_TRUE(messaggi.mostrati().empty());
}

TEST_F(ComandiMenu, ChiaviDiLancioNonImpostateRispondonoVuoto)
{
    EXPECT_TRUE(stesso(invia(QStringLiteral("keyprgprim")), Variant(QString())));
    EXPECT_TRUE(stesso(invia(QStringLiteral("keyprgsec")), Variant(QString())));
}

TEST_F(ComandiMenu, FineRispondeSecondoQuelloCheRestaAperto)
{
    struct Caso {
        const char *nome;
        QStringList restano;
        QString motivo;
        QString risposta;
    };
    // The answer follows from what is still loaded after the closing pass. Nothing left gives an
    // empty string; two windows left with no reason give "No Chiudi"; two left with
    // gsMotivoNoChiusura set give that reason word for word.
    const Caso casi[] = {
        {"tutto chiuso", {}, QString(), QString()},
        {"una finestra rifiuta", {QStringLiteral("frmPrincipale"), QStringLiteral("frmCaricOrd")}, QString(),
         QStringLiteral("No Chiudi")},
        {"maschera modale", {QStringLiteral("frmPrincipale"), QStringLiteral("frmMsgCom")},
         QStringLiteral("Maschera Modal"), QStringLiteral("Maschera Modal")},
    };
    for (const Caso &c : casi) {
        finestre.chiamate.clear();
        gsMotivoNoChiusura = c.motivo;
        // Runs inside ChiudiTutteFrm and replaces the loaded list, which is how a case simulates
        // windows that refuse to close. Capturing c by reference is fine because the command is
        // sent within the same iteration.
        finestre.allaChiusura = [&c](FinestreFinte &f) { f.caricate = c.restano; };
        const Variant r = invia(QStringLiteral("FINE"));
        EXPECT_TRUE(stesso(r, Variant(c.risposta))) << c.nome << ": " << r.debugText().toStdString();
        EXPECT_EQ(finestre.chiamate, QStringList{QStringLiteral("ChiudiTutteFrm")}) << c.nome;
        // The flag must be up while windows are being closed and down once the command has
        // answered, even when the close was refused.
        EXPECT_TRUE(finestre.inChiusuraDuranteIlPasso) << c.nome;
        EXPECT_FALSE(gbInChiusura) << c.nome;
    }
}

TEST_F(ComandiMenu, FineCheFallisceLasciaIlFlagDiChiusuraSpento)
{
    // The error starts in the middle of the closing pass, when the flag is already up. It has to
    // reach the caller, yet the flag must come down on the way, or the program would go on as if
    // it were closing.
    finestre.allaChiusura = [](FinestreFinte &) { throw VbError(5, QStringLiteral("Invalid procedure call")); };
    EXPECT_THROW(invia(QStringLiteral("fine")), VbError);
    EXPECT_FALSE(gbInChiusura);
}

TEST_F(ComandiMenu, RitornoaRiattivaUnaFinestraCaricataOAggiornaLAiuto)
{
    finestre.caricate = {QStringLiteral("frmPrincipale"), QStringLiteral("frmRicalcOrd")};
    EXPECT_TRUE(stesso(invia(QStringLiteral("ritornoa"), DatoMenu(QStringLiteral("FRMRICALCORD"))), Variant(QString())));
    EXPECT_EQ(finestre.chiamate.join(';'), QStringLiteral("ApriFrmDaNome(FRMRICALCORD|False||||)"));

    // Empty or not loaded: refresh the lookup window and focus the active one, errors ignored.
    for (const QString &nome : {QString(), QStringLiteral("frmCaricOrd")}) {
        finestre.chiamate.clear();
        // Makes AggiornaFrmAiuto raise after it has recorded its call. Seeing FocusFinestraAttiva
        // next in the list proves that the error is swallowed between the two steps and does not
        // end the command.
        finestre.aiutoFallisce = true;
        EXPECT_TRUE(stesso(invia(QStringLiteral("ritornoa"), DatoMenu(nome)), Variant(QString())));
        EXPECT_EQ(finestre.chiamate,
                  (QStringList{QStringLiteral("AggiornaFrmAiuto"), QStringLiteral("FocusFinestraAttiva")}))
            << nome.toStdString();
    }
}

TEST_F(ComandiMenu, AttivaAvvisaIlMenuPrimaDiLeggereIDatiDiLancio)
{
    // The window name sits in the /F: switch, here quoted and padded with blanks. The opener must
    // receive it trimmed, as frmUnLockPrev, with the /H: switch left out.
    menu->datiLancio.osParam = QStringLiteral("/H:aiuto.html /F:\"  frmUnLockPrev \"");
    menu->datiLancio.osChiLancia = QStringLiteral("ORVCONT");
    menu->datiLancio.osKeySecLancia = QStringLiteral("K2");
    menu->datiLancio.osParamLancia = QStringLiteral("X=1");
    EXPECT_TRUE(stesso(invia(QStringLiteral("attiva"), DatoMenu(), QStringLiteral("K9")), Variant(QString())));
    EXPECT_EQ(menu->chiamate, (QStringList{QStringLiteral("AttivaKey(K9)"), QStringLiteral("DatiLancio()")}));
    EXPECT_EQ(finestre.chiamate,
              QStringList{QStringLiteral("ApriFrmDaNome(frmUnLockPrev|True|K9|ORVCONT|K2|X=1)")});

    // Without a window switch the request is empty, and the window opener reports it.
    finestre.chiamate.clear();
    menu->datiLancio.osParam = QStringLiteral("/H:aiuto.html");
    invia(QStringLiteral("attiva"), DatoMenu(), QStringLiteral("K9"));
    EXPECT_EQ(finestre.chiamate, QStringList{QStringLiteral("ApriFrmDaNome(|True|K9|ORVCONT|K2|X=1)")});
}

TEST_F(ComandiMenu, PassaaApreLaFinestraRichiestaConLeChiaviDiLancio)
{
    menu->datiLancio.osChiLancia = QStringLiteral("ORVCONT");
    menu->datiLancio.osKeySecLancia = QStringLiteral("K2");
    menu->datiLancio.osParamLancia = QStringLiteral("X=1");
    // Here the window name comes from the command's parameter and the first key from the command
    // itself, while the launcher, its key and its parameters come from the launch data. The False
    // marks an opening that is not a launch.
    invia(QStringLiteral("PassaA"), DatoMenu(QStringLiteral("frmCaricOrd")), QStringLiteral("K3"));
    EXPECT_EQ(finestre.chiamate, QStringList{QStringLiteral("ApriFrmDaNome(frmCaricOrd|False|K3|ORVCONT|K2|X=1)")});
    EXPECT_FALSE(menu->chiamate.contains(QStringLiteral("AttivaKey(K3)")));
}

TEST_F(ComandiMenu, PreppassaaChiamaPassaADiOgniFinestraIgnorandoGliErrori)
{
    finestre.caricate = {QStringLiteral("frmPrincipale"), QStringLiteral("frmCaricOrd"), QStringLiteral("frmRicalcAcq")};
    // The first window raises after its call is recorded, so the two names that follow show that
    // the loop carries on past a failing window.
    finestre.senzaPassaA = {QStringLiteral("frmPrincipale")};
    EXPECT_TRUE(stesso(invia(QStringLiteral("preppassaa")), Variant(QString())));
    EXPECT_EQ(finestre.chiamate, (QStringList{QStringLiteral("PassaA(frmPrincipale)"), QStringLiteral("PassaA(frmCaricOrd)"),
                                              QStringLiteral("PassaA(frmRicalcAcq)")}));
}

// Builds the seven-element array the invoice notices read. Index 2 is the error number, with 0 for
// success. Index 3 holds the error text on failure, otherwise the note on unsent invoices for
// "FEInvio" or the waiting count for "FEAttesa". Index 6 is the number sent.
DatoMenu fe(const Variant &e2, const Variant &e3, const Variant &e6 = Variant())
{
    return DatoMenu::vettore({Variant(), Variant(), e2, e3, Variant(), Variant(), e6});
}

TEST_F(ComandiMenu, AvvisiDelleFattureElettroniche)
{
    // Thousands are marked with the program's separator, the one that is not the decimal one.
    const QString migliaia = separatoreDecimale() == QLatin1Char(',') ? QStringLiteral(".") : QStringLiteral(",");
    struct Caso {
        const char *com;
        DatoMenu param;
        QString testo;  // empty: nothing shown
    };
    const Caso casi[] = {
        {"FEInvio", fe(Variant(int32_t(0)), Variant(QString()), Variant(int32_t(1234))),
         QStringLiteral("Inviate 1") + migliaia + QStringLiteral("234 fatture")},
        {"feinvio", fe(Variant(int32_t(0)), Variant(QStringLiteral(" 2 (n. 12, 13)")), Variant(int32_t(5))),
         QStringLiteral("Inviate 5 fatture\r\nFatture non inviate per errori 2 (n. 12, 13)")},
        {"FEInvio", fe(Variant(int32_t(7)), Variant(QStringLiteral("servizio non raggiungibile"))),
         QStringLiteral("Errore nell'invio delle fatture\r\nErr: 7 - servizio non raggiungibile")},
        {"FEAttesa", fe(Variant(int32_t(0)), Variant(int32_t(0))), QString()},
        {"FEAttesa", fe(Variant(int32_t(0)), Variant(int32_t(4))), QStringLiteral("Ci sono 4 fatture in attesa")},
        {"FEATTESA", fe(Variant(int32_t(3)), Variant(QStringLiteral("timeout"))),
         QStringLiteral("Errore nella richiesta di fatture in attesa\r\nErr: 3 - timeout")},
    };
    for (const Caso &c : casi) {
        // Messages pile up across iterations, and the check below expects exactly one, so the list
        // is emptied before each command.
        messaggi.azzera();
        const Variant r = invia(QString::fromLatin1(c.com), c.param);
        EXPECT_TRUE(stesso(r, Variant(QString()))) << c.com;
        if (c.testo.isEmpty()) {
            EXPECT_TRUE(messaggi.mostrati().empty()) << c.com << ": " << messaggi.testi().join('|').toStdString();
            continue;
        }
        ASSERT_EQ(messaggi.mostrati().size(), 1u) << c.com;
        const RichiestaMsg &m = messaggi.mostrati().front();
        EXPECT_EQ(m.testo, c.testo) << c.com;
        EXPECT_EQ(m.com1, QStringLiteral("&Ok"));
        EXPECT_EQ(m.numeroBottoni(), 1);
        EXPECT_EQ(m.largForm, 80);
        EXPECT_FALSE(m.suona);
        EXPECT_EQ(m.latiForm, 600);
        EXPECT_EQ(m.comDefault, 1);
        EXPECT_FALSE(m.sempreTxt);
    }
}

TEST_F(ComandiMenu, AvvisoConUnVettoreTroppoCortoEUnErroreDelComando)
{
    try {
        // With one element, index 2 does not exist, so the read raises a subscript error that
        // reaches the caller before any notice is shown.
        invia(QStringLiteral("FEInvio"), DatoMenu::vettore({Variant(int32_t(0))}));
        FAIL() << "nessun errore";
    } catch (const VbError &e) {
        EXPECT_EQ(e.numero(), ErrNum::SubscriptOutOfRange);
    }
    EXPECT_THROW(invia(QStringLiteral("FEAttesa"), DatoMenu(QStringLiteral("non un vettore"))), VbError);
    EXPECT_TRUE(messaggi.mostrati().empty());
}

TEST_F(ComandiMenu, IlRilascioDentroFineAttendeLaFineDelComando)
{
    // RilasciaMenuComandi works on the global, so the dispatcher is moved there first. The
    // fixture's plain menu pointer stays valid because the object itself does not move.
    goMenuComandi = std::move(comandi);
    impostaMenuClient(&goMenuComandi->ogMenuClient());
    bool vivoDopo = false;
    finestre.allaChiusura = [&](FinestreFinte &f) {
        f.caricate.clear();
        RilasciaMenuComandi();  // the close releases the menu link from inside "fine"
        vivoDopo = true;
    };
    // The command is still running inside the object being released. Getting its answer back shows
    // that destruction waits for the event loop, although the global pointers are already null by
    // then.
    EXPECT_TRUE(stesso(invia(QStringLiteral("fine")), Variant(QString())));
    EXPECT_TRUE(vivoDopo);
    EXPECT_EQ(goMenuComandi, nullptr);
    EXPECT_EQ(menuClientAttuale(), nullptr);
    QCoreApplication::processEvents();  // the released object goes now
}

}  // namespace
