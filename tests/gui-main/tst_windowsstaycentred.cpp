// Where the debugger's windows open and where they go as they grow, in the
// real window under a window manager of the test's own, on a wide desktop
// and on a laptop's screen: Run and Manual Launch from the start page and
// from the File menu in turn, with MPI ticked and not, each mapped once at
// the size it keeps and centred over the main window; Run centred still as
// the user opens its sections; the Logbook View centred as Tools > Open
// Logbook opens it; the remote Test window centred as its terminal unfolds,
// and folded again before the window manager's late answers to the unfolding;
// the profiler's Configure Perf Metrics and the chooser of Take Screenshot
// centred over the windows they were opened from; and a dialog the user
// makes larger with the pointer (its size grip, its frame's corner) left
// where the user has it, its corner under the pointer; the Logbook Files
// Comparison keeping its size as the shipped examples load into it. A user's click is the
// window system's (spontaneous): a dialog the user has taken in hand is no
// longer "opening".

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "modalanswers.h"
#include "profiler/cpumetrics/cpumetricconfigdialog.h"
#include "profiler/gui/orqrundialog.h"
#include "realinput.h"
#include "gui/maingui.h"
#include "remote/autoterminalwidget.h"
#include "remote/remoteconnectionsdialog.h"
#include "remote/values/remotelaunchsettings.h"
#include "remote/testremotelaunchdialog.h"
#include "shellfixture.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>
#include <vector>

using namespace TestSupport;

// Named: the folder's tests are built as one unit.
namespace windowsstaycentred {

// The layout requests a change posts, and those they post in turn, handled.
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Empty when the window is framed, and its frame whole on its screen and centred over the
// frame of `over` (within a pixel of rounding each way), as far as the screen
// lets it; else where it is.
// The window's frame as the window manager puts it round the window (the
// widget's own record of it can lag behind).
QRect frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? window->geometry().marginsAdded(handle->frameMargins()) : window->geometry();
}

QString offCentre(const QWidget *window, const QWidget *over)
{
    const QRect room = window->screen()->availableGeometry();
    const QRect frame = frameOf(window);
    const QRect base = frameOf(over);
    const QPoint centred((base.left() + base.right() + 1 - frame.width()) / 2,
                         (base.top() + base.bottom() + 1 - frame.height()) / 2);
    const QPoint onScreen(qBound(room.left(), centred.x(), room.right() + 1 - frame.width()),
                          qBound(room.top(), centred.y(), room.bottom() + 1 - frame.height()));
    const QPoint off = frame.topLeft() - onScreen;
    // The window manager frames every window it maps.
    if (frame == window->geometry())
        return QStringLiteral("it is at %1 and not framed").arg(describe(frame));
    if (room.contains(frame) && qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2)
        return QString();
    return QStringLiteral("its frame is at %1 over a window at %2 on a screen of %3, %4 px across and %5 px down "
                          "from its place")
        .arg(describe(frame), describe(base), describe(room))
        .arg(off.x())
        .arg(off.y());
}

// Waits until the window stands centred, as the window manager's answers
// come in; its fault when it does not.
QString waitCentred(const QWidget *window, const QWidget *over)
{
    QString fault;
    waitUntil(
        [&] {
            settle();
            fault = offCentre(window, over);
            return fault.isEmpty();
        },
        20000);
    return fault;
}

// The sizes a window has from its platform window's showing (just before the
// window system maps it) on, or, for a window shown already, from now on:
// the one it is shown at (or has), then each it takes.
class ShownSizes : public QObject
{
public:
    explicit ShownSizes(QWidget *window) : m_window(window)
    {
        if (window->isVisible())
            m_sizes = {window->size()};
        qApp->installEventFilter(this);
    }
    ~ShownSizes() override { qApp->removeEventFilter(this); }

