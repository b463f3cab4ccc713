// Reading through recordsets: keys, moves, counts, positions, values of every type, column
// names plain and qualified, and what a read with nothing to read gives.
#include "contratto.h"

ORV_SU_OGNI_MOTORE(Contratto);

TEST_P(Contratto, ChiaviDeiRecordset)
{
    datiBase();
    const QString tutte = QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice");
    QString k1 = rs.ApriRs(DbConn, m_c, QString(), tutte, false, 2);
    QString k2 = rs.ApriRs(DbConn, m_c, QString(), tutte, false, 4);
    EXPECT_FALSE(k1.isEmpty());
    EXPECT_NE(k1, k2);

    // A key in use, opened again, holds the new query; a key of the caller's own is kept.
    EXPECT_EQ(rs.ApriRs(DbConn, m_c, k1, QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART2'"), false, 2), k1);
    EXPECT_EQ(rs.ContaRec(k1), 1);
    EXPECT_EQ(rs.ApriRs(DbConn, m_c, QStringLiteral("Standard"), tutte, false, 4), QStringLiteral("Standard"));
    EXPECT_EQ(rs.ContaRec(QStringLiteral("Standard")), 3);

    // A statement that fails leaves the key's recordset as it was.
    EXPECT_NE(numeroErrore([&] { rs.ApriRs(DbConn, m_c, k1, QStringLiteral("SELECT * FROM TabellaCheNonCe"), false, 2); }), 0);
    EXPECT_EQ(rs.ContaRec(k1), 1);

    // Closing an unknown, empty or already closed key is harmless.
    rs.ChiudiRs(k2);
    rs.ChiudiRs(k2);
    rs.ChiudiRs(QString());
    rs.ChiudiRs(QStringLiteral("MaiAperto"));
    EXPECT_FALSE(rs.Aperto(k2));
    EXPECT_EQ(numeroErrore([&] { rs.FineRs(k2); }), 3420);

    // Re-running a query under the same key.
    rs.RiapriRs(k1, tutte, 2);
    EXPECT_EQ(rs.ContaRec(k1), 3);
    EXPECT_EQ(rs.LeggiCampo(k1, QStringLiteral("Codice")).toString(), QStringLiteral("ART1"));
}

TEST_P(Contratto, SpostamentiConteggioEPosizione)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), false, 2);
    // Exact right after the opening.
    EXPECT_EQ(rs.ContaRec(k), 3);
    EXPECT_FALSE(rs.RsVuoto(k));
    EXPECT_FALSE(rs.InizioRs(k));
    EXPECT_EQ(rs.PosizioneRec(k), 0);

    QList<int> visti;
    for (rs.PrimoRec(k); !rs.FineRs(k); rs.ProssimoRec(k))
        visti << rs.LeggiCampo(k, QStringLiteral("Riga")).toLong();
    EXPECT_EQ(visti, QList<int>({1, 2, 3}));
    EXPECT_EQ(rs.PosizioneRec(k), -1);
    // Past the end: reading gives Empty, a further move is harmless, the last row is reachable.
    EXPECT_TRUE(rs.LeggiCampo(k, QStringLiteral("Riga")).isEmpty());
    rs.ProssimoRec(k);
    EXPECT_TRUE(rs.FineRs(k));
    rs.UltimoRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), 3);
    EXPECT_EQ(rs.PosizioneRec(k), 2);

    visti.clear();
    for (; !rs.InizioRs(k); rs.PrecedenteRec(k))
        visti << rs.LeggiCampo(k, QStringLiteral("Riga")).toLong();
    EXPECT_EQ(visti, QList<int>({3, 2, 1}));
    EXPECT_FALSE(rs.FineRs(k));

    rs.VaiPosizione(k, 1);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), 2);
    EXPECT_EQ(numeroErrore([&] { rs.VaiPosizione(k, 3); }), 3001);

    // An empty recordset: every test answers, moving to the first row is no error.
    QString v = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe WHERE Riga > 99"), false, 2);
    EXPECT_TRUE(rs.RsVuoto(v));
    EXPECT_TRUE(rs.FineRs(v));
    EXPECT_TRUE(rs.InizioRs(v));
    EXPECT_EQ(rs.ContaRec(v), 0);
    rs.PrimoRec(v);
    rs.UltimoRec(v);
    EXPECT_TRUE(rs.FineRs(v));
    EXPECT_TRUE(rs.LeggiCampo(v, QStringLiteral("Riga")).isEmpty());
}

