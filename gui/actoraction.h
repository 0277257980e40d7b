#pragma once

// An action of the system model that belongs to one actor: it registers
// itself with the actor when made and unregisters itself when destroyed,
// and passes its progress on to the actor.

#include "debugger/model/action.h"

class ActorBase;

class ActorAction : public Action
{
    Q_OBJECT

public:
    // No QObject parent: the system model deletes the action once it is
    // complete, the actor those still registered when it goes.
    explicit ActorAction(ActorBase *actor, bool silent = false);
    ~ActorAction() override;

    ActorBase *actor() const { return m_actor; }
    bool isSilent() const { return m_silent; }
    // The actor itself cancelled the action (a newer request, the user's
    // Cancel, the actor going): the answers that will not come now are not
    // missed, unlike those of processes the system model gave up on.
    bool isWithdrawn() const { return m_withdrawn; }
    void setWithdrawn() { m_withdrawn = true; }

public slots:
    void setProgress(double progress);

private:
    ActorBase *m_actor = nullptr;
    bool m_silent = false;
    bool m_withdrawn = false;
};
