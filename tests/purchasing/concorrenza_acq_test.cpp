// Two users receiving hand-picked purchase orders that they share, each in a process of its own,
// released together again and again: whoever comes second to an order is told it is in use and
// waits ("Riprova"), and then receives what is left of it and no more; each try leaves what the
// two leave taking turns.
#include <gtest/gtest.h>

#include "eva_acq_prova.h"
#include "support/interruzioni.h"
#include "support/turni_insieme.h"

namespace {
namespace concorrenza_acq_test {

class ConcorrenzaAcquisti : public EvaAcqDb {
protected:
    // The question a run asks about an order another user's run holds.
    static bool inUso(const QString &testo)
    {
        return testo.startsWith(QStringLiteral("Acquisti n.rif ")) && testo.contains(QStringLiteral(" in uso da "));
    }

    // One user's run of the user's picks on the user's own connection; the messages a run may show
    // are its end, an order in use (a retry) and an order found fulfilled; any other is an anomaly.
    void riceve(const QString &conn, RapportoUtente &r)
    {
        goRsLock.reset();
        acq::aiuto(conn, &menu);
        scEvaOrdAcq e;
        acq::parametri(e);
        e.obEvasManule = true;
        e.LanciaEvasioneAcqVen();
        if (!e.msErrori.isEmpty())
            r.anomalie << e.msErrori;
        r.operazioni = 1;
        for (const QString &t : messaggi.tuttiITesti()) {
            if (inUso(t))
                ++r.riprove;
            else if (t != QStringLiteral("Elaborazione terminata") && !t.endsWith(QStringLiteral(" Già evaso. ")))
                r.anomalie << QStringLiteral("messaggio: ") + t;
        }
    }
};
ORV_SU_OGNI_MOTORE(ConcorrenzaAcquisti);

// An order line received beyond its quantity, or counted as received beyond what its goods
// receipts hold ("order|line|qta|received|in receipts": a receipt carries the quantity picked,
// which may be above what was left to receive, and the line counts what was left); and the
// ordered quantities differ from the recompute.
QStringList RicevutoDiversoDaEvaso(const QString &conn)
{
    const QString ricevuto = QStringLiteral(
        "(SELECT SUM(x.Qta) FROM MovMagDett x WHERE x.TipoProv = 'A' AND x.AnnoRifProv = d.Anno AND x.NumRifProv = d.NumRif "
        "AND x.RigaRifProv = d.RigLiv)");
    QStringList rotti;
    for (const QString &r :
         RigheQuery(conn, QStringLiteral("SELECT d.NumRif, d.RigLiv, d.Qta, d.QtaEvasa, %1 FROM OrdAcqDett d WHERE d.QtaEvasa > "
                                         "d.Qta + 0.0001 OR d.QtaEvasa > COALESCE(%1, 0) + 0.0001")
                              .arg(ricevuto)))
        rotti << QStringLiteral("riga d'ordine (numero|riga|qta|evasa|ricevuta): ") + r;
    return rotti << ProgressiviDiversiDaRiferimento(conn, true, 2024, 0, 2);
}

// Orders 1 and 2 of 10 pieces each. anna receives 10 of order 1 and 4 of order 2, bruno 6 of
// order 2 and 5 of order 1, none closing a line short: anna then bruno leaves order 1 received
// whole by anna (bruno's run stops at it, found fulfilled) and order 2 at 4; bruno then anna
// leaves both received whole, anna's receipt counting the 5 and the 4 left.
TEST_P(ConcorrenzaAcquisti, HandPicksSharingOrdersAtOnceEndAsTakingTurns)
{
    for (int32_t n : {1, 2}) {
        acq::ordine(nome, n);
        acq::riga(nome, n, 1, "A1", 10, 5);
    }
    acq::ordinatoIniziale(nome);
    const auto scelta = [this](const char *utente, int32_t n, double qta) {
        acq::inserisci(nome, "OrdAcqEvaTest", {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"Selez", "S"}});
        acq::inserisci(nome, "OrdAcqEvaDett",
                       {{"Utente", utente}, {"Anno", int16_t(2024)}, {"NumRif", n}, {"RigLiv", int32_t(1)},
                        {"Livello1", "~ç~"}, {"Livello2", "~ç~"}, {"QtaDaEva", qta}, {"ASaldo", "N"}});
    };
    scelta("anna", 1, 10);
    scelta("anna", 2, 4);
    scelta("bruno", 2, 6);
    scelta("bruno", 1, 5);
    AiutoLib.reset();
    DbConn.Chiudi(nome);
    const auto aMano = [this](const QString &conn, RapportoUtente &r) { riceve(conn, r); };
    EsitoATurni esito = ProvaATurni(*db, {QStringLiteral("anna"), aMano}, {QStringLiteral("bruno"), aMano},
                                    ProveInsieme(3), RicevutoDiversoDaEvaso);
    nome = db->apri();
    gsNomeConn = nome;
    acq::aiuto(nome, &menu);
    esito.stampa("ricevimenti a mano insieme", GetParam());
    EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace concorrenza_acq_test
}  // namespace