TEST_P(Contratto, ValoriDiOgniTipo)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), false, 4);
    Variant prezzo = rs.LeggiCampo(k, QStringLiteral("Prezzo"));
    EXPECT_EQ(prezzo.type(), VarType::Currency);
    EXPECT_EQ(prezzo.toCurrency().raw, 12345);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Giacenza")).type(), VarType::Double);
    EXPECT_DOUBLE_EQ(rs.LeggiCampo(k, QStringLiteral("Giacenza")).toDouble(), 10.5);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Scorta")).type(), VarType::Integer);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Pezzi")).type(), VarType::Long);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Pezzi")).toLong(), 100000);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Attivo")).type(), VarType::Boolean);
    EXPECT_TRUE(rs.LeggiCampo(k, QStringLiteral("Attivo")).toBool());
    Variant data = rs.LeggiCampo(k, QStringLiteral("DataIns"));
    EXPECT_EQ(data.type(), VarType::Date);
    EXPECT_EQ(data.toDate(), VbDate::fromYmd(2024, 3, 1));
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).toString(), QStringLiteral("Vite"));
    // Type codes: 5 Double, 6 Currency, 7 date.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Prezzo"), 5).type(), VarType::Double);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Giacenza"), 6).toCurrency().raw, 105000);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("DataIns"), 7).type(), VarType::Date);

    rs.ProssimoRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("DataIns")).toDate().toString(), QStringLiteral("02/03/2024 10:20:30"));
    EXPECT_FALSE(rs.LeggiCampo(k, QStringLiteral("Attivo")).toBool());

    // A column with no value: Empty to LeggiCampo, Null to LeggiCampoNull.
    rs.ProssimoRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Codice")).toString(), QStringLiteral("art3"));
    EXPECT_TRUE(rs.LeggiCampo(k, QStringLiteral("Descrizione")).isEmpty());
    EXPECT_TRUE(rs.LeggiCampoNull(k, QStringLiteral("Descrizione")).isNull());
    EXPECT_TRUE(rs.LeggiCampoNull(k, QStringLiteral("DataIns")).isNull());
    // The table's defaults where the insert named nothing.
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Scorta")).toLong(), 5);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Prezzo")).toCurrency().raw, 0);
    // A column the recordset does not carry reads Empty, also through the raw read.
    EXPECT_TRUE(rs.LeggiCampo(k, QStringLiteral("NonCe")).isEmpty());
    EXPECT_TRUE(rs.LeggiCampoNull(k, QStringLiteral("ProvaArticoli.NonCe")).isEmpty());
}

