#include "startup/avvio.h"

#include <QCoreApplication>
#include <QLocale>
#include <exception>

#include "common/frm_help.h"
#include "common/frm_risvid.h"
#include "common/frm_standard.h"
#include "common/valute.h"
#include "platform/db/dbconn.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/switches.h"
#include "platform/utillib.h"
#include "startup/avvio_globali.h"
#include "startup/chiusura.h"
#include "startup/finestre_comandi.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_conn.h"
#include "startup/frm_msg_com.h"
#include "startup/frm_principale.h"
#include "programma/globals.h"
#include "startup/ini_db.h"
#include "startup/menu_comandi.h"
#include "startup/orv_util_prg.h"
#include "programma/parametri_azienda.h"

AiutoSupp goAiutoSupp;

namespace {
const QString CrLf = QStringLiteral("\r\n");

QString leggiSwitch(const QString &riga, const char *nome) { return UtilLib.LeggiSwitch(riga, QString::fromLatin1(nome)).trimmed(); }

Variant parametroMenu(const QString &chiave) { return menuClient().LeggiParam(chiave, QString()); }

// The menu's version as a number: a version text is written with a point or a comma.
double numeroVersione(const Variant &v)
{
    if (v.isNumericType())
        return UtilLib.ValDbl(v);
    QString t = v.text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? d : 0.0;
}

// A screen factor from "Risoluzione Video".
double fattoreIni(const QString &chiave, const QString &predefinito)
{
    QString valore;
    LeggiIni(QStringLiteral("Risoluzione Video"), chiave, predefinito, valore);
    return UtilLib.ValDbl(valore);
}

// The "Help" and "MsgCom" factors: -2 takes the next level; -2 or 0 then is computed.
double fattoreFinestra(double letto)
{
    if (letto == -2)
        letto = gdRisVidGenerale == -2 ? gdRisVidPersBase : gdRisVidGenerale;
    if (letto == -2 || letto == 0) {
        int l = 0, a = 0;
        letto = CalcFattRisVid(l, a);
    }
    return letto;
}

// The message of regions A and B: the shared message window with one "&Ok" button.
void messaggioMenu(const QString &prima, const QString &seconda)
{
    msgCom(prima + CrLf + seconda, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(),
           80, false, 600, Variant::missing(), 1, Variant::missing(), false);
}

// The message of region C, chosen by the error's number.
void messaggioRegioneC(long numero, const QString &descrizione)
{
    // The menu closed the program while start-up let events run: what fails after that fails
    // because the menu link is gone, and there is nothing to tell the user.
    if (ProgrammaTerminato())
        return;
    const long n = UtilLib.NumErrore(numero);
    if (n == UtilLib.NumErrore(5)) {
        MsgBox(QStringLiteral("Il menu principale non è in esecuzione") + CrLf +
                   QStringLiteral("Questo programma non può essere eseguito autonomamente"),
               MsgBoxStile::Critico);
    } else if (n == UtilLib.NumErrore(7)) {
        MsgBox(QStringLiteral("Memoria esaurita") + CrLf + QStringLiteral("Chiudere qualche programma e riprovare"),
               MsgBoxStile::Critico);
    } else {
        MsgBox(QStringLiteral("Errore (") + QString::number(n) + QStringLiteral("): ") + TestoSenzaPassword(descrizione) + CrLf +
                   QStringLiteral("Probabilmente il menù non è stato avviato correttamente"),
               MsgBoxStile::Ok);
    }
}

// Runs a region of the start-up; an error ends it with the region's message.
template <class Corpo, class Messaggio>
bool regione(Corpo &&corpo, Messaggio &&messaggio)
{
    try {
        corpo();
        return true;
    } catch (const VbError &e) {
        messaggio(e.numero(), e.descrizione());
    } catch (const std::exception &e) {
        messaggio(440L, QString::fromUtf8(e.what()));
    }
    return false;
}
}  // namespace

Variant FinePrg(bool pbRilascia)
{
    ErroriIgnorati err;
    err([pbRilascia] { RilasciaSeRichiesto(pbRilascia); });
    err.clear();
    return Variant();
}

bool InizVarPrg()
{
    LeggiParAzie();
    // The common database failed: the user has been told and the program-wide objects are
    // released, so the start-up cannot go on.
    if (ApriDbComune() != 0)
        return false;
    ImpostaTabelleOrdiniVendita();
    giNumDecQta = LeggiParamIntero(QStringLiteral("Mag.NumDecQta"));
    gbArrUnitIntermedio =
        LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("ArrUnitIntermedio"), Variant(QStringLiteral("N")))
            .text()
            .toUpper() == QLatin1String("S");
    return true;
}

