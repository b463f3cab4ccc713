// The line step of an ordinary fulfilment: the current order's lines become lines of the
// target delivery note or invoice, each with its order line's bookkeeping in one transaction.
// Progress marks on the order lines ("4" taken, "B" document line written and levels to do,
// "0" done) let a recovery finish an interrupted step without writing anything twice.
#include "fulfilment/sales/eva_ord_ven_righe.h"

#include <algorithm>

#include "commitments/com_lock.h"
#include "commitments/ord_eva_ut.h"
#include "common/importi.h"
#include "common/sconti.h"
#include "common/valute.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/in_transazione.h"
#include "fulfilment/frame/istruzioni_run.h"
#include "fulfilment/frame/righe_non_piu_scelte.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/avvio_globali.h"
#include "startup/transazioni.h"

namespace {

bool uguali(const Variant &a, const char *b) { return a.text().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
// The line types whose fulfilled quantity, state and commitment are kept on the order. Descriptive
// "D" lines and other types still get a progress mark but are not counted.
bool valorizzata(const Variant &tipo) { return uguali(tipo, "A") || uguali(tipo, "M"); }
// Expects a list already wrapped in semicolons, as LeggiImpostazioniRighe stores them; without the
// outer ones the first and last units would not be found.
bool inLista(const QString &lista, const QString &um)
{
    return lista.contains(QLatin1Char(';') + um + QLatin1Char(';'), Qt::CaseInsensitive);
}
// A dimension as a number, Null when it is missing: Null shows as nothing in a note.
Variant misura(const Variant &v) { return v.isNull() || v.isEmpty() ? Variant::null() : Variant(v.toDouble()); }
// Guards the divisions in the dimension calculation: a measure that is Null, zero or negative must
// not become a divisor.
bool positiva(const Variant &v) { return !v.isNull() && v.toDouble() > 0; }

}  // namespace

// Marks the lines, the levels when sizes are managed, and the order lock's stage in one
// transaction. If the stage were saved apart from the marks, a recovery could take the lines twice
// or believe them taken when they were not.
void scEvaOrdVen::prendiRighe()
{
    InTransazione([&] {
        DbConn.EseguiSql(gsNomeConn, PrepSqlDett(1, false).text());
        if (msGesTaglie == QLatin1String("S"))
            DbConn.EseguiSql(gsNomeConn, PrepSqlDett(2, false).text());
        // With no order lock open there is no stage to move on.
        if (!msLocOrd.isEmpty())
            avanzaLockOrd("4");
    });
}

// Deals with lines taken by an interrupted run whose picks have since changed. Lines not yet
// written are released; when plNumDoc names a document, lines already written there are closed as
// well. It has to run before the line selection is opened, so that the released lines are no
// longer in it.
void scEvaOrdVen::liberaRigheNonScelte(int32_t plNumDoc)
{
    // Only the lines this run took: a hand-picked run's, under the order's lock as the run left
    // it once they were taken, held for the run's user.
    if (!obEvasManule || stadioLockOrd() != QLatin1String("4") ||
        !testoUguale(goRsLock->LeggiCampo(msLocOrd, QStringLiteral("Utente")).text(), msUtenteRun))
        return;
    scDbRs &rs = recs();
    const int16_t anno = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
    QStringList righe = LiberaRigheNonPiuScelte(FamigliaOrdVen(), msUtenteRun, anno, num);
    const QList<RigaScrittaNonPiuScelta> scritte = plNumDoc > 0
                                                       ? RigheScritteNonPiuScelte(FamigliaOrdVen(), msUtenteRun, anno, num)
                                                       : QList<RigaScrittaNonPiuScelta>();
    // A written line joins the list shown to the user just when its closing reports success.
    for (const RigaScrittaNonPiuScelta &r : scritte) {
        if (chiudiRigaScrittaNonScelta(r, anno, num, plNumDoc))
            righe << r.rigDet;
    }
    // The line numbers are held as text, so they are compared as numbers; otherwise "10" would
    // come before "9".
    std::sort(righe.begin(), righe.end(), [](const QString &a, const QString &b) { return a.toLong() < b.toLong(); });
    if (!righe.isEmpty())
        msgCom(MsgRigheNonPiuScelte(QStringLiteral("Ordine"), anno, num, righe), QStringLiteral("&Ok"), Variant::missing(),
               Variant::missing(), Variant::missing(), 80, false, 600, Variant::missing(), 1, Variant::missing(), false);
}

// Works out which tables, which descriptive row and which year belong to the line, then leaves the
// work to ChiudiRigaScrittaNonPiuScelta. The order-side closing is passed to it as a function,
// which does its updates with the key values bound in riga.
bool scEvaOrdVen::chiudiRigaScrittaNonScelta(const RigaScrittaNonPiuScelta &r, int16_t piAnno, int32_t plNumRif,
                                              int32_t plNumDoc)
{
    scDbRs &rs = recs();
    const auto segno = [](const char *v) { return UtilLib.SqlPar(Variant(QString::fromLatin1(v)), 8); };
    const ParametriSql riga{UtilLib.SqlPar(piAnno, 2), UtilLib.SqlPar(plNumRif, 3), UtilLib.SqlPar(r.rigLiv, 3)};
    const QString kRiga = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                       QStringLiteral("SELECT TipoRiga FROM OrdVenDett WHERE Anno = ? AND NumRif = ? "
                                                      "AND RigLiv = ?"),
                                       riga, TipoRs::SolaLettura);
    const Variant tipo = rs.RsVuoto(kRiga) ? Variant() : rs.LeggiCampoNull(kRiga, QStringLiteral("TipoRiga"));
    rs.ChiudiRs(kRiga);
    // A counter sale's document is the movement made for the order (plNumDoc its NumReg): its
    // staged lines carry no descriptive row.
    const bool movimento = obEvACorrisp;
    // The descriptive row written with a valued line goes with it: before or after it.
    QString descrittiva;
    // scriviRigaDoc numbers the two rows one after the other, so the descriptive one is found by
    // distance: for a valued line at RigLiv 8, position "P" means row 7, otherwise row 9. The test
    // on TipoProv keeps the order's reference rows out, since they are also type "D" but carry "O"
    // as provenance. The %1 is left in the text as a placeholder.
    if (!movimento && valorizzata(tipo) && uguali(Variant(osDocEvaTipo), "B") && mbRigDescrEva)
        descrittiva = QStringLiteral("TipoRiga = 'D' AND TipoProv IS NULL AND RigLiv = %1 ") +
                      (uguali(Variant(msRigDescrPos), "P") ? QStringLiteral("- 1") : QStringLiteral("+ 1"));
    // An open-ended order keeps no fulfilled quantity or state on its lines, so for it just the
    // progress marks are reset.
    const bool conta = msOrdAperto == QLatin1String("N") && (tipo.isNull() || valorizzata(tipo));
    return ChiudiRigaScrittaNonPiuScelta(
        FamigliaOrdVen(), piAnno, plNumRif, r, movimento ? QStringLiteral("MovMagDettApp") : msTabDett,
        movimento ? QStringLiteral("MovMagLivApp") : msTabLiv, movimento ? miAnnoMov : oiAnno, plNumDoc,
        QStringLiteral("O"), descrittiva,
        [&] {
            // As the closing of a line whose levels the run did: its document line's figures are
            // the sums of the level rows written, the order line counts what they took. A
            // counter sale added each level's share to its staged line and to the order line as
            // it staged the level: only the line's state and marks are left.
            double presa = 0;
            if (!movimento) {
                // The sums are grouped by document line, because the levels belong to the line
                // through RigLiv. The provenance condition limits them to rows that came from this
                // order line.
                const QString kSom = rs.ApriRsPar(
                    DbConn, gsNomeConn, QString(),
                    QStringLiteral("SELECT d.RigLiv, SUM(l.Qta) AS Qta, SUM(l.QtaProv) AS QtaProv, SUM(l.ValTotale) AS "
                                   "ValTotale, SUM(l.ValLire) AS ValLire, SUM(l.ValEuro) AS ValEuro FROM ") +
                        msTabDett + QStringLiteral(" d INNER JOIN ") + msTabLiv +
                        QStringLiteral(" l ON l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv WHERE "
                                       "d.Anno = ? AND d.NumRif = ? AND d.TipoProv = 'O' AND d.AnnoRifProv = ? AND "
                                       "d.NumRifProv = ? AND d.RigaRifProv = ? GROUP BY d.RigLiv"),
                    {UtilLib.SqlPar(oiAnno, 2), UtilLib.SqlPar(plNumDoc, 3), riga[0], riga[1], riga[2]},
                    TipoRs::SolaLettura);
                for (; !rs.FineRs(kSom); rs.ProssimoRec(kSom)) {
                    const auto somma = [&](const char *c) {
                        return UtilLib.SqlPar(Variant(UtilLib.ValDbl(rs.LeggiCampo(kSom, QLatin1String(c)))), 5);
                    };
                    // Adds QtaProv and not Qta: scriviRigaDoc stores in QtaProv the quantity that
                    // counts against the order, while Qta is what stands on the document, and the
                    // two can differ. The total runs over all the document lines found.
                    presa += UtilLib.ValDbl(rs.LeggiCampo(kSom, QStringLiteral("QtaProv")));
                    DbConn.EseguiSqlPar(gsNomeConn,
                                        QStringLiteral("UPDATE ") + msTabDett +
                                            QStringLiteral(" SET Qta = ?, QtaProv = ?, ValTotale = ?, ValLire = ?, "
                                                           "ValEuro = ? WHERE Anno = ? AND NumRif = ? AND RigLiv = ?"),
                                        {somma("Qta"), somma("QtaProv"), somma("ValTotale"), somma("ValLire"),
                                         somma("ValEuro"), UtilLib.SqlPar(oiAnno, 2), UtilLib.SqlPar(plNumDoc, 3),
                                         UtilLib.SqlPar(rs.LeggiCampo(kSom, QStringLiteral("RigLiv")), 3)});
                }
                rs.ChiudiRs(kSom);
            }
            const QString dove = QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv = ?");
            if (conta) {
                // Levels left open (not picked, or given back) leave the line in part.
                const QString kAperti = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                                     QStringLiteral("SELECT RigLiv FROM OrdVenLiv") + dove +
                                                         QStringLiteral(" AND (StatoRiga <> 'E' OR StatoRiga IS NULL)"),
                                                     riga, TipoRs::SolaLettura);
                // One level that is not "E" is enough to leave the line at "P". The query asks for
                // Null separately, because in SQL a comparison with Null is not true and such a
                // level would be missed.
                const bool aperti = !rs.RsVuoto(kAperti);
                rs.ChiudiRs(kAperti);
                // The values must follow the question marks: quantity, state, then the three parts
                // of the line's key. For a counter sale presa is still 0, so this update leaves
                // the quantity as it was and sets just the state.
                ParametriSql p{UtilLib.SqlPar(Variant(presa), 5), segno(aperti ? "P" : "E")};
                p.insert(p.end(), riga.begin(), riga.end());
                DbConn.EseguiSqlPar(gsNomeConn,
                                    QStringLiteral("UPDATE OrdVenDett SET QtaEvasa = COALESCE(QtaEvasa, 0) + ?, "
                                                   "StatoRiga = ?") + dove,
                                    p);
            }
            // "0" goes on the line and on its levels alike, which takes them out of the unfinished
            // work that a recovery looks for.
            ParametriSql p{segno("0")};
            p.insert(p.end(), riga.begin(), riga.end());
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE OrdVenDett SET FlagStato = ?") + dove, p);
            DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE OrdVenLiv SET FlagStato = ?") + dove, p);
        },
        movimento ? QStringLiteral("NumReg") : QStringLiteral("NumRif"));
}

