#pragma once

// Turns the first profiling session recorded in a communications log (the
// file the XML message stream's log writer makes) into a profile, without
// a backend: the recorded orq_play command gives the session's settings, a
// loader (a ProfilerSystem) is made with them, and the recorded replies are
// fed to it in file order, so that the ordinary gathering builds the
// profile.
//
// What the reader relies on in the log: a line beginning (after trimming)
// with "<all_communications>" opens a session (a log is appended to, so it
// may hold several); a message begins on a line beginning with "<command"
// or "<response", whose attributes are on that line, and ends at the first
// later line beginning with "</command>" or "</response>"; a reply whose
// first line ends with "/>" is complete on that line.
//
// Serves the log conversion (--log2orq). GUI thread.

#include "profiler/workflow/profilersystem.h"

#include <QSet>
#include <QString>
#include <QStringList>

class InitSucceededResponse;
class ProfilerPlayResponse;

class ProfilerSystemLogLoader : public ProfilerSystem
{
    Q_OBJECT
    Q_DISABLE_COPY(ProfilerSystemLogLoader)

public:
    enum LogFilePass { SetupPass = 0, ReplayPass = 1 };

    ProfilerSystemLogLoader(const QString &target, int numProcesses, int numNodes, unsigned flags, int samplerType,
                            int wrapperType, const MetricDefinitions &metricDefinitions, int startOffset,
                            int stopOffset, bool gpuProfiling, bool cudaPcSampling, bool cudaMemcpyAnalysis,
                            bool torsampEnabled, const QString &torsampFilter, const QString &hostName);
    ~ProfilerSystemLogLoader() override;

    // A new profile of the log's first session, which the caller owns, or
    // null with *error set. `sessions` receives the number of sessions the
    // log holds. A log that records the session only in part still gives a
    // profile (with the samples that arrived); then *error holds a warning
    // and the warning is logged. Only a log of no sample fails.
    static ProfilerData *loadLogFile(const QString &path, int *sessions = nullptr, QString *error = nullptr);

    // One pass over the file; false only when it cannot be opened. The
    // setup pass collects the play and init replies, the targets of the
    // "init" commands and the text of the (last) orq_play command of the
    // first session, and counts the sessions of the whole file; the replay
    // pass hands the first session's gathering replies to `system`, notes
    // in `histograms` whether histogram blocks were among them and collects
    // the source files of the "get files" replies.
    static bool parseLogFile(const QString &path, LogFilePass pass, int *sessions, ProfilerPlayResponse *play,
                             InitSucceededResponse *init, QString *targets, QString *playCommand,
                             bool *histograms, ProfilerSystem *system, QSet<QString> *sourceFiles);

    // The source-file names of one recorded "get files" reply.
    static QSet<QString> extractSourceFiles(const QStringList &lines);

public slots:
    void handleException(Exception *exception);
};
