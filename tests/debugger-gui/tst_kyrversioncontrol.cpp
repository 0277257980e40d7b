// The debugger's revision runs and the trace of changed lines at start-up:
// the main window over the scripted launch side, its version-control
// manager over the scripted version-control service, the variable lister
// a script of the test's installation.

#include "testmain.h"

#include "debuggerwindow.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "config/morvanetool.h"
#include "editor/plainscrivelwidget.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/guiservices.h"
#include "gui/offlinesupport.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "gui/vcs/kyrversioncontrolmanager.h"
#include "modalanswers.h"
#include "modelsession.h"
#include "offlinetesting.h"
#include "scriptedvcsservice.h"
#include "testsupport.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace KyrVersionControlFixture {

// A fixed moment in UTC keeps the records the same on whatever day and in whatever time zone the
// tests run. runRecord dates revision R at this moment and Q three days before it.
const QDateTime runNoon(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// The shell line is put in front here, so callers pass just the body. setPermissions replaces the
// whole permission set, so the owner can read, write and run the script while group and others get
// no access. False comes back if either the writing or the permission change fails.
bool writeScript(const QString &path, const QByteArray &script)
{
    return writeFile(path, "#!/bin/sh\n" + script)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Q the older revision, R the revision of the run, on the lines given
// (1-based) of a file of `lines` lines.
version_control::Info runRecord(int lines, const QList<int> &changed)
{
    // Each entry is an index into the revision list below: 0 for Q, 1 for R. Five lines with {2}
    // changed give 0, 1, 0, 0, 0. The line numbers must lie between 1 and `lines`, since they are
    // used as indexes without a check.
    QVector<int> perLine(lines, 0);
    for (int line : changed)
        perLine[line - 1] = 1;
    // Revisions and dates are parallel lists, so their order must match the indexes in perLine: Q
    // first, with the earlier date, then R.
    version_control::Info info =
        scriptedVcsInfo({QStringLiteral("Q"), QStringLiteral("R")}, {runNoon.addDays(-3), runNoon}, perLine);
    info.newestCommitMessage = QStringLiteral("R changes");
    info.secondNewestCommitMessage = QStringLiteral("Q");
    return info;
}

// Line i declares v followed by i, so linesOfText(2) is "int v1;" and "int v2;", both ended by a
// newline. The line count therefore agrees with a record made by runRecord for the same number.
QByteArray linesOfText(int lines)
{
    QByteArray text;
    for (int i = 1; i <= lines; ++i)
        text += "int v" + QByteArray::number(i) + ";\n";
    return text;
}

// What a test learns about a message box. The count stays 0 until a box has been answered; a
// Question used for a second box gets its title and text overwritten while the count goes on.
struct Question
{
    QString title;
    QString text;
    int count = 0;
};

// Answers the next message box with `answer`, noting what it showed.
void answerNextBox(Question &seen, QMessageBox::StandardButton answer)
{
    // `seen` is captured by reference, so the caller's Question has to live until the box has been
    // answered. The button is pressed last because the box's texts must be read while it is still
    // open.
    whenModal<QMessageBox>([&seen, answer](QMessageBox *box) {
        seen.title = box->windowTitle();
        seen.text = shownText(box->text(), box->textFormat());
        ++seen.count;
        pressButton(box, answer);
    });
}

// The order of the points is kept, not sorted, so a comparison with the result also checks the
// order in which the model lists them.
QList<int> linesOf(const QList<Breakpoint *> &points)
{
    QList<int> lines;
    for (const Breakpoint *point : points)
        lines << point->line();
    return lines;
}

// Runs git and blocks until it has ended. `output` is written on success alone and is trimmed, so
// the answer of rev-parse can be passed on as a revision without its newline.
bool runGitIn(const QString &dir, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("git"), arguments);
    // waitForFinished also returns false when the program could not be started, so a git that does
    // not start, one that takes too long and one that exits with an error end up in the same
    // branch.
    if (!process.waitForFinished(scaledTimeout(60000)) || process.exitCode() != 0) {
        qWarning("git %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

// Answers the message boxes that open next, one answer each in turn,
// noting the title of each.
void answerBoxesInTurn(QStringList *titles, QList<QMessageBox::StandardButton> answers)
{
    // The end of the recursion: once the answers are used up, no further box is waited for. An
    // empty list from the start means that nothing is answered at all.
    if (answers.isEmpty())
        return;
    const QMessageBox::StandardButton answer = answers.takeFirst();
    // The remaining answers are copied into the handler, since this call returns before the box
    // opens. `titles` is a plain pointer and must stay valid until the last box has been answered.
    whenModal<QMessageBox>([titles, answer, answers](QMessageBox *box) {
        titles->append(box->windowTitle());
        // The handler for the next box is set up before this button is pressed, because the press
        // lets the waiting code run on, possibly straight to its next box.
        answerBoxesInTurn(titles, answers);
        pressButton(box, answer);
    });
}

// A git working copy at `root`: main.c committed first, then a commit that
// changes lines 2 to 5 of each of f1.c ... f5.c, the current revision. The
// text filter `filter` stands between git and every .c file it blames (so a
// test can hold the gathering or make it fail); the checkout stays clean.
bool makeTracedGitWorkingCopy(const QString &root, const QString &filter)
{
    if (!QDir().mkpath(root) || !runGitIn(root, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral(".")}))
        return false;
    if (!writeFile(root + QStringLiteral("/main.c"), "int main(void) { return 0; }\n"))
        return false;
    for (int i = 1; i <= 5; ++i) {
        if (!writeFile(root + QStringLiteral("/f%1.c").arg(i), "int a;\nint b;\nint c;\nint d;\nint e;\nint f;\n"))
            return false;
    }
    if (!runGitIn(root, {QStringLiteral("add"), QStringLiteral("-A")})
        || !runGitIn(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("one")}))
        return false;
    for (int i = 1; i <= 5; ++i) {
        if (!writeFile(root + QStringLiteral("/f%1.c").arg(i),
                       "int a;\nint b = 1;\nint c = 1;\nint d = 1;\nint e = 1;\nint f;\n"))
            return false;
    }
    // The attribute and the filter setting are stored inside .git, not in the working tree, so git
    // status does not list them as changes. They come after both commits, so the filter has no
    // part in building the history. `commit -a` suffices because the files changed are already
    // tracked.
    return runGitIn(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("-m"),
                           QStringLiteral("two")})
        && writeFile(root + QStringLiteral("/.git/info/attributes"), "*.c diff=probe\n")
        && runGitIn(root, {QStringLiteral("config"), QStringLiteral("diff.probe.textconv"), filter});
}

} // namespace KyrVersionControlFixture

