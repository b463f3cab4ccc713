// The declaration-of-intent text: the built-in template, templates of the caller and of the
// personal setting with their sections and placeholders, and the older style of the account.
#include <gtest/gtest.h>

#include "db_documenti.h"
#include "documents/dich_intenti.h"

namespace {

// The built-in template's first line, expected once above the declarations it cites.
const QString Esenzione = QStringLiteral("Oper. non imponib.ai sensi ART.8/C DPR 633/72 e succ.mod.");

// Works on one account, 01/02/0003, inserted without declaration fields of its own. Each case adds
// declaration rows or fills those fields, then compares the text that testo() gets back.
class DichIntenti : public DbDocumenti {
protected:
    void SetUp() override
    {
        DbDocumenti::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked
        // again here before the database is written to.
        if (IsSkipped())
            return;
        esegui(QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto) VALUES ('01', '02', '0003')"));
    }
    // Declaration `codice`: customer's number 10 + codice dated 0codice/02/2025, our registration
    // codice dated 0codice/03/2025.
    void dichiarazione(int codice, const char *attivo = "S", const char *protocollo = "", int rif = 1)
    {
        // The first arg() puts codice in every %1, also inside longer values: 2 gives number 12
        // and the date 2025-02-02. Codes must stay between 1 and 9, as 10 would make 2025-02-010.
        // The two-string arg() then fills %2 and %3, and the last one %4.
        esegui(QStringLiteral("INSERT INTO PdcDicIntenti (Gruppo, Mastro, Conto, PdcDicIntenti, Attivo, RifComunicIntenti, "
                              "Descrizione, ProtRicezione, DataRicAE, NrPrgIntenti, DataRicComIntenti, NrDichIntenti, "
                              "DataDichIntenti, ImportoDichIntenti, DataDAIntenti, DataAIntenti) VALUES ('01', '02', "
                              "'0003', %1, '%2', %4, 'Dich %1', '%3', '2025-01-2%1', %1, '2025-03-0%1', 1%1, "
                              "'2025-02-0%1', 12345.5, '2025-01-01', '2025-12-31')")
                   .arg(codice)
                   .arg(QLatin1String(attivo), QLatin1String(protocollo))
                   .arg(rif));
    }
    // Code 0 asks for the account's active declarations, any other code for that one declaration.
    QString testo(const QString &dicIntenti = QString(), const Variant &codice = Variant(int32_t(0)))
    {
        return TestoDichIntenti(QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("0003"), dicIntenti,
                                QStringLiteral("DichIntentiTab"), QString(), codice);
    }
    // Stores the template under DichIntentiTab, the same name testo() passes, so the next call
    // picks it up.
    void modello(const QString &t) { menu.impostaPersonale(QStringLiteral("Fatture"), QStringLiteral("DichIntentiTab"), t); }
};

TEST_P(DichIntenti, ModelloPredefinito)
{
    // Three rows of which the last is inactive: the text without a code must cite 1 and 2 only.
    dichiarazione(1);
    dichiarazione(2);
    dichiarazione(3, "N");
    EXPECT_EQ(testo(), Esenzione + QStringLiteral("\r\n") +
                           QStringLiteral("Vostra dich. nr.11 del  01/02/2025 - Nostra Reg. 1 del 01/03/2025\r\n") +
                           QStringLiteral("Vostra dich. nr.12 del  02/02/2025 - Nostra Reg. 2 del 02/03/2025"));
    // One declaration asked by its code, inactive or not.
    EXPECT_EQ(testo(QString(), Variant(int32_t(3))),
              Esenzione + QStringLiteral("\r\nVostra dich. nr.13 del  03/02/2025 - Nostra Reg. 3 del 03/03/2025"));
}

TEST_P(DichIntenti, ModelloPredefinitoConProtocollo)
{
    // The exemption line is written once, whatever the number of declarations cited.
    dichiarazione(1, "S", "PRT-1");
    // With a reception protocol the line cites that protocol in place of the customer's number and
    // our registration.
    dichiarazione(2, "S", "PRT-2");
    EXPECT_EQ(testo(), Esenzione + QStringLiteral("\r\n") +
                           QStringLiteral("Protocollo ricezione agenzia delle entrate: PRT-1\r\n") +
                           QStringLiteral("Protocollo ricezione agenzia delle entrate: PRT-2"));
}

TEST_P(DichIntenti, ModelliESezioni)
{
    struct Caso {
        const char *nome;
        // Declarations inserted for the case, with codes 1 to righe.
        int righe;
        // impostazione is stored as the personal template, while dicIntenti is the caller's text:
        // between § marks it replaces the template, between £ marks only the template's £ section,
        // and without marks it changes nothing.
        QString impostazione;
        QString dicIntenti;
        QString atteso;
    };
    // Text between §RigIni§ and §RigFin§ repeats for each declaration and the rest is written
    // once. With three rows, M1 puts P before the first, M2 a + from the second on, M-UL a comma
    // after all but the last and MUL the final full stop: [P1,+2,+3.]. With one row M1 and MUL
    // write nothing. Without a complete pair the whole template repeats, hence "moltimolti" for
    // two rows, and a lone §RigIni§ stays as plain text.
    const Caso casi[] = {
        {"modello del chiamante fra §", 1, "ignorato", "§Dich §Codice§: §Descr§§", "Dich 1: Dich 1"},
        {"segnaposto", 1,
         "§AnnoRicAgEn§ §DtRicAgEn§ §ProtRicez§ §Importo§ dal §DataDa§ al §DataA§ §NrDich§ §DtDich§ §NrRic§ §DtRic§", "",
         "2025 21/01/2025 P 12.345,50 dal 01/01/2025 al 31/12/2025 11 01/02/2025 1 01/03/2025"},
        {"sezione £ sostituita", 1, "A £vecchio£ Z", "£nuovo£", "A nuovo Z"},
        {"sezione £ senza sostituto", 1, "A £vecchio£ Z", "testo libero", "A vecchio Z"},
        {"M0 con una riga", 1, "§M0§uno§/M0§§Mn§molti§/Mn§", "", "uno"},
        {"Mn con due righe", 2, "§M0§uno§/M0§§Mn§molti§/Mn§", "", "moltimolti"},
        {"blocco con prima, ultima, dalla seconda, tranne l'ultima", 3,
         "[§RigIni§§M1§P§/M1§§M2§+§/M2§§Codice§§M-UL§,§/M-UL§§MUL§.§/MUL§§RigFin§]", "", "[P1,+2,+3.]"},
        {"una riga sola: nessuna sezione di posizione", 1, "§RigIni§§M1§P§/M1§§Codice§§MUL§.§/MUL§§RigFin§", "", "1"},
        {"riferimenti", 1, "§Rif1§a§/Rif1§§Rif2§b§/Rif2§§Rif3§c§/Rif3§", "", "a"},
        {"§RigIni§ senza §RigFin§", 2, "x §RigIni§§Codice§", "", "x §RigIni§1x §RigIni§2"},
    };
    for (const Caso &c : casi) {
        // Codes start again from 1 in each case, so the previous case's rows have to go first.
        esegui(QStringLiteral("DELETE FROM PdcDicIntenti"));
        for (int i = 1; i <= c.righe; ++i)
            dichiarazione(i, "S", "P");
        modello(c.impostazione);
        EXPECT_EQ(testo(c.dicIntenti).toStdString(), c.atteso.toStdString()) << c.nome;
    }
    // Checked once after the loop: no template, not even the one with the unclosed block, may show
    // the user a message.
    EXPECT_TRUE(messaggi.tuttiITesti().isEmpty());
}

TEST_P(DichIntenti, StileVecchio)
{
    // No declaration rows: the account's own fields.
    esegui(QStringLiteral("UPDATE PianoConti SET DicIntenti = 'Dich. 5/2025'"));
    // The account's text stands between a before and an after text, joined by spaces. With neither
    // set, only the two spaces are left.
    EXPECT_EQ(testo(), QStringLiteral(" Dich. 5/2025 "));
    imposta(QStringLiteral("Fat.MessDichIntenti"), QStringLiteral("Prima"));
    menu.impostaPersonale(QStringLiteral("Fatture"), QStringLiteral("DichIntentiDopo"), QStringLiteral("Dopo"));
    EXPECT_EQ(testo(), QStringLiteral("Prima Dich. 5/2025 Dopo"));

    esegui(QStringLiteral("UPDATE PianoConti SET DicIntenti = NULL, NrPrgIntenti = 7, DataRicComIntenti = '2025-03-04', "
                          "NrDichIntenti = 8, DataDichIntenti = '2025-02-01'"));
    // With DicIntenti Null the text is built from the account's numbers and dates through this
    // template, and the before and after texts set above no longer appear.
    menu.impostaPersonale(QStringLiteral("Fatture"), QStringLiteral("DichIntentiTesto"),
                          QStringLiteral("Dich. §NrDich§ del §DtDich§, reg. §NrRic§ del §DtRic§"));
    EXPECT_EQ(testo(), QStringLiteral("Dich. 8 del 01/02/2025, reg. 7 del 04/03/2025"));

    // A code that matches no declaration row falls back to the account too.
    dichiarazione(1);
    EXPECT_EQ(testo(QString(), Variant(int32_t(9))), QStringLiteral("Dich. 8 del 01/02/2025, reg. 7 del 04/03/2025"));

    esegui(QStringLiteral("DELETE FROM PdcDicIntenti"));
    esegui(QStringLiteral("UPDATE PianoConti SET NrPrgIntenti = 0"));
    // A registration number of 0 counts as no declaration, even though the account still has
    // number 8 and its date.
    EXPECT_EQ(testo(), QStringLiteral("NO"));
    // An account other than the one inserted, asked with an empty code, gets the same answer.
    EXPECT_EQ(TestoDichIntenti("09", "09", "0009", QString(), "DichIntentiTab", QString(), Variant()), QStringLiteral("NO"));
}

TEST_P(DichIntenti, NessunaDichiarazioneAttiva)
{
    // The only row is inactive and the account's own fields are not filled, so neither source
    // gives a text.
    dichiarazione(1, "N");
    EXPECT_EQ(testo(), QStringLiteral("NO"));
}

ORV_SU_OGNI_MOTORE(DichIntenti);

}  // namespace
