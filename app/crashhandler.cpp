#include "app/crashhandler.h"

#include "app/eventloop.h"
#include "app/messagehandler.h"
#include "common/envswitches.h"
#include "common/messagelisteners.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "config/morvanetool.h"
#include "debugger/model/vsystem2.h"
#include "gui/maingui.h"
#include "gui/offlinesupport.h"
#include "libs/util/backtrace.h"
#include "libs/util/childprocesses.h"
#include "libs/util/qshutdown.h"
#include "libs/util/threadchecker.h"
#include "platform/signalpipe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QTimer>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <unistd.h>  // environ

namespace {

// --- the crashed thread's own calls ----------------------------------------
//
// The thread checker's runtime runs the handler of a crash signal at once,
// wherever the signal finds the thread: one sent from outside may find it
// inside the runtime itself, holding the runtime's lock for that thread.
// Any further call into the runtime from the handler (an atomic operation,
// a function entry, any call the runtime wraps, such as write or poll) then
// waits for that lock for good, and the crashed process never ends. So in
// that build the steps the crashed thread takes in its handler are left
// uninstrumented and call the kernel directly.
#ifdef CORVETH_THREAD_CHECKER
#define CRASHED_THREAD_STEP __attribute__((disable_sanitizer_instrumentation))

CRASHED_THREAD_STEP ssize_t crashedWrite(int fd, const void *data, size_t size)
{
    return ::syscall(SYS_write, fd, data, size);
}

CRASHED_THREAD_STEP ssize_t crashedRead(int fd, void *data, size_t size)
{
    return ::syscall(SYS_read, fd, data, size);
}

CRASHED_THREAD_STEP int crashedPoll(struct pollfd *fds, nfds_t count, int timeoutMs)
{
    return int(::syscall(SYS_poll, fds, count, timeoutMs));
}

CRASHED_THREAD_STEP void crashedMonotonicTime(struct timespec *now)
{
    ::syscall(SYS_clock_gettime, CLOCK_MONOTONIC, now);
}

// The default action for the signal, then the signal to this thread.
CRASHED_THREAD_STEP void crashedRaiseDefault(int signalNumber)
{
    // The kernel's own layout of a signal action.
    struct
    {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    } action = {SIG_DFL, 0, nullptr, 0};
    ::syscall(SYS_rt_sigaction, signalNumber, &action, nullptr, sizeof action.mask);
    ::syscall(SYS_tgkill, ::syscall(SYS_getpid), ::syscall(SYS_gettid), signalNumber);
}
#else
#define CRASHED_THREAD_STEP

ssize_t crashedWrite(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

ssize_t crashedRead(int fd, void *data, size_t size)
{
    return ::read(fd, data, size);
}

int crashedPoll(struct pollfd *fds, nfds_t count, int timeoutMs)
{
    return ::poll(fds, count, timeoutMs);
}

void crashedMonotonicTime(struct timespec *now)
{
    ::clock_gettime(CLOCK_MONOTONIC, now);
}

void crashedRaiseDefault(int signalNumber)
{
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}
#endif

const int kCrashSignals[] = {SIGILL, SIGFPE, SIGSEGV, SIGABRT};

// Set on the GUI thread and the watcher thread when the handlers are
// installed. Initial-exec thread-local storage is a plain memory read, so
// the handler may look at it.
thread_local bool t_guiThread __attribute__((tls_model("initial-exec"))) = false;
thread_local bool t_watcherThread __attribute__((tls_model("initial-exec"))) = false;
thread_local bool t_inCrashHandler __attribute__((tls_model("initial-exec"))) = false;

std::atomic<int> s_crashWriteFd{-1};
std::atomic<int> s_crashReadFd{-1};
std::atomic<int> s_verdictWriteFd{-1};
std::atomic<int> s_verdictReadFd{-1};
std::atomic<int> s_firstCrashSignal{0};
// A crash on another thread is offered to the GUI thread through a pipe
// that its event loop watches: posting an event would take the GUI thread's
// event queue lock, which the crashed thread may hold for good (it crashed
// posting an event itself, as any thread that signals the GUI does). The
// GUI thread or, once it has not taken the offer in time, the watcher takes
// it; the other then leaves it.
std::atomic<int> s_offerReadFd{-1};
std::atomic<int> s_offerWriteFd{-1};
const int kOfferNone = 0;
const int kOfferMade = 1;
const int kOfferTaken = 2;
std::atomic<int> s_offer{kOfferNone};
// Set on the watcher thread while it waits for the next crash, holding
// nothing.
std::atomic<bool> s_watcherIdle{false};
// The crash handling's time that does not count towards a crashed thread's
// bound: gdb debugging the program (self-debugging) while it runs, the
// crash dialog while its event loop shows it is alive, and the backtrace's
// gdb while the thread that waits for it shows that it is alive (their
// last signs of life, on the monotonic clock). gdb's run has its own limit,
// on its progress.
std::atomic<int> s_openEndedSteps{0};
std::atomic<qint64> s_dialogAliveMs{0};
std::atomic<bool> s_dialogShown{false};
std::atomic<qint64> s_backtraceAliveMs{0};
std::atomic<bool> s_backtraceRunning{false};

// The verdict for the crashed thread waiting in its handler.
const unsigned char kVerdictExit = 'X';

// Who waits for the verdict on a crash handed to the watcher.
const unsigned char kWaiterOtherThread = 0;
const unsigned char kWaiterGuiThread = 1;
const unsigned char kWaiterNone = 2;

// How long the watcher waits for the GUI thread to take a crash over. A
// crashed thread waits for the verdict until the handling has spent the
// handling bound on its own (see above): the watcher's own steps are short,
// the GUI thread's include the orderly shutdown. Past it, the handling is taken
// to be blocked (on a lock the crashed thread holds, say) and the signal
// ends the process.
int s_guiAcceptMs = 30000;
int s_watcherHandlingMs = 30000;
int s_guiHandlingMs = 300000;
const int kVerdictPollMs = 500;
const int kDialogAliveMs = 250;
// A crashed thread counts at most this much of one wait for the verdict:
// time it spent stopped (gdb stops every thread while it walks them) or
// waiting for a processor on a loaded machine is not the handling's.
const int kCountedWaitMs = 2 * kVerdictPollMs;
// gdb is stopped once it has shown no progress (used no processor time,
// written nothing) for this long. On a loaded machine it gets on slowly;
// a limit on its whole run would cut a backtrace that is still being
// written.
int s_backtraceSilenceMs = 120000;
const int kBacktraceAliveMs = 1500;

// The program file for the re-execution, prepared before any handler runs.
char s_programFile[4096];
char *s_reexecArgv[2] = {s_programFile, nullptr};

QSocketNotifier *s_interruptNotifier = nullptr;

// Released once the watcher thread has started and is about to wait.
QSemaphore s_watcherReady;
const int kWatcherStartMs = 10000;

// Crash dialog state.
int s_nesting = 0;
QPointer<QMessageBox> s_box;
QPointer<QAbstractButton> s_continueButton;
QPointer<QAbstractButton> s_restartButton;
QPointer<QAbstractButton> s_exitButton;

// Takes the button off the dialog shown and deletes it (a button the box
// no longer holds has no parent left).
void dropButton(QPointer<QAbstractButton> &button)
{
    if (!s_box || !button)
        return;
    s_box->removeButton(button);
    delete button.data();
}
// When the last first-level dialog was prepared, on the dialog clock.
std::optional<qint64> s_lastDialogMs;
CrashDialogClock s_dialogClock = nullptr;

qint64 dialogClockMs()
{
    if (s_dialogClock)
        return s_dialogClock();
    static const QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return monotonic.elapsed();
}


void restoreDefault(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

void restoreCrashDefaults()
{
    for (int s : kCrashSignals)
        restoreDefault(s);
}

// Counts a step of the crash handling that may take as long as a user
// needs, for as long as the object lives.
class OpenEndedStep
{
public:
    OpenEndedStep() { s_openEndedSteps.fetch_add(1); }
    ~OpenEndedStep() { s_openEndedSteps.fetch_sub(1); }
    OpenEndedStep(const OpenEndedStep &) = delete;
    OpenEndedStep &operator=(const OpenEndedStep &) = delete;
};

CRASHED_THREAD_STEP qint64 monotonicMs()
{
    struct timespec now = {};
    crashedMonotonicTime(&now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Whether the handling's time now is the user's or gdb's, not its own.
CRASHED_THREAD_STEP bool handlingWaitsOnPurpose(qint64 now)
{
    if (s_openEndedSteps.load() > 0)
        return true;
    if (s_backtraceRunning.load() && now - s_backtraceAliveMs.load() < kBacktraceAliveMs + kVerdictPollMs)
        return true;
    return s_dialogShown.load() && now - s_dialogAliveMs.load() < 4 * kDialogAliveMs + kVerdictPollMs;
}

// The crashed thread's wait for the verdict (async-signal-safe).
CRASHED_THREAD_STEP unsigned char awaitVerdict(int boundMs)
{
    const int fd = s_verdictReadFd.load();
    qint64 counted = 0;
    qint64 last = monotonicMs();
    for (;;) {
        struct pollfd wait = {fd, POLLIN, 0};
        const int ready = crashedPoll(&wait, 1, kVerdictPollMs);
        const qint64 now = monotonicMs();
        // No call out of this function here: see crashedWrite.
        if (!handlingWaitsOnPurpose(now))
            counted += now - last < kCountedWaitMs ? now - last : kCountedWaitMs;
        last = now;
        if (ready > 0) {
            unsigned char verdict = kVerdictExit;
            const ssize_t got = crashedRead(fd, &verdict, 1);
            if (got == 1)
                return verdict;
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return kVerdictExit;
        }
        if (ready < 0 && errno != EINTR)
            return kVerdictExit;
        if (counted >= boundMs)
            return kVerdictExit;
    }
}

void sendVerdict(unsigned char verdict)
{
    const int fd = s_verdictWriteFd.load();
    if (fd < 0)
        return;
    ssize_t rc;
    do {
        rc = ::write(fd, &verdict, 1);
    } while (rc < 0 && errno == EINTR);
}

// Ends the process by the signal recorded first (or this one).
[[noreturn]] void raiseRecordedSignal(int signalNumber)
{
    int recorded = QShutdownGroup::globalInstance()->signalNumber();
    if (recorded == 0)
        recorded = signalNumber;
    restoreDefault(recorded);
    sendVerdict(kVerdictExit);
    ::raise(recorded);
    // A signal whose default action does not end the process.
    ::_exit(128 + recorded);
}

void recordCrashSignal(int signalNumber)
{
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    if (group->signalNumber() == 0)
        group->setSignalNumber(signalNumber);
}

// The crash handling's critical messages go straight to the program's
// message handler: Qt's logger first reads its environment under a lock that
// the crashed thread, stopped at any point, may hold for good.
void reportCritical(const QString &text)
{
    qtMessageHandler(QtCriticalMsg, QMessageLogContext(), text);
}

void notifyListeners(const QString &text)
{
    MessageListeners::instance()->notify(QtDebugMsg, QMessageLogContext(), text);
}

// --- handlers (async-signal-safe calls only) -------------------------------

// Hands a crash to the watcher (async-signal-safe); false when it could
// not be written.
CRASHED_THREAD_STEP bool handOver(int signalNumber, unsigned char waiter)
{
    const unsigned char message[2] = {static_cast<unsigned char>(signalNumber), waiter};
    ssize_t rc;
    do {
        rc = crashedWrite(s_crashWriteFd.load(), message, sizeof message);
    } while (rc < 0 && errno == EINTR);
    return rc == ssize_t(sizeof message);
}

extern "C" CRASHED_THREAD_STEP void crashSignalHandler(int signalNumber)
{
    const int savedErrno = errno;
    const int writeFd = s_crashWriteFd.load();
    if (t_watcherThread && !t_inCrashHandler && s_watcherIdle.load() && writeFd >= 0) {
        // A signal sent to the idle watcher: it holds nothing and nobody
        // waits here, so it hands the crash to itself and goes back to its
        // read, which finds it.
        int expected = 0;
        s_firstCrashSignal.compare_exchange_strong(expected, signalNumber);
        if (handOver(signalNumber, kWaiterNone)) {
            errno = savedErrno;
            return;
        }
    }
    if (t_inCrashHandler || t_watcherThread || writeFd < 0) {
        // A crash inside the crash handling itself, or nobody to hand over
        // to: the default action.
        crashedRaiseDefault(signalNumber);
        errno = savedErrno;
        return;
    }
    t_inCrashHandler = true;
    int expected = 0;
    s_firstCrashSignal.compare_exchange_strong(expected, signalNumber);

    if (handOver(signalNumber, t_guiThread ? kWaiterGuiThread : kWaiterOtherThread))
        awaitVerdict(t_guiThread ? s_watcherHandlingMs : s_guiHandlingMs);
    crashedRaiseDefault(signalNumber);
    t_inCrashHandler = false;
    errno = savedErrno;
}

extern "C" CRASHED_THREAD_STEP void reexecuteHandler(int signalNumber)
{
    ::execve(s_programFile, s_reexecArgv, environ);
    crashedRaiseDefault(signalNumber);
}


// --- the GUI thread's part -------------------------------------------------

void deliverInterrupts()
{
    while (const int signalNumber = SignalPipe::takeSignal()) {
        // The one-shot handler has restored the default disposition.
        QShutdownGroup::globalInstance()->setSignalNumber(signalNumber);
        QCoreApplication::exit(1);
    }
}

// A crash on another thread, handled on the GUI thread. The crash dialog is
// for a crash of the GUI thread only: here the listeners hear of it, the
// restart switch acts, and the fatal report ends the run.
void handleCrashOnGuiThread(int signalNumber)
{
    recordCrashSignal(signalNumber);
    if (!envSwitchEnabled("NO_CRASH_RECOVERY")) {
        notifyListeners(signalName(signalNumber));
        if (!QCoreApplication::closingDown()) {
            notifyListeners(Backtrace::backtrace());
            if (envSwitchEnabled("RESTART_ON_CRASH"))
                restartAfterCrash(signalNumber);
        }
    }
    fatalCrashReport(signalNumber);
}

// The GUI thread's side of the offer: takes it unless the watcher has.
void takeCrashOffer()
{
    unsigned char signalNumber = 0;
    if (::read(s_offerReadFd.load(), &signalNumber, 1) != 1)
        return;
    int expected = kOfferMade;
    if (s_offer.compare_exchange_strong(expected, kOfferTaken))
        handleCrashOnGuiThread(signalNumber);
}

bool consoleErrors()
{
    return consoleErrorFlag();
}

void runSelfDebugger(int signalNumber)
{
    reportCritical(QStringLiteral("%1 has received signal %2 - launching gdb for just-in-time debugging")
                       .arg(QString::fromLatin1(ProductInfo::productName))
                       .arg(signalNumber));
    const QString libexec = ProductPaths::instance()->libexecDirectory();
    QString gdb = QDir(libexec).filePath(QStringLiteral("gdb"));
    if (!QFileInfo(gdb).isExecutable())
        gdb = gdbProgram();
    if (gdb.isEmpty())
        return;
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::ForwardedChannels);
    debugger.setInputChannelMode(QProcess::ForwardedInputChannel);
    const OpenEndedStep step;
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    debugger.start(gdb, {QDir(libexec).filePath(QString::fromLatin1(ProductInfo::frontEndProgram)),
                         QString::number(QCoreApplication::applicationPid())});
    if (debugger.waitForStarted())
        debugger.waitForFinished(-1);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
}

void writeApologyAndBacktrace(int signalNumber)
{
    reportCritical(QStringLiteral("We're sorry, %1 has received signal %2 and must exit immediately.\n%1 "
                                  "will try to kill any remote processes and then generate a core file.\n%1 "
                                  "will also create a backtrace.\nPlease send these files and message to "
                                  "support via %3 and we WILL reply in person.\nNote: %1 may have "
                                  "sustained too much damage to kill your job cleanly.\nWe recommend "
                                  "checking your nodes for stale processes.")
                       .arg(MorvaneTool::currentShortProductName(QString::fromLatin1(ProductInfo::productName)),
                            QString::number(signalNumber), QString::fromLatin1(ProductInfo::supportContact)));
    const QString file = backtraceFilePath();
    if (consoleErrors())
        reportCritical(QStringLiteral("Saving backtrace to: ") + QString::fromLocal8Bit(QFile::encodeName(file)));
    const bool saved = saveGdbBacktrace(file);
    if (consoleErrors()) {
        if (!saved)
            reportCritical(QStringLiteral("Unable to save backtrace (requires gdb)."));
    }
}

// --- the watcher's report of a crash of the GUI thread --------------------
//
// The GUI thread is stopped at any point of its work: it may hold the
// allocator's lock (forking takes every arena's lock, and an allocation may
// meet the arena it holds), the standard error stream's lock, Qt's locks or
// any of the program's. So the report takes no lock at all: everything it
// needs is made ready on the GUI thread when the handlers are installed,
// and at the crash only system calls run. The listeners, being code of any
// kind, do not hear of such a crash.

struct CrashKit
{
    std::string apologyHead; // up to the signal number
    std::string apologyTail;
    std::string selfDebugHead;
    std::string selfDebugTail;
    std::string savingLine;
    std::string unableLine;
    std::string killLine;
    std::string quitLine;
    std::string versionText;
    std::string backtraceFile;
    std::string gdb; // empty: none found
    std::vector<std::string> gdbArguments;
    std::vector<char *> gdbArgv;
    std::vector<std::string> selfDebugArguments;
    std::vector<char *> selfDebugArgv;
    posix_spawn_file_actions_t backtraceActions;
    bool backtraceActionsReady = false;

    CrashKit() = default;
    CrashKit(const CrashKit &) = delete;
    CrashKit &operator=(const CrashKit &) = delete;
    ~CrashKit()
    {
        if (backtraceActionsReady)
            posix_spawn_file_actions_destroy(&backtraceActions);
    }
};

std::unique_ptr<CrashKit> s_kit;

std::vector<char *> argumentVector(std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return argv;
}

std::string localText(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// GUI thread, once, before the watcher starts.
void prepareCrashKit()
{
    if (s_kit)
        return;
    auto kit = std::make_unique<CrashKit>();
    const QString tool = MorvaneTool::currentShortProductName(QString::fromLatin1(ProductInfo::productName));
    const QString product = QString::fromLatin1(ProductInfo::productName);
    // The apology, cut where the signal number goes in at the crash.
    const QString apology =
        QStringLiteral("We're sorry, %1 has received signal \x01 and must exit immediately.\n%1 will try to kill any "
                       "remote processes and then generate a core file.\n%1 will also create a backtrace.\nPlease "
                       "send these files and message to support via %2 and we WILL reply in person.\nNote: %1 may "
                       "have sustained too much damage to kill your job cleanly.\nWe recommend checking your nodes "
                       "for stale processes.\n")
            .arg(tool, QString::fromLatin1(ProductInfo::supportContact));
    kit->apologyHead = localText(apology.section(QLatin1Char('\x01'), 0, 0));
    kit->apologyTail = localText(apology.section(QLatin1Char('\x01'), 1));
    kit->selfDebugHead = localText(product + QStringLiteral(" has received signal "));
    kit->selfDebugTail = localText(QStringLiteral(" - launching gdb for just-in-time debugging\n"));
    const QString file = backtraceFilePath();
    kit->backtraceFile = QFile::encodeName(file).toStdString();
    kit->savingLine = "Saving backtrace to: " + kit->backtraceFile + "\n";
    kit->unableLine = "Unable to save backtrace (requires gdb).\n";
    kit->killLine = "Attempting to kill any remote processes...\n";
    kit->quitLine = localText(QStringLiteral("%1 will now quit.\n").arg(product));
    kit->versionText = localText(MainGUI::versionInformation(false, nullptr) + QLatin1Char('\n'));

    const QString libexec = ProductPaths::instance()->libexecDirectory();
    const QString programFile = QDir(libexec).filePath(QString::fromLatin1(ProductInfo::frontEndProgram));
    const QString gdb = gdbProgram();
    if (!gdb.isEmpty()) {
        kit->gdb = QFile::encodeName(gdb).toStdString();
        const bool installationGdb = QFileInfo(gdb).absolutePath() == QFileInfo(libexec).absoluteFilePath();
        kit->gdbArguments.push_back(kit->gdb);
        const QStringList arguments =
            gdbBacktraceArguments(programFile, QCoreApplication::applicationPid(), installationGdb);
        for (const QString &argument : arguments)
            kit->gdbArguments.push_back(localText(argument));
        kit->gdbArgv = argumentVector(kit->gdbArguments);
        kit->selfDebugArguments = {kit->gdb, QFile::encodeName(programFile).toStdString(),
                                   std::to_string(QCoreApplication::applicationPid())};
        kit->selfDebugArgv = argumentVector(kit->selfDebugArguments);
        // gdb's input is empty and its output goes after the version text.
        if (posix_spawn_file_actions_init(&kit->backtraceActions) == 0) {
            kit->backtraceActionsReady =
                posix_spawn_file_actions_addopen(&kit->backtraceActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
                && posix_spawn_file_actions_addopen(&kit->backtraceActions, STDOUT_FILENO,
                                                    kit->backtraceFile.c_str(), O_WRONLY | O_APPEND, 0) == 0;
            if (!kit->backtraceActionsReady)
                posix_spawn_file_actions_destroy(&kit->backtraceActions);
        }
    }
    s_kit = std::move(kit);
}

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

void writeAll(int fd, const std::string &text)
{
    writeAll(fd, text.data(), text.size());
}

// The decimal digits of a signal number, into a buffer of the caller's.
size_t formatNumber(int number, char (&buffer)[16])
{
    char digits[16];
    size_t count = 0;
    unsigned value = number < 0 ? 0u : unsigned(number);
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof digits);
    for (size_t i = 0; i < count; ++i)
        buffer[i] = digits[count - 1 - i];
    return count;
}

void writeWithSignal(const std::string &head, int signalNumber, const std::string &tail)
{
    char number[16];
    const size_t length = formatNumber(signalNumber, number);
    writeAll(STDERR_FILENO, head);
    writeAll(STDERR_FILENO, number, length);
    writeAll(STDERR_FILENO, tail);
}

// A switch under the three prefixes, looked up without allocating.
bool switchOnNow(const char *suffix)
{
    static const char *const prefixes[] = {"KYR_", "ORQ_", "MORVANE_"};
    for (const char *prefix : prefixes) {
        char name[64];
        const size_t prefixLength = std::strlen(prefix);
        const size_t suffixLength = std::strlen(suffix);
        if (prefixLength + suffixLength >= sizeof name)
            continue;
        std::memcpy(name, prefix, prefixLength);
        std::memcpy(name + prefixLength, suffix, suffixLength + 1);
        if (const char *value = ::getenv(name))
            return !isNegativeSwitchWord(value);
    }
    return false;
}

// Whether the backtrace's gdb gets on: the processor time it and the
// programs it waited for have used, its page faults that read from disk,
// and the size of the file it writes, as the system counts them. Each look
// is also the waiting thread's sign of life. System calls only.
class GdbProgress
{
public:
    GdbProgress(pid_t gdb, const char *outputFile) : m_gdb(gdb), m_outputFile(outputFile)
    {
        m_lastCount = count();
        m_lastProgressMs = monotonicMs();
        s_backtraceAliveMs.store(m_lastProgressMs);
    }

    // False once gdb has shown no progress for the silence limit.
    bool goingOn()
    {
        const qint64 now = monotonicMs();
        s_backtraceAliveMs.store(now);
        const unsigned long long current = count();
        if (current != m_lastCount) {
            m_lastCount = current;
            m_lastProgressMs = now;
        }
        return now - m_lastProgressMs < s_backtraceSilenceMs;
    }

private:
    // The sum of counters that only grow.
    unsigned long long count() const
    {
        unsigned long long sum = 0;
        struct stat file = {};
        if (::stat(m_outputFile, &file) == 0)
            sum += static_cast<unsigned long long>(file.st_size);
        char path[32] = "/proc/";
        char digits[16];
        const size_t length = formatNumber(int(m_gdb), digits);
        std::memcpy(path + 6, digits, length);
        std::memcpy(path + 6 + length, "/stat", 6);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return sum;
        char text[1024];
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got <= 0)
            return sum;
        text[got] = '\0';
        // After the program name, in parentheses: the state (field 3), ...,
        // major faults (12), ..., user and system time (14, 15) and those of
        // waited-for children (16, 17).
        const char *field = std::strrchr(text, ')');
        for (int number = 3; field && number <= 17; ++number) {
            field = std::strchr(field, ' ');
            if (!field)
                break;
            ++field;
            if (number == 12 || number >= 14)
                sum += std::strtoull(field, nullptr, 10);
        }
        return sum;
    }

    pid_t m_gdb;
    const char *m_outputFile;
    unsigned long long m_lastCount = 0;
    qint64 m_lastProgressMs = 0;
};

// Runs a program made ready in the kit and waits for it: for as long as it
// runs, or, given the file a backtrace goes to, until gdb shows no progress
// for the silence limit; gdb is then killed.
bool spawnAndWait(const std::string &program, const std::vector<char *> &argv,
                  const posix_spawn_file_actions_t *actions, const char *backtraceFile)
{
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), actions, nullptr, argv.data(), environ) != 0)
        return false;
    std::optional<GdbProgress> progress;
    if (backtraceFile)
        progress.emplace(child, backtraceFile);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return true;
        if (progress && !progress->goingOn()) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return true;
        }
        struct timespec pause = {0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

void runSelfDebuggerWithoutLocks(const CrashKit &kit, int signalNumber)
{
    writeWithSignal(kit.selfDebugHead, signalNumber, kit.selfDebugTail);
    if (kit.gdb.empty())
        return;
    const OpenEndedStep step;
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    spawnAndWait(kit.gdb, kit.selfDebugArgv, nullptr, nullptr);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
}

// The version text, then gdb's output appended. False when gdb is missing
// or the file could not be opened.
bool saveGdbBacktraceWithoutLocks(const CrashKit &kit)
{
    if (kit.gdb.empty() || !kit.backtraceActionsReady)
        return false;
    const int fd = ::open(kit.backtraceFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    writeAll(fd, kit.versionText);
    ::close(fd);
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    s_backtraceAliveMs.store(monotonicMs());
    s_backtraceRunning.store(true);
    const bool ran = spawnAndWait(kit.gdb, kit.gdbArgv, &kit.backtraceActions, kit.backtraceFile.c_str());
    s_backtraceRunning.store(false);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    return ran;
}

void writeApologyAndBacktraceWithoutLocks(const CrashKit &kit, int signalNumber)
{
    const bool console = consoleErrors();
    if (console) {
        writeWithSignal(kit.apologyHead, signalNumber, kit.apologyTail);
        writeAll(STDERR_FILENO, kit.savingLine);
    }
    const bool saved = saveGdbBacktraceWithoutLocks(kit);
    if (console) {
        if (!saved)
            writeAll(STDERR_FILENO, kit.unableLine);
        writeAll(STDERR_FILENO, kit.killLine);
    }
}

// The orderly shutdown's end of the session's processes, by the one road
// that needs neither the GUI thread nor a lock: the children that the
// program runs (the launcher with the job it started, the root tree server
// with its connections to the nodes, the remote shells of a debug starter)
// get SIGTERM, with their groups where they lead one, and SIGKILL when
// they have not ended in the time the shutdown's killer gives them. A
// session behind a remote connection, whose launch side runs on the far
// host, learns of the crash only as its connection ends with this process;
// a queued job and processes that left their group are not reached.
void endChildProcesses()
{
    ChildProcesses::endAll(2000);
}

// A crash on the GUI thread: that thread waits in its handler, so nothing
// may touch the GUI, and the watcher takes no lock (above). It writes the
// backtrace (or restarts) and ends the session's processes in place of the
// orderly shutdown, which cannot run; the signal then ends the process.
// With nobody waiting for the verdict, the watcher raises the signal itself.
void handleCrashWithoutGui(int signalNumber, bool threadWaits)
{
    recordCrashSignal(signalNumber);
    const bool closingDown = QCoreApplication::closingDown();
    if (!switchOnNow("NO_CRASH_RECOVERY") && !closingDown && switchOnNow("RESTART_ON_CRASH")) {
        endChildProcesses();
        restoreCrashDefaults();
        ::execve(s_programFile, s_reexecArgv, environ);
    }
    restoreDefault(signalNumber);
    restoreCrashDefaults();
    if (const CrashKit *kit = s_kit.get()) {
        if (switchOnNow("SELF_DEBUG")) {
            runSelfDebuggerWithoutLocks(*kit, signalNumber);
        } else if (!closingDown) {
            if (!switchOnNow("NO_CRASH_BACKTRACE"))
                writeApologyAndBacktraceWithoutLocks(*kit, signalNumber);
            endChildProcesses();
            if (consoleErrors())
                writeAll(STDERR_FILENO, kit->quitLine);
        }
    }
    if (!threadWaits)
        raiseRecordedSignal(signalNumber);
    sendVerdict(kVerdictExit);
}

// The crash signals, for a thread's signal mask (a new thread starts with
// its creator's).
sigset_t crashSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCrashSignals)
        sigaddset(&set, s);
    return set;
}

class CrashWatcher : public QThread
{
public:
    CrashWatcher() { setObjectName(QStringLiteral("CrashWatcher")); }

protected:
    void run() override
    {
        t_watcherThread = true;
        const int fd = s_crashReadFd.load();
        // The crash signals were blocked while the thread started (a signal
        // sent to it then waited): from here on it holds nothing, and one
        // that reaches it is handed to itself.
        s_watcherIdle.store(true);
        const sigset_t crashSignals = crashSignalSet();
        pthread_sigmask(SIG_UNBLOCK, &crashSignals, nullptr);
        // Everything the thread's start needed (allocations among it) is
        // behind it now.
        s_watcherReady.release();
        for (;;) {
            unsigned char message[2];
            ssize_t got;
            s_watcherIdle.store(true);
            do {
                got = ::read(fd, message, sizeof message);
            } while (got < 0 && errno == EINTR);
            s_watcherIdle.store(false);
            if (got != ssize_t(sizeof message))
                return;
            const int signalNumber = message[0];
            const bool onGuiThread = message[1] == kWaiterGuiThread;
            const bool threadWaits = message[1] != kWaiterNone;
            QCoreApplication *app = QCoreApplication::instance();
            if (!onGuiThread && app && !QCoreApplication::closingDown() && s_offerWriteFd.load() >= 0) {
                s_offer.store(kOfferMade);
                const unsigned char offered = static_cast<unsigned char>(signalNumber);
                ssize_t written;
                do {
                    written = ::write(s_offerWriteFd.load(), &offered, 1);
                } while (written < 0 && errno == EINTR);
                const qint64 start = monotonicMs();
                while (s_offer.load() == kOfferMade && monotonicMs() - start < s_guiAcceptMs)
                    QThread::msleep(20);
                int expected = kOfferMade;
                if (!s_offer.compare_exchange_strong(expected, kOfferNone))
                    continue;
            }
            handleCrashWithoutGui(signalNumber, threadWaits);
        }
    }
};

bool makePipe(std::atomic<int> &readFd, std::atomic<int> &writeFd, bool nonBlockingRead)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    if (nonBlockingRead)
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    readFd.store(fds[0]);
    writeFd.store(fds[1]);
    return true;
}

void installHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

QString signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    default:
        return QString();
    }
}

void installSignalHandlers()
{
    t_guiThread = true;
    const QByteArray program =
        QFile::encodeName(QDir(ProductPaths::instance()->libexecDirectory())
                              .filePath(QString::fromLatin1(ProductInfo::frontEndProgram)));
    std::strncpy(s_programFile, program.constData(), sizeof s_programFile - 1);

    // SIGINT and SIGTERM: the self-pipe, read on the GUI thread.
    if (!s_interruptNotifier) {
        const int fd = SignalPipe::readDescriptor();
        if (fd >= 0) {
            s_interruptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
            QObject::connect(s_interruptNotifier, &QSocketNotifier::activated, [] { deliverInterrupts(); });
        }
    }
    SignalPipe::installOneShot(SIGINT);
    SignalPipe::installOneShot(SIGTERM);

    // Crash signals: handed over to the watcher, whose report of a crash of
    // the GUI thread is made ready first.
    // The handlers come first: a crash signal that reaches any thread from
    // now on, the watcher's own start among them, is handed over and waits
    // in the pipe for the watcher.
    prepareCrashKit();
    if (s_offerReadFd.load() < 0 && makePipe(s_offerReadFd, s_offerWriteFd, true)) {
        auto *offers = new QSocketNotifier(s_offerReadFd.load(), QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(offers, &QSocketNotifier::activated, [] { takeCrashOffer(); });
    }
    const bool startWatcher =
        s_crashWriteFd.load() < 0 && makePipe(s_verdictReadFd, s_verdictWriteFd, true)
        && makePipe(s_crashReadFd, s_crashWriteFd, false);
    for (int s : kCrashSignals)
        installHandler(s, crashSignalHandler);
    if (startWatcher) {
        // The watcher starts with the crash signals blocked and unblocks
        // them once it can take one sent to itself.
        const sigset_t crashSignals = crashSignalSet();
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &crashSignals, &previous);
        auto *watcher = new CrashWatcher;
        watcher->start();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // A crash of the GUI thread may leave the allocator's lock held:
        // a watcher still on its way into its loop would then never get
        // there.
        s_watcherReady.tryAcquire(1, kWatcherStartMs);
    }
}

