/*
 * Looks codes up in the tables described by TabellaAiuto, either through the lookup window
 * (Ricerca) or by a direct query (Decodifica, LeggiCampi), and finds exchange rates
 * (DecodificaVarie). Inizializza must come first, since it supplies the connection the others use.
 * The lookups by id share one path: tabella finds the description of the id, colonne reads the
 * table's columns, and filtroSql turns the caller's filter into SQL. The two direct queries also
 * build the key condition with condizioneCodice and notify the host through preparaDecodifica
 * before they run. Recordsets are held in RsLocale, which closes them on return and on exceptions.
 */
#include "platform/lookup/aiuto_lib.h"

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/lookup/aiuto_filtro.h"
#include "platform/lookup/aiuto_tabelle.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/menu/menu_client.h"
#include "platform/ui/controlli.h"
#include "platform/utillib.h"

std::shared_ptr<AiutoLibreria> AiutoLib;

const QString AiutoLibreria::Inesistente = QStringLiteral("** INESISTENTE **");

namespace {
constexpr long kErrIdSconosciuto = 5;
constexpr long kErrNonInizializzata = 91;

// Closes the recordset of a routine whatever way it leaves.
struct RsLocale {
    // chiave stays empty until ApriRs has returned, so a failed opening leaves nothing to close.
    scDbRs rs;
    QString chiave;
    ~RsLocale()
    {
        if (!chiave.isEmpty())
            rs.ChiudiRs(chiave);
    }
};

QString codiceDi(QWidget *controllo) { return Controlli::testo(controllo).trimmed(); }
}  // namespace

// The two overloads share a name: with one argument it reads, with two it writes. Both fold the
// name, so its case does not matter.
Variant ParametriAiuto::ovLeggiPar(const QString &nome) const { return m_valori.value(nome.toCaseFolded()); }

void ParametriAiuto::ovLeggiPar(const QString &nome, const Variant &valore) { m_valori.insert(nome.toCaseFolded(), valore); }

AiutoLibreria::AiutoLibreria() : m_eventi(std::make_unique<EventiAiuto>()) {}

AiutoLibreria::~AiutoLibreria()
{
    // m_frm is a QPointer: if the window has already been destroyed it reads null, and deleting
    // null does nothing.
    delete m_frm.data();
}

void AiutoLibreria::Inizializza(QWidget *principale, MenuClient *menu, AiutoSupp *supp, scDbConn &conn,
                                const QString &nomeConn, const DbDatabase &dao, int32_t colNormale, int32_t colErrore,
                                const QString &modoAiuto, const QString &formatoData)
{
    m_principale = principale;
    m_menu = menu;
    m_supp = supp;
    // Only the address is kept, so the connection must outlive the library or be replaced by
    // another call.
    m_conn = &conn;
    m_nomeConn = nomeConn;
    m_dao = dao;
    m_colNormale = colNormale;
    m_colErrore = colErrore;
    m_modoAiuto = modoAiuto;
    m_formatoData = formatoData;
}

::FrmAiuto *AiutoLibreria::FrmAiuto()
{
    // Built on first use, and again if the earlier window has been destroyed, since the QPointer
    // then reads null. The :: is needed because this method hides the class of the same name.
    if (!m_frm)
        m_frm = new ::FrmAiuto(*this, m_principale);
    return m_frm;
}

void AiutoLibreria::ImpostaPar(int tipo, const QString &nome, const Variant &valore)
{
    Q_UNUSED(tipo);
    // Whatever the type, the value lands in the same store as Opzioni(), where Ricerca reads
    // "RetZeroRec".
    m_opzioni.ovLeggiPar(nome, valore);
}

const TabellaAiuto &AiutoLibreria::tabella(const QString &id) const
{
    // Testing the connection here lets the methods that begin with tabella() use m_conn without a
    // check of their own.
    if (!m_conn)
        throw VbError(kErrNonInizializzata, QStringLiteral("Libreria di ricerca non inizializzata"));
    const TabellaAiuto *t = tabellaAiuto(id);
    if (!t)
        throw VbError(kErrIdSconosciuto, QStringLiteral("Ricerca sconosciuta: ") + id);
    return *t;
}

