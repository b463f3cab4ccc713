// A company ready to load orders into, on each engine: the codes the checks look up, a folder of
// order files written the way other systems send them, and the loader itself.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "commitments/com_lock.h"
#include "fixture_caricamento.h"
#include "impegni_ricalcolati.h"
#include "orderload/carica_ordini.h"
#include "startup/avvio_globali.h"

// The codes of a small company: document types, customers, VAT, articles with and without size
// levels, charges.
inline void CodiciAziendaOrdini(const QString &conn)
{
    const auto righe = [&](const char *tabella, const char *colonne, std::initializer_list<const char *> valori) {
        for (const char *v : valori)
            DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(QLatin1String(tabella), QLatin1String(colonne), QString::fromUtf8(v)));
    };
    righe("FattDocumenti", "FattDocumento, PrezzoDDT", {"'OV', 'L'"});
    righe("PianoConti", "Gruppo, Mastro, Conto, Tipo, RagOrd, CodTrascodifica",
          {"'01', '02', '0003', 'C', 'R1', 'EXT9'", "'04', '01', '0002', 'M', '', ''"});
    righe("Tabiva", "Iva, Aliquota", {"'20', 20"});
    righe("Monete", "Moneta", {"'Euro'"});
    righe("Magazzini", "Magazzino", {"'M1'"});
    righe("ArtUnitaMisura", "ArtUM", {"'PZ'"});
    righe("Spese", "Spesa", {"'TR'"});
    righe("Articoli", "Articolo, ArtMag, LivGruppo1, LivGruppo2, GruppoMerVen, MastroMerVen, ContoMerVen",
          {"'A1', 'S', 'TG', 'CO', '04', '01', '0002'", "'A3', 'S', '', '', '04', '01', '0002'"});
    righe("LivComp", "LivGruppo, Livello", {"'TG', 'S'", "'TG', 'M'", "'CO', 'ROSSO'"});
}

// One order of the test files: header, a charge, a plain line and a line with two size levels.
inline QStringList OrdineProva(const QString &descrizione, const QString &qta = QStringLiteral("5"))
{
    const std::map<int, QString> t{{CampoT::DataRif, "10/03/2024"},    {CampoT::Fattdocumento, "OV"},
                                   {CampoT::GruppoCli, "01"},          {CampoT::MastroCli, "02"},
                                   {CampoT::ContoCli, "0003"},         {CampoT::Tipo, "C"},
                                   {CampoT::Iva, "20"},                {CampoT::Moneta, "Euro"},
                                   {CampoT::MagazzProv, "M1"},         {17, descrizione}};
    return {RigaT(t),
            RigaS({{CampoS::Spesa, "TR"}, {CampoS::Iva, "20"}, {4, "7,5"}}),
            RigaD({{CampoD::TipoRiga, "A"}, {CampoD::Articolo, "A3"}, {CampoD::Descrizione, descrizione},
                   {CampoD::UM, "PZ"}, {CampoD::Qta, qta}, {12, "1"}, {14, "2,5"}, {CampoD::Iva, "20"}}),
            RigaD({{CampoD::TipoRiga, "A"}, {CampoD::Articolo, "A1"}, {CampoD::Descrizione, "a taglie"},
                   {CampoD::UM, "PZ"}, {CampoD::Qta, "3"}, {12, "1"}, {CampoD::Iva, "20"}}),
            RigaL({{1, "S"}, {2, "ROSSO"}, {4, "PZ"}, {5, "1"}, {6, "1"}}),
            RigaL({{1, "M"}, {2, "ROSSO"}, {4, "PZ"}, {5, "1"}, {6, "2"}})};
}

// Writes an order file: Windows-1252, CR LF after every line.
inline void ScriviFileOrdini(const QString &percorso, const QStringList &righe)
{
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Codifica1252(righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// A second program loading orders: what the test program runs when it is started again as
// another process. It signs in to the database given, loads the file as the order-loading
// window would (answering "Sì" to any question), and hands back its result and the messages it
// showed.
inline bool CaricaComeAltroProgramma(const QString &nomeDb, const QString &percorso, bool taglie, QStringList &testi)
{
    AzzeraGlobaliAvvio();
    impostaSeparatoreDecimale(QLatin1Char(','));
    MenuFinto menu;
    impostaMenuClient(&menu);
    menu.impostaParam(QStringLiteral("idazienda"), Variant(QStringLiteral("DITTA01")));
    menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
    if (taglie)
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    ScriptedMessages messaggi;
    gtDataMenu = VbDate::fromYmd(2024, 3, 15);
    ImpostaTabelleOrdiniVendita();
    gsNomeConn = DbConn.Apri(nomeDb);
    bool esito = false;
    {
        CaricaOrdini c;
        c.miStatoElab = 1;
        esito = c.EseguiLista(percorso);
    }
    testi = messaggi.tuttiITesti();
    goRsLock.reset();
    DbConn.ChiudiTutte();
    gsNomeConn.clear();
    impostaMenuClient(nullptr);
    return esito;
}

class DbOrdini : public DbCaricamento {
protected:
    void SetUp() override
    {
        DbCaricamento::SetUp();
        if (IsSkipped())
            return;
        CodiciAziendaOrdini(nome);
        menu.impostaParam(QStringLiteral("idazienda"), Variant(QStringLiteral("DITTA01")));
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2024")));
        gtDataMenu = VbDate::fromYmd(2024, 3, 15);
        ImpostaTabelleOrdiniVendita();
    }
    void TearDown() override
    {
        carica.reset();
        goRsLock.reset();
        DbCaricamento::TearDown();
    }
    CaricaOrdini &c()
    {
        if (!carica) {
            carica = std::make_unique<CaricaOrdini>();
            carica->miStatoElab = 1;
        }
        return *carica;
    }
    QString file(const QString &nomeFile) const { return cartella.filePath(nomeFile); }
    long long conta(const QString &sql)
    {
        return valore(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, QStringLiteral("n")).toLong();
    }
    // Nothing of a load may stay behind once it ended, whatever way.
    void nienteInSospeso()
    {
        EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
        EXPECT_EQ(conta(QStringLiteral("OrdVenDettApp")), 0);
        EXPECT_EQ(conta(QStringLiteral("OrdVenLivApp")), 0);
    }
    // A run that ends abruptly in the middle of the second order of the file `f` (its header, lock
    // and journal entry committed), as a killed process would leave it.
    void caduta(const QString &f)
    {
        c().Eventi = [this] {
            if (carica->Ordine.mlNumRifOrd == 2 && carica->Ordine.mlRigDett == 1)
                throw std::runtime_error("crash");
        };
        EXPECT_THROW(c().EseguiLista(f), std::runtime_error);
        carica.reset();
        goRsLock.reset();
        ASSERT_EQ(conta(QStringLiteral("LockGest")), 1);
    }
    // The commitments posted equal the program's recompute of them, and there are some.
    void impegniGiusti()
    {
        const ImpegniConfrontati impegni = ConfrontaConRicalcolo(nome, 2024);
        EXPECT_EQ(impegni.esito, 0);
        EXPECT_EQ(impegni.postati, impegni.ricalcolati);
        EXPECT_FALSE(impegni.postati.isEmpty());
    }

    QTemporaryDir cartella;
    std::unique_ptr<CaricaOrdini> carica;
};
