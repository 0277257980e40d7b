/*
 * Declares a scroll area whose methods share a current cell, a list of selections and the cell
 * storage. The input handlers turn a pointer position or key into a row and column, move that onto
 * a usable cell with fixRow, fixCol or fixCell, make it current, and change the selections as a
 * separate step. Two header widgets, one per axis, hold section sizes, offsets and hidden ranges;
 * the column header calls back through noteCellWidth and adjustColumnWidth.
 */
#pragma once

// The scrolling grid of text cells in which the array viewer shows one
// two-dimensional slice of an array. Counts and cell coordinates are 64-bit
// (-1 meaning none); every row has one height and every column one width, so
// positions are computed, corrected by the hidden ranges of the headers.
// Cells are stored densely (one slot per cell, at most INT_MAX slots) or
// sparsely (an ordered map), and a valid region marks the fetched cells.

#include "libs/util-gui/kyrutilgui_global.h"
#include "libs/util-gui/mdatableitem.h"
#include "libs/util-gui/mdatableselection.h"

#include <QMap>
#include <QPalette>
#include <QRegion>
#include <QScrollArea>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class MDATableHeader;
class QTimer;

// Row and column numbers include hidden sections: hiding row 4 leaves row 5 numbered 5. Code that
// steps from cell to cell therefore has to skip hidden ones itself, as fixCell, tabToColumn and
// activateNextCell do.
class KYR_UTIL_GUI_EXPORT MDATable : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(qint64 numRows READ numRows WRITE setNumRows)
    Q_PROPERTY(qint64 numCols READ numCols WRITE setNumCols)
    Q_PROPERTY(bool showGrid READ showGrid WRITE setShowGrid)
    Q_PROPERTY(FocusStyle focusStyle READ focusStyle WRITE setFocusStyle)
    Q_PROPERTY(int numSelections READ numSelections)

public:
    enum FocusStyle { FollowStyle = 0, SpreadSheet = 1 };
    Q_ENUM(FocusStyle)

    MDATable(QWidget *parent, const char *name);
    MDATable(qint64 numRows, qint64 numCols, QWidget *parent, const char *name);
    ~MDATable() override;

    virtual void setItem(qint64 row, qint64 col, MDATableItem *item);
    virtual void setText(qint64 row, qint64 col, const QString &text);
    // The result can be null for a cell without an item; isCellEnabledOrEmpty counts such a cell
    // as usable.
    virtual MDATableItem *item(qint64 row, qint64 col) const;
    virtual QString text(qint64 row, qint64 col) const;
    virtual void clearCell(qint64 row, qint64 col);
    virtual QRect cellGeometry(qint64 row, qint64 col) const;
    virtual int columnWidth() const;
    virtual int rowHeight() const;
    virtual int columnPos(qint64 col) const;
    virtual int rowPos(qint64 row) const;
    // Gives -1 where no column lies, for example right of the last one. The press and move
    // handlers pass viewport coordinates and then let fixCol replace the -1 by the first or last
    // column.
    virtual qint64 columnAt(int x) const;
    virtual qint64 rowAt(int y) const;
    virtual qint64 numRows() const;
    virtual qint64 numCols() const;
    virtual int addSelection(const MDATableSelection &s);
    virtual void removeSelection(int i);
    virtual void removeSelection(const MDATableSelection &s);
    // An index for selection(), or -1 when there is no current selection, which copy() tests
    // first.
    virtual int currentSelection() const;
    virtual void takeItem(MDATableItem *item);
    virtual QRect cellRect(qint64 row, qint64 col) const;
    virtual void paintCell(QPainter *p, qint64 row, qint64 col, const QRect &cr, bool selected,
                           QPalette::ColorGroup cg);
    virtual void paintCell(QPainter *p, qint64 row, qint64 col, const QRect &cr, bool selected);
    virtual void paintFocus(QPainter *p, const QRect &cr);
    virtual void setFocusStyle(FocusStyle style);
    FocusStyle focusStyle() const { return m_focusStyle; }

    bool showGrid() const { return m_showGrid; }
    bool isSectionValid(qint64 row, qint64 col) const;
    qint64 currentRow() const { return m_currentRow; }
    qint64 currentColumn() const { return m_currentCol; }

    MDATableSelection selection(int i) const;
    int numSelections() const { return int(m_selections.size()); }
    MDATableSelection getCurrentSelection() const { return selection(currentSelection()); }
    void selectCells(qint64 r1, qint64 c1, qint64 r2, qint64 c2);
    void selectRow(qint64 row);
    void selectColumn(qint64 col);
    bool isSelected(qint64 row, qint64 col) const { return isSelected(row, col, true); }
    bool isRowSelected(qint64 row, bool full = false) const;
    bool isColumnSelected(qint64 col, bool full = false) const;
    void ensureCellVisible(qint64 row, qint64 col);

    void clear();
    void clearData();
    bool isSparse() const { return m_sparse; }
    void setSparse(bool on);
    void addValidRegion(const QRegion &region);
    QRegion validRegion() const { return m_validRegion; }

    void updateCell(qint64 row, qint64 col);
    void repaintSelections();

    // The largest size-hint width of the cells seen since the last clear.
    int widestCellWidth() const { return m_widestCellWidth; }
    // The column header calls this from its layout pass, just before adjustColumnWidth(), with a
    // width of at least 30 pixels that fits its innermost index labels.
    void noteCellWidth(int width);

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void currentChanged(qint64 row, qint64 col);
    void clicked(qint64 row, qint64 col, int button, const QPoint &mousePos);
    void doubleClicked(qint64 row, qint64 col, int button, const QPoint &mousePos);
    // Sent for a press on a disabled cell too. The cell is the one after fixRow and fixCol, so a
    // press below the last row reports the last row.
    void pressed(qint64 row, qint64 col, int button, const QPoint &mousePos);
    void selectionChanged();
    void valueChanged(qint64 row, qint64 col);
    // Here pos is in global coordinates. With the mouse, row or col is -1 beside the cells; from
    // the keyboard they name the current cell and pos is the centre of its geometry.
    void contextMenuRequested(qint64 row, qint64 col, const QPoint &pos);

