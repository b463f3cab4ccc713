#include "documents/doc_app.h"

#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

namespace {

bool nomeAppoggio(const QString &tabella)
{
    return testoUguale(tabella.right(3), QStringLiteral("app"));
}

QString filtroDoc(int16_t anno, int32_t numRif, const QString &campoNumero = QStringLiteral("NumRif"))
{
    return QStringLiteral(" Where Anno = ") + UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND ") + campoNumero +
           QStringLiteral(" = ") + UtilLib.SqlVal(Variant(numRif), 3);
}

void annullaSeAperta(bool &aperta)
{
    if (!aperta)
        return;
    aperta = false;
    ErroriIgnorati ignora;
    ignora([] { AnnullaTrans(); });
}

}  // namespace

void CancRigheAppDoc(int16_t piAnno, int32_t plNumRif, const QString &psTabDett, const QString &psTabLiv,
                     bool pbVerifica)
{
    // Both names are checked before anything goes: a refused lines table must not leave the
    // document with its lines but without their levels.
    if (pbVerifica && (!nomeAppoggio(psTabLiv) || !nomeAppoggio(psTabDett))) {
        MsgBox(QStringLiteral("Nome File non valido"), MsgBoxStile::Ok);
        return;
    }
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + psTabLiv + filtroDoc(piAnno, plNumRif));
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + psTabDett + filtroDoc(piAnno, plNumRif));
}

int16_t CopiaDaAppDoc(int16_t piAnno, int32_t plNumRif, const QString &psTabApp, const QString &psTab,
                      bool /*pbTogliSeErrore*/, bool pbChiaveNumRif)
{
    const QString filtro = filtroDoc(piAnno, plNumRif, pbChiaveNumRif ? QStringLiteral("NumRif") : QStringLiteral("NumReg"));
    scDbRs rs;
    bool transazione = false;
    try {
        const QString origine = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("Select * from ") + psTabApp + filtro,
                                          Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (rs.RsVuoto(origine))
            return 0;

        // Old rows out and staged rows in as one unit, so that a copy that fails half way gives the
        // document its old rows back instead of leaving it with none.
        IniziaTrans();
        transazione = true;
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("Delete from ") + psTab + filtro);
        const QString destinazione = rs.ApriRs(DbConn, gsNomeConn, QString(), QStringLiteral("Select * from ") + psTab + filtro,
                                               Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        const int32_t r = rs.TrasfTuttiRec(origine, destinazione, true, true, false);
        if (r != 0) {
            annullaSeAperta(transazione);
            msgCom(QStringLiteral("Errore ") + QString::number(UtilLib.NumErrore(-(long(r) + 100))) +
                       QStringLiteral(" nel trasferimento dati dall'archivio di appoggio") + QStringLiteral("\r\n") +
                       QStringLiteral("Verificare il problema ed usare il programma di ripristino"),
                   QStringLiteral("&Ok"));
            return 1;
        }
        ConfermaTrans();
        transazione = false;
        return 0;
    } catch (const VbError &e) {
        annullaSeAperta(transazione);
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())));
        return 1;
    }
}
