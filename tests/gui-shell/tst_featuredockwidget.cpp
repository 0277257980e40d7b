/*
 * Checks docks that can be hidden because their feature is unavailable, while the user's own wish
 * to see them is kept apart. A dock shows when the feature is there and the user wants it, so the
 * tests compare isHidden(), the actual state, with isUserVisible(), the wish. The docks are also
 * listed in a static registry, through which all wishes are restored or updated at once. The tests
 * share the one main window, so init() fills it and cleanup() must empty it again.
 */
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"

#include "testmain.h"

#include <QtTest>

#include <QLabel>

class TestFeatureDockWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unavailableFeatureHidesOnlyForTheProgram();
    void closedDockStaysClosed();
    void restoreAllShowsDocksHiddenForTheirFeature();
    void welcomePageKeepsTheFeatureHidden();
    void destroyedDockIsNeverTouched();

private:
    FeatureDockWidget *addDock(const QString &name);
    MainWindow *m_window = nullptr;
};

FeatureDockWidget *TestFeatureDockWidget::addDock(const QString &name)
{
    auto *dock = new FeatureDockWidget(m_window);
    dock->setObjectName(name);
    dock->setWindowTitle(name);
    dock->setWidget(new QLabel(name));
    m_window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Lets the pending show events run, so that the dock counts as shown before a test changes it.
    QCoreApplication::processEvents();
    return dock;
}

void TestFeatureDockWidget::init()
{
    m_window = MainWindow::instance();
    m_window->setCentralWidget(new QLabel(QStringLiteral("centre")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestFeatureDockWidget::cleanup()
{
    // The suspension is lifted first, as a test that failed midway may have left the docks hidden.
    // The registry must then be empty, or a dock would leak into the next test.
    m_window->restoreDocksAndToolBars();
    m_window->clearContents();
    QVERIFY(FeatureDockWidget::allDocks().isEmpty());
}

void TestFeatureDockWidget::unavailableFeatureHidesOnlyForTheProgram()
{
    FeatureDockWidget *dock = addDock("gpu");
    QVERIFY(dock->isUserVisible());
    dock->setFeatureAvailable(false);
    QVERIFY(dock->isHidden());
    // The dock is gone from the window, but the wish is untouched; that is what lets it return
    // below.
    QVERIFY(dock->isUserVisible());
    dock->setFeatureAvailable(true);
    QVERIFY(!dock->isHidden());
    QVERIFY(dock->isUserVisible());
}

void TestFeatureDockWidget::closedDockStaysClosed()
{
    FeatureDockWidget *dock = addDock("lines");
    dock->close();
    QCoreApplication::processEvents();
    QVERIFY(!dock->isUserVisible());
    // The feature going and coming back must not reopen a dock the user closed.
    dock->setFeatureAvailable(false);
    dock->setFeatureAvailable(true);
    QVERIFY(dock->isHidden());
    QVERIFY(!dock->isUserVisible());
}

void TestFeatureDockWidget::restoreAllShowsDocksHiddenForTheirFeature()
{
    FeatureDockWidget *unavailable = addDock("unavailable");
    FeatureDockWidget *closed = addDock("closed");
    closed->close();
    QCoreApplication::processEvents();
    // Two docks are now hidden for different reasons, and the restore may bring back just the one
    // whose feature is missing.
    unavailable->setFeatureAvailable(false);
    FeatureDockWidget::restoreAllUserVisibility();
    QVERIFY(!unavailable->isHidden());
    QVERIFY(closed->isHidden());

    // A restored layout counts as the user's choice.
    closed->show();
    // Takes the docks' present state as the wishes, so the dock closed earlier counts as wanted
    // now.
    FeatureDockWidget::updateAllUserVisibility();
    QVERIFY(closed->isUserVisible());
}

void TestFeatureDockWidget::welcomePageKeepsTheFeatureHidden()
{
    FeatureDockWidget *dock = addDock("tables");
    m_window->hideDocksAndToolBars();
    dock->setFeatureAvailable(true); // recorded, not applied while the page shows
    QVERIFY(dock->isHidden());
    QVERIFY(dock->isUserVisible());
    m_window->restoreDocksAndToolBars();
    QVERIFY(!dock->isHidden());
}

void TestFeatureDockWidget::destroyedDockIsNeverTouched()
{
    FeatureDockWidget *dock = addDock("gone");
    delete dock;
    // The pointer dangles here and serves as an address to look up. The two calls after it walk
    // the registry and would touch freed memory if the entry had stayed.
    QVERIFY(!FeatureDockWidget::allDocks().contains(dock));
    FeatureDockWidget::updateAllUserVisibility();
    FeatureDockWidget::restoreAllUserVisibility();
}

CORVETH_TEST_MAIN(TestFeatureDockWidget)
#include "tst_featuredockwidget.moc"
