#pragma once

// The run dialog both tools start a session from: the program, its
// arguments, standard input and working directory, the MPI job, OpenMP,
// CUDA, ROCm, memory debugging, queue submission, environment variables and
// plug-ins, each a collapsible panel whose summary line tells its state.
//
// The dialog is a view over the process-wide configuration: it fills
// itself from KyrConfig each time it is shown (readConfig), writes itself
// back before a run and before the options dialog opens (updateConfig), and
// follows configuration changes made elsewhere. Run emits run() once the
// run checks pass; the dialog then stays in its running state until the
// main GUI calls setRunningFalse. GUI thread only.

#include "gui/rundialog.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class FrontendApplicationProperties;
class KyrConfig;
class TemplateDialog;
class MainGUI;
class MPIConfigurationWidget;
class PluginDefinition;
class PluginList;

namespace Ui {
class KyrRun;
}

class KyrRun : public RunDialog
{
    Q_OBJECT

public:
    // The launch size the session start asks the dialog for.
    struct JobLayout {
        int mpcTaskCount = 0;
        int processCount = 0;
        int nodeCount = 0;
        int openMPThreadCount = -1;
        QString workingDirectory;
        QStringList arguments;
    };

    KyrRun(MainGUI *mainGUI, QWidget *parent);
    ~KyrRun() override;

    void init();

    virtual bool isCudaRequested() const;
    virtual bool isRocmRequested() const;
    Q_INVOKABLE bool autoRestart() const override { return mAutoRestart; }
    bool isInputAllowed() const override { return mInputAllowed; }
    virtual bool isMpcApplication() const;
    virtual QString pluginPreloadLibraries() const;
    virtual QList<PluginDefinition> enabledPlugins() const;

    bool isRunning() const { return mRunning; }
    bool isBusy() const { return mBusy; }
    bool isMpiAvailable() const { return mMpiAvailable; }
    bool isMpiChecked() const;
    void setMpiChecked(bool on);
    // Whether the next job runs under MPI as the dialog stands: its MPI
    // tick, saved or not; an express launch, which offers no tick, as the
    // command line set it.
    bool isMpiInEffect() const;
    // The memory debugging preload that job would take.
    QString memoryDebuggingPreload() const;
    Q_INVOKABLE int numProcesses() const override;
    int mpcTaskCount() const;
    int nodeCount() const;
    int openMPThreadCount() const;
    QString workingDirectory() const;
    QString application() const;
    QString expandedApplication() const;
    void jobLayout(JobLayout &layout) const;
    QMap<QString, QString> templateVariables() const { return mTemplateVariables; }
    FrontendApplicationProperties *applicationProperties() const { return mApplicationProperties.get(); }
    PluginList *pluginList() const { return mPluginList.get(); }

    void setVisible(bool visible) override;

    // --- The checks before a run --------------------------------------------

    // One box the checks show: a question (Yes and No) or a message.
    struct MessageRequest {
        QMessageBox::Icon icon = QMessageBox::Warning;
        QString title;
        QString text;
        Qt::TextFormat format = Qt::RichText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    };
    // How the checks show their boxes; the answer is the button chosen.
    // Tests put their own in; an empty one restores the modal box.
    using MessageFunction = std::function<int(const MessageRequest &)>;
    void setMessageFunction(MessageFunction function) { mMessageFunction = std::move(function); }
    // How the queue template check runs the queue parameters dialog; true
    // when it was accepted. An empty one restores exec().
    using TemplateDialogFunction = std::function<bool(TemplateDialog &)>;
    void setTemplateDialogFunction(TemplateDialogFunction function) { mTemplateDialogFunction = std::move(function); }

    static QString scriptWarningText(const QString &displayName);
    // A warning box with Yes and No (No the default and the escape
    // button); true only for Yes.
    bool askToContinue(const QString &question, Qt::TextFormat format = Qt::RichText);
    // A warning box with OK, and Help when a help page is given; Help asks
    // for that page.
    void showMessage(const QString &message, const QString &helpLink);
    // True to go on; false when a message was shown and the run stops.
    // The program check of Run, after the CUDA, ROCm and OpenMP questions
    // and before the MPI ones; a tool's dialog may check other things.
    virtual bool checkMemoryDebuggingLinkage(const FrontendApplicationProperties &properties, const QString &program);
    bool checkQueueTemplate();
    // Asks the not-a-<model>-program question; true when the run is to stop.
    bool confirmProgrammingModel(const QString &displayName, const QString &model);
    bool isRocmSelectedForCudaApplication() const;
    bool isGpuKindAmbiguous() const;

signals:
    void run();
    void kill();

public slots:
    virtual void setApplication(const QString &application);
    virtual void applyRunSettings(const QVariantMap &settings);
    virtual void runClicked0();
    void runClicked() override;
    virtual void killClicked();
    void setRunning(bool isRunning) override;
    virtual bool checkParams();
    virtual void configChanged(const QString &what);
    virtual void configChanged();
    virtual void configClicked();
    virtual void queueMode(bool on);
    virtual void showMPIConfig(bool show);
    void setRunningFalse() override;
    void setAutoRestart(bool on) override { mAutoRestart = on; }
    virtual void scanMPIArguments(const QString &mpirunArguments);
    virtual void setInputEnabled(bool allowed);
    virtual void updateButtons();
    void readConfig() override;
    virtual void updateConfig();
    virtual void templateVariablesButton_clicked();
    virtual void helpPushButton_clicked();
    virtual void optionsPushButton_clicked();
    virtual void updateMemoryDebuggingSummaryText() {}

