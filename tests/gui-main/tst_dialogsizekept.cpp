// The size a user gives a dialog with its size grip, in the real window
// under a window manager of the test's own, on a wide desktop and on a
// laptop's screen, with the pointer dragged through the X server: the
// remote Test window, its terminal shown, grows both ways with the grip,
// its corner under the pointer; its terminal, unfolded by a password prompt
// as the window opens, gets its whole height, which the window manager's
// frame cannot squeeze; Run (the debugger's and the profiler's)
// made taller and wider by the user, by its grip or by the window
// manager's frame, opens again at that size whichever
// road closed and reopened it (Cancel, Manual Launch in between, Change...
// in the MPI section and Options' OK while it stays open).

#include "app/services.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/maingui.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "modalanswers.h"
#include "realinput.h"
#include "remote/autoterminalwidget.h"
#include "remote/connectingtoremotehostdialog.h"
#include "remote/remoteconnectionsdialog.h"
#include "remote/remotelaunchoptions.h"
#include "remote/testremotelaunchdialog.h"
#include "remote/values/remotelaunchsettings.h"
#include "shellfixture.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QTest>
#include <QWindow>

#include <functional>
#include <iterator>
#include <memory>

using namespace TestSupport;

// Named: the folder's tests are built as one unit.
namespace dialogsizekept {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the window system still had to report has come.
void drain()
{
    for (int round = 0; round < 3; ++round) {
        QGuiApplication::sync();
        settle();
    }
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The window's frame as the window manager puts it round the window.
QRect frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? window->geometry().marginsAdded(handle->frameMargins()) : window->geometry();
}

// A click of the user's: through the window system, as a mouse gives it.
void clickAsTheUser(QWidget *widget)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

// How the user takes hold of the dialog's bottom-right corner: by the size
// grip the dialog draws there, or by the corner of the window manager's
// frame.
enum class Hold { SizeGrip, FrameCorner };

// The user drags the dialog's bottom-right corner by `by` in four steps,
// through the X server as a mouse does it. Empty when at each step and
// after the release the dialog's frame kept its top-left and its corner followed the
// pointer both ways, as far as the dialog's least and largest size, the
// height its contents need at its width and the screen let it; else where
// it went (from the first step that went wrong).
QString dragCornerBy(QWidget *dialog, const QPoint &by, Hold hold = Hold::SizeGrip)
{
    // The drag starts from where the program put the dialog, once the
    // window manager has answered (a dialog kept centred as it grew is
    // moved as it is resized, and each answer comes in its own time).
    if (!RealInput::waitUntilPlaced(dialog, 20000))
        return QStringLiteral("the window manager did not put it at %1, where the program asked")
            .arg(describe(dialog->geometry()));
    drain();
    const QRect start = frameOf(dialog);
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
    const QSize size = dialog->size();
    const QSize frame = start.size() - size;
    const QRect room = dialog->screen()->availableGeometry();
    const auto wantedAt = [&](const QPoint &moved) {
        QSize sized =
            (size + QSize(moved.x(), moved.y())).expandedTo(dialog->minimumSize()).boundedTo(dialog->maximumSize());
        // Or as tall as the grip lets it at that width: a dialog whose
        // contents' height follows its size (a wrapped label, a terminal's
        // rows) is no shorter than they need there.
        if (dialog->width() == sized.width())
            sized.setHeight(qMax(sized.height(), qMin(dialog->height(),
                                                      QLayout::closestAcceptableSize(dialog, sized).height())));
        return QRect(start.topLeft(), sized + frame).intersected(QRect(start.topLeft(), room.bottomRight()));
    };
    const int steps = 4;
    QString fault;
    RealInput::movePointer(from);
    RealInput::pressButton();
    // The drag begins once the pointer has moved with its button held.
    RealInput::movePointer(from + QPoint(1, 1));
    for (int number = 1; number <= steps && fault.isEmpty(); ++number) {
        const QPoint moved = by * number / steps;
        RealInput::movePointer(from + moved);
        QRect wanted;
        waitUntil(
            [&] {
                settle();
                wanted = wantedAt(moved);
                return frameOf(dialog) == wanted;
            },
            10000);
        if (frameOf(dialog) != wanted)
            fault = QStringLiteral("step %1 of %2 px across and %3 px down: its frame is at %4 where it should be "
                                   "at %5, from %6")
                        .arg(number)
                        .arg(moved.x())
                        .arg(moved.y())
                        .arg(describe(frameOf(dialog)), describe(wanted), describe(start));
    }
    RealInput::releaseButton();
    if (!fault.isEmpty())
        return fault;
    drain();
    const QRect wanted = wantedAt(by);
    return frameOf(dialog) == wanted ? QString()
                                     : QStringLiteral("released: its frame is at %1 where it should be at %2")
                                           .arg(describe(frameOf(dialog)), describe(wanted));
}

// Waits until the dialog has the size; its fault when it does not.
QString waitForSize(const QWidget *dialog, const QSize &size, const QString &when)
{
    waitUntil(
        [&] {
            settle();
            return dialog->isVisible() && dialog->size() == size;
        },
        10000);
    if (dialog->size() == size)
        return QString();
    return QStringLiteral("%1: it is %2x%3, the user made it %4x%5")
        .arg(when)
        .arg(dialog->width())
        .arg(dialog->height())
        .arg(size.width())
        .arg(size.height());
}

// The dialog's terminal, unfolded by itself: empty when the dialog stands
// whole at its unfolded height, keeps it when the user drags its frame's
// corner 200 px up (and 40 px to the right, which the window manager
// grants), and folds back with "<< Hide Terminal"; else what went wrong.
QStringList unfoldedWhole(QDialog *dialog, AutoTerminalWidget *terminal)
{
    if (!dialog || !terminal)
        return {QStringLiteral("no dialog with a terminal opened")};
    QWidget *pane = terminal->terminalWidget();
    // Whole: the window as tall as it asks to be, the window system's word
    // too, and the pane no shorter than it can least be.
    const auto whole = [&] {
        const QWindow *handle = dialog->windowHandle();
        return terminal->isTerminalVisible() && handle && dialog->height() >= dialog->minimumSizeHint().height()
            && dialog->height() == dialog->sizeHint().height() && handle->geometry().size() == dialog->size()
            && pane->height() >= pane->minimumSizeHint().height();
    };
    const auto state = [&] {
        return QStringLiteral("shown %1, the window %2x%3 (it asks for %4 px, %5 px at least), "
                              "the pane %6 px tall (%7 px at least)")
            .arg(terminal->isTerminalVisible())
            .arg(dialog->width())
            .arg(dialog->height())
            .arg(dialog->sizeHint().height())
            .arg(dialog->minimumSizeHint().height())
            .arg(pane->height())
            .arg(pane->minimumSizeHint().height());
    };
    if (!waitUntil([&] { settle(); return whole(); }, 20000))
        return {QStringLiteral("the terminal did not unfold whole: ") + state()};
    // What the window manager still had to answer leaves it so.
    drain();
    drain();
    if (!whole())
        return {QStringLiteral("unfolded, it went back: ") + state()};
    // Its height is what counts here: where the window system last said
    // the window stands can lag behind its frame (a window the window
    // manager had to keep on the screen), which the drag's own check of the
    // place it kept would count as a fault.
    if (const QString dragged = dragCornerBy(dialog, QPoint(40, -200), Hold::FrameCorner); !whole())
        return {QStringLiteral("dragged up by its frame, it was squeezed: %1 (%2)").arg(state(), dragged)};
    const int unfolded = dialog->height();
    clickAsTheUser(terminal->findChild<QAbstractButton *>());
    const auto folded = [&] {
        settle();
        return !terminal->isTerminalVisible() && dialog->height() < unfolded
            && dialog->height() == dialog->minimumSizeHint().height()
            && dialog->windowHandle()->geometry().size() == dialog->size();
    };
    if (!waitUntil(folded, 20000))
        return {QStringLiteral("\"<< Hide Terminal\" did not fold it: ") + state()};
    return {};
}

enum class Tool { Debugger, Profiler };

// The roads that take Run away from the user and give it back.
enum class Road {
    // Cancel, then Run again as it was opened.
    Cancel,
    // Cancel, Manual Launch and its Cancel, then Run again.
    ManualLaunchBetween,
    // Change... in the MPI section, Options' OK, Run staying open; then
    // Cancel and Run again.
    ChangeInTheMpiSection,
};

struct RunRow
{
    const char *name;
    Tool tool;
    Road road;
    Hold hold;
};

const RunRow runRows[] = {
    {"debugger: grip, Cancel", Tool::Debugger, Road::Cancel, Hold::SizeGrip},
    {"debugger: frame's corner, Cancel", Tool::Debugger, Road::Cancel, Hold::FrameCorner},
    {"debugger: grip, Manual Launch between", Tool::Debugger, Road::ManualLaunchBetween, Hold::SizeGrip},
    {"debugger: grip, Change... in the MPI section", Tool::Debugger, Road::ChangeInTheMpiSection, Hold::SizeGrip},
    {"debugger: frame's corner, Change... in the MPI section", Tool::Debugger, Road::ChangeInTheMpiSection,
     Hold::FrameCorner},
    {"profiler: grip, Cancel", Tool::Profiler, Road::Cancel, Hold::SizeGrip},
};

} // namespace dialogsizekept


