#include "maintenance/ricalc_ordinato.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

#include "common/articoli.h"
#include "common/contesto.h"
#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "maintenance/posta_riga.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "startup/frm_msg_com.h"

namespace {

const QString NessunLivello = QStringLiteral("~ç~");
const QString Appoggio = QStringLiteral("RicalcOrdAppoggio");
constexpr int RigheInsert = 200;      // totals per INSERT statement
constexpr int IntervalloAvanzMs = 40; // the processing window is updated at most this often

bool vale(const Variant &v, const char *testo)
{
    return !v.isNull() && !v.isEmpty() && testoUguale(v.toString().trimmed(), QString::fromLatin1(testo));
}

// A level row's level as the progressives store it, as every posting does.
QString testoLivello(const Variant &v) { return LivelloMemorizzato(v.isNull() || v.isEmpty() ? QString() : v.toString()); }

// A quantity or value at four decimals, as the posting keeps them; the figures of an order row
// are far inside the range of a Currency.
Currency cur(double d) { return Currency::fromRaw(std::llround(d * 10000.0)); }

}  // namespace

const GemelloRicalcolo &gemelloRicalcolo(bool fornitori)
{
    static const GemelloRicalcolo clienti{false,
                                          QStringLiteral("OrdVenTest"),
                                          QStringLiteral("OrdVenDett"),
                                          QStringLiteral("OrdVenLiv"),
                                          QStringLiteral("MagazzProv"),
                                          QStringLiteral("QtaImpCli"),
                                          QStringLiteral("ValImpCliLire"),
                                          QStringLiteral("ValImpCli"),
                                          QStringLiteral("Aggiornamento Impegni in corso: ")};
    static const GemelloRicalcolo acquisti{true,
                                           QStringLiteral("OrdAcqTes"),
                                           QStringLiteral("OrdAcqDett"),
                                           QStringLiteral("OrdAcqLiv"),
                                           QStringLiteral("MagazzDest"),
                                           QStringLiteral("QtaOrdFor"),
                                           QStringLiteral("ValOrdForLire"),
                                           QStringLiteral("ValOrdFor"),
                                           QStringLiteral("Aggiornamento Ordinato in corso: ")};
    return fornitori ? acquisti : clienti;
}

QString SqlAzzeraOrdinato(const GemelloRicalcolo &g, int16_t annoCorr, const QString &magazzino)
{
    QString sql = QStringLiteral("Update ArticoliProg Set ") + g.colQta + QStringLiteral(" = 0, ") + g.colValLire +
                  QStringLiteral(" = 0, ") + g.colVal + QStringLiteral(" = 0 Where Anno >= ") +
                  UtilLib.SqlVal(Variant(annoCorr), 2);
    // A field holding only blanks is no warehouse: it must not filter on a blank code.
    if (!UtilLib.ValVuoto(Variant(magazzino), 8))
        sql += QStringLiteral(" And Magazzino = ") + UtilLib.SqlVal(Variant(magazzino.trimmed()), 8);
    return sql;
}

