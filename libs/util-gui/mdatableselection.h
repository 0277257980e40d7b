#pragma once

// A rectangular selection of the cell table, remembered with the corner
// where it started (its anchor).

#include "libs/util-gui/kyrutilgui_global.h"

#include <QtGlobal>

class KYR_UTIL_GUI_EXPORT MDATableSelection
{
public:
    MDATableSelection() = default;
    MDATableSelection(qint64 startRow, qint64 startCol, qint64 endRow, qint64 endCol);

    // Starts an inactive one-cell selection at the cell.
    void init(qint64 row, qint64 col);
    // Spans the rectangle between the anchor and the cell (when initialised).
    void expandTo(qint64 row, qint64 col);

    qint64 topRow() const { return m_topRow; }
    qint64 leftCol() const { return m_leftCol; }
    qint64 bottomRow() const { return m_bottomRow; }
    qint64 rightCol() const { return m_rightCol; }
    qint64 anchorRow() const { return m_anchorRow; }
    qint64 anchorCol() const { return m_anchorCol; }
    bool isActive() const { return m_active; }
    bool isInitialised() const { return m_initialised; }

    qint64 numRows() const { return m_topRow < 0 ? 0 : m_bottomRow - m_topRow + 1; }
    qint64 numCols() const { return m_leftCol < 0 ? 0 : m_rightCol - m_leftCol + 1; }
    bool isEmpty() const { return numRows() == 0; }
    bool isSingleElement() const { return numRows() == 1 && numCols() == 1; }
    bool contains(qint64 row, qint64 col) const
    {
        return row >= m_topRow && row <= m_bottomRow && col >= m_leftCol && col <= m_rightCol;
    }

    bool operator==(const MDATableSelection &other) const;
    bool operator!=(const MDATableSelection &other) const { return !(*this == other); }

private:
    bool m_active = false;
    bool m_initialised = false;
    qint64 m_topRow = -1;
    qint64 m_leftCol = -1;
    qint64 m_bottomRow = -1;
    qint64 m_rightCol = -1;
    qint64 m_anchorRow = -1;
    qint64 m_anchorCol = -1;
};
