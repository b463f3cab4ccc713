#include "support/interruzioni.h"

#include "support/fork_prova.h"

#include <gtest/gtest-spi.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <limits>
#include <optional>
#include <set>
#include <cstdio>

#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "programma/globals.h"
#include "support/db_prova.h"

namespace {

// A company database for one run: a copy of the fixture's database, with a work folder.
class Copia {
public:
    Copia(const OperazioneInterrompibile &op, CopieAnticipate &copie) : m_op(op), m_db(copie.prendi())
    {
        m_nomeDb = m_db->nomeDb();
        m_cartella = m_dir.filePath(QStringLiteral("lavoro"));
        QDir().mkpath(m_cartella);
        if (m_op.preparaCartella)
            m_op.preparaCartella(m_cartella);
    }
    const QString &cartella() const { return m_cartella; }
    const QString &nomeDb() const { return m_nomeDb; }
    // After a dropped connection, releasing what was open on it may fail: each step runs
    // whatever the one before did.
    void chiudi(const QString &conn) const
    {
        const auto passo = [](const std::function<void()> &f) {
            try {
                f();
            } catch (const VbError &) {
            }
        };
        if (m_op.pulisci)
            passo(m_op.pulisci);
        passo([] { DbRs.ChiudiTutti(); });
        DbConn.Chiudi(conn);
    }

private:
    const OperazioneInterrompibile &m_op;
    std::unique_ptr<DatabaseProva> m_db;
    QTemporaryDir m_dir;
    QString m_nomeDb;
    QString m_cartella;
};

void eseguiOperazione(const OperazioneInterrompibile &op, const QString &conn, const QString &cartella)
{
    gsNomeConn = conn;
    try {
        op.esegui(conn, cartella);
    } catch (const VbError &) {
        // The operation's own failure: what it left is what the recovery meets.
    }
}

// The recovery interrupted at its own k-th write, as the operation was at its n-th: it fails
// there with an error, or the connection drops there, or its process ends there.
void recuperoInterrotto(const OperazioneInterrompibile &op, const Copia &copia, int n, const char *modo,
                        EsitoInterruzioni &esito)
{
    const int k = 1 + int((long long)(n - 1) * 7 % op.interrompiRecupero);
    const QLatin1String m(modo);
    if (m == QLatin1String("uscita")) {
        QString c;
        const int stato = InUnFiglioFinoAllaScrittura(
            [&] {
                c = DbConn.Apri(copia.nomeDb());
                gsNomeConn = c;
                return c;
            },
            k, [&] { op.recupera(c, copia.cartella()); });
        if (stato < 0)
            esito.violazioni << QStringLiteral("%1 (uscita): il ripristino interrotto alla scrittura %2 è terminato in "
                                               "modo inatteso")
                                    .arg(n)
                                    .arg(k);
        return;
    }
    const QString c = DbConn.Apri(copia.nomeDb());
    gsNomeConn = c;
    DbConn.ImpostaGuasto(c, k, m == QLatin1String("caduta") ? TipoGuasto::Caduta : TipoGuasto::Errore,
                         ErrNum::ServerCallFailed);
    {
        // What the test expects of a whole recovery (nothing left listed) does not hold for one
        // stopped halfway: its failures here are not the test's.
        ::testing::TestPartResultArray ignorati;
        ::testing::ScopedFakeTestPartResultReporter intercetta(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &ignorati);
        try {
            op.recupera(c, copia.cartella());
        } catch (const VbError &) {
            // The recovery's own failure: what it left is what the next recovery meets.
        }
    }
    DbConn.TogliGuasto(c);
    copia.chiudi(c);
}

void recuperaEVerifica(const OperazioneInterrompibile &op, const Copia &copia, int n, const char *modo,
                       EsitoInterruzioni &esito)
{
    if (op.recupera && op.interrompiRecupero > 0 && n > 0)
        recuperoInterrotto(op, copia, n, modo, esito);
    const QString conn = DbConn.Apri(copia.nomeDb());
    gsNomeConn = conn;
    QStringList rotti;
    try {
        if (op.recupera)
            op.recupera(conn, copia.cartella());
        rotti = op.invarianti(conn, copia.cartella());
    } catch (const VbError &e) {
        rotti << QStringLiteral("errore %1 nel ripristino o nella verifica: %2").arg(e.numero()).arg(e.descrizione());
    }
    for (const QString &r : rotti)
        esito.violazioni << QStringLiteral("%1 (%2): %3").arg(n).arg(QLatin1String(modo), r);
    copia.chiudi(conn);
}

}  // namespace