namespace {

bool faseDettaglio(const QString &detLiv) { return testoUguale(detLiv, QStringLiteral("D")); }

QString testoFase(const GemelloRicalcolo &g, const QString &detLiv)
{
    return g.testoFase + (faseDettaglio(detLiv) ? QStringLiteral("Righe di dettaglio") : QStringLiteral("Righe dei livelli"));
}

// The header joined with its lines (and their size levels in the level phase).
QString righeDellaTestata(const GemelloRicalcolo &g, bool dettaglio)
{
    const QString &t = g.testata;
    const QString &d = g.dettaglio;
    QString sql = QStringLiteral(" FROM ") + t + QStringLiteral(" INNER JOIN ") + d + QStringLiteral(" ON ") + t +
                  QStringLiteral(".Anno = ") + d + QStringLiteral(".Anno AND ") + t + QStringLiteral(".NumRif = ") + d +
                  QStringLiteral(".NumRif");
    if (!dettaglio)
        sql += QStringLiteral(" INNER JOIN ") + g.livelli + QStringLiteral(" ON ") + d + QStringLiteral(".NumRif = ") +
               g.livelli + QStringLiteral(".NumRif AND ") + d + QStringLiteral(".Anno = ") + g.livelli +
               QStringLiteral(".Anno AND ") + d + QStringLiteral(".RigLiv = ") + g.livelli + QStringLiteral(".RigLiv");
    return sql;
}

// What the posting reads beside the order: article, document type, causal, VAT rate.
QString tabelleDellaRiga(const GemelloRicalcolo &g, bool causaleDiba = true)
{
    const QString &d = g.dettaglio;
    QString sql = QStringLiteral(" LEFT JOIN Articoli ON ") + d + QStringLiteral(".Articolo = Articoli.Articolo");
    sql += QStringLiteral(" LEFT JOIN FattDocumenti ON ") + g.testata +
           QStringLiteral(".FattDocumento = FattDocumenti.FattDocumento");
    sql += QStringLiteral(" LEFT JOIN MagCausali ON FattDocumenti.MagCausale = MagCausali.MagCausale");
    sql += QStringLiteral(" LEFT JOIN Tabiva ON ") + d + QStringLiteral(".Iva = Tabiva.Iva");
    if (!g.fornitori && causaleDiba)
        sql += QStringLiteral(" LEFT JOIN MagCausali MagCausaliDiba ON MagCausaliDiba.MagCausale = "
                              "MagCausali.MagCausaleDiBa");
    return sql;
}

// Orders whose header is not fulfilled, lines that are not fulfilled, of the warehouse chosen.
QString righeAperte(const GemelloRicalcolo &g, const QString &magazzino)
{
    const QString &t = g.testata;
    const QString &d = g.dettaglio;
    const QString e = UtilLib.SqlVal(Variant(QStringLiteral("E")), 8);
    QString sql = QStringLiteral(" WHERE (") + t + QStringLiteral(".Stato <> ") + e + QStringLiteral(" OR ") + t +
                  QStringLiteral(".Stato IS NULL) AND (") + d + QStringLiteral(".StatoRiga <> ") + e +
                  QStringLiteral(" OR ") + d + QStringLiteral(".StatoRiga IS NULL)");
    if (!UtilLib.ValVuoto(Variant(magazzino), 8))
        sql += QStringLiteral(" AND ") + t + QLatin1Char('.') + g.campoMagazzino + QStringLiteral(" = ") +
               UtilLib.SqlVal(Variant(magazzino.trimmed()), 8);
    return sql;
}

// The rows whose figures need the posting's arithmetic one by one: a partly fulfilled row (its
// values are prorated and rounded), prices that include VAT (taken out and rounded) and, with
// bills of materials in use, a line whose article explodes into components. Never Null.
QString righeDaCalcolare(const GemelloRicalcolo &g, const QString &detLiv, bool distinte)
{
    const bool dettaglio = faseDettaglio(detLiv);
    const QString riga = dettaglio ? g.dettaglio : g.livelli;
    QString sql = QStringLiteral("(CASE WHEN ") + riga + QStringLiteral(".QtaEvasa <> 0 OR ") + g.testata +
                  QStringLiteral(".PrezziIvati = 'S'");
    if (distinte && dettaglio)
        sql += QStringLiteral(" OR (MagCausali.MagCausaleDiBa IS NOT NULL AND TRIM(MagCausali.MagCausaleDiBa) <> '' "
                              "AND Articoli.DistBase IN ('1', '2'))");
    return sql + QStringLiteral(" THEN 1 ELSE 0 END)");
}

// The posting's own tests, as conditions: not a description line, nor a fulfilled size level,
// nor an article kept out of stock, a causal that moves no stock, or a line whose sizes carry
// its quantities. Without sizes in the company (`taglie` off) a line counts as a line and no
// level row counts.
QString righeDaPostare(const GemelloRicalcolo &g, const QString &detLiv, bool taglie)
{
    const bool dettaglio = faseDettaglio(detLiv);
    if (!dettaglio && !taglie)
        return QStringLiteral(" AND 1 = 0");
    const QString riga = (dettaglio ? g.dettaglio : g.livelli) + QLatin1Char('.');
    QString sql = QStringLiteral(" AND ") + g.dettaglio + QStringLiteral(".Articolo IS NOT NULL");
    if (!dettaglio)
        sql += QStringLiteral(" AND (") + riga + QStringLiteral("StatoRiga <> 'E' OR ") + riga +
               QStringLiteral("StatoRiga IS NULL)");
    sql += QStringLiteral(" AND (Articoli.ArtMag = 'S' OR Articoli.ArtMag IS NULL)"
                          " AND (MagCausali.CarScar <> 'N' OR MagCausali.CarScar IS NULL)");
    if (dettaglio && taglie)
        sql += QStringLiteral(" AND (Articoli.LivGruppo1 IS NULL OR TRIM(Articoli.LivGruppo1) = '')");
    return sql;
}

// How many open rows the phase has, in the column Righe.
QString sqlContaRigheAperte(const GemelloRicalcolo &g, const QString &detLiv, const QString &magazzino)
{
    return QStringLiteral("SELECT COUNT(*) AS Righe") + righeDellaTestata(g, faseDettaglio(detLiv)) +
           righeAperte(g, magazzino);
}

}  // namespace

