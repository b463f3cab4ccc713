// The fulfilment runs on a generated company, on SQLite and (when ORV_TEST_PG names a server, as
// scripts/bench-evasione.sh arranges) on PostgreSQL: N open sales orders into delivery notes,
// N quotes into delivery notes, or N purchase orders into goods receipts, each of R lines of an
// article with size levels and L levels per line, fulfilled whole by an automatic run as its
// window launches it, against its write floor: every row the run changed (found by reading
// every table before and after it, by its key) written by the engine's own client (SQLite's C
// API, libpq) into a copy of the company as it was before the run, with bound statements
// prepared once (an INSERT per table, an UPDATE per table and set of columns changed, a DELETE
// per table), all in one transaction. The peer is held to account: after it, every table of the
// copy must hold the very rows the run left, or the bench stops. Prints the run's documents per
// second and time per order, the floor's, their ratio (goal: 10x at most) and each run's ratio;
// the data and the statements are made outside the timed parts, each run on fresh databases.
//
//   bench_evasione --corsa vendite|preventivi|acquisti [--motore sqlite|postgres] [--ordini N]
//                  [--righe R] [--livelli L] [--articoli A] [--volte V]
// Defaults: sales, 100 orders of 20 lines of 3 levels over 500 articles, 3 runs; the
// size to report is --ordini 1000 --articoli 5000 (500 quotes).
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include "banco_azienda.h"
#include "cliente_motore.h"
#include "fulfilment/quotes/eva_prev.h"
#include "fulfilment/sales/eva_ord_ven.h"
#include "fulfilment/sales/run_completo.h"
#include "maintenance/riferimento_ordinato.h"
#include "platform/db/dbconn.h"
#include "platform/db/schema.h"
#include "programma/globals.h"
#include "purchasing/eva_acq_prova.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"
#include "support/menu_finto.h"
#include "support/scripted_messages.h"
#include "support/valute_prova.h"

