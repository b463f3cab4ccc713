#include "platform/db/recordset_scrittura.h"

#include <QDataStream>
#include <cstring>

#include "platform/db/select_una_riga.h"


namespace {

// Rows read at the opening: most recordsets end within them, and their cursor is then released.
constexpr int PrimaLettura = 512;
// Rows kept behind the current one on a long forward read.
constexpr long long Finestra = 10000;

QString senzaPuntoEVirgola(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

// Case folds one character into one: names of another length differ.
bool stessoNome(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[Tabella].[Campo]" as "Tabella.Campo": names never hold brackets of their own.
QString senzaParentesi(QString s)
{
    s.remove(QLatin1Char('['));
    s.remove(QLatin1Char(']'));
    return s.trimmed();
}

}  // namespace

Recordset::Recordset(std::shared_ptr<Connessione> conn, const QString &sql, bool modificabile, ParametriSql parametri)
    : m_conn(std::move(conn)), m_sql(senzaPuntoEVirgola(sql)), m_parametri(std::move(parametri)),
      m_modificabile(modificabile)
{
    Apertura a = apri(m_sql, m_modificabile, m_parametri);
    m_forma = std::move(a.forma);
    adotta(std::move(a));
}

void Recordset::riapri(const QString &sql, bool modificabile, const ParametriSql &parametri)
{
    // The new query runs first: when it fails, the recordset keeps what it had.
    QString testo = senzaPuntoEVirgola(sql);
    Apertura a = apri(testo, modificabile, parametri);
    chiudiCursore();
    m_sql = std::move(testo);
    m_parametri = parametri;
    m_modificabile = modificabile;
    // The same columns from the same tables (a record read again by another key): names and
    // the write-back already built still hold, unless a table's definition changed meanwhile.
    const bool stesse = (a.forma == m_forma || stessaForma(*m_forma, *a.forma)) && scritturaAttuale();
    if (!stesse) {
        m_forma = std::move(a.forma);
        dimenticaNomi();
        dimenticaScrittura();
    }
    // The rows read before lend their storage to the next reads.
    perdiCorrente();
    for (Riga &r : m_righe) {
        if (m_riciclo.size() >= size_t(PrimaLettura))
            break;
        m_riciclo.push_back(std::move(r));
    }
    dimenticaArchivio();
    m_scartabile = true;
    m_pos = 0;
    m_suCancellata = false;
    m_ultModif = -1;
    m_nonTrovato = false;
    m_criterio.reset();
    m_modo = Modo::Nessuno;
    adotta(std::move(a));
}

void Recordset::adotta(Apertura &&a)
{
    m_righe = std::move(a.righe);
    m_base = 0;
    m_contaCursore = a.conta;
    m_letta = a.letta;
    m_cursore = std::move(a.cursore);
    trovaCorrente();
    if (m_cursore)
        registra();
}

std::unique_ptr<Istruzione> Recordset::nuovoCursore(const QString &sql, bool modificabile,
                                                    const ParametriSql &parametri) const
{
    // A read-only recordset is read forward and never written through: it streams, unless it
    // gives one row whatever the data.
    auto ist = modificabile || unaRigaSola(sql) ? m_conn->preparaLettura(sql) : m_conn->preparaFlusso(sql);
    ist->legaTutti(parametri);
    return ist;
}

void Recordset::registra()
{
    // On an engine whose cursors do not survive writes, every cursor is read through before a
    // write; a streamed read begun inside a transaction is read through before a rollback.
    if (!m_conn->cursoriStabili() || (!m_modificabile && m_conn->livelloTransazione() > 0))
        m_idCursore = m_conn->registraCursore([this] { leggiTutto(); });
}

bool Recordset::stesseColonne(const std::vector<InfoColonna> &a, const std::vector<InfoColonna> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].nome != b[i].nome || a[i].tabella != b[i].tabella || a[i].colonnaBase != b[i].colonnaBase
            || a[i].tipo != b[i].tipo)
            return false;
    return true;
}

bool Recordset::stessaForma(const FormaRisultato &a, const FormaRisultato &b)
{
    if (!stesseColonne(a.colonne, b.colonne) || a.origini != b.origini || a.sorgenti.size() != b.sorgenti.size())
        return false;
    for (size_t k = 0; k < a.sorgenti.size(); ++k)
        if (!stessoNome(a.sorgenti[k].esposto, b.sorgenti[k].esposto) || !stessoNome(a.sorgenti[k].tabella, b.sorgenti[k].tabella))
            return false;
    return true;
}

