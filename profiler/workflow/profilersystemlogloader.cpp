#include "profiler/workflow/profilersystemlogloader.h"

#include "common/texthelpers.h"
#include "libs/util/pathstring.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/replies/profilerplayresponse.h"
#include "common/heldmessages.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/initsucceededresponse.h"
#include "protocol/replies/responsefactory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QExplicitlySharedDataPointer>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

QString loaderText(const char *text)
{
    return QCoreApplication::translate("ProfilerSystemLogLoader", text);
}

QString nameIs(const char *name)
{
    return QStringLiteral("name=\"%1\"").arg(QLatin1String(name));
}

// What a line is searched for (anywhere in it, case-sensitively).
struct MatchTexts
{
    QString init = nameIs("init");
    QString play = nameIs("orq_play");
    QString playResponse = nameIs("orq_play_response");
    QString histogramBlock = nameIs("orq_histogram_block_response");
    QString initSucceeded = nameIs("init succeeded");
    QString samplerInit = nameIs("orq_sampler_init");
    QString sampleBlock = nameIs("orq_sample_block_response");
    QString metricErrors = nameIs("orq_metric_errors_response");
    QString externalMetrics = nameIs("orq_send_external_metrics_response");
    QString sendSamples = nameIs("orq_send_samples_response");
    QString getFiles = QStringLiteral("command=\"get files\"");
    QString treeServer = QStringLiteral("target=\"treeserver\"");
};

const MatchTexts &matchTexts()
{
    static const MatchTexts texts;
    return texts;
}

// A command of a recorded text: the first child element of the document.
Command commandOf(const QString &text)
{
    QDomDocument document(QStringLiteral("command"));
    document.setContent(text);
    return Command(document.firstChildElement());
}

// One pass over a log: the arguments of parseLogFile and the message being
// collected.
class LogPass
{
public:
    using Pass = ProfilerSystemLogLoader::LogFilePass;

    LogPass(Pass pass, ProfilerPlayResponse *play, InitSucceededResponse *init, QString *targets,
            QString *playCommand, bool *histograms, ProfilerSystem *system, QSet<QString> *sourceFiles)
        : m_pass(pass),
          m_play(play),
          m_init(init),
          m_targets(targets),
          m_playCommand(playCommand),
          m_histograms(histograms),
          m_system(system),
          m_sourceFiles(sourceFiles)
    {
    }

    // The number of session lines met: all of them in the setup pass, at
    // most 2 in the replay pass, which stops at the second.
    int read(QTextStream &stream)
    {
        QString line;
        while (stream.readLineInto(&line)) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1String("<all_communications>"))) {
                ++m_sessions;
                if (m_sessions == 2 && m_pass == ProfilerSystemLogLoader::ReplayPass)
                    break;
                continue;
            }
            if (m_sessions >= 2)
                continue; // only counting the sessions that follow the first
            if (m_sessions == 0 && m_pass == ProfilerSystemLogLoader::SetupPass)
                continue;
            takeLine(line, trimmed);
        }
        return m_sessions;
    }

