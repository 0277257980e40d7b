// The progress window of a range whose views take long to take the new
// trees in, on an X server of its own with a window manager, as a user's
// desktop shows it: a profile of about 200,000 stack rows (a wide program
// whose kernels each call a leaf, testprofiles.h) opened whole with "*",
// then a range. While the stacks
// view records its open rows and opens them again, the window is on screen,
// painted from its first appearance (the work goes on only once it is) at
// the size its texts take, and its bar for the views moves; its Cancel,
// once the trees are built, ends the opening of the rows there, the chosen
// row staying chosen. About 11 s: four openings of a profile of 300,000
// nodes, each opened whole, on the X server.

#include "orqguitesting.h"
#include "screensize.h"
#include "testprofiles.h"
#include "xvfbtesting.h"

#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/progressobject.h"
#include "config/kyrconfig.h"
#include "gui/openmemory.h"
#include "gui/mainwindow.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/multisamplepsvmodelprogresswidget.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

OrqParallelStackView *shownStacks(OrqMainGUI *gui)
{
    for (OrqParallelStackView *view : {gui->psv(), gui->mainThreadOnlyPSV(), gui->mainThreadStretchedPSV()})
        if (view && view->isVisible() && view->model()->rowCount() > 0)
            return view;
    return nullptr;
}

int openRows(const QTreeView *view)
{
    int open = 0;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        if (at.isValid() && !view->isExpanded(at))
            continue;
        open += at.isValid();
        for (int row = 0; row < view->model()->rowCount(at); ++row)
            pending.push_back(view->model()->index(row, 0, at));
    }
    return open;
}

// The texts of the current row and the rows above it.
QStringList currentPath(const QTreeView *view)
{
    QStringList path;
    for (QModelIndex at = view->currentIndex().siblingAtColumn(0); at.isValid(); at = at.parent())
        path.prepend(at.data().toString());
    return path;
}

// The values the views' bar of the progress window was painted with while
// the stacks view was busy, and whether the window was shown at each.
class BarPaints : public QObject
{
public:
    bool busy = false;
    QList<int> values;
    bool hiddenAtAPaint = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && busy) {
            auto *bar = static_cast<QProgressBar *>(watched);
            values << bar->value();
            hiddenAtAPaint = hiddenAtAPaint || !bar->window()->isVisible();
        }
        return false;
    }
};

// Whether the progress window has been painted with the window system
// showing it (exposed): a window on the screen before that is an empty
// frame. And the size it showed with.
class WindowPaints : public QObject
{
public:
    bool paintedOnScreen = false;
    QSize shownSize;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = static_cast<QWidget *>(watched);
        const QWindow *window = widget->windowHandle();
        if (event->type() == QEvent::Paint && window && window->isExposed())
            paintedOnScreen = true;
        if (event->type() == QEvent::Show && !shownSize.isValid())
            shownSize = widget->size();
        return false;
    }
};

QString valuesText(const QList<int> &values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts.join(QLatin1String(", "));
}

} // namespace

class TestOrqViewsProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void theProgressStaysLiveWhileTheViewsOpenTheRows_data();
    void theProgressStaysLiveWhileTheViewsOpenTheRows();

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_dir;
    QString m_profile;
};

void TestOrqViewsProgress::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    // Every row shown, as the rows' own label tells a user to ask for.
    qputenv("MORVANE_OMIT_INSIGNIFICANT_ITEMS", "0");
    QString error;
    m_profile = TestProfiles::writeWide(m_dir.path(), 46, 2, &error, true);
    QVERIFY2(!m_profile.isEmpty(), qPrintable(error));
}

void TestOrqViewsProgress::cleanup()
{
    OrqGuiTesting::stop();
}

void TestOrqViewsProgress::theProgressStaysLiveWhileTheViewsOpenTheRows_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("cancel");
    for (const QSize &screen : {QSize(1600, 1000), QSize(1280, 800)}) {
        const QString name = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        QTest::newRow(qPrintable(name + QStringLiteral(", kept"))) << screen << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", cancelled"))) << screen << true;
    }
}

