// Stock progressives of one warehouse: loads and unloads with their values, the initial stock
// of an initial-stock causal, the valuation at cost of the goods that leave, the dates of the
// last load and unload, the article's usual supplier and the alternative progressives.

#include "commitments/progressivi.h"
#include "common/contesto.h"
#include "movements/campi_mov.h"
#include "movements/posta_riga.h"
#include "programma/globals.h"

using namespace mov;

namespace {

// The last load or unload date moves forward only; an empty date takes the movement's.
void avanzaData(scDbRs &rs, const QString &chiave, const QString &colonna, const Variant &dataReg)
{
    // Undoing a movement does not take the date back: the date before it is not kept anywhere
    // here.
    const Variant attuale = rs.LeggiCampo(chiave, colonna);
    if (UtilLib.ValVuoto(attuale, 7) || dataReg > attuale)
        rs.ScriviCampo(chiave, colonna, dataReg);
}

}  // namespace

// Posts the row to one warehouse's progressive, or takes it back when modo is D. The results
// travel through the references, as the return value is 0 on every path: variazione is the change
// in stock and direzioneMedia the sign for the load accumulators. The gd globals of the row must
// be set and the cost recordset open before the call; that recordset is only read here. The
// progressive's recordset stays open for the caller to close.
int AggArticoliProg(const QString &magazzino, bool inverso, const QString &modo, scDbRs &rs,
                    const DatiTestataMov &dati, const QString &chiaveRiga, const QString &tipoRiga,
                    const QString &tabRiga, QString &chiaveProg, const QString &chiaveCosti, double &variazione,
                    int &direzioneMedia)
{
    const bool annulla = uguale(modo, "D");
    // Each sum below is multiplied by a sign taken from this one, so an undo adds the opposite of
    // the posting.
    const int s = annulla ? -1 : 1;
    const auto riga = [&](const char *nome) { return tabRiga + QLatin1Char('.') + QString::fromLatin1(nome); };

    // Cleared first because the dispatcher passes the same variable for both warehouses, and the
    // first one's direction must not remain.
    direzioneMedia = 0;
    QString carScar = dati.carScar;
    // The destination of a transfer sees the opposite movement. Only the local copy is turned,
    // since the header data also serves the costs and the following rows.
    if (inverso) {
        if (uguale(carScar, "C"))
            carScar = QStringLiteral("S");
        else if (uguale(carScar, "S"))
            carScar = QStringLiteral("C");
    }
    const QString &segno = dati.segno;
    const QString &tipoMov = dati.tipoMov;
    const QString &qualeTesto = dati.qualeProgrQta;
    const int quale = dati.qualeProg;
    const bool aggMedioCar = dati.aggMedioCar;
    const Variant &valorizz = dati.valorizzScarico;
    const Variant anno(dati.anno);
    const Variant &dataReg = dati.dataReg;

    // Asked for with forza set and without the article's level count, unlike the cost row, so
    // stock and costs can be kept under different levels.
    const LivelliRiga livelli =
        uguale(tipoRiga, "D") ? LivelliDaCercare(dati.gesTaglie, 0, Variant::missing(), Variant::missing(), true, false)
                              : LivelliDaCercare(dati.gesTaglie, 0, rs.LeggiCampo(chiaveRiga, riga("Livello1")),
                                                 rs.LeggiCampo(chiaveRiga, riga("Livello2")), false, true);
    const Variant articolo = rs.LeggiCampo(chiaveRiga, riga("Articolo"));
    // One text for every row, the key's values bound: the same query as with the values written
    // into it, prepared once.
    static const QString sql = QStringLiteral("Select * from ArticoliProg Where Anno = ? And Magazzino = ?"
                                              " And Articolo = ? And Livello1 = ? And Livello2 = ?");
    // Stored in the caller's variable straight away, so the dispatcher can close the recordset
    // even when a later step throws.
    chiaveProg = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sql,
                              ParametriSql{UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(Variant(magazzino), 8),
                                           UtilLib.SqlPar(articolo, 8), UtilLib.SqlPar(Variant(livelli.livello1), 8),
                                           UtilLib.SqlPar(Variant(livelli.livello2), 8)},
                              TipoRs::Modificabile);
    const QString &k = chiaveProg;

    double prima = 0;
    if (rs.RsVuoto(k)) {
        // Nothing was posted, so there is nothing to undo. No edit has been started yet, and the
        // direction stays 0, which keeps the load accumulators unchanged too.
        if (annulla)
            return 0;
        // The row is created under the levels it was looked up by, so the next lookup finds it.
        NuovoProgressivo(rs, k, anno, Variant(magazzino), articolo, Variant(livelli.livello1),
                         Variant(livelli.livello2));
    } else {
        // The stock before this row, which must be read before the fields change; variazione at
        // the end is measured against it. A new row starts from 0.
        prima = numero(rs, k, QStringLiteral("QtaIniziale")) + numero(rs, k, QStringLiteral("QtaCarico"))
                - numero(rs, k, QStringLiteral("QtaScarico"));
        rs.ModificaRec(k);
    }
    const auto leggi = [&](const QString &c) { return numeroOZero(rs, k, c); };
    const auto somma = [&](const QString &c, double v, int dec) { rs.ScriviCampo(k, c, Variant(arrot(leggi(c) + v, dec))); };

    // A causal with N skips loads, unloads, valuation and supplier, but still reaches the
    // alternative progressives further down.
    if (!uguale(carScar, "N")) {
        int o = 0;
        bool dataCarico = false, dataScarico = false;
        if (uguale(tipoMov, "V")) {
            if (quale == 0) {
                // Initial stock replaces the one before; the replaced stock is kept in the row,
                // so that the undo puts it back instead of leaving the row's own figures.
                if (!annulla) {
                    // Read before the fields are overwritten below. AggArticoliCosti uses these
                    // globals afterwards, both for its accumulators and to check the weighted
                    // average.
                    gdQtaInizPrec = leggi(QStringLiteral("QtaIniziale"));
                    gdValInizPrec = leggi(QStringLiteral("ValIniziale"));
                    gdValInizLirePrec = leggi(QStringLiteral("ValInizialeLire"));
                    scriviRiga(rs, chiaveRiga,
                               {{riga("QtaInizPrec"), Variant(gdQtaInizPrec)},
                                {riga("ValInizPrec"), Variant(gdValInizPrec)},
                                {riga("ValInizPrecLire"), Variant(gdValInizLirePrec)}});
                    // Assigned, not summed: an initial stock of 12 posted over one of 10 leaves
                    // 12.
                    rs.ScriviCampo(k, QStringLiteral("QtaIniziale"), Variant(arrot(gdQtaMov, giNumDecQtaArr)));
                    rs.ScriviCampo(k, QStringLiteral("ValInizialeLire"), Variant(arrot(gdValLireMov, giNumDecLire)));
                    rs.ScriviCampo(k, QStringLiteral("ValIniziale"), Variant(arrot(gdValEuroMov, giNumDecEuro)));
                    if (aggMedioCar)
                        direzioneMedia = 1;
                } else {
                    // The undo relies on the figures the posting saved in the row, not on the
                    // globals, which by now belong to other rows.
                    const double qPrec = numeroOZero(rs, chiaveRiga, riga("QtaInizPrec"));
                    const double vPrec = numeroOZero(rs, chiaveRiga, riga("ValInizPrec"));
                    const double lPrec = numeroOZero(rs, chiaveRiga, riga("ValInizPrecLire"));
                    rs.ScriviCampo(k, QStringLiteral("QtaIniziale"), Variant(qPrec));
                    rs.ScriviCampo(k, QStringLiteral("ValInizialeLire"), Variant(lPrec));
                    rs.ScriviCampo(k, QStringLiteral("ValIniziale"), Variant(vPrec));
                    // The load accumulators take the row's stock out and the old one back in.
                    gdQtaInizPrec = -qPrec;
                    gdValInizPrec = -vPrec;
                    gdValInizLirePrec = -lPrec;
                    if (aggMedioCar)
                        direzioneMedia = -1;
                }
                // An initial stock counts as a load for the date. The variable o stays 0, so it is
                // not valued at cost.
                dataCarico = true;
            }
        } else {
            // q is the sign for the load or unload columns, o the sign for the cost value of goods
            // gone out, positive when they leave. An unload of 5 with "+" has q = 1 and o = 1, and
            // adds 5 to QtaScarico.
            int q = s;
            o = s;
            QString qta, lire, euro;
            if (uguale(carScar, "C")) {
                // A load with "-" lowers QtaCarico rather than raising QtaScarico. As o is the
                // opposite of q, an ordinary load reduces the value gone out.
                q = segno == QLatin1String("-") ? -s : s;
                o = -q;
                qta = QStringLiteral("QtaCarico"), lire = QStringLiteral("ValCaricoLire"), euro = QStringLiteral("ValCarico");
                if (aggMedioCar)
                    direzioneMedia = q;
                dataCarico = true;
            } else if (uguale(carScar, "S")) {
                q = segno == QLatin1String("-") ? -s : s;
                o = q;
                qta = QStringLiteral("QtaScarico"), lire = QStringLiteral("ValScaricoLire"), euro = QStringLiteral("ValScarico");
                // An unload lowers the load accumulators, hence the opposite sign.
                if (aggMedioCar)
                    direzioneMedia = -q;
                dataScarico = true;
            }
            // Empty when CarScar is neither C nor S: no column is changed, though the valuation
            // below still applies.
            if (!qta.isEmpty()) {
                somma(qta, q * gdQtaMov, giNumDecQtaArr);
                somma(lire, q * gdValLireMov, giNumDecLire);
                somma(euro, q * gdValEuroMov, giNumDecEuro);
            }
        }
        if (dataCarico)
            avanzaData(rs, k, QStringLiteral("DataUltCarico"), dataReg);
        if (dataScarico)
            avanzaData(rs, k, QStringLiteral("DataUltScarico"), dataReg);

        // The costs read here are those from before this row, because AggArticoliCosti runs only
        // after the progressives.
        if (o != 0 && !valorizz.isNull() && !valorizz.isEmpty() && !uguale(valorizz.text(), "N")) {
            double M = 0, E = 0;
            if (!annulla) {
                const QString v = valorizz.text();
                if (uguale(v, "C")) {
                    // The average load cost is the accumulated value over the accumulated
                    // quantity: 50.00 over 20 pieces gives 2.50. With no quantity the cost stays 0
                    // and the initial stock is tried below.
                    const double q = numeroOZero(rs, chiaveCosti, QStringLiteral("QtaMedioC"));
                    if (q != 0) {
                        M = numeroOZero(rs, chiaveCosti, QStringLiteral("ValMedioCLire")) / q;
                        E = numeroOZero(rs, chiaveCosti, QStringLiteral("ValMedioC")) / q;
                    }
                } else if (uguale(v, "P")) {
                    M = numeroOZero(rs, chiaveCosti, QStringLiteral("MedioPonderaleLire"));
                    E = numeroOZero(rs, chiaveCosti, QStringLiteral("MedioPonderale"));
                } else if (uguale(v, "U")) {
                    M = numeroOZero(rs, chiaveCosti, QStringLiteral("CostoUltimoLire"));
                    E = numeroOZero(rs, chiaveCosti, QStringLiteral("CostoUltimo"));
                }
                // Without a Euro cost the initial stock's unit value stands in, for both
                // currencies: 30.00 over 12 pieces gives 2.50.
                const double qIniz = leggi(QStringLiteral("QtaIniziale"));
                if (E == 0.0 && qIniz != 0) {
                    M = leggi(QStringLiteral("ValInizialeLire")) / qIniz;
                    E = leggi(QStringLiteral("ValIniziale")) / qIniz;
                }
                // Rounded before use, so the cost multiplied below is the same one saved in the
                // row for the undo.
                M = arrot(M, giNumDecGestLire);
                E = arrot(E, giNumDecGestEuro);
            } else {
                // The undo takes the unit cost saved at posting, since the averages may have
                // moved. 4 pieces posted at 2.50 added 10.00, and 10.00 comes off even if the
                // average is now 2.70.
                M = numeroOZero(rs, chiaveRiga, riga("ValScaricoLire"));
                E = numeroOZero(rs, chiaveRiga, riga("ValScarico"));
            }
            somma(QStringLiteral("ValScaUCLire"), o * M * gdQtaMov, giNumDecLire);
            somma(QStringLiteral("ValScaUC"), o * E * gdQtaMov, giNumDecEuro);
            // These two row fields hold unit costs, not totals; the undo multiplies them by the
            // quantity again.
            if (!annulla)
                scriviRiga(rs, chiaveRiga, {{riga("ValScaricoLire"), Variant(M)}, {riga("ValScarico"), Variant(E)}});
        }

        if (dati.forAb && uguale(comune::leggiParam(QStringLiteral("Mag.AggForArt")).text(), "S")) {
            // Written by the article's key: the row query does not carry the article's key.
            DbConn.EseguiSql(gsNomeConn,
                             QStringLiteral("UPDATE Articoli SET GruppoForAb = ")
                                 + UtilLib.SqlVal(dati.gruppoCliFor, 8)
                                 + QStringLiteral(", MastroForAb = ")
                                 + UtilLib.SqlVal(dati.mastroCliFor, 8)
                                 + QStringLiteral(", ContoForAb = ")
                                 + UtilLib.SqlVal(dati.contoCliFor, 8)
                                 + QStringLiteral(" WHERE Articolo = ") + UtilLib.SqlVal(articolo, 8));
        }
    }

    // Outside the test on N, so such causals move the alternative progressive as well. These
    // columns do not enter variazione.
    if (quale > 0) {
        if (uguale(tipoMov, "V")) {
            const QString col = QStringLiteral("ProgrQtaIniz") + qualeTesto;
            if (!annulla) {
                // The old figure goes into the same row field as the main initial stock. The two
                // never meet, because that branch needs quale to be 0.
                scriviRiga(rs, chiaveRiga, {{riga("QtaInizPrec"), Variant(leggi(col))}});
                rs.ScriviCampo(k, col, Variant(gdQtaMov));
            } else {
                rs.ScriviCampo(k, col, Variant(numeroOZero(rs, chiaveRiga, riga("QtaInizPrec"))));
            }
        } else {
            // The sign of the stock itself: an unload of 3 with "+" adds -3. When CarScar is
            // neither C nor S, the side decides: with a source warehouse "+" lowers the
            // progressive, otherwise it raises it.
            int p;
            if (uguale(carScar, "C"))
                p = segno == QLatin1String("-") ? -s : s;
            else if (uguale(carScar, "S"))
                p = segno == QLatin1String("+") ? -s : s;
            else if (dati.provM)
                p = segno == QLatin1String("+") ? -s : s;
            else
                p = segno == QLatin1String("-") ? -s : s;
            somma(QStringLiteral("ProgrQta") + qualeTesto, p * gdQtaMov, giNumDecQtaArr);
        }
    }

    // Read back from the edited record and compared with the stock before: an initial stock going
    // from 10 to 12 gives 2. The weighted average subtracts this from the total to find the
    // earlier stock.
    variazione = arrot(leggi(QStringLiteral("QtaIniziale")) + leggi(QStringLiteral("QtaCarico"))
                           - leggi(QStringLiteral("QtaScarico")) - prima,
                       giNumDecQtaArr);
    // Must be saved before the costs run, as they read the article's total stock again.
    rs.AggiornaRec(k);
    return 0;
}
