/*
 * Takes the replies to requests made by the variable actors and writes them into the model. A view
 * refresh runs in a fixed order: stop the clear timer, apply the answer, end the refresh, then
 * call applied(); subclasses replace the apply and applied steps. The single-item actions keep a
 * persistent index, since rows may move or vanish before the reply arrives.
 */
#include "debugger/gui/variables/kyrvariableactions.h"

#include "debugger/gui/variables/kyrvariableactor.h"
#include "protocol/commands/command.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variablesresponse.h"
#include "protocol/replies/whatisresponse.h"

KyrViewRefreshAction::KyrViewRefreshAction(KyrVariableActor *actor) : ActorAction(actor, false), m_actor(actor)
{
}

void KyrViewRefreshAction::handleResponse(Command *command, Response *response)
{
    ActorAction::handleResponse(command, response);
    // Stopped before the answer is applied, or a late timeout would wipe the values just written.
    m_actor->clearTimer()->stop();
    auto *answer = dynamic_cast<VariablesResponse *>(response);
    VariableModel *model = m_actor->model();
    if (answer) {
        model->setDefaultLanguage(answer->language());
        apply(answer);
    }
    // Runs for a reply of another type too, so the refresh ends even when the rows were left
    // untouched.
    model->endModelRefresh();
    if (answer)
        applied();
}

void KyrViewRefreshAction::apply(VariablesResponse *answer)
{
    m_actor->model()->setChildren(answer, QModelIndex());
}

void KyrEvaluateAction::apply(VariablesResponse *answer)
{
    // Matches by tag, so the reply is tied to the expressions by the tags that were sent with
    // them.
    variableActor()->model()->updateByTag(answer, QModelIndex());
}

void RegistersAction::applied()
{
    VariableModel *model = variableActor()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const VariableItem item = model->item(index);
        // Scalar registers are complete already; a value such as "{...}" needs a further fetch for
        // its members.
        if (!item.valueText().startsWith(QLatin1Char('{')))
            continue;
        model->fetchMore(index);
        model->setOverrideTypeAndLanguage(index, item.type(), item.language());
    }
}

KyrReplaceValueAction::KyrReplaceValueAction(KyrVariableActor *actor, const QModelIndex &index, int depth)
    : ActorAction(actor, index.isValid()), m_model(actor->model()), m_index(index), m_depth(depth),
      m_rootFetch(!index.isValid())
{
}

KyrReplaceValueAction::~KyrReplaceValueAction()
{
    if (!m_ended && m_model)
        m_model->endFetchMore(m_index);
}

void KyrReplaceValueAction::handleResponse(Command *command, Response *response)
{
    ActorAction::handleResponse(command, response);
    VariableModel *model = m_model;
    if (!model || m_ended)
        return;
    // Set before the model is touched, so the destructor does not end the same fetch twice.
    m_ended = true;
    const QModelIndex index = m_index;
    if (!m_rootFetch && !index.isValid()) {
        model->endFetchMore(index);
        return;
    }
    auto *answer = dynamic_cast<VariablesResponse *>(response);
    // Read before answer is narrowed to the nested response, as values with language 0 take it
    // over below.
    const int language = answer ? answer->language() : 0;
    if (answer)
        answer = answer->childResponseAtDepth(m_depth);
    if (answer && answer->variableCount() > 0) {
        Variable *fetched = answer->variableAt(0);
        for (Value *value : fetched->allValues()) {
            if (value->language() == 0)
                value->setLanguage(language);
        }
        model->updateItem(index, fetched);
    }
    model->endFetchMore(index);
}

GetTypeAction::GetTypeAction(KyrVariableActor *actor, const QModelIndex &index)
    : ActorAction(actor, true), m_actor(actor), m_index(index)
{
}

void GetTypeAction::handleResponse(Command *command, Response *response)
{
    ActorAction::handleResponse(command, response);
    auto *whatis = dynamic_cast<WhatisResponse *>(response);
    // An empty type leaves the item's present type alone.
    if (m_index.isValid() && whatis && !whatis->type().isEmpty())
        m_actor->model()->setValueType(m_index, whatis->type());
}

StatisticsAction::StatisticsAction(KyrVariableActor *actor) : ActorAction(actor, true), m_actor(actor)
{
    // This response collects the merged result, which reaches setStatistics() through
    // completeMergedResponse.
    setMergedResponse(new VariablesResponse);
    connect(this, &Action::completeMergedResponse, this, &StatisticsAction::setStatistics);
}

void StatisticsAction::setStatistics(Command *, Response *merged)
{
    m_actor->model()->receiveStatistics(dynamic_cast<VariablesResponse *>(merged));
}
