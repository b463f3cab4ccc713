/*
 * Fits a window to the real screen by choosing one factor, lowering it where the enlarged window
 * would overrun, and multiplying sizes and fonts by it. ApplicaRisVid drives this: it resolves the
 * settings, asks CalcFattRisVid when they fix no factor, learns the usable height through
 * LeggiBarraApp and hands the result to AdattaControlli. Scaling multiplies the current geometry,
 * so applying a factor twice compounds it. PosizionaFinestra is a separate step that must follow
 * the scaling, because it centres the window by its final size.
 */
#include "common/frm_risvid.h"

#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <cmath>
#include <vector>

#include "platform/ui/controlli.h"
#include "platform/ui/schermo.h"
#include "platform/utillib.h"
#include "platform/variant.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"

namespace {
constexpr int kBordoBasso = 3;

// Font size in points; a font given in pixels is scaled in pixels.
QFont fontScalato(QFont f, double fattore)
{
    // pointSizeF is -1 for a font set in pixels, which sends it to the second branch. There 12
    // pixels at 1.3 give 15.6, rounded to 16, and the floor of 1 keeps a small factor from asking
    // for size 0.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * fattore);
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * fattore))));
    return f;
}

bool scalaFont(Controlli::Tipo t)
{
    using T = Controlli::Tipo;
    switch (t) {
    case T::Pulsante:
    case T::CasellaTesto:
    case T::Etichetta:
    case T::Opzione:
    case T::Cornice:
    case T::Casella:
    case T::Combo:
    case T::Lista:
        return true;
    default:
        return false;
    }
}

// Each value is rounded on its own: left 10, top 20, size 101 by 33 at 1.25 becomes left 13, top
// 25, size 126 by 41.
QRect scala(const QRect &r, double f)
{
    // Top, then left, then width, then height, each multiplied; pixels are whole numbers.
    return QRect(int(std::lround(r.left() * f)), int(std::lround(r.top() * f)),
                 int(std::lround(r.width() * f)), int(std::lround(r.height() * f)));
}

// LeggiIni over the suite ini and the database ini, as start-up provides it.
QString leggiIni(const QString &sezione, const QString &chiave, const QString &predefinito)
{
    const auto &f = serviziParametri().leggiIni;
    // Raised when no reader has been plugged in; ApplicaRisVid ignores the error and uses
    // gdRisVidPersBase instead.
    if (!f)
        throw VbError(91, QStringLiteral("LeggiIni"));
    return f(sezione, chiave, predefinito);
}

// Joins program and window into the setting's name: gsParPrg "ABC" and osKeySec "12" give
// "ABC-12". A window without that property gives "ABC-".
QString chiaveFinestra(const QWidget *finestra)
{
    const QVariant v = finestra->property("osKeySec");
    const QString keySec = v.isValid() ? v.toString() : QString();
    return gsParPrg + QStringLiteral("-") + keySec;
}
}  // namespace

double CalcFattRisVid(int &larghezza, int &altezza)
{
    larghezza = Schermo::larghezzaPixel();
    altezza = Schermo::altezzaPixel();
    // The smaller of the two ratios is used so that both dimensions fit: a 1600 x 900 screen gives
    // 2.0 and 1.5, and 1.5 goes on to the rounding.
    const float fl = float(larghezza) / 800.0f;
    const float fa = float(altezza) / 600.0f;
    const double f = UtilLib.Arrotonda(UtilLib.Minimo({Variant(fl), Variant(fa)}), QStringLiteral("A"), 1, -2);
    return f == 0.0 ? 1.0 : f;
}

