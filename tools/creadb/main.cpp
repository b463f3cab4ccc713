// Creates an empty company database with every table of schema/azienda.schema, or with
// --comune the suite's common database from schema/comune.schema.
//
//   creadb [--comune] azienda.db   a new SQLite file (refused when the file exists)
//   creadb [--comune] -            the ODBC connect text ("ODBC;DSN=...;UID=...;PWD=...") is
//                                  read from standard input, so that its password is not on
//                                  the command line; the tables go into the server's empty
//                                  database
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "platform/db/schema.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList arg = app.arguments();
    const bool comune = arg.size() > 1 && arg[1] == QLatin1String("--comune");
    if (comune)
        arg.removeAt(1);
    if (arg.size() != 2 || arg[1] == QLatin1String("-h") || arg[1] == QLatin1String("--help")) {
        err << "Uso: creadb [--comune] <file.db>   oppure   creadb [--comune] -   (stringa \"ODBC;...\" da "
               "standard input)\n";
        return 2;
    }
    QString destinazione = arg[1];
    bool odbc = false;
    if (destinazione == QLatin1String("-")) {
        QTextStream in(stdin);
        destinazione = in.readLine().trimmed();
        odbc = true;
        if (!destinazione.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive)) {
            err << "La stringa di connessione deve iniziare con \"ODBC;\"\n";
            return 2;
        }
    } else if (destinazione.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive)) {
        err << "Passare la stringa di connessione da standard input (creadb -)\n";
        return 2;
    }
    try {
        (comune ? Schema::incorporato(QStringLiteral("comune")) : Schema::azienda()).creaDatabase(destinazione);
    } catch (const VbError &e) {
        err << "Errore " << e.numero() << ": " << e.descrizione() << "\n";
        return 1;
    }
    QTextStream(stdout) << "Database creato" << (odbc ? QString() : QStringLiteral(": ") + destinazione) << "\n";
    return 0;
}
