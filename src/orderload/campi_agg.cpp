/*
 * Turns the line declaring extra order columns into one list per record type, then uses those
 * lists to take the extra fields off each record. NomiCamiAggOrd checks the names against the
 * table definition and gives each entry a state. ColonneAggInsert and ImpostaColonneAgg later walk
 * a list in step with the record's text, which they shorten through psRiga. They must therefore
 * receive it already cut down to its first extra field, with the list still in declared order.
 */
#include "orderload/campi_agg.h"

#include <QStringList>

#include "orderload/campi_riga.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"

namespace {

// The value of an extra field by its type code; any other code keeps the text.
Variant ValoreTipo(const QString &campo, int16_t tipo)
{
    const Variant v(campo);
    switch (tipo) {
    case 2: return Variant(UtilLib.ValInt(v, true, true));
    case 3: return Variant(UtilLib.ValLng(v, true));
    case 4: return Variant(UtilLib.ValSng(v, true));
    case 5: return Variant(UtilLib.ValDbl(v, true));
    case 6: return Variant(UtilLib.ValCur(v, true));
    case 7: return Variant(UtilLib.ValData(v, true));
    default: return v;
    }
}

// Must cover the same codes as the cases of ValoreTipo: a code such as 1 or 9 leaves the value as
// text there and gives 8 here, so value and literal agree.
int TipoLetterale(int16_t tipo) { return tipo >= 2 && tipo <= 7 ? tipo : 8; }

// The column as the database names it (empty when the table lacks it, or the table is
// missing), and whether it is part of the table's primary key.
struct ColonnaTabella {
    QString nome;
    bool chiave = false;
};

ColonnaTabella ColonnaReale(const QString &nomeConn, const QString &tabella, const QString &colonna)
{
    ColonnaTabella r;
    // A definition that cannot be read leaves the name empty, which the caller turns into Assente
    // instead of stopping the whole line.
    try {
        const DbTableDef def = DbConn.DefTabella(nomeConn, tabella);
        for (const DbField &f : def.Fields)
            if (testoUguale(f.Name, colonna))
                r.nome = f.Name;
        for (const DbIndex &ix : def.Indexes)
            if (ix.Primary)
                for (const DbField &f : ix.Fields)
                    if (testoUguale(f.Name, colonna))
                        r.chiave = true;
    } catch (const VbError &) {
    }
    return r;
}

}  // namespace

void CampiAggOrd::azzera()
{
    testata.clear();
    dettaglio.clear();
    spesa.clear();
    livello.clear();
}

std::vector<ColonnaAgg> &CampiAggOrd::lista(TipoRecordOrd tipo)
{
    switch (tipo) {
    case TipoRecordOrd::Testata: return testata;
    case TipoRecordOrd::Dettaglio: return dettaglio;
    case TipoRecordOrd::Spesa: return spesa;
    // Altro would also land here; NomiCamiAggOrd drops such pairs before asking for a list.
    default: return livello;
    }
}

const std::vector<ColonnaAgg> &CampiAggOrd::lista(TipoRecordOrd tipo) const
{
    return const_cast<CampiAggOrd *>(this)->lista(tipo);
}

void NomiCamiAggOrd(const QString &psTipoContenuto, CampiAggOrd &liste, const QString &nomeConn)
{
    const QString conn = nomeConn.isEmpty() ? gsNomeConn : nomeConn;
    liste.azzera();
    QStringList pezzi;
    const int n = UtilLib.DividiTesto(psTipoContenuto, QStringLiteral("\t"), pezzi);
    // Pieces count from 1. With n = 5 the pairs start at 2 and 4, their types at 3 and 5.
    for (int i = 2; i <= n; i += 2) {
        const TipoRecordOrd tipo = pezzi[i].size() >= 2 && pezzi[i][1] == QLatin1Char(':')
                                       ? TipoRecordDa(pezzi[i].left(1))
                                       : TipoRecordOrd::Altro;
        if (tipo == TipoRecordOrd::Altro)
            continue;
        const QString richiesta = pezzi[i].mid(2);
        const ColonnaTabella reale = ColonnaReale(conn, QLatin1String(Tracciato(tipo).tabella), richiesta);
        std::vector<ColonnaAgg> &lista = liste.lista(tipo);
        ColonnaAgg c;
        c.nome = reale.nome.isEmpty() ? richiesta : reale.nome;
        // The first test that holds decides: a key column that the record's writer also sets is
        // marked Chiave, not Fissa.
        if (reale.nome.isEmpty())
            c.stato = StatoColonnaAgg::Assente;
        else if (reale.chiave)
            c.stato = StatoColonnaAgg::Chiave;
        else if (ColonnaScrittaDalRecord(tipo, reale.nome))
            c.stato = StatoColonnaAgg::Fissa;
        // Only a column the table has raises here; an absent one is still listed, with the default
        // type 8. Pairs read before the error stay in the lists.
        if (!reale.nome.isEmpty() && i + 1 > n)
            sollevaErrore(ErrNum::SubscriptOutOfRange, QStringLiteral("NomiCamiAggOrd"));
        if (i + 1 <= n)
            c.tipo = UtilLib.ValInt(Variant(pezzi[i + 1]), true, true);
        // Only writable entries count as earlier ones, so a key column named twice is Chiave both
        // times.
        for (const ColonnaAgg &gia : lista)
            if (c.stato == StatoColonnaAgg::Scritta && gia.scrivi() && testoUguale(gia.nome, reale.nome))
                c.stato = StatoColonnaAgg::Ripetuta;
        lista.push_back(c);
    }
}

QString ConvSql(QString &psRiga, int16_t piTipo)
{
    // Cut before the empty test, so an empty field still uses up its place.
    const QString campo = ProxDato(psRiga);
    if (UtilLib.ValVuoto(Variant(campo), 8, 1, false))
        return QStringLiteral("Null");
    return UtilLib.SqlVal(ValoreTipo(campo, piTipo), TipoLetterale(piTipo));
}

void ConvValore(scDbRs &rs, const QString &psRidMov, const QString &psCampo, QString &psRiga, int16_t piTipo)
{
    const QString campo = ProxDato(psRiga);
    // Unlike ConvSql, which writes an explicit Null, this leaves the column as the new row has it.
    if (UtilLib.ValVuoto(Variant(campo)))
        return;
    rs.ScriviCampo(psRidMov, psCampo, ValoreTipo(campo, piTipo));
}

ColonneAggSql ColonneAggInsert(const std::vector<ColonnaAgg> &lista, QString &psRiga)
{
    ColonneAggSql r;
    for (const ColonnaAgg &c : lista) {
        if (!c.scrivi()) {
            ProxDato(psRiga);
            continue;
        }
        // For writable A, absent B, writable C and fields 5, x, abc, the columns become ", A, C"
        // and the values the literals of 5 and abc.
        r.colonne += QStringLiteral(", ") + c.nome;
        r.valori += QStringLiteral(", ") + ConvSql(psRiga, c.tipo);
    }
    return r;
}

void ImpostaColonneAgg(scDbRs &rs, const QString &psRidMov, const std::vector<ColonnaAgg> &lista, QString &psRiga)
{
    for (const ColonnaAgg &c : lista) {
        if (c.scrivi()) {
            ConvValore(rs, psRidMov, c.nome, psRiga, c.tipo);
        } else {
            ProxDato(psRiga);
        }
    }
}
