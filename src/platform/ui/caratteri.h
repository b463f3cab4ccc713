// The fonts the windows were designed with ("MS Sans Serif", "Arial") and the fonts that stand
// in for them here. The layouts are measured for the design fonts, so a stand-in must not be
// wider than the font it replaces: the stand-in family is an Arial-metric one when installed
// (scripts/setup.sh installs one), and its size is chosen by comparing measured widths with the
// design font's, never larger than the design size. Every window takes its fonts from here.
#pragma once

#include <QFont>
#include <QString>

namespace Caratteri {

// The design family of every control that names none.
inline const QString FamigliaProgetto = QStringLiteral("MS Sans Serif");
constexpr double PuntiProgetto = 8;

// The stand-in for a design font at a design size in points.
QFont font(double punti, bool grassetto = false, const QString &famiglia = FamigliaProgetto);
// The family standing in for the design families, as installed on this machine.
QString famigliaSostituta();
// Makes the stand-in of the design default ("MS Sans Serif" 8) the application's font, so every
// control without a font of its own, and every dialog, uses it.
void applicaPredefinito();

}  // namespace Caratteri
