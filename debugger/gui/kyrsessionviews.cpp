#include "debugger/gui/kyrsessionviews.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/groupcolours.h"
#include "gui/morphable.h"

QString KyrSessionViews::groupRowName(int row) const
{
    VProcessGroup *group = VProcessGroup::at(row);
    return group ? group->name() : QString();
}

bool KyrSessionViews::hasGroupRow(const QString &name) const
{
    return VProcessGroup::find(name) != nullptr;
}

void KyrSessionViews::addGroup(const QString &name, bool readOnly, bool autoAdded)
{
    Q_UNUSED(readOnly)
    Q_UNUSED(autoAdded)
    // The model's list owns its groups (deleted with the list).
    new VProcessGroup(name, groupColor(VProcessGroup::count()));
}

void KyrSessionViews::addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    addGroup(name, false, autoAdded);
    addProcesses(name, ranks);
}

void KyrSessionViews::addProcesses(const QString &name, const ProcessRankSet &ranks)
{
    if (VProcessGroup *group = VProcessGroup::find(name))
        group->addProcesses(ranks);
}

void KyrSessionViews::playClicked()
{
    VProcess *process = VProcess::current();
    if (!process)
        return;
    if (Morphable::focusMode() == 0) {
        if (VProcessGroup *group = VProcessGroup::current())
            group->play();
        return;
    }
    const int rank = process->rank();
    if (rank >= 0)
        VProcess::playProcesses(ProcessSet(rank), true);
}

GpuThreadIdx KyrSessionViews::kernelDimensions(const QString &kernelName) const
{
    Q_UNUSED(kernelName)
    return GpuThreadIdx();
}
