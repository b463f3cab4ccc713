// Writing through recordsets: edits, new rows with the table's defaults, deletes, writes
// through a join, the recordset's view of its own changes, and copies between recordsets.
#include "contratto.h"

#include <functional>

TEST_P(Contratto, ModificaESalvataggio)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), false, 2);
    rs.ProssimoRec(k);
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Descrizione"), QStringLiteral("Dado M8"));
    rs.ScriviCampo(k, QStringLiteral("Prezzo"), 2.5);
    rs.ScriviCampo(k, QStringLiteral("DataIns"), Variant(VbDate::fromYmd(2025, 1, 31)));
    rs.ScriviCampo(k, QStringLiteral("Attivo"), true);
    // While editing, a read gives the value just written.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).toString(), QStringLiteral("Dado M8"));
    rs.AggiornaRec(k);
    EXPECT_EQ(DbConn.RigheModificate(m_c), 1);

    // The recordset and the database both hold the new values.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Prezzo")).toCurrency().raw, 25000);
    EXPECT_EQ(rs.PosizioneRec(k), 1);
    EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM ProvaArticoli WHERE Codice = 'ART2'")).toString(),
              QStringLiteral("Dado M8"));
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("DataIns = '2025-01-31' AND Attivo = -1")), 1);

    // A second edit of the same row starts from what was saved.
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Giacenza"), 7);
    // An empty text leaves a column of any type without a value.
    rs.ScriviCampo(k, QStringLiteral("Descrizione"), QString());
    rs.ScriviCampo(k, QStringLiteral("DataIns"), Variant());
    rs.AggiornaRec(k);
    EXPECT_TRUE(rs.LeggiCampoNull(k, QStringLiteral("Descrizione")).isNull());
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART2' AND Descrizione IS NULL AND DataIns IS NULL "
                                                                     "AND Giacenza = 7")),
              1);

    // Mistakes the library refuses.
    EXPECT_EQ(numeroErrore([&] { rs.ScriviCampo(k, QStringLiteral("Prezzo"), 1); }), 3020);
    rs.ModificaRec(k);
    EXPECT_EQ(numeroErrore([&] { rs.ScriviCampo(k, QStringLiteral("NonCe"), 1); }), ErrNum::ItemNotFound);
    EXPECT_EQ(numeroErrore([&] { rs.ScriviCampo(k, QStringLiteral("Scorta"), QStringLiteral("tanti")); }), ErrNum::TypeMismatch);
    QString sl = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli"), false, 4);
    EXPECT_EQ(numeroErrore([&] { rs.ModificaRec(sl); }), 3027);
    EXPECT_EQ(numeroErrore([&] { rs.NuovoRec(sl); }), 3027);
    QString espr = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Codice, Prezzo * 2 AS Doppio FROM ProvaArticoli"), false, 2);
    rs.ModificaRec(espr);
    EXPECT_EQ(numeroErrore([&] { rs.ScriviCampo(espr, QStringLiteral("Doppio"), 1); }), 3164);
}

TEST_P(Contratto, NuovoRecConPredefinitiEUltimaModifica)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), false, 2);
    rs.NuovoRec(k);
    // Before the save, numeric columns read as the table's defaults.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Scorta")).toLong(), 5);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Prezzo")).toCurrency().raw, 0);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Attivo")).toLong(), -1);
    EXPECT_TRUE(rs.LeggiCampoNull(k, QStringLiteral("Descrizione")).isNull());
    rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("ART9"));
    rs.ScriviCampo(k, QStringLiteral("Prezzo"), QStringLiteral("3,75"));
    rs.AggiornaRec(k);
    // The current row is the one before the new row; the new row is at the end.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Codice")).toString(), QStringLiteral("ART1"));
    EXPECT_EQ(rs.ContaRec(k), 4);
    rs.VaiUltModif(k);
    EXPECT_EQ(rs.PosizioneRec(k), 3);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Codice")).toString(), QStringLiteral("ART9"));
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Prezzo")).toCurrency().raw, 37500);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Scorta")).toLong(), 5);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART9' AND Prezzo = 3.75 AND Scorta = 5")), 1);

    // An empty recordset gets its first row; a number given by the engine comes back.
    QString c = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaContatori WHERE Id < 0"), false, 2);
    for (int i = 1; i <= 2; ++i) {
        rs.NuovoRec(c);
        rs.ScriviCampo(c, QStringLiteral("Descrizione"), QStringLiteral("riga %1").arg(i));
        rs.AggiornaRec(c);
    }
    EXPECT_FALSE(rs.RsVuoto(c));
    EXPECT_TRUE(rs.FineRs(c));
    rs.VaiUltModif(c);
    EXPECT_EQ(rs.LeggiCampo(c, QStringLiteral("Descrizione")).toString(), QStringLiteral("riga 2"));
    const long id = rs.LeggiCampo(c, QStringLiteral("Id")).toLong();
    EXPECT_GT(id, 0);
    EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM ProvaContatori WHERE Id = %1").arg(id)).toString(),
              QStringLiteral("riga 2"));
    EXPECT_EQ(rs.ContaRec(c), 2);
}

