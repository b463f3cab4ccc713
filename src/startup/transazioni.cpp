#include "startup/transazioni.h"

#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

// The connection the private utility instance works on during one call.
struct DestinazioneTrans {
    scDbConn *conn = nullptr;
    QString nome;
};
DestinazioneTrans gDestinazione;

UtilLibrary &UtilTrans()
{
    static UtilLibrary *u = [] {
        auto *x = new UtilLibrary;
        x->agganci.iniziaTransazione = [](int, bool) { gDestinazione.conn->IniziaTransazione(gDestinazione.nome); };
        x->agganci.confermaTransazione = [](int, bool) { gDestinazione.conn->ConfermaTransazione(gDestinazione.nome); };
        x->agganci.annullaTransazione = [](int, bool) { gDestinazione.conn->AnnullaTransazione(gDestinazione.nome); };
        return x;
    }();
    return *u;
}

enum class Passo { Inizia, Conferma, Annulla };

Variant transazione(Passo passo, const Variant &workspace, const Variant &opzione, scDbConn *oggetto, bool usaDbConn,
                    const QString &nomeConn)
{
    // The connection is chosen first: the transaction is that connection's.
    scDbConn *conn = usaDbConn ? &DbConn : oggetto;
    const QString nome = UtilLib.ValVuoto(Variant(nomeConn)) ? gsNomeConn : nomeConn;
    if (!conn)
        throw VbError(ErrNum::ObjectRequired, QStringLiteral("Connessione non indicata"), QStringLiteral("IniziaTrans"));
    const int ws = workspace.isMissing() || workspace.isEmpty() ? 0 : workspace.toInteger();
    const bool opz = opzione.isMissing() || opzione.isEmpty() ? false : opzione.toBool();
    gDestinazione = DestinazioneTrans{conn, nome};
    switch (passo) {
    case Passo::Inizia:
        UtilTrans().IniziaTransazione(ws, opz);
        break;
    case Passo::Conferma:
        UtilTrans().ConfermaTransazione(ws, opz);
        break;
    case Passo::Annulla:
        UtilTrans().AnnullaTransazione(ws, opz);
        break;
    }

    ErroriIgnorati err;
    bool sqlServer = true;  // a flag that cannot be read: the statement is tried anyway
    err([&] { sqlServer = conn->LeggiProprieta(nome + QLatin1String(":DbTipoSql"), Variant(int16_t(12))).toBool(); });
    // A server takes the isolation level as the first statement of the outer transaction: a
    // nested begin is a savepoint, where it is refused. The level asked at the begin ends with
    // the transaction on PostgreSQL, which has nothing to set back afterwards (outside a
    // transaction it would only warn); other servers keep it for the session, so it is set back
    // once the outer transaction has ended.
    int livello = 0;
    bool postgres = false;
    err([&] {
        livello = conn->LivelloTransazione(nome);
        postgres = conn->MotoreDi(nome) == Motore::Postgres;
    });
    const bool aSuoTempo = passo == Passo::Inizia ? livello == 1 : livello == 0 && !postgres;
    if (sqlServer && aSuoTempo) {
        const QString istruzione = passo == Passo::Inizia
                                       ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED")
                                       : QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        err([&] { conn->EseguiSql(nome, istruzione, Variant(int32_t(64))); });
    }
    return Variant();
}

}  // namespace

int LivelloTrans(const QString &nomeConn)
{
    int livello = 0;
    ErroriIgnorati ignora;
    ignora([&] { livello = DbConn.LivelloTransazione(nomeConn.isEmpty() ? gsNomeConn : nomeConn); });
    return livello;
}

Variant IniziaTrans(const Variant &workspace, const Variant &opzione, scDbConn *connessione, bool usaDbConn,
                    const QString &nomeConn)
{
    return transazione(Passo::Inizia, workspace, opzione, connessione, usaDbConn, nomeConn);
}

Variant ConfermaTrans(const Variant &workspace, const Variant &opzione, scDbConn *connessione, bool usaDbConn,
                      const QString &nomeConn)
{
    return transazione(Passo::Conferma, workspace, opzione, connessione, usaDbConn, nomeConn);
}

Variant AnnullaTrans(const Variant &workspace, const Variant &opzione, scDbConn *connessione, bool usaDbConn,
                     const QString &nomeConn)
{
    return transazione(Passo::Annulla, workspace, opzione, connessione, usaDbConn, nomeConn);
}

void ImpostaCampoData(scDbRs &rs, const QString &chiave, const QString &campo, const Variant &data)
{
    if (confrontaTesto(data.text(), QStringLiteral("01/01/100"), TextCompare::NoCase) == 0)
        rs.ScriviCampo(chiave, campo, Variant(QString()));
    else
        rs.ScriviCampo(chiave, campo, data);
}

Variant EsisteCampo(const QString &tabella, const QString &campo, const QString &nomeConn)
{
    const QString nome = nomeConn.isEmpty() ? gsNomeConn : nomeConn;
    ErroriIgnorati err;
    err([&] { (void)DbConn.DbDao(nome).TableDefs(tabella).Field(campo).Name; });
    return Variant(!err.pending());
}

Variant EsisteTabella(const QString &tabella, const QString &nomeConn)
{
    const QString nome = nomeConn.isEmpty() ? gsNomeConn : nomeConn;
    ErroriIgnorati err;
    err([&] { (void)DbConn.DbDao(nome).TableDefs(tabella).Name; });
    return Variant(!err.pending());
}
