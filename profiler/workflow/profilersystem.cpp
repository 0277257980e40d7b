#include "profiler/workflow/profilersystem.h"

#include "common/envswitches.h"
#include "config/morvanetool.h"
#include "config/sharedhelpers.h"
#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/iosummary.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "profiler/data/footprinthashtable.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/replies/histogramblockresponse.h"
#include "profiler/replies/positionmetrictableblockresponse.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/replies/profilerprogressresponse.h"
#include "profiler/replies/profilersamplerinitresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "profiler/replies/sendhistogramsresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"
#include "profiler/replies/sendmetricscollectedattheendresponse.h"
#include "profiler/replies/sendsamplesresponse.h"
#include "profiler/replies/sendtorsamptablesresponse.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"

#include <QMetaObject>

#include <algorithm>

namespace {

const char *const numSamplesVariable = "ORQ_NUM_SAMPLES";
const char *const legacyNumSamplesVariable = "MORVANE_SAMPLER_NUM_SAMPLES";

// Whether the histogram switch is on: the first of its two names that is set.
bool histogramsEnabled()
{
    if (envIsSet("ORQ_ENABLE_HISTOGRAMS"))
        return envIsEnabled("ORQ_ENABLE_HISTOGRAMS");
    return envIsEnabled("MORVANE_SAMPLER_ENABLE_HISTOGRAMS");
}

int requestedNumSamples()
{
    const bool primary = envIsSet(numSamplesVariable);
    const QString text = envStringOr(primary ? numSamplesVariable : legacyNumSamplesVariable,
                                     QString::number(ProfilerSystem::defaultNumSamples));
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok && value >= 1)
        return value;
    qWarning("The value of \"%s\" for %s is invalid. It should be a positive integer greater than 0. Using the "
             "default setting of %d instead.",
             qPrintable(text), primary ? numSamplesVariable : legacyNumSamplesVariable,
             ProfilerSystem::defaultNumSamples);
    return ProfilerSystem::defaultNumSamples;
}

// The continue-job time-out for a stop reason: unset and exit have their
// own switches and floors; any other reason plays on at once.
int continueJobTimeoutMs(int stopReason)
{
    switch (stopReason) {
    case 0:
        return std::max(envInt(envSwitchName("CONTINUE_JOB_UNSET_TIMEOUT_MS"), 30000), 30000);
    case 1:
        return std::max(envInt(envSwitchName("CONTINUE_JOB_EXIT_TIMEOUT_MS"), 10000), 10000);
    default:
        return 0;
    }
}

} // namespace

ProfilerSystem::ProfilerSystem(const QString &target, int numProcesses, int numNodes, unsigned flags,
                               int samplerType, int wrapperType, const MetricDefinitions &metricDefinitions,
                               int startOffset, int stopOffset, bool cudaPcSampling, bool cudaMemcpyAnalysis,
                               bool torsampEnabled, const QString &torsampFilter, const ProcessSet &selectedRanks,
                               const QString &hostName)
    : mTarget(target),
      mNumProcesses(numProcesses),
      mNumNodes(numNodes),
      mSamplerType(samplerType),
      mWrapperType(wrapperType),
      mStaticLinked(flags & StaticLinked),
      mMpiUsed(flags & MpiUsed),
      mHostName(hostName),
      mMetricDefinitions(metricDefinitions),
      mStartOffset(startOffset),
      mStopOffset(stopOffset),
      mCudaPcSampling(cudaPcSampling),
      mCudaMemcpyAnalysis(cudaMemcpyAnalysis),
      mTorsampEnabled(torsampEnabled),
      mTorsampFilter(torsampFilter),
      mSelectedRanks(selectedRanks)
{
    mCollectHistograms = histogramsEnabled();
    mNumSamples = requestedNumSamples();
    mContinueJobTimer.setSingleShot(true);
    connect(&mContinueJobTimer, &QTimer::timeout, this, &ProfilerSystem::continueJob);
}

