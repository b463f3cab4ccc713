// Manual runs over lines measured in length, area or volume ("Vendite"/"QtaDaDimen" on): order 1
// fulfilled in part (6 of 10), order 3 whole, their dimensions as the order left them, Null
// ones included. A whole line keeps its packages and note; a part gets its package count from
// the dimensions (none when one is missing) and a note that shows a missing dimension as
// nothing. The same run interrupted at its writes and recovered through the sales recovery
// window ends as the uninterrupted one.
#include "recovery/recupero_da_finestra.h"
#include "run_interrotto.h"

namespace {
namespace run_dimensioni_test {

using run_interrotto::ApriAiuto;
using run_interrotto::Chiudi;

// A unit of the case's kind and the dimensions of both order lines ("NULL" for a missing one);
// what the part of order 1 must get: its packages and its note.
struct CasoDim {
    const char *nome;
    const char *um;
    const char *lista;    // the personal setting whose unit list holds the unit
    const char *modello;  // the note template of the kind, "" for none
    const char *l, *w, *h;
    int colliParte;
    const char *notaParte;
};

const CasoDim kCasi[] = {
    {"lunghezza mancante", "M", "QtaDaDimUML", "", "NULL", "NULL", "NULL", 0, "0 x "},
    {"larghezza mancante con modello", "MQ", "QtaDaDimUMQ", "§Colli§ pz §Lun§ x §Lar§ §UM§", "2000", "NULL", "NULL", 0,
     "0 pz 2000 x  MQ"},
    {"larghezza mancante di un volume", "MC", "QtaDaDimUMC", "", "2000", "NULL", "500", 0, "0 x 2000 x  x 500"},
    {"lunghezza data", "M", "QtaDaDimUML", "", "2000", "NULL", "NULL", 3, "3 x 2000"},
};

// The settings of a run that takes packages and notes from the dimensions, for the case's kind.
void Impostazioni(MenuFinto &menu, const CasoDim &c)
{
    menu.impostaPersonale(QStringLiteral("Vendite"), QStringLiteral("QtaDaDimen"), QStringLiteral("S"));
    menu.impostaPersonale(QStringLiteral("Vendite"), QLatin1String(c.lista), QLatin1String(c.um));
    const QString chiave = QStringLiteral("NotaDimensioni") + QLatin1String(c.lista).right(3);
    menu.impostaPersonale(QStringLiteral("Vendite"), chiave, QString::fromUtf8(c.modello));
}

// Orders 1 and 3 of the whole-run company in the case's unit, with its dimensions and their own
// packages and notes.
void Azienda(const QString &conn, const CasoDim &c)
{
    run_completo::Anagrafiche(conn);
    const QString prima = gsNomeConn;
    gsNomeConn = conn;
    run_completo::Azienda(conn);
    gsNomeConn = prima;
    for (int num : {1, 3})
        DbConn.EseguiSql(conn, QStringLiteral("UPDATE OrdVenDett SET UM = '%1', Colli = %2, NotaSotto = 'Nota %3', "
                                              "Lunghezza = %4, Larghezza = %5, Altezza = %6 WHERE NumRif = %3")
                                   .arg(QLatin1String(c.um))
                                   .arg(num == 1 ? 2 : 1)
                                   .arg(num)
                                   .arg(QLatin1String(c.l), QLatin1String(c.w), QLatin1String(c.h)));
}

// The user's choice among orders 1 and 3: 6 of order 1's 10 pieces, order 3 whole.
void Selezione(const QString &conn, const QList<int> &ordini)
{
    run_completo::SelezioneManuale(conn, "mario", ordini);
    DbConn.EseguiSql(conn, QStringLiteral("UPDATE OrdVenEvaDett SET QtaDaEva = 6, ASaldo = 'N' WHERE NumRif = 1"));
}

int LanciaDimensioni()
{
    return run_completo::Lancia("BV", true)->miNumErrori;
}

// What the uninterrupted run makes.
QStringList Differenze(const QString &conn, const CasoDim &c)
{
    QStringList rotti = TabelleCoordinamentoNonVuote(conn);
    Confronta(rotti, "righe",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM DdtDett WHERE TipoRiga = 'A' ORDER BY NumRifProv"),
                                  {"NumRifProv", "Qta", "Colli", "NotaSotto"}),
              {QStringLiteral("1|6|%1|%2").arg(c.colliParte).arg(QString::fromUtf8(c.notaParte)),
               QStringLiteral("3|1|1|Nota 3")});
    Confronta(rotti, "righe d'ordine",
              run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenDett ORDER BY NumRif"),
                                  {"NumRif", "QtaEvasa", "StatoRiga"}),
              {QStringLiteral("1|6|P"), QStringLiteral("2|0|"), QStringLiteral("3|1|E")});
    Confronta(rotti, "ordini", run_completo::Righe(conn, QStringLiteral("SELECT * FROM OrdVenTest ORDER BY NumRif"), {"NumRif", "Stato"}),
              {QStringLiteral("1|P"), QStringLiteral("2|"), QStringLiteral("3|E")});
    rotti << ImpegniDiversiDaRiferimento(conn, 2024, giNumDecLire, giNumDecEuro);
    return rotti;
}

