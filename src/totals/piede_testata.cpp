// First steps of a footer run: the parameters of the run, the document header with the masters
// it refers to, and the stamp-duty parameters.
#include "common/sconti.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/menu/menu_client.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/transazioni.h"
#include "totals/piede_corsa.h"

using namespace piede;

namespace {

QString param(const char *chiave)
{
    // The empty text is passed as the default value for the parameter.
    return menuClient().LeggiParam(QString::fromLatin1(chiave), Variant(QString())).text();
}

QString personale(const char *sezione, const char *chiave)
{
    return LeggiPersonal(QString::fromLatin1(sezione), QString::fromLatin1(chiave), Variant(QString())).text();
}

// The cap of an empty step of the bank-receipt scale: every amount falls within it.
const Variant kScaglioneMassimo = Variant(99999999999999.0);

}  // namespace

QString scCalcPiedeFat::PrepSqlTesta() const
{
    const QString &t = osTabTesta;
    // The header tables do not share the same columns, and naming one the table lacks would make
    // the whole statement fail. The list is therefore built from the table at hand.
    const bool fattura = testoUguale(t, QStringLiteral("FatTest"));
    const bool ddt = testoUguale(t, QStringLiteral("DdtTest"));
    const bool ordAcq = testoUguale(t, QStringLiteral("OrdAcqTes"));
    const auto c = [&](const char *col) { return t + QLatin1Char('.') + QString::fromLatin1(col); };

    QStringList col;
    col << c("Acconto");
    // Asked of the database itself, as the presence of this column is not tied to one of the three
    // table names.
    if (EsisteCampo(t, QStringLiteral("ScoPagSuDett")).truthy())
        col << c("ScoPagSuDett");
    if (fattura)
        col << c("Abbuono") << c("Bolli");
    col << c("DataRif");
    if (ordAcq)
        col << c("GruppoFor") << c("MastroFor") << c("ContoFor");
    else
        col << c("GruppoCli") << c("MastroCli") << c("ContoCli") << c("PercRitAcc");
    // LetturaSpese reads this weight for charges valued by weight.
    if (fattura || ddt)
        col << c("Peso");
    col << c("Moneta") << c("Pagamento") << c("PrezziIvati") << c("ScontoPag")
        << QStringLiteral("FattDocumenti.RegimeMargine") << QStringLiteral("FattDocumenti.Segno")
        << QStringLiteral("FattDocumenti.FattDocumento") << QStringLiteral("Monete.NumDec")
        << QStringLiteral("PagTipi.TipoEffetto") << QStringLiteral("PagTipi.AddBolli")
        << QStringLiteral("Pagamenti.NumScad") << QStringLiteral("TabIva.TipoIva") << QStringLiteral("Stati.Cee")
        << QStringLiteral("Stati.Iso");

    // The account used for the join follows osTipoGest, whereas the account columns selected above
    // follow the table name.
    const bool fornitore = testoUguale(osTipoGest, QStringLiteral("A"));
    const QString g = fornitore ? c("GruppoFor") : c("GruppoCli");
    const QString m = fornitore ? c("MastroFor") : c("MastroCli");
    const QString k = fornitore ? c("ContoFor") : c("ContoCli");
    // Every master is left joined, so a missing currency, payment or account does not hide the
    // header, and an empty result means that the header itself was not found. PagTipi is reached
    // through Pagamenti and Stati through PianoConti, so those joins must keep their order.
    return QStringLiteral("SELECT ") + col.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + t +
           QStringLiteral(" LEFT JOIN Monete ON ") + c("Moneta") + QStringLiteral(" = Monete.Moneta") +
           QStringLiteral(" LEFT JOIN FattDocumenti ON ") + c("FattDocumento") +
           QStringLiteral(" = FattDocumenti.FattDocumento") + QStringLiteral(" LEFT JOIN Pagamenti ON ") +
           c("Pagamento") + QStringLiteral(" = Pagamenti.Pagamento") +
           QStringLiteral(" LEFT JOIN PagTipi ON Pagamenti.PagTipo = PagTipi.PagTipo") +
           QStringLiteral(" LEFT JOIN TabIva ON ") + c("Iva") + QStringLiteral(" = TabIva.Iva") +
           QStringLiteral(" LEFT JOIN PianoConti ON ") + g + QStringLiteral(" = PianoConti.Gruppo AND ") + m +
           QStringLiteral(" = PianoConti.Mastro AND ") + k + QStringLiteral(" = PianoConti.Conto") +
           QStringLiteral(" LEFT JOIN Stati ON PianoConti.Stato = Stati.Stato") + QStringLiteral(" WHERE ") +
           c("NumRif") + QStringLiteral(" = ") + UtilLib.SqlVal(Variant(mlNumRif), 3) + QStringLiteral(" AND ") +
           c("Anno") + QStringLiteral(" = ") + UtilLib.SqlVal(Variant(miAnno), 2);
}

