// The save of a document from its staging rows, by plain copy and with the commitments, stopped at
// every write and recovered through its family's recovery window as a user does it; and the
// window's own steps that complete such a save ("8" and "B") stopped at every write and recovered
// again. Whatever the stop, the document ends as the uninterrupted save leaves it (or, when the
// save never began, as it was), the commitments equal to the recompute, nothing staged or locked.
#include <QFile>

#include "maintenance/riferimento_ordinato.h"
#include "recovery/documento_fixture.h"
#include "recovery/recupero_da_finestra.h"

namespace interruzioni_salvataggio_test {

// A lock row at `stato` of the document's editing, as the editing program leaves it.
void lockDocumento(const DocumentoInModifica &doc, const QString &c, const char *stato)
{
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Ora, Gestione, Varie, "
                                       "PadreTipo, PadreAnno, PadreNumReg) VALUES (%1, 2025, 7, 'mario', %2, %3, %4, '', "
                                       "'', 0, 0)")
                            .arg(UtilLib.SqlVal(Variant(doc.config().tipoLock), 8),
                                 UtilLib.SqlVal(Variant(QString::fromLatin1(stato)), 8),
                                 UtilLib.SqlVal(Variant(VbDate::fromYmd(2025, 3, 14)), 7),
                                 UtilLib.SqlVal(Variant(doc.config().gestDoc), 8)));
}

// Where the edited document stands when a plain copy saves it. The editing has kept the
// commitments of the document's family up to date line by line, so they are already those of
// the new rows, which are staged; the real rows are the old ones. Copiato: the copy made as well
// (the real rows the new ones). Cancellato: the real levels deleted, the lines not yet.
enum class Reali { Vecchie, Copiate, LivelliCancellati };

void documentoDaCopiare(const DocumentoInModifica &doc, const QString &c, Reali reali, const char *stato)
{
    const QString salvo = gsNomeConn;
    gsNomeConn = c;
    DocumentoInModifica::articoli(c);
    doc.prepara(c, false, "");
    if (doc.config().impegna) {
        // The new rows posted: moved in with their commitments, then put back in staging.
        QString chiave, utente, gestione = doc.config().gestDoc, varie;
        bool nuovo = true;
        LockDati(QStringLiteral("0"), doc.config().tipoLock, 2025, 7, nuovo, false, chiave, QStringLiteral("Il movimento"),
                 utente, gestione, varie);
        AggiornaDocDaApp(2025, 7, false, false, chiave, true);
        SbloccaDati(chiave, true);
        CancRigheAppDoc(2025, 7, doc.config().tabDett, doc.config().tabLiv, false);
        MettiRigheDocumento(c, doc.config().tabDettApp, doc.config().tabLivApp, true);
    }
    MettiRigheDocumento(c, doc.config().tabDett, doc.config().tabLiv, reali == Reali::Copiate);
    if (reali == Reali::LivelliCancellati)
        DbConn.EseguiSql(c, QStringLiteral("DELETE FROM %1").arg(doc.config().tabLiv));
    lockDocumento(doc, c, stato);
    gsNomeConn = salvo;
}

// The document's lock re-read as the program saving it holds it: the key of its open row, or
// empty when there is none.
QString rileggiLock(const DocumentoInModifica &doc)
{
    QString chiave, utente, gestione, varie;
    bool nuovo = true;
    if (LockDati(QStringLiteral("0"), doc.config().tipoLock, 2025, 7, nuovo, false, chiave, QStringLiteral("Il movimento"),
                 utente, gestione, varie, true) != EsitoLock::Preso) {
        if (goRsLock && !chiave.isEmpty())
            goRsLock->ChiudiRs(chiave);
        return {};
    }
    return chiave;
}

QString faseLock(const QString &c)
{
    const QStringList r = RigheQuery(c, QStringLiteral("SELECT Stato FROM LockGest WHERE Anno = 2025 AND NumReg = 7"));
    return r.isEmpty() ? QStringLiteral("-") : r.front();
}

class InterruzioniSalvataggio : public AmbienteDocumento {
protected:
    // The recovery through the window, after the stage the document's lock shows at the first
    // recovery of a run is noted in the run's folder (a file: the first recovery may run in a
    // process of its own).
    static void recuperaDaFinestra(Famiglia fam, const QString &c, const QString &cartella, QStringList &rimaste)
    {
        QFile fase(cartella + QStringLiteral("/fase"));
        if (!fase.exists() && fase.open(QIODevice::WriteOnly))
            fase.write(faseLock(c).toUtf8());
        fase.close();
        goRsLock.reset();
        rimaste = RecuperaDaFinestra(fam);
    }
    static QString faseIniziale(const QString &cartella)
    {
        QFile fase(cartella + QStringLiteral("/fase"));
        return fase.open(QIODevice::ReadOnly) ? QString::fromUtf8(fase.readAll()) : QString();
    }

