#include "gui/sourceviews/kyrcodeeditor.h"
#include "testmain.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/sourceviews/identifiermenu.h"
#include "gui/sourceviews/kyrsourceviewhost.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "modelsession.h"
#include "portal/portal.h"
#include "sourceviewtesting.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextStream>
#include <QToolTip>

#include <map>
#include <memory>

using namespace SourceViewTesting;

namespace {

// The path by which the debugger knows the source. The file that is read from disk is m_path, and
// requests for breakpoints and runs are expected to carry this path instead.
const QString debugPath = QStringLiteral("/src/a.c");

// The debugger main window as the source views see it.
class TestSourceViewHost : public QObject, public KyrSourceViewHost
{
    Q_OBJECT

public:
    LineBuffer *lineBufferFor(const QString &path) override
    {
        // An unknown path gives null, which makes the view drop its colours. The map keeps
        // ownership, so a pointer handed out here dies with its entry.
        auto it = buffers.find(path);
        return it == buffers.end() ? nullptr : it->second.get();
    }
    QString processesTerm(bool capitalised, bool plural) const override
    {
        return word(QStringLiteral("process"), QStringLiteral("processes"), capitalised, plural);
    }
    QString ranksTerm(bool capitalised, bool plural) const override
    {
        return word(QStringLiteral("rank"), QStringLiteral("ranks"), capitalised, plural);
    }
    QString threadsTerm(bool capitalised, bool plural) const override
    {
        return word(QStringLiteral("thread"), QStringLiteral("threads"), capitalised, plural);
    }
    QString gpuThreadsText(const GpuThreadMap &threads) const override
    {
        return QStringLiteral("[gpu %1]").arg(threads.size());
    }
    IdentifierMenu *createIdentifierSubmenu(QMenu *parent, const QString &identifier, const QString &) override;

    // A std::map is used because its values may be move-only; Qt's shared containers need values
    // that can be copied.
    std::map<QString, std::unique_ptr<LineBuffer>> buffers;

private:
    // The word must not be empty, since its first letter is replaced in place. For "rank" and
    // "ranks" with both flags set the result is "Ranks".
    static QString word(const QString &one, const QString &many, bool capitalised, bool plural)
    {
        QString text = plural ? many : one;
        if (capitalised)
            text[0] = text.at(0).toUpper();
        return text;
    }
};

// The identifier submenu's signals, as the window's submenu has them.
class TestIdentifierMenu : public IdentifierMenu
{
    Q_OBJECT

public:
    TestIdentifierMenu(const QString &identifier, QWidget *parent) : IdentifierMenu(identifier, parent) {}
};

IdentifierMenu *TestSourceViewHost::createIdentifierSubmenu(QMenu *parent, const QString &identifier,
                                                            const QString &)
{
    // contextMenuAndRunToHere casts the submenu back to this type in order to emit its signals, so
    // its static_cast relies on what is returned here.
    return new TestIdentifierMenu(identifier, parent);
}

// Forty lines; every one mentions "counter", line 5 also "total".
QByteArray fortyLineSource()
{
    QByteArray text;
    for (int line = 1; line <= 40; ++line)
        text += line == 5 ? QByteArray("    counter = total;\n")
                          : QStringLiteral("    int v%1 = counter + %1;\n").arg(line).toLatin1();
    return text;
}

// Separators have no text of their own; the marker "--" keeps them visible in a comparison and
// keeps the positions equal to those in the menu.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Comparing the start is enough because some entries go on with a target or a list of variables.
// Null means that no entry begins that way, which tests use to prove an entry is absent.
QAction *findAction(const QMenu &menu, const QString &prefix)
{
    for (QAction *action : menu.actions()) {
        if (action->text().startsWith(prefix))
            return action;
    }
    return nullptr;
}

} // namespace

// QObject has to be the first base class for moc to work. The private base supplies m_dir,
// m_model, m_manager, m_session and m_config, which setUpWorld() and tearDownWorld() renew around
// each test.
class TestKyrCodeEditor : public QObject, private SourceViewFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesColouredByDepth();
    void marksFollowTheModel();
    void marginClicks_data();
    void marginClicks();
    void marginMenuOfSeveralBreakpoints();
    void marginMenuOfOneBreakpoint();
    void hints_data();
    void hints();
    void marginToolTips();
    void warningsAreShownAsText();
    void lineToolTipByFocus();
    void valueToolTipAsksTheDebugger();
    void valueToolTipGrowsWithTheAnswers();
    void skipsEvaluation_data();
    void skipsEvaluation();
    void contextMenuAndRunToHere();
    void variablesOfLines();
    void outdatedSourceBanner();
    void cloneKeepsNotesAndPlace();

private:
    std::unique_ptr<KyrCodeEditor> makeEditor(const QString &localPath = QString(), bool isSource = true);
    Breakpoint *addPoint(int id, int type, int line, bool enabled = true, const QString &file = debugPath);

    std::unique_ptr<TestSourceViewHost> m_host;
    // Variable names by line, with the line number itself as the index. Entry 0 belongs to no
    // line, so forty lines need 41 entries.
    QVector<QStringList> m_variables;
    // Maps the path of a binary to the source files it was built from.
    BinarySources m_binaries;
    QString m_path;
};

void TestKyrCodeEditor::initTestCase()
{
    // The session's far objects live in the front end's local portal, which
    // also reads the files.
    installScriptedLaunchSide();
    // A failure here skips all the tests, none of which could work without a portal.
    QVERIFY(Portal::activePortal());
}

