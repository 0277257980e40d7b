#pragma once

// The requests of the array viewer that fill its table and gather its
// statistics. Each is an ActorAction of the viewer's actor (MDArrayActor):
// the system model feeds it every process's answer and deletes it once every
// expected process has answered.
//
// - MDAPopulateTableAction hands each answer to the table at once;
// - MDAMergedPopulateTableAction (used with a filter) merges the answers
//   and hands the merged one over once, when the last has arrived;
// - MDAStatisticsAction merges the statistics and hands them over once;
// - MDAVisualiseAction, once its type query has found a basic type, asks
//   for the slice as doubles and hands each answer to the 3-D view.

#include "debugger/gui/arrays/mdaexportaction.h"
#include "gui/actoraction.h"
#include "protocol/replies/arrayresponse.h"
#include "protocol/replies/statisticsresponse.h"

#include <QExplicitlySharedDataPointer>

class MDArrayActor;

class MDAPopulateTableAction : public ActorAction
{
    Q_OBJECT

public:
    MDAPopulateTableAction(MDArrayActor *actor, bool silent);
    ~MDAPopulateTableAction() override;

    void handleResponse(Command *command, Response *response) override;

private:
    Q_DISABLE_COPY(MDAPopulateTableAction)

    MDArrayActor *m_arrayActor = nullptr;
};

class MDAMergedPopulateTableAction : public ActorAction
{
    Q_OBJECT

public:
    MDAMergedPopulateTableAction(MDArrayActor *actor, bool silent);
    ~MDAMergedPopulateTableAction() override;

    void handleResponse(Command *command, Response *response) override;
    ArrayResponse *merged() const { return m_merged.data(); }

private:
    Q_DISABLE_COPY(MDAMergedPopulateTableAction)

    MDArrayActor *m_arrayActor = nullptr;
    QExplicitlySharedDataPointer<ArrayResponse> m_merged{new ArrayResponse};
};

class MDAStatisticsAction : public ActorAction
{
    Q_OBJECT

public:
    explicit MDAStatisticsAction(MDArrayActor *actor);
    ~MDAStatisticsAction() override;

    void handleResponse(Command *command, Response *response) override;
    StatisticsResponse *merged() const { return m_merged.data(); }

private:
    Q_DISABLE_COPY(MDAStatisticsAction)

    MDArrayActor *m_arrayActor = nullptr;
    QExplicitlySharedDataPointer<StatisticsResponse> m_merged{new StatisticsResponse};
};

class MDAVisualiseAction : public MDAExportAction
{
    Q_OBJECT

public:
    explicit MDAVisualiseAction(MDArrayActor *actor);
    ~MDAVisualiseAction() override;

    void handleResponse(Command *command, Response *response) override;
    // Refuses (with a message) a type that is not a basic one or that is
    // complex; otherwise asks for the slice.
    bool setType(const QString &typeName) override;

private:
    Q_DISABLE_COPY(MDAVisualiseAction)

    MDArrayActor *m_arrayActor = nullptr;
};
