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
#include <vector>

#include "commitments/com_lock.h"
#include "fulfilment/frame/appoggio_temp.h"
#include "fulfilment/frame/spese_run.h"
#include "platform/db/vita_esecuzione.h"
#include "recovery/ambiente_ripristino.h"
#include "recovery/recupero_da_finestra.h"
#include "support/interruzioni.h"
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

    // mario's rows of the saved parameters of the engine `idProgramma`, read on `conn`.
    static long long righeAppoggio(const QString &conn, const char *idProgramma)
    {
        return Conta(conn, QStringLiteral("SELECT COUNT(*) FROM AppoggioTemp WHERE Utente = 'mario' AND "
                                          "IdProgramma = '%1'")
                               .arg(QLatin1String(idProgramma)));
    }
    // mario opens the family's recovery window in another program of his (the connection
    // `conn`) while his run goes on on gsNomeConn, and closes it.
    static void finestraDiMario(Famiglia fam, const QString &conn)
    {
        const QString run = gsNomeConn;
        gsNomeConn = conn;
        {
            FrmUnLock w(fam);
            w.Load();
            if (w.caricata())
                w.Unload();
        }
        gsNomeConn = run;
    }
    // mario's whole run with his recovery window of `fam` opened just before one of the writes
    // that save the run's parameters (those of `idProgramma`), each write in turn: at the first
    // write after the saving every row of the parameters is there, and the run ends with the
    // tables of the run left alone. The anomalies, each "scrittura n: ...".
    QStringList finestraDuranteIlSalvataggio(Famiglia fam, const char *idProgramma)
    {
        QStringList anomalie;
        chiudi();
        menu.utente = QStringLiteral("mario");
        // The run left alone: its tables at the end, and mario's rows before each of its writes.
        std::vector<long long> righe;
        QStringList fotoIntera;
        {
            auto copia = DatabaseProva::copiaDi(*db);
            gsNomeConn = copia->apri();
            const QString altra = copia->apri();
            inizializzaAiuti(gsNomeConn);
            std::function<void()> conta = [&] {
                righe.push_back(righeAppoggio(altra, idProgramma));
                DbConn.ImpostaRichiamo(gsNomeConn, 1, conta);
            };
            DbConn.ImpostaRichiamo(gsNomeConn, 1, conta);
            runDiMario();
            DbConn.ImpostaRichiamo(gsNomeConn, 0, {});
            fotoIntera = FotoTabelle(gsNomeConn);
            DbConn.Chiudi(altra);
            chiudi();
        }
        // The saving is over at the first write that finds the rows as the write before found them.
        size_t fine = 1;
        while (fine < righe.size() && !(righe[fine] > 0 && righe[fine] == righe[fine - 1]))
            ++fine;
        if (fine >= righe.size()) {
            riapri();
            return {QStringLiteral("il salvataggio dei parametri non finisce")};
        }
        const long long complete = righe[fine];
        // righe[i] was read before write i + 1: the window comes before each write up to the last
        // of the saving.
        for (int n = 1; n <= int(fine); ++n) {
            auto copia = DatabaseProva::copiaDi(*db);
            gsNomeConn = copia->apri();
            const QString finestra = copia->apri();
            inizializzaAiuti(gsNomeConn);
            msg->azzera();
            const QString dove = QStringLiteral("scrittura %1: ").arg(n);
            DbConn.ImpostaRichiamo(gsNomeConn, n, [&, n] {
                finestraDiMario(fam, finestra);
                DbConn.ImpostaRichiamo(gsNomeConn, int(fine) + 1 - n, [&] {
                    const long long r = righeAppoggio(finestra, idProgramma);
                    if (r != complete)
                        anomalie << dove + QStringLiteral("%1 righe dei parametri salvate invece di %2").arg(r).arg(complete);
                });
            });
            runDiMario();
            DbConn.ImpostaRichiamo(gsNomeConn, 0, {});
            if (!msg->haMostrato(QStringLiteral("Elaborazione terminata")))
                anomalie << dove + QStringLiteral("la run non è finita: ") + msg->tuttiITesti().join(QLatin1Char('|'));
            const QStringList foto = FotoTabelle(gsNomeConn);
            if (foto != fotoIntera) {
                const QStringList diverse = RigheDiverse(foto, fotoIntera);
                anomalie << dove + QStringLiteral("tabelle diverse dalla run intera: ") + diverse.mid(0, 6).join(QLatin1Char(' '));
            }
            DbConn.Chiudi(finestra);
            chiudi();
        }
        msg->azzera();
        riapri();
        return anomalie;
    }
    // mario's run stopped at a write with its locks left, then one of its saved parameters lost
    // (`idCampo` of `idProgramma`): every step of the window refuses, says why and leaves the
    // tables as they are; with the row written back the window finishes the run. The anomalies.
    // A lock of an order the run had not begun is released by a step that needs no parameters:
    // of the locks, those kept must be exactly as they were (a refused step gives back the locks
    // it took over), not all of them kept.
    QStringList ripristinoConParametriIncompleti(Famiglia fam, const char *idProgramma, const char *idCampo,
                                                 const Variant &valore, long errore = ErrNum::ServerCallFailed)
    {
        QStringList anomalie;
        const long long scritture = scrittureDiUnRun();
        menu.utente = QStringLiteral("mario");
        DbConn.ImpostaGuasto(gsNomeConn, int(scritture / 2), TipoGuasto::Errore, errore);
        runDiMario();
        DbConn.TogliGuasto(gsNomeConn);
        goRsLock.reset();
        msg->azzera();
        if (locksDi(gsNomeConn, "mario").isEmpty())
            return {QStringLiteral("la run non ha lasciato lock")};
        const QString riga = QStringLiteral(" WHERE Utente = 'mario' AND IdProgramma = '%1' AND IdCampo = '%2'")
                                 .arg(QLatin1String(idProgramma), QLatin1String(idCampo));
        if (Conta(gsNomeConn, QStringLiteral("SELECT COUNT(*) FROM AppoggioTemp") + riga) != 1)
            return {QStringLiteral("parametro %1 non salvato").arg(QLatin1String(idCampo))};
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("DELETE FROM AppoggioTemp") + riga);
        const auto fotoSenzaLock = [](QStringList *lock = nullptr) {
            QStringList foto;
            const QStringList tutte = FotoTabelle(gsNomeConn);
            bool diLock = false;
            for (const QString &r : tutte) {
                const bool tabella = !r.contains(QLatin1Char('|')) && r.contains(QStringLiteral(": "));
                if (tabella)
                    diLock = r.startsWith(QStringLiteral("LockGest:"), Qt::CaseInsensitive);
                if (!diLock)
                    foto << r;
                else if (lock && !tabella)
                    *lock << r;
            }
            return foto;
        };
        QStringList lockPrima;
        const QStringList prima = fotoSenzaLock(&lockPrima);
        const QStringList rimaste = RecuperaDaFinestra(fam);
        if (rimaste.isEmpty())
            anomalie << QStringLiteral("nessuna riga rimasta nella finestra");
        if (locksDi(gsNomeConn, "mario").isEmpty())
            anomalie << QStringLiteral("nessun lock di mario rimasto");
        if (!msg->haMostrato(QStringLiteral("sono incompleti (mancano: ") + QLatin1String(idCampo) + QLatin1Char(')')))
            anomalie << QStringLiteral("messaggi: ") + msg->tuttiITesti().join(QLatin1Char('|'));
        QStringList lockDopo;
        const QStringList dopo = fotoSenzaLock(&lockDopo);
        for (const QString &l : lockDopo)
            if (!lockPrima.contains(l))
                anomalie << QStringLiteral("lock riscritto: ") + l;
        if (dopo != prima) {
            const QStringList diverse = RigheDiverse(dopo, prima);
            anomalie << QStringLiteral("tabelle toccate: ") + diverse.mid(0, 8).join(QLatin1Char(' '));
        }
        msg->azzera();
        const bool testo = valore.type() == VarType::String;
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO AppoggioTemp (Utente, IdProgramma, IdCampo, %1) "
                                                    "VALUES ('mario', '%2', '%3', %4)")
                                         .arg(testo ? QStringLiteral("Valorestringa") : QStringLiteral("Valorenumero"),
                                              QLatin1String(idProgramma), QLatin1String(idCampo),
                                              UtilLib.SqlVal(valore, testo ? 8 : 5)));
        const QStringList ancora = RecuperaDaFinestra(fam);
        if (!ancora.isEmpty())
            anomalie << QStringLiteral("righe rimaste col parametro rimesso: ") + ancora.join(QLatin1Char('|'));
        if (!locksDi(gsNomeConn, "mario").isEmpty())
            anomalie << QStringLiteral("lock di mario rimasti: ") + locksDi(gsNomeConn, "mario").join(QLatin1Char(','));
        return anomalie;
    }
    // `prova` on a copy of the company as it is now, taken for the company (its whole runs and
    // their copies included); the company itself is left as it was. The anomalies of `prova`.
    QStringList suUnaCopia(const std::function<QStringList()> &prova)
    {
        chiudi();
        std::unique_ptr<DatabaseProva> originale = std::move(db);
        db = DatabaseProva::copiaDi(*originale);
        riapri();
        msg->azzera();
        const QStringList anomalie = prova();
        chiudi();
        db = std::move(originale);
        msg->azzera();
        riapri();
        return anomalie;
    }
    // ripristinoConParametriIncompleti for each member of `casi` (its key and the value written
    // back), each on a copy of the company: every one of them is asked for. The anomalies, each
    // after its member's key.
    QStringList ripristinoSenzaCiascuno(Famiglia fam, const char *idProgramma,
                                        const std::vector<std::pair<const char *, Variant>> &casi,
                                        long errore = ErrNum::ServerCallFailed)
    {
        QStringList anomalie;
        for (const auto &[idCampo, valore] : casi)
            for (const QString &a : suUnaCopia([&] { return ripristinoConParametriIncompleti(fam, idProgramma, idCampo, valore, errore); }))
                anomalie << QLatin1String(idCampo) + QStringLiteral(": ") + a;
        return anomalie;
    }
    // mario's run stopped at a write with its locks left, then its saved parameters cut down to
    // `membri` and the exchange rates, the set the suite's other programs save: the window's
    // steps take that set as complete and leave every table as they leave it from the run's own
    // whole set (tried on a copy). `tolti` are the keys the run saves beyond that set, besides
    // its liveness mark. The anomalies.
    QStringList ripristinoConIParametriDegliAltri(Famiglia fam, const char *idProgramma, const QStringList &membri,
                                                  const QStringList &tolti, long errore = ErrNum::ServerCallFailed)
    {
        const long long scritture = scrittureDiUnRun();
        menu.utente = QStringLiteral("mario");
        DbConn.ImpostaGuasto(gsNomeConn, int(scritture / 2), TipoGuasto::Errore, errore);
        runDiMario();
        DbConn.TogliGuasto(gsNomeConn);
        goRsLock.reset();
        msg->azzera();
        if (locksDi(gsNomeConn, "mario").isEmpty())
            return {QStringLiteral("la run non ha lasciato lock")};
        const auto rimasteEFoto = [&](const char *come, QStringList &foto) {
            QStringList a;
            const QStringList rimaste = RecuperaDaFinestra(fam);
            if (!rimaste.isEmpty())
                a << QLatin1String(come) + QStringLiteral(": righe rimaste: ") + rimaste.join(QLatin1Char('|')) +
                         QStringLiteral(" / ") + msg->tuttiITesti().join(QLatin1Char('|'));
            if (msg->haMostrato(QStringLiteral("sono incompleti")))
                a << QLatin1String(come) + QStringLiteral(": rifiutato come incompleto");
            foto = FotoTabelle(gsNomeConn);
            return a;
        };
        QStringList fotoIntero, foto;
        QStringList anomalie = suUnaCopia([&] { return rimasteEFoto("set intero", fotoIntero); });
        const QString dove = QStringLiteral(" FROM AppoggioTemp WHERE Utente = 'mario' AND IdProgramma = '%1'")
                                 .arg(QLatin1String(idProgramma));
        QStringList salvati = RigheQuery(gsNomeConn, QStringLiteral("SELECT IdCampo") + dove);
        QStringList oltre;
        for (const QString &id : salvati)
            if (!membri.contains(id) && !id.startsWith(QLatin1String("ogCambi")))
                oltre << id;
        for (const QString &m : membri)
            if (!salvati.contains(m))
                anomalie << QStringLiteral("non salvato: ") + m;
        for (const QString &id : oltre)
            DbConn.EseguiSql(gsNomeConn, QStringLiteral("DELETE") + dove + QStringLiteral(" AND IdCampo = ") +
                                             UtilLib.SqlVal(Variant(id), 8));
        oltre.removeAll(IdCampoMarcaRun);
        // The marks of the charges the run carried are this program's own, as its liveness mark:
        // another program's set has none, and its picks' marks tell the same.
        const QString spesaPortata = IdCampoSpesaPortata(0, 0, 0).section(QLatin1Char('_'), 0, 0) + QLatin1Char('_');
        oltre.removeIf([&](const QString &id) { return id.startsWith(spesaPortata); });
        oltre.sort();
        if (oltre != tolti)
            anomalie << QStringLiteral("salvati oltre il set: ") + oltre.join(QLatin1Char(','));
        anomalie << rimasteEFoto("set degli altri programmi", foto);
        if (foto != fotoIntero) {
            const QStringList diverse = RigheDiverse(foto, fotoIntero);
            anomalie << QStringLiteral("tabelle diverse dal set intero: ") + diverse.mid(0, 8).join(QLatin1Char(' '));
        }
        return anomalie;
    }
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
