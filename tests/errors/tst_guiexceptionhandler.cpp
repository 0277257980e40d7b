/*
 * Reports errors to GuiExceptionHandler and checks what comes out: message boxes, console lines,
 * restart signals and the exit code. Most tests pass an Exception and an ExceptionUiInfo to
 * showError(), then fetch the resulting ParallelMessageBox with dialog(), which looks it up by the
 * key derived from the message. Two tests call handleException() instead, to follow the
 * critical-error path as a whole. The run mode, the current tool, the exit code and the widget
 * list belong to the process rather than to a handler, so init() and cleanup() reset them around
 * every test.
 */
#include "common/errors/gui/guiexceptionhandler.h"
#include "common/errors/gui/parallelmessagebox.h"
#include "testmain.h"

#include "config/argparser.h"
#include "config/morvanetool.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/offlinesupport.h"
#include "launch/values/launchparams.h"
#include "libs/util/qshutdown.h"
#include "offlinetesting.h"
#include "sampletool.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

using Info = ExceptionHandler::ExceptionUiInfo;

// Details, help page and extra button stay unset, so a test adds just the field it is about. As
// the tests below show, type 1 is critical, 2 a warning, 3 an information and 5 a consideration.
Info record(int type, const QString &message)
{
    Info info;
    info.type = type;
    info.message = message;
    return info;
}

// Without ranks setProcesses() is not called at all, so the report belongs to no process and its
// count matters instead; see repeatCountWithoutProcesses().
Exception exception(const QString &ranks = QString(), int count = 0, const QString &source = QString())
{
    Exception e(QStringLiteral("5999"), QStringList{QStringLiteral("failed")});
    if (!ranks.isEmpty())
        e.setProcesses(ProcessSet(ranks));
    e.setCount(count);
    e.setSource(source);
    return e;
}

// Includes hidden boxes and boxes that are children of other widgets, so a size check also catches
// a box that was created but never shown. The order of the list is not defined.
QList<ParallelMessageBox *> allBoxes()
{
    QList<ParallelMessageBox *> boxes;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *box = qobject_cast<ParallelMessageBox *>(widget))
            boxes.append(box);
    }
    return boxes;
}

// Returns the first match. The null result lets a test assert that a button is gone.
QAbstractButton *buttonInRole(ParallelMessageBox *box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

} // namespace

// Qt Test calls the private slots in the order declared here, with init() and cleanup() around
// each one and around each data row. A slot ending in _data fills the rows for the slot of the
// same name.
class TestGuiExceptionHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageKey_data();
    void messageKey();
    void oneBoxPerKey();
    void hiddenBoxIsReused();
    void repeatCountWithoutProcesses_data();
    void repeatCountWithoutProcesses();
    void extraButtonEmitsHandlerSignal();
    void helpGoesToAssistant();
    void considerations();
    void consoleMirror();
    void outsideTextIsEscaped();
    void restartRules();
    void nestedReportsAreOneActivePeriod();
    void criticalExitCode_data();
    void criticalExitCode();
    void boxAnswersItselfWhenUnattended();
    void forgottenBoxDoesNotDropItsSuccessor();
    void boxParentDuringASession();
};

// Tests start in interactive mode; one that needs the unattended mode installs another
// RunModeParser itself. The exit code starts at 0 so that criticalExitCode() can tell whether its
// own report changed it.
void TestGuiExceptionHandler::init()
{
    ArgParser::setInstance(new RunModeParser(true));
    QShutdownGroup::globalInstance()->setExitCode(0);
}

void TestGuiExceptionHandler::cleanup()
{
    // Boxes may be parented to other boxes (the active window).
    QList<QPointer<ParallelMessageBox>> boxes;
    // Deleting a parent box deletes its child boxes as well. The QPointer of such a child turns
    // null, so the loop below deletes nothing for it; with raw pointers it would be deleted twice.
    for (ParallelMessageBox *box : allBoxes())
        boxes.append(box);
    for (const QPointer<ParallelMessageBox> &box : boxes)
        delete box.data();
    ArgParser::setInstance(nullptr);
    // restartRules() makes a tool current that is a local variable of that test, so the pointer
    // must not stay set for the tests after it.
    MorvaneTool::setCurrent(nullptr);
    QShutdownGroup::globalInstance()->setExitCode(0);
}

