#pragma once

// The OpenGL widget on which the array viewer draws its 3-D graph: the data
// surfaces inside a box whose axes are rounded to tick values, with grid
// lines, axis lines and two directional lights that can each be switched
// off. The mouse turns (left button), shifts (middle) and moves the camera
// nearer or farther (right); cameras can be stored as viewpoints and
// recalled, and the frame saved as a PNG file. The view repaints when its
// data, camera, flags, size or colours change (while a mouse button is held,
// at most once per tick of a short timer), never while it sits unchanged.

#include "debugger/gui/arrays/graph/axisticks.h"
#include "debugger/gui/arrays/graph/bbox.h"
#include "debugger/gui/arrays/graph/glmatrix.h"
#include "debugger/gui/arrays/graph/rendertype.h"
#include "debugger/gui/arrays/graph/surfaceset.h"
#include "debugger/gui/arrays/graph/viewpoint.h"

#include <QColor>
#include <QGLWidget>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class GLView : public QGLWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(GLView)

public:
    enum class MouseMode { None = 0, Rotate = 1, Pan = 2, Zoom = 3 };

    explicit GLView(QWidget *parent = nullptr, const char *name = nullptr);
    ~GLView() override;

    // What the frames are drawn from and with (for the graph on top and
    // for checks of the view).
    SurfaceSet &surfaceSet() { return *m_surfaces; }
    ViewPoint camera() const;
    const std::array<AxisTicks, 3> &axisTicks() const { return m_axes; }
    BBox frameBox() const { return m_box; }
    QColor backgroundColor() const { return m_backgroundColor; }
    MouseMode mouseMode() const { return m_mouseMode; }
    // Renders the current scene into the back buffer and reads it back
    // without alpha: the frame as the screen shows it.
    QImage renderedFrame();

public slots:
    void saveImage();
    void setBackgroundColor(const QColor &colour);
    void rotateDown(int angle);
    void rotateUp(int angle);
    void rotateRight(int angle);
    void rotateLeft(int angle);
    void scaleIn();
    void scaleOut();

    bool lightsEnabled() const { return m_lighting; }
    bool gridEnabled() const { return m_grid; }
    bool axisEnabled() const { return m_axis; }
    bool axisScaleEnabled() const { return m_axisScale; }
    bool axisCenter() const { return m_axisAtRealCenter; }

    // Each setter schedules a repaint, so that the change shows.
    void setLighting(bool on) { setFlag(m_lighting, on); }
    void setGrid(bool on) { setFlag(m_grid, on); }
    void showGrid(bool on) { setFlag(m_grid, on); }
    void setAxis(bool on) { setFlag(m_axis, on); }
    void setAxisAtRealCenter(bool on) { setFlag(m_axisAtRealCenter, on); }
    void setAxisScale(bool on) { setFlag(m_axisScale, on); }
    void setAxisLabelling(bool on) { setFlag(m_axisScale, on); }

    void toggleLighting();
    void toggleGrid();
    void toggleAxis();
    void toggleAxisAtRealCenter();
    void toggleAxisScale();

    void setRenderMode(RenderType mode);
    RenderType getRenderMode() const { return m_renderMode; }
    void showPoints();
    void showDropLines();
    void showBars();

    QMap<int, ViewPoint> getViewpoints() const { return m_viewpoints; }
    // Stores the camera under the next key of the counter all views share
    // (1 first); the keys never restart.
    void addViewpoint();
    void clearViewpoints() { m_viewpoints.clear(); }
    void useViewpoint(int key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    // The orientation turned by `angle` degrees about a screen axis.
    void turn(float x, float y, float z, float angle);
    void setupProjection();
    // The axes' ticks and the frame box from the data box.
    void fitAxes(const BBox &data);
    // Scales the box into the unit cube about the origin.
    void scaleToUnitCube();
    void applyPolygonMode();
    void drawAxis(float cx, float cy, float cz);
    // The grid's lines as vertex pairs (x, y, z each), in drawing order:
    // for every x tick, y tick and z tick the line along z, along y and
    // along x.
    static std::vector<float> gridVertices(const std::array<AxisTicks, 3> &axes, const BBox &box);
    void drawGrid();
    bool writeImage(const QString &path, const QImage &image);
    void setFlag(bool &flag, bool on);
    // A change the mouse made: painted at the next tick of the drag timer.
    void dragChanged();
    void dragTick();

    std::unique_ptr<SurfaceSet> m_surfaces = std::make_unique<SurfaceSet>();
    std::array<AxisTicks, 3> m_axes;
    QColor m_backgroundColor = QColor(120, 120, 120, 255);
    RenderType m_renderMode = Bars;
    bool m_lighting = true;
    bool m_grid = true;
    bool m_axis = true;
    bool m_axisAtRealCenter = true;
    bool m_axisScale = true;
    GLMatrix m_rotation{0.70710677f, 0.0f, -0.70710677f, 0.0f, -0.70710677f, 0.0f, -0.70710677f, 0.0f,
                        0.0f,        1.0f, 0.0f,         0.0f, 0.0f,         0.0f, 0.0f,         1.0f};
    float m_panX = 0.0f;
    float m_panY = 0.0f;
    float m_zoom = 1.0f;
    MouseMode m_mouseMode = MouseMode::None;
    QPoint m_lastMousePos;
    QMap<int, ViewPoint> m_viewpoints;
    BBox m_box;
    float m_aspect = 1.0f;
    // The grid as drawn, and the axes and box it was built for.
    std::vector<float> m_gridVertices;
    std::array<AxisTicks, 3> m_gridAxes;
    BBox m_gridBox;
    bool m_gridBuilt = false;
    // Runs while a mouse button is held; a tick repaints when the camera
    // moved since the last one.
    QTimer m_dragTimer;
    bool m_dragPending = false;
};
