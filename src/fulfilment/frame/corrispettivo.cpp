/*
 * Turns what a counter sale takes from an order into a stock movement, in steps that share a
 * `MovimentoCorrisp`: its recordset keys and the movement's year and number. CreaTestataCorrisp
 * makes the header, StageRigaMov and StageLivelloMov add rows to staging tables, and
 * ConcludiCorrisp posts them, writes the order's state and only then releases the movement's lock.
 * CancellaTestataMov takes back a header that got no rows. The lock names the order as its parent,
 * so after an interruption MovimentoInterrotto finds the movement and RiapriRigaMov a line already
 * staged. Rows are valued at the rate the header holds, not blindly at the order's.
 */
#include "fulfilment/frame/corrispettivo.h"

#include <algorithm>

#include "commitments/com_lock.h"
#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/stato_ordine.h"
#include "movements/salva_movimento.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/listar.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "startup/transazioni.h"

namespace {

// Case is ignored, so a stored "s" counts as "S" in the tests below.
bool uguale(const Variant &v, const char *testo) { return v.text().compare(QLatin1String(testo), Qt::CaseInsensitive) == 0; }

// Names are qualified because one recordset holds columns of several tables: the order's header
// beside `Monete`, its lines beside `TabIva`.
QString campo(const QString &tabella, const char *nome) { return tabella + QLatin1Char('.') + QLatin1String(nome); }

QString testo(const char *v) { return UtilLib.SqlVal(Variant(QString::fromLatin1(v)), 8); }

// Asked again for each row staged, so a row follows the rate the movement's header holds at that
// moment, whatever it was when the header was created.
CambioRigheMov cambioMovimento(scDbRs &rs, const MovimentoCorrisp &m)
{
    return CambioDelMovimento(m.anno, m.numReg, rs.LeggiCampo(m.kTes, campo(m.famiglia->tabTes, "Cambio")));
}

// The Lira and Euro values of an amount in the order's currency, at the rate given.
void convertiAlCambio(scDbRs &rs, const MovimentoCorrisp &m, const Variant &importo, const Variant &cambio,
                      Variant &lire, Variant &euro)
{
    // Operator and currency come from the header row, so m.kTes must still stand on the order
    // whose amount is converted; only the rate is the caller's choice.
    ConvValuta(importo, cambio, rs.LeggiCampo(m.kTes, QStringLiteral("Monete.Operatore")).text(),
               rs.LeggiCampo(m.kTes, QStringLiteral("Monete.Moneta")), &lire, &euro, nullptr, true, true, true,
               Variant::missing(), Variant::missing(), Variant::missing(), false, false, QStringLiteral("E"),
               QStringLiteral("E"), false);
}

// The parts stay text because the movement's header also stores them joined without separators:
// "01", "02" and "0003" give "01020003".
struct ContoMov {
    QString gruppo, mastro, conto;
};

// The customer of the movement of the order at m.kTes: the order's, or the counter-sale one when
// the order has none; none at all unless the causal's destination is "C".
ContoMov contoMov(scDbRs &rs, const MovimentoCorrisp &m, const QString &destCausale, const QString &gruppoCorr,
                  const QString &mastroCorr, const QString &contoCorr)
{
    const auto tes = [&](const char *nome) { return rs.LeggiCampo(m.kTes, campo(m.famiglia->tabTes, nome)).text(); };
    ContoMov c{tes("GruppoCli"), tes("MastroCli"), tes("ContoCli")};
    // The last part alone decides. With it empty all three are replaced together, so a group of
    // the order never ends up beside an account of the counter-sale customer.
    if (c.conto.isEmpty())
        c = {gruppoCorr, mastroCorr, contoCorr};
    // This test comes last so that it clears the counter-sale customer as well as the order's own.
    if (!uguale(Variant(destCausale), "C"))
        c = {};
    return c;
}

// Null, empty and blank causals all count as none. The check and the update share this text so
// that they agree on it; it opens with AND, so it has to follow a condition.
const char *const kSenzaCausale = " AND COALESCE(TRIM(MagCausale), '') = ''";

}  // namespace