bool Recordset::stesseLette(const FormaRisultato &forma, const std::vector<InfoColonna> &lette,
                            unsigned long long schema)
{
    const std::vector<InfoColonna> &a = forma.colonne;
    if (forma.schema != schema || a.size() != lette.size() || forma.tipiLetti.size() != lette.size())
        return false;
    // Descriptions the driver kept share their texts: most compare by address.
    const auto uguali = [](const QString &x, const QString &y) {
        return x.size() == y.size() && (x.constData() == y.constData() || x == y);
    };
    for (size_t i = 0; i < a.size(); ++i)
        if (forma.tipiLetti[i] != lette[i].tipo || !uguali(a[i].nome, lette[i].nome) || !uguali(a[i].tabella, lette[i].tabella)
            || !uguali(a[i].colonnaBase, lette[i].colonnaBase))
            return false;
    return true;
}

std::shared_ptr<FormaRisultato> Recordset::formaDi(Istruzione &cursore, const QString &sql)
{
    const std::vector<InfoColonna> &lette = cursore.colonne();
    const bool server = m_conn->motore() == Motore::Postgres && !lette.empty();
    const unsigned long long schema = m_conn->generazioneSchema();
    // Recordsets opened on the same text share what they learn of its columns.
    std::shared_ptr<FormaRisultato> f = m_conn->forma(sql);
    // The types the table definitions give these very columns, as a shape learnt on the same
    // schema found them: the text's own shape, else the recordset's (a record read again by
    // another key written in the text). Their names are then not looked up again.
    const FormaRisultato *nota = nullptr;
    if (server) {
        if (f && stesseLette(*f, lette, schema))
            nota = f.get();
        else if (m_forma && stesseLette(*m_forma, lette, schema))
            nota = m_forma.get();
    }
    std::vector<InfoColonna> tipizzate;
    if (nota) {
        for (size_t i = 0; i < lette.size(); ++i)
            if (nota->colonne[i].tipo != lette[i].tipo)
                cursore.impostaTipo(int(i), nota->colonne[i].tipo);
        if (nota == f.get())
            return f;
        tipizzate = nota->colonne;
    } else if (server) {
        // The server reports only its base types: the table's definition tells yes/no columns
        // and amounts apart.
        tipizzate = lette;
        // The columns of one table come one after another: its definition is looked up once for them.
        const QString *tabella = nullptr;
        std::shared_ptr<const InfoTabella> inf;
        for (size_t i = 0; i < tipizzate.size(); ++i) {
            InfoColonna &c = tipizzate[i];
            if (c.tabella.isEmpty())
                continue;
            if (!tabella || *tabella != c.tabella) {
                inf = m_conn->infoTabella(c.tabella);
                tabella = &c.tabella;
            }
            if (inf)
                if (const InfoCampo *f = inf->campo(c.colonnaBase)) {
                    c.tipo = f->tipo;
                    cursore.impostaTipo(int(i), f->tipo);
                }
        }
    }
    const std::vector<InfoColonna> &colonne = server ? tipizzate : lette;
    if (f && stesseColonne(f->colonne, colonne))
        return f;
    auto nuova = std::make_shared<FormaRisultato>();
    nuova->colonne = colonne;
    nuova->schema = schema;
    nuova->tipiLetti.reserve(lette.size());
    for (const InfoColonna &c : lette)
        nuova->tipiLetti.push_back(c.tipo);
    if (auto analisi = analizzaSelect(sql)) {
        nuova->origini = originiColonne(*analisi, colonne, [this](const QString &t) { return m_conn->infoTabella(t); });
        nuova->sorgenti = std::move(analisi->sorgenti);
    } else {
        nuova->origini.assign(colonne.size(), -1);
    }
    // Opened again on the same columns (a record read again by another key, the key often
    // written in the text): the recordset's own.
    if (m_forma && stessaForma(*m_forma, *nuova))
        return m_forma;
    static unsigned long long ultimoIdColonne = 0;
    nuova->id = ++ultimoIdColonne;
    m_conn->ricordaForma(sql, nuova);
    return nuova;
}

std::optional<TestoLegato> Recordset::legato(const QString &sql, const ParametriSql &parametri) const
{
    if (!m_conn->driver().letteraliLegabili())
        return std::nullopt;
    return letteraliComeParametri(sql, parametri);
}