// Reads the quantities from the line selection as it was opened, for the current row of
// msROrdDett; what contabilizzaRiga later writes goes through msROrdDettRil.
double scEvaOrdVen::residuoRiga()
{
    scDbRs &rs = recs();
    return QtaAperta(rs.LeggiCampo(msROrdDett, QStringLiteral("OrdVenDett.Qta")).toDouble(),
                     rs.LeggiCampo(msROrdDett, QStringLiteral("OrdVenDett.QtaEvasa")).toDouble());
}

// Takes or picks up the order's lines, adds the reference rows, then handles the lines one by one.
// A line without levels is finished in a single transaction. A line with levels is first committed
// at "B" and its levels follow. A VbError undoes the open transaction, if any, and sets pbEsci;
// lines committed before it keep their marks, from which a call with pbRipri set can go on.
void scEvaOrdVen::EvadoOrdDett(bool &pbEsci, int16_t &piRigheCreate, bool pbRipri)
{
    scDbRs &rs = recs();
    StatoRighe st(piRigheCreate);
    st.ripri = pbRipri;
    const auto sel = [&](const char *c) { return Selezione(rs, msROrdDett, obEvasManule, c); };
    try {
        msFase = QStringLiteral("Evasione dettagli");
        st.ordXmlGen = LeggiPersonal(QStringLiteral("EvasioneOrd"), QStringLiteral("OrdXmlGen"), Variant("SSN")).text();
        piRigheCreate = 0;
        st.numDoc = rs.LeggiCampo(msRDocTes, QStringLiteral("NumRif")).toLong();
        st.annoOrd = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.Anno")).toInteger();
        st.numOrd = rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.NumRif")).toLong();
        const bool taglie = msGesTaglie == QLatin1String("S");
        // The lines and levels are taken together with the order lock's stage "4": a recovery
        // that finds the lock still at "0" knows the step never took them and takes them now.
        const bool prende = !pbRipri || stadioLockOrd() == QLatin1String("0");
        // A recovery that has nothing to take first drops the lines the user no longer picks. The
        // same flag then decides the selection: fresh lines when they were taken just now, marked
        // ones otherwise.
        if (prende)
            prendiRighe();
        else if (pbRipri)
            liberaRigheNonScelte(st.numDoc);
        msROrdDett = rs.ApriRs(DbConn, gsNomeConn, msROrdDett, PrepSqlDett(0, !prende).text());
        // Leaving before the reference rows are written means that an order with no line to fulfil
        // puts nothing in the document.
        if (rs.RsVuoto(msROrdDett))
            return;

        msFase = QStringLiteral("Evasione dettagli: preparazione dei recordset della fattura");
        st.numDec = rs.LeggiCampo(msROrdTes, QStringLiteral("Monete.NumDec")).toInteger();
        st.numDecGest = rs.LeggiCampo(msROrdTes, QStringLiteral("Monete.NumDecGest")).toInteger();
        // The condition is false for each row, so this opens an empty recordset with the table's
        // columns, used for adding rows.
        msRDocDett = rs.ApriRs(DbConn, gsNomeConn, msRDocDett, QStringLiteral("Select * from ") + msTabDett +
                                                                  QStringLiteral(" Where 0=1"));
        if (taglie)
            msRDocLiv = rs.ApriRs(DbConn, gsNomeConn, msRDocLiv, QStringLiteral("Select * from ") + msTabLiv +
                                                                    QStringLiteral(" Where 0=1"));
        rs.PrimoRec(msROrdDett);

        // The reference rows go in together, marked as the order's, so a recovery finds them.
        msFase = QStringLiteral("Evasione dettagli: Creazione riga descrittiva");
        // A first run writes the rows without asking. A recovery asks first, and since they are
        // committed as one set, finding one row is enough to know that all are there.
        if (!pbRipri || !riferimentiScritti(st)) {
            IniziaTrans();
            // st.trans follows the open transaction across the methods, so that the catch below
            // knows whether there is one to roll back. It must be set and cleared together with
            // the transaction.
            st.trans = true;
            righeRiferimento(st);
            ConfermaTrans();
            st.trans = false;
        }

        while (!rs.FineRs(msROrdDett) && !pbEsci) {
            // The line is opened again by itself for updating. contabilizzaRiga reads the quantity
            // already fulfilled from here and writes the new figures here, while the selection
            // goes on serving the loop.
            msROrdDettRil = ApriRilettDettRun(rs, msROrdDettRil, msROrdDett, FamigliaOrdVen());
            const auto riga = [&](const char *c) { return rs.LeggiCampo(msROrdDett, QLatin1String(c)); };
            st.qtaOrd = riga("OrdVenDett.Qta").toDouble();
            // By hand the quantity is the user's pick, in an automatic run it is what the line
            // still has open. This is the quantity the document shows; qtaMin below is the part
            // that counts against the order.
            st.qtaDaEva = obEvasManule ? sel("QtaDaEva").toDouble() : residuoRiga();
            st.qtaMin = QtaPresa(riga("OrdVenDett.Qta"), Variant(residuoRiga()), sel("QtaDaEva")).toDouble();
            // A line has levels when sizes are managed and its first level is filled.
            // contabilizzaRiga repeats this test to choose between "B" and "0", so the two must
            // stay alike: a line marked "B" with no call to evadiLivelli would stay unfinished.
            const bool livelli = taglie && !riga("OrdVenLiv.Livello1").text().isEmpty();

            if (pbRipri && uguali(riga("OrdVenDett.FlagStato"), "B")) {
                // The document line and the line's bookkeeping are committed; its levels are not.
                st.conRigaDoc = trovaRigaDoc(st);
                evadiLivelli(st);
            } else {
                // contabilizzaRiga commits a transaction in either case. scriviRigaDoc opens it
                // for a line that goes in the document; for a line that does not, it has to be
                // opened here.
                if (lineaSenzaRigaDoc(msROrdDett)) {
                    IniziaTrans();
                    st.trans = true;
                    st.conRigaDoc = false;
                } else {
                    scriviRigaDoc(st);
                }
                // The order matters: this call commits the document line together with the mark
                // "B", and the levels come afterwards. An interruption in between leaves a line
                // that the branch above can resume without writing its document line again.
                contabilizzaRiga(st);
                if (livelli)
                    evadiLivelli(st);
            }
            rs.ProssimoRec(msROrdDett);
        }

        msFase = QStringLiteral("Evasione dettagli: Chiusura recordset");
        ErroriIgnorati ignora;
        for (QString *k : {&msROrdDett, &msRDocDett, &msRDocLiv, &msROrdDettRil})
            ignora([&] { rs.ChiudiRs(*k); });
    } catch (const VbError &e) {
        // Number and text are copied first, so the error is recorded before the rollback is tried.
        // The rollback undoes just the current transaction, not the lines already committed.
        const long numero = e.numero();
        const QString testo = e.descrizione();
        AggiungiErroreOrd(UtilLib.NumErrore(numero), testo);
        if (st.trans) {
            ErroriIgnorati ignora;
            ignora([] { AnnullaTrans(); });
        }
        pbEsci = true;
    }
}

