// Interrupted at every write, then recovered through the recovery window as a user does it:
// the save of a document's edited lines (in each window), and an order load, which is then run
// again. Every document ends saved whole, the commitments those of its rows, nothing locked or
// staged; every order of the file ends loaded once.
#include <QFileInfo>

#include "maintenance/riferimento_ordinato.h"
#include "orderload/fixture_ordini.h"
#include "recovery/documento_fixture.h"
#include "recovery/recupero_da_finestra.h"

namespace {

class InterruzioniDocumento : public AmbienteDocumento {
protected:
    // Runs the operation in every mode and expects no broken invariant. On the server at most 5
    // points (each run there copies a database): a test stays under a minute on a busy machine.
    void prova(const OperazioneInterrompibile &op, bool campiona = false)
    {
        const EsitoInterruzioni e = ProvaInterruzioni(
            op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita, ModoInterruzione::Caduta}, 5, campiona);
        std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
        EXPECT_GT(e.scritture, 5);
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    }
};

// The user saves the edited lines of a document ("&Salva"); stopped anywhere, the window
// offers the stage the save reached and completes it as it began: with the commitments for an
// order, by plain copy for a quote.
OperazioneInterrompibile SalvataggioDettagli(Famiglia fam, QStringList &rimaste)
{
    const DocumentoInModifica doc(fam);
    OperazioneInterrompibile op;
    op.nome = "salvataggio dei dettagli in gestione, " + doc.config().nomeFinestra.toStdString();
    op.fixture = [doc](const QString &c) {
        DocumentoInModifica::articoli(c);
        doc.prepara(c, true, "7");
    };
    op.esegui = [fam](const QString &, const QString &) { RecuperaDaFinestra(fam, 1); };
    op.recupera = [fam, &rimaste](const QString &, const QString &) {
        goRsLock.reset();
        rimaste = RecuperaDaFinestra(fam);
    };
    op.pulisci = [] { goRsLock.reset(); };
    op.invarianti = [doc, &rimaste](const QString &c, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        if (!rimaste.isEmpty())
            rotti << QStringLiteral("righe rimaste nella finestra: ") + rimaste.join(QLatin1String(" / "));
        const QStringList righe = doc.righe(c, doc.config().tabDett), livelli = doc.livelli(c, doc.config().tabLiv);
        if (righe != RigheNuove || livelli != LivelliNuovi)
            rotti << QStringLiteral("righe %1, livelli %2").arg(righe.join(','), livelli.join(','));
        // A quote commits nothing: its lines are copied in, nothing posted.
        if (doc.impegni(c) != (doc.config().impegna ? ImpegniNuovi : QStringList()))
            rotti << QStringLiteral("impegni ") + doc.impegni(c).join(',');
        return rotti;
    };
    return op;
}

TEST_P(InterruzioniDocumento, SavingEditedSalesOrderLinesInterruptedThenRecoveredThroughTheWindow)
{
    QStringList rimaste;
    prova(SalvataggioDettagli(Famiglia::Vendite, rimaste));
}

TEST_P(InterruzioniDocumento, SavingEditedQuoteLinesInterruptedThenRecoveredThroughTheWindow)
{
    QStringList rimaste;
    prova(SalvataggioDettagli(Famiglia::Preventivi, rimaste));
}

TEST_P(InterruzioniDocumento, SavingEditedPurchaseOrderLinesInterruptedThenRecoveredThroughTheWindow)
{
    QStringList rimaste;
    prova(SalvataggioDettagli(Famiglia::Acquisti, rimaste), true);
}

// An order load stopped anywhere, the orders it left recovered through the window, then the
// file loaded again: the order the window removed is loaded anew, not passed over as loaded.
class InterruzioniCaricamento : public InterruzioniDocumento {
protected:
    void SetUp() override
    {
        InterruzioniDocumento::SetUp();
        if (IsSkipped())
            return;
        menu.impostaParam(QStringLiteral("idazienda"), Variant(QStringLiteral("DITTA01")));
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
        gtDataMenu = VbDate::fromYmd(2024, 3, 15);
        ImpostaTabelleOrdiniVendita();
    }
    static QString fileOrdini(const QString &cartella) { return cartella + QStringLiteral("/ordini.ord"); }
    static void carica(const QString &cartella)
    {
        if (!QFileInfo::exists(fileOrdini(cartella)))
            return;
        CaricaOrdini c;
        c.miStatoElab = 1;
        c.EseguiLista(fileOrdini(cartella));
    }
};

TEST_P(InterruzioniCaricamento, AnOrderLoadInterruptedThenRecoveredThroughTheWindowAndLoadedAgain)
{
    QStringList rimaste;
    OperazioneInterrompibile op;
    op.nome = "caricamento ordini ripristinato dalla finestra";
    op.fixture = [](const QString &conn) { CodiciAziendaOrdini(conn); };
    op.preparaCartella = [](const QString &cartella) {
        QStringList uno = OrdineProva(QStringLiteral("uno"));
        uno.removeAt(2);  // no plain line: fewer writes, the same kinds of step
        ScriviFileOrdini(fileOrdini(cartella), uno + OrdineProva(QStringLiteral("due")));
    };
    op.esegui = [](const QString &, const QString &cartella) { carica(cartella); };
    op.recupera = [&rimaste](const QString &, const QString &cartella) {
        goRsLock.reset();
        rimaste = RecuperaDaFinestra(Famiglia::Vendite);
        ImpostaTabelleOrdiniVendita();
        carica(cartella);
    };
    op.pulisci = [] { goRsLock.reset(); };
    op.invarianti = [&rimaste](const QString &conn, const QString &cartella) {
        QStringList rotti = TabelleCoordinamentoNonVuote(conn);
        if (!rimaste.isEmpty())
            rotti << QStringLiteral("righe rimaste nella finestra: ") + rimaste.join(QLatin1String(" / "));
        const QStringList ordini = RigheQuery(conn, QStringLiteral("SELECT Descrizione FROM OrdVenTest ORDER BY NumRif"));
        if (ordini != QStringList({"uno", "due"}))
            rotti << QStringLiteral("ordini: ") + ordini.join(QLatin1Char(','));
        rotti << ConteggiDiversi(conn, {{"SELECT COUNT(*) FROM OrdVenDett", 3},
                                        {"SELECT COUNT(*) FROM OrdVenLiv", 4},
                                        {"SELECT COUNT(*) FROM OrdVenSpese", 2},
                                        {"SELECT COUNT(*) FROM CaricoOrdFile", 2}});
        rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        if (QFileInfo::exists(fileOrdini(cartella)))
            rotti << QStringLiteral("il file non è stato caricato per intero");
        return rotti;
    };
    prova(op, true);
}

ORV_SU_OGNI_MOTORE(InterruzioniDocumento);
ORV_SU_OGNI_MOTORE(InterruzioniCaricamento);

}  // namespace
