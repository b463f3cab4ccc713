// The counter-sale movement of a quote: its header made with its lock before any line is
// staged, its removal when nothing was staged, and the recovery step that takes up an
// interrupted counter sale from the movement's lock row.
#include <algorithm>

#include "commitments/com_lock.h"
#include "fulfilment/frame/famiglia_ordini.h"
#include "fulfilment/frame/righe_non_piu_scelte.h"
#include "fulfilment/quotes/eva_prev_righe.h"
#include "platform/menu/menu_client.h"
#include "purchasing/acquisti_non_piu_scelti.h"
#include "platform/db/dbconn.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"

void scEvaPrev::EvadiPreTesMov(bool &pbEsci)
{
    scDbRs &rs = recs();
    try {
        msFase = QStringLiteral("Evasione Preventivo: Creazione testata mov. di magazzino");
        MovimentoCorrisp m = movimento();
        const bool fatto = CreaTestataCorrisp(rs, m, oiAnno, otDataEvasione, osFattDocPre, msCauCorrisp, msDestCorr,
                                              msGruppoCliCorr, msMastroCliCorr, msContoCliCorr, ogCambi);
        miAnnoRegMov = m.anno;
        mlNumRegMov = m.numReg;
        msMovTes = m.kMovTes;
        msLocMov = m.kLocMov;
        if (!fatto)
            // The reason was shown; nothing of the movement is left.
            pbEsci = true;
        else
            mbMovCorrispFatto = true;
    } catch (const VbError &e) {
        AggiungiErrorePre(e.numero(), e.descrizione());
        pbEsci = true;
    }
}

void scEvaPrev::CancellaTestMovMag(scDbRs &pgRecs, QString &psMovTes, QString &psLocMov, QString &psRidDocTest,
                                   bool pbFatRiep, const QString &psCamNumMovim, const QString &psCamAnnoMovim)
{
    (void)psRidDocTest;
    (void)pbFatRiep;
    (void)psCamNumMovim;
    (void)psCamAnnoMovim;
    MovimentoCorrisp m = movimento();
    m.kMovTes = psMovTes;
    m.kLocMov = psLocMov;
    try {
        CancellaTestataMov(pgRecs, m);
    } catch (...) {
        psLocMov.clear();
        throw;
    }
    psLocMov.clear();
}

void scEvaPrev::liberaRigheNonScelte(int32_t plNumDoc)
{
    if (!obEvasManule || msLocTesPre.isEmpty())
        return;
    scDbRs &rs = recs();
    const int16_t anno = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.Anno")).toInteger();
    const int32_t num = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif")).toLong();
    // A line bought for the run (a purchase-order line made from it) is given back too: the
    // line step reads only the user's picks and would never take it again. What the run bought
    // for it goes first, with it in one unit: given back with its purchase line kept, the line
    // would be bought again by the next run it is picked for. A purchase line touched since by
    // anything else stays, the user's own, and its quote line is given back all the same.
    const QString utente = UtenteRun().isEmpty() ? menuClient().Utente() : UtenteRun();
    QStringList righe = TogliAcquistiNonPiuScelti(utente, FamigliaPrev().idProgramma, anno, num);
    righe << LiberaRigheNonPiuScelte(FamigliaPrev(), UtenteRun(), anno, num);
    righe << mRigheNonComprate;
    mRigheNonComprate.clear();
    const bool conta = !Uguale(Variant(msPrevAperto), "S");
    const QList<RigaScrittaNonPiuScelta> scritte = plNumDoc > 0
                                                       ? RigheScritteNonPiuScelte(FamigliaPrev(), UtenteRun(), anno, num)
                                                       : QList<RigaScrittaNonPiuScelta>();
    for (const RigaScrittaNonPiuScelta &r : scritte) {
        const ParametriSql riga{UtilLib.SqlPar(anno, 2), UtilLib.SqlPar(num, 3), UtilLib.SqlPar(r.rigLiv, 3)};
        const QString dove = QStringLiteral(" WHERE Anno = ? AND NumRif = ? AND RigLiv = ?");
        // A counter sale's document is the movement made for the quote (plNumDoc its NumReg).
        const bool restituita = ChiudiRigaScrittaNonPiuScelta(
            FamigliaPrev(), anno, num, r, obEvACorrisp ? QStringLiteral("MovMagDettApp") : msTabDett,
            obEvACorrisp ? QStringLiteral("MovMagLivApp") : msTabLiv, obEvACorrisp ? miAnnoRegMov : oiAnno, plNumDoc,
            QStringLiteral("P"), QString(),
            [&] {
                // As the closing of a line whose levels the run did: each level done added its
                // share to the document line and to the quote line already; levels left open
                // (not picked, or given back) leave the line in part.
                if (conta) {
                    const QString k = rs.ApriRsPar(DbConn, gsNomeConn, QString(),
                                                   QStringLiteral("SELECT RigLiv FROM PreVenLiv") + dove +
                                                       QStringLiteral(" AND (StatoRiga <> 'E' OR StatoRiga IS NULL)"),
                                                   riga, TipoRs::SolaLettura);
                    const QString stato = rs.RsVuoto(k) ? QStringLiteral("E") : QStringLiteral("P");
                    ParametriSql p{UtilLib.SqlPar(Variant(stato), 8)};
                    rs.ChiudiRs(k);
                    p.insert(p.end(), riga.begin(), riga.end());
                    DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE PreVenDett SET StatoRiga = ?") + dove, p);
                }
                ParametriSql p{UtilLib.SqlPar(Variant(QStringLiteral("0")), 8)};
                p.insert(p.end(), riga.begin(), riga.end());
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE PreVenDett SET FlagStato = ?") + dove, p);
                DbConn.EseguiSqlPar(gsNomeConn, QStringLiteral("UPDATE PreVenLiv SET FlagStato = ?") + dove, p);
            },
            obEvACorrisp ? QStringLiteral("NumReg") : QStringLiteral("NumRif"));
        if (restituita)
            righe << r.rigDet;
    }
    std::sort(righe.begin(), righe.end(), [](const QString &a, const QString &b) { return a.toLong() < b.toLong(); });
    if (!righe.isEmpty())
        msgCom(MsgRigheNonPiuScelte(QStringLiteral("Preventivo"), anno, num, righe), QStringLiteral("&Ok"),
               Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600, Variant::missing(), 1,
               Variant::missing(), false);
}

