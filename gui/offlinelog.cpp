/*
 * Routes logbook events to virtual handlers, many of them empty in the base class, so that a
 * subclass overrides those it writes. log lets the event call back the matching visit, which calls
 * a handler directly or, for stops and data, first consults the two modes. Pending stops and data
 * stay in the base class until flushPending swaps them out and reports them. The file log adds a
 * file and a text stream, which must be opened before writing; the console logs write straight to
 * the standard streams.
 */
#include "gui/offlinelog.h"

#include "common/envswitches.h"
#include "config/morvanetool.h"
#include "gui/logaddtracepoint.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"
#include "gui/offlinesupport.h"
#include "gui/processsettext.h"
#include "libs/util/savefile.h"
#include "protocol/replies/tracepointresponse.h"
#include "protocol/replies/tracepointsresponse.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Floor division, so that times before the start still give a remainder
// of seconds between 0 and 59.
qint64 offlineLogFloorDiv(qint64 a, qint64 b)
{
    // C++ division rounds toward zero: -1500 / 1000 gives -1 with remainder -500, and as the signs
    // differ the quotient is lowered to -2. Exact quotients stay as they are.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

OfflineLog::OfflineLog(QObject *parent, ProjectFilesIndex *projectFilesIndex)
    : QObject(parent), m_projectFilesIndex(projectFilesIndex)
{
}

OfflineLog::~OfflineLog() = default;

void OfflineLog::finish() {}

void OfflineLog::log(const LogbookEvent *event)
{
    if (!event)
        return;
    // Set before the visit, since handlers may ask for elapsed times. After resetStartTime the
    // next event sets it anew.
    if (m_startTime.isNull())
        m_startTime = event->time();
    event->accept(*this);
}

void OfflineLog::visit(const LogLeaks *event)
{
    logLeaks(*event);
}

void OfflineLog::visit(const LogRawOutput *event)
{
    logRawOutput(*event);
}

void OfflineLog::visit(const LogEditTracepoint *event)
{
    logEditTracepoint(*event);
}

void OfflineLog::visit(const LogAddTracepoint *event)
{
    logAddTracepoint(*event);
}

void OfflineLog::visit(const LogTracepoints *event)
{
    logTracepoints(*event);
}

void OfflineLog::visit(const LogOutput *event)
{
    logOutput(*event);
}

void OfflineLog::visit(const LogMessage *event)
{
    // Whatever was merged before a message is written before it.
    flushPending();
    logMessage(*event);
}

// The first stop with a given mergeKey is cloned and later ones are merged into that clone. With
// three such stops, MergeAndReportStops calls logStop three times, each time with the merged
// clone, while MergeStopsUntilFlush calls it once, from flushPending.
void OfflineLog::visit(const LogStop *event)
{
    const LogStop &stop = *event;
    if (m_stopMode == IgnoreStops)
        return;
    const QString key = stop.mergeKey();
    auto found = m_pendingStops.find(key);
    LogStop *merged = nullptr;
    if (found != m_pendingStops.end()) {
        merged = found->second.get();
        // A stop logged again from the pending entries merges into itself.
        if (merged != &stop)
            merged->mergeFrom(stop);
    } else {
        // The caller keeps the event, so a clone must outlive this call. The key list records the
        // order of arrival, which the sorted map would lose.
        std::unique_ptr<LogStop> copy(static_cast<LogStop *>(stop.clone()));
        merged = copy.get();
        m_pendingStops.emplace(key, std::move(copy));
        m_pendingStopKeys.append(key);
    }
    if (m_stopMode == MergeAndReportStops)
        logStop(*merged);
}

void OfflineLog::visit(const LogData *event)
{
    const LogData &data = *event;
    if (m_dataMode == CollectDataUntilFlush)
        m_pendingData[data.kind()].reset(static_cast<LogData *>(data.clone()));
    else if (m_dataMode == DispatchData)
        dispatchData(data);
}

void OfflineLog::dispatchData(const LogData &data)
{
    switch (data.kind()) {
    case LogData::Stacks:
        logStacks(data);
        break;
    case LogData::CurrentStack:
        logCurrentStack(data);
        break;
    case LogData::Locals:
    case LogData::Evaluate:
        logVariables(data);
        break;
    default:
        // Unknown and VariablesForStacks data is never written by itself.
        break;
    }
}

// Stops go out first, in the order their keys first arrived, then the collected data. Since the
// members are emptied before the handlers run, whatever a handler logs is pending for the next
// flush.
void OfflineLog::flushPending()
{
    if (m_stopMode == MergeStopsUntilFlush) {
        // Handlers may log again; work on what was pending at the start.
        const QStringList keys = m_pendingStopKeys;
        std::map<QString, std::unique_ptr<LogStop>> stops;
        stops.swap(m_pendingStops);
        m_pendingStopKeys.clear();
        for (const QString &key : keys) {
            auto found = stops.find(key);
            if (found != stops.end() && found->second)
                logStop(*found->second);
            else
                logStop(LogStop(QString(), ProcessSet()));
        }
    } else {
        // In MergeAndReportStops mode these stops were already reported, so they are just
        // forgotten. A later stop with the same key then starts a new merge.
        m_pendingStops.clear();
        m_pendingStopKeys.clear();
    }
    std::map<int, std::unique_ptr<LogData>> data;
    data.swap(m_pendingData);
    if (m_dataMode == CollectDataUntilFlush && !data.empty()) {
        // This map only lends pointers: the events die with the local map when the function
        // returns, so a logCollectedData override must clone what it wants to keep.
        QMap<int, const LogData *> collected;
        for (const auto &entry : data)
            collected.insert(entry.first, entry.second.get());
        logCollectedData(collected);
    }
}

void OfflineLog::logMessage(const LogMessage &) {}

void OfflineLog::logStop(const LogStop &) {}

void OfflineLog::logCollectedData(const QMap<int, const LogData *> &collected)
{
    // Taken before any dispatch, because a logStacks override may call mergeStackVariables, which
    // reads them. A flush of other data without this kind clears the previous variables.
    m_variablesForStacks = takeVariablesForStacks(collected);
    for (auto it = collected.cbegin(); it != collected.cend(); ++it) {
        if (it.value())
            dispatchData(*it.value());
    }
}

QList<QVariant> OfflineLog::takeVariablesForStacks(const QMap<int, const LogData *> &collected)
{
    const LogData *variables = collected.value(LogData::VariablesForStacks);
    return variables ? variables->value().toList() : QList<QVariant>();
}

void OfflineLog::logOutput(const LogOutput &) {}

void OfflineLog::logStacks(const LogData &) {}

void OfflineLog::logLeaks(const LogLeaks &) {}

void OfflineLog::logVariables(const LogData &) {}

void OfflineLog::logCurrentStack(const LogData &) {}

void OfflineLog::logTracepoints(const LogTracepoints &tracepoints)
{
    // An event read without a reply has no hits.
    const TracepointsResponse *response = tracepoints.response();
    if (!response)
        return;
    for (const TracepointResponse &hit : response->hits())
        logTracepointHit(TracepointResponse(hit));
}

void OfflineLog::logTracepointHit(const TracepointResponse &) {}

void OfflineLog::logAddTracepoint(const LogAddTracepoint &) {}

void OfflineLog::logEditTracepoint(const LogEditTracepoint &) {}

void OfflineLog::logRawOutput(const LogRawOutput &) {}

QVariant OfflineLog::stackRowDetails(const QString &, const QVariantMap &, int) const
{
    return QVariant(QString());
}

QString OfflineLog::elapsedText(const QDateTime &time) const
{
    return elapsedText(qint32(m_startTime.msecsTo(time)), true);
}

QString OfflineLog::elapsedText(const LogbookEvent &event) const
{
    return elapsedText(event.time());
}

QString OfflineLog::elapsedTextShort(const QDateTime &time) const
{
    return elapsedText(qint32(m_startTime.msecsTo(time)), false);
}

// 65250 ms gives s = 65, m = 1 and r = 5, so "1:05.250". For -1500 ms, s = -2, m = -1 and r = 58,
// so "-1:58.500": the minutes carry the sign, and seconds and milliseconds count upward from
// there.
QString OfflineLog::elapsedText(qint32 ms, bool withMilliseconds)
{
    const qint64 s = offlineLogFloorDiv(ms, 1000);
    const qint64 m = offlineLogFloorDiv(s, 60);
    const qint64 r = s - 60 * m;
    QString text = QStringLiteral("%1:%2%3").arg(m).arg(r / 10).arg(r % 10);
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(qint64(ms) - 1000 * s, 3, 10, QLatin1Char('0'));
    return text;
}

QString OfflineLog::ranksText(const ProcessSet &ranks, const QString &fallback)
{
    if (ranks.isEmpty() || ranks.last() < 0)
        return fallback.isEmpty() ? QStringLiteral("n/a") : fallback;
    return processSetToString(ranks, 20, 0, true, nullptr, true);
}

QString OfflineLog::detailsLabel()
{
    return tr("Details");
}

// Rows and variables are matched by index. Element 0 of the variables is the title of the new
// column, just as element 0 of the rows is the header. Without variables or rows the table is
// returned unchanged.
QList<QVariant> OfflineLog::mergeStackVariables(const QList<QVariant> &rows) const
{
    if (m_variablesForStacks.isEmpty() || rows.isEmpty())
        return rows;
    QList<QVariant> merged;
    QVariantList header = rows.first().toList();
    header.append(m_variablesForStacks.first().toString());
    merged.append(QVariant(header));
    for (int i = 1; i < rows.size(); ++i) {
        QVariantList row = rows.at(i).toList();
        // A stored logbook may hold fewer variable entries than rows: a
        // missing entry counts as no variables.
        QVariantMap variables = i < m_variablesForStacks.size() ? m_variablesForStacks.at(i).toMap() : QVariantMap();
        // The key is taken out of the map so that stackRowDetails receives it apart from the
        // variables. With 3 table elements and 2 variable entries, row 2 gets an empty map and the
        // placeholder text.
        const QString key = QStringLiteral("_internal_rank_and_thread_");
        const QString rankAndThread =
            variables.contains(key) ? variables.value(key).toString() : QStringLiteral("<value not found>");
        variables.remove(key);
        row.append(stackRowDetails(rankAndThread, variables, i));
        merged.append(QVariant(row));
    }
    return merged;
}

// Covers just the stops still pending; those from before the last flush are gone. In
// MergeAndReportStops mode the new log call reaches logStop at once, in MergeStopsUntilFlush mode
// the refreshed text waits for the flush.
void OfflineLog::relogStopsOfProcess(int process)
{
    if (m_stopMode == IgnoreStops)
        return;
    // A stop merged into itself leaves the pending entries as they are.
    for (auto &entry : m_pendingStops) {
        LogStop *stop = entry.second.get();
        if (!stop || !stop->ranks().contains(process))
            continue;
        stop->updateText();
        log(stop);
    }
}

// ---------------------------------------------------------------------------

FileOfflineLog::FileOfflineLog(QObject *parent, ProjectFilesIndex *projectFilesIndex)
    : OfflineLog(parent, projectFilesIndex)
{
}

FileOfflineLog::~FileOfflineLog()
{
    m_stream.flush();
    m_file.close();
}

void FileOfflineLog::finish()
{
    m_stream.flush();
    m_file.close();
}

void FileOfflineLog::setFileName(const QString &name)
{
    m_file.setFileName(name);
}

QString FileOfflineLog::fileName() const
{
    return m_file.fileName();
}

int FileOfflineLog::open()
{
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return int(m_file.error());
    m_stream.setDevice(&m_file);
    // Otherwise a Qt 5 text stream writes in the locale's encoding. Set before opened, where a
    // subclass may already write.
    m_stream.setCodec("UTF-8");
    opened();
    return 0;
}

bool FileOfflineLog::openAs(const QString &name)
{
    setFileName(name);
    return open() != 0;
}

QString offlineLogOpenFailure(const QString &fileName, const QString &reason)
{
    // Both values go in with one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QCoreApplication::translate("FileOfflineLog", "Error: Could not open offline log file '%1' for writing: %2.\n")
        .arg(fileName, reason);
}

QString offlineLogFolderProblem(const QString &path)
{
    return reasonFolderTakesNoFile(path);
}

void exitForOfflineLogOpenFailure(const QString &fileName, const QString &reason)
{
    std::fputs(offlineLogOpenFailure(fileName, reason).toLocal8Bit().constData(), stderr);
    // std::_Exit runs no destructors or exit handlers and need not flush C streams, so the line is
    // pushed out first.
    std::fflush(stderr);
    std::_Exit(1);
}

void FileOfflineLog::openOrExit()
{
    if (open() == 0)
        return;
    exitForOfflineLogOpenFailure(fileName(), errorString());
}

void FileOfflineLog::flushFile()
{
    // The stream must go first: it hands its text to QFile, whose own buffer is then handed to the
    // system.
    m_stream.flush();
    m_file.flush();
}

bool FileOfflineLog::removeFile()
{
    return m_file.remove();
}

void FileOfflineLog::opened() {}

// ---------------------------------------------------------------------------

CmdlineOfflineLog::CmdlineOfflineLog(QObject *parent) : OfflineLog(parent), m_stream(stderr, QIODevice::WriteOnly) {}

void CmdlineOfflineLog::finish()
{
    m_stream.flush();
}

// With the prefix "Kyr", the text "a\n" and the details "b" print three lines: "Kyr: a", an empty
// "Kyr: " and "Kyr: b".
void CmdlineOfflineLog::logMessage(const LogMessage &message)
{
    if (!message.isMessageBox())
        return;
    const QString prefix = MorvaneTool::currentShortProductName(QStringLiteral("Kyr"));
    QString line = QStringLiteral("%1: %2").arg(prefix, message.text());
    // A final newline would turn into an extra prefixed line in the replacement below; the closing
    // newline is added after that step for the same reason.
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    const QString details = message.details();
    // Blank details trim to an empty string, which any text contains, so they add nothing.
    if (!details.isEmpty() && !message.text().contains(details.trimmed()))
        line += QStringLiteral("\n\n") + details;
    line.replace(QLatin1Char('\n'), QStringLiteral("\n%1: ").arg(prefix));
    line += QLatin1Char('\n');
    m_stream << line;
    m_stream.flush();
    if (OfflineSupport::isTestMode())
        m_testText += line;
}

OfflineOutputLog::OfflineOutputLog(QObject *parent) : OfflineLog(parent) {}

namespace {

bool offlineOutputSuppressed()
{
    // Read at every event: a test or a wrapper may change it during a run.
    return envIsEnabled(envSwitchName("OFFLINE_NO_STDOUT"));
}

void offlineOutputWrite(FILE *stream, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // The length is passed along, so zero bytes in the output get through. The flush makes each
    // piece appear at once, even when the stream is a pipe.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void OfflineOutputLog::logOutput(const LogOutput &output)
{
    if (offlineOutputSuppressed())
        return;
    offlineOutputWrite(stdout, output.block().text().toLocal8Bit());
}

void OfflineOutputLog::logRawOutput(const LogRawOutput &output)
{
    if (offlineOutputSuppressed())
        return;
    offlineOutputWrite(output.channel() == QLatin1String("output") ? stdout : stderr, output.rawBytes());
}

#include "moc_offlinelog.cpp"
