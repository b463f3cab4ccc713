// Users of different programs on one company at once, each in a process of its own: some load
// order files while others save stock movements of the same article, so that the same
// progressive rows take commitments and loads from both sides. Every order and movement gets a
// number of its own, no update of either side is lost (commitments equal a recompute, loads
// equal the stored movements), nothing stays locked or staged, and nobody is shown an error.
#include "movements/movimento_completo.h"
#include "maintenance/riferimento_ordinato.h"
#include "movements/progressivi_movimenti.h"
#include "orderload/fixture_ordini.h"
#include "support/utenti_insieme.h"
#include "support/valute_prova.h"

namespace {

constexpr int Caricatori = 3, OrdiniPerFile = 5, Magazzinieri = 2, MovimentiCiascuno = 6;

class ConcorrenzaOrdiniEMovimenti : public DbOrdini {
protected:
    void SetUp() override
    {
        DbOrdini::SetUp();
        if (IsSkipped())
            return;
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
        menu.impostaParam(QStringLiteral("Mag.DataInizio"), Variant(QStringLiteral("01/01/2024")));
        menu.impostaParam(QStringLiteral("Mag.DataFine"), Variant(QStringLiteral("31/12/2024")));
        // What a movement's posting reads besides the order codes: the currencies' decimals
        // and the load causal.
        ImpostaValuteProva();
        giNumDecQta = 3;
        giNumDecQtaArr = 3;
        giNumDecGestLire = 0;
        giNumDecGestEuro = 4;
        esegui(QStringLiteral("UPDATE Monete SET NumDec = 2, NumDecGest = 4, Operatore = '/' WHERE Moneta = 'Euro'"));
        esegui(QStringLiteral("INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore) VALUES ('L.', 0, 0, '/')"));
        esegui(QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, "
                              "ValorizzScarico, AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('CA', 'C', '+', "
                              "'N', '0', 'F', 'M', 'N', 'S', 'S', 'S', 'A')"));
    }
    // The messages shown to the user of this process, as anomalies: none is expected.
    void nessunMessaggio(QStringList &anomalie)
    {
        for (const QString &t : messaggi.tuttiITesti())
            anomalie << QStringLiteral("messaggio: ") + t;
    }
};
ORV_SU_OGNI_MOTORE(ConcorrenzaOrdiniEMovimenti);

TEST_P(ConcorrenzaOrdiniEMovimenti, LoadsAndMovementsOfTheSameArticleAtOnceLoseNothing)
{
    QStringList attese;
    std::vector<UtenteInsieme> utenti;
    for (int u = 1; u <= Caricatori; ++u) {
        QStringList righe{QStringLiteral("Azienda:DITTA01")};
        for (int i = 1; i <= OrdiniPerFile; ++i) {
            attese << QStringLiteral("c%1o%2").arg(u).arg(i);
            righe << OrdineProva(attese.back(), QString::number(i + u));
        }
        const QString f = file(QStringLiteral("%1.ord").arg(u));
        ScriviFileOrdini(f, righe);
        utenti.push_back({QStringLiteral("caricatore%1").arg(u), [this, f](const QString &, RapportoUtente &r) {
                              goRsLock.reset();
                              CaricaOrdini carica;
                              carica.miStatoElab = 1;
                              if (carica.EseguiLista(f))
                                  r.operazioni = OrdiniPerFile;
                              else
                                  r.anomalie << QStringLiteral("file non caricato");
                              nessunMessaggio(r.anomalie);
                          }});
    }
    for (int u = 1; u <= Magazzinieri; ++u)
        utenti.push_back({QStringLiteral("magazziniere%1").arg(u), [this, u](const QString &, RapportoUtente &r) {
                              goRsLock.reset();
                              for (int i = 1; i <= MovimentiCiascuno; ++i)
                                  if (SalvaMovimentoCompleto(QStringLiteral("CA"), QStringLiteral("M1"),
                                                             QStringLiteral("A3"), u * 10 + i, r.anomalie) != 0)
                                      ++r.operazioni;
                              nessunMessaggio(r.anomalie);
                          }});
    DbConn.Chiudi(nome);
    EsitoUtentiInsieme esito = UtentiInsieme(db->nomeDb(), utenti);
    nome = db->apri();
    gsNomeConn = nome;

    attese.sort();
    QStringList caricati = RigheQuery(nome, QStringLiteral("SELECT Descrizione FROM OrdVenTest"));
    caricati.sort();
    if (caricati != attese)
        esito.anomalie << QStringLiteral("ordini caricati: ") + caricati.join(QLatin1Char(','));
    const long long ordini = Caricatori * OrdiniPerFile, movimenti = Magazzinieri * MovimentiCiascuno;
    if (Conta(nome, QStringLiteral("SELECT COUNT(DISTINCT NumRif) FROM OrdVenTest WHERE Anno = 2024")) != ordini)
        esito.anomalie << QStringLiteral("numeri d'ordine ripetuti");
    if (Conta(nome, QStringLiteral("SELECT COUNT(DISTINCT NumReg) FROM MovMagTes WHERE Anno = 2024")) != movimenti ||
        Conta(nome, QStringLiteral("SELECT COUNT(*) FROM MovMagDett")) != movimenti)
        esito.anomalie << QStringLiteral("movimenti mancanti o numeri ripetuti");
    esito.anomalie << TabelleCoordinamentoNonVuote(nome) << ProgressiviDaRicalcolare(nome)
                   << ImpegniDiversiDaRiferimento(nome, 2024, giNumDecLire, giNumDecEuro);
    const ImpegniConfrontati impegni = ConfrontaConRicalcolo(nome, 2024);
    if (impegni.esito != 0 || impegni.postati != impegni.ricalcolati)
        esito.anomalie << QStringLiteral("impegni %1 invece di %2")
                              .arg(impegni.postati.join(QLatin1Char(',')), impegni.ricalcolati.join(QLatin1Char(',')));
    esito.stampa("ordini e movimenti", GetParam());
    EXPECT_EQ(esito.anomalie.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(esito.operazioni, ordini + movimenti);
}

}  // namespace
