// The order-file run on both engines: whole files loaded and renamed, a failure in the middle
// of a file, a stop, loading the same file again, an order a crashed run left half-written.
#include <QFileInfo>

#include "fixture_ordini.h"
#include "impegni_ricalcolati.h"

namespace {

// Fixture of these tests. The tests run EseguiLista through c(), which hands out the loader held
// in carica, so a hook set on c() is still there for the next call. Resetting carica discards that
// loader together with its hook and state. Answers to the questions a load asks are queued with
// messaggi.rispondi before the run.
class CaricaOrdiniTest : public DbOrdini {
protected:
    // A trigger that refuses a staged line with the given description, on either engine.
    void rifiutaRiga(const QString &descrizione)
    {
        // SQLite takes the condition in the trigger's own WHEN clause, and RAISE(ABORT) makes the
        // INSERT fail with this text. The description goes straight between SQL quotes, so it must
        // hold no apostrophe.
        if (GetParam() == Motore::Sqlite) {
            esegui(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON OrdVenDettApp WHEN NEW.Descrizione = '%1' "
                                  "BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END")
                       .arg(descrizione));
        } else {
            // PostgreSQL triggers can only call a function, so the condition moves into one.
            // RETURN NEW lets the other rows through: a BEFORE trigger returning null would
            // silently drop them instead of staging them.
            esegui(QStringLiteral("CREATE FUNCTION rifiuta() RETURNS trigger AS $$ BEGIN IF NEW.Descrizione = '%1' THEN "
                                  "RAISE EXCEPTION 'riga rifiutata'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                       .arg(descrizione));
            esegui(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON OrdVenDettApp FOR EACH ROW EXECUTE "
                                  "FUNCTION rifiuta()"));
        }
    }
    // Lifts the refusal, so that the file that failed can be loaded again in the same test.
    void accettaRighe()
    {
        // PostgreSQL names triggers per table, hence the ON clause, which SQLite does not accept.
        // The function stays in the database there, with no trigger calling it.
        esegui(GetParam() == Motore::Sqlite ? QStringLiteral("DROP TRIGGER rifiuta")
                                            : QStringLiteral("DROP TRIGGER rifiuta ON OrdVenDettApp"));
    }
    // Saved orders in the sequence of their numbers, so comparing with {"uno", "due"} checks that
    // the file's order was kept as well as which orders are in.
    QStringList descrizioni()
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, nome, QString(),
                                    QStringLiteral("SELECT Descrizione FROM OrdVenTest ORDER BY NumRif"), false,
                                    int32_t(TipoRs::SolaLettura));
        QStringList r;
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            r << rs.LeggiCampo(k, QStringLiteral("Descrizione")).text();
        return r;
    }
};

// The plain successful run, which gives the counts the other tests build on: a sample order has
// one charge and two lines, the second of them with two level rows.
TEST_P(CaricaOrdiniTest, LoadsEveryOrderOfTheFileAndRenamesIt)
{
    QStringList righe{QStringLiteral("Azienda:DITTA01")};
    righe << OrdineProva(QStringLiteral("uno")) << OrdineProva(QStringLiteral("due"));
    ScriviFileOrdini(file(QStringLiteral("a.ord")), righe);

    EXPECT_TRUE(c().EseguiLista(file(QStringLiteral("a.ord")))) << messaggi.testi().join('|').toStdString();
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
    EXPECT_EQ(valore(QStringLiteral("SELECT MAX(NumRif) AS n FROM OrdVenTest WHERE Anno = 2024"), "n").toLong(), 2);
    // Two orders of two lines each.
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE NumRif = 1 AND RigLiv = 2")), 2) << "levels belong to the line before them";
    // Charge rows are numbered from 1 within their own order: both orders have a row 1, so the
    // count is 2.
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese WHERE Riga = 1")), 2);
    EXPECT_EQ(valore(QStringLiteral("SELECT Importo FROM OrdVenSpese WHERE NumRif = 1"), "Importo").toDouble(), 7.5);
    EXPECT_EQ(valore(QStringLiteral("SELECT ConsTotale FROM OrdVenTest WHERE NumRif = 1"), "ConsTotale").text(), "N");
    nienteInSospeso();
    // One row is kept for each order, not for each file: two orders from one file give 2. A later
    // load relies on these rows to pass over what is already in.
    EXPECT_EQ(conta(QStringLiteral("CaricoOrdFile")), 2) << "what the file loaded is remembered";
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("a.ord"))));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("a.ord.old"))));
}

