#include "profiler/data/profile/samplecutter.h"

#include "libs/util/pathstring.h"
#include "profiler/data/plainwindowreader.h"
#include "profiler/data/sample.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QBuffer>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace {

// What the input is read in.
constexpr int inputPiece = 1 << 16;
// What QXmlStreamReader asks of its device at a time.
constexpr int readerPiece = 8192;
// A declaration or start tag longer than this is not looked into: the rest
// passes through.
constexpr int longestMarkup = 1 << 20;
const QByteArray standIn = QByteArrayLiteral("<sample/>");
// The windows waiting before a reader is called on, unless one of them
// has this much text.
constexpr std::size_t wakeBatch = 4;
constexpr qint64 wakeBytes = 1 << 16;
// How long a reader of windows waits for the next one.
constexpr unsigned long idleMilliseconds = 20;

std::atomic<bool> failReaderThread{false};
std::atomic<bool> failWindow{false};

std::atomic<bool> &allocationFailure(SampleCutter::Allocation where)
{
    return where == SampleCutter::Allocation::ReaderThread ? failReaderThread : failWindow;
}

// Throws as an allocation that finds no memory would, when a test asks.
void allocationPoint(SampleCutter::Allocation where)
{
    std::atomic<bool> &failure = allocationFailure(where);
    if (failure.load(std::memory_order_relaxed) && failure.exchange(false))
        throw std::bad_alloc();
}

bool isAscii(const char *begin, const char *end)
{
    quint64 any = 0;
    const char *p = begin;
    for (; end - p >= 8; p += 8) {
        quint64 word = 0;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; p < end; ++p)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ull) == 0;
}

// How many bytes of [begin, end) are `c`, eight at a time (std::count
// takes five times as long).
qint64 countOf(const char *begin, const char *end, char c)
{
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7Full;
    const quint64 pattern = 0x0101010101010101ull * static_cast<unsigned char>(c);
    qint64 total = 0;
    const char *p = begin;
    while (end - p >= 8) {
        // Eight counts of at most 255 a byte, then summed.
        quint64 counts = 0;
        for (int words = 0; words < 255 && end - p >= 8; ++words, p += 8) {
            quint64 word = 0;
            std::memcpy(&word, p, 8);
            word ^= pattern;
            // The high bit of each byte that was `c`, moved to the low bit.
            counts += ~(((word & low7) + low7) | word | low7) >> 7;
        }
        counts = (counts & 0x00FF00FF00FF00FFull) + ((counts >> 8) & 0x00FF00FF00FF00FFull);
        total += qint64((counts * 0x0001000100010001ull) >> 48);
    }
    for (; p < end; ++p)
        total += *p == c;
    return total;
}

// The lines the reader counts in [begin, end): a line feed, a carriage
// return and a carriage return before a line feed end one each.
int linesIn(const char *begin, const char *end)
{
    int lines = int(countOf(begin, end, '\n'));
    for (const char *p = begin; (p = static_cast<const char *>(std::memchr(p, '\r', std::size_t(end - p))));) {
        ++p;
        if (p == end || *p != '\n')
            ++lines;
        if (p == end)
            break;
    }
    return lines;
}

bool startsWith(const char *begin, const char *end, const char *text)
{
    const std::size_t length = std::strlen(text);
    return std::size_t(end - begin) >= length && std::memcmp(begin, text, length) == 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char *find(const char *begin, const char *end, char c)
{
    return begin < end ? static_cast<const char *>(std::memchr(begin, c, std::size_t(end - begin))) : nullptr;
}

const char *find(const char *begin, const char *end, const char *text)
{
    const std::size_t length = std::strlen(text);
    if (begin >= end || std::size_t(end - begin) < length)
        return nullptr;
    return static_cast<const char *>(memmem(begin, std::size_t(end - begin), text, length));
}

// Just past the '>' of the start tag whose name begins at `begin`, quotes
// respected; null when the tag does not end within [begin, end).
const char *tagEnd(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        if (*p == '>')
            return p + 1;
        if (*p == '"' || *p == '\'') {
            p = find(p + 1, end, *p);
            if (!p)
                return nullptr;
        }
    }
    return nullptr;
}