ColonneTabella AiutoLibreria::colonne(const TabellaAiuto &t) const
{
    return ColonneTabella(m_conn->DefTabella(m_nomeConn, t.tabella));
}

QString AiutoLibreria::condizioneCodice(const TabellaAiuto &t, const QString &codice) const
{
    const QStringList parti = t.dividiCodice(codice);
    QStringList cond;
    for (qsizetype i = 0; i < t.chiavi.size(); ++i) {
        // value(i) gives an empty text when the code has fewer parts than the table has keys, so
        // every key column gets a condition. With keys A and B and only the part 10, the result
        // asks for A equal to 10 and B = ''.
        const QString v = parti.value(i);
        cond << (v.isEmpty() ? QStringLiteral("%1 = ''").arg(t.chiavi.at(i))
                             : QStringLiteral("%1 = %2").arg(t.chiavi.at(i), UtilLib.SqlVal(Variant(v), 8)));
    }
    return cond.join(QStringLiteral(" AND "));
}

void AiutoLibreria::preparaDecodifica(const QString &id, const TabellaAiuto &t, const QString &codice, int soloDecod)
{
    // The signal takes Variant references, so it needs local variables. What the host writes into
    // them ends with this method: the query goes on with the code the caller passed.
    Variant valore(codice), solo{int16_t(soloDecod)}, noFiltro = Variant::missing(), ritorno;
    emit m_eventi->ClsPrepDecod(id, t.tabella, t.chiavi.join(QLatin1Char(',')), valore, solo, noFiltro, ritorno);
}

Variant AiutoLibreria::Ricerca(const QString &id, QWidget *codice, QWidget *descrizione, int keyCode,
                               QWidget *finestraAttiva, const Variant &valore, int &scelto, const Variant &valore8,
                               const QString &colonneAgg, const QString &filtro)
{
    Q_UNUSED(valore);
    Q_UNUSED(valore8);
    const TabellaAiuto &t = tabella(id);
    const ColonneTabella col = colonne(t);
    const Motore motore = m_conn->MotoreDi(m_nomeConn);

    ::FrmAiuto::Richiesta r;
    r.tabella = &t;
    // The key columns must stay first: after the choice, the code is rebuilt from the first
    // t.chiavi.size() values of the row.
    QStringList elenco = t.chiavi;
    if (col.risolvi(t.descrizione))
        elenco << t.descrizione;
    r.colonne = colonneElenco(elenco.join(QLatin1Char(',')) + QLatin1Char(',') + colonneAgg, col);
    // Headings as the program and the user write the names (an engine may hand them back
    // folded); only names that are columns of the table are shown.
    QStringList scritti = elenco;
    for (QString n : colonneAgg.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        n = n.trimmed();
        // Drops a qualifier: X.Nome gives Nome. Without a dot lastIndexOf gives -1, so the text is
        // taken from position 0, whole.
        scritti << n.mid(n.lastIndexOf(QLatin1Char('.')) + 1);
    }
    for (const QString &c : r.colonne) {
        QString intestazione = c;
        // The first match wins, and the names of the lookup's own table description come before
        // those of colonneAgg.
        for (const QString &n : scritti)
            if (testoUguale(n, c)) {
                intestazione = n;
                break;
            }
        r.intestazioni << intestazione;
        if (testoUguale(c, t.descrizione))
            r.posDescrizione = int(r.intestazioni.size() - 1);
    }
    // Done before the window opens, so a wrong filter raises its error to the caller with nothing
    // shown.
    r.filtroSql = filtroSql(filtro, col, motore);
    int tasto = keyCode;
    // An automatic lookup passes a negative key: -3 gives 111 + 2 = 113, a search by code, and -4
    // gives 114, a search by description.
    if (keyCode < 0)
        tasto = 111 + (-keyCode - 1);  // -(n + 1) searches as F(n + 1)
    r.modo = tasto == 113 ? 0 : (tasto == 114 ? 1 : 2);
    // Mode 2 lists every code, so the text typed in the field is left out of the search.
    r.testo = r.modo == 2 ? QString() : codiceDi(codice);
    r.ritornaSeVuoto = UtilLib.ValInt(m_opzioni.ovLeggiPar(QStringLiteral("RetZeroRec"))) == 1;

    ::FrmAiuto *frm = FrmAiuto();
    // The lookup window itself may still be the active one after an earlier lookup.
    if (finestraAttiva && (finestraAttiva == frm || frm->isAncestorOf(finestraAttiva)))
        finestraAttiva = frm->ofrmAttiva;
    // A window the activation still lags on (a message just closed) is not where the user
    // works: the code field's window is.
    if ((!finestraAttiva || !finestraAttiva->isVisible()) && codice && codice->window()->isVisible())
        finestraAttiva = codice->window();
    // The window stays the library's (a work window that goes does not take it along); it
    // only opens over the window it serves.
    frm->ofrmAttiva = finestraAttiva;
    const ::FrmAiuto::Esito esito = frm->apri(r);
    scelto = 0;
    if (esito.vuoto)
        return Variant(int16_t(1));
    if (esito.scelto) {
        QString valoreCodice;
        // The key parts are joined without a separator, 10 and A giving 10A; condizioneCodice
        // relies on dividiCodice to take such a code apart again.
        for (qsizetype i = 0; i < t.chiavi.size(); ++i)
            valoreCodice += esito.valori.value(i);
        Controlli::impostaTesto(codice, valoreCodice);
        if (descrizione && r.posDescrizione >= 0)
            Controlli::impostaTesto(descrizione, esito.valori.value(r.posDescrizione));
        Controlli::impostaColoreSfondo(codice, m_impostazioni.olColBackOk);
        scelto = 1;
    }
    return Variant(int16_t(0));
}