    // Empty when it was shown at the size it has and took no other; else the
    // sizes it passed through.
    QString passedThrough() const
    {
        QStringList sizes;
        bool other = m_sizes.isEmpty();
        for (const QSize &size : m_sizes) {
            sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            other = other || size != m_window->size();
        }
        return other ? QStringLiteral("it was shown at and took the sizes %1 and has %2x%3")
                           .arg(sizes.join(QStringLiteral(", ")))
                           .arg(m_window->width())
                           .arg(m_window->height())
                     : QString();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_window)
            return false;
        if (event->type() == QEvent::Show && watched == m_window->windowHandle()) {
            m_sizes = {m_window->size()};
        } else if (event->type() == QEvent::Resize && watched == m_window && !m_sizes.isEmpty()) {
            const QSize size = static_cast<QResizeEvent *>(event)->size();
            if (size != m_sizes.last())
                m_sizes << size;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QList<QSize> m_sizes;
};

// A click of the user's: through the window system, as a mouse gives it.
void clickAsTheUser(QWidget *widget)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

// The roads to the dialog.
enum class Road { StartPageRun, StartPageManualLaunch, MenuRun, MenuManualLaunch };

QString roadName(Road road)
{
    switch (road) {
    case Road::StartPageRun:
        return QStringLiteral("the start page's RUN");
    case Road::StartPageManualLaunch:
        return QStringLiteral("the start page's MANUAL LAUNCH");
    case Road::MenuRun:
        return QStringLiteral("File > Run");
    case Road::MenuManualLaunch:
        return QStringLiteral("File > Manual Launch");
    }
    return QString();
}

bool isManual(Road road)
{
    return road == Road::StartPageManualLaunch || road == Road::MenuManualLaunch;
}

void take(KyrMainGUI *gui, Road road)
{
    const WelcomePageForm &page = gui->welcomePage()->form();
    switch (road) {
    case Road::StartPageRun:
        page.runButton->click();
        break;
    case Road::StartPageManualLaunch:
        page.manualLaunchButton->click();
        break;
    case Road::MenuRun:
        gui->debuggerFileMenu()->newSessionActions().value(0)->trigger();
        break;
    case Road::MenuManualLaunch:
        gui->debuggerFileMenu()->newSessionActions().value(1)->trigger();
        break;
    }
}

struct RoadRow
{
    const char *name;
    bool mpi;
    std::vector<Road> roads;
};

const RoadRow roadRows[] = {
    {"MPI ticked, from the start page",
     true,
     {Road::StartPageRun, Road::StartPageManualLaunch, Road::StartPageRun, Road::StartPageManualLaunch}},
    {"MPI ticked, from the File menu",
     true,
     {Road::MenuManualLaunch, Road::MenuRun, Road::MenuManualLaunch, Road::MenuRun}},
    {"MPI ticked, both roads in turn",
     true,
     {Road::StartPageManualLaunch, Road::MenuRun, Road::MenuManualLaunch, Road::StartPageRun}},
    {"MPI unticked, from the start page",
     false,
     {Road::StartPageManualLaunch, Road::StartPageRun, Road::StartPageManualLaunch, Road::StartPageRun}},
};

// A comparison side's loaded page as the user loads it: its Open Logbook...
// button clicked and the file dialog answered with the path.
bool loadThroughItsButton(LogbookView *side, const QString &path)
{
    LogbookWidget *widget = side->widget();
    QWidget *button = widget->toolBar()->widgetForAction(widget->toolBar()->actions().constLast());
    if (!button)
        return false;
    whenModal<QFileDialog>([path](QFileDialog *dialog) { answerFileDialog(dialog, path); });
    clickAsTheUser(button);
    return waitUntil([&] { return side->fileName() == path; }, 20000);
}

// Empty when the side shows its page's path as its field's room shows it
// (cut in the folders' middle where it is too long, its name whole), the
// field whole within its side and clear of the button beside it; else what
// is wrong.
QString namedWithinItsSide(LogbookView *side)
{
    LogbookWidget *widget = side->widget();
    auto *field = widget->fileNameEdit();
    QToolBar *tools = widget->toolBar();
    QWidget *button = tools->widgetForAction(tools->actions().constLast());
    const QRect inSide(field->mapTo(widget, QPoint()), field->size());
    const QRect buttonInSide(button->mapTo(widget, QPoint()), button->size());
    const QString name = QFileInfo(field->path()).fileName();
    // The field keeps two pixels each side of its text.
    const int room = field->contentsRect().width() - field->textMargins().left() - field->textMargins().right() - 4;
    const QString shown = field->displayText();
    if (!field->isVisible() || !widget->rect().contains(inSide) || inSide.intersects(buttonInSide))
        return QStringLiteral("its field at %1 is not whole beside its button at %2 in a side of %3")
            .arg(describe(inSide), describe(buttonInSide), describe(widget->rect()));
    if (field->fontMetrics().horizontalAdvance(shown) > room || !shown.endsWith(QLatin1Char('/') + name))
        return QStringLiteral("it shows \"%1\" in %2 px for %3").arg(shown).arg(room).arg(field->path());
    return QString();
}

// How the user takes hold of a dialog's bottom-right corner: by the size
// grip the dialog draws there, or by the corner of the window manager's
// frame.
enum class Hold { SizeGrip, FrameCorner };

// The user drags the dialog's bottom-right corner outwards in eight steps
// of 8 x 5 px, through the X server as a mouse does it. Empty when at each
// step and after the release the dialog's frame kept its top-left and its
// corner followed the pointer, as far as the dialog's largest size and the
// screen let it; else where it went.
QString dragCornerOutwards(QWidget *dialog, Hold hold)
{
    settle();
    const QRect start = frameOf(dialog);
    const QRect room = dialog->screen()->availableGeometry();
    const auto wantedAt = [&](const QPoint &moved) {
        const QSize frame = start.size() - dialog->size();
        const QSize size = QLayout::closestAcceptableSize(dialog, start.size() + QSize(moved.x(), moved.y()) - frame) + frame;
        return QRect(start.topLeft(), size).intersected(QRect(start.topLeft(), room.bottomRight()));
    };
    QPoint from;
    if (hold == Hold::SizeGrip) {
        const QList<QSizeGrip *> grips = dialog->findChildren<QSizeGrip *>();
        const auto shown = std::find_if(grips.begin(), grips.end(), [](QSizeGrip *grip) { return grip->isVisible(); });
        if (shown == grips.end())
            return QStringLiteral("it shows no size grip");
        from = (*shown)->mapToGlobal((*shown)->rect().center());
    } else {
        const int bottom = start.bottom() - dialog->geometry().bottom();
        if (bottom < 2)
            return QStringLiteral("its frame has no bottom edge to take hold of");
        from = QPoint(start.right() - 2, start.bottom() - bottom / 2);
    }
    const QPoint step(8, 5);
    const int steps = 8;
    QStringList faults;
    RealInput::movePointer(from);
    RealInput::pressButton();
    // The window manager takes the drag as begun once the pointer has
    // moved with its button held, and sizes the window from the next move
    // on.
    RealInput::movePointer(from + QPoint(1, 1));
    for (int number = 1; number <= steps; ++number) {
        RealInput::movePointer(from + step * number);
        const QRect wanted = wantedAt(step * number);
        // The window manager's answers come in their own time, the place
        // (a report of its own) maybe after the size.
        const bool sized = waitUntil(
            [&] {
                settle();
                return frameOf(dialog) == wanted;
            },
            10000);
        if (!sized)
            faults << QStringLiteral("step %1: its frame is at %2 where it should be at %3")
                          .arg(number)
                          .arg(describe(frameOf(dialog)), describe(wanted));
    }
    RealInput::releaseButton();
    const QRect wanted = wantedAt(step * steps);
    // What the window system still had to report has come: a round trip
    // to the X server, and the window manager's answer to the release.
    for (int round = 0; round < 3; ++round) {
        QGuiApplication::sync();
        settle();
    }
    waitUntil(
        [&] {
            settle();
            return frameOf(dialog) == wanted;
        },
        10000);
    if (frameOf(dialog) != wanted)
        faults << QStringLiteral("released: its frame is at %1 where it should be at %2")
                      .arg(describe(frameOf(dialog)), describe(wanted));
    return faults.join(QStringLiteral("; "));
}

enum class Tool { Debugger, Profiler };

struct ResizeRow
{
    const char *name;
    Tool tool;
    Hold hold;
    // Opens the dialog as the user does and hands it to `judge`, from the
    // event loop it runs in; false when it did not open.
    std::function<bool(MainGUI *, const std::function<void(QWidget *)> &judge)> open;
};

// A dialog shown from its menu entry or button (`trigger`), once the window
// manager has mapped it.
bool whenShown(QWidget *dialog, const std::function<void()> &trigger, const std::function<void(QWidget *)> &judge)
{
    if (!dialog)
        return false;
    trigger();
    if (!waitUntil([dialog] { return dialog->isVisible(); }, 10000)
        || !QTest::qWaitForWindowExposed(dialog, scaledTimeout(20000)))
        return false;
    judge(dialog);
    dialog->hide();
    return true;
}

const ResizeRow resizeRows[] = {
    {"debugger: Run by its size grip", Tool::Debugger, Hold::SizeGrip,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         auto *kyr = static_cast<KyrMainGUI *>(gui);
         return whenShown(kyr->runDialog(), [kyr] { kyr->debuggerFileMenu()->newSessionActions().value(0)->trigger(); },
                          judge);
     }},
    {"debugger: Run by its frame's corner", Tool::Debugger, Hold::FrameCorner,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         auto *kyr = static_cast<KyrMainGUI *>(gui);
         return whenShown(kyr->runDialog(), [kyr] { kyr->debuggerFileMenu()->newSessionActions().value(0)->trigger(); },
                          judge);
     }},
    {"debugger: Options by its frame's corner", Tool::Debugger, Hold::FrameCorner,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         auto *kyr = static_cast<KyrMainGUI *>(gui);
         return whenShown(kyr->optionsDialog(), [kyr] { kyr->debuggerFileMenu()->optionsAction()->trigger(); }, judge);
     }},
    {"debugger: Attach by its size grip", Tool::Debugger, Hold::SizeGrip,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         auto *kyr = static_cast<KyrMainGUI *>(gui);
         // It scans the nodes as it opens; with no backend installed here
         // the scan ends in a box, which is answered.
         const ShellFixture::MessageBoxCatcher boxes;
         QSignalSpy scanned(kyr->attachDialog(), &AttachDialog::scanCompleted);
         return whenShown(
             kyr->attachDialog(), [kyr] { kyr->debuggerFileMenu()->newSessionActions().value(2)->trigger(); },
             [&](QWidget *dialog) {
                 if (waitUntil([&] { return !scanned.isEmpty() && !QApplication::activeModalWidget(); }, 20000))
                     judge(dialog);
             });
     }},
    {"debugger: the Logbook View by its frame's corner", Tool::Debugger, Hold::FrameCorner,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         auto *kyr = static_cast<KyrMainGUI *>(gui);
         QAction *open = ShellFixture::windowAction(kyr, QStringLiteral("Open &Logbook"));
         return open && whenShown(kyr->logbookCompareWindow(), [open] { open->trigger(); }, judge);
     }},
    {"debugger: Configure Remote Connections by its size grip", Tool::Debugger, Hold::SizeGrip,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         bool opened = false;
         whenModal<RemoteConnectionsDialog>([&](RemoteConnectionsDialog *dialog) {
             opened = QTest::qWaitForWindowExposed(dialog, scaledTimeout(20000));
             if (opened)
                 judge(dialog);
         });
         gui->showRemoteLaunchOptions();
         return opened;
     }},
    {"the Test window with its terminal shown by its size grip", Tool::Debugger, Hold::SizeGrip,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         TestRemoteLaunchDialog test(RemoteLaunchSettings(), gui->mainWindow());
         test.setModal(true);
         const auto unfolded = [&](QWidget *dialog) {
             const int folded = test.height();
             auto *button = test.terminalWidget()->findChild<QAbstractButton *>();
             if (!button)
                 return;
             clickAsTheUser(button);
             if (waitUntil([&] { windowsstaycentred::settle(); return test.height() > folded; }, 20000))
                 judge(dialog);
         };
         return whenShown(&test, [&test] { test.show(); }, unfolded);
     }},
    {"profiler: Run by its size grip", Tool::Profiler, Hold::SizeGrip,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         return whenShown(gui->runDialog(), [gui] { gui->welcomePage()->form().profileButton->click(); }, judge);
     }},
    {"profiler: Run by its frame's corner", Tool::Profiler, Hold::FrameCorner,
     [](MainGUI *gui, const std::function<void(QWidget *)> &judge) {
         return whenShown(gui->runDialog(), [gui] { gui->welcomePage()->form().profileButton->click(); }, judge);
     }},
};

} // namespace windowsstaycentred