// The sales recovery window, every listed row in turn; then, when it finished everything, the
// run started again on the chosen orders it had not reached (nothing of them fulfilled).
void Recupera(const QString &conn)
{
    goRsLock.reset();
    const QStringList rimaste = RecuperaDaFinestra(Famiglia::Vendite);
    goRsLock.reset();
    if (!rimaste.isEmpty())
        return;
    QList<int> da;
    for (const QString &n : RigheQuery(conn, QStringLiteral("SELECT t.NumRif FROM OrdVenTest t WHERE t.NumRif IN (1, 3) AND "
                                                            "NOT EXISTS (SELECT 1 FROM OrdVenDett d WHERE d.Anno = t.Anno AND "
                                                            "d.NumRif = t.NumRif AND d.QtaEvasa <> 0) ORDER BY t.NumRif")))
        da << n.toInt();
    if (da.isEmpty())
        return;
    Selezione(conn, da);
    LanciaDimensioni();
    goRsLock.reset();
}

class RunDimensioni : public run_interrotto::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped())
            return;
        gbArrUnitIntermedio = false;
    }
    // A fresh company database for the next case.
    void nuovaDitta()
    {
        db = std::make_unique<DatabaseProva>(GetParam());
        nome = gsNomeConn = db->apri();
    }
};

TEST_P(RunDimensioni, PackagesAndNotesFromDimensionsNullOnesIncluded)
{
    for (const CasoDim &c : kCasi) {
        SCOPED_TRACE(c.nome);
        if (&c != kCasi)
            nuovaDitta();
        Impostazioni(menu, c);
        Azienda(nome, c);
        Selezione(nome, {1, 3});
        ApriAiuto(nome);
        EXPECT_EQ(LanciaDimensioni(), 0) << messaggi.tuttiITesti().join(QLatin1Char('\n')).toStdString();
        Chiudi();
        EXPECT_EQ(Differenze(nome, c).join(QLatin1Char('\n')).toStdString(), "");
        messaggi.azzera();
    }
}

TEST_P(RunDimensioni, NullDimensionsInterruptedThenRecoveredThroughTheWindow)
{
    const CasoDim &c = kCasi[0];
    Impostazioni(menu, c);
    provaOgniScrittura([&c] {
        OperazioneInterrompibile op;
        op.nome = "evasione manuale con dimensioni mancanti";
        op.fixture = [&c](const QString &conn) {
            Azienda(conn, c);
            Selezione(conn, {1, 3});
        };
        op.esegui = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            LanciaDimensioni();
        };
        op.recupera = [](const QString &conn, const QString &) {
            ApriAiuto(conn);
            Recupera(conn);
        };
        op.pulisci = [] { Chiudi(); };
        op.invarianti = [&c](const QString &conn, const QString &) { return Differenze(conn, c); };
        return op;
    });
}

ORV_SU_OGNI_MOTORE(RunDimensioni);

}  // namespace run_dimensioni_test
}  // namespace
