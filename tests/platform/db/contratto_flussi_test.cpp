// A read left open while its connection commits or rolls back: the reader goes on to the last
// row with the values it began with, whether it was opened before or inside the transaction,
// read-only (streamed on a server) or editable, and after a savepoint's rollback too.
#include "contratto.h"

namespace {
constexpr int Righe = 5000;
}

TEST_P(Contratto, LetturaApertaAttraversoConfermaEAnnullamento)
{
    sql(QStringLiteral("INSERT INTO ProvaRighe (Anno, NumReg, Riga, Articolo, Qta) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "SELECT 2024, 1, i, 'A', i FROM n").arg(Righe));
    struct Caso {
        int tipo;            // 4 read-only, 2 editable
        int livelloApertura; // transactions open when the read begins
        bool conferma;       // how the innermost level ends
    };
    for (const Caso c : {Caso{4, 0, true}, Caso{4, 0, false}, Caso{4, 1, true}, Caso{4, 1, false}, Caso{4, 2, false},
                         Caso{2, 0, true}, Caso{2, 0, false}, Caso{2, 1, true}, Caso{2, 1, false}}) {
        const std::string nome = "tipo " + std::to_string(c.tipo) + " livello " + std::to_string(c.livelloApertura)
                                 + (c.conferma ? " conferma" : " annulla");
        for (int l = 0; l < c.livelloApertura; ++l)
            DbConn.IniziaTransazione(m_c);
        QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Riga, Qta FROM ProvaRighe ORDER BY Riga"), false, c.tipo);
        long letti = 0;
        for (; letti < 700 && !rs.FineRs(k); rs.ProssimoRec(k))
            ++letti;
        if (c.livelloApertura == 0)
            DbConn.IniziaTransazione(m_c);
        sql(QStringLiteral("UPDATE ProvaRighe SET Qta = -1 WHERE Riga > 4000"));
        sql(QStringLiteral("INSERT INTO ProvaRighe (Anno, NumReg, Riga, Qta) VALUES (2024, 1, %1, 0)").arg(Righe + 1));
        if (c.conferma)
            DbConn.ConfermaTransazione(m_c);
        else
            DbConn.AnnullaTransazione(m_c);
        long errati = 0;
        try {
            for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
                ++letti;
                if (rs.LeggiCampo(k, QStringLiteral("Riga")).toLong() != letti
                    || rs.LeggiCampo(k, QStringLiteral("Qta")).toDouble() != double(letti))
                    ++errati;
            }
        } catch (const VbError &e) {
            ADD_FAILURE() << nome << ": errore " << e.numero() << " " << e.descrizione().toStdString();
        }
        EXPECT_EQ(letti, Righe) << nome;
        EXPECT_EQ(errati, 0) << nome;
        rs.ChiudiRs(k);
        while (DbConn.LivelloTransazione(m_c) > 0)
            DbConn.ConfermaTransazione(m_c);
        // What the transaction left, for the next case.
        sql(QStringLiteral("UPDATE ProvaRighe SET Qta = Riga"));
        sql(QStringLiteral("DELETE FROM ProvaRighe WHERE Riga > %1").arg(Righe));
    }
    // A streamed read may be moved back and counted: it reads again from the start.
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Riga FROM ProvaRighe ORDER BY Riga"), false, 4);
    rs.UltimoRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), Righe);
    EXPECT_EQ(rs.ContaRec(k), Righe);
    rs.PrimoRec(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), 1);
    // Two streamed reads side by side on one connection, and a query no cursor can hold.
    QString a = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Riga FROM ProvaRighe ORDER BY Riga"), false, 4);
    QString b = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Riga FROM ProvaRighe ORDER BY Riga DESC"), false, 4);
    long somma = 0, n = 0;
    for (; !rs.FineRs(a); rs.ProssimoRec(a), rs.ProssimoRec(b)) {
        somma += rs.LeggiCampo(a, QStringLiteral("Riga")).toLong() + rs.LeggiCampo(b, QStringLiteral("Riga")).toLong();
        ++n;
    }
    EXPECT_EQ(n, Righe);
    EXPECT_EQ(somma, long(Righe) * (Righe + 1));
    EXPECT_EQ(numeroErrore([&] { rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Nessuna FROM ProvaRighe"), false, 4); }),
              numeroErrore([&] { rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT Nessuna FROM ProvaRighe"), false, 2); }));
}

// A statement that fails inside a transaction leaves the transaction usable: a duplicate key
// from an append or an action statement, a statement the engine cannot read, a query on a
// missing table. The one exception, on a server: an append that fails for another reason (here
// a missing required value) loses the whole transaction, and the layer says so at every later
// write and at the commit; nothing of it is saved.
TEST_P(Contratto, ErroriInUnaTransazione)
{
    datiBase();
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli"), false, 2);
    auto nuovo = [&](const QString &codice) {
        rs.NuovoRec(k);
        if (!codice.isEmpty())
            rs.ScriviCampo(k, QStringLiteral("Codice"), codice);
        rs.ScriviCampo(k, QStringLiteral("Descrizione"), QStringLiteral("nuovo"));
        rs.AggiornaRec(k);
    };
    DbConn.IniziaTransazione(m_c);
    EXPECT_EQ(numeroErrore([&] { nuovo(QStringLiteral("ART1")); }), ErrNum::DuplicateKey);
    nuovo(QStringLiteral("N1"));
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('N1')")); }), ErrNum::DuplicateKey);
    EXPECT_NE(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaArticoli SET")); }), 0);
    EXPECT_NE(numeroErrore([&] { rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM Mancante"), false, 4); }), 0);
    sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 7 WHERE Codice = 'N1'"));
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'N1' AND Pezzi = 7")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli")), 4);

    DbConn.IniziaTransazione(m_c);
    nuovo(QStringLiteral("N2"));
    EXPECT_NE(numeroErrore([&] { nuovo(QString()); }), 0);
    if (GetParam() == Motore::Postgres) {
        EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 8")); }), ErrNum::ServerCallFailed);
        EXPECT_EQ(numeroErrore([&] { DbConn.ConfermaTransazione(m_c); }), ErrNum::ServerCallFailed);
        EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'N2' OR Pezzi = 8")), 0);
    } else {
        DbConn.ConfermaTransazione(m_c);
        EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'N2'")), 1);
    }
    EXPECT_EQ(DbConn.LivelloTransazione(m_c), 0);
    // The connection goes on as usual afterwards.
    DbConn.IniziaTransazione(m_c);
    nuovo(QStringLiteral("N3"));
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Codice = 'N3'")), 1);
}

// Rows appended by a recordset leave its memory a window at a time (to a temporary file) and
// come back, with their values and in their order, when the recordset moves over them again.
TEST_P(Contratto, RigheScritteLascianoLaMemoriaERitornano)
{
    constexpr int Nuove = 25000;  // more than twice the window of rows kept in memory
    // Texts of every kind on their way through the file: plain, non-ASCII, Null.
    const auto articolo = [](int i) {
        if (i % 7 == 0)
            return Variant::null();
        return Variant(i % 5 == 0 ? QStringLiteral("città %1 €").arg(i) : QStringLiteral("A%1").arg(i));
    };
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaRighe ORDER BY Riga"), false, 2);
    DbConn.IniziaTransazione(m_c);
    for (int i = 1; i <= Nuove; ++i) {
        rs.NuovoRec(k);
        rs.ScriviCampo(k, QStringLiteral("Anno"), int16_t(2024));
        rs.ScriviCampo(k, QStringLiteral("NumReg"), 1);
        rs.ScriviCampo(k, QStringLiteral("Riga"), i);
        rs.ScriviCampo(k, QStringLiteral("Articolo"), articolo(i));
        rs.ScriviCampo(k, QStringLiteral("Qta"), double(i) / 2);
        rs.ScriviCampo(k, QStringLiteral("Prezzo"), Currency::fromRaw(i * 3 - 20000));
        rs.AggiornaRec(k);
    }
    DbConn.ConfermaTransazione(m_c);
    rs.VaiUltModif(k);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), Nuove);
    EXPECT_EQ(rs.ContaRec(k), Nuove);
    int attesa = 0, errate = 0;
    for (rs.PrimoRec(k); !rs.FineRs(k); rs.ProssimoRec(k)) {
        ++attesa;
        if (rs.LeggiCampo(k, QStringLiteral("Riga")).toLong() != attesa
            || rs.LeggiCampo(k, QStringLiteral("Qta")).toDouble() != double(attesa) / 2
            || rs.LeggiCampoNull(k, QStringLiteral("Articolo")).isNull() != articolo(attesa).isNull()
            || (!articolo(attesa).isNull()
                && rs.LeggiCampo(k, QStringLiteral("Articolo")).toString() != articolo(attesa).toString())
            || rs.LeggiCampo(k, QStringLiteral("Prezzo")).toCurrency().raw != attesa * 3 - 20000
            || rs.LeggiCampoNull(k, QStringLiteral("QtaEvasa")).isNull())  // the engine's default came back
            ++errate;
    }
    EXPECT_EQ(attesa, Nuove);
    EXPECT_EQ(errate, 0);
    // An edit of a row that had left memory, then a move away and back.
    rs.VaiPosizione(k, 9);
    rs.ModificaRec(k);
    rs.ScriviCampo(k, QStringLiteral("Qta"), -5);
    rs.AggiornaRec(k);
    rs.UltimoRec(k);
    rs.PrimoRec(k);
    rs.VaiPosizione(k, 9);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Qta")).toDouble(), -5.0);
    EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Riga")).toLong(), 10);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe"), QStringLiteral("Qta = -5 AND Riga = 10")), 1);
    EXPECT_EQ(conta(QStringLiteral("ProvaRighe")), Nuove);
}

