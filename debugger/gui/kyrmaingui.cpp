/*
 * Assembles the debugger's main window on top of MainGUI and keeps its process group selectors in
 * step. buildMainWindow() runs the steps in a fixed order: startup session, base window, docks,
 * session views and finally the signal connections that tie them together. The group combo box and
 * the group menu are rebuilt together, so that one index fits both, and a selection ends in
 * groupSelected(), which applies the group by name. A static pointer gives the rest of the program
 * access to the window for as long as it lives.
 */
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrwindowsessionviews.h"

#include "common/envswitches.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/pluginmanager.h"
#include "debugger/gui/control/signaldispositionmodel.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/editormanager.h"
#include "profiler/data/metricdefinitions.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

namespace {

KyrMainGUI *s_instance = nullptr;
// Static rather than a member, so it can be set before a window exists and outlasts the one that
// uses it.
KyrMainGUI::PreloadsFactory s_preloadsFactory = nullptr;

} // namespace

KyrMainGUI::KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent) : MainGUI(window, parser, parent)
{
    setObjectName(QStringLiteral("KyrMainGUI"));
    s_instance = this;
    // An unattended debugging run whose session has ended (its processes
    // finished, or the watchdog or the driver ended it) has nobody to wait
    // for: it leaves the program as the start page would, unless that was
    // switched off. Queued, so that the session's own end completes first.
    connect(this, &MainGUI::sessionTerminated, this, [this] {
        if (m_parser && !m_parser->isInteractive() && !shuttingDown()
            && OfflineSupport::isAutoActionEnabled(QStringLiteral("QUIT")))
            QMetaObject::invokeMethod(this, &MainGUI::showWelcomePage, Qt::QueuedConnection);
    });
}

KyrMainGUI::~KyrMainGUI()
{
    mMessageQueueSystem.reset();
    // If a later window has taken over the pointer, destroying this one must not clear it.
    if (s_instance == this)
        s_instance = nullptr;
    delete mLogbookCompareWindow.data();
    mLogbookCompareWindow = nullptr;
    mCPCActor.reset();
    mLineBuffers.clear();
    // The QPointers turn null when a window has already been destroyed elsewhere, and deleting
    // null does nothing. Deleting leaves the entries in the list, hence the clear() afterwards.
    for (const QPointer<QWidget> &window : qAsConst(mMemoryStatisticsWindows))
        delete window.data();
    mMemoryStatisticsWindows.clear();
    for (const QPointer<QWidget> &dialog : qAsConst(mMemoryUsageDialogs))
        delete dialog.data();
    mMemoryUsageDialogs.clear();
    mBinarySources.clear();
    // The container holds plain pointers that this class owns; clear() alone would drop them
    // without freeing the objects.
    qDeleteAll(mVariablesPerLine);
    mVariablesPerLine.clear();
    mMetricDefinitions.reset();
}

KyrMainGUI *KyrMainGUI::instance()
{
    return s_instance;
}

void KyrMainGUI::setPreloadsFactory(PreloadsFactory factory)
{
    s_preloadsFactory = factory;
}

KyrMainGUI::PreloadsFactory KyrMainGUI::preloadsFactory()
{
    return s_preloadsFactory;
}

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------

// Later steps use what earlier ones made: the order is part of the design.
void KyrMainGUI::buildMainWindow()
{
    loadStartupSession();
    MainGUI::buildMainWindow();
    refreshSignalList();
    connectLineBufferUpkeep();
    createProcessDetails();
    printBannerWhenOffline();
    createDocksAndDialogs();
    updateListOfGroups();
    if (mProjectFilesIndex)
        mProjectFilesIndex->setFileInclusionMode(0);
    connectOwnSessionSignals();
    // The profiler is set up inside the debugger when this environment switch is on, after the
    // docks have been made.
    if (envIsEnabled(envSwitchName("ORQ_IN_KYR")))
        setupProfilerInDebugger();
    // Snapshot timers belong to offline runs; they start with the session and stop as it begins to
    // end, not once it has ended.
    if (OfflineSupport::isOffline()) {
        connect(this, &MainGUI::sessionInitiated, this, &KyrMainGUI::startSnapshotTimers);
        connect(this, &MainGUI::sessionTerminating, this, &KyrMainGUI::stopSnapshotTimers);
    }
    connectEditorMarks();
    connectMemoryDebuggingSwitchOff();
}

