/*
 * Loads the rows of an order file's companion table file into the company database.
 * CaricaFileTabelle reads the whole file, compares the company codes and hands the lines one at a
 * time to CaricaRigaTab, which passes a "Tabella:" line to Definizione and other non-blank lines
 * to DatiRiga. Definizione leaves the table, its columns, its key and its update columns in the
 * members, and the rows that follow are turned into INSERT and UPDATE statements from them, so a
 * definition has to come before its rows. A bool result of false means that the user chose to
 * stop, or that the file belongs to another company.
 */
#include "orderload/caricatore_tabelle.h"

#include <QFileInfo>

#include "orderload/campi_riga.h"
#include "orderload/testo_1252.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/dialetto.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"
#include "startup/ini_db.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kProsegui = QStringLiteral("Vuoi proseguire col caricamento");

// Shows a text with a single button and gives nothing back: whether the load goes on is left to
// the caller.
void Avviso(const QString &testo)
{
    msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           Variant::missing(), 1, Variant::missing(), false);
}

// Cuts blanks at the end only, because leading ones may belong to a value: " A1  " becomes " A1",
// and a field made of blanks becomes empty.
QString TogliSpaziCoda(QString t)
{
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// The company line of a text: "Azienda:" (any case) and the code after it, blanks removed.
bool RigaAzienda(const QString &riga, QString &codice)
{
    // The prefix is eight characters long, so the code starts at index 8. When the line is not a
    // company line `codice` keeps its old value, so callers read it only after a true result.
    if (!riga.left(8).startsWith(QStringLiteral("Azienda:"), Qt::CaseInsensitive))
        return false;
    codice = TogliSpazi(riga.mid(8));
    return true;
}

}  // namespace

QString NomeFileTabelle(const QString &fileOrdini)
{
    // The extension is matched in any case but written back in one form: "ORD1.ORD" gives
    // "ORD1Tab.ord".
    if (fileOrdini.endsWith(QStringLiteral(".ord"), Qt::CaseInsensitive))
        return fileOrdini.left(fileOrdini.size() - 4) + QStringLiteral("Tab.ord");
    return fileOrdini + QStringLiteral("Tab.ord");
}

bool TabellaRiservata(const QString &tabella)
{
    for (const char *t : {"LockGest", "AppoggioTemp", "DocDaElab", "CaricoOrdFile"})
        if (testoUguale(tabella, QLatin1String(t)))
            return true;
    // These two tests work on a whole family of names, in any case: a new table whose name ends in
    // "App" or starts with "Eva" is closed to table files without being listed above.
    return tabella.endsWith(QStringLiteral("App"), Qt::CaseInsensitive) ||
           tabella.startsWith(QStringLiteral("Eva"), Qt::CaseInsensitive);
}

CaricatoreTabelle::CaricatoreTabelle(ImpostazioniCarOrd imp, QString nomeConn, QString nomeConnComune)
    : m_imp(std::move(imp)), m_nomeConn(std::move(nomeConn)), m_nomeConnComune(std::move(nomeConnComune))
{
}

// The global connection name is read at each call and not copied by the constructor, so a later
// change of it is followed.
QString CaricatoreTabelle::conn() const { return m_nomeConn.isEmpty() ? gsNomeConn : m_nomeConn; }
QString CaricatoreTabelle::connComune() const
{
    return m_nomeConnComune.isEmpty() ? gsNomeConnComune : m_nomeConnComune;
}

void CaricatoreTabelle::IniziaFile()
{
    // Clearing this flag is enough to retire the old definition: DatiRiga tests it before it
    // touches the columns, and the other members are replaced when the next definition is
    // accepted.
    m_definita = false;
    m_saltaSenzaDefinizione = false;
}

void CaricatoreTabelle::AzzeraRiepilogo()
{
    msRiepTabelle.clear();
    mlRecInseriti = 0;
}

void CaricatoreTabelle::ChiudiRiepilogo()
{
    // Completes the line that Definizione leaves open after "Record inseriti: ". An empty summary
    // means that no definition has been accepted, so there is no line to complete.
    if (!msRiepTabelle.isEmpty())
        msRiepTabelle += UtilLib.FormattaVal(Variant(mlRecInseriti), QStringLiteral("#,##0")) + kCrLf;
}