// Streamed reads one after the other, again on the same recordset, inside transactions that
// commit, roll back or roll back a nested level, and one longer than a block: each gives the rows
// of its query, typed as the table says past the first block too, and on a server the cursors
// read to their end do not pile up.
TEST_P(Contratto, LettureInFlussoUnaDopoLAltra)
{
    datiBase();
    sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Prezzo, Attivo) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                       "SELECT 'L' || (10000 + i), i, CASE WHEN i % 2 = 0 THEN -1 ELSE 0 END FROM n"));
    const auto lunga = [&] {
        QString k = rs.ApriRs(DbConn, m_c, QString(),
                              QStringLiteral("SELECT Codice, Prezzo, Attivo FROM ProvaArticoli WHERE Codice LIKE 'L%' ORDER BY Codice"),
                              false, 4);
        long i = 0, errati = 0;
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            ++i;
            const Variant prezzo = rs.LeggiCampo(k, QStringLiteral("Prezzo"));
            const Variant attivo = rs.LeggiCampo(k, QStringLiteral("Attivo"));
            if (rs.LeggiCampo(k, QStringLiteral("Codice")).toString() != QStringLiteral("L%1").arg(10000 + i)
                || prezzo.type() != VarType::Currency || prezzo.toLong() != i || attivo.type() != VarType::Boolean
                || attivo.toBool() != (i % 2 == 0))
                ++errati;
        }
        rs.ChiudiRs(k);
        EXPECT_EQ(i, 2500);
        EXPECT_EQ(errati, 0);
    };
    const QString breve = QStringLiteral("SELECT Riga FROM ProvaRighe WHERE NumReg = 7 ORDER BY Riga");
    const auto righe = [&](const QString &k) {
        QStringList r;
        for (; !rs.FineRs(k); rs.ProssimoRec(k))
            r << rs.LeggiCampo(k, QStringLiteral("Riga")).toString();
        return r.join(QLatin1Char(' '));
    };
    for (int giro = 0; giro < 12; ++giro) {
        const int come = giro % 4;  // no transaction, committed, rolled back, a nested level rolled back
        SCOPED_TRACE(giro);
        if (come > 0)
            DbConn.IniziaTransazione(m_c);
        if (come == 3) {
            QString k = rs.ApriRs(DbConn, m_c, QString(), breve, false, 4);
            EXPECT_EQ(righe(k), QStringLiteral("1 2 3"));
            rs.ChiudiRs(k);
            DbConn.IniziaTransazione(m_c);
        }
        sql(QStringLiteral("UPDATE ProvaTestate SET Totale = %1").arg(giro));
        QString k = rs.ApriRs(DbConn, m_c, QString(), breve, false, 4);
        EXPECT_EQ(righe(k), QStringLiteral("1 2 3"));
        rs.RiapriRs(k, breve, int32_t(TipoRs::SolaLettura));
        EXPECT_EQ(righe(k), QStringLiteral("1 2 3"));
        rs.ChiudiRs(k);
        if (giro == 5)
            lunga();
        if (come == 3)
            DbConn.AnnullaTransazione(m_c);
        if (come == 1 || come == 3)
            DbConn.ConfermaTransazione(m_c);
        else if (come == 2)
            DbConn.AnnullaTransazione(m_c);
        EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM ProvaTestate WHERE Totale = %1").arg(giro)).toLong(),
                  come == 1 || come == 0 ? 1 : 0);
    }
    lunga();
    if (GetParam() == Motore::Postgres) {
        EXPECT_LE(valore(QStringLiteral("SELECT COUNT(*) FROM pg_cursors")).toLong(), 2);
    }
}

