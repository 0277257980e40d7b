/*
 * Draws the 3-D graph with fixed-function OpenGL and keeps the camera it is seen from. A repaint
 * ends in paintGL, which takes the surfaces' bounding box, lets fitAxes round it to ticks, stacks
 * projection, camera and scaling, then draws surfaces, grid and axes in the data's own
 * coordinates. The box, the ticks and the grid buffer are written only by fitAxes, so between
 * frames they describe the last frame that had data. Slots and mouse handlers change the camera or
 * a flag and then ask for a repaint; moves during a drag go through a timer that merges them.
 */
#include "debugger/gui/arrays/graph/glview.h"

#include "libs/util-gui/filedialog.h"
#include "libs/util-gui/imagefile.h"

#include <QMessageBox>
#include <QMouseEvent>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// The key of the next stored viewpoint, shared by every view of the
// program (GUI thread only).
int graphNextViewpointId = 1;

float graphClampedTo(float value, float low, float high)
{
    return std::min(high, std::max(low, value));
}

QGLFormat graphViewFormat()
{
    QGLFormat format = QGLFormat::defaultFormat();
    format.setAlpha(true);
    return format;
}

// A drag repaints at most this often.
constexpr int graphDragRepaintMs = 16;

// Ticks are compared exactly, without a tolerance; a difference of one rounding step costs no more
// than a rebuild of the grid.
bool graphSameTicks(const AxisTicks &a, const AxisTicks &b)
{
    return a.start == b.start && a.end == b.end && a.ticks == b.ticks;
}

bool graphSameBox(const BBox &a, const BBox &b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax && a.zmin == b.zmin
        && a.zmax == b.zmax;
}

} // namespace

// The timer is only prepared here; a mouse press starts it and a release stops it.
GLView::GLView(QWidget *parent, const char *name)
    : QGLWidget(graphViewFormat(), parent)
{
    setObjectName(name ? QString::fromLatin1(name) : QString());
    m_dragTimer.setInterval(graphDragRepaintMs);
    connect(&m_dragTimer, &QTimer::timeout, this, &GLView::dragTick);
}

GLView::~GLView() = default;

ViewPoint GLView::camera() const
{
    ViewPoint point;
    point.rotation = m_rotation;
    point.panX = m_panX;
    point.panY = m_panY;
    point.zoom = m_zoom;
    return point;
}

void GLView::setBackgroundColor(const QColor &colour)
{
    m_backgroundColor = colour;
    update();
}

// `flag` must be one of the view's own members, as the inline setters of the header pass it. The
// repaint is requested even when the value stays the same.
void GLView::setFlag(bool &flag, bool on)
{
    flag = on;
    update();
}

void GLView::setRenderMode(RenderType mode)
{
    m_renderMode = mode;
    update();
}

void GLView::turn(float x, float y, float z, float angle)
{
    // The new rotation is the left factor, so it acts after the orientation held so far. That
    // turns the graph about the screen's axes; with the factors exchanged it would turn about the
    // data's own axes.
    m_rotation = multiplyMatrix(axisRotationMatrix(x, y, z, angle), m_rotation);
}

void GLView::rotateDown(int angle)
{
    turn(1, 0, 0, float(angle));
    update();
}

void GLView::rotateUp(int angle)
{
    turn(1, 0, 0, -float(angle));
    update();
}

void GLView::rotateRight(int angle)
{
    turn(0, 1, 0, float(angle));
    update();
}

void GLView::rotateLeft(int angle)
{
    turn(0, 1, 0, -float(angle));
    update();
}

void GLView::scaleIn()
{
    // The limits 0.4 and 10 are those of the right-button drag, so keep the places in step. From
    // 9.98 a step gives 10, not 10.02.
    m_zoom = std::min(10.0f, m_zoom + 0.04f);
    update();
}

void GLView::scaleOut()
{
    m_zoom = std::max(0.4f, m_zoom - 0.04f);
    update();
}

void GLView::toggleLighting()
{
    m_lighting = !m_lighting;
    // The toggles draw at once through updateGL, while the setters only schedule a repaint.
    updateGL();
}

void GLView::toggleGrid()
{
    m_grid = !m_grid;
    updateGL();
}

void GLView::toggleAxis()
{
    m_axis = !m_axis;
    updateGL();
}

void GLView::toggleAxisAtRealCenter()
{
    m_axisAtRealCenter = !m_axisAtRealCenter;
    updateGL();
}

void GLView::toggleAxisScale()
{
    m_axisScale = !m_axisScale;
    updateGL();
}

