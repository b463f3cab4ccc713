// Three users: while one runs a fulfilment (and, stopped, recovers it), two others hold an order
// each open in the order window, in live programs of their own (connections of their own, each
// with its run's mark, as a document window holds a document while its user edits it: a lock row
// of the document's letter at the stage "Gestione dettagli"). The run must leave what they hold
// alone and give it back telling the user whose it is; the recovery must not take their locks
// for locks left behind. Their orders, their lines and their locks must be after the step as
// they were before it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/vita_esecuzione.h"
#include "scenario_casuale.h"
#include "scenario_risalvataggi_evasi.h"

namespace scenario_casuale {

class UtentiConDocumenti {
public:
    UtentiConDocumenti() = default;
    UtentiConDocumenti(const UtentiConDocumenti &) = delete;
    UtentiConDocumenti &operator=(const UtentiConDocumenti &) = delete;
    ~UtentiConDocumenti()
    {
        try {
            Lascia();
        } catch (...) {
            // A step that ended in an exception: its failure is told already.
        }
    }

    // carla takes an order of the run's family `fam`, dario one of a family drawn (each an order
    // of the working year or before, whatever its state). The draws are made first and always the
    // same, so that a step without them (`scrivi` false) leaves every other draw as it was.
    // Answers the step's description ("" when nobody holds anything).
    QString Prendi(const QString &nomeDb, Dado &d, Ditta &ditta, const FamGen &fam, bool scrivi)
    {
        const int quale[2] = {d.tra(0, 9999), d.tra(0, 9999)};
        const int famiglia = d.tra(0, 2);
        if (!scrivi)
            return {};
        const FamGen *famiglie[2] = {&fam, kFamiglie[famiglia]};
        if (!Generata(*famiglie[1]))
            famiglie[1] = &fam;
        const QString utenti[2] = {QStringLiteral("carla"), QStringLiteral("dario")};
        QStringList cosa;
        for (int i = 0; i < 2; ++i) {
            const FamGen &f = *famiglie[i];
            Tenuto t;
            t.utente = utenti[i];
            t.f = &f;
            t.conn = DbConn.Apri(nomeDb);
            const QStringList ordini = RigheQuery(
                t.conn, QStringLiteral("SELECT Anno, NumRif FROM %1 ORDER BY Anno, NumRif").arg(QLatin1String(f.tes)));
            if (ordini.isEmpty()) {
                DbConn.Chiudi(t.conn);
                continue;
            }
            const QStringList x = ordini[quale[i] % ordini.size()].split(QLatin1Char('|'));
            t.anno = x[0];
            t.num = x[1];
            bool giaTenuto = false;
            for (const Tenuto &altro : m_tenuti)
                giaTenuto = giaTenuto || (altro.f == t.f && altro.anno == t.anno && altro.num == t.num);
            if (giaTenuto) {
                DbConn.Chiudi(t.conn);
                continue;
            }
            t.marca = std::make_unique<MarcaEsecuzione>(t.conn);
            Esegui(t.conn, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione, Varie) VALUES "
                                          "('%1', %2, %3, '%4', '7', '%1', %5)")
                               .arg(QLatin1String(f.prov), t.anno, t.num, t.utente, Testo(t.marca->testo())));
            t.foto = Foto(t.conn, t);
            cosa << QStringLiteral("%1 tiene il %2 %3/%4").arg(t.utente, QLatin1String(f.nome), t.anno, t.num);
            m_tenuti.push_back(std::move(t));
        }
        if (!m_tenuti.empty())
            ditta.raggiunte.insert(QStringLiteral("tre utenti, due con documenti"));
        return cosa.join(QStringLiteral(", "));
    }

    // What broke of what the two hold: their orders and locks as they were; and, when the user
    // picked an order one of them holds and the run was not stopped at a write, a message that
    // it stopped at an order in use (" in uso da carla": the run gives up there, and gives back
    // the rest with it). An automatic run may leave an order out of its selection by itself.
    QStringList Rotti(const QStringList &messaggi, const Richiesta &richiesta, bool manuale, bool fermata) const
    {
        QStringList out;
        QStringList chiesti;
        for (const Tenuto &t : m_tenuti) {
            const QStringList ora = Foto(t.conn, t);
            if (ora != t.foto)
                out << QStringLiteral("%1 di %2 cambiato mentre lo teneva: %3")
                           .arg(QLatin1String(t.f->nome), t.utente, RigheDiverse(ora, t.foto).join(QStringLiteral("; ")));
            const QString ordine = QLatin1String(t.f->prov) + QLatin1Char('|') + t.anno + QLatin1Char('|') + t.num;
            if (richiesta.contains(ordine))
                chiesti << t.utente;
        }
        const QString tutti = messaggi.join(QLatin1Char('\n'));
        bool detto = false;
        for (const Tenuto &t : m_tenuti)
            detto = detto || tutti.contains(QStringLiteral(" in uso da ") + t.utente);
        if (manuale && !chiesti.isEmpty() && !detto && !fermata)
            out << QStringLiteral("ordini tenuti da %1 restituiti senza dirlo").arg(chiesti.join(QStringLiteral(", ")));
        return out;
    }

    bool Tiene() const { return !m_tenuti.empty(); }

    // The two step out while `esegui` copies the company (and runs on the copy), and come back
    // to it after with marks of their own: their programs end, their lock rows stay. A copy can
    // be made of a company nobody else is in: on PostgreSQL it is made with the company as its
    // template, which no other session may be connected to; a SQLite file copy lacks what the
    // log holds until its last connection closes (their lock rows among it). On the copy their
    // locks are as their programs' end left them, on both engines alike: their marks live on the
    // company only. Their rows on the company must be as they left them but for the marks.
    void FuoriMentre(const QString &nomeDb, const std::function<void()> &esegui)
    {
        std::vector<QString> marche;
        for (Tenuto &t : m_tenuti) {
            marche.push_back(t.marca->testo());
            t.marca.reset();
            DbConn.Chiudi(t.conn);
            t.conn.clear();
        }
        const auto rientrano = [&] {
            for (size_t i = 0; i < m_tenuti.size(); ++i) {
                Tenuto &t = m_tenuti[i];
                t.conn = DbConn.Apri(nomeDb);
                t.marca = std::make_unique<MarcaEsecuzione>(t.conn);
                Esegui(t.conn, QStringLiteral("UPDATE LockGest SET Varie = %1 WHERE Utente = '%2' AND Varie = %3")
                                   .arg(Testo(t.marca->testo()), t.utente, Testo(marche[i])));
                const QString vecchia = QLatin1Char('|') + marche[i];
                for (QString &r : t.foto)
                    if (r.startsWith(QStringLiteral("LockGest: ")) && r.endsWith(vecchia))
                        r = r.chopped(vecchia.size()) + QLatin1Char('|') + t.marca->testo();
                t.foto.sort();
            }
        };
        try {
            esegui();
        } catch (...) {
            rientrano();
            throw;
        }
        rientrano();
    }

    // The two close their orders: their locks go, their programs end.
    void Lascia()
    {
        for (Tenuto &t : m_tenuti) {
            Esegui(t.conn, QStringLiteral("DELETE FROM LockGest WHERE Utente = '%1'").arg(t.utente));
            t.marca.reset();
            DbConn.Chiudi(t.conn);
        }
        m_tenuti.clear();
    }

private:
    struct Tenuto {
        QString utente, conn, anno, num;
        const FamGen *f = nullptr;
        std::unique_ptr<MarcaEsecuzione> marca;
        QStringList foto;
    };
    // The order's header, lines and levels, and every lock row of its holder.
    static QStringList Foto(const QString &conn, const Tenuto &t)
    {
        QStringList out;
        for (const char *tab : {t.f->tes, t.f->dett, t.f->liv})
            for (const QString &r : RigheQuery(conn, QStringLiteral("SELECT * FROM %1 WHERE Anno = %2 AND NumRif = %3")
                                                         .arg(QLatin1String(tab), t.anno, t.num)))
                out << QLatin1String(tab) + QStringLiteral(": ") + r;
        for (const QString &r : RigheQuery(conn, QStringLiteral("SELECT Tipo, Anno, NumReg, Utente, Stato, Gestione, Varie "
                                                                "FROM LockGest WHERE Utente = '%1'")
                                                     .arg(t.utente)))
            out << QStringLiteral("LockGest: ") + r;
        out.sort();
        return out;
    }
    std::vector<Tenuto> m_tenuti;
};

}  // namespace scenario_casuale
