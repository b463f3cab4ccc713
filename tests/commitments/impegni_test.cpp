// Commitment posting of whole orders: from staging and back, years, values, bills of materials,
// errors of a row, row conflicts and two users posting the same article.
#include "commitments/errore_ord.h"
#include "fixture_ordini.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "support/errore_vb.h"

namespace {

class Impegni : public Ordini {
protected:
    // Order num with one staged line of 5 VITE, over an empty commitment row; no message yet.
    void ordineDiUnaRiga(int32_t num)
    {
        m_msg.azzera();
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        progressivo(2024, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"), QStringLiteral("~ç~"), 0);
        testata(num);
        riga(QStringLiteral("OrdVenDettApp"), num, 1, QStringLiteral("VITE"), 5);
    }
};
ORV_SU_OGNI_MOTORE(Impegni);

// Makes the next n saves of a progressive row fail with the error.
void guastoProgressivo(int n, long numero)
{
    static int restanti;
    static long errore;
    static std::function<void()> guasto;
    restanti = n;
    errore = numero;
    guasto = [] {
        if (restanti-- > 0) {
            impostaPrimaDiSalvareProgressivo(guasto);
            throw VbError(errore, descrizioneErrore(errore));
        }
    };
    impostaPrimaDiSalvareProgressivo(guasto);
}

}  // namespace

TEST_P(Impegni, UnOrdineConTaglieDaAppoggioPostatoETolto)
{
    progressivo(2024, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"), QStringLiteral("~ç~"), 7, 100);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("S"), QStringLiteral("ROSSO"), 1);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"), QStringLiteral("ROSSO"), 0);
    testata(1);
    riga(QStringLiteral("OrdVenDettApp"), 1, 1, QStringLiteral("VITE"), 10, 0, 100000, 51.65);
    riga(QStringLiteral("OrdVenDettApp"), 1, 2, QStringLiteral("MAGLIA"), 5, 0, 0, 25);
    livello(QStringLiteral("OrdVenLivApp"), 1, 2, QStringLiteral("S"), QStringLiteral("ROSSO"), 2, 10);
    livello(QStringLiteral("OrdVenLivApp"), 1, 2, QStringLiteral("M"), QStringLiteral("ROSSO"), 3, 15);
    riga(QStringLiteral("OrdVenDettApp"), 1, 3, QString(), 0);  // a description line
    const QStringList prima = progressivi();

    ASSERT_EQ(aggiorna(1, true), 0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDettApp")) + conta(QStringLiteral("OrdVenLivApp")), 0)
        << "every staged row is consumed";
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE FlagStato = '0'")), 3) << "the staged flag is copied";
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 2);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 17);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"),
                               QStringLiteral("~ç~"), "ValImpCli"),
                     151.65)
        << "nothing fulfilled: the value as stored";
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("S"),
                               QStringLiteral("ROSSO")),
                     3);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"),
                               QStringLiteral("ROSSO")),
                     3);
    EXPECT_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA")), -1)
        << "an article with sizes posts through its level rows only";
    EXPECT_EQ(CreaInElabOrd().testo(), QStringLiteral("Aggiornamento Impegni in corso: Righe di dettaglio"));

    ASSERT_EQ(disaggiorna(1), 0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")) + conta(QStringLiteral("OrdVenLiv")), 0);
    EXPECT_EQ(progressivi(), prima);
}