void showCrashDialog(int signalNumber, bool *continued)
{
    if (continued)
        *continued = false;
    ++s_nesting;
    if (s_nesting >= 4)
        return;
    if (s_nesting == 3) {
        if (s_box) {
            // A removed button is no longer the box's child: it goes too.
            dropButton(s_restartButton);
            dropButton(s_exitButton);
            s_box->setText(s_box->text() + QLatin1Char('\n')
                           + QApplication::translate("CrashHandler", "%1 will now exit.")
                                 .arg(QString::fromLatin1(ProductInfo::productName)));
        }
        return;
    }
    if (s_nesting == 2) {
        if (VSystem2 *system = VSystem2::instance())
            system->quiesce();
        if (s_box) {
            dropButton(s_continueButton);
            s_box->setText(s_box->text().section(QLatin1Char('\n'), 0, 0));
        }
        return;
    }

    QCoreApplication::removePostedEvents(nullptr);
    bool offerContinue = true;
    const qint64 now = dialogClockMs();
    if (s_lastDialogMs && now - *s_lastDialogMs <= 600) {
        offerContinue = false;
        s_nesting = 2;
    }
    s_lastDialogMs = now;

    bool continueChosen = false;
    bool restartChosen = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app) && QThread::currentThread() == app->thread()) {
        const QString shortName = MorvaneTool::currentShortProductName(QString::fromLatin1(ProductInfo::productName));
        QString text = QApplication::translate("CrashHandler",
                                               "We're sorry - something has gone wrong with %1: %2\nYou can try to "
                                               "continue but %1 may not function correctly.")
                           .arg(shortName, QApplication::translate("CrashHandler", "signal %1").arg(signalNumber));
        auto *box = new QMessageBox(QMessageBox::Critical, QApplication::translate("CrashHandler", "Crash"), QString(),
                                    QMessageBox::NoButton, mainWindowPointer());
        s_box = box;
        if (offerContinue)
            s_continueButton = box->addButton(QApplication::translate("CrashHandler", "&Continue"),
                                              QMessageBox::AcceptRole);
        else
            text = text.section(QLatin1Char('\n'), 0, 0);
        box->setText(text);
        s_restartButton =
            box->addButton(QApplication::translate("CrashHandler", "&Restart"), QMessageBox::DestructiveRole);
        s_exitButton = box->addButton(QApplication::translate("CrashHandler", "E&xit"), QMessageBox::RejectRole);
        box->setDefaultButton(qobject_cast<QPushButton *>(s_exitButton.data()));
        box->setEscapeButton(s_exitButton);
        OfflineSupport::autoAnswerDialog(box, 1, 500);
        // While its event loop runs, the dialog waits for the user; should
        // that loop block, the crashed thread's bound runs again.
        auto *alive = new QTimer(box);
        QObject::connect(alive, &QTimer::timeout, [] { s_dialogAliveMs.store(monotonicMs()); });
        alive->start(kDialogAliveMs);
        s_dialogAliveMs.store(monotonicMs());
        s_dialogShown.store(true);
        box->exec();
        s_dialogShown.store(false);
        QAbstractButton *clicked = box->clickedButton();
        continueChosen = s_continueButton && clicked == s_continueButton;
        restartChosen = s_restartButton && clicked == s_restartButton;
        delete box;
        s_box = nullptr;
        s_continueButton = nullptr;
        s_restartButton = nullptr;
        s_exitButton = nullptr;
        if (!continueChosen && s_nesting == 1) {
            QWidget *window = mainWindowPointer();
            const bool blocked = window ? window->blockSignals(true) : false;
            QApplication::closeAllWindows();
            if (window)
                window->blockSignals(blocked);
        }
    }
    s_nesting = 0;

    if (continueChosen) {
        // The run goes on in the event loop that is already running; its
        // end shuts down as usual, with the shutdown group's exit code.
        QShutdownGroup::globalInstance()->setSignalNumber(0);
        s_firstCrashSignal.store(0);
        if (continued)
            *continued = true;
        return;
    }
    if (restartChosen)
        restartAfterCrash(signalNumber);
}

