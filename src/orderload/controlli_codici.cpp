// The code checks of header, detail and charge records and the level check. Each record's codes
// are looked up with one query: one branch per code, each branch limited to one row and tagged
// with its ordinal, so that the rows that come back tell which codes exist. A branch finds the
// company's own code either directly or through TabTrascod when the table is translated.
#include <QStringBuilder>
#include <functional>
#include <set>
#include <span>

#include "common/contesto.h"
#include "orderload/campi_riga.h"
#include "orderload/lettore_ordini.h"
#include "orderload/trascodifica.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "startup/frm_msg_com.h"

namespace {

// The columns every branch gives, under the same names, after its ordinal.
const QStringList kColonne{QStringLiteral("Codice"), QStringLiteral("Mastro"), QStringLiteral("Conto"),
                           QStringLiteral("Tipo"), QStringLiteral("RagOrd")};

// The look-up of one code: a query giving at most one row of the columns above, whose "?"
// take the values in order.
struct Ricerca {
    QString sql;
    QStringList valori;
};

// A code looked up in `tabella` (`selezione` is "SELECT <columns> FROM <tabella>"): the row
// whose `colonna` is the code, or, when the table is translated, first the row whose
// `collegamento` joins the TabTrascod row of the external code. Written as two plain
// look-ups, each of which the database answers from an index (a condition joining the two
// with OR made it read the whole table for every record).
QString TestoCodice(const QString &selezione, const QString &colonna, const QString &collegamento, bool tradotta)
{
    const QString diretta = selezione % QLatin1String(" WHERE ") % colonna % QLatin1String(" = ?");
    if (!tradotta)
        return diretta;
    return selezione % QLatin1String(" INNER JOIN TabTrascod ON ") % collegamento %
           QLatin1String(" WHERE TabTrascod.CodExt = ? AND TabTrascod.Tabella = ? UNION ALL ") % diretta;
}
// The values of TestoCodice's "?".
QStringList ValoriCodice(const QString &nomeTrasc, const QString &codice, bool tradotta)
{
    return tradotta ? QStringList{codice, nomeTrasc, codice} : QStringList{codice};
}

// The branches of one record's query, in building order; each is tagged with the code it
// looks up (0: the placeholder, which looks nothing up).
class Interrogazione {
public:
    explicit Interrogazione(const LettoreOrdini &l) : m_lettore(l) {}

    bool vuota() const { return m_rami.empty(); }
    void aggiungi(int tag, Ricerca r) { m_rami.push_back({tag, std::move(r)}); }
    // A code of a table: "SELECT <colonna> AS Codice, 'x1' AS Mastro, ... FROM <tabella>", found
    // through TabTrascod when the table is translated, else by the code itself.
    void aggiungiCodice(int tag, const char *colonna, const char *tabella, const QString &nomeTrasc,
                        const QString &codice, bool tradotta)
    {
        const QString &sql = m_lettore.TestoRicerca(colonna, tradotta, [&] {
            const QLatin1String c(colonna);
            return TestoCodice(QLatin1String("SELECT ") % c %
                                   QLatin1String(" AS Codice, 'x1' AS Mastro, 'x2' AS Conto, 'x3' AS Tipo, "
                                                 "'x4' AS RagOrd FROM ") %
                                   QLatin1String(tabella),
                               c, c % QLatin1String(" = TabTrascod.CodInt1"), tradotta);
        });
        aggiungi(tag, {sql, ValoriCodice(nomeTrasc, codice, tradotta)});
    }

