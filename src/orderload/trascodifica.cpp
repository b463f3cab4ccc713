/*
 * Translates codes found in order files into the company's own, through the TabTrascod table, and
 * finds or works out the account of a customer in PianoConti. ImpostazioniCarOrd::Leggi gathers
 * the settings first, and CercaCliFor takes them as a parameter. Single lookups go through
 * PrimaRiga, which opens a read-only recordset, copies the wanted columns of the first row and
 * closes it before returning.
 */
#include "orderload/trascodifica.h"

#include "common/conti.h"
#include "orderload/campi_riga.h"
#include "platform/db/dbrs.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/parametri_azienda.h"

// "PianoConti;Iva" becomes ";PianoConti;Iva;". An empty list must stay empty, because
// TabellaTradotta reads it as "every table"; a lone ";" would mean no table at all.
QString IncorniciaListaTrascod(const QString &lista)
{
    if (lista.isEmpty())
        return lista;
    QString r = lista;
    if (!r.startsWith(QLatin1Char(';')))
        r.prepend(QLatin1Char(';'));
    if (!r.endsWith(QLatin1Char(';')))
        r.append(QLatin1Char(';'));
    return r;
}

// Compares whole entries, not parts of the text, so "Iva" is not found in ";CodIva;". Spaces
// around an entry are ignored.
bool TabellaTradotta(const QString &listaIncorniciata, const QString &tabella)
{
    if (listaIncorniciata.isEmpty())
        return true;
    const QStringList voci = listaIncorniciata.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &v : voci)
        if (testoUguale(v.trimmed(), tabella))
            return true;
    return false;
}

namespace {

// Without a row each column gets an empty text, so valori has one entry per requested column and
// can be indexed either way. The values are read before ChiudiRs, while the recordset is still
// open.
RigaLetta LeggiPrima(scDbRs &rs, const QString &k, const QStringList &colonne)
{
    RigaLetta r;
    r.trovata = !rs.RsVuoto(k);
    for (const QString &c : colonne)
        r.valori.push_back(r.trovata ? rs.LeggiCampo(k, c) : Variant(QString()));
    rs.ChiudiRs(k);
    return r;
}

}  // namespace

// The recordset stays open in the caller's rs under the returned key, and the caller must close
// it. The values go to the "?" marks in list order.
QString ApriLettura(scDbRs &rs, const QString &nomeConn, const QString &sql, const QStringList &valori)
{
    // Bound, so that the text is the same for every code and prepared once. An empty code is
    // Null, as its literal would be: it matches nothing, not the rows of an empty column.
    ParametriSql parametri;
    parametri.reserve(size_t(valori.size()));
    for (const QString &v : valori)
        parametri.push_back(UtilLib.SqlPar(Variant(v), 8));
    return rs.ApriRsPar(DbConn, nomeConn, QString(), sql, parametri, int32_t(TipoRs::SolaLettura));
}

RigaLetta PrimaRiga(const QString &nomeConn, const QString &sql, const QStringList &colonne)
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, nomeConn, QString(), sql, false, int32_t(TipoRs::SolaLettura));
    return LeggiPrima(rs, k, colonne);
}

RigaLetta PrimaRiga(const QString &nomeConn, const QString &sql, const QStringList &valori,
                    const QStringList &colonne)
{
    scDbRs rs;
    const QString k = ApriLettura(rs, nomeConn, sql, valori);
    return LeggiPrima(rs, k, colonne);
}

ImpostazioniCarOrd ImpostazioniCarOrd::Leggi()
{
    ImpostazioniCarOrd i;
    auto p = [](const char *sezione, const char *chiave, const char *predefinito) {
        return LeggiPersonal(QLatin1String(sezione), QLatin1String(chiave), Variant(QString::fromLatin1(predefinito)))
            .text();
    };
    i.TabTrascod = IncorniciaListaTrascod(p("tutti", "TabTrascod", ""));
    i.OrdRIc = p("Ordini", "CarOrdOrdRIc", "A");
    i.GruppoDef = p("Ordini", "CarOrdGruppoDef", "03");
    i.MastroDef = DividiMastri(p("Ordini", "CarOrdMastroDef", "01"));
    i.ContoDesSin = p("Ordini", "CarOrdContoDesSin", "D");
    i.ContoKeyBase = p("Ordini", "CarOrdContoKeyBase", "");
    i.CodIvaDef = p("Articoli", "CodIvaDef", "");
    return i;
}

QStringList ImpostazioniCarOrd::DividiMastri(const QString &testo)
{
    QString t = testo;
    // An empty setting becomes ",", so DividiTesto is never handed an empty text.
    if (!t.endsWith(QLatin1Char(',')))
        t += QLatin1Char(',');
    QStringList parti;
    UtilLib.DividiTesto(t, QStringLiteral(","), parti);
    parti.removeFirst();
    return parti;
}

Variant CercaCodTrasc(const QString &nomeConn, const QString &tabella, const QString &codice)
{
    // Only trailing spaces are dropped, and only for the search: "AB  " is looked up as "AB", but
    // comes back as "AB  " when no row is found.
    QString senzaCoda = codice;
    while (senzaCoda.endsWith(QLatin1Char(' ')))
        senzaCoda.chop(1);
    const RigaLetta r = PrimaRiga(nomeConn,
                                  QStringLiteral("SELECT CodInt1 FROM TabTrascod WHERE TabTrascod.CodExt = ") +
                                      UtilLib.SqlVal(Variant(senzaCoda), 8) +
                                      QStringLiteral(" AND TabTrascod.Tabella = ") + UtilLib.SqlVal(Variant(tabella), 8),
                                  {QStringLiteral("CodInt1")});
    return r.trovata ? r.valori[0] : Variant(codice);
}

