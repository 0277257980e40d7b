/*
 * Drives the array viewer window: it turns the edited expression into a table shape, fetches only
 * the cells in view, and runs the whole-slice jobs for statistics, export and plotting. Evaluate
 * fixes the filter, the processes and the shape, then requests the visible window; the answer
 * comes back through fillTable, which places the texts and takes the covered cells out of
 * m_missingCells. Scrolling, resizing and each ended request lead back to the same fetch, which
 * asks for nothing once the view holds no missing cell. m_evaluated gates these follow-up fetches:
 * it is false from the start of an evaluation until its first usable answer. Bounds that must be
 * evaluated themselves hold back the shape, in m_pendingDefinition, until that answer brings them.
 */
#include "debugger/gui/arrays/mdarrayactor.h"

#include "common/arrayindexvars.h"
#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/arrayexpressioneditoractor.h"
#include "debugger/gui/arrays/graph/graph3dgl.h"
#include "debugger/gui/arrays/graph/mdavisualise.h"
#include "debugger/gui/arrays/mdaactions.h"
#include "debugger/gui/arrays/mdaexportcsvaction.h"
#include "debugger/gui/arrays/mdaexporthdf5action.h"
#include "debugger/gui/arrays/mdaexportlistaction.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "debugger/gui/arrays/statisticswidget.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/messageboxes.h"
#include "gui/morphable.h"
#include "gui/morvanetoolwithlogic.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util-gui/mdatable.h"
#include "protocol/replies/arrayresponse.h"
#include "protocol/replies/statisticsresponse.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMenu>
#include <QRegExp>
#include <QScrollBar>

#include <limits>

namespace {

// Above these many cells a whole-slice job asks first; with cells still
// missing it asks above the second; the 3-D view draws points above it.
const quint64 mdaLargeSliceCells = 4000000;
const quint64 mdaMissingCellsAskLimit = 100000;
// Compared with the number of processes only for jobs that ask for the group-wide check.
const int mdaGroupAskLimit = 64;
// The table's scroll extent in pixels.
const qint64 mdaTableExtentPixels = 2147450879;
// Counted from the last scroll or resize, because each one restarts the timer.
const int mdaUpdateDelayMs = 200;

// a × b, false when it does not fit in 64 bits.
bool mdaCheckedProduct(quint64 a, quint64 b, quint64 *product)
{
    // The builtin returns true on overflow and still stores the wrapped product, so the output may
    // be used only when this returns true. The output may be one of the factors, as the callers
    // that multiply up a running product rely on.
    return !__builtin_mul_overflow(a, b, product);
}

// Limits above 100 are rounded down to their two leading digits.
qint64 mdaRoundedLimit(qint64 limit)
{
    // For example 107372543 is divided seven times down to 10 and multiplied back to 100000000.
    // Limits up to 100 come back unchanged.
    int steps = 0;
    while (limit > 100) {
        limit /= 10;
        ++steps;
    }
    while (steps-- > 0)
        limit *= 10;
    return limit;
}

// The box of table cells an answer covers: its window (origin and extents)
// united with the corners of its blocks; row first. False when it covers
// nothing.
bool mdaCoveredCells(const ArrayResponse &answer, quint64 *top, quint64 *left, quint64 *bottom, quint64 *right)
{
    // The running minimum starts at the largest value and the maximum at 0, so the first box sets
    // both. If no box is included, these start values are what the caller gets, and only the
    // return value tells that they mean nothing.
    bool any = false;
    quint64 lowest[2] = {std::numeric_limits<quint64>::max(), std::numeric_limits<quint64>::max()};
    quint64 highest[2] = {0, 0};
    const auto include = [&](quint64 row0, quint64 col0, quint64 row1, quint64 col1) {
        lowest[0] = qMin(lowest[0], row0);
        lowest[1] = qMin(lowest[1], col0);
        highest[0] = qMax(highest[0], row1);
        highest[1] = qMax(highest[1], col1);
        any = true;
    };
    const IndexVector &origin = answer.origin();
    const IndexVector &extents = answer.extents();
    // An origin of (10, 0) with extents (5, 3) covers rows 10 to 14 and columns 0 to 2. An answer
    // with a single position counts as column 0. Zero extents are left out, since subtracting 1
    // from them would wrap around.
    if (!origin.isEmpty() && extents.size() >= origin.size()) {
        const quint64 rows = extents.at(0);
        const quint64 columns = origin.size() > 1 ? extents.at(1) : 1;
        if (rows > 0 && columns > 0)
            include(origin.at(0), origin.value(1, 0), origin.at(0) + rows - 1, origin.value(1, 0) + columns - 1);
    }
    for (const ArrayBlock &block : answer.blocks()) {
        if (block.from().isEmpty() || block.to().isEmpty())
            continue;
        include(block.from().at(0), block.from().value(1, 0), block.to().at(0), block.to().value(1, 0));
    }
    *top = lowest[0];
    *left = lowest[1];
    *bottom = highest[0];
    *right = highest[1];
    return any;
}

// Steps an index on like an odometer within the box [from, to]: the last
// position moves fastest, or the first for a column-major run. False once
// every position has wrapped.
bool mdaStepIndex(IndexVector &index, const IndexVector &from, const IndexVector &to, bool columnMajor)
{
    // In the box (2, 0) to (3, 4), row order goes from (2, 4) to (3, 0), while column order goes
    // from (3, 0) to (2, 1). An index with more positions than the corners also ends the walk,
    // before a corner is read out of range.
    const int n = index.size();
    for (int k = 0; k < n; ++k) {
        const int position = columnMajor ? k : n - 1 - k;
        if (position >= from.size() || position >= to.size())
            return false;
        if (++index[position] <= to.at(position))
            return true;
        index[position] = from.at(position);
    }
    return false;
}

// Columns are x and rows are y, and both corners belong to the rectangle. The coordinates are cut
// to int, so they must already lie within a table that passed the size check.
QRect mdaCellRect(quint64 top, quint64 left, quint64 bottom, quint64 right)
{
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

} // namespace

MDArrayActor::MDArrayActor(QWidget *parent, const QString &expression)
    : Actor(parent), m_viewer(std::make_unique<MDArrayViewer>(parent, "MDArrayViewer"))
{
    setObjectName(QStringLiteral("MDArrayActor"));
    // Takes the context help button out of the title bar and leaves the other window flags as they
    // are.
    m_viewer->setWindowFlags(m_viewer->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_editorActor = m_viewer->editor()->actor();
    m_table = m_viewer->table();
    m_statisticsPanel = m_viewer->statisticsPanel();
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(mdaUpdateDelayMs);

    MDArrayViewer *window = m_viewer.get();
    connect(window, &MDArrayViewer::launchAssistant, this, &MDArrayActor::launchAssistant);
    connect(window, &MDArrayViewer::autoUpdateToggled, this, &MDArrayActor::autoUpdateToggled);
    connect(window, &MDArrayViewer::evaluateClicked, this, &MDArrayActor::evaluate);
    connect(window, &MDArrayViewer::cancelClicked, this, &MDArrayActor::cancel);
    connect(window, &MDArrayViewer::visualiseData, this, &MDArrayActor::visualiseData);
    connect(window, &MDArrayViewer::exportData, this, &MDArrayActor::exportData);
    connect(window, &MDArrayViewer::statisticsSelected, this, &MDArrayActor::statisticsSelected);
    connect(window, &MDArrayViewer::gotoElement, this, &MDArrayActor::gotoElement);
    connect(window, &MDArrayViewer::gotoElementLogic, this, &MDArrayActor::gotoElementLogic);
    connect(this, &Actor::progressChanged, window, &MDArrayViewer::setProgress);
    connect(this, &Actor::busyChanged, m_editorActor, &ArrayExpressionEditorActor::setBusy);
    connect(window, &MDArrayViewer::compareAcrossProcesses, this, &MDArrayActor::compareAcrossProcesses);
    connect(m_table, &MDATable::contextMenuRequested, this, &MDArrayActor::tableContextMenuRequested);
    connect(m_table, &MDATable::doubleClicked, this, &MDArrayActor::tableDoubleClicked);
    // Scrolling and resizing only restart the timer; the fetch itself runs from its timeout.
    // Dragging a scroll bar thus leads to one request when it rests, not to one for each step.
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, &MDArrayActor::updateContentsDelayed);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &MDArrayActor::updateContentsDelayed);
    connect(window, &MDArrayViewer::windowResized, this, &MDArrayActor::updateContentsDelayed);
    connect(&m_updateTimer, &QTimer::timeout, this, &MDArrayActor::updateContentsQuiet);