using namespace KyrVersionControlFixture;

// The tests share one pattern: the scripted state says which files a revision touched and which
// record a file has, a request goes to the manager, and the test waits for a signal before it
// looks at the breakpoint model. Window, session, directory and scripted state are made anew
// around each test function and data row; the home directory is shared by them all.
class TestKyrVersionControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void breakAtThisRevisionFromTheColumn();
    void traceVariablesAtThisRevision();
    void tracepointHitLimit_data();
    void tracepointHitLimit();
    void largeRunsAskFirst();
    void clearedCachesEndARun();
    void traceChangesOffline();
    void dirtyCheckoutFailsTheTrace();
    void gatheringFailureEndsTheTrace();
    void cancelledTraceKeepsTheSession_data();
    void cancelledTraceKeepsTheSession();
    void breakAtARevisionOfARealGitRepository();

private:
    QString makeFile(const QString &name, int lines, const QList<int> &changed);
    void runAndWait(int kind, int expectedSignal);
    void startTraceChanges(bool interactive);
    void useRealGit();
    bool prepareGitHome();

    // Made once in initTestCase and kept for the whole run, so a .gitconfig written there by one
    // test is still there for those that follow.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<ModelSession> m_session;
    // Both plain pointers are borrowed from the running window: init fetches them after the start,
    // and cleanup clears them once the window has been stopped.
    KyrMainGUI *m_gui = nullptr;
    KyrVersionControlManager *m_manager = nullptr;
    QString m_libexec;
};

// Runs once, ahead of the first init. The scripted launch side and the temporary home have to be
// in place before a window is started, which happens in init.
void TestKyrVersionControl::initTestCase()
{
    installScriptedLaunchSide();
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

// Order matters here: the scripted service, the installation directory, the configuration and the
// root are set up first, so that they are in place when the window starts. The manager can be
// fetched after that start, and the session follows last.
void TestKyrVersionControl::init()
{
    ScriptedVcsImpl::install();
    m_dir = std::make_unique<QTemporaryDir>();
    m_libexec = m_dir->filePath(QStringLiteral("inst/libexec"));
    QVERIFY(QDir().mkpath(m_libexec));
    ProductPaths::instance()->setInstallationDirectory(m_dir->filePath(QStringLiteral("inst")));
    m_config = DebuggerWindow::homeConfig(m_dir->path());
    ScriptedVcsImpl::state().root = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(ScriptedVcsImpl::state().root));
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui && m_gui->breakpointModel());
    m_manager = qobject_cast<KyrVersionControlManager *>(m_gui->versionControlManager());
    QVERIFY(m_manager);
    m_session = std::make_unique<ModelSession>(2, true);
    // The main window's reaction to a failed trace ends the test program.
    QObject::disconnect(m_manager, &KyrVersionControlManager::traceChangesFailed, m_gui, nullptr);
}

// The window goes first, while the session, the configuration and the directory it may still use
// exist. The scripted state is reset at the end, so that a held answer or a changed root does not
// reach the next test.
void TestKyrVersionControl::cleanup()
{
    DebuggerWindow::stop();
    m_session.reset();
    m_gui = nullptr;
    m_manager = nullptr;
    m_config.reset();
    m_dir.reset();
    ScriptedVcsImpl::reset();
}