bool CaricatoreTabelle::Domanda(const QString &testo)
{
    const bool si = msgCom(testo, QStringLiteral("&Sì"), Variant(QStringLiteral("&No")), Variant::missing(),
                           Variant::missing(), 80, false, 600, Variant::missing(), 1, Variant::missing(), false) == 1;
    // Once the user has agreed to go on, rows that have no definition in force are passed over
    // without asking again for each one. The flag lasts until the next accepted definition or the
    // next file.
    if (si)
        m_saltaSenzaDefinizione = true;
    return si;
}

// An error of the loader's own steps, inside its catch: shown with the line, then the question.
bool CaricatoreTabelle::ErroreProprio(const QString &psRiga)
{
    MsgErrfrm(Variant::missing(), Variant::missing(), QString(), kCrLf + TestoPerMessaggio(psRiga));
    return Domanda(kProsegui);
}

bool CaricatoreTabelle::CaricaRigaTab(const QString &psRiga)
{
    if (UtilLib.ValVuoto(Variant(psRiga)))
        return true;
    // Every TAB ends a field, the last one too: "A1<TAB><TAB>" is three fields, the last two empty.
    QStringList campi = psRiga.split(QLatin1Char('\t'));
    // The empty element at the front makes fields count from 1, like the columns in m_colonne:
    // field 1 of a data row belongs to column 1, and in a definition field 1 is "Tabella:", field
    // 2 the table and field 3 the number of columns.
    campi.prepend(QString());
    if (campi.size() > 1 && testoUguale(TogliSpazi(campi[1]), QStringLiteral("Tabella:")))
        return Definizione(psRiga, campi);
    return DatiRiga(psRiga, campi);
}