TEST_P(Contratto, CancellaRecESpostamentiDopo)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), false, 2);
    rs.ProssimoRec(k);
    EXPECT_EQ(rs.ContaRec(k), 3);
    rs.CancellaRec(k);
    // Deleted at once: the recordset and any later query no longer see it.
    EXPECT_EQ(rs.ContaRec(k), 2);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 2);
    EXPECT_EQ(DbConn.RigheModificate(m_c), 1);
    rs.ProssimoRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), 3);
    rs.CancellaRec(k);
    rs.ProssimoRec(k);
    EXPECT_TRUE(rs.FineRs(k));
    rs.PrimoRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), 1);
    rs.CancellaRec(k);
    EXPECT_TRUE(rs.RsVuoto(k));
    EXPECT_TRUE(rs.FineRs(k));
    EXPECT_EQ(numeroErrore([&] { rs.CancellaRec(k); }), ErrNum::NoCurrentRecord);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 0);
}

TEST_P(Contratto, ScritturaAttraversoUnJoin)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(),
                          QStringLiteral("SELECT * FROM ProvaRighe INNER JOIN ProvaArticoli ON ProvaArticoli.Codice = ProvaRighe.Articolo "
                                         "WHERE ProvaRighe.Riga = 2"),
                          false, 2);
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("ProvaArticoli.Prezzo"), 9.99);
    rs.ScriviCampo(k, QStringLiteral("ProvaRighe.QtaEvasa"), 8);
    rs.AggiornaRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("ProvaArticoli.Prezzo")).toCurrency().raw, 99900);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("ProvaRighe.Prezzo")).toCurrency().raw, 4500);
    // Each table's row was written by its key, and only that row.
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Prezzo = 9.99")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART2' AND Prezzo = 9.99")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("QtaEvasa = 8")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Riga = 2 AND Prezzo = 0.45")), 1);

    // A join whose key columns are not selected cannot be written.
    QString s = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Riga, Qta FROM ProvaRighe"), false, 2);
    rs.ModificaRec(s);
    rs.ScriviCampo(s, QStringLiteral("Qta"), 1);
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(s); }), 3027);
}

TEST_P(Contratto, ScritturaPerAliasDiUnaTabellaUnitaASeStessa)
{
    lockPadreEFiglio();
    for (const QString &select : {QStringLiteral("SELECT * FROM LockGest"),
                                  QStringLiteral("SELECT LockGestMov.*, LockGest.Tipo, LockGest.Anno, LockGest.NumReg, "
                                                 "LockGest.Stato FROM LockGest")}) {
        sql(QStringLiteral("UPDATE LockGest SET Stato = CASE WHEN Tipo = 'O' THEN 'P' ELSE 'C' END"));
        QString k = rs.ApriRs(DbConn, m_c, QString(), select + joinLockFiglio(), false, 2);
        rs.ModificaRec(k);
        rs.ScriviCampo(k, QStringLiteral("LockGestMov.Stato"), QStringLiteral("F"));
        rs.AggiornaRec(k);
        // The child's row took the value, by its own key; the parent's row kept its own.
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("LockGestMov.Stato")).toString(), QStringLiteral("F")) << select.toStdString();
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("LockGest.Stato")).toString(), QStringLiteral("P")) << select.toStdString();
        EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM LockGest WHERE Tipo = 'M'")).toString(), QStringLiteral("F"))
            << select.toStdString();
        EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM LockGest WHERE Tipo = 'O'")).toString(), QStringLiteral("P"))
            << select.toStdString();
        rs.ChiudiRs(k);
    }
}

