// A hand-picked counter sale of "mario", in a company that keeps size levels: order 1's size 41
// of ART (3 of 6) and its line of CIN without sizes (2 of 4).
// Interrupted at every write and recovered through the sales window, a sale stopped after it
// took an order's lines and before its movement existed is finished from the picks still there,
// as the run left alone finishes it; the window never reports done while lines are still taken
// and unsold. Then the user drops from the picks the orders sold and runs again for the rest:
// every table ends as the uninterrupted run leaves it.
#include "maintenance/ricalc_ordinato.h"
#include "orderload/impegni_ricalcolati.h"
#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"
#include "startup/avanz_elab.h"

namespace corrisp_scelto_interruzioni {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// The whole-run company with sizes, sold over the counter under "VC"; order 1 also holds a line
// of CIN, an article without sizes (4 at 5.00); the commitments as the recompute gives them;
// mario's picks.
void Azienda(const QString &conn)
{
    run_completo::AziendaSu(conn, true, [&] {
        for (const char *sql :
             {"UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE FattDocumento = 'OV'",
              "INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, ValorizzScarico, "
              "AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('VC', 'S', '-', 'N', '0', 'M', 'C', 'N', 'N', 'N', "
              "'N', 'V')",
              "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('CIN', 'PZ', 'S', 'N')",
              "INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, ValUnitario, "
              "ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) VALUES (2024, 1, 2, 2, 'A', "
              "'CIN', '22', 4, 0, 5, 20, 20, 'PZ', 1, 'N', '04', '01', '0002')"})
            DbConn.EseguiSql(conn, QLatin1String(sql));
        AvanzElab avanz;
        if (const long esito = RicalcoloOrdinato(gemelloRicalcolo(false), 2024, QString()).Esegui(avanz); esito != 0)
            throw VbError(esito, QStringLiteral("impegni non ricalcolati"));
    });
    for (const char *sql :
         {"INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, 1, 'S')",
          "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, ASaldo) VALUES "
          "('mario', 2024, 1, 1, '41', '', 'S', 3, 'N')",
          "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, ASaldo) VALUES "
          "('mario', 2024, 1, 2, '~ç~', '~ç~', 'S', 2, 'N')"})
        DbConn.EseguiSql(conn, QString::fromUtf8(sql));
}

int LanciaScelta() { return run_completo::Lancia("", true, true)->miNumErrori; }

// The lines and levels still taken by a run ("4" or "B", "D").
long long Marcate(const QString &conn)
{
    return Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenDett WHERE FlagStato IN ('4', 'B')")) +
           Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenLiv WHERE FlagStato IN ('4', 'D')"));
}

// The user drops from the picks the orders whose goods left the warehouse.
void TogliVenduti(const QString &conn)
{
    for (const char *t : {"OrdVenEvaDett", "OrdVenEvaTest"})
        DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM %1 WHERE Utente = 'mario' AND NumRif IN (SELECT NumRifProv FROM "
                                              "MovMagDett)")
                                   .arg(QLatin1String(t)));
}

