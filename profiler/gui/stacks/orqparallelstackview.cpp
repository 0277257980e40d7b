#include "profiler/gui/stacks/orqparallelstackview.h"

#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/gui/stacks/chosenstackrow.h"
#include "profiler/gui/stacks/orqparallelstackviewexport.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "profiler/gui/stacks/stackcolumnfitter.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QVector>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace {

const QString settingsKey = QStringLiteral("orq parallel stack view");

using Model = OrqParallelStackViewModel;

MultiSamplePSVModelItem *cpuItem(PSVModelItem *item)
{
    return dynamic_cast<MultiSamplePSVModelItem *>(item);
}

quint32 kindOf(PSVModelItem *item)
{
    auto *node = dynamic_cast<BaseOrqPSVModelItem *>(item);
    return node ? node->specialKind() : quint32(OrqSpecialNone);
}

bool hasSourcePosition(PSVModelItem *item)
{
    return item && item->position().line > 0 && item->position().file.hasFileName();
}

// The node that gathers the insignificant children of its parent.
bool isInsignificantAggregate(const MultiSamplePSVModelItem *item)
{
    return item && item->isOthersNode();
}

double selfTimeOf(PSVModelItem *item, int scope)
{
    MultiSamplePSVModelItem *node = cpuItem(item);
    return node ? node->selfTime(scope) : 0;
}

double childTimeOf(PSVModelItem *item, int scope)
{
    MultiSamplePSVModelItem *node = cpuItem(item);
    return node ? node->childTime(scope) : 0;
}

double totalTimeOf(PSVModelItem *item, int scope)
{
    MultiSamplePSVModelItem *node = cpuItem(item);
    return node ? node->totalTime(scope) : 0;
}

// Thread entries and the program are opened whatever their time.
bool isAlwaysOpened(quint32 kind)
{
    switch (kind) {
    case OrqSpecialMain:
    case OrqSpecialThread:
    case OrqSpecialOmpThread:
    case OrqSpecialMpiMonitor:
    case OrqSpecialOmpMonitor:
    case OrqSpecialProgram:
        return true;
    default:
        return false;
    }
}

// A row the hottest-frame search scores: one with a source position, and
// with skipExternal not of external code.
bool isCandidate(PSVModelItem *item, bool skipExternal)
{
    if (!hasSourcePosition(item))
        return false;
    if (!skipExternal)
        return true;
    MultiSamplePSVModelItem *node = cpuItem(item);
    return !(node && node->isExternal());
}

double summedTotalOf(PSVModelItem *item, int scope)
{
    // The times are summed afresh and not kept: a search over every row
    // gives none of them a cache.
    MultiSamplePSVModelItem *node = cpuItem(item);
    return node ? node->summedTotalTime(scope) : 0;
}

double shareOf(double time, PSVModelItem *item, int scope)
{
    MultiSamplePSVModelItem *node = cpuItem(item);
    MultiSamplePSVModelRootItem *root = node ? node->root() : nullptr;
    const qint64 expected = root ? root->expectedSamples(scope) : node ? node->expectedSamples(scope) : 0;
    return expected > 0 ? 100.0 * time / double(expected) : 0;
}

} // namespace

OrqParallelStackView::OrqParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                           ProjectFilesIndex *projectFiles, OrqNomenclature *nomenclature, int scope,
                                           int functionsLayout, int coreTime)
    : ParallelStackView(new OrqParallelStackViewModel(selection, projectFiles, scope, functionsLayout, coreTime),
                        parent),
      m_projectFiles(projectFiles), m_functionsLayout(functionsLayout ? 1 : 0), m_nomenclature(nomenclature)
{
    m_model = static_cast<OrqParallelStackViewModel *>(stackModel());
    m_model->setNomenclature(nomenclature);
    // The current row stays in sight wherever the keys or the program move
    // it, as in any tree view (the base view leaves scrolling to the
    // debugger's own rules).
    setAutoScroll(true);

    // A row the user opens opens its heavy rows below it and chooses the
    // heaviest; not so each row that opening all below a row opens.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!isOpeningSubtree())
            setSensibleExpansion(index);
    });
    connect(this, &QTreeView::collapsed, this, &OrqParallelStackView::maybeSelectCollapsedIndex);
    // A new tree that holds the chosen row keeps it chosen.
    new ChosenStackRow(this);

    setUpHeader();
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(settingsKey), &ConfigChanged::changed, this,
                qOverload<const QString &>(&OrqParallelStackView::configChanged));
    configChanged(settingsKey);
    if (hasColumn(Model::GlyphColumn))
        sortByColumn(Model::GlyphColumn, Qt::DescendingOrder);
    setUpWidths();
    // The functions view's name column stretches; the stacks quote lines.
    if (!isFunctionsLayout() && hasColumn(Model::SourceColumn))
        m_columnFitter = std::make_unique<StackColumnFitter>(
            this, StackColumnFitter::Columns{Model::FunctionColumn,
                                             {Model::FunctionColumn, Model::PositionColumn, Model::LibraryColumn},
                                             Model::GlyphColumn,
                                             Model::SourceColumn});
}