// Whether the XML declaration [begin, end) names no encoding or UTF-8.
bool declaresUtf8(const char *begin, const char *end)
{
    const char *name = find(begin, end, "encoding");
    if (!name)
        return true;
    const char *p = name + 8;
    while (p < end && (isSpace(*p) || *p == '='))
        ++p;
    if (p == end || (*p != '"' && *p != '\''))
        return false;
    const char *close = find(p + 1, end, *p);
    return close && QByteArray(p + 1, int(close - p - 1)).toLower() == "utf-8";
}

} // namespace

struct SampleCutter::Job
{
    enum class State { Waiting, Reading, Done };

    QByteArray text;
    // The text's size, kept once the text is read and gone.
    qint64 size = 0;
    std::unique_ptr<Sample> sample;
    HeldMessages messages;
    State state = State::Waiting;
    bool outOfMemory = false;
};

struct SampleCutter::Readers
{
    QMutex mutex;
    QWaitCondition workAvailable;
    QWaitCondition jobDone;
    std::deque<std::shared_ptr<Job>> waiting;
    // Readers given to the pool and not ended, those waiting for work, and
    // those reading a window.
    int started = 0;
    int idle = 0;
    int reading = 0;
    bool stop = false;
};

SampleCutter::SampleCutter(QIODevice *text, int threads, qint64 aheadBytes)
    : m_text(text), m_threads(threads), m_aheadLimit(aheadBytes), m_readers(std::make_shared<Readers>())
{
    if (m_threads < 2)
        startPassing();
}

SampleCutter::~SampleCutter()
{
    // A reader the pool has not begun yet (its threads may all be busy
    // with other work) is not waited for: it ends as soon as it begins.
    QMutexLocker lock(&m_readers->mutex);
    m_readers->stop = true;
    m_readers->waiting.clear();
    m_readers->workAvailable.wakeAll();
    while (m_readers->reading > 0)
        m_readers->jobDone.wait(&m_readers->mutex);
}

qint64 SampleCutter::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + (m_out.size() - m_outPos);
}

void SampleCutter::failNextAllocation(Allocation where)
{
    allocationFailure(where) = true;
}

bool SampleCutter::allocationFailurePending(Allocation where)
{
    return allocationFailure(where);
}

qint64 SampleCutter::readData(char *data, qint64 maxSize)
{
    // The output's position this read begins at, and where it must end:
    // once passing, where one pass's read there ends; before, where
    // passing begins.
    const auto limit = [this] {
        const qint64 at = m_outBase + m_outPos;
        if (m_passingOut < 0)
            return std::numeric_limits<qint64>::max();
        if (at < m_passingOut)
            return m_passingOut;
        return pieceEnd(at + m_passingShift) - m_passingShift;
    };
    const auto wantsMore = [this, &limit] {
        const qint64 held = m_out.size() - m_outPos;
        const qint64 at = m_outBase + m_outPos;
        // The reader tells the encoding from its first four bytes.
        return held == 0 || (at == 0 && held < 4) || (m_passingOut >= 0 && at >= m_passingOut && at + held < limit());
    };
    while (wantsMore() && produce()) {
    }
    const qint64 count = std::min({maxSize, qint64(m_out.size() - m_outPos), limit() - (m_outBase + m_outPos)});
    if (count <= 0)
        return m_lastRead < 0 ? -1 : 0;
    std::memcpy(data, m_out.constData() + m_outPos, std::size_t(count));
    m_outPos += int(count);
    if (m_outPos == m_out.size()) {
        m_outBase += m_out.size();
        m_out.resize(0);
        m_outPos = 0;
    }
    return count;
}

// ---- The text

bool SampleCutter::produce()
{
    if (m_inPos < m_in.size() && step())
        return true;
    if (m_inEnded) {
        // What is left is a piece cut short: the reader finds it so.
        pass(m_in.constData() + m_inPos, m_in.constData() + m_in.size());
        return false;
    }
    readInput();
    return true;
}

