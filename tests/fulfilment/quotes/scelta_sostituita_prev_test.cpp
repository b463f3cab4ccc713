// A hand-picked quote run of "mario" takes line 2 of quote 4 (3 of ART2 at 100.00) into a new
// delivery note, and stops; before recovering, mario picks line 1 of the quote instead, which
// replaces the run's picks. Crashed at every write on both engines, then recovered through the
// quote window, every table ends either as the run left alone leaves it or as it was before the
// run, line 2 given back free (its mark cleared) and not left taken by a run that no longer is.
#include "fulfilment/quotes/run_completo_prev.h"
#include "fulfilment/sales/nota_aperta.h"
#include "support/scelta_aperti.h"

namespace scelta_sostituita_prev {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

void LanciaScelta()
{
    scEvaPrev e;
    e.oiAnno = 2024;
    e.otDataEvasione = VbDate::fromYmd(2024, 6, 30);
    e.osFattDocPre = QStringLiteral("PV");
    e.osTipoDocEva = QStringLiteral("BV");
    e.obEvasManule = true;
    e.LanciaEvasionePrev();
}

void Fixture(const QString &conn)
{
    run_completo::AziendaSu(conn, false, [&] { run_completo::OrdineDueRighe(conn, 4); });
    DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO FattDocumenti (FattDocumento, Tipo, FattDocEvasione) VALUES "
                                          "('PV', 'P', 'BV')"));
    run_completo_prev::Preventivo(conn, 4, 4, "0001", "mario");
    ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 2, 1, false);
}

QStringList RighePreventivo4(const QString &conn)
{
    return run_completo::Righe(conn,
                               QStringLiteral("SELECT RigLiv, StatoRiga, COALESCE(FlagStato, '0') AS Segno, QtaEvasa FROM "
                                              "PreVenDett WHERE NumRif = 4 ORDER BY RigLiv"),
                               {"RigLiv", "StatoRiga", "Segno", "QtaEvasa"});
}

// Every table but the picks (replaced by the user) and the quote lines (compared apart).
QStringList FotoSenzaScelte(const QString &conn)
{
    static const QRegularExpression testa(QStringLiteral("^(\\w+): \\d+$"));
    const QStringList fuori{QStringLiteral("PreVenEvaTest"), QStringLiteral("PreVenEvaDett"),
                            QStringLiteral("PreVenEvaSpese"), QStringLiteral("PreVenDett")};
    QStringList out;
    QString tabella;
    for (const QString &r : FotoTabelle(conn)) {
        if (const QRegularExpressionMatch m = testa.match(r); m.hasMatch())
            tabella = m.captured(1);
        else if (!fuori.contains(tabella, Qt::CaseInsensitive))
            out << tabella + QStringLiteral(": ") + r;
    }
    return out;
}

struct Inizio {
    QStringList foto, righe;
};

class SceltaSostituitaPrev : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        imposta(QStringLiteral("Ditta.RegIvaVen"), QStringLiteral("V"));
        gbArrUnitIntermedio = false;
    }
};

TEST_P(SceltaSostituitaPrev, APickReplacedBeforeItsRecoveryInterruptedAtEveryWriteEndsAsTheRunOrAsBeforeIt)
{
    provaOgniScrittura([] {
        OperazioneInterrompibile op;
        op.nome = "preventivo, scelta sostituita";
        auto inizio = std::make_shared<Inizio>();
        op.fixture = [inizio](const QString &conn) {
            Fixture(conn);
            *inizio = {FotoSenzaScelte(conn), RighePreventivo4(conn)};
        };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaScelta();
        };
        op.recupera = [](const QString &conn, const QString &) {
            ScegliSoloRiga(conn, QStringLiteral("mario"), FamigliaPrev(), 4, 1, 5, true);
            ApriAiuto(conn);
            goRsLock.reset();
            RecuperaDaFinestra(Famiglia::Preventivi);
            goRsLock.reset();
        };
        op.pulisci = [] { Chiudi(); };
        const auto comeIntera = ComeLaRunIntera();
        op.invarianti = [inizio, comeIntera](const QString &conn, const QString &cartella) {
            QStringList rotti = TabelleCoordinamentoNonVuote(conn);
            const bool scritta =
                Conta(conn, QStringLiteral("SELECT COUNT(*) FROM PreVenDett WHERE NumRif = 4 AND RigLiv = 2 AND "
                                           "(StatoRiga IS NOT NULL OR QtaEvasa <> 0)")) > 0;
            if (scritta) {
                rotti << comeIntera(conn, cartella);
            } else {
                Confronta(rotti, "righe del preventivo 4", RighePreventivo4(conn), inizio->righe);
                const QStringList diverse = RigheDiverse(FotoSenzaScelte(conn), inizio->foto);
                if (!diverse.isEmpty())
                    rotti << QStringLiteral("tabelle diverse da prima della run: ") +
                                 diverse.mid(0, 8).join(QLatin1Char(' '));
            }
            return rotti;
        };
        return op;
    });
}

ORV_SU_OGNI_MOTORE(SceltaSostituitaPrev);

}  // namespace scelta_sostituita_prev