bool LeggiBarraApp(int &bordo, int &sempreInPrimoPiano, long &alto, long &sinistra, long &destra, long &basso)
{
    const DatiSchermo d = Schermo::dati();
    const QRect g = d.geometria, a = d.disponibile;
    struct Striscia {
        int bordo;
        QRect r;  // as the taskbar's rectangle: right and bottom one past the last pixel
    };
    // Strips are collected in the order bottom, top, left, right and only the first is reported,
    // so a bottom panel wins over one on another edge.
    std::vector<Striscia> strisce;
    // QRect's bottom is the last pixel inside. With a screen ending at row 1079 and a usable area
    // ending at 1039, the strip runs from 1040 to 1080.
    if (a.isValid() && a.bottom() < g.bottom())
        strisce.push_back({kBordoBasso, QRect(QPoint(g.left(), a.bottom() + 1), QPoint(g.right() + 1, g.bottom() + 1))});
    if (a.isValid() && a.top() > g.top())
        strisce.push_back({1, QRect(QPoint(g.left(), g.top()), QPoint(g.right() + 1, a.top()))});
    if (a.isValid() && a.left() > g.left())
        strisce.push_back({0, QRect(QPoint(g.left(), g.top()), QPoint(a.left(), g.bottom() + 1))});
    if (a.isValid() && a.right() < g.right())
        strisce.push_back({2, QRect(QPoint(a.right() + 1, g.top()), QPoint(g.right() + 1, g.bottom() + 1))});
    if (strisce.empty()) {
        // No panel keeps a strip of the screen: it behaves as an auto-hidden taskbar whose place
        // cannot be read.
        sempreInPrimoPiano = 0;
        // The four rectangle outputs are left as the caller set them, so they mean something only
        // when the result is false.
        bordo = -1;
        return true;
    }
    const Striscia &s = strisce.front();
    sempreInPrimoPiano = -1;
    bordo = s.bordo;
    alto = s.r.top();
    sinistra = s.r.left();
    destra = s.r.right();
    basso = s.r.bottom();
    return false;
}

long AltezzaUtile()
{
    const double tpp = Schermo::twipsPerPixel();
    long altezza = long(Schermo::altezzaPixel() * tpp);
    int bordo = -1, primoPiano = 0;
    long alto = 0, sinistra = 0, destra = 0, basso = 0;
    // The strip's top is a desktop coordinate, so the screen's own top is taken off first: 1040 on
    // a screen starting at 0, at 15 twips per pixel, gives 15600.
    if (!LeggiBarraApp(bordo, primoPiano, alto, sinistra, destra, basso) && bordo == kBordoBasso)
        altezza = long((alto - Schermo::dati().geometria.top()) * tpp);
    return altezza;
}

double ApplicaRisVid(QWidget *finestra, int soloCalcolo, double &fattore)
{
    Q_UNUSED(soloCalcolo);
    double f = fattore;
    // Only -2 consults the settings; any other incoming value is taken as the caller's own choice.
    // On the early returns of 1 the caller's fattore is not updated.
    if (f == -2.0) {
        if (gdRisVidGenerale == -1.0)
            return 1.0;
        if (gdRisVidGenerale == -2.0) {
            const QString chiave = finestra ? chiaveFinestra(finestra) : QString();
            if (UtilLib.ValVuoto(Variant(chiave))) {
                f = gdRisVidPersBase;
            } else {
                // A setting that cannot be read counts as no setting for the window.
                double n = -2;
                ErroriIgnorati ignora;
                ignora([&] {
                    n = UtilLib.ValDbl(Variant(leggiIni(QStringLiteral("Risoluzione Video"), chiave, QStringLiteral("-2"))));
                });
                f = n == -2.0 ? gdRisVidPersBase : n;
            }
        } else {
            f = gdRisVidGenerale;
        }
    }
    if (f == -1.0)
        return 1.0;
    // Level 0 applies the factor unchecked, level 1 checks the height, level 2 the width as well.
    // A factor computed from the screen starts at 2, and a bottom panel adds 1 to either kind, so
    // a fixed factor is checked only for height and only when such a panel exists.
    int livello = 0;
    if (f == -2.0)
        f = 0.0;
    if (f == 0.0) {
        int l = 0, a = 0;
        f = CalcFattRisVid(l, a);
        livello = 2;
    }
    if (f <= 0.0)
        f = 1.0;

    if (f != 1.0 && finestra) {
        const double tpp = Schermo::twipsPerPixel();
        double altezzaUtile = double(long(Schermo::altezzaPixel() * tpp));
        int bordo = -1, primoPiano = 0;
        long alto = 0, sinistra = 0, destra = 0, basso = 0;
        if (!LeggiBarraApp(bordo, primoPiano, alto, sinistra, destra, basso) && bordo == kBordoBasso) {
            altezzaUtile = double(long((alto - Schermo::dati().geometria.top()) * tpp));
            ++livello;
        }
        const QRect r = finestra->frameGeometry();
        const double top = r.top() * tpp, left = r.left() * tpp;
        const double height = r.height() * tpp, width = r.width() * tpp;
        // The check uses the bottom edge, not just the height. A bottom edge at 12000 twips times
        // 1.5 is 18000; with 15600 usable, the factor drops to 1.3.
        if (livello > 0 && top + height > 0 && (top + height) * f > altezzaUtile)
            f = altezzaUtile / (top + height);
        const double larghezzaSchermo = Schermo::larghezzaPixel() * tpp;
        // This uses the factor already lowered for the height. The product is compared in single
        // precision, so a tiny excess from the multiplication does not trigger another reduction.
        if (livello >= 2 && left + width > 0 && double(float((left + width) * f)) > larghezzaSchermo)
            f = larghezzaSchermo / (left + width);
    }
    fattore = f;
    if (finestra)
        AdattaControlli(finestra, f);
    return f;
}

