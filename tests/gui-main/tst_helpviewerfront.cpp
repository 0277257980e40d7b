// The guide comes to the front when the user asks for it in a dialog: F1 or
// the Help button of Control ▸ Signal Handling, in the debugger's real
// window under a window manager that gives a new window no keyboard
// (openbox with focusNew off, as a user may set it). The viewer's window
// stands above the dialog and is the active window, whether the help asked
// for starts the viewer or the viewer already runs behind the main window.
// Keys and clicks go through the X server, as a keyboard and a mouse send
// them.
//
// The viewer is a stand-in that never raises itself (tests/peers/
// viewerpeer.cpp), as a viewer whose own requests the window manager
// refuses: only the program's request brings it forward. Where it is
// installed, the real viewer too, which raises itself with each command it
// is sent.

#include "shellfixture.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "realinput.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace TestSupport;

// Named: the folder's tests are built as one unit.
namespace helpviewerfront {

// Openbox as a user sets it who wants no new window to take the keyboard.
const char noFocusForNewWindows[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                                    "  <focus><focusNew>no</focusNew></focus>\n"
                                    "</openbox_config>\n";

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The window manager's stacking and active window as the test reads them
// over a connection of its own.
class Stacking
{
public:
    Stacking() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_stacking = atom("_NET_CLIENT_LIST_STACKING");
        m_pid = atom("_NET_WM_PID");
        m_active = atom("_NET_ACTIVE_WINDOW");
    }
    ~Stacking() { xcb_disconnect(m_connection); }
    Stacking(const Stacking &) = delete;
    Stacking &operator=(const Stacking &) = delete;

    bool isConnected() const { return m_root != XCB_WINDOW_NONE && !xcb_connection_has_error(m_connection); }

    // Where `window` stands from the bottom; -1 when it is not listed.
    int placeOf(xcb_window_t window)
    {
        const std::vector<uint32_t> windows = values(m_root, m_stacking, XCB_ATOM_WINDOW);
        for (size_t i = 0; i < windows.size(); ++i) {
            if (windows[i] == window)
                return int(i);
        }
        return -1;
    }
    // The highest place of a window of process `pid`; -1 for none.
    int placeOfProcess(qint64 pid)
    {
        const std::vector<uint32_t> windows = values(m_root, m_stacking, XCB_ATOM_WINDOW);
        int found = -1;
        for (size_t i = 0; i < windows.size(); ++i) {
            if (pidOf(windows[i]) == pid)
                found = int(i);
        }
        return found;
    }
    bool activeIsOfProcess(qint64 pid)
    {
        const std::vector<uint32_t> active = values(m_root, m_active, XCB_ATOM_WINDOW);
        return !active.empty() && pidOf(active.front()) == pid;
    }

private:
    qint64 pidOf(xcb_window_t window)
    {
        const std::vector<uint32_t> pid = values(window, m_pid, XCB_ATOM_CARDINAL);
        return pid.size() == 1 ? qint64(pid.front()) : -1;
    }
    std::vector<uint32_t> values(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        ReplyPointer<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto *begin = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(begin, begin + xcb_get_property_value_length(reply.get()) / 4);
    }
    xcb_atom_t atom(const char *name)
    {
        ReplyPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_stacking = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_atom_t m_active = XCB_ATOM_NONE;
};

// A viewer's start on a loaded machine, not a budget.
const int viewerStartTimeoutMs = 30000;

// The running viewer's process id, or -1.
qint64 viewerPid()
{
    QProcess *viewer = MainGUI::assistantProcess();
    return viewer && viewer->state() == QProcess::Running ? viewer->processId() : -1;
}

QAction *signalHandlingAction(QMainWindow *window)
{
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        if (menu->title() != QLatin1String("&Control"))
            continue;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Signal &Handling..."))
                return action;
        }
    }
    return nullptr;
}

// F1, or a click on the Help button, as the user gives them in `dialog`.
bool askForHelp(QDialog *dialog, bool key)
{
    if (key)
        return RealInput::press(Qt::Key_F1);
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QAbstractButton *help = buttons ? buttons->button(QDialogButtonBox::Help) : nullptr;
    return help && RealInput::movePointer(help->mapToGlobal(help->rect().center())) && RealInput::pressButton()
        && RealInput::releaseButton();
}

