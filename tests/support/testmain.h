#pragma once

// One executable serves all test classes of a test folder. Each test class
// registers its own main function under the name of its file (tst_foo.cpp
// registers "tst_foo"), and CTest runs one class per process:
//
//     <folder executable> tst_foo [Qt Test arguments]
//
// The application object is made as Qt Test's own QTEST_*MAIN macros make
// it, so a test class behaves as it did in an executable of its own.

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace TestSupport {

typedef int (*TestMainFunction)(int argc, char *argv[]);

// Registers `function` under the base name of `sourceFile` (no folder, no
// suffix). A static object of this type stands in each test file.
class TestRegistration
{
public:
    TestRegistration(const char *sourceFile, TestMainFunction function);
};

// The name of the test class this process runs ("tst_foo").
QString currentTestName();

// The arguments with which this test program runs the current test class
// again in a child process: the test's name, then `arguments`. Start the
// child with QCoreApplication::applicationFilePath() and these.
QStringList selfArguments(const QStringList &arguments);

// A run of this test program as a child process (see
// CORVETH_TEST_MAIN_WITH_CHILD): how it ended and what it wrote.
struct ChildRun
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Runs the current test class's child part in a child process, with `value`
// in the environment variable `variable`; waits up to a minute (scaled).
ChildRun runChildPart(const char *variable, const QString &value);

// Runs the tests of `testObject` as QTest::qExec does, with Qt Test's
// message handler wrapped so that a connection or a call by name that
// found nothing fails the test: a "QObject::connect:" warning, a
// "QMetaObject::invokeMethod: No such method" warning or a
// "QMetaObject::connectSlotsByName: No matching signal for" warning (an
// on_<object>_<signal> slot whose object or signal is not there) fails the
// test function that was running (or, from another thread, the whole run).
int execTest(QObject *testObject, int argc, char *argv[]);

// The next warning of that kind matching `pattern` is expected (a test of
// a call by name that must find nothing): it is ignored as
// QTest::ignoreMessage ignores it, and fails no test.
void expectConnectionWarning(const QRegularExpression &pattern);
void expectConnectionWarning(const char *message);

} // namespace TestSupport

#define CORVETH_TEST_REGISTER(TestObject, ...)                                                     \
    namespace {                                                                                    \
    int corvethTestMain_##TestObject(int argc, char *argv[]) { __VA_ARGS__ }                       \
    const TestSupport::TestRegistration corvethTestRegistration_##TestObject(                      \
        __FILE__, corvethTestMain_##TestObject);                                                   \
    }

// What QTEST_MAIN_IMPL does (a QApplication, since every test executable
// links Qt Widgets), the tests run by TestSupport::execTest.
#define CORVETH_TEST_MAIN_IMPL(TestObject)                                                         \
    QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                             \
    QApplication app(argc, argv);                                                                  \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
    TestObject tc;                                                                                 \
    QTEST_SET_MAIN_SOURCE_PATH                                                                     \
    return TestSupport::execTest(&tc, argc, argv);

// The application objects of QTEST_MAIN, QTEST_GUILESS_MAIN and
// QTEST_APPLESS_MAIN.
#define CORVETH_TEST_MAIN(TestObject) CORVETH_TEST_REGISTER(TestObject, CORVETH_TEST_MAIN_IMPL(TestObject))

#define CORVETH_TEST_GUILESS_MAIN(TestObject)                                                      \
    CORVETH_TEST_REGISTER(TestObject,                                                              \
                          QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();       \
                          QCoreApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true); \
                          TestObject tc; QTEST_SET_MAIN_SOURCE_PATH                                \
                          return TestSupport::execTest(&tc, argc, argv);)

#define CORVETH_TEST_APPLESS_MAIN(TestObject)                                                      \
    CORVETH_TEST_REGISTER(TestObject, TestObject tc; QTEST_SET_MAIN_SOURCE_PATH                    \
                          return TestSupport::execTest(&tc, argc, argv);)

// A test file one of whose tests runs a part of the file again in a child
// process (to see that part end the process): with `variable` set in the
// environment the process runs `child` (an int function without arguments,
// returning the exit status) under an application object, in place of the
// tests. Start it with TestSupport::runChildPart.
#define CORVETH_TEST_MAIN_WITH_CHILD(TestObject, variable, child)                                  \
    CORVETH_TEST_REGISTER(TestObject, if (!qEnvironmentVariableIsEmpty(variable)) {                \
        QApplication app(argc, argv);                                                              \
        return child();                                                                            \
    } CORVETH_TEST_MAIN_IMPL(TestObject))

// The services that the tests of a file create by name, registered before
// any test runs as the program's start-up registers them:
//     CORVETH_TEST_SERVICES(TestObject, registerPortalServices(); registerRemoteServices();)
#define CORVETH_TEST_SERVICES(TestObject, ...)                                                     \
    namespace {                                                                                    \
    const bool corvethTestServices_##TestObject = ([] { __VA_ARGS__ }(), true);                   \
    }

// A test file with a main function of its own: `function` gets the
// arguments after the test's name.
#define CORVETH_TEST_CUSTOM_MAIN(function)                                                         \
    namespace {                                                                                    \
    const TestSupport::TestRegistration corvethTestRegistration(__FILE__, function);              \
    }
