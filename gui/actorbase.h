#pragma once

// The owner side of asynchronous requests to the debugged processes. An
// object that asks for data keeps its actions in flight here, hears when it
// turns busy or idle and how far the latest request has come, and has
// superseded requests cancelled when it makes a new one. A QObject view
// derives from this as a further base and overrides the notifications;
// plain request objects derive from Actor, which turns them into signals.
//
// A silent action runs in the background: it never makes its actor busy
// and is spared by the cancellations that count only non-silent actions.

#include <QList>

class ActorAction;

class ActorBase
{
public:
    ActorBase();
    // Within a running session cancels every action first; then deletes
    // those still registered.
    virtual ~ActorBase();

    // Cancels every registered action, silent ones included.
    virtual void cancel();
    // Called by ActorAction's constructor and destructor only.
    virtual void registerAction(ActorAction *action);
    virtual void unregisterAction(ActorAction *action);

    // Notifications; nothing here.
    virtual void busy() {}
    virtual void idle() {}
    virtual void busyChanged(bool busy) {}
    virtual void progressChanged(double progress) {}

    // Asks the system model to cancel the registered actions that expect
    // answers: all of them, or only the non-silent ones. Nothing without a
    // session.
    void cancelActions(bool includeSilent);
    // Whether a counted action has not completed.
    bool hasRunningActions(bool includeSilent) const { return firstRunningAction(includeSilent) != nullptr; }

    // Set by owners in their constructors, before their first request.
    void setSimultaneousActionsAllowed(bool allowed) { m_simultaneousActionsAllowed = allowed; }
    bool simultaneousActionsAllowed() const { return m_simultaneousActionsAllowed; }
    void setSimultaneousSilentActionsAllowed(bool allowed) { m_simultaneousSilentActionsAllowed = allowed; }
    bool simultaneousSilentActionsAllowed() const { return m_simultaneousSilentActionsAllowed; }

    // The registered actions in registration order.
    const QList<ActorAction *> &actions() const { return m_actions; }

protected:
    ActorAction *firstRunningAction(bool includeSilent) const;

private:
    ActorBase(const ActorBase &) = delete;
    ActorBase &operator=(const ActorBase &) = delete;

    QList<ActorAction *> m_actions;
    bool m_simultaneousActionsAllowed = false;
    bool m_simultaneousSilentActionsAllowed = false;
};
