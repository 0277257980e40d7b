/*
 * Turns the counts reported by the tree builders into states and percentages of progress objects,
 * and into timing lines when these are switched on. The three window stages share one start, step
 * and end path, which stageFields() points at the right members. The calculation has a single bar:
 * hits, flat functions and second restructure add to one sum, measured against three times the
 * node count, so nodes are to be counted before those passes begin. The build's bars are reached
 * through report() and reportProgress(), which cross threads; the views' bar is called directly,
 * so the GUI update methods belong on its thread.
 */
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"

#include "common/envswitches.h"
#include "common/tasks/progressobject.h"

#include <QLocale>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace {

// The progress objects belong to the GUI thread and the trees may be built
// on another: a report made there reaches its object as a queued call, with
// the values it had when it was made.
void report(ProgressObject *object, void (ProgressObject::*slot)())
{
    // On the object's own thread the call takes effect before this returns; from another it waits
    // until that thread's event loop runs.
    if (QThread::currentThread() == object->thread())
        (object->*slot)();
    else
        QMetaObject::invokeMethod(object, slot, Qt::QueuedConnection);
}

void reportProgress(ProgressObject *object, int percent, const QString &statusText)
{
    // The object is also the context of the queued lambda, so Qt drops the call if the object is
    // destroyed first.
    if (QThread::currentThread() == object->thread())
        object->receiveProgressUpdated(percent, statusText);
    else
        QMetaObject::invokeMethod(
            object, [object, percent, statusText] { object->receiveProgressUpdated(percent, statusText); },
            Qt::QueuedConnection);
}

} // namespace

// The fields one window stage works on.
struct MultiSamplePSVModelProgress::StageFields
{
    ProgressObject *progress;
    // References, so that a stage's shared code writes straight to the members of the progress
    // object.
    std::atomic<bool> &ended;
    quint32 &total;
    int &last;
    QElapsedTimer &timer;
    // Untranslated source texts: QT_TR_NOOP only marks them, and tr() looks them up when the line
    // is logged.
    const char *startText;
    const char *endText;
};

// Each progress object is a child of this one, which deletes it and keeps it on the same thread.
MultiSamplePSVModelProgress::MultiSamplePSVModelProgress(QObject *parent)
    : QObject(parent)
    , m_samplesProgress(new ProgressObject(tr("Collecting samples"), tr("Collecting aggregate samples..."), this))
    , m_calculatingProgress(new ProgressObject(tr("Calculating"), tr("Calculating..."), this))
    , m_gpuSamplesProgress(
          new ProgressObject(tr("Collecting GPU samples"), tr("Collecting aggregate GPU samples..."), this))
    , m_gpuMemoryTransferSamplesProgress(new ProgressObject(
          tr("Collecting GPU memory transfer samples"), tr("Collecting aggregate GPU memory transfer samples..."), this))
    , m_viewsProgress(new ProgressObject(tr("Updating the views"), tr("Updating the views..."), this))
    , m_timingEnabled(envSwitchEnabled("TIME_MULTISAMPLEPSVMODEL_PROGRESS"))
{
}

MultiSamplePSVModelProgress::~MultiSamplePSVModelProgress() = default;

void MultiSamplePSVModelProgress::cancel()
{
    m_cancelled = true;
    // A stage that has ended stays finished: only the others are cancelled.
    const std::pair<ProgressObject *, const std::atomic<bool> *> stages[] = {
        {m_samplesProgress, &m_samplesEnded},
        {m_calculatingProgress, &m_calculatingEnded},
        {m_gpuSamplesProgress, &m_gpuSamplesEnded},
        {m_gpuMemoryTransferSamplesProgress, &m_gpuMemoryTransferSamplesEnded}};
    for (const auto &stage : stages) {
        // A stage that has not started has not ended either, so it is told of the cancel too.
        if (!stage.second->load())
            report(stage.first, &ProgressObject::receiveCancelled);
    }
    // The views' update runs on this object's thread, once the build is over.
    if (QThread::currentThread() == thread() && m_guiStagesDone >= 0 && !m_viewsProgress->isFinished)
        m_viewsProgress->receiveCancelled();
}