TEST_P(Contratto, TrasfRecETrasfTuttiRec)
{
    datiBase();
    sql(QStringLiteral("INSERT INTO ProvaTestate (Anno, NumReg) VALUES (2024, 8)"));
    QString da = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), false, 4);
    QString a = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe WHERE 1 = 0"), false, 2);
    // The same row again is a duplicate: minus the error number and 100.
    EXPECT_EQ(rs.TrasfRec(da, a, true, true, false), -(ErrNum::DuplicateKey + 100));
    EXPECT_TRUE(rs.RsVuoto(a));

    sql(QStringLiteral("UPDATE ProvaRighe SET NumReg = 8 WHERE Riga = 3"));
    rs.RiapriRs(da, QStringLiteral("SELECT * FROM ProvaRighe WHERE NumReg = 8"), 4);
    sql(QStringLiteral("DELETE FROM ProvaRighe WHERE NumReg = 8"));
    EXPECT_EQ(rs.TrasfRec(da, a, true, true, false), 0);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("NumReg = 8 AND Riga = 3 AND Qta = 2 AND Prezzo = 1.2")), 1);

    // Every row of a staging-like copy, with all its values.
    sql(QStringLiteral("DELETE FROM ProvaRighe"));
    EXPECT_EQ(rs.TrasfTuttiRec(QStringLiteral("nessuno"), a, true, true, true), -(3420 + 100));
    QString sorg = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Anno, NumReg, Riga, Articolo, Qta FROM ProvaRighe"), false, 4);
    EXPECT_EQ(rs.TrasfTuttiRec(sorg, a, true, true, true), 0);
    sql(QStringLiteral("INSERT INTO ProvaRighe (Anno, NumReg, Riga, Articolo, Qta) VALUES (1, 1, 1, 'X', 1)"));
    sql(QStringLiteral("INSERT INTO ProvaRighe (Anno, NumReg, Riga, Articolo, Qta) VALUES (1, 1, 2, NULL, 2.5)"));
    rs.RiapriRs(sorg, QStringLiteral("SELECT Anno, NumReg, Riga, Articolo, Qta FROM ProvaRighe ORDER BY Riga"), 4);
    sql(QStringLiteral("DELETE FROM ProvaRighe"));
    EXPECT_EQ(rs.TrasfTuttiRec(sorg, a, true, true, true), 0);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), 2);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Riga = 2 AND Articolo IS NULL AND Qta = 2.5")), 1);
}

// Recordsets opened on one text share their columns and what they build to write; a table
// defined anew meanwhile is written by its new definition, by a recordset opened before the
// change and by one opened after it alike.
TEST_P(Contratto, StessoTestoDopoUnaTabellaRidefinita)
{
    const QString crea = QStringLiteral("CREATE TABLE ProvaDef (Codice VARCHAR(10) NOT NULL PRIMARY KEY, Nota VARCHAR(10) DEFAULT '%1')");
    sql(crea.arg(QStringLiteral("prima")));
    const QString testo = QStringLiteral("SELECT Codice, Nota FROM ProvaDef");
    const auto nuovo = [&](const QString &k, const QString &codice) {
        rs.NuovoRec(k);
        const QString nota = rs.LeggiCampo(k, QStringLiteral("Nota")).toString();
        rs.ScriviCampo(k, QStringLiteral("Codice"), codice);
        rs.AggiornaRec(k);
        return nota;
    };
    QString a = rs.ApriRs(DbConn, m_c, QString(), testo, false, 2);
    QString b = rs.ApriRs(DbConn, m_c, QString(), testo, false, 2);
    EXPECT_EQ(rs.rs(a).idColonne(), rs.rs(b).idColonne());
    EXPECT_EQ(nuovo(a, QStringLiteral("A")), QStringLiteral("prima"));
    sql(QStringLiteral("DROP TABLE ProvaDef"));
    sql(crea.arg(QStringLiteral("dopo")));
    EXPECT_EQ(nuovo(b, QStringLiteral("B")), QStringLiteral("dopo"));
    QString c = rs.ApriRs(DbConn, m_c, QString(), testo, false, 2);
    EXPECT_EQ(nuovo(c, QStringLiteral("C")), QStringLiteral("dopo"));
    EXPECT_EQ(conta(QStringLiteral("ProvaDef")), 2);
    EXPECT_EQ(conta(QStringLiteral("ProvaDef"), QStringLiteral("Nota = 'dopo'")), 2);
}

