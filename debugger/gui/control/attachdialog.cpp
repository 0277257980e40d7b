/*
 * Builds the attach window, connects its controls and carries the user's choices through to the
 * owner. The constructor makes the controls in buildForm() and then has initialise() set their
 * starting state and connect them. Two pages, jobs at index 0 and all processes at index 1, share
 * one Attach button: attachButtonClicked() collects the targets of the current page, settles the
 * application path, stores the GPU choice and then emits attachClicked(). KyrConfig and Portal may
 * both be null, so each use tests for that first. showEvent() and hideEvent() mark the start and
 * end of one use of the window, and hiding also ends the scan and stores the forked-children
 * setting.
 */
#include "debugger/gui/control/attachdialog.h"

#include "common/tasks/gui/backgroundtaskprogress.h"
#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/control/attachprocessesmodel.h"
#include "debugger/gui/sessiondialogs/jobdisplay.h"
#include "gui/offlinewatchdog.h"
#include "gui/rankswidget.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"
#include "portal/systeminfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, not as a QWidget, so creating, naming and storing a
// control fit in one expression.
template <typename T>
T *withObjectName(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The order of the calls matters: initialise() uses the controls that buildForm() makes. Virtual
// slots reached from here, such as configChanged(), run in this class's version, because the
// subclass part of the object does not exist yet.
AttachDialog::AttachDialog(QWidget *parent, const char *objectName, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));
    setModal(modal);
    buildForm();
    makeToolWindow(this);
    OfflineWatchdog::exclude(this);
    initialise();
}

// A scan still running is left to the task manager, which cancels the
// tasks of a receiver that goes away.
AttachDialog::~AttachDialog() = default;

// --- The form ---------------------------------------------------------------------------------

