#pragma once

// The answers of a variable view's requests, written back into its model:
// the four view refreshes, one item's value and children
// (KyrReplaceValueAction), one item's type (GetTypeAction) and the
// sparkline statistics of the top-level items (StatisticsAction).

#include "gui/actoraction.h"

#include <QPersistentModelIndex>
#include <QPointer>

class KyrVariableActor;
class VariableModel;
class VariablesResponse;

// The shared answer handling of the four refreshes.
class KyrViewRefreshAction : public ActorAction
{
    Q_OBJECT

public:
    explicit KyrViewRefreshAction(KyrVariableActor *actor);
    void handleResponse(Command *command, Response *response) override;

protected:
    KyrVariableActor *variableActor() const { return m_actor; }
    // Puts the answer into the model (before the refresh ends).
    virtual void apply(VariablesResponse *answer);
    // After the refresh ended.
    virtual void applied() {}

private:
    KyrVariableActor *m_actor = nullptr;
};

class KyrLocalsAction : public KyrViewRefreshAction
{
    Q_OBJECT

public:
    using KyrViewRefreshAction::KyrViewRefreshAction;
};

class KyrCurrentLineAction : public KyrViewRefreshAction
{
    Q_OBJECT

public:
    using KyrViewRefreshAction::KyrViewRefreshAction;
};

class KyrEvaluateAction : public KyrViewRefreshAction
{
    Q_OBJECT

public:
    using KyrViewRefreshAction::KyrViewRefreshAction;

protected:
    void apply(VariablesResponse *answer) override;
};

class RegistersAction : public KyrViewRefreshAction
{
    Q_OBJECT

public:
    using KyrViewRefreshAction::KyrViewRefreshAction;

protected:
    // Aggregate registers ("{...}") are fetched again with their own type
    // and language.
    void applied() override;
};

class KyrReplaceValueAction : public ActorAction
{
    Q_OBJECT

public:
    KyrReplaceValueAction(KyrVariableActor *actor, const QModelIndex &index, int depth);
    // A fetch cancelled before its answer still ends, so that the model's
    // count of outstanding fetches (which holds back the end of a refresh)
    // goes down.
    ~KyrReplaceValueAction() override;
    void handleResponse(Command *command, Response *response) override;

private:
    QPointer<VariableModel> m_model;
    QPersistentModelIndex m_index;
    int m_depth = 0;
    bool m_rootFetch = false;
    bool m_ended = false;
};

class GetTypeAction : public ActorAction
{
    Q_OBJECT

public:
    GetTypeAction(KyrVariableActor *actor, const QModelIndex &index);
    void handleResponse(Command *command, Response *response) override;

private:
    KyrVariableActor *m_actor = nullptr;
    QPersistentModelIndex m_index;
};

class StatisticsAction : public ActorAction
{
    Q_OBJECT

public:
    explicit StatisticsAction(KyrVariableActor *actor);

public slots:
    void setStatistics(Command *command, Response *merged);

private:
    KyrVariableActor *m_actor = nullptr;
};
