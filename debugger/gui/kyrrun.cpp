#include "debugger/gui/kyrrun.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/optionsdialog.h"
#include "config/recentlyuseditemsmodel.h"
#include "debugger/gui/sessiondialogs/mpiconfigurationwidget.h"
#include "debugger/gui/sessiondialogs/pluginlist.h"
#include "debugger/gui/sessiondialogs/templatedialog.h"
#include "gui/frontendapplicationproperties.h"
#include "gui/maingui.h"
#include "gui/messageboxes.h"
#include "gui/morphable.h"
#include "gui/windowgrowth.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "remote/remotelaunchmanager.h"

#include "ui_kyrrun.h"

#include <QApplication>
#include <QCompleter>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShowEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

const char clientProgramName[] = "corveth-client";

KyrConfig *config()
{
    return KyrConfig::instance();
}

bool isExpressLaunch()
{
    const KyrConfig *c = config();
    return c && c->expressLaunchMode();
}

bool isManualLaunch()
{
    const KyrConfig *c = config();
    return c && c->manualLaunchModeEnabled();
}

bool isAttachMode()
{
    const KyrConfig *c = config();
    return c && c->attachModeEnabled();
}

bool isQueueSubmissionInEffect()
{
    const KyrConfig *c = config();
    return c && c->queueSubmissionInEffect();
}

// The current portal's variable expansion; the text itself without a portal.
QString expandOnPortal(const QString &text)
{
    Portal *portal = Portal::instance();
    return portal ? portal->expandVariables(text) : text;
}

// The first field of the sections in the order Tab takes them: a control
// shown and enabled that Tab stops at, the sections' own Details buttons
// aside; null without one.
QWidget *firstFieldWithin(QWidget *sections)
{
    for (QWidget *widget = sections->nextInFocusChain(); widget && widget != sections;
         widget = widget->nextInFocusChain()) {
        if (!sections->isAncestorOf(widget))
            continue;
        if (widget->isVisibleTo(sections) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !qobject_cast<DetailsButton *>(widget) && !widget->focusProxy())
            return widget;
    }
    return nullptr;
}

} // namespace

KyrRun::KyrRun(MainGUI *mainGUI, QWidget *parent)
    : RunDialog(parent), ui(std::make_unique<Ui::KyrRun>()), mMainGUI(mainGUI)
{
    Q_INIT_RESOURCE(kyrrun);
    setObjectName(QStringLiteral("KyrRun"));
    ui->setupUi(this);
    connectForm();
    connect(ui->workingDirectoryBrowseButton, &QAbstractButton::clicked, this, &KyrRun::chooseWorkingDirectory);
    setWindowFlags(Qt::Sheet);
    init();
}

KyrRun::~KyrRun() = default;

// The form's own wiring: its buttons, the texts and ticks its summaries
// follow, and the ticks that go together.
void KyrRun::connectForm()
{
    connect(ui->appName, &QComboBox::editTextChanged, this, &KyrRun::updateButtons);
    connect(ui->appName, &QComboBox::editTextChanged, this, &KyrRun::updateApplicationSummaryText);
    connect(ui->arguments, &QComboBox::editTextChanged, this, &KyrRun::updateApplicationSummaryText);
    connect(ui->runButton, &QAbstractButton::clicked, this, &KyrRun::runClicked0);
    connect(ui->cancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->selectButton, &QAbstractButton::clicked, this, &KyrRun::chooseApp);
    connect(ui->inputFileBrowseButton, &QAbstractButton::clicked, this, &KyrRun::chooseInputFile);
    connect(ui->optionsPushButton, &QAbstractButton::clicked, this, &KyrRun::optionsPushButton_clicked);
    connect(ui->helpPushButton, &QAbstractButton::clicked, this, &KyrRun::helpPushButton_clicked);
    connect(ui->environmentVariables, &QTextEdit::textChanged, this, &KyrRun::updateEnvironmentSummaryText);
    connect(ui->pluginView, &QListWidget::itemChanged, this, &KyrRun::updatePluginsSummaryText);
    connect(ui->openmpDetailsWidget, &DetailsWidget::checked, this, &KyrRun::updateOpenMPSummaryText);
    connect(ui->numOpenMPThreads, qOverload<int>(&QSpinBox::valueChanged), this, &KyrRun::updateOpenMPSummaryText);
    connect(ui->cudaDetailsWidget, &DetailsWidget::checked, this, &KyrRun::updateCUDASummaryText);
    connect(ui->cudaMemCheckCheckBox, &QAbstractButton::toggled, this, &KyrRun::updateCUDASummaryText);
    connect(ui->cudaTrackAllocsCheckBox, &QAbstractButton::clicked, ui->memoryDebuggingDetailsWidget,
            &DetailsWidget::setChecked);
    connect(ui->cudaTrackAllocsCheckBox, &QAbstractButton::clicked, this, &KyrRun::updateCUDASummaryText);
    connect(ui->memoryDebuggingDetailsWidget, &DetailsWidget::checked, this,
            &KyrRun::updateMemoryDebuggingSummaryText);
    connect(ui->memoryDebuggingDetailsWidget, &DetailsWidget::checked, ui->cudaTrackAllocsCheckBox,
            &QAbstractButton::setChecked);
    connect(ui->memoryDebuggingDetailsWidget, &DetailsWidget::checked, this, &KyrRun::updateCUDASummaryText);
    connect(ui->inputFileCheckBox, &QAbstractButton::toggled, ui->inputFile, &QWidget::setEnabled);
    connect(ui->inputFileCheckBox, &QAbstractButton::toggled, ui->inputFileBrowseButton, &QWidget::setEnabled);
    connect(ui->queueSubmissionDetailsWidget, &DetailsWidget::detailsClicked, this,
            &KyrRun::templateVariablesButton_clicked);
}