    void disable() override;
    void updateQueueMode();
    void setNumProcesses(int count);
    void showQueueSettings();
    void chooseApp();
    void chooseInputFile();
    void chooseWorkingDirectory();
    void disconnectFromPortal();
    void refreshPlugins() override;

    // The section summaries.
    void updateApplicationSummaryText();
    void onRuntimeSummaryTextNeedsUpdate();
    void updateOpenMPSummaryText();
    void updateCUDASummaryText();
    void updateEnvironmentSummaryText();
    void updatePluginsSummaryText();
    void updateTemplateVariablesSummary();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

    MainGUI *mainGUI() const;
    // Shows one box through the message function.
    int showRequest(const MessageRequest &request);
    void setBusy(bool busy);
    // An MPI implementation other than "none" is configured and the session
    // is not single-process.
    bool isMpiConfigured() const;
    void setMpiAvailable(bool available);
    void updateLaunchMode();
    // The sections of the mode the configuration is in (Run, Manual Launch,
    // an express launch).
    void showSectionsOfMode();
    // Before the dialog is shown: the title, buttons and sections of its mode.
    void prepareToOpen();
    void fitToContents(bool activate);
    void fitHeightToSections();
    // As tall as the sections are, and no shorter than the user last made
    // the dialog, as far as the screen lets it.
    int heightForSections() const;
    // Follows the size grip: while the user holds it, the heights it gives
    // are the user's.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Takes a new height as the user's where the user gave it.
    void noteResize(bool spontaneous);
    // The MPI section, or null without a configuration.
    MPIConfigurationWidget *mpiSection() const;
    // Ticks the queue section as the configuration has queue submission in
    // effect: always, or only when that differs from what was last read.
    void followQueueSubmission(bool always);
    // Stores the OpenMP thread count of the box (updateConfig).
    void storeOpenMPThreadCount(KyrConfig *c) const;

    // The generated form; derived dialogs include "ui_kyrrun.h" to use it.
    std::unique_ptr<Ui::KyrRun> ui;

private slots:
    void onQueueSubmissionDetailsWidgetChecked(bool checked);
    void sectionOpened(bool opened);
    void growToContents();
    void shrinkToContents();

private:
    // Connects the form's widgets, as the form describes them.
    void connectForm();
    int contentsWidth() const;

    struct RunCheckState;
    bool checkProgramFile(RunCheckState &state);
    bool checkProbedProgram(RunCheckState &state);
    bool checkLauncherArguments(RunCheckState &state);
    void recordRecentlyUsed(const RunCheckState &state);
    void refuseRun();
    void setBusyCursor(bool on);
    FrontendApplicationProperties &probeRecord();

    void installSectionBodies();
    void connectConfiguration();
    void useRecentLists();
    QString startDirectoryOf(const QString &text) const;
    QString manualLaunchHelpText() const;

    MessageFunction mMessageFunction;
    TemplateDialogFunction mTemplateDialogFunction;
    bool mBusyCursor = false;
    std::unique_ptr<FrontendApplicationProperties> mApplicationProperties;
    std::unique_ptr<PluginList> mPluginList;
    QMap<QString, QString> mTemplateVariables;
    QPointer<MainGUI> mMainGUI;
    bool mInputAllowed = true;
    bool mRunning = false;
    // Shown while a session was still running or ending: its end leaves it
    // open.
    bool mOpenedWhileRunning = false;
    bool mMpiAvailable = true;
    bool mAutoRestart = false;
    bool mFitted = false;
    // The height the dialog was last fitted to its sections.
    int mFittedHeight = -1;
    // The height the user last gave the dialog (its size grip, its frame):
    // it opens and fits itself no shorter, as it keeps the user's width.
    // -1 until the user sizes it.
    int mUserHeight = -1;
    // From a press on the size grip to its release (or, where the window
    // manager took the drag over and the release went to it, to the
    // dialog's next fitting or hiding).
    bool mGripHeld = false;
    // The last heights the program and its layouts gave the dialog.
    QList<int> mProgramHeights;
    bool mBusy = false;
    // Whether queue submission was in effect when the queue tick last
    // followed the configuration.
    std::optional<bool> mQueueSubmissionRead;
};
