// The debugger main window and its source views together: the editors it
// makes when a file is shown or a definition is jumped to, what the views
// ask of it, the breakpoint scope words and focus test it installs, the
// helper programs and static check an opened file runs, and vi mode.

#include "debuggerwindow.h"
#include "modelsession.h"
#include "../sourceviews/sourceviewtesting.h"

#include "app/services.h"
#include "common/productpaths.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/jumptoaction.h"
#include "debugger/gui/variables/identifiersubmenu.h"
#include "debugger/model/vprocessgroup.h"
#include "editor/fakevimhandler.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "gui/sourceviews/kyrsourceviewhost.h"
#include "protocol/replies/positionresponse.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace KyrSourceViewsFixture {

const QByteArray outOfBounds = "int main(void)\n"
                               "{\n"
                               "    int a[10];\n"
                               "    a[10] = 0;\n"
                               "    return a[0];\n"
                               "}\n";

// The script text comes without its interpreter line, which is put in front here. The result is
// false if the file can't be written or its permissions can't be set, so callers wrap the call in
// QVERIFY.
bool writeHelper(const QString &path, const QByteArray &script)
{
    return TestSupport::writeFile(path, "#!/bin/sh\n" + script) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace KyrSourceViewsFixture

using namespace TestSupport;
using namespace KyrSourceViewsFixture;

// Qt Test runs init() and cleanup() around each test function, and around each row of a
// data-driven one, so the eleven rows of breakpointFocusTest get eleven windows and sessions. The
// temporary home is made once and shared by them.
class TestKyrSourceViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shownFilesAreDebuggerSourceViews();
    void jumpToDefinitionOpensTheFileAtTheLine();
    void identifierSubmenuRelaysToTheView();
    void breakpointFocusTest_data();
    void breakpointFocusTest();
    void scopeTextUsesTheSessionWords();
    void helpersAndStaticCheckOnOpenAndSave();
    void staticCheckNotesFollowTheirLine();
    void disabledStaticChecksRunOnlyTheHelpers();
    void viModeSwitchesTheHandlers();

private:
    // Opens the file through the main window, as a jump would, and hands back its editor. The
    // result is null when the editor found is not a KyrCodeEditor, so callers check it before use.
    KyrCodeEditor *show(const QString &path, int line = 1);

    std::unique_ptr<TemporaryHome> m_home;
    // Some tests reset this early to see how the window behaves without a session. The reset in
    // cleanup() then does nothing.
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not owned: DebuggerWindow::start() supplies it and DebuggerWindow::stop() ends its use,
    // after which cleanup() sets it to null.
    KyrMainGUI *m_gui = nullptr;
};

void TestKyrSourceViews::initTestCase()
{
    // The home has to exist first, because prepare() is given its path.
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestKyrSourceViews::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // An installation without helper programs unless a test adds them.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("inst")));
    // Set before the window starts, so that the window does not come up with the directory of the
    // previous test, which cleanup() has removed.
    ProductPaths::instance()->setInstallationDirectory(m_dir->filePath(QStringLiteral("inst")));
    m_gui = DebuggerWindow::start();
    // The tests use these three pointers without checking them again. A failure in init() keeps
    // the test function from running.
    QVERIFY(m_gui && m_gui->editorManager() && m_gui->breakpointModel());
    // Four processes, ranks 0 to 3. The breakpoint scope rows count on this number.
    m_session = std::make_unique<ModelSession>(4, true);
    Morphable::setFocusMode(Morphable::GroupFocus);
}

void TestKyrSourceViews::cleanup()
{
    // The focus mode is static and outlives the window. Qt Test calls cleanup() after a failed
    // test too, so a mode set by one test does not reach the next.
    Morphable::setFocusMode(Morphable::GroupFocus);
    // The window goes first, while the session and the opened files still exist; the directory
    // holding those files is removed last.
    DebuggerWindow::stop();
    m_session.reset();
    m_gui = nullptr;
    m_dir.reset();
}

