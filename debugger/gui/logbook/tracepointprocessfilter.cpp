/*
 * Keeps the set of ranks in focus and passes a source row when its processes share a rank with
 * that set. Both the focus-mode hook and the slot end in followFocus(), which builds a fresh
 * candidate set and refilters only if it differs from the kept one.
 */
#include "debugger/gui/logbook/tracepointprocessfilter.h"

#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"

TracepointProcessFilter::TracepointProcessFilter(QObject *parent, TracepointLogModel *source)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(source);
}

TracepointProcessFilter::~TracepointProcessFilter() = default;

void TracepointProcessFilter::morphFocusMode(int)
{
    followFocus();
}

void TracepointProcessFilter::updateProcessFilter()
{
    ++m_updateCount;
    followFocus();
}

void TracepointProcessFilter::followFocus()
{
    const VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    ProcessSet candidate;
    if (Morphable::focusMode() == Morphable::GroupFocus) {
        candidate = group->processes();
    } else {
        const int rank = group->currentProcessRank();
        if (rank >= 0)
            candidate.add(rank);
    }
    if (candidate == m_focusSet)
        return;
    // Both members must be in place before invalidateFilter(), which leads back into
    // filterAcceptsRow() for the source rows.
    m_focusSet = candidate;
    m_showAll = candidate == VProcess::allProcesses();
    invalidateFilter();
}

bool TracepointProcessFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_showAll || !m_source)
        return true;
    return m_focusSet.intersects(m_source->rowProcesses(sourceRow));
}
