#include "platform/db/registrazione_odbc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefisso = QStringLiteral("orv-odbc-");

// A line of an ini file as the driver manager reads it: a comment ('#' or ';' first), a section
// ("[name]"), or a key and its value around the first '='.
struct RigaIni {
    bool sezione = false;
    QString nome;    // the section's or the key's name, trimmed
    QString valore;  // the key's value, trimmed
};

bool leggiRiga(const QString &riga, RigaIni &r)
{
    const QString t = riga.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';')))
        return false;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype fine = t.indexOf(QLatin1Char(']'));
        r = {true, t.mid(1, fine < 0 ? -1 : fine - 1).trimmed(), QString()};
        return true;
    }
    const qsizetype uguale = t.indexOf(QLatin1Char('='));
    if (uguale < 0)
        return false;
    r = {false, t.left(uguale).trimmed(), t.mid(uguale + 1).trimmed()};
    return true;
}

bool uguali(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A driver's log level: on above 0 (the driver reads the number the value begins with).
bool logAcceso(const QString &valore)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?\\d+"));
    const QRegularExpressionMatch m = numero.match(valore);
    return m.hasMatch() && m.captured().toLongLong() > 0;
}

// The driver manager's trace: on for a value beginning with "1", "Y" or "On".
bool tracciaAccesa(const QString &valore)
{
    return valore.startsWith(QLatin1Char('1')) || valore.startsWith(QLatin1Char('y'), Qt::CaseInsensitive) ||
           valore.startsWith(QLatin1String("on"), Qt::CaseInsensitive);
}

bool chiaveDiLog(const QString &nome) { return uguali(nome, "CommLog") || uguali(nome, "Debug"); }

// The folder the driver manager was built with, as it says itself (`odbcinst -j` without the
// variables that move it); the usual one when the tool is not there.
QString cartellaCompilata()
{
    QString cartella;
    if (FILE *p = popen("env -u ODBCSYSINI -u ODBCINSTINI odbcinst -j 2>/dev/null", "r")) {
        char riga[4096];
        while (std::fgets(riga, sizeof riga, p)) {
            const QString r = QString::fromLocal8Bit(riga).trimmed();
            if (r.startsWith(QLatin1String("DRIVERS")) && r.contains(QLatin1Char(':')))
                cartella = QFileInfo(r.section(QLatin1Char(':'), 1).trimmed()).path();
        }
        pclose(p);
    }
    return cartella.isEmpty() || cartella == QLatin1String(".") ? QStringLiteral("/etc") : cartella;
}

// When the process started, in clock ticks since boot (field 22 of /proc/PID/stat): with the pid,
// it tells the process from a later one given the same pid. -1 when it cannot be read.
long long avvioDi(long long pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray testo = f.readAll();
    // The command's name, in brackets, may hold blanks: the fields are counted after it.
    const qsizetype dopo = testo.lastIndexOf(')');
    if (dopo < 0)
        return -1;
    const QList<QByteArray> campi = testo.mid(dopo + 2).split(' ');
    // Field 3 (the state) is the first after the name: field 22 is the 20th from there.
    bool ok = false;
    const long long avvio = campi.size() > 19 ? campi.at(19).toLongLong(&ok) : -1;
    return ok ? avvio : -1;
}

// Whether the process that named a copy runs still: its pid is alive and, where the start time
// can be read, it is the same process.
bool processoVivo(long long pid, long long avvio)
{
    if (pid <= 0)
        return false;
    if (avvioDi(getpid()) >= 0)
        return avvioDi(pid) == avvio;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The process's own copy, removed as the process ends (a process forked from it leaves it be).
struct CopiaDelProcesso {
    QString cartella;
    pid_t processo = 0;
    ~CopiaDelProcesso()
    {
        if (!cartella.isEmpty() && processo == getpid())
            QDir(cartella).removeRecursively();
    }
};
CopiaDelProcesso &copiaDelProcesso()
{
    static CopiaDelProcesso c;
    return c;
}

bool scriviPrivato(const QString &percorso, const QByteArray &testo)
{
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype fatto = 0;
    while (fatto < testo.size()) {
        const ssize_t n = ::write(fd, testo.constData() + fatto, size_t(testo.size() - fatto));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        fatto += n;
    }
    return ::close(fd) == 0 && fatto == testo.size();
}

}  // namespace

FileOdbc FileDelGestoreOdbc()
{
    FileOdbc f;
    f.cartellaSistema =
        qEnvironmentVariableIsEmpty("ODBCSYSINI") ? cartellaCompilata() : qEnvironmentVariable("ODBCSYSINI");
    const QString nome = qEnvironmentVariableIsEmpty("ODBCINSTINI") ? QStringLiteral("odbcinst.ini")
                                                                    : qEnvironmentVariable("ODBCINSTINI");
    // Joined as the driver manager joins them, a name beginning with '/' included.
    f.drivers = f.cartellaSistema + QLatin1Char('/') + nome;
    f.sorgentiSistema = f.cartellaSistema + QStringLiteral("/odbc.ini");
    return f;
}

