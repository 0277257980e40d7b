#pragma once

// The session views over the debugger window's own docks, once they are
// built: its logbook view, its process details window and its parallel
// stack view. The process-group rows stay the model's groups, which the
// process-group bar follows.

#include "debugger/gui/kyrsessionviews.h"

class KyrMainGUI;
class QObject;

class KyrWindowSessionViews : public KyrSessionViews
{
public:
    explicit KyrWindowSessionViews(KyrMainGUI *gui) : m_gui(gui) {}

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
    QObject *groupBar() const;

    KyrMainGUI *m_gui = nullptr;
};
