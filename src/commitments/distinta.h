// The bill of materials as both postings read it: the components of a parent article with the
// component's unit factor, and the guard against a bill that contains itself.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/variant.h"

struct ComponenteDiBa {
    QString articolo;
    double qtaLegame = 0;    // ArtLegami.Qta: component quantity per unit of the parent
    double fattore = 1;      // from the link's unit to the component's stock unit
    bool distinta = false;   // the component has a bill of its own (DistBase 1 or 2)
};

// The components of psArticolo, in the order the database gives them. The unit factor is 1 when
// the link's unit is the component's stock unit, its sales factor when it is its sales unit,
// else its purchase factor; a factor without a value (a component missing from Articoli) raises.
void PerOgniComponente(const QString &psArticolo, const std::function<void(const ComponenteDiBa &)> &fai);

// True when the article's DistBase marks a bill of materials ("1" or "2").
bool HaDistinta(const Variant &distBase);

// Raises when the component is already on the path of parents being exploded; otherwise the
// path one level down.
QStringList ScendiInDistinta(const QStringList &percorso, const QString &componente);
