#pragma once

// The Parallel Stack View: the merged stacks of the processes as a tree.

#include "common/processset.h"
#include "debugger/model/vprocess.h"

#include <QTreeView>

class PSVModelItem;

class KyrParallelStackView : public QTreeView
{
    Q_OBJECT

public:
    explicit KyrParallelStackView(QWidget *parent);

    // The root of the merged tree; null while there is none.
    PSVModelItem *rootItem() const { return nullptr; }
    int stackChangeCount() const { return m_stackChanges; }

public slots:
    void processChanged();
    void threadChanged();
    void stackChanged();
    void currentProcessJustPlayed();
    void processesJustPlayed(const ProcessRankSet &ranks);
    void ranksChanged(const QString &ranks);
    void processesJustStopped(const ProcessRankSet &ranks);
    void currentProcessStopped();
    void assemblyModeChanged(bool on);

signals:
    void changeFrame(int frame);
    void changeProcess(const QString &group, ProcessIndex index);
    void changeThread(ThreadIndex index);
    void psvModelChangedByResponse();
    void addGroup(const QString &name, const ProcessRankSet &ranks);
    void addGroupAndSetCurrent(const QString &name, const ProcessRankSet &ranks);

private:
    int m_stackChanges = 0;
    bool m_assemblyMode = false;
};