bool RegistrazioneChiedeLog(const QString &testo)
{
    QString sezione;
    RigaIni r;
    for (const QString &riga : testo.split(QLatin1Char('\n'))) {
        if (!leggiRiga(riga, r))
            continue;
        if (r.sezione)
            sezione = r.nome;
        else if (chiaveDiLog(r.nome) ? logAcceso(r.valore) : uguali(sezione, "ODBC") && uguali(r.nome, "Trace") &&
                                                                  tracciaAccesa(r.valore))
            return true;
    }
    return false;
}

QString TestoRegistrazioneSenzaLog(const QString &testo, const QString &cartellaFileDsn)
{
    QStringList righe = testo.split(QLatin1Char('\n'));
    QString sezione;
    qsizetype fineOdbc = -1;  // after the last line of the "ODBC" section
    bool fileDsn = false;
    RigaIni r;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        if (!leggiRiga(righe.at(i), r))
            continue;
        if (r.sezione) {
            sezione = r.nome;
            if (uguali(sezione, "ODBC"))
                fineOdbc = i + 1;
            continue;
        }
        if (uguali(sezione, "ODBC")) {
            fineOdbc = i + 1;
            fileDsn = fileDsn || uguali(r.nome, "FileDSNPath");
        }
        if (chiaveDiLog(r.nome))
            righe[i] = r.nome + QStringLiteral("=0");
        else if (uguali(sezione, "ODBC") && uguali(r.nome, "Trace"))
            righe[i] = r.nome + QStringLiteral("=No");
    }
    if (!fileDsn) {
        const QString riga = QStringLiteral("FileDSNPath=") + cartellaFileDsn;
        if (fineOdbc < 0) {
            if (!righe.isEmpty() && righe.last().isEmpty())
                righe.removeLast();
            righe << QStringLiteral("[ODBC]") << riga << QString();
        } else {
            righe.insert(fineOdbc, riga);
        }
    }
    return righe.join(QLatin1Char('\n'));
}

void RimuoviCopieOdbcAbbandonate(const QString &base)
{
    static const QRegularExpression nome(QStringLiteral("^orv-odbc-(\\d+)-(\\d+)-"));
    const QString inUso = QFileInfo(qEnvironmentVariable("ODBCSYSINI")).absoluteFilePath();
    const QDir d(base);
    for (const QFileInfo &i : d.entryInfoList({kPrefisso + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch m = nome.match(i.fileName());
        if (!m.hasMatch() || i.isSymLink() || i.ownerId() != getuid() || i.absoluteFilePath() == inUso)
            continue;
        if (!processoVivo(m.captured(1).toLongLong(), m.captured(2).toLongLong()))
            QDir(i.absoluteFilePath()).removeRecursively();
    }
}

QString PreparaRegistrazioneSenzaLog(const QString &base)
{
    RimuoviCopieOdbcAbbandonate(base);
    const FileOdbc file = FileDelGestoreOdbc();
    QFile letto(file.drivers);
    if (!letto.open(QIODevice::ReadOnly))
        return QString();
    const QString testo = QString::fromLocal8Bit(letto.readAll());
    if (!RegistrazioneChiedeLog(testo))
        return QString();
    const QString sistema = QFileInfo(file.cartellaSistema).absoluteFilePath();
    // Named after the process, so that another can tell whether it is still running.
    QByteArray modello = QFile::encodeName(base + QLatin1Char('/') + kPrefisso +
                                           QStringLiteral("%1-%2-XXXXXX").arg(getpid()).arg(std::max(avvioDi(getpid()), 0LL)));
    if (!mkdtemp(modello.data()))  // 0700
        return QString();
    const QString cartella = QFile::decodeName(modello);
    const auto rinuncia = [&cartella] {
        QDir(cartella).removeRecursively();
        return QString();
    };
    if (!scriviPrivato(cartella + QStringLiteral("/odbcinst.ini"),
                       TestoRegistrazioneSenzaLog(testo, sistema + QStringLiteral("/ODBCDataSources")).toLocal8Bit()))
        return rinuncia();
    // The data sources (passwords among them, maybe) are read where they are.
    const QString sorgenti = QFileInfo(file.sorgentiSistema).absoluteFilePath();
    const bool ok = QFileInfo::exists(sorgenti) ? QFile::link(sorgenti, cartella + QStringLiteral("/odbc.ini"))
                                                : scriviPrivato(cartella + QStringLiteral("/odbc.ini"), QByteArray());
    if (!ok)
        return rinuncia();
    CopiaDelProcesso &propria = copiaDelProcesso();
    if (!propria.cartella.isEmpty() && propria.processo == getpid())
        QDir(propria.cartella).removeRecursively();
    propria.cartella = cartella;
    propria.processo = getpid();
    qputenv("ODBCSYSINI", QFile::encodeName(cartella));
    qunsetenv("ODBCINSTINI");
    return cartella;
}