int InUnFiglioFinoAllaScrittura(const std::function<QString()> &apri, int n, const std::function<void()> &esegui)
{
    PrimaDellaFork();
    const pid_t pid = fork();
    if (pid == 0) {
        NelFiglioDopoLaFork();
        int stato = 0;
        try {
            DbConn.ImpostaGuasto(apri(), n, TipoGuasto::Uscita);
            esegui();
        } catch (...) {
            stato = 1;
        }
        _exit(stato);
    }
    int stato = 0;
    if (pid < 0 || waitpid(pid, &stato, 0) != pid || !WIFEXITED(stato) ||
        (WEXITSTATUS(stato) != 0 && WEXITSTATUS(stato) != StatoUscitaGuasto))
        return -1;
    return WEXITSTATUS(stato);
}

bool TutteLeScritture(Motore motore)
{
    const QByteArray v = qgetenv("ORV_INTERRUZIONI_TUTTE").trimmed().toLower();
    if (v.isEmpty())
        return false;
    if (v == "sqlite")
        return motore == Motore::Sqlite;
    if (v == "postgres")
        return motore == Motore::Postgres;
    return true;
}

int PuntiDaProvareSu(Motore motore, int sulServer, int suSqlite)
{
    if (TutteLeScritture(motore))
        return std::numeric_limits<int>::max();
    return motore == Motore::Sqlite ? suSqlite : sulServer;
}

std::vector<int> PuntiDaProvare(long long scritture, int massimo, const std::vector<int> &commit)
{
    const long long w = scritture;
    std::vector<int> punti;
    if (w <= 0)
        return punti;
    if (w <= massimo) {
        for (int n = 1; n <= w; ++n)
            punti.push_back(n);
        return punti;
    }
    const auto quanti = qsizetype(std::max(massimo, 2));
    std::set<int> scelti;
    // Adds write n unless the sample already holds `fino` writes.
    const auto metti = [&](long long n, qsizetype fino) {
        if (n >= 1 && n <= w && qsizetype(scelti.size()) < fino)
            scelti.insert(int(n));
    };
    // Half the sample at most for the writes picked by what they are, the other half at least
    // evenly over the run. The first write and the last.
    const qsizetype scelte = quanti / 2;
    metti(1, quanti);
    metti(w, quanti);
    // The end of the run, where its last document closes: the last commit, the write before it,
    // the last writes.
    const std::vector<long long> fine = commit.empty() ? std::vector<long long>{w - 1, w - 2}
                                                       : std::vector<long long>{commit.back(), commit.back() - 1, w - 1};
    for (long long n : fine)
        metti(n, scelte);
    // The commits before, each with the write before it (the last of its transaction), a sixth
    // of the sample at most, evenly among them from the last back; a pair whole or not at all.
    const qsizetype altri = qsizetype(commit.size()) - 1;
    const qsizetype coppie = std::min<qsizetype>(altri, quanti / 6);
    for (qsizetype j = 0; j < coppie; ++j) {
        const qsizetype i = altri - 1 - (coppie > 1 ? j * (altri - 1) / (coppie - 1) : 0);
        const int c = commit[size_t(i)];
        const qsizetype nuovi = qsizetype(!scelti.count(c)) + qsizetype(c > 1 && !scelti.count(c - 1));
        if (qsizetype(scelti.size()) + nuovi > scelte)
            break;
        metti(c, scelte);
        metti(c - 1, scelte);
    }
    // The rest evenly over the run: the middle of each of as many equal stretches as places are
    // left; where some fell on writes already taken, the middles of about twice as many, and so on.
    for (long long tratti = quanti - qsizetype(scelti.size()); qsizetype(scelti.size()) < quanti; tratti = 2 * tratti + 1) {
        if (tratti > 2 * w) {
            for (long long n = 1; n <= w; ++n)
                metti(n, quanti);
            break;
        }
        for (long long i = 0; i < tratti; ++i)
            metti(1 + (w - 1) * (2 * i + 1) / (2 * tratti), quanti);
    }
    punti.assign(scelti.begin(), scelti.end());
    return punti;
}

