// Whole quote runs in the company of whole sales runs: quotes copied from its sales orders, so
// that quotes 1 and 2 share every grouping key (one document) and quote 3 is never grouped;
// quote 1 carries a charge its user picked. Also a run of the signed-in user and a picture of
// what a run leaves in the quotes and in the documents of a family, row by row as text.
#pragma once

#include <memory>

#include "fulfilment/quotes/eva_prev.h"
#include "fulfilment/sales/run_completo.h"

namespace run_completo_prev {

// Quote `numero`, copied from sales order `da` with its line, of the customer `conto`; with
// `utente`, that user's pick of it with its line in full and its grouping rule "N" (a document
// of its own), else the order's grouping rule.
inline void Preventivo(const QString &conn, int numero, int da, const char *conto, const char *utente)
{
    const auto sql = [&](const QString &s) { DbConn.EseguiSql(conn, s); };
    sql(QStringLiteral("INSERT INTO PreVenTest (Anno, NumRif, RagOrd, Pagamento, DataRif, FattDocumento, Moneta, Cambio, "
                       "GruppoCli, MastroCli, ContoCli, IndSped, MagazzProv, IvaSosp, Iva, PrezziIvati, ScontoPag, Banca, "
                       "Vettore, Resa, Agente1, Agente2, CIG, CUP, ScoPagSuDett, RagSoc, PercRitAcc, Interno, Tipo) "
                       "SELECT Anno, %1, %3, Pagamento, DataRif, 'PV', Moneta, Cambio, GruppoCli, MastroCli, '%4', IndSped, "
                       "MagazzProv, IvaSosp, Iva, PrezziIvati, ScontoPag, Banca, Vettore, Resa, Agente1, Agente2, CIG, CUP, "
                       "ScoPagSuDett, RagSoc, PercRitAcc, Interno, Tipo FROM OrdVenTest WHERE NumRif = %2")
            .arg(numero)
            .arg(da)
            .arg(utente ? QStringLiteral("'N'") : QStringLiteral("RagOrd"), QLatin1String(conto)));
    sql(QStringLiteral("INSERT INTO PreVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, QtaEvasa, "
                       "ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) "
                       "SELECT Anno, %1, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, 0, ValUnitario, ValTotale, "
                       "ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen FROM OrdVenDett WHERE NumRif = %2")
            .arg(numero)
            .arg(da));
    if (!utente)
        return;
    sql(QStringLiteral("INSERT INTO PreVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('%1', 2024, %2, 'S')")
            .arg(QLatin1String(utente))
            .arg(numero));
    sql(QStringLiteral("INSERT INTO PreVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, QtaDaEva, "
                       "ASaldo) SELECT '%1', Anno, NumRif, RigLiv, '', '', 'S', Qta, 'S' FROM PreVenDett WHERE "
                       "NumRif = %2")
            .arg(QLatin1String(utente))
            .arg(numero));
}

// Quotes 1 to 3 of the customer as sales orders 1 to 3, each introduced in its document by an
// order reference row; quote 1's charge (as order 1's) picked by `utente`.
inline void Preventivi(const QString &conn, const char *utente)
{
    const auto sql = [&](const QString &s) { DbConn.EseguiSql(conn, s); };
    sql(QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('PV', 'P', 'BV')"));
    sql(QStringLiteral("UPDATE PianoConti SET StRifOrd = 'S' WHERE Gruppo = '01' AND Mastro = '01' AND Conto = '0001'"));
    for (int numero : {1, 2, 3})
        Preventivo(conn, numero, numero, "0001", nullptr);
    sql(QStringLiteral("INSERT INTO PreVenSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (2024, 1, 1, 'TR', '22', 5)"));
    sql(QStringLiteral("INSERT INTO PreVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) VALUES ('%1', 2024, 1, 1, 'S')")
            .arg(QLatin1String(utente)));
}

// A whole run of the signed-in user into `tipo` ("BV" delivery notes, "FV" invoices), automatic
// or on the user's picks.
inline std::unique_ptr<scEvaPrev> Lancia(const char *tipo, bool manuale = false)
{
    auto e = std::make_unique<scEvaPrev>();
    e->oiAnno = 2024;
    e->otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e->osFattDocPre = QStringLiteral("PV");
    e->osTipoDocEva = QLatin1String(tipo);
    e->obEvasManule = manuale;
    e->LanciaEvasionePrev();
    return e;
}

// What a run leaves in the quotes and in the documents of `famiglia` ("Ddt", "Fat"), each row
// as "table: columns" (times and the run's own marks left out).
inline QStringList Fotografia(const QString &conn, const char *famiglia)
{
    const QString f = QLatin1String(famiglia);
    QStringList out;
    const auto tabella = [&](const QString &tab, const QString &ordine, const QStringList &campi) {
        for (const QString &r : run_completo::Righe(conn, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(tab, ordine), campi))
            out << tab + QStringLiteral(": ") + r;
    };
    tabella(QStringLiteral("PreVenTest"), QStringLiteral("Anno, NumRif"), {"NumRif", "Stato"});
    tabella(QStringLiteral("PreVenDett"), QStringLiteral("Anno, NumRif, RigLiv"),
            {"NumRif", "RigLiv", "QtaEvasa", "StatoRiga", "FlagStato"});
    tabella(f + QStringLiteral("Test"), QStringLiteral("Anno, NumRif"),
            {"NumRif", "DataRif", "Pagamento", "RagOrd", "TotMerce", "TotSpese", "TotIva", "TotDocum", "Nota", "NumNota1",
             "NumNota2", "NumNota3", "Stato"});
    tabella(f + QStringLiteral("Dett"), QStringLiteral("Anno, NumRif, RigDet"),
            {"NumRif", "RigDet", "RigLiv", "TipoRiga", "Articolo", "Qta", "ValTotale", "ValEuro", "NotaSopra", "TipoProv",
             "NumRifProv", "RigaRifProv"});
    tabella(f + QStringLiteral("Spese"), QStringLiteral("Anno, NumRif, Riga"), {"NumRif", "Riga", "Spesa", "Importo"});
    return out;
}

}  // namespace run_completo_prev
