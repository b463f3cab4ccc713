// Commits that did not wait for the disk: the wait puts every one of them on disk, a wait that
// fails is told before anything that was to be shown, and a connection the server dropped is
// told as such.
#include "contratto.h"

#include <functional>

#include "platform/db/connessione.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "support/scripted_messages.h"

namespace {

const QString kPersa = QStringLiteral("La connessione al database è stata persa: il lavoro interrotto si può "
                                      "ripristinare dalle finestre di ripristino. ");

// The error a call raises; number 0 when it raises none.
VbError erroreDi(const std::function<void()> &f)
{
    try {
        f();
    } catch (const VbError &e) {
        return e;
    }
    return VbError(0, QString());
}

}  // namespace

// On PostgreSQL a commit that waits flushes the log only when its own transaction wrote to it:
// a wait that writes nothing leaves the commits before it in memory, where a stop of the server
// loses them. Once the wait returns, the log is on disk past every commit made before it.
TEST_P(Contratto, AttesaDelDiscoPortaSuDiscoOgniCommitPrecedente)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "SQLite flushes its log file itself: there is no position to read";
    const QString altro = m_db->apri();
    // Whether the log the server had written when asked is on disk after the wait.
    const auto suDiscoDopoLAttesa = [&] {
        const QString scritto = valore(QStringLiteral("SELECT pg_current_wal_insert_lsn()::text"), altro).toString();
        DbConn.AttendiDisco(m_c);
        return valore(QStringLiteral("SELECT CASE WHEN pg_current_wal_flush_lsn() >= '%1'::pg_lsn THEN 1 ELSE 0 END")
                          .arg(scritto),
                      altro)
                   .toLong() == 1;
    };
    CommitSenzaAttesa guardia(m_c, true);
    for (int i = 1; i <= 6; ++i) {
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('A%1', 'uno')").arg(i));
        EXPECT_TRUE(suDiscoDopoLAttesa()) << "commit " << i << " is not on disk after the wait";
    }
    // Also where the session's own setting is not to wait at all.
    guardia.Fine();
    sql(QStringLiteral("SET synchronous_commit = off"));
    {
        CommitSenzaAttesa ancora(m_c, true);
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('B1', 'due')"));
        EXPECT_TRUE(suDiscoDopoLAttesa()) << "commit with synchronous_commit off is not on disk after the wait";
    }
    EXPECT_EQ(AttesaDiscoDelMotore(m_c), QStringLiteral("off")) << "the session's own setting came back changed";
    DbConn.Chiudi(altro);
}

// A wait made while the connection has a transaction open (a message shown in the middle of a
// unit of work) cannot commit on that connection: the commits made before the transaction are
// on disk all the same once it returns, and the transaction goes on, its own work kept or undone
// as it ends.
TEST_P(Contratto, AttesaDelDiscoDentroUnaTransazionePortaSuDiscoICommitPrecedenti)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "SQLite flushes its log file itself: there is no position to read";
    ScriptedMessages messaggi;
    const QString altro = m_db->apri();
    // Where the server had written its log when asked, and whether it is on disk.
    const auto scritto = [&] { return valore(QStringLiteral("SELECT pg_current_wal_insert_lsn()::text"), altro).toString(); };
    const auto suDisco = [&](const QString &lsn) {
        return valore(QStringLiteral("SELECT CASE WHEN pg_current_wal_flush_lsn() >= '%1'::pg_lsn THEN 1 ELSE 0 END")
                          .arg(lsn),
                      altro)
                   .toLong() == 1;
    };
    CommitSenzaAttesa guardia(m_c, true);
    // The explicit wait, in a transaction then kept; the wait before a message, in one then undone.
    for (const bool messaggio : {false, true}) {
        SCOPED_TRACE(messaggio ? "before a message" : "asked");
        const QString codice = messaggio ? QStringLiteral("B") : QStringLiteral("A");
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('%1', 'prima')").arg(codice + '1'));
        DbConn.IniziaTransazione(m_c);
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('%1', 'dentro')").arg(codice + '2'));
        const QString prima = scritto();
        if (messaggio)
            msgCom(QStringLiteral("Articolo in uso"), QStringLiteral("&Ok"));
        else
            DbConn.AttendiDisco(m_c);
        EXPECT_TRUE(suDisco(prima)) << "a commit before the transaction is not on disk after the wait";
        if (messaggio)
            DbConn.AnnullaTransazione(m_c);
        else
            DbConn.ConfermaTransazione(m_c);
    }
    guardia.Fine();
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli")), 3);
    DbConn.Chiudi(altro);
}

