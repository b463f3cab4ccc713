// The row posting dispatcher: whether a movement row touches stock, the row posting values,
// and the calls to the stock progressives and the costs in their order.

#include "common/contesto.h"
#include "common/valute.h"
#include "movements/campi_mov.h"
#include "movements/posta_riga.h"
#include "movements/salva_movimento.h"
#include "programma/globals.h"

using namespace mov;

// Posts one movement row to stock and costs. The row's quantity, values and unit values go into
// the gd globals below, AggArticoliProg posts them to each warehouse the causal names, and
// AggArticoliCosti then updates the article's cost row. The order matters: the costs need the
// stock change and direction the progressives hand back, and the three Prec globals they fill for
// an initial stock. DatiTestataMov carries the header and causal fields, so one object can serve
// several rows. The cost recordset is opened here and shared by both steps, and all recordsets are
// closed here, also after an error.
double gdQtaMov = 0;
double gdValLireMov = 0;
double gdValEuroMov = 0;
double gdValUnitLireMov = 0;
double gdValUnitEuroMov = 0;
double gdQtaInizPrec = 0;
double gdValInizPrec = 0;
double gdValInizLirePrec = 0;

// Rounds to the same decimals the progressives use for their quantity columns, so a row adds
// exactly what the column can hold: with three decimals 2.3456 is posted as 2.346.
double QtaComeMagazzino(double qta) { return arrot(qta, giNumDecQtaArr); }

// Runs a complete edit of its own on the given recordset. The progressives call it on the movement
// row while their own record, under another key, is still being edited.
void mov::scriviRiga(scDbRs &rs, const QString &chiave, std::initializer_list<std::pair<QString, Variant>> campi)
{
    rs.ModificaRec(chiave);
    for (const auto &c : campi)
        rs.ScriviCampo(chiave, c.first, c.second);
    rs.AggiornaRec(chiave);
}

namespace {
bool gestisceTaglie() { return testoUguale(comune::leggiParam(QStringLiteral("Mag.GesTaglie")).text(), QStringLiteral("S")); }
}  // namespace

// Reads the header and causal fields once, so that posting a row needs no further reads of them.
DatiTestataMov::DatiTestataMov(scDbRs &rs, const QString &chiaveTes)
{
    const auto causale = [&](const char *nome) { return testo(rs, chiaveTes, QStringLiteral("MagCausali.") + QString::fromLatin1(nome)); };
    tipoMov = causale("TipoMov");
    // Null is kept apart from the text, because the dispatcher skips the costs when TipoMov or
    // CarScar is Null.
    tipoMovNullo = rs.LeggiCampoNull(chiaveTes, QStringLiteral("MagCausali.TipoMov")).isNull();
    carScar = causale("CarScar");
    carScarNullo = rs.LeggiCampoNull(chiaveTes, QStringLiteral("MagCausali.CarScar")).isNull();
    segno = causale("Segno");
    // The trimmed text is kept beside the number because the progressives append it to column
    // names: "2" leads to ProgrQta2.
    qualeProgrQta = causale("QualeProgrQta").trimmed();
    qualeProg = UtilLib.ValInt(Variant(qualeProgrQta));
    qualeRiga = UtilLib.ValInt(rs.LeggiCampo(chiaveTes, QStringLiteral("MagCausali.QualeProgrQta")));
    aggMedioCar = uguale(causale("AggMedioCar"), "S");
    aggMedioPon = uguale(causale("AggMedioPon"), "S");
    aggCostoUlt = uguale(causale("AggCostoUlt"), "S");
    const QString prov = causale("Prov");
    const QString dest = causale("Dest");
    // Each of these two flags leads to one AggArticoliProg call, so a causal with M on both sides
    // posts two warehouses.
    provM = uguale(prov, "M");
    destM = uguale(dest, "M");
    forAb = uguale(prov, "F") || uguale(dest, "F");
    // Read so that Null survives: the progressives skip the valuation at cost for Null, for an
    // empty text and for N.
    valorizzScarico = rs.LeggiCampoNull(chiaveTes, QStringLiteral("MagCausali.ValorizzScarico"));
    acqVen = causale("AcqVen");
    ripartSpese = causale("RipartSpese");
    magazzinoProv = testo(rs, chiaveTes, QStringLiteral("MovMagTes.MagazzinoProv"));
    magazzinoDest = testo(rs, chiaveTes, QStringLiteral("MovMagTes.MagazzinoDest"));
    anno = UtilLib.ValInt(rs.LeggiCampo(chiaveTes, QStringLiteral("MovMagTes.Anno")));
    dataReg = rs.LeggiCampo(chiaveTes, QStringLiteral("DataReg"));
    moneta = testo(rs, chiaveTes, QStringLiteral("Moneta"));
    cambio = rs.LeggiCampo(chiaveTes, QStringLiteral("Cambio"));
    importoSpese = UtilLib.ValDbl(rs.LeggiCampo(chiaveTes, QStringLiteral("MovMagTes.ImportoSpese")));
    gruppoCliFor = rs.LeggiCampo(chiaveTes, QStringLiteral("GruppoCliFor"));
    mastroCliFor = rs.LeggiCampo(chiaveTes, QStringLiteral("MastroCliFor"));
    contoCliFor = rs.LeggiCampo(chiaveTes, QStringLiteral("ContoCliFor"));
    gesTaglie = gestisceTaglie();
}

