// The progress window of a range whose views take long to take the new
// trees in, on an X server of its own with a window manager, as a user's
// desktop shows it: a profile of about 200,000 stack rows (a wide program
// whose kernels each call a leaf, testprofiles.h) opened whole with "*",
// then a range. While the stacks
// view records its open rows and opens them again, the window is on screen,
// painted from its first appearance (the work goes on only once it is) at
// the size its texts take, and its bar for the views moves; its Cancel,
// once the trees are built, ends the opening of the rows there, the chosen
// row staying chosen. And the window as the X server shows it to the user,
// asked by another client: on the screen painted whenever the work goes
// on, whether it shows while the trees are built or as the views take them
// in, and its Cancel, clicked through the server the moment it is first on
// the screen, heard before the work takes another step, however late the
// window system's reader would hand the click over on a busy machine, and
// cancelling. About 30 s: twelve openings of a profile of
// 300,000 nodes, each opened whole, on the X server.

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
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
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
    // The count beside the bar at each paint ("Opening the rows again:
    // 203,041 / 1,477,788"), where it shows one.
    QStringList texts;
    bool hiddenAtAPaint = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && busy) {
            auto *bar = static_cast<QProgressBar *>(watched);
            values << bar->value();
            const auto *status = bar->parentWidget()->findChild<QLabel *>(QStringLiteral("labelStatus"));
            texts << (status ? status->text() : QString());
            hiddenAtAPaint = hiddenAtAPaint || !bar->window()->isVisible();
        }
        return false;
    }
};

// The part of its whole that a count "WHAT: DONE / TOTAL" (in the locale's
// digits) tells, in percent; -1 for a text without one.
int countPercent(const QString &text)
{
    static const QRegularExpression count(QStringLiteral("([0-9][^ /]*) / ([0-9][^ /]*)$"));
    const QRegularExpressionMatch match = count.match(text);
    if (!match.hasMatch())
        return -1;
    const auto number = [](QString digits) {
        return digits.remove(QRegularExpression(QStringLiteral("[^0-9]"))).toLongLong();
    };
    const qint64 total = number(match.captured(2));
    return total > 0 ? int(100 * number(match.captured(1)) / total) : -1;
}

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

// The profile's own build of the trees, which ends only once the test lets
// it (or it is cancelled): a build as long as a big profile's, whose
// progress window shows from its timer while the trees are built.
class HeldBuilder : public SelectionTreeBuilder
{
public:
    std::atomic<bool> release{false};

    CpuTrees buildCpuTrees(const ProfilerData &profile, ProjectFilesIndex *index, DataScope::Enum scope,
                           int coresPerProcess, int first, int last, bool derivedTrees,
                           RegionsCategorisationPolicy *regionsPolicy, MultiSamplePSVModelProgress *progress) override
    {
        while (!release && !progress->isCancelled())
            std::this_thread::yield();
        return SelectionTreeBuilder::buildCpuTrees(profile, index, scope, coresPerProcess, first, last, derivedTrees,
                                                   regionsPolicy, progress);
    }
};

// What the X server shows of a window, asked through a connection of the
// test's own, as another client (a screen grab) sees it: not what the
// program has painted into its buffers, but what has reached the screen.
// And the pointer's clicks made there, as a mouse makes them, without
// running the program's events.
class ServerView
{
public:
    ServerView() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~ServerView() { xcb_disconnect(m_connection); }
    ServerView(const ServerView &) = delete;
    ServerView &operator=(const ServerView &) = delete;

    bool isValid() const { return m_connection && !xcb_connection_has_error(m_connection); }

    // Whether the server shows the window (mapped and all its parents).
    bool isViewable(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return viewable;
    }

