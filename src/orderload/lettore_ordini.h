// The reading side of order loading, usable without any window: the values of the last record
// of each type, the record reader with its progress texts, and the code checks that look a
// record's codes up in the company database and, in the load pass, put the company's own codes
// in place of translated ones. The order-loading window owns one LettoreOrdini for its run and
// shows `Pannello` after each record.
//
// A file is read twice: the check pass (pbContrVal True) reads every record, reports each
// missing code and writes nothing; the load pass (False) reads again, translates and lets the
// writers store the values. Call IniziaFile() before the check pass of each file, so that
// nothing one file declared carries over into the next.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "orderload/campi_agg.h"
#include "orderload/tracciato_ordini.h"
#include "orderload/trascodifica.h"
#include "platform/variant.h"

// The fixed values of one record, numbered like its fields (index 0 unused). Text, note and
// code fields hold texts; numbers Doubles; "or empty" kinds Null when empty; integers Integer
// or Long; dates a date (01/01/100 when the field has none).
struct DatiRecordOrd {
    TipoRecordOrd tipo = TipoRecordOrd::Altro;
    std::vector<Variant> valori;
    // Detail record only: the level groups of the line's article, set by the detail check and
    // read by the level check; empty when the line names no article.
    QString LivGruppo1, LivGruppo2;

    void prepara(TipoRecordOrd t);
    Variant &operator[](int campo) { return valori.at(static_cast<size_t>(campo)); }
    const Variant &operator[](int campo) const { return valori.at(static_cast<size_t>(campo)); }
    QString testo(int campo) const { return valori.at(static_cast<size_t>(campo)).text(); }
    bool vuoto(int campo) const;
};

// Why the text of a stored field is not what its kind asks for.
enum class DifettoCampoOrd { Nessuno, NonNumero, FuoriIntervallo, NonData };

// The company's default sales account ("CauCon.GruppoVen", "CauCon.MastroVen",
// "CauCon.ContoVen") into a detail record.
void ContoVenditaDitta(DatiRecordOrd &d);

// One entry of a record's code list: the table named in the message and the code as read.
struct VoceCodice {
    QString tabella;
    QString codice;
};

// The texts of the progress panel for the record just read.
struct PannelloRecord {
    QString LabTSDL, LabTit1, labDet1, LabTit2, LabDet2;
};

class LettoreOrdini {
public:
    // `nomeConn` empty: the company connection (gsNomeConn) at the time of each call.
    explicit LettoreOrdini(QString nomeConn = {});

    // The list of translated tables (personal setting "tutti"/"TabTrascod"): kept with ";" at
    // both ends; empty means every table is translated.
    void ImpostaTabTrascod(const QString &lista);
    const QString &TabTrascod() const { return msTabTrascod; }
    // True when the list is empty or names the table as a whole entry, without regard to case
    // ("Articoli" does not match "ArticoliFor").
    bool TraduzioneAttiva(const QString &tabella) const;

    // Forgets what the previous file declared (the extra-column lists and the level groups) and
    // every code looked up so far. `psFile` is named by the messages about values and extra
    // columns, with the line the run is at (RigaInLettura).
    void IniziaFile(const QString &psFile = {});
    QString FileInLettura;
    qsizetype RigaInLettura = 0;

    // Reads the fixed fields of a record off `psRiga` (the line after its type and TAB; on
    // return what follows the fixed fields, the extra columns), fills the record values, the
    // code list and the panel, and runs the record's check. True when the check passed or the
    // type is none of "T", "D", "S", "L"; False when a check failed, a stored field is not what
    // its kind asks for (a number, a date within range: one message naming file, line and
    // fields; the load pass then writes nothing of the record), or the line could not be read
    // (shown in the error window with the line, cut to what a message can hold).
    bool LeggiDatiRiga(QString &psRiga, const QString &psIdentRiga, bool pbContrVal);