void AttachDialog::buildForm()
{
    resize(654, 505);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *grid = new QGridLayout;
    mMpiLabel = withObjectName(new QLabel(this), "label_3");
    mCurrentMPI = withObjectName(new QLabel(this), "mCurrentMPI");
    mChangeConfig = withObjectName(new QPushButton(this), "mChangeConfig");
    mChangeConfig->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mHostsLabel = withObjectName(new QLabel(this), "mHostsLabel");
    mHostsListLabel = withObjectName(new QLabel(this), "mHostsListLabel");
    mEditHostsButton = withObjectName(new QPushButton(this), "mEditHostsButton");
    grid->addWidget(mMpiLabel, 0, 0);
    grid->addWidget(mCurrentMPI, 0, 1);
    grid->addWidget(mChangeConfig, 0, 2);
    grid->addWidget(mHostsLabel, 1, 0);
    grid->addWidget(mHostsListLabel, 1, 1);
    grid->addWidget(mEditHostsButton, 1, 2);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid, 1);
    // The three radio buttons share this box as their parent, which makes them exclusive: checking
    // one unchecks the others. No button group is needed, but moving one to another parent would
    // break this.
    mGpuAttachGroup = withObjectName(new QGroupBox(this), "mGpuAttachGroup");
    auto *gpu = new QVBoxLayout(mGpuAttachGroup);
    mDisableGpuAttach = withObjectName(new QRadioButton(mGpuAttachGroup), "mDisableGpuAttach");
    mCudaAttach = withObjectName(new QRadioButton(mGpuAttachGroup), "mCudaAttach");
    mRocmAttach = withObjectName(new QRadioButton(mGpuAttachGroup), "mRocmAttach");
    mDisableGpuAttach->setChecked(true);
    gpu->addWidget(mDisableGpuAttach);
    gpu->addWidget(mCudaAttach);
    gpu->addWidget(mRocmAttach);
    top->addWidget(mGpuAttachGroup);
    layout->addLayout(top);

    mTabWidget = withObjectName(new QTabWidget(this), "mTabWidget");
    // The positions are fixed: index 0 is the jobs page and index 1 the process list, and
    // retranslate(), tabChanged() and attachButtonClicked() all go by these numbers. The titles
    // stay empty until retranslate() sets them.
    mTabWidget->addTab(buildJobsPage(), QString());
    mTabWidget->addTab(buildProcessesPage(), QString());
    // Starting on page 1 makes the switch to page 0 at the end of initialise() a real change,
    // which tabChanged() then hears about.
    mTabWidget->setCurrentIndex(1);
    layout->addWidget(mTabWidget, 1);

    mStatusLabel = withObjectName(new QLabel(this), "mStatusLabel");
    // The tree is made by buildProcessesPage(), so this has to come after the pages are built.
    mStatusLabel->setBuddy(mTreeWidget);
    layout->addWidget(mStatusLabel);
    // The reason names paths and hosts: shown as text, wrapped to the
    // dialog's width.
    mScanFailureLabel = withObjectName(new QLabel(this), "mScanFailureLabel");
    mScanFailureLabel->setTextFormat(Qt::PlainText);
    mScanFailureLabel->setWordWrap(true);
    mScanFailureLabel->hide();
    layout->addWidget(mScanFailureLabel);

    auto *buttons = new QHBoxLayout;
    mHelpButton = withObjectName(new QPushButton(this), "helpPushButton");
    mRescanButton = withObjectName(new QPushButton(this), "mRescanButton");
    mAttachButton = withObjectName(new QPushButton(this), "mAttachButton");
    mAttachButton->setDefault(true);
    mCancelButton = withObjectName(new QPushButton(this), "mCancelButton");
    buttons->addWidget(mHelpButton);
    buttons->addStretch();
    buttons->addWidget(mRescanButton);
    buttons->addWidget(mAttachButton);
    buttons->addWidget(mCancelButton);
    layout->addLayout(buttons);

    // In the order they stand: the MPI and hosts rows, the GPU box beside
    // them, the pages, the buttons.
    const QList<QWidget *> tabOrder{mChangeConfig,      mEditHostsButton,  mDisableGpuAttach, mCudaAttach,
                                    mRocmAttach,        mTabWidget,        mRanksWidget,      mAppNameProcesses,
                                    mMultipleExes,      mAppButtonProcesses, mFilterEdit,     mHideForkedChildren,
                                    mTreeWidget,        mInvertButton,     mClearButton,      mRemoveButton,
                                    mHelpButton,        mRescanButton,     mAttachButton,     mCancelButton};
    // Chains each control to the one before it, so the 20 entries make 19 links. Each control in
    // the list must exist by now, which is why this comes after the pages and the buttons.
    for (int i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    // Gives the controls their first texts; the same method runs again when the language changes.
    retranslate();
}

// Makes the page without a parent; adding it to the tab widget gives it one, and with it an owner.
QWidget *AttachDialog::buildJobsPage()
{
    mJobsPage = withObjectName(new QWidget, "jobsPage");
    auto *layout = new QVBoxLayout(mJobsPage);
    mJobToolBox = withObjectName(new QToolBox(mJobsPage), "mJobToolBox");
    layout->addWidget(mJobToolBox, 1);
    auto *ranksRow = new QHBoxLayout;
    mRanksLabel = withObjectName(new QLabel(mJobsPage), "label");
    mRanksWidget = withObjectName(new RanksWidget(mJobsPage), "mRanksWidget");
    ranksRow->addWidget(mRanksLabel);
    ranksRow->addWidget(mRanksWidget, 1);
    layout->addLayout(ranksRow);
    return mJobsPage;
}