    // The expression the viewer opens with is shown at once; a definition
    // request then completes its subscripts and bounds.
    if (!expression.trimmed().isEmpty())
        m_viewer->editor()->setExpression(expression);
    m_editorActor->initDimensions(expression);
}

MDArrayActor::~MDArrayActor()
{
    m_updateTimer.stop();
    // Nothing more is asked for: an action that ends now must not start
    // the next table request.
    m_evaluated = false;
    // Either of these two lines is enough to make updateContentsQuiet return, which
    // unregisterAction may still call while the actions below are being deleted.
    m_processes.clear();
    // The actions still registered go before the window they report to.
    ActorBase::cancel();
    // The loop runs over its own copy of the list, so actions leaving the registered list as they
    // are deleted do not disturb it.
    const QList<ActorAction *> left = actions();
    for (ActorAction *action : left)
        delete action;
    m_viewer.reset();
}

void MDArrayActor::show()
{
    m_viewer->show();
    m_viewer->raise();
}

MDArrayViewer *MDArrayActor::viewer() const
{
    return m_viewer.get();
}

QString MDArrayActor::expression() const
{
    return m_viewer->editor()->expression();
}

QWidget *MDArrayActor::window() const
{
    return m_viewer.get();
}

bool MDArrayActor::hasDistributedDimensions() const
{
    return m_editorActor->hasDistributedDimensions();
}

int MDArrayActor::showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                              QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // A function set here answers in place of the box, so no modal dialog opens; its result is
    // read like that of exec, as the button chosen.
    if (m_messageBoxFunction)
        return m_messageBoxFunction(icon, title, text, buttons, defaultButton);
    QMessageBox box(icon, title, text, buttons, window());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

// --- Evaluate ------------------------------------------------------------------