class TestDialogSizeKept : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;

    // The tool's window as the program starts it, shown and placed by the
    // window manager.
    MainGUI *start(MorvaneToolWithLogic *tool)
    {
        m_home->config()->setWindowSize(QSize());
        MainGUI *gui = ShellFixture::startTool(tool);
        if (!gui)
            return nullptr;
        gui->mainWindow()->show();
        return QTest::qWaitForWindowExposed(gui->mainWindow(), scaledTimeout(20000)) ? gui : nullptr;
    }

    // Run opened as the user opens it (Manual Launch with `manual`), mapped
    // by the window manager.
    static QDialog *openRun(MainGUI *gui, bool manual = false)
    {
        QDialog *run = gui->runDialog();
        if (auto *kyr = qobject_cast<KyrMainGUI *>(gui))
            kyr->debuggerFileMenu()->newSessionActions().value(manual ? 1 : 0)->trigger();
        else
            gui->welcomePage()->form().profileButton->click();
        if (!waitUntil([run] { return run->isVisible(); }, 10000)
            || !QTest::qWaitForWindowExposed(run, scaledTimeout(20000)))
            return nullptr;
        dialogsizekept::drain();
        return run;
    }

    // Run's Cancel, once the window manager has let it go.
    static bool cancel(QDialog *run)
    {
        dialogsizekept::clickAsTheUser(run->findChild<QAbstractButton *>(QStringLiteral("cancelButton")));
        return waitUntil([run] { return !run->isVisible(); }, 10000) && RealInput::waitUntilWithdrawn(run, 20000);
    }