QWidget *AttachDialog::buildProcessesPage()
{
    mProcessesPage = withObjectName(new QWidget, "processesPage");
    auto *layout = new QVBoxLayout(mProcessesPage);

    // The application row has a widget of its own so that initialise() can show or hide the label,
    // the fields and the button together.
    mApplicationWidget = withObjectName(new QWidget(mProcessesPage), "applicationWidget");
    auto *application = new QHBoxLayout(mApplicationWidget);
    application->setContentsMargins(0, 0, 0, 0);
    mAppLabelProcesses = withObjectName(new QLabel(mApplicationWidget), "mAppLabelProcesses");
    mAppNameProcesses = withObjectName(new QLineEdit(mApplicationWidget), "mAppNameProcesses");
    mMultipleExes = withObjectName(new QLineEdit(mApplicationWidget), "mMultipleExes");
    // A line edit that only shows a fixed text: it is never typed into, stands beside the name
    // field and starts hidden.
    mMultipleExes->setEnabled(false);
    mAppButtonProcesses = withObjectName(new QPushButton(mApplicationWidget), "mAppButtonProcesses");
    mAppButtonProcesses->setIcon(QIcon(QStringLiteral(":/folder.png")));
    // The buddy lets the mnemonic in the label's text move the focus to the field.
    mAppLabelProcesses->setBuddy(mAppNameProcesses);
    application->addWidget(mAppLabelProcesses);
    application->addWidget(mAppNameProcesses, 1);
    application->addWidget(mMultipleExes, 1);
    application->addWidget(mAppButtonProcesses);
    layout->addWidget(mApplicationWidget);

    auto *filter = new QHBoxLayout;
    mFilterLabel = withObjectName(new QLabel(mProcessesPage), "mFilterLabel");
    mFilterEdit = withObjectName(new QLineEdit(mProcessesPage), "mFilterEdit");
    mFilterLabel->setBuddy(mFilterEdit);
    filter->addWidget(mFilterLabel);
    filter->addWidget(mFilterEdit, 1);
    layout->addLayout(filter);

    mHideForkedChildren = withObjectName(new QCheckBox(mProcessesPage), "mHideForkedChildren");
    mHideForkedChildren->setChecked(true);
    layout->addWidget(mHideForkedChildren);

    mTreeWidget = withObjectName(new QTreeView(mProcessesPage), "mTreeWidget");
    mTreeWidget->setAllColumnsShowFocus(true);
    mTreeWidget->setIndentation(20);
    // Every row is one line of text.
    mTreeWidget->setUniformRowHeights(true);
    // setModel() does not take ownership, so the dialog is made the parent and deletes the model.
    mProcessesModel = new AttachProcessesModel(this);
    mTreeWidget->setModel(mProcessesModel);
    layout->addWidget(mTreeWidget, 1);

    auto *selection = new QHBoxLayout;
    mInvertButton = withObjectName(new QPushButton(mProcessesPage), "mInvertButton");
    mClearButton = withObjectName(new QPushButton(mProcessesPage), "mClearButton");
    mRemoveButton = withObjectName(new QPushButton(mProcessesPage), "mRemoveButton");
    selection->addWidget(mInvertButton);
    selection->addWidget(mClearButton);
    selection->addWidget(mRemoveButton);
    selection->addStretch();
    layout->addLayout(selection);
    return mProcessesPage;
}