void MDArrayActor::evaluate()
{
    const ArrayExpression expression = m_editorActor->arrayExpression(true);
    // Cleared before cancel: an action that ends there reaches unregisterAction, which would
    // otherwise start a fetch for the old table in the middle of the new set-up.
    m_evaluated = false;
    m_statisticsValid = false;
    m_viewer->setDataComplete(false);
    cancel();
    m_table->clear();
    // The filter is kept as it stands now. Later fetches, statistics and exports use this copy, so
    // typing in the filter field changes nothing until the next evaluation.
    m_filter = m_viewer->isFilterActive() ? m_viewer->filterText() : QString();

    m_pendingDefinition.reset();
    // Bounds given as expressions of their own have no values yet, so neither the shape nor the
    // size check is possible here. fillTable does both when the first answer has delivered the
    // bounds.
    if (expression.hasIndependentBoundExpressions()) {
        m_pendingDefinition = std::make_unique<ArrayExpression>(expression);
    } else {
        m_definition = expression;
        computeTableShape();
        if (!checkTableSize())
            return;
    }
    if (!selectProcesses())
        return;
    // The values can be read only from paused processes: the whole group when the array is spread
    // over it, otherwise just the current process. Without the pause the evaluation ends here,
    // with the table empty and m_evaluated false.
    PauseQuery query(m_viewer.get());
    const bool paused = hasDistributedDimensions() ? query.pauseCurrentGroup() : query.pauseCurrentProcess();
    if (!paused)
        return;
    const KyrConfig *config = KyrConfig::instance();
    if (config && config->autoAlignStackFrames()) {
        if (VProcessGroup *group = VProcessGroup::current())
            group->syncProcs();
    }
    if (m_pendingDefinition)
        prepareStaggeredTable();
    else
        prepareTable();
    // The new header lines and row counts may change the layout. It is applied at once because
    // updateContents measures the viewport to find the cells in view; the posted layout request is
    // then redundant and is dropped.
    if (QLayout *layout = m_viewer->layout())
        layout->activate();
    QCoreApplication::removePostedEvents(m_viewer.get(), QEvent::LayoutRequest);
    updateContents();
}

bool MDArrayActor::selectProcesses()
{
    if (hasDistributedDimensions()) {
        const ArrayExpression expression = m_editorActor->arrayExpression(false);
        // Each process must supply exactly one position of the distributed dimensions, so their
        // extents have to multiply to the group's size: 4 and 2 fit a group of 8, while 4 and 3
        // give 12 and are refused. Only dimensions shown on the row or column axis count.
        quint64 product = 1;
        bool fits = true;
        for (int i = expression.firstDistributedDimension(); i < expression.distributedDimensionEnd(); ++i) {
            const int axis = expression.axes().value(i, -1);
            if (axis == 0 || axis == 1)
                fits = fits && mdaCheckedProduct(product, quint64(qMax<qint64>(0, expression.extent(i))), &product);
        }
        VProcessGroup *group = VProcessGroup::current();
        const int size = group ? group->size() : 0;
        if (fits && product == quint64(size)) {
            m_processes = group->processes();
            return true;
        }
        showMessage(QMessageBox::Critical, tr("Invalid Distributed Dimensions"),
                    tr("The product of the distributed dimensions does not equal the number of processes in the "
                       "current group.\nProduct of distributed dimensions: %1\nSize of current group (%2): %3\n")
                        .arg(fits ? QString::number(product) : tr("too large"), group ? group->name() : QString())
                        .arg(size));
        return false;
    }
    const int rank = currentProcessRank();
    if (rank < 0) {
        m_processes.clear();
        showMessage(QMessageBox::Critical, tr("No Process Selected"), tr("No process selected."));
        return false;
    }
    m_processes = ProcessSet(rank);
    return true;
}

void MDArrayActor::computeTableShape()
{
    // Starting from 1 by 1, each dimension multiplies the side it is shown on and adds a header
    // line there. Extents of 10 on the rows and of 4 and 5 on the columns give 10 rows, 20
    // columns, one left line and two top lines. An expression without dimensions stays a single
    // cell.
    m_rowCount = 1;
    m_columnCount = 1;
    m_leftHeaderLines = 0;
    m_topHeaderLines = 0;
    bool fits = true;
    for (int i = 0; i < m_definition.dimensionCount(); ++i) {
        // A dimension whose upper bound lies below its lower one counts as empty, not as a huge
        // unsigned number.
        const quint64 size = quint64(qMax<qint64>(0, m_definition.extent(i)));
        const int axis = m_definition.axes().value(i, -1);
        if (axis == 0) {
            ++m_leftHeaderLines;
            fits = fits && mdaCheckedProduct(m_rowCount, size, &m_rowCount);
        } else if (axis == 1) {
            ++m_topHeaderLines;
            fits = fits && mdaCheckedProduct(m_columnCount, size, &m_columnCount);
        }
    }
    quint64 cells = 0;
    // The flag also covers two sides that fit singly but whose product does not; they then keep
    // their real counts. Only when a side itself overflowed are both set to the maximum, because
    // the stored product has wrapped.
    m_cellCountOverflow = !fits || !mdaCheckedProduct(m_rowCount, m_columnCount, &cells);
    if (!fits) {
        m_rowCount = std::numeric_limits<quint64>::max();
        m_columnCount = std::numeric_limits<quint64>::max();
    }
}

bool MDArrayActor::checkTableSize()
{
    // The limits come from the pixels the scroll range can hold. With rows 20 pixels high,
    // 2147450879 / 20 is 107372543, which the rounding turns into 100000000 rows. A larger font or
    // strut makes the cells bigger and the limits smaller.
    const QFontMetrics metrics(m_table->font());
    const QSize strut = QApplication::globalStrut();
    const int rowHeight = qMax(qMax(metrics.height() + 6, 20), strut.height());
    const int columnWidth =
        qMax(qMax(metrics.horizontalAdvance(QStringLiteral("999999W")) + 6, 30), strut.width());
    const qint64 maxRows = mdaRoundedLimit(mdaTableExtentPixels / rowHeight);
    const qint64 maxColumns = mdaRoundedLimit(mdaTableExtentPixels / columnWidth);
    if (!m_cellCountOverflow && m_rowCount <= quint64(maxRows) && m_columnCount <= quint64(maxColumns))
        return true;
    showMessage(QMessageBox::Warning, tr("Table Too Big"),
                tr("The table is too big to view all at once. Try reducing the size of the dimensions.\n"
                   "If you have specified a filter there is no problem so long as the number of filtered rows "
                   "and columns are below the limits below.\nMax. visible rows supported: %1\n"
                   "Max. visible columns supported: %2")
                    .arg(maxRows)
                    .arg(maxColumns));
    return false;
}

