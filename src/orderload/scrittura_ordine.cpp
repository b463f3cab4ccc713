#include "orderload/scrittura_ordine.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QStringBuilder>
#include <QThread>
#include <algorithm>
#include <iterator>

#include "commitments/com_lock.h"
#include "common/contesto.h"
#include "orderload/campi_agg.h"
#include "orderload/giornale_carico.h"
#include "orderload/lettore_ordini.h"
#include "orderload/salva_ordine.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avanz_elab.h"
#include "startup/avvio_globali.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The key of the header recordset in the window's recordset manager.
const QString kRsTestata = QStringLiteral("~TestataCaricata");

bool senzaData(const Variant &v)
{
    return !v.isDate() || v.toDate() == VbDate::noDate();
}

// A date field: empty when the record has none.
Variant dataOVuoto(const Variant &v) { return senzaData(v) ? Variant(QString()) : v; }

// The values of a queued row, bound in order to the "?" of its statement: the text is then the
// same for every row, and the engine prepares it once for the whole load. Each value is the one
// the literal SqlVal writes for its type would give: Null for a missing or empty value, a text,
// a whole number, a number or a date.
class ValoriRiga {
public:
    QString operator()(const Variant &v, int tipo)
    {
        m_valori.push_back(UtilLib.SqlPar(v, tipo));
        return QStringLiteral("?");
    }
    ParametriSql prendi() { return std::move(m_valori); }

private:
    ParametriSql m_valori;
};

// The column or value list of a queued row's statement, written straight into one text: a row
// is queued for every line of every order, and a list of texts joined at the end cost more
// than the row's values.
class Elenco {
public:
    // `scrivi` false: the items are passed over (a list already written for an earlier row).
    explicit Elenco(QLatin1StringView separatore, bool scrivi = true) : m_separatore(separatore), m_scrivi(scrivi)
    {
        if (m_scrivi)
            m_testo.reserve(600);
    }
    Elenco &operator<<(QStringView voce) { return aggiungi(voce); }
    Elenco &operator<<(QLatin1StringView voce) { return aggiungi(voce); }
    Elenco &operator<<(const char *voce) { return aggiungi(QLatin1StringView(voce)); }
    Elenco &operator<<(const QString &voce) { return aggiungi(QStringView(voce)); }
    const QString &testo() const { return m_testo; }

private:
    template <typename Voce>
    Elenco &aggiungi(Voce voce)
    {
        if (!m_scrivi)
            return *this;
        if (!m_primo)
            m_testo += m_separatore;
        m_primo = false;
        m_testo += voce;
        return *this;
    }

    QLatin1StringView m_separatore;
    bool m_scrivi;
    QString m_testo;
    bool m_primo = true;
};

// Errors of another user's work crossing the save (a commitment row changed, locked, or added
// under the same key meanwhile): the order's save is worth running again whole.
bool conflitto(long numero)
{
    return numero == ErrNum::RowLocked || numero == ErrNum::RowChanged || numero == ErrNum::DuplicateKey;
}

}  // namespace

ScritturaOrdine::ScritturaOrdine(LettoreOrdini &lettore, GiornaleCarico &giornale, QString nomeConn)
    : m_lettore(lettore), m_giornale(giornale), m_nomeConn(std::move(nomeConn))
{
}

ScritturaOrdine::~ScritturaOrdine() = default;

QString ScritturaOrdine::conn() const { return m_nomeConn.isEmpty() ? gsNomeConn : m_nomeConn; }

void ScritturaOrdine::eventi()
{
    if (Eventi)
        Eventi();
}

void ScritturaOrdine::ChiudiTestate()
{
    ErroriIgnorati ignora;
    ignora([&] {
        if (m_rsOrd.Aperto(kRsTestata))
            m_rsOrd.ChiudiRs(kRsTestata);
    });
}