TEST_P(Impegni, AnniPostatiECreati)
{
    // Order of 2022, current year 2024, a row only for 2023: 2023 is posted, 2024 and 2022 are
    // created; no year in between is created.
    progressivo(2023, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"), QStringLiteral("~ç~"), 1);
    testata(1, QStringLiteral("OC"), 2022);
    riga(QStringLiteral("OrdVenDett"), 1, 1, QStringLiteral("VITE"), 4, 0, 0, 0, QStringLiteral("I"), 2022);
    scDbRs rs;
    QString tes, righe;
    int16_t e = 0;
    ASSERT_EQ(AggiornaImpegni(2022, 1, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), e), 0);
    EXPECT_EQ(impegnato(2022, QStringLiteral("01"), QStringLiteral("VITE")), 4);
    EXPECT_EQ(impegnato(2023, QStringLiteral("01"), QStringLiteral("VITE")), 5);
    EXPECT_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE FlagStato = '0'")), 1) << "in place the row is marked";

    // An order of a later year than the current one: only its own year is created.
    testata(2, QStringLiteral("OC"), 2025);
    riga(QStringLiteral("OrdVenDett"), 2, 1, QStringLiteral("C1"), 2, 0, 0, 0, QStringLiteral("0"), 2025);
    QString tes2;
    ASSERT_EQ(AggiornaImpegni(2025, 2, rs, QStringLiteral("D"), false, tes2, righe, false, QStringLiteral("0"), e), 0);
    EXPECT_EQ(impegnato(2025, QStringLiteral("01"), QStringLiteral("C1")), 2);
    EXPECT_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("C1")), -1);

    // Taking off where no row exists creates nothing.
    QString righeD;
    ASSERT_EQ(DisaggiornaImpegni(2025, 2, rs, righeD, QStringLiteral("D"), false, tes2, true, QStringLiteral("I"), e), 0);
    EXPECT_EQ(impegnato(2025, QStringLiteral("01"), QStringLiteral("C1")), 0);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'C1'")), 1);
}

TEST_P(Impegni, AnniDellOrdineFinoAlCorrenteConUnaRigaGiaDellAnnoCorrente)
{
    // Order of 2022, current year 2024: the rows of 2022 to 2024 are posted, the 2024 row being
    // there already, only 2022 is created; the rows of 2021 and 2025 are left alone.
    for (const auto &[anno, qta] : {std::pair{2021, 1}, {2024, 2}, {2025, 3}})
        progressivo(int16_t(anno), QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"),
                    QStringLiteral("~ç~"), qta);
    testata(1, QStringLiteral("OC"), 2022);
    riga(QStringLiteral("OrdVenDett"), 1, 1, QStringLiteral("VITE"), 4, 0, 0, 0, QStringLiteral("I"), 2022);
    scDbRs rs;
    QString tes, righe;
    int16_t e = 0;
    ASSERT_EQ(AggiornaImpegni(2022, 1, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), e), 0);
    EXPECT_EQ(impegnato(2021, QStringLiteral("01"), QStringLiteral("VITE")), 1);
    EXPECT_EQ(impegnato(2022, QStringLiteral("01"), QStringLiteral("VITE")), 4);
    EXPECT_EQ(impegnato(2023, QStringLiteral("01"), QStringLiteral("VITE")), -1);
    EXPECT_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 6);
    EXPECT_EQ(impegnato(2025, QStringLiteral("01"), QStringLiteral("VITE")), 3);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'VITE'")), 4);
}

TEST_P(Impegni, ResiduoFattoreValoriEIvaESaltati)
{
    struct Caso {
        const char *nome;
        const char *fattDoc, *ivati, *stato, *articolo;
        double qta, evasa, fatCon, lire;
        double attesoQta, attesoLire;  // -1: nothing posted
    } casi[] = {
        {"fattore e quota evasa", "OC", "N", "", "VITE", 10, 4, 2.5, 100000, 15, 60000},
        {"prezzi ivati", "OC", "S", "", "VITE", 10, 4, 2.5, 100000, 15, 49180},
        {"quantità zero con evaso", "OC", "N", "", "VITE", 0, 3, 0, 100000, -3, 0},
        {"ordine evaso in minuscolo", "OC", "N", "e", "VITE", 10, 0, 0, 100, -1, -1},
        {"articolo non di magazzino", "OC", "N", "", "SERVIZIO", 10, 0, 0, 100, -1, -1},
        {"causale che non muove", "ON", "N", "", "VITE", 10, 0, 0, 100, -1, -1},
    };
    int32_t num = 0;
    for (const Caso &c : casi) {
        ++num;
        esegui(QStringLiteral("DELETE FROM ArticoliProg"));
        esegui(QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif, FattDocumento, MagazzProv, PrezziIvati, Stato) "
                              "VALUES (2024, %1, '%2', '01', '%3', %4)")
                   .arg(num)
                   .arg(QLatin1String(c.fattDoc), QLatin1String(c.ivati),
                        *c.stato ? QStringLiteral("'%1'").arg(QLatin1String(c.stato)) : QStringLiteral("NULL")));
        riga(QStringLiteral("OrdVenDett"), num, 1, QLatin1String(c.articolo), c.qta, c.evasa, c.lire);
        esegui(QStringLiteral("UPDATE OrdVenDett SET FatCon = %1 WHERE NumRif = %2").arg(c.fatCon).arg(num));
        EXPECT_EQ(aggiorna(num, false, -2), 0) << c.nome;
        EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QLatin1String(c.articolo)), c.attesoQta) << c.nome;
        EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QLatin1String(c.articolo), QStringLiteral("~ç~"),
                                   QStringLiteral("~ç~"), "ValImpCliLire"),
                         c.attesoLire)
            << c.nome;
    }
}