private:
    void takeLine(const QString &line, const QString &trimmed)
    {
        // The setup pass notes whether the first session recorded
        // histogram blocks, so that the replay waits for them.
        if (m_pass == ProfilerSystemLogLoader::SetupPass && m_histograms
            && line.contains(matchTexts().histogramBlock))
            *m_histograms = true;
        if (!m_endMarker.isEmpty()) {
            m_lines << line;
            if (trimmed.startsWith(m_endMarker))
                complete();
            return;
        }
        if (trimmed.startsWith(QLatin1String("<response"))) {
            if (!opensReply(line))
                return;
            m_isReply = true;
            m_lines = QStringList{line};
            m_endMarker = QStringLiteral("</response>");
            if (trimmed.endsWith(QLatin1String("/>")))
                complete();
            return;
        }
        if (m_pass == ProfilerSystemLogLoader::SetupPass && trimmed.startsWith(QLatin1String("<command"))
            && opensCommand(line)) {
            m_isReply = false;
            m_lines = QStringList{line};
            m_endMarker = QStringLiteral("</command>");
        }
    }

    bool opensReply(const QString &line)
    {
        const MatchTexts &m = matchTexts();
        if (m_pass == ProfilerSystemLogLoader::SetupPass)
            return line.contains(m.playResponse) || line.contains(m.initSucceeded);
        if (line.contains(m.histogramBlock)) {
            if (m_histograms)
                *m_histograms = true;
            return true;
        }
        for (const QString *name : {&m.samplerInit, &m.sampleBlock, &m.metricErrors, &m.externalMetrics,
                                    &m.sendSamples, &m.getFiles}) {
            if (line.contains(*name))
                return true;
        }
        return false;
    }

    static bool opensCommand(const QString &line)
    {
        const MatchTexts &m = matchTexts();
        return line.contains(m.play) || (line.contains(m.init) && line.contains(m.treeServer));
    }

    void complete()
    {
        const QStringList lines = m_lines;
        m_lines.clear();
        m_endMarker.clear();
        const QString text = lines.join(QLatin1Char('\n'));
        if (m_isReply)
            completeReply(lines.first(), text, lines);
        else
            completeCommand(lines.first(), text);
    }

public:
    // A whole message of the pass: its first line and its lines joined by
    // line feeds (`lines`, when given, are those lines; else they are split
    // from the text where needed).
    void completeReply(const QString &first, const QString &text, const QStringList &lines = QStringList())
    {
        QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(text));
        if (!reply) {
            warnUnread(text);
            return;
        }
        takeReply(first, reply.data(), [&] { return lines.isEmpty() ? text.split(QLatin1Char('\n')) : lines; });
    }

    // A reply read elsewhere from its message (null when it gave none);
    // `text` gives the message's text where it is needed.
    void replyRead(const QString &first, Response *reply, const std::function<QString()> &text)
    {
        if (!reply) {
            warnUnread(text());
            return;
        }
        takeReply(first, reply, [&] { return text().split(QLatin1Char('\n')); });
    }

private:
    static void warnUnread(const QString &text)
    {
        qDebug().noquote().nospace()
            << " =====================================================================\n"
            << "Warning: failed to parse response:\n"
            << text << "\n"
            << "=====================================================================\n";
    }

    // A reply read: `lines` gives its text's lines when they are needed.
    void takeReply(const QString &first, Response *reply, const std::function<QStringList()> &lines)
    {
        const MatchTexts &m = matchTexts();
        if (m_pass == ProfilerSystemLogLoader::SetupPass) {
            if (first.contains(m.playResponse)) {
                if (m_play)
                    m_play->merge(nullptr, reply);
            } else if (first.contains(m.initSucceeded) && m_init) {
                if (auto *initReply = dynamic_cast<InitSucceededResponse *>(reply))
                    collectInit(initReply);
            }
            return;
        }
        if (first.contains(m.getFiles)) {
            if (m_sourceFiles)
                m_sourceFiles->unite(ProfilerSystemLogLoader::extractSourceFiles(lines()));
        } else if (m_system) {
            static_cast<ResponseListener *>(m_system)->responseReceived(reply);
        }
    }

private:
    // The reply's own merge leaves the pair list (the process table) out,
    // and refuses replies of another executable than the collected one's:
    // the table's entries are gathered alongside.
    void collectInit(InitSucceededResponse *reply)
    {
        m_init->merge(nullptr, reply);
        const QList<ProcTableEntry> table = reply->procTable();
        for (const ProcTableEntry &entry : table)
            m_init->addProcTableEntry(entry.index(), entry.host(), entry.pid(), entry.executable());
    }