TEST_P(CaricaOrdiniTest, FileOfAnotherCompanyOrWithAMissingCodeWritesNothing)
{
    ScriviFileOrdini(file(QStringLiteral("b.ord")),
                     QStringList{QStringLiteral("Azienda:ALTRA")} + OrdineProva(QStringLiteral("uno")));
    EXPECT_FALSE(c().EseguiLista(file(QStringLiteral("b.ord"))));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Il file non è per questa azienda ma per: ALTRA")));

    QStringList righe = OrdineProva(QStringLiteral("uno"));
    // The record at index 2 is the plain line for article A3. The tabs are part of the match, so a
    // whole field is replaced and not a piece of another one.
    righe[2].replace(QStringLiteral("\tA3\t"), QStringLiteral("\tNONCE\t"));
    ScriviFileOrdini(file(QStringLiteral("c.ord")), righe);
    // Agreeing to go on only continues the check: the file is still refused and keeps its name.
    messaggi.rispondi({1});  // "Prosegui con l'elaborazione": yes, go on checking
    EXPECT_FALSE(c().EseguiLista(file(QStringLiteral("c.ord"))));
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("NONCE")));
    // Counts what both files left behind, the other company's and the one with the missing code.
    EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 0);
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("c.ord"))));
}

// The third order cannot be written: the first two stay, the third goes whole, and loading the
// same file again adds only the third.
TEST_P(CaricaOrdiniTest, FailureInTheMiddleThenLoadingAgainAddsOnlyWhatIsMissing)
{
    const QString f = file(QStringLiteral("tre.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")) +
                            OrdineProva(QStringLiteral("tre")));
    // Only the line described "tre" is refused. By then the third order's header and charge have
    // been written, so the failure has something to undo.
    rifiutaRiga(QStringLiteral("tre"));
    EXPECT_FALSE(c().EseguiLista(f));
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 2) << "the third order's charge went with it";
    nienteInSospeso();
    // The message names the first order this run inserted, 2024/1, because the orders before the
    // failed one remain saved.
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("Caricamento interrotto\r\nUltimo movimento in elaborazione "
                                                   "cancellato\r\nPrimo movimento inserito: Anno 2024 Numero 1")));
    EXPECT_TRUE(QFileInfo::exists(f)) << "a file not wholly loaded keeps its name";

    // The trigger must go before the second load, or the third order would be refused again.
    // Clearing the messages keeps the first run's texts out of what the second one reports.
    accettaRighe();
    messaggi.azzera();
    carica.reset();
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due", "tre"}));
    // Three orders of two lines. Had the second run loaded the first two again, there would be 10.
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 6);
    nienteInSospeso();
    EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral(".old")));
}

TEST_P(CaricaOrdiniTest, StopNeverSavesAPartlyReadOrder)
{
    const QString f = file(QStringLiteral("stop.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    // The user presses "&Interrompi" while the second order is being written.
    c().Eventi = [this] {
        // The database starts without orders, so the second order of the file has number 2.
        // Waiting for its first line puts the stop inside an order, where rows already exist, and
        // not between two orders.
        if (carica->Ordine.mlNumRifOrd == 2 && carica->Ordine.mlRigDett == 1)
            carica->miStatoElab = 2;
    };
    EXPECT_FALSE(c().EseguiLista(f));
    EXPECT_EQ(descrizioni(), QStringList({"uno"}));
    nienteInSospeso();
    EXPECT_TRUE(QFileInfo::exists(f));

    // The hook goes away with the old loader. Left in place, it would stop this run too, since the
    // second order takes number 2 again.
    carica.reset();
    EXPECT_TRUE(c().EseguiLista(f));
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
}

// A run that ended abruptly after the third header: its lock, header, charge and staged rows
// are there. Loading the file again, once the user agrees, removes that order and loads it whole.
TEST_P(CaricaOrdiniTest, OrderLeftHalfWrittenByACrashIsRemovedAndLoadedAgain)
{
    const QString f = file(QStringLiteral("crash.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) + OrdineProva(QStringLiteral("due")));
    // The first run ends abruptly in the middle of the second order.
    caduta(f);
    // Makes sure the crash really left the second header behind. With only one order there, the
    // rest would pass without any removal being tried.
    ASSERT_EQ(conta(QStringLiteral("OrdVenTest")), 2);

    messaggi.rispondi({1});  // remove it and load it again
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    EXPECT_TRUE(messaggi.haMostrato(QStringLiteral("rimasto a metà")));
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
    // Two lines for each of the two orders, and below one charge each: higher counts would mean
    // that rows of the half-written order outlived its removal.
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 2);
    nienteInSospeso();
}

TEST_P(CaricaOrdiniTest, ListSkipsEmptyLinesAndKeepsAnEarlierOldFile)
{
    // The space in the name shows that the list is split at line breaks only.
    const QString a = file(QStringLiteral("con spazi.ord"));
    ScriviFileOrdini(a, OrdineProva(QStringLiteral("uno")));
    QFile vecchio(a + QStringLiteral(".old"));
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("loaded last week");
    vecchio.close();
    const QString b = file(QStringLiteral("b.ord"));
    ScriviFileOrdini(b, OrdineProva(QStringLiteral("due")));

    // The list reads as a, an empty entry, b and a last empty entry. The empty ones must not count
    // as files that failed, or the result would be false.
    EXPECT_TRUE(c().EseguiLista(a + QStringLiteral("\r\n\r\n") + b + QStringLiteral("\r\n")));
    EXPECT_EQ(descrizioni(), QStringList({"uno", "due"}));
    QFile v(a + QStringLiteral(".old"));
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("loaded last week")) << "an earlier .old file is never overwritten";
    // With .old taken, the loaded file gets the next free name, .old1.
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral(".old1")));
}