void MDArrayActor::prepareTable()
{
    m_table->setLeftHeaderLines(m_leftHeaderLines);
    m_table->setTopHeaderLines(m_topHeaderLines);
    m_table->setSparse(true);
    m_table->setNumRows(qint64(m_rowCount));
    m_table->setNumCols(qint64(m_columnCount));
    m_table->setFocus(Qt::OtherFocusReason);
    // Every cell starts as missing. The casts to int hold because the callers get here only after
    // checkTableSize has passed, and its limits are far below the int range.
    m_missingCells = QRegion(0, 0, int(m_columnCount), int(m_rowCount));
    const bool columnMajor = m_definition.zColumnMajor();
    int row = 0;
    int column = 0;
    for (int i = 0; i < m_definition.dimensionCount(); ++i) {
        const int axis = m_definition.axes().value(i, -1);
        const QString name = m_definition.replacees().value(i);
        if (axis == 0) {
            const int line = columnMajor ? row : m_leftHeaderLines - 1 - row;
            m_table->setLeftHeaderLineNameAndBounds(line, name, m_definition.zMin(i), m_definition.zMax(i));
            ++row;
        } else if (axis == 1) {
            const int line = columnMajor ? column : m_topHeaderLines - 1 - column;
            m_table->setTopHeaderLineNameAndBounds(line, name, m_definition.zMin(i), m_definition.zMax(i));
            ++column;
        }
    }
    m_visibleRows.clear();
    m_visibleColumns.clear();
}

void MDArrayActor::prepareStaggeredTable()
{
    // An empty table stands in until the bounds are known. Its missing region is empty too, which
    // is why the first request has to be forced past the check for missing cells.
    m_table->setLeftHeaderLines(0);
    m_table->setTopHeaderLines(0);
    m_table->setSparse(true);
    m_table->setNumRows(0);
    m_table->setNumCols(0);
    m_table->setFocus(Qt::OtherFocusReason);
    m_missingCells = QRegion();
    m_visibleRows.clear();
    m_visibleColumns.clear();
}

// --- Fetching the cells in view ---------------------------------------------------

void MDArrayActor::updateContents()
{
    updateVisibleRegion(false);
}

void MDArrayActor::updateContentsQuiet()
{
    // A scroll during a running request is dropped here but not lost: when that request ends,
    // unregisterAction comes back and looks at the view as it is then.
    if (hasRunningActions(true) || !m_evaluated || m_processes.isEmpty())
        return;
    updateVisibleRegion(true);
}

void MDArrayActor::updateContentsDelayed()
{
    m_updateTimer.stop();
    m_updateTimer.start(mdaUpdateDelayMs);
}

void MDArrayActor::updateVisibleRegion(bool quiet)
{
    const QWidget *viewport = m_table->viewport();
    const qint64 rows = m_table->numRows();
    const qint64 columns = m_table->numCols();
    const qint64 top = qMax<qint64>(0, m_table->rowAt(0));
    const qint64 left = qMax<qint64>(0, m_table->columnAt(0));
    qint64 bottom = m_table->rowAt(viewport->height());
    qint64 right = m_table->columnAt(viewport->width());
    // A viewport taller than the rows has no row at its lower edge, so the last row is taken. In
    // an empty table this gives -1, which updateRegion recognises by casting back to a signed
    // number.
    if (bottom < 0 || bottom >= rows)
        bottom = rows - 1;
    if (right < 0 || right >= columns)
        right = columns - 1;
    updateRegion(uindex_t(top), uindex_t(left), uindex_t(bottom), uindex_t(right), quiet,
                 m_pendingDefinition != nullptr);
}

void MDArrayActor::updateRegion(uindex_t top, uindex_t left, uindex_t bottom, uindex_t right, bool quiet, bool force)
{
    // A new request replaces the ones under way, and this happens before the check whether any
    // cell is missing at all.
    cancel();
    QList<quint64> ymins;
    QList<quint64> ymaxs;
    if (!force) {
        if (qint64(bottom) < qint64(top) || qint64(right) < qint64(left))
            return;
        // Only the missing part of the view is asked for. With rows 0 to 49 present and rows 40 to
        // 69 in view, the request covers rows 50 to 69. A ragged region is widened to its bounding
        // box, so some present cells may be fetched again. The first pair of lists bounds all
        // missing cells, the second describes this window.
        const QRegion region = m_missingCells.intersected(mdaCellRect(top, left, bottom, right));
        if (region.isEmpty())
            return;
        const QRect all = m_missingCells.boundingRect();
        ymins << quint64(all.top()) << quint64(all.left());
        ymaxs << quint64(all.bottom()) << quint64(all.right());
        const QRect asked = region.boundingRect();
        top = uindex_t(asked.top());
        left = uindex_t(asked.left());
        bottom = uindex_t(asked.bottom());
        right = uindex_t(asked.right());
    }
    const QList<quint64> yorigin{top, left};
    // Both ends are inclusive, hence the 1: rows 50 to 69 have an extent of 20. In a forced
    // request on the empty table, bottom is -1 and top 0, which makes the extent 0.
    const QList<quint64> yextents{bottom - top + 1, right - left + 1};
    const ArrayExpression expression = m_editorActor->arrayExpression(false);
    // With a filter, which rows and columns remain visible depends on the answers, so a different
    // action receives them.
    Action *action = m_filter.isEmpty() ? static_cast<Action *>(new MDAPopulateTableAction(this, quiet))
                                        : static_cast<Action *>(new MDAMergedPopulateTableAction(this, quiet));
    VProcess::evaluateArrayExpression(m_processes, m_filter, expression, ymins, ymaxs, yorigin, yextents, !quiet,
                                      true, false, false, false, false, !m_filter.isEmpty(), action);
}