KyrCodeEditor *TestKyrSourceViews::show(const QString &path, int line)
{
    m_gui->jumpTo(path, line, 0, false);
    return qobject_cast<KyrCodeEditor *>(m_gui->editorManager()->editorForPath(path));
}

void TestKyrSourceViews::shownFilesAreDebuggerSourceViews()
{
    const QString path = m_dir->filePath(QStringLiteral("main.c"));
    QVERIFY(writeFile(path, outOfBounds));
    KyrCodeEditor *editor = show(path, 4);
    QVERIFY(editor);
    QCOMPARE(editor->getLine(), 4);
    QVERIFY(editor->isSource());
    // The editor must be listed exactly once; a count of 2 would mean that it was registered
    // twice.
    QCOMPARE(m_gui->editorManager()->openEditors().count(editor), 1);

    // The view reaches the main window's services through its owner.
    KyrSourceViewHost *host = m_gui;
    QVERIFY(!host->processesTerm(true, true).isEmpty());
    QVERIFY(!host->threadsTerm(false, false).isEmpty());

    // The view's requests are carried out by the main window, and the new
    // breakpoint comes back as a margin mark.
    emit editor->requestBreakpoint(4, path);
    // The request is answered through the event loop, so the model and the margin are read after
    // things have settled.
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().first()->fileName(), path);
    QVERIFY(editor->breakpointMarkAt(4));
    // The id is taken from the model while the breakpoint is still there, and the view again does
    // the asking, not the model.
    emit editor->deleteBreakpoint(m_gui->breakpointModel()->breakpoints().first()->id());
    ModelSession::settle();
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY(!editor->breakpointMarkAt(4));

    // Showing the file again reuses the view; a second view of the file
    // shares its per-line variables.
    QCOMPARE(show(path, 2), editor);
    std::unique_ptr<CodeEditor> copy(editor->clone(nullptr));
    // This compares the addresses of the two tables, not their contents. Two null pointers would
    // also be equal, hence the check for null on the next line.
    QCOMPARE(static_cast<KyrCodeEditor *>(copy.get())->variablesPerLine(), editor->variablesPerLine());
    QVERIFY(editor->variablesPerLine());
}

void TestKyrSourceViews::jumpToDefinitionOpensTheFileAtTheLine()
{
    const QString defs = m_dir->filePath(QStringLiteral("defs.c"));
    const QString solver = m_dir->filePath(QStringLiteral("solver.c"));
    QVERIFY(writeFile(defs, "int a;\nint b;\nint c;\nint d;\nint e;\nint f;\nint g;\nint solve(void);\n"));
    QVERIFY(writeFile(solver, QByteArray("\n").repeated(40) + "int solve(void) { return 0; }\n"));
    m_gui->projectFilesIndex()->addPathMapping(defs, defs);
    m_gui->projectFilesIndex()->addTags(defs, {IndexEntry(QStringLiteral("solve"), QStringLiteral("solve()"), 8,
                                                          IndexEntry::Function)});

    // The debugger names the place: that file and line, even though the
    // index knows another definition.
    JumpToAction fromDebugger(QStringLiteral("solve"), m_gui);
    PositionResponse answer(solver, 41, QStringLiteral("solve"));
    // The answer is handed over directly, with no request behind it, so the test decides what the
    // debugger says.
    fromDebugger.handleResponse(nullptr, &answer);
    CodeEditor *active = m_gui->editorManager()->getActiveEditor();
    QVERIFY(active);
    QCOMPARE(active->getDebugPath(), solver);
    QCOMPARE(active->getLine(), 41);

    // The debugger gives no line: the index's definition is shown.
    JumpToAction fromIndex(QStringLiteral("solve"), m_gui);
    PositionResponse noLine(QString(), 0, QStringLiteral("solve"));
    fromIndex.handleResponse(nullptr, &noLine);
    active = m_gui->editorManager()->getActiveEditor();
    QCOMPARE(active->getDebugPath(), defs);
    QCOMPARE(active->getLine(), 8);

    // Without a paused process the main window asks the index itself.
    m_session.reset();
    // The index's file is still the active one from the step before. Bringing the other file to
    // the front first means the checks below can't pass on that leftover state.
    show(solver, 1);
    m_gui->jumpToIdentifier(QStringLiteral("solve"));
    active = m_gui->editorManager()->getActiveEditor();
    QCOMPARE(active->getDebugPath(), defs);
    QCOMPARE(active->getLine(), 8);
}

