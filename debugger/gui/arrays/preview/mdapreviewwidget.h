#pragma once

// The array viewer's layout preview: from an array request and the number
// of processes it explains in words how the array is cut into blocks over
// the processes and draws two pictures, one of the array (each cell one
// rank's block, labelled with the rank) and one of the processes' layout,
// or says why a picture cannot be drawn. The viewer window builds it and
// keeps it hidden. GUI thread only.

#include "protocol/replies/arrayexpression.h"

#include <QVector3D>
#include <QWidget>

#include <memory>

namespace Ui {
class MDAPreviewWidget;
}

namespace MDAPreview {
class Scene;
class Scene2D2D;
class Scene2D3D;
class Scene3D2D;
class Scene3D3D;
class SceneProcessCube;
class SceneProcessGrid;
class SceneWidget;
} // namespace MDAPreview

class MDAPreviewWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MDAPreviewWidget)
    Q_PROPERTY(bool dragRotateEnabled READ dragRotateEnabled WRITE setDragRotateEnabled)

public:
    explicit MDAPreviewWidget(QWidget *parent = nullptr);
    ~MDAPreviewWidget() override;

    // Keeps a copy and rebuilds the texts and pictures from it.
    void setArrayExpression(const ArrayExpression &expression);
    const ArrayExpression &arrayExpression() const { return m_previewExpression; }
    int processCount() const { return m_processCount; }

    bool dragRotateEnabled() const { return m_dragRotateEnabled; }
    void setDragRotateEnabled(bool enabled);

    MDAPreview::SceneWidget *arrayView() const { return m_arrayView; }
    MDAPreview::SceneWidget *processView() const { return m_processView; }

public slots:
    // Rebuilds from the kept request.
    void setProcessCount(int numProcesses);
    void setRotation(const QVector3D &newRotation);

private:
    struct AxisMapping;
    void showNoPreview();
    void showProcessPicture(const AxisMapping &distributed, const AxisMapping &array, const QString &error);
    void showArrayPicture(const AxisMapping &distributed, const AxisMapping &array, const QString &error);
    static void setSceneValues(MDAPreview::Scene *scene, const AxisMapping &distributed, const AxisMapping &array);

    // Declared in creation order; destroyed in reverse, the form first and
    // the kept request last.
    ArrayExpression m_previewExpression;
    int m_processCount = 1;
    std::unique_ptr<MDAPreview::SceneProcessCube> m_sceneProcessCube;
    std::unique_ptr<MDAPreview::SceneProcessGrid> m_sceneProcessGrid;
    std::unique_ptr<MDAPreview::Scene3D2D> m_scene3D2D;
    std::unique_ptr<MDAPreview::Scene3D3D> m_scene3D3D;
    std::unique_ptr<MDAPreview::Scene2D2D> m_scene2D2D;
    std::unique_ptr<MDAPreview::Scene2D3D> m_scene2D3D;
    bool m_dragRotateEnabled = false;
    std::unique_ptr<Ui::MDAPreviewWidget> m_ui;
    MDAPreview::SceneWidget *m_arrayView = nullptr;
    MDAPreview::SceneWidget *m_processView = nullptr;
};