TEST_P(CaricaOrdiniTest, HeaderIsNeverCommittedWithoutItsLock)
{
    // Another run holds the lock of the number the header would take: the order takes the next.
    esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato) VALUES ('O', 2024, 1, 'altro', '0')"));
    const QString f = file(QStringLiteral("lock.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")));
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    // Number 1 has no order but is locked, so the header goes to 2.
    EXPECT_EQ(valore(QStringLiteral("SELECT NumRif FROM OrdVenTest"), "NumRif").toLong(), 2);
    EXPECT_EQ(valore(QStringLiteral("SELECT Utente FROM LockGest"), "Utente").text(), "altro");
    // The one row left is the other user's: the load released its own lock and did not touch the
    // one it met.
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 1);
}

// An article with one group of levels has no second level: its level rows keep an empty one
// (part of their key), move from staging to the order, and commit per level as a recompute does.
TEST_P(CaricaOrdiniTest, ArticleWithOneLevelGroupHasItsLevelRowsSaved)
{
    // With sizes managed, quantities are committed on each level and not on the article as a
    // whole, which the comparison at the end needs.
    menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    righe(QStringLiteral("Articoli"), QStringLiteral("Articolo, ArtMag, LivGruppo1, LivGruppo2, GruppoMerVen, "
                                                     "MastroMerVen, ContoMerVen"),
          {"'A2', 'S', 'TG', '', '04', '01', '0002'"});
    const QString f = file(QStringLiteral("taglie.ord"));
    ScriviFileOrdini(f, OrdineProva(QStringLiteral("uno")) +
                            QStringList{RigaD({{CampoD::TipoRiga, "A"}, {CampoD::Articolo, "A2"},
                                               {CampoD::Descrizione, "solo taglie"}, {CampoD::UM, "PZ"},
                                               {CampoD::Qta, "5"}, {12, "1"}, {CampoD::Iva, "20"}}),
                                        RigaL({{1, "S"}, {4, "PZ"}, {5, "1"}, {6, "2"}}),
                                        RigaL({{1, "M"}, {4, "PZ"}, {5, "1"}, {6, "3"}})});
    EXPECT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 3);
    // Two level rows from the sample order's second line and two from the added one.
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 4);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE RigLiv = 3 AND Livello2 = '' AND "
                                   "((Livello1 = 'S' AND Qta = 2) OR (Livello1 = 'M' AND Qta = 3))")),
              2);
    // An empty string and NULL are different values in SQL, and a comparison with '' would miss a
    // NULL, so this looks for NULL separately, over all the level rows.
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE Livello2 IS NULL")), 0);
    nienteInSospeso();
    EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral(".old")));

    const ImpegniConfrontati impegni = ConfrontaConRicalcolo(nome, 2024);
    EXPECT_EQ(impegni.esito, 0) << messaggi.testi().join('|').toStdString();
    EXPECT_EQ(impegni.postati, impegni.ricalcolati);
    // Two equal lists could both lack the article, so this requires one entry for S and one for M.
    EXPECT_EQ(impegni.postati.filter(QStringLiteral("|A2|")).size(), 2) << impegni.postati.join('\n').toStdString();
    // The progressive table writes the missing second level as '~ç~', while the order's level rows
    // keep it empty. The committed quantities are those of the file, 2 and 3.
    EXPECT_EQ(conta(QStringLiteral("ArticoliProg WHERE Articolo = 'A2' AND Livello2 = '~ç~' AND "
                                   "((Livello1 = 'S' AND QtaImpCli = 2) OR (Livello1 = 'M' AND QtaImpCli = 3))")),
              2);
}

// Parameterised tests run only once instantiated. The engine given here is what GetParam() returns
// when the trigger helpers choose their SQL.
ORV_CARICAMENTO_SU_OGNI_MOTORE(CaricaOrdiniTest);

}  // namespace
