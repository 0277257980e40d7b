#pragma once

// The memory debugger of one session: made when the session's tool
// components are, deleted at its clean-up. The variable views ask it for
// the allocation stack of a pointer.

#include <QObject>

class MemoryDebugger : public QObject
{
    Q_OBJECT

public:
    explicit MemoryDebugger(QObject *parent = nullptr);

    int processCount() const { return m_processCount; }

    // The display name of a memory-debugging level setting ("none" "Fast",
    // ..., "custom:..." "Custom"); empty for a setting it does not know.
    static QString levelDisplayName(const QString &setting);

signals:
    void saveSessionRequested();
    void launchAssistant(const QString &page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);

public slots:
    void showAllocationStack(const QString &expression);
    void numProcsChanged(int oldTotal, int newTotal);

private:
    int m_processCount = 0;
};
