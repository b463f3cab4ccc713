// The fulfilment runs on a generated company, on SQLite and (when ORV_TEST_PG names a server, as
// scripts/bench-evasione.sh arranges) on PostgreSQL: N open sales orders into delivery notes,
// N quotes into delivery notes, or N purchase orders into goods receipts, each of R lines of an
// article with size levels and L levels per line, fulfilled whole by an automatic run as its
// window launches it, against its write floor: every row the run changed (found by reading
// every table before and after it, by its key) written by the engine's own client (SQLite's C
// API, libpq) into a copy of the company as it was before the run, with bound statements
// prepared once (an INSERT per table, an UPDATE per table and set of columns changed, a DELETE
// per table), all in one transaction. The peer is held to account: after it, every table of the
// copy must hold the very rows the run left, or the bench stops. Also the least run the run's
// prescribed steps allow (corsaMinimaDdt, corsaMinimaAcquisti): the same orders fulfilled through
// the engine's own client with only the writes those steps make, in the same transactions (one for
// each line and each level), with the rereads by key they make, every statement prepared once
// and bound, commits not waiting for the disk; it is held to the same rows. Prints the run's
// documents per second and time per order, the floor's, their ratio (goal: 10x at most) and each
// run's ratio, the least run's statements an order, its time and its ratios to the run and to
// the floor; the data and the statements are made outside the timed parts, each run on fresh
// databases.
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
#include <deque>
#include <map>
#include <memory>
#include <set>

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

// ---- The least run the prescribed steps allow, through the engine's own client.