// A recordset read again under its key reads into the rows it held before: each value takes
// its own type and value, whatever kind that row held there (a text, a date, an amount, a whole
// number, nothing). The rows of a fresh recordset are the reference.
TEST_P(Contratto, RigheRiletteSottoLaStessaChiave)
{
    datiBase();
    if (GetParam() == Motore::Sqlite) {
        // The file engine keeps what it is given: a whole number beyond 16 bits in a 16-bit
        // column, an amount with more than four decimals, a date column holding a text.
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Scorta, Prezzo, Giacenza, Pezzi, DataIns) "
                           "VALUES ('ART4', 70000, 0.123456, 7, 3000000000, 'non una data')"));
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Scorta, Prezzo, DataIns) "
                           "VALUES ('ART5', 2, 3, 'non una data')"));
        const QString q = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice IN ('ART4', 'ART5') ORDER BY Codice"),
                                    false, 4);
        const Variant scorta = rs.LeggiCampo(q, QStringLiteral("Scorta"));
        EXPECT_EQ(scorta.type(), VarType::Long);
        EXPECT_EQ(scorta.toLong(), 70000);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("Prezzo")).type(), VarType::Currency);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("Prezzo")).toCurrency().raw, 1235);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("Giacenza")).type(), VarType::Double);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("Pezzi")).type(), VarType::Double);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("Pezzi")).toDouble(), 3000000000.0);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("DataIns")).debugText(), Variant(QStringLiteral("non una data")).debugText());
        rs.ProssimoRec(q);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("Scorta")).type(), VarType::Integer);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("Prezzo")).toCurrency().raw, 30000);
        EXPECT_EQ(rs.LeggiCampo(q, QStringLiteral("DataIns")).debugText(), Variant(QStringLiteral("non una data")).debugText());
        rs.ChiudiRs(q);
    }
    const QStringList colonne = {QStringLiteral("Codice"),  QStringLiteral("Scorta"),   QStringLiteral("DataIns"),
                                 QStringLiteral("Prezzo"),  QStringLiteral("Giacenza"), QStringLiteral("Pezzi"),
                                 QStringLiteral("Attivo"),  QStringLiteral("Descrizione"), QStringLiteral("Scorta"),
                                 QStringLiteral("Prezzo"),  QStringLiteral("Codice"),   QStringLiteral("DataIns"),
                                 QStringLiteral("Giacenza"), QStringLiteral("Descrizione"), QStringLiteral("Pezzi")};
    const QString v = QStringLiteral("v");
    QString k;
    for (const QString &c : colonne) {
        const QString query = QStringLiteral("SELECT %1 AS v FROM ProvaArticoli ORDER BY Codice").arg(c);
        if (k.isEmpty())
            k = rs.ApriRs(DbConn, m_c, QString(), query, false, 4);
        else
            rs.RiapriRs(k, query, 4);
        scDbRs nuovo;
        const QString f = nuovo.ApriRs(DbConn, m_c, QString(), query, false, 4);
        int righe = 0;
        for (; !rs.FineRs(k) && !nuovo.FineRs(f); rs.ProssimoRec(k), nuovo.ProssimoRec(f), ++righe)
            EXPECT_EQ(rs.LeggiCampoNull(k, v).debugText(), nuovo.LeggiCampoNull(f, v).debugText()) << c.toStdString() << " riga " << righe;
        EXPECT_TRUE(rs.FineRs(k) && nuovo.FineRs(f)) << c.toStdString();
        EXPECT_EQ(righe, GetParam() == Motore::Sqlite ? 5 : 3);
    }
}

TEST_P(Contratto, NomiQualificatiSuUnJoin)
{
    datiBase();
    // Both tables have Prezzo (and Descrizione only on one); the qualified name picks its table.
    QString k = rs.ApriRs(DbConn, m_c, QString(),
                          QStringLiteral("SELECT r.*, a.* FROM ProvaRighe r INNER JOIN ProvaArticoli a ON a.Codice = r.Articolo "
                                         "ORDER BY r.Riga"),
                          false, 2);
    struct Caso {
        const char *campo;
        Variant atteso;
    };
    const Caso casi[] = {
        {"ProvaRighe.Prezzo", Variant(Currency::fromRaw(11000))},
        {"ProvaArticoli.Prezzo", Variant(Currency::fromRaw(12345))},
        {"provaarticoli.PREZZO", Variant(Currency::fromRaw(12345))},
        {"[ProvaArticoli].[Prezzo]", Variant(Currency::fromRaw(12345))},
        {"Prezzo", Variant(Currency::fromRaw(11000))},              // the first of the name
        {"ProvaTestate.Articolo", Variant(QStringLiteral("ART1"))}, // no such table here: the column of that name
        {"ProvaArticoli.Descrizione", Variant(QStringLiteral("Vite"))},
        {"r.Qta", Variant(5.0)},                                    // by the table's alias
        {"a.Prezzo", Variant(Currency::fromRaw(12345))},
        {"r.Prezzo", Variant(Currency::fromRaw(11000))},
        {"a.Qta", Variant(5.0)},                                    // not in the alias's table: the column of that name
    };
    for (const Caso &c : casi)
        EXPECT_TRUE(rs.LeggiCampo(k, QString::fromLatin1(c.campo)) == c.atteso) << c.campo << " "
                                                                                  << rs.LeggiCampo(k, QString::fromLatin1(c.campo)).debugText().toStdString();

    // A table the query names by its own name, lacking the column: the query's other table's
    // (a staged level row reads its line's article under the level table's name).
    const QString n = rs.ApriRs(DbConn, m_c, QString(),
                                QStringLiteral("SELECT ProvaRighe.*, ProvaArticoli.Descrizione FROM ProvaRighe INNER JOIN "
                                               "ProvaArticoli ON ProvaArticoli.Codice = ProvaRighe.Articolo ORDER BY ProvaRighe.Riga"),
                                false, 2);
    EXPECT_EQ(rs.LeggiCampo(n, QStringLiteral("ProvaRighe.Descrizione")).text(), QStringLiteral("Vite"));

    // A qualified name also finds its column on a recordset of one table.
    QString u = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Riga, Qta FROM ProvaRighe WHERE Riga = 2"), false, 2);
    EXPECT_EQ(rs.LeggiCampo(u, QStringLiteral("ProvaRighe.Qta")).toDouble(), 8.0);
    EXPECT_TRUE(rs.LeggiCampo(u, QStringLiteral("ProvaRighe.Prezzo")).isEmpty());
}

