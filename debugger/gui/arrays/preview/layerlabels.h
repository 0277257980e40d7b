#pragma once

// How a grid of the array scenes shows one layer of ranks nx wide and ny
// high whose first rank is `base`: ranks run along x fastest, a grid shows
// the first, second and last rank of each direction, and "..." stands for
// ranks left out when a direction holds four or more.

#include <QtGlobal>

namespace MDAPreview {

class Grid3D;

// Hides the rows and columns the layer does not fill.
void hideUnusedLayerCells(Grid3D *grid, qint64 nx, qint64 ny);
// No continuation dots; no middle dimension lines over left-out ranks.
void setLayerLines(Grid3D *grid, qint64 nx, qint64 ny);
// Labels the nine cells with their ranks; a rank past the 64-bit range
// reads "...".
void setLayerRankLabels(Grid3D *grid, qint64 nx, qint64 ny, qint64 base, bool baseValid = true);
// All three steps.
void labelLayer(Grid3D *grid, qint64 nx, qint64 ny, qint64 base);

} // namespace MDAPreview
