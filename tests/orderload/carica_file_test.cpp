// Order files as other systems write them, through the whole run on both engines: lines ended
// the way of any system, values that are not what their field asks for, "CampiAgg:" lines in
// the middle of a file and lines naming columns that cannot be loaded. A file the check pass
// refuses leaves nothing written and keeps its name; the message names file, line and field.
#include <QFileInfo>

#include "fixture_ordini.h"

namespace {

class CaricaFileTest : public DbOrdini {
protected:
    // The file's lines joined by the given line ends, in Windows-1252.
    void scriviConFini(const QString &percorso, const QStringList &righe, const QStringList &fini)
    {
        QString testo;
        for (qsizetype i = 0; i < righe.size(); ++i)
            testo += righe[i] + fini[i % fini.size()];
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Codifica1252(testo));
    }
    // The first message that begins with the text, or empty.
    QString messaggioCheInizia(const QString &inizio) const
    {
        for (const QString &m : messaggi.testi())
            if (m.startsWith(inizio))
                return m;
        return {};
    }
    void nienteScritto(const QString &f, const char *caso)
    {
        EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 0) << caso;
        EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 0) << caso;
        EXPECT_EQ(conta(QStringLiteral("OrdVenDettApp")), 0) << caso;
        EXPECT_EQ(conta(QStringLiteral("LockGest")), 0) << caso;
        EXPECT_TRUE(QFileInfo::exists(f)) << caso << ": a refused file keeps its name";
    }
};

// Before, a file with LF ends was one line (refused as another company's, or one header-only
// order), and a lone CR joined two records into one.
TEST_P(CaricaFileTest, LinesEndedTheWayOfAnySystemLoadAlike)
{
    struct Caso {
        const char *nome;
        QStringList fini;
    } casi[] = {
        {"LF", {"\n"}},
        {"lone CR", {"\r"}},
        {"mixed", {"\r\n", "\n", "\r"}},
    };
    int n = 0;
    for (const Caso &k : casi) {
        ++n;
        const QString f = file(QString::fromLatin1(k.nome) + QStringLiteral(".ord"));
        // Orders of their own in each file: a file repeating an earlier one's orders loads none.
        scriviConFini(f, QStringList{QStringLiteral("Azienda:DITTA01")} + OrdineProva(QStringLiteral("uno%1").arg(n)) +
                             OrdineProva(QStringLiteral("due%1").arg(n)),
                      k.fini);
        // A table file makes the run read the order file's company line before the table rows.
        ScriviFileOrdini(file(QString::fromLatin1(k.nome) + QStringLiteral("Tab.ord")), {QStringLiteral("Azienda:DITTA01")});
        messaggi.azzera();
        EXPECT_TRUE(c().EseguiLista(f)) << k.nome << ": " << messaggi.testi().join('|').toStdString();
        EXPECT_EQ(conta(QStringLiteral("OrdVenTest")), 2 * n) << k.nome;
        EXPECT_EQ(conta(QStringLiteral("OrdVenDett")), 4 * n) << k.nome;
        EXPECT_EQ(conta(QStringLiteral("OrdVenLiv")), 4 * n) << k.nome;
        EXPECT_EQ(conta(QStringLiteral("OrdVenSpese")), 2 * n) << k.nome;
        EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE StatoRiga IS NOT NULL AND StatoRiga <> ''")), 0) << k.nome;
        EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral(".old"))) << k.nome;
    }
}

