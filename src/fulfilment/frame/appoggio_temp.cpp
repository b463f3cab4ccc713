/*
 * Keeps the parameters of a run in the table AppoggioTemp, one row per value, so that an
 * interrupted run can be taken up again. CreaAppoggioTemp writes the rows through
 * InserAppoggioTemp, ImportaAppoggioTemp puts them back through LeggiAppoggioTemp, and
 * CancellaAppoggioTemp removes them. The list of CampoSalvato ties each key to a variable, and the
 * same list should serve saving, checking and reloading. Reading replaces a missing row with a
 * default without a word, so completeness has to be checked before the reload. A mark saved with
 * the rows tells whether their run is still alive.
 */
#include "fulfilment/frame/appoggio_temp.h"

#include <QSet>

#include "commitments/com_lock.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/vita_esecuzione.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/ui/puntatore.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

// Pads to three digits, 1 giving "001". Saving and reloading both build their keys here, so a
// change of width would hide the rates already saved.
QString indiceCambio(int i) { return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); }

}  // namespace

VbDate DataVuotaAppoggio() { return VbDate::fromYmd(100, 1, 1); }

// Shares the key space of the members, so no engine may give this id to one of its own.
const QString IdCampoMarcaRun = QStringLiteral("MarcaRun");

// Uses a recordset of its own and closes it, so each call reads the table afresh and leaves the
// caller's open rows alone.
QString MarcaDiAppoggio(const QString &psUtente, const QString &psProgramma)
{
    scDbRs rs;
    QString chiave;
    const QString marca =
        LeggiAppoggioTemp(rs, chiave, psUtente, psProgramma, IdCampoMarcaRun, TipoAppoggio::Testo).text();
    if (!chiave.isEmpty())
        rs.ChiudiRs(chiave);
    return marca;
}

// An empty mark is answered without asking for its state, and any state other than Viva counts as
// not alive.
bool MarcaDiAppoggioInVita(const QString &psMarca)
{
    return !psMarca.isEmpty() && StatoEsecuzione(gsNomeConn, psMarca) == VitaEsecuzione::Viva;
}

bool RunDiAppoggioInVita(const QString &psUtente, const QString &psProgramma)
{
    return MarcaDiAppoggioInVita(MarcaDiAppoggio(psUtente, psProgramma));
}

int16_t InserAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QString &psIdCampo,
                          const Variant &pvValore, int16_t piTipo)
{
    try {
        QString colonna;
        int tipoSql = 0;
        // The kind chooses the one value column to fill and the matching SqlVal type. The column
        // text carries the closing parenthesis of the column list. An unknown kind fails before
        // any SQL is run.
        switch (piTipo) {
        case TipoAppoggio::Testo: colonna = QStringLiteral(",Valorestringa)"); tipoSql = 8; break;
        case TipoAppoggio::Numero: colonna = QStringLiteral(",Valorenumero)"); tipoSql = 5; break;
        case TipoAppoggio::Data: colonna = QStringLiteral(",Valoredata)"); tipoSql = 7; break;
        default: return 1;
        }
        // A boolean is saved as a number: -1 for true.
        const Variant valore = pvValore.type() == VarType::Boolean ? Variant(pvValore.toBool() ? -1.0 : 0.0) : pvValore;
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO AppoggioTemp(Utente,IdProgramma,IdCampo") + colonna +
                                         QStringLiteral(" VALUES (") + UtilLib.SqlVal(psUtente, 8) + QLatin1Char(',') +
                                         UtilLib.SqlVal(psProgramma, 8) + QLatin1Char(',') +
                                         UtilLib.SqlVal(psIdCampo, 8) + QLatin1Char(',') +
                                         UtilLib.SqlVal(valore, tipoSql) + QLatin1Char(')'));
        return 0;
    } catch (const VbError &) {
        // The error's details are dropped here; CreaAppoggioTemp gathers the failed keys and shows
        // a single message.
        return 1;
    }
}

