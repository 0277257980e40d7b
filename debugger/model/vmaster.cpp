#include "debugger/model/vmaster.h"

#include "protocol/replies/arrayexpression.h"
#include "protocol/replies/memorytype.h"

#include "common/sourcelanguage.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"

#include <QMap>
#include <QSet>
#include <QVector>
#include <QXmlStreamWriter>

namespace {

// Rank r lives at index r + 5.
const int rankOffset = 5;

QVector<VMaster *> &rankTable()
{
    static QVector<VMaster *> table;
    return table;
}

// Ranks below the table's lowest place (hidden masters beyond the fifth).
QMap<int, VMaster *> &lowRanks()
{
    static QMap<int, VMaster *> map;
    return map;
}

QSet<const VMaster *> &hiddenMasters()
{
    static QSet<const VMaster *> set;
    return set;
}

const QString debuggerTarget = QStringLiteral("debugger");
const QString zozazTarget = QStringLiteral("zozaz");

// The one-process "set variable" and "set condition" send their text on one
// line as given: unlike the process-set forms, a trailing backslash gets no
// space after it.
QString onOneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString stepTypeText(ExecuteThreadsStepType stepType)
{
    return stepType == 0 ? QStringLiteral("instruction") : QStringLiteral("sourceline");
}

QVariant yesNoArgument(bool value)
{
    return yesNo(value);
}

Command request(const QString &name, Action *action, bool response, const QString &target = debuggerTarget)
{
    Command command(name, target, action);
    if (response)
        command.setResponseRequired(true);
    return command;
}

} // namespace

VMaster::VMaster(const QString &path) : m_path(path) {}

void VMaster::setExecutable(const QString &executable)
{
    // Masters are given their executables one after another, most the
    // same: the last one given is tried before the table.
    static QSet<QString> interned;
    static QString last;
    if (executable.size() == last.size() && executable == last) {
        m_executable = last;
        return;
    }
    auto found = interned.constFind(executable);
    if (found == interned.constEnd())
        found = interned.insert(executable);
    last = *found;
    m_executable = last;
}

VMaster::~VMaster()
{
    hiddenMasters().remove(this);
    leaveRankTable();
}

// Clears the master's own place, unless another master has taken it since.
void VMaster::leaveRankTable()
{
    const int rank = m_tableRank;
    m_tableRank = NotInTable;
    if (rank == NotInTable)
        return;
    const int index = rank + rankOffset;
    if (index < 0) {
        QMap<int, VMaster *> &low = lowRanks();
        const auto found = low.find(rank);
        if (found != low.end() && found.value() == this)
            low.erase(found);
        return;
    }
    QVector<VMaster *> &table = rankTable();
    if (index < table.size() && table.at(index) == this)
        table[index] = nullptr;
}

VMaster *VMaster::fromRank(int rank)
{
    const QVector<VMaster *> &table = rankTable();
    const int index = rank + rankOffset;
    if (index < 0)
        return lowRanks().value(rank, nullptr);
    if (index >= table.size())
        return nullptr;
    return table.at(index);
}

bool VMaster::isInHiddenSet(const VMaster *master)
{
    return hiddenMasters().contains(master);
}

QList<VMaster *> VMaster::hiddenSet()
{
    QList<VMaster *> masters;
    for (const VMaster *master : qAsConst(hiddenMasters()))
        masters.append(const_cast<VMaster *>(master));
    return masters;
}

void VMaster::clearTables()
{
    rankTable().clear();
    lowRanks().clear();
    hiddenMasters().clear();
}

int VMaster::rankTableSize()
{
    return rankTable().size();
}

int VMaster::rankTableCapacity()
{
    return rankTable().capacity();
}

void VMaster::setRank(int rank, bool registerRank)
{
    m_rank = rank;
    if (!registerRank)
        return;
    leaveRankTable();
    m_tableRank = rank;
    const int index = rank + rankOffset;
    if (index < 0) {
        lowRanks().insert(rank, this);
        return;
    }
    QVector<VMaster *> &table = rankTable();
    if (index >= table.size()) {
        // Room for at least 32 ranks more, and at least doubled, so that
        // ranks registered in rising order copy the table a logarithmic
        // number of times.
        if (rank + 37 > table.capacity())
            table.reserve(qMax(rank + 37, 2 * table.capacity()));
        table.resize(rank + 6);
    }
    table[index] = this;
}