// Writes the file below the current scripted root and files its record under the same path, which
// is the key by which the record is looked up. A test that wants another root must set it before
// the call. makeFile("a.c", 10, {2, 3, 6}) gives ten lines, three of them by R.
QString TestKyrVersionControl::makeFile(const QString &name, int lines, const QList<int> &changed)
{
    const QString path = ScriptedVcsImpl::state().root + QLatin1Char('/') + name;
    writeFile(path, linesOfText(lines));
    ScriptedVcsImpl::state().infos.insert(path, runRecord(lines, changed));
    return path;
}

void TestKyrVersionControl::breakAtThisRevisionFromTheColumn()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString path = makeFile(QStringLiteral("a.c"), 10, {2, 3, 6});
    const QString notes = state.root + QStringLiteral("/notes.txt");
    QVERIFY(writeFile(notes, "R\n"));
    // notes.txt belongs to the revision too but has no record in the scripted state. The run must
    // pass over it instead of failing on it.
    state.filesForRevision = QStringList{path, notes};
    m_gui->jumpTo(path, 1, 0, false);
    auto *editor = qobject_cast<KyrCodeEditor *>(m_gui->editorManager()->editorForPath(path));
    QVERIFY(editor);
    // Switching the action on brings up the annotation column. The delegate turns up some time
    // later, so the test polls for it before it asks for a context menu there.
    m_manager->infoAction()->setChecked(true);
    Scrivel::BaseScrivelWidget *text = editor->textWidget();
    QTRY_VERIFY(text->lineAnnotationDelegate(1));

    QMenu menu;
    // The request is emitted by hand with a menu of the test's own, which the receivers fill
    // before emit returns. The menu is never shown, so nothing blocks.
    emit text->annotationContextMenuRequested(1, 2, text->annotationIndex(1, 2), &menu);
    QStringList entries;
    for (QAction *action : menu.actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries, (QStringList{QStringLiteral("Copy commit message"), QStringLiteral("-"),
                                   QStringLiteral("Break at this revision"),
                                   QStringLiteral("Trace variables at this revision")}));
    QSignalSpy finished(m_manager, &KyrVersionControlManager::addPointsFinished);
    // The separator counts as an action as well, so index 2 is "Break at this revision".
    menu.actions().at(2)->trigger();
    QVERIFY(waitForSignals(finished));
    QCOMPARE(m_manager->kind(), int(KyrVersionControlManager::BreakpointKind));
    QVERIFY(!m_manager->isRunning());
    // Type 0 selects the breakpoints; the tracepoint tests ask for type 2.
    const QList<Breakpoint *> points = m_gui->breakpointModel()->breakpointsOfType(0);
    QCOMPARE(linesOf(points), (QList<int>{2, 6}));
    for (const Breakpoint *point : points)
        QCOMPARE(point->fileName(), path);
    // The record was there already: nothing gathered again.
    QCOMPARE(state.gatherInfoCalls.size(), 1);

    // Only a text file changed: nothing to add, at once.
    state.filesForRevision = QStringList{notes};
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    // Compared without waiting, which checks that the signal came from within the call. The spy
    // still holds the first run's signal, so 2 means one more.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(m_gui->breakpointModel()->breakpointsOfType(0).size(), 2);
}

void TestKyrVersionControl::traceVariablesAtThisRevision()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    // The example run (10, 13): line 10 uses a, 11 b and a, 12 nothing,
    // 13 c.
    QVERIFY(writeScript(m_libexec + QStringLiteral("/cpp_vargrabber"),
                        "cat >/dev/null\nprintf '10\\na\\n11\\nb\\n11\\na\\n13\\nc\\n'\n"));
    const QString path = makeFile(QStringLiteral("t.c"), 14, {10, 11, 12});
    state.filesForRevision = QStringList{path};
    QSignalSpy finished(m_manager, &KyrVersionControlManager::addPointsFinished);
    m_manager->addTracepointsForRevision(QStringLiteral("R"), state.root);
    QVERIFY(waitForSignals(finished));
    QCOMPARE(m_manager->kind(), int(KyrVersionControlManager::TracepointKind));
    const QList<Breakpoint *> points = m_gui->breakpointModel()->breakpointsOfType(2);
    QCOMPARE(linesOf(points), (QList<int>{10, 11, 12, 13}));
    const QList<QStringList> variables{QStringList{"a"}, QStringList{"b", "a"}, QStringList{"a", "b"}, QStringList{"a", "b"}};
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(points.at(i)->variables(), variables.at(i));
        QCOMPARE(points.at(i)->stopAfter(), 20);
    }
    // The lister's table is kept for the file.
    QVERIFY(m_manager->variablesPerLine()->value(path));
    QCOMPARE(m_manager->variablesPerLine()->value(path)->value(13), QStringList{QStringLiteral("c")});
}