// The currency is looked up at the first call and remembered, since only rows whose unit value
// must be converted need it. The reference points into this object and is valid as long as the
// object is.
const QString &DatiTestataMov::operatoreMoneta()
{
    if (!m_monetaLetta) {
        QString cee;
        LeggiMoneta(moneta, nullptr, nullptr, m_operatore, cee);
        m_monetaLetta = true;
    }
    return m_operatore;
}

// Reads the size parameter at each call. The posting code uses the overload below with the flag
// already held in DatiTestataMov.
LivelliRiga LivelliDaCercare(int numLivelli, const Variant &livello1, const Variant &livello2, bool noLivelli,
                             bool forza)
{
    return LivelliDaCercare(gestisceTaglie(), numLivelli, livello1, livello2, noLivelli, forza);
}

LivelliRiga LivelliDaCercare(bool gesTaglie, int numLivelli, const Variant &livello1, const Variant &livello2,
                             bool noLivelli, bool forza)
{
    // Kept as values, so that a row created after a lookup carries the levels it was looked up under.
    return LivelliArticolo(gesTaglie, numLivelli, livello1, livello2, noLivelli, forza);
}

// For a single row: the header is read again at every call. To post several rows of one movement,
// build DatiTestataMov once and use the other overload.
void AggRigaMovimento(const QString &operazione, bool daApp, scDbRs &rs, const QString &chiaveTes,
                      const QString &chiaveRighe, const QString &tipoRiga, double &baseRipart, QString &modoRipart)
{
    DatiTestataMov dati(rs, chiaveTes);
    AggRigaMovimento(operazione, daApp, rs, chiaveTes, chiaveRighe, tipoRiga, baseRipart, modoRipart, dati);
}

