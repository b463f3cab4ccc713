// Helpers of the tests of an order in a currency whose rate the run was to be given and was not.
//
// What a run of an older build left for a currency whose rate it was to be given and was not: a
// stock-movement header in USD at rate 0. A run given the rate is made to leave the same: from the
// first insert into a table on, every such header is set to rate 0 by a trigger, so the rows
// staged before (at the order's own rate) and the run's stop where a conversion at the header's
// rate fails are the older build's own. Then the older build is gone: no trigger, and the run's
// parameters saved without its rates.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include "platform/db/dbconn.h"
#include "platform/db/tipi.h"
#include "recovery/recupero_da_finestra.h"
#include "support/interruzioni.h"
#include "support/scripted_messages.h"

// From the insert of a row into `tabella` ("MovMagTes": once the header is made; "MovMagDettApp":
// once the first line is in), every header of `testate` (stock movements, or "DdtTest" / "FatTest"
// for documents) in USD holds rate 0.
inline void AzzeraCambioMovimentiDopo(const QString &conn, Motore motore, const char *tabella,
                                      const char *testate = "MovMagTes")
{
    const QString t = QLatin1String(tabella);
    const QString tes = QLatin1String(testate);
    if (motore == Motore::Postgres) {
        DbConn.EseguiSql(conn, QStringLiteral("CREATE FUNCTION azzera_cambio() RETURNS trigger AS $$ BEGIN UPDATE "
                                              "%1 SET Cambio = 0 WHERE Moneta = 'USD'; RETURN NEW; END $$ "
                                              "LANGUAGE plpgsql").arg(tes));
        DbConn.EseguiSql(conn, QStringLiteral("CREATE TRIGGER azzera_cambio AFTER INSERT ON %1 FOR EACH ROW EXECUTE "
                                              "FUNCTION azzera_cambio()")
                                   .arg(t));
    } else {
        DbConn.EseguiSql(conn, QStringLiteral("CREATE TRIGGER azzera_cambio AFTER INSERT ON %1 BEGIN UPDATE %2 "
                                              "SET Cambio = 0 WHERE Moneta = 'USD'; END")
                                   .arg(t, tes));
    }
}

// The trigger `nome` on `tabella` gone, with its function on a server.
inline void TogliTrigger(const QString &conn, Motore motore, const char *nome, const char *tabella)
{
    const QString n = QLatin1String(nome);
    if (motore == Motore::Postgres) {
        DbConn.EseguiSql(conn, QStringLiteral("DROP TRIGGER %1 ON %2").arg(n, QLatin1String(tabella)));
        DbConn.EseguiSql(conn, QStringLiteral("DROP FUNCTION %1()").arg(n));
    } else {
        DbConn.EseguiSql(conn, QStringLiteral("DROP TRIGGER %1").arg(n));
    }
}

// The trigger gone, and the rates taken out of the run's saved parameters.
inline void ComeLaBuildPrecedente(const QString &conn, Motore motore, const char *tabella)
{
    TogliTrigger(conn, motore, "azzera_cambio", tabella);
    DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM AppoggioTemp WHERE IdCampo LIKE 'ogCambi%'"));
}

