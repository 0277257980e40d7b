#pragma once

// Reading the windows of a profile file on several threads at once.
//
// A SampleCutter stands between the document's text and the profile's XML
// reader. It hands the text on as it stands, except that each "sample"
// element of the root's "allsamples" list is cut out whole: its text goes to
// a thread of the pool, which reads it into a Sample of its own, and an
// empty "sample" element stands in its place. The profile's reader takes the
// windows in the file's order as it meets their elements (`takeNext`).
//
// Only what reads the same way on its own is cut. A document whose type
// declaration has definitions of its own (which may declare entities), or
// that its first bytes or its declaration do not show to be UTF-8 (or
// ASCII), passes through whole; a window of more than `maxCutBytes`, or one
// that the input ends in, is left for the reader to read in place. A window whose text does not read on its
// own as one "sample" element fails (`Failed`): the caller then reads the
// file again in one pass, so that a damaged file fails with that pass's
// message. A window whose reader finds no memory fails too, and says so
// (`outOfMemory`).
//
// The reader sees what one pass gives it wherever that matters: at least
// four bytes in its first read (it tells the encoding from them), stand-ins
// of as many lines as their windows, and the text from the first piece that
// one pass would find badly encoded (QXmlStreamReader decodes what it reads
// a piece at a time, and fails a piece before reading any of it) in the
// pieces one pass reads, no window after it cut.
//
// What the reading of a window tells Qt (qWarning, ...) is held and handed on
// when its window is taken, in the order one pass would tell it, to the
// reader's thread: to what it holds, if it holds its messages. While the
// cutter reads its input (and so lets the application handle its events) the
// reader's thread holds none. The cutter reads ahead at most two windows a
// thread and `maxAheadBytes` of their text, so that memory holds the samples
// and little of the text. Windows are read by up to one thread fewer than
// `threads` on the pool and by the reader's thread: a window it takes that
// no reader has begun it reads itself, and while one is still being read it
// reads the windows after it that none has begun.

#include "common/heldmessages.h"
#include "libs/util/pathstring.h"

#include <QByteArray>
#include <QIODevice>
#include <QTextCodec>

#include <deque>
#include <memory>
#include <optional>

class Sample;

class SampleCutter : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY(SampleCutter)

