// What the debugger's main window does when asked for a breakpoint, a
// watchpoint, an evaluation or a function's definition: the commands that
// reach the scripted backend, the breakpoints the model keeps, the scope by
// focus, the command-line texts and the reports of refusals.

#include "debuggerwindow.h"
#include "modelsession.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/breakpoints/views/breakpointwatcher.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/jumptoaction.h"
#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/tracepointaddedresponse.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {

// The Evaluate window's top-level expressions.
QStringList evaluateExpressions(KyrMainGUI *gui)
{
    const VariableModel *model = gui->evaluateView()->variableModel();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// The parameters of a described command, after its "name target address
// response: " part.
QString parametersOf(const QString &described)
{
    return described.mid(described.indexOf(QLatin1String(": ")) + 2);
}

} // namespace

class TestDebuggerRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void breakAtLineSendsToTheFocus();
    void breakAtLineWithoutPlaceOrGroupDoesNothing();
    void breakAtFunction();
    void declinedPauseCreatesNothing();
    void watchpointScopeByFocus_data();
    void watchpointScopeByFocus();
    void addWatchpointSendsAndShowsIt();
    void addToWatchesFromTheLocals();
    void deleteAndEditByIdentifier();
    void addToEvaluateJoinsLines();
    void commandLineBreakpoints();
    void breakpointTexts_data();
    void breakpointTexts();
    void refusedBreakpointIsReported();
    void refusedTracepointEscapesItsFunction();
    void jumpToIdentifierAsksTheDebugger();
    void jumpDestination_data();
    void jumpDestination();

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<ModelSession> m_session;
    KyrMainGUI *m_gui = nullptr;
};

void TestDebuggerRequests::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestDebuggerRequests::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui && m_gui->breakpointModel());
    m_session = std::make_unique<ModelSession>(4, true);
    Morphable::setFocusMode(0);
}

void TestDebuggerRequests::cleanup()
{
    Morphable::setFocusMode(0);
    DebuggerWindow::stop();
    m_session.reset();
    m_gui = nullptr;
}

void TestDebuggerRequests::breakAtLineSendsToTheFocus()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    QCOMPARE(m_session->sentNames().count(QStringLiteral("add breakpoint")), 1);
    const QString sent = parametersOf(m_session->describeLast());
    QVERIFY2(sent.contains(QLatin1String("file=main.c")) && sent.contains(QLatin1String("line=12")),
             qPrintable(sent));
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    Breakpoint *first = m_gui->breakpointModel()->breakpoints().first();
    QCOMPARE(first->group(), VProcessGroup::current());

    // The same place again keeps one breakpoint, enabled, and sends nothing.
    first->setEnabled(false);
    const int mark = m_session->far->sent.size();
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints(), QList<Breakpoint *>{first});
    QVERIFY(first->isEnabled());
    QCOMPARE(m_session->far->sent.size(), mark);

    // A breakpoint held disabled and never sent is sent once it is asked
    // for again.
    Breakpoint *disabled = m_gui->breakpointModel()->addOrEnable(
        Breakpoint::createBreakpoint(QStringLiteral("main.c"), 20, QString(), 0, false, false));
    QVERIFY(disabled && !disabled->isAdded());
    QCOMPARE(m_session->far->sent.size(), mark);
    m_gui->breakAtLine(20, QStringLiteral("main.c"));
    ModelSession::settle();
    QVERIFY(disabled->isEnabled() && disabled->isAdded());
    QVERIFY2(parametersOf(m_session->describeLast()).contains(QLatin1String("line=20")),
             qPrintable(m_session->describeLast()));

    // In process focus the breakpoint belongs to the current process.
    Morphable::setFocusMode(1);
    m_gui->breakAtLine(13, QStringLiteral("main.c"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 3);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().last()->process(), VProcess::current());
    QVERIFY(m_session->describeLast().startsWith(QLatin1String("add breakpoint")));
}

