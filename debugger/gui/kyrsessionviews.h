#pragma once

// The parts of the debugger's window that the start-up completion, the
// offline continuation, the attach acceptance and the frame navigation of
// KyrMainGUI drive: the process-group bar with its play control, the
// process details window, the stack list of the Current Stack dock, the
// parallel stack view, the kernel progress view and the attach dialog. The
// docks implement it; KyrMainGUI reaches them only through it.
//
// Every operation is pure, so a set of views that forgets one does not
// build. KyrModelSessionViews stands in while no docks are attached: its
// process-group rows are the model's process groups themselves (row n is
// group n), Play plays the current group, the attach choice is read from the
// main GUI's attach dialog, and the views it lacks answer as absent ones do
// (no stack rows, no parallel stack view, no kernel entries).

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
    virtual QString groupRowName(int row) const = 0;
    virtual bool hasGroupRow(const QString &name) const = 0;
    // A new row with the next group colour.
    virtual void addGroup(const QString &name, bool readOnly, bool autoAdded) = 0;
    // A new row (not read-only), then its processes.
    virtual void addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded) = 0;
    virtual void addProcesses(const QString &name, const ProcessRankSet &ranks) = 0;
    // Plays the processes of the current focus.
    virtual void playClicked() = 0;

    // --- Process details ---
    // Clears the details table and has it refilled.
    virtual void fillProcessDetails() = 0;

    // --- The stack list of the Current Stack dock ---
    virtual int stackTopLevelCount() const = 0;
    // The frame number of the current row; -1 without one.
    virtual int currentFrameIndex() const = 0;
    // Makes the row of that frame current.
    virtual void setCurrentFrame(int frame) = 0;

    // --- Parallel stack view and kernel progress ---
    virtual bool hasParallelStackView() const = 0;
    // The depth of the selected item; -1 when nothing is selected.
    virtual int selectedStackDepth() const = 0;
    // The thread index recorded for a kernel; unset (all -1) when none.
    virtual GpuThreadIdx kernelDimensions(const QString &kernelName) const = 0;

    // --- The attach dialog (the debugger main GUI's; empty without one) ---
    virtual AttachList attachList() const = 0;
    virtual AttachList entireJobAttachList() const = 0;
    virtual QString attachApplicationName() const = 0;

    // --- The logbook view (one of the offline logs); null without one ---
    virtual OfflineLog *logbookView() const = 0;

    // --- stops, markers, sampler, lifecycle ---
    // The process count of a group row; -1 without that row.
    virtual int groupRowSize(const QString &name) const = 0;
    virtual void removeGroupRow(const QString &name) = 0;
    virtual void removeFromGroupRow(const QString &name, int rank) = 0;
    // A row of that name holding exactly these processes, made or refilled.
    virtual void addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded) = 0;
    // The rows of a group file's text; false when it does not read.
    virtual bool loadGroups(const QString &text) = 0;
    // Makes the group current with that process (an index into the process
    // table) and shows it so.
    virtual void selectGroupProcess(const QString &name, int processIndex) = 0;
    virtual void remapGroupRanks(const QMap<int, int> &oldToNew) = 0;
    virtual void updateGroupBar() = 0;
    // The mark that the job's ranks were relabelled, with its expression.
    virtual bool ranksChanged() const = 0;
    virtual void setRanksChanged(bool changed, const QString &expression) = 0;
    virtual QString manualRanksExpression() const = 0;
    // The process-control dock.
    virtual void setControlsEnabled(bool enabled) = 0;
    virtual void scheduleDockRefresh() = 0;
    virtual void dockAddedAll() = 0;
    virtual void resetDock() = 0;
    virtual void resetThreadDock() = 0;
    // The parallel stack view: newly stopped processes, its tree, emptying.
    virtual void stacksStopped(const ProcessRankSet &ranks) = 0;
    virtual PSVModelItem *stackTreeRoot() const = 0;
    virtual void clearStacks() = 0;
    // --- end of stops, markers, sampler, lifecycle ---
};

// The form that stands in while no docks are attached (and that the window's
// views fall back on before their docks exist).
class KyrModelSessionViews : public KyrSessionViews
{
public:
    QString groupRowName(int row) const override;
    bool hasGroupRow(const QString &name) const override;
    void addGroup(const QString &name, bool readOnly, bool autoAdded) override;
    void addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded) override;
    void addProcesses(const QString &name, const ProcessRankSet &ranks) override;
    void playClicked() override;

    // Without docks there is nothing to fill, no stack list and no stack
    // view.
    void fillProcessDetails() override {}
    int stackTopLevelCount() const override { return 0; }
    int currentFrameIndex() const override { return -1; }
    void setCurrentFrame(int frame) override { Q_UNUSED(frame) }
    bool hasParallelStackView() const override { return false; }
    int selectedStackDepth() const override { return -1; }
    GpuThreadIdx kernelDimensions(const QString &kernelName) const override;

    AttachList attachList() const override;
    AttachList entireJobAttachList() const override;
    QString attachApplicationName() const override;

    OfflineLog *logbookView() const override { return nullptr; }

    int groupRowSize(const QString &name) const override;
    void removeGroupRow(const QString &name) override;
    void removeFromGroupRow(const QString &name, int rank) override;
    void addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded) override;
    bool loadGroups(const QString &text) override;
    void selectGroupProcess(const QString &name, int processIndex) override;
    void remapGroupRanks(const QMap<int, int> &oldToNew) override;
    void updateGroupBar() override {}
    bool ranksChanged() const override { return false; }
    void setRanksChanged(bool changed, const QString &expression) override
    {
        Q_UNUSED(changed)
        Q_UNUSED(expression)
    }
    QString manualRanksExpression() const override { return QString(); }
    void setControlsEnabled(bool enabled) override { Q_UNUSED(enabled) }
    void scheduleDockRefresh() override {}
    void dockAddedAll() override {}
    void resetDock() override {}
    void resetThreadDock() override {}
    void stacksStopped(const ProcessRankSet &ranks) override { Q_UNUSED(ranks) }
    PSVModelItem *stackTreeRoot() const override { return nullptr; }
    void clearStacks() override {}
};