void AvviaPrg(int32_t plNumPrg, QString &psNomePrg)
{
    // 1 - 3.
    gsModoAiuto = QStringLiteral("p");
    gbSuonaMsg = false;
    gsMotivoNoChiusura.clear();
    gsIdMenu = leggiSwitch(gsRigaComando, "M");
    gsParPrg = leggiSwitch(gsRigaComando, "P");
    const qsizetype blank = gsParPrg.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        gsParPrgAgg = gsParPrg.mid(blank + 1);
        gsParPrg = gsParPrg.left(blank);
    } else {
        gsParPrgAgg.clear();
    }
    // 4.
    gfrmPrincipale()->Load();

    // 5, 6 (region A): the menu link.
    const bool menuOk = regione(
        [] {
            if (!goMenuComandi)
                goMenuComandi = std::make_unique<scMenuComandiClie>(&serviziFinestre());
            impostaMenuClient(&goMenuComandi->ogMenuClient());
            menuClient().Registra(gsIdMenu, gsParPrg, gsParPrgAgg);
            gsProcCorr = menuClient().MsgMenu(QStringLiteral("PrepProcCorr"), QStringLiteral("Tutti"));
        },
        [](long, const QString &) {
            messaggioMenu(QStringLiteral("Il menu principale non è in esecuzione"),
                          QStringLiteral("Questo programma non può essere eseguito autonomamente"));
        });
    if (!menuOk) {
        SegnaAvvioFallito();
        ChiudiPrg();
        return;
    }

    // 7 (region B): the help file of the launch data.
    const bool lancioOk = regione([] { gsFileHelp = leggiSwitch(menuClient().DatiLancio().osParam, "H"); },
                                  [](long, const QString &) {
                                      messaggioMenu(QStringLiteral("Problemi col collegamento col menù"),
                                                    QStringLiteral("Forse questo programma non è stato lanciato "
                                                                   "correttamente"));
                                  });
    if (!lancioOk) {
        SegnaAvvioFallito();
        ChiudiPrg();
        return;
    }

    // 8 - 23 (region C).
    bool fermati = false;
    const bool ok = regione(
        [&] {
            // The menu client is asked for at each use: a close made by the menu while start-up
            // lets events run releases it.
            gsFileIni = menuClient().FileIni();
            MostraVersione(1, true);
            gsNomeDb = parametroMenu(QStringLiteral("NomeDBAzie")).text();
            gsConnectDb = parametroMenu(QStringLiteral("ConnectDBAzie")).text();

            // 11. The company database; it tells the user of its own failures.
            if (ApriDbPrincipale(QStringLiteral("orvano.ini"), DbConn, gsNomeConn, Variant::missing(),
                                 Variant::missing(), true, true, true, false, 0, 0, QString(), QString(), QString(),
                                 QString(), QString(), PercorsoIniInstallazione()) != 0 ||
                gsNomeConn.startsWith(QLatin1String("Err:"), Qt::CaseInsensitive) || UtilLib.ValVuoto(gsNomeConn)) {
                fermati = true;
                return;
            }
            // 12.
            if (!InizVarPrg()) {
                fermati = true;
                return;
            }

            // 13. Screen factors.
            gdRisVidGenerale = fattoreIni(QStringLiteral("Generale"), QStringLiteral("0"));
            gdRisVidPersBase =
                gdRisVidGenerale == -2 ? fattoreIni(QStringLiteral("PersBase"), QStringLiteral("0")) : gdRisVidGenerale;
            const double fattoreHelp = fattoreFinestra(fattoreIni(QStringLiteral("Help"), QStringLiteral("-2")));
            gdRisVidMsgCom = fattoreFinestra(fattoreIni(QStringLiteral("MsgCom"), QStringLiteral("-2")));

            // 14 - 17. The lookup library.
            if (!goUtilPrg)
                goUtilPrg = std::make_unique<scOrvUtilPrg>();
            AiutoLib = goUtilPrg->ogOrvAiuti;
            {
                ErroriIgnorati err;
                err([&] { AiutoLib->FrmAiuto()->setProperty("odRisVid", fattoreHelp); });
            }
            AiutoLib->Inizializza(gfrmPrincipale(), &menuClient(), &goAiutoSupp, DbConn, gsNomeConn, goDbDao, glColNormale,
                                  glColErrore, gsModoAiuto, gsFormatoData);
            gfrmAiuto = AiutoLib->FrmAiuto();

            // 18.
            const Variant spost = LeggiPersonal(QStringLiteral("Help"), QStringLiteral("HlpSpost"), Variant(QString()));
            if (!UtilLib.ValVuoto(spost)) {
                gfrmAiuto->setProperty("obLockSpostaCurs", true);
                gfrmAiuto->setProperty("oiSpostaCurs", UtilLib.ValInt(spost));
            }

            // 19, 20. The first window's name; "AddSeg" closes the program's preparation.
            const QString primaFinestra = leggiSwitch(gsRigaComando, "F");
            const DatoMenu datiVettore = DatoMenu::vettore(
                {plNumPrg == -1 ? Variant(psNomePrg) : Variant(plNumPrg), Variant(gsProcCorr)});
            const double versione = numeroVersione(parametroMenu(QStringLiteral("VersMenu")));
            if (versione >= 1.07)
                gsProcCorr = menuClient().MsgMenu(QStringLiteral("AddSeg"), QStringLiteral("Tutti"), datiVettore);
            else
                menuClient().MsgMenu(QStringLiteral("AddSeg"), QStringLiteral("Tutti"), DatoMenu(Variant(plNumPrg)));

            // 21 - 23.
            gsDataMinima =
                LeggiPersonal(QStringLiteral("Tutti"), QStringLiteral("DataMinima"), Variant(QStringLiteral("01/01/1900")))
                    .text();
            const DatiLancioMenu lancio = menuClient().DatiLancio();
            ApriFrmDaNome(primaFinestra, true, gsParPrgAgg, lancio.osChiLancia, lancio.osKeySecLancia,
                          lancio.osParamLancia);
        },
        messaggioRegioneC);
    if (ProgrammaTerminato()) {
        // Closed by the menu meanwhile: what start-up opened after the close goes too, and no
        // second close is asked of a program that has none of its windows left.
        ErroriIgnorati err;
        err([] { FrmConn::scaricaSeCaricata(); });
        FinePrg(true);
        return;
    }
    if (!ok || fermati) {
        SegnaAvvioFallito();
        ChiudiPrg();
    }
}