bool CaricatoreTabelle::Definizione(const QString &psRiga, const QStringList &campi)
{
    // A definition that is not accepted leaves no definition behind: its rows must not go
    // into the table of an earlier one.
    m_definita = false;
    // Index of the last field, since element 0 is only filler.
    const int n = int(campi.size()) - 1;
    const QString tabella = n >= 2 ? campi[2] : QString();
    const int16_t numColonne = n >= 3 ? UtilLib.ValInt(Variant(campi[3])) : int16_t(0);
    if (n < 3 || numColonne < 1)
        return Domanda(QStringLiteral("Manca il numero dei campi") + kCrLf + TestoPerMessaggio(psRiga) + kCrLf + kProsegui);

    // Reads the columns from field 4 on: a name and a type each, plus the name of a translation
    // table when the type is negative. With the fields Tabella:, Articoli, 2, Articolo, -8,
    // Articoli, Descr, 8, the first column takes fields 4 to 6 and is stored as translated with
    // type 8, and the second takes fields 7 and 8. Everything stays in locals until the table has
    // been accepted.
    std::vector<Colonna> colonne(1);
    int pos = 4;
    for (int i = 1; i <= numColonne; ++i) {
        if (pos + 1 > n)
            return Domanda(QStringLiteral("Troppo pochi campi") + kCrLf + TestoPerMessaggio(psRiga) + kCrLf + kProsegui);
        Colonna c;
        c.nome = campi[pos];
        int16_t tipo = UtilLib.ValInt(Variant(campi[pos + 1]));
        pos += 2;
        if (tipo < 0) {
            if (pos > n)
                return Domanda(QStringLiteral("Troppo pochi campi") + kCrLf + TestoPerMessaggio(psRiga) + kCrLf + kProsegui);
            c.tradotta = true;
            c.tabTrasc = campi[pos++];
            tipo = int16_t(-tipo);
        }
        c.tipo = tipo;
        colonne.push_back(c);
    }

    // The table and its columns as the company database names them, never one of the
    // program's own tables.
    QString reale;
    DbTableDef def;
    try {
        // Keeps the database's own spelling of the name. The reserved-table test and the SQL use
        // this spelling and not the text from the file, which never enters a statement as a name.
        for (const QString &t : DbConn.DbDao(conn()).NomiTabelle())
            if (testoUguale(t, tabella))
                reale = t;
        if (!reale.isEmpty() && !TabellaRiservata(reale))
            def = DbConn.DefTabella(conn(), reale);
    } catch (const VbError &) {
        return ErroreProprio(psRiga);
    }
    if (reale.isEmpty() || TabellaRiservata(reale))
        return Domanda(QStringLiteral("Tabella ") + TestoPerMessaggio(tabella) +
                       QStringLiteral(": non è una tabella del database che si possa caricare") + kCrLf + TestoPerMessaggio(psRiga) +
                       kCrLf + kProsegui);

    int colonnaCodTrasc = 0;
    for (int i = 1; i <= numColonne; ++i) {
        Colonna &c = colonne[size_t(i)];
        // "CodTrasc" in a PianoConti definition stands for several real columns, so it is not
        // matched with a field: its position is remembered and InsRigaTab expands it. Any other
        // column the table lacks also keeps an empty nomeReale and is left out of the INSERT.
        if (testoUguale(reale, QStringLiteral("PianoConti")) && testoUguale(c.nome, QStringLiteral("CodTrasc"))) {
            colonnaCodTrasc = i;
            continue;
        }
        for (const DbField &f : def.Fields)
            if (testoUguale(f.Name, c.nome))
                c.nomeReale = f.Name;
    }

    // The previous table's line must get its count before mlRecInseriti goes back to zero below.
    // After two definitions the text reads, for example, "Articoli Record inseriti: 12" and then
    // an open line for the second table.
    if (msRiepTabelle.isEmpty())
        msRiepTabelle = QStringLiteral("Caricamento tabelle") + kCrLf;
    else
        ChiudiRiepilogo();
    msRiepTabelle += tabella + QStringLiteral(" Record inseriti: ");
    mlRecInseriti = 0;

    // From here on the definition is in force. The checks further down can only switch updating
    // off; they do not withdraw it.
    m_definita = true;
    m_saltaSenzaDefinizione = false;
    m_tabella = reale;
    m_tabellaFile = tabella;
    m_colonne = colonne;
    m_colonnaCodTrasc = colonnaCodTrasc;
    m_aggiorna = false;
    m_aggiornate.clear();
    m_chiavi.clear();

    // Gives the 1-based column of the definition, or 0 both when the file does not carry the name
    // and when the table lacks it. It searches m_colonne, so it can be used only after the
    // assignment above.
    auto cercaColonna = [&](const QString &nome) {
        for (int i = 1; i <= numColonne; ++i)
            if (testoUguale(m_colonne[size_t(i)].nome, nome))
                return m_colonne[size_t(i)].nomeReale.isEmpty() ? 0 : i;
        return 0;
    };

    QStringList colonneAgg;
    try {
        LeggiOpzioniAggiornamento(colonneAgg);
    } catch (const VbError &e) {
        // When the user agrees to go on after an error, the definition stays, with whatever update
        // options had been read by then.
        if (UtilLib.NumErrore(e.numero()) != ErrNum::DuplicateKey && !ErroreProprio(psRiga))
            return false;
    }
    // The key is the table's primary index, read whether or not the rows may update, so that
    // an insert and an update translate the same key value.
    bool senzaChiave = false;
    // A key field that the file does not carry is kept with column 0, which the update checks
    // below look for. With an account-code column the key list stays empty: accounts are found by
    // CodTrascodifica, and Letterale then has no key column to translate.
    if (m_colonnaCodTrasc == 0) {
        for (const DbIndex &ix : def.Indexes)
            if (ix.Primary)
                for (const DbField &f : ix.Fields)
                    m_chiavi.push_back({f.Name, cercaColonna(f.Name)});
        senzaChiave = m_chiavi.empty();
    }
    if (!m_aggiorna)
        return true;

    bool mancaAggiornata = false;
    for (const QString &nome : colonneAgg) {
        const int c = cercaColonna(nome);
        if (c > 0)
            m_aggiornate.push_back({m_colonne[size_t(c)].nomeReale, c});
        else
            mancaAggiornata = true;
    }
    // When updating is impossible the definition is still good for inserting: the result is true,
    // and a row whose key already exists is then passed over without being written or counted.
    if (m_aggiornate.empty()) {
        Avviso(QStringLiteral("Tabella ") + m_tabellaFile + QStringLiteral(": non è disponibile nessuno dei campi da aggiornare"));
        m_aggiorna = false;
        return true;
    }
    if (m_colonnaCodTrasc == 0) {
        if (senzaChiave) {
            Avviso(QStringLiteral("Tabella ") + m_tabellaFile +
                   QStringLiteral(": non ha una chiave primaria, le sue righe non possono essere aggiornate"));
            m_aggiorna = false;
            return true;
        }
        // Every key field must come from the file. With a key of two fields and only one supplied,
        // the WHERE could match many rows instead of one, and column 0 has no name or value to
        // build a condition from.
        for (const Abbinata &k : m_chiavi) {
            if (k.colonna == 0) {
                Avviso(QStringLiteral("Tabella ") + m_tabellaFile +
                       QStringLiteral(": non sono disponibili tutti i campi chiave necessari per aggiornare"));
                m_aggiorna = false;
                return true;
            }
        }
    }
    // A definition with the account-code column updates the accounts it finds by that code:
    // its update columns are the matched ones, with nothing to warn about.
    if (mancaAggiornata && m_colonnaCodTrasc == 0)
        Avviso(QStringLiteral("Tabella ") + m_tabellaFile + QStringLiteral(": attenzione mancano dei campi indicati per l'aggiornamento"));
    return true;
}