const Tabella &tabella(const Istantanea &i, const char *nome)
{
    for (const Tabella &t : i)
        if (t.nome.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return t;
    qFatal("no table %s", nome);
}

int colonna(const Tabella &t, const char *nome)
{
    for (int c = 0; c < int(t.colonne.size()); ++c)
        if (t.colonne[c].compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return c;
    qFatal("%s: no column %s", qPrintable(t.nome), nome);
}

// A table's rows by the values of some of their columns, each group in the order of the key.
using Gruppi = std::map<RigaCopia, std::vector<const RigaCopia *>>;
Gruppi raggruppa(const Tabella &t, std::initializer_list<const char *> colonne)
{
    std::vector<int> c;
    for (const char *n : colonne)
        c.push_back(colonna(t, n));
    Gruppi g;
    for (const auto &[k, riga] : t.righe)
        g[chiaveDi(riga, c)].push_back(&riga);
    return g;
}

const std::vector<const RigaCopia *> &gruppo(const Gruppi &g, const RigaCopia &k, const char *cosa)
{
    const auto i = g.find(k);
    if (i == g.end())
        qFatal("the least run finds no %s", cosa);
    return i->second;
}

// The statements of the least run, made before it is timed and then run in order: a command
// (BEGIN, COMMIT), a prepared statement with its values and the rows it must change (-1: any
// number), or a prepared query whose rows are all fetched.
struct CorsaMinima {
    struct Passo {
        enum Tipo { Comando, Scrittura, Lettura } tipo;
        const char *comando = nullptr;
        int id = -1;
        std::vector<const Valore *> valori;
        long long attese = -1;
    };
    std::vector<Passo> passi;
    std::vector<QString> tipi;     // by statement: "UPDATE OrdVenDett" and the like
    std::deque<Valore> costanti;  // values made for the run, kept where the statements find them

    int prepara(Cliente &cl, const QString &tipo, const QString &sql)
    {
        const int id = int(tipi.size());
        cl.prepara(id, sql);
        tipi.push_back(tipo);
        return id;
    }
    const Valore *costante(Valore v) { return &costanti.emplace_back(std::move(v)); }
    void comando(const char *c) { passi.push_back({Passo::Comando, c, -1, {}, -1}); }
    void scrivi(int id, std::vector<const Valore *> v, long long attese = 1)
    {
        passi.push_back({Passo::Scrittura, nullptr, id, std::move(v), attese});
    }
    void leggi(int id, std::vector<const Valore *> v)
    {
        passi.push_back({Passo::Lettura, nullptr, id, std::move(v), 1});
    }

    double esegui(Cliente &cl) const
    {
        QElapsedTimer orologio;
        orologio.start();
        for (const Passo &p : passi) {
            if (p.tipo == Passo::Comando) {
                cl.comando(p.comando);
                continue;
            }
            const long long n = p.tipo == Passo::Lettura ? cl.leggi(p.id, p.valori) : cl.esegui(p.id, p.valori);
            if (p.attese >= 0 && n != p.attese)
                qFatal("the least run's %s touched %lld rows instead of %lld", qPrintable(tipi[size_t(p.id)]), n,
                       p.attese);
        }
        return double(orologio.nsecsElapsed()) / 1e9;
    }

    // Each kind of statement, with how many an order.
    QString conteggi(int ordini) const
    {
        std::map<QString, long> n;
        for (const Passo &p : passi)
            ++n[p.tipo == Passo::Comando ? QString::fromLatin1(p.comando) : tipi[size_t(p.id)]];
        QStringList r;
        long tutte = 0;
        for (const auto &[tipo, quante] : n) {
            r << QStringLiteral("%1 %2").arg(tipo).arg(double(quante) / ordini, 0, 'g', 4);
            tutte += quante;
        }
        return QStringLiteral("%1 an order: ").arg(double(tutte) / ordini, 0, 'g', 4) + r.join(QStringLiteral(", "));
    }
};

// The least run of sales orders or quotes into delivery notes: for each order (or quote) what
// its prescribed steps must send, as the run sends it. First every order's lock (each its own
// commit). Then, order by order:
// - sales: its charges' selection rows deleted and copied again, in one transaction;
// - the delivery note's header: the row inserted with its number and date, the document's lock
//   inserted at stage "0", the header's fields written, the run's journal row inserted, the
//   document's lock advanced to stage "1"; in one transaction for sales, in two for quotes (the
//   second from the header's fields on);
// - one transaction marking the order's lines and levels as taken ("4"), for sales advancing
//   the order's lock too;
// - for each line: the line read again by its key; one transaction with the document line
//   inserted and the order line marked "B"; for each level one transaction with the document
//   level inserted, the order level read again by its key and updated (fulfilled quantity,
//   state, mark "D"), and for sales the commitment taken off its progressive row, for quotes
//   the level's quantity and values added to the document line and its quantity to the quote
//   line's fulfilled one; one transaction closing the line (for quotes after reading the line
//   again by its key): the order line's fulfilled quantity and state, for sales the document
//   line's quantity and values from its levels, the levels' and the line's marks back to "0";
// - the order's state, then its lock deleted, each its own commit.
// At the end, for each document on its own commits: its lock advanced to stage "2", its footer
// totals written, its lock and its journal row deleted. Every write is by key, through one
// prepared statement per kind, values bound, commits not waiting for the disk. Left out: every
// other read (the lock rows read before each write, the selections, the footer's readings, the
// next document and line numbers), the layer's comparison of every old value when it writes a
// row back, its savepoint before each statement on PostgreSQL, the run's saved parameters (once
// a run), the sales run's fee-line link update for every line though no fee line waits, and the
// empty transaction the sales run opens before the first line.
CorsaMinima corsaMinimaDdt(Cliente &cl, const Istantanea &prima, const Istantanea &dopo, bool preventivi)
{
    CorsaMinima m;
    // The order family's tables and names.
    const QString pre = preventivi ? QStringLiteral("PreVen") : QStringLiteral("OrdVen");
    const QString tTest = pre + QStringLiteral("Test"), tDett = pre + QStringLiteral("Dett"),
                  tLiv = pre + QStringLiteral("Liv");
    const auto n = [](const QString &t) { return t.toLatin1(); };
    const QByteArray bTest = n(tTest), bDett = n(tDett), bLiv = n(tLiv);
    const auto f = [&](const char *testo) { return QString::fromLatin1(testo).replace(QStringLiteral("OrdVen"), pre); };
    const Tabella &ordT = tabella(prima, bTest.constData()), &ordTDopo = tabella(dopo, bTest.constData());
    const Tabella &ordD = tabella(dopo, bDett.constData()), &ordV = tabella(dopo, bLiv.constData());
    const Tabella &ordVPrima = tabella(prima, bLiv.constData());
    const Tabella &docT = tabella(dopo, "DdtTest"), &docD = tabella(dopo, "DdtDett"), &docV = tabella(dopo, "DdtLiv");

    // The statements.
    const auto chiave = [](std::initializer_list<const char *> c) {
        QStringList r;
        for (const char *n : c)
            r << QLatin1String(n) + QStringLiteral(" = ?");
        return r.join(QStringLiteral(" AND "));
    };
    const int insLock = m.prepara(cl, QStringLiteral("INSERT LockGest"),
                                  insertDi(QStringLiteral("LockGest"),
                                           {QStringLiteral("Tipo"), QStringLiteral("Anno"), QStringLiteral("NumReg"),
                                            QStringLiteral("Utente"), QStringLiteral("Stato"), QStringLiteral("Ora"),
                                            QStringLiteral("Gestione"), QStringLiteral("Varie"),
                                            QStringLiteral("PadreTipo"), QStringLiteral("PadreAnno"),
                                            QStringLiteral("PadreNumReg")}));
    const QString doveLock = chiave({"Tipo", "Anno", "NumReg"});
    const int statoLock = m.prepara(cl, QStringLiteral("UPDATE LockGest"),
                                    QStringLiteral("UPDATE LockGest SET Stato = ? WHERE ") + doveLock);
    const int togliLock =
        m.prepara(cl, QStringLiteral("DELETE LockGest"), QStringLiteral("DELETE FROM LockGest WHERE ") + doveLock);
    const int togliSpese = m.prepara(cl, QStringLiteral("DELETE OrdVenEvaSpese"),
                                     QStringLiteral("DELETE FROM OrdVenEvaSpese WHERE ") +
                                         chiave({"Utente", "Anno", "NumRif"}));
    const int copiaSpese =
        m.prepara(cl, QStringLiteral("INSERT OrdVenEvaSpese"),
                  QStringLiteral("INSERT INTO OrdVenEvaSpese (Utente, Anno, NumRif, Riga, Selez) SELECT CAST(? AS "
                                 "TEXT), Anno, NumRif, Riga, 'S' FROM OrdVenSpese WHERE Anno = ? AND NumRif = ?"));
    const int insTesta =
        m.prepara(cl, QStringLiteral("INSERT DdtTest"),
                  insertDi(QStringLiteral("DdtTest"),
                           {QStringLiteral("Anno"), QStringLiteral("NumRif"), QStringLiteral("DataRif")}));
    const QStringList piede{QStringLiteral("TotMerce"), QStringLiteral("TotSpese"), QStringLiteral("TotIva"),
                            QStringLiteral("TotDocum"), QStringLiteral("TotImpon"), QStringLiteral("ImponRitAcc")};
    std::vector<int> colTesta, colPiede;  // the header's columns the header step writes, the footer's
    for (int c = 0; c < int(docT.colonne.size()); ++c) {
        const QString &n = docT.colonne[c];
        if (piede.contains(n, Qt::CaseInsensitive))
            colPiede.push_back(c);
        else if (!QStringList{QStringLiteral("Anno"), QStringLiteral("NumRif"), QStringLiteral("DataRif")}.contains(
                     n, Qt::CaseInsensitive))
            colTesta.push_back(c);
    }
    const auto aggiorna = [&](const Tabella &t, const std::vector<int> &colonne, const QString &dove) {
        QStringList set;
        for (int c : colonne)
            set << t.colonne[c] + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE ") + t.nome + QStringLiteral(" SET ") + set.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE ") + dove;
    };
    const QString doveDoc = chiave({"Anno", "NumRif"});
    const int scriviTesta = m.prepara(cl, QStringLiteral("UPDATE DdtTest"), aggiorna(docT, colTesta, doveDoc));
    const int scriviPiede = m.prepara(cl, QStringLiteral("UPDATE DdtTest"), aggiorna(docT, colPiede, doveDoc));
    const int insGiornale = m.prepara(cl, QStringLiteral("INSERT DocDaElab"),
                                      insertDi(QStringLiteral("DocDaElab"),
                                               {QStringLiteral("Utente"), QStringLiteral("Programma"),
                                                QStringLiteral("Anno"), QStringLiteral("NumReg"),
                                                QStringLiteral("DataOraEvas"), QStringLiteral("Comando")}));
    const int togliGiornale = m.prepara(cl, QStringLiteral("DELETE DocDaElab"),
                                        QStringLiteral("DELETE FROM DocDaElab WHERE ") +
                                            chiave({"Utente", "Programma", "Anno", "NumReg"}));
    const QString aperte = f("(OrdVenDett.StatoRiga <> 'E' OR OrdVenDett.StatoRiga IS NULL)");
    const int segnaRighe = m.prepara(cl, f("UPDATE OrdVenDett"),
                                     f("UPDATE OrdVenDett SET FlagStato = ? WHERE OrdVenDett.Anno = ? AND "
                                                    "OrdVenDett.NumRif = ? AND ") +
                                         aperte);
    const int segnaLivelli =
        m.prepara(cl, f("UPDATE OrdVenLiv"),
                  f("UPDATE OrdVenLiv SET FlagStato = ? FROM OrdVenDett WHERE OrdVenDett.Anno = "
                                 "OrdVenLiv.Anno AND OrdVenDett.NumRif = OrdVenLiv.NumRif AND OrdVenDett.RigLiv = "
                                 "OrdVenLiv.RigLiv AND OrdVenDett.Anno = ? AND OrdVenDett.NumRif = ? AND ") +
                      aperte + f(" AND LENGTH(OrdVenLiv.Livello1) > 0"));
    const QString doveRiga = chiave({"Anno", "NumRif", "RigLiv"});
    const QString doveLivello = chiave({"Anno", "NumRif", "RigLiv", "Livello1", "Livello2"});
    const int rileggiRiga = m.prepara(cl, f("SELECT OrdVenDett"),
                                      f("SELECT * FROM OrdVenDett WHERE ") + doveRiga);
    const int insRigaDoc = m.prepara(cl, f("INSERT DdtDett"), insertDi(docD.nome, docD.colonne));
    const int segnoRiga = m.prepara(cl, f("UPDATE OrdVenDett"),
                                    f("UPDATE OrdVenDett SET FlagStato = ? WHERE ") + doveRiga);
    const int insLivDoc = m.prepara(cl, f("INSERT DdtLiv"), insertDi(docV.nome, docV.colonne));
    const int rileggiLivello = m.prepara(cl, f("SELECT OrdVenLiv"),
                                         f("SELECT * FROM OrdVenLiv WHERE ") + doveLivello);
    const int evadiLivello =
        m.prepara(cl, f("UPDATE OrdVenLiv"),
                  f("UPDATE OrdVenLiv SET QtaEvasa = ?, StatoRiga = ?, FlagStato = ? WHERE ") + doveLivello);
    const int impegno =
        m.prepara(cl, QStringLiteral("UPDATE ArticoliProg"),
                  QStringLiteral("UPDATE ArticoliProg SET QtaImpCli = QtaImpCli + ?, ValImpCliLire = CASE WHEN "
                                 "QtaImpCli + ? <= 0 THEN 0 ELSE ValImpCliLire + ? END, ValImpCli = CASE WHEN "
                                 "QtaImpCli + ? <= 0 THEN 0 ELSE ValImpCli + ? END WHERE Anno >= ? AND Magazzino = ? "
                                 "AND Articolo = ? AND Livello1 = ? AND Livello2 = ?"));
    const int evadiRiga = m.prepara(cl, f("UPDATE OrdVenDett"),
                                    f("UPDATE OrdVenDett SET QtaEvasa = ?, StatoRiga = ? WHERE ") + doveRiga);
    const int qtaRigaDoc =
        m.prepara(cl, QStringLiteral("UPDATE DdtDett"),
                  QStringLiteral("UPDATE DdtDett SET Qta = ?, QtaProv = ?, ValTotale = ?, ValLire = ?, ValEuro = ? "
                                 "WHERE ") +
                      doveRiga);
    const int segnoLivelli = m.prepara(cl, f("UPDATE OrdVenLiv"),
                                       f("UPDATE OrdVenLiv SET FlagStato = ? WHERE ") + doveRiga);
    // Quotes: the level's quantity and values added to its document line, its quantity to the
    // quote line's fulfilled one.
    const int sommaRigaDoc = m.prepara(cl, QStringLiteral("UPDATE DdtDett"),
                                       QStringLiteral("UPDATE DdtDett SET Qta = Qta + ?, ValTotale = ValTotale + ?, "
                                                      "ValLire = ValLire + ?, ValEuro = ValEuro + ? WHERE ") +
                                           doveRiga);
    const int sommaEvasa = m.prepara(cl, f("UPDATE OrdVenDett"),
                                     f("UPDATE OrdVenDett SET QtaEvasa = QtaEvasa + ? WHERE ") + doveRiga);
    const int statoOrdine = m.prepara(cl, f("UPDATE OrdVenTest"),
                                      f("UPDATE OrdVenTest SET Stato = ? WHERE ") + doveDoc);

    // The rows, by order and by document.
    const Gruppi righeOrd = raggruppa(ordD, {"Anno", "NumRif"});
    const Gruppi livOrd = raggruppa(ordV, {"Anno", "NumRif", "RigLiv"});
    const Gruppi livOrdPrima = raggruppa(ordVPrima, {"Anno", "NumRif", "RigLiv", "Livello1", "Livello2"});
    const Gruppi righeDocPerOrdine = raggruppa(docD, {"AnnoRifProv", "NumRifProv"});
    const Gruppi docPerChiave = raggruppa(docT, {"Anno", "NumRif"});
    const Gruppi righeDoc = raggruppa(docD, {"Anno", "NumRif"});
    const Gruppi livDoc = raggruppa(docV, {"Anno", "NumRif", "RigLiv"});
    const Gruppi ordiniDopo = raggruppa(ordTDopo, {"Anno", "NumRif"});

    const auto c = [](const Tabella &t, const char *n) { return size_t(colonna(t, n)); };
    const size_t oAnno = c(ordT, "Anno"), oNum = c(ordT, "NumRif"), oMag = c(ordT, "MagazzProv"),
                 oStato = c(ordTDopo, "Stato");
    const size_t tAnno = c(docT, "Anno"), tNum = c(docT, "NumRif"), tData = c(docT, "DataRif");
    const size_t rAnno = c(ordD, "Anno"), rNum = c(ordD, "NumRif"), rRig = c(ordD, "RigLiv"),
                 rArt = c(ordD, "Articolo"), rQtaEv = c(ordD, "QtaEvasa"), rStato = c(ordD, "StatoRiga"),
                 rFlag = c(ordD, "FlagStato");
    const size_t lAnno = c(ordV, "Anno"), lNum = c(ordV, "NumRif"), lRig = c(ordV, "RigLiv"),
                 l1 = c(ordV, "Livello1"), l2 = c(ordV, "Livello2"),
                 lQtaEv = c(ordV, "QtaEvasa"), lStato = c(ordV, "StatoRiga"), lFlag = c(ordV, "FlagStato");
    const size_t pQta = c(ordVPrima, "Qta"), pLire = c(ordVPrima, "ValLire"),
                 pEuro = c(ordVPrima, "ValEuro");
    const size_t dAnno = c(docD, "Anno"), dNum = c(docD, "NumRif"), dRig = c(docD, "RigLiv");
    std::vector<size_t> dQta, dSomme;
    for (const char *col : {"Qta", "QtaProv", "ValTotale", "ValLire", "ValEuro"})
        dQta.push_back(c(docD, col));
    for (const char *col : {"Qta", "ValTotale", "ValLire", "ValEuro"})
        dSomme.push_back(c(docD, col));
    std::vector<size_t> vSomme;
    for (const char *col : {"Qta", "ValTotale", "ValLire", "ValEuro"})
        vSomme.push_back(c(docV, col));

    const Valore *utente = m.costante(cl.testo("mario")), *ora = m.costante(cl.testo("2024-06-30 10:00:00"));
    const Valore *gestione = m.costante(cl.testo(preventivi ? "5" : "3")), *varie = m.costante(cl.testo("Esec:1")),
                 *programma = m.costante(cl.testo(preventivi ? "EvaPreEvPr" : "EvaOrdEvOr")),
                 *comandoGiornale = m.costante(cl.testo("C"));
    const Valore *tipoOrd = m.costante(cl.testo(preventivi ? "P" : "O")), *tipoDoc = m.costante(cl.testo("D")),
                 *nullo = m.costante(Valore()), *zero = m.costante(cl.numero(0));
    const auto stato = [&](const char *s) { return m.costante(cl.testo(s)); };
    const Valore *st0 = stato("0"), *st1 = stato("1"), *st2 = stato("2"), *st4 = stato("4"), *stB = stato("B"),
                 *stD = stato("D"), *stOrd = preventivi ? stato("5") : st0;

    // The lock pass.
    for (const auto &[k, o] : ordT.righe)
        m.scrivi(insLock, {tipoOrd, &o[oAnno], &o[oNum], utente, stOrd, ora, gestione, varie, nullo, zero, zero});

    std::vector<const RigaCopia *> documenti;
    for (const auto &[chiaveOrdine, o] : ordT.righe) {
        const RigaCopia k = chiaveDi(o, {int(oAnno), int(oNum)});
        const Valore *anno = &o[oAnno], *num = &o[oNum];
        const RigaCopia &primaRiga = *gruppo(righeDocPerOrdine, k, "document line of an order").front();
        const RigaCopia &testa =
            *gruppo(docPerChiave, chiaveDi(primaRiga, {int(dAnno), int(dNum)}), "document of an order").front();
        const Valore *annoDoc = &testa[tAnno], *numDoc = &testa[tNum];
        documenti.push_back(&testa);

        if (!preventivi) {
            m.comando("BEGIN");
            m.scrivi(togliSpese, {utente, anno, num}, -1);
            m.scrivi(copiaSpese, {utente, anno, num}, -1);
            m.comando("COMMIT");
        }

        m.comando("BEGIN");
        m.scrivi(insTesta, {annoDoc, numDoc, &testa[tData]});
        m.scrivi(insLock, {tipoDoc, annoDoc, numDoc, utente, st0, ora, gestione, varie, tipoOrd, anno, num});
        if (preventivi) {
            m.comando("COMMIT");
            m.comando("BEGIN");
        }
        std::vector<const Valore *> v;
        for (int col : colTesta)
            v.push_back(&testa[size_t(col)]);
        v.insert(v.end(), {annoDoc, numDoc});
        m.scrivi(scriviTesta, v);
        m.scrivi(insGiornale, {utente, programma, annoDoc, numDoc, ora, comandoGiornale});
        m.scrivi(statoLock, {st1, tipoDoc, annoDoc, numDoc});
        m.comando("COMMIT");

        const std::vector<const RigaCopia *> &righe = gruppo(righeOrd, k, "lines of an order");
        const std::vector<const RigaCopia *> &righeD = gruppo(righeDoc, chiaveDi(testa, {int(tAnno), int(tNum)}),
                                                              "lines of a document");
        if (righe.size() != righeD.size())
            qFatal("the least run finds %zu document lines for %zu order lines", righeD.size(), righe.size());
        m.comando("BEGIN");
        m.scrivi(segnaRighe, {st4, anno, num}, static_cast<long long>(righe.size()));
        m.scrivi(segnaLivelli, {st4, anno, num}, -1);
        if (!preventivi)
            m.scrivi(statoLock, {st4, tipoOrd, anno, num});
        m.comando("COMMIT");

        for (size_t i = 0; i < righe.size(); ++i) {
            const RigaCopia &r = *righe[i], &d = *righeD[i];
            const std::vector<const Valore *> chiaveRiga{&r[rAnno], &r[rNum], &r[rRig]};
            m.leggi(rileggiRiga, chiaveRiga);
            m.comando("BEGIN");
            puntatori(d, v);
            if (preventivi)  // its quantity and values grow with its levels
                for (size_t col : dSomme)
                    v[col] = zero;
            m.scrivi(insRigaDoc, v);
            m.scrivi(segnoRiga, {stB, &r[rAnno], &r[rNum], &r[rRig]});
            m.comando("COMMIT");
            const auto &livelli = gruppo(livOrd, chiaveDi(r, {int(rAnno), int(rNum), int(rRig)}), "levels of a line");
            const auto &livelliD = gruppo(livDoc, chiaveDi(d, {int(dAnno), int(dNum), int(dRig)}), "document levels");
            if (livelli.size() != livelliD.size())
                qFatal("the least run finds %zu document levels for %zu order levels", livelliD.size(),
                       livelli.size());
            for (size_t j = 0; j < livelli.size(); ++j) {
                const RigaCopia &l = *livelli[j];
                const std::vector<const Valore *> chiaveLiv{&r[rAnno], &r[rNum], &l[lRig], &l[l1], &l[l2]};
                const RigaCopia &lp =
                    *gruppo(livOrdPrima, chiaveDi(l, {int(lAnno), int(lNum), int(lRig), int(l1), int(l2)}),
                            "level before the run")
                         .front();
                m.comando("BEGIN");
                const RigaCopia &ld = *livelliD[j];
                m.scrivi(insLivDoc, std::vector<const Valore *>(puntatori(ld, v)));
                if (preventivi) {
                    v.clear();
                    for (size_t col : vSomme)
                        v.push_back(&ld[col]);
                    v.insert(v.end(), {&d[dAnno], &d[dNum], &d[dRig]});
                    m.scrivi(sommaRigaDoc, v);
                }
                m.leggi(rileggiLivello, chiaveLiv);
                m.scrivi(evadiLivello, {&l[lQtaEv], &l[lStato], stD, &r[rAnno], &r[rNum], &l[lRig], &l[l1], &l[l2]});
                if (preventivi) {
                    m.scrivi(sommaEvasa, {&lp[pQta], &r[rAnno], &r[rNum], &r[rRig]});
                } else {
                    const Valore *qta = m.costante(cl.opposto(lp[pQta]));
                    m.scrivi(impegno, {qta, qta, m.costante(cl.opposto(lp[pLire])), qta,
                                       m.costante(cl.opposto(lp[pEuro])), anno, &o[oMag], &r[rArt], &l[l1], &l[l2]});
                }
                m.comando("COMMIT");
            }
            m.comando("BEGIN");
            if (preventivi)
                m.leggi(rileggiRiga, chiaveRiga);
            m.scrivi(evadiRiga, {&r[rQtaEv], &r[rStato], &r[rAnno], &r[rNum], &r[rRig]});
            if (!preventivi) {
                v.clear();
                for (size_t col : dQta)
                    v.push_back(&d[col]);
                v.insert(v.end(), {&d[dAnno], &d[dNum], &d[dRig]});
                m.scrivi(qtaRigaDoc, v);
            }
            m.scrivi(segnoLivelli, {&(*livelli.front())[lFlag], &r[rAnno], &r[rNum], &r[rRig]},
                     static_cast<long long>(livelli.size()));
            m.scrivi(segnoRiga, {&r[rFlag], &r[rAnno], &r[rNum], &r[rRig]});
            m.comando("COMMIT");
        }
        m.scrivi(statoOrdine, {&(*gruppo(ordiniDopo, k, "order after the run").front())[oStato], anno, num});
        m.scrivi(togliLock, {tipoOrd, anno, num});
    }
    // The documents' closing.
    for (const RigaCopia *t : documenti) {
        const Valore *annoDoc = &(*t)[tAnno], *numDoc = &(*t)[tNum];
        m.scrivi(statoLock, {st2, tipoDoc, annoDoc, numDoc});
        std::vector<const Valore *> v;
        for (int col : colPiede)
            v.push_back(&(*t)[size_t(col)]);
        v.insert(v.end(), {annoDoc, numDoc});
        m.scrivi(scriviPiede, v);
        m.scrivi(togliLock, {tipoDoc, annoDoc, numDoc});
        m.scrivi(togliGiornale, {utente, programma, annoDoc, numDoc});
    }
    return m;
}

// The least run of purchase orders into goods receipts, as the run sends it. First every
// order's lock (each its own commit). Then, order by order:
// - one transaction for the receipt's header: the movement's header inserted, its lock inserted
//   at stage "0" and the lock's Varie written;
// - one transaction marking the order's lines and levels as taken ("4");
// - for each line: the line read again by its key; one transaction with the staged movement line
//   inserted and the order line marked "B"; for each level one transaction with the staged
//   movement level inserted, the order level read again by its key and updated (fulfilled
//   quantity, state, mark "D"), the ordered quantity taken off its progressive row, the level's
//   quantity added to the order line's fulfilled one, and the supplier's article row written
//   (inserted the first time); one transaction closing the line: the line read again by its
//   key, its fulfilled quantity and state, the staged line's quantity and values from its
//   levels, the line's mark back to "0" with the receipt's reference, its levels' marks to "0";
// - the movement's lock through its three posting stages, each its own commit;
// - for each staged level one transaction: its receipt added to the stock progressive row, the
//   article's cost row written (inserted the first time), the movement level inserted and its
//   staged copy deleted; for each staged line one transaction: the movement line inserted and
//   its staged copy deleted;
// - on their own commits: the staged serial numbers and tracing rows of the movement deleted,
//   each movement line's unload value written;
// - one transaction with the order's state and both locks deleted.
// Every write is by key, through one prepared statement per kind, values bound, commits not
// waiting for the disk. Left out: every other read (the lock rows, the selections, the rows read
// before they are edited or to learn whether they are there, the sums of the staged levels, the
// currency, the next movement number), the layer's comparison of every old value when it writes a
// row back, its savepoint before each statement on PostgreSQL, the run's saved parameters, and
// the second delete of each lock the run sends after the first.
CorsaMinima corsaMinimaAcquisti(Cliente &cl, const Istantanea &prima, const Istantanea &dopo)
{
    CorsaMinima m;
    const Tabella &ordT = tabella(prima, "OrdAcqTes"), &ordTDopo = tabella(dopo, "OrdAcqTes");
    const Tabella &ordD = tabella(dopo, "OrdAcqDett"), &ordV = tabella(dopo, "OrdAcqLiv");
    const Tabella &ordVPrima = tabella(prima, "OrdAcqLiv");
    const Tabella &movT = tabella(dopo, "MovMagTes"), &movD = tabella(dopo, "MovMagDett"),
                  &movV = tabella(dopo, "MovMagLiv");
    const Tabella &appD = tabella(prima, "MovMagDettApp"), &appV = tabella(prima, "MovMagLivApp");
    const Tabella &progr = tabella(dopo, "ArticoliProg"), &costi = tabella(dopo, "ArticoliCosti"),
                  &costiPrima = tabella(prima, "ArticoliCosti"), &artFor = tabella(dopo, "ArticoliFor"),
                  &artForPrima = tabella(prima, "ArticoliFor");

    const auto chiave = [](std::initializer_list<const char *> c) {
        QStringList r;
        for (const char *n : c)
            r << QLatin1String(n) + QStringLiteral(" = ?");
        return r.join(QStringLiteral(" AND "));
    };
    // The columns of a staged table that its real table has too, as indexes in the real one.
    const auto comuni = [](const Tabella &app, const Tabella &vera, QStringList &nomi) {
        std::vector<size_t> r;
        for (const QString &n : app.colonne)
            for (int c = 0; c < int(vera.colonne.size()); ++c)
                if (vera.colonne[c].compare(n, Qt::CaseInsensitive) == 0) {
                    r.push_back(size_t(c));
                    nomi << n;
                }
        return r;
    };
    const auto aggiorna = [](const Tabella &t, const std::vector<size_t> &colonne, const QString &dove) {
        QStringList set;
        for (size_t c : colonne)
            set << t.colonne[int(c)] + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE ") + t.nome + QStringLiteral(" SET ") + set.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE ") + dove;
    };
    // A table's columns outside its key.
    const auto fuoriChiave = [](const Tabella &t) {
        std::vector<size_t> r;
        for (int c = 0; c < int(t.colonne.size()); ++c)
            if (std::find(t.chiave.begin(), t.chiave.end(), c) == t.chiave.end())
                r.push_back(size_t(c));
        return r;
    };
    const auto doveChiave = [](const Tabella &t) {
        QStringList r;
        for (int c : t.chiave)
            r << t.colonne[c] + QStringLiteral(" = ?");
        return r.join(QStringLiteral(" AND "));
    };

    const int insLock = m.prepara(cl, QStringLiteral("INSERT LockGest"),
                                  insertDi(QStringLiteral("LockGest"),
                                           {QStringLiteral("Tipo"), QStringLiteral("Anno"), QStringLiteral("NumReg"),
                                            QStringLiteral("Utente"), QStringLiteral("Stato"), QStringLiteral("Ora"),
                                            QStringLiteral("Gestione"), QStringLiteral("Varie"),
                                            QStringLiteral("PadreTipo"), QStringLiteral("PadreAnno"),
                                            QStringLiteral("PadreNumReg")}));
    const QString doveLock = chiave({"Tipo", "Anno", "NumReg"});
    const int statoLock = m.prepara(cl, QStringLiteral("UPDATE LockGest"),
                                    QStringLiteral("UPDATE LockGest SET Stato = ? WHERE ") + doveLock);
    const int varieLock = m.prepara(cl, QStringLiteral("UPDATE LockGest"),
                                    QStringLiteral("UPDATE LockGest SET Varie = ? WHERE ") + doveLock);
    const int togliLock =
        m.prepara(cl, QStringLiteral("DELETE LockGest"), QStringLiteral("DELETE FROM LockGest WHERE ") + doveLock);
    const int insTesta = m.prepara(cl, QStringLiteral("INSERT MovMagTes"), insertDi(movT.nome, movT.colonne));
    const QString aperte = QStringLiteral("(OrdAcqDett.StatoRiga <> 'E' OR OrdAcqDett.StatoRiga IS NULL)");
    const int segnaRighe = m.prepara(cl, QStringLiteral("UPDATE OrdAcqDett"),
                                     QStringLiteral("UPDATE OrdAcqDett SET FlagStato = ? WHERE OrdAcqDett.Anno = ? AND "
                                                    "OrdAcqDett.NumRif = ? AND ") +
                                         aperte);
    const int segnaLivelli =
        m.prepara(cl, QStringLiteral("UPDATE OrdAcqLiv"),
                  QStringLiteral("UPDATE OrdAcqLiv SET FlagStato = ? FROM OrdAcqDett WHERE OrdAcqDett.Anno = "
                                 "OrdAcqLiv.Anno AND OrdAcqDett.NumRif = OrdAcqLiv.NumRif AND OrdAcqDett.RigLiv = "
                                 "OrdAcqLiv.RigLiv AND OrdAcqDett.Anno = ? AND OrdAcqDett.NumRif = ? AND ") +
                      aperte + QStringLiteral(" AND LENGTH(OrdAcqLiv.Livello1) > 0"));
    const QString doveRiga = chiave({"Anno", "NumRif", "RigLiv"});
    const QString doveLivello = chiave({"Anno", "NumRif", "RigLiv", "Livello1", "Livello2"});
    const QString doveRigaMov = chiave({"Anno", "NumReg", "RigLiv"});
    const QString doveLivMov = chiave({"Anno", "NumReg", "RigLiv", "Livello1", "Livello2"});
    const int rileggiRiga = m.prepara(cl, QStringLiteral("SELECT OrdAcqDett"),
                                      QStringLiteral("SELECT * FROM OrdAcqDett WHERE ") + doveRiga);
    QStringList nomiAppD, nomiAppV;
    const std::vector<size_t> colAppD = comuni(appD, movD, nomiAppD), colAppV = comuni(appV, movV, nomiAppV);
    const int insAppD = m.prepara(cl, QStringLiteral("INSERT MovMagDettApp"), insertDi(appD.nome, nomiAppD));
    const int insAppV = m.prepara(cl, QStringLiteral("INSERT MovMagLivApp"), insertDi(appV.nome, nomiAppV));
    const int segnoRiga = m.prepara(cl, QStringLiteral("UPDATE OrdAcqDett"),
                                    QStringLiteral("UPDATE OrdAcqDett SET FlagStato = ? WHERE ") + doveRiga);
    const int rileggiLivello = m.prepara(cl, QStringLiteral("SELECT OrdAcqLiv"),
                                         QStringLiteral("SELECT * FROM OrdAcqLiv WHERE ") + doveLivello);
    const int evadiLivello = m.prepara(
        cl, QStringLiteral("UPDATE OrdAcqLiv"),
        QStringLiteral("UPDATE OrdAcqLiv SET QtaEvasa = ?, StatoRiga = ?, FlagStato = ? WHERE ") + doveLivello);
    const int ordinato =
        m.prepara(cl, QStringLiteral("UPDATE ArticoliProg"),
                  QStringLiteral("UPDATE ArticoliProg SET QtaOrdFor = QtaOrdFor + ?, ValOrdForLire = CASE WHEN "
                                 "QtaOrdFor + ? <= 0 THEN 0 ELSE ValOrdForLire + ? END, ValOrdFor = CASE WHEN "
                                 "QtaOrdFor + ? <= 0 THEN 0 ELSE ValOrdFor + ? END WHERE Anno >= ? AND Magazzino = ? "
                                 "AND Articolo = ? AND Livello1 = ? AND Livello2 = ?"));
    const int sommaEvasa = m.prepara(cl, QStringLiteral("UPDATE OrdAcqDett"),
                                     QStringLiteral("UPDATE OrdAcqDett SET QtaEvasa = QtaEvasa + ? WHERE ") + doveRiga);
    const std::vector<size_t> colFor = fuoriChiave(artFor), colCosti = fuoriChiave(costi);
    const int insFor = m.prepara(cl, QStringLiteral("INSERT ArticoliFor"), insertDi(artFor.nome, artFor.colonne));
    const int aggFor =
        m.prepara(cl, QStringLiteral("UPDATE ArticoliFor"), aggiorna(artFor, colFor, doveChiave(artFor)));
    const int evadiRiga =
        m.prepara(cl, QStringLiteral("UPDATE OrdAcqDett"),
                  QStringLiteral("UPDATE OrdAcqDett SET QtaEvasa = ?, StatoRiga = ? WHERE ") + doveRiga);
    std::vector<size_t> colQtaApp;
    for (const char *n : {"Qta", "QtaAggMag", "ValTotale", "ValLire", "ValEuro"})
        colQtaApp.push_back(size_t(colonna(movD, n)));
    const int qtaApp = m.prepara(cl, QStringLiteral("UPDATE MovMagDettApp"),
                                 aggiorna(movD, colQtaApp, doveRigaMov).replace(movD.nome + QStringLiteral(" SET"),
                                                                              appD.nome + QStringLiteral(" SET")));
    const int chiudiRiga =
        m.prepara(cl, QStringLiteral("UPDATE OrdAcqDett"),
                  QStringLiteral("UPDATE OrdAcqDett SET FlagStato = ?, DocUEva = ?, DataUEva = ? WHERE ") + doveRiga);
    const int segnoLivelli = m.prepara(cl, QStringLiteral("UPDATE OrdAcqLiv"),
                                       QStringLiteral("UPDATE OrdAcqLiv SET FlagStato = ? WHERE ") + doveRiga);
    const int carico = m.prepara(
        cl, QStringLiteral("UPDATE ArticoliProg"),
        QStringLiteral("UPDATE ArticoliProg SET QtaCarico = COALESCE(QtaCarico, 0) + ?, ValCaricoLire = "
                       "COALESCE(ValCaricoLire, 0) + ?, ValCarico = COALESCE(ValCarico, 0) + ?, DataUltCarico = ? "
                       "WHERE Anno = ? AND Magazzino = ? AND Articolo = ? AND Livello1 = ? AND Livello2 = ?"));
    const int insCosti = m.prepara(cl, QStringLiteral("INSERT ArticoliCosti"), insertDi(costi.nome, costi.colonne));
    const int aggCosti =
        m.prepara(cl, QStringLiteral("UPDATE ArticoliCosti"), aggiorna(costi, colCosti, doveChiave(costi)));
    const int insMovV = m.prepara(cl, QStringLiteral("INSERT MovMagLiv"), insertDi(movV.nome, movV.colonne));
    const int togliAppV = m.prepara(cl, QStringLiteral("DELETE MovMagLivApp"),
                                    QStringLiteral("DELETE FROM MovMagLivApp WHERE ") + doveLivMov);
    const int insMovD = m.prepara(cl, QStringLiteral("INSERT MovMagDett"), insertDi(movD.nome, movD.colonne));
    const int togliAppD = m.prepara(cl, QStringLiteral("DELETE MovMagDettApp"),
                                    QStringLiteral("DELETE FROM MovMagDettApp WHERE ") + doveRigaMov);
    const QString doveMov = chiave({"Anno", "NumReg"});
    const int togliMatr = m.prepara(cl, QStringLiteral("DELETE MovMagMatrApp"),
                                    QStringLiteral("DELETE FROM MovMagMatrApp WHERE ") + doveMov);
    const int togliRintr = m.prepara(cl, QStringLiteral("DELETE MovMagRintracciaApp"),
                                     QStringLiteral("DELETE FROM MovMagRintracciaApp WHERE ") + doveMov);
    std::vector<size_t> colScarico;
    for (const char *n : {"ValScaricoLire", "ValScarico"})
        colScarico.push_back(size_t(colonna(movD, n)));
    const int scarico = m.prepara(cl, QStringLiteral("UPDATE MovMagDett"), aggiorna(movD, colScarico, doveRigaMov));
    const int statoOrdine =
        m.prepara(cl, QStringLiteral("UPDATE OrdAcqTes"),
                  QStringLiteral("UPDATE OrdAcqTes SET Stato = ? WHERE ") + chiave({"Anno", "NumRif"}));

    // The rows, by order and by movement.
    const Gruppi righeOrd = raggruppa(ordD, {"Anno", "NumRif"});
    const Gruppi livOrd = raggruppa(ordV, {"Anno", "NumRif", "RigLiv"});
    const Gruppi livOrdPrima = raggruppa(ordVPrima, {"Anno", "NumRif", "RigLiv", "Livello1", "Livello2"});
    const Gruppi righeMovPerOrdine = raggruppa(movD, {"AnnoRifProv", "NumRifProv"});
    const Gruppi movPerChiave = raggruppa(movT, {"Anno", "NumReg"});
    const Gruppi righeMov = raggruppa(movD, {"Anno", "NumReg"});
    const Gruppi livMov = raggruppa(movV, {"Anno", "NumReg", "RigLiv"});
    const Gruppi ordiniDopo = raggruppa(ordTDopo, {"Anno", "NumRif"});
    const Gruppi progrDopo = raggruppa(progr, {"Anno", "Magazzino", "Articolo", "Livello1", "Livello2"});
    const Gruppi costiDopo = raggruppa(costi, {"Anno", "Articolo", "Livello1", "Livello2"});
    const Gruppi forDopo =
        raggruppa(artFor, {"Articolo", "Livello1", "Livello2", "GruppoFor", "MastroFor", "ContoFor"});
    std::set<RigaCopia> costiVisti, forVisti;
    for (const auto &[k, r] : costiPrima.righe)
        costiVisti.insert(chiaveDi(r, {colonna(costiPrima, "Anno"), colonna(costiPrima, "Articolo"),
                                       colonna(costiPrima, "Livello1"), colonna(costiPrima, "Livello2")}));
    for (const auto &[k, r] : artForPrima.righe)
        forVisti.insert(chiaveDi(r, {colonna(artForPrima, "Articolo"), colonna(artForPrima, "Livello1"),
                                     colonna(artForPrima, "Livello2"), colonna(artForPrima, "GruppoFor"),
                                     colonna(artForPrima, "MastroFor"), colonna(artForPrima, "ContoFor")}));

    const auto c = [](const Tabella &t, const char *n) { return size_t(colonna(t, n)); };
    const size_t oAnno = c(ordT, "Anno"), oNum = c(ordT, "NumRif"), oMag = c(ordT, "MagazzDest"),
                 oGr = c(ordT, "GruppoFor"), oMa = c(ordT, "MastroFor"), oCo = c(ordT, "ContoFor"),
                 oStato = c(ordTDopo, "Stato");
    const size_t tAnno = c(movT, "Anno"), tNum = c(movT, "NumReg");
    const size_t rAnno = c(ordD, "Anno"), rNum = c(ordD, "NumRif"), rRig = c(ordD, "RigLiv"),
                 rArt = c(ordD, "Articolo"), rQtaEv = c(ordD, "QtaEvasa"), rStato = c(ordD, "StatoRiga"),
                 rFlag = c(ordD, "FlagStato"), rDoc = c(ordD, "DocUEva"), rData = c(ordD, "DataUEva");
    const size_t lAnno = c(ordV, "Anno"), lNum = c(ordV, "NumRif"), lRig = c(ordV, "RigLiv"), l1 = c(ordV, "Livello1"),
                 l2 = c(ordV, "Livello2"), lQtaEv = c(ordV, "QtaEvasa"), lStato = c(ordV, "StatoRiga"),
                 lFlag = c(ordV, "FlagStato");
    const size_t pQta = c(ordVPrima, "Qta"), pLire = c(ordVPrima, "ValLire"), pEuro = c(ordVPrima, "ValEuro");
    const size_t dAnno = c(movD, "Anno"), dNum = c(movD, "NumReg"), dRig = c(movD, "RigLiv"),
                 dArt = c(movD, "Articolo");
    const size_t vAnno = c(movV, "Anno"), vNum = c(movV, "NumReg"), vRig = c(movV, "RigLiv"),
                 v1 = c(movV, "Livello1"), v2 = c(movV, "Livello2"), vQta = c(movV, "QtaAggMag"),
                 vLire = c(movV, "ValLire"), vEuro = c(movV, "ValEuro");
    const size_t gData = c(progr, "DataUltCarico");

    const Valore *utente = m.costante(cl.testo("mario")), *ora = m.costante(cl.testo("2024-06-30 10:00:00"));
    const Valore *gestione = m.costante(cl.testo("6")), *varie = m.costante(cl.testo("Esec:1")),
                 *varieMov = m.costante(cl.testo("2024-1;Esec:1"));
    const Valore *tipoOrd = m.costante(cl.testo("A")), *tipoMov = m.costante(cl.testo("M")),
                 *nullo = m.costante(Valore()), *zero = m.costante(cl.numero(0));
    const auto stato = [&](const char *s) { return m.costante(cl.testo(s)); };
    const Valore *st0 = stato("0"), *st3 = stato("3"), *st4 = stato("4"), *stB = stato("B"), *stD = stato("D");
    const auto di = [](const RigaCopia &r, const std::vector<size_t> &colonne, std::vector<const Valore *> coda = {}) {
        std::vector<const Valore *> v;
        for (size_t col : colonne)
            v.push_back(&r[col]);
        v.insert(v.end(), coda.begin(), coda.end());
        return v;
    };
    const auto tutte = [](const RigaCopia &r) {
        std::vector<const Valore *> v;
        return std::vector<const Valore *>(puntatori(r, v));
    };
    const auto chiaviDi = [](const Tabella &t, const RigaCopia &r) {
        std::vector<const Valore *> v;
        for (int col : t.chiave)
            v.push_back(&r[size_t(col)]);
        return v;
    };
    // A row inserted the first time its key comes, its other columns written again after.
    const auto scriviRiga = [&](std::set<RigaCopia> &visti, const RigaCopia &k, const Tabella &t,
                                const RigaCopia &riga, int ins, int agg, const std::vector<size_t> &altre) {
        if (visti.insert(k).second)
            m.scrivi(ins, tutte(riga));
        else
            m.scrivi(agg, di(riga, altre, chiaviDi(t, riga)));
    };

    for (const auto &[k, o] : ordT.righe)
        m.scrivi(insLock, {tipoOrd, &o[oAnno], &o[oNum], utente, st0, ora, gestione, varie, nullo, zero, zero});

    for (const auto &[chiaveOrdine, o] : ordT.righe) {
        const RigaCopia k = chiaveDi(o, {int(oAnno), int(oNum)});
        const Valore *anno = &o[oAnno], *num = &o[oNum];
        const RigaCopia &primaRiga = *gruppo(righeMovPerOrdine, k, "movement line of an order").front();
        const RigaCopia &testa =
            *gruppo(movPerChiave, chiaveDi(primaRiga, {int(dAnno), int(dNum)}), "movement of an order").front();
        const Valore *annoMov = &testa[tAnno], *numMov = &testa[tNum];

        m.comando("BEGIN");
        m.scrivi(insTesta, tutte(testa));
        m.scrivi(insLock, {tipoMov, annoMov, numMov, utente, st0, ora, gestione, varie, tipoOrd, anno, num});
        m.scrivi(varieLock, {varieMov, tipoMov, annoMov, numMov});
        m.comando("COMMIT");

        const std::vector<const RigaCopia *> &righe = gruppo(righeOrd, k, "lines of an order");
        const std::vector<const RigaCopia *> &righeD =
            gruppo(righeMov, chiaveDi(testa, {int(tAnno), int(tNum)}), "lines of a movement");
        if (righe.size() != righeD.size())
            qFatal("the least run finds %zu movement lines for %zu order lines", righeD.size(), righe.size());
        m.comando("BEGIN");
        m.scrivi(segnaRighe, {st4, anno, num}, static_cast<long long>(righe.size()));
        m.scrivi(segnaLivelli, {st4, anno, num}, -1);
        m.comando("COMMIT");

        std::vector<std::pair<const RigaCopia *, const RigaCopia *>> livelliMov;  // each with its line
        for (size_t i = 0; i < righe.size(); ++i) {
            const RigaCopia &r = *righe[i], &d = *righeD[i];
            const std::vector<const Valore *> chiaveRiga{&r[rAnno], &r[rNum], &r[rRig]};
            m.leggi(rileggiRiga, chiaveRiga);
            m.comando("BEGIN");
            m.scrivi(insAppD, di(d, colAppD));
            m.scrivi(segnoRiga, {stB, &r[rAnno], &r[rNum], &r[rRig]});
            m.comando("COMMIT");
            const auto &livelli = gruppo(livOrd, chiaveDi(r, {int(rAnno), int(rNum), int(rRig)}), "levels of a line");
            const auto &livelliD = gruppo(livMov, chiaveDi(d, {int(dAnno), int(dNum), int(dRig)}), "movement levels");
            if (livelli.size() != livelliD.size())
                qFatal("the least run finds %zu movement levels for %zu order levels", livelliD.size(),
                       livelli.size());
            for (size_t j = 0; j < livelli.size(); ++j) {
                const RigaCopia &l = *livelli[j], &lm = *livelliD[j];
                livelliMov.emplace_back(&lm, &d);
                const RigaCopia &lp =
                    *gruppo(livOrdPrima, chiaveDi(l, {int(lAnno), int(lNum), int(lRig), int(l1), int(l2)}),
                            "level before the run")
                         .front();
                m.comando("BEGIN");
                m.scrivi(insAppV, di(lm, colAppV));
                m.leggi(rileggiLivello, {&r[rAnno], &r[rNum], &l[lRig], &l[l1], &l[l2]});
                m.scrivi(evadiLivello, {&l[lQtaEv], &l[lStato], stD, &r[rAnno], &r[rNum], &l[lRig], &l[l1], &l[l2]});
                const Valore *qta = m.costante(cl.opposto(lp[pQta]));
                m.scrivi(ordinato, {qta, qta, m.costante(cl.opposto(lp[pLire])), qta, m.costante(cl.opposto(lp[pEuro])),
                                    anno, &o[oMag], &r[rArt], &l[l1], &l[l2]});
                m.scrivi(sommaEvasa, {&lp[pQta], &r[rAnno], &r[rNum], &r[rRig]});
                const RigaCopia kFor{r[rArt], l[l1], l[l2], o[oGr], o[oMa], o[oCo]};
                scriviRiga(forVisti, kFor, artFor, *gruppo(forDopo, kFor, "supplier's article").front(), insFor, aggFor,
                           colFor);
                m.comando("COMMIT");
            }
            m.comando("BEGIN");
            m.leggi(rileggiRiga, chiaveRiga);
            m.scrivi(evadiRiga, {&r[rQtaEv], &r[rStato], &r[rAnno], &r[rNum], &r[rRig]});
            m.scrivi(qtaApp, di(d, colQtaApp, {&d[dAnno], &d[dNum], &d[dRig]}));
            m.scrivi(chiudiRiga, {&r[rFlag], &r[rDoc], &r[rData], &r[rAnno], &r[rNum], &r[rRig]});
            m.scrivi(segnoLivelli, {&(*livelli.front())[lFlag], &r[rAnno], &r[rNum], &r[rRig]},
                     static_cast<long long>(livelli.size()));
            m.comando("COMMIT");
        }

        m.scrivi(statoLock, {st3, tipoMov, annoMov, numMov});
        m.scrivi(statoLock, {stB, tipoMov, annoMov, numMov});
        m.scrivi(statoLock, {st3, tipoMov, annoMov, numMov});
        for (const auto &[lm, d] : livelliMov) {
            const RigaCopia kProgr{(*lm)[vAnno], o[oMag], (*d)[dArt], (*lm)[v1], (*lm)[v2]};
            const RigaCopia &g = *gruppo(progrDopo, kProgr, "stock progressive").front();
            const RigaCopia kCosti{(*lm)[vAnno], (*d)[dArt], (*lm)[v1], (*lm)[v2]};
            m.comando("BEGIN");
            m.scrivi(carico, {&(*lm)[vQta], &(*lm)[vLire], &(*lm)[vEuro], &g[gData], &(*lm)[vAnno], &o[oMag],
                              &(*d)[dArt], &(*lm)[v1], &(*lm)[v2]});
            scriviRiga(costiVisti, kCosti, costi, *gruppo(costiDopo, kCosti, "article's costs").front(), insCosti,
                       aggCosti, colCosti);
            m.scrivi(insMovV, tutte(*lm));
            m.scrivi(togliAppV, {&(*lm)[vAnno], &(*lm)[vNum], &(*lm)[vRig], &(*lm)[v1], &(*lm)[v2]});
            m.comando("COMMIT");
        }
        for (const RigaCopia *d : righeD) {
            m.comando("BEGIN");
            m.scrivi(insMovD, tutte(*d));
            m.scrivi(togliAppD, {&(*d)[dAnno], &(*d)[dNum], &(*d)[dRig]});
            m.comando("COMMIT");
        }
        m.scrivi(togliMatr, {annoMov, numMov}, -1);
        m.scrivi(togliRintr, {annoMov, numMov}, -1);
        for (const RigaCopia *d : righeD)
            m.scrivi(scarico, di(*d, colScarico, {&(*d)[dAnno], &(*d)[dNum], &(*d)[dRig]}));
        m.comando("BEGIN");
        m.scrivi(statoOrdine, {&(*gruppo(ordiniDopo, k, "order after the run").front())[oStato], anno, num});
        m.scrivi(togliLock, {tipoMov, annoMov, numMov});
        m.scrivi(togliLock, {tipoOrd, anno, num});
        m.comando("COMMIT");
    }
    return m;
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
    double minima = 0;               // the least run its prescribed steps allow (0: not built for the run)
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
    auto dbMinima = DatabaseProva::copiaDi(modello);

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
    if (!detto)
        std::printf("  rows the run changed: %ld inserted, %ld updated, %ld deleted; the peer leaves the same rows\n",
                    mod.inserite, mod.aggiornate, mod.cancellate);
    cl.reset();

    {
        auto clMin = cliente(*dbMinima);
        const CorsaMinima minima = p.corsa == Corsa::Acquisti
                                       ? corsaMinimaAcquisti(*clMin, prima, dopo)
                                       : corsaMinimaDdt(*clMin, prima, dopo, p.corsa == Corsa::Preventivi);
        if (m == Motore::Sqlite)
            clMin->comando("PRAGMA wal_checkpoint(TRUNCATE)");
        clMin->senzaAttesa();
        t.minima = minima.esegui(*clMin);
        const QString altra = differenza(dopo, leggiTutto(*clMin, schema));
        if (!altra.isEmpty())
            qFatal("the least run left other rows than the run: %s", qPrintable(altra));
        if (!detto)
            std::printf("  least run's statements, %s; it leaves the same rows\n",
                        qPrintable(minima.conteggi(p.ordini)));
    }
    detto = true;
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
    if (corse.front().minima <= 0)
        return;
    std::vector<double> suMinima, minimaSuPari;
    for (const Tempi &t : corse) {
        suMinima.push_back(t.corsa / t.minima);
        minimaSuPari.push_back(t.minima / t.pari);
    }
    std::printf("  least run through the prescribed steps  %.3f s  (%s, one transaction a line and a level)\n",
                med(&Tempi::minima), client);
    std::printf("  run / least run x%.2f\n", mediana(suMinima));
    std::printf("  least run / write floor x%.2f\n", mediana(minimaSuPari));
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