// False also for a movement that does not exist, since no row is found either way. A true answer
// holds only for the moment of the read, which is why CausaleAlMovimento repeats the condition in
// its own statement.
bool MovimentoSenzaCausale(int16_t anno, int32_t numReg)
{
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("SELECT NumReg FROM MovMagTes WHERE Anno = ? AND NumReg = ?") +
                                       QLatin1String(kSenzaCausale),
                                   ParametriSql{UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(numReg, 3)}, TipoRs::SolaLettura);
    const bool senza = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return senza;
}

// Takes the customer from contoMov, as CreaTestataCorrisp does, so a header completed later gets
// the account it would have had if created with the causal. m.kTes must stand on the order. If the
// movement has meanwhile got a causal, the statement matches no row and changes nothing.
void CausaleAlMovimento(scDbRs &rs, const MovimentoCorrisp &m, const QString &causale, const QString &destCausale,
                        const QString &gruppoCorr, const QString &mastroCorr, const QString &contoCorr)
{
    const ContoMov c = contoMov(rs, m, destCausale, gruppoCorr, mastroCorr, contoCorr);
    // One statement: the header takes the causal and its customer together, and only while it
    // still has no causal.
    DbConn.EseguiSqlPar(gsNomeConn,
                        QStringLiteral("UPDATE MovMagTes SET MagCausale = ?, MagazzinoDest = ?, GruppoCliFor = ?, "
                                       "MastroCliFor = ?, ContoCliFor = ? WHERE Anno = ? AND NumReg = ?") +
                            QLatin1String(kSenzaCausale),
                        ParametriSql{UtilLib.SqlPar(Variant(causale), 8),
                                     UtilLib.SqlPar(Variant(c.gruppo + c.mastro + c.conto), 8),
                                     UtilLib.SqlPar(Variant(c.gruppo), 8), UtilLib.SqlPar(Variant(c.mastro), 8),
                                     UtilLib.SqlPar(Variant(c.conto), 8), UtilLib.SqlPar(m.anno, 2),
                                     UtilLib.SqlPar(m.numReg, 3)});
}

