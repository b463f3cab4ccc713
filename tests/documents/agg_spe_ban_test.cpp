// The automatic bank-charge and stamp-duty rows of a document, from an old state to a new one,
// and the e-invoice stamp fields of an invoice.
#include <gtest/gtest.h>

#include "db_documenti.h"
#include "documents/agg_spe_ban.h"

namespace {

const QString Tab = QStringLiteral("ProvaDocSpese");

// Accounts: 01-02-0003 pays bank charges and stamps, 01-02-0004 neither. Payments: RB3 three
// instalments with the bank charge BAN (1.50 Euro), RB2 two with BAN2 (in Lire), RB1 one with
// the stamp BOL, RBU one with a charge in dollars, RB0 with a charge of no amount, NOS with none.
class SpeseAutomatiche : public DbDocumenti {
protected:
    void SetUp() override
    {
        DbDocumenti::SetUp();
        if (IsSkipped())
            return;
        esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto, SpeseBan, Bolli) VALUES "
                              "('01', '02', '0003', 'S', 'S'), ('01', '02', '0004', 'N', 'N')"));
        esegui(QStringLiteral(
            "INSERT INTO Spese (Spesa, TipoAddebito, Importo, ImportoLire, ImportoMax, ImportoMaxLire, ImportoMin, "
            "ImportoMinLire, Percentuale, Iva, Moneta, SoggRitAcc) VALUES "
            "('BAN', 'R', 1.5, 3000, 10, 20000, 1, 2000, 0, '22', 'Euro', 'N'), "
            "('BAN2', 'R', 2, 4000, 0, 0, 0, 0, 0, '22', 'L.', 'S'), "
            "('BOL', 'T', 2, 4000, 0, 0, 0, 0, 1, 'E15', 'Euro', 'N'), "
            "('BANUSD', 'R', 1, 0, 0, 0, 0, 0, 0, '22', 'USD', 'N'), "
            "('BAN0', 'R', 0, 0, 0, 0, 0, 0, 0, '22', 'Euro', 'N')"));
        esegui(QStringLiteral("INSERT INTO Pagamenti (Pagamento, NumScad, Spesa) VALUES ('RB3', 3, 'BAN'), "
                              "('RB2', 2, 'BAN2'), ('RB1', 1, 'BOL'), ('RBU', 1, 'BANUSD'), ('RB0', 2, 'BAN0'), "
                              "('NOS', 2, NULL)"));
    }
    void riga(int riga, const char *spesa, double importo = 0)
    {
        esegui(QStringLiteral("INSERT INTO ProvaDocSpese (Anno, NumRif, Riga, Spesa, Importo, SoggRitAcc) VALUES "
                              "(2025, 7, %1, '%2', %3, 'X')")
                   .arg(riga)
                   .arg(QLatin1String(spesa))
                   .arg(importo));
    }
    QStringList righe()
    {
        return righeDi(QStringLiteral("SELECT Riga, Spesa, Iva, Percentuale, Importo, ImportoMax, ImportoMin, SoggRitAcc "
                                      "FROM ProvaDocSpese WHERE Anno = 2025 AND NumRif = 7 ORDER BY Riga"));
    }

    struct Stato {
        QString segno, conto, pagamento, moneta;
    };
    long banc(const Stato &v, const Stato &n, const QString &iva = QString(), const Variant &fv = Variant::missing(),
              const Variant &fn = Variant::missing())
    {
        return AggSpeseBanc(Tab, 2025, 7, v.segno, n.segno, v.conto, n.conto, v.pagamento, n.pagamento, v.moneta,
                            n.moneta, iva, errNum, errTesto, fv, fn);
    }
    long bolli(const Stato &v, const Stato &n, const QString &iva = QString())
    {
        return AggSpeseBolli(Tab, 2025, 7, v.segno, n.segno, v.conto, n.conto, v.pagamento, n.pagamento, v.moneta,
                             n.moneta, iva, errNum, errTesto);
    }

    long errNum = -1;
    QString errTesto = QStringLiteral("x");
    const Stato vuoto{};
    const Stato euroRB3{"+", "01-02-0003", "RB3", "Euro"};
};

