#pragma once

// Gathers the MPI message queues of the processes.

#include <QObject>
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

public slots:
    void clear() { m_gathered = 0; }

private:
    QString m_dllName;
    int m_gathered = 0;
};
