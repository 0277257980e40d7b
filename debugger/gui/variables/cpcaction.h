#pragma once

// The requests of a comparison. A CPCAction collects the answers of one
// request across processes (a whole-group evaluation, a sample or one
// page) into its own merged answer and hands it to the comparison actor
// once every process has answered. A CTCAction collects the per-thread
// answers of a cross-thread comparison, renumbering each answer's values
// by the thread it was asked for, once by display id and once by model id.

#include "gui/actoraction.h"

#include <QList>
#include <QString>

#include <memory>

class CPCActor;
class VariablesResponse;

class CPCAction : public ActorAction
{
    Q_OBJECT

public:
    // Page -1 is the sample of a large group.
    CPCAction(CPCActor *actor, int page, bool silent);
    ~CPCAction() override;

    int page() const { return m_page; }
    void handleResponse(Command *command, Response *response) override;

private:
    CPCActor *m_cpcActor = nullptr;
    std::unique_ptr<VariablesResponse> m_merged;
    int m_page = 0;
};

class CTCAction : public ActorAction
{
    Q_OBJECT

public:
    explicit CTCAction(CPCActor *actor);
    ~CTCAction() override;

    // The next thread asked, in request order.
    void appendThread(int displayId, int modelId);
    void handleResponse(Command *command, Response *response) override;

private:
    CPCActor *m_cpcActor = nullptr;
    std::unique_ptr<VariablesResponse> m_byDisplayId;
    std::unique_ptr<VariablesResponse> m_byModelId;
    QList<int> m_displayIds;
    QList<int> m_modelIds;
};
