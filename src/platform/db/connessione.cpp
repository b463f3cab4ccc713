#include "platform/db/connessione.h"

#include <set>
#include <unistd.h>
#include <utility>

#include "platform/db/letterali_sql.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"

namespace {

// The connections whose commits do not wait for the disk now and wait before any message.
std::set<Connessione *> &senzaAttesa()
{
    static std::set<Connessione *> s;
    return s;
}

[[noreturn]] void transazioneAnnullata()
{
    throw VbError(ErrNum::ServerCallFailed, QStringLiteral("La transazione è stata annullata dal database dopo un errore"),
                  QStringLiteral("DbConn"));
}

[[noreturn]] void chiusa(const QString &nome)
{
    UtilLibrary::NotaLavoroIncerto();
    throw VbError(ErrNum::ServerCallFailed, QStringLiteral("Connessione %1 chiusa o interrotta").arg(nome),
                  QStringLiteral("DbConn"));
}

bool cambiaSchema(const QString &sql)
{
    const QStringView t = QStringView(sql).trimmed();
    return t.startsWith(QLatin1StringView("CREATE"), Qt::CaseInsensitive)
           || t.startsWith(QLatin1StringView("ALTER"), Qt::CaseInsensitive)
           || t.startsWith(QLatin1StringView("DROP"), Qt::CaseInsensitive);
}

}  // namespace

Connessione::Connessione(QString nome, std::unique_ptr<Driver> driver)
    : m_nome(std::move(nome)), m_motore(driver->motore()), m_driver(std::move(driver))
{
}

Connessione::~Connessione() { senzaAttesa().erase(this); }

void Connessione::chiudi()
{
    leggiCursoriAperti();
    m_forme.clear();
    m_scritture_preparate.clear();
    m_driver.reset();
    m_livello = 0;
    m_persa = false;
}

Driver &Connessione::d()
{
    if (!m_driver)
        chiusa(m_nome);
    return *m_driver;
}

const Driver &Connessione::driver() const
{
    if (!m_driver)
        chiusa(m_nome);
    return *m_driver;
}

bool Connessione::cursoriStabili() const { return driver().cursoriStabili(); }

void Connessione::impostaAttesaBlocco(int ms) { d().impostaAttesaBlocco(ms); }

void Connessione::iniziaCommitSenzaAttesa(bool primaDeiMessaggi)
{
    static const bool installato = [] {
        impostaPrimaDiMostrare(&Connessione::attendiDiscoPrimaDiMostrare);
        return true;
    }();
    (void)installato;
    if (m_senzaAttesa == 0)
        d().impostaAttesaDisco(false);
    ++m_senzaAttesa;
    if (primaDeiMessaggi && m_attesaAiMessaggi++ == 0)
        senzaAttesa().insert(this);
}

void Connessione::attendiDiscoPrimaDiMostrare()
{
    const std::set<Connessione *> connessioni = senzaAttesa();
    for (Connessione *c : connessioni) {
        if (c->m_senzaAttesa == 0 || c->m_commitNonAttesi == 0 || !c->m_driver)
            continue;
        try {
            c->attendiDisco();
            c->m_attesaFallitaDetta = false;
        } catch (const VbError &) {
            // Told once, in place of what was to be shown (which may say that the work is
            // done); what is shown next may be this very failure, so it is let through then.
            if (c->m_attesaFallitaDetta)
                continue;
            c->m_attesaFallitaDetta = true;
            throw;
        }
    }
}

void Connessione::fineCommitSenzaAttesa(bool primaDeiMessaggi)
{
    if (m_senzaAttesa == 0)
        return;
    if (primaDeiMessaggi && m_attesaAiMessaggi > 0 && --m_attesaAiMessaggi == 0)
        senzaAttesa().erase(this);
    if (--m_senzaAttesa > 0)
        return;
    m_attesaAiMessaggi = 0;
    const bool giaDetta = m_attesaFallitaDetta;
    m_attesaFallitaDetta = false;
    senzaAttesa().erase(this);
    if (!giaDetta) {
        tornaAdAttendere();
        return;
    }
    // A failed wait was told already and none has succeeded since: the user knows the work may
    // not last, and hearing it again adds nothing.
    try {
        tornaAdAttendere();
    } catch (const VbError &) {
    }
}

void Connessione::attendiDisco()
{
    if (m_senzaAttesa == 0)
        return;  // each commit has waited already
    if (m_commitNonAttesi == 0)
        return;  // nothing committed since the last wait
    tornaAdAttendere();
    d().impostaAttesaDisco(false);
}