void TestKyrCodeEditor::init()
{
    // The world comes first, because the directory used on the next line is part of it.
    setUpWorld();
    m_path = m_dir->filePath(QStringLiteral("a.c"));
    QVERIFY(writeFile(m_path, fortyLineSource()));
    // With several processes the texts name groups and ranks, as in "2 Processes: ranks 0-1".
    // Group focus is the starting point, and tests that need another focus switch it themselves.
    Morphable::setMultiProcess(true);
    Morphable::setFocusMode(Morphable::GroupFocus);
    m_host = std::make_unique<TestSourceViewHost>();
    m_variables.clear();
    m_binaries.clear();
}

void TestKyrCodeEditor::cleanup()
{
    // These settings are static, so a test that ends in core mode or with a blocking operation
    // would otherwise change the menus of the next one.
    Morphable::setBlockingOperation(false, QString());
    Morphable::setCoreMode(false);
    // The line buffers were filled from the processes of the world, so they are released before it
    // is taken down.
    m_host.reset();
    tearDownWorld();
}

// An empty localPath stands for m_path. Another file is opened under the same debugPath, which is
// how a missing file and a Python script are tried.
std::unique_ptr<KyrCodeEditor> TestKyrCodeEditor::makeEditor(const QString &localPath, bool isSource)
{
    auto editor = std::make_unique<KyrCodeEditor>(m_host.get(), m_model.get(), debugPath,
                                                  localPath.isEmpty() ? m_path : localPath, isSource, QString(),
                                                  nullptr, false, m_manager.get(), &m_variables, &m_binaries, true);
    // The unique_ptr owns the view, so closing the window must not delete it a second time.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->resize(600, 300);
    return editor;
}

// The breakpoint goes into the model, and the returned pointer lets a test change it afterwards.
// An open view is not told: either add the breakpoint before makeEditor() or call
// breakpointChanged().
Breakpoint *TestKyrCodeEditor::addPoint(int id, int type, int line, bool enabled, const QString &file)
{
    auto *breakpoint = new Breakpoint();
    breakpoint->setId(id);
    breakpoint->setType(type);
    breakpoint->setLine(line);
    breakpoint->setFileName(file);
    breakpoint->setEnabled(enabled);
    // The group of all processes is why the menus and tool tips say "for All"; a test that wants a
    // single process clears it again.
    breakpoint->setGroup(VProcessGroup::allGroup());
    m_model->insertBreakpoint(breakpoint, false);
    return breakpoint;
}

void TestKyrCodeEditor::linesColouredByDepth()
{
    // Process 0 stops with its threads of threads-lines.xml; the merged
    // tree adds process 1 at line 8.
    receiveThreads(vprocessAt(0), QStringLiteral("threads-lines.xml"));
    auto buffer = std::make_unique<LineBuffer>(debugPath);
    buffer->rebuildProcess(vprocessAt(0));
    KyrPSVModelItem root;
    addNode(&root, debugPath, 8, 1, 1);
    buffer->rebuildGroupMarkers(&root);
    m_host->buffers[debugPath] = std::move(buffer);

    auto editor = makeEditor();
    // Two refreshes in a row leave one recolouring pending. It runs later from the event loop,
    // hence the wait before the colours are compared.
    editor->refresh();
    editor->refresh();
    QVERIFY(editor->isLineHighlightPending());
    QTRY_VERIFY(!editor->isLineHighlightPending());

    const struct
    {
        int line;
        QColor colour;
    } expected[] = {
        {5, QColor(0, 128, 255)},    // the current thread's line
        {12, QColor(120, 184, 247)}, // innermost for the other thread: tone 1
        {20, QColor(168, 189, 210)}, // depth 3: (2 * 192 + tone 1) / 3
        {8, QColor(160, 202, 245)},  // another process of the group: tone 2
        {25, QColor()},
        {1, QColor()},
    };
    for (const auto &e : expected)
        QCOMPARE(editor->getLineHighlight(e.line), e.colour);
    QCOMPARE(editor->textWidget()->highlightLines().size(), 5); // 5, 8, 12, 20, 30

    // Without a current group the colours stay; without a buffer they go.
    VProcessGroup::setCurrent(nullptr);
    // Unlike refresh(), this call recolours at once, so the checks follow without a wait.
    editor->updateLineHighlighting();
    QCOMPARE(editor->getLineHighlight(5), QColor(0, 128, 255));
    VProcessGroup::setCurrent(VProcessGroup::allGroup());
    m_host->buffers.clear();
    editor->updateLineHighlighting();
    QCOMPARE(editor->getLineHighlight(5), QColor());
    QVERIFY(editor->textWidget()->highlightLines().isEmpty());
}

