// One user recovering another's interrupted fulfilment run while others work on the same
// company, each in a process of its own: mario's run stopped at a write; dario holds a lock in a
// live program of his own; carla's run is in the middle of taking its locks, held up by what
// dario holds; bruno opens the recovery window and takes over what is listed. The fixture and the
// three users are the same whatever the run; the run, the locks carla holds and the checks of
// the end are the test's own.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "commitments/com_lock.h"
#include "platform/db/vita_esecuzione.h"
#include "recovery/ambiente_ripristino.h"
#include "recovery/recupero_da_finestra.h"
#include "support/utenti_insieme.h"

namespace recupero_con_altri {

// Waits for a file another user's process writes when it reaches a point; false after 60 s.
inline bool attendi(const QString &file)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(file)) {
        if (t.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

inline void segnala(const QString &file)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

}  // namespace recupero_con_altri

class RecuperoConAltri : public AmbienteRipristino {
protected:
    QTemporaryDir segnali;

    // mario's whole run, as the test's engine runs it.
    virtual void runDiMario() = 0;

    virtual void inizializzaAiuti(const QString &conn)
    {
        goRsLock.reset();
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    void chiudi()
    {
        if (goRsLock)
            goRsLock->ChiudiTutti();
        goRsLock.reset();
        AiutoLib.reset();
        DbRs.ChiudiTutti();
        DbConn.Chiudi(gsNomeConn);
    }
    void riapri()
    {
        gsNomeConn = db->apri();
        inizializzaAiuti(gsNomeConn);
    }
    // Writes of a whole run of mario's, counted on a copy of the company.
    long long scrittureDiUnRun()
    {
        chiudi();
        auto copia = DatabaseProva::copiaDi(*db);
        gsNomeConn = DbConn.Apri(copia->nomeDb());
        inizializzaAiuti(gsNomeConn);
        menu.utente = QStringLiteral("mario");
        const long long prima = DbConn.ScrittureContate(gsNomeConn);
        runDiMario();
        const long long scritture = DbConn.ScrittureContate(gsNomeConn) - prima;
        chiudi();
        copia.reset();
        msg->azzera();
        riapri();
        return scritture;
    }
    QString segnale(const char *nome) const { return segnali.filePath(QLatin1String(nome)); }
    // What mario is told when he runs his recovered run again, but for its end, is an anomaly.
    void messaggiDiMarioDiNuovo(EsitoUtentiInsieme &esito) const
    {
        for (const QString &t : msg->tuttiITesti())
            if (t != QStringLiteral("Elaborazione terminata"))
                esito.anomalie << QStringLiteral("mario, di nuovo: ") + t;
    }
    // The end of each test: anomalies come with the locks left, and the figures are printed.
    void concludi(EsitoUtentiInsieme &esito, const char *prova) const
    {
        if (!esito.anomalie.isEmpty())
            esito.anomalie << RigheQuery(gsNomeConn, QStringLiteral("SELECT 'lock ' || Tipo || ' ' || CAST(NumReg AS "
                                                                    "VARCHAR(10)) || ' ' || Utente FROM LockGest"));
        esito.stampa(prova, GetParam());
        EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(esito.operazioni, 3);
    }
    static QStringList locksDi(const QString &conn, const char *utente)
    {
        return RigheQuery(conn, QStringLiteral("SELECT Tipo || ' ' || CAST(NumReg AS VARCHAR(10)) || ' ' || Stato FROM "
                                               "LockGest WHERE Utente = '%1' ORDER BY Tipo, NumReg")
                                    .arg(QLatin1String(utente)));
    }

    // dario holds a lock of kind `tipo` (its management code the same) on the number `numero`
    // gives, in a live program of his own, until bruno is done.
    UtenteInsieme dario(const QString &tipo, std::function<long long(const QString &)> numero)
    {
        using namespace recupero_con_altri;
        return {QStringLiteral("dario"), [this, tipo, numero](const QString &conn, RapportoUtente &r) {
                    MarcaEsecuzione marca(conn);
                    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, "
                                                          "Gestione, Varie) VALUES ('%1', 2024, %2, 'dario', '0', "
                                                          "'%1', %3)")
                                               .arg(tipo)
                                               .arg(numero(conn))
                                               .arg(UtilLib.SqlVal(Variant(marca.testo()), 8)));
                    segnala(segnale("dario"));
                    if (!attendi(segnale("bruno")))
                        r.anomalie << QStringLiteral("bruno non ha finito");
                    DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM LockGest WHERE Utente = 'dario'"));
                    segnala(segnale("dario-fine"));
                    r.operazioni = 1;
                }};
    }

    // carla's own run (`lancia`, giving its errors): at the message `attesa` she answers "Riprova"
    // until dario is done; no other message is expected but those of what dario holds and the
    // run's end.
    UtenteInsieme carla(const QString &attesa, std::function<QString()> lancia)
    {
        using namespace recupero_con_altri;
        return {QStringLiteral("carla"), [this, attesa, lancia](const QString &conn, RapportoUtente &r) {
                    inizializzaAiuti(conn);
                    if (!attendi(segnale("dario"))) {
                        r.anomalie << QStringLiteral("dario non è partito");
                        return;
                    }
                    msg->mentreMostra = [this, &r, attesa](const QString &testo) {
                        if (testo != attesa)
                            return;
                        ++r.riprove;
                        segnala(segnale("carla"));
                        attendi(segnale("dario-fine"));
                    };
                    const QString errori = lancia();
                    if (!errori.isEmpty())
                        r.anomalie << errori;
                    for (const QString &t : msg->tuttiITesti())
                        if (!t.contains(QStringLiteral(" in uso da dario")) &&
                            t != QStringLiteral("Elaborazione terminata"))
                            r.anomalie << QStringLiteral("messaggio: ") + t;
                    r.operazioni = 1;
                }};
    }

    // bruno recovers what the window of `f` lists while carla waits with her locks taken,
    // answering "Sì" to every question about whose lock it is. `locksDiCarla` reads carla's
    // locks, `attese` tells whether they are those her run holds at that point, and `altro` (when
    // given) checks more of carla's work after the recovery.
    UtenteInsieme bruno(Famiglia f, std::function<QStringList(const QString &)> locksDiCarla,
                        std::function<bool(const QStringList &)> attese,
                        std::function<void(const QString &, RapportoUtente &)> altro = {})
    {
        using namespace recupero_con_altri;
        return {QStringLiteral("bruno"), [this, f, locksDiCarla, attese, altro](const QString &conn, RapportoUtente &r) {
                    inizializzaAiuti(conn);
                    if (!attendi(segnale("carla"))) {
                        r.anomalie << QStringLiteral("carla non è arrivata a ciò che dario tiene");
                        segnala(segnale("bruno"));
                        return;
                    }
                    const QStringList diCarla = locksDiCarla(conn);
                    if (!attese(diCarla))
                        r.anomalie << QStringLiteral("lock di carla prima: ") + diCarla.join(QLatin1Char(','));
                    const QStringList rimaste = RecuperaDaFinestra(f);
                    if (!rimaste.isEmpty())
                        r.anomalie << QStringLiteral("righe rimaste: ") + rimaste.join(QLatin1Char('|'));
                    if (locksDiCarla(conn) != diCarla)
                        r.anomalie << QStringLiteral("lock di carla dopo il ripristino: ") +
                                          locksDiCarla(conn).join(QLatin1Char(','));
                    if (!locksDi(conn, "mario").isEmpty())
                        r.anomalie << QStringLiteral("lock di mario rimasti: ") +
                                          locksDi(conn, "mario").join(QLatin1Char(','));
                    if (altro)
                        altro(conn, r);
                    for (const QString &t : msg->tuttiITesti())
                        if (t.contains(QStringLiteral("carla")) || t.contains(QStringLiteral("dario")))
                            r.anomalie << QStringLiteral("messaggio: ") + t;
                    r.operazioni = 1;
                    segnala(segnale("bruno"));
                }};
    }
};