MultiSamplePSVModelProgress::StageFields MultiSamplePSVModelProgress::stageFields(Stage stage)
{
    // The CPU case leaves the switch for the return below it, which gives every path a value.
    switch (stage) {
    case Stage::Gpu:
        return {m_gpuSamplesProgress, m_gpuSamplesEnded, m_gpuSampleTotal, m_lastGpuSample, m_gpuSamplesTimer,
                QT_TR_NOOP("Starting to add %1 GPU samples"), QT_TR_NOOP("Added GPU samples")};
    case Stage::GpuMemoryTransfer:
        return {m_gpuMemoryTransferSamplesProgress, m_gpuMemoryTransferSamplesEnded, m_gpuMemoryTransferSampleTotal,
                m_lastGpuMemoryTransferSample, m_gpuMemoryTransferSamplesTimer,
                QT_TR_NOOP("Starting to add %1 GPU memory transfer samples"),
                QT_TR_NOOP("Added GPU memory transfer samples")};
    case Stage::Cpu:
        break;
    }
    return {m_samplesProgress, m_samplesEnded, m_sampleTotal, m_lastSample, m_samplesTimer,
            QT_TR_NOOP("Starting to add %1 samples"), QT_TR_NOOP("Added samples")};
}

void MultiSamplePSVModelProgress::startStage(Stage stage, quint32 n)
{
    StageFields f = stageFields(stage);
    logTiming(tr(f.startText).arg(n), 0);
    f.total = n;
    f.timer.start();
    // Cleared before the bar is set running, so that a cancel from here on reaches this stage.
    f.ended = false;
    report(f.progress, &ProgressObject::receiveRunning);
    reportProgress(f.progress, 0, QStringLiteral("%1 / %2").arg(0).arg(n));
}

void MultiSamplePSVModelProgress::stageSampleAdded(Stage stage, int i)
{
    StageFields f = stageFields(stage);
    // At least 1, since fewer than 100 windows would otherwise give a remainder by zero. With 250
    // windows the stride is 2: window 100 reports 101 * 100 / 250 = 40%, and window 101 reports
    // nothing.
    const quint32 stride = qMax<quint32>(f.total / 100, 1);
    if (i > f.last && quint32(i) % stride == 0 && f.total != 0) {
        reportProgress(f.progress, int((quint64(i) + 1) * 100 / f.total),
                                           QStringLiteral("%1 / %2").arg(i + 1).arg(f.total));
    }
    // Kept for windows that were not reported as well: endStage() takes the last index plus one as
    // the number of windows added.
    f.last = i;
}

void MultiSamplePSVModelProgress::endStage(Stage stage)
{
    StageFields f = stageFields(stage);
    // An invalid timer has no meaningful elapsed time; 0 makes logTiming() leave the time blank.
    logTiming(tr(f.endText), f.timer.isValid() ? f.timer.elapsed() : 0);
    // A stage started with no windows has no percentage of its own; it ends
    // at 100% through receiveFinished().
    if (f.total != 0) {
        reportProgress(f.progress, int((qint64(f.last) + 1) * 100 / qint64(f.total)),
                                           QStringLiteral("%1 / %2").arg(qint64(f.last) + 1).arg(f.total));
    } else {
        reportProgress(f.progress, -1, QStringLiteral("0 / 0"));
    }
    f.ended = true;
    report(f.progress, &ProgressObject::receiveFinished);
}

