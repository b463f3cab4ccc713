// What the crash tests of a hand-picked sales or quote run in sizes, whose picks the user
// replaced before its recovery, share: the picks, the lines the recovery must give back and its
// message, and the check that every document line keeps its size rows and that each order (or
// quote) line and size delivered what the notes hold for it. The run picks document 1 ART size
// 41 for 2 and 42 for 1 (of 6 and 4) and document 2 size 41 for 1 (of 2); the user then picks
// document 3 instead. Recovered through the window at every write, then the new pick and an
// automatic run deliver every size exactly as ordered.
#pragma once

#include <algorithm>
#include <memory>

#include "fulfilment/frame/famiglia_ordini.h"
#include "nota_aperta.h"
#include "orderload/impegni_ricalcolati.h"

namespace scelta_taglie {

struct Scelta {
    int num;
    const char *l1, *l2;
    double qta;
};

inline const QList<Scelta> kDellaRun = {{1, "41", "", 2}, {1, "42", "", 1}, {2, "41", "", 1}};
// What the user picks instead before recovering: document 3 alone.
inline const QList<Scelta> kNuove = {{3, "S", "U", 1}};

// The user's picks of the family, replacing whatever was picked before.
inline void Scegli(const QString &conn, const FamigliaOrdini &f, const QList<Scelta> &scelte)
{
    for (const QString &t : {f.tabEvaTest, f.tabEvaDett, f.tabEvaSpese})
        run_completo::Esegui(conn, QStringLiteral("DELETE FROM %1 WHERE Utente = 'mario'").arg(t));
    QList<int> documenti;
    for (const Scelta &s : scelte) {
        if (!documenti.contains(s.num)) {
            documenti << s.num;
            run_completo::Esegui(conn, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, Selez) VALUES ('mario', 2024, "
                                                      "%2, 'S')")
                                           .arg(f.tabEvaTest)
                                           .arg(s.num));
        }
        run_completo::Esegui(conn, QStringLiteral("INSERT INTO %1 (Utente, Anno, NumRif, RigLiv, Livello1, Livello2, Selez, "
                                                  "QtaDaEva, ASaldo) VALUES ('mario', 2024, %2, 1, '%3', '%4', 'S', %5, 'N')")
                                       .arg(f.tabEvaDett)
                                       .arg(s.num)
                                       .arg(QLatin1String(s.l1), QLatin1String(s.l2))
                                       .arg(s.qta));
    }
}

// The lines a recovery must give back of document `num`, before it runs: of a document whose
// lines the run took (its lock left, at the stage `stadio` when one is given), those still
// taken, and those with sizes whose document line was written and none of whose sizes was.
inline QStringList DaRestituire(const QString &conn, const FamigliaOrdini &f, int num, const char *stadio)
{
    if (Conta(conn, QStringLiteral("SELECT COUNT(*) FROM LockGest WHERE Tipo = '%1' AND NumReg = %2").arg(f.tipoLock).arg(num) +
                        (*stadio ? QStringLiteral(" AND Stato = '%1'").arg(QLatin1String(stadio)) : QString())) == 0)
        return {};
    return RigheQuery(conn, QStringLiteral("SELECT RigDet FROM %1 d WHERE NumRif = %2 AND (FlagStato = '4' OR (FlagStato = "
                                           "'B' AND NOT EXISTS (SELECT 1 FROM %3 l WHERE l.NumRif = d.NumRif AND l.RigLiv = "
                                           "d.RigLiv AND l.FlagStato = 'D'))) ORDER BY RigDet")
                                .arg(f.tabDett)
                                .arg(num)
                                .arg(f.tabLiv));
}

inline QString Messaggio(const char *documento, int num, const QStringList &righe)
{
    const QString d = QLatin1String(documento);
    return righe.size() == 1
               ? QStringLiteral("%1 n.rif %2 anno 2024: la riga %3 non è più tra quelle scelte").arg(d).arg(num).arg(righe[0])
               : QStringLiteral("%1 n.rif %2 anno 2024: le righe %3 non sono più tra quelle scelte")
                     .arg(d)
                     .arg(num)
                     .arg(righe.join(QStringLiteral(", ")));
}

// Where the run delivers: its lines and level rows, the column that numbers them, and which of
// its lines are articles.
struct Documento {
    const char *dett, *liv, *num, *articoli;
};
inline const Documento kNote{"DdtDett", "DdtLiv", "NumRif", "d.TipoRiga = 'A'"};
inline const Documento kMovimenti{"MovMagDett", "MovMagLiv", "NumReg", "1 = 1"};

