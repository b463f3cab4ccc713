/*
 * Keeps a document's automatic bank-charge and stamp rows in step with its sign, account, payment
 * and currency. The two public functions for these rows differ only in the TipoSpesa they hand to
 * aggSpesa, which checks whether the charge applied to the old state and applies to the new one,
 * then edits, deletes, replaces or adds the row. The helpers share one recordset object and tell
 * its open recordsets apart by key; a Chiavi object closes them. AggBolloFe stands apart: it
 * writes the stamp fields of FatTestFe through a recordset object of its own.
 */
#include "documents/agg_spe_ban.h"

#include <QStringList>
#include <cmath>

#include "common/conti.h"
#include "common/importi.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

namespace {

// What tells the two automatic rows apart.
struct TipoSpesa {
    const char *flagConto;     // PianoConti column: the account pays the charge
    const char *tipoAddebito;  // Spese.TipoAddebito of the charge
    const char *campoImporto;  // the charge column that must not be 0
};
// A charge has one TipoAddebito, so it can serve as a bank charge ("R") or as a stamp ("T"), not
// as both. The stamp is tested on its percentage, the bank charge on its amount.
const TipoSpesa SpeseBancarie{"SpeseBan", "R", "Spese.Importo"};
const TipoSpesa Bolli{"Bolli", "T", "Spese.Percentuale"};

// One object for all the helpers, because a key returned by ApriRs is read, edited and closed
// through the same object in different functions.
scDbRs &rsModulo()
{
    static scDbRs rs;
    return rs;
}

// One state of the document, as the caller gives it.
struct Stato {
    // Filled by position in the public functions: the four texts share a type, so a changed order
    // would still compile and mix up the values.
    QString segno, conto, pagamento, moneta;
    // Stands in for the account's own setting when the caller already knows it; missing otherwise.
    Variant flag;
};

// The recordsets one call opens; all closed when the call ends, whichever way.
class Chiavi {
public:
    ~Chiavi()
    {
        for (const QString &k : m_chiavi)
            rsModulo().ChiudiRs(k);
    }
    QString apri(const QString &sql, int tipo)
    {
        // The key is noted only after the opening succeeded, so a failed one leaves nothing to
        // close.
        const QString k = rsModulo().ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(tipo)));
        m_chiavi << k;
        return k;
    }

private:
    QStringList m_chiavi;
};

QString testo(const QString &chiave, const char *campo)
{
    return rsModulo().LeggiCampo(chiave, QString::fromLatin1(campo)).text();
}

double numero(const QString &chiave, const char *campo)
{
    return UtilLib.ValDbl(rsModulo().LeggiCampo(chiave, QString::fromLatin1(campo)));
}

// Lets spesaApplicabile treat the two currencies as interchangeable.
bool laLiraOLEuro(const QString &moneta)
{
    return testoUguale(moneta, gsCodLira) || testoUguale(moneta, gsCodEuro);
}

