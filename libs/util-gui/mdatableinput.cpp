// Keyboard, mouse, wheel, auto-scroll and clipboard of the cell table.

#include "libs/util-gui/mdatable.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// eventFilter() uses this to pick the keys it handles itself. The list has to agree with the cases
// of navigationTarget(); a key missing here goes through normal event delivery instead.
bool mdaIsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// One field of the clipboard text, quoted as CSV quotes it: a field holding
// a comma, a double quote or a line break is put in double quotes, with
// each double quote doubled.
QString mdaCsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, which would otherwise be doubled
    // too: say "hi" becomes "say ""hi""".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Replaces the -1 of a position outside the rows: a negative y picks the first row, another y the
// last. A table without rows yields -1, and a row that was found stays unchanged.
void MDATable::fixRow(qint64 &row, int y) const
{
    if (numRows() == 0)
        row = -1;
    else if (row == -1)
        row = y < 0 ? 0 : numRows() - 1;
}

// The same rule for columns: left of the table means the first column, right of it the last.
void MDATable::fixCol(qint64 &col, int x) const
{
    if (numCols() == 0)
        col = -1;
    else if (col == -1)
        col = x < 0 ? 0 : numCols() - 1;
}

// Moves a hidden target on in the direction of the key to the next visible row or column. With
// rows 4 to 6 hidden, Down from row 3 arrives here as row 4 and leaves as row 7. If the search
// runs off the table, the current row or column is kept.
void MDATable::fixCell(qint64 &row, qint64 &col, int key) const
{
    if (row == -1 || col == -1) {
        row = col = -1;
        return;
    }
    if (!isRowHidden(row) && !isColumnHidden(col))
        return;
    if (isRowHidden(row)) {
        if (key == Qt::Key_End || key == Qt::Key_Down || key == Qt::Key_PageDown) {
            while (row < numRows() && isRowHidden(row))
                ++row;
            if (row >= numRows())
                row = m_currentRow;
        } else if (key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_PageUp) {
            while (row >= 0 && isRowHidden(row))
                --row;
        }
        if (row < 0)
            row = m_currentRow;
        return;
    }
    if (key == Qt::Key_Left) {
        while (col >= 0 && isColumnHidden(col))
            --col;
        if (col < 0)
            col = m_currentCol;
    } else if (key == Qt::Key_Right) {
        while (col < numCols() && isColumnHidden(col))
            ++col;
        if (col >= numCols())
            col = m_currentCol;
    }
}

// Goes down the column over visible rows, then to the first visible row of the next visible
// column, and after the last column back to the first. In a table of 3 rows and 2 columns with
// nothing hidden, (2, 0) leads to (0, 1) and (2, 1) to (0, 0). An active selection of several
// cells confines the walk to itself instead.
void MDATable::activateNextCell()
{
    if (m_currentRow == -1 && m_currentCol == -1)
        return;
    qint64 firstRow = 0;
    while (firstRow < numRows() && isRowHidden(firstRow))
        ++firstRow;
    qint64 firstCol = 0;
    while (firstCol < numCols() && isColumnHidden(firstCol))
        ++firstCol;
    qint64 nextRow = m_currentRow + 1;
    while (nextRow < numRows() && isRowHidden(nextRow))
        ++nextRow;
    qint64 followingCol = m_currentCol + 1;
    while (followingCol < numCols() && isColumnHidden(followingCol))
        ++followingCol;
    if (followingCol >= numCols())
        followingCol = firstCol;
    qint64 nextCol = m_currentCol;
    if (nextRow >= numRows()) {
        nextRow = firstRow;
        nextCol = followingCol;
    }
    if (!m_currentSel || !m_currentSel->isActive() || m_currentSel->isSingleElement()) {
        clearSelection(true);
        setCurrentCell(nextRow, nextCol);
        return;
    }
    // Walk inside the selection, column by column, wrapping at its end.
    const MDATableSelection s = *m_currentSel;
    // For rows 2 to 4 and columns 1 to 3 with nothing hidden, (4, 1) is followed by (2, 2) and (4,
    // 3) by (2, 1). Passing false for updateSelections is meant to keep the selection that is
    // being walked.
    if (m_currentRow < s.bottomRow())
        setCurrentCell(nextRow, m_currentCol, false, true);
    else
        setCurrentCell(s.topRow(), m_currentCol < s.rightCol() ? followingCol : s.leftCol(), false, true);
}

