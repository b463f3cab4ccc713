// The drivers' registration a process reads: copied only when it asks for a driver's log or the
// driver manager's trace, from where the driver manager finds it, into a private folder named
// after the process, which the driver manager then reads as the original less the logs; copies
// of processes that no longer run are removed. The driver manager's own tool (odbcinst) is the
// judge of what it reads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/registrazione_odbc.h"

namespace {
namespace registrazione_odbc_test {

struct CasoLog {
    const char *testo;
    bool chiede;
};

TEST(RegistrazioneOdbc, AsksForACopyOnlyWhenADriversLogOrTheTraceIsOn)
{
    const CasoLog casi[] = {
        {"[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=1\n", true},
        {"[PostgreSQL Unicode]\nDebug=1\nCommLog=0\n", true},
        {"[PostgreSQL Unicode]\nDebug=0\nCommLog=0\n", false},
        {"[PostgreSQL]\n  commlog = 2 \n", true},
        {"[PostgreSQL]\r\nCommLog=1\r\n", true},
        {"[PostgreSQL]\n;CommLog=1\n# Debug=1\n", false},
        {"[PostgreSQL]\nCommLog=\nDebug=Yes\n", false},
        {"[ODBC]\nTrace=Yes\n", true},
        {"[odbc]\ntrace = on\n", true},
        {"[ODBC]\nTrace=1\nTraceFile=/tmp/sql.log\n", true},
        {"[ODBC]\nTrace=No\nTraceFile=/tmp/sql.log\n", false},
        {"[ODBC]\nTrace=Off\n", false},
        {"[PostgreSQL]\nTrace=Yes\n", false},
        {"", false},
    };
    for (const CasoLog &c : casi)
        EXPECT_EQ(RegistrazioneChiedeLog(QString::fromLatin1(c.testo)), c.chiede) << c.testo;
}

// What the driver manager's tool answers, with the environment of this process and `togli` left
// out of it; empty when the tool is not there.
QString odbcinst(const QStringList &argomenti, const QStringList &togli = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &v : togli)
        env.remove(v);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("odbcinst"), argomenti);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A line of `odbcinst -j`: "DRIVERS", "SYSTEM DATA SOURCES", "FILE DATA SOURCES", "USER DATA SOURCES".
QString voce(const QString &j, const QString &nome)
{
    for (const QString &riga : j.split(QLatin1Char('\n')))
        if (riga.startsWith(nome))
            return riga.section(QLatin1Char(':'), 1).trimmed();
    return QString();
}

void scrivi(const QString &percorso, const char *testo)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

// Each case's system folder of the driver manager (ODBCSYSINI) and folder for the copies; the
// environment is put back after.
class RegistrazioneOdbcFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (odbcinst({QStringLiteral("-j")}).isEmpty())
            GTEST_SKIP() << "odbcinst is not installed";
        m_sysIni = qgetenv("ODBCSYSINI");
        m_instIni = qgetenv("ODBCINSTINI");
        qputenv("ODBCSYSINI", QFile::encodeName(sistema.path()));
        qunsetenv("ODBCINSTINI");
    }
    void TearDown() override
    {
        if (m_sysIni.isNull())
            qunsetenv("ODBCSYSINI");
        else
            qputenv("ODBCSYSINI", m_sysIni);
        if (m_instIni.isNull())
            qunsetenv("ODBCINSTINI");
        else
            qputenv("ODBCINSTINI", m_instIni);
    }
    QStringList copie() const
    {
        return QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir sistema, base;
    QByteArray m_sysIni, m_instIni;
};

TEST_F(RegistrazioneOdbcFile, TheFilesAreThoseTheDriverManagerReads)
{
    // The folder it was built with, and one of the environment.
    for (bool nellAmbiente : {false, true}) {
        if (!nellAmbiente)
            qunsetenv("ODBCSYSINI");
        const QString j = odbcinst({QStringLiteral("-j")});
        const FileOdbc f = FileDelGestoreOdbc();
        EXPECT_EQ(f.drivers.toStdString(), voce(j, QStringLiteral("DRIVERS")).toStdString());
        EXPECT_EQ(f.sorgentiSistema.toStdString(), voce(j, QStringLiteral("SYSTEM DATA SOURCES")).toStdString());
        qputenv("ODBCSYSINI", QFile::encodeName(sistema.path()));
    }
    // A registration of another name in the folder: the drivers it lists are the ones read.
    scrivi(sistema.filePath(QStringLiteral("altro.ini")), "[Uno]\nDriver=uno.so\n");
    scrivi(sistema.filePath(QStringLiteral("odbcinst.ini")), "[Due]\nDriver=due.so\n");
    qputenv("ODBCINSTINI", "altro.ini");
    EXPECT_EQ(odbcinst({QStringLiteral("-q"), QStringLiteral("-d")}).trimmed(), QStringLiteral("[Uno]"));
    EXPECT_EQ(FileDelGestoreOdbc().drivers, sistema.filePath(QStringLiteral("altro.ini")));
}

