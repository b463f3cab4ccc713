// The code checks of header, detail and charge records and the level check. Each record's codes
// are looked up with one query: one branch per code, each branch limited to one row and tagged
// with its ordinal, so that the rows that come back tell which codes exist. A branch finds the
// company's own code either directly or through TabTrascod when the table is translated.
#include <functional>
#include <set>
#include <span>

#include "common/contesto.h"
#include "orderload/lettore_ordini.h"
#include "orderload/trascodifica.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "startup/frm_msg_com.h"

namespace {

QString v(const QString &testo) { return UtilLib.SqlVal(Variant(testo), 8); }

// One row of the union: the columns every branch gives under the same names.
struct RigaUnione {
    int ordinale = 0;
    QString codice, mastro, conto, tipo, ragOrd;
};

// The branches of one record's query, in building order.
class Interrogazione {
public:
    explicit Interrogazione(QString nomeConn) : m_conn(std::move(nomeConn)) {}

    int prossimoOrdinale() const { return int(m_rami.size()) + 1; }
    // `tag` 0: the placeholder, which fixes the columns and reports nothing.
    void aggiungi(int tag, const QString &select) { m_rami.push_back({tag, select}); }
    // "SELECT n AS Ordinale, <codice> AS Codice, 'x1' AS Mastro, ... FROM <tabella>" and the
    // condition: through TabTrascod when the table is translated, else the code itself.
    void aggiungiCodice(int tag, const QString &colonna, const QString &tabella, const QString &nomeTrasc,
                        const QString &codice, bool tradotta)
    {
        QString s = QStringLiteral("SELECT %1 AS Ordinale, %2 AS Codice, 'x1' AS Mastro, 'x2' AS Conto, 'x3' AS Tipo, "
                                   "'x4' AS RagOrd FROM %3")
                        .arg(prossimoOrdinale())
                        .arg(colonna, tabella);
        s += CondizioneCodice(colonna, nomeTrasc, codice, tradotta);
        aggiungi(tag, s);
    }
    static QString CondizioneCodice(const QString &colonna, const QString &nomeTrasc, const QString &codice,
                                    bool tradotta)
    {
        if (!tradotta)
            return QStringLiteral(" WHERE ") + colonna + QStringLiteral(" = ") + v(codice);
        return QStringLiteral(" LEFT JOIN TabTrascod ON ") + colonna + QStringLiteral(" = TabTrascod.CodInt1") +
               QStringLiteral(" WHERE (TabTrascod.CodExt = ") + v(codice) + QStringLiteral(" AND TabTrascod.Tabella = ") +
               v(nomeTrasc) + QStringLiteral(") OR ") + colonna + QStringLiteral(" = ") + v(codice);
    }

    // Runs the query, hands each row to `scrivi` with its branch's tag, and answers the tags
    // of the built branches that found nothing, in ordinal order.
    std::vector<int> esegui(const std::function<void(int tag, const RigaUnione &)> &scrivi)
    {
        QString sql;
        for (size_t i = 0; i < m_rami.size(); ++i) {
            if (i > 0)
                sql += QStringLiteral(" UNION ALL ");
            sql += QStringLiteral("SELECT * FROM (") + DbConn.SqlPrimaRiga(m_conn, m_rami[i].select) +
                   QStringLiteral(") r") + QString::number(i + 1);
        }
        sql += QStringLiteral(" ORDER BY 1");
        std::vector<RigaUnione> righe;
        {
            scDbRs rs;
            const QString k = rs.ApriRs(DbConn, m_conn, QString(), sql, false, int32_t(TipoRs::SolaLettura));
            for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
                RigaUnione r;
                r.ordinale = UtilLib.ValInt(rs.LeggiCampo(k, QStringLiteral("Ordinale")));
                r.codice = rs.LeggiCampo(k, QStringLiteral("Codice")).text();
                r.mastro = rs.LeggiCampo(k, QStringLiteral("Mastro")).text();
                r.conto = rs.LeggiCampo(k, QStringLiteral("Conto")).text();
                r.tipo = rs.LeggiCampo(k, QStringLiteral("Tipo")).text();
                r.ragOrd = rs.LeggiCampo(k, QStringLiteral("RagOrd")).text();
                righe.push_back(r);
            }
            rs.ChiudiRs(k);
        }
        std::set<int> trovati;
        for (const RigaUnione &r : righe) {
            if (r.ordinale < 1 || r.ordinale > int(m_rami.size()) || !trovati.insert(r.ordinale).second)
                continue;
            const int tag = m_rami[size_t(r.ordinale - 1)].tag;
            if (tag > 0)
                scrivi(tag, r);
        }
        std::vector<int> mancanti;
        for (size_t i = 0; i < m_rami.size(); ++i)
            if (m_rami[i].tag > 0 && !trovati.count(int(i + 1)))
                mancanti.push_back(m_rami[i].tag);
        return mancanti;
    }

private:
    struct Ramo {
        int tag;
        QString select;
    };
    QString m_conn;
    std::vector<Ramo> m_rami;
};