int16_t ScritturaOrdine::CreaTestata(int16_t &piPrimoAnno, int32_t &plPrimoNumRif, QString &psRiga,
                                     const ChiaveOrdine &chiaveFile)
{
    const DatiRecordOrd &T = m_lettore.DatiTestata;
    try {
        const Variant data = T[CampoT::DataRif];
        miAnnoOrd = int16_t(senzaData(data) ? gtDataMenu.year() : data.toDate().year());
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        return 2;
    }

    m_righeOrdine.clear();
    mbGiaInCarico = false;
    int tentativi = 0;
    int32_t dopo = 0;  // a number whose lock another run holds is passed over
    // The number whose lock could not be inserted: passed over only if another run's lock row
    // is there, which can be told only once the attempt is rolled back. An insert that failed
    // with an error of its own leaves the number free for the next attempt.
    int32_t conteso = 0;
    for (;;) {
        ++tentativi;
        QString chiave;
        try {
            IniziaTrans(int16_t(0), true, nullptr, true, conn());
            mlNumRifOrd = std::max(
                ProssimoNumReg(miAnnoOrd, QStringLiteral("OrdVenTest"), QStringLiteral("numrif"), false), dopo);
            mlRigDett = 0;
            mlRigaSpesa = 0;
            // The key bound: one text for every order, prepared once.
            const QString dove = QStringLiteral("select * from OrdVenTest where Anno = ? and NumRif = ?");
            const auto chiaveOrdine = [this] {
                return ParametriSql{UtilLib.SqlPar(Variant(miAnnoOrd), 2), UtilLib.SqlPar(Variant(mlNumRifOrd), 3)};
            };
            // The header's recordset is kept from one order of the file to the next: opened again
            // on the same text it keeps its columns and its write-back, which took longer to
            // build than the header to write.
            if (m_rsOrd.Aperto(kRsTestata) && m_rsOrd.rs(kRsTestata).connessione() == DbConn.connessione(conn())) {
                chiave = kRsTestata;
                m_rsOrd.RiapriRsPar(chiave, dove, chiaveOrdine(), TipoRs::Modificabile);
            } else {
                chiave = m_rsOrd.ApriRsPar(DbConn, conn(), kRsTestata, dove, chiaveOrdine(), TipoRs::Modificabile);
            }
            msKeyTestata = chiave;
            while (!m_rsOrd.RsVuoto(chiave) || righeSenzaTestata()) {
                if (mlNumRifOrd == INT32_MAX)
                    sollevaErrore(ErrNum::Overflow);
                ++mlNumRifOrd;
                m_rsOrd.RiapriRsPar(chiave, dove, chiaveOrdine(), TipoRs::Modificabile);
            }

            m_rsOrd.NuovoRec(chiave);
            m_rsOrd.ScriviCampo(chiave, QStringLiteral("Anno"), Variant(miAnnoOrd));
            m_rsOrd.ScriviCampo(chiave, QStringLiteral("NumRif"), Variant(mlNumRifOrd));
            m_rsOrd.ScriviCampo(chiave, QStringLiteral("PreDoc"), Variant(QString()));
            m_rsOrd.ScriviCampo(chiave, QStringLiteral("Stato"), Variant(QString()));
            QString gruppo, mastro, conto, tipo;
            const bool daTrascodifica = UtilLib.ValVuoto(T[CampoT::GruppoCli]);
            if (daTrascodifica)
                m_lettore.LeggiContoTras(gruppo, mastro, conto, tipo);
            const TracciatoRecord &tr = Tracciato(TipoRecordOrd::Testata);
            for (int i = 1; i <= tr.numCampi; ++i) {
                const QString colonna = QLatin1String(tr.campi[i - 1].colonna);
                if (colonna.isEmpty())
                    continue;
                Variant v = T[i];
                switch (i) {
                case CampoT::DataRif:
                case CampoT::DataDoc:
                case CampoT::DataCons:
                    v = dataOVuoto(v);
                    break;
                case CampoT::NumDoc:
                    if (v.isNull() || v.isEmpty() || v.toLong() == 0)
                        v = Variant::null();
                    break;
                case CampoT::GruppoCli:
                    if (daTrascodifica)
                        v = Variant(gruppo);
                    break;
                case CampoT::MastroCli:
                    if (daTrascodifica)
                        v = Variant(mastro);
                    break;
                case CampoT::ContoCli:
                    if (daTrascodifica)
                        v = Variant(conto);
                    break;
                case CampoT::Tipo:
                    if (daTrascodifica)
                        v = Variant(tipo);
                    break;
                case CampoT::ConsTotale:
                case CampoT::OrdAperto:
                    if (UtilLib.ValVuoto(v))
                        v = Variant(QStringLiteral("N"));
                    break;
                case CampoT::PrezzoOrd:
                    if (UtilLib.ValVuoto(v))
                        v = m_lettore.LeggiPrezzoOrd();
                    break;
                case CampoT::MagazzDest:
                    if (UtilLib.ValVuoto(v))
                        v = Variant(T.testo(CampoT::GruppoCli) + T.testo(CampoT::MastroCli) + T.testo(CampoT::ContoCli));
                    break;
                case CampoT::Nota:
                    v = Variant(UtilLib.SostTesto(v.text(), QStringLiteral("~§"), Variant(kCrLf)));
                    break;
                default:
                    break;
                }
                m_rsOrd.ScriviCampo(chiave, colonna, v);
            }
            // Each attempt takes the extra values from the same rest of the line.
            QString resto = psRiga;
            ImpostaColonneAgg(m_rsOrd, chiave, m_lettore.CampiAgg.testata, resto);
            m_rsOrd.AggiornaRec(chiave);
            m_rsOrd.VaiUltModif(chiave);

            // The header goes in only with its lock: another run or user must see the order
            // as being loaded from the moment it exists.
            bool nuovo = true;
            QString utente, gestione = QStringLiteral("O"), varie;
            const int16_t esito = LockDati(QStringLiteral("0"), QStringLiteral("O"), miAnnoOrd, mlNumRifOrd, nuovo,
                                           false, msRecLock, QStringLiteral("Caricamento Ordine"), utente, gestione,
                                           varie, false, {}, 0, 0, 0, nullptr, m_giornale.Marca());
            if (esito == EsitoLock::InUso) {
                dopo = mlNumRifOrd + 1;
                throw VbError(ErrNum::DuplicateKey, QStringLiteral("Blocco dell'ordine già presente"));
            }
            if (esito == EsitoLock::Duplicato) {
                conteso = mlNumRifOrd;
                throw VbError(ErrNum::DuplicateKey, QStringLiteral("Blocco dell'ordine già presente"));
            }
            if (esito != EsitoLock::Preso)
                throw VbError(ErrNum::RowLocked,
                              QStringLiteral("Impossibile bloccare l'ordine Anno %1 Numero %2%3")
                                  .arg(miAnnoOrd)
                                  .arg(mlNumRifOrd)
                                  .arg(utente.isEmpty() ? QString() : QStringLiteral(" (in uso da ") + utente + ")"));
            try {
                m_giornale.Scrivi(chiaveFile, miAnnoOrd, mlNumRifOrd);
            } catch (const VbError &e) {
                // The order's journal entry is there already: another run wrote this order.
                mbGiaInCarico = e.numero() == ErrNum::DuplicateKey ||
                                UtilLib.NumErrore(e.numero()) == ErrNum::DuplicateKey;
                throw;
            }
            ConfermaTrans(int16_t(0), true, nullptr, true, conn());
            mbCreata = true;
            // Named only once the header is committed, so never a number that was rolled back.
            if (plPrimoNumRif == 0) {
                plPrimoNumRif = mlNumRifOrd;
                piPrimoAnno = miAnnoOrd;
            }
            eventi();
            return 0;
        } catch (const VbError &e) {
            try {
                AnnullaTrans(int16_t(0), true, nullptr, true, conn());
            } catch (const VbError &) {
            }
            if (!chiave.isEmpty())
                m_rsOrd.ChiudiRs(chiave);
            msKeyTestata.clear();
            if (!msRecLock.isEmpty() && goRsLock) {
                goRsLock->ChiudiRs(msRecLock);
                msRecLock.clear();
            }
            if (conteso > 0) {
                bool tenuto = true;  // unreadable: taken as held, as before the check
                try {
                    tenuto = VitaLockDati(QStringLiteral("O"), miAnnoOrd, conteso) != VitaLock::Assente;
                } catch (const VbError &) {
                }
                if (tenuto)
                    dopo = conteso + 1;
                conteso = 0;
            }
            const long numero = e.numero();
            if (mbGiaInCarico) {
                mlNumRifOrd = 0;
                return 2;
            }
            if (numero == ErrNum::DuplicateKey && tentativi < MaxTentativiTestata)
                continue;
            if (numero == ErrNum::ServerCallFailed && tentativi <= 10)
                continue;
            mlNumRifOrd = 0;
            MsgErrfrm(e.descrizione(), int32_t(numero));
            return 2;
        }
    }
}