TEST_F(RegistrazioneOdbcFile, ARegistrationWithTheLogsOffIsReadWhereItIs)
{
    scrivi(sistema.filePath(QStringLiteral("odbcinst.ini")),
           "[ODBC]\nTrace=No\n\n[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=0\n");
    scrivi(sistema.filePath(QStringLiteral("odbc.ini")), "[ditta]\nDriver=PostgreSQL Unicode\nPassword=segreta\n");
    EXPECT_EQ(PreparaRegistrazioneSenzaLog(base.path()), QString());
    EXPECT_EQ(copie(), QStringList());
    EXPECT_EQ(qgetenv("ODBCSYSINI"), QFile::encodeName(sistema.path()));
}

// A registration with the drivers' logs and the trace on, under another name than the usual, and
// data sources holding a password: the copy is private, the data sources are not copied, and the
// driver manager reads through it the same drivers, data sources and file data sources folder,
// with the logs and the trace off.
TEST_F(RegistrazioneOdbcFile, ARegistrationThatAsksForALogIsReadFromAPrivateCopyWithoutIt)
{
    for (bool cartellaFileDsn : {false, true}) {
        SCOPED_TRACE(cartellaFileDsn ? "a file data sources folder of its own" : "the usual file data sources folder");
        qputenv("ODBCSYSINI", QFile::encodeName(sistema.path()));
        scrivi(sistema.filePath(QStringLiteral("registrazione.ini")),
               cartellaFileDsn ? "[ODBC]\nTrace=Yes\nTraceFile=/tmp/traccia.log\nFileDSNPath=/srv/dsn\n\n"
                                 "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=1\nCommLog=1\n"
                               : "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=1\n\n"
                                 "[ODBC]\nTrace=Yes\nTraceFile=/tmp/traccia.log\n");
        scrivi(sistema.filePath(QStringLiteral("odbc.ini")), "[ditta]\nDriver=PostgreSQL Unicode\nPassword=segreta\n");
        qputenv("ODBCINSTINI", "registrazione.ini");
        const QStringList domande[] = {{QStringLiteral("-q"), QStringLiteral("-d")},
                                       {QStringLiteral("-q"), QStringLiteral("-s")},
                                       {QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("-n"), QStringLiteral("ditta")}};
        QStringList prima;
        for (const QStringList &d : domande)
            prima << odbcinst(d);
        const QString jPrima = odbcinst({QStringLiteral("-j")});
        ASSERT_TRUE(prima.at(2).contains(QLatin1String("segreta")));

        const QString cartella = PreparaRegistrazioneSenzaLog(base.path());
        ASSERT_FALSE(cartella.isEmpty());
        EXPECT_EQ(QFileInfo(cartella).path(), base.path());
        EXPECT_TRUE(QFileInfo(cartella).fileName().startsWith(QStringLiteral("orv-odbc-%1-").arg(getpid())))
            << cartella.toStdString();
        EXPECT_EQ(qgetenv("ODBCSYSINI"), QFile::encodeName(cartella));
        EXPECT_TRUE(qEnvironmentVariableIsEmpty("ODBCINSTINI"));
        struct stat s {};
        ASSERT_EQ(::stat(QFile::encodeName(cartella).constData(), &s), 0);
        EXPECT_EQ(s.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(QFile::encodeName(cartella + QStringLiteral("/odbcinst.ini")).constData(), &s), 0);
        EXPECT_EQ(s.st_mode & 0777, 0600u);
        // The data sources are named, not copied.
        EXPECT_EQ(QFileInfo(cartella + QStringLiteral("/odbc.ini")).symLinkTarget(), sistema.filePath(QStringLiteral("odbc.ini")));
        EXPECT_EQ(QDir(cartella).entryList(QDir::Files | QDir::NoSymLinks), QStringList{QStringLiteral("odbcinst.ini")});

        QStringList dopo;
        for (const QStringList &d : domande)
            dopo << odbcinst(d);
        EXPECT_EQ(dopo, prima);
        const QString jDopo = odbcinst({QStringLiteral("-j")});
        EXPECT_EQ(voce(jDopo, QStringLiteral("DRIVERS")), cartella + QStringLiteral("/odbcinst.ini"));
        for (const char *v : {"FILE DATA SOURCES", "USER DATA SOURCES"})
            EXPECT_EQ(voce(jDopo, QLatin1String(v)).toStdString(), voce(jPrima, QLatin1String(v)).toStdString()) << v;
        EXPECT_EQ(voce(jDopo, QStringLiteral("FILE DATA SOURCES")),
                  cartellaFileDsn ? QStringLiteral("/srv/dsn") : sistema.filePath(QStringLiteral("ODBCDataSources")));
        const QString driver =
            odbcinst({QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("PostgreSQL Unicode")});
        EXPECT_TRUE(driver.contains(QLatin1String("CommLog=0")) && driver.contains(QLatin1String("Debug=0")) &&
                    driver.contains(QLatin1String("Driver=psqlodbcw.so")))
            << driver.toStdString();
        const QString odbc = odbcinst({QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("ODBC")});
        EXPECT_TRUE(odbc.contains(QLatin1String("Trace=No")) && odbc.contains(QLatin1String("TraceFile=/tmp/traccia.log")))
            << odbc.toStdString();
        QFile copia(cartella + QStringLiteral("/odbcinst.ini"));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
        EXPECT_FALSE(RegistrazioneChiedeLog(QString::fromLocal8Bit(copia.readAll())));
        // A process started from here reads the copy, which asks for nothing: it copies nothing.
        EXPECT_EQ(PreparaRegistrazioneSenzaLog(base.path()), QString());
        EXPECT_EQ(copie(), QStringList{QFileInfo(cartella).fileName()});
        QDir(cartella).removeRecursively();
    }
}