// A null value stands for a variable that is not set and gives the default of 20. A negative
// number is raised to 0 instead of being taken as it is.
void TestKyrVersionControl::tracepointHitLimit_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("limit");
    QTest::newRow("unset") << QByteArray() << 20;
    QTest::newRow("5") << QByteArray("5") << 5;
    QTest::newRow("-3") << QByteArray("-3") << 0;
}

void TestKyrVersionControl::tracepointHitLimit()
{
    QFETCH(QByteArray, value);
    QFETCH(int, limit);
    // The null check keeps "not set" apart from "set to an empty text". The variable must have its
    // value before the points are made below, since their limit is taken from it.
    ScopedEnv kyr("KYR_VCS_TRACEPOINT_HIT_LIMIT", value.isNull() ? nullptr : value.constData());
    // The points are collected in this list and do not go into the window's model, so the test
    // owns them and deletes them at the end.
    QList<Breakpoint *> points;
    // A run over lines 2 and 3, the last lines of the file (the table's
    // entries 2 and 3), traces the line after them too.
    const QVector<QStringList> table{{}, {}, {QStringLiteral("x")}, {QStringLiteral("y")}};
    m_manager->addTracepointsForLineBlock(points, qMakePair(2, 4), QStringLiteral("/f.c"), table);
    QCOMPARE(linesOf(points), (QList<int>{2, 3, 4}));
    QCOMPARE(points.at(1)->variables(), (QStringList{QStringLiteral("y"), QStringLiteral("x")}));
    QCOMPARE(points.last()->variables(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    for (const Breakpoint *point : points)
        QCOMPARE(point->stopAfter(), limit);
    qDeleteAll(points);
}

void TestKyrVersionControl::largeRunsAskFirst()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    QSignalSpy finished(m_manager, &KyrVersionControlManager::addPointsFinished);
    QSignalSpy cancelled(m_manager, &KyrVersionControlManager::addPointsCancelled);
    QStringList files;
    // One changed line per file keeps the number of points at five or below, far from the limit
    // for the second question. Just the number of files decides here.
    for (int i = 1; i <= 5; ++i)
        files << makeFile(QStringLiteral("f%1.c").arg(i), 3, {2});
    // Four files: no question; five: the question, and No ends the run.
    state.filesForRevision = files.mid(0, 4);
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    QVERIFY(waitForSignals(finished));
    QCOMPARE(m_gui->breakpointModel()->breakpointsOfType(0).size(), 4);
    // The four breakpoints of the first run are removed, so that the check for an empty model
    // after the refusal speaks about the second run alone.
    m_gui->breakpointModel()->clear(false, true, 3);
    state.filesForRevision = files;
    Question seen;
    // The box opens inside the request below and blocks it until it is answered, so the answer has
    // to be arranged first. For the same reason the results can be checked right after the call,
    // without waiting.
    answerNextBox(seen, QMessageBox::No);
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    QCOMPARE(seen.title, QStringLiteral("Analysing 5 files"));
    QCOMPARE(seen.text, QStringLiteral("5 files will be analysed. This may take a long time.\nDo you want to continue?"));
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!m_manager->isRunning());
    QVERIFY(m_gui->breakpointModel()->breakpointsOfType(0).isEmpty());

    // Twenty new points ask again; nineteen do not.
    QList<int> every;
    for (int line = 2; line <= 40; line += 2)
        every << line;
    const QString twenty = makeFile(QStringLiteral("twenty.c"), 40, every);
    const QString nineteen = makeFile(QStringLiteral("nineteen.c"), 40, every.mid(0, 19));
    // A single file stays below the limit for files, so a question in this part can come from the
    // number of points alone.
    state.filesForRevision = QStringList{nineteen};
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(m_gui->breakpointModel()->breakpointsOfType(0).size(), 19);
    m_gui->breakpointModel()->clear(false, true, 3);
    state.filesForRevision = QStringList{twenty};
    answerNextBox(seen, QMessageBox::No);
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    // This question can be asked only after the file has been gathered and its runs counted, so
    // the cancellation is polled for, unlike the first one.
    QTRY_COMPARE(cancelled.count(), 2);
    QCOMPARE(seen.title, QStringLiteral("Adding 20 breakpoints"));
    QCOMPARE(seen.text, QStringLiteral("20 breakpoints will be added. This may take a long time and cannot be "
                                       "cancelled.\nDo you want to continue?"));
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    // Still the two runs that went through: a refused run reports its cancellation and does not
    // count as finished as well.
    QCOMPARE(finished.count(), 2);
}

