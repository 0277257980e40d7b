// The Edit menu's find and jump commands and the code view's own pointers,
// in the debugger's window over a scripted session of two processes
// stopped in solver.c: Find opens the find bar on the code view with the
// word under its cursor, Find Next and Find Previous move between the
// matches, Jump to identifier goes where the debugger says the function
// is, Switch Header/Source opens the paired file and back, Find in Files
// starts from the code view's word, selecting lines asks the Current
// Line(s) view for their variables, and Ctrl-hover shows the pointing hand
// over a function the project's index knows.
//
// The slots run in order on one session; each command is triggered
// through the window's own action.

#include "modelsession.h"
#include "shellfixture.h"
#include "shellsession.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "gui/featuredockwidget.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/model/vprocess.h"
#include "editor/find.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/findinfilesdialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestEditCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void findOpensTheBarWithTheWordUnderTheCursor();
    void findNextAndPreviousMoveBetweenTheMatches();
    void jumpToIdentifierGoesToTheDefinition();
    void switchHeaderSourceOpensThePairedFile();
    void findInFilesStartsFromTheWordUnderTheCursor();
    void selectingLinesAsksTheCurrentLineView();
    void ctrlHoverShowsThePointingHandOverAKnownFunction();

private:
    QAction *editAction(const QString &text) const;
    CodeEditor *codeView() const { return m_gui->editorManager()->activeEditor(); }
    // "file:line" of the code view.
    QString codeViewPlace() const;
    // Puts the code view's cursor at that line and column, or selects
    // from there to the end of `toLine`.
    void placeCursor(int line, int column, int toLine = -1) const;
    // "line:column" of the code view's selection start, and its text.
    QString selection() const;
    int sentCount() const { return ScriptedLSystem2Impl::last()->sent.size(); }
    // The first command of that name sent from `from` on, if any.
    const SentText *sentSince(int from, const QString &name) const;

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
    QString m_solver;
};

void TestEditCommands::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    m_config = ShellFixture::prepareScriptedSession(m_home->path());
    // The installation's variable grabber of C sources, so that the code
    // view knows the variables of each line.
    const QString installation = m_home->path() + QStringLiteral("/inst");
    QVERIFY(QDir().mkpath(installation + QStringLiteral("/libexec")));
    const QString grabber = installation + QStringLiteral("/libexec/cpp_vargrabber");
    QVERIFY(QFile::copy(peerProgram(QStringLiteral("vargrabber-peer.sh")), grabber));
    QVERIFY(QFile::setPermissions(grabber, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ProductPaths::instance()->setInstallationDirectory(installation);

    m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    QVERIFY(m_gui);
    m_gui->mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui->mainWindow()));
    QVERIFY(ShellFixture::goLive(m_gui));

    // Both processes stop in work; rank 0's threads bring the code view
    // there.
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    far->answer(QStringLiteral("get threads"), QStringLiteral("threads-in-work.xml"));
    far->play(QStringLiteral("stop-in-work.xml"), -1, QStringLiteral("0-1"));
    QTRY_COMPARE_WITH_TIMEOUT(codeViewPlace(), QStringLiteral("solver.c:4"), 10000);
    QTRY_VERIFY(VProcess::current() && VProcess::current()->isPaused());
    m_solver = codeView()->getLocalPath();
}

void TestEditCommands::cleanupTestCase()
{
    QVERIFY(ShellFixture::closeWindow(m_gui));
    m_config.reset();
}

