// Random companies and random work on them (scenario_casuale.h), each from a seed, checked by the
// oracles after every step. A failure names the seed and the step; ORV_SCENARIO_SEED=N replays
// seed N alone, ORV_SCENARI=K runs seeds 1 to K instead of the fixed ones (scripts/check-all.sh
// runs many), ORV_SCENARIO_SENZA leaves dimensions out (see Dimensione). A sample of the seeds
// also runs on SQLite in the PostgreSQL instance, and both must leave the same tables.
#include <QDate>
#include <cstdio>
#include <memory>
#include <optional>

#include "recovery/ambiente_ripristino.h"
#include "recovery/recupero_da_finestra.h"
#include "scenario_casuale.h"
#include "fulfilment/quotes/eva_prev.h"
#include "startup/avanz_elab.h"
#include "support/valute_prova.h"

namespace {
namespace scenari_casuali_test {

using namespace scenario_casuale;  // NOLINT: the generator's names, in this source's own namespace

// Seeds that run in the suite (the PostgreSQL instance compares every fourth of them with SQLite).
const uint32_t kSemiFissi[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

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
        for (const char *p : {"Mag.AnnoCorr=2024", "Mag.GesTaglie=S", "Fat.ComeEva=N", "Mag.DataInizio=01/01/2024",
                              "Mag.DataFine=31/12/2024", "CauCon.GruppoCliCorr=01", "CauCon.MastroCliCorr=01",
                              "CauCon.ContoCliCorr=0009", "Ditta.RegIvaVen=V", "CauCon.GruppoVen=04",
                              "CauCon.MastroVen=01", "CauCon.ContoVen=0001"}) {
            const QString s = QLatin1String(p);
            menu.impostaParam(s.section(QLatin1Char('='), 0, 0), Variant(s.section(QLatin1Char('='), 1)));
        }
        ImpostaTabelleOrdiniVendita();
        ImpostaValuteProva();
        gtDataMenu = VbDate::fromYmd(2024, 6, 30);
        gsArrotIvaEuro = QStringLiteral("A");
        // A run that finds an order in use by the other user gives up on it.
        msg->mentreMostra = [this](const QString &testo) {
            if (testo.contains(QStringLiteral(" in uso da ")))
                msg->rispondi({2});
        };
        m_connFixture = gsNomeConn;
    }
    void TearDown() override
    {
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
        m_c = DbConn.Apri(m_db->nomeDb());
        gsNomeConn = m_c;
        AiutoLib = std::make_shared<AiutoLibreria>();
        AiutoLib->Inizializza(nullptr, &menu, nullptr, DbConn, m_c, DbConn.DbDao(m_c), glColNormale, glColErrore,
                              QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
    }
    void chiudi()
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
        m_db.reset();
        gsNomeConn = m_connFixture;
    }

    // A run of the signed-in user on the family's orders (or quotes): into delivery notes,
    // invoices, counter sales or (quotes) sales orders, on the user's pick or automatic; USD
    // orders at the rate given (none: they are refused).
    void run(const FamGen &f, const QString &tipo, bool corrisp, bool manuale, double cambioUsd)
    {
        if (&f == &kOrdini) {
            scEvaOrdVen e;
            e.oiAnno = kAnnoLavoro;
            e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
            e.osFattDocOrd = QStringLiteral("OV");
            e.osTipoDocEva = tipo;
            e.obEvACorrisp = corrisp;
            e.obEvasManule = manuale;
            if (cambioUsd > 0)
                e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(cambioUsd));
            e.LanciaEvasioneOrdVen(false);
        } else {
            scEvaPrev e;
            e.oiAnno = kAnnoLavoro;
            e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
            e.osFattDocPre = QStringLiteral("PV");
            e.osTipoDocEva = tipo;
            e.obEvACorrisp = corrisp;
            e.obEvasManule = manuale;
            if (cambioUsd > 0)
                e.ogCambi.Aggiungi(QStringLiteral("USD"), true, Variant(cambioUsd));
            e.LanciaEvasionePrev();
        }
        goRsLock.reset();
    }