void PosizionaFinestra(QWidget *finestra)
{
    static const char *const kCentrata = "orvCentrata";
    if (!finestra || finestra->isMaximized() || finestra->isFullScreen())
        return;
    // Qt sets WA_Moved for any move, including the one made below. The property tells that
    // centring from a place given by the design, so a reloaded window is centred again.
    if (finestra->testAttribute(Qt::WA_Moved) && !finestra->property(kCentrata).toBool())
        return;
    // A window laid out by a layout takes its size when first shown: take it now.
    if (QLayout *l = finestra->layout())
        l->activate();
    // A size set explicitly, including the one AdattaControlli sets, is kept; only a window never
    // resized takes its preferred size.
    if (!finestra->testAttribute(Qt::WA_Resized))
        finestra->adjustSize();
    const DatiSchermo d = Schermo::dati();
    const QRect u = d.disponibile.isValid() ? d.disponibile : d.geometria;
    const QSize s = finestra->frameGeometry().size();
    // A window larger than the usable area starts at its top left corner instead of at a negative
    // offset. An 800 x 600 window in 1920 x 1040 lands 560 across and 220 down.
    finestra->move(u.x() + std::max(0, (u.width() - s.width()) / 2), u.y() + std::max(0, (u.height() - s.height()) / 2));
    finestra->setProperty(kCentrata, true);
}

void AdattaControlli(QWidget *finestra, double fattore)
{
    if (!finestra || fattore == 1.0 || fattore <= 0.0)
        return;
    // Fonts are read before the window's changes: a control that inherits the window's font
    // would otherwise be scaled twice.
    struct Voce {
        // Resizing the window can run handlers that delete controls; the guarded pointer then
        // turns null and the entry is skipped.
        QPointer<QWidget> w;
        Controlli::Tipo tipo;
        QFont font;
    };
    std::vector<Voce> voci;
    for (QWidget *c : Controlli::elenco(finestra))
        voci.push_back({c, Controlli::tipo(c), c->font()});
    const QFont fontFinestra = finestra->font();

    finestra->resize(int(std::lround(finestra->width() * fattore)), int(std::lround(finestra->height() * fattore)));
    finestra->setFont(fontScalato(fontFinestra, fattore));

    for (const Voce &v : voci) {
        if (!v.w)
            continue;
        // A picture label that does not stretch its contents is skipped whole, so its position
        // stays unscaled too.
        if (v.tipo == Controlli::Tipo::Immagine) {
            auto *img = qobject_cast<QLabel *>(v.w.data());
            if (img && !img->hasScaledContents())
                continue;
        }
        // Geometry is relative to the parent, so scaling a frame and its children once each
        // enlarges everything by the factor, not by its square.
        v.w->setGeometry(scala(v.w->geometry(), fattore));
        v.w->setFont(scalaFont(v.tipo) ? fontScalato(v.font, fattore) : v.font);
    }
}
