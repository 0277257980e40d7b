// The system model's process creation and rank numbering.

#include "debugger/model/vsystem2.h"

#include "common/envswitches.h"
#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "debugger/model/action.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "protocol/replies/exception.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

void timing(bool start, const char *name)
{
    TimingLog *log = TimingLog::instance();
    if (!log)
        return;
    if (start)
        log->start(QLatin1String(name));
    else
        log->finish(QLatin1String(name));
}

// The masters that a call of makeVProcesses binds and numbers; `bound` is
// indexed by the master's place in the list.
struct Numbering
{
    QList<VMaster *> masters;
    std::vector<bool> bound;
    QList<VProcess *> freeSlots;
    bool rankChanged = false;
};

// A set of texts that most members of a run of masters share (their
// executable, their host): a text the same as the last one looked at is
// known without hashing it, and an interned text is recognised by its
// address.
class SeenTexts
{
public:
    // True when `text` was not seen before (it is now).
    bool insert(const QString &text)
    {
        if (m_hasLast && text.size() == m_last.size()
            && (text.constData() == m_last.constData() || text == m_last))
            return false;
        m_last = text;
        m_hasLast = true;
        if (m_seen.contains(text))
            return false;
        m_seen.insert(text);
        return true;
    }
    QSet<QString> &seen() { return m_seen; }

private:
    QSet<QString> m_seen;
    QString m_last;
    bool m_hasLast = false;
};

} // namespace

ProcessRankSet VSystem2::makeVProcesses(const QList<VMaster *> &masters, bool noProcessSet)
{
    timing(true, "makeVProcesses");
    Numbering numbering;
    numbering.masters = masters;
    numbering.bound.assign(size_t(masters.size()), false);
    const int first = VProcess::tableCount();
    int visible = 0;
    for (VMaster *master : masters)
        visible += master->isHidden() ? 0 : 1;
    VProcess::createProcesses(first + visible);
    const QList<VMaster *> released = releaseMasters(masters);

    // Ranks of the attach list.
    if (!m_attachRanks.isEmpty()) {
        for (VMaster *master : masters) {
            const int rank = m_attachRanks.value(qMakePair(master->hostName(), master->pid()), -1);
            if (rank >= 0 && rank != master->rank()) {
                master->setRank(rank, false);
                numbering.rankChanged = true;
            }
        }
    }
    // Bind the masters whose ranks are usable, one new slot each.
    int slot = first;
    for (int i = 0; i < masters.size(); ++i) {
        VMaster *master = masters.at(i);
        if (master->isHidden() || master->rank() < 0)
            continue;
        VProcess *process = vprocessAt(slot++);
        if (process && !process->master() && !VProcess::fromRank(master->rank())) {
            VProcess::setVMaster(process, master);
            numbering.bound[size_t(i)] = true;
        }
    }
    for (int i = first; i < first + visible; ++i) {
        if (!vprocessAt(i)->master())
            numbering.freeSlots.append(vprocessAt(i));
    }
    if (!numbering.freeSlots.isEmpty() && VProcess::tableCount() >= 2 && !envSwitchEnabled("IGNORE_MPI_RANK_ERRORS")
        && mpiVersionInfo().name() != QLatin1String("none") && !noProcessSet) {
        Exception rankError(5020, QString());
        internalException(&rankError, nullptr, true);
    }

    // Number the others.
    ProcessRankSet ranks;
    int hiddenRank = 0;
    for (int i = 0; i < masters.size(); ++i) {
        VMaster *master = masters.at(i);
        if (master->isHidden()) {
            --hiddenRank;
            if (master->rank() != hiddenRank)
                numbering.rankChanged = true;
            master->setRank(hiddenRank, true);
            continue;
        }
        if (!numbering.bound[size_t(i)] && !numbering.freeSlots.isEmpty()) {
            master->setRank(VProcess::highestRank() + 1, false);
            VProcess::setVMaster(numbering.freeSlots.takeFirst(), master);
            numbering.rankChanged = true;
        }
        ranks.add(master->rank());
    }
    // A master that found no process stays this object's.
    for (VMaster *master : released) {
        if (!master->vprocess())
            master->setParent(this);
    }

    // Tell the backend the numbering.
    const bool created = m_processesCreated;
    if (!created && (numbering.rankChanged || noProcessSet)) {
        setNodeIds(masters, true);
    } else if (created && noProcessSet) {
        setNodeIds(masters, false);
    } else if (created && numbering.rankChanged) {
        QList<VMaster *> live;
        for (const QPointer<VMaster> &master : qAsConst(m_mastersByPath)) {
            if (master)
                live.append(master);
        }
        setNodeIds(live, true);
    }

    if (!created) {
        m_processesCreated = true;
        if (VProcess *firstProcess = vprocessAt(0)) {
            if (VMaster *first = firstProcess->master()) {
                checkDebuggerVersion(first);
                auto *signalsAsked = new Action(this);
                connect(signalsAsked, &Action::newResponse, this, &VSystem2::signalListResponse);
                first->getSignalList(signalsAsked);
            }
        }
    }
    SeenTexts executables;
    executables.seen() = m_executablesSeen;
    SeenTexts hosts;
    for (VMaster *master : masters) {
        VProcess *process = master->vprocess();
        if (!process)
            continue;
        if (executables.insert(master->executable()))
            m_representatives.append(process);
        hosts.insert(master->hostName());
    }
    m_executablesSeen = executables.seen();
    if (KyrConfig *config = KyrConfig::instance())
        config->setNumNodes(hosts.seen().size());
    if (!m_representatives.isEmpty()) {
        QMetaObject::invokeMethod(this, &VSystem2::getModules, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &VSystem2::getEntryPoint, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &VSystem2::getFiles, Qt::QueuedConnection);
    }
    timing(false, "makeVProcesses");
    return ranks;
}

