// The memory-leak report of unattended runs: the memory still allocated
// by the live processes, asked of the backend once the program is about to
// end or has crashed, written to the offline logs as one leak event.

#include "debugger/gui/kyrmaingui.h"

#include "config/kyrconfig.h"
#include "debugger/gui/memory/memoryusagedialog.h"
#include "debugger/model/action.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/memorytype.h"
#include "protocol/replies/memoryusageresponse.h"

#include <algorithm>

namespace {

struct LeakLimits
{
    int topRanks = 8;
    int topLocations = 8;
    int topCallPaths = 8;
};

LeakLimits leakLimits()
{
    LeakLimits limits;
    if (KyrConfig *config = KyrConfig::instance()) {
        limits.topRanks = config->leakReportTopRanks();
        limits.topLocations = config->leakReportTopLocations();
        limits.topCallPaths = config->leakReportTopCallPaths();
    }
    return limits;
}

RankAllocation leakRecordOf(const MemoryUsageRow &row)
{
    RankAllocation record;
    record.rank = row.rank;
    record.totalsSize = row.totalSize;
    record.totalsCount = row.totalCount;
    record.othersSize = row.otherSize;
    record.othersCount = row.otherCount;
    for (const MemoryUsageResponse::UsageItem &item : row.usageItems) {
        FunctionAllocation location;
        location.size = item.size;
        location.count = item.count;
        location.function = item.key;
        for (const MemoryUsageResponse::BacktraceItem &trace : item.backtraces)
            location.callPaths.append({trace.size, trace.count, trace.frames});
        record.functions.append(location);
    }
    return record;
}

} // namespace

bool KyrMainGUI::leakRecordLessThan(const RankAllocation &a, const RankAllocation &b)
{
    if (a.totalsSize != b.totalsSize)
        return a.totalsSize > b.totalsSize;
    return a.rank < b.rank;
}

QString KyrMainGUI::memoryUsageTable(const MemoryUsageResponse &usage)
{
    return MemoryUsageDialog::usageTable(usage);
}

void KyrMainGUI::logLeaks()
{
    // The request leaves the reply dispatch that decided on it first.
    QMetaObject::invokeMethod(this, &KyrMainGUI::requestCurrentMemoryLeakage, Qt::QueuedConnection);
}

void KyrMainGUI::requestCurrentMemoryLeakage()
{
    const LeakLimits limits = leakLimits();
    const ProcessSet processes = VProcess::allProcesses().subtracted(VProcess::finishedProcesses());
    VMaster *master = processes.isEmpty() ? nullptr : VMaster::fromRank(processes.first());
    if (!master) {
        OfflineSupport::instance()->setAutoPlay(true);
        return;
    }
    // The process model deletes the action once it completes.
    auto *action = new Action();
    auto *merged = new MemoryUsageResponse();
    merged->setLimit(limits.topRanks);
    action->setMergedResponse(merged);
    connect(action, &Action::completeMergedResponse, this, &KyrMainGUI::receiveCurrentMemoryLeakage,
            Qt::DirectConnection);
    KyrConfig *config = KyrConfig::instance();
    const QStringList allocators = config ? config->customAllocators() : QStringList();
    master->getMemoryUsage(MemoryType(MemoryType::Host, 0), ProcessRankSet(processes), limits.topRanks, allocators,
                           action, true, limits.topLocations, limits.topCallPaths);
}

void KyrMainGUI::receiveCurrentMemoryLeakage(Command *command, Response *merged)
{
    Q_UNUSED(command)
    auto *usage = dynamic_cast<MemoryUsageResponse *>(merged);
    if (usage && !usage->items().isEmpty()) {
        QVector<RankAllocation> records;
        for (const MemoryUsageRow &row : usage->items())
            records.append(leakRecordOf(row));
        std::stable_sort(records.begin(), records.end(), &KyrMainGUI::leakRecordLessThan);
        const LeakLimits limits = leakLimits();
        VSystem2 *system = VSystem2::instance();
        // The usage window's own table, from a window that is never shown.
        MemoryUsageDialog usageDialog;
        usageDialog.memoryUsageResult(usage);
        const LogLeaks event(records, system ? system->expectedProcessCount() : 0, usageDialog.plainTextUsageTable(),
                             limits.topRanks, limits.topLocations, limits.topCallPaths);
        OfflineSupport::log(&event);
    }
    // An exit breakpoint held the unattended run back until now.
    OfflineSupport::instance()->setAutoPlay(true);
}
