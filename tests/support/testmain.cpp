#include "testmain.h"
#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTemporaryDir>
#include <QMap>
#include <QThreadPool>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <vector>

namespace TestSupport {

namespace {

QMap<QByteArray, TestMainFunction> &registry()
{
    static QMap<QByteArray, TestMainFunction> tests;
    return tests;
}

QString &currentName()
{
    static QString name;
    return name;
}

QByteArray testNameOf(const char *sourceFile)
{
    QByteArray name(sourceFile);
    name = name.mid(name.lastIndexOf('/') + 1);
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

// Tests run as root on CI machines, where a save that renames a file over
// /dev/full or /dev/null would replace the device for every later test.
bool isCharacterDevice(const char *path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISCHR(status.st_mode);
}

// --- Connections and calls by name that found nothing ---------------------------------

// Qt Test's own handler while the tests run, which this one passes every
// message on to.
QtMessageHandler s_testLogHandler = nullptr;
QMutex s_expectedMutex;
QList<QRegularExpression> s_expectedWarnings;
// Such warnings given outside the main thread, where no test function can
// be failed; they fail the run.
std::atomic<int> s_otherThreadWarnings{0};

bool isConnectionWarning(QtMsgType type, const QString &text)
{
    return type == QtWarningMsg
        && (text.startsWith(QLatin1String("QObject::connect:"))
            || text.startsWith(QLatin1String("QMetaObject::invokeMethod: No such method"))
            || text.startsWith(QLatin1String("QMetaObject::connectSlotsByName: No matching signal for")));
}

bool takeExpected(const QString &text)
{
    QMutexLocker lock(&s_expectedMutex);
    for (int i = 0; i < s_expectedWarnings.size(); ++i) {
        if (s_expectedWarnings.at(i).match(text).hasMatch()) {
            s_expectedWarnings.removeAt(i);
            return true;
        }
    }
    return false;
}

void failOnConnectionWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const bool unexpected = isConnectionWarning(type, text) && !takeExpected(text);
    if (s_testLogHandler)
        s_testLogHandler(type, context, text);
    if (!unexpected)
        return;
    const QByteArray failure = "A connection or call by name found nothing: " + text.toLocal8Bit();
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QTest::qFail(failure.constData(), context.file ? context.file : "unknown file", context.line);
    else
        ++s_otherThreadWarnings;
}

int listTests(const char *program, FILE *stream)
{
    std::fprintf(stream, "Usage: %s TEST [Qt Test arguments]\nTests:\n", program);
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        std::fprintf(stream, "  %s\n", it.key().constData());
    return stream == stdout ? 0 : 2;
}

} // namespace

int execTest(QObject *testObject, int argc, char *argv[])
{
    // Qt Test installs its handler when it starts logging (in qInit), and
    // puts back the one before it when it stops (in qCleanup).
    QTest::qInit(testObject, argc, argv);
    s_testLogHandler = qInstallMessageHandler(&failOnConnectionWarnings);
    int status = QTest::qRun();
    qInstallMessageHandler(s_testLogHandler);
    s_testLogHandler = nullptr;
    QTest::qCleanup();
    if (const int others = s_otherThreadWarnings.exchange(0)) {
        std::fprintf(stderr, "FAIL: %d connection(s) or call(s) by name outside the main thread found nothing\n",
                     others);
        status = status ? status : 1;
    }
    {
        QMutexLocker lock(&s_expectedMutex);
        s_expectedWarnings.clear();
    }
    return status;
}

void expectConnectionWarning(const QRegularExpression &pattern)
{
    {
        QMutexLocker lock(&s_expectedMutex);
        s_expectedWarnings.append(pattern);
    }
    QTest::ignoreMessage(QtWarningMsg, pattern);
}

void expectConnectionWarning(const char *message)
{
    expectConnectionWarning(
        QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(QString::fromUtf8(message)) + QLatin1Char('$')));
}

TestRegistration::TestRegistration(const char *sourceFile, TestMainFunction function)
{
    const QByteArray name = testNameOf(sourceFile);
    if (registry().contains(name)) {
        std::fprintf(stderr, "Test %s is registered twice\n", name.constData());
        std::abort();
    }
    registry().insert(name, function);
}

QString currentTestName()
{
    return currentName();
}

QStringList selfArguments(const QStringList &arguments)
{
    return QStringList(currentName()) + arguments;
}

ChildRun runChildPart(const char *variable, const QString &value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), selfArguments({}));
    ChildRun run;
    run.finished = child.waitForFinished(scaledTimeout(60000));
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.standardOutput = QString::fromLocal8Bit(child.readAllStandardOutput());
    run.standardError = QString::fromLocal8Bit(child.readAllStandardError());
    return run;
}

} // namespace TestSupport

int main(int argc, char *argv[])
{
    using namespace TestSupport;
    if (argc < 2)
        return listTests(argv[0], stderr);
    if (std::strcmp(argv[1], "--list-tests") == 0)
        return listTests(argv[0], stdout);
    const TestMainFunction function = registry().value(QByteArray(argv[1]));
    if (!function) {
        std::fprintf(stderr, "No test named %s in %s\n", argv[1], argv[0]);
        return listTests(argv[0], stderr);
    }
    currentName() = QString::fromLocal8Bit(argv[1]);
    // A suite started in the background of a script (ctest ... &) inherits
    // SIGINT and SIGQUIT ignored, and so would every child a test starts
    // and then interrupts; the tests run with the signals' defaults.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    // Settings that Qt keeps of its own (the file dialog's history) go to a
    // folder of this run, never to the user's configuration.
    QTemporaryDir qtSettings;
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") && qtSettings.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(qtSettings.path()));
    // The test sees the program's name and the arguments after its own name.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    // CORVETH_TEST_POOL_THREADS=N runs the test with a global thread pool of
    // N threads (as a machine of N cores would), for the thread checker's
    // runs; a test that sizes the pool itself still does.
    bool poolSizeGiven = false;
    const int poolThreads = qEnvironmentVariableIntValue("CORVETH_TEST_POOL_THREADS", &poolSizeGiven);
    if (poolSizeGiven && poolThreads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
    const char *const devices[] = {"/dev/full", "/dev/null"};
    bool wereDevices[2] = {isCharacterDevice(devices[0]), isCharacterDevice(devices[1])};
    int status = function(int(arguments.size()) - 1, arguments.data());
    for (int i = 0; i < 2; ++i) {
        if (wereDevices[i] && !isCharacterDevice(devices[i])) {
            std::fprintf(stderr, "FAIL: %s replaced %s: it is no longer a device\n", argv[1], devices[i]);
            status = 1;
        }
    }
    return status;
}
