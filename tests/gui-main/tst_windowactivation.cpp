// Bringing the help viewer's window to the front, on an X server of the
// test's own with no window manager: the test plays the window manager's
// part (its list of windows, the windows' properties) and reads the
// activation requests that reach the root window, as a window manager
// would receive them.

#include "app/services.h"
#include "gui/windowactivation.h"
#include "shellfixture.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace TestSupport;

namespace {

// One _NET_ACTIVE_WINDOW request as the window manager receives it.
struct Activation
{
    xcb_window_t window = XCB_WINDOW_NONE;
    uint32_t source = 0;
    xcb_window_t requestor = XCB_WINDOW_NONE;
    bool operator==(const Activation &other) const
    {
        return window == other.window && source == other.source && requestor == other.requestor;
    }
};

// The program's own connection, as the code under test uses it.
xcb_connection_t *programConnection()
{
    return static_cast<xcb_connection_t *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
}

// The window manager's side of the display, as far as these tests need
// it: the list of windows on the root window, windows with the properties
// a program's windows carry, and what reaches the root window.
class WindowManagerSide
{
public:
    enum Machine { ThisMachine, NoMachine, OtherMachine };

    WindowManagerSide() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_clientList = atom("_NET_CLIENT_LIST");
        m_pid = atom("_NET_WM_PID");
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_marker = atom("CORVETH_TEST_MARKER");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        sync(m_connection);
    }
    ~WindowManagerSide() { xcb_disconnect(m_connection); }
    WindowManagerSide(const WindowManagerSide &) = delete;
    WindowManagerSide &operator=(const WindowManagerSide &) = delete;

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }

    // A top-level window of process `pid`, not shown.
    xcb_window_t addWindow(qint64 pid, Machine machine = ThisMachine, xcb_window_t transientFor = XCB_WINDOW_NONE)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, 0, window, m_root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const uint32_t pid32 = uint32_t(pid);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_pid, XCB_ATOM_CARDINAL, 32, 1, &pid32);
        const QByteArray host =
            machine == ThisMachine ? QSysInfo::machineHostName().toLocal8Bit() : QByteArray("elsewhere.invalid");
        if (machine != NoMachine)
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE,
                                XCB_ATOM_STRING, 8, uint32_t(host.size()), host.constData());
        if (transientFor != XCB_WINDOW_NONE)
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &transientFor);
        return window;
    }
    void removeWindow(xcb_window_t window) { xcb_destroy_window(m_connection, window); }

    // The window manager's list, in its order; without one, no window
    // manager lists windows.
    void list(const std::vector<xcb_window_t> &windows)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_clientList, XCB_ATOM_WINDOW, 32,
                            uint32_t(windows.size()), windows.data());
        sync(m_connection);
    }
    void unlist()
    {
        xcb_delete_property(m_connection, m_root, m_clientList);
        sync(m_connection);
    }

    // The activation requests that have reached the root window since the
    // last call: everything the program has sent so far, marked off by a
    // message of the test's own sent once the server has handled the
    // program's requests.
    std::vector<Activation> activations()
    {
        sync(programConnection());
        xcb_client_message_event_t marker;
        std::memset(&marker, 0, sizeof marker);
        marker.response_type = XCB_CLIENT_MESSAGE;
        marker.format = 32;
        marker.window = m_root;
        marker.type = m_marker;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&marker));
        xcb_flush(m_connection);
        std::vector<Activation> received;
        bool marked = false;
        const bool done = waitUntil([&] {
            while (!marked) {
                std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(m_connection),
                                                                                 &std::free);
                if (!event)
                    return false;
                if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                    continue;
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
                if (message->type == m_marker)
                    marked = true;
                else if (message->type == m_activeWindow && message->format == 32)
                    received.push_back({message->window, message->data.data32[0], message->data.data32[2]});
            }
            return true;
        });
        if (!done)
            qWarning("the test's own message did not come back");
        return received;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }
    static void sync(xcb_connection_t *connection)
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_marker = XCB_ATOM_NONE;
};

// The processes of the table: the viewer and another program.
const qint64 viewerPid = 4242;
const qint64 otherPid = 4343;

// A window of the table's rows: whose it is, on which machine, and whether
// it belongs to the window before it (a dialog, a floating pane).
struct ListedWindow
{
    qint64 pid = viewerPid;
    WindowManagerSide::Machine machine = WindowManagerSide::ThisMachine;
    bool transient = false;
    bool gone = false;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<ListedWindow>)

class TestWindowActivation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowOfTheProcess_data();
    void windowOfTheProcess();
    void eachPageAskedForBringsTheViewerForward();

private:
    std::unique_ptr<WindowManagerSide> m_manager;
};

void TestWindowActivation::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_manager = std::make_unique<WindowManagerSide>();
    QVERIFY(m_manager->isConnected());
}

void TestWindowActivation::cleanupTestCase()
{
    m_manager.reset();
}

