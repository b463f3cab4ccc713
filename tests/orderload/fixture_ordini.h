// A company ready to load orders into, on each engine: the codes the checks look up, a folder of
// order files written the way other systems send them, and the loader itself.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "commitments/com_lock.h"
#include "fixture_caricamento.h"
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

    QTemporaryDir cartella;
    std::unique_ptr<CaricaOrdini> carica;
};
