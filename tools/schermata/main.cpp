// Writes a PNG picture of the whole screen of the display it runs on: scripts/schermate.sh takes
// the demo's windows with it under a virtual display.
//
//   schermata FILE.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList argomenti = QGuiApplication::arguments();
    if (argomenti.size() != 2) {
        QTextStream(stderr) << "uso: schermata FILE.png\n";
        return 2;
    }
    QScreen *schermo = QGuiApplication::primaryScreen();
    if (!schermo || !schermo->grabWindow(0).save(argomenti.at(1), "PNG")) {
        QTextStream(stderr) << "schermata: impossibile scrivere " << argomenti.at(1) << "\n";
        return 1;
    }
    return 0;
}