Recordset::Apertura Recordset::apri(const QString &sql, bool modificabile, const ParametriSql &parametri)
{
    Apertura a;
    const std::optional<TestoLegato> l = legato(sql, parametri);
    const QString &testo = l ? l->testo : sql;
    a.letta = m_conn->istante();
    a.cursore = nuovoCursore(testo, modificabile, l ? l->parametri : parametri);
    a.cursore->esegui();
    a.forma = formaDi(*a.cursore, testo);
    a.conta = a.cursore->righeRisultato();
    if (a.forma->colonne.empty()) {
        a.cursore.reset();
        return a;
    }
    // A value that cannot be read (an amount out of range) fails the opening: the cursor goes
    // with it, and the connection never heard of it.
    for (int i = 0; i < PrimaLettura; ++i) {
        if (!a.cursore->prossima()) {
            a.cursore.reset();
            break;
        }
        Riga r;
        if (!m_riciclo.empty()) {
            r = std::move(m_riciclo.back());
            m_riciclo.pop_back();
        }
        a.cursore->leggiRiga(r);
        a.righe.push_back(std::move(r));
    }
    return a;
}

void Recordset::chiudiCursoreSenzaFinire(std::unique_ptr<Istruzione> &dove)
{
    if (m_idCursore) {
        m_conn->togliCursore(m_idCursore);
        m_idCursore = 0;
    }
    dove = std::move(m_cursore);
}

void Recordset::chiudiCursore()
{
    if (m_idCursore) {
        m_conn->togliCursore(m_idCursore);
        m_idCursore = 0;
    }
    m_cursore.reset();
}

// Written out where it is called: the step of a long read is the one in assicuraLento.
[[gnu::always_inline]] inline bool Recordset::leggiUna()
{
    if (!m_cursore)
        return false;
    // The next row is read into its place at the end of the window (a dropped row's storage
    // when there is one), which is given up again when the rows ended or the row cannot be read.
    if (!m_righe.haSlotLibero() && !m_riciclo.empty()) {
        m_righe.push_back(std::move(m_riciclo.back()));
        m_riciclo.pop_back();
    } else {
        m_righe.aggiungi();
    }
    bool letta;
    try {
        letta = m_cursore->prossimaRiga(m_righe.back());
    } catch (...) {
        m_righe.pop_back();
        throw;
    }
    if (!letta) {
        m_righe.pop_back();
        chiudiCursore();
        return false;
    }
    if (m_righe.size() >= size_t(2 * Finestra))
        scarta(m_pos);
    return true;
}

void Recordset::scarta(long long finoA)
{
    // Rows go a window at a time, when twice the window is held.
    if (m_righe.size() < size_t(2 * Finestra))
        return;
    long long togli = finoA - Finestra - m_base;
    if (togli <= 0)
        return;
    if (!m_scartabile) {
        // Rows that may hold writes cannot be read again from the query: they go to the file,
        // unless rows before the window were already dropped (then everything stays).
        if ((long long)m_posArchivio.size() != m_base)
            return;
        archivia(togli);
    }
    // The rows dropped keep their slots for the rows read next.
    perdiCorrente();
    m_righe.togliInTesta(size_t(togli));
    m_base += togli;
    trovaCorrente();
}