QString SqlRigheAperte(const GemelloRicalcolo &g, const QString &detLiv, const QString &magazzino,
                       const QString &condizione)
{
    const bool dettaglio = faseDettaglio(detLiv);
    const QString &t = g.testata;
    const QString &d = g.dettaglio;
    const QString riga = dettaglio ? g.dettaglio : g.livelli;
    QString sql = QStringLiteral("SELECT ") + t + QStringLiteral(".Anno, ") + t + QStringLiteral(".NumRif, ") + t +
                  QStringLiteral(".Stato, ") + t + QLatin1Char('.') + g.campoMagazzino + QStringLiteral(", ") + t +
                  QStringLiteral(".PrezziIvati, MagCausali.CarScar, MagCausali.MagCausaleDiBa");
    if (!g.fornitori)
        sql += QStringLiteral(", MagCausaliDiba.MagScaricoComp AS MagScaricoComp");
    for (const char *c : {"RigLiv", "StatoRiga", "Qta", "QtaEvasa", "FatCon", "ValLire", "ValEuro"})
        sql += QStringLiteral(", ") + riga + QLatin1Char('.') + QLatin1String(c);
    // A size-level row is the article of its line in one pair of levels.
    if (!dettaglio)
        sql += QStringLiteral(", ") + riga + QStringLiteral(".Livello1, ") + riga + QStringLiteral(".Livello2");
    sql += QStringLiteral(", ") + d + QStringLiteral(".Articolo");
    sql += QStringLiteral(", Articoli.LivGruppo1, Articoli.ArtMag, Articoli.FlagLivLis, Articoli.DistBase, "
                          "Tabiva.Aliquota");
    sql += righeDellaTestata(g, dettaglio) + tabelleDellaRiga(g) + righeAperte(g, magazzino);
    if (!condizione.isEmpty())
        sql += QStringLiteral(" AND ") + condizione;
    return sql;
}

QString SqlTotaliInsieme(const GemelloRicalcolo &g, const QString &detLiv, const QString &magazzino, int16_t annoCorr,
                         bool distinte, bool taglie)
{
    const bool dettaglio = faseDettaglio(detLiv);
    const QString &t = g.testata;
    const QString riga = (dettaglio ? g.dettaglio : g.livelli) + QLatin1Char('.');
    const QString anno = UtilLib.SqlVal(Variant(annoCorr), 2);
    const QString nessuno = UtilLib.SqlVal(Variant(QStringLiteral("~ç~")), 8);
    const QString daCalcolare = righeDaCalcolare(g, detLiv, distinte);
    auto somma = [&](const QString &valore) {
        return QStringLiteral("SUM(CASE WHEN ") + daCalcolare + QStringLiteral(" = 0 THEN ") + valore +
               QStringLiteral(" ELSE 0 END)");
    };
    QString sql = QStringLiteral("SELECT CASE WHEN ") + t + QStringLiteral(".Anno > ") + anno + QStringLiteral(" THEN ") +
                  t + QStringLiteral(".Anno ELSE ") + anno + QStringLiteral(" END AS AnnoProg, CASE WHEN ") + t +
                  QStringLiteral(".Anno > ") + anno + QStringLiteral(" THEN 1 ELSE 0 END AS InPoi, ") + t +
                  QLatin1Char('.') + g.campoMagazzino + QStringLiteral(" AS Magazzino, ") + g.dettaglio +
                  QStringLiteral(".Articolo AS Articolo, ");
    sql += dettaglio ? nessuno + QStringLiteral(" AS Livello1, ") + nessuno + QStringLiteral(" AS Livello2, ")
                     : riga + QStringLiteral("Livello1 AS Livello1, ") + riga + QStringLiteral("Livello2 AS Livello2, ");
    // The rows added up are grouped by their own quantity and factor as stored, so that the
    // program turns each such pair into stock units once, exactly, as it does a row worked out
    // alone (QtaInMagazzino), and counts it for each row: a product in binary floating point
    // summed by the engine could land a unit of the fourth decimal away from it.
    sql += QStringLiteral("CASE WHEN ") + daCalcolare + QStringLiteral(" = 0 THEN ") + riga +
           QStringLiteral("Qta END AS QtaRiga, CASE WHEN ") + daCalcolare + QStringLiteral(" = 0 AND ") + riga +
           QStringLiteral("FatCon > 0 THEN ") + riga + QStringLiteral("FatCon END AS FatConRiga, ") +
           somma(QStringLiteral("1")) + QStringLiteral(" AS Sommate, ") + somma(riga + QStringLiteral("ValLire")) +
           QStringLiteral(" AS ValLire, ") + somma(riga + QStringLiteral("ValEuro")) +
           QStringLiteral(" AS ValEuro, COUNT(*) AS Righe, SUM(") + daCalcolare + QStringLiteral(") AS DaCalcolare");
    // The components' warehouse is read only for the rows posted one by one.
    sql += righeDellaTestata(g, dettaglio) + tabelleDellaRiga(g, false) + righeAperte(g, magazzino) +
           righeDaPostare(g, detLiv, taglie);
    return sql + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8");
}