private slots:
    void initTestCase() { QVERIFY(RealInput::available()); }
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
        m_home.reset();
    }

    void theTestWindowsGripSizesItBothWays();
    void theTestWindowUnfoldsWholeForAnAtOncePassword();
    void connectToRemoteHostUnfoldsWholeForAnAtOncePassword();
    void runKeepsTheSizeTheUserGaveIt_data();
    void runKeepsTheSizeTheUserGaveIt();
};

// Configure Remote Connections' entry, its Test: while the connection's
// client waits, the user unfolds the terminal with "Show Terminal >>" and
// drags the grip 60 px right and 40 px down.
void TestDialogSizeKept::theTestWindowsGripSizesItBothWays()
{
    // The connection's client: it waits, silent, while the user sizes the
    // window.
    const QString client = m_home->path() + QStringLiteral("/remote-exec");
    QVERIFY(writeFile(client, "#!/bin/sh\ncat >/dev/null\n"));
    QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ShellFixture::EnvironmentWhile environment{{"KYR_REMOTE_EXEC_SCRIPT", client}};
    RemoteLaunchSettings entry;
    entry.connectionName = QStringLiteral("cluster");
    entry.hostName = QStringLiteral("login.cluster.invalid");
    entry.installDirectory = QStringLiteral("/opt/corveth");
    m_home->config()->setRemoteLaunchSettings({entry});
    MainGUI *gui = start(DebuggerTool::instance());
    QVERIFY(gui);

    QString fault = QStringLiteral("the Test window did not open");
    whenModal<TestRemoteLaunchDialog>([&](TestRemoteLaunchDialog *test) {
        AutoTerminalWidget *terminal = test->terminalWidget();
        auto *button = terminal->findChild<QAbstractButton *>();
        if (!button || !QTest::qWaitForWindowExposed(test, scaledTimeout(20000))) {
            test->reject();
            return;
        }
        dialogsizekept::drain();
        const int folded = test->height();
        dialogsizekept::clickAsTheUser(button);
        const auto unfolded = [&] {
            dialogsizekept::settle();
            const QList<QSizeGrip *> grips = test->findChildren<QSizeGrip *>();
            return terminal->isTerminalVisible() && test->height() > folded
                && std::any_of(grips.begin(), grips.end(), [](QSizeGrip *grip) { return grip->isVisible(); });
        };
        if (!waitUntil(unfolded, 20000))
            fault = QStringLiteral("\"Show Terminal >>\" did not unfold the terminal: shown %1, %2 px tall")
                        .arg(terminal->isTerminalVisible())
                        .arg(test->height());
        else
            fault = dialogsizekept::dragCornerBy(test, QPoint(60, 40));
        test->reject();
    });
    whenModal<RemoteConnectionsDialog>([](RemoteConnectionsDialog *dialog) {
        whenModal<RemoteLaunchOptions>([](RemoteLaunchOptions *editor) {
            namedChild<QPushButton>(editor, "testRemoteLaunchButton")->click();
            editor->reject();
        });
        auto *list = dialog->findChild<QListView *>();
        list->setCurrentIndex(list->model()->index(0, 0));
        namedChild<QPushButton>(dialog, "editButton")->click();
        dialog->reject();
    });
    QComboBox *connections = gui->welcomePage()->form().connectedTo;
    connections->setCurrentIndex(connections->findText(QStringLiteral("Configure...")));
    QCOMPARE(fault, QString());
}