void Connessione::tornaAdAttendere()
{
    if (m_commitNonAttesi == 0) {
        // Nothing committed since the last wait: only the setting comes back. A connection
        // lost meanwhile has nothing left to put on disk, and its next use tells it is lost.
        try {
            d().impostaAttesaDisco(true);
        } catch (const VbError &) {
        }
        return;
    }
    try {
        d().impostaAttesaDisco(true);
        if (m_primaDiAttendere)
            m_primaDiAttendere();
        d().attendiDisco();
    } catch (const VbError &e) {
        UtilLibrary::NotaLavoroIncerto();
        throw VbError(e.numero(),
                      QStringLiteral("Il lavoro svolto potrebbe non essere stato scritto su disco: ") + e.descrizione(),
                      e.origine());
    }
    ++m_atteseDisco;
    m_commitNonAttesi = 0;
}

void Connessione::impostaGuasto(int n, TipoGuasto tipo, long numero)
{
    m_guastoFra = n;
    m_guastoTipo = tipo;
    m_guastoNumero = numero;
}

void Connessione::impostaRichiamo(int n, std::function<void()> richiamo)
{
    m_richiamoFra = n;
    m_richiamo = std::move(richiamo);
}

void Connessione::contaPasso()
{
    d();
    ++m_scritture;
    if (m_richiamoFra > 0 && --m_richiamoFra == 0) {
        const std::function<void()> richiamo = std::exchange(m_richiamo, {});
        if (richiamo)
            richiamo();
    }
    if (m_guastoFra <= 0 || --m_guastoFra > 0)
        return;
    if (m_guastoTipo == TipoGuasto::Uscita)
        _exit(StatoUscitaGuasto);
    if (m_guastoTipo == TipoGuasto::Caduta) {
        m_forme.clear();
        m_scritture_preparate.clear();
        m_driver.reset();  // the engine drops whatever transaction was open
        m_livello = 0;
        m_persa = false;
        chiusa(m_nome);
    }
    throw VbError(m_guastoNumero, QStringLiteral("Guasto simulato"), QStringLiteral("DbConn"));
}

bool Connessione::transazionePersa()
{
    if (m_livello > 0 && !m_persa && !d().transazioneAperta())
        m_persa = true;
    return m_persa;
}

void Connessione::chiudiLivelloPerso()
{
    if (--m_livello == 0)
        m_persa = false;
}

void Connessione::primaDiScrivere(const char *tipo, const QString &tabella)
{
    if (m_traccia)
        m_traccia(tipo ? QLatin1String(tipo) + QLatin1Char(' ') + tabella : tabella);
    ++m_generazioneDati;
    contaPasso();
    // A write outside a transaction commits on its own.
    if (m_livello == 0 && m_senzaAttesa > 0)
        ++m_commitNonAttesi;
    if (transazionePersa())
        transazioneAnnullata();
    if (!m_driver->cursoriStabili())
        leggiCursoriAperti();
}

long long Connessione::esegui(const QString &sql) { return esegui(sql, {}); }

long long Connessione::esegui(const QString &sql, const ParametriSql &parametri)
{
    primaDiScrivere(nullptr, sql);
    if (cambiaSchema(sql)) {
        dimenticaSchema();
        m_scritture_preparate.clear();
        d().dimenticaPreparate();
    }
    m_righeModificate = 0;
    // A change of a record by its key written with literals runs, where a bound value stands
    // for its literal exactly, as one statement prepared once for every record it is run on.
    if (d().letteraliLegabili() && !(!parametri.empty() && m_senzaLetterali.contains(sql))) {
        if (auto legato = letteraliScritturaComeParametri(sql, parametri)) {
            m_righeModificate = eseguiLegata(legato->testo, legato->parametri);
            return m_righeModificate;
        }
        // A statement run row after row with its values bound is read for literals once.
        if (!parametri.empty()) {
            if (m_senzaLetterali.size() > 200)
                m_senzaLetterali.clear();
            m_senzaLetterali.insert(sql);
        }
    }
    m_righeModificate = parametri.empty() ? d().eseguiDiretto(sql) : eseguiLegata(sql, parametri);
    return m_righeModificate;
}

// A statement run with its values bound stays prepared for the next run of the same text, as a
// recordset's writes do: the driver is told where its values stand once, not again at every run.
long long Connessione::eseguiLegata(const QString &sql, const ParametriSql &parametri)
{
    const std::shared_ptr<Istruzione> ist = preparaScrittura(sql);
    struct Chiusura {
        Istruzione &ist;
        ~Chiusura() { ist.chiudi(); }
    } chiusura{*ist};
    ist->legaTutti(parametri);
    ist->esegui();
    while (ist->prossima()) {
    }
    return ist->righeToccate();
}

std::unique_ptr<Istruzione> Connessione::preparaLettura(const QString &sql) { return d().prepara(sql); }