void TestKyrCodeEditor::marksFollowTheModel()
{
    addPoint(1, SimpleBreakpoint::BreakpointType, 3);
    addPoint(2, SimpleBreakpoint::TracepointType, 3);
    addPoint(3, SimpleBreakpoint::BreakpointType, 9, false);
    Breakpoint *elsewhere = addPoint(4, SimpleBreakpoint::BreakpointType, 4, true, QStringLiteral("/src/b.c"));
    Breakpoint *lineless = addPoint(5, SimpleBreakpoint::BreakpointType, 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Ignoring breakpoint at line 0  as line not >= 1"));
    auto editor = makeEditor();
    // The breakpoint is taken out again so that the later rebuilds of the marks no longer meet it.
    // The warning is expected once, from the constructor.
    m_model->removeBreakpoint(lineless, false, true);

    // An empty list can mean no mark at all or a mark that carries only notes. The tests call
    // breakpointMarkAt() directly where the difference matters.
    auto idsAt = [&editor](int line) {
        QList<int> ids;
        if (BreakpointTextMark *mark = editor->breakpointMarkAt(line)) {
            for (Breakpoint *b : mark->breakpoints())
                ids << b->id();
        }
        return ids;
    };
    QCOMPARE(idsAt(3), QList<int>({1, 2}));
    QCOMPARE(idsAt(9), QList<int>({3}));
    QVERIFY(!editor->breakpointMarkAt(4));

    // A note-only mark stays when the marks are rebuilt.
    editor->addLineNote(20, QStringLiteral("(style) note"));
    Breakpoint *added = addPoint(6, SimpleBreakpoint::BreakpointType, 15);
    editor->breakpointChanged(elsewhere);
    QVERIFY(!editor->breakpointMarkAt(15));
    editor->breakpointChanged(added);
    QCOMPARE(idsAt(15), QList<int>({6}));
    QVERIFY(editor->breakpointMarkAt(20));
    // The note has no breakpoint behind it in the model, so a rebuild that simply cleared the
    // marks would lose it.
    QCOMPARE(editor->breakpointMarkAt(20)->notes(), QStringList(QStringLiteral("(style) note")));

    // Once taken out of the model, the breakpoint's mark goes too.
    m_model->removeBreakpoint(m_model->breakpointById(3), false, true);
    editor->updateBreakpointMarks();
    QVERIFY(!editor->breakpointMarkAt(9));
    // Reopening rebuilds the marks and, by default, announces the path.
    QSignalSpy moved(editor.get(), &CodeEditor::localPathChanged);
    editor->reopenWithNewLocalPath(m_path);
    QCOMPARE(idsAt(3), QList<int>({1, 2}));
    QCOMPARE(moved.size(), 1);
}

void TestKyrCodeEditor::marginClicks_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty line adds") << 15 << false << QStringList({QStringLiteral("request 15 /src/a.c")});
    // A plain click removes a disabled breakpoint; it does not enable it. Enabling is what the
    // shift key is for.
    QTest::newRow("disabled is deleted") << 9 << false << QStringList({QStringLiteral("delete 3")});
    QTest::newRow("shift toggles one") << 9 << true << QStringList({QStringLiteral("toggle 3")});
    QTest::newRow("shift with two does nothing") << 3 << true << QStringList();
    QTest::newRow("click deletes all") << 3 << false
                                       << QStringList({QStringLiteral("delete 1"), QStringLiteral("delete 2")});
}

void TestKyrCodeEditor::marginClicks()
{
    QFETCH(int, line);
    QFETCH(bool, shift);
    QFETCH(QStringList, expected);
    addPoint(1, SimpleBreakpoint::BreakpointType, 3);
    addPoint(2, SimpleBreakpoint::TracepointType, 3);
    addPoint(3, SimpleBreakpoint::BreakpointType, 9, false);
    auto editor = makeEditor();
    // One list collects all three signals, so an unexpected signal or a wrong order shows up in a
    // single comparison.
    QStringList seen;
    connect(editor.get(), &KyrCodeEditor::requestBreakpoint, this,
            [&seen](int l, const QString &file) { seen << QStringLiteral("request %1 %2").arg(l).arg(file); });
    connect(editor.get(), &KyrCodeEditor::deleteBreakpoint, this,
            [&seen](int id) { seen << QStringLiteral("delete %1").arg(id); });
    connect(editor.get(), &KyrCodeEditor::toggleBreakpoint, this,
            [&seen](int id) { seen << QStringLiteral("toggle %1").arg(id); });
    // The widget's signal is emitted by hand, which spares the test the geometry of the margin.
    emit editor->textWidget()->markRequested(line, shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::LeftButton);
    QCOMPARE(seen, expected);
}

void TestKyrCodeEditor::marginMenuOfSeveralBreakpoints()
{
    addPoint(1, SimpleBreakpoint::BreakpointType, 3);
    addPoint(2, SimpleBreakpoint::TracepointType, 3);
    addPoint(3, SimpleBreakpoint::BreakpointType, 3, false);
    auto editor = makeEditor();
    QMenu menu;
    // The view adds its entries to the menu it is given before the emit returns, so the menu can
    // be examined at once.
    emit editor->textWidget()->markContextMenuRequested(3, &menu);
    QCOMPARE(actionTexts(menu),
             QStringList({QStringLiteral("Add breakpoint for All "), QStringLiteral("Add tracepoint for All "),
                          QStringLiteral("--"), QStringLiteral("Delete break/trace-point"),
                          QStringLiteral("Edit break/trace-point"), QStringLiteral("Toggle break/trace-point")}));
    // Both kinds are held: neither can be added again.
    QVERIFY(!menu.actions().at(0)->isEnabled());
    QVERIFY(!menu.actions().at(1)->isEnabled());

    // Entries count from 0 with the separator as number 2, so 3 is the delete submenu and 5 the
    // toggle submenu.
    QMenu *deleteMenu = menu.actions().at(3)->menu();
    QCOMPARE(actionTexts(*deleteMenu),
             QStringList({QStringLiteral("breakpoint for All"), QStringLiteral("tracepoint for All"),
                          QStringLiteral("breakpoint for All"), QStringLiteral("All of the above")}));
    // Toggling has no entry for all at once: three breakpoints give three entries here and four in
    // the delete submenu.
    QCOMPARE(menu.actions().at(5)->menu()->actions().size(), 3);

    // "All of the above" leaves the disabled breakpoint.
    QSignalSpy deletes(editor.get(), &KyrCodeEditor::deleteBreakpoint);
    deleteMenu->actions().last()->trigger();
    QCOMPARE(deletes.size(), 2);
    QCOMPARE(deletes.at(0).at(0).toInt(), 1);
    QCOMPARE(deletes.at(1).at(0).toInt(), 2);
    QSignalSpy toggles(editor.get(), &KyrCodeEditor::toggleBreakpoint);
    // The submenu keeps the order in which the breakpoints were added, so its third entry belongs
    // to breakpoint 3.
    menu.actions().at(5)->menu()->actions().at(2)->trigger();
    QCOMPARE(toggles.size(), 1);
    QCOMPARE(toggles.at(0).at(0).toInt(), 3);
}

