// The checks of the lines an order fulfilment cannot write: the narrow line selection they run
// on finds what the whole line selection finds, and each selection is read with its own columns.
#include "common/db_comune.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/frame/righe_non_evadibili.h"
#include "platform/db/dbrs.h"

namespace {

// Fixture of one sales order, 2024/1, whose lines each break at most one rule, so the line number
// in a message tells which rule fired. User anna has picked all four lines; the tests then read
// them through different selections.
class RigheNonEvadibili : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        // A skip in the base set-up returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        esegui(QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag) VALUES ('AR1', 'S')"));
        // Line 1 names an article the master lacks; line 2's level holds a quantity past the
        // largest kept; line 3 is picked for a quantity past it; line 4 is sound.
        const char *righe[] = {
            "INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta, ValUnitario, ValTotale) "
            "VALUES (2024, 1, 1, 1, 'A', 'ZZ', 1, 1, 1)",
            "INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta, ValUnitario, ValTotale) "
            "VALUES (2024, 1, 2, 2, 'A', 'AR1', 1, 1, 1)",
            "INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta, ValUnitario, ValTotale) "
            "VALUES (2024, 1, 3, 3, 'M', '', 1, 1, 1)",
            "INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta, ValUnitario, ValTotale) "
            "VALUES (2024, 1, 4, 4, 'A', 'AR1', 1, 1, 1)",
            "INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, Qta, ValUnitario, ValTotale) "
            "VALUES (2024, 1, 2, 'S', '', 2000000000, 1, 1)",
            "INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, Qta, ValUnitario, ValTotale) "
            "VALUES (2024, 1, 4, 'S', '', 1, 1, 1)",
            "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, QtaDaEva) "
            "VALUES ('anna', 2024, 1, 1, '', '', 1)",
            "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, QtaDaEva) "
            "VALUES ('anna', 2024, 1, 2, 'S', '', 1)",
            "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, QtaDaEva) "
            "VALUES ('anna', 2024, 1, 3, '', '', 2000000000)",
            "INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, QtaDaEva) "
            "VALUES ('anna', 2024, 1, 4, 'S', '', 1)",
        };
        for (const char *r : righe)
            esegui(QString::fromLatin1(r));
    }

    // The opening shared by the expected messages. RigLiv and RigDet are equal on each line
    // inserted, so n stands for either.
    static QString riga(int n) { return QStringLiteral("Ordine n.rif 1 anno 2024 riga %1").arg(n); }
};

TEST_P(RigheNonEvadibili, TheNarrowSelectionFindsWhatTheWholeLineSelectionFinds)
{
    const QString articolo = riga(1) + QStringLiteral(": articolo ZZ non trovato in anagrafica, ordine non evaso");
    const struct {
        bool livelli, manuale;
        QStringList righe;  // the lines listed, in order
    } casi[] = {
        // Without levels the level's quantity is not looked at; without a pick, the pick's.
        {false, false, {articolo}},
        {true, false, {articolo, riga(2)}},
        {false, true, {articolo, riga(3)}},
        {true, true, {articolo, riga(2), riga(3)}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << "levels " << c.livelli << ", picked " << c.manuale);
        // Built afresh for each case, so no flag carries over from the case before.
        SelezioneRun s;
        s.famiglia = &FamigliaOrdVen();
        s.utente = QStringLiteral("anna");
        s.livelli = c.livelli;
        s.manuale = c.manuale;
        const Variant anno(int16_t(2024)), num(int32_t(1));
        const QStringList intera = ErroriRigheNonEvadibili(SqlDettRun(s, 0, false, anno, num, Variant::null()), FamigliaOrdVen(),
                                                           QStringLiteral("Ordine"), QStringLiteral("ordine non evaso"));
        const QStringList stretta =
            ErroriRigheNonEvadibili(SqlDettControlloRun(s, anno, num, Variant::null()), FamigliaOrdVen(),
                                    QStringLiteral("Ordine"), QStringLiteral("ordine non evaso"));
        // Compares whole lists, so both selections must give the same texts in the same order, not
        // just the same lines.
        EXPECT_EQ(stretta, intera);
        // Must stop the test on a mismatch, since the indexing of both lists below relies on equal
        // sizes.
        ASSERT_EQ(stretta.size(), c.righe.size()) << stretta.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(stretta[0], articolo);
        // Starts at 1 because entry 0, the missing article, has just been compared in full. The
        // quantity messages are checked by their start and end only, which leaves the wording
        // between them free.
        for (qsizetype i = 1; i < stretta.size(); ++i) {
            EXPECT_TRUE(stretta[i].startsWith(c.righe[i] + QStringLiteral(": quantità "))) << stretta[i].toStdString();
            EXPECT_TRUE(stretta[i].endsWith(QStringLiteral(", ordine non evaso"))) << stretta[i].toStdString();
        }
    }
}

