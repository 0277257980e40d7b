/*
 * Implements the tree views of GPU kernels and GPU memory transfers on one shared base, which
 * decides what opens, which row is chosen, what position is announced and how rows are exported.
 * The derived views supply a model, a column layout and the meaning of a row, such as its weight,
 * and call finishConstruction() from their own constructors. Opening a row runs
 * setSensibleExpansion(), which recurses through the expanded signal while m_expansionDepth tells
 * nested calls from the outermost. A chosen row goes through indexChosen() to a position signal,
 * and positions from elsewhere come in through setSelectedPosition(). m_updating keeps
 * announcements back while a new tree is installed.
 */
#include "profiler/gui/stacks/orqgpuparallelstackview.h"

#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/gui/stacks/chosenstackrow.h"
#include "profiler/gui/stacks/gpustackordering.h"
#include "profiler/gui/stacks/orqgpumemorytransferparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"
#include "profiler/gui/stacks/stackcolumnfitter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalBlocker>

using GpuStackOrdering::hasSourcePosition;

namespace {

// One key serves both the connection to the notifier and the test in configChanged(), so the two
// GPU views follow the same column settings.
const QString gpuViewColumnsKey = QStringLiteral("orq parallel stack view");

// Null when either level of the configuration is absent. Callers then show both optional columns
// and do not store a change.
OrqConfig *gpuViewOrqConfig()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->orqConfig() : nullptr;
}

} // namespace

// ---- the shared design -----------------------------------------------------

OrqGpuStackViewBase::OrqGpuStackViewBase(ParallelStackViewModel *model, QWidget *parent,
                                         ProjectFilesIndex *projectFiles, OrqNomenclature *nomenclature)
    : ParallelStackView(model, parent), m_projectFiles(projectFiles), m_nomenclature(nomenclature)
{
    // The current row stays in sight wherever the keys or the program move
    // it, as in the CPU views.
    setAutoScroll(true);
}

// Called from the bodies of the derived constructors and not from the base constructor, because
// the slots connected here lead to functions the derived views override, and those are in force
// only once the base part is complete.
void OrqGpuStackViewBase::finishConstruction(const Layout &layout)
{
    m_sourceColumn = layout.sourceColumn;
    m_positionColumn = layout.positionColumn;
    // As in the CPU views: opening all below a row leaves each row it
    // opens alone.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!isOpeningSubtree())
            setSensibleExpansion(index);
    });
    connect(this, &QTreeView::collapsed, this, &OrqGpuStackViewBase::maybeSelectCollapsedIndex);
    // A new tree that holds the chosen row keeps it chosen.
    new ChosenStackRow(this);
    for (int section : layout.interactiveSections)
        header()->setSectionResizeMode(section, QHeaderView::Interactive);
    header()->setSectionResizeMode(layout.stretchSection, QHeaderView::Stretch);
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(gpuViewColumnsKey), &ConfigChanged::changed, this,
                &OrqGpuStackViewBase::configChanged);
    // Applies the stored visibility at once, as the notifier reports later changes only.
    configChanged(gpuViewColumnsKey);
    // In the transfer view column 1 is the activity, which sorts by hits, so the busiest call
    // sites start at the top.
    sortByColumn(1, Qt::DescendingOrder);
    const QFontMetrics metrics(font());
    for (int section : layout.initialWidthSections)
        header()->resizeSection(section, stackModel()->columnWidthHint(section, metrics));
    // The fitter is made last, after the starting widths are set. Until then the pointer is null,
    // which setPsvData() checks for.
    m_columnFitter = std::make_unique<StackColumnFitter>(this, layout.fitted);
}

OrqGpuStackViewBase::~OrqGpuStackViewBase() = default;

ProjectFilesIndex *OrqGpuStackViewBase::projectFiles() const
{
    return m_projectFiles.data();
}

QString OrqGpuStackViewBase::tabTitle() const
{
    return parentWidget() ? parentWidget()->windowTitle() : ParallelStackView::tabTitle();
}