OrqParallelStackView::~OrqParallelStackView()
{
    // The fitter no longer follows the view, and the model (and the
    // delegates it owns) goes with it, while the view is still whole.
    m_columnFitter.reset();
    delete m_model;
    m_model = nullptr;
}

bool OrqParallelStackView::hasColumn(int column) const
{
    return m_model && column >= 0 && column < m_model->columnCount();
}

bool OrqParallelStackView::hasFunctionEnergyLevel() const
{
    return m_model->energyMetricLevels().contains(QStringLiteral("function"), Qt::CaseSensitive);
}

bool OrqParallelStackView::hasEnergyColumns() const
{
    return isFunctionsLayout() && hasFunctionEnergyLevel() && hasColumn(Model::ChildPowerColumn);
}

int OrqParallelStackView::dataScope() const
{
    return m_model->dataScope();
}

void OrqParallelStackView::setUpHeader()
{
    QHeaderView *head = header();
    const auto mode = [this, head](int column, QHeaderView::ResizeMode resize) {
        if (hasColumn(column))
            head->setSectionResizeMode(column, resize);
    };
    mode(Model::GlyphColumn, QHeaderView::Interactive);
    for (int column : {int(Model::SelfOrTotalColumn), int(Model::ChildColumn), int(Model::RegionsColumn)})
        mode(column, QHeaderView::Fixed);
    mode(Model::LibraryColumn, QHeaderView::Interactive);
    if (!isFunctionsLayout()) {
        mode(Model::PositionColumn, QHeaderView::Interactive);
        mode(Model::SourceColumn, QHeaderView::Stretch);
        mode(Model::FunctionColumn, QHeaderView::Interactive);
    } else {
        mode(Model::FunctionColumn, QHeaderView::Stretch);
        if (hasEnergyColumns()) {
            for (int column = Model::SelfEnergyColumn; column <= Model::ChildPowerColumn; ++column)
                mode(column, QHeaderView::Interactive);
        }
    }
}

void OrqParallelStackView::setUpWidths()
{
    QHeaderView *head = header();
    const QFontMetrics metrics(font());
    const int shareWidth = metrics.horizontalAdvance(QStringLiteral("888.88%"));
    for (int column : {int(Model::SelfOrTotalColumn), int(Model::ChildColumn), int(Model::RegionsColumn)}) {
        if (hasColumn(column))
            head->resizeSection(column, shareWidth);
    }
    const auto preferred = [this, head, &metrics](int column) {
        if (hasColumn(column))
            head->resizeSection(column, m_model->columnWidthHint(column, metrics));
    };
    if (!isFunctionsLayout()) {
        preferred(Model::PositionColumn);
        preferred(Model::FunctionColumn);
    } else {
        if (hasColumn(Model::ChildColumn))
            head->swapSections(head->visualIndex(Model::SelfOrTotalColumn), head->visualIndex(Model::ChildColumn));
        if (hasEnergyColumns()) {
            for (int column = Model::SelfEnergyColumn; column <= Model::ChildPowerColumn; ++column)
                preferred(column);
        }
    }
    if (hasColumn(Model::LibraryColumn)) {
        preferred(Model::LibraryColumn);
        head->moveSection(head->visualIndex(Model::LibraryColumn), head->count() - 1);
    }
}

// ---- settings and toggles ---------------------------------------------------

void OrqParallelStackView::configChanged()
{
    configChanged(settingsKey);
}

void OrqParallelStackView::configChanged(const QString &what)
{
    if (what != settingsKey)
        return;
    KyrConfig *kyrConfig = KyrConfig::instance();
    const OrqConfig defaults;
    const OrqConfig *config = kyrConfig && kyrConfig->orqConfig() ? kyrConfig->orqConfig() : &defaults;
    const auto hide = [this](int column, bool hidden) {
        if (hasColumn(column))
            setColumnHidden(column, hidden);
    };
    if (!isFunctionsLayout()) {
        hide(Model::SelfOrTotalColumn, !config->isPsvSelfColumnVisible());
        hide(Model::ChildColumn, !config->isPsvChildColumnVisible());
        if (hasFunctionEnergyLevel()) {
            for (int column = Model::SelfEnergyColumn; column <= Model::ChildPowerColumn; ++column)
                hide(column, true);
        }
    }
    hide(Model::MpiColumn, !(config->isPsvMpiColumnVisible() && m_profileHasMpi));
    hide(Model::OverheadColumn, !(config->isPsvOmpOverheadColumnVisible() && m_profileHasOmp));
    hide(Model::RegionsColumn, !(config->isPsvRegionsTimeColumnVisible() && treeHasRegions()));
    if (!isFunctionsLayout()) {
        hide(Model::PositionColumn, !config->isPsvPositionColumnVisible());
        hide(Model::SourceColumn, !config->isPsvSourceColumnVisible());
    }
    hide(Model::LibraryColumn, !config->isPsvLibraryColumnVisible());
}

