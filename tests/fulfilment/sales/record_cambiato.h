// A run met by a record changed under it by another user (3197) at one of its writes in turn,
// each on a fresh copy of the company. The order whose work it stopped is taken up again from a
// fresh read, and the run ends as it does untouched; or the run ends cleanly, listing the order
// by its number, with nothing of it left for a recovery (no lock, journal row, saved parameters
// or staged row) and the progressives equal to the recompute. Never work left behind, and never
// "Elaborazione terminata" over it.
#pragma once

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "commitments/com_lock.h"
#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/lookup/aiuto_lib.h"
#include "programma/globals.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"
#include "support/scripted_messages.h"

namespace record_cambiato {

// The program's connection for a new run put on `conn`: the lock cache and the messages cleared,
// the library set up on it for `menu`'s user.
inline void ConnessioneDelRun(const QString &conn, MenuClient &menu, ScriptedMessages &messaggi)
{
    gsNomeConn = conn;
    goRsLock.reset();
    messaggi.azzera();
    AiutoLib = std::make_shared<AiutoLibreria>();
    AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, conn, DbConn.DbDao(conn), glColNormale, glColErrore,
                          QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
}

// Runs `lancia` on the connection `conn` of a fresh copy of the company, as the program's
// connection with the messages cleared, a record changed by another user at its `guasto`-th write
// from now on (0: none). Answers `lancia`'s answer; `scritture` receives the count of writes.
template <class F>
auto SuCopia(const QString &conn, ScriptedMessages &messaggi, int guasto, long long &scritture, const F &lancia)
{
    gsNomeConn = conn;
    goRsLock.reset();
    messaggi.azzera();
    const long long prima = DbConn.ScrittureContate(conn);
    if (guasto > 0)
        DbConn.ImpostaGuasto(conn, guasto, TipoGuasto::Errore, ErrNum::RowChanged);
    const auto esito = lancia(conn);
    DbConn.TogliGuasto(conn);
    scritture = DbConn.ScrittureContate(conn) - prima;
    return esito;
}

// What the connection's trace tells of each write (its kind and table, "COMMIT", or a statement's
// own text), in order, from now on.
inline std::shared_ptr<QStringList> Scritture(const QString &conn)
{
    auto scritture = std::make_shared<QStringList>();
    DbConn.ImpostaTraccia(conn, [scritture](const QString &t) { *scritture << t.simplified(); });
    return scritture;
}

// The turn (from 1) among the writes of `scritture` that start with `cosa` (no case) of the first
// such write from the `volta`-th write that contains `dopo` on (empty: from the first write);
// 0: none.
inline int Turno(const QStringList &scritture, const QString &cosa, const QString &dopo = {}, int volta = 1)
{
    bool oltre = dopo.isEmpty();
    int turno = 0, viste = 0;
    for (const QString &s : scritture) {
        oltre = oltre || (s.contains(dopo, Qt::CaseInsensitive) && ++viste >= volta);
        if (!s.startsWith(cosa, Qt::CaseInsensitive))
            continue;
        ++turno;
        if (oltre)
            return turno;
    }
    return 0;
}

// The writes of the second order's unit of a run whose units each end by deleting the order's
// lock (one write or more in a row that delete from LockGest, and the commit that may follow
// them): from the write after the first unit's end to the second's, each named as
// ConflittoRipetuto names a write, what the trace tells of it and its turn among the writes that
// start with that. Empty when the run ended fewer than two such units.
inline QList<std::pair<QString, int>> PuntiDelSecondoOrdine(const QStringList &scritture)
{
    const auto rilascio = [&](int i) {
        return i < scritture.size() && scritture[i].startsWith(QStringLiteral("DELETE"), Qt::CaseInsensitive) &&
               scritture[i].contains(QStringLiteral("LockGest"), Qt::CaseInsensitive);
    };
    QList<int> fini;
    for (int i = 0; i < scritture.size(); ++i) {
        if (!rilascio(i))
            continue;
        while (rilascio(i + 1))
            ++i;
        if (i + 1 < scritture.size() && scritture[i + 1] == QLatin1String("COMMIT"))
            ++i;
        fini << i;
    }
    QList<std::pair<QString, int>> punti;
    for (int i = fini.size() >= 2 ? fini[0] + 1 : 1; fini.size() >= 2 && i <= fini[1]; ++i) {
        int turno = 0;
        for (int j = 0; j <= i; ++j)
            turno += scritture[j].startsWith(scritture[i], Qt::CaseInsensitive);
        punti.append({scritture[i], turno});
    }
    return punti;
}

// What is wrong with an order's lines (`ora`, a row per line) once a closing of them was let go:
// a line neither as before the run (`prima`) nor as the run untouched leaves it (`dopo`), closed
// in part; or a header state (`stato`) other than its lines give: "E" all closed, "P" some, none.
inline QStringList ChiusuraNonIntera(const QStringList &ora, const QStringList &prima, const QStringList &dopo,
                                     const QString &stato)
{
    QStringList rotti;
    int chiuse = 0;
    for (int r = 0; r < ora.size(); ++r) {
        if (ora[r] != prima.value(r) && ora[r] != dopo.value(r))
            rotti << QStringLiteral("riga chiusa in parte: ") + ora[r];
        chiuse += ora[r] == dopo.value(r);
    }
    const QString atteso = chiuse == ora.size() ? QStringLiteral("E") : chiuse > 0 ? QStringLiteral("P") : QString();
    if (stato != atteso)
        rotti << QStringLiteral("stato della testata: ") + stato + QStringLiteral(" invece di ") + atteso;
    return rotti;
}

// From now on the writes of the connection that start with `cosa` (no case) fail as a record
// changed by another user, from the `turno`-th of them on, `volte` of them in all: a unit of work
// that meets such a write is stopped on it at every try. Answers how many it stopped so far.
inline std::shared_ptr<int> ConflittoRipetuto(const QString &conn, const QString &cosa, int turno, int volte)
{
    auto colpite = std::make_shared<int>(0);
    auto viste = std::make_shared<int>(0);
    DbConn.ImpostaTraccia(conn, [conn, cosa, turno, volte, colpite, viste](const QString &t) {
        if (*colpite >= volte || !t.simplified().startsWith(cosa, Qt::CaseInsensitive) || ++*viste < turno)
            return;
        ++*colpite;
        DbConn.ImpostaGuasto(conn, 1, TipoGuasto::Errore, ErrNum::RowChanged);
    });
    return colpite;
}

// `lancia` runs the run on the connection (gsNomeConn is set to it, the messages are cleared)
// and answers the errors it listed (empty: none). `rotti` answers what is wrong in the company
// once no run works on it (the progressives against the recompute, and the like). No connection
// may be open on `modello`. The run is met at each of its writes in turn: every one with
// ORV_INTERRUZIONI_TUTTE, else the sample of them the crash tests take (PuntiDaProvare).
inline void ProvaRipresa(const DatabaseProva &modello, Motore motore, ScriptedMessages &messaggi,
                         const std::function<QString(const QString &conn)> &lancia,
                         const std::function<QStringList(const QString &conn)> &rotti)
{
    QStringList foto;
    std::vector<int> commit;  // of the run untouched
    const auto prova = [&](int guasto) {
        SCOPED_TRACE(guasto);
        const std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
        const QString conn = copia->apri();
        long long scritture = 0;
        QString errori;
        if (guasto == 0) {
            long long contate = 0;
            commit = ContaScrittureECommit(
                conn, [&] { errori = SuCopia(conn, messaggi, guasto, scritture, lancia); }, contate);
        } else {
            errori = SuCopia(conn, messaggi, guasto, scritture, lancia);
        }
        goRsLock.reset();
        const QStringList lasciato = TabelleCoordinamentoNonVuote(conn);
        const std::string testi = messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        int esito = 0;  // 1 taken up again, 2 ended cleanly, 3 refused at its start
        if (guasto == 0) {
            EXPECT_EQ(errori.toStdString(), "");
            EXPECT_EQ(lasciato.join(QLatin1Char('\n')).toStdString(), "");
            foto = FotoTabelle(conn);
        } else if (messaggi.haMostrato(QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni"))) {
            // A run refused at its start, its saved parameters not all written, is no run.
            esito = 3;
        } else if (errori.isEmpty()) {
            EXPECT_EQ(RigheDiverse(FotoTabelle(conn), foto).join(QLatin1Char('\n')).toStdString(), "") << testi;
            esito = 1;
        } else {
            EXPECT_EQ(lasciato.join(QLatin1Char('\n')).toStdString(), "") << errori.toStdString();
            EXPECT_TRUE(errori.contains(QRegularExpression(QStringLiteral("n\\.rif \\d+ anno \\d+"))))
                << errori.toStdString();
            EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")) && !lasciato.isEmpty()) << testi;
            esito = 2;
        }
        if (esito != 3) {
            EXPECT_EQ(rotti(conn).join(QLatin1Char('\n')).toStdString(), "");
        }
        DbConn.Chiudi(conn);
        return std::pair<long long, int>(scritture, esito);
    };
    const long long scritture = prova(0).first;
    ASSERT_GT(scritture, 20);
    int riprese = 0, finite = 0;
    // Every write with ORV_INTERRUZIONI_TUTTE, else a sample of them spread over the run.
    const std::vector<int> punti = PuntiDaProvare(scritture, PuntiDaProvareSu(motore, 12), commit);
    DiciPuntiProvati("record cambiato", motore, scritture, punti);
    for (const int guasto : punti) {
        const int esito = prova(guasto).second;
        riprese += esito == 1;
        finite += esito == 2;
    }
    std::cout << "[ cifre ] scritture " << scritture << ", riprese " << riprese << ", finite " << finite << std::endl;
    EXPECT_GT(riprese, 0);
}

// The weaker check: when the run stopped with work left for the recovery (a lock, a journal row,
// its saved parameters) it has listed the error and never says "Elaborazione terminata".
// `lancia` runs the run on the connection (gsNomeConn is set to it, the messages are cleared)
// and says whether it listed errors. No connection may be open on `modello`.
inline void Prova(const DatabaseProva &modello, Motore motore, ScriptedMessages &messaggi,
                  const std::function<bool(const QString &conn)> &lancia)
{
    const auto prova = [&](int guasto, QStringList &lasciato) {
        const std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
        const QString conn = copia->apri();
        long long scritture = 0;
        const bool errori = SuCopia(conn, messaggi, guasto, scritture, lancia);
        lasciato = TabelleCoordinamentoNonVuote(conn);
        if (!lasciato.isEmpty() && !errori)
            ADD_FAILURE() << guasto << ": work left and no error listed: "
                          << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        goRsLock.reset();
        DbConn.Chiudi(conn);
        return scritture;
    };
    QStringList lasciato;
    const long long scritture = prova(0, lasciato);
    ASSERT_GT(scritture, 20);
    int conLavoroLasciato = 0;
    const int punti = motore == Motore::Postgres ? 8 : 24;
    for (int i = 1; i <= punti; ++i) {
        const int guasto = int(1 + (scritture - 1) * i / (punti + 1));
        prova(guasto, lasciato);
        if (lasciato.isEmpty())
            continue;
        ++conLavoroLasciato;
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
            << guasto << ": " << lasciato.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_GT(conLavoroLasciato, 0);
}

// Another user's lock on the order of kind `tipo`, year 2024 and number `num` when the run on
// `conn` starts, given back when the run is told the order is in use by that user: the run waits
// for it ("Riprova") and then takes the order.
inline void AltroUtenteTiene(const QString &conn, ScriptedMessages &messaggi, const QString &tipo, int32_t num,
                             const QString &utente)
{
    const QString chiave = QStringLiteral("Tipo = '%1' AND Anno = 2024 AND NumReg = %2").arg(tipo).arg(num);
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione) VALUES "
                                          "('%1', 2024, %2, '%3', '0', '3')")
                               .arg(tipo)
                               .arg(num)
                               .arg(utente));
    messaggi.mentreMostra = [conn, chiave, utente](const QString &testo) {
        if (testo.endsWith(QStringLiteral(" in uso da ") + utente))
            DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM LockGest WHERE ") + chiave);
    };
}