// Picks the rate for the movement's rows. With 1.10 on the order and 1.08 on the header the answer
// is 1.08 with `diverso` set, which tells callers that the Lira and Euro values stored on the
// order cannot be copied. With equal rates, no header or a Null rate, the order's rate stands and
// those values can be used as they are.
CambioRigheMov CambioDelMovimento(int16_t anno, int32_t numReg, const Variant &cambioOrdine)
{
    CambioRigheMov c;
    c.cambio = cambioOrdine;
    scDbRs letti;
    const QString k = letti.ApriRs(DbConn, gsNomeConn, QString(),
                                   QStringLiteral("Select Cambio from MovMagTes where Anno = ") + UtilLib.SqlVal(anno, 2) +
                                       QStringLiteral(" and NumReg = ") + UtilLib.SqlVal(numReg, 3),
                                   Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    // Read with LeggiCampoNull because LeggiCampo gives Null back as Empty: that would pass the
    // isNull test below, turn into 0 and be taken for a rate that differs from the order's.
    const Variant testata = letti.RsVuoto(k) ? Variant::null() : letti.LeggiCampoNull(k, QStringLiteral("Cambio"));
    letti.ChiudiRs(k);
    // Compared after rounding, so that noise in the last digits of a double does not force a new
    // conversion.
    if (!testata.isNull() &&
        ConfrontaArrot(Variant(testata.toDouble()), Variant(cambioOrdine.toDouble()), Variant(-8)) != 0) {
        c.cambio = testata;
        c.diverso = true;
    }
    return c;
}

// Needs m.famiglia and m.kTes set, the latter on the order's header. CreaTestMovMag is handed the
// movement's number and year and the keys of its header and lock to fill in, and the later steps
// work from those, so nothing may be staged when the answer is false.
bool CreaTestataCorrisp(scDbRs &rs, MovimentoCorrisp &m, int16_t annoPadre, const VbDate &data, const QString &fattDoc,
                        const QString &causale, const QString &destCausale, const QString &gruppoCorr,
                        const QString &mastroCorr, const QString &contoCorr, const ListarColl &cambi)
{
    const FamigliaOrdini &f = *m.famiglia;
    const auto tes = [&](const char *nome) { return rs.LeggiCampo(m.kTes, campo(f.tabTes, nome)); };
    const QString moneta = tes("Moneta").text();
    double cambio = 0;
    // The Lira, the Euro and currencies marked "S" keep the order's rate; the others take the
    // run's. If the run gives 1.08 for a currency whose order says 1.10, the header gets 1.08 and
    // CambioDelMovimento later makes the rows follow it.
    if (uguale(rs.LeggiCampo(m.kTes, QStringLiteral("Monete.Cee")), "S") ||
        moneta.compare(gsCodLira, Qt::CaseInsensitive) == 0 || moneta.compare(gsCodEuro, Qt::CaseInsensitive) == 0)
        cambio = tes("Cambio").toDouble();
    else
        cambio = cambi.Valore(moneta, true).toDouble();
    const ContoMov c = contoMov(rs, m, destCausale, gruppoCorr, mastroCorr, contoCorr);
    const QString &gruppo = c.gruppo, &mastro = c.mastro, &conto = c.conto;
    QString utente;
    return CreaTestMovMag(f.gestione, annoPadre, data, tes("NumRif").toLong(), rs, m.numReg, m.anno, utente, m.kMovTes,
                          causale, tes("MagazzProv").text(), gruppo + mastro + conto, gruppo, mastro, conto,
                          tes("Listino").text(), moneta, f.tipoLock, fattDoc, cambio, tes("PreDoc").text(),
                          tes("NumDoc").toLong(), m.kLocMov, tes("DataDoc"));
}

// Looks at staged and posted rows alike, because a row number must be free in both tables. With
// staged rows up to 3 and posted rows up to 5 the answer is 5, so 6 can be used next; a movement
// without rows gives 0.
int32_t UltimoRigRegMov(int16_t anno, int32_t numReg)
{
    scDbRs rs;
    int32_t massimo = 0;
    for (const char *t : {"MovMagDettApp", "MovMagDett"}) {
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("Select RigReg from ") + QLatin1String(t) +
                                        QStringLiteral(" where Anno = ") + UtilLib.SqlVal(anno, 2) +
                                        QStringLiteral(" and NumReg = ") + UtilLib.SqlVal(numReg, 3) +
                                        QStringLiteral(" order by RigReg DESC"),
                                    Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        // The first row is enough: the descending order puts the highest number there.
        if (!rs.RsVuoto(k))
            massimo = std::max(massimo, rs.LeggiCampo(k, QStringLiteral("RigReg")).toLong());
        rs.ChiudiRs(k);
    }
    return massimo;
}

// Stages the order line at kSel for `daEvadere` units. With `conLivelli` the row starts with zero
// quantities and totals, since StageLivelloMov adds each level's share to it; staging the line's
// own figures too would count them twice. The unit price is written either way. `rigReg` must not
// be in use in the movement, see UltimoRigRegMov.
void StageRigaMov(scDbRs &rs, const QString &kApp, const QString &kSel, const MovimentoCorrisp &m, int32_t rigReg,
                  double daEvadere, bool conLivelli)
{
    const FamigliaOrdini &f = *m.famiglia;
    const auto sel = [&](const char *nome) { return rs.LeggiCampo(kSel, campo(f.tabDett, nome)); };
    const auto tes = [&](const char *nome) { return rs.LeggiCampo(m.kTes, campo(f.tabTes, nome)); };
    const int16_t numDec = rs.LeggiCampo(m.kTes, QStringLiteral("Monete.NumDec")).toInteger();
    const int16_t numDecGest = rs.LeggiCampo(m.kTes, QStringLiteral("Monete.NumDecGest")).toInteger();
    const double qtaRiga = sel("Qta").toDouble();
    double fatCon = sel("FatCon").toDouble();
    // A missing, zero or negative factor counts as 1, so stock still moves by the quantity itself:
    // 5 units move 5, while a factor of 12 would move 60.
    if (!(fatCon > 0))
        fatCon = 1;

    const CambioRigheMov cambio = cambioMovimento(rs, m);
    Variant valore, lire, euro;
    // A line taken whole keeps its stored total, so no rounding difference arises against the
    // order. A part is priced anew: 4 out of 10 at 2.50 without discount gives 10.00, which is
    // then converted at the movement's rate.
    if (ConfrontaArrot(Variant(qtaRiga), Variant(daEvadere), Variant(-8)) == 0) {
        valore = sel("ValTotale");
        if (cambio.diverso) {
            convertiAlCambio(rs, m, valore, cambio.cambio, lire, euro);
        } else {
            lire = sel("ValLire");
            euro = sel("ValEuro");
        }
    } else {
        const double pct = CalcSconto(sel("ScontoTot").text(), nullptr, 0.0, 6);
        valore = CalcLordoRiga(sel("ValUnitario"), Variant(daEvadere), Variant(pct), gbArrUnitIntermedio, numDecGest);
        // Rounded to the currency's decimals before the conversion, so Lira and Euro derive from
        // the same amount: with NumDec 2, 10.126 is converted as 10.13.
        valore = Variant(UtilLib.Arrotonda(valore, QStringLiteral("A"), 1, -double(numDec)));
        convertiAlCambio(rs, m, valore, cambio.cambio, lire, euro);
    }
    // Runs after the conversion because it takes the three totals as they stand on the order and
    // gives back the net ones. Only its results go into the row; `valore`, `lire` and `euro` are
    // not used again.
    Variant unit, netto, lireNetto, euroNetto;
    ScorporaRigaCorr(Variant(daEvadere), rs.LeggiCampo(kSel, QStringLiteral("TabIva.TipoIva")).text(),
                     rs.LeggiCampo(kSel, QStringLiteral("TabIva.Aliquota")), tes("PrezziIvati").text(), numDec,
                     numDecGest, sel("ValUnitario"), valore, lire, euro, unit, netto, lireNetto, euroNetto);

    const Variant zero(0.0);
    rs.NuovoRec(kApp);
    rs.ScriviCampo(kApp, QStringLiteral("Anno"), m.anno);
    rs.ScriviCampo(kApp, QStringLiteral("NumReg"), m.numReg);
    rs.ScriviCampo(kApp, QStringLiteral("RigReg"), rigReg);
    // RigReg numbers the row within the movement, while RigLiv comes from the order line; the
    // UPDATE at the end of StageLivelloMov looks the line's row up by RigLiv.
    rs.ScriviCampo(kApp, QStringLiteral("RigLiv"), sel("RigLiv"));
    rs.ScriviCampo(kApp, QStringLiteral("RigDoc"), sel("RigDet").toLong());
    rs.ScriviCampo(kApp, QStringLiteral("Articolo"), sel("Articolo"));
    rs.ScriviCampo(kApp, QStringLiteral("UM"), sel("UM"));
    rs.ScriviCampo(kApp, QStringLiteral("FatCon"), fatCon);
    rs.ScriviCampo(kApp, QStringLiteral("Qta"), conLivelli ? zero : Variant(daEvadere));
    rs.ScriviCampo(kApp, QStringLiteral("QtaAggMag"), conLivelli ? zero : Variant(daEvadere * fatCon));
    rs.ScriviCampo(kApp, QStringLiteral("ValUnitario"), unit);
    rs.ScriviCampo(kApp, QStringLiteral("ValTotale"), conLivelli ? zero : netto);
    rs.ScriviCampo(kApp, QStringLiteral("ValLire"), conLivelli ? zero : lireNetto);
    rs.ScriviCampo(kApp, QStringLiteral("ValEuro"), conLivelli ? zero : euroNetto);
    rs.ScriviCampo(kApp, QStringLiteral("FlagStato"), QStringLiteral("0"));
    rs.ScriviCampo(kApp, QStringLiteral("CopiaTaglia"), int16_t(0));
    // These four columns say which order line the row came from. RiapriRigaMov searches by the
    // same four, so a change to what is written here has to be made there too, or a resumed run
    // would stage the line a second time.
    rs.ScriviCampo(kApp, QStringLiteral("TipoProv"), f.tipoLock);
    rs.ScriviCampo(kApp, QStringLiteral("AnnoRifProv"), sel("Anno"));
    rs.ScriviCampo(kApp, QStringLiteral("NumRifProv"), sel("NumRif"));
    rs.ScriviCampo(kApp, QStringLiteral("RigaRifProv"), sel("RigLiv"));
    rs.AggiornaRec(kApp);
    // Leaves kApp on the row just saved, as RiapriRigaMov leaves it on one staged earlier, so the
    // caller can go on from either in the same way.
    rs.VaiUltModif(kApp);
}

// Values `q` units of a row of `tabella`, be it a line or a level. For the whole quantity it
// returns the stored values and ignores `cambio`, so a caller working at another rate must convert
// `totale` again, as StageLivelloMov does. For a part, Lira and Euro come from `cambio`.
void ValoriParte(scDbRs &rs, const QString &kRiga, const QString &tabella, Currency q, const QString &kTes,
                 const Variant &cambio, int numDec, int numDecGest, Variant &totale, Variant &lire, Variant &euro)
{
    const auto valore = [&](const char *c) { return rs.LeggiCampo(kRiga, campo(tabella, c)); };
    // Both sides are Currency, so an exact comparison will do; StageRigaMov compares doubles and
    // has to round them.
    if (q == valore("Qta").toCurrency()) {
        totale = valore("ValTotale");
        lire = valore("ValLire");
        euro = valore("ValEuro");
        return;
    }
    const double pct = CalcSconto(valore("ScontoTot").text(), nullptr, 0.0, 6);
    const Variant lordo = CalcLordoRiga(valore("ValUnitario"), Variant(q), Variant(pct), gbArrUnitIntermedio, numDecGest);
    totale = Variant(Currency::fromDouble(UtilLib.Arrotonda(Variant(lordo.toCurrency()), QStringLiteral("A"), 1, -double(numDec))));
    ConvValuta(totale, cambio, rs.LeggiCampo(kTes, QStringLiteral("Monete.Operatore")).text(),
               rs.LeggiCampo(kTes, QStringLiteral("Monete.Moneta")), &lire, &euro, nullptr, true, true, true,
               Variant::missing(), Variant::missing(), Variant::missing(), false, false, QStringLiteral("E"),
               QStringLiteral("E"), false);
}

// Stages `q` units of the level at kSel and then adds the same amounts to the line's row. It opens
// no transaction, so the caller's must take in both writes: cut between them, the movement would
// hold a level that its line's totals lack.
void StageLivelloMov(scDbRs &rs, const QString &kLivApp, const QString &kSel, const MovimentoCorrisp &m, Currency q,
                     const Variant &rigaStaged)
{
    const FamigliaOrdini &f = *m.famiglia;
    const auto liv = [&](const char *nome) { return rs.LeggiCampo(kSel, campo(f.tabLiv, nome)); };
    const int16_t numDec = rs.LeggiCampo(m.kTes, QStringLiteral("Monete.NumDec")).toInteger();
    const int16_t numDecGest = rs.LeggiCampo(m.kTes, QStringLiteral("Monete.NumDecGest")).toInteger();
    const QString tipoIva = rs.LeggiCampo(kSel, QStringLiteral("TabIva.TipoIva")).text();
    // VAT is taken out only if the order's prices include it and the VAT type is one of these two;
    // otherwise `netto` hands each amount back unchanged.
    const bool scorpora = uguale(rs.LeggiCampo(m.kTes, campo(f.tabTes, "PrezziIvati")), "S") &&
                          (tipoIva == QLatin1String("0") || tipoIva == QLatin1String("1"));
    const Variant aliquota = rs.LeggiCampo(kSel, QStringLiteral("TabIva.Aliquota"));
    const auto netto = [&](const Variant &v, int dec) { return scorpora ? ScorporaIva(v, aliquota, dec) : v; };
    double k = liv("FatCon").toDouble();
    if (!(k > 0))
        k = 1;

    const CambioRigheMov cambio = cambioMovimento(rs, m);
    Variant totale, lire, euro;
    // The order's amounts come back as stored, VAT included where its prices include it, and stay
    // so until the conversion is over.
    ValoriParte(rs, kSel, f.tabLiv, q, m.kTes, cambio.cambio, numDec, numDecGest, totale, lire, euro);
    // A whole level's stored Lira and Euro values are at the order's rate.
    if (cambio.diverso)
        convertiAlCambio(rs, m, totale, cambio.cambio, lire, euro);
    // VAT comes off last, from each amount with the decimals of its own currency. Done before the
    // conversion it would be taken out of Lira and Euro twice: at 22%, 122 would become 100, and
    // the values converted from that 100 would be reduced again.
    totale = netto(totale, numDec);
    lire = netto(lire, giNumDecLire);
    euro = netto(euro, giNumDecEuro);
    // The stock moves what the row stages, as a line without sizes does: a hand pick beyond what
    // is left moves the pick, though the order counts only what was left.
    const double aggMag = q.toDouble() * k;
    rs.NuovoRec(kLivApp);
    rs.ScriviCampo(kLivApp, QStringLiteral("Anno"), m.anno);
    rs.ScriviCampo(kLivApp, QStringLiteral("NumReg"), m.numReg);
    rs.ScriviCampo(kLivApp, QStringLiteral("RigLiv"), liv("RigLiv"));
    rs.ScriviCampo(kLivApp, QStringLiteral("Livello1"), liv("Livello1"));
    rs.ScriviCampo(kLivApp, QStringLiteral("Livello2"), liv("Livello2"));
    rs.ScriviCampo(kLivApp, QStringLiteral("RigLivDoc"), liv("RigLiv"));
    rs.ScriviCampo(kLivApp, QStringLiteral("UM"), liv("UM"));
    rs.ScriviCampo(kLivApp, QStringLiteral("FatCon"), k);
    rs.ScriviCampo(kLivApp, QStringLiteral("Qta"), Variant(q));
    rs.ScriviCampo(kLivApp, QStringLiteral("QtaAggMag"), Variant(aggMag));
    rs.ScriviCampo(kLivApp, QStringLiteral("ValUnitario"), netto(liv("ValUnitario"), numDecGest));
    rs.ScriviCampo(kLivApp, QStringLiteral("ValTotale"), totale);
    rs.ScriviCampo(kLivApp, QStringLiteral("ValLire"), lire);
    rs.ScriviCampo(kLivApp, QStringLiteral("ValEuro"), euro);
    rs.ScriviCampo(kLivApp, QStringLiteral("FlagStato"), QStringLiteral("0"));
    rs.AggiornaRec(kLivApp);
    // With no line row to add to, the level's row is all there is to write.
    if (rigaStaged.isNull() || rigaStaged.isEmpty())
        return;
    // The line's totals grow with each level in the level's own unit of work: a level staged
    // before an interruption is counted in them once, from what was staged for it. They add
    // what the level row holds, net of VAT as it is, like every other line of the movement.
    const auto somma = [](const char *c, const Variant &v) {
        // Without COALESCE a Null column would stay Null whatever was added. A line staged at 0
        // whose levels bring 3 and then 2 holds a Qta of 3 and then 5.
        return QLatin1String(c) + QStringLiteral(" = COALESCE(") + QLatin1String(c) + QStringLiteral(", 0) + ") +
               UtilLib.SqlVal(Variant(v.toDouble()), 5);
    };
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("update MovMagDettApp Set ") + somma("Qta", Variant(q)) +
                                     QStringLiteral(", ") + somma("QtaAggMag", Variant(aggMag)) + QStringLiteral(", ") +
                                     somma("ValTotale", totale) + QStringLiteral(", ") + somma("ValLire", lire) +
                                     QStringLiteral(", ") + somma("ValEuro", euro) + QStringLiteral(" WHERE Anno = ") +
                                     UtilLib.SqlVal(m.anno, 2) + QStringLiteral(" AND NumReg = ") +
                                     UtilLib.SqlVal(m.numReg, 3) + QStringLiteral(" AND RigLiv = ") +
                                     UtilLib.SqlVal(rigaStaged, 3));
}