// The branch of an account: the whole key when the record gives the group, else the external
// code through TabTrascod (when accounts are translated) or PianoConti.CodTrascodifica.
QString RamoConto(const QString &gruppo, const QString &mastro, const QString &conto, const QString *tipo,
                  bool tradotta)
{
    QString s = QStringLiteral("SELECT 1 AS Ordinale, PianoConti.Gruppo AS Codice, PianoConti.Mastro AS Mastro, "
                               "PianoConti.Conto AS Conto, PianoConti.Tipo AS Tipo, PianoConti.RagOrd AS RagOrd "
                               "FROM PianoConti");
    if (!UtilLib.ValVuoto(Variant(gruppo))) {
        s += QStringLiteral(" WHERE PianoConti.Gruppo = ") + v(gruppo) + QStringLiteral(" AND PianoConti.Mastro = ") +
             v(mastro) + QStringLiteral(" AND PianoConti.Conto = ") + v(conto);
        if (tipo)
            s += QStringLiteral(" AND PianoConti.Tipo = ") + v(*tipo);
    } else if (tradotta) {
        s += QStringLiteral(" LEFT JOIN TabTrascod ON PianoConti.Conto = TabTrascod.CodInt3"
                            " AND PianoConti.Mastro = TabTrascod.CodInt2 AND PianoConti.Gruppo = TabTrascod.CodInt1"
                            " WHERE (TabTrascod.CodExt = ") +
             v(conto) + QStringLiteral(" AND TabTrascod.Tabella = ") + v(QStringLiteral("PianoConti")) +
             QStringLiteral(") OR PianoConti.CodTrascodifica = ") + v(conto);
    } else {
        s += QStringLiteral(" WHERE PianoConti.CodTrascodifica = ") + v(conto);
    }
    return s;
}

const QString kSegnaposto = QStringLiteral(
    "SELECT 1 AS Ordinale, 'xc' AS Codice, 'x1' AS Mastro, 'x2' AS Conto, 'x3' AS Tipo, 'x4' AS RagOrd");