// How a run ends whose order `ordine` (its caption, number and year) met the change at every try:
// let go (`lasciato`: nothing of it was written), it is listed as not fulfilled, naming the other
// user whose lock on it the run waited for (`detentore`, empty: none), and the run is done,
// nothing left for a recovery; otherwise it is listed as interrupted, its work left for the
// recovery, and nothing says the run is done.
inline void FineDopoOgniTentativo(bool lasciato, const QString &ordine, const QString &errori,
                                  const ScriptedMessages &messaggi, const QString &conn,
                                  const QString &detentore = {})
{
    const QString atteso = ordine + (lasciato ? QStringLiteral(" non evaso") : QStringLiteral(" interrotto")) +
                           QStringLiteral(": modificato da un altro utente durante l'evasione") +
                           (lasciato && !detentore.isEmpty() ? QStringLiteral(" (in uso da ") + detentore + ")" : QString());
    // The entry's whole text: the step it was listed in follows it.
    EXPECT_TRUE(errori.contains(atteso + QStringLiteral(" in "))) << errori.toStdString();
    EXPECT_EQ(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")), lasciato)
        << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TabelleCoordinamentoNonVuote(conn).isEmpty(), lasciato)
        << TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString();
}

// The entry that lists an order (`ordine`) whose settle-only closing the run let go, its lines
// `ora` (a row per line, its number first) found so against `prima`: the lines the run closed,
// named, or, when it closed none, the order not fulfilled.
inline QString AttesoChiusuraLasciata(const QString &ordine, const QStringList &ora, const QStringList &prima)
{
    QStringList chiuse;
    for (int r = 0; r < ora.size(); ++r)
        if (ora[r] != prima.value(r))
            chiuse << ora[r].section(QLatin1Char('|'), 0, 0);
    const QString fatto = chiuse.isEmpty()       ? QStringLiteral(" non evaso")
                          : chiuse.size() == 1 ? QStringLiteral(" chiuso a saldo nella riga ") + chiuse[0]
                                               : QStringLiteral(" chiuso a saldo nelle righe ") +
                                                     chiuse.join(QStringLiteral(", "));
    return ordine + fatto + QStringLiteral(": modificato da un altro utente durante l'evasione");
}

