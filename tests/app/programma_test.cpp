// The real program, launched by the stand-in menu server on the demo company's files: it opens
// several windows on the menu's commands and ends cleanly on "fine".
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/db/schema.h"
#include "support/server_menu_prova.h"

namespace {

// The demo's ini files, rendered as demo/run-demo.sh renders them.
QString rendi(const QString &modello, const QString &cartella, const QString &finestra)
{
    QFile f(QStringLiteral(ORV_SOURCE_DIR "/demo/") + modello);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromUtf8(f.readAll());
    QString programma = QStringLiteral(ORV_PROGRAMMA);
    t.replace(QStringLiteral("@BUILD@/src/app/orvordini"), programma);
    t.replace(QStringLiteral("@DEMO@"), cartella);
    t.replace(QStringLiteral("@BUILD@"), QStringLiteral(ORV_BINARY_DIR));
    t.replace(QStringLiteral("@FINESTRA@"), finestra);
    return t;
}

class ProgrammaVero : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ServerMenuDiProva::busDisponibile())
            GTEST_SKIP() << "nessun bus di sessione";
        ASSERT_TRUE(dir.isValid());
        for (const char *nome : {"OrvanoInst.ini", "orvano.ini", "ditta01.ini"}) {
            QFile f(dir.filePath(QString::fromLatin1(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(rendi(QString::fromLatin1(nome) + QStringLiteral(".in"), dir.path(), QString()).toUtf8());
        }
        // The load folder the demo makes beside its company: without it the order-loading window
        // opens by saying that the folder is missing, and waits for an answer.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("carica")));
        Schema::azienda().creaDatabase(dir.filePath(QStringLiteral("ditta01.db")));
        Schema::azienda().creaDatabase(dir.filePath(QStringLiteral("comune.db")));
        qputenv("ORVANO_INST_INI", dir.filePath(QStringLiteral("OrvanoInst.ini")).toUtf8());
    }
    void TearDown() override { qunsetenv("ORVANO_INST_INI"); }

    std::unique_ptr<ServerMenuDiProva> lancia(const QString &primaFinestra)
    {
        auto s = std::make_unique<ServerMenuDiProva>(rendi(QStringLiteral("menu.ini.in"), dir.path(), primaFinestra),
                                                     QStringList{QStringLiteral("--launch"),
                                                                 QStringLiteral("--quit-when-done")});
        return s;
    }

    // The program's exit status as the server printed it, or -1 while it runs.
    static int statoUscita(ServerMenuDiProva &s)
    {
        static const QRegularExpression re(QStringLiteral("Programma terminato \\((-?\\d+)\\)"));
        for (const QString &r : s.righe()) {
            const auto m = re.match(r);
            if (m.hasMatch())
                return m.captured(1).toInt();
        }
        return -1;
    }

    QTemporaryDir dir;
};

TEST_F(ProgrammaVero, OpensSeveralWindowsAndEndsWithStatusZeroOnFine)
{
    auto server = lancia(QStringLiteral("frmricalcord"));
    ASSERT_TRUE(server->pronto()) << server->errore().toStdString();
    // Start-up has ended when the program closes its preparation with the menu.
    ASSERT_TRUE(server->attendiRiga(QStringLiteral("AddSeg"), 30000)) << server->righe().join('\n').toStdString();

    for (const char *nome : {"frmcancordacq", "frmcancordprev", "frmCaricOrd", "frmUnLockPrev"}) {
        const auto e = server->invia({QStringLiteral("--send"), QStringLiteral("passaa"), QStringLiteral("--param"),
                                      QString::fromLatin1(nome)});
        ASSERT_EQ(e.codice, 0) << nome << ": " << e.err.toStdString();
    }
    // Every window is open: each hands itself over to the menu.
    auto e = server->invia({QStringLiteral("--send"), QStringLiteral("preppassaa")});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    ASSERT_TRUE(server->attendiRiga(QStringLiteral("Gestioni Preventivi Interrotti"), 5000));
    int consegne = 0;
    for (const QString &r : server->righe())
        consegne += r.startsWith(QStringLiteral("PassaAFrm:")) ? 1 : 0;
    EXPECT_EQ(consegne, 5) << server->righe().join('\n').toStdString();

    e = server->invia({QStringLiteral("--send"), QStringLiteral("fine")});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(server->attendiRiga(QStringLiteral("Programma terminato"), 30000))
        << server->righe().join('\n').toStdString();
    EXPECT_EQ(statoUscita(*server), 0) << server->righe().join('\n').toStdString();
}

}  // namespace
