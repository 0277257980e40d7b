#pragma once

// Gathers the MPI message queues of the paused processes: builds the list
// of candidate message-queue libraries, sends one "get messages" request,
// merges the per-process replies into one message list and communicator
// table, and hands them to the registered views.

#include "common/processset.h"
#include "debugger/gui/messagequeues/messagequeuetypes.h"
#include "gui/actor.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class MessageQueueDialog;
class MessagesResponse;
class QWidget;

class KyrMessageQueueSystem : public Actor
{
    Q_OBJECT
    Q_DISABLE_COPY(KyrMessageQueueSystem)

public:
    KyrMessageQueueSystem();
    ~KyrMessageQueueSystem() override;

    QString messageQueueDllName() const { return m_dllName; }
    // Set when a reply of the current gathering found no library it could load.
    bool libraryLoadFailed() const { return m_failed; }
    // Registers a view and connects it both ways (not owned).
    void addView(MessageQueueDialog *view);
    QList<QPointer<MessageQueueDialog>> views() const { return m_views; }

    QStringList communicators() const { return m_communicators; }
    QMap<QString, ProcessRankSet> commRanks() const { return m_commRanks; }
    const MessageList &messages() const { return m_messages; }
    // The candidate list sent with the last request.
    QStringList searchPath() const { return m_searchPath; }

    // The candidate libraries: the switch, the session's library, the MPI
    // implementation's names, then each directory joined with each of those
    // names once, in order of first appearance and without repeats.
    static QStringList buildSearchPath(const QString &switchValue, const QString &sessionName,
                                       const QStringList &libraries, const QStringList &directories);

    // Builds the search path and sends the request for `ranks`. Without a
    // valid MPI description nothing is sent and the gathering ends at once.
    void requestMessages(const ProcessRankSet &ranks);
    // The per-reply step of the gathering's action.
    void handleMessages(MessagesResponse *response, bool complete);
    // Warns that no library could be loaded, once per gathering.
    void reportLibraryFailure();

    // Replaces the actor's busy-changed signal: idle means finished.
    void busyChanged(bool busy) override;

signals:
    void clearViews();
    void updateViews(const QStringList &communicators, const QMap<QString, ProcessRankSet> &commRanks,
                     const MessageList &allMessages);
    void finishedUpdate();

public slots:
    void update(const ProcessRankSet &ranks);
    void cancelUpdate();
    void clear();
    void setMessageQueueDllName(const QString &name) { m_dllName = name; }

private:
    QWidget *dialogParent() const;
    void endWithoutRequest();

    QList<QPointer<MessageQueueDialog>> m_views;
    QStringList m_communicators;
    MessageList m_messages;
    QMap<QString, ProcessRankSet> m_commRanks;
    QString m_dllName;
    QStringList m_searchPath;
    bool m_failed = false;
    bool m_failureReported = false;
};
