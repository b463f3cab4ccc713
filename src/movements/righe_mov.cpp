// Statements of a movement's rows and header, and the values of the posting error window.

#include "movements/errore_riga.h"
#include "movements/posta_riga.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

namespace {

// The single display holder, set by impostaGestoreErrAggMov and used by MostraErrAggMov.
DisplayErrAgg &displayErr()
{
    static DisplayErrAgg d;
    return d;
}

QString sqlNum(int16_t anno) { return UtilLib.SqlVal(Variant(anno), 2); }
QString sqlNum(int32_t numero) { return UtilLib.SqlVal(Variant(numero), 3); }

}  // namespace

// D and L are joined into the statement as table names, so they must be names chosen by the
// program. The inner join with Articoli leaves out rows whose article does not exist.
Variant PrepSqlRigheMov(int16_t anno, int32_t numReg, const QString &tipo, const QString &D, const QString &L)
{
    const bool dett = testoUguale(tipo, QStringLiteral("D"));
    QString sql;
    if (dett) {
        sql = QStringLiteral("Select ") + D + QStringLiteral(".*");
    } else {
        // The level form takes the article from the detail row. The two price-list columns are
        // added only if the detail table has them, since naming a missing column would make the
        // statement fail; the detail form gets them through its ".*".
        sql = QStringLiteral("Select ") + L + QStringLiteral(".*, ") + D + QStringLiteral(".Articolo");
        if (EsisteCampo(D, QStringLiteral("ListDaAgg"), QString()).toBool())
            sql += QStringLiteral(", ") + D + QStringLiteral(".ListDaAgg");
        if (EsisteCampo(D, QStringLiteral("ListDaAggClie"), QString()).toBool())
            sql += QStringLiteral(", ") + D + QStringLiteral(".ListDaAggClie");
    }
    sql += QStringLiteral(", Articoli.LivGruppo1, Articoli.ArtMag, Articoli.FlagLivLis")
           + QStringLiteral(", Articoli.GruppoForAb, Articoli.MastroForAb, Articoli.ContoForAb");
    sql += QStringLiteral(" from ");
    if (dett)
        sql += QStringLiteral(" ") + D + QStringLiteral(" Inner Join Articoli");
    else
        sql += QStringLiteral(" (") + L + QStringLiteral(" Inner Join ") + D + QStringLiteral(" ON (") + D
               + QStringLiteral(".NumReg = ") + L + QStringLiteral(".NumReg)") + QStringLiteral(" AND (") + D
               + QStringLiteral(".Anno = ") + L + QStringLiteral(".Anno)") + QStringLiteral(" AND (") + D
               + QStringLiteral(".RigLiv = ") + L + QStringLiteral(".RigLiv)") + QStringLiteral(") Inner Join Articoli");
    sql += QStringLiteral(" ON (") + D + QStringLiteral(".Articolo = Articoli.Articolo)");
    // The filter is on the detail table because it is present in both forms.
    sql += QStringLiteral(" Where ") + D + QStringLiteral(".Anno = ") + sqlNum(anno) + QStringLiteral(" AND ") + D
           + QStringLiteral(".NumReg = ") + sqlNum(numReg);
    return Variant(sql);
}

QString PrepSqlVuotoMov(const QString &tipo, const QString &D, const QString &L)
{
    const bool dett = testoUguale(tipo, QStringLiteral("D"));
    const QString &T = dett ? D : L;
    // The year -1 is there to match no row, so the recordset has the table's columns and no data.
    return QStringLiteral("Select ") + T + (dett ? QStringLiteral(".* from") : QStringLiteral(".* from "))
           + QStringLiteral(" ") + T + QStringLiteral(" Where ") + T + QStringLiteral(".Anno = -1");
}

Variant ApriTestMov(int16_t anno, int32_t numReg, scDbRs &rs, QString &chiaveTes)
{
    // A key that is not blank is taken as an open header: the year and number are not compared
    // with it.
    if (!chiaveTes.trimmed().isEmpty())
        return Variant(int32_t(0));
    try {
        // The inner join gives no row when the header or its causal is missing. That is not an
        // error here: the result is still 0 and the key is set.
        const QString sql = QStringLiteral("Select MovMagTes.*,MagCausali.* from ")
                            + QStringLiteral(" MovMagTes INNER JOIN MagCausali")
                            + QStringLiteral(" ON MovMagTes.MagCausale = MagCausali.MagCausale")
                            + QStringLiteral(" Where MovMagTes.anno = ") + sqlNum(anno)
                            + QStringLiteral(" And MovMagTes.numreg = ") + sqlNum(numReg);
        chiaveTes = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false),
                              Variant(int32_t(TipoRs::Modificabile)));
        return Variant(int32_t(0));
    } catch (const VbError &e) {
        // If the opening raises, chiaveTes has not been assigned and stays blank, so a later call
        // tries again.
        MsgErrore();
        return Variant(int32_t(UtilLib.NumErrore(e.numero())));
    }
}

void impostaGestoreErrAggMov(GestoreErrAggMov gestore) { displayErr().imposta(std::move(gestore)); }

// Both recordsets must still be open and on the failed row, since the values are read here and not
// passed in.
void MostraErrAggMov(const Variant &messaggio, const Variant &titolo, scDbRs &rs, const QString &chiaveTes,
                     const QString &chiaveRiga, const QString &tabella)
{
    DatiErrAggMov d;
    d.titolo = titolo.text();
    d.messaggio = messaggio.text();
    const auto tes = [&](const char *campo) { return rs.LeggiCampo(chiaveTes, QString::fromLatin1(campo)).text(); };
    const auto riga = [&](const char *campo) {
        return rs.LeggiCampo(chiaveRiga, tabella + QLatin1Char('.') + QString::fromLatin1(campo));
    };
    d.campi[1] = tes("NumReg");
    d.campi[2] = tes("DataReg");
    // The header query selects MagCausale from both joined tables, so the name needs its table in
    // front.
    d.campi[3] = tes("MovMagtes.MagCausale");
    d.campi[4] = tes("MagazzinoProv");
    d.campi[5] = tes("MagazzinoDest");
    d.campi[6] = tes("Listino");
    d.campi[7] = tes("Moneta");
    d.campi[8] = ImportoErrAgg(rs.LeggiCampo(chiaveTes, QStringLiteral("Cambio")));
    d.campi[9] = riga("Articolo").text();
    d.campi[10] = QtaErrAgg(riga("Qta"));
    d.campi[11] = ImportoErrAgg(riga("ValUnitario"));
    d.campi[12] = ImportoErrAgg(riga("ValTotale"));
    d.campi[13] = QtaErrAgg(riga("QtaAggMag"));
    d.campi[14] = ImportoErrAgg(riga("ValLire"));
    d.campi[15] = ImportoErrAgg(riga("ValEuro"));
    displayErr().mostra(d);
}
