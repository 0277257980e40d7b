// Debugger plug-ins in one session over the scripted launch side and
// backend: what setting a plug-in up sends, how a breakpoint that some
// processes refuse is reported (once, and readable by a receiver that
// handles it later), and what a plug-in breakpoint does when it is hit.

#include "controltesting.h"
#include "debuggerwindow.h"
#include "modalanswers.h"
#include "modelsession.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/monitors/breakpointmonitor.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/control/interactivebreakpointmonitor.h"
#include "debugger/gui/control/pluginbreakpointfailed.h"
#include "debugger/gui/control/pluginmanager.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/sessiondialogs/plugindefinition.h"
#include "gui/logbookevent.h"
#include "gui/morphable.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// Runs a plug-in through a session of four processes with no real launch side: the tests read what
// was recorded in `far->sent`, play back canned answers and stops, and then look at monitors,
// reported exceptions and queued message boxes. Tests that use the XML below note the length of
// `sent` as a mark, call `setUpPlugin` and search from that mark with `findSent`. A played answer
// is built from the text of the command it answers, so the command has to be found first. The
// remaining tests call static text helpers or drive a monitor directly.
const char pluginFile[] = R"(<plugin name="tracker" description="Tracks requests">
  <breakpoint location="track_request" action="message_box" message="Request tracked"/>
  <breakpoint location="maybe_there" opt_errors="yes" action="message_box" message="Optional"/>
  <breakpoint location="serve" action="message_box" message_variable="last_message"/>
  <tracepoint location="trace_fn" variables="a,b"/>
  <set_variable name="tracker_dir" value="C:\"/>
</plugin>
)";

// Takes the breakpoint id first and the ranks second, the reverse of `stopOf`, and turns the id
// into the text that call expects.
QString stopAt(int id, const QString &nodes) { return ControlTesting::stopOf(nodes, QString::number(id)); }

} // namespace

// Qt Test runs `initTestCase` once, but `init` and `cleanup` around every test function and every
// data row, so no session, window or plug-in directory carries over from one case to the next.
class TestDebuggerPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noPluginSendsNothing();
    void setupSendsBreakpointsTracepointsAndVariables();
    void aRefusedBreakpointIsReportedOnce();
    void failureMessages_data();
    void failureMessages();
    void aHitShowsTheFixedMessage();
    void aHitShowsTheEvaluatedMessage();
    void aHitOfAControlProcessPlaysEveryProcess();
    void messagesFromValues_data();
    void messagesFromValues();
    void summaryLines_data();
    void summaryLines();

private:
    // The manager of the plug-in file, set up; its commands from `mark` on.
    std::unique_ptr<PluginManager> setUpPlugin();
    // The index of the first command sent since `mark` that matches.
    int findSent(int mark, const QString &pattern) const;

    // Lives for the whole run, because every `init` may read its path again for the configuration.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ModelSession> m_session;
    // Stays empty when a `KyrConfig` instance already exists; `init` only creates one if there is
    // none.
    std::unique_ptr<KyrConfig> m_config;
    // Not owned: `DebuggerWindow` starts and stops the window, and `cleanup` clears the pointer so
    // that it never outlasts the window.
    KyrMainGUI *m_gui = nullptr;
};

void TestDebuggerPlugins::initTestCase()
{
    // The scripted launch side first: its portal carries the replies.
    installScriptedLaunchSide();
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestDebuggerPlugins::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui);
    if (!KyrConfig::instance())
        m_config = DebuggerWindow::homeConfig(m_home->path());
    // Four processes, ranks 0 to 3; this is why the tests expect `0-3` in commands and
    // `ProcessSet(0, 4)` in monitors.
    m_session = std::make_unique<ModelSession>(4, true);
    m_dir = std::make_unique<QTemporaryDir>();
    // The setting is static, so it is put back before each case rather than relied on from the
    // last one.
    Morphable::setFocusMode(0);
}

void TestDebuggerPlugins::cleanup()
{
    // Boxes are held in a static queue that several tests check for being empty or take the first
    // entry of, so one left over would be mistaken for the next test's result.
    ControlTesting::deleteAllBoxes();
    DebuggerWindow::stop();
    m_session.reset();
    m_config.reset();
    m_dir.reset();
    m_gui = nullptr;
}