void TestOrqViewsProgress::theProgressStaysLiveWhileTheViewsOpenTheRows()
{
    QFETCH(QSize, screen);
    QFETCH(bool, cancel);
    QVERIFY(TestSupport::useScreen(screen));
    OrqMainGUI *gui = OrqGuiTesting::start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), m_profile});
    QVERIFY(gui);
    QVERIFY(OrqGuiTesting::waitForExploring(gui));
    QVERIFY(QTest::qWaitForWindowExposed(MainWindow::instance()));
    OrqParallelStackView *view = shownStacks(gui);
    QVERIFY(view);

    // Every row opened, and a row deep in the tree chosen.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Asterisk);
    // The 99,499 rows with rows below them open (a row without keeps no open
    // state), the view laying out 196,835 rows: enough for the opening of
    // the rows again to hand over to the events several times.
    const int open = openRows(view);
    QVERIFY2(open > 90000, qPrintable(QString::number(open)));
    QModelIndex chosen = view->model()->index(0, 0);
    for (int row : {3, 5, 7})
        chosen = view->model()->index(std::min(row, view->model()->rowCount(chosen) - 1), 0, chosen);
    view->setCurrentIndex(chosen.siblingAtColumn(1));
    const QStringList chosenPath = currentPath(view);
    QCOMPARE(chosenPath.size(), 4);

    // The views' update begins once the window is due, so that what it
    // shows while the stacks view works is the window's own doing.
    BarPaints paints;
    // The values the bar was given while its paints are counted.
    QList<int> told;
    WindowPaints windowPaints;
    bool blankAtAStep = false;
    bool grewAfterShowing = false;
    bool armed = false;
    bool resetting = false;
    QElapsedTimer sinceSelect;
    QObject listeners;
    ProfilerDataSelection *selection = gui->selection();
    // Cancel, at the first hand-over of the stacks view's opening of its
    // rows again once the trees are built at which the bar has been painted
    // twice (their opening is quick since the view's layout waits for the last
    // row: a timer of the test's own could miss its few hand-overs; and the
    // record of the open rows, quick too, may have come and gone before the
    // first step the bar was given).
    bool cancelled = false;
    const auto cancelOpening = [&] {
        if (!cancel || cancelled || !resetting || !view->displayMemory()->isOpeningRows()
            || paints.values.size() < 2)
            return;
        auto *window = MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>();
        if (!window)
            return;
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        cancelled = true;
    };
    connect(selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, &listeners,
            [&](MultiSamplePSVModelProgress *progress) {
                // The window's paints from its first (it may show on its own
                // time while the trees are built, before the views' first
                // step).
                if (auto *window = MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>())
                    window->installEventFilter(&windowPaints);
                // In the first step of the views' work, before the step is
                // told (guiUpdateStepped), so that the window shows itself
                // there, where the work runs no events after it.
                connect(progress->viewsProgress(), &ProgressObject::progressChanged, &listeners, [&](int value) {
                    if (paints.busy)
                        told << value;
                    if (std::exchange(armed, true))
                        return;
                    while (sinceSelect.elapsed() < 600) {
                    }
                    auto *window = MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>();
                    QVERIFY(window && window->viewsRow());
                    window->viewsRow()->findChild<QProgressBar *>()->installEventFilter(&paints);
                    window->removeEventFilter(&windowPaints);
                    window->installEventFilter(&windowPaints);
                    paints.busy = true;
                });
                // After the window's own: the work goes on from here, once
                // the window has shown itself.
                connect(progress, &MultiSamplePSVModelProgress::guiUpdateStepped, &listeners, [&] {
                    cancelOpening();
                    auto *window = MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>();
                    if (armed && window && window->isVisible() && !windowPaints.paintedOnScreen)
                        blankAtAStep = true;
                    // A window that grows once on the screen (its texts
                    // laid out only then) shows its new part unpainted.
                    if (armed && window && window->isVisible() && window->size() != windowPaints.shownSize)
                        grewAfterShowing = true;
                });
            });
    // Until the view's display memory has given the rows back.
    connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, &listeners, [&resetting] { resetting = true; });
    connect(view->displayMemory(), &OpenMemory::rowsOpened, &listeners, [&paints] { paints.busy = false; });
    sinceSelect.start();
    selection->select(0, 0);
    QCOMPARE(selection->startIndex(), 0);
    QCOMPARE(selection->endIndex(), 0);
    QVERIFY2(paints.values.size() >= 2,
             qPrintable(QStringLiteral("the views' bar was painted %1 times while the stacks view took the range in")
                            .arg(paints.values.size())));
    // The bar fills as the open rows are recorded and starts again for the
    // views' stages, the rows opened again within the first: it moved if
    // any two paints differ. (Work quick enough to hand over only once in
    // its stages gives the bar nothing to move to.)
    const auto differ = [](const QList<int> &values) {
        return std::any_of(values.cbegin(), values.cend(), [&values](int value) { return value != values.first(); });
    };
    QVERIFY2(differ(paints.values) || cancel || !differ(told),
             qPrintable(QStringLiteral("the views' bar did not move (painted at %1, given %2)")
                            .arg(valuesText(paints.values), valuesText(told))));
    QVERIFY2(!paints.hiddenAtAPaint, "the progress window was not shown while its bar was painted");
    QVERIFY2(!blankAtAStep, "the work went on with the progress window on the screen unpainted");
    QVERIFY2(!grewAfterShowing, "the progress window showed too small for its texts and grew");
    QCOMPARE(currentPath(view), chosenPath);
    QCOMPARE(view->currentIndex().column(), 1);
    if (cancel) {
        QVERIFY2(cancelled, qPrintable(QStringLiteral("no hand-over while the rows opened again (%1 paints of the bar)")
                                           .arg(paints.values.size())));
        QVERIFY2(openRows(view) < open, "the Cancel did not end the opening of the rows");
    } else {
        QCOMPARE(openRows(view), open);
    }
    QTRY_VERIFY(!MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>());
}

CORVETH_TEST_XVFB_WM_MAIN_ON_SCREEN(TestOrqViewsProgress, "1600x1000x24")

#include "tst_orqviewsprogress.moc"