void setCrashDialogClock(CrashDialogClock clock)
{
    s_dialogClock = clock;
}

void setCrashHandlingBounds(int watcherMs, int guiMs, int guiAcceptMs)
{
    s_watcherHandlingMs = watcherMs;
    s_guiHandlingMs = guiMs;
    s_guiAcceptMs = guiAcceptMs;
}

void setBacktraceSilenceLimit(int ms)
{
    s_backtraceSilenceMs = ms;
}

void restartAfterCrash(int signalNumber)
{
    Q_UNUSED(signalNumber);
    installHandler(SIGINT, reexecuteHandler);
    for (int s : kCrashSignals)
        installHandler(s, reexecuteHandler);
    shutdownApplication();
    restoreCrashDefaults();
    ::execve(s_programFile, s_reexecArgv, environ);
}

void fatalCrashReport(int signalNumber)
{
    restoreDefault(signalNumber);
    restoreCrashDefaults();
    if (envSwitchEnabled("SELF_DEBUG")) {
        runSelfDebugger(signalNumber);
    } else if (!QCoreApplication::closingDown()) {
        if (!envSwitchEnabled("NO_CRASH_BACKTRACE")) {
            writeApologyAndBacktrace(signalNumber);
            if (consoleErrors())
                reportCritical(QStringLiteral("Attempting to kill any remote processes..."));
        }
        shutdownApplication();
        if (consoleErrors())
            reportCritical(QStringLiteral("%1 will now quit.").arg(QString::fromLatin1(ProductInfo::productName)));
    }
    raiseRecordedSignal(signalNumber);
}

