#pragma once

// One profiling run over the scripted launch side: a system model of n
// processes, a ProfilerSystem wired to it as the workflow wires one, and a
// backend scenario that answers the profiler's commands from the recorded
// replies of tests/fixtures/profiler-session, numbering the blocks as the
// commands ask (or in the order a case gives). What the session says is
// recorded: the exceptions' codes and texts, and the profile handed over.
//
// The scenario per command:
//   orq_play                   sampler init, two progress replies (each half
//                              of the job stops; the second half also
//                              reports analysing), one play reply per half
//   orq_send_external_metrics  the MPI call metrics
//   orq_send_samples           the count, then the sample blocks
//   orq_metric_errors          one metric warning
//   orq_send_histogram         the reply, then one block per sample block
//   orq_send_torsamp_tables    the reply, then the position-metric blocks

#include "modelsession.h"

#include "profiler/workflow/profilersystem.h"

#include <QList>
#include <QPointer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProfilerData;

struct ScriptedRunOptions
{
    int processes = 16;
    // The samples each process recorded (the play reply's "num_samples").
    int recordedSamples = 1000;
    qint64 runtimeMs = 2000;
    // Whole-run Torsamp metrics of the play reply; none when tables < 0.
    int torsampTables = -1;
    int torsampEventLines = 0;
    bool torsampLinesMetric = true;
    // Block orders: empty is 0, 1, ... as many as asked.
    QList<int> sampleBlockOrder;
    QList<int> histogramBlockOrder;
    QList<int> torsampBlockOrder;
    // The play replies' stop reason.
    int stopReason = 1;
    // The CPU stack tree ("node" elements) of every sample, as the tree
    // servers send the samples once they are per core; none when empty.
    QString sampleFrames;
};

// The backend's side of a run alone: it answers the profiler's commands
// that reach a scripted launch side's system object, whoever made the
// system model and the session (a whole profiler window, for one).
class ScriptedProfilerScenario
{
public:
    explicit ScriptedProfilerScenario(const ScriptedRunOptions &options = ScriptedRunOptions());
    virtual ~ScriptedProfilerScenario();

    // Answers the profiler's commands `far` records from now on; the
    // session's sample count comes from `numSamples`.
    void attach(ScriptedLSystem2Impl *far, const std::function<int()> &numSamples);
    void detach();

    // A recorded reply of tests/fixtures/profiler-session with its
    // "{name}" placeholders filled.
    static QString reply(const QString &fixture, const QMap<QString, QString> &values);
    // A whole-run "metric" element of the same value on every process.
    static QString metricElement(const QString &name, qint64 value, int processes);

    ScriptedRunOptions options;
    // Every command answered, by name, in order.
    QStringList answered;

protected:
    void answer(const SentText &command);

private:
    void playBlocks(const QString &fixture, const SentText &command, int count, const QList<int> &order,
                    const std::function<QMap<QString, QString>(int)> &valuesOf);
    QString nodes() const;
    // The far object goes with its session, which may end first.
    QPointer<ScriptedLSystem2Impl> m_far;
    std::function<int()> m_numSamples;
    int sampleBlocksSent = 0;
    int sampleBlockSize = 1;
};

class ScriptedProfilerRun : public ScriptedProfilerScenario
{
public:
    explicit ScriptedProfilerRun(const ScriptedRunOptions &options = ScriptedRunOptions(),
                                 const ProcessSet &selectedRanks = ProcessSet());
    ~ScriptedProfilerRun();

    // Starts the session and gathers once the run is complete; true when
    // dataReady came within the time-out.
    bool runToData();

    QString describeSent(const QString &commandName) const;
    QStringList sentNames() const { return session.sentNames(); }

    ModelSession session;
    std::unique_ptr<ProfilerSystem> system;
    // Each exception reported, as "code: first message".
    QStringList exceptions;
    // The profile handed over by dataReady (owned from then on).
    std::unique_ptr<ProfilerData> data;
    int dataReadyCount = 0;
    // Every signal of the session in order, as "name(arguments)".
    QStringList events;
};
