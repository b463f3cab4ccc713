// The program's ini reader. Sections "[Name]" and "key=value" lines; section and key names
// compare without regard to case; values are raw: only the blanks around them are removed
// (no quote, escape or comment handling inside a value). Lines starting with ";" are
// comments; lines before the first section and lines without "=" are passed over. When a key
// appears twice in a section (or a section twice), the first occurrence answers. The file is
// read as UTF-8, or as Latin-1 when it is not valid UTF-8 (ini files written by older tools).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class IniFile {
public:
    // The file read at once; nothing when it is missing or cannot be read.
    static std::optional<IniFile> apri(const QString &percorso);
    static IniFile daTesto(const QString &testo);

    // The raw value of a key, nothing when the section or key is missing.
    std::optional<QString> valore(const QString &sezione, const QString &chiave) const;
    QString leggi(const QString &sezione, const QString &chiave, const QString &predefinito = {}) const;
    // As the system's integer read: the default for a missing key, else the whole number the
    // value begins with (optional sign, then digits), 0 when it begins otherwise.
    int leggiIntero(const QString &sezione, const QString &chiave, int predefinito) const;

    QStringList sezioni() const { return m_nomiSezioni; }

private:
    struct Sezione {
        QHash<QString, QString> valori;  // folded key -> value
    };
    QHash<QString, Sezione> m_sezioni;  // folded section name -> section
    QStringList m_nomiSezioni;           // as written, in file order
};
