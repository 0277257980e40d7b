/*
 * Carries the current row of a stack view across a model reset. Just before the reset the row is
 * turned into a path of frames that holds no index or item pointer, since those do not outlive the
 * old tree. After the reset the path is followed down the new tree, and the row it ends at becomes
 * current, or none does.
 */
#include "profiler/gui/stacks/chosenstackrow.h"

#include "debugger/gui/stacks/parallelstackview.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <algorithm>

ChosenStackRow::ChosenStackRow(ParallelStackView *view) : QObject(view), m_view(view)
{
    ParallelStackViewModel *model = view->stackModel();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ChosenStackRow::record);
    connect(model, &QAbstractItemModel::modelReset, this, &ChosenStackRow::restore);
}

ChosenStackRow::~ChosenStackRow() = default;

// Expects a non-null item. Types that none of the casts recognise keep kind 0 and others false, so
// their position alone tells them apart.
ChosenStackRow::Frame ChosenStackRow::frameOf(const PSVModelItem *item)
{
    Frame frame;
    frame.position = item->position();
    if (const auto *cpu = dynamic_cast<const MultiSamplePSVModelItem *>(item))
        frame.others = cpu->isOthersNode();
    else if (const auto *gpu = dynamic_cast<const MultiSampleGpuPSVModelItem *>(item))
        frame.others = gpu->isOthersNode();
    else if (const auto *transfer = dynamic_cast<const MultiSampleGpuMemoryTransferPSVModelItem *>(item))
        frame.others = transfer->isOthersNode();
    if (const auto *orq = dynamic_cast<const BaseOrqPSVModelItem *>(item))
        frame.kind = orq->specialKind();
    else if (const auto *gpu = dynamic_cast<const GpuProfilePSVModelItem *>(item))
        frame.kind = gpu->gpuSpecial();
    return frame;
}

void ChosenStackRow::record()
{
    // Cleared before the early return, so that a reset without a current row cannot bring back the
    // row of an earlier one.
    m_path.clear();
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    m_column = current.column();
    for (QModelIndex at = current.siblingAtColumn(0); at.isValid(); at = at.parent()) {
        const PSVModelItem *item = ParallelStackViewModel::itemOf(at);
        if (!item) {
            // A path with a gap could lead to a different row, so it is dropped whole.
            m_path.clear();
            return;
        }
        m_path.push_back(frameOf(item));
    }
    // The walk went upwards: g, f, main becomes main, f, g, the order in which restore() descends.
    std::reverse(m_path.begin(), m_path.end());
}

void ChosenStackRow::restore()
{
    if (m_path.empty())
        return;
    // The path is used up here, so each recording serves one restore at most.
    const std::vector<Frame> path = std::move(m_path);
    m_path.clear();
    const QAbstractItemModel *model = m_view->model();
    QItemSelectionModel *selection = m_view->selectionModel();
    if (!model || !selection)
        return;
    // Level by level: the row of each frame among its parent's rows.
    QModelIndex found;
    for (const Frame &frame : path) {
        const QModelIndex parent = found;
        // Reset at each level, so a path that breaks off leaves no index: if main and f are found
        // but g is not, the row of f is not chosen in its place.
        found = QModelIndex();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            const PSVModelItem *item = ParallelStackViewModel::itemOf(child);
            // The first matching sibling wins when several have equal frames.
            if (item && frameOf(item) == frame) {
                found = child;
                break;
            }
        }
        if (!found.isValid())
            break;
    }
    // As the display memory restores rows: nothing announces the row again,
    // and opening the rows above it chooses none of their children.
    const QSignalBlocker blockSelection(selection);
    if (!found.isValid()) {
        selection->clear();
        return;
    }
    {
        // Holds back the view's own signals only while rows are opened; the selection stays
        // blocked until the function returns.
        const QSignalBlocker blockView(m_view);
        for (QModelIndex above = found.parent(); above.isValid(); above = above.parent())
            m_view->setExpanded(above, true);
    }
    // The new model may have fewer columns: a remembered column 7 becomes 4 when there are five.
    // The inner max keeps the upper bound at 0 for a model without columns.
    const int column = std::clamp(m_column, 0, std::max(0, model->columnCount() - 1));
    selection->setCurrentIndex(found.siblingAtColumn(column),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

#include "moc_chosenstackrow.cpp"