// Configure Remote Connections' entry, its Test: the connection's client
// asks for a password as soon as it starts, so the terminal unfolds by
// itself just after the Test window was mapped at its folded height. The
// window takes its unfolded height (the terminal pane no shorter than it
// can be) and keeps it once the window manager has answered; the window
// manager gives it no less when the user drags its frame up; "<< Hide
// Terminal" folds it back.
void TestDialogSizeKept::theTestWindowUnfoldsWholeForAnAtOncePassword()
{
    const QString client = m_home->path() + QStringLiteral("/remote-exec");
    QVERIFY(writeFile(client, "#!/bin/sh\nprintf \"login.cluster.invalid's password: \"\ncat >/dev/null\n"));
    QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ShellFixture::EnvironmentWhile environment{{"KYR_REMOTE_EXEC_SCRIPT", client}};
    RemoteLaunchSettings entry;
    entry.connectionName = QStringLiteral("cluster");
    entry.hostName = QStringLiteral("login.cluster.invalid");
    entry.installDirectory = QStringLiteral("/opt/corveth");
    m_home->config()->setRemoteLaunchSettings({entry});
    MainGUI *gui = start(DebuggerTool::instance());
    QVERIFY(gui);
    QComboBox *connections = gui->welcomePage()->form().connectedTo;

    QStringList faults{QStringLiteral("the Test window did not open")};
    whenModal<TestRemoteLaunchDialog>([&](TestRemoteLaunchDialog *test) {
        faults = dialogsizekept::unfoldedWhole(test, test->terminalWidget());
        test->reject();
    });
    whenModal<RemoteConnectionsDialog>([](RemoteConnectionsDialog *dialog) {
        whenModal<RemoteLaunchOptions>([](RemoteLaunchOptions *editor) {
            namedChild<QPushButton>(editor, "testRemoteLaunchButton")->click();
            editor->reject();
        });
        auto *list = dialog->findChild<QListView *>();
        list->setCurrentIndex(list->model()->index(0, 0));
        namedChild<QPushButton>(dialog, "editButton")->click();
        dialog->reject();
    });
    connections->setCurrentIndex(connections->findText(QStringLiteral("Configure...")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The start page's remote box, the connection chosen: Connect to Remote
// Host, its client asking for a password at once, unfolds its terminal as
// the Test window does.
void TestDialogSizeKept::connectToRemoteHostUnfoldsWholeForAnAtOncePassword()
{
    const QString client = m_home->path() + QStringLiteral("/remote-exec");
    QVERIFY(writeFile(client, "#!/bin/sh\nprintf \"login.cluster.invalid's password: \"\ncat >/dev/null\n"));
    QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ShellFixture::EnvironmentWhile environment{{"KYR_REMOTE_EXEC_SCRIPT", client}};
    RemoteLaunchSettings entry;
    entry.connectionName = QStringLiteral("cluster");
    entry.hostName = QStringLiteral("login.cluster.invalid");
    entry.installDirectory = QStringLiteral("/opt/corveth");
    m_home->config()->setRemoteLaunchSettings({entry});
    MainGUI *gui = start(DebuggerTool::instance());
    QVERIFY(gui);
    QComboBox *connections = gui->welcomePage()->form().connectedTo;
    connections->setCurrentIndex(connections->findText(QStringLiteral("cluster")));
    QPointer<ConnectingToRemoteHostDialog> connecting;
    QVERIFY(waitUntil(
        [&] {
            connecting = qobject_cast<ConnectingToRemoteHostDialog *>(QApplication::activeModalWidget());
            return connecting && connecting->isVisible();
        },
        20000));
    const QStringList faults = dialogsizekept::unfoldedWhole(connecting, connecting->terminalWidget());
    // Cancel, then OK once it says so.
    QVERIFY(waitUntil(
        [&] {
            if (connecting && connecting->isVisible())
                connecting->reject();
            return !connecting || !connecting->isVisible();
        },
        20000));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestDialogSizeKept::runKeepsTheSizeTheUserGaveIt_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(dialogsizekept::runRows)); ++row)
        QTest::newRow(dialogsizekept::runRows[row].name) << row;
}

// Run dragged 60 px wider and 40 px taller by its grip or its frame keeps that size as
// the road of the row takes it away and gives it back.
void TestDialogSizeKept::runKeepsTheSizeTheUserGaveIt()
{
    QFETCH(int, row);
    const dialogsizekept::RunRow &the = dialogsizekept::runRows[row];
    const bool debugger = the.tool == dialogsizekept::Tool::Debugger;
    if (debugger)
        m_home->config()->setMPIEnabled(true);
    MainGUI *gui = start(debugger ? static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance())
                                  : ProfilerTool::instance());
    QVERIFY(gui);
    QDialog *run = openRun(gui);
    QVERIFY(run);
    QCOMPARE(dialogsizekept::dragCornerBy(run, QPoint(60, 40), the.hold), QString());
    const QSize given = run->size();
    QStringList faults;
    switch (the.road) {
    case dialogsizekept::Road::Cancel:
        QVERIFY(cancel(run));
        QVERIFY(openRun(gui));
        faults << dialogsizekept::waitForSize(run, given, QStringLiteral("opened again after Cancel"));
        break;
    case dialogsizekept::Road::ManualLaunchBetween: {
        QVERIFY(cancel(run));
        QVERIFY(openRun(gui, true));
        QVERIFY(cancel(run));
        QVERIFY(openRun(gui));
        faults << dialogsizekept::waitForSize(run, given, QStringLiteral("opened again after Manual Launch"));
        break;
    }
    case dialogsizekept::Road::ChangeInTheMpiSection: {
        auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
        QVERIFY(mpi);
        auto *change = run->findChild<QAbstractButton *>(QStringLiteral("configButton"));
        QVERIFY(change);
        if (!change->isVisible()) {
            dialogsizekept::clickAsTheUser(mpi->findChild<DetailsButton *>());
            QVERIFY(waitUntil([&] { dialogsizekept::settle(); return change->isVisible(); }, 10000));
            dialogsizekept::drain();
        }
        // The section opened as the user asked (taller, where the screen
        // has room): that size is the one to keep.
        const QSize opened = run->size();
        dialogsizekept::clickAsTheUser(change);
        OptionsDialog *options = gui->optionsDialog();
        QVERIFY(waitUntil([&] { return options->isVisible(); }, 10000));
        QVERIFY(QTest::qWaitForWindowExposed(options, scaledTimeout(20000)));
        auto *buttons = options->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        dialogsizekept::clickAsTheUser(buttons->button(QDialogButtonBox::Ok));
        QVERIFY(waitUntil([&] { return !options->isVisible(); }, 10000));
        dialogsizekept::drain();
        faults << dialogsizekept::waitForSize(run, opened, QStringLiteral("after Options' OK"));
        // Closed with the section open, it opens again as tall.
        QVERIFY(cancel(run));
        QVERIFY(openRun(gui));
        faults << dialogsizekept::waitForSize(run, opened, QStringLiteral("opened again after Options' OK"));
        break;
    }
    }
    if (debugger)
        KyrConfig::instance()->setMPIEnabled(false);
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

CORVETH_TEST_SERVICES(TestDialogSizeKept, registerProgramServices();)
CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestDialogSizeKept, "1600x1000x24", "1280x800x24")
#include "tst_dialogsizekept.moc"
