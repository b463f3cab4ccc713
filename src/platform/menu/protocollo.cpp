/*
 * Translates values and errors between the program and the menu's bus messages. aDBus turns a
 * Variant or DatoMenu into a type code plus payload; daDBus and varianteDaDBus turn it back,
 * checking the payload against the code and raising a type mismatch through malformato when the
 * two disagree. testoErrore and sollevaErrore are the same kind of pair for errors. None of the
 * conversions calls registraTipi, so it has to run before a VarDBus or a list of them is put on
 * the bus.
 */
#include "platform/menu/protocollo.h"

#include <QDBusMetaType>
#include <QMetaType>

QString MenuDBus::servizioMenu()
{
    const QString env = qEnvironmentVariable(VariabileServizio).trimmed();
    return env.isEmpty() ? QString::fromLatin1(ServizioPredefinito) : env;
}

QDBusArgument &operator<<(QDBusArgument &arg, const VarDBus &v)
{
    arg.beginStructure();
    arg << v.tipo << v.valore;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, VarDBus &v)
{
    arg.beginStructure();
    arg >> v.tipo >> v.valore;
    arg.endStructure();
    return arg;
}

void MenuDBus::registraTipi()
{
    // The initialiser of a local static runs once, on the first call, even if several threads
    // arrive together.
    static const bool fatto = [] {
        qDBusRegisterMetaType<VarDBus>();
        qDBusRegisterMetaType<QList<VarDBus>>();
        return true;
    }();
    (void)fatto;
}

namespace {

[[noreturn]] void malformato(const QString &perche)
{
    throw VbError(ErrNum::TypeMismatch,
                  QStringLiteral("Valore non valido dal menu: %1").arg(perche), QStringLiteral("MenuDBus"));
}

VarDBus scalare(int16_t tipo, const QVariant &v)
{
    VarDBus r;
    r.tipo = tipo;
    r.valore = QDBusVariant(v);
    return r;
}

}  // namespace

VarDBus MenuDBus::aDBus(const Variant &v)
{
    // The numeric values of VarType go on the wire as they are, so renumbering that enum changes
    // the protocol for both ends.
    const auto tipo = static_cast<int16_t>(v.type());
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Missing:
        // D-Bus has no null value and a variant must hold something, so an empty text fills the
        // place. The reader goes by the code and ignores it.
        return scalare(tipo, QString());
    // The explicit type in each fromValue fixes the D-Bus signature: short gives n, int gives i,
    // qlonglong gives x. A wider type here would change what the other end receives.
    case VarType::Integer: return scalare(tipo, QVariant::fromValue<short>(static_cast<short>(v.rawInt())));
    case VarType::Long: return scalare(tipo, QVariant::fromValue<int>(static_cast<int>(v.rawInt())));
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return scalare(tipo, QVariant::fromValue<double>(v.rawDouble()));
    // Currency travels as its raw integer, which avoids the rounding a double could bring;
    // varianteDaDBus rebuilds it with fromRaw.
    case VarType::Currency: return scalare(tipo, QVariant::fromValue<qlonglong>(v.rawInt()));
    case VarType::Boolean: return scalare(tipo, QVariant::fromValue<bool>(v.rawInt() != 0));
    case VarType::String: return scalare(tipo, QVariant::fromValue<QString>(v.rawString()));
    }
    return scalare(static_cast<int16_t>(VarType::Empty), QString());
}

VarDBus MenuDBus::aDBus(const DatoMenu &d)
{
    if (!d.isVettore())
        return aDBus(d.valore());
    QList<VarDBus> elementi;
    elementi.reserve(d.conta());
    for (const Variant &e : d.elementi())
        elementi << aDBus(e);
    VarDBus r;
    r.tipo = TipoVettore;
    // The whole list becomes one QVariant, whose elements are each a code and a value. QtDBus can
    // marshal it only because registraTipi also registers the list type.
    r.valore = QDBusVariant(QVariant::fromValue(elementi));
    return r;
}

static qlonglong intero(const QVariant &v, qlonglong min, qlonglong max)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // toLongLong alone would accept the text "12" and round 2.7 to 3, so texts and doubles are
    // refused by their type.
    if (!ok || v.userType() == QMetaType::QString || v.userType() == QMetaType::Double)
        malformato(QStringLiteral("atteso un numero intero"));
    // The type code and the payload arrive separately and may disagree in width: code Integer with
    // 40000 exceeds 32767 and raises here, where a bare cast would give -25536.
    if (n < min || n > max)
        malformato(QStringLiteral("numero fuori dai limiti"));
    return n;
}