Variant AiutoLibreria::Decodifica(const QString &id, QWidget *codice, QWidget *descrizione, const Variant &valore,
                                  int soloDecod, const QString &testo7, const Variant &valore6, Variant &valore8,
                                  const QString &filtro)
{
    Q_UNUSED(valore);
    Q_UNUSED(testo7);
    Q_UNUSED(valore6);
    Q_UNUSED(valore8);
    const TabellaAiuto &t = tabella(id);
    const QString testo = codiceDi(codice);
    // An empty code is answered here, before the filter is read, the host notified or a query
    // made.
    if (UtilLib.ValVuoto(Variant(testo))) {
        // No code is no wrong code: a field emptied after a code that did not exist is valid
        // again, or the window would go on refusing its data.
        if (descrizione)
            Controlli::impostaTesto(descrizione, QString());
        Controlli::impostaColoreSfondo(codice, m_colNormale);
        return Variant(int16_t(0));
    }
    const ColonneTabella col = colonne(t);
    const QString condFiltro = filtroSql(filtro, col, m_conn->MotoreDi(m_nomeConn));
    preparaDecodifica(id, t, testo, soloDecod);

    const auto desc = col.risolvi(t.descrizione);
    // Whether a row comes back is the answer. A table without the description column selects its
    // first key instead, just to have something to read.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(desc ? *desc : t.chiavi.first(), t.tabella, condizioneCodice(t, testo));
    // A code that exists but does not pass the filter finds no row, and so is shown as
    // nonexistent.
    if (!condFiltro.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(condFiltro);
    RsLocale l;
    l.chiave = l.rs.ApriRs(*m_conn, m_nomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    if (l.rs.RsVuoto(l.chiave)) {
        if (descrizione)
            Controlli::impostaTesto(descrizione, Inesistente);
        Controlli::impostaColoreSfondo(codice, m_colErrore);
        return Variant(int16_t(0));
    }
    // Without a description column the field is emptied, so no text of an earlier code stays
    // beside a valid one.
    if (descrizione)
        Controlli::impostaTesto(descrizione, desc ? l.rs.LeggiCampo(l.chiave, *desc).text() : QString());
    Controlli::impostaColoreSfondo(codice, m_colNormale);
    return Variant(int16_t(-1));
}

Variant AiutoLibreria::LeggiCampi(const QString &id, const Variant &codice, QString &descrizione, const Variant &valore,
                                  QList<Variant> &campi, const QString &filtro)
{
    Q_UNUSED(valore);
    // Errors raised as VbError, such as an unknown id, a wrong filter or a missing Inizializza,
    // become the result 1 here, while Decodifica and Ricerca let them reach the caller.
    try {
        const TabellaAiuto &t = tabella(id);
        const ColonneTabella col = colonne(t);
        QStringList nomi;
        for (const Variant &c : campi) {
            auto n = col.risolvi(c.text());
            // Names are resolved before campi is touched, so one unknown name returns 1 with the
            // whole list still holding names.
            if (!n)
                return Variant(int16_t(1));
            nomi << *n;
        }
        const auto desc = col.risolvi(t.descrizione);
        const QString condFiltro = filtroSql(filtro, col, m_conn->MotoreDi(m_nomeConn));
        // Unlike Decodifica, an empty code is not answered early: it is queried as keys equal to
        // ''.
        const QString testo = codice.text().trimmed();
        preparaDecodifica(id, t, testo, 0);
        QStringList selezione = nomi;
        // The description goes last, at position nomi.size(): with two fields asked for they are
        // at 0 and 1, and the description at 2.
        if (desc)
            selezione << *desc;
        // With no fields asked for and no description column, the first key is selected so that
        // the query can still tell whether the record exists.
        if (selezione.isEmpty())
            selezione << t.chiavi.first();
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                          .arg(selezione.join(QStringLiteral(", ")), t.tabella, condizioneCodice(t, testo));
        if (!condFiltro.isEmpty())
            sql += QStringLiteral(" AND (%1)").arg(condFiltro);
        RsLocale l;
        l.chiave =
            l.rs.ApriRs(*m_conn, m_nomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (l.rs.RsVuoto(l.chiave))
            return Variant(int16_t(-1));
        // Read by position: a column named twice in the list comes back in both places.
        auto &righe = l.rs.rs(l.chiave);
        const auto *riga = righe.rigaCorrente();
        for (qsizetype i = 0; i < campi.size(); ++i)
            campi[i] = riga ? (*riga)[size_t(i)] : Variant();
        // The caller's descrizione is left as it was when the table has no description column.
        if (desc && riga)
            descrizione = (*riga)[size_t(nomi.size())].text();
        return Variant(int16_t(0));
    } catch (const VbError &) {
        return Variant(int16_t(1));
    }
}

Variant AiutoLibreria::DecodificaVarie(const Variant &a, const Variant &b, Variant &c, const Variant &d)
{
    Q_UNUSED(d);
    if (!m_conn)
        throw VbError(kErrNonInizializzata, QStringLiteral("Libreria di ricerca non inizializzata"));
    const QString moneta = a.text().trimmed();
    const VbDate data = UtilLib.ValData(b);
    // The company currency is settled before the database is looked at, so it is worth 1 even
    // without a Cambi table. With no menu this step is skipped and only the table can give a rate.
    if (m_menu) {
        QString ditta = m_menu->LeggiParam(QStringLiteral("Ditta.Moneta"), Variant(QString())).text();
        if (UtilLib.ValVuoto(Variant(ditta)))
            ditta = QStringLiteral("Euro");
        if (testoUguale(ditta, moneta)) {
            c = Variant(1.0);
            return Variant(int16_t(0));
        }
    }
    DbDatabase db = m_conn->DbDao(m_nomeConn);
    bool haCambi = false;
    // The table is looked for first because not every database has it; a query on a missing one
    // would raise an error instead of giving -1.
    for (const QString &n : db.NomiTabelle())
        haCambi = haCambi || testoUguale(n, QStringLiteral("Cambi"));
    if (haCambi) {
        // Newest first, and only the first row is read. With rates of 1 and 10 March, a date of 5
        // March gets that of the 1st and a date of 20 March that of the 10th.
        const QString sql = QStringLiteral("SELECT Cambio FROM Cambi WHERE Moneta = %1 AND Data <= %2 ORDER BY Data DESC")
                                .arg(UtilLib.SqlVal(Variant(moneta), 8), UtilLib.SqlVal(Variant(data), 7));
        RsLocale l;
        l.chiave =
            l.rs.ApriRs(*m_conn, m_nomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (!l.rs.RsVuoto(l.chiave)) {
            c = Variant(UtilLib.ValDbl(l.rs.LeggiCampo(l.chiave, QStringLiteral("Cambio"))));
            return Variant(int16_t(0));
        }
    }
    return Variant(int16_t(-1));
}
