// What differs among the three recovery windows (sales orders, quotes, purchase orders): texts,
// places of the empty-state controls, order tables, lock kinds and codes, the run's journal and
// saved-parameter names, the list's column headers and the re-read messages. Everything else of
// the windows is one design.
#pragma once

#include <QString>
#include <QStringList>

enum class Famiglia { Vendite, Preventivi, Acquisti };

struct PostoTwips {
    int left, top;
};

struct ConfigRipristino {
    Famiglia famiglia;
    QString nomeFinestra;     // "frmUnLockOrdVen"
    QString caption;
    QString label0;           // first warning above the list
    QString captionOk;        // "&Elabora Ordine"
    QString labSvuotato;
    PostoTwips posAnnulla1, posNessuno, posSvuotato;
    QString tabTes, tabDett, tabLiv, tabDettApp, tabLivApp;
    QString tipoDoc;          // gsTipoDoc while the window is open: "O" or "A"
    bool impegna = true;      // the family's rows count in the committed or ordered quantities
    QString tipoLock;         // kind of the window's own locks: "O", "P", "A"
    QString gestDoc;          // code of document editing: "O", "P", "A"
    QString gestEva;          // code of the window's fulfilment runs: "3", "5", "6"
    QString programmaDocDaElab;  // the runs' journal identifier; empty: the runs keep none
    QString idAppoggio;       // class name of the runs' saved parameters in AppoggioTemp
    QString colNumero;        // header of the number column: "ORD." / "Prev."
    QString colStatoTesto;    // header of the lock's stage text
    QString colStato;         // header of the lock's stage code: "FlagStatoORD" / "FlagStatoPre"
    QString colStatoFiglio;   // header of the child's stage text
    QString titoloPassaA;
    QString msgPadreSbloccato;   // the parent lock re-read and gone
    QString msgDuplicazione;     // first line of the message after a duplication's header step
};

const ConfigRipristino &configRipristino(Famiglia f);

// Column headers of the lock list, in order. The first twelve (thirteen in the purchase window
// with "Tipo") are the designed ones; the hidden "Tipo" (the listed lock's own kind) and
// "UtenteMov" (the child lock's user) are in every window, for the dispatch and the re-reads.
QStringList IntestazioniElenco(const ConfigRipristino &c);
// Width in twips at screen factor 1 of each column (0: hidden).
QList<int> LarghezzeElenco(const ConfigRipristino &c);

namespace ColonneElenco {
inline const QString Utente = QStringLiteral("Utente");
inline const QString Anno = QStringLiteral("Anno");
inline const QString DataOra = QStringLiteral("Data e Ora");
inline const QString StatoMov = QStringLiteral("FlagStatoMOV");
inline const QString Gestione = QStringLiteral("Gestione");
inline const QString AnnoMov = QStringLiteral("AnnoMov");
inline const QString Mov = QStringLiteral("Mov");
inline const QString TipoMov = QStringLiteral("TipoMov");
inline const QString Tipo = QStringLiteral("Tipo");
inline const QString UtenteMov = QStringLiteral("UtenteMov");
}  // namespace ColonneElenco
