/*
 * Carries out the session-view operations directly on the model's process groups and on the main
 * GUI's attach dialog. Groups are looked up by name or row at each call and no pointer is kept, so
 * a group deleted in between is simply not found. An unknown name makes a query answer false or -1
 * and a change do nothing. Filled groups are made in two steps, the group first and its processes
 * after, and addOrReplaceGroup uses that path when the name is new.
 */
#include "debugger/gui/kyrsessionviews.h"

#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/kyrmaingui.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/groupcolours.h"
#include "gui/morphable.h"

QString KyrModelSessionViews::groupRowName(int row) const
{
    VProcessGroup *group = VProcessGroup::at(row);
    return group ? group->name() : QString();
}

bool KyrModelSessionViews::hasGroupRow(const QString &name) const
{
    return VProcessGroup::find(name) != nullptr;
}

// The colour index is the count before the new group joins: with two groups present it is 2. The
// name is not checked for an existing group; addOrReplaceGroup does that. Both flags have no
// effect here.
void KyrModelSessionViews::addGroup(const QString &name, bool readOnly, bool autoAdded)
{
    Q_UNUSED(readOnly)
    Q_UNUSED(autoAdded)
    // The model's list owns its groups (deleted with the list).
    new VProcessGroup(name, groupColor(VProcessGroup::count()));
}

void KyrModelSessionViews::addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    addGroup(name, false, autoAdded);
    // The group is found again by its name, so it must already have been added.
    addProcesses(name, ranks);
}

void KyrModelSessionViews::addProcesses(const QString &name, const ProcessRankSet &ranks)
{
    if (VProcessGroup *group = VProcessGroup::find(name))
        group->addProcesses(ranks);
}

void KyrModelSessionViews::playClicked()
{
    // A current process is required even when the whole group is about to be played.
    VProcess *process = VProcess::current();
    if (!process)
        return;
    // Mode 0 plays the current group; any other mode plays the current process alone, and only if
    // its rank is not negative.
    if (Morphable::focusMode() == 0) {
        if (VProcessGroup *group = VProcessGroup::current())
            group->play();
        return;
    }
    const int rank = process->rank();
    if (rank >= 0)
        VProcess::playProcesses(ProcessSet(rank), true);
}

GpuThreadIdx KyrModelSessionViews::kernelDimensions(const QString &kernelName) const
{
    Q_UNUSED(kernelName)
    return GpuThreadIdx();
}

namespace {

// Null when either the main GUI or its dialog is missing; the three readers below turn that into
// an empty answer.
AttachDialog *currentAttachDialog()
{
    KyrMainGUI *gui = KyrMainGUI::instance();
    return gui ? gui->attachDialog() : nullptr;
}

} // namespace

AttachList KyrModelSessionViews::attachList() const
{
    AttachDialog *dialog = currentAttachDialog();
    return dialog ? dialog->attachList() : AttachList();
}

AttachList KyrModelSessionViews::entireJobAttachList() const
{
    AttachDialog *dialog = currentAttachDialog();
    return dialog ? dialog->entireJobAttachList() : AttachList();
}

QString KyrModelSessionViews::attachApplicationName() const
{
    AttachDialog *dialog = currentAttachDialog();
    return dialog ? dialog->appName() : QString();
}

// --- Group rows the stop handling and the session set-up change -----------------------------

int KyrModelSessionViews::groupRowSize(const QString &name) const
{
    VProcessGroup *group = VProcessGroup::find(name);
    return group ? group->size() : -1;
}

void KyrModelSessionViews::removeGroupRow(const QString &name)
{
    // The model's list owns its groups and forgets one when it is deleted.
    delete VProcessGroup::find(name);
}

void KyrModelSessionViews::removeFromGroupRow(const QString &name, int rank)
{
    if (VProcessGroup *group = VProcessGroup::find(name))
        group->removeProcesses(ProcessRankSet(ProcessSet(rank)));
}

void KyrModelSessionViews::addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    VProcessGroup *group = VProcessGroup::find(name);
    if (!group) {
        addGroupWithProcesses(name, ranks, autoAdded);
        return;
    }
    // The group is emptied first, since adding alone would merge the old ranks with the new.
    // Refilling the same object also keeps pointers to it valid, such as the current group.
    group->removeProcesses(group->processes());
    group->addProcesses(ranks);
}

bool KyrModelSessionViews::loadGroups(const QString &text)
{
    Q_UNUSED(text)
    return false;
}

void KyrModelSessionViews::selectGroupProcess(const QString &name, int processIndex)
{
    VProcessGroup *group = VProcessGroup::find(name);
    if (!group)
        return;
    VProcessGroup::setCurrent(group);
    // A negative index makes the group current without choosing a process in it.
    if (processIndex >= 0)
        group->setCurrentProcessByIndex(processIndex);
}

void KyrModelSessionViews::remapGroupRanks(const QMap<int, int> &oldToNew)
{
    for (int i = 0; i < VProcessGroup::count(); ++i)
        if (VProcessGroup *group = VProcessGroup::at(i))
            group->remapRanks(oldToNew);
}
