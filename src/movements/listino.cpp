// A price list repriced from an article's new last cost: the row in force at the movement's
// date, or a new row that joins the list's validity chain.

#include <QStringList>

#include "common/articoli.h"
#include "common/contesto.h"
#include "common/importi.h"
#include "common/valute.h"
#include "movements/campi_mov.h"
#include "movements/posta_riga.h"
#include "programma/globals.h"
#include "startup/errore_corrente.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

using namespace mov;

namespace {

// Failures waiting for the row's transaction to end: a message must not hold the rows the
// transaction has written while the user reads it.
QStringList &avvisiInSospeso()
{
    // One list for the whole program: AggListino appends to it and MostraAvvisiListino empties it.
    // Each entry is the error number, a newline and the description.
    static QStringList a;
    return a;
}

void mostraAvviso(const QString &descrizione, long numero)
{
    MsgErrfrm(Variant(descrizione), Variant(int32_t(numero)), QString(), QStringLiteral("\r\nListino non aggiornato"));
}

QString testoSql(const QString &t) { return UtilLib.SqlVal(Variant(t), 8); }

}  // namespace

// Looks up the row to reprice, or starts a new one, works out the Euro and Lira prices from the
// unit cost, and saves them in a transaction of its own. A VbError on the way undoes these writes
// and becomes a notice instead of reaching the caller.
void AggListino(const QString &articolo, const QString &livelloLetto1, const QString &livelloLetto2,
                const QString &listino, const VbDate &dataReg, double costoEuro, double costoLire,
                const QString &sconto, const QString &scoSomSost, const QString &ordineMaggior,
                const QString &gruppo, const QString &mastro, const QString &conto)
{
    // Price-list rows are the one article table kept under the level with its leading blanks
    // removed, as its validity chain and every price lookup find them: " M" reprices "M".
    QString l1 = livelloLetto1, l2 = livelloLetto2;
    const QString livello1 = ValLivello(l1), livello2 = ValLivello(l2);
    scDbRs rs;
    // The price-list writes are a unit of their own inside the row's transaction: a failure
    // takes back only them, and the row's postings go on.
    bool aperta = false;
    try {
        IniziaTrans();
        // Set only once IniziaTrans has returned. If the begin itself fails, the handler must not
        // roll back, or it would undo the caller's transaction instead.
        aperta = true;
        // Descending start dates put the row in force first. With rows starting on 1 January and 1
        // March, a movement of 15 February reprices the January one; a movement dated before both
        // finds nothing and gets a new row.
        const QString sql = DbConn.SqlPrimaRiga(
            gsNomeConn, QStringLiteral("Select ArtListini.* from ArtListini") + QStringLiteral(" Where Articolo = ")
                            + testoSql(articolo) + QStringLiteral(" AND ArtListini.Listino = ") + testoSql(listino)
                            + QStringLiteral(" AND Livello1 = ") + testoSql(livello1) + QStringLiteral(" AND Livello2 = ")
                            + testoSql(livello2) + QStringLiteral(" AND DataInizio <= ") + UtilLib.SqlVal(Variant(dataReg), 7)
                            + QStringLiteral(" ORDER BY DataInizio Desc"));
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::Modificabile)));
        const bool nuovo = rs.RsVuoto(k);
        VbDate dataInizio = dataReg;
        if (nuovo) {
            rs.NuovoRec(k);
            rs.ScriviCampo(k, QStringLiteral("Articolo"), Variant(articolo));
            rs.ScriviCampo(k, QStringLiteral("Livello1"), Variant(livello1));
            rs.ScriviCampo(k, QStringLiteral("Livello2"), Variant(livello2));
            rs.ScriviCampo(k, QStringLiteral("Listino"), Variant(listino));
            // This changes only the start of a new row. The search above has already been made
            // with the movement's date, and the validity chain below must be given this same
            // start.
            if (uguale(comune::leggiParam(QStringLiteral("Mag.QualeDataLis")).text(), "D"))
                dataInizio = comune::leggiParam(QStringLiteral("Mag.DataListino")).toDate();
            rs.ScriviCampo(k, QStringLiteral("DataInizio"), Variant(dataInizio));
        } else {
            rs.ModificaRec(k);
        }

        // The bare costs stand as prices when no markup order is given, or when the list is not
        // found together with its currency.
        double prezzoEuro = costoEuro, prezzoLire = costoLire;
        if (!UtilLib.ValVuoto(Variant(ordineMaggior))) {
            scDbRs rl;
            const QString kl = rl.ApriRs(
                DbConn, gsNomeConn, QString(),
                QStringLiteral("SELECT Monete.NumDecGest, Monete.Moneta, Listini.Ivato")
                    + QStringLiteral(" FROM Listini INNER JOIN Monete ON Listini.Moneta = Monete.Moneta")
                    + QStringLiteral(" Where Listini.Listino = ") + testoSql(listino),
                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
            if (!rl.RsVuoto(kl)) {
                // The list's currency picks the cost that the markups start from; the price in the
                // other currency is converted from the result at the end.
                const bool listinoLire = testoUguale(rl.LeggiCampo(kl, QStringLiteral("Moneta")).text(), gsCodLira);
                const int decimali = UtilLib.ValInt(rl.LeggiCampo(kl, QStringLiteral("NumDecGest")));
                const bool ivato = uguale(rl.LeggiCampo(kl, QStringLiteral("Ivato")).text(), "S");
                double prezzo = listinoLire ? costoLire : costoEuro;
                double maggArt = 0, aliquota = 0;
                // One query serves both the article's markup and the VAT rate, so it runs if
                // either is needed. An article without a matching VAT row leaves both at 0.
                if (ivato || ordineMaggior.contains(QLatin1Char('A'), Qt::CaseInsensitive)) {
                    const QString ka = rl.ApriRs(
                        DbConn, gsNomeConn, QString(),
                        QStringLiteral("SELECT Articoli.Maggior, TabIva.Aliquota")
                            + QStringLiteral(" FROM Articoli INNER JOIN TabIva ON Articoli.IvaVendite = TabIva.Iva")
                            + QStringLiteral(" Where Articolo = ") + testoSql(articolo),
                        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
                    if (!rl.RsVuoto(ka)) {
                        maggArt = UtilLib.ValDbl(rl.LeggiCampo(ka, QStringLiteral("Maggior")));
                        aliquota = UtilLib.ValDbl(rl.LeggiCampo(ka, QStringLiteral("Aliquota")));
                    }
                    rl.ChiudiRs(ka);
                }
                bool applicata = false;
                // Each character marks up the price left by the one before, so the markups
                // compound: "AF" applies the article's markup first and then the account's to that
                // result.
                for (const QChar c : ordineMaggior) {
                    double maggior = maggArt;
                    if (c.toUpper() != QLatin1Char('A')) {
                        const QString kc = rl.ApriRs(
                            DbConn, gsNomeConn, QString(),
                            QStringLiteral("SELECT PianoConti.PercRicListClie From PianoConti")
                                + QStringLiteral(" WHERE PianoConti.Gruppo = ") + testoSql(gruppo)
                                + QStringLiteral(" AND PianoConti.Mastro = ") + testoSql(mastro)
                                + QStringLiteral(" AND PianoConti.Conto = ") + testoSql(conto),
                            Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
                        maggior = rl.RsVuoto(kc) ? 0 : UtilLib.ValDbl(rl.LeggiCampo(kc, QStringLiteral("PercRicListClie")));
                        rl.ChiudiRs(kc);
                        // A 0 on the account means "not set", just like a missing account, and
                        // falls back to the company's percentage. A company value that is not
                        // numeric raises a type mismatch, which abandons the repricing.
                        if (maggior == 0) {
                            const Variant perc = comune::leggiParam(QStringLiteral("Mag.PercRicListClie"));
                            if (!perc.isNumeric())
                                throw VbError(ErrNum::TypeMismatch, descrizioneErrore(ErrNum::TypeMismatch), QString());
                            maggior = perc.toDouble();
                        }
                    }
                    if (ConfrontaArrot(Variant(maggior), Variant(0.0), Variant(-8)) != 0)
                        applicata = true;
                    prezzo = CalcLordo(Variant(prezzo), Variant(-maggior), 0, false).toDouble();
                }
                // Only an order of exactly "F", in either case, gives up when no markup was found:
                // the pending edit or new row is dropped and the list stays as it was. An order
                // such as "AF" with zero markups still writes the price.
                if (ordineMaggior.compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0 && !applicata) {
                    rs.ChiudiRs(k);
                    AnnullaTrans();
                    return;
                }
                // VAT comes after the markups so that it is computed on the marked-up price, with
                // the decimals of the list's currency.
                if (ivato)
                    prezzo = CalcLordoIva(Variant(prezzo), Variant(aliquota), decimali, QStringLiteral("A")).toDouble();
                // The computed price goes as it is into the column of the list's own currency, and
                // the other column is converted from it. A list in any currency other than the
                // Lira takes the Euro branch.
                if (listinoLire) {
                    prezzoLire = prezzo;
                    prezzoEuro = ArrotEuro(Variant(prezzo), true, true, Variant(giNumDecEuro));
                } else {
                    prezzoEuro = prezzo;
                    prezzoLire = ArrotLire(Variant(prezzo), true, true, Variant(giNumDecLire));
                }
            }
            rl.ChiudiRs(kl);
        }

        rs.ScriviCampo(k, QStringLiteral("Prezzo"), Variant(prezzoEuro));
        rs.ScriviCampo(k, QStringLiteral("PrezzoLire"), Variant(prezzoLire));
        // A repriced row keeps its own discounts; only a new row takes the ones given.
        if (nuovo || !sconto.isEmpty() || !scoSomSost.isEmpty()) {
            rs.ScriviCampo(k, QStringLiteral("Sconto"), Variant(sconto));
            rs.ScriviCampo(k, QStringLiteral("ScoSomSost"), Variant(scoSomSost));
        }
        rs.AggiornaRec(k);
        rs.ChiudiRs(k);
        // An existing row keeps its start date, so its chain needs no change. A new one must
        // already be saved, and is passed with the start actually stored, which may differ from
        // the movement's date.
        if (nuovo)
            AggDataFineListino(articolo, livello1, livello2, listino, dataInizio.toDateString());
        ConfermaTrans();
    } catch (const VbError &e) {
        ErroriIgnorati err;
        if (aperta)
            err([] { AnnullaTrans(); });
        QString descr = e.descrizione();
        if (!e.origine().isEmpty())
            descr += QStringLiteral(" - ") + e.origine();
        // The level is read after this function's own rollback, so a value above 0 means that the
        // caller's transaction is still open and the message has to wait.
        if (DbConn.LivelloTransazione(gsNomeConn) > 0)
            avvisiInSospeso() << QString::number(UtilLib.NumErrore(e.numero())) + QLatin1Char('\n') + descr;
        else
            mostraAvviso(descr, UtilLib.NumErrore(e.numero()));
    }
}

void MostraAvvisiListino()
{
    // The list is emptied before the first message appears, so a call made while a message is
    // showing cannot repeat the same notices.
    const QStringList avvisi = std::exchange(avvisiInSospeso(), QStringList());
    for (const QString &a : avvisi) {
        // Only the first newline separates number and text, so a description with line breaks of
        // its own stays whole: "94", newline, "text" gives 94 and "text".
        const qsizetype i = a.indexOf(QLatin1Char('\n'));
        mostraAvviso(a.mid(i + 1), a.left(i).toLong());
    }
}
