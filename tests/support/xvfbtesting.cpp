#include "xvfbtesting.h"

#include "testsupport.h"
#include "xvfbserver.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// Set in the run under the X server.
const char xvfbRunMarker[] = "CORVETH_TEST_UNDER_XVFB";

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

} // namespace

int runUnderXvfb(int argc, char *argv[], TestMainFunction function, const char *screen)
{
    if (qEnvironmentVariableIsSet(xvfbRunMarker))
        return function(argc, argv);

    if (XvfbServer::program().isEmpty()) {
        const char *message = "Xvfb (Debian xvfb) is needed for this OpenGL test";
        if (isCiRun()) {
            std::fprintf(stdout, "FAIL!  : %s\n", message);
            return 1;
        }
        std::fprintf(stdout, "SKIP   : %s\n", message);
        return 0;
    }
    int signal = 0;
    int status = 1;
    {
        XvfbServer server;
        QString error;
        if (!server.start(QString::fromLatin1(screen), &error)) {
            std::fprintf(stdout, "FAIL!  : %s\n", qPrintable(error));
            return 1;
        }
        qputenv(xvfbRunMarker, "1");
        qputenv("DISPLAY", server.display().toLocal8Bit());
        qputenv("XAUTHORITY", QFile::encodeName(server.authority()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        // In the sanitizer build: the X keyboard library hands strndup buffers
        // that end at the given length without a terminating zero, which
        // strndup allows but the strict string checks refuse; and Mesa's
        // drivers, loaded and unloaded by the OpenGL library, leave allocations
        // no suppression can name. Address errors are still caught.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        if (!asan.isEmpty())
            qputenv("ASAN_OPTIONS", asan + ":strict_string_checks=0:detect_leaks=0");
        std::vector<std::string> arguments = {currentTestName().toStdString()};
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        status = runSelf(arguments, &signal);
        if (!server.stop())
            std::fprintf(stderr, "The X server %s ended during the test:\n%s\n", qPrintable(server.display()),
                         qPrintable(server.log()));
    }
    if (signal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return status;
}

} // namespace TestSupport