// Streamed reads of one query with bound values, one after the other and between reads without
// any, in and out of transactions: each finds its row, and on a server the cursors read to their
// end do not pile up (a read with bound values declares its cursor by a prepared text that
// names it, so it must find the name free again).
TEST_P(Contratto, LettureInFlussoConValoriLegatiUnaDopoLAltra)
{
    datiBase();
    const QString perCodice = QStringLiteral("SELECT Codice, Descrizione FROM ProvaArticoli WHERE Codice = ?");
    const QString breve = QStringLiteral("SELECT Riga FROM ProvaRighe WHERE NumReg = 7 ORDER BY Riga");
    struct Caso {
        const char *codice;
        const char *descrizione;  // nullptr: no row
    };
    const Caso casi[] = {{"ART1", "Vite"}, {"ART2", "Dado"}, {"ART9", nullptr}};
    for (int giro = 0; giro < 40; ++giro) {
        SCOPED_TRACE(giro);
        const Caso &c = casi[giro % 3];
        const bool inTransazione = giro % 4 == 1;
        if (inTransazione)
            DbConn.IniziaTransazione(m_c);
        QString k = rs.ApriRsPar(DbConn, m_c, QString(), perCodice, {Variant(QString::fromLatin1(c.codice))}, TipoRs::SolaLettura);
        if (c.descrizione == nullptr) {
            EXPECT_TRUE(rs.RsVuoto(k));
        } else {
            ASSERT_FALSE(rs.RsVuoto(k));
            EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).text(), QString::fromLatin1(c.descrizione));
        }
        rs.ChiudiRs(k);
        if (giro % 5 == 0) {
            k = rs.ApriRs(DbConn, m_c, QString(), breve, false, 4);
            EXPECT_EQ(rs.ContaRec(k), 3);
            rs.ChiudiRs(k);
        }
        if (inTransazione)
            DbConn.ConfermaTransazione(m_c);
    }
    if (GetParam() == Motore::Postgres) {
        // Counted by a read with a value bound, which closes no waiting cursor first: the last
        // plain read's cursor and the count's own may be open, no more.
        QString k = rs.ApriRsPar(DbConn, m_c, QString(), QStringLiteral("SELECT COUNT(*) AS n FROM pg_cursors WHERE name LIKE ?"),
                                 {Variant(QStringLiteral("orv%"))}, TipoRs::SolaLettura);
        EXPECT_LE(rs.LeggiCampo(k, QStringLiteral("n")).toLong(), 2);
        rs.ChiudiRs(k);
    }
}

