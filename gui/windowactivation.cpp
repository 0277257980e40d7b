#include "gui/windowactivation.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// The helpers sit in this file's namespace: the library is compiled in
// batches of sources, which share their file-local namespaces.
namespace WindowActivation {
namespace {

// A reply of the X server, which xcb hands over to be freed with free().
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// The application's own X11 connection, as the platform plugin holds it.
struct Display
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The time of the user's last key press or click in this program, else
    // of the last event it had from the server.
    xcb_timestamp_t userTime = XCB_CURRENT_TIME;
};

bool applicationDisplay(Display *display)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !native || !screen)
        return false;
    const auto screenValue = [&](const char *name) { return quintptr(native->nativeResourceForScreen(name, screen)); };
    display->connection = static_cast<xcb_connection_t *>(native->nativeResourceForIntegration("connection"));
    display->root = xcb_window_t(screenValue("rootwindow"));
    display->userTime = xcb_timestamp_t(screenValue("appusertime"));
    if (display->userTime == XCB_CURRENT_TIME)
        display->userTime = xcb_timestamp_t(screenValue("apptime"));
    return display->connection && !xcb_connection_has_error(display->connection) && display->root != XCB_WINDOW_NONE;
}

struct Atoms
{
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
};

bool internAtoms(xcb_connection_t *connection, Atoms *atoms)
{
    const std::pair<const char *, xcb_atom_t *> names[] = {
        {"_NET_CLIENT_LIST", &atoms->clientList}, {"_NET_WM_PID", &atoms->pid}, {"_NET_ACTIVE_WINDOW", &atoms->activeWindow}};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto &name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name.first)), name.first));
    bool all = true;
    for (size_t i = 0; i < cookies.size(); ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        *names[i].second = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && reply;
    }
    return all;
}

xcb_get_property_cookie_t askProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, uint32_t longs)
{
    return xcb_get_property(connection, 0, window, property, type, 0, longs);
}

// The reply, or none when the window lacks the property or is gone (the
// window manager's list may still name a window that has just closed).
PropertyReply propertyReply(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t *error = nullptr;
    PropertyReply reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    return reply;
}

// The property's 32-bit values; none when the window lacks it.
std::vector<uint32_t> values32(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    const PropertyReply reply = propertyReply(connection, cookie);
    if (!reply || reply->format != 32)
        return {};
    const auto *begin = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(begin, begin + xcb_get_property_value_length(reply.get()) / 4);
}

// The property's bytes; null when the window lacks it.
QByteArray bytes8(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    const PropertyReply reply = propertyReply(connection, cookie);
    if (!reply || reply->format != 8)
        return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// What the window manager's list says of one window of the process.
struct ListedWindow
{
    xcb_window_t window = XCB_WINDOW_NONE;
    bool ofTheProcess = false;
    bool transient = false;
};

// The windows the window manager lists, each asked for its process id, its
// machine and whether it belongs to another window (a dialog, a floating
// pane), all in one round trip.
std::vector<ListedWindow> listedWindows(const Display &display, const Atoms &atoms, qint64 pid)
{
    xcb_connection_t *connection = display.connection;
    const std::vector<uint32_t> clients =
        values32(connection, askProperty(connection, display.root, atoms.clientList, XCB_ATOM_WINDOW, 65536));
    struct Cookies
    {
        xcb_get_property_cookie_t pid, machine, transientFor;
    };
    std::vector<Cookies> cookies;
    for (const uint32_t client : clients)
        cookies.push_back({askProperty(connection, client, atoms.pid, XCB_ATOM_CARDINAL, 1),
                           askProperty(connection, client, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 256),
                           askProperty(connection, client, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1)});
    // A window of another machine with the same process id is not ours; a
    // window that does not name its machine is taken for local.
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    std::vector<ListedWindow> windows;
    for (size_t i = 0; i < clients.size(); ++i) {
        const std::vector<uint32_t> windowPid = values32(connection, cookies[i].pid);
        const QByteArray machine = bytes8(connection, cookies[i].machine);
        const bool transient = !values32(connection, cookies[i].transientFor).empty();
        const bool local = machine.isNull() || machine == host;
        windows.push_back({clients[i], local && windowPid.size() == 1 && windowPid[0] == quint64(pid), transient});
    }
    return windows;
}

// The process's main window: the first of its windows that belongs to no
// other, else its first window.
xcb_window_t windowOfProcess(const std::vector<ListedWindow> &windows)
{
    xcb_window_t first = XCB_WINDOW_NONE;
    for (const ListedWindow &listed : windows) {
        if (!listed.ofTheProcess)
            continue;
        if (!listed.transient)
            return listed.window;
        if (first == XCB_WINDOW_NONE)
            first = listed.window;
    }
    return first;
}

void sendActivation(const Display &display, const Atoms &atoms, xcb_window_t window)
{
    QWindow *focus = QGuiApplication::focusWindow();
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atoms.activeWindow;
    event.data.data32[0] = 1; // asked by an application
    event.data.data32[1] = display.userTime;
    event.data.data32[2] = focus && focus->handle() ? uint32_t(focus->winId()) : uint32_t(XCB_WINDOW_NONE);
    xcb_send_event(display.connection, 0, display.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(display.connection);
}

} // namespace

bool isAvailable()
{
    Display display;
    return applicationDisplay(&display);
}

quint32 userTime()
{
    Display display;
    return applicationDisplay(&display) ? display.userTime : quint32(XCB_CURRENT_TIME);
}

bool activateWindowOfProcess(qint64 pid, quint32 userTime)
{
    Display display;
    Atoms atoms;
    if (pid <= 0 || !applicationDisplay(&display) || !internAtoms(display.connection, &atoms))
        return false;
    if (userTime != XCB_CURRENT_TIME)
        display.userTime = userTime;
    const xcb_window_t window = windowOfProcess(listedWindows(display, atoms, pid));
    if (window == XCB_WINDOW_NONE)
        return false;
    sendActivation(display, atoms, window);
    return true;
}

} // namespace WindowActivation
