// Leaves interrupted work in a company database, made by the program's own engines stopped at
// one of their writes (as a crash would stop them), so that each recovery window lists work to
// finish: the demo company gets it when it is created (demo/run-demo.sh).
//
//   interrotti menu.ini carica comune.db
//
// menu.ini is the stand-in menu server's ini file (company parameters, user; the database is
// its "NomeDBAzie", a SQLite file); carica the order-loading folder of the company; comune.db
// the suite's common database (the order load's table files read it). In order:
// the first sample order file (ordini_negozi.ord) is loaded whole; a sales-order fulfilment run,
// a quote fulfilment run and a purchase-order fulfilment run are each stopped at a write; the
// load of the second sample file (ordini_web.ord) is stopped at a write of its second order.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "commitments/com_lock.h"
#include "common/aiuto_client.h"
#include "common/valute.h"
#include "interruzione.h"
#include "lavori.h"
#include "menu_da_ini.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/lookup/aiuto_lib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/ini_db.h"
#include "startup/avvio_globali.h"

namespace {

MenuDaIni *gMenu = nullptr;
QString gFileComune;

// The program-wide values start-up would set, from the menu's parameters, without windows.
void CollegaServizi()
{
    ServiziParametri &srv = serviziParametri();
    srv.leggiIni = [](const QString &, const QString &, const QString &predefinito) { return predefinito; };
    srv.leggiMoneta = [](const QString &codice, int16_t &numDecGest, int16_t &numDec) {
        Variant gest, dec;
        QString operatore, cee;
        LeggiMoneta(codice, &gest, &dec, operatore, cee);
        numDecGest = gest.toInteger();
        numDec = dec.toInteger();
    };
    srv.creaConnOdbc = [](const QString &, const QString &, const QString &) {};
    srv.impostaAiutoSupp = [](MenuClient &) {};
}

QString Apri(const QString &fileDb)
{
    gsNomeDb = fileDb;
    gsNomeConn = DbConn.Apri(fileDb);
    gsNomeConnComune = DbConn.Apri(gFileComune);
    LeggiParAzie();
    ImpostaTabelleOrdiniVendita();
    AiutoLib = std::make_shared<AiutoLibreria>();
    AiutoLib->Inizializza(nullptr, gMenu, nullptr, DbConn, gsNomeConn, DbConn.DbDao(gsNomeConn), glColNormale,
                          glColErrore, QStringLiteral("p"), gsFormatoData);
    return gsNomeConn;
}

void Chiudi(const QString &)
{
    goRsLock.reset();
    AiutoLib.reset();
    azzeraDecodCampi();
    DbRs.ChiudiTutti();
    DbConn.ChiudiTutte();
    gsNomeConn.clear();
    gsNomeConnComune.clear();
}

}  // namespace

int main(int argc, char **argv)
{
    // No window is ever shown, whatever display the caller has: the engines' progress windows
    // stay off screen. A child forked from a process linked to a display would share its
    // connection, and hang on the first window it shows.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The off-screen windows' warnings ("does not support raise()") would bury what the engines
    // and the tool say: only Qt's critical messages get through.
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &testo) {
        if (tipo == QtCriticalMsg || tipo == QtFatalMsg)
            QTextStream(stderr) << testo << "\n";
    });
    QApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList arg = app.arguments();
    if (arg.size() != 4) {
        err << "Uso: interrotti menu.ini cartella_carica comune.db\n";
        return 2;
    }
    try {
        MenuDaIni menu(StatoMenu::daFile(arg[1]));
        gMenu = &menu;
        impostaMenuClient(&menu);
        CollegaServizi();
        const QString fileDb = menu.stato().parametro(QStringLiteral("NomeDBAzie")).value_or(QString());
        if (fileDb.isEmpty() || fileDb.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive)) {
            err << "Il database della ditta deve essere un file (NomeDBAzie)\n";
            return 2;
        }
        const QDir carica(arg[2]);
        gFileComune = arg[3];
        const AperturaDb db{Apri, Chiudi};

        const QString c = Apri(fileDb);
        if (!CaricaFileOrdini(carica.filePath(QStringLiteral("ordini_negozi.ord"))))
            throw VbError(5, QStringLiteral("Caricamento di ordini_negozi.ord non riuscito"), QStringLiteral("interrotti"));
        PostaOrdinatoAcquisti(c);
        Chiudi(c);
        out << "Caricato ordini_negozi.ord\n";

        for (const Interruzione &op : {EvasioneVenditeInterrotta(), EvasionePreventiviInterrotta(),
                                       EvasioneAcquistiInterrotta(),
                                       CaricoInterrotto(carica.filePath(QStringLiteral("ordini_web.ord")))}) {
            const int n = InterrompiAllaScrittura(fileDb, op, db);
            out << op.nome << ": interrotta alla scrittura " << n << "\n";
            out.flush();
        }
    } catch (const VbError &e) {
        Chiudi(QString());
        err << "Errore " << e.numero() << ": " << e.descrizione() << "\n";
        return 1;
    }
    impostaMenuClient(nullptr);
    return 0;
}