MainGUI *KyrRun::mainGUI() const
{
    return mMainGUI.data();
}

void KyrRun::installSectionBodies()
{
    ui->applicationDetailsWidget->setWidget(ui->applicationDetailsWidgetContents);
    ui->mpiDetailsWidget->setWidget(ui->mpiDetailsWidgetContents);
    ui->openmpDetailsWidget->setWidget(ui->openmpDetailsWidgetContents);
    ui->cudaDetailsWidget->setWidget(ui->cudaDetailsWidgetContents);
    ui->environmentDetailsWidget->setWidget(ui->environmentVariables);
    ui->pluginsDetailsWidget->setWidget(ui->pluginsDetailsWidgetContents);
    // ROCm has nothing more to show and no settings to open: a details
    // button would read "Details..." and do nothing. (The flag shows once
    // the panel lays out its controls again, as a new summary makes it.)
    ui->rocmDetailsWidget->setDetailButtonVisible(false);
    ui->rocmDetailsWidget->setSummaryText(ui->rocmDetailsWidget->summaryText());
}

void KyrRun::init()
{
    installSectionBodies();

    // 1. The MPI section's signals and the queue section's check box.
    connect(ui->mpiDetailsWidgetContents, &MPIConfigurationWidget::configButtonClicked, this, &KyrRun::configClicked);
    connect(ui->mpiDetailsWidgetContents, &MPIConfigurationWidget::summaryTextNeedsUpdate, this,
            &KyrRun::onRuntimeSummaryTextNeedsUpdate);
    // The summary names the job's size only while the section is ticked.
    connect(ui->mpiDetailsWidget, &DetailsWidget::checked, this, &KyrRun::onRuntimeSummaryTextNeedsUpdate);
    connect(ui->queueSubmissionDetailsWidget, &DetailsWidget::checked, this,
            &KyrRun::onQueueSubmissionDetailsWidgetChecked);

    // 2. The probed properties of the program.
    if (mMainGUI)
        mApplicationProperties.reset(mMainGUI->createApplicationProperties());
    mInputAllowed = true;
    mMpiAvailable = true;

    // 3-4. The plug-ins and the note shown when there are none.
    mPluginList = std::make_unique<PluginList>(ui->pluginView, ui->noPluginsText);
    updatePluginsSummaryText();

    // 5. The queue section's buttons.
    auto *configure = new DetailsButton(ui->queueSubmissionDetailsWidget);
    configure->setDetailButtonText(tr("Configure..."), tr("Configure..."));
    connect(configure, &QAbstractButton::clicked, this, &KyrRun::showQueueSettings);
    ui->queueSubmissionDetailsWidget->setToolWidget(configure);
    ui->queueSubmissionDetailsWidget->setDetailButtonText(tr("Parameters..."));

    // 6.
    setRunning(false);
    mAutoRestart = false;

    // 7-8.
    connectConfiguration();
    configChanged();
    if (mMainGUI) {
        MainGUI *gui = mMainGUI.data();
        connect(this, &KyrRun::kill, gui, [gui] { gui->killSession(); });
        // The session start reads the configuration; without one there is
        // nothing to start.
        connect(this, &KyrRun::run, gui, [gui] {
            if (config())
                gui->doStartSession();
        });
    }
    connect(ui->appName, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KyrRun::checkParams);

    // 9-10.
    useRecentLists();
    const int lineHeight = ui->pluginView->fontMetrics().height();
    ui->pluginView->setMinimumHeight(lineHeight + ui->pluginView->horizontalScrollBar()->sizeHint().height() + 2);
    // Three lines, and no lower than the editor can show itself (its frame
    // and scroll bar).
    QTextEdit *environment = ui->environmentVariables;
    environment->setMinimumHeight(
        qMax(3 * environment->fontMetrics().height(), environment->minimumSizeHint().height()));

    // 11.
    ui->runButton->setDefault(true);
    fitToContents(true);
    updateButtons();
    for (QSizeGrip *grip : findChildren<QSizeGrip *>())
        grip->installEventFilter(this);
}

void KyrRun::connectConfiguration()
{
    KyrConfig *c = config();
    if (!c)
        return;
    connect(c, &KyrConfig::changed, this, QOverload<>::of(&KyrRun::configChanged));
    for (const QString &key : {ConfigKeys::stops, ConfigKeys::queueTemplateVariables, ConfigKeys::memoryDebugging,
                               ConfigKeys::mpirunDir})
        c->connectChanged(key, this, SLOT(configChanged(QString)));
}

void KyrRun::useRecentLists()
{
    KyrConfig *c = config();
    if (!c)
        return;
    const struct {
        QComboBox *box;
        RecentlyUsedItemsModel *model;
    } lists[] = {
        {ui->appName, c->recentExecutablesModel()},
        {ui->arguments, c->recentArgumentsModel()},
        {ui->inputFile, c->recentInputFilesModel()},
        {ui->workingDirectory, c->recentWorkingDirectoriesModel()},
    };
    for (const auto &list : lists) {
        if (!list.model)
            continue;
        const bool blocked = list.box == ui->appName && list.box->blockSignals(true);
        list.box->setModel(list.model);
        if (list.box == ui->appName)
            list.box->blockSignals(blocked);
        if (QCompleter *completer = list.box->completer()) {
            completer->setCompletionMode(QCompleter::PopupCompletion);
            completer->setCaseSensitivity(Qt::CaseSensitive);
        }
    }
}