// Sets the fixed texts, both at construction and on a language change, so it must be harmless to
// repeat and must not touch what the user has entered or selected.
void AttachDialog::retranslate()
{
    setWindowTitle(tr("Attach to local and remote processes"));
    mMpiLabel->setText(tr("MPI:"));
    mChangeConfig->setText(tr("&Change MPI..."));
    mHostsLabel->setText(tr("Hosts: "));
    mEditHostsButton->setText(tr("Choose H&osts..."));
    mGpuAttachGroup->setTitle(tr("Debug GPU:"));
    mDisableGpuAttach->setText(tr("Off"));
    mCudaAttach->setText(tr("CUDA"));
    mRocmAttach->setText(tr("ROCm"));
    mTabWidget->setTabText(0, tr("Automatically-detected jobs"));
    mTabWidget->setTabText(1, tr("List of all processes"));
    mRanksLabel->setText(tr("Attach to processes:"));
    mAppLabelProcesses->setText(tr("A&pplication:"));
    mMultipleExes->setText(tr("Multiple applications selected"));
    mFilterLabel->setText(tr("&Filter for process names containing:"));
    mHideForkedChildren->setText(tr("Hide forked children (these may not be part of &your job)"));
    // Has to follow setText(), which replaces a button's shortcut with the one from its text, or
    // clears it when there is none. The same order holds for the other buttons below.
    mHideForkedChildren->setShortcut(QKeySequence(tr("Alt+Y")));
    mInvertButton->setText(tr("&Invert selection"));
    mInvertButton->setShortcut(QKeySequence(tr("Alt+I")));
    mClearButton->setText(tr("C&lear selection"));
    mClearButton->setShortcut(QKeySequence(tr("Alt+L")));
    mRemoveButton->setText(tr("&Remove selected"));
    mRemoveButton->setShortcut(QKeySequence(tr("Alt+R")));
    mHelpButton->setText(tr("&Help"));
    mRescanButton->setText(tr("Rescan &nodes"));
    mRescanButton->setShortcut(QKeySequence(tr("Alt+N")));
    mCancelButton->setText(tr("Cancel"));
    mCancelButton->setShortcut(QKeySequence(tr("Esc")));
    mProcessesModel->setHeaderLabels({tr("Process name"), tr("Host"), tr("PID"), tr("PPID"), tr("Forked"),
                                      tr("Executable")});
}

void AttachDialog::initialise()
{
    mTreeWidget->setRootIsDecorated(true);
    mProcessesModel->clear();
    QHeaderView *header = mTreeWidget->header();
    // Host, PID, PPID and Forked are as wide as their contents. Process name (0) and Executable
    // (5) can be dragged and start from 250 pixels, but as the last column Executable also
    // stretches over the width left.
    for (int column = 1; column <= 4; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (int column : {0, 5}) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, 250);
    }
    header->setStretchLastSection(true);
    // Sorted by the clicked column, as a sorting tree is; the rows of a
    // rebuild arrive sorted.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    mTreeWidget->sortByColumn(0, Qt::AscendingOrder);
    // Sorting is done by hand here rather than by the view, so that it can be wrapped in
    // keepingViewState(). mSortColumn and mSortOrder start as column 0 ascending, matching the
    // sort just made.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // The clicked column again turns the order round.
        const bool again = column == mSortColumn;
        mSortColumn = column;
        // From the starting state, a first click on column 0 gives descending. A click on column 2
        // then gives ascending, a second one descending and a third ascending again.
        mSortOrder = again && mSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        keepingViewState([this] { mTreeWidget->sortByColumn(mSortColumn, mSortOrder); });
    });
    mTreeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    showSearchingPage();

    // Reads back what hideEvent() stored. The filter is connected to clicked(), which setChecked()
    // does not emit, so setting the box from code does not run applyFilter().
    if (KyrConfig *config = KyrConfig::instance())
        mHideForkedChildren->setChecked(config->forkedChildrenHidden());

    bool hideApplication = false;
    // The far side's system information decides when there is any, and this machine's only
    // otherwise. With neither, the application row is shown.
    Maybe<SystemInfo> far;
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils())
            far = utils->getSystemInfo();
    }
    if (far.isValid())
        hideApplication = far.value().hideAttachApplication();
    else if (SystemInfo *local = SystemInfo::local())
        hideApplication = local->hideAttachApplication();
    mApplicationWidget->setVisible(!hideApplication);

    mAppNameProcesses->setEnabled(false);
    mAppButtonProcesses->setEnabled(false);
    mAttachButton->setEnabled(false);
    mAttachButton->setText(tr("&Attach to listed processes"));
    mMultipleExes->hide();
    mStatusLabel->clear();

    // Rejecting hides the dialog, so Cancel also goes through hideEvent() and ends a running scan
    // there.
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(mHideForkedChildren, &QCheckBox::clicked, this, &AttachDialog::applyFilter);
    connect(mFilterEdit, &QLineEdit::textChanged, this, &AttachDialog::applyFilter);
    connect(mInvertButton, &QPushButton::clicked, this, &AttachDialog::invertSelection);
    connect(mRemoveButton, &QPushButton::clicked, this, &AttachDialog::removeSelected);
    connect(mClearButton, &QPushButton::clicked, this, &AttachDialog::clearSelection);
    connect(mRescanButton, &QPushButton::clicked, this, &AttachDialog::startScan);
    // setModel() gives the view a new selection model, so this connection must be made after the
    // model is set and made again if the model is ever replaced.
    connect(mTreeWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AttachDialog::updateProcessesPageAttachText);
    // A change of the application name sets the filter text, and that change in turn runs
    // applyFilter() through the connection above. setApplicationQuietly() is the way to set the
    // name without this chain.
    connect(mAppNameProcesses, &QLineEdit::textChanged, this, &AttachDialog::setFilter);
    connect(mAppButtonProcesses, &QPushButton::clicked, this, &AttachDialog::chooseAppProcesses);
    connect(mTreeWidget, &QTreeView::clicked, this, &AttachDialog::itemClicked);
    connect(mTreeWidget, &QTreeView::doubleClicked, this, &AttachDialog::itemDoubleClicked);
    // Collapsed rows are remembered by record and not by index, because model indexes do not
    // outlive a rebuild of the rows.
    connect(mTreeWidget, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { mCollapsed.insert(mProcessesModel->recordOf(index)); });
    connect(mTreeWidget, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { mCollapsed.remove(mProcessesModel->recordOf(index)); });
    connect(mRanksWidget, &RanksWidget::ranksChanged, this, &AttachDialog::updateJobsPageAttachText);
    connect(mEditHostsButton, &QPushButton::clicked, this, &AttachDialog::editHostsButtonClicked);
    if (KyrConfig *config = KyrConfig::instance())
        connect(config, &KyrConfig::changed, this, &AttachDialog::configChanged);
    connect(mChangeConfig, &QAbstractButton::clicked, this, &AttachDialog::changeConfigClicked);
    connect(mJobToolBox, &QToolBox::currentChanged, this, &AttachDialog::jobChosen);
    connect(mTabWidget, &QTabWidget::currentChanged, this, &AttachDialog::tabChanged);
    connect(mAttachButton, &QAbstractButton::clicked, this, &AttachDialog::attachButtonClicked);
    connect(mHelpButton, &QAbstractButton::clicked, this, &AttachDialog::showHelp);
    // Fills the MPI name, the GPU choice and the host list for the first time; later calls come
    // from the changed() signal of the configuration.
    configChanged();
    // Moves from page 1 to page 0 after the connections are made, so tabChanged() runs once and
    // sets up the jobs page and the Attach button.
    mTabWidget->setCurrentIndex(0);
}

