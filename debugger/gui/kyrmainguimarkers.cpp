// The current-line marks beside the source lines: which groups stand at a
// line (from the merged stack tree) and which processes (from a process's
// threads), refilled when stacks change and rebuilt under new keys when
// files resolve differently.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/kyrsessionviews.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/morphable.h"
#include "gui/sourceviews/assemblyviewer.h"
#include "gui/sourceviews/linebuffer.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/psvmodelitem.h"
#include "protocol/replies/psvresponsebase.h"
#include "protocol/replies/threadsresponse.h"

namespace {

// Focus modes of the session.
constexpr int MarkersGroupFocus = 0;
constexpr int MarkersThreadFocus = 2;

} // namespace

void KyrMainGUI::rebuildProcessGroupLineBuffers()
{
    if (!isSessionActive())
        return;
    PSVModelItem *root = sessionViews()->stackTreeRoot();
    for (const auto &buffer : qAsConst(mLineBuffers)) {
        buffer->clearGroupMarkers();
        if (root)
            buffer->rebuildGroupMarkers(root);
    }
    if (root && groupDockAssemblyMode() && mAssemblyViewer)
        mAssemblyViewer->updateViewer();
    if (Morphable::focusMode() != MarkersThreadFocus)
        emit refreshDocs();
}

void KyrMainGUI::rebuildProcessLineBuffers(VProcess *process)
{
    if (!isSessionActive() || !process)
        return;
    // A buffer only adds what it is given: the process's earlier marks go
    // first.
    for (const auto &buffer : qAsConst(mLineBuffers)) {
        buffer->removeProcess(process);
        buffer->rebuildProcess(process);
    }
    if (Morphable::focusMode() != MarkersGroupFocus && process == VProcess::current())
        emit refreshDocs();
}

void KyrMainGUI::rekeyLineBuffers()
{
    if (mRekeyingLineBuffers)
        return;
    mRekeyingLineBuffers = true;
    mLineBuffers.clear();
    if (VSystem2::instance()) {
        if (PSVModelItem *root = sessionViews()->stackTreeRoot())
            addPsvLineBuffers(root);
        rebuildProcessGroupLineBuffers();
        if (VProcess *current = VProcess::current()) {
            if (current->hasValidThreads())
                addStackLineBuffers(current->threadsResponse());
            rebuildProcessLineBuffers(current);
        }
    }
    mRekeyingLineBuffers = false;
}

void KyrMainGUI::processAdded()
{
    rebuildProcessGroupLineBuffers();
}

void KyrMainGUI::processRemoved()
{
    rebuildProcessGroupLineBuffers();
}

void KyrMainGUI::psvModelChanged(PSVResponseBase *response)
{
    if (response)
        addPsvLineBuffers(response->rootItem());
    rebuildProcessGroupLineBuffers();
}
