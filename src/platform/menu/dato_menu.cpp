/*
 * Tells a single value from an array by a flag, so that valore() and elemento() raise an error
 * when used on the wrong kind.
 */
#include "platform/menu/dato_menu.h"

#include <QStringList>

DatoMenu DatoMenu::vettore(QList<Variant> elementi)
{
    DatoMenu d;
    d.m_valore = Variant();
    d.m_elementi = std::move(elementi);
    // The flag marks an array, not the number of elements: an empty list is still an array and
    // logs as "()".
    d.m_vettore = true;
    return d;
}

const Variant &DatoMenu::valore() const
{
    if (m_vettore)
        throw VbError(ErrNum::TypeMismatch, descrizioneErrore(ErrNum::TypeMismatch), QStringLiteral("DatoMenu"));
    return m_valore;
}

const Variant &DatoMenu::elemento(qsizetype indice) const
{
    if (!m_vettore)
        throw VbError(ErrNum::TypeMismatch, descrizioneErrore(ErrNum::TypeMismatch), QStringLiteral("DatoMenu"));
    if (indice < 0 || indice >= m_elementi.size())
        throw VbError(ErrNum::SubscriptOutOfRange, descrizioneErrore(ErrNum::SubscriptOutOfRange),
                      QStringLiteral("DatoMenu"));
    return m_elementi.at(indice);
}

static QString testoValore(const Variant &v)
{
    // Empty and Missing leave no text while Null is spelled out, so an array of the text "A",
    // Empty and Null logs as "(A, , Null)".
    switch (v.type()) {
    case VarType::Empty: return QString();
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Missing: return QString();
    default: return v.toString();
    }
}

QString DatoMenu::testoLog() const
{
    if (!m_vettore)
        return testoValore(m_valore);
    QStringList parti;
    for (const Variant &e : m_elementi)
        parti << testoValore(e);
    return QLatin1Char('(') + parti.join(QStringLiteral(", ")) + QLatin1Char(')');
}
