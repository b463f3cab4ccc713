#include "orderload/carica_ordini.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "orderload/campi_riga.h"
#include "orderload/caricatore_tabelle.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "platform/menu/menu_client.h"
#include "platform/messaggi.h"
#include "platform/percorsi.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "startup/avvio_globali.h"
#include "startup/frm_msg_com.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

int messaggio(const QString &testo)
{
    return msgCom(testo, QStringLiteral("&Ok"), Variant::missing(), Variant::missing(), Variant::missing(), 80,
                  gbSuonaMsg, 600, Variant::missing(), 1, Variant::missing(), false);
}

bool iniziaCon(const QString &riga, const char *prefisso)
{
    return riga.startsWith(QLatin1String(prefisso), Qt::CaseInsensitive);
}


}  // namespace


CaricaOrdini::CaricaOrdini(QString nomeConn)
    : Lettore(nomeConn), Ordine(Lettore, m_giornale, nomeConn), m_giornale(nomeConn), m_nomeConn(std::move(nomeConn))
{
    Ordine.Eventi = [this] { eventi(); };
}

CaricaOrdini::~CaricaOrdini() = default;

QString CaricaOrdini::conn() const { return m_nomeConn.isEmpty() ? gsNomeConn : m_nomeConn; }

void CaricaOrdini::eventi()
{
    if (Eventi)
        Eventi();
}

void CaricaOrdini::fase(const QString &testo)
{
    if (MostraFase)
        MostraFase(testo);
}

void CaricaOrdini::pannello(bool visibile)
{
    if (MostraPannello)
        MostraPannello(visibile);
}

void CaricaOrdini::LeggiImpostazioni()
{
    const ImpostazioniCarOrd imp = ImpostazioniCarOrd::Leggi();
    Lettore.ImpostaTabTrascod(imp.TabTrascod);
    Tabelle = std::make_unique<CaricatoreTabelle>(imp, m_nomeConn);
    Tabelle->PannelloAggiornato = [this] {
        Lettore.Pannello = Tabelle->Pannello;
        if (Lettore.PannelloAggiornato)
            Lettore.PannelloAggiornato();
    };
}

QString CaricaOrdini::RiepilogoTabelle() const { return Tabelle ? Tabelle->msRiepTabelle : QString(); }

bool CaricaOrdini::EseguiLista(const QString &psLista)
{
    bool ultimo = true;
    QString resto = psLista;
    while (ultimo && miStatoElab == 1) {
        if (UtilLib.ValVuoto(Variant(resto)))
            break;
        const qsizetype fine = resto.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        QString file = fine < 0 ? resto : resto.left(fine);
        resto = fine < 0 ? QString() : resto.mid(fine + 1);
        file = file.trimmed();
        // An empty line names no file: nothing is loaded in its place.
        if (file.isEmpty())
            continue;
        ultimo = Elabora(file);
    }
    // The run's liveness mark ends with the run: a lock it left is from now on one left behind.
    ErroriIgnorati ignora;
    ignora([&] { m_giornale.FineEsecuzione(); });
    return ultimo;
}

bool CaricaOrdini::controlloAzienda(const QString &riga, FileRighe &file)
{
    QString id;
    if (auto *menu = menuClientAttuale())
        id = menu->LeggiParam(QStringLiteral("idazienda"), Variant(QString())).text();
    const QString nelFile = riga.mid(8).trimmed();
    if (nelFile.compare(id, Qt::CaseInsensitive) != 0) {
        messaggio(QStringLiteral("Il file non è per questa azienda ma per: ") + TestoPerMessaggio(nelFile));
        file.chiudi();
        return false;
    }
    return true;
}