// Before, "due" was loaded as 0 (its level rows kept their own quantities), an impossible date
// made an order of the menu's year without a date, and a quantity past the amounts was stored
// with a commitment of 0.
TEST_P(CaricaFileTest, ValuesThatAreNotTheirKindAreRefusedByTheCheckPass)
{
    struct Caso {
        const char *nome;
        int riga;           // of the order file, from 1 ("Azienda:" is line 1)
        const char *da, *a;  // the text of the line replaced
        const char *atteso;
    } casi[] = {
        {"impossible order date", 2, "10/03/2024", "31/02/2024", "(record di tipo T):\r\ncampo 1 (DataRif) \"31/02/2024\""},
        {"word for a quantity", 4, "\t5\t", "\tdue\t", "(record di tipo D):\r\ncampo 9 (Qta) \"due\": non è un numero"},
        {"price that is no number", 4, "\t2,5\t", "\t2,5 euro\t", "campo 14 (ValUnitario) \"2,5 euro\""},
        {"level quantity past the amounts", 6, "\t1\t1\t", "\t1\t100000000000000000000000\t",
         "(record di tipo L):\r\ncampo 6 (Qta) \"100000000000000000000000\": è un numero fuori dai limiti ammessi"},
        {"charge amount", 3, "\t7,5\t", "\tsette\t", "(record di tipo S):\r\ncampo 4 (Importo) \"sette\""},
        // Within what a number field holds, past what the program keeps exactly.
        {"quantity past the largest", 4, "\t5\t", "\t5000000000\t",
         "(record di tipo D): quantità 5000000000 oltre la massima gestita (999999999,9999)"},
        {"line value past the largest", 4, "\t2,5\t", "\t200000000000\t",
         "(record di tipo D): importo 200000000000 oltre il massimo gestito (99999999999,99)"},
        {"level quantity past the largest", 6, "\t1\t1\t", "\t1\t-2000000000\t",
         "(record di tipo L): quantità -2000000000 oltre la massima gestita (999999999,9999)"},
    };
    for (const Caso &k : casi) {
        QStringList righe = QStringList{QStringLiteral("Azienda:DITTA01")} + OrdineProva(QStringLiteral("uno"));
        const qsizetype i = k.riga - 1;
        ASSERT_TRUE(righe[i].contains(QString::fromUtf8(k.da))) << k.nome;
        righe[i].replace(righe[i].indexOf(QString::fromUtf8(k.da)), qsizetype(strlen(k.da)), QString::fromUtf8(k.a));
        const QString f = file(QStringLiteral("valori.ord"));
        ScriviFileOrdini(f, righe);
        messaggi.azzera();
        carica.reset();
        EXPECT_FALSE(c().EseguiLista(f)) << k.nome;
        const QString m = messaggioCheInizia(QStringLiteral("Errore nel file ") + f + QStringLiteral(", riga ") +
                                             QString::number(k.riga) + QStringLiteral(" "));
        EXPECT_TRUE(m.contains(QString::fromUtf8(k.atteso))) << k.nome << ": " << messaggi.testi().join('|').toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral("\r\nIl file non può essere caricato"))) << k.nome;
        nienteScritto(f, k.nome);
    }
}