// One message per missing code; false when any was missing.
bool Segnala(const std::vector<int> &mancanti, const std::vector<VoceCodice> &voci,
             const std::function<QString(int tag)> &codiceVuoto = {})
{
    for (int tag : mancanti) {
        const VoceCodice &voce = voci.at(size_t(tag));
        QString codice = voce.codice;
        if (UtilLib.ValVuoto(Variant(codice)) && codiceVuoto)
            codice = codiceVuoto(tag);
        msgCom(QStringLiteral("Errore: il codice ") + codice + QStringLiteral(" non esiste nella tabella ") +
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
            q.aggiungiCodice(c.tag, QLatin1String(c.colonna), QLatin1String(c.tabella), QLatin1String(c.nomeTrasc),
                             d.testo(c.campo), tradotta);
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
        Interrogazione q(nomeConn());
        const bool contoDato = !Vuoto(d, CampoT::GruppoCli) || !Vuoto(d, CampoT::MastroCli) ||
                               !Vuoto(d, CampoT::ContoCli) || !Vuoto(d, CampoT::Tipo);
        if (contoDato && (TraduzioneAttiva(QStringLiteral("PianoConti")) || Vuoto(d, CampoT::RagOrd) ||
                          Vuoto(d, CampoT::GruppoCli) || pbContrVal)) {
            const QString tipo = d.testo(CampoT::Tipo);
            q.aggiungi(2, RamoConto(d.testo(CampoT::GruppoCli), d.testo(CampoT::MastroCli), d.testo(CampoT::ContoCli),
                                    &tipo, TraduzioneAttiva(QStringLiteral("PianoConti"))));
        } else {
            q.aggiungi(0, kSegnaposto);
        }
        const bool docTradotto = TraduzioneAttiva(QStringLiteral("FattDocumenti"));
        if (!Vuoto(d, CampoT::Fattdocumento) && (docTradotto || Vuoto(d, CampoT::PrezzoOrd) || pbContrVal)) {
            QString s = QStringLiteral("SELECT %1 AS Ordinale, FattDocumenti.FattDocumento AS Codice, "
                                       "FattDocumenti.PrezzoDDT AS Mastro, 'x2' AS Conto, 'x3' AS Tipo, "
                                       "'x4' AS RagOrd FROM FattDocumenti")
                            .arg(q.prossimoOrdinale());
            s += Interrogazione::CondizioneCodice(QStringLiteral("FattDocumenti.FattDocumento"),
                                                  QStringLiteral("FattDocumenti"), d.testo(CampoT::Fattdocumento),
                                                  docTradotto);
            q.aggiungi(1, s);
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
        const std::vector<int> mancanti = q.esegui([&](int tag, const RigaUnione &r) {
            if (tag == 1) {
                if (docTradotto)
                    d[CampoT::Fattdocumento] = Variant(r.codice);
                if (Vuoto(d, CampoT::PrezzoOrd))
                    d[CampoT::PrezzoOrd] = Variant(r.mastro);
            } else if (tag == 2) {
                if (Vuoto(d, CampoT::GruppoCli)) {
                    d[CampoT::GruppoCli] = Variant(r.codice);
                    d[CampoT::MastroCli] = Variant(r.mastro);
                    d[CampoT::ContoCli] = Variant(r.conto);
                    d[CampoT::Tipo] = Variant(r.tipo);
                }
                if (Vuoto(d, CampoT::RagOrd))
                    d[CampoT::RagOrd] = Variant(r.ragOrd);
            } else {
                ScriviCodice(codici, tag, r.codice, d, *this);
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
        Interrogazione q(nomeConn());
        const bool contiTradotti = TraduzioneAttiva(QStringLiteral("PianoConti"));
        const bool contoDato =
            !Vuoto(d, CampoD::GruppoVen) || !Vuoto(d, CampoD::MastroVen) || !Vuoto(d, CampoD::ContoVen);
        if (contoDato && (contiTradotti || Vuoto(d, CampoD::GruppoVen) || pbContrVal)) {
            q.aggiungi(2, RamoConto(d.testo(CampoD::GruppoVen), d.testo(CampoD::MastroVen), d.testo(CampoD::ContoVen),
                                    nullptr, contiTradotti));
        } else {
            q.aggiungi(0, kSegnaposto);
        }
        const bool artTradotti = TraduzioneAttiva(QStringLiteral("Articoli"));
        if (!Vuoto(d, CampoD::Articolo) && (artTradotti || pbContrVal || Vuoto(d, CampoD::GruppoVen))) {
            QString s = QStringLiteral("SELECT %1 AS Ordinale, Articoli.Articolo AS Codice, Articoli.LivGruppo1 AS "
                                       "Mastro, Articoli.LivGruppo2 AS Conto, %2 AS Tipo, 'x4' AS RagOrd FROM Articoli")
                            .arg(q.prossimoOrdinale())
                            .arg(DbConn.SqlConcatena(nomeConn(), {QStringLiteral("Articoli.GruppoMerVen"),
                                                                  QStringLiteral("Articoli.MastroMerVen"),
                                                                  QStringLiteral("Articoli.ContoMerVen")}));
            s += Interrogazione::CondizioneCodice(QStringLiteral("Articoli.Articolo"), QStringLiteral("Articoli"),
                                                  d.testo(CampoD::Articolo), artTradotti);
            q.aggiungi(1, s);
        }
        static const CodiceTabella codici[] = {
            {3, CampoD::Iva, "Tabiva", "Tabiva", "Tabiva.Iva"},
            {4, CampoD::UM, "ArtUnitaMisura", "ArtUnitaMisura", "ArtUnitaMisura.ArtUM"},
            {5, CampoD::CentroDiCosto, "CentriDiCosto", "CentriDiCosto", "CentriDiCosto.CentroDiCosto"},
        };
        AggiungiCodici(q, codici, d, pbContrVal, *this);
        const std::vector<int> mancanti = q.esegui([&](int tag, const RigaUnione &r) {
            if (tag == 2) {
                if (Vuoto(d, CampoD::GruppoVen)) {
                    d[CampoD::GruppoVen] = Variant(r.codice);
                    d[CampoD::MastroVen] = Variant(r.mastro);
                    d[CampoD::ContoVen] = Variant(r.conto);
                }
            } else if (tag == 1) {
                if (artTradotti)
                    d[CampoD::Articolo] = Variant(r.codice);
                d.LivGruppo1 = r.mastro;
                d.LivGruppo2 = r.conto;
                if (Vuoto(d, CampoD::GruppoVen)) {
                    if (UtilLib.ValVuoto(Variant(r.tipo))) {
                        ContoVenditaDitta(d);
                    } else {
                        d[CampoD::GruppoVen] = Variant(r.tipo.left(2));
                        d[CampoD::MastroVen] = Variant(r.tipo.mid(2, 2));
                        d[CampoD::ContoVen] = Variant(r.tipo.mid(4));
                    }
                }
            } else {
                ScriviCodice(codici, tag, r.codice, d, *this);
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
        Interrogazione q(nomeConn());
        static const CodiceTabella codici[] = {
            {1, CampoS::Spesa, "Spese", "Spese", "Spese.Spesa"},
            {2, CampoS::Iva, "Tabiva", "Tabiva", "Tabiva.Iva"},
        };
        AggiungiCodici(q, codici, d, pbContrVal, *this);
        if (q.prossimoOrdinale() == 1)
            return true;
        const std::vector<int> mancanti = q.esegui([&](int tag, const RigaUnione &r) {
            ScriviCodice(codici, tag, r.codice, d, *this);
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
            return PrimaRiga(nomeConn(),
                             QStringLiteral("SELECT LivComp.Livello FROM LivComp WHERE LivComp.LivGruppo = ") +
                                 v(gruppo) + QStringLiteral(" AND LivComp.Livello = ") + v(livello),
                             {QStringLiteral("Livello")})
                .trovata;
        };
        bool ok = esiste(DatiDettaglio.LivGruppo1, psLivello1);
        if (ok && !UtilLib.ValVuoto(Variant(DatiDettaglio.LivGruppo2)))
            ok = esiste(DatiDettaglio.LivGruppo2, pslivello2);
        if (!ok)
            msgCom(QStringLiteral("Livello ") + psLivello1 + QStringLiteral("-") + pslivello2 +
                       QStringLiteral(" inesistente"),
                   QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
                   Variant::missing(), 1, Variant::missing(), false);
        return ok;
    } catch (...) {
        MsgErrfrm();
        return false;
    }
}
