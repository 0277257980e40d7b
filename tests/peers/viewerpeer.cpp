// viewer-peer: stands in for the help viewer (the installation's
// libexec/assistant, under which name the tests stage it) on an X server of
// a test's own. It shows one window at once and reads the viewer's remote
// control commands from its standard input, carrying none of them out, and
// ends when that input closes. Unlike the real viewer, it never raises or
// activates its own window: it is a viewer whose own requests to come
// forward the window manager refuses, or that reads its commands before its
// window shows, so that only what the program that started it asks of the
// window manager brings its window to the front.

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("The guide"));
    window.setWindowTitle(QStringLiteral("Viewer stand-in"));
    window.resize(400, 300);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char buffer[4096];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return application.exec();
}
