// Command line, ini files and paths of the utility library.
#include "platform/inifile.h"
#include "platform/switches.h"
#include "platform/utillib.h"

#include "platform/percorsi.h"

#include <QFileInfo>

namespace {

bool separatore(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

}  // namespace

QString UtilLibrary::LeggiSwitch(const QString &riga, const QString &nome) const
{
    return leggiSwitch(riga, nome);
}

// Returns the length of the value found. 0 means either that the key or file is missing, and
// valore holds the default, or that the key is there with an empty value, and valore is empty.
int UtilLibrary::LeggiIniFile(const QString &sezione, const QString &chiave, const QString &predefinito,
                              QString &valore, const QString &fileIni) const
{
    auto ini = IniFile::apri(PercorsoLocale(fileIni));
    auto v = ini ? ini->valore(sezione, chiave) : std::nullopt;
    valore = v.value_or(predefinito);
    return v ? int(v->size()) : 0;
}

int UtilLibrary::LeggiValoreIni(const QString &sezione, const QString &chiave, const QString &predefinito,
                                QString &valore, const QString &fileIni, const QString &fileIniDb) const
{
    // The database ini describes this company's installation more closely: it answers first.
    if (!fileIniDb.isEmpty()) {
        int n = LeggiIniFile(sezione, chiave, predefinito, valore, fileIniDb);
        // An empty value in the database ini counts as no answer: the second read then overwrites
        // valore.
        if (n > 0)
            return n;
    }
    return LeggiIniFile(sezione, chiave, predefinito, valore, fileIni);
}

int UtilLibrary::LeggiIntIni(const QString &sezione, const QString &chiave, int predefinito,
                             const QString &fileIni) const
{
    auto ini = IniFile::apri(PercorsoLocale(fileIni));
    // A file that cannot be opened gives the default, as no error is reported.
    return ini ? ini->leggiIntero(sezione, chiave, predefinito) : predefinito;
}

bool UtilLibrary::EsisteFile(const QString &percorso) const
{
    const QString p = PercorsoLocale(percorso);
    // A folder of that name does not count as a file.
    return !p.isEmpty() && QFileInfo(p).isFile();
}

QString UtilLibrary::UnisciPercorso(const QString &nome, const QString &drive, const QString &cartella) const
{
    // A name that starts with a separator or has a drive letter ("C:dati.ini") already says where
    // it is, so drive and folder are ignored.
    if ((!nome.isEmpty() && separatore(nome[0])) || (nome.size() >= 2 && nome[1] == QLatin1Char(':')))
        return nome;
    // One backslash in any piece makes the added separators backslashes.
    const QChar sep = (drive + cartella + nome).contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    QString r;
    for (const QString &pezzo : {drive, cartella, nome}) {
        if (pezzo.isEmpty())
            continue;
        if (r.isEmpty()) {
            r = pezzo;
            continue;
        }
        const bool fineSep = separatore(r.back());
        const bool inizioSep = separatore(pezzo.front());
        // Each joint keeps a single separator: "C:\" and "\dati" give "C:\dati", while "C:" and
        // "dati" get the missing one added.
        if (fineSep && inizioSep)
            r += pezzo.mid(1);
        else if (!fineSep && !inizioSep)
            r += sep + pezzo;
        else
            r += pezzo;
    }
    return r;
}

QString UtilLibrary::NomeCartella(const QString &cartella) const
{
    const QString p = PercorsoLocale(cartella);
    // The result is the local form of the path, not the text passed in; empty means there is no
    // such folder.
    return !p.isEmpty() && QFileInfo(p).isDir() ? p : QString();
}

// The leading "::" picks the free function; without it the method would call itself without end.
QString UtilLibrary::PercorsoLocale(const QString &percorso) { return ::PercorsoLocale(percorso.trimmed()); }