namespace {

// "N scritture; punti provati: ..." (saying so when they are a sample).
QString testoPunti(long long scritture, const std::vector<int> &punti)
{
    QStringList elenco;
    for (int n : punti)
        elenco << QString::number(n);
    return QStringLiteral("%1 scritture; punti provati%2: %3")
        .arg(scritture)
        .arg(qsizetype(punti.size()) < scritture
                 ? QStringLiteral(" (%1, un campione; tutti con ORV_INTERRUZIONI_TUTTE)").arg(punti.size())
                 : QString())
        .arg(elenco.join(QLatin1Char(',')));
}

}  // namespace

std::vector<int> ContaScrittureECommit(const QString &conn, const std::function<void()> &esegui, long long &scritture,
                                       const std::function<bool(const QString &)> &segna, std::vector<int> *segnate)
{
    std::vector<int> commit;
    long long tracciate = 0;
    DbConn.ImpostaTraccia(conn, [&](const QString &scrittura) {
        ++tracciate;
        if (scrittura == QLatin1String("COMMIT"))
            commit.push_back(int(tracciate));
        if (segna && segnate && segna(scrittura))
            segnate->push_back(int(tracciate));
    });
    const long long prima = DbConn.ScrittureContate(conn);
    try {
        esegui();
    } catch (...) {
        DbConn.ImpostaTraccia(conn, {});
        throw;
    }
    scritture = DbConn.ScrittureContate(conn) - prima;
    DbConn.ImpostaTraccia(conn, {});
    // Work that traces the writes itself takes the trace over: no commit is known.
    if (tracciate != scritture) {
        commit.clear();
        if (segnate)
            segnate->clear();
    }
    return commit;
}

void DiciPuntiProvati(const std::string &cosa, Motore motore, long long scritture, const std::vector<int> &punti)
{
    std::printf("[ punti    ] %s (%s): %s\n", cosa.c_str(), motore == Motore::Sqlite ? "SQLite" : "PostgreSQL",
                qPrintable(testoPunti(scritture, punti)));
    std::fflush(stdout);
}

QString EsitoInterruzioni::riepilogo() const
{
    return testoPunti(scritture, puntiProvati) +
           (violazioni.isEmpty() ? QString() : QStringLiteral("\n") + violazioni.join(QLatin1Char('\n')));
}

