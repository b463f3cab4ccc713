// Random companies and random work on them (scenario_casuale.h), each from a seed, checked by the
// oracles after every step. A failure names the seed and the step, and ends with the line that
// replays it (Replica); ORV_SCENARIO_SEED=N replays seed N alone, ORV_SCENARI=K runs seeds 1 to K
// instead of the fixed ones (scripts/check-all.sh runs many), ORV_SCENARIO_SENZA leaves
// dimensions out (see Dimensione), ORV_SCENARIO_TURNI makes steps of two processes take the
// turns they ended as (scenario_due_processi.h), ORV_SCENARIO_STORIA prints the steps of seeds
// that pass too. In the PostgreSQL instance a sample of the seeds also
// runs on SQLite, its runs stopped at the same writes (scenario_motori.h), and both engines must
// leave the same tables.
//
// Every place where the check holds less than its oracles say, stated once here (each is told
// at length where it is made):
//  - The figures: the four allowances of scenario_casuale.h (the years before's rows held to the
//    reference alone, the fourth decimal, rows the user lowered below what was delivered, picks
//    beyond what is left), and the rules a-c of scenario_anni.h for the other years' rows. On
//    PostgreSQL the recompute runs on the company itself, so that a difference it finds is
//    mended for the next steps (on SQLite it runs on a copy).
//  - The charges of the documents (scenario_spese_documenti.h) are not held on a step whose
//    runs were not all of one user and one way of picking: two processes at once, or another
//    user's run, or a run of the other way, before a recovery.
//  - Two users' runs at once (scenario_due_processi.h): luigi's picks are kept within what
//    mario's leave of each line (PreseNelResto), and the oracle of what a run was asked for does
//    not apply to the step; the tables are held to one of the orders in which the two could have
//    taken turns instead, except the rows both runs update line by line under no order's lock (a
//    supplier's article data, an article's costs: TurnoConScrittureIntrecciate), which may be
//    as the two users' writes merged leave them (each row last written by either, the weighted
//    average within the rounding of the merged postings). Where a seed's steps run whole for the
//    engines' comparison the two take turns in this process, mario first.
//  - The grouping of a run's orders into documents (scenario_raggruppamento.h) is held only
//    after a run of one user, of sales orders or quotes into delivery notes or invoices, not
//    settle-only, not started from an open-ended order, not while other users held orders, not
//    met by another run before its recovery nor started again; only on the documents the step
//    made or wrote into, and only on orders in Euro, neither open-ended nor grouped by contract
//    or by order.
//  - Done or given back (NeFattoNeRestituito): an order the user picked and got nothing of is
//    excused when a message names it by its family and number (OrdiniNominati), and every order
//    of the step is when the run was stopped at a write, was refused for work left interrupted,
//    or showed any message of an order or a document " in uso da " another user (the run gives
//    up there and gives back the rest, which it does not name). With more than one request on
//    the same orders (a run stopped, the user's picks made anew, a run between the crash and the
//    recovery: NeFattoNeRestituitoTra) each order is held to what some of the requests asked of
//    it added up, and, the picks replaced, each line so on its own. An automatic run may leave an
//    order out whole. A settle-only run is held only to closing what it was asked for.
//  - A run refused an order it cannot rate (RifiutatiSenzaCambio) is excused from naming it when
//    the step was stopped or met an order or document in use.
//  - Other users holding orders in their windows (scenario_utenti_con_documenti.h): the recovery
//    of a run stopped then runs whole (it cannot be held to one run whole on a copy, where their
//    windows are not), and a hand-picked run that met their orders need only say it met one in
//    use ("in uso da" and the holder).
//  - A return row a user's save left in part nearer zero than what came back of it
//    (scenario_resi_sotto_il_reso.h) may stay in part ("P") though what came back reaches its
//    quantity, until a run passes it by and closes it.
//  - The year's numbers (scenario_numeri.h) are held to no new gap only on steps of one
//    process: not on a step of two processes at once, nor on one with a run between a crash and
//    its recovery, where someone else numbers meanwhile. A deletion's own gaps are not held.
//  - A document saved from its staging tables and stopped (scenario_salvataggi_appoggio.h) is
//    held to the uninterrupted save, or to the company as it was before its editing when the
//    stop left its lock at "0" (the save not begun: the window throws the staged rows away).
//  - A company that stops managing sizes (scenario_senza_taglie.h) does so only while no open
//    order of the year before carries size levels, and clears the size groups only of articles
//    no stock movement names yet.
//  - Only every fourth seed of the PostgreSQL instance is also run on SQLite and compared.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDate>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "recovery/ambiente_ripristino.h"
#include "recovery/recupero_da_finestra.h"
#include "scenario_casuale.h"
#include "scenario_acquisti_creati.h"
#include "scenario_comprate_una_volta.h"
#include "scenario_cancellazione_evasi.h"
#include "scenario_numeri.h"
#include "scenario_prima_del_recupero.h"
#include "scenario_stop_mirati.h"
#include "scenario_colpi.h"
#include "scenario_due_processi.h"
#include "scenario_resi_oltre.h"
#include "scenario_resi_sotto_il_reso.h"
#include "scenario_risalvataggi_evasi.h"
#include "scenario_salvataggi_appoggio.h"
#include "scenario_scelte_rilanciate.h"
#include "scenario_spese_documenti.h"
#include "scenario_utenti_con_documenti.h"
#include "scenario_interruzioni.h"
#include "scenario_magazzino.h"
#include "scenario_raggruppamento.h"
#include "scenario_motori.h"
#include "scenario_senza_causale.h"
#include "fulfilment/quotes/eva_prev.h"
#include "fulfilment/sales/run_completo.h"
#include "purchasing/eva_acq_prova.h"
#include "startup/avanz_elab.h"

namespace {
namespace scenari_casuali_test {

using namespace scenario_casuale;  // NOLINT: the generator's names, in this source's own namespace

// The date of every run.
const VbDate kDataRun = VbDate::fromYmd(2024, 6, 30);

// Seeds that run in the suite (the PostgreSQL instance compares every fourth of them with SQLite):
// picked by scripts/semi-fissi.sh, which the tests' document tells how to run again, so that
// together they reach every dimension and every run of each family, document and mode; and 142,
// kept by hand: of the seeds reaching a quote recovery after the run let its last quote go with
// charges picked anew, it is one that shows a recovery carrying such a charge into the document;
// 35, kept by hand: a purchase run met before a recovery, which must be refused, not fail on its
// selections; 77 and 116, kept by hand: a company that stops managing sizes with size levels left
// open, its articles keeping their size groups (77) or losing them (116).
const uint32_t kSemiFissi[] = {5,   10,  15,  28,  29,  35,  77,  93,  116, 140, 142, 149, 167, 181, 241,
                               265, 269, 313, 339, 352, 378, 447, 556, 613, 621, 643, 662, 790, 902, 927};

std::vector<uint32_t> Semi()
{
    if (qEnvironmentVariableIsSet("ORV_SCENARIO_SEED"))
        return {uint32_t(qEnvironmentVariableIntValue("ORV_SCENARIO_SEED"))};
    if (qEnvironmentVariableIsSet("ORV_SCENARI")) {
        std::vector<uint32_t> s;
        const int da = qEnvironmentVariableIsSet("ORV_SCENARI_DA") ? qEnvironmentVariableIntValue("ORV_SCENARI_DA") : 1;
        for (int i = 0; i < qEnvironmentVariableIntValue("ORV_SCENARI"); ++i)
            s.push_back(uint32_t(da + i));
        return s;
    }
    return {std::begin(kSemiFissi), std::end(kSemiFissi)};
}

class ScenariCasuali : public AmbienteRipristino {
protected:
    void SetUp() override
    {
        AmbienteRipristino::SetUp();
        if (IsSkipped())
            return;
        // The whole runs' settings, with sizes, counter sales and invoices.
        run_completo::Impostazioni(menu);
        for (const char *p : {"Mag.GesTaglie=S", "Mag.DataInizio=01/01/2024", "Mag.DataFine=31/12/2024",
                              "CauCon.GruppoCliCorr=01", "CauCon.MastroCliCorr=01", "CauCon.ContoCliCorr=0009",
                              "Ditta.RegIvaVen=V", "CauCon.GruppoVen=04", "CauCon.MastroVen=01", "CauCon.ContoVen=0001"}) {
            const QString s = QLatin1String(p);
            menu.impostaParam(s.section(QLatin1Char('='), 0, 0), Variant(s.section(QLatin1Char('='), 1)));
        }
        // Bills of materials in use (a company without kits has none to explode), with the
        // quantities of components rounded to three decimals.
        menu.impostaParam(QStringLiteral("Ditta.InstDiBa"), Variant(QStringLiteral("S")));
        giNumDecQtaArr = 3;
        // The company's codes of the Lira and of the Euro, as the start-up sets them when the
        // company's parameters leave them empty.
        gsCodLira = QStringLiteral("L.");
        gsCodEuro = QStringLiteral("Euro");
        // A run that finds an order in use by the other user gives up on it.
        msg->mentreMostra = [this](const QString &testo) {
            if (testo.contains(QStringLiteral(" in uso da ")))
                msg->rispondi({2});
        };
        m_connFixture = gsNomeConn;
    }
    void TearDown() override
    {
        giNumDecQtaArr = 0;
        gsCodLira.clear();
        gsCodEuro.clear();
        chiudi();
        gsNomeConn = m_connFixture;
        AiutoLib = std::make_shared<AiutoLibreria>();
        AmbienteRipristino::TearDown();
    }

