// What the two posting error windows (the order one and the stock movement one) share: a fixed
// dialog of boxed blue value fields Lab(10) to Lab(150) with a caption beside each, the error's
// title in labErrore, its message in LabMsgErr and the single button "Prosegui" that closes it.
// Each window gives its own name and fields; this base lays them out and shows them.
#pragma once

#include <QDialog>
#include <QString>
#include <span>

#include "common/errore_agg.h"

class QLabel;
class QPushButton;

// A value field Lab(indice) and the caption beside it, at its design position in twips.
struct PostoErrAgg {
    int indice, sinistra, alto, largo;
    const char *didascalia;
};

// No meta-object of its own: it adds no signals or slots, and each window declares its own.
class FrmErrAgg : public QDialog {
public:
    QLabel *Lab(int indice) const;  // the window's own fields among 10, 20, ... 150; else nullptr
    QLabel *labErrore = nullptr;
    QLabel *LabMsgErr = nullptr;
    QPushButton *comPresegui = nullptr;

protected:
    // Builds the window `nome` with the given fields; `messaggioInBlu` draws the message's text
    // in the value fields' blue too.
    FrmErrAgg(const QString &nome, std::span<const PostoErrAgg> campi, bool messaggioInBlu);
    // Caption and labErrore take the title, each field present its value, and LabMsgErr the
    // message; then the window is shown modally with the default pointer, and the
    // pointer in use before is given back when it closes.
    void mostraModale(const DatiErrAgg &dati);

private:
    QLabel *m_lab[16] = {};
};