// What stands wrong once the user has asked for help in the Signal Handling
// dialog: empty when the viewer's window is above the dialog and active.
QString guideAfterHelpInDialog(QDialog *dialog, bool key, Stacking &stacking)
{
    if (!RealInput::waitForActive(dialog))
        return QStringLiteral("the dialog opened without the keyboard, which the viewer %1")
            .arg(stacking.activeIsOfProcess(viewerPid()) ? QStringLiteral("has") : QStringLiteral("has not"));
    if (!askForHelp(dialog, key))
        return QStringLiteral("the help could not be asked for");
    const xcb_window_t dialogWindow = xcb_window_t(dialog->winId());
    qint64 pid = -1;
    const bool shown = QTest::qWaitFor(
        [&] {
            pid = viewerPid();
            return pid > 0 && stacking.placeOfProcess(pid) >= 0;
        },
        scaledTimeout(viewerStartTimeoutMs));
    if (!shown)
        return QStringLiteral("the viewer's window did not show");
    // The window manager lists a new window where it puts it; the program
    // asks for it to come to the front once it is listed.
    const auto inFront = [&] {
        return stacking.placeOfProcess(pid) > stacking.placeOf(dialogWindow) && stacking.activeIsOfProcess(pid);
    };
    if (QTest::qWaitFor(inFront, scaledTimeout(10000)))
        return QString();
    return QStringLiteral("the viewer stands at %1 of the stacking, the dialog at %2; the viewer %3 active")
        .arg(stacking.placeOfProcess(pid))
        .arg(stacking.placeOf(dialogWindow))
        .arg(stacking.activeIsOfProcess(pid) ? QStringLiteral("is") : QStringLiteral("is not"));
}

} // namespace helpviewerfront

class HelpViewerFrontTest : public QObject
{
    Q_OBJECT

private slots:
    void helpInSignalHandlingBringsTheGuideToTheFront_data();
    void helpInSignalHandlingBringsTheGuideToTheFront();
};

void HelpViewerFrontTest::helpInSignalHandlingBringsTheGuideToTheFront_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("key");
    // The real viewer raises itself now and then while it starts, which
    // would take the keyboard from the window the user comes back to: it
    // is started by the help asked for, the stand-in either way.
    QTest::newRow("F1 starts the stand-in") << false << false << true;
    QTest::newRow("Help starts the stand-in") << false << false << false;
    QTest::newRow("F1, the stand-in behind the main window") << false << true << true;
    QTest::newRow("Help, the stand-in behind the main window") << false << true << false;
    QTest::newRow("F1 starts the viewer") << true << false << true;
    QTest::newRow("Help starts the viewer") << true << false << false;
}

void HelpViewerFrontTest::helpInSignalHandlingBringsTheGuideToTheFront()
{
    QFETCH(bool, real);
    QFETCH(bool, running);
    QFETCH(bool, key);
    if (real && findProgram(QStringLiteral("assistant")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("the help viewer assistant (Debian qt5-assistant) is not on PATH");
    QVERIFY(RealInput::available());
    helpviewerfront::Stacking stacking;
    QVERIFY(stacking.isConnected());

    TemporaryHome home;
    ShellFixture::prepare(home.path());
    const ShellFixture::HelpInstallation install(home.path());
    QVERIFY(install.isValid());
    // The installation's own viewer comes before the system's.
    if (!real)
        QVERIFY(QFile::link(peerProgram(QStringLiteral("viewer-peer")),
                            QDir(install.path()).filePath(QStringLiteral("assistant"))));

    auto *gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    QVERIFY(gui);
    QMainWindow *window = gui->mainWindow();
    // A window manager that gives new windows no keyboard gives it to the
    // main window once the program asks for it.
    window->show();
    window->activateWindow();
    QVERIFY(RealInput::waitForActive(window));
    QAction *signalHandling = helpviewerfront::signalHandlingAction(window);
    QVERIFY(signalHandling);
    if (running) {
        // The guide opened from the main window and come to the front, and
        // the user back in the main window: the viewer runs behind it.
        QVERIFY(RealInput::press(Qt::Key_F1));
        QTRY_VERIFY_WITH_TIMEOUT(helpviewerfront::viewerPid() > 0
                                     && stacking.activeIsOfProcess(helpviewerfront::viewerPid()),
                                 scaledTimeout(helpviewerfront::viewerStartTimeoutMs));
        window->activateWindow();
        QVERIFY(RealInput::waitForActive(window));
        QTRY_VERIFY(stacking.placeOf(xcb_window_t(window->winId()))
                    > stacking.placeOfProcess(helpviewerfront::viewerPid()));
    }

    // Inside the dialog's own event loop, once it is shown.
    QString outcome = QStringLiteral("the dialog did not open");
    QTimer::singleShot(0, gui, [&] {
        QPointer<QDialog> dialog;
        const bool opened = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<SignalDispositionDialog *>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            },
            scaledTimeout(20000));
        if (!opened)
            return;
        outcome = helpviewerfront::guideAfterHelpInDialog(dialog, key, stacking);
        if (dialog)
            dialog->reject();
    });
    signalHandling->trigger();
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
}

CORVETH_TEST_SERVICES(HelpViewerFrontTest, registerProgramServices();)
CORVETH_TEST_XVFB_WM_MAIN_WITH_SETTINGS(HelpViewerFrontTest, "1280x800x24", helpviewerfront::noFocusForNewWindows)
#include "tst_helpviewerfront.moc"