public:
    void completeCommand(const QString &first, const QString &text)
    {
        const MatchTexts &m = matchTexts();
        if (first.contains(m.play)) {
            if (m_playCommand)
                *m_playCommand = text;
            return;
        }
        const QString target = commandOf(text).argument(QStringLiteral("target")).toString();
        if (target.isEmpty() || !m_targets)
            return;
        if (m_targets->isEmpty())
            *m_targets = target;
        else if (!m_targets->split(QStringLiteral(" ; ")).contains(target))
            *m_targets += QStringLiteral(" ; ") + target;
    }

private:
    Pass m_pass;
    ProfilerPlayResponse *m_play;
    InitSucceededResponse *m_init;
    QString *m_targets;
    QString *m_playCommand;
    bool *m_histograms;
    ProfilerSystem *m_system;
    QSet<QString> *m_sourceFiles;
    int m_sessions = 0;
    QStringList m_lines;
    QString m_endMarker;
    bool m_isReply = false;
};

// The log as bytes in one pass: each line is looked at in place, the two
// passes' tests are made side by side on it (each with its own message
// state, as two passes over the file would), the setup messages are read
// as they complete and the replay's replies are noted where they lie, to
// be read, each from its bytes, once the loader is made. Serves files in
// the locale's encoding when it is UTF-8 or Latin-1 and they start with no
// byte-order mark; a line of text is what QTextStream::readLine gives.
class LogScan
{
public:
    using Bytes = std::string_view;

    LogScan(const char *data, qsizetype size, LogPass &setup, bool *recordedHistograms)
        : m_data(data), m_size(size), m_setup(setup), m_recordedHistograms(recordedHistograms)
    {
    }

    // Whether the bytes can be scanned so: the file reads as the locale's
    // encoding, one byte a character for the markers.
    static bool applies(const char *data, qsizetype size)
    {
        if (size <= 0)
            return false;
        const uchar first = uchar(data[0]);
        if (first == 0xef || first == 0xfe || first == 0xff || first == 0x00)
            return false;
        const QTextCodec *codec = QTextCodec::codecForLocale();
        return codec && (codec->mibEnum() == 106 || codec->mibEnum() == 4);
    }

    // The number of session lines in the file.
    int run()
    {
        const char *p = m_data;
        const char *end = m_data + m_size;
        int sessions = 0;
        while (p < end) {
            const char *feed = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
            const char *lineEnd = feed ? feed : end;
            const char *next = feed ? feed + 1 : end;
            if (feed && lineEnd > p && lineEnd[-1] == '\r')
                --lineEnd;
            const Bytes line(p, std::size_t(lineEnd - p));
            p = next;
            QByteArray decodedTrim;
            const Bytes trimmed = trim(line, decodedTrim);
            if (startsWith(trimmed, "<all_communications>")) {
                ++sessions;
                continue;
            }
            if (sessions >= 2)
                continue;
            replayLine(line, trimmed);
            if (sessions == 1)
                setupLine(line, trimmed);
        }
        return sessions;
    }

    // Hands the noted replies, in file order, to the replay pass. The
    // sample and histogram blocks, which hold nearly all of a log's bytes
    // and whose reading depends on nothing that an earlier reply changes,
    // are read ahead on the global thread pool; each reply is taken in
    // file order all the same, after the messages its reading gave.
    void replay(LogPass &pass) const
    {
        const bool utf8 = QTextCodec::codecForLocale()->mibEnum() == 106;
        ReadAhead ahead(m_replies, utf8);
        for (std::size_t i = 0; i < m_replies.size(); ++i) {
            ahead.startFrom(i);
            const Span &span = m_replies[i];
            const QExplicitlySharedDataPointer<Response> reply =
                ahead.isStarted(i) ? ahead.take(i) : QExplicitlySharedDataPointer<Response>(readReply(span, utf8));
            pass.replyRead(decode(span.first), reply.data(), [&span] { return messageText(span.start, span.end); });
        }
    }

    // Whether a noted reply was a histogram block.
    bool replayedHistograms() const { return m_replayHistograms; }

private:
    struct Message
    {
        bool open = false;
        bool isReply = false;
        const char *start = nullptr;
        Bytes first;
        Bytes endMarker;
    };
    struct Span
    {
        const char *start;
        const char *end;
        Bytes first;
    };

