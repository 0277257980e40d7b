/*
 * Fits a layer of any size into the grid's nine cells: it hides the cells a small layer does not
 * need and computes the rank that each cell shows. labelLayer runs the three steps, which all use
 * the same nx and ny, and the rank labels stay correct only if the hiding step uses those sizes
 * too.
 */
#include "debugger/gui/arrays/preview/layerlabels.h"

#include "debugger/gui/arrays/preview/grid3d.h"

#include <QStringList>

namespace MDAPreview {

namespace {

const QString &layerEllipsis()
{
    static const QString text = QStringLiteral("...");
    return text;
}

// base + y·nx + x, or "..." when that leaves the 64-bit range.
QString layerRankText(qint64 base, bool baseValid, qint64 y, qint64 nx, qint64 x)
{
    qint64 rowStart = 0;
    qint64 rank = 0;
    // Each step runs only if the one before it fitted. Base 100, y 2, nx 5 and x 4 give 100 + 10 +
    // 4 = 114.
    if (!baseValid || __builtin_mul_overflow(y, nx, &rowStart) || __builtin_add_overflow(base, rowStart, &rank)
        || __builtin_add_overflow(rank, x, &rank))
        return layerEllipsis();
    return QString::number(rank);
}

} // namespace

void hideUnusedLayerCells(Grid3D *grid, qint64 nx, qint64 ny)
{
    // With ny = 2, row 1 is shown and row 2 is hidden.
    grid->setHideMiddleRow(ny < 2);
    grid->setHideMiddleColumn(nx < 2);
    grid->setHideTopRow(ny < 3);
    grid->setHideRightColumn(nx < 3);
}

void setLayerLines(Grid3D *grid, qint64 nx, qint64 ny)
{
    grid->setHorizontalContinuation(false);
    grid->setVerticalContinuation(false);
    // From four columns on, the middle one stands for several ranks, so a line for a single index
    // would mislead.
    grid->setSuppressMiddleColumnLabel(nx > 3);
    grid->setSuppressMiddleRowLabel(ny > 3);
}

void setLayerRankLabels(Grid3D *grid, qint64 nx, qint64 ny, qint64 base, bool baseValid)
{
    const auto rank = [&](qint64 y, qint64 x) { return layerRankText(base, baseValid, y, nx, x); };
    const bool fewColumns = nx < 4;
    const bool fewRows = ny < 4;
    // Entries run from the bottom row up. With nx 5, ny 2 and base 0 they are 0, ..., 4, then 5,
    // ..., 9, and then the second row again, because ny - 1 is 1; hideUnusedLayerCells hides that
    // repeated row.
    grid->setCellLabels({
        rank(0, 0),
        fewColumns ? rank(0, 1) : layerEllipsis(),
        rank(0, nx - 1),
        fewRows ? rank(1, 0) : layerEllipsis(),
        fewColumns && fewRows ? rank(1, 1) : layerEllipsis(),
        fewRows ? rank(1, nx - 1) : layerEllipsis(),
        rank(ny - 1, 0),
        fewColumns ? rank(ny - 1, 1) : layerEllipsis(),
        rank(ny - 1, nx - 1),
    });
}

void labelLayer(Grid3D *grid, qint64 nx, qint64 ny, qint64 base)
{
    hideUnusedLayerCells(grid, nx, ny);
    setLayerLines(grid, nx, ny);
    setLayerRankLabels(grid, nx, ny, base);
}

} // namespace MDAPreview
