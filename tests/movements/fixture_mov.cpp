/*
 * Builds a small company database for each movement test, then drives the posting code over it and
 * reads the results back with plain SELECTs. Rows start in the staging tables MovMagDettApp and
 * MovMagLivApp. posta opens the header and the rows and hands each row to AggRigaMovimento in its
 * own transaction, and sposta moves the staged rows into MovMagDett and MovMagLiv so that a later
 * undo can read them there. A test calls causale, testata and rigaApp before posta, since posting
 * reads all three. The readers query ArticoliProg and ArticoliCosti directly, so they see what was
 * stored.
 */
#include "fixture_mov.h"

#include "startup/transazioni.h"

void FixtureMov::SetUp()
{
    // A skip raised in the base SetUp returns from that function only, so IsSkipped has to be
    // asked here before any statement uses the connection.
    DbComune::SetUp();
    if (IsSkipped())
        return;
    // These are process-wide globals that other tests can change, so they are set again before
    // each test.
    giNumDecQta = 3;
    giNumDecQtaArr = 3;
    giNumDecGestLire = 0;
    giNumDecGestEuro = 4;
    // The handler collects error windows in errori instead of opening them. It captures this, so
    // TearDown has to remove it before the fixture is destroyed.
    impostaGestoreErrAggMov([this](const DatiErrAggMov &d) { errori.push_back(d); });
    // The year and its limits agree with 2024, the default year of the fixture's helpers.
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
    imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
    datiDitta();
}

void FixtureMov::datiDitta()
{
    // Both currencies are needed because amounts are kept in Euro and in Lire; A1 is the article a
    // default RigaMov and the readers refer to.
    esegui(QStringLiteral("INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore) VALUES ('Euro', 2, 4, '/')"));
    esegui(QStringLiteral("INSERT INTO Monete (Moneta, NumDec, NumDecGest, Operatore) VALUES ('L.', 0, 0, '/')"));
    esegui(QStringLiteral("INSERT INTO Tabiva (Iva, Aliquota) VALUES ('22', 22)"));
    articolo(QStringLiteral("A1"));
}

void FixtureMov::TearDown()
{
    // The handler goes first: it points into this object, and nothing may call it once the test is
    // over.
    impostaGestoreErrAggMov(nullptr);
    DbComune::TearDown();
}

// SqlVal turns a value into an SQL literal by type code: 8 is used here for text, 5 for numbers,
// and testata uses 7 for dates.
static QString t(const QString &s) { return UtilLib.SqlVal(Variant(s), 8); }
static QString n(double v) { return UtilLib.SqlVal(Variant(v), 5); }

void FixtureMov::causale(const Causale &c)
{
    // The thirteen values follow the column list by position, so a new column has to be added at
    // the same place in both.
    esegui(QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, "
                          "ValorizzScarico, AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen, RipartSpese) VALUES (")
           + QStringList{t(c.codice), t(c.carScar), t(c.segno), t(c.tipoMov), t(c.qualeProgr), t(c.prov), t(c.dest),
                         t(c.valorizz), t(c.aggMedioPon), t(c.aggCostoUlt), t(c.aggMedioCar), t(c.acqVen),
                         t(c.ripartSpese)}
                 .join(QStringLiteral(", "))
           + QStringLiteral(")"));
}

void FixtureMov::articolo(const QString &codice, const QString &livGruppo1, const QString &flagLivLis, double maggior,
                          const QString &iva)
{
    // ArtMag is fixed to 'S', so the article posts to stock; a test that needs another flag
    // updates the row afterwards.
    esegui(QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag, LivGruppo1, FlagLivLis, Maggior, IvaVendite) VALUES (")
           + t(codice) + QStringLiteral(", 'S', ") + t(livGruppo1) + QStringLiteral(", ") + t(flagLivLis)
           + QStringLiteral(", ") + n(maggior) + QStringLiteral(", ") + t(iva) + QStringLiteral(")"));
}