    // Hands each code found to `scrivi` with its branch's tag, in building order, and answers
    // the tags of the branches that found nothing, in the same order. The codes the reader has
    // not met yet in this file are looked up with one query: one branch each, limited to one
    // row and tagged with its ordinal, so that the rows that come back tell which exist.
    std::vector<int> esegui(const std::function<void(int tag, const RigaLetta &)> &scrivi)
    {
        // The answers kept are pointed at until the new ones are added, at the end.
        std::vector<QString> chiavi(m_rami.size());
        std::vector<const RigaLetta *> lettePrima(m_rami.size(), nullptr);
        std::vector<size_t> daLeggere;
        for (size_t i = 0; i < m_rami.size(); ++i) {
            if (m_rami[i].tag <= 0)
                continue;
            chiavi[i] = LettoreOrdini::ChiaveCodice(m_rami[i].ricerca.sql, m_rami[i].ricerca.valori);
            lettePrima[i] = m_lettore.CodiceLetto(chiavi[i]);
            if (!lettePrima[i])
                daLeggere.push_back(i);
        }
        std::vector<RigaLetta> lette(daLeggere.size());
        if (!daLeggere.empty())
            leggi(daLeggere, lette);
        std::vector<int> mancanti;
        size_t n = 0;
        for (size_t i = 0; i < m_rami.size(); ++i) {
            if (m_rami[i].tag <= 0)
                continue;
            const bool nuova = n < daLeggere.size() && daLeggere[n] == i;
            const RigaLetta &r = nuova ? lette[n++] : *lettePrima[i];
            if (r.trovata)
                scrivi(m_rami[i].tag, r);
            else
                mancanti.push_back(m_rami[i].tag);
        }
        for (size_t k = 0; k < daLeggere.size(); ++k)
            m_lettore.RicordaCodice(chiavi[daLeggere[k]], lette[k]);
        return mancanti;
    }

private:
    // The branches `quali`, in one query: the row of each, or none, into `lette`.
    void leggi(const std::vector<size_t> &quali, std::vector<RigaLetta> &lette) const
    {
        const QString conn = m_lettore.nomeConn();
        QString sql;
        QStringList valori;
        for (size_t n = 0; n < quali.size(); ++n) {
            const Ricerca &r = m_rami[quali[n]].ricerca;
            if (n > 0)
                sql += QStringLiteral(" UNION ALL ");
            const QString alias = QStringLiteral("r") + QString::number(n + 1);
            sql += QStringLiteral("SELECT ") + QString::number(n + 1) + QStringLiteral(" AS Ordinale, ") + alias +
                   QStringLiteral(".* FROM (") + DbConn.SqlPrimaRiga(conn, r.sql) + QStringLiteral(") ") + alias;
            valori += r.valori;
        }
        sql += QStringLiteral(" ORDER BY 1");
        scDbRs rs;
        const QString k = ApriLettura(rs, conn, sql, valori);
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            const int ordinale = UtilLib.ValInt(rs.LeggiCampo(k, QStringLiteral("Ordinale")));
            if (ordinale < 1 || ordinale > int(lette.size()) || lette[size_t(ordinale - 1)].trovata)
                continue;
            RigaLetta &r = lette[size_t(ordinale - 1)];
            r.trovata = true;
            for (const QString &c : kColonne)
                r.valori.push_back(Variant(rs.LeggiCampo(k, c).text()));
        }
        rs.ChiudiRs(k);
    }

    struct Ramo {
        int tag;
        Ricerca ricerca;
    };
    const LettoreOrdini &m_lettore;
    std::vector<Ramo> m_rami;
};

// The columns of a row found, by name.
enum ColonnaRiga { ColCodice = 0, ColMastro = 1, ColConto = 2, ColTipo = 3, ColRagOrd = 4 };

// The branch of an account: the whole key when the record gives the group, else the external
// code through TabTrascod (when accounts are translated) or PianoConti.CodTrascodifica.
Ricerca RamoConto(const LettoreOrdini &l, const QString &gruppo, const QString &mastro, const QString &conto,
                  const QString *tipo, bool tradotta)
{
    static const char forma = 0;
    const QString selezione = QStringLiteral(
        "SELECT PianoConti.Gruppo AS Codice, PianoConti.Mastro AS Mastro, PianoConti.Conto AS Conto, "
        "PianoConti.Tipo AS Tipo, PianoConti.RagOrd AS RagOrd FROM PianoConti");
    if (!UtilLib.ValVuoto(Variant(gruppo))) {
        Ricerca r{l.TestoRicerca(&forma, tipo ? 2 : 3,
                                 [&] {
                                     QString t = selezione % QLatin1String(" WHERE PianoConti.Gruppo = ? AND "
                                                                           "PianoConti.Mastro = ? AND PianoConti.Conto = ?");
                                     if (tipo)
                                         t += QLatin1String(" AND PianoConti.Tipo = ?");
                                     return t;
                                 }),
                  {gruppo, mastro, conto}};
        if (tipo)
            r.valori << *tipo;
        return r;
    }
    return {l.TestoRicerca(&forma, tradotta, [&] {
                return TestoCodice(selezione, QStringLiteral("PianoConti.CodTrascodifica"),
                                   QStringLiteral("PianoConti.Conto = TabTrascod.CodInt3 AND PianoConti.Mastro = "
                                                  "TabTrascod.CodInt2 AND PianoConti.Gruppo = TabTrascod.CodInt1"),
                                   tradotta);
            }),
            ValoriCodice(QStringLiteral("PianoConti"), conto, tradotta)};
}