using namespace windowsstaycentred;

class TestWindowsStayCentred : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    KyrMainGUI *m_gui = nullptr;

    // The tool's window as the program starts it, shown and placed by the
    // window manager.
    MainGUI *start(MorvaneToolWithLogic *tool)
    {
        m_home->config()->setWindowSize(QSize());
        MainGUI *gui = ShellFixture::startTool(tool);
        m_gui = qobject_cast<KyrMainGUI *>(gui);
        if (!gui)
            return nullptr;
        gui->mainWindow()->show();
        return QTest::qWaitForWindowExposed(gui->mainWindow(), scaledTimeout(20000)) ? gui : nullptr;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<ShellFixture::Home>();
        KyrConfig::instance()->setSharedDirectory(QString());
        KyrConfig::instance()->clearExpandedSharedDirectory();
    }
    void cleanup()
    {
        if (MainGUI *gui = MorvaneToolWithLogic::current() ? MorvaneToolWithLogic::current()->mainGUI() : nullptr)
            if (gui->runDialog())
                gui->runDialog()->hide();
        ShellFixture::stopTool();
        m_gui = nullptr;
        m_home.reset();
    }

    void runOpensOnceAtItsSizeOnEveryRoad_data();
    void runOpensOnceAtItsSizeOnEveryRoad();
    void runStaysCentredAsItsSectionsOpen();
    void theLogbookViewOpensCentred();
    void theTestWindowStaysCentredAsItsTerminalUnfolds();
    void theProfilersChoosersOpenCentredOverTheirOpeners();
    void aDialogTheUserDragsLargerStaysWhereTheUserHasIt_data();
    void aDialogTheUserDragsLargerStaysWhereTheUserHasIt();
    void runTheUserMadeLargerKeepsItsPlaceAsASectionOpens();
    void theLogbookWindowsKeepTheirSizeAsLogbooksLoad();
};

