#pragma once

// The options dialog: four pages (System, Job Submission, Code Viewer,
// Appearance) of the settings that outlive a run, shown from the
// configuration and the code viewer's settings and written back, with both
// configuration files saved, only when the user presses OK. Facts of the
// far side (the MPI implementations and debuggers known there, template
// files, node-list checks, variable expansion) come through the portal.
// While a program runs, the settings that would change the running session
// are locked.
//
// What the dialog needs from rooms above the configuration it takes as
// hooks from its owner: the single-process mode, the editor of a queue
// template's parameters and the information box. The owner also calls
// updateMPIImplementationList when the remote connection changes and
// singleProcessModeChanged when that mode changes.

#include <QDialog>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <functional>

class KyrConfig;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;

class OptionsDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(OptionsDialog)

public:
    enum Page { SystemPage = 0, JobSubmissionPage = 1, CodeViewerPage = 2, AppearancePage = 3 };

    struct Hooks
    {
        // Whether the session runs in single-process mode (default: the
        // configuration's launch setting).
        std::function<bool()> isSingleProcessMode;
        // Edits the variables of the expanded template file; false when
        // cancelled (default: nothing to edit with).
        std::function<bool(QWidget *parent, const QString &templateFile, QMap<QString, QString> &variables)>
            editTemplateVariables;
        // Shows an information box (default: a box of the dialog's own).
        std::function<void(QWidget *parent, const QString &title, const QString &text)> showInformation;
    };

    explicit OptionsDialog(QWidget *parent);
    ~OptionsDialog() override;

    void setHooks(const Hooks &hooks);
    Hooks hooks() const { return mHooks; }

    // Shows or hides one page-list entry.
    void setPageVisible(int index, bool visible);
    // Selects the first page-list entry at or after `first` that is not
    // hidden; nothing changes when none is left.
    void selectPageIndex(int first);
    int currentPageIndex() const;
    QWidget *editorPage() const { return mCodeViewerPage; }
    bool isRunning() const { return mRunning; }

public slots:
    void setCurrentValues();
    void reqTempListClicked();
    void reqNodeListClicked();
    void reqEditorClicked();
    void browsePathToMpiRun();
    void setDefaultGroupFile(const QString &n);
    void setFontName(const QString &n);
    void setFontSize(int i);
    void setTabSize(int i);
    void setRunning(bool on);
    void templateVariablesButton_clicked();
    void checkTemplateVariablesButton();
    void updateMPIImplementationList();
    void setTemplateFile(const QString &file);
    void selectPage(QListWidgetItem *i);
    void showQueuePage();
    void showMPIPage();
    void showEditorPage();
    void showOrHideImplementation();
    // The single-process mode changed.
    void singleProcessModeChanged();

signals:
    void launchAssistant(QString page);

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private slots:
    void explainQuickRestart(const QString &link);
    void debuggerChanged(const QString &text);
    void mpiImplementationChanged(const QString &mpiDisplayName);
    void okClicked();
    void cancelClicked();
    void reqFileListClicked();
    void helpRequested();
    void reloadEditedTemplateFile();
    void markTemplateFileEdited(const QString &text);