// Fills `colonneAgg` with the names of the columns that may be updated and sets m_aggiorna as soon
// as there is one. With no matching row in Appoggio, or only empty names, m_aggiorna stays false
// and the table is insert-only.
void CaricatoreTabelle::LeggiOpzioniAggiornamento(QStringList &colonneAgg)
{
    const QString c = connComune();
    scDbRs rs;
    const QString sql =
        QStringLiteral("SELECT Descr1, Descr2, Descr3, Descr4, Descr5, Memo1 FROM Appoggio WHERE ") +
        DbConn.SqlLike(c, QStringLiteral("Codice"),
                       UtilLib.SqlVal(Variant(Dialetto::modelloLike(QStringLiteral("ImportaTab*"))), 8)) +
        QStringLiteral(" AND Descr1 = ") + UtilLib.SqlVal(Variant(m_tabella), 8);
    const QString k = rs.ApriRs(DbConn, c, QString(), sql, false, int32_t(TipoRs::SolaLettura));
    if (rs.RsVuoto(k)) {
        rs.ChiudiRs(k);
        return;
    }
    // "tutti" is looked for in the first row only, and it replaces any list of names.
    if (testoUguale(rs.LeggiCampo(k, QStringLiteral("Descr2")).text(), QStringLiteral("tutti"))) {
        m_aggiorna = true;
        // This takes in the "CodTrasc" column too. cercaColonna answers 0 for it, so it does not
        // become an assignment.
        for (size_t i = 1; i < m_colonne.size(); ++i)
            colonneAgg << m_colonne[i].nome;
        rs.ChiudiRs(k);
        return;
    }
    // The names of all the rows add up: the comma-separated list of Memo1 together with the single
    // names in Descr2 to Descr5.
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        QStringList nomi;
        const QString memo = rs.LeggiCampo(k, QStringLiteral("Memo1")).text();
        if (!memo.isEmpty())
            nomi << memo.split(QLatin1Char(','));
        for (const char *d : {"Descr2", "Descr3", "Descr4", "Descr5"})
            nomi << rs.LeggiCampo(k, QLatin1String(d)).text();
        for (const QString &nome : nomi) {
            if (nome.isEmpty())
                continue;
            colonneAgg << nome;
            m_aggiorna = true;
        }
    }
    rs.ChiudiRs(k);
}

bool CaricatoreTabelle::TraduciChiave() const { return TabellaTradotta(m_imp.TabTrascod, m_tabella); }

QString CaricatoreTabelle::ValoreColonna(int colonna, const QStringList &valori) const
{
    // A row with fewer values than the definition has columns reads as empty here instead of going
    // out of range.
    const QString v = colonna < valori.size() ? valori[colonna] : QString();
    const QString &nome = m_colonne[size_t(colonna)].nome;
    // An article without a VAT code gets the default of the settings. Letterale calls this method,
    // so the rule holds for inserts and updates alike.
    if (UtilLib.ValVuoto(Variant(v)) && testoUguale(m_tabella, QStringLiteral("Articoli")) &&
        (testoUguale(nome, QStringLiteral("IvaVendite")) || testoUguale(nome, QStringLiteral("IvaAcquisti"))))
        return m_imp.CodIvaDef;
    return v;
}