    // The user's pick: everything open, then some picks lowered (to be closed or not) and some
    // taken out. Answers the changes, for the message.
    QString sceltaACaso(Dado &d, const QString &utente, const FamGen &fam)
    {
        const QString tab = fam.eva().tabEvaDett;
        ScegliAperti(m_c, utente, fam.eva());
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
                const double qta = resta > 0 ? d.tra(0, int(resta)) : 0;
                const bool saldo = d.su(40);
                Esegui(m_c, QStringLiteral("UPDATE %3 SET QtaDaEva = %1, ASaldo = '%2'")
                                    .arg(Num(qta), saldo ? QStringLiteral("S") : QStringLiteral("N"), tab) +
                                dove);
                cambi << QStringLiteral("%1/%2/%3 %4 %5%6").arg(f[0], f[1], f[2], f[3]).arg(qta).arg(saldo ? QStringLiteral(" a saldo") : QString());
            }
        }
        return cambi.join(QStringLiteral(", "));
    }

    // The oracles after a step; `prima`, the documents before it.
    QStringList oracoli(const QHash<QString, QStringList> &prima, const QHash<QString, double> &consegnatoPrima,
                        const Richiesta *richiesta)
    {
        QStringList rotti = TabelleCoordinamentoNonVuote(m_c);
        rotti << SegniRimasti(m_c);
        const QHash<QString, double> consegnato = Consegnato(m_c);
        rotti << OltreLOrdine(m_c, consegnato);
        if (richiesta)
            rotti << NeFattoNeRestituito(*richiesta, consegnatoPrima, consegnato);
        rotti << RigheFuoriRegola(m_c);
        rotti << DocumentiToccati(prima, FotoDocumenti(m_c));
        AvanzElab avanz;
        rotti << ProgressiviDiversiDalRicalcolo(m_c, avanz);
        return rotti;
    }

    // The scenario of seed `seme` on a fresh company of `motore`; what broke, as "step: what"
    // lines (empty when every oracle held); `foto`, when given, gets every table at the end.
    QStringList scenario(Motore motore, uint32_t seme, QStringList *foto = nullptr)
    {
        apri(motore);
        msg->azzera();
        Dado d(seme);
        QStringList storia;
        const auto fallito = [&](int passo, const QStringList &rotti) {
            return QStringList{QStringLiteral("seme %1 (ORV_SCENARIO_SEED=%1), passo %2, %3:").arg(seme).arg(passo).arg(nomeMotore(motore).c_str())}
                   << rotti << QStringLiteral("passi:") << storia;
        };
        Ditta ditta;
        try {
            ditta = NuovaDitta(m_c, d);
        } catch (const VbError &e) {
            return fallito(0, {QStringLiteral("ditta non creata: ") + e.descrizione()});
        }
        storia << ditta.descrizione;
        {
            QStringList rotti = oracoli({}, {}, nullptr);
            if (!rotti.isEmpty())
                return fallito(0, rotti);
        }
        const QString utenti[] = {QStringLiteral("mario"), QStringLiteral("luigi")};
        const int passi = d.tra(4, 9);
        for (int passo = 1; passo <= passi; ++passo) {
            const QHash<QString, QStringList> documenti = FotoDocumenti(m_c);
            const QHash<QString, double> consegnato = Consegnato(m_c);
            std::optional<Richiesta> richiesta;
            QString cosa;
            QStringList rotti;
            msg->azzera();
            const int op = d.tra(1, 100);
            menu.utente = utenti[Dimensione("due_utenti") ? d.tra(0, 1) : 0];
            // Each step starts from the program's own tables of sales orders, as a window opened
            // afresh does (the quotes' recovery window sets its family's).
            ImpostaTabelleOrdiniVendita();
            try {
                if (op <= 60) {
                    const FamGen &fam = Dimensione("preventivi") && d.su(35) ? kPreventivi : kOrdini;
                    // Orders into notes, invoices or counter sales; quotes into these or into orders.
                    const int tipo = d.tra(1, &fam == &kPreventivi ? 5 : 4);
                    const bool corrisp = Dimensione("corrispettivi") && tipo == 4;
                    const QString doc = tipo == 3 ? QStringLiteral("FV") : tipo == 5 ? QStringLiteral("OV") : QStringLiteral("BV");
                    const bool manuale = d.su(50);
                    const double cambio = d.su(85) ? d.tra(110, 140) / 100.0 : 0;
                    const int guasto = Dimensione("interruzioni") && d.su(35) ? d.tra(1, 80) : 0;
                    cosa = QStringLiteral("%1: run %2 %3 %4%5")
                               .arg(menu.utente, QLatin1String(fam.nome), corrisp ? QStringLiteral("corrispettivi") : doc,
                                    manuale ? QStringLiteral("manuale") : QStringLiteral("automatica"),
                                    cambio > 0 ? QStringLiteral(" USD a %1").arg(cambio) : QString());
                    if (manuale) {
                        cosa += QStringLiteral(" [%1]").arg(sceltaACaso(d, menu.utente, fam));
                        richiesta = RichiestaManuale(m_c, menu.utente, fam);
                    } else {
                        richiesta = RichiestaAutomatica(m_c, fam);
                    }
                    if (guasto) {
                        cosa += QStringLiteral(", fermata alla scrittura %1 e ripresa dalla finestra").arg(guasto);
                        DbConn.ImpostaGuasto(m_c, guasto);
                    }
                    run(fam, doc, corrisp, manuale, cambio);
                    DbConn.TogliGuasto(m_c);
                    if (guasto) {
                        const QStringList rimaste =
                            RecuperaDaFinestra(&fam == &kOrdini ? Famiglia::Vendite : Famiglia::Preventivi);
                        goRsLock.reset();
                        if (!rimaste.isEmpty())
                            rotti << QStringLiteral("il recupero lascia: ") + rimaste.join(QStringLiteral("; "));
                    }
                } else if (op <= 80) {
                    const int16_t anno = Dimensione("anno_prima") && d.su(25) ? kAnnoLavoro - 1 : kAnnoLavoro;
                    const FamGen &fam = Dimensione("preventivi") && d.su(30) ? kPreventivi : kOrdini;
                    cosa = QStringLiteral("%1: nuovo ").arg(menu.utente) + NuovoOrdine(m_c, d, ditta, anno, fam);
                } else {
                    const bool soloEvasi = d.su(70);
                    const int ultimo = UltimoNumero(m_c, kOrdini);
                    const int da = d.tra(1, std::max(1, ultimo)), a = d.tra(da, std::max(da, ultimo));
                    cosa = QStringLiteral("%1: cancellazione ordini %2-%3 del 2023-2024%4")
                               .arg(menu.utente)
                               .arg(da)
                               .arg(a)
                               .arg(soloEvasi ? QStringLiteral(" solo evasi") : QStringLiteral(", poi il ricalcolo"));
                    CancellaOrdiniVenditaScenario(kAnnoLavoro - 1, kAnnoLavoro, da, a, soloEvasi);
                    // Orders deleted open leave their commitments: the user recomputes them next.
                    if (!soloEvasi) {
                        AvanzElab avanz;
                        RicalcoloOrdinato(gemelloRicalcolo(false), kAnnoLavoro, QString()).Esegui(avanz);
                    }
                }
            } catch (const VbError &e) {
                DbConn.TogliGuasto(m_c);
                rotti << QStringLiteral("errore %1: %2").arg(e.numero()).arg(e.descrizione());
            }
            storia << QStringLiteral("%1. %2").arg(passo).arg(cosa);
            rotti << oracoli(documenti, consegnato, richiesta ? &*richiesta : nullptr);
            if (!rotti.isEmpty())
                return fallito(passo, rotti << QStringLiteral("messaggi del passo:") << msg->tuttiITesti());
        }
        if (foto)
            *foto = FotoTabelle(m_c, true);
        return {};
    }

    std::unique_ptr<DatabaseProva> m_db;
    QString m_c, m_connFixture;
};

