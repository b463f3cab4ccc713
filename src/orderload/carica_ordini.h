// The order-file run: for each listed file its companion table file first, then a check pass
// that reads every record and reports every missing code without writing, then a load pass
// that writes each order (header with a new number and its lock, charges, staged lines and
// size levels) and saves it from the staging tables, one order at a time. A file loaded to the
// end is renamed with ".old" so that it is no longer listed.
//
// Orders already saved survive a failure; the order in progress is removed. Which orders of a
// file are in is kept in the loaded-orders journal (GiornaleCarico), so that loading the same
// file again after a failure, a stop or a crash loads only what is missing. A file's path is
// mapped to its local form once, where the run takes it.
//
// No window here: the order-loading window owns one CaricaOrdini and plugs its hooks in.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orderload/caricatore_tabelle.h"
#include "orderload/giornale_carico.h"
#include "orderload/lettore_ordini.h"
#include "orderload/scrittura_ordine.h"
#include "orderload/testo_1252.h"

// Where the run is in a file; the ".old" rename comes only after the whole load pass.
namespace FaseFileOrd {
constexpr int Lettura = 0;     // table file and check pass
constexpr int Caricamento = 1; // load pass
constexpr int Chiuso = 2;      // order file read to its end
constexpr int Rinominato = 3;  // order file under its ".old" name
}  // namespace FaseFileOrd

class CaricaOrdini {
public:
    // `nomeConn` empty: the company connection at the time of each call.
    explicit CaricaOrdini(QString nomeConn = {});
    ~CaricaOrdini();

    // The settings the run, the checks and the table-file loader read (personal settings of the
    // user): the translated tables and the options of new customer accounts.
    void LeggiImpostazioni();

    // The run over the text of the file list (one full path per line, CR LF between them): every
    // file in turn until one fails. An empty line names no file. Answers the last file's result
    // (True for an empty list). The run flag must be 1 (the window's AbilDisab) for lines to be
    // read; `miStatoElab` 2 stops before the next line.
    bool EseguiLista(const QString &psLista);

    // One order file with its table file: True when loaded to the end and renamed ".old".
    bool Elabora(const QString &psFile);

    // The check of one record in the check pass, and the load of one in the load pass.
    bool ContrValidFile(QString &psRiga, const QString &psIdentRiga);
    bool ScriviInTabelle(QString &psRiga, const QString &psIdentRiga);

    // Tells the user that the load stopped; with pbCancTest first removes the order in progress.
    void Ripristina(bool pbCancTest);
    // Run flag: 0 idle, 1 running, 2 stop asked (the window's "&Interrompi").
    int16_t miStatoElab = 0;

    LettoreOrdini Lettore;
    // The table-file loader (master-data rows that travel with the order file), made with the
    // user's settings by LeggiImpostazioni (or at the first file).
    std::unique_ptr<CaricatoreTabelle> Tabelle;

    // The order in progress: its header, rows, save and removal.
    ScritturaOrdine Ordine;
    int16_t miPrimoAnno = 0;
    int32_t mlPrimoNumRif = 0;
    QString msIdentRiga;
    int miFaseFile = FaseFileOrd::Lettura;

    // Hooks of the window: let pending events run (repaint, the stop button), show the phase
    // ("Controllo del File:" ...), show or hide the progress panel, switch the hourglass.
    std::function<void()> Eventi;
    std::function<void(const QString &)> MostraFase;
    std::function<void(bool)> MostraPannello;
    std::function<void(bool)> Clessidra;
    // The line just read and the lines of the file, in each pass: how much of the file is done.
    std::function<void(qsizetype riga, qsizetype righe)> MostraPosizione;

    // The summary of the last table file loaded (shown once the run ends).
    QString RiepilogoTabelle() const;

private:
    QString conn() const;
    void eventi();
    void fase(const QString &testo);
    void pannello(bool visibile);

    bool controlloAzienda(const QString &riga, FileRighe &file);
    // The check pass (which also takes each order's key) and the load pass of one file.
    bool passoControllo(FileRighe &file, const QString &psFile, const QString &locale);
    bool passoCaricamento(FileRighe &file, const QString &psFile, const QString &locale);
    // A header of the load pass: written, or its order passed over (already in), or the file
    // stopped (the user told why).
    enum class EsitoTestata { Scritta, Saltata, Fermata };
    EsitoTestata testata(const QString &riga, const ChiaveOrdine &chiave);
    // Tells the user that another run that is alive is loading an order of the file.
    void inCaricoAltrove(const GiornaleCarico::Voce &v);
    // Asks, then removes an order a run that has ended left half-written.
    bool rimuoviInterrotto(const GiornaleCarico::Voce &v);
    // Names the orders of the file passed over as already loaded, and the files they came from.
    void segnalaSaltati();
    // Gives the file (`sorgente`, its local path; `da` as the user named it) its ".old" name.
    bool rinomina(const QString &da, const QString &sorgente);

    GiornaleCarico m_giornale;  // the loaded orders of the file being loaded
    QString m_nomeConn;
    int32_t m_ordineFile = 0;  // place of the order in progress among the file's headers
    std::vector<ChiaveOrdine> m_chiavi;            // the file's orders, from its check pass
    std::vector<GiornaleCarico::Voce> m_saltati;  // orders passed over as already loaded
};