// --- Filling the table ---------------------------------------------------------

void MDArrayActor::fillTable(ArrayResponse *answer)
{
    if (!answer || answer->hasNoData())
        return;
    if (m_pendingDefinition) {
        // The shape that evaluate had to put off is settled here, in the same order: bounds,
        // shape, size check, table. If the table is too big, m_evaluated stays false and scrolling
        // starts no further requests.
        m_definition = *m_pendingDefinition;
        if (m_definition.hasIndependentBoundExpressions())
            m_definition.takeEvaluatedBounds(*answer);
        computeTableShape();
        if (!checkTableSize())
            return;
        prepareTable();
        m_pendingDefinition.reset();
    }
    // Painting is held back until all texts, hidden rows and column widths are set, so the table
    // is redrawn once.
    m_table->setUpdatesEnabled(false);
    m_editorActor->setColumnMajor(answer->zColumnMajor());
    placeValues(*answer);

    quint64 top = 0, left = 0, bottom = 0, right = 0;
    if (m_rowCount > 0 && m_columnCount > 0 && mdaCoveredCells(*answer, &top, &left, &bottom, &right)) {
        // The answer's box is clipped to the table. If it begins beyond the last row or column,
        // nothing is left after the clipping and no cell is marked as fetched.
        bottom = qMin(bottom, m_rowCount - 1);
        right = qMin(right, m_columnCount - 1);
        if (top <= bottom && left <= right) {
            emit newData(int(top), int(left), int(bottom), int(right));
            const QRect covered = mdaCellRect(top, left, bottom, right);
            // The whole answered window counts as fetched, including cells that got no text.
            // Otherwise an element without a value would be asked for again each time it is in
            // view.
            m_missingCells -= QRegion(covered);
            m_table->addValidRegion(QRegion(covered));
            if (!m_filter.isEmpty())
                showVisibleSets(*answer, top, left, bottom, right);
        }
    }
    m_table->adjustColumnWidth();
    m_table->setUpdatesEnabled(true);
    m_table->update();
    // From here on scrolling and process changes may fetch by themselves. After an answer that
    // brought only the bounds, this is also what lets unregisterAction request the first cells.
    m_evaluated = true;
    m_viewer->setDataComplete(true);
}

void MDArrayActor::placeValues(const ArrayResponse &answer)
{
    const bool skipEmpty = !m_filter.isEmpty();
    const qint64 rows = m_table->numRows();
    const qint64 columns = m_table->numCols();
    for (const ArrayBlock &block : answer.blocks()) {
        for (const ArrayRun &run : block.runs()) {
            // A run holds only its start and its texts, so the cell of each text follows from
            // stepping through the block. The index moves on even when a text is skipped, which
            // keeps the later ones in place.
            IndexVector index = run.start();
            if (index.isEmpty())
                continue;
            for (const QString &value : run.valueTexts()) {
                const quint64 row = index.at(0);
                const quint64 column = index.value(1, 0);
                if (!(skipEmpty && value.isEmpty()) && row < quint64(rows) && column < quint64(columns))
                    m_table->setText(row, column, value);
                // Texts left over once the block's box is used up have no cell and are dropped.
                if (!mdaStepIndex(index, block.from(), block.to(), run.columnMajor()))
                    break;
            }
        }
    }
}

void MDArrayActor::showVisibleSets(const ArrayResponse &answer, uindex_t top, uindex_t left, uindex_t bottom,
                                   uindex_t right)
{
    const QVector<ProcessSet> &visible = answer.visible();
    // The sets grow over the answers of one evaluation. The answered window is hidden first and
    // the known ranges are shown afterwards; the other way round would hide the matches again. A
    // range ends one past its last row, so 3 to 6 shows rows 3, 4 and 5.
    m_visibleRows.unite(visible.value(0));
    m_table->hideRows(qint64(top), qint64(bottom));
    for (auto range = m_visibleRows.rangesBegin(); range != m_visibleRows.rangesEnd(); ++range)
        m_table->showRows(range->first, range->second - 1);
    m_visibleColumns.unite(visible.value(1));
    m_table->hideColumns(qint64(left), qint64(right));
    for (auto range = m_visibleColumns.rangesBegin(); range != m_visibleColumns.rangesEnd(); ++range)
        m_table->showColumns(range->first, range->second - 1);
}

void MDArrayActor::unregisterAction(ActorAction *action)
{
    // Read before the base class lets go of the action. An action that was never sent, such as an
    // export whose file did not open, must not set off a fetch.
    const bool sent = action->hasExpectedProcesses();
    ActorBase::unregisterAction(action);
    MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
    MainGUI *gui = tool ? tool->mainGUI() : nullptr;
    if (sent && m_viewer && gui && gui->isSessionStarted())
        updateContentsQuiet();
}

