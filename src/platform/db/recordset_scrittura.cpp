// Write-back of a recordset: new rows, edits and deletes go to each table the written columns
// come from, by that table's primary key. An edit carries the row as it was read, so that a row
// changed by someone else in the meantime is not overwritten (3197). A new row comes back from
// the engine with the values it gave the columns that were not written (defaults, numbers).
// The statements are built once for each set of written columns and kept prepared.
#include "platform/db/recordset_scrittura.h"

#include <algorithm>

namespace {

QString q(const QString &nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Case folds one character into one: names of another length differ.
bool stessoNome(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void nonAggiornabile(const QString &perche)
{
    throw VbError(3027, QStringLiteral("Impossibile aggiornare: %1").arg(perche), QStringLiteral("DbRs"));
}

// Runs a write of the layer's own and leaves its statement ready for the next run.
struct Esecuzione {
    Istruzione &ist;
    ~Esecuzione() { ist.chiudi(); }
};

}  // namespace

Recordset::~Recordset() { chiudiCursore(); }

void Recordset::dimenticaScrittura() { m_scrittura.reset(); }

bool Recordset::scritturaAttuale()
{
    // The table definitions it was built on are still the connection's.
    return !m_scrittura || m_generazioneScrittura == m_conn->generazioneSchema();
}

Recordset::Scrittura &Recordset::scrittura()
{
    if (m_scrittura)
        return *m_scrittura;
    // The first write of the recordset: the write-back of its columns as the table definitions
    // stand now, built once for every recordset of the same query.
    FormaRisultato &forma = *m_forma;
    const unsigned long long generazione = m_conn->generazioneSchema();
    if (m_conn->aperta() && forma.scrittura && forma.generazioneScrittura == generazione) {
        m_scrittura = forma.scrittura;
        m_generazioneScrittura = generazione;
        return *m_scrittura;
    }
    const std::vector<InfoColonna> &colonne = forma.colonne;
    auto s = std::make_shared<Scrittura>();
    const size_t n = colonne.size();
    s->tabellaDi.assign(n, -1);
    s->posizioneDi.assign(n, -1);
    s->predefiniti.assign(n, Variant::null());
    s->tipoDi.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const InfoColonna &c = colonne[i];
        s->tipoDi[i] = c.tipo;
        if (c.tabella.isEmpty())
            continue;
        // A table the query reads more than once is written through each of its occurrences
        // apart, by that occurrence's own key; a column whose occurrence the text does not tell
        // is not written at all.
        const int origine = i < forma.origini.size() ? forma.origini[i] : -1;
        if (origine < 0 && std::count_if(forma.sorgenti.begin(), forma.sorgenti.end(),
                                         [&](const SorgenteSql &z) { return stessoNome(z.tabella, c.tabella); }) > 1)
            continue;
        int t = -1;
        for (size_t k = 0; k < s->tabelle.size(); ++k)
            if (stessoNome(s->tabelle[k].info->nome, c.tabella) && s->tabelle[k].origine == origine)
                t = int(k);
        if (t < 0) {
            auto inf = m_conn->infoTabella(c.tabella);
            if (!inf)
                continue;
            s->tabelle.push_back(Scrittura::Tabella{inf, {}, {}, {}, false, origine});
            t = int(s->tabelle.size() - 1);
        }
        Scrittura::Tabella &tab = s->tabelle[size_t(t)];
        const InfoCampo *campo = tab.info->campo(c.colonnaBase);
        if (!campo)
            continue;
        int pos = -1;
        for (size_t k = 0; k < tab.campi.size(); ++k)
            if (tab.campi[k] == campo)
                pos = int(k);
        if (pos < 0) {
            tab.campi.push_back(campo);
            tab.colonne.emplace_back();
            pos = int(tab.campi.size() - 1);
        }
        tab.colonne[size_t(pos)].push_back(int(i));
        s->tabellaDi[i] = t;
        s->posizioneDi[i] = pos;
        s->tipoDi[i] = campo->tipo;
        s->predefiniti[i] = campo->predefinito;
    }
    for (Scrittura::Tabella &tab : s->tabelle) {
        const QStringList chiave = tab.info->chiavePrimaria();
        tab.chiaveCompleta = !chiave.isEmpty();
        for (const QString &k : chiave) {
            int pos = -1;
            for (size_t j = 0; j < tab.campi.size(); ++j)
                if (stessoNome(tab.campi[j]->nome, k))
                    pos = int(j);
            tab.chiaveCompleta = tab.chiaveCompleta && pos >= 0;
            tab.chiave.push_back(pos);
        }
    }
    forma.scrittura = s;
    forma.generazioneScrittura = generazione;
    m_scrittura = std::move(s);
    m_generazioneScrittura = generazione;
    return *m_scrittura;
}

void Recordset::scrivi(const QString &campo, const Variant &valore)
{
    if (m_modo == Modo::Nessuno)
        throw VbError(3020, QStringLiteral("ScriviCampo senza NuovoRec o ModificaRec"), QStringLiteral("DbRs"));
    int i = indice(campo);
    if (i < 0)
        throw VbError(ErrNum::ItemNotFound, QStringLiteral("Campo \"%1\" inesistente nel recordset").arg(campo),
                      QStringLiteral("DbRs"));
    scriviColonna(i, valore, campo);
}

void Recordset::scriviColonna(int i, const Variant &valore, const QString &campo)
{
    if (m_modo == Modo::Nessuno)
        throw VbError(3020, QStringLiteral("ScriviCampo senza NuovoRec o ModificaRec"), QStringLiteral("DbRs"));
    Scrittura &s = scrittura();
    const int t = s.tabellaDi[size_t(i)];
    if (t < 0)
        throw VbError(3164, QStringLiteral("Il campo \"%1\" non è aggiornabile").arg(campo), QStringLiteral("DbRs"));
    const Scrittura::Tabella &tab = s.tabelle[size_t(t)];
    const size_t pos = size_t(s.posizioneDi[size_t(i)]);
    Variant v = valorePerCampo(s.tipoDi[size_t(i)], valore, tab.campi[pos]->obbligatorio);
    // The same table column may stand more than once in a join: every copy shows the value.
    for (int k : tab.colonne[pos]) {
        m_buffer[size_t(k)] = v;
        m_scritti[size_t(k)] = 1;
    }
}

void Recordset::nuovo()
{
    soloSeModificabile();
    lasciaModifica();
    m_buffer = scrittura().predefiniti;
    m_scritti.assign(m_forma->colonne.size(), 0);
    m_modo = Modo::Nuovo;
    perdiCorrente();
}

void Recordset::modifica()
{
    soloSeModificabile();
    lasciaModifica();
    if (m_suCancellata || m_pos < 0 || !assicura(m_pos))
        nessunaRigaCorrente();
    scrittura();
    m_buffer = riga(m_pos);
    m_scritti.assign(m_forma->colonne.size(), 0);
    m_modo = Modo::Modifica;
    perdiCorrente();
}

namespace {

// One table of the recordset to write, with the positions of its fields that were written.
struct Lavoro {
    int tabella;
    std::vector<char> scritte;
};

// The tables that have at least one written field, in the recordset's order.
template <class Tabelle>
std::vector<Lavoro> lavoriDiScrittura(const Tabelle &tabelle, const std::vector<char> &scritti)
{
    std::vector<Lavoro> lavori;
    for (size_t t = 0; t < tabelle.size(); ++t) {
        const auto &tab = tabelle[t];
        Lavoro l{int(t), std::vector<char>(tab.campi.size(), 0)};
        bool qualcosa = false;
        for (size_t p = 0; p < tab.campi.size(); ++p)
            for (int c : tab.colonne[p])
                if (scritti[size_t(c)]) {
                    l.scritte[p] = 1;
                    qualcosa = true;
                }
        if (qualcosa)
            lavori.push_back(std::move(l));
    }
    return lavori;
}

// Runs the writes of one save; when they go to several tables they go in as one unit.
template <class F>
void comeUnita(Connessione &c, bool insieme, F &&scrivi)
{
    if (insieme)
        c.tuttoONiente(scrivi);
    else
        scrivi();
}

// Binds, from parameter n on, the values a row holds for the given fields of a table; answers
// the next parameter number.
template <class Tabella, class RigaValori>
int legaCampi(Istruzione &ist, int n, const std::vector<int> &campi, const Tabella &tab, const RigaValori &riga)
{
    for (int p : campi)
        ist.lega(n++, riga[size_t(tab.colonne[size_t(p)].front())]);
    return n;
}

// The set of written positions of a table, as the key of its statement: looked up as it
// stands, copied only when a new statement is kept under it.
class ChiavePiano {
public:
    ChiavePiano(char tipo, int tabella, const std::vector<char> &scritte)
    {
        const size_t n = scritte.size() + 2;
        char *k = m_breve;
        if (n > sizeof m_breve) {
            m_lunga.resize(qsizetype(n));
            k = m_lunga.data();
        }
        k[0] = tipo;
        k[1] = char(tabella);
        for (size_t p = 0; p < scritte.size(); ++p)
            k[p + 2] = scritte[p] ? '1' : '0';
        m_chiave = n > sizeof m_breve ? m_lunga : QByteArray::fromRawData(m_breve, qsizetype(n));
    }
    ChiavePiano(const ChiavePiano &) = delete;
    ChiavePiano &operator=(const ChiavePiano &) = delete;
    const QByteArray &operator*() const { return m_chiave; }
    QByteArray copia() const { return QByteArray(m_chiave.constData(), m_chiave.size()); }

private:
    char m_breve[120];
    QByteArray m_lunga;
    QByteArray m_chiave;
};

}  // namespace

void Recordset::salvaModifica()
{
    Scrittura &s = scrittura();
    const Driver &drv = m_conn->driver();

    std::vector<Lavoro> lavori = lavoriDiScrittura(s.tabelle, m_scritti);
    // A row read in the transaction still open, with nothing written or undone since, on an
    // engine where no one else writes meanwhile, is as it was read: its key alone finds it.
    const bool comeLetta = m_conn->nienteCambiato(m_letta);

    comeUnita(*m_conn, lavori.size() > 1, [&] {
        for (const Lavoro &l : lavori) {
            const Scrittura::Tabella &tab = s.tabelle[size_t(l.tabella)];
            if (!tab.chiaveCompleta)
                nonAggiornabile(QStringLiteral("la chiave primaria della tabella %1 non è tra i campi letti").arg(tab.info->nome));
            const ChiavePiano k(comeLetta ? 'K' : 'U', l.tabella, l.scritte);
            auto it = s.piani.find(*k);
            if (it == s.piani.end()) {
                Scrittura::Piano piano;
                QStringList set, dove;
                for (size_t p = 0; p < tab.campi.size(); ++p)
                    if (l.scritte[p]) {
                        set << q(tab.campi[p]->nome) + QLatin1String(" = ") + drv.segnaposto(*tab.campi[p]);
                        piano.parametri.push_back(int(p));
                    }
                for (int p : tab.chiave) {
                    dove << q(tab.campi[size_t(p)]->nome) + QLatin1String(" = ") + drv.segnaposto(*tab.campi[size_t(p)]);
                    piano.letti.push_back(p);
                }
                for (size_t p = 0; p < tab.campi.size() && !comeLetta; ++p) {
                    if (std::find(tab.chiave.begin(), tab.chiave.end(), int(p)) != tab.chiave.end())
                        continue;
                    dove << drv.confrontoSicuro(*tab.campi[p], q(tab.campi[p]->nome));
                    piano.letti.push_back(int(p));
                }
                piano.ist = m_conn->preparaScrittura(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                                         .arg(q(tab.info->nome), set.join(QLatin1Char(',')),
                                                              dove.join(QLatin1String(" AND "))));
                it = s.piani.insert(k.copia(), std::move(piano));
            }
            const Scrittura::Piano &piano = *it;
            m_conn->primaDiScrivere("UPDATE", tab.info->nome);
            Istruzione &ist = *piano.ist;
            Esecuzione e{ist};
            int n = legaCampi(ist, 1, piano.parametri, tab, m_buffer);
            // The row as read, taken only now: reading other cursors through before the write
            // may have moved the rows.
            legaCampi(ist, n, piano.letti, tab, riga(m_pos));
            ist.esegui();
            if (ist.righeToccate() == 0)
                throw VbError(ErrNum::RowChanged,
                              QStringLiteral("Il record della tabella %1 è stato modificato o cancellato da un altro utente")
                                  .arg(tab.info->nome),
                              QStringLiteral("DbRs"));
        }
    });
    m_conn->impostaRighe(1);
    // The rows of one table, each at most once: the save changed only the row that now holds
    // what was saved, and the others still stand as they were read.
    if (comeLetta && m_forma->sorgenti.size() == 1 && !m_forma->sorgenti.front().tabella.isEmpty() && lavori.size() == 1)
        m_letta = m_conn->istante();
    m_scartabile = false;
    // The buffer is not read again before the next edit or new row sets it whole.
    std::swap(riga(m_pos), m_buffer);
    m_ultModif = m_pos;
    lasciaModifica();
}

void Recordset::salvaNuovo()
{
    Scrittura &s = scrittura();
    // A new row goes after every row of the query.
    leggiTutto();
    m_scartabile = false;
    const Driver &drv = m_conn->driver();

    std::vector<Lavoro> lavori = lavoriDiScrittura(s.tabelle, m_scritti);
    // A new row with nothing written goes to the one table of the recordset.
    if (lavori.empty() && s.tabelle.size() == 1)
        lavori.push_back(Lavoro{0, std::vector<char>(s.tabelle[0].campi.size(), 0)});
    if (lavori.empty())
        nonAggiornabile(QStringLiteral("nessun campo scritto appartiene a una tabella"));

    Riga nuova = m_buffer;
    comeUnita(*m_conn, lavori.size() > 1, [&] {
        for (const Lavoro &l : lavori) {
            const Scrittura::Tabella &tab = s.tabelle[size_t(l.tabella)];
            const ChiavePiano k('I', l.tabella, l.scritte);
            auto it = s.piani.find(*k);
            if (it == s.piani.end()) {
                Scrittura::Piano piano;
                QStringList nomi, segni, ritorno;
                for (size_t p = 0; p < tab.campi.size(); ++p) {
                    if (l.scritte[p]) {
                        nomi << q(tab.campi[p]->nome);
                        segni << drv.segnaposto(*tab.campi[p]);
                        piano.parametri.push_back(int(p));
                    } else {
                        ritorno << q(tab.campi[p]->nome);
                        piano.ritorno.push_back(int(p));
                    }
                }
                QString sql = nomi.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(tab.info->nome))
                                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(q(tab.info->nome), nomi.join(QLatin1Char(',')),
                                                        segni.join(QLatin1Char(',')));
                sql += drv.senzaConflitto();
                if (!ritorno.isEmpty())
                    sql += QLatin1String(" RETURNING ") + ritorno.join(QLatin1Char(','));
                piano.ist = m_conn->preparaScrittura(sql, true);
                it = s.piani.insert(k.copia(), std::move(piano));
            }
            const Scrittura::Piano &piano = *it;
            m_conn->primaDiScrivere("INSERT", tab.info->nome);
            Istruzione &ist = *piano.ist;
            Esecuzione e{ist};
            legaCampi(ist, 1, piano.parametri, tab, m_buffer);
            ist.esegui();
            if (!drv.senzaConflitto().isEmpty() && ist.righeToccate() == 0)
                throw VbError(ErrNum::DuplicateKey,
                              QStringLiteral("La tabella %1 ha già una riga con la stessa chiave").arg(tab.info->nome),
                              QStringLiteral("DbRs"));
            if (!piano.ritorno.empty()) {
                ist.colonne();
                for (size_t j = 0; j < piano.ritorno.size(); ++j)
                    ist.impostaTipo(int(j), tab.campi[size_t(piano.ritorno[j])]->tipo);
                if (ist.prossima())
                    for (size_t j = 0; j < piano.ritorno.size(); ++j) {
                        Variant v = ist.valore(int(j));
                        for (int c : tab.colonne[size_t(piano.ritorno[j])])
                            nuova[size_t(c)] = v;
                    }
                while (ist.prossima()) {
                }
            }
        }
    });
    m_conn->impostaRighe(1);
    const long long n = m_base + (long long)m_righe.size();
    m_righe.push_back(std::move(nuova));
    if (m_pos >= n)
        m_pos = n + 1;  // past the end it stays past the end
    m_ultModif = n;
    lasciaModifica();
    // Rows appended behind the current position leave memory a window at a time.
    scarta(m_pos);
}