void AggRigaMovimento(const QString &operazione, bool daApp, scDbRs &rs, const QString &chiaveTes,
                      const QString &chiaveRighe, const QString &tipoRiga, double &baseRipart, QString &modoRipart,
                      DatiTestataMov &dati)
{
    // Only a stock article is posted; an article whose stock flag was never set (Null) is not
    // known to be anything else, and its row is posted like a stock article's.
    const Variant artMag = rs.LeggiCampoNull(chiaveRighe, QStringLiteral("Articoli.ArtMag"));
    if (!artMag.isNull() && !uguale(artMag.text(), "S"))
        return;
    const QString &tipoMov = dati.tipoMov;
    // These two movement types leave stock and costs alone; the return comes before the globals
    // are set or a recordset is opened.
    if (uguale(tipoMov, "O") || uguale(tipoMov, "D"))
        return;
    const bool dett = uguale(tipoRiga, "D");
    // An article with a first level group is not posted from its detail row, only from rows of
    // another type.
    if (dett && !UtilLib.ValVuoto(rs.LeggiCampo(chiaveRighe, QStringLiteral("Articoli.LivGruppo1"))))
        return;
    const QString tab = daApp ? (dett ? QStringLiteral("MovMagDettApp") : QStringLiteral("MovMagLivApp"))
                              : (dett ? QStringLiteral("MovMagDett") : QStringLiteral("MovMagLiv"));
    const auto campo = [&](const char *nome) { return tab + QLatin1Char('.') + QString::fromLatin1(nome); };

    gdQtaMov = QtaComeMagazzino(UtilLib.ValDbl(rs.LeggiCampo(chiaveRighe, campo("QtaAggMag"))));
    gdValLireMov = numero(rs, chiaveRighe, campo("ValLire"));
    gdValEuroMov = numero(rs, chiaveRighe, campo("ValEuro"));
    const double qta = UtilLib.ValDbl(rs.LeggiCampo(chiaveRighe, campo("Qta")));
    const double qtaMag = UtilLib.ValDbl(rs.LeggiCampo(chiaveRighe, campo("QtaAggMag")));
    // When the stock quantity differs from the row's quantity, ValUnitario is not per stock unit,
    // so the unit value is worked out again: Qta 2, QtaAggMag 24 and ValEuro 48 give 2.00. The
    // test on the rounded quantity also keeps a zero out of the division.
    if (gdQtaMov != 0 && qta != qtaMag) {
        gdValUnitLireMov = arrot(gdValLireMov / gdQtaMov, giNumDecGestLire);
        gdValUnitEuroMov = arrot(gdValEuroMov / gdQtaMov, giNumDecGestEuro);
    } else {
        const QString &operatore = dati.operatoreMoneta();
        Variant lire, euro;
        ConvValuta(rs.LeggiCampo(chiaveRighe, campo("ValUnitario")), dati.cambio, operatore, Variant(dati.moneta), &lire, &euro, nullptr, true, true, true, Variant(giNumDecGestLire),
                   Variant(giNumDecGestEuro), Variant::missing(), false, false, QStringLiteral("E"),
                   QStringLiteral("E"), false);
        gdValUnitLireMov = UtilLib.ValDbl(lire);
        gdValUnitEuroMov = UtilLib.ValDbl(euro);
    }

    const int numLiv = UtilLib.ValInt(rs.LeggiCampo(chiaveRighe, QStringLiteral("Articoli.FlagLivLis")));
    const LivelliRiga livelli =
        dett ? LivelliDaCercare(dati.gesTaglie, numLiv, Variant::missing(), Variant::missing(), true, false)
             : LivelliDaCercare(dati.gesTaglie, numLiv, rs.LeggiCampo(chiaveRighe, campo("Livello1")),
                                rs.LeggiCampo(chiaveRighe, campo("Livello2")), false, false);
    // One text for every row, the key's values bound (see the progressives).
    static const QString sqlCosti = QStringLiteral("Select * from ArticoliCosti Where Anno = ? And Articolo = ?"
                                                   " And Livello1 = ? And Livello2 = ?");
    const ParametriSql chiaveCostiPar{UtilLib.SqlPar(Variant(dati.anno), 2),
                                      UtilLib.SqlPar(rs.LeggiCampo(chiaveRighe, campo("Articolo")), 8),
                                      UtilLib.SqlPar(Variant(livelli.livello1), 8),
                                      UtilLib.SqlPar(Variant(livelli.livello2), 8)};

    // An empty key means the recordset was not opened, and chiudi passes over it.
    QString chiaveCosti, chiaveProv, chiaveDest;
    const auto chiudi = [&] {
        ErroriIgnorati err;
        for (const QString *k : {&chiaveProv, &chiaveDest, &chiaveCosti})
            if (!k->isEmpty())
                err([&] { rs.ChiudiRs(*k); });
    };
    try {
        // Opened before the progressives, which read the average and last cost from it to value
        // goods; AggArticoliCosti later writes to the same record.
        chiaveCosti = rs.ApriRsPar(DbConn, gsNomeConn, QString(), sqlCosti, chiaveCostiPar, TipoRs::Modificabile);
        double variazione = 0;
        int direzione = 0;
        if (dati.provM)
            AggArticoliProg(dati.magazzinoProv, false, operazione, rs, dati, chiaveRighe, tipoRiga, tab, chiaveProv,
                            chiaveCosti, variazione, direzione);
        // With a warehouse on both sides the second call is inverted: an S causal for 5 pieces
        // adds 5 to the source's QtaScarico and 5 to the destination's QtaCarico.
        if (dati.destM)
            AggArticoliProg(dati.magazzinoDest, dati.provM, operazione, rs, dati, chiaveRighe, tipoRiga, tab, chiaveDest,
                            chiaveCosti, variazione, direzione);

        if (!dati.carScarNullo && !dati.tipoMovNullo && !uguale(dati.carScar, "N") && !uguale(tipoMov, "I")
            && (!uguale(tipoMov, "V") || dati.qualeRiga == 0)) {
            // A base of -1 becomes zero with no mode, and QuotaSpese returns 0 for a zero total.
            // Both are references, so the caller keeps the new values for its next row.
            if (baseRipart == -1) {
                baseRipart = 0;
                modoRipart.clear();
            }
            AggArticoliCosti(operazione, rs, chiaveTes, dati, chiaveRighe, tipoRiga, tab, chiaveCosti, variazione, direzione,
                             baseRipart, modoRipart);
        }
    } catch (const VbError &e) {
        chiudi();
        // Two users creating the same progressive or cost row at once: the second insert is a
        // conflict like a row changed by another user, and is retried as one.
        if (UtilLib.NumErrore(e.numero()) == ErrNum::DuplicateKey)
            throw VbError(ErrNum::RowChanged, e.descrizione(), e.origine());
        throw;
    }
    chiudi();
}