Variant LeggiAppoggioTemp(scDbRs &prs, QString &psChiave, const QString &psUtente, const QString &psPrg,
                          const QString &psIdCampo, int16_t piTipo)
{
    Variant predefinito;
    QString colonna;
    switch (piTipo) {
    case TipoAppoggio::Testo: predefinito = QString(); colonna = QStringLiteral("Valorestringa"); break;
    case TipoAppoggio::Numero: predefinito = int16_t(0); colonna = QStringLiteral("Valorenumero"); break;
    case TipoAppoggio::Data: predefinito = DataVuotaAppoggio(); colonna = QStringLiteral("Valoredata"); break;
    // An unknown kind gives this marker text without opening anything.
    default: return QStringLiteral("~");
    }
    // Used only when a recordset has to be opened. While psChiave is open its rows are searched
    // whatever user and program are passed, so the caller must close it before asking for another
    // pair.
    const QString sql = QStringLiteral("SELECT * FROM AppoggioTemp WHERE Utente = ") + UtilLib.SqlVal(psUtente, 8) +
                        QStringLiteral(" AND IdProgramma = ") + UtilLib.SqlVal(psPrg, 8);
    // The user's rows are read once and searched for each key.
    if (psChiave.isEmpty() || !prs.Aperto(psChiave))
        psChiave = prs.ApriRs(DbConn, gsNomeConn, psChiave, sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    if (prs.RsVuoto(psChiave))
        return predefinito;
    prs.CercaPrimo(psChiave, QStringLiteral("IdCampo = ") + UtilLib.SqlVal(psIdCampo, 8));
    if (prs.NonTrovato(psChiave))
        return predefinito;
    // A row that exists returns its column as it is, even if empty; the default stands in only for
    // a missing row. That is why setters such as CampoIntero and CampoData test for an empty value
    // themselves.
    return prs.LeggiCampo(psChiave, colonna);
}

int16_t CancellaAppoggioTemp(const QString &psUtente, const QString &psProgramma)
{
    // The pointer found here is put back on success and on a reported error, so a caller that had
    // already set its own does not lose it.
    const int puntatore = Puntatore::corrente();
    Puntatore::imposta(Puntatore::Clessidra);
    for (int tentativo = 1;; ++tentativo) {
        try {
            DbConn.EseguiSql(gsNomeConn, QStringLiteral("DELETE FROM AppoggioTemp WHERE Utente = ") +
                                             UtilLib.SqlVal(psUtente, 8) + QStringLiteral(" AND IdProgramma = ") +
                                             UtilLib.SqlVal(psProgramma, 8));
            break;
        } catch (const VbError &e) {
            // A row another user changed or held (the server's serialization failures too): the
            // delete, which is all or nothing, is tried again.
            const long numero = UtilLib.NumErrore(e.numero());
            // Only these two errors are tried again, at once and without a pause. The tenth
            // failure, or any other error, is reported.
            if ((numero == ErrNum::RowChanged || numero == ErrNum::RowLocked) && tentativo < 10)
                continue;
            // Put back before the message, so that the hourglass does not stay on while the user
            // has to answer.
            Puntatore::imposta(puntatore);
            // The error window's text, through the message seam.
            msgCom(QStringLiteral("Errore(") + QString::number(numero) + QStringLiteral("): ") + e.descrizione(),
                   QStringLiteral("&Ok"));
            return 1;
        }
    }
    Puntatore::imposta(puntatore);
    return 0;
}

int16_t CreaAppoggioTemp(const QString &psUtente, const QString &psProgramma, const QList<CampoSalvato> &campi,
                         const ListarColl &cambi, bool pbElencaCampi)
{
    QString errati;
    // A failed row does not stop the others: its key is noted and the saving goes on. Nothing is
    // undone here, so after a result of 1 the table may hold part of the set.
    const auto inserisci = [&](const QString &id, const Variant &valore, int16_t tipo) {
        if (InserAppoggioTemp(psUtente, psProgramma, id, valore, tipo) > 0)
            errati += QLatin1Char(' ') + id;
    };
    // The mark of the run under way, when it marks itself, comes first: a recovery window of the
    // user that looks in between two rows finds the rows already written with it, so it takes them
    // for the live run's work and leaves them alone.
    if (const QString marca = VarieConMarca(QString()); !marca.isEmpty())
        inserisci(IdCampoMarcaRun, Variant(marca), TipoAppoggio::Testo);
    // The values are read from the variables now, so they have to be final before the save is
    // called.
    for (const CampoSalvato &c : campi)
        inserisci(c.id, c.leggi(), c.tipo);
    // Numbers the pairs from 1 without gaps, because the reload stops at the first number it does
    // not find.
    int i = 0;
    for (const ListarElem &e : cambi) {
        ++i;
        inserisci(QStringLiteral("ogCambiMon") + indiceCambio(i), e.Chiave, TipoAppoggio::Testo);
        inserisci(QStringLiteral("ogCambiVal") + indiceCambio(i), Variant(e.Valore.toDouble()), TipoAppoggio::Numero);
    }
    if (!errati.isEmpty()) {
        QString testo = QStringLiteral("Errore durante la creazione del file temporaneo delle selezioni");
        // The keys are named only on request; otherwise the message just says that the save
        // failed.
        if (pbElencaCampi)
            testo += QStringLiteral(" - Campi:") + errati;
        msgCom(testo, QStringLiteral("&Ok"));
        return 1;
    }
    return 0;
}

QStringList CampiAppoggioMancanti(const QString &psUtente, const QString &psProgramma,
                                  const QList<CampoSalvato> &campi)
{
    scDbRs rs;
    const QString chiave =
        rs.ApriRs(DbConn, gsNomeConn, QString(),
                  QStringLiteral("SELECT IdCampo FROM AppoggioTemp WHERE Utente = ") + UtilLib.SqlVal(psUtente, 8) +
                      QStringLiteral(" AND IdProgramma = ") + UtilLib.SqlVal(psProgramma, 8),
                  Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    // Keys are compared without regard to case, so a row saved as "ANNO" counts for a member
    // called "Anno".
    QSet<QString> salvati;
    if (!rs.RsVuoto(chiave))
        for (rs.PrimoRec(chiave); !rs.FineRs(chiave); rs.ProssimoRec(chiave))
            salvati.insert(rs.LeggiCampo(chiave, QStringLiteral("IdCampo")).text().toCaseFolded());
    rs.ChiudiRs(chiave);
    QStringList mancanti;
    // No row at all is no saved set: the reload gives the defaults, as it always has.
    if (salvati.isEmpty())
        return mancanti;
    // Walks the list and not the rows, so saved keys unknown to the list, such as the mark and the
    // rates, are ignored.
    for (const CampoSalvato &c : campi)
        if (!c.facoltativo && !salvati.contains(c.id.toCaseFolded()))
            mancanti << c.id;
    return mancanti;
}

// To be called before ImportaAppoggioTemp, which would fill the gaps with defaults and could no
// longer tell them from saved values. A user without any rows passes, since nothing is then
// reported missing.
bool AppoggioCompletoPerRipristino(const QString &psUtente, const QString &psProgramma,
                                   const QList<CampoSalvato> &campi)
{
    const QStringList mancanti = CampiAppoggioMancanti(psUtente, psProgramma, campi);
    if (mancanti.isEmpty())
        return true;
    // Defaults in their place (a year 0, no document type) would make documents no run asked
    // for: nothing is done, and the interrupted work stays as it is for another try.
    msgCom(QStringLiteral("I parametri salvati dell'elaborazione interrotta dell'utente ") + psUtente +
               QStringLiteral(" sono incompleti (mancano: ") + mancanti.join(QStringLiteral(", ")) +
               QStringLiteral("): il ripristino non viene eseguito e tutto resta com'è per un nuovo tentativo."),
           QStringLiteral("&Ok"));
    return false;
}

int16_t ImportaAppoggioTemp(scDbRs &prs, QString &psChiave, const QString &psUtente, const QString &psProgramma,
                            const QList<CampoSalvato> &campi, ListarColl &cambi)
{
    // All the reads share psChiave, so the first one opens the rows and the rest search them. Each
    // setter writes straight into the variable its entry refers to.
    for (const CampoSalvato &c : campi)
        c.scrivi(LeggiAppoggioTemp(prs, psChiave, psUtente, psProgramma, c.id, c.tipo));
    // Reads pairs until a currency is missing: with 001 and 002 saved, the read of 003 gives an
    // empty text and ends the loop. The rates are added to whatever cambi already holds.
    for (int i = 1;; ++i) {
        const QString moneta =
            LeggiAppoggioTemp(prs, psChiave, psUtente, psProgramma, QStringLiteral("ogCambiMon") + indiceCambio(i),
                              TipoAppoggio::Testo)
                .text();
        if (moneta.isEmpty())
            break;
        const Variant cambio = LeggiAppoggioTemp(prs, psChiave, psUtente, psProgramma,
                                                 QStringLiteral("ogCambiVal") + indiceCambio(i), TipoAppoggio::Numero);
        // A currency whose rate is missing or empty is still added, with rate 0.
        cambi.Aggiungi(moneta, true, Variant(cambio.isEmpty() ? 0.0 : cambio.toDouble()));
    }
    // Closed and cleared so that a later call with the same variable reads again instead of
    // searching these rows.
    prs.ChiudiRs(psChiave);
    psChiave.clear();
    return 0;
}

CampoSalvato Facoltativo(CampoSalvato c)
{
    c.facoltativo = true;
    return c;
}

// Both functions hold a reference to m, not a copy: the variable must outlive the entry and stay
// at the same address. The same goes for the other builders below.
CampoSalvato CampoTesto(const char *id, QString &m)
{
    return CampoSalvato{QLatin1String(id), TipoAppoggio::Testo, [&m] { return Variant(m); },
                        [&m](const Variant &v) { m = v.text(); }};
}

CampoSalvato CampoIntero(const char *id, int16_t &m)
{
    return CampoSalvato{QLatin1String(id), TipoAppoggio::Numero, [&m] { return Variant(m); },
                        [&m](const Variant &v) { m = v.isEmpty() ? int16_t(0) : v.toInteger(); }};
}

CampoSalvato CampoLungo(const char *id, int32_t &m)
{
    return CampoSalvato{QLatin1String(id), TipoAppoggio::Numero, [&m] { return Variant(m); },
                        [&m](const Variant &v) { m = v.isEmpty() ? 0 : v.toLong(); }};
}

CampoSalvato CampoBooleano(const char *id, bool &m)
{
    // True goes out as a boolean, is stored by InserAppoggioTemp as -1, and comes back as true
    // because any number other than 0 does.
    return CampoSalvato{QLatin1String(id), TipoAppoggio::Numero, [&m] { return Variant(m); },
                        [&m](const Variant &v) { m = !v.isEmpty() && v.toDouble() != 0; }};
}

CampoSalvato CampoVariante(const char *id, Variant &m)
{
    // The value passes unchanged both ways. With no saved row the variable therefore receives the
    // no-date value, not an empty one.
    return CampoSalvato{QLatin1String(id), TipoAppoggio::Data, [&m] { return m; }, [&m](const Variant &v) { m = v; }};
}

CampoSalvato CampoData(const char *id, VbDate &m)
{
    return CampoSalvato{QLatin1String(id), TipoAppoggio::Data, [&m] { return Variant(m); },
                        [&m](const Variant &v) { m = v.isEmpty() ? DataVuotaAppoggio() : v.toDate(); }};
}