void TestWindowsStayCentred::runOpensOnceAtItsSizeOnEveryRoad_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(roadRows)); ++row)
        QTest::newRow(roadRows[row].name) << row;
}

// Each opening, from either road, after any other, is mapped once at the size
// it keeps (its sections laid out for its mode before it shows) and centred.
void TestWindowsStayCentred::runOpensOnceAtItsSizeOnEveryRoad()
{
    QFETCH(int, row);
    QVERIFY(start(DebuggerTool::instance()));
    KyrConfig::instance()->setMPIEnabled(roadRows[row].mpi);
    QDialog *run = m_gui->runDialog();
    QVERIFY(run);
    QStringList faults;
    int number = 0;
    for (Road road : roadRows[row].roads) {
        ++number;
        const QString name = QStringLiteral("%1 (opening %2)").arg(roadName(road)).arg(number);
        const ShownSizes sizes(run);
        take(m_gui, road);
        QVERIFY2(waitUntil([run] { return run->isVisible(); }, 10000), qPrintable(name));
        QVERIFY(QTest::qWaitForWindowExposed(run, scaledTimeout(20000)));
        QCOMPARE(run->windowTitle(), isManual(road) ? QStringLiteral("Manual Launch") : QStringLiteral("Run"));
        QString fault = waitCentred(run, m_gui->mainWindow());
        if (fault.isEmpty())
            fault = sizes.passedThrough();
        if (!fault.isEmpty())
            faults << QStringLiteral("%1: %2").arg(name, fault);
        run->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
        QVERIFY(waitUntil([run] { return !run->isVisible(); }, 10000));
        QVERIFY(RealInput::waitUntilWithdrawn(run, 20000));
    }
    KyrConfig::instance()->setMPIEnabled(false);
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

// Opened by the user's click, Environment and then Plugins make Run taller:
// it grows both ways about the main window's centre, as far as the screen
// lets it, and closed again it is centred at its smaller height.
void TestWindowsStayCentred::runStaysCentredAsItsSectionsOpen()
{
    QVERIFY(start(DebuggerTool::instance()));
    QDialog *run = m_gui->runDialog();
    m_gui->debuggerFileMenu()->newSessionActions().value(0)->trigger();
    QVERIFY(waitUntil([run] { return run->isVisible(); }, 10000));
    QVERIFY(QTest::qWaitForWindowExposed(run, scaledTimeout(20000)));
    QCOMPARE(waitCentred(run, m_gui->mainWindow()), QString());
    const auto toggle = [run](const char *name) {
        auto *section = run->findChild<DetailsWidget *>(QLatin1String(name));
        auto *button = section ? section->findChild<DetailsButton *>() : nullptr;
        if (button)
            clickAsTheUser(button);
        return button != nullptr;
    };
    const int before = run->height();
    QVERIFY(toggle("environmentDetailsWidget"));
    QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return run->height() > before; }, 20000));
    QCOMPARE(waitCentred(run, m_gui->mainWindow()), QString());
    const int withEnvironment = run->height();
    QVERIFY(toggle("pluginsDetailsWidget"));
    QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return run->height() > withEnvironment; }, 20000));
    QCOMPARE(waitCentred(run, m_gui->mainWindow()), QString());
    QVERIFY(toggle("pluginsDetailsWidget"));
    QVERIFY(toggle("environmentDetailsWidget"));
    QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return run->height() < withEnvironment; }, 20000));
    QCOMPARE(waitCentred(run, m_gui->mainWindow()), QString());
    run->hide();
}

