// Deleting a document's staged or real rows and copying its staged rows into the real tables.
#include <gtest/gtest.h>

#include "db_documenti.h"
#include "documents/doc_app.h"

namespace {

// Holds two documents, one row each, in both the real tables and their staging twins. Cases act on
// 2025/7 and read it back with doc() and quante(); the row of 2025/8 shows whether a statement
// reached beyond its document.
class RigheAppoggio : public DbDocumenti {
protected:
    void SetUp() override
    {
        DbDocumenti::SetUp();
        if (!IsSkipped())
            riempi();
    }
    // Document 2025/7 in both pairs, and document 2025/8, which must never be touched.
    void riempi()
    {
        // Emptying the tables first lets a case call riempi() again; otherwise the second insert
        // would repeat the primary keys.
        for (const char *t : {"ProvaDett", "ProvaDettApp", "ProvaLiv", "ProvaLivApp"})
            esegui(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        for (const char *t : {"ProvaDett", "ProvaDettApp"})
            esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Articolo, Qta) VALUES (2025, 7, 1, 'VEC', 1), "
                                  "(2025, 8, 1, 'ALTRO', 9)")
                       .arg(QLatin1String(t)));
        for (const char *t : {"ProvaLiv", "ProvaLivApp"})
            esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Qta) VALUES (2025, 7, 1, 'S', 1), "
                                  "(2025, 8, 1, 'M', 9)")
                       .arg(QLatin1String(t)));
    }
    QStringList doc(const QString &tabella, int numRif = 7)
    {
        // SELECT * gives the columns in table order, so the expected texts must follow the schema:
        // Anno, NumRif, RigLiv, Articolo, Qta, DataCons for the lines.
        return righeDi(QStringLiteral("SELECT * FROM %1 WHERE Anno = 2025 AND NumRif = %2 ORDER BY RigLiv")
                           .arg(tabella)
                           .arg(numRif));
    }
    int quante(const QString &tabella, int numRif = 7) { return int(doc(tabella, numRif).size()); }
};

TEST_P(RigheAppoggio, CancellazioneConControlloDeiNomi)
{
    struct Caso {
        const char *nome;
        QString dett, liv;
        // With the check on, both names must be those of staging tables, in whatever case; with it
        // off, real tables can be emptied as well.
        bool verifica;
        bool messaggio;
        int dettRestanti, livRestanti;  // rows of document 7 left in the two tables named
    };
    // One refused name stops the whole deletion: with ProvaDettApp and ProvaLiv the staged lines
    // stay too, although their own name is valid. This keeps lines and levels together.
    const Caso casi[] = {
        {"coppia di appoggio", "ProvaDettApp", "ProvaLivApp", true, false, 0, 0},
        {"maiuscole nel nome", "ProvaDettAPP", "provalivapp", true, false, 0, 0},
        {"livelli reali rifiutati", "ProvaDettApp", "ProvaLiv", true, true, 1, 1},
        {"righe reali rifiutate: i livelli restano", "ProvaDett", "ProvaLivApp", true, true, 1, 1},
        {"tabelle reali senza controllo", "ProvaDett", "ProvaLiv", false, false, 0, 0},
    };
    for (const Caso &c : casi) {
        // Each case starts from full tables and no messages, so the counts and the message below
        // belong to this call alone.
        riempi();
        messaggi.azzera();
        CancRigheAppDoc(2025, 7, c.dett, c.liv, c.verifica);
        EXPECT_EQ(messaggi.haMostrato(QStringLiteral("Nome File non valido")), c.messaggio) << c.nome;
        EXPECT_EQ(quante(c.dett), c.dettRestanti) << c.nome;
        EXPECT_EQ(quante(c.liv), c.livRestanti) << c.nome;
        EXPECT_EQ(quante(c.dett, 8), 1) << c.nome;
        EXPECT_EQ(quante(c.liv, 8), 1) << c.nome;
    }
}

