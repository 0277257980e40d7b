#pragma once

// The session views over the debugger window's own docks, once they are
// built: the process-group bar, the process details window, the Current
// Stack list, the parallel stack view, the kernel progress view and the
// logbook view. Before a dock exists its operations fall back on the
// model's own groups (KyrModelSessionViews).

#include "debugger/gui/kyrsessionviews.h"

class KyrMainGUI;
class KyrProcessGroupWidget;
class QObject;

class KyrWindowSessionViews : public KyrSessionViews
{
public:
    explicit KyrWindowSessionViews(KyrMainGUI *gui) : m_gui(gui) {}

    // The process-group rows are the bar's rows once the dock has a bar;
    // the bar creates the model's groups for them.
    QString groupRowName(int row) const override;
    bool hasGroupRow(const QString &name) const override;
    void addGroup(const QString &name, bool readOnly, bool autoAdded) override;
    void addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded) override;
    void addProcesses(const QString &name, const ProcessRankSet &ranks) override;
    void playClicked() override;

    void fillProcessDetails() override;
    // The Current Stack list: its rows are the frames of the current stack.
    int stackTopLevelCount() const override;
    int currentFrameIndex() const override;
    void setCurrentFrame(int frame) override;
    bool hasParallelStackView() const override;
    int selectedStackDepth() const override;
    GpuThreadIdx kernelDimensions(const QString &kernelName) const override;
    AttachList attachList() const override;
    AttachList entireJobAttachList() const override;
    QString attachApplicationName() const override;
    OfflineLog *logbookView() const override;

    // --- stops, markers, sampler, lifecycle ---
    int groupRowSize(const QString &name) const override;
    void removeGroupRow(const QString &name) override;
    void removeFromGroupRow(const QString &name, int rank) override;
    void addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded) override;
    // The model's group and process become current, and the bar's row and
    // process follow.
    void selectGroupProcess(const QString &name, int processIndex) override;
    bool loadGroups(const QString &text) override;
    void updateGroupBar() override;
    bool ranksChanged() const override;
    void setRanksChanged(bool changed, const QString &expression) override;
    QString manualRanksExpression() const override;
    void remapGroupRanks(const QMap<int, int> &oldToNew) override;
    void setControlsEnabled(bool enabled) override;
    void scheduleDockRefresh() override;
    void dockAddedAll() override;
    void resetDock() override;
    void resetThreadDock() override;
    void stacksStopped(const ProcessRankSet &ranks) override;
    PSVModelItem *stackTreeRoot() const override;
    void clearStacks() override;
    // --- end of stops, markers, sampler, lifecycle ---

private:
    KyrProcessGroupWidget *groupRows() const;

    KyrMainGUI *m_gui = nullptr;
    // What the operations do before the docks exist.
    KyrModelSessionViews m_modelOnly;
};