void KyrMainGUI::refreshSignalList()
{
    SignalDispositionModel::loadKnownSignals();
}

void KyrMainGUI::connectLineBufferUpkeep()
{
    // Connects to the index that exists at this point, so this step must follow the one that
    // creates it.
    if (mProjectFilesIndex)
        connect(mProjectFilesIndex, &ProjectFilesIndex::filesChanged, this, &KyrMainGUI::rekeyLineBuffers);
    connect(this, &MainGUI::processesJustPlayed, this, &KyrMainGUI::clearLineBuffers);
}

void KyrMainGUI::printBannerWhenOffline()
{
    // The "silent" option wins over "offline": with both given, no banner is printed.
    if (!m_parser || m_parser->isSet(QStringLiteral("silent")))
        return;
    if (m_parser->isSet(QStringLiteral("offline")))
        printToolBanner();
}

void KyrMainGUI::createDocksAndDialogs()
{
    createAttachDialog();
    createCoreDialog();
    createProjectFilesDock();
    createFortranModulesDock();
    createFindInFilesDialog();
    createBreakpointWatchers();
    createStackAndVariableDocks();
    createRegistersDock();
    createRunToLineDialog();
    createGpuDeviceDock();
    createEvaluateDock();
    createBreakpointDocks();
    createProcessGroupDock();
    createCPCActor();
    createParallelStackViewDock();
    createThreadDocks();
    createTracepointDocks();
    createLogbookDock();
    createMessageQueueSystem();
    createRawCommand();
    // From here on the session's start-up and frames drive these docks.
    mWindowSessionViews = std::make_unique<KyrWindowSessionViews>(this);
    // The base class receives a plain pointer; ownership stays with mWindowSessionViews, which has
    // to outlive its use there.
    setSessionViews(mWindowSessionViews.get());
}

void KyrMainGUI::connectOwnSessionSignals()
{
    connect(this, &MainGUI::sessionInitiated, this, &MainGUI::editingAllowedChanged);
    connect(this, &MainGUI::sessionTerminating, this, &MainGUI::editingAllowedChanged);
    connect(this, &MainGUI::ranksChanged, this, &KyrMainGUI::rememberRanksHaveBeenChanged);
    // The current process, thread, GPU thread and frame each ask the
    // documents to refresh.
    for (void (MainGUI::*signal)() :
         {&MainGUI::processChanged, &MainGUI::threadChanged, &MainGUI::gpuThreadChanged, &MainGUI::stackChanged})
        connect(this, signal, this, &MainGUI::refreshDocs);
}

void KyrMainGUI::connectEditorMarks()
{
    if (!mEditorManager)
        return;
    for (void (MainGUI::*signal)() : {&MainGUI::processChanged, &MainGUI::threadChanged, &MainGUI::focusChanged})
        connect(this, signal, mEditorManager, &EditorManager::refreshMarksOnActiveEditor);
}