void TestDebuggerRequests::breakAtLineWithoutPlaceOrGroupDoesNothing()
{
    // No file and no open editor.
    m_gui->breakAtLine(12);
    // No current group.
    VProcessGroup::setCurrent(nullptr);
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY(!m_session->sentNames().contains(QStringLiteral("add breakpoint")));
}

void TestDebuggerRequests::breakAtFunction()
{
    m_gui->breakAtFunction(QStringLiteral("compute"), 0, QString());
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().first()->function(), QStringLiteral("compute"));
    QVERIFY2(parametersOf(m_session->describeLast()).contains(QLatin1String("function=compute")),
             qPrintable(m_session->describeLast()));
}

void TestDebuggerRequests::declinedPauseCreatesNothing()
{
    VProcess::fromRank(2)->setRunning(true);
    QStringList asked;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked << box->text();
            box->done(QMessageBox::Cancel);
        }
    });
    answer.start(10);
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    m_gui->breakAtFunction(QStringLiteral("compute"), 0, QString());
    answer.stop();
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.first().contains(QLatin1String("in the current group (All) will be paused")),
             qPrintable(asked.first()));
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY(!m_session->sentNames().contains(QStringLiteral("add breakpoint")));
    QVERIFY(!m_session->sentNames().contains(QStringLiteral("pause")));
}

void TestDebuggerRequests::watchpointScopeByFocus_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("emptyGroup");
    QTest::addColumn<QString>("scope");
    QTest::newRow("group") << 0 << false << "All";
    QTest::newRow("empty group") << 0 << true << "Empty";
    QTest::newRow("process") << 1 << false << "Process 3";
    // No thread table yet: the thread id is -1.
    QTest::newRow("thread") << 2 << false << "Thread 3.-1";
}

void TestDebuggerRequests::watchpointScopeByFocus()
{
    QFETCH(int, focus);
    QFETCH(bool, emptyGroup);
    QFETCH(QString, scope);
    VProcessGroup::current()->setCurrentProcessByIndex(3);
    if (emptyGroup)
        VProcessGroup::setCurrent(new VProcessGroup(QStringLiteral("Empty"), QColor()));
    Morphable::setFocusMode(focus);
    QCOMPARE(KyrMainGUI::watchpointScopeText(), scope);
}

