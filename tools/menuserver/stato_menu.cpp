/*
 * Answers the menu's questions from ini values held in memory, with a fallback where a key is
 * missing. Lookups go through valore(), so a getter sees an absent key as none and a key present
 * but empty as a real, empty answer. The launch data takes two forms built from the same section:
 * datiLancio() joins its switches into one text, which needs quoting, while argomentiLancio()
 * gives a list with one switch per element. The queries are const and read the ini afresh at each
 * call, keeping no cache.
 */
#include "menuserver/stato_menu.h"

#include <QCoreApplication>

namespace {
const QString SezMenu = QStringLiteral("Menu");
const QString SezParametri = QStringLiteral("Parametri");
const QString SezLancio = QStringLiteral("Lancio");
const QString SezTasti = QStringLiteral("TastiCtrl");
// Serves twice: as the start of a requested key and, with the user's name appended, as the ini
// section holding that user's settings.
const QString PrefissoPersonal = QStringLiteral("Personal.");
const QString SepPersonal = QStringLiteral(".§");

// A switch inside the launch data's text of switches (syntax of platform/switches.h): a value
// holding blanks or quotes is quoted, its quotes doubled.
QString switchInTesto(const QString &nome, const QString &valore)
{
    if (!valore.contains(QLatin1Char(' ')) && !valore.contains(QLatin1Char('\t')) && !valore.contains(QLatin1Char('"')))
        return QLatin1Char('/') + nome + QLatin1Char(':') + valore;
    // Quotes are doubled before the outer pair is added, so those two stay single: F with the
    // value Conto "A" gives /F:"Conto ""A""".
    QString v = valore;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('/') + nome + QStringLiteral(":\"") + v + QLatin1Char('"');
}

// A switch as one argument of the program: no quoting, the program joins its arguments with
// rigaComando() before reading them.
QString switchArgomento(const QString &nome, const QString &valore)
{
    return QLatin1Char('/') + nome + QLatin1Char(':') + valore;
}
}  // namespace

StatoMenu::StatoMenu() : m_ini(IniFile::daTesto(QString())) {}

StatoMenu StatoMenu::daFile(const QString &percorso)
{
    std::optional<IniFile> ini = IniFile::apri(percorso);
    if (!ini)
        throw VbError(ErrNum::FileNotFound, QStringLiteral("File del menu non trovato: %1").arg(percorso),
                      QStringLiteral("menuserver"));
    StatoMenu s;
    s.m_ini = *ini;
    return s;
}

StatoMenu StatoMenu::daTesto(const QString &testo)
{
    StatoMenu s;
    s.m_ini = IniFile::daTesto(testo);
    return s;
}

std::optional<QString> StatoMenu::valore(const QString &sezione, const QString &chiave) const
{
    return m_ini.valore(sezione, chiave);
}

QString StatoMenu::idMenu() const { return valore(SezMenu, QStringLiteral("Id")).value_or(QStringLiteral("MENU")); }

QString StatoMenu::utente() const
{
    // An empty Utente key still wins here and gives an empty user; the environment is asked only
    // when the key is absent.
    if (auto u = valore(SezMenu, QStringLiteral("Utente")))
        return *u;
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? QStringLiteral("utente") : env;
}

QString StatoMenu::nomeProgramma() const { return valore(SezMenu, QStringLiteral("NomeProgramma")).value_or(QString()); }

QString StatoMenu::fileIni() const { return valore(SezMenu, QStringLiteral("FileIni")).value_or(QString()); }

VbDate StatoMenu::dataMenu() const
{
    // A date that leggiData() cannot read falls through to today, just like a missing key; a
    // readable one loses its time of day.
    if (auto d = valore(SezMenu, QStringLiteral("Data")))
        if (std::optional<VbDate> letta = leggiData(*d))
            return letta->dateOnly();
    return VbDate::today();
}

std::optional<QString> StatoMenu::parametro(const QString &chiave) const
{
    if (chiave.startsWith(PrefissoPersonal, Qt::CaseInsensitive)) {
        const QString resto = chiave.mid(PrefissoPersonal.size());
        const qsizetype sep = resto.indexOf(SepPersonal);
        if (sep >= 0) {
            // For user anna, "Personal.Video.§Colore" leaves "Video.§Colore"; the separator is
            // found at 5, and the key "Video.Colore" is read in section "Personal.anna".
            const QString nome = resto.left(sep) + QLatin1Char('.') + resto.mid(sep + SepPersonal.size());
            if (auto v = valore(PrefissoPersonal + utente(), nome))
                return v;
        }
        // A personal key ends here even when malformed or not stored: it gets the marker, never a
        // value from the company parameters.
        return MarcaNonMemorizzato;
    }
    // Comes before the built-in answers so that the file can override them, even with an empty
    // value.
    if (auto v = valore(SezParametri, chiave))
        return v;
    if (chiave.compare(QLatin1String("VersMenu"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1.07");
    if (chiave.compare(QLatin1String("MenuProcId"), Qt::CaseInsensitive) == 0)
        return QString::number(QCoreApplication::applicationPid());
    return std::nullopt;
}

QString StatoMenu::tastoCtrl(const QString &codice) const { return valore(SezTasti, codice).value_or(QString()); }

DatiLancioMenu StatoMenu::datiLancio() const
{
    DatiLancioMenu d;
    QStringList sw;
    if (auto f = valore(SezLancio, QStringLiteral("Finestra")); f && !f->isEmpty())
        sw << switchInTesto(QStringLiteral("F"), *f);
    if (auto h = valore(SezLancio, QStringLiteral("Help")); h && !h->isEmpty())
        sw << switchInTesto(QStringLiteral("H"), *h);
    // Only S, in either case, adds the switch; another value counts as no.
    if (auto ro = valore(SezLancio, QStringLiteral("SolaLettura"));
        ro && ro->compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        sw << QStringLiteral("/RO");
    d.osParam = sw.join(QLatin1Char(' '));
    d.osChiLancia = valore(SezLancio, QStringLiteral("ChiLancia")).value_or(QString());
    d.osKeySecLancia = valore(SezLancio, QStringLiteral("KeySecLancia")).value_or(QString());
    d.osParamLancia = valore(SezLancio, QStringLiteral("ParamLancia")).value_or(QString());
    d.osTipoForm = valore(SezLancio, QStringLiteral("TipoForm")).value_or(QString());
    return d;
}

QString StatoMenu::programma() const { return valore(SezLancio, QStringLiteral("Programma")).value_or(QString()); }

QStringList StatoMenu::argomentiLancio() const
{
    QStringList a;
    // Added unconditionally, unlike the switches below, which are left out when their value is
    // missing or empty.
    a << switchArgomento(QStringLiteral("M"), idMenu());
    if (auto p = valore(SezLancio, QStringLiteral("Parametro")); p && !p->isEmpty())
        a << switchArgomento(QStringLiteral("P"), *p);
    if (auto f = valore(SezLancio, QStringLiteral("Finestra")); f && !f->isEmpty())
        a << switchArgomento(QStringLiteral("F"), *f);
    if (auto i = valore(SezLancio, QStringLiteral("FileIniSuite")); i && !i->isEmpty())
        a << switchArgomento(QStringLiteral("I"), *i);
    return a;
}