void SampleCutter::readInput()
{
    if (m_inPos > 0) {
        m_in.remove(0, m_inPos);
        m_inBase += m_inPos;
        m_inPos = 0;
    }
    const int held = m_in.size();
    m_in.resize(held + inputPiece);
    {
        // Reading lets the application handle its events: what they tell
        // is theirs, not the document's.
        const HeldMessages::Hold notHeld(nullptr);
        m_lastRead = m_text->read(m_in.data() + held, inputPiece);
    }
    m_in.resize(held + int(std::max<qint64>(m_lastRead, 0)));
    if (m_lastRead <= 0) {
        m_inEnded = true;
        return;
    }
    // Until passing begins, the reader reads nothing of what the cutter has
    // passed over as one pass would.
    if (m_mode != Mode::Passing) {
        while (!m_reads.empty() && m_reads.front().second <= m_inBase)
            m_reads.pop_front();
    }
    const qint64 start = m_inBase + held;
    m_reads.emplace_back(start, start + m_lastRead);
    checkEncoding(m_in.constData() + held, m_in.constData() + m_in.size());
}

// One pass's reader reads each read of the input in pieces of its own,
// from the read's start; it decodes a piece as it reads it, and meets a
// piece with a byte badly encoded (as far as the pieces before tell) as an
// error before any of the piece's text. Once passing, the reader reads the
// pieces one pass reads anyway.
void SampleCutter::checkEncoding(const char *begin, const char *end)
{
    if (m_mode == Mode::Passing || m_badPiece >= 0)
        return;
    for (const char *piece = begin; piece < end; piece += readerPiece) {
        const char *pieceEnd = piece + std::min<qint64>(readerPiece, end - piece);
        if (m_decoding.remainingChars == 0 && isAscii(piece, pieceEnd))
            continue;
        m_utf8->toUnicode(piece, int(pieceEnd - piece), &m_decoding);
        if (m_decoding.invalidChars > 0) {
            m_badPiece = m_inBase + (piece - m_in.constData());
            return;
        }
    }
}

qint64 SampleCutter::pieceEnd(qint64 position)
{
    while (!m_reads.empty() && m_reads.front().second <= position)
        m_reads.pop_front();
    if (m_reads.empty())
        return position + readerPiece;
    const auto [start, end] = m_reads.front();
    return std::min(start + (std::max<qint64>(position - start, 0) / readerPiece + 1) * readerPiece, end);
}

void SampleCutter::startPassing()
{
    m_mode = Mode::Passing;
    m_passingOut = m_outBase + m_out.size();
    m_passingShift = m_inBase + m_inPos - m_passingOut;
    // Before the reader's first read, with nothing cut, the text it gets is
    // the input as it stands: it reads it from the start as one pass does,
    // rather than a first read cut short where passing begins (below the
    // four bytes it tells the encoding from).
    if (m_outBase == 0 && m_outPos == 0 && m_passingShift == 0)
        m_passingOut = 0;
}

void SampleCutter::pass(const char *begin, const char *end)
{
    if (end <= begin)
        return;
    m_out.append(begin, int(end - begin));
    m_inPos += int(end - begin);
    m_resumeAt = 0;
}

bool SampleCutter::step()
{
    const char *begin = m_in.constData() + m_inPos;
    const char *end = m_in.constData() + m_in.size();
    if (m_badPiece >= 0 && m_mode != Mode::Passing) {
        // Nothing from the badly encoded piece on is looked into: the
        // reader reads it as one pass does. What does not end before it
        // passes as it stands.
        const char *bad = m_in.constData() + (m_badPiece - m_inBase);
        if (begin >= bad) {
            startPassing();
            return true;
        }
        if (bad < end) {
            if (!stepIn(begin, bad))
                pass(begin, bad);
            return true;
        }
    }
    return stepIn(begin, end);
}

bool SampleCutter::stepIn(const char *begin, const char *end)
{
    switch (m_mode) {
    case Mode::Passing:
        pass(begin, end);
        return true;
    case Mode::Prolog:
        return stepProlog(begin, end);
    case Mode::Cutting:
        break;
    }
    if (*begin != '<') {
        const char *next = find(begin, end, '<');
        pass(begin, next ? next : end);
        return true;
    }
    return stepMarkup(begin, end);
}

