#pragma once

// One asynchronous request of the GUI to the backend, seen from the
// requester's side. The requester creates it, connects to its signals,
// optionally installs a merged response, builds its commands with it and
// sends them through VSystem2::sendCommand. From then on the system model
// tells it which processes are expected to answer, feeds it every matched
// answer and, once it is complete, finishes and deletes it.
//
// Subclasses override handleResponse() only.

#include "common/processset.h"
#include "protocol/replies/response.h"

#include <QExplicitlySharedDataPointer>
#include <QObject>

#include <atomic>

class Command;

class Action : public QObject
{
    Q_OBJECT

public:
    explicit Action(QObject *parent = nullptr);
    // An action with answers outstanding warns and, within a session,
    // cancels its commands without emitting anything; its uids leave the
    // registry.
    ~Action() override;

    // The answered count has reached the expected count (an action that
    // never expected anything is complete).
    virtual bool isComplete() const { return m_answeredCount >= m_expectedCount; }
    // The per-answer hook; called last for every answer.
    virtual void handleResponse(Command *command, Response *response);
    // Commands to a single process expect one answer each; commands to a
    // larger set one answer per distinct process.
    virtual void addExpectedProcesses(const ProcessSet &processes);
    virtual void removeExpectedProcesses(const ProcessSet &processes);
    // Counts, merges and reports one answer.
    virtual void addResponse(Command *command, Response *response);

    // The completion signals; does not delete the action.
    void finish(Command *command);
    bool hasExpectedProcesses() const { return m_expectedCount > 0; }
    bool processesRemoved() const { return m_processesRemoved; }
    ProcessSet expectedProcesses() const { return m_expected; }
    int expectedCount() const { return m_expectedCount; }
    int answeredCount() const { return m_answeredCount; }
    double progress() const { return m_progress; }

    void setMergedResponse(Response *response);
    Response *mergedResponse() const { return m_merged.data(); }

    // Back to the state of a new action.
    void reset();

public slots:
    // Cancels the outstanding commands (keeping the action), then resets it.
    void cancel();

signals:
    void newResponse(Command *command, Response *response);
    void mergedResponse(Command *command, Response *mergedResponse);
    void completeMergedResponse(Command *command, Response *mergedResponse);
    void actionCompleted();
    void progressChanged(double progress);

protected:
    // A subclass that overrides these calls them.
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    // The signals emitted for every answer, as bits of `m_listened` in the
    // order of perAnswerSignals().
    enum ListenedSignal : unsigned {
        NewResponseListened = 1u,
        MergedResponseListened = 2u,
        ProgressListened = 4u,
        EveryListened = 7u
    };
    enum { PerAnswerSignalCount = 3 };
    static const QMetaMethod *perAnswerSignals();
    // The bit of a per-answer signal, 0 for another one.
    static unsigned listenedBit(const QMetaMethod &signal);
    // Read at each emission: a receiver may connect another one meanwhile.
    bool listens(ListenedSignal signal) const { return m_listened.load(std::memory_order_relaxed) & signal; }
    // Brings `m_listened` up to date after a disconnection.
    void recheckListeners();

    ProcessSet m_expected;
    QExplicitlySharedDataPointer<Response> m_merged;
    double m_progress = 0.0;
    int m_answeredCount = 0;
    int m_expectedCount = 0;
    bool m_processesRemoved = false;
    // The per-answer signals that may have a receiver: a large job sends
    // 10^5 answers and more, and most actions' owners hear none of them,
    // so a signal no one can hear is not emitted. A connection sets its bit
    // at once; a disconnection has the bits worked out again at the next
    // answer (the notification may not ask the object about its
    // connections), and until then they may claim too much, never too
    // little.
    std::atomic<unsigned> m_listened{0};
    std::atomic<bool> m_recheckListeners{false};
};
