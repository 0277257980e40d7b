// The dialogs the debugger window opens to start a session (Run, manual
// launch, attach, open core) and to add breakpoints, tracepoints and
// watchpoints, with what each slot checks and prefills.

#include "debugger/gui/kyrmaingui.h"

#include "gui/sourceviews/kyrcodeeditor.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/changeattachedprocesses.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/control/signaldispositionmodel.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "debugger/model/vprocess.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/dialogowner.h"
#include "gui/mainwindow.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"

#include <QLineEdit>
#include <QTimer>

namespace {

// Each dialog that starts a session sets this mode explicitly, manual launch to true and Run,
// attach and core to false, so that a choice made through one dialog does not carry over to the
// next. Without a configuration nothing is stored.
void setManualLaunchMode(bool on)
{
    if (KyrConfig *config = KyrConfig::instance())
        config->setManualLaunchModeEnabled(on);
}

QString configuredApplication()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->applicationPath() : QString();
}

} // namespace

// The type also picks the prefill: 1, sent by showAddWatchpointDialog(), takes a function and an
// expression; 2, sent by showAddTracepointDialog(), takes file, line and variables; other values
// take file and line only.
void KyrMainGUI::showAddBreakpointDialog(int type)
{
    // When the pause does not come about, no dialog is made at all. The query lives on the stack
    // and ends with this method, while the dialog stays open beyond it.
    PauseQuery query(mainWindow());
    if (!query.pauseForFocus())
        return;
    auto *dialog = new AddBreakpointDialog(type, mProjectFilesIndex, mainWindow());
    connect(dialog, &AddBreakpointDialog::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    if (type == 1) {
        if (mStackArgsView)
            dialog->setWatchFunction(mStackArgsView->currentFrameDescription());
        // The argument or local selected in the Locals view, as its own
        // Add Watchpoint entry would watch it.
        if (mLocalsView && mLocalsView->variableModel() && mLocalsView->selectionModel()) {
            // An item view can keep a current index after its selection was cleared, so both tests
            // are needed; with the first alone, an entry that no longer looks selected would be
            // offered.
            const QModelIndex current = mLocalsView->currentIndex();
            if (current.isValid() && mLocalsView->selectionModel()->isSelected(current))
                dialog->setExpression(mLocalsView->variableModel()->item(current).expression(5));
        }
    } else {
        CodeViewContainerProxy *views = mEditorManager ? mEditorManager->codeViewContainer() : nullptr;
        CodeEditor *editor = mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
        if (views && views->count() > 0 && editor && editor->isSource()) {
            dialog->setFileAndLine(editor->getLocalPath(), qMax(1, editor->getLine()));
            if (type == 2)
                if (auto *kyrEditor = qobject_cast<KyrCodeEditor *>(editor))
                    dialog->setVariables(kyrEditor->selectedLinesVariables(false));
        }
    }
    // The dialog is modeless: show() returns at once, accepting it later makes it create the
    // breakpoint itself, and WA_DeleteOnClose frees it. That is why no pointer to it is kept.
    connect(dialog, &QDialog::accepted, dialog, &AddBreakpointDialog::createBreakpoint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void KyrMainGUI::showAddTracepointDialog()
{
    showAddBreakpointDialog(2);
}

void KyrMainGUI::showAddWatchpointDialog()
{
    showAddBreakpointDialog(1);
}

// The result is false on every path, whether the dialog was shown or not, so callers cannot tell
// the cases apart by it.
bool KyrMainGUI::showKyrRunDialog()
{
    // mSystem stands for a running session. If the user chooses to keep it, the configuration and
    // the restart timer are left untouched.
    if (mSystem && !askKillSession()) {
        if (mRunDialog)
            mRunDialog->hide();
        return false;
    }
    // Tested after the question above, because agreeing to kill the session may leave it still
    // shutting down at this point.
    if (isSessionEnding()) {
        // Shown once the previous session has shut down.
        if (mRunDialog)
            mRunDialog->hide();
        mManualLaunchRestart = true;
        return false;
    }
    // The leading 1 is what Qt's SLOT() macro puts before a slot's signature. The text names this
    // very method and the compiler does not check it, so renaming the method means changing the
    // string too.
    if (!switchToTool(debuggerTool(), "1showKyrRunDialog()"))
        return false;
    setManualLaunchMode(false);
    // A restart still waiting on the timer would otherwise start a session behind the open dialog.
    if (mRestartTimer)
        mRestartTimer->stop();
    giveBackRunProgram();
    // The class must be named here: showRunDialog() is overridden below to call this method, and
    // an unqualified call would recurse without end.
    MainGUI::showRunDialog();
    return false;
}

void KyrMainGUI::showRunDialog()
{
    showKyrRunDialog();
}

// Uses the same base dialog as Run; what sets it apart is the manual launch mode, which is
// switched on before the dialog is shown. The Run dialog is hidden ahead of the question, so it
// stays hidden when the user keeps the session.
bool KyrMainGUI::showManualLaunchDialog()
{
    if (mRunDialog)
        mRunDialog->hide();
    if (mSystem && !askKillSession())
        return false;
    switchToTool(debuggerTool(), "1showManualLaunchDialog()");
    setManualLaunchMode(true);
    if (mRestartTimer)
        mRestartTimer->stop();
    MainGUI::showRunDialog();
    return false;
}

void KyrMainGUI::showAttachDialog()
{
    if (mSystem && !askKillSession())
        return;
    setManualLaunchMode(false);
    if (mRunDialog)
        mRunDialog->close();
    if (auto *run = qobject_cast<KyrRun *>(mRunDialog))
        run->readConfig();
    // The mode change and the Run dialog's re-reading of the configuration above take effect even
    // when there is no attach dialog to show.
    if (!mAttachDialog)
        return;
    mAttachDialog->configChanged();
    mAttachDialog->setAppName(configuredApplication());
    mAttachDialog->show();
    // The scan starts last, when the application name is filled in and the dialog is already
    // visible.
    mAttachDialog->startScan();
}

void KyrMainGUI::showCoreDialog()
{
    if (mSystem && !askKillSession())
        return;
    setManualLaunchMode(false);
    if (auto *run = qobject_cast<KyrRun *>(mRunDialog))
        run->readConfig();
    if (!mCoreDialog)
        return;
    KyrConfig *config = KyrConfig::instance();
    // Emptied first so that no cores from an earlier use remain when there is no configuration to
    // read them from.
    mCoreDialog->setCores(QStringList());
    // The executable remembered from the last core session wins over the configured application,
    // which serves only while none is remembered.
    mCoreDialog->setApplication(mLastCoreExecutable.isEmpty() ? configuredApplication() : mLastCoreExecutable);
    // The configuration holds the core files as one string joined by colons: "a.core:b.core"
    // becomes two entries. KeepEmptyParts retains empty pieces, so an empty string gives a list
    // with one empty entry, not an empty list.
    if (config)
        mCoreDialog->setCores(config->coreFile(false).split(QLatin1Char(':'), Qt::KeepEmptyParts));
    mCoreDialog->show();
}

void KyrMainGUI::showRegisters()
{
    if (auto *shell = qobject_cast<MainWindow *>(mainWindow()))
        if (mRegistersDock)
            shell->setWidgetVisible(mRegistersDock, true);
}

void KyrMainGUI::signalListUpdated(const QVector<Signal> &signalList)
{
    SignalDispositionModel::setKnownSignals(signalList);
}

void KyrMainGUI::showChangeAttachedProcessesDialog()
{
    ChangeAttachedProcesses dialog(mainWindow());
    connect(&dialog, &ChangeAttachedProcesses::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    // Has to be read before exec(), since the user's changes alter what selectedRanks() returns
    // and the comparison below needs the old set.
    const ProcessSet before = dialog.selectedRanks();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ProcessSet after = dialog.selectedRanks();
    // The processes that stay are detached for the restart and stopped
    // again; the dropped ones run on once detached.
    VProcess::setContinueOnDetach(after, false);
    // With ranks 0 to 3 attached before and 0 and 1 kept, the difference is 2 and 3, and only
    // those run on after the detach.
    VProcess::setContinueOnDetach(before.subtracted(after), true);
    const AttachList list = dialog.selectedProcesses();
    if (KyrConfig *config = KyrConfig::instance()) {
        config->setAttachList(list);
        config->setAttachModeEnabled(true);
    }
    if (auto *run = qobject_cast<KyrRun *>(mRunDialog))
        run->setNumProcesses(list.size());
    // Comes last because the restart must find the new attach list, attach mode and process count
    // already stored.
    autoRestart();
}

bool KyrMainGUI::showMemoryDebuggerOptions(QWidget *opener)
{
    KyrConfig *config = KyrConfig::instance();
    auto *run = qobject_cast<KyrRun *>(mRunDialog);
    // Asked once, so that the ranks, MPI and CUDA choices below all follow the same answer.
    const bool active = isSessionActive();
    if (active) {
        PauseQuery query(mainWindow());
        if (!query.pauseAll(false))
            return false;
    }
    // A session answers for MPI and CUDA from the configuration it started
    // with; without one, the Run dialog's ticks count as they stand, saved
    // to the configuration or not. An express launch takes its MPI from the
    // command line, and Run then offers no MPI tick. A manual-launch session
    // is no MPI job, whatever Run stored for the next Run.
    const bool fromRun = !active && run;
    // The conditional operator binds more loosely than &&, so the whole chain after the colon is
    // its second branch. With no configuration and no Run dialog the result is false.
    const bool mpiOn =
        fromRun ? run->isMpiInEffect() : config && config->mpiEnabled() && !config->manualLaunchModeEnabled();
    // Depends on mpiOn, so it must follow it. A missing configuration counts as preloading.
    const bool preloadLibraries = !config || config->preloadsLibrariesFor(mpiOn);
    // Stays empty when there is neither a session nor a Run dialog with a positive process count.
    ProcessRankSet ranks;
    if (active)
        ranks = VProcess::allProcesses();
    else if (run && run->numProcesses() > 0)
        ranks = ProcessRankSet(0, run->numProcesses());
    const bool cudaActive = fromRun ? run->isCudaRequested() : config && config->isCudaActive();

    MemoryDebuggerOptions dialog(ranks, mainWindow(), cudaActive, preloadLibraries);
    DialogOwner::belongTo(&dialog, opener);
    connect(&dialog, &MemoryDebuggerOptions::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    return dialog.exec() == QDialog::Accepted;
}

void KyrMainGUI::showSignalDispositionDialog()
{
    SignalDispositionDialog dialog(mainWindow());
    connect(&dialog, &SignalDispositionDialog::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    KyrConfig *config = KyrConfig::instance();
    if (config)
        dialog.setDispositions(config->signalDispositions());
    // Cancelling leaves the stored dispositions as they were. Without a configuration the dialog
    // still opens, but its result is not kept.
    if (dialog.exec() == QDialog::Accepted && config)
        config->setSignalDispositions(dialog.dispositions());
}