    // The number of distinct colours the server shows in the window (up to
    // `enough`): an unpainted window shows what lay under it, its frame's
    // plain background.
    int colours(xcb_window_t window, const QSize &size, int enough = 8) const
    {
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, quint16(size.width()),
                          quint16(size.height()), ~0u),
            nullptr);
        if (!image)
            return 0;
        const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image));
        const int count = xcb_get_image_data_length(image) / 4;
        QSet<quint32> seen;
        for (int i = 0; i < count && seen.size() < enough; i += 7)
            seen.insert(pixels[i] & 0xffffff);
        free(image);
        return seen.size();
    }

    // Where the server shows `local` of the window, in the root window's
    // coordinates: where the user sees it, whatever the program has yet
    // heard of the window manager's placing.
    QPoint toRoot(xcb_window_t window, const QPoint &local) const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
            m_connection,
            xcb_translate_coordinates(m_connection, window, root, qint16(local.x()), qint16(local.y())), nullptr);
        const QPoint global = place ? QPoint(place->dst_x, place->dst_y) : QPoint();
        free(place);
        return global;
    }

    // A left click at `global` through the server, as a mouse makes it; it
    // returns once the server has taken it.
    void click(const QPoint &global)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(global.x()),
                            qint16(global.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // Returns once the server has handled what `connection` sent it.
    static void sync(xcb_connection_t *connection)
    {
        if (connection)
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

private:
    xcb_connection_t *m_connection;
};

// The program's own connection to the X server.
xcb_connection_t *programConnection()
{
    return static_cast<xcb_connection_t *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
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
    void theWindowIsOnTheScreenPaintedAndItsCancelWorksAtFirstSight_data();
    void theWindowIsOnTheScreenPaintedAndItsCancelWorksAtFirstSight();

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
    // The bar says what the count beside it says.
    int counted = 0;
    for (int i = 0; i < paints.values.size(); ++i) {
        const int percent = countPercent(paints.texts.at(i));
        if (percent < 0)
            continue;
        ++counted;
        QVERIFY2(std::abs(paints.values.at(i) - percent) <= 1,
                 qPrintable(QStringLiteral("the views' bar painted at %1 % beside \"%2\"")
                                .arg(paints.values.at(i))
                                .arg(paints.texts.at(i))));
    }
    // (Cancelled at the bar's second paint, the rows' count may not have
    // come yet.)
    QVERIFY2(counted > 0 || cancel, qPrintable(QStringLiteral("no count beside the views' bar (%1)")
                                                   .arg(paints.texts.join(QStringLiteral(" | ")))));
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

void TestOrqViewsProgress::theWindowIsOnTheScreenPaintedAndItsCancelWorksAtFirstSight_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("longBuild");
    for (const QSize &screen : {QSize(1600, 1000), QSize(1280, 800)}) {
        const QString name = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        for (bool longBuild : {false, true}) {
            const QString when = longBuild ? QStringLiteral(", shown while the trees are built")
                                           : QStringLiteral(", shown as the views take them");
            QTest::newRow(qPrintable(name + when + QStringLiteral(", looked at"))) << screen << false << longBuild;
            QTest::newRow(qPrintable(name + when + QStringLiteral(", cancelled"))) << screen << true << longBuild;
        }
    }
}

// The progress window as the X server shows it, asked by another client:
// from the first moment it is on the screen it shows its rows and Cancel
// whenever the range's work goes on, and a click on its Cancel made through
// the server at that first moment, as the user's mouse makes it, is heard
// before the work takes another step and cancels.
void TestOrqViewsProgress::theWindowIsOnTheScreenPaintedAndItsCancelWorksAtFirstSight()
{
    QFETCH(QSize, screen);
    QFETCH(bool, click);
    QFETCH(bool, longBuild);
    // The class runs on an X server of its own (Xvfb, Debian's xvfb); run
    // without it, it has no server to ask.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        SKIP_FOR_MISSING_PROGRAM("needs the X server its program starts (Xvfb, Debian package xvfb)");
    ServerView server;
    QVERIFY(server.isValid());
    QVERIFY(TestSupport::useScreen(screen));
    OrqMainGUI *gui = OrqGuiTesting::start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), m_profile});
    QVERIFY(gui);
    QVERIFY(OrqGuiTesting::waitForExploring(gui));
    QVERIFY(QTest::qWaitForWindowExposed(MainWindow::instance()));
    OrqParallelStackView *view = shownStacks(gui);
    QVERIFY(view);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Asterisk);
    const int open = openRows(view);
    QVERIFY2(open > 90000, qPrintable(QString::number(open)));

    ProfilerDataSelection *selection = gui->selection();
    HeldBuilder *held = nullptr;
    if (longBuild) {
        auto builder = std::make_unique<HeldBuilder>();
        held = builder.get();
        selection->setTreeBuilder(std::move(builder));
    }
    const int endBefore = selection->endIndex();
    QPointer<MultiSamplePSVModelProgressWidget> window;
    QElapsedTimer sinceSelect;
    bool seen = false;
    bool clicked = false;
    // Whether the click came while the rows were still to be opened again:
    // before the range's work was over, with work left for a Cancel to end.
    bool clickedWithWorkLeft = false;
    // Whether the Cancel had the click, and whether the work took a step
    // on before it had (the work runs the events, the window system's
    // among them, before each step).
    bool cancelHeard = false;
    int stepsUnheard = 0;
    QElapsedTimer sinceClick;
    qint64 heardAfterMs = -1;
    bool rowsOpenAgain = false;
    int blankSteps = 0;
    int paintedSteps = 0;
    QString blankAt;
    QObject listeners;
    // The first look that finds the window on the screen clicks its Cancel.
    const auto look = [&] {
        if (!window || !window->isVisible() || !window->windowHandle())
            return false;
        const xcb_window_t id = xcb_window_t(window->windowHandle()->winId());
        // What the program has sent the server so far has been handled
        // there before the look.
        ServerView::sync(programConnection());
        if (!server.isViewable(id))
            return false;
        if (!std::exchange(seen, true) && click) {
            QPushButton *cancel = window->cancelButton();
            server.click(server.toRoot(id, cancel->mapTo(window, cancel->rect().center())));
            // The program has had the click (a round trip of its own comes
            // back behind the events the server sent it) before its work
            // goes on, as a user's click at that moment has.
            ServerView::sync(programConnection());
            clicked = true;
            clickedWithWorkLeft = !rowsOpenAgain;
            sinceClick.start();
            connect(cancel, &QPushButton::clicked, &listeners, [&] {
                cancelHeard = true;
                heardAfterMs = sinceClick.elapsed();
            });
        }
        return server.colours(id, window->size()) >= 3;
    };
    bool armed = false;
    connect(selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, &listeners,
            [&](MultiSamplePSVModelProgress *progress) {
                window = MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>();
                // While the trees are built: looked at whenever the events
                // run, the build let go on once the window has been seen on
                // the screen and the events have run a while after.
                if (held) {
                    auto *poll = new QTimer(&listeners);
                    poll->setInterval(1);
                    connect(poll, &QTimer::timeout, poll, [&, poll, seenFor = QElapsedTimer()]() mutable {
                        look();
                        if (seen && !seenFor.isValid())
                            seenFor.start();
                        if (seenFor.isValid() && seenFor.elapsed() > 300) {
                            held->release = true;
                            poll->stop();
                        }
                    });
                    poll->start();
                }
                connect(progress->viewsProgress(), &ProgressObject::progressChanged, &listeners, [&](int) {
                    if (std::exchange(armed, true) || held)
                        return;
                    while (sinceSelect.elapsed() < 600) {
                    }
                });
                // The work goes on from each of these.
                connect(progress, &MultiSamplePSVModelProgress::guiUpdateStepped, &listeners, [&] {
                    if (clicked && !cancelHeard)
                        ++stepsUnheard;
                    if (!window || !window->isVisible())
                        return;
                    if (look())
                        ++paintedSteps;
                    else if (seen) {
                        ++blankSteps;
                        blankAt = QStringLiteral("%1 ms").arg(sinceSelect.elapsed());
                    }
                });
            });
    connect(view->displayMemory(), &OpenMemory::rowsOpened, &listeners, [&rowsOpenAgain] { rowsOpenAgain = true; });
    sinceSelect.start();
    selection->select(0, 0);
    QVERIFY2(seen, "the progress window was never on the screen");
    QVERIFY2(blankSteps == 0,
             qPrintable(QStringLiteral("the work went on with the window on the screen unpainted (%1 times, last at %2)")
                            .arg(blankSteps)
                            .arg(blankAt)));
    // Unless the build was cancelled, the window was on the screen as the
    // views took the trees in.
    QVERIFY(paintedSteps > 0 || selection->endIndex() == endBefore);
    QCOMPARE(clicked, click);
    QVERIFY2(stepsUnheard == 0,
             qPrintable(QStringLiteral("the work took %1 steps on past a Cancel clicked before them (heard after %2 ms)")
                            .arg(stepsUnheard)
                            .arg(heardAfterMs)));
    // However late the window system's reader hands the click over on a
    // busy machine: the build cancelled, the range not taken, or the rows'
    // opening ended.
    if (clickedWithWorkLeft)
        QVERIFY2(selection->endIndex() == endBefore || openRows(view) < open,
                 "the Cancel clicked as the window first showed was lost");
    QTRY_VERIFY(!MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>());
}

CORVETH_TEST_XVFB_WM_MAIN_ON_SCREEN(TestOrqViewsProgress, "1600x1000x24")

#include "tst_orqviewsprogress.moc"