// Deletes the header and its lock but no rows, so it is meant for a movement in which nothing was
// staged. Whether it succeeds or throws, m.kLocMov is empty afterwards and must not be expected to
// name a lock.
void CancellaTestataMov(scDbRs &rs, MovimentoCorrisp &m)
{
    IniziaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString());
    try {
        rs.CancellaRec(m.kMovTes);
        // Inside the transaction, so the lock's release is confirmed or rolled back with the
        // header. The second call, after the commit, comes just before the key is dropped.
        SbloccaDati(m.kLocMov, false);
        ConfermaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString());
    } catch (...) {
        // Header and lock stay together, and the failure stops the order's step: the order's
        // lock stays too, and its recovery finds the empty movement under it and removes it.
        // Gone on as if removed, the order would be released and the movement's lock left with
        // no parent, which no recovery takes up.
        ErroriIgnorati ignora;
        // Wrapped so that a failing rollback or close cannot replace the error being handled,
        // which the bare throw passes on.
        ignora([] { AnnullaTrans(Variant(int16_t(0)), Variant(true), nullptr, true, QString()); });
        // Only the recordset is closed here; the lock is not released, because its row is what
        // leads a recovery to the movement.
        if (goRsLock && !m.kLocMov.isEmpty())
            ignora([&] { goRsLock->ChiudiRs(m.kLocMov); });
        m.kLocMov.clear();
        throw;
    }
    SbloccaDati(m.kLocMov, true);
    m.kLocMov.clear();
}