    static Response *readReply(const Span &span, bool utf8)
    {
        if (utf8)
            return ResponseFactory::createResponseFromUtf8(messageBytes(span.start, span.end));
        return ResponseFactory::createResponse(messageText(span.start, span.end));
    }

    // A reply read on another thread: what it became, the messages its
    // reading gave and what it threw.
    struct ReadReply
    {
        QExplicitlySharedDataPointer<Response> reply;
        HeldMessages messages;
        std::exception_ptr failure;
    };

    // The replies read ahead, at most a few per thread of the pool at a
    // time so that the trees waiting to be taken stay few. Every reading
    // started has ended when this is gone (they read the mapped file).
    class ReadAhead
    {
    public:
        ReadAhead(const std::vector<Span> &replies, bool utf8) : m_replies(replies), m_utf8(utf8)
        {
            // Two readings a thread of the pool (sized at start-up to the
            // cores the process may run on): with one, a core waits while
            // this thread takes a reply. With one thread nothing is read
            // ahead.
            const int threads = QThreadPool::globalInstance()->maxThreadCount();
            if (threads >= 2)
                m_window = std::size_t(threads) * 2;
            m_readings.resize(m_replies.size());
            m_started.resize(m_replies.size());
        }
        ~ReadAhead()
        {
            for (QFuture<ReadReply> &reading : m_readings)
                reading.waitForFinished();
        }
        ReadAhead(const ReadAhead &) = delete;
        ReadAhead &operator=(const ReadAhead &) = delete;

        // Starts the readings from reply `next` on that the window holds
        // (none when nothing is read ahead).
        void startFrom(std::size_t next)
        {
            const std::size_t end = m_window == 0 ? 0 : std::min(m_replies.size(), next + m_window);
            for (; m_next < end; ++m_next) {
                if (!readsAhead(m_replies[m_next]))
                    continue;
                if (!m_holding)
                    m_holding.emplace();
                const Span span = m_replies[m_next];
                const bool utf8 = m_utf8;
                m_readings[m_next] = QtConcurrent::run(QThreadPool::globalInstance(), [span, utf8] {
                    ReadReply read;
                    const HeldMessages::Hold hold(&read.messages);
                    // The frames' names are looked up without the lock of
                    // the session's intern cache, which all threads share.
                    const InternStringCache::ThreadFront front;
                    try {
                        read.reply = readReply(span, utf8);
                    } catch (...) {
                        read.failure = std::current_exception();
                    }
                    return read;
                });
                m_started[m_next] = true;
            }
        }

        bool isStarted(std::size_t i) const { return m_started[i]; }

        // Reply i as its reading left it, once the messages of that reading
        // are told; what the reading threw is thrown here.
        QExplicitlySharedDataPointer<Response> take(std::size_t i)
        {
            ReadReply read = m_readings[i].result();
            m_readings[i] = QFuture<ReadReply>();
            read.messages.tell();
            if (read.failure)
                std::rethrow_exception(read.failure);
            return read.reply;
        }

    private:
        static bool readsAhead(const Span &span)
        {
            const ByteTexts &t = byteTexts();
            return contains(span.first, t.sampleBlock) || contains(span.first, t.histogramBlock);
        }

        const std::vector<Span> &m_replies;
        bool m_utf8 = true;
        std::size_t m_window = 0;
        std::size_t m_next = 0;
        std::vector<QFuture<ReadReply>> m_readings;
        std::vector<bool> m_started;
        // Installed while anything is read ahead.
        std::optional<HeldMessages::Holding> m_holding;
    };