void VMaster::setHidden(bool hidden)
{
    if (hidden) {
        if (!m_hidden)
            m_disposition = 0;
        hiddenMasters().insert(this);
    } else {
        m_disposition = 2;
        if (m_hidden)
            hiddenMasters().remove(this);
    }
    m_hidden = hidden;
}

void VMaster::showTimeoutError()
{
    Exception timeout(5024, QString());
    if (VSystem2 *system = VSystem2::instance())
        system->internalException(&timeout, this, true);
}

void VMaster::setNodeId(int nodeid)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeEmptyElement(QStringLiteral("command"));
    writer.writeAttribute(QStringLiteral("target"), zozazTarget);
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("set node id"));
    writer.writeAttribute(QStringLiteral("nodeid"), QString::number(nodeid));
    writer.writeAttribute(QStringLiteral("path"), m_path);
    writer.writeEndDocument();
    text += QLatin1Char('\n');
    if (VSystem2 *system = VSystem2::instance())
        system->sendMessage(text);
}

// ---------------------------------------------------------------- sending

void VMaster::send(Command &command)
{
    if (VSystem2 *system = VSystem2::instance())
        system->sendCommand(&command);
}

void VMaster::sendTo(Command &command, Addressing addressing)
{
    if (addressing == ToRankOrPath && !m_vprocess)
        command.setPath(m_path);
    else
        command.setProcess(m_rank);
    send(command);
}

void VMaster::sendToSet(Command &command, const ProcessSet &ranks)
{
    command.setProcesses(ranks);
    send(command);
}

// ------------------------------------------------------ execution control

void VMaster::play(Action *action)
{
    Command command = request(QStringLiteral("play"), action, true);
    sendTo(command, ToRankOrPath);
}

void VMaster::pause()
{
    Command command = request(QStringLiteral("pause"), nullptr, false);
    sendTo(command, ToRankOrPath);
}

void VMaster::stepInto(Action *action, ExecuteThreadsStepType stepType)
{
    Command command = request(QStringLiteral("step into"), action, true);
    command.setArgument(QStringLiteral("step type"), stepTypeText(stepType));
    sendTo(command, ToRank);
}

void VMaster::stepOver(Action *action, ExecuteThreadsStepType stepType)
{
    Command command = request(QStringLiteral("step over"), action, true);
    command.setArgument(QStringLiteral("step type"), stepTypeText(stepType));
    sendTo(command, ToRank);
}

void VMaster::stepOverFrame(int frame, Action *action, ExecuteThreadsStepType stepType)
{
    Command command = request(QStringLiteral("step over"), action, true);
    command.setArgument(QStringLiteral("frame"), frame);
    command.setArgument(QStringLiteral("step type"), stepTypeText(stepType));
    sendTo(command, ToRank);
}

void VMaster::stepOverDepth(int depth, Action *action, ExecuteThreadsStepType stepType)
{
    Command command = request(QStringLiteral("step over"), action, true);
    command.setArgument(QStringLiteral("depth"), depth);
    command.setArgument(QStringLiteral("step type"), stepTypeText(stepType));
    sendTo(command, ToRank);
}

void VMaster::stepOut(Action *action)
{
    Command command = request(QStringLiteral("step out"), action, true);
    sendTo(command, ToRank);
}

void VMaster::stepOutOfFrame(int frame, Action *action)
{
    Command command = request(QStringLiteral("step out"), action, true);
    command.setArgument(QStringLiteral("frame"), frame);
    sendTo(command, ToRank);
}

void VMaster::stepOutOfDepth(int depth, Action *action)
{
    Command command = request(QStringLiteral("step out"), action, true);
    command.setArgument(QStringLiteral("depth"), depth);
    sendTo(command, ToRank);
}