TEST_P(SpeseAutomatiche, StatoVecchioVuoto)
{
    struct Caso {
        const char *nome;
        Stato nuovo;
        QString iva;
        QStringList attese;
    };
    const Caso casi[] = {
        {"rata per rata in euro", euroRB3, QString(), {"1|BAN|22|0|4,5|10|1|N"}},
        {"codice IVA del chiamante", euroRB3, QStringLiteral("10"), {"1|BAN|10|0|4,5|10|1|N"}},
        {"IVA di soli spazi: quella della spesa", euroRB3, QStringLiteral("  "), {"1|BAN|22|0|4,5|10|1|N"}},
        {"documento in lire", {"+", "01020003", "RB3", "L."}, QString(), {"1|BAN|22|0|9000|20000|2000|N"}},
        {"spesa in lire su documento in euro", {"+", "01-02-0003", "RB2", "euro"}, QString(), {"1|BAN2|22|0|4|0|0|S"}},
        {"spesa in dollari su documento in dollari", {"+", "01-02-0003", "RBU", "USD"}, QString(), {"1|BANUSD|22|0|1|0|0|N"}},
        {"spesa in dollari su documento in euro", {"+", "01-02-0003", "RBU", "Euro"}, QString(), {}},
        {"spesa in euro su documento in dollari", {"+", "01-02-0003", "RB3", "USD"}, QString(), {}},
        {"moneta vuota", {"+", "01-02-0003", "RB3", ""}, QString(), {}},
        {"segno meno", {"-", "01-02-0003", "RB3", "Euro"}, QString(), {}},
        {"conto che non paga spese", {"+", "01-02-0004", "RB3", "Euro"}, QString(), {}},
        {"conto inesistente", {"+", "09-09-0009", "RB3", "Euro"}, QString(), {}},
        {"pagamento senza spesa", {"+", "01-02-0003", "NOS", "Euro"}, QString(), {}},
        {"pagamento inesistente", {"+", "01-02-0003", "ZZ", "Euro"}, QString(), {}},
        {"spesa di importo zero", {"+", "01-02-0003", "RB0", "Euro"}, QString(), {}},
        {"spesa di bollo non è spesa bancaria", {"+", "01-02-0003", "RB1", "Euro"}, QString(), {}},
    };
    for (const Caso &c : casi) {
        esegui(QStringLiteral("DELETE FROM ProvaDocSpese"));
        EXPECT_EQ(banc(vuoto, c.nuovo, c.iva), 0) << c.nome << ": " << errTesto.toStdString();
        EXPECT_EQ(errNum, 0) << c.nome;
        EXPECT_EQ(righe(), c.attese) << c.nome;
    }
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
}

TEST_P(SpeseAutomatiche, RigaBolli)
{
    // The stamp row: the account's Bolli flag, a charge of kind "T" with a percentage; the VAT
    // of the charge when the caller gives none.
    EXPECT_EQ(bolli(vuoto, {"+", "01-02-0003", "RB1", "Euro"}), 0);
    EXPECT_EQ(righe(), QStringList{"1|BOL|E15|1|2|0|0|N"});
    // A bank-charge payment brings no stamp row.
    esegui(QStringLiteral("DELETE FROM ProvaDocSpese"));
    EXPECT_EQ(bolli(vuoto, euroRB3), 0);
    EXPECT_TRUE(righe().isEmpty());
}

TEST_P(SpeseAutomatiche, DaStatoVecchioANuovo)
{
    // Same charge: the row keeps its number, code and withholding flag; the amounts follow the
    // new payment.
    riga(1, "ALT", 9);
    riga(2, "BAN", 0);
    EXPECT_EQ(banc(euroRB3, {"+", "01-02-0003", "RB3", "L."}), 0);
    EXPECT_EQ(righe(), (QStringList{"1|ALT||0|9|0|0|X", "2|BAN|22|0|9000|20000|2000|X"}));

    // Another charge: the old row goes, the new one is numbered after the highest left.
    EXPECT_EQ(banc({"+", "01-02-0003", "RB3", "L."}, {"+", "01-02-0003", "RB2", "Euro"}), 0);
    EXPECT_EQ(righe(), (QStringList{"1|ALT||0|9|0|0|X", "2|BAN2|22|0|4|0|0|S"}));

    // No charge in the new state: the row goes.
    EXPECT_EQ(banc({"+", "01-02-0003", "RB2", "Euro"}, {"-", "01-02-0003", "RB2", "Euro"}), 0);
    EXPECT_EQ(righe(), QStringList{"1|ALT||0|9|0|0|X"});

    // The old state calls for a row the document does not have: only the new row is added.
    EXPECT_EQ(banc(euroRB3, euroRB3), 0);
    EXPECT_EQ(righe(), (QStringList{"1|ALT||0|9|0|0|X", "2|BAN|22|0|4,5|10|1|N"}));
}

TEST_P(SpeseAutomatiche, FlagDelChiamante)
{
    // Both flags given: the accounts are not read, and may be empty.
    EXPECT_EQ(banc(vuoto, {"+", "", "RB3", "Euro"}, QString(), Variant("N"), Variant("s")), 0);
    EXPECT_EQ(righe().size(), 1);
    esegui(QStringLiteral("DELETE FROM ProvaDocSpese"));
    EXPECT_EQ(banc(vuoto, {"+", "01-02-0003", "RB3", "Euro"}, QString(), Variant("S"), Variant("N")), 0);
    EXPECT_TRUE(righe().isEmpty());
    // Only one given: both accounts are read from the chart of accounts.
    EXPECT_EQ(banc(vuoto, {"+", "01-02-0004", "RB3", "Euro"}, QString(), Variant::missing(), Variant("S")), 0);
    EXPECT_TRUE(righe().isEmpty());
}

