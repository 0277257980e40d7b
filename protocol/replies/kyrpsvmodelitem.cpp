#include "protocol/replies/kyrpsvmodelitem.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

KyrPSVModelItem::KyrPSVModelItem() = default;

KyrPSVModelItem::KyrPSVModelItem(const Position &position)
    : PSVModelItem(position)
{
}

KyrPSVModelItem::KyrPSVModelItem(PSVModelItem *parent)
    : PSVModelItem(parent)
{
}

KyrPSVModelItem::KyrPSVModelItem(PSVModelItem *parent, const Position &position)
    : PSVModelItem(parent, position)
{
}

KyrPSVModelItem::KyrPSVModelItem(const KyrPSVModelItem &other)
    : PSVModelItem(other.position()),
      m_processes(other.m_processes),
      m_gpuThreadCounts(other.m_gpuThreadCounts),
      m_lastThread(other.m_lastThread),
      m_currentGroup(other.m_currentGroup),
      m_unexpectedStop(other.m_unexpectedStop),
      m_onUnexpectedStopPath(other.m_onUnexpectedStopPath)
{
    cloneChildrenOf(other);
}

KyrPSVModelItem::~KyrPSVModelItem() = default;

PSVModelItem *KyrPSVModelItem::clone() const
{
    return new KyrPSVModelItem(*this);
}

PSVModelItem *KyrPSVModelItem::createChild()
{
    return createChild(Position());
}

KyrPSVModelItem *KyrPSVModelItem::createChild(const Position &position)
{
    return adopt(std::make_unique<KyrPSVModelItem>(position));
}

int KyrPSVModelItem::variablesRank() const
{
    return -6;
}

int KyrPSVModelItem::variablesThread() const
{
    return -1;
}

VariablesResponse *KyrPSVModelItem::variables() const
{
    return nullptr;
}

ProcessSet KyrPSVModelItem::processSet() const
{
    ProcessSet set;
    for (auto r = m_processes.rangesBegin(); r != m_processes.rangesEnd(); ++r)
        set.insertRange(ProcessSet::Range(r->first, r->second.end));
    if (m_processes.hasElidedTotal())
        set.setElidedTotal(m_processes.count(), m_processes.isElided(), m_processes.isTotalLowerBound());
    return set;
}

void KyrPSVModelItem::addProcess(int rank, int count, bool currentGroup, bool unexpectedStop)
{
    m_processes.addToValue(rank, count);
    m_currentGroup = m_currentGroup || currentGroup;
    if (!m_unexpectedStop)
        setUnexpectedStop(unexpectedStop);
}

void KyrPSVModelItem::addProcessThread(int rank, int thread, int gpuThreads, bool currentGroup, bool unexpectedStop)
{
    if (thread != m_lastThread) {
        m_lastThread = thread;
        addSingleProcess(rank, false, false);
    }
    m_gpuThreadCounts.addToValue(rank, gpuThreads);
    m_currentGroup = m_currentGroup || currentGroup;
    if (!m_unexpectedStop)
        setUnexpectedStop(unexpectedStop);
}

void KyrPSVModelItem::setUnexpectedStop(bool unexpectedStop)
{
    if (!unexpectedStop || m_unexpectedStop)
        return;
    m_unexpectedStop = true;
    for (PSVModelItem *item = parent(); item; item = item->parent()) {
        if (auto *ancestor = dynamic_cast<KyrPSVModelItem *>(item))
            ancestor->m_onUnexpectedStopPath = true;
    }
}

void KyrPSVModelItem::mergeFinished(PSVModelItem *other, void *context)
{
    PSVModelItem::mergeFinished(other, context);
    auto *that = dynamic_cast<KyrPSVModelItem *>(other);
    if (!that)
        return;
    m_processes.add(that->m_processes);
    m_gpuThreadCounts.add(that->m_gpuThreadCounts);
    m_currentGroup = m_currentGroup || that->m_currentGroup;
    if (!m_unexpectedStop)
        setUnexpectedStop(that->m_unexpectedStop);
    // A subtree that moved over with an unexpected stop in it now hangs
    // below this item: the other item lay on that stop's path, so this one
    // does now.
    m_onUnexpectedStopPath = m_onUnexpectedStopPath || that->m_onUnexpectedStopPath;
}

void KyrPSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    PSVModelItem::readXmlAttributes(attributes);
    m_processes = IntProcessMap(attributes.value(QLatin1String("processes")).toString());
    m_gpuThreadCounts = IntProcessMap(attributes.value(QLatin1String("gpu-thread-counts")).toString());
    m_currentGroup = attributes.value(QLatin1String("currentGroup")) == QLatin1String("yes");
    if (attributes.value(QLatin1String("unexpectedStop")) == QLatin1String("yes"))
        setUnexpectedStop(true);
}

void KyrPSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    const QString processes = m_processes.toString();
    if (!processes.isEmpty())
        writer.writeAttribute(QStringLiteral("processes"), processes);
    if (!m_gpuThreadCounts.isEmpty())
        writer.writeAttribute(QStringLiteral("gpu-thread-counts"), m_gpuThreadCounts.toString());
    if (m_currentGroup)
        writer.writeAttribute(QStringLiteral("currentGroup"), QStringLiteral("yes"));
    if (m_unexpectedStop)
        writer.writeAttribute(QStringLiteral("unexpectedStop"), QStringLiteral("yes"));
}

QString kernelFunctionName(const KyrPSVModelItem *item)
{
    QString kernel;
    while (item && item->parent() && item->gpuThreadCount() >= 1) {
        kernel = item->position().function;
        item = dynamic_cast<const KyrPSVModelItem *>(item->parent());
    }
    return kernel;
}