void TestWindowsStayCentred::theLogbookViewOpensCentred()
{
    QVERIFY(start(DebuggerTool::instance()));
    QAction *open = ShellFixture::windowAction(m_gui, QStringLiteral("Open &Logbook"));
    QVERIFY(open);
    open->trigger();
    QWidget *view = m_gui->logbookCompareWindow();
    QVERIFY(QTest::qWaitForWindowExposed(view, scaledTimeout(20000)));
    QCOMPARE(view->size(), QSize(1000, 400));
    QCOMPARE(waitCentred(view, m_gui->mainWindow()), QString());
    // Moved by the user and opened again, it is centred again.
    view->move(view->pos() + QPoint(40, 30));
    QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return !offCentre(view, m_gui->mainWindow()).isEmpty(); }, 20000));
    view->hide();
    QVERIFY(RealInput::waitUntilWithdrawn(view, 20000));
    open->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(view, scaledTimeout(20000)));
    QCOMPARE(waitCentred(view, m_gui->mainWindow()), QString());
    view->close();
}

// The test of a remote connection, opened over the main window as the
// connection's settings open it over theirs: "Show Terminal >>" unfolds the
// terminal and the window grows both ways, centred still; folded, it is
// centred at its smaller height.
void TestWindowsStayCentred::theTestWindowStaysCentredAsItsTerminalUnfolds()
{
    QVERIFY(start(DebuggerTool::instance()));
    QWidget *window = m_gui->mainWindow();
    TestRemoteLaunchDialog test(RemoteLaunchSettings(), window);
    test.setModal(true);
    test.show();
    QVERIFY(QTest::qWaitForWindowExposed(&test, scaledTimeout(20000)));
    QCOMPARE(waitCentred(&test, window), QString());
    auto *button = test.terminalWidget()->findChild<QAbstractButton *>();
    QVERIFY(button);
    const int folded = test.height();
    clickAsTheUser(button);
    QVERIFY(test.terminalWidget()->isTerminalVisible());
    QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return test.height() > folded; }, 20000));
    QCOMPARE(waitCentred(&test, window), QString());
    clickAsTheUser(button);
    QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return test.height() == folded; }, 20000));
    QCOMPARE(waitCentred(&test, window), QString());
    // On a busy machine the window manager answers late, and one answer at
    // a time: its answer to the unfolding's resize, the window at the
    // unfolded height still where it stood folded, comes alone after the
    // user has folded the terminal again (the toolkit's reader hands on
    // each of its reports as a geometry change, as here). The manager's
    // answers to the folding above are all in before it is held: one still
    // on its way would fold the window again once it came.
    QVERIFY(RealInput::waitUntilPlaced(&test, 20000));
    {
        WindowManagerHeld late;
        QVERIFY(late.held());
        const QPoint stood = test.geometry().topLeft();
        clickAsTheUser(button);
        QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return test.height() > folded; }, 20000));
        const QSize unfolded = test.size();
        clickAsTheUser(button);
        QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return test.height() == folded; }, 20000));
        QWindowSystemInterface::handleGeometryChange(test.windowHandle(), QRect(stood, unfolded));
        QWindowSystemInterface::flushWindowSystemEvents();
        windowsstaycentred::settle();
    }
    QCOMPARE(waitCentred(&test, window), QString());
    test.hide();
}