private:
    QWidget *buildSystemPage();
    QGroupBox *buildMpiGroup(QWidget *page);
    QGroupBox *buildDebuggerGroup(QWidget *page);
    QGroupBox *buildSystemOptionsGroup(QWidget *page);
    QWidget *buildJobSubmissionPage();
    QWidget *buildCodeViewerPage();
    QWidget *buildAppearancePage();
    void buildForm();
    void connectForm();

    void loadCodeViewerValues();
    void loadMpiValues();
    void loadDebuggers();
    void loadQueueValues();
    void loadColourSchemes();
    void loadAppearance();

    bool validateJobRegExp();
    void writeValues();
    void writeMpiValues(KyrConfig *config);
    void writeDefaultDebugger(KyrConfig *config);
    bool writeAppearance(KyrConfig *config);
    void tellAppearanceChanged();
    QString configMpiName(const QString &displayName) const;
    QString expandedTemplateFile() const;
    void loadTemplateCommands();
    bool isFullSystemSettings() const;

    Hooks mHooks;
    QMap<QListWidgetItem *, QWidget *> mPageMap;
    QMap<QString, QString> mTemplateVariables;
    QString mAutoDetectText;
    bool mTemplateFileEdited = false;
    bool mRunning = false;
    // What setCurrentValues could not look up, with the entry it left
    // current: OK then keeps the stored value unless the user chose anew.
    bool mMpiLookupFailed = false;
    int mLoadedMpiIndex = -1;
    bool mDebuggerLookupFailed = false;
    int mLoadedDebuggerIndex = -1;
    bool mColourSchemeMatched = false;
    int mLoadedColourSchemeIndex = -1;
    QPixmap mTickPixmap;
    QPixmap mCrossPixmap;

    QListWidget *mPageChooser = nullptr;
    QStackedWidget *mOptionPages = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
    QWidget *mSystemPage = nullptr;
    QWidget *mJobSubmissionPage = nullptr;
    QWidget *mCodeViewerPage = nullptr;
    QWidget *mAppearancePage = nullptr;

    QGroupBox *mButtonGroup5 = nullptr;
    QGroupBox *mButtonGroup6 = nullptr;
    QGroupBox *mButtonGroup7 = nullptr;
    QLabel *mNotWhileRunning[3] = {nullptr, nullptr, nullptr};
    QLabel *mMpiLabel = nullptr;
    QComboBox *mMpiImplementation = nullptr;
    QCheckBox *mOverrideMpiRun = nullptr;
    QLineEdit *mMpiRun = nullptr;
    QToolButton *mMpiRunBrowse = nullptr;
    QLabel *mDebuggerLabel = nullptr;
    QComboBox *mDebuggerName = nullptr;
    QCheckBox *mRootWorkers = nullptr;
    QWidget *mMaxDebuggersRow = nullptr;
    QLabel *mMaxDebuggersLabel = nullptr;
    QSpinBox *mMaxDebuggers = nullptr;
    QCheckBox *mUseFindArch = nullptr;
    QCheckBox *mCudaPreemption = nullptr;
    QCheckBox *mCopyFiles = nullptr;
    QLabel *mGroupsFileLabel = nullptr;
    QLineEdit *mGroupsFile = nullptr;
    QToolButton *mGroupsFileButton = nullptr;
    QLineEdit *mNodeListFile = nullptr;
    QToolButton *mNodeListButton = nullptr;

    QWidget *mQueueContainer = nullptr;
    QLineEdit *mTemplateFile = nullptr;
    QToolButton *mTemplateButton = nullptr;
    QLineEdit *mSubmitCommand = nullptr;
    QLineEdit *mJobRegExp = nullptr;
    QLineEdit *mCancelCommand = nullptr;
    QLineEdit *mDisplayCommand = nullptr;
    QPushButton *mTemplateVariablesButton = nullptr;
    QCheckBox *mQuickRestart = nullptr;
    QLabel *mWhatIsQuickRestart = nullptr;

    QSpinBox *mTabSize = nullptr;
    QFontComboBox *mFontName = nullptr;
    QCheckBox *mAntiAlias = nullptr;
    QSpinBox *mFontSize = nullptr;
    QLineEdit *mEditor = nullptr;
    QToolButton *mEditorButton = nullptr;
    QComboBox *mColourScheme = nullptr;
    QCheckBox *mShowWhitespace = nullptr;
    QCheckBox *mLint = nullptr;

    QComboBox *mStyle = nullptr;
    QGroupBox *mOverrideSystemFont = nullptr;
    QFontComboBox *mGlobalFontName = nullptr;
    QSpinBox *mGlobalFontSize = nullptr;
};
