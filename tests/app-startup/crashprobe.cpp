// Crashes of the program's threads, in a run with the program's signal
// handlers, a main window and a participant of the shutdown.
//
// "worker" crashes a worker thread in an interactive run: a crash dialog,
// should one come, is answered Exit (and said on standard output), so that
// a run that shows one still ends.
//
// The other modes send SIGABRT to one kind of thread the program runs, as a
// signal from outside may reach any of them, in an unattended run:
// "gui-holding-stderr" the GUI thread while it holds the standard error
// stream's lock, "gui-holding-environment" the GUI thread while it most
// likely holds Qt's environment lock, "gui-holding-allocator" the GUI thread
// while it holds the allocator's main lock, "watcher" the crash watcher,
// "pool" a thread-pool thread, "pool-holding-lock" a thread-pool thread
// holding a lock that the orderly shutdown then waits for,
// "pool-holding-event-queue" a thread-pool thread holding the lock of the GUI
// thread's event queue (as a thread does while it posts an event there),
// "gatherer" a file model's information gatherer, "gui" the GUI thread,
// "gui-in-session" the GUI thread once a session's launch side (the
// launch-side tests' stage) has started its root tree server and the job's
// launcher, each of which records its id and that of a child of its own,
// all of them running until they are ended, in $CRASHPROBE_RECORD_DIR
// ("treeserver.pid", "treeserver-child.pid", "launcher.pid",
// "launcher-child.pid") and says "session started" on standard output.
//
// CRASHPROBE_HANDLING_MS and CRASHPROBE_BACKTRACE_SILENCE_MS, when set,
// shorten the crashed thread's bounds and gdb's silence limit.
#include "app/crashhandler.h"
#include "app/debuggertool.h"
#include "app/eventloop.h"
#include "app/kyrargparser.h"
#include "app/messagehandler.h"
#include "app/services.h"
#include "launchsidetesting.h"
#include "libs/util/qshutdown.h"
#include "protocol/exceptionbase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

#include <private/qthread_p.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Held by the crashed pool thread in "pool-holding-lock".
QMutex s_heldLock;
bool s_shutdownNeedsHeldLock = false;

class Participant : public QShutdown
{
public:
    void shutdown(bool) override
    {
        say("participant shutdown");
        if (s_shutdownNeedsHeldLock) {
            s_heldLock.lock();
            s_heldLock.unlock();
        }
        shutdownFinished();
    }
};

// The id of this process's thread of that name (as the system shows it,
// at most 15 characters; the empty name is the main thread's); 0 when there
// is none.
pid_t threadNamed(const QByteArray &name)
{
    if (name.isEmpty())
        return ::getpid();
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return pid_t(task.toInt());
    }
    return 0;
}

// From a thread of its own: waits until the named thread exists (and the
// condition holds of it), then sends it SIGABRT.
void abortThreadWhen(const QByteArray &name, const std::function<bool(pid_t)> &ready = [](pid_t) { return true; })
{
    std::thread([name, ready] {
        pid_t target = 0;
        while (!(target = threadNamed(name)) || !ready(target))
            ::usleep(10000);
        ::syscall(SYS_tgkill, ::getpid(), target, SIGABRT);
    }).detach();
}

// The number of the thread's current system call as the system shows it,
// its first argument in `argument`; -1 when it cannot be read. It allocates
// nothing: the allocator's lock may be held for good.
long systemCall(pid_t thread, long *argument = nullptr)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(thread));
    const int view = ::open(path, O_RDONLY | O_CLOEXEC);
    if (view < 0)
        return -1;
    char text[256];
    const ssize_t got = ::read(view, text, sizeof text - 1);
    ::close(view);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    char *end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text)
        return -1;
    if (argument) {
        const char *first = end;
        *argument = std::strtol(first, &end, 16);
        if (end == first)
            return -1;
    }
    return number;
}

// Whether the thread is in a write to the descriptor.
bool inWriteTo(pid_t thread, int fd)
{
    long descriptor = -1;
    return systemCall(thread, &descriptor) == SYS_write && descriptor == fd;
}

