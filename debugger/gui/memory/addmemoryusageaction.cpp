/*
 * Merges each answer into one owned reply and, once the request is complete, passes that reply to
 * the view a single time.
 */
#include "debugger/gui/memory/addmemoryusageaction.h"

#include "debugger/gui/memory/memoryusagedialog.h"
#include "debugger/gui/memory/progressdialog.h"
#include "protocol/replies/memoryusageresponse.h"

AddMemoryUsageAction::AddMemoryUsageAction(int limit, MemoryUsageDialog *view, ProgressDialog *progress)
    : ActorAction(view, false)
    , m_view(view)
    , m_merged(std::make_unique<MemoryUsageResponse>())
    , m_progress(progress)
{
    m_merged->setLimit(limit);
}

// The merged reply goes before the actor side lets go of the action.
AddMemoryUsageAction::~AddMemoryUsageAction()
{
    m_merged.reset();
}

void AddMemoryUsageAction::handleResponse(Command *, Response *response)
{
    // A null answer adds nothing, yet the completion check below still runs for it.
    if (response)
        m_merged->merge(nullptr, response);
    if (!isComplete() || m_delivered)
        return;
    m_delivered = true;
    // The view borrows the reply, which is destroyed with this action.
    if (m_view)
        m_view->memoryUsageResult(m_merged.get());
}

#include "moc_addmemoryusageaction.cpp"