void FixtureMov::testata(int numReg, const QString &causale, const VbDate &data, double spese, int anno)
{
    // Each header goes from M1 to M2, in Euro at exchange 1; the causal's Prov and Dest decide
    // which of the two warehouses move. The year is written as passed and not taken from the date,
    // so a 2025 date needs anno 2025 as well.
    esegui(QStringLiteral("INSERT INTO MovMagTes (Anno, NumReg, DataReg, MagCausale, MagazzinoProv, MagazzinoDest, "
                          "GruppoCliFor, MastroCliFor, ContoCliFor, Moneta, Cambio, ImportoSpese) VALUES (")
           + QString::number(anno) + QStringLiteral(", ") + QString::number(numReg) + QStringLiteral(", ")
           + UtilLib.SqlVal(Variant(data), 7) + QStringLiteral(", ") + t(causale)
           + QStringLiteral(", 'M1', 'M2', '04', '01', '0001', 'Euro', 1, ") + n(spese) + QStringLiteral(")"));
}

void FixtureMov::rigaApp(int numReg, const RigaMov &r, int anno)
{
    // RigLiv also serves as RigReg, and one quantity fills both Qta and QtaAggMag. Lire come from
    // the Euro value: 50 * 1936.27 = 96813.5, rounded to 96814. The unit value is not derived, so
    // a test that changes the total has to keep valUnit in step.
    esegui(QStringLiteral("INSERT INTO MovMagDettApp (Anno, NumReg, RigLiv, RigReg, Articolo, Qta, QtaAggMag, ValUnitario, "
                          "ValTotale, ValLire, ValEuro, ListDaAgg, ListDaAggClie) VALUES (")
           + QStringList{QString::number(anno), QString::number(numReg), QString::number(r.rigLiv),
                         QString::number(r.rigLiv), t(r.articolo), n(r.qta), n(r.qta), n(r.valUnit), n(r.valEuro),
                         n(std::round(r.valEuro * 1936.27)), n(r.valEuro), t(r.listDaAgg), t(r.listDaAggClie)}
                 .join(QStringLiteral(", "))
           + QStringLiteral(")"));
}

void FixtureMov::livelloApp(int numReg, int rigLiv, const QString &l1, const QString &l2, double qta, double valEuro,
                            int anno)
{
    // RigLiv ties the level to its detail row. The unit value is the value over the quantity, 36 /
    // 6 = 6, and a zero quantity gives 0 instead of a division by zero.
    esegui(QStringLiteral("INSERT INTO MovMagLivApp (Anno, NumReg, RigLiv, Livello1, Livello2, Qta, QtaAggMag, "
                          "ValUnitario, ValTotale, ValLire, ValEuro) VALUES (")
           + QStringList{QString::number(anno), QString::number(numReg), QString::number(rigLiv), t(l1), t(l2), n(qta),
                         n(qta), n(qta ? valEuro / qta : 0), n(valEuro), n(std::round(valEuro * 1936.27)), n(valEuro)}
                 .join(QStringLiteral(", "))
           + QStringLiteral(")"));
}

void FixtureMov::posta(int numReg, const QString &operazione, bool daApp, const QString &tipo, int anno)
{
    scDbRs rs;
    QString kTes;
    // A failed ASSERT leaves posta only; the calling test goes on with its own checks.
    ASSERT_EQ(ApriTestMov(int16_t(anno), numReg, rs, kTes).toLong(), 0);
    const QString sql = daApp ? PrepSqlRigheMov(int16_t(anno), numReg, tipo, QStringLiteral("MovMagDettApp"),
                                                QStringLiteral("MovMagLivApp")).text()
                              : PrepSqlRigheMov(int16_t(anno), numReg, tipo, QStringLiteral("MovMagDett"),
                                                QStringLiteral("MovMagLiv")).text();
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(2)));
    const double spese = UtilLib.ValDbl(rs.LeggiCampo(kTes, QStringLiteral("MovMagTes.ImportoSpese")));
    double base = 0;
    QString modo;
    // An undo passes -1 as the base and leaves the mode empty, even when the header carries
    // expenses.
    if (operazione == QLatin1String("D")) {
        base = -1;
    } else if (spese != 0) {
        // For expenses given as a sum, the base is the total they are spread over: 20 on a single
        // row of 10 pieces makes 2 per piece.
        modo = QStringLiteral("V");
        base = UtilLib.ValDbl(valore(QStringLiteral("Select sum(Qta) from MovMagDettApp Where NumReg = ")
                                     + QString::number(numReg)));
        // A causal that shares expenses by value needs the total of the row values as the base,
        // not the total quantity.
        if (testoUguale(rs.LeggiCampo(kTes, QStringLiteral("MagCausali.RipartSpese")).text(), QStringLiteral("V")))
            base = UtilLib.ValDbl(valore(QStringLiteral("Select sum(ValTotale) from MovMagDettApp Where NumReg = ")
                                         + QString::number(numReg)));
    }
    for (rs.PrimoRec(k); !rs.FineRs(k); rs.ProssimoRec(k)) {
        IniziaTrans();
        try {
            // Each row gets fresh copies, so nothing written into them while posting one row
            // carries over to the next.
            double b = base;
            QString m = modo;
            AggRigaMovimento(operazione, daApp, rs, kTes, k, tipo, b, m);
            ConfermaTrans();
        } catch (...) {
            // The rollback comes before the price list notices, so no transaction is open while
            // they are shown. Rethrowing stops the loop, and rows already confirmed stay posted.
            AnnullaTrans();
            MostraAvvisiListino();
            throw;
        }
        MostraAvvisiListino();
    }
}

