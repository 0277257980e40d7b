// What the main GUI's own code asks of the docks and windows once they are
// built: the session's signals to the message-queue system, the tracepoint
// log and the Fortran modules pane, and the dock widgets by role.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "debugger/gui/gpu/gputhreaddockwindow.h"
#include "debugger/gui/gpu/kernelprogressview.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/threaddockwindow.h"
#include "debugger/gui/variables/fortranmodulespane.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"
#include "debugger/model/vsystem2.h"

// Links a session's VSystem2 object to the panes that show its messages, and gives other code
// access to the docks without exposing their classes. Signals flow from mSystem straight into the
// message-queue system, the tracepoint log model and the Fortran modules pane; requests go the
// other way, through small forwarding methods. Docks are optional throughout: a missing one turns
// a request into a no-op and a query into null or false. The connections belong to one mSystem
// object, so they are made once for each new one; repeating them would deliver every message
// twice.
void KyrMainGUI::connectDockSystemSignals()
{
    if (!mSystem)
        return;
    if (KyrMessageQueueSystem *queues = messageQueueSystem())
        connect(mSystem, &VSystem2::messageQueueDllName, queues, &KyrMessageQueueSystem::setMessageQueueDllName);
    if (mTracepointLogModel)
        connect(mSystem, &VSystem2::tracepointsMessageReceived, mTracepointLogModel,
                &TracepointLogModel::addTracepoints);
    if (mFortranModulesPane)
        connect(mSystem, &VSystem2::requestFortranModules, mFortranModulesPane, &FortranModulesPane::getModules);
}

void KyrMainGUI::clearThreadDock()
{
    if (mThreadDock)
        mThreadDock->clearThreads();
}

void KyrMainGUI::highlightGroup(const QString &name)
{
    // Both the window and its group widget may be absent, so each is tested before the call.
    if (mGroupDockWindow && mGroupDockWindow->processGroupWidget())
        mGroupDockWindow->processGroupWidget()->highlightGroup(name);
}

bool KyrMainGUI::groupDockAssemblyMode() const
{
    return mGroupDockWindow && mGroupDockWindow->isAssemblyMode();
}

void KyrMainGUI::toggleGroupFocusControls(bool on)
{
    if (mGroupDockWindow)
        mGroupDockWindow->toggleFocusControls(on);
}

// The menu still belongs to the group dock window; callers get null when there is no such window.
QMenu *KyrMainGUI::processControlMenu() const
{
    return mGroupDockWindow ? mGroupDockWindow->controlMenu() : nullptr;
}

// These conversions to QWidget need the complete class definitions, which is why the headers are
// included here and callers can do without them. Each returns null until its widget has been made.
QWidget *KyrMainGUI::groupDockWidget() const { return mGroupDockWindow; }
QWidget *KyrMainGUI::threadDockWidget() const { return mThreadDock; }
QWidget *KyrMainGUI::gpuThreadDockWidget() const { return mGpuThreadDock; }
QWidget *KyrMainGUI::kernelProgressWidget() const { return mKernelProgressView; }
QWidget *KyrMainGUI::rawCommandWidget() const { return mRawCommand; }
QWidget *KyrMainGUI::localsViewWidget() const { return mLocalsView; }
QWidget *KyrMainGUI::currentLineViewWidget() const { return mCurrentLineView; }
