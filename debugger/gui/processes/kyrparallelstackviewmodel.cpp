/*
 * Supplies the count columns, cell text, sort order and tooltips of the merged stack tree, and
 * traces a row back to the threads and GPU ranges that run through it. Counts are read from the
 * tree nodes themselves, while thread lookups turn the row into its path of positions and match
 * that path against the stacks in a process's threads reply. Items pass through node() before
 * their counts or marks are read, because a tree may also hold plain items that lack them. The
 * current process and its replies are looked up anew on each call, so results follow the session's
 * state at that moment.
 */
#include "debugger/gui/processes/kyrparallelstackviewmodel.h"

#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "gui/processsettext.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QFontMetrics>

namespace {

const QString CountWidthHint = QStringLiteral("GPU Threads");

const KyrPSVModelItem *countNode(const PSVModelItem *item)
{
    return KyrParallelStackViewModel::node(item);
}

// The root's count becomes the bar's total, so a node with 3 processes under a root with 12 gives
// 3 of 12. A plain item gives an invalid QVariant rather than a zero, and a plain or null root
// gives a total of 0.
template <qint64 (*Count)(const KyrPSVModelItem &)>
QVariant countValue(PSVModelItem *item, PSVModelItem *root, const ParallelStackViewModel *)
{
    const KyrPSVModelItem *node = countNode(item);
    if (!node)
        return QVariant();
    const KyrPSVModelItem *top = countNode(root);
    ProcessCountBar bar;
    bar.count = qint32(Count(*node));
    bar.total = top ? qint32(Count(*top)) : 0;
    return QVariant::fromValue(bar);
}

// A plain item counts as 0 here. Equal counts give false in this function and in countGreater
// alike, as a strict ordering requires.
template <qint64 (*Count)(const KyrPSVModelItem &)>
bool countLess(PSVModelItem *a, PSVModelItem *b)
{
    const KyrPSVModelItem *x = countNode(a);
    const KyrPSVModelItem *y = countNode(b);
    return (x ? Count(*x) : 0) - (y ? Count(*y) : 0) < 0;
}

template <qint64 (*Count)(const KyrPSVModelItem &)>
bool countGreater(PSVModelItem *a, PSVModelItem *b)
{
    const KyrPSVModelItem *x = countNode(a);
    const KyrPSVModelItem *y = countNode(b);
    return (x ? Count(*x) : 0) - (y ? Count(*y) : 0) > 0;
}

// These wrappers exist because the templates above take a pointer to a free function as their
// argument, which a member function would not match.
qint64 processCountOf(const KyrPSVModelItem &item) { return item.processCount(); }
qint64 threadCountOf(const KyrPSVModelItem &item) { return item.threadCount(); }
qint64 gpuThreadCountOf(const KyrPSVModelItem &item) { return item.gpuThreadCount(); }

bool hasSourceLine(const Position &position)
{
    return !position.file.isEmpty() && position.line > 0;
}

bool stackMatches(const StackResponse *stack, const QList<Position> &path)
{
    // A thread or range whose stack is absent matches no row.
    return stack && stack->matchesPositions(path, true);
}

// Covers the frame of an unexpected stop and the frames leading to it, so that offlineLessThan can
// bring the whole branch forward, not just its end.
bool isMarked(const KyrPSVModelItem &item)
{
    return item.isUnexpectedStop() || item.isOnUnexpectedStopPath();
}

// Rank and thread of the variables a node keeps; -6 and -1 for none.
int variablesRankOf(const PSVModelItem *item)
{
    const KyrPSVModelItem *node = countNode(item);
    return node ? node->variablesRank() : -6;
}

int variablesThreadOf(const PSVModelItem *item)
{
    const KyrPSVModelItem *node = countNode(item);
    return node ? node->variablesThread() : -1;
}

} // namespace

// The static_cast relies on each item that is not plain being a KyrPSVModelItem. An item of
// another type has to report itself as plain, or the cast is undefined behaviour.
const KyrPSVModelItem *KyrParallelStackViewModel::node(const PSVModelItem *item)
{
    return item && !item->isPlainItem() ? static_cast<const KyrPSVModelItem *>(item) : nullptr;
}