void VMaster::detach(Action *action)
{
    Command command = request(QStringLiteral("detach"), action, true);
    sendTo(command, ToRank);
}

void VMaster::reattach(Action *action)
{
    Command command = request(QStringLiteral("reattach"), action, true);
    sendTo(command, ToRank);
}

void VMaster::checkpoint(ProcessRankSet ranks, int checkpointId, Action *action)
{
    Command command = request(QStringLiteral("checkpoint"), action, true);
    command.setArgument(QStringLiteral("checkpoint id"), checkpointId);
    sendToSet(command, ranks);
}

void VMaster::restore(ProcessRankSet ranks, int checkpointId, Action *action)
{
    Command command = request(QStringLiteral("restore"), action, true);
    command.setArgument(QStringLiteral("checkpoint id"), checkpointId);
    sendToSet(command, ranks);
}

void VMaster::getStatus()
{
    Command command = request(QStringLiteral("get status"), nullptr, true);
    sendTo(command, ToRank);
}

void VMaster::checkVersion(Action *action)
{
    Command command = request(QStringLiteral("check version"), action, true);
    sendTo(command, ToRank);
}

void VMaster::getThreads(Action *action, GetThreadsStackMode mode, bool allowFrameAdjust)
{
    Command command = request(QStringLiteral("get threads"), action, true);
    if (mode == 0)
        command.setArgument(QStringLiteral("stacks"), QStringLiteral("no"));
    if (!allowFrameAdjust)
        command.setArgument(QStringLiteral("disable frame adjust"), QStringLiteral("yes"));
    sendTo(command, ToRank);
}

void VMaster::setThread(ThreadDebuggerId thread)
{
    Command command = request(QStringLiteral("set thread"), nullptr, false);
    command.setArgument(QStringLiteral("thread id"), thread);
    sendTo(command, ToRank);
}

void VMaster::setFrame(int frame)
{
    Command command = request(QStringLiteral("set frame"), nullptr, false);
    command.setArgument(QStringLiteral("frame index"), frame);
    sendTo(command, ToRank);
}

void VMaster::setFrameInThread(int frame, ThreadDebuggerId thread)
{
    Command command = request(QStringLiteral("set frame in thread"), nullptr, false);
    command.setArgument(QStringLiteral("frame index"), frame);
    command.setArgument(QStringLiteral("thread id"), thread);
    sendTo(command, ToRank);
}

void VMaster::setDepth(int depth)
{
    Command command = request(QStringLiteral("set depth"), nullptr, false);
    command.setArgument(QStringLiteral("depth"), depth);
    sendTo(command, ToRank);
}

void VMaster::setThreadMode(ThreadMode mode)
{
    Command command = request(QStringLiteral("thread mode"), nullptr, false);
    command.setArgument(QStringLiteral("mode"), mode);
    sendTo(command, ToRank);
}

void VMaster::setStopOnFork(bool on)
{
    Command command = request(QStringLiteral("set stop on fork"), nullptr, false);
    command.setArgument(QStringLiteral("on"), yesNoArgument(on));
    sendTo(command, ToRank);
}

void VMaster::setStopOnExec(bool on)
{
    Command command = request(QStringLiteral("set stop on exec"), nullptr, false);
    command.setArgument(QStringLiteral("on"), yesNoArgument(on));
    sendTo(command, ToRank);
}

void VMaster::getSignalList(Action *action)
{
    Command command = request(QStringLiteral("get signal list"), action, true);
    sendTo(command, ToRank);
}

void VMaster::ignoreSignal()
{
    Command command = request(QStringLiteral("ignore signal"), nullptr, false);
    sendTo(command, ToRank);
}

void VMaster::sendSignal(int signal, bool allThreads)
{
    Command command = request(QStringLiteral("send_signal"), nullptr, false, zozazTarget);
    command.setArgument(QStringLiteral("signum"), signal);
    command.setArgument(QStringLiteral("signal_target"), QStringLiteral("process"));
    command.setArgument(QStringLiteral("all threads"), yesNoArgument(allThreads));
    sendTo(command, ToRank);
}