void TestKyrVersionControl::clearedCachesEndARun()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString path = makeFile(QStringLiteral("held.c"), 5, {2});
    state.filesForRevision = QStringList{path};
    // With answers held back, the run stays in the middle of its gathering for as long as the test
    // needs to look at it.
    state.holdAnswers = true;
    QSignalSpy finished(m_manager, &KyrVersionControlManager::addPointsFinished);
    QSignalSpy cancelled(m_manager, &KyrVersionControlManager::addPointsCancelled);
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    QVERIFY(m_manager->isBusy());
    QCOMPARE(state.gatherInfoCalls, QStringList{path});
    // A second request while the first gathers is ignored.
    m_manager->addTracepointsForRevision(QStringLiteral("R"), state.root);
    // The kind would have changed to tracepoints had the second request been taken up.
    QCOMPARE(m_manager->kind(), int(KyrVersionControlManager::BreakpointKind));

    m_manager->clearCaches();
    QVERIFY(!m_manager->isBusy());
    QVERIFY(!m_manager->isRunning());
    // The held answer arrives after its run is gone. Once the pending events have been handled, it
    // must have produced neither a signal nor a breakpoint.
    state.releaseAnswers();
    ModelSession::settle();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(cancelled.count(), 0);
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());

    // The next run gathers anew and ends normally.
    state.holdAnswers = false;
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    QVERIFY(waitForSignals(finished));
    QCOMPARE(linesOf(m_gui->breakpointModel()->breakpointsOfType(0)), QList<int>{2});
}

// The run mode, the option and the scripted answer must be in place before the signal, which is
// what sets the trace off. The answer to "get main position" leads the trace to solver.c, and with
// it to the checkout to look at.
void TestKyrVersionControl::startTraceChanges(bool interactive)
{
    ArgParser::setInstance(new RunModeParser(interactive));
    m_config->setNeedsTraceChanges(true);
    m_session->far->answer(QStringLiteral("get main position"), QStringLiteral("main-position-solver.xml"));
    emit m_gui->sessionStartupComplete(m_session->system.get());
}

void TestKyrVersionControl::traceChangesOffline()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString solver = QStringLiteral(CORVETH_FIXTURES_DIR "/debugger-model/sources/solver.c");
    // The root has to be the directory of main's file, since the revision check recorded below is
    // compared with it.
    state.root = QFileInfo(solver).absolutePath();
    state.infos.insert(solver, runRecord(14, {11, 12}));
    state.filesForRevision = QStringList{solver};
    state.currentRevision = QStringLiteral("R");
    QVERIFY(writeScript(m_libexec + QStringLiteral("/cpp_vargrabber"),
                        "cat >/dev/null\nprintf '11\\nrank\\n12\\nrank\\n12\\nwork\\n'\n"));
    RecordingLog log;
    OfflineSupport::instance()->registerLog(&log);
    QSignalSpy done(m_manager, &KyrVersionControlManager::doneTraceChanges);
    QSignalSpy failed(m_manager, &KyrVersionControlManager::traceChangesFailed);
    startTraceChanges(false);
    QVERIFY(waitForSignals(done));
    // The log is a local object, so it is taken off the shared instance as soon as the trace is
    // done, before a failing check could leave the function with it still registered.
    OfflineSupport::instance()->removeLog(&log);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!m_config->needsTraceChanges());
    QVERIFY(!m_manager->isTracingChanges());
    QVERIFY(m_session->sentNames().contains(QStringLiteral("get main position")));
    QCOMPARE(state.revisionChecks.size(), 1);
    QCOMPARE(state.revisionChecks.first().first, QStringLiteral("R"));
    QCOMPARE(state.revisionChecks.first().second, state.root);
    bool logged = false;
    for (const LogMessage &message : log.messages)
        logged = logged || message.text() == QStringLiteral("Current revision: R");
    QVERIFY(logged);
    const QList<Breakpoint *> points = m_gui->breakpointModel()->breakpointsOfType(2);
    QCOMPARE(linesOf(points), (QList<int>{11, 12, 13}));
    QCOMPARE(points.at(1)->variables(), (QStringList{QStringLiteral("rank"), QStringLiteral("work")}));

    // Without the option the next start-up asks again and changes nothing.
    m_session->far->answer(QStringLiteral("get main position"), QStringLiteral("main-position-solver.xml"));
    // The trace has switched its own option off, so the second signal must not lead to another
    // revision check: the recorded list stays at one entry and the spy at one signal.
    emit m_gui->sessionStartupComplete(m_session->system.get());
    ModelSession::settle();
    QCOMPARE(state.revisionChecks.size(), 1);
    QCOMPARE(done.count(), 1);
}

void TestKyrVersionControl::dirtyCheckoutFailsTheTrace()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString solver = QStringLiteral(CORVETH_FIXTURES_DIR "/debugger-model/sources/solver.c");
    state.root = QFileInfo(solver).absolutePath();
    state.currentRevision = QStringLiteral("R");
    // No files or records are set up, because the trace has to stop at this check, before it
    // gathers anything.
    state.checkoutClean = false;
    QSignalSpy failed(m_manager, &KyrVersionControlManager::traceChangesFailed);
    Question seen;
    answerNextBox(seen, QMessageBox::Ok);
    // Interactive, so that the failure is also shown in a box. The answer for it was arranged in
    // the line before.
    startTraceChanges(true);
    QVERIFY(waitForSignals(failed));
    const QString text = QStringLiteral("Cannot add tracepoints at current revision. Please ensure that the checkout "
                                        "containing %1 has no uncommitted changes.")
                             .arg(solver);
    QCOMPARE(failed.first().first().toString(), text);
    // The box may appear after the signal that ended the wait, so its count is polled before its
    // text is compared.
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.text, text);
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY(!m_manager->isRunning());
}

