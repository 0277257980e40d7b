/*
 * Shows the tracepoint table and reports what the user does with it through signals: jump to
 * source, create a group, clear, export. Changed and inserted rows have their value cells queued
 * with the delegate for measuring; when its sizes change, the values column is resized, and the
 * column and row size hints answer from the delegate's cache. A reset therefore has to empty that
 * cache together with the view's own state.
 */
#include "debugger/gui/logbook/tracepointlogview.h"

#include "debugger/gui/variables/variablelistdelegate.h"
#include "debugger/model/vprocessgroup.h"
#include "libs/util-gui/filedialog.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {
// These must agree with the model's column enumeration: values in column 2, processes in column 1.
constexpr int tracepointLogValuesColumn = 2;
constexpr int tracepointLogProcessesColumn = 1;
} // namespace

TracepointLogView::TracepointLogView(QWidget *parent) : QTableView(parent)
{
    m_delegate = new VariableListDelegate(this);

    m_createGroupAction = m_contextMenu.addAction(tr("&Create Group"), this, &TracepointLogView::createGroup);
    m_createGroupAction->setEnabled(false);
    m_contextMenu.addAction(tr("C&lear"), this, &TracepointLogView::clear);
    m_contextMenu.addSeparator();
    // The overload without arguments asks for a path; the one with a path is the signal it then
    // emits.
    m_contextMenu.addAction(tr("&Save as HTML..."), this, qOverload<>(&TracepointLogView::exportToFile));

    connect(m_delegate, &CachedSizeHintItemDelegate::sizeHintChanged, this,
            &TracepointLogView::updateVariableListColumnWidth);
    connect(this, &QAbstractItemView::doubleClicked, this, &TracepointLogView::jumpToCode);

    setItemDelegateForColumn(tracepointLogValuesColumn, m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    verticalHeader()->hide();

    connect(m_delegate, &VariableListDelegate::variableClicked, this, &TracepointLogView::variableClicked);
    viewport()->installEventFilter(this);
}

TracepointLogView::~TracepointLogView() = default;

void TracepointLogView::reset()
{
    m_createGroupAction->setEnabled(false);
    m_delegate->clearCachedSizeHints();
    QTableView::reset();
}

void TracepointLogView::queueValueCells(int first, int last)
{
    // Indexes come from the view's own model, so the row numbers are the ones the view shows,
    // whatever model lies behind it.
    QAbstractItemModel *rows = model();
    if (!rows)
        return;
    for (int row = first; row <= last; ++row)
        m_delegate->scheduleSizeHintUpdate(rows->index(row, tracepointLogValuesColumn));
}

void TracepointLogView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QVector<int> &)
{
    // True when the changed range covers column 2: a change of columns 1 to 2 queues the rows for
    // measuring, a change of columns 0 to 1 does not.
    if (topLeft.column() <= tracepointLogValuesColumn && bottomRight.column() > tracepointLogProcessesColumn)
        queueValueCells(topLeft.row(), bottomRight.row());
    // The empty role list means that any role may have changed, so the base class does not narrow
    // its update.
    QTableView::dataChanged(topLeft, bottomRight, QVector<int>());
}

void TracepointLogView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // Only top-level rows belong to the table.
    if (!parent.isValid())
        queueValueCells(start, end);
    QTableView::rowsInserted(parent, start, end);
}

void TracepointLogView::exportToFile()
{
    const QString name = FileDialog::getLocalSaveFileName(this, tr("Save Tracepoint Log"), QString(),
                                                          tr("HTML (*.html)"), nullptr, QFileDialog::Options());
    // A cancelled dialog returns an empty name, and nothing is exported.
    if (!name.isEmpty())
        emit exportToFile(name);
}

void TracepointLogView::updateGeometries()
{
    // Keeps a log that is scrolled to its end at its end while it grows. The old position must be
    // read first, as the base call changes the range. With a maximum of 40, positions 39 and 40
    // follow the new end, while 38 stays where the user left it.
    QScrollBar *bar = verticalScrollBar();
    const int oldValue = bar->value();
    const int oldMaximum = bar->maximum();
    QTableView::updateGeometries();
    if (oldValue + 1 >= oldMaximum)
        bar->setValue(bar->maximum());
}