TEST_P(Contratto, NomiQualificatiDaUnAlias)
{
    lockPadreEFiglio();
    datiBase();
    const QString figlio = joinLockFiglio();
    struct Caso {
        QString sql;
        const char *campo;
        Variant atteso;  // Empty: the name is refused (3079)
    };
    const Caso casi[] = {
        // The table joined to itself, read by its alias and by its own name (the occurrence
        // without an alias), whatever the select list looks like.
        {QStringLiteral("SELECT * FROM LockGest") + figlio, "LockGestMov.Stato", Variant(QStringLiteral("C"))},
        {QStringLiteral("SELECT * FROM LockGest") + figlio, "LockGest.Stato", Variant(QStringLiteral("P"))},
        {QStringLiteral("SELECT * FROM LockGest") + figlio, "LockGestMov.NumReg", Variant(int32_t(31))},
        {QStringLiteral("SELECT * FROM LockGest") + figlio, "Stato", Variant(QStringLiteral("P"))},
        {QStringLiteral("SELECT LockGest.*, LockGestMov.* FROM LockGest") + figlio, "LockGestMov.Stato", Variant(QStringLiteral("C"))},
        {QStringLiteral("SELECT LockGestMov.*, LockGest.* FROM LockGest") + figlio, "LockGest.Stato", Variant(QStringLiteral("P"))},
        {QStringLiteral("SELECT LockGest.Stato, LockGestMov.Stato AS StatoMov FROM LockGest") + figlio, "LockGestMov.Stato",
         Variant(QStringLiteral("C"))},
        {QStringLiteral("SELECT LockGestMov.Stato, LockGest.Stato FROM (LockGest") + figlio + QLatin1Char(')'),
         "LockGest.Stato", Variant(QStringLiteral("P"))},
        // A table joined twice under two aliases: each alias reads its own row; the table's own
        // name could be either and is refused.
        {QStringLiteral("SELECT r.Riga, a1.Descrizione, a2.Descrizione FROM (ProvaRighe AS r INNER JOIN ProvaArticoli AS a1 "
                        "ON a1.Codice = r.Articolo) INNER JOIN ProvaArticoli a2 ON a2.Codice = 'ART2' WHERE r.Riga = 1"),
         "a2.Descrizione", Variant(QStringLiteral("Dado"))},
        {QStringLiteral("SELECT r.Riga, a1.Descrizione, a2.Descrizione FROM (ProvaRighe AS r INNER JOIN ProvaArticoli AS a1 "
                        "ON a1.Codice = r.Articolo) INNER JOIN ProvaArticoli a2 ON a2.Codice = 'ART2' WHERE r.Riga = 1"),
         "a1.Descrizione", Variant(QStringLiteral("Vite"))},
        {QStringLiteral("SELECT r.Riga, a1.Descrizione, a2.Descrizione FROM (ProvaRighe AS r INNER JOIN ProvaArticoli AS a1 "
                        "ON a1.Codice = r.Articolo) INNER JOIN ProvaArticoli a2 ON a2.Codice = 'ART2' WHERE r.Riga = 1"),
         "ProvaArticoli.Descrizione", Variant()},
        {QStringLiteral("SELECT * FROM ProvaRighe r, ProvaArticoli a1, ProvaArticoli a2 WHERE a1.Codice = r.Articolo "
                        "AND a2.Codice = 'ART2' AND r.Riga = 1"),
         "a2.Descrizione", Variant(QStringLiteral("Dado"))},
        {QStringLiteral("SELECT * FROM ProvaRighe r, ProvaArticoli a1, ProvaArticoli a2 WHERE a1.Codice = r.Articolo "
                        "AND a2.Codice = 'ART2' AND r.Riga = 1"),
         "ProvaArticoli.Descrizione", Variant()},
        // Only one of the two occurrences is read: the table's name is not ambiguous then.
        {QStringLiteral("SELECT r.Riga, a2.Descrizione FROM ProvaRighe r INNER JOIN ProvaArticoli a1 ON a1.Codice = r.Articolo "
                        "INNER JOIN ProvaArticoli a2 ON a2.Codice = 'ART2' WHERE r.Riga = 1"),
         "ProvaArticoli.Descrizione", Variant(QStringLiteral("Dado"))},
        // A name that is neither a table nor an alias of the query, with two columns behind it.
        {QStringLiteral("SELECT * FROM LockGest") + figlio, "Lock.Stato", Variant()},
    };
    for (const Caso &c : casi) {
        for (int tipo : {2, 4}) {
            QString k = rs.ApriRs(DbConn, m_c, QString(), c.sql, false, tipo);
            const QString campo = QString::fromLatin1(c.campo);
            const std::string dove = std::string(c.campo) + " in " + c.sql.toStdString();
            ASSERT_FALSE(rs.RsVuoto(k)) << dove;
            if (c.atteso.isEmpty()) {
                EXPECT_EQ(numeroErrore([&] { rs.LeggiCampo(k, campo); }), ErrNum::AmbiguousField) << dove;
                EXPECT_EQ(numeroErrore([&] { rs.LeggiCampo(k, campo); }), ErrNum::AmbiguousField) << dove;
            } else {
                EXPECT_TRUE(rs.LeggiCampo(k, campo) == c.atteso)
                    << dove << ": " << rs.LeggiCampo(k, campo).debugText().toStdString();
            }
            rs.ChiudiRs(k);
        }
    }
}

