// The loops over a movement's rows: posting the staged rows into the real tables, and taking
// back the postings of the stored rows. Each row is one transaction; a row that fails is
// rolled back whole and the pass ends there, so that no row is ever moved or deleted without
// its postings (a later run finds it, and the rows after it, where they were).

#include <QSet>
#include <optional>

#include "common/importi.h"
#include "movements/campi_mov.h"
#include "movements/errore_riga.h"
#include "movements/posta_riga.h"
#include "movements/riga_transazione.h"
#include "movements/salva_movimento.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/frm_in_elab.h"
#include "startup/frm_msg_com.h"

using namespace mov;

AvanzElab &goInElabMov()
{
    static AvanzElab *a = new AvanzElab;
    return *a;
}

namespace {

// One pass over the rows of `chiave`, each row's steps in a transaction of its own.
class CicloRighe {
public:
    CicloRighe(scDbRs &rs, QString chiave, QString sql, bool livelli, QString tabella)
        : m_rs(rs), m_chiave(std::move(chiave)), m_sql(std::move(sql)), m_livelli(livelli), m_tabella(std::move(tabella))
    {
    }
    // Another recordset written by the steps, read again after a rollback.
    void riapriAncora(const QString &chiave, const QString &sql) { m_altri.append({chiave, sql}); }

    // 0 when every row was done, else the number of the last row error.
    long esegui(RigaInTransazione &riga, const QString &chiaveTes, const QString &titoloErrore,
                const std::function<void()> &passi)
    {
        long esito = 0;
        long fatti = 0;
        primaDaFare();
        while (!m_rs.FineRs(m_chiave)) {
            riga.avanz.ImpostaTesto(riga.testo);
            riga.avanz.Avanza(++fatti, Variant::missing(), true);
            const QString questa = chiaveRiga();
            // A row tried again after its rollback (another user changed or held a row it
            // writes): the recordsets still show what the rolled-back try did to them, so they
            // are read again and the row found afresh before the steps run again.
            bool ripresa = false;
            const auto passiDellaRiga = [&] {
                if (ripresa) {
                    riapri();
                    vaiA(questa);
                }
                ripresa = true;
                passi();
            };
            const bool fatta = riga.esegui(passiDellaRiga, [&](const VbError &e) {
                riapri();
                vaiA(questa);
                MostraErrAggMov(Variant(QStringLiteral("Errore (") + QString::number(e.numero()) + QStringLiteral(") ")
                                        + e.descrizione()),
                                Variant(titoloErrore), m_rs, chiaveTes, m_chiave, m_tabella);
                esito = e.numero();
            });
            if (!fatta) {
                // The row stays where it was, unposted, and so do the rows after it: the next
                // run takes them up in their order, so its postings are the ones this run
                // would have made.
                if (esito == 0)
                    esito = ErrNum::RowLocked;  // conflicts the user chose not to retry
                riapri();
                break;
            }
            // A row done is gone; when rows are kept, it is not taken again in this pass.
            m_viste.insert(questa);
            primaDaFare();
        }
        return esito;
    }

private:
    QString chiaveRiga()
    {
        QString k = m_rs.LeggiCampo(m_chiave, m_tabella + QStringLiteral(".RigLiv")).text();
        if (m_livelli)
            k += QLatin1Char('\x1f') + m_rs.LeggiCampo(m_chiave, m_tabella + QStringLiteral(".Livello1")).text()
                 + QLatin1Char('\x1f') + m_rs.LeggiCampo(m_chiave, m_tabella + QStringLiteral(".Livello2")).text();
        return k;
    }
    // A rolled-back row may stand deleted or changed in the recordsets: read them again.
    void riapri()
    {
        m_rs.RiapriRs(m_chiave, m_sql, Variant(int32_t(TipoRs::Modificabile)));
        for (const auto &a : m_altri)
            m_rs.RiapriRs(a.first, a.second, Variant(int32_t(TipoRs::Modificabile)));
    }
    void vaiA(const QString &k)
    {
        for (m_rs.PrimoRec(m_chiave); !m_rs.FineRs(m_chiave); m_rs.ProssimoRec(m_chiave))
            if (chiaveRiga() == k)
                return;
    }
    // The first row not taken yet in this pass.
    void primaDaFare()
    {
        m_rs.PrimoRec(m_chiave);
        while (!m_viste.isEmpty() && !m_rs.FineRs(m_chiave) && m_viste.contains(chiaveRiga()))
            m_rs.ProssimoRec(m_chiave);
    }

