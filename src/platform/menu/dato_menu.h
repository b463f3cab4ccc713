// A value exchanged with the menu: either one Variant or an array of Variants (the menu's
// messages and commands carry arrays, such as the data of "AddSeg" or of the invoice notices).
#pragma once

#include <QList>

#include "platform/variant.h"

class DatoMenu {
public:
    // "No data": a Missing value.
    DatoMenu() : m_valore(Variant::missing()) {}
    DatoMenu(const Variant &valore) : m_valore(valore) {}
    DatoMenu(const QString &testo) : m_valore(testo) {}
    DatoMenu(const char *testo) : m_valore(testo) {}

    static DatoMenu vettore(QList<Variant> elementi);

    bool isVettore() const { return m_vettore; }
    // The single value; an array has none and raises 13 (type mismatch).
    const Variant &valore() const;
    const QList<Variant> &elementi() const { return m_elementi; }
    qsizetype conta() const { return m_elementi.size(); }
    // Element of an array, counted from 0. Not an array: 13; outside the array: 9.
    const Variant &elemento(qsizetype indice) const;
    const Variant &operator[](qsizetype indice) const { return elemento(indice); }

    // Readable form for logs: the value's text, or "(a, b, c)" for an array.
    QString testoLog() const;

private:
    Variant m_valore;
    QList<Variant> m_elementi;
    bool m_vettore = false;
};