void TestEditCommands::cleanup()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QAction *TestEditCommands::editAction(const QString &text) const
{
    auto *menu = m_gui->mainWindow()->findChild<QMenu *>(QStringLiteral("EditMenu"));
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QString TestEditCommands::codeViewPlace() const
{
    const Position place = m_gui->editorManager()->currentPosition();
    return QStringLiteral("%1:%2").arg(place.file.fileName()).arg(place.line);
}

void TestEditCommands::placeCursor(int line, int column, int toLine) const
{
    CodeEditorBaseWidget *text = codeView()->textWidget();
    QTextCursor cursor(text->document()->findBlockByNumber(line - 1));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, column);
    if (toLine > 0) {
        cursor.setPosition(text->document()->findBlockByNumber(toLine - 1).position(), QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    text->setTextCursor(cursor);
}

QString TestEditCommands::selection() const
{
    const QTextCursor cursor = codeView()->textWidget()->textCursor();
    const QTextBlock block = cursor.document()->findBlock(cursor.selectionStart());
    return QStringLiteral("%1:%2 %3")
        .arg(block.blockNumber() + 1)
        .arg(cursor.selectionStart() - block.position())
        .arg(cursor.selectedText());
}

const SentText *TestEditCommands::sentSince(int from, const QString &name) const
{
    const QList<SentText> &sent = ScriptedLSystem2Impl::last()->sent;
    for (int i = from; i < sent.size(); ++i) {
        if (sent.at(i).name == name)
            return &sent.at(i);
    }
    return nullptr;
}

// --- The commands ------------------------------------------------------------------------------

void TestEditCommands::findOpensTheBarWithTheWordUnderTheCursor()
{
    // Line 12 reads "    int rank = 0;": the cursor stands inside rank.
    placeCursor(12, 9);
    QAction *find = editAction(QStringLiteral("&Find..."));
    QVERIFY(find);
    QVERIFY(find->isEnabled());
    find->trigger();
    Scrivel::FindSystem *system = Scrivel::FindSystem::instance();
    QVERIFY(system->isFindToolBarOpen());
    QCOMPARE(system->findText(), QStringLiteral("rank"));
    // The bar shows below the code view, whose text it searches.
    QWidget *bar = system->findToolBarWidget();
    QVERIFY(bar && codeView()->isAncestorOf(bar));
    QVERIFY(bar->isVisible());
    QCOMPARE(system->currentFind() ? system->currentFind()->editor() : nullptr,
             static_cast<QPlainTextEdit *>(codeView()->textWidget()));
}

void TestEditCommands::findNextAndPreviousMoveBetweenTheMatches()
{
    // Line 13 reads "    return rank < 8 ? work(rank) : other(rank);".
    QAction *next = editAction(QStringLiteral("Find &Next"));
    QAction *previous = editAction(QStringLiteral("Find Pre&vious"));
    QVERIFY(next && previous);
    QCOMPARE(next->shortcut(), QKeySequence(QKeySequence::FindNext));
    next->trigger();
    QCOMPARE(selection(), QStringLiteral("13:11 rank"));
    next->trigger();
    QCOMPARE(selection(), QStringLiteral("13:27 rank"));
    previous->trigger();
    QCOMPARE(selection(), QStringLiteral("13:11 rank"));
}

void TestEditCommands::jumpToIdentifierGoesToTheDefinition()
{
    // The cursor on work in line 13; the debugger of the current process
    // (paused) is asked where work is, and its answer moves the code view.
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    far->answer(QStringLiteral("findfunction"), QStringLiteral("position-findfunction-solve.xml"));
    placeCursor(13, 23);
    const int mark = sentCount();
    QAction *jump = editAction(QStringLiteral("Jump to i&dentifier under cursor"));
    QVERIFY(jump);
    QCOMPARE(jump->shortcut(), QKeySequence(Qt::Key_F2));
    jump->trigger();
    QVERIFY(waitUntil([&] { return sentSince(mark, QStringLiteral("findfunction")); }, 10000));
    QCOMPARE(ScriptedLSystem2Impl::parametersOf(sentSince(mark, QStringLiteral("findfunction"))->text)
                 .value(QStringLiteral("function")),
             QStringLiteral("work"));
    QTRY_COMPARE_WITH_TIMEOUT(codeViewPlace(), QStringLiteral("solver.c:2"), 10000);
}

void TestEditCommands::switchHeaderSourceOpensThePairedFile()
{
    const QString folder = m_home->path() + QStringLiteral("/src");
    QVERIFY(QDir().mkpath(folder));
    const QString source = folder + QStringLiteral("/grid.c");
    const QString header = folder + QStringLiteral("/grid.h");
    QVERIFY(writeFile(source, "#include \"grid.h\"\nint cells(void)\n{\n    return 4;\n}\n"));
    QVERIFY(writeFile(header, "int cells(void);\n"));
    QAction *switchFile = editAction(QStringLiteral("&Switch Header/Source"));
    QVERIFY(switchFile);
    QCOMPARE(switchFile->shortcut(), QKeySequence(QStringLiteral("F4")));

    // solver.c has no header beside it: the command stays off.
    QVERIFY(!switchFile->isEnabled());
    m_gui->jumpTo(source, 1);
    QTRY_COMPARE(codeViewPlace(), QStringLiteral("grid.c:1"));
    QTRY_VERIFY(switchFile->isEnabled());
    switchFile->trigger();
    QTRY_COMPARE(codeView()->getLocalPath(), header);
    QTRY_VERIFY(switchFile->isEnabled());
    switchFile->trigger();
    QTRY_COMPARE(codeView()->getLocalPath(), source);

    m_gui->jumpTo(m_solver, 13);
    QTRY_COMPARE(codeViewPlace(), QStringLiteral("solver.c:13"));
    QTRY_VERIFY(!switchFile->isEnabled());
}

void TestEditCommands::findInFilesStartsFromTheWordUnderTheCursor()
{
    // The cursor inside other in line 13.
    placeCursor(13, 37);
    QAction *findInFiles = editAction(QStringLiteral("Find &In Files..."));
    QVERIFY(findInFiles);
    QVERIFY(findInFiles->isEnabled());
    findInFiles->trigger();
    auto *dialog = m_gui->mainWindow()->findChild<FindInFilesDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->searchComboBox()->currentText(), QStringLiteral("other"));
    dialog->close();
}

void TestEditCommands::selectingLinesAsksTheCurrentLineView()
{
    FeatureDockWidget *dock = m_gui->currentLineDock();
    KyrCurrentLineView *view = m_gui->currentLineView();
    QVERIFY(dock && view);
    dock->show();
    dock->raise();
    QVERIFY(waitUntil([view] { return view->isVisible(); }));
    // Line 10 ("int main(void)") has no variables; selecting lines 11 to
    // 12 asks the current process for rank, and the view shows its value.
    placeCursor(10, 0);
    ModelSession::settle();
    const int mark = sentCount();
    placeCursor(11, 0, 12);
    QVERIFY2(waitUntil([&] { return sentSince(mark, QStringLiteral("evaluate expression list")); }, 10000),
             "selecting lines asked the Current Line(s) view for nothing");
    const SentText asked = *sentSince(mark, QStringLiteral("evaluate expression list"));
    QCOMPARE(ScriptedLSystem2Impl::parametersOf(asked.text).value(QStringLiteral("expressions")),
             QStringLiteral("rank"));
    QCOMPARE(asked.nodes, QStringLiteral("0"));
    ScriptedLSystem2Impl::last()->play(QStringLiteral("variables-current-line.xml"), asked.uid, asked.nodes);
    VariableModel *model = view->variableModel();
    QVERIFY(waitUntil([model] { return model->index(0, 1).data().toString() == QLatin1String("8"); }, 10000));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("rank"));
    dock->hide();
}