bool MDATable::isCellEnabledOrEmpty(qint64 row, qint64 col) const
{
    const MDATableItem *cell = item(row, col);
    return !cell || cell->isEnabled();
}

// Callers pass the cell that was current before the move, because a missing selection is started
// there; m_currentRow and m_currentCol are no longer of use for that once setCurrentCell() has
// run.
void MDATable::extendCurrentSelection(qint64 oldRow, qint64 oldCol, qint64 row, qint64 col)
{
    bool created = false;
    if (!m_currentSel) {
        startSelection(oldRow, oldCol, false);
        created = true;
    }
    // Copied before expandTo() alters the selection in place, so the repaint knows the former area
    // as well.
    const MDATableSelection before = *m_currentSel;
    m_currentSel->expandTo(row, col);
    repaintSelections(created ? nullptr : &before, m_currentSel);
    emit selectionChanged();
}

// Replaces every selection by a new one-cell selection at the cell, with one
// selectionChanged() for the whole change.
void MDATable::replaceSelectionsAt(qint64 row, qint64 col, bool active)
{
    // Silences the clearing, so receivers are not told of a moment without selections. The former
    // blocking state is put back, not plain false, so a caller that had blocked the signals keeps
    // them blocked.
    const bool wasBlocked = blockSignals(true);
    clearSelection(true);
    blockSignals(wasBlocked);
    MDATableSelection *s = startSelection(row, col, active);
    repaintSelections(nullptr, s);
    emit selectionChanged();
}

// Tab and Backtab: the next (previous) column of the row that is visible
// and whose item, if any, is enabled.
void MDATable::tabToColumn(bool forward)
{
    const qint64 r = m_currentRow;
    const qint64 c = m_currentCol;
    if (forward) {
        if (c >= numCols() - 1)
            return;
        qint64 i = std::min(c + 1, numCols() - 1);
        while (i < numCols() && (isColumnHidden(i) || !isCellEnabledOrEmpty(r, i)))
            ++i;
        setCurrentCell(r, i);
        return;
    }
    if (c < 1)
        return;
    qint64 n = c - 1;
    while (n >= 0 && (isColumnHidden(n) || !isCellEnabledOrEmpty(r, n)))
        --n;
    setCurrentCell(r, n);
}

// The cell a navigation key moves to from the current cell; false for keys
// that do not navigate.
bool MDATable::navigationTarget(int key, qint64 &row, qint64 &col) const
{
    const qint64 r = m_currentRow;
    const qint64 c = m_currentCol;
    // Both start from the current cell, so a key changes one coordinate and leaves the other; Home
    // and End move between rows, not columns.
    row = r;
    col = c;
    switch (key) {
    case Qt::Key_Home:
        row = 0;
        return true;
    case Qt::Key_End:
        row = numRows() - 1;
        return true;
    case Qt::Key_Left:
        col = std::max<qint64>(c - 1, 0);
        return true;
    case Qt::Key_Up:
        row = std::max<qint64>(r - 1, 0);
        return true;
    case Qt::Key_Right:
        col = std::min(c + 1, numCols() - 1);
        return true;
    case Qt::Key_Down:
        row = std::min(r + 1, numRows() - 1);
        return true;
    // Goes up by one viewport height: with a row height of 20, a viewport of 200 and nothing
    // hidden, row 25 leads to row 15. A position above the first row ends at row 0. The row
    // changes just when the result lies above the current one or there is no current row.
    case Qt::Key_PageUp: {
        qint64 p = rowAt(rowPos(r) - viewport()->height());
        if (p < 1)
            p = 0;
        if (p < r || r < 0)
            row = p;
        return true;
    }
    case Qt::Key_PageDown: {
        const qint64 at = rowAt(rowPos(r) + viewport()->height());
        // Past the last row there is no section: the last row is the target.
        const qint64 p = at == -1 ? numRows() - 1 : std::min(numRows() - 1, at);
        row = r >= p ? numRows() - 1 : p;
        return true;
    }
    default:
        return false;
    }
}