void OrqGpuStackViewBase::setPsvData(PSVModelItem *model, bool allRanks)
{
    // The old value is put back instead of false, so that a call made inside another one does not
    // lift the outer call's silence. While the flag is set, indexChosen() still lets the base
    // class handle the row but announces no position.
    const bool wasUpdating = m_updating;
    m_updating = true;
    ParallelStackView::setPsvData(model, allRanks);
    m_updating = wasUpdating;
    if (m_columnFitter)
        m_columnFitter->fit();
    // The display memory gives the current row back with the old scroll
    // position, which the new tree's rows may have moved it out of.
    scrollTo(currentIndex());
}

void OrqGpuStackViewBase::keyPressEvent(QKeyEvent *event)
{
    // Keys that open a whole subtree are taken first; the rest go to the base view.
    if (!openSubtreeForKey(event))
        ParallelStackView::keyPressEvent(event);
}

void OrqGpuStackViewBase::reselectCursorColumn()
{
    // Installing the glyph painter again repaints the column with the new
    // cursor.
    setItemDelegateForColumn(1, stackModel()->columnDelegate(1));
    viewport()->update();
}

Position OrqGpuStackViewBase::positionOf(PSVModelItem *item) const
{
    return item ? item->position() : Position();
}

// Cuts the argument list off and matches the rest literally: "solve(double*, int)" searches for
// "solve", and "operator[]" becomes "operator\[\]". A name without a parenthesis is kept whole,
// since indexOf() gives -1 and left(-1) returns the entire string.
QRegExp OrqGpuStackViewBase::functionSearchPattern(const QString &function)
{
    // A frame name is text: "operator[]" or "a.b" must find what they name,
    // not what they would match as an expression. Escaping leaves "::" as it
    // is, so the index can still shorten the pattern at it.
    const QString name = function.left(function.indexOf(QLatin1Char('(')));
    return QRegExp(QRegExp::escape(name), Qt::CaseSensitive, QRegExp::RegExp);
}

// The reason marks the position as coming from a stack row. setSelectedPosition() ignores that
// reason, so an announcement that returns to this view does not move the selection again.
void OrqGpuStackViewBase::emitPosition(const Position &position)
{
    emit selectedPositionChanged(position.function, position.file.filePath(), position.line, Orq::StackViewRow);
}

void OrqGpuStackViewBase::indexChosen(const QModelIndex &index)
{
    ParallelStackView::indexChosen(index);
    PSVModelItem *item = ParallelStackViewModel::itemOf(index);
    if (!item)
        return;
    if (m_updating)
        return;
    // A row that names no line, not even through a frame above it, leaves
    // the code viewer where it was: that line is not the row's.
    if (!reportChosenPosition(item))
        emit rowWithoutSourceLineChosen();
}

// Finds the code that best stands for a row and returns false when there is none, which makes
// indexChosen() emit rowWithoutSourceLineChosen(). The order is a function definition from the
// project index, then the nearest frame with a local file, then the row's own position even though
// its file is not here.
bool OrqGpuStackViewBase::reportChosenPosition(PSVModelItem *item)
{
    const Position start = positionOf(item);

    // This applies to rows that carry a function name but no source position. The first definition
    // found wins, and when there is none the search goes on through the frames above.
    if (m_projectFiles && searchesFunctions(item) && !hasSourcePosition(start) && !start.function.isEmpty()) {
        QRegExp pattern = functionSearchPattern(start.function);
        const QList<Position> found = m_projectFiles->findFunctionDefinitions(pattern);
        if (!found.isEmpty()) {
            emitPosition(found.first());
            return true;
        }
    }

    // The nearest frame, from the row upwards, whose file is here.
    Position position = start;
    bool fileFound = false;
    // For a row in lib.c:12 without a local copy, called from main.c:88 whose file is here,
    // main.c:88 is announced. Without a project index the loop does not run and the row's own
    // position decides.
    for (PSVModelItem *at = item; at && m_projectFiles; at = at->parent()) {
        position = positionOf(at);
        if (!m_projectFiles->findLocalPath(position.file.filePath(), false, true).isEmpty()) {
            fileFound = true;
            break;
        }
    }
    if (!fileFound) {
        // No frame has a local file. The row's own file and line are still worth announcing if it
        // has them; otherwise the row has nothing to show.
        if (!hasSourcePosition(start))
            return false;
        if (!m_updating)
            emitPosition(start);
        return true;
    }
    if (stackModel() && !m_updating)
        emitPosition(position);
    return true;
}

