// A second program on the same company: this test binary started again on one test of its own
// (`filtro`), which reads the database's name from `variabile` and writes "PRONTO" once it holds
// what it was started to hold. Returned running; the caller ends it.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

inline std::unique_ptr<QProcess> AvviaFiglioPronto(const char *variabile, const QString &nomeDb, const char *filtro)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(variabile), nomeDb);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(filtro)});
    EXPECT_TRUE(p->waitForStarted(10000));
    QByteArray uscita;
    QElapsedTimer t;
    t.start();
    while (!uscita.contains("PRONTO") && t.elapsed() < 30000 && p->state() == QProcess::Running) {
        p->waitForReadyRead(200);
        uscita += p->readAllStandardOutput();
    }
    EXPECT_TRUE(uscita.contains("PRONTO")) << uscita.toStdString() << p->readAllStandardError().toStdString();
    return p;
}