// --- Slots of the dialog ----------------------------------------------------------------------

QString AttachDialog::appName() const
{
    return mAppNameProcesses->text();
}

void AttachDialog::setAppName(const QString &name)
{
    mAppNameProcesses->setText(name);
}

// Only the file name is used as the filter: "/opt/app/solver" filters for "solver". The list
// follows only when the filter text really changes, since textChanged() is not emitted for an
// equal text.
void AttachDialog::setFilter(const QString &name)
{
    mFilterEdit->setText(PathString(name).fileName());
}

void AttachDialog::clearSelection()
{
    mTreeWidget->clearSelection();
}

// The button needs both conditions: nothing is running and there is something to attach to.
// mHaveAttachable is kept apart so that the button can come back by itself when running ends.
void AttachDialog::setRunning(bool running)
{
    mRunning = running;
    mAttachButton->setEnabled(!mRunning && mHaveAttachable);
}

void AttachDialog::configChanged()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    // The name the user knows it by from Options and Run, not the name the
    // configuration file stores.
    mCurrentMPI->setText(config->mpiVersionInfo().displayName());
    // Checking a button is what unchecks the others. If both kinds were active, ROCm would win
    // because it is checked last.
    if (config->isCudaActive()) {
        mDisableGpuAttach->setChecked(false);
        mCudaAttach->setChecked(true);
    }
    if (config->isRocmActive()) {
        mDisableGpuAttach->setChecked(false);
        mRocmAttach->setChecked(true);
    }
    QString hosts;
    const HostInfoMap nodes = config->nodeMap();
    for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it) {
        // Hosts whose value in the map is false are left out of the text.
        if (!it.value())
            continue;
        if (!hosts.isEmpty())
            hosts += QStringLiteral(", ");
        hosts += it.key();
        // The length is tested after a whole name is added, so no name is cut. With names of seven
        // characters, five give 43 characters and the sixth 52, so the dots follow the sixth and
        // the rest are left out.
        if (hosts.size() > 50) {
            hosts += QStringLiteral("...");
            break;
        }
    }
    mHostsListLabel->setText(hosts);
}

