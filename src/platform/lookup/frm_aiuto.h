// The lookup window: lists the codes of a lookup id's table with their description and the
// columns asked for, narrowed by the caller's filter and by a search the user types (codes
// beginning with it, or descriptions holding it). Enter, a double click or "Scegli" choose the
// current row; "Annulla" and Esc close it without a choice; "Menu" asks to go back to the
// menu. One instance serves the whole program and opens as a modal window.
#pragma once

#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <cstdint>

class AiutoLibreria;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct TabellaAiuto;

class FrmAiuto : public QDialog {
    Q_OBJECT
    Q_PROPERTY(double odRisVid MEMBER odRisVid)
    Q_PROPERTY(bool obLockSpostaCurs MEMBER obLockSpostaCurs)
    Q_PROPERTY(short oiSpostaCurs MEMBER oiSpostaCurs)

public:
    // Rows shown at most; a search narrows a longer list.
    static constexpr int MaxRighe = 1000;

    explicit FrmAiuto(AiutoLibreria &libreria, QWidget *parent = nullptr);

    double odRisVid = -2;            // screen factor of the window (set at start-up)
    bool obLockSpostaCurs = false;   // the "HlpSpost" setting, kept for the window
    short oiSpostaCurs = 0;
    QPointer<QWidget> ofrmAttiva;    // the window the lookup serves

    // Hides the window, ending a lookup without a choice.
    void HideFrm();
    // "Aggiorna" reads the list again; "Scegli" and "Annulla" act as the buttons.
    void ButtonComando(const QString &comando);

    struct Richiesta {
        const TabellaAiuto *tabella = nullptr;
        QStringList colonne;   // key columns, description, further columns
        QStringList intestazioni;  // their headings
        int posDescrizione = -1;   // the description's place among them, -1 when none
        QString filtroSql;     // already checked and written as SQL
        int modo = 0;          // 0 codes beginning with, 1 descriptions holding, 2 everything
        QString testo;         // the search to start with
        bool ritornaSeVuoto = false;
    };
    struct Esito {
        bool vuoto = false;  // nothing found and ritornaSeVuoto: the window was not shown
        bool scelto = false;
        QStringList valori;  // the chosen row's values, in the order of the columns
    };
    Esito apri(const Richiesta &r);

    // Rows listed now, for the window's users and tests.
    int righe() const;

private:
    void aggiorna();
    void scegli();
    QString sql() const;

    AiutoLibreria &m_lib;
    Richiesta m_richiesta;
    Esito m_esito;
    double m_risVidApplicato = 1;
    QMargins m_margini;  // the layout's own, before the margins of the settings
    QComboBox *m_campo;
    QLineEdit *m_cerca;
    QTableWidget *m_griglia;
    QPushButton *m_scegli, *m_annulla, *m_menu;
};