// The key is the first line of the message with each quoted part removed, quotes included. Reports
// that differ just in a file or host name therefore share one key.
void TestGuiExceptionHandler::messageKey_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("key");
    // The quoted path goes and the spaces on both sides of it stay, hence the double space.
    // Everything after the line break is dropped.
    QTest::newRow("double quotes") << "Cannot open \"/tmp/a.c\" for reading\nline two" << "Cannot open  for reading";
    // Nothing is trimmed: the key ends in the space that stood before 'job'. Lookups with dialog()
    // have to include such spaces.
    QTest::newRow("single quotes") << "Unknown host 'node7' in 'job'" << "Unknown host  in ";
    QTest::newRow("both") << "File \"x\" on 'y'." << "File  on .";
    // A pair of quotes with nothing between them is not a quoted part and stays as it is.
    QTest::newRow("empty quotes stay") << "Value \"\" and ''" << "Value \"\" and ''";
    // The apostrophe and the double quote each lack a partner of their own kind, so neither starts
    // a quoted part.
    QTest::newRow("unmatched") << "It's \"open" << "It's \"open";
    QTest::newRow("single line") << "plain" << "plain";
}

void TestGuiExceptionHandler::messageKey()
{
    QFETCH(QString, message);
    QFETCH(QString, key);
    QCOMPARE(GuiExceptionHandler::messageKey(message), key);
}

// Three reports give two keys: "a.c" and "b.c" both reduce to "Cannot read ", and the third
// message has its own.
void TestGuiExceptionHandler::oneBoxPerKey()
{
    GuiExceptionHandler handler(true, nullptr);
    handler.showError(exception(QStringLiteral("0")), record(2, QStringLiteral("Cannot read \"a.c\"")));
    handler.showError(exception(QStringLiteral("3")), record(2, QStringLiteral("Cannot read \"b.c\"")));
    handler.showError(exception(QStringLiteral("0")), record(2, QStringLiteral("Another message")));

    QCOMPARE(allBoxes().size(), 2);
    ParallelMessageBox *box = handler.dialog(QStringLiteral("Cannot read "));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->key(), QStringLiteral("Cannot read "));
    // Ranks of merged reports add up while the box is visible: 0 from the first and 3 from the
    // second.
    QCOMPARE(box->processes(), ProcessSet(QStringLiteral("0,3")));
    // The visible box keeps the first report's text.
    QCOMPARE(box->text(), QStringLiteral("Processes 0,3: \n\nCannot read \"a.c\""));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    // The handler was built without a parent and no session is set up here, so the box falls back
    // to the main window instance.
    QCOMPARE(box->parentWidget(), static_cast<QWidget *>(MainWindow::instance()));
}

// A hidden box stays registered under its key. The next report with that key reuses the widget but
// fills it from scratch, unlike a visible box, which keeps its text and collects ranks.
void TestGuiExceptionHandler::hiddenBoxIsReused()
{
    GuiExceptionHandler handler(true, nullptr);
    Info first = record(1, QStringLiteral("Lost \"node1\""));
    first.details = QStringLiteral("trace");
    handler.showError(exception(QStringLiteral("1")), first);
    ParallelMessageBox *box = handler.dialog(QStringLiteral("Lost "));
    QVERIFY(box);
    box->hide();

    handler.showError(exception(QStringLiteral("2")), record(3, QStringLiteral("Lost \"node2\"")));
    QCOMPARE(handler.dialog(QStringLiteral("Lost ")), box);
    QCOMPARE(allBoxes().size(), 1);
    QVERIFY(box->isVisible());
    // Rank 1 of the first report is gone, as the reused box starts with an empty process set.
    QCOMPARE(box->processes(), ProcessSet(QStringLiteral("2")));
    QCOMPARE(box->text(), QStringLiteral("Process 2: \n\nLost \"node2\""));
    QCOMPARE(box->icon(), QMessageBox::Information);
    // The second report has no details, so the "trace" of the first must not survive the reuse.
    QVERIFY(box->detailedText().isEmpty());
}

