/*
 * Creates the labels, text boxes and buttons of the maintenance windows. Each builder makes its
 * widget a child of padre, which then owns it, names it and lets posiziona convert its rectangle
 * to pixels.
 */
#include "maintenance/maschere.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/caratteri.h"
#include "platform/ui/controlli.h"

namespace Maschere {

// Each measure is converted alone and loses its fraction: 1920 gives 128, 100 gives 6.
void posiziona(QWidget *w, const Rett &r) { w->setGeometry(px(r.left), px(r.top), px(r.width), px(r.height)); }

QLabel *etichetta(QWidget *padre, const QString &nome, int indice, const QString &testo, const Rett &r)
{
    auto *l = new QLabel(testo, padre);
    l->setObjectName(indice < 0 ? nome : Controlli::nomeElemento(nome, indice));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    posiziona(l, r);
    return l;
}

QLabel *etichettaTitolo(QWidget *padre, const QString &nome, const QString &testo, double punti, const Rett &r)
{
    auto *l = new QLabel(testo, padre);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFont(Caratteri::font(punti, true));
    posiziona(l, r);
    return l;
}

QLineEdit *campoTesto(QWidget *padre, int indice, const Rett &r)
{
    auto *t = new QLineEdit(padre);
    // Focus handlers such as FrmRicalcOrd's recognise their fields by this array name.
    t->setObjectName(Controlli::nomeElemento(QStringLiteral("txt"), indice));
    posiziona(t, r);
    return t;
}

QPushButton *pulsante(QWidget *padre, const QString &nome, const QString &testo, const Rett &r)
{
    auto *b = new QPushButton(testo, padre);
    b->setObjectName(nome);
    // In a dialog, an auto-default button could be pressed by Enter typed in a field.
    b->setAutoDefault(false);
    posiziona(b, r);
    return b;
}

}  // namespace Maschere
