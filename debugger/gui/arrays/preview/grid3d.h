#pragma once

// A 3 x 3 sample of a two- or three-dimensional index space: nine cells
// (cubes standing on the plane z = 0; row 0 lowest, column 0 leftmost),
// optional dots that say the rows or columns go on, dimension lines with the
// index names, x and y axis arrows, a plane label and an origin label. Rows
// and columns 1 and 2 can be hidden, which leaves the cells in place.

#include "debugger/gui/arrays/preview/shape.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace MDAPreview {

class ContinuationDots;
class Cube;

class Grid3D : public Shape
{
public:
    // A valid colour goes to every cell; an invalid one gives the default
    // cell colours and labels.
    explicit Grid3D(const QColor &color = QColor());
    ~Grid3D() override;

    void paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
               const QMatrix4x4 &parent) override;

    void setSize(double width, double height, double depth);
    void setWidth(double width) { setSize(width, m_cellHeight, m_cellDepth); }
    void setHeight(double height) { setSize(m_cellWidth, height, m_cellDepth); }
    void setDepth(double depth) { setSize(m_cellWidth, m_cellHeight, depth); }
    double width() const { return m_cellWidth; }
    double height() const { return m_cellHeight; }
    double depth() const { return m_cellDepth; }

    // Nine entries, row by row from the bottom-left cell; missing entries
    // leave their cells unchanged.
    void setCellColors(const QVector<QColor> &colors);
    void setCellLabels(const QStringList &labels);

    Cube *cell(int row, int column) const { return m_cells.at(std::size_t(row * 3 + column)); }
    // Dots 0..3 stand above the grid lines x0..x3; dots 4..7 lie right of the
    // grid lines y3, y2, y1, y0.
    ContinuationDots *dots(int i) const { return m_dots.at(std::size_t(i)); }
    // Grid point (row k, column j), k and j in 0..3.
    QVector3D gridPoint(int k, int j) const { return m_gridPoints.at(std::size_t(k * 4 + j)); }

    void setShowAxes(bool on) { m_showAxes = on; }
    bool showAxes() const { return m_showAxes; }
    void setShowDimensionLabels(bool on) { m_showDimensionLabels = on; }
    bool showDimensionLabels() const { return m_showDimensionLabels; }
    void setPlaneLabel(const QString &label) { m_planeLabel = label; }
    QString planeLabel() const { return m_planeLabel; }
    void setShowPlaneLabel(bool on) { m_showPlaneLabel = on; }
    bool showPlaneLabel() const { return m_showPlaneLabel; }
    void setPlaneLabelOffset(const QPointF &offset) { m_planeLabelOffset = offset; }
    QPointF planeLabelOffset() const { return m_planeLabelOffset; }
    void setXAxisLabel(const QString &label) { m_xAxisLabel = label; }
    QString xAxisLabel() const { return m_xAxisLabel; }
    void setYAxisLabel(const QString &label) { m_yAxisLabel = label; }
    QString yAxisLabel() const { return m_yAxisLabel; }
    // Column, row and depth dimension names.
    void setILabel(const QString &label) { m_iLabel = label; }
    QString iLabel() const { return m_iLabel; }
    void setJLabel(const QString &label) { m_jLabel = label; }
    QString jLabel() const { return m_jLabel; }
    void setKLabel(const QString &label) { m_kLabel = label; }
    QString kLabel() const { return m_kLabel; }
    void setThreeDimensionalOrigin(bool on) { m_threeDimensionalOrigin = on; }
    bool threeDimensionalOrigin() const { return m_threeDimensionalOrigin; }
    void setShowOrigin(bool on) { m_showOrigin = on; }
    bool showOrigin() const { return m_showOrigin; }
    void setHideMiddleRow(bool on) { m_hideMiddleRow = on; }
    bool hideMiddleRow() const { return m_hideMiddleRow; }
    void setHideTopRow(bool on) { m_hideTopRow = on; }
    bool hideTopRow() const { return m_hideTopRow; }
    void setHideMiddleColumn(bool on) { m_hideMiddleColumn = on; }
    bool hideMiddleColumn() const { return m_hideMiddleColumn; }
    void setHideRightColumn(bool on) { m_hideRightColumn = on; }
    bool hideRightColumn() const { return m_hideRightColumn; }
    void setSuppressMiddleRowLabel(bool on) { m_suppressMiddleRowLabel = on; }
    bool suppressMiddleRowLabel() const { return m_suppressMiddleRowLabel; }
    void setSuppressMiddleColumnLabel(bool on) { m_suppressMiddleColumnLabel = on; }
    bool suppressMiddleColumnLabel() const { return m_suppressMiddleColumnLabel; }
    // The dots' visibility follows these three flags and the hide flags as
    // they are when one of the three is set.
    void setShowContinuation(bool on);
    bool showContinuation() const { return m_showContinuation; }
    void setVerticalContinuation(bool on);
    bool verticalContinuation() const { return m_verticalContinuation; }
    void setHorizontalContinuation(bool on);
    bool horizontalContinuation() const { return m_horizontalContinuation; }
    // Flat cells have depth 0 and the grid draws no depth line.
    void setFlat(bool on);
    bool isFlat() const { return m_flat; }

private:
    void updateContinuationVisibility();
    void updateCellVisibility();
    void paintDimensionLines(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
                             const QMatrix4x4 &m);
    void paintAxes(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &m);
    void paintPlaneAndOrigin(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
                             const QMatrix4x4 &m);

    double m_cellWidth = 1;
    double m_cellHeight = 1;
    double m_cellDepth = 1;
    std::array<QVector3D, 16> m_gridPoints{};
    std::array<Cube *, 9> m_cells{};
    std::array<ContinuationDots *, 8> m_dots{};
    bool m_showAxes = false;
    bool m_showDimensionLabels = false;
    QString m_planeLabel = QStringLiteral("z = 0");
    bool m_showPlaneLabel = true;
    QPointF m_planeLabelOffset = QPointF(0, 40);
    QString m_xAxisLabel = QStringLiteral("x");
    QString m_yAxisLabel = QStringLiteral("y");
    QString m_iLabel = QStringLiteral("$i");
    QString m_jLabel = QStringLiteral("$j");
    QString m_kLabel = QStringLiteral("$k");
    bool m_threeDimensionalOrigin = true;
    bool m_showOrigin = false;
    bool m_showContinuation = false;
    bool m_verticalContinuation = true;
    bool m_horizontalContinuation = true;
    bool m_hideMiddleRow = false;
    bool m_hideTopRow = false;
    bool m_hideMiddleColumn = false;
    bool m_hideRightColumn = false;
    bool m_suppressMiddleRowLabel = false;
    bool m_suppressMiddleColumnLabel = false;
    bool m_flat = false;
};

} // namespace MDAPreview