TEST_P(Contratto, TrasfTuttiRecInSeStessoCopiaSoloLeRigheCheAveva)
{
    if (GetParam() != Motore::Sqlite)
        GTEST_SKIP() << "una tabella senza chiave primaria si scrive solo sul motore a file";
    sql(QStringLiteral("CREATE TABLE ProvaSenzaChiave (Nome TEXT)"));
    sql(QStringLiteral("INSERT INTO ProvaSenzaChiave (Nome) VALUES ('a')"));
    sql(QStringLiteral("INSERT INTO ProvaSenzaChiave (Nome) VALUES ('b')"));
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaSenzaChiave"), false, 2);
    EXPECT_EQ(rs.TrasfTuttiRec(k, k, true, true, true), 0);
    EXPECT_EQ(conta(QStringLiteral("ProvaSenzaChiave")), 4);
    EXPECT_EQ(conta(QStringLiteral("ProvaSenzaChiave"), QStringLiteral("Nome = 'b'")), 2);
}

// A text column that cannot hold Null keeps an empty text as a value ('') on every engine: it is
// written, read back, found, copied by SQL and by rows from staging, and edited by its key. A
// nullable text column still takes an empty text as no value; Null itself is still refused.
TEST_P(Contratto, TestoVuotoInUnaColonnaObbligatoria)
{
    QString app = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaLivelliApp"), false, 2);
    struct Riga {
        const char *livello1;
        Variant livello2;
        double qta;
    };
    const Riga righe[] = {
        {"M", Variant(QString()), 2},
        {"L", Variant(QStringLiteral("")), 3},
        {"L", Variant(QStringLiteral("ROSSO")), 4},
    };
    for (const Riga &r : righe) {
        rs.NuovoRec(app);
        rs.ScriviCampo(app, QStringLiteral("Articolo"), QStringLiteral("ART1"));
        rs.ScriviCampo(app, QStringLiteral("Livello1"), QString::fromLatin1(r.livello1));
        rs.ScriviCampo(app, QStringLiteral("Livello2"), r.livello2);
        rs.ScriviCampo(app, QStringLiteral("Qta"), r.qta);
        rs.ScriviCampo(app, QStringLiteral("Note"), QString());
        rs.AggiornaRec(app);
        // The row kept after the write is the row stored.
        rs.VaiUltModif(app);
        EXPECT_FALSE(rs.LeggiCampoNull(app, QStringLiteral("Livello2")).isNull()) << r.livello1;
        EXPECT_TRUE(rs.LeggiCampoNull(app, QStringLiteral("Note")).isNull()) << r.livello1;
    }
    EXPECT_EQ(conta(QStringLiteral("ProvaLivelliApp"), QStringLiteral("Livello2 = '' AND Note IS NULL")), 2);
    EXPECT_EQ(conta(QStringLiteral("ProvaLivelliApp"), QStringLiteral("Livello2 IS NULL")), 0);

    // The empty text is part of the key: the same key again is a duplicate, Null is still refused.
    rs.NuovoRec(app);
    rs.ScriviCampo(app, QStringLiteral("Articolo"), QStringLiteral("ART1"));
    rs.ScriviCampo(app, QStringLiteral("Livello1"), QStringLiteral("M"));
    rs.ScriviCampo(app, QStringLiteral("Livello2"), QString());
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(app); }), ErrNum::DuplicateKey);
    rs.NuovoRec(app);
    rs.ScriviCampo(app, QStringLiteral("Articolo"), QStringLiteral("ART2"));
    rs.ScriviCampo(app, QStringLiteral("Livello1"), QStringLiteral("M"));
    rs.ScriviCampo(app, QStringLiteral("Livello2"), Variant::null());
    EXPECT_EQ(numeroErrore([&] { rs.AggiornaRec(app); }), ErrNum::RequiredField);

    // Copied from staging by a statement, and by rows through a recordset.
    sql(QStringLiteral("INSERT INTO ProvaLivelli (Articolo, Livello1, Livello2, Qta, Note) "
                       "SELECT Articolo, Livello1, Livello2, Qta, Note FROM ProvaLivelliApp"));
    EXPECT_EQ(conta(QStringLiteral("ProvaLivelli"), QStringLiteral("Livello2 = ''")), 2);
    sql(QStringLiteral("UPDATE ProvaLivelliApp SET Articolo = 'ART3'"));
    QString da = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaLivelliApp ORDER BY Livello1"), false, 4);
    QString a = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaLivelli WHERE 1 = 0"), false, 2);
    EXPECT_EQ(rs.TrasfTuttiRec(da, a, true, true, false), 0);
    EXPECT_EQ(conta(QStringLiteral("ProvaLivelli"), QStringLiteral("Articolo = 'ART3' AND Livello2 = '' AND Note IS NULL")), 2);

    // Found by a criteria on the empty text, and edited through its key.
    QString k = rs.ApriRs(DbConn, m_c, QString(),
                          QStringLiteral("SELECT * FROM ProvaLivelli ORDER BY Articolo, Livello1, Livello2"), false, 2);
    rs.CercaPrimo(k, QStringLiteral("Livello2 = '' AND Livello1 = 'M' AND Articolo = 'ART3'"));
    ASSERT_FALSE(rs.NonTrovato(k));
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Qta")).toDouble(), 2);
    EXPECT_EQ(rs.LeggiCampoNull(k, QStringLiteral("Livello2")).toString(), QString());
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Qta"), 9);
    rs.AggiornaRec(k);
    EXPECT_EQ(DbConn.RigheModificate(m_c), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaLivelli"), QStringLiteral("Articolo = 'ART3' AND Livello1 = 'M' AND Qta = 9")), 1);
    rs.CercaPrimo(k, QStringLiteral("Livello2 Is Null"));
    EXPECT_TRUE(rs.NonTrovato(k));
}

