// Start-up against the stand-in menu server: the good path to the first window, the program
// started without a menu, missing or wrong ini files, a database that cannot be opened, and the
// values start-up settles on the way (switches, "AddSeg", screen factors, minimum date).
#include <QWidget>
#include <gtest/gtest.h>

#include "avvio_prova.h"
#include "common/frm_risvid.h"
#include "platform/msgbox.h"
#include "platform/db/dbconn.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/utillib.h"
#include "platform/messaggi.h"
#include "platform/ui/finestre.h"
#include "startup/avvio_globali.h"
#include "startup/chiusura.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_conn.h"
#include "startup/frm_principale.h"
#include "programma/globals.h"
#include "startup/ini_db.h"
#include "startup/orv_util_prg.h"

namespace {

// Compared for equality with the whole list of messages, so the wording, the accented letter and
// the "\r\n" between the two sentences all count.
const QString MsgMenuAssente =
    QStringLiteral("Il menu principale non è in esecuzione\r\nQuesto programma non può essere eseguito autonomamente");

// The do/while(0) makes the macro a single statement that takes a semicolon. GTEST_SKIP and
// ASSERT_TRUE both return from the function they stand in, so it has to be used directly in a test
// body: inside a loop over cases, a skip or a failed start ends the whole test, not just the
// current case. Everything that shapes the start (command line, ini texts, scripted answers) must
// be set on p before it. The server pointer is checked because it can be null, and then the
// failure text is empty.
#define AVVIA_O_SALTA(p)                                                                     \
    do {                                                                                     \
        if (!ServerMenuDiProva::busDisponibile())                                            \
            GTEST_SKIP() << "nessun bus di sessione";                                        \
        ASSERT_TRUE((p).avvia()) << ((p).server() ? (p).server()->errore().toStdString() : ""); \
    } while (0)

TEST(Avvio, PercorsoBuonoFinoAllaPrimaFinestra)
{
    // Nothing is changed on p here, so the values expected below come from its own command line
    // and ini texts. The other tests start from the same texts and replace a line or two, which
    // means that a change to those defaults has to be followed both here and in their replace()
    // calls.
    AvvioProva p;
    AVVIA_O_SALTA(p);

    // The first window named by switch "F" is open, with the menu key and the launcher's keys.
    ASSERT_TRUE(gfrmCaricOrd);
    EXPECT_TRUE(gfrmCaricOrd->isVisible());
    EXPECT_EQ(gfrmCaricOrd->oiLoadOk, 1);
    EXPECT_EQ(gfrmCaricOrd->osKeySec, QStringLiteral("ORDVEN"));
    EXPECT_EQ(gfrmCaricOrd->osKeyLancia, QStringLiteral("ORVCONT"));
    EXPECT_EQ(gfrmCaricOrd->osKeySecLancia, QStringLiteral("K2"));
    EXPECT_EQ(gfrmCaricOrd->osParamLancia, QStringLiteral("X=1"));
    EXPECT_TRUE(p.messaggi.tuttiITesti().isEmpty()) << p.messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();

    // Switches, the menu link, the databases, the order tables.
    EXPECT_EQ(gsIdMenu, QStringLiteral("MENU01"));
    EXPECT_EQ(gsParPrg, QStringLiteral("ORV01"));
    EXPECT_EQ(gsParPrgAgg, QStringLiteral("ORDVEN"));
    EXPECT_EQ(gsFileHelp, p.percorso(QStringLiteral("aiuto.html")));
    EXPECT_EQ(gsFileIni, p.percorso(QStringLiteral("orvano.ini")));  // found through the installation ini
    EXPECT_EQ(gsFileIniDb, p.percorso(QStringLiteral("ditta.ini")));
    EXPECT_TRUE(DbConn.Aperta(gsNomeConn));
    EXPECT_TRUE(DbConn.Aperta(gsNomeConnComune));
    // The suite ini writes the name as a bare "comune.db"; start-up is expected to have turned it
    // into a full path in the test folder.
    EXPECT_EQ(gsNomeDbComune, p.percorso(QStringLiteral("comune.db")));
    EXPECT_TRUE(goDbDao.valido());
    EXPECT_TRUE(goDbDaoComune.valido());
    EXPECT_EQ(gsDescAzie, QStringLiteral("Ditta di prova"));
    EXPECT_EQ(gsTabTes, QStringLiteral("OrdVenTest"));
    EXPECT_EQ(gsTabLivApp, QStringLiteral("OrdVenLivApp"));
    EXPECT_EQ(gsTipoDoc, QStringLiteral("O"));
    EXPECT_EQ(giNumDecQta, 2);
    EXPECT_EQ(gsDataMinima, QStringLiteral("01/01/2000"));
    EXPECT_EQ(gsModoAiuto, QStringLiteral("p"));

    // The lookup library got the program's context; the splash is gone.
    ASSERT_TRUE(goUtilPrg);
    // The program's utility object, the library and the global window pointer must all refer to
    // the same objects. If one of them were created a second time, the two comparisons of pointers
    // would fail even with equal settings.
    EXPECT_EQ(AiutoLib, goUtilPrg->ogOrvAiuti);
    EXPECT_EQ(AiutoLib->nomeConn(), gsNomeConn);
    EXPECT_EQ(gfrmAiuto.data(), AiutoLib->FrmAiuto());
    EXPECT_EQ(FrmConn::istanzaSeCaricata(), nullptr);

    // The menu saw the registration, "PrepProcCorr" and "AddSeg" with (27, process).
    EXPECT_TRUE(p.server()->attendiRiga(QStringLiteral("Registra: M=MENU01 P=ORV01 ORDVEN")));
    EXPECT_TRUE(p.server()->attendiRiga(QStringLiteral("AddSeg [Tutti]: (27, Proc1) -> Proc1")));
    EXPECT_EQ(gsProcCorr, QStringLiteral("Proc1"));
    EXPECT_FALSE(p.programmaFinito());
    EXPECT_EQ(CodiceUscitaProgramma(), 0);
}

TEST(Avvio, SenzaMenuInEsecuzione_AvvisaEChiude)
{
    AvvioProva p;
    // This has to be set before avvia(). The test calls avvia() directly instead of using the
    // macro, so it does not skip where the session bus is missing, and it must not touch
    // p.server(), which the macro treats as possibly null.
    p.conMenu = false;
    ASSERT_TRUE(p.avvia());
    EXPECT_EQ(p.messaggi.testi(), QStringList{MsgMenuAssente});
    ASSERT_EQ(p.messaggi.mostrati().size(), 1u);
    EXPECT_EQ(p.messaggi.mostrati()[0].com1, QStringLiteral("&Ok"));
    EXPECT_TRUE(p.attendiFine());
    EXPECT_FALSE(gfrmCaricOrd);
    // A failed start ends the process with a status the menu and scripts can tell.
    EXPECT_EQ(CodiceUscitaProgramma(), 1);
}

// The value of switch "P" is cut at its first space, and what follows stays whole: "ORV01 ORD VEN"
// gives "ORV01" and "ORD VEN", not three parts. With no space the second part is empty, and with
// no switch both are. The second part is also the key that the first window receives, so an empty
// one must still let that window open.
TEST(Avvio, ParametroPDivisoAlPrimoSpazio)
{
    struct Caso {
        QString riga, parPrg, parPrgAgg;
    };
    const Caso casi[] = {
        {QStringLiteral("/M:M1 /P:\"ORV01 ORD VEN\" /F:frmCaricOrd"), QStringLiteral("ORV01"), QStringLiteral("ORD VEN")},
        {QStringLiteral("/M:M1 /P:ORV01 /F:frmCaricOrd"), QStringLiteral("ORV01"), QString()},
        {QStringLiteral("/M:M1 /F:frmCaricOrd"), QString(), QString()},
    };
    for (const Caso &c : casi) {
        // Built inside the loop, so that each case starts from unmodified texts and the previous
        // start has been torn down before the next one begins.
        AvvioProva p;
        p.rigaComando = c.riga;
        AVVIA_O_SALTA(p);
        EXPECT_EQ(gsParPrg, c.parPrg) << c.riga.toStdString();
        EXPECT_EQ(gsParPrgAgg, c.parPrgAgg) << c.riga.toStdString();
        ASSERT_TRUE(gfrmCaricOrd) << c.riga.toStdString();
        EXPECT_EQ(gfrmCaricOrd->osKeySec, c.parPrgAgg) << c.riga.toStdString();
    }
}

// The version of the menu decides the form of the call. With 1.07 and 1.10 the number goes
// together with the process name, and the menu answers with that same name. With 1.05, or with an
// empty version, only the number goes and the menu answers "Proc2", yet gsProcCorr must still hold
// "Proc1". The switch between the two forms therefore lies above 1.05 and not above 1.07.
TEST(Avvio, AddSegSecondoLaVersioneDelMenu)
{
    struct Caso {
        QString versione;  // "VersMenu" line of the menu, or empty for the menu's own answer (1.07)
        QString riga;      // what the menu prints for "AddSeg"
        QString procCorr;
    };
    const Caso casi[] = {
        {QString(), QStringLiteral("AddSeg [Tutti]: (27, Proc1) -> Proc1"), QStringLiteral("Proc1")},
        {QStringLiteral("VersMenu=1.10\n"), QStringLiteral("AddSeg [Tutti]: (27, Proc1) -> Proc1"), QStringLiteral("Proc1")},
        {QStringLiteral("VersMenu=1.05\n"), QStringLiteral("AddSeg [Tutti]: 27 -> Proc2"), QStringLiteral("Proc1")},
        {QStringLiteral("VersMenu=\n"), QStringLiteral("AddSeg [Tutti]: 27 -> Proc2"), QStringLiteral("Proc1")},
    };
    for (const Caso &c : casi) {
        AvvioProva p;
        // The line is put right after the section heading. An empty c.versione leaves the text as
        // it was, so the menu gives its own version; "VersMenu=\n" is a different case, since the
        // key is then present with nothing in it.
        p.iniMenu.replace(QStringLiteral("[Parametri]\n"), QStringLiteral("[Parametri]\n") + c.versione);
        AVVIA_O_SALTA(p);
        EXPECT_TRUE(p.server()->attendiRiga(c.riga)) << c.versione.toStdString()
                                                      << p.server()->righe().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(gsProcCorr, c.procCorr) << c.versione.toStdString();
    }
}

TEST(Avvio, FattoriDiSchermo)
{
    int l = 0, a = 0;
    // The computed factor can differ from one machine to another, so it is asked of the same
    // function that the program offers and not written as a constant. The two integers are needed
    // for the call only; their values are not used afterwards.
    const double calcolato = CalcFattRisVid(l, a);
    struct Caso {
        QString righe;  // section "Risoluzione Video"
        double generale, persBase, msgCom, help;
    };
    // A positive "Generale" is handed down to the other factors: 1,5 gives 1.5 everywhere. With -2
    // it is kept for itself only, so PersBase becomes 0 while the message and help factors are
    // computed. A PersBase of 1,25 then serves those two as well. An entry of their own wins over
    // what is handed down: MsgCom=-1 stays -1, and Help=0 asks for the computed factor even though
    // PersBase is 1.5. A missing "Generale" counts as 0.
    const Caso casi[] = {
        {QStringLiteral("Generale=-2\n"), -2, 0, calcolato, calcolato},
        {QStringLiteral("Generale=-2\nPersBase=1,25\n"), -2, 1.25, 1.25, 1.25},
        {QStringLiteral("Generale=1,5\n"), 1.5, 1.5, 1.5, 1.5},
        {QStringLiteral("Generale=1.5\n"), 1.5, 1.5, 1.5, 1.5},  // either decimal mark
        {QStringLiteral("Generale=1,5\nMsgCom=-1\nHelp=0\n"), 1.5, 1.5, -1, calcolato},
        {QString(), 0, 0, calcolato, calcolato},
    };
    for (const Caso &c : casi) {
        AvvioProva p;
        // The default "Generale=1" is part of the replaced text, so the case with empty lines
        // really leaves the section without entries instead of falling back to 1.
        p.iniSuite.replace(QStringLiteral("[Risoluzione Video]\nGenerale=1\n"),
                           QStringLiteral("[Risoluzione Video]\n") + c.righe);
        AVVIA_O_SALTA(p);
        const std::string nome = c.righe.toStdString();
        EXPECT_DOUBLE_EQ(gdRisVidGenerale, c.generale) << nome;
        EXPECT_DOUBLE_EQ(gdRisVidPersBase, c.persBase) << nome;
        EXPECT_DOUBLE_EQ(gdRisVidMsgCom, c.msgCom) << nome;
        ASSERT_TRUE(gfrmAiuto) << nome;
        EXPECT_DOUBLE_EQ(gfrmAiuto->property("odRisVid").toDouble(), c.help) << nome;
    }
}

TEST(Avvio, ImpostazioniDelCursoreDellaFinestraDiRicerca)
{
    AvvioProva p;
    // A single entry in the user's section has to set two properties of the search window: the
    // flag becomes true and the number 3 is passed on.
    p.iniMenu.replace(QStringLiteral("[Personal.mario]\n"), QStringLiteral("[Personal.mario]\nHelp.HlpSpost=3\n"));
    AVVIA_O_SALTA(p);
    ASSERT_TRUE(gfrmAiuto);
    EXPECT_TRUE(gfrmAiuto->property("obLockSpostaCurs").toBool());
    EXPECT_EQ(gfrmAiuto->property("oiSpostaCurs").toInt(), 3);
}

// ---- Ini files -----------------------------------------------------------------------------

TEST(AvvioIni, RicercaDellIniDellaSuite)
{
    struct Caso {
        const char *nome;
        QString rigaComando;
        bool conInstallazione;
        QString atteso;  // the suite ini found, or empty when the start must stop
    };
    const QString base = QStringLiteral("/M:MENU01 /P:\"ORV01 ORDVEN\" /F:frmCaricOrd");
    // The cases follow the order of the search. A file named by switch "I" is used if it exists,
    // even with no help from the installation ini; if it does not exist, the installation ini
    // supplies the suite ini without any message; with neither, the start stops.
    const Caso casi[] = {
        {"switch I", base + QStringLiteral(" /I:@DIR@/altro.ini"), false, QStringLiteral("altro.ini")},
        {"switch I inesistente, ini di installazione", base + QStringLiteral(" /I:@DIR@/manca.ini"), true,
         QStringLiteral("orvano.ini")},
        {"nessuno", base, false, QString()},
    };
    for (const Caso &c : casi) {
        AvvioProva p;
        p.rigaComando = c.rigaComando;
        // Written in all three cases, so that its mere presence in the folder is tested too: in
        // the last two cases it must not be picked up, since no switch names it.
        p.scrivi(QStringLiteral("altro.ini"), p.iniSuite);
        if (!c.conInstallazione)
            p.iniInstallazione = QStringLiteral("[Setup]\n");
        AVVIA_O_SALTA(p);
        // An empty expected name marks the case that must be refused. AVVIA_O_SALTA has passed
        // even so, because avvia() also returns true for a start that stops with a message; the
        // outcome has to be read from the messages and the windows.
        if (c.atteso.isEmpty()) {
            EXPECT_EQ(p.messaggi.tuttiITesti(),
                      QStringList{QStringLiteral("File ini non trovato\r\nSistemare e rieseguire")})
                << c.nome;
            ASSERT_EQ(p.messaggi.msgBoxMostrati().size(), 1u);
            EXPECT_EQ(p.messaggi.msgBoxMostrati()[0].stile, MsgBoxStile::Critico);
            EXPECT_TRUE(p.attendiFine()) << c.nome;
            EXPECT_FALSE(gfrmCaricOrd) << c.nome;
        } else {
            EXPECT_EQ(gsFileIni, p.percorso(c.atteso)) << c.nome;
            EXPECT_TRUE(gfrmCaricOrd) << c.nome;
        }
    }
}

TEST(AvvioIni, IniMancantiOIncompleti_FermanoLAvvio)
{
    struct Caso {
        const char *nome;
        std::function<void(AvvioProva &)> prepara;
        QString messaggio;
    };
    // Each case removes one line from the suite ini, and each has a message of its own. Only the
    // second names the ini file, through a placeholder, because the full path is known only once
    // the AvvioProva of that case exists. The odd spacing and the bare "\n" are part of the
    // expected text.
    const Caso casi[] = {
        {"senza OrdIniDBase",
         [](AvvioProva &p) { p.iniSuite.replace(QStringLiteral("OrdIniDBase=@DIR@/ditta.ini\n"), QString()); },
         QStringLiteral("File di inizializzazione non trovato\no con informazioni non corrette.\n"
                        "Correggere e rieseguire il programma.")},
        {"database comune non indicato",
         [](AvvioProva &p) { p.iniSuite.replace(QStringLiteral("NomeDB=comune.db\n"), QString()); },
         QStringLiteral("File di inizializzazioni: \n@INI@\n non trovato  o con informazioni non corrette.\n"
                        "Correggere e rieseguire il programma.")},
    };
    for (const Caso &c : casi) {
        AvvioProva p;
        c.prepara(p);
        AVVIA_O_SALTA(p);
        QString atteso = c.messaggio;
        atteso.replace(QStringLiteral("@INI@"), p.percorso(QStringLiteral("orvano.ini")));
        EXPECT_EQ(p.messaggi.tuttiITesti(), QStringList{atteso}) << c.nome;
        EXPECT_TRUE(p.attendiFine()) << c.nome;
        // The start-up stopped before the lookup library and the first window.
        EXPECT_FALSE(gfrmCaricOrd) << c.nome;
        EXPECT_FALSE(goUtilPrg) << c.nome;
        // The program has already registered with the menu when the ini files are found wanting,
        // so a failed start must still sign off; otherwise the menu would go on listing a program
        // that has ended.
        EXPECT_TRUE(p.server()->attendiRiga(QStringLiteral("Deregistra"))) << c.nome;
        EXPECT_EQ(CodiceUscitaProgramma(), 1) << c.nome;
    }
}

TEST(AvvioIni, SceltaDellIniDelDatabase)
{
    struct Caso {
        const char *nome;
        QString risposta;
        QString atteso;
    };
    // NumIni is 3 but the list below has two entries. Answer 2 takes the second file; answer 3 is
    // within the range offered but has no entry behind it, so it falls back to the file of
    // OrdIniDBase, as do 0 and a cancelled box, which is given here as a null string.
    const Caso casi[] = {
        {"secondo della lista", QStringLiteral("2"), QStringLiteral("ditta2.ini")},
        {"zero: quello predefinito", QStringLiteral("0"), QStringLiteral("ditta.ini")},
        {"annullato: quello predefinito", QString(), QStringLiteral("ditta.ini")},
        {"numero senza voce: quello predefinito", QStringLiteral("3"), QStringLiteral("ditta.ini")},
    };
    for (const Caso &c : casi) {
        AvvioProva p;
        p.iniSuite.replace(QStringLiteral("NumIni=0\n"), QStringLiteral("NumIni=3\n"));
        p.iniSuite += QStringLiteral("\n[Lista File Ini]\nOrdIniDBase1=@DIR@/ditta.ini\nOrdIniDBase2=@DIR@/ditta2.ini\n");
        p.scrivi(QStringLiteral("ditta2.ini"), p.iniDitta);
        p.messaggi.rispondiInput(c.risposta);
        AVVIA_O_SALTA(p);
        // This must be an ASSERT: the next line takes a reference to the first element, which does
        // not exist if no question was asked.
        ASSERT_EQ(p.messaggi.inputChiesti().size(), 1u) << c.nome;
        const RichiestaInput &r = p.messaggi.inputChiesti()[0];
        EXPECT_EQ(r.titolo, QStringLiteral("Scelta dell'INI"));
        EXPECT_EQ(r.predefinito, QStringLiteral("0"));
        // The range and the list both follow NumIni and not the number of entries found, so the
        // third line is shown with nothing after its arrow.
        EXPECT_EQ(r.prompt, QStringLiteral("Numero di ini scelto\r\n(da 0 a 3)\r\n1 -> ") + p.percorso("ditta.ini") +
                                QStringLiteral("\r\n2 -> ") + p.percorso("ditta2.ini") + QStringLiteral("\r\n3 -> "));
        EXPECT_EQ(gsFileIniDb, p.percorso(c.atteso)) << c.nome;
        EXPECT_TRUE(gfrmCaricOrd) << c.nome;
    }
}

TEST(AvvioIni, ConfermaDeiParametriSenzaPassword)
{
    // "db1" in small letters asks; the connect text is shown without its password. No asks
    // again, Cancel stops the start.
    AvvioProva p;
    p.iniSuite.replace(QStringLiteral("NumIni=0\n"), QStringLiteral("NumIni=0\nVisParam=db1\n"));
    p.iniMenu.replace(QStringLiteral("[Parametri]\n"),
                      QStringLiteral("[Parametri]\nConnectDBAzie=ODBC;DSN=ditta;UID=mario;PWD=segreta;\n"));
    // The answers are used in order. "No" makes start-up show the same parameters again, so the
    // text is expected twice, and "Annulla" then ends the start.
    p.messaggi.rispondiMsgBox({MsgBoxRisposta::No, MsgBoxRisposta::Annulla});
    AVVIA_O_SALTA(p);
    // The password alone is masked: the rest of the connect text, up to its last semicolon, must
    // come out unchanged. The mask is shorter than the password in the ini, so it does not give
    // away its length either.
    const QString atteso = QStringLiteral("Parametri letti:\r\nFile dei parametri: ") + p.percorso("ditta.ini") +
                           QStringLiteral("\r\nDatabase: ") + p.percorso("ditta.db") +
                           QStringLiteral("\r\nTipo Connessione: ODBC;DSN=ditta;UID=mario;PWD=****;\r\n");
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its comma and pass too many arguments to the macro.
    EXPECT_EQ(p.messaggi.tuttiITesti(), (QStringList{atteso, atteso}));
    for (const auto &m : p.messaggi.msgBoxMostrati())
        EXPECT_EQ(m.stile, MsgBoxStile::Domanda + MsgBoxStile::SiNoAnnulla);
    EXPECT_TRUE(p.attendiFine());
    EXPECT_FALSE(gfrmCaricOrd);
}

TEST(AvvioIni, ConfermaSi_ProsegueFinoAllaPrimaFinestra)
{
    AvvioProva p;
    // "TUTTO" brings up the confirmation as "db1" does in the test above. After one "Si" the start
    // must go on without asking again.
    p.iniSuite.replace(QStringLiteral("NumIni=0\n"), QStringLiteral("NumIni=0\nVisParam=TUTTO\n"));
    p.messaggi.rispondiMsgBox({MsgBoxRisposta::Si});
    AVVIA_O_SALTA(p);
    EXPECT_EQ(p.messaggi.msgBoxMostrati().size(), 1u);
    EXPECT_TRUE(gfrmCaricOrd);
}

TEST(Avvio, FineDalMenuMentreLAvvioAttende_ChiudeSenzaAltriMessaggiENonLasciaNulla)
{
    // The menu may send "fine" at any moment after the registration, also while start-up lets
    // events run (here while the database ini is being chosen). The close takes everything
    // and answers ""; start-up must then stop quietly: no error of its own about a menu that is
    // gone, nothing left open that it made after the close, and the program marked ended so
    // that its event loop is not entered with nothing left to end it.
    struct Caso {
        const char *nome;
        QString nomeDb;
    };
    const Caso casi[] = {
        {"file di database", QStringLiteral("@DIR@/ditta.db")},
        {"sorgente di dati", QStringLiteral("dittaodbc")},
    };
    for (const Caso &c : casi) {
        AvvioProva p;
        p.iniSuite.replace(QStringLiteral("NumIni=0\n"), QStringLiteral("NumIni=1\n"));
        p.iniSuite += QStringLiteral("\n[Lista File Ini]\nOrdIniDBase1=@DIR@/ditta.ini\n");
        p.iniMenu.replace(QStringLiteral("NomeDBAzie=@DIR@/ditta.db"), QStringLiteral("NomeDBAzie=") + c.nomeDb);
        ServerMenuDiProva::Esito fine;
        bool inviato = false;
        // The handler runs inside avvia(), while start-up is waiting for the choice. It sends
        // "fine", which closes everything, and only then returns "1", a valid choice. Start-up
        // therefore resumes with a good answer in hand, and has to notice by itself that the
        // program has ended instead of being stopped by a cancelled box. The variables are
        // captured by reference so that the result can be checked after the start.
        impostaGestoreInput([&](const RichiestaInput &) {
            fine = p.server()->invia({QStringLiteral("--send"), QStringLiteral("fine")});
            inviato = true;
            return QStringLiteral("1");
        });
        AVVIA_O_SALTA(p);
        // Checked first, because without the question the handler would not have run and the
        // values in fine would say nothing about the menu's answer.
        ASSERT_TRUE(inviato) << c.nome;
        EXPECT_EQ(fine.codice, 0) << c.nome << ": " << fine.err.toStdString();
        EXPECT_EQ(fine.out, QString()) << c.nome;
        EXPECT_TRUE(p.programmaFinito()) << c.nome;
        EXPECT_TRUE(ProgrammaTerminato()) << c.nome;
        EXPECT_TRUE(p.messaggi.tuttiITesti().isEmpty())
            << c.nome << ": " << p.messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Finestre::conta(), 0) << c.nome;
        EXPECT_EQ(FrmConn::istanzaSeCaricata(), nullptr) << c.nome;
        EXPECT_FALSE(DbConn.Aperta(gsNomeConn)) << c.nome;
        EXPECT_FALSE(gfrmCaricOrd) << c.nome;
        // A close timer still running would start another closing pass after the program has
        // already been closed.
        EXPECT_FALSE(gfrmPrincipale()->timChiudi->isActive()) << c.nome;
        EXPECT_TRUE(p.server()->attendiRiga(QStringLiteral("Deregistra"))) << c.nome;
        EXPECT_EQ(CodiceUscitaProgramma(), 0) << c.nome;  // the menu ended it: not a failed start
    }
}

