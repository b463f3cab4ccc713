// Decoding a code field, reading the columns of a coded record and the exchange rate, on each
// engine.
#include "support/archivio_aiuto.h"
#include "platform/ui/controlli.h"
#include "support/menu_finto.h"

using ::testing::Values;

// Adds nothing to the fixture: lib, codice, descrizione, DbConn and m_c come from ArchivioAiuto.
// The separate name gives these tests their own suite to run on each engine.
class Decodifica : public ArchivioAiuto {};

TEST_P(Decodifica, CodiceEsistenteEInesistente)
{
    Variant v8;
    struct Caso {
        const char *id, *codice;
        // Here -1 means found and 0 means not found. LeggiCampi and DecodificaVarie, tested below,
        // answer 0 on success instead, so the results can't be compared across the calls.
        long risultato;
        const char *descrizione;
        int32_t colore;
    } casi[] = {
        {"Magazzino", "02", -1, "Deposito Nord", kNormale},
        {"Magazzino", "99", 0, "** INESISTENTE **", kErrore},
        {"magazzino", " 10 ", -1, "Negozio", kNormale},
        {"FattDocumento", "ddt", -1, "Documento di trasporto", kNormale},
        {"Conto", "01020003", -1, "Cliente Rossi", kNormale},
        {"Conto", "0102", 0, "** INESISTENTE **", kErrore},
        {"Magazzino", "01' OR '1'='1", 0, "** INESISTENTE **", kErrore},
    };
    // The two controls are reused from row to row, so a row also proves that the previous outcome
    // is wiped: " 10 " follows a missing code and must bring the colour back from kErrore to
    // kNormale. That row also shows that blanks around the code and the case of the id don't
    // matter.
    for (const Caso &c : casi) {
        codice->setText(QString::fromUtf8(c.codice));
        const Variant r = lib->Decodifica(QString::fromUtf8(c.id), codice.get(), descrizione.get(), Variant::missing(),
                                          0, QString(), Variant(int16_t(0)), v8, QString());
        EXPECT_EQ(r.toLong(), c.risultato) << c.id << " " << c.codice;
        EXPECT_EQ(descrizione->text(), QString::fromUtf8(c.descrizione)) << c.codice;
        EXPECT_EQ(*Controlli::coloreSfondo(codice.get()), c.colore) << c.codice;
    }
    // An empty code, after a code that did not exist: no description, not found, and no longer
    // in error (an empty field is a valid one).
    codice->setText(QStringLiteral("99"));
    // Leaves the field in the error colour, so that the kNormale expected below can come only from
    // decoding the empty text.
    lib->Decodifica(QStringLiteral("Magazzino"), codice.get(), descrizione.get(), Variant::missing(), 0, QString(),
                    Variant(int16_t(0)), v8, QString());
    // Text made of blanks alone counts as empty, just like no text.
    for (const char *vuoto : {"", "   "}) {
        codice->setText(QString::fromLatin1(vuoto));
        EXPECT_EQ(lib->Decodifica(QStringLiteral("Magazzino"), codice.get(), descrizione.get(), Variant::missing(), 0,
                                  QString(), Variant(int16_t(0)), v8, QString())
                      .toLong(),
                  0);
        EXPECT_EQ(descrizione->text(), QString());
        EXPECT_EQ(*Controlli::coloreSfondo(codice.get()), kNormale) << '"' << vuoto << '"';
    }
    // A filter narrows what exists.
    codice->setText(QStringLiteral("ART2"));
    // A code shut out by the filter is reported just like one the table doesn't hold: result 0 and
    // the same fixed description.
    EXPECT_EQ(lib->Decodifica(QStringLiteral("Articolo"), codice.get(), descrizione.get(), Variant::missing(), 0,
                              QString(), Variant(int16_t(0)), v8, QStringLiteral(" (ucase(Inattivo)<>'S') "))
                  .toLong(),
              0);
    EXPECT_EQ(descrizione->text(), AiutoLibreria::Inesistente);
}

