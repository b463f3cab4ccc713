// The PostgreSQL driver's log files: a process that connects leaves none in the log folder
// (/tmp), unless its connect text asks for them. Each case connects in a process of its own
// (the driver keeps a log file open for the rest of the process once it has one), so that the
// cases hold whatever order they run in, one to a process or all in one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/dbconn.h"
#include "platform/db/driver.h"
#include "platform/errors.h"
#include "support/db_prova.h"
#include "support/fork_prova.h"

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
QStringList logDelProcesso(const QString &prefisso, const QStringList &prima = {},
                           qint64 processo = QCoreApplication::applicationPid())
{
    const passwd *pw = getpwuid(getuid());
    const QString coda = QString::fromLocal8Bit(pw ? pw->pw_name : "") + QString::number(processo) + QStringLiteral(".log");
    QStringList trovati;
    for (const QString &nome : QDir(QStringLiteral("/tmp")).entryList({prefisso + QStringLiteral("*")}, QDir::Files))
        if (nome.endsWith(coda) && !nome.at(nome.size() - coda.size() - 1).isDigit() && !prima.contains(nome))
            trovati << nome;
    return trovati;
}

// The drivers' registration a case runs under, made in a folder of the case's own (the driver
// reads it when it first needs it: each case runs in a process of its own): the registration
// read now with CommLog and Debug at 0 (`accesi` false), as the suite's scripts give it, or at 1,
// as an installation may have it (Debian's CommLog=1); the data sources as they are.
class RegistrazioneDeiDriver {
public:
    explicit RegistrazioneDeiDriver(bool accesi)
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
        testo.replace(log, accesi ? QStringLiteral("\\1=1") : QStringLiteral("\\1=0"));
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
    ~RegistrazioneDeiDriver()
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

// Runs `caso` in a child process and answers what it found wrong (empty: nothing). The child
// starts from the test program's state, in which no connection has asked for a log: the log
// files the driver opens there are the child's own, named with its id.
QString inUnProcessoProprio(const std::function<QString()> &caso)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return QStringLiteral("pipe non aperta");
    PrimaDellaFork();
    const pid_t figlio = fork();
    if (figlio == 0) {
        NelFiglioDopoLaFork();
        ::close(tubo[0]);
        QString esito;
        try {
            esito = caso();
        } catch (const VbError &e) {
            esito = QStringLiteral("errore %1: %2").arg(e.numero()).arg(e.descrizione());
        } catch (...) {
            esito = QStringLiteral("eccezione");
        }
        const QByteArray testo = esito.toUtf8();
        for (qsizetype fatto = 0; fatto < testo.size();) {
            const ssize_t n = ::write(tubo[1], testo.constData() + fatto, size_t(testo.size() - fatto));
            if (n <= 0)
                break;
            fatto += n;
        }
        _exit(0);
    }
    ::close(tubo[1]);
    QByteArray letto;
    char buffer[512];
    for (ssize_t n; (n = ::read(tubo[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            letto.append(buffer, n);
        else if (errno != EINTR)
            break;
    ::close(tubo[0]);
    int stato = 0;
    if (figlio < 0 || waitpid(figlio, &stato, 0) != figlio || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
        return QStringLiteral("il processo del caso non è finito bene: ") + QString::fromUtf8(letto);
    return QString::fromUtf8(letto);
}

// Two connections of the layer opened and closed under the registration with the logs on
// (`accesi`) or off: the log files they left, which are removed (empty: none).
QString logLasciati(bool accesi)
{
    const RegistrazioneDeiDriver registrazione(accesi);
    if (!registrazione.pronta())
        return QStringLiteral("registrazione dei driver non scritta");
    const QStringList prima = logDelProcesso(QStringLiteral("psqlodbc_")) + logDelProcesso(QStringLiteral("mylog_"));
    connettiEChiudi(connectPg());
    connettiEChiudi(connectPg());
    const QStringList dopo =
        logDelProcesso(QStringLiteral("psqlodbc_"), prima) + logDelProcesso(QStringLiteral("mylog_"), prima);
    for (const QString &nome : dopo)
        QFile::remove(QStringLiteral("/tmp/") + nome);
    return dopo.isEmpty() ? QString() : QStringLiteral("file di log lasciati: ") + dopo.join(QLatin1Char(' '));
}

}  // namespace

TEST(LogDriverPostgres, UnaConnessioneNonLasciaFileDiLog)
{
    if (connectPg().isEmpty())
        GTEST_SKIP() << "ORV_TEST_PG non impostata: nessun server PostgreSQL per questa prova";
    const QString esito = inUnProcessoProprio([] { return logLasciati(false); });
    EXPECT_EQ(esito.toStdString(), "");
}

// Under a registration with the logs on, the connections of a test program leave no log either:
// the program keeps one connection of its own open (ApriConnessioneDiGuardia), so that a
// connection that closes is never the process's last.
TEST(LogDriverPostgres, LeProveNonLascianoLogAncheConLaRegistrazioneCheLiAccende)
{
    if (connectPg().isEmpty())
        GTEST_SKIP() << "ORV_TEST_PG non impostata: nessun server PostgreSQL per questa prova";
    const QString esito = inUnProcessoProprio([] { return logLasciati(true); });
    EXPECT_EQ(esito.toStdString(), "");
}

// The program itself, under a registration with the logs on, leaves no log either: it holds no
// guard connection, opens its company connection through the layer, closes every connection as
// it ends (the last one of the process among them) and returns from main. The case runs as a
// process of the test program started afresh (a fork would inherit the test program's guard
// connection and the driver's state), without the server's connect text in the variable the
// guard reads.
constexpr const char *kFiglioProgramma = "ORV_LOG_DRIVER_PROGRAMMA";

TEST(LogDriverPostgres, IlProgrammaCheEsceNonLasciaLogConLaRegistrazioneCheLiAccende)
{
    const QString figlio = qEnvironmentVariable(kFiglioProgramma);
    if (!figlio.isEmpty()) {
        // The program's process: the registration the installation has, the program's connection,
        // the program's end.
        ASSERT_EQ(connessioneDiGuardia, nullptr);
        const RegistrazioneDeiDriver registrazione(true);
        ASSERT_TRUE(registrazione.pronta());
        const QString azienda = DbConn.Apri(QString(), Variant::missing(), Variant::missing(), Variant::missing(),
                                            Variant(QStringLiteral("ODBC;") + figlio));
        DbConn.EseguiSql(azienda, QStringLiteral("SELECT 4321 AS prova_log"));
        DbConn.ChiudiTutte();
        return;
    }
    if (connectPg().isEmpty())
        GTEST_SKIP() << "ORV_TEST_PG non impostata: nessun server PostgreSQL per questa prova";
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ORV_TEST_PG"));
    env.insert(QLatin1String(kFiglioProgramma), connectPg());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList prima = logDelProcesso(QStringLiteral("psqlodbc_")) + logDelProcesso(QStringLiteral("mylog_"));
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(t->test_suite_name()), QLatin1String(t->name()))});
    ASSERT_TRUE(p.waitForStarted(30000));
    const qint64 pid = p.processId();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString uscita = QString::fromLocal8Bit(p.readAll());
    EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
                uscita.contains(QLatin1String("[  PASSED  ] 1 test")))
        << uscita.toStdString();
    const QStringList lasciati = logDelProcesso(QStringLiteral("psqlodbc_"), prima, pid) +
                                 logDelProcesso(QStringLiteral("mylog_"), prima, pid);
    QString contenuto;
    for (const QString &nome : lasciati) {
        QFile f(QStringLiteral("/tmp/") + nome);
        if (f.open(QIODevice::ReadOnly))
            contenuto += nome + QStringLiteral(":\n") + QString::fromUtf8(f.readAll().left(2000));
        f.close();
        QFile::remove(f.fileName());
    }
    EXPECT_EQ(contenuto.toStdString(), "");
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
    const LogChiesto c = GetParam();
    const QString esito = inUnProcessoProprio([&c] {
        const RegistrazioneDeiDriver registrazione(false);
        if (!registrazione.pronta())
            return QStringLiteral("registrazione dei driver non scritta");
        const QString prefisso = QString::fromLatin1(c.prefisso);
        const QStringList prima = logDelProcesso(prefisso);
        connettiEChiudi(connectPg() + QLatin1Char(';') + QString::fromLatin1(c.parola));
        const QStringList file = logDelProcesso(prefisso, prima);
        // The log holds the connect text: it goes whatever the checks find.
        QString testo;
        for (const QString &nome : file) {
            QFile f(QStringLiteral("/tmp/") + nome);
            if (f.open(QIODevice::ReadOnly))
                testo += QString::fromUtf8(f.readAll());
            f.close();
            QFile::remove(f.fileName());
        }
        if (file.size() != 1)
            return QStringLiteral("%1 file di log %2 invece di uno").arg(file.size()).arg(prefisso);
        if (!testo.contains(QLatin1String("prova_log")))
            return QStringLiteral("l'istruzione non è nel log");
        return QString();
    });
    EXPECT_EQ(esito.toStdString(), "") << c.parola;
}

INSTANTIATE_TEST_SUITE_P(Parole, LogDriverChiesto,
                         ::testing::Values(LogChiesto{"CommLog", "CommLog=1", "psqlodbc_"},
                                           LogChiesto{"B3", "b3=1", "psqlodbc_"},
                                           LogChiesto{"Debug", "Debug=1", "mylog_"},
                                           LogChiesto{"B2", "B2=1", "mylog_"}),
                         [](const auto &info) { return std::string(info.param.nome); });