bool ScritturaOrdine::InsRigaSpesa(QString &psRiga)
{
    const DatiRecordOrd &S = m_lettore.DatiSpesa;
    ++mlRigaSpesa;
    ValoriRiga lit;
    // Values in the order of their "?" (a list's << runs left to right).
    Elenco valori(QLatin1StringView(", "));
    valori << lit(Variant(miAnnoOrd), 2) << lit(Variant(mlNumRifOrd), 3) << lit(Variant(mlRigaSpesa), 3)
           << lit(S[1], 8) << lit(S[2], 8);
    for (int i = 3; i <= 6; ++i)
        valori << lit(S[i], 5);
    valori << (UtilLib.ValVuoto(S[CampoS::SoggRitAcc]) ? QStringLiteral("'N'") : lit(S[CampoS::SoggRitAcc], 8));
    const ColonneAggSql agg = ColonneAggInsert(m_lettore.CampiAgg.spesa, psRiga);
    accodaRiga(QLatin1StringView("INSERT INTO OrdVenSpese (Anno, NumRif, Riga, Spesa, Iva, Percentuale, Importo, "
                                 "ImportoMax, ImportoMin, SoggRitAcc") %
                   agg.colonne % QLatin1StringView(") Values ( ") % valori.testo() % agg.valori % QLatin1Char(')'),
               lit.prendi());
    return true;
}