// Returns null when the file can't be written or read or the definition is invalid. QVERIFY can't
// be used here, since it returns without a value, so each caller verifies the pointer. The caller
// must also keep the manager alive while it plays answers and stops.
std::unique_ptr<PluginManager> TestDebuggerPlugins::setUpPlugin()
{
    const QString path = m_dir->filePath(QStringLiteral("tracker.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pluginFile) < 0)
        return nullptr;
    file.close();
    // The run dialog reads it through the portal, which the scripted
    // launch side does not serve; the reader is the same.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Going through a real file and UTF-8 decoding, rather than passing the constant directly,
    // keeps the test close to how a definition is normally loaded.
    const PluginDefinition definition = PluginDefinition::fromText(QString::fromUtf8(file.readAll()));
    if (!definition.valid)
        return nullptr;
    auto manager = std::make_unique<PluginManager>(QList<PluginDefinition>{definition});
    manager->setupPlugins();
    // Lets the commands of the setup reach `sent`, so that callers can search for them as soon as
    // this returns.
    ModelSession::settle();
    return manager;
}

// The result is an index into the whole `sent` list, not relative to `mark`, and -1 means no
// match. The pattern is matched against the described form of a command, not its raw text, and may
// match anywhere unless it is anchored.
int TestDebuggerPlugins::findSent(int mark, const QString &pattern) const
{
    const QRegularExpression expression(pattern);
    for (int i = mark; i < m_session->far->sent.size(); ++i)
        if (expression.match(ModelSession::describe(m_session->far->sent.at(i).text)).hasMatch())
            return i;
    return -1;
}

void TestDebuggerPlugins::noPluginSendsNothing()
{
    const int mark = m_session->far->sent.size();
    // Braces around an explicitly typed empty list make this an object definition with no
    // plug-ins.
    PluginManager manager{QList<PluginDefinition>()};
    manager.setupPlugins();
    ModelSession::settle();
    QCOMPARE(m_session->far->sent.size(), mark);
    QCOMPARE(manager.extraControlProcessCount(1), 0);
    QCOMPARE(manager.extraControlProcessCount(2), 0);
    QVERIFY(manager.monitors().isEmpty());
}

void TestDebuggerPlugins::setupSendsBreakpointsTracepointsAndVariables()
{
    const int mark = m_session->far->sent.size();
    const std::unique_ptr<PluginManager> manager = setUpPlugin();
    QVERIFY(manager);
    QCOMPARE(manager->objectName(), QStringLiteral("PluginManager"));
    // Three breakpoints and one tracepoint; the `set_variable` element gets no monitor.
    QCOMPARE(manager->monitors().size(), 4);
    // Collected only to print every sent command when one of the checks below fails.
    QStringList sent;
    for (int i = mark; i < m_session->far->sent.size(); ++i)
        sent << ModelSession::describe(m_session->far->sent.at(i).text);
    const QString all = sent.join(QLatin1Char('\n'));
    QVERIFY2(findSent(mark, QStringLiteral("^add breakpoint .* 0-3 .*function=track_request")) >= 0, qPrintable(all));
    QVERIFY2(findSent(mark, QStringLiteral("^add breakpoint .* 0-3 .*function=maybe_there")) >= 0, qPrintable(all));
    QVERIFY2(findSent(mark, QStringLiteral("^add tracepoint .* 0-3 .*function=trace_fn")) >= 0, qPrintable(all));
    // A value ending in a backslash gets a space.
    QVERIFY2(findSent(mark, QStringLiteral("^set variable debugger 0-3 .*value=C:\\\\ ; variable=tracker_dir$")) >= 0,
             qPrintable(all));
    // Nothing of it enters the breakpoint model.
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
}

void TestDebuggerPlugins::aRefusedBreakpointIsReportedOnce()
{
    const int mark = m_session->far->sent.size();
    const std::unique_ptr<PluginManager> manager = setUpPlugin();
    QVERIFY(manager);
    QStringList direct;
    QStringList later;
    // This connection is direct, so the lambda runs during the emit and records the code as well
    // as the text. The queued one below runs later, from the event loop.
    connect(m_gui, &MainGUI::reportException, this, [&direct](Exception *e) {
        direct << QStringLiteral("%1 %2").arg(e->firstCode()).arg(e->messages().join(QLatin1Char('|')));
    });
    // A receiver that handles the report from the event loop still finds
    // the exception whole.
    connect(
        m_gui, &MainGUI::reportException, this,
        [&later](Exception *e) { later << e->messages().join(QLatin1Char('|')); }, Qt::QueuedConnection);

    const int tracked = findSent(mark, QStringLiteral("^add breakpoint .*function=track_request"));
    const int optional = findSent(mark, QStringLiteral("^add breakpoint .*function=maybe_there"));
    QVERIFY(tracked >= 0 && optional >= 0);
    // All three answers below echo this one command. Their ranks 0-1, 2 and 3 don't overlap and
    // together cover the four processes once each.
    const QString trackedText = m_session->far->sent.at(tracked).text;
    // Refused by two answers (ranks 0-1, then 2), set in rank 3.
    m_session->far->playAnswer(QStringLiteral("breakpoint-refused-echoed.xml"), trackedText, QStringLiteral("0-1"));
    m_session->far->playAnswer(QStringLiteral("breakpoint-refused-echoed.xml"), trackedText, QStringLiteral("2"));
    m_session->far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), trackedText, QStringLiteral("3"));
    // The optional one fails silently.
    m_session->far->playAnswer(QStringLiteral("breakpoint-refused-echoed.xml"), m_session->far->sent.at(optional).text,
                               QStringLiteral("0-3"));
    // The queued receiver is the last to run, so once it has its entry the direct one has been
    // called too.
    QTRY_COMPARE(later.size(), 1);
    // A second report would arrive here. Comparing whole lists afterwards proves that two refusals
    // gave one report and that `maybe_there` gave none.
    ModelSession::settle();
    const QString message =
        QStringLiteral("Couldn't set a breakpoint at track_request for the plugin tracker.\nThis plugin may not work "
                       "correctly. Please contact the plugin's author or check the plugin documentation for details.");
    QCOMPARE(direct, QStringList{QStringLiteral("5037 ") + message});
    QCOMPARE(later, QStringList{message});
}