// --- Queries ---------------------------------------------------------------

bool KyrRun::isCudaRequested() const
{
    return ui->cudaDetailsWidget->isChecked() && !isAttachMode();
}

bool KyrRun::isRocmRequested() const
{
    return ui->rocmDetailsWidget->isChecked();
}

bool KyrRun::isMpcApplication() const
{
    return mApplicationProperties && mApplicationProperties->isValid() && mApplicationProperties->usesMpc();
}

QString KyrRun::pluginPreloadLibraries() const
{
    return mPluginList ? mPluginList->preloadLibraries() : QString();
}

QList<PluginDefinition> KyrRun::enabledPlugins() const
{
    return mPluginList ? mPluginList->enabledPlugins() : QList<PluginDefinition>();
}

bool KyrRun::isMpiChecked() const
{
    return ui->mpiDetailsWidget->isChecked();
}

void KyrRun::setMpiChecked(bool on)
{
    ui->mpiDetailsWidget->setChecked(on);
}

bool KyrRun::isMpiInEffect() const
{
    const KyrConfig *c = config();
    return c && c->expressLaunchMode() ? c->mpiEnabled() : isMpiChecked();
}

QString KyrRun::memoryDebuggingPreload() const
{
    KyrConfig *c = config();
    if (!c)
        return QString();
    // The configuration drops the preload for memory debugging as saved
    // (and warns of a setting from a file); here memory debugging is on by
    // the dialog's tick, saved or not, and a job that takes no preload gets
    // none whichever way it stands.
    const bool mpi = isMpiInEffect();
    const QString preload = c->memoryDebuggingPreloadFor(mpi);
    return c->preloadsLibrariesFor(mpi) ? preload : QString();
}

// The MPI section reads the configuration for everything it answers, so
// without one the dialog answers for it.
MPIConfigurationWidget *KyrRun::mpiSection() const
{
    return config() ? ui->mpiDetailsWidgetContents : nullptr;
}

int KyrRun::numProcesses() const
{
    const MPIConfigurationWidget *mpi = mpiSection();
    return mpi ? mpi->processCount() : 1;
}

void KyrRun::setNumProcesses(int count)
{
    ui->mpiDetailsWidgetContents->setNumProcValue(count);
}

int KyrRun::mpcTaskCount() const
{
    const MPIConfigurationWidget *mpi = mpiSection();
    return mpi ? mpi->mpcTaskCount() : 0;
}

int KyrRun::nodeCount() const
{
    const MPIConfigurationWidget *mpi = mpiSection();
    return mpi ? mpi->nodeCount() : 0;
}

int KyrRun::openMPThreadCount() const
{
    const bool counted = ui->openmpDetailsWidget->isChecked() || ui->openmpDetailsWidget->isHidden();
    if (counted && !isAttachMode() && !isManualLaunch())
        return ui->numOpenMPThreads->value();
    return -1;
}

QString KyrRun::workingDirectory() const
{
    return ui->workingDirectory->currentText();
}

QString KyrRun::application() const
{
    return ui->appName->currentText();
}

QString KyrRun::expandedApplication() const
{
    return expandOnPortal(ui->appName->currentText());
}

void KyrRun::jobLayout(JobLayout &layout) const
{
    layout.mpcTaskCount = mpcTaskCount();
    layout.processCount = numProcesses();
    layout.nodeCount = nodeCount();
    layout.openMPThreadCount = openMPThreadCount();
    layout.workingDirectory = workingDirectory();
}

// --- Configuration ---------------------------------------------------------

void KyrRun::readConfig()
{
    KyrConfig *c = config();
    if (!c)
        return;
    // 1.
    ui->mpiDetailsWidgetContents->readConfig();
    scanMPIArguments(ui->mpiDetailsWidgetContents->mpirunArgumentsText());

    // 2.
    const bool memoryDebugging = (c->memoryDebuggingEnabled() || c->memoryDebuggingTemporarilyEnabled())
        && !c->memoryDebuggingTemporarilyDisabled();
    ui->memoryDebuggingDetailsWidget->setChecked(memoryDebugging);
    ui->cudaTrackAllocsCheckBox->setChecked(memoryDebugging);

    // 3.
    {
        const bool blocked = ui->appName->blockSignals(true);
        ui->appName->setEditText(c->applicationPath());
        ui->appName->blockSignals(blocked);
    }
    ui->arguments->setEditText(c->arguments());
    updateApplicationSummaryText();

    // 4.
    setMpiChecked(c->mpiEnabled());
    ui->environmentVariables->setPlainText(c->mpiEnvironmentVariables(false));
    ui->inputFileCheckBox->setChecked(c->inputFileEnabled());
    ui->inputFile->setEditText(c->inputFile());

    // 5.
    mTemplateVariables = c->queueTemplateVariables();
    updateTemplateVariablesSummary();

    // 6.
    ui->cudaMemCheckCheckBox->setChecked(c->cudaMemcheck());
    ui->cudaDetailsWidget->setChecked(c->isCudaActive());
    ui->rocmDetailsWidget->setChecked(c->isRocmActive() && !c->isCudaActive());

    // 7.
    ui->workingDirectory->setEditText(c->workingDirectory());
    ui->openmpDetailsWidget->setChecked(c->openMPEnabled());
    ui->numOpenMPThreads->setValue(c->numOpenMPThreads());

    // 8.
    followQueueSubmission(true);

    // 9. The Cancel button.
    disconnect(ui->cancelButton, &QAbstractButton::clicked, this, &KyrRun::disconnectFromPortal);
    if (!c->expressLaunchMode()) {
        ui->cancelButton->setText(tr("Cancel"));
    } else if (RemoteLaunchManager::isRemote(RemoteLaunchManager::instance())) {
        ui->runButton->setFocus();
        ui->cancelButton->setText(tr("Disconnect"));
        connect(ui->cancelButton, &QAbstractButton::clicked, this, &KyrRun::disconnectFromPortal);
    } else {
        ui->cancelButton->setText(tr("&Quit"));
    }

    // 10.
    updateButtons();
}

