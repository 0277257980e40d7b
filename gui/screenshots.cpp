#include "gui/screenshots.h"

#include "libs/util-gui/imagefile.h"
#include "libs/util/qshutdown.h"
#include "protocol/replies/exception.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QCursor>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <exception>

namespace {

const QColor kTitleFill(85, 152, 215);
const QColor kTitleBorder(49, 76, 102);
const QColor kTitleHighlight(94, 163, 231);
const QColor kTitleSeparator(54, 96, 138);
const QColor kOuterFrame(102, 100, 99);
const int kTitleScale = 16;

QFont screenshotTitleFont()
{
    QFont font(QStringLiteral("Sans"), 10, 75, false);
    return font;
}

// How long a window shown may take to be mapped before its picture is
// taken as it stands.
const int kMappedTimeoutMs = 10000;

// The window system's reports come in through a reader thread of their
// own: a round trip to the server (QGuiApplication::sync()) has them on
// their way, but on a busy machine that thread may hand them over only
// after the events handled next. A report of the size a dialog was shown
// at could then come after a scene narrowed it for its picture and set it
// back, now and then. The window's mapping is reported after the sizes it
// was given before it: once the window is exposed, each of those reports
// has been handled. Waits for that, at most the time-out, handling events.
void waitUntilMapped(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible() || window->testAttribute(Qt::WA_DontShowOnScreen))
        return;
    const QPointer<QWindow> handle(window->windowHandle());
    if (!handle || handle->isExposed())
        return;
    // Wakes the wait below when nothing else comes.
    QTimer tick;
    tick.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    while (handle && handle->isVisible() && !handle->isExposed() && elapsed.elapsed() < kMappedTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The title drawn large and reduced, for smooth edges.
QPixmap screenshotTitlePixmap(const QString &title, int width, int height, const QFont &font)
{
    QPixmap big(width * kTitleScale, height * kTitleScale);
    big.fill(kTitleFill);
    QFont bigFont = font;
    bigFont.setPointSizeF(font.pointSizeF() * kTitleScale);
    const QFontMetrics metrics(bigFont);
    QPainterPath text;
    text.addText((big.width() - metrics.horizontalAdvance(title)) / 2,
                 (big.height() - metrics.height()) / 2 + metrics.ascent(), bigFont, title);
    QPainterPathStroker stroker;
    stroker.setWidth(32);
    const QPainterPath outline = stroker.createStroke(text);
    {
        QPainter painter(&big);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(kTitleSeparator);
        painter.setBrush(kTitleSeparator);
        painter.drawPath(outline);
        painter.setPen(Qt::white);
        painter.setBrush(Qt::white);
        painter.drawPath(text);
    }
    return big.scaled(big.width() / kTitleScale, big.height() / kTitleScale, Qt::IgnoreAspectRatio,
                      Qt::SmoothTransformation);
}

} // namespace

Screenshots::Screenshots(QObject *owner, MainGUI *mainGUI, QObject *extra)
    : QObject(owner), m_target(qobject_cast<QWidget *>(owner)), m_mainGUI(mainGUI), m_extra(extra)
{
    QPalette palette = QToolTip::palette();
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, QBrush(QColor(255, 249, 221)));
    QToolTip::setPalette(palette);
}

Screenshots::~Screenshots() = default;

void Screenshots::start(const QString &script)
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // The pointer waits in the screen's corner, away from every scene's
    // windows: a button a window opens under it would be drawn hovered or
    // not as the window system's report of the pointer came before the
    // grab or after it.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QCursor::setPos(screen, screen->geometry().bottomRight());
        QGuiApplication::sync();
    }
    QSet<QString> names;
    for (const QString &part : script.split(QLatin1Char(',')))
        names.insert(part.trimmed());
    const bool all = names.contains(QStringLiteral("all"));
    m_failedScenes.clear();

    const QMetaObject *meta = metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray signature = method.methodSignature();
        const QString name = QString::fromLatin1(signature.left(signature.indexOf('(')));
        if (name == QLatin1String("start") || (!all && !names.contains(name)))
            continue;
        if (m_verbose)
            qDebug("Taking screenshots for %s", qPrintable(name));
        if (!runScene(method))
            m_failedScenes.append(name);
        if (!names.isEmpty())
            names.remove(name);
    }

    names.remove(QStringLiteral("all"));
    if (!names.isEmpty() && m_verbose)
        qDebug("Unrecognised methods: %s", qPrintable(QStringList(names.values()).join(QStringLiteral(", "))));
    // A scene that failed left its image out or unfinished: the run as a
    // whole failed, and the program says so in its exit status.
    if (!m_failedScenes.isEmpty()) {
        qWarning("%d scene(s) failed: %s", int(m_failedScenes.size()),
                 qPrintable(m_failedScenes.join(QStringLiteral(", "))));
        QShutdownGroup::globalInstance()->setExitCode(1);
    }
    QCoreApplication::exit(m_failedScenes.isEmpty() ? 0 : 1);
}