// The order of the steps is what makes an interruption recoverable: posting, then the order's
// state, then the lock. Stopped anywhere before the last step, the movement still has its lock
// row, and MovimentoInterrotto can find it from the order.
void ConcludiCorrisp(scDbRs &rs, MovimentoCorrisp &m, bool aperto, bool righeAperte)
{
    QString utente, gestione = QStringLiteral("M"), varie;
    bool nuovo = false;
    LockDati(QStringLiteral("3"), QString(), 0, 0, nuovo, true, m.kLocMov, QStringLiteral("Il movimento"), utente,
             gestione, varie);
    // The posting's progress flag as every caller of the movement save passes it: set.
    if (!AggiornaMovimento(m.anno, m.numReg, true, false, m.kLocMov, false)) {
        // The staged rows and the lock stay for a recovery to post them. A posting stopped where
        // another user changed or held its lock row ends on that error: it can be run again whole.
        const long lock = UtilLib.NumErrore(UltimoErroreLock().numero);
        // The two lock errors keep their number so that a caller can tell them apart and try
        // again; any other failure is raised with number 0 and is known by its message alone.
        throw VbError(lock == ErrNum::RowChanged || lock == ErrNum::RowLocked ? lock : 0,
                      QStringLiteral("Il movimento n. ") + QString::number(m.numReg) + QStringLiteral(" anno ") +
                          QString::number(m.anno) + QStringLiteral(" non è stato aggiornato"));
    }
    const FamigliaOrdini &f = *m.famiglia;
    // An open-ended order keeps its state whatever was sold, as after a document: the sale
    // leaves its lines as they were, for the next one.
    if (!aperto) {
        // The order's lines are queried only if the caller says some may be open. The state
        // becomes "P" when the query finds one; if it finds none, or `righeAperte` is false, the
        // order is closed with "E".
        const bool aperte = righeAperte && OrdineConRigheAperte(rs, f, rs.LeggiCampo(m.kTes, campo(f.tabTes, "Anno")),
                                                                rs.LeggiCampo(m.kTes, campo(f.tabTes, "NumRif")));
        ScriviStatoOrdine(rs, m.kTes, f, aperte ? QStringLiteral("P") : QStringLiteral("E"));
    }
    // A lock row left behind would show the finished sale as interrupted.
    SbloccaDatiCerto(m.kLocMov, QStringLiteral("M"), m.anno, m.numReg);
}