ProfilerSystem::~ProfilerSystem()
{
    // The play action is cancelled as the session goes (its destroyed
    // signal); what the cancel reports must not reach a session half gone.
    const QList<Action *> actions = findChildren<Action *>(QString(), Qt::FindDirectChildrenOnly);
    for (Action *action : actions)
        action->disconnect(this);
    if (!mSamplesGathered)
        delete mProfilerData;
}

ProfilerData *ProfilerSystem::takeData()
{
    ProfilerData *profile = mProfilerData;
    mProfilerData = nullptr;
    return profile;
}

int ProfilerSystem::sampleBlockSize(int n)
{
    return std::max(numBlocksFor(n, 100), 1);
}

int ProfilerSystem::numBlocksFor(int n, int size)
{
    size = std::max(size, 1);
    return (size + n - 1) / size;
}

QString ProfilerSystem::samplerTypeText(int samplerType)
{
    switch (samplerType) {
    case SharedSampler:
        return QStringLiteral("SharedSampler");
    case StaticSampler:
        return QStringLiteral("StaticSampler");
    default:
        return QString();
    }
}

QString ProfilerSystem::wrapperTypeText(int wrapperType)
{
    switch (wrapperType) {
    case PrecompiledWrapper:
        return QStringLiteral("PrecompiledWrapper");
    case SharedWrapper:
        return QStringLiteral("SharedWrapper");
    case StaticWrapper:
        return QStringLiteral("StaticWrapper");
    default:
        return QString();
    }
}

void ProfilerSystem::setGpuProfiling(bool rocmEnabled, bool cudaEnabled)
{
    mRocmEnabled = rocmEnabled;
    mCudaEnabled = cudaEnabled;
    mGpuProfiling = rocmEnabled || cudaEnabled;
}

void ProfilerSystem::setPrintUnwindErrors(bool print)
{
    mPrintUnwindErrors = print;
}

void ProfilerSystem::setIOSummaryProvider(QObject *provider, const char *slot)
{
    mIOSummaryProvider = provider;
    mIOSummarySlot = slot;
}

QString ProfilerSystem::responseNamespace() const
{
    static const QString key = QStringLiteral("orq");
    return key;
}

void ProfilerSystem::report(int code, const QString &message)
{
    Exception exception(code, message);
    emit reportException(&exception);
}

void ProfilerSystem::writeToLog(const QString &message) const
{
    if (VSystem2 *system = VSystem2::instance())
        system->writeToLog(QString(), message);
}

void ProfilerSystem::sendCommandToAllProcesses(Command &cmd)
{
    emit sendCommand(cmd);
}

void ProfilerSystem::sendToAll(const QString &name, bool responseRequired, const QVariantMap &arguments)
{
    Command command(name, QStringLiteral("profiler"));
    command.setProcesses(VProcess::allProcesses());
    command.setResponseRequired(responseRequired);
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        command.setArgument(it.key(), it.value());
    sendCommandToAllProcesses(command);
}

// ---- The run

