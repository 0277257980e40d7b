#pragma once

// Gathers the MPI message queues of the processes.

#include "debugger/gui/messagequeues/messagequeuedialog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class KyrMessageQueueSystem : public QObject
{
    Q_OBJECT

public:
    KyrMessageQueueSystem() = default;

    // The MPI message-queue library to load.
    void setMessageQueueDllName(const QString &name) { m_dllName = name; }
    QString messageQueueDllName() const { return m_dllName; }
    bool isEmpty() const { return m_gathered == 0; }
    // Set when a gathering found no message-queue library it could load.
    bool libraryLoadFailed() const { return m_libraryLoadFailed; }
    // The views follow the system's clearing (not owned).
    void addView(MessageQueueDialog *view)
    {
        m_views.append(view);
        connect(this, &KyrMessageQueueSystem::clearViews, view, &MessageQueueDialog::clear);
    }
    QList<QPointer<MessageQueueDialog>> views() const { return m_views; }

signals:
    void clearViews();

public slots:
    void clear()
    {
        m_gathered = 0;
        m_libraryLoadFailed = false;
        emit clearViews();
    }

private:
    QString m_dllName;
    int m_gathered = 0;
    bool m_libraryLoadFailed = false;
    QList<QPointer<MessageQueueDialog>> m_views;
};