// A wait for the disk that fails before a message (the disk refuses the flush, the server is
// gone) raises its error with the cause instead of showing the message, which may say that the
// work is done. Once: what is shown next may be that very failure. A wait that succeeds again
// makes the next failure told again.
TEST_P(Contratto, AttesaFallitaPrimaDiUnMessaggioEDetta)
{
    ScriptedMessages messaggi;
    const auto c = DbConn.connessione(m_c);
    int tentate = 0;
    const auto guasto = [&] {
        ++tentate;
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("disk I/O error"), QStringLiteral("prova"));
    };
    const QString inserisci = QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('A%1', 'uno')");
    {
        CommitSenzaAttesa guardia(m_c, true);
        sql(inserisci.arg(1));
        c->impostaPrimaDiAttendere(guasto);
        const VbError e = erroreDi([] { msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok")); });
        EXPECT_EQ(e.numero(), ErrNum::ServerCallFailed);
        EXPECT_EQ(e.descrizione(),
                  QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: disk I/O error"));
        EXPECT_EQ(tentate, 1);
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));

        // The failure reaches the user: the wait is tried again and its failure passed over.
        msgCom(QStringLiteral("Errore(3146): ") + e.descrizione(), QStringLiteral("&Ok"));
        EXPECT_EQ(tentate, 2);
        EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("potrebbe non essere stato scritto su disco")));

        // The disk answers again: the commits are waited for, and a later failure is told again.
        c->impostaPrimaDiAttendere({});
        const long long attese = c->atteseDisco();
        msgCom(QStringLiteral("dopo"), QStringLiteral("&Ok"));
        EXPECT_EQ(c->atteseDisco(), attese + 1);
        sql(inserisci.arg(2));
        c->impostaPrimaDiAttendere(guasto);
        EXPECT_EQ(erroreDi([] { msgCom(QStringLiteral("ancora"), QStringLiteral("&Ok")); }).numero(),
                  ErrNum::ServerCallFailed);
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("ancora")));
        // The system message box waits as well.
        EXPECT_EQ(erroreDi([] { MsgBox(QStringLiteral("fine"), MsgBoxStile::Ok); }).numero(), 0)
            << "told twice";
        c->impostaPrimaDiAttendere({});
        sql(inserisci.arg(3));
        c->impostaPrimaDiAttendere(guasto);
        EXPECT_EQ(erroreDi([] { MsgBox(QStringLiteral("fine"), MsgBoxStile::Ok); }).numero(), 0)
            << "a failure after one already told is passed over until a wait succeeds";
        c->impostaPrimaDiAttendere({});
        msgCom(QStringLiteral("dopo"), QStringLiteral("&Ok"));
        sql(inserisci.arg(4));
        c->impostaPrimaDiAttendere(guasto);
        EXPECT_EQ(erroreDi([] { MsgBox(QStringLiteral("fine"), MsgBoxStile::Ok); }).numero(), ErrNum::ServerCallFailed);
        c->impostaPrimaDiAttendere({});
    }
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli")), 4);
}

// A connection the server dropped (its administrator ended the session, the server stopped)
// is told in words the user can act on, with the driver's own text after them: on every
// statement, and at the wait for the disk before a message.
TEST_P(Contratto, ConnessionePersaDettaAllUtente)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "a database file has no connection to lose";
    ScriptedMessages messaggi;
    const QString altro = m_db->apri();
    const auto termina = [&](const QString &conn) {
        const QString pid = valore(QStringLiteral("SELECT pg_backend_pid()"), conn).toString();
        sql(altro, QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
    };

    termina(m_c);
    const VbError e = erroreDi([&] { valore(QStringLiteral("SELECT COUNT(*) FROM ProvaArticoli")); });
    EXPECT_EQ(e.numero(), ErrNum::ServerCallFailed);
    EXPECT_TRUE(e.descrizione().startsWith(kPersa)) << e.descrizione().toStdString();
    EXPECT_TRUE(e.descrizione().contains(QLatin1String("(ODBC "))) << "the driver's text is kept";

    // At the wait before a message.
    const QString terza = m_db->apri();
    {
        CommitSenzaAttesa guardia(terza, true);
        sql(terza, QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('A1', 'uno')"));
        DbConn.connessione(terza)->impostaPrimaDiAttendere([&] { termina(terza); });
        const VbError f = erroreDi([] { msgCom(QStringLiteral("Elaborazione terminata"), QStringLiteral("&Ok")); });
        EXPECT_TRUE(f.descrizione().startsWith(QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: ") +
                                               kPersa))
            << f.descrizione().toStdString();
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
        DbConn.connessione(terza)->impostaPrimaDiAttendere({});
    }

    // Who classes a state as a lost connection.
    for (const char *s : {"08S01", "08006", "08003", "08000", "57P01", "57P02"})
        EXPECT_TRUE(UtilLibrary::ConnessionePersaSqlState(QLatin1String(s))) << s;
    for (const char *s : {"23505", "57014", "40001", "HY000", "28P01", "57P03"})
        EXPECT_FALSE(UtilLibrary::ConnessionePersaSqlState(QLatin1String(s))) << s;
    DbConn.Chiudi(altro);
}
