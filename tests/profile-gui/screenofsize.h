#pragma once

// The offscreen platform's screen made a size for a test, as a window
// system changes it, and given back afterwards.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <qpa/qwindowsysteminterface.h>

namespace OrqGuiTesting {

class ScreenOfSize
{
public:
    explicit ScreenOfSize(const QSize &size) : m_before(QGuiApplication::primaryScreen()->geometry())
    {
        change(QRect(QPoint(0, 0), size));
    }
    ~ScreenOfSize() { change(m_before); }
    Q_DISABLE_COPY(ScreenOfSize)

    bool holds(const QSize &size) const { return QGuiApplication::primaryScreen()->availableGeometry().size() == size; }

private:
    static void change(const QRect &geometry)
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen->devicePixelRatio();
        const QRect native(geometry.topLeft() * ratio, geometry.size() * ratio);
        QWindowSystemInterface::handleScreenGeometryChange(screen, native, native);
        QWindowSystemInterface::flushWindowSystemEvents();
    }

    QRect m_before;
};

} // namespace OrqGuiTesting