public slots:
    virtual void setNumRows(qint64 r);
    virtual void setNumCols(qint64 r);
    virtual void setShowGrid(bool b);
    virtual void hideRow(qint64 row);
    virtual void hideColumn(qint64 col);
    virtual void showRow(qint64 row);
    virtual void showColumn(qint64 col);
    virtual void hideRows(qint64 from, qint64 to);
    virtual void hideColumns(qint64 from, qint64 to);
    virtual void showRows(qint64 from, qint64 to);
    virtual void showColumns(qint64 from, qint64 to);
    bool isRowHidden(qint64 row) const;
    bool isColumnHidden(qint64 col) const;
    virtual void setColumnWidth(int w);
    virtual void setRowHeight(int h);
    virtual void adjustColumnWidth();
    virtual void setLeftMargin(int m);
    virtual void setTopMargin(int m);
    virtual void setCurrentCell(qint64 row, qint64 col);
    void clearSelection(bool repaint = true);
    virtual void setLeftHeaderLines(int numLines);
    virtual void setTopHeaderLines(int numLines);
    virtual void setLeftHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max);
    virtual void setTopHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max);
    void copy();

protected slots:
    virtual void columnWidthChanged();
    virtual void rowHeightChanged();
    void leftHeaderFixedExtentChanged(int s);
    void topHeaderFixedExtentChanged(int s);

private slots:
    void doAutoScroll();
    void updateGeometriesSlot();

