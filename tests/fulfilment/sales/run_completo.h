// A company with three open orders of one customer for whole fulfilment runs: orders 1 and 2
// share every grouping key (one document), order 3 is never grouped; order 1 carries a charge,
// orders 1 and 2 pay with bank charges, order 3 with stamp duty. Their commitments are posted.
// Also what a finished run must have left, as a list of broken expectations.
#pragma once

#include <functional>

#include "commitments/impegni.h"
#include "eva_prova.h"
#include "maintenance/riferimento_ordinato.h"
#include "startup/avvio_globali.h"
#include "support/interruzioni.h"
#include "support/menu_finto.h"
#include "support/righe_testo.h"
#include "support/valute_prova.h"

namespace run_completo {

inline void Esegui(const QString &conn, const QString &sql) { DbConn.EseguiSql(conn, sql); }

// The program's settings of whole runs: the working year 2024, no sizes, documents not kept as
// fulfilled, the sales-order tables, the test currencies, the menu's date and VAT rounded.
inline void Impostazioni(MenuFinto &menu)
{
    for (const char *p : {"Mag.AnnoCorr=2024", "Mag.GesTaglie=N", "Fat.ComeEva=N"}) {
        const QString s = QLatin1String(p);
        menu.impostaParam(s.section(QLatin1Char('='), 0, 0), Variant(s.section(QLatin1Char('='), 1)));
    }
    ImpostaTabelleOrdiniVendita();
    ImpostaValuteProva();
    gtDataMenu = VbDate::fromYmd(2024, 6, 30);
    gsArrotIvaEuro = QStringLiteral("A");
}

// What every company of whole runs needs besides the orders: the currency, the VAT code, the
// payment kind, the customer's account, and the delivery-note and order document types.
inline void Anagrafiche(const QString &conn)
{
    for (const char *sql : {"INSERT INTO Monete (Moneta, NumDec) VALUES ('Euro', 2)",
                            "INSERT INTO TabIva (Iva, Descrizione, Aliquota, ApplBolloEse) VALUES ('22', 'IVA 22', 22, 'S')",
                            "INSERT INTO PagTipi (PagTipo, TipoEffetto, AddBolli) VALUES ('RD', '0', 'N')",
                            "INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione) VALUES ('01', '01', '0001', 'Cliente')",
                            "INSERT INTO FattDocumenti (FattDocumento, Tipo, Segno) VALUES ('BV', 'B', '+')",
                            "INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('OV', 'O', 'BV')"})
        Esegui(conn, QLatin1String(sql));
}

// With sizes (`taglie`, the caller's "Mag.GesTaglie" = "S"), orders 1 and 2 order ART in two
// sizes of its one size group (their second level empty), order 3 orders ART2, an article of two
// size groups, in one size and colour.
struct LivelloOrdine {
    int num;
    const char *l1, *l2;
    double qta;
};
inline const LivelloOrdine LivelliTaglie[] = {{1, "41", "", 6}, {1, "42", "", 4}, {2, "41", "", 2}, {2, "42", "", 2},
                                              {3, "S", "U", 1}};

// The masters and the three orders, through the connection (the working year 2024 is the
// caller's company parameter "Mag.AnnoCorr").
inline void Azienda(const QString &conn, bool taglie = false)
{
    const auto ins = [&](const QString &sql) { Esegui(conn, sql); };
    ins(QStringLiteral("UPDATE PianoConti SET Bolli = 'S', SpeseBan = 'S' WHERE Gruppo = '01'"));
    ins(QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('VEN', 'S')"));
    ins(QStringLiteral("UPDATE FattDocumenti SET MagCausale = 'VEN' WHERE FattDocumento = 'OV'"));
    for (const char *art : {"ART", "ART2"})
        ins(QStringLiteral("INSERT INTO Articoli (Articolo, ArtUM, ArtMag, DistBase) VALUES ('%1', 'PZ', 'S', 'N')")
                .arg(QLatin1String(art)));
    ins(QStringLiteral("INSERT INTO Spese (Spesa, TipoAddebito, Importo, Iva, Moneta, Gruppo, Mastro, Conto, TipoEvasione) "
                       "VALUES ('TR', 'I', 0, '22', 'Euro', '04', '05', 'TR', 2)"));
    ins(QStringLiteral("INSERT INTO Spese (Spesa, TipoAddebito, Importo, Iva, Moneta, Gruppo, Mastro, Conto) "
                       "VALUES ('INC', 'R', 2, '22', 'Euro', '04', '05', 'INC')"));
    ins(QStringLiteral("INSERT INTO Spese (Spesa, TipoAddebito, Importo, Percentuale, Iva, Moneta, Gruppo, Mastro, Conto) "
                       "VALUES ('BO', 'T', 2, 2, 'E15', 'Euro', '04', '05', 'BO')"));
    ins(QStringLiteral("INSERT INTO Pagamenti (Pagamento, PagTipo, Spesa, NumScad) VALUES ('RBB', 'RD', 'INC', 1)"));
    ins(QStringLiteral("INSERT INTO Pagamenti (Pagamento, PagTipo, Spesa, NumScad) VALUES ('BOL', 'RD', 'BO', 1)"));
    const QString comuni = QStringLiteral(
        "DataRif, FattDocumento, Moneta, Cambio, GruppoCli, MastroCli, ContoCli, IndSped, MagazzProv, IvaSosp, Iva, "
        "PrezziIvati, ScontoPag, Banca, Vettore, Resa, Agente1, Agente2, CIG, CUP, ScoPagSuDett, RagSoc, PercRitAcc, "
        "Interno, Tipo");
    const QString valori = QStringLiteral("'2024-03-01', 'OV', 'Euro', 1, '01', '01', '0001', 'SP', 'M1', 'N', '22', "
                                          "'N', '0', 'B1', 'V1', 'R1', 'A1', 'A2', 'CIG', 'CUP', 'N', 'Rossi', 0, 'N', 'C'");
    const struct {
        int num;
        const char *ragOrd, *pagamento, *articolo;
        double qta, prezzo;
    } ordini[] = {{1, "S", "RBB", "ART", 10, 5}, {2, "S", "RBB", "ART", 4, 10}, {3, "N", "BOL", "ART2", 1, 100}};
    for (const auto &o : ordini) {
        ins(QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif, RagOrd, Pagamento, %1) VALUES (2024, %2, '%3', '%4', %5)")
                .arg(comuni)
                .arg(o.num)
                .arg(QLatin1String(o.ragOrd), QLatin1String(o.pagamento), valori));
        ins(QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, "
                           "QtaEvasa, ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, ContoVen) "
                           "VALUES (2024, %1, 1, 1, 'A', '%2', '22', %3, 0, %4, %5, %5, 'PZ', 1, 'N', '04', '01', '0002')")
                .arg(o.num)
                .arg(QLatin1String(o.articolo))
                .arg(o.qta)
                .arg(o.prezzo)
                .arg(o.qta * o.prezzo));
    }
    ins(QStringLiteral("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa, Iva, Importo) VALUES (2024, 1, 1, 'TR', '22', 5)"));
    if (taglie) {
        ins(QStringLiteral("UPDATE Articoli SET LivGruppo1 = 'TG' WHERE Articolo = 'ART'"));
        ins(QStringLiteral("UPDATE Articoli SET LivGruppo1 = 'TG', LivGruppo2 = 'CO' WHERE Articolo = 'ART2'"));
        const double prezzo[] = {0, 5, 10, 100};
        for (const LivelloOrdine &l : LivelliTaglie)
            ins(QStringLiteral("INSERT INTO OrdVenLiv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, QtaEvasa, "
                               "ValUnitario, ValTotale, ValEuro) VALUES (2024, %1, 1, '%2', '%3', 'PZ', 1, %4, 0, %5, %6, %6)")
                    .arg(l.num)
                    .arg(QLatin1String(l.l1), QLatin1String(l.l2))
                    .arg(l.qta)
                    .arg(prezzo[l.num])
                    .arg(l.qta * prezzo[l.num]));
    }
    for (int num : {1, 2, 3}) {
        scDbRs rs;
        QString tes, righe;
        int16_t errore = -2;
        const int32_t esito =
            AggiornaImpegni(2024, num, rs, QStringLiteral("D"), false, tes, righe, false, QStringLiteral("0"), errore);
        if (esito != 0)
            throw VbError(esito, QStringLiteral("impegni dell'ordine non postati"));
        rs.ChiudiTutti();
    }
}

