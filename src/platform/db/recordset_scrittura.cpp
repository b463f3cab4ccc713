// Write-back of a recordset: new rows, edits and deletes go to each table the written columns
// come from, by that table's primary key. An edit carries the row as it was read, so that a row
// changed by someone else in the meantime is not overwritten (3197). The statements return
// the row as the engine stored it, which becomes the recordset's row.
#include "platform/db/recordset.h"

namespace {

QString q(const QString &nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool stessoNome(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

[[noreturn]] void nonAggiornabile(const QString &perche)
{
    throw VbError(3027, QStringLiteral("Impossibile aggiornare: %1").arg(perche), QStringLiteral("DbRs"));
}

}  // namespace

struct Recordset::Tabella {
    std::shared_ptr<const InfoTabella> info;
    std::vector<int> colonne;               // one recordset column per table column
    std::vector<const InfoCampo *> campi;   // the table column of each
    std::vector<size_t> scritte;            // positions in colonne written by the caller
};

std::shared_ptr<const InfoTabella> Recordset::info(const QString &tabella) { return m_conn->infoTabella(tabella); }

std::vector<Recordset::Tabella> Recordset::tabelleScritte(bool nuovo)
{
    std::vector<Tabella> tutte;
    for (size_t i = 0; i < m_colonne.size(); ++i) {
        const InfoColonna &c = m_colonne[i];
        if (c.tabella.isEmpty())
            continue;
        Tabella *t = nullptr;
        for (Tabella &x : tutte)
            if (stessoNome(x.info->nome, c.tabella))
                t = &x;
        if (!t) {
            auto inf = info(c.tabella);
            if (!inf)
                continue;
            tutte.push_back(Tabella{inf, {}, {}, {}});
            t = &tutte.back();
        }
        const InfoCampo *campo = t->info->campo(c.colonnaBase);
        if (!campo)
            continue;
        bool doppia = false;
        for (const InfoCampo *g : t->campi)
            doppia = doppia || g == campo;
        if (doppia)
            continue;
        if (!m_scritti.empty() && m_scritti[i])
            t->scritte.push_back(t->colonne.size());
        t->colonne.push_back(int(i));
        t->campi.push_back(campo);
    }
    std::vector<Tabella> r;
    for (Tabella &t : tutte)
        if (!t.scritte.empty())
            r.push_back(std::move(t));
    // A new row with nothing written goes to the one table of the recordset.
    if (r.empty() && nuovo && tutte.size() == 1)
        r.push_back(std::move(tutte.front()));
    return r;
}

void Recordset::scrivi(const QString &campo, const Variant &valore)
{
    if (m_modo == Modo::Nessuno)
        throw VbError(3020, QStringLiteral("ScriviCampo senza NuovoRec o ModificaRec"), QStringLiteral("DbRs"));
    int i = indice(campo);
    if (i < 0)
        throw VbError(ErrNum::ItemNotFound, QStringLiteral("Campo \"%1\" inesistente nel recordset").arg(campo),
                      QStringLiteral("DbRs"));
    const InfoColonna &c = m_colonne[size_t(i)];
    if (c.tabella.isEmpty())
        throw VbError(3164, QStringLiteral("Il campo \"%1\" non è aggiornabile").arg(campo), QStringLiteral("DbRs"));
    TipoCampo tipo = c.tipo;
    if (auto inf = info(c.tabella))
        if (const InfoCampo *f = inf->campo(c.colonnaBase))
            tipo = f->tipo;
    Variant v = valorePerCampo(tipo, valore);
    // The same table column may stand more than once in a join: every copy shows the value.
    for (size_t k = 0; k < m_colonne.size(); ++k)
        if (stessoNome(m_colonne[k].tabella, c.tabella) && stessoNome(m_colonne[k].colonnaBase, c.colonnaBase)) {
            m_buffer[k] = v;
            m_scritti[k] = true;
        }
}

void Recordset::nuovo()
{
    soloSeModificabile();
    lasciaModifica();
    m_buffer.assign(m_colonne.size(), Variant::null());
    m_scritti.assign(m_colonne.size(), false);
    for (size_t i = 0; i < m_colonne.size(); ++i) {
        const InfoColonna &c = m_colonne[i];
        if (c.tabella.isEmpty())
            continue;
        if (auto inf = info(c.tabella))
            if (const InfoCampo *f = inf->campo(c.colonnaBase))
                m_buffer[i] = f->predefinito;
    }
    m_modo = Modo::Nuovo;
}

void Recordset::leggiRitorno(Istruzione &ist, const std::vector<int> &colonne, Riga &r)
{
    for (size_t k = 0; k < colonne.size(); ++k) {
        Variant v = ist.valore(int(k));
        const InfoColonna &c = m_colonne[size_t(colonne[k])];
        for (size_t j = 0; j < m_colonne.size(); ++j)
            if (stessoNome(m_colonne[j].tabella, c.tabella) && stessoNome(m_colonne[j].colonnaBase, c.colonnaBase))
                r[j] = v;
    }
}

namespace {

// Runs a write of the layer's own on one statement and leaves it ready for the next run.
struct Esecuzione {
    Istruzione &ist;
    ~Esecuzione() { ist.chiudi(); }
};

void preparaRitorno(Istruzione &ist, const std::vector<const InfoCampo *> &campi)
{
    ist.colonne();
    for (size_t k = 0; k < campi.size(); ++k)
        ist.impostaTipo(int(k), campi[k]->tipo);
}

QString elencoRitorno(const std::vector<const InfoCampo *> &campi)
{
    QStringList r;
    for (const InfoCampo *c : campi)
        r << q(c->nome);
    return r.join(QLatin1Char(','));
}

}  // namespace

void Recordset::salvaModifica()
{
    std::vector<Tabella> tabelle = tabelleScritte(false);
    const Driver &drv = m_conn->driver();
    const Riga &letta = riga(m_pos);
    const bool insieme = tabelle.size() > 1;
    if (insieme)
        m_conn->inizia();
    Riga nuova = m_buffer;
    try {
        for (Tabella &t : tabelle) {
            const QStringList chiave = t.info->chiavePrimaria();
            if (chiave.isEmpty())
                nonAggiornabile(QStringLiteral("la tabella %1 non ha chiave primaria").arg(t.info->nome));
            QStringList set, dove;
            std::vector<Variant> valori;
            for (size_t k : t.scritte) {
                set << q(t.campi[k]->nome) + QLatin1String(" = ") + drv.segnaposto(*t.campi[k]);
                valori.push_back(m_buffer[size_t(t.colonne[k])]);
            }
            for (const QString &k : chiave) {
                size_t pos = t.campi.size();
                for (size_t j = 0; j < t.campi.size(); ++j)
                    if (stessoNome(t.campi[j]->nome, k))
                        pos = j;
                if (pos == t.campi.size())
                    nonAggiornabile(QStringLiteral("la chiave %1.%2 non è tra i campi letti").arg(t.info->nome, k));
                dove << q(t.campi[pos]->nome) + QLatin1String(" = ") + drv.segnaposto(*t.campi[pos]);
                valori.push_back(letta[size_t(t.colonne[pos])]);
            }
            for (size_t j = 0; j < t.campi.size(); ++j) {
                if (chiave.contains(t.campi[j]->nome, Qt::CaseInsensitive))
                    continue;
                dove << drv.confrontoSicuro(*t.campi[j], q(t.campi[j]->nome));
                valori.push_back(letta[size_t(t.colonne[j])]);
            }
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                                    .arg(q(t.info->nome), set.join(QLatin1Char(',')),
                                         dove.join(QLatin1String(" AND ")), elencoRitorno(t.campi));
            m_conn->primaDiScrivere();
            Istruzione &ist = m_conn->preparaScrittura(sql);
            Esecuzione e{ist};
            for (size_t k = 0; k < valori.size(); ++k)
                ist.lega(int(k + 1), valori[k]);
            ist.esegui();
            preparaRitorno(ist, t.campi);
            if (!ist.prossima())
                throw VbError(ErrNum::RowChanged,
                              QStringLiteral("Il record della tabella %1 è stato modificato o cancellato da un altro utente")
                                  .arg(t.info->nome),
                              QStringLiteral("DbRs"));
            leggiRitorno(ist, t.colonne, nuova);
            while (ist.prossima()) {
            }
        }
        if (insieme)
            m_conn->conferma();
    } catch (...) {
        if (insieme) {
            try {
                m_conn->annulla();
            } catch (const VbError &) {
            }
        }
        throw;
    }
    m_conn->impostaRighe(1);
    m_scartabile = false;
    riga(m_pos) = std::move(nuova);
    m_ultModif = m_pos;
    lasciaModifica();
}

void Recordset::salvaNuovo()
{
    // A new row goes after every row of the query.
    leggiTutto();
    m_scartabile = false;
    std::vector<Tabella> tabelle = tabelleScritte(true);
    if (tabelle.empty())
        nonAggiornabile(QStringLiteral("nessun campo scritto appartiene a una tabella"));
    const Driver &drv = m_conn->driver();
    const bool insieme = tabelle.size() > 1;
    if (insieme)
        m_conn->inizia();
    Riga nuova = m_buffer;
    try {
        for (Tabella &t : tabelle) {
            QStringList nomi, segni;
            std::vector<Variant> valori;
            for (size_t k : t.scritte) {
                nomi << q(t.campi[k]->nome);
                segni << drv.segnaposto(*t.campi[k]);
                valori.push_back(m_buffer[size_t(t.colonne[k])]);
            }
            const QString sql =
                nomi.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(q(t.info->nome), elencoRitorno(t.campi))
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                          .arg(q(t.info->nome), nomi.join(QLatin1Char(',')), segni.join(QLatin1Char(',')),
                               elencoRitorno(t.campi));
            m_conn->primaDiScrivere();
            Istruzione &ist = m_conn->preparaScrittura(sql);
            Esecuzione e{ist};
            for (size_t k = 0; k < valori.size(); ++k)
                ist.lega(int(k + 1), valori[k]);
            ist.esegui();
            preparaRitorno(ist, t.campi);
            if (ist.prossima())
                leggiRitorno(ist, t.colonne, nuova);
            while (ist.prossima()) {
            }
        }
        if (insieme)
            m_conn->conferma();
    } catch (...) {
        if (insieme) {
            try {
                m_conn->annulla();
            } catch (const VbError &) {
            }
        }
        throw;
    }
    m_conn->impostaRighe(1);
    const long long n = m_base + (long long)m_righe.size();
    m_righe.push_back(std::move(nuova));
    if (m_pos >= n)
        m_pos = n + 1;  // past the end it stays past the end
    m_ultModif = n;
    lasciaModifica();
}

void Recordset::cancella()
{
    soloSeModificabile();
    lasciaModifica();
    if (m_suCancellata || m_pos < 0 || !assicura(m_pos))
        nessunaRigaCorrente();
    leggiTutto();
    m_scartabile = false;
    m_scritti.clear();
    std::vector<Tabella> tutte;
    {
        // The row goes from the first table of the recordset whose key is among its columns.
        m_scritti.assign(m_colonne.size(), true);
        tutte = tabelleScritte(false);
        m_scritti.clear();
    }
    const Driver &drv = m_conn->driver();
    const Riga &letta = riga(m_pos);
    for (Tabella &t : tutte) {
        const QStringList chiave = t.info->chiavePrimaria();
        if (chiave.isEmpty())
            continue;
        QStringList dove;
        std::vector<Variant> valori;
        for (const QString &k : chiave) {
            for (size_t j = 0; j < t.campi.size(); ++j)
                if (stessoNome(t.campi[j]->nome, k)) {
                    dove << q(t.campi[j]->nome) + QLatin1String(" = ") + drv.segnaposto(*t.campi[j]);
                    valori.push_back(letta[size_t(t.colonne[j])]);
                }
        }
        if (dove.size() != chiave.size())
            continue;
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(t.info->nome), dove.join(QLatin1String(" AND ")));
        m_conn->primaDiScrivere();
        Istruzione &ist = m_conn->preparaScrittura(sql);
        Esecuzione e{ist};
        for (size_t k = 0; k < valori.size(); ++k)
            ist.lega(int(k + 1), valori[k]);
        ist.esegui();
        m_conn->impostaRighe(ist.righeToccate());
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