void TestKyrCodeEditor::marginMenuOfOneBreakpoint()
{
    Breakpoint *disabled = addPoint(7, SimpleBreakpoint::BreakpointType, 9, false);
    // With the group cleared and a process set, the entries name "process 1" in place of "All".
    disabled->setGroup(nullptr);
    disabled->setProcess(vprocessAt(1));
    auto editor = makeEditor();
    QMenu menu;
    emit editor->textWidget()->markContextMenuRequested(9, &menu);
    // The two add entries and the separator are skipped. A single breakpoint gets plain entries
    // instead of submenus, and the last one reads "Enable" because the breakpoint is disabled.
    QCOMPARE(actionTexts(menu).mid(3), QStringList({QStringLiteral("Delete breakpoint for process 1"),
                                                    QStringLiteral("Edit breakpoint for process 1"),
                                                    QStringLiteral("Enable breakpoint for process 1")}));
    QSignalSpy edits(editor.get(), &KyrCodeEditor::editBreakpoint);
    menu.actions().at(4)->trigger();
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.at(0).at(0).toInt(), 7);

    // Adding names the focus target; the added line is the action's.
    Morphable::setFocusMode(Morphable::ThreadFocus);
    QMenu threadMenu;
    emit editor->textWidget()->markContextMenuRequested(15, &threadMenu);
    // The text goes on after the dot, so the comparison stops there.
    QVERIFY(threadMenu.actions().at(0)->text().startsWith(QStringLiteral("Add breakpoint for thread 0.")));
    QSignalSpy requests(editor.get(), &KyrCodeEditor::requestBreakpoint);
    threadMenu.actions().at(0)->trigger();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), 15);
    QCOMPARE(requests.at(0).at(1).toString(), debugPath);

    // Nothing being debugged: no add entries, only those of the breakpoint.
    VProcessGroup::setCurrent(nullptr);
    QMenu idleMenu;
    emit editor->textWidget()->markContextMenuRequested(9, &idleMenu);
    QCOMPARE(actionTexts(idleMenu).first(), QStringLiteral("--"));
    // The four entries are the separator, delete, edit and enable.
    QCOMPARE(idleMenu.actions().size(), 4);

    // Core files: no margin menu entries at all.
    Morphable::setCoreMode(true);
    QMenu coreMenu;
    emit editor->textWidget()->markContextMenuRequested(9, &coreMenu);
    QVERIFY(coreMenu.isEmpty());
}

void TestKyrCodeEditor::hints_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shown");
    // Nineteen letters and a comma make 20 characters, and 40 more follow, 60 in all. The comma
    // lies within the first 50 characters, so the text is cut right after it and the comma is
    // kept.
    const QString sixty = QStringLiteral("abcdefghijklmnopqrs,") + QString(40, QLatin1Char('x'));
    QTest::newRow("short stays") << QStringLiteral("a, b") << QStringLiteral("a, b");
    QTest::newRow("cut after last comma") << sixty << sixty.left(20) + QStringLiteral("...");
    // Without a comma the cut falls at 50 characters, even in the middle of a name.
    QTest::newRow("no comma") << QString(60, QLatin1Char('y')) << QString(50, QLatin1Char('y')) + QStringLiteral("...");
    // The comma has 55 characters before it, beyond the 50 that may be shown, so it is no use as a
    // place to cut.
    QTest::newRow("comma too late") << QString(55, QLatin1Char('z')) + QStringLiteral(",abcd")
                                    << QString(50, QLatin1Char('z')) + QStringLiteral("...");
}

void TestKyrCodeEditor::hints()
{
    QFETCH(QString, hint);
    QFETCH(QString, shown);
    QCOMPARE(KyrCodeEditor::shortenedHint(hint), shown);
}

void TestKyrCodeEditor::marginToolTips()
{
    addPoint(1, SimpleBreakpoint::BreakpointType, 3);
    addPoint(2, SimpleBreakpoint::TracepointType, 3);
    addPoint(3, SimpleBreakpoint::BreakpointType, 9);
    Breakpoint *moved = m_model->breakpointById(3);
    moved->setActualLocation(debugPath, 11);
    // The less-than sign shows whether the condition is escaped: it has to appear as "&lt;" in the
    // rich text.
    moved->setCondition(QStringLiteral("i < 2"));
    addPoint(4, SimpleBreakpoint::TracepointType, 15);
    auto editor = makeEditor();

    const QString both = editor->markToolTipText(3);
    QVERIFY2(both.contains(QStringLiteral(" Breakpoint for <tt>All</tt>")), qPrintable(both));
    QVERIFY(both.contains(QStringLiteral(" Tracepoint for <tt>All</tt>")));
    // The entries follow the order of the breakpoints on the line, with the breakpoint ahead of
    // the tracepoint.
    QVERIFY(both.indexOf(QStringLiteral("Breakpoint for")) < both.indexOf(QStringLiteral("Tracepoint for")));
    QVERIFY(both.contains(QStringLiteral("<em>Left click to remove all breakpoints on line 3</em>")));
    // The shift hint is missing because a shift click does nothing on a line with two of them, as
    // marginClicks() checks.
    QVERIFY(!both.contains(QStringLiteral("Shift + Left click")));

    const QString one = editor->markToolTipText(9);
    QVERIFY2(one.contains(QStringLiteral(" (will stop at line 11) (Condition: <tt>i &lt; 2</tt> )")), qPrintable(one));
    QVERIFY(one.contains(QStringLiteral("Left click to remove the breakpoint on line 9")));
    QVERIFY(one.contains(QStringLiteral("Shift + Left click to disable the breakpoint on line 9")));

    // A tracepoint alone does not count as a breakpoint of the line.
    QVERIFY(editor->markToolTipText(15).contains(QStringLiteral("Left click to add a breakpoint on line 15")));
    QVERIFY(editor->markToolTipText(16).contains(QStringLiteral("Left click to add a breakpoint on line 16")));
}

