#pragma once

// Progress of one rebuild of a selection's merged trees. The builders of the
// CPU tree and of the two GPU trees report their stages here; the object
// turns the reports into four progress objects (collecting the CPU samples,
// calculating, collecting the GPU kernel samples, collecting the GPU
// memory-transfer samples), a fifth follows the views' update after the
// build (updating the views: the rows recorded and opened again), and, with the TIME_MULTISAMPLEPSVMODEL_PROGRESS
// switch on, writes one timing line per stage as a warning-level message.
//
// Cancelling only sets a flag: the builders poll isCancelled() between
// windows and between nodes. The stages that have ended keep their
// finished progress objects; the others are told they were cancelled. The
// object lives on the GUI thread; a build on another thread may report to
// it and poll it: its progress objects hear of the reports through queued
// calls.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>

class ProgressObject;

class MultiSamplePSVModelProgress : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(MultiSamplePSVModelProgress)

public:
    explicit MultiSamplePSVModelProgress(QObject *parent = nullptr);
    ~MultiSamplePSVModelProgress() override;

    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    bool isTimingEnabled() const { return m_timingEnabled; }
    ProgressObject *samplesProgress() const { return m_samplesProgress; }
    ProgressObject *calculatingProgress() const { return m_calculatingProgress; }
    ProgressObject *gpuSamplesProgress() const { return m_gpuSamplesProgress; }
    ProgressObject *gpuMemoryTransferSamplesProgress() const { return m_gpuMemoryTransferSamplesProgress; }
    ProgressObject *viewsProgress() const { return m_viewsProgress; }

    // Window stages; i counts the windows of the build from 0.
    void startSamples(quint32 n);
    void sampleAdded(int i);
    void samplesAdded();
    void startGpuSamples(quint32 n);
    void gpuSampleAdded(int i);
    void gpuSamplesAdded();
    void startGpuMemoryTransferSamples(quint32 n);
    void gpuMemoryTransferSampleAdded(int i);
    void gpuMemoryTransferSamplesAdded();

    // Calculation stages of the CPU tree, reported against three passes
    // over the nodes that frame identification counted.
    void startFirstRestructure();
    void countNodes(quint32 count);
    void firstRestructureDone();
    void startHits();
    void hitCalculated();
    void hitsCalculated(quint32 count);
    void hitsDone();
    void startFlatFunctions();
    void flatFunctionNodesAdded(quint32 count);
    void flatFunctionsDone();
    void startOmpRegionTree();
    void startOmpRestructuring();
    // A region node copied into the OpenMP region tree; counts nothing
    // towards the percentage.
    void ompRegionNodeAdded();
    void ompRegionTreeDone();
    void startSecondRestructure();
    // Nodes folded, of them ompNodes OpenMP region nodes (counted only
    // within the stage).
    void secondRestructureNodes(quint32 nodes, quint32 ompNodes);
    void secondRestructureDone();
    quint32 nodeCount() const { return m_nodeCount; }
    quint32 hitCount() const { return m_hitCount; }
    quint32 secondRestructureCount() const { return m_secondRestructureCount; }
    quint32 ompRegionNodeCount() const { return m_ompRegionNodeCount; }

    // Stages of the GUI update after the build: timing lines, and
    // guiUpdateStepped() at its start and after each stage.
    void startGuiUpdate(int stages);
    void guiStageDone(int stage, const QString &text);
    // Work within a stage that walks many rows: `what` has come to `done`
    // of `total` (0: not known). Moves the views' progress and emits
    // guiUpdateStepped().
    void guiWorkStepped(const QString &what, qint64 done, qint64 total);
    void guiUpdateDone();

public slots:
    void cancel();

signals:
    // The GUI update after the build has begun or ended a stage, or gone on
    // within one. It runs on the GUI thread; the events run between its
    // stages only where its work steps (guiWorkStepped).
    void guiUpdateStepped();

private:
    enum class Stage { Cpu, Gpu, GpuMemoryTransfer };
    struct StageFields;
    StageFields stageFields(Stage stage);
    void startStage(Stage stage, quint32 n);
    void stageSampleAdded(Stage stage, int i);
    void endStage(Stage stage);
    void updateCalculating();
    // The calculation's progress as it stands, whatever its step.
    void reportCalculatingNow();
    void logTiming(const QString &text, qint64 milliseconds) const;

    QElapsedTimer m_samplesTimer;
    QElapsedTimer m_firstRestructureTimer;
    QElapsedTimer m_hitsTimer;
    QElapsedTimer m_secondRestructureTimer;
    QElapsedTimer m_ompRegionTreeTimer;
    QElapsedTimer m_ompRestructuringTimer;
    QElapsedTimer m_flatFunctionsTimer;
    QElapsedTimer m_guiUpdateTimer;
    QElapsedTimer m_gpuSamplesTimer;
    QElapsedTimer m_gpuMemoryTransferSamplesTimer;
    quint32 m_sampleTotal = 0;
    quint32 m_nodeCount = 0;
    quint32 m_hitCount = 0;
    quint32 m_secondRestructureOmpCount = 0;
    quint32 m_secondRestructureCount = 0;
    quint32 m_flatFunctionCount = 0;
    quint32 m_ompRegionNodeCount = 0;
    int m_lastSample = 0;
    qint64 m_lastGuiStageTime = 0;
    bool m_inSecondRestructure = false;
    bool m_inFlatFunctions = false;
    int m_guiStagesDone = -1;
    int m_guiStages = 0;
    ProgressObject *m_samplesProgress = nullptr;
    ProgressObject *m_calculatingProgress = nullptr;
    ProgressObject *m_gpuSamplesProgress = nullptr;
    ProgressObject *m_gpuMemoryTransferSamplesProgress = nullptr;
    ProgressObject *m_viewsProgress = nullptr;
    std::atomic<bool> m_cancelled{false};
    // Set on the building thread as a stage ends, before its progress
    // object hears of it: a Cancel after that leaves the stage finished.
    std::atomic<bool> m_samplesEnded{false};
    std::atomic<bool> m_calculatingEnded{false};
    std::atomic<bool> m_gpuSamplesEnded{false};
    std::atomic<bool> m_gpuMemoryTransferSamplesEnded{false};
    bool m_timingEnabled = false;
    quint32 m_gpuSampleTotal = 0;
    quint32 m_gpuMemoryTransferSampleTotal = 0;
    int m_lastGpuSample = 0;
    int m_lastGpuMemoryTransferSample = 0;
};