RicalcoloOrdinato::RicalcoloOrdinato(const GemelloRicalcolo &g, int16_t annoCorr, const QString &magazzino)
    : m_g(g), m_annoCorr(annoCorr), m_magazzino(magazzino.trimmed())
{
}

RicalcoloOrdinato::~RicalcoloOrdinato() = default;

long RicalcoloOrdinato::Esegui(AvanzElab &avanz)
{
    m_gesTaglie = vale(comune::leggiParam(QStringLiteral("Mag.GesTaglie")), "S");
    m_distinte = !m_g.fornitori && vale(comune::leggiParam(QStringLiteral("Ditta.InstDiBa")), "S");
    m_rigaTentativo.clear();
    // A row past the quantities and amounts the program keeps exactly would give wrong totals:
    // the recompute is refused before it writes anything, naming the rows.
    const QStringList oltre = righeOltreMisura();
    if (!oltre.isEmpty()) {
        avanz.Termina(true);
        msgCom(oltre.join(QStringLiteral("\r\n")) +
                   QStringLiteral("\r\nRicalcolo non eseguito: i progressivi sono rimasti quelli di prima"),
               QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
               Variant::missing(), 1);
        return ErrNum::Overflow;
    }
    int tentativo = 1;
    for (;;) {
        ErroriIgnorati esito;
        if (esito([&] { unita(avanz); }))
            return 0;
        const long numero = UtilLib.NumErrore(esito.numero());
        const QString descrizione = esito.descrizione();
        ErroriIgnorati err;
        err([] { DbConn.AnnullaTransazione(gsNomeConn); });
        err([] { DbConn.EseguiSql(gsNomeConn, QStringLiteral("DROP TABLE IF EXISTS ") + Appoggio); });
        m_totali.clear();

        if (numero == ErrNum::RowLocked || numero == ErrNum::RowChanged) {
            const bool bloccati = numero == ErrNum::RowLocked;
            const QString riga = bloccati ? QStringLiteral("Dati bloccati tentativo n. ")
                                          : QStringLiteral("Dati modificati tentativo n. ");
            if (tentativo < 10) {
                // A lock shows the attempt about to be made, a change the one that failed.
                if (bloccati)
                    ++tentativo;
                m_rigaTentativo = riga + QString::number(tentativo);
                if (!bloccati)
                    ++tentativo;
                avanz.ImpostaTesto(testoMostrato());
                continue;
            }
            const QString domanda =
                (bloccati ? QStringLiteral("Dati in uso da altri: RIPROVARE")
                          : QStringLiteral("Dati modificati da altri: RIPROVARE")) +
                QStringLiteral("\r\n(In caso contrario i dati delle sintesi movimenti potrebbero non essere giusti)");
            if (MsgBox(domanda, MsgBoxStile::SiNo + MsgBoxStile::Domanda) == MsgBoxRisposta::Si) {
                tentativo = 1;
                m_rigaTentativo = riga + QStringLiteral("1");
                avanz.ImpostaTesto(testoMostrato());
                continue;
            }
        }

        avanz.Termina(true);
        // Nothing of the run stays: the progressives keep the figures they had before it.
        const QString dopo = QStringLiteral("\r\nRicalcolo non eseguito: i progressivi sono rimasti quelli di prima");
        if (m_g.fornitori)
            msgCom(QStringLiteral("Errore ") + QString::number(numero) + QStringLiteral(" in ricalcolo ordini") + dopo,
                   QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
                   Variant::missing(), 1);
        else
            MsgErrfrm(Variant(descrizione), Variant(int32_t(numero)), QString(), dopo);
        return numero;
    }
}