void TestDebuggerRequests::addWatchpointSendsAndShowsIt()
{
    m_gui->addWatchpoint(QStringLiteral("counter"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    Breakpoint *watchpoint = m_gui->breakpointModel()->breakpoints().first();
    QCOMPARE(watchpoint->type(), int(SimpleBreakpoint::WatchpointType));
    QCOMPARE(watchpoint->watchpointType(), 1);
    QVERIFY(watchpoint->isSet());
    QCOMPARE(watchpoint->group(), VProcessGroup::current());
    QCOMPARE(m_session->sentNames().count(QStringLiteral("add watch")), 1);
    QVERIFY2(parametersOf(m_session->describeLast()).contains(QLatin1String("condition=counter")),
             qPrintable(m_session->describeLast()));
    QTreeWidgetItem *row = m_gui->watchpointView()->itemOf(watchpoint);
    QVERIFY(row);
    QCOMPARE(m_gui->watchpointView()->currentItem(), row);

    // Process focus without a current process: nothing is made.
    VProcessGroup::setCurrent(nullptr);
    Morphable::setFocusMode(1);
    m_gui->addWatchpoint(QStringLiteral("other"));
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
}

void TestDebuggerRequests::addToWatchesFromTheLocals()
{
    emit m_gui->localsView()->actions()->addToWatches(QStringLiteral("total"));
    emit m_gui->localsView()->actions()->addToEvaluate(QStringLiteral("total * 2"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().first()->condition(), QStringLiteral("total"));
    QCOMPARE(evaluateExpressions(m_gui), QStringList{QStringLiteral("total * 2")});
}

void TestDebuggerRequests::deleteAndEditByIdentifier()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    Breakpoint *breakpoint = m_gui->breakpointModel()->breakpoints().value(0);
    QVERIFY(breakpoint);
    const int id = breakpoint->id();

    // A push button is no action: nothing opens.
    QPushButton button;
    connect(&button, &QPushButton::clicked, m_gui, qOverload<bool>(&KyrMainGUI::editBreakpoint));
    button.click();
    QVERIFY(m_gui->mainWindow()->findChildren<AddBreakpointDialog *>().isEmpty());

    // An action carries the id in its data.
    QAction action;
    action.setData(id);
    connect(&action, &QAction::triggered, m_gui, qOverload<bool>(&KyrMainGUI::editBreakpoint));
    action.trigger();
    const QList<AddBreakpointDialog *> dialogs = m_gui->mainWindow()->findChildren<AddBreakpointDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(!dialogs.first()->isModal());
    QCOMPARE(dialogs.first()->loadedBreakpoint(), breakpoint);
    QCOMPARE(dialogs.first()->locationField()->text(), QStringLiteral("main.c:12"));
    dialogs.first()->close();

    // Unknown ids change nothing; a known one is deleted in the processes.
    m_gui->deleteBreakpoint(id + 100);
    m_gui->editBreakpoint(id + 100);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    m_gui->deleteBreakpoint(id);
    ModelSession::settle();
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY2(m_session->describeLast().startsWith(QLatin1String("delete breakpoint")),
             qPrintable(m_session->describeLast()));
}

void TestDebuggerRequests::addToEvaluateJoinsLines()
{
    // One expression typed over several lines stays one expression.
    m_gui->addToEvaluate(QStringLiteral("  total +\r\ncount \n"));
    QCOMPARE(evaluateExpressions(m_gui), QStringList{QStringLiteral("total +count")});
}

void TestDebuggerRequests::commandLineBreakpoints()
{
    std::unique_ptr<KyrConfig> own;
    if (!KyrConfig::instance())
        own = DebuggerWindow::homeConfig(m_home->path());
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config);
    config->addCommandLinePoint(0, QStringLiteral("main.c:10"));
    config->addCommandLinePoint(0, QStringLiteral("main.c:11,x"));
    config->addCommandLinePoint(2, QStringLiteral("work.c:20,i,j"));
    m_gui->addCommandLineBreakpoints(0);
    m_gui->addCommandLineBreakpoints(2);
    ModelSession::settle();
    const QList<Breakpoint *> held = m_gui->breakpointModel()->breakpoints();
    QCOMPARE(held.size(), 2);
    QCOMPARE(held.at(0)->line(), 10);
    QCOMPARE(held.at(1)->type(), int(SimpleBreakpoint::TracepointType));
    QCOMPARE(held.at(1)->variables(), (QStringList{QStringLiteral("i"), QStringLiteral("j")}));
    QCOMPARE(m_session->sentNames().count(QStringLiteral("add tracepoint")), 1);
}

void TestDebuggerRequests::breakpointTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // "file|line|function|condition|start,every,stop|variables", or the error.
    QTest::addColumn<QString>("expected");
    QTest::newRow("file and line") << "main.c:42" << 0 << "main.c|42|||0,1,0|";
    QTest::newRow("function") << "main" << 0 << "|0|main||0,1,0|";
    QTest::newRow("drive letter") << "c:\\src\\a.c:7" << 0 << "c:\\src\\a.c|7|||0,1,0|";
    QTest::newRow("condition") << "f if x > 3" << 0 << "|0|f|x > 3|0,1,0|";
    QTest::newRow("last if splits") << "x if y if z" << 0 << "|0|x if y|z|0,1,0|";
    QTest::newRow("empty condition") << "f if " << 0 << "if clause requires a condition";
    QTest::newRow("start after") << "main.c:10,5:-:-" << 0 << "main.c|10|||5,1,0|";
    QTest::newRow("every below one") << "main.c:10,-:0:-" << 0
                                     << "illegal hit count limit 0 (must be >= 1) at position 2 in -:0:-";
    QTest::newRow("tracepoint") << "main.c:10,x,y" << 2 << "main.c|10|||0,1,0|x,y";
    QTest::newRow("tracepoint without variables") << "main.c:10,-:2:-" << 2 << "variables for tracepoint missing";
    QTest::newRow("number as variable") << "main.c:10,x,7" << 2 << "invalid variable identifier 7";
    QTest::newRow("variables for a breakpoint") << "main.c:10,x" << 0
                                                << "variables can't be specified for a breakpoint";
    QTest::newRow("empty parts") << ",,main.c:10,," << 0 << "main.c|10|||0,1,0|";
    QTest::newRow("leading space") << " main.c:10" << 0 << " main.c|10|||0,1,0|";
    QTest::newRow("nothing") << ",," << 0 << "has too few arguments";
}