EsitoInterruzioni ProvaInterruzioni(const OperazioneInterrompibile &op, Motore motore,
                                    std::vector<ModoInterruzione> modi, int maxPuntiServer, bool campionaSqlite)
{
    EsitoInterruzioni esito;
    const QString salvaConn = gsNomeConn;

    // The fixture, once: every run starts from a copy of it.
    DatabaseProva modello(motore);
    {
        const QString c = DbConn.Apri(modello.nomeDb());
        op.fixture(c);
        if (op.pulisci)
            op.pulisci();
        DbRs.ChiudiTutti();
        DbConn.Chiudi(c);
    }
    CopieAnticipate copie(modello);

    // One whole run: how many writes, and the invariants of a run that was never interrupted.
    std::vector<int> commit, sempre;
    {
        Copia copia(op, copie);
        const QString c = DbConn.Apri(copia.nomeDb());
        // Which of the writes are commits: where the sample looks closer.
        commit = ContaScrittureECommit(c, [&] { eseguiOperazione(op, c, copia.cartella()); }, esito.scritture,
                                       op.daProvareSempre, &sempre);
        copia.chiudi(c);
        recuperaEVerifica(op, copia, 0, "intera", esito);
    }

    const int massimo = PuntiDaProvareSu(motore, maxPuntiServer, campionaSqlite ? maxPuntiServer : PuntiSqliteCampione);
    std::vector<int> punti = PuntiDaProvare(esito.scritture, massimo, commit);
    // The writes the operation's test is about, whatever the sample.
    punti.insert(punti.end(), sempre.begin(), sempre.end());
    std::sort(punti.begin(), punti.end());
    punti.erase(std::unique(punti.begin(), punti.end()), punti.end());
    esito.puntiProvati = punti;
    esito.campione = qsizetype(punti.size()) < esito.scritture;
    // In the test's output, whatever its result: which writes this run tried.
    DiciPuntiProvati(op.nome, motore, esito.scritture, punti);

    for (int n : punti) {
        for (ModoInterruzione modo : modi) {
            Copia copia(op, copie);
            if (modo != ModoInterruzione::Uscita) {
                const bool caduta = modo == ModoInterruzione::Caduta;
                const QString c = DbConn.Apri(copia.nomeDb());
                DbConn.ImpostaGuasto(c, n, caduta ? TipoGuasto::Caduta : TipoGuasto::Errore, ErrNum::ServerCallFailed);
                eseguiOperazione(op, c, copia.cartella());
                DbConn.TogliGuasto(c);
                copia.chiudi(c);
                recuperaEVerifica(op, copia, n, caduta ? "caduta" : "errore", esito);
            } else {
                QString c;
                const int stato = InUnFiglioFinoAllaScrittura(
                    [&] { return c = DbConn.Apri(copia.nomeDb()); }, n,
                    [&] { eseguiOperazione(op, c, copia.cartella()); });
                if (stato < 0) {
                    esito.violazioni << QStringLiteral("%1 (uscita): il processo figlio è terminato in modo inatteso").arg(n);
                    continue;
                }
                recuperaEVerifica(op, copia, n, "uscita", esito);
            }
        }
    }
    gsNomeConn = salvaConn;
    return esito;
}

namespace {

QStringList righe(const QString &conn, const QString &sql, bool nulli)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, conn, QString(), sql, false, int32_t(TipoRs::SolaLettura));
    QStringList r;
    // By position: two columns may share a name (PostgreSQL names every unnamed aggregate
    // "sum"), and reading by name would give the first of them twice.
    while (!rs.FineRs(k)) {
        QStringList campi;
        for (const Variant &v : *rs.rs(k).rigaCorrente())
            campi << (nulli && v.isNull() ? QStringLiteral("<Null>") : v.text());
        r << campi.join(QLatin1Char('|'));
        rs.ProssimoRec(k);
    }
    rs.ChiudiRs(k);
    return r;
}

}  // namespace

QStringList RigheQuery(const QString &conn, const QString &sql) { return righe(conn, sql, false); }

QStringList FotoTabelle(const QString &conn, bool traMotori)
{
    QStringList tabelle = DbConn.connessione(conn)->tabelle();
    tabelle.sort(Qt::CaseInsensitive);
    QStringList foto;
    for (const QString &t : tabelle) {
        QStringList r = righe(conn, QStringLiteral("SELECT * FROM ") + t, traMotori);
        r.sort();
        foto << (traMotori ? t.toLower() : t) + QStringLiteral(": ") + QString::number(r.size());
        foto << r;
    }
    return foto;
}