void MultiSamplePSVModelProgress::startSamples(quint32 n) { startStage(Stage::Cpu, n); }
void MultiSamplePSVModelProgress::sampleAdded(int i) { stageSampleAdded(Stage::Cpu, i); }
void MultiSamplePSVModelProgress::samplesAdded() { endStage(Stage::Cpu); }
void MultiSamplePSVModelProgress::startGpuSamples(quint32 n) { startStage(Stage::Gpu, n); }
void MultiSamplePSVModelProgress::gpuSampleAdded(int i) { stageSampleAdded(Stage::Gpu, i); }
void MultiSamplePSVModelProgress::gpuSamplesAdded() { endStage(Stage::Gpu); }
void MultiSamplePSVModelProgress::startGpuMemoryTransferSamples(quint32 n)
{
    startStage(Stage::GpuMemoryTransfer, n);
}
void MultiSamplePSVModelProgress::gpuMemoryTransferSampleAdded(int i)
{
    stageSampleAdded(Stage::GpuMemoryTransfer, i);
}
void MultiSamplePSVModelProgress::gpuMemoryTransferSamplesAdded() { endStage(Stage::GpuMemoryTransfer); }

void MultiSamplePSVModelProgress::startFirstRestructure()
{
    // The calculating bar runs from here until secondRestructureDone(), across the passes between
    // them.
    m_calculatingEnded = false;
    report(m_calculatingProgress, &ProgressObject::receiveRunning);
    m_firstRestructureTimer.start();
}

// Adds up over calls. The counters are plain integers, so calls that change them must not run at
// the same time on different threads.
void MultiSamplePSVModelProgress::countNodes(quint32 count) { m_nodeCount += count; }

void MultiSamplePSVModelProgress::firstRestructureDone()
{
    logTiming(tr("First restructure - %1 nodes").arg(m_nodeCount),
              m_firstRestructureTimer.isValid() ? m_firstRestructureTimer.elapsed() : 0);
}

void MultiSamplePSVModelProgress::startHits()
{
    logTiming(tr("Starting to calculate hits for %1 nodes").arg(m_nodeCount), 0);
    // Each node counts three times, once for each pass: 1000 nodes show as 0 / 3000.
    reportProgress(m_calculatingProgress, 0, QStringLiteral("0 / %1").arg(3 * quint64(m_nodeCount)));
    m_hitsTimer.start();
}

// For nodes finished one at a time: the bar moves only when the sum reaches a multiple of a
// hundredth of the whole. hitsCalculated() takes a batch and reports on every call.
void MultiSamplePSVModelProgress::hitCalculated()
{
    ++m_hitCount;
    updateCalculating();
}

void MultiSamplePSVModelProgress::hitsCalculated(quint32 count)
{
    m_hitCount += count;
    reportCalculatingNow();
}

void MultiSamplePSVModelProgress::hitsDone()
{
    logTiming(tr("Calculating hits - %1 nodes").arg(m_hitCount), m_hitsTimer.isValid() ? m_hitsTimer.elapsed() : 0);
}

void MultiSamplePSVModelProgress::startFlatFunctions()
{
    m_inFlatFunctions = true;
    m_flatFunctionCount = 0;
    m_flatFunctionsTimer.start();
}

void MultiSamplePSVModelProgress::flatFunctionNodesAdded(quint32 count)
{
    if (!m_inFlatFunctions)
        return;
    // Told when the whole moves on by a hundredth or more.
    const quint64 step = qMax<quint64>(1, 3 * quint64(m_nodeCount) / 100);
    const quint64 before = quint64(m_flatFunctionCount) + m_secondRestructureCount + m_hitCount;
    m_flatFunctionCount += count;
    // Compares quotients because a batch can jump over a multiple of the step. With 1000 nodes the
    // step is 30: going from 1015 to 1035 moves the quotient from 33 to 34 and reports, while 1021
    // to 1035 stays at 34 and does not.
    if ((before + count) / step != before / step)
        reportCalculatingNow();
}

void MultiSamplePSVModelProgress::flatFunctionsDone()
{
    logTiming(tr("Construction of flat functions model"),
              m_flatFunctionsTimer.isValid() ? m_flatFunctionsTimer.elapsed() : 0);
    // Only the flag is cleared; the count stays, as it is still part of the sum that the second
    // restructure adds to.
    m_inFlatFunctions = false;
}