void Recordset::cancella()
{
    soloSeModificabile();
    lasciaModifica();
    if (m_suCancellata || m_pos < 0 || !assicura(m_pos))
        nessunaRigaCorrente();
    leggiTutto();
    m_scartabile = false;
    Scrittura &s = scrittura();
    const Driver &drv = m_conn->driver();
    // The row goes from the first table of the recordset whose key is among its columns.
    for (size_t t = 0; t < s.tabelle.size(); ++t) {
        const Scrittura::Tabella &tab = s.tabelle[t];
        if (!tab.chiaveCompleta)
            continue;
        const ChiavePiano k('D', int(t), {});
        auto it = s.piani.find(*k);
        if (it == s.piani.end()) {
            Scrittura::Piano piano;
            QStringList dove;
            for (int p : tab.chiave) {
                dove << q(tab.campi[size_t(p)]->nome) + QLatin1String(" = ") + drv.segnaposto(*tab.campi[size_t(p)]);
                piano.letti.push_back(p);
            }
            piano.ist = m_conn->preparaScrittura(
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(tab.info->nome), dove.join(QLatin1String(" AND "))));
            it = s.piani.insert(k.copia(), std::move(piano));
        }
        const Scrittura::Piano &piano = *it;
        m_conn->primaDiScrivere("DELETE", tab.info->nome);
        Istruzione &ist = *piano.ist;
        Esecuzione e{ist};
        // Every row is read by now: no reading through moves them.
        legaCampi(ist, 1, piano.letti, tab, riga(m_pos));
        ist.esegui();
        m_conn->impostaRighe(ist.righeToccate());
        perdiCorrente();
        m_righe.erase(m_righe.begin() + (m_pos - m_base));
        m_suCancellata = true;
        if (m_ultModif == m_pos)
            m_ultModif = -1;
        else if (m_ultModif > m_pos)
            --m_ultModif;
        return;
    }
    nonAggiornabile(QStringLiteral("nessuna tabella del recordset ha la chiave tra i campi letti"));
}
