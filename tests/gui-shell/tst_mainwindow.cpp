/*
 * Checks the main window's record of which docks and tool bars the user wants to see, and how that
 * record survives the welcome page. hideDocksAndToolBars() suspends them all, wishes made
 * meanwhile are just recorded, and restoreDocksAndToolBars() applies the record. Further tests
 * cover the popup menu, a refused close, the size hint and the emptying of the window. The window
 * is a single instance shared by the tests, so each must leave it visible and cleanup() takes out
 * what was added.
 */
#include "gui/mainwindow.h"

#include "testmain.h"

#include <QtTest>

#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void welcomePageBringsBackWhatTheUserWanted();
    void wishesWhileSuspendedApplyOnRestore();
    void destroyedDocksAreForgotten();
    void popupMenuGreysDisabledDocks();
    void refusedCloseIsIgnoredOnce();
    void sizeHintFollowsTheScreen_data();
    void sizeHintFollowsTheScreen();
    void clearContentsEmptiesTheWindow();

private:
    QDockWidget *addDock(const QString &name, Qt::DockWidgetArea area = Qt::LeftDockWidgetArea);
    // Points to the shared instance, which the test does not own; init() sets it anew before each
    // test.
    MainWindow *m_window = nullptr;
};

QDockWidget *TestMainWindow::addDock(const QString &name, Qt::DockWidgetArea area)
{
    auto *dock = new QDockWidget(name, m_window);
    dock->setObjectName(name);
    dock->setWidget(new QLabel(name));
    m_window->addDockWidget(area, dock);
    QCoreApplication::processEvents(); // shown, as a dock the user sees
    return dock;
}

void TestMainWindow::init()
{
    m_window = MainWindow::instance();
    QVERIFY(m_window);
    m_window->setCentralWidget(new QLabel(QStringLiteral("centre")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanup()
{
    // The suspension ends before the contents go, so the next test starts with an unsuspended
    // window. clearContents() leaves tool bars in place, hence their separate deletion.
    m_window->restoreDocksAndToolBars();
    m_window->clearContents();
    qDeleteAll(m_window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly));
}

// Five widgets go in with different histories: open, behind a tab, closed by the user, a tool bar,
// and a dock the window was never told about. All must hide, and all but the closed one must
// return.
void TestMainWindow::welcomePageBringsBackWhatTheUserWanted()
{
    QDockWidget *open = addDock("open");
    QDockWidget *tabbed = addDock("tabbed");
    m_window->tabifyDockWidget(open, tabbed);
    open->raise(); // tabbed is now behind open: invisible but wanted
    QDockWidget *closed = addDock("closed", Qt::RightDockWidgetArea);
    closed->close(); // as the user's close button does
    QToolBar *toolBar = m_window->addToolBar(QStringLiteral("tools"));
    // Placed without the window's operations and never shown by itself.
    auto *plain = new QDockWidget(QStringLiteral("plain"), m_window);
    // The cast picks QMainWindow's own function and so goes past the one MainWindow offers, which
    // leaves this dock unrecorded.
    static_cast<QMainWindow *>(m_window)->addDockWidget(Qt::BottomDockWidgetArea, plain);
    QCoreApplication::processEvents();

    // This hiding is the program's doing and must not be recorded as the user's wish, or nothing
    // would come back.
    m_window->hideDocksAndToolBars();
    for (QWidget *widget : std::initializer_list<QWidget *>{open, tabbed, closed, toolBar, plain})
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));

    m_window->restoreDocksAndToolBars();
    QVERIFY(!open->isHidden());
    QVERIFY(!tabbed->isHidden());
    QVERIFY(closed->isHidden());
    QVERIFY(!toolBar->isHidden());
    QVERIFY(!plain->isHidden()); // first seen by the hide: counts as wanted
    QVERIFY(!m_window->areDocksSuspended());

    // After the page, the user's changes are recorded again.
    open->close();
    QCoreApplication::processEvents();
    bool known = false;
    // The result alone cannot tell "not wanted" from "never recorded"; the out parameter known
    // makes that difference.
    QVERIFY(!m_window->wantedVisibility(open, &known));
    QVERIFY(known);
}

void TestMainWindow::wishesWhileSuspendedApplyOnRestore()
{
    QDockWidget *dock = addDock("dock");
    dock->close();
    QCoreApplication::processEvents();
    m_window->hideDocksAndToolBars();
    // While suspended, the wish replaces the earlier close in the record but leaves the dock
    // hidden until the restore.
    m_window->setWidgetVisible(dock, true);
    QVERIFY(dock->isHidden());
    m_window->restoreDocksAndToolBars();
    QVERIFY(!dock->isHidden());

    m_window->setWidgetVisible(dock, false); // not suspended: applies at once
    QVERIFY(dock->isHidden());
}