// Tries the account carrying this external code (-1), then the TabTrascod translation (1), then an
// account number worked out from the settings (1). On -2 no number was left and the three
// references hold leftovers, so the result must be tested before they are used.
int16_t CercaCliFor(const QString &nomeConn, const ImpostazioniCarOrd &imp, const QString &codiceEsterno,
                    QString &gruppo, QString &mastro, QString &conto)
{
    QString codice = codiceEsterno;
    while (codice.endsWith(QLatin1Char(' ')))
        codice.chop(1);
    auto lit = [](const QString &t) { return UtilLib.SqlVal(Variant(t), 8); };
    const RigaLetta esistente =
        PrimaRiga(nomeConn,
                  QStringLiteral("SELECT Gruppo, Mastro, Conto, Tipo FROM PianoConti WHERE PianoConti.CodTrascodifica = ") +
                      lit(codice),
                  {QStringLiteral("Gruppo"), QStringLiteral("Mastro"), QStringLiteral("Conto")});
    if (esistente.trovata) {
        gruppo = esistente.testo(0);
        mastro = esistente.testo(1);
        conto = esistente.testo(2);
        return -1;
    }
    if (TabellaTradotta(imp.TabTrascod, QStringLiteral("PianoConti"))) {
        const RigaLetta t = PrimaRiga(nomeConn,
                                      QStringLiteral("SELECT CodInt1, CodInt2, CodInt3 FROM TabTrascod WHERE "
                                                     "TabTrascod.CodExt = ") +
                                          lit(codice) + QStringLiteral(" AND TabTrascod.Tabella = ") +
                                          lit(QStringLiteral("PianoConti")),
                                      {QStringLiteral("CodInt1"), QStringLiteral("CodInt2"), QStringLiteral("CodInt3")});
        if (t.trovata) {
            gruppo = t.testo(0);
            mastro = t.testo(1);
            conto = t.testo(2);
            return 1;
        }
    }
    gruppo = imp.GruppoDef;
    // "0012345" gives "0012" with "S" and "2345" otherwise; a code shorter than four characters is
    // used whole.
    const QString base = testoUguale(imp.ContoDesSin, QStringLiteral("S")) ? codice.left(4) : codice.right(4);
    conto = base;
    auto esiste = [&](const QString &m, const QString &c) {
        return PrimaRiga(nomeConn,
                         QStringLiteral("SELECT Tipo FROM PianoConti WHERE PianoConti.Gruppo = ") + lit(gruppo) +
                             QStringLiteral(" AND PianoConti.Mastro = ") + lit(m) +
                             QStringLiteral(" AND PianoConti.Conto = ") + lit(c),
                         {QStringLiteral("Tipo")})
            .trovata;
    };
    for (const QString &m : imp.MastroDef) {
        if (m.isEmpty())
            continue;
        mastro = m;
        QString g, l, candidato;
        // The account part of the formatted code, not the raw base, is both tested and returned.
        // With MastroDef "01,02" the same base is tried under 01 first, then under 02, and the
        // first free one wins.
        DividiCodice(UtilLib.FormattaVal(Variant(gruppo + m + base), QStringLiteral("Conto")), g, l, candidato);
        if (!esiste(m, candidato)) {
            conto = candidato;
            return 1;
        }
    }
    mastro = imp.MastroDef.isEmpty() ? QString() : imp.MastroDef.first();
    QString prefisso = imp.ContoKeyBase;
    // An account has four characters here, so a longer prefix would leave a negative width for the
    // number below.
    if (prefisso.size() > 4)
        sollevaErrore(ErrNum::InvalidProcedureCall, QStringLiteral("CercaCliFor"));
    for (;;) {
        const int n = UtilLib.ValInt(Variant(ProxConto(gruppo, mastro, 0, prefisso)));
        // With prefix "A" and 41 as the last number, "42" is padded to three digits and gives
        // "A042". After 999 the number 1000 makes five characters, so the prefix has to change.
        const QString numero = QString::number(n + 1).rightJustified(4 - prefisso.size(), QLatin1Char('0'));
        if (prefisso.size() + numero.size() <= 4) {
            conto = prefisso + numero;
            return 1;
        }
        if (prefisso.isEmpty()) {
            prefisso = QStringLiteral("A");
            continue;
        }
        // Only the last character moves, with no carry: "BA" goes on to "BB" and stops after "BZ".
        // This bounds the loop, since each pass returns or moves the prefix forward.
        const QChar c = prefisso.back().toUpper();
        if (c.unicode() >= u'Z') {
            msgCom(QStringLiteral("Impossibile creare codice nel Pianoconti per ") + TestoPerMessaggio(codice), QStringLiteral("&Ok"),
                   Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600, Variant::missing(), 1,
                   Variant::missing(), false);
            return -2;
        }
        prefisso.back() = QChar(c.unicode() + 1);
    }
}