// The masters of the list that this object holds as children leave it, to
// be owned by the processes they are bound to; returns them. They go in the
// order of the children, so that each is found at the front of the ones
// left: bound in the order of the list, which is the order of their
// replies, each would be looked for through all the children.
QList<VMaster *> VSystem2::releaseMasters(const QList<VMaster *> &masters)
{
    std::vector<const QObject *> leaving;
    for (VMaster *master : masters) {
        if (!master->isHidden() && master->parent() == this)
            leaving.push_back(master);
    }
    QList<VMaster *> released;
    if (leaving.empty())
        return released;
    std::sort(leaving.begin(), leaving.end(), std::less<const QObject *>());
    released.reserve(int(leaving.size()));
    const QObjectList held = children();
    for (QObject *child : held) {
        if (std::binary_search(leaving.begin(), leaving.end(), child, std::less<const QObject *>())) {
            child->setParent(nullptr);
            released.append(static_cast<VMaster *>(child));
        }
    }
    return released;
}

void VSystem2::setNodeIds(const QList<VMaster *> &masters, bool replace)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("command"));
    writer.writeAttribute(QStringLiteral("target"), QStringLiteral("zozaz"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("set node ids"));
    writer.writeAttribute(QStringLiteral("replace"), replace ? QStringLiteral("yes") : QStringLiteral("no"));
    writer.writeAttribute(QStringLiteral("nodes"), QStringLiteral("*"));
    for (VMaster *master : masters) {
        if (master->rank() < 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("nodeid"));
        writer.writeAttribute(QStringLiteral("id"), QString::number(master->rank()));
        writer.writeAttribute(QStringLiteral("path"), master->path());
    }
    writer.writeEndElement();
    broadcastMessage(text + QLatin1Char('\n'));
}

void VSystem2::setPluginRanks(int leading, int trailing)
{
    m_leadingPluginRanks = leading;
    m_trailingPluginRanks = trailing < 1 ? std::numeric_limits<int>::min() : trailing;
}

void VSystem2::hidePluginRanks()
{
    const int count = m_params.processCount;
    for (const QPointer<VMaster> &master : qAsConst(m_mastersByPath)) {
        if (!master || master->rank() < 0)
            continue;
        const int rank = master->rank();
        if (rank < m_leadingPluginRanks || count - rank - 1 < m_trailingPluginRanks)
            master->setHidden(true);
    }
}

void VSystem2::assignNewRanks(const QString &text, const QMap<int, int> &map)
{
    VProcess::remapRanks(map);
    for (int i = 0; i < VProcessGroup::count(); ++i)
        VProcessGroup::at(i)->remapRanks(map);
    emit remappingRanks(map);
    for (auto &entry : m_pendingReplies)
        entry.second.remapRanks(map);

    QString command;
    QXmlStreamWriter writer(&command);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("command"));
    writer.writeAttribute(QStringLiteral("target"), QStringLiteral("zozaz"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("remap node ids"));
    writer.writeAttribute(QStringLiteral("nodes"), QStringLiteral("*"));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        writer.writeEmptyElement(QStringLiteral("nodeid"));
        writer.writeAttribute(QStringLiteral("old"), QString::number(it.key()));
        writer.writeAttribute(QStringLiteral("new"), QString::number(it.value()));
    }
    writer.writeEndElement();
    broadcastMessage(command + QLatin1Char('\n'));
    emit ranksChanged(text);
}

QList<VProcess *> VSystem2::representativeProcesses() const
{
    QList<VProcess *> live;
    for (const QPointer<VProcess> &process : m_representatives) {
        if (process)
            live.append(process.data());
    }
    return live;
}

void VSystem2::getModules()
{
    if (instance() != this)
        return;
    for (VProcess *process : representativeProcesses())
        emit requestFortranModules(process);
}
