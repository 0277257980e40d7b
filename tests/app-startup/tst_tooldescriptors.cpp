// The two tool descriptors' names, texts, help files, icons and colours,
// their name tests and offline logs, and the start-up's small helpers.
#include "app/crashhandler.h"
#include "app/debuggertool.h"
#include "app/kyrargparser.h"
#include "app/startup.h"
#include "common/productpaths.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "gui/maingui.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilertool.h"
#include "profiler/orqargparser.h"
#include "testmain.h"
#include "testsupport.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestToolDescriptors : public QObject
{
    Q_OBJECT

private slots:
    void descriptors_data();
    void descriptors();
    void acceptsName_data();
    void acceptsName();
    void usageErrorText();
    void offlineLogs();
    void factories();
    void installationDirectory_data();
    void installationDirectory();
    void qtVersionCheck();
    void gdbArguments();
};

void TestToolDescriptors::descriptors_data()
{
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<QString>("toolName");
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("commandName");
    QTest::addColumn<QString>("helpPage");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QString>("iconName");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("debugger") << true << "kyr" << "Tavik Kyr" << "Kyr" << "kyr"
                              << "kyr/get_started_kyr/running_a_program.html#run-a-program" << "debug" << "Debugging"
                              << "morvane-kyr" << QColor(28, 117, 188, 255);
    QTest::newRow("profiler") << false << "orq" << "Tavik Orq" << "Orq" << "orq"
                              << "orq/get_started_orq/profile_a_program.html#profile-a-program" << "profile"
                              << "Profiling" << "morvane-orq" << QColor(0, 161, 75, 255);
}

void TestToolDescriptors::descriptors()
{
    QFETCH(bool, debugger);
    QFETCH(QString, toolName);
    QFETCH(QString, productName);
    QFETCH(QString, shortName);
    QFETCH(QString, commandName);
    QFETCH(QString, helpPage);
    QFETCH(QString, verb);
    QFETCH(QString, activity);
    QFETCH(QString, iconName);
    QFETCH(QColor, colour);

    MorvaneToolWithLogic *tool = debugger ? static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance())
                                          : static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance());
    QCOMPARE(tool->toolName(), toolName);
    QCOMPARE(tool->supportName(), toolName);
    QCOMPARE(tool->productName(), productName);
    QCOMPARE(tool->shortProductName(), shortName);
    QCOMPARE(tool->commandName(), commandName);
    QCOMPARE(tool->helpCollectionFile(), QStringLiteral("kyrhelp.qhc"));
    QCOMPARE(tool->startPageHelpPage(), helpPage);
    QCOMPARE(tool->verb(), verb);
    QCOMPARE(tool->activityName(true), activity);
    QCOMPARE(tool->activityName(false), activity.toLower());
    QCOMPARE(tool->offlineOptionHelp(), QStringLiteral("print extra information before and after an offline job"));
    QCOMPARE(tool->isDebugger(), debugger);
    QCOMPARE(tool->isProfiler(), !debugger);
    QCOMPARE(tool->colour(), colour);
    QVERIFY(tool->versionBanner().endsWith(QStringLiteral(" - ") + productName + QLatin1Char('\n')));

    // Icons come from the installation's icons directory: the 16 and 48
    // pixel files only, and the 32 pixel file for the pixmap.
    QTemporaryDir icons;
    ProductPaths::instance()->setAllDirectories(icons.path());
    QVERIFY(tool->pixmap().isNull());
    for (int size : {16, 32, 48}) {
        QVERIFY(QDir(icons.path()).mkpath(QStringLiteral("%1x%1").arg(size)));
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(icons.filePath(QStringLiteral("%1x%1/%2.png").arg(size).arg(iconName))));
    }
    QCOMPARE(tool->pixmap().size(), QSize(32, 32));
    const QList<QSize> sizes = tool->icon().availableSizes();
    QCOMPARE(sizes.size(), 3);
}

void TestToolDescriptors::acceptsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tool"); // 0 none, 1 debugger, 2 profiler

    QTest::newRow("debugger") << "debugger" << 1;
    QTest::newRow("debug") << "debug" << 1;
    QTest::newRow("kyr") << "kyr" << 1;
    QTest::newRow("profiler") << "profiler" << 2;
    QTest::newRow("prof") << "prof" << 2;
    QTest::newRow("orq") << "orq" << 2;
    QTest::newRow("capital D") << "Debugger" << 0;
    QTest::newRow("capital P") << "Profiler" << 0;
    QTest::newRow("trailing blank") << "kyr " << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestToolDescriptors::acceptsName()
{
    QFETCH(QString, name);
    QFETCH(int, tool);
    QCOMPARE(DebuggerTool::instance()->acceptsName(name), tool == 1);
    QCOMPARE(ProfilerTool::instance()->acceptsName(name), tool == 2);
}

void TestToolDescriptors::usageErrorText()
{
    QCOMPARE(DebuggerTool::usageErrorText(QStringLiteral("x")),
             QStringLiteral("x\n\nType kyr --help for more information."));
    // One pass: a marker inside the message stays as it is.
    QCOMPARE(DebuggerTool::usageErrorText(QStringLiteral("bad %1")),
             QStringLiteral("bad %1\n\nType kyr --help for more information."));
}