namespace {

using namespace banco;

enum class Corsa { Vendite, Preventivi, Acquisti };

struct Parametri {
    Corsa corsa = Corsa::Vendite;
    int ordini = 100;
    int righe = 20;
    int livelli = 3;
    int articoli = 500;
    int volte = 3;
    QString motore;  // empty: both when a server is there
};

const char *nomeCorsa(Corsa c)
{
    switch (c) {
    case Corsa::Vendite: return "sales orders into delivery notes";
    case Corsa::Preventivi: return "quotes into delivery notes";
    default: return "purchase orders into goods receipts";
    }
}

void esegui(const QString &sql) { DbConn.EseguiSql(gsNomeConn, sql); }

// Rows go in with multi-row INSERTs.
class Inseritore {
public:
    explicit Inseritore(QString testa) : m_testa(std::move(testa)) {}
    ~Inseritore() { svuota(); }
    void aggiungi(const QString &valori)
    {
        m_sql += (m_n == 0 ? m_testa + QStringLiteral(" VALUES ") : QStringLiteral(", ")) + valori;
        if (++m_n == 500)
            svuota();
    }
    void svuota()
    {
        if (m_n > 0)
            esegui(m_sql);
        m_sql.clear();
        m_n = 0;
    }

private:
    QString m_testa, m_sql;
    int m_n = 0;
};

QString articolo(int a) { return QStringLiteral("ART%1").arg(a, 5, 10, QLatin1Char('0')); }
QString livello(int l) { return QStringLiteral("L%1").arg(l); }

// The articles, each with one size-level group of L levels.
void articoli(const Parametri &p, const char *altre, const char *valori)
{
    for (int l = 1; l <= p.livelli; ++l)
        esegui(QStringLiteral("INSERT INTO LivComp (LivGruppo, Livello) VALUES ('TG', '%1')").arg(livello(l)));
    Inseritore art(QStringLiteral("INSERT INTO Articoli (Articolo, ArtUM, ArtMag, LivGruppo1, %1)").arg(QLatin1String(altre)));
    for (int a = 0; a < p.articoli; ++a)
        art.aggiungi(QStringLiteral("('%1', 'PZ', 'S', 'TG', %2)").arg(articolo(a), QLatin1String(valori)));
}

// Each level holds 2 pieces at 5.00; a line holds its levels.
constexpr double kQtaLivello = 2, kPrezzo = 5;

// Open sales orders (or quotes, `prefisso` "PreVen") of one customer, each its own document
// (grouping "N"), with their lines and levels.
void ordiniVendita(const Parametri &p, const QString &prefisso, const QString &tipoDoc)
{
    const QString comuni = QStringLiteral(
        "DataRif, FattDocumento, Moneta, Cambio, GruppoCli, MastroCli, ContoCli, IndSped, MagazzProv, IvaSosp, Iva, "
        "PrezziIvati, ScontoPag, Banca, Vettore, Resa, Agente1, Agente2, CIG, CUP, ScoPagSuDett, RagSoc, PercRitAcc, "
        "Interno, Tipo");
    const QString valori = QStringLiteral("'2024-03-01', '%1', 'Euro', 1, '01', '01', '0001', 'SP', 'M1', 'N', '22', "
                                          "'N', '0', 'B1', 'V1', 'R1', 'A1', 'A2', 'CIG', 'CUP', 'N', 'Rossi', 0, 'N', 'C'")
                               .arg(tipoDoc);
    Inseritore tes(QStringLiteral("INSERT INTO %1Test (Anno, NumRif, RagOrd, Pagamento, %2)").arg(prefisso, comuni));
    Inseritore det(QStringLiteral("INSERT INTO %1Dett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Iva, Qta, "
                                  "QtaEvasa, ValUnitario, ValTotale, ValEuro, ValLire, UM, FatCon, Omaggio, GruppoVen, "
                                  "MastroVen, ContoVen)")
                       .arg(prefisso));
    Inseritore liv(QStringLiteral("INSERT INTO %1Liv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, QtaEvasa, "
                                  "ValUnitario, ValTotale, ValEuro, ValLire)")
                       .arg(prefisso));
    const double qtaRiga = kQtaLivello * p.livelli, valLiv = kQtaLivello * kPrezzo, valRiga = qtaRiga * kPrezzo;
    int a = 0;
    for (int o = 1; o <= p.ordini; ++o) {
        tes.aggiungi(QStringLiteral("(2024, %1, 'N', 'RD', %2)").arg(o).arg(valori));
        for (int r = 1; r <= p.righe; ++r, a = (a + 1) % p.articoli) {
            det.aggiungi(QStringLiteral("(2024, %1, %2, %2, 'A', '%3', '22', %4, 0, %5, %6, %6, %7, 'PZ', 1, 'N', '04', "
                                        "'01', '0002')")
                             .arg(o)
                             .arg(r)
                             .arg(articolo(a))
                             .arg(qtaRiga)
                             .arg(kPrezzo)
                             .arg(valRiga)
                             .arg(valRiga * 2000));
            for (int l = 1; l <= p.livelli; ++l)
                liv.aggiungi(QStringLiteral("(2024, %1, %2, '%3', '~ç~', 'PZ', 1, %4, 0, %5, %6, %6, %7)")
                                 .arg(o)
                                 .arg(r)
                                 .arg(livello(l))
                                 .arg(kQtaLivello)
                                 .arg(kPrezzo)
                                 .arg(valLiv)
                                 .arg(valLiv * 2000));
        }
    }
}

// The progressive rows of 2024 as the open orders make them: the committed quantities of the
// customers' orders, or the ordered ones of the purchase orders.
void progressivi(bool fornitori)
{
    const QString q = fornitori ? QStringLiteral("QtaOrdFor, ValOrdForLire, ValOrdFor")
                                : QStringLiteral("QtaImpCli, ValImpCliLire, ValImpCli");
    esegui(QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, %1) SELECT 2024, "
                          "Magazzino, Articolo, Livello1, Livello2, Qta, ValLire, ValEuro FROM (%2) s")
               .arg(q, SqlTotaliRiferimento(fornitori, 2024, giNumDecLire, giNumDecEuro)));
}

