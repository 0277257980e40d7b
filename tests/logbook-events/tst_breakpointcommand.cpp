// The request that sets a breakpoint or tracepoint in the processes: its
// name and arguments for each kind of breakpoint, and the second name of a
// source directory reached through a link in CUDA sessions.

#include "testmain.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/model/modelhooks.h"
#include "protocol/commands/command.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBreakpointCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { delete m_config; }
    void arguments_data();
    void arguments();

private:
    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_dir;
    KyrConfig *m_config = nullptr;
};

void TestBreakpointCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_config = new KyrConfig(m_dir.filePath(QStringLiteral("system.conf")), m_dir.filePath(QStringLiteral("user.conf")));
    // real/a.c, and linked/ pointing at real/.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
    QFile source(m_dir.filePath(QStringLiteral("real/a.c")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.close();
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("real")), m_dir.filePath(QStringLiteral("linked"))));
}

void TestBreakpointCommand::arguments_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("substitutePath");

    const QStringList none;
    QTest::newRow("tracepoint in a function") << int(SimpleBreakpoint::TracepointType) << "solve" << "real/a.c"
                                              << false << "add tracepoint" << QStringList{"function", "variables"}
                                              << QStringList{"line", "substitute-path"} << none;
    QTest::newRow("breakpoint on a line") << int(SimpleBreakpoint::BreakpointType) << "" << "real/a.c" << false
                                          << "add breakpoint" << QStringList{"line", "variables"}
                                          << QStringList{"function", "substitute-path"} << none;
    QTest::newRow("watchpoint type is a breakpoint") << int(SimpleBreakpoint::Type::WatchpointType) << "" << "real/a.c"
                                                     << false << "add breakpoint" << QStringList{"line"} << none
                                                     << none;
    QTest::newRow("link without CUDA") << int(SimpleBreakpoint::BreakpointType) << "" << "linked/a.c" << false
                                       << "add breakpoint" << none << QStringList{"substitute-path"} << none;
    QTest::newRow("link with CUDA") << int(SimpleBreakpoint::BreakpointType) << "" << "linked/a.c" << true
                                    << "add breakpoint" << QStringList{"substitute-path"} << none
                                    << QStringList{"real", "linked"};
    QTest::newRow("no link with CUDA") << int(SimpleBreakpoint::BreakpointType) << "" << "real/a.c" << true
                                       << "add breakpoint" << none << QStringList{"substitute-path"} << none;
    QTest::newRow("no file with CUDA") << int(SimpleBreakpoint::BreakpointType) << "main" << "" << true
                                       << "add breakpoint" << QStringList{"file", "function"}
                                       << QStringList{"substitute-path", "line"} << none;
}

void TestBreakpointCommand::arguments()
{
    QFETCH(int, type);
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(bool, cuda);
    QFETCH(QString, name);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, substitutePath);

    m_config->setCudaEnabled(cuda);
    const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
    SimpleBreakpoint breakpoint(path, 12, function, QStringLiteral("i > 2"), type);
    breakpoint.setId(7);
    breakpoint.setLanguage(2);
    breakpoint.setVariables(type == SimpleBreakpoint::TracepointType ? QStringList{QStringLiteral("i")} : QStringList());
    breakpoint.setHitCountLimits(1, 2, 3);
    const ModelHooks hooks;
    const Command command = hooks.breakpointAddCommand(breakpoint);

    QCOMPARE(command.name(), name);
    QVERIFY(command.responseRequired());
    QCOMPARE(command.argument(QStringLiteral("id")).toInt(), 7);
    QCOMPARE(command.argument(QStringLiteral("file")).toString(), path);
    QCOMPARE(command.argument(QStringLiteral("language")).toString(), QStringLiteral("c++"));
    QCOMPARE(command.argument(QStringLiteral("pending")).toString(), QStringLiteral("no"));
    QCOMPARE(command.argument(QStringLiteral("condition")).toString(), QStringLiteral("i > 2"));
    QCOMPARE(command.argument(QStringLiteral("startAfter")).toInt(), 1);
    QCOMPARE(command.argument(QStringLiteral("triggerEvery")).toInt(), 2);
    QCOMPARE(command.argument(QStringLiteral("stopAfter")).toInt(), 3);
    for (const QString &argument : present)
        QVERIFY2(command.hasArgument(argument), qPrintable(argument));
    for (const QString &argument : absent)
        QVERIFY2(!command.hasArgument(argument), qPrintable(argument));
    if (!substitutePath.isEmpty()) {
        const QString root = QDir(m_dir.path()).canonicalPath();
        QCOMPARE(command.argument(QStringLiteral("substitute-path")).toStringList(),
                 (QStringList{root + QLatin1Char('/') + substitutePath.at(0),
                              QDir::cleanPath(m_dir.path()) + QLatin1Char('/') + substitutePath.at(1)}));
    }
}

CORVETH_TEST_MAIN(TestBreakpointCommand)
#include "tst_breakpointcommand.moc"
