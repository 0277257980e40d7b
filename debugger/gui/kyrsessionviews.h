#pragma once

// The parts of the debugger's window that the start-up completion, the
// offline continuation, the attach acceptance and the frame navigation of
// KyrMainGUI drive: the process-group bar with its play control, the
// process details window, the stack list of the Current Stack dock, the
// parallel stack view, the kernel progress view and the attach dialog. The
// docks implement it; KyrMainGUI reaches them only through it.
//
// The base form stands in while no docks are attached: its process-group
// rows are the model's process groups themselves (row n is group n), Play
// plays the current group, the attach choice is read from the main GUI's
// attach dialog, and the views it lacks answer as absent ones do (no stack
// rows, no parallel stack view, no kernel entries).

#include "common/processset.h"
#include "common/proctableentry.h"
#include "debugger/model/vprocesslistener.h"

#include <QMap>
#include <QString>

class OfflineLog;
class PSVModelItem;

class KyrSessionViews
{
public:
    KyrSessionViews() = default;
    virtual ~KyrSessionViews() = default;
    KyrSessionViews(const KyrSessionViews &) = delete;
    KyrSessionViews &operator=(const KyrSessionViews &) = delete;

    // --- The process-group bar (rows by name; row 0 is the "All" group) ---
    // The name of a row; empty when there is no such row.
    virtual QString groupRowName(int row) const;
    virtual bool hasGroupRow(const QString &name) const;
    // A new row with the next group colour.
    virtual void addGroup(const QString &name, bool readOnly, bool autoAdded);
    // A new row (not read-only), then its processes.
    virtual void addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded);
    virtual void addProcesses(const QString &name, const ProcessRankSet &ranks);
    // Plays the processes of the current focus.
    virtual void playClicked();

    // --- Process details ---
    // Clears the details table and has it refilled.
    virtual void fillProcessDetails() {}

    // --- The stack list of the Current Stack dock ---
    virtual int stackTopLevelCount() const { return 0; }
    // The current row; -1 without one.
    virtual int currentFrameIndex() const { return -1; }
    virtual void setCurrentFrame(int row) { Q_UNUSED(row) }

    // --- Parallel stack view and kernel progress ---
    virtual bool hasParallelStackView() const { return false; }
    // The depth of the selected item; -1 when nothing is selected.
    virtual int selectedStackDepth() const { return -1; }
    // The thread index recorded for a kernel; unset (all -1) when none.
    virtual GpuThreadIdx kernelDimensions(const QString &kernelName) const;

    // --- The attach dialog (the debugger main GUI's; empty without one) ---
    virtual AttachList attachList() const;
    virtual AttachList entireJobAttachList() const;
    virtual QString attachApplicationName() const;

    // --- The logbook view (one of the offline logs); null without one ---
    virtual OfflineLog *logbookView() const { return nullptr; }

    // --- stops, markers, sampler, lifecycle ---
    // The process count of a group row; -1 without that row.
    virtual int groupRowSize(const QString &name) const;
    virtual void removeGroupRow(const QString &name);
    virtual void removeFromGroupRow(const QString &name, int rank);
    // A row of that name holding exactly these processes, made or refilled.
    virtual void addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded);
    // The rows of a group file's text; false when it does not read.
    virtual bool loadGroups(const QString &text);
    virtual void selectGroupProcess(const QString &name, int processIndex);
    virtual void remapGroupRanks(const QMap<int, int> &oldToNew);
    virtual void updateGroupBar() {}
    // The mark that the job's ranks were relabelled, with its expression.
    virtual bool ranksChanged() const { return false; }
    virtual void setRanksChanged(bool changed, const QString &expression)
    {
        Q_UNUSED(changed)
        Q_UNUSED(expression)
    }
    virtual QString manualRanksExpression() const { return QString(); }
    // The process-control dock.
    virtual void setControlsEnabled(bool enabled) { Q_UNUSED(enabled) }
    virtual void scheduleDockRefresh() {}
    virtual void dockAddedAll() {}
    virtual void resetDock() {}
    virtual void resetThreadDock() {}
    // The parallel stack view: newly stopped processes, its tree, emptying.
    virtual void stacksStopped(const ProcessRankSet &ranks) { Q_UNUSED(ranks) }
    virtual PSVModelItem *stackTreeRoot() const { return nullptr; }
    virtual void clearStacks() {}
    // --- end of stops, markers, sampler, lifecycle ---
};
