#pragma once

// The item model of the debugger's stack view: the function column and
// three count columns (processes, threads, GPU threads per frame), each a
// count bar against the same count at the root. It also words the count
// headers in the job's programming model, lists the ranks or threads of a
// frame in its tool tip, marks frames of unexpected stops with "* " in the
// logbook's table, and tells which threads of a process stand in a row.

#include "common/position.h"
#include "common/processset.h"
#include "debugger/gui/processes/processcountbaritemdelegate.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "protocol/replies/gputhreadrange.h"

#include <QList>
#include <QMap>

class KyrPSVModelItem;
class ThreadResponse;

class KyrParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT

public:
    enum CountColumn { ProcessesColumn = 1, ThreadsColumn = 2, GpuThreadsColumn = 3 };

    explicit KyrParallelStackViewModel(QObject *parent = nullptr);
    ~KyrParallelStackViewModel() override;

    // The debugger's node of a tree item; null for a plain item.
    static const KyrPSVModelItem *node(const PSVModelItem *item);

    // The stack view's scope; only the tool tip reads it.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    ProcessCountBarItemDelegate *countBarDelegate() { return &m_countBarDelegate; }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QString cellText(const QModelIndex &index) const override;
    QString markedCellText(const QModelIndex &index) const override;
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;
    QString toolTip(const QModelIndex &index, PSVModelItem *item) const override;

    // The positions of the row's item and its ancestors, outermost first.
    QList<Position> positionPathOf(const QModelIndex &index) const;
    // The thread indices of the process of `rank` whose stacks pass through
    // the row.
    ProcessSet threadsAt(const QModelIndex &index, int rank) const;
    // The GPU thread ranges of one thread whose stacks pass through the row.
    QList<GpuThreadRange> gpuRangesAt(const QModelIndex &index, const ThreadResponse *thread) const;
    // The same for the current thread of the process of `rank`.
    QList<GpuThreadRange> gpuRangesAt(const QModelIndex &index, int rank) const;
    // Per thread index of that process, its ranges through the row; threads
    // without any have no entry.
    QMap<int, QList<GpuThreadRange>> gpuRangesByThreadAt(const QModelIndex &index, int rank) const;

    // The order of the function column in sessions that record variables
    // for offline logs: frames of unexpected stops, then those of the
    // current process and thread, first.
    static bool offlineLessThan(PSVModelItem *a, PSVModelItem *b);
    // Whether the session records the variables of frames for offline logs
    // (read once).
    static bool recordsOfflineFrames();

public slots:
    void nomenclatureChanged();

private:
    ProcessCountBarItemDelegate m_countBarDelegate{true};
    int m_mode = 0;
};
