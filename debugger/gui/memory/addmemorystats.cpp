#include "debugger/gui/memory/addmemorystats.h"

#include "debugger/gui/memory/memorystatistics.h"
#include "protocol/replies/memorystatisticsresponse.h"

AddMemoryStats::AddMemoryStats(int limit, MemoryStatistics *view)
    : m_view(view), m_merged(std::make_unique<MemoryStatisticsResponse>())
{
    m_merged->setLimit(limit);
}

AddMemoryStats::~AddMemoryStats() = default;

MemoryStatistics *AddMemoryStats::view() const
{
    return m_view.data();
}

void AddMemoryStats::handleResponse(Command *, Response *response)
{
    // Answers of another kind (an exception, a cancelled process's empty
    // reply) count as answered but add nothing.
    if (auto *statistics = dynamic_cast<MemoryStatisticsResponse *>(response))
        m_merged->mergeStatistics(*statistics);
    if (m_shown || !isComplete())
        return;
    m_shown = true;
    if (m_view)
        m_view->showStatistics(*m_merged);
}