// A transaction's choice of isolation level, its first statement, holds whatever the statement
// after it: a change by its text (its rows counted), reads by their text (streamed and
// editable), a read with bound values, one that fails (the transaction still usable). A
// transaction that does nothing else ends without a fault.
TEST_P(Contratto, IsolamentoSceltoValeColPrimoComandoDellaTransazione)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "the isolation level is chosen by a statement on a server only";
    datiBase();
    const auto inizia = [&] {
        DbConn.IniziaTransazione(m_c);
        sql(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
    };
    const auto livello = [&] { return valore(QStringLiteral("SELECT current_setting('transaction_isolation')")).text(); };
    const auto codici = [&](scDbRs &r, const QString &k) {
        QStringList c;
        for (; !r.FineRs(k); r.ProssimoRec(k))
            c << r.LeggiCampo(k, QStringLiteral("Codice")).text();
        return c.join(QLatin1Char(','));
    };
    const QString lettura = QStringLiteral("SELECT Codice FROM ProvaArticoli ORDER BY Codice");

    inizia();
    sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 5 WHERE Codice <> 'ART2'"));
    EXPECT_EQ(DbConn.RigheModificate(m_c), 2);
    EXPECT_EQ(livello(), QStringLiteral("read uncommitted"));
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Pezzi = 5")), 2);

    for (int tipo : {int(TipoRs::SolaLettura), int(TipoRs::Modificabile)}) {
        SCOPED_TRACE(tipo);
        inizia();
        scDbRs r;
        const QString k = r.ApriRs(DbConn, m_c, QString(), lettura, false, tipo);
        EXPECT_EQ(codici(r, k), QStringLiteral("ART1,ART2,art3"));
        EXPECT_EQ(livello(), QStringLiteral("read uncommitted"));
        r.ChiudiRs(k);
        DbConn.ConfermaTransazione(m_c);
    }

    inizia();
    {
        scDbRs r;
        const QString k = r.ApriRsPar(DbConn, m_c, QString(), QStringLiteral("SELECT Codice FROM ProvaArticoli WHERE Pezzi = ?"),
                                      {Variant(5)}, TipoRs::SolaLettura);
        EXPECT_EQ(codici(r, k), QStringLiteral("ART1,art3"));
        r.ChiudiRs(k);
    }
    EXPECT_EQ(livello(), QStringLiteral("read uncommitted"));
    DbConn.ConfermaTransazione(m_c);

    inizia();
    EXPECT_EQ(numeroErrore([&] { sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice) VALUES ('ART1')")); }),
              ErrNum::DuplicateKey);
    EXPECT_EQ(livello(), QStringLiteral("read uncommitted"));
    sql(QStringLiteral("UPDATE ProvaArticoli SET Pezzi = 6 WHERE Codice = 'ART2'"));
    EXPECT_EQ(DbConn.RigheModificate(m_c), 1);
    DbConn.ConfermaTransazione(m_c);
    EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), QStringLiteral("Pezzi = 6")), 1);

    inizia();
    DbConn.ConfermaTransazione(m_c);
    inizia();
    DbConn.AnnullaTransazione(m_c);
    EXPECT_EQ(DbConn.LivelloTransazione(m_c), 0);
    // Outside a transaction the server's default holds again.
    EXPECT_EQ(livello(), QStringLiteral("read committed"));
}

