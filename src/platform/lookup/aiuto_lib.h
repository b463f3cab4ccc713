// The code-lookup library: decodes a code typed in a field into its description ("** INESISTENTE
// **" when the table has no such code), reads named columns of a coded record, gives the
// exchange rate of a currency, and shows the lookup window that lists the codes of a table
// with a search and a filter. The kinds of code are the lookup ids of aiuto_tabelle.h.
//
// Settings, by the names the program uses (Opzioni().ovLeggiPar and ogComlin().ovLeggiPar):
// - "RetZeroRec" 1: a lookup whose first search finds no row returns at once with the result 1
//   and nothing chosen, instead of showing an empty list;
// - "MargSopra", "MargSotto", "MargSin", "MargDestra": space added around the lookup window's
//   contents, twips;
// - "ForzaPassThrough", "MostraImg": accepted; every query already goes to the engine as it
//   is, and the lookup window shows no pictures.
// Impostazioni().olColBackOk is the back colour a code field takes when a code is chosen in the
// lookup window; Decodifica gives a field whose code does not exist the error colour, and a
// field whose code exists, or an empty one, the normal colour (both handed over by Inizializza).
//
// Column lists and filters may come from the user's settings: a column list can only choose
// columns of the id's table, and a filter is read into its parts and written again as SQL (see
// aiuto_filtro.h), so neither can change what the query does.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/db/dao.h"
#include "platform/variant.h"

class MenuClient;
class scDbConn;
class FrmAiuto;
struct TabellaAiuto;
class ColonneTabella;

// Parameters by name.
class ParametriAiuto {
public:
    Variant ovLeggiPar(const QString &nome) const;  // Empty when never set
    void ovLeggiPar(const QString &nome, const Variant &valore);

private:
    QHash<QString, Variant> m_valori;  // folded name
};

class OpzioniAiuto : public ParametriAiuto {
public:
    ParametriAiuto &ogComlin() { return m_comlin; }

private:
    ParametriAiuto m_comlin;
};

struct ImpostazioniAiuto {
    int32_t olColBackOk = 0xFFFF80;
};

// The notifications the library sends its host program.
class EventiAiuto : public QObject {
    Q_OBJECT
signals:
    // The user wants to go back to the menu.
    void ClsMainMenuFrm();
    // A code is about to be decoded: the host may prepare; it answers in pvRitorno.
    void ClsPrepDecod(const QString &psId, const QString &psKeyBase, const QString &psCampo, Variant &pvValore,
                      Variant &pvSoloDecod, Variant &pvSqlNoFiltro, Variant &pvRitorno);
    // Keys of a program the library wants launched.
    void LanciaKeyPrim(const QString &psLanciaKeyPrim);
    void LanciaKeySec(const QString &psLanciaKeySec);
};

// The lookup library's companion: switched on and told the menu at start-up.
class AiutoSupp {
public:
    void Imposta(bool attivo) { obAttivo = attivo; }
    void ImpostaMenu(MenuClient *menu) { ogMenu = menu; }
    bool obAttivo = false;
    MenuClient *ogMenu = nullptr;
};

class AiutoLibreria {
public:
    static const QString Inesistente;  // "** INESISTENTE **"

    AiutoLibreria();
    ~AiutoLibreria();
    AiutoLibreria(const AiutoLibreria &) = delete;
    AiutoLibreria &operator=(const AiutoLibreria &) = delete;

    // The program's context: main window, menu, companion, connection, database, the normal
    // and error colours of fields, the help mode and the date format.
    void Inizializza(QWidget *principale, MenuClient *menu, AiutoSupp *supp, scDbConn &conn, const QString &nomeConn,
                     const DbDatabase &dao, int32_t colNormale, int32_t colErrore, const QString &modoAiuto,
                     const QString &formatoData);

    ::FrmAiuto *FrmAiuto();
    EventiAiuto *Eventi() { return m_eventi.get(); }
    ImpostazioniAiuto &Impostazioni() { return m_impostazioni; }
    OpzioniAiuto &Opzioni() { return m_opzioni; }
    // Type 12: a parameter of the lookup window (the same names as the options).
    void ImpostaPar(int tipo, const QString &nome, const Variant &valore);

    // The lookup window for a code field. The key says how the typed code searches: F2 (113)
    // codes beginning with it, F3 (114) descriptions holding it, any other key every code;
    // a negative key -(n + 1) is an automatic lookup searching as Fn (key 111 + n). Returns when the
    // user has finished: 0, or 1 when "RetZeroRec" is 1 and the search found nothing. scelto
    // is 1 when a code was chosen (then in the code field, its description in the other), 0
    // otherwise. colonne: further columns to list, separated by commas; filtro: a filter.
    Variant Ricerca(const QString &id, QWidget *codice, QWidget *descrizione, int keyCode, QWidget *finestraAttiva,
                    const Variant &valore, int &scelto, const Variant &valore8, const QString &colonne,
                    const QString &filtro);

    // Decodes the code in the code field: -1 when it exists (its description shown), 0 when it
    // does not ("** INESISTENTE **", error colour) and for an empty code (description emptied,
    // normal colour: an empty code is not in error).
    Variant Decodifica(const QString &id, QWidget *codice, QWidget *descrizione, const Variant &valore, int soloDecod,
                       const QString &testo7, const Variant &valore6, Variant &valore8, const QString &filtro);

    // Reads the named columns of the coded record into campi (names in, values out, same
    // places; plain or qualified by the id's table). 0 read, -1 no such record (campi left as
    // they are), 1 read error (a column the table lacks, a database error). descrizione gets
    // the record's description.
    Variant LeggiCampi(const QString &id, const Variant &codice, QString &descrizione, const Variant &valore,
                       QList<Variant> &campi, const QString &filtro);

    // The exchange rate of a currency (a) on a date (b) into c: the latest rate of the table
    // "Cambi" (Moneta, Data, Cambio) on or before the date, when the company database has
    // one; 1 for the company currency (the menu's "Ditta.Moneta", "Euro" when not set). 0 when
    // a rate was given, -1 when none is known (c is then left as it was). d is not used.
    Variant DecodificaVarie(const Variant &a, const Variant &b, Variant &c, const Variant &d);

    // The program's context as Inizializza gave it.
    scDbConn *conn() const { return m_conn; }
    const QString &nomeConn() const { return m_nomeConn; }
    QWidget *principale() const { return m_principale; }

private:
    friend class ::FrmAiuto;
    const TabellaAiuto &tabella(const QString &id) const;
    ColonneTabella colonne(const TabellaAiuto &t) const;
    QString condizioneCodice(const TabellaAiuto &t, const QString &codice) const;
    void preparaDecodifica(const QString &id, const TabellaAiuto &t, const QString &codice, int soloDecod);

    QPointer<QWidget> m_principale;
    MenuClient *m_menu = nullptr;
    AiutoSupp *m_supp = nullptr;
    scDbConn *m_conn = nullptr;
    QString m_nomeConn;
    DbDatabase m_dao;
    int32_t m_colNormale = static_cast<int32_t>(0x80000005u);
    int32_t m_colErrore = 255;
    QString m_modoAiuto;
    QString m_formatoData;

    std::unique_ptr<EventiAiuto> m_eventi;
    ImpostazioniAiuto m_impostazioni;
    OpzioniAiuto m_opzioni;
    QPointer<::FrmAiuto> m_frm;
};

// The program-wide lookup library, set at start-up.
extern std::shared_ptr<AiutoLibreria> AiutoLib;
