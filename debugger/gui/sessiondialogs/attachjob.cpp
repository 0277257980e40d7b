#include "debugger/gui/sessiondialogs/attachjob.h"

#include <QHash>

AttachList AttachJob::entriesForRanks(const ProcessSet &ranks) const
{
    if (processes.size() == ranks.size())
        return processes;
    // Rank to position in the list; a later entry of the same rank wins.
    QHash<int, int> byRank;
    byRank.reserve(processes.size());
    for (int i = 0; i < processes.size(); ++i) {
        const int rank = processes.at(i).index();
        byRank.insert(rank == unsetRank ? i : rank, i);
    }
    AttachList result;
    result.reserve(ranks.size());
    for (const int rank : ranks) {
        const auto found = byRank.constFind(rank);
        result.append(found == byRank.constEnd() ? ProcTableEntry() : processes.at(found.value()));
    }
    return result;
}
