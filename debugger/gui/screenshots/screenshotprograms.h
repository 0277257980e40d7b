#pragma once

// The pretend programs the documentation scenes show as stopped in a
// many-process job, and the scope objects that put their data into the
// debugger's windows: the fake processes and groups, the example source
// in the code viewer, the project files, a process's threads, the parallel
// stack view and the canned Locals and Evaluate values. Each scope object
// does its work when made and undoes it when it ends.

#include "debugger/gui/kyrscreenshots.h"

#include <QExplicitlySharedDataPointer>
#include <QPointer>
#include <QString>
#include <QStringList>

class CodeEditor;
class KyrMainGUI;
class QTimer;
class ThreadsResponse;
class VariableModel;
class VariablesResponse;

namespace ScreenshotValues {

// The values a variable view shows stand for the backend's answers to the
// refreshes the scene causes (switching a view on, a new current process):
// while the object lives, a refresh's time-out, which blanks a view left
// without an answer a tenth of a second after the refresh, blanks nothing.
// Otherwise whether a grab showed the values would depend on how long the
// scene took to get to it, and on a loaded machine it often does not.
class RefreshAnswered
{
    Q_DISABLE_COPY(RefreshAnswered)

public:
    explicit RefreshAnswered(VariableModel *model);
    ~RefreshAnswered();

private:
    QPointer<QTimer> m_timeout;
    bool m_wasBlocked = false;
};

} // namespace ScreenshotValues

// The debugged program: its process count, the threads of a rank and the
// sources it was built from.
class KyrScreenshots::Program
{
    Q_DISABLE_COPY(Program)

public:
    Program() = default;
    virtual ~Program();

    // Where the pretend job's examples lie on its cluster, as the
    // debugger reports their files: "/home/user/kyr/examples". A picture
    // of files a scene read from the installation names them there, as
    // the job would.
    static QString debugExamplesDirectory();

    virtual int processCount() const;
    // A new thread list for the rank (the caller holds the reference), or
    // null when the program has no threads.
    virtual QExplicitlySharedDataPointer<ThreadsResponse> threadsResponse(int rank) const;
    virtual QStringList sourceFiles() const;

protected:
    // One thread with one frame at the position, for the rank.
    static QExplicitlySharedDataPointer<ThreadsResponse> singleFrameThreads(int rank, const QString &file,
                                                                             int line, const QString &function);
};

// The C greeting of the installation's examples/, stopped at line 148 on
// rank 0 and at 141 on the others.
class KyrScreenshots::HelloCProgram : public KyrScreenshots::Program
{
    Q_DISABLE_COPY(HelloCProgram)

public:
    explicit HelloCProgram(int count) : m_count(count) {}

    int processCount() const override { return m_count; }
    QExplicitlySharedDataPointer<ThreadsResponse> threadsResponse(int rank) const override;
    QStringList sourceFiles() const override;

    // Where the program was built, as the debugger reports its file.
    static QString debugPath();
    // The installation's copy of the source.
    static QString localPath();

private:
    int m_count = 512;
};

// The Fortran 77 greeting, stopped at line 58 on rank 0 and 51 on the others.
class KyrScreenshots::HelloFProgram : public KyrScreenshots::Program
{
    Q_DISABLE_COPY(HelloFProgram)

public:
    HelloFProgram() = default;
    QExplicitlySharedDataPointer<ThreadsResponse> threadsResponse(int rank) const override;
};

// The Fortran test program of the installation's f_linear directory.
class KyrScreenshots::TestLinearProgram : public KyrScreenshots::Program
{
    Q_DISABLE_COPY(TestLinearProgram)

public:
    TestLinearProgram() = default;
    QStringList sourceFiles() const override;

    // The installation's f_linear directory.
    static QString directory();
    // The same directory of the pretend job (f_linear among its examples).
    static QString debugDirectory();
};

