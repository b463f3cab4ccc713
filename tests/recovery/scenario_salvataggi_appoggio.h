// Orders, quotes and purchase orders saved from their staging tables, as the suite's order and
// quote windows save them (scenario_casuale.h): the window takes the document's lock ("0"),
// stages its lines and size levels, the user edits the staged rows, and the save either moves
// them in with their commitments (the old rows' taken out first: "I", then "8"; sales and
// purchase orders) or copies them plainly ("B", then "8" with the copy, then the staged rows
// dropped with the release). A quote is always copied: it commits nothing. The editing of a
// plain copy of an order has kept the commitments of its rows up to date as it went, so the
// edit it saves here leaves them as they were (a description changed, a description line added);
// a quote's or a move's may change a line's quantity.
//
// Then, as drawn:
//  - the save runs whole;
//  - or it is stopped at a write, by a failing write or by its process ending there: drawn over
//    all its writes, or moved onto the writes just after one of its stage advances (the writes
//    of "update lockgest"), where a stage and the rows it names could part;
//  - or it is found left behind by another program of the suite at "B" (the real levels, and
//    now and then the lines, deleted), at "8" with the copy made (the real rows already those
//    staged), or at "8" before it (the real rows deleted; a move's old commitments taken out).
// Whatever was left is recovered through the family's recovery window as a user does it (the
// recovery itself stopped once now and then, and run again), and must leave every table as the
// uninterrupted save does, made first on a copy of the company; or, when the save was found not
// begun (its lock still at "0", whose step throws the staged rows away), as the company was
// before the editing. Nothing staged or locked may stay, and the commitments are the recompute's,
// as after every step.
//
// Drawn from a die of its own, seeded by the seed and the step, after the step's own work in the
// steps that save or make orders, so that every other draw of the seed stays as it was; with the
// dimension left out the draws are made and discarded.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "commitments/com_lock.h"
#include "documents/doc_app.h"
#include "recovery/documento_fixture.h"
#include "recovery/famiglie_ripristino.h"
#include "scenario_casuale.h"
#include "scenario_interruzioni.h"
#include "scenario_motori.h"
#include "scenario_risalvataggi_evasi.h"