void KyrRun::updateConfig()
{
    KyrConfig *c = config();
    if (!c)
        return;
    // 1. The process count is not capped.
    ui->mpiDetailsWidgetContents->updateConfig();

    // 2.
    c->setMemoryDebuggingEnabled(ui->memoryDebuggingDetailsWidget->isChecked());
    if (mPluginList)
        c->setPlugins(mPluginList->enabledPluginNames());
    c->setCudaEnabled(isCudaRequested());
    c->setRocmEnabled(isRocmRequested());
    c->setCudaMemcheck(ui->cudaMemCheckCheckBox->isChecked());
    // Manual Launch hides the OpenMP section, the program, its environment,
    // the queue and the MPI tick: they are not the user's choice there, and
    // stay as stored for the next Run.
    const bool manual = isManualLaunch();
    if (!manual) {
        c->setOpenMPEnabled(ui->openmpDetailsWidget->isChecked());
        storeOpenMPThreadCount(c);
    }

    // 3. An express launch takes the program and its launch from the
    // command line.
    if (c->expressLaunchMode() || manual)
        return;

    // 4.
    c->setApplicationPath(ui->appName->currentText());
    c->setArguments(ui->arguments->currentText());
    c->setMPIEnabled(isMpiChecked());
    c->setMPIEnvironmentVariables(ui->environmentVariables->toPlainText());
    c->setInputFile(ui->inputFile->currentText());
    c->setInputFileEnabled(ui->inputFileCheckBox->isChecked());
    c->setQueueTemplateVariables(mTemplateVariables);
    c->setWorkingDirectory(ui->workingDirectory->currentText());
    c->setQueueUsed(ui->queueSubmissionDetailsWidget->isChecked());
}

// The count the user sees is stored, also for a run that takes none
// (OpenMP unticked, or an attach): the job reads its count through
// KyrConfig::jobOpenMPThreads(), and ticking OpenMP shows the user's count
// again. A count not set (-1), which the box shows as its least, stays not
// set while such a run leaves the box untouched.
void KyrRun::storeOpenMPThreadCount(KyrConfig *c) const
{
    const int shown = ui->numOpenMPThreads->value();
    const int stored = c->numOpenMPThreads();
    const bool narrowed = stored != shown
        && qBound(ui->numOpenMPThreads->minimum(), stored, ui->numOpenMPThreads->maximum()) == shown;
    if (openMPThreadCount() != -1 || !narrowed)
        c->setNumOpenMPThreads(shown);
}

void KyrRun::applyRunSettings(const QVariantMap &settings)
{
    // 1.
    const struct {
        const char *key;
        QComboBox *box;
    } fields[] = {{"applicationName", ui->appName}, {"arguments", ui->arguments}, {"cwd", ui->workingDirectory}};
    for (const auto &field : fields) {
        const auto found = settings.constFind(QLatin1String(field.key));
        if (found != settings.constEnd())
            field.box->setEditText(found->toString());
    }
    const auto env = settings.constFind(QStringLiteral("env"));
    if (env != settings.constEnd())
        ui->environmentVariables->setPlainText(env->toString());

    // 2. The switch FORCE_MPI wins over the map.
    const QString forced = envAutoYesNo(envSwitchName("FORCE_MPI"));
    if (forced != QLatin1String("auto"))
        setMpiChecked(forced == QLatin1String("yes"));
    else if (settings.contains(QStringLiteral("mpi")))
        setMpiChecked(settings.value(QStringLiteral("mpi")).toBool());

    // 3.
    if (MPIConfigurationWidget *mpi = mpiSection())
        mpi->applyArguments(settings);

    // 4.
    KyrConfig *c = config();
    const bool mpc = c && c->mpiVersionInfo().isMpcFramework();
    if (!mpc && settings.contains(QStringLiteral("openmp"))) {
        const int threads = settings.value(QStringLiteral("openmp")).toInt();
        if (threads >= 0) {
            ui->openmpDetailsWidget->setChecked(true);
            ui->numOpenMPThreads->setValue(threads);
        }
    }

    // 5.
    if (mPluginList && settings.contains(QStringLiteral("plugins"))) {
        mPluginList->load(settings.value(QStringLiteral("plugins")).toString().split(QLatin1Char(','),
                                                                                      Qt::KeepEmptyParts));
        updatePluginsSummaryText();
    }
}

void KyrRun::configChanged(const QString &what)
{
    if (what != ConfigKeys::queueTemplateVariables)
        return;
    const KyrConfig *c = config();
    mTemplateVariables = c ? c->queueTemplateVariables() : QMap<QString, QString>();
    updateTemplateVariablesSummary();
}