// The count of an exception is used when there is no real rank to show. Negative ranks are not
// real ranks: they are left out of the box and do not stop the count from being used.
void TestGuiExceptionHandler::repeatCountWithoutProcesses_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QString>("shownRanks");
    QTest::newRow("count 5") << QString() << 5 << 5 << QString();
    // Even a report with count 0 has happened once, so it adds 1.
    QTest::newRow("count 0 counts once") << QString() << 0 << 1 << QString();
    QTest::newRow("count 1") << QString() << 1 << 1 << QString();
    // The range runs from -6 to -1. No rank is left after dropping the negative ones, so the count
    // of 3 is shown.
    QTest::newRow("pseudo ranks only") << "-6--1" << 3 << 3 << QString();
    // Rank 2 remains after -3 is dropped, so the box names the process and nothing is added to the
    // repeat count.
    QTest::newRow("pseudo ranks dropped") << "-3,2" << 0 << 0 << "2";
}

void TestGuiExceptionHandler::repeatCountWithoutProcesses()
{
    QFETCH(QString, ranks);
    QFETCH(int, count);
    QFETCH(int, repeats);
    QFETCH(QString, shownRanks);

    GuiExceptionHandler handler(true, nullptr);
    handler.showError(exception(ranks, count), record(2, QStringLiteral("Slow")));
    ParallelMessageBox *box = handler.dialog(QStringLiteral("Slow"));
    QVERIFY(box);
    QCOMPARE(box->repeatCount(), repeats);
    QCOMPARE(box->processes(), ProcessSet(shownRanks));
    // The repeat line appears from the second occurrence on, so rows with 0 or 1 repeats have no
    // such line to compare.
    if (repeats >= 2)
        QCOMPARE(box->text(), QStringLiteral("(Message repeated %1 times.)\n\nSlow").arg(repeats));
}

void TestGuiExceptionHandler::extraButtonEmitsHandlerSignal()
{
    GuiExceptionHandler handler(true, nullptr);
    QSignalSpy compat(&handler, &ExceptionHandler::switchToOpenMPICompat);
    Info info = record(2, QStringLiteral("Try the compatibility mode"));
    info.extraButtonText = QStringLiteral("Switch");
    // SIGNAL() turns the signature into a string, so the signal is looked up by name at run time.
    // A misspelt name would still compile, and only the click below would show it.
    info.extraButtonSignal = SIGNAL(switchToOpenMPICompat());
    handler.showError(exception(), info);

    ParallelMessageBox *box = handler.dialog(QStringLiteral("Try the compatibility mode"));
    QVERIFY(box);
    // An extra button turns the default Ok into Cancel, so the user either takes the action or
    // declines it.
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Cancel));
    QAbstractButton *extra = buttonInRole(box, QMessageBox::ApplyRole);
    QVERIFY(extra);
    QCOMPARE(extra->text(), QStringLiteral("Switch"));
    extra->click();
    QCOMPARE(compat.size(), 1);

    // Reused after it was closed, the box forgets the old action.
    QVERIFY(!box->isVisible());
    // The click closed the box, so this report reuses it. A leftover button would offer the old
    // action for a message that has none.
    handler.showError(exception(), record(2, QStringLiteral("Try the compatibility mode")));
    QVERIFY(!buttonInRole(box, QMessageBox::ApplyRole));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The box emits the request when its help button is clicked, and the handler passes it on as its
// own signal with page and anchor unchanged.
void TestGuiExceptionHandler::helpGoesToAssistant()
{
    GuiExceptionHandler handler(true, nullptr);
    QSignalSpy assistant(&handler, &ExceptionHandler::launchAssistant);
    Info info = record(1, QStringLiteral("Cannot attach"));
    info.helpPage = QStringLiteral("guide/attach.html#ptrace");
    handler.showError(exception(), info);
    ParallelMessageBox *box = handler.dialog(QStringLiteral("Cannot attach"));
    QVERIFY(box && box->helpButton());
    box->helpButton()->click();
    QCOMPARE(assistant.size(), 1);
    QCOMPARE(assistant.at(0).at(0).toString(), QStringLiteral("guide/attach.html#ptrace"));
}

