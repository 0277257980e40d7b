#pragma once

// Shows one layout-preview scene with an orthographic projection of the
// scene's view rectangle, centred with its aspect kept. Three-dimensional
// scenes are turned by the view rotation (each angle within ±20 degrees),
// which dragging changes when enabled: left button about X and Y, right
// button about Z. The scene is not owned; a deleted scene shows nothing.

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVector3D>
#include <QWidget>

namespace MDAPreview {

class Scene;

class SceneWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SceneWidget)

public:
    explicit SceneWidget(QWidget *parent = nullptr);
    ~SceneWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setScene(Scene *scene);
    Scene *scene() const { return m_scene; }
    QVector3D rotation() const { return m_rotation; }
    void setDragRotateEnabled(bool enabled) { m_dragRotateEnabled = enabled; }
    bool dragRotateEnabled() const { return m_dragRotateEnabled; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    // Where the scene was last projected into.
    QRect viewport() const { return m_viewport; }

public slots:
    void setRotation(const QVector3D &newRotation);

signals:
    void rotationDragChanged(const QVector3D &newRotation);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<Scene> m_scene;
    QColor m_backgroundColor = Qt::white;
    QVector3D m_rotation = QVector3D(1, 1, 1);
    QPoint m_lastMousePos = QPoint(0, 0);
    QRect m_viewport;
    bool m_dragRotateEnabled = false;
};

} // namespace MDAPreview
