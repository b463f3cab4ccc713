// Entry point of the order-cycle utility program.
#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvordini"));
    QApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));
    QTextStream(stdout) << "orvordini " << ORV_VERSION << "\n";
    return 0;
}