void TestEditCommands::ctrlHoverShowsThePointingHandOverAKnownFunction()
{
    // The project's index knows where work is defined, not rank.
    ProjectFilesIndex *index = m_gui->projectFilesIndex();
    QVERIFY(index);
    index->addFoundFile(codeView()->getDebugPath(), m_solver);
    index->addTags(m_solver, {IndexEntry(QStringLiteral("work"), QStringLiteral("work(int rank)"), 2,
                                         IndexEntry::Function)});
    CodeEditorBaseWidget *text = codeView()->textWidget();
    const auto hover = [text](int line, int column, Qt::KeyboardModifiers modifiers) {
        QTextCursor cursor(text->document()->findBlockByNumber(line - 1));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, column);
        const QPoint at = text->cursorRect(cursor).center() + QPoint(1, 0);
        QMouseEvent move(QEvent::MouseMove, at, text->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         modifiers);
        QApplication::sendEvent(text->viewport(), &move);
    };
    const auto shape = [] {
        return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
    };
    // Line 13: "    return rank < 8 ? work(rank) : other(rank);".
    hover(13, 23, Qt::ControlModifier);
    QCOMPARE(shape(), int(Qt::PointingHandCursor));
    hover(13, 12, Qt::ControlModifier);
    QCOMPARE(shape(), -1);
    hover(13, 24, Qt::ControlModifier);
    QCOMPARE(shape(), int(Qt::PointingHandCursor));
    hover(13, 24, Qt::NoModifier);
    QCOMPARE(shape(), -1);
}

CORVETH_TEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
