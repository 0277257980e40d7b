#pragma once

// The debugger's version-control manager: the shared manager, plus runs
// that put a breakpoint at the start of every run of lines a revision
// changed, or tracepoints on those lines (and the line after each run)
// recording the variables the lines use; and, with the trace-changes
// option, such a tracepoint run for the working copy's current revision at
// the end of the session's start-up.

#include "gui/vcs/versioncontrolmanager.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QVector>

class Breakpoint;
class Command;
class ProjectFilesIndex;

class Response;
class VSystem2;

class KyrVersionControlManager : public version_control::Manager
{
    Q_OBJECT
    Q_DISABLE_COPY(KyrVersionControlManager)

public:
    using VariablesPerLine = QVector<QStringList>;
    using VariablesPerLineHash = QHash<QString, VariablesPerLine *>;
    // The breakpoint model's kinds.
    enum Kind { BreakpointKind = 0, TracepointKind = 2, NoKind = 3 };

    KyrVersionControlManager(Portal *portal, QObject *parent, QWidget *dialogParent,
                             VariablesPerLineHash *variablesCache, ProjectFilesIndex *projectFilesIndex);
    ~KyrVersionControlManager() override;

    version_control::AnnotationController *createAnnotationController(CodeEditor *editor,
                                                                      Scrivel::BaseScrivelWidget *textWidget) override;
    bool isInfoWanted() override;

    VariablesPerLineHash *variablesPerLine() const { return mVariablesCache; }
    ProjectFilesIndex *projectFilesIndex() const { return mProjectFilesIndex; }
    bool isBusy() const { return mBusy; }
    // A run is under way (from its first step to its end).
    bool isRunning() const { return mProgress != nullptr; }
    int kind() const { return mKind; }
    QString revision() const { return mRevision; }
    bool isTracingChanges() const { return mTraceChanges; }
    QProgressDialog *progressDialog() const { return mProgress; }

signals:
    void addPointsFinished();
    void addPointsFailed();
    void addPointsCancelled();
    void traceChangesFailed(const QString &error);
    void doneTraceChanges();

public slots:
    void addBreakpointsForRevision(const QString &revision, const QString &directory);
    void addTracepointsForRevision(const QString &revision, const QString &directory);
    void onSessionStartupComplete(VSystem2 *system);
    void gatherNextInfo();
    void gatherJobFinished(const QString &filePath);
    void addTracepointsForLineBlock(QList<Breakpoint *> &pointsList, QPair<int, int> lineBlock,
                                    const QString &filename, const QVector<QStringList> &linesToVars);
    void onMainPositionFound(Command *command, Response *r);
    void onGatherFailed(const QString &reason) override;
    void onGatherTimeout() override;

private:
    void startRun(int kind, const QString &revision, const QString &directory);
    bool listFilesOfRun(const QString &revision, const QString &directory);
    void addPointsOfRun();
    QList<Breakpoint *> createPointsOfRun();
    void fillVariablesOf(const QString &file, int lineRows);
    bool confirm(const QString &title, const QString &text);
    // The run's end, whichever it is.
    void endRun();
    void failRun(const QString &message);
    void cancelRun();
    void finishRun();
    // The model of a file of the run is watched: when the manager clears
    // its caches the run ends instead of reading a deleted model.
    void watchModel(version_control::ItemModel *model);
    QString connectionLostOr(const QString &text) const;
    QString kindWord() const;

    // Trace changes: the trace's end, reported once; every end clears the
    // trace flag and the offline link from gatherFailed.
    void reportTraceFailure(const QString &text);
    void endTrace(bool done, const QString &failureText);

    VariablesPerLineHash *mVariablesCache = nullptr;
    ProjectFilesIndex *mProjectFilesIndex = nullptr;
    bool mBusy = false;
    int mKind = NoKind;
    QStringList mFilesToGather;
    QStringList mGatheredFiles;
    QString mRevision;
    QString mAwaitedFile;
    QPointer<QProgressDialog> mProgress;
    bool mTraceChanges = false;
    QMetaObject::Connection mGatherFailedLink;
    QList<QMetaObject::Connection> mWatchedModels;
};