// The answer is fixed by the first call and kept for the life of the program. The configuration
// has to exist by then: a null instance at that point leaves the result false for good.
bool KyrParallelStackViewModel::recordsOfflineFrames()
{
    static const bool records = KyrConfig::instance() && KyrConfig::instance()->launchConfig().offlineFrames() > 0;
    return records;
}

// The keys in order are the unexpected-stop mark, the current rank, rank number, the current
// thread, thread number and finally position. With current rank 2, unmarked nodes of ranks 0, 2
// and 5 sort as 2, 0, 5. The outcome depends on the process and thread current during the call, so
// an order made earlier may no longer agree after a switch.
bool KyrParallelStackViewModel::offlineLessThan(PSVModelItem *a, PSVModelItem *b)
{
    const KyrPSVModelItem *x = countNode(a);
    const KyrPSVModelItem *y = countNode(b);
    if (x && y) {
        const bool markedA = isMarked(*x);
        const bool markedB = isMarked(*y);
        if (markedA != markedB)
            return markedA;
    }
    const VProcess *current = VProcess::current();
    // With no current process this is -1, which differs from the -6 of a node without variables,
    // so such nodes are not taken for the current rank.
    const int currentRank = current ? current->rank() : -1;
    const int ra = variablesRankOf(a);
    const int rb = variablesRankOf(b);
    if ((ra == currentRank) != (rb == currentRank))
        return ra == currentRank;
    if (ra != rb)
        return ra < rb;
    const int currentThread = current ? current->currentThreadId() : -1;
    const int ta = variablesThreadOf(a);
    const int tb = variablesThreadOf(b);
    if ((ta == currentThread) != (tb == currentThread))
        return ta == currentThread;
    if (ta != tb)
        return ta < tb;
    return positionLessThan(a, b);
}

// The comparator is picked while the base class is being constructed, hence a static function.
// Without offline frames the base gets a null comparator.
KyrParallelStackViewModel::KyrParallelStackViewModel(QObject *parent)
    : ParallelStackViewModel(parent, QString(), nullptr,
                             recordsOfflineFrames() ? Comparator(&KyrParallelStackViewModel::offlineLessThan) : nullptr)
{
    processCountBarTypeId();
    // headerData picks its titles by ProcessesColumn and ThreadsColumn, so the order of these
    // calls has to agree with those constants.
    addColumn(tr("Processes"), &countValue<processCountOf>, &m_countBarDelegate, CountWidthHint,
              &countLess<processCountOf>, &countGreater<processCountOf>);
    addColumn(tr("Threads"), &countValue<threadCountOf>, &m_countBarDelegate, CountWidthHint,
              &countLess<threadCountOf>, &countGreater<threadCountOf>);
    addColumn(tr("GPU Threads"), &countValue<gpuThreadCountOf>, &m_countBarDelegate, CountWidthHint,
              &countLess<gpuThreadCountOf>, &countGreater<gpuThreadCountOf>);
    setMeasureColumnWidths(true);
    connect(Nomenclature::instance(), &Nomenclature::changed, this, &KyrParallelStackViewModel::nomenclatureChanged);
}

KyrParallelStackViewModel::~KyrParallelStackViewModel() = default;

void KyrParallelStackViewModel::nomenclatureChanged()
{
    // headerData works out the titles on request, so announcing the change is enough. The GPU
    // title does not come from Nomenclature.
    emit headerDataChanged(Qt::Horizontal, ProcessesColumn, ThreadsColumn);
}

QVariant KyrParallelStackViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == ProcessesColumn)
            return Nomenclature::processesTerm(true, true, false, true);
        if (section == ThreadsColumn)
            return Nomenclature::threadsTerm(true, true, false, true);
    }
    // The GPU column, other columns and other roles keep what the base class gives.
    return ParallelStackViewModel::headerData(section, orientation, role);
}