void MDATable::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_C) {
        if (event->modifiers() & Qt::ControlModifier) {
            event->accept();
            copy();
        } else {
            // A plain C is ignored so that Qt offers it to the parent widget.
            event->ignore();
        }
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        tabToColumn(key == Qt::Key_Tab && !shift);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        activateNextCell();
        return;
    }
    // Kept because setCurrentCell() below changes the current cell, while extendCurrentSelection()
    // needs the one the move started from.
    const qint64 r = m_currentRow;
    const qint64 c = m_currentCol;
    qint64 row = r;
    qint64 col = c;
    if (!navigationTarget(key, row, col)) {
        event->ignore();
        return;
    }
    fixCell(row, col, key);
    if (row == -1 || col == -1)
        return;
    setCurrentCell(row, col, false, true);
    if (shift) {
        extendCurrentSelection(r, c, row, col);
        return;
    }
    if (isSelected(row, col, false))
        return;
    replaceSelectionsAt(row, col, false);
}

// Takes navigation keys and wheel turns meant for the table or its viewport before QScrollArea can
// scroll with them. With Ctrl held, or for other keys, the result is false and normal delivery
// goes on.
bool MDATable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this || watched == viewport()) {
        if (event->type() == QEvent::KeyPress) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            if (!(keyEvent->modifiers() & Qt::ControlModifier) && mdaIsNavigationKey(keyEvent->key())) {
                keyPressEvent(keyEvent);
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            QScrollBar *bar = verticalScrollBar();
            // The wheel delta serves as the scroll distance: a usual notch of 120 away from the
            // user lowers the value by 120, and the bar keeps it within its range.
            bar->setValue(bar->value() - wheel->angleDelta().y());
            wheel->accept();
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

// Mouse events reach the table from its viewport, in viewport coordinates.
QPoint MDATable::viewportPos(const QPoint &eventPos) const
{
    return eventPos;
}

void MDATable::mousePressEvent(QMouseEvent *event)
{
    m_pendingClear = false;
    const QPoint pos = viewportPos(event->pos());
    qint64 row = rowAt(pos.y());
    qint64 col = columnAt(pos.x());
    // Stored before fixRow and fixCol, so that a press beside the cells can be told apart from one
    // on the nearest cell.
    m_pressedRow = row;
    m_pressedCol = col;
    fixRow(row, pos.y());
    fixCol(col, pos.x());
    if (row == -1 && col == -1)
        return;
    if (isCellEnabledOrEmpty(m_pressedRow, m_pressedCol)) {
        if (event->modifiers() & Qt::ShiftModifier) {
            const qint64 oldRow = m_currentRow;
            const qint64 oldCol = m_currentCol;
            setCurrentCell(row, col, false, true);
            extendCurrentSelection(oldRow, oldCol, row, col);
        } else {
            setCurrentCell(row, col, false, true);
            // A press on a selected cell may begin a drag or be a plain click, so replacing the
            // selections is left to mouseMoveEvent() or mouseReleaseEvent().
            if (isSelected(row, col, false))
                m_pendingClear = true;
            else
                replaceSelectionsAt(row, col, true);
        }
    }
    emit pressed(row, col, int(event->button()), event->pos());
}

void MDATable::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const QPoint pos = viewportPos(event->pos());
    qint64 row = rowAt(pos.y());
    qint64 col = columnAt(pos.x());
    fixRow(row, pos.y());
    fixCol(col, pos.x());
    if (row == -1 && col == -1)
        return;
    if (m_pendingClear) {
        clearSelection(true);
        startSelection(row, col, false);
        emit selectionChanged();
        m_pendingClear = false;
    }
    m_autoScrollTimer->stop();
    // This call extends the selection, from the cursor position; the row and column found above
    // serve just the pending clear.
    doAutoScroll();
    const QPoint inViewport = mapFromGlobal(event->globalPos()) - QPoint(m_margins.left(), m_margins.top());
    if (inViewport.x() < 0 || inViewport.x() > viewport()->width() || inViewport.y() < 0
        || inViewport.y() > viewport()->height())
        m_autoScrollTimer->start(100);
}

void MDATable::doAutoScroll()
{
    // Asks for the cursor instead of taking an event, so it also works when no mouse event
    // arrives, as with the pointer held still outside the viewport.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    qint64 row = rowAt(p.y());
    qint64 col = columnAt(p.x());
    // A pointer beyond the rows or columns keeps the current one on that axis, while the other
    // axis still follows the pointer.
    if (row < 0 || row > numRows() - 1)
        row = m_currentRow;
    if (col < 0 || col > numCols() - 1)
        col = m_currentCol;
    ensureCellVisible(row, col);
    if (m_currentSel) {
        const MDATableSelection before = *m_currentSel;
        m_currentSel->expandTo(row, col);
        setCurrentCell(row, col, false, true);
        repaintSelections(&before, m_currentSel);
        // Movement within one cell leaves the selection equal and sends no signal.
        if (*m_currentSel != before)
            emit selectionChanged();
    } else {
        setCurrentCell(row, col, false, true);
    }
    if (p.x() < 0 || p.x() > viewport()->width() || p.y() < 0 || p.y() > viewport()->height())
        m_autoScrollTimer->start(100);
}

void MDATable::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_currentRow == m_pressedRow && m_currentCol == m_pressedCol)
        emit clicked(m_currentRow, m_currentCol, int(event->button()), event->pos());
    if (event->button() != Qt::LeftButton)
        return;
    // A drag would have cleared the flag, so this was a plain click on a selected cell: the
    // selections give way to the one cell under the pointer.
    if (m_pendingClear) {
        const QPoint pos = viewportPos(event->pos());
        qint64 row = rowAt(pos.y());
        qint64 col = columnAt(pos.x());
        fixRow(row, pos.y());
        fixCol(col, pos.x());
        if (row != -1 && col != -1) {
            clearSelection(true);
            MDATableSelection *s = startSelection(row, col, false);
            repaintSelections(nullptr, s);
            emit selectionChanged();
            m_pendingClear = false;
        }
    }
    m_autoScrollTimer->stop();
}

