// A company database for the purchase-order fulfilment engine: currencies, VAT, a stock article,
// a variant article with two levels, a non-stock article, the goods-load causal and the
// receipt document type, one supplier; helpers that write purchase orders, their lines, levels
// and picks, the ordered progressives that match them, and read the results back. The rows can
// be written on any connection, so that the crash harness builds its company with them too.
#pragma once

#include <QString>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "commitments/com_lock.h"
#include "common/db_comune.h"
#include "maintenance/riferimento_ordinato.h"
#include "platform/db/dbconn.h"
#include "platform/lookup/aiuto_lib.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "purchasing/eva_ord_acq.h"

using CampiAcq = std::initializer_list<std::pair<const char *, Variant>>;

namespace acq {

inline QString lit(const Variant &v)
{
    const VarType t = v.type();
    return UtilLib.SqlVal(v, t == VarType::Integer ? 2 : t == VarType::Long ? 3 : t == VarType::Double ? 5
                             : t == VarType::Date ? 7 : 8);
}

// Inserts a row: the columns of `base`, each replaced or completed by those of `altri`.
inline void inserisci(const QString &c, const char *tabella, CampiAcq base, CampiAcq altri = {})
{
    QList<std::pair<QString, Variant>> campi;
    for (const auto &[k, v] : base)
        campi.append({QString::fromLatin1(k), v});
    for (const auto &[k, v] : altri) {
        bool trovato = false;
        for (auto &p : campi)
            if (p.first == QLatin1String(k)) {
                p.second = v;
                trovato = true;
            }
        if (!trovato)
            campi.append({QString::fromLatin1(k), v});
    }
    QStringList col, val;
    for (const auto &[k, v] : campi) {
        col << k;
        val << lit(v);
    }
    DbConn.EseguiSql(c, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QLatin1String(tabella), col.join(QLatin1Char(',')), val.join(QLatin1Char(','))));
}

// Lira values that split evenly, so that released shares need no rounding.
inline double lire(double euro) { return euro * 2000; }

// The masters of every test.
inline void ditta(const QString &c)
{
    inserisci(c, "Monete", {{"Moneta", "Euro"}, {"NumDec", int16_t(2)}, {"NumDecGest", int16_t(4)}, {"Operatore", "/"},
                            {"Cee", "S"}});
    inserisci(c, "Monete", {{"Moneta", "L."}, {"NumDec", int16_t(0)}, {"NumDecGest", int16_t(0)}, {"Operatore", "/"},
                            {"Cee", "S"}});
    inserisci(c, "TabIva", {{"Iva", "22"}, {"Aliquota", 22.0}, {"TipoIva", "0"}});
    inserisci(c, "TabIva", {{"Iva", "FC"}, {"Aliquota", 22.0}, {"TipoIva", "3"}});
    inserisci(c, "Articoli", {{"Articolo", "A1"}, {"ArtMag", "S"}, {"FlagLivLis", "0"}});
    inserisci(c, "Articoli", {{"Articolo", "T1"}, {"ArtMag", "S"}, {"LivGruppo1", "TG"}, {"FlagLivLis", "2"}});
    inserisci(c, "Articoli", {{"Articolo", "N1"}, {"ArtMag", "N"}, {"FlagLivLis", "0"}});
    inserisci(c, "Articoli", {{"Articolo", "NT"}, {"ArtMag", "N"}, {"LivGruppo1", "TG"}, {"FlagLivLis", "2"}});
    inserisci(c, "MagCausali", {{"MagCausale", "CA"}, {"CarScar", "C"}, {"Segno", "+"}, {"TipoMov", "N"},
                                {"QualeProgrQta", "0"}, {"Prov", "F"}, {"Dest", "M"}, {"ValorizzScarico", "N"},
                                {"AggMedioPon", "S"}, {"AggCostoUlt", "S"}, {"AggMedioCar", "S"}, {"AcqVen", "A"}});
    inserisci(c, "FattDocumenti", {{"FattDocumento", "BF"}, {"Tipo", "B"}, {"MagCausale", "CA"}, {"Segno", "+"}});
    inserisci(c, "PianoConti", {{"Gruppo", "04"}, {"Mastro", "01"}, {"Conto", "0001"}, {"Descrizione", "Fornitore"}});
}