QStringList RicalcoloOrdinato::righeOltreMisura() const
{
    QStringList oltre;
    for (const QString &detLiv : {QStringLiteral("D"), QStringLiteral("L")}) {
        const QString riga = (faseDettaglio(detLiv) ? m_g.dettaglio : m_g.livelli) + QLatin1Char('.');
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    SqlRigheAperte(m_g, detLiv, m_magazzino,
                                                   SqlGrandezzeOltre(faseDettaglio(detLiv) ? m_g.dettaglio : m_g.livelli)),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            const auto c = [&](const char *col) { return rs.LeggiCampo(k, riga + QLatin1String(col)); };
            const QString nome = (m_g.fornitori ? QStringLiteral("Acquisti") : QStringLiteral("Ordine")) +
                                 QStringLiteral(" n.rif ") + rs.LeggiCampo(k, m_g.testata + QStringLiteral(".NumRif")).text() +
                                 QStringLiteral(" anno ") + rs.LeggiCampo(k, m_g.testata + QStringLiteral(".Anno")).text() +
                                 QStringLiteral(" riga ") + c("RigLiv").text();
            const QString e = ControllaGrandezzeRiga(nome, c("Qta"), c("FatCon"), Variant(), {c("ValEuro")}, {c("ValLire")});
            oltre << (e.isEmpty() ? nome : e);
        }
        rs.ChiudiRs(k);
    }
    return oltre;
}

QString RicalcoloOrdinato::testoMostrato() const
{
    return m_rigaTentativo.isEmpty() ? m_testoFase : m_testoFase + QStringLiteral("\r\n") + m_rigaTentativo;
}

void RicalcoloOrdinato::unita(AvanzElab &avanz)
{
    m_totali.clear();
    m_testoFase = testoFase(m_g, QStringLiteral("D"));
    // The processing window is up before the unit waits for another user's work: it says what
    // waits, and which attempt.
    avanz.AvviaConFrm(FrmInElab::istanza(), 0, testoMostrato(), 0, true, true, 16, QStringLiteral(" Ricalcolo Ordini"),
                      2, true);
    DbConn.IniziaTransazione(gsNomeConn);
    DbConn.EseguiSql(gsNomeConn, SqlAzzeraOrdinato(m_g, m_annoCorr, m_magazzino));
    fase(QStringLiteral("D"), avanz);
    fase(QStringLiteral("L"), avanz);
    scriviTotali();
    DbConn.ConfermaTransazione(gsNomeConn);
    avanz.Termina(true);
}