void TestMainWindow::destroyedDocksAreForgotten()
{
    QDockWidget *dock = addDock("doomed");
    auto *plainBar = new QToolBar(QStringLiteral("plain bar"), m_window);
    // The cast avoids MainWindow's own addToolBar(), so the window first meets this bar when it
    // hides everything.
    static_cast<QMainWindow *>(m_window)->addToolBar(plainBar); // its destruction is not reported
    m_window->hideDocksAndToolBars();
    // Both are deleted while suspended, when the window holds a record of them that the restore
    // would otherwise act on.
    delete dock;
    delete plainBar;
    m_window->restoreDocksAndToolBars(); // must not touch either
    // Starts as true, so that a false afterwards shows the call has written it. The deleted
    // widgets' pointers serve as lookup keys and are not followed.
    bool known = true;
    m_window->wantedVisibility(dock, &known);
    QVERIFY(!known);
    m_window->wantedVisibility(plainBar, &known);
    QVERIFY(!known);
}

void TestMainWindow::popupMenuGreysDisabledDocks()
{
    QDockWidget *enabled = addDock("enabled");
    QDockWidget *disabled = addDock("disabled");
    disabled->setEnabled(false);
    QCoreApplication::processEvents();
    // createPopupMenu() hands the menu to the caller, so the pointer frees it at the end of the
    // test.
    std::unique_ptr<QMenu> menu(m_window->createPopupMenu());
    QVERIFY(menu);
    // The disabled dock keeps its entry in the menu; the entry is greyed, not dropped.
    QVERIFY(menu->actions().contains(disabled->toggleViewAction()));
    QVERIFY(!disabled->toggleViewAction()->isEnabled());
    QVERIFY(enabled->toggleViewAction()->isEnabled());
}

void TestMainWindow::refusedCloseIsIgnoredOnce()
{
    QSignalSpy aboutToClose(m_window, &MainWindow::aboutToClose);
    bool refuse = true;
    // The slot must run inside close(), before the window decides; a queued call would bring the
    // refusal too late.
    auto connection = connect(
        m_window, &MainWindow::aboutToClose, m_window,
        [&] {
            if (refuse)
                m_window->ignoreNextClose();
        },
        Qt::DirectConnection);
    QVERIFY(!m_window->close());
    QCOMPARE(aboutToClose.count(), 1);
    QVERIFY(m_window->isVisible());
    refuse = false;
    // The refusal holds for one close: with no new ignoreNextClose() this one goes through, though
    // the signal is still sent.
    QVERIFY(m_window->close());
    QCOMPARE(aboutToClose.count(), 2);
    // The lambda refers to a local variable and the window outlives this test, so a later close
    // would read a dead reference.
    disconnect(connection);
    // The accepted close hid the shared window, so it is shown again.
    m_window->show();
}

void TestMainWindow::sizeHintFollowsTheScreen_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("base");
    QTest::addColumn<QSize>("expected");
    // Three quarters of this screen would be 768 x 576, below the least size of 900 x 600, which
    // is used instead.
    QTest::newRow("small screen") << QRect(0, 0, 1024, 768) << QSize(100, 100) << QSize(900, 600);
    // Three quarters of 2560 x 1440 is 1920 x 1080, above the least size.
    QTest::newRow("large screen") << QRect(0, 0, 2560, 1440) << QSize(100, 100) << QSize(1920, 1080);
    // The base hint wins where it is larger than the size worked out from the screen.
    QTest::newRow("large base hint") << QRect(0, 0, 1024, 768) << QSize(1000, 700) << QSize(1000, 700);
}

void TestMainWindow::sizeHintFollowsTheScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, base);
    QFETCH(QSize, expected);
    QCOMPARE(MainWindow::sizeHintFor(screen, base), expected);
}

void TestMainWindow::clearContentsEmptiesTheWindow()
{
    // Guarded pointers turn null on destruction, so the checks below prove the objects are deleted
    // by the time clearContents() returns, not merely hidden or due for deletion later.
    QPointer<QDockWidget> dock = addDock("dock");
    m_window->menuBar()->addMenu(QStringLiteral("&File"));
    QPointer<QDialog> dialog = new QDialog(m_window);
    QPointer<QLabel> status = new QLabel(QStringLiteral("status"));
    m_window->statusBar()->addWidget(status);
    m_window->statusBar()->showMessage(QStringLiteral("message"));
    QPointer<QWidget> central = m_window->centralWidget();
    QToolBar *toolBar = m_window->addToolBar(QStringLiteral("kept"));
    m_window->setWidgetVisible(dock, true);

    m_window->clearContents();
    QVERIFY(m_window->menuBar()->actions().isEmpty());
    QVERIFY(!dock);
    QVERIFY(!dialog);
    QVERIFY(!status);
    QVERIFY(!central);
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
    QVERIFY(m_window->findChildren<QToolBar *>().contains(toolBar)); // tool bars stay
    bool known = true;
    // The bar stays, but its recorded wish is gone, so the next contents start with no old
    // choices.
    m_window->wantedVisibility(toolBar, &known);
    QVERIFY(!known);
}

CORVETH_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