bool ScritturaOrdine::ElaboraDet(QString &psRiga)
{
    try {
        const DatiRecordOrd &D = m_lettore.DatiDettaglio;
        ValoriRiga lit;
        const auto vuotoSeNull = [&](const Variant &v, int tipo) {
            return (v.isNull() || v.isEmpty()) ? lit(Variant(QString()), 8) : lit(v, tipo);
        };
        const auto vuotoSeZero = [&](const Variant &v, int tipo) {
            return (v.isNull() || v.isEmpty() || v.toDouble() == 0) ? lit(Variant(QString()), 8) : lit(v, tipo);
        };
        const auto data = [&](const Variant &v) { return senzaData(v) ? lit(Variant(QString()), 8) : lit(v, 7); };
        const auto nota = [&](const Variant &v) {
            return lit(Variant(UtilLib.SostTesto(v.text(), QStringLiteral("~§"), Variant(kCrLf))), 8);
        };
        const auto siNo = [&](const Variant &v) { return UtilLib.ValVuoto(v) ? QStringLiteral("'N'") : lit(v, 8); };

        // The columns are the same for every line: their list is written at the first line.
        static QString colonne;
        Elenco c(QLatin1StringView(", "), colonne.isEmpty()), v(QLatin1StringView(", "));
        c << "Anno" << "NumRif";
        v << lit(Variant(miAnnoOrd), 2) << lit(Variant(mlNumRifOrd), 3);
        ++mlRigDett;
        c << "RigDet" << "RigLiv";
        v << lit(Variant(mlRigDett), 3) << lit(Variant(mlRigDett), 3);
        const auto testi = [&](std::initializer_list<std::pair<const char *, int>> campi) {
            for (const auto &[col, n] : campi) {
                c << QLatin1String(col);
                v << lit(D[n], 8);
            }
        };
        testi({{"TipoRiga", 2}, {"FormatoRiga", 3}, {"Articolo", 4}, {"Descrizione", 5}, {"Comando", 6},
               {"DoveStampoDesLung", 7}, {"UM", 8}});
        c << "Qta" << "QtaEvasa" << "DataCons" << "FatCon" << "Colli" << "ValUnitario";
        v << lit(D[9], 5) << "0" << data(D[11]) << lit(D[12], 5) << vuotoSeNull(D[13], 2) << lit(D[14], 5);
        testi({{"ScontoTab", 15}, {"ScontoCli", 16}, {"ScontoArt", 17}, {"ScontoQuant", 18}, {"ScontoTot", 19},
               {"FlScontoPag", 20}, {"Promozione", 21}});
        c << "ValTotale";
        v << lit(D[22], 5);
        testi({{"Iva", 23}, {"GruppoVen", 24}, {"MastroVen", 25}, {"ContoVen", 26}});
        c << "StatoRiga";
        v << "Null";
        testi({{"ASaldo", 28}});
        c << "Omaggio" << "PercProvv1" << "PercProvv2";
        v << siNo(D[29]) << vuotoSeNull(D[30], 5) << vuotoSeNull(D[31], 5);
        testi({{"TipoProv", 32}, {"FattDocumentoProv", 33}});
        c << "AnnoRifProv" << "NumRifProv" << "RigaRifProv" << "Lunghezza" << "Larghezza" << "Altezza";
        v << vuotoSeZero(D[34], 2) << vuotoSeZero(D[35], 3) << vuotoSeZero(D[36], 3) << vuotoSeNull(D[37], 5)
          << vuotoSeNull(D[38], 5) << vuotoSeNull(D[39], 5);
        c << "NotaSopra";
        v << nota(D[40]);
        testi({{"NotaSopraStamp", 41}});
        c << "NotaSotto";
        v << nota(D[42]);
        testi({{"NotaSottoStamp", 43}});
        c << "ValLire" << "ValEuro";
        v << lit(D[44], 5) << lit(D[45], 5);
        testi({{"FlagStato", 46}, {"DescPers1", 47}, {"DescPers2", 48}, {"DescPers3", 49}, {"DescPers4", 50},
               {"DescPers5", 51}, {"DescPers6", 52}, {"DescPers7", 53}, {"DescPers8", 54}, {"DescPers9", 55},
               {"DescPers10", 56}, {"CentroDiCosto", 57}, {"CompGiornMens", 58}});
        c << "DataCompDa" << "DataCompA";
        v << data(D[59]) << data(D[60]);
        testi({{"BeneUsato", 61}});
        c << "SoggRitAcc" << "RigLivRAEE";
        v << siNo(D[62]) << vuotoSeZero(D[63], 5);

        if (colonne.isEmpty())
            colonne = c.testo();
        const ColonneAggSql agg = ColonneAggInsert(m_lettore.CampiAgg.dettaglio, psRiga);
        accodaRiga(QLatin1StringView("Insert INTO OrdVenDettApp (") % colonne % agg.colonne %
                       QLatin1StringView(") Values ( ") % v.testo() % agg.valori % QLatin1Char(')'),
                   lit.prendi());
        return true;
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        return false;
    }
}

