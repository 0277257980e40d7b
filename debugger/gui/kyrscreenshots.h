#pragma once

// The debugger's documentation screenshot driver over its main controller
// (which may be null). Its scenes fill the real windows with a pretend job
// and grab them; the scope objects they set the windows up with are nested
// here and defined in screenshots/.

#include "gui/screenshots.h"

class KyrMainGUI;

class KyrScreenshots : public Screenshots
{
    Q_OBJECT

public:
    KyrScreenshots(QObject *owner, KyrMainGUI *mainGUI, QObject *extra);
    ~KyrScreenshots() override;

    KyrMainGUI *kyrMainGUI() const { return m_kyrMainGUI; }

    // Scope objects of the scenes (screenshots/screenshotguards.h).
    class WidgetEnabler;
    class WidgetDisabler;
    class SessionActive;
    class SessionWidgetsEnabled;
    class FocusModeSet;
    class CurrentProcessSet;
    class TemporaryNodeList;

    // The pretend programs and the scope objects that put their data into
    // the windows (screenshots/screenshotprograms.h).
    class Program;
    class HelloCProgram;
    class HelloFProgram;
    class TestLinearProgram;
    class FakeProcesses;
    class HelloSourceShown;
    class ProjectFilesLoaded;
    class JobSourcesListed;
    class EvaluateValues;
    class LocalsValues;
    class ProcessThreadsLoaded;
    class ParallelStackLoaded;
    class SparklineStatistics;

public slots:
    // The scenes, run in this order by start().
    void twoDArrayC();
    void twoDArrayFortran();
    void addBreakpoint();
    void attachDialog();
    void watchpointsTable();
    void breakpointsTable();
    void breakpointsTableFortran();
    void complexNumbersFortran();
    void editType();
    void editValue();
    void viewAsVector();
    void expressions();
    void findInFiles();
    void findFilesOrFunctions();
    void focusToolbar();
    void gpuAttachDialog();
    void gpuThreadSelector();
    void gpuRocmDevicesTab();
    void gpuCudaDevicesTab();
    void invalidPointerDetails();
    void localsTab();
    void manualLaunch1();
    void memoryDebuggerOptions();
    void messageQueues();
    void mpiRankWarning();
    void rocm_psv();
    void psv();
    void runDialogMultiproc();
    void runDialogSingleProc();
    void stackTab();
    void validPointerDetails();
    void welcomeDialog();
    void signalDispositionsDialog();
    void logbook();
    void mdaData();
    void optionsQueue();
    void optionsMpi();
    void optionsEditor();
    void optionsAppearance();
    void optionsTemplateFile();
    void optionsSubmitCommand();
    void remoteConnectionsDialog();
    void remoteLaunchOptions();
    void remoteLaunchCombo();
    void reverseConnectRequest();
    void disassembly();
    void fileEditedBanner();
    void rawCommand();
    void assemblyModeButton();
    void mainWindow();
    void find();
    void codeViewerToolTipGroup();
    void codeViewerToolTipProcess();
    void codeViewerToolTipThread();

private:
    KyrMainGUI *m_kyrMainGUI;
};
