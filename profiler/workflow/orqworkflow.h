#pragma once

// The phases of one profiler main window: configuring a run, starting the
// job, running and sampling it, gathering the samples into a profile,
// finishing the job, shutting the session down, and exploring a profile.
// The workflow owns the backend session of the current run and the profile
// being saved or explored; it talks to the main GUI only through its
// request signals and the session-event slots, and opens no windows of its
// own besides the message boxes of a failed run and the sample-count
// warning.
//
// Its parts: the state machine and the start of a run (orqworkflow.cpp),
// the run's results, saving and loading of profile files and the console
// lines of unattended runs (orqworkflowfiles.cpp), and the CPU metric
// configuration at start-up (orqworkflowcpumetrics.cpp).
//
// GUI thread only. The machine runs on the event loop: a signal emitted in
// an entry slot takes effect after that slot has returned.

#include "debugger/gui/stacks/parallelstackview.h"
#include "profiler/data/metricdefinitions.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QState>
#include <QStateMachine>
#include <QString>

#include <functional>
#include <memory>

class Command;
class Exception;
class IOSummary;
class OrqArgParser;
class ProfilerData;
class ProfilerSystem;
class ProgressObject;
class QAbstractState;
class VSystem2;

// What the CPU metric configuration at start-up made of the configured
// perf-metrics string; all empty until a start-up fills it.
struct CpuMetricsSummary
{
    bool fromFile = false;
    QString source;
    QString events;
    QString modifiers;
    QString fullSpecification;
};

class OrqWorkflow : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqWorkflow)

public:
    // The ids of the states, as the main GUI and the runtime controls use
    // them.
    enum StateId {
        ConfigState = 0,
        StartupState = 1,
        RunState = 2,
        GatherState = 3,
        FinishState = 4,
        ShutdownState = 5,
        ExploreState = 6
    };

    // `ioSummary` (not owned) is the owner's program-output summary, which
    // every profile of a run copies. The machine starts in config
    // (ConfigState) or, when a profile file was named on the command line,
    // in explore (ExploreState); it runs once the event loop runs.
    OrqWorkflow(const IOSummary *ioSummary, int initialStateId, QObject *parent = nullptr);
    ~OrqWorkflow() override;

    // The id of the active state; 0 while the machine is not running.
    int currentStateId() const;
    ProfilerData *profilerData() const { return m_data.get(); }
    ProfilerSystem *profilerSystem() const { return m_system.get(); }
    // Takes over a session made elsewhere (a canned run, a test) as the
    // current run's session, deleting the previous one.
    void setProfilerSystem(ProfilerSystem *system) { setSystem(system); }
    QString currentFile() const { return m_currentFile; }

    void setPrintUnwindErrors(bool on) { m_printUnwindErrors = on; }
    void setSaveGatheredData(bool on) { m_saveGatheredData = on; }
    // Called with each file list the backend sends.
    void setSourceFiles(const QSet<QString> &files) { m_sourceFiles = files; }
    MetricDefinitions metricDefinitions() const { return m_metricDefinitions; }
    CpuMetricsSummary cpuMetricsSummary() const { return m_cpuMetricsSummary; }

    // The start-up step once the main GUI has read the default metric
    // definitions: the CPU metric configuration, then the definitions'
    // check; enteredStartupPhase() on success, startupAborted() otherwise.
    void continueStartup(const MetricDefinitions &definitions);
    // Creates the run's session over the session's system model once the
    // session start has completed, and moves on to the run state. The
    // sampler type is 0 (shared) or 1 (static), the wrapper type 0
    // (precompiled), 1 (shared) or 2 (static). Nothing happens without a
    // system model or a profiler configuration.
    void startProfilingSession(VSystem2 *system, int samplerType, int wrapperType, bool staticLinked);

    // The default profile (or export) file name of a run:
    // PREFIX_[SCRIPT_]Np_Nn_[Tt_][cuda_]yyyy-MM-dd_hh-mm.EXT, with "_1",
    // "_2" ... added before the extension while a file of that name exists
    // in the far side's working directory, where a relative name is
    // written.
    QString defaultOutputFileName(const QString &prefix, const ProfilerData *data, const QString &extension);
    // The console line of a written or failed profile or export file (when
    // console progress is on); a failure of an unattended run sets exit
    // code 1 whether or not the line is printed.
    // `reason`, when known, says why a file was not written.
    void printSaveResult(bool written, const QString &path, const QString &reason = QString());
    // The path the console lines give for a file written through the
    // active portal: a relative name joined to the far side's working
    // directory, where it is written.
    static QString writtenPath(const QString &name);
    // The line an unattended run prints when the export its command line
    // asks for cannot be written where it names it (its folder is missing
    // or takes no file, or the file may not be replaced); empty when
    // nothing stands in the way. Start-up asks before the profile is read
    // or a run begins.
    static QString exportFileProblem(const OrqArgParser &parser);
    // Whether the progress lines go to standard error: the run is
    // unattended or the program runs in debug mode, and the configuration
    // is not silent.
    static bool printsConsoleProgress();
    // Neither "profile" nor "export" was given (or no parser is installed).
    static bool isInteractiveRun();
    // How an unattended run ends the application's event loop once it is
    // done (QCoreApplication::quit unless replaced, as tests do; an empty
    // function restores it).
    static void setQuitFunction(const std::function<void()> &quit);