void VMaster::sendSignal(ProcessRankSet ranks, int signal, const QString &signalTarget)
{
    Command command = request(QStringLiteral("send_signal"), nullptr, false, zozazTarget);
    command.setArgument(QStringLiteral("signum"), signal);
    command.setArgument(QStringLiteral("signal_target"), signalTarget);
    command.setArgument(QStringLiteral("all threads"), yesNoArgument(false));
    sendToSet(command, ranks);
}

void VMaster::sendToTarget(const QString &text)
{
    Command command = request(QStringLiteral("send_to_target"), nullptr, false, zozazTarget);
    command.setArgument(QStringLiteral("target input"), text);
    sendTo(command, ToRankOrPath);
}

void VMaster::delBreakpoint(int id)
{
    Command command = request(QStringLiteral("delete breakpoint"), nullptr, false);
    command.setArgument(QStringLiteral("breakpoint"), id);
    sendTo(command, ToRank);
}

void VMaster::delBreakpoint(const QString &file, int line)
{
    Command command = request(QStringLiteral("delete breakpoint"), nullptr, false);
    command.setArgument(QStringLiteral("file"), file);
    command.setArgument(QStringLiteral("line"), line);
    sendTo(command, ToRank);
}

void VMaster::setCondition(int breakpointId, const QString &file, int line, const QString &condition)
{
    Command command = request(QStringLiteral("set condition"), nullptr, true);
    command.setArgument(QStringLiteral("breakpoint"), breakpointId);
    if (!file.isEmpty())
        command.setArgument(QStringLiteral("file"), file);
    if (line >= 0)
        command.setArgument(QStringLiteral("line"), line);
    command.setArgument(QStringLiteral("condition"), onOneLine(condition));
    sendTo(command, ToRank);
}

void VMaster::setLanguage(int language)
{
    Command command = request(QStringLiteral("set language"), nullptr, false);
    if (language != 0)
        command.setArgument(QStringLiteral("language"), languageName(language));
    sendTo(command, ToRank);
}

// ------------------------------------------------------ data and expressions

void VMaster::getVariables(Action *action)
{
    Command command = request(QStringLiteral("get variables"), action, true);
    sendTo(command, ToRank);
}

void VMaster::setVariable(const QString &variable, const QString &value, Action *action)
{
    Command command = request(QStringLiteral("set variable"), action, true);
    command.setArgument(QStringLiteral("variable"), variable);
    command.setArgument(QStringLiteral("value"), onOneLine(value));
    sendTo(command, ToRank);
}

void VMaster::getType(const QString &variable, Action *action)
{
    Command command = request(QStringLiteral("get type"), action, true);
    command.setArgument(QStringLiteral("var"), variable);
    sendTo(command, ToRank);
}

void VMaster::getType(const QString &variable, bool resolveTypedefs, Action *action)
{
    Command command = request(QStringLiteral("get type"), action, true);
    command.setArgument(QStringLiteral("var"), variable);
    command.setArgument(QStringLiteral("resolve typedefs"), yesNoArgument(resolveTypedefs));
    sendTo(command, ToRank);
}

void VMaster::getArrayDefinition(const QString &variable, Action *action)
{
    Command command = request(QStringLiteral("get array definition"), action, true);
    command.setArgument(QStringLiteral("var"), variable);
    sendTo(command, ToRank);
}

void VMaster::getExpression(const QString &expression, bool disableFunctions, Action *action)
{
    Command command = request(QStringLiteral("evaluate expression"), action, true);
    command.setLineArgument(QStringLiteral("expression"), expression);
    if (disableFunctions)
        command.setArgument(QStringLiteral("disable functions"), QStringLiteral("yes"));
    sendTo(command, ToRank);
}

void VMaster::getRawExpression(const QString &expression, Action *action)
{
    Command command = request(QStringLiteral("evaluate expression"), action, true);
    command.setLineArgument(QStringLiteral("expression"), expression);
    command.setArgument(QStringLiteral("raw"), QStringLiteral("yes"));
    sendTo(command, ToRank);
}