// Before the first markup: the reader takes the text for UTF-8 unless its
// first four bytes say otherwise (a zero byte in them, as UTF-16 or UTF-32
// without a mark has, or another mark than UTF-8's) or its declaration
// names another encoding; then the text passes whole.
bool SampleCutter::stepProlog(const char *begin, const char *end)
{
    const int mark = startsWith(begin, end, "\xEF\xBB\xBF") ? 3 : 0;
    if (end - begin < mark + 5 && !m_inEnded)
        return false;
    const char *text = begin + mark;
    if (find(begin, std::min(end, begin + 4), '\0') || text == end || (*text != '<' && !isSpace(*text))) {
        startPassing();
        return true;
    }
    if (!startsWith(text, end, "<?xml")) {
        m_mode = Mode::Cutting;
        pass(begin, text);
        return true;
    }
    const char *close = find(text, end, "?>");
    if (!close)
        return awaitEnd(begin, end);
    if (!declaresUtf8(text, close)) {
        startPassing();
        return true;
    }
    m_mode = Mode::Cutting;
    pass(begin, close + 2);
    return true;
}

bool SampleCutter::awaitEnd(const char *begin, const char *end)
{
    if (end - begin <= longestMarkup)
        return false;
    startPassing();
    return true;
}

bool SampleCutter::stepMarkup(const char *begin, const char *end)
{
    // "<![CDATA[" is the longest opening to tell apart.
    if (end - begin < 9 && !m_inEnded)
        return false;
    if (startsWith(begin, end, "<!--"))
        return passUntil(begin, end, "-->", 4);
    if (startsWith(begin, end, "<![CDATA["))
        return passUntil(begin, end, "]]>", 9);
    if (startsWith(begin, end, "<?"))
        return passUntil(begin, end, "?>", 2);
    if (startsWith(begin, end, "<!DOCTYPE")) {
        // One that names its definitions elsewhere (which the reader does
        // not load) leaves the windows' text as it stands; one with
        // definitions of its own may declare entities.
        const char *close = tagEnd(begin + 2, end);
        if (!close)
            return awaitEnd(begin, end);
        if (find(begin, close, '['))
            startPassing();
        pass(begin, close);
        return true;
    }
    if (startsWith(begin, end, "<!")) {
        startPassing();
        return true;
    }
    if (startsWith(begin, end, "</")) {
        const char *close = find(begin, end, '>');
        if (!close)
            return false;
        pass(begin, close + 1);
        if (--m_depth < 2)
            m_inList = false;
        return true;
    }
    return stepStartTag(begin, end);
}

bool SampleCutter::stepStartTag(const char *begin, const char *end)
{
    const char *close = tagEnd(begin + 1, end);
    if (!close)
        return awaitEnd(begin, end);
    const char *name = begin + 1;
    const char *nameEnd = name;
    while (nameEnd < close && !isSpace(*nameEnd) && *nameEnd != '/' && *nameEnd != '>')
        ++nameEnd;
    const QByteArray tag = QByteArray::fromRawData(name, int(nameEnd - name));
    const bool empty = close - begin >= 2 && close[-2] == '/';
    if (m_inList && m_depth == 2 && (tag == "sample" || tag.endsWith(":sample")))
        return cutWindow(begin, close, end, empty, tag != "sample");
    pass(begin, close);
    if (!empty && ++m_depth == 2 && tag == "allsamples")
        m_inList = true;
    return true;
}

bool SampleCutter::passUntil(const char *begin, const char *end, const char *terminator, int openingLength)
{
    const int length = int(std::strlen(terminator));
    const char *from = begin + std::max(openingLength, m_resumeAt);
    const char *close = find(from, end, terminator);
    if (!close) {
        m_resumeAt = std::max(openingLength, int(end - begin) - length + 1);
        return false;
    }
    pass(begin, close + length);
    return true;
}