// The program's settings of the run.
void impostazioni(MenuFinto &menu, Corsa c)
{
    if (c == Corsa::Acquisti)
        ImpostaValuteProva();
    else
        run_completo::Impostazioni(menu);
    for (const char *v : {"Mag.AnnoCorr=2024", "Mag.GesTaglie=S", "Mag.DataInizio=01/01/2024", "Mag.DataFine=31/12/2024",
                          "Ditta.RegIvaVen=V", "Fat.ComeEva=N"}) {
        const QString s = QLatin1String(v);
        menu.impostaParam(s.section(QLatin1Char('='), 0, 0), Variant(s.section(QLatin1Char('='), 1)));
    }
    menu.utente = QStringLiteral("mario");
}

// The company of the run, on gsNomeConn.
void azienda(const Parametri &p)
{
    DbConn.IniziaTransazione(gsNomeConn);
    if (p.corsa == Corsa::Acquisti) {
        acq::ditta(gsNomeConn);
        articoli(p, "FlagLivLis", "'2'");
        Inseritore tes(QStringLiteral("INSERT INTO OrdAcqTes (Anno, NumRif, DataRif, FattDocumento, Moneta, Cambio, "
                                      "GruppoFor, MastroFor, ContoFor, MagazzDest, Interno, PrezziIvati, OrdAperto)"));
        Inseritore det(QStringLiteral("INSERT INTO OrdAcqDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, UM, Iva, "
                                      "Qta, QtaEvasa, FatCon, ValUnitario, ValTotale, ValEuro, ValLire, FlagStato)"));
        Inseritore liv(QStringLiteral("INSERT INTO OrdAcqLiv (Anno, NumRif, RigLiv, Livello1, Livello2, UM, FatCon, Qta, "
                                      "QtaEvasa, ValUnitario, ValTotale, ValEuro, ValLire, FlagStato)"));
        const double qtaRiga = kQtaLivello * p.livelli, valLiv = kQtaLivello * kPrezzo, valRiga = qtaRiga * kPrezzo;
        int a = 0;
        for (int o = 1; o <= p.ordini; ++o) {
            tes.aggiungi(QStringLiteral("(2024, %1, '2024-03-01', 'BF', 'Euro', 1, '04', '01', '0001', 'M1', 'N', 'N', "
                                        "'N')")
                             .arg(o));
            for (int r = 1; r <= p.righe; ++r, a = (a + 1) % p.articoli) {
                det.aggiungi(QStringLiteral("(2024, %1, %2, %2, 'A', '%3', 'PZ', '22', %4, 0, 1, %5, %6, %6, %7, '0')")
                                 .arg(o)
                                 .arg(r)
                                 .arg(articolo(a))
                                 .arg(qtaRiga)
                                 .arg(kPrezzo)
                                 .arg(valRiga)
                                 .arg(acq::lire(valRiga)));
                for (int l = 1; l <= p.livelli; ++l)
                    liv.aggiungi(QStringLiteral("(2024, %1, %2, '%3', '~ç~', 'PZ', 1, %4, 0, %5, %6, %6, %7, '0')")
                                     .arg(o)
                                     .arg(r)
                                     .arg(livello(l))
                                     .arg(kQtaLivello)
                                     .arg(kPrezzo)
                                     .arg(valLiv)
                                     .arg(acq::lire(valLiv)));
            }
        }
        tes.svuota();
        det.svuota();
        liv.svuota();
        progressivi(true);
    } else {
        run_completo::Anagrafiche(gsNomeConn);
        esegui(QStringLiteral("INSERT INTO Pagamenti (Pagamento, PagTipo, NumScad) VALUES ('RD', 'RD', 1)"));
        esegui(QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar) VALUES ('VEN', 'S')"));
        esegui(QStringLiteral("UPDATE FattDocumenti SET MagCausale = 'VEN' WHERE FattDocumento = 'OV'"));
        articoli(p, "DistBase", "'N'");
        if (p.corsa == Corsa::Vendite) {
            ordiniVendita(p, QStringLiteral("OrdVen"), QStringLiteral("OV"));
            progressivi(false);
        } else {
            esegui(QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES ('PV', 'P', 'BV')"));
            ordiniVendita(p, QStringLiteral("PreVen"), QStringLiteral("PV"));
        }
    }
    DbConn.ConfermaTransazione(gsNomeConn);
}

// The run, launched as its window launches it; the messages it showed.
void lancia(const Parametri &p)
{
    switch (p.corsa) {
    case Corsa::Vendite: {
        scEvaOrdVen e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocOrd = QStringLiteral("OV");
        e.osTipoDocEva = QStringLiteral("BV");
        e.obEvasManule = false;
        e.LanciaEvasioneOrdVen(false);
        break;
    }
    case Corsa::Preventivi: {
        scEvaPrev e;
        e.oiAnno = 2024;
        e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
        e.osFattDocPre = QStringLiteral("PV");
        e.osTipoDocEva = QStringLiteral("BV");
        e.obEvasManule = false;
        e.LanciaEvasionePrev();
        break;
    }
    case Corsa::Acquisti: {
        scEvaOrdAcq e;
        acq::parametri(e);
        e.olNumRifDa = 1;
        e.olNumRifA = p.ordini;
        e.LanciaEvasioneAcqVen();
        break;
    }
    }
    goRsLock.reset();
}

// What a whole run must have left: a document per order, every order fulfilled, nothing in the
// coordination tables, the progressives as a recompute makes them. The faults, one per line.
QStringList difetti(const Parametri &p)
{
    QStringList r = TabelleCoordinamentoNonVuote(gsNomeConn);
    const auto conta = [](const QString &sql) { return UtilLib.ValDbl(acq::valore(gsNomeConn, sql)); };
    const QString documenti = p.corsa == Corsa::Acquisti ? QStringLiteral("MovMagTes") : QStringLiteral("DdtTest");
    const double n = conta(QStringLiteral("SELECT COUNT(*) FROM ") + documenti);
    if (n != p.ordini)
        r << QStringLiteral("%1 documents instead of %2").arg(n).arg(p.ordini);
    const QString ordini = p.corsa == Corsa::Acquisti   ? QStringLiteral("OrdAcqDett")
                           : p.corsa == Corsa::Vendite ? QStringLiteral("OrdVenDett")
                                                        : QStringLiteral("PreVenDett");
    const double aperte = conta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE QtaEvasa < Qta").arg(ordini));
    if (aperte != 0)
        r << QStringLiteral("%1 lines left open").arg(aperte);
    if (p.corsa == Corsa::Acquisti)
        r << ProgressiviDiversiDaRiferimento(gsNomeConn, true, 2024, 0, 2);
    else if (p.corsa == Corsa::Vendite)
        r << ImpegniDiversiDaRiferimento(gsNomeConn, 2024, giNumDecLire, giNumDecEuro);
    return r;
}

// ---- Every table as the engine's own client reads it, by key.

struct Tabella {
    QString nome;
    QStringList colonne;
    std::vector<int> chiave;                // the key's columns (every column for a table without one)
    std::map<RigaCopia, RigaCopia> righe;  // by key
};
using Istantanea = std::vector<Tabella>;

RigaCopia chiaveDi(const RigaCopia &riga, const std::vector<int> &chiave)
{
    RigaCopia k;
    for (int c : chiave)
        k.push_back(riga[size_t(c)]);
    return k;
}

Istantanea leggiTutto(Cliente &cl, const Schema &schema)
{
    Istantanea r;
    for (const DefTabellaSchema &def : schema.tabelle()) {
        Tabella &t = r.emplace_back();
        t.nome = def.nome;
        std::vector<RigaCopia> righe;
        cl.leggiTabella(def.nome.toUtf8().constData(), t.colonne, righe);
        for (const QString &k : def.chiave)
            for (int c = 0; c < int(t.colonne.size()); ++c)
                if (t.colonne[c].compare(k, Qt::CaseInsensitive) == 0)
                    t.chiave.push_back(c);
        if (t.chiave.empty())
            for (int c = 0; c < int(t.colonne.size()); ++c)
                t.chiave.push_back(c);
        for (RigaCopia &riga : righe) {
            RigaCopia k = chiaveDi(riga, t.chiave);
            if (!t.righe.emplace(std::move(k), std::move(riga)).second)
                qFatal("%s: two rows of one key", qPrintable(t.nome));
        }
    }
    return r;
}

// The statements that turn `prima` into `dopo`, prepared on the client, with their values.
struct Modifiche {
    struct Istruzione {
        int id;
        std::vector<const Valore *> valori;
    };
    std::vector<Istruzione> istruzioni;
    long inserite = 0, aggiornate = 0, cancellate = 0;
};

Modifiche modifiche(Cliente &cl, const Istantanea &prima, const Istantanea &dopo)
{
    Modifiche m;
    int id = 0;
    std::vector<Modifiche::Istruzione> cancella, aggiorna, inserisci;
    for (size_t t = 0; t < prima.size(); ++t) {
        const Tabella &a = prima[t], &b = dopo[t];
        QString dove;
        for (int c : a.chiave)
            dove += (dove.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + a.colonne[c] +
                    QStringLiteral(" = ?");
        int idCancella = -1, idInserisci = -1;
        std::map<std::vector<int>, int> idAggiorna;  // by the columns changed
        for (const auto &[k, riga] : a.righe) {
            if (b.righe.count(k))
                continue;
            if (idCancella < 0)
                cl.prepara(idCancella = id++, QStringLiteral("DELETE FROM ") + a.nome + dove);
            Modifiche::Istruzione &i = cancella.emplace_back();
            i.id = idCancella;
            for (const Valore &v : k)
                i.valori.push_back(&v);
            ++m.cancellate;
        }
        for (const auto &[k, riga] : b.righe) {
            const auto vecchia = a.righe.find(k);
            if (vecchia == a.righe.end()) {
                if (idInserisci < 0)
                    cl.prepara(idInserisci = id++, insertDi(b.nome, b.colonne));
                Modifiche::Istruzione &i = inserisci.emplace_back();
                i.id = idInserisci;
                for (const Valore &v : riga)
                    i.valori.push_back(&v);
                ++m.inserite;
                continue;
            }
            std::vector<int> cambiate;
            for (int c = 0; c < int(riga.size()); ++c)
                if (!(riga[size_t(c)] == vecchia->second[size_t(c)]))
                    cambiate.push_back(c);
            if (cambiate.empty())
                continue;
            auto idA = idAggiorna.find(cambiate);
            if (idA == idAggiorna.end()) {
                QStringList set;
                for (int c : cambiate)
                    set << b.colonne[c] + QStringLiteral(" = ?");
                cl.prepara(id, QStringLiteral("UPDATE ") + b.nome + QStringLiteral(" SET ") +
                                   set.join(QStringLiteral(", ")) + dove);
                idA = idAggiorna.emplace(cambiate, id++).first;
            }
            Modifiche::Istruzione &i = aggiorna.emplace_back();
            i.id = idA->second;
            for (int c : cambiate)
                i.valori.push_back(&riga[size_t(c)]);
            for (const Valore &v : k)
                i.valori.push_back(&v);
            ++m.aggiornate;
        }
    }
    for (auto *l : {&cancella, &aggiorna, &inserisci})
        m.istruzioni.insert(m.istruzioni.end(), l->begin(), l->end());
    return m;
}

// The first difference between two readings of every table, or empty.
QString differenza(const Istantanea &a, const Istantanea &b)
{
    for (size_t t = 0; t < a.size(); ++t) {
        if (a[t].righe == b[t].righe)
            continue;
        long soloA = 0, soloB = 0, diverse = 0;
        for (const auto &[k, r] : a[t].righe) {
            const auto j = b[t].righe.find(k);
            if (j == b[t].righe.end())
                ++soloA;
            else if (!(j->second == r))
                ++diverse;
        }
        for (const auto &[k, r] : b[t].righe)
            soloB += a[t].righe.count(k) ? 0 : 1;
        return QStringLiteral("%1: %2 rows only after the run, %3 only after the peer, %4 different")
            .arg(a[t].nome)
            .arg(soloA)
            .arg(soloB)
            .arg(diverse);
    }
    return {};
}

double cpuSecondi()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Tempi {
    double corsa = 0, corsaCpu = 0;  // the run, on the clock and in the process's processor time
    double pari = 0, pariCpu = 0;    // its write floor
    long righeCambiate = 0;
};

std::unique_ptr<Cliente> cliente(const DatabaseProva &db)
{
    if (db.motore() == Motore::Sqlite)
        return std::make_unique<ClienteSqlite>(db.nomeDb());
    return std::make_unique<ClientePostgres>(db.nomeDb());
}

bool misura(Motore m, const Parametri &p, ScriptedMessages &messaggi, MenuFinto &menu, Tempi &t)
{
    const Schema schema = Schema::azienda();
    DatabaseProva modello(m, schema);
    gsNomeConn = modello.apri();
    azienda(p);
    DbConn.Chiudi(gsNomeConn);
    auto dbRun = DatabaseProva::copiaDi(modello);
    auto dbPari = DatabaseProva::copiaDi(modello);

    Istantanea prima;
    {
        auto cl = cliente(*dbRun);
        prima = leggiTutto(*cl, schema);
        if (m == Motore::Sqlite)
            cl->comando("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    gsNomeConn = dbRun->apri();
    acq::aiuto(gsNomeConn, &menu);
    messaggi.azzera();
    QElapsedTimer orologio;
    const double cpu0 = cpuSecondi();
    orologio.start();
    lancia(p);
    t.corsa = double(orologio.nsecsElapsed()) / 1e9;
    t.corsaCpu = cpuSecondi() - cpu0;
    const QStringList rotti = difetti(p);
    AiutoLib.reset();
    DbConn.Chiudi(gsNomeConn);
    gsNomeConn.clear();
    if (!rotti.isEmpty()) {
        std::fprintf(stderr, "%s: the run did not end whole:\n  %s\n", nomeMotore(m).c_str(),
                     qPrintable(rotti.mid(0, 10).join(QStringLiteral("\n  "))));
        for (const QString &testo : messaggi.tuttiITesti().mid(0, 10))
            std::fprintf(stderr, "  message: %s\n", qPrintable(testo));
        return false;
    }
    Istantanea dopo;
    {
        auto cl = cliente(*dbRun);
        dopo = leggiTutto(*cl, schema);
    }

    auto cl = cliente(*dbPari);
    const Modifiche mod = modifiche(*cl, prima, dopo);
    t.righeCambiate = mod.inserite + mod.aggiornate + mod.cancellate;
    if (m == Motore::Sqlite)
        cl->comando("PRAGMA wal_checkpoint(TRUNCATE)");
    const double pcpu0 = cpuSecondi();
    orologio.restart();
    cl->comando("BEGIN");
    for (const Modifiche::Istruzione &i : mod.istruzioni)
        if (cl->esegui(i.id, i.valori) != 1)
            qFatal("the peer's statement %d changed other than one row", i.id);
    cl->comando("COMMIT");
    t.pari = double(orologio.nsecsElapsed()) / 1e9;
    t.pariCpu = cpuSecondi() - pcpu0;
    const QString diversa = differenza(dopo, leggiTutto(*cl, schema));
    if (!diversa.isEmpty())
        qFatal("the peer left other rows than the run: %s", qPrintable(diversa));
    static bool detto = false;
    if (!detto) {
        std::printf("  rows the run changed: %ld inserted, %ld updated, %ld deleted; the peer leaves the same rows\n",
                    mod.inserite, mod.aggiornate, mod.cancellate);
        detto = true;
    }
    return true;
}


void stampa(Motore m, const Parametri &p, const std::vector<Tempi> &corse)
{
    const auto med = [&](double Tempi::*campo) {
        std::vector<double> v;
        for (const Tempi &t : corse)
            v.push_back(t.*campo);
        return mediana(v);
    };
    std::vector<double> rapporti, rapportiCpu;
    for (const Tempi &t : corse) {
        rapporti.push_back(t.corsa / t.pari);
        rapportiCpu.push_back(t.corsaCpu / t.pari);
    }
    const double corsa = med(&Tempi::corsa), cpu = med(&Tempi::corsaCpu), pari = med(&Tempi::pari);
    const char *client = m == Motore::Sqlite ? "C API" : "libpq";
    std::printf("  run                 %9.3f s  %8.1f documents/s  %7.1f ms an order  processor %8.3f s\n", corsa,
                p.ordini / corsa, 1000 * corsa / p.ordini, cpu);
    std::printf("  write floor, %-5s  %9.3f s  (%ld rows changed, bound statements, one transaction)\n", client, pari,
                corse.front().righeCambiate);
    const double r = mediana(rapporti);
    std::printf("  run / write floor x%.2f  (goal <= 10: %s)\n", r, r <= 10 ? "met" : "MISSED");
    std::printf("  run's processor time / write floor x%.2f\n", mediana(rapportiCpu));
    std::printf("  each run:");
    for (double x : rapporti)
        std::printf(" x%.2f", x);
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The progress window of a run asks to come to the front, which the offscreen platform
    // declines each time.
    static const QtMessageHandler predefinito = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &contesto, const QString &testo) {
        if (!testo.contains(QLatin1String("does not support raise()")))
            predefinito(tipo, contesto, testo);
    });
    QApplication app(argc, argv);
    Parametri p;
    QString corsa = QStringLiteral("vendite");
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); ++i)
        if (a[i] == QLatin1String("--corsa"))
            corsa = a[i + 1];
    banco::leggiOpzioni(a,
                        {{"--ordini", &p.ordini}, {"--righe", &p.righe}, {"--livelli", &p.livelli},
                         {"--articoli", &p.articoli}, {"--volte", &p.volte}},
                        p.motore);
    const std::map<QString, Corsa> corse{{QStringLiteral("vendite"), Corsa::Vendite},
                                         {QStringLiteral("preventivi"), Corsa::Preventivi},
                                         {QStringLiteral("acquisti"), Corsa::Acquisti}};
    if (!corse.count(corsa) || p.ordini < 1 || p.righe < 1 || p.livelli < 1 || p.articoli < 1 || p.volte < 1) {
        std::fprintf(stderr, "bench_evasione --corsa vendite|preventivi|acquisti [--motore sqlite|postgres] "
                             "[--ordini N] [--righe R] [--livelli L] [--articoli A] [--volte V]\n");
        return 2;
    }
    p.corsa = corse.at(corsa);
    MenuFinto menu;
    ScriptedMessages messaggi;  // any message is answered with its first button
    impostaMenuClient(&menu);
    impostazioni(menu, p.corsa);
    int esito = 0;
    banco::suOgniMotore(p.motore, "%-8s skipped (no server: set ORV_TEST_PG or use scripts/bench-evasione.sh)\n",
                        [&](Motore m) {
                            std::printf("%-8s %s: %d x %d lines x %d levels, %d articles, medians of %d runs\n",
                                        nomeMotore(m).c_str(), nomeCorsa(p.corsa), p.ordini, p.righe, p.livelli,
                                        p.articoli, p.volte);
                            std::vector<Tempi> tempi;
                            for (int v = 0; v < p.volte; ++v) {
                                Tempi t;
                                if (!misura(m, p, messaggi, menu, t)) {
                                    esito = 1;
                                    return;
                                }
                                tempi.push_back(t);
                            }
                            stampa(m, p, tempi);
                        });
    impostaMenuClient(nullptr);
    DbConn.ChiudiTutte();
    return esito;
}