void RicalcoloOrdinato::fase(const QString &detLiv, AvanzElab &avanz)
{
    const bool dettaglio = faseDettaglio(detLiv);
    m_testoFase = testoFase(m_g, detLiv);
    const QString testo = testoMostrato();
    scDbRs rs;
    avanz.AvviaConFrm(FrmInElab::istanza(), 0, testo, 0, true, true, 16, QStringLiteral(" Ricalcolo Ordini"), 2,
                      true);
    avanz.Avanza(0, Variant(testo), true);
    // The total is every open row of the phase, as the user counts them. The engine adds up the
    // values of the rows that post as they stand, by their quantity and factor, and counts the
    // others, which are then worked out one by one: the rows added up, and those the posting
    // passes over, are done once the sums are read.
    const QString conteggio = rs.ApriRs(DbConn, gsNomeConn, QString(), sqlContaRigheAperte(m_g, detLiv, m_magazzino),
                                        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const long righe = UtilLib.ValLng(rs.LeggiCampo(conteggio, QStringLiteral("Righe")));
    rs.ChiudiRs(conteggio);
    avanz.ImpostaMax(righe);
    long totale = 0;
    const QString insieme = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                      SqlTotaliInsieme(m_g, detLiv, m_magazzino, m_annoCorr, m_distinte, m_gesTaglie), Variant(false),
                                      Variant(int32_t(TipoRs::SolaLettura)));
    while (!rs.FineRs(insieme)) {
        const long daCalcolare = UtilLib.ValLng(rs.LeggiCampo(insieme, QStringLiteral("DaCalcolare")));
        totale += daCalcolare;
        const long sommate = UtilLib.ValLng(rs.LeggiCampo(insieme, QStringLiteral("Sommate")));
        if (sommate > 0) {
            QString l1 = NessunLivello;
            QString l2 = NessunLivello;
            if (!dettaglio && m_gesTaglie) {
                l1 = testoLivello(rs.LeggiCampoNull(insieme, QStringLiteral("Livello1")));
                l2 = testoLivello(rs.LeggiCampoNull(insieme, QStringLiteral("Livello2")));
            }
            aggiungiTotale(UtilLib.ValInt(rs.LeggiCampo(insieme, QStringLiteral("AnnoProg"))),
                           UtilLib.ValInt(rs.LeggiCampo(insieme, QStringLiteral("InPoi"))) != 0,
                           rs.LeggiCampo(insieme, QStringLiteral("Magazzino")).toString(),
                           rs.LeggiCampo(insieme, QStringLiteral("Articolo")).toString(), l1, l2,
                           QtaInMagazzino(rs.LeggiCampo(insieme, QStringLiteral("QtaRiga")),
                                          rs.LeggiCampo(insieme, QStringLiteral("FatConRiga")))
                                   .toCurrency() *
                               Currency::fromLongLong(sommate),
                           cur(UtilLib.ValDbl(rs.LeggiCampo(insieme, QStringLiteral("ValLire")))),
                           cur(UtilLib.ValDbl(rs.LeggiCampo(insieme, QStringLiteral("ValEuro")))));
        }
        rs.ProssimoRec(insieme);
    }
    rs.ChiudiRs(insieme);
    long posizione = std::max(0L, righe - totale);
    avanz.Avanza(posizione, Variant::missing(), true);

    const QString chiave =
        rs.ApriRs(DbConn, gsNomeConn, QString(), SqlRigheAperte(m_g, detLiv, m_magazzino, righeDaCalcolare(m_g, detLiv, m_distinte) + QStringLiteral(" = 1") + righeDaPostare(m_g, detLiv, m_gesTaglie)),
                  Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const QString colArticolo = m_g.dettaglio + QStringLiteral(".Articolo");
    QElapsedTimer orologio;
    orologio.start();
    while (!rs.FineRs(chiave)) {
        if (orologio.elapsed() >= IntervalloAvanzMs) {
            avanz.ImpostaTesto(testo);
            avanz.Avanza(std::min(posizione, righe), Variant::missing(), true);
            orologio.restart();
        }
        // A line without an article is a description line.
        if (!rs.LeggiCampoNull(chiave, colArticolo).isNull()) {
            if (m_distinte && dettaglio && !UtilLib.ValVuoto(rs.LeggiCampo(chiave, QStringLiteral("MagCausaleDiBa"))) &&
                (vale(rs.LeggiCampo(chiave, QStringLiteral("Articoli.DistBase")), "1") ||
                 vale(rs.LeggiCampo(chiave, QStringLiteral("Articoli.DistBase")), "2")))
                postaConDistinta(rs, chiave, detLiv);
            else
                aggiungiRiga(rs, chiave, dettaglio);
        }
        rs.ProssimoRec(chiave);
        ++posizione;
    }
    avanz.Avanza(std::min(posizione, righe), Variant::missing(), true);
    rs.ChiudiRs(chiave);
}

void RicalcoloOrdinato::aggiungiTotale(int16_t anno, bool inPoi, const QString &magazzino, const QString &articolo,
                                       const QString &l1, const QString &l2, Currency qta, Currency lire, Currency euro)
{
    const QString chiave = QString::number(anno) + QLatin1Char(inPoi ? '+' : '=') + QChar(0x1F) +
                           magazzino.toCaseFolded() + QChar(0x1F) + articolo.toCaseFolded() + QChar(0x1F) +
                           l1.toCaseFolded() + QChar(0x1F) + l2.toCaseFolded();
    auto it = m_totali.find(chiave);
    if (it == m_totali.end())
        it = m_totali.insert(chiave, Totale{magazzino, articolo, l1, l2, anno, inPoi, {}, {}, {}});
    it->qta = it->qta + qta;
    it->valLire = it->valLire + lire;
    it->valEuro = it->valEuro + euro;
}

void RicalcoloOrdinato::aggiungiRiga(scDbRs &rs, const QString &k, bool dettaglio)
{
    const QString &t = m_g.testata;
    const QString riga = (dettaglio ? m_g.dettaglio : m_g.livelli) + QLatin1Char('.');
    if (vale(rs.LeggiCampo(k, t + QStringLiteral(".Stato")), "E") ||
        vale(rs.LeggiCampo(k, riga + QStringLiteral("StatoRiga")), "E"))
        return;
    const Variant artMag = rs.LeggiCampo(k, QStringLiteral("Articoli.ArtMag"));
    if (!artMag.isEmpty() && !vale(artMag, "S"))
        return;
    if (vale(rs.LeggiCampo(k, QStringLiteral("MagCausali.CarScar")), "N"))
        return;
    if (!dettaglio && !m_gesTaglie)
        return;  // without sizes a line counts as a line, its level rows for nothing
    if (dettaglio && m_gesTaglie && !UtilLib.ValVuoto(rs.LeggiCampo(k, QStringLiteral("Articoli.LivGruppo1"))))
        return;

    // The remainder and the quantity ordered in stock units, as every posting works them out.
    const Currency qta = UtilLib.ValCur(rs.LeggiCampo(k, riga + QStringLiteral("Qta")));
    // A row saved again below what was already fulfilled has nothing left, not a remainder of
    // the other sign.
    const Currency qtaEvasa = QtaEvasaContata(qta, UtilLib.ValCur(rs.LeggiCampo(k, riga + QStringLiteral("QtaEvasa"))));
    const Variant fatCon = rs.LeggiCampo(k, riga + QStringLiteral("FatCon"));
    const Currency residuo = QtaInMagazzino(Variant(qta - qtaEvasa), fatCon).toCurrency();
    const Currency base = QtaInMagazzino(Variant(qta), fatCon).toCurrency();
    const Variant valLire = rs.LeggiCampo(k, riga + QStringLiteral("ValLire"));
    const Variant valEuro = rs.LeggiCampo(k, riga + QStringLiteral("ValEuro"));
    Currency lire = cur(UtilLib.ValDbl(valLire));
    Currency euro = cur(UtilLib.ValDbl(valEuro));
    if (qtaEvasa != Currency{}) {
        // A line with nothing ordered has nothing left to commit.
        if (base.raw == 0) {
            lire = Currency();
            euro = Currency();
        } else {
            const double quota = residuo.toDouble() / base.toDouble();
            lire = cur(UtilLib.Arrotonda(Variant(quota * lire.toDouble()), QStringLiteral("A"), 1, -giNumDecLire));
            euro = cur(UtilLib.Arrotonda(Variant(quota * euro.toDouble()), QStringLiteral("A"), 1, -giNumDecEuro));
        }
    }
    if (vale(rs.LeggiCampo(k, t + QStringLiteral(".PrezziIvati")), "S")) {
        const Variant aliquota = rs.LeggiCampo(k, QStringLiteral("Tabiva.Aliquota"));
        lire = ScorporaIva(Variant(lire), aliquota, giNumDecLire).toCurrency();
        euro = ScorporaIva(Variant(euro), aliquota, giNumDecEuro).toCurrency();
    }

    const QString magazzino = rs.LeggiCampo(k, t + QLatin1Char('.') + m_g.campoMagazzino).toString();
    const QString articolo = rs.LeggiCampo(k, m_g.dettaglio + QStringLiteral(".Articolo")).toString();
    QString l1 = NessunLivello;
    QString l2 = NessunLivello;
    if (!dettaglio && m_gesTaglie) {
        l1 = testoLivello(rs.LeggiCampoNull(k, riga + QStringLiteral("Livello1")));
        l2 = testoLivello(rs.LeggiCampoNull(k, riga + QStringLiteral("Livello2")));
    }
    // An order of the working year or before counts for the working year; a later order for its
    // own year and every year after it.
    const int16_t annoOrdine = UtilLib.ValInt(rs.LeggiCampo(k, t + QStringLiteral(".Anno")));
    const bool inPoi = annoOrdine > m_annoCorr;
    const int16_t anno = inPoi ? annoOrdine : m_annoCorr;

    aggiungiTotale(anno, inPoi, magazzino, articolo, l1, l2, residuo, lire, euro);
}

void RicalcoloOrdinato::postaConDistinta(scDbRs &rs, const QString &chiave, const QString &detLiv)
{
    PostaRigaOrdinato(rs, chiave, detLiv, rs.LeggiCampo(chiave, QStringLiteral("MagCausaleDiBa")).toString(),
                      rs.LeggiCampo(chiave, QStringLiteral("MagScaricoComp")).toString(), m_annoCorr);
}

void RicalcoloOrdinato::scriviTotali()
{
    if (m_totali.isEmpty())
        return;
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("DROP TABLE IF EXISTS ") + Appoggio);
    // The staging table takes the key columns' own types (and so their comparison rules).
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("CREATE TEMPORARY TABLE ") + Appoggio +
                                     QStringLiteral(" AS SELECT Anno, Magazzino, Articolo, Livello1, Livello2, Anno AS "
                                                    "InPoi, QtaImpCli AS Qta, ValImpCliLire AS ValLire, ValImpCli AS "
                                                    "ValEuro FROM ArticoliProg WHERE 1 = 0"));
    const QString inserisci = QStringLiteral("INSERT INTO ") + Appoggio +
                              QStringLiteral(" (Anno, Magazzino, Articolo, Livello1, Livello2, InPoi, Qta, ValLire, "
                                             "ValEuro) VALUES ");
    QString sql;
    int nelBlocco = 0;
    for (const Totale &t : std::as_const(m_totali)) {
        sql += (nelBlocco == 0 ? inserisci : QStringLiteral(", ")) + QLatin1Char('(') +
               UtilLib.SqlVal(Variant(t.annoNum), 2) + QStringLiteral(", ") + UtilLib.SqlVal(Variant(t.magazzino), 8) +
               QStringLiteral(", ") + UtilLib.SqlVal(Variant(t.articolo), 8) + QStringLiteral(", ") +
               UtilLib.SqlVal(Variant(t.livello1), 8) + QStringLiteral(", ") + UtilLib.SqlVal(Variant(t.livello2), 8) +
               QStringLiteral(", ") + QLatin1String(t.inPoi ? "1" : "0") + QStringLiteral(", ") +
               UtilLib.SqlVal(Variant(t.qta), 6) + QStringLiteral(", ") + UtilLib.SqlVal(Variant(t.valLire), 6) +
               QStringLiteral(", ") + UtilLib.SqlVal(Variant(t.valEuro), 6) + QLatin1Char(')');
        if (++nelBlocco == RigheInsert) {
            DbConn.EseguiSql(gsNomeConn, sql);
            sql.clear();
            nelBlocco = 0;
        }
    }
    if (nelBlocco > 0)
        DbConn.EseguiSql(gsNomeConn, sql);
    // The engine plans the joins below on what the staging table really holds.
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("ANALYZE ") + Appoggio);

    const QString stessoArticolo = QStringLiteral("p.Magazzino = a.Magazzino AND p.Articolo = a.Articolo AND "
                                                  "p.Livello1 = a.Livello1 AND p.Livello2 = a.Livello2");
    // The progressive row of each total's own year is created when missing.
    DbConn.EseguiSql(gsNomeConn,
                     QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2) SELECT "
                                    "DISTINCT a.Anno, a.Magazzino, a.Articolo, a.Livello1, a.Livello2 FROM ") +
                         Appoggio + QStringLiteral(" a WHERE NOT EXISTS (SELECT 1 FROM ArticoliProg p WHERE p.Anno = "
                                                   "a.Anno AND ") +
                         stessoArticolo + QLatin1Char(')'));
    const QString &g = m_g.colQta;
    const QString somme =
        QStringLiteral("(SELECT p.Anno AS Anno, p.Magazzino AS Magazzino, p.Articolo AS Articolo, p.Livello1 AS "
                       "Livello1, p.Livello2 AS Livello2, SUM(a.Qta) AS Qta, SUM(a.ValLire) AS ValLire, SUM(a.ValEuro) "
                       "AS ValEuro FROM ArticoliProg p INNER JOIN ") +
        Appoggio + QStringLiteral(" a ON ") + stessoArticolo +
        QStringLiteral(" AND (p.Anno = a.Anno OR (a.InPoi = 1 AND p.Anno > a.Anno)) GROUP BY p.Anno, p.Magazzino, "
                       "p.Articolo, p.Livello1, p.Livello2) s");
    DbConn.EseguiSql(gsNomeConn,
                     DbConn.SqlAggiornaConJoin(
                         gsNomeConn, QStringLiteral("ArticoliProg"),
                         g + QStringLiteral(" = ") + g + QStringLiteral(" + s.Qta, ") + m_g.colValLire +
                             QStringLiteral(" = ") + m_g.colValLire + QStringLiteral(" + s.ValLire, ") + m_g.colVal +
                             QStringLiteral(" = ") + m_g.colVal + QStringLiteral(" + s.ValEuro"),
                         somme,
                         QStringLiteral("ArticoliProg.Anno = s.Anno AND ArticoliProg.Magazzino = s.Magazzino AND "
                                        "ArticoliProg.Articolo = s.Articolo AND ArticoliProg.Livello1 = s.Livello1 AND "
                                        "ArticoliProg.Livello2 = s.Livello2")));
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("DROP TABLE ") + Appoggio);
    m_totali.clear();
}