void KyrRun::configChanged()
{
    // 1.
    KyrConfig *c = config();
    if (c)
        ui->mpiDetailsWidgetContents->configChanged();
    // 2.
    const bool available = isMpiConfigured();
    // 3. Without a configuration the session state is left as it is.
    if (!mRunning && c)
        Morphable::setMultiProcess(available);
    // 4.
    setMpiAvailable(available);
    // 5.
    followQueueSubmission(false);
    updateQueueMode();
    updateLaunchMode();
}

void KyrRun::followQueueSubmission(bool always)
{
    // A change elsewhere (OK in Options or in Memory Debugging Options,
    // Cancel in either) leaves the tick as the user set it in the open
    // dialog, unless it changed whether the job goes to the queue: the
    // queue's own setting, or the launch mode.
    const bool inEffect = isQueueSubmissionInEffect();
    if (!always && mQueueSubmissionRead && *mQueueSubmissionRead == inEffect)
        return;
    mQueueSubmissionRead = inEffect;
    ui->queueSubmissionDetailsWidget->setChecked(inEffect);
}

bool KyrRun::isMpiConfigured() const
{
    KyrConfig *c = config();
    return !Morphable::isSingleProcessMode() && (!c || c->mpiVersionInfo().name() != QLatin1String("none"));
}

void KyrRun::setMpiAvailable(bool available)
{
    mMpiAvailable = available;
    if (!available) {
        setInputEnabled(true);
        return;
    }
    const MPIConfigurationWidget *mpi = mpiSection();
    scanMPIArguments(mpi ? mpi->mpirunArgumentsText() : QString());
}

void KyrRun::updateLaunchMode()
{
    showSectionsOfMode();
    fitToContents(false);
}

void KyrRun::showSectionsOfMode()
{
    const bool manual = isManualLaunch();
    const bool hidden = manual || isExpressLaunch();
    mFitted = false;
    ui->mpiDetailsWidget->setUseCheckBox(!hidden && mMpiAvailable);
    onRuntimeSummaryTextNeedsUpdate();
    ui->runButton->setWhatsThis(manual ? tr("Start listening for connections from %1.")
                                             .arg(QLatin1String(clientProgramName))
                                       : tr("Run and start debugging the program."));
    ui->applicationDetailsWidget->setVisible(!hidden);
    ui->environmentDetailsWidget->setVisible(!hidden);
    ui->queueSubmissionDetailsWidget->setVisible(!hidden);
    ui->openmpDetailsWidget->setVisible(!manual);
    updateButtons();
}

void KyrRun::queueMode(bool on)
{
    if (on) {
        setWindowTitle(tr("Run (queue submission mode)"));
        ui->runButton->setText(tr("&Submit"));
        const KyrConfig *c = config();
        ui->queueSubmissionDetailsWidget->setDetailButtonVisible(c && !c->queueTemplateFile().isEmpty());
        updateTemplateVariablesSummary();
    } else {
        // Unticked, the section shows its Parameters button again, disabled
        // with the section, as it did before it was ticked.
        ui->queueSubmissionDetailsWidget->setDetailButtonVisible(true);
        if (isManualLaunch()) {
            setWindowTitle(tr("Manual Launch"));
            ui->runButton->setText(tr("&Listen"));
        } else {
            setWindowTitle(tr("Run"));
            ui->runButton->setText(tr("&Run"));
        }
    }
    if (MPIConfigurationWidget *mpi = mpiSection())
        mpi->setQueueMode(on);
    updateTemplateVariablesSummary();
    updateButtons();
}

void KyrRun::updateQueueMode()
{
    queueMode(ui->queueSubmissionDetailsWidget->isChecked());
}

void KyrRun::onQueueSubmissionDetailsWidgetChecked(bool)
{
    updateQueueMode();
}

void KyrRun::showMPIConfig(bool show)
{
    ui->mpiDetailsWidget->setVisible(show);
}

// --- Buttons and states ----------------------------------------------------

void KyrRun::updateButtons()
{
    const KyrConfig *c = config();
    const bool queueConfigured = !ui->queueSubmissionDetailsWidget->isChecked()
        || (c && !c->queueSubmitCommand().isEmpty());
    ui->queueSubmissionDetailsWidget->setAdditionalSummaryText(
        queueConfigured ? QString() : tr("You must configure your queue before submitting a job."));
    const MPIConfigurationWidget *mpi = mpiSection();
    const bool expressReady = mpi && isExpressLaunch() && !mpi->mpirunCommandText().trimmed().isEmpty();
    const bool haveProgram = !ui->appName->currentText().isEmpty() || expressReady || isManualLaunch();
    ui->runButton->setEnabled(haveProgram && !mRunning && queueConfigured && !mBusy);
}