TEST_P(RigheAppoggio, CopiaSostituisceLeRigheReali)
{
    esegui(QStringLiteral("DELETE FROM ProvaDettApp WHERE NumRif = 7"));
    esegui(QStringLiteral("INSERT INTO ProvaDettApp (Anno, NumRif, RigLiv, Articolo, Qta, DataCons) VALUES "
                          "(2025, 7, 1, 'NUO', 2.5, '2025-04-30'), (2025, 7, 2, 'NUO2', 3, NULL)"));
    EXPECT_EQ(CopiaDaAppDoc(2025, 7, QStringLiteral("ProvaDettApp"), QStringLiteral("ProvaDett")), 0);
    // Quantity 2.5 reads as 2,5, and the Null delivery date leaves nothing after the last bar. The
    // old VEC row must be gone, as the copy replaces the document's rows and does not add to them.
    const QStringList attese{"2025|7|1|NUO|2,5|30/04/2025", "2025|7|2|NUO2|3|"};
    EXPECT_EQ(doc(QStringLiteral("ProvaDett")), attese);
    EXPECT_EQ(doc(QStringLiteral("ProvaDettApp")), attese) << "the staged rows stay";
    EXPECT_EQ(quante(QStringLiteral("ProvaDett"), 8), 1);

    // Nothing staged for the document: its real rows stay as they are.
    esegui(QStringLiteral("DELETE FROM ProvaDettApp WHERE NumRif = 7"));
    EXPECT_EQ(CopiaDaAppDoc(2025, 7, QStringLiteral("ProvaDettApp"), QStringLiteral("ProvaDett")), 0);
    EXPECT_EQ(doc(QStringLiteral("ProvaDett")), attese);
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
}

TEST_P(RigheAppoggio, CopiaFallitaLasciaIlDocumentoComEra)
{
    // Whichever write fails, the real table holds either the old rows or the new ones, never
    // none; a failure is told to the user and answered with 1.
    esegui(QStringLiteral("INSERT INTO ProvaDettApp (Anno, NumRif, RigLiv, Articolo, Qta) VALUES (2025, 7, 2, 'NUO2', 3)"));
    // One old row against two staged ones: a copy stopped halfway, with no row or only one new
    // row, would match neither list.
    const QStringList vecchie = doc(QStringLiteral("ProvaDett"));
    const QStringList nuove = doc(QStringLiteral("ProvaDettApp"));
    bool fallita = false;
    // Each turn moves the fault to a later write. A turn may still succeed, so both results are
    // accepted, each with its own full set of rows.
    for (int guasto = 1; guasto <= 5; ++guasto) {
        // A turn that succeeded leaves the new rows in the real table, so the old one is put back.
        // This comes before the fault is set, or these writes could meet it instead of the copy's.
        esegui(QStringLiteral("DELETE FROM ProvaDett WHERE NumRif = 7"));
        esegui(QStringLiteral("INSERT INTO ProvaDett (Anno, NumRif, RigLiv, Articolo, Qta) VALUES (2025, 7, 1, 'VEC', 1)"));
        messaggi.azzera();
        DbConn.ImpostaGuasto(nome, guasto);
        const int16_t r = CopiaDaAppDoc(2025, 7, QStringLiteral("ProvaDettApp"), QStringLiteral("ProvaDett"));
        // Removed at once, so that the next turn's preparation runs without a fault.
        DbConn.TogliGuasto(nome);
        if (r == 0) {
            EXPECT_EQ(doc(QStringLiteral("ProvaDett")), nuove) << guasto;
            EXPECT_TRUE(messaggi.tuttiITesti().isEmpty()) << guasto;
        } else {
            fallita = true;
            EXPECT_EQ(r, 1) << guasto;
            EXPECT_EQ(doc(QStringLiteral("ProvaDett")), vecchie) << guasto;
            // An ASSERT because the next line reads element 0, which an empty list does not have.
            ASSERT_EQ(messaggi.tuttiITesti().size(), 1) << guasto;
            EXPECT_TRUE(messaggi.tuttiITesti()[0].contains(QStringLiteral("3146"))) << messaggi.tuttiITesti()[0].toStdString();
        }
        // The staged rows survive either result, so after a failure the copy can be run again from
        // them.
        EXPECT_EQ(doc(QStringLiteral("ProvaDettApp")), nuove) << guasto;
    }
    // Without this the test would also pass if no fault ever made the copy fail and the branch
    // above never ran.
    EXPECT_TRUE(fallita);
}

// TEST_P cases run only once their suite is instantiated with parameters, here the engine that the
// fixture passes to the schema.
ORV_SU_OGNI_MOTORE(RigheAppoggio);

}  // namespace