void ProfilerSystem::start()
{
    if (mStarted)
        qWarning("Attempt to start profiling with ProfilerSystem multiple times");
    mStarted = true;

    sendToAll(QStringLiteral("init plugin"), false);

    auto *play = new Action(this);
    play->setMergedResponse(new ProfilerPlayResponse);
    connect(this, &QObject::destroyed, play, &Action::cancel);
    connect(play, &Action::newResponse, this, &ProfilerSystem::processIntermediatePlayResponse);
    connect(play, &Action::completeMergedResponse, this, &ProfilerSystem::processCompletePlayResponse);

    Command command(QStringLiteral("orq_play"), QStringLiteral("profiler"), play);
    command.setProcesses(VProcess::allProcesses());
    command.setResponseRequired(true);
    command.setArgument(QStringLiteral("numSamples"), 2 * mNumSamples);
    const QString wrapper = wrapperTypeText(mWrapperType);
    if (!wrapper.isEmpty())
        command.setArgument(QStringLiteral("wrapperType"), wrapper);
    const QString sampler = samplerTypeText(mSamplerType);
    if (!sampler.isEmpty())
        command.setArgument(QStringLiteral("samplerType"), sampler);
    command.setArgument(QStringLiteral("staticLinked"), yesNoText(mStaticLinked));
    command.setArgument(QStringLiteral("metricDefinitions"), mMetricDefinitions.toVariantMap());
    command.setArgument(QStringLiteral("startOffset"), uint(mStartOffset));
    command.setArgument(QStringLiteral("stopOffset"), uint(mStopOffset));
    command.setArgument(QStringLiteral("enableLineMetrics"), yesNoText(!envSwitchEnabled("DISABLE_LINE_METRICS")));
    mStartTime = QDateTime::currentDateTime();
    command.setArgument(QStringLiteral("timestamp"), uint(mStartTime.toSecsSinceEpoch()));
    command.setArgument(QStringLiteral("selectedRanks"), mSelectedRanks.toString());
    command.setArgument(QStringLiteral("cudaEnabled"), yesNoText(mCudaEnabled));
    command.setArgument(QStringLiteral("rocmEnabled"), yesNoText(mRocmEnabled));
    command.setArgument(QStringLiteral("enableCudaPcSampling"), yesNoText(mCudaPcSampling));
    command.setArgument(QStringLiteral("enableCudaMemcpyAnalysis"), yesNoText(mCudaMemcpyAnalysis));
    command.setArgument(QStringLiteral("enableTorsamp"), yesNoText(mTorsampEnabled));
    command.setArgument(QStringLiteral("torsampFilter"), mTorsampFilter);
    command.setArgument(QStringLiteral("printUnwindErrors"), yesNoText(mPrintUnwindErrors));

    if (VSystem2 *system = VSystem2::instance())
        system->setProfilingActive(true);
    VProcess::setProcessesRunning(VProcess::allProcesses(), true);

    sendCommandToAllProcesses(command);
    emit profilingStarted();
}

void ProfilerSystem::stop()
{
    mStopped = true;
    sendToAll(QStringLiteral("orq_stop"), false);
}

void ProfilerSystem::processIntermediatePlayResponse(Command *, Response *r)
{
    const QString where = QString::fromLatin1(Q_FUNC_INFO);
    writeToLog(QStringLiteral("%1: Setting up continueJobs timeout").arg(where));
    if (!r)
        return;
    VProcess::setProcessesRunning(r->processes(), false);
    const auto *play = dynamic_cast<ProfilerPlayResponse *>(r);
    const int stopReason = play ? play->stopReason() : 0;
    const int timeout = continueJobTimeoutMs(stopReason);
    writeToLog(QStringLiteral("%1: Stop Reason %2, timeout = %3").arg(where).arg(stopReason).arg(timeout));
    if (timeout > 0) {
        writeToLog(QStringLiteral("%1: Starting timeout").arg(where));
        mContinueJobTimer.start(timeout);
    } else {
        writeToLog(QStringLiteral("%1: Stopping timeout").arg(where));
        mContinueJobTimer.stop();
    }
}

void ProfilerSystem::continueJob()
{
    writeToLog(QStringLiteral("%1: Running all remaining processes to completion").arg(QLatin1String(Q_FUNC_INFO)));
    VProcess::playProcesses(VProcess::pausedProcesses(), true);
}

void ProfilerSystem::processCompletePlayResponse(Command *, Response *r)
{
    mContinueJobTimer.stop();
    const QDateTime finishTime = QDateTime::currentDateTime();
    auto *play = dynamic_cast<ProfilerPlayResponse *>(r);
    if (!play) {
        report(22001, QStringLiteral("ProfilerPlayResponse expected, received %1")
                          .arg(r ? r->name() : QStringLiteral("nothing")));
        return;
    }

    readRunLength(*play);
    if (play->isInterrupted())
        mStopped = true;
    const ProfilerData::GatheredRun run = gatheredRun(*play, finishTime, providedIOSummary());

    if (!mSamplesGathered)
        delete mProfilerData;
    mProfilerData = new ProfilerData(run);
    mProfilerData->setProfiledRanks(mSelectedRanks.toDisplayString(true));
    mProfilerData->setFootprints(play->footprints());
    checkFootprints(play->footprints());

    mSamples = std::make_unique<SampleList>();
    mSamples->reserve(std::min(std::max(mNumSamples, 0), SampleBlockResponse::maxReservedSamples));

    if (play->hasArchitecture())
        mProfilerData->setSystemArch(play->architecture(), play->processorType());
    const QMap<QString, ScalarMetric> metrics = play->metrics();
    for (const ScalarMetric &metric : metrics)
        mProfilerData->addWholeRunMetric(metric);

    const auto *action = qobject_cast<Action *>(sender());
    if (action && !action->processesRemoved())
        QMetaObject::invokeMethod(this, &ProfilerSystem::profilingComplete, Qt::QueuedConnection);

    if (play->mpiThreadMultiple())
        showInformationBoxWithAppTitle(
            MainWindow::instance(),
            tr("Your program makes MPI calls on non-main threads.\nThe activity chart will reflect the time spent "
               "in MPI calls, however MPI metrics will not include MPI activity on non-main threads."));
}