namespace scenario_casuale {

// Where another program left a save behind, instead of this one running it.
enum class SalvataggioLasciato { Nessuno, B, OttoCopiato, OttoDaCopiare };

struct SalvataggioAppoggio {
    bool si = false;
    const FamGen *fam = nullptr;
    int quale = 0;              // which of the documents that can be saved
    bool conImpegni = false;    // moved with the commitments (sales and purchase orders), else copied
    bool quantita = false;      // the edit changes a line's quantity (where the save allows it)
    int nuovaQta = 1;
    bool rigaAggiunta = false;  // a description line added to the staged rows
    SalvataggioLasciato lasciato = SalvataggioLasciato::Nessuno;
    bool righeCancellate = false;  // left at "B": the real lines deleted too, not only the levels
    bool fermato = false;          // the save stopped at a write
    int millesimo = 0;             // where, as a thousandth of its writes
    bool mirato = false;           // moved onto the writes after a stage advance
    int scarto = 0;                // how many writes after it
    Interruzione recupero;         // the stop's kind and the recovery's own stop
};

inline SalvataggioAppoggio SalvataggioAppoggioACaso(uint32_t seme, int passo)
{
    Dado d(seme * 2166136261u + uint32_t(passo) * 1103515245u + 0x61707067u);
    SalvataggioAppoggio s;
    const bool estratto = d.su(65);
    const int famiglia = d.tra(1, 3);
    s.fam = famiglia == 1 ? &kOrdini : famiglia == 2 ? &kPreventivi : &kAcquisti;
    s.quale = d.tra(0, 1 << 20);
    const bool conImpegni = d.su(50);
    const bool quantita = d.su(70);
    s.nuovaQta = d.tra(1, 15);
    s.rigaAggiunta = d.su(30);
    const int lasciato = d.tra(1, 100);
    s.righeCancellate = d.su(50);
    const bool fermato = d.su(75);
    s.millesimo = d.tra(0, 999);
    s.mirato = d.su(50);
    s.scarto = d.tra(0, 3);
    s.recupero.uscita = Con(d.su(40), "uscite");
    const bool recuperoInterrotto = d.su(30);
    s.recupero.millesimoRecupero = d.tra(0, 999);
    s.recupero.recuperoUscita = d.su(50);
    s.si = Con(estratto, "salvataggi_appoggio") && Generata(*s.fam);
    // A quote's left-behind "8" before its copy is the shape a quote's recovery can post; it is
    // drawn for quotes more often than the others.
    const bool preventivo = s.fam == &kPreventivi;
    s.lasciato = lasciato > 40                                  ? SalvataggioLasciato::Nessuno
                 : lasciato <= (preventivo ? 25 : 14)            ? SalvataggioLasciato::OttoDaCopiare
                 : lasciato <= (preventivo ? 33 : 27)            ? SalvataggioLasciato::OttoCopiato
                                                                 : SalvataggioLasciato::B;
    if (!Dimensione("lock_lasciati"))
        s.lasciato = SalvataggioLasciato::Nessuno;
    // A quote is copied; a save left at "B" or at "8" with its copy made is a plain copy; one left
    // at "8" before its copy is, for an order, the move with the commitments stopped before it
    // moved a row.
    s.conImpegni = s.fam->posta && (s.lasciato == SalvataggioLasciato::OttoDaCopiare ||
                                    (s.lasciato == SalvataggioLasciato::Nessuno && conImpegni));
    // The editing of a plain copy of an order has posted its edit already: a quantity changed
    // there would leave the commitments of rows the window may yet throw away.
    s.quantita = quantita && (s.conImpegni || !s.fam->posta);
    s.fermato = Con(fermato, "interruzioni") && s.lasciato == SalvataggioLasciato::Nessuno;
    s.recupero.recuperoInterrotto = Con(recuperoInterrotto, "recuperi_interrotti");
    return s;
}

inline Famiglia FamigliaDiRipristino(const FamGen &f)
{
    return &f == &kOrdini ? Famiglia::Vendite : &f == &kPreventivi ? Famiglia::Preventivi : Famiglia::Acquisti;
}

// The tables a save of the family's documents works on, as its window sets them.
inline void TabelleDelSalvataggio(const FamGen &f) { DocumentoInModifica(FamigliaDiRipristino(f)).impostaTabelle(); }

// The line `rig` of the family's document `anno`/`num` in `tabDett` (the real lines or the staged
// ones) given the quantity `qta`, its values following at its unit price in the order's currency
// (to its decimals; without a rate the Euro value is the value, as a conversion at rate 0 leaves
// it), as the order entry writes them.
inline void QuantitaDellaRiga(const QString &c, const FamGen &f, const QString &tabDett, const QString &anno,
                              const QString &num, const QString &rig, double qta)
{
    Esegui(c, QStringLiteral("UPDATE %1 SET Qta = %2, ValTotale = ROUND(CAST(ValUnitario * %2 AS NUMERIC), "
                             "COALESCE((SELECT m.NumDec FROM %3 t INNER JOIN Monete m ON m.Moneta = t.Moneta WHERE "
                             "t.Anno = %1.Anno AND t.NumRif = %1.NumRif), 2)), ValEuro = COALESCE(ROUND(CAST("
                             "ValUnitario * %2 / NULLIF((SELECT t.Cambio FROM %3 t WHERE t.Anno = %1.Anno AND "
                             "t.NumRif = %1.NumRif), 0) AS NUMERIC), 2), ROUND(CAST(ValUnitario * %2 AS NUMERIC), 2)) "
                             "WHERE Anno = %4 AND NumRif = %5 AND RigLiv = %6")
                  .arg(tabDett, Num(qta), QLatin1String(f.tes), anno, num, rig));
    Esegui(c, QStringLiteral("UPDATE %1 SET ValLire = ROUND(CAST(ValEuro * 1936.27 AS NUMERIC), 0) WHERE Anno = %2 AND "
                             "NumRif = %3 AND RigLiv = %4")
                  .arg(tabDett, anno, num, rig));
}

// The documents of the family a window can edit and save here: open, nothing of them fulfilled,
// none of their lines made from another document (those the check holds as their run made
// them), in order ("Anno|NumRif").
inline QStringList DocumentiDaSalvare(const QString &c, const FamGen &f)
{
    return RigheQuery(c, QStringLiteral("SELECT t.Anno, t.NumRif FROM %1 t WHERE UPPER(COALESCE(t.Stato, '')) <> 'E' AND "
                                        "EXISTS (SELECT 1 FROM %2 d WHERE d.Anno = t.Anno AND d.NumRif = t.NumRif) AND "
                                        "NOT EXISTS (SELECT 1 FROM %2 d WHERE d.Anno = t.Anno AND d.NumRif = t.NumRif AND "
                                        "(COALESCE(d.QtaEvasa, 0) <> 0 OR COALESCE(d.TipoProv, '') <> '')) AND NOT EXISTS "
                                        "(SELECT 1 FROM %3 l WHERE l.Anno = t.Anno AND l.NumRif = t.NumRif AND "
                                        "COALESCE(l.QtaEvasa, 0) <> 0) ORDER BY t.Anno, t.NumRif")
                             .arg(QLatin1String(f.tes), QLatin1String(f.dett), QLatin1String(f.liv)));
}

// What the window does before the save: the document's lock at "0" for `utente`, its rows staged
// and edited as `s` drew. Answers the edit, for the step's description.
inline QString ModificaInAppoggio(const QString &c, const ConfigRipristino &cfg, const SalvataggioAppoggio &s,
                                  const QString &anno, const QString &num, const QString &utente)
{
    const QString doc = QStringLiteral(" WHERE Anno = %1 AND NumRif = %2").arg(anno, num);
    Esegui(c, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Ora, Gestione, Varie, PadreTipo, "
                             "PadreAnno, PadreNumReg) VALUES (%1, %2, %3, %4, '0', %5, %6, '', '', 0, 0)")
                  .arg(Testo(cfg.tipoLock), anno, num, Testo(utente),
                       UtilLib.SqlVal(Variant(VbDate::fromYmd(kAnnoLavoro, 6, 30)), 7), Testo(cfg.gestDoc)));
    Esegui(c, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(cfg.tabDettApp, cfg.tabDett) + doc);
    Esegui(c, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(cfg.tabLivApp, cfg.tabLiv) + doc);
    QStringList cosa;
    // A line of an article without size levels takes a new quantity; failing one, or where the
    // save may not change what is committed, the first line a new description.
    const QStringList senzaLivelli = RigheQuery(
        c, QStringLiteral("SELECT d.RigLiv, d.Qta FROM %1 d WHERE d.Anno = %2 AND d.NumRif = %3 AND d.TipoRiga = 'A' AND "
                          "NOT EXISTS (SELECT 1 FROM %4 l WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = "
                          "d.RigLiv) ORDER BY d.RigLiv")
               .arg(cfg.tabDettApp, anno, num, cfg.tabLivApp));
    if (s.quantita && !senzaLivelli.isEmpty()) {
        const QStringList r = senzaLivelli[s.quale % senzaLivelli.size()].split(QLatin1Char('|'));
        // A return line stays one.
        const double qta = UtilLib.ValDbl(Variant(r[1])) < 0 ? -s.nuovaQta : s.nuovaQta;
        QuantitaDellaRiga(c, *s.fam, cfg.tabDettApp, anno, num, r[0], qta);
        cosa << QStringLiteral("riga %1 da %2 a %3").arg(r[0], r[1]).arg(qta);
    } else {
        Esegui(c, QStringLiteral("UPDATE %1 SET Descrizione = 'Descrizione cambiata'").arg(cfg.tabDettApp) + doc +
                      QStringLiteral(" AND RigLiv = (SELECT MIN(RigLiv) FROM %1%2)").arg(cfg.tabDettApp, doc));
        cosa << QStringLiteral("descrizione della prima riga");
    }
    if (s.rigaAggiunta) {
        Esegui(c, QStringLiteral("INSERT INTO %1 (Anno, NumRif, RigLiv, RigDet, TipoRiga, Descrizione, Iva, Qta, QtaEvasa, "
                                 "ValTotale, ValEuro, ValLire, FatCon) SELECT Anno, NumRif, MAX(RigLiv) + 1, MAX(RigLiv) + 1, "
                                 "'D', 'Riga aggiunta', MIN(Iva), 0, 0, 0, 0, 0, 1 FROM %1")
                      .arg(cfg.tabDettApp) +
                  doc + QStringLiteral(" GROUP BY Anno, NumRif"));
        cosa << QStringLiteral("una riga descrittiva aggiunta");
    }
    return cosa.join(QStringLiteral(", "));
}