// A window of the list whose start tag is [begin, close): cut out with its
// end tag when that is held, read in place when it is prefixed or too long,
// when the input ends in it, or when it does not end before a badly encoded
// piece.
bool SampleCutter::cutWindow(const char *begin, const char *close, const char *end, bool empty, bool prefixed)
{
    const auto inPlace = [this, begin, close, empty] {
        pass(begin, close);
        if (!empty)
            ++m_depth;
        m_entries.push_back(Entry{});
        return true;
    };
    // The window's end is not held: `end` stops before the badly encoded
    // piece when there is one. A window that the input ends in never ends:
    // the reader reads it in place, as one pass does, up to where it fails.
    const auto awaitWindowEnd = [this, begin, end, &inPlace] {
        if (end - begin > maxCutBytes || m_badPiece >= 0 || m_inEnded)
            return inPlace();
        return false;
    };
    if (prefixed)
        return inPlace();
    if (empty) {
        cut(begin, close);
        return true;
    }
    const char *from = std::max(close, begin + m_resumeAt);
    for (;;) {
        const char *endTag = find(from, end, "</sample");
        if (!endTag || end - endTag < 9) {
            m_resumeAt = int((endTag ? endTag : std::max(close, end - 8)) - begin);
            return awaitWindowEnd();
        }
        const char after = endTag[8];
        const char *windowEnd = nullptr;
        if (after == '>') {
            windowEnd = endTag + 9;
        } else if (isSpace(after)) {
            const char *endClose = find(endTag + 8, end, '>');
            if (!endClose) {
                m_resumeAt = int(endTag - begin);
                return awaitWindowEnd();
            }
            windowEnd = endClose + 1;
        } else {
            from = endTag + 8;
            continue;
        }
        if (windowEnd - begin > maxCutBytes)
            return inPlace();
        cut(begin, windowEnd);
        return true;
    }
}

void SampleCutter::cut(const char *begin, const char *end)
{
    auto job = std::make_shared<Job>();
    job->text = QByteArray(begin, int(end - begin));
    job->size = job->text.size();
    m_aheadBytes += job->size;
    ++m_cutAhead;
    ++m_cuts;
    m_entries.push_back(Entry{job});
    m_inPos += int(end - begin);
    m_resumeAt = 0;
    // As many lines as the window, for the reader's line numbers.
    const int lines = linesIn(begin, end);
    if (lines == 0) {
        m_out.append(standIn);
    } else {
        m_out.append(standIn.constData(), standIn.size() - 2);
        m_out.append(QByteArray(lines, '\n'));
        m_out.append("/>", 2);
    }
    m_standInEnd = m_outBase + m_out.size();
    if (!m_holding)
        m_holding = std::make_unique<HeldMessages::Holding>();
    QMutexLocker lock(&m_readers->mutex);
    m_readers->waiting.push_back(job);
    // Readers are called on for a few small windows at a time: waking one
    // costs this thread about as much as cutting a small window.
    if (m_readers->waiting.size() < wakeBatch && job->size < wakeBytes)
        return;
    if (m_readers->idle > 0) {
        m_readers->workAvailable.wakeOne();
    } else if (m_readers->started < m_threads - 1) {
        ++m_readers->started;
        lock.unlock();
        startReader();
    }
}

// ---- The windows

bool SampleCutter::mayCutAhead() const
{
    return m_mode == Mode::Cutting && m_inList && m_cutAhead < 2 * m_threads && m_aheadBytes < m_aheadLimit
        && !(m_inEnded && m_inPos == m_in.size());
}

void SampleCutter::fillAhead()
{
    // Text between the windows (white space) waits in the output for the
    // reader; it stays small while the list lasts. The stand-ins do not
    // count: each has as many lines as its window, so that the stand-ins
    // of two windows of many frames would stop the cutting ahead, and the
    // pool's readers would wait while this thread reads a window itself.
    // Their windows' count and text are bounded (mayCutAhead).
    const auto heldAfterStandIns = [this] {
        return m_outBase + m_out.size() - std::max(m_standInEnd, m_outBase + m_outPos);
    };
    while (mayCutAhead() && heldAfterStandIns() < inputPiece)
        produce();
}