// --- Following the processes -----------------------------------------------------

void MDArrayActor::autoUpdateToggled(bool on)
{
    KyrMainGUI *gui = KyrMainGUI::instance();
    if (!gui)
        return;
    if (on) {
        // The text is what Qt's SLOT macro yields for processChanged(); the leading 1 marks a
        // slot. The call that disconnects must pass the same text.
        gui->connectValueWatcher(this, "1processChanged()");
        connect(gui, &MainGUI::currentProcessJustPlayed, this, &MDArrayActor::currentProcessPlayed);
        connect(gui, &MainGUI::currentProcessStopped, this, &MDArrayActor::currentProcessPlayed);
        connect(gui, &MainGUI::currentProcessFinished, this, &MDArrayActor::currentProcessPlayed);
        connect(gui, &MainGUI::processesJustPlayed, this, &MDArrayActor::nonCurrentProcessPlayed);
        connect(gui, &MainGUI::processesJustStopped, this, &MDArrayActor::nonCurrentProcessPlayed);
        connect(gui, &MainGUI::processesJustFinished, this, &MDArrayActor::nonCurrentProcessPlayed);
    } else {
        gui->disconnectValueWatcher(this, "1processChanged()");
        // Each connection made above has its counterpart here, so switching on again does not
        // leave a slot connected twice.
        disconnect(gui, &MainGUI::currentProcessJustPlayed, this, &MDArrayActor::currentProcessPlayed);
        disconnect(gui, &MainGUI::currentProcessStopped, this, &MDArrayActor::currentProcessPlayed);
        disconnect(gui, &MainGUI::currentProcessFinished, this, &MDArrayActor::currentProcessPlayed);
        disconnect(gui, &MainGUI::processesJustPlayed, this, &MDArrayActor::nonCurrentProcessPlayed);
        disconnect(gui, &MainGUI::processesJustStopped, this, &MDArrayActor::nonCurrentProcessPlayed);
        disconnect(gui, &MainGUI::processesJustFinished, this, &MDArrayActor::nonCurrentProcessPlayed);
    }
}

void MDArrayActor::resetCells()
{
    // The cells are marked as missing before cancel, since an action ending there may start the
    // next fetch at once, and that fetch reads this region. If an action is still running
    // afterwards, its end triggers the fetch instead.
    m_missingCells = QRegion(0, 0, int(m_columnCount), int(m_rowCount));
    m_table->clearData();
    cancel();
    if (!hasRunningActions(true))
        updateContentsQuiet();
}

void MDArrayActor::currentProcessPlayed()
{
    if (!m_evaluated)
        return;
    m_statisticsValid = false;
    resetCells();
}

void MDArrayActor::nonCurrentProcessPlayed()
{
    // Without distributed dimensions the table shows the current process alone, so what the others
    // do cannot change it.
    if (hasDistributedDimensions())
        currentProcessPlayed();
}

void MDArrayActor::processChanged()
{
    if (!m_evaluated || hasDistributedDimensions())
        return;
    m_statisticsValid = false;
    const int rank = currentProcessRank();
    // With no current process the set becomes empty, which stops updateContentsQuiet: the table
    // stays blank and the data is reported as incomplete until a process is selected.
    m_processes = rank >= 0 ? ProcessSet(rank) : ProcessSet();
    m_viewer->setDataComplete(!m_processes.isEmpty());
    resetCells();
}

void MDArrayActor::sessionTerminating()
{
    m_viewer->close();
    m_updateTimer.stop();
    m_editorActor->sessionTerminating();
    // Deletion waits for the event loop, so the code that called this slot can still return
    // through the object.
    deleteLater();
}

// --- Whole-slice jobs -------------------------------------------------------------

