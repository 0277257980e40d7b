// Where the real help viewer's window opens on a smaller screen than the one
// it was last used on. F1 starts the viewer on a display of 1600×1000 (an X
// server the test starts), where the user closes it and it keeps its place;
// F1 then starts it on the test's own display of 1280×800 with the same
// configuration folders: the window lies within the screen, as large as it
// was kept and moved no further than the screen asks. Closed there and
// opened again, it opens where it was, a place that fits being the viewer's
// own. Neither display has a window manager, so a window lies where the
// viewer puts it.

#include "app/services.h"
#include "shellfixture.h"
#include "testsupport.h"
#include "xvfbserver.h"
#include "xvfbtesting.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace TestSupport;

namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// A display as the test reads it, over a connection of the test's own: the
// shown top-level windows of a process, their place, and a close request
// as a window manager sends it when the user clicks the close button.
class DisplaySide
{
public:
    explicit DisplaySide(const QProcessEnvironment &environment)
    {
        const ShellFixture::EnvironmentWhile authority({{"XAUTHORITY", environment.value(QStringLiteral("XAUTHORITY"))}});
        m_connection = xcb_connect(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_pid = atom("_NET_WM_PID");
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
    }
    ~DisplaySide() { xcb_disconnect(m_connection); }
    DisplaySide(const DisplaySide &) = delete;
    DisplaySide &operator=(const DisplaySide &) = delete;

    bool isConnected() const { return m_screen && !xcb_connection_has_error(m_connection); }
    QRect screen() const { return QRect(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels); }

    // The one shown top-level window of process `pid`, or none.
    xcb_window_t shownWindowOf(qint64 pid)
    {
        ReplyPointer<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        xcb_window_t found = XCB_WINDOW_NONE;
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (isShown(children[i]) && pidOf(children[i]) == pid) {
                if (found != XCB_WINDOW_NONE)
                    return XCB_WINDOW_NONE;
                found = children[i];
            }
        }
        return found;
    }

    QRect placeOf(xcb_window_t window)
    {
        ReplyPointer<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
        ReplyPointer<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0), nullptr),
            &std::free);
        if (!geometry || !origin)
            return QRect();
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    void askToClose(xcb_window_t window)
    {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_protocols;
        message.data.data32[0] = m_deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_atom_t atom(const char *name)
    {
        ReplyPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }
    bool isShown(xcb_window_t window)
    {
        ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    qint64 pidOf(xcb_window_t window)
    {
        ReplyPointer<xcb_get_property_reply_t> property(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &std::free);
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            return -1;
        return *static_cast<const uint32_t *>(xcb_get_property_value(property.get()));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
};

// The main window's F1: Help > User Guide.
QAction *helpKeyAction(MainGUI *gui)
{
    for (QAction *action : gui->mainWindow()->findChildren<QAction *>()) {
        if (action->shortcut() == QKeySequence(Qt::Key_F1))
            return action;
    }
    return nullptr;
}

// A viewer's start on a loaded machine, not a budget.
const int viewerTimeoutMs = 30000;

} // namespace

class HelpViewerPlaceTest : public QObject
{
    Q_OBJECT

private slots:
    void aPlaceKeptOnALargerScreenOpensWithinASmallerOne();

private:
    // F1, then the viewer's window once it shows on `display`.
    xcb_window_t openViewer(QAction *f1, DisplaySide &display);
    // The close button, then the viewer's end.
    bool closeViewer(DisplaySide &display, xcb_window_t window);
};

xcb_window_t HelpViewerPlaceTest::openViewer(QAction *f1, DisplaySide &display)
{
    ShellFixture::MessageBoxCatcher catcher;
    f1->trigger();
    QProcess *viewer = MainGUI::assistantProcess();
    xcb_window_t window = XCB_WINDOW_NONE;
    waitUntil(
        [&] {
            if (!viewer || viewer->state() != QProcess::Running)
                return false;
            window = display.shownWindowOf(viewer->processId());
            return window != XCB_WINDOW_NONE;
        },
        viewerTimeoutMs);
    if (!catcher.texts.isEmpty())
        qWarning("%s", qPrintable(catcher.texts.join(QLatin1Char('\n'))));
    return window;
}

bool HelpViewerPlaceTest::closeViewer(DisplaySide &display, xcb_window_t window)
{
    QProcess *viewer = MainGUI::assistantProcess();
    display.askToClose(window);
    return viewer->state() == QProcess::NotRunning || viewer->waitForFinished(viewerTimeoutMs);
}

void HelpViewerPlaceTest::aPlaceKeptOnALargerScreenOpensWithinASmallerOne()
{
    if (findProgram(QStringLiteral("assistant")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("the help viewer assistant (Debian qt5-assistant) is not on PATH");
    XvfbServer larger;
    QString error;
    QVERIFY2(larger.start(QStringLiteral("1600x1000x24"), &error), qPrintable(error));
    DisplaySide large(larger.environment());
    DisplaySide own(QProcessEnvironment::systemEnvironment());
    QVERIFY(large.isConnected());
    QVERIFY(own.isConnected());
    QCOMPARE(own.screen().size(), QSize(1280, 800));

    // The collection in a folder of its own, and the folders where the
    // viewer keeps its copy of it and its settings.
    TemporaryHome home;
    ShellFixture::prepare(home.path());
    const ShellFixture::HelpInstallation install(home.path());
    QVERIFY(install.isValid());

    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(gui);
    gui->mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(gui->mainWindow()));
    QAction *f1 = helpKeyAction(gui);
    QVERIFY(f1);

    // Used on the larger screen: the viewer started there, then closed.
    xcb_window_t window = XCB_WINDOW_NONE;
    {
        const QProcessEnvironment there = larger.environment();
        const ShellFixture::EnvironmentWhile onLarger({{"DISPLAY", there.value(QStringLiteral("DISPLAY"))},
                                         {"XAUTHORITY", there.value(QStringLiteral("XAUTHORITY"))}});
        window = openViewer(f1, large);
    }
    QVERIFY(window != XCB_WINDOW_NONE);
    const QRect kept = large.placeOf(window);
    QVERIFY(large.screen().contains(kept));
    QVERIFY2(!own.screen().contains(kept),
             qPrintable(QStringLiteral("the viewer's place on the larger screen, %1x%2+%3+%4, fits the smaller one too")
                            .arg(kept.width())
                            .arg(kept.height())
                            .arg(kept.x())
                            .arg(kept.y())));
    QVERIFY(kept.width() <= own.screen().width() && kept.height() <= own.screen().height());
    QVERIFY(closeViewer(large, window));

    // On the smaller screen: within it, as large as it was, moved up and
    // left only as far as the screen's edges ask.
    window = openViewer(f1, own);
    QVERIFY(window != XCB_WINDOW_NONE);
    const QRect given = own.placeOf(window);
    const QRect fitted(QPoint(qMin(kept.x(), own.screen().right() + 1 - kept.width()),
                              qMin(kept.y(), own.screen().bottom() + 1 - kept.height())),
                       kept.size());
    QCOMPARE(given, fitted);
    QVERIFY(closeViewer(own, window));

    // Opened again where it was.
    window = openViewer(f1, own);
    QVERIFY(window != XCB_WINDOW_NONE);
    QCOMPARE(own.placeOf(window), given);
    QVERIFY(closeViewer(own, window));
}

CORVETH_TEST_SERVICES(HelpViewerPlaceTest, registerProgramServices();)
CORVETH_TEST_XVFB_MAIN_ON_SCREEN(HelpViewerPlaceTest, "1280x800x24")
#include "tst_helpviewerplace.moc"
