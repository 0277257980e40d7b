// Runs the program's event loop and shutdown in one of a few scenarios
// (argv[1]) and prints what the shutdown participant saw and what
// runEventLoop returned.
#include "app/eventloop.h"
#include "app/messagehandler.h"
#include "app/services.h"
#include "libs/util/qshutdown.h"
#include "protocol/replies/exception.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

class Participant : public QShutdown
{
public:
    void shutdown(bool) override
    {
        say("participant shutdown");
        QTimer::singleShot(50, [this] {
            say("participant finished");
            shutdownFinished();
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    installMessageHandler();
    registerProgramServices();
    setConsoleErrorFlag(true);
    if (argc < 2)
        return 2;
    const char *mode = argv[1];
    QShutdownGroup::globalInstance()->setQuitOnShutdown(true);
    new QApplication(argc, argv);

    if (std::strcmp(mode, "empty") != 0)
        new Participant;
    QMainWindow *window = new QMainWindow;
    window->show();

    if (!std::strcmp(mode, "close") || !std::strcmp(mode, "empty")) {
        QTimer::singleShot(0, window, &QWidget::close);
    } else if (!std::strcmp(mode, "exception")) {
        QTimer::singleShot(0, [] {
            throw new Exception(QStringLiteral("5016, 5803"), {QStringLiteral("outer"), QStringLiteral("inner")});
        });
    } else if (!std::strcmp(mode, "exitcode")) {
        QShutdownGroup::globalInstance()->setExitCode(3);
        QTimer::singleShot(0, window, &QWidget::close);
    } else if (!std::strcmp(mode, "twice")) {
        // A crash path shuts down while the main loop runs; the end of the
        // loop shuts down again.
        QTimer::singleShot(0, [] { shutdownApplication(); });
    } else if (!std::strcmp(mode, "nested")) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    const int result = runEventLoop(!std::strcmp(mode, "nested"));
    std::printf("returned %d\n", result);
    std::fflush(stdout);
    return result;
}