TEST_P(SpeseAutomatiche, MaiDueRigheDellaStessaSpesa)
{
    // The document already holds a row of the new charge while the old state called for none:
    // that row is brought up to date instead of a second one being added.
    riga(4, "BAN", 0);
    EXPECT_EQ(banc(vuoto, euroRB3), 0);
    EXPECT_EQ(righe(), QStringList{"4|BAN|22|0|4,5|10|1|X"});
    // Replacing one charge with another the document already holds: one row of it.
    riga(5, "BAN2", 0);
    EXPECT_EQ(banc(euroRB3, {"+", "01-02-0003", "RB2", "Euro"}), 0);
    EXPECT_EQ(righe(), QStringList{"5|BAN2|22|0|4|0|0|X"});
}

TEST_P(SpeseAutomatiche, SostituzioneInterrottaLasciaLaRigaVecchia)
{
    // The replacement is one unit: whichever write fails, the document has either the old row or
    // the new one, and the failure comes back to the caller without a message.
    for (int guasto = 1; guasto <= 4; ++guasto) {
        esegui(QStringLiteral("DELETE FROM ProvaDocSpese"));
        riga(1, "BAN", 4.5);
        DbConn.ImpostaGuasto(nome, guasto);
        const long r = banc(euroRB3, {"+", "01-02-0003", "RB2", "Euro"});
        DbConn.TogliGuasto(nome);
        EXPECT_EQ(r, errNum) << guasto;
        if (r == 0) {
            EXPECT_EQ(errTesto, QString()) << guasto;
            EXPECT_EQ(righe(), QStringList{"1|BAN2|22|0|4|0|0|S"}) << guasto;
        } else {
            EXPECT_EQ(r, 3146) << guasto;
            EXPECT_FALSE(errTesto.isEmpty()) << guasto;
            EXPECT_EQ(righe(), QStringList{"1|BAN||0|4,5|0|0|X"}) << guasto;
        }
    }
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
}

ORV_SU_OGNI_MOTORE(SpeseAutomatiche);

class BolloFe : public DbDocumenti {
protected:
    QStringList righe() { return righeDi(QStringLiteral("SELECT Anno, NumRif, FENumeroBollo, FEImportoBollo FROM FatTestFe")); }
};

TEST_P(BolloFe, CampiDelBollo)
{
    struct Caso {
        const char *nome;
        QString bollo;
        double importo;
        const char *riga;
    };
    const Caso casi[] = {
        {"bollo di 2 euro", "S", 2.0, "2025|7|SI|2"},
        {"importo negativo", "S", -2.0, "2025|7|SI|2"},
        {"importo zero", "S", 0.0, "2025|7||"},
        {"sotto l'ottavo decimale", "S", 0.000000001, "2025|7||"},
        {"minuscola", "s", 2.0, "2025|7|SI|2"},
        {"altro flag", "N", 2.0, "2025|7||"},
    };
    for (const Caso &c : casi) {
        esegui(QStringLiteral("DELETE FROM FatTestFe"));
        EXPECT_EQ(AggBolloFe(2025, 7, c.bollo, c.importo), 0) << c.nome;
        EXPECT_EQ(righe(), QStringList{c.riga}) << c.nome;
        // Called again on the existing row: the same row.
        EXPECT_EQ(AggBolloFe(2025, 7, c.bollo, c.importo), 0) << c.nome;
        EXPECT_EQ(righe(), QStringList{c.riga}) << c.nome;
    }
    // An existing row changes with the new values.
    EXPECT_EQ(AggBolloFe(2025, 7, "S", 16.0), 0);
    EXPECT_EQ(righe(), QStringList{"2025|7|SI|16"});
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
}

TEST_P(BolloFe, ErroreRiportatoAlChiamante)
{
    // A failed write is shown and also handed back: the closing of the invoice must not go on
    // as if its stamp fields were written.
    DbConn.ImpostaGuasto(nome, 1);
    QString testo;
    const long r = AggBolloFe(2025, 7, "S", 2.0, &testo);
    DbConn.TogliGuasto(nome);
    EXPECT_EQ(r, 3146);
    EXPECT_FALSE(testo.isEmpty());
    EXPECT_TRUE(righe().isEmpty());
    ASSERT_EQ(messaggi.testi().size(), 1);
    EXPECT_TRUE(messaggi.testi()[0].startsWith(QStringLiteral("Errore(3146): "))) << messaggi.testi()[0].toStdString();
}

ORV_SU_OGNI_MOTORE(BolloFe);

}  // namespace
