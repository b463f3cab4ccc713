#include "orderload/lettore_ordini.h"

#include <QStringBuilder>
#include <cmath>
#include <optional>

#include "common/contesto.h"
#include "common/importi.h"
#include "orderload/campi_riga.h"
#include "orderload/trascodifica.h"
#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/frm_msg_com.h"

namespace {

// The field count for the reader's error message, which must not fail itself.
QString ContaTabSicuro(const QString &riga)
{
    try {
        return QString::number(ContaTab(riga));
    } catch (const VbError &) {
        return QStringLiteral("?");
    }
}

// A line of garbage could fill the screen: the first few of its faults say what is wrong.
constexpr qsizetype kDifettiMostrati = 10;

// A number as the amounts and quantities of the program hold it: the postings of an order work
// in the fixed-point amount type, which a larger number would overflow.
bool ImportoValido(double v)
{
    if (std::fabs(v) < 1e14)
        return true;
    try {
        Currency::fromDouble(v);
        return true;
    } catch (const VbError &) {
        return false;
    }
}

// A number as a 16-bit or a 32-bit integer, rounded as the conversions round; 0 beyond the
// type's range.
Variant CampoIntero(double n, bool lungo, DifettoCampoOrd &difetto)
{
    try {
        return lungo ? Variant(Variant(n).toLong()) : Variant(Variant(n).toInteger());
    } catch (const VbError &) {
        difetto = DifettoCampoOrd::FuoriIntervallo;
        return lungo ? Variant(int32_t(0)) : Variant(int16_t(0));
    }
}

// A whole-number field: what the platform reads as a number (0 when empty), within the type's
// range.
Variant CampoIntero(const QString &campo, bool lungo, DifettoCampoOrd &difetto)
{
    const std::optional<double> n = campo.isEmpty() ? std::optional<double>(0.0) : leggiNumero(campo);
    if (n)
        return CampoIntero(*n, lungo, difetto);
    difetto = DifettoCampoOrd::NonNumero;
    return lungo ? Variant(int32_t(0)) : Variant(int16_t(0));
}

// The field's value by its kind; `difetto` tells why a text is not what its kind asks for
// (the value is then of no use).
Variant ConvertiCampo(const DefCampoOrd &def, const QString &campo, bool sistSepDec, DifettoCampoOrd &difetto)
{
    difetto = DifettoCampoOrd::Nessuno;
    const auto numero = [&]() -> double {
        const std::optional<double> n = LeggiNumeroOrd(campo);
        if (!n)
            difetto = DifettoCampoOrd::NonNumero;
        else if (!ImportoValido(*n))
            difetto = DifettoCampoOrd::FuoriIntervallo;
        return n.value_or(0.0);
    };
    switch (def.tipo) {
    case TipoCampoOrd::Testo:
    case TipoCampoOrd::Nota:
    case TipoCampoOrd::Codice: return Variant(campo);
    case TipoCampoOrd::Numero: return Variant(numero());
    case TipoCampoOrd::NumeroOVuoto:
        return UtilLib.ValVuoto(Variant(campo)) ? Variant::null() : Variant(numero());
    case TipoCampoOrd::Intero: return CampoIntero(campo, false, difetto);
    case TipoCampoOrd::InteroOVuoto:
        return UtilLib.ValVuoto(Variant(campo)) ? Variant::null() : CampoIntero(campo, false, difetto);
    case TipoCampoOrd::Lungo:
        if (sistSepDec) {
            // The decimal-mark rule first, as for a number.
            const double n = numero();
            if (difetto != DifettoCampoOrd::Nessuno)
                return Variant(int32_t(0));
            return CampoIntero(n, true, difetto);
        }
        return CampoIntero(campo, true, difetto);
    case TipoCampoOrd::Data: {
        const std::optional<VbDate> d = leggiData(campo);
        if (!d && !campo.isEmpty())
            difetto = DifettoCampoOrd::NonData;
        return Variant(d.value_or(VbDate::noDate()));
    }
    }
    return Variant(campo);
}

QString Unisci(const DatiRecordOrd &d, int a, int b, int c)
{
    return d.testo(a) + d.testo(b) + d.testo(c);
}

}  // namespace

void ContoVenditaDitta(DatiRecordOrd &d)
{
    d[CampoD::GruppoVen] = Variant(comune::leggiParam(QStringLiteral("CauCon.GruppoVen")).text());
    d[CampoD::MastroVen] = Variant(comune::leggiParam(QStringLiteral("CauCon.MastroVen")).text());
    d[CampoD::ContoVen] = Variant(comune::leggiParam(QStringLiteral("CauCon.ContoVen")).text());
}