bool Screenshots::grabWidget(QWidget *widget, const QString &fileName, bool adjustWidth, const QRect &rect,
                             bool annotateShot, QString *reason)
{
    if (!widget)
        return false;
    const QSize oldSize = widget->size();
    waitUntilMapped(widget);
    // Pending events, and what the window system still has to report on
    // the requests made so far: a window system that answers late (X)
    // would otherwise give a window a size or an activation it has left.
    QGuiApplication::sync();
    if (adjustWidth) {
        const QSize minimum = widget->minimumSizeHint();
        widget->resize((widget->width() + minimum.width()) / 2, minimum.height());
        QGuiApplication::sync();
    }
    // A widget inside a window not shown (yet) has not laid its children
    // out; the grab would show its background alone.
    if (QLayout *layout = widget->layout())
        layout->activate();
    settle(widget);
    // Named once the widget stands as it is grabbed.
    if (m_verbose)
        qDebug("  %s", qPrintable(fileName));
    // A null rectangle (what the scenes pass) grabs the whole widget.
    QPixmap shot = grabDrawn(widget, rect.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : rect);
    if (annotateShot && widget->isWindow() && widget->windowType() != Qt::ToolTip)
        shot = annotate(shot, widget->windowTitle());
    if (m_scaleToGuideWidth && shot.width() > maximumWidth)
        shot = shot.scaledToWidth(maximumWidth, Qt::SmoothTransformation);
    QString why;
    const bool saved = saveImageFile(shot.toImage(), fileName, QByteArray(), &why);
    if (!saved && m_verbose)
        qWarning("%s could not be saved", qPrintable(fileName));
    if (reason)
        *reason = why;
    widget->resize(oldSize);
    return saved;
}

void Screenshots::settle(QWidget *widget)
{
    if (!widget)
        return;
    QWidget *window = widget->window();
    // Activated afresh, so that its focus goes where its own focus chain
    // puts it, whichever window the window system had made active before
    // and when. An open pop-up (a combo box's list a scene shows) would
    // close.
    if (window->isVisible() && !QApplication::activePopupWidget()
        && !(window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)) {
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(window);
    }
    // The widget and what it holds only: the window around a dock a scene
    // sized for its picture would lay the dock out again at its own size.
    // Parents before children, so that a child is laid out in the place
    // its parent gives it; a pass may ask for another, a few settle it.
    QList<QWidget *> laidOut{widget};
    laidOut += widget->findChildren<QWidget *>();
    for (int pass = 0; pass < 3; ++pass) {
        for (QWidget *each : qAsConst(laidOut))
            QCoreApplication::sendPostedEvents(each, QEvent::LayoutRequest);
    }
}

void Screenshots::showSettled(QWidget *window)
{
    if (!window)
        return;
    window->show();
    waitUntilMapped(window);
    // Handles the pending events too, before and after the round trip.
    QGuiApplication::sync();
}

QPixmap Screenshots::grabDrawn(QWidget *widget, const QRect &rect)
{
    if (!widget)
        return QPixmap();
    widget->grab(rect);
    return widget->grab(rect);
}

// A scene that raises an error ends there: its scope objects have ended on
// the way out, the error is logged and the next scene runs.
bool Screenshots::runScene(const QMetaMethod &scene)
{
    const QByteArray signature = scene.methodSignature();
    const QByteArray slot = signature.left(signature.indexOf('('));
    try {
        if (!scene.invoke(this, Qt::DirectConnection)) {
            qWarning("scene %s failed: it cannot be called", slot.constData());
            return false;
        }
        return true;
    } catch (Exception *error) {
        qWarning("scene %s failed: %s", slot.constData(), qPrintable(error->messages().join(QLatin1Char('\n'))));
        delete error;
    } catch (const std::exception &error) {
        qWarning("scene %s failed: %s", slot.constData(), error.what());
    } catch (...) {
        qWarning("scene %s failed: unknown error", slot.constData());
    }
    return false;
}

QPixmap Screenshots::annotate(const QPixmap &shot, const QString &title)
{
    const QFont font = screenshotTitleFont();
    const QFontMetrics metrics(font);
    const QString close(QChar(0x2715));
    const int h = metrics.height();
    const int g = metrics.horizontalAdvance(close);
    const int W = shot.width() + 2;
    const int H = shot.height() + h + 7;

    QPixmap result(W, H);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawPixmap(1, H - shot.height() - 1, shot);
    painter.fillRect(1, 1, W - 2, h + 4, kTitleFill);
    painter.setPen(kOuterFrame);
    painter.drawRect(0, 0, W - 1, H - 1);
    painter.setPen(kTitleBorder);
    painter.drawRect(0, 0, W - 1, h + 5);
    painter.setPen(kTitleHighlight);
    painter.drawLine(1, 1, W - 2, 1);
    painter.setPen(kTitleSeparator);
    painter.drawLine(1, h + 5, W - 2, h + 5);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(QRect(W - g - 3, 1, g, h + 4), Qt::AlignCenter, close);
    const int titleWidth = W - 4 * g - 6;
    if (titleWidth > 0)
        painter.drawPixmap(2 * g + 3, 1, screenshotTitlePixmap(title, titleWidth, h + 4, font));
    return result;
}

void Screenshots::drawMarker(QPainter *painter, const QPoint &centre, int number)
{
    const int r = 2 * painter->fontMetrics().height() / 3;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::gray);
    painter->setBrush(Qt::black);
    painter->drawEllipse(centre, r, r);
    painter->setPen(Qt::white);
    painter->setBrush(Qt::white);
    painter->drawText(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(number));
    painter->restore();
}

QString Screenshots::installRoot(const QString &path)
{
    return path.endsWith(QLatin1String("install")) ? path + QStringLiteral("/..") : path;
}

#include "moc_screenshots.cpp"