// Every document line of the notes (or movements, `doc`) has its level rows and their sum; what
// each line and size of the family says it delivered is what the notes hold for it (provenance
// `prov`).
inline QStringList Note(const QString &conn, const FamigliaOrdini &f, const char *prov, const Documento &doc = kNote)
{
    QStringList rotti;
    const auto sql = [&doc](const char *testo) {
        return QString::fromUtf8(testo)
            .replace(QStringLiteral("DdtDett"), QLatin1String(doc.dett))
            .replace(QStringLiteral("DdtLiv"), QLatin1String(doc.liv))
            .replace(QStringLiteral("NumRif = l.NumRif"), QStringLiteral("%1 = l.%1").arg(QLatin1String(doc.num)))
            .replace(QStringLiteral("NumRif = d.NumRif"), QStringLiteral("%1 = d.%1").arg(QLatin1String(doc.num)))
            .replace(QStringLiteral("d.TipoRiga = 'A'"), QLatin1String(doc.articoli))
            .replace(QStringLiteral("SELECT d.NumRif,"), QStringLiteral("SELECT d.%1,").arg(QLatin1String(doc.num)));
    };
    for (const QString &r : RigheQuery(conn, sql("SELECT d.NumRif, d.RigLiv, d.Qta, (SELECT COUNT(*) FROM DdtLiv l "
                                                 "WHERE l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = "
                                                 "d.RigLiv), (SELECT COALESCE(SUM(l.Qta), 0) FROM DdtLiv l WHERE "
                                                 "l.Anno = d.Anno AND l.NumRif = d.NumRif AND l.RigLiv = d.RigLiv) "
                                                 "FROM DdtDett d WHERE d.TipoRiga = 'A'"))) {
        const QStringList p = r.split(QLatin1Char('|'));
        if (p[3].toInt() == 0 || UtilLib.ValDbl(Variant(p[2])) != UtilLib.ValDbl(Variant(p[4])))
            rotti << QStringLiteral("nota %1 riga %2: quantità %3, %4 taglie per %5").arg(p[0], p[1], p[2], p[3], p[4]);
    }
    const QString p = QLatin1String(prov);
    for (const QString &r : RigheQuery(
             conn, sql("SELECT o.NumRif, o.Livello1, o.QtaEvasa, (SELECT COALESCE(SUM(l.Qta), 0) FROM DdtLiv l "
                       "INNER JOIN DdtDett d ON d.Anno = l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv "
                       "WHERE d.TipoProv = '%2' AND d.NumRifProv = o.NumRif AND d.RigaRifProv = o.RigLiv AND "
                       "l.Livello1 = o.Livello1), COALESCE(o.FlagStato, '0') FROM %1 o ORDER BY o.NumRif, "
                       "o.Livello1")
                       .arg(f.tabLiv, p))) {
        const QStringList c = r.split(QLatin1Char('|'));
        if (UtilLib.ValDbl(Variant(c[2])) != UtilLib.ValDbl(Variant(c[3])) || c[4] != QLatin1String("0"))
            rotti << QStringLiteral("%1 taglia %2: evasa %3, consegnata %4, segno %5").arg(c[0], c[1], c[2], c[3], c[4]);
    }
    for (const QString &r : RigheQuery(conn, sql("SELECT o.NumRif, o.QtaEvasa, (SELECT COALESCE(SUM(d.Qta), 0) FROM "
                                                 "DdtDett d WHERE d.TipoProv = '%2' AND d.NumRifProv = o.NumRif "
                                                 "AND d.RigaRifProv = o.RigLiv), COALESCE(o.FlagStato, '0') FROM "
                                                 "%1 o ORDER BY o.NumRif")
                                                .arg(f.tabDett, p))) {
        const QStringList c = r.split(QLatin1Char('|'));
        if (UtilLib.ValDbl(Variant(c[1])) != UtilLib.ValDbl(Variant(c[2])) || c[3] != QLatin1String("0"))
            rotti << QStringLiteral("%1 riga: evasa %2, consegnata %3, segno %4").arg(c[0], c[1], c[2], c[3]);
    }
    return rotti;
}

// The user "mario" of run_interrotto::Base, with size levels.
class BaseTaglie : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        run_interrotto::Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    }
};

// The counter-sale runs of BaseTaglie's user, and their causal "VC" for the documents of
// `fattDoc` (AlBanco, in the fixture).
class BaseTaglieCorrisp : public run_interrotto::BaseCorrisp {
protected:
    void SetUp() override
    {
        run_interrotto::BaseCorrisp::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Mag.GesTaglie"), QStringLiteral("S"));
    }
};

inline void AlBanco(const QString &conn, const char *fattDoc)
{
    run_completo::Esegui(conn, QStringLiteral("UPDATE FattDocumenti SET MagCausaleRientro = 'VC' WHERE "
                                              "FattDocumento = '%1'")
                                   .arg(QLatin1String(fattDoc)));
    run_completo::Esegui(conn, QStringLiteral("INSERT INTO MagCausali (MagCausale, CarScar, Segno, TipoMov, "
                                              "QualeProgrQta, Prov, Dest, ValorizzScarico, AggMedioPon, AggCostoUlt, "
                                              "AggMedioCar, AcqVen) VALUES ('VC', 'S', '-', 'N', '0', 'M', 'C', 'N', "
                                              "'N', 'N', 'N', 'V')"));
}