// The literal of a column's value; the first key column's value goes through TabTrascod when
// the table is translated, the same way for an insert, an update's assignments and its key.
QString CaricatoreTabelle::Letterale(int colonna, const QStringList &valori, bool traduciChiave) const
{
    QString v = ValoreColonna(colonna, valori);
    // An empty value becomes a bare Null and is not sent to the translation. UpdRigaTab compares
    // its key literals with this exact spelling, so the two must change together.
    if (UtilLib.ValVuoto(Variant(v)))
        return QStringLiteral("Null");
    if (traduciChiave && !m_chiavi.empty() && m_chiavi.front().colonna == colonna)
        v = CercaCodTrasc(conn(), m_tabella, v).text();
    return UtilLib.SqlVal(Variant(v), m_colonne[size_t(colonna)].tipo);
}

int16_t CaricatoreTabelle::InsRigaTab(const QString &psRiga, const QString &gruppo, const QString &mastro,
                                      const QString &conto, const QStringList &valori)
{
    try {
        const bool traduci = TraduciChiave();
        QStringList colonne, letterali;
        for (int i = 1; i < int(m_colonne.size()); ++i) {
            // One column of the file becomes four columns of the table. The two lists are matched
            // by position in the statement, so the names and the literals must keep the same
            // order. The account's three parts come from the caller, and only CodTrascodifica
            // comes from the row.
            if (i == m_colonnaCodTrasc) {
                colonne << QStringLiteral("Gruppo,Mastro,Conto,CodTrascodifica");
                letterali << QStringList({UtilLib.SqlVal(Variant(gruppo), 8), UtilLib.SqlVal(Variant(mastro), 8),
                                          UtilLib.SqlVal(Variant(conto), 8),
                                          UtilLib.SqlVal(Variant(ValoreColonna(i, valori)), 8)})
                                 .join(QLatin1Char(','));
            } else if (!m_colonne[size_t(i)].nomeReale.isEmpty()) {
                colonne << m_colonne[size_t(i)].nomeReale;
                letterali << Letterale(i, valori, traduci);
            }
        }
        DbConn.EseguiSql(conn(), QStringLiteral("INSERT INTO ") + m_tabella + QStringLiteral(" (") +
                                     colonne.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                     letterali.join(QLatin1Char(',')) + QStringLiteral(")"));
        // Kept for the summary. On a duplicate key this line is not reached, so the count keeps
        // the value it had before the call.
        m_righeUltimo = DbConn.RigheModificate(conn());
        return -1;
    } catch (const VbError &e) {
        // Only a duplicate key means that the row is there already; a failed server call is
        // an error like any other.
        if (UtilLib.NumErrore(e.numero()) == ErrNum::DuplicateKey)
            return 1;
        MsgErrfrm(Variant::missing(), Variant::missing(), QString(), kCrLf + TestoPerMessaggio(psRiga));
        return 0;
    }
}

