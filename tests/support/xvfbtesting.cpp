#include "xvfbtesting.h"

#include "testsupport.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace TestSupport {

namespace {

// Set in the run under the X server.
const char xvfbRunMarker[] = "CORVETH_TEST_UNDER_XVFB";

} // namespace

int runUnderXvfb(int argc, char *argv[], TestMainFunction function)
{
    if (qEnvironmentVariableIsSet(xvfbRunMarker))
        return function(argc, argv);

    const QString xvfbRun = findProgram(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty() || findProgram(QStringLiteral("xauth")).isEmpty()) {
        const char *message = "xvfb-run and xauth (Debian xvfb, xauth) are needed for this OpenGL test";
        if (isCiRun()) {
            std::fprintf(stdout, "FAIL!  : %s\n", message);
            return 1;
        }
        std::fprintf(stdout, "SKIP   : %s\n", message);
        return 0;
    }

    qputenv(xvfbRunMarker, "1");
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
    // Tests run in parallel: each looks for a free display from a number of
    // its own, so that two servers rarely try the same one at once.
    const std::string firstDisplay = std::to_string(200 + int(getpid() % 20000));
    char selfPath[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    const std::string self = length > 0 ? std::string(selfPath, size_t(length)) : std::string(argv[0]);
    const std::string test = currentTestName().toStdString();
    std::vector<std::string> words = {xvfbRun.toStdString(), "-a", "-n", firstDisplay, "-e", "/dev/stderr", "-s",
                                      "-screen 0 1280x1024x24 -nolisten tcp", self, test};
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    std::vector<char *> pointers;
    for (std::string &word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    std::fflush(stdout);
    execv(pointers[0], pointers.data());
    std::perror("xvfb-run");
    return 1;
}

} // namespace TestSupport
