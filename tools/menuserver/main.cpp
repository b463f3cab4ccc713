// menuserver: a stand-in for the suite's menu server.
//
//   menuserver --ini FILE [--name NAME] [--launch] [--quit-when-done]
//       serves the menu from FILE; prints what the programs tell it, one line each.
//   menuserver [--name NAME] --send COMMAND [--key KEY] [--param VALUE]... [--to PROGRAM]
//       has the running menu send COMMAND to a registered program and prints the answer.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

#include "menuserver/lancio.h"
#include "menuserver/server_menu.h"

using namespace MenuDBus;

namespace {

// Writes the line as UTF-8 and flushes at once, so a reader on a pipe sees each event when it
// happens and not when the buffer fills.
void scrivi(FILE *f, const QString &riga)
{
    const QByteArray b = (riga + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), f);
    std::fflush(f);
}

// A value given on the command line: a whole number travels as a Long, a number with decimals
// (point or comma) as a Double, anything else as text.
Variant valoreDaRiga(const QString &testo)
{
    // Nine digits are the limit because the largest, 999999999, still fits an int32_t; 1234567890
    // matches neither pattern and travels as text.
    static const QRegularExpression intero(QStringLiteral("^-?\\d{1,9}$"));
    static const QRegularExpression decimale(QStringLiteral("^-?\\d+[.,]\\d+$"));
    if (intero.match(testo).hasMatch())
        return Variant(static_cast<int32_t>(testo.toInt()));
    if (decimale.match(testo).hasMatch())
        return Variant(QString(testo).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    return Variant(testo);
}

// Calls the running menu's InviaComando and waits for the outcome. Returns 0 with the answer
// printed on stdout, 2 when there is no session bus, 1 when the call fails or the answer cannot be
// decoded; errors go to stderr.
int invia(const QCommandLineParser &opz, const QString &servizio)
{
    registraTipi();
    QDBusConnection conn = QDBusConnection::sessionBus();
    if (!conn.isConnected()) {
        scrivi(stderr, QStringLiteral("menuserver: bus di sessione non disponibile"));
        return 2;
    }
    const QStringList valori = opz.values(QStringLiteral("param"));
    DatoMenu param;
    // One --param is sent as a plain value and two or more as an array, so an array of one element
    // cannot be sent from here.
    if (valori.size() == 1) {
        param = DatoMenu(valoreDaRiga(valori.first()));
    } else if (valori.size() > 1) {
        QList<Variant> elementi;
        for (const QString &v : valori)
            elementi << valoreDaRiga(v);
        param = DatoMenu::vettore(elementi);
    }
    QDBusMessage m = QDBusMessage::createMethodCall(servizio, QString::fromLatin1(PercorsoMenu),
                                                    QString::fromLatin1(InterfacciaMenu),
                                                    QStringLiteral("InviaComando"));
    // The arguments follow InviaComando's order: programma, keySec, com, param. An option left out
    // gives an empty string, and an empty programma selects the latest registered program.
    m << opz.value(QStringLiteral("to")) << opz.value(QStringLiteral("key")) << opz.value(QStringLiteral("send"))
      << QVariant::fromValue(aDBus(param));
    // toInt gives 0 for a missing or non-numeric timeout, so these fall back to 300000 ms;
    // --timeout 20 becomes 20000 ms.
    const int secondi = opz.value(QStringLiteral("timeout")).toInt();
    const QDBusMessage r = conn.call(m, QDBus::Block, secondi > 0 ? secondi * 1000 : 300000);
    if (r.type() != QDBusMessage::ReplyMessage) {
        scrivi(stderr, QStringLiteral("Errore: %1").arg(r.errorMessage()));
        return 1;
    }
    try {
        scrivi(stdout, daDBus(qdbus_cast<VarDBus>(r.arguments().value(0))).testoLog());
    } catch (const VbError &e) {
        scrivi(stderr, QStringLiteral("Errore: %1").arg(e.descrizione()));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("menuserver"));

    QCommandLineParser opz;
    opz.setApplicationDescription(QStringLiteral("Stand-in menu server for the order-cycle program."));
    opz.addHelpOption();
    opz.addOptions({
        {QStringLiteral("ini"), QStringLiteral("The menu's ini file."), QStringLiteral("file")},
        {QStringLiteral("name"), QStringLiteral("Well-known bus name (default: $ORVANO_MENU_SERVIZIO or it.orvano.Menu)."),
         QStringLiteral("name")},
        {QStringLiteral("launch"), QStringLiteral("Launch the program named in the ini file.")},
        {QStringLiteral("quit-when-done"),
         QStringLiteral("Quit when the launched program ends, or when the last program unregisters.")},
        {QStringLiteral("send"), QStringLiteral("Send a command to a registered program and print its answer."),
         QStringLiteral("command")},
        {QStringLiteral("key"), QStringLiteral("Secondary key sent with the command."), QStringLiteral("key")},
        {QStringLiteral("param"),
         QStringLiteral("Parameter of the command; give it several times for an array."), QStringLiteral("value")},
        {QStringLiteral("to"), QStringLiteral("Program to send to: bus name, \"P\" parameter or menu identity."),
         QStringLiteral("program")},
        {QStringLiteral("timeout"), QStringLiteral("Seconds to wait for the answer (default 300)."),
         QStringLiteral("seconds")},
    });
    opz.process(app);

    const QString servizio = opz.isSet(QStringLiteral("name")) ? opz.value(QStringLiteral("name")) : servizioMenu();
    // Sending needs neither the ini file nor a server object, so this mode ends before both.
    if (opz.isSet(QStringLiteral("send")))
        return invia(opz, servizio);

    StatoMenu stato;
    try {
        if (opz.isSet(QStringLiteral("ini")))
            stato = StatoMenu::daFile(opz.value(QStringLiteral("ini")));
    } catch (const VbError &e) {
        scrivi(stderr, QStringLiteral("menuserver: %1").arg(e.descrizione()));
        return 2;
    }

    // Declared after app, so on the returns below the server is destroyed first and gives up its
    // bus name while app still exists.
    ServerMenu server(stato, QDBusConnection::sessionBus(), [](const QString &riga) { scrivi(stdout, riga); });
    QString errore;
    // The name has to be held before the program is launched, since the program looks for the menu
    // under it.
    if (!server.avvia(servizio, &errore)) {
        scrivi(stderr, QStringLiteral("menuserver: %1").arg(errore));
        return 2;
    }
    scrivi(stdout, QStringLiteral("Menu in ascolto su %1").arg(servizio));

    const bool esciAllaFine = opz.isSet(QStringLiteral("quit-when-done"));
    if (opz.isSet(QStringLiteral("launch"))) {
        try {
            // The process belongs to app: QProcess's destructor kills a child still running, so
            // the program does not outlive a normal exit of the server.
            QProcess *p = lanciaProgramma(stato, servizio, &app);
            scrivi(stdout, QStringLiteral("Lanciato: %1 %2").arg(p->program(), p->arguments().join(QLatin1Char(' '))));
            // With --launch the end of the process decides when to quit, not the last
            // unregistration; the exit status is 0 whatever codice is.
            QObject::connect(p, &QProcess::finished, &app, [esciAllaFine](int codice) {
                scrivi(stdout, QStringLiteral("Programma terminato (%1)").arg(codice));
                if (esciAllaFine)
                    QCoreApplication::exit(0);
            });
        } catch (const VbError &e) {
            scrivi(stderr, QStringLiteral("menuserver: %1").arg(e.descrizione()));
            return 2;
        }
    } else if (esciAllaFine) {
        // The signal comes only after a registration has been removed, so a server nobody has
        // registered with yet keeps waiting.
        QObject::connect(&server, &ServerMenu::nessunProgramma, &app, [] { QCoreApplication::exit(0); });
    }
    return app.exec();
}
