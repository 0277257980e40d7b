#pragma once

// What a debugger session that runs the profiler's sampler asks of the
// preloads of the sampler (the profiler provides them and registers a
// factory for them with KyrMainGUI): bring the preload state of the next
// start up to date, say whether the start may go on now, put the preloads
// into the launch, and take the default metric definitions. When the start
// cannot go on at once, startSession or abortStartSession follows.

#include "profiler/data/metricdefinitions.h"

#include <QObject>

class KyrSamplerPreloads : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(KyrSamplerPreloads)

public:
    using QObject::QObject;

    // Recomputes the preload state of the next start from the configuration.
    virtual void update() = 0;
    // True when the start may go on now.
    virtual bool isReady() = 0;
    // Adds the sampler library (addSampler) and the MPI wrapper preloads
    // (addWrapper) to the launch.
    virtual void prepareLaunch(bool addSampler, bool addWrapper) = 0;

public slots:
    virtual void defaultMetricDefinitionsLoaded(MetricDefinitions metricDefinitions) = 0;

signals:
    void startSession();
    void abortStartSession();
};