void TestToolDescriptors::offlineLogs()
{
    OfflineSupport *support = OfflineSupport::instance();
    const int before = support->logs().size();
    MorvaneTool::setCurrent(DebuggerTool::instance());
    {
        KyrArgParser interactive({QStringLiteral("corveth")}, 0);
        interactive.postProcess();
        QVERIFY(!DebuggerTool::instance()->setupOfflineLogs(&interactive));
        QCOMPARE(support->logs().size(), before);
    }
    {
        KyrArgParser offline({QStringLiteral("corveth"), QStringLiteral("--offline"), QStringLiteral("a.out")}, 0);
        offline.postProcess();
        QVERIFY(!offline.isInteractive());
        QVERIFY(DebuggerTool::instance()->setupOfflineLogs(&offline));
        const QList<OfflineLog *> logs = support->logs();
        QCOMPARE(logs.size(), before + 2);
        QCOMPARE(QByteArray(logs.at(before)->metaObject()->className()), QByteArray("CmdlineOfflineLog"));
        QCOMPARE(QByteArray(logs.at(before + 1)->metaObject()->className()), QByteArray("OfflineOutputLog"));
    }
    MorvaneTool::setCurrent(ProfilerTool::instance());
    {
        OrqArgParser exporting({QStringLiteral("corveth"), QStringLiteral("--export"), QStringLiteral("x.json"),
                                QStringLiteral("p.orq")},
                               0);
        exporting.postProcess();
        QVERIFY(ProfilerTool::instance()->setupOfflineLogs(&exporting));
        QCOMPARE(support->logs().size(), before + 4);
    }
    MorvaneTool::setCurrent(nullptr);
}

void TestToolDescriptors::factories()
{
    MorvaneTool::setCurrent(DebuggerTool::instance());
    ArgParser *parser = DebuggerTool::instance()->createArgParser({QStringLiteral("corveth"), QStringLiteral("--nope")}, 0);
    QVERIFY(qobject_cast<KyrArgParser *>(parser));
    // Returned with its error recorded; the caller reports it.
    QVERIFY(parser->hasError());
    QMainWindow window;
    MainGUI *gui = DebuggerTool::instance()->createMainGUI(&window, parser);
    QVERIFY(qobject_cast<KyrMainGUI *>(gui));
    Screenshots *shots = DebuggerTool::instance()->createScreenshots(&window, gui, nullptr);
    QCOMPARE(qobject_cast<KyrScreenshots *>(shots)->kyrMainGUI(), qobject_cast<KyrMainGUI *>(gui));
    MainGUI plain(&window, parser);
    Screenshots *other = DebuggerTool::instance()->createScreenshots(&window, &plain, nullptr);
    QVERIFY(!qobject_cast<KyrScreenshots *>(other)->kyrMainGUI());
    delete gui;
    delete parser;

    // The profiler's parser comes checked; its main GUI is the profiler's.
    MorvaneTool::setCurrent(ProfilerTool::instance());
    std::unique_ptr<ArgParser> orqParser(
        ProfilerTool::instance()->createArgParser({QStringLiteral("corveth"), QStringLiteral("--view=none")}, 0));
    QVERIFY(qobject_cast<OrqArgParser *>(orqParser.get()));
    QCOMPARE(orqParser->errorText(),
             QStringLiteral("value 'none' for --view not recognised; main, pthread or openmp expected"));
    std::unique_ptr<MainGUI> orqGui(ProfilerTool::instance()->createMainGUI(&window, orqParser.get()));
    QVERIFY(qobject_cast<OrqMainGUI *>(orqGui.get()));
    MorvaneTool::setCurrent(nullptr);
}

void TestToolDescriptors::installationDirectory_data()
{
    QTest::addColumn<QString>("executableDirectory");
    QTest::addColumn<QString>("installation");
    QTest::newRow("libexec") << "/opt/corveth/libexec" << "/opt/corveth";
    QTest::newRow("other") << "/opt/corveth/bin" << "/opt/corveth/bin";
    QTest::newRow("libexec in the middle") << "/opt/libexec/x" << "/opt/libexec/x";
}

void TestToolDescriptors::installationDirectory()
{
    QFETCH(QString, executableDirectory);
    QFETCH(QString, installation);
    QCOMPARE(installationDirectoryFor(executableDirectory), installation);
}

void TestToolDescriptors::qtVersionCheck()
{
    QVERIFY(!isQtVersionTooOld(QStringLiteral("4.7"), QStringLiteral("5.15.8")));
    QVERIFY(!isQtVersionTooOld(QStringLiteral("4.7"), QStringLiteral("4.7")));
    QVERIFY(isQtVersionTooOld(QStringLiteral("4.7"), QStringLiteral("4.6.3")));
    QVERIFY(isQtVersionTooOld(QStringLiteral("4.7"), QStringLiteral("4")));
}

void TestToolDescriptors::gdbArguments()
{
    // One argument each: blanks and shell characters in the paths cannot
    // change what gdb is told.
    const QString program = QStringLiteral("/opt/a b/$(x)/corveth.bin");
    const QStringList arguments = gdbBacktraceArguments(program, 4711, false);
    QCOMPARE(arguments.first(), QStringLiteral("-batch"));
    QVERIFY(arguments.contains(QStringLiteral("file ") + program));
    QVERIFY(arguments.contains(QStringLiteral("attach 4711")));
    QVERIFY(arguments.contains(QStringLiteral("thread apply all bt")));
    QCOMPARE(arguments.last(), QStringLiteral("quit"));
    QVERIFY(!arguments.join(QLatin1Char(' ')).contains(QLatin1String("data-directory")));
    QVERIFY(gdbBacktraceArguments(program, 1, true).join(QLatin1Char(' ')).contains(QLatin1String("set data-directory ")));
}

CORVETH_TEST_MAIN(TestToolDescriptors)
#include "tst_tooldescriptors.moc"
