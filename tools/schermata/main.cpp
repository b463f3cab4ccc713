// Writes a PNG picture of the whole screen of the display it runs on: scripts/schermate.sh takes
// the demo's windows with it under a virtual display. A screen of one colour shows no window (the
// program has closed, or not shown it yet): no picture is written of it.
//
//   schermata FILE.png               exit status 3 when the screen shows nothing
//   schermata --verifica FILE.png... names each picture that shows nothing (exit status 1)
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

namespace {

// A picture of one colour (or none at all) shows nothing.
bool Vuota(const QImage &immagine)
{
    if (immagine.isNull())
        return true;
    const QImage img = immagine.convertToFormat(QImage::Format_RGB32);
    const QRgb primo = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y) {
        const auto *riga = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (riga[x] != primo)
                return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QTextStream err(stderr);
    // The check needs no display: it reads the pictures only.
    if (argc >= 3 && QLatin1String(argv[1]) == QLatin1String("--verifica")) {
        int esito = 0;
        for (int i = 2; i < argc; ++i)
            if (Vuota(QImage(QString::fromLocal8Bit(argv[i])))) {
                QTextStream(stdout) << argv[i] << "\n";
                esito = 1;
            }
        return esito;
    }
    QGuiApplication app(argc, argv);
    const QStringList argomenti = QGuiApplication::arguments();
    if (argomenti.size() != 2) {
        err << "uso: schermata FILE.png | schermata --verifica FILE.png...\n";
        return 2;
    }
    QScreen *schermo = QGuiApplication::primaryScreen();
    const QPixmap schermata = schermo ? schermo->grabWindow(0) : QPixmap();
    if (schermo && Vuota(schermata.toImage())) {
        err << "schermata: lo schermo non mostra nulla, " << argomenti.at(1) << " non scritta\n";
        return 3;
    }
    if (!schermo || !schermata.save(argomenti.at(1), "PNG")) {
        err << "schermata: impossibile scrivere " << argomenti.at(1) << "\n";
        return 1;
    }
    return 0;
}
