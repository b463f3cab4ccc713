// A company database (SQLite, and PostgreSQL when the suite has a server) with the window
// framework set up, scripted answers for every question and the printer writing to a PDF file:
// the maintenance windows are driven on it as a user would.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/ambiente_finestre.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/ui/controlli.h"
#include "platform/ui/stampante.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "support/db_prova.h"
#include "support/scripted_messages.h"
#include "support/stampa_qt.h"

class AmbienteManutenzione : public AmbienteFinestre, public ::testing::WithParamInterface<Motore> {
protected:
    std::unique_ptr<DatabaseProva> db;
    std::unique_ptr<ScriptedMessages> msg;
    QTemporaryDir dir;
    QString pdf;

    void SetUp() override
    {
        if (!DatabaseProva::disponibile(GetParam()))
            GTEST_SKIP() << "no server for " << nomeMotore(GetParam());
        AmbienteFinestre::SetUp();
        db = std::make_unique<DatabaseProva>(GetParam());
        gsNomeConn = db->apri();
        gtDataMenu = VbDate::fromYmd(2025, 3, 15);
        giNumDecLire = 0;
        giNumDecEuro = 2;
        gsTipoDoc = QStringLiteral("O");
        gsTabTes = QStringLiteral("OrdVenTest");
        gsTabDett = QStringLiteral("OrdVenDett");
        gsTabLiv = QStringLiteral("OrdVenLiv");
        msg = std::make_unique<ScriptedMessages>();
        pdf = dir.filePath(QStringLiteral("stampa.pdf"));
        Stampante::impostaFilePdf(pdf);
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, gsNomeConn, DbConn.DbDao(gsNomeConn), glColNormale,
                              glColErrore, QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    void TearDown() override
    {
        if (!db)
            return;
        AiutoLib.reset();
        Stampante::impostaFilePdf({});
        msg.reset();
        DbConn.TogliGuasto(gsNomeConn);
        db.reset();
        gsNomeConn.clear();
        AmbienteFinestre::TearDown();
    }

    void sql(const QString &testo) { DbConn.EseguiSql(gsNomeConn, testo); }
    void sql(const char *testo) { sql(QString::fromUtf8(testo)); }
    long conta(const QString &tabella, const QString &condizione = QString())
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("SELECT COUNT(*) AS n FROM ") + tabella +
                                        (condizione.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condizione),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        return UtilLib.ValLng(rs.LeggiCampo(k, QStringLiteral("n")));
    }

    static void mostra(QWidget *finestra)
    {
        finestra->show();
        finestra->activateWindow();
        QApplication::setActiveWindow(finestra);
        (void)QTest::qWaitForWindowActive(finestra);
        QApplication::processEvents();
    }
    // Types into a field as a user does: focus, select all, keys, then the field is left.
    static void scrivi(QWidget *finestra, int indice, const QString &testo)
    {
        auto *campo = qobject_cast<QLineEdit *>(Controlli::trova(finestra, QStringLiteral("txt"), indice));
        ASSERT_NE(campo, nullptr) << indice;
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, testo);
    }
    // A key as the keyboard gives it: to the control that has the focus in the active window.
    static void tastiera(Qt::Key tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no window takes the keys";
        QTest::keyClick(w, tasto, modificatori);
    }
    // While it lives, Enter is pressed from the keyboard in each modal window (a message, a
    // lookup) once it is up and active; `aperte` names them in order.
    struct InvioAiModali {
        QStringList aperte;
        QTimer timer;
        InvioAiModali()
        {
            QObject::connect(&timer, &QTimer::timeout, [this] {
                QWidget *m = QApplication::activeModalWidget();
                if (!m || !m->isVisible() || QApplication::activeWindow() != m)
                    return;
                aperte << m->objectName();
                tastiera(Qt::Key_Return);
            });
            timer.start(20);
        }
    };
    static void premi(QWidget *finestra, const QString &nome)
    {
        // "OptCanc(0)" is element 0 of the array OptCanc.
        const qsizetype aperta = nome.indexOf(QLatin1Char('('));
        QWidget *w = aperta < 0 ? Controlli::trova(finestra, nome)
                                : Controlli::trova(finestra, nome.left(aperta),
                                                   nome.mid(aperta + 1, nome.size() - aperta - 2).toInt());
        auto *b = qobject_cast<QAbstractButton *>(w);
        ASSERT_NE(b, nullptr) << nome.toStdString();
        b->setFocus();
        QTest::mouseClick(b, Qt::LeftButton);
    }
};
