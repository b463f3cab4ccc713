// Company parameters fixed for a stretch of work: asked of the menu once, answered from memory
// while the stretch lasts, asked again after it.
#include <gtest/gtest.h>

#include "common/contesto.h"
#include "common/fixture_comune.h"

namespace {
class ParametriFissatiTest : public ParametriPredefiniti {};

TEST_F(ParametriFissatiTest, UnaDomandaPerParametroFinchéDuraIlTratto)
{
    imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2024"));
    {
        comune::ParametriFissati fuori;
        EXPECT_EQ(comune::leggiParam(QStringLiteral("Mag.AnnoCorr")).text(), QStringLiteral("2024"));
        imposta(QStringLiteral("Mag.AnnoCorr"), QStringLiteral("2025"));
        {
            comune::ParametriFissati dentro;
            EXPECT_EQ(comune::leggiParam(QStringLiteral("Mag.AnnoCorr")).text(), QStringLiteral("2024"));
        }
        // The inner stretch ending does not end the outer one.
        EXPECT_EQ(comune::leggiParam(QStringLiteral("Mag.AnnoCorr")).text(), QStringLiteral("2024"));
        EXPECT_EQ(comune::leggiParam(QStringLiteral("Mag.GesTaglie")).text(), QString());
        EXPECT_EQ(menu.chiaviLette.count(QStringLiteral("Mag.AnnoCorr")), 1);
    }
    // After the stretch the menu is asked again, and sees the change.
    EXPECT_EQ(comune::leggiParam(QStringLiteral("Mag.AnnoCorr")).text(), QStringLiteral("2025"));
    EXPECT_EQ(comune::leggiParam(QStringLiteral("Mag.AnnoCorr")).text(), QStringLiteral("2025"));
    EXPECT_EQ(menu.chiaviLette.count(QStringLiteral("Mag.AnnoCorr")), 3);
}
}  // namespace