bool ScritturaOrdine::ElaboraLiv(QString &psRiga)
{
    try {
        const DatiRecordOrd &L = m_lettore.DatiLivello;
        ValoriRiga lit;
        // The levels are part of the row's key: an article with one level group has an empty
        // second level, never a missing one.
        const auto chiave = [&](const Variant &v) {
            return v.text().isEmpty() ? QStringLiteral("''") : lit(v, 8);
        };
        static const QString colonne =
            QStringList{"Anno", "NumRif", "RigLiv", "Livello1", "Livello2", "RigLivOrig", "UM", "FatCon", "Qta",
                        "QtaEvasa", "StatoRiga", "ASaldo", "ValUnitario", "ValTotale", "ScontoTot", "FlagStato",
                        "ValLire", "ValEuro"}
                .join(QStringLiteral(" , "));
        Elenco v(QLatin1StringView(", "));
        v << lit(Variant(miAnnoOrd), 2) << lit(Variant(mlNumRifOrd), 3) << lit(Variant(mlRigDett), 3) << chiave(L[1])
          << chiave(L[2]) << lit(L[3], 3) << lit(L[4], 8) << lit(L[5], 5) << lit(L[6], 5)
          << lit(L[7], 5)
          // The line state is the record's last field, not its eighth.
          << lit(L[16], 8) << lit(L[9], 8) << lit(L[10], 5) << lit(L[11], 5) << lit(L[12], 8) << lit(L[13], 8)
          << lit(L[14], 5) << lit(L[15], 5);
        const ColonneAggSql agg = ColonneAggInsert(m_lettore.CampiAgg.livello, psRiga);
        accodaRiga(QLatin1StringView("Insert INTO OrdVenLivApp (") % colonne % agg.colonne %
                       QLatin1StringView(") Values (") % v.testo() % agg.valori % QLatin1Char(')'),
                   lit.prendi());
        return true;
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        return false;
    }
}