    // A fresh company database on `motore`, the program's connection on it.
    void apri(Motore motore)
    {
        chiudi();
        m_db = std::make_unique<DatabaseProva>(motore);
        collega(*m_db);
    }
    void chiudi()
    {
        scollega();
        m_db.reset();
    }
    // The program's connection on `db`, or none.
    void collega(const DatabaseProva &db)
    {
        m_c = DbConn.Apri(db.nomeDb());
        gsNomeConn = m_c;
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, m_c, DbConn.DbDao(m_c), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    // After an error in a step: the fault hooks off, and the program's connection back when the
    // error came while the step had it closed (a run in a process of its own ended in a way
    // unlooked for), so that the error, not the missing connection, ends the seed.
    void dopoUnErrore()
    {
        if (m_c.isEmpty() && m_db)
            collega(*m_db);
        DbConn.TogliGuasto(m_c);
        DbConn.ImpostaTraccia(m_c, {});
    }
    void scollega()
    {
        if (m_c.isEmpty())
            return;
        if (goRsLock)
            goRsLock->ChiudiTutti();
        goRsLock.reset();
        AiutoLib.reset();
        DbConn.TogliGuasto(m_c);
        DbRs.ChiudiTutti();
        DbConn.Chiudi(m_c);
        m_c.clear();
        gsNomeConn = m_connFixture;
    }
    // The fault set on the program's connection taken off, when it has one: a step that ended
    // between two databases (a child's crash that went wrong) has none, and its own error is
    // what the seed tells.
    // The writes and commits of `esegui` run whole on a copy of the company as it is now (the
    // company itself left as it was): how many points a crash can be drawn from; `foto`, when
    // given, gets every table of the copy afterwards; `nomi`, what each write did
    // (RegistraScritture). What the step showed so far is kept for its oracles.
    long long scrittureSuCopia(const std::function<void()> &esegui, QStringList *foto = nullptr,
                               QStringList *nomi = nullptr)
    {
        m_testiPassati << msg->tuttiITesti();
        scollega();
        // Back on the company however it went: a copy that cannot be made ends the step with its
        // own error, the program's connection where the oracles look.
        std::unique_ptr<DatabaseProva> copia;
        const auto torna = qScopeGuard([&] {
            scollega();
            copia.reset();
            collega(*m_db);
        });
        copia = DatabaseProva::copiaDi(*m_db);
        collega(*copia);
        const std::shared_ptr<QStringList> registro = nomi ? RegistraScritture(m_c) : nullptr;
        const long long prima = DbConn.ScrittureContate(m_c);
        try {
            esegui();
        } catch (const std::exception &) {
            // What it wrote up to its error is counted all the same.
        }
        const long long scritture = DbConn.ScrittureContate(m_c) - prima;
        if (nomi)
            *nomi = *registro;
        if (foto)
            *foto = FotoTabelle(m_c);
        msg->azzera();
        return scritture;
    }

    // A run of the signed-in user on the family's orders (or quotes): into delivery notes,
    // invoices, counter sales or (quotes) sales orders, on the user's pick or automatic; USD
    // orders at the rate given (none: they are refused).
    void run(const FamGen &f, const QString &tipo, bool corrisp, bool manuale, double cambioUsd, bool soloASaldo,
             bool creaAcquisti = false)
    {
        // What the three engines' runs share; each is dated 2024-06-30.
        const auto comuni = [&](auto &e) {
            e.oiAnno = m_annoRun;
            e.otDataEvasione = kDataRun;
            e.obEvasManule = manuale;
            e.obSoloASaldo = soloASaldo;
            if (cambioUsd > 0)
                e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(cambioUsd));
            if (CambioRunYen(cambioUsd) > 0 && Dimensione("valute_senza_decimali"))
                e.ogCambi.Aggiungi(QStringLiteral("JPY"), true, Variant(CambioRunYen(cambioUsd)));
            // Started from one open-ended order: its number alone.
            e.olNumRifDa = e.olNumRifA = m_daAperto;
        };
        RegistraRunSpese(m_spese, menu.utente, f, manuale);
        if (&f == &kOrdini) {
            scEvaOrdVen e;
            comuni(e);
            e.osFattDocOrd = QStringLiteral("OV");
            e.osTipoDocEva = tipo;
            e.obEvACorrisp = corrisp;
            e.LanciaEvasioneOrdVen(false);
        } else if (&f == &kPreventivi) {
            scEvaPrev e;
            comuni(e);
            e.osFattDocPre = QStringLiteral("PV");
            e.osTipoDocEva = tipo;
            e.obEvACorrisp = corrisp;
            // Purchase creation: every line the run takes bought from the article's supplier.
            e.oiCreAcq = creaAcquisti ? m_creazione.modo : 0;
            e.obSuDispon = m_creazione.suDispon;
            e.LanciaEvasionePrev();
        } else {
            // Goods received with the supplier's note B 77 of the day before.
            scEvaOrdAcq e;
            acq::parametri(e);
            comuni(e);
            e.ovDocEvaDat = Variant(VbDate::fromYmd(2024, 6, 29));
            e.LanciaEvasioneAcqVen();
        }
        goRsLock.reset();
    }

    // The recovery of a run of family `fam` stopped at a write, as the user makes it through the
    // recovery window, after what `x` drew: the user's picks made anew, a run of the family by the
    // same user or by the other one (on the same target: `doc`, `corrisp`, `cambio`), the recovery
    // itself stopped once at a write drawn over all of its own (counted on a copy, where it runs
    // whole) and then run again whole, to leave every table as on the copy. Answers what broke;
    // `cosa` gets what was done.
    QStringList riprendi(const FamGen &fam, const Interruzione &x, const QString &doc, bool corrisp, double cambio,
                         Ditta &ditta, QString &cosa)
    {
        QStringList rotti;
        const QString utente = menu.utente;
        cosa += SpeseRifatte(m_c, x.semeScelte, utente, fam, m_spese, ditta.raggiunte, m_lasciato);
        if (x.scelteCambiate) {
            Dado dado(x.semeScelte);
            cosa += QStringLiteral(", scelte rifatte [%1]").arg(sceltaACaso(dado, utente, fam));
            if (m_bucoAcquisti)
                cosa += TogliScelteDelFornitoreVuoto(m_c, utente, ditta.raggiunte);
            if (&fam == &kPreventivi)
                cosa += TogliScelteDelleRigheComprate(m_c, x.semeScelte, utente, ditta.raggiunte);
            m_altreRichieste.push_back(RichiestaManuale(m_c, utente, fam));
            cosa += ScelteSenzaResto(m_c, m_colpi, utente, fam, ditta.raggiunte);
            m_perRiga = true;
            ditta.raggiunte.insert(
                QStringLiteral("scelte rifatte prima del recupero (%1)").arg(QLatin1String(fam.nome)));
        }
        if (x.runTra) {
            menu.utente = !x.runTraAltroUtente ? utente
                          : utente == QLatin1String("mario") ? QStringLiteral("luigi")
                                                              : QStringLiteral("mario");
            Dado dado(x.semeRunTra);
            cosa += QStringLiteral(", poi run %1 di %2")
                        .arg(x.runTraManuale ? QStringLiteral("manuale") : QStringLiteral("automatica"), menu.utente);
            if (x.runTraManuale) {
                cosa += QStringLiteral(" [%1]").arg(sceltaACaso(dado, menu.utente, fam));
                m_altreRichieste.push_back(RichiestaManuale(m_c, menu.utente, fam));
                cosa += ScelteSenzaResto(m_c, m_colpi, menu.utente, fam, ditta.raggiunte);
                m_perRiga = m_perRiga || menu.utente == utente;
            } else {
                m_altreRichieste.push_back(RichiestaAutomatica(m_c, fam));
            }
            // What that run cannot rate is refused as the stopped run's is.
            m_senzaCambio.insert(OrdiniSenzaCambio(m_c, fam, cambio, !x.runTraManuale, kDataRun));
            const qsizetype mostrati = msg->tuttiITesti().size();
            run(fam, doc, corrisp, x.runTraManuale, cambio, false);
            rotti << RunPrimaDelRecuperoNonIntero(msg->tuttiITesti().mid(mostrati), fam);
            ditta.raggiunte.insert((menu.utente == utente ? QStringLiteral("run dello stesso utente prima del recupero (%1)")
                                                          : QStringLiteral("run dell'altro utente prima del recupero (%1)"))
                                       .arg(QLatin1String(fam.nome)));
            menu.utente = utente;
        }
        rotti << runAltroAnno(fam, x, doc, corrisp, cambio, ditta, cosa);
        rotti << recuperaDallaFinestra(fam, x, ditta, cosa);
        return rotti;
    }

