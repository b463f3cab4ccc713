#include "support/turni_insieme.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iostream>

#include "platform/db/dbconn.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"

namespace {

// Each row of a picture named by its table, so that a difference says where it is.
QStringList conTabella(const QStringList &foto)
{
    static const QRegularExpression testa(QStringLiteral("^(\\w+): \\d+$"));
    QStringList out;
    QString tabella;
    for (const QString &r : foto) {
        if (const QRegularExpressionMatch m = testa.match(r); m.hasMatch())
            tabella = m.captured(1);
        else
            out << tabella + QStringLiteral(": ") + r;
    }
    return out;
}

// Rows named by their table (conTabella) with the stock movements' numbers left out: two runs at
// the same moment each take the next movement number as they come to it, so their numbers may
// come in either order where everything else is as in one of the turns. (PostgreSQL names its
// tables in small letters.)
QStringList senzaNumeri(const QStringList &righe)
{
    QStringList out;
    for (QString r : righe) {
        if (r.startsWith(QStringLiteral("MovMag"), Qt::CaseInsensitive)) {
            const int inizio = r.indexOf(QLatin1Char('|')) + 1;
            const int fine = r.indexOf(QLatin1Char('|'), inizio);
            if (inizio > 0 && fine > inizio)
                r.replace(inizio, fine - inizio, QStringLiteral("#"));
        }
        out << r;
    }
    out.sort();
    return out;
}

QStringList senzaNumeriDiMovimento(const QStringList &foto) { return senzaNumeri(conTabella(foto)); }

// The rows two runs at once may write in either order, and the rest, of a picture.
struct Parti {
    QStringList resto;                     // every other row, named by its table, numbers left out
    QMap<QString, QStringList> artFor;     // ArticoliFor by its key, the row's fields
    QMap<QString, QStringList> costi;      // ArticoliCosti by its key
};

Parti dividi(const QStringList &foto)
{
    static const QString artFor = QStringLiteral("ArticoliFor: "), costi = QStringLiteral("ArticoliCosti: ");
    Parti p;
    QStringList resto;
    for (const QString &r : conTabella(foto)) {
        // Keys: ArticoliFor (Articolo, Livello1, Livello2, GruppoFor, MastroFor, ContoFor),
        // ArticoliCosti (Anno, Articolo, Livello1, Livello2), the schema's first columns.
        if (r.startsWith(artFor, Qt::CaseInsensitive)) {
            const QStringList c = r.mid(artFor.size()).split(QLatin1Char('|'));
            p.artFor.insert(c.mid(0, 6).join(QLatin1Char('|')), c);
            continue;
        }
        if (r.startsWith(costi, Qt::CaseInsensitive)) {
            const QStringList c = r.mid(costi.size()).split(QLatin1Char('|'));
            p.costi.insert(c.mid(0, 4).join(QLatin1Char('|')), c);
            continue;
        }
        resto << r;
    }
    p.resto = senzaNumeri(resto);
    return p;
}

// The stock movements (year, number) of a picture that `prima` does not hold.
QList<QPair<int, int>> movimentiNuovi(const QStringList &foto, const QStringList &prima)
{
    QSet<QString> vecchi;
    const QString testa = QStringLiteral("MovMagTes: ");
    for (const QString &r : conTabella(prima))
        if (r.startsWith(testa, Qt::CaseInsensitive))
            vecchi.insert(r.mid(testa.size()).section(QLatin1Char('|'), 0, 1));
    QList<QPair<int, int>> out;
    for (const QString &r : conTabella(foto))
        if (r.startsWith(testa, Qt::CaseInsensitive)) {
            const QString k = r.mid(testa.size()).section(QLatin1Char('|'), 0, 1);
            if (!vecchi.contains(k))
                out.append({k.section(QLatin1Char('|'), 0, 0).toInt(), k.section(QLatin1Char('|'), 1, 1).toInt()});
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The checks of a company whose runs are over, and the picture of its tables.
QStringList Fotografa(DatabaseProva &db, const std::function<QStringList(const QString &)> &controlli,
                      const QString &chi, QStringList &anomalie)
{
    const QString conn = db.apri();
    for (QString a : TabelleCoordinamentoNonVuote(conn) + (controlli ? controlli(conn) : QStringList())) {
        // Whose locks are left, and at which stage, tells which user's work left them.
        if (a.endsWith(QLatin1String(" righe rimaste in LockGest")))
            a += QStringLiteral(" (") +
                 RigheQuery(conn, QStringLiteral("SELECT Tipo, Anno, NumReg, Utente, Stato, Varie FROM LockGest ORDER BY "
                                                 "Tipo, Anno, NumReg"))
                     .mid(0, 8)
                     .join(QStringLiteral("; ")) +
                 QLatin1Char(')');
        anomalie << chi + QStringLiteral(": ") + a;
    }
    const QStringList foto = FotoTabelle(conn);
    DbConn.Chiudi(conn);
    return foto;
}

// The first rows found and the first rows missing: rows found only, cut short, hide whether
// the other user's work is there at all.
QStringList PrimeDiOgniVerso(const QStringList &diverse)
{
    QStringList trovate, mancanti;
    for (const QString &r : diverse)
        (r.startsWith(QLatin1Char('+')) ? trovate : mancanti) << r;
    return trovate.mid(0, 8) + mancanti.mid(0, 8);
}

}  // namespace

bool TurnoConScrittureIntrecciate(const QStringList &foto, const QStringList &turno, const QStringList &primoSolo,
                                  const QStringList &prima, const CostiFusi &costiFusi, QString *perche)
{
    const auto no = [perche](const QString &t) {
        if (perche)
            *perche = t;
        return false;
    };
    const Parti f = dividi(foto), t = dividi(turno), p = dividi(primoSolo), z = dividi(prima);
    if (f.resto != t.resto)
        return no(QStringLiteral("altre tabelle diverse dal turno"));
    if (f.artFor.keys() != t.artFor.keys() || f.costi.keys() != t.costi.keys())
        return no(QStringLiteral("righe di ArticoliFor o ArticoliCosti in piu' o in meno del turno"));
    // A supplier's article row changed by the first user's run alone may be left as that run
    // leaves it: the first user's last write came after the second's.
    for (auto it = f.artFor.cbegin(); it != f.artFor.cend(); ++it) {
        const QString &k = it.key();
        if (it.value() == t.artFor[k])
            continue;
        const bool cambiato = p.artFor.contains(k) && (!z.artFor.contains(k) || p.artFor[k] != z.artFor[k]);
        if (!(cambiato && it.value() == p.artFor[k]))
            return no(QStringLiteral("ArticoliFor %1 ne' del turno ne' come lo lascia il primo solo").arg(k));
    }
    // An article's costs of a year (every pair of levels) as some merge of the two runs' postings
    // leaves them.
    QMap<QString, QStringList> articoli;
    for (auto it = f.costi.cbegin(); it != f.costi.cend(); ++it)
        articoli[it.key().section(QLatin1Char('|'), 0, 1)] << it.value().join(QLatin1Char('|'));
    for (auto it = articoli.cbegin(); it != articoli.cend(); ++it) {
        QStringList delTurno;
        for (auto c = t.costi.cbegin(); c != t.costi.cend(); ++c)
            if (c.key().section(QLatin1Char('|'), 0, 1) == it.key())
                delTurno << c.value().join(QLatin1Char('|'));
        QStringList righe = it.value();
        righe.sort();
        delTurno.sort();
        if (righe == delTurno)
            continue;
        QString motivo;
        if (!costiFusi || !costiFusi(it.key().section(QLatin1Char('|'), 0, 0).toInt(),
                                     it.key().section(QLatin1Char('|'), 1, 1), righe, delTurno, motivo))
            return no(QStringLiteral("ArticoliCosti %1: %2").arg(
                it.key(), costiFusi ? motivo : QStringLiteral("non del turno")));
    }
    return true;
}

int ProveInsieme(int predefinite)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORV_PROVE_INSIEME", &ok);
    return ok && n > 0 ? n : predefinite;
}

TurniAttesi::TurniAttesi(const DatabaseProva &modello, const UtenteInsieme &primo, const UtenteInsieme &secondo,
                         const std::function<QStringList(const QString &conn)> &controlli, bool soloPrimoAmmesso)
    : m_utenti{primo, secondo}, m_controlli(controlli), m_quanti(soloPrimoAmmesso ? 3 : 2)
{
    for (auto &c : m_copie)
        c = DatabaseProva::copiaDi(modello);
}

TurniAttesi::~TurniAttesi() = default;

// The first user's run whole and then the second's, the other way round, or the first's alone.
const QStringList &TurniAttesi::turno(int t)
{
    if (m_foto[t])
        return *m_foto[t];
    std::vector<const UtenteInsieme *> ordine{&m_utenti[0], &m_utenti[1]};
    if (t == 1 || t == 3)
        std::swap(ordine[0], ordine[1]);
    if (t >= 2)
        ordine.pop_back();
    if (t == 4)
        ordine.clear();
    const QString chi = t == 4   ? QStringLiteral("prima dei turni")
                        : t >= 2 ? QStringLiteral("turno solo %1").arg(ordine[0]->nome)
                                 : QStringLiteral("turno %1 poi %2").arg(ordine[0]->nome, ordine[1]->nome);
    for (const UtenteInsieme *u : ordine)
        for (const QString &a : UtentiInsieme(m_copie[t]->nomeDb(), {*u}).anomalie)
            anomalie << chi + QStringLiteral(": ") + a;
    // The test's checks hold after the turns it admits; a user's run alone and the company before
    // either only give the rows two runs at once may write in another order. The companies are
    // kept: an article's costs are posted again on them.
    m_foto[t] = Fotografa(*m_copie[t], t < m_quanti ? m_controlli : nullptr, chi, anomalie);
    return *m_foto[t];
}

void TurniAttesi::tuttiITurni()
{
    for (int t = 0; t < m_quanti; ++t)
        turno(t);
}

TurniAttesi::Turno TurniAttesi::quale(const QStringList &foto, QString &differenza)
{
    static const Turno turni[3] = {Turno::PrimoPoi, Turno::SecondoPoi, Turno::SoloPrimo};
    const QStringList n = senzaNumeriDiMovimento(foto);
    intrecciato = false;
    for (int t = 0; t < m_quanti; ++t)
        if (foto == turno(t) || n == senzaNumeriDiMovimento(turno(t)))
            return turni[t];
    // Each turn of the two, but for the rows the runs may have written in another order: an
    // article's costs are posted again, on the turn's company, in every merge of the two users'
    // movements (those the first user's run alone makes, then the second's).
    QString perche[2];
    for (int t = 0; t < 2; ++t) {
        const QStringList &primoSolo = turno(t == 0 ? 2 : 3);
        const QList<QPair<int, int>> primo = movimentiNuovi(primoSolo, turno(4));
        QList<QPair<int, int>> secondo;
        for (const auto &m : movimentiNuovi(turno(t), turno(4)))
            if (!primo.contains(m))
                secondo << m;
        const CostiFusi fusi = [&](int anno, const QString &articolo, const QStringList &righe,
                                   const QStringList &delTurno, QString &motivo) {
            if (!m_ripostaCosti) {
                motivo = QStringLiteral("non del turno");
                return false;
            }
            const QString conn = m_copie[t]->apri(), prima = m_copie[4]->apri();
            const bool si = m_ripostaCosti(conn, prima, anno, articolo, primo, secondo, righe, delTurno, motivo);
            DbConn.Chiudi(prima);
            DbConn.Chiudi(conn);
            return si;
        };
        if (TurnoConScrittureIntrecciate(foto, turno(t), primoSolo, turno(4), fusi, &perche[t])) {
            intrecciato = true;
            return turni[t];
        }
    }
    // Told against the nearer turn.
    const QStringList d0 = RigheDiverse(conTabella(foto), conTabella(turno(0)));
    const QStringList d1 = RigheDiverse(conTabella(foto), conTabella(turno(1)));
    const int t = d0.size() <= d1.size() ? 0 : 1;
    differenza = QStringLiteral("tabelle come in nessun turno; rispetto al turno %1 poi %2 (%3): %4")
                     .arg(m_utenti[t].nome, m_utenti[1 - t].nome, perche[t],
                          PrimeDiOgniVerso(t == 0 ? d0 : d1).join(QLatin1Char(' ')));
    return Turno::Nessuno;
}

EsitoATurni ProvaATurni(const DatabaseProva &modello, const UtenteInsieme &primo, const UtenteInsieme &secondo,
                        int prove, const std::function<QStringList(const QString &conn)> &controlli,
                        bool soloPrimoAmmesso)
{
    EsitoATurni esito;
    esito.prove = prove;
    TurniAttesi turni(modello, primo, secondo, controlli, soloPrimoAmmesso);
    for (int i = 1; i <= prove; ++i) {
        const std::unique_ptr<DatabaseProva> db = DatabaseProva::copiaDi(modello);
        const QString chi = QStringLiteral("prova %1").arg(i);
        const EsitoUtentiInsieme insieme = UtentiInsieme(db->nomeDb(), {primo, secondo});
        esito.riprove += insieme.riprove;
        for (const QString &a : insieme.anomalie)
            esito.anomalie << chi + QStringLiteral(": ") + a;
        QString differenza;
        switch (turni.quale(Fotografa(*db, controlli, chi, esito.anomalie), differenza)) {
        case TurniAttesi::Turno::PrimoPoi:
            ++esito.comePrimoPoi;
            break;
        case TurniAttesi::Turno::SecondoPoi:
            ++esito.comeSecondoPoi;
            break;
        case TurniAttesi::Turno::SoloPrimo:
            ++esito.comeSoloPrimo;
            break;
        case TurniAttesi::Turno::Nessuno:
            esito.anomalie << chi + QStringLiteral(": ") + differenza;
            break;
        }
    }
    turni.tuttiITurni();
    esito.anomalie << turni.anomalie;
    return esito;
}

void EsitoATurni::stampa(const char *prova, Motore motore) const
{
    std::cout << "[ cifre ] " << prova << ' ' << nomeMotore(motore) << ": prove " << prove << ", riprove " << riprove
              << ", primo-poi " << comePrimoPoi << ", secondo-poi " << comeSecondoPoi << ", solo-primo " << comeSoloPrimo
              << ", anomalie " << anomalie.size()
              << std::endl;
    ::testing::Test::RecordProperty("prove", prove);
    ::testing::Test::RecordProperty("riprove", riprove);
    ::testing::Test::RecordProperty("anomalie", int(anomalie.size()));
}
