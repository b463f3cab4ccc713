// Building the controls of the maintenance windows from their designed layout: positions and
// sizes are given in twips (15 to a pixel at the design resolution) and every control gets its
// given name, so the framework and the tests find it.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Maschere {

struct Rett {
    int left, top, width, height;  // twips
};

constexpr int px(int twips) { return twips / 15; }
void posiziona(QWidget *w, const Rett &r);
// A label of the array nome (index -1: a plain label), right-aligned as the field labels are.
QLabel *etichetta(QWidget *padre, const QString &nome, int indice, const QString &testo, const Rett &r);
// A centred bold title.
QLabel *etichettaTitolo(QWidget *padre, const QString &nome, const QString &testo, double punti, const Rett &r);
// Element indice of the text-box array "txt".
QLineEdit *campoTesto(QWidget *padre, int indice, const Rett &r);
QPushButton *pulsante(QWidget *padre, const QString &nome, const QString &testo, const Rett &r);

}  // namespace Maschere