void TestKyrSourceViews::identifierSubmenuRelaysToTheView()
{
    const QString path = m_dir->filePath(QStringLiteral("main.c"));
    QVERIFY(writeFile(path, outOfBounds));
    KyrCodeEditor *editor = show(path);
    QVERIFY(editor);
    QMenu menu;
    // Inside "a[10]" on line 4.
    const int position = editor->textWidget()->document()->findBlockByNumber(3).position() + 4;
    QVERIFY(QMetaObject::invokeMethod(editor, "contextMenuRequested", Q_ARG(int, 4), Q_ARG(int, position),
                                      Q_ARG(QMenu *, &menu)));
    auto *submenu = menu.findChild<IdentifierSubmenu *>();
    QVERIFY(submenu);
    QCOMPARE(submenu->title(), QStringLiteral("a"));
    // The menu never appears on screen, so the signal that comes before showing is raised by hand
    // before the entries are read.
    QMetaObject::invokeMethod(submenu, "aboutToShow");

    // Both spies are connected before an entry is triggered, since a spy does not see earlier
    // signals.
    QSignalSpy evaluate(editor, &KyrCodeEditor::addToEvaluate);
    QSignalSpy find(editor, &CodeEditor::requestFindInFiles);
    for (QAction *entry : submenu->actions()) {
        // The texts are compared with their "&" shortcut marks. An entry that is renamed is not
        // triggered, and its count below stays 0.
        if (entry->text() == QLatin1String("Add to &Evaluations") || entry->text() == QLatin1String("&Find In Files..."))
            entry->trigger();
    }
    QCOMPARE(evaluate.count(), 1);
    QCOMPARE(evaluate.first().at(0).toString(), QStringLiteral("a"));
    QCOMPARE(find.count(), 1);
}

void TestKyrSourceViews::breakpointFocusTest_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("applies");
    // The current group is "All" (ranks 0-3) with process 0 current;
    // "Upper" holds ranks 2 and 3.
    QTest::newRow("group focus, its group") << 0 << "All" << true;
    // Process 0 is not in "Upper", but under group focus it is enough that ranks 2 and 3 belong to
    // both groups.
    QTest::newRow("group focus, a group sharing processes") << 0 << "Upper" << true;
    QTest::newRow("group focus, a process of the group") << 0 << "process 2" << true;
    QTest::newRow("process focus, a group with the process") << 1 << "All" << true;
    // The same scope as in the second row fails here: under process focus the current process 0
    // itself must be in the group, and sharing other ranks does not help.
    QTest::newRow("process focus, a group without it") << 1 << "Upper" << false;
    QTest::newRow("process focus, the process") << 1 << "process 0" << true;
    QTest::newRow("process focus, another process") << 1 << "process 1" << false;
    QTest::newRow("thread focus, the process") << 2 << "process 0" << true;
    // "current" and "other" are placeholders. The thread number is known once the threads have
    // been received, so the test puts it in later.
    QTest::newRow("thread focus, the current thread") << 2 << "thread 0.current" << true;
    QTest::newRow("thread focus, another thread") << 2 << "thread 0.other" << false;
    // The thread number matches but the rank does not, which shows that both parts of the scope
    // count.
    QTest::newRow("thread focus, a thread of another process") << 2 << "thread 1.current" << false;
}