ScritturaOrdine::EsitoSalvataggio ScritturaOrdine::salvaInTransazione()
{
    // Events wait until the transaction has ended: a click or a timer must not start other work
    // on the connection while it is open, nor keep it open.
    EventiSospesi sospesi;
    // The save posts every row of the order against the same company parameters.
    comune::ParametriFissati parametri;
    const auto livello = [&] { return LivelloTrans(conn()); };
    const int livelloPrima = livello();
    // Everything opened since, savepoints the save may have left included.
    const auto annulla = [&] {
        ErroriIgnorati ignora;
        while (livello() > livelloPrima)
            if (!ignora([&] { AnnullaTrans(int16_t(0), true, nullptr, true, conn()); }))
                break;
    };
    bool aperta = false;
    try {
        IniziaTrans(int16_t(0), true, nullptr, true, conn());
        aperta = true;
        for (const RigaInAttesa &r : m_righeOrdine)
            DbConn.EseguiSqlPar(conn(), r.sql, r.valori);
        long errore = 0;
        if (!SalvaOrdineDaAppoggio(miAnnoOrd, mlNumRifOrd, msRecLock, &errore)) {
            annulla();
            return conflitto(errore) ? EsitoSalvataggio::Conflitto : EsitoSalvataggio::Fallito;
        }
        // The lock row must be gone before the order counts as loaded.
        SbloccaDatiCerto(msRecLock, QStringLiteral("O"), miAnnoOrd, mlNumRifOrd);
        // Every transaction of the save was a savepoint in this one, ended by its own routine:
        // anything else means part of the order was committed or left open on its own.
        if (livello() != livelloPrima + 1)
            throw VbError(ErrNum::ServerCallFailed,
                          QStringLiteral("Salvataggio dell'ordine Anno %1 Numero %2: transazione chiusa prima del tempo")
                              .arg(miAnnoOrd)
                              .arg(mlNumRifOrd));
        aperta = false;
        ConfermaTrans(int16_t(0), true, nullptr, true, conn());
        return EsitoSalvataggio::Salvato;
    } catch (const VbError &e) {
        annulla();
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        // A begin that waited for another writer in vain is worth another attempt too.
        return !aperta && conflitto(UtilLib.NumErrore(e.numero())) ? EsitoSalvataggio::Conflitto
                                                                    : EsitoSalvataggio::Fallito;
    }
}

bool ScritturaOrdine::rileggiLock()
{
    // The lock's recordset still holds the row as the rolled-back attempt left it (a later
    // stage, or deleted): it is read again as the database has it.
    if (!msRecLock.isEmpty() && goRsLock) {
        ErroriIgnorati ignora;
        ignora([&] { goRsLock->ChiudiRs(msRecLock); });
    }
    msRecLock.clear();
    bool nuovo = true;
    QString utente, gestione, varie;
    return LockDati(QStringLiteral("0"), QStringLiteral("O"), miAnnoOrd, mlNumRifOrd, nuovo, false, msRecLock,
                    QStringLiteral("Caricamento Ordine"), utente, gestione, varie, true) == EsitoLock::Preso;
}

bool ScritturaOrdine::AggiornaOrd()
{
    for (int tentativo = 1;; ++tentativo) {
        // What the save has to say is shown once its transaction has ended, never while it
        // holds the database; an attempt run again says nothing of the one before.
        MessaggiTrattenuti messaggi;
        const EsitoSalvataggio esito = salvaInTransazione();
        if (esito == EsitoSalvataggio::Salvato) {
            m_righeOrdine.clear();
            mbCreata = false;
            // The header's recordset stays open for the next header of the file.
            msKeyTestata.clear();
            return true;
        }
        if (esito == EsitoSalvataggio::Fallito || tentativo >= MaxTentativiSalvataggio || !rileggiLock()) {
            m_righeOrdine.clear();
            return false;
        }
        messaggi.Scarta();
        // Another run's order holds the rows: let it end first, at a time of its own so that
        // two runs that met do not meet again in step.
        QThread::msleep(50 + QRandomGenerator::global()->bounded(100 * tentativo));
    }
}