signals:
    void sendCommand(Command &cmd);
    // `ex` lives only while the signal is delivered.
    void reportException(Exception *ex);
    // Shutdown with an active session; true when no profile exists (the
    // main GUI then shows its welcome page).
    void killSession(bool showWelcomePage);
    void metricDefinitionsLoaded(MetricDefinitions metricDefinitions);
    void enteredStartupPhase();
    void enteredRunPhase();
    void enteredGatherPhase();
    void enteredExplorePhase();
    void explorePhaseBackgroundProcessingFinished();

    // The state signals; they drive the transitions.
    void beginStartup();
    void profileLoaded();
    void profilingAborted();
    void profilingFinished();
    void gatherComplete();
    // The gathered profile was saved whole to its file.
    void profileFileWritten();
    void finishComplete();
    void shutdownComplete();
    void exploreComplete();
    void readyToRun();
    void resetAfterSessionTermination();
    void allProcessesFinished();
    void startupAborted();
    void finishAborted();

    // Listeners may veto the definitions of a run or a loaded profile by
    // setting *success to false.
    void loadAndCheckReportDefinitions(MetricDefinitions metricDefinitions, bool *success);
    // The progress lives only while the load or save runs.
    void loadingFile(ProgressObject *obj);
    void savingFile(ProgressObject *obj);
    void loadFileFailed();

    // The requests to the main GUI.
    void requestConfiguration();
    void requestRunDisplay(ProfilerSystem *system);
    void requestFunctionsExport(ProfilerData *data, QString outputFile, ParallelStackView::ExportFormat format);
    void requestJsonExport(ProfilerData *data, QString outputFile);
    void requestConfigSummaryBeAddedTo(ProfilerData &data);
    void requestExplorationGUI(ProfilerData *data);

public slots:
    // The main GUI's session events (sessionTerminated below).
    void sessionInitiated();
    void sessionTerminating();
    // Starts the start-up phase of a run.
    void runAndProfile();
    // Loads a profile file and, when it reads, explores it; false (with
    // loadFileFailed()) when it does not.
    bool loadProfileFile(QString filename);
    // Frees the profile and returns to config.
    void endExplorePhase();
    void sessionTerminated();
    // The user's stop; the program is stopped once per run however often
    // this is called.
    void stop();
    void cancelLoadingProfileFile();

private slots:
    void startupEntered();
    void configEntered();
    void runEntered();
    void gatherEntered();
    void finishEntered();
    void shutdownEntered();
    void exploreEntered();

    void checkRunResults();
    void saveGatheredData(ProfilerData *data);
    void maybePrintAnalysisStarted();
    // Asked for by slot name by the session when it makes the profile.
    const IOSummary *provideIOSummary();
    QString pythonScriptFilenameFragment(const ProfilerData *data);

private:
    void addStates();
    QState *addState(StateId id, void (OrqWorkflow::*entered)());
    void setSystem(ProfilerSystem *system);
    void discardSystem();
    void discardSystemLater();
    void releaseSystem();
    void setData(std::unique_ptr<ProfilerData> data);
    // The start-up CPU metric configuration; false after it emitted
    // startupAborted().
    bool configureCpuMetrics();
    // The too-few-samples warning of the explore phase.
    void checkSampleCount();
    void requestExport();
    void reportSessionLost();
    // The configured output name for the first profile of the program, else
    // the default name.
    QString outputFileNameFor(const ProfilerData *data);
    static void setFailureExitCode();
    static void quitApplication();
    static QString shortName();
    // "Orq failed to write to PATH", with the reason when known.
    static QString failureLine(const QString &path, const QString &reason);

    const IOSummary *m_ioSummary = nullptr;
    QString m_currentFile;
    std::unique_ptr<ProfilerSystem> m_system;
    std::unique_ptr<ProfilerData> m_data;
    QStateMachine m_machine{this};
    QHash<QAbstractState *, int> m_stateIds;
    bool m_analysisStartPrinted = false;
    bool m_stopRequested = false;
    // orq_stop went to the current session already.
    bool m_stopSent = false;
    MetricDefinitions m_metricDefinitions;
    bool m_saveGatheredData = true;
    bool m_printUnwindErrors = true;
    CpuMetricsSummary m_cpuMetricsSummary;
    QSet<QString> m_sourceFiles;
    bool m_sessionActive = false;
    // The session ended while the job was running or its samples were
    // gathered: the run is over without a profile.
    bool m_sessionLost = false;
};