TEST_P(Contratto, TestiSenzaRiguardoAlleMaiuscole)
{
    datiBase();
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'art1'")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice IN ('ART3')")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Descrizione LIKE 'v%'")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice > 'art1'")), 2);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe r INNER JOIN ProvaArticoli a ON a.Codice = r.Articolo")), 3);
    // The key refuses a code that differs only by case.
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('Art1')")); }),
              ErrNum::DuplicateKey);
}

TEST_P(Contratto, CercaPrimoConCriteri)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli ORDER BY Codice"), false, 2);
    struct Caso {
        const char *criterio;
        const char *trovato;  // nullptr: none
    };
    const Caso casi[] = {
        {"Codice = 'art2'", "ART2"},
        {"Codice = 'ART3'", "art3"},
        {"Prezzo > 1", "ART1"},
        {"Prezzo = 0.5 AND Attivo = 0", "ART2"},
        {"Prezzo = 0.5 AND NOT (Attivo = 0)", nullptr},
        {"Codice = 'X' OR Giacenza = 0", "ART2"},
        {"Descrizione Is Null", "art3"},
        {"Descrizione IS NOT NULL AND Descrizione Like 'd%'", "ART2"},
        {"Descrizione Like '_it_'", "ART1"},
        {"Descrizione <> 'Vite'", "ART2"},
        {"DataIns >= '2024-03-02'", "ART2"},
        {"DataIns = '2024-03-02 10:20:30'", "ART2"},
        {"DataIns = '2024-03-01'", "ART1"},
        {"ProvaArticoli.Pezzi = 100000", "ART1"},
        {"[Scorta] = 5 and (Codice = 'ART1' or Codice = 'art3')", "art3"},
        {"Codice = 'O''Brien'", nullptr},
    };
    for (const Caso &c : casi) {
        rs.VaiPosizione(k, 1);
        rs.CercaPrimo(k, QString::fromLatin1(c.criterio));
        if (c.trovato) {
            EXPECT_FALSE(rs.NonTrovato(k)) << c.criterio;
            EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Codice")).toString(), QString::fromLatin1(c.trovato)) << c.criterio;
        } else {
            EXPECT_TRUE(rs.NonTrovato(k)) << c.criterio;
            // Not found: the current row stays.
            EXPECT_EQ(rs.PosizioneRec(k), 1) << c.criterio;
        }
    }
    EXPECT_EQ(numeroErrore([&] { rs.CercaPrimo(k, QStringLiteral("Codice = ")); }), 3075);
    EXPECT_EQ(numeroErrore([&] { rs.CercaPrimo(k, QStringLiteral("Sconosciuto = 1")); }), 3070);
}