void CollegaServiziAvvio()
{
    ServiziParametri &srv = serviziParametri();
    srv.leggiIni = [](const QString &sezione, const QString &chiave, const QString &predefinito) {
        QString valore;
        LeggiIni(sezione, chiave, predefinito, valore);
        return valore;
    };
    srv.leggiMoneta = [](const QString &codice, int16_t &numDecGest, int16_t &numDec) {
        Variant gest, dec;
        QString operatore, cee;
        LeggiMoneta(codice, &gest, &dec, operatore, cee);
        numDecGest = gest.toInteger();
        numDec = dec.toInteger();
    };
    srv.creaConnOdbc = [](const QString &nomeDb, const QString &login, const QString &password) {
        goDbDao = CreaConnOdbc(nomeDb, login, password);
    };
    srv.impostaAiutoSupp = [](MenuClient &menu) {
        goAiutoSupp.Imposta(true);
        goAiutoSupp.ImpostaMenu(&menu);
    };
    srv.frmConn = []() -> QWidget * { return FrmConn::istanza(); };

    GanciChiusura::rilasciaDbDao = [] {
        goDbDao.Close();
        goDbDao = DbDatabase();
        goDbDaoComune.Close();
        goDbDaoComune = DbDatabase();
    };
    GanciChiusura::rilasciaDbConn = [] { DbConn.ChiudiTutte(); };

    // The window framework's loading notice is the connection splash.
    AvvisoCaricamento::mostra = [](const QString &testo) {
        MostraVersione(1, false);
        MostraAvvisoCaricamento(testo);
    };
    AvvisoCaricamento::chiudi = [] { ChiudiAvvisoCaricamento(); };
    CollegaFinestreLavoro();
}

void Main()
{
    // The system's decimal separator is the desktop's: numbers are shown with it, and texts
    // holding both marks are read its way (the rule of number texts, testo_valori.cpp).
    const QString puntoDecimale = QLocale::system().decimalPoint();
    if (!puntoDecimale.isEmpty())
        impostaSeparatoreDecimale(puntoDecimale.at(0));
    gsRigaComando = rigaComando(QCoreApplication::arguments().mid(1));
    InstallaFinestreMessaggi();
    CollegaServiziAvvio();
    QString nome;
    AvviaPrg(NumeroProgramma, nome);
}
