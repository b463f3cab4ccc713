/*
 * Runs one byte buffer through both loaders: the decoded text goes first to CaricatoreTabelle as a
 * table file, then to LettoreOrdini as an order file, once with the check flag set and once
 * without. Both use a single environment made on first use, so rows one input writes are still
 * there for the next. Messages are cleared at the start of a run and measured at its end, and the
 * longest length is kept across runs.
 */
#include "fuzz_lettore.h"

#include <QByteArray>
#include <algorithm>
#include <memory>

#include "orderload/caricatore_tabelle.h"
#include "orderload/campi_riga.h"
#include "orderload/lettore_ordini.h"
#include "orderload/testo_1252.h"
#include "platform/db/dbrs.h"
#include "programma/globals.h"
#include "support/db_prova.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"

namespace {

struct Ambiente {
    Ambiente() : db(Motore::Sqlite), dbComune(Motore::Sqlite, Schema::incorporato(QStringLiteral("comune")))
    {
        impostaMenuClient(&menu);
        gsNomeConn = db.apri();
        nomeComune = dbComune.apri();
        DbConn.EseguiSql(nomeComune, QStringLiteral("INSERT INTO Appoggio (Codice, Descr1, Descr2) VALUES "
                                                    "('ImportaTab1', 'Articoli', 'tutti')"));
        // These codes let valid lines get past the lookups: article A1 belongs to level group TG,
        // which holds level XL, and code 22 of Tabiva translates to the stored 20.
        for (const char *sql : {"INSERT INTO Tabiva (Iva) VALUES ('20')",
                                "INSERT INTO Articoli (Articolo, LivGruppo1) VALUES ('A1', 'TG')",
                                "INSERT INTO LivComp (LivGruppo, Livello) VALUES ('TG', 'XL')",
                                "INSERT INTO TabTrascod (Tabella, CodExt, CodInt1) VALUES ('Tabiva', '22', '20')"})
            DbConn.EseguiSql(gsNomeConn, QString::fromLatin1(sql));
    }
    MenuFinto menu;
    ScriptedMessages messaggi;
    qsizetype piuLungo = 0;
    DatabaseProva db;
    DatabaseProva dbComune;
    QString nomeComune;
};

Ambiente &ambienteFuzz()
{
    // Made once and never deleted, so the menu pointer handed out and both databases last until
    // the process ends.
    static Ambiente *ambiente = new Ambiente;
    return *ambiente;
}

}  // namespace

void FuzzFileOrdini(const uint8_t *dati, size_t n)
{
    Ambiente *ambiente = &ambienteFuzz();
    ambiente->messaggi.azzera();
    LettoreOrdini lettore;
    lettore.IniziaFile(QStringLiteral("fuzz.ord"));
    const QString testo = Decodifica1252(QByteArray(reinterpret_cast<const char *>(dati), qsizetype(n)));
    // The same bytes as a table file: whatever it names, only loadable tables are written.
    {
        CaricatoreTabelle tabelle(ImpostazioniCarOrd{}, gsNomeConn, ambiente->nomeComune);
        for (const QString &riga : DividiRighe(testo, FineRiga::CrLfOCr))
            tabelle.CaricaRigaTab(riga);
    }
    for (bool controllo : {true, false}) {
        // The extra-column list and the line counter start afresh, so the second pass meets the
        // same CampiAgg lines in the same order as the first.
        lettore.CampiAgg.azzera();
        lettore.RigaInLettura = 0;
        // The line is taken by value because ProxDato removes its type and the reader its fixed
        // fields.
        for (QString riga : DividiRighe(testo, FineRiga::Qualunque)) {
            ++lettore.RigaInLettura;
            if (riga.startsWith(QStringLiteral("CampiAgg:"), Qt::CaseInsensitive)) {
                lettore.NomiCamiAggOrd(riga);
                continue;
            }
            QString tipo;
            try {
                ProxDato(riga, tipo);
            } catch (const VbError &) {
                continue;
            }
            if (riga.size() < 3)
                continue;
            lettore.LeggiDatiRiga(riga, tipo, controllo);
            // What the writers would do with the rest of the line.
            ColonneAggInsert(lettore.CampiAgg.lista(TipoRecordDa(tipo)), riga);
        }
    }
    for (const QString &m : ambiente->messaggi.tuttiITesti())
        ambiente->piuLungo = std::max(ambiente->piuLungo, m.size());
}

qsizetype MessaggioPiuLungoFuzz()
{
    return ambienteFuzz().piuLungo;
}

long RigheTabellaFuzz(const char *tabella)
{
    // An empty input builds the environment, and so sets gsNomeConn, before the count below uses
    // it.
    FuzzFileOrdini(nullptr, 0);
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(tabella), false,
                                int32_t(TipoRs::SolaLettura));
    return rs.LeggiCampo(k, QStringLiteral("n")).toLong();
}