TEST_P(Contratto, LetturaLungaInAvantiEIndietro)
{
    // More rows than a recordset keeps behind the current one on a forward read. The rows read
    // later reuse the storage of the rows dropped: texts of other lengths, texts beyond ASCII
    // and Nulls take turns in one column, and the texts a caller keeps stay as they were read.
    const int n = 25000;
    const auto descrizione = [](int i) -> Variant {
        // The kind of text scattered over the rows, so that a row read into a dropped row's slot
        // meets every kind there.
        switch ((unsigned(i) * 2654435761u >> 16) % 4) {
        case 0: return Variant(QStringLiteral("Però %1").arg(i));
        case 1: return Variant(QStringLiteral("D%1").arg(i));
        case 2: return Variant();
        default: return Variant(QStringLiteral("Una descrizione lunga %1").arg(i));
        }
    };
    DbConn.IniziaTransazione(m_c);
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaContatori WHERE 1 = 0"), false, 2);
    for (int i = 1; i <= n; ++i) {
        rs.NuovoRec(k);
        rs.ScriviCampo(k, QStringLiteral("Valore"), i);
        rs.ScriviCampo(k, QStringLiteral("Descrizione"), descrizione(i));
        rs.AggiornaRec(k);
    }
    DbConn.ConfermaTransazione(m_c);

    QString l = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Id, Valore, Descrizione FROM ProvaContatori ORDER BY Valore"),
                          false, 4);
    EXPECT_EQ(rs.ContaRec(l), n);
    long long somma = 0;
    int righe = 0, testiErrati = 0;
    std::vector<std::pair<int, Variant>> tenuti;
    for (; !rs.FineRs(l); rs.ProssimoRec(l)) {
        const int valore = rs.LeggiCampo(l, QStringLiteral("Valore")).toLong();
        somma += valore;
        ++righe;
        const Variant d = rs.LeggiCampo(l, QStringLiteral("Descrizione"));
        if (d.debugText() != descrizione(valore).debugText())
            ++testiErrati;
        if (valore % 997 == 0)
            tenuti.emplace_back(valore, d);
    }
    EXPECT_EQ(righe, n);
    EXPECT_EQ(somma, (long long)n * (n + 1) / 2);
    EXPECT_EQ(testiErrati, 0);
    for (const auto &[valore, d] : tenuti)
        EXPECT_EQ(d.debugText(), descrizione(valore).debugText()) << valore;
    // Back to rows left far behind.
    rs.PrimoRec(l);
    EXPECT_EQ(rs.LeggiCampo(l, QStringLiteral("Valore")).toLong(), 1);
    rs.VaiPosizione(l, 12345);
    EXPECT_EQ(rs.LeggiCampo(l, QStringLiteral("Valore")).toLong(), 12346);
    EXPECT_EQ(rs.LeggiCampo(l, QStringLiteral("Descrizione")).debugText(), descrizione(12346).debugText());
    rs.UltimoRec(l);
    EXPECT_EQ(rs.LeggiCampo(l, QStringLiteral("Valore")).toLong(), n);
    rs.PrecedenteRec(l);
    EXPECT_EQ(rs.LeggiCampo(l, QStringLiteral("Valore")).toLong(), n - 1);
    EXPECT_EQ(rs.ContaRec(l), n);
    rs.CercaPrimo(l, QStringLiteral("Valore = 3"));
    EXPECT_EQ(rs.PosizioneRec(l), 2);
}