void MultiSamplePSVModelProgress::startOmpRegionTree() { m_ompRegionTreeTimer.start(); }
void MultiSamplePSVModelProgress::startOmpRestructuring() { m_ompRestructuringTimer.start(); }
void MultiSamplePSVModelProgress::ompRegionNodeAdded() { ++m_ompRegionNodeCount; }

void MultiSamplePSVModelProgress::ompRegionTreeDone()
{
    // This time is part of the region tree's own, whose timer was started earlier, and is not to
    // be added to it.
    const qint64 restructuring = m_ompRestructuringTimer.isValid() ? m_ompRestructuringTimer.elapsed() : 0;
    logTiming(tr("Construction of OpenMP region tree (%1 ms restructuring)").arg(restructuring),
              m_ompRegionTreeTimer.isValid() ? m_ompRegionTreeTimer.elapsed() : 0);
}

void MultiSamplePSVModelProgress::startSecondRestructure()
{
    m_inSecondRestructure = true;
    m_secondRestructureOmpCount = 0;
    m_secondRestructureCount = 0;
    m_secondRestructureTimer.start();
}

void MultiSamplePSVModelProgress::secondRestructureNodes(quint32 nodes, quint32 ompNodes)
{
    // Folding done outside the stage, such as that of a nested tree, must not move the bar.
    if (!m_inSecondRestructure)
        return;
    m_secondRestructureCount += nodes;
    m_secondRestructureOmpCount += ompNodes;
    reportCalculatingNow();
}

void MultiSamplePSVModelProgress::reportCalculatingNow()
{
    const quint64 total = 3 * quint64(m_nodeCount);
    if (total == 0)
        return;
    const quint64 done = quint64(m_flatFunctionCount) + m_secondRestructureCount + m_hitCount;
    // Only the percentage is held at 100; the text shows the counts as they stand.
    reportProgress(m_calculatingProgress, int(qMin(done, total) * 100 / total),
                   QStringLiteral("%1 / %2").arg(done).arg(total));
}

void MultiSamplePSVModelProgress::secondRestructureDone()
{
    logTiming(tr("Second restructure - %1 nodes, %2 OpenMP").arg(m_secondRestructureCount).arg(m_secondRestructureOmpCount),
              m_secondRestructureTimer.isValid() ? m_secondRestructureTimer.elapsed() : 0);
    m_inSecondRestructure = false;
    const quint64 total = 3 * quint64(m_nodeCount);
    // Set to the full count whatever was reported, since a pass may not have run: without a
    // functions tree, for one, its third is never added. The single argument fills both places of
    // the text.
    reportProgress(m_calculatingProgress, 100, QStringLiteral("%1 / %1").arg(total));
    m_calculatingEnded = true;
    report(m_calculatingProgress, &ProgressObject::receiveFinished);
}

void MultiSamplePSVModelProgress::updateCalculating()
{
    // Three passes over the counted nodes make the whole. The sum is taken
    // in 64 bits so that a tree of more than 2^32 / 3 nodes does not wrap.
    const quint64 total = 3 * quint64(m_nodeCount);
    if (total == 0)
        return;
    const quint64 done = quint64(m_flatFunctionCount) + m_secondRestructureCount + m_hitCount;
    // With 1000 nodes the whole is 3000 and a report falls on each multiple of 30: a sum of 60
    // gives 2%, 61 gives none. The lower bound of 1 keeps the remainder defined for a whole under
    // 100.
    if (done % qMax<quint64>(1, total / 100) == 0)
        reportProgress(m_calculatingProgress, int(done * 100 / total),
                                                      QStringLiteral("%1 / %2").arg(done).arg(total));
}

void MultiSamplePSVModelProgress::startGuiUpdate(int stages)
{
    logTiming(tr("Starting to update the GUI (in %1 stages)").arg(stages), 0);
    // Moves from -1 to 0, which is how cancel() knows that the views' update has begun.
    m_guiStagesDone = 0;
    m_guiStages = stages;
    m_guiUpdateTimer.start();
    m_viewsProgress->receiveRunning();
    // The count of the work before (the open rows recorded while the trees
    // were built) goes with its bar.
    m_viewsProgress->receiveProgressUpdated(0, QStringLiteral(""));
    emit guiUpdateStepped();
}