void KyrRun::setRunning(bool isRunning)
{
    const bool sessionEnded = mRunning && !isRunning;
    mRunning = isRunning;
    // The multi-process state the session set (a core session's one
    // process, say) follows the configuration again.
    if (sessionEnded && config()) {
        Morphable::setMultiProcess(isMpiConfigured());
        onRuntimeSummaryTextNeedsUpdate();
    }
    const bool editable = !isRunning;
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ui->appName, ui->selectButton, ui->arguments, ui->environmentVariables, ui->workingDirectory,
             ui->workingDirectoryBrowseButton, ui->numOpenMPThreads, ui->cudaTrackAllocsCheckBox,
             ui->cudaMemCheckCheckBox, ui->applicationDetailsWidget, ui->mpiDetailsWidget,
             ui->openmpDetailsWidget, ui->cudaDetailsWidget, ui->rocmDetailsWidget,
             ui->memoryDebuggingDetailsWidget, ui->queueSubmissionDetailsWidget, ui->environmentDetailsWidget,
             ui->pluginsDetailsWidget})
        widget->setEnabled(editable);
    setInputEnabled(mInputAllowed);
    updateButtons();
    ui->pluginView->setEnabled(editable);
    ui->noPluginsText->setEnabled(editable);
    if (mMainGUI)
        if (OptionsDialog *options = mMainGUI->optionsDialog())
            options->setRunning(isRunning);
    setBusy(false);
}

void KyrRun::setBusy(bool busy)
{
    mBusy = busy;
    updateButtons();
}

void KyrRun::disable()
{
    setRunning(true);
}

void KyrRun::setRunningFalse()
{
    if (!mAutoRestart) {
        // Opened by the user while the session ended (Manual Launch before
        // the end was over), the dialog stays, now ready to start the next.
        const bool keep = mOpenedWhileRunning && isVisible();
        setRunning(false);
        if (!keep)
            hide();
        return;
    }
    mAutoRestart = false;
    QMetaObject::invokeMethod(this, &KyrRun::run, Qt::QueuedConnection);
}

void KyrRun::setInputEnabled(bool allowed)
{
    mInputAllowed = allowed;
    const bool box = !mRunning && allowed;
    ui->inputFileCheckBox->setEnabled(box);
    const bool field = box && ui->inputFileCheckBox->isChecked();
    ui->inputFile->setEnabled(field);
    ui->inputFileBrowseButton->setEnabled(field);
}

void KyrRun::scanMPIArguments(const QString &mpirunArguments)
{
    if (envSwitchEnabled("NEVER_USE_OWN_STDIN"))
        setInputEnabled(false);
    else if (envSwitchEnabled("ALWAYS_USE_OWN_STDIN"))
        setInputEnabled(true);
    else
        setInputEnabled(!mpirunArguments.contains(QLatin1String(" -stdin")));
}

void KyrRun::runClicked0()
{
    setBusy(true);
    QMetaObject::invokeMethod(this, &KyrRun::runClicked, Qt::QueuedConnection);
}

void KyrRun::killClicked()
{
    emit kill();
}

void KyrRun::setApplication(const QString &application)
{
    ui->appName->setEditText(application);
}

void KyrRun::refreshPlugins()
{
    if (!mPluginList)
        return;
    mPluginList->refresh();
    updatePluginsSummaryText();
}

void KyrRun::disconnectFromPortal()
{
    if (RemoteLaunchManager *manager = RemoteLaunchManager::instance())
        manager->goBack(true);
}

// --- Options, queue parameters, help and choosers -------------------------

void KyrRun::configClicked()
{
    updateConfig();
    if (mMainGUI)
        mMainGUI->showOptions(0, this);
}

void KyrRun::optionsPushButton_clicked()
{
    if (mMainGUI)
        mMainGUI->showOptions(0, this);
}

void KyrRun::showQueueSettings()
{
    updateConfig();
    if (mMainGUI)
        mMainGUI->showOptions(1, this);
}

void KyrRun::templateVariablesButton_clicked()
{
    const KyrConfig *c = config();
    if (!c)
        return;
    TemplateDialog dialog;
    dialog.loadTemplate(expandOnPortal(c->queueTemplateFile()));
    dialog.setValues(mTemplateVariables);
    if (dialog.exec() != QDialog::Accepted)
        return;
    mTemplateVariables = dialog.values();
    updateTemplateVariablesSummary();
}

// The client program is one of the remote programs: its path is that of the
// installation on the current portal's side, which no page of the guide can
// give.
QString KyrRun::manualLaunchHelpText() const
{
    const MorvaneTool *tool = MorvaneTool::current();
    const QString product = htmlEscape(tool ? tool->productName() : QString());
    const QString client = QLatin1String(clientProgramName);
    const QString intro =
        tr("The Manual Launch feature allows you to debug multi-process and multi-executable programs. These programs "
           "don't necessarily need to be MPI programs. You can debug programs that use other parallel frameworks, or "
           "both the client and the server from a client/server application in the same %2 session, for "
           "example.<br><br>You must run each program you want to debug manually using the <tt>%1</tt> command, "
           "similar to debugging with a scalar debugger like the GNU debugger (gdb). However, unlike a scalar "
           "debugger, you can debug more than one process at the same time in the same %2 session. Each program you "
           "run will show up as a new process in the %2 window.<br><br>Start your program(s) using the command line "
           "below:<br><br><tt>")
            .arg(client, product);
    Portal *portal = Portal::instance();
    const QString command =
        PathString(portal ? portal->installDirectory() : QString()).filePath(QStringLiteral("bin/") + client);
    const QString outro =
        tr(" PROGRAM</tt><br><br>Replace <tt>PROGRAM</tt> with the path to your program.<br><br>You can start several "
           "different executables, for example a client and a server program.<br><br>You may continue to launch "
           "extra programs after your initial program(s) have started and they will be added to your debugging "
           "session.");
    // The far side's programs are not part of this installation: where the
    // portal's side holds no client, the command above cannot work there.
    QString missing;
    if (portal && !portal->getFileInfo(command).exists) {
        const QString side = Portal::isRemoteActive() ? portal->hostName() : tr("this machine");
        missing = tr("<br><br>Note: <tt>%1</tt> does not exist on %2.").arg(htmlEscape(command), htmlEscape(side));
    }
    return intro + htmlEscape(command) + outro + missing;
}