    // Now and then, while the stopped run's user has its work to recover, a run of that user on
    // the family whose documents are of another year: refused, nothing written
    // (scenario_prima_del_recupero.h). Its messages are its own oracle's alone: the step's
    // oracles do not take its refusal for the step's. Answers what broke.
    QStringList runAltroAnno(const FamGen &fam, const Interruzione &x, const QString &doc, bool corrisp, double cambio,
                             Ditta &ditta, QString &cosa)
    {
        const RunAltroAnno a = RunAltroAnnoACaso(x.semeRunTra);
        if (!a.si || !LavoroDaRecuperare(m_c, menu.utente, fam))
            return {};
        cosa += QStringLiteral(", poi run automatica dell'anno %1 di %2").arg(a.anno).arg(menu.utente);
        ditta.raggiunte.insert(QStringLiteral("run di un altro anno prima del recupero (%1)").arg(QLatin1String(fam.nome)));
        m_testiPassati << msg->tuttiITesti();
        msg->azzera();
        const QStringList prima = FotoTabelle(m_c);
        // Refused, it is no run of the step's for the charges' oracle either.
        const auto runSpese = m_spese.run;
        m_annoRun = a.anno;
        const auto torna = qScopeGuard([&] {
            m_annoRun = kAnnoLavoro;
            m_spese.run = runSpese;
        });
        run(fam, doc, corrisp, false, cambio, false);
        const QStringList rotti = RunAltroAnnoNonRifiutato(msg->tuttiITesti(), prima, FotoTabelle(m_c), fam, a.anno);
        msg->azzera();
        return rotti;
    }

    // The recovery through the family's window as the user makes it, after what `x` drew: stopped
    // once at a write drawn over all of its own (counted on a copy, where it runs whole) and then
    // run again whole, to leave every table as on the copy; or run whole. Answers what broke;
    // `cosa` gets what was done.
    QStringList recuperaDallaFinestra(const FamGen &fam, const Interruzione &x, Ditta &ditta, QString &cosa)
    {
        QStringList rotti;
        const Famiglia famiglia = FamigliaDiRipristino(fam);
        QStringList rimaste;
        const auto recupera = [&] {
            rimaste = RecuperaDaFinestra(famiglia);
            goRsLock.reset();
        };
        if (x.recuperoInterrotto) {
            QStringList intero;
            const long long scritture = scrittureSuCopia(recupera, &intero);
            const int k = ScritturaInChiusura(m_colpi, scritture, scritture > 0 ? int(1 + x.millesimoRecupero * scritture / 1000) : 0,
                                              ditta.raggiunte, "recupero");
            cosa += QStringLiteral(", il recupero %1 alla scrittura %2 di %3")
                        .arg(x.recuperoUscita ? QStringLiteral("col processo terminato") : QStringLiteral("fermato"))
                        .arg(k)
                        .arg(scritture);
            if (k && x.recuperoUscita) {
                scollega();
                FinitoInUnFiglio([&] { collega(*m_db); return m_c; }, k, recupera);
                collega(*m_db);
            } else if (k) {
                DbConn.ImpostaGuasto(m_c, k);
                try {
                    recupera();
                } catch (const VbError &) {
                    // What the recovery stopped so left is what the next one meets.
                }
                DbConn.TogliGuasto(m_c);
            }
            if (k)
                ditta.raggiunte.insert(QStringLiteral("recupero interrotto (%1)").arg(QLatin1String(fam.nome)));
            recupera();
            const QStringList diverse = RigheDiverse(FotoTabelle(m_c), intero);
            if (!diverse.isEmpty())
                rotti << QStringLiteral("il recupero interrotto e ripreso non lascia le tabelle del recupero intero: ") +
                             diverse.mid(0, 12).join(QStringLiteral("; "));
        } else {
            recupera();
        }
        cosa += QStringLiteral(" e ripresa dalla finestra");
        if (!rimaste.isEmpty())
            rotti << QStringLiteral("il recupero lascia: ") + rimaste.join(QStringLiteral("; "));
        return rotti;
    }

    // A document saved from its staging tables after the step's own work, whole, stopped at a
    // write, or found left behind at "B" or "8", then recovered through its window
    // (scenario_salvataggi_appoggio.h). Answers what broke; `cosa` gets what was done.
    QStringList salvaDaAppoggio(uint32_t seme, int passo, Ditta &ditta, QString &cosa)
    {
        const SalvataggioAppoggio s = SalvataggioAppoggioACaso(seme, passo);
        if (!s.si)
            return {};
        const FamGen &fam = *s.fam;
        const ConfigRipristino &cfg = configRipristino(FamigliaDiRipristino(fam));
        const QStringList documenti = DocumentiDaSalvare(m_c, fam);
        if (documenti.isEmpty())
            return {};
        const QStringList x = documenti[s.quale % documenti.size()].split(QLatin1Char('|'));
        const int16_t anno = int16_t(x[0].toInt());
        const int32_t num = x[1].toInt();
        const QStringList primaDellaModifica = FotoTabelle(m_c);
        cosa += QStringLiteral(", poi %1 %2/%3 salvato dall'appoggio %4 (%5)")
                    .arg(QLatin1String(fam.nome), x[0], x[1],
                         s.conImpegni ? QStringLiteral("con gli impegni") : QStringLiteral("per copia"),
                         ModificaInAppoggio(m_c, cfg, s, x[0], x[1], menu.utente));
        ditta.raggiunte.insert(QStringLiteral("salvataggio dall'appoggio %1 (%2)")
                                   .arg(s.conImpegni ? QStringLiteral("con gli impegni") : QStringLiteral("per copia"),
                                        QLatin1String(fam.nome)));
        const auto salva = [&] { SalvaDallAppoggio(fam, anno, num, s.conImpegni); };
        // The uninterrupted save, on a copy.
        QStringList intero, nomi;
        const long long scritture = scrittureSuCopia(salva, &intero, &nomi);
        if (s.lasciato != SalvataggioLasciato::Nessuno) {
            SalvataggioLasciatoA(m_c, cfg, s, anno, num);
            cosa += QStringLiteral(", lasciato a \"%1\"").arg(QLatin1String(NomeLasciato(s.lasciato)));
            ditta.raggiunte.insert(QStringLiteral("lock lasciato a %1 (%2)").arg(QLatin1String(NomeLasciato(s.lasciato)), QLatin1String(fam.nome)));
        } else if (s.fermato) {
            const long long contate = m_perNome ? ScrittureDiDati(nomi) : scritture;
            int guasto = contate > 0 ? int(1 + s.millesimo * contate / 1000) : 0;
            if (s.mirato)
                guasto = StopDopoUnaFase(nomi, m_perNome, s.quale, s.scarto, guasto);
            const ScritturaNominata nominata = m_perNome ? ScritturaAllaVolta(nomi, guasto) : ScritturaNominata();
            cosa += QStringLiteral(", %1 alla scrittura %2 di %3%4")
                        .arg(s.recupero.uscita ? QStringLiteral("processo terminato") : QStringLiteral("fermato"))
                        .arg(guasto)
                        .arg(scritture)
                        .arg(m_perNome ? QStringLiteral(" (") + nominata.descrizione() + QLatin1Char(')') : QString());
            ditta.raggiunte.insert(QStringLiteral("salvataggio dall'appoggio fermato%1 (%2)")
                                       .arg(s.mirato ? QStringLiteral(" dopo una fase") : QString(), QLatin1String(fam.nome)));
            if (guasto && s.recupero.uscita) {
                scollega();
                FinitoInUnFiglio([&] {
                    collega(*m_db);
                    if (m_perNome)
                        GuastoAllaScrittura(m_c, nominata, TipoGuasto::Uscita);
                    return m_c;
                }, m_perNome ? std::numeric_limits<int>::max() : guasto, salva);
                collega(*m_db);
            } else if (guasto) {
                if (m_perNome)
                    GuastoAllaScrittura(m_c, nominata, TipoGuasto::Errore);
                else
                    DbConn.ImpostaGuasto(m_c, guasto);
                try {
                    salva();
                } catch (const VbError &) {
                    // What the stopped save left is what the recovery meets.
                }
                DbConn.TogliGuasto(m_c);
                DbConn.ImpostaTraccia(m_c, {});
            }
        } else {
            salva();
        }
        QStringList rotti;
        const QStringList fase = RigheQuery(m_c, QStringLiteral("SELECT Stato FROM LockGest WHERE Tipo = %1 AND Anno = %2 AND "
                                                                "NumReg = %3")
                                                     .arg(Testo(cfg.tipoLock))
                                                     .arg(anno)
                                                     .arg(num));
        if (!fase.isEmpty()) {
            cosa += QStringLiteral(", trovato a \"%1\"").arg(fase.front());
            rotti << recuperaDallaFinestra(fam, s.recupero, ditta, cosa);
        }
        // As the uninterrupted save leaves it; or, found not begun, as before the editing.
        const QStringList ora = FotoTabelle(m_c);
        const QStringList diverse = RigheDiverse(ora, intero);
        if (!diverse.isEmpty() && !(fase == QStringList{QStringLiteral("0")} && RigheDiverse(ora, primaDellaModifica).isEmpty()))
            rotti << QStringLiteral("il salvataggio dall'appoggio ripreso non lascia le tabelle del salvataggio intero: ") +
                         diverse.mid(0, 12).join(QStringLiteral("; "));
        return rotti;
    }