QStringList RigheDiverse(const QStringList &ora, const QStringList &prima)
{
    // Each row with its count: a row that one side holds twice and the other once is a
    // difference.
    QHash<QString, qsizetype> conti;
    for (const QString &r : prima)
        ++conti[r];
    QStringList diverse;
    for (const QString &r : ora)
        if (--conti[r] < 0)
            diverse << QStringLiteral("+") + r;
    for (const QString &r : prima)
        if (conti.value(r) > 0) {
            --conti[r];
            diverse << QStringLiteral("-") + r;
        }
    return diverse;
}

void Confronta(QStringList &rotti, const char *cosa, const QStringList &trovato, const QStringList &atteso)
{
    if (trovato != atteso)
        rotti << QStringLiteral("%1: %2 invece di %3")
                     .arg(QLatin1String(cosa), trovato.join(QLatin1Char(',')), atteso.join(QLatin1Char(',')));
}

std::function<QStringList(const QString &, const QString &)> ComeLaRunIntera(int massimo)
{
    auto intera = std::make_shared<std::optional<QStringList>>();
    return [intera, massimo](const QString &conn, const QString &) {
        const QStringList foto = FotoTabelle(conn);
        if (!*intera) {
            *intera = foto;
            return QStringList();
        }
        if (foto == **intera)
            return QStringList();
        // Each row named by its table, so that a difference says where it is.
        const auto conTabella = [](const QStringList &f) {
            QStringList out;
            static const QRegularExpression testa(QStringLiteral("^(\\w+): \\d+$"));
            QString tabella;
            for (const QString &r : f) {
                if (const QRegularExpressionMatch m = testa.match(r); m.hasMatch())
                    tabella = m.captured(1);
                else
                    out << tabella + QStringLiteral(": ") + r;
            }
            return out;
        };
        return QStringList{QStringLiteral("tabelle diverse dalla run intera: ") +
                           RigheDiverse(conTabella(foto), conTabella(**intera)).mid(0, massimo).join(QLatin1Char(' '))};
    };
}

long long Conta(const QString &conn, const QString &sql)
{
    const QStringList r = RigheQuery(conn, sql);
    return r.isEmpty() ? 0 : r.front().toLongLong();
}

QStringList ConteggiDiversi(const QString &conn, std::initializer_list<std::pair<const char *, long long>> attesi)
{
    QStringList diversi;
    for (const auto &[sql, attese] : attesi) {
        const long long n = Conta(conn, QLatin1String(sql));
        if (n != attese)
            diversi << QStringLiteral("%1: %2 invece di %3").arg(QLatin1String(sql)).arg(n).arg(attese);
    }
    return diversi;
}

QStringList TabelleCoordinamentoNonVuote(const QString &conn)
{
    // Checked after every run of the crash tests: the tables that exist are read once from the
    // catalog, and all of them counted in one statement.
    const QStringList esistenti = DbConn.connessione(conn)->tabelle();
    QStringList tabelle;
    for (const char *t : {"LockGest", "AppoggioTemp", "DocDaElab"})
        if (esistenti.contains(QLatin1String(t), Qt::CaseInsensitive))
            tabelle << QLatin1String(t);
    for (const QString &t : esistenti)
        if (t.endsWith(QLatin1String("App"), Qt::CaseInsensitive))
            tabelle << t;
    if (tabelle.isEmpty())
        return {};
    QStringList conte;
    for (qsizetype i = 0; i < tabelle.size(); ++i)
        conte << QStringLiteral("SELECT %1 AS Tabella, COUNT(*) AS Righe FROM %2").arg(i).arg(tabelle[i]);
    QStringList piene;
    for (const QString &r : RigheQuery(conn, conte.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1"))) {
        const QStringList p = r.split(QLatin1Char('|'));
        const long long n = p.value(1).toLongLong();
        if (n != 0)
            piene << QStringLiteral("%1 righe rimaste in %2").arg(n).arg(tabelle.value(p.value(0).toInt()));
    }
    return piene;
}
