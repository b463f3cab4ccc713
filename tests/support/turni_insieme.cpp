#include "support/turni_insieme.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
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

// A picture with the stock movements' numbers left out: two runs at the same moment each take
// the next movement number as they come to it, so their numbers may come in either order where
// everything else is as in one of the turns.
QStringList senzaNumeriDiMovimento(const QStringList &foto)
{
    QStringList out;
    for (QString r : conTabella(foto)) {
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
    for (int t = 0; t < m_quanti; ++t)
        m_copie[t] = DatabaseProva::copiaDi(modello);
}

TurniAttesi::~TurniAttesi() = default;

// The first user's run whole and then the second's, the other way round, or the first's alone.
const QStringList &TurniAttesi::turno(int t)
{
    if (m_foto[t])
        return *m_foto[t];
    std::vector<const UtenteInsieme *> ordine{&m_utenti[0], &m_utenti[1]};
    if (t == 1)
        std::swap(ordine[0], ordine[1]);
    if (t == 2)
        ordine.pop_back();
    const QString chi = t == 2 ? QStringLiteral("turno solo %1").arg(m_utenti[0].nome)
                               : QStringLiteral("turno %1 poi %2").arg(ordine[0]->nome, ordine[1]->nome);
    for (const UtenteInsieme *u : ordine)
        for (const QString &a : UtentiInsieme(m_copie[t]->nomeDb(), {*u}).anomalie)
            anomalie << chi + QStringLiteral(": ") + a;
    m_foto[t] = Fotografa(*m_copie[t], m_controlli, chi, anomalie);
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
    for (int t = 0; t < m_quanti; ++t)
        if (foto == turno(t) || n == senzaNumeriDiMovimento(turno(t)))
            return turni[t];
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