// Configure Perf Metrics from the File menu and from Run's section, and the
// chooser of Window > Take Screenshot, each centred over the window it was
// opened from.
void TestWindowsStayCentred::theProfilersChoosersOpenCentredOverTheirOpeners()
{
    MainGUI *gui = start(ProfilerTool::instance());
    QVERIFY(gui);
    QWidget *window = gui->mainWindow();
    QStringList faults;
    const auto judge = [&faults](const QString &name, QWidget *opener) {
        return [&faults, name, opener](QDialog *dialog) {
            if (!QTest::qWaitForWindowExposed(dialog, scaledTimeout(20000)))
                faults << name + QStringLiteral(": it is not shown");
            else if (const QString fault = waitCentred(dialog, opener); !fault.isEmpty())
                faults << QStringLiteral("%1: %2").arg(name, fault);
            dialog->reject();
        };
    };
    bool opened = false;
    whenModal<CpuMetricConfigDialog>([&](CpuMetricConfigDialog *dialog) {
        opened = true;
        judge(QStringLiteral("Configure Perf Metrics from the File menu"), window)(dialog);
    });
    QAction *perfMetrics = ShellFixture::windowAction(gui, QStringLiteral("Co&nfigure Perf Metrics..."));
    QVERIFY(perfMetrics);
    perfMetrics->trigger();
    QVERIFY(opened);

    auto *run = qobject_cast<OrqRunDialog *>(gui->runDialog());
    QVERIFY(run);
    gui->welcomePage()->form().profileButton->click();
    QVERIFY(waitUntil([run] { return run->isVisible(); }, 10000));
    QVERIFY(QTest::qWaitForWindowExposed(run, scaledTimeout(20000)));
    opened = false;
    whenModal<CpuMetricConfigDialog>([&](CpuMetricConfigDialog *dialog) {
        opened = true;
        judge(QStringLiteral("Configure Perf Metrics from Run"), run)(dialog);
    });
    auto *details = run->perfMetricsSection()->findChild<DetailsButton *>();
    QVERIFY(details);
    clickAsTheUser(details);
    QVERIFY(waitUntil([&] { return opened; }, 10000));
    run->hide();

    opened = false;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        opened = true;
        judge(QStringLiteral("Take Screenshot's chooser"), window)(dialog);
    });
    QAction *screenshot = ShellFixture::windowAction(gui, QStringLiteral("&Take Screenshot"));
    QVERIFY(screenshot);
    screenshot->trigger();
    QVERIFY(opened);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestWindowsStayCentred::aDialogTheUserDragsLargerStaysWhereTheUserHasIt_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(resizeRows)); ++row)
        QTest::newRow(resizeRows[row].name) << row;
}

