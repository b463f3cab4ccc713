/*
 * Holds the fixed layout of each record type as constant tables and answers lookups on them.
 * TipoRecordDa turns a record's identifying letter into a type, Tracciato turns the type into its
 * table name and field list, and ColonnaScrittaDalRecord searches that list, plus a short one of
 * its own, for a column name. Position carries the meaning: field n sits at index n - 1, and the
 * field numbers named in the header count on it. The tables are never changed, so a reference from
 * Tracciato stays valid for the whole run.
 */
#include "orderload/tracciato_ordini.h"

#include "platform/variant.h"

#include <initializer_list>
#include <iterator>

namespace {

// CampoT::Nota is 42 and so means campiTestata[41]; a row inserted in the middle shifts all the
// later fields, and the CampoT numbers after it must move too. Rows with an empty column name (5,
// 90 and 91) have to stay, because they hold the place of a field in the record. The type decides
// what an empty text becomes: PercProvv1 (39) has a Null reading, Cambio (26) has none.
constexpr DefCampoOrd campiTestata[] = {
    {"DataRif", TipoCampoOrd::Data},  // 1
    {"Fattdocumento", TipoCampoOrd::Codice},  // 2
    {"NumDoc", TipoCampoOrd::Lungo},  // 3
    {"DataDoc", TipoCampoOrd::Data},  // 4
    {"", TipoCampoOrd::Testo},  // 5
    {"GruppoCli", TipoCampoOrd::Codice},  // 6
    {"MastroCli", TipoCampoOrd::Codice},  // 7
    {"ContoCli", TipoCampoOrd::Codice},  // 8
    {"Tipo", TipoCampoOrd::Codice},  // 9
    {"RagSocCli", TipoCampoOrd::Testo},  // 10
    {"RagSocCli2", TipoCampoOrd::Testo},  // 11
    {"Indirizzo", TipoCampoOrd::Testo},  // 12
    {"Localita", TipoCampoOrd::Testo},  // 13
    {"Telefono", TipoCampoOrd::Testo},  // 14
    {"PartIva", TipoCampoOrd::Testo},  // 15
    {"RifCli", TipoCampoOrd::Testo},  // 16
    {"Descrizione", TipoCampoOrd::Testo},  // 17
    {"DataCons", TipoCampoOrd::Data},  // 18
    {"ConsTotale", TipoCampoOrd::Testo},  // 19
    {"OrdAperto", TipoCampoOrd::Testo},  // 20
    {"Iva", TipoCampoOrd::Codice},  // 21
    {"IvaSosp", TipoCampoOrd::Testo},  // 22
    {"Listino", TipoCampoOrd::Codice},  // 23
    {"PrezziIvati", TipoCampoOrd::Testo},  // 24
    {"Moneta", TipoCampoOrd::Codice},  // 25
    {"Cambio", TipoCampoOrd::Numero},  // 26
    {"Pagamento", TipoCampoOrd::Codice},  // 27
    {"PrezzoOrd", TipoCampoOrd::Testo},  // 28
    {"RagOrd", TipoCampoOrd::Testo},  // 29
    {"Banca", TipoCampoOrd::Codice},  // 30
    {"ScontoCli", TipoCampoOrd::Testo},  // 31
    {"ScontoPag", TipoCampoOrd::Testo},  // 32
    {"MagazzProv", TipoCampoOrd::Codice},  // 33
    {"MagazzDest", TipoCampoOrd::Testo},  // 34
    {"Agente1", TipoCampoOrd::Codice},  // 35
    {"Agente2", TipoCampoOrd::Codice},  // 36
    {"TipoProvv", TipoCampoOrd::Testo},  // 37
    {"TipoProvv2", TipoCampoOrd::Testo},  // 38
    {"PercProvv1", TipoCampoOrd::NumeroOVuoto},  // 39
    {"PercProvv2", TipoCampoOrd::NumeroOVuoto},  // 40
    {"Acconto", TipoCampoOrd::NumeroOVuoto},  // 41
    {"Nota", TipoCampoOrd::Nota},  // 42
    {"StampoNota", TipoCampoOrd::Testo},  // 43
    {"EvasioneNota", TipoCampoOrd::Testo},  // 44
    {"NumNota1", TipoCampoOrd::Testo},  // 45
    {"NumNota2", TipoCampoOrd::Testo},  // 46
    {"NumNota3", TipoCampoOrd::Testo},  // 47
    {"NumNota4", TipoCampoOrd::Testo},  // 48
    {"NumNota5", TipoCampoOrd::Testo},  // 49
    {"IndSped", TipoCampoOrd::Testo},  // 50
    {"RagSoc", TipoCampoOrd::Testo},  // 51
    {"RagSoc2", TipoCampoOrd::Testo},  // 52
    {"IndirizzoSped", TipoCampoOrd::Testo},  // 53
    {"CAPSped", TipoCampoOrd::Testo},  // 54
    {"LocalitaSped", TipoCampoOrd::Testo},  // 55
    {"PrSped", TipoCampoOrd::Testo},  // 56
    {"StatoSped", TipoCampoOrd::Testo},  // 57
    {"Resa", TipoCampoOrd::Codice},  // 58
    {"DescResa", TipoCampoOrd::Testo},  // 59
    {"Trasporto", TipoCampoOrd::Codice},  // 60
    {"DescTrasporto", TipoCampoOrd::Testo},  // 61
    {"Vettore", TipoCampoOrd::Codice},  // 62
    {"RagSocVett", TipoCampoOrd::Testo},  // 63
    {"IndirizzoVett", TipoCampoOrd::Testo},  // 64
    {"CAPVett", TipoCampoOrd::Testo},  // 65
    {"LocalitaVett", TipoCampoOrd::Testo},  // 66
    {"PrVett", TipoCampoOrd::Testo},  // 67
    {"TotMerce", TipoCampoOrd::Numero},  // 68
    {"TotSpese", TipoCampoOrd::NumeroOVuoto},  // 69
    {"TotIva", TipoCampoOrd::Numero},  // 70
    {"TotDocum", TipoCampoOrd::Numero},  // 71
    {"TotImpon", TipoCampoOrd::Numero},  // 72
    {"LiberoTest1", TipoCampoOrd::Testo},  // 73
    {"LiberoTest2", TipoCampoOrd::Testo},  // 74
    {"LiberoTest3", TipoCampoOrd::Testo},  // 75
    {"LiberoTest4", TipoCampoOrd::Testo},  // 76
    {"Lingua", TipoCampoOrd::Codice},  // 77
    {"Interno", TipoCampoOrd::Testo},  // 78
    {"Provenienza", TipoCampoOrd::Testo},  // 79
    {"DescPers1", TipoCampoOrd::Testo},  // 80
    {"DescPers2", TipoCampoOrd::Testo},  // 81
    {"DescPers3", TipoCampoOrd::Testo},  // 82
    {"Trasferito", TipoCampoOrd::Testo},  // 83
    {"CentroDiCosto", TipoCampoOrd::Codice},  // 84
    {"PercRitAcc", TipoCampoOrd::NumeroOVuoto},  // 85
    {"ImponRitAcc", TipoCampoOrd::NumeroOVuoto},  // 86
    {"Contratto", TipoCampoOrd::Testo},  // 87
    {"CIG", TipoCampoOrd::Testo},  // 88
    {"CUP", TipoCampoOrd::Testo},  // 89
    {"", TipoCampoOrd::Intero},  // 90
    {"", TipoCampoOrd::Lungo},  // 91
};
// Fields 1, 10 and 27 are read and dropped. RigDet, RigLiv, QtaEvasa and StatoRiga have no row
// here because the writer sets them itself; ColonnaScrittaDalRecord lists them. Column names
// repeat between types, so a name means something only together with its record type: Iva is field
// 21 of the header, 23 here and 2 of a charge.
constexpr DefCampoOrd campiDettaglio[] = {
    {"", TipoCampoOrd::Lungo},  // 1
    {"TipoRiga", TipoCampoOrd::Testo},  // 2
    {"FormatoRiga", TipoCampoOrd::Testo},  // 3
    {"Articolo", TipoCampoOrd::Codice},  // 4
    {"Descrizione", TipoCampoOrd::Testo},  // 5
    {"Comando", TipoCampoOrd::Testo},  // 6
    {"DoveStampoDesLung", TipoCampoOrd::Testo},  // 7
    {"UM", TipoCampoOrd::Codice},  // 8
    {"Qta", TipoCampoOrd::Numero},  // 9
    {"", TipoCampoOrd::Numero},  // 10
    {"DataCons", TipoCampoOrd::Data},  // 11
    {"FatCon", TipoCampoOrd::Numero},  // 12
    {"Colli", TipoCampoOrd::InteroOVuoto},  // 13
    {"ValUnitario", TipoCampoOrd::Numero},  // 14
    {"ScontoTab", TipoCampoOrd::Testo},  // 15
    {"ScontoCli", TipoCampoOrd::Testo},  // 16
    {"ScontoArt", TipoCampoOrd::Testo},  // 17
    {"ScontoQuant", TipoCampoOrd::Testo},  // 18
    {"ScontoTot", TipoCampoOrd::Testo},  // 19
    {"FlScontoPag", TipoCampoOrd::Testo},  // 20
    {"Promozione", TipoCampoOrd::Testo},  // 21
    {"ValTotale", TipoCampoOrd::Numero},  // 22
    {"Iva", TipoCampoOrd::Codice},  // 23
    {"GruppoVen", TipoCampoOrd::Codice},  // 24
    {"MastroVen", TipoCampoOrd::Codice},  // 25
    {"ContoVen", TipoCampoOrd::Codice},  // 26
    {"", TipoCampoOrd::Testo},  // 27
    {"ASaldo", TipoCampoOrd::Testo},  // 28
    {"Omaggio", TipoCampoOrd::Testo},  // 29
    {"PercProvv1", TipoCampoOrd::NumeroOVuoto},  // 30
    {"PercProvv2", TipoCampoOrd::NumeroOVuoto},  // 31
    {"TipoProv", TipoCampoOrd::Testo},  // 32
    {"FattDocumentoProv", TipoCampoOrd::Testo},  // 33
    {"AnnoRifProv", TipoCampoOrd::Intero},  // 34
    {"NumRifProv", TipoCampoOrd::Lungo},  // 35
    {"RigaRifProv", TipoCampoOrd::Lungo},  // 36
    {"Lunghezza", TipoCampoOrd::NumeroOVuoto},  // 37
    {"Larghezza", TipoCampoOrd::NumeroOVuoto},  // 38
    {"Altezza", TipoCampoOrd::NumeroOVuoto},  // 39
    {"NotaSopra", TipoCampoOrd::Nota},  // 40
    {"NotaSopraStamp", TipoCampoOrd::Testo},  // 41
    {"NotaSotto", TipoCampoOrd::Nota},  // 42
    {"NotaSottoStamp", TipoCampoOrd::Testo},  // 43
    {"ValLire", TipoCampoOrd::Numero},  // 44
    {"ValEuro", TipoCampoOrd::Numero},  // 45
    {"FlagStato", TipoCampoOrd::Testo},  // 46
    {"DescPers1", TipoCampoOrd::Testo},  // 47
    {"DescPers2", TipoCampoOrd::Testo},  // 48
    {"DescPers3", TipoCampoOrd::Testo},  // 49
    {"DescPers4", TipoCampoOrd::Testo},  // 50
    {"DescPers5", TipoCampoOrd::Testo},  // 51
    {"DescPers6", TipoCampoOrd::Testo},  // 52
    {"DescPers7", TipoCampoOrd::Testo},  // 53
    {"DescPers8", TipoCampoOrd::Testo},  // 54
    {"DescPers9", TipoCampoOrd::Testo},  // 55
    {"DescPers10", TipoCampoOrd::Testo},  // 56
    {"CentroDiCosto", TipoCampoOrd::Codice},  // 57
    {"CompGiornMens", TipoCampoOrd::Testo},  // 58
    {"DataCompDa", TipoCampoOrd::Data},  // 59
    {"DataCompA", TipoCampoOrd::Data},  // 60
    {"BeneUsato", TipoCampoOrd::Testo},  // 61
    {"SoggRitAcc", TipoCampoOrd::Testo},  // 62
    {"RigLivRAEE", TipoCampoOrd::Lungo},  // 63
};
// The amounts and the percentage are plain Numero, with no Null reading for an empty text, unlike
// TotSpese in the header. The key of the row (Anno, NumRif, Riga) comes from the writer, not from
// these fields.
constexpr DefCampoOrd campiSpesa[] = {
    {"Spesa", TipoCampoOrd::Codice},  // 1
    {"Iva", TipoCampoOrd::Codice},  // 2
    {"Percentuale", TipoCampoOrd::Numero},  // 3
    {"Importo", TipoCampoOrd::Numero},  // 4
    {"ImportoMax", TipoCampoOrd::Numero},  // 5
    {"ImportoMin", TipoCampoOrd::Numero},  // 6
    {"SoggRitAcc", TipoCampoOrd::Testo},  // 7
};
// UM is Testo here but Codice in the detail line, so a level's unit is not marked for a code-table
// check. Field 8 has no column name, which leaves field 16 as the only one feeding StatoRiga.
constexpr DefCampoOrd campiLivello[] = {
    {"Livello1", TipoCampoOrd::Testo},  // 1
    {"Livello2", TipoCampoOrd::Testo},  // 2
    {"RigLivOrig", TipoCampoOrd::Lungo},  // 3
    {"UM", TipoCampoOrd::Testo},  // 4
    {"FatCon", TipoCampoOrd::Numero},  // 5
    {"Qta", TipoCampoOrd::Numero},  // 6
    {"QtaEvasa", TipoCampoOrd::Numero},  // 7
    {"", TipoCampoOrd::Testo},  // 8
    {"ASaldo", TipoCampoOrd::Testo},  // 9
    {"ValUnitario", TipoCampoOrd::Numero},  // 10
    {"ValTotale", TipoCampoOrd::Numero},  // 11
    {"ScontoTot", TipoCampoOrd::Testo},  // 12
    {"FlagStato", TipoCampoOrd::Testo},  // 13
    {"ValLire", TipoCampoOrd::Numero},  // 14
    {"ValEuro", TipoCampoOrd::Numero},  // 15
    {"StatoRiga", TipoCampoOrd::Testo},  // 16
};

// Rows are found by their type, so their order is free except for the last: Altro must stay there,
// because Tracciato falls back on the last row. The counts are taken from the arrays and follow
// them when a field is added. Altro has a null field pointer and a count of 0, so a loop over
// campi must be bounded by numCampi.
const TracciatoRecord kTracciati[] = {
    {TipoRecordOrd::Testata, "OrdVenTest", campiTestata, int(std::size(campiTestata))},
    {TipoRecordOrd::Dettaglio, "OrdVenDett", campiDettaglio, int(std::size(campiDettaglio))},
    {TipoRecordOrd::Spesa, "OrdVenSpese", campiSpesa, int(std::size(campiSpesa))},
    {TipoRecordOrd::Livello, "OrdVenLiv", campiLivello, int(std::size(campiLivello))},
    {TipoRecordOrd::Altro, "", nullptr, 0},
};

// Ties each list to the header's field numbers at build time: a 92nd header row does not compile
// until CampoT::Numero is 92. Only the count is checked; two swapped rows still compile, and the
// named numbers would then point at the wrong fields.
static_assert(std::size(campiTestata) == CampoT::Numero);
static_assert(std::size(campiDettaglio) == CampoD::Numero);
static_assert(std::size(campiSpesa) == CampoS::Numero);
static_assert(std::size(campiLivello) == CampoL::Numero);

}  // namespace

