// The line buffers of the session's source files, the value watchers that
// views use to refresh when the focus moves, the frame navigation of the
// process-control bar, and what the parallel stack and kernel views answer
// the system model.

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/variables/fortranmodulespane.h"

#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/kyrsessionviews.h"
#include "debugger/model/vprocess.h"
#include "libs/util/pathstring.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/linebuffer.h"
#include "protocol/replies/psvmodelitem.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QWidget>

namespace {

// The main GUI's signals that tell a value watcher to refresh, in the
// order they are connected and disconnected.
const char *const valueWatcherSignals[] = {
    "processChanged()",
    "threadChanged()",
    "gpuThreadChanged()",
    "stackChanged()",
};

// A slot given bare ("updateValueWatcher()") or as SLOT() gives it.
QByteArray slotMethod(const char *slot)
{
    const QByteArray text(slot);
    if (!text.isEmpty() && text.at(0) >= '0' && text.at(0) <= '9')
        return text;
    return QByteArray::number(QSLOT_CODE) + text;
}

QByteArray signalMethod(const char *signature)
{
    return QByteArray::number(QSIGNAL_CODE) + signature;
}

QString canonicalPath(ProjectFilesIndex *index, const QString &path)
{
    // Buffers are keyed by the cleaned path ("/src/./a.c" is "/src/a.c").
    return index ? index->canonicalDebugPath(PathString::cleanPath(path)) : path;
}

// Makes the buffer of a file named by a frame unless it has one.
void addLineBuffer(QMap<QString, std::shared_ptr<LineBuffer>> &buffers, ProjectFilesIndex *index,
                   const QString &file)
{
    if (file.isEmpty())
        return;
    const QString path = canonicalPath(index, file);
    if (!buffers.contains(path))
        buffers.insert(path, std::make_shared<LineBuffer>(path));
}

} // namespace

// --- Line buffers ----------------------------------------------------------------------------

void KyrMainGUI::addStackLineBuffers(ThreadsResponse *threads)
{
    if (!threads)
        return;
    for (int i = 0; i < threads->count(); ++i) {
        ThreadResponse *thread = threads->at(i);
        StackResponse *stack = thread ? thread->stack() : nullptr;
        if (!stack)
            continue;
        for (const PositionResponse *frame : stack->frameVector()) {
            if (frame)
                addLineBuffer(mLineBuffers, mProjectFilesIndex, frame->file());
        }
    }
}

void KyrMainGUI::addPsvLineBuffers(PSVModelItem *item)
{
    if (!item)
        return;
    addLineBuffer(mLineBuffers, mProjectFilesIndex, item->position().file.filePath());
    for (PSVModelItem *child : item->children())
        addPsvLineBuffers(child);
}

LineBuffer *KyrMainGUI::lineBufferFor(const QString &path)
{
    const auto it = mLineBuffers.constFind(canonicalPath(mProjectFilesIndex, path));
    return it == mLineBuffers.constEnd() ? nullptr : it.value().get();
}

void KyrMainGUI::clearLineBuffers(const ProcessRankSet &processes)
{
    if (!isSessionActive())
        return;
    for (const auto &buffer : qAsConst(mLineBuffers))
        buffer->removeProcesses(processes);
    if (Morphable::focusMode() == 2 && processes.contains(currentProcessRank()))
        emit refreshDocs();
}

void KyrMainGUI::clearSessionDocuments()
{
    // Closing the documents asks first what becomes of unsaved changes
    // (unless that was answered for this end already); a cancelled question
    // keeps them open, the rest of the clean-up goes on.
    closeEditorsAtSessionEnd();
    mLocalPathsByDebugPath.clear();
    if (mProjectFilesIndex) {
        const auto *run = qobject_cast<KyrRun *>(mRunDialog);
        mProjectFilesIndex->clear(run && run->autoRestart() ? 1 : 0);
    }
    // Files marked for deletion at the end go before they are forgotten.
    deleteFilesAtSessionEnd();
    mFilesToDelete.clear();
    mLineBuffers.clear();
    if (mProjectFilesDock)
        mProjectFilesDock->setEnabled(false);
}

// --- Value watchers --------------------------------------------------------------------------

void KyrMainGUI::connectValueWatcher(QObject *obj, const char *slot)
{
    if (!obj || !slot)
        return;
    const QByteArray method = slotMethod(slot);
    for (const char *signal : valueWatcherSignals)
        connect(this, signalMethod(signal).constData(), obj, method.constData());
}

void KyrMainGUI::disconnectValueWatcher(QObject *obj, const char *slot)
{
    if (!obj || !slot)
        return;
    const QByteArray method = slotMethod(slot);
    for (const char *signal : valueWatcherSignals)
        disconnect(this, signalMethod(signal).constData(), obj, method.constData());
}

// --- Frame navigation ------------------------------------------------------------------------

void KyrMainGUI::bottomFrame()
{
    KyrSessionViews *views = sessionViews();
    if (!isSessionActive() || views->stackTopLevelCount() < 1)
        return;
    changeFrame(0);
    views->setCurrentFrame(0);
}

void KyrMainGUI::downFrame()
{
    KyrSessionViews *views = sessionViews();
    if (!isSessionActive() || views->stackTopLevelCount() < 1)
        return;
    const int frame = views->currentFrameIndex() - 1;
    if (frame < 0)
        return;
    changeFrame(frame);
    views->setCurrentFrame(frame);
}

void KyrMainGUI::stackFrameChanged()
{
    // The Current Stack list refills itself from the same signals
    // (updateStackCombo); filling it here too would log the stack twice.
    VProcess *process = VProcess::current();
    StackResponse *stack = process ? process->currentStack() : nullptr;
    if (!stack)
        return;
    const int frame = stack->currentFrame();
    if (frame >= 0 && frame < stack->frameVector().size())
        VProcess::setBracketFromFile(stack->frameVector().at(frame));
}

QString KyrMainGUI::currentStopReason()
{
    return SignalMessageBox::currentStopText();
}

void KyrMainGUI::closeMessageQueueDialog()
{
    if (!mMessageQueueDialog || !mMessageQueueDialog->isVisible())
        return;
    // Shown, the toggle hides it.
    toggleMessageQueueDialog();
}

// --- What the views answer the system model --------------------------------------------------

GpuThreadIdx KyrMainGUI::getGpuKernelDimensions(const QString &kernelName)
{
    return sessionViews()->kernelDimensions(kernelName);
}

int KyrMainGUI::getStackDepthOfCurrentFrame()
{
    KyrSessionViews *views = sessionViews();
    return views->hasParallelStackView() ? views->selectedStackDepth() : 0;
}

bool KyrMainGUI::fortranModuleCount(int &count) const
{
    if (!mFortranModulesPane)
        return false;
    count = mFortranModulesPane->moduleCount();
    return true;
}