void DatiRecordOrd::prepara(TipoRecordOrd t)
{
    tipo = t;
    valori.assign(static_cast<size_t>(Tracciato(t).numCampi) + 1, Variant(QString()));
}

bool DatiRecordOrd::vuoto(int campo) const
{
    return UtilLib.ValVuoto((*this)[campo]);
}

LettoreOrdini::LettoreOrdini(QString nomeConn)
    : TabCodTestata(17), TabCodDettaglio(6), TabCodSpesa(3), m_nomeConn(std::move(nomeConn))
{
    DatiTestata.prepara(TipoRecordOrd::Testata);
    DatiDettaglio.prepara(TipoRecordOrd::Dettaglio);
    DatiSpesa.prepara(TipoRecordOrd::Spesa);
    DatiLivello.prepara(TipoRecordOrd::Livello);
}

QString LettoreOrdini::nomeConn() const
{
    return m_nomeConn.isEmpty() ? gsNomeConn : m_nomeConn;
}

void LettoreOrdini::ImpostaTabTrascod(const QString &lista)
{
    msTabTrascod = IncorniciaListaTrascod(lista);
    m_tradotte.clear();
    m_codiciLetti.clear();
    m_testiRicerca.clear();
}

bool LettoreOrdini::TraduzioneAttiva(const QString &tabella) const
{
    // Asked several times for every record: each table's answer is kept until the list changes.
    const auto it = m_tradotte.constFind(tabella);
    if (it != m_tradotte.cend())
        return it.value();
    const bool tradotta = TabellaTradotta(msTabTrascod, tabella);
    m_tradotte.insert(tabella, tradotta);
    return tradotta;
}

void LettoreOrdini::IniziaFile(const QString &psFile)
{
    FileInLettura = psFile;
    RigaInLettura = 0;
    CampiAgg.azzera();
    DatiDettaglio.LivGruppo1.clear();
    DatiDettaglio.LivGruppo2.clear();
    m_codiciLetti.clear();
    m_testiRicerca.clear();
}

// The codes of a file repeat from record to record (the same VAT code, unit, level and
// account on every line, the same article in many orders), and asking the database again for
// each was most of the time of both passes. So each look-up is answered by the database once
// per file and then from memory. That is safe because the tables looked up (articles, accounts,
// translations, levels and the other code tables) are only read while a file is checked and
// loaded: the table file, which does write them, is loaded before the check pass starts, and
// the load pass writes orders, staging rows, locks and commitments only. A code changed by
// someone else while a file loads is seen as it was when the file first asked for it, as if the
// change had come after the load. Nothing is kept from one file to the next (IniziaFile), nor
// across a change of the translated tables, which changes the queries themselves.
const RigaLetta *LettoreOrdini::CodiceLetto(const QString &chiave) const
{
    const auto it = m_codiciLetti.constFind(chiave);
    return it == m_codiciLetti.cend() ? nullptr : &it.value();
}

void LettoreOrdini::RicordaCodice(const QString &chiave, const RigaLetta &riga) const
{
    // A file of an unusual number of distinct codes must not hold them all: starting over
    // only costs look-ups again.
    if (m_codiciLetti.size() >= 100000)
        m_codiciLetti.clear();
    m_codiciLetti.insert(chiave, riga);
}

const QString &LettoreOrdini::TestoRicerca(const void *forma, int variante, const std::function<QString()> &crea) const
{
    const std::pair<const void *, int> chiave(forma, variante);
    auto it = m_testiRicerca.find(chiave);
    if (it == m_testiRicerca.end())
        it = m_testiRicerca.insert(chiave, crea());
    return it.value();
}

QString LettoreOrdini::ChiaveCodice(const QString &sql, const QStringList &valori)
{
    // The unit separator never occurs in a query's text: the parts cannot run into each other.
    return sql % QChar(0x1F) % valori.join(QChar(0x1F));
}

RigaLetta LettoreOrdini::PrimaRigaRicordata(const QString &sql, const QStringList &valori,
                                            const QStringList &colonne) const
{
    const QString chiave = ChiaveCodice(sql, valori) + QChar(0x1E) + colonne.join(QChar(0x1F));
    if (const RigaLetta *r = CodiceLetto(chiave))
        return *r;
    RigaLetta r = PrimaRiga(nomeConn(), sql, valori, colonne);
    RicordaCodice(chiave, r);
    return r;
}