void Recordset::archivia(long long quante)
{
    if (!m_archivio) {
        m_archivio = std::make_unique<QTemporaryFile>();
        if (!m_archivio->open())
            throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Impossibile creare il file temporaneo del recordset"),
                          QStringLiteral("DbRs"));
    }
    // Rows go after every row already there (a row read back moved the file's position). They
    // are put together in memory with the bytes QDataStream reads back (big-endian, a text as its
    // byte count and UTF-16, a null text as 0xFFFFFFFF) and written a large piece at a time: a
    // stream writing value by value to the file cost more than the appends it followed.
    const qint64 inizio = m_archivio->size();
    if (!m_archivio->seek(inizio))
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Impossibile scrivere il file temporaneo del recordset"),
                      QStringLiteral("DbRs"));
    // Pieces of about 32 kB, so that the rows going out cost hardly any memory.
    std::vector<char> blocco(size_t(1) << 16);
    size_t usati = 0;
    qint64 scritti = 0;
    const auto scrivi = [&] {
        if (m_archivio->write(blocco.data(), qint64(usati)) != qint64(usati))
            throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Impossibile scrivere il file temporaneo del recordset"),
                          QStringLiteral("DbRs"));
        scritti += qint64(usati);
        usati = 0;
    };
    const auto metti = [&](quint64 v, int byte) {
        if (usati + size_t(byte) > blocco.size())
            blocco.resize(2 * blocco.size() + size_t(byte));
        char *b = blocco.data() + usati;
        for (int j = 0; j < byte; ++j)
            b[j] = char(v >> (8 * (byte - 1 - j)));
        usati += size_t(byte);
    };
    for (long long i = 0; i < quante; ++i) {
        if (usati >= blocco.size() / 2)
            scrivi();
        m_posArchivio.push_back(inizio + scritti + qint64(usati));
        const Riga &r = m_righe[size_t(i)];
        metti(quint32(r.size()), 4);
        for (const Variant &v : r) {
            metti(quint16(qint16(v.type())), 2);
            switch (v.type()) {
            case VarType::Integer:
            case VarType::Long:
            case VarType::Boolean:
            case VarType::Currency:
                metti(quint64(qint64(v.rawInt())), 8);
                break;
            case VarType::Single:
            case VarType::Double:
            case VarType::Date: {
                const double d = v.rawDouble();
                quint64 bit = 0;
                std::memcpy(&bit, &d, sizeof bit);
                metti(bit, 8);
                break;
            }
            case VarType::String: {
                const QString &t = v.rawString();
                if (t.isNull()) {
                    metti(0xFFFFFFFFu, 4);
                    break;
                }
                metti(quint32(t.size() * 2), 4);
                for (QChar c : t)
                    metti(c.unicode(), 2);
                break;
            }
            default:
                break;
            }
        }
    }
    scrivi();
    if (!m_archivio->flush())
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Impossibile scrivere il file temporaneo del recordset"),
                      QStringLiteral("DbRs"));
}

void Recordset::riprendiDaArchivio(long long da)
{
    std::vector<Riga> righe(size_t(m_base - da));
    QDataStream in(m_archivio.get());
    for (long long p = da; p < m_base; ++p) {
        m_archivio->seek(m_posArchivio[size_t(p)]);
        quint32 n = 0;
        in >> n;
        Riga &r = righe[size_t(p - da)];
        r.resize(n);
        for (Variant &v : r) {
            qint16 tipo = 0;
            in >> tipo;
            qint64 i = 0;
            double d = 0;
            QString t;
            switch (VarType(tipo)) {
            case VarType::Integer: in >> i; v = Variant(int16_t(i)); break;
            case VarType::Long: in >> i; v = Variant(int32_t(i)); break;
            case VarType::Boolean: in >> i; v = Variant(i != 0); break;
            case VarType::Currency: in >> i; v = Variant(Currency::fromRaw(i)); break;
            case VarType::Single: in >> d; v = Variant(float(d)); break;
            case VarType::Double: in >> d; v = Variant(d); break;
            case VarType::Date: in >> d; v = Variant(VbDate::fromSerial(d)); break;
            case VarType::String: in >> t; v = Variant(std::move(t)); break;
            case VarType::Null: v = Variant::null(); break;
            case VarType::Missing: v = Variant::missing(); break;
            default: v = Variant(); break;
            }
        }
    }
    if (in.status() != QDataStream::Ok)
        throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Impossibile leggere il file temporaneo del recordset"),
                      QStringLiteral("DbRs"));
    // The rows are in memory again; when they leave it once more they are written anew.
    perdiCorrente();
    m_righe.inserisciInTesta(std::move(righe));
    m_posArchivio.resize(size_t(da));
    m_base = da;
    trovaCorrente();
}

void Recordset::dimenticaArchivio()
{
    m_archivio.reset();
    m_posArchivio.clear();
}

void Recordset::leggiTutto()
{
    while (leggiUna()) {
    }
}