void GLView::showPoints()
{
    m_renderMode = Points;
    update();
}

void GLView::showDropLines()
{
    m_renderMode = DropLines;
    update();
}

void GLView::showBars()
{
    m_renderMode = Bars;
    update();
}

void GLView::addViewpoint()
{
    // Because the counter is shared by all views, the key is new to this map and insert cannot
    // replace a stored camera.
    m_viewpoints.insert(graphNextViewpointId, camera());
    ++graphNextViewpointId;
}

void GLView::useViewpoint(int key)
{
    const auto it = m_viewpoints.constFind(key);
    // An unknown key leaves the camera as it is and asks for no repaint.
    if (it == m_viewpoints.constEnd())
        return;
    m_rotation = it->rotation;
    m_panX = it->panX;
    m_panY = it->panY;
    m_zoom = it->zoom;
    update();
}

// A second button pressed during a drag switches the mode to its own. Other buttons keep the
// current mode, but still reset the reference position and start the timer.
void GLView::mousePressEvent(QMouseEvent *event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        m_mouseMode = MouseMode::Rotate;
        break;
    case Qt::MiddleButton:
        m_mouseMode = MouseMode::Pan;
        break;
    case Qt::RightButton:
        m_mouseMode = MouseMode::Zoom;
        break;
    default:
        break;
    }
    m_lastMousePos = event->pos();
    m_dragTimer.start();
}

// The release of any button ends the drag. The closing dragTick paints a move made since the last
// tick, which would otherwise stay unseen because the timer no longer runs.
void GLView::mouseReleaseEvent(QMouseEvent *)
{
    m_mouseMode = MouseMode::None;
    m_dragTimer.stop();
    dragTick();
}

void GLView::dragChanged()
{
    // Without the timer (a move with no press seen) the repaint is asked
    // for at once.
    if (m_dragTimer.isActive())
        m_dragPending = true;
    else
        update();
}

void GLView::dragTick()
{
    if (!m_dragPending)
        return;
    m_dragPending = false;
    update();
}

void GLView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mouseMode == MouseMode::None)
        return;
    const float dx = float(event->pos().x() - m_lastMousePos.x());
    const float dy = float(event->pos().y() - m_lastMousePos.y());
    switch (m_mouseMode) {
    case MouseMode::Rotate:
        // The axis (dy, dx, 0) lies at right angles to the drag, and its length in pixels is the
        // angle in degrees. A drag of 3 right and 4 down turns by 5 degrees about (4, 3, 0). A
        // move of no length gives a null axis, for which axisRotationMatrix returns the identity.
        turn(dy, dx, 0, std::sqrt(dx * dx + dy * dy));
        break;
    case MouseMode::Pan:
        // A hundred pixels shift the scene by one unit, within -1 to 1. The vertical part is
        // subtracted because Qt counts y downwards and OpenGL upwards.
        m_panX = float(std::min(1.0, std::max(-1.0, double(m_panX) + double(dx) / 100.0)));
        m_panY = float(std::min(1.0, std::max(-1.0, double(m_panY) - double(dy) / 100.0)));
        break;
    case MouseMode::Zoom:
        m_zoom = graphClampedTo(m_zoom + dy * 0.01f, 0.4f, 10.0f);
        break;
    case MouseMode::None:
        break;
    }
    dragChanged();
    // Each move is measured from the one before it, so the steps add up to the whole drag.
    m_lastMousePos = event->pos();
}

void GLView::resizeGL(int w, int h)
{
    // A widget of no height has no shape; it is drawn as a square.
    m_aspect = h > 0 ? float(w) / float(h) : 1.0f;
    glViewport(0, 0, w, h);
}

