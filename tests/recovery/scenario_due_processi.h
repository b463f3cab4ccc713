// Two users at the same moment on one seed's company: now and then a run step becomes two users'
// runs of one family (sales orders, quotes or purchase orders, into the same kind of document),
// mario's on his picks and luigi's on his own picks (which may share orders and lines with
// mario's) or automatic, each in a process of its own, released together on the company itself.
// Whoever comes second to an order the other holds is told it is in use and waits ("Riprova"),
// or, now and then, luigi gives up ("Esci"). What they leave must be what they would have left
// taking turns: the tables equal what mario's run and then luigi's leave, or luigi's and then
// mario's, or (luigi giving up) mario's alone, each turn made beforehand on a copy of the company
// (support/turni_insieme.h: the copies taken before, each turn run when the tables are held to
// it), but for the rows both runs update line by line under no order's lock, a supplier's
// article data and an article's costs, which may be as the two users' writes merged leave them
// (TurnoConScrittureIntrecciate, scenario_costi_ripostati.h: the second may work on an order the
// first has let go while the first still writes those rows for a later one); and then the
// seed's own oracles hold as after any step (nothing of
// either run left, documents within their orders and equal to what the orders hold fulfilled,
// the progressives the recompute's and the reference's). The oracle of what a run was asked for
// does not apply: the second in turn gets what the first left of its pick, not the pick.
//
// Where the seed's steps run whole to compare the engines, the two runs take turns in this
// process, mario's first: two processes at once may end as either turn, and the engines could
// then differ by the order alone.
//
// A seed that fails is replayed with each earlier step of two processes taking turns in this
// process in the order it ended as (ORV_SCENARIO_TURNI, "step:turn" comma-separated, the turn
// "ml" mario then luigi, "lm" luigi then mario, "m" mario alone), so that the replay reaches the
// failing step on the same tables (a step that ended as a turn with those rows merged is
// replayed as the whole turn: the later steps then start from the turn's rows).
#pragma once

#include <QThread>
#include <functional>
#include <memory>

#include "platform/lookup/aiuto_lib.h"
#include "platform/menu/menu_client.h"
#include "scenario_casuale.h"
#include "scenario_costi_ripostati.h"
#include "scenario_risalvataggi_evasi.h"
#include "support/db_prova.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"
#include "support/turni_insieme.h"
#include "support/utenti_insieme.h"