static double reale(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Whole numbers are accepted and widened, but a text is refused even when it reads as a
    // number.
    if (!ok || v.userType() == QMetaType::QString)
        malformato(QStringLiteral("atteso un numero"));
    return d;
}

Variant MenuDBus::varianteDaDBus(const VarDBus &v)
{
    const QVariant &x = v.valore.variant();
    // The code is whatever the sender wrote. One that matches no case, the array code included,
    // drops out of the switch and raises at the end.
    switch (static_cast<VarType>(v.tipo)) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Missing: return Variant::missing();
    case VarType::Integer: return Variant(static_cast<int16_t>(intero(x, INT16_MIN, INT16_MAX)));
    case VarType::Long: return Variant(static_cast<int32_t>(intero(x, INT32_MIN, INT32_MAX)));
    case VarType::Single: return Variant(static_cast<float>(reale(x)));
    case VarType::Double: return Variant(reale(x));
    case VarType::Currency: return Variant(Currency::fromRaw(intero(x, INT64_MIN, INT64_MAX)));
    case VarType::Date: return Variant(VbDate::fromSerial(reale(x)));
    case VarType::Boolean:
        if (x.userType() != QMetaType::Bool)
            malformato(QStringLiteral("atteso un valore vero o falso"));
        return Variant(x.toBool());
    case VarType::String:
        if (x.userType() != QMetaType::QString)
            malformato(QStringLiteral("atteso un testo"));
        return Variant(x.toString());
    }
    malformato(QStringLiteral("tipo %1 sconosciuto").arg(v.tipo));
}

DatoMenu MenuDBus::daDBus(const VarDBus &v)
{
    if (v.tipo != TipoVettore)
        return DatoMenu(varianteDaDBus(v));
    const QVariant &x = v.valore.variant();
    QList<VarDBus> elementi;
    // QtDBus hands over a compound value inside a variant still undecoded, as a QDBusArgument; the
    // cast decodes it through the operator>> above.
    if (x.userType() == qMetaTypeId<QDBusArgument>())
        elementi = qdbus_cast<QList<VarDBus>>(x);  // as it arrives from the bus
    else if (x.canConvert<QList<VarDBus>>())
        elementi = x.value<QList<VarDBus>>();      // a call that never left the process
    else
        malformato(QStringLiteral("atteso un vettore"));
    QList<Variant> valori;
    valori.reserve(elementi.size());
    for (const VarDBus &e : elementi) {
        // varianteDaDBus would refuse a nested array too, but only as an unknown type; checking
        // here gives a message that names the cause.
        if (e.tipo == TipoVettore)
            malformato(QStringLiteral("vettore dentro un vettore"));
        valori << varianteDaDBus(e);
    }
    return DatoMenu::vettore(std::move(valori));
}

QString MenuDBus::testoErrore(long numero, const QString &descrizione)
{
    return QStringLiteral("%1: %2").arg(numero).arg(descrizione);
}

void MenuDBus::sollevaErrore(const QDBusError &errore, const QString &operazione)
{
    const QString origine = QStringLiteral("MenuClient.") + operazione;
    // This has to come before the switch: Qt knows only the standard error names, so the program's
    // own name would land in the default case and lose its number.
    if (errore.name() == QLatin1String(NomeErrore)) {
        const QString msg = errore.message();
        const qsizetype pos = msg.indexOf(QLatin1String(": "));
        bool ok = false;
        // Only the first ": " separates, so "13: Campo: vuoto" gives number 13 and description
        // "Campo: vuoto". Without a separator, or with something other than a number before it, ok
        // stays false and the whole message goes out as 440.
        const long numero = pos > 0 ? msg.left(pos).toLong(&ok) : 0;
        if (ok)
            throw VbError(numero, msg.mid(pos + 2), origine);
        throw VbError(ErrMenu::ErroreAutomazione, msg, origine);
    }
    switch (errore.type()) {
    // A call that ran out of time counts as the menu being gone, so a server that is merely slow
    // also gives 462.
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        throw VbError(ErrMenu::MenuNonDisponibile,
                      QStringLiteral("Il menu principale non risponde (%1)").arg(errore.message()), origine);
    default:
        throw VbError(ErrMenu::ErroreAutomazione,
                      QStringLiteral("Errore nel colloquio col menu: %1 %2").arg(errore.name(), errore.message()),
                      origine);
    }
}