// A settle-only run (`lancia` runs it on the program's connection and answers its errors) on fresh
// copies of `modello`, met by another user's change at each write of its second order's closing
// in turn, at the first try and at each of the ten take-ups. The run lets the order go (`ordine`,
// FineDopoOgniTentativo), each of its lines (`righe`, a row per line) closed whole or untouched,
// all or none of them when `tutteONessuna`, and its header's state (`stato`) as they give it
// (ChiusuraNonIntera); or, where a take-up makes that write another way, it finishes the order
// and ends as untouched. Either way nothing is left for the recovery (`recupera` answers the rows
// its window still lists), `rotti` finds nothing wrong (the progressives against the recompute),
// and the user's next run leaves every table as the run untouched does. No connection may be
// open on `modello`.
inline void ProvaChiusuraLasciata(const DatabaseProva &modello, MenuClient &menu, ScriptedMessages &messaggi,
                                  const QString &ordine, bool tutteONessuna, const std::function<QString()> &lancia,
                                  const std::function<QStringList(const QString &conn)> &righe,
                                  const std::function<QString(const QString &conn)> &stato,
                                  const std::function<QStringList(const QString &conn)> &rotti,
                                  const std::function<QStringList()> &recupera)
{
    std::shared_ptr<QStringList> scritture;
    QStringList intera, prima, dopo;
    {
        std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
        const QString conn = copia->apri();
        ConnessioneDelRun(conn, menu, messaggi);
        prima = righe(conn);
        scritture = Scritture(conn);
        ASSERT_EQ(lancia().toStdString(), "");
        DbConn.ImpostaTraccia(conn, {});
        goRsLock.reset();
        intera = FotoTabelle(conn);
        dopo = righe(conn);
        DbConn.Chiudi(conn);
    }
    ASSERT_GE(dopo.size(), 2);
    const auto punti = PuntiDelSecondoOrdine(*scritture);
    ASSERT_GE(punti.size(), 3) << scritture->join(QLatin1Char('\n')).toStdString();
    int lasciati = 0;
    for (const auto &[scrittura, turno] : punti) {
        SCOPED_TRACE(scrittura.toStdString() + " " + std::to_string(turno));
        std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
        const QString conn = copia->apri();
        ConnessioneDelRun(conn, menu, messaggi);
        const auto colpite = ConflittoRipetuto(conn, scrittura, turno, 11);
        const QString errori = lancia();
        DbConn.ImpostaTraccia(conn, {});
        DbConn.TogliGuasto(conn);
        goRsLock.reset();
        // A write that the take-up makes another way (the lock's release by its key) lets it
        // finish the order: the run ends as untouched. Otherwise the order is let go.
        const bool lasciato = !errori.isEmpty();
        lasciati += lasciato;
        if (lasciato) {
            EXPECT_EQ(*colpite, 11) << errori.toStdString();
            const QStringList ora = righe(conn);
            // What the entry says is what was done: never "non evaso" of an order whose lines
            // the run closed.
            EXPECT_TRUE(errori.contains(AttesoChiusuraLasciata(ordine, ora, prima) + QStringLiteral(" in ")))
                << errori.toStdString() << ora.join(QLatin1Char(' ')).toStdString();
            if (ora != prima) {
                EXPECT_FALSE(errori.contains(ordine + QStringLiteral(" non evaso"))) << errori.toStdString();
            }
            EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
                << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString(), "");
            if (tutteONessuna) {
                EXPECT_TRUE(ora == prima || ora == dopo) << ora.join(QLatin1Char(' ')).toStdString();
            }
            EXPECT_EQ(ChiusuraNonIntera(ora, prima, dopo, stato(conn)).join(QLatin1Char('\n')).toStdString(), "");
        } else {
            EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")));
            EXPECT_EQ(TabelleCoordinamentoNonVuote(conn).join(QLatin1Char('\n')).toStdString(), "");
        }
        EXPECT_EQ(rotti(conn).join(QLatin1Char('\n')).toStdString(), "");
        messaggi.azzera();
        EXPECT_EQ(recupera().join(QLatin1Char('\n')).toStdString(), "");
        goRsLock.reset();
        messaggi.azzera();
        EXPECT_EQ(lancia().toStdString(), "");
        goRsLock.reset();
        EXPECT_EQ(RigheDiverse(FotoTabelle(conn), intera).join(QLatin1Char('\n')).toStdString(), "");
        DbConn.Chiudi(conn);
    }
    std::cout << "[ cifre ] punti " << punti.size() << ", lasciati " << lasciati << std::endl;
    EXPECT_GT(lasciati, 0);
}