// One recordset saves row after row through the same statements: each value reaches the table as
// given, whether it is longer or shorter than the value before it in its column, Null after a
// value, a value after Null, or a text of non-ASCII letters.
TEST_P(Contratto, RigheSalvateUnaDopoLAltraConValoriDiversi)
{
    struct Riga {
        const char *codice;
        Variant descrizione, prezzo, giacenza, pezzi, data;
    };
    const QString lunga = QString(60, QLatin1Char('x'));
    const std::vector<Riga> righe = {
        {"R1", Variant(QStringLiteral("a")), Variant(Currency::fromRaw(1)), Variant(0.5), Variant(int32_t(7)),
         Variant(VbDate::fromYmd(2024, 1, 2))},
        {"R2", Variant(lunga), Variant(Currency::fromRaw(-123456789012LL)), Variant(-1.0e300), Variant(int32_t(-2147483647)),
         Variant::null()},
        {"R3", Variant::null(), Variant::null(), Variant::null(), Variant::null(),
         Variant(VbDate::fromQDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))))},
        {"R4", Variant(QStringLiteral("città € ñ")), Variant(Currency::fromRaw(123456789)), Variant(1.0 / 3),
         Variant(int32_t(0)), Variant(VbDate::fromYmd(100, 1, 1))},
        {"R5", Variant(QStringLiteral("bc")), Variant(Currency::fromRaw(-10000)), Variant(12345678.125), Variant(int32_t(42)),
         Variant(VbDate::fromYmd(9999, 12, 31))},
    };
    const auto confronta = [&](const QString &k, const Riga &r, const std::string &quando) {
        const std::string c = std::string(r.codice) + " " + quando;
        const auto uguale = [&](const char *campo, const Variant &atteso) {
            const Variant letto = rs.LeggiCampoNull(k, QString::fromLatin1(campo));
            if (atteso.isNull()) {
                EXPECT_TRUE(letto.isNull()) << c << " " << campo;
                return;
            }
            ASSERT_FALSE(letto.isNull()) << c << " " << campo;
            switch (atteso.type()) {
            case VarType::String: EXPECT_EQ(letto.toString(), atteso.toString()) << c << " " << campo; break;
            case VarType::Currency: EXPECT_EQ(letto.toCurrency().raw, atteso.toCurrency().raw) << c << " " << campo; break;
            case VarType::Date: EXPECT_EQ(letto.toDate().serial, atteso.toDate().serial) << c << " " << campo; break;
            default: EXPECT_EQ(letto.toDouble(), atteso.toDouble()) << c << " " << campo; break;
            }
        };
        uguale("Descrizione", r.descrizione);
        uguale("Prezzo", r.prezzo);
        uguale("Giacenza", r.giacenza);
        uguale("Pezzi", r.pezzi);
        uguale("DataIns", r.data);
    };
    const auto scrivi = [&](const QString &k, const Riga &r) {
        rs.ScriviCampo(k, QStringLiteral("Descrizione"), r.descrizione);
        rs.ScriviCampo(k, QStringLiteral("Prezzo"), r.prezzo);
        rs.ScriviCampo(k, QStringLiteral("Giacenza"), r.giacenza);
        rs.ScriviCampo(k, QStringLiteral("Pezzi"), r.pezzi);
        rs.ScriviCampo(k, QStringLiteral("DataIns"), r.data);
    };

    // Appended twice over in one transaction (codes 0R1 ... 1R5, in the order of the query).
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE 1 = 0"), false, 2);
    DbConn.IniziaTransazione(m_c);
    for (int giro = 0; giro < 2; ++giro)
        for (const Riga &r : righe) {
            rs.NuovoRec(k);
            rs.ScriviCampo(k, QStringLiteral("Codice"), QStringLiteral("%1%2").arg(giro).arg(QLatin1String(r.codice)));
            scrivi(k, r);
            rs.AggiornaRec(k);
        }
    DbConn.ConfermaTransazione(m_c);
    QString l = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), false, 4);
    ASSERT_EQ(rs.ContaRec(l), 10);
    for (size_t i = 0; i < 2 * righe.size(); ++i, rs.ProssimoRec(l))
        confronta(l, righe[i % righe.size()], "aggiunta");

    // Each row edited in place to the values of the row after it, then back by key.
    rs.RiapriRs(k, QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), 2);
    for (size_t i = 0; !rs.FineRs(k); ++i, rs.ProssimoRec(k)) {
        rs.ModificaRec(k);
        scrivi(k, righe[(i + 1) % righe.size()]);
        rs.AggiornaRec(k);
    }
    rs.RiapriRs(l, QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), 4);
    for (size_t i = 0; i < 2 * righe.size(); ++i, rs.ProssimoRec(l))
        confronta(l, righe[(i + 1) % righe.size()], "modificata");
    for (size_t i = 0; i < 2 * righe.size(); ++i) {
        rs.RiapriRs(k, QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = '%1%2'")
                           .arg(i / righe.size())
                           .arg(QLatin1String(righe[i % righe.size()].codice)),
                    2);
        ASSERT_FALSE(rs.RsVuoto(k));
        rs.ModificaRec(k);
        scrivi(k, righe[i % righe.size()]);
        rs.AggiornaRec(k);
    }
    rs.RiapriRs(l, QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), 4);
    for (size_t i = 0; i < 2 * righe.size(); ++i, rs.ProssimoRec(l))
        confronta(l, righe[i % righe.size()], "riportata");
}