void OrqGpuStackViewBase::setSelectedPosition(const QString &function, const QString &file, int line,
                                              Orq::PositionChangeReason reason)
{
    if (reason == Orq::StackViewRow)
        return;
    const QModelIndex index = ParallelStackViewModel::findIndex(stackModel(), Position(function, file, line, -1, 0));
    if (QItemSelectionModel *selection = selectionModel()) {
        // With the selection model silenced, the new choice does not come back as a chosen row and
        // get announced. The view is not told of the change either, so the viewport has to be
        // repainted by hand below.
        const QSignalBlocker blocker(selection);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current
                                              | QItemSelectionModel::Rows);
    }
    viewport()->update();
    // A position with no row in this tree has already cleared the old selection above, and there
    // is nothing to scroll to.
    if (!index.isValid())
        return;
    // Scrolling opens the row's closed ancestors; those openings must not
    // choose a row of their own, which would announce it and send the
    // position back where it came from.
    ++m_expansionDepth;
    scrollTo(index, PositionAtCenter);
    --m_expansionDepth;
}

void OrqGpuStackViewBase::selectRow(const QModelIndex &index)
{
    // The selection model is not silenced here, unlike in setSelectedPosition(), so this choice is
    // announced like a click on the row.
    if (QItemSelectionModel *selection = selectionModel())
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current
                                              | QItemSelectionModel::Rows);
}

// An invalid index resets the whole tree: all rows close and the top rows that opensAfterReset()
// accepts are opened. A valid index tidies the children of a row that was just opened. Either way
// expand() emits expanded, which calls this function for the opened row with m_expansionDepth
// above zero, so the nested calls open and close rows but choose none.
void OrqGpuStackViewBase::setSensibleExpansion(const QModelIndex &index)
{
    ParallelStackViewModel *model = stackModel();
    ++m_expansionDepth;
    if (!index.isValid()) {
        collapseAll();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex top = model->index(row, 0);
            if (opensAfterReset(ParallelStackViewModel::itemOf(top)))
                expand(top);
        }
    } else if (isExpanded(index) && model->depthOf(index) + 1 < maxOpenDepth) {
        // Expanding a child comes back here for it, one level down.
        const double limit = weightOf(ParallelStackViewModel::itemOf(index)) * m_expansionPolicyFactor;
        // A child opens when its weight is strictly above the limit, it has a source position and
        // it is not an others row. Were the factor 0.5, a row of weight 100 would open a child of
        // 60 and leave children of 50 and 40 closed. From maxOpenDepth on, children are left as
        // they are, which ends the recursion.
        for (int row = 0; row < model->rowCount(index); ++row) {
            const QModelIndex child = model->index(row, 0, index);
            PSVModelItem *item = ParallelStackViewModel::itemOf(child);
            // Closing comes first because expand() does nothing for a row that is already open: no
            // signal would follow, and the rows below it would keep their old state.
            collapse(child);
            if (weightOf(item) > limit && hasSourcePosition(positionOf(item)) && !isOthersRow(item))
                expand(child);
        }
    }
    --m_expansionDepth;
    // The outermost call alone goes on to choose a row, and a reset chooses none.
    if (m_expansionDepth != 0 || !index.isValid() || !isExpanded(index))
        return;

    // The heaviest of the row and its children; a child only when it
    // outweighs the row, the first of equals.
    QModelIndex best = index;
    // With a row of weight 30 and children of 20, 45 and 45, the second child is chosen; with
    // children of 30 and 10 the row itself is.
    double bestWeight = weightOf(ParallelStackViewModel::itemOf(index));
    for (int row = 0; row < model->rowCount(index); ++row) {
        const QModelIndex child = model->index(row, 0, index);
        const double weight = weightOf(ParallelStackViewModel::itemOf(child));
        if (weight > bestWeight) {
            best = child;
            bestWeight = weight;
        }
    }
    selectRow(best);
    // The opened row is centred, not the chosen child, so the context of the choice stays in view.
    scrollTo(index, PositionAtCenter);
}

