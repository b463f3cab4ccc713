#include "orderload/lettore_ordini.h"

#include <QStringBuilder>

#include "common/contesto.h"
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

Variant ConvertiCampo(const DefCampoOrd &def, const QString &campo, bool sistSepDec)
{
    switch (def.tipo) {
    case TipoCampoOrd::Testo:
    case TipoCampoOrd::Nota:
    case TipoCampoOrd::Codice: return Variant(campo);
    case TipoCampoOrd::Numero: return Variant(LeggiNumeroOrd(campo));
    case TipoCampoOrd::NumeroOVuoto:
        return UtilLib.ValVuoto(Variant(campo)) ? Variant::null() : Variant(LeggiNumeroOrd(campo));
    case TipoCampoOrd::Intero: return Variant(UtilLib.ValInt(Variant(campo), true, true));
    case TipoCampoOrd::InteroOVuoto:
        return UtilLib.ValVuoto(Variant(campo)) ? Variant::null() : Variant(UtilLib.ValInt(Variant(campo), true, true));
    case TipoCampoOrd::Lungo:
        if (sistSepDec) {
            LeggiNumeroOrd(campo);  // refuses thousands separators
            return Variant(UtilLib.ValLng(Variant(SistSepDec(campo))));
        }
        return Variant(UtilLib.ValLng(Variant(campo)));
    case TipoCampoOrd::Data: return Variant(UtilLib.ValData(Variant(campo), true));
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

void LettoreOrdini::IniziaFile()
{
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

void LettoreOrdini::NomiCamiAggOrd(const QString &psTipoContenuto)
{
    ::NomiCamiAggOrd(psTipoContenuto, CampiAgg, nomeConn());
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
    for (int i = 1; i <= t.numCampi; ++i) {
        const QString campo = ProxDato(psRiga);
        const bool sistSepDec = dati.tipo == TipoRecordOrd::Dettaglio && i == CampoD::RigLivRAEE;
        dati[i] = ConvertiCampo(t.campi[i - 1], campo, sistSepDec);
    }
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
        p.labDet1 = DatiTestata[CampoT::DataRif].toDate().toDateString();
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
        if (tipo == TipoRecordOrd::Dettaglio && testoUguale(dati.testo(CampoD::TipoRiga), QStringLiteral("M")) &&
            dati.vuoto(CampoD::GruppoVen))
            ContoVenditaDitta(dati);
        switch (tipo) {
        case TipoRecordOrd::Testata: return ContrCodTestata(dati, pbContrVal);
        case TipoRecordOrd::Spesa: return ContrCodSpesa(dati, pbContrVal);
        case TipoRecordOrd::Dettaglio: return ContrCodDettaglio(dati, pbContrVal);
        default:
            return VerifLivello(dati.testo(CampoL::Livello1), dati.testo(CampoL::Livello2), pbContrVal);
        }
    } catch (...) {
        const QString crlf = QStringLiteral("\r\n");
        MsgErrfrm(Variant::missing(), Variant::missing(), QString(),
                  crlf + QStringLiteral("Riga (tipo ") + psIdentRiga + QStringLiteral(")") + crlf + rigaArrivo + crlf +
                      QStringLiteral("Stringa rimasta da elaborare (") + QString::number(psRiga.size()) +
                      QStringLiteral(" - ") + ContaTabSicuro(rigaArrivo) + QStringLiteral(" - ") +
                      ContaTabSicuro(psRiga) +
                      QStringLiteral(")") + crlf + psRiga);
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
