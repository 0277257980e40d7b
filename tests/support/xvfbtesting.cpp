#include "xvfbtesting.h"

#include "testsupport.h"
#include "xvfbserver.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// Set in the run under the X server.
const char xvfbRunMarker[] = "CORVETH_TEST_UNDER_XVFB";
// The process of the window manager of that run, where there is one.
const char windowManagerPid[] = "CORVETH_TEST_WINDOW_MANAGER_PID";

// Runs this test program again as a child with `arguments` and returns its
// exit status, or sets *signal to the signal that ended it.
int runSelf(const std::vector<std::string> &arguments, int *signal)
{
    char selfPath[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    if (length <= 0) {
        std::perror("/proc/self/exe");
        return 1;
    }
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), std::string(selfPath, size_t(length)));
    std::vector<char *> pointers;
    for (std::string &word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Openbox on the test's X server, with a home and settings folder of its
// own so that nothing of the user's desktop changes what it does: its stock
// settings, or a settings file of the test's own.
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager() { stop(); }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    static QString program() { return findProgram(QStringLiteral("openbox")); }

    pid_t pid() const { return m_pid; }

    bool start(const XvfbServer &server, const char *settings, QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder for the window manager");
            return false;
        }
        std::vector<QByteArray> words = {QFile::encodeName(program()), "--sm-disable"};
        if (settings) {
            QFile file(m_dir.filePath(QStringLiteral("rc.xml")));
            if (!file.open(QIODevice::WriteOnly) || file.write(settings) != qint64(std::strlen(settings))
                || !file.flush()) {
                *error = QStringLiteral("cannot write the window manager's settings to ") + file.fileName();
                return false;
            }
            words.push_back("--config-file");
            words.push_back(QFile::encodeName(file.fileName()));
        }
        const QByteArray logPath = QFile::encodeName(m_dir.filePath(QStringLiteral("openbox.log")));
        std::vector<QByteArray> environment = {
            "DISPLAY=" + server.display().toLocal8Bit(),
            "XAUTHORITY=" + QFile::encodeName(server.authority()),
            "HOME=" + QFile::encodeName(m_dir.path()),
            "XDG_CONFIG_HOME=" + QFile::encodeName(m_dir.filePath(QStringLiteral("config"))),
            "XDG_CACHE_HOME=" + QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))),
            "PATH=" + qgetenv("PATH"),
        };
        std::vector<char *> arguments;
        for (QByteArray &word : words)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        std::vector<char *> variables;
        for (QByteArray &variable : environment)
            variables.push_back(variable.data());
        variables.push_back(nullptr);
        const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int output = open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t pid = input >= 0 && output >= 0 ? fork() : -1;
        if (pid == 0) {
            dup2(input, STDIN_FILENO);
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            execve(arguments[0], arguments.data(), variables.data());
            _exit(127);
        }
        if (input >= 0)
            close(input);
        if (output >= 0)
            close(output);
        if (pid < 0) {
            *error = QStringLiteral("cannot start openbox");
            return false;
        }
        m_pid = pid;
        if (!waitUntilManaging(server)) {
            *error = QStringLiteral("openbox did not take the screen:\n") + log();
            return false;
        }
        return true;
    }

    void stop()
    {
        if (m_pid < 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        const QDeadlineTimer deadline(scaledTimeout(10000));
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(m_pid, SIGKILL);
                while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            QThread::msleep(10);
        }
        m_pid = -1;
    }

    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("openbox.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    // A window manager that has taken the screen names its check window on
    // the root window (the extended window manager hints).
    bool waitUntilManaging(const XvfbServer &server)
    {
        qputenv("XAUTHORITY", QFile::encodeName(server.authority()));
        xcb_connection_t *connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
        bool managing = false;
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            static const char name[] = "_NET_SUPPORTING_WM_CHECK";
            xcb_intern_atom_reply_t *atom =
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
            const QDeadlineTimer deadline(scaledTimeout(30000));
            while (atom && !managing && !deadline.hasExpired()) {
                xcb_get_property_reply_t *property = xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                managing = property && xcb_get_property_value_length(property) > 0;
                free(property);
                int status = 0;
                if (!managing && waitpid(m_pid, &status, WNOHANG) != 0)
                    break;
                if (!managing)
                    QThread::msleep(20);
            }
            free(atom);
        }
        xcb_disconnect(connection);
        return managing;
    }

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
};

