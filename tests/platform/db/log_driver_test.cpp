// The PostgreSQL driver's log files: a process that connects leaves none in the log folder
// (/tmp), unless its connect text asks for them. Each case runs in a process of its own (the
// driver keeps a log file open for the rest of the process once it has one).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include "platform/db/driver.h"

namespace {

QString connectPg()
{
    const QString c = qEnvironmentVariable("ORV_TEST_PG");
    return c.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive) ? c.mid(5) : c;
}

// The driver's log files of this process ("psqlodbc_…" the communication log, "mylog_…" the
// trace): the name ends with the user's name and the process id. A file of an earlier process
// with the same id, left in the folder, ends the same way: the files there before the case
// connected are left out.
QStringList logDelProcesso(const QString &prefisso, const QStringList &prima = {})
{
    const passwd *pw = getpwuid(getuid());
    const QString coda =
        QString::fromLocal8Bit(pw ? pw->pw_name : "") + QString::number(QCoreApplication::applicationPid()) +
        QStringLiteral(".log");
    QStringList trovati;
    for (const QString &nome : QDir(QStringLiteral("/tmp")).entryList({prefisso + QStringLiteral("*")}, QDir::Files))
        if (nome.endsWith(coda) && !nome.at(nome.size() - coda.size() - 1).isDigit() && !prima.contains(nome))
            trovati << nome;
    return trovati;
}

// What these cases assume of the machine: the drivers' registration with their logs off, as the
// suite's scripts give it; a registration as installed may have them on (Debian's CommLog=1),
// and a log that comes from it would be taken for one the connect text asked for. Made in a
// folder of the case's own (the process reads it at its first connection: each case runs in a
// process of its own): the registration read now with CommLog and Debug at 0, and the data
// sources as they are.
class RegistrazioneSenzaLog {
public:
    RegistrazioneSenzaLog()
    {
        QString drivers, sorgenti;
        QProcess p;
        p.start(QStringLiteral("odbcinst"), {QStringLiteral("-j")});
        if (p.waitForFinished(10000))
            for (const QString &riga : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
                const QString valore = riga.section(QLatin1Char(':'), 1).trimmed();
                if (riga.startsWith(QLatin1String("DRIVERS")))
                    drivers = valore;
                else if (riga.startsWith(QLatin1String("SYSTEM DATA SOURCES")))
                    sorgenti = valore;
            }
        if (drivers.isEmpty())
            drivers = QStringLiteral("/etc/odbcinst.ini");
        if (sorgenti.isEmpty())
            sorgenti = QStringLiteral("/etc/odbc.ini");
        QFile letto(drivers);
        if (!letto.open(QIODevice::ReadOnly))
            return;
        QString testo = QString::fromLocal8Bit(letto.readAll());
        static const QRegularExpression log(QStringLiteral("^(\\s*(?:CommLog|Debug)\\s*)=.*$"),
                                            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        testo.replace(log, QStringLiteral("\\1=0"));
        QFile scritto(m_dir.filePath(QStringLiteral("odbcinst.ini")));
        if (!scritto.open(QIODevice::WriteOnly))
            return;
        scritto.write(testo.toLocal8Bit());
        scritto.close();
        QFile::copy(sorgenti, m_dir.filePath(QStringLiteral("odbc.ini")));
        m_sysIni = qgetenv("ODBCSYSINI");
        m_instIni = qgetenv("ODBCINSTINI");
        qputenv("ODBCSYSINI", QFile::encodeName(m_dir.path()));
        qunsetenv("ODBCINSTINI");
        m_pronta = true;
    }
    // False when the registration could not be read or written: the environment is as it was.
    bool pronta() const { return m_pronta; }
    ~RegistrazioneSenzaLog()
    {
        if (!m_pronta)
            return;
        if (m_sysIni.isNull())
            qunsetenv("ODBCSYSINI");
        else
            qputenv("ODBCSYSINI", m_sysIni);
        if (!m_instIni.isNull())
            qputenv("ODBCINSTINI", m_instIni);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_sysIni, m_instIni;
    bool m_pronta = false;
};

void connettiEChiudi(const QString &testo)
{
    auto d = apriOdbc(testo);
    d->eseguiDiretto(QStringLiteral("SELECT 4321 AS prova_log"));
}

}  // namespace

TEST(LogDriverPostgres, UnaConnessioneNonLasciaFileDiLog)
{
    if (connectPg().isEmpty())
        GTEST_SKIP() << "ORV_TEST_PG non impostata: nessun server PostgreSQL per questa prova";
    const RegistrazioneSenzaLog registrazione;
    ASSERT_TRUE(registrazione.pronta());
    const QStringList prima = logDelProcesso(QStringLiteral("psqlodbc_")) + logDelProcesso(QStringLiteral("mylog_"));
    connettiEChiudi(connectPg());
    connettiEChiudi(connectPg());
    EXPECT_EQ(logDelProcesso(QStringLiteral("psqlodbc_"), prima), QStringList());
    EXPECT_EQ(logDelProcesso(QStringLiteral("mylog_"), prima), QStringList());
}

// A connect text that asks for a log, by either of the names the driver reads, has it.
struct LogChiesto {
    const char *nome;
    const char *parola;
    const char *prefisso;
};

class LogDriverChiesto : public ::testing::TestWithParam<LogChiesto> {};

TEST_P(LogDriverChiesto, IlTestoDiConnessioneLoAccende)
{
    if (connectPg().isEmpty())
        GTEST_SKIP() << "ORV_TEST_PG non impostata: nessun server PostgreSQL per questa prova";
    const RegistrazioneSenzaLog registrazione;
    ASSERT_TRUE(registrazione.pronta());
    const LogChiesto c = GetParam();
    const QStringList prima = logDelProcesso(QString::fromLatin1(c.prefisso));
    connettiEChiudi(connectPg() + QLatin1Char(';') + QString::fromLatin1(c.parola));
    const QStringList file = logDelProcesso(QString::fromLatin1(c.prefisso), prima);
    // The log holds the connect text: it goes whatever the checks find.
    struct Rimuovi {
        const QStringList &file;
        ~Rimuovi()
        {
            for (const QString &nome : file)
                QFile::remove(QStringLiteral("/tmp/") + nome);
        }
    } rimuovi{file};
    ASSERT_EQ(file.size(), 1) << c.parola;
    QFile f(QStringLiteral("/tmp/") + file.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray testo = f.readAll();
    EXPECT_TRUE(testo.contains("prova_log")) << c.parola << ": the statement is logged";
}

INSTANTIATE_TEST_SUITE_P(Parole, LogDriverChiesto,
                         ::testing::Values(LogChiesto{"CommLog", "CommLog=1", "psqlodbc_"},
                                           LogChiesto{"B3", "b3=1", "psqlodbc_"},
                                           LogChiesto{"Debug", "Debug=1", "mylog_"},
                                           LogChiesto{"B2", "B2=1", "mylog_"}),
                         [](const auto &info) { return std::string(info.param.nome); });