void KyrMainGUI::updateListOfGroups()
{
    // During buildMainWindow() this does nothing unless a session is already active; later calls
    // come from groupAdded() and groupDeleted().
    if (!isSessionActive() || !mGroupComboBox)
        return;
    mGroupComboBox->clear();
    if (mGroupMenu)
        mGroupMenu->clear();
    // Null groups are skipped, so an index into the names, the combo box or the menu need not
    // equal the index given to VProcessGroup::at().
    QStringList names;
    for (int i = 0; i < VProcessGroup::count(); ++i)
        if (VProcessGroup *group = VProcessGroup::at(i))
            names << group->name();
    mGroupComboBox->addItems(names);
    QList<QAction *> entries;
    for (const QString &name : qAsConst(names)) {
        if (!mGroupMenu)
            break;
        // The action belongs to the menu, so the clear() at the next rebuild deletes it, and a
        // deleted action leaves its action group by itself.
        QAction *entry = mGroupMenu->addAction(name);
        entry->setCheckable(true);
        mGroupActionGroup->addAction(entry);
        entries << entry;
    }
    // Without a current group the first entry is shown. With groups "All", "Left" and "Right" and
    // "Left" current, findText() gives 1, and entry 1 is selected in the combo box and checked in
    // the menu. A name not in the list gives -1 and changes nothing.
    int current = 0;
    if (VProcessGroup *group = VProcessGroup::current())
        current = mGroupComboBox->findText(group->name(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (current < 0)
        return;
    mGroupComboBox->setCurrentIndex(current);
    // There are no entries when the window has no group menu.
    if (current < entries.size())
        entries.at(current)->setChecked(true);
}

// ---------------------------------------------------------------------------
// Process groups
// ---------------------------------------------------------------------------

void KyrMainGUI::groupAdded(VProcessGroup *group)
{
    // A unique connection keeps a group that is reported twice from signalling each play twice. A
    // null group still refreshes the list.
    if (group)
        connect(group, &VProcessGroup::played, this, &MainGUI::processGroupPlayed, Qt::UniqueConnection);
    updateListOfGroups();
}

void KyrMainGUI::groupDeleted()
{
    updateListOfGroups();
    rebuildProcessGroupLineBuffers();
}

void KyrMainGUI::groupSelected(int index)
{
    // The combo box has to be set first, because groupSelected() below takes the group's name from
    // its current text.
    if (mGroupComboBox)
        mGroupComboBox->setCurrentIndex(index);
    if (mGroupMenu) {
        const QList<QAction *> actions = mGroupMenu->actions();
        if (index >= 0 && index < actions.size())
            actions.at(index)->setChecked(true);
    }
    groupSelected();
}

void KyrMainGUI::groupSelected()
{
    if (!isSessionActive() || !mGroupComboBox)
        return;
    const QString name = mGroupComboBox->currentText();
    // Every group of that name is applied in list order; the last stays
    // current.
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        VProcessGroup *group = VProcessGroup::at(i);
        if (!group || group->name() != name)
            continue;
        // The index stands for the group's first rank: for ranks 4, 5 and 6 it is the table index
        // of the process with rank 4. It stays -1 when the group is empty or that rank has no
        // process, and the group is selected all the same.
        ProcessIndex index = -1;
        const ProcessRankSet ranks = group->processes();
        if (!ranks.isEmpty()) {
            if (VProcess *process = VProcess::fromRank(ranks.first()))
                index = process->tableIndex();
        }
        processSelected(name, index);
        highlightGroup(name);
    }
}

// ---------------------------------------------------------------------------
// Small slots and questions
// ---------------------------------------------------------------------------

void KyrMainGUI::handleProcessForked(const ProcessSet &pset, const QString &message)
{
    SignalMessageBox::showStopMessage(mainWindow(), pset, -1, message, SignalMessageBox::ForkStop, false);
}

int KyrMainGUI::firstPluginProcessCount(const ProcessRankSet &ranks)
{
    // The ranks have no influence on the result; without a plugin manager the count is 0.
    Q_UNUSED(ranks);
    return mPluginManager ? mPluginManager->extraControlProcessCount(1) : 0;
}

bool KyrMainGUI::isDebuggingInAssemblyMode()
{
    return groupDockAssemblyMode();
}

void KyrMainGUI::onMemoryDebuggingDisabled()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->setMemoryDebuggingTemporarilyDisabled(true);
    // These are positions in mToolsActions, so reordering that list changes which actions are
    // disabled. The size check allows for a shorter list.
    for (int index : {3, 4})
        if (index < mToolsActions.size())
            mToolsActions.at(index)->setEnabled(false);
}

int KyrMainGUI::secondPluginProcessCount()
{
    // Differs from firstPluginProcessCount() in the number passed on, 2 instead of 1.
    return mPluginManager ? mPluginManager->extraControlProcessCount(2) : 0;
}

#include "moc_kyrmaingui.cpp"