// Anagrafiche and Azienda through the connection, the orders' commitments posted on it (it is
// gsNomeConn while they are), and what `poi` adds on the same footing: a crash test's company.
inline void AziendaSu(const QString &conn, bool taglie = false, const std::function<void()> &poi = {})
{
    Anagrafiche(conn);
    const QString prima = gsNomeConn;
    gsNomeConn = conn;
    Azienda(conn, taglie);
    if (poi)
        poi();
    gsNomeConn = prima;
}

// Order `num` of the customer, grouped like orders 1 and 2, with two open lines: 5 of ART at 5.00
// (line 1) and 3 of ART2 at 100.00 (line 2); its commitments posted. Through the connection,
// after Azienda (gsNomeConn the same connection, as for Azienda).
inline void OrdineDueRighe(const QString &conn, int num)
{
    Esegui(conn, QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif, RagOrd, Pagamento, DataRif, FattDocumento, Moneta, "
                                "Cambio, GruppoCli, MastroCli, ContoCli, IndSped, MagazzProv, IvaSosp, Iva, PrezziIvati, "
                                "ScontoPag, Banca, Vettore, Resa, Agente1, Agente2, CIG, CUP, ScoPagSuDett, RagSoc, "
                                "PercRitAcc, Interno, Tipo) SELECT Anno, %1, RagOrd, Pagamento, DataRif, FattDocumento, "
                                "Moneta, Cambio, GruppoCli, MastroCli, ContoCli, IndSped, MagazzProv, IvaSosp, Iva, "
                                "PrezziIvati, ScontoPag, Banca, Vettore, Resa, Agente1, Agente2, CIG, CUP, ScoPagSuDett, "
                                "RagSoc, PercRitAcc, Interno, Tipo FROM OrdVenTest WHERE NumRif = 1")
                     .arg(num));
    const struct {
        int riga;
        const char *articolo;
        double qta, prezzo;
    } righe[] = {{1, "ART", 5, 5}, {2, "ART2", 3, 100}};
    for (const auto &r : righe)
        Esegui(conn, QStringLiteral("INSERT INTO OrdVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, "
                                    "QtaEvasa, ValUnitario, ValTotale, ValEuro, UM, FatCon, Omaggio, GruppoVen, MastroVen, "
                                    "ContoVen) VALUES (2024, %1, %2, %2, 'A', '%3', '22', %4, 0, %5, %6, %6, 'PZ', 1, 'N', "
                                    "'04', '01', '0002')")
                         .arg(num)
                         .arg(r.riga)
                         .arg(QLatin1String(r.articolo))
                         .arg(r.qta)
                         .arg(r.prezzo)
                         .arg(r.qta * r.prezzo));
    scDbRs rs;
    QString tes, righeImp;
    int16_t errore = -2;
    if (const int32_t esito = AggiornaImpegni(2024, num, rs, QStringLiteral("D"), false, tes, righeImp, false,
                                              QStringLiteral("0"), errore);
        esito != 0)
        throw VbError(esito, QStringLiteral("impegni dell'ordine non postati"));
    rs.ChiudiTutti();
}

