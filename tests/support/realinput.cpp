#include "realinput.h"

#include "testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace TestSupport {
namespace RealInput {

namespace {

xcb_connection_t *connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return static_cast<xcb_connection_t *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// X key symbols of the keys this helper presses.
quint32 keySymbol(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint32('0' + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backtab: return 0xff09;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_F1: return 0xffbe;
    case Qt::Key_Shift: return 0xffe1;
    case Qt::Key_Control: return 0xffe3;
    case Qt::Key_Alt: return 0xffe9;
    default: return 0;
    }
}

// The first key code that gives `symbol` in its first column.
xcb_keycode_t keyCode(xcb_connection_t *c, quint32 symbol)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int code = 0; code < count && !found; ++code) {
        for (int column = 0; column < perCode && column < 2; ++column) {
            if (symbols[code * perCode + column] == symbol) {
                found = xcb_keycode_t(setup->min_keycode + code);
                break;
            }
        }
    }
    free(mapping);
    return found;
}

void fake(xcb_connection_t *c, quint8 type, xcb_keycode_t code)
{
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// A round trip to the server, then the events it sent handled.
void settle(xcb_connection_t *c)
{
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QTest::qWait(20);
    }
}

} // namespace

bool available()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    xcb_test_get_version_reply_t *version =
        xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 1), nullptr);
    const bool present = version != nullptr;
    free(version);
    return present;
}

bool press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    if (key == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    const xcb_keycode_t code = keyCode(c, keySymbol(key));
    if (!code)
        return false;
    std::vector<xcb_keycode_t> held;
    const std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
        {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control}, {Qt::AltModifier, Qt::Key_Alt}};
    for (const auto &modifier : modifierKeys) {
        if (modifiers & modifier.first) {
            const xcb_keycode_t heldCode = keyCode(c, keySymbol(modifier.second));
            if (!heldCode)
                return false;
            held.push_back(heldCode);
        }
    }
    for (xcb_keycode_t heldCode : held)
        fake(c, XCB_KEY_PRESS, heldCode);
    fake(c, XCB_KEY_PRESS, code);
    fake(c, XCB_KEY_RELEASE, code);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fake(c, XCB_KEY_RELEASE, *it);
    xcb_flush(c);
    settle(c);
    return true;
}

bool movePointer(const QPoint &global)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow(c), qint16(global.x()),
                        qint16(global.y()), 0);
    xcb_flush(c);
    settle(c);
    return true;
}

namespace {

// The X button of a mouse button: 1 left, 2 middle, 3 right.
quint8 buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
    }
}

bool fakeButton(quint8 type, Qt::MouseButton button)
{
    xcb_connection_t *c = connection();
    const quint8 number = buttonNumber(button);
    if (!c || !number)
        return false;
    xcb_test_fake_input(c, type, number, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    settle(c);
    return true;
}

} // namespace

bool pressButton(Qt::MouseButton button)
{
    return fakeButton(XCB_BUTTON_PRESS, button);
}

bool releaseButton(Qt::MouseButton button)
{
    return fakeButton(XCB_BUTTON_RELEASE, button);
}

QWidget *activeWindowOfWindowManager()
{
    xcb_connection_t *c = connection();
    if (!c)
        return nullptr;
    static const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return nullptr;
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootWindow(c), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    free(atom);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (property && xcb_get_property_value_length(property) >= int(sizeof(xcb_window_t)))
        active = *static_cast<xcb_window_t *>(xcb_get_property_value(property));
    free(property);
    if (active == XCB_WINDOW_NONE)
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowHandle() && widget->windowHandle()->winId() == active)
            return widget;
    }
    return nullptr;
}

bool waitForActive(QWidget *window, int milliseconds)
{
    const QDeadlineTimer deadline(scaledTimeout(milliseconds));
    while (!deadline.hasExpired()) {
        if (activeWindowOfWindowManager() == window && QApplication::activeWindow() == window)
            return true;
        QTest::qWait(20);
    }
    return activeWindowOfWindowManager() == window && QApplication::activeWindow() == window;
}

namespace {

// Whether the window manager manages the window: ICCCM's WM_STATE on it,
// Normal or Iconic.
bool managed(xcb_connection_t *c, xcb_window_t window)
{
    static const char name[] = "WM_STATE";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    xcb_get_property_reply_t *property =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, atom->atom, 0, 1), nullptr);
    free(atom);
    bool state = false;
    if (property && xcb_get_property_value_length(property) >= int(sizeof(quint32)))
        state = *static_cast<quint32 *>(xcb_get_property_value(property)) != 0;
    free(property);
    return state;
}

// Whether the window is a child of the root window: not, or no longer, in
// a frame of the window manager's.
bool onTheRoot(xcb_connection_t *c, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const bool onRoot = tree && tree->parent == tree->root;
    free(tree);
    return onRoot;
}

} // namespace

bool waitUntilWithdrawn(QWidget *window, int milliseconds)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->windowHandle())
        return false;
    const xcb_window_t id = xcb_window_t(window->windowHandle()->winId());
    const QDeadlineTimer deadline(scaledTimeout(milliseconds));
    // The manager forgets the window's state before it takes the window out
    // of its frame; a window mapped again while still in the frame it is
    // leaving is left unmapped.
    while (managed(c, id) || !onTheRoot(c, id)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    // What the manager's letting go made the server report (the window's
    // place and size as it left the frame) is handled now, not after the
    // window is shown again, where it would take them back.
    QGuiApplication::sync();
    QCoreApplication::sendPostedEvents();
    return true;
}

namespace {

// The window's inside as the X server has it: its place on the root window
// and its size.
QRect serverGeometry(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t *place =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootWindow(c), 0, 0), nullptr);
    QRect rect;
    if (geometry && place)
        rect = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    free(geometry);
    free(place);
    return rect;
}

} // namespace

bool waitUntilPlaced(QWidget *window, int milliseconds)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->windowHandle())
        return false;
    const xcb_window_t id = xcb_window_t(window->windowHandle()->winId());
    const QDeadlineTimer deadline(scaledTimeout(milliseconds));
    for (;;) {
        // The manager answers requests in turn: once the server has the
        // window where it was last asked to be, the reports of the earlier
        // answers were sent, and a round trip brings them in.
        const QRect asked = window->geometry();
        if (serverGeometry(c, id) == asked) {
            settle(c);
            if (window->geometry() == asked && serverGeometry(c, id) == asked)
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
}

} // namespace RealInput
} // namespace TestSupport