public:
    // A window of more text than this is read in place.
    static constexpr qint64 maxCutBytes = qint64(16) << 20;
    // The text of the windows cut and not yet taken stays below this
    // (one window at least is always cut).
    static constexpr qint64 maxAheadBytes = qint64(32) << 20;

    // Reads the document from `text` (opened) with at most `threads`
    // threads of the global pool; fewer than two cut nothing. The text of
    // the windows cut ahead stays below `aheadBytes`.
    SampleCutter(QIODevice *text, int threads, qint64 aheadBytes = maxAheadBytes);
    // Waits for the windows being read; those not begun are dropped.
    ~SampleCutter() override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    // Whether any window was cut: if not, the reader saw the text as it
    // stands.
    bool hasCut() const { return m_cuts > 0; }

    enum class Window { InPlace, Read, Failed };
    // The window at the reader's next "sample" element of the list: in
    // place when the element is the window itself; else read, into
    // `sample`, or failed.
    Window takeNext(std::unique_ptr<Sample> *sample);
    // Whether a window taken failed because its reader found no memory.
    bool outOfMemory() const { return m_outOfMemory; }
    // Whether a window taken failed (the reader read less than one pass).
    bool windowFailed() const { return m_windowFailed; }

    // A seam for tests: the next reader of windows to begin on the pool
    // (ReaderThread), or to read a window (Window), finds no memory there.
    enum class Allocation { ReaderThread, Window };
    static void failNextAllocation(Allocation where);
    // Whether that failure is still to come.
    static bool allocationFailurePending(Allocation where);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Job;
    struct Readers;
    // An element the reader meets as a window of the list: the window
    // itself, or the stand-in of a window cut out.
    struct Entry
    {
        std::shared_ptr<Job> job;
    };
    enum class Mode { Prolog, Cutting, Passing };

    // Hands on the next piece of the input (text, one markup token, or a
    // window's stand-in), reading more input when the piece needs it; false
    // once everything is handed on.
    bool produce();
    // One piece from the input held; false when it holds too little to
    // tell.
    bool step();
    // The same within [begin, end).
    bool stepIn(const char *begin, const char *end);
    bool stepProlog(const char *begin, const char *end);
    bool stepMarkup(const char *begin, const char *end);
    bool stepStartTag(const char *begin, const char *end);
    // Markup from `begin` whose end is not held yet: false to wait for more
    // input, or, when it is too long to look into, true with the rest
    // passing through as it stands.
    bool awaitEnd(const char *begin, const char *end);
    bool cutWindow(const char *begin, const char *tagEnd, const char *end, bool empty, bool prefixed);
    void readInput();
    // Looks for the first piece that one pass would find badly encoded in
    // the input just read, [begin, end).
    void checkEncoding(const char *begin, const char *end);
    // Where the piece of one pass's reading that holds input position
    // `position` ends.
    qint64 pieceEnd(qint64 position);
    // The rest of the input passes through as it stands.
    void startPassing();
    void pass(const char *begin, const char *end);
    // Passes markup that ends with `terminator`; false when its end is not
    // held yet.
    bool passUntil(const char *begin, const char *end, const char *terminator, int openingLength);
    void cut(const char *begin, const char *end);
    // Cuts windows ahead while the list lasts and the limits allow.
    void fillAhead();
    bool mayCutAhead() const;
    void startReader();
    // Reads a window taken ahead of its turn on the reader's thread, its
    // messages held until it is taken.
    void readAhead(Job &job);
    static void readJobs(Readers &readers);
    // Reads a window away from its turn, its messages held until it is
    // taken.
    static void readHeld(Job &job);
    static void readWindow(Job &job) noexcept;

    QIODevice *m_text = nullptr;
    QByteArray m_in;
    int m_inPos = 0;
    // The input's position of m_in's first byte.
    qint64 m_inBase = 0;
    bool m_inEnded = false;
    qint64 m_lastRead = 0;
    QByteArray m_out;
    int m_outPos = 0;
    // The output's position of m_out's first byte.
    qint64 m_outBase = 0;
    // The output's position where the last window's stand-in ends.
    qint64 m_standInEnd = 0;

    // The input's reads not yet handed on, as [start, end) positions:
    // one pass hands each on in pieces of the reader's reads.
    std::deque<std::pair<qint64, qint64>> m_reads;
    // The UTF-8 decoding of the input as one pass's reader decodes it,
    // where its pieces are not ASCII, and the input's position of the first
    // piece it finds badly encoded (-1: none yet).
    QTextCodec *m_utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState m_decoding;
    qint64 m_badPiece = -1;
    // Where passing began, in the output, and the input's position less
    // the output's from there on.
    qint64 m_passingOut = -1;
    qint64 m_passingShift = 0;

    Mode m_mode = Mode::Prolog;
    int m_depth = 0;
    // Inside the root's "allsamples" element.
    bool m_inList = false;
    // Where a search left off within the piece at the input's front,
    // counted from the piece's start.
    int m_resumeAt = 0;
    int m_threads = 0;
    qint64 m_aheadLimit = maxAheadBytes;
    qint64 m_cuts = 0;
    bool m_outOfMemory = false;
    bool m_windowFailed = false;

    // The elements the reader will meet as windows of the list, in order
    // (the reader's thread only).
    std::deque<Entry> m_entries;
    int m_cutAhead = 0;
    qint64 m_aheadBytes = 0;
    std::unique_ptr<HeldMessages::Holding> m_holding;
    // The reader's thread's own copy of the names it interns, once it reads
    // windows ahead.
    std::optional<InternStringCache::ThreadFront> m_front;

    // What the readers on the pool share with this, which a reader not yet
    // begun when this goes keeps until it has seen there is nothing to do.
    std::shared_ptr<Readers> m_readers;
};