void KyrRun::helpPushButton_clicked()
{
    if (isManualLaunch()) {
        informationBox(this, tr("Manual Launch Help"), manualLaunchHelpText(), Qt::RichText);
        return;
    }
    if (const MorvaneTool *tool = MorvaneTool::current())
        emit launchAssistant(tool->startPageHelpPage());
}

QString KyrRun::startDirectoryOf(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    return QFileInfo(expandOnPortal(text)).path();
}

void KyrRun::chooseApp()
{
    const QString chosen = FileDialog::getRemoteExecutableFileName(
        this, tr("Choose Application"), startDirectoryOf(ui->appName->currentText()),
        QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    ui->appName->setEditText(chosen);
    checkParams();
    updateConfig();
}

void KyrRun::chooseInputFile()
{
    const QString chosen = FileDialog::getRemoteOpenFileName(this, tr("Choose Input File"),
                                                             startDirectoryOf(ui->inputFile->currentText()),
                                                             tr("All (*)"), nullptr,
                                                             QFileDialog::DontResolveSymlinks);
    if (!chosen.isEmpty())
        ui->inputFile->setEditText(chosen);
}

void KyrRun::chooseWorkingDirectory()
{
    const QString chosen = FileDialog::getRemoteExistingDirectory(
        this, tr("Choose Working Directory"), ui->workingDirectory->currentText(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!chosen.isEmpty())
        ui->workingDirectory->setEditText(chosen);
}

// --- Showing and sizing ----------------------------------------------------

void KyrRun::setVisible(bool visible)
{
    if (!visible || isVisible()) {
        QDialog::setVisible(visible);
        return;
    }
    readConfig();
    mOpenedWhileRunning = mRunning;
    Portal *portal = Portal::instance();
    if (portal && portal->isConnected()) {
        prepareToOpen();
        QDialog::setVisible(true);
    }
    ui->runButton->setDefault(true);
    // Manual Launch has no program field: the keyboard starts on the first
    // field of its sections (Return still listens, the default button).
    QWidget *first = ui->appName->isVisibleTo(this) ? ui->appName : firstFieldWithin(ui->scrollAreaWidgetContents);
    (first ? first : ui->runButton)->setFocus(Qt::OtherFocusReason);
    if (QLineEdit *edit = ui->appName->lineEdit())
        edit->setCursorPosition(edit->text().size());
}

void KyrRun::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    emit showing();
    // Placed, centred over the main window, as every dialog is
    // (KeepWindowsOnScreen).
    fitToContents(false);
}

// The mode the dialog opens in (Run or Manual Launch) was set in the
// configuration just before, which tells of the change only once control is
// back in the event loop: by then the window system would have mapped the
// dialog with the other mode's sections, sized and centred for them, and
// then resized it to this mode's. Its sections are switched here, before it
// is shown, so that its showing sizes it to them (showEvent): it is mapped
// once, at the size it keeps, and centred for that size.
void KyrRun::prepareToOpen()
{
    updateQueueMode();
    showSectionsOfMode();
    if (isManualLaunch())
        ui->mpiDetailsWidget->setState(DetailsWidget::Expanded);
    // Hidden, the dialog hears of its sections' new heights only once it
    // shows, after its showing has sized it to the heights they had.
    // Polished first, as its showing polishes it, so that they ask for the
    // heights they will have shown.
    ensurePolished();
    layOutWhileHidden(this);
    // Its window is made, at its first opening, at the size it has when it
    // shows, before its showing fits it (showEvent): made at the size of
    // its construction, the window manager can answer with that size after
    // the dialog has taken its own, and the dialog shows a section taller
    // for a moment. Once made, its window is sized as it shows.
    if (!testAttribute(Qt::WA_WState_Created))
        fitToContents(false);
}

void KyrRun::hideEvent(QHideEvent *event)
{
    mGripHeld = false;
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    emit hiding();
}

bool KyrRun::event(QEvent *event)
{
    // The dialog is not retranslated.
    if (event->type() == QEvent::LanguageChange)
        return true;
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Resize)
        noteResize(event->spontaneous());
    if (event->type() == QEvent::LayoutRequest) {
        // The sections lay themselves out over several turns of the event
        // loop once the dialog has opened (their hint can fall by a hundred
        // pixels after the first): while it keeps the height it was given,
        // it takes the height they settle at, and no band of empty space
        // is left above the buttons.
        if (!mFitted)
            fitToContents(false);
        else if (isVisible() && height() == mFittedHeight)
            fitHeightToSections();
        if (!mFitted) {
            mFitted = true;
            if (QLineEdit *edit = ui->appName->lineEdit())
                edit->deselect();
        }
    }
    return handled;
}