// Whether the charge applies to a state; when it does, the key of its payment-and-charge row
// (left open for the amounts) and its number of instalments.
bool spesaApplicabile(const TipoSpesa &tipo, const Stato &s, bool usaFlag, Chiavi &chiavi, QString &chiavePag,
                      int16_t &numScad)
{
    // A state without a sign, or with a minus sign, carries no automatic charge, whatever its
    // account and payment.
    if (s.segno.isEmpty() || s.segno == QLatin1String("-"))
        return false;
    if (usaFlag) {
        // With the flag in use the account is neither read nor required; only "S" lets the charge
        // through.
        if (!testoUguale(s.flag.text(), QStringLiteral("S")))
            return false;
    } else {
        if (s.conto.isEmpty())
            return false;
        // PianoConti is keyed by the three parts of the account code, so the code is split before
        // the search.
        QString gruppo, mastro, conto;
        DividiCodice(s.conto, gruppo, mastro, conto);
        const QString k = chiavi.apri(QStringLiteral("Select PianoConti.%1 from PianoConti").arg(QLatin1String(tipo.flagConto)) +
                                          QStringLiteral(" where Gruppo = ") + UtilLib.SqlVal(Variant(gruppo), 8) +
                                          QStringLiteral(" and Mastro = ") + UtilLib.SqlVal(Variant(mastro), 8) +
                                          QStringLiteral(" and Conto = ") + UtilLib.SqlVal(Variant(conto), 8),
                                      TipoRs::SolaLettura);
        // An account that is not found counts as one that does not pay the charge.
        if (rsModulo().RsVuoto(k) || !testoUguale(testo(k, tipo.flagConto), QStringLiteral("S")))
            return false;
    }
    if (s.pagamento.isEmpty())
        return false;
    // The left join returns the payment even when it has no matching charge; the Spese columns are
    // then empty, which the test on Spese.Spesa below catches. Both tables are read whole, hence
    // the table prefix in the field names.
    chiavePag = chiavi.apri(QStringLiteral("Select Pagamenti.*,Spese.*") +
                                QStringLiteral(" from Pagamenti left join Spese") +
                                QStringLiteral(" on Pagamenti.Spesa = Spese.Spesa") +
                                QStringLiteral(" where Pagamento = ") + UtilLib.SqlVal(Variant(s.pagamento), 8),
                            TipoRs::SolaLettura);
    if (rsModulo().RsVuoto(chiavePag))
        return false;
    if (testo(chiavePag, "Spese.Spesa").isEmpty())
        return false;
    numScad = rsModulo().LeggiCampo(chiavePag, QStringLiteral("Pagamenti.NumScad")).toInteger();
    // The number of instalments multiplies the amount later on, so 0 instalments means no charge,
    // just as a zero amount does.
    if (numero(chiavePag, tipo.campoImporto) == 0 || numScad == 0 ||
        !testoUguale(testo(chiavePag, "Spese.TipoAddebito"), QString::fromLatin1(tipo.tipoAddebito)))
        return false;
    const QString monetaSpesa = testo(chiavePag, "Spese.Moneta");
    if (s.moneta.isEmpty())
        return false;
    // The currencies must match, except that Lira and Euro accept each other: a Euro charge
    // applies to a Lira document, while a charge in a third currency needs a document in that same
    // currency.
    return testoUguale(monetaSpesa, s.moneta) || (laLiraOLEuro(monetaSpesa) && laLiraOLEuro(s.moneta));
}

// The document's rows of the charge, ordered so that "the first" is always the same one.
QString cercaRigaSpesa(Chiavi &chiavi, const QString &tabella, int16_t anno, int32_t numRif, const QString &spesa)
{
    // Opened as modifiable because callers edit, delete or add through this same key; an empty
    // result still serves for adding the new row.
    return chiavi.apri(QStringLiteral("Select * from ") + tabella + QStringLiteral(" where anno = ") +
                           UtilLib.SqlVal(Variant(anno), 2) + QStringLiteral(" AND NumRif = ") +
                           UtilLib.SqlVal(Variant(numRif), 3) + QStringLiteral(" AND Spesa = ") +
                           UtilLib.SqlVal(Variant(spesa), 8) + QStringLiteral(" order by Riga"),
                       TipoRs::Modificabile);
}

int32_t ultRigaSpese(Chiavi &chiavi, const QString &tabella, int16_t anno, int32_t numRif)
{
    // Max yields one row even when the document has no charges, so the field can be read without
    // an RsVuoto test. It spans all the document's charges, not just the automatic one, because
    // they share the numbering.
    const QString k = chiavi.apri(QStringLiteral("Select Max(Riga) AS UltRiga from ") + tabella +
                                      QStringLiteral(" where anno = ") + UtilLib.SqlVal(Variant(anno), 2) +
                                      QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(Variant(numRif), 3),
                                  TipoRs::SolaLettura);
    return UtilLib.ValLng(rsModulo().LeggiCampo(k, QStringLiteral("UltRiga")));
}