// The case's process: the copy of the registration it is given, the folder's name written out,
// then either its end or a wait to be killed.
constexpr const char *kFiglioRegistrazione = "ORV_REGISTRAZIONE_FIGLIO";

TEST(RegistrazioneOdbcProcesso, TheCopyGoesWithItsProcessAndTheNextRemovesOneLeftBehind)
{
    const QString figlio = qEnvironmentVariable(kFiglioRegistrazione);
    if (!figlio.isEmpty()) {
        const QString cartella = PreparaRegistrazioneSenzaLog(qEnvironmentVariable("ORV_REGISTRAZIONE_BASE"));
        std::printf("CARTELLA=%s\n", QFile::encodeName(cartella).constData());
        std::fflush(stdout);
        if (figlio == QLatin1String("aspetta"))
            ::sleep(120);
        return;
    }
    QTemporaryDir sistema, base;
    scrivi(sistema.filePath(QStringLiteral("odbcinst.ini")), "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nCommLog=1\n");
    const auto avvia = [&](QProcess &p, const char *modo) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ORV_TEST_PG"));  // no connection of the test program's own
        env.remove(QStringLiteral("ODBCINSTINI"));
        env.insert(QStringLiteral("ODBCSYSINI"), sistema.path());
        env.insert(QStringLiteral("ORV_REGISTRAZIONE_BASE"), base.path());
        env.insert(QLatin1String(kFiglioRegistrazione), QLatin1String(modo));
        p.setProcessEnvironment(env);
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(t->test_suite_name()), QLatin1String(t->name()))});
        QString cartella;
        while (cartella.isEmpty() && p.waitForReadyRead(60000))
            while (p.canReadLine()) {
                const QString riga = QString::fromLocal8Bit(p.readLine()).trimmed();
                if (riga.startsWith(QLatin1String("CARTELLA=")))
                    cartella = riga.mid(9);
            }
        return cartella;
    };
    // Ended in order: its copy goes with it.
    QProcess finito;
    const QString cartellaFinito = avvia(finito, "finisce");
    ASSERT_FALSE(cartellaFinito.isEmpty());
    ASSERT_TRUE(finito.waitForFinished(60000));
    EXPECT_EQ(finito.exitCode(), 0) << finito.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(cartellaFinito));

    // Killed: its copy stays behind, and goes at the next process's preparation; a copy of a live
    // process stays, and so does anything else in the folder.
    QProcess vivo, ucciso;
    const QString cartellaViva = avvia(vivo, "aspetta");
    const QString cartellaUccisa = avvia(ucciso, "aspetta");
    ASSERT_FALSE(cartellaViva.isEmpty());
    ASSERT_FALSE(cartellaUccisa.isEmpty());
    ::kill(pid_t(ucciso.processId()), SIGKILL);
    ASSERT_TRUE(ucciso.waitForFinished(60000));
    ASSERT_TRUE(QFileInfo(cartellaUccisa).isDir());
    // A copy named by a process whose number a later process took: not that process's.
    const QString vivaNome = QFileInfo(cartellaViva).fileName();
    const QString riusato = vivaNome.section(QLatin1Char('-'), 0, 2) + QLatin1Char('-') +
                            QString::number(vivaNome.section(QLatin1Char('-'), 3, 3).toLongLong() + 1) +
                            QStringLiteral("-abcdef");
    ASSERT_TRUE(QDir(base.path()).mkdir(riusato));
    ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("orv-odbc-altro")));
    ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("altro")));
    RimuoviCopieOdbcAbbandonate(base.path());
    QStringList resta = QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    resta.sort();
    QStringList attese{QStringLiteral("altro"), QStringLiteral("orv-odbc-altro"), vivaNome};
    attese.sort();
    EXPECT_EQ(resta, attese);
    ::kill(pid_t(vivo.processId()), SIGKILL);
    vivo.waitForFinished(60000);
}

}  // namespace registrazione_odbc_test
}  // namespace