    scDbRs &m_rs;
    QString m_chiave, m_sql;
    bool m_livelli;
    QString m_tabella;
    QList<QPair<QString, QString>> m_altri;
    QSet<QString> m_viste;
};

QString testoAvanz(const QString &inizio, bool dett)
{
    return inizio + (dett ? QStringLiteral("Righe di dettaglio") : QStringLiteral("Righe dei livelli"));
}

long numeroErrore(const VbError &e) { return UtilLib.NumErrore(e.numero()); }

}  // namespace

Variant AggMovimentoDaApp(int16_t anno, int32_t numReg, scDbRs &rs, const QString &tipo, const Variant &avanzamento,
                          QString &chiaveTes)
{
    Q_UNUSED(avanzamento);
    const Variant esitoTes = ApriTestMov(anno, numReg, rs, chiaveTes);
    if (esitoTes.toLong() > 0)
        return esitoTes;
    const bool dett = uguale(tipo, "D");
    AvanzElab &avanz = goInElabMov();
    const QString testo = testoAvanz(QStringLiteral("Aggiornamento movimenti in corso: "), dett);
    QString chiaveRighe, chiaveDest, sqlRighe, sqlDest, modo;
    double totale = 0;
    try {
        sqlRighe = PrepSqlRigheMov(anno, numReg, tipo, QStringLiteral("MovMagDettApp"), QStringLiteral("MovMagLivApp")).text();
        chiaveRighe = rs.ApriRs(DbConn, gsNomeConn, QString(), sqlRighe, Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        sqlDest = PrepSqlVuotoMov(tipo, QStringLiteral("MovMagDett"), QStringLiteral("MovMagLiv"));
        chiaveDest = rs.ApriRs(DbConn, gsNomeConn, QString(), sqlDest, Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        avanz.AvviaConFrm(FrmInElab::istanza(), rs.ContaRec(chiaveRighe), testo, 0, true, true, 16,
                          QStringLiteral(" Aggiornamento Movimenti"), 2, true);
        const Variant spese = rs.LeggiCampo(chiaveTes, QStringLiteral("MovMagTes.ImportoSpese"));
        if (ConfrontaArrot(spese, Variant(0.0), Variant(-8)) != 0) {
            modo = LeggiPersonal(QStringLiteral("Magazzino"), QStringLiteral("RipartSpesePercVal"), Variant(QStringLiteral("V"))).text();
            const QString base = mov::testo(rs, chiaveTes, QStringLiteral("MagCausali.RipartSpese"));
            // The whole movement's total: the rows an interrupted run already moved count too.
            totale = UtilLib.ValDbl(TotMovimento(base, anno, numReg, QStringLiteral("App")))
                     + UtilLib.ValDbl(TotMovimento(base, anno, numReg, QString()));
        }
    } catch (const VbError &e) {
        MsgErrore();
        avanz.Termina(true);
        return Variant(int32_t(numeroErrore(e)));
    }

    RigaInTransazione riga{avanz, testo, 1, false};
    CicloRighe ciclo(rs, chiaveRighe, sqlRighe, !dett, dett ? QStringLiteral("MovMagDettApp") : QStringLiteral("MovMagLivApp"));
    ciclo.riapriAncora(chiaveDest, sqlDest);
    long esito = 0;
    // The header's values, read at the first row and used for all of them.
    std::optional<DatiTestataMov> dati;
    ErroriIgnorati err;
    err([&] {
        esito = ciclo.esegui(riga, chiaveTes, QStringLiteral("Errore durante l'Aggiornamento"), [&] {
            double base = totale;
            QString m = modo;
            if (!dati)
                dati.emplace(rs, chiaveTes);
            AggRigaMovimento(QStringLiteral("A"), true, rs, chiaveTes, chiaveRighe, tipo, base, m, *dati);
            // A copy that fails leaves the row posted nowhere: the whole row is rolled back.
            const int32_t copia = rs.TrasfRec(chiaveRighe, chiaveDest, true, true, false);
            if (copia != 0)
                throw VbError(-copia - 100, QStringLiteral("Copia della riga nell'archivio del movimento non riuscita"),
                              QStringLiteral("AggMovimentoDaApp"));
            rs.CancellaRec(chiaveRighe);
        });
    });
    if (err.pending()) {
        // Outside a row (moving on, the progress): reported, and the run ends unfinished.
        MsgErrore(Variant(err.descrizione()), Variant(int32_t(err.numero())));
        esito = err.numero();
    }
    ErroriIgnorati fine;
    fine([&] { rs.ChiudiRs(chiaveRighe); });
    fine([&] { avanz.Termina(true); });
    return Variant(int32_t(esito));
}

Variant TotMovimento(const QString &base, int16_t anno, int32_t numReg, const QString &suffisso)
{
    const bool qta = uguale(base, "Q");
    if (!qta && !uguale(base, "V"))
        return Variant(int16_t(0));
    try {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("Select sum(Qta) as TotQta") + QStringLiteral(", Sum(ValTotale) as TotVal")
                                        + QStringLiteral(" From MovMagDett") + suffisso + QStringLiteral(" Where Anno = ")
                                        + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" And NumReg = ")
                                        + UtilLib.SqlVal(Variant(numReg), 3),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        const Variant v = rs.LeggiCampo(k, qta ? QStringLiteral("TotQta") : QStringLiteral("TotVal"));
        rs.ChiudiRs(k);
        return v;
    } catch (const VbError &) {
        MsgErrfrm();
        return Variant(int16_t(0));
    }
}

int DisaggiornaMovimento(int16_t anno, int32_t numReg, scDbRs &rs, QString &chiaveRighe, const QString &tipo,
                         bool avanzamento, QString &chiaveTes, bool cancella, const QString &stato, int modoErrore)
{
    Q_UNUSED(avanzamento);
    Q_UNUSED(stato);
    Q_UNUSED(modoErrore);
    // Rows that could not even be read were not undone: that is a failure, not "nothing to do".
    if (ApriTestMov(anno, numReg, rs, chiaveTes).toLong() > 0)
        return NonDisaggiornabile;
    const bool dett = uguale(tipo, "D");
    AvanzElab &avanz = goInElabMov();
    const QString testo = testoAvanz(QStringLiteral("Disaggiornamento movimenti in corso: "), dett);
    QString sql;
    try {
        sql = PrepSqlRigheMov(anno, numReg, tipo, QStringLiteral("MovMagDett"), QStringLiteral("MovMagLiv")).text();
        chiaveRighe = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        avanz.AvviaConFrm(FrmInElab::istanza(), rs.ContaRec(chiaveRighe), testo, 0, true, true, 16,
                          QStringLiteral(" Disaggiornamento Movimenti"), 2, true);
    } catch (const VbError &) {
        MsgErrore();
        ErroriIgnorati err;
        err([&] { avanz.Termina(true); });
        return NonDisaggiornabile;
    }
    RigaInTransazione riga{avanz, testo, 0};
    const QString tabella = dett ? QStringLiteral("MovMagDett") : QStringLiteral("MovMagLiv");
    CicloRighe ciclo(rs, chiaveRighe, sql, !dett, tabella);
    int falliti = NonDisaggiornabile;
    long esito = 0;
    std::optional<DatiTestataMov> dati;
    ErroriIgnorati err;
    err([&] {
        esito = ciclo.esegui(riga, chiaveTes, QStringLiteral("Errore durante il Disaggiornamento"), [&] {
            double base = -1;
            QString modo;
            if (!dati)
                dati.emplace(rs, chiaveTes);
            AggRigaMovimento(QStringLiteral("D"), false, rs, chiaveTes, chiaveRighe, tipo, base, modo, *dati);
            if (cancella)
                rs.CancellaRec(chiaveRighe);
        });
    });
    if (err.pending())
        MsgErrore(Variant(err.descrizione()), Variant(int32_t(err.numero())));
    // What is left of the movement's rows of the kind could not be undone; when that cannot be
    // read, the undo is not known to be complete.
    ErroriIgnorati fine;
    fine([&] {
        if (cancella) {
            rs.RiapriRs(chiaveRighe, sql, Variant(int32_t(TipoRs::Modificabile)));
            falliti = rs.ContaRec(chiaveRighe);
        } else {
            // The rows stay either way: only whether the pass went through is known.
            falliti = esito != 0 || err.pending() ? NonDisaggiornabile : 0;
        }
    });
    fine([&] { avanz.Termina(true); });
    return falliti;
}
