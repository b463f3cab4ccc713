// Screen adaptation: the factor of a screen size, the taskbar read from the available
// geometry, the choice and fitting of a window's factor, and the scaling of its controls.
#include <QLabel>
#include <QPixmap>

#include "ambiente_finestre.h"
#include "common/frm_risvid.h"
#include "finestra_prova.h"

namespace {
// A screen of w x h pixels at 96 dpi, with a bottom panel of the given height.
DatiSchermo schermo(int w, int h, int pannelloBasso = 0)
{
    // The two rectangles are the whole screen and the part left free by panels; their difference
    // is all that reveals a taskbar. At 96 dpi a pixel is 1440 / 96 = 15 twips, the factor used in
    // the checks below.
    return DatiSchermo{QRect(0, 0, w, h), QRect(0, 0, w, h - pannelloBasso), 96.0};
}
}  // namespace

// Runs the scaling code on invented screens supplied through Schermo::impostaSorgente, so the
// results do not depend on the real display. Factors come from the screen width, from global
// settings or from a window's own setting, and are then fitted to the space above a bottom taskbar
// before the controls are scaled.
class RisVidTest : public AmbienteFinestre {
protected:
    void usa(const DatiSchermo &d)
    {
        // The lambda keeps its own copy of the data, so the source stays valid after a temporary
        // argument is gone.
        Schermo::impostaSorgente([d] { return d; });
    }
};