void TestKyrSourceViews::breakpointFocusTest()
{
    QFETCH(int, focus);
    QFETCH(QString, scope);
    QFETCH(bool, applies);
    // The group is made before the scope is parsed, because some rows name it.
    auto *upper = new VProcessGroup(QStringLiteral("Upper"), QColor());
    upper->addProcesses(ProcessRankSet(QStringLiteral("2-3")));
    VProcess *current = VProcessGroup::current()->currentProcess();
    QVERIFY(current);
    SourceViewTesting::receiveThreads(current, QStringLiteral("threads-lines.xml"));
    const int thread = current->currentThreadId();
    QVERIFY(thread >= 0);
    // If the current thread were 1, "thread 0.current" would become "thread 0.1" and "thread
    // 0.other" would become "thread 0.8". The group names contain neither word and stay as they
    // are.
    scope.replace(QLatin1String("current"), QString::number(thread))
        .replace(QLatin1String("other"), QString::number(thread + 7));

    Breakpoint breakpoint;
    QVERIFY(breakpoint.parseScope(scope));
    Morphable::setFocusMode(focus);
    QCOMPARE(breakpoint.appliesToFocus(), applies);

    // Without a session nothing applies.
    m_session.reset();
    // The breakpoint is the one used above, so rows that applied a moment ago must now fail.
    QVERIFY(!breakpoint.appliesToFocus());
}

void TestKyrSourceViews::scopeTextUsesTheSessionWords()
{
    Breakpoint breakpoint;
    QVERIFY(breakpoint.parseScope(QStringLiteral("thread 1.2")));
    // The word is asked of the window instead of being written out, so the test holds whatever
    // term the session uses. With "Rank thread", for example, the text shown would be "Rank thread
    // 1.2".
    const QString word = m_gui->threadsTerm(false, false);
    QCOMPARE(breakpoint.scopeText(true), QStringLiteral("%1 1.2").arg(word));
    // The stored form never changes with the words.
    QCOMPARE(breakpoint.scopeText(false), QStringLiteral("thread 1.2"));
    // The same breakpoint is parsed again, so this also shows that a new scope replaces the old
    // one.
    QVERIFY(breakpoint.parseScope(QStringLiteral("process 3")));
    QCOMPARE(breakpoint.scopeText(true), QStringLiteral("%1 3").arg(m_gui->processesTerm(false, false)));
}

