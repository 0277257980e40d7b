#include "debugger/gui/memory/addmemorystats.h"

#include "debugger/gui/memory/memorystatistics.h"
#include "protocol/replies/memorystatisticsresponse.h"

#include <typeinfo>

namespace {

// The answer as a statistics reply, or null. The replies of a refresh are
// all of the one class, known by their exact type without the search of a
// cast; any other class (one derived from it, say) is cast.
MemoryStatisticsResponse *asStatistics(Response *response)
{
    if (typeid(*response) == typeid(MemoryStatisticsResponse))
        return static_cast<MemoryStatisticsResponse *>(response);
    return dynamic_cast<MemoryStatisticsResponse *>(response);
}

} // namespace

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
    if (MemoryStatisticsResponse *statistics = asStatistics(response))
        m_merged->mergeStatistics(*statistics);
    if (m_shown || !isComplete())
        return;
    m_shown = true;
    if (m_view)
        m_view->showStatistics(*m_merged);
}