// ---- Databases -----------------------------------------------------------------------------

TEST(AvvioDb, DatabaseCheNonSiApre_FermaLAvvio)
{
    struct Caso {
        const char *nome;
        QString nomeDb;
        QString messaggio;
        QString causa;  // what failed, in Italian, before the engine's own words
    };
    // The two failures must stay distinct: a file that exists but holds something else gives 3343,
    // a missing one 3024. Each expected cause ends at the open bracket, because the words after it
    // belong to the engine and are not compared.
    const Caso casi[] = {
        {"file che non è un database", QStringLiteral("@DIR@/rotto.db"), QStringLiteral("Errore(3343): "),
         QStringLiteral("il file non è un database (messaggio del motore: ")},
        {"file che non esiste", QStringLiteral("@DIR@/manca.db"), QStringLiteral("Errore(3024): "),
         QStringLiteral("impossibile aprire il file del database (messaggio del motore: ")},
    };
    for (const Caso &c : casi) {
        AvvioProva p;
        p.scrivi(QStringLiteral("rotto.db"), QString(QStringLiteral("non sono un database ")).repeated(100));
        p.iniMenu.replace(QStringLiteral("NomeDBAzie=@DIR@/ditta.db"), QStringLiteral("NomeDBAzie=") + c.nomeDb);
        AVVIA_O_SALTA(p);
        // The standard error window of the opening, then the close without a message of
        // start-up's own.
        ASSERT_EQ(p.messaggi.tuttiITesti().size(), 1) << c.nome;
        EXPECT_TRUE(p.messaggi.tuttiITesti()[0].startsWith(c.messaggio))
            << c.nome << ": " << p.messaggi.tuttiITesti()[0].toStdString();
        // Turns the ini form of the name into the path shown to the user: "@DIR@/rotto.db" loses
        // its prefix and becomes the full path of "rotto.db". The copy is needed because remove()
        // changes the string it is called on, and c is const.
        const QString file = p.percorso(QString(c.nomeDb).remove(QStringLiteral("@DIR@/")));
        EXPECT_TRUE(p.messaggi.tuttiITesti()[0].contains(QStringLiteral("Database \"") + file + QStringLiteral("\": ") + c.causa))
            << c.nome << ": " << p.messaggi.tuttiITesti()[0].toStdString();
        // After a failed opening this variable holds an error text in place of a connection name,
        // so a non-empty value does not by itself mean that a connection exists.
        EXPECT_TRUE(gsNomeConn.startsWith(QStringLiteral("Err: "))) << c.nome;
        EXPECT_TRUE(p.attendiFine()) << c.nome;
        EXPECT_FALSE(gfrmCaricOrd) << c.nome;
        EXPECT_EQ(CodiceUscitaProgramma(), 1) << c.nome;
    }
}