void TestKyrCodeEditor::warningsAreShownAsText()
{
    auto editor = makeEditor();
    // Markup quoted from the source is shown as text; only the checker's
    // severity becomes monospace.
    editor->addLineNote(7, QStringLiteral("(style) Condition <b>x</b> & y is always true"));
    const QString text = editor->markToolTipText(7);
    QVERIFY2(text.contains(QStringLiteral("<img src=':/codedoc/warning.xpm' /> <tt>style</tt> Condition "
                                          "&lt;b&gt;x&lt;/b&gt; &amp; y is always true")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("<b>")));

    // Nine notes are one more than the tip shows: eight appear with their icon, and the ninth is
    // only counted, as "+ 1".
    for (int i = 0; i < 9; ++i)
        editor->addLineNote(8, QStringLiteral("(warning) number %1").arg(i));
    const QString many = editor->markToolTipText(8);
    QCOMPARE(many.count(QStringLiteral("warning.xpm")), 8);
    QVERIFY(many.contains(QStringLiteral("(+ 1 other warnings)")));
}

void TestKyrCodeEditor::lineToolTipByFocus()
{
    receiveThreads(vprocessAt(0), QStringLiteral("threads-lines.xml"));
    auto buffer = std::make_unique<LineBuffer>(debugPath);
    buffer->rebuildProcess(vprocessAt(0));
    KyrPSVModelItem root;
    KyrPSVModelItem *main = addNode(&root, debugPath, 30, 0, 2);
    main->addProcess(1, 2, true, false);
    addNode(main, debugPath, 12, 0, 2)->addProcess(1, 2, true, false);
    buffer->rebuildGroupMarkers(&root);
    m_host->buffers[debugPath] = std::move(buffer);
    auto editor = makeEditor();

    auto lineInfo = [&editor](int line) {
        QString text;
        QTextStream stream(&text);
        editor->appendLineInfo(stream, line);
        // QTextStream buffers its output, so without the flush the string could still be empty
        // when it is returned.
        stream.flush();
        return text;
    };
    // The id is read from the process, so the test does not depend on the numbers in the thread
    // file.
    const QString top = QStringLiteral("%1").arg(vprocessAt(0)->threadIdAt(1));
    const QString group = lineInfo(12);
    QVERIFY2(group.startsWith(QStringLiteral("On this line:<p style='white-space:pre;'>2 Processes: ranks 0-1</p>"
                                             "<p style='white-space:pre;'>1 Thread (Rank 0): #")
                              + top),
             qPrintable(group));
    QVERIFY(group.contains(QStringLiteral("On the stack:")));
    QVERIFY(lineInfo(30).startsWith(QStringLiteral("On the stack:<p style='white-space:pre;'>2 Processes: ranks 0-1")));

    Morphable::setFocusMode(Morphable::ThreadFocus);
    const QString thread = lineInfo(12);
    QVERIFY2(thread.startsWith(QStringLiteral("On this line:<p style='white-space:pre;'>1 Thread (Rank 0)")),
             qPrintable(thread));
    // The buffer still holds the group's processes; thread focus just leaves them out of the text.
    QVERIFY(!thread.contains(QStringLiteral("Processes")));

    // Without the window the view still shows its file, with no process lines.
    m_host.reset();
    // The host was deleted under the open view, so the view has to notice that it is gone and not
    // follow an old pointer.
    QVERIFY(lineInfo(12).isEmpty());
}

void TestKyrCodeEditor::valueToolTipAsksTheDebugger()
{
    auto editor = makeEditor();
    const QTextBlock block = editor->textWidget()->document()->findBlockByNumber(4);
    const int counter = block.position() + block.text().indexOf(QStringLiteral("counter"));
    const int total = block.position() + block.text().indexOf(QStringLiteral("total"));
    // Setting up the session may already have sent requests, so the test compares against the
    // count at this point.
    const int sentBefore = m_session->far->sent.size();
    // The second argument is a position in the whole document and selects the identifier; the
    // third is the line number.
    emit editor->textWidget()->tooltipRequested(QPoint(10, 10), counter, 5, 0);
    QCOMPARE(m_session->far->sent.size(), sentBefore + 1);
    QVERIFY2(m_session->describeLast().startsWith(QStringLiteral("get type debugger")),
             qPrintable(m_session->describeLast()));
    QVERIFY(m_session->describeLast().endsWith(QStringLiteral("var=counter")));

    // The other identifier of the line is asked for as well.
    emit editor->textWidget()->tooltipRequested(QPoint(10, 10), total, 5, 0);
    QCOMPARE(m_session->far->sent.size(), sentBefore + 2);
    QVERIFY(m_session->describeLast().endsWith(QStringLiteral("var=total")));

    // A view that is not a source view asks nothing.
    auto output = makeEditor(QString(), false);
    // The position is the same as in the first request, and still the count stays at two, because
    // this view was made with isSource false.
    emit output->textWidget()->tooltipRequested(QPoint(10, 10), counter, 5, 0);
    QCOMPARE(m_session->far->sent.size(), sentBefore + 2);
}

