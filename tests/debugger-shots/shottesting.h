#pragma once

// What the screenshot-scene tests check in the images they read back.

#include "libs/util/coroutine.h"
#include "testsupport.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>

namespace ShotTesting {

// The colour of the title bar drawn over annotated window images.
inline QRgb titleBarColour()
{
    return qRgb(85, 152, 215);
}

// The image's commonest colour (its background, mostly), and how many of
// its pixels have it.
inline QRgb commonestColour(const QImage &image, int *count = nullptr)
{
    QHash<QRgb, int> counts;
    int most = 0;
    QRgb colour = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int seen = ++counts[image.pixel(x, y)];
            if (seen > most) {
                most = seen;
                colour = image.pixel(x, y);
            }
        }
    }
    if (count)
        *count = most;
    return colour;
}

// The share (0 to 1) of the pixels that have the image's commonest colour;
// a blank image is near 1.
inline double commonestColourShare(const QImage &image)
{
    int most = 0;
    commonestColour(image, &most);
    const int pixels = image.width() * image.height();
    return pixels ? double(most) / pixels : 1.0;
}

// The height the drawn title bar adds: the 10-point bold "Sans" line and 7.
inline int titleBarHeight()
{
    return QFontMetrics(QFont(QStringLiteral("Sans"), 10, QFont::Bold)).height() + 7;
}

// The red frame a scene draws round a widget of its window: the rectangle
// of the image's opaque red pixels, when they are one whole outline (every
// pixel on the rectangle's border red, none inside it); empty otherwise.
inline QRect redFrame(const QImage &image)
{
    const QRgb red = qRgb(255, 0, 0);
    QRect frame;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xff000000) == red)
                frame |= QRect(x, y, 1, 1);
        }
    }
    if (frame.width() < 3 || frame.height() < 3)
        return QRect();
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        for (int x = frame.left(); x <= frame.right(); ++x) {
            const bool border = y == frame.top() || y == frame.bottom() || x == frame.left() || x == frame.right();
            if (border != ((image.pixel(x, y) | 0xff000000) == red))
                return QRect();
        }
    }
    return frame;
}

// Whether the frame surrounds the target's rectangle: clear of it on every
// side, and no further from it than `reach` pixels, so that it points at
// that widget and not at what lies around it.
inline bool frameSurrounds(const QRect &frame, const QRect &target, int reach)
{
    return !frame.isEmpty() && target.isValid() && frame.adjusted(1, 1, -1, -1).contains(target)
           && target.adjusted(-reach, -reach, reach, reach).contains(frame);
}

// What a test looks at when a scene is about to grab an image: the driver
// writes the file's name ("  <file>") once the widget stands as it is
// grabbed, and the function set here, while the watcher is installed,
// hears it then. The driver's other debug lines are dropped; everything
// else goes to the handler that was installed before.
inline std::function<void(const QString &)> &atGrab()
{
    static std::function<void(const QString &)> function;
    return function;
}

inline QtMessageHandler &handlerBeforeWatcher()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void grabWatcher(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg && text.startsWith(QLatin1String("  ")) && text.endsWith(QLatin1String(".png"))) {
        if (atGrab())
            atGrab()(text.mid(2));
        return;
    }
    if (type == QtDebugMsg)
        return;
    if (handlerBeforeWatcher())
        handlerBeforeWatcher()(type, context, text);
}

inline void watchGrabs()
{
    handlerBeforeWatcher() = qInstallMessageHandler(grabWatcher);
}

inline void stopWatchingGrabs()
{
    qInstallMessageHandler(handlerBeforeWatcher());
    atGrab() = nullptr;
}

// The watcher, calling `function`, for as long as the object lives.
class GrabsWatched
{
public:
    explicit GrabsWatched(std::function<void(const QString &)> function)
    {
        watchGrabs();
        atGrab() = std::move(function);
    }
    ~GrabsWatched() { stopWatchingGrabs(); }
    GrabsWatched(const GrabsWatched &) = delete;
    GrabsWatched &operator=(const GrabsWatched &) = delete;
};

// Runs the scene's slot as the driver does, inside a coroutine of its own
// (a scene may wait on the event loop, as the attach dialog's waits for its
// scan); false when it has not finished within two minutes.
inline bool runSceneInCoroutine(QObject *driver, const QByteArray &scene)
{
    Coroutine *coroutine = Coroutine::build(
        [driver, scene] { QMetaObject::invokeMethod(driver, scene.constData(), Qt::DirectConnection); });
    coroutine->cont();
    const bool finished =
        TestSupport::waitUntil([coroutine] { return coroutine->status() == Coroutine::Finished; }, 120000);
    if (finished)
        delete coroutine;
    return finished;
}

// The shown top-level window of the class, or null.
template<typename Window>
Window *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget)) {
            if (window->isVisible())
                return window;
        }
    }
    return nullptr;
}

} // namespace ShotTesting