// The user's drag of a dialog's corner, by the grip the dialog draws or by
// the window manager's frame, leaves the dialog where the user has it: its
// top-left stays, its corner follows the pointer, and it does not move
// once the button is released.
void TestWindowsStayCentred::aDialogTheUserDragsLargerStaysWhereTheUserHasIt()
{
    QFETCH(int, row);
    const ResizeRow &resize = resizeRows[row];
    MainGUI *gui = start(resize.tool == Tool::Debugger ? static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance())
                                                        : ProfilerTool::instance());
    QVERIFY(gui);
    QString fault = QStringLiteral("it was not judged");
    QVERIFY(resize.open(gui, [&](QWidget *dialog) {
        fault = waitCentred(dialog, gui->mainWindow());
        if (fault.isEmpty())
            fault = dragCornerOutwards(dialog, resize.hold);
    }));
    QCOMPARE(fault, QString());
}

// Once the user has made Run larger by its grip, a section the user opens
// makes it taller from where the user has it, as a dialog the user moved
// grows (only as far up as the screen's foot makes it): it is no longer the
// program's to centre until it opens again, when it opens centred.
void TestWindowsStayCentred::runTheUserMadeLargerKeepsItsPlaceAsASectionOpens()
{
    QVERIFY(start(DebuggerTool::instance()));
    QDialog *run = m_gui->runDialog();
    QAction *open = m_gui->debuggerFileMenu()->newSessionActions().value(0);
    open->trigger();
    QVERIFY(waitUntil([run] { return run->isVisible(); }, 10000));
    QVERIFY(QTest::qWaitForWindowExposed(run, scaledTimeout(20000)));
    QCOMPARE(waitCentred(run, m_gui->mainWindow()), QString());
    QCOMPARE(dragCornerOutwards(run, Hold::SizeGrip), QString());
    const QRect dragged = frameOf(run);
    auto *section = run->findChild<DetailsWidget *>(QStringLiteral("environmentDetailsWidget"));
    QVERIFY(section);
    auto *button = section->findChild<DetailsButton *>();
    QVERIFY(button);
    clickAsTheUser(button);
    QVERIFY(waitUntil([&] { windowsstaycentred::settle(); return frameOf(run).height() > dragged.height(); }, 20000));
    for (int round = 0; round < 3; ++round) {
        QGuiApplication::sync();
        windowsstaycentred::settle();
    }
    // Where the screen leaves it room below.
    const QRect room = run->screen()->availableGeometry();
    const QRect grown = frameOf(run);
    const QPoint kept(dragged.left(), qMin(dragged.top(), room.bottom() + 1 - grown.height()));
    QCOMPARE(windowsstaycentred::describe(grown), windowsstaycentred::describe(QRect(kept, grown.size())));
    run->hide();
    QVERIFY(RealInput::waitUntilWithdrawn(run, 20000));
    open->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(run, scaledTimeout(20000)));
    QCOMPARE(waitCentred(run, m_gui->mainWindow()), QString());
    run->hide();
}

