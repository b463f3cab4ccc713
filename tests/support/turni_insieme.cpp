#include "support/turni_insieme.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <iostream>

#include "platform/db/dbconn.h"
#include "programma/globals.h"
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
// come in either order where everything else is as in one of the turns.
QStringList senzaNumeri(const QStringList &righe)
{
    QStringList out;
    for (QString r : righe) {
        if (r.startsWith(QStringLiteral("MovMag"))) {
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
    QStringList movDett, movLiv, progr;    // MovMagDett, MovMagLiv, ArticoliProg rows, fields joined
};

Parti dividi(const QStringList &foto)
{
    static const QString artFor = QStringLiteral("ArticoliFor: "), costi = QStringLiteral("ArticoliCosti: "),
                         dett = QStringLiteral("MovMagDett: "), liv = QStringLiteral("MovMagLiv: "),
                         progr = QStringLiteral("ArticoliProg: ");
    Parti p;
    QStringList resto;
    for (const QString &r : conTabella(foto)) {
        // Keys: ArticoliFor (Articolo, Livello1, Livello2, GruppoFor, MastroFor, ContoFor),
        // ArticoliCosti (Anno, Articolo, Livello1, Livello2), the schema's first columns.
        if (r.startsWith(artFor)) {
            const QStringList c = r.mid(artFor.size()).split(QLatin1Char('|'));
            p.artFor.insert(c.mid(0, 6).join(QLatin1Char('|')), c);
            continue;
        }
        if (r.startsWith(costi)) {
            const QStringList c = r.mid(costi.size()).split(QLatin1Char('|'));
            p.costi.insert(c.mid(0, 4).join(QLatin1Char('|')), c);
            continue;
        }
        if (r.startsWith(dett))
            p.movDett << r.mid(dett.size());
        else if (r.startsWith(liv))
            p.movLiv << r.mid(liv.size());
        else if (r.startsWith(progr))
            p.progr << r.mid(progr.size());
        resto << r;
    }
    p.resto = senzaNumeri(resto);
    return p;
}

double numero(const QString &t) { return QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

QStringList campi(const QStringList &riga, std::initializer_list<int> quali)
{
    QStringList out;
    for (const int i : quali)
        out << riga.value(i);
    return out;
}

// The rows of `dopo` that `prima` does not hold.
QStringList nuove(const QStringList &dopo, const QStringList &prima)
{
    QStringList out;
    for (const QString &r : RigheDiverse(dopo, prima))
        if (r.startsWith(QLatin1Char('+')))
            out << r.mid(1);
    return out;
}

// How many movement rows of the article and year of the cost key `chiave` the runs made
// (`dopo` against `prima`), detail and size-level rows; -1 when one of them does not load
// (quantity in stock units, QtaAggMag, not above 0) or a stock of the article was below 0 before.
int righeCheCaricano(const QString &chiave, const Parti &dopo, const Parti &prima)
{
    const QStringList k = chiave.split(QLatin1Char('|'));
    // MovMagDett: Anno, NumReg, RigLiv, RigReg, Articolo, ..., QtaAggMag (8th from 0).
    QSet<QString> righeArticolo;
    int n = 0;
    for (const QString &r : nuove(dopo.movDett, prima.movDett)) {
        const QStringList c = r.split(QLatin1Char('|'));
        if (c.value(0) != k.value(0) || c.value(4) != k.value(1))
            continue;
        if (numero(c.value(8)) <= 0)
            return -1;
        righeArticolo.insert(campi(c, {0, 1, 2}).join(QLatin1Char('|')));
        ++n;
    }
    // MovMagLiv: Anno, NumReg, RigLiv, Livello1, Livello2, Qta, QtaAggMag (6th).
    for (const QString &r : nuove(dopo.movLiv, prima.movLiv)) {
        const QStringList c = r.split(QLatin1Char('|'));
        if (!righeArticolo.contains(campi(c, {0, 1, 2}).join(QLatin1Char('|'))))
            continue;
        if (numero(c.value(6)) <= 0)
            return -1;
        ++n;
    }
    // ArticoliProg: Anno, Magazzino, Articolo, Livello1, Livello2, QtaIniziale (5), QtaCarico (8),
    // QtaScarico (11); the stock of each pair of levels over the warehouses.
    QMap<QString, double> giacenze;
    for (const QString &r : prima.progr) {
        const QStringList c = r.split(QLatin1Char('|'));
        if (c.value(0) == k.value(0) && c.value(2) == k.value(1))
            giacenze[campi(c, {3, 4}).join(QLatin1Char('|'))] +=
                numero(c.value(5)) + numero(c.value(8)) - numero(c.value(11));
    }
    for (const double g : giacenze)
        if (g < -1e-9)
            return -1;
    return n;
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
                                  const QStringList &prima, int decGestLire, int decGestEuro, QString *perche)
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
    // What the first user's run changed of a row (or of some of its fields) when alone.
    const auto cambiato = [](const QMap<QString, QStringList> &solo, const QMap<QString, QStringList> &prima,
                             const QString &k, std::initializer_list<int> quali) {
        return solo.contains(k) && (!prima.contains(k) || campi(solo[k], quali) != campi(prima[k], quali));
    };
    for (auto it = f.artFor.cbegin(); it != f.artFor.cend(); ++it) {
        const QString &k = it.key();
        if (it.value() == t.artFor[k])
            continue;
        if (!(cambiato(p.artFor, z.artFor, k, {6, 7, 8, 9, 10, 11, 12}) && it.value() == p.artFor[k]))
            return no(QStringLiteral("ArticoliFor %1 ne' del turno ne' come lo lascia il primo solo").arg(k));
    }
    // ArticoliCosti: Anno, Articolo, Livello1, Livello2, MedioPonderaleLire (4), MedioPonderale (5),
    // CMPValido (6), CostoUltimoLire, CostoUltimo, DataCostoUltimo (7-9), then the highest cost and
    // the totals (10-21).
    const std::initializer_list<int> ultimo{7, 8, 9};
    for (auto it = f.costi.cbegin(); it != f.costi.cend(); ++it) {
        const QString &k = it.key();
        const QStringList &c = it.value(), &ct = t.costi[k];
        if (c == ct)
            continue;
        for (int i = 6; i < std::max(c.size(), ct.size()); ++i)
            if (i != 7 && i != 8 && i != 9 && c.value(i) != ct.value(i))
                return no(QStringLiteral("ArticoliCosti %1: colonna %2 non del turno").arg(k).arg(i));
        if (campi(c, ultimo) != campi(ct, ultimo) &&
            !(cambiato(p.costi, z.costi, k, ultimo) && campi(c, ultimo) == campi(p.costi[k], ultimo)))
            return no(QStringLiteral("ArticoliCosti %1: costo ultimo ne' del turno ne' del primo solo").arg(k));
        if (campi(c, {4, 5}) == campi(ct, {4, 5}))
            continue;
        // Both runs must have moved the row: the first alone changed it, and the second after it.
        const bool entrambi = cambiato(p.costi, z.costi, k, {4, 5}) && p.costi.contains(k) && p.costi[k] != ct;
        const int n = entrambi ? righeCheCaricano(k, t, z) : -1;
        if (n < 0)
            return no(QStringLiteral("ArticoliCosti %1: medio ponderato non del turno").arg(k));
        const double uL = std::pow(10.0, -decGestLire), uE = std::pow(10.0, -decGestEuro);
        if (std::abs(numero(c.value(4)) - numero(ct.value(4))) > n * uL + 1e-9 ||
            std::abs(numero(c.value(5)) - numero(ct.value(5))) > n * uE + 1e-9)
            return no(QStringLiteral("ArticoliCosti %1: medio ponderato oltre l'arrotondamento di %2 righe").arg(k).arg(n));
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
    // either only give the rows two runs at once may write in another order.
    m_foto[t] = Fotografa(*m_copie[t], t < m_quanti ? m_controlli : nullptr, chi, anomalie);
    m_copie[t].reset();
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
    // Each turn of the two, but for the rows the runs may have written in another order.
    for (int t = 0; t < 2; ++t)
        if (TurnoConScrittureIntrecciate(foto, turno(t), turno(t == 0 ? 2 : 3), turno(4), giNumDecGestLire,
                                         giNumDecGestEuro)) {
            intrecciato = true;
            return turni[t];
        }
    // Told against the nearer turn.
    const QStringList d0 = RigheDiverse(conTabella(foto), conTabella(turno(0)));
    const QStringList d1 = RigheDiverse(conTabella(foto), conTabella(turno(1)));
    const int t = d0.size() <= d1.size() ? 0 : 1;
    differenza = QStringLiteral("tabelle come in nessun turno; rispetto al turno %1 poi %2: %3")
                     .arg(m_utenti[t].nome, m_utenti[1 - t].nome, PrimeDiOgniVerso(t == 0 ? d0 : d1).join(QLatin1Char(' ')));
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