TEST_P(Impegni, DistintaADueLivelliPostaIComponentiDelResiduo)
{
    // 4 kits ordered, 1 fulfilled. The components have no progressive row yet: each gets what
    // is still to be fulfilled (3 kits), not the whole order.
    testata(1);
    riga(QStringLiteral("OrdVenDett"), 1, 1, QStringLiteral("KIT"), 4, 1);
    ASSERT_EQ(aggiorna(1, false, -2), 0);
    EXPECT_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("KIT")), 3);
    EXPECT_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1")), 6);
    EXPECT_NEAR(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C2")), 11.988, 1e-9)
        << "0.333 per sub-assembly in the sales unit, 12 stock units each";
    EXPECT_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C3")), 9);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'SUB'")), 0) << "a sub-assembly is never posted";

    ASSERT_EQ(disaggiorna(1), 0);
    for (const char *c : {"C1", "C2", "C3"})
        EXPECT_NEAR(impegnato(2024, QStringLiteral("COMP"), QLatin1String(c)), 0, 1e-9) << c;
    EXPECT_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("KIT")), 0);

    // Without bills of materials in use nothing is exploded.
    m_menu.impostaParam(QStringLiteral("Ditta.InstDiBa"), QStringLiteral("N"));
    testata(2);
    riga(QStringLiteral("OrdVenDett"), 2, 1, QStringLiteral("KIT"), 1);
    ASSERT_EQ(aggiorna(2, false, -2), 0);
    EXPECT_EQ(impegnato(2024, QStringLiteral("COMP"), QStringLiteral("C1")), 0);
}

TEST_P(Impegni, UnaDistintaCheContieneSeStessaFermaLaRiga)
{
    for (const char *s : {"INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('ANELLO1', 'PZ', 'S', '1')",
                          "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('ANELLO2', 'PZ', 'S', '1')",
                          "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('ANELLO1', 'C1', 'PZ', 1)",
                          "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('ANELLO1', 'ANELLO2', 'PZ', 1)",
                          "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('ANELLO2', 'ANELLO1', 'PZ', 1)"})
        esegui(QString::fromUtf8(s));
    testata(1);
    riga(QStringLiteral("OrdVenDett"), 1, 1, QStringLiteral("ANELLO1"), 2, 0, 0, 0, QStringLiteral("I"));
    scDbRs rs;
    QString tes, righe;
    int16_t e = -2;
    const int32_t r = AggiornaImpegni(2024, 1, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), e);
    EXPECT_EQ(r, ErrNum::InvalidProcedureCall);
    EXPECT_EQ(e, ErrNum::InvalidProcedureCall);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg")), 0) << "the row's own posting and its components are rolled back";

    // Shown in the error window, which names the article; the call goes on with the row.
    std::vector<DatiErrAggOrd> mostrati;
    impostaGestoreErrAggOrd([&](const DatiErrAggOrd &d) { mostrati.push_back(d); });
    QString tes2;
    int16_t zero = 0;
    EXPECT_EQ(AggiornaImpegni(2024, 1, rs, QStringLiteral("D"), false, tes2, righe, false, QStringLiteral("0"), zero), 0);
    impostaGestoreErrAggOrd({});
    ASSERT_EQ(mostrati.size(), 1u);
    EXPECT_EQ(mostrati[0].titolo, QStringLiteral("Errore durante l'Aggiornamento"));
    EXPECT_TRUE(mostrati[0].messaggio.startsWith(QStringLiteral("Errore (5) "))) << mostrati[0].messaggio.toStdString();
    EXPECT_TRUE(mostrati[0].messaggio.contains(QStringLiteral("ANELLO1"))) << mostrati[0].messaggio.toStdString();
    EXPECT_EQ(mostrati[0].campi[1], QStringLiteral("1"));
    EXPECT_EQ(mostrati[0].campi[9], QStringLiteral("ANELLO1"));
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg")), 0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE FlagStato = '0'")), 1);
}