void TestDebuggerRequests::breakpointTexts()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QString error;
    std::unique_ptr<Breakpoint> breakpoint(Breakpoint::createFromString(text, kind, &error));
    if (!breakpoint) {
        QCOMPARE(error, expected);
        return;
    }
    QCOMPARE(error, QStringLiteral("no error"));
    QCOMPARE(breakpoint->type(), kind);
    const QString got = QStringLiteral("%1|%2|%3|%4|%5,%6,%7|%8")
                            .arg(breakpoint->fileName())
                            .arg(breakpoint->line())
                            .arg(breakpoint->function(), breakpoint->condition())
                            .arg(breakpoint->startAfter())
                            .arg(breakpoint->triggerEvery())
                            .arg(breakpoint->stopAfter())
                            .arg(breakpoint->variables().join(QLatin1Char(',')));
    QCOMPARE(got, expected);
    // The scope comes from the focus: the current group.
    QCOMPARE(breakpoint->group(), VProcessGroup::current());
}

void TestDebuggerRequests::refusedBreakpointIsReported()
{
    m_gui->breakAtLine(12, QStringLiteral("src/main.c"));
    ModelSession::settle();
    Breakpoint *breakpoint = m_gui->breakpointModel()->breakpoints().value(0);
    QVERIFY(breakpoint);

    QStringList reports;
    QList<int> codes;
    connect(m_gui, &MainGUI::reportException, this, [&](Exception *exception) {
        reports << exception->messages().join(QLatin1Char('|'));
        codes << exception->firstCode();
    });
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<response name=\"breakpoint added\" nodes=\"0-3\">"
                                               "<parameter name=\"id\" type=\"int\">%1</parameter>"
                                               "<parameter name=\"success\" type=\"bool\">no</parameter>"
                                               "</response>")
                                    .arg(breakpoint->id())));
    BreakpointAddedResponse refused(QStringLiteral("breakpoint added"));
    QVERIFY(refused.fromDocument(document.documentElement()));
    m_gui->breakpointFailed(&refused);
    QCOMPARE(codes, QList<int>{5030});
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().startsWith(QLatin1String("Could not set a breakpoint at main.c:12")),
             qPrintable(reports.first()));

    // A refused condition goes to the condition watcher.
    breakpoint->setCondition(QStringLiteral("i > n"));
    QVERIFY(document.setContent(QStringLiteral("<response name=\"condition added\" nodes=\"1\">"
                                               "<parameter name=\"old breakpoint\" type=\"int\">%1</parameter>"
                                               "<parameter name=\"condition success\" type=\"int\">0</parameter>"
                                               "</response>")
                                    .arg(breakpoint->id())));
    ConditionAddedResponse condition;
    QVERIFY(condition.fromDocument(document.documentElement()));
    m_gui->conditionFailed(&condition);
    QCOMPARE(codes, (QList<int>{5030, 5031}));
    QVERIFY2(reports.last().startsWith(QLatin1String("Could not change the condition of the breakpoint at main.c:12 "
                                                     "to i > n.")),
             qPrintable(reports.last()));

    // An answer for a breakpoint the model does not hold is ignored.
    QVERIFY(document.setContent(QStringLiteral("<response name=\"breakpoint added\" nodes=\"0\">"
                                               "<parameter name=\"id\" type=\"int\">99999</parameter>"
                                               "<parameter name=\"success\" type=\"bool\">no</parameter>"
                                               "</response>")));
    BreakpointAddedResponse unknown(QStringLiteral("breakpoint added"));
    QVERIFY(unknown.fromDocument(document.documentElement()));
    m_gui->breakpointFailed(&unknown);
    QCOMPARE(reports.size(), 2);
}