void TestKyrCodeEditor::valueToolTipGrowsWithTheAnswers()
{
    // A tool tip closes when a window becomes active: the editor's window
    // settles first.
    auto editor = makeEditor();
    editor->show();
    QApplication::setActiveWindow(editor.get());
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    // Events left over from showing the window are handled now, so that none of them closes the
    // tool tip later.
    ModelSession::settle();
    const QTextBlock block = editor->textWidget()->document()->findBlockByNumber(4);
    const int counter = block.position() + block.text().indexOf(QStringLiteral("counter"));
    // Plays a reply to the latest request and returns how many new requests that reply caused: 1
    // when a type leads to an evaluation, 0 when the matter ends there.
    const auto answerLast = [this](const QString &reply) {
        // The request is looked up before the reply is played, because the reply can cause a new
        // request, which would then be the latest. The uid put in for "{uid}" ties the reply to
        // its question.
        const SentText &sent = m_session->lastSent();
        const int before = m_session->far->sent.size();
        m_session->far->playText(QString(reply).replace(QLatin1String("{uid}"), QString::number(sent.uid)));
        ModelSession::settle();
        return m_session->far->sent.size() - before;
    };

    // The line has nothing to tell: the tool tip waits for the answers.
    emit editor->textWidget()->tooltipRequested(QCursor::pos(), counter, 5, 0);
    // A plain type is then evaluated, without calling functions.
    QCOMPARE(answerLast(QStringLiteral("<response name=\"whatis\" uid=\"{uid}\" nodes=\"0\">"
                                       "<value name=\"type\" type=\"QString\">int</value></response>")),
             1);
    QVERIFY2(QToolTip::text().endsWith(QStringLiteral("Name: <tt>counter</tt><br/>Type: <tt>int</tt>")),
             qPrintable(QToolTip::text()));
    QVERIFY2(m_session->describeLast().startsWith(QStringLiteral("evaluate expression debugger")),
             qPrintable(m_session->describeLast()));
    QVERIFY(m_session->describeLast().contains(QStringLiteral("expression=counter")));
    // Hovering must not run code in the debugged program, so the evaluation is asked for with
    // functions disabled.
    QVERIFY(m_session->describeLast().contains(QStringLiteral("disable functions=yes")));
    // The second answer completes the same tool tip: the value is added below the name and the
    // type.
    answerLast(QStringLiteral("<response name=\"variables\" uid=\"{uid}\" nodes=\"0\" language=\"c\"><variable>"
                              "<name>counter</name><value ranks=\"0\"><type>int</type><scalar>10</scalar></value>"
                              "</variable></response>"));
    QVERIFY2(QToolTip::text().endsWith(QStringLiteral("<br/>Value: <tt>10</tt>")), qPrintable(QToolTip::text()));

    // A function's type is shown but not evaluated.
    QToolTip::hideText();
    emit editor->textWidget()->tooltipRequested(QCursor::pos(), counter, 6, 0);
    // The type has parentheses with an argument list, so skipsEvaluation() applies and no request
    // follows the answer.
    QCOMPARE(answerLast(QStringLiteral("<response name=\"whatis\" uid=\"{uid}\" nodes=\"0\">"
                                       "<value name=\"type\" type=\"QString\">int (void)</value></response>")),
             0);
    QVERIFY(QToolTip::text().endsWith(QStringLiteral("Type: <tt>int (void)</tt>")));
}

void TestKyrCodeEditor::skipsEvaluation_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("fortran");
    QTest::addColumn<bool>("skips");
    QTest::newRow("C int") << QStringLiteral("int") << false << false;
    QTest::newRow("C function") << QStringLiteral("int (int, char **)") << false << true;
    // A C array is skipped like a function, so the tool tip shows its type without a value.
    QTest::newRow("C array") << QStringLiteral("int [10]") << false << true;
    // Fortran writes the kind of a plain type in parentheses, so parentheses alone do not mark a
    // function there. A number or a "kind=" clause inside them still leaves a value to evaluate.
    QTest::newRow("Fortran kind number") << QStringLiteral("real(8)") << true << false;
    QTest::newRow("Fortran kind clause") << QStringLiteral("integer(kind=4)") << true << false;
    QTest::newRow("Fortran empty parentheses") << QStringLiteral("integer ()") << true << true;
    // The parentheses hold a list of types, neither a number nor a kind clause, so this is a
    // function.
    QTest::newRow("Fortran function") << QStringLiteral("real (real, integer)") << true << true;
    // There is no opening parenthesis to judge from, so the type counts as a plain one.
    QTest::newRow("closing without opening") << QStringLiteral("weird)") << true << false;
}

void TestKyrCodeEditor::skipsEvaluation()
{
    QFETCH(QString, type);
    QFETCH(bool, fortran);
    QFETCH(bool, skips);
    QCOMPARE(KyrCodeEditor::skipsEvaluation(type, fortran), skips);
}

