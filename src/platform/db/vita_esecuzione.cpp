#include "platform/db/vita_esecuzione.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include "platform/db/dbconn.h"
#include "platform/errors.h"

namespace {

const QString kPrefisso = QStringLiteral("Esec:");
// Between a row's own text and the mark kept after it: no digit, no letter, no '-', so that a
// reader of the text alone stops at it.
constexpr QChar kSeparatore = QLatin1Char(';');
// The first key of the advisory locks of marks, so that they meet no other advisory lock.
constexpr int32_t kClasseAdvisory = 0x4F52;

// The first value of the first row of a query of the layer's own (Null when there is none).
Variant primoValore(const QString &nomeConn, const QString &sql, const ParametriSql &parametri = {})
{
    auto istruzione = DbConn.connessione(nomeConn)->preparaLettura(sql);
    istruzione->legaTutti(parametri);
    istruzione->esegui();
    Variant v = istruzione->prossima() ? istruzione->valore(0) : Variant::null();
    istruzione->chiudi();
    return v;
}

int32_t numeroCasuale() { return int32_t(QRandomGenerator::system()->bounded(1, INT32_MAX)); }

// SQLite: the folder of the marks' files beside the database file; empty for a database that
// has no file (in memory), whose marks are this process's own.
QString cartellaMarche(const QString &nomeConn)
{
    const QString file = primoValore(nomeConn, QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"))
                             .text();
    return file.isEmpty() ? QString() : file + QStringLiteral("-esecuzioni");
}

// The marks of databases without a file: alive while their object lives in this process.
QMutex g_mutexMarcheLocali;
QSet<int32_t> g_marcheLocali;

int32_t numeroDi(const QString &testo)
{
    // The mark alone, or after the row's own text.
    const QString marca = testo.mid(testo.lastIndexOf(kSeparatore) + 1);
    if (!marca.startsWith(kPrefisso))
        return 0;
    bool ok = false;
    const int32_t n = marca.mid(kPrefisso.size()).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// The numbers are the program's own, written into the text.
const QString kSqlStatoPg = QStringLiteral(
    "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND classid = %1 AND objid = %2 AND "
    "objsubid = 2 AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");

}  // namespace

MarcaEsecuzione::MarcaEsecuzione(QString nomeConn)
    : m_nomeConn(std::move(nomeConn)), m_postgres(DbConn.MotoreDi(m_nomeConn) == Motore::Postgres)
{
    if (m_postgres) {
        // A session-level advisory lock: a rollback does not release it, the end of the session does.
        for (int tentativo = 0; m_numero == 0; ++tentativo) {
            if (tentativo == 20)
                throw VbError(ErrNum::RowLocked, QStringLiteral("Impossibile registrare l'elaborazione in corso"));
            const int32_t n = numeroCasuale();
            if (primoValore(m_nomeConn, QStringLiteral("SELECT CAST(pg_try_advisory_lock(%1, %2) AS INTEGER)")
                                            .arg(kClasseAdvisory)
                                            .arg(n))
                    .toLong() == 1)
                m_numero = n;
        }
    } else {
        const QString cartella = cartellaMarche(m_nomeConn);
        if (cartella.isEmpty()) {
            QMutexLocker blocco(&g_mutexMarcheLocali);
            do
                m_numero = numeroCasuale();
            while (g_marcheLocali.contains(m_numero));
            g_marcheLocali.insert(m_numero);
        } else {
            QDir().mkpath(cartella);
            for (int tentativo = 0; m_numero == 0; ++tentativo) {
                if (tentativo == 20)
                    throw VbError(ErrNum::ServerCallFailed,
                                  QStringLiteral("Impossibile registrare l'elaborazione in corso in ") + cartella);
                const int32_t n = numeroCasuale();
                const QString percorso = cartella + QLatin1Char('/') + QString::number(n);
                const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd < 0)
                    continue;
                // The lock of an open file description: the process's other descriptors (another
                // run of the same program) do not share it, and it goes with the process.
                if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                    ::close(fd);
                    continue;
                }
                m_fd = fd;
                m_percorso = percorso;
                m_numero = n;
            }
        }
    }
    m_testo = kPrefisso + QString::number(m_numero);
}

MarcaEsecuzione::~MarcaEsecuzione()
{
    if (m_fd >= 0) {
        ::unlink(QFile::encodeName(m_percorso).constData());
        ::close(m_fd);
        return;
    }
    if (m_postgres) {
        ErroriIgnorati ignora;
        ignora([&] {
            if (DbConn.Aperta(m_nomeConn))
                primoValore(m_nomeConn, QStringLiteral("SELECT CAST(pg_advisory_unlock(%1, %2) AS INTEGER)")
                                            .arg(kClasseAdvisory)
                                            .arg(m_numero));
        });
        return;
    }
    QMutexLocker blocco(&g_mutexMarcheLocali);
    g_marcheLocali.remove(m_numero);
}

QString TestoConMarca(const QString &testo, const QString &marca)
{
    if (marca.isEmpty())
        return testo;
    return testo.isEmpty() ? marca : testo + kSeparatore + marca;
}

QString TestoSenzaMarca(const QString &testo)
{
    if (numeroDi(testo) == 0)
        return testo;
    const int sep = testo.lastIndexOf(kSeparatore);
    return sep < 0 ? QString() : testo.left(sep);
}

QString MarcaDelTesto(const QString &testo)
{
    if (numeroDi(testo) == 0)
        return {};
    return testo.mid(testo.lastIndexOf(kSeparatore) + 1);
}

VitaEsecuzione StatoEsecuzione(const QString &nomeConn, const QString &marca)
{
    const int32_t n = numeroDi(marca);
    if (n == 0)
        return VitaEsecuzione::Ignota;
    if (DbConn.MotoreDi(nomeConn) == Motore::Postgres)
        return primoValore(nomeConn, kSqlStatoPg.arg(kClasseAdvisory).arg(n)).toLong() > 0
                   ? VitaEsecuzione::Viva
                   : VitaEsecuzione::Finita;
    const QString cartella = cartellaMarche(nomeConn);
    if (cartella.isEmpty()) {
        QMutexLocker blocco(&g_mutexMarcheLocali);
        return g_marcheLocali.contains(n) ? VitaEsecuzione::Viva : VitaEsecuzione::Finita;
    }
    const QString percorso = cartella + QLatin1Char('/') + QString::number(n);
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return VitaEsecuzione::Finita;  // released, or never there
    const bool tenuto = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return tenuto ? VitaEsecuzione::Viva : VitaEsecuzione::Finita;
}