void ProfilerSystem::readRunLength(const ProfilerPlayResponse &play)
{
    const ScalarMetric recorded = play.metric(QStringLiteral("num_samples"));
    const ScalarMetric runtime = play.metric(QStringLiteral("runtime_ms"));
    if (recorded.isValid() && runtime.isValid()) {
        mNumSamplesRecorded = recorded.max().toInt();
        mDurationMs = runtime.max().toInt64();
    } else {
        mNumSamplesRecorded = 0;
        mDurationMs = 0;
    }
    mNumSamples = std::min(mNumSamples, mNumSamplesRecorded);
}

const IOSummary *ProfilerSystem::providedIOSummary() const
{
    const IOSummary *provided = nullptr;
    if (mIOSummaryProvider && mIOSummarySlot)
        QMetaObject::invokeMethod(mIOSummaryProvider.data(), mIOSummarySlot, Qt::DirectConnection,
                                  Q_RETURN_ARG(const IOSummary *, provided));
    return provided;
}

ProfilerData::GatheredRun ProfilerSystem::gatheredRun(const ProfilerPlayResponse &play, const QDateTime &finishTime,
                                                      const IOSummary *summary) const
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = mNumSamples;
    run.target = mTarget;
    run.targetProcs = mNumProcesses;
    run.nodes = mNumNodes;
    run.timestamp = mStartTime;
    run.samplerStartOffset = mStartOffset;
    run.finishedTimestamp = finishTime;
    run.samplerStoppedEarly = mStopped;
    run.notes = QString::fromLocal8Bit(qgetenv("MORVANE_NOTES"));
    run.samplerKind = mSamplerType;
    run.wrapperKind = mWrapperType;
    run.metricDefinitions = mMetricDefinitions;
    run.launchHost = mHostName;
    run.ompNumThreadsValues = play.ompNumThreadsStrings();
    // Enabled when asked for and the backend says it was.
    run.gpuProfilingEnabled = mGpuProfiling && play.gpuProfilingEnabled();
    run.pcSampling = mCudaPcSampling;
    run.memcpyAnalysis = mCudaMemcpyAnalysis;
    run.cudaUsed = play.cudaUsed();
    run.rocmUsed = play.rocmUsed();
    if (summary)
        run.ioSummary = *summary;
    run.hasRegions = play.hasOmpRegions() ? ProfilerData::HasRegions::Yes : ProfilerData::HasRegions::No;
    run.ompRuntimes = play.ompRuntimes();
    run.pythonRootScriptName = play.pythonRootScriptName();
    run.libraries = play.libraries();
    return run;
}

void ProfilerSystem::checkFootprints(const FootprintHashTable &footprints)
{
    const int count = countFootprintLabels(footprints);
    if (count > maxFootprints)
        report(22004, QString::number(count));
}