void MDATable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = viewportPos(event->pos());
    const qint64 row = rowAt(pos.y());
    const qint64 col = columnAt(pos.x());
    if (row == -1 && col == -1)
        return;
    if (isCellEnabledOrEmpty(row, col))
        emit doubleClicked(row, col, int(event->button()), event->pos());
}

void MDATable::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened from the keyboard belongs to the current cell, wherever the pointer is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect g = cellGeometry(m_currentRow, m_currentCol);
        emit contextMenuRequested(m_currentRow, m_currentCol, viewport()->mapToGlobal(g.center()));
        return;
    }
    const QPoint pos = viewportPos(event->pos());
    emit contextMenuRequested(rowAt(pos.y()), columnAt(pos.x()), event->globalPos());
}

// Puts the current selection on the clipboard as comma-separated fields, one line per row, with no
// line break after the last. Cells holding a and b,c give the line a,"b,c". Hidden rows and
// columns inside the range are included, and without an active selection the clipboard keeps its
// content.
void MDATable::copy()
{
    const int i = currentSelection();
    if (i == -1)
        return;
    const MDATableSelection s = selection(i);
    if (!s.isActive())
        return;
    QStringList rows;
    for (qint64 row = s.topRow(); row <= s.bottomRow(); ++row) {
        QStringList fields;
        for (qint64 col = s.leftCol(); col <= s.rightCol(); ++col)
            fields.append(mdaCsvField(text(row, col)));
        rows.append(fields.join(QLatin1Char(',')));
    }
    QGuiApplication::clipboard()->setText(rows.join(QLatin1Char('\n')), QClipboard::Clipboard);
}
