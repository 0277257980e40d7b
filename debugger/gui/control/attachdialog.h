#pragma once

// The debugger's window for attaching to programs that already run on this
// machine or on cluster nodes. It scans the configured hosts for processes
// (attachdialogscan.cpp), groups them into jobs and lists them all
// (attachdialoglists.cpp), and on "Attach" hands the chosen processes to
// its owner through attachList() and entireJobAttachList().

#include "common/proctableentry.h"
#include "debugger/gui/sessiondialogs/attachjob.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class BackgroundTaskProgress;
class JobDisplay;
class ProgressObject;
class AttachProcessesModel;
class QCheckBox;
class QGroupBox;
class QModelIndex;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBox;
class QTreeView;
class QWidget;
class RanksWidget;

class AttachDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(AttachDialog)

public:
    AttachDialog(QWidget *parent, const char *objectName, bool modal, Qt::WindowFlags flags);
    ~AttachDialog() override;

    // The processes to attach to, and every process of the chosen job
    // (empty when the list of all processes was used).
    AttachList attachList() const { return mAttachTargets; }
    AttachList entireJobAttachList() const { return mEntireJobList; }

    bool isRunning() const { return mRunning; }
    bool isScanning() const { return mScanProgress != nullptr; }
    QPushButton *attachButton() const { return mAttachButton; }
    // Every process the last scan found, duplicates removed.
    AttachList allProcesses() const { return mAllProcesses; }
    const QMap<QString, AttachJob> &jobs() const { return mJobs; }

    virtual QString appName() const;

signals:
    void showing();
    void hiding();
    void attachClicked();
    void showOptions();
    void scanCancelled();
    void scanCompleted();
    void launchAssistant(const QString &page);

public slots:
    virtual void setAppName(const QString &name);
    virtual void setFilter(const QString &name);
    virtual void startScan();
    virtual void applyFilter();
    virtual void removeSelected();
    virtual void chooseAppProcesses();
    virtual void clearSelection();
    virtual void invertSelection();
    virtual void setRunning(bool running);
    virtual void configChanged();

    // Rebuilds the list of all processes from the last scan (page 1).
    void refreshProcessesPage();

protected slots:
    virtual void updateProcessesPageAttachText();
    virtual void updateJobsPageAttachText();

private slots:
    virtual void scanComplete(const QVariant &result, bool success);
    virtual void nodeComplete(const QVariant &result);

    void itemClicked(const QModelIndex &index);
    void itemDoubleClicked(const QModelIndex &index);
    void changeConfigClicked();
    void jobChosen(int index);
    void tabChanged(int index);
    void attachButtonClicked();
    void editHostsButtonClicked();
    void cancelScan();
    void rescan();
    void delayedRescan();
    void helpNodeTimeoutButtonClicked();
    void updateScanButtonStates();
    void showHelp();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The form.
    void buildForm();
    QWidget *buildJobsPage();
    QWidget *buildProcessesPage();
    void retranslate();
    void initialise();

    // Host scan.
    bool hostsFileAccepted();
    void showSearchingPage();
    void reportFailedHosts(const QStringList &hosts);
    void reportScanAborted(const ProgressObject &progress);
    void removeDuplicateProcesses();
    void setBusyCursor(bool busy);

    // Jobs page.
    void buildJobs();
    void refreshJobsPage();
    void showNoJobsPage();
    void clearJobPages();
    // Adds a page to the job tool box; its pages show text only, so the
    // scroll area the box puts round each takes no Tab.
    void addJobPage(QWidget *page, const QString &title);
    void updateJobRanks();
    JobDisplay *currentJobDisplay() const;

    // Processes page.
    void attachToJob();
    void attachToProcesses();
    bool chooseApplication();
    void setApplicationQuietly(const QString &path);
    void updateAttachEnabledForProcesses();
    // Runs `change` on the list's rows; when it makes the shown rows anew,
    // the rows still shown keep their selection, the current row stays
    // current, and the rows with children are expanded unless collapsed.
    void keepingViewState(const std::function<void()> &change);
    void expandShownRows();
    void widenToProcessColumns();
    // The selected rows (by record) in the selection's order, and whether
    // each row is selected.
    std::vector<int> selectedRecords(std::vector<char> *selected) const;

    // Controls; children of the dialog.
    QLabel *mMpiLabel = nullptr;
    QLabel *mCurrentMPI = nullptr;
    QPushButton *mChangeConfig = nullptr;
    QLabel *mHostsLabel = nullptr;
    QLabel *mHostsListLabel = nullptr;
    QPushButton *mEditHostsButton = nullptr;
    QGroupBox *mGpuAttachGroup = nullptr;
    QRadioButton *mDisableGpuAttach = nullptr;
    QRadioButton *mCudaAttach = nullptr;
    QRadioButton *mRocmAttach = nullptr;
    QTabWidget *mTabWidget = nullptr;
    QWidget *mJobsPage = nullptr;
    QToolBox *mJobToolBox = nullptr;
    QLabel *mRanksLabel = nullptr;
    RanksWidget *mRanksWidget = nullptr;
    QWidget *mProcessesPage = nullptr;
    QWidget *mApplicationWidget = nullptr;
    QLabel *mAppLabelProcesses = nullptr;
    QLineEdit *mAppNameProcesses = nullptr;
    QLineEdit *mMultipleExes = nullptr;
    QPushButton *mAppButtonProcesses = nullptr;
    QLabel *mFilterLabel = nullptr;
    QLineEdit *mFilterEdit = nullptr;
    QCheckBox *mHideForkedChildren = nullptr;
    QTreeView *mTreeWidget = nullptr;
    AttachProcessesModel *mProcessesModel = nullptr; // child of the dialog
    QPushButton *mInvertButton = nullptr;
    QPushButton *mClearButton = nullptr;
    QPushButton *mRemoveButton = nullptr;
    QLabel *mStatusLabel = nullptr;
    // Under the status, below both pages: why the last scan could not run;
    // hidden while there is nothing to say.
    QLabel *mScanFailureLabel = nullptr;
    QPushButton *mHelpButton = nullptr;
    QPushButton *mRescanButton = nullptr;
    QPushButton *mAttachButton = nullptr;
    QPushButton *mCancelButton = nullptr;

    // Rows (by record) the user collapsed.
    QSet<int> mCollapsed;
    QMap<QString, AttachJob> mJobs;
    bool mRunning = false;
    AttachList mAllProcesses;
    // What failed hosts of the scan printed on their error output, by host.
    QMap<QString, QString> mFailedHostErrors;
    // Why the last scan could not run (its abort's reason and details);
    // empty when it ran. Both pages say it instead of showing an empty
    // result.
    QString mScanFailure;
    AttachList mAttachTargets;
    AttachList mEntireJobList;
    QList<JobDisplay *> mJobDisplays;
    QStringList mJobDisplayKeys; // the job key of each display
    // Owned by the dialog while the scan runs; released when it ends.
    BackgroundTaskProgress *mScanProgress = nullptr;
    // An ended scan whose abort is still to come; closing the dialog drops it.
    QPointer<BackgroundTaskProgress> mAbortToCome;
    bool mHaveAttachable = false;
    bool mBusyCursor = false;
    QSet<QString> mDirtyPages;
    bool mShowAllWhenNoJobs = true;
    bool mCheckHostsFile = true;
    QMetaObject::Connection mDelayedRescan;
    // The order of the list of all processes, as its header was clicked.
    int mSortColumn = 0;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
};