// The GUI thread stops in the allocator's statistics, which write to
// standard error while they hold the allocator's main lock: standard error
// is for that moment a full pipe that nobody reads. Once the thread waits in
// that write, standard error is itself again and the thread gets SIGABRT.
void stopGuiThreadInAllocator()
{
    static int full[2];
    if (::pipe(full) != 0)
        return;
    ::fcntl(full[1], F_SETFL, ::fcntl(full[1], F_GETFL) | O_NONBLOCK);
    const char filler[4096] = {};
    while (::write(full[1], filler, sizeof filler) > 0) {
    }
    while (::write(full[1], filler, 1) > 0) {
    }
    ::fcntl(full[1], F_SETFL, ::fcntl(full[1], F_GETFL) & ~O_NONBLOCK);
    static const int standardError = ::dup(STDERR_FILENO);
    const pid_t gui = ::getpid();
    std::thread([gui] {
        while (!inWriteTo(gui, STDERR_FILENO))
            ::usleep(10000);
        ::dup2(standardError, STDERR_FILENO);
        ::syscall(SYS_tgkill, ::getpid(), gui, SIGABRT);
    }).detach();
    ::dup2(full[1], STDERR_FILENO);
    ::malloc_stats();
}

// A program of the stage that records its id and that of a child it
// starts, then waits for that child, which runs on until it is ended.
bool writeLingeringProgram(const QString &path, const char *name, const QByteArray &handshake = QByteArray())
{
    const QByteArray text = QByteArrayLiteral("#!/bin/sh\necho $$ > \"$CRASHPROBE_RECORD_DIR/") + name
        + QByteArrayLiteral(".pid\"\nsleep 600 &\necho $! > \"$CRASHPROBE_RECORD_DIR/") + name
        + QByteArrayLiteral("-child.pid\"\n") + handshake + QByteArrayLiteral("wait\n");
    return TestSupport::writeFile(path, text)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The launch side of a session with its root tree server and the job's
// launcher running, as the launch-side tests start them; false when they
// did not start.
bool startLingeringSession()
{
    const QString record = qEnvironmentVariable("CRASHPROBE_RECORD_DIR");
    if (record.isEmpty())
        return false;
    // They live to the end of the process, as a session's launch side does.
    static auto *const stage = new LaunchSideTesting::Stage;
    const QByteArray handshake = QByteArrayLiteral("printf '%s\\n' 'Session: ")
        + QFile::encodeName(stage->sessionFile())
        + QByteArrayLiteral("' '<session port=\"4242\" host=\"node1\" cookie=\"")
        + LaunchSideTesting::Stage::cookieText + QByteArrayLiteral("\" session=\"7\"/>'\n");
    if (!writeLingeringProgram(stage->file(QStringLiteral("corveth-treeserver")), "treeserver", handshake)
        || !writeLingeringProgram(stage->file(QStringLiteral("fake-mpirun")), "launcher"))
        return false;
    static auto *const session = new LaunchSideTesting::Session(LaunchSideTesting::testConfig());
    launch::internal::LSystem2Impl *system = session->system();
    try {
        if (!system->initFileNames() || !system->startTreeServer({4242}, QString(), QString(), QString()))
            return false;
        LaunchSideTesting::StubLaunchHandler::daemonEnvironment = system->getKyrDebuggerEnvironment();
        system->launch(LaunchParams(), QStringList());
    } catch (ExceptionBase *error) {
        delete error;
        return false;
    }
    const QStringList files{QStringLiteral("treeserver.pid"), QStringLiteral("treeserver-child.pid"),
                            QStringLiteral("launcher.pid"), QStringLiteral("launcher-child.pid")};
    return TestSupport::waitUntil([&] {
        for (const QString &name : files)
            if (QFile(QDir(record).filePath(name)).size() == 0)
                return false;
        return true;
    });
}

// Starts the thread-kind mode; false for an unknown mode.
bool startSignalMode(const QByteArray &mode, QMainWindow *window)
{
    if (mode == "gui-holding-stderr") {
        // The GUI thread holds the stream's lock nearly all the time.
        static std::atomic<bool> holding{false};
        auto *timer = new QTimer(window);
        QObject::connect(timer, &QTimer::timeout, [] {
            for (int i = 0; i < 20; ++i) {
                ::flockfile(stderr);
                holding.store(true);
                ::usleep(5000);
                holding.store(false);
                ::funlockfile(stderr);
            }
        });
        timer->start(0);
        abortThreadWhen(QByteArray(), [](pid_t) { return holding.load(); });
        return true;
    }
    if (mode == "gui-holding-environment") {
        // Each lookup copies the large value under the lock, so the GUI
        // thread holds it nearly all the time.
        qputenv("CRASHPROBE_LARGE_VALUE", QByteArray(4 << 20, 'x'));
        auto *timer = new QTimer(window);
        QObject::connect(timer, &QTimer::timeout, [] {
            for (int i = 0; i < 20; ++i)
                qgetenv("CRASHPROBE_LARGE_VALUE");
        });
        timer->start(0);
        abortThreadWhen(QByteArray());
        return true;
    }
    if (mode == "gui-holding-allocator") {
        QTimer::singleShot(0, window, [] { stopGuiThreadInAllocator(); });
        return true;
    }
    if (mode == "watcher") {
        abortThreadWhen(QByteArrayLiteral("CrashWatcher"));
        return true;
    }
    if (mode == "pool" || mode == "pool-holding-lock") {
        const bool holdLock = mode == "pool-holding-lock";
        s_shutdownNeedsHeldLock = holdLock;
        static QSemaphore never;
        static std::atomic<bool> running{false};
        QThreadPool::globalInstance()->start([holdLock] {
            if (holdLock)
                s_heldLock.lock();
            running.store(true);
            never.acquire();
        });
        abortThreadWhen(QByteArrayLiteral("Thread (pooled)"), [](pid_t) { return running.load(); });
        return true;
    }
    if (mode == "pool-holding-event-queue") {
        static QSemaphore never;
        static std::atomic<bool> running{false};
        QThreadData *gui = QThreadData::get2(QCoreApplication::instance()->thread());
        QThreadPool::globalInstance()->start([gui] {
            gui->postEventList.mutex.lock();
            running.store(true);
            never.acquire();
        });
        abortThreadWhen(QByteArrayLiteral("Thread (pooled)"), [](pid_t) { return running.load(); });
        return true;
    }
    if (mode == "gui") {
        abortThreadWhen(QByteArray());
        return true;
    }
    if (mode == "gui-in-session") {
        if (!startLingeringSession())
            return false;
        say("session started");
        abortThreadWhen(QByteArray());
        return true;
    }
    if (mode == "gatherer") {
        static QTemporaryDir directory;
        QFile(directory.filePath(QStringLiteral("a"))).open(QIODevice::WriteOnly);
        auto *model = new QFileSystemModel(window);
        model->setRootPath(directory.path());
        auto *view = new QTreeView(window);
        view->setModel(model);
        view->setRootIndex(model->index(directory.path()));
        window->setCentralWidget(view);
        // The signal lands once the gatherer has told the model the
        // directory and waits for more work, as it does nearly all of a
        // run: landing while the gatherer posts an answer to the GUI thread,
        // it would leave that thread's event queue held, which
        // "pool-holding-event-queue" tries. Idle (in a wait condition's
        // futex wait) on two looks in a row.
        static std::atomic<bool> loaded{false};
        QObject::connect(model, &QFileSystemModel::directoryLoaded, model, [] { loaded.store(true); });
        abortThreadWhen(QByteArrayLiteral("QFileInfoGather"), [](pid_t gatherer) {
            static int idleLooks = 0;
            idleLooks = loaded.load() && systemCall(gatherer) == SYS_futex ? idleLooks + 1 : 0;
            return idleLooks >= 2;
        });
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    installMessageHandler();
    registerProgramServices();
    setConsoleErrorFlag(true);
    if (argc < 2)
        return 2;
    const QByteArray mode = argv[1];
    const bool workerMode = mode == "worker";
    // The crash handling blocked on the held lock ends soon.
    if (mode == "pool-holding-lock")
        setCrashHandlingBounds(3000, 3000);
    // The GUI thread waits for good on its own event queue: the watcher
    // takes the crash over once the GUI thread has not taken it.
    if (mode == "pool-holding-event-queue")
        setCrashHandlingBounds(30000, 300000, 3000);
    if (const int handlingMs = qEnvironmentVariableIntValue("CRASHPROBE_HANDLING_MS"))
        setCrashHandlingBounds(handlingMs, handlingMs);
    if (const int silenceMs = qEnvironmentVariableIntValue("CRASHPROBE_BACKTRACE_SILENCE_MS"))
        setBacktraceSilenceLimit(silenceMs);
    QShutdownGroup::globalInstance()->setQuitOnShutdown(true);
    new QApplication(argc, argv);
    MorvaneTool::setCurrent(DebuggerTool::instance());
    QStringList arguments{QStringLiteral("corveth")};
    if (!workerMode)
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

    if (!workerMode) {
        if (!startSignalMode(mode, window))
            return 2;
    } else {
        QTimer::singleShot(0, [] {
            std::thread([] { std::raise(SIGSEGV); }).detach();
        });
        static QTimer *const dialogWatch = new QTimer;
        dialogWatch->setInterval(20);
        QObject::connect(dialogWatch, &QTimer::timeout, [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == QLatin1String("E&xit")) {
                        dialogWatch->stop();
                        say("dialog");
                        button->click();
                        return;
                    }
                }
            }
        });
        dialogWatch->start();
    }
    const int result = runEventLoop(false);
    std::printf("returned %d\n", result);
    std::fflush(stdout);
    return result;
}
