#pragma once

// The offscreen platform's screen given the size of a user's desktop, as a
// window system changes a screen: for tests that must hold on a wide
// desktop and a laptop's screen alike.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <qpa/qwindowsysteminterface.h>

namespace TestSupport {

// Makes the primary screen's available room this size; whether it has it.
inline bool useScreen(const QSize &size)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen->availableGeometry().size() == size)
        return true;
    const qreal ratio = screen->devicePixelRatio();
    const QRect native(0, 0, qRound(size.width() * ratio), qRound(size.height() * ratio));
    QWindowSystemInterface::handleScreenGeometryChange(screen, native, native);
    QWindowSystemInterface::flushWindowSystemEvents();
    return screen->availableGeometry().size() == size;
}

} // namespace TestSupport