// One message per missing code; false when any was missing.
bool Segnala(const std::vector<int> &mancanti, const std::vector<VoceCodice> &voci,
             const std::function<QString(int tag)> &codiceVuoto = {})
{
    for (int tag : mancanti) {
        const VoceCodice &voce = voci.at(size_t(tag));
        QString codice = voce.codice;
        if (UtilLib.ValVuoto(Variant(codice)) && codiceVuoto)
            codice = codiceVuoto(tag);
        msgCom(QStringLiteral("Errore: il codice ") + TestoPerMessaggio(codice) + QStringLiteral(" non esiste nella tabella ") +
                   voce.tabella + QStringLiteral(" del Database: Il file non può essere caricato"),
               QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
               Variant::missing(), 1, Variant::missing(), false);
    }
    return mancanti.empty();
}

struct CodiceTabella {
    int tag;
    int campo;
    const char *nomeTrasc;  // the table in the translation list and in TabTrascod.Tabella
    const char *tabella;
    const char *colonna;
};

bool Vuoto(const DatiRecordOrd &d, int campo) { return d.vuoto(campo); }

// A branch for each code of the list that the record gives, when its table is translated or
// the pass is the check pass.
void AggiungiCodici(Interrogazione &q, std::span<const CodiceTabella> codici, const DatiRecordOrd &d,
                    bool pbContrVal, const LettoreOrdini &l)
{
    for (const CodiceTabella &c : codici) {
        const bool tradotta = l.TraduzioneAttiva(QLatin1String(c.nomeTrasc));
        if (!Vuoto(d, c.campo) && (tradotta || pbContrVal))
            q.aggiungiCodice(c.tag, c.colonna, c.tabella, QLatin1String(c.nomeTrasc), d.testo(c.campo), tradotta);
    }
}

// The company's own code in place of the record's, for a translated table.
void ScriviCodice(std::span<const CodiceTabella> codici, int tag, const QString &codice, DatiRecordOrd &d,
                  const LettoreOrdini &l)
{
    for (const CodiceTabella &c : codici)
        if (c.tag == tag && l.TraduzioneAttiva(QLatin1String(c.nomeTrasc)))
            d[c.campo] = Variant(codice);
}

}  // namespace