namespace scenario_casuale {

struct DueProcessi {
    bool si = false;              // the step is two users' runs at once
    const FamGen *fam = &kOrdini;
    QString doc;                  // the document made: BV, FV, OV (quotes), BF (purchase orders)
    bool corrisp = false;         // counter sales
    bool secondoManuale = false;  // luigi's run is on his picks too (else automatic)
    bool secondoEsce = false;     // luigi gives up at an order mario holds
    double cambio = 0;            // the rate of USD the runs are given (0: none)
    uint32_t semi[2] = {0, 0};    // the dice of the two users' picks
};

// The draws of step `passo` of seed `seme`, from a die of their own: the step's own die and every
// other step's draw as they would without them, and leaving the dimension out ("due_processi")
// leaves the seed as it was. One run step in twenty or so (a step of two processes costs seconds).
inline DueProcessi DisegnaDueProcessi(uint32_t seme, int passo)
{
    Dado d(seme * 2654435761u + uint32_t(passo) * 40503u + 17u);
    DueProcessi x;
    const bool estratto = d.su(5);
    const int famiglia = d.tra(0, 2);
    x.fam = kFamiglie[famiglia];
    const int tipo = x.fam == &kAcquisti ? 0 : d.tra(1, x.fam == &kPreventivi ? 5 : 4);
    x.corrisp = Dimensione("corrispettivi") && tipo == 4;
    x.doc = tipo == 0 ? QStringLiteral("BF") : tipo == 3 ? QStringLiteral("FV") : tipo == 5 ? QStringLiteral("OV") : QStringLiteral("BV");
    x.secondoManuale = d.su(50);
    x.secondoEsce = d.su(30);
    x.cambio = d.su(85) ? d.tra(110, 140) / 100.0 : 0;
    x.semi[0] = uint32_t(d.tra(0, 1 << 30));
    x.semi[1] = uint32_t(d.tra(0, 1 << 30));
    x.si = Con(estratto, "due_processi") && Dimensione("due_utenti") && Generata(*x.fam);
    return x;
}

// The turn step `passo` is made to take, when ORV_SCENARIO_TURNI names it ("" none: the two
// processes at once).
inline QString TurnoImposto(int passo)
{
    for (const QString &x : qEnvironmentVariable("ORV_SCENARIO_TURNI").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (x.section(QLatin1Char(':'), 0, 0).trimmed().toInt() == passo)
            return x.section(QLatin1Char(':'), 1).trimmed();
    return {};
}

// A question about an order another user's run holds ("Ordini vendita n.rif 2 anno 2024 in uso
// da anna"), which the user answers "Riprova" or "Esci"; the errors that name a holder carry " : ".
inline bool DomandaOrdineInUso(const QString &t)
{
    return (t.startsWith(QStringLiteral("Ordini vendita n.rif ")) || t.startsWith(QStringLiteral("Preventivi n.rif ")) ||
            t.startsWith(QStringLiteral("Acquisti n.rif "))) &&
           t.contains(QStringLiteral(" in uso da ")) && !t.contains(QStringLiteral(" : "));
}

// A document carries what was picked, a receipt what arrived: a run takes the quantity picked
// whole, beyond what is left of the line if so (counting on the order no more than what was
// left), and the line then holds in its documents more than it asks (allowance 4 of
// scenario_casuale.h, which a step of one run records). Two users' picks of one line, both made
// before either run, are kept within what is left of it together, as the goods that leave or
// arrive for one order line are: luigi's pick of each line and level of the family `f` is lowered
// (a return line's raised) to what mario's leaves of it.
inline void PreseNelResto(const QString &c, const FamGen &f)
{
    const QString eva = f.eva().tabEvaDett;
    const QString sql = QStringLiteral(
        "SELECT e.Anno, e.NumRif, e.RigLiv, e.Livello1, e.Livello2, e.QtaDaEva, COALESCE(m.QtaDaEva, 0), CASE WHEN "
        "e.Livello1 = %1 THEN d.Qta - "
        "(CASE WHEN (d.Qta < 0 AND d.QtaEvasa > 0) OR (d.Qta > 0 AND d.QtaEvasa < 0) THEN 0 ELSE COALESCE(d.QtaEvasa, 0) END) ELSE l.Qta - "
        "(CASE WHEN (l.Qta < 0 AND l.QtaEvasa > 0) OR (l.Qta > 0 AND l.QtaEvasa < 0) THEN 0 ELSE COALESCE(l.QtaEvasa, 0) END) END FROM %2 e "
        "INNER JOIN %3 d ON d.Anno = e.Anno AND d.NumRif = e.NumRif AND d.RigLiv = e.RigLiv LEFT JOIN %4 l "
        "ON l.Anno = e.Anno AND l.NumRif = e.NumRif AND l.RigLiv = e.RigLiv AND l.Livello1 = e.Livello1 AND l.Livello2 = "
        "e.Livello2 LEFT JOIN %2 m ON m.Utente = 'mario' AND m.Anno = e.Anno AND m.NumRif = e.NumRif AND "
        "m.RigLiv = e.RigLiv AND m.Livello1 = e.Livello1 AND m.Livello2 = e.Livello2 WHERE e.Utente = 'luigi'")
                            .arg(Testo(QStringLiteral("~ç~")), eva, QLatin1String(f.dett), QLatin1String(f.liv));
    for (const QString &r : RigheQuery(c, sql)) {
        const QStringList x = r.split(QLatin1Char('|'));
        const double luigi = UtilLib.ValDbl(Variant(x[5])), mario = UtilLib.ValDbl(Variant(x[6])),
                     resto = UtilLib.ValDbl(Variant(x[7]));
        const double lasciato = resto - mario;
        const double presa = resto >= 0 ? std::min(luigi, std::max(0.0, lasciato)) : std::max(luigi, std::min(0.0, lasciato));
        if (!StessaCifra(presa, luigi))
            Esegui(c, QStringLiteral("UPDATE %7 SET QtaDaEva = %1 WHERE Utente = 'luigi' AND Anno = %2 AND NumRif = "
                                     "%3 AND RigLiv = %4 AND Livello1 = %5 AND Livello2 = %6")
                          .arg(Num(presa), x[0], x[1], x[2], Testo(x[3]), Testo(x[4]), eva));
    }
}

// The step of `x` on the company `db` (`c`, the program's connection on it); `scegli` makes the user's picks on the program's connection
// (answering what it changed of them, for the step's message), `lancia` one user's run of the family on the connection set
// up (gsNomeConn, AiutoLib), `scollega`/`collega` take the program's connection off the company and
// put it back (the company is copied, and the processes fork, with none open). `insieme` false:
// the two take turns here, mario first. `turno`: in, the turn to take here ("ml", "lm", "m":
// TurnoImposto; "" none); out, the turn the step ended as ("" when it ended as none, or took
// turns). What broke goes to `rotti`; answers what was done.
inline QString PassoDueProcessi(const DatabaseProva &db, const QString &c, const DueProcessi &x, bool insieme,
                                QString &turno, ScriptedMessages &msg,
                                Ditta &ditta, const std::function<QString(Dado &, const QString &)> &scegli,
                                const std::function<void(bool manuale)> &lancia, const std::function<void()> &scollega,
                                const std::function<void()> &collega, QStringList &rotti)
{
    const QString mario = QStringLiteral("mario"), luigi = QStringLiteral("luigi");
    QString cosa = QStringLiteral("insieme: run %1 %2 manuale di mario")
                       .arg(QLatin1String(x.fam->nome), x.corrisp ? QStringLiteral("corrispettivi") : x.doc);
    Dado dm(x.semi[0]);
    cosa += QStringLiteral(" [%1]").arg(scegli(dm, mario));
    if (x.secondoManuale) {
        Dado dl(x.semi[1]);
        cosa += QStringLiteral(" e manuale di luigi [%1]").arg(scegli(dl, luigi));
        PreseNelResto(c, *x.fam);
        cosa += QStringLiteral(" entro quanto resta dopo mario");
    } else {
        cosa += QStringLiteral(" e automatica di luigi");
    }
    if (x.cambio > 0)
        cosa += QStringLiteral(", USD a %1").arg(x.cambio);
    auto *menu = dynamic_cast<MenuFinto *>(menuClientAttuale());
    const QString utente = menu ? menu->utente : mario;
    const QString imposto = !insieme && turno.isEmpty() ? QStringLiteral("ml") : turno;
    turno.clear();
    if (!imposto.isEmpty()) {
        for (const QChar u : imposto) {
            const QString nome = u == QLatin1Char('m') ? mario : luigi;
            if (menu)
                menu->utente = nome;
            lancia(nome == mario || x.secondoManuale);
        }
        if (menu)
            menu->utente = utente;
        return cosa + (insieme ? QStringLiteral(", a turno (%1)").arg(imposto) : QStringLiteral(", a turno"));
    }
    if (x.secondoEsce)
        cosa += QStringLiteral(", luigi esce se mario tiene un ordine");
    ditta.raggiunte.insert(QStringLiteral("due processi insieme (%1)").arg(QLatin1String(x.fam->nome)));
    // One user's run in the user's own process, on the connection it opened: the questions about
    // an order in use answered "Riprova" after a moment, as a user would (the other run is not
    // raced for the processors), or "Esci" by a user who gives up; a message that a record was
    // changed by another user is an anomaly (taking turns, none is).
    const auto utenteInsieme = [&](const QString &nome, bool manuale, bool esce) {
        return UtenteInsieme{nome, [&msg, &lancia, manuale, esce](const QString &conn, RapportoUtente &r) {
                                 AiutoLib = std::make_shared<AiutoLibreria>();
                                 AiutoLib->Inizializza(nullptr, menuClientAttuale(), nullptr, DbConn, conn, DbConn.DbDao(conn),
                                                       glColNormale, glColErrore, QStringLiteral("p"),
                                                       QStringLiteral("dd/mm/yyyy"));
                                 msg.azzera();
                                 msg.senzaRisposte();
                                 msg.mentreMostra = [&msg, esce](const QString &t) {
                                     if (!DomandaOrdineInUso(t) && !t.startsWith(QStringLiteral("Doc. in uso da ")))
                                         return;
                                     if (esce && DomandaOrdineInUso(t))
                                         msg.rispondi({2});
                                     else
                                         QThread::msleep(3);
                                 };
                                 lancia(manuale);
                                 r.operazioni = 1;
                                 for (const QString &t : msg.tuttiITesti()) {
                                     if (DomandaOrdineInUso(t) || t.startsWith(QStringLiteral("Doc. in uso da ")))
                                         ++r.riprove;
                                     else if (t.contains(QStringLiteral("altro utente"), Qt::CaseInsensitive))
                                         r.anomalie << QStringLiteral("messaggio: ") + t;
                                 }
                             }};
    };
    const UtenteInsieme primo = utenteInsieme(mario, true, false);
    const UtenteInsieme secondo = utenteInsieme(luigi, x.secondoManuale, x.secondoEsce);
    scollega();
    const auto torna = qScopeGuard([&] {
        if (menu)
            menu->utente = utente;
        collega();
    });
    // The copies of the turns are taken before the two start on the company.
    TurniAttesi turni(db, primo, secondo, nullptr, x.secondoEsce);
    turni.ripostaCosti(costi_ripostati::CostiDaUnaFusione);
    const EsitoUtentiInsieme esito = UtentiInsieme(db.nomeDb(), {primo, secondo});
    rotti << esito.anomalie;
    const QString dopo = DbConn.Apri(db.nomeDb());
    const QStringList foto = FotoTabelle(dopo);
    DbConn.Chiudi(dopo);
    QString differenza;
    switch (turni.quale(foto, differenza)) {
    case TurniAttesi::Turno::PrimoPoi:
        cosa += QStringLiteral(", come mario poi luigi");
        turno = QStringLiteral("ml");
        break;
    case TurniAttesi::Turno::SecondoPoi:
        cosa += QStringLiteral(", come luigi poi mario");
        turno = QStringLiteral("lm");
        break;
    case TurniAttesi::Turno::SoloPrimo:
        cosa += QStringLiteral(", come mario solo");
        turno = QStringLiteral("m");
        break;
    case TurniAttesi::Turno::Nessuno:
        rotti << differenza;
        break;
    }
    // Not a dimension reached: whether the runs' writes crossed hangs on the processors.
    if (turni.intrecciato)
        cosa += QStringLiteral(" (articoli del fornitore e costi scritti a incrocio)");
    rotti << turni.anomalie;
    if (esito.riprove > 0)
        cosa += QStringLiteral(" (%1 volte in uso)").arg(esito.riprove);
    return cosa;
}

}  // namespace scenario_casuale