// A manual run's selection, made before it: of orders 1 and 3 those given, their lines in full,
// order 1's charge. The user's earlier selection is dropped first, as a new choice replaces it.
inline void SelezioneManuale(const QString &conn, const char *utente, const QList<int> &ordini = {1, 3})
{
    const QString u = QLatin1String(utente);
    for (const char *t : {"OrdVenEvaTest", "OrdVenEvaDett", "OrdVenEvaSpese"})
        Esegui(conn, QStringLiteral("DELETE FROM %1 WHERE Utente = '%2'").arg(QLatin1String(t), u));
    for (int num : ordini) {
        Esegui(conn, QStringLiteral("INSERT INTO OrdVenEvaTest (Utente, Anno, NumRif, Selez) VALUES ('%1', 2024, %2, 'S')")
                         .arg(u)
                         .arg(num));
        Esegui(conn, QStringLiteral("INSERT INTO OrdVenEvaDett (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, "
                                    "Selez, QtaDaEva, ASaldo) SELECT '%1', Anno, NumRif, RigLiv, '', '', 'S', Qta, 'S' FROM OrdVenDett WHERE NumRif = %2")
                         .arg(u)
                         .arg(num));
        if (num == 1)
            Esegui(conn, QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) VALUES ('%1', 2024, 1, 1, 'S')")
                             .arg(u));
    }
}

// A whole run of the signed-in user into `tipo` ("BV" delivery notes, "FV" invoices), or a
// counter sale (`corrispettivo`, `tipo` ""), its documents of `anno` dated June 30th.
inline std::unique_ptr<scEvaOrdVen> Lancia(const char *tipo, bool manuale, bool corrispettivo = false,
                                           int16_t anno = 2024)
{
    auto e = std::make_unique<scEvaOrdVen>();
    e->oiAnno = anno;
    e->otDataEvasione = VbDate::fromYmd(anno, 6, 30);
    e->osFattDocOrd = QStringLiteral("OV");
    e->osTipoDocEva = QLatin1String(tipo);
    e->obEvACorrisp = corrispettivo;
    e->obEvasManule = manuale;
    e->LanciaEvasioneOrdVen(false);
    return e;
}

// What the run must have made, compared row by row as text.
struct Atteso {
    QStringList testate;  // NumRif|OrdNumRif|Pagamento|TotMerce|TotSpese|NumNota3 per document
    QStringList righe;    // NumRif|Articolo|Qta|NumRifProv (the order) per article line
    QStringList spese;    // NumRif|Spesa per charge row
    QStringList ordini;   // NumRif|Stato per order
};