// The save itself, as the window runs it from its lock: the lock re-read, then the move with the
// commitments and the release, or the plain copy (which drops the staged rows with the release).
inline void SalvaDallAppoggio(const FamGen &f, int16_t anno, int32_t num, bool conImpegni)
{
    const ConfigRipristino &cfg = configRipristino(FamigliaDiRipristino(f));
    TabelleDelSalvataggio(f);
    const auto vendite = qScopeGuard([] {
        goRsLock.reset();
        ImpostaTabelleOrdiniVendita();
    });
    QString chiave, utente, gestione, varie;
    bool nuovo = true;
    if (LockDati(QStringLiteral("0"), cfg.tipoLock, anno, num, nuovo, false, chiave, QStringLiteral("Il movimento"), utente,
                 gestione, varie, true) != EsitoLock::Preso)
        return;
    if (!conImpegni)
        SalvaCopiaDaAppDoc(anno, num, true, chiave, cfg.tipoLock);
    else if (AggiornaDocDaApp(anno, num, true, true, chiave, true))
        SbloccaDatiCerto(chiave, cfg.tipoLock, anno, num);
}

// The save left behind by another program at the stage `s` drew, from the document staged and
// edited with its lock at "0" (ModificaInAppoggio).
inline void SalvataggioLasciatoA(const QString &c, const ConfigRipristino &cfg, const SalvataggioAppoggio &s,
                                 int16_t anno, int32_t num)
{
    const QString doc = QStringLiteral(" WHERE Anno = %1 AND NumRif = %2").arg(anno).arg(num);
    const auto fase = [&](const char *stato) {
        Esegui(c, QStringLiteral("UPDATE LockGest SET Stato = '%1' WHERE Tipo = %2 AND Anno = %3 AND NumReg = %4")
                      .arg(QLatin1String(stato), Testo(cfg.tipoLock))
                      .arg(anno)
                      .arg(num));
    };
    switch (s.lasciato) {
    case SalvataggioLasciato::B:
        Esegui(c, QStringLiteral("DELETE FROM ") + cfg.tabLiv + doc);
        if (s.righeCancellate)
            Esegui(c, QStringLiteral("DELETE FROM ") + cfg.tabDett + doc);
        fase("B");
        break;
    case SalvataggioLasciato::OttoCopiato:
        for (const auto &[app, reale] : {std::pair{cfg.tabLivApp, cfg.tabLiv}, std::pair{cfg.tabDettApp, cfg.tabDett}}) {
            Esegui(c, QStringLiteral("DELETE FROM ") + reale + doc);
            Esegui(c, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(reale, app) + doc);
        }
        fase("8");
        break;
    case SalvataggioLasciato::OttoDaCopiare:
        // A move stopped before its first row: the old rows' commitments already taken out with
        // them.
        if (s.conImpegni) {
            TabelleDelSalvataggio(*s.fam);
            const auto vendite = qScopeGuard([] { ImpostaTabelleOrdiniVendita(); });
            Posta(anno, num, *s.fam, true);
        }
        Esegui(c, QStringLiteral("DELETE FROM ") + cfg.tabLiv + doc);
        Esegui(c, QStringLiteral("DELETE FROM ") + cfg.tabDett + doc);
        fase("8");
        break;
    case SalvataggioLasciato::Nessuno: break;
    }
}

// The stop moved onto the writes after a stage advance of the save (`nomi`, its writes on the
// copy), `scarto` writes after it; answers `guasto` when the save advanced no stage.
inline int StopDopoUnaFase(const QStringList &nomi, bool perNome, int quale, int scarto, int guasto)
{
    const QStringList punti = PuntiDiArresto(nomi, perNome);
    std::vector<int> ancore;
    for (qsizetype i = 0; i < punti.size(); ++i)
        if (punti[i] == QLatin1String("update lockgest"))
            ancore.push_back(int(i) + 1);
    if (ancore.empty())
        return guasto;
    return std::clamp(ancore[size_t(quale) % ancore.size()] + scarto, 1, int(punti.size()));
}

inline const char *NomeLasciato(SalvataggioLasciato l)
{
    switch (l) {
    case SalvataggioLasciato::B: return "B";
    case SalvataggioLasciato::OttoCopiato: return "8 dopo la copia";
    case SalvataggioLasciato::OttoDaCopiare: return "8 prima della copia";
    case SalvataggioLasciato::Nessuno: break;
    }
    return "";
}

}  // namespace scenario_casuale