// Returns false, with an error added, when the header does not exist; the parameters read first
// are set even then. On success msRsTesta is left open, because LetturaSpese still takes the
// weight from it.
bool scCalcPiedeFat::LetturaTestata(Corsa &c)
{
    mbGesTaglie = e(param("Mag.GesTaglie"), "S");
    // Group, master and account are joined without a separator, the same form LetturaSpese gives
    // to the accounts of charges.
    c.sContoVen = param("CauCon.GruppoVen") + param("CauCon.MastroVen") + param("CauCon.ContoVen");
    // Upper-casing lets a setting written as a small s count as yes.
    c.bGestVuotiCauz = personale("Fatture", "GestVuotiCauz").toUpper() == QLatin1String("S");
    obCassaPrevNoImpon = personale("Tutti", "CassaPrevNoImpon").toUpper() == QLatin1String("S");

    msRsTesta = moRs->ApriRs(DbConn, gsNomeConn, QString(), PrepSqlTesta(), Variant(false),
                             Variant(int32_t(TipoRs::SolaLettura)));
    if (moRs->RsVuoto(msRsTesta)) {
        AggErrore(0, QStringLiteral("Non è stata trovata la testata del doc. ") + QString::number(mlNumRif) +
                         QLatin1Char(' ') + QString::number(miAnno));
        return false;
    }
    const auto campo = [&](const QString &nome) { return moRs->LeggiCampo(msRsTesta, nome); };
    const auto campoT = [&](const char *nome) { return campo(osTabTesta + QLatin1Char('.') + QString::fromLatin1(nome)); };

    mbScoPagSuDett = e(campoT("ScoPagSuDett"), "S");
    msRegimeMargine = campo(QStringLiteral("FattDocumenti.RegimeMargine")).text();
    c.sPrezziIvati = campoT("PrezziIvati").text();
    // Anything other than S, an empty field included, becomes N, so later steps meet just two
    // values.
    if (!e(c.sPrezziIvati, "S"))
        c.sPrezziIvati = QStringLiteral("N");
    // The decimals of the document's currency, to which the later steps round their amounts.
    c.iNumDec = campo(QStringLiteral("Monete.NumDec")).toInteger();
    c.sMoneta = campoT("Moneta").text();
    c.sTipoEffetto = campo(QStringLiteral("PagTipi.TipoEffetto")).text();
    odAbbuono = Currency::fromDouble(moRs->LeggiCampo(msRsTesta, osTabTesta + QStringLiteral(".Abbuono"),
                                                      Variant(int16_t(5))).toDouble());
    odAcconto = Currency::fromDouble(moRs->LeggiCampo(msRsTesta, osTabTesta + QStringLiteral(".Acconto"),
                                                      Variant(int16_t(5))).toDouble());
    osScontoPag = campoT("ScontoPag").text().trimmed();
    // The discount is kept as text and as a number. An empty text gives zero, and LetturaSpese
    // then treats no charge as subject to the discount.
    odScontoPag = osScontoPag.isEmpty() ? Currency{} : Currency::fromDouble(CalcSconto(osScontoPag, nullptr, 0, 6));
    // Stays false until LetturaBolli finds its table filled or a stamp row among the charges sets
    // it.
    c.bBolliLetti = false;
    return true;
}

void scCalcPiedeFat::LetturaBolli(Corsa &c)
{
    // Stamp parameters exist only for lira and euro. With another currency the method leaves at
    // once and the stamp fields of c remain as they were.
    const bool lira = testoUguale(c.sMoneta, gsCodLira);
    if (!lira && !testoUguale(c.sMoneta, gsCodEuro))
        return;
    // There is no WHERE clause and no loop: the values come from the record the set opens on.
    msRsBolli = moRs->ApriRs(DbConn, gsNomeConn, QString(),
                             QStringLiteral("Select TaBolli.* , Tabiva.*") +
                                 QStringLiteral(" FROM TaBolli left join Tabiva on TaBolli.CodEseBollo = TabIva.Iva"),
                             Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    if (moRs->RsVuoto(msRsBolli))
        return;
    const auto campo = [&](const QString &nome) { return moRs->LeggiCampo(msRsBolli, QStringLiteral("TaBolli.") + nome); };
    const auto numero = [&](const QString &nome) { return Currency::fromDouble(UtilLib.ValDbl(campo(nome))); };
    // Set only after the table proved not empty, so the flag vouches for the fields filled below.
    c.bBolliLetti = true;
    c.sIvaEseBollo = campo(QStringLiteral("CodEseBollo")).text();
    osGruppoBol = campo(QStringLiteral("GruppoBol")).text();
    osMastroBol = campo(QStringLiteral("MastroBol")).text();
    osContoBol = campo(QStringLiteral("ContoBol")).text();
    c.sContoBollo = osGruppoBol + osMastroBol + osContoBol;
    c.cPercBolloTratte = numero(QStringLiteral("PercBolloTratte"));
    // Amounts have a separate column for lira, named with this suffix: MaxNoBollo for euro,
    // MaxNoBolloLire for lira. The percentage above has no such twin.
    const QString lire = lira ? QStringLiteral("Lire") : QString();
    c.cMaxNoBollo = numero(QStringLiteral("MaxNoBollo") + lire);
    c.cBolloEsente = numero(QStringLiteral("BolloEsente") + lire);
    c.cArrotondBollo = numero(QStringLiteral("Arrotond") + lire);
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i);
        // For i = 1 in lira the names are Sca1BolRBLire for the cap and Bollo1RBLire for the duty.
        // Cap and duty of a step share an index from 1 to 5, so both arrays need at least six
        // places.
        const Variant sca = UtilLib.Minimo({campo(QStringLiteral("Sca") + n + QStringLiteral("BolRB") + lire), kScaglioneMassimo});
        c.acScaglioneRB[size_t(i)] = Currency::fromDouble(UtilLib.ValDbl(sca));
        c.acBolloRB[size_t(i)] = numero(QStringLiteral("Bollo") + n + QStringLiteral("RB") + lire);
    }
}