// A manual run closes a line with nothing to fulfil without a document line; a line with
// levels only when every level of it is so closed (a level with a quantity needs the line). A
// line with nothing left gets none either (rigaSenzaResto).
// The line is the current row of the line selection open under psSel.
bool scEvaOrdVen::lineaSenzaRigaDoc(const QString &psSel)
{
    // psSel is passed in because two callers ask the same question: EvadoOrdDett on its own
    // selection while it writes, and ordineScriveNelDocumento on a trial selection beforehand.
    scDbRs &rs = recs();
    const auto sel = [&](const char *c) { return Selezione(rs, psSel, obEvasManule, c); };
    const auto riga = [&](const char *c) { return rs.LeggiCampo(psSel, QLatin1String(c)); };
    // A descriptive line has no quantity to be used up, so it gets its document line whatever was
    // picked.
    if (uguali(riga("OrdVenDett.TipoRiga"), "D"))
        return false;
    if (rigaSenzaResto(psSel))
        return true;
    // Past this point the line was picked by hand to be closed with a quantity of zero. In an
    // automatic run there are no such picks, and the line goes in the document.
    if (!obEvasManule || !uguali(sel("ASaldo"), "S") || ConfrontaArrot(sel("QtaDaEva").toDouble(), 0.0, -8) != 0)
        return false;
    if (msGesTaglie != QLatin1String("S") || riga("OrdVenLiv.Livello1").text().isEmpty())
        return true;
    // Looks for a level that speaks against closing: one with a quantity, or one not marked "S".
    // ASaldo is tested for Null on its own, because in SQL Null <> 'S' is not true and that level
    // would be overlooked. No row found means that each picked level is closed with nothing to
    // move.
    const QString k = rs.ApriRs(
        DbConn, gsNomeConn, QString(),
        QStringLiteral("Select RigLiv from OrdVenEvaDett Where Utente = ") + UtilLib.SqlVal(UtenteRun(), 8) +
            QStringLiteral(" AND Anno = ") + UtilLib.SqlVal(riga("OrdVenDett.Anno"), 2) + QStringLiteral(" AND NumRif = ") +
            UtilLib.SqlVal(riga("OrdVenDett.NumRif"), 3) + QStringLiteral(" AND RigLiv = ") +
            UtilLib.SqlVal(riga("OrdVenDett.RigLiv"), 3) + QStringLiteral(" AND (QtaDaEva <> 0 OR ASaldo IS NULL OR ASaldo <> ") +
            UtilLib.SqlVal(QStringLiteral("S"), 8) + QLatin1Char(')'),
        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool nessuna = rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return nessuna;
}

// True for a valued line of an order that is not open-ended with nothing left to fulfil: the
// line itself, or, with levels, every level the run would take (the user's picks by hand, the
// levels not closed in an automatic run). Its goods have all gone (or come back): a pick of it,
// or a line saved again below what was already fulfilled, moves nothing, no document row, no
// goods. The line is the current row of the line selection open under psSel.
bool scEvaOrdVen::rigaSenzaResto(const QString &psSel)
{
    scDbRs &rs = recs();
    const auto riga = [&](const char *c) { return rs.LeggiCampo(psSel, QLatin1String(c)); };
    // The question has a meaning just for a valued line of an order that is not open-ended; for
    // the others the answer is no, and the remaining rules decide.
    if (msOrdAperto != QLatin1String("N") || !valorizzata(riga("OrdVenDett.TipoRiga")))
        return false;
    if (msGesTaglie != QLatin1String("S") || riga("OrdVenLiv.Livello1").text().isEmpty())
        return NullaDaEvadere(riga("OrdVenDett.Qta").toDouble(), riga("OrdVenDett.QtaEvasa").toDouble());
    const QString linea = QStringLiteral(" l.Anno = ") + UtilLib.SqlVal(riga("OrdVenDett.Anno"), 2) +
                          QStringLiteral(" AND l.NumRif = ") + UtilLib.SqlVal(riga("OrdVenDett.NumRif"), 3) +
                          QStringLiteral(" AND l.RigLiv = ") + UtilLib.SqlVal(riga("OrdVenDett.RigLiv"), 3);
    // Both queries look for a level with something left to fulfil, so an empty result means that
    // the line has none. By hand the picks are joined to the order's levels on both level codes,
    // and a pick counts if it has a quantity or closes the level. Picks that match no such level
    // also give an empty result.
    const QString sql =
        obEvasManule
            ? QStringLiteral("Select l.RigLiv from OrdVenEvaDett e INNER JOIN OrdVenLiv l ON l.Anno = e.Anno AND l.NumRif = "
                             "e.NumRif AND l.RigLiv = e.RigLiv AND l.Livello1 = e.Livello1 AND l.Livello2 = e.Livello2 "
                             "Where e.Utente = ") +
                  UtilLib.SqlVal(UtenteRun(), 8) + QStringLiteral(" AND (e.ASaldo = 'S' OR e.QtaDaEva <> 0) AND") + linea +
                  QStringLiteral(" AND NOT ") + SqlNullaDaEvadere(QStringLiteral("l"))
            : QStringLiteral("Select l.RigLiv from OrdVenLiv l Where") + linea +
                  QStringLiteral(" AND (l.StatoRiga <> 'E' OR l.StatoRiga IS NULL) AND NOT ") +
                  SqlNullaDaEvadere(QStringLiteral("l"));
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    const bool nessuna = rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return nessuna;
}

// Tells, without writing anything, whether the order would put a row in the document. It uses the
// same tests as EvadoOrdDett, riferimentiOrdine and lineaSenzaRigaDoc, so a change to what that
// method writes must be made in them to keep this answer right.
bool scEvaOrdVen::ordineScriveNelDocumento()
{
    scDbRs &rs = recs();
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), PrepSqlDett(0, false).text(), Variant(false),
                                Variant(int32_t(TipoRs::SolaLettura)));
    // Reference rows alone are enough, provided that the selection has a line, as EvadoOrdDett
    // stops on an empty one. The lines are looked at just when there are no reference rows, and
    // the loop ends at the first one that would be written.
    bool scrive = !rs.RsVuoto(k) && !riferimentiOrdine().isEmpty();
    for (; !scrive && !rs.FineRs(k); rs.ProssimoRec(k))
        scrive = !lineaSenzaRigaDoc(k);
    rs.ChiudiRs(k);
    return scrive;
}