// What the uninterrupted run leaves, worked out by hand.
QStringList Differenze(const QString &conn)
{
    QStringList rotti = TabelleCoordinamentoNonVuote(conn);
    Confronta(rotti, "ordini",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"NumRif", "Stato"}),
              {QStringLiteral("1|P"), QStringLiteral("2|"), QStringLiteral("3|")});
    Confronta(rotti, "righe d'ordine",
              run_completo::Righe(conn,
                                  QStringLiteral("SELECT NumRif, RigLiv, QtaEvasa, StatoRiga, COALESCE(FlagStato, '0') AS "
                                                 "Segno FROM OrdVenDett ORDER BY NumRif, RigLiv"),
                                  {"NumRif", "RigLiv", "QtaEvasa", "StatoRiga", "Segno"}),
              {QStringLiteral("1|1|3|P|0"), QStringLiteral("1|2|2|P|0"), QStringLiteral("2|1|0||0"),
               QStringLiteral("3|1|0||0")});
    Confronta(rotti, "livelli d'ordine",
              run_completo::Righe(conn,
                                  QStringLiteral("SELECT NumRif, Livello1, QtaEvasa, StatoRiga, COALESCE(FlagStato, '0') AS "
                                                 "Segno FROM OrdVenLiv ORDER BY NumRif, Livello1"),
                                  {"NumRif", "Livello1", "QtaEvasa", "StatoRiga", "Segno"}),
              {QStringLiteral("1|41|3|P|0"), QStringLiteral("1|42|0||0"), QStringLiteral("2|41|0||0"),
               QStringLiteral("2|42|0||0"), QStringLiteral("3|S|0||0")});
    Confronta(rotti, "righe di movimento",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM MovMagDett ORDER BY NumRifProv, RigaRifProv"),
                                  {"Articolo", "Qta", "NumRifProv"}),
              {QStringLiteral("ART|3|1"), QStringLiteral("CIN|2|1")});
    Confronta(rotti, "livelli di movimento",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM MovMagLiv ORDER BY Livello1"), {"Livello1", "Qta"}),
              {QStringLiteral("41|3")});
    rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    return rotti;
}

class CorrispScelto : public run_interrotto::BaseCorrisp {
protected:
    void SetUp() override
    {
        BaseCorrisp::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    }
};

TEST_P(CorrispScelto, AHandPickedCounterSaleInterruptedAtEveryWriteIsFinishedAndNeverReportedDoneWhileLinesAreTaken)
{
    // Uninterrupted first, on the test's own company.
    Azienda(nome);
    ApriAiuto(nome);
    ASSERT_EQ(LanciaScelta(), 0) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
    Chiudi();
    const QStringList intero = Differenze(nome);
    ASSERT_TRUE(intero.isEmpty()) << intero.join(QLatin1Char('\n')).toStdString();
    messaggi.azzera();

    const auto operazione = [] {
        OperazioneInterrompibile op;
        op.nome = "vendita a corrispettivo scelta a mano";
        // What the window left taken while it listed nothing more: the fault to show.
        auto presoDopoFinestra = std::make_shared<long long>(0);
        op.fixture = [](const QString &conn) { Azienda(conn); };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaScelta();
        };
        op.recupera = [presoDopoFinestra](const QString &conn, const QString &) {
            ApriAiuto(conn);
            goRsLock.reset();
            const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
            goRsLock.reset();
            *presoDopoFinestra = rimaste.isEmpty() ? Marcate(conn) : 0;
            if (!rimaste.isEmpty())
                return;
            TogliVenduti(conn);
            if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM OrdVenEvaDett")) > 0)
                LanciaScelta();
            goRsLock.reset();
            TogliVenduti(conn);
        };
        op.pulisci = [] { Chiudi(); };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [presoDopoFinestra, comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti = Differenze(conn);
            if (*presoDopoFinestra)
                rotti << QStringLiteral("%1 righe o livelli ancora presi dopo la finestra").arg(*presoDopoFinestra);
            rotti << comeIntera(conn, cartella);
            return rotti;
        };
        return op;
    };
    // The sale stopped between taking an order's lines and making its movement is a process
    // ended there (a failed write is handled by the run itself): on the file engine the process
    // ends at each write, and each write fails in turn (every one with ORV_INTERRUZIONI_TUTTE,
    // else the everyday sample); on the server a smaller sample of each.
    EsitoInterruzioni e;
    if (GetParam() == Motore::Sqlite) {
        e = ProvaInterruzioni(operazione(), GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita});
        e.violazioni << ProvaInterruzioni(operazione(), GetParam(), {ModoInterruzione::Caduta}, 12, true).violazioni;
    } else {
        e = ProvaInterruzioni(operazione(), GetParam(),
                              {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta}, 4, true);
    }
    std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
    EXPECT_GT(e.scritture, 20);
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
}

ORV_SU_OGNI_MOTORE(CorrispScelto);

}  // namespace corrisp_scelto_interruzioni