// Only sets fields: the caller must already have put the record in edit or insert mode, and must
// store it afterwards with AggiornaRec.
void impostaImportiSpesa(const QString &chiave, const QString &chiavePag, int16_t numScad, const QString &moneta,
                         const QString &iva)
{
    scDbRs &rs = rsModulo();
    const bool inLire = testoUguale(moneta, gsCodLira);
    // The caller's VAT code wins; a blank one, even made of spaces, gives way to the code of the
    // charge.
    rs.ScriviCampo(chiave, QStringLiteral("Iva"), Variant(iva.trimmed().isEmpty() ? testo(chiavePag, "Spese.Iva") : iva));
    rs.ScriviCampo(chiave, QStringLiteral("Percentuale"), Variant(numero(chiavePag, "Spese.Percentuale")));
    // The amount is charged once for each instalment: 3 instalments at 1.50 give 4.50. Only a Lira
    // document takes the Lira column; the others use Spese.Importo.
    rs.ScriviCampo(chiave, QStringLiteral("Importo"),
                   Variant(numScad * numero(chiavePag, inLire ? "Spese.ImportoLire" : "Spese.Importo")));
    // The maximum and the minimum are copied as they are, without multiplying by the instalments.
    rs.ScriviCampo(chiave, QStringLiteral("ImportoMax"),
                   Variant(numero(chiavePag, inLire ? "Spese.ImportoMaxLire" : "Spese.ImportoMax")));
    rs.ScriviCampo(chiave, QStringLiteral("ImportoMin"),
                   Variant(numero(chiavePag, inLire ? "Spese.ImportoMinLire" : "Spese.ImportoMin")));
}

// Year, reference, row number and charge code stay as they are, so the row keeps its place in the
// document.
void modificaRiga(const QString &chiave, const QString &chiavePag, int16_t numScad, const QString &moneta,
                  const QString &iva)
{
    rsModulo().ModificaRec(chiave);
    impostaImportiSpesa(chiave, chiavePag, numScad, moneta, iva);
    rsModulo().AggiornaRec(chiave);
}

// The row of the new charge. A document that already holds a row of that charge keeps that one
// row, brought up to date: two rows of one automatic charge would charge the customer twice.
void nuovaRigaSpesa(Chiavi &chiavi, const QString &tabella, int16_t anno, int32_t numRif, const QString &chiavePag,
                    int16_t numScad, const QString &moneta, const QString &iva)
{
    scDbRs &rs = rsModulo();
    const QString chiave = cercaRigaSpesa(chiavi, tabella, anno, numRif, testo(chiavePag, "Spese.Spesa"));
    if (!rs.RsVuoto(chiave)) {
        modificaRiga(chiave, chiavePag, numScad, moneta, iva);
        return;
    }
    const int32_t ultima = ultRigaSpese(chiavi, tabella, anno, numRif);
    rs.NuovoRec(chiave);
    rs.ScriviCampo(chiave, QStringLiteral("Anno"), Variant(anno));
    rs.ScriviCampo(chiave, QStringLiteral("NumRif"), Variant(numRif));
    // Continues after the highest number in use: with 4 as the last row, the new one is 5.
    rs.ScriviCampo(chiave, QStringLiteral("Riga"), Variant(int32_t(ultima + 1)));
    rs.ScriviCampo(chiave, QStringLiteral("Spesa"), Variant(testo(chiavePag, "Spese.Spesa")));
    rs.ScriviCampo(chiave, QStringLiteral("SoggRitAcc"), Variant(testo(chiavePag, "Spese.SoggRitAcc")));
    impostaImportiSpesa(chiave, chiavePag, numScad, moneta, iva);
    rs.AggiornaRec(chiave);
}

