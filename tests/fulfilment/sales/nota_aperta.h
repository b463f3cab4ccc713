// What the crash tests of a sales or quote run meeting an open delivery note share: note 1 holds
// an earlier run's line 1 (5 of ART) and its 10.00 charge, with totals set apart from what its
// lines give; it may be under mario's interrupted edit. The run picks line 2 of document 4 and
// the charge again.
#pragma once

#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"

namespace nota_aperta {

inline constexpr const char *kNota1 = "SELECT * FROM DdtTest WHERE NumRif = 1";
inline constexpr const char *kModifica = "SELECT * FROM LockGest WHERE Gestione = 'D'";
inline constexpr const char *kStaged = "SELECT * FROM DdtDettApp";

struct Forma {
    const char *nome;
    bool inModifica;  // note 1 under mario's interrupted edit
    double qta;       // line 2's pick, "a saldo"
};

// Note 1 under mario's interrupted edit: its lock and a line staged for it.
inline void MettiInModifica(const QString &conn)
{
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione) VALUES "
                                          "('D', 2024, 1, 'mario', '8', 'D')"));
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO DdtDettApp (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Qta) "
                                          "VALUES (2024, 1, 1, 1, 'A', 'ART', 7)"));
}

// What the run must leave of note 1 and of the edit, as the fixture made them.
inline void ComeLaNotaDiPrima(QStringList &rotti, const QString &conn, const Forma &f)
{
    Confronta(rotti, "nota 1 totali",
              run_completo::Righe(conn, QLatin1String(kNota1), {"TotMerce", "TotSpese", "TotIva", "TotDocum", "TotImpon"}),
              {QStringLiteral("12.34|10|4.91|27.25|22.34")});
    Confronta(rotti, "nota 1 righe",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett WHERE NumRif = 1 ORDER BY RigDet"),
                                  {"Articolo", "Qta", "NumRifProv", "RigaRifProv"}),
              {QStringLiteral("ART|5|4|1")});
    Confronta(rotti, "modifica",
              run_completo::Righe(conn, QLatin1String(kModifica),
                                  {"Tipo", "NumReg", "Utente", "Stato", "Gestione", "PadreTipo", "Varie"}),
              f.inModifica ? QStringList{QStringLiteral("D|1|mario|8|D||")} : QStringList{});
    Confronta(rotti, "righe in modifica",
              run_completo::Righe(conn, QLatin1String(kStaged), {"NumRif", "Articolo", "Qta"}),
              f.inModifica ? QStringList{QStringLiteral("1|ART|7")} : QStringList{});
}

// The family's recovery window, every listed row in turn; the pick still stands, so a run
// stopped before it took line 2 of document 4 (`righe`: the document's line table) is started
// again, while a line the run took is the recovery's to finish.
inline void Recupera(const QString &conn, Famiglia famiglia, const char *righe, const std::function<void()> &lancia)
{
    run_interrotto::ApriAiuto(conn);
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(famiglia);
    goRsLock.reset();
    if (rimaste.isEmpty() &&
        Conta(conn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NumRif = 4 AND RigLiv = 2 AND "
                                   "(StatoRiga = 'E' OR FlagStato IN ('4', 'B'))")
                        .arg(QLatin1String(righe))) == 0)
        lancia();
    goRsLock.reset();
}

// The invariants of the notes: nothing of the run left over (the edit's lock and staged line are
// the edit's), note 1 as it was, the charge once with each run's first delivered line, line 2
// in a note of its own when the pick delivers it.
inline void NoteComeAttese(QStringList &rotti, const QString &conn, const Forma &f)
{
    for (const QString &r : TabelleCoordinamentoNonVuote(conn))
        if (!f.inModifica || (r.compare(QLatin1String("1 righe rimaste in LockGest"), Qt::CaseInsensitive) != 0 &&
                              r.compare(QLatin1String("1 righe rimaste in DdtDettApp"), Qt::CaseInsensitive) != 0))
            rotti << r;
    ComeLaNotaDiPrima(rotti, conn, f);
    Confronta(rotti, "spese",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtSpese ORDER BY NumRif, Riga"),
                                  {"NumRif", "Spesa", "Importo"}),
              f.qta > 0 ? QStringList{QStringLiteral("1|TR|10"), QStringLiteral("2|TR|10")}
                        : QStringList{QStringLiteral("1|TR|10")});
    Confronta(rotti, "altre note",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett WHERE NumRif <> 1 ORDER BY NumRif"),
                                  {"NumRif", "Articolo", "Qta", "RigaRifProv"}),
              f.qta > 0 ? QStringList{QStringLiteral("2|ART2|3|2")} : QStringList{});
}

}  // namespace nota_aperta