// The document line of a line left at "B", found by its provenance; the rows this call adds
// afterwards are added through the same recordset.
bool scEvaOrdVen::trovaRigaDoc(StatoRighe &st)
{
    scDbRs &rs = recs();
    // Replaces the empty recordset that EvadoOrdDett opened with the rows of the current order
    // line. The key stays in msRDocDett, so the methods that write through that member need no
    // change.
    msRDocDett = rs.ApriRs(DbConn, gsNomeConn, msRDocDett,
                           QStringLiteral("Select * from ") + msTabDett + QStringLiteral(" Where Anno = ") +
                               UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(st.numDoc, 3) +
                               QStringLiteral(" AND ") +
                               SqlProvenienza(rs.LeggiCampo(msROrdDett, QStringLiteral("OrdVenDett.Anno")).toInteger(),
                                              rs.LeggiCampo(msROrdDett, QStringLiteral("OrdVenDett.NumRif")).toLong(),
                                              rs.LeggiCampo(msROrdDett, QStringLiteral("OrdVenDett.RigLiv"))) +
                               QStringLiteral(" Order by RigLiv"));
    // No row means that the line was closed without a document line, as lineaSenzaRigaDoc allows.
    // The caller keeps the answer in st.conRigaDoc before it does the levels.
    if (rs.RsVuoto(msRDocDett))
        return false;
    // Restores in st what scriviRigaDoc sets for a fresh line: the last numbers, the document line
    // to which the levels belong, and the total discount. Should there be several rows, the one
    // with the highest RigLiv is taken.
    rs.UltimoRec(msRDocDett);
    st.ultRigDet = rs.LeggiCampo(msRDocDett, QStringLiteral("RigDet")).toLong();
    st.ultRigLiv = rs.LeggiCampo(msRDocDett, QStringLiteral("RigLiv")).toLong();
    st.rigLivDoc = st.ultRigLiv;
    st.scontoTot = rs.LeggiCampoNull(msRDocDett, QStringLiteral("ScontoTot"));
    return true;
}