bool OrqParallelStackView::flipColumn(int column)
{
    if (!hasColumn(column))
        return false;
    setColumnHidden(column, !isColumnHidden(column));
    return !isColumnHidden(column);
}

namespace {

// Stores a column's visibility; every stack view applies it on the notice.
void storeVisibility(void (OrqConfig::*setter)(bool), bool shown)
{
    KyrConfig *config = KyrConfig::instance();
    if (config && config->orqConfig())
        (config->orqConfig()->*setter)(shown);
}

} // namespace

void OrqParallelStackView::togglePositionColumn()
{
    storeVisibility(&OrqConfig::setPsvPositionColumnVisible, flipColumn(Model::PositionColumn));
}

void OrqParallelStackView::toggleSourceColumn()
{
    storeVisibility(&OrqConfig::setPsvSourceColumnVisible, flipColumn(Model::SourceColumn));
}

void OrqParallelStackView::toggleMpiColumn()
{
    storeVisibility(&OrqConfig::setPsvMpiColumnVisible, flipColumn(Model::MpiColumn));
}

void OrqParallelStackView::toggleOmpOverheadColumn()
{
    storeVisibility(&OrqConfig::setPsvOmpOverheadColumnVisible, flipColumn(Model::OverheadColumn));
}

void OrqParallelStackView::toggleRegionsTimeColumn()
{
    storeVisibility(&OrqConfig::setPsvRegionsTimeColumnVisible, flipColumn(Model::RegionsColumn));
}

void OrqParallelStackView::toggleLibraryColumn()
{
    storeVisibility(&OrqConfig::setPsvLibraryColumnVisible, flipColumn(Model::LibraryColumn));
}

void OrqParallelStackView::toggleSelfColumn()
{
    storeVisibility(&OrqConfig::setPsvSelfColumnVisible, flipColumn(Model::SelfOrTotalColumn));
}

void OrqParallelStackView::toggleChildColumn()
{
    storeVisibility(&OrqConfig::setPsvChildColumnVisible, flipColumn(Model::ChildColumn));
}

// The energy and power columns are not stored settings.
void OrqParallelStackView::toggleSelfCpuEnergyColumn()
{
    flipColumn(Model::SelfEnergyColumn);
}

void OrqParallelStackView::toggleChildCpuEnergyColumn()
{
    flipColumn(Model::ChildEnergyColumn);
}

void OrqParallelStackView::toggleSelfCpuPowerColumn()
{
    flipColumn(Model::SelfPowerColumn);
}

void OrqParallelStackView::toggleChildCpuPowerColumn()
{
    flipColumn(Model::ChildPowerColumn);
}

bool OrqParallelStackView::treeHasRegions() const
{
    MultiSamplePSVModelItem *root = cpuItem(rootItem());
    MultiSamplePSVModelRootItem *outermost = root ? root->root() : nullptr;
    return outermost && outermost->hasRegions();
}

// ---- menus ------------------------------------------------------------------

QAction *OrqParallelStackView::addColumnAction(QMenu *menu, const QString &text, int column,
                                               void (OrqParallelStackView::*toggle)())
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(hasColumn(column) && !isColumnHidden(column));
    action->setShortcut(QKeySequence());
    connect(action, &QAction::triggered, this, toggle);
    return action;
}

