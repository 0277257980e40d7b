#pragma once

// Where the stopped program stands in one source file: for every line, the
// smallest stack depth at which the current group, each process and each of
// its threads reaches the line (1 is the innermost frame, 0 nothing), and
// the processes and thread ids found there. The debugger main window keeps
// one buffer per file and rebuilds it after every stop; the source views
// read it for their line colours and tool tips.
//
// Every vector is indexed by line - 1 and grows on demand to the needed
// index plus 50 entries, readers included, so a reader asking for n lines
// always gets at least n entries.

#include "common/processset.h"
#include "protocol/replies/gputhreadrange.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

class PSVModelItem;
class VProcess;

using LineDepths = QVector<int>;
using LineSets = QVector<ProcessSet>;
// Thread index (position in the thread table) to the GPU thread ranges of
// that thread.
using GpuThreadMap = QMap<int, QList<GpuThreadRange>>;

class ProcessLineBuffer
{
public:
    ProcessLineBuffer() = default;
    ProcessLineBuffer(const ProcessLineBuffer &) = delete;
    ProcessLineBuffer &operator=(const ProcessLineBuffer &) = delete;

    LineSets topThreads;
    LineSets callerThreads;
    std::vector<std::unique_ptr<GpuThreadMap>> topGpuThreads;
    std::vector<std::unique_ptr<GpuThreadMap>> callerGpuThreads;
    QMap<int, LineDepths> threadDepths;
    LineDepths processDepths;
};

class LineBuffer
{
public:
    explicit LineBuffer(const QString &file);
    ~LineBuffer();
    LineBuffer(const LineBuffer &) = delete;
    LineBuffer &operator=(const LineBuffer &) = delete;

    QString file() const { return m_file; }

    // --- Writers ---
    void clearGroupMarkers();
    // Records the merged stack tree under the root (the root carries no
    // frame and is not recorded).
    void rebuildGroupMarkers(PSVModelItem *root);
    // Adds the process's current stacks; the caller removes its old
    // buffer first.
    void rebuildProcess(VProcess *process);
    void removeProcess(VProcess *process);
    void removeProcesses(const ProcessSet &ranks);
    // The process's buffer, created when missing; null for no process.
    ProcessLineBuffer *processBuffer(VProcess *process);
    bool hasProcessBuffer(VProcess *process) const { return m_processBuffers.count(process) > 0; }

    // --- Readers (lines from 1; a line outside the recorded size gives the
    // empty result) ---
    ProcessSet processesAtLine(int line, bool top) const;
    ProcessSet threadsAtLine(VProcess *process, int line, bool top);
    const GpuThreadMap &gpuThreadsAtLine(VProcess *process, int line, bool top);
    // Pointers into the buffer's own vectors, grown to at least lineCount
    // entries; null when there is nothing to answer for (no current group,
    // process, or no vector for the current thread).
    const LineDepths *currentProcessDepths(int lineCount);
    const LineDepths *currentThreadDepths(int lineCount);
    // By the focus: the group's merged depths, the current process's or
    // the current thread's.
    const LineDepths *focusDepths(int lineCount);
    const LineDepths &groupDepths() const { return m_groupDepths; }

    // Grows the vector so that index i exists (to i + 50 entries).
    template <typename Vector>
    static void grow(Vector &vector, int i)
    {
        if (int(vector.size()) <= i)
            vector.resize(i + 50);
    }
    // Entry i becomes d when it is 0, else the smaller of the two.
    static void setMinDepth(LineDepths &depths, int i, int d);

private:
    struct StackItemDepth
    {
        int depth;
        qint64 threads;
    };
    StackItemDepth addStackItem(PSVModelItem *item);
    bool namesThisFile(const QString &path) const;
    void recordGpuFrames(VProcess *process, int thread, const GpuThreadRange &range);

    QString m_file;
    LineDepths m_groupDepths;
    LineSets m_topProcesses;
    LineSets m_callerProcesses;
    std::map<VProcess *, std::unique_ptr<ProcessLineBuffer>> m_processBuffers;
    mutable QString m_lastOtherPath;
    mutable bool m_lastOtherMatches = false;
    // The answer of a reader that finds nothing; never written.
    GpuThreadMap m_noGpuThreads;
};
