#include "debugger/gui/arrays/mdaactions.h"

#include "debugger/gui/arrays/mdarrayactor.h"

#include <QtDebug>

MDAPopulateTableAction::MDAPopulateTableAction(MDArrayActor *actor, bool silent)
    : ActorAction(actor, silent), m_arrayActor(actor)
{
}

MDAPopulateTableAction::~MDAPopulateTableAction() = default;

void MDAPopulateTableAction::handleResponse(Command *command, Response *response)
{
    Q_UNUSED(command)
    if (auto *answer = dynamic_cast<ArrayResponse *>(response))
        m_arrayActor->fillTable(answer);
}

MDAMergedPopulateTableAction::MDAMergedPopulateTableAction(MDArrayActor *actor, bool silent)
    : ActorAction(actor, silent), m_arrayActor(actor)
{
}

MDAMergedPopulateTableAction::~MDAMergedPopulateTableAction() = default;

void MDAMergedPopulateTableAction::handleResponse(Command *command, Response *response)
{
    auto *answer = dynamic_cast<ArrayResponse *>(response);
    if (answer) {
        if (!m_merged->merge(command, answer))
            qWarning("Array answer of rank set %s could not be merged", qPrintable(answer->processes().toString()));
        m_merged->setTag(answer->tag());
    }
    if (isComplete())
        m_arrayActor->fillTable(m_merged.data());
}

MDAStatisticsAction::MDAStatisticsAction(MDArrayActor *actor) : ActorAction(actor, false), m_arrayActor(actor) {}

MDAStatisticsAction::~MDAStatisticsAction() = default;

void MDAStatisticsAction::handleResponse(Command *command, Response *response)
{
    auto *answer = dynamic_cast<StatisticsResponse *>(response);
    if (answer) {
        m_merged->merge(command, answer);
        m_merged->setTag(answer->tag());
    }
    if (isComplete())
        m_arrayActor->result(m_merged.data());
}