void TestWindowActivation::windowOfTheProcess_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<std::vector<ListedWindow>>("windows");
    // The window asked for, its index in the list; -1: none.
    QTest::addColumn<int>("activated");

    const ListedWindow viewer;
    ListedWindow dialog;
    dialog.transient = true;
    ListedWindow other;
    other.pid = otherPid;
    ListedWindow elsewhere;
    elsewhere.machine = WindowManagerSide::OtherMachine;
    ListedWindow unnamed;
    unnamed.machine = WindowManagerSide::NoMachine;
    ListedWindow gone;
    gone.gone = true;

    QTest::newRow("its window") << true << std::vector<ListedWindow>{viewer} << 0;
    QTest::newRow("among others") << true << std::vector<ListedWindow>{other, viewer} << 1;
    QTest::newRow("its window, then its dialog") << true << std::vector<ListedWindow>{viewer, dialog} << 0;
    QTest::newRow("its dialog, then its window")
        << true << std::vector<ListedWindow>{other, dialog, viewer} << 2;
    QTest::newRow("only a dialog") << true << std::vector<ListedWindow>{other, dialog} << 1;
    QTest::newRow("another program's") << true << std::vector<ListedWindow>{other} << -1;
    QTest::newRow("the same process id on another machine") << true << std::vector<ListedWindow>{elsewhere} << -1;
    QTest::newRow("no machine named") << true << std::vector<ListedWindow>{unnamed} << 0;
    QTest::newRow("a listed window that is gone") << true << std::vector<ListedWindow>{gone, viewer} << 1;
    QTest::newRow("an empty list") << true << std::vector<ListedWindow>{} << -1;
    QTest::newRow("no window manager lists windows") << false << std::vector<ListedWindow>{viewer} << -1;
}

void TestWindowActivation::windowOfTheProcess()
{
    QFETCH(bool, listed);
    QFETCH(std::vector<ListedWindow>, windows);
    QFETCH(int, activated);

    std::vector<xcb_window_t> ids;
    for (const ListedWindow &window : windows) {
        const xcb_window_t owner = window.transient && !ids.empty() ? ids.back() : XCB_WINDOW_NONE;
        ids.push_back(m_manager->addWindow(window.pid, window.machine, window.transient ? owner : XCB_WINDOW_NONE));
        if (window.gone)
            m_manager->removeWindow(ids.back());
    }
    if (listed)
        m_manager->list(ids);
    else
        m_manager->unlist();
    QVERIFY(m_manager->activations().empty());

    QCOMPARE(WindowActivation::activateWindowOfProcess(viewerPid), activated >= 0);
    std::vector<Activation> expected;
    if (activated >= 0)
        expected.push_back({ids[size_t(activated)], 1, XCB_WINDOW_NONE});
    QVERIFY(m_manager->activations() == expected);

    for (const xcb_window_t id : ids)
        m_manager->removeWindow(id);
    m_manager->unlist();
}

// Help ▸ User Guide and a Help button, with the viewer minimised or behind
// other windows: each page asked for while the viewer runs asks the window
// manager for the viewer's window, on behalf of the window the user asked
// from. The first request starts the viewer, whose window is asked for
// once, when the window manager lists it: a window manager may keep a new
// window from taking the keyboard. The viewer is looked for no longer than
// it runs.
void TestWindowActivation::eachPageAskedForBringsTheViewerForward()
{
    TemporaryHome home;
    ShellFixture::prepare(home.path());
    QTemporaryDir install;
    const QString oldInstall = ProductPaths::instance()->installationDirectory();
    ProductPaths::instance()->setInstallationDirectory(install.path());
    const auto restore = qScopeGuard([&] {
        if (QProcess *process = MainGUI::assistantProcess())
            endProcess(*process);
        ShellFixture::stopTool();
        if (!oldInstall.isEmpty())
            ProductPaths::instance()->setInstallationDirectory(oldInstall);
    });
    const QString viewerProgram = QDir(install.path()).filePath(QStringLiteral("assistant"));
    QVERIFY(writeFile(viewerProgram, "#!/bin/sh\nexec cat > /dev/null\n"));
    QVERIFY(QFile::setPermissions(viewerProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(QDir(install.path()).filePath(QStringLiteral("help/kyrhelp.qhc")), "collection"));
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(gui);
    QMainWindow *window = gui->mainWindow();
    window->show();
    window->activateWindow();
    QVERIFY(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));

    gui->launchAssistant(QStringLiteral("kyr/index.html"));
    QProcess *process = MainGUI::assistantProcess();
    QVERIFY(process);
    QVERIFY(waitUntil([&] { return process->state() == QProcess::Running; }));
    QVERIFY(m_manager->activations().empty());

    // The viewer's window, listed after another program's.
    const xcb_window_t viewer = m_manager->addWindow(process->processId());
    const xcb_window_t other = m_manager->addWindow(otherPid);
    m_manager->list({other, viewer});
    const Activation expected = {viewer, 1, xcb_window_t(window->windowHandle()->winId())};
    std::vector<Activation> started;
    QVERIFY(waitUntil([&] {
        const std::vector<Activation> received = m_manager->activations();
        started.insert(started.end(), received.begin(), received.end());
        return !started.empty();
    }));
    QVERIFY(started == std::vector<Activation>{expected});
    QVERIFY(waitUntil([&] { return process->findChildren<QTimer *>().isEmpty(); }));

    gui->launchAssistant(QStringLiteral("kyr/get_started_kyr/python_debugging.html#python-debugging"));
    QVERIFY(m_manager->activations() == std::vector<Activation>{expected});
    gui->assistantUserGuide();
    QVERIFY(m_manager->activations() == std::vector<Activation>{expected});
    // Without a page nothing is sent to the viewer, and it is not raised.
    gui->launchAssistant(QString());
    QVERIFY(m_manager->activations().empty());

    // A viewer that ends before its window is listed is no longer looked
    // for.
    endProcess(*process);
    gui->assistantUserGuide();
    QVERIFY(waitUntil([&] { return process->state() == QProcess::Running; }));
    QVERIFY(!process->findChildren<QTimer *>().isEmpty());
    endProcess(*process);
    QVERIFY(waitUntil([&] { return process->findChildren<QTimer *>().isEmpty(); }));
    QVERIFY(m_manager->activations().empty());

    m_manager->removeWindow(viewer);
    m_manager->removeWindow(other);
    m_manager->unlist();
}

CORVETH_TEST_SERVICES(TestWindowActivation, registerProgramServices();)
CORVETH_TEST_XVFB_MAIN(TestWindowActivation)
#include "tst_windowactivation.moc"