// Moves the choice to a row whose closing hides the chosen one. Closings made by
// setSensibleExpansion() are skipped through the depth counter, as that function makes its own
// choice.
void OrqGpuStackViewBase::maybeSelectCollapsedIndex(const QModelIndex &index)
{
    if (m_expansionDepth > 0 || !selectionModel())
        return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Walks from the chosen row to the top. With dot chosen below solve below main, closing main
    // chooses main, while closing an unrelated branch changes nothing. The comparison is made in
    // column 0, where selectedRows() and parent indexes lie.
    for (QModelIndex at = selected.first(); at.isValid(); at = at.parent()) {
        if (at == index.siblingAtColumn(0)) {
            selectRow(index);
            return;
        }
    }
}

void OrqGpuStackViewBase::configChanged(const QString &key)
{
    if (key != gpuViewColumnsKey)
        return;
    const OrqConfig *config = gpuViewOrqConfig();
    // Without a configuration the condition is false and the column is shown.
    setColumnHidden(m_positionColumn, config && !config->isPsvPositionColumnVisible());
    setColumnHidden(m_sourceColumn, config && !config->isPsvSourceColumnVisible());
}

void OrqGpuStackViewBase::togglePositionColumn()
{
    toggleColumnVisibility(m_positionColumn);
    // The state is read after the toggle, so what is stored is the new one. Applying it again
    // through configChanged() changes nothing.
    if (OrqConfig *config = gpuViewOrqConfig())
        config->setPsvPositionColumnVisible(!isColumnHidden(m_positionColumn));
}

void OrqGpuStackViewBase::toggleSourceColumn()
{
    toggleColumnVisibility(m_sourceColumn);
    if (OrqConfig *config = gpuViewOrqConfig())
        config->setPsvSourceColumnVisible(!isColumnHidden(m_sourceColumn));
}

void OrqGpuStackViewBase::addItemActions(QMenu *menu, PSVModelItem *)
{
    if (!menu->isEmpty())
        menu->addSeparator();
    QAction *position = menu->addAction(tr("Show position column"), this, &OrqGpuStackViewBase::togglePositionColumn);
    position->setCheckable(true);
    // Setting the check mark does not trigger the action, so building the menu leaves the column
    // alone.
    position->setChecked(!isColumnHidden(m_positionColumn));
    QAction *source = menu->addAction(tr("Show source code column"), this, &OrqGpuStackViewBase::toggleSourceColumn);
    source->setCheckable(true);
    source->setChecked(!isColumnHidden(m_sourceColumn));
}

// ---- export ----------------------------------------------------------------

bool OrqGpuStackViewBase::exportsColumn(int column, bool allColumns) const
{
    // Hidden columns are exported only when all are asked for.
    return allColumns || !isColumnHidden(column);
}

// The column order here must match exportRow(), or titles and cells drift apart: depth for CSV,
// the figures from column 1 on, the name, the position, the source. For all columns of the
// transfer view in CSV that is depth, Transfer activity, Bytes (GB), Time spent (s), # calls,
// Callsite, Position, Source.
QList<QStringList> OrqGpuStackViewBase::tableRows(bool allColumns, bool csv, bool, bool marked)
{
    ParallelStackViewModel *model = stackModel();
    const auto title = [model](int column) { return model->headerData(column, Qt::Horizontal).toString(); };
    QStringList header;
    if (csv)
        header << QStringLiteral("depth");
    for (int column = 1; column < model->columnCount(); ++column) {
        if (column != m_sourceColumn && column != m_positionColumn && exportsColumn(column, allColumns))
            header << title(column);
    }
    header << title(0);
    if (exportsColumn(m_positionColumn, allColumns))
        header << title(m_positionColumn);
    if (exportsColumn(m_sourceColumn, allColumns))
        header << title(m_sourceColumn);

    QList<QStringList> rows{header};
    for (int row = 0; row < model->rowCount(); ++row)
        appendTableRows(model->index(row, 0), rows, 0, allColumns, csv, false, marked);
    return rows;
}