// The program's processes, named, placed on hosts comp000, comp001, ...
// four to a host, the group of all processes and up to `groupLimit` - 1
// strided groups; the first group current at its first process.
class KyrScreenshots::FakeProcesses
{
    Q_DISABLE_COPY(FakeProcesses)

public:
    FakeProcesses(KyrMainGUI *gui, const Program &program, int groupLimit);
    ~FakeProcesses();

private:
    QPointer<KyrMainGUI> m_gui;
};

// hello.c open in the code viewer under its build path.
class KyrScreenshots::HelloSourceShown
{
    Q_DISABLE_COPY(HelloSourceShown)

public:
    explicit HelloSourceShown(KyrMainGUI *gui);
    ~HelloSourceShown();

    // The editor's file shown as its user's own, which they may change,
    // whoever may write the installation's copy.
    static void showAsOwnFile(CodeEditor *editor);

private:
    QPointer<KyrMainGUI> m_gui;
    // The source helpers' state before: off while the source is shown.
    bool m_helpersEnabled = true;
};

// The program's sources in the project files index.
class KyrScreenshots::ProjectFilesLoaded
{
    Q_DISABLE_COPY(ProjectFilesLoaded)

public:
    ProjectFilesLoaded(KyrMainGUI *gui, const Program &program);
    ~ProjectFilesLoaded();

private:
    void removeAddedFiles();

    QPointer<KyrMainGUI> m_gui;
    QStringList m_added;
};

// The pretend job's sources in the project files index as its user's
// session lists them: each file the debugger reports, found where the job
// built it. The code viewer shows the installation's copy (HelloSourceShown);
// the pane names the job's folders, so that its tree, and with it the
// picture, is the same wherever the program is installed.
class KyrScreenshots::JobSourcesListed
{
    Q_DISABLE_COPY(JobSourcesListed)

public:
    JobSourcesListed(KyrMainGUI *gui, const QStringList &debugPaths);
    ~JobSourcesListed();

private:
    QPointer<KyrMainGUI> m_gui;
};

// The canned expressions in the Evaluate view, with their sparklines.
class KyrScreenshots::EvaluateValues
{
    Q_DISABLE_COPY(EvaluateValues)

public:
    explicit EvaluateValues(KyrMainGUI *gui);
    ~EvaluateValues();

private:
    QPointer<VariableModel> m_model;
    ScreenshotValues::RefreshAnswered m_answered;
};

// The locals of hello.c's main in the Locals view, with their sparklines.
class KyrScreenshots::LocalsValues
{
    Q_DISABLE_COPY(LocalsValues)

public:
    explicit LocalsValues(KyrMainGUI *gui);
    ~LocalsValues();

private:
    QPointer<VariableModel> m_model;
    ScreenshotValues::RefreshAnswered m_answered;
};

// The program's threads given to the process of the rank, with its
// line markers in the code viewer.
class KyrScreenshots::ProcessThreadsLoaded
{
    Q_DISABLE_COPY(ProcessThreadsLoaded)

public:
    ProcessThreadsLoaded(KyrMainGUI *gui, const Program &program, int rank);
    ~ProcessThreadsLoaded();

private:
    QPointer<KyrMainGUI> m_gui;
    int m_rank = -1;
};

// The merged stacks of all the program's processes in the parallel stack
// view; left there after the scene.
class KyrScreenshots::ParallelStackLoaded
{
public:
    // Every process of the program, or only the one of rank `onlyRank`
    // (what the view holds in process focus).
    ParallelStackLoaded(KyrMainGUI *gui, const Program &program, int onlyRank = -1);
};

// The per-process statistics and sparklines of a model's top-level values.
class KyrScreenshots::SparklineStatistics
{
public:
    static QExplicitlySharedDataPointer<VariablesResponse> build(VariableModel *model);
    // The values as the model's top-level values, with their statistics,
    // as the answer to the view's latest refresh (RefreshAnswered).
    static void show(VariableModel *model, const QExplicitlySharedDataPointer<VariablesResponse> &values);
};