    // An order (or quote) not yet fulfilled in any part saved again with one line's quantity
    // changed (a line made from a quote keeps the quote's quantity): its commitments taken off, the line changed, its commitments posted again.
    QString risalvaOrdine(Dado &d, const FamGen &f)
    {
        const QStringList righe = RigheQuery(
            m_c, QStringLiteral("SELECT d.Anno, d.NumRif, d.RigLiv, d.Qta FROM %1 d INNER JOIN %2 t ON t.Anno = d.Anno AND "
                                "t.NumRif = d.NumRif WHERE d.TipoRiga = 'A' AND t.Stato IS NULL AND COALESCE(d.TipoProv, '') = '' "
                                "AND NOT EXISTS (SELECT 1 "
                                "FROM %1 x WHERE x.Anno = d.Anno AND x.NumRif = d.NumRif AND x.QtaEvasa <> 0) AND NOT "
                                "EXISTS (SELECT 1 FROM %3 l WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = "
                                "d.RigLiv) ORDER BY d.Anno, d.NumRif, d.RigLiv")
                     .arg(QLatin1String(f.dett), QLatin1String(f.tes), QLatin1String(f.liv)));
        if (righe.isEmpty())
            return QStringLiteral("nessun %1 da salvare di nuovo").arg(QLatin1String(f.nome));
        const QStringList x = righe[d.tra(0, int(righe.size()) - 1)].split(QLatin1Char('|'));
        const int16_t anno = int16_t(x[0].toInt());
        const int32_t num = x[1].toInt();
        const double qta = d.tra(1, 15);
        if (f.posta)
            Posta(anno, num, f, true);
        QuantitaDellaRiga(m_c, f, QLatin1String(f.dett), x[0], x[1], x[2], qta);
        if (f.posta)
            Posta(anno, num, f);
        return QStringLiteral("%1 %2/%3 salvato di nuovo, riga %4 da %5 a %6")
            .arg(QLatin1String(f.nome), x[0], x[1], x[2], x[3])
            .arg(qta);
    }

    // Sales orders half the time, quotes and purchase orders a quarter each (those generated).
    static const FamGen &famigliaACaso(Dado &d)
    {
        const int x = d.tra(1, 4);
        if (x == 3 && Dimensione("preventivi"))
            return kPreventivi;
        if (x == 4 && Dimensione("acquisti"))
            return kAcquisti;
        return kOrdini;
    }

    // The user's pick: everything open, then some picks lowered (to be closed or not) and some
    // taken out. Answers the changes, for the message.
    QString sceltaACaso(Dado &d, const QString &utente, const FamGen &fam)
    {
        const QString tab = fam.eva().tabEvaDett;
        ScegliAperti(m_c, utente, fam.eva(), TaglieGestite());
        QStringList cambi;
        const QStringList righe = RigheQuery(
            m_c, QStringLiteral("SELECT Anno, NumRif, RigLiv, Livello1, Livello2, QtaDaEva FROM %2 WHERE "
                                "Utente = %1 ORDER BY Anno, NumRif, RigLiv, Livello1, Livello2")
                     .arg(Testo(utente), tab));
        for (const QString &r : righe) {
            const QStringList f = r.split(QLatin1Char('|'));
            const QString dove = QStringLiteral(" WHERE Utente = %1 AND Anno = %2 AND NumRif = %3 AND RigLiv = %4 AND "
                                                "Livello1 = %5 AND Livello2 = %6")
                                     .arg(Testo(utente), f[0], f[1], f[2], Testo(f[3]), Testo(f[4]));
            const int quale = d.tra(1, 100);
            if (quale <= 15) {
                Esegui(m_c, QStringLiteral("DELETE FROM ") + tab + dove);
                cambi << QStringLiteral("%1/%2/%3 %4 tolta").arg(f[0], f[1], f[2], f[3]);
            } else if (quale <= 45) {
                const double resta = UtilLib.ValDbl(Variant(f[5]));
                // A return line's pick is at or below zero, not beyond the line.
                const double qta = resta > 0 ? d.tra(0, int(resta)) : resta < 0 ? -d.tra(0, int(-resta)) : 0;
                const bool saldo = d.su(40);
                Esegui(m_c, QStringLiteral("UPDATE %3 SET QtaDaEva = %1, ASaldo = '%2'")
                                    .arg(Num(qta), saldo ? QStringLiteral("S") : QStringLiteral("N"), tab) +
                                dove);
                cambi << QStringLiteral("%1/%2/%3 %4 %5%6").arg(f[0], f[1], f[2], f[3]).arg(qta).arg(saldo ? QStringLiteral(" a saldo") : QString());
            }
        }
        return cambi.join(QStringLiteral(", "));
    }

    // What the documents hold of each order row, net of what the check leaves out (the
    // reference's count of what was fulfilled).
    QHash<QString, double> evaso() const { return ConsegnatoDalLato(AlNetto(Consegnato(m_c), m_ereditato), m_attraversate); }

    // The progressives against what the recompute makes of the same rows. On SQLite it runs on a
    // copy of the company (a file copy, cheap), so that the company keeps what the steps posted and
    // a difference stays visible to the next steps; on PostgreSQL, where a copy is a database of
    // its own and would lengthen the suite by half, on the company itself, which from then on
    // holds the recomputed figures (the same when the check passes).
    QStringList ricalcoloSuCopia()
    {
        AvanzElab avanz;
        if (m_db->motore() != Motore::Sqlite)
            return ProgressiviDiversiDalRicalcolo(m_c, avanz);
        scollega();
        std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(*m_db);
        collega(*copia);
        const auto torna = qScopeGuard([&] {
            scollega();
            copia.reset();
            collega(*m_db);
        });
        return ProgressiviDiversiDalRicalcolo(m_c, avanz);
    }

    // The oracles after a step; `prima`, the documents before it; a run's request, whether it was
    // settle-only and whether it was stopped at a write and recovered.
    QStringList oracoli(const QHash<QString, QStringList> &prima, const QHash<QString, double> &consegnatoPrima,
                        const Richiesta *richiesta, bool manuale = false, bool soloASaldo = false,
                        bool interrotta = false)
    {
        QStringList rotti = TabelleCoordinamentoNonVuote(m_c);
        rotti << SegniRimasti(m_c);
        rotti << MovimentiVuoti(m_c);
        // Kept for the next step, which starts from what this one left.
        m_grezzo = Consegnato(m_c);
        const QHash<QString, double> consegnato = AlNetto(m_grezzo, m_ereditato);
        rotti << OltreLOrdine(m_c, ConsegnatoDalLato(consegnato, m_attraversate), m_abbassate);
        if (richiesta && !m_altreRichieste.empty()) {
            std::vector<const Richiesta *> tutte{richiesta};
            for (const Richiesta &r : m_altreRichieste)
                tutte.push_back(&r);
            rotti << NeFattoNeRestituitoTra(tutte, consegnatoPrima, consegnato, m_perRiga);
        } else if (richiesta) {
            const QSet<QString> chiuse = soloASaldo ? RigheChiuse(m_c) : QSet<QString>();
            rotti << NeFattoNeRestituito(*richiesta, consegnatoPrima, consegnato,
                                         {m_testiPassati + msg->tuttiITesti(), manuale, interrotta, soloASaldo ? &chiuse : nullptr});
        }
        if (richiesta) {
            rotti << RifiutatiSenzaCambio(*richiesta, m_senzaCambio, consegnatoPrima, consegnato,
                                          m_testiPassati + msg->tuttiITesti(), manuale, interrotta);
        }
        rotti << RigheFuoriRegola(m_c);
        rotti << DocumentiFuoriConto(m_c);
        rotti << PrezziDiAcquistoDiversi(m_c);
        rotti << AcquistiCreatiFuoriRegola(m_c, m_righeCreate, m_creazione.modo);
        rotti << ComprateSenzaEvaso(m_c, m_righeCreate, m_evasoPreventivi);
        rotti << EvasoDiversoDaiDocumenti(m_c, consegnato, m_attraversate);
        rotti << RigheOltreODiverseDalloStato(m_c, ConsegnatoDalLato(consegnato, m_attraversate), m_abbassate, m_attraversate,
                                              m_inParte);
        const QHash<QString, QStringList> documenti = FotoDocumentiEOrdiniDaPreventivi(m_c);
        rotti << DocumentiToccati(m_ordiniCancellati ? SenzaOrdiniCancellati(prima, documenti) : prima, documenti);
        rotti << MagazzinoDiversoDaiMovimenti(m_c);
        rotti << ricalcoloSuCopia();
        rotti << ProgressiviDiversiDalRiferimento(m_c, ConsegnatoDalLato(consegnato, m_attraversate));
        return rotti;
    }

    // How to replay a failing seed: the seed, the dimensions left out, the turns its earlier
    // steps of two processes ended as (its failing step runs at once again), the engine (a run
    // of SQLite stopped at writes named by what they do is the PostgreSQL instance's comparison).
    QString Replica(uint32_t seme, Motore motore, const QStringList &turni) const
    {
        QString r = QStringLiteral("per ripeterlo: ORV_SCENARIO_SEED=%1").arg(seme);
        if (!DimensioniSenza().isEmpty())
            r += QStringLiteral(" ORV_SCENARIO_SENZA=") + DimensioniSenza().join(QLatin1Char(','));
        if (!turni.isEmpty())
            r += QStringLiteral(" ORV_SCENARIO_TURNI=") + turni.join(QLatin1Char(','));
        const bool pg = motore == Motore::Postgres || m_perNome;
        r += QStringLiteral(" build/tests/recovery/recovery_tests --gtest_filter='*ScenariCasuali.EveryStep*/%1'")
                 .arg(pg ? QStringLiteral("Postgres") : QStringLiteral("Sqlite"));
        if (pg)
            r += QStringLiteral(" (sotto pg_virtualenv)");
        return r;
    }