void OrqParallelStackView::addItemActions(QMenu *menu, PSVModelItem *item)
{
    if (item && m_jumpEnabled && kindOf(item) == OrqSpecialOmp) {
        if (!menu->isEmpty())
            menu->addSeparator();
        QAction *jump = menu->addAction(QIcon(QStringLiteral(":/psv/openmp.png")), tr("Jump to OpenMP region details"));
        QFont bold = jump->font();
        bold.setWeight(75);
        jump->setFont(bold);
        jump->setData(QVariant::fromValue(item->position()));
        connect(jump, &QAction::triggered, this, &OrqParallelStackView::jumpToOmpRegion);
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    const bool stacks = !isFunctionsLayout();
    if (stacks) {
        addColumnAction(menu, tr("Show self time column"), Model::SelfOrTotalColumn,
                        &OrqParallelStackView::toggleSelfColumn);
        addColumnAction(menu, tr("Show child time column"), Model::ChildColumn,
                        &OrqParallelStackView::toggleChildColumn);
    }
    // A profile without that activity has nothing for the column to show.
    addColumnAction(menu, tr("Show MPI column"), Model::MpiColumn, &OrqParallelStackView::toggleMpiColumn)
        ->setEnabled(m_profileHasMpi);
    addColumnAction(menu, tr("Show OpenMP overhead column"), Model::OverheadColumn,
                    &OrqParallelStackView::toggleOmpOverheadColumn)
        ->setEnabled(m_profileHasOmp);
    if (item && (treeHasRegions() || (hasColumn(Model::RegionsColumn) && !isColumnHidden(Model::RegionsColumn))))
        addColumnAction(menu, tr("Show time in enabled region(s) column"), Model::RegionsColumn,
                        &OrqParallelStackView::toggleRegionsTimeColumn);
    if (!stacks && hasEnergyColumns()) {
        QMenu *metrics = menu->addMenu(tr("Metrics"));
        const QList<QAction *> energy{
            addColumnAction(metrics, tr("Show self CPU energy column"), Model::SelfEnergyColumn,
                            &OrqParallelStackView::toggleSelfCpuEnergyColumn),
            addColumnAction(metrics, tr("Show child CPU energy column"), Model::ChildEnergyColumn,
                            &OrqParallelStackView::toggleChildCpuEnergyColumn),
            addColumnAction(metrics, tr("Show self CPU power column"), Model::SelfPowerColumn,
                            &OrqParallelStackView::toggleSelfCpuPowerColumn),
            addColumnAction(metrics, tr("Show child CPU power column"), Model::ChildPowerColumn,
                            &OrqParallelStackView::toggleChildCpuPowerColumn)};
        for (QAction *action : energy) {
            action->setEnabled(m_cpuPowerAvailable);
            if (!m_cpuPowerAvailable)
                action->setIcon(QIcon(QStringLiteral(":/codedoc/warning.xpm")));
        }
    }
    if (stacks)
        addColumnAction(menu, tr("Show source code column"), Model::SourceColumn,
                        &OrqParallelStackView::toggleSourceColumn);
    addColumnAction(menu, tr("Show library column"), Model::LibraryColumn, &OrqParallelStackView::toggleLibraryColumn);
    if (stacks)
        addColumnAction(menu, tr("Show position column"), Model::PositionColumn,
                        &OrqParallelStackView::togglePositionColumn);
}

void OrqParallelStackView::jumpToOmpRegion()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !action->data().canConvert<Position>())
        return;
    emit requestJumpToOmpRegion(action->data().value<Position>());
}

void OrqParallelStackView::keyPressEvent(QKeyEvent *event)
{
    if (!openSubtreeForKey(event))
        ParallelStackView::keyPressEvent(event);
}

void OrqParallelStackView::mouseDoubleClickEvent(QMouseEvent *event)
{
    PSVModelItem *item = ParallelStackViewModel::itemOf(indexAt(event->pos()));
    if (m_jumpEnabled && item && item->childCount() == 0 && kindOf(item) == OrqSpecialOmp) {
        event->accept();
        emit requestJumpToOmpRegion(item->position());
        return;
    }
    ParallelStackView::mouseDoubleClickEvent(event);
}

// ---- positions --------------------------------------------------------------

QString OrqParallelStackView::tabTitle() const
{
    return parentWidget() ? parentWidget()->windowTitle() : ParallelStackView::tabTitle();
}

Position OrqParallelStackView::reportedPosition(MultiSamplePSVModelItem *item) const
{
    if (isInsignificantAggregate(item))
        return item->hottestChildPosition(dataScope());
    return item->position();
}

Position OrqParallelStackView::rowPosition(PSVModelItem *item) const
{
    MultiSamplePSVModelItem *node = cpuItem(item);
    return node ? reportedPosition(node) : item->position();
}

bool OrqParallelStackView::hasLocalFile(const Position &position) const
{
    if (!m_projectFiles || position.file.isEmpty())
        return false;
    return !m_projectFiles->findLocalPath(position.file.filePath(), false, true).isEmpty();
}

void OrqParallelStackView::indexChosen(const QModelIndex &index)
{
    PSVModelItem *chosen = ParallelStackViewModel::itemOf(index);
    if (!chosen)
        return;
    if (m_suppressSelectionReport)
        return;
    // A row that names no line, not even through a frame above it, leaves
    // the code viewer where it was: that line is not the row's.
    if (!reportChosenPosition(chosen, rowPosition(chosen)))
        emit rowWithoutSourceLineChosen();
}

bool OrqParallelStackView::reportChosenPosition(PSVModelItem *chosen, const Position &first)
{
    // The nearest frame, the row's own first, whose file is found here.
    for (PSVModelItem *item = chosen; item; item = item->parent()) {
        const Position position = item == chosen ? first : rowPosition(item);
        if (hasLocalFile(position)) {
            if (!m_suppressSelectionReport)
                emit selectedPositionChanged(position.function, position.file.filePath(), position.line,
                                             Orq::StackViewRow);
            return true;
        }
    }
    if (first.file.fileName().isEmpty() || first.line <= 0)
        return false;
    if (!m_suppressSelectionReport)
        emit selectedPositionChanged(first.function, first.file.filePath(), first.line, Orq::StackViewRow);
    return true;
}