TEST_P(Impegni, ConflittiDiRigaRiprovatiPoiChiesti)
{
    struct Caso {
        const char *nome;
        long errore;
        int guasti;
        int risposta;        // 0: no question expected
        const char *testo;   // end of the progress text, or nullptr
        double atteso;       // quantity committed afterwards
    } casi[] = {
        {"bloccata due volte", ErrNum::RowLocked, 2, 0, "Dati bloccati tentativo n. 3", 5},
        {"modificata due volte", ErrNum::RowChanged, 2, 0, "Dati modificati tentativo n. 2", 5},
        {"dieci volte, si riprova", ErrNum::RowLocked, 10, MsgBoxRisposta::Si, "Dati bloccati tentativo n. 1", 5},
        {"dieci volte, no", ErrNum::RowChanged, 10, MsgBoxRisposta::No, nullptr, 0},
    };
    int32_t num = 0;
    for (const Caso &c : casi) {
        ordineDiUnaRiga(++num);
        if (c.risposta)
            m_msg.rispondiMsgBox({c.risposta});
        guastoProgressivo(c.guasti, c.errore);
        EXPECT_EQ(aggiorna(num, true), 0) << c.nome;
        impostaPrimaDiSalvareProgressivo(nullptr);
        if (c.testo) {
            EXPECT_TRUE(CreaInElabOrd().testo().endsWith(QLatin1String(c.testo)))
                << c.nome << ": " << CreaInElabOrd().testo().toStdString();
        }
        ASSERT_EQ(m_msg.msgBoxMostrati().size(), c.risposta ? 1u : 0u) << c.nome;
        if (c.risposta) {
            EXPECT_EQ(m_msg.msgBoxMostrati()[0].testo,
                      (c.errore == ErrNum::RowLocked ? QStringLiteral("Dati in uso da altri: RIPROVARE")
                                                     : QStringLiteral("Dati modificati da altri: RIPROVARE")) +
                          QStringLiteral("\r\n(In caso contrario i dati delle sintesi movimenti potrebbero non "
                                         "essere giusti)"));
        }
        EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), c.atteso)
            << c.nome;
        EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE NumRif = %1").arg(num)), 1)
            << c.nome << ": the row is moved whatever the answer";
    }
}