    // The checks; each answers False after one message per missing code.
    bool ContrCodTestata(DatiRecordOrd &dati, bool pbContrVal);
    bool ContrCodDettaglio(DatiRecordOrd &dati, bool pbContrVal);
    bool ContrCodSpesa(DatiRecordOrd &dati, bool pbContrVal);
    bool VerifLivello(const QString &psLivello1, const QString &pslivello2, bool pbContrVal);

    // A "CampiAgg:" line: replaces the extra-column lists (see campi_agg.h), which apply to
    // the records after it, in either pass. False, after one message naming file, line and
    // columns, when the line names a column that its record writes itself (a fixed or key
    // column) or one column twice, or lacks its last type piece: such a file is not loaded.
    bool NomiCamiAggOrd(const QString &psTipoContenuto);

    // Header lookups of the header writer: the customer account whose CodTrascodifica is the
    // header's ContoCli (four empty texts when none), and the price type of the header's
    // document type (empty text when none).
    void LeggiContoTras(QString &gruppo, QString &mastro, QString &conto, QString &tipo) const;
    Variant LeggiPrezzoOrd() const;

    DatiRecordOrd DatiTestata, DatiDettaglio, DatiSpesa, DatiLivello;
    // Indexed from 1 (header 1..16, detail 1..5, charge 1..2); header entry 11 stays empty.
    std::vector<VoceCodice> TabCodTestata, TabCodDettaglio, TabCodSpesa;
    CampiAggOrd CampiAgg;
    PannelloRecord Pannello;
    // Called after the panel texts change (the window copies them to its labels).
    std::function<void()> PannelloAggiornato;
    // The number of the order in progress, shown for detail and charge records in the load pass.
    int32_t mlNumRifOrd = 0;

    QString nomeConn() const;

    // The look-ups of the codes of one file, each answered by the database once per file (why
    // that is safe: see lettore_ordini.cpp). The key is a query's text and its values; nullptr
    // when it was not asked yet.
    const RigaLetta *CodiceLetto(const QString &chiave) const;
    void RicordaCodice(const QString &chiave, const RigaLetta &riga) const;
    static QString ChiaveCodice(const QString &sql, const QStringList &valori);
    // The text of a look-up of shape `forma` (an address standing for the texts `crea` joins) in
    // its `variante`, made once per file.
    const QString &TestoRicerca(const void *forma, int variante, const std::function<QString()> &crea) const;
    // PrimaRiga of a read-only query whose "?" take `valori` in order, answered once per file.
    RigaLetta PrimaRigaRicordata(const QString &sql, const QStringList &valori, const QStringList &colonne) const;

private:
    DatiRecordOrd &Dati(TipoRecordOrd tipo);
    void LeggiCampi(QString &psRiga, DatiRecordOrd &dati);
    void RiempiCodici(TipoRecordOrd tipo);
    void MostraRecord(TipoRecordOrd tipo, bool pbContrVal);
    // A date field of the header as the progress panel shows it.
    QString DataComeLetta(int campo) const;
    // Where the line being read stands, at the head of a message ("Errore nel file …, riga …").
    QString Posizione() const;
    // The message about the fields of the record just read that are not what their kind asks
    // for; False when there were any.
    bool SegnalaDifetti(const QString &psIdentRiga);
    // Shows why a detail or level record's quantity or amounts are past what the program keeps
    // exactly, naming the file, its line and the order; false then.
    bool SegnalaGrandezze(TipoRecordOrd tipo, const QString &psIdentRiga);

    struct CampoDifettoso {
        int campo;
        const char *colonna;
        QString testo;
        DifettoCampoOrd difetto;
    };
    std::vector<CampoDifettoso> m_difetti;  // of the record just read

    QString m_nomeConn;
    QString msTabTrascod;
    mutable QHash<QString, bool> m_tradotte;  // TraduzioneAttiva's answers for the list above
    mutable QHash<QString, RigaLetta> m_codiciLetti;
    mutable QHash<std::pair<const void *, int>, QString> m_testiRicerca;
};