SampleCutter::Window SampleCutter::takeNext(std::unique_ptr<Sample> *sample)
{
    // Past all the cutter saw as windows the reader meets the text as it
    // stands only when nothing was cut.
    if (m_entries.empty()) {
        if (m_cuts == 0)
            return Window::InPlace;
        m_windowFailed = true;
        return Window::Failed;
    }
    const std::shared_ptr<Job> job = std::move(m_entries.front().job);
    m_entries.pop_front();
    if (!job)
        return Window::InPlace;
    fillAhead();
    Readers &readers = *m_readers;
    QMutexLocker lock(&readers.mutex);
    if (job->state == Job::State::Waiting) {
        // No reader has begun it: read here, where its messages go out
        // as they come.
        readers.waiting.erase(std::find(readers.waiting.begin(), readers.waiting.end(), job));
        job->state = Job::State::Reading;
        lock.unlock();
        readWindow(*job);
        lock.relock();
        job->state = Job::State::Done;
    }
    // While a reader on the pool reads it, this thread reads the windows
    // after it that no reader has begun, rather than wait.
    while (job->state != Job::State::Done) {
        if (readers.waiting.empty()) {
            readers.jobDone.wait(&readers.mutex);
            continue;
        }
        const std::shared_ptr<Job> later = std::move(readers.waiting.front());
        readers.waiting.pop_front();
        later->state = Job::State::Reading;
        lock.unlock();
        readAhead(*later);
        lock.relock();
        later->state = Job::State::Done;
    }
    lock.unlock();
    --m_cutAhead;
    m_aheadBytes -= job->size;
    if (job->outOfMemory)
        m_outOfMemory = true;
    job->messages.passOn();
    fillAhead();
    *sample = std::move(job->sample);
    if (!*sample)
        m_windowFailed = true;
    return *sample ? Window::Read : Window::Failed;
}

void SampleCutter::startReader()
{
    try {
        QThreadPool::globalInstance()->start([readers = m_readers] { readJobs(*readers); });
    } catch (const std::bad_alloc &) {
        // The windows are read where they are taken.
        QMutexLocker lock(&m_readers->mutex);
        --m_readers->started;
    }
}

void SampleCutter::readAhead(Job &job)
{
    if (!m_front) {
        try {
            m_front.emplace();
        } catch (const std::bad_alloc &) {
        }
    }
    readHeld(job);
}

void SampleCutter::readHeld(Job &job)
{
    const HeldMessages::Hold hold(&job.messages);
    readWindow(job);
}

// Nothing leaves a reader on the pool (Qt would end the program): each
// window it takes reaches its end, read or failed.
void SampleCutter::readJobs(Readers &readers)
{
    // The frames' names are looked up without the lock of the intern
    // cache that all threads share, unless that finds no memory.
    std::optional<InternStringCache::ThreadFront> front;
    try {
        allocationPoint(Allocation::ReaderThread);
        front.emplace();
    } catch (const std::bad_alloc &) {
    }
    QMutexLocker lock(&readers.mutex);
    for (;;) {
        // A reader that waits in vain for a while gives its thread back to
        // the pool; the next window cut starts another.
        if (!readers.stop && readers.waiting.empty()) {
            ++readers.idle;
            readers.workAvailable.wait(&readers.mutex, idleMilliseconds);
            --readers.idle;
        }
        if (readers.stop || readers.waiting.empty())
            break;
        const std::shared_ptr<Job> job = std::move(readers.waiting.front());
        readers.waiting.pop_front();
        job->state = Job::State::Reading;
        ++readers.reading;
        lock.unlock();
        readHeld(*job);
        lock.relock();
        job->state = Job::State::Done;
        --readers.reading;
        readers.jobDone.wakeAll();
    }
    --readers.started;
}

// Reads the window's text, a document of its one "sample" element; the
// sample stays null when that fails in any way.
void SampleCutter::readWindow(Job &job) noexcept
{
    try {
        allocationPoint(Allocation::Window);
        // Most windows need the stream reader for little or none of their
        // text; a window whose rest failed fails as it would have.
        std::unique_ptr<Sample> plain;
        if (readPlainWindow(job.text, &plain) != PlainWindow::NotPlain) {
            job.sample = std::move(plain);
            job.text = QByteArray();
            return;
        }
        // Read in pieces as from a file, so that the reader's own copy of
        // the text stays small.
        QBuffer text(&job.text);
        text.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&text);
        auto sample = std::make_unique<Sample>();
        QString error;
        if (xmlNextChildElement(reader) && reader.name() == QLatin1String("sample") && sample->readXml(reader, &error)
            && reader.readNext() == QXmlStreamReader::EndDocument && !reader.hasError())
            job.sample = std::move(sample);
    } catch (const std::bad_alloc &) {
        job.outOfMemory = true;
    } catch (Exception *exception) {
        delete exception;
    } catch (...) {
    }
    job.text = QByteArray();
}