QString LettoreOrdini::Posizione() const
{
    QString r = QStringLiteral("Errore");
    if (!FileInLettura.isEmpty())
        r += QStringLiteral(" nel file ") + FileInLettura;
    if (RigaInLettura > 0)
        r += (FileInLettura.isEmpty() ? QStringLiteral(" alla riga ") : QStringLiteral(", riga ")) +
             QString::number(RigaInLettura);
    return r;
}

bool LettoreOrdini::NomiCamiAggOrd(const QString &psTipoContenuto)
{
    const QString crlf = QStringLiteral("\r\n");
    try {
        ::NomiCamiAggOrd(psTipoContenuto, CampiAgg, nomeConn());
    } catch (const VbError &e) {
        // The last pair lacks its type: no list of the line can be trusted.
        CampiAgg.azzera();
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())), QString(),
                  crlf + Posizione() + QStringLiteral(": la riga \"CampiAgg:\" non indica il tipo della sua ultima colonna"));
        return false;
    }
    QStringList rifiutate;
    for (TipoRecordOrd tipo : {TipoRecordOrd::Testata, TipoRecordOrd::Dettaglio, TipoRecordOrd::Spesa, TipoRecordOrd::Livello}) {
        const QString lettera = QLatin1String(tipo == TipoRecordOrd::Testata    ? "T:"
                                              : tipo == TipoRecordOrd::Dettaglio ? "D:"
                                              : tipo == TipoRecordOrd::Spesa     ? "S:"
                                                                                 : "L:");
        for (const ColonnaAgg &c : CampiAgg.lista(tipo)) {
            QString perche;
            switch (c.stato) {
            case StatoColonnaAgg::Fissa: perche = QStringLiteral("è un campo fisso del record"); break;
            case StatoColonnaAgg::Chiave: perche = QStringLiteral("è una colonna della chiave del record"); break;
            case StatoColonnaAgg::Ripetuta: perche = QStringLiteral("è indicata più di una volta"); break;
            default: continue;
            }
            rifiutate << lettera + TestoPerMessaggio(c.nome) + QStringLiteral(" ") + perche;
        }
    }
    if (rifiutate.isEmpty())
        return true;
    if (rifiutate.size() > kDifettiMostrati) {
        const qsizetype altre = rifiutate.size() - kDifettiMostrati;
        rifiutate.resize(kDifettiMostrati);
        rifiutate << QStringLiteral("e altre %1 colonne").arg(altre);
    }
    msgCom(Posizione() + QStringLiteral(": colonne aggiuntive che non si possono caricare:") + crlf +
               rifiutate.join(crlf) + crlf + QStringLiteral("Il file non può essere caricato"),
           QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80, false, 600,
           Variant::missing(), 1, Variant::missing(), false);
    return false;
}

DatiRecordOrd &LettoreOrdini::Dati(TipoRecordOrd tipo)
{
    switch (tipo) {
    case TipoRecordOrd::Testata: return DatiTestata;
    case TipoRecordOrd::Dettaglio: return DatiDettaglio;
    case TipoRecordOrd::Spesa: return DatiSpesa;
    default: return DatiLivello;
    }
}

void LettoreOrdini::LeggiCampi(QString &psRiga, DatiRecordOrd &dati)
{
    const TracciatoRecord &t = Tracciato(dati.tipo);
    const QString gruppo1 = dati.LivGruppo1, gruppo2 = dati.LivGruppo2;
    dati.prepara(dati.tipo);
    dati.LivGruppo1 = gruppo1;
    dati.LivGruppo2 = gruppo2;
    m_difetti.clear();
    // The line keeps what follows the record's fields (the extra columns' values), also when a
    // field cannot be cut.
    CursoreCampi campi(psRiga);
    try {
        for (int i = 1; i <= t.numCampi; ++i) {
            const QString campo = campi.prossimo();
            const bool sistSepDec = dati.tipo == TipoRecordOrd::Dettaglio && i == CampoD::RigLivRAEE;
            DifettoCampoOrd difetto;
            dati[i] = ConvertiCampo(t.campi[i - 1], campo, sistSepDec, difetto);
            // A field that is read and not stored may hold anything.
            if (difetto != DifettoCampoOrd::Nessuno && *t.campi[i - 1].colonna)
                m_difetti.push_back({i, t.campi[i - 1].colonna, campo, difetto});
        }
    } catch (...) {
        psRiga = campi.resto();
        throw;
    }
    psRiga = campi.resto();
    if (dati.tipo == TipoRecordOrd::Livello)
        dati[CampoL::StatoLetto] = dati[CampoL::StatoRiga];
}