// Commits that do not wait for the disk: the engine's own setting is changed only while a guard
// lives (nested guards: until the outermost ends), the commits made meanwhile are whole and seen
// by other connections, and the setting the connection had before comes back at the end, with
// or without Fine(), after every commit was waited for.
TEST_P(Contratto, CommitSenzaAttesaSoloFinoAllaFine)
{
    const bool sqlite = GetParam() == Motore::Sqlite;
    const auto impostazione = [&] { return AttesaDiscoDelMotore(m_c); };
    const QString attende = AttesaDiscoPredefinita(GetParam());
    const QString nonAttende = AttesaDiscoTolta(GetParam());
    ASSERT_EQ(impostazione(), attende);
    const QString altro = m_db->apri();
    const auto attese = [&] { return DbConn.connessione(m_c)->atteseDisco(); };

    {
        CommitSenzaAttesa fuori(m_c);
        EXPECT_EQ(impostazione(), nonAttende);
        {
            CommitSenzaAttesa dentro(m_c);
            DbConn.IniziaTransazione(m_c);
            sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('A1', 'uno')"));
            DbConn.ConfermaTransazione(m_c);
            dentro.Fine();
        }
        EXPECT_EQ(impostazione(), nonAttende) << "the inner guard ended the outer one's setting";
        EXPECT_EQ(attese(), 0);
        DbConn.AttendiDisco(m_c);
        EXPECT_EQ(attese(), 1);
        EXPECT_EQ(impostazione(), nonAttende) << "waiting once ended the guard";
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Descrizione) VALUES ('A2', 'due')"));
        EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM ProvaArticoli"), altro).toLong(), 2);
        fuori.Fine();
        EXPECT_EQ(attese(), 2);
        EXPECT_EQ(impostazione(), attende);
        fuori.Fine();  // once only
        EXPECT_EQ(attese(), 2);
    }
    EXPECT_EQ(impostazione(), attende);
    DbConn.AttendiDisco(m_c);  // every commit waited already: nothing to do
    EXPECT_EQ(attese(), 2);

    // A setting of the connection's own comes back as it was, also when the work throws.
    sql(sqlite ? QStringLiteral("PRAGMA synchronous=OFF") : QStringLiteral("SET synchronous_commit = local"));
    const QString proprio = impostazione();
    EXPECT_THROW(
        {
            CommitSenzaAttesa guardia(m_c);
            EXPECT_EQ(impostazione(), nonAttende);
            sql(QStringLiteral("INSERT INTO Nessuna (x) VALUES (1)"));
        },
        VbError);
    EXPECT_EQ(impostazione(), proprio);
    EXPECT_EQ(attese(), 3);
    DbConn.Chiudi(altro);
}