void OrqParallelStackView::makeCurrent(const QModelIndex &index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void OrqParallelStackView::setSelectedPosition(const QString &function, const QString &file, int line,
                                               Orq::PositionChangeReason reason)
{
    // A row chosen in a stack view: every view already shows what it chose.
    if (reason == Orq::StackViewRow)
        return;
    const QModelIndex index = ParallelStackViewModel::findIndex(m_model, Position(function, file, line, -1, 0));
    {
        // Following a position reports nothing back.
        const QSignalBlocker blocker(selectionModel());
        if (index.isValid())
            makeCurrent(index);
        else
            selectionModel()->clear();
    }
    if (index.isValid()) {
        // Scrolling opens the row's closed ancestors: held as one expansion,
        // none of those openings chooses a row of its own.
        ++m_expansionDepth;
        scrollTo(index, PositionAtCenter);
        --m_expansionDepth;
    }
    viewport()->update();
}

bool OrqParallelStackView::hotScore(PSVModelItem *item, bool skipExternal, int scope, double *score) const
{
    if (!isCandidate(item, skipExternal))
        return false;
    // The row's time that no callee with a source position holds: its own,
    // its callees' without source, and the callees the tree no longer shows
    // (MPI calls, interpreter frames).
    *score = summedTotalOf(item, scope);
    for (int i = 0, count = item->childCount(); i < count; ++i) {
        PSVModelItem *child = item->child(i);
        if (isCandidate(child, skipExternal))
            *score -= summedTotalOf(child, scope);
    }
    return true;
}

namespace {

// The rows scoring best so far, and their score: a tally of one share of
// the tree's rows, added to another's. `reachable` is its thread's room for
// a row's reachable children.
struct BestRows
{
    double score = -std::numeric_limits<double>::infinity();
    std::vector<PSVModelItem *> rows;
    std::vector<PSVModelItem *> reachable;

    // A row's score: rows score only above the score they started from.
    void consider(PSVModelItem *item, double itemScore)
    {
        if (itemScore > score) {
            score = itemScore;
            rows.assign(1, item);
        } else if (itemScore == score && !rows.empty()) {
            rows.push_back(item);
        }
    }
    BestRows &operator+=(const BestRows &other)
    {
        if (other.rows.empty())
            return *this;
        if (other.score > score) {
            score = other.score;
            rows = other.rows;
        } else if (other.score == score && !rows.empty()) {
            rows.insert(rows.end(), other.rows.begin(), other.rows.end());
        }
        return *this;
    }
};

// A row of the search, with its summed time once its parent's step has
// summed it (a candidate's, which its parent subtracts).
struct SearchedRow
{
    PSVModelItem *item = nullptr;
    double total = 0;
};

} // namespace

std::vector<PSVModelItem *> OrqParallelStackView::bestScoringRows(bool skipExternal, int scope,
                                                                  double &bestScore) const
{
    // Which of the tied rows comes first is settled by row order
    // afterwards, so the rows may be scored in any order: the tree is
    // worked from the top down, its subtrees shared out over the pool's
    // threads, each scoring its rows into a tally of its own. A row's step
    // sums each callee's time once, for its own score and for the callee's,
    // which takes it along. The steps only read the tree.
    PSVModelItem *const root = m_model->getRootItem();
    BestRows found{bestScore, {}, {}};
    Restructuring::workTopDown(
        SearchedRow{root, 0}, found,
        [this, root, skipExternal, scope](SearchedRow &row, std::vector<SearchedRow> &next, BestRows &best) {
            const bool scored = row.item != root && isCandidate(row.item, skipExternal);
            double score = row.total;
            best.reachable.clear();
            m_model->appendReachableChildren(row.item, best.reachable);
            std::size_t reached = 0;
            for (int i = 0, count = row.item->childCount(); i < count; ++i) {
                PSVModelItem *child = row.item->child(i);
                const double total = isCandidate(child, skipExternal) ? summedTotalOf(child, scope) : 0;
                if (scored)
                    score -= total;
                if (reached < best.reachable.size() && best.reachable[reached] == child) {
                    next.push_back({child, total});
                    ++reached;
                }
            }
            if (scored)
                best.consider(row.item, score);
        },
        [](const SearchedRow &) {}, [](BestRows &) {});
    bestScore = found.score;
    return std::move(found.rows);
}

QModelIndex OrqParallelStackView::hottestRow(bool skipExternal, bool visibleOnly, double &bestScore) const
{
    const int scope = dataScope();
    double score = 0;
    if (!visibleOnly) {
        // Every row: the tree is walked as it stands, so that its rows are
        // not all ordered for one search, and of the rows scoring best the
        // first in row order is taken, as a walk over the rows meets it.
        return firstInRowOrder(bestScoringRows(skipExternal, scope, bestScore));
    }
    QModelIndex best;
    QVector<QModelIndex> pending;
    for (int row = m_model->rowCount() - 1; row >= 0; --row)
        pending.append(m_model->index(row, 0));
    while (!pending.empty()) {
        const QModelIndex at = pending.takeLast();
        if (hotScore(ParallelStackViewModel::itemOf(at), skipExternal, scope, &score) && score > bestScore) {
            bestScore = score;
            best = at;
        }
        if (isExpanded(at)) {
            for (int row = m_model->rowCount(at) - 1; row >= 0; --row)
                pending.append(m_model->index(row, 0, at));
        }
    }
    return best;
}

QModelIndex OrqParallelStackView::firstInRowOrder(const std::vector<PSVModelItem *> &items) const
{
    // The index of every item on the way down to the items, each parent's
    // rows read from the model once, however many of its children are
    // among them (a wide tie costs one pass over the parent's rows).
    PSVModelItem *const root = m_model->getRootItem();
    QHash<PSVModelItem *, QModelIndex> indexes;
    QSet<PSVModelItem *> listed;
    std::vector<PSVModelItem *> chain;
    const auto indexOf = [&](PSVModelItem *item) {
        chain.clear();
        for (PSVModelItem *at = item; at && at != root && !indexes.contains(at); at = at->parent())
            chain.push_back(at);
        for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
            PSVModelItem *parent = (*at)->parent();
            if (listed.contains(parent))
                continue;
            listed.insert(parent);
            QModelIndex parentIndex;
            if (parent != root) {
                const auto found = indexes.constFind(parent);
                // A parent without a row hides what lies below it.
                if (found == indexes.constEnd())
                    break;
                parentIndex = *found;
            }
            for (int row = 0, count = m_model->rowCount(parentIndex); row < count; ++row) {
                const QModelIndex child = m_model->index(row, 0, parentIndex);
                indexes.insert(ParallelStackViewModel::itemOf(child), child);
            }
        }
        return indexes.value(item);
    };
    // Rows compare by their row numbers from the top: a row comes before
    // the rows below it and after those above it.
    QModelIndex first;
    std::vector<int> firstPath;
    std::vector<int> path;
    for (PSVModelItem *item : items) {
        const QModelIndex index = indexOf(item);
        if (!index.isValid())
            continue;
        path.clear();
        for (PSVModelItem *at = item; at != root; at = at->parent())
            path.push_back(indexes.value(at).row());
        std::reverse(path.begin(), path.end());
        if (!first.isValid() || path < firstPath) {
            first = index;
            firstPath.swap(path);
        }
    }
    return first;
}

