#pragma once

// One job found by an attach scan: its program, size, hosts and process
// table entries, and an optional label the attach dialog shows with it.

#include <QSet>
#include <QString>

#include "common/processset.h"
#include "common/proctableentry.h"

struct AttachJob
{
    // The rank of a process-table entry that has none.
    static constexpr int unsetRank = -6;

    QString application;
    int numProcesses = 0;
    QSet<QString> hosts;
    AttachList processes;
    QString label;

    // The entries of the given ranks, in ascending rank order; an entry
    // without a rank stands at its position in the list, a rank no entry
    // has gives a default entry. A set as large as the job gives every
    // entry in order, whatever its ranks.
    AttachList entriesForRanks(const ProcessSet &ranks) const;
};