// Finds the movement through the lock row that names the order as parent. The user is not part of
// the search: `utente` tells the caller whose movement it is. The three output parameters are
// written only when the answer is true, and from the first row found.
bool MovimentoInterrotto(const FamigliaOrdini &f, int16_t annoPadre, const Variant &numPadre, int16_t &anno,
                         int32_t &numReg, QString &utente)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select * from LockGest where Tipo = ") + testo("M") +
                                    QStringLiteral(" and PadreTipo = ") + UtilLib.SqlVal(f.tipoLock, 8) +
                                    QStringLiteral(" and PadreAnno = ") + UtilLib.SqlVal(annoPadre, 2) +
                                    QStringLiteral(" and PadreNumReg = ") + UtilLib.SqlVal(numPadre, 3),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool trovato = !rs.RsVuoto(k);
    if (trovato) {
        anno = rs.LeggiCampo(k, QStringLiteral("Anno")).toInteger();
        numReg = rs.LeggiCampo(k, QStringLiteral("NumReg")).toLong();
        utente = rs.LeggiCampo(k, QStringLiteral("Utente")).text();
    }
    rs.ChiudiRs(k);
    return trovato;
}

// Finds the row already staged for the order line at kSel, so that a resumed run carries on with
// it instead of adding another. Rows already posted are not looked at. On false, kApp is still
// open, on an empty set.
bool RiapriRigaMov(scDbRs &rs, QString &kApp, const QString &kSel, const MovimentoCorrisp &m)
{
    const FamigliaOrdini &f = *m.famiglia;
    const auto sel = [&](const char *nome) { return rs.LeggiCampo(kSel, campo(f.tabDett, nome)); };
    kApp = rs.ApriRs(DbConn, gsNomeConn, kApp,
                     QStringLiteral("SELECT MovMagDettApp.* From MovMagDettApp WHERE MovMagDettApp.Anno=") +
                         UtilLib.SqlVal(m.anno, 2) + QStringLiteral(" AND MovMagDettApp.NumReg=") +
                         UtilLib.SqlVal(m.numReg, 3) + QStringLiteral(" AND MovMagDettApp.TipoProv=") +
                         UtilLib.SqlVal(f.tipoLock, 8) + QStringLiteral(" AND MovMagDettApp.AnnoRifProv=") +
                         UtilLib.SqlVal(sel("Anno"), 2) + QStringLiteral(" AND MovMagDettApp.NumRifProv=") +
                         UtilLib.SqlVal(sel("NumRif"), 3) + QStringLiteral(" AND MovMagDettApp.RigaRifProv=") +
                         UtilLib.SqlVal(sel("RigLiv"), 3) + QStringLiteral(" ORDER BY MovMagDettApp.RigLiv"));
    if (rs.RsVuoto(kApp))
        return false;
    // Should the line have more than one staged row, the one with the highest RigLiv is taken,
    // which is what the ORDER BY is for.
    rs.UltimoRec(kApp);
    return true;
}
