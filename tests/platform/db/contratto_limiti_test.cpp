// Values at the edges, the same on every engine: amounts beyond Currency's range, and texts
// holding a NUL or a lone surrogate.
#include "contratto.h"

#include "platform/utillib.h"

TEST_P(Contratto, ValutaOltreIlLimiteEErrore6)
{
    sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Prezzo) VALUES ('OK', 123456789012.3456)"));
    EXPECT_EQ(valore(QStringLiteral("SELECT Prezzo FROM ProvaArticoli")).toCurrency().raw, 1234567890123456LL);
    for (const char *importo : {"999999999999999.9999", "-999999999999999.9999", "922337203685477.5808"}) {
        sql(QStringLiteral("DELETE FROM ProvaArticoli"));
        sql(QStringLiteral("INSERT INTO ProvaArticoli (Codice, Prezzo) VALUES ('X', %1)").arg(QLatin1String(importo)));
        EXPECT_EQ(numeroErrore([&] { valore(QStringLiteral("SELECT Prezzo FROM ProvaArticoli")); }), ErrNum::Overflow)
            << importo;
        // The connection stays usable after the refusal.
        EXPECT_EQ(conta(QStringLiteral("ProvaArticoli")), 1) << importo;
    }
}

TEST_P(Contratto, TestiConNulOSurrogatiSoliUgualiSuOgniMotore)
{
    const QChar nul(0), solo(char16_t(0xD800));
    struct Caso {
        QString scritto, letto;
    };
    const Caso casi[] = {
        {QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("ab")},
        {QStringLiteral("x") + solo + QStringLiteral("y"), QStringLiteral("x\uFFFDy")},
        {QStringLiteral("fine") + solo, QStringLiteral("fine\uFFFD")},
        {QStringLiteral("coppia ") + QString::fromUcs4(U"\U0001F600"), QStringLiteral("coppia ") + QString::fromUcs4(U"\U0001F600")},
    };
    QString k = rs.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli"), false, 2);
    int n = 0;
    for (const Caso &c : casi) {
        const QString codice = QStringLiteral("T%1").arg(++n);
        rs.NuovoRec(k);
        rs.ScriviCampo(k, QStringLiteral("Codice"), codice);
        rs.ScriviCampo(k, QStringLiteral("Descrizione"), c.scritto);
        rs.AggiornaRec(k);
        // The row kept after the write, the row read again and a find by the written text agree.
        rs.VaiUltModif(k);
        EXPECT_EQ(rs.LeggiCampo(k, QStringLiteral("Descrizione")).toString(), c.letto) << codice.toStdString();
        EXPECT_EQ(valore(QStringLiteral("SELECT Descrizione FROM ProvaArticoli WHERE Codice = '%1'").arg(codice)).toString(),
                  c.letto)
            << codice.toStdString();
        const QString criterio = QStringLiteral("Descrizione = ") + UtilLib.SqlVal(Variant(c.scritto));
        rs.CercaPrimo(k, QStringLiteral("Descrizione = '") + QString(c.scritto).replace(QLatin1Char('\''), QStringLiteral("''"))
                             + QLatin1Char('\''));
        EXPECT_FALSE(rs.NonTrovato(k)) << codice.toStdString();
        scDbRs altro;
        QString a = altro.ApriRs(DbConn, m_c, QString(), QStringLiteral("SELECT * FROM ProvaArticoli"), false, 4);
        altro.CercaPrimo(a, QStringLiteral("Descrizione = '") + c.scritto + QLatin1Char('\''));
        EXPECT_FALSE(altro.NonTrovato(a)) << codice.toStdString();
        EXPECT_EQ(conta(QStringLiteral("ProvaArticoli"), criterio), 1) << codice.toStdString();
        // Bound as a parameter by an action statement of the layer's own too.
        rs.ModificaRec(k);
        rs.ScriviCampo(k, QStringLiteral("Descrizione"), c.scritto);
        rs.AggiornaRec(k);
    }
}
