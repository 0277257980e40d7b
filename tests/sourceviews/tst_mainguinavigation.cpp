// The main GUI's jumps into the code view: a file shown once in its own
// editor, the cursor on the line asked for, and every jump recorded so
// that back and forward return to where the user was.

#include "gui/maingui.h"
#include "testmain.h"

#include "codeeditortesting.h"
#include "editormanagertesting.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "gui/findingfileswidget.h"
#include "gui/guiservices.h"
#include "gui/mainwindow.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "sampletool.h"
#include "testsupport.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

// Every test gets its own window, configuration and pair of source files, built in init() and torn
// down in cleanup(), so no editor or history entry carries over from one test to the next.
class TestMainGUINavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void jumpToOpensTheFileOnce();
    void backReturnsToWhereTheUserWas();
    void aMissingFileOpensOnceTheIndexFindsIt();
    void theEmptyCodeViewShowsTheInformationPage();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // These are built in init() and released in cleanup() in a set order, because the GUI holds on
    // to several of the others.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<version_control::Manager> m_vcs;
    std::unique_ptr<QTemporaryDir> m_dir;
    ManagerTestParser *m_parser = nullptr; // owned by ArgParser once installed
    std::unique_ptr<SampleTool> m_tool;
    std::unique_ptr<ManagerTestMainGUI> m_gui;
};

void TestMainGUINavigation::initTestCase()
{
    Portal::localPortal(true);
    // The signal docsChanged carries a CodeEditor pointer. QSignalSpy can only store an argument
    // whose type is registered, and the first test reads the pointer back with value<CodeEditor
    // *>().
    qRegisterMetaType<CodeEditor *>("CodeEditor*");
}

void TestMainGUINavigation::init()
{
    m_home = std::make_unique<TemporaryHome>();
    // Both configuration files lie in the temporary home, which is why the home is made first and
    // released last.
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_config->setSharedDirectory(m_home->path());
    m_tool = std::make_unique<SampleTool>(QStringLiteral("kyr"));
    m_tool->asDebugger();
    MorvaneTool::setCurrent(m_tool.get());
    m_vcs = std::make_unique<version_control::Manager>();
    m_dir = std::make_unique<QTemporaryDir>();
    for (const char *name : {"a.c", "b.c"})
        QVERIFY(writeFile(path(QString::fromLatin1(name)), "int a;\nint b;\nint c;\nint d;\nint e;\n"));
    m_parser = new ManagerTestParser;
    ArgParser::setInstance(m_parser);
    // The GUI is handed plain pointers to the parser and the version control manager, so both must
    // exist before this line and outlive the GUI.
    m_gui = std::make_unique<ManagerTestMainGUI>(MainWindow::instance(), m_parser, m_vcs.get());
    m_gui->buildMainWindow();
    QVERIFY(m_gui->editorManager());
}

void TestMainGUINavigation::cleanup()
{
    // The GUI goes first because it was built on the parser, the tool and the version control
    // manager. The installed parser and the current tool are then cleared before their local
    // pointers go, so that neither global is left pointing at a destroyed object.
    m_gui.reset();
    ArgParser::setInstance(nullptr);
    m_parser = nullptr;
    MorvaneTool::setCurrent(nullptr);
    m_vcs.reset();
    m_tool.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
}

void TestMainGUINavigation::jumpToOpensTheFileOnce()
{
    EditorManager *manager = m_gui->editorManager();
    QCOMPARE(manager->parent(), m_gui.get());
    QSignalSpy displayed(m_gui.get(), &MainGUI::fileDisplayed);
    QSignalSpy docs(m_gui.get(), &MainGUI::docsChanged);

    m_gui->jumpTo(path(QStringLiteral("a.c")), 3, 2);
    QCOMPARE(m_gui->created, QStringList{path(QStringLiteral("a.c"))});
    CodeEditor *a = manager->getActiveEditor();
    QVERIFY(a);
    QCOMPARE(a->getDebugPath(), path(QStringLiteral("a.c")));
    QCOMPARE(a->getLine(), 3);
    QCOMPARE(a->getColumn(), 2);
    QCOMPARE(m_gui->currentCodeEditor(), a);
    QCOMPARE(displayed.count(), 1);
    QVERIFY(!docs.isEmpty());
    QVERIFY(m_gui->connected.contains(a));

    // Three displays but two editors: a.c and b.c are created once each, and the second visit to
    // a.c finds the first editor again. The created list therefore stops at 2 while fileDisplayed
    // reaches 3.
    m_gui->jumpTo(path(QStringLiteral("b.c")), 1);
    m_gui->displayFile(path(QStringLiteral("a.c")), path(QStringLiteral("a.c")), true);
    QCOMPARE(manager->getActiveEditor(), a);
    QCOMPARE(m_gui->created.size(), 2);
    QCOMPARE(manager->codeViewer1()->count(), 2);
    QCOMPARE(displayed.count(), 3);

    // An empty path and a line without an editor do nothing.
    m_gui->jumpTo(QString(), 4);
    QCOMPARE(m_gui->created.size(), 2);
    // The spy is emptied first, so the count of 1 belongs to updateDocs() alone and its argument
    // is the editor that is active now.
    docs.clear();
    m_gui->updateDocs();
    QCOMPARE(docs.count(), 1);
    QCOMPARE(docs.at(0).at(0).value<CodeEditor *>(), a);
}

