#pragma once

// The debugger's main controller inside the main window. The debugger's
// own docks, menus and process groups come with its views; this form gives
// the window what it needs to run: the debugger's start page, its run
// dialog, the Project Files dock and the find-in-files dialog.

#include "gui/maingui.h"

class KyrMainGUI : public MainGUI
{
    Q_OBJECT

public:
    KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~KyrMainGUI() override;

    void buildMainWindow() override;
    WelcomePage *createWelcomePage(QWidget *parent) override;
    QDialog *createRunDialog(QWidget *parent) override;

    // --- start-up, continuation, lines and frames ---
public:
    // The window parts driven below; the base form (model groups, no
    // docks) while none is set. Not owned.
    void setSessionViews(class KyrSessionViews *views) { mSessionViews = views; }
    class KyrSessionViews *sessionViews() const;

    using MainGUI::finishStartup;
    GpuThreadIdx getGpuKernelDimensions(const QString &kernelName) override;
    int getStackDepthOfCurrentFrame() override;

    // One line buffer per source file named in a stack or in the merged
    // stack tree, keyed by the file's canonical debug path.
    void addStackLineBuffers(ThreadsResponse *threads);
    void addPsvLineBuffers(class PSVModelItem *item);
    class LineBuffer *lineBufferFor(const QString &path);
    // The session's documents, path maps, project files and line buffers
    // go; unsaved changes are asked about first.
    void clearSessionDocuments();

public slots:
    // Processes joined the running session: they join the "All" group, and
    // a job of several executables gets one group per executable.
    void finishStartup(const ProcessRankSet &ranks) override;
    void createAllGroup() override;
    void startSession(int numProcesses, bool checkTarget) override;
    void autoStartTool() override;
    void autoLoadFile() override;
    void continueInOfflineMode() override;
    bool allowRunDialogOnStartup() override;
    void detachOfflineSupport() override;
    bool autoSessionsEnabled() override;
    void continueInOfflineMode0();
    void continueStartSession();
    void attachDialogAccepted();
    void endSessionDueToTraceChangesFailure(const QString &errorMessage);
    void clearLineBuffers(const ProcessRankSet &processes);
    void connectValueWatcher(QObject *obj, const char *slot = "updateValueWatcher()");
    void disconnectValueWatcher(QObject *obj, const char *slot = "updateValueWatcher()");
    void bottomFrame();
    void downFrame();

protected:
    class KyrSessionViews *mSessionViews = nullptr;
    QMap<QString, std::shared_ptr<class LineBuffer>> mLineBuffers;
    int mPendingStartProcesses = 0;
    bool mPendingStartFromAutoStart = false;
    bool mTraceChangesDone = false;
    // --- end of start-up, continuation, lines and frames ---
};