// The run of the picks (`lancia(true)`) interrupted at a write; the user picks `nuove` instead
// (document 3 in size S/U unless given) and recovers through the window of `famiglia`: the
// message names the lines given back of a document the new picks leave out (of a document whose
// lock is at `stadio` once its lines are taken, when given);
// then the new pick and an automatic run (`lancia(false)`) go ahead. With `impegni`, the
// committed quantities are what the recompute gives. The run delivers into `doc`. With
// `primaDelRipristino` (a run of the new pick, by default the same as `lancia(true)`), the new
// pick is run before the recovery too: it is either refused (the interrupted-work message,
// nothing written) or goes ahead, never neither; gone ahead, it is not run again after the
// recovery.
template <class Lancia>
OperazioneInterrompibile Operazione(const char *nome, const FamigliaOrdini &f, Famiglia famiglia, const char *documento,
                                    const char *prov, const char *stadio, bool impegni, ScriptedMessages &messaggi,
                                    const std::function<void(const QString &)> &fixture, Lancia lancia,
                                    const QList<Scelta> &nuove = kNuove, const Documento &doc = kNote,
                                    const std::function<void()> &primaDelRipristino = {})
{
    OperazioneInterrompibile op;
    op.nome = nome;
    op.fixture = [fixture, &f](const QString &conn) {
        fixture(conn);
        Scegli(conn, f, kDellaRun);
    };
    op.esegui = [lancia](const QString &conn, const QString &) {
        run_interrotto::ApriAiuto(conn);
        lancia(true);
    };
    auto rotti = std::make_shared<QStringList>();
    op.recupera = [&f, famiglia, documento, prov, stadio, &messaggi, lancia, rotti, nuove, &doc,
                   primaDelRipristino](const QString &conn, const QString &) {
        Scegli(conn, f, nuove);
        run_interrotto::ApriAiuto(conn);
        goRsLock.reset();
        bool fatta = false;
        if (primaDelRipristino) {
            const QStringList prima = FotoTabelle(conn);
            messaggi.azzera();
            primaDelRipristino();
            goRsLock.reset();
            const QString detto = messaggi.tuttiITesti().join(QStringLiteral(" / "));
            const QStringList scritto = RigheDiverse(FotoTabelle(conn), prima);
            if (messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte"))) {
                if (!scritto.isEmpty())
                    *rotti << QStringLiteral("la run rifiutata ha scritto: ") + scritto.mid(0, 6).join(QLatin1Char(' '));
            } else if (scritto.isEmpty() || detto.contains(QStringLiteral("Errore"))) {
                *rotti << QStringLiteral("la run delle nuove scelte né rifiutata né eseguita: ") + detto;
            } else {
                fatta = true;
            }
            Scegli(conn, f, nuove);
            goRsLock.reset();
        }
        const QStringList uno = DaRestituire(conn, f, 1, stadio), due = DaRestituire(conn, f, 2, stadio);
        messaggi.azzera();
        const QStringList rimaste = RecuperaDaFinestra(famiglia);
        goRsLock.reset();
        if (!rimaste.isEmpty())
            *rotti << QStringLiteral("righe rimaste: ") + rimaste.join(QLatin1Char(' '));
        const auto scelto = [&nuove](int num) {
            return std::any_of(nuove.begin(), nuove.end(), [num](const Scelta &s) { return s.num == num; });
        };
        for (const auto &[num, righe] : {std::pair{1, uno}, std::pair{2, due}})
            if (!righe.isEmpty() && !scelto(num) && !messaggi.haMostrato(Messaggio(documento, num, righe)))
                *rotti << QStringLiteral("manca \"%1\" tra: %2")
                              .arg(Messaggio(documento, num, righe), messaggi.tuttiITesti().join(QStringLiteral(" / ")));
        *rotti << Note(conn, f, prov, doc);
        messaggi.azzera();
        if (!fatta) {
            lancia(true);
            if (messaggi.haMostrato(QStringLiteral("Risultano delle elaborazioni interrotte")))
                *rotti << QStringLiteral("la run delle nuove scelte è stata rifiutata");
        }
        lancia(false);
    };
    op.pulisci = [] { run_interrotto::Chiudi(); };
    op.invarianti = [rotti, &f, prov, impegni, &doc](const QString &conn, const QString &) {
        QStringList r = *rotti;
        rotti->clear();
        r << TabelleCoordinamentoNonVuote(conn);
        if (impegni)
            r << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
        r << Note(conn, f, prov, doc);
        if (const auto n = Conta(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE QtaEvasa <> Qta OR StatoRiga <> 'E'")
                                           .arg(f.tabLiv)))
            r << QStringLiteral("%1 taglie non consegnate come ordinate").arg(n);
        return r;
    };
    return op;
}

}  // namespace scelta_taglie