// The same texts come back all the time and the engine may keep them prepared: two recordsets of
// one text read apart, a text run again after a failure runs anew, and a table changed meanwhile
// shows its new columns.
TEST_P(Contratto, StessoTestoPiuVolte)
{
    datiBase();
    const QString sqlTesto = QStringLiteral("SELECT Codice FROM ProvaArticoli ORDER BY Codice");
    QString a = rs.ApriRs(DbConn, m_c, QString(), sqlTesto, false, 4);
    QString b = rs.ApriRs(DbConn, m_c, QString(), sqlTesto, false, 4);
    rs.ProssimoRec(a);
    EXPECT_EQ(rs.LeggiCampo(a, QStringLiteral("Codice")).toString(), QStringLiteral("ART2"));
    EXPECT_EQ(rs.LeggiCampo(b, QStringLiteral("Codice")).toString(), QStringLiteral("ART1"));
    rs.ChiudiRs(a);
    rs.ChiudiRs(b);
    for (int volta = 0; volta < 2; ++volta) {
        a = rs.ApriRs(DbConn, m_c, QString(), sqlTesto, false, 4);
        EXPECT_EQ(rs.ContaRec(a), 3);
        rs.ChiudiRs(a);
    }

    const QString inserisci = QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('ART9')");
    sql(inserisci);
    EXPECT_EQ(numeroErrore([&] { sql(inserisci); }), ErrNum::DuplicateKey);
    sql(QStringLiteral("DELETE FROM ProvaArticoli WHERE Codice = 'ART9'"));
    sql(inserisci);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'ART9'")), 1);

    const QString tutto = QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART9'");
    a = rs.ApriRs(DbConn, m_c, QString(), tutto, false, 2);
    EXPECT_TRUE(rs.LeggiCampoNull(a, QStringLiteral("Nota")).isEmpty());
    rs.ChiudiRs(a);
    sql(QStringLiteral("ALTER TABLE ProvaArticoli ADD COLUMN Nota VARCHAR(10)"));
    sql(QStringLiteral("UPDATE ProvaArticoli SET Nota = 'nuova' WHERE Codice = 'ART9'"));
    a = rs.ApriRs(DbConn, m_c, QString(), tutto, false, 2);
    EXPECT_EQ(rs.LeggiCampo(a, QStringLiteral("Nota")).toString(), QStringLiteral("nuova"));
    rs.ModificaRec(a);
    rs.ScriviCampo(a, QStringLiteral("Nota"), QStringLiteral("scritta"));
    rs.AggiornaRec(a);
    rs.ChiudiRs(a);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Nota = 'scritta'")), 1);
}

// A record read by a key written in the text, then by another key after another user changed
// the table, or with a constant of another type read as a column: each read sees the columns
// its own text gives now, not those an earlier key found.
TEST_P(Contratto, AltraChiaveNelTestoDopoUnCambioDellaTabella)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "only the server's driver keeps what it learnt of a text's columns";
    datiBase();
    const auto colonne = [&](const QString &testo) {
        const QString k = rs.ApriRs(DbConn, m_c, QString(), testo, false, 2);
        QStringList nomi;
        for (const InfoColonna &c : rs.rs(k).colonne())
            nomi << c.nome.toLower();
        rs.ChiudiRs(k);
        return nomi.join(QLatin1Char(','));
    };
    const auto perCodice = [](const char *codice) {
        return QStringLiteral("SELECT Codice, Scorta FROM ProvaArticoli WHERE Codice = '%1'").arg(QLatin1String(codice));
    };
    EXPECT_EQ(colonne(perCodice("ART1")), QStringLiteral("codice,scorta"));
    EXPECT_EQ(colonne(perCodice("ART2")), QStringLiteral("codice,scorta"));
    const QString tutte = colonne(QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART1'"));

    const QString altra = m_db->apri();
    sql(altra, QStringLiteral("ALTER TABLE ProvaArticoli ADD COLUMN Nota VARCHAR(10)"));
    sql(altra, QStringLiteral("UPDATE ProvaArticoli SET Nota = 'nuova' WHERE Codice = 'ART2'"));
    EXPECT_EQ(colonne(QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART2'")), tutte + QStringLiteral(",nota"));
    const QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = 'ART2'"), false, 2);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Nota")).toString(), QStringLiteral("nuova"));
    rs.ChiudiRs(k);

    // The same count of columns, one of them renamed.
    sql(altra, QStringLiteral("ALTER TABLE ProvaArticoli RENAME COLUMN Scorta TO ScortaMinima"));
    EXPECT_EQ(colonne(perCodice("ART1").replace(QLatin1String("Scorta"), QLatin1String("ScortaMinima"))),
              QStringLiteral("codice,scortaminima"));
    EXPECT_NE(numeroErrore([&] { colonne(perCodice("ART2")); }), 0);

    // A constant read as a column: its type is the literal's own.
    const auto costante = [&](const QString &letterale) {
        const QString k = rs.ApriRs(DbConn, m_c, QString(),
                                    QStringLiteral("SELECT Codice, %1 AS N FROM ProvaArticoli WHERE Codice = 'ART1'").arg(letterale), false, 2);
        const Variant v = rs.LeggiCampo(k, QStringLiteral("N"));
        rs.ChiudiRs(k);
        return v;
    };
    EXPECT_EQ(costante(QStringLiteral("5")).toLong(), 5);
    const Variant testo = costante(QStringLiteral("'cinque'"));
    EXPECT_TRUE(testo.isString());
    EXPECT_EQ(testo.toString(), QStringLiteral("cinque"));
    EXPECT_EQ(costante(QStringLiteral("7")).toLong(), 7);
}