void VMaster::getExpressionWithType(const QString &expression, Action *action)
{
    Command command = request(QStringLiteral("evaluate expression"), action, true);
    command.setLineArgument(QStringLiteral("expression"), expression);
    command.setArgument(QStringLiteral("types"), QStringLiteral("yes"));
    sendTo(command, ToRank);
}

void VMaster::getExpressionWithLimits(const QString &expression, int limit, Action *action)
{
    Command command = request(QStringLiteral("evaluate expression"), action, true);
    command.setLineArgument(QStringLiteral("expression"), expression);
    if (limit >= 0)
        command.setArgument(QStringLiteral("limit"), limit);
    sendTo(command, ToRank);
}

void VMaster::getExpressionList(const QStringList &expressions, Action *action)
{
    Command command = request(QStringLiteral("evaluate expression list"), action, true);
    command.setLineArgument(QStringLiteral("expressions"), expressions);
    sendTo(command, ToRank);
}

void VMaster::getExpressionListSilent(const QStringList &expressions, Action *action)
{
    Command command = request(QStringLiteral("evaluate expression list"), action, true);
    command.setLineArgument(QStringLiteral("expressions"), expressions);
    command.setArgument(QStringLiteral("silent"), true);
    command.setArgument(QStringLiteral("lazy"), QStringLiteral("yes"));
    sendTo(command, ToRank);
}

void VMaster::getExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                        Action *action)
{
    Command command = request(QStringLiteral("evaluate expression list"), action, true);
    command.setLineArgument(QStringLiteral("expressions"), expressions);
    command.setArgument(QStringLiteral("tags"), QVariant::fromValue(tags));
    if (limit >= 0)
        command.setArgument(QStringLiteral("limit"), limit);
    sendTo(command, ToRank);
}

void VMaster::getOfflineExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                               Action *action)
{
    Command command = request(QStringLiteral("evaluate expression list"), action, true);
    command.setLineArgument(QStringLiteral("expressions"), expressions);
    command.setArgument(QStringLiteral("tags"), QVariant::fromValue(tags));
    if (limit >= 0)
        command.setArgument(QStringLiteral("limit"), limit);
    command.setArgument(QStringLiteral("offline"), QStringLiteral("yes"));
    sendTo(command, ToRank);
}

void VMaster::getBlock(const QString &location, int count, Action *action)
{
    Command command = request(QStringLiteral("get block"), action, true);
    command.setLineArgument(QStringLiteral("expression"), location);
    command.setArgument(QStringLiteral("count"), count);
    sendTo(command, ToRank);
}

void VMaster::getLocationInformation(const QStringList &addresses, Action *action)
{
    Command command = request(QStringLiteral("get locations"), action, true);
    command.setLineArgument(QStringLiteral("addresses"), addresses);
    sendTo(command, ToRank);
}

void VMaster::findFunction(const QString &function, Action *action)
{
    Command command = request(QStringLiteral("findfunction"), action, true);
    command.setArgument(QStringLiteral("function"), function);
    sendTo(command, ToRank);
}

void VMaster::fixupAddress(const QString &address, bool freed)
{
    Command command = request(QStringLiteral("fixup address"), nullptr, false);
    command.setArgument(QStringLiteral("pointer"), address);
    command.setArgument(QStringLiteral("freed"), yesNoArgument(freed));
    sendTo(command, ToRank);
}

void VMaster::getRegisters(Action *action)
{
    Command command = request(QStringLiteral("get registers"), action, true);
    sendTo(command, ToRank);
}

void VMaster::getFiles()
{
    Command command = request(QStringLiteral("get files"), nullptr, true);
    sendTo(command, ToRank);
}

void VMaster::getModules(Action *action)
{
    Command command = request(QStringLiteral("get modules"), action, true);
    sendTo(command, ToRank);
}

void VMaster::getModuleInfo(const QString &module, Action *action)
{
    Command command = request(QStringLiteral("get module info"), action, true);
    command.setArgument(QStringLiteral("module"), module);
    sendTo(command, ToRank);
}