void Recordset::rileggiDaCapo()
{
    // The rows in memory, the current one among them, are written over from here on.
    perdiCorrente();
    chiudiCursore();
    m_righe.clear();
    m_base = 0;
    dimenticaArchivio();
    // Moving back over a long read: from here on the rows stay.
    m_scartabile = false;
    const std::optional<TestoLegato> l = legato(m_sql, m_parametri);
    m_letta = m_conn->istante();
    m_cursore = l ? nuovoCursore(l->testo, m_modificabile, l->parametri) : nuovoCursore(m_sql, m_modificabile, m_parametri);
    m_cursore->esegui();
    m_cursore->colonne();
    const std::vector<InfoColonna> &colonne = m_forma->colonne;
    for (size_t i = 0; i < colonne.size(); ++i)
        m_cursore->impostaTipo(int(i), colonne[i].tipo);
    registra();
}

bool Recordset::assicuraLento(long long p)
{
    if (p < 0)
        return false;
    if (p < m_base) {
        if (!m_scartabile && (long long)m_posArchivio.size() == m_base)
            riprendiDaArchivio(p);
        else
            rileggiDaCapo();
    } else if (!leggiUna()) {
        // Not in the window and not before it: past its last row, one row at least to read.
        return false;
    }
    while (p >= m_base + (long long)m_righe.size())
        if (!leggiUna())
            return false;
    // A forward read reads the row it moved to only here.
    trovaCorrente();
    return true;
}

bool Recordset::vuoto() { return !assicura(0); }

bool Recordset::inizio() { return m_pos < 0 || vuoto(); }

void Recordset::primo()
{
    lasciaModifica();
    m_suCancellata = false;
    m_pos = 0;
    assicura(0);
    trovaCorrente();
}

void Recordset::precedente()
{
    lasciaModifica();
    m_suCancellata = false;
    if (m_pos >= 0) {
        if (m_pos > 0 && !assicura(m_pos - 1)) {
            // Past the end of a recordset whose rows were dropped: the count tells where it ends.
            m_pos = conta();
        }
        --m_pos;
        if (m_pos >= 0)
            assicura(m_pos);
    }
    trovaCorrente();
}

void Recordset::ultimo()
{
    lasciaModifica();
    m_suCancellata = false;
    while (leggiUna())
        scarta(m_base + (long long)m_righe.size() - 1);
    long long n = conta();
    m_pos = n > 0 ? n - 1 : 0;
    assicura(m_pos);
    trovaCorrente();
}

long long Recordset::conta()
{
    if (!m_cursore)
        return m_base + (long long)m_righe.size();
    if (m_contaCursore >= 0)
        return m_contaCursore;
    try {
        auto ist = m_conn->preparaLettura(QStringLiteral("SELECT COUNT(*) FROM (%1) orv_conta").arg(m_sql));
        ist->legaTutti(m_parametri);
        ist->esegui();
        if (ist->prossima()) {
            m_contaCursore = ist->valore(0).toDouble() >= 0 ? (long long)ist->valore(0).toDouble() : -1;
            ist->chiudi();
        }
    } catch (const VbError &) {
        m_contaCursore = -1;
    }
    if (m_contaCursore < 0) {
        leggiTutto();
        return m_base + (long long)m_righe.size();
    }
    return m_contaCursore;
}

long long Recordset::posizione()
{
    if (m_pos < 0 || !assicura(m_pos))
        return -1;
    return m_pos;
}

void Recordset::vaiPosizione(long long p)
{
    lasciaModifica();
    if (!assicura(p))
        throw VbError(3001, QStringLiteral("Posizione %1 inesistente").arg(p), QStringLiteral("DbRs"));
    m_pos = p;
    m_suCancellata = false;
    trovaCorrente();
}

void Recordset::cercaPrimo(const QString &criteri)
{
    lasciaModifica();
    if (!m_criterio || m_criterio->testo() != criteri) {
        auto c = Criterio::analizza(criteri);
        c->lega([this](const QString &n) { return indice(n); });
        m_criterio = std::move(c);
    }
    for (long long p = 0; assicura(p); ++p) {
        if (m_criterio->vale(riga(p))) {
            m_pos = p;
            m_suCancellata = false;
            m_nonTrovato = false;
            trovaCorrente();
            return;
        }
    }
    m_nonTrovato = true;
    trovaCorrente();
}

const Recordset::Riga *Recordset::rigaCorrenteLenta()
{
    if (m_modo != Modo::Nessuno)
        return &m_buffer;
    if (m_suCancellata || m_pos < 0 || !assicura(m_pos))
        return nullptr;
    return &riga(m_pos);
}

const Variant &Recordset::leggiLento(int i)
{
    if (i < 0)
        return ValoreAssente;
    const Riga *r = rigaCorrenteLenta();
    // The next reads of this row need not look again.
    trovaCorrente();
    return r ? (*r)[size_t(i)] : ValoreAssente;
}