// An editable read with bound values that opened a transaction, and so ran prepared on the
// server, meets a table another user has since changed: it is read afresh after failing at most
// once for each of its prepared forms, never again after that.
TEST_P(Contratto, LetturaCheApreLaTransazioneDopoUnCambioDiTabella)
{
    if (GetParam() != Motore::Postgres)
        GTEST_SKIP() << "the isolation level is chosen by a statement on a server only";
    datiBase();
    const QString altra = m_db->apri();
    const auto leggi = [&] {
        DbConn.IniziaTransazione(m_c);
        sql(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
        scDbRs r;
        QString colonne;
        try {
            const QString k = r.ApriRsPar(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli WHERE Codice = ?"),
                                          {Variant(QStringLiteral("ART1"))}, TipoRs::Modificabile);
            colonne = QString::number(r.rs(k).colonne().size());
            r.ChiudiRs(k);
        } catch (const VbError &) {
            colonne = QStringLiteral("errore");
        }
        DbConn.ConfermaTransazione(m_c);
        return colonne;
    };
    EXPECT_EQ(leggi(), QStringLiteral("8"));
    EXPECT_EQ(leggi(), QStringLiteral("8"));
    sql(altra, QStringLiteral("ALTER TABLE ProvaArticoli ADD COLUMN Nota INTEGER"));
    // The shape it was prepared for has gone: each of its two prepared forms (the one that opens a
    // transaction, the driver's own) fails once at most, and is prepared afresh after that.
    QStringList lette;
    for (int i = 0; i < 3; ++i)
        lette << leggi();
    EXPECT_EQ(lette.back(), QStringLiteral("9")) << lette.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(leggi(), QStringLiteral("9"));
}