// A read right after anything that changes which row is current, where the rows lie or whether
// a row is being added or edited gives the row that is current now, never the one read before
// the change: the recordset keeps the current row's values at hand between reads.
TEST_P(Contratto, LetturaDopoOgniCambioDellaRigaCorrente)
{
    DbConn.IniziaTransazione(m_c);
    for (int i = 1; i <= 30; ++i)
        sql(QStringLiteral("INSERT INTO ProvaContatori (Valore, Descrizione) VALUES (%1, 'D%1')").arg(i));
    DbConn.ConfermaTransazione(m_c);
    const QString query = QStringLiteral("SELECT Id, Valore, Descrizione FROM ProvaContatori ORDER BY Valore");
    const QString valore = QStringLiteral("Valore"), descrizione = QStringLiteral("Descrizione");
    const auto scrivi = [&](const QString &k, int v, const QString &d) {
        rs.ScriviCampo(k, valore, v);
        rs.ScriviCampo(k, descrizione, d);
    };
    struct Caso {
        const char *nome;
        std::function<void(const QString &)> cambia;
        Variant valore, descrizione;  // what the read gives after the change
    };
    const Variant vuoto;
    const std::vector<Caso> casi = {
        {"ModificaRec", [&](const QString &k) { rs.ModificaRec(k); scrivi(k, 111, QStringLiteral("scritta")); },
         int32_t(111), QStringLiteral("scritta")},
        {"ModificaRec e AggiornaRec",
         [&](const QString &k) { rs.ModificaRec(k); scrivi(k, 112, QStringLiteral("salvata")); rs.AggiornaRec(k); },
         int32_t(112), QStringLiteral("salvata")},
        {"NuovoRec", [&](const QString &k) { rs.NuovoRec(k); }, int32_t(0), vuoto},
        {"NuovoRec e AggiornaRec",
         [&](const QString &k) { rs.NuovoRec(k); scrivi(k, 113, QStringLiteral("aggiunta")); rs.AggiornaRec(k); },
         int32_t(11), QStringLiteral("D11")},
        {"VaiUltModif",
         [&](const QString &k) { rs.NuovoRec(k); scrivi(k, 114, QStringLiteral("ultima")); rs.AggiornaRec(k); rs.VaiUltModif(k); },
         int32_t(114), QStringLiteral("ultima")},
        {"CancellaRec", [&](const QString &k) { rs.CancellaRec(k); }, vuoto, vuoto},
        {"CancellaRec e ProssimoRec", [&](const QString &k) { rs.CancellaRec(k); rs.ProssimoRec(k); }, int32_t(12),
         QStringLiteral("D12")},
        {"ProssimoRec", [&](const QString &k) { rs.ProssimoRec(k); }, int32_t(12), QStringLiteral("D12")},
        {"PrecedenteRec", [&](const QString &k) { rs.PrecedenteRec(k); }, int32_t(10), QStringLiteral("D10")},
        {"PrimoRec", [&](const QString &k) { rs.PrimoRec(k); }, int32_t(1), QStringLiteral("D1")},
        {"UltimoRec", [&](const QString &k) { rs.UltimoRec(k); }, int32_t(30), QStringLiteral("D30")},
        {"VaiPosizione", [&](const QString &k) { rs.VaiPosizione(k, 24); }, int32_t(25), QStringLiteral("D25")},
        {"CercaPrimo", [&](const QString &k) { rs.CercaPrimo(k, QStringLiteral("Valore = 5")); }, int32_t(5),
         QStringLiteral("D5")},
        {"ProssimoRec oltre l'ultima", [&](const QString &k) { rs.UltimoRec(k); rs.ProssimoRec(k); }, vuoto, vuoto},
        {"RiapriRs", [&](const QString &k) { rs.RiapriRs(k, query + QStringLiteral(" DESC")); }, int32_t(30),
         QStringLiteral("D30")},
        {"ChiudiRs e ApriRs con la stessa chiave",
         [&](const QString &k) {
             rs.ChiudiRs(k);
             rs.ApriRs(DbConn, m_c, k, query, false, 2);
         },
         int32_t(1), QStringLiteral("D1")},
        // Another recordset's save on the connection (on SQLite it reads this one's rows through
        // first): the current row stays, with the values it was read with.
        {"scrittura di un altro recordset",
         [&](const QString &) {
             QString a = rs.ApriRs(DbConn, m_c, QString(), query, false, 2);
             rs.VaiPosizione(a, 10);
             rs.ModificaRec(a);
             scrivi(a, 115, QStringLiteral("altrove"));
             rs.AggiornaRec(a);
             rs.ChiudiRs(a);
         },
         int32_t(11), QStringLiteral("D11")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        DbConn.IniziaTransazione(m_c);
        QString k = rs.ApriRs(DbConn, m_c, QString(), query, false, 2);
        rs.VaiPosizione(k, 10);
        ASSERT_EQ(rs.LeggiCampo(k, valore).toLong(), 11);
        ASSERT_EQ(rs.LeggiCampo(k, descrizione).toString(), QStringLiteral("D11"));
        c.cambia(k);
        EXPECT_EQ(rs.LeggiCampo(k, valore).debugText(), c.valore.debugText());
        EXPECT_EQ(rs.LeggiCampo(k, descrizione).debugText(), c.descrizione.debugText());
        EXPECT_EQ(rs.LeggiCampoNull(k, valore).debugText(), c.valore.debugText());
        rs.ChiudiRs(k);
        DbConn.AnnullaTransazione(m_c);
    }
}