QModelIndex OrqParallelStackView::hottestRow(bool visibleOnly) const
{
    double bestScore = 0;
    const QModelIndex best = hottestRow(false, visibleOnly, bestScore);
    return best.isValid() ? best : hottestRow(true, visibleOnly, bestScore);
}

void OrqParallelStackView::selectHottestFrame()
{
    if (m_model)
        chooseHottest(hottestRow(true));
}

void OrqParallelStackView::openAtHottestFrame()
{
    if (!m_model)
        return;
    const QModelIndex best = hottestRow(false);
    QVector<QModelIndex> above;
    for (QModelIndex at = best.parent(); at.isValid(); at = at.parent())
        above.prepend(at);
    // Opened from the top as the user would open them, each row's own
    // expansion below it runs; held as one expansion, none of them chooses
    // a row. The rows opened hold no hotter one: it is the frame the
    // search of the visible rows now finds.
    ++m_expansionDepth;
    for (const QModelIndex &row : qAsConst(above))
        expand(row);
    --m_expansionDepth;
    chooseHottest(best);
}

void OrqParallelStackView::chooseHottest(const QModelIndex &best)
{
    if (!best.isValid()) {
        selectionModel()->clear();
        return;
    }
    // Chosen as a user would choose it: the code viewer follows. The row
    // may already be current and selected, put back silently by the display
    // memory when a tree replaced the one it was chosen in (a profile opened
    // again, its source lines arriving): choosing it then changes no
    // selection, so it is reported here.
    const bool alreadyChosen = best == currentIndex() && selectionModel()->isRowSelected(best.row(), best.parent());
    makeCurrent(best);
    if (alreadyChosen)
        indexChosen(best);
    scrollTo(best, PositionAtCenter);
}

// ---- expansion --------------------------------------------------------------