void TestDebuggerRequests::refusedTracepointEscapesItsFunction()
{
    Breakpoint *tracepoint = m_gui->breakpointModel()->addOrEnable(
        Breakpoint::createFromString(QStringLiteral("operator<,x"), SimpleBreakpoint::TracepointType));
    QVERIFY(tracepoint);
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<response name=\"tracepoint added\" nodes=\"0-3\">"
                                               "<parameter name=\"id\" type=\"int\">%1</parameter>"
                                               "<parameter name=\"success\" type=\"bool\">no</parameter>"
                                               "</response>")
                                    .arg(tracepoint->id())));
    TracepointAddedResponse refused;
    QVERIFY(refused.fromDocument(document.documentElement()));
    // The answer handling has struck the refusing processes off.
    tracepoint->markFailed(tracepoint->addedTo());
    BreakpointWatcher *watcher = m_gui->breakpointWatchers().value(1);
    QVERIFY(watcher);
    QStringList reports;
    QList<int> codes;
    connect(watcher, &BreakpointWatcher::error, this, [&](Exception *exception) {
        reports << exception->messages().join(QLatin1Char('|'));
        codes << exception->firstCode();
    });
    watcher->tracepointFailed(&refused);
    QCOMPARE(codes, QList<int>{5061});
    QCOMPARE(reports, QStringList{QStringLiteral("<p>Could not set a tracepoint in function <tt>operator&lt;</tt>.</p>"
                                                 "The function may not be defined.")});
}

void TestDebuggerRequests::jumpToIdentifierAsksTheDebugger()
{
    QVERIFY(VProcess::current() && VProcess::current()->isPaused());
    m_gui->jumpToIdentifier(QStringLiteral("solve"));
    ModelSession::settle();
    const QString sent = m_session->describeLast();
    QVERIFY2(sent.startsWith(QLatin1String("findfunction debugger")) && sent.endsWith(QLatin1String(": function=solve")),
             qPrintable(sent));
}

void TestDebuggerRequests::jumpDestination_data()
{
    QTest::addColumn<int>("answerLine");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("debugger knows it") << 30 << true << "/src/solver.c" << 30;
    QTest::newRow("index knows it") << 0 << true << "/src/defs.c" << 8;
    QTest::newRow("nobody knows it") << 0 << false << "" << -1;
}

void TestDebuggerRequests::jumpDestination()
{
    QFETCH(int, answerLine);
    QFETCH(bool, indexed);
    QFETCH(QString, file);
    QFETCH(int, line);
    ProjectFilesIndex *index = m_gui->projectFilesIndex();
    QVERIFY(index);
    if (indexed)
        index->addTags(QStringLiteral("/src/defs.c"),
                       {IndexEntry(QStringLiteral("Solve"), QStringLiteral("Solve()"), 8, IndexEntry::Function)});
    JumpToAction action(QStringLiteral("solve"), m_gui);
    PositionResponse answer(QStringLiteral("/src/solver.c"), answerLine, QStringLiteral("solve"));
    const Position place = action.destination(&answer);
    QCOMPARE(place.file.filePath(), file);
    QCOMPARE(place.line, line);
    // Handing the answer over jumps or does nothing, without a report.
    QSignalSpy reported(m_gui, &MainGUI::reportException);
    action.handleResponse(nullptr, &answer);
    QCOMPARE(reported.count(), 0);
}

CORVETH_TEST_SERVICES(TestDebuggerRequests, registerProgramServices();)
CORVETH_TEST_MAIN(TestDebuggerRequests)
#include "tst_debuggerrequests.moc"
