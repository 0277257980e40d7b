// A crash on a thread other than the GUI thread: installs the program's
// signal handlers, shows a main window, starts a participant of the
// shutdown, and crashes a worker thread. argv[1]: "exit" lets the
// unattended crash dialog answer itself (Exit); "continue" clicks Continue
// and then ends the run normally.
#include "app/crashhandler.h"
#include "app/debuggertool.h"
#include "app/eventloop.h"
#include "app/kyrargparser.h"
#include "app/messagehandler.h"
#include "app/services.h"
#include "libs/util/qshutdown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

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
        shutdownFinished();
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
    const bool clickContinue = !std::strcmp(argv[1], "continue");
    QShutdownGroup::globalInstance()->setQuitOnShutdown(true);
    new QApplication(argc, argv);
    MorvaneTool::setCurrent(DebuggerTool::instance());
    QStringList arguments{QStringLiteral("corveth")};
    if (!clickContinue)
        arguments << QStringLiteral("--offline") << QStringLiteral("a.out");
    auto *parser = new KyrArgParser(arguments, 0);
    parser->postProcess();
    ArgParser::setInstance(parser);

    // The shutdown group may delete it once it has finished.
    new Participant;
    // The window and the watch live to the end of the process, as the
    // program's main window does: the crashed thread may still use them.
    static QMainWindow *const window = new QMainWindow;
    window->show();
    setMainWindowPointer(window);
    installSignalHandlers();

    QTimer::singleShot(0, [] {
        std::thread([] { std::raise(SIGSEGV); }).detach();
    });
    static QTimer *const timer = new QTimer;
    if (clickContinue) {
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [t = timer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("&Continue")) {
                    t->stop();
                    say("continue");
                    button->click();
                    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
                }
            }
        });
        timer->start();
    }
    const int result = runEventLoop(false);
    std::printf("returned %d\n", result);
    std::fflush(stdout);
    return result;
}
