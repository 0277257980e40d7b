#pragma once

// The debugger's node of a merged stack tree: besides its frame, which
// processes pass through it and with how many threads, how many GPU threads
// of each process, whether a process of the current group passes through it
// and whether a process stopped unexpectedly in it (and, rebuilt on
// reading, whether some descendant did).
//
// Attributes after the frame's: "processes" and "gpu-thread-counts" (rank
// maps, "0-3=2,7=1"), "currentGroup" and "unexpectedStop" ("yes"). The root
// writes them too; in a reply they stand on the response element.

#include "common/processmap.h"
#include "protocol/replies/psvmodelitem.h"

class VariablesResponse;

class KyrPSVModelItem : public PSVModelItem
{
public:
    KyrPSVModelItem();
    explicit KyrPSVModelItem(const Position &position);
    explicit KyrPSVModelItem(PSVModelItem *parent);
    KyrPSVModelItem(PSVModelItem *parent, const Position &position);
    // Shares the counts, copies the marks and clones the children.
    KyrPSVModelItem(const KyrPSVModelItem &other);
    ~KyrPSVModelItem() override;

    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    // Once the frames and children are merged (see PSVModelItem::merge),
    // the process and GPU thread counts add and the marks combine, the mark
    // of lying on the path to an unexpected stop too.
    void mergeFinished(PSVModelItem *other, void *context) override;
    PSVModelItem *clone() const override;
    bool isPlainItem() const override { return false; }
    PSVModelItem *createChild() override;
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;

    // The rank and thread whose local variables the item keeps (-6 and -1
    // for none, as here).
    virtual int variablesRank() const;
    virtual int variablesThread() const;
    // A new child of this class at `position`.
    virtual KyrPSVModelItem *createChild(const Position &position);
    // The local variables kept here; none in this class.
    virtual VariablesResponse *variables() const;

    void addProcess(int rank, int count, bool currentGroup, bool unexpectedStop);
    // addProcess() with one thread, inline for the stack builder, which
    // calls it for every frame of every process.
    void addSingleProcess(int rank, bool currentGroup, bool unexpectedStop)
    {
        m_processes.addToValue(rank, 1);
        m_currentGroup = m_currentGroup || currentGroup;
        if (unexpectedStop && !m_unexpectedStop)
            setUnexpectedStop(true);
    }
    // Counts the process once per run of calls with the same thread index;
    // the GPU threads add up.
    void addProcessThread(int rank, int thread, int gpuThreads, bool currentGroup, bool unexpectedStop);
    // Sets the mark (never clears it) and marks every ancestor as on the
    // path to an unexpected stop.
    void setUnexpectedStop(bool unexpectedStop);

    const IntProcessMap &processes() const { return m_processes; }
    const IntProcessMap &gpuThreadCounts() const { return m_gpuThreadCounts; }
    ProcessSet processSet() const;
    int processCount() const { return m_processes.count(); }
    qint64 threadCount() const { return m_processes.valueTotal(); }
    qint64 gpuThreadCount() const { return m_gpuThreadCounts.valueTotal(); }
    bool isCurrentGroup() const { return m_currentGroup; }
    bool isUnexpectedStop() const { return m_unexpectedStop; }
    bool isOnUnexpectedStopPath() const { return m_onUnexpectedStopPath; }

private:
    IntProcessMap m_processes;
    IntProcessMap m_gpuThreadCounts;
    int m_lastThread = -1;
    bool m_currentGroup = false;
    bool m_unexpectedStop = false;
    bool m_onUnexpectedStopPath = false;
};

// The function of the kernel a GPU frame runs in: going up from `item`
// while the frames have GPU threads, the name of the outermost such frame;
// empty for the root or a frame without GPU threads.
QString kernelFunctionName(const KyrPSVModelItem *item);