namespace {

// The removal's steps, in an order that a removal stopped half-way can run again: what the save
// had moved (with its commitments), charges, header, lock, and the journal entry last.
void rimuoviOrdine(const QString &conn, int16_t anno, int32_t numRif, QString &recLock)
{
    // Whatever the save had already moved into the real tables goes too, with its
    // commitments taken off: the order is loaded again whole, never half.
    RimuoviOrdineCaricato(anno, numRif);
    const QString dove = QStringLiteral(" WHERE Anno = ") + UtilLib.SqlVal(Variant(anno), 2) +
                         QStringLiteral(" AND NumRif = ") + UtilLib.SqlVal(Variant(numRif), 3);
    DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM OrdVenSpese") + dove);
    DbConn.EseguiSql(conn, QStringLiteral("DELETE FROM OrdVenTest") + dove);
    // Also a lock left by a run that ended without releasing it, which no recordset holds.
    SbloccaDatiCerto(recLock, QStringLiteral("O"), anno, numRif);
    GiornaleCarico(conn).Cancella(anno, numRif);
}

}  // namespace

bool ScritturaOrdine::CancOrdInElab(int16_t piAnno, int32_t plNumRif, QString &psRecLock)
{
    try {
        const bool inCorso = piAnno == miAnnoOrd && plNumRif == mlNumRifOrd;
        if (inCorso && !msKeyTestata.isEmpty()) {
            m_rsOrd.ChiudiRs(msKeyTestata);
            msKeyTestata.clear();
        }
        rimuoviOrdine(conn(), piAnno, plNumRif, psRecLock);
        if (inCorso)
            mbCreata = false;
        return true;
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        return false;
    }
}

void ScritturaOrdine::Azzera()
{
    m_righeOrdine.clear();
    if (!msRecLock.isEmpty() && goRsLock) {
        ErroriIgnorati ignora;
        ignora([&] { goRsLock->ChiudiRs(msRecLock); });
    }
    msRecLock.clear();
    if (!msKeyTestata.isEmpty()) {
        ErroriIgnorati ignora;
        ignora([&] { m_rsOrd.ChiudiRs(msKeyTestata); });
        msKeyTestata.clear();
    }
    miAnnoOrd = 0;
    mlNumRifOrd = 0;
    mlRigDett = 0;
    mlRigaSpesa = 0;
    mbCreata = false;
    mbGiaInCarico = false;
}

bool ScritturaOrdine::righeSenzaTestata()
{
    static const char *const tabelle[] = {"OrdVenDett", "OrdVenLiv", "OrdVenSpese", "OrdVenDettApp", "OrdVenLivApp"};
    // The key bound: one text for every number, prepared once.
    static const QString sql = [] {
        QStringList parti;
        for (const char *tabella : tabelle)
            parti << QStringLiteral("SELECT 1 AS n FROM %1 WHERE Anno = ? AND NumRif = ?").arg(QLatin1String(tabella));
        return parti.join(QStringLiteral(" UNION ALL "));
    }();
    ParametriSql valori;
    for (size_t i = 0; i < std::size(tabelle); ++i) {
        valori.push_back(UtilLib.SqlPar(Variant(miAnnoOrd), 2));
        valori.push_back(UtilLib.SqlPar(Variant(mlNumRifOrd), 3));
    }
    scDbRs rs;
    const QString k = rs.ApriRsPar(DbConn, conn(), QString(), sql, valori, TipoRs::SolaLettura);
    const bool trovate = !rs.RsVuoto(k);
    rs.ChiudiRs(k);
    return trovate;
}

bool RimuoviOrdineInterrotto(int16_t piAnno, int32_t plNumRif)
{
    try {
        QString utente;
        if (VitaLockDati(QStringLiteral("O"), piAnno, plNumRif, &utente) == VitaLock::Viva) {
            msgCom(QStringLiteral("L'ordine Anno %1 Numero %2 è in caricamento da un'altra elaborazione (utente %3): "
                                  "non viene cancellato")
                       .arg(piAnno)
                       .arg(plNumRif)
                       .arg(utente),
                   QStringLiteral("&Ok"));
            return false;
        }
        QString chiave;
        rimuoviOrdine(gsNomeConn, piAnno, plNumRif, chiave);
        return true;
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        return false;
    }
}
