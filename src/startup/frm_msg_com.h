// The shared message window frmMsgCom: a message with one to three buttons, shown modally,
// answering the 1-based number of the button pressed (0 when another message is showing).
// It is created afresh for every message and released after it. At start-up it is installed
// as the handler of the message seam (platform/messaggi.h), together with the real input box
// and file dialog, so engines keep calling the seam. The boxes of the message-box seam
// (platform/msgbox.h) are shown in this window too, with the program's captions for their
// buttons, so every question and notice looks alike. MsgErrfrm and MsgErrore show an error.
#pragma once

#include <QDialog>
#include <QList>

#include "platform/messaggi.h"
#include "platform/variant.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class FrmMsgCom : public QDialog {
    Q_OBJECT
public:
    // The window's method msgCom: lays the message out, shows it and answers the button.
    static int msgCom(const RichiestaMsg &richiesta);
    // A box of the message-box seam in a window of its own (the shared message may be open
    // under it): the 1-based number of the button pressed, 0 when closed otherwise.
    static int msgBox(const RichiestaMsg &richiesta);
    // The newest message window open now (nullptr when none): tests press its buttons.
    static FrmMsgCom *corrente();
    // Width in pixels a window needs so that its title is not cut in the title bar.
    static int larghezzaTitolo(const QString &titolo);

    QPushButton *comEsegui(int indice) const;
    int numeroBottoni() const { return int(m_com.size()); }

    QLabel *LabMessaggio = nullptr;
    QTextEdit *txtMessaggio = nullptr;
    QLineEdit *txtComRit = nullptr;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;

private:
    FrmMsgCom();
    ~FrmMsgCom() override;
    void Form_Load(bool registra);
    static int mostraNuova(const RichiestaMsg &r, bool condivisa);
    int mostra(const RichiestaMsg &r);
    void ComEsegui_Click(int indice);
    QPushButton *creaBottone(int indice);

    QList<QPushButton *> m_com;
    int m_larghezzaBottone = 0;  // pixels, element 0 after the screen adaptation
};

// Installs the real windows as the handlers of the message seams (message window, input box,
// file dialog, system message box).
void InstallaFinestreMessaggi();

// The error display routines. Without the error's description or number they take them from
// the error being handled (inside a catch block): description, " - " and the source when it
// has one; the number as the program shows it.
int MsgErrfrm(const Variant &pvError = Variant::missing(), const Variant &pverr = Variant::missing(),
              const QString &psMsgAggPri = {}, const QString &psMsgAggDop = {},
              const Variant &pvTitolo = Variant::missing());
int MsgErrore(const Variant &pvError = Variant::missing(), const Variant &pverr = Variant::missing(),
              const QString &psMsgAggPri = {}, const QString &psMsgAggDop = {});
// The text both routines show.
QString TestoErrore(const Variant &pvError, const Variant &pverr, const QString &psMsgAggPri,
                    const QString &psMsgAggDop);