void TestKyrSourceViews::helpersAndStaticCheckOnOpenAndSave()
{
    const QString cppcheck = QStandardPaths::findExecutable(QStringLiteral("cppcheck"));
    if (cppcheck.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("cppcheck is not installed");
    const QString libexec = m_dir->filePath(QStringLiteral("inst/libexec"));
    QVERIFY(QDir().mkpath(libexec));
    QVERIFY(writeHelper(libexec + QStringLiteral("/cpp_vargrabber"), "cat >/dev/null\nprintf '3\\na\\n4\\na\\n'\n"));
    QVERIFY(writeHelper(libexec + QStringLiteral("/cpp_cf"), "cat >/dev/null\necho 4,3,3\n"));
    QVERIFY(QFile::link(cppcheck, libexec + QStringLiteral("/cppcheck")));
    // Both configuration files lie in the temporary directory, and the setting is made before the
    // file is opened, since opening starts the check.
    KyrConfig config(m_dir->filePath(QStringLiteral("system.config")), m_dir->filePath(QStringLiteral("user.config")));
    config.editorConfig()->setLintEnabled(true);

    const QString path = m_dir->filePath(QStringLiteral("bounds.c"));
    QVERIFY(writeFile(path, outOfBounds));
    m_gui->jumpTo(path, 1, 0, false);
    auto *editor = qobject_cast<KyrCodeEditor *>(m_gui->editorManager()->editorForPath(path));
    QVERIFY(editor);
    QSignalSpy checked(editor->staticChecker(), &StaticCodeChecker::warningsFound);

    // The helpers ran while the file opened.
    QCOMPARE(editor->variablesPerLine()->value(4), QStringList{QStringLiteral("a")});
    QCOMPARE(editor->controlFlowPerLine().value(4), QList<int>{3});
    QCOMPARE(editor->variablesOnLines(true, 4), QStringList{QStringLiteral("a")});
    QCOMPARE(editor->staticCheckerName(), QStringLiteral("cppcheck"));

    const auto outOfBoundsNoted = [editor]() {
        for (const QString &note : editor->lineNotes().values(4))
            if (note.contains(QLatin1String("a[10]")))
                return true;
        return false;
    };
    // wait() returns at the first signal after it is called, or false after 60 seconds, so the
    // long limit costs time only on failure.
    QVERIFY(checked.wait(60000));
    QVERIFY2(outOfBoundsNoted(), qPrintable(QStringList(editor->lineNotes().values()).join(QLatin1Char('|'))));

    // An edit drops the warnings; the saved text is checked again.
    editor->textWidget()->document()->setModified(true);
    QVERIFY(editor->lineNotes().isEmpty());
    // Clearing the modified flag stands in for saving. The text has not changed, so the same note
    // is expected again.
    editor->textWidget()->document()->setModified(false);
    QVERIFY(checked.wait(60000));
    QVERIFY(outOfBoundsNoted());
}

// The check of a saved file ends while the user types on: its note marks
// the line it names, which lines typed above it move down; the marks made
// again at a change of focus list the note on that line once, and nowhere
// else.
void TestKyrSourceViews::staticCheckNotesFollowTheirLine()
{
    const QString cppcheck = QStandardPaths::findExecutable(QStringLiteral("cppcheck"));
    if (cppcheck.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("cppcheck is not installed");
    const QString libexec = m_dir->filePath(QStringLiteral("inst/libexec"));
    QVERIFY(QDir().mkpath(libexec));
    QVERIFY(QFile::link(cppcheck, libexec + QStringLiteral("/cppcheck")));
    KyrConfig config(m_dir->filePath(QStringLiteral("system.config")), m_dir->filePath(QStringLiteral("user.config")));
    config.editorConfig()->setLintEnabled(true);

    const QString path = m_dir->filePath(QStringLiteral("bounds.c"));
    QVERIFY(writeFile(path, outOfBounds));
    KyrCodeEditor *editor = show(path);
    QVERIFY(editor);
    QSignalSpy checked(editor->staticChecker(), &StaticCodeChecker::warningsFound);
    // The check started by opening must end here, so that the spy stands at 1 and the check after
    // the save makes it 2.
    QVERIFY(checked.wait(60000));

    // Saved (the check runs again), then a line typed at the top before the
    // check ends.
    QTextDocument *document = editor->textWidget()->document();
    // The flag is raised first because clearing it on an unmodified document would signal no
    // change, and no check would start.
    document->setModified(true);
    document->setModified(false);
    editor->textWidget()->setFocus();
    editor->textWidget()->setTextCursor(QTextCursor(document));
    QTest::keyClick(editor->textWidget(), Qt::Key_Return);
    // The check may have ended while the key was handled. Waiting then would be for a third signal
    // that does not come, so the count is looked at first.
    QVERIFY(checked.count() == 2 || checked.wait(60000));
    const auto notedOn = [editor](int line) {
        QStringList notes;
        const Scrivel::TextMarks marks = editor->textWidget()->marks();
        for (Scrivel::ITextMark *mark : marks) {
            auto *noted = dynamic_cast<BreakpointTextMark *>(mark);
            if (noted && (line == 0 || noted->lineNumber() == line))
                notes += noted->notes().filter(QStringLiteral("a[10]"));
        }
        return notes;
    };
    QCOMPARE(notedOn(0).size(), 1);
    // The line is looked up from the note's text in the editor's own table, then compared with the
    // margin. The two records must agree, and the later steps are counted from this line.
    const int marked = editor->lineNotes().key(notedOn(0).first());
    QCOMPARE(notedOn(marked).size(), 1);

    // Two more lines above it, then a change of focus.
    QTest::keyClick(editor->textWidget(), Qt::Key_Return);
    // After the first Return the cursor is still above the program, so these two keys move the
    // statement down by exactly two lines.
    QTest::keyClick(editor->textWidget(), Qt::Key_Return);
    QCOMPARE(notedOn(marked + 2).size(), 1);
    // This makes the marks again from the stored notes. A note stored under its old line would
    // come back in the wrong place, or a second time.
    emit m_gui->focusChanged();
    QCOMPARE(notedOn(0), notedOn(marked + 2));
    QCOMPARE(notedOn(0).size(), 1);
    QCOMPARE(editor->lineNotes().values(marked + 2), notedOn(0));
    // The table must have moved along with the marks, so nothing may remain under the earlier line
    // number.
    QVERIFY(editor->lineNotes().values(marked).isEmpty());
}

void TestKyrSourceViews::disabledStaticChecksRunOnlyTheHelpers()
{
    const QString libexec = m_dir->filePath(QStringLiteral("inst/libexec"));
    QVERIFY(QDir().mkpath(libexec));
    QVERIFY(writeHelper(libexec + QStringLiteral("/cpp_vargrabber"), "cat >/dev/null\nprintf '2\\nx\\n'\n"));
    QVERIFY(writeHelper(libexec + QStringLiteral("/cpp_cf"), "cat >/dev/null\necho 2,1\n"));
    KyrConfig config(m_dir->filePath(QStringLiteral("system.config")), m_dir->filePath(QStringLiteral("user.config")));
    // Switched off before the file is opened, because the checker is chosen for the editor by
    // then.
    config.editorConfig()->setLintEnabled(false);
    const QString path = m_dir->filePath(QStringLiteral("plain.c"));
    QVERIFY(writeFile(path, "int x;\nint y = x;\n"));
    KyrCodeEditor *editor = show(path);
    QVERIFY(editor);
    QCOMPARE(editor->variablesPerLine()->value(2), QStringList{QStringLiteral("x")});
    QCOMPARE(editor->controlFlowPerLine().value(2), QList<int>{1});
    // The helper results above are there although no checker is named, so the two do not depend on
    // each other.
    QVERIFY(editor->staticCheckerName().isEmpty());
    QVERIFY(editor->staticChecker()->checkerName().isEmpty());
}

void TestKyrSourceViews::viModeSwitchesTheHandlers()
{
    const QString path = m_dir->filePath(QStringLiteral("vi.c"));
    QVERIFY(writeFile(path, "abc\n"));
    KyrCodeEditor *editor = show(path);
    QVERIFY(editor);
    QPlainTextEdit *text = editor->textWidget();
    // The keys below must be able to change the text, which a read-only view would refuse.
    text->setReadOnly(false);
    text->moveCursor(QTextCursor::Start);

    m_gui->setViModeEnabled(true);
    QVERIFY(Scrivel::FakeVim::viSetting(Scrivel::FakeVim::ViModeOn));
    // In normal mode "x" deletes the character under the cursor.
    QTest::keyClick(text, 'x');
    QCOMPARE(text->document()->firstBlock().text(), QStringLiteral("bc"));

    m_gui->setViModeEnabled(false);
    QVERIFY(!Scrivel::FakeVim::viSetting(Scrivel::FakeVim::ViModeOn));
    // The same key is now plain typing. The cursor is still at the start of "bc", so the letter
    // goes in front of it.
    QTest::keyClick(text, 'x');
    QCOMPARE(text->document()->firstBlock().text(), QStringLiteral("xbc"));
}

CORVETH_TEST_SERVICES(TestKyrSourceViews, registerProgramServices();)
CORVETH_TEST_MAIN(TestKyrSourceViews)
#include "tst_kyrsourceviews.moc"