TEST_P(RigheNonEvadibili, EachSelectionIsReadWithItsOwnColumns)
{
    // The same line through two selections whose columns stand in other places, asked in turn.
    const QString da = QStringLiteral(" FROM OrdVenDett LEFT JOIN Articoli ON OrdVenDett.Articolo = Articoli.Articolo"
                                      " WHERE OrdVenDett.Anno = 2024 AND OrdVenDett.NumRif = 1 ORDER BY OrdVenDett.RigDet");
    // One object holds both recordsets open at once; the key ApriRs returns tells them apart.
    scDbRs rs;
    // ArtMag comes last here, after all the line's columns, and first in the other selection.
    // Column positions remembered from one and applied to the other would read the wrong fields.
    const QString a = rs.ApriRs(DbConn, nome, QString(), QStringLiteral("SELECT OrdVenDett.*, Articoli.ArtMag") + da,
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const QString b = rs.ApriRs(DbConn, nome, QString(),
                                QStringLiteral("SELECT Articoli.ArtMag, OrdVenDett.Qta, OrdVenDett.ValTotale, "
                                               "OrdVenDett.RigDet, OrdVenDett.Articolo, OrdVenDett.TipoRiga, "
                                               "OrdVenDett.NumRif, OrdVenDett.Anno") +
                                    da,
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const auto errore = [&](const QString &k) {
        return ErroreRigaNonEvadibile(rs, k, FamigliaOrdVen(), QStringLiteral("Ordine"), QStringLiteral("ordine non evaso"));
    };
    const QString articolo = riga(1) + QStringLiteral(": articolo ZZ non trovato in anagrafica, ordine non evaso");
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(errore(a), articolo);
        EXPECT_EQ(errore(b), articolo);
    }
    // The next line, sound, read through each.
    rs.ProssimoRec(a);
    rs.ProssimoRec(b);
    EXPECT_EQ(errore(b), QString());
    EXPECT_EQ(errore(a), QString());
    rs.ChiudiRs(a);
    rs.ChiudiRs(b);
}

// Only an article line ("A", in any case) whose code the master lacks is refused: a valued line
// without stock ("M") names a service or fee as well as an article, and is fulfilled as it is.
TEST_P(RigheNonEvadibili, OnlyAnArticleLineNeedsItsArticle)
{
    // A Null artMag alone does not make an article missing: A with AR1 and Null is accepted, as
    // AR1 is in the master, while A with ZZ and Null is refused. A blank code names no article and
    // passes.
    const struct {
        const char *tipo, *articolo;
        Variant artMag;
        bool mancante;
    } casi[] = {
        {"A", "ZZ", Variant::null(), true}, {"a", "ZZ", Variant::null(), true}, {"M", "ZZ", Variant::null(), false},
        {"m", "ZZ", Variant::null(), false}, {"A", "AR1", Variant(QStringLiteral("S")), false},
        {"A", "AR1", Variant::null(), false}, {"A", " ", Variant::null(), false}, {"D", "ZZ", Variant::null(), false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.articolo);
        EXPECT_EQ(RigaConArticoloMancante(Variant(QLatin1String(c.tipo)), Variant(QLatin1String(c.articolo)), c.artMag),
                  c.mancante);
    }
    EXPECT_TRUE(OrdineConArticoliMancanti(FamigliaOrdVen(), 2024, 1));
    esegui(QStringLiteral("UPDATE OrdVenDett SET TipoRiga = 'M' WHERE RigLiv = 1"));
    EXPECT_FALSE(OrdineConArticoliMancanti(FamigliaOrdVen(), 2024, 1));
    // Filtering on RigLiv alone is enough, as the fixture inserts a single order.
    const QString k = QStringLiteral("SELECT OrdVenDett.*, Articoli.ArtMag FROM OrdVenDett LEFT JOIN Articoli ON "
                                     "OrdVenDett.Articolo = Articoli.Articolo WHERE OrdVenDett.RigLiv = 1");
    EXPECT_EQ(ErroriRigheNonEvadibili(k, FamigliaOrdVen(), QStringLiteral("Ordine"), QStringLiteral("ordine non evaso")),
              QStringList());
}

}  // namespace

ORV_SU_OGNI_MOTORE(RigheNonEvadibili);