void LettoreOrdini::RiempiCodici(TipoRecordOrd tipo)
{
    auto voce = [](std::vector<VoceCodice> &lista, int n, const char *tabella, const QString &codice) {
        lista[static_cast<size_t>(n)] = VoceCodice{QLatin1String(tabella), codice};
    };
    switch (tipo) {
    case TipoRecordOrd::Testata: {
        const DatiRecordOrd &d = DatiTestata;
        QString conto = Unisci(d, CampoT::GruppoCli, CampoT::MastroCli, CampoT::ContoCli);
        if (!d.vuoto(CampoT::GruppoCli))
            conto = UtilLib.FormattaVal(Variant(conto), QStringLiteral("conto"));
        static const struct {
            int voce;
            const char *tabella;
            int campo;
        } voci[] = {{1, "FattDocumenti", CampoT::Fattdocumento}, {3, "Tabiva", CampoT::Iva},
                    {4, "Listini", CampoT::Listino}, {5, "Monete", CampoT::Moneta},
                    {6, "pagamenti", CampoT::Pagamento}, {7, "Banche", CampoT::Banca},
                    {8, "magazzini", CampoT::MagazzProv}, {9, "Agenti", CampoT::Agente1},
                    {10, "Agenti", CampoT::Agente2}, {12, "Rese", CampoT::Resa},
                    {13, "Trasporti", CampoT::Trasporto}, {14, "Vettori", CampoT::Vettore},
                    {15, "lingue", CampoT::Lingua}, {16, "CentriDiCosto", CampoT::CentroDiCosto}};
        for (const auto &v : voci)
            voce(TabCodTestata, v.voce, v.tabella, d.testo(v.campo));
        voce(TabCodTestata, 2, "Pianoconti", conto);
        break;
    }
    case TipoRecordOrd::Dettaglio: {
        const DatiRecordOrd &d = DatiDettaglio;
        voce(TabCodDettaglio, 1, "Articoli", d.testo(CampoD::Articolo));
        voce(TabCodDettaglio, 2, "Pianoconti",
             UtilLib.FormattaVal(Variant(Unisci(d, CampoD::GruppoVen, CampoD::MastroVen, CampoD::ContoVen)),
                                 QStringLiteral("conto")));
        voce(TabCodDettaglio, 3, "TabIva", d.testo(CampoD::Iva));
        voce(TabCodDettaglio, 4, "ArtUnitaMisura", d.testo(CampoD::UM));
        voce(TabCodDettaglio, 5, "CentriDiCosto", d.testo(CampoD::CentroDiCosto));
        break;
    }
    case TipoRecordOrd::Spesa:
        voce(TabCodSpesa, 1, "Spese", DatiSpesa.testo(CampoS::Spesa));
        voce(TabCodSpesa, 2, "Tabiva", DatiSpesa.testo(CampoS::Iva));
        break;
    default: break;
    }
}

QString LettoreOrdini::DataComeLetta(int campo) const
{
    // The no-date value stands for a field without a date: the panel shows the field as the file
    // has it, nothing for an empty one.
    const VbDate data = DatiTestata[campo].toDate();
    if (!(data == VbDate::noDate()))
        return data.toDateString();
    for (const CampoDifettoso &d : m_difetti)
        if (d.campo == campo)
            return d.testo;
    return QString();
}

