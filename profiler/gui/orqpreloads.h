#pragma once

// The profiler's start-up object for the next session: it works out which
// libraries the sampler needs preloaded and whether the start may go on.
// Building and checking the MPI wrapper libraries come with the profiler's
// main window; this form lets every start go on.

#include <QObject>

class OrqPreloads : public QObject
{
    Q_OBJECT

public:
    explicit OrqPreloads(QObject *parent);

    // The object a debugger session with the profiler's sampler uses.
    static QObject *create(QObject *parent);

    // True when the start may go on now.
    Q_INVOKABLE bool isReady();
    // Recomputes the preload state of the next start from the configuration.
    Q_INVOKABLE void update();

signals:
    void startSession();
    void abortStartSession();
};
