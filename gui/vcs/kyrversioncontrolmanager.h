#pragma once

// The debugger's version-control manager: the shared manager with the
// debugger's per-line variable tables and project files, and the signals
// of the trace of changed lines at session start-up. Tracing the changes
// comes with the version-control subsystem.

#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"

#include <QHash>
#include <QStringList>
#include <QVector>

class ProjectFilesIndex;

class KyrVersionControlManager : public version_control::Manager
{
    Q_OBJECT

public:
    using VariablesPerLineHash = QHash<QString, QVector<QStringList> *>;

    KyrVersionControlManager(Portal *portal, MainGUI *gui, QWidget *window, VariablesPerLineHash *variablesPerLine,
                             ProjectFilesIndex *projectFilesIndex);

    VariablesPerLineHash *variablesPerLine() const { return mVariablesPerLine; }
    ProjectFilesIndex *projectFilesIndex() const { return mProjectFilesIndex; }

signals:
    void doneTraceChanges();
    void traceChangesFailed(const QString &error);

public slots:
    void onSessionStartupComplete();

private:
    VariablesPerLineHash *mVariablesPerLine = nullptr;
    ProjectFilesIndex *mProjectFilesIndex = nullptr;
};
