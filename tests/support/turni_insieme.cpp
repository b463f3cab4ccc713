#include "support/turni_insieme.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <iostream>

#include "platform/db/dbconn.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"

namespace {

// Each row of a picture named by its table, so that a difference says where it is.
QStringList conTabella(const QStringList &foto)
{
    static const QRegularExpression testa(QStringLiteral("^(\\w+): \\d+$"));
    QStringList out;
    QString tabella;
    for (const QString &r : foto) {
        if (const QRegularExpressionMatch m = testa.match(r); m.hasMatch())
            tabella = m.captured(1);
        else
            out << tabella + QStringLiteral(": ") + r;
    }
    return out;
}

// A picture with the stock movements' numbers left out: two runs at the same moment each take
// the next movement number as they come to it, so their numbers may come in either order where
// everything else is as in one of the turns.
QStringList senzaNumeriDiMovimento(const QStringList &foto)
{
    QStringList out;
    for (QString r : conTabella(foto)) {
        if (r.startsWith(QStringLiteral("MovMag"))) {
            const int inizio = r.indexOf(QLatin1Char('|')) + 1;
            const int fine = r.indexOf(QLatin1Char('|'), inizio);
            if (inizio > 0 && fine > inizio)
                r.replace(inizio, fine - inizio, QStringLiteral("#"));
        }
        out << r;
    }
    out.sort();
    return out;
}

// The checks of a company whose runs are over, and the picture of its tables.
QStringList Fotografa(DatabaseProva &db, const std::function<QStringList(const QString &)> &controlli,
                      const QString &chi, QStringList &anomalie)
{
    const QString conn = db.apri();
    for (const QString &a : TabelleCoordinamentoNonVuote(conn) + (controlli ? controlli(conn) : QStringList()))
        anomalie << chi + QStringLiteral(": ") + a;
    // Whose locks are left, and at which stage, tells which user's work left them.
    if (const QStringList lock = RigheQuery(conn, QStringLiteral("SELECT Tipo, Anno, NumReg, Utente, Stato, Varie FROM "
                                                                 "LockGest ORDER BY Tipo, Anno, NumReg"));
        !lock.isEmpty())
        anomalie << chi + QStringLiteral(": lock rimasti ") + lock.mid(0, 8).join(QStringLiteral("; "));
    const QStringList foto = FotoTabelle(conn);
    DbConn.Chiudi(conn);
    return foto;
}

// The first rows found and the first rows missing: rows found only, cut short, hide whether
// the other user's work is there at all.
QStringList PrimeDiOgniVerso(const QStringList &diverse)
{
    QStringList trovate, mancanti;
    for (const QString &r : diverse)
        (r.startsWith(QLatin1Char('+')) ? trovate : mancanti) << r;
    return trovate.mid(0, 8) + mancanti.mid(0, 8);
}

}  // namespace

int ProveInsieme(int predefinite)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORV_PROVE_INSIEME", &ok);
    return ok && n > 0 ? n : predefinite;
}

EsitoATurni ProvaATurni(const DatabaseProva &modello, const UtenteInsieme &primo, const UtenteInsieme &secondo,
                        int prove, const std::function<QStringList(const QString &conn)> &controlli,
                        bool soloPrimoAmmesso)
{
    EsitoATurni esito;
    esito.prove = prove;
    // The two turns, each user's run whole and alone in its turn.
    QStringList turni[2];
    const UtenteInsieme *ordine[2][2] = {{&primo, &secondo}, {&secondo, &primo}};
    for (int t = 0; t < 2; ++t) {
        const std::unique_ptr<DatabaseProva> db = DatabaseProva::copiaDi(modello);
        const QString chi = QStringLiteral("turno %1 poi %2").arg(ordine[t][0]->nome, ordine[t][1]->nome);
        for (const UtenteInsieme *u : ordine[t])
            for (const QString &a : UtentiInsieme(db->nomeDb(), {*u}).anomalie)
                esito.anomalie << chi + QStringLiteral(": ") + a;
        turni[t] = Fotografa(*db, controlli, chi, esito.anomalie);
    }
    QStringList soloPrimo;
    if (soloPrimoAmmesso) {
        const std::unique_ptr<DatabaseProva> db = DatabaseProva::copiaDi(modello);
        const QString chi = QStringLiteral("turno solo %1").arg(primo.nome);
        for (const QString &a : UtentiInsieme(db->nomeDb(), {primo}).anomalie)
            esito.anomalie << chi + QStringLiteral(": ") + a;
        soloPrimo = Fotografa(*db, controlli, chi, esito.anomalie);
    }
    for (int i = 1; i <= prove; ++i) {
        const std::unique_ptr<DatabaseProva> db = DatabaseProva::copiaDi(modello);
        const QString chi = QStringLiteral("prova %1").arg(i);
        const EsitoUtentiInsieme insieme = UtentiInsieme(db->nomeDb(), {primo, secondo});
        esito.riprove += insieme.riprove;
        for (const QString &a : insieme.anomalie)
            esito.anomalie << chi + QStringLiteral(": ") + a;
        const QStringList foto = Fotografa(*db, controlli, chi, esito.anomalie);
        if (foto == turni[0]) {
            ++esito.comePrimoPoi;
        } else if (foto == turni[1]) {
            ++esito.comeSecondoPoi;
        } else if (soloPrimoAmmesso && foto == soloPrimo) {
            ++esito.comeSoloPrimo;
        } else if (const QStringList n = senzaNumeriDiMovimento(foto); n == senzaNumeriDiMovimento(turni[0])) {
            ++esito.comePrimoPoi;
        } else if (n == senzaNumeriDiMovimento(turni[1])) {
            ++esito.comeSecondoPoi;
        } else if (soloPrimoAmmesso && n == senzaNumeriDiMovimento(soloPrimo)) {
            ++esito.comeSoloPrimo;
        } else {
            // Told against the nearer turn.
            const QStringList d0 = RigheDiverse(conTabella(foto), conTabella(turni[0]));
            const QStringList d1 = RigheDiverse(conTabella(foto), conTabella(turni[1]));
            const bool primoPiuVicino = d0.size() <= d1.size();
            esito.anomalie << chi + QStringLiteral(": tabelle come in nessun turno; rispetto al turno %1 poi %2: %3")
                                        .arg(ordine[primoPiuVicino ? 0 : 1][0]->nome, ordine[primoPiuVicino ? 0 : 1][1]->nome,
                                             PrimeDiOgniVerso(primoPiuVicino ? d0 : d1).join(QLatin1Char(' ')));
        }
    }
    return esito;
}

void EsitoATurni::stampa(const char *prova, Motore motore) const
{
    std::cout << "[ cifre ] " << prova << ' ' << nomeMotore(motore) << ": prove " << prove << ", riprove " << riprove
              << ", primo-poi " << comePrimoPoi << ", secondo-poi " << comeSecondoPoi << ", solo-primo " << comeSoloPrimo
              << ", anomalie " << anomalie.size()
              << std::endl;
    ::testing::Test::RecordProperty("prove", prove);
    ::testing::Test::RecordProperty("riprove", riprove);
    ::testing::Test::RecordProperty("anomalie", int(anomalie.size()));
}
