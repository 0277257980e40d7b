#pragma once

// The window in which the user picks the stack frame whose memory errors
// are to be suppressed from now on: the frames of one process's current
// thread, past the memory debugger's own frames, the first frame outside
// the allocation functions chosen. OK hands the chosen frame to the
// session's memory-debugging settings.

#include "protocol/replies/suppression.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class MemoryDebugger;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class ThreadsResponse;

class SuppressionDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(SuppressionDialog)

public:
    SuppressionDialog(int rank, QWidget *parent = nullptr);
    ~SuppressionDialog() override;

    // The settings that take the suppression; the main window's when not set.
    void setMemoryDebugger(MemoryDebugger *debugger) { m_debugger = debugger; }

    int rank() const { return m_rank; }
    const QList<Suppression> &suppressions() const { return m_suppressions; }
    QListWidget *listWidget() const { return m_list; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

    // Whether a frame of this function is never the one chosen first.
    static bool isAllocationFunction(const QString &function);

public slots:
    void threadsResponseReceived(ThreadsResponse *response);
    void accept() override;

signals:
    void launchAssistant(const QString &page);

private slots:
    void helpRequested();

private:
    MemoryDebugger *memoryDebugger() const;

    QListWidget *m_list = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    int m_rank = -1;
    QList<Suppression> m_suppressions;
    QPointer<MemoryDebugger> m_debugger;
};
