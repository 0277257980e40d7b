#pragma once

// Small session objects of one main GUI: the stopped-processes manager that
// follows which processes stopped, the build manager with its output dock,
// and the exit monitor that watches for the program's end.

#include "common/processset.h"
#include "config/saveable.h"
#include "debugger/gui/breakpoints/monitors/exitmonitor.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTime>

#include <memory>

class BuildCommand;
class BuildConfigDialog;
class BuildOutputDockWidget;
class MainGUI;
class Portal;
class QAction;
class QColor;
class QLabel;
class QMainWindow;
class SimpleViewer;

class StoppedProcsManager : public QObject
{
    Q_OBJECT

public:
    explicit StoppedProcsManager(MainGUI *gui);

    ProcessRankSet stopped() const { return mStopped; }

public slots:
    void procChanged();
    void reportStopped(const ProcessRankSet &ranks);
    void clear();

private:
    ProcessRankSet mStopped;
};

// Builds the program before a run: a configured shell command, run in a
// configured directory on the side the program lives on (through the
// portal's "BuildCommandImpl"), its output in the "Build Output" dock and
// its start, end and failure in the logbook. The settings go into session
// files under the name "BuildManager".
class BuildManager : public QObject, public Saveable
{
    Q_OBJECT

public:
    explicit BuildManager(MainGUI *gui);
    ~BuildManager() override;

    bool isBuildAvailable() const;
    bool isAbortAvailable() const;
    bool isBuilding() const { return mBuilding; }
    QString command() const { return mBuildCommand; }
    QString workingDirectory() const { return mWorkingDirectory; }
    QString defaultWorkingDirectory() const { return mDefaultWorkingDirectory; }
    BuildConfigDialog *configDialog() const;
    BuildOutputDockWidget *outputDock() const { return mOutputDock; }

    // New actions owned by the manager.
    Q_INVOKABLE QAction *createBuildAction(bool withConfigureMenu, bool withShortcut);
    Q_INVOKABLE QAction *createConfigureBuildAction();
    Q_INVOKABLE QAction *createAbortAction();

    // The command "make" and the directory of the program's entry point
    // (else the far side's working directory, else the current one).
    void resetToDefaults();
    // Every session load starts from the defaults, whether or not its
    // document has build settings.
    void loadStarting() override;
    bool load(const QDomElement &element, bool partial) override;
    void save(QXmlStreamWriter &writer, bool partial) override;

signals:
    void buildAvailableChanged(bool available);
    void abortAvailableChanged(bool available);
    void smoketestOnly_buildEnded();

public slots:
    void build();
    void abort();
    void openBuildConfigDialog();
    void onBuildConfigurationRequested(const QString &command, const QString &workingDirectory);
    // The main GUI's calls around a change of the connection.
    void onPortalAboutToChange();
    void connectToPortal(Portal *portal);
    void onBuildStarted();
    void onBuildFinished();
    void onBuildFailed(const QString &message);
    void onBuildAborted();
    void onBuildStdout(const QString &output);
    void onBuildStderr(const QString &error);
    void onEditingAllowedChanged();

private:
    void createCommand(Portal *portal);
    void startOutput();
    void finishBuild();
    void showStatus(const QString &text);
    void appendLine(const QString &text, const QColor &colour);
    void logMessage(const QString &text);
    void emitAvailability();
    // True while an abort is unconfirmed (see mAbortsPending).
    bool isFromAbortedRun() const;
    static QString timeText(const QTime &time);

    MainGUI *mGui = nullptr;
    QPointer<BuildConfigDialog> mConfigDialog; // child of the main window
    BuildOutputDockWidget *mOutputDock = nullptr; // owned by the main window
    QString mWorkingDirectory;
    QString mDefaultWorkingDirectory;
    QString mBuildCommand;
    std::unique_ptr<BuildCommand> mCommand;
    bool mBuilding = false;
    QTime mStartTime;
    QElapsedTimer mElapsed;
    bool mBuildAfterConfiguring = false;
    // Aborts the far side has not confirmed yet: until it does, what it
    // reports belongs to the aborted run, whose end is written already.
    int mAbortsPending = 0;
};

// The "Build Output" dock: the build and abort actions, the build's
// output and a status line.
class BuildOutputDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    // `context` is the BuildManager the dock shows.
    BuildOutputDockWidget(QMainWindow *window, QObject *context);

    QObject *buildContext() const { return mContext; }
    SimpleViewer *viewer() const { return mViewer; }
    QLabel *statusLabel() const { return mStatus; }

private:
    QObject *mContext = nullptr;
    SimpleViewer *mViewer = nullptr;
    QLabel *mStatus = nullptr;
};