// Opens the file dialog in the directory of the current name, with its variables expanded when
// there is a portal. A cancelled dialog leaves the field alone; a choice is set with signals on,
// so the filter follows it.
void AttachDialog::chooseAppProcesses()
{
    QString directory;
    if (!mAppNameProcesses->text().isEmpty()) {
        Portal *portal = Portal::instance();
        const QString expanded = portal ? portal->expandVariables(mAppNameProcesses->text()) : mAppNameProcesses->text();
        directory = PathString(expanded).path();
    }
    const QString chosen = FileDialog::getRemoteExecutableFileName(this, tr("Choose Application"), directory);
    if (!chosen.isEmpty())
        mAppNameProcesses->setText(chosen);
}

void AttachDialog::changeConfigClicked()
{
    emit showOptions();
}

void AttachDialog::tabChanged(int index)
{
    // A page is rebuilt only when it comes to the front and is listed in mDirtyPages, under the
    // same string as its object name. The Attach text is worked out on each switch because both
    // pages share the button.
    if (index == 0) {
        if (mDirtyPages.contains(QStringLiteral("jobsPage")))
            refreshJobsPage();
        updateJobRanks();
        updateJobsPageAttachText();
    } else if (index == 1) {
        if (mDirtyPages.contains(QStringLiteral("processesPage")))
            refreshProcessesPage();
        updateProcessesPageAttachText();
        widenToProcessColumns();
    } else {
        qDebug("AttachDialog: no tab index %d known", index);
    }
    updateScanButtonStates();
}

void AttachDialog::jobChosen(int index)
{
    Q_UNUSED(index)
    updateJobRanks();
    updateJobsPageAttachText();
}

void AttachDialog::itemDoubleClicked(const QModelIndex &index)
{
    Q_UNUSED(index)
    attachButtonClicked();
}

// The targets are collected before the signal, so a receiver of attachClicked() can read
// attachList() and entireJobAttachList() at once.
void AttachDialog::attachButtonClicked()
{
    const int page = mTabWidget->currentIndex();
    if (page == 0)
        attachToJob();
    else if (page == 1)
        attachToProcesses();
    else
        qDebug("AttachDialog: no tab index %d known", page);

    // If the user cancels the question for the application, the dialog stays open, the
    // configuration is untouched and nothing is emitted.
    if (!chooseApplication())
        return;
    if (KyrConfig *config = KyrConfig::instance()) {
        // Both settings are written each time, so choosing Off clears whichever was on before.
        const bool off = mDisableGpuAttach->isChecked();
        config->setCudaEnabled(mCudaAttach->isChecked() && !off);
        config->setRocmEnabled(mRocmAttach->isChecked() && !off);
    }
    // Emitted before accept(), which hides the dialog and so sets off the clean-up in hideEvent().
    emit attachClicked();
    accept();
}

