#include "interruzione.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"

namespace {

// Far beyond the writes of any of the demo's operations: a search that gets here has missed.
constexpr int kMaxScritture = 5000;
constexpr int kPasso = 4;

VbError errore(const QString &testo) { return VbError(5, testo, QStringLiteral("interrotti")); }

}  // namespace

void RimuoviFileDb(const QString &fileDb)
{
    for (const char *coda : {"", "-wal", "-shm", "-journal"})
        QFile::remove(fileDb + QLatin1String(coda));
    QDir(fileDb + QStringLiteral("-esecuzioni")).removeRecursively();
}

namespace {

enum class Esito { Lasciato, Altro, Finita };

// One try: the operation on a fresh copy, ended at its n-th write; the copy stays for the caller.
Esito Prova(const QString &fileDb, const QString &copia, int n, const Interruzione &op, const AperturaDb &db)
{
    RimuoviFileDb(copia);
    if (!QFile::copy(fileDb, copia))
        throw errore(QStringLiteral("Impossibile copiare ") + fileDb);
    if (op.prepara)
        op.prepara();
    // The child runs on the calling thread alone: no pool thread may hold a lock it needs.
    QThreadPool::globalInstance()->waitForDone();
    const pid_t pid = fork();
    if (pid == 0) {
        qputenv("QT_NO_GLIB", "1");
        int stato = 0;
        try {
            const QString c = db.apri(copia);
            DbConn.ImpostaGuasto(c, n, TipoGuasto::Uscita);
            op.esegui(c);
        } catch (...) {
            stato = 1;
        }
        // Reached only when the operation ended before its n-th write.
        _exit(stato);
    }
    if (pid < 0)
        throw errore(op.nome + QStringLiteral(": impossibile avviare il processo"));
    int stato = 0;
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        const pid_t r = waitpid(pid, &stato, WNOHANG);
        if (r == pid)
            break;
        if (r < 0)
            throw errore(op.nome + QStringLiteral(": il processo è terminato in modo inatteso"));
        if (attesa.elapsed() >= qint64(op.limiteSecondi) * 1000) {
            kill(pid, SIGKILL);
            waitpid(pid, &stato, 0);
            throw errore(op.nome + QStringLiteral(": il processo della prova alla scrittura %1 non è terminato entro "
                                                  "%2 secondi ed è stato fermato")
                                       .arg(n)
                                       .arg(op.limiteSecondi));
        }
        QThread::msleep(20);
    }
    if (!WIFEXITED(stato))
        throw errore(op.nome + QStringLiteral(": il processo è terminato in modo inatteso"));
    if (WEXITSTATUS(stato) == 0)
        return Esito::Finita;
    if (WEXITSTATUS(stato) != StatoUscitaGuasto)
        throw errore(op.nome + QStringLiteral(": l'elaborazione è fallita"));
    const QString c = db.apri(copia);
    const bool lasciato = op.lasciato(c);
    db.chiudi(c);
    return lasciato ? Esito::Lasciato : Esito::Altro;
}

}  // namespace

int InterrompiAllaScrittura(const QString &fileDb, const Interruzione &op, const AperturaDb &db)
{
    const QString copia = fileDb + QStringLiteral(".interrotto");
    try {
        // Every kPasso-th write first, then the ones between: the work wanted lasts several
        // writes, so the first pass mostly finds it at a fraction of the tries.
        for (int primo = 1; primo <= kPasso; ++primo) {
            for (int n = primo; n <= kMaxScritture; n += kPasso) {
                const Esito e = Prova(fileDb, copia, n, op, db);
                if (e == Esito::Finita)
                    break;
                if (e == Esito::Lasciato) {
                    RimuoviFileDb(fileDb);
                    if (!QFile::rename(copia, fileDb))
                        throw errore(QStringLiteral("Impossibile sostituire ") + fileDb);
                    RimuoviFileDb(copia);
                    return n;
                }
            }
        }
    } catch (...) {
        RimuoviFileDb(copia);
        throw;
    }
    RimuoviFileDb(copia);
    throw errore(op.nome + QStringLiteral(": nessuna scrittura lascia il lavoro interrotto atteso"));
}
