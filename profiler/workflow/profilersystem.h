#pragma once

// One profiling run on the backend, seen from the front end: it sends the
// profiler's commands to every process of the session through the system
// model, follows the run's progress from the replies of the "orq"
// namespace, creates the run's profile from the merged play reply, fetches
// the samples, histograms and Torsamp tables block by block, and hands the
// finished profile over with dataReady().
//
// The conversation:
//   start              "init plugin", then orq_play to all processes
//   (running)          progress and sampler-init replies; an intermediate
//                      play reply per stopped process re-arms the
//                      continue-job timer, whose expiry plays them on
//   complete play      the profile is made; profilingComplete (queued)
//   gatherSamples      external metrics, the sample blocks, metric errors;
//                      with histograms enabled the histogram blocks; the
//                      samples move into the profile; with Torsamp tables
//                      the position-metric blocks; then dataReady
//   finish             every process played to completion under the
//                      MPI_Finalize time-out (finishAborted when it expires)
//
// Nothing here throws out of a slot: every inconsistency of the replies is
// an Exception handed out through reportException(); it lives only while
// the signal is delivered, as every reported exception of the program does
// (22001 order and timing of replies, 22003 unmerged thread
// backtraces, 22004 too many footprints).
//
// The session owns the profile until sample gathering is complete; from
// then on the receiver of dataReady() does. GUI thread only.
//
// The creator connects sendCommand() to VSystem2::sendCommand and registers
// the session with VSystem2::registerResponseListener. The log replay
// (ProfilerSystemLogLoader) drives the same object without a backend: it
// calls processCompletePlayResponse() with no command, feeds the recorded
// replies to responseReceived() and calls samplesReady() itself.

#include "common/processset.h"
#include "debugger/model/responselistener.h"
#include "libs/util/pathstring.h"
#include "profiler/data/footprinthashtable.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/replies/samplelist.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class Command;
class Exception;
class HistogramBlockResponse;
class IOSummary;
class PositionMetricTableBlockResponse;
class ProfilerPlayResponse;
class ProfilerProgressResponse;
class ProfilerSamplerInitResponse;
class Response;
class SampleBlockResponse;
class SendHistogramsResponse;
class SendMetricErrorsResponse;
class SendMetricsCollectedAtTheEndResponse;
class SendSamplesResponse;
class SendTorsampTablesResponse;

class ProfilerSystem : public QObject, public ResponseListener
{
    Q_OBJECT
    Q_DISABLE_COPY(ProfilerSystem)

public:
    // Bits of the constructor's flags.
    enum Flag : unsigned { StaticLinked = 1u << 0, MpiUsed = 1u << 1 };
    // Sampler types: 0 shared, 1 static. Wrapper types: 0 precompiled,
    // 1 shared, 2 static.
    enum SamplerType { SharedSampler = 0, StaticSampler = 1 };
    enum WrapperType { PrecompiledWrapper = 0, SharedWrapper = 1, StaticWrapper = 2 };

    // More distinct footprint names than this are reported (22004).
    static constexpr int maxFootprints = 50;
    // Torsamp lines are fetched in at most this many lines a block.
    static constexpr int torsampLinesPerRequest = 1000;
    static constexpr int defaultNumSamples = 1000;
    static constexpr int defaultHistogramBins = 20;

    ProfilerSystem(const QString &target, int numProcesses, int numNodes, unsigned flags, int samplerType,
                   int wrapperType, const MetricDefinitions &metricDefinitions, int startOffset, int stopOffset,
                   bool cudaPcSampling, bool cudaMemcpyAnalysis, bool torsampEnabled, const QString &torsampFilter,
                   const ProcessSet &selectedRanks, const QString &hostName);
    // Deletes the profile unless sample gathering completed, and the
    // samples still held; cancels the play action.
    ~ProfilerSystem() override;

    // Samples per block for n samples: ceiling(n / 100), at least 1.
    static int sampleBlockSize(int n);
    // Blocks of `size` needed for n items.
    static int numBlocksFor(int n, int size);
    // The texts sent for the sampler and wrapper types; empty for other values.
    static QString samplerTypeText(int samplerType);
    static QString wrapperTypeText(int wrapperType);

    void setGpuProfiling(bool rocmEnabled, bool cudaEnabled);
    void setPrintUnwindErrors(bool print);
    // The provider's slot (invoked by name, returning "const IOSummary*")
    // gives the program-output summary of the profile.
    void setIOSummaryProvider(QObject *provider, const char *slot);

    // Null before the complete play reply.
    ProfilerData *data() const { return mProfilerData; }
    int startOffset() const { return mStartOffset; }
    int stopOffset() const { return mStopOffset; }
    bool stopped() const { return mStopped; }
    QString target() const { return mTarget; }
    int numProcesses() const { return mNumProcesses; }
    bool hasSamples() const { return mNumSamplesRecorded > 0; }
    bool hasDuration() const { return mDurationMs > 0; }
    // The samples requested (lowered to those recorded at the complete play
    // reply) and those the backend recorded (-1 before).
    int numSamples() const { return mNumSamples; }
    int numSamplesRecorded() const { return mNumSamplesRecorded; }
    bool collectsHistograms() const { return mCollectHistograms; }

    // ResponseListener
    QString responseNamespace() const override;
    void responseReceived(Response *response) override;