// Before, the load pass read every record with the lists of the file's last "CampiAgg:" line,
// so the first order's values went into the columns the second line named.
TEST_P(CaricaFileTest, EachExtraColumnsLineAppliesToTheRecordsAfterIt)
{
    colonneAziendali();
    QStringList uno = OrdineProva(QStringLiteral("uno"));
    uno[0] += QStringLiteral("\t1,5");  // T:Peso
    uno[2] += QStringLiteral("\tr1");   // D:Rif1
    uno[3] += QStringLiteral("\tr2");
    QStringList due = OrdineProva(QStringLiteral("due"));
    due[1] += QStringLiteral("\tspesa");  // S:NotaSpesa
    due[2] += QStringLiteral("\t2,5");    // D:Peso
    due[4] += QStringLiteral("\tliv");    // L:NotaLiv
    const QString f = file(QStringLiteral("agg.ord"));
    ScriviFileOrdini(f, QStringList{QStringLiteral("CampiAgg:\tT:Peso\t5\tD:Rif1\t8")} + uno +
                            QStringList{QStringLiteral("CampiAgg:\tD:Peso\t5\tL:NotaLiv\t8\tS:NotaSpesa\t8")} + due);
    ASSERT_TRUE(c().EseguiLista(f)) << messaggi.testi().join('|').toStdString();

    const auto testo = [&](const char *sql, const char *colonna) {
        return valore(QString::fromLatin1(sql), QString::fromLatin1(colonna));
    };
    EXPECT_DOUBLE_EQ(testo("SELECT Peso FROM OrdVenTest WHERE NumRif = 1", "Peso").toDouble(), 1.5);
    EXPECT_TRUE(testo("SELECT Peso FROM OrdVenTest WHERE NumRif = 2", "Peso").isNull());
    EXPECT_EQ(testo("SELECT Rif1 FROM OrdVenDett WHERE NumRif = 1 AND RigLiv = 1", "Rif1").text(), "r1");
    EXPECT_EQ(testo("SELECT Rif1 FROM OrdVenDett WHERE NumRif = 1 AND RigLiv = 2", "Rif1").text(), "r2");
    EXPECT_TRUE(testo("SELECT Peso FROM OrdVenDett WHERE NumRif = 1 AND RigLiv = 1", "Peso").isNull());
    EXPECT_DOUBLE_EQ(testo("SELECT Peso FROM OrdVenDett WHERE NumRif = 2 AND RigLiv = 1", "Peso").toDouble(), 2.5);
    EXPECT_TRUE(testo("SELECT Rif1 FROM OrdVenDett WHERE NumRif = 2 AND RigLiv = 1", "Rif1").isNull());
    EXPECT_EQ(testo("SELECT NotaSpesa FROM OrdVenSpese WHERE NumRif = 2", "NotaSpesa").text(), "spesa");
    EXPECT_TRUE(testo("SELECT NotaSpesa FROM OrdVenSpese WHERE NumRif = 1", "NotaSpesa").isNull());
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE NotaLiv = 'liv' AND NumRif = 2 AND Livello1 = 'S'")), 1);
    EXPECT_EQ(conta(QStringLiteral("OrdVenLiv WHERE NotaLiv IS NOT NULL")), 1);
    EXPECT_DOUBLE_EQ(testo("SELECT Qta FROM OrdVenDett WHERE NumRif = 1 AND RigLiv = 1", "Qta").toDouble(), 5);
}

// Before, a column its record writes itself loaded on SQLite (the first value won) and failed
// on PostgreSQL; now both engines refuse the file in the check pass.
TEST_P(CaricaFileTest, ExtraColumnsTheRecordWritesItselfAreRefusedOnBothEngines)
{
    colonneAziendali();
    struct Caso {
        const char *nome;
        const char *campiAgg;
        const char *atteso;
    } casi[] = {
        {"a fixed field", "D:Qta\t5", "D:Qta è un campo fisso del record"},
        {"a level of the key", "L:Livello1\t8", "L:Livello1 è una colonna della chiave del record"},
        {"the line number", "D:RigDet\t3", "D:RigDet è un campo fisso del record"},
        {"the charge's row", "S:Riga\t3", "S:Riga è una colonna della chiave del record"},
        {"the order number", "T:NumRif\t3", "T:NumRif è una colonna della chiave del record"},
        {"a header note", "T:Nota\t8", "T:Nota è un campo fisso del record"},
        {"a column twice", "T:Peso\t5\tT:Peso\t5", "T:Peso è indicata più di una volta"},
    };
    for (const Caso &k : casi) {
        QStringList righe = OrdineProva(QStringLiteral("uno"));
        for (QString &r : righe)
            r += QStringLiteral("\t2");
        const QString f = file(QStringLiteral("agg.ord"));
        ScriviFileOrdini(f, QStringList{QStringLiteral("Azienda:DITTA01"),
                                        QStringLiteral("CampiAgg:\t") + QString::fromLatin1(k.campiAgg)} +
                                righe);
        messaggi.azzera();
        carica.reset();
        EXPECT_FALSE(c().EseguiLista(f)) << k.nome;
        const QString m = messaggioCheInizia(QStringLiteral("Errore nel file ") + f +
                                             QStringLiteral(", riga 2: colonne aggiuntive che non si possono caricare:"));
        EXPECT_TRUE(m.toLower().contains(QString::fromUtf8(k.atteso).toLower()))
            << k.nome << ": " << messaggi.testi().join('|').toStdString();
        nienteScritto(f, k.nome);
    }
}

ORV_CARICAMENTO_SU_OGNI_MOTORE(CaricaFileTest);

}  // namespace