bool CaricaOrdini::Elabora(const QString &psFile)
{
    miFaseFile = FaseFileOrd::Lettura;
    // Nothing of an earlier file (stopped, failed) carries over: its order in progress was
    // removed or left to the recovery, and a number it held may be another order's by now.
    Ordine.Azzera();
    m_saltati.clear();
    m_chiavi.clear();
    miPrimoAnno = 0;
    mlPrimoNumRif = 0;
    // The panel shows this file from now on: a message about it (not found, no orders in it)
    // must not stand over the last record of the file before.
    Lettore.Pannello = PannelloRecord{};
    if (Lettore.PannelloAggiornato)
        Lettore.PannelloAggiornato();
    if (MostraPosizione)
        MostraPosizione(0, 0);
    const QString locale = PercorsoLocale(psFile);
    if (!QFileInfo(locale).isFile()) {
        messaggio(QStringLiteral("File ") + psFile + QStringLiteral(" non trovato"));
        return false;
    }
    if (Clessidra)
        Clessidra(true);
    struct FineClessidra {
        CaricaOrdini *c;
        ~FineClessidra()
        {
            if (c->Clessidra)
                c->Clessidra(false);
        }
    } fineClessidra{this};

    // The header's recordset kept between the orders of the file goes with the run, whichever
    // way it ends: nothing holds the connection once the file is done.
    struct FineTestate {
        ScritturaOrdine &o;
        ~FineTestate() { o.ChiudiTestate(); }
    } fineTestate{Ordine};

    if (!Tabelle)
        LeggiImpostazioni();
    Tabelle->AzzeraRiepilogo();
    FileRighe file;
    try {
        m_giornale.IniziaEsecuzione();
        m_giornale.IniziaFile(QFileInfo(locale).fileName());
        // The table file: its rows go straight into the company's tables (both files' company
        // lines are checked before the first row is written).
        const QString tabelle = NomeFileTabelle(locale);
        if (QFileInfo::exists(tabelle)) {
            // One that is there but cannot be read is not passed over as if it were loaded.
            QFile prova(tabelle);
            if (!QFileInfo(tabelle).isFile() || !prova.open(QIODevice::ReadOnly)) {
                messaggio(QStringLiteral("Impossibile leggere il file ") + NomeFileTabelle(psFile));
                return false;
            }
            prova.close();
            fase(QStringLiteral("Caricamento tabelle:"));
            QString id;
            if (auto *menu = menuClientAttuale())
                id = menu->LeggiParam(QStringLiteral("idazienda"), Variant(QString())).text();
            const bool riuscito = Tabelle->CaricaFileTabelle(locale, id, [this] {
                eventi();
                return miStatoElab == 1;
            });
            if (!riuscito || miStatoElab != 1)
                return false;
        }

        Lettore.IniziaFile(psFile);
        if (!passoControllo(file, psFile, locale))
            return false;

        miFaseFile = FaseFileOrd::Caricamento;
        bool caricato;
        {
            // Each order is committed on its own and found in the journal when the file is loaded
            // again, so a crash of the machine during the load can lose only the last orders
            // committed, as if the load had been stopped there. The commits of the load therefore
            // do not each wait for the disk; all of them are on disk before the file is renamed
            // as loaded, or the user is told of any order.
            CommitSenzaAttesa senzaAttesa(conn());
            caricato = passoCaricamento(file, psFile, locale);
            // A load that stopped has told the user already, after waiting (Ripristina).
            if (caricato)
                senzaAttesa.Fine();
        }
        segnalaSaltati();
        if (!caricato)
            return false;
        miFaseFile = FaseFileOrd::Chiuso;
        if (!rinomina(psFile, locale))
            return false;
        miFaseFile = FaseFileOrd::Rinominato;
        if (QFileInfo::exists(tabelle) && !rinomina(NomeFileTabelle(psFile), tabelle))
            return false;
        return true;
    } catch (const VbError &e) {
        file.chiudi();
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        if (miFaseFile == FaseFileOrd::Caricamento)
            Ripristina(true);
        segnalaSaltati();
        return false;
    }
}