const QString &Recordset::nessunNome()
{
    // Text at an address of its own, with no count to keep (copied into every entry).
    static constexpr char16_t testo[] = u"nessun nome";
    static const QString nome = QString::fromRawData(reinterpret_cast<const QChar *>(testo), 11);
    return nome;
}

void Recordset::dimenticaNomi()
{
    m_recenti = {};
    m_usati = 0;
    m_prossimoRecente = 0;
    m_tentativo = 0;
}

unsigned IndiciDeiNomi::hashDi(const QString &nome)
{
    // The length, the first four characters and the last eight: names of one recordset differ
    // in those (a table's name in front, the column's at the end); names that share them only
    // meet further along the table, where the whole text tells them apart.
    const char *p = reinterpret_cast<const char *>(nome.constData());
    const size_t n = size_t(nome.size()) * sizeof(QChar);
    const auto parola = [p](size_t da) {
        uint64_t w;
        std::memcpy(&w, p + da, 8);
        return w;
    };
    uint64_t a = 0, b = 0, c = 0;
    if (n >= 16) {
        a = parola(0);
        b = parola(n - 16);
        c = parola(n - 8);
    } else if (n >= 8) {
        a = parola(0);
        c = parola(n - 8);
    } else {
        std::memcpy(&a, p, n);
    }
    uint64_t h = (a ^ (n * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ b ^ (h >> 31)) * 0x94D049BB133111EBull;
    h = (h ^ c ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull;
    return unsigned(h ^ (h >> 32));
}

int IndiciDeiNomi::trova(const QString &nome) const
{
    if (m_voci.empty())
        return Assente;
    const unsigned h = hashDi(nome);
    const size_t maschera = m_voci.size() - 1;
    for (size_t k = h & maschera;; k = (k + 1) & maschera) {
        const Voce &v = m_voci[k];
        if (!v.piena)
            return Assente;
        if (v.hash == h && v.nome.size() == nome.size()
            && std::memcmp(v.nome.constData(), nome.constData(), size_t(nome.size()) * sizeof(QChar)) == 0)
            return v.indice;
    }
}

void IndiciDeiNomi::aggiungi(const QString &nome, int indice)
{
    if (2 * (m_piene + 1) > m_voci.size()) {
        std::vector<Voce> vecchie(std::max<size_t>(16, 2 * m_voci.size()));
        vecchie.swap(m_voci);
        m_piene = 0;
        for (Voce &v : vecchie)
            if (v.piena)
                aggiungi(v.nome, v.indice);
    }
    const unsigned h = hashDi(nome);
    const size_t maschera = m_voci.size() - 1;
    size_t k = h & maschera;
    while (m_voci[k].piena)
        k = (k + 1) & maschera;
    // Its own copy of the characters: the caller's text may be one it writes over later.
    m_voci[k] = Voce{QString(nome.constData(), nome.size()), indice, h, true};
    ++m_piene;
}

int Recordset::indiceAltrove(const QString &campo)
{
    // A text only its caller holds was made for this call: it is in no entry of the ring (an
    // entry holds its text), and its address will serve other texts once the caller drops it.
    // It is looked up by its characters, and kept out of the ring, where it would push out the
    // names that come back at the same address.
    const bool diPassaggio = campo.isDetached();
    if (!diPassaggio) {
        const size_t n = m_usati;
        for (size_t j = 0; j < n; ++j) {
            const NomeRecente &r = m_recenti[j];
            if (stessoTestoInMemoria(r.nome, campo)) {
                m_tentativo = r.seguente;
                return r.indice;
            }
        }
    }
    return indiceLento(campo, diPassaggio);
}

int Recordset::indiceLento(const QString &campo, bool diPassaggio)
{
    IndiciDeiNomi &indici = m_forma->indici;
    int i = indici.trova(campo);
    if (i == IndiciDeiNomi::Assente) {
        i = cercaIndice(campo);
        indici.aggiungi(campo, i);
    }
    if (i == IndiceAmbiguo)
        throw VbError(ErrNum::AmbiguousField,
                      QStringLiteral("Il campo \"%1\" può indicare colonne di più tabelle della query: "
                                     "va indicato con il nome che la query dà alla sua tabella")
                          .arg(campo),
                      QStringLiteral("DbRs"));
    if (diPassaggio)
        return i;
    m_recenti[m_prossimoRecente].nome = campo;
    m_recenti[m_prossimoRecente].indice = i;
    m_prossimoRecente = (m_prossimoRecente + 1) % m_recenti.size();
    if (m_usati < m_recenti.size()) {
        ++m_usati;
        // The filled entries are tried in a ring.
        if (m_usati >= 2)
            m_recenti[m_usati - 2].seguente = unsigned(m_usati - 1);
        m_recenti[m_usati - 1].seguente = 0;
    }
    return i;
}

int Recordset::cercaIndice(const QString &campo) const
{
    const FormaRisultato &f = *m_forma;
    const std::vector<InfoColonna> &colonne = f.colonne;
    QString nome = senzaParentesi(campo);
    int punto = nome.lastIndexOf(QLatin1Char('.'));
    if (punto <= 0) {
        // A plain name: the first column of that name.
        for (size_t i = 0; i < colonne.size(); ++i)
            if (stessoNome(colonne[i].nome, nome))
                return int(i);
        return -1;
    }
    const QString tab = nome.left(punto).trimmed();
    const QString col = nome.mid(punto + 1).trimmed();
    const auto origine = [&](size_t i) { return i < f.origini.size() ? f.origini[i] : -1; };
    // The table the query calls by that name (its alias, or its own name when it has none).
    int sorgente = -1;
    for (size_t k = 0; k < f.sorgenti.size() && sorgente < 0; ++k)
        if (stessoNome(f.sorgenti[k].esposto, tab))
            sorgente = int(k);
    if (sorgente >= 0)
        for (size_t i = 0; i < colonne.size(); ++i)
            if (origine(i) == sorgente && (stessoNome(colonne[i].colonnaBase, col) || stessoNome(colonne[i].nome, col)))
                return int(i);
    // A column of a query's other table is never the one asked for.
    const auto altrove = [&](size_t i) { return sorgente >= 0 && origine(i) >= 0 && origine(i) != sorgente; };
    // The table itself: its column, unless the table stands more than once and the columns of
    // that name come from different occurrences, or from occurrences the text does not tell.
    int trovata = -1;
    for (size_t i = 0; i < colonne.size(); ++i) {
        const InfoColonna &c = colonne[i];
        if (!stessoNome(c.tabella, tab) || !(stessoNome(c.colonnaBase, col) || stessoNome(c.nome, col)) || altrove(i))
            continue;
        if (trovata < 0)
            trovata = int(i);
        else if (origine(i) < 0 || origine(i) != origine(size_t(trovata)))
            return IndiceAmbiguo;
    }
    if (trovata >= 0)
        return trovata;
    // Not a column of a table of that name here: the column of that name, when the columns of
    // that name are all of one table, and not another occurrence of the very table asked for.
    const auto altraOccorrenza = [&](size_t i) {
        return altrove(i) && stessoNome(colonne[i].tabella, f.sorgenti[size_t(sorgente)].tabella);
    };
    for (size_t i = 0; i < colonne.size(); ++i) {
        if (!stessoNome(colonne[i].nome, col) || altraOccorrenza(i))
            continue;
        if (trovata < 0)
            trovata = int(i);
        else if (origine(i) < 0 || origine(i) != origine(size_t(trovata)))
            return IndiceAmbiguo;
    }
    return trovata;
}

void Recordset::nessunaRigaCorrente() const
{
    throw VbError(ErrNum::NoCurrentRecord, QStringLiteral("Nessun record corrente"), QStringLiteral("DbRs"));
}

void Recordset::soloSeModificabile() const
{
    if (!m_modificabile)
        throw VbError(3027, QStringLiteral("Il recordset è di sola lettura"), QStringLiteral("DbRs"));
}

void Recordset::aggiorna()
{
    if (m_modo == Modo::Nuovo)
        salvaNuovo();
    else if (m_modo == Modo::Modifica)
        salvaModifica();
    else
        throw VbError(3020, QStringLiteral("Salvataggio senza NuovoRec o ModificaRec"), QStringLiteral("DbRs"));
}

void Recordset::vaiUltModif()
{
    lasciaModifica();
    if (m_ultModif >= 0 && assicura(m_ultModif)) {
        m_pos = m_ultModif;
        m_suCancellata = false;
    }
    trovaCorrente();
}