std::unique_ptr<Istruzione> Connessione::preparaFlusso(const QString &sql) { return d().preparaFlusso(sql); }

std::shared_ptr<Istruzione> Connessione::preparaScrittura(const QString &sql, bool inserimento)
{
    auto it = m_scritture_preparate.find(sql);
    if (it == m_scritture_preparate.end()) {
        if (m_scritture_preparate.size() > 200)
            m_scritture_preparate.clear();
        it = m_scritture_preparate.insert(
            sql, std::shared_ptr<Istruzione>(inserimento ? d().preparaInserimento(sql) : d().prepara(sql)));
    }
    return *it;
}

void Connessione::inizia()
{
    if (transazionePersa())
        transazioneAnnullata();
    if (m_livello == 0) {
        // On SQLite an open cursor holds a read snapshot: a transaction begun under it could
        // not take the write lock without failing at once, so the cursor is read through first.
        if (!d().cursoriStabili())
            leggiCursoriAperti();
        d().inizia();
        ++m_idTransazione;
    } else
        d().eseguiDiretto(QStringLiteral("SAVEPOINT orv_liv%1").arg(m_livello));
    ++m_livello;
}

void Connessione::conferma()
{
    if (m_livello == 0)
        return;  // nothing open: harmless
    if (transazionePersa()) {
        chiudiLivelloPerso();
        transazioneAnnullata();
    }
    if (m_livello > 1) {
        d().eseguiDiretto(QStringLiteral("RELEASE SAVEPOINT orv_liv%1").arg(m_livello - 1));
        --m_livello;
        return;
    }
    try {
        if (m_traccia)
            m_traccia(QStringLiteral("COMMIT"));
        contaPasso();
    } catch (...) {
        // A commit that fails loses the transaction, as a real failed commit does.
        if (m_driver) {
            leggiCursoriAperti();
            try {
                m_driver->annulla();
            } catch (const VbError &) {
            }
        }
        m_livello = 0;
        throw;
    }
    m_livello = 0;
    if (m_senzaAttesa > 0)
        ++m_commitNonAttesi;
    try {
        d().conferma();
    } catch (...) {
        try {
            d().annulla();
        } catch (const VbError &) {
        }
        throw;
    }
}

void Connessione::annulla()
{
    if (m_livello == 0)
        return;
    ++m_generazioneDati;
    if (!m_driver)
        chiusa(m_nome);
    if (transazionePersa()) {
        chiudiLivelloPerso();
        return;
    }
    leggiCursoriAperti();
    if (m_livello > 1) {
        --m_livello;
        d().eseguiDiretto(QStringLiteral("ROLLBACK TO SAVEPOINT orv_liv%1").arg(m_livello));
        d().eseguiDiretto(QStringLiteral("RELEASE SAVEPOINT orv_liv%1").arg(m_livello));
        return;
    }
    m_livello = 0;
    d().annulla();
}

int Connessione::registraCursore(Lettore leggiTutto)
{
    int id = m_prossimoCursore++;
    m_cursori.emplace_back(id, std::move(leggiTutto));
    return id;
}

void Connessione::togliCursore(int id)
{
    for (auto it = m_cursori.begin(); it != m_cursori.end(); ++it)
        if (it->first == id) {
            m_cursori.erase(it);
            return;
        }
}

void Connessione::leggiCursoriAperti()
{
    if (m_inLettura)
        return;
    m_inLettura = true;
    // Each reader removes itself when its cursor ends.
    while (!m_cursori.empty()) {
        auto lettore = m_cursori.back().second;
        int id = m_cursori.back().first;
        try {
            lettore();
        } catch (...) {
            togliCursore(id);
            m_inLettura = false;
            throw;
        }
        togliCursore(id);
    }
    m_inLettura = false;
}

QStringList Connessione::tabelle() { return d().tabelle(); }

void Connessione::dimenticaSchema()
{
    m_schema.clear();
    m_forme.clear();
    ++m_generazioneSchema;
}

void Connessione::ricordaForma(const QString &sql, std::shared_ptr<FormaRisultato> forma)
{
    // Texts with their keys written in them would pile up: one goes for each that comes.
    if (m_forme.size() >= 200 && !m_forme.contains(sql))
        m_forme.erase(m_forme.begin());
    m_forme.insert(sql, std::move(forma));
}

std::shared_ptr<const InfoTabella> Connessione::infoTabella(const QString &nome)
{
    const QString k = nome.toLower();
    auto it = m_schema.find(k);
    if (it != m_schema.end())
        return *it;
    auto info = d().infoTabella(nome);
    std::shared_ptr<const InfoTabella> p = info ? std::make_shared<const InfoTabella>(std::move(*info)) : nullptr;
    if (p)
        m_schema.insert(k, p);
    return p;
}