// The tracepoint text quotes the location and the plug-in name while the breakpoint text doesn't,
// and an empty condition drops the "with condition" part altogether.
void TestDebuggerPlugins::failureMessages_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("tracepoint");
    QTest::addColumn<QString>("expected");
    const QString tail = QStringLiteral("\nThis plugin may not work correctly. Please contact the plugin's author or "
                                        "check the plugin documentation for details.");
    QTest::newRow("breakpoint") << QString() << false
                                << QStringLiteral("Couldn't set a breakpoint at f for the plugin p.") + tail;
    QTest::newRow("with condition")
        << QStringLiteral("x > 1") << false
        << QStringLiteral("Couldn't set a breakpoint at f with condition x > 1 for the plugin p.") + tail;
    QTest::newRow("tracepoint") << QString() << true
                                << QStringLiteral("Couldn't set a tracepoint at \"f\" for the plugin \"p\".") + tail;
}

void TestDebuggerPlugins::failureMessages()
{
    QFETCH(QString, condition);
    QFETCH(bool, tracepoint);
    QFETCH(QString, expected);
    PluginDefinition plugin;
    plugin.name = QStringLiteral("p");
    PluginBreakpoint breakpoint;
    breakpoint.location = QStringLiteral("f");
    breakpoint.condition = condition;
    PluginTracepoint trace;
    trace.location = QStringLiteral("f");
    // The condition only goes into the breakpoint, so the tracepoint row leaves it empty.
    QCOMPARE(tracepoint ? PluginManager::tracepointFailureMessage(plugin, trace)
                        : PluginManager::breakpointFailureMessage(plugin, breakpoint),
             expected);
}