TipoRecordOrd TipoRecordDa(const QString &psIdentRiga)
{
    static const struct {
        const char *lettera;
        TipoRecordOrd tipo;
    } tipi[] = {{"T", TipoRecordOrd::Testata}, {"S", TipoRecordOrd::Spesa}, {"D", TipoRecordOrd::Dettaglio},
                {"L", TipoRecordOrd::Livello}};
    // Every record asks this: a plain letter is compared at once, anything else as any text.
    if (psIdentRiga.size() == 1 && psIdentRiga[0].unicode() < 0x80) {
        // The upper-case form of a character below 0x80 is also below 0x80, so the cast to char
        // loses nothing. "d" becomes 'D' and gives Dettaglio; "X" matches no row and gives Altro
        // without reaching the slower loop.
        const char lettera = char(QChar::toUpper(psIdentRiga[0].unicode()));
        for (const auto &t : tipi)
            if (t.lettera[0] == lettera)
                return t.tipo;
        return TipoRecordOrd::Altro;
    }
    // Reached by empty, longer or non-ASCII text, where testoUguale decides what counts as equal.
    for (const auto &t : tipi)
        if (testoUguale(psIdentRiga, QLatin1String(t.lettera)))
            return t.tipo;
    return TipoRecordOrd::Altro;
}