int16_t CaricatoreTabelle::UpdRigaTab(const QString &psRiga, const QStringList &valori)
{
    try {
        const bool traduci = TraduciChiave();
        QStringList assegnazioni, condizioni;
        for (const Abbinata &a : m_aggiornate)
            assegnazioni << a.nome + QStringLiteral(" = ") + Letterale(a.colonna, valori, traduci);
        // Accounts are found by their external code, other tables by their whole primary key.
        if (m_colonnaCodTrasc > 0) {
            condizioni << QStringLiteral("PianoConti.CodTrascodifica = ") +
                              UtilLib.SqlVal(Variant(ValoreColonna(m_colonnaCodTrasc, valori)),
                                             m_colonne[size_t(m_colonnaCodTrasc)].tipo);
        } else {
            for (const Abbinata &k : m_chiavi) {
                const QString l = Letterale(k.colonna, valori, traduci);
                // In SQL a comparison "= Null" is never true, so an empty key value needs IS NULL;
                // otherwise the existing row would not be found.
                condizioni << m_colonne[size_t(k.colonna)].nomeReale +
                                  (l == QLatin1String("Null") ? QStringLiteral(" IS NULL") : QStringLiteral(" = ") + l);
            }
        }
        // An UPDATE without conditions would change the whole table. The error raised here is
        // caught just below, so the row ends as failed, with the error window, and nothing is
        // executed.
        if (assegnazioni.isEmpty() || condizioni.isEmpty())
            sollevaErrore(ErrNum::InvalidProcedureCall, QStringLiteral("UpdRigaTab"));
        DbConn.EseguiSql(conn(), QStringLiteral("UPDATE ") + m_tabella + QStringLiteral(" SET ") +
                                     assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                                     condizioni.join(QStringLiteral(" AND ")));
        m_righeUltimo = DbConn.RigheModificate(conn());
        // No row changed is taken as "not there yet", which lets DatiRiga try the insert.
        return m_righeUltimo == 0 ? int16_t(1) : int16_t(-1);
    } catch (const VbError &) {
        MsgErrfrm(Variant::missing(), Variant::missing(), QString(), kCrLf + TestoPerMessaggio(psRiga));
        return 0;
    }
}

// Replaces values in place. An empty value, or one with no match in TabTrascod, stays as the file
// gives it; an error is shown, and the row continues with the values replaced up to then.
void CaricatoreTabelle::CercaTabTrasc(QStringList &valori)
{
    try {
        for (int i = 1; i < int(m_colonne.size()) && i < valori.size(); ++i) {
            const Colonna &c = m_colonne[size_t(i)];
            if (!c.tradotta || UtilLib.ValVuoto(Variant(valori[i])))
                continue;
            const RigaLetta r = PrimaRiga(conn(),
                                          QStringLiteral("SELECT CodInt1 FROM TabTrascod WHERE TabTrascod.Tabella = ") +
                                              UtilLib.SqlVal(Variant(c.tabTrasc), 8) +
                                              QStringLiteral(" AND TabTrascod.CodExt = ") +
                                              UtilLib.SqlVal(Variant(valori[i]), 8),
                                          {QStringLiteral("CodInt1")});
            if (r.trovata)
                valori[i] = r.testo(0);
        }
    } catch (const VbError &) {
        MsgErrfrm();
    }
}