void TestDebuggerPlugins::aHitShowsTheFixedMessage()
{
    const int mark = m_session->far->sent.size();
    const std::unique_ptr<PluginManager> manager = setUpPlugin();
    QVERIFY(manager);
    const int tracked = findSent(mark, QStringLiteral("^add breakpoint .*function=track_request"));
    QVERIFY(tracked >= 0);
    const QString text = m_session->far->sent.at(tracked).text;
    // The id is chosen when the command is sent, so it is read back from there; the stop has to
    // carry the same id to be matched to this breakpoint.
    const int id = ScriptedLSystem2Impl::parametersOf(text).value(QStringLiteral("id")).toInt();
    m_session->far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), text, QStringLiteral("0-3"));
    // The stop is played only after the monitor has recorded the breakpoint in all four processes.
    // The upper bound of a `ProcessSet` is exclusive: (0, 4) is ranks 0-3.
    QTRY_COMPARE(manager->monitors().first()->addedProcesses(), ProcessSet(0, 4));
    m_session->far->playText(stopAt(id, QStringLiteral("1-2")));
    QTRY_VERIFY(!SignalMessageBox::queuedBoxes().isEmpty());
    SignalMessageBox *box = SignalMessageBox::queuedBoxes().first();
    QCOMPARE(box->stopKind(), int(LogStop::PluginBreakpoint));
    // The stop named ranks `1-2`, which is (1, 3) with the exclusive upper bound; ranks 0 and 3
    // hold the breakpoint but weren't hit.
    QCOMPARE(box->ranks(), ProcessSet(1, 3));
    QCOMPARE(box->stop().rawMessage(), QStringLiteral("Request tracked"));
    // Nothing was evaluated for a fixed message.
    QCOMPARE(findSent(mark, QStringLiteral("^evaluate expression ")), -1);
}

void TestDebuggerPlugins::aHitShowsTheEvaluatedMessage()
{
    const int mark = m_session->far->sent.size();
    const std::unique_ptr<PluginManager> manager = setUpPlugin();
    QVERIFY(manager);
    const int serve = findSent(mark, QStringLiteral("^add breakpoint .*function=serve"));
    QVERIFY(serve >= 0);
    const QString text = m_session->far->sent.at(serve).text;
    const int id = ScriptedLSystem2Impl::parametersOf(text).value(QStringLiteral("id")).toInt();
    m_session->far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), text, QStringLiteral("0-3"));
    // Monitors follow the order of the file, so index 2 is `serve`, the third breakpoint.
    QTRY_COMPARE(manager->monitors().at(2)->addedProcesses(), ProcessSet(0, 4));
    // A second mark, taken after the setup, so that only an evaluation caused by the hit can be
    // found.
    const int beforeHit = m_session->far->sent.size();
    m_session->far->playText(stopAt(id, QStringLiteral("2-3")));
    // The lowest rank of the hit evaluates the expression, without a limit.
    QTRY_VERIFY(findSent(beforeHit, QStringLiteral("^evaluate expression ")) >= 0);
    const int evaluate = findSent(beforeHit, QStringLiteral("^evaluate expression "));
    const QString request = ModelSession::describe(m_session->far->sent.at(evaluate).text);
    QVERIFY2(request.contains(QLatin1String("expression=last_message; limit=0")), qPrintable(request));
    // The target rank may show up either in the described text or as the last part of the
    // command's path, so both forms are accepted.
    QVERIFY2(request.contains(QLatin1String(" 2 ")) || m_session->far->sent.at(evaluate).path.endsWith(
                                                           QLatin1String(".2")),
             qPrintable(request));
    // Only rank 2 answers, as only it was asked. The box must still list both stopped processes,
    // ranks 2 and 3.
    m_session->far->playAnswer(QStringLiteral("variables-message-string.xml"), m_session->far->sent.at(evaluate).text,
                               QStringLiteral("2"));
    QTRY_VERIFY(!SignalMessageBox::queuedBoxes().isEmpty());
    SignalMessageBox *box = SignalMessageBox::queuedBoxes().first();
    QCOMPARE(box->ranks(), ProcessSet(2, 4));
    QCOMPARE(box->stop().rawMessage(), QStringLiteral("Request\nserved"));
}