const TracciatoRecord &Tracciato(TipoRecordOrd tipo)
{
    for (const auto &t : kTracciati)
        if (t.tipo == tipo)
            return t;
    // A type added to the enum without a row in kTracciati ends here and behaves as Altro, with no
    // table and no fields, so callers get a usable reference in every case.
    return kTracciati[std::size(kTracciati) - 1];
}

// Searches the columns the writers set on their own, then the fixed fields of the type. For
// Testata, "Stato" is found in the first list and "DataRif" in the second; "QtaEvasa" is in
// neither and gives false, though it gives true for Dettaglio. Altro has no entry in the first
// list and no fields in the second, so it gives false for any name.
bool ColonnaScrittaDalRecord(TipoRecordOrd tipo, const QString &colonna)
{
    // Beyond the fixed fields: what the header, detail, charge and level writers set themselves.
    static const struct {
        // Kept by hand: nothing here ties these names to the writers' statements, so a column that
        // a writer starts or stops setting must be changed here as well.
        TipoRecordOrd tipo;
        std::initializer_list<const char *> colonne;
    } proprie[] = {
        {TipoRecordOrd::Testata, {"Anno", "NumRif", "PreDoc", "Stato"}},
        {TipoRecordOrd::Dettaglio, {"Anno", "NumRif", "RigDet", "RigLiv", "QtaEvasa", "StatoRiga"}},
        {TipoRecordOrd::Spesa, {"Anno", "NumRif", "Riga"}},
        {TipoRecordOrd::Livello, {"Anno", "NumRif", "RigLiv"}},
    };
    for (const auto &p : proprie)
        if (p.tipo == tipo)
            for (const char *c : p.colonne)
                if (testoUguale(colonna, QLatin1String(c)))
                    return true;
    const TracciatoRecord &t = Tracciato(tipo);
    // Unnamed fields are skipped before the comparison; otherwise an empty column name could match
    // one of them and be reported as written.
    for (int i = 0; i < t.numCampi; ++i)
        if (*t.campi[i].colonna && testoUguale(colonna, QLatin1String(t.campi[i].colonna)))
            return true;
    return false;
}