QString backtraceFilePath()
{
    const QByteArray name = envSwitchName("BACKTRACE_FILE");
    if (envIsSet(name))
        return envPath(name);
    return QDir(ProductPaths::instance()->userConfigDirectory()).filePath(QStringLiteral("backtrace"));
}

QString gdbProgram()
{
    const QString installed = QDir(ProductPaths::instance()->libexecDirectory()).filePath(QStringLiteral("gdb"));
    const QFileInfo info(installed);
    if (info.isFile() && info.isExecutable())
        return installed;
    // The search path is read directly: Qt's lookup takes the environment
    // lock, which the crashed thread may hold.
    const char *path = ::getenv("PATH");
    const QStringList directories = QString::fromLocal8Bit(path ? path : "").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &directory : directories) {
        const QFileInfo candidate(QDir(directory).filePath(QStringLiteral("gdb")));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return QString();
}

QStringList gdbBacktraceArguments(const QString &programFile, qint64 processId, bool installationGdb)
{
    QStringList arguments{QStringLiteral("-batch"), QStringLiteral("--early-init-eval-command"),
                          QStringLiteral("set python ignore-environment on"), QStringLiteral("-ex"),
                          QStringLiteral("set debug-file-directory /usr/lib/debug"), QStringLiteral("-ex"),
                          QStringLiteral("show version")};
    // The installation's own gdb brings its data directory; the system's
    // gdb keeps its own.
    if (installationGdb) {
        arguments << QStringLiteral("-ex")
                  << QStringLiteral("set data-directory %1")
                         .arg(QDir(ProductPaths::instance()->installationDirectory()).filePath(QStringLiteral("share/gdb")));
    }
    arguments << QStringLiteral("-ex") << QStringLiteral("set height 0") << QStringLiteral("-ex")
              << QStringLiteral("set confirm off") << QStringLiteral("-ex") << QStringLiteral("set print frame-arguments all")
              << QStringLiteral("-ex") << QStringLiteral("set print elements 1") << QStringLiteral("-ex")
              << QStringLiteral("file %1").arg(programFile) << QStringLiteral("-ex")
              << QStringLiteral("attach %1").arg(processId) << QStringLiteral("-ex") << QStringLiteral("info shared")
              << QStringLiteral("-ex") << QStringLiteral("info proc mappings") << QStringLiteral("-ex")
              << QStringLiteral("thread apply all bt") << QStringLiteral("-ex") << QStringLiteral("quit");
    return arguments;
}