void TestKyrCodeEditor::contextMenuAndRunToHere()
{
    auto editor = makeEditor();
    const QTextBlock block = editor->textWidget()->document()->findBlockByNumber(4);
    const int counter = block.position() + block.text().indexOf(QStringLiteral("counter"));

    QMenu menu;
    emit editor->textWidget()->contextMenuRequested(5, counter, &menu);
    QStringList texts = actionTexts(menu);
    // The submenu for the identifier comes first and has the word under the position as its title.
    QCOMPARE(texts.mid(0, 4), QStringList({QStringLiteral("counter"), QStringLiteral("--"),
                                           QStringLiteral("Add breakpoint for All "),
                                           QStringLiteral("Add tracepoint for All ")}));
    QAction *runTo = findAction(menu, QStringLiteral("Run to here"));
    QVERIFY(runTo);
    QVERIFY(runTo->isEnabled());
    QVERIFY(texts.indexOf(QStringLiteral("Run to here")) < texts.size() - 1); // the standard entries follow

    QSignalSpy runs(editor.get(), &KyrCodeEditor::runToLine);
    runTo->trigger();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).at(0).toInt(), 5);
    QCOMPARE(runs.at(0).at(1).toString(), debugPath);

    QSignalSpy finds(editor.get(), &CodeEditor::requestFindInFiles);
    // The signal of the submenu is emitted by hand; the view has to pass it on as its own
    // requestFindInFiles.
    emit static_cast<TestIdentifierMenu *>(menu.actions().at(0)->menu())->findInFiles(QStringLiteral("counter"));
    QCOMPARE(finds.size(), 1);

    // White space: no identifier submenu, the rest is there.
    QMenu blank;
    // The block starts with the four spaces of its indent, so its first position is not on a word.
    emit editor->textWidget()->contextMenuRequested(5, block.position(), &blank);
    QCOMPARE(actionTexts(blank).first(), QStringLiteral("Add breakpoint for All "));

    // Disabled while a process of the group runs, and while a blocking
    // operation holds the controls.
    const struct
    {
        bool running;
        bool blocking;
        int focus;
        bool enabled;
    } cases[] = {
        {true, false, Morphable::GroupFocus, false},    {true, false, Morphable::ThreadFocus, true},
        {false, true, Morphable::GroupFocus, false},    {false, true, Morphable::ThreadFocus, false},
        {false, false, Morphable::ProcessFocus, true},
    };
    // Each case sets all three states, so none depends on the one before. A running process of the
    // group matters for group focus but not for the focused thread, while a blocking operation
    // disables the entry for both. The last case leaves nothing running or blocked for the checks
    // that follow.
    for (const auto &c : cases) {
        VProcess::setProcessesRunning(ProcessSet(1), c.running);
        Morphable::setBlockingOperation(c.blocking, QString());
        Morphable::setFocusMode(c.focus);
        QMenu again;
        emit editor->textWidget()->contextMenuRequested(5, counter, &again);
        // The entry is disabled and not left out, so it must be found in every case.
        QCOMPARE(findAction(again, QStringLiteral("Run to here"))->isEnabled(), c.enabled);
    }

    // Not a source view, or core files: only the editor's own entries.
    auto output = makeEditor(QString(), false);
    QMenu plain;
    emit output->textWidget()->contextMenuRequested(5, counter, &plain);
    QVERIFY(!findAction(plain, QStringLiteral("Run to here")));
    QVERIFY(!plain.isEmpty());
    Morphable::setCoreMode(true);
    QMenu core;
    emit editor->textWidget()->contextMenuRequested(5, counter, &core);
    QMenu standard;
    // The expected entries are taken from the editor itself, so the test does not repeat the
    // standard list.
    editor->addStandardContextMenuItems(&standard);
    QCOMPARE(actionTexts(core), actionTexts(standard));
}

void TestKyrCodeEditor::variablesOfLines()
{
    KyrCodeEditor::parseVariableGrabberOutput(
        m_variables,
        {QStringLiteral("3"), QStringLiteral("argc"), QStringLiteral("3"), QStringLiteral("n"), QStringLiteral("12"),
         QStringLiteral("i"), QStringLiteral("3"), QStringLiteral("n"), QStringLiteral("99"), QStringLiteral("lost"),
         QStringLiteral("5"), QStringLiteral("argc"), QStringLiteral("5"), QStringLiteral("total"),
         QStringLiteral("7")},
        41);
    QCOMPARE(m_variables.size(), 41);
    QCOMPARE(m_variables.at(3), QStringList({QStringLiteral("argc"), QStringLiteral("n")}));
    auto editor = makeEditor();

    // Line 12 is controlled by 3 (named first: no program arguments) and 5.
    editor->readControlFlowOutput({QStringLiteral("12,3,3,5"), QStringLiteral("7"), QStringLiteral("x,1"),
                                   QStringLiteral("500,1")});
    // In "12,3,3,5" the first number is the line and the rest are the lines that control it; the
    // repeated 3 is kept once. The entry "7" names no controlling line, "x" is no number, and 500
    // is outside the table.
    QCOMPARE(editor->controlFlowPerLine().at(12), QList<int>({3, 5}));
    QVERIFY(editor->controlFlowPerLine().at(7).isEmpty());
    QCOMPARE(editor->variablesOnLines(false, 12), QStringList(QStringLiteral("i")));
    QCOMPARE(editor->variablesOnLines(true, 12),
             QStringList({QStringLiteral("i"), QStringLiteral("n"), QStringLiteral("argc"), QStringLiteral("total")}));
    QCOMPARE(editor->variablesOnLines(false, 1, 5),
             QStringList({QStringLiteral("argc"), QStringLiteral("n"), QStringLiteral("total")}));

    // The tracepoint entry carries them, computed when it is chosen.
    QMenu menu;
    emit editor->textWidget()->markContextMenuRequested(12, &menu);
    // There are two tracepoint entries: the first with the line's own variables, the second with
    // those of the controlling lines added.
    QCOMPARE(actionTexts(menu).mid(0, 3),
             QStringList({QStringLiteral("Add breakpoint for All "), QStringLiteral("Add tracepoint for All (i)"),
                          QStringLiteral("Add tracepoint for All (i, n, argc, total)")}));
    QSignalSpy tracepoints(editor.get(), &KyrCodeEditor::requestTracepoint);
    // The table changes after the menu was filled and before the entry is chosen. The request then
    // carries both names, although the entry's text still reads "(i)".
    m_variables[12].append(QStringLiteral("j"));
    menu.actions().at(1)->trigger();
    QCOMPARE(tracepoints.at(0).at(2).toStringList(), QStringList({QStringLiteral("i"), QStringLiteral("j")}));

    // A selection that ends at the start of line 6 stops at line 5.
    QTextCursor cursor(editor->textWidget()->document()->findBlockByNumber(2));
    cursor.setPosition(editor->textWidget()->document()->findBlockByNumber(5).position(), QTextCursor::KeepAnchor);
    editor->textWidget()->setTextCursor(cursor);
    QCOMPARE(editor->selectedLinesVariables(false),
             QStringList({QStringLiteral("argc"), QStringLiteral("n"), QStringLiteral("total")}));

    // The list model over the shared table.
    KyrCodeEditor::VariablesOnLineModel *model = editor->variablesModel();
    // The rows include the unused entry 0, so a row number equals a line number.
    QCOMPARE(model->rowCount(), 41);
    QCOMPARE(model->data(model->index(3)).toStringList(), m_variables.at(3));
    QVERIFY(!model->data(model->index(3), Qt::ToolTipRole).isValid());
    // Row 42 would leave a gap after the 41 existing rows, and removing two rows from row 40 would
    // run past the end. Both are refused; inserting at 41 appends, which makes 43.
    QVERIFY(!model->insertRows(42, 1));
    QVERIFY(!model->removeRows(40, 2));
    QVERIFY(model->insertRows(41, 2));
    // The model works on m_variables itself, so the new rows appear there.
    QCOMPARE(m_variables.size(), 43);
}

