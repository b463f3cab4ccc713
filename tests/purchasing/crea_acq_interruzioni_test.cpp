// The creation of a quote's purchase orders interrupted at each of its writes, then resumed as
// the recovery of quote fulfilment does for a document lock left at stage "N": each line bought
// exactly once, the ordered quantities equal to a recompute, every bought line left for the
// line step that carries it into the sales order, each purchase order totalled and released.
#include <QHash>
#include <QSet>

#include "crea_acq_prova.h"
#include "maintenance/riferimento_ordinato.h"
#include "support/interruzioni.h"

namespace {

// The ordered-from-suppliers quantities and values of ArticoliProg for the year against the
// open purchase-order rows; one line for each key where they differ.
QStringList OrdinatoDiversoDaRiferimento(const QString &conn, int16_t anno)
{
    const QHash<QString, TotaleRiferimento> attesi = TotaliRiferimento(conn, true, anno, giNumDecLire, giNumDecEuro);
    QHash<QString, TotaleRiferimento> postati;
    for (const QString &r : RigheQuery(conn, QStringLiteral("SELECT Magazzino, Articolo, Livello1, Livello2, QtaOrdFor, "
                                                            "ValOrdForLire, ValOrdFor FROM ArticoliProg WHERE Anno = ") +
                                                 QString::number(anno))) {
        const QStringList c = r.split(QLatin1Char('|'));
        TotaleRiferimento &t = postati[chiaveRiferimento(c[0], c[1], c[2], c[3])];
        t.qta += UtilLib.ValDbl(Variant(c[4]));
        t.valLire += UtilLib.ValDbl(Variant(c[5]));
        t.valEuro += UtilLib.ValDbl(Variant(c[6]));
    }
    QSet<QString> chiavi;
    for (auto it = attesi.begin(); it != attesi.end(); ++it)
        chiavi.insert(it.key());
    for (auto it = postati.begin(); it != postati.end(); ++it)
        chiavi.insert(it.key());
    QStringList diversi;
    for (const QString &k : chiavi) {
        const TotaleRiferimento a = attesi.value(k), p = postati.value(k);
        if (std::abs(a.qta - p.qta) > 1e-9 || std::abs(a.valLire - p.valLire) > 1e-4 ||
            std::abs(a.valEuro - p.valEuro) > 1e-4)
            diversi << QStringLiteral("ordinato %1: %2 (%3) invece di %4 (%5)")
                           .arg(k)
                           .arg(p.qta)
                           .arg(p.valEuro)
                           .arg(a.qta)
                           .arg(a.valEuro);
    }
    diversi.sort();
    return diversi;
}

}  // namespace

class CreaAcqInterrotta : public CreaAcqDb {
protected:
    // Quote 2024/1 with a line for each supplier, a second line of the first and a line with two
    // size levels; the quote's lock and the lock of the sales order the fulfilment produces.
    void scenario()
    {
        riga(1, "A1", 2);
        riga(2, "B1", 4);
        riga(3, "A2", 5);
        articolo("T1", "0001", {{"LivGruppo1", "TG"}, {"FlagLivLis", "1"}});
        prezzo("T1", 3.0, "LA", "M");
        prezzo("T1", 3.5, "LA", "L");
        riga(4, "T1", 0, {{"Colli", int16_t(2)}});
        livello(4, "M", 6);
        livello(4, "L", 3);
        inserisci("LockGest", {{"Tipo", "P"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(1)}, {"Utente", "mario"},
                               {"Stato", "0"}, {"Gestione", "5"}});
        inserisci("LockGest", {{"Tipo", "O"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(9)}, {"Utente", "mario"},
                               {"Stato", "1"}, {"Gestione", "5"}, {"PadreTipo", "P"}, {"PadreAnno", int16_t(2024)},
                               {"PadreNumReg", int32_t(1)}});
    }
    // The sales order's lock as the fulfilment holds it: its key, and its stage in `stato`.
    static QString lockDocumento(QString *stato)
    {
        QString chiave, utente, gestione, varie;
        bool nuovo = true;
        if (LockDati(QStringLiteral("1"), QStringLiteral("O"), 2024, 9, nuovo, false, chiave, QStringLiteral("L'ordine"),
                     utente, gestione, varie, true, {}, 0, 0, 0, stato) != EsitoLock::Preso) {
            if (goRsLock && !chiave.isEmpty())
                goRsLock->ChiudiRs(chiave);
            return {};
        }
        return chiave;
    }
    // What the rest of the quote fulfilment does once the purchases are made: the line step,
    // then the document's and the quote's locks released.
    static void fineEvasione(QString &chiaveDoc)
    {
        SbloccaDatiCerto(chiaveDoc, QStringLiteral("O"), 2024, 9);
        QString nessuna;
        SbloccaDatiCerto(nessuna, QStringLiteral("P"), 2024, 1);
    }
};