// One point of ProvaSoloSeNonScritto: the write that fails (the first that starts with
// `scrittura` from the `volta`-th write that contains `dopo` on, in the run untouched), `volte`
// writes that start so from it on, and whether the order is let go (else stopped for the recovery).
struct PuntoOgniTentativo {
    const char *scrittura, *dopo;
    int volta;
    bool lasciato;
    int volte = 11;
};

// A run (`lancia` runs it on the program's connection and answers its errors) on a fresh copy of
// `modello`, met by another user's change at the point `p` at its first try and at each of the ten
// take-ups. Let go, the order (`ordine`, FineDopoOgniTentativo) keeps its rows (`righe`) as before
// the run; stopped, the recovery (`recupera` answers the rows its window still lists) finishes it.
// Either way `rotti` finds nothing wrong (the progressives against the recompute), and the user's
// next run leaves every table as the run untouched does. No connection may be open on `modello`.
inline void ProvaSoloSeNonScritto(const DatabaseProva &modello, MenuClient &menu, ScriptedMessages &messaggi,
                                  const PuntoOgniTentativo &p, const QString &ordine,
                                  const std::function<QString()> &lancia,
                                  const std::function<QStringList(const QString &conn)> &righe,
                                  const std::function<QStringList(const QString &conn)> &rotti,
                                  const std::function<QStringList()> &recupera)
{
    std::shared_ptr<QStringList> scritture;
    QStringList intera;
    {
        std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
        const QString conn = copia->apri();
        ConnessioneDelRun(conn, menu, messaggi);
        scritture = Scritture(conn);
        ASSERT_EQ(lancia().toStdString(), "");
        DbConn.ImpostaTraccia(conn, {});
        goRsLock.reset();
        intera = FotoTabelle(conn);
        DbConn.Chiudi(conn);
    }
    const int turno = Turno(*scritture, QLatin1String(p.scrittura), QLatin1String(p.dopo), p.volta);
    ASSERT_GT(turno, 0);
    std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
    const QString conn = copia->apri();
    ConnessioneDelRun(conn, menu, messaggi);
    const QStringList prima = righe(conn);
    const auto colpite = ConflittoRipetuto(conn, QLatin1String(p.scrittura), turno, p.volte);
    const QString errori = lancia();
    DbConn.ImpostaTraccia(conn, {});
    DbConn.TogliGuasto(conn);
    goRsLock.reset();
    EXPECT_EQ(*colpite, p.volte) << errori.toStdString();
    FineDopoOgniTentativo(p.lasciato, ordine, errori, messaggi, conn);
    if (p.lasciato) {
        EXPECT_EQ(righe(conn), prima);
    } else {
        messaggi.azzera();
        EXPECT_EQ(recupera().join(QLatin1Char('\n')).toStdString(), "");
        goRsLock.reset();
    }
    EXPECT_EQ(rotti(conn).join(QLatin1Char('\n')).toStdString(), "");
    // What is left of the order is the user's next run's.
    ConnessioneDelRun(conn, menu, messaggi);
    EXPECT_EQ(lancia().toStdString(), "");
    goRsLock.reset();
    EXPECT_EQ(RigheDiverse(FotoTabelle(conn), intera).join(QLatin1Char('\n')).toStdString(), "")
        << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
    DbConn.Chiudi(conn);
}