TEST_P(Impegni, DueUtentiSulloStessoArticoloSommanoEntrambi)
{
    progressivo(2024, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"), QStringLiteral("~ç~"), 10);
    testata(1);
    riga(QStringLiteral("OrdVenDett"), 1, 1, QStringLiteral("VITE"), 5, 0, 0, 50);
    testata(2);
    riga(QStringLiteral("OrdVenDett"), 2, 1, QStringLiteral("VITE"), 3, 0, 0, 30);

    // Anna has read the progressive row and is about to save it when Bruno posts his order. A
    // server lets Bruno's posting in, and Anna's save then finds the row changed and runs the
    // row again; a file database keeps Bruno out until Anna's transaction ends (his write waits,
    // then fails as locked), and he posts after her.
    const bool server = GetParam() == Motore::Postgres;
    DbConn.ImpostaAttesaBlocco(m_connB, 200);
    bool bruno = false;
    long rifiutato = 0;
    impostaPrimaDiSalvareProgressivo([&] {
        utenteB();
        if (server)
            bruno = aggiorna(2, false, -2) == 0;
        else
            rifiutato = numeroErrore([&] { esegui(QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = 0")); });
        utenteA();
    });
    EXPECT_EQ(aggiorna(1, false, -2), 0);
    if (!server) {
        EXPECT_EQ(rifiutato, ErrNum::RowLocked);
        utenteB();
        bruno = aggiorna(2, false, -2) == 0;
        utenteA();
    }
    EXPECT_TRUE(bruno);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 18);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"),
                               QStringLiteral("~ç~"), "ValImpCli"),
                     80);
}

TEST_P(Impegni, LivelliSenzaGestioneTaglieSuUnaSolaRiga)
{
    // Without level management every level row posts to the no-level row; a second order finds
    // the row the first one created.
    m_menu.impostaParam(QStringLiteral("Mag.GesTaglie"), QStringLiteral("N"));
    for (int32_t num : {1, 2}) {
        testata(num);
        riga(QStringLiteral("OrdVenDett"), num, 1, QStringLiteral("MAGLIA"), 5);
        livello(QStringLiteral("OrdVenLiv"), num, 1, QStringLiteral("S"), QStringLiteral("ROSSO"), 2);
        livello(QStringLiteral("OrdVenLiv"), num, 1, QStringLiteral("M"), QStringLiteral("ROSSO"), 3);
        EXPECT_EQ(aggiorna(num, false, -2), 0) << num;
    }
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA")), 10);
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg")), 1);
}

// Levels as the rest of the suite stores them: a progressive row kept as " M" is found by an
// order level " M" (never the row "M"), whatever its second level is, empty or blanks; a level
// of blanks alone is no level; a pair not yet there is created as read.
TEST_P(Impegni, ILivelliSonoQuelliLettiSoloIBianchiNonSonoUnLivello)
{
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral(" M"), QStringLiteral("~ç~"), 1);
    progressivo(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("M"), QStringLiteral("~ç~"), 100);
    struct Caso {
        int rig;
        const char *l1, *l2;
        double qta;
    };
    const Caso casi[] = {
        {1, " M", "", 2},
        {2, " M", " ", 3},
        {3, " M", "   ", 4},
        {4, "   ", "   ", 5},
        {5, " L", " ROSSO", 6},
    };
    testata(1);
    for (const Caso &c : casi) {
        riga(QStringLiteral("OrdVenDett"), 1, c.rig, QStringLiteral("MAGLIA"), c.qta);
        esegui(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, Qta, QtaEvasa, ValLire, "
                              "ValEuro, FlagStato) VALUES (2024, 1, %1, '%2', '%3', %4, 0, 0, 0, '0')")
                   .arg(c.rig)
                   .arg(QLatin1String(c.l1), QLatin1String(c.l2))
                   .arg(c.qta));
    }
    const auto ordinati = [this] {
        QStringList r = progressivi();
        r.sort();
        return r;
    };
    ASSERT_EQ(aggiorna(1, false), 0);
    // " M": 1 + 2 + 3 + 4; blanks alone: the no-level row, created; " L", " ROSSO" created as read.
    EXPECT_EQ(ordinati(), QStringList({QStringLiteral("2024|01|MAGLIA| L| ROSSO|6|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA| M|~ç~|10|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|M|~ç~|100|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|~ç~|~ç~|5|0|0|0|0")}));
    ASSERT_EQ(disaggiorna(1, false), 0);
    EXPECT_EQ(ordinati(), QStringList({QStringLiteral("2024|01|MAGLIA| L| ROSSO|0|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA| M|~ç~|1|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|M|~ç~|100|0|0|0|0"),
                                       QStringLiteral("2024|01|MAGLIA|~ç~|~ç~|0|0|0|0|0")}));
}

TEST_P(Impegni, TolteInSospesoERipostateDalRecupero)
{
    // The document save takes the order off marking its rows "I"; the recovery posts in place
    // only the rows still marked, level rows by their detail row's mark.
    progressivo(2024, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"), QStringLiteral("~ç~"), 0);
    testata(1);
    riga(QStringLiteral("OrdVenDett"), 1, 1, QStringLiteral("VITE"), 4, 0, 0, 0, QStringLiteral("I"));
    riga(QStringLiteral("OrdVenDett"), 1, 2, QStringLiteral("MAGLIA"), 5, 0, 0, 0, QStringLiteral("I"));
    livello(QStringLiteral("OrdVenLiv"), 1, 2, QStringLiteral("S"), QStringLiteral("ROSSO"), 5);
    ASSERT_EQ(aggiorna(1, false, -2), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 4);

    ASSERT_EQ(disaggiorna(1, false, -2), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 0);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE FlagStato = 'I'")), 2);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE FlagStato = 'I'")), 1) << "rows are kept and marked";

    // Only the first line waits to be posted again; its level row does not depend on its own mark.
    esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = '0' WHERE RigLiv = 1"));
    esegui(QStringLiteral("UPDATE OrdVenDett SET FlagStato = 'I' WHERE RigLiv = 2"));
    esegui(QStringLiteral("UPDATE OrdVenLiv SET FlagStato = '0'"));
    ASSERT_EQ(aggiorna(1, false, -2, true), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 0);
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("MAGLIA"), QStringLiteral("S"),
                               QStringLiteral("ROSSO")),
                     5);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE FlagStato = '0'")), 2);
}