void ProfilerSystem::processResponse(ProfilerProgressResponse *response)
{
    mNumStopped += response->stopped();
    mNumAnalysing += response->analysing();
    mNumFinished += response->finished();
    mProgressSum += qint32(response->progress());
    if (mNumStopped != mNumProcesses) {
        emit profilingProgressChanged(mNumProcesses - mNumStopped);
        return;
    }
    if (response->stopped() > 0) {
        emit profilingProgressChanged(0);
        emit profilingStopped();
    }
    // A job of no processes reports progress 0 rather than dividing by 0.
    emit analysisProgressChanged(mNumProcesses - mNumAnalysing, mProgressSum / std::max(mNumProcesses, 1));
}

void ProfilerSystem::processResponse(ProfilerSamplerInitResponse *response)
{
    if (!response->wrappedMpi() && mMpiUsed && mWarnNoMpiWrapper) {
        mWarnNoMpiWrapper = false;
        emit noMpiWrapperWarning();
    }
}

template <typename R>
bool ProfilerSystem::deliverAs(Response *response)
{
    auto *typed = dynamic_cast<R *>(response);
    if (typed)
        processResponse(typed);
    return typed;
}

void ProfilerSystem::responseReceived(Response *response)
{
    if (!response)
        return;
    // By name, in this order; a reply of a known name but of another class
    // counts as unrecognised.
    using Deliver = bool (ProfilerSystem::*)(Response *);
    static const struct
    {
        const char *name;
        Deliver deliver;
    } table[] = {
        {"orq_progress_response", &ProfilerSystem::deliverAs<ProfilerProgressResponse>},
        {"orq_send_samples_response", &ProfilerSystem::deliverAs<SendSamplesResponse>},
        {"orq_send_histograms_response", &ProfilerSystem::deliverAs<SendHistogramsResponse>},
        {"orq_histogram_block_response", &ProfilerSystem::deliverAs<HistogramBlockResponse>},
        {"orq_send_external_metrics_response", &ProfilerSystem::deliverAs<SendMetricsCollectedAtTheEndResponse>},
        {"orq_metric_errors_response", &ProfilerSystem::deliverAs<SendMetricErrorsResponse>},
        {"orq_sample_block_response", &ProfilerSystem::deliverAs<SampleBlockResponse>},
        {"orq_sampler_init", &ProfilerSystem::deliverAs<ProfilerSamplerInitResponse>},
        {"orq_send_position_metric_block_response", &ProfilerSystem::deliverAs<PositionMetricTableBlockResponse>},
        {"orq_send_torsamp_tables_response", &ProfilerSystem::deliverAs<SendTorsampTablesResponse>},
    };
    const QString &name = response->name();
    for (const auto &entry : table) {
        if (name == QLatin1String(entry.name) && (this->*entry.deliver)(response))
            return;
    }
    qWarning("ProfilerSystem::responseReceived: Unrecognised response, ignoring \"%s\"", qPrintable(name));
}

// ---- The end of the job

void ProfilerSystem::finish()
{
    const int timeout = envInt(envSwitchName("MPI_FINALIZE_TIMEOUT_MS"), 300000);
    if (timeout > 0) {
        mFinishTimer.setSingleShot(true);
        connect(&mFinishTimer, &QTimer::timeout, this, &ProfilerSystem::abortFinish, Qt::UniqueConnection);
        mFinishTimer.start(timeout);
    }
    writeToLog(QStringLiteral("%1: Running all processes to completion").arg(QLatin1String(Q_FUNC_INFO)));
    if (VSystem2 *system = VSystem2::instance())
        system->setProfilingActive(false);
    VProcess::playProcesses(VProcess::allProcesses(), true);
}

void ProfilerSystem::stopFinishTimer()
{
    mFinishTimer.stop();
}

void ProfilerSystem::abortFinish()
{
    const MorvaneTool *tool = MorvaneTool::current();
    const QString product = MorvaneTool::currentProductName(QStringLiteral("Orq"));
    QString support = tool ? tool->supportName() : QString();
    if (support.isEmpty())
        support = QStringLiteral("the Tavik Corveth support team");
    qWarning("%s: timed out after %d ms waiting for MPI_Finalize; please inform support via %s.",
             qPrintable(product), mFinishTimer.interval(), qPrintable(support));
    QMetaObject::invokeMethod(this, &ProfilerSystem::finishAborted, Qt::QueuedConnection);
}