inline void ordine(const QString &c, int32_t num, CampiAcq altri = {})
{
    inserisci(c, "OrdAcqTes",
              {{"Anno", int16_t(2024)}, {"NumRif", num}, {"DataRif", VbDate::fromYmd(2024, 3, 1)},
               {"FattDocumento", "BF"}, {"Moneta", "Euro"}, {"Cambio", 1.0}, {"GruppoFor", "04"}, {"MastroFor", "01"},
               {"ContoFor", "0001"}, {"MagazzDest", "M1"}, {"Interno", "N"}, {"PrezziIvati", "N"}, {"OrdAperto", "N"}},
              altri);
}

// A line of `qta` at `prezzo`: its total, Lira and Euro values are the product.
inline void riga(const QString &c, int32_t num, int32_t rig, const char *articolo, double qta, double prezzo,
                 CampiAcq altri = {})
{
    inserisci(c, "OrdAcqDett",
              {{"Anno", int16_t(2024)}, {"NumRif", num}, {"RigLiv", rig}, {"RigDet", rig}, {"TipoRiga", "A"},
               {"Articolo", articolo}, {"UM", "PZ"}, {"Iva", "22"}, {"Qta", qta}, {"QtaEvasa", 0.0}, {"FatCon", 1.0},
               {"ValUnitario", prezzo}, {"ValTotale", qta * prezzo}, {"ValEuro", qta * prezzo},
               {"ValLire", lire(qta * prezzo)}, {"FlagStato", "0"}},
              altri);
}

inline void livello(const QString &c, int32_t num, int32_t rig, const char *l1, double qta, double prezzo,
                    CampiAcq altri = {})
{
    inserisci(c, "OrdAcqLiv",
              {{"Anno", int16_t(2024)}, {"NumRif", num}, {"RigLiv", rig}, {"Livello1", l1}, {"Livello2", "~ç~"},
               {"UM", "PZ"}, {"FatCon", 1.0}, {"Qta", qta}, {"QtaEvasa", 0.0}, {"ValUnitario", prezzo},
               {"ValTotale", qta * prezzo}, {"ValEuro", qta * prezzo}, {"ValLire", lire(qta * prezzo)},
               {"FlagStato", "0"}},
              altri);
}

// The ordered progressives of 2024 as the open purchase orders make them.
inline void ordinatoIniziale(const QString &c)
{
    DbConn.EseguiSql(c, QStringLiteral("DELETE FROM ArticoliProg"));
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, c, QString(), SqlTotaliRiferimento(true, 2024, 0, 2), Variant(false),
                                Variant(int32_t(TipoRs::SolaLettura)));
    for (; !rs.FineRs(k); rs.ProssimoRec(k))
        inserisci(c, "ArticoliProg",
                  {{"Anno", int16_t(2024)}, {"Magazzino", rs.LeggiCampo(k, QStringLiteral("Magazzino"))},
                   {"Articolo", rs.LeggiCampo(k, QStringLiteral("Articolo"))},
                   {"Livello1", rs.LeggiCampo(k, QStringLiteral("Livello1"))},
                   {"Livello2", rs.LeggiCampo(k, QStringLiteral("Livello2"))},
                   {"QtaOrdFor", Variant(UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("Qta"))))},
                   {"ValOrdFor", Variant(UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("ValEuro"))))},
                   {"ValOrdForLire", Variant(UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("ValLire"))))}});
    rs.ChiudiRs(k);
}

// The lookup library on the connection (the engine reads causals and document types with it).
inline void aiuto(const QString &c, MenuClient *menu)
{
    AiutoLib = std::make_shared<AiutoLibreria>();
    AiutoLib->Inizializza(nullptr, menu, nullptr, DbConn, c, DbConn.DbDao(c), glColNormale, glColErrore,
                          QStringLiteral("p"), QStringLiteral("dd/mm/yyyy"));
}

inline Variant valore(const QString &c, const QString &sql)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, c, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const Variant v = rs.RsVuoto(k) ? Variant() : rs.LeggiCampo(k, rs.rs(k).colonne().front().nome);
    rs.ChiudiRs(k);
    return v;
}

