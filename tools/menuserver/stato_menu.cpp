#include "menuserver/stato_menu.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringDecoder>

namespace {
const QString SezMenu = QStringLiteral("Menu");
const QString SezParametri = QStringLiteral("Parametri");
const QString SezLancio = QStringLiteral("Lancio");
const QString SezTasti = QStringLiteral("TastiCtrl");
const QString PrefissoPersonal = QStringLiteral("Personal.");
const QString SepPersonal = QStringLiteral(".§");

// Switch on the program's command line and in the launch data.
QString scriviSwitch(const QString &nome, const QString &valore)
{
    return QLatin1Char('/') + nome + QLatin1Char(':') + valore;
}
}  // namespace

StatoMenu::StatoMenu() = default;

StatoMenu StatoMenu::daFile(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(ErrNum::FileNotFound, QStringLiteral("File del menu non trovato: %1").arg(percorso),
                      QStringLiteral("menuserver"));
    return daTesto(QString::fromUtf8(f.readAll()));
}

StatoMenu StatoMenu::daTesto(const QString &testo)
{
    StatoMenu s;
    QString sezione;
    for (QString riga : testo.split(QLatin1Char('\n'))) {
        riga = riga.trimmed();
        if (riga.isEmpty() || riga.startsWith(QLatin1Char(';')) || riga.startsWith(QLatin1Char('#')))
            continue;
        if (riga.startsWith(QLatin1Char('[')) && riga.endsWith(QLatin1Char(']'))) {
            sezione = riga.mid(1, riga.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        if (uguale <= 0)
            continue;
        s.m_sezioni[sezione].insert(riga.left(uguale).trimmed().toLower(), riga.mid(uguale + 1).trimmed());
    }
    return s;
}

std::optional<QString> StatoMenu::valore(const QString &sezione, const QString &chiave) const
{
    const auto s = m_sezioni.constFind(sezione.toLower());
    if (s == m_sezioni.cend())
        return std::nullopt;
    const auto v = s->constFind(chiave.toLower());
    if (v == s->cend())
        return std::nullopt;
    return *v;
}

QString StatoMenu::idMenu() const { return valore(SezMenu, QStringLiteral("Id")).value_or(QStringLiteral("MENU")); }

QString StatoMenu::utente() const
{
    if (auto u = valore(SezMenu, QStringLiteral("Utente")))
        return *u;
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? QStringLiteral("utente") : env;
}

QString StatoMenu::nomeProgramma() const { return valore(SezMenu, QStringLiteral("NomeProgramma")).value_or(QString()); }

QString StatoMenu::fileIni() const { return valore(SezMenu, QStringLiteral("FileIni")).value_or(QString()); }

VbDate StatoMenu::dataMenu() const
{
    if (auto d = valore(SezMenu, QStringLiteral("Data"))) {
        const QDate q = QDate::fromString(*d, QStringLiteral("dd/MM/yyyy"));
        if (q.isValid())
            return VbDate::fromQDate(q);
    }
    return VbDate::fromQDate(QDate::currentDate());
}

std::optional<QString> StatoMenu::parametro(const QString &chiave) const
{
    if (chiave.startsWith(PrefissoPersonal, Qt::CaseInsensitive)) {
        const QString resto = chiave.mid(PrefissoPersonal.size());
        const qsizetype sep = resto.indexOf(SepPersonal);
        if (sep >= 0) {
            const QString nome = resto.left(sep) + QLatin1Char('.') + resto.mid(sep + SepPersonal.size());
            if (auto v = valore(PrefissoPersonal + utente(), nome))
                return v;
        }
        return MarcaNonMemorizzato;
    }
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
        sw << scriviSwitch(QStringLiteral("F"), *f);
    if (auto h = valore(SezLancio, QStringLiteral("Help")); h && !h->isEmpty())
        sw << scriviSwitch(QStringLiteral("H"), *h);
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
    a << scriviSwitch(QStringLiteral("M"), idMenu());
    if (auto p = valore(SezLancio, QStringLiteral("Parametro")); p && !p->isEmpty())
        a << scriviSwitch(QStringLiteral("P"), *p);
    if (auto f = valore(SezLancio, QStringLiteral("Finestra")); f && !f->isEmpty())
        a << scriviSwitch(QStringLiteral("F"), *f);
    if (auto i = valore(SezLancio, QStringLiteral("FileIniSuite")); i && !i->isEmpty())
        a << scriviSwitch(QStringLiteral("I"), *i);
    return a;
}