long aggSpesa(const TipoSpesa &tipo, const QString &tabella, int16_t anno, int32_t numRif, const Stato &vecchio,
              const Stato &nuovo, const QString &iva, long &plErrNum, QString &psErrTesto)
{
    // Cleared first, so that a caller reusing its variables does not see the error of an earlier
    // call.
    plErrNum = 0;
    psErrTesto.clear();
    bool inTransazione = false;
    try {
        // Declared inside the try block, so the recordsets are closed before a catch runs and
        // before the rollback at the end.
        Chiavi chiavi;
        // Both states must carry a flag; if either lacks it, both are judged by their accounts, so
        // that old and new are measured in the same way.
        const bool usaFlag = !vecchio.flag.isMissing() && !nuovo.flag.isMissing();
        QString pagVecchio, pagNuovo;
        int16_t scadVecchio = 0, scadNuovo = 0;
        // pagVecchio and pagNuovo stay open after these calls, because the charge code and the
        // amounts are read from them below.
        const bool primaSi = spesaApplicabile(tipo, vecchio, usaFlag, chiavi, pagVecchio, scadVecchio);
        const bool oraSi = spesaApplicabile(tipo, nuovo, usaFlag, chiavi, pagNuovo, scadNuovo);

        QString rigaVecchia;
        if (primaSi) {
            rigaVecchia = cercaRigaSpesa(chiavi, tabella, anno, numRif, testo(pagVecchio, "Spese.Spesa"));
            // The old state called for the charge but the document has no such row. Clearing the
            // key leads to the plain insertion below, or to nothing when the new state has no
            // charge.
            if (rsModulo().RsVuoto(rigaVecchia))
                rigaVecchia.clear();
        }

        if (!rigaVecchia.isEmpty() && oraSi &&
            testoUguale(testo(pagVecchio, "Spese.Spesa"), testo(pagNuovo, "Spese.Spesa"))) {
            // Same charge before and after: the row is refreshed in place, with the new state's
            // amounts, instalments and currency.
            modificaRiga(rigaVecchia, pagNuovo, scadNuovo, nuovo.moneta, iva);
        } else if (!rigaVecchia.isEmpty()) {
            if (oraSi) {
                // Replacing takes a deletion and then a write. The transaction keeps the document
                // from losing the old row when the new one fails; a deletion alone does not need
                // it.
                IniziaTrans();
                inTransazione = true;
            }
            rsModulo().CancellaRec(rigaVecchia);
            if (oraSi) {
                nuovaRigaSpesa(chiavi, tabella, anno, numRif, pagNuovo, scadNuovo, nuovo.moneta, iva);
                ConfermaTrans();
                // Cleared only after the confirmation succeeded, so an error raised by
                // ConfermaTrans still leads to the rollback.
                inTransazione = false;
            }
        } else if (oraSi) {
            nuovaRigaSpesa(chiavi, tabella, anno, numRif, pagNuovo, scadNuovo, nuovo.moneta, iva);
        }
    } catch (const VbError &e) {
        plErrNum = e.numero();
        psErrTesto = e.descrizione();
    } catch (const std::exception &e) {
        // These exceptions carry no number of their own; a fixed non-zero one lets the caller
        // recognise the failure.
        plErrNum = 440;
        psErrTesto = QString::fromUtf8(e.what());
    }
    if (inTransazione) {
        ErroriIgnorati ignora;
        // An error during the rollback is ignored, so that the caller receives the one that caused
        // it.
        ignora([] { AnnullaTrans(); });
    }
    return plErrNum;
}

}  // namespace

long AggSpeseBanc(const QString &psTabSpese, int16_t piAnno, int32_t plNumRif, const QString &psSegnoVecchio,
                  const QString &psSegnoNuovo, const QString &psContoVecchio, const QString &psContoNuovo,
                  const QString &psPagamVecchio, const QString &psPagamNuovo, const QString &psMonetaVecchia,
                  const QString &psMonetaNuova, const QString &psIva, long &plErrNum, QString &psErrTesto,
                  const Variant &pvSoggVecchio, const Variant &pvSoggNuovo)
{
    // pvSoggVecchio and pvSoggNuovo become the flags of the two states; if either is missing, the
    // SpeseBan column of the accounts decides.
    return aggSpesa(SpeseBancarie, psTabSpese, piAnno, plNumRif,
                    {psSegnoVecchio, psContoVecchio, psPagamVecchio, psMonetaVecchia, pvSoggVecchio},
                    {psSegnoNuovo, psContoNuovo, psPagamNuovo, psMonetaNuova, pvSoggNuovo}, psIva, plErrNum,
                    psErrTesto);
}