void KyrRun::fitToContents(bool activate)
{
    mGripHeld = false;
    if (activate && layout()) {
        layout()->activate();
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
    const QSize available = screenRoom(this);
    // As tall as the sections as they stand (the scroll area asks for its
    // contents' height), so that no band of empty space lies above the
    // buttons; a section opened later grows the dialog (growToContents).
    // As wide as the widest section asks, those whose width the layout
    // ignores included, so that every summary reads whole.
    const QSize minimum = minimumSizeHint();
    const QSize hint = sizeHint();
    for (DetailsWidget *section : ui->scrollArea->findChildren<DetailsWidget *>()) {
        // Expanded, or ticked while expanded, a section shows its body.
        connect(section, &DetailsWidget::expanded, this, &KyrRun::sectionOpened, Qt::UniqueConnection);
        connect(section, &DetailsWidget::checked, this, &KyrRun::sectionOpened, Qt::UniqueConnection);
    }
    const int fittedHeight = activate ? qMax(minimum.height(), qMin(hint.height() + 20, available.height()))
                                      : heightForSections();
    const int wanted = qMax(width(), contentsWidth() + (activate ? 20 : 0));
    const int fittedWidth = qMax(minimum.width(), qMin(available.width(), wanted));
    resize(fittedWidth, fittedHeight);
    mFittedHeight = height();
}

void KyrRun::sectionOpened(bool opened)
{
    // The section's contents are laid out once control is back in the loop.
    // An opened section the screen leaves no room for is scrolled into
    // view, its body whole where it fits (Plugins, the last section, would
    // otherwise open cut by the dialog's lower edge).
    QPointer<QWidget> section = qobject_cast<QWidget *>(sender());
    QTimer::singleShot(0, this, [this, opened, section] {
        if (!opened) {
            shrinkToContents();
            return;
        }
        growToContents();
        if (section && section->isVisible())
            ui->scrollArea->ensureWidgetVisible(section, 0, 0);
    });
}

// The dialog as wide as its widest section shown asks, those whose width
// the layout ignores included, so that every summary and every open body
// (CUDA's boxes, the browse buttons beside the fields) reads whole; and,
// where the sections are taller than the screen lets the dialog be, wider
// by the scroll bar they then scroll down with, which would otherwise take
// that width from them and make them scroll across too.
int KyrRun::contentsWidth() const
{
    const QMargins margins = ui->verticalLayout->contentsMargins();
    int sectionsWidth = 0;
    for (DetailsWidget *section : ui->scrollArea->findChildren<DetailsWidget *>()) {
        if (section->isVisibleTo(this))
            sectionsWidth = qMax(sectionsWidth, section->sizeHint().width());
    }
    // The rows round the sections (the buttons, the margins), and the least
    // height the sections can be laid out in.
    const int around = sizeHint().height() - ui->scrollArea->sizeHint().height();
    const QWidget *sections = ui->scrollArea->widget();
    const bool scrollsDown =
        sections && sections->minimumSizeHint().height() + around > screenRoom(this).height();
    const int scrollBar = scrollsDown ? ui->scrollArea->verticalScrollBar()->sizeHint().width() : 0;
    return qMax(sizeHint().width(), sectionsWidth + margins.left() + margins.right()) + scrollBar;
}

// An opened section grows the dialog both ways, as far as the screen lets
// it, so that its rows show whole without scrolling.
void KyrRun::growToContents()
{
    if (!isVisible())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout())
        layout()->activate();
    // On a screen scaled by a fraction a width comes back up to a pixel
    // short of the one asked for, and one pixel short scrolls both ways.
    const int wanted = contentsWidth();
    growTowards(this, QSize(wanted > width() ? wanted + 2 : wanted, sizeHint().height()), screenRoom(this));
    mFittedHeight = height();
}

// A closed section gives its height back: no band of empty space is left
// above the buttons.
void KyrRun::shrinkToContents()
{
    if (!isVisible())
        return;
    // A note that went with the section (ROCm's) has asked its sections to
    // lay themselves out again; the height is measured once they have.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout())
        layout()->activate();
    const int fitted = heightForSections();
    if (fitted < height())
        resize(width(), fitted);
    mFittedHeight = height();
}

// As tall as the sections are now, as far as the screen lets it.
void KyrRun::fitHeightToSections()
{
    const int fitted = heightForSections();
    if (fitted != height())
        resize(width(), fitted);
    mFittedHeight = height();
}

int KyrRun::heightForSections() const
{
    const int room = screenRoom(this).height();
    const int sections = qMax(minimumSizeHint().height(), qMin(sizeHint().height(), room));
    return qMax(sections, qMin(mUserHeight, room));
}

// A height the dialog takes while the user holds its grip (the grip sizes
// it, or the window manager for it) is the user's; so is one the window
// system gives it that neither the program nor its layouts asked for (the
// user dragging the frame): the window system's late word on an earlier
// height of the program's is not.
void KyrRun::noteResize(bool spontaneous)
{
    const int now = height();
    if (!spontaneous && !mGripHeld) {
        mProgramHeights.append(now);
        if (mProgramHeights.size() > 16)
            mProgramHeights.removeFirst();
        return;
    }
    // On a screen scaled by a fraction the window system's word on a height
    // can be a pixel off the one asked for.
    const auto asked = [now](int height) { return qAbs(now - height) <= 2; };
    if (isVisible() && (mGripHeld ? now != mFittedHeight
                                  : !asked(mFittedHeight)
                                        && std::none_of(mProgramHeights.cbegin(), mProgramHeights.cend(), asked)))
        mUserHeight = now;
}

bool KyrRun::eventFilter(QObject *watched, QEvent *event)
{
    if (qobject_cast<QSizeGrip *>(watched)) {
        if (event->type() == QEvent::MouseButtonPress)
            mGripHeld = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            mGripHeld = false;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_kyrrun.cpp"