void GLView::initializeGL()
{
    // The fourth component 0 of the positions makes both lights directional. They are set once,
    // before any camera transform is loaded, so they stay fixed to the viewer while the graph
    // turns beneath them.
    const GLfloat diffuse[] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1.0f};
    const GLfloat specular[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat position0[] = {1.0f, 1.0f, 0.0f, 0.0f};
    const GLfloat position1[] = {0.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat material[] = {0.3f, 0.3f, 0.3f, 1.0f};
    for (GLenum light : {GLenum(GL_LIGHT0), GLenum(GL_LIGHT1)}) {
        glLightfv(light, GL_DIFFUSE, diffuse);
        glLightfv(light, GL_AMBIENT, ambient);
        glLightfv(light, GL_SPECULAR, specular);
        glLightfv(light, GL_POSITION, light == GL_LIGHT0 ? position0 : position1);
        glEnable(light);
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
    // scaleToUnitCube stretches the three axes by different factors, which changes the length of
    // normals; without this the lighting would vary with the data's range.
    glEnable(GL_NORMALIZE);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

void GLView::setupProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half a height of 0.25 at distance 0.5 gives a vertical angle of about 53 degrees; the width
    // follows the widget's shape. The far plane at 20 leaves room for the largest m_zoom: the box
    // centre is then 10.95 away and its corners less than 1 farther.
    glFrustum(-0.25 * m_aspect, 0.25 * m_aspect, -0.25, 0.25, 0.5, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 0.95, 0, 0, -1, 0, 1, 0);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_FLAT);
}

void GLView::fitAxes(const BBox &data)
{
    BBox box = data;
    // Flat data gets a height of 1, so values that are all 4 span 4 to 5 and the scaling has a
    // range to divide by.
    if (box.zmin >= box.zmax)
        box.zmax = box.zmax + 1;
    // Bars cover the unit square from their subscripts upwards.
    const float f = m_renderMode == Bars ? 1.0f : 0.0f;
    m_axes[0] = AxisTicks::forRange(box.xmin, box.xmax + f, 5, true);
    m_axes[1] = AxisTicks::forRange(box.ymin, box.ymax + f, 5, true);
    m_axes[2] = AxisTicks::forRange(box.zmin, box.zmax, 5, false);
    m_box.xmin = m_axes[0].start;
    m_box.xmax = m_axes[0].end;
    m_box.ymin = m_axes[1].start;
    m_box.ymax = m_axes[1].end;
    m_box.zmin = m_axes[2].start;
    m_box.zmax = m_axes[2].end;
    // A frame that only moves the camera finds the same box and ticks and reuses the grid buffer.
    if (m_gridBuilt && graphSameBox(m_box, m_gridBox) && graphSameTicks(m_axes[0], m_gridAxes[0])
        && graphSameTicks(m_axes[1], m_gridAxes[1]) && graphSameTicks(m_axes[2], m_gridAxes[2]))
        return;
    m_gridVertices = gridVertices(m_axes, m_box);
    m_gridAxes = m_axes;
    m_gridBox = m_box;
    m_gridBuilt = true;
}

void GLView::scaleToUnitCube()
{
    const float f = m_renderMode == Bars ? 1.0f : 0.0f;
    float x0 = m_box.xmin, x1 = m_box.xmax;
    float y0 = m_box.ymin, y1 = m_box.ymax;
    // A box without width is widened by half a unit to each side, so 3 to 3 becomes 2.5 to 3.5.
    // This avoids a division by zero and puts the data in the middle.
    if (x0 == x1) {
        x0 -= 0.5f;
        x1 += 0.5f;
    }
    if (y0 == y1) {
        y0 -= 0.5f;
        y1 += 0.5f;
    }
    // OpenGL applies these calls to a vertex from last to first: the low corner moves to the
    // origin, the box shrinks to unit size, and the result is centred. With x from 0 to 10 and no
    // bars, 10 becomes 1 and then 0.5; for bars the divisor is 11.
    glTranslatef(-0.5f, -0.5f, -0.5f);
    glScalef(1.0f / (x1 - x0 + f), 1.0f / (y1 - y0 + f), 1.0f / (m_box.zmax - m_box.zmin));
    glTranslatef(-x0, -y0, -m_box.zmin);
}

void GLView::applyPolygonMode()
{
    switch (m_renderMode) {
    case Points:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        glPointSize(3);
        break;
    case DropLines:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glLineWidth(1.5f);
        break;
    case Bars:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(1.5f);
        break;
    }
}

void GLView::paintGL()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // These factors replace the old pixel by the new one, so enabled blending mixes nothing.
    glBlendFunc(GL_ONE, GL_ZERO);
    glClearColor(m_backgroundColor.red() / 255.0f, m_backgroundColor.green() / 255.0f,
                 m_backgroundColor.blue() / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // With nothing visible the background alone is shown, and the box and
    // the axes keep what the last frame with data made of them.
    const BBox data = m_surfaces->boundingBox();
    if (data.isEmpty())
        return;
    fitAxes(data);

    setupProjection();
    // Shift and distance come before the rotation in the call order, so they act along the
    // screen's axes and the graph turns about the centre of its box. A larger m_zoom moves it
    // farther away.
    glTranslatef(m_panX, m_panY, -m_zoom);
    glMultMatrixf(m_rotation.data());
    scaleToUnitCube();

    // The axes cross at the box's low corner, or at the origin if that is wanted and 0 lies in all
    // three ranges. With x and y from 0 to 10 and z from 2 to 8 they cross at (0, 0, 2).
    float cx = m_box.xmin, cy = m_box.ymin, cz = m_box.zmin;
    if (m_axisAtRealCenter && m_box.xmin <= 0 && 0 <= m_box.xmax && m_box.ymin <= 0 && 0 <= m_box.ymax
        && m_box.zmin <= 0 && 0 <= m_box.zmax)
        cx = cy = cz = 0;

    if (m_lighting)
        glEnable(GL_LIGHTING);
    applyPolygonMode();
    m_surfaces->render(m_renderMode, m_box.zmin, true);
    // Lighting must be off before the lines are drawn, so that they show the plain colours set
    // below.
    glDisable(GL_LIGHTING);

    if (m_grid) {
        glColor3f(0.7f, 0.7f, 0.7f);
        drawGrid();
    }
    if (m_axis) {
        // Grey through the data, white where the axes are in front.
        glDisable(GL_DEPTH_TEST);
        glColor3f(0.7f, 0.7f, 0.7f);
        drawAxis(cx, cy, cz);
        // While the depth test was off the grey lines wrote no depth either, so the white pass
        // competes with the surfaces and the grid but not with the grey lines at the same place.
        glEnable(GL_DEPTH_TEST);
        glColor3f(1.0f, 1.0f, 1.0f);
        drawAxis(cx, cy, cz);
    }
}

void GLView::drawAxis(float cx, float cy, float cz)
{
    glLineWidth(5);
    glBegin(GL_LINE_STRIP);
    glVertex3f(m_box.xmin, cy, cz);
    glVertex3f(m_box.xmax, cy, cz);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3f(cx, m_box.ymin, cz);
    glVertex3f(cx, m_box.ymax, cz);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3f(cx, cy, m_box.zmin);
    glVertex3f(cx, cy, m_box.zmax);
    glEnd();
}

std::vector<float> GLView::gridVertices(const std::array<AxisTicks, 3> &axes, const BBox &box)
{
    std::vector<float> vertices;
    // Each tick triple adds 3 lines of 2 vertices with 3 coordinates, 18 floats; 5 ticks per axis
    // make 125 triples and 2250 floats.
    vertices.reserve(axes[0].ticks.size() * axes[1].ticks.size() * axes[2].ticks.size() * 18);
    const auto line = [&vertices](float x0, float y0, float z0, float x1, float y1, float z1) {
        vertices.insert(vertices.end(), {x0, y0, z0, x1, y1, z1});
    };
    for (float p : axes[0].ticks) {
        for (float q : axes[1].ticks) {
            for (float r : axes[2].ticks) {
                line(p, q, box.zmin, p, q, box.zmax);
                line(p, box.ymin, r, p, box.ymax, r);
                line(box.xmin, q, r, box.xmax, q, r);
            }
        }
    }
    return vertices;
}

void GLView::drawGrid()
{
    // One two-vertex line per pair of the buffer, as separate lines.
    glLineWidth(0.1f);
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL reads the vector's own memory during the draw call, so the buffer must not change
    // between these two lines.
    glVertexPointer(3, GL_FLOAT, 0, m_gridVertices.data());
    glDrawArrays(GL_LINES, 0, GLsizei(m_gridVertices.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}

QImage GLView::renderedFrame()
{
    // What the back buffer holds after a swap is undefined, so the frame is
    // drawn again and read before any swap.
    const bool swapping = autoBufferSwap();
    setAutoBufferSwap(false);
    updateGL();
    const QImage frame = grabFrameBuffer(false);
    setAutoBufferSwap(swapping);
    // The swap held back above is made up for by hand, so the screen also gets the frame just
    // read.
    if (swapping && doubleBuffer())
        swapBuffers();
    return frame;
}

bool GLView::writeImage(const QString &path, const QImage &image)
{
    // Written whole or not at all: an old file stays until the new one is
    // complete.
    return saveImageFile(image, path, "PNG");
}

void GLView::saveImage()
{
    const QString path =
        FileDialog::getLocalSaveFileName(this, tr("Save Image"), QString(), tr("PNG Files (*.png)"));
    // An empty path means the dialog was cancelled: nothing is rendered and no message appears.
    if (path.isEmpty())
        return;
    if (!writeImage(path, renderedFrame()))
        QMessageBox::warning(this, tr("Save screenshot"), tr("Could not save image!"), QMessageBox::Ok);
}