// A remainder above zero selects the text for a partial line, otherwise the closing text is used.
// The row is saved without provenance, and chiudiRigaScrittaNonScelta relies on that to recognise
// it. The transaction belongs to scriviRigaDoc.
void scEvaOrdVen::rigaDescrittiva(StatoRighe &st, double residuo)
{
    scDbRs &rs = recs();
    CercaUltRigDetLiv(st.ultRigDet, st.ultRigLiv, st.numDoc);
    st.conta();
    rs.NuovoRec(msRDocDett);
    rs.ScriviCampo(msRDocDett, QStringLiteral("Anno"), oiAnno);
    rs.ScriviCampo(msRDocDett, QStringLiteral("NumRif"), st.numDoc);
    rs.ScriviCampo(msRDocDett, QStringLiteral("RigDet"), st.ultRigDet);
    rs.ScriviCampo(msRDocDett, QStringLiteral("RigLiv"), st.ultRigLiv);
    rs.ScriviCampo(msRDocDett, QStringLiteral("TipoRiga"), QStringLiteral("D"));
    rs.ScriviCampo(msRDocDett, QStringLiteral("FormatoRiga"),
                   menuClient().LeggiParam(QStringLiteral("Fat.FormatoRigaRifDdt"), Variant(QString())));
    rs.ScriviCampo(msRDocDett, QStringLiteral("NotaSopra"), residuo > 0 ? msRigDescrResiduo : msRigDescrSaldo);
    rs.ScriviCampo(msRDocDett, QStringLiteral("NotaSopraStamp"), QStringLiteral("A"));
    for (const char *c : {"Qta", "ValUnitario", "ValTotale"})
        rs.ScriviCampo(msRDocDett, QLatin1String(c), Variant::null());
    rs.AggiornaRec(msRDocDett);
}