// Names made at run time reach the recordset as new texts at every call, and a text the caller
// writes over keeps its address: each must still find its own column. The names here differ
// only in the middle of texts of one length, and there are enough of them to fill the names
// the recordset learnt several times over.
TEST_P(Contratto, NomiFattiAlMomentoTrovanoOgnunoLaSuaColonna)
{
    datiBase();
    constexpr int Colonne = 40;
    const auto nome = [](int i) { return QStringLiteral("Nome%1ColonnaFinale").arg(i, 2, 10, QLatin1Char('0')); };
    QStringList elenco;
    for (int i = 0; i < Colonne; ++i)
        elenco << QStringLiteral("'valore %1' AS %2").arg(i).arg(nome(i));
    const QString k = rs.ApriRs(DbConn, m_c, QString(),
                                QStringLiteral("SELECT Codice, %1 FROM ProvaArticoli ORDER BY Codice").arg(elenco.join(QLatin1String(", "))),
                                false, 4);
    for (int giro = 0; giro < 3; ++giro) {
        for (int j = 0; j < Colonne; ++j) {
            const int i = (j * 7 + giro) % Colonne;
            EXPECT_EQ(rs.LeggiCampo(k, nome(i)).toString(), QStringLiteral("valore %1").arg(i)) << nome(i).toStdString();
        }
        // One text written over in place, at the same address, between two reads.
        QString scritto = nome(3);
        const QChar *indirizzo = scritto.constData();
        EXPECT_EQ(rs.LeggiCampo(k, scritto).toString(), QStringLiteral("valore 3"));
        scritto[4] = QLatin1Char('1');
        ASSERT_EQ(scritto.constData(), indirizzo);
        EXPECT_EQ(rs.LeggiCampo(k, scritto).toString(), QStringLiteral("valore 13"));
        scritto[4] = QLatin1Char('9');
        EXPECT_TRUE(rs.LeggiCampo(k, scritto).isEmpty());
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("ProvaArticoli.") + QStringLiteral("Codice")).toString(),
                  giro == 0 ? QStringLiteral("ART1") : QStringLiteral("ART2"));
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Codice")).toString(), giro == 0 ? QStringLiteral("ART1") : QStringLiteral("ART2"));
        if (giro == 0)
            rs.ProssimoRec(k);
    }
    rs.ChiudiRs(k);
}

// A run reads one recordset and writes another in turn: each key keeps finding its own
// recordset however they alternate, and a key closed and opened again finds the new one.
TEST_P(Contratto, ChiaviAlternateTrovanoOgnunaIlSuoRecordset)
{
    datiBase();
    constexpr int Quante = 7;
    const auto query = [](int n) { return QStringLiteral("SELECT %1 AS N FROM ProvaArticoli WHERE Codice = 'ART1'").arg(n); };
    std::vector<QString> chiavi;
    for (int i = 0; i < Quante; ++i)
        chiavi.push_back(rs.ApriRs(DbConn, m_c, QStringLiteral("Chiave%1").arg(i), query(i), false, 4));
    std::vector<int> attesi(Quante);
    for (int i = 0; i < Quante; ++i)
        attesi[size_t(i)] = i;
    const QString n = QStringLiteral("N");
    for (int giro = 0; giro < 4; ++giro) {
        for (int j = 0; j < 3 * Quante; ++j) {
            const int i = (j % 2 == 0) ? 0 : (j * (giro + 2)) % Quante;
            EXPECT_EQ(rs.LeggiCampo(chiavi[size_t(i)], n).toLong(), attesi[size_t(i)]) << "giro " << giro << " chiave " << i;
        }
        // The key read last, and one read before it, closed and opened again on other rows.
        for (const int i : {giro % Quante, (giro + 3) % Quante}) {
            rs.ChiudiRs(chiavi[size_t(i)]);
            EXPECT_EQ(numeroErrore([&] { rs.LeggiCampo(chiavi[size_t(i)], n); }), 3420);
            attesi[size_t(i)] = 100 * (giro + 1) + i;
            EXPECT_EQ(rs.ApriRs(DbConn, m_c, chiavi[size_t(i)], query(attesi[size_t(i)]), false, 4), chiavi[size_t(i)]);
        }
    }
    rs.ChiudiTutti();
    EXPECT_EQ(numeroErrore([&] { rs.LeggiCampo(chiavi[0], n); }), 3420);
}
