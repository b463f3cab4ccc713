// A small work window for the framework tests: three data fields (a code, a date, a note on
// several lines) with a label, a frame holding a fourth field, an OK button and a picture.
#pragma once

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "common/frm_lavoro.h"
#include "platform/ui/controlli.h"

// Builds a fixed window in its constructor and records what the framework does to it. Overrides of
// the base class hooks count preparations and store key releases, which tests read from public
// members. A test can also make the preparation fail, or show the window with the focus on a
// chosen field.
class FrmProva : public FrmLavoro {
    Q_OBJECT
public:
    explicit FrmProva(QWidget *parent = nullptr) : FrmLavoro(parent)
    {
        setObjectName(QStringLiteral("frmProva"));
        setWindowTitle(QStringLiteral("Prova"));
        setGeometry(40, 40, 500, 300);
        codice = campo(0, 20);
        data = campo(1, 50);
        note = new QPlainTextEdit(this);
        note->setObjectName(QStringLiteral("txt(2)"));
        note->setGeometry(120, 80, 300, 60);
        cornice = new QGroupBox(this);
        cornice->setObjectName(QStringLiteral("fraAltro"));
        cornice->setGeometry(10, 150, 300, 60);
        // Its parent is the frame, so its position is relative to the frame and a search of the
        // window's direct children would miss it.
        altro = new QLineEdit(cornice);
        altro->setObjectName(QStringLiteral("txt(3)"));
        altro->setGeometry(10, 20, 100, 24);
        etichetta = new QLabel(QStringLiteral("&Codice"), this);
        etichetta->setObjectName(QStringLiteral("lab(0)"));
        etichetta->setGeometry(10, 20, 100, 24);
        // The buddy makes the label's shortcut, Alt+C, move the focus to the code field.
        etichetta->setBuddy(codice);
        ok = new QPushButton(QStringLiteral("&Ok"), this);
        ok->setObjectName(QStringLiteral("ComOk"));
        ok->setGeometry(400, 250, 80, 30);
        // Each call continues from the field where the previous one ended; in another order the
        // chain could break.
        setTabOrder(codice, data);
        setTabOrder(data, note);
        setTabOrder(note, altro);
        setTabOrder(altro, ok);
    }

    // Owned by their Qt parents, so tests must not delete them.
    QLineEdit *codice, *data, *altro;
    QPlainTextEdit *note;
    QGroupBox *cornice;
    QLabel *etichetta;
    QPushButton *ok;

    int preparazioni = 0;
    bool falliscaPreparazione = false;
    struct TastoSu {
        int index, keyCode, shift;
    };
    std::vector<TastoSu> tastiSu;

    void impostaEsclusioni(const QString &e) { msEsclusioniColore = e; }
    void txt_KeyUp(int index, int keyCode, int shift) override { tastiSu.push_back({index, keyCode, shift}); }

    // Shows the window and gives the focus to a field, as the user would find it.
    void mostraConFocus(QWidget *campo)
    {
        // A widget gets keyboard focus only in an active window, so activation comes before
        // setFocus. The wait's result is ignored, so the test goes on even if activation times
        // out.
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
        (void)QTest::qWaitForWindowActive(this);
        campo->setFocus();
        QApplication::processEvents();
    }

protected:
    void Prepara() override
    {
        // Counted before the possible throw, so failed attempts are included.
        ++preparazioni;
        if (falliscaPreparazione)
            throw VbError(3146, QStringLiteral("Chiamata al server non riuscita"));
    }

private:
    QLineEdit *campo(int i, int y)
    {
        auto *e = new QLineEdit(this);
        e->setObjectName(Controlli::nomeElemento(QStringLiteral("txt"), i));
        e->setGeometry(120, y, 150, 24);
        return e;
    }
};