// Type 5 goes to one place, chosen by the run mode: interactive runs write it to stderr and open
// no box, unattended runs open a box and write nothing.
void TestGuiExceptionHandler::considerations()
{
    {
        GuiExceptionHandler handler(true, nullptr);
        const QByteArray err = captureStderr(
            [&] { handler.showError(exception(QStringLiteral("1-2")), record(5, QStringLiteral("Use fewer ranks"))); });
        QCOMPARE(err, QByteArray("[1-2]: Consideration: Use fewer ranks\n"));
        QVERIFY(allBoxes().isEmpty());
    }
    // Both the parser and the constructor argument now say unattended, so the handler and the box
    // work in the same mode.
    ArgParser::setInstance(new RunModeParser(false));
    GuiExceptionHandler handler(false, nullptr);
    const QByteArray err =
        captureStderr([&] { handler.showError(exception(), record(5, QStringLiteral("Use fewer ranks"))); });
    QVERIFY(err.isEmpty());
    QVERIFY(handler.dialog(QStringLiteral("Use fewer ranks")));
}

// The mirror adds console output to the box and never replaces it. It is off when the variable is
// unset or "off", and on for "1".
void TestGuiExceptionHandler::consoleMirror()
{
    GuiExceptionHandler handler(true, nullptr);
    Info info = record(2, QStringLiteral("Disk nearly full"));
    info.details = QStringLiteral("12 MB left");
    QByteArray err = captureStderr([&] { handler.showError(exception(), info); });
    QVERIFY(err.isEmpty());
    // With the first box still visible the next report would merge into it. Deleting it means the
    // lookup below can succeed only if the mirrored report opened a box of its own. Just one box
    // exists, so the QPointer guard of cleanup() is not needed.
    qDeleteAll(allBoxes());

    ScopedEnv mirror("KYR_SHOW_CONSOLE_EXCEPTIONS", "1");
    err = captureStderr([&] { handler.showError(exception(QStringLiteral("4")), info); });
    QCOMPARE(err, QByteArray("[4]: Warning: Disk nearly full\n12 MB left\n"));
    QVERIFY(handler.dialog(QStringLiteral("Disk nearly full")));

    // Overrides the "1" set above for the rest of the test. The two objects are destroyed in
    // reverse order, so the older value is restored last.
    ScopedEnv off("KYR_SHOW_CONSOLE_EXCEPTIONS", "off");
    err = captureStderr([&] { handler.showError(exception(), info); });
    QVERIFY(err.isEmpty());
}

void TestGuiExceptionHandler::outsideTextIsEscaped()
{
    GuiExceptionHandler handler(true, nullptr);
    // A plain message quoting program output that looks like markup.
    handler.showError(exception(), record(2, QStringLiteral("<img src=\"x\"> said <b>hi</b> & left")));
    // The key is taken from the raw message before any escaping: the quoted "x" is removed, the
    // tags stay as plain characters.
    ParallelMessageBox *box = handler.dialog(QStringLiteral("<img src=> said <b>hi</b> & left"));
    QVERIFY(box);
    QCOMPARE(box->textFormat(), Qt::RichText);
    // A tag outside the kept set is escaped and so shown as text, while <b> still formats. One
    // kept tag is enough to make the whole text rich.
    QCOMPARE(box->text(), QStringLiteral("&lt;img src=\"x\"&gt; said <b>hi</b> &amp; left"));

    // A rich message keeps its own markup; the plain text gives the key.
    Info info;
    // Only htmlMessage is filled in, so the key has to come from the text inside the markup.
    info.type = 1;
    info.htmlMessage = QStringLiteral("<p>Run <tt>ldd</tt> on <a href=\"file:///etc/passwd\">it</a></p>"
                                      "<p><iframe src=\"x\"></iframe></p>");
    handler.showErrorWithDetails(exception(), info);
    box = handler.dialog(QStringLiteral("Run ldd on it"));
    QVERIFY(box);
    // The link to a local file is no longer clickable; its address follows the link text in
    // parentheses.
    QCOMPARE(box->text(), QStringLiteral("<p>Run <tt>ldd</tt> on it (file:///etc/passwd)</p>"
                                         "<p>&lt;iframe src=\"x\"&gt;&lt;/iframe&gt;</p>"));
}