// A new run's parameters: automatic selection up to the end of 2024, received on 2024-05-02.
inline void parametri(scEvaOrdAcq &e)
{
    e.oiAnno = 2024;
    e.otDataEvasione = VbDate::fromYmd(2024, 5, 2);
    e.osFattDocAcq = QStringLiteral("BF");
    e.osCauCarMer = QStringLiteral("CA");
    e.osMagCauProv = QStringLiteral("F");
    e.osDocEvaPre = QStringLiteral("B");
    e.osDocEvaNum = QStringLiteral("77");
    e.ovDocEvaDat = Variant(VbDate::fromYmd(2024, 5, 1));
}

}  // namespace acq

class EvaAcqDb : public DbComune {
protected:
    void SetUp() override
    {
        DbComune::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.DataInizio"), QStringLiteral("01/01/2024"));
        imposta(QStringLiteral("Mag.DataFine"), QStringLiteral("31/12/2024"));
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
        menu.utente = QStringLiteral("mario");
        acq::ditta(nome);
        acq::aiuto(nome, &menu);
    }
    void TearDown() override
    {
        goRsLock.reset();
        AiutoLib.reset();
        DbComune::TearDown();
    }
    Variant val(const QString &sql) { return acq::valore(nome, sql); }
    double num(const QString &sql) { return UtilLib.ValDbl(val(sql)); }
    long long conta(const QString &sql) { return (long long)num(QStringLiteral("SELECT COUNT(*) FROM ") + sql); }
    void lock(const char *tipo, int32_t n, const char *utente, CampiAcq altri = {})
    {
        acq::inserisci(nome, "LockGest",
                       {{"Tipo", tipo}, {"Anno", int16_t(2024)}, {"NumReg", n}, {"Utente", utente}, {"Stato", "0"},
                        {"Gestione", "6"}},
                       altri);
    }
    bool esisteLock(const char *tipo, int32_t n)
    {
        return conta(QStringLiteral("LockGest WHERE Tipo = '%1' AND NumReg = %2").arg(QLatin1String(tipo)).arg(n)) > 0;
    }
    // An interrupted order as a run leaves it: a goods-receipt header of 2024 with its lock,
    // child of order `n`'s lock, and the saved parameters of a run of mario; the order's own
    // lock unless it is to be gone.
    void interrotto(int32_t n, int32_t numMov, bool lockOrdine = true)
    {
        if (lockOrdine)
            lock("A", n, "mario");
        acq::inserisci(nome, "MovMagTes",
                       {{"Anno", int16_t(2024)}, {"NumReg", numMov}, {"DataReg", VbDate::fromYmd(2024, 5, 2)},
                        {"MagCausale", "CA"}, {"MagazzinoDest", "M1"}, {"Moneta", "Euro"}, {"Cambio", 1.0}});
        lock("M", numMov, "mario", {{"PadreTipo", "A"}, {"PadreAnno", int16_t(2024)}, {"PadreNumReg", n}});
        scEvaOrdAcq e;
        acq::parametri(e);
        ASSERT_TRUE(e.CreaAppoggioTemp() == 0);
    }
    // A detail row staged before the interruption for the order line.
    void staged(int32_t numMov, int32_t n, int32_t rig, int32_t rigReg, double qta)
    {
        acq::inserisci(nome, "MovMagDettApp",
                       {{"Anno", int16_t(2024)}, {"NumReg", numMov}, {"RigLiv", rig}, {"RigReg", rigReg},
                        {"Articolo", "A1"}, {"Qta", qta}, {"QtaAggMag", qta}, {"ValUnitario", 5.0},
                        {"ValTotale", qta * 5}, {"ValEuro", qta * 5}, {"ValLire", acq::lire(qta * 5)}, {"FatCon", 1.0},
                        {"TipoProv", "A"}, {"AnnoRifProv", int16_t(2024)}, {"NumRifProv", n}, {"RigaRifProv", rig}});
    }
    // A full run with the parameters of acq::parametri, changed by `come`.
    void run(const std::function<void(scEvaOrdAcq &)> &come = {})
    {
        scEvaOrdAcq e;
        acq::parametri(e);
        if (come)
            come(e);
        e.LanciaEvasioneAcqVen();
        errori = e.msErrori;
    }
    QStringList ordinatoDiverso() { return ProgressiviDiversiDaRiferimento(nome, true, 2024, 0, 2); }

    QString errori;
};