    // The invariants of every run: nothing left listed, locked or staged; every table as the
    // uninterrupted run leaves it, or, with `comePrima` and the save found not begun (its lock at
    // "0", whose step throws the staged rows away), the document's rows the old ones and the
    // commitments those it had; the commitments (of an order family) those of the recompute
    // whenever the document holds its new rows.
    static std::function<QStringList(const QString &, const QString &)> invarianti(const DocumentoInModifica &doc,
                                                                                    const QStringList &rimaste,
                                                                                    const QStringList &impegniPrima,
                                                                                    bool comePrima)
    {
        auto intera = ComeLaRunIntera();
        return [doc, &rimaste, intera, impegniPrima, comePrima](const QString &c, const QString &cartella) {
            QStringList rotti = TabelleCoordinamentoNonVuote(c);
            if (!rimaste.isEmpty())
                rotti << QStringLiteral("righe rimaste nella finestra: ") + rimaste.join(QLatin1String(" / "));
            if (comePrima && faseIniziale(cartella) == QLatin1String("0")) {
                Confronta(rotti, "righe", doc.righe(c, doc.config().tabDett), RigheVecchie);
                Confronta(rotti, "livelli", doc.livelli(c, doc.config().tabLiv), LivelliVecchi);
                Confronta(rotti, "impegni", doc.impegni(c), impegniPrima);
                return rotti;
            }
            rotti << intera(c, cartella);
            Confronta(rotti, "righe", doc.righe(c, doc.config().tabDett), RigheNuove);
            Confronta(rotti, "livelli", doc.livelli(c, doc.config().tabLiv), LivelliNuovi);
            rotti << ProgressiviDiversiDaRiferimento(c, doc.config().famiglia == Famiglia::Acquisti, 2025, giNumDecLire,
                                                     giNumDecEuro);
            // A quote commits nothing, whatever the recompute reads.
            if (!doc.config().impegna)
                Confronta(rotti, "impegni", doc.impegni(c), {});
            return rotti;
        };
    }

    void prova(const OperazioneInterrompibile &op)
    {
        // On the server a sample of 5 points (each run there copies a database), as the other
        // document tests take.
        const EsitoInterruzioni e = ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita}, 5);
        std::printf("%s: %s\n", op.nome.c_str(), qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
        EXPECT_TRUE(e.violazioni.isEmpty()) << op.nome << ": " << e.riepilogo().toStdString();
    }
};

// The plain copy run by the program that edits an order, from the lock it holds at "0": the old
// rows deleted, the new ones copied, then the staged rows dropped and the lock released together.
// Stopped at any write, whether by a failing write or by the program ending there, the window
// completes it as it began, nothing posted: stopped after its copy, it is copied again over what
// it wrote. (The move with the commitments is what the window's "&Salva" runs for an order, and
// this copy what it runs for a quote: those are proven through the window with the edited lines.)
TEST_P(InterruzioniSalvataggio, APlainCopyStoppedAtEveryWriteIsCompletedThroughTheWindow)
{
    for (const Famiglia fam : {Famiglia::Vendite, Famiglia::Acquisti}) {
        const DocumentoInModifica doc(fam);
        QStringList rimaste;
        OperazioneInterrompibile op;
        op.nome = "salvataggio per copia, " + doc.config().nomeFinestra.toStdString();
        op.fixture = [doc](const QString &c) { documentoDaCopiare(doc, c, Reali::Vecchie, "0"); };
        op.esegui = [doc](const QString &, const QString &) {
            doc.impostaTabelle();
            QString chiave = rileggiLock(doc);
            if (!chiave.isEmpty() && AggiornaDocDaApp(2025, 7, false, true, chiave, false))
                ChiudiCopiaDaAppDoc(2025, 7, chiave, doc.config().tipoLock);
        };
        op.recupera = [fam, &rimaste](const QString &c, const QString &cartella) {
            recuperaDaFinestra(fam, c, cartella, rimaste);
        };
        op.pulisci = [] { goRsLock.reset(); };
        // Before the save the commitments were already the new rows' (the editing posted them).
        op.invarianti = invarianti(doc, rimaste, ImpegniNuovi, true);
        prova(op);
    }
}

// The window's steps that complete a plain copy, themselves stopped at every write and then run
// again through the window: "8" with the copy already made (the staged rows all there, the real
// rows already replaced by them), "8" before it, and "B" with the real levels deleted. Each ends
// with the new rows copied once, nothing posted, the staged rows and the lock gone.
TEST_P(InterruzioniSalvataggio, TheStepsCompletingAPlainCopyStoppedAtEveryWriteAndRunAgain)
{
    struct Caso {
        Famiglia fam;
        Reali reali;
        const char *stato;
    };
    // The purchase window runs the same steps on its own tables.
    for (const Caso caso : {Caso{Famiglia::Preventivi, Reali::Copiate, "8"}, Caso{Famiglia::Vendite, Reali::Copiate, "8"},
                            Caso{Famiglia::Preventivi, Reali::Vecchie, "8"},
                            Caso{Famiglia::Vendite, Reali::LivelliCancellati, "B"}}) {
        const DocumentoInModifica doc(caso.fam);
        QStringList rimaste;
        OperazioneInterrompibile op;
        op.nome = std::string("passo ") + caso.stato + ", " + doc.config().nomeFinestra.toStdString();
        op.fixture = [doc, caso](const QString &c) { documentoDaCopiare(doc, c, caso.reali, caso.stato); };
        op.esegui = [fam = caso.fam, &rimaste](const QString &, const QString &) { rimaste = RecuperaDaFinestra(fam, 1); };
        op.recupera = [fam = caso.fam, &rimaste](const QString &c, const QString &cartella) {
            recuperaDaFinestra(fam, c, cartella, rimaste);
        };
        op.pulisci = [] { goRsLock.reset(); };
        op.invarianti = invarianti(doc, rimaste, {}, false);
        prova(op);
    }
}

ORV_SU_OGNI_MOTORE(InterruzioniSalvataggio);

}  // namespace interruzioni_salvataggio_test
