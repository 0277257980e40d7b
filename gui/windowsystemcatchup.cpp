#include "gui/windowsystemcatchup.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// The helpers sit in this file's namespace: the library is compiled in
// batches of sources, which share their file-local namespaces.
namespace WindowSystemCatchUp {
namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

// The markers' message type, interned once for the connection it names.
struct MarkerType
{
    xcb_connection_t *connection = nullptr;
    xcb_atom_t atom = XCB_ATOM_NONE;
};

MarkerType markerType;
// The last marker sent, and the last that came back: markers come back in
// the order they were sent, so one that came says the earlier ones did.
quint32 lastSent = 0;
quint32 lastArrived = 0;

xcb_atom_t markerAtom(xcb_connection_t *connection)
{
    if (markerType.connection != connection) {
        static const char name[] = "_CORVETH_WINDOW_SYSTEM_CATCH_UP";
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        if (!reply)
            return XCB_ATOM_NONE;
        markerType = {connection, reply->atom};
    }
    return markerType.atom;
}

// A window the program created on the server: a marker sent to it with no
// event mask comes back to the program.
xcb_window_t ownWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows)
        if (window->handle() && window->type() != Qt::ForeignWindow)
            return xcb_window_t(window->winId());
    return XCB_WINDOW_NONE;
}

// Takes the program's markers out of the events as they are handled, each
// the last to have come.
class MarkerWatch : public QAbstractNativeEventFilter
{
public:
    explicit MarkerWatch(xcb_atom_t type) : m_type(type) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->type != m_type || client->format != 32)
            return false;
        lastArrived = client->data.data32[0];
        return true;
    }

private:
    xcb_atom_t m_type;
};

bool arrived(quint32 serial)
{
    // (The counts wrap round: the difference says which came first.)
    return qint32(lastArrived - serial) >= 0;
}

} // namespace

bool catchUp(QEventLoop::ProcessEventsFlags flags, int timeoutMs)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    const bool x11 = native && QGuiApplication::platformName() == QLatin1String("xcb");
    auto *connection =
        x11 ? static_cast<xcb_connection_t *>(native->nativeResourceForIntegration("connection")) : nullptr;
    const xcb_window_t window = connection && !xcb_connection_has_error(connection) ? ownWindow() : XCB_WINDOW_NONE;
    const xcb_atom_t type = window != XCB_WINDOW_NONE ? markerAtom(connection) : xcb_atom_t(XCB_ATOM_NONE);
    if (type == XCB_ATOM_NONE)
        return false;

    MarkerWatch watch(type);
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    const quint32 serial = ++lastSent;
    xcb_client_message_event_t marker;
    std::memset(&marker, 0, sizeof marker);
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = window;
    marker.type = type;
    marker.data.data32[0] = serial;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&marker));
    xcb_flush(connection);

    // The wait for more events ends with the marker's coming, or with the
    // timer's.
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.start(timeoutMs);
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents(flags);
    while (!arrived(serial) && waited.elapsed() < timeoutMs && !xcb_connection_has_error(connection))
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    // The events handled in the run the marker came in (a click) are queued
    // for their windows there, and may reach them only in the next run.
    QCoreApplication::processEvents(flags);
    return arrived(serial);
}

void runEvents(QEventLoop::ProcessEventsFlags flags)
{
    if (!catchUp(flags))
        QCoreApplication::processEvents(flags);
}

} // namespace WindowSystemCatchUp