void TestGuiExceptionHandler::restartRules()
{
    // One wait of 2.6 s covers every case: the restart is specified as
    // 2000 ms after the first critical error, and the absent restarts can
    // only be told apart from late ones after that time.
    LaunchParams params;
    VSystem2 session(params);
    session.setStartupComplete(true);
    SampleTool debugger = SampleTool(QStringLiteral("fake"))
                              .acceptingNames(QStringList())
                              .withProduct(QStringLiteral("Fake Tool"), QStringLiteral("Fake"))
                              .withWork(QStringLiteral("fake"), QStringLiteral("faking"))
                              .asDebugger();
    MorvaneTool::setCurrent(&debugger);

    // Each case has a handler of its own, so each spy counts one case and no pending restart can
    // hide another.
    GuiExceptionHandler twice(true, nullptr);
    GuiExceptionHandler emptyMessage(true, nullptr);
    GuiExceptionHandler switchedOff(true, nullptr);
    GuiExceptionHandler ownSession(true, nullptr);
    GuiExceptionHandler manualLaunch(true, nullptr);
    GuiExceptionHandler warning(true, nullptr);
    QSignalSpy twiceSpy(&twice, &GuiExceptionHandler::restartSession);
    QSignalSpy emptySpy(&emptyMessage, &GuiExceptionHandler::restartSession);
    QSignalSpy offSpy(&switchedOff, &GuiExceptionHandler::restartSession);
    QSignalSpy ownSpy(&ownSession, &GuiExceptionHandler::restartSession);
    QSignalSpy manualSpy(&manualLaunch, &GuiExceptionHandler::restartSession);
    QSignalSpy warningSpy(&warning, &GuiExceptionHandler::restartSession);

    QElapsedTimer clock;
    clock.start();
    // The second critical error arrives while the restart is pending and must not add one. Both
    // reports share a key, so they also share a box.
    twice.showError(exception(QStringLiteral("0"), 0, QStringLiteral("backend")), record(1, QStringLiteral("Crashed")));
    twice.showError(exception(QStringLiteral("1"), 0, QStringLiteral("backend")), record(1, QStringLiteral("Crashed")));
    // An empty message opens no box but still asks for the restart.
    emptyMessage.showError(exception(QString(), 0, QStringLiteral("backend")), record(1, QString()));
    {
        // The variable is set just while the error is reported and is gone long before the 2 s are
        // over. That offSpy stays empty shows that the switch is read at the time of the report.
        ScopedEnv off("KYR_NO_RESTART_ON_CRITICAL_ERROR", "1");
        switchedOff.showError(exception(), record(1, QStringLiteral("Crashed")));
    }
    // The source decides here: the same type 1 from "debugger" shows its message but schedules no
    // restart.
    ownSession.showError(exception(QStringLiteral("0"), 0, QStringLiteral("debugger")), record(1, QStringLiteral("Own")));
    Exception manual = exception(QString(), 0, QStringLiteral("zozaz"));
    // A manual launch gets neither a box nor a restart.
    manual.setManualLaunch(true);
    manualLaunch.showError(manual, record(1, QStringLiteral("Start the job by hand")));
    warning.showError(exception(), record(2, QStringLiteral("Only a warning")));

    QVERIFY(!emptyMessage.dialog(QString()));
    // The switched-off restart still shows its message.
    QCOMPARE(allBoxes().size(), 4);
    QVERIFY(!manualLaunch.dialog(QStringLiteral("Start the job by hand")));

    QVERIFY(waitForSignals(twiceSpy, 1, 5000));
    // The bound lies 50 ms under the 2000 ms delay, so a timer that fires slightly early still
    // passes.
    QVERIFY(clock.elapsed() >= 1950);
    QVERIFY(waitForSignals(emptySpy, 1, 5000));
    // Waits 600 ms past the due time, so that a second restart from twice, or one from the four
    // silent handlers, would have been counted by now.
    QVERIFY(waitUntil([&] { return clock.elapsed() >= 2600; }, 5000));
    QCOMPARE(twiceSpy.size(), 1);
    QCOMPARE(emptySpy.size(), 1);
    QCOMPARE(offSpy.size(), 0);
    QCOMPARE(ownSpy.size(), 0);
    QCOMPARE(manualSpy.size(), 0);
    QCOMPARE(warningSpy.size(), 0);

    // After the restart ran, a new critical error schedules another.
    twice.delayedRestartSession();
    twice.restartSessionNow();
    QCOMPARE(twiceSpy.size(), 2);
}