void LettoreOrdini::MostraRecord(TipoRecordOrd tipo, bool pbContrVal)
{
    PannelloRecord &p = Pannello;
    auto ordine = [&] {
        if (pbContrVal) {
            p.LabDet2.clear();
        } else {
            p.LabTit2 = QStringLiteral("Ordine: ");
            p.LabDet2 = UtilLib.FormattaVal(Variant(mlNumRifOrd), QStringLiteral("0"));
        }
    };
    switch (tipo) {
    case TipoRecordOrd::Testata:
        p.LabTSDL = QStringLiteral("Testata");
        p.LabTit1 = QStringLiteral("Data: ");
        p.labDet1 = DataComeLetta(CampoT::DataRif);
        p.LabTit2 = QStringLiteral("Cliente: ");
        p.LabDet2 = UtilLib.FormattaVal(Variant(Unisci(DatiTestata, CampoT::GruppoCli, CampoT::MastroCli, CampoT::ContoCli)),
                                        QStringLiteral("Conto"));
        break;
    case TipoRecordOrd::Spesa:
        ordine();
        p.LabTSDL = QStringLiteral("Spesa");
        p.LabTit1 = QStringLiteral("Spesa :");
        p.labDet1 = DatiSpesa.testo(CampoS::Spesa);
        break;
    case TipoRecordOrd::Dettaglio: {
        ordine();
        p.LabTSDL = QStringLiteral("Dettaglio");
        const QString tipoRiga = DatiDettaglio.testo(CampoD::TipoRiga);
        if (testoUguale(tipoRiga, QStringLiteral("A"))) {
            p.LabTit1 = QStringLiteral("Articolo:");
            p.labDet1 = DatiDettaglio.testo(CampoD::Articolo);
        } else if (testoUguale(tipoRiga, QStringLiteral("M"))) {
            p.LabTit1 = QStringLiteral("Descrizione:");
            p.labDet1 = DatiDettaglio.testo(CampoD::Descrizione);
        } else if (testoUguale(tipoRiga, QStringLiteral("D"))) {
            p.LabTit1 = QStringLiteral("Tipo Riga:");
            p.labDet1 = QStringLiteral("Riga Descrittiva");
        } else if (testoUguale(tipoRiga, QStringLiteral("C"))) {
            p.LabTit1 = QStringLiteral("Tipo Riga:");
            p.labDet1 = QStringLiteral("Riga di Comando");
        }
        break;
    }
    case TipoRecordOrd::Livello:
        p.LabTSDL = QStringLiteral("Livello");
        p.LabTit1 = QStringLiteral("Livello 1:");
        p.labDet1 = DatiLivello.testo(CampoL::Livello1);
        p.LabTit2 = QStringLiteral("Livello 2:");
        p.LabDet2 = DatiLivello.testo(CampoL::Livello2);
        break;
    default: break;
    }
    if (PannelloAggiornato)
        PannelloAggiornato();
}

bool LettoreOrdini::SegnalaDifetti(const QString &psIdentRiga)
{
    if (m_difetti.empty())
        return true;
    const QString crlf = QStringLiteral("\r\n");
    QString testo = Posizione() + QStringLiteral(" (record di tipo ") + TestoPerMessaggio(psIdentRiga) +
                    QStringLiteral("):");
    const qsizetype difetti = qsizetype(m_difetti.size());
    for (qsizetype i = 0; i < difetti && i < kDifettiMostrati; ++i) {
        const CampoDifettoso &d = m_difetti[size_t(i)];
        testo += crlf + QStringLiteral("campo ") + QString::number(d.campo) + QStringLiteral(" (") +
                 QLatin1String(d.colonna) + QStringLiteral(") \"") + TestoPerMessaggio(d.testo) + QStringLiteral("\": ");
        switch (d.difetto) {
        case DifettoCampoOrd::NonNumero: testo += QStringLiteral("non è un numero"); break;
        case DifettoCampoOrd::FuoriIntervallo: testo += QStringLiteral("è un numero fuori dai limiti ammessi"); break;
        case DifettoCampoOrd::NonData: testo += QStringLiteral("non è una data valida"); break;
        case DifettoCampoOrd::Nessuno: break;
        }
    }
    if (difetti > kDifettiMostrati)
        testo += crlf + QStringLiteral("e altri %1 campi").arg(difetti - kDifettiMostrati);
    msgCom(testo + crlf + QStringLiteral("Il file non può essere caricato"), QStringLiteral("&Ok"), Variant::missing(),
           Variant::missing(), Variant::missing(), 80, false, 600, Variant::missing(), 1, Variant::missing(), false);
    return false;
}

bool LettoreOrdini::SegnalaGrandezze(TipoRecordOrd tipo, const QString &psIdentRiga)
{
    if (tipo != TipoRecordOrd::Dettaglio && tipo != TipoRecordOrd::Livello)
        return true;
    // The fields of the row's quantity, conversion factor, unit price and values. What is past
    // its limit is told after the place of the record, which is written only then.
    const DatiRecordOrd &d = Dati(tipo);
    const QString oltre = tipo == TipoRecordOrd::Dettaglio
                              ? ControllaGrandezzeRiga(QString(), d[CampoD::Qta], d[12], d[14], {d[22], d[45]}, {d[44]})
                              : ControllaGrandezzeRiga(QString(), d[6], d[5], d[10], {d[11], d[15]}, {d[14]});
    if (oltre.isEmpty())
        return true;
    // The order by the customer's document number, when the file gives one.
    const QString numDoc = UtilLib.ValDbl(DatiTestata[CampoT::NumDoc]) != 0 ? DatiTestata.testo(CampoT::NumDoc) : QString();
    const QString riga = Posizione() + QStringLiteral(" (record di tipo ") + TestoPerMessaggio(psIdentRiga) +
                         (numDoc.isEmpty() ? QString() : QStringLiteral(", ordine ") + TestoPerMessaggio(numDoc)) +
                         QLatin1Char(')');
    msgCom(riga + oltre + QStringLiteral("\r\nIl file non può essere caricato"), QStringLiteral("&Ok"), Variant::missing(),
           Variant::missing(), Variant::missing(), 80, false, 600, Variant::missing(), 1, Variant::missing(), false);
    return false;
}