    struct ByteTexts
    {
        QByteArray init = matchTexts().init.toUtf8();
        QByteArray play = matchTexts().play.toUtf8();
        QByteArray playResponse = matchTexts().playResponse.toUtf8();
        QByteArray histogramBlock = matchTexts().histogramBlock.toUtf8();
        QByteArray initSucceeded = matchTexts().initSucceeded.toUtf8();
        QByteArray treeServer = matchTexts().treeServer.toUtf8();
        QByteArray sampleBlock = matchTexts().sampleBlock.toUtf8();
        QList<QByteArray> replayed = {matchTexts().samplerInit.toUtf8(),      matchTexts().sampleBlock.toUtf8(),
                                      matchTexts().metricErrors.toUtf8(),     matchTexts().externalMetrics.toUtf8(),
                                      matchTexts().sendSamples.toUtf8(),      matchTexts().getFiles.toUtf8()};
    };
    static const ByteTexts &byteTexts()
    {
        static const ByteTexts texts;
        return texts;
    }

    static bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool startsWith(Bytes bytes, Bytes prefix) { return bytes.substr(0, prefix.size()) == prefix; }
    static bool endsWith(Bytes bytes, Bytes suffix)
    {
        return bytes.size() >= suffix.size() && bytes.substr(bytes.size() - suffix.size()) == suffix;
    }
    static bool contains(Bytes bytes, const QByteArray &needle)
    {
        return bytes.find(Bytes(needle.constData(), std::size_t(needle.size()))) != Bytes::npos;
    }

    // The line as QString::trimmed leaves it: ASCII spaces off both ends;
    // a line with another character at an end is trimmed as text.
    static Bytes trim(Bytes line, QByteArray &decoded)
    {
        std::size_t from = 0;
        std::size_t to = line.size();
        while (from < to && isAsciiSpace(line[from]))
            ++from;
        while (to > from && isAsciiSpace(line[to - 1]))
            --to;
        if (from < to && (uchar(line[from]) >= 0x80 || uchar(line[to - 1]) >= 0x80)) {
            decoded = decode(line).trimmed().toUtf8();
            return Bytes(decoded.constData(), std::size_t(decoded.size()));
        }
        return line.substr(from, to - from);
    }

    static QString decode(Bytes bytes)
    {
        const QTextCodec *codec = QTextCodec::codecForLocale();
        if (codec->mibEnum() == 106)
            return QString::fromUtf8(bytes.data(), int(bytes.size()));
        return codec->toUnicode(bytes.data(), int(bytes.size()));
    }

    // A message's lines joined by line feeds: its bytes as they stand (the
    // mapped file's, not copied), but for carriage returns before line
    // feeds, which end lines.
    static QByteArray messageBytes(const char *start, const char *end)
    {
        const Bytes bytes(start, std::size_t(end - start));
        if (bytes.find('\r') == Bytes::npos)
            return QByteArray::fromRawData(start, int(bytes.size()));
        QByteArray joined(bytes.data(), int(bytes.size()));
        joined.replace("\r\n", "\n");
        return joined;
    }

    static QString messageText(const char *start, const char *end)
    {
        const QByteArray bytes = messageBytes(start, end);
        return decode(Bytes(bytes.constData(), std::size_t(bytes.size())));
    }

    void setupLine(Bytes line, Bytes trimmed)
    {
        const ByteTexts &t = byteTexts();
        // Whether the first session recorded histogram blocks, so that the
        // replay waits for them.
        if (m_recordedHistograms && contains(line, t.histogramBlock))
            *m_recordedHistograms = true;
        Message &m = m_setupMessage;
        if (m.open) {
            if (startsWith(trimmed, m.endMarker))
                finishSetup(line);
            return;
        }
        if (startsWith(trimmed, "<response")) {
            if (!contains(line, t.playResponse) && !contains(line, t.initSucceeded))
                return;
            open(m, line, true, "</response>");
            if (endsWith(trimmed, "/>"))
                finishSetup(line);
            return;
        }
        if (startsWith(trimmed, "<command")
            && (contains(line, t.play) || (contains(line, t.init) && contains(line, t.treeServer))))
            open(m, line, false, "</command>");
    }