TEST_P(ScenariCasuali, EveryStepOfRandomCompaniesKeepsTheOracles)
{
    int provati = 0, confrontati = 0;
    const std::vector<uint32_t> semi = Semi();
    for (size_t i = 0; i < semi.size(); ++i) {
        QStringList foto;
        const bool confronta = GetParam() == Motore::Postgres && (i % 4 == 0 || semi.size() == 1);
        const QStringList rotti = scenario(GetParam(), semi[i], confronta ? &foto : nullptr);
        ++provati;
        EXPECT_TRUE(rotti.isEmpty()) << rotti.join(QLatin1Char('\n')).toStdString();
        if (!rotti.isEmpty() || !confronta)
            continue;
        // The same seed on the file engine leaves the same rows.
        QStringList fotoSqlite;
        const QStringList rottiSqlite = scenario(Motore::Sqlite, semi[i], &fotoSqlite);
        if (!rottiSqlite.isEmpty())
            continue;  // reported by the SQLite instance
        ++confrontati;
        const QStringList diverse = RigheDiverse(foto, fotoSqlite);
        EXPECT_TRUE(diverse.isEmpty()) << "seme " << semi[i] << ": PostgreSQL (+) e SQLite (-) diversi:\n"
                                       << diverse.mid(0, 40).join(QLatin1Char('\n')).toStdString();
    }
    std::printf("[ scenari ] %s: %d semi, %d confrontati con SQLite\n", nomeMotore(GetParam()).c_str(), provati, confrontati);
}

ORV_SU_OGNI_MOTORE(ScenariCasuali);

}  // namespace scenari_casuali_test
}  // namespace