TEST(AvvioDb, RiparazioneDelDatabaseComune_ConUnLimite)
{
    // A damaged common database: each repair "succeeds" but the file stays damaged; after
    // MaxRiparazioniDb attempts the opening is given up with the error, and the start stops.
    AvvioProva p;
    p.scrivi(QStringLiteral("comune.db"), QString(QStringLiteral("danneggiato ")).repeated(100));
    int riparazioni = 0;
    // Stands in for the real repair. It returns 0, which counts as success, but leaves the file as
    // it is, so the next opening fails again and only the limit can end the loop.
    UtilLib.agganci.riparaDb = [&](const QString &percorso) {
        EXPECT_EQ(percorso, p.percorso(QStringLiteral("comune.db")));
        ++riparazioni;
        return 0L;
    };
    AVVIA_O_SALTA(p);
    EXPECT_EQ(riparazioni, MaxRiparazioniDb);
    const QStringList testi = p.messaggi.tuttiITesti();
    const QString domanda = QStringLiteral("Errore nell'apertura del database ") +
                            p.percorso(QStringLiteral("comune.db")) + QStringLiteral("\r\nVuoi tentare di recuperarlo");
    EXPECT_EQ(testi.count(domanda), MaxRiparazioniDb);
    ASSERT_FALSE(testi.isEmpty());
    EXPECT_TRUE(testi.last().startsWith(QStringLiteral("Errore 3343 nell'apertura del database.\nCorreggere e riprovare. (")))
        << testi.last().toStdString();
    EXPECT_TRUE(p.attendiFine());
    EXPECT_FALSE(gfrmCaricOrd);
    EXPECT_FALSE(goUtilPrg);
}

TEST(AvvioDb, RiparazioneRifiutata_Ferma)
{
    AvvioProva p;
    p.scrivi(QStringLiteral("comune.db"), QString(QStringLiteral("danneggiato ")).repeated(100));
    // The only difference from the test above is this answer. Cancelling the first question must
    // end the attempts at once, well before the limit, and stop the start.
    p.messaggi.rispondiMsgBox({MsgBoxRisposta::Annulla});
    AVVIA_O_SALTA(p);
    int domande = 0;
    // Only the repair question is counted, not the whole list of messages, so the test does not
    // depend on which error text follows the refusal.
    for (const QString &t : p.messaggi.tuttiITesti())
        domande += t.contains(QStringLiteral("Vuoi tentare di recuperarlo")) ? 1 : 0;
    EXPECT_EQ(domande, 1);
    EXPECT_TRUE(p.attendiFine());
    EXPECT_FALSE(gfrmCaricOrd);
}
}  // namespace