    // The scenario of seed `seme` on a fresh company of `motore`; what broke, as "step: what"
    // lines (empty when every oracle held); `foto`, when given, gets every table at the end.
    // `perNome`: a run is stopped at a write named by what it does (scenario_motori.h), as it
    // always is on PostgreSQL, so that a seed stops its runs at the same points on both engines;
    // else at the write at its place in the engine's own count.
    QStringList scenario(Motore motore, uint32_t seme, QStringList *foto = nullptr, bool perNome = false)
    {
        m_perNome = perNome || motore == Motore::Postgres;
        apri(motore);
        msg->azzera();
        m_ereditato.clear();
        m_abbassate.clear();
        m_attraversate.clear();
        m_inParte.clear();
        TaglieAccese(menu);
        Dado dadoSeme(seme);
        QStringList storia;
        Ditta ditta;
        int passo = 0;
        const auto raggiunte = [&] {
            QStringList r(ditta.raggiunte.begin(), ditta.raggiunte.end());
            r.sort();
            return QStringLiteral("dimensioni raggiunte: ") + r.join(QStringLiteral(", "));
        };
        // The turns the seed's steps of two processes at once ended as ("step:turn"), for its replay.
        QStringList turni;
        const auto fallito = [&](const QStringList &rotti) {
            return QStringList{QStringLiteral("seme %1 (ORV_SCENARIO_SEED=%1), passo %2, %3:").arg(seme).arg(passo).arg(nomeMotore(motore).c_str())}
                   << rotti << QStringLiteral("passi:") << storia << raggiunte() << Replica(seme, motore, turni);
        };
        try {
            ditta = NuovaDitta(m_c, dadoSeme);
        } catch (const std::exception &e) {
            return fallito({QStringLiteral("ditta non creata: ") + QString::fromUtf8(e.what())});
        }
        storia << ditta.descrizione;
        try {
            m_testate = Testate(m_c);
            m_annoPrima = FotoAltriAnni(m_c, evaso());
            m_riferimento = ProgressiviDiRiferimento(m_c, evaso());
            QStringList rotti = AltriAnniDiversi(m_annoPrima, {}, false);
            rotti << oracoli({}, {}, nullptr);
            if (!rotti.isEmpty())
                return fallito(rotti);
        } catch (const std::exception &e) {
            return fallito({QStringLiteral("eccezione negli oracoli: ") + QString::fromUtf8(e.what())});
        }
        const QString utenti[] = {QStringLiteral("mario"), QStringLiteral("luigi")};
        const int passi = dadoSeme.tra(4, 9);
        // The company stops managing sizes at one step now and then (scenario_senza_taglie.h).
        const SpegnimentoTaglie spegnimento = SpegnimentoACaso(seme, passi);
        m_operazioni = {passi};
        QString cosa;
        // Every exception, of the program or not, ends the seed with its step and the steps
        // before it.
        try {
            for (passo = 1; passo <= passi; ++passo) {
                const QHash<QString, QStringList> documenti = FotoDocumentiEOrdiniDaPreventivi(m_c);
                m_righeCreate = RigheDaPreventivi(m_c);
                m_evasoPreventivi = EvasoDeiPreventivi(m_c);
                m_spese = FotografaSpese(m_c);
                m_ordiniCancellati = false;
                m_raggruppa = nullptr;
                m_bucoAcquisti = false;
                m_lasciato = false;
                // What the step before left (its oracles read it).
                const QSet<QString> testate = m_testate;
                const QHash<QString, double> grezzo = m_grezzo;
                const QHash<QString, double> consegnato = AlNetto(grezzo, m_ereditato);
                const AltriAnni annoPrima = m_annoPrima;
                bool apertiCancellati = false;
                // The numbers the step starts from, and whether someone else numbers meanwhile
                // (scenario_numeri.h).
                const NumeriDocumenti numeriPrima = FotoNumeri(m_c);
                bool altriNumerano = false;
                std::optional<Richiesta> richiesta;
                std::vector<SceltaOltre> oltre;
                // What the oracle of done-or-given-back reads of a run: picked by hand, settle-only,
                // really stopped at a write (a point past the run's last write stops nothing).
                bool manuale = false, soloASaldo = false, fermata = false;
                cosa.clear();
                m_senzaCambio.clear();
                QStringList rotti;
                msg->azzera();
                m_testiPassati.clear();
                m_altreRichieste.clear();
                m_perRiga = false;
                // Each step draws from a die of its own, so that the draws a step makes as the
                // company's rows call for (a pick per open line, levels per size-managed article)
                // leave every later step's draws as they were: a seed with a dimension left out
                // is the same sequence of steps.
                Dado d = dadoSeme.figlio();
                m_colpi = DadoDeiColpi(seme, passo);
                const int op = d.tra(1, 100);
                UtentiConDocumenti altri;
                const int utente = d.tra(0, 1);
                m_operazioni.push_back(op * 2 + utente);
                menu.utente = utenti[Dimensione("due_utenti") ? utente : 0];
                if (menu.utente != utenti[0])
                    ditta.raggiunte.insert(QStringLiteral("due utenti"));
                // Each step starts from the program's own tables of sales orders, as a window opened
                // afresh does (the quotes' recovery window sets its family's).
                ImpostaTabelleOrdiniVendita();
                try {
                    if (spegnimento.si && passo == spegnimento.passo && TaglieSpegnibili(m_c)) {
                        cosa = QStringLiteral("%1: ").arg(menu.utente) + SpegniTaglie(m_c, menu, spegnimento, ditta.raggiunte);
                    } else if (const DueProcessi due = DisegnaDueProcessi(seme, passo); op <= 60 && due.si) {
                        m_daAperto = 0;
                        altriNumerano = true;
                        QString turno = TurnoImposto(passo);
                        const auto registra = qScopeGuard([&] {
                            if (!turno.isEmpty())
                                turni << QStringLiteral("%1:%2").arg(passo).arg(turno);
                        });
                        cosa = PassoDueProcessi(
                            *m_db, m_c, due, /*insieme=*/foto == nullptr, turno, *msg, ditta, [&](Dado &dd, const QString &u) { return sceltaACaso(dd, u, *due.fam); },
                            [&](bool man) { run(*due.fam, due.doc, due.corrisp, man, due.cambio, false); }, [&] { scollega(); },
                            [&] { collega(*m_db); }, rotti);
                    } else if (op <= 60) {
                        const FamGen &fam = famigliaACaso(d);
                        // Now and then a user first saves a return row of another family nearer
                        // zero than what came back of it (scenario_resi_sotto_il_reso.h).
                        const QString sottoIlReso = ResoSalvatoSottoIlReso(m_c, DadoResoSottoIlReso(seme, passo), ditta, fam,
                                                                           m_abbassate, m_attraversate, m_inParte);
                        // Orders into notes, invoices or counter sales; quotes into these or into orders;
                        // purchase orders into goods receipts.
                        const int tipo = VersoOrdiniDaPreventivoAperto(
                            m_c, seme, passo, fam, &fam == &kAcquisti ? 0 : d.tra(1, &fam == &kPreventivi ? 5 : 4));
                        const bool corrisp = Dimensione("corrispettivi") && tipo == 4;
                        const QString doc = tipo == 0   ? QStringLiteral("BF")
                                            : tipo == 3 ? QStringLiteral("FV")
                                            : tipo == 5 ? QStringLiteral("OV")
                                                        : QStringLiteral("BV");
                        manuale = d.su(50);
                        const double cambio = d.su(85) ? d.tra(110, 140) / 100.0 : 0;
                        // Where the run stops: a point drawn over all its writes (counted on a copy of
                        // the company, on PostgreSQL a database made from it as a template), as a
                        // thousandth of them.
                        const bool estratta = d.su(35);
                        int millesimo = estratta ? d.tra(0, 999) : 0;
                        // Settle-only: the run closes what it fulfils.
                        soloASaldo = Con(d.su(15), "solo_a_saldo");
                        // Now and then a hand-picked quote run creating purchase orders, stopped
                        // (scenario_stop_mirati.h).
                        const CreazioneFermata creazioneFermata = CreazioneFermataACaso(m_c, seme, passo, fam, manuale, soloASaldo);
                        const bool interrotta = Con(estratta, "interruzioni") || creazioneFermata.si;
                        if (creazioneFermata.si && !estratta)
                            millesimo = creazioneFermata.millesimo;
                        const bool acquistiEstratti = d.su(35);
                        const bool creaAcquisti =
                            &fam == &kPreventivi && (Con(acquistiEstratti, "crea_acquisti") || creazioneFermata.si);
                        // Two other users holding an order each in their order windows.
                        const bool tenuti = Con(d.su(20), "utenti_con_documenti") && !creazioneFermata.si;
                        Interruzione x = estratta ? DisegnaInterruzione(d, manuale, soloASaldo)
                                         : creazioneFermata.si ? creazioneFermata.x
                                                               : Interruzione();
                        m_creazione = CreazioneACaso(d, creaAcquisti, ditta);
                        if (creazioneFermata.si && creazioneFermata.ogniRiga) {
                            m_creazione.modo = 1;
                            ditta.raggiunte.insert(QStringLiteral("ordini fornitore creati modo 1"));
                        }
                        m_daAperto = RunDaAperto(m_c, d, fam);
                        const QString senzaMerce = OrdineSenzaMerce(m_c, seme, passo, ditta, fam, corrisp, interrotta, manuale,
                                                                    soloASaldo, m_daAperto != 0, ditta.raggiunte);
                        cosa = QStringLiteral("%1: run %2 %3 %4%5%6")
                                   .arg(menu.utente, QLatin1String(fam.nome), corrisp ? QStringLiteral("corrispettivi") : doc,
                                        manuale ? QStringLiteral("manuale") : QStringLiteral("automatica"),
                                        QString(soloASaldo ? QStringLiteral(" solo a saldo") : QString()) +
                                            (creaAcquisti ? QStringLiteral(" con ordini fornitore") + m_creazione.descrizione() : QString()),
                                        cambio > 0 ? QStringLiteral(" USD a %1").arg(cambio) : QString()) +
                               sottoIlReso;
                        cosa += senzaMerce;
                        ditta.raggiunte.insert(QStringLiteral("run %1 %2 %3")
                                                   .arg(QLatin1String(fam.nome), corrisp ? QStringLiteral("corrispettivi") : doc,
                                                        manuale ? QStringLiteral("manuale") : QStringLiteral("automatica")));
                        if (soloASaldo)
                            ditta.raggiunte.insert(QStringLiteral("solo a saldo"));
                        if (creaAcquisti)
                            ditta.raggiunte.insert(QStringLiteral("ordini fornitore creati"));
                        // Now and then a hand-picked run started again once it ended (scenario_scelte_rilanciate.h).
                        const bool rilancio = RilancioEstratto(seme, passo, manuale && !interrotta && !soloASaldo && !tenuti && !m_daAperto);
                        if (manuale) {
                            const QString scelte = sceltaACaso(d, menu.utente, fam);
                            // A creation made to be stopped buys every line open: the user picks
                            // them all (the draws of the picks made all the same).
                            if (creazioneFermata.si)
                                ScegliAperti(m_c, menu.utente, fam.eva());
                            cosa += QStringLiteral(" [%1]").arg(creazioneFermata.si ? QStringLiteral("tutto l'aperto") : scelte);
                            if (rilancio)
                                cosa += LivelliInParte(m_c, menu.utente, fam);
                            richiesta = RichiestaManuale(m_c, menu.utente, fam);
                            cosa += ScelteSenzaResto(m_c, m_colpi, menu.utente, fam, ditta.raggiunte);
                            cosa += ResiOltreIlResto(m_c, DadoOltreIlResto(seme, passo), menu.utente, fam, *richiesta, oltre, ditta.raggiunte);
                        } else {
                            richiesta = RichiestaAutomatica(m_c, fam);
                        }
                        // A settle-only run closes what it is asked for, but an open-ended order, which
                        // it leaves as it is.
                        if (soloASaldo)
                            for (const QString &o : OrdiniAperti(m_c))
                                richiesta->remove(o);
                        // A settle-only run delivers nothing and asks for no rate.
                        if (!soloASaldo)
                            m_senzaCambio = OrdiniSenzaCambio(m_c, fam, cambio, !manuale, kDataRun);
                        if (const QString t = altri.Prendi(m_db->nomeDb(), d, ditta, fam, tenuti); !t.isEmpty())
                            cosa += QStringLiteral(" (%1)").arg(t);
                        if (m_daAperto) {
                            SoloDaAperto(m_c, menu.utente, fam, manuale, m_daAperto, *richiesta);
                            cosa += QStringLiteral(", dall'aperto n.rif %1").arg(m_daAperto);
                            ditta.raggiunte.insert(QStringLiteral("run da un %1 aperto").arg(QLatin1String(fam.nome)));
                        }
                        cosa += ScegliSpese(m_c, DadoDelleSpese(seme, passo), menu.utente, fam, manuale, m_spese, ditta.raggiunte,
                                            PreventivoConStopMirato(seme, passo, fam, interrotta, corrisp) ? 40 : 75);
                        const auto lancia = [&] { run(fam, doc, corrisp, manuale, cambio, soloASaldo, creaAcquisti); };
                        // Now and then first refused for want of its causal (scenario_senza_causale.h).
                        rotti << RunSenzaCausale(m_c, seme, passo, fam, corrisp, soloASaldo, menu.utente, *msg, [&] {
                            scEvaPrev e;
                            e.oiAnno = kAnnoLavoro;
                            e.otDataEvasione = kDataRun;
                            e.obEvasManule = manuale;
                            e.osFattDocPre = QStringLiteral("PV");
                            e.osTipoDocEva = doc;
                            e.obEvACorrisp = true;
                            e.LanciaEvasionePrev();
                            goRsLock.reset();
                        }, ditta.raggiunte);
                        int guasto = 0;
                        ScritturaNominata nominata;
                        if (interrotta) {
                            QStringList nomi;
                            long long scritture = 0;
                            altri.FuoriMentre(m_db->nomeDb(), [&] {
                                scritture = scrittureSuCopia(lancia, nullptr, &nomi);
                            });
                            // Stopped at a write named by what it does, the point is drawn among the
                            // writes both engines make, so that it is the same point on each.
                            const long long contate = m_perNome ? ScrittureDiDati(nomi) : scritture;
                            guasto = ScritturaInChiusura(m_colpi, contate,
                                                         contate > 0 ? int(1 + millesimo * contate / 1000) : 0,
                                                         ditta.raggiunte, fam.nome);
                            guasto = StopSulleSpese(seme, passo, fam, manuale || &fam == &kPreventivi, nomi, m_perNome, guasto,
                                                    ditta.raggiunte);
                            bool perErrore = false;
                            guasto = StopMirato(seme, passo, fam, corrisp, creaAcquisti, manuale && !soloASaldo, nomi, m_perNome, guasto,
                                                m_bucoAcquisti, perErrore, m_lasciato, ditta.raggiunte, creazioneFermata.si);
                            // A removal of an empty movement that must fail, not end the process.
                            x.uscita = x.uscita && !perErrore;
                            nominata = m_perNome ? ScritturaAllaVolta(nomi, guasto) : ScritturaNominata();
                            cosa += QStringLiteral(", %1 alla scrittura %2 di %3%4")
                                        .arg(x.uscita ? QStringLiteral("processo terminato") : QStringLiteral("fermata"))
                                        .arg(guasto)
                                        .arg(scritture)
                                        .arg(m_perNome ? QStringLiteral(" (") + nominata.descrizione() + QLatin1Char(')') : QString());
                            ditta.raggiunte.insert(QStringLiteral("interruzioni"));
                            if (x.uscita)
                                ditta.raggiunte.insert(QStringLiteral("processo terminato a una scrittura (%1)")
                                                           .arg(QLatin1String(fam.nome)));
                            if (millesimo >= 500)
                                ditta.raggiunte.insert(QStringLiteral("interruzioni oltre la metà del run"));
                        }
                        // A creation mode of none of the three named: the tables of the same run
                        // in mode 3, made first on a copy (scenario_acquisti_creati.h).
                        QStringList comeModo3;
                        if (creaAcquisti && m_creazione.modo == 4 && !guasto && !altri.Tiene())
                            scrittureSuCopia([&] {
                                const auto torna = qScopeGuard([&] { m_creazione.modo = 4; });
                                m_creazione.modo = 3;
                                lancia();
                            }, &comeModo3);
                        if (guasto && x.uscita) {
                            scollega();
                            // A run that ends on its own before the drawn write (another user's
                            // window can make it write less than on the copy) showed its messages
                            // in the child: they come back through a file for the oracles.
                            const QString testiFiglio = QDir::temp().filePath(
                                QStringLiteral("scenario-testi-%1.txt").arg(QCoreApplication::applicationPid()));
                            QFile::remove(testiFiglio);
                            fermata = FinitoInUnFiglio([&] {
                                collega(*m_db);
                                if (m_perNome)
                                    GuastoAllaScrittura(m_c, nominata, TipoGuasto::Uscita);
                                return m_c;
                            }, m_perNome ? std::numeric_limits<int>::max() : guasto, [&] {
                                lancia();
                                QFile f(testiFiglio);
                                if (f.open(QIODevice::WriteOnly))
                                    f.write(msg->tuttiITesti().join(QChar(0x1e)).toUtf8());
                            });
                            collega(*m_db);
                            if (QFile f(testiFiglio); f.open(QIODevice::ReadOnly))
                                m_testiPassati << QString::fromUtf8(f.readAll()).split(QChar(0x1e), Qt::SkipEmptyParts);
                            QFile::remove(testiFiglio);
                        } else {
                            std::shared_ptr<bool> colpita;
                            if (guasto && m_perNome)
                                colpita = GuastoAllaScrittura(m_c, nominata, TipoGuasto::Errore);
                            else if (guasto)
                                DbConn.ImpostaGuasto(m_c, guasto);
                            const long long scrittePrima = DbConn.ScrittureContate(m_c);
                            lancia();
                            fermata = colpita ? *colpita : guasto && DbConn.ScrittureContate(m_c) - scrittePrima >= guasto;
                            DbConn.TogliGuasto(m_c);
                            DbConn.ImpostaTraccia(m_c, {});
                        }
                        if (!comeModo3.isEmpty()) {
                            if (const QStringList diverse = RigheDiverse(FotoTabelle(m_c), comeModo3); !diverse.isEmpty())
                                rotti << QStringLiteral("la creazione in modo 4 non lascia le tabelle del modo 3: ") +
                                             diverse.mid(0, 12).join(QStringLiteral("; "));
                        }
                        if (guasto) {
                            // The recovery run whole on a copy, against which an interrupted one is
                            // held, cannot have the other users' live windows there: with documents
                            // held the recovery runs whole (its draws made all the same).
                            Interruzione xr = x;
                            if (altri.Tiene())
                                xr.recuperoInterrotto = false;
                            // Picked anew without the lines of the supplier whose order the stop left
                            // without a line (scenario_stop_mirati.h).
                            xr.scelteCambiate = xr.scelteCambiate || m_bucoAcquisti;
                            xr.runTra = xr.runTra && !m_bucoAcquisti;
                            // After a stop just past a quote let go, the recovery follows the new
                            // charge picks alone: no run of another user or way of picking blurs
                            // which document owes what.
                            xr.runTra = xr.runTra && !m_lasciato;
                            altriNumerano = xr.runTra;
                            rotti << riprendi(fam, xr, doc, corrisp, cambio, ditta, cosa);
                            if (altri.Tiene())
                                ditta.raggiunte.insert(QStringLiteral("recupero con documenti tenuti"));
                        }
                        if (rilancio && !guasto && !altri.Tiene()) {
                            m_altreRichieste.push_back({});
                            cosa += ScelteRilanciate(m_c, menu.utente, fam, m_altreRichieste.back(), ditta.raggiunte);
                            m_senzaCambio.insert(OrdiniSenzaCambio(m_c, fam, cambio, false, kDataRun));
                            run(fam, doc, corrisp, true, cambio, false);
                        }
                        // The grouping of the run's orders, where the rule plainly applies
                        // (scenario_raggruppamento.h).
                        if (&fam != &kAcquisti && !corrisp && (doc == QLatin1String("BV") || doc == QLatin1String("FV")) &&
                            !soloASaldo && !m_daAperto && !altri.Tiene() && !(guasto && x.runTra) && !(rilancio && !guasto))
                            m_raggruppa = &fam;
                        rotti << altri.Rotti(m_testiPassati + msg->tuttiITesti(), *richiesta, manuale, fermata);
                        altri.Lascia();
                    } else if (op <= 70) {
                        const FamGen &fam = famigliaACaso(d);
                        // Now and then an order fulfilled in part (its draws made either way).
                        const bool evaso = d.su(70);
                        if (evaso) {
                            const Attraversate primaOltre = m_attraversate;
                            cosa = QStringLiteral("%1: ").arg(menu.utente) +
                                   RisalvaEvaso(m_c, d, ditta, fam, m_abbassate, m_attraversate,
                                                Dimensione("risalvataggi_evasi"));
                            // A save across zero followed now and then by an automatic run of its
                            // family (scenario_risalvataggi_oltre_zero.h).
                            if (const FamGen *g = FamigliaAttraversata(primaOltre, m_attraversate);
                                g && RunDopoOltreZero(seme, passo)) {
                                const double cambio = 1.25;
                                m_daAperto = 0;
                                richiesta = RichiestaAutomatica(m_c, *g);
                                m_senzaCambio = OrdiniSenzaCambio(m_c, *g, cambio, true, kDataRun);
                                cosa += QStringLiteral(", poi run %1 automatica USD a %2").arg(QLatin1String(g->nome)).arg(cambio);
                                cosa += ScegliSpese(m_c, DadoDelleSpese(seme, passo), menu.utente, *g, false, m_spese,
                                                    ditta.raggiunte);
                                run(*g, g == &kAcquisti ? QStringLiteral("BF") : QStringLiteral("BV"), false, false, cambio,
                                    false);
                                ditta.raggiunte.insert(
                                    QStringLiteral("run dopo un salvataggio oltre lo zero (%1)").arg(QLatin1String(g->nome)));
                            }
                        } else if (Dimensione("risalvataggi")) {
                            cosa = QStringLiteral("%1: ").arg(menu.utente) + risalvaOrdine(d, fam);
                            ditta.raggiunte.insert(QStringLiteral("risalvataggi"));
                        } else {
                            cosa = QStringLiteral("%1: nessun risalvataggio").arg(menu.utente);
                        }
                        rotti << salvaDaAppoggio(seme, passo, ditta, cosa);
                    } else if (op <= 85) {
                        const int16_t anno = Con(d.su(25), "anno_prima") ? kAnnoLavoro - 1 : kAnnoLavoro;
                        const FamGen &fam = famigliaACaso(d);
                        cosa = QStringLiteral("%1: nuovo ").arg(menu.utente) + NuovoOrdine(m_c, d, ditta, anno, fam);
                        rotti << salvaDaAppoggio(seme, passo, ditta, cosa);
                    } else {
                        const FamGen *famCanc = &famigliaACaso(d);
                        const bool soloEvasi = d.su(70);
                        const int ultimo = UltimoNumero(m_c, *famCanc);
                        int da = d.tra(1, std::max(1, ultimo)), a = d.tra(da, std::max(da, ultimo));
                        // Now and then widened to take in a partly fulfilled order (scenario_cancellazione_evasi.h).
                        const QString allargata = RangeConUnEvasoInParte(m_c, DadoDellaCancellazione(seme, passo), famCanc,
                                                                         soloEvasi, da, a, ditta.raggiunte);
                        const FamGen &fam = *famCanc;
                        cosa = QStringLiteral("%1: cancellazione %2 %3-%4 del 2023-2024%5")
                                   .arg(menu.utente, QLatin1String(fam.nome))
                                   .arg(da)
                                   .arg(a)
                                   .arg((soloEvasi ? QStringLiteral(" solo evasi") : QStringLiteral(", poi il ricalcolo")) + allargata);
                        const OrdiniDellaFamiglia primaDellaCancellazione = FotoOrdiniDellaFamiglia(m_c, fam);
                        ditta.raggiunte.insert(QStringLiteral("cancellazione ") +
                                               (soloEvasi ? QStringLiteral("solo evasi") : QStringLiteral("e ricalcolo")));
                        CancellaOrdiniScenario(&fam == &kAcquisti ? 0 : &fam == &kOrdini ? 1 : 2, kAnnoLavoro - 1, kAnnoLavoro,
                                               da, a, soloEvasi);
                        rotti << CancellazioneFuoriRegola(m_c, fam, primaDellaCancellazione, da, a, soloEvasi);
                        TieniCancellati(m_ereditato, grezzo, Consegnato(m_c));
                        m_ordiniCancellati = &fam == &kOrdini;
                        // Orders deleted open leave their commitments: the user recomputes them next.
                        apertiCancellati = !soloEvasi;
                        if (!soloEvasi && fam.posta) {
                            AvanzElab avanz;
                            RicalcoloOrdinato(gemelloRicalcolo(&fam == &kAcquisti), kAnnoLavoro, QString()).Esegui(avanz);
                        }
                    }
                } catch (const VbError &e) {
                    dopoUnErrore();
                    rotti << QStringLiteral("errore %1: %2").arg(e.numero()).arg(e.descrizione());
                }
                altri.Lascia();
                storia << QStringLiteral("%1. %2").arg(passo).arg(cosa);
                cosa.clear();
                // Orders the step made that took the number of a deleted one (Eredita).
                m_testate = Testate(m_c);
                PotaAbbassate(m_abbassate, m_testate);
                PotaAttraversate(m_attraversate, m_testate);
                PotaInParte(m_inParte, m_testate);
                if (Eredita(m_ereditato, testate, m_testate, grezzo))
                    ditta.raggiunte.insert(QStringLiteral("numero di un ordine cancellato ripreso"));
                TieniOltreIlResto(m_ereditato, oltre, grezzo, Consegnato(m_c));
                m_annoPrima = FotoAltriAnni(m_c, evaso());
                rotti << AltriAnniDiversi(m_annoPrima, annoPrima, apertiCancellati);
                AnniRaggiunti(m_c, ditta.raggiunte);
                const QHash<QString, Progressivo> riferimento = ProgressiviDiRiferimento(m_c, evaso());
                RaggiuntiSottoZero(richiesta.has_value(), m_riferimento, riferimento, DellAnno(annoPrima.riferimento, kAnnoLavoro - 1),
                                   DellAnno(m_annoPrima.riferimento, kAnnoLavoro - 1), ditta.raggiunte);
                m_riferimento = riferimento;
                rotti << oracoli(documenti, consegnato, richiesta ? &*richiesta : nullptr, manuale, soloASaldo, fermata);
                if (!altriNumerano)
                    rotti << NumeriSaltati(numeriPrima, FotoNumeri(m_c));
                rotti << SpeseFuoriRegola(m_c, m_spese, ditta.raggiunte);
                rotti << SpeseBancaFuoriRegola(m_c, ditta.raggiunte);
                if (m_raggruppa)
                    rotti << OrdiniFuoriRaggruppamento(m_c, documenti, *m_raggruppa, ditta.raggiunte);
                RaggiuntiPreventiviAperti(m_c, m_grezzo, ditta.raggiunte);
                if (!rotti.isEmpty())
                    return fallito(rotti << QStringLiteral("messaggi del passo:") << m_testiPassati << msg->tuttiITesti());
            }
        } catch (const std::exception &e) {
            dopoUnErrore();
            if (!cosa.isEmpty())
                storia << QStringLiteral("%1. %2").arg(passo).arg(cosa);
            return fallito({QStringLiteral("eccezione: ") + QString::fromUtf8(e.what())});
        } catch (...) {
            dopoUnErrore();
            if (!cosa.isEmpty())
                storia << QStringLiteral("%1. %2").arg(passo).arg(cosa);
            return fallito({QStringLiteral("eccezione sconosciuta")});
        }
        if (foto)
            *foto = FotoTabelle(m_c, true);
        // Every step told, for a seed that passes too (ORV_SCENARIO_STORIA set); the dimensions
        // each seed reached, always.
        if (qEnvironmentVariableIsSet("ORV_SCENARIO_STORIA"))
            std::printf("seme %u, %s:\n%s\n", seme, nomeMotore(motore).c_str(), qPrintable(storia.join(QLatin1Char('\n'))));
        std::printf("seme %u, %s, %s\n", seme, nomeMotore(motore).c_str(), qPrintable(raggiunte()));
        return {};
    }