// The document line of the current order line, with the descriptive rows that go with it,
// in a transaction that the line's bookkeeping commits.
void scEvaOrdVen::scriviRigaDoc(StatoRighe &st)
{
    scDbRs &rs = recs();
    const QString &d = msRDocDett;
    const auto sel = [&](const char *c) { return Selezione(rs, msROrdDett, obEvasManule, c); };
    const auto riga = [&](const QString &c) { return rs.LeggiCampoNull(msROrdDett, c); };
    Recordset &righe = rs.rs(msROrdDett);
    const auto campo = [&](const char *c) { return Variant(st.colonneDett.nullo(righe, c)); };
    const auto copia = [&](const char *c) { st.colonneDoc.scrivi(rs.rs(d), c, campo(c)); };
    msFase = QStringLiteral("Evasione dettagli: Creazione dettagli fattura: Creazione dettaglio");

    const Variant tipo = campo("TipoRiga");
    const bool descrizione = uguali(tipo, "D");
    // chiudiRigaScrittaNonScelta makes the same test to know whether a descriptive row was written
    // with the line. If the condition changes here, it has to change there too.
    const bool conDescr = valorizzata(tipo) && uguali(Variant(osDocEvaTipo), "B") && mbRigDescrEva;
    double residuo = 0;
    if (conDescr && obEvasManule) {
        // The difference of two doubles can leave a trace where nothing remains, so it must exceed
        // 0.00001: 10 open and 4 picked leave 6, while 10 open and 9.999999 picked leave 0. An
        // automatic run takes all that is open, so its remainder stays 0.
        const float r = float(residuoRiga() - st.qtaDaEva);
        residuo = r > 0.00001f ? residuoRiga() - st.qtaDaEva : 0;
    }

    // Opened before the descriptive row, so that this row, the document line and the order's
    // figures are saved or undone together. The method returns with the transaction still open;
    // contabilizzaRiga must follow and commit it.
    IniziaTrans();
    st.trans = true;
    if (conDescr && uguali(Variant(msRigDescrPos), "P"))
        rigaDescrittiva(st, residuo);
    // Read after a descriptive row placed before the line, which has used up a number of its own.
    CercaUltRigDetLiv(st.ultRigDet, st.ultRigLiv, st.numDoc);
    st.conta();
    // Kept apart from ultRigLiv, which moves on when a descriptive row is added after the line;
    // the levels still need the number of the valued line.
    st.rigLivDoc = st.ultRigLiv;
    st.conRigaDoc = true;

    rs.NuovoRec(d);
    rs.ScriviCampo(d, QStringLiteral("Anno"), oiAnno);
    rs.ScriviCampo(d, QStringLiteral("NumRif"), st.numDoc);
    rs.ScriviCampo(d, QStringLiteral("RigDet"), st.ultRigDet);
    rs.ScriviCampo(d, QStringLiteral("RigLiv"), st.ultRigLiv);
    for (const char *c : {"TipoRiga", "FormatoRiga", "Articolo", "Descrizione"})
        copia(c);
    Variant dove = campo("DoveStampoDesLung");
    // With this setting the place for the long description comes from the document type: the
    // order's own, or osDoveDesLunga when a document type was chosen for the run. Values up to 2
    // replace the line's value; a 3, for example, leaves it as it was.
    if (mbStDesLunDaDoc) {
        const Variant fonte = osTipoDocEva.trimmed().isEmpty() ? rs.LeggiCampo(msROrdTes, QStringLiteral("Doc2DoveDesLung"))
                                                               : Variant(osDoveDesLunga);
        if (UtilLib.ValInt(fonte) <= 2)
            dove = Variant(int16_t(UtilLib.ValInt(fonte)));
    }
    rs.ScriviCampo(d, QStringLiteral("DoveStampoDesLung"), dove);
    copia("UM");
    rs.ScriviCampo(d, QStringLiteral("Qta"), descrizione ? Variant::null() : Variant(st.qtaDaEva));
    copia("FatCon");

    // Packages, and the dimension note of a line measured in length, area or volume.
    QString notaDim;
    bool dimensione = false;
    // With no packages on the order line the document gets 0, and neither the dimensions nor the
    // pieces per package are looked at.
    const int16_t n = UtilLib.ValInt(campo("Colli"));
    const QString um = campo("UM").text();
    Variant colli(int16_t(0));
    if (n > 0) {
        int tipoDim = 0;
        // The lists are tried in the order length, area, volume, so a unit entered in more than
        // one is treated as the first that matches.
        if (mbQtaDaDimen)
            tipoDim = inLista(msQtaDaDimUML, um) ? 1 : inLista(msQtaDaDimUMQ, um) ? 2 : inLista(msQtaDaDimUMC, um) ? 3 : 0;
        if (tipoDim > 0) {
            dimensione = true;
            int16_t nd = n;
            // When the whole ordered quantity goes, the order's own package count and note still
            // hold and are carried over as they are. A different quantity needs both worked out
            // again.
            if (ConfrontaArrot(st.qtaDaEva, st.qtaOrd, -8) == 0) {
                notaDim = campo("NotaSotto").text();
            } else {
                // The dimensions as stored: the order tables leave them Null when not given, and a
                // missing one is no positive measure and shows as nothing in the note.
                const Variant L = misura(campo("Lunghezza")), W = misura(campo("Larghezza")), H = misura(campo("Altezza"));
                // The quantity is divided by the size of one piece. For an area with length 2000,
                // width 500 and a ratio of 1000, one piece measures 2000 * 500 / 1000000 = 1, so a
                // quantity of 6 gives 6 pieces. If a needed measure is missing or not positive, q
                // stays 0 and no division takes place.
                const double R = mdQtaDimenRapp;
                double q = 0;
                if (tipoDim == 1 && positiva(L))
                    q = st.qtaDaEva / (L.toDouble() / R);
                else if (tipoDim == 2 && positiva(L) && positiva(W))
                    q = st.qtaDaEva / (L.toDouble() * W.toDouble() / (R * R));
                else if (tipoDim == 3 && positiva(L) && positiva(W) && positiva(H))
                    q = st.qtaDaEva / (L.toDouble() * W.toDouble() * H.toDouble() / (R * R * R));
                nd = UtilLib.ValInt(Variant(UtilLib.Arrotonda(Variant(q), QStringLiteral("S"), 1)));
                const QString modello = tipoDim == 1 ? msNotaDimensioniUML : tipoDim == 2 ? msNotaDimensioniUMQ
                                                                                           : msNotaDimensioniUMC;
                // A configured text has its placeholders filled in, width from area units on and
                // height for volume. Without one the note is put together here: 6 pieces of 2000
                // by 500 give "6 x 2000 x 500".
                if (!UtilLib.ValVuoto(Variant(modello))) {
                    QString t = UtilLib.SostTesto(modello, QStringLiteral("§Lun§"), L);
                    if (tipoDim >= 2)
                        t = UtilLib.SostTesto(t, QStringLiteral("§Lar§"), W);
                    if (tipoDim == 3)
                        t = UtilLib.SostTesto(t, QStringLiteral("§Alt§"), H);
                    t = UtilLib.SostTesto(t, QStringLiteral("§UM§"), Variant(um));
                    notaDim = UtilLib.SostTesto(t, QStringLiteral("§Colli§"), Variant(nd));
                } else {
                    notaDim = QString::number(nd) + QStringLiteral(" x ") + L.text();
                    if (tipoDim >= 2)
                        notaDim += QStringLiteral(" x ") + W.text();
                    if (tipoDim == 3)
                        notaDim += QStringLiteral(" x ") + H.text();
                }
            }
            colli = Variant(nd);
        } else {
            const int32_t p = UtilLib.ValLng(riga(QStringLiteral("Articoli.PezziPerConf")));
            // Without a number of pieces per package, the order's packages are shared out by
            // quantity: 10 packages for 100 ordered give 3 for 30. The zero test is needed because
            // a floating-point division by zero raises no exception; the VbError thrown instead
            // reaches the catch in EvadoOrdDett, which rolls the line back.
            if (p == 0) {
                if (st.qtaOrd == 0)
                    throw VbError(11, QStringLiteral("Divisione per zero"));
                colli = Variant(UtilLib.Arrotonda(Variant(st.qtaDaEva * n / st.qtaOrd), QStringLiteral("S"), 1));
            } else {
                if (mdDivPezziConf == 0)
                    throw VbError(11, QStringLiteral("Divisione per zero"));
                // Divides by the pieces in one package, scaled by the configured divisor: 36 to
                // fulfil with 12 per package and a divisor of 1 give 3.
                colli = Variant(UtilLib.Arrotonda(Variant(st.qtaDaEva / (p / mdDivPezziConf)), QStringLiteral("S"), 1));
            }
        }
    }
    rs.ScriviCampo(d, QStringLiteral("Colli"), colli);

    // Prices, values, accounts and provenance.
    rs.ScriviCampo(d, QStringLiteral("ValUnitario"),
                   descrizione ? Variant::null() : mbDaOrdAperto ? sel("ValUnitario")
                                                                 : campo("ValUnitario"));
    for (const char *c : {"ScontoTab", "ScontoCli", "ScontoArt", "ScontoQuant", "ScontoTot", "FlScontoPag", "Promozione"})
        copia(c);
    st.scontoTot = campo("ScontoTot");
    const Variant cambioDoc = rs.LeggiCampoNull(msRDocTes, QStringLiteral("Cambio"));
    const auto converti = [&](double totale, Variant &lire, Variant &euro) {
        ConvValuta(Variant(totale), cambioDoc, rs.LeggiCampo(msROrdTes, QStringLiteral("Monete.Operatore")).text(),
                   rs.LeggiCampo(msROrdTes, QStringLiteral("Monete.Moneta")), &lire, &euro, nullptr, true, true, true,
                   Variant::missing(), Variant::missing(), Variant::missing(), false, false, QStringLiteral("E"),
                   QStringLiteral("E"), false);
    };
    Variant lire, euro;
    double totale = 0;
    // When the whole line goes at the order's price, its stored total is taken over, so a new
    // calculation cannot change it by a rounding. The two currency values are copied too, unless
    // the document has another exchange rate, in which case they are converted again from the
    // total.
    if (ConfrontaArrot(st.qtaOrd, st.qtaDaEva, -8) == 0 && !mbDaOrdAperto) {
        const Variant t = campo("ValTotale");
        totale = descrizione && t.isNull() ? 0 : t.toDouble();
        if (ConfrontaArrot(cambioDoc, rs.LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.Cambio")), -8) != 0) {
            converti(totale, lire, euro);
        } else {
            lire = campo("ValLire");
            euro = campo("ValEuro");
        }
    } else {
        // A part quantity, or a price taken from the pick, needs a new total: discount, then gross
        // amount, then rounding to the currency's decimals. The conversion comes last so that it
        // starts from the rounded figure.
        const double perc = CalcSconto(st.scontoTot.text(), nullptr, 0, 6);
        totale = CalcLordoRiga(rs.LeggiCampoNull(d, QStringLiteral("ValUnitario")), Variant(st.qtaDaEva), Variant(perc),
                               gbArrUnitIntermedio, st.numDecGest)
                     .toDouble();
        totale = UtilLib.Arrotonda(Variant(totale), QStringLiteral("A"), 1, -st.numDec);
        converti(totale, lire, euro);
    }
    rs.ScriviCampo(d, QStringLiteral("ValTotale"), descrizione ? Variant::null() : Variant(totale));
    rs.ScriviCampo(d, QStringLiteral("ValLire"), lire);
    rs.ScriviCampo(d, QStringLiteral("ValEuro"), euro);
    for (const char *c : {"Iva", "GruppoVen", "MastroVen", "ContoVen", "Omaggio", "PercProvv1", "PercProvv2"})
        copia(c);
    // These columns lead back to the order line. trovaRigaDoc and collegaRaee search by them after
    // an interruption, so they must be saved with the row itself. RigaRifProv takes the order
    // line's RigLiv, which is above the 0 used for the reference rows.
    rs.ScriviCampo(d, QStringLiteral("TipoProv"), QStringLiteral("O"));
    rs.ScriviCampo(d, QStringLiteral("FattDocumentoProv"), rs.LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.FattDocumento")));
    rs.ScriviCampo(d, QStringLiteral("AnnoRifProv"), campo("Anno"));
    rs.ScriviCampo(d, QStringLiteral("NumRifProv"), campo("NumRif"));
    rs.ScriviCampo(d, QStringLiteral("RigaRifProv"), campo("RigLiv"));
    const bool fattura = uguali(Variant(osDocEvaTipo), "F");
    if (fattura) {
        rs.ScriviCampo(d, QStringLiteral("OrdAnno"), campo("Anno"));
        rs.ScriviCampo(d, QStringLiteral("OrdNumRif"), campo("NumRif"));
        rs.ScriviCampo(d, QStringLiteral("OrdRigDet"), campo("RigLiv"));
    }
    rs.ScriviCampo(d, QStringLiteral("Contratto"), rs.LeggiCampoNull(msROrdTes, QStringLiteral("OrdVenTest.Contratto")));
    // The part that counts against the order, beside Qta, which is what the document shows.
    // Closing a line that is no longer picked adds up this column on the levels.
    rs.ScriviCampo(d, QStringLiteral("QtaProv"), st.qtaMin);
    for (const char *c : {"Lunghezza", "Larghezza", "Altezza"})
        copia(c);
    for (const char *c : {"DescPers1", "DescPers2", "DescPers3", "DescPers4", "DescPers5", "DescPers6", "DescPers7",
                          "DescPers8", "DescPers9", "DescPers10"})
        copia(c);
    if (fattura)
        rs.ScriviCampo(d, QStringLiteral("Riepilogativa"), QStringLiteral("N"));
    // "N" and "A" on the order both become "N". "S" and "E" become "S" or "A", depending on the
    // setting. For any other value the column is not written.
    for (const char *c : {"NotaSopraStamp", "NotaSottoStamp"}) {
        const Variant v = campo(c);
        if (uguali(v, "N") || uguali(v, "A"))
            rs.ScriviCampo(d, QLatin1String(c), QStringLiteral("N"));
        else if (uguali(v, "S") || uguali(v, "E"))
            rs.ScriviCampo(d, QLatin1String(c),
                           uguali(LeggiPersonal(QStringLiteral("EvasioneOrd"), QStringLiteral("NotaSoSotAttEEva"), Variant(QString())), "S")
                               ? QStringLiteral("S")
                               : QStringLiteral("A"));
    }
    copia("NotaSopra");
    // For a line measured by dimensions the note worked out above takes the place of the order's;
    // otherwise the order's is copied.
    rs.ScriviCampo(d, QStringLiteral("NotaSotto"), dimensione ? Variant(notaDim) : campo("NotaSotto"));
    copia("CompGiornMens");
    ImpostaCampoData(rs, d, QStringLiteral("DataCompDa"), campo("DataCompDa"));
    ImpostaCampoData(rs, d, QStringLiteral("DataCompA"), campo("DataCompA"));
    copia("CentroDiCosto");
    rs.ScriviCampo(d, QStringLiteral("BeneUsato"), riga(QStringLiteral("BeneUsato")));
    copia("SoggRitAcc");
    // Has to run while the new row is still being filled, as it writes RigLivRAEE into it, and
    // after ultRigLiv has been set, since that is the number the links will point to.
    collegaRaee(st);
    if (fattura && descrizione)
        rs.ScriviCampo(d, QStringLiteral("DescPers1"), st.ordXmlGen);
    rs.AggiornaRec(d);
    rs.VaiUltModif(d);

    // Comes after the line has been saved, so that the new numbers are counted from it and the row
    // lands right behind it.
    if (conDescr && uguali(Variant(msRigDescrPos), "D"))
        rigaDescrittiva(st, residuo);
}

// An eco-fee line names its article by order line; in the document it must name the article's
// document line. Links still to make wait with minus the article's order line.
void scEvaOrdVen::collegaRaee(StatoRighe &st)
{
    scDbRs &rs = recs();
    const int32_t r = rs.LeggiCampo(msROrdDett, QStringLiteral("OrdVenDett.RigLiv")).toLong();
    const int32_t j = st.ultRigLiv;
    if (r >= 0) {
        if (st.mappaRaee.size() <= size_t(r))
            st.mappaRaee.resize(size_t(r) + 1, 0);
        st.mappaRaee[size_t(r)] = j;
    }
    const int32_t x = UtilLib.ValLng(rs.LeggiCampo(msROrdDett, QStringLiteral("OrdVenDett.RigLivRAEE")));
    const QString doc = QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(oiAnno, 2) + QStringLiteral(" AND NumRif = ") +
                        UtilLib.SqlVal(st.numDoc, 3);
    // A line that names another one is a fee line. Its article is looked for first in the map of
    // this call, then among the rows already in the document. If neither has it, the article is
    // still to come and the link has to wait.
    if (x > 0) {
        int32_t legato = size_t(x) < st.mappaRaee.size() ? st.mappaRaee[size_t(x)] : 0;
        if (legato <= 0) {
            // The article's line may have been written by an interrupted call.
            const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                        QStringLiteral("Select RigLiv from ") + msTabDett + doc + QStringLiteral(" AND ") +
                                            SqlProvenienza(st.annoOrd, st.numOrd, Variant(x)),
                                        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
            if (!rs.RsVuoto(k))
                legato = rs.LeggiCampo(k, QStringLiteral("RigLiv")).toLong();
            rs.ChiudiRs(k);
        }
        if (legato > 0) {
            rs.ScriviCampo(msRDocDett, QStringLiteral("RigLivRAEE"), legato);
            return;
        }
        // A pair of zeros is a slot whose link has been made, and it is used again before the list
        // grows.
        auto libero = std::find(st.attesaRaee.begin(), st.attesaRaee.end(), std::pair<int32_t, int32_t>(0, 0));
        if (libero != st.attesaRaee.end())
            *libero = {j, x};
        else
            st.attesaRaee.emplace_back(j, x);
        rs.ScriviCampo(msRDocDett, QStringLiteral("RigLivRAEE"), -x);
        return;
    }
    // Reached by a line that is not a fee line and may be the article another one waits for.
    // Leaving out r equal to 0 keeps free slots, which also hold 0, from matching.
    const auto attesa = std::find_if(st.attesaRaee.begin(), st.attesaRaee.end(),
                                     [r](const auto &s) { return s.second == r && r != 0; });
    if (attesa != st.attesaRaee.end()) {
        DbConn.EseguiSql(gsNomeConn, QStringLiteral("update ") + msTabDett + QStringLiteral(" Set RigLivRAEE = ") +
                                         UtilLib.SqlVal(j, 3) + doc + QStringLiteral(" AND RigLiv = ") +
                                         UtilLib.SqlVal(attesa->first, 3));
        *attesa = {0, 0};
        return;
    }
    // Fee lines of this order written by an interrupted call still wait for this article.
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("update ") + msTabDett + QStringLiteral(" Set RigLivRAEE = ") +
                                     UtilLib.SqlVal(j, 3) + doc + QStringLiteral(" AND RigLivRAEE = ") +
                                     UtilLib.SqlVal(-r, 3) + QStringLiteral(" AND TipoProv = ") +
                                     UtilLib.SqlVal(QStringLiteral("O"), 8) + QStringLiteral(" AND AnnoRifProv = ") +
                                     UtilLib.SqlVal(st.annoOrd, 2) + QStringLiteral(" AND NumRifProv = ") +
                                     UtilLib.SqlVal(st.numOrd, 3));
}

// The order line after its document line: fulfilled quantity, state and commitment of a
// valued line without levels, then its progress mark; commits the line's transaction.
void scEvaOrdVen::contabilizzaRiga(StatoRighe &st)
{
    scDbRs &rs = recs();
    const auto sel = [&](const char *c) { return Selezione(rs, msROrdDett, obEvasManule, c); };
    const auto riga = [&](const char *c) { return rs.LeggiCampo(msROrdDett, QLatin1String(c)); };
    // A line with levels gets just its progress mark here; quantity, state and commitment are
    // updated below for a line without them.
    const bool livelli = msGesTaglie == QLatin1String("S") && !riga("OrdVenLiv.Livello1").text().isEmpty();
    if (msOrdAperto == QLatin1String("N") && valorizzata(riga("OrdVenDett.TipoRiga")) && !livelli) {
        // Quantity and state from before the movement are kept in variables, because the edit
        // below overwrites them and AggProgrImpegni needs the old values. They come from the
        // line's own reread, not from the selection.
        const double prima = rs.LeggiCampo(msROrdDettRil, QStringLiteral("QtaEvasa")).toDouble();
        const bool chiusaPrima = uguali(rs.LeggiCampo(msROrdDettRil, QStringLiteral("StatoRiga")), "E");
        rs.ModificaRec(msROrdDettRil);
        // Adds qtaMin and not the document's quantity, so goods beyond what counts against the
        // order do not raise the fulfilled quantity. Starting from 4 with a qtaMin of 3, the line
        // goes to 7.
        const double dopo =
            QtaEvasaDiPartenza(rs.LeggiCampo(msROrdDettRil, QStringLiteral("Qta")).toDouble(), prima) + st.qtaMin;
        rs.ScriviCampo(msROrdDettRil, QStringLiteral("QtaEvasa"), dopo);
        // A pick marked as final is handed on with the quantities, so the new state does not
        // depend on the figures alone.
        const bool saldo = uguali(sel("ASaldo"), "S");
        rs.ScriviCampo(msROrdDettRil, QStringLiteral("StatoRiga"),
                       StatoDopoPresa(saldo, rs.LeggiCampo(msROrdDettRil, QStringLiteral("Qta")).toDouble(), dopo));
        rs.AggiornaRec(msROrdDettRil);
        // Counted in stock units through the line's factor, as the order posting and the recompute
        // count the line. A line closed before this movement (picked again) committed nothing
        // any more: the movement releases nothing, and commits the remainder it leaves open.
        AggProgrImpegni(true, riga("OrdVenDett.Anno").toInteger(),
                        rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.MagazzProv")).text(),
                        riga("OrdVenDett.Articolo").text(), QString(), QString(), riga("OrdVenDett.Qta"),
                        riga("OrdVenDett.QtaEvasa"), Variant(prima), Variant(st.qtaMin),
                        riga("OrdVenDett.ValEuro"),
                        riga("OrdVenDett.ValLire"), sel("ASaldo").text(), false,
                        riga("TabIva.TipoIva").text(), riga("TabIva.Aliquota"),
                        rs.LeggiCampo(msROrdTes, QStringLiteral("OrdVenTest.PrezziIvati")).text(),
                        riga("Articoli.ArtMag").text(), msCarScar, msMagCausaleDiBa, msMagScaricoComp, false, false,
                        riga("OrdVenDett.FatCon"), chiusaPrima);
    }
    // Outside the condition, because lines of each type need the mark, descriptive ones included.
    // "B" says that the levels are still to be done, "0" that the line is finished.
    rs.ModificaRec(msROrdDettRil);
    rs.ScriviCampo(msROrdDettRil, QStringLiteral("FlagStato"), livelli ? QStringLiteral("B") : QStringLiteral("0"));
    rs.AggiornaRec(msROrdDettRil);
    // Ends the transaction that scriviRigaDoc or EvadoOrdDett opened: the document line, the
    // order's figures, the commitment and the mark become valid together. The flag is cleared
    // right after it, so that a later error does not try to roll back a transaction that has
    // ended.
    ConfermaTrans();
    st.trans = false;
}
