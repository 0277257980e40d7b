#pragma once

// The debugger's parallel stack view: the merged call stacks of all paused
// processes, of the current group, of every thread of the current process,
// or of the current thread alone, as one tree with process and thread
// counts per frame.
//
// For the first three scopes it asks the backend for the merged tree
// ("get parallel stack model"); the current thread's tree it builds
// itself. Bursts of notifications coalesce into one request, and when only
// more processes have stopped it asks for those alone and merges their
// stacks into the tree shown. Choosing a row selects that frame in the
// session (switching thread or process when needed); "New Group" makes a
// process group of the processes standing in a frame.

#include "common/position.h"
#include "common/processset.h"
#include "debugger/gui/processes/parallelstackmode.h"
#include "debugger/gui/stacks/parallelstackview.h"
#include "debugger/model/vprocess.h"
#include "protocol/replies/psvresponsebase.h"

#include <QExplicitlySharedDataPointer>

class Action;
class Command;
class KyrParallelStackViewModel;
class PSVModelItem;
class PSVResponse;
class Response;

class KyrParallelStackView : public ParallelStackView
{
    Q_OBJECT

public:
    explicit KyrParallelStackView(QWidget *parent);
    ~KyrParallelStackView() override;

    KyrParallelStackViewModel *kyrModel() const { return m_model; }
    int mode() const { return m_mode; }
    // Changes the scope; with `remember` it becomes the configured one.
    void setMode(int mode, bool remember);
    // A tree of the last request no longer holds when these ranks changed.
    void noteRanksChanged(const ProcessSet &ranks);
    void handleResponse(Action *sender, Command *command, Response *response);

    // The reply whose tree is shown, or null.
    PSVResponseBase *shownResponse() const { return m_shownResponse.data(); }
    bool isTreeValid() const { return m_treeValid; }
    int stackChangeCount() const { return m_stackChanges; }

    QString tabTitle() const override;
    void clearStacks() override;
    void updateModelNow(bool force, PSVActorAction *action) override;
    int customTextColumn() const override { return 1; }
    QString customColumnText(const QModelIndex &index) const override;

    void createGroupFromIndex(const QModelIndex &index);
    // The row whose path of positions (outermost first) is `path`.
    QModelIndex findIndexByPath(const QList<Position> &path) const;

    void morphMultiProcess(bool multiProcess) override;
    void morphFocusMode(int focus) override;

    void addItemActions(QMenu *menu, PSVModelItem *item) override;
    void indexChosen(const QModelIndex &index) override;
    void writeFrameAttributes(PSVModelItem *item, QXmlStreamWriter &writer) override;

public slots:
    void setPsvData(PSVModelItem *model, bool allRanks = true) override;
    void updateModel(bool clearBeforeUpdate = true) override;
    void threadChanged();
    void processChanged();
    void stackChanged();
    void ranksChanged(const QString &ranks = QString());
    void assemblyModeChanged(bool on = false);
    void currentProcessJustPlayed();
    void currentProcessStopped();
    void processesJustStopped(const ProcessRankSet &ranks);
    void processesJustPlayed(const ProcessRankSet &ranks);
    void psvResponseReceived(Command *command, Response *response);
    void selectCurrentFrame();
    void setModeCurrentGroup();
    void setModeAllProcesses();
    void setModeCurrentProcess();
    void setModeCurrentThread();
    void toggleProcsColumn();
    void toggleThreadsColumn();
    void toggleGpuThreadsColumn();

signals:
    void psvModelChangedByResponse(PSVResponseBase *response);
    void addGroupAndSetCurrent(const QString &name, const ProcessRankSet &indexes);

protected slots:
    void createGroupFromMenuItem() override;

private slots:
    void delayedUpdateModel();
    void delayedCreateGroupFromMenuItem();

private:
    void applyColumnsOfMode();
    void buildLocalTree(PSVActorAction *action);
    void logTree();
    QVariantList variablesList() const;
    void chooseFrameInProcess(const QModelIndex &index, VProcess *process, const ProcessSet &threads, int depth,
                              bool switching);
    // In a GPU kernel, the GPU thread at the start of the first range
    // through the row, unless the current one stands there.
    void selectGpuThreadIn(const QModelIndex &index, VProcess *process);

    QExplicitlySharedDataPointer<PSVResponseBase> m_shownResponse;
    ProcessSet m_lastRanks;
    ProcessSet m_lastGroupRanks;
    KyrParallelStackViewModel *m_model = nullptr;
    int m_mode = AllProcesses;
    bool m_threadsColumnWasVisible = true;
    bool m_updatePending = false;
    bool m_threadsWanted = false;
    bool m_gpuThreadsSeen = false;
    bool m_treeValid = false;
    bool m_selectingCurrentFrame = false;
    int m_stackChanges = 0;
};