void TestDebuggerPlugins::aHitOfAControlProcessPlaysEveryProcess()
{
    PluginBreakpoint definition;
    definition.location = QStringLiteral("control_fn");
    definition.message = QStringLiteral("Control process stopped");
    definition.messageVariable = QStringLiteral("never_evaluated");
    definition.action = PluginBreakpoint::MessageBox;
    // Declared before the monitors so that it is destroyed after them; a QObject parent that went
    // first would delete children that live on the stack here.
    QObject owner;
    InteractiveBreakpointMonitor monitor(definition, &owner);
    const int mark = m_session->far->sent.size();
    // A negative rank stands for a control process. Together with rank 1 it makes a mixed set
    // whose lowest member is -2, the one that would have to evaluate the expression.
    ProcessSet hit(-2);
    hit.add(1);
    monitor.breakpointHit(hit);
    ModelSession::settle();
    // All of 0-3 are played, although the hit named only -2 and 1.
    QVERIFY(findSent(mark, QStringLiteral("^play debugger 0-3 ")) >= 0);
    // The lowest rank has no process: nothing is evaluated, nothing shown.
    QCOMPARE(findSent(mark, QStringLiteral("^evaluate expression ")), -1);
    // The fixed message is set as well, but it is no fallback: a definition with a message
    // variable shows nothing when the variable can't be evaluated.
    QVERIFY(SignalMessageBox::queuedBoxes().isEmpty());
    // Without an expression the fixed message is still shown.
    definition.messageVariable = QString();
    InteractiveBreakpointMonitor fixed(definition, &owner);
    fixed.breakpointHit(hit);
    // Checked without waiting, since with nothing to evaluate the box is queued within
    // `breakpointHit` itself.
    QCOMPARE(SignalMessageBox::queuedBoxes().size(), 1);
    QCOMPARE(SignalMessageBox::queuedBoxes().first()->stop().rawMessage(), definition.message);
}

void TestDebuggerPlugins::messagesFromValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The address before the first quote is dropped along with the quotes, and the two characters
    // `\n` become a line break.
    QTest::newRow("C string") << "0x4005a0 \"Done\\nnow\"" << "Done\nnow";
    // Only the outermost quotes go; the inner ones belong to the text.
    QTest::newRow("single quotes") << "'a' 'b'" << "a' 'b";
    // Escapes are decoded even when there are no quotes to strip.
    QTest::newRow("unquoted") << "42\\n43" << "42\n43";
    // The text doesn't end in a quote, so the quotes inside are kept and so is everything before
    // them.
    QTest::newRow("quote inside only") << "say \"hi\" then" << "say \"hi\" then";
    // A single quote can't be both the opening and the closing one; the result is empty rather
    // than a range of negative length.
    QTest::newRow("lone quote") << "\"" << "";
    QTest::newRow("empty") << "" << "";
}

void TestDebuggerPlugins::messagesFromValues()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    QCOMPARE(InteractiveBreakpointMonitor::messageFromValue(value), message);
}

void TestDebuggerPlugins::summaryLines_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("summary");
    QTest::newRow("none") << "all fine\n" << QString();
    // The result is the one matching line, without its line break or the lines around it.
    QTest::newRow("line") << "x\nSUMMARY: 2 leaks\nmore\n" << "SUMMARY: 2 leaks";
    // The last line counts even when no line break ends it.
    QTest::newRow("at the end") << "x\nSUMMARY: last" << "SUMMARY: last";
    QTest::newRow("case matters") << "summary: no\n" << QString();
}

void TestDebuggerPlugins::summaryLines()
{
    QFETCH(QString, output);
    QFETCH(QString, summary);
    const QString line = InteractiveBreakpointMonitor::summaryLine(output);
    QCOMPARE(line, summary);
    // QCOMPARE treats a null and an empty QString as equal, so this separate check is what pins
    // down that output without a summary gives a null string.
    QCOMPARE(line.isNull(), summary.isNull());
}

// The `.moc` include after this is needed because the Q_OBJECT class is defined in a source file
// rather than a header.
CORVETH_TEST_MAIN(TestDebuggerPlugins)
#include "tst_debuggerplugins.moc"