inline Atteso AttesoDi(bool fatture, bool manuale)
{
    Atteso a;
    if (manuale) {
        a.testate = {QStringLiteral("1|1|RBB|50|5|"), QStringLiteral("2|3|BOL|100|0|")};
        a.righe = {QStringLiteral("1|ART|10|1"), QStringLiteral("2|ART2|1|3")};
        a.ordini = {QStringLiteral("1|E"), QStringLiteral("2|"), QStringLiteral("3|E")};
    } else {
        a.testate = {QStringLiteral("1||RBB|90|5|"), QStringLiteral("2|3|BOL|100|0|")};
        a.righe = {QStringLiteral("1|ART|10|1"), QStringLiteral("1|ART|4|2"), QStringLiteral("2|ART2|1|3")};
        a.ordini = {QStringLiteral("1|E"), QStringLiteral("2|E"), QStringLiteral("3|E")};
    }
    a.spese = {QStringLiteral("1|TR")};
    if (fatture) {
        // A new invoice gets its bank-charge row (2.00, the first invoice's payment) or its
        // stamp-duty row (2.00, the second's) with its header, before the order's charges.
        a.spese = QStringList{QStringLiteral("1|INC"), QStringLiteral("1|TR"), QStringLiteral("2|BO")};
        a.testate[0].replace(QRegularExpression(QStringLiteral("\\|5\\|$")), QStringLiteral("|7|"));
        a.testate[1].replace(QRegularExpression(QStringLiteral("\\|0\\|$")), QStringLiteral("|2|"));
    }
    return a;
}

inline QStringList Righe(const QString &conn, const QString &sql, const QStringList &campi)
{
    return RigheTesto(conn, sql, campi);
}

// With sizes: every order level fulfilled whole, into one level row of the document line that
// came from its order ("order|Livello1|Livello2|Qta"), and every order line too.
inline QStringList DifferenzeTaglie(const QString &conn, bool fatture)
{
    const QString f = fatture ? QStringLiteral("Fat") : QStringLiteral("Ddt");
    QStringList rotti;
    QStringList attesi;
    for (const LivelloOrdine &l : LivelliTaglie)
        attesi << QStringLiteral("%1|%2|%3|%4").arg(l.num).arg(QLatin1String(l.l1), QLatin1String(l.l2)).arg(l.qta);
    const QStringList trovati = Righe(conn,
                                      QStringLiteral("SELECT d.NumRifProv AS Ordine, l.Livello1 AS L1, l.Livello2 AS L2, "
                                                     "l.Qta AS Q FROM %1Liv l INNER JOIN %1Dett d ON d.Anno = l.Anno AND "
                                                     "d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv ORDER BY d.NumRifProv, "
                                                     "l.Livello1")
                                          .arg(f),
                                      {"Ordine", "L1", "L2", "Q"});
    if (trovati != attesi)
        rotti << QStringLiteral("livelli: %1 invece di %2").arg(trovati.join(QLatin1Char(',')), attesi.join(QLatin1Char(',')));
    for (const char *t : {"OrdVenDett", "OrdVenLiv"})
        if (const long long n = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE QtaEvasa <> Qta").arg(QLatin1String(t))))
            rotti << QStringLiteral("%1 righe di %2 non evase per intero").arg(n).arg(QLatin1String(t));
    return rotti;
}

// The expectations that do not hold, one per line.
inline QStringList Differenze(const QString &conn, bool fatture, bool manuale)
{
    const Atteso a = AttesoDi(fatture, manuale);
    const QString f = fatture ? QStringLiteral("Fat") : QStringLiteral("Ddt");
    QStringList rotti = TabelleCoordinamentoNonVuote(conn);
    Confronta(rotti, "testate",
              Righe(conn, QStringLiteral("SELECT * FROM %1Test ORDER BY NumRif").arg(f),
                    {"NumRif", "OrdNumRif", "Pagamento", "TotMerce", "TotSpese", "NumNota3"}),
              a.testate);
    Confronta(rotti, "righe",
              Righe(conn, QStringLiteral("SELECT * FROM %1Dett WHERE TipoRiga = 'A' ORDER BY NumRif, RigDet").arg(f),
                    {"NumRif", "Articolo", "Qta", "NumRifProv"}),
              a.righe);
    Confronta(rotti, "spese", Righe(conn, QStringLiteral("SELECT * FROM %1Spese ORDER BY NumRif, Riga").arg(f), {"NumRif", "Spesa"}),
              a.spese);
    Confronta(rotti, "ordini", Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"NumRif", "Stato"}),
              a.ordini);
    rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    return rotti;
}

}  // namespace run_completo
