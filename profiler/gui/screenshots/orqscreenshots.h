#pragma once

// The profiler's documentation screenshot scenes. Each slot puts the real
// profiler window into one documented state (a canned profile loaded from
// below the data root, a dialog filled with example values, a canned run)
// and saves one image into the current directory. start() of the base runs
// them in the order they are declared here; every wait inside a scene is a
// nested event loop, so the scenes run inside a coroutine.
//
// The scenes are split over two files: orqscreenshots.cpp (start page,
// dialogs, the running profile and the CPU views, with the loaders, waits
// and grabs all scenes share) and orqscreenshotsviews.cpp (GPU, Torsamp,
// regions, thread mode and file I/O).

#include "gui/screenshots.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class CodeEditor;
class MetricView;
class OrqMainGUI;
class OrqOptionsDialog;
class ProfilerSystem;
class QWidget;

class OrqScreenshots : public Screenshots
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqScreenshots)

public:
    // `target` is the main window the scenes grab (it owns the driver);
    // `mainGui` may be null, in which case every scene does nothing.
    OrqScreenshots(QObject *target, OrqMainGUI *mainGui, QObject *parent);
    ~OrqScreenshots() override;

    OrqMainGUI *orqMainGui() const { return mMainGui; }
    // The directory below which the canned profiles and sources lie.
    QString dataRoot() const;

public slots:
    void welcomePage();
    void configureCpuMetricsDialog();
    void runDialog();
    void pythonRunDialog();
    void pythonProfilingExplore();
    void runningPage();
    void singleProcRunDialog();
    void sendingInput();
    void customMPIScripts();
    void substituteMPICommands();
    void standardOutputAndError();
    void sourceCode();
    void projectFiles();
    void metrics();
    void lineMetrics();
    void regionOfTime();
    void mainWindow();
    void openMpRegions();
    void orqFunctionsView();
    void processesAndCoresDialog();
    void gpuCudaLineMetrics();
    void gpuCudaSourceCode();
    void gpuCudaRunDialog();
    void gpuCudaKernelsView();
    void gpuCudaKernelsViewNoAnalysis();
    void gpuCudaMemoryTransfersMetrics();
    void gpuCudaMemoryTransfersCallsites();
    void gpuWarpStallReasons();
    void gpuRocmKernelsView();
    void gpuRocmMetricsView();
    void gpuRocmProfiling();
    void gpuSourceCode();
    void torsampTablesFlatView();
    void torsampTablesTreeView();
    void torsampSourceCodeGlyphs();
    void torsampRunDialog();
    void torsampWarningMessages();
    void torsampPopUpWarningMessage();
    void caliperSelectedRegions();
    void caliperRegionsTab();
    void caliperAllRegionsView();
    void threadModeSelector();
    void fileReadMetrics();
    void fileWriteMetrics();