void TestMainGUINavigation::backReturnsToWhereTheUserWas()
{
    EditorManager *manager = m_gui->editorManager();
    m_gui->jumpTo(path(QStringLiteral("a.c")), 2);
    CodeEditor *a = manager->getActiveEditor();
    QVERIFY(a);
    // The user moves on in a.c, then jumps to a new file.
    a->jumpTo(4, 0, false);
    m_gui->jumpTo(path(QStringLiteral("b.c")), 3);
    CodeEditor *b = manager->getActiveEditor();
    QVERIFY(b && b != a);
    QVERIFY(manager->mBackAction->isEnabled());

    manager->mBackAction->trigger();
    QCOMPARE(manager->getActiveEditor(), a);
    QCOMPARE(a->getLine(), 4);
    manager->mBackAction->trigger();
    QCOMPARE(a->getLine(), 2);
    QVERIFY(!manager->mBackAction->isEnabled());

    // Two steps are needed: the first returns to a.c:4, the second to b.c:3, the newest entry.
    manager->mForwardAction->trigger();
    manager->mForwardAction->trigger();
    QCOMPARE(manager->getActiveEditor(), b);
    QCOMPARE(b->getLine(), 3);
    QVERIFY(!manager->mForwardAction->isEnabled());

    // A jump to a line of the current file is recorded too.
    m_gui->jumpTo(5);
    QCOMPARE(b->getLine(), 5);
    manager->goBackInNavigationHistory();
    QCOMPARE(b->getLine(), 3);
}

void TestMainGUINavigation::aMissingFileOpensOnceTheIndexFindsIt()
{
    EditorManager *manager = m_gui->editorManager();
    // The path stands for one recorded on another machine. The editor is still created and can be
    // looked up by this path, but it shows the missing-file state.
    const QString debugPath = QStringLiteral("/build/host/src/a.c");
    m_gui->jumpTo(debugPath, 2);
    CodeEditor *editor = manager->editorForPath(debugPath);
    QVERIFY(editor);
    QVERIFY(editor->isShowingMissingFile());

    // The two lists run in parallel: the debug path in the first is mapped to the local path at
    // the same position in the second. The mapping alone is not relied on to refresh the editor,
    // hence the explicit reload.
    m_gui->projectFilesIndex()->addPathMappings({debugPath}, {path(QStringLiteral("a.c"))});
    manager->reloadEditorsDisplayingMissingFiles();
    QVERIFY(!editor->isShowingMissingFile());
    QCOMPARE(editor->getLocalPath(), path(QStringLiteral("a.c")));
    // The editor keeps its debug path as its identity after the reload. Only the local path tells
    // where the text was read.
    QCOMPARE(editor->getDebugPath(), debugPath);
}

void TestMainGUINavigation::theEmptyCodeViewShowsTheInformationPage()
{
    EditorManager *manager = m_gui->editorManager();
    m_gui->infoPage = QStringLiteral("<p>See <a href=\"kyr/start.html\">the start</a></p>");
    m_gui->updateEmptyCodeViewPage();
    CodeViewContainerProxy *viewer = manager->codeViewContainer();
    // The one tab is the information page itself, as no document has been opened yet.
    QCOMPARE(viewer->count(), 1);
    auto *page = qobject_cast<FindingFilesWidget *>(viewer->currentWidget());
    QVERIFY(page);
    QCOMPARE(viewer->tabText(page), QStringLiteral("Missing Debugging Information"));
    QVERIFY(page->text().contains(QStringLiteral("the start")));

    // With a document open, the page is not added again.
    m_gui->jumpTo(path(QStringLiteral("a.c")), 1);
    m_gui->updateEmptyCodeViewPage();
    // The two tabs are the page from before and a.c. A third would mean that the second update had
    // added another page.
    QCOMPARE(viewer->count(), 2);
}

CORVETH_TEST_MAIN(TestMainGUINavigation)
CORVETH_TEST_SERVICES(TestMainGUINavigation, registerPortalServices(); registerGuiServices();)
#include "tst_mainguinavigation.moc"