bool OrqParallelStackView::qualifiesForExpansion(MultiSamplePSVModelItem *item) const
{
    if (!item)
        return false;
    if (item->hasSourceBelow())
        return true;
    if (!hasSourcePosition(item) || item->isExternal() || isInsignificantAggregate(item))
        return false;
    if (item->childCount() == 1) {
        MultiSamplePSVModelItem *only = item->multiChild(0);
        if (only && only->isExternal())
            return false;
    }
    return true;
}

void OrqParallelStackView::expandTopLevel()
{
    collapseAll();
    // The rows opened below are laid out once, when the view next needs
    // them, rather than at each opening: laying out measures the header.
    scheduleDelayedItemsLayout();
    const int rows = m_model->rowCount();
    bool expandedAny = false;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (qualifiesForExpansion(cpuItem(ParallelStackViewModel::itemOf(index)))) {
            expand(index);
            expandedAny = true;
        }
    }
    if (!expandedAny) {
        for (int row = 0; row < rows; ++row)
            expand(m_model->index(row, 0));
    }
}

void OrqParallelStackView::expandChildren(const QModelIndex &index)
{
    const int scope = dataScope();
    const double threshold = childTimeOf(ParallelStackViewModel::itemOf(index), scope) * m_expansionFactor;
    // Each opened child runs this again below it (through expanded()), so a
    // chain of heavy frames stops at the depth the base view opens to.
    const bool deepEnough = m_model->depthOf(index) + 1 >= maxOpenDepth;
    const int rows = m_model->rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_model->index(row, 0, index);
        collapse(child);
        PSVModelItem *item = ParallelStackViewModel::itemOf(child);
        const quint32 kind = kindOf(item);
        if (kind == OrqSpecialMpiThread || deepEnough)
            continue;
        if ((totalTimeOf(item, scope) > threshold && qualifiesForExpansion(cpuItem(item))) || isAlwaysOpened(kind))
            expand(child);
    }
}

void OrqParallelStackView::selectHeaviestChild(const QModelIndex &index)
{
    const int scope = dataScope();
    QModelIndex best = index;
    double bestTime = selfTimeOf(ParallelStackViewModel::itemOf(index), scope);
    const int rows = m_model->rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_model->index(row, 0, index);
        const double time = totalTimeOf(ParallelStackViewModel::itemOf(child), scope);
        if (time > bestTime) {
            bestTime = time;
            best = child;
        }
    }
    makeCurrent(best);
    scrollTo(index, PositionAtCenter);
}

void OrqParallelStackView::setSensibleExpansion(const QModelIndex &index)
{
    ++m_expansionDepth;
    if (!index.isValid())
        expandTopLevel();
    else if (isExpanded(index))
        expandChildren(index);
    --m_expansionDepth;
    if (m_expansionDepth == 0 && index.isValid() && isExpanded(index))
        selectHeaviestChild(index);
}

void OrqParallelStackView::maybeSelectCollapsedIndex(const QModelIndex &index)
{
    if (m_expansionDepth > 0 || !index.isValid())
        return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const QModelIndex collapsed = index.sibling(index.row(), 0);
    for (QModelIndex at = selected.first(); at.isValid(); at = at.parent()) {
        if (at == collapsed) {
            makeCurrent(collapsed);
            return;
        }
    }
}

// ---- trees and forwarding ---------------------------------------------------

void OrqParallelStackView::setPsvData(PSVModelItem *model, bool allRanks)
{
    KyrConfig *config = KyrConfig::instance();
    const bool regionsSetting = config && config->orqConfig() && config->orqConfig()->isPsvRegionsTimeColumnVisible();
    MultiSamplePSVModelItem *root = cpuItem(model);
    MultiSamplePSVModelRootItem *outermost = root ? root->root() : nullptr;
    if (hasColumn(Model::RegionsColumn))
        setColumnHidden(Model::RegionsColumn, !(outermost && outermost->hasRegions() && regionsSetting));
    m_suppressSelectionReport = true;
    ParallelStackView::setPsvData(model, allRanks);
    m_suppressSelectionReport = false;
    if (m_columnFitter)
        m_columnFitter->fit();
    // The display memory gives the current row back with the old scroll
    // position, which the new tree's rows may have moved it out of.
    scrollTo(currentIndex());
}

void OrqParallelStackView::setRelativeSampleCursor(int sampleIndex)
{
    m_model->setRelativeSampleCursor(sampleIndex);
    if (QAbstractItemDelegate *delegate = m_model->columnDelegate(Model::GlyphColumn))
        setItemDelegateForColumn(Model::GlyphColumn, delegate);
    viewport()->update();
}

void OrqParallelStackView::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    m_model->setRegionsFocusedTimeGlyphModeEnabled(enabled);
    if (QAbstractItemDelegate *delegate = m_model->columnDelegate(Model::GlyphColumn))
        setItemDelegateForColumn(Model::GlyphColumn, delegate);
    viewport()->update();
}