void VMaster::getLineMap(const QString &fileName, Action *action)
{
    Command command = request(QStringLiteral("get line map"), action, true);
    command.setArgument(QStringLiteral("file"), fileName);
    command.setArgument(QStringLiteral("lazy"), QStringLiteral("yes"));
    sendTo(command, ToRank);
}

void VMaster::getMessages(const QStringList &libraryList, Action *action)
{
    Command command = request(QStringLiteral("get messages"), action, true);
    command.setArgument(QStringLiteral("search path"), libraryList);
    command.setArgument(QStringLiteral("rank"), m_rank);
    sendTo(command, ToRank);
}

// ------------------------------------------------------------- comparison

Command VMaster::cpcBase(const QString &expression, const QString &filter, Action *action) const
{
    Command command = request(QStringLiteral("evaluate expression"), action, true);
    command.setLineArgument(QStringLiteral("expression"), expression);
    if (!filter.isEmpty())
        command.setArgument(QStringLiteral("filter"), filter);
    command.setArgument(QStringLiteral("aggregates"), QStringLiteral("no"));
    command.setArgument(QStringLiteral("want_ptr_loc"), QStringLiteral("yes"));
    return command;
}

void VMaster::getExpressionForCPC(const QString &expression, const QString &syncFrame, const QString &filter,
                                  int sigFigs, Action *action)
{
    Command command = cpcBase(expression, filter, action);
    if (!syncFrame.isEmpty())
        command.setArgument(QStringLiteral("syncframe"), syncFrame);
    command.setArgument(QStringLiteral("statistics"), QStringLiteral("yes"));
    if (sigFigs > 0)
        command.setArgument(QStringLiteral("sigfigs"), sigFigs);
    sendTo(command, ToRank);
}

void VMaster::getExpressionForCPC(ProcessRankSet ranks, const QString &expression, const QString &filter,
                                  int sigFigs, bool allRanks, Action *action)
{
    Command command = cpcBase(expression, filter, action);
    command.setArgument(QStringLiteral("statistics"), QStringLiteral("yes"));
    command.setArgument(QStringLiteral("ranks"), QStringLiteral("yes"));
    if (sigFigs > 0)
        command.setArgument(QStringLiteral("sigfigs"), sigFigs);
    if (!allRanks)
        command.setArgument(QStringLiteral("full"), QStringLiteral("no"));
    sendToSet(command, ranks);
}

void VMaster::getExpressionForCPC(ProcessRankSet ranks, const QString &expression, const QString &filter,
                                  const QString &min, const QString &max, int sigFigs, bool allRanks,
                                  Action *action)
{
    Command command = cpcBase(expression, filter, action);
    command.setArgument(QStringLiteral("ranks"), QStringLiteral("yes"));
    if (!min.isNull())
        command.setArgument(QStringLiteral("min"), min);
    if (!max.isNull())
        command.setArgument(QStringLiteral("max"), max);
    if (sigFigs > 0)
        command.setArgument(QStringLiteral("sigfigs"), sigFigs);
    if (!allRanks)
        command.setArgument(QStringLiteral("full"), QStringLiteral("no"));
    sendToSet(command, ranks);
}

namespace {

void addCompareArguments(Command &command, const QStringList &expressions, const QList<int> &tags,
                         const QStringList &baseLineValues)
{
    command.setLineArgument(QStringLiteral("expressions"), expressions);
    command.setArgument(QStringLiteral("tags"), QVariant::fromValue(tags));
    command.setLineArgument(QStringLiteral("baselinevalues"), baseLineValues);
    command.setArgument(QStringLiteral("values"), QStringLiteral("no"));
    command.setArgument(QStringLiteral("statistics"), QStringLiteral("yes"));
    command.setArgument(QStringLiteral("disable functions"), QStringLiteral("yes"));
}

} // namespace

