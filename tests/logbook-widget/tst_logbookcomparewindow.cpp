/*
 * Drives the window that shows one logbook or compares two: its tool bar and modes, the coupled
 * scrolling, the repeated jump signals, and the loading of saved pages. Each test gets a fresh
 * window from init(), while the configuration in a temporary directory is created once and
 * outlives them. The scrolling test first fills both sides through showScrollingSides(), because a
 * scroll bar without a range would clamp every value it is given.
 */
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "testmain.h"

#include "config/kyrconfig.h"
#include "gui/logaddtracepoint.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"

#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

namespace {

// Each message is its text repeated six times, which makes the rows wide enough to need the
// horizontal scroll bar as well. The tree takes over the new items.
void fillRows(LogbookView *view, int rows)
{
    LogbookWidget *widget = view->widget();
    for (int row = 0; row < rows; ++row)
        widget->addTopLevelRow(new QTreeWidgetItem({"0:00", "0", QString(),
                                                    QStringLiteral("a long message in row %1 ").arg(row).repeated(6)}));
}

// The bar belongs to the tree, so the pointer is good only as long as the window lives.
QScrollBar *vertical(LogbookView *view)
{
    return view->widget()->tree()->verticalScrollBar();
}

QScrollBar *horizontal(LogbookView *view)
{
    return view->widget()->tree()->horizontalScrollBar();
}

} // namespace

class TestLogbookCompareWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<LogbookCompareWindow> m_window;

    // Both sides shown with more rows than fit, so both scroll.
    void showScrollingSides()
    {
        m_window->showRHSLogbook(true);
        fillRows(m_window->leftView(), 200);
        fillRows(m_window->rightView(), 200);
        m_window->resize(1000, 400);
        m_window->show();
        // Ranges appear only once the rows are laid out, hence the waiting. The limits leave room
        // for the positions used later: the largest is 45 vertically and 12 horizontally, so no
        // value is cut off at the upper end by accident.
        QTRY_VERIFY(vertical(m_window->leftView())->maximum() > 50);
        QTRY_VERIFY(vertical(m_window->rightView())->maximum() > 50);
        QTRY_VERIFY(horizontal(m_window->leftView())->maximum() > 20);
        QTRY_VERIFY(horizontal(m_window->rightView())->maximum() > 20);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Both paths lie in the temporary directory, which keeps the test apart from the
        // configuration of the user who runs it.
        m_config = std::make_unique<KyrConfig>(m_home.filePath(QStringLiteral("system.conf")),
                                               m_home.filePath(QStringLiteral("user.conf")));
    }
    void cleanupTestCase() { m_config.reset(); }
    // A new window for each test keeps the mode, the lock and loaded pages of one test out of the
    // next.
    void init() { m_window = std::make_unique<LogbookCompareWindow>(nullptr, "compare window"); }
    void cleanup() { m_window.reset(); }

    void constructionGivesBothSidesAndTheToolBar()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("compare window"));
        QCOMPARE(m_window->leftView()->side(), 1);
        QCOMPARE(m_window->rightView()->side(), 2);
        QCOMPARE(m_window->leftView()->compareWindow(), m_window.get());
        QCOMPARE(m_window->rightView()->compareWindow(), m_window.get());
        QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);
        // The close button is wanted and the minimize button is not, so both flags are checked.
        QVERIFY(!(m_window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(m_window->toolBar()->orientation(), Qt::Vertical);
        QCOMPARE(m_window->toolBar()->iconSize(), QSize(32, 32));
        QCOMPARE(m_window->lockAction()->text(), QStringLiteral("&Lock"));
        QCOMPARE(m_window->lockAction()->toolTip(), QStringLiteral("Scroll logbooks together"));
        QCOMPARE(m_window->compareAction()->toolTip(), QStringLiteral("Compare logbook with another logbook file"));
        QVERIFY(m_window->lockAction()->isCheckable() && m_window->compareAction()->isCheckable());
        // The pictures are the program's own resources.
        QVERIFY(!m_window->lockAction()->icon().pixmap(32).isNull());
        QVERIFY(!m_window->compareAction()->icon().pixmap(32).isNull());
        QVERIFY(!m_window->isLocked());
    }

    // Single mode shows one logbook and offers "&Compare"; comparison shows
    // both and offers "&Lock". Checking "&Compare" switches over.
    void modes()
    {
        m_window->showRHSLogbook(false);
        // The window has to be shown before the checks below, since isVisible() is false for a
        // widget whose window is hidden.
        m_window->show();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Logbook View"));
        // Comparing the whole list proves that the other action is gone from the bar, not merely
        // that this one is there.
        QCOMPARE(m_window->toolBar()->actions(), QList<QAction *>{m_window->compareAction()});
        QVERIFY(m_window->leftView()->widget()->isVisible());
        QVERIFY(!m_window->rightView()->widget()->isVisible());

        // trigger() toggles the checkable action as a click would, so the switch to comparison
        // comes from the action and not from a direct call.
        m_window->compareAction()->trigger();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Logbook Files Comparison"));
        QCOMPARE(m_window->toolBar()->actions(), QList<QAction *>{m_window->lockAction()});
        QVERIFY(m_window->rightView()->widget()->isVisible());

        m_window->showRHSLogbook(false);
        QCOMPARE(m_window->toolBar()->actions(), QList<QAction *>{m_window->compareAction()});
        // The action has to be unchecked again on the way back; otherwise the next click would
        // uncheck it instead of starting a comparison.
        QVERIFY(!m_window->compareAction()->isChecked());
        QVERIFY(!m_window->rightView()->widget()->isVisible());
    }

    // Locked at left 10 and right 25, the sides keep 15 apart; a side that
    // runs out of range stops at its end and the side the user scrolled
    // stays where it was put.
    void lockedSidesScrollTogether()
    {
        showScrollingSides();
        LogbookView *left = m_window->leftView();
        LogbookView *right = m_window->rightView();
        vertical(left)->setValue(10);
        vertical(right)->setValue(25);
        // The left side is still at 10 after the right one moved, so nothing is coupled before the
        // lock.
        QCOMPARE(vertical(left)->value(), 10);

        m_window->lockAction()->trigger();
        QVERIFY(m_window->isLocked());
        // The offset is 25 - 10 = 15, so moving the left side to 20 puts the right one at 35.
        vertical(left)->setValue(20);
        QCOMPARE(vertical(right)->value(), 35);
        vertical(right)->setValue(5);
        // The left side would have to go to 5 - 15 = -10 and stops at its minimum instead.
        QCOMPARE(vertical(left)->value(), vertical(left)->minimum());
        // The stop on the left must not act back on the right: following a left side at 0 would
        // push it to 15.
        QCOMPARE(vertical(right)->value(), 5);

        // Horizontally the sides are expected at equal positions, and either side can lead.
        horizontal(left)->setValue(12);
        QCOMPARE(horizontal(right)->value(), 12);
        horizontal(right)->setValue(3);
        QCOMPARE(horizontal(left)->value(), 3);

        // Unlocked, each side scrolls alone; locking again takes a new offset.
        m_window->lockAction()->trigger();
        QVERIFY(!m_window->isLocked());
        vertical(left)->setValue(40);
        QCOMPARE(vertical(right)->value(), 5);
        horizontal(left)->setValue(9);
        QCOMPARE(horizontal(right)->value(), 3);
        // Now the left side is at 40 and the right one at 5, an offset of -35. Moving the left to
        // 45 therefore gives 10, where the old offset of 15 would have given 60.
        m_window->syncComparedLogbooks(true);
        vertical(left)->setValue(45);
        QCOMPARE(vertical(right)->value(), 10);
    }

    // A double click on a tracepoint row of either side reaches the
    // window's own signals.
    void sidesJumpsAreRepeated()
    {
        QSignalSpy lines(m_window.get(), &LogbookCompareWindow::jumpTo);
        QSignalSpy functions(m_window.get(), &LogbookCompareWindow::jumpToFunction);
        // This event has no function name but a file and a line, so its double click must arrive
        // as jumpTo. The edited one below names a function and must arrive as jumpToFunction.
        const LogAddTracepoint added(QString(), QStringLiteral("a.c"), 10, 5, QStringLiteral("Add tracepoint 5"),
                                     ProcessSet(0));
        const LogEditTracepoint edited(QStringLiteral("work"), QStringLiteral("b.c"), 20, 6,
                                       QStringLiteral("Edit tracepoint 6"), ProcessSet(0));
        m_window->leftView()->log(&added);
        m_window->rightView()->log(&edited);
        QTreeWidget *leftTree = m_window->leftView()->widget()->tree();
        QTreeWidget *rightTree = m_window->rightView()->widget()->tree();
        // The tree's signal is emitted directly with the row's item, so the test depends on no
        // mouse position or visible row.
        emit leftTree->itemDoubleClicked(leftTree->topLevelItem(0), 0);
        emit rightTree->itemDoubleClicked(rightTree->topLevelItem(0), 0);
        // One signal of each sort for two double clicks also shows that neither row raises both.
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.at(0), (QVariantList{"a.c", 10}));
        QCOMPARE(functions.count(), 1);
        QCOMPARE(functions.at(0).at(0).toString(), QStringLiteral("work"));
    }

    // A saved page on either side, and a copy of the current logbook on
    // the left; a page that cannot be read loads nothing.
    void pagesAndTheCurrentLogbook()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        LogbookView main(0, nullptr, nullptr);
        const LogMessage started(LogMessage::Info, QStringLiteral("Started"), QStringLiteral("details"));
        main.log(&started);
        const QString page = dir.filePath(QStringLiteral("page.html"));
        // The page has to be written before either side can load it; comparing the texts
        // afterwards checks saving and loading together.
        QVERIFY(main.exportHtml(page, false));

        QVERIFY(m_window->loadRight(page));
        QCOMPARE(m_window->rightView()->contentsText(), main.contentsText());
        QVERIFY(m_window->loadLeft(page));
        QCOMPARE(m_window->leftView()->contentsText(), main.contentsText());

        // The left side still shows the loaded page, so this call also has to replace what is
        // there.
        m_window->showCurrentLogbook(main.logbook());
        QVERIFY(m_window->leftView()->isRegistered());
        QCOMPARE(m_window->leftView()->fileName(), QStringLiteral("Current Logbook"));
        QCOMPARE(m_window->leftView()->logbook()->count(), main.logbook()->count());

        QVERIFY(!m_window->loadRight(dir.filePath(QStringLiteral("absent.html"))));
    }
};

CORVETH_TEST_MAIN(TestLogbookCompareWindow)
#include "tst_logbookcomparewindow.moc"