void OrqGpuStackViewBase::appendTableRows(const QModelIndex &index, QList<QStringList> &rows, int depth,
                                          bool allColumns, bool csv, bool, bool marked)
{
    // Preorder with a work list, so that a runaway recursion exports too.
    ParallelStackViewModel *model = stackModel();
    QVector<QPair<QModelIndex, int>> pending{{index, depth}};
    while (!pending.isEmpty()) {
        const QPair<QModelIndex, int> at = pending.takeLast();
        rows.append(exportRow(at.first, at.second, allColumns, csv, marked));
        // Children are appended last to first because takeLast() removes from the end. For a row A
        // with children B and C, B and its whole subtree come out before C. The list holds plain
        // indexes, so the model must not change during the loop.
        for (int child = model->rowCount(at.first) - 1; child >= 0; --child)
            pending.append({model->index(child, 0, at.first), at.second + 1});
    }
}

QStringList OrqGpuStackViewBase::exportRow(const QModelIndex &index, int depth, bool allColumns, bool csv,
                                           bool marked) const
{
    ParallelStackViewModel *model = stackModel();
    const auto cell = [&](int column) { return model->cellText(index.sibling(index.row(), column)); };
    QStringList row;
    if (csv)
        row << QString::number(depth);
    for (int column = 1; column < model->columnCount(); ++column) {
        if (column != m_sourceColumn && column != m_positionColumn && exportsColumn(column, allColumns))
            row << cell(column);
    }
    const QString name = marked ? model->markedCellText(index) : model->cellText(index);
    // Plain text shows the depth as a tab and two spaces per level, so depth 3 gives six spaces;
    // the indent stops growing at maxIndentedDepth. CSV leaves the name as it is, since the depth
    // has a column of its own and is not capped.
    row << (csv ? name
                : QLatin1Char('\t') + QString(2 * qMin(depth, maxIndentedDepth), QLatin1Char(' ')) + name);
    if (exportsColumn(m_positionColumn, allColumns))
        row << cell(m_positionColumn);
    if (exportsColumn(m_sourceColumn, allColumns))
        row << cell(m_sourceColumn);
    return row;
}

// ---- GPU kernels -----------------------------------------------------------

namespace {

// Null for a null item or a node of another kind; the functions below then fall back to a zero
// weight, false or the base position.
const MultiSampleGpuPSVModelItem *gpuViewKernelNode(PSVModelItem *item)
{
    return dynamic_cast<const MultiSampleGpuPSVModelItem *>(item);
}

} // namespace

OrqGpuParallelStackView::OrqGpuParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                                 ProjectFilesIndex *projectFiles, OrqNomenclature *nomenclature)
    : OrqGpuStackViewBase(new OrqGpuParallelStackViewModel(selection, projectFiles), parent, projectFiles,
                          nomenclature)
{
    // The cast is sound because the base constructor was given a model of exactly this type.
    m_model = static_cast<OrqGpuParallelStackViewModel *>(stackModel());
    m_model->setNomenclature(nomenclature);
    using M = OrqGpuParallelStackViewModel;
    // The values fill Layout by position, so they must stay in the order of its fields.
    finishConstruction({M::SourceColumn,
                        M::PositionColumn,
                        {M::BreakdownColumn, M::PositionColumn, M::NameColumn},
                        M::SourceColumn,
                        {M::PositionColumn, M::NameColumn},
                        {M::NameColumn, {M::NameColumn, M::PositionColumn}, M::BreakdownColumn, M::SourceColumn}});
}

OrqGpuParallelStackView::~OrqGpuParallelStackView() = default;

