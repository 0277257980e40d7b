#pragma once

// The session views over the debugger window's own docks, once they are
// built: its logbook view, its process details window and its parallel
// stack view. The process-group rows stay the model's groups, which the
// process-group bar follows.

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

    void fillProcessDetails() override;
    bool hasParallelStackView() const override;
    OfflineLog *logbookView() const override;

    // --- stops, markers, sampler, lifecycle ---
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
};