bool missingProgram(const char *message)
{
    if (isCiRun()) {
        std::fprintf(stdout, "FAIL!  : %s\n", message);
        return true;
    }
    std::fprintf(stdout, "SKIP   : %s\n", message);
    return false;
}

// One run of the class on a server of its own with one screen of `screen`;
// sets *signal to the signal that ended the run.
// Without a window manager when `withWindowManager` is false; with its stock
// settings when `settings` is null.
int runOnOneServer(int argc, char *argv[], const char *screen, bool withWindowManager, const char *settings,
                   int *signal)
{
    XvfbServer server;
    QString error;
    if (!server.start(QString::fromLatin1(screen), &error)) {
        std::fprintf(stdout, "FAIL!  : %s\n", qPrintable(error));
        return 1;
    }
    WindowManager manager;
    if (withWindowManager && !manager.start(server, settings, &error)) {
        std::fprintf(stdout, "FAIL!  : %s\n", qPrintable(error));
        return 1;
    }
    qputenv(xvfbRunMarker, "1");
    if (withWindowManager)
        qputenv(windowManagerPid, QByteArray::number(qlonglong(manager.pid())));
    else
        qunsetenv(windowManagerPid);
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("XAUTHORITY", QFile::encodeName(server.authority()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    // In the sanitizer build: the X keyboard library hands strndup buffers
    // that end at the given length without a terminating zero, which
    // strndup allows but the strict string checks refuse; and Mesa's
    // drivers, loaded and unloaded by the OpenGL library, leave allocations
    // no suppression can name. Address errors are still caught.
    // (Added to the options the program was given, however many runs follow.)
    static const QByteArray asan = qgetenv("ASAN_OPTIONS");
    if (!asan.isEmpty())
        qputenv("ASAN_OPTIONS", asan + ":strict_string_checks=0:detect_leaks=0");
    std::vector<std::string> arguments = {currentTestName().toStdString()};
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const int status = runSelf(arguments, signal);
    manager.stop();
    if (!server.stop())
        std::fprintf(stderr, "The X server %s ended during the test:\n%s\n", qPrintable(server.display()),
                     qPrintable(server.log()));
    return status;
}

// Runs the class once on each screen, one server after another; fails when
// any run fails, and ends as a run that a signal ended.
int runOnServers(int argc, char *argv[], TestMainFunction function, const std::vector<const char *> &screens,
                 bool withWindowManager, const char *settings = nullptr)
{
    if (qEnvironmentVariableIsSet(xvfbRunMarker))
        return function(argc, argv);

    if (XvfbServer::program().isEmpty())
        return missingProgram("Xvfb (Debian xvfb) is needed for this test") ? 1 : 0;
    if (withWindowManager && WindowManager::program().isEmpty())
        return missingProgram("openbox (Debian openbox) is needed for this test") ? 1 : 0;
    int status = 0;
    for (const char *screen : screens) {
        if (screens.size() > 1)
            std::fprintf(stdout, "On a screen of %s:\n", screen);
        int signal = 0;
        const int runStatus = runOnOneServer(argc, argv, screen, withWindowManager, settings, &signal);
        if (signal != 0) {
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
        if (status == 0)
            status = runStatus;
    }
    return status;
}

} // namespace

WindowManagerHeld::WindowManagerHeld()
{
    bool ok = false;
    const long pid = qEnvironmentVariable(windowManagerPid).toLong(&ok);
    if (ok && pid > 0 && kill(pid_t(pid), SIGSTOP) == 0)
        m_pid = pid;
}

WindowManagerHeld::~WindowManagerHeld()
{
    release();
}

void WindowManagerHeld::release()
{
    if (m_pid > 0)
        kill(pid_t(m_pid), SIGCONT);
    m_pid = -1;
}

int runUnderXvfb(int argc, char *argv[], TestMainFunction function, const char *screen)
{
    return runOnServers(argc, argv, function, {screen}, false);
}

int runUnderXvfbWithWindowManager(int argc, char *argv[], TestMainFunction function, const char *screen)
{
    return runOnServers(argc, argv, function, {screen}, true);
}

int runUnderXvfbWithWindowManagerSettings(int argc, char *argv[], TestMainFunction function, const char *screen,
                                           const char *settings)
{
    return runOnServers(argc, argv, function, {screen}, true, settings);
}

int runUnderXvfbWithWindowManagerOnScreens(int argc, char *argv[], TestMainFunction function,
                                           std::initializer_list<const char *> screens)
{
    return runOnServers(argc, argv, function, std::vector<const char *>(screens), true);
}

} // namespace TestSupport