TEST_P(CreaAcqInterrotta, OgniRigaCompratoUnaVoltaDopoLaRipresa)
{
    OperazioneInterrompibile op;
    op.nome = "creazione degli acquisti da preventivo";
    op.fixture = [this](const QString &c) {
        const QString propria = nome;
        nome = gsNomeConn = c;
        mastriPiede();
        riempi();
        scenario();
        nome = gsNomeConn = propria;
    };
    op.pulisci = [] { goRsLock.reset(); };
    const auto consegnaDoc = [this](QString &chiave) {
        CreaAcqPreventivo p = consegna(1);
        p.locTesDoc = &chiave;
        return p;
    };
    op.esegui = [&](const QString &, const QString &) {
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        QString stato;
        QString chiave = lockDocumento(&stato);
        bool esci = false;
        int16_t n = 0;
        QString errori, fase;
        CreaAcqDaPreventivo(consegnaDoc(chiave), esci, false, fase, n, errori);
        if (!esci)
            fineEvasione(chiave);
    };
    // The quote recovery's road: stage "N" resumes the purchase creation before the line step;
    // any other stage finishes the fulfilment without it.
    op.recupera = [&](const QString &, const QString &) {
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        QString stato;
        QString chiave = lockDocumento(&stato);
        if (stato == QLatin1String("N")) {
            bool esci = false;
            int16_t n = 0;
            QString errori, fase;
            CreaAcqDaPreventivo(consegnaDoc(chiave), esci, true, fase, n, errori);
            if (esci)
                throw VbError(ErrNum::ServerCallFailed, QStringLiteral("ripresa non riuscita: ") + errori);
        }
        fineEvasione(chiave);
    };
    op.invarianti = [](const QString &c, const QString &) {
        QStringList rotti = TabelleCoordinamentoNonVuote(c);
        const long segnate = Conta(c, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE FlagStato IS NOT NULL AND "
                                                     "FlagStato <> ''"));
        const long righeAcq = Conta(c, QStringLiteral("SELECT COUNT(*) FROM OrdAcqDett"));
        if (segnate == 0 && righeAcq == 0)
            return rotti;  // stopped before the hand-over: the fulfilment goes on without purchases
        // Each quote line bought once, and left "4" for the line step that carries it on.
        const QStringList perRiga = RigheQuery(
            c, QStringLiteral("SELECT d.RigLiv, d.FlagStato, (SELECT COUNT(*) FROM OrdAcqDett a WHERE a.TipoProv = 'P' "
                              "AND a.AnnoRifProv = d.Anno AND a.NumRifProv = d.NumRif AND a.RigaRifProv = d.RigLiv) "
                              "FROM PreVenDett d ORDER BY d.RigLiv"));
        if (perRiga != QStringList{"1|4|1", "2|4|1", "3|4|1", "4|4|1"})
            rotti << QStringLiteral("righe comprate: ") + perRiga.join(QLatin1Char(','));
        const QStringList livelli =
            RigheQuery(c, QStringLiteral("SELECT Livello1, FlagStato FROM PreVenLiv ORDER BY Livello1"));
        if (livelli != QStringList{"L|4", "M|4"})
            rotti << QStringLiteral("livelli: ") + livelli.join(QLatin1Char(','));
        const QStringList livAcq =
            RigheQuery(c, QStringLiteral("SELECT Livello1, Qta FROM OrdAcqLiv ORDER BY Livello1"));
        if (livAcq != QStringList{"L|3", "M|6"})
            rotti << QStringLiteral("livelli comprati: ") + livAcq.join(QLatin1Char(','));
        // One order per supplier, its totals those of its lines.
        const QStringList ordini = RigheQuery(
            c, QStringLiteral("SELECT t.ContoFor, t.TotMerce, (SELECT SUM(d.ValTotale) FROM OrdAcqDett d WHERE "
                              "d.Anno = t.Anno AND d.NumRif = t.NumRif) FROM OrdAcqTes t ORDER BY t.ContoFor"));
        if (ordini != QStringList{"0001|68,5|68,5", "0002|10|10"})
            rotti << QStringLiteral("ordini: ") + ordini.join(QLatin1Char(','));
        rotti << OrdinatoDiversoDaRiferimento(c, 2024);
        return rotti;
    };
    // The everyday sample of the writes on SQLite; a smaller one on the server, where each run
    // rebuilds the fixture (ORV_INTERRUZIONI_TUTTE: every write on both).
    const EsitoInterruzioni e =
        ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita}, 8);
    std::printf("%s\n", qPrintable(e.riepilogo().section(QLatin1Char('\n'), 0, 0)));
    EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
}