bool CaricaOrdini::passoControllo(FileRighe &file, const QString &psFile, const QString &locale)
{
    // Every record read and checked, nothing written; each order's key taken from its records.
    if (!file.apri(locale, FineRiga::Qualunque)) {
        messaggio(QStringLiteral("Impossibile leggere il file ") + psFile);
        return false;
    }
    fase(QStringLiteral("Controllo del File:"));
    ImpronteOrdini impronte;
    bool primo = true;
    bool tuttiValidi = true;
    bool chiedi = true;
    while (!file.fine() && miStatoElab == 1) {
        QString riga = file.leggiRiga();
        Lettore.RigaInLettura = file.numeroRiga();
        if (MostraPosizione)
            MostraPosizione(file.numeroRiga(), file.righe());
        if (primo && iniziaCon(riga, "Azienda:")) {
            if (!controlloAzienda(riga, file))
                return false;
        } else {
            bool valida;
            if (iniziaCon(riga, "CampiAgg:")) {
                valida = Lettore.NomiCamiAggOrd(riga);
            } else {
                ProxDato(riga, msIdentRiga);
                impronte.Record(TipoRecordDa(msIdentRiga) == TipoRecordOrd::Testata, msIdentRiga, riga);
                valida = ContrValidFile(riga, msIdentRiga);
            }
            if (!valida) {
                if (chiedi) {
                    const int r = msgCom(QStringLiteral("Prosegui con l'elaborazione"), QStringLiteral("&Sì"),
                                         QStringLiteral("&No"), QStringLiteral("Sì non chiederlo più"),
                                         Variant::missing(), 80, false, 600, Variant::missing(), 1,
                                         Variant::missing(), false);
                    if (r == 2) {
                        file.chiudi();
                        return false;
                    }
                    if (r == 3)
                        chiedi = false;
                }
                tuttiValidi = false;
            }
        }
        primo = false;
    }
    const bool letto = file.fine();
    file.chiudi();
    if (!letto || !tuttiValidi)
        return false;
    m_chiavi = impronte.Chiavi();
    // A file without a single order (not an order file, or an empty one) is no file loaded: it
    // keeps its name, and the user hears of it.
    if (m_chiavi.empty()) {
        messaggio(QStringLiteral("Il file ") + psFile + QStringLiteral(" non contiene ordini da caricare"));
        return false;
    }
    return true;
}

bool CaricaOrdini::passoCaricamento(FileRighe &file, const QString &psFile, const QString &locale)
{
    // Orders of this file that a run which has ended left half-written are removed first, even
    // when what they say in the file has changed since.
    for (const GiornaleCarico::Voce &v : m_giornale.InterrottiDelFile())
        if (!rimuoviInterrotto(v))
            return false;

    fase(QStringLiteral("In Elaborazione:"));
    if (!file.apri(locale, FineRiga::Qualunque)) {
        messaggio(QStringLiteral("Impossibile leggere il file ") + psFile);
        return false;
    }
    m_ordineFile = 0;
    Ordine.ScartaRighe();
    // Each "CampiAgg:" line applies to the records after it, in this pass as in the check.
    Lettore.CampiAgg.azzera();
    bool salta = false;  // the records of an order not to be written (already in)
    while (!file.fine() && miStatoElab == 1) {
        QString riga = file.leggiRiga();
        Lettore.RigaInLettura = file.numeroRiga();
        if (MostraPosizione)
            MostraPosizione(file.numeroRiga(), file.righe());
        if (iniziaCon(riga, "Azienda:"))
            continue;
        if (iniziaCon(riga, "CampiAgg:")) {
            if (!Lettore.NomiCamiAggOrd(riga)) {
                Ripristina(true);
                file.chiudi();
                return false;
            }
            continue;
        }
        ProxDato(riga, msIdentRiga);
        if (TipoRecordDa(msIdentRiga) == TipoRecordOrd::Testata) {
            if (Ordine.miAnnoOrd > 0 && Ordine.mlNumRifOrd > 0) {
                if (!Ordine.AggiornaOrd()) {
                    Ripristina(true);
                    file.chiudi();
                    return false;
                }
                Ordine.miAnnoOrd = 0;
                Ordine.mlNumRifOrd = 0;
            }
            ++m_ordineFile;
            if (size_t(m_ordineFile) > m_chiavi.size()) {
                messaggio(QStringLiteral("Il file ") + psFile + QStringLiteral(" è cambiato durante il caricamento"));
                Ripristina(false);
                file.chiudi();
                return false;
            }
            switch (testata(riga, m_chiavi[size_t(m_ordineFile - 1)])) {
            case EsitoTestata::Scritta:
                salta = false;
                continue;
            case EsitoTestata::Saltata:
                salta = true;
                continue;
            case EsitoTestata::Fermata:
                file.chiudi();
                return false;
            }
        } else if (salta) {
            continue;
        } else if (riga.size() > 2 && TipoRecordDa(msIdentRiga) != TipoRecordOrd::Altro &&
                   (Ordine.miAnnoOrd == 0 || Ordine.mlNumRifOrd == 0)) {
            // A line, charge or level before any header belongs to no order.
            messaggio(QStringLiteral("Riga (tipo ") + TestoPerMessaggio(msIdentRiga) +
                      QStringLiteral(") che precede la testata di ogni ordine"));
            Ripristina(false);
            file.chiudi();
            return false;
        }
        if (!ScriviInTabelle(riga, msIdentRiga)) {
            Ripristina(true);
            file.chiudi();
            return false;
        }
    }
    const bool letto = file.fine();
    file.chiudi();
    if (!letto) {
        // Stopped by the user: an order whose records were not all read is not saved.
        Ripristina(true);
        return false;
    }
    if (Ordine.miAnnoOrd > 0 && Ordine.mlNumRifOrd > 0) {
        if (!Ordine.AggiornaOrd()) {
            Ripristina(true);
            return false;
        }
        Ordine.miAnnoOrd = 0;
        Ordine.mlNumRifOrd = 0;
    }
    return true;
}