void OrqGpuParallelStackView::setRelativeSampleCursor(int window)
{
    if (!m_model)
        return;
    // The model passes the new cursor on before the column is repainted; the other way round the
    // old one would be drawn.
    m_model->setRelativeSampleCursor(window);
    reselectCursorColumn();
}

double OrqGpuParallelStackView::weightOf(PSVModelItem *item) const
{
    const MultiSampleGpuPSVModelItem *node = gpuViewKernelNode(item);
    // The total stall weight drives both which children open and which row is chosen after an
    // opening.
    return node ? node->totalStallWeight() : 0;
}

bool OrqGpuParallelStackView::isOthersRow(PSVModelItem *item) const
{
    const MultiSampleGpuPSVModelItem *node = gpuViewKernelNode(item);
    return node && node->isOthersNode();
}

Position OrqGpuParallelStackView::positionOf(PSVModelItem *item) const
{
    // An others row stands for its heaviest child.
    const MultiSampleGpuPSVModelItem *node = gpuViewKernelNode(item);
    if (node && node->isOthersNode())
        return node->mostHitChildPosition();
    return OrqGpuStackViewBase::positionOf(item);
}

bool OrqGpuParallelStackView::opensAfterReset(PSVModelItem *item) const
{
    const MultiSampleGpuPSVModelItem *node = gpuViewKernelNode(item);
    if (!node)
        return false;
    // A program row opens even without a source position; other rows need one, and an others row
    // stays closed.
    return node->isProgram() || (hasSourcePosition(node->position()) && !node->isOthersNode());
}

bool OrqGpuParallelStackView::searchesFunctions(PSVModelItem *item) const
{
    const MultiSampleGpuPSVModelItem *node = gpuViewKernelNode(item);
    // For these rows reportChosenPosition() may look the function up in the project index when the
    // row has no source position.
    return node && node->isCuda();
}

// ---- GPU memory transfers --------------------------------------------------

OrqGpuMemoryTransferParallelStackView::OrqGpuMemoryTransferParallelStackView(QWidget *parent,
                                                                             ProfilerDataSelection *selection,
                                                                             ProjectFilesIndex *projectFiles,
                                                                             OrqNomenclature *nomenclature)
    : OrqGpuStackViewBase(new OrqGpuMemoryTransferParallelStackViewModel(selection, projectFiles), parent,
                          projectFiles, nomenclature)
{
    m_model = static_cast<OrqGpuMemoryTransferParallelStackViewModel *>(stackModel());
    m_model->setNomenclature(nomenclature);
    using M = OrqGpuMemoryTransferParallelStackViewModel;
    // All columns but the source keep a width the user can drag; the source column takes the space
    // that is left.
    finishConstruction({M::SourceColumn,
                        M::PositionColumn,
                        {M::ActivityColumn, M::BytesColumn, M::TimeColumn, M::CallsColumn, M::PositionColumn,
                         M::CallsiteColumn},
                        M::SourceColumn,
                        {M::ActivityColumn, M::BytesColumn, M::TimeColumn, M::CallsColumn, M::PositionColumn,
                         M::CallsiteColumn},
                        {M::CallsiteColumn,
                         {M::CallsiteColumn, M::PositionColumn},
                         M::ActivityColumn,
                         M::SourceColumn}});
}

OrqGpuMemoryTransferParallelStackView::~OrqGpuMemoryTransferParallelStackView() = default;

void OrqGpuMemoryTransferParallelStackView::setRelativeSampleCursor(int window)
{
    if (!m_model)
        return;
    m_model->setRelativeSampleCursor(window);
    reselectCursorColumn();
}

double OrqGpuMemoryTransferParallelStackView::weightOf(PSVModelItem *item) const
{
    const auto *node = dynamic_cast<const MultiSampleGpuMemoryTransferPSVModelItem *>(item);
    // Hits also order the activity column, so the row that wins in setSensibleExpansion() agrees
    // with the initial descending sort. They become a double to be compared with a limit scaled by
    // a factor.
    return node ? double(node->hits()) : 0;
}
