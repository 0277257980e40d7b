#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corveth"));
    // The full start-up (tools, options, portal) is built on this entry point
    // as the program grows; until then it shows that the installation runs.
    QLabel label(QStringLiteral("Corveth"));
    label.setMinimumSize(320, 120);
    label.setAlignment(Qt::AlignCenter);
    label.show();
    return app.exec();
}
