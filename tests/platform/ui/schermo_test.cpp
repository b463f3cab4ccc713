// Windows open wholly on the usable screen: a window placed past an edge is moved back onto it
// as it shows, by as little as it takes; one already on it keeps its place.
#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

#include "platform/ui/schermo.h"

namespace {

TEST(Schermo, AWindowPastAnEdgeIsMovedBackByAsLittleAsItTakes)
{
    const QRect area(0, 0, 800, 560);
    struct Caso {
        const char *nome;
        QRect esterno, atteso;
    } casi[] = {
        {"inside", {100, 50, 400, 300}, {100, 50, 400, 300}},
        {"above the top", {137, -26, 564, 424}, {137, 0, 564, 424}},
        {"left of the left edge", {-40, 100, 300, 200}, {0, 100, 300, 200}},
        {"past the right edge", {700, 100, 300, 200}, {500, 100, 300, 200}},
        {"past the bottom, over a panel", {100, 500, 300, 200}, {100, 360, 300, 200}},
        {"past the bottom right corner", {650, 450, 300, 200}, {500, 360, 300, 200}},
        {"taller than the area: its top on the area's", {100, 50, 300, 700}, {100, 0, 300, 700}},
        {"wider than the area: its left on the area's", {-20, 50, 900, 200}, {0, 50, 900, 200}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Schermo::dentro(c.esterno, area), c.atteso) << c.nome;
    EXPECT_EQ(Schermo::dentro({-10, -10, 100, 100}, {50, 30, 700, 500}), QRect(50, 30, 100, 100)) << "an area not at 0,0";
}

TEST(Schermo, AWindowShownPastTheUsableScreenComesBackOntoIt)
{
    Schermo::impostaSorgente([] {
        DatiSchermo d;
        d.geometria = QRect(0, 0, 800, 600);
        d.disponibile = QRect(0, 0, 800, 560);
        return d;
    });
    Schermo::tieniFinestreDentro();
    const QRect area = Schermo::dati().disponibile;

    // A dialog placed over a window near the bottom right corner, as a lookup is.
    QDialog oltre;
    oltre.resize(300, 200);
    oltre.move(650, 450);
    oltre.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(oltre.frameGeometry()));
    EXPECT_EQ(oltre.frameGeometry().bottomRight(), area.bottomRight());

    // One already on the screen stays where it was put.
    QWidget dentro;
    dentro.resize(200, 100);
    dentro.move(120, 80);
    dentro.show();
    QApplication::processEvents();
    EXPECT_EQ(dentro.pos(), QPoint(120, 80));
    Schermo::impostaSorgente({});
}

// A frame lies round its window. The toolkit may report the outer rectangle of a window the
// window manager took its frame from (as it hid it) as a single pixel at the window's corner:
// that is no frame, or a window placed by its outer rectangle would be centred on its corner.
TEST(Schermo, AnOuterRectangleThatDoesNotHoldTheWindowIsNoFrame)
{
    const QRect interno(143, 20, 745, 559);
    const struct Caso {
        const char *nome;
        QRect esterno;
        std::optional<QMargins> attesa;
    } casi[] = {
        {"a title bar and borders", QRect(142, 0, 747, 584), QMargins(1, 20, 1, 5)},
        {"no frame", interno, QMargins()},
        {"a single pixel at the corner", QRect(143, 20, 1, 1), std::nullopt},
        {"smaller on one side", QRect(142, 0, 747, 500), std::nullopt},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Schermo::corniceTra(interno, c.esterno), c.attesa);
    }
}

}  // namespace