void TestKyrVersionControl::gatheringFailureEndsTheTrace()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString solver = QStringLiteral(CORVETH_FIXTURES_DIR "/debugger-model/sources/solver.c");
    state.root = QFileInfo(solver).absolutePath();
    state.currentRevision = QStringLiteral("R");
    state.filesForRevision = QStringList{solver}; // no record: the annotation fails
    QSignalSpy done(m_manager, &KyrVersionControlManager::doneTraceChanges);
    QSignalSpy failed(m_manager, &KyrVersionControlManager::traceChangesFailed);
    // Offline, the warning box answers itself.
    startTraceChanges(false);
    QVERIFY(waitForSignals(failed));
    // The trailing space is part of the message, and the comparison is exact.
    QCOMPARE(failed.first().first().toString(), QStringLiteral("Version control information gathering failed. "));
    QVERIFY(!m_manager->isRunning());
    QVERIFY(!m_manager->isTracingChanges());

    // A later run does not pass for the trace.
    state.root = m_dir->filePath(QStringLiteral("work"));
    const QString path = makeFile(QStringLiteral("later.c"), 4, {1});
    state.filesForRevision = QStringList{path};
    QSignalSpy finished(m_manager, &KyrVersionControlManager::addPointsFinished);
    m_manager->addBreakpointsForRevision(QStringLiteral("R"), state.root);
    QVERIFY(waitForSignals(finished));
    ModelSession::settle();
    // The count is still the one failure from before, and the finished run is not reported as a
    // completed trace either: the failed trace left nothing behind that a later run could
    // complete.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(done.count(), 0);
}

// Takes the manager from the scripted service that init installed to the real ones. They are
// registered first, then the manager is led through a change of portal, leaving and entering, so
// that it picks them up.
void TestKyrVersionControl::useRealGit()
{
    registerGuiServices();
    m_manager->onPortalAboutToChange();
    m_manager->onPortalChanged(Portal::activePortal());
}

// Commits need a name and an address, and they are supplied here in the test's home. Together with
// GIT_CONFIG_NOSYSTEM, set by the callers, this keeps the settings of the machine out of the
// result.
bool TestKyrVersionControl::prepareGitHome()
{
    return writeFile(m_home->path() + QStringLiteral("/.gitconfig"),
                     "[user]\n\tname = Tester\n\temail = t@example.org\n[init]\n\tdefaultBranch = main\n");
}

void TestKyrVersionControl::cancelledTraceKeepsTheSession_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QStringList>("boxes");
    const QString files = QStringLiteral("Analysing 5 files");
    const QString points = QStringLiteral("Adding 25 tracepoints");
    const QString failed = QStringLiteral("{product}"); // the base's warning box
    // The boxes column lists the titles expected in order, and with them how many answers are
    // prepared. The unattended rows expect none.
    QTest::newRow("No to the files") << true << "no" << QStringList{files};
    QTest::newRow("No to the tracepoints") << true << "no-no" << QStringList{files, points};
    QTest::newRow("Cancel while gathering") << true << "cancel" << QStringList{files};
    QTest::newRow("gathering fails") << true << "fail" << QStringList{files, failed};
    QTest::newRow("gathering times out") << true << "timeout" << QStringList{files, failed};
    QTest::newRow("unattended, gathering fails") << false << "fail" << QStringList();
    QTest::newRow("unattended, gathering times out") << false << "timeout" << QStringList();
}

