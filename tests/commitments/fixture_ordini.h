// A small company for the commitment postings: articles with and without sizes, a bill of
// materials two levels deep, a sales-order causal whose components come from warehouse "COMP",
// and helpers that write an order into the staging or the real tables and read the progressives.
#pragma once

#include "commitments/impegni.h"
#include "commitments/progressivi.h"
#include "fixture_commitments.h"
#include "platform/utillib.h"
#include "startup/avanz_elab.h"
#include "startup/avvio_globali.h"

// Seeds a small company in the test database and drives the posting of whole orders against it. A
// test writes the header with testata, then detail rows, level rows tied to them by line number
// and, where needed, starting progressive rows; aggiorna or disaggiorna runs the posting, and
// impegnato or progressivi reads back the result. The helpers work on the connection named by
// gsNomeConn, so utenteA and utenteB decide whose connection the next call uses. The save hook and
// goInElabOrd are globals, which TearDown clears before the base closes the database.
class Ordini : public DueUtenti {
protected:
    void SetUp() override
    {
        DueUtenti::SetUp();
        // A skip inside the base SetUp returns only from that function, so it is checked again
        // here; otherwise the inserts below would run without an open connection.
        if (IsSkipped())
            return;
        // These switches live in m_menu, which is new for each test, so a test can turn sizes or
        // bills of materials to "N" without affecting the next one.
        m_menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        m_menu.impostaParam(QStringLiteral("Ditta.InstDiBa"), QStringLiteral("S"));
        m_menu.impostaParam(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        ImpostaTabelleOrdiniVendita();
        // Lira amounts are rounded to whole units: 60000 with 22% VAT taken out is 49180.33 and
        // posts as 49180.
        giNumDecLire = 0;
        giNumDecEuro = 2;
        giNumDecQtaArr = 3;
        // Document 'OC' leads to causal 'VEN', whose MagCausaleDiBa 'DIBA' names 'COMP' as the
        // components' warehouse, while 'ON' leads to a causal that moves nothing. One KIT needs 2
        // C1 and one SUB; the SUB is exploded in turn, without a progressive row of its own, into
        // 3 C3 and 0.333 C2 in the sales unit, which is 0.333 x 12 = 3.996 stock units.
        for (const char *s : {
                 "INSERT INTO Tabiva (Iva, Aliquota) VALUES ('22', 22)",
                 "INSERT INTO MagCausali (MagCausale, CarScar, MagCausaleDiBa) VALUES ('VEN', 'S', 'DIBA')",
                 "INSERT INTO MagCausali (MagCausale, CarScar, MagScaricoComp) VALUES ('DIBA', 'S', 'COMP')",
                 "INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('NOMAG', 'N')",
                 "INSERT INTO FattDocumenti (FattDocumento, MagCausale) VALUES ('OC', 'VEN')",
                 "INSERT INTO FattDocumenti (FattDocumento, MagCausale) VALUES ('ON', 'NOMAG')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('VITE', 'PZ', 'S', 'N')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase, LivGruppo1) VALUES ('MAGLIA', 'PZ', 'S', 'N', 'TG')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('SERVIZIO', 'PZ', 'N', 'N')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('KIT', 'PZ', 'S', '1')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('SUB', 'PZ', 'S', '2')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('C1', 'PZ', 'S', 'N')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtUMVen, FatConVen, ArtMag, DistBase) "
                 "VALUES ('C2', 'KG', 'CF', 12, 'S', 'N')",
                 "INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('C3', 'PZ', 'S', 'N')",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KIT', 'C1', 'PZ', 2)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('KIT', 'SUB', 'PZ', 1)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('SUB', 'C2', 'CF', 0.333)",
                 "INSERT INTO ArtLegami (ArticoloPadre, ArticoloFiglio, UM, Qta) VALUES ('SUB', 'C3', 'PZ', 3)",
             })
            esegui(QString::fromUtf8(s));
    }
    void TearDown() override
    {
        // Tests install hooks that capture their own locals by reference, so one left in place
        // would reach into a finished test at the next save.
        impostaPrimaDiSalvareProgressivo(nullptr);
        goInElabOrd.reset();
        DueUtenti::TearDown();
    }

    // The warehouse is always '01', where the ordered article itself is posted. An order of a year
    // other than 2024 has to be posted by calling AggiornaImpegni directly, because aggiorna and
    // disaggiorna pass 2024.
    void testata(int32_t num, const QString &fattDoc = QStringLiteral("OC"), int anno = 2024,
                 const QString &prezziIvati = QStringLiteral("N"))
    {
        esegui(QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif, FattDocumento, MagazzProv, PrezziIvati) "
                              "VALUES (%1, %2, '%3', '01', '%4')")
                   .arg(anno)
                   .arg(num)
                   .arg(fattDoc, prezziIvati));
    }
    // A line: key, article, quantity, fulfilled, Lira and Euro value, progress flag.
    void riga(const QString &tab, int32_t num, int rig, const QString &art, double qta, double evasa = 0,
              double lire = 0, double euro = 0, const QString &flag = QStringLiteral("0"), int anno = 2024)
    {
        // %4 fills both RigDet and RigLiv, so a level row belongs to this line when livello gets
        // the same number. A null art becomes SQL NULL, which makes a description line, whereas an
        // empty string would be stored as ''. Qt reads '%10' as marker ten, not as %1 followed by
        // a zero. Numbers are written with six significant digits, enough for 100000 or 51.65, so
        // a longer amount would be stored rounded.
        esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigDet, RigLiv, Articolo, Qta, QtaEvasa, ValLire, "
                              "ValEuro, Iva, FlagStato) VALUES (%2, %3, %4, %4, %5, %6, %7, %8, %9, '22', '%10')")
                   .arg(tab)
                   .arg(anno)
                   .arg(num)
                   .arg(rig)
                   .arg(art.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + art + QLatin1Char('\''))
                   .arg(qta)
                   .arg(evasa)
                   .arg(lire)
                   .arg(euro)
                   .arg(flag));
    }
    void livello(const QString &tab, int32_t num, int rig, const QString &l1, const QString &l2, double qta,
                 double euro = 0)
    {
        // Level rows start with nothing fulfilled, no Lira value and flag '0', always in 2024. The
        // quantities of a line's level rows are not checked against the line's own, so the test
        // must make them add up.
        esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, Livello1, Livello2, Qta, QtaEvasa, ValLire, "
                              "ValEuro, FlagStato) VALUES (2024, %2, %3, '%4', '%5', %6, 0, 0, %7, '0')")
                   .arg(tab)
                   .arg(num)
                   .arg(rig)
                   .arg(l1, l2)
                   .arg(qta)
                   .arg(euro));
    }
    void progressivo(int anno, const QString &mag, const QString &art, const QString &l1, const QString &l2,
                     double imp, double val = 0)
    {
        // val goes into ValImpCli, the column that takes the Euro values; the Lira column is left
        // to its default.
        esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaImpCli, "
                              "ValImpCli) VALUES (%1, '%2', '%3', '%4', '%5', %6, %7)")
                   .arg(anno)
                   .arg(mag, art, l1, l2)
                   .arg(imp)
                   .arg(val));
    }
    // QtaImpCli of one progressive row; -1 when the row does not exist.
    double impegnato(int anno, const QString &mag, const QString &art, const QString &l1 = QStringLiteral("~ç~"),
                     const QString &l2 = QStringLiteral("~ç~"), const char *col = "QtaImpCli")
    {
        // The default levels "~ç~" select the no-level row, so for an article with sizes both
        // levels must be given. Posted quantities can be negative (0 ordered with 3 fulfilled
        // gives -3), so a case should not be built to end at exactly -1, the answer for a missing
        // row.
        const Variant v = valore(QStringLiteral("SELECT %1 FROM ArticoliProg WHERE Anno = %2 AND Magazzino = '%3' "
                                                "AND Articolo = '%4' AND Livello1 = '%5' AND Livello2 = '%6'")
                                     .arg(QLatin1String(col))
                                     .arg(anno)
                                     .arg(mag, art, l1, l2));
        return v.isEmpty() ? -1 : v.toDouble();
    }
    // Every progressive row as text, to compare before and after.
    QStringList progressivi()
    {
        scDbRs r;
        const QString k = r.ApriRs(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT * FROM ArticoliProg ORDER BY Anno, Magazzino, Articolo, "
                                                  "Livello1, Livello2"),
                                   false, int32_t(TipoRs::SolaLettura));
        QStringList righe;
        while (!r.FineRs(k)) {
            QStringList campi;
            // Four decimals hide floating-point noise, and whole numbers lose their ".0000", so 10
            // reads "10" while 11.988 reads "11.9880".
            for (const char *c : {"Anno", "Magazzino", "Articolo", "Livello1", "Livello2", "QtaImpCli",
                                  "ValImpCliLire", "ValImpCli", "QtaOrdFor", "ValOrdFor"})
                campi << QString::number(UtilLib.ValDbl(r.LeggiCampo(k, QLatin1String(c))), 'f', 4)
                             .replace(QStringLiteral(".0000"), QString());
            // The loop above treated every column as a number; the four text keys are now put back
            // as stored, leading blanks included, so " M" and "M" stay distinct: "2024|01|MAGLIA|
            // M|~ç~|10|0|0|0|0".
            campi[1] = r.LeggiCampo(k, QStringLiteral("Magazzino")).text();
            campi[2] = r.LeggiCampo(k, QStringLiteral("Articolo")).text();
            campi[3] = r.LeggiCampo(k, QStringLiteral("Livello1")).text();
            campi[4] = r.LeggiCampo(k, QStringLiteral("Livello2")).text();
            righe << campi.join(QLatin1Char('|'));
            r.ProssimoRec(k);
        }
        return righe;
    }

    // Both kinds of rows of an order, levels first, as the callers do.
    int32_t aggiorna(int32_t num, bool daApp, int16_t errore = 0, bool soloI = false)
    {
        scDbRs rs;
        QString tes, righe;
        // The posting writes its error into this argument, so it gets a copy. With 0, a bill of
        // materials that contains itself is shown in the error window and the call still returns
        // 0; with -2 the same failure comes back as the result.
        int16_t e = errore;
        // Levels must go first when soloI is set: level rows are then chosen by the "I" mark of
        // their detail row, and posting the details turns that mark into "0".
        int32_t r = AggiornaImpegni(2024, num, rs, QStringLiteral("L"), false, tes, righe, daApp, QStringLiteral("0"),
                                    e, soloI);
        // Details are posted only if the levels succeeded, so the result is that of the first call
        // that failed.
        if (r == 0)
            r = AggiornaImpegni(2024, num, rs, QStringLiteral("D"), false, tes, righe, daApp, QStringLiteral("0"), e,
                                soloI);
        return r;
    }
    int32_t disaggiorna(int32_t num, bool cancella = true, int16_t errore = 0)
    {
        scDbRs rs;
        QString tes, righeL, righeD;
        int16_t e = errore;
        // With cancella the order's rows are deleted once taken off; without it they stay, marked
        // "I", ready for aggiorna with soloI to post them again.
        int32_t r = DisaggiornaImpegni(2024, num, rs, righeL, QStringLiteral("L"), false, tes, cancella,
                                       QStringLiteral("I"), e);
        if (r == 0)
            r = DisaggiornaImpegni(2024, num, rs, righeD, QStringLiteral("D"), false, tes, cancella, QStringLiteral("I"),
                                   e);
        return r;
    }
};
