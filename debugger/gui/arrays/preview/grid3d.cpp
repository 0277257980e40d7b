/*
 * Lays out nine cubes and eight dot markers on a 4 x 4 lattice of grid points centred on the
 * origin, then draws lines, arrows and labels over them. setSize derives every position from the
 * cell size, and all size setters and setFlat go through it. The hide setters only store flags:
 * paint applies them to the cells before drawing, while the dots follow only when a continuation
 * flag is set. The overlays are drawn after the shapes, in pixels, from cube corners and dots
 * projected with the grid's own matrix.
 */
#include "debugger/gui/arrays/preview/grid3d.h"

#include "debugger/gui/arrays/preview/continuationdots.h"
#include "debugger/gui/arrays/preview/cube.h"
#include "debugger/gui/arrays/preview/drawing.h"

#include <QFontMetrics>
#include <QPainter>

namespace MDAPreview {

namespace {

QColor gridDefaultCellColor(int row, int column)
{
    if (row == 0 && column == 0)
        return QColor(Qt::red).lighter(150);
    if (row == 0)
        return Qt::yellow;
    if (column == 0)
        return Qt::cyan;
    return Qt::green;
}

// Row r's lower edge is grid line y_r; the horizontal dot of y_k is dot 7 - k.
int gridRowDot(int gridLine)
{
    return 7 - gridLine;
}

} // namespace

Grid3D::Grid3D(const QColor &color)
{
    for (int row = 0; row < 3; ++row) {
        // Cells become children from right to left, yet each is stored at row * 3 + column, so
        // lookups do not depend on the order of adding.
        for (int column = 2; column >= 0; --column) {
            const QColor cellColor = color.isValid() ? color : gridDefaultCellColor(row, column);
            m_cells[std::size_t(row * 3 + column)] = addChild(std::make_unique<Cube>(cellColor));
        }
    }
    // The first four are upright and mark columns that go on; the last four lie flat and mark
    // rows.
    for (int i = 0; i < 8; ++i)
        m_dots[std::size_t(i)] = addChild(std::make_unique<ContinuationDots>(i < 4 ? 2 : 1, QColor(Qt::gray)));
    // These sample labels are set whether or not color is valid. Row 0 reads 0, 1, 2 and row 1
    // reads 1048576 to 1048578; row 2 gets none here.
    for (int column = 0; column < 3; ++column) {
        cell(0, column)->setLabel(QString::number(column));
        cell(1, column)->setLabel(QString::number(1048576 + column));
    }
    // Must follow both loops above, because setSize dereferences every cell and every dot.
    setSize(1, 1, 1);
    updateContinuationVisibility();
}

Grid3D::~Grid3D() = default;

void Grid3D::setSize(double width, double height, double depth)
{
    m_cellWidth = width;
    m_cellHeight = height;
    m_cellDepth = depth;
    for (int k = 0; k < 4; ++k) {
        // Subtracting 1.5 centres the lattice: with width 1 the lines lie at -1.5, -0.5, 0.5 and
        // 1.5.
        for (int j = 0; j < 4; ++j)
            m_gridPoints[std::size_t(k * 4 + j)] =
                QVector3D(float((j - 1.5) * width), float((k - 1.5) * height), 0);
    }
    // m_cellDepth keeps the requested depth while the grid is flat, so setFlat(false) can bring it
    // back.
    const double cellDepth = m_flat ? 0 : depth;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QVector3D p = gridPoint(row, column);
            const QVector3D right = gridPoint(row, column + 1);
            const QVector3D up = gridPoint(row + 1, column);
            Cube *c = cell(row, column);
            c->setSize((right - p).length(), (up - p).length(), cellDepth);
            // With unit sizes, cell (0, 0) spans -1.5 to -0.5 in x and y, so its centre is (-1,
            // -1). Raising it by half its depth rests its back face on z = 0.
            const QVector3D centre = (p + gridPoint(row + 1, column + 1)) / 2;
            c->setPosition(centre.x(), centre.y(), float(cellDepth / 2));
        }
    }
    // The same gap, 15 percent of the cell height, is used above the grid and to its right, so
    // changing the width leaves it alone.
    const float e = float(0.15 * height);
    for (int j = 0; j < 4; ++j)
        m_dots[std::size_t(j)]->setPosition(gridPoint(3, j) + QVector3D(0, e, 0));
    for (int k = 0; k < 4; ++k)
        m_dots[std::size_t(gridRowDot(k))]->setPosition(gridPoint(k, 3) + QVector3D(e, 0, 0));
}

void Grid3D::setCellColors(const QVector<QColor> &colors)
{
    // Entries past the ninth are ignored.
    for (int i = 0; i < 9 && i < colors.size(); ++i)
        m_cells[std::size_t(i)]->setFaceColor(colors.at(i));
}