QString KyrParallelStackViewModel::cellText(const QModelIndex &index) const
{
    // Count cells hold a ProcessCountBar, which QVariant cannot turn into text by itself, so the
    // count is taken out. A bar of 3 of 12 reads "3".
    const QVariant value = data(index, Qt::DisplayRole);
    if (value.userType() == processCountBarTypeId())
        return QString::number(value.value<ProcessCountBar>().count);
    return value.toString();
}

QString KyrParallelStackViewModel::markedCellText(const QModelIndex &index) const
{
    const KyrPSVModelItem *item = countNode(itemOf(index));
    const QString text = cellText(index);
    // Only the stopping frame itself gets the star; frames merely on the path to it do not, unlike
    // in isMarked.
    return item && item->isUnexpectedStop() ? QStringLiteral("* ") + text : text;
}

// Measures just the digits of the count, the same text cellText returns, without the total.
int KyrParallelStackViewModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    if (value.userType() == processCountBarTypeId())
        return metrics.horizontalAdvance(QString::number(value.value<ProcessCountBar>().count));
    return ParallelStackViewModel::getTextWidth(value, metrics);
}

QString KyrParallelStackViewModel::toolTip(const QModelIndex &index, PSVModelItem *item) const
{
    QString tip = QStringLiteral("<p style='white-space:pre;'>");
    if (item && hasSourceLine(item->position())) {
        QString path = item->position().file.filePath();
        if (KyrMainGUI *gui = KyrMainGUI::instance()) {
            if (ProjectFilesIndex *files = gui->projectFilesIndex()) {
                // The reported path stays in the tooltip when the index finds no local
                // counterpart.
                const QString local = files->findLocalPath(path, false, false);
                if (!local.isEmpty())
                    path = local;
            }
        }
        tip += htmlMonospace(path + QLatin1Char(':') + QString::number(item->position().line));
    } else {
        tip += tr("(no debug info)");
    }
    tip += QStringLiteral("</p>");

    const KyrPSVModelItem *node = countNode(item);
    if (!node)
        return tip;
    // In these modes the node's own process set is enough. The other modes describe threads of the
    // current process, which must be found by matching stacks.
    if (m_mode < 2) {
        const ProcessSet ranks = node->processSet();
        const int n = ranks.size();
        tip += htmlDefinition(tr("%1 %2: %3 %4")
                                  .arg(n)
                                  .arg(Nomenclature::processesTerm(true, n != 1, false, true),
                                       Nomenclature::ranksTerm(false, n != 1, false, true),
                                       processSetToString(ranks, 100)),
                              false, true);
        return tip;
    }
    const VProcess *process = VProcess::current();
    if (!process)
        return tip;
    const ProcessSet threads = threadsAt(index, process->rank());
    ProcessSet ids;
    // threadsAt gives places in the thread list, not thread ids, so each is converted for display.
    // GPU threads are left out because they are listed as ranges further down.
    for (int thread : threads) {
        if (!process->isGpuThreadAt(thread))
            ids.add(process->threadIdAt(thread));
    }
    if (!ids.isEmpty()) {
        // The id text is cut at 100 characters, but the number in front still counts all of them.
        tip += htmlDefinition(tr("%1 %2: #%3")
                                  .arg(ids.size())
                                  .arg(Nomenclature::threadsTerm(true, ids.size() != 1, false, true),
                                       ids.toString().left(100)),
                              false, true);
    }
    if (process->hasGpuThreads()) {
        const QMap<int, QList<GpuThreadRange>> ranges = gpuRangesByThreadAt(index, process->rank());
        QStringList lines;
        // One line is written per range, so a thread with three ranges through this row takes
        // three lines.
        for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
            for (const GpuThreadRange &range : it.value())
                lines << tr("%1 GPU threads of %2 %3").arg(range.threadCount()).arg(
                    Nomenclature::threadsTerm(false, false, false, true)).arg(process->threadIdAt(it.key()));
        }
        tip += htmlDefinition(lines.join(QLatin1Char('\n')), true, true);
    }
    return tip;
}