private:
    // ---- Shared operations (orqscreenshots.cpp)
    QWidget *window() const;
    QString dataPath(const QString &relative) const;
    // Shrinks the widget to at most `maximum` in each dimension.
    static void resizeWithin(QWidget *widget, const QSize &maximum);
    // Runs the event loop until `ready` holds; false when the time-out came
    // first.
    bool waitUntil(const std::function<bool()> &ready, int timeoutMs);
    // Until the loaded profile is being explored (or its load failed) and
    // the window has settled (isSettled).
    void waitForExplorePhase();
    // The project files index is done with its searches and the selection
    // with reading the source lines of the files found.
    bool isSettled();
    void waitForSettled();
    // The open sources shown as the profiled job's own, writable files.
    void showSourcesAsOwnFiles();
    // Until the active editor shows the file at the line; a scene error
    // naming the file when it does not in time.
    void waitForEditorAt(const QString &localPath, int line);
    // Once the window has settled, the active editor shows the data root's
    // file at the line with the profile's figures beside its lines (the
    // explore phase may have shown another file meanwhile); a scene error
    // when it does not in time.
    void showSourceWithFigures(const QString &relativeFile, int line);
    // Has the project files index look below the directory until the active
    // editor shows its file, for at most the time-out; a scene error naming
    // the file when it does not.
    void waitForSourceFile(const QString &directory, int timeoutMs);
    bool hasLoadedEditor() const;
    void setSourceDirectory(const QString &directory);
    // The dock holding `widget`, first held within `most`, grabbed from
    // below the editor area's bottom-left corner down to the dock's bottom
    // edge.
    void grabDockArea(QWidget *widget, const QString &fileName, const QSize &most = QSize(1200, 800));
    void showTransferSourcesWhole();
    // The main window narrowed for the grab as grabWidget narrows it, with
    // the code viewer kept on the line, and grabbed without a title bar.
    void grabShrunkAtLine(int line, const QString &fileName);
    // grabWidget with no area, no shrinking and a title bar on windows.
    void grab(QWidget *widget, const QString &fileName, bool shrink = false, bool decorate = true);

    // Profile loaders: open the canned file (a scene error when it cannot be
    // read), point the project files index at the sources and wait for
    // exploring.
    void openAndWait(const QString &relativeFile, const QString &sourceDirectory = QString());
    // The data root's copy of a file the profile names (empty when the data
    // root holds none, or the path is the data root's own already), and the
    // index told to show those copies for the profile being explored.
    QString installedCopyOf(const QString &recordedPath) const;
    void mapInstalledSources();
    void loadProfile(const QString &directory, const QString &file);
    void loadSlowProfile();
    void loadWaveOpenMpProfile();
    void loadPythonProfile(bool waitForSource);
    void loadRocmProfile(bool waitForSource);
    void loadSingleGpuProfile();
    void loadNoAnalysisProfile();
    void loadSlowFCacheProfile();
    void loadCaliperProfile();

    // Navigation. jumpTo opens the file below the data root under the
    // profile's name for it and waits until it is shown at the line.
    void jumpTo(const QString &relativeFile, int line);
    void jumpToLine(int line);
    QString profilePathOf(const QString &localPath) const;
    // Jumps to the file again unless the active editor shows it; a scene
    // error naming the file when no editor shows it then.
    void showSource(const QString &relativeFile, int line);
    CodeEditor *activeEditor() const;
    QWidget *activeEditorParent() const;
    // Moves the active editor to the line; a scene error with the message
    // when it is then not on it.
    void requireEditorLine(int line, const char *message);
    void setTitleFromPattern(const QString &pattern);

    // The options dialog at a page, and one of its text fields filled (a
    // scene error when it has no such field).
    OrqOptionsDialog *optionsPage(int page) const;
    static void setOptionsField(QWidget *options, const char *name, const QString &text);

    // Metrics panel, run dialog and canned run
    MetricView *metricView() const;
    void hideMetrics(const QStringList &ids);
    void showMetrics(const QStringList &ids);
    QDialog *createShownRunDialog(const QString &application, const QString &arguments);
    ProfilerSystem *createCannedRun(const QString &target, int processes, bool loadDefinitions);
    // Shows the run display as a run that started at a fixed time and has
    // run for `elapsedSeconds`.
    void showCannedRunDisplay(ProfilerSystem *system, int elapsedSeconds);
    void feedOutput(const QString &line);
    void feedInput(const QString &text);
    void expandAndRaise(QWidget *view, QWidget *dock);
    // The GPU kernel scenes' common set-up.
    void showGpuKernels(bool scrollToTop);
    // The Torsamp tables dock of the cached profile: flat or grouped by
    // function, with or without its notes on the thread view and the time
    // range; the window is shrunk before the wait or just before the grab.
    struct TorsampShot
    {
        bool resizeFirst = false;
        bool groupByFunction = false;
        bool notes = false;
        QString fileName;
    };
    void showTorsampTables(const TorsampShot &shot);
    // The title of the metrics panel's thread activity row, once shown with
    // a glyph to draw; where the thread-mode frame goes on the metrics
    // dock's image, scaled.
    QLabel *threadActivityTitle() const;
    QRect threadModeFrame(QWidget *dock, double scale) const;
    // The metrics dock of a file I/O profile showing only its I/O metric.
    void showFileIoMetric(const QString &relativeFile, const QString &metric, const QString &fileName);

    OrqMainGUI *mMainGui = nullptr;
};