void FixtureMov::sposta(int numReg)
{
    // SELECT * relies on the staging and real tables having the same columns in the same order.
    // Copying before deleting also carries over what posting wrote into the staged row, such as
    // the unit cost of an unload.
    esegui(QStringLiteral("INSERT INTO MovMagDett SELECT * FROM MovMagDettApp WHERE NumReg = ") + QString::number(numReg));
    esegui(QStringLiteral("INSERT INTO MovMagLiv SELECT * FROM MovMagLivApp WHERE NumReg = ") + QString::number(numReg));
    esegui(QStringLiteral("DELETE FROM MovMagLivApp WHERE NumReg = ") + QString::number(numReg));
    esegui(QStringLiteral("DELETE FROM MovMagDettApp WHERE NumReg = ") + QString::number(numReg));
}

Variant FixtureMov::valore(const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(4)));
    if (rs.RsVuoto(k))
        return Variant::null();
    // The column is taken by position and its name asked of the recordset, so expressions without
    // an alias, such as count(*), can be read too.
    return rs.LeggiCampoNull(k, rs.rs(k).colonne().front().nome);
}

Variant FixtureMov::progVal(const QString &col, const QString &mag, const QString &art, const QString &l1,
                            const QString &l2, int anno)
{
    // The column name goes into the statement as it is, while the key values are quoted. Without a
    // matching row the result is Null.
    return valore(QStringLiteral("Select ") + col + QStringLiteral(" from ArticoliProg Where Anno = ")
                  + QString::number(anno) + QStringLiteral(" And Magazzino = ") + t(mag)
                  + QStringLiteral(" And Articolo = ") + t(art) + QStringLiteral(" And Livello1 = ") + t(l1)
                  + QStringLiteral(" And Livello2 = ") + t(l2));
}

double FixtureMov::prog(const QString &col, const QString &mag, const QString &art, const QString &l1,
                        const QString &l2, int anno)
{
    // For comparing amounts; a test that has to tell an empty column from a filled one, such as a
    // last date, uses progVal.
    return UtilLib.ValDbl(progVal(col, mag, art, l1, l2, anno));
}

Variant FixtureMov::costoVal(const QString &col, const QString &art, int anno, const QString &l1, const QString &l2)
{
    // The key has no warehouse: an article's costs are shared by all its warehouses and kept by
    // year and level.
    return valore(QStringLiteral("Select ") + col + QStringLiteral(" from ArticoliCosti Where Anno = ")
                  + QString::number(anno) + QStringLiteral(" And Articolo = ") + t(art)
                  + QStringLiteral(" And Livello1 = ") + t(l1) + QStringLiteral(" And Livello2 = ") + t(l2));
}

double FixtureMov::costo(const QString &col, const QString &art, int anno, const QString &l1, const QString &l2)
{
    return UtilLib.ValDbl(costoVal(col, art, anno, l1, l2));
}