    void replayLine(Bytes line, Bytes trimmed)
    {
        Message &m = m_replayMessage;
        if (m.open) {
            if (startsWith(trimmed, m.endMarker))
                noteReply(line);
            return;
        }
        if (!startsWith(trimmed, "<response") || !opensReplayed(line))
            return;
        open(m, line, true, "</response>");
        if (endsWith(trimmed, "/>"))
            noteReply(line);
    }

    bool opensReplayed(Bytes line)
    {
        const ByteTexts &t = byteTexts();
        if (contains(line, t.histogramBlock)) {
            m_replayHistograms = true;
            return true;
        }
        for (const QByteArray &name : t.replayed) {
            if (contains(line, name))
                return true;
        }
        return false;
    }

    static void open(Message &m, Bytes line, bool isReply, const char *endMarker)
    {
        m.open = true;
        m.isReply = isReply;
        m.start = line.data();
        m.first = line;
        m.endMarker = endMarker;
    }

    void finishSetup(Bytes last)
    {
        Message &m = m_setupMessage;
        m.open = false;
        const QString first = decode(m.first);
        const QString text = messageText(m.start, last.data() + last.size());
        if (m.isReply)
            m_setup.completeReply(first, text);
        else
            m_setup.completeCommand(first, text);
    }

    void noteReply(Bytes last)
    {
        Message &m = m_replayMessage;
        m.open = false;
        m_replies.push_back(Span{m.start, last.data() + last.size(), m.first});
    }

    const char *m_data;
    qsizetype m_size;
    LogPass &m_setup;
    bool *m_recordedHistograms;
    bool m_replayHistograms = false;
    Message m_setupMessage;
    Message m_replayMessage;
    std::vector<Span> m_replies;
};

// The session's settings as the recorded orq_play gives them.
struct RecordedSettings
{
    unsigned flags = ProfilerSystem::MpiUsed;
    int processes = 0;
    int samplerType = 0;
    int wrapperType = 0;
    unsigned startOffset = 0;
    unsigned stopOffset = 0;
    bool gpu = false;
    bool pcSampling = false;
    bool memcpyAnalysis = false;
    bool torsamp = false;
    QString torsampFilter;
    MetricDefinitions metricDefinitions;
};

bool isYes(const Command &command, const char *name)
{
    return command.argument(QLatin1String(name)).toString() == QLatin1String("yes");
}

// The current sampler type text (as the session sends it), else the older
// pair of flags; -1 when neither is there.
int samplerTypeOf(const Command &command)
{
    const QString type = command.argument(QStringLiteral("samplerType")).toString();
    for (int kind : {ProfilerSystem::SharedSampler, ProfilerSystem::StaticSampler}) {
        if (type == ProfilerSystem::samplerTypeText(kind))
            return kind;
    }
    if (!command.hasArgument(QStringLiteral("staticSampler")) || !command.hasArgument(QStringLiteral("dynamicSampler")))
        return -1;
    return isYes(command, "staticSampler") && !isYes(command, "dynamicSampler") ? ProfilerSystem::StaticSampler
                                                                                 : ProfilerSystem::SharedSampler;
}

int wrapperTypeOf(const Command &command)
{
    const QString type = command.argument(QStringLiteral("wrapperType")).toString();
    using S = ProfilerSystem;
    for (int kind : {S::PrecompiledWrapper, S::SharedWrapper, S::StaticWrapper}) {
        if (type == ProfilerSystem::wrapperTypeText(kind))
            return kind;
    }
    if (!command.hasArgument(QStringLiteral("staticWrapper")) || !command.hasArgument(QStringLiteral("dynamicWrapper")))
        return -1;
    return isYes(command, "staticWrapper") && !isYes(command, "dynamicWrapper") ? ProfilerSystem::StaticWrapper
                                                                                 : ProfilerSystem::SharedWrapper;
}