// Starts from column 0 of the row, since the walk up goes through parents, and prepends each step
// so the outermost frame comes first: c under b under a gives a, b, c. An invalid index gives an
// empty path.
QList<Position> KyrParallelStackViewModel::positionPathOf(const QModelIndex &index) const
{
    QList<Position> path;
    for (QModelIndex at = index.sibling(index.row(), 0); at.isValid(); at = at.parent()) {
        if (const PSVModelItem *item = itemOf(at))
            path.prepend(item->position());
    }
    return path;
}

// The set holds indexes into the process's threads reply. It is empty when the process, its reply
// or the row is missing.
ProcessSet KyrParallelStackViewModel::threadsAt(const QModelIndex &index, int rank) const
{
    ProcessSet threads;
    const VProcess *process = VProcess::fromRank(rank);
    const ThreadsResponse *reply = process ? process->threadsResponse() : nullptr;
    if (!reply || !index.isValid())
        return threads;
    const QList<Position> path = positionPathOf(index);
    for (int i = 0; i < reply->count(); ++i) {
        const ThreadResponse *thread = reply->at(i);
        if (!thread)
            continue;
        bool through = false;
        // A thread with a GPU reply is judged by its ranges alone, and one matching range is
        // enough; its own stack is not consulted.
        if (const GpuThreadsResponse *gpu = thread->gpuThreads()) {
            for (const GpuThreadRange &range : gpu->ranges())
                through = through || stackMatches(range.stack(), path);
        } else {
            through = stackMatches(thread->stack(), path);
        }
        if (through)
            threads.add(i);
    }
    // Recursing up to the top row keeps a row's threads a subset of its parent's: matches 1 and 3
    // under a parent with 1 and 2 leave 1. An empty set cannot grow, so the recursion is skipped.
    const QModelIndex parent = index.parent();
    if (parent.isValid() && !threads.isEmpty())
        threads = threads.intersected(threadsAt(parent, rank));
    return threads;
}

// Tests the row's own path only, without the intersection with parent rows that threadsAt makes. A
// null thread or one without a GPU reply gives an empty list.
QList<GpuThreadRange> KyrParallelStackViewModel::gpuRangesAt(const QModelIndex &index,
                                                             const ThreadResponse *thread) const
{
    QList<GpuThreadRange> ranges;
    const GpuThreadsResponse *gpu = thread ? thread->gpuThreads() : nullptr;
    if (!gpu)
        return ranges;
    const QList<Position> path = positionPathOf(index);
    for (const GpuThreadRange &range : gpu->ranges()) {
        if (stackMatches(range.stack(), path))
            ranges.append(range);
    }
    return ranges;
}

// Looks at the current thread of that process alone; gpuRangesByThreadAt covers all its threads.
QList<GpuThreadRange> KyrParallelStackViewModel::gpuRangesAt(const QModelIndex &index, int rank) const
{
    const VProcess *process = VProcess::fromRank(rank);
    return process ? gpuRangesAt(index, process->currentThread()) : QList<GpuThreadRange>();
}

// Keys are indexes into the threads reply, as in threadsAt, so callers need threadIdAt to get an
// id. Threads without a matching range have no entry, which makes an empty map mean that none was
// found.
QMap<int, QList<GpuThreadRange>> KyrParallelStackViewModel::gpuRangesByThreadAt(const QModelIndex &index,
                                                                                int rank) const
{
    QMap<int, QList<GpuThreadRange>> byThread;
    const VProcess *process = VProcess::fromRank(rank);
    const ThreadsResponse *reply = process ? process->threadsResponse() : nullptr;
    if (!reply)
        return byThread;
    for (int i = 0; i < reply->count(); ++i) {
        const QList<GpuThreadRange> ranges = gpuRangesAt(index, reply->at(i));
        if (!ranges.isEmpty())
            byThread.insert(i, ranges);
    }
    return byThread;
}