    // Moves the gathered samples into the profile, then fetches the Torsamp
    // tables or announces the profile.
    void samplesReady();

signals:
    void sendCommand(Command &cmd);
    // `exception` lives only while the signal is delivered.
    void reportException(Exception *exception);
    void profilingStarted();
    void profilingProgressChanged(int numRunning);
    void profilingStopped();
    void profilingComplete();
    void analysisProgressChanged(int numWaitingToStartAnalysis, int numWaitingToFinishAnalysis);
    void gatherSamplesStarted(int numSamplesExpected, int numSamplesRecorded);
    void gatherSamplesProgressChanged(int progress);
    void gatherSamplesStopped();
    void gatherTorsampTablesStarted(int numTorsampEventLines);
    void gatherTorsampTablesProgressChanged(int percent);
    void gatherTorsampTablesStopped();
    // From here on the receiver owns the profile.
    void dataReady(ProfilerData *data);
    void noMpiWrapperWarning();
    void finishAborted();

public slots:
    void start();
    void stop();
    void gatherSamples();
    void gatherHistograms();
    void gatherTorsampTables();
    void finish();
    void stopFinishTimer();
    // `command` may be null (a replayed log): then nothing is announced.
    void processCompletePlayResponse(Command *command, Response *r);
    void processIntermediatePlayResponse(Command *command, Response *r);
    void continueJob();
    void abortFinish();
    void sendCommandToAllProcesses(Command &cmd);

protected:
    // The profile leaves the session: from here on the caller owns it, and
    // data() is null.
    ProfilerData *takeData();
    // Samples received that have not moved into the profile yet.
    int pendingSamples() const { return mSamples ? mSamples->size() : 0; }
    // The sample stage is complete (all samples and the metric errors).
    bool samplesGathered() const { return mSamplesGathered; }

    // Histogram blocks follow the sample stage; the log replay turns this
    // on when its log recorded them, whatever the environment says.
    void setCollectHistograms(bool collect) { mCollectHistograms = collect; }

    // CUDA or ROCm profiling requested; the log replay sets it after
    // construction.
    bool mGpuProfiling = false;

private:
    void processResponse(ProfilerProgressResponse *response);
    void processResponse(SendSamplesResponse *response);
    void processResponse(SendHistogramsResponse *response);
    void processResponse(HistogramBlockResponse *response);
    void processResponse(SendMetricsCollectedAtTheEndResponse *response);
    void processResponse(SendMetricErrorsResponse *response);
    void processResponse(SampleBlockResponse *response);
    void processResponse(ProfilerSamplerInitResponse *response);
    void processResponse(PositionMetricTableBlockResponse *response);
    void processResponse(SendTorsampTablesResponse *response);

    template <typename R>
    bool deliverAs(Response *response);

    void maybeFinishSamples();
    void maybeFinishHistograms();
    void maybeFinishTorsampTables();
    // The recorded samples and run time of the merged play reply.
    void readRunLength(const ProfilerPlayResponse &play);
    // The provider's program-output summary; null without one.
    const IOSummary *providedIOSummary() const;
    // What the profile is made from.
    ProfilerData::GatheredRun gatheredRun(const ProfilerPlayResponse &play, const QDateTime &finishTime,
                                          const IOSummary *summary) const;
    void checkFootprints(const FootprintHashTable &footprints);
    void printSelfProfile(const SendMetricsCollectedAtTheEndResponse &response) const;
    // An Exception through reportException().
    void report(int code, const QString &message);
    // Whether block `index` follows block `last` (-1 before the first); a
    // repeated or out-of-order block of the named replies is reported.
    bool isNextBlock(int last, int index, const char *replies);
    // A command to all processes of the session, sent at once.
    void sendToAll(const QString &name, bool responseRequired, const QVariantMap &arguments = QVariantMap());
    void writeToLog(const QString &message) const;

    std::unique_ptr<SampleList> mSamples;
    ProfilerData *mProfilerData = nullptr;
    bool mSamplesGathered = false;
    bool mHistogramsGathered = false;
    bool mSendHistogramsReceived = false;
    bool mStarted = false;
    bool mMetricErrorsReceived = false;
    bool mSendTorsampTablesReceived = false;
    bool mTorsampTablesGathered = false;
    int mNumSamples = defaultNumSamples;
    int mNumSamplesRecorded = -1;
    qint64 mDurationMs = -1;
    int mNumSamplesExpected = -1;
    int mNumHistogramsReceived = 0;
    bool mWarnNoMpiWrapper = true;
    QString mTarget;
    int mNumProcesses = 0;
    int mNumNodes = 0;
    QDateTime mStartTime;
    QTimer mContinueJobTimer;
    QTimer mFinishTimer;
    int mLastHistogramBlock = -1;
    int mLastSampleBlock = -1;
    int mLastTorsampBlock = -1;
    int mLastExpectedTorsampBlock = -1;
    int mNumStopped = 0;
    int mNumAnalysing = 0;
    int mNumFinished = 0;
    int mProgressSum = 0;
    int mSamplerType = SharedSampler;
    int mWrapperType = PrecompiledWrapper;
    bool mStaticLinked = false;
    bool mMpiUsed = false;
    bool mCollectHistograms = false;
    QPointer<QObject> mIOSummaryProvider;
    const char *mIOSummarySlot = nullptr;
    QString mHostName;
    MetricDefinitions mMetricDefinitions;
    int mStartOffset = 0;
    int mStopOffset = 0;
    bool mStopped = false;
    bool mPrintUnwindErrors = true;
    bool mRocmEnabled = false;
    bool mCudaEnabled = false;
    bool mCudaPcSampling = false;
    bool mCudaMemcpyAnalysis = false;
    bool mTorsampEnabled = false;
    QString mTorsampFilter;
    ProcessSet mSelectedRanks;
    InternStringCache mStringCache;
};