void OrqParallelStackView::setDataScope(int scope)
{
    // Every rebuild announces the scope before the new tree; rebuilding the
    // columns for the scope they already have would reset the view twice.
    if (scope == m_model->dataScope())
        return;
    m_model->setDataScope(scope);
}

void OrqParallelStackView::showMpiColumn(bool show)
{
    m_profileHasMpi = show;
    configChanged();
}

void OrqParallelStackView::showOmpOverheadColumn(bool hasOmp)
{
    m_profileHasOmp = hasOmp;
    configChanged();
}

void OrqParallelStackView::setCpuPowerAvailable(bool hasCpuPower)
{
    if (!hasEnergyColumns())
        return;
    for (int column = Model::SelfEnergyColumn; column <= Model::ChildPowerColumn; ++column)
        setColumnHidden(column, !hasCpuPower);
    m_cpuPowerAvailable = hasCpuPower;
}

double OrqParallelStackView::totalShare(PSVModelItem *item) const
{
    return shareOf(totalTimeOf(item, dataScope()), item, dataScope());
}

double OrqParallelStackView::selfShare(PSVModelItem *item) const
{
    return shareOf(selfTimeOf(item, dataScope()), item, dataScope());
}

// ---- export -----------------------------------------------------------------

QList<int> OrqParallelStackView::exportColumns(bool allColumns) const
{
    QList<int> columns;
    const bool stacks = !isFunctionsLayout();
    for (int column = 1; column < m_model->columnCount(); ++column) {
        if (stacks && (column == Model::SourceColumn || column == Model::PositionColumn))
            continue;
        if (allColumns || !isColumnHidden(column))
            columns << column;
    }
    return columns;
}

QList<QStringList> OrqParallelStackView::tableRows(bool allColumns, bool csv, bool customColumn, bool marked)
{
    Q_UNUSED(customColumn);
    Q_UNUSED(marked);
    const auto title = [this](int column) {
        return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    QStringList head;
    if (csv)
        head << QStringLiteral("depth");
    for (int column : exportColumns(allColumns)) {
        const QString text = title(column);
        head << (text == QLatin1String("Self time") ? QStringLiteral("Self") : text);
    }
    head << title(Model::FunctionColumn);
    if (!isFunctionsLayout()) {
        for (int column : {int(Model::PositionColumn), int(Model::SourceColumn)}) {
            if (hasColumn(column) && (allColumns || !isColumnHidden(column)))
                head << title(column);
        }
    }
    QList<QStringList> rows{head};
    for (int row = 0; row < m_model->rowCount(); ++row)
        appendTableRows(m_model->index(row, 0), rows, 0, allColumns, csv, customColumn, marked);
    return rows;
}

void OrqParallelStackView::appendTableRows(const QModelIndex &index, QList<QStringList> &rows, int depth,
                                           bool allColumns, bool csv, bool, bool)
{
    // Preorder with a work list: a row, then the rows below it.
    QVector<QPair<QModelIndex, int>> pending{{index, depth}};
    while (!pending.isEmpty()) {
        const QPair<QModelIndex, int> at = pending.takeLast();
        rows.append(exportRow(at.first, at.second, allColumns, csv));
        for (int child = m_model->rowCount(at.first) - 1; child >= 0; --child)
            pending.append({m_model->index(child, 0, at.first), at.second + 1});
    }
}

QStringList OrqParallelStackView::exportRow(const QModelIndex &index, int depth, bool allColumns, bool csv) const
{
    QStringList row;
    if (csv)
        row << QString::number(depth);
    const auto cell = [this, &index](int column) { return m_model->cellText(index.sibling(index.row(), column)); };
    for (int column : exportColumns(allColumns))
        row << cell(column);
    const QString name = cell(Model::FunctionColumn);
    // The indent of a runaway recursion stops growing, as in the base view.
    row << (csv ? name
                : QLatin1Char('\t') + QString(2 * qMin(depth, maxIndentedDepth), QLatin1Char(' ')) + name);
    if (!isFunctionsLayout()) {
        for (int column : {int(Model::PositionColumn), int(Model::SourceColumn)}) {
            if (hasColumn(column) && (allColumns || !isColumnHidden(column)))
                row << cell(column);
        }
    }
    return row;
}

void OrqParallelStackView::writeFrameExtras(const QModelIndex &index, QXmlStreamWriter &writer, bool allColumns)
{
    if (!hasEnergyColumns())
        return;
    for (int column = Model::SelfEnergyColumn; column <= Model::ChildPowerColumn; ++column) {
        if (!allColumns && isColumnHidden(column))
            continue;
        writeEnergyMetricElement(m_model->data(index.sibling(index.row(), column), Qt::DisplayRole), writer);
    }
}