TEST_F(RisVidTest, FattoreDaDueSchermi)
{
    struct Caso {
        int w, h;
        double fattore;
    } casi[] = {{1024, 768, 1.28}, {1280, 1024, 1.6}, {800, 600, 1.0}, {640, 480, 0.8}, {2, 2, 1.0}};
    // The factor is the width over 800: 1024 gives 1.28 and 640 gives 0.8. A 2 x 2 screen would
    // give 0.0025, which is useless, so it falls back to 1.
    for (const Caso &c : casi) {
        usa(schermo(c.w, c.h));
        int w = 0, h = 0;
        EXPECT_DOUBLE_EQ(CalcFattRisVid(w, h), c.fattore) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(RisVidTest, BarraDelleApplicazioni)
{
    // Starting values that must be overwritten by the call.
    int bordo = 9, primoPiano = 9;
    long alto = 0, sin = 0, des = 0, basso = 0;
    usa(schermo(1280, 1024, 30));
    EXPECT_FALSE(LeggiBarraApp(bordo, primoPiano, alto, sin, des, basso));
    // The edge is 3 for a panel at the bottom, 1 for one at the top and -1 when there is none. The
    // top of this panel is 1024 - 30 = 994.
    EXPECT_EQ(bordo, 3);
    EXPECT_EQ(primoPiano, -1);
    EXPECT_EQ(alto, 994);
    EXPECT_EQ(basso, 1024);
    EXPECT_EQ(AltezzaUtile(), 994 * 15);

    usa(schermo(1280, 1024));
    EXPECT_TRUE(LeggiBarraApp(bordo, primoPiano, alto, sin, des, basso)) << "no panel: as if auto-hidden";
    EXPECT_EQ(bordo, -1);
    EXPECT_EQ(AltezzaUtile(), 1024 * 15);

    usa(DatiSchermo{QRect(0, 0, 1280, 1024), QRect(0, 40, 1280, 984), 96.0});
    EXPECT_FALSE(LeggiBarraApp(bordo, primoPiano, alto, sin, des, basso));
    EXPECT_EQ(bordo, 1);
    EXPECT_EQ(AltezzaUtile(), 1024 * 15) << "a panel at the top leaves the full height";
}

TEST_F(RisVidTest, FattoreCalcolatoAdattatoAlloSchermo)
{
    // 1280 x 1024, taskbar top at pixel 994; window at Top 1200, Height 8700, Width 12000 twips.
    usa(schermo(1280, 1024, 30));
    // A general setting of 0 asks for a computed factor.
    gdRisVidGenerale = 0;
    QWidget w;
    w.setGeometry(0, 80, 800, 580);
    double f = -2;
    const double applicato = ApplicaRisVid(&w, 0, f);
    // The width alone would give 1.6, but then the window would run under the taskbar. Its bottom
    // edge is 1200 + 8700 = 9900 twips and the taskbar starts at 994 * 15 = 14910, so the factor
    // is reduced to 14910 / 9900, about 1.506. Then 800 becomes 1205 pixels and 580 becomes 874.
    EXPECT_NEAR(applicato, 14910.0 / 9900.0, 1e-9);
    EXPECT_DOUBLE_EQ(f, applicato) << "the factor argument holds the final factor";
    EXPECT_EQ(w.width(), 1205);
    EXPECT_EQ(w.height(), 874);
    EXPECT_EQ(w.y(), 80) << "the window's place does not change";
}

TEST_F(RisVidTest, SceltaDelFattore)
{
    // The keys are made of gsParPrg, a hyphen and the window's osKeySec, and the number is written
    // with a decimal comma.
    QMap<QString, QString> ini{{QStringLiteral("PRG-CHIAVE"), QStringLiteral("1,25")},
                               {QStringLiteral("PRG-NONADATTARE"), QStringLiteral("-1")}};
    serviziParametri().leggiIni = [&](const QString &sezione, const QString &chiave, const QString &predefinito) {
        EXPECT_EQ(sezione, QStringLiteral("Risoluzione Video"));
        return ini.value(chiave, predefinito);
    };
    gsParPrg = QStringLiteral("PRG");
    // In the last two cases 1.5 would make the window 1200 pixels wide on a screen of 1024, and
    // that is accepted. Only the height is fitted: with 728 pixels above the taskbar, 580 allows
    // 728 / 580, about 1.255.
    struct Caso {
        double generale, persBase;
        QString chiave;
        DatiSchermo schermo;
        double atteso;
        const char *nome;
    } casi[] = {
        {-1, -1, QStringLiteral("CHIAVE"), schermo(1024, 768), 1.0, "general -1: no adaptation"},
        {-2, 0, QStringLiteral("ALTRA"), schermo(1024, 768), 1.28, "no setting for the window: computed"},
        {-2, 0, QStringLiteral("CHIAVE"), schermo(1024, 768), 1.25, "the window's own setting"},
        {-2, 1.1, QString(), schermo(1024, 768), 1.1, "no key: the base of personal windows"},
        {-2, 0, QStringLiteral("NONADATTARE"), schermo(1024, 768), 1.0, "the window's -1"},
        {-5, -5, QString(), schermo(1024, 768), 1.0, "another negative value means 1"},
        {1.5, 1.5, QString(), schermo(1024, 768), 1.5, "a set factor is not fitted to the width"},
        {1.5, 1.5, QString(), schermo(1024, 768, 40), 728.0 * 15 / (580 * 15), "a bottom taskbar fits the height"},
    };
    for (const Caso &c : casi) {
        gdRisVidGenerale = c.generale;
        gdRisVidPersBase = c.persBase;
        usa(c.schermo);
        FrmProva w;
        // The key must be set before the call, because it selects which setting is read.
        w.osKeySec = c.chiave;
        w.setGeometry(0, 0, 800, 580);
        double f = -2;
        EXPECT_NEAR(ApplicaRisVid(&w, 0, f), c.atteso, 1e-9) << c.nome;
    }
}

TEST_F(RisVidTest, AdattaControlliScalaUnaVoltaSola)
{
    FrmProva w;
    QFont base = w.font();
    // A known font size, so that doubling gives exactly 16 and a second scaling would show as 32.
    base.setPointSizeF(8);
    w.setFont(base);
    auto *linea = new QFrame(&w);
    linea->setObjectName(QStringLiteral("linSep"));
    linea->setFrameShape(QFrame::HLine);
    linea->setGeometry(10, 240, 200, 2);
    auto *img = new QLabel(&w);
    img->setObjectName(QStringLiteral("imgLogo"));
    QPixmap p(16, 16);
    p.fill(Qt::red);
    img->setPixmap(p);
    img->setGeometry(5, 5, 16, 16);
    // Taken before any scaling, as the reference for both calls.
    const QRect campo = w.codice->geometry();

    AdattaControlli(&w, 1.0);
    EXPECT_EQ(w.codice->geometry(), campo) << "factor 1 changes nothing";

    AdattaControlli(&w, 2.0);
    EXPECT_EQ(w.codice->geometry(), QRect(campo.x() * 2, campo.y() * 2, campo.width() * 2, campo.height() * 2));
    // The field gets its font from the window. Scaling the window's font and then the inherited
    // one again would give 32 instead of 16.
    EXPECT_DOUBLE_EQ(w.codice->font().pointSizeF(), 16.0) << "a field inheriting the window's font is scaled once";
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 16.0);
    EXPECT_EQ(linea->geometry(), QRect(20, 480, 400, 4)) << "a line has its end points scaled";
    // The window's font has doubled and would normally pass down to the line, so staying at 8
    // means the line is kept out of that inheritance.
    EXPECT_DOUBLE_EQ(linea->font().pointSizeF(), 8.0) << "and no font";
    // Position and size both stay the same, unlike those of the other controls.
    EXPECT_EQ(img->geometry(), QRect(5, 5, 16, 16)) << "an image that does not stretch is left alone";
    EXPECT_EQ(w.size(), QSize(1000, 600));
}