void TracepointLogView::updateVariableListColumnWidth()
{
    resizeColumnToContents(tracepointLogValuesColumn);
}

// Takes "name (solve.c:42)" apart into "solve.c" and 42; a label without parentheses is read
// whole. The last colon is the one that counts, so colons inside the path survive. A bare id such
// as "7" has no colon and gives false, and the outputs are written only on success.
bool TracepointLogView::sourcePosition(const QString &label, QString *file, int *line)
{
    QString text = label;
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        text = text.mid(open + 1, close - open - 1);
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    bool ok = false;
    const int number = text.mid(colon + 1).toInt(&ok, 10);
    if (!ok)
        return false;
    *file = text.left(colon);
    *line = number;
    return true;
}

void TracepointLogView::jumpToCode(const QModelIndex &clickedIndex)
{
    if (!clickedIndex.isValid())
        return;
    // The label sits in column 0, so a double click in any column of the row leads to the same
    // source line.
    const QModelIndex labelIndex = clickedIndex.sibling(clickedIndex.row(), 0);
    QString file;
    int line = 0;
    if (sourcePosition(labelIndex.data().toString(), &file, &line))
        emit jumpTo(file, line);
}

void TracepointLogView::createGroup()
{
    QString name;
    // Takes the first free number: if groups 1 and 2 exist, the new one is number 3.
    for (int number = 1;; ++number) {
        name = tr("User Defined %0").arg(number);
        if (!VProcessGroup::find(name))
            break;
    }
    ProcessRankSet ranks;
    if (QItemSelectionModel *selection = selectionModel()) {
        // Rows are selected whole, so each one turns up here once per column. Every index is led
        // to its row's processes cell, and uniting the same set again changes nothing.
        for (const QModelIndex &index : selection->selectedIndexes()) {
            const QModelIndex cell = index.column() == tracepointLogProcessesColumn
                ? index
                : index.sibling(index.row(), tracepointLogProcessesColumn);
            QVariant value = cell.data(Qt::UserRole);
            ProcessSet set;
            // A cell that holds no process set leaves the set empty and adds no ranks.
            if (value.canConvert<ProcessSet>())
                set = value.value<ProcessSet>();
            if (!set.isEmpty())
                ranks.unite(set);
        }
    }
    emit addGroup(name, ranks);
}

void TracepointLogView::clear()
{
    // The signal goes first so that a directly connected receiver has emptied the log before the
    // view resets itself.
    emit clearTracepoints();
    reset();
}

void TracepointLogView::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, so the menu has to outlive this call; it is a member for that
    // reason.
    m_contextMenu.popup(event->globalPos());
}

void TracepointLogView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    m_createGroupAction->setEnabled(selectionModel() && selectionModel()->hasSelection());
}

void TracepointLogView::mousePressEvent(QMouseEvent *event)
{
    // The base class handles the press first, so the selection is up to date before the delegate
    // sees the click.
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index.column() == tracepointLogValuesColumn) {
        const QRect rect = visualRect(index);
        // The delegate gets the point relative to the cell: a press at (210, 45) in a cell
        // starting at (200, 40) arrives as (10, 5).
        const QPoint at = event->pos() - rect.topLeft();
        m_delegate->handleClick(rect, index, at.x(), at.y());
    }
}

int TracepointLogView::sizeHintForColumn(int column) const
{
    // Resizing to contents asks here, and the cached width spares the view from measuring value
    // cells itself.
    if (column == tracepointLogValuesColumn)
        return m_delegate->cachedColumnWidth(column);
    return QTableView::sizeHintForColumn(column);
}

int TracepointLogView::sizeHintForRow(int row) const
{
    return m_delegate->cachedRowHeight(row);
}

bool TracepointLogView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, viewport());
        } else {
            // Over an empty area or a cell without tooltip text, a tooltip left from another cell
            // is taken down. The event counts as handled either way, so the default tooltip code
            // does not run.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