void VMaster::getExpressionListForGroupCompare(ProcessRankSet ranks, const QStringList &expressions,
                                               const QList<int> &tags, const QStringList &baseLineValues,
                                               Action *action)
{
    Command command = request(QStringLiteral("evaluate expression list"), action, true);
    addCompareArguments(command, expressions, tags, baseLineValues);
    sendToSet(command, ranks);
}

void VMaster::getExpressionListForThreadCompare(int rank, const QStringList &expressions, const QList<int> &tags,
                                                const QStringList &baseLineValues, Action *action)
{
    Command command = request(QStringLiteral("evaluate expression list across threads"), action, true);
    addCompareArguments(command, expressions, tags, baseLineValues);
    sendToSet(command, ProcessSet(rank));
}

void VMaster::sampleExpression(ProcessRankSet ranks, const QString &expression, const QString &filter,
                               double probability, Action *action)
{
    Command command = request(QStringLiteral("sample expression"), action, true);
    command.setLineArgument(QStringLiteral("expression"), expression);
    command.setArgument(QStringLiteral("filter"), filter.isNull() ? QLatin1String("") : filter);
    command.setArgument(QStringLiteral("probability"), QString::number(probability, 'g', 6));
    command.setArgument(QStringLiteral("aggregates"), QStringLiteral("no"));
    command.setArgument(QStringLiteral("statistics"), QStringLiteral("yes"));
    sendToSet(command, ranks);
}

void VMaster::fillCPCBuckets(ProcessRankSet ranks, const QString &expression, const QString &filter,
                             const QStringList &buckets, Action *action)
{
    Command command = request(QStringLiteral("fill cpc buckets"), action, true);
    command.setLineArgument(QStringLiteral("expression"), expression);
    if (!filter.isEmpty())
        command.setArgument(QStringLiteral("filter"), filter);
    command.setArgument(QStringLiteral("aggregates"), QStringLiteral("no"));
    command.setArgument(QStringLiteral("counts"), QStringLiteral("yes"));
    command.setArgument(QStringLiteral("buckets"), buckets);
    sendToSet(command, ranks);
}

void VMaster::getPointerDetails(const QString &pointer, Action *action)
{
    Command command = request(QStringLiteral("get pointer details"), action, true);
    command.setArgument(QStringLiteral("pointer"), pointer);
    sendTo(command, ToRank);
}

// --------------------------------------------------- memory debugging

void VMaster::getMemoryStatistics(const MemoryType &type, ProcessRankSet ranks, int limit, Action *action)
{
    Command command = request(QStringLiteral("get memory statistics"), action, true);
    type.addToCommand(&command);
    command.setArgument(QStringLiteral("limit"), QString::number(limit));
    sendToSet(command, ranks);
}

void VMaster::getMemoryUsage(const MemoryType &type, ProcessRankSet ranks, int limit,
                             const QStringList &customAllocators, Action *action, bool leakReport, int locusLimit,
                             int traceLimit)
{
    Command command = request(QStringLiteral("get memory usage"), action, true);
    type.addToCommand(&command);
    command.setArgument(QStringLiteral("limit"), QString::number(limit));
    command.setArgument(QStringLiteral("customAllocators"), customAllocators);
    command.setArgument(QStringLiteral("leakReport"), leakReport);
    if (locusLimit > 0)
        command.setArgument(QStringLiteral("locationLimit"), locusLimit);
    if (traceLimit > 0)
        command.setArgument(QStringLiteral("traceLimit"), traceLimit);
    sendToSet(command, ranks);
}

void VMaster::getPointersForAddress(const MemoryType &type, const QString &key, int limit, int siteLimit,
                                    Action *action)
{
    Command command = request(QStringLiteral("get pointers"), action, true);
    type.addToCommand(&command);
    command.setArgument(QStringLiteral("key"), key);
    command.setArgument(QStringLiteral("limit"), limit);
    command.setArgument(QStringLiteral("siteLimit"), siteLimit);
    sendTo(command, ToRank);
}

// ---------------------------------------------------------------- arrays

