// Start-up completion: processes that join a running session go into the
// "All" group, and a job made of several executables gets one automatic
// group per executable, named after it.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/kyrsessionviews.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/projectfiles/projectfilesindex.h"

#include <QMap>

namespace {

// The new ranks by executable path, in path order.
QMap<QString, ProcessRankSet> ranksByExecutable(const ProcessRankSet &ranks)
{
    QMap<QString, ProcessRankSet> byPath;
    for (auto it = ranks.begin(); it != ranks.end(); ++it) {
        VProcess *process = VProcess::fromRank(*it);
        if (!process)
            continue;
        byPath[process->executable()].add(*it);
    }
    return byPath;
}

// The ranks join the bar's row of that name, or a new automatic row; the
// model's group of that name is bound to the executable.
void addExecutableGroup(KyrSessionViews *views, const QString &path, const ProcessRankSet &ranks)
{
    const QString name = VProcessGroup::uniqueName(path);
    if (views->hasGroupRow(name))
        views->addProcesses(name, ranks);
    else
        views->addGroupWithProcesses(name, ranks, true);
    if (VProcessGroup *group = VProcessGroup::find(name))
        group->setExecutable(path);
}

} // namespace

KyrSessionViews *KyrMainGUI::sessionViews() const
{
    // The base form keeps no state of its own, so one serves every GUI.
    static KyrModelSessionViews modelGroupsOnly;
    return mSessionViews ? mSessionViews : &modelGroupsOnly;
}

void KyrMainGUI::finishStartup(const ProcessRankSet &ranks)
{
    MainGUI::finishStartup(ranks);
    KyrSessionViews *views = sessionViews();
    const QString allName = views->groupRowName(0);
    if (!allName.isEmpty())
        views->addProcesses(allName, ranks);

    const QMap<QString, ProcessRankSet> byPath = ranksByExecutable(ranks);
    bool grouping = mKnownExecutables.size() > 1;
    // The job has just become one of several executables: the processes
    // that were there before get a group of their own. Any new path that is
    // not the known one makes it so, whatever its place in path order.
    if (!byPath.isEmpty() && mKnownExecutables.size() == 1) {
        const QString known = *mKnownExecutables.constBegin();
        bool newExecutable = false;
        for (auto it = byPath.constBegin(); it != byPath.constEnd() && !newExecutable; ++it)
            newExecutable = it.key() != known;
        if (newExecutable) {
            addExecutableGroup(views, known, VProcess::allProcesses().subtracted(ranks));
            grouping = true;
        }
    }
    for (auto it = byPath.constBegin(); it != byPath.constEnd(); ++it) {
        if (mAutoAddFiles && mProjectFilesIndex)
            mProjectFilesIndex->addTarget(it.key());
        mKnownExecutables.insert(it.key());
        if (grouping)
            addExecutableGroup(views, it.key(), it.value());
    }
    views->fillProcessDetails();
}

void KyrMainGUI::createAllGroup()
{
    KyrSessionViews *views = sessionViews();
    views->addGroup(tr("All"), true, false);
    const QString allName = views->groupRowName(0);
    if (!allName.isEmpty())
        views->addProcesses(allName, VProcess::allProcesses());
}
