/*
 * Fits the scene's view rectangle into the widget, builds the projection and hands both to the
 * scene for painting. The view rotation is shared state: setRotation() limits and stores it, drags
 * go through the same method, and paintEvent() applies it to three-dimensional scenes. Each setter
 * asks for a repaint instead of drawing itself.
 */
#include "debugger/gui/arrays/preview/scenewidget.h"

#include "debugger/gui/arrays/preview/scene.h"

#include <QMatrix4x4>
#include <QMouseEvent>
#include <QPainter>

namespace MDAPreview {

namespace {

float clampedViewAngle(float degrees)
{
    return qBound(-20.0f, degrees, 20.0f);
}

} // namespace

SceneWidget::SceneWidget(QWidget *parent)
    : QWidget(parent)
{
}

SceneWidget::~SceneWidget() = default;

QSize SceneWidget::sizeHint() const
{
    return QSize(400, 400);
}

QSize SceneWidget::minimumSizeHint() const
{
    return QSize(100, 150);
}

void SceneWidget::setScene(Scene *scene)
{
    m_scene = scene;
    update();
}

void SceneWidget::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

// Limits each angle on its own and does not emit rotationDragChanged. Only drags emit it, so a
// slot on that signal may call setRotation() without starting a loop.
void SceneWidget::setRotation(const QVector3D &newRotation)
{
    m_rotation = QVector3D(clampedViewAngle(newRotation.x()), clampedViewAngle(newRotation.y()),
                           clampedViewAngle(newRotation.z()));
    update();
}

void SceneWidget::mousePressEvent(QMouseEvent *event)
{
    // The start of the drag: without it the first move would be measured from an old position and
    // the scene would jump.
    m_lastMousePos = event->pos();
}

void SceneWidget::mouseMoveEvent(QMouseEvent *event)
{
    const double dx = event->x() - m_lastMousePos.x();
    const double dy = event->y() - m_lastMousePos.y();
    // A widget without extent must not cause a division by zero.
    const double w = width() > 0 ? width() : 1;
    const double h = height() > 0 ? height() : 1;
    if (m_dragRotateEnabled && (event->buttons() & Qt::LeftButton)) {
        // Dragging over the full height or width stands for 180 degrees: 10 pixels down in a
        // widget 200 pixels high adds 9 degrees about X. The left button wins when both are held.
        setRotation(m_rotation + QVector3D(float(dy / h * 180), float(dx / w * 180), 0));
        // Sends the stored, limited rotation, not the raw sum.
        emit rotationDragChanged(m_rotation);
    } else if (m_dragRotateEnabled && (event->buttons() & Qt::RightButton)) {
        setRotation(m_rotation + QVector3D(0, 0, float(dy / h * 180)));
        emit rotationDragChanged(m_rotation);
    }
    // Updated even when nothing turns, so each move adds only its own step.
    m_lastMousePos = event->pos();
}

void SceneWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setBackground(QBrush(m_backgroundColor));
    painter.fillRect(rect(), m_backgroundColor);
    // The QPointer turns null when the scene is deleted, which leaves just the background.
    if (!m_scene)
        return;

    const QRectF r = m_scene->viewRect();
    const double aspect = r.width() / r.height();
    const int w = width();
    const int h = height();
    // A widget wider than the scene's aspect uses its full height: at 600 by 400 with aspect 1,
    // the viewport is 400 wide and starts at x = 100.
    if (h > 0 && double(w) / h > aspect)
        m_viewport = QRect(int((w - h * aspect) * 0.5), 0, int(h * aspect), h);
    else
        m_viewport = QRect(0, int((h - w / aspect) * -0.5), w, int(w / aspect));

    QMatrix4x4 projection;
    projection.ortho(float(r.left()), float(r.right()), float(r.top()), float(r.bottom()),
                     float(m_scene->nearPlane()), float(m_scene->farPlane()));
    // Multiplied in after the orthographic part, so points are turned first and projected
    // afterwards.
    if (m_scene->is3D()) {
        projection.rotate(m_rotation.x(), 1, 0, 0);
        projection.rotate(m_rotation.y(), 0, 1, 0);
        projection.rotate(m_rotation.z(), 0, 0, 1);
    }
    m_scene->paint(&painter, m_viewport, projection, QMatrix4x4());
}

} // namespace MDAPreview