namespace {

QList<qlonglong> arraySignedList(const QVector<qint64> &values)
{
    QList<qlonglong> list;
    list.reserve(values.size());
    for (qint64 value : values)
        list.append(qlonglong(value));
    return list;
}

QList<qulonglong> arrayUnsignedList(const QList<quint64> &values)
{
    QList<qulonglong> list;
    list.reserve(values.size());
    for (quint64 value : values)
        list.append(qulonglong(value));
    return list;
}

// What both array requests send about the array itself.
void addArrayArguments(Command &command, const QString &filter, const ArrayExpression &array)
{
    command.setLineArgument(QStringLiteral("expression"), array.expression());
    if (!filter.isEmpty())
        command.setArgument(QStringLiteral("filter"), filter);
    command.setArgument(QStringLiteral("replacees"), array.replacees());
    if (array.distributedDimensionCount() > 0)
        command.setArgument(QStringLiteral("distributed dimension count"), array.distributedDimensionCount());
    command.setArgument(QStringLiteral("zmins"), QVariant::fromValue(arraySignedList(array.zMins())));
    command.setArgument(QStringLiteral("zmaxs"), QVariant::fromValue(arraySignedList(array.zMaxs())));
    if (!array.zMinExpressionsIndependent().isEmpty())
        command.setArgument(QStringLiteral("zminexprsindep"), array.zMinExpressionsIndependent());
    if (!array.zMaxExpressionsIndependent().isEmpty())
        command.setArgument(QStringLiteral("zmaxexprsindep"), array.zMaxExpressionsIndependent());
    if (!array.zMinExpressionDependent().isEmpty())
        command.setArgument(QStringLiteral("zminexprdep"), array.zMinExpressionDependent());
    if (!array.zMaxExpressionDependent().isEmpty())
        command.setArgument(QStringLiteral("zmaxexprdep"), array.zMaxExpressionDependent());
}

void addArrayUnsignedList(Command &command, const char *name, const QList<quint64> &values)
{
    if (!values.isEmpty())
        command.setArgument(QString::fromLatin1(name), QVariant::fromValue(arrayUnsignedList(values)));
}

void addArrayTrueFlag(Command &command, const char *name, bool on)
{
    if (on)
        command.setArgument(QString::fromLatin1(name), true);
}

} // namespace

void VMaster::evaluateArrayExpression(ProcessRankSet ranks, const QString &filter, const ArrayExpression &array,
                                      const QList<quint64> &ymins, const QList<quint64> &ymaxs,
                                      const QList<quint64> &yfrom, const QList<quint64> &yextents, bool progress,
                                      bool sparse, bool singleDimensionBlocks, bool binary, bool convertToDouble,
                                      bool forceRowMajor, bool extend, Action *action)
{
    Command command = request(QStringLiteral("evaluate array expression"), action, true);
    addArrayArguments(command, filter, array);
    if (!array.axes().isEmpty())
        command.setArgument(QStringLiteral("axes"), QVariant::fromValue(array.axes().toList()));
    addArrayUnsignedList(command, "ymins", ymins);
    addArrayUnsignedList(command, "ymaxs", ymaxs);
    addArrayUnsignedList(command, "yorigin", yfrom);
    addArrayUnsignedList(command, "yextents", yextents);
    addArrayTrueFlag(command, "send progress", progress);
    command.setArgument(QStringLiteral("sparse"), sparse);
    addArrayTrueFlag(command, "single dimension blocks", singleDimensionBlocks);
    addArrayTrueFlag(command, "binary", binary);
    addArrayTrueFlag(command, "convert to double", convertToDouble);
    addArrayTrueFlag(command, "force row major", forceRowMajor);
    addArrayTrueFlag(command, "extend", extend);
    command.setArgument(QStringLiteral("z column major"), array.zColumnMajor());
    sendToSet(command, ranks);
}

void VMaster::evaluateArrayExpressionStatistics(ProcessRankSet ranks, const QString &filter,
                                                const ArrayExpression &array, Action *action)
{
    Command command = request(QStringLiteral("evaluate array expression statistics"), action, true);
    addArrayArguments(command, filter, array);
    sendToSet(command, ranks);
}

#include "moc_vmaster.cpp"