void TestKyrCodeEditor::outdatedSourceBanner()
{
    const QString older = m_dir->filePath(QStringLiteral("older"));
    const QString newer = m_dir->filePath(QStringLiteral("newer"));
    QVERIFY(writeFile(older, "x"));
    QVERIFY(writeFile(newer, "x"));
    // The binaries' times are set relative to the source's own time, an hour each way, so neither
    // the clock nor a coarse file time can blur the order.
    const QDateTime sourceTime = QFileInfo(m_path).lastModified();
    for (const auto &entry : {std::make_pair(older, sourceTime.addSecs(-3600)), std::make_pair(newer, sourceTime.addSecs(3600))}) {
        QFile file(entry.first);
        // A file time can be set only while the file is open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(entry.second, QFileDevice::FileModificationTime));
    }
    // Listed for both; only the second in key order is older than the file.
    m_binaries.insert(m_dir->filePath(QStringLiteral("a-newer")), {m_path});
    // Renaming keeps the modification time. The up-to-date binary now comes first in the table, so
    // a check that stopped at the first entry would miss the older one.
    QVERIFY(QFile::rename(newer, m_dir->filePath(QStringLiteral("a-newer"))));
    m_binaries.insert(older, {m_path});

    auto editor = makeEditor();
    QVERIFY(editor->hasBanner(KyrCodeEditor::newerThanBinaryBanner()));
    const CodeEditor::BannerEntry banner = editor->banners().first();
    // The title names the binary by its file name, without its directory.
    QCOMPARE(banner.title, QStringLiteral("This file is newer than older. Please recompile then restart your "
                                          "debugging session."));
    QVERIFY(banner.toolTip.startsWith(QStringLiteral("<p>The source code has been modified since older was "
                                                     "compiled. Debug information may not match")));
    QVERIFY(banner.dismissible);

    // Turning the warning off removes it from the open view.
    m_config->setShowOutdatedSourceFileMessages(false);
    // The view hears of the changed setting through the event loop, so the check waits for it.
    QTRY_VERIFY(!editor->hasBanner(KyrCodeEditor::newerThanBinaryBanner()));

    // A Python file never shows it.
    m_config->setShowOutdatedSourceFileMessages(true);
    const QString script = m_dir->filePath(QStringLiteral("run.py"));
    QVERIFY(writeFile(script, "print(1)\n"));
    // The script was written just now and is listed for a binary an hour older than the source, so
    // by time alone it would get the banner. Its being Python is what keeps it away.
    m_binaries.insert(older, {m_path, script});
    auto python = makeEditor(script);
    QVERIFY(!python->hasBanner(KyrCodeEditor::newerThanBinaryBanner()));
}

void TestKyrCodeEditor::cloneKeepsNotesAndPlace()
{
    auto editor = makeEditor();
    editor->addLineNote(4, QStringLiteral("(style) first"));
    // A second note on the same line checks that the copy takes over every note and not just one
    // per line.
    editor->addLineNote(4, QStringLiteral("(style) second"));
    QTextCursor cursor(editor->textWidget()->document()->findBlockByNumber(30));
    editor->textWidget()->setTextCursor(cursor);
    // Declared before the copies, so it is destroyed after them. If a parent went first, it would
    // delete the children that the unique_ptr still owns.
    QWidget parent;
    std::unique_ptr<CodeEditor> copy(editor->clone(&parent));
    auto *view = qobject_cast<KyrCodeEditor *>(copy.get());
    QVERIFY(view);
    QCOMPARE(view->lineNotes().values(4).size(), 2);
    // The mark of the copy has to list the notes in the order in which they were added to the
    // original.
    QCOMPARE(view->breakpointMarkAt(4)->notes(),
             QStringList({QStringLiteral("(style) first"), QStringLiteral("(style) second")}));
    QCOMPARE(view->textWidget()->textCursor().position(), cursor.position());
    QCOMPARE(view->getDebugPath(), debugPath);
    // The addresses are compared: the copy uses the same table, so variables that arrive later
    // show in both views.
    QCOMPARE(view->variablesPerLine(), &m_variables);
    copy.reset();

    // A file the debugger did not find: the copy waits for the line its
    // original was sent to, and shows it once the file is found.
    auto missing = makeEditor(m_dir->filePath(QStringLiteral("not-here.c")));
    QVERIFY(missing->isShowingMissingFile());
    // The view has no text to move in, so the line is kept as pending, and clone() has to carry it
    // over.
    missing->jumpTo(30, 0, true);
    std::unique_ptr<CodeEditor> missingCopy(missing->clone(&parent));
    QVERIFY(missingCopy->isShowingMissingFile());
    QCOMPARE(missingCopy->pendingLine(), 30);
    missingCopy->reopenWithNewLocalPath(m_path, false);
    QCOMPARE(missingCopy->currentLine(), 30);
    missingCopy.reset();
}

CORVETH_TEST_MAIN(TestKyrCodeEditor)
#include "tst_kyrcodeeditor.moc"
