// Several users saving stock movements of the same article at once, each in a process of its
// own, while another user's transactions keep the database busy for a while: every movement
// gets a number of its own, every posting reaches the progressives, the busy database makes the
// writers wait instead of failing, and no lock stays behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include "fixture_mov.h"
#include "movimento_completo.h"
#include "progressivi_movimenti.h"
#include "support/interruzioni.h"
#include "support/utenti_insieme.h"

namespace {

constexpr int Magazzinieri = 4, MovimentiCiascuno = 6, GiriOccupato = 3;

class ConcorrenzaMovimenti : public FixtureMov {
protected:
    void SetUp() override
    {
        FixtureMov::SetUp();
        if (IsSkipped())
            return;
        causale(Causale{QStringLiteral("CA")});
    }
    void TearDown() override
    {
        goRsLock.reset();
        FixtureMov::TearDown();
    }

    // One user's movements, each saved as a movement window saves it.
    static int salvaMovimenti(int quale, QStringList &anomalie)
    {
        goRsLock.reset();
        int fatti = 0;
        for (int i = 1; i <= MovimentiCiascuno; ++i)
            if (SalvaMovimentoCompleto(QStringLiteral("CA"), QStringLiteral("M2"), QStringLiteral("A1"), quale * 10 + i,
                                       anomalie) != 0)
                ++fatti;
        return fatti;
    }

    // Another user's transactions that hold the database (a file) or the article's progressive
    // row (a server) for a while, well within the writers' wait.
    static int occupa(const QString &conn)
    {
        for (int g = 0; g < GiriOccupato; ++g) {
            usleep(150 * 1000);
            DbConn.IniziaTransazione(conn);
            DbConn.EseguiSql(conn, QStringLiteral("UPDATE ArticoliProg SET QtaCarico = QtaCarico WHERE Articolo = 'A1'"));
            DbConn.EseguiSql(conn, QStringLiteral("UPDATE Articoli SET Descrizione = Descrizione WHERE Articolo = 'A1'"));
            usleep(700 * 1000);
            DbConn.ConfermaTransazione(conn);
        }
        return GiriOccupato;
    }
};
ORV_SU_OGNI_MOTORE(ConcorrenzaMovimenti);

TEST_P(ConcorrenzaMovimenti, UsersSavingMovementsOfOneArticleAtOnceGetTheirOwnNumbersAndLoseNoPosting)
{
    std::vector<UtenteInsieme> utenti;
    for (int u = 1; u <= Magazzinieri; ++u)
        utenti.push_back({QStringLiteral("magazziniere%1").arg(u), [this, u](const QString &, RapportoUtente &r) {
                              r.operazioni = salvaMovimenti(u, r.anomalie);
                              // A wait never turns into a question or an error window here.
                              for (const QString &t : messaggi.tuttiITesti())
                                  r.anomalie << QStringLiteral("messaggio: ") + t;
                              if (!errori.empty())
                                  r.anomalie << QStringLiteral("%1 finestre di errore di registrazione").arg(errori.size());
                          }});
    utenti.push_back({QStringLiteral("occupante"), [](const QString &conn, RapportoUtente &r) { r.operazioni = occupa(conn); }});
    DbConn.Chiudi(nome);
    EsitoUtentiInsieme esito = UtentiInsieme(db->nomeDb(), utenti);
    nome = db->apri();
    gsNomeConn = nome;

    const int movimenti = Magazzinieri * MovimentiCiascuno;
    if (Conta(nome, QStringLiteral("SELECT COUNT(*) FROM MovMagTes")) != movimenti ||
        Conta(nome, QStringLiteral("SELECT COUNT(DISTINCT NumReg) FROM MovMagTes WHERE Anno = 2024")) != movimenti)
        esito.anomalie << QStringLiteral("testate: %1 invece di %2 numeri diversi")
                              .arg(RigheQuery(nome, QStringLiteral("SELECT NumReg FROM MovMagTes ORDER BY NumReg")).join(QLatin1Char(',')))
                              .arg(movimenti);
    if (Conta(nome, QStringLiteral("SELECT COUNT(*) FROM MovMagDett")) != movimenti)
        esito.anomalie << QStringLiteral("righe dei movimenti mancanti o doppie");
    esito.anomalie << ProgressiviDaRicalcolare(nome) << TabelleCoordinamentoNonVuote(nome);
    double attesa = 0;
    for (int u = 1; u <= Magazzinieri; ++u)
        for (int i = 1; i <= MovimentiCiascuno; ++i)
            attesa += u * 10 + i;
    if (prog(QStringLiteral("QtaCarico"), QStringLiteral("M2")) != attesa)
        esito.anomalie << QStringLiteral("caricato %1 invece di %2").arg(prog(QStringLiteral("QtaCarico"), QStringLiteral("M2"))).arg(attesa);
    esito.stampa("movimenti", GetParam());
    EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(esito.operazioni, movimenti + GiriOccupato);
}

}  // namespace