TEST_P(Decodifica, CampiDelRecord)
{
    QString desc;
    // The list works both ways: column names go in, and on success each is replaced in place by
    // its value. Plain, table-qualified and repeated names may be mixed, so these three come back
    // as 2, 4 and 2.
    QList<Variant> campi{Variant("NumDec"), Variant("Monete.NumDecGest"), Variant("NumDec")};
    EXPECT_EQ(lib->LeggiCampi(QStringLiteral("Moneta"), Variant("USD"), desc, Variant::missing(), campi, QString()).toLong(),
              0);
    EXPECT_EQ(campi[0].toLong(), 2);
    EXPECT_EQ(campi[1].toLong(), 4);
    EXPECT_EQ(campi[2].toLong(), 2);
    EXPECT_EQ(desc, QStringLiteral("Dollaro"));

    // On a missing record the entries are still column names, so a caller must look at the result
    // before using them as values.
    QList<Variant> nomi{Variant("Tipo"), Variant("MagCausale")};
    EXPECT_EQ(lib->LeggiCampi(QStringLiteral("FattDocumento"), Variant("XX"), desc, Variant::missing(), nomi, QString())
                  .toLong(),
              -1);
    EXPECT_EQ(nomi[0].text(), QStringLiteral("Tipo")) << "a missing record leaves the names";

    // One unacceptable name refuses the whole call with 1, even though Tipo next to it is valid.
    // The result 1 means the request itself was refused, while -1 means that the record doesn't
    // exist.
    QList<Variant> sbagliati{Variant("Tipo"), Variant("Tipo; DROP TABLE FattDocumenti")};
    EXPECT_EQ(lib->LeggiCampi(QStringLiteral("FattDocumento"), Variant("FT"), desc, Variant::missing(), sbagliati,
                              QString())
                  .toLong(),
              1);
    // NumDec is read from Monete in the first call of this test, but a qualifier must name the
    // table of the id being read.
    QList<Variant> altraTabella{Variant("Monete.NumDec")};
    EXPECT_EQ(lib->LeggiCampi(QStringLiteral("FattDocumento"), Variant("FT"), desc, Variant::missing(), altraTabella,
                              QString())
                  .toLong(),
              1);
    QList<Variant> tipo{Variant("Tipo")};
    // The last argument narrows the search as the filter of Decodifica does; the FT record has
    // Tipo F, so it is still found.
    EXPECT_EQ(lib->LeggiCampi(QStringLiteral("FattDocumento"), Variant("FT"), desc, Variant::missing(), tipo,
                              QStringLiteral("Tipo = 'F'"))
                  .toLong(),
              0);
    EXPECT_EQ(tipo[0].text(), QStringLiteral("F"));
    QList<Variant> ignoto{Variant("Tipo")};
    EXPECT_EQ(lib->LeggiCampi(QStringLiteral("Cliente"), Variant("FT"), desc, Variant::missing(), ignoto, QString()).toLong(),
              1);
}

TEST_P(Decodifica, CambioDiUnaMonetaAUnaData)
{
    struct Caso {
        const char *moneta;
        VbDate data;
        long risultato;
        double cambio;
    } casi[] = {
        {"USD", VbDate::fromYmd(2024, 2, 15), 0, 1.10},
        {"USD", VbDate::fromYmd(2024, 3, 1), 0, 1.08},
        {"USD", VbDate::fromYmd(2023, 12, 31), -1, 7.0},
        {"GBP", VbDate::fromYmd(2024, 3, 1), -1, 7.0},
    };
    for (const Caso &c : casi) {
        // 7.0 is a marker that none of the successful rows expects. Finding it afterwards proves
        // that a failed lookup leaves the caller's rate alone.
        Variant cambio(7.0);
        EXPECT_EQ(lib->DecodificaVarie(Variant(c.moneta), Variant(c.data), cambio, Variant(0.0)).toLong(), c.risultato)
            << c.moneta;
        EXPECT_DOUBLE_EQ(cambio.toDouble(), c.cambio) << c.moneta;
    }
    // The company currency is worth 1 whatever the table holds.
    MenuFinto menu;
    // Initialised again, this time with a menu, because the company currency is taken from the
    // menu's Ditta.Moneta parameter.
    lib->Inizializza(nullptr, &menu, nullptr, DbConn, m_c, DbConn.DbDao(m_c), kNormale, kErrore, QStringLiteral("p"),
                     QStringLiteral("dd/mm/yyyy"));
    Variant cambio(7.0);
    EXPECT_EQ(lib->DecodificaVarie(Variant("euro"), Variant(VbDate::fromYmd(2024, 3, 1)), cambio, Variant(0.0)).toLong(), 0);
    EXPECT_DOUBLE_EQ(cambio.toDouble(), 1.0) << "no company currency set: Euro";
    menu.impostaParam(QStringLiteral("Ditta.Moneta"), Variant("USD"));
    // The same currency and date gave 1.08 in the loop above. The parameter was changed after
    // Inizializza and still counts, so it isn't frozen at that moment.
    EXPECT_EQ(lib->DecodificaVarie(Variant("USD"), Variant(VbDate::fromYmd(2024, 3, 1)), cambio, Variant(0.0)).toLong(), 0);
    EXPECT_DOUBLE_EQ(cambio.toDouble(), 1.0);
}

TEST_P(Decodifica, AvvisaPrimaDiDecodificare)
{
    QStringList avvisi;
    // With no context object the lambda is called directly inside Decodifica, which is why it can
    // capture avvisi by reference and write into the signal's Variant references. The connection
    // lasts as long as its sender, so avvisi must outlive the decoding calls.
    QObject::connect(lib->Eventi(), &EventiAiuto::ClsPrepDecod,
                     [&](const QString &id, const QString &base, const QString &campo, Variant &valore, Variant &,
                         Variant &noFiltro, Variant &ritorno) {
                         avvisi << id + QLatin1Char('|') + base + QLatin1Char('|') + campo + QLatin1Char('|') +
                                       valore.text();
                         EXPECT_TRUE(noFiltro.isMissing());
                         ritorno = Variant(true);
                     });
    Variant v8;
    codice->setText(QStringLiteral("01"));
    lib->Decodifica(QStringLiteral("Magazzino"), codice.get(), descrizione.get(), Variant::missing(), 0, QString(),
                    Variant(int16_t(0)), v8, QString());
    // Comparing with a list of one also proves that a decoding sends the signal once. The parts
    // are the id, the table, its code column and the typed text.
    EXPECT_EQ(avvisi, QStringList{QStringLiteral("Magazzino|Magazzini|Magazzino|01")});
}

ORV_SU_OGNI_MOTORE(Decodifica);