CaricaOrdini::EsitoTestata CaricaOrdini::testata(const QString &riga, const ChiaveOrdine &chiave)
{
    // Another run may write the same order between the look-up and the header: the header then
    // meets its journal entry, and the order is looked up again.
    for (int giro = 0; giro < 3; ++giro) {
        GiornaleCarico::Voce v;
        switch (m_giornale.StatoOrdine(chiave, v)) {
        case GiornaleCarico::Stato::Caricato:
            m_saltati.push_back(v);
            return EsitoTestata::Saltata;
        case GiornaleCarico::Stato::InCorso:
            inCaricoAltrove(v);
            return EsitoTestata::Fermata;
        case GiornaleCarico::Stato::Interrotto:
            if (!rimuoviInterrotto(v))
                return EsitoTestata::Fermata;
            break;
        case GiornaleCarico::Stato::Nuovo:
            break;
        }
        QString resto = riga;
        if (ScriviInTabelle(resto, msIdentRiga))
            return EsitoTestata::Scritta;
        if (!Ordine.mbGiaInCarico) {
            Ripristina(true);
            return EsitoTestata::Fermata;
        }
    }
    inCaricoAltrove({});
    return EsitoTestata::Fermata;
}

void CaricaOrdini::inCaricoAltrove(const GiornaleCarico::Voce &v)
{
    QString testo = QStringLiteral("Un ordine di questo file è in caricamento da un'altra elaborazione");
    if (v.numRif > 0)
        testo = QStringLiteral("L'ordine Anno %1 Numero %2 di questo file è in caricamento da un'altra elaborazione")
                    .arg(v.anno)
                    .arg(v.numRif);
    if (!v.utente.isEmpty())
        testo += QStringLiteral(" (utente ") + v.utente + QLatin1Char(')');
    messaggio(testo + kCrLf + QStringLiteral("Il file non viene caricato ora: caricandolo di nuovo più tardi gli "
                                             "ordini già caricati non vengono duplicati."));
    Ripristina(false);
}

bool CaricaOrdini::rimuoviInterrotto(const GiornaleCarico::Voce &v)
{
    const int r = msgCom(QStringLiteral("L'ordine Anno %1 Numero %2 di questo file è rimasto a metà da "
                                        "un caricamento interrotto.")
                                 .arg(v.anno)
                                 .arg(v.numRif) +
                             kCrLf + QStringLiteral("Cancellarlo e caricarlo di nuovo?"),
                         QStringLiteral("&Sì"), QStringLiteral("&No"));
    if (r != 1)
        return false;
    QString chiave;
    return Ordine.CancOrdInElab(v.anno, v.numRif, chiave);
}