void Grid3D::setCellLabels(const QStringList &labels)
{
    for (int i = 0; i < 9 && i < labels.size(); ++i)
        m_cells[std::size_t(i)]->setLabel(labels.at(i));
}

void Grid3D::setShowContinuation(bool on)
{
    m_showContinuation = on;
    updateContinuationVisibility();
}

void Grid3D::setVerticalContinuation(bool on)
{
    m_verticalContinuation = on;
    updateContinuationVisibility();
}

void Grid3D::setHorizontalContinuation(bool on)
{
    m_horizontalContinuation = on;
    updateContinuationVisibility();
}

void Grid3D::setFlat(bool on)
{
    m_flat = on;
    // Runs the layout again with the stored sizes, since the cubes' depth and z position depend on
    // m_flat.
    setSize(m_cellWidth, m_cellHeight, m_cellDepth);
}

void Grid3D::updateContinuationVisibility()
{
    const bool v = m_showContinuation && m_verticalContinuation;
    const bool h = m_showContinuation && m_horizontalContinuation;
    dots(0)->setVisible(v);
    dots(1)->setVisible(v);
    dots(2)->setVisible(v && !m_hideMiddleColumn);
    dots(3)->setVisible(v && !m_hideRightColumn);
    dots(gridRowDot(3))->setVisible(h && !m_hideTopRow);
    dots(gridRowDot(2))->setVisible(h && !m_hideMiddleRow);
    dots(gridRowDot(1))->setVisible(h);
    dots(gridRowDot(0))->setVisible(h);
}

void Grid3D::updateCellVisibility()
{
    // Row 0 and column 0 are never hidden, so cell (0, 0) stays visible; the depth line's search
    // relies on this.
    const bool rowHidden[3] = {false, m_hideMiddleRow, m_hideTopRow};
    const bool columnHidden[3] = {false, m_hideMiddleColumn, m_hideRightColumn};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            cell(row, column)->setVisible(!rowHidden[row] && !columnHidden[column]);
    }
}

void Grid3D::paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &parent)
{
    // Has to come before Shape::paint so that this frame shows the current hide flags.
    // paintDimensionLines also reads the resulting cell visibility.
    updateCellVisibility();
    Shape::paint(painter, viewport, projection, parent);
    if (!isVisible())
        return;
    painter->save();
    // Cube::corner and gridPoint give positions in the grid's own coordinates, so the overlays
    // need the grid's full transform to line up with the cells.
    const QMatrix4x4 m = transform(parent);
    if (m_showDimensionLabels)
        paintDimensionLines(painter, viewport, projection, m);
    if (m_showAxes)
        paintAxes(painter, viewport, projection, m);
    paintPlaneAndOrigin(painter, viewport, projection, m);
    painter->restore();
}