// A resumed creation finds a purchase order its interrupted run made and left without a line (its
// line no longer to be bought), and is itself interrupted at each of its writes: the recovery,
// which resumes the creation again, still knows that order as the run's own and removes it, and
// all ends as the resumed creation untouched does: no empty purchase order, no lock, each line
// still to be bought bought once. With a line still to be bought (the empty order goes before
// the new one is numbered) and with none (it goes at the end).
TEST_P(CreaAcqInterrotta, UnOrdineRimastoSenzaRigheNonSopravviveAUnaSecondaInterruzione)
{
    struct Caso {
        const char *flagB1;
        QStringList ordini, righe, preventivo;
    };
    for (const Caso &caso : {Caso{"N", {"1|0002"}, {"1|B1|4"}, {"1|0|0", "2|4|1"}},
                             Caso{"0", {}, {}, {"1|0|0", "2|0|0"}}}) {
        SCOPED_TRACE(caso.flagB1);
        OperazioneInterrompibile op;
        op.nome = "ripresa della creazione degli acquisti con un ordine rimasto senza righe";
        op.fixture = [this, &caso](const QString &c) {
            const QString propria = nome;
            nome = gsNomeConn = c;
            mastriPiede();
            riempi();
            riga(1, "A1", 2, {{"FlagStato", "0"}});
            riga(2, "B1", 4, {{"FlagStato", caso.flagB1}});
            inserisci("OrdAcqTes", {{"Anno", int16_t(2024)}, {"NumRif", int32_t(1)}, {"FattDocumento", "OA"},
                                    {"GruppoFor", "40"}, {"MastroFor", "01"}, {"ContoFor", "0001"}, {"RagOrd", "S"}});
            inserisci("LockGest", {{"Tipo", "A"}, {"Anno", int16_t(2024)}, {"NumReg", int32_t(1)}, {"Utente", "mario"},
                                   {"Stato", "0"}, {"Gestione", "5"}, {"PadreTipo", "P"}, {"PadreAnno", int16_t(2024)},
                                   {"PadreNumReg", int32_t(1)}});
            nome = gsNomeConn = propria;
        };
        op.pulisci = [] { goRsLock.reset(); };
        const auto riprendi = [this]() {
            const Esito e = crea(consegna(1), true);
            if (e.esci)
                throw VbError(ErrNum::ServerCallFailed, QStringLiteral("ripresa non riuscita: ") + e.errori);
        };
        op.esegui = [&](const QString &, const QString &) { crea(consegna(1), true); };
        // The quote recovery's road for a document lock left at stage "N": the creation resumed.
        op.recupera = [&](const QString &, const QString &) { riprendi(); };
        op.invarianti = [&caso](const QString &c, const QString &) {
            QStringList rotti = TabelleCoordinamentoNonVuote(c);
            const QStringList ordini = RigheQuery(c, QStringLiteral("SELECT NumRif, ContoFor FROM OrdAcqTes"));
            if (ordini != caso.ordini)
                rotti << QStringLiteral("ordini: ") + ordini.join(QLatin1Char(','));
            const QStringList righe = RigheQuery(c, QStringLiteral("SELECT NumRif, Articolo, Qta FROM OrdAcqDett"));
            if (righe != caso.righe)
                rotti << QStringLiteral("righe: ") + righe.join(QLatin1Char(','));
            const QStringList preventivo = RigheQuery(
                c, QStringLiteral("SELECT d.RigLiv, d.FlagStato, (SELECT COUNT(*) FROM OrdAcqDett a WHERE a.TipoProv = "
                                  "'P' AND a.AnnoRifProv = d.Anno AND a.NumRifProv = d.NumRif AND a.RigaRifProv = "
                                  "d.RigLiv) FROM PreVenDett d ORDER BY d.RigLiv"));
            if (preventivo != caso.preventivo)
                rotti << QStringLiteral("righe di preventivo: ") + preventivo.join(QLatin1Char(','));
            rotti << OrdinatoDiversoDaRiferimento(c, 2024);
            return rotti;
        };
        const EsitoInterruzioni e = ProvaInterruzioni(op, GetParam(), {ModoInterruzione::Errore, ModoInterruzione::Uscita});
        EXPECT_TRUE(e.violazioni.isEmpty()) << e.riepilogo().toStdString();
    }
}

ORV_SU_OGNI_MOTORE(CreaAcqInterrotta);