bool LettoreOrdini::ContrCodTestata(DatiRecordOrd &d, bool pbContrVal)
{
    try {
        Interrogazione q(*this);
        const bool contoDato = !Vuoto(d, CampoT::GruppoCli) || !Vuoto(d, CampoT::MastroCli) ||
                               !Vuoto(d, CampoT::ContoCli) || !Vuoto(d, CampoT::Tipo);
        if (contoDato && (TraduzioneAttiva(QStringLiteral("PianoConti")) || Vuoto(d, CampoT::RagOrd) ||
                          Vuoto(d, CampoT::GruppoCli) || pbContrVal)) {
            const QString tipo = d.testo(CampoT::Tipo);
            q.aggiungi(2, RamoConto(*this, d.testo(CampoT::GruppoCli), d.testo(CampoT::MastroCli), d.testo(CampoT::ContoCli),
                                    &tipo, TraduzioneAttiva(QStringLiteral("PianoConti"))));
        }
        const bool docTradotto = TraduzioneAttiva(QStringLiteral("FattDocumenti"));
        if (!Vuoto(d, CampoT::Fattdocumento) && (docTradotto || Vuoto(d, CampoT::PrezzoOrd) || pbContrVal)) {
            static const char forma = 0;
            q.aggiungi(1, {TestoRicerca(&forma, docTradotto,
                                        [&] {
                                            return TestoCodice(
                                                QStringLiteral("SELECT FattDocumenti.FattDocumento AS Codice, "
                                                               "FattDocumenti.PrezzoDDT AS Mastro, 'x2' AS Conto, "
                                                               "'x3' AS Tipo, 'x4' AS RagOrd FROM FattDocumenti"),
                                                QStringLiteral("FattDocumenti.FattDocumento"),
                                                QStringLiteral("FattDocumenti.FattDocumento = TabTrascod.CodInt1"),
                                                docTradotto);
                                        }),
                           ValoriCodice(QStringLiteral("FattDocumenti"), d.testo(CampoT::Fattdocumento), docTradotto)});
        }
        static const CodiceTabella codici[] = {
            {3, CampoT::Iva, "Tabiva", "Tabiva", "Tabiva.Iva"},
            {4, CampoT::Listino, "Listini", "Listini", "Listini.Listino"},
            {5, CampoT::Moneta, "Monete", "Monete", "Monete.Moneta"},
            {6, CampoT::Pagamento, "Pagamenti", "Pagamenti", "Pagamenti.Pagamento"},
            {7, CampoT::Banca, "Banche", "Banche", "Banche.Banca"},
            {8, CampoT::MagazzProv, "Magazzini", "Magazzini", "Magazzini.Magazzino"},
            {9, CampoT::Agente1, "Agenti", "Agenti", "Agenti.Agente"},
            {10, CampoT::Agente2, "Agenti", "Agenti", "Agenti.Agente"},
            {12, CampoT::Resa, "Rese", "Rese", "Rese.Resa"},
            {13, CampoT::Trasporto, "Trasporti", "Trasporti", "Trasporti.Trasporto"},
            {14, CampoT::Vettore, "Vettori", "Vettori", "Vettori.Vettore"},
            {15, CampoT::Lingua, "Lingue", "Lingue", "Lingue.Lingua"},
            {16, CampoT::CentroDiCosto, "CentriDiCosto", "CentriDiCosto", "CentriDiCosto.CentroDiCosto"},
        };
        AggiungiCodici(q, codici, d, pbContrVal, *this);
        const std::vector<int> mancanti = q.esegui([&](int tag, const RigaLetta &r) {
            if (tag == 1) {
                if (docTradotto)
                    d[CampoT::Fattdocumento] = Variant(r.testo(ColCodice));
                if (Vuoto(d, CampoT::PrezzoOrd))
                    d[CampoT::PrezzoOrd] = Variant(r.testo(ColMastro));
            } else if (tag == 2) {
                if (Vuoto(d, CampoT::GruppoCli)) {
                    d[CampoT::GruppoCli] = Variant(r.testo(ColCodice));
                    d[CampoT::MastroCli] = Variant(r.testo(ColMastro));
                    d[CampoT::ContoCli] = Variant(r.testo(ColConto));
                    d[CampoT::Tipo] = Variant(r.testo(ColTipo));
                }
                if (Vuoto(d, CampoT::RagOrd))
                    d[CampoT::RagOrd] = Variant(r.testo(ColRagOrd));
            } else {
                ScriviCodice(codici, tag, r.testo(ColCodice), d, *this);
            }
        });
        // An account given only by its kind has no code text of its own: the message names the
        // kind, so that a missing customer is never passed over in silence.
        return Segnala(mancanti, TabCodTestata, [&](int) {
            return QStringLiteral("(Tipo ") + d.testo(CampoT::Tipo) + QStringLiteral(")");
        });
    } catch (...) {
        MsgErrfrm();
        return false;
    }
}