long AggSpeseBolli(const QString &psTabSpese, int16_t piAnno, int32_t plNumRif, const QString &psSegnoVecchio,
                   const QString &psSegnoNuovo, const QString &psContoVecchio, const QString &psContoNuovo,
                   const QString &psPagamVecchio, const QString &psPagamNuovo, const QString &psMonetaVecchia,
                   const QString &psMonetaNuova, const QString &psIva, long &plErrNum, QString &psErrTesto,
                   const Variant &pvSoggVecchio, const Variant &pvSoggNuovo)
{
    // Same path with the Bolli settings: the account column is Bolli, and the charge must be of
    // type "T" with a percentage other than 0.
    return aggSpesa(Bolli, psTabSpese, piAnno, plNumRif,
                    {psSegnoVecchio, psContoVecchio, psPagamVecchio, psMonetaVecchia, pvSoggVecchio},
                    {psSegnoNuovo, psContoNuovo, psPagamNuovo, psMonetaNuova, pvSoggNuovo}, psIva, plErrNum,
                    psErrTesto);
}

// Creates or updates the document's FatTestFe row and returns 0, or the error number after showing
// the message. Unlike aggSpesa, it turns only VbError into a result; other exceptions pass on to
// the caller.
long AggBolloFe(int16_t piAnno, int32_t plNumRif, const QString &psBollo, double pdImportoBollo, QString *psErrTesto)
{
    scDbRs rs;
    try {
        const QString chiave = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                         QStringLiteral("Select * from FatTestFe") + QStringLiteral(" Where Anno = ") +
                                             UtilLib.SqlVal(Variant(piAnno), 2) + QStringLiteral(" And NumRif = ") +
                                             UtilLib.SqlVal(Variant(plNumRif), 3),
                                         Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        if (rs.RsVuoto(chiave)) {
            rs.NuovoRec(chiave);
            rs.ScriviCampo(chiave, QStringLiteral("Anno"), Variant(UtilLib.ValInt(Variant(piAnno))));
            rs.ScriviCampo(chiave, QStringLiteral("NumRif"), Variant(UtilLib.ValLng(Variant(plNumRif))));
        } else {
            rs.ModificaRec(chiave);
        }
        // Both conditions are needed: "S" with an amount that ConfrontaArrot finds equal to 0
        // counts as no stamp.
        const bool bollo = testoUguale(psBollo, QStringLiteral("S")) &&
                           ConfrontaArrot(Variant(pdImportoBollo), Variant(0.0), Variant(int16_t(-8))) != 0;
        rs.ScriviCampo(chiave, QStringLiteral("FENumeroBollo"), Variant(bollo ? QStringLiteral("SI") : QString()));
        // The amount is stored without its sign, so -2.00 becomes 2.00. Without a stamp, the empty
        // text and the Null clear what an earlier save left in the row.
        rs.ScriviCampo(chiave, QStringLiteral("FEImportoBollo"), bollo ? Variant(std::fabs(pdImportoBollo)) : Variant::null());
        rs.AggiornaRec(chiave);
        rs.ChiudiRs(chiave);
    } catch (const VbError &e) {
        // The invoice's stamp fields were not written: the caller must know, not only the user.
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())));
        if (psErrTesto)
            *psErrTesto = e.descrizione();
        return e.numero();
    }
    // On success the text is emptied, so an old message cannot be taken for a new error; the
    // pointer may be null.
    if (psErrTesto)
        psErrTesto->clear();
    return 0;
}