bool MDArrayActor::confirmFullRetrieval(bool groupWideCheck)
{
    quint64 cells = 0;
    const bool fits = !m_cellCountOverflow && mdaCheckedProduct(m_rowCount, m_columnCount, &cells);
    if (!fits) {
        // No slice of more than 2^64 cells can be retrieved at all.
        showMessage(QMessageBox::Warning, tr("Table Too Big"),
                    tr("The array slice is too big to retrieve. Try reducing the size of the dimensions."));
        return false;
    }
    const QString retrieve =
        tr("To perform this action %1 must retrieve all the elements in the array slice.\nThis may take a long "
           "time. Do you wish to continue?")
            .arg(MorvaneTool::currentProductName());
    QString text;
    QMessageBox::Icon icon = QMessageBox::Critical;
    // The strongest reason is tested first. A slice of 500000 cells with some still missing gets
    // the mild question; once all its cells are in the table it passes without one. Above 4000000
    // cells the user is asked even if nothing is missing.
    if (cells > mdaLargeSliceCells) {
        text = tr("The array slice may be too big to perform this action.\nYou may wish to reduce the size of the "
                  "dimensions.\n")
            + retrieve;
    } else if (groupWideCheck && m_processes.size() > mdaGroupAskLimit) {
        text = tr("The process group may be too big to perform this action.\nYou may wish to reduce the size of "
                  "the group.\n")
            + retrieve;
    } else if (!m_missingCells.isEmpty() && cells > mdaMissingCellsAskLimit) {
        icon = QMessageBox::Question;
        text = retrieve;
    } else {
        return true;
    }
    return showMessage(icon, tr("Array Viewer"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

void MDArrayActor::statisticsSelected()
{
    // Statistics already shown are kept until a new evaluation or a process change clears the
    // flag, so selecting the panel again costs no request.
    if (m_statisticsValid || !confirmFullRetrieval(false))
        return;
    auto *action = new MDAStatisticsAction(this);
    VProcess::evaluateArrayExpressionStatistics(m_processes, m_filter, m_definition, action);
}

void MDArrayActor::result(StatisticsResponse *statistics)
{
    if (!statistics)
        return;
    m_statisticsPanel->setStatistics(statistics);
    m_statisticsValid = true;
}

void MDArrayActor::exportData()
{
    if (!confirmFullRetrieval(false))
        return;
    const QString filters = tr("List (*.csv);;Table (*.csv);;Hierarchical Data Format v5 (*.hdf5)");
    QString chosen;
    const QString fileName = m_saveFileFunction
        ? m_saveFileFunction(filters, &chosen)
        : FileDialog::getLocalSaveFileName(m_viewer.get(), tr("Export Data"), QString(), filters, &chosen);
    if (fileName.isEmpty())
        return;
    // The format follows the filter chosen in the dialog, not the extension typed. The list is the
    // default. HDF5 is recognised by its pattern, which is tested first, and the table by its
    // translated word.
    ExportKind kind = ExportKind::ListCsv;
    if (chosen.contains(QLatin1String("*.hdf5")))
        kind = ExportKind::Hdf5;
    else if (chosen.contains(tr("Table")))
        kind = ExportKind::TableCsv;
    exportToFile(fileName, kind);
}

void MDArrayActor::exportToFile(const QString &fileName, ExportKind kind)
{
    MDAExportFileAction *action = nullptr;
    switch (kind) {
    case ExportKind::TableCsv:
        action = new MDAExportCSVAction(this);
        break;
    case ExportKind::ListCsv:
        action = new MDAExportListAction(this, m_definition);
        break;
    case ExportKind::Hdf5:
        action = new MDAExportHDF5Action(this, m_definition);
        break;
    }
    // The file is opened before anything is requested, so a path that cannot be written costs no
    // retrieval. The action has not been sent at this point and is therefore deleted here.
    if (!action->open(fileName)) {
        showMessage(QMessageBox::Critical, tr("Export Error"),
                    tr("Could not open file for writing.\nMake sure you have write access."));
        delete action;
        return;
    }
    TimingLog::instance()->start(kind == ExportKind::Hdf5 ? QStringLiteral("mda-hdf-export")
                                                          : QStringLiteral("mda-csv-export"));
    switch (kind) {
    case ExportKind::Hdf5:
        // HDF5 needs the element type before its dataset can be made, so the type is asked for
        // first. The CSV kinds request the values directly: the table by axes and forced to row
        // order, the list sparse and without axes.
        requestElementType(action);
        break;
    case ExportKind::TableCsv:
        requestSlice(true, false, false, false, true, action);
        break;
    case ExportKind::ListCsv:
        requestSlice(false, true, false, false, false, action);
        break;
    }
}

void MDArrayActor::requestElementType(MDAExportAction *action)
{
    QString element = m_definition.expression();
    if (!m_definition.replacees().isEmpty()) {
        QStringList expanded;
        // The lower bounds are passed as both ends of the range, so each index variable takes a
        // single value and one element results. Bounds of 1 to 10 and 0 to 4 give the element (1,
        // 0).
        expandIndexVariables(expanded, QStringList{m_definition.expression()}, m_definition.replacees(),
                             m_definition.zMins(), m_definition.zMins());
        if (!expanded.isEmpty())
            element = expanded.first();
    }
    // The first process answers for all of them. Without a process the action is deleted here, so
    // a caller must not use it after this call.
    VProcess *process = m_processes.isEmpty() ? nullptr : VProcess::fromRank(m_processes.first());
    if (!process) {
        delete action;
        return;
    }
    process->getType(element, true, action->typeQueryAction());
}

void MDArrayActor::requestSlice(bool useAxes, bool sparse, bool binary, bool convertToDouble, bool forceRowMajor,
                                Action *action)
{
    // The slice is built from the evaluated definition. Without axes the dimensions are not folded
    // into rows and columns, and the empty lists in the request set no window, so it covers the
    // whole slice.
    const ArrayExpression &d = m_definition;
    const ArrayExpression slice(d.expression(), d.replacees(), d.distributedDimensionCount(), d.zMins(), d.zMaxs(),
                                useAxes ? d.axes() : QVector<int>(), d.zColumnMajor(),
                                d.zMinExpressionsIndependent(), d.zMaxExpressionsIndependent(),
                                d.zMinExpressionDependent(), d.zMaxExpressionDependent());
    VProcess::evaluateArrayExpression(m_processes, m_filter, slice, {}, {}, {}, {}, true, sparse, false, binary,
                                      convertToDouble, forceRowMajor, false, action);
}

void MDArrayActor::visualiseData()
{
    if (!confirmFullRetrieval(true))
        return;
    // The old plot is emptied when the new request starts, because the answers are added to
    // whatever the window already holds.
    if (m_visualisation)
        m_visualisation->clear();
    requestElementType(new MDAVisualiseAction(this));
}

void MDArrayActor::visualiseDataReady(ArrayResponse *answer)
{
    if (!answer)
        return;
    if (!m_visualisation) {
        m_visualisation = new MDAVisualise(m_viewer.get(), "Visualize - multi-dimensional array viewer");
        connect(m_visualisation, &MDAVisualise::launchAssistant, this, &MDArrayActor::launchAssistant);
        m_visualisation->setModal(false);
        // The window deletes itself when closed. The destroyed signal then resets m_visualisation,
        // so the next answer creates a new window instead of using a dead pointer.
        m_visualisation->setAttribute(Qt::WA_DeleteOnClose);
        if (const VSystem2 *system = VSystem2::instance())
            m_visualisation->setNeedsByteSwap(system->needsByteSwap());
        connect(m_visualisation, &QObject::destroyed, this, &MDArrayActor::vizWidgetClosed);
        m_visualisation->show();
    }
    quint64 cells = 0;
    if (m_cellCountOverflow || !mdaCheckedProduct(m_rowCount, m_columnCount, &cells) || cells > mdaMissingCellsAskLimit)
        m_visualisation->plot->showPoints();
    // Automatic updates are off while the data goes in, so that each answer leads to a single
    // redraw.
    m_visualisation->plot->setAutoUpdate(false);
    m_visualisation->addData(answer);
    m_visualisation->plot->setAutoUpdate(true);
    m_visualisation->plot->refresh();
}

void MDArrayActor::vizWidgetClosed()
{
    m_visualisation = nullptr;
}

// --- Elements -------------------------------------------------------------------

GoToElementResult::Type MDArrayActor::gotoElementLogic(const QString &text)
{
    // Spaces around the commas are part of the separator, so "3 , 4" gives the two parts 3 and 4.
    // The number of parts is checked before any of them is converted.
    const QStringList parts = text.split(QRegExp(QStringLiteral(" *, *")));
    if (parts.size() != m_definition.axes().size())
        return GoToElementResult::DimensionMismatch;
    QVector<qint64> subscripts;
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok, 10);
        if (!ok)
            return GoToElementResult::NotIntegers;
        subscripts << value;
    }
    const ArrayExpression &shown = m_viewer->arrayExpression();
    qint64 row = 0;
    qint64 column = 0;
    // A subscript outside its own dimension's bounds is out of bounds, even
    // where the cell it would combine into exists.
    for (int i = 0; i < subscripts.size() && i < shown.dimensionCount(); ++i) {
        // Suppose dimensions of 0 to 2 and 0 to 4 share the rows, the last one fastest: (0, 7)
        // would give 0 * 5 + 7 = 7, the row of (1, 2).
        if (subscripts.at(i) < shown.zMin(i) || subscripts.at(i) > shown.zMax(i))
            return GoToElementResult::OutOfBounds;
    }
    if (shown.dimensionCount() > 0) {
        const QVector<qint64> cell = shown.indexToAxisPositions(subscripts, shown.axisCount());
        row = cell.value(0, 0);
        column = cell.value(1, 0);
    }
    if (!m_viewer->isCellValid(row, column))
        return GoToElementResult::OutOfBounds;
    m_viewer->goToCell(row, column);
    return GoToElementResult::Success;
}

void MDArrayActor::gotoElement(const QString &subscript)
{
    switch (gotoElementLogic(subscript)) {
    case GoToElementResult::DimensionMismatch:
        showMessage(QMessageBox::Critical, tr("Error in syntax"), tr("Number of dimensions does not match array."));
        break;
    case GoToElementResult::NotIntegers:
        showMessage(QMessageBox::Critical, tr("Invalid Subscript"),
                    tr("The subscript must be a comma separated list of integers."));
        break;
    case GoToElementResult::OutOfBounds:
        showMessage(QMessageBox::Critical, tr("Array Index Error"),
                    tr("Index for at least one array dimension was out of bounds."));
        break;
    case GoToElementResult::Success:
        break;
    }
}

void MDArrayActor::tableContextMenuRequested(qlonglong row, qlonglong col, const QPoint &point)
{
    Q_UNUSED(row)
    Q_UNUSED(col)
    auto *menu = new QMenu(m_table);
    // popup returns at once, so the menu cannot be deleted at the end of this function and has to
    // delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(tr("&Copy"), m_table, &MDATable::copy);
    copy->setShortcut(QKeySequence());
    if (Morphable::isMultiProcess()) {
        QAction *compare = menu->addAction(tr("Compare Element Across &Processes"), this,
                                           &MDArrayActor::emitCompareElementAcrossProcesses);
        compare->setShortcut(QKeySequence());
        // The comparison takes one element, so a selection of several cells disables the entry.
        compare->setEnabled(m_table->getCurrentSelection().isSingleElement());
    }
    menu->addSeparator();
    QAction *goTo = menu->addAction(tr("&Go To Element"), m_viewer.get(), &MDArrayViewer::showGotoElementDialog);
    goTo->setShortcut(QKeySequence());
    menu->popup(point);
}

void MDArrayActor::tableDoubleClicked(qlonglong row, qlonglong col, int button, const QPoint &point)
{
    Q_UNUSED(row)
    Q_UNUSED(col)
    Q_UNUSED(point)
    if (button == Qt::LeftButton && Morphable::isMultiProcess())
        emitCompareElementAcrossProcesses();
}

void MDArrayActor::emitCompareElementAcrossProcesses()
{
    const MDATableSelection selection = m_table->getCurrentSelection();
    if (!selection.isActive())
        return;
    const ArrayExpression &shown = m_viewer->arrayExpression();
    // The top left cell of the selection stands for it. Its row and column are turned back into
    // one subscript for each dimension, the reverse of what gotoElementLogic does, and these are
    // put into the expression.
    const QVector<qint64> subscripts =
        shown.axisPositionsToIndex(QVector<qint64>{selection.topRow(), selection.leftCol()});
    const QString element = shown.expressionForIndex(subscripts);
    if (!element.isEmpty())
        emit compareAcrossProcesses(element);
}