// A report made from inside criticalError re-enters handleException(). The outer call alone opens
// and closes the active period, so listeners see one true and one false, not two pairs.
void TestGuiExceptionHandler::nestedReportsAreOneActivePeriod()
{
    GuiExceptionHandler handler(true, nullptr);
    QSignalSpy active(&handler, &GuiExceptionHandler::active);
    Exception inner(QStringLiteral("1054"), QStringList{QStringLiteral("inner")});
    bool nestedWhileHandling = false;
    bool reported = false;
    connect(&handler, &ExceptionHandler::criticalError, this, [&] {
        nestedWhileHandling = GuiExceptionHandler::isHandlingException();
        // The inner exception is critical as well and emits the signal again. Without this guard
        // the slot would report it without end.
        if (!reported) {
            reported = true;
            handler.handleException(&inner);
        }
    });
    // The reported flag is static and may still be set by an earlier test, so it is cleared before
    // its initial state is checked.
    handler.clear();
    QVERIFY(!GuiExceptionHandler::wasExceptionReported());
    Exception outer(QStringLiteral("1054"), QStringList{QStringLiteral("outer")});
    handler.handleException(&outer);
    QVERIFY(reported);
    QVERIFY(nestedWhileHandling);
    QVERIFY(!GuiExceptionHandler::isHandlingException());
    // The handling flag drops when the outer call returns, but the reported flag lasts until
    // clear().
    QVERIFY(GuiExceptionHandler::wasExceptionReported());
    QCOMPARE(active.size(), 2);
    QCOMPARE(active.at(0).at(0).toBool(), true);
    QCOMPARE(active.at(1).at(0).toBool(), false);
    handler.clear();
    QVERIFY(!GuiExceptionHandler::wasExceptionReported());
}

// The exit code turns to 1 only when nobody is attending and automatic quitting has not been
// disabled.
void TestGuiExceptionHandler::criticalExitCode_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QByteArray>("disableQuit");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("interactive") << true << QByteArray() << 0;
    QTest::newRow("unattended") << false << QByteArray() << 1;
    QTest::newRow("unattended, quit off") << false << QByteArray("1") << 0;
}

void TestGuiExceptionHandler::criticalExitCode()
{
    QFETCH(bool, interactive);
    QFETCH(QByteArray, disableQuit);
    QFETCH(int, exitCode);

    ArgParser::setInstance(new RunModeParser(interactive));
    ScopedEnv quit("MORVANE_OFFLINE_DISABLE_AUTOQUIT", disableQuit.isEmpty() ? nullptr : disableQuit.constData());
    GuiExceptionHandler handler(interactive, nullptr);
    QSignalSpy critical(&handler, &ExceptionHandler::criticalError);
    // 1054 is on the critical list whatever its catalogue shows.
    Exception e(QStringLiteral("1054, 9011"), QStringList{QStringLiteral("gone")});
    e.setProcesses(ProcessSet(QStringLiteral("0-3")));
    handler.handleException(&e);
    // Read directly after the call, with no event loop in between, so handleException() must set
    // the code before it returns.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), exitCode);
    // The exception lists two ids but is one report, so the signal comes once, carrying all its
    // ranks.
    QCOMPARE(critical.size(), 1);
    QCOMPARE(critical.at(0).at(0).value<ProcessRankSet>(), ProcessSet(QStringLiteral("0-3")));
}