bool saveGdbBacktrace(const QString &filePath)
{
    const QString gdb = gdbProgram();
    if (gdb.isEmpty())
        return false;
    {
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write((MainGUI::versionInformation(false, nullptr) + QLatin1Char('\n')).toLocal8Bit());
    }
    const QString libexec = ProductPaths::instance()->libexecDirectory();
    const bool installationGdb = QFileInfo(gdb).absolutePath() == QFileInfo(libexec).absoluteFilePath();
    QProcess process;
    process.setProgram(gdb);
    process.setArguments(gdbBacktraceArguments(QDir(libexec).filePath(QString::fromLatin1(ProductInfo::frontEndProgram)),
                                               QCoreApplication::applicationPid(), installationGdb));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(filePath, QIODevice::Append);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Lets gdb attach to this process where the kernel only allows
    // debuggers to attach to their own descendants.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    s_backtraceAliveMs.store(monotonicMs());
    s_backtraceRunning.store(true);
    process.start();
    const bool started = process.waitForStarted();
    if (started) {
        const QByteArray output = QFile::encodeName(filePath);
        GdbProgress progress(pid_t(process.processId()), output.constData());
        while (!process.waitForFinished(kVerdictPollMs / 10) && process.state() != QProcess::NotRunning) {
            if (!progress.goingOn()) {
                process.kill();
                process.waitForFinished();
                break;
            }
        }
    }
    s_backtraceRunning.store(false);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    return started;
}