void scEvaPrev::RiprendiEvasioneCorrisp(bool &pbEsci, bool pbNonPrese)
{
    scDbRs &rs = recs();
    const Variant numPre = rs.LeggiCampo(msRidPreTes, QStringLiteral("PreVenTest.NumRif"));
    QString detentore;
    const bool conMovimento = MovimentoInterrotto(FamigliaPrev(), oiAnno, numPre, miAnnoRegMov, mlNumRegMov, detentore);
    if (conMovimento && !UtenteRun().isEmpty() && detentore.compare(UtenteRun(), Qt::CaseInsensitive) != 0) {
        // Another user's movement is theirs to take up.
        AggiungiErrorePre(0, QStringLiteral("Il movimento n. ") + QString::number(mlNumRegMov) + QStringLiteral(" anno ") +
                                 QString::number(miAnnoRegMov) + QStringLiteral(" è in uso da ") + detentore);
        pbEsci = true;
        return;
    }
    if (!conMovimento) {
        // No movement was made: lines still marked were taken before the header existed, and
        // a fresh pass takes them again; a quote with no marked line has nothing to finish,
        // unless the run stopped before it took any.
        // Lines the user's picks no longer name are not taken again.
        liberaRigheNonScelte();
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(), PrepSqlDett(0, true).text(), Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
        const bool marcate = !rs.RsVuoto(k);
        rs.ChiudiRs(k);
        if (!marcate && !pbNonPrese)
            return;
        // The pass makes the movement's header with the counter-sale causal and customer
        // account; without the causal it refuses and writes nothing.
        EvadeDettCorrisp(pbEsci, false);
        return;
    }
    // A header made without a causal (by a counter sale of an older build on a quote type
    // without its counter-sale causal) was never posted and cannot be: it takes the causal the
    // quote type has now, with the customer that causal gives it, and is finished. While the
    // type still has none, the step is refused and writes nothing: the sale stays as it was,
    // for a recovery once the causal is set.
    if (MovimentoSenzaCausale(miAnnoRegMov, mlNumRegMov)) {
        if (QString motivo; CorrispSenzaCausale(motivo)) {
            AggiungiErrorePre(0, motivo + QStringLiteral(": il movimento n. ") + QString::number(mlNumRegMov) +
                                     QStringLiteral(" anno ") + QString::number(miAnnoRegMov) +
                                     QStringLiteral(" è senza causale e non può essere aggiornato"));
            pbEsci = true;
            return;
        }
        CausaleAlMovimento(rs, movimento(), msCauCorrisp, msDestCorr, msGruppoCliCorr, msMastroCliCorr,
                           msContoCliCorr);
    }
    QString utente, gestione, varie;
    bool nuovo = true;
    LockDati(QStringLiteral("0"), QStringLiteral("M"), miAnnoRegMov, mlNumRegMov, nuovo, false, msLocMov,
             QStringLiteral("Movimenti di magazzino"), utente, gestione, varie, true);
    msMovTes = rs.ApriRs(DbConn, gsNomeConn, msMovTes,
                         QStringLiteral("select * from MovMagTes where anno = ") + UtilLib.SqlVal(miAnnoRegMov, 2) +
                             QStringLiteral(" and NumReg = ") + UtilLib.SqlVal(mlNumRegMov, 3));
    EvadeDettCorrisp(pbEsci, true);
}