bool readSettings(const Command &command, RecordedSettings *settings, QString *error)
{
    settings->flags = isYes(command, "staticLinked") ? (ProfilerSystem::StaticLinked | ProfilerSystem::MpiUsed)
                                                     : unsigned(ProfilerSystem::MpiUsed);
    settings->processes = command.processes().size();
    settings->samplerType = samplerTypeOf(command);
    if (settings->samplerType < 0) {
        *error = loaderText("samplerType missing or invalid, ensure you are using a version of Orq compatible with "
                            "version in the log file");
        return false;
    }
    settings->wrapperType = wrapperTypeOf(command);
    if (settings->wrapperType < 0) {
        *error = loaderText("wrapperType missing or invalid, ensure you are using a version of Orq compatible with "
                            "version in the log file");
        return false;
    }
    settings->startOffset = command.argument(QStringLiteral("startOffset")).toString().toUInt(nullptr, 10);
    settings->stopOffset = command.argument(QStringLiteral("stopOffset")).toString().toUInt(nullptr, 10);
    settings->gpu = isYes(command, "cudaEnabled");
    settings->pcSampling = isYes(command, "enableCudaPcSampling");
    settings->memcpyAnalysis = isYes(command, "enableCudaMemcpyAnalysis");
    settings->torsamp = isYes(command, "enableTorsamp");
    settings->torsampFilter = command.argument(QStringLiteral("torsampFilter")).toString();
    settings->metricDefinitions =
        MetricDefinitions::fromVariantMap(command.argument(QStringLiteral("metricDefinitions")).toMap());
    return true;
}

} // namespace

ProfilerSystemLogLoader::ProfilerSystemLogLoader(const QString &target, int numProcesses, int numNodes,
                                                 unsigned flags, int samplerType, int wrapperType,
                                                 const MetricDefinitions &metricDefinitions, int startOffset,
                                                 int stopOffset, bool gpuProfiling, bool cudaPcSampling,
                                                 bool cudaMemcpyAnalysis, bool torsampEnabled,
                                                 const QString &torsampFilter, const QString &hostName)
    : ProfilerSystem(target, numProcesses, numNodes, flags, samplerType, wrapperType, metricDefinitions, startOffset,
                     stopOffset, cudaPcSampling, cudaMemcpyAnalysis, torsampEnabled, torsampFilter, ProcessSet(),
                     hostName)
{
    mGpuProfiling = gpuProfiling;
}

ProfilerSystemLogLoader::~ProfilerSystemLogLoader() = default;

void ProfilerSystemLogLoader::handleException(Exception *exception)
{
    if (!exception)
        return;
    qDebug().noquote() << exception->toString();
}

bool ProfilerSystemLogLoader::parseLogFile(const QString &path, LogFilePass pass, int *sessions,
                                           ProfilerPlayResponse *play, InitSucceededResponse *init, QString *targets,
                                           QString *playCommand, bool *histograms, ProfilerSystem *system,
                                           QSet<QString> *sourceFiles)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("%s", qPrintable(QLatin1String(Q_FUNC_INFO) + QStringLiteral(" Unable to open log file: ") + path));
        return false;
    }
    QTextStream stream(&file);
    LogPass reader(pass, play, init, targets, playCommand, histograms, system, sourceFiles);
    const int count = reader.read(stream);
    if (sessions)
        *sessions = count;
    return true;
}

QSet<QString> ProfilerSystemLogLoader::extractSourceFiles(const QStringList &lines)
{
    const bool items = lines.size() >= 3 && lines.at(1).contains(QLatin1String("type=\"QStringList\""));
    // Not greedy, and every match of a line: a line may hold several names.
    static const QRegularExpression sourceFile(QStringLiteral("<source_file>(.*?)</source_file>"));
    static const QRegularExpression item(QStringLiteral("<item>(.*?)</item>"));
    const QRegularExpression &pattern = items ? item : sourceFile;
    QSet<QString> files;
    for (const QString &line : lines) {
        QRegularExpressionMatchIterator it = pattern.globalMatch(line);
        while (it.hasNext())
            files.insert(htmlToPlainText(it.next().captured(1)));
    }
    return files;
}

