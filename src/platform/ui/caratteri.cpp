#include "platform/ui/caratteri.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace Caratteri {
namespace {

// The text whose width compares two fonts: the lowercase letters, which make most of every
// caption.
const QString kRiferimento = QStringLiteral("abcdefghijklmnopqrstuvwxyz");

// Width of the reference text in a design font, in ems of its nominal size. "MS Sans Serif"
// is a bitmap font: 122 pixels at 8 points on a 96-dpi screen (11.44 ems); its bold is taken
// no wider than its regular weight against the stand-in's own bold. "Arial" is measured from
// its advance widths (26067 and 27677 units of 2048).
struct Progetto {
    const char *famiglia;
    double emNormale;
    double emGrassetto;
};
constexpr Progetto kProgetti[] = {
    {"MS Sans Serif", 11.44, 11.44 * 27677.0 / 26067.0},
    {"Arial", 26067.0 / 2048.0, 27677.0 / 2048.0},
};
constexpr double kPassoPunti = 0.25;

// The stand-in family, hinted only vertically: its letters keep their widths at every size, so
// a text scaled with its window keeps its proportion to the control.
QFont base()
{
    QFont f(famigliaSostituta());
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

const Progetto &progetto(const QString &famiglia)
{
    for (const Progetto &p : kProgetti)
        if (famiglia.compare(QLatin1String(p.famiglia), Qt::CaseInsensitive) == 0)
            return p;
    return kProgetti[0];
}

double larghezza(const QFont &f) { return QFontMetricsF(f).horizontalAdvance(kRiferimento); }

// The reference text's width in the design font at the design size, in the pixels the
// stand-in is measured in.
double larghezzaProgetto(const Progetto &p, const QFont &f, double punti, bool grassetto)
{
    const double em = punti * QFontMetricsF(f).fontDpi() / 72.0;
    return (grassetto ? p.emGrassetto : p.emNormale) * em;
}

// The largest size, in steps of a quarter point from the design size down, at which the
// stand-in is no wider than the design font at the design size (the stand-in's letters are
// drawn on whole pixels, so its widths do not follow its size exactly: each size is measured).
double puntiSostituto(const QString &famiglia, double punti, bool grassetto)
{
    static QHash<QString, double> memoria;
    const QString chiave = famiglia.toLower() + QLatin1Char('|') + QString::number(punti) +
                           (grassetto ? QStringLiteral("|g") : QString());
    const auto it = memoria.constFind(chiave);
    if (it != memoria.constEnd())
        return *it;
    const Progetto &p = progetto(famiglia);
    QFont f = base();
    f.setBold(grassetto);
    f.setPointSizeF(punti);
    // From the design size down, a quarter point at a time, until it is no wider.
    const double progettata = larghezzaProgetto(p, f, punti, grassetto);
    double s = punti;
    for (; s > kPassoPunti; s -= kPassoPunti) {
        f.setPointSizeF(s);
        if (larghezza(f) <= progettata)
            break;
    }
    s = std::max(s, kPassoPunti);
    memoria.insert(chiave, s);
    return s;
}

}  // namespace

QString famigliaSostituta()
{
    static QString scelta;
    if (scelta.isEmpty()) {
        // Families drawn with Arial's widths, in order of preference; else the system's own.
        const QStringList installate = QFontDatabase::families();
        for (const char *f : {"Liberation Sans", "Arimo", "Arial"}) {
            if (installate.contains(QLatin1String(f), Qt::CaseInsensitive)) {
                scelta = QLatin1String(f);
                break;
            }
        }
        if (scelta.isEmpty())
            scelta = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    return scelta;
}

QFont font(double punti, bool grassetto, const QString &famiglia)
{
    QFont f = base();
    f.setBold(grassetto);
    f.setPointSizeF(puntiSostituto(famiglia, punti, grassetto));
    return f;
}

void applicaPredefinito() { QApplication::setFont(font(PuntiProgetto)); }

}  // namespace Caratteri