// The two shipped comparison examples, each loaded through its side's Open
// Logbook... button of the window Tools > Open Logbook opens, the right one
// once Compare has shown its side: neither page nor the comparison changes
// the window's size, each side names its page within its half, and the
// next Logbook View opens at the size the last one opened at.
void TestWindowsStayCentred::theLogbookWindowsKeepTheirSizeAsLogbooksLoad()
{
    QVERIFY(start(DebuggerTool::instance()));
    QAction *open = ShellFixture::windowAction(m_gui, QStringLiteral("Open &Logbook"));
    QVERIFY(open);
    open->trigger();
    QPointer<LogbookCompareWindow> window = m_gui->logbookCompareWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window, scaledTimeout(20000)));
    QCOMPARE(waitCentred(window, m_gui->mainWindow()), QString());
    const QSize opened = window->size();
    const ShownSizes sizes(window);
    const QString pages = stageDirectory() + QStringLiteral("/examples/");
    QVERIFY(loadThroughItsButton(window->leftView(), pages + QStringLiteral("logbook-compare-example-left.html")));
    QWidget *compare = window->toolBar()->widgetForAction(window->compareAction());
    QVERIFY(compare);
    clickAsTheUser(compare);
    QCOMPARE(window->windowTitle(), QStringLiteral("Logbook Files Comparison"));
    QVERIFY(loadThroughItsButton(window->rightView(), pages + QStringLiteral("logbook-compare-example-right.html")));
    for (int round = 0; round < 3; ++round) {
        QGuiApplication::sync();
        windowsstaycentred::settle();
    }
    QCOMPARE(namedWithinItsSide(window->leftView()), QString());
    QCOMPARE(namedWithinItsSide(window->rightView()), QString());
    QCOMPARE(window->leftView()->widget()->fileNameEdit()->width(),
             window->rightView()->widget()->fileNameEdit()->width());
    QCOMPARE(window->size(), opened);
    QCOMPARE(sizes.passedThrough(), QString());
    window->close();
    QVERIFY(waitUntil([&] { return !window; }, 10000));
    open->trigger();
    QWidget *view = m_gui->logbookCompareWindow();
    QVERIFY(QTest::qWaitForWindowExposed(view, scaledTimeout(20000)));
    QCOMPARE(view->size(), opened);
    view->close();
}

CORVETH_TEST_SERVICES(TestWindowsStayCentred, registerProgramServices();)
CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestWindowsStayCentred, "1600x1000x24", "1280x800x24")
#include "tst_windowsstaycentred.moc"
