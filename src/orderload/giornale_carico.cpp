#include "orderload/giornale_carico.h"

#include "commitments/com_lock.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/db/vita_esecuzione.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void ImpronteOrdini::Record(bool testata, const QString &tipo, const QString &resto)
{
    if (testata) {
        chiudiOrdine();
        m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    }
    // Records before the first header belong to no order; a record the load skips (two
    // characters or fewer after its type) says nothing.
    if (!m_hash || (resto.size() <= 2 && !testata))
        return;
    qsizetype fine = resto.size();
    while (fine > 0 && (resto[fine - 1] == QLatin1Char(' ') || resto[fine - 1] == QLatin1Char('\r') ||
                        resto[fine - 1] == QLatin1Char('\n')))
        --fine;
    m_hash->addData(tipo.trimmed().toUpper().toUtf8());
    m_hash->addData(QByteArrayView("\t"));
    m_hash->addData(QStringView(resto).left(fine).toUtf8());
    m_hash->addData(QByteArrayView("\n"));
}

void ImpronteOrdini::chiudiOrdine()
{
    if (!m_hash)
        return;
    const QString impronta = QString::fromLatin1(m_hash->result().toHex());
    m_hash.reset();
    m_chiavi.push_back({impronta, ++m_contati[impronta]});
}

std::vector<ChiaveOrdine> ImpronteOrdini::Chiavi()
{
    chiudiOrdine();
    return m_chiavi;
}

GiornaleCarico::GiornaleCarico(QString nomeConn) : m_nomeConn(std::move(nomeConn)) {}

GiornaleCarico::~GiornaleCarico() = default;

QString GiornaleCarico::conn() const { return m_nomeConn.isEmpty() ? gsNomeConn : m_nomeConn; }

void GiornaleCarico::IniziaEsecuzione()
{
    if (!m_marca)
        m_marca = std::make_unique<MarcaEsecuzione>(conn());
}

void GiornaleCarico::FineEsecuzione() { m_marca.reset(); }

QString GiornaleCarico::Marca() const { return m_marca ? m_marca->testo() : QString(); }

GiornaleCarico::Stato GiornaleCarico::statoLock(Voce &voce)
{
    switch (VitaLockDati(QStringLiteral("O"), voce.anno, voce.numRif, &voce.utente)) {
    case VitaLock::Assente:
        break;
    case VitaLock::Finita:
        return Stato::Interrotto;
    case VitaLock::Viva:
    case VitaLock::Ignota:
        // A lock that names no run may be a live one's: never taken for one left behind.
        return Stato::InCorso;
    }
    scDbRs rs;
    const QString kt = rs.ApriRsPar(DbConn, conn(), QString(),
                                    QStringLiteral("SELECT NumRif FROM OrdVenTest WHERE Anno = ? AND NumRif = ?"),
                                    {UtilLib.SqlPar(Variant(voce.anno), 2), UtilLib.SqlPar(Variant(voce.numRif), 3)},
                                    TipoRs::SolaLettura);
    if (!rs.RsVuoto(kt))
        return Stato::Caricato;
    // A removal that ended before forgetting the order: it is not in, load it.
    Cancella(voce.anno, voce.numRif);
    return Stato::Nuovo;
}

GiornaleCarico::Stato GiornaleCarico::StatoOrdine(const ChiaveOrdine &chiave, Voce &voce)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(
        DbConn, conn(), QString(),
        QStringLiteral("SELECT Anno, NumRif, NomeFile FROM CaricoOrdFile WHERE Impronta = ? AND Ordine = ?"),
        {UtilLib.SqlPar(Variant(chiave.impronta), 8), UtilLib.SqlPar(Variant(chiave.occorrenza), 3)},
        TipoRs::SolaLettura);
    if (rs.RsVuoto(k))
        return Stato::Nuovo;
    voce.anno = rs.LeggiCampo(k, QStringLiteral("Anno")).toInteger();
    voce.numRif = rs.LeggiCampo(k, QStringLiteral("NumRif")).toLong();
    voce.file = rs.LeggiCampo(k, QStringLiteral("NomeFile")).text();
    rs.ChiudiRs(k);
    return statoLock(voce);
}

std::vector<GiornaleCarico::Voce> GiornaleCarico::InterrottiDelFile()
{
    // Only the orders of the file still locked: the join leaves the saved ones out at once.
    scDbRs rs;
    const QString k = rs.ApriRsPar(
        DbConn, conn(), QString(),
        QStringLiteral("SELECT c.Anno, c.NumRif, l.Utente, l.Varie FROM CaricoOrdFile c INNER JOIN LockGest l ON "
                       "l.Tipo = 'O' AND l.Anno = c.Anno AND l.NumReg = c.NumRif WHERE c.NomeFile = ?"),
        {UtilLib.SqlPar(Variant(m_nomeFile.left(255)), 8)}, TipoRs::SolaLettura);
    std::vector<Voce> voci;
    for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
        if (StatoEsecuzione(conn(), rs.LeggiCampo(k, QStringLiteral("Varie")).text()) != VitaEsecuzione::Finita)
            continue;
        Voce v;
        v.anno = rs.LeggiCampo(k, QStringLiteral("Anno")).toInteger();
        v.numRif = rs.LeggiCampo(k, QStringLiteral("NumRif")).toLong();
        v.utente = rs.LeggiCampo(k, QStringLiteral("Utente")).text();
        v.file = m_nomeFile;
        voci.push_back(v);
    }
    rs.ChiudiRs(k);
    // The row was read before its run was asked about: a run that saved the order and ended in
    // between left nothing behind. Only a lock still there once its run is known gone counts.
    std::erase_if(voci, [](Voce &v) {
        return VitaLockDati(QStringLiteral("O"), v.anno, v.numRif, &v.utente) != VitaLock::Finita;
    });
    return voci;
}

void GiornaleCarico::Scrivi(const ChiaveOrdine &chiave, int16_t anno, int32_t numRif)
{
    DbConn.EseguiSqlPar(conn(),
                        QStringLiteral("INSERT INTO CaricoOrdFile (Impronta, Ordine, Anno, NumRif, NomeFile) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {UtilLib.SqlPar(Variant(chiave.impronta), 8), UtilLib.SqlPar(Variant(chiave.occorrenza), 3),
                         UtilLib.SqlPar(Variant(anno), 2), UtilLib.SqlPar(Variant(numRif), 3),
                         UtilLib.SqlPar(Variant(m_nomeFile.left(255)), 8)});
}

void GiornaleCarico::Cancella(int16_t anno, int32_t numRif)
{
    DbConn.EseguiSql(conn(), QStringLiteral("DELETE FROM CaricoOrdFile WHERE Anno = ") +
                                 UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumRif = ") +
                                 UtilLib.SqlVal(Variant(numRif), 3));
}