// Each write of a lock row of a run (a lock taken or advanced: LockGest inserted or updated)
// failing in turn for a cause of its own (the connection's call failed, 3146, as a server's
// duplicate key also arrives), each on a fresh copy of `modello` where nobody else holds
// anything: no message and no error entry of the run says a record is "in uso", and a lock
// taken again at once goes through, the run listing no error for it. `lancia` runs the run on
// the connection (gsNomeConn is set to it, the messages are cleared) and answers its errors.
// Answers how many lock writes were tried.
inline int ProvaLockSenzaDetentore(const DatabaseProva &modello, ScriptedMessages &messaggi,
                                   const std::function<QString(const QString &conn)> &lancia)
{
    const auto suCopia = [&](int guasto, std::shared_ptr<QStringList> *traccia) {
        const std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
        const QString conn = copia->apri();
        gsNomeConn = conn;
        goRsLock.reset();
        messaggi.azzera();
        if (traccia)
            *traccia = Scritture(conn);
        if (guasto > 0)
            DbConn.ImpostaGuasto(conn, guasto, TipoGuasto::Errore, ErrNum::ServerCallFailed);
        const QString errori = lancia(conn);
        DbConn.TogliGuasto(conn);
        DbConn.ImpostaTraccia(conn, {});
        goRsLock.reset();
        DbConn.Chiudi(conn);
        return errori;
    };
    std::shared_ptr<QStringList> scritture;
    EXPECT_EQ(suCopia(0, &scritture).toStdString(), "");
    int provate = 0;
    for (int n = 1; n <= scritture->size(); ++n) {
        const QString &s = scritture->at(n - 1);
        const bool presa = s.startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive);
        if (!s.contains(QStringLiteral("LockGest"), Qt::CaseInsensitive) ||
            !(presa || s.startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive)))
            continue;
        ++provate;
        SCOPED_TRACE(std::to_string(n) + ": " + s.toStdString());
        const QString errori = suCopia(n, nullptr);
        const QStringList testi = messaggi.tuttiITesti();
        for (const QString &t : testi + QStringList{errori})
            EXPECT_FALSE(t.contains(QStringLiteral("in uso"), Qt::CaseInsensitive)) << t.toStdString();
        if (presa) {
            EXPECT_EQ(errori.toStdString(), "") << testi.join(QLatin1Char('|')).toStdString();
        }
    }
    return provate;
}

}  // namespace record_cambiato