void MultiSamplePSVModelProgress::guiStageDone(int stage, const QString &text)
{
    const qint64 t = m_guiUpdateTimer.isValid() ? m_guiUpdateTimer.elapsed() : 0;
    // Logs the stage's own time, the difference from the end of the stage before: one ending at
    // 120 ms after another at 80 ms is logged with 40 ms.
    logTiming(tr("GUI update stage %1 complete (T + %2 ms from start) : %3").arg(stage).arg(t).arg(text),
              t - m_lastGuiStageTime);
    ++m_guiStagesDone;
    m_lastGuiStageTime = t;
    // The divisor has one part more than the stages, so that 100% is left to guiUpdateDone(): four
    // stages done of four give 400 / 5 = 80%.
    if (!m_viewsProgress->isCancelled && m_guiStages > 0)
        m_viewsProgress->receiveProgressUpdated(std::min(100, 100 * m_guiStagesDone / (m_guiStages + 1)),
                                                QStringLiteral(""));
    emit guiUpdateStepped();
}

void MultiSamplePSVModelProgress::guiWorkStepped(const QString &what, qint64 done, qint64 total)
{
    if (!m_viewsProgress->isCancelled) {
        // Work may step before startGuiUpdate() has set the bar running, so it is started here if
        // need be.
        if (!m_viewsProgress->isRunning)
            m_viewsProgress->receiveRunning();
        const QLocale locale;
        const QString count = total > 0 ? tr("%1 / %2").arg(locale.toString(done), locale.toString(total))
                                        : locale.toString(done);
        // The bar agrees with the count beside it: the work's own part of
        // its whole where that is known, the stages done where it is not.
        const int stages = std::max(1, m_guiStages + 1);
        // The ratio is taken in floating point so that a large count is not multiplied past 64
        // bits; 50 of 200 gives 25%. Without a total, two stages done of four give 200 / 5 = 40%,
        // and a stage count still at -1 is taken as 0.
        const int percent = total > 0 ? int(100.0 * std::clamp(double(done) / double(total), 0.0, 1.0))
                                      : 100 * std::max(0, m_guiStagesDone) / stages;
        m_viewsProgress->receiveProgressUpdated(std::clamp(percent, 0, 100),
                                                tr("%1: %2").arg(what, count));
    }
    // Emitted after a cancel too: only the bar stops, not the stepping of the work.
    emit guiUpdateStepped();
}

void MultiSamplePSVModelProgress::guiUpdateDone()
{
    // A cancelled bar keeps that state instead of turning finished; the timing line is written
    // either way.
    if (!m_viewsProgress->isCancelled) {
        m_viewsProgress->receiveProgressUpdated(100, QString());
        m_viewsProgress->receiveFinished();
    }
    logTiming(tr("Updating the GUI (all %1 stages)").arg(m_guiStagesDone),
              m_guiUpdateTimer.isValid() ? m_guiUpdateTimer.elapsed() : 0);
}

void MultiSamplePSVModelProgress::logTiming(const QString &text, qint64 milliseconds) const
{
    if (!m_timingEnabled)
        return;
    QString time;
    // A blank time is padded to the same 15 characters, so the texts of all lines start in one
    // column as long as the times fit.
    if (milliseconds != 0)
        time = QLocale(QLocale::English, QLocale::AnyCountry).toString(milliseconds) + QStringLiteral(" ms");
    const QString line = QStringLiteral("MultiSamplePSVModelProgress: ") + time.rightJustified(15, QLatin1Char(' ')) +
                         QLatin1Char(' ') + text.leftJustified(80, QLatin1Char(' '));
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // is.
    qWarning("%s", line.toLocal8Bit().constData());
}