void AttachDialog::attachToJob()
{
    // Cleared first, so that targets of an earlier attempt do not remain when there is no current
    // job.
    mAttachTargets.clear();
    mEntireJobList.clear();
    JobDisplay *display = currentJobDisplay();
    if (!display)
        return;
    // mJobDisplays and mJobDisplayKeys run in parallel: the position of the display gives the key,
    // and the key gives the job. They must be changed together. value() returns a default for an
    // unknown position or key, and the const reference keeps the returned copy alive to the end of
    // the method.
    const AttachJob &job = mJobs.value(mJobDisplayKeys.value(mJobDisplays.indexOf(display)));
    mEntireJobList = job.processes;
    mAttachTargets = job.entriesForRanks(mRanksWidget->ranks());
}

// The application is taken as it is when it names a file on the far side
// by an absolute path, or a relative one that exists; otherwise the user
// is asked for it. False when that question was cancelled.
bool AttachDialog::chooseApplication()
{
    const QString field = mAppNameProcesses->text();
    Portal *portal = Portal::instance();
    if (!field.isEmpty()) {
        const QString expanded = portal ? portal->expandVariables(field) : field;
        const RemoteFileInfo info = portal ? portal->getFileInfo(expanded) : RemoteFileInfo();
        // The test is made on the expanded text, so a name that starts with a variable counts as
        // absolute when the variable stands for an absolute path.
        const bool relative = !expanded.startsWith(QLatin1Char('/'));
        if (!relative || info.exists)
            return true;
    }
    const PathString path(field);
    const QString caption = field.isEmpty() ? tr("Choose Application")
                                            : tr("Choose Full Path to Application '%0'").replace(
                                                  QLatin1String("%0"), path.fileName());
    const QString chosen = FileDialog::getRemoteOpenFileName(this, caption, field.isEmpty() ? QString() : path.path(),
                                                             field.isEmpty() ? QString() : path.fileName());
    if (chosen.isNull())
        return false;
    setApplicationQuietly(chosen);
    return true;
}

// Blocks textChanged() for the length of the method. Otherwise the new name would replace the
// user's filter and filter the list again while the attach is under way.
void AttachDialog::setApplicationQuietly(const QString &path)
{
    const QSignalBlocker blocker(mAppNameProcesses);
    mAppNameProcesses->setText(path);
}

void AttachDialog::showHelp()
{
    emit launchAssistant(QStringLiteral("kyr/get_started_kyr/attaching_to_running_programs.html#index-2"));
}

void AttachDialog::helpNodeTimeoutButtonClicked()
{
    emit launchAssistant(
        QStringLiteral("tavik_corveth/connecting_to_a_remote_system/index.html#connecting-to-a-remote-system"));
}

// --- Showing and hiding -----------------------------------------------------------------------

void AttachDialog::showEvent(QShowEvent *event)
{
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Only a show made by the program counts as a new opening.
    if (!event->spontaneous()) {
        mShowAllWhenNoJobs = true;
        emit showing();
    }
    QDialog::showEvent(event);
}

void AttachDialog::hideEvent(QHideEvent *event)
{
    // As in showEvent(), hiding by the window system, such as minimising, leaves the scan and the
    // settings alone.
    if (!event->spontaneous()) {
        emit hiding();
        cancelScan();
        // Closed, the dialog reports no failure of a scan it no longer shows.
        if (mAbortToCome) {
            // Cuts all signals from the ended scan to this dialog before it is deleted. The
            // deletion waits for the event loop, and a signal sent until then would still arrive.
            disconnect(mAbortToCome, nullptr, this, nullptr);
            mAbortToCome->deleteLater();
        }
        if (KyrConfig *config = KyrConfig::instance())
            config->setForkedChildrenHidden(mHideForkedChildren->isChecked());
        // The override cursor belongs to the whole application, so leaving it set would show the
        // busy cursor over the other windows after this one is gone.
        if (mBusyCursor)
            setBusyCursor(false);
    }
    QDialog::hideEvent(event);
}

void AttachDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Override cursors form a stack, so each one set must be restored exactly once. The flag ensures
// that: the calls true, true, false set one cursor and restore one, and a lone false does not take
// away a cursor set by other code.
void AttachDialog::setBusyCursor(bool busy)
{
    if (busy == mBusyCursor)
        return;
    mBusyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}
