/*
 * Builds, reads, writes and merges one stack tree, reached through rootItem(), so a subclass only
 * has to supply the root. A tree is filled by readXml() or by addThreads(), which passes each
 * thread to addThread(); that one counts the thread at the root and walks its stack with
 * addStack(). Each node on the walk gets the process or thread range added, so stacks with the
 * same outer frames share nodes. The address flag steers how frames are matched, so it has to be
 * set before threads are added.
 */
#include "protocol/replies/psvresponsebase.h"

#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QXmlStreamReader>

#include <typeinfo>

PSVResponseBase::PSVResponseBase(const QString &name)
    : Response(name)
{
}

PSVResponseBase::~PSVResponseBase() = default;

KyrPSVModelItem *PSVResponseBase::setMergeIgnoresAddress(bool ignores)
{
    m_mergeIgnoresAddress = ignores;
    KyrPSVModelItem *root = rootItem();
    root->setMergeIgnoresAddress(ignores);
    return root;
}

bool PSVResponseBase::usesStreamReader() const
{
    return true;
}

bool PSVResponseBase::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (!rootItem()->readXml(reader, errorText))
        return false;
    // The tree stops where the text breaks off; a cut tree is no answer.
    if (reader.hasError()) {
        // A message set earlier is kept; only a null text is replaced by the reader's own.
        if (errorText && errorText->isNull())
            *errorText = reader.errorString();
        return false;
    }
    return true;
}

void PSVResponseBase::writeBody(QXmlStreamWriter &writer) const
{
    rootItem()->writeXml(writer);
}

bool PSVResponseBase::currentRank(const Command *, int *) const
{
    return false;
}

bool PSVResponseBase::merge(const Command *command, Response *other)
{
    auto *that = dynamic_cast<PSVResponseBase *>(other);
    if (!that || that == this)
        return false;
    // The rank lives in this call only, so a merge hook must not keep the pointer; without a rank
    // the hooks get null.
    int rank = 0;
    const bool hasRank = currentRank(command, &rank);
    rootItem()->merge(that->rootItem(), hasRank ? &rank : nullptr);
    mergeFrom(*that);
    return true;
}

void PSVResponseBase::addThreads(const ThreadsResponse &threads, bool inCurrentGroup, bool stoppedUnexpectedly)
{
    // With an empty process set the threads are filed under rank 0.
    const int rank = threads.processes().isEmpty() ? 0 : threads.processes().first();
    for (int i = 0; i < threads.count(); ++i) {
        const bool markTop = stoppedUnexpectedly && i == threads.currentIndex();
        addThread(rank, i, *threads.at(i), inCurrentGroup, markTop);
    }
}

namespace {

// The children this builder makes are all of the one class: its exact
// type is checked first, which costs far less than a cast that searches the
// class tree.
KyrPSVModelItem *asKyrItemOtherwise(PSVModelItem *item)
{
    return dynamic_cast<KyrPSVModelItem *>(item);
}

inline KyrPSVModelItem *asKyrItem(PSVModelItem *item)
{
    // The null test must come first, since typeid on a null pointer's target throws; null then
    // passes through the cast and comes back as null, which addStack() takes as "no such frame".
    if (Q_LIKELY(item && typeid(*item) == typeid(KyrPSVModelItem)))
        return static_cast<KyrPSVModelItem *>(item);
    return asKyrItemOtherwise(item);
}

// Walks a stack from its outermost frame down, finding or creating one node
// per frame, and calls `count` on each.
template <typename Count>
void addStack(KyrPSVModelItem *root, const StackResponse &stack, bool mergeIgnoresAddress, Count count)
{
    KyrPSVModelItem *node = root;
    const QVector<PositionResponse *> &frames = stack.frameVector();
    // Index 0 is the innermost frame: for the frames leaf, work, main the walk makes main under
    // the root, work under main and leaf under work, and only leaf is reported as innermost.
    for (int i = frames.size() - 1; i >= 0; --i) {
        const PositionResponse &frame = *frames.at(i);
        // A Position (whose texts are interned) is made only for a new node.
        const quint64 address = frame.address() == -1 ? 0 : quint64(frame.address());
        // An unknown address (-1) is searched as 0, for which addresses are not compared.
        auto *child = asKyrItem(node->findFrame(frame.function(), frame.file(), frame.line(), -1, address));
        if (!child)
            child = node->createChild(StackResponse::framePosition(frame));
        // A node's flag governs the search among its own children, so it is set before the next
        // inner frame is looked up; nodes that were found take it too.
        child->setMergeIgnoresAddress(mergeIgnoresAddress);
        count(child, i == 0);
        node = child;
    }
}

bool isGpuArchitecture(const QString &architecture)
{
    return architecture == QLatin1String("cuda") || architecture == QLatin1String("rocm");
}

} // namespace

void PSVResponseBase::addThread(int rank, int threadIndex, const ThreadResponse &thread, bool inCurrentGroup,
                                bool markTop)
{
    KyrPSVModelItem *root = rootItem();
    if (isGpuArchitecture(thread.architecture())) {
        const GpuThreadsResponse *gpu = thread.gpuThreads();
        if (!gpu)
            return;
        for (const GpuThreadRange &range : gpu->ranges()) {
            const int n = range.threadCount();
            // The root counts a range even when it has no stack to walk.
            root->addProcessThread(rank, threadIndex, n, inCurrentGroup, false);
            if (range.stack()) {
                addStack(root, *range.stack(), m_mergeIgnoresAddress, [&](KyrPSVModelItem *node, bool) {
                    node->addProcessThread(rank, threadIndex, n, inCurrentGroup, false);
                });
            }
        }
        return;
    }
    // Comes before the stack test, so that a thread without a stack still adds its process to the
    // root.
    root->addSingleProcess(rank, false, false);
    const StackResponse *stack = thread.stack();
    if (!stack)
        return;
    addStack(root, *stack, m_mergeIgnoresAddress, [&](KyrPSVModelItem *node, bool innermost) {
        node->addSingleProcess(rank, inCurrentGroup, markTop && innermost);
    });
}