ProfilerData *ProfilerSystemLogLoader::loadLogFile(const QString &path, int *sessions, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    error->clear();

    QExplicitlySharedDataPointer<ProfilerPlayResponse> play(new ProfilerPlayResponse);
    InitSucceededResponse init;
    QString targets;
    QString playText;
    int count = 0;
    bool recordedHistograms = false;
    // One pass over the file's bytes where they can be read so, else the
    // two passes of text lines.
    QFile file(path);
    const uchar *mapped = file.open(QIODevice::ReadOnly) && file.size() > 0 ? file.map(0, file.size()) : nullptr;
    const char *bytes = reinterpret_cast<const char *>(mapped);
    std::unique_ptr<LogScan> scan;
    LogPass setup(SetupPass, play.data(), &init, &targets, &playText, &recordedHistograms, nullptr, nullptr);
    if (mapped && LogScan::applies(bytes, file.size())) {
        scan = std::make_unique<LogScan>(bytes, file.size(), setup, &recordedHistograms);
        count = scan->run();
    } else {
        parseLogFile(path, SetupPass, &count, play.data(), &init, &targets, &playText, &recordedHistograms, nullptr,
                     nullptr);
    }
    if (sessions)
        *sessions = count;

    const Command command = commandOf(playText);
    if (command.name() != QLatin1String("orq_play")) {
        *error = loaderText("File corrupt or not a log file - did not read expected <tt>%1</tt> element.")
                     .arg(QStringLiteral("orq_play"));
        return nullptr;
    }
    RecordedSettings settings;
    if (!readSettings(command, &settings, error))
        return nullptr;

    ProfilerSystemLogLoader loader(targets.isEmpty() ? QStringLiteral("log2orq-target") : targets,
                                   settings.processes, init.procTableCount(), settings.flags, settings.samplerType,
                                   settings.wrapperType, settings.metricDefinitions, int(settings.startOffset),
                                   int(settings.stopOffset), settings.gpu, settings.pcSampling,
                                   settings.memcpyAnalysis, settings.torsamp, settings.torsampFilter,
                                   QStringLiteral("log2orq"));
    connect(&loader, &ProfilerSystem::reportException, &loader, &ProfilerSystemLogLoader::handleException);
    // Histograms the log recorded go into the profile with their samples.
    loader.setCollectHistograms(recordedHistograms);
    loader.processCompletePlayResponse(nullptr, play.data());

    bool histograms = false;
    QSet<QString> sourceFiles;
    if (scan) {
        LogPass replay(ReplayPass, nullptr, nullptr, nullptr, nullptr, &histograms, &loader, &sourceFiles);
        scan->replay(replay);
        histograms = scan->replayedHistograms();
    } else {
        parseLogFile(path, ReplayPass, nullptr, nullptr, nullptr, nullptr, nullptr, &histograms, &loader,
                     &sourceFiles);
    }

    // A session recorded in part leaves samples waiting for the end of the
    // sample or histogram stage: they go into the profile all the same.
    const bool complete = loader.samplesGathered();
    if (!histograms || loader.pendingSamples() > 0)
        loader.samplesReady();

    std::unique_ptr<ProfilerData> profile(loader.takeData());
    if (!profile || profile->numSampleWindows() == 0) {
        *error = loaderText("The log file records no samples of its first profiling session.");
        return nullptr;
    }
    if (!complete) {
        *error = QCoreApplication::translate("ProfilerSystemLogLoader",
                                             "The log file records the first profiling session only in part: the "
                                             "profile holds the %n sample(s) that were recorded.",
                                             nullptr, profile->numSampleWindows());
        qWarning("%s", qPrintable(*error));
    }
    // Both of the profile's sets: the one the views look files up in, and
    // the one its file keeps.
    profile->setSourceFiles(sourceFiles);
    for (const QString &file : qAsConst(sourceFiles))
        profile->addFile(file);
    return profile.release();
}
