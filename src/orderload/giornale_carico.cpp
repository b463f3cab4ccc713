#include "orderload/giornale_carico.h"

#include <QCryptographicHash>
#include <QFile>

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

QString impronta(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

}  // namespace

GiornaleCarico::GiornaleCarico(QString nomeConn) : m_nomeConn(std::move(nomeConn)) {}

QString GiornaleCarico::conn() const { return m_nomeConn.isEmpty() ? gsNomeConn : m_nomeConn; }

bool GiornaleCarico::IniziaFile(const QString &percorsoLocale, const QString &nomeFile)
{
    m_nomeFile = nomeFile;
    m_impronta = impronta(percorsoLocale);
    return !m_impronta.isEmpty();
}

GiornaleCarico::Stato GiornaleCarico::StatoOrdine(int32_t ordine, int16_t &anno, int32_t &numRif)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, conn(), QString(),
                                   QStringLiteral("SELECT Anno, NumRif FROM CaricoOrdFile WHERE Impronta = ? AND Ordine = ?"),
                                   {UtilLib.SqlPar(Variant(m_impronta), 8), UtilLib.SqlPar(Variant(ordine), 3)},
                                   TipoRs::SolaLettura);
    if (rs.RsVuoto(k))
        return Stato::Nuovo;
    anno = rs.LeggiCampo(k, QStringLiteral("Anno")).toInteger();
    numRif = rs.LeggiCampo(k, QStringLiteral("NumRif")).toLong();
    rs.ChiudiRs(k);
    const QString chiaveOrd = QStringLiteral(" Anno = ") + UtilLib.SqlVal(Variant(anno), 2);
    const QString kl = rs.ApriRs(DbConn, conn(), QString(),
                                 QStringLiteral("SELECT Tipo FROM LockGest WHERE Tipo = 'O' AND") + chiaveOrd +
                                     QStringLiteral(" AND NumReg = ") + UtilLib.SqlVal(Variant(numRif), 3),
                                 Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    if (!rs.RsVuoto(kl))
        return Stato::Interrotto;
    const QString kt = rs.ApriRs(DbConn, conn(), QString(),
                                 QStringLiteral("SELECT NumRif FROM OrdVenTest WHERE") + chiaveOrd +
                                     QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(Variant(numRif), 3),
                                 Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    if (!rs.RsVuoto(kt))
        return Stato::Caricato;
    // A removal that ended before forgetting the order: it is not in, load it.
    Cancella(anno, numRif);
    return Stato::Nuovo;
}

void GiornaleCarico::Scrivi(int32_t ordine, int16_t anno, int32_t numRif)
{
    DbConn.EseguiSqlPar(conn(),
                        QStringLiteral("INSERT INTO CaricoOrdFile (Impronta, Ordine, Anno, NumRif, NomeFile) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {UtilLib.SqlPar(Variant(m_impronta), 8), UtilLib.SqlPar(Variant(ordine), 3),
                         UtilLib.SqlPar(Variant(anno), 2), UtilLib.SqlPar(Variant(numRif), 3),
                         UtilLib.SqlPar(Variant(m_nomeFile.left(255)), 8)});
}

void GiornaleCarico::Cancella(int16_t anno, int32_t numRif)
{
    DbConn.EseguiSql(conn(), QStringLiteral("DELETE FROM CaricoOrdFile WHERE Anno = ") +
                                 UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumRif = ") +
                                 UtilLib.SqlVal(Variant(numRif), 3));
}