bool LettoreOrdini::ContrCodDettaglio(DatiRecordOrd &d, bool pbContrVal)
{
    // The level lines that follow are judged by this line's article only: a line without an
    // article, or whose article is missing, leaves no level groups behind.
    d.LivGruppo1.clear();
    d.LivGruppo2.clear();
    try {
        Interrogazione q(*this);
        const bool contiTradotti = TraduzioneAttiva(QStringLiteral("PianoConti"));
        const bool contoDato =
            !Vuoto(d, CampoD::GruppoVen) || !Vuoto(d, CampoD::MastroVen) || !Vuoto(d, CampoD::ContoVen);
        if (contoDato && (contiTradotti || Vuoto(d, CampoD::GruppoVen) || pbContrVal)) {
            q.aggiungi(2, RamoConto(*this, d.testo(CampoD::GruppoVen), d.testo(CampoD::MastroVen), d.testo(CampoD::ContoVen),
                                    nullptr, contiTradotti));
        }
        const bool artTradotti = TraduzioneAttiva(QStringLiteral("Articoli"));
        if (!Vuoto(d, CampoD::Articolo) && (artTradotti || pbContrVal || Vuoto(d, CampoD::GruppoVen))) {
            static const char forma = 0;
            q.aggiungi(1, {TestoRicerca(&forma, artTradotti,
                                        [&] {
                                            const QString selezione =
                                                QStringLiteral("SELECT Articoli.Articolo AS Codice, Articoli.LivGruppo1 "
                                                               "AS Mastro, Articoli.LivGruppo2 AS Conto, %1 AS Tipo, "
                                                               "'x4' AS RagOrd FROM Articoli")
                                                    .arg(DbConn.SqlConcatena(
                                                        nomeConn(), {QStringLiteral("Articoli.GruppoMerVen"),
                                                                     QStringLiteral("Articoli.MastroMerVen"),
                                                                     QStringLiteral("Articoli.ContoMerVen")}));
                                            return TestoCodice(selezione, QStringLiteral("Articoli.Articolo"),
                                                               QStringLiteral("Articoli.Articolo = TabTrascod.CodInt1"),
                                                               artTradotti);
                                        }),
                           ValoriCodice(QStringLiteral("Articoli"), d.testo(CampoD::Articolo), artTradotti)});
        }
        static const CodiceTabella codici[] = {
            {3, CampoD::Iva, "Tabiva", "Tabiva", "Tabiva.Iva"},
            {4, CampoD::UM, "ArtUnitaMisura", "ArtUnitaMisura", "ArtUnitaMisura.ArtUM"},
            {5, CampoD::CentroDiCosto, "CentriDiCosto", "CentriDiCosto", "CentriDiCosto.CentroDiCosto"},
        };
        AggiungiCodici(q, codici, d, pbContrVal, *this);
        const std::vector<int> mancanti = q.esegui([&](int tag, const RigaLetta &r) {
            if (tag == 2) {
                if (Vuoto(d, CampoD::GruppoVen)) {
                    d[CampoD::GruppoVen] = Variant(r.testo(ColCodice));
                    d[CampoD::MastroVen] = Variant(r.testo(ColMastro));
                    d[CampoD::ContoVen] = Variant(r.testo(ColConto));
                }
            } else if (tag == 1) {
                if (artTradotti)
                    d[CampoD::Articolo] = Variant(r.testo(ColCodice));
                d.LivGruppo1 = r.testo(ColMastro);
                d.LivGruppo2 = r.testo(ColConto);
                if (Vuoto(d, CampoD::GruppoVen)) {
                    const QString conto = r.testo(ColTipo);
                    if (UtilLib.ValVuoto(Variant(conto))) {
                        ContoVenditaDitta(d);
                    } else {
                        d[CampoD::GruppoVen] = Variant(conto.left(2));
                        d[CampoD::MastroVen] = Variant(conto.mid(2, 2));
                        d[CampoD::ContoVen] = Variant(conto.mid(4));
                    }
                }
            } else {
                ScriviCodice(codici, tag, r.testo(ColCodice), d, *this);
            }
        });
        return Segnala(mancanti, TabCodDettaglio);
    } catch (...) {
        MsgErrfrm();
        return false;
    }
}

bool LettoreOrdini::ContrCodSpesa(DatiRecordOrd &d, bool pbContrVal)
{
    try {
        Interrogazione q(*this);
        static const CodiceTabella codici[] = {
            {1, CampoS::Spesa, "Spese", "Spese", "Spese.Spesa"},
            {2, CampoS::Iva, "Tabiva", "Tabiva", "Tabiva.Iva"},
        };
        AggiungiCodici(q, codici, d, pbContrVal, *this);
        if (q.vuota())
            return true;
        const std::vector<int> mancanti = q.esegui([&](int tag, const RigaLetta &r) {
            ScriviCodice(codici, tag, r.testo(ColCodice), d, *this);
        });
        return Segnala(mancanti, TabCodSpesa);
    } catch (...) {
        MsgErrfrm();
        return false;
    }
}

bool LettoreOrdini::VerifLivello(const QString &psLivello1, const QString &pslivello2, bool pbContrVal)
{
    if (!pbContrVal)
        return true;
    try {
        // Each level is looked up on its own, so that one level found twice cannot stand in
        // for the other.
        auto esiste = [&](const QString &gruppo, const QString &livello) {
            return PrimaRigaRicordata(
                       QStringLiteral("SELECT LivComp.Livello FROM LivComp WHERE LivComp.LivGruppo = ? AND "
                                      "LivComp.Livello = ?"),
                       {gruppo, livello}, {QStringLiteral("Livello")})
                .trovata;
        };
        bool ok = esiste(DatiDettaglio.LivGruppo1, psLivello1);
        if (ok && !UtilLib.ValVuoto(Variant(DatiDettaglio.LivGruppo2)))
            ok = esiste(DatiDettaglio.LivGruppo2, pslivello2);
        if (!ok)
            msgCom(QStringLiteral("Livello ") + TestoPerMessaggio(psLivello1) + QStringLiteral("-") +
                       TestoPerMessaggio(pslivello2) +
                       QStringLiteral(" inesistente"),
                   QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
                   Variant::missing(), 1, Variant::missing(), false);
        return ok;
    } catch (...) {
        MsgErrfrm();
        return false;
    }
}