protected:
    // The dense vector's slot of a cell; only for a table whose cells fit
    // that vector (at most INT_MAX of them), where it cannot overflow.
    qint64 indexOf(qint64 row, qint64 col) const { return col + row * numCols(); }
    virtual void paintEmptyArea(QPainter *p, int cx, int cy, int cw, int ch);
    virtual void activateNextCell();
    // Sets the dense vector's length; a length above INT_MAX is refused
    // with a warning (such slices need sparse storage).
    virtual void resizeData(qint64 len);
    virtual void updateGeometries();
    void drawContents(QPainter *p, const QRect &clip);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init(qint64 rows, qint64 cols);
    bool isSelected(qint64 row, qint64 col, bool includeCurrent) const;
    // The key and mouse handlers pass false for updateSelections and manage the selections
    // themselves: they extend, replace or keep them around this call.
    void setCurrentCell(qint64 row, qint64 col, bool updateSelections, bool ensureVisible);
    void repaintCell(qint64 row, qint64 col);
    void repaintSelections(const MDATableSelection *oldSel, const MDATableSelection *newSel);
    QRect rangeGeometry(qint64 top, qint64 left, qint64 bottom, qint64 right, bool &optimize) const;
    QRect selectionGeometry(const MDATableSelection &s) const;
    QSize tableSize() const;
    void delayedUpdateGeometries();
    void updateScrollBars();
    void finishContentsResze(bool updateBefore);
    void adjustCurrentAfterHide(bool rows, qint64 from, qint64 to);
    bool drawActiveSelection() const;
    bool hasFocusInside() const;

    // Storage.
    // Rows times columns, or -1 when that passes what a qint64 holds.
    qint64 cellCount() const;
    // The dense slot of a cell, or -1 when the vector has none for it.
    qint64 denseSlot(qint64 row, qint64 col) const;
    // Sizes the dense vector for the table's counts.
    void resizeDenseCells();
    bool denseReady();
    void destroyDenseItems();
    void destroySparseItems();
    QVector<MDATableItem *> saveContents() const;
    void restoreContents(const QVector<MDATableItem *> &saved);
    void updateHeaderAndResizeContents(MDATableHeader *header, qint64 count);
    void afterCountChange(bool rows);

    // Input.
    void fixCell(qint64 &row, qint64 &col, int key) const;
    void fixRow(qint64 &row, int y) const;
    void fixCol(qint64 &col, int x) const;
    // extendCurrentSelection() uses m_currentSel right after this call, so it has to leave
    // m_currentSel pointing at a selection.
    MDATableSelection *startSelection(qint64 row, qint64 col, bool active);
    void extendCurrentSelection(qint64 oldRow, qint64 oldCol, qint64 row, qint64 col);
    void replaceSelectionsAt(qint64 row, qint64 col, bool active);
    bool isCellEnabledOrEmpty(qint64 row, qint64 col) const;
    void tabToColumn(bool forward);
    bool navigationTarget(int key, qint64 &row, qint64 &col) const;
    QPoint viewportPos(const QPoint &widgetPos) const;

    // Stored row by row, in slot col + row * numCols(). With 10 columns cell (3, 4) sits in slot
    // 34, with 12 columns in slot 40, so a new column count moves the cells of the rows after the
    // first.
    std::vector<MDATableItem *> m_cells;
    qint64 m_currentRow = -1;
    qint64 m_currentCol = -1;
    MDATableHeader *m_leftHeader = nullptr;
    MDATableHeader *m_topHeader = nullptr;
    // Owns the selections. Holding them by pointer keeps a selection's address unchanged while the
    // vector grows, which a raw pointer such as m_currentSel needs.
    std::vector<std::unique_ptr<MDATableSelection>> m_selections;
    MDATableSelection *m_currentSel = nullptr;
    // Started with 100 ms when a drag leaves the viewport, and stopped by the next mouse move or
    // the release of the left button.
    QTimer *m_autoScrollTimer = nullptr;
    bool m_showGrid = true;
    // Set by a press on an already selected cell, which leaves the selections alone for the
    // moment. A drag or the release of the left button then replaces them by a new selection; the
    // next press resets the flag.
    bool m_pendingClear = false;
    mutable bool m_drawActiveSelection = true;
    // The cell under the last press as rowAt() and columnAt() gave it, before fixRow and fixCol,
    // so -1 outside the cells. A release compares it with the current cell to decide on clicked().
    qint64 m_pressedRow = -1;
    qint64 m_pressedCol = -1;
    QTimer *m_geometryTimer = nullptr;
    bool m_inMenuMode = false;
    FocusStyle m_focusStyle = FollowStyle;
    int m_widestCellWidth = 0;
    // Sparse cells by (row, column): any cell of a table has a key, however
    // many cells the table counts.
    using CellKey = std::pair<qint64, qint64>;
    // Keys compare by row first and then by column, so iteration goes row by row from left to
    // right.
    QMap<CellKey, MDATableItem *> m_sparseCells;
    bool m_sparse = false;
    QRegion m_validRegion;
    // mouseMoveEvent subtracts the left and top margins to get from widget to viewport
    // coordinates.
    QMargins m_margins;
};