bool CaricatoreTabelle::DatiRiga(const QString &psRiga, QStringList campi)
{
    if (!m_definita) {
        if (m_saltaSenzaDefinizione)
            return true;
        return Domanda(QStringLiteral("Ci sono dei dati antecedenti la definizione di tabelle da caricare") + kCrLf +
                       kProsegui);
    }
    // `campi` is this method's own copy, so the blanks go from the values while psRiga keeps the
    // original line for the messages.
    for (QString &c : campi)
        c = TogliSpaziCoda(c);
    const int n = int(m_colonne.size()) - 1;
    // A row may have more fields than the definition has columns, and the extra ones are not used,
    // but not fewer. With three columns, "A1<TAB>B" has two fields and is refused, while
    // "A1<TAB>B<TAB>" has three and passes. The error is raised and caught on the spot so that it
    // goes through the usual error window.
    if (campi.size() - 1 < n) {
        try {
            sollevaErrore(ErrNum::SubscriptOutOfRange, QStringLiteral("CaricaRigaTab"));
        } catch (const VbError &) {
            return ErroreProprio(psRiga);
        }
    }
    // Cleared for each row, so that one that writes nothing adds nothing to the summary.
    m_righeUltimo = 0;
    int16_t stato = 0;
    QString gruppo, mastro, conto;
    int16_t esito = 0;
    bool fatto = false;
    try {
        // The account is looked up with the code as the file wrote it, before CercaTabTrasc
        // replaces any value. For definitions without an account-code column `stato` stays 0.
        if (m_colonnaCodTrasc > 0)
            stato = CercaCliFor(conn(), m_imp, campi[m_colonnaCodTrasc], gruppo, mastro, conto);
    } catch (const VbError &e) {
        if (UtilLib.NumErrore(e.numero()) != ErrNum::DuplicateKey)
            return ErroreProprio(psRiga);
    }
    // With -2 nothing is written and `fatto` stays false, which leads to the question below.
    if (stato != -2) {
        CercaTabTrasc(campi);
        // Chooses which statement goes first; the other follows only when the first answers 1.
        // With updating allowed and OrdRIc equal to "I", an existing row gives 1 from the insert
        // and is then updated; with another OrdRIc the update goes first and a missing row is then
        // inserted. An existing account (-1) takes the update branch in every case, so it is not
        // inserted a second time.
        const bool primaAggiorna =
            (!testoUguale(m_imp.OrdRIc, QStringLiteral("I")) && m_aggiorna && stato != 1) || stato == -1;
        if (primaAggiorna) {
            if (m_aggiorna) {
                esito = UpdRigaTab(psRiga, campi);
                if (esito == 1 && stato != -1)
                    esito = InsRigaTab(psRiga, gruppo, mastro, conto, campi);
                fatto = esito != 0;
            } else {
                fatto = true;  // an existing account, not to be updated
            }
        } else {
            esito = InsRigaTab(psRiga, gruppo, mastro, conto, campi);
            if (esito == 1 && m_aggiorna)
                esito = UpdRigaTab(psRiga, campi);
            // A result of 1 counts as done: the row exists already and may not be updated, or
            // there was nothing to change. Only 0, a failure whose window has been shown, leads to
            // the question.
            fatto = esito != 0;
        }
    }
    if (!fatto)
        return Domanda(kProsegui);

    Pannello.LabTSDL = m_tabellaFile;
    if (m_colonnaCodTrasc > 0) {
        Pannello.LabTit1 = QStringLiteral("Codice:");
        Pannello.labDet1 = campi[m_colonnaCodTrasc];
        Pannello.LabTit2.clear();
        Pannello.LabDet2.clear();
    } else {
        Pannello.LabTit1 = m_colonne[1].nome;
        Pannello.labDet1 = campi.value(1);
        if (n >= 2) {
            Pannello.LabTit2 = m_colonne[2].nome;
            Pannello.LabDet2 = campi.value(2);
        }
    }
    if (PannelloAggiornato)
        PannelloAggiornato();
    // Updated rows are counted together with inserted ones.
    mlRecInseriti += int32_t(m_righeUltimo);
    return true;
}

bool CaricatoreTabelle::CaricaFileTabelle(const QString &fileOrdini, const QString &idAzienda,
                                          const std::function<bool()> &continua)
{
    const QString fileTab = NomeFileTabelle(fileOrdini);
    if (!QFileInfo(fileTab).isFile())
        return true;
    FileRighe tab;
    if (!tab.apri(fileTab, FineRiga::CrLfOCr))
        return true;
    // Both files' companies are known before the first row is written, so that a file for
    // another company leaves nothing behind.
    auto altraAzienda = [&](const QString &codice) {
        if (testoUguale(codice, idAzienda))
            return false;
        Avviso(QStringLiteral("Il file non è per questa azienda ma per: ") + TestoPerMessaggio(codice));
        return true;
    };
    FileRighe ord;
    QString codice;
    // Only the first line of the order file is examined. If the file cannot be opened, or that
    // line names no company, this check is passed over and the table file's own line decides.
    if (ord.apri(fileOrdini, FineRiga::Qualunque) && RigaAzienda(ord.leggiRiga(), codice) && altraAzienda(codice))
        return false;
    // The table file is held in memory because its company line may stand anywhere and must be
    // compared before the first statement commits.
    QStringList righe;
    while (!tab.fine())
        righe << tab.leggiRiga();
    for (const QString &r : righe) {
        if (RigaAzienda(r, codice)) {
            if (altraAzienda(codice))
                return false;
            break;
        }
    }

    IniziaFile();
    bool aziendaVista = false;
    bool ok = true;
    for (const QString &r : righe) {
        // A stop leaves the result true, and the rows written so far stay in the database.
        if (continua && !continua())
            break;
        // The company line is neither a definition nor a row; passed on, it would be treated as
        // data.
        if (!aziendaVista && RigaAzienda(r, codice)) {
            aziendaVista = true;
            continue;
        }
        if (!CaricaRigaTab(r)) {
            ok = false;
            break;
        }
    }
    // Reached after a stop or a refusal too, so the last table's line gets its count in those
    // cases as well.
    ChiudiRiepilogo();
    return ok;
}