void CaricaOrdini::segnalaSaltati()
{
    if (m_saltati.empty())
        return;
    // A long list names its first orders and counts the rest.
    constexpr size_t kMassimo = 30;
    QString testo = QStringLiteral("Ordini già caricati, non caricati di nuovo:");
    for (size_t i = 0; i < m_saltati.size() && i < kMassimo; ++i)
        testo += kCrLf + QStringLiteral("Anno %1 Numero %2 dal file %3")
                             .arg(m_saltati[i].anno)
                             .arg(m_saltati[i].numRif)
                             .arg(m_saltati[i].file);
    if (m_saltati.size() > kMassimo)
        testo += kCrLf + QStringLiteral("... e altri %1").arg(m_saltati.size() - kMassimo);
    m_saltati.clear();
    messaggio(testo);
}

bool CaricaOrdini::rinomina(const QString &da, const QString &sorgente)
{
    // The loaded file takes the name ".old"; an earlier file of that name is kept, and the new
    // one takes the first free name after it.
    // Gone already: another run loading the same file renamed it once every order was in.
    if (!QFileInfo::exists(sorgente))
        return true;
    QString nuovo = sorgente + QStringLiteral(".old");
    for (int n = 1; QFileInfo::exists(nuovo); ++n)
        nuovo = sorgente + QStringLiteral(".old") + QString::number(n);
    if (!QFile::rename(sorgente, nuovo)) {
        messaggio(QStringLiteral("Impossibile rinominare il file ") + da + QStringLiteral(" in ") + nuovo +
                  kCrLf + QStringLiteral("Gli ordini del file sono stati caricati: caricandolo di nuovo non vengono "
                                         "duplicati."));
        return false;
    }
    return true;
}

bool CaricaOrdini::ContrValidFile(QString &psRiga, const QString &psIdentRiga)
{
    if (psRiga.size() <= 2)
        return true;
    const bool esito = Lettore.LeggiDatiRiga(psRiga, psIdentRiga, true);
    eventi();
    return esito;
}

bool CaricaOrdini::ScriviInTabelle(QString &psRiga, const QString &psIdentRiga)
{
    if (psRiga.size() <= 2)
        return true;
    try {
        pannello(true);
        Lettore.mlNumRifOrd = Ordine.mlNumRifOrd;
        if (!Lettore.LeggiDatiRiga(psRiga, psIdentRiga, false))
            return false;
        eventi();
        bool esito = true;
        switch (TipoRecordDa(psIdentRiga)) {
        case TipoRecordOrd::Testata:
            esito = Ordine.CreaTestata(miPrimoAnno, mlPrimoNumRif, psRiga, m_chiavi[size_t(m_ordineFile - 1)]) == 0;
            break;
        case TipoRecordOrd::Spesa:
            esito = Ordine.InsRigaSpesa(psRiga);
            break;
        case TipoRecordOrd::Dettaglio:
            esito = Ordine.ElaboraDet(psRiga);
            break;
        case TipoRecordOrd::Livello:
            esito = Ordine.ElaboraLiv(psRiga);
            break;
        case TipoRecordOrd::Altro:
            break;
        }
        if (!esito)
            return false;
        pannello(false);
        return true;
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
        return false;
    }
}


void CaricaOrdini::Ripristina(bool pbCancTest)
{
    Ordine.ScartaRighe();  // never written: nothing of them to take off
    QString testo = QStringLiteral("Caricamento interrotto");
    // Only an order this run created and has not saved: never one whose number it merely held.
    if (pbCancTest && Ordine.mbCreata && Ordine.mlNumRifOrd > 0) {
        if (!Ordine.CancOrdInElab(Ordine.miAnnoOrd, Ordine.mlNumRifOrd, Ordine.msRecLock))
            return;
        testo += kCrLf + QStringLiteral("Ultimo movimento in elaborazione cancellato");
    }
    if (mlPrimoNumRif != 0 && (mlPrimoNumRif != Ordine.mlNumRifOrd || miPrimoAnno != Ordine.miAnnoOrd))
        testo += kCrLf + QStringLiteral("Primo movimento inserito: Anno ") + QString::number(miPrimoAnno) +
                 QStringLiteral(" Numero ") + QString::number(mlPrimoNumRif);
    // What the user is told of is on disk first; when that fails, the user hears it first (the
    // orders named may be lost, and the file, not renamed, is loaded again later).
    try {
        DbConn.AttendiDisco(conn());
    } catch (const VbError &e) {
        MsgErrfrm(e.descrizione(), int32_t(e.numero()));
    }
    messaggio(testo);
}

