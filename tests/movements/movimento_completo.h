// A stock movement saved the way a movement window saves it, for tests where users work at
// once: the header with the next free number and its lock, one staged line, the lock advanced
// to the posting stage, the save from staging, the lock released.
#pragma once

#include <QStringList>
#include <cmath>

#include "commitments/com_lock.h"
#include "movements/salva_movimento.h"
#include "programma/globals.h"

// Saves a load (causal `causale`, into `magazzino`) of `qta` pieces of `articolo` at 2 Euro
// each, dated 1 March 2024. The movement's number, or 0 with the reason in `anomalie`.
inline int32_t SalvaMovimentoCompleto(const QString &causale, const QString &magazzino, const QString &articolo,
                                      double qta, QStringList &anomalie)
{
    scDbRs rs;
    int32_t numReg = 0;
    int16_t anno = 0;
    QString utenteLock, chiaveTes, chiaveLock;
    if (!CreaTestMovMag(QStringLiteral("M"), 0, VbDate::fromYmd(2024, 3, 1), 0, rs, numReg, anno, utenteLock, chiaveTes,
                        causale, QStringLiteral("M1"), magazzino, QStringLiteral("04"), QStringLiteral("01"),
                        QStringLiteral("0001"), QString(), QStringLiteral("Euro"), QString(), QString(), 1, QString(), 0,
                        chiaveLock, Variant::missing())) {
        anomalie << QStringLiteral("testata di movimento non creata");
        return 0;
    }
    rs.ChiudiRs(chiaveTes);
    DbConn.EseguiSql(gsNomeConn, QStringLiteral("INSERT INTO MovMagDettApp (Anno, NumReg, RigLiv, RigReg, Articolo, Qta, "
                                                "QtaAggMag, ValUnitario, ValTotale, ValLire, ValEuro) VALUES (%1, %2, 1, 1, "
                                                "'%3', %4, %4, 2, %5, %6, %5)")
                                     .arg(anno)
                                     .arg(numReg)
                                     .arg(articolo)
                                     .arg(qta)
                                     .arg(qta * 2)
                                     .arg(std::round(qta * 2 * 1936.27)));
    bool avanza = false;
    QString utente, gestione, varie;
    if (LockDati(QStringLiteral("3"), QString(), 0, 0, avanza, false, chiaveLock, QStringLiteral("Il movimento"), utente,
                 gestione, varie) != EsitoLock::Preso)
        anomalie << QStringLiteral("lock del movimento %1 non avanzato").arg(numReg);
    const bool salvato = AggiornaMovimento(anno, numReg, false, false, chiaveLock, false);
    if (!salvato)
        anomalie << QStringLiteral("movimento %1 non salvato").arg(numReg);
    SbloccaDati(chiaveLock, true);
    return salvato ? numReg : 0;
}