// The run stops where it writes the second line of an order or quote into the document lines
// `righe` (an error raised by the database, as a crash there would leave it).
inline void FermaAllaSecondaRiga(const QString &conn, Motore motore, const char *righe)
{
    const QString t = QLatin1String(righe);
    if (motore == Motore::Postgres) {
        DbConn.EseguiSql(conn, QStringLiteral("CREATE FUNCTION ferma_riga() RETURNS trigger AS $$ BEGIN IF (SELECT "
                                              "COUNT(*) FROM %1 WHERE RigaRifProv > 0) > 1 THEN RAISE EXCEPTION "
                                              "'fermo'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                                   .arg(t));
        DbConn.EseguiSql(conn, QStringLiteral("CREATE TRIGGER ferma_riga AFTER INSERT ON %1 FOR EACH ROW EXECUTE "
                                              "FUNCTION ferma_riga()")
                                   .arg(t));
    } else {
        DbConn.EseguiSql(conn, QStringLiteral("CREATE TRIGGER ferma_riga AFTER INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                              "'fermo') WHERE (SELECT COUNT(*) FROM %1 WHERE RigaRifProv > 0) > 1; END")
                                   .arg(t));
    }
}

inline void TogliFermo(const QString &conn, Motore motore, const char *righe)
{
    TogliTrigger(conn, motore, "ferma_riga", righe);
}

// A currency a run takes the rate of from its own rates: as the order's column holds it (an SQL
// literal) and as the run's error shows it. One of the currency table, empty, Null, and a code the
// table does not hold.
struct MonetaDelRun {
    const char *sql;
    const char *mostrata;
};
inline const MonetaDelRun kMoneteDelRun[] = {{"'USD'", "USD"}, {"NULL", ""}, {"''", ""}, {"'XXX'", "XXX"}};

// The run's error for `documento` ("Ordine", "Preventivo", "Acquisti") `num` of 2024 whose
// currency shows as `moneta`, `esito` what is left undone.
inline QByteArray TestoCambioMancante(const char *documento, int num, const char *moneta, const char *esito)
{
    return QStringLiteral("%1 n.rif %2 anno 2024: cambio mancante per la moneta \"%3\", %4")
        .arg(QLatin1String(documento))
        .arg(num)
        .arg(QLatin1String(moneta), QLatin1String(esito))
        .toUtf8();
}

// The run that refused the order against the run on the other orders alone (index 0 and 1 of
// `foto`, the pictures of every table, and `testi`, the messages shown): the same tables, and the
// same messages but for the error list shown before the last one, which names `errore`.
inline void ComeLaRunSenzaLOrdine(const QStringList (&foto)[2], const QStringList (&testi)[2], const char *errore)
{
    EXPECT_EQ(RigheDiverse(foto[0], foto[1]), QStringList());
    ASSERT_EQ(testi[0].size(), testi[1].size() + 1) << testi[0].join(QLatin1Char('\n')).toStdString();
    QStringList primi = testi[0];
    EXPECT_TRUE(primi[primi.size() - 2].contains(QString::fromUtf8(errore)));
    primi.removeAt(primi.size() - 2);
    EXPECT_EQ(primi, testi[1]);
}

// The recovery through the window of `famiglia` of what `daCapo` leaves on a fresh company,
// failing at each of its writes in turn and then taken up again by the user through the window:
// every table must end as the uninterrupted recovery leaves it. Every write with
// ORV_INTERRUZIONI_TUTTE (TutteLeScritture), else a sample of them (PuntiDaProvare), the commits
// among them: the everyday one on SQLite, six on the server, where each rebuilds the company.
inline void RecuperoInterrottoAOgniScrittura(const QString &conn, Motore motore, Famiglia famiglia,
                                            const std::function<void()> &daCapo)
{
    daCapo();
    QStringList recuperati;
    long long scritture = 0;
    const std::vector<int> commit =
        ContaScrittureECommit(conn, [&] { recuperati = RecuperaDaFinestra(famiglia); }, scritture);
    ASSERT_EQ(recuperati, QStringList());
    ASSERT_GT(scritture, 1);
    const QStringList atteso = FotoTabelle(conn);
    const std::vector<int> punti = PuntiDaProvare(scritture, PuntiDaProvareSu(motore, 6), commit);
    DiciPuntiProvati("ripristino", motore, scritture, punti);
    for (const int k : punti) {
        SCOPED_TRACE(k);
        daCapo();
        DbConn.ImpostaGuasto(conn, int(k));
        RecuperaDaFinestra(famiglia);
        DbConn.TogliGuasto(conn);
        EXPECT_EQ(RecuperaDaFinestra(famiglia), QStringList());
        const QStringList diverse = RigheDiverse(FotoTabelle(conn), atteso);
        EXPECT_EQ(diverse, QStringList()) << diverse.join(QLatin1Char('\n')).toStdString();
    }
}

// The documents of a run into notes, invoices or sales orders (quotes only): its type, header and
// lines tables.
struct DocumentoRun {
    const char *tipo, *testate, *righe;
};
inline const DocumentoRun kDocumentiRun[] = {
    {"BV", "DdtTest", "DdtDett"}, {"FV", "FatTest", "FatDett"}, {"OV", "OrdVenTest", "OrdVenDett"}};

// What the recovery of a document left at rate 0 ends in, against a reference run.
struct RecuperoACambioZero {
    QStringList atteso, ottenuto;  // every table after the reference, and after the recovery
    QStringList messaggi;          // what the recovery showed
};

// A delivery note or invoice (headers `testate`, lines `righe`) an older build left at rate 0 in
// USD with the first of an order's or quote's two lines in it: `azienda` readies a fresh company
// (its order or quote in USD at 1.25), `lancia` runs it into that document given the rate 1.25,
// and the header is zeroed once that line is written and the run stopped at the second; then
// `lasciato` changes what it left. The recovery through the window of `famiglia` must answer
// nothing left undone. The reference is what `riferimento` leaves on a fresh company of its own.
inline RecuperoACambioZero DocumentoACambioZero(const QString &conn, Motore motore, Famiglia famiglia,
                                                ScriptedMessages &messaggi, const char *testate, const char *righe,
                                                const std::function<void()> &azienda,
                                                const std::function<void()> &riferimento,
                                                const std::function<void()> &lancia,
                                                const std::function<void()> &lasciato = {})
{
    RecuperoACambioZero r;
    azienda();
    riferimento();
    r.atteso = FotoTabelle(conn);
    azienda();
    AzzeraCambioMovimentiDopo(conn, motore, righe, testate);
    FermaAllaSecondaRiga(conn, motore, righe);
    lancia();
    TogliFermo(conn, motore, righe);
    ComeLaBuildPrecedente(conn, motore, righe);
    EXPECT_EQ(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Moneta = 'USD' AND Cambio = 0").arg(QLatin1String(testate))),
              1);
    EXPECT_EQ(Conta(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RigaRifProv > 0").arg(QLatin1String(righe))), 1);
    if (lasciato)
        lasciato();
    messaggi.azzera();
    const QStringList esito = RecuperaDaFinestra(famiglia);
    r.messaggi = messaggi.testi();
    EXPECT_EQ(esito, QStringList()) << esito.join(QLatin1Char('\n')).toStdString() << "\n"
                                    << r.messaggi.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TabelleCoordinamentoNonVuote(conn), QStringList());
    r.ottenuto = FotoTabelle(conn);
    return r;
}