bool LettoreOrdini::LeggiDatiRiga(QString &psRiga, const QString &psIdentRiga, bool pbContrVal)
{
    const QString rigaArrivo = psRiga;  // for the message of a line that cannot be read
    try {
        const TipoRecordOrd tipo = TipoRecordDa(psIdentRiga);
        if (tipo == TipoRecordOrd::Altro)
            return true;
        DatiRecordOrd &dati = Dati(tipo);
        LeggiCampi(psRiga, dati);
        RiempiCodici(tipo);
        MostraRecord(tipo, pbContrVal);
        const bool valoriValidi = SegnalaDifetti(psIdentRiga) && SegnalaGrandezze(tipo, psIdentRiga);
        // The check pass goes on to report the record's codes as well; the load pass writes
        // nothing of it.
        if (!valoriValidi && !pbContrVal)
            return false;
        if (tipo == TipoRecordOrd::Dettaglio && testoUguale(dati.testo(CampoD::TipoRiga), QStringLiteral("M")) &&
            dati.vuoto(CampoD::GruppoVen))
            ContoVenditaDitta(dati);
        bool codiciValidi = true;
        switch (tipo) {
        case TipoRecordOrd::Testata: codiciValidi = ContrCodTestata(dati, pbContrVal); break;
        case TipoRecordOrd::Spesa: codiciValidi = ContrCodSpesa(dati, pbContrVal); break;
        case TipoRecordOrd::Dettaglio: codiciValidi = ContrCodDettaglio(dati, pbContrVal); break;
        default:
            codiciValidi = VerifLivello(dati.testo(CampoL::Livello1), dati.testo(CampoL::Livello2), pbContrVal);
            break;
        }
        return valoriValidi && codiciValidi;
    } catch (...) {
        // The line may be megabytes long (a field past the reader's reach is why it failed):
        // the message shows its beginning and its length.
        const QString crlf = QStringLiteral("\r\n");
        MsgErrfrm(Variant::missing(), Variant::missing(), QString(),
                  crlf + QStringLiteral("Riga (tipo ") + TestoPerMessaggio(psIdentRiga) + QStringLiteral(")") + crlf +
                      TestoPerMessaggio(rigaArrivo) + crlf + QStringLiteral("Stringa rimasta da elaborare (") +
                      QString::number(psRiga.size()) + QStringLiteral(" - ") + ContaTabSicuro(rigaArrivo) +
                      QStringLiteral(" - ") + ContaTabSicuro(psRiga) + QStringLiteral(")") + crlf +
                      TestoPerMessaggio(psRiga));
        return false;
    }
}

void LettoreOrdini::LeggiContoTras(QString &gruppo, QString &mastro, QString &conto, QString &tipo) const
{
    const RigaLetta r = PrimaRigaRicordata(
        QStringLiteral("SELECT Gruppo, Mastro, Conto, Tipo FROM PianoConti WHERE PianoConti.CodTrascodifica = ?"),
        {DatiTestata[CampoT::ContoCli].text()},
        {QStringLiteral("Gruppo"), QStringLiteral("Mastro"), QStringLiteral("Conto"), QStringLiteral("Tipo")});
    gruppo = r.testo(0);
    mastro = r.testo(1);
    conto = r.testo(2);
    tipo = r.testo(3);
}

Variant LettoreOrdini::LeggiPrezzoOrd() const
{
    const RigaLetta r = PrimaRigaRicordata(QStringLiteral("SELECT PrezzoDDT FROM FattDocumenti WHERE FattDocumento = ?"),
                                           {DatiTestata[CampoT::Fattdocumento].text()}, {QStringLiteral("PrezzoDDT")});
    return r.trovata ? r.valori[0] : Variant(QString());
}