void Grid3D::paintDimensionLines(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
                                 const QMatrix4x4 &m)
{
    const auto at = [&](const Cube *c, int x, int y, int z) {
        return projectPoint(c->corner(x, y, z), viewport, projection, m);
    };
    const auto dotRect = [&](int i) { return dots(i)->boundingRect(viewport, projection, m); };
    // Usually negative, which lifts a line: a label 14 pixels high gives -12. The depth line below
    // uses this value too, though it carries another label.
    const double b = 2 - painter->fontMetrics().boundingRect(m_iLabel).height();

    if (!m_iLabel.isEmpty()) {
        // The topmost row that is not hidden, so the line sits directly over visible cells.
        const int row = !m_hideTopRow ? 2 : !m_hideMiddleRow ? 1 : 0;
        for (int column = 0; column < 3; ++column) {
            // The middle line is also left out on request, for a column that stands for several
            // indices at once.
            if (column == 1 && (m_hideMiddleColumn || m_suppressMiddleColumnLabel))
                continue;
            if (column == 2 && m_hideRightColumn)
                continue;
            // Runs along the cell's upper back edge, from left to right.
            QPointF start = at(cell(row, column), -1, 1, -1);
            QPointF end = at(cell(row, column), 1, 1, -1);
            // The line moves up to the top of the dots so that it does not cross them. Each end
            // takes the height of its own dot, which keeps the line parallel to a turned grid.
            if (dots(column)->isVisible() || dots(column + 1)->isVisible()) {
                start.setY(dotRect(column).top());
                end.setY(dotRect(column + 1).top());
            }
            start.ry() += b;
            end.ry() += b;
            drawDimensionLine(painter, start, end, m_iLabel, Qt::AlignTop, 1, 5);
        }
    }

    if (!m_jLabel.isEmpty()) {
        // The rightmost column that is not hidden: 2, else 1, else 0.
        const int column = !m_hideRightColumn ? 2 : m_hideMiddleColumn ? 0 : 1;
        for (int row = 0; row < 3; ++row) {
            if (row == 1 && (m_hideMiddleRow || m_suppressMiddleRowLabel))
                continue;
            if (row == 2 && m_hideTopRow)
                continue;
            // Runs up the cell's right front edge.
            QPointF start = at(cell(row, column), 1, -1, 1);
            QPointF end = at(cell(row, column), 1, 1, 1);
            // A row lies between grid lines row and row + 1, so row 0 uses dots 7 and 6, and row 2
            // uses dots 5 and 4.
            const int lower = gridRowDot(row);
            const int upper = gridRowDot(row + 1);
            if (dots(lower)->isVisible() || dots(upper)->isVisible()) {
                start.setX(dotRect(lower).right());
                end.setX(dotRect(upper).right());
            }
            start.rx() += 10;
            end.rx() += 10;
            drawDimensionLine(painter, start, end, m_jLabel, Qt::AlignRight, 2, 5);
        }
    }

    if (!m_kLabel.isEmpty() && !m_flat) {
        const Cube *topRight = cell(0, 0);
        // Searches from the top row down and from right to left for the first visible cell. The
        // inner break leaves only one loop, so found stops the outer one.
        for (int row = 2, found = 0; row >= 0 && !found; --row) {
            for (int column = 2; column >= 0; --column) {
                if (cell(row, column)->isVisible()) {
                    topRight = cell(row, column);
                    found = 1;
                    break;
                }
            }
        }
        // Follows the cell's upper right edge from back to front, the one edge direction that
        // shows depth.
        QPointF start = at(topRight, 1, 1, -1);
        QPointF end = at(topRight, 1, 1, 1);
        start.ry() += b;
        end.ry() += b;
        drawDimensionLine(painter, start, end, m_kLabel, Qt::AlignTop | Qt::AlignRight, 1, 5);
    }
}

void Grid3D::paintAxes(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &m)
{
    // Averages the two projected ends, so the arrow starts halfway along the edge as seen on
    // screen, which perspective can move away from the edge's middle in space.
    const auto mid = [&](const Cube *c, int x1, int y1, int z1, int x2, int y2, int z2) {
        return (projectPoint(c->corner(x1, y1, z1), viewport, projection, m)
                + projectPoint(c->corner(x2, y2, z2), viewport, projection, m))
            / 2.0;
    };
    const QPointF down(0, 10);
    // Joins the lower front edges of the first and last cells in row 0, 10 pixels further down.
    // Hidden cells keep their geometry, so the arrow spans all three columns even when some are
    // hidden.
    drawArrow(painter, mid(cell(0, 0), -1, -1, 1, 1, -1, 1) + down, mid(cell(0, 2), -1, -1, 1, 1, -1, 1) + down,
              m_xAxisLabel, Qt::AlignBottom, 5);
    const QPointF leftwards(-10, 0);
    // The same idea along the left back edges of column 0, 10 pixels to the left.
    drawArrow(painter, mid(cell(0, 0), -1, 1, -1, -1, -1, -1) + leftwards,
              mid(cell(2, 0), -1, 1, -1, -1, -1, -1) + leftwards, m_yAxisLabel, Qt::AlignLeft, 5);
}

void Grid3D::paintPlaneAndOrigin(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
                                 const QMatrix4x4 &m)
{
    const QFontMetrics metrics = painter->fontMetrics();
    if (m_showPlaneLabel) {
        QRect rect = metrics.boundingRect(m_planeLabel);
        // Anchored at the lower right front corner of cell (0, 0). The offset is in pixels, so the
        // default (0, 40) centres the label 40 pixels below that corner at any scale.
        const QPointF p = projectPoint(cell(0, 0)->corner(1, -1, 1), viewport, projection, m);
        rect.moveCenter(QPoint(int(p.x() + m_planeLabelOffset.x()), int(p.y() + m_planeLabelOffset.y())));
        painter->drawText(rect.bottomLeft(), m_planeLabel);
    }
    if (m_showOrigin) {
        const QString text = m_threeDimensionalOrigin ? QStringLiteral("(0,0,0)") : QStringLiteral("(0,0)");
        QRect rect = metrics.boundingRect(text);
        // The lattice's lower left point on z = 0. The text's top right corner goes 2 pixels left
        // of and below it, which keeps the text outside the grid.
        const QPointF q = projectPoint(gridPoint(0, 0), viewport, projection, m);
        rect.moveTopRight(QPoint(int(q.x() - 2), int(q.y() + 2)));
        painter->drawText(rect.bottomLeft(), text);
    }
}

} // namespace MDAPreview