// A trace of changes that the user cancels, or whose gathering fails or
// times out, ends its run but not the session: no trace failure (which
// would end the session) and no tracepoints; the next run that finishes is
// the trace's end. Offline nobody could start that run, so there a failed
// or timed-out gathering ends the trace. Over a real git working copy,
// whose blame goes through a text filter the test holds or fails.
void TestKyrVersionControl::cancelledTraceKeepsTheSession()
{
    QFETCH(bool, interactive);
    QFETCH(QString, road);
    QFETCH(QStringList, boxes);
    // The data function uses a placeholder for the product name; it is replaced here, before the
    // titles are used for the answers and the comparison.
    boxes.replaceInStrings(QStringLiteral("{product}"), MorvaneTool::currentProductName());
    if (findProgram(QStringLiteral("git")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("git is needed");
    ScopedEnv noSystemConfig("GIT_CONFIG_NOSYSTEM", "1");
    QVERIFY(prepareGitHome());
    const QString filterDir = m_dir->filePath(QStringLiteral("filter"));
    QVERIFY(QDir().mkpath(filterDir));
    // The filter looks for marker files in its own directory. "fail" is tested first and makes it
    // exit with 3; without "release" it writes "held" and blocks on the pipe; otherwise it passes
    // the file through unchanged.
    const QString filter = filterDir + QStringLiteral("/textconv");
    // The filter opens the pipe before it says it is held: opened after the
    // test had let go (closed the pipe's last writer), its open would wait
    // for a writer for ever.
    QVERIFY(writeScript(filter, "d=$(dirname \"$0\")\n"
                                "[ -e \"$d/fail\" ] && exit 3\n"
                                "if [ ! -e \"$d/release\" ]; then { : >\"$d/held\"; cat >/dev/null; } <\"$d/fifo\"; fi\n"
                                "exec cat \"$1\"\n"));
    const QString fifo = filterDir + QStringLiteral("/fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Held open for writing, the pipe keeps the filter's read waiting until
    // the test closes it; opening it does not wait for the reader, nor the
    // filter's open for the test.
    const int holdFd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(holdFd >= 0);
    bool held = true;
    // The marker is written before the pipe is closed, so a filter started from then on skips the
    // pipe altogether, while one already waiting reads the end of the input and goes on. `held`
    // allows repeated calls, as the descriptor is closed just once.
    auto release = [&] {
        writeFile(filterDir + QStringLiteral("/release"), "");
        if (held)
            ::close(holdFd);
        held = false;
    };
    // A failed check returns from the function at once. The guard lets the filter go on that way
    // out too, so no git process stays blocked on the pipe.
    const auto releaseAtEnd = qScopeGuard(release);
    const bool holds = road == QLatin1String("cancel") || road == QLatin1String("timeout");
    // The other roads let go before the repository exists, so their filter does not block. For
    // "fail" the marker written next still wins, because the script tests it ahead of "release".
    if (!holds)
        release();
    if (road == QLatin1String("fail"))
        QVERIFY(writeFile(filterDir + QStringLiteral("/fail"), ""));

    // The canonical form resolves symbolic links in the temporary path, so that the names built
    // here agree with those git reports.
    const QString root = QDir(m_dir->path()).canonicalPath() + QStringLiteral("/traced");
    QVERIFY(makeTracedGitWorkingCopy(root, filter));
    QString revision;
    QVERIFY(runGitIn(root, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, &revision));
    // The lister gives the same answer for whichever file it is asked about: line n uses vn, for
    // the six lines the files have.
    QVERIFY(writeScript(m_libexec + QStringLiteral("/cpp_vargrabber"),
                        "cat >/dev/null\nprintf '1\\nv1\\n2\\nv2\\n3\\nv3\\n4\\nv4\\n5\\nv5\\n6\\nv6\\n'\n"));
    useRealGit();
    const QString mainFile = root + QStringLiteral("/main.c");
    ScriptedLSystem2Impl *far = m_session->far;
    // The answer is built when the command is sent, because it has to repeat that command's uid
    // and nodes and name a file whose path differs from run to run. Nodes and file are filled in
    // by one arg call, so a percent sign in one is not taken for a place marker of the other.
    far->onSent = [far, mainFile](const SentText &sent) {
        if (sent.name == QLatin1String("get main position"))
            far->playText(QStringLiteral("<response name=\"position\" command=\"get main position\" uid=\"%1\" "
                                         "nodes=\"%2\" address=\"0x40120\" file=\"%3\" line=\"1\" is_function=\"1\" "
                                         "function=\"main\" object=\"\"/>")
                              .arg(sent.uid)
                              .arg(sent.nodes, mainFile.toHtmlEscaped()));
    };

    QSignalSpy done(m_manager, &KyrVersionControlManager::doneTraceChanges);
    QSignalSpy failed(m_manager, &KyrVersionControlManager::traceChangesFailed);
    QSignalSpy cancelled(m_manager, &KyrVersionControlManager::addPointsCancelled);
    QSignalSpy gatherFailed(m_manager, &version_control::Manager::gatherFailed);
    QStringList titles;
    QList<QMessageBox::StandardButton> answers;
    // "no" refuses the first box, "no-no" accepts the files and refuses the tracepoints, and the
    // remaining roads say Yes throughout. With no boxes expected the list stays empty and nothing
    // is answered.
    for (int i = 0; i < boxes.size(); ++i)
        answers << (road == QLatin1String("no") || (road == QLatin1String("no-no") && i == 1) ? QMessageBox::No
                                                                                           : QMessageBox::Yes);
    answerBoxesInTurn(&titles, answers);
    ArgParser::setInstance(new RunModeParser(interactive));
    m_config->setNeedsTraceChanges(true);
    emit m_gui->sessionStartupComplete(m_session->system.get());

    if (holds) {
        // The marker shows that blame has reached the filter and is waiting in it, so the cancel
        // or the time-out strikes in the middle of the gathering and not before it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(filterDir + QStringLiteral("/held")), scaledTimeout(60000));
        QVERIFY(m_manager->isBusy());
        if (road == QLatin1String("cancel")) {
            auto *button = m_manager->progressDialog()->findChild<QPushButton *>();
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            // What the gathering job's time-out calls.
            m_manager->onGatherTimeout();
        }
        // Let go after the run has been ended, so the blocked filter can come to its own end and
        // the later run below is not held.
        release();
    }
    // Unattended, the trace itself must end with a failure, and the message tells a failed
    // gathering from one that timed out. There is no second run to wait for, so the row ends here.
    if (!interactive) {
        QVERIFY(waitForSignals(failed, 1, scaledTimeout(60000)));
        QCOMPARE(failed.first().first().toString(),
                 road == QLatin1String("fail") ? QStringLiteral("Version control information gathering failed. ")
                                               : QStringLiteral("Version control information gathering timed out."));
        QTRY_VERIFY(!m_manager->isRunning());
        QVERIFY(!m_manager->isTracingChanges());
        QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
        return;
    }
    // A failed or timed-out gathering is announced by gatherFailed, while a refusal or the Cancel
    // button leads to addPointsCancelled. Waiting for the wrong one would run into the time limit.
    if (road == QLatin1String("fail") || road == QLatin1String("timeout"))
        QVERIFY(waitForSignals(gatherFailed, 1, scaledTimeout(60000)));
    else
        QVERIFY(waitForSignals(cancelled, 1, scaledTimeout(60000)));
    QTRY_VERIFY(!m_manager->isRunning());
    QTRY_COMPARE(titles, boxes);
    ModelSession::settle();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(done.count(), 0);
    // The trace is still pending although its run has ended: neither done nor failed has been
    // emitted, and the next finished run can complete it.
    QVERIFY(m_manager->isTracingChanges());
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());

    // The next run that finishes reports as the trace's end.
    QFile::remove(filterDir + QStringLiteral("/fail"));
    titles.clear();
    answerBoxesInTurn(&titles, {QMessageBox::Yes, QMessageBox::Yes});
    // An ordinary request for tracepoints, not another start-up. That doneTraceChanges follows
    // shows that the pending trace took this run as its own.
    m_manager->addTracepointsForRevision(revision, root);
    QVERIFY(waitForSignals(done, 1, scaledTimeout(60000)));
    QCOMPARE(titles, (QStringList{QStringLiteral("Analysing 5 files"), QStringLiteral("Adding 25 tracepoints")}));
    QCOMPARE(failed.count(), 0);
    QVERIFY(!m_manager->isTracingChanges());
    QCOMPARE(m_gui->breakpointModel()->breakpointsOfType(2).size(), 25);
}

void TestKyrVersionControl::breakAtARevisionOfARealGitRepository()
{
    if (findProgram(QStringLiteral("git")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("git is needed");
    ScopedEnv noSystemConfig("GIT_CONFIG_NOSYSTEM", "1");
    QVERIFY(prepareGitHome());
    const QString root = m_dir->filePath(QStringLiteral("git"));
    QVERIFY(QDir().mkpath(root));
    QVERIFY(runGitIn(root, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral(".")}));
    // Built from the canonical directory because the breakpoint's file name is compared with it at
    // the end, and the temporary path may contain symbolic links.
    const QString source = QFileInfo(root).canonicalFilePath() + QStringLiteral("/solver.c");
    QVERIFY(writeFile(source, "int a;\nint b;\nint c;\nint d;\nint e;\n"));
    QVERIFY(runGitIn(root, {QStringLiteral("add"), QStringLiteral("-A")}));
    QVERIFY(runGitIn(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("one")}));
    QVERIFY(writeFile(source, "int a;\nint b = 1;\nint c;\nint d = 1;\nint e;\n"));
    QVERIFY(writeFile(root + QStringLiteral("/notes.txt"), "changed\n"));
    QVERIFY(runGitIn(root, {QStringLiteral("add"), QStringLiteral("-A")}));
    QVERIFY(runGitIn(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("two")}));
    QString revision;
    QVERIFY(runGitIn(root, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, &revision));

    // The real Git service, on a new registry of the manager.
    useRealGit();
    QSignalSpy finished(m_manager, &KyrVersionControlManager::addPointsFinished);
    m_manager->addBreakpointsForRevision(revision, QFileInfo(root).canonicalFilePath());
    // Real git processes do the work here, so the wait gets a longer limit than in the scripted
    // tests.
    QVERIFY(waitForSignals(finished, 1, scaledTimeout(60000)));
    const QList<Breakpoint *> points = m_gui->breakpointModel()->breakpointsOfType(0);
    QCOMPARE(linesOf(points), (QList<int>{2, 4}));
    QCOMPARE(points.first()->fileName(), source);
}

CORVETH_TEST_MAIN(TestKyrVersionControl)
#include "tst_kyrversioncontrol.moc"
