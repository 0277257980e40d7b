/*
 * Merges the answers to comparison requests and hands the result to CPCActor. A CPCAction merges
 * each answer as it comes and forwards the total once the base class reports completion, while a
 * CTCAction counts down its queue of thread ids instead.
 */
#include "debugger/gui/variables/cpcaction.h"

#include "debugger/gui/variables/cpcactor.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variablesresponse.h"

namespace {

// Merges a copy of the answer into `merged`, every value held by just
// `thread`.
void mergeAsThread(VariablesResponse *merged, Command *command, const VariablesResponse &answer, int thread)
{
    // The same answer is merged twice, under display and model ids, so the threads are rewritten
    // on a copy.
    VariablesResponse copy(answer);
    for (Variable *variable : copy.values()) {
        for (Value *value : variable->allValues())
            value->setThreads(ProcessSet(thread));
    }
    merged->setTag(answer.tag());
    merged->merge(command, &copy);
}

} // namespace

CPCAction::CPCAction(CPCActor *actor, int page, bool silent)
    : ActorAction(actor, silent), m_cpcActor(actor), m_merged(std::make_unique<VariablesResponse>()), m_page(page)
{
}

CPCAction::~CPCAction() = default;

void CPCAction::handleResponse(Command *command, Response *response)
{
    auto *answer = dynamic_cast<VariablesResponse *>(response);
    if (answer) {
        m_merged->setTag(answer->tag());
        m_merged->merge(command, answer);
    }
    if (!isComplete())
        return;
    // A sample goes on to set page bounds and any other name fills a page, except the bucket
    // request, whose answer is passed to neither.
    const QString name = m_merged->command();
    if (name == QLatin1String("sample expression"))
        m_cpcActor->sampleResult(m_merged.get());
    else if (name != QLatin1String("fill cpc buckets"))
        m_cpcActor->evaluateResult(m_merged.get(), m_page);
}

CTCAction::CTCAction(CPCActor *actor)
    : ActorAction(actor, false),
      m_cpcActor(actor),
      m_byDisplayId(std::make_unique<VariablesResponse>()),
      m_byModelId(std::make_unique<VariablesResponse>())
{
}

CTCAction::~CTCAction() = default;

void CTCAction::appendThread(int displayId, int modelId)
{
    m_displayIds.append(displayId);
    m_modelIds.append(modelId);
}

void CTCAction::handleResponse(Command *command, Response *response)
{
    auto *answer = dynamic_cast<VariablesResponse *>(response);
    if (!answer || m_modelIds.isEmpty())
        return;
    // Answers carry no thread id here, so the first answer takes the first id pair appended. Both
    // queues shrink together, and an empty one means the last thread has answered.
    mergeAsThread(m_byDisplayId.get(), command, *answer, m_displayIds.takeFirst());
    mergeAsThread(m_byModelId.get(), command, *answer, m_modelIds.takeFirst());
    if (m_modelIds.isEmpty())
        m_cpcActor->evaluateResult(m_byDisplayId.get(), m_byModelId.get(), 0);
}
