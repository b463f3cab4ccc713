// Creates an empty company database with every table of schema/azienda.schema, or with
// --comune the suite's common database from schema/comune.schema.
//
//   creadb [--comune] azienda.db   a new SQLite file (refused when the file exists)
//   creadb [--comune] -            the ODBC connect text ("ODBC;DSN=...;UID=...;PWD=...") is
//                                  read from standard input, so that its password is not on
//                                  the command line; the tables go into the server's empty
//                                  database
//   creadb [--comune] [--dati file.sql] ...
//                                  then runs the statements of file.sql (each ended by ";",
//                                  "--" comments) in one transaction: the demo company's data
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "platform/db/connessione.h"
#include "platform/db/dao.h"
#include "platform/db/schema.h"

namespace {

// The statements of a SQL text: each ends at a ";" outside quotes; "--" outside quotes begins
// a comment that runs to the end of the line.
QStringList istruzioni(const QString &testo)
{
    QStringList out;
    QString corrente;
    bool inApici = false;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (!inApici && c == QLatin1Char('-') && i + 1 < testo.size() && testo[i + 1] == QLatin1Char('-')) {
            while (i < testo.size() && testo[i] != QLatin1Char('\n'))
                ++i;
            corrente += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\''))
            inApici = !inApici;
        if (!inApici && c == QLatin1Char(';')) {
            if (!corrente.trimmed().isEmpty())
                out << corrente.trimmed();
            corrente.clear();
            continue;
        }
        corrente += c;
    }
    if (!corrente.trimmed().isEmpty())
        out << corrente.trimmed();
    return out;
}

// Runs the data file on the new database, all or nothing.
void riempi(const QString &destinazione, bool odbc, const QString &fileDati)
{
    QFile f(fileDati);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(53, QStringLiteral("Impossibile leggere il file ") + fileDati, QStringLiteral("creadb"));
    const QStringList sql = istruzioni(QString::fromUtf8(f.readAll()));
    DbDatabase db = odbc ? ApriDatabase(QString(), destinazione) : ApriDatabase(destinazione);
    Connessione &c = *db.connessione();
    try {
        c.tuttoONiente([&] {
            for (const QString &s : sql)
                c.esegui(s);
        });
    } catch (...) {
        db.Close();
        throw;
    }
    db.Close();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList arg = app.arguments();
    const bool comune = arg.size() > 1 && arg[1] == QLatin1String("--comune");
    if (comune)
        arg.removeAt(1);
    QString fileDati;
    if (arg.size() > 2 && arg[1] == QLatin1String("--dati")) {
        fileDati = arg[2];
        arg.remove(1, 2);
    }
    if (arg.size() != 2 || arg[1] == QLatin1String("-h") || arg[1] == QLatin1String("--help")) {
        err << "Uso: creadb [--comune] [--dati file.sql] <file.db>   oppure   creadb [--comune] [--dati file.sql] -"
               "   (stringa \"ODBC;...\" da standard input)\n";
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
    try {
        if (!fileDati.isEmpty())
            riempi(destinazione, odbc, fileDati);
    } catch (const VbError &e) {
        // A half-filled SQLite file would be taken for a ready one next time: it goes.
        if (!odbc) {
            QFile::remove(destinazione);
            QFile::remove(destinazione + QLatin1String("-wal"));
            QFile::remove(destinazione + QLatin1String("-shm"));
        }
        err << "Errore " << e.numero() << " nei dati di " << fileDati << ": " << e.descrizione() << "\n";
        return 1;
    } catch (const VbError &e) {
        err << "Errore " << e.numero() << ": " << e.descrizione() << "\n";
        return 1;
    }
    QTextStream(stdout) << "Database creato" << (odbc ? QString() : QStringLiteral(": ") + destinazione) << "\n";
    return 0;
}