TEST_P(Impegni, UnaCopiaDaAppoggioFallitaFermaLOrdineSenzaPerdereLaRiga)
{
    // The real table already holds the line: its copy fails, the row's posting is rolled back,
    // the line stays in staging for the recovery, and the call reports the error.
    progressivo(2024, QStringLiteral("01"), QStringLiteral("VITE"), QStringLiteral("~ç~"), QStringLiteral("~ç~"), 1);
    testata(1);
    riga(QStringLiteral("OrdVenDett"), 1, 1, QStringLiteral("C1"), 1);
    riga(QStringLiteral("OrdVenDettApp"), 1, 1, QStringLiteral("VITE"), 4);
    scDbRs rs;
    QString tes, righe;
    int16_t e = 0;
    EXPECT_EQ(AggiornaImpegni(2024, 1, rs, QStringLiteral("D"), false, tes, righe, true, QString(), e),
              ErrNum::DuplicateKey);
    ASSERT_FALSE(m_msg.mostrati().empty());
    EXPECT_EQ(m_msg.mostrati().back().testo,
              QStringLiteral("Errore 3022 nel trasferimento dati dall'archivio di appoggio\r\nVerificare il problema "
                             "ed usare il programma di ripristino"));
    EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), 1);
    EXPECT_EQ(conta(QStringLiteral("OrdVenDettApp")), 1);
    EXPECT_TRUE(righe.isEmpty());
}

// Inside a transaction of the caller's (an order load saves each order whole) a row never waits
// on a locked row nor asks: it stops at once with the error, rolled back to its own savepoint
// only, the caller's work and transaction still there for the caller to roll back and run again.
// A row changed by another user, whose work is committed by then, is read again in place, up to
// ten attempts, and then stops the same way.
TEST_P(Impegni, ConflittiDiRigaInUnaTransazioneDelChiamante)
{
    struct Caso {
        const char *nome;
        long errore;
        int guasti;
        int32_t esito;   // what the posting answers
        double atteso;   // quantity committed once the caller commits
    } casi[] = {
        {"bloccata una volta", ErrNum::RowLocked, 1, ErrNum::RowLocked, 0},
        {"modificata due volte", ErrNum::RowChanged, 2, 0, 5},
        {"modificata dieci volte", ErrNum::RowChanged, 10, ErrNum::RowChanged, 0},
    };
    int32_t num = 0;
    for (const Caso &c : casi) {
        ordineDiUnaRiga(++num);
        DbConn.IniziaTransazione(gsNomeConn);
        esegui(QStringLiteral("UPDATE OrdVenTest SET Stato = 'X' WHERE NumRif = %1").arg(num));
        guastoProgressivo(c.guasti, c.errore);
        EXPECT_EQ(aggiorna(num, true, -2), c.esito) << c.nome;
        impostaPrimaDiSalvareProgressivo(nullptr);
        EXPECT_TRUE(m_msg.tuttiITesti().isEmpty()) << c.nome << ": " << m_msg.tuttiITesti().join('|').toStdString();
        ASSERT_EQ(DbConn.LivelloTransazione(gsNomeConn), 1) << c.nome << ": the caller's transaction is still open";
        EXPECT_EQ(conta(QStringLiteral("OrdVenTest WHERE NumRif = %1 AND Stato = 'X'").arg(num)), 1)
            << c.nome << ": the caller's work is kept";
        EXPECT_EQ(conta(QStringLiteral("OrdVenDett WHERE NumRif = %1").arg(num)), c.esito ? 0 : 1)
            << c.nome << ": a stopped row is rolled back whole";
        DbConn.ConfermaTransazione(gsNomeConn);
        EXPECT_DOUBLE_EQ(impegnato(2024, QStringLiteral("01"), QStringLiteral("VITE")), c.atteso) << c.nome;
    }
}