    std::unique_ptr<DatabaseProva> m_db;
    QString m_c, m_connFixture;
    // What documents of deleted orders hold of the lines of the orders that took their numbers.
    QHash<QString, double> m_ereditato;
    // The order lines and levels lowered below what was delivered of them (RisalvaEvaso).
    QHash<QString, double> m_abbassate;
    // The order lines and levels saved across zero after part of them went out (RisalvaEvaso).
    Attraversate m_attraversate;
    // The return rows saved nearer zero than what came back of them and left in part
    // (ResoSalvatoSottoIlReso).
    QSet<QString> m_inParte;
    // What the last step left: the documents' figures (Consegnato), the orders there are, the
    // rows of the year before.
    QHash<QString, double> m_grezzo;
    QSet<QString> m_testate;
    AltriAnni m_annoPrima;
    // The reference of the working year as the last step left it (the reach of scenario_valori.h).
    QHash<QString, Progressivo> m_riferimento;
    // The orders of the step's run it cannot rate, with their currency (OrdiniSenzaCambio).
    QHash<QString, QString> m_senzaCambio;
    // Of the step: what it showed before a run on a copy (scrittureSuCopia), the requests that
    // met the stopped run's orders before its recovery, and whether its picks were replaced.
    QStringList m_testiPassati;
    std::vector<Richiesta> m_altreRichieste;
    bool m_perRiga = false;
    // The dice of the step's blows (scenario_colpi.h).
    Dado m_colpi{0};
    // The step's run: how it creates purchase orders (quotes), the open-ended order it starts
    // from (0 none).
    CreazioneAcquisti m_creazione;
    // The purchase-order lines creations had written before the step (scenario_acquisti_creati.h).
    QSet<QString> m_righeCreate;
    // What each quote line had been fulfilled of before the step (scenario_comprate_una_volta.h).
    QHash<QString, QString> m_evasoPreventivi;
    int32_t m_daAperto = 0;
    // The year of the documents of the runs: another one only for the run of another year
    // before a recovery (scenario_prima_del_recupero.h).
    int16_t m_annoRun = kAnnoLavoro;
    // The charges of the documents and the picks the step started from, and its runs.
    FotoSpese m_spese;
    // The step deleted sales orders: the only documents a step may take away.
    bool m_ordiniCancellati = false;
    // The family of the step's run whose orders' grouping is held (none: not held).
    const FamGen *m_raggruppa = nullptr;
    // Each step's first draws (what it does, which user): the same whatever dimension is left out.
    std::vector<int> m_operazioni;
    // The seed's runs are stopped at writes named by what they do (scenario()).
    bool m_perNome = false;
    // The step's run was stopped just after a purchase order's header, to be picked anew without
    // that order's supplier (scenario_stop_mirati.h).
    bool m_bucoAcquisti = false;
    // The step's quote run was stopped a few writes after it let a quote go (scenario_stop_mirati.h):
    // the charges picked anew before its recovery take in the quotes it let go.
    bool m_lasciato = false;
};

TEST_P(ScenariCasuali, EveryStepOfRandomCompaniesKeepsTheOracles)
{
    int provati = 0, confrontati = 0;
    const std::vector<uint32_t> semi = Semi();
    for (size_t i = 0; i < semi.size(); ++i) {
        const bool confronta = GetParam() == Motore::Postgres && (i % 4 == 0 || semi.size() == 1);
        // The same seed, its runs stopped at the same writes, leaves the same rows on both engines.
        QStringList foto[2];
        const QStringList rotti = scenario(GetParam(), semi[i], confronta ? &foto[0] : nullptr);
        ++provati;
        EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
        if (!confronta || !rotti.isEmpty())
            continue;
        const QStringList r = scenario(Motore::Sqlite, semi[i], &foto[1], true);
        EXPECT_TRUE(r.isEmpty()) << "su SQLite, fermato alle scritture nominate: " << r.join(QLatin1Char('\n')).toStdString();
        if (!r.isEmpty())
            continue;
        ++confrontati;
        const QStringList diverse = RigheDiverse(foto[0], foto[1]);
        EXPECT_TRUE(diverse.isEmpty()) << "seme " << semi[i] << ": PostgreSQL (+) e SQLite (-) diversi:\n"
                                       << diverse.mid(0, 40).join(QLatin1Char('\n')).toStdString();
    }
    std::printf("[ scenari ] %s: %d semi, %d confrontati con SQLite\n", nomeMotore(GetParam()).c_str(), provati, confrontati);
}

// A seed with a dimension left out makes the same steps, each drawing first what it does and
// which user does it as it did with every dimension (what a step draws as the company's rows call
// for, once the dimension changed them, stays within the step). SQLite alone: the draws do not
// depend on the engine.
TEST_P(ScenariCasuali, ADimensionLeftOutLeavesTheOtherStepsDrawsAsTheyWere)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "the draws are the same on every engine";
    const QStringList senza = DimensioniSenza();
    const auto torna = qScopeGuard([&] { DimensioniSenza() = senza; });
    const uint32_t seme = 2;
    DimensioniSenza().clear();
    scenario(GetParam(), seme);
    const std::vector<int> tutte = m_operazioni;
    for (const char *dimensione : {"taglie", "preventivi", "descrizioni", "risalvataggi", "raggruppamento_copiato",
                                   "cancellazione_evasi_in_parte", "interruzioni_mirate", "salvataggi_appoggio",
                                   "lock_lasciati"}) {
        DimensioniSenza() = QStringList{QLatin1String(dimensione)};
        scenario(GetParam(), seme);
        // A narrowed seed that fails ends early: its steps up to there.
        const size_t n = std::min(tutte.size(), m_operazioni.size());
        EXPECT_TRUE(n > 1 && std::equal(m_operazioni.begin(), m_operazioni.begin() + long(n), tutte.begin()))
            << "seme " << seme << " senza " << dimensione;
    }
}

ORV_SU_OGNI_MOTORE(ScenariCasuali);

// The done-or-given-back oracle excuses an order a message names by its family and number, as the
// program's messages name it; a quote's number never excuses a sales order, nor a document's any.
TEST(ScenariCasualiMessaggi, AMessageNamesAnOrderByItsFamilyAndNumber)
{
    const struct {
        const char *messaggio;
        QStringList nominati;
    } casi[] = {
        {"Ordini vendita n.rif 2 anno 2024 in uso da anna", {QStringLiteral("O|2024|2")}},
        {"Errore nella riapertura del recordset di lock, Ordine n.rif 7 anno 2023", {QStringLiteral("O|2023|7")}},
        {"Ord n.rif 3 anno 2024 Già evaso.", {QStringLiteral("O|2024|3")}},
        {"Preventivi n.rif 2 anno 2024 in uso da anna", {QStringLiteral("P|2024|2")}},
        {"Prev. n.rif 4 anno 2024 Già evaso. ", {QStringLiteral("P|2024|4")}},
        {"Il preventivo n.rif 5 anno 2024 è stato lasciato", {QStringLiteral("P|2024|5")}},
        {"Acquisti n.rif 6 anno 2024: cambio mancante per la moneta \"USD\"", {QStringLiteral("A|2024|6")}},
        {"Doc. n.rif 2 anno 2024 in uso da anna", {}},
        {"DDt n.rif 2 anno 2024", {}},
        {"Errore nella riapertura del recordset di lock, Movimento n.rif 2 anno 2024", {}},
        {"n.rif 2 anno 2024", {}},
    };
    for (const auto &c : casi) {
        const QSet<QString> attesi(c.nominati.begin(), c.nominati.end());
        EXPECT_EQ(OrdiniNominati(QString::fromUtf8(c.messaggio)), attesi) << c.messaggio;
    }
}

}  // namespace scenari_casuali_test
}  // namespace