// Follows an unattended report to the end: the box appears, answers itself with Ok, and its text
// and ranks reach the registered log.
void TestGuiExceptionHandler::boxAnswersItselfWhenUnattended()
{
    ArgParser::setInstance(new RunModeParser(false));
    RecordingLog log;
    OfflineSupport::instance()->registerLog(&log);

    GuiExceptionHandler handler(false, nullptr);
    handler.showError(exception(QStringLiteral("7")), record(2, QStringLiteral("Job is slow")));
    ParallelMessageBox *box = handler.dialog(QStringLiteral("Job is slow"));
    QVERIFY(box && box->isVisible());
    QVERIFY(waitUntil([&] { return !box->isVisible(); }, 5000));
    QCOMPARE(box->result(), int(QMessageBox::Ok));
    QCOMPARE(log.messages.size(), 1);
    QCOMPARE(log.messages.at(0).text(), QStringLiteral("Process 7: \n\nJob is slow"));
    QCOMPARE(log.messages.at(0).ranks(), ProcessSet(QStringLiteral("7")));

    // The log is a local object, so it has to be taken out while it still exists.
    OfflineSupport::instance()->removeLog(&log);
}

// clear() makes the handler forget its boxes without deleting them. A forgotten box can therefore
// be deleted after a new one has taken over the same key.
void TestGuiExceptionHandler::forgottenBoxDoesNotDropItsSuccessor()
{
    GuiExceptionHandler handler(true, nullptr);
    handler.showError(exception(), record(2, QStringLiteral("Same")));
    ParallelMessageBox *old = handler.dialog(QStringLiteral("Same"));
    QVERIFY(old);
    handler.clear();
    QVERIFY(!handler.dialog(QStringLiteral("Same")));

    handler.showError(exception(), record(2, QStringLiteral("Same")));
    ParallelMessageBox *current = handler.dialog(QStringLiteral("Same"));
    QVERIFY(current && current != old);
    // Both boxes carry the key "Same". Removing the entry by key alone would drop the new box
    // here, so the handler has to check which box is going away.
    delete old;
    QCOMPARE(handler.dialog(QStringLiteral("Same")), current);
    delete current;
    QVERIFY(!handler.dialog(QStringLiteral("Same")));
}

// With a session running, an active window comes first when the box's parent is chosen, and the
// handler's own parent is used when there is none.
void TestGuiExceptionHandler::boxParentDuringASession()
{
    LaunchParams params;
    VSystem2 session(params);
    session.setStartupComplete(true);
    // The first two cases rely on there being no active window, so a leftover one would void them.
    QVERIFY(!QApplication::activeWindow());

    // No active window: the handler's own parent, as it is (only an
    // active window is climbed from a dialog to the window holding it).
    QWidget top;
    // The dialog belongs to top, and both handlers below belong to one of the two. They are
    // deleted along with top at the end of the test.
    auto *dialog = new QDialog(&top);
    auto *handler = new GuiExceptionHandler(true, dialog);
    QCOMPARE(handler->parent(), static_cast<QObject *>(dialog));
    handler->showError(exception(), record(2, QStringLiteral("Where")));
    ParallelMessageBox *box = handler->dialog(QStringLiteral("Where"));
    QVERIFY(box);
    // The dialog itself, not top: the handler's own parent is used without climbing.
    QCOMPARE(box->parentWidget(), dialog);

    auto *plain = new GuiExceptionHandler(true, &top);
    plain->showError(exception(), record(2, QStringLiteral("Here")));
    QCOMPARE(plain->dialog(QStringLiteral("Here"))->parentWidget(), &top);

    // An active dialog: the window that holds it.
    QWidget window;
    auto *settings = new QDialog(&window);
    window.show();
    settings->show();
    QApplication::setActiveWindow(settings);
    // Whether a window can be activated depends on the platform plugin. The checks above have
    // already run, so just the last case is skipped.
    if (QApplication::activeWindow() != settings)
        QSKIP("this platform plugin does not activate windows");
    plain->showError(exception(), record(2, QStringLiteral("There")));
    // This handler's parent is top, yet the box goes to the window that holds the active dialog.
    QCOMPARE(plain->dialog(QStringLiteral("There"))->parentWidget(), &window);
}

CORVETH_TEST_MAIN(TestGuiExceptionHandler)
#include "tst_guiexceptionhandler.moc"
