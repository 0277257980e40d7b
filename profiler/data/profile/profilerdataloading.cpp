// Loading and saving a profile file. A file of this machine is read in
// pieces, a file on the far side of a remote portal arrives whole as its
// packed bytes; either way a gzip-compressed file is inflated as the parse
// reads it, so that memory holds the profile and never the whole document.
// The parse goes through a device that reports how far it has got.

#include "profiler/data/profile/profilerdata.h"

#include "common/heldmessages.h"
#include "common/tasks/progressobject.h"
#include "libs/util/gzipstream.h"
#include "platform/processinfo.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilefilereader.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/samplecutter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

#include <unistd.h>

namespace {

// A read-only device over the document's text (the file itself, or its
// inflater) that tells how far the load has got when the whole percentage
// changes, and lets the application handle pending events then (painting,
// and the user's Cancel). At least 20 ms pass between two reports, but for
// the first, the last (100%) and the first against a new total: the
// progress bar paints as it is told, on the thread that reads, and a report
// each percent of a file read in a few tenths of a second took it about a
// twentieth of that time. It counts the document's bytes handed on against
// the document's size where that is known (a plain file's size, the size a
// packed file states); otherwise, and from the moment the document passes
// the size it was said to have, the file's bytes used so far
// (`filePosition`) against the file's size.
class ProgressDevice : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY(ProgressDevice)

public:
    ProgressDevice(QIODevice *text, qint64 documentSize, std::function<qint64()> filePosition, qint64 fileSize)
        : m_text(text), m_documentSize(documentSize), m_filePosition(std::move(filePosition)), m_fileSize(fileSize)
    {
    }

    bool isSequential() const override { return true; }

    // Reports how far the read got where the last change waited for its
    // turn: the load calls this once the text is read.
    void reportSkipped()
    {
        if (m_skipped.pending)
            report(m_skipped.progress, m_skipped.position, m_skipped.total);
    }

signals:
    void progressChanged(int progress, const QString &progressString);

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_documentSize >= 0 && m_handedOn > m_documentSize)
            m_documentSize = -1;
        const bool inDocument = m_documentSize >= 0;
        const qint64 position = inDocument ? m_handedOn : m_filePosition();
        const qint64 total = inDocument ? m_documentSize : m_fileSize;
        const qint64 result = m_text->read(data, maxSize);
        if (result > 0)
            m_handedOn += result;
        const int progress = total > 0 ? int(position * 100 / total) : 0;
        if (progress == m_lastProgress)
            return result;
        if (progress < 100 && total == m_reportedTotal && m_sinceReport.isValid()
            && m_sinceReport.elapsed() < reportIntervalMs) {
            m_skipped = {true, progress, position, total};
            return result;
        }
        report(progress, position, total);
        return result;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void report(int progress, qint64 position, qint64 total)
    {
        m_lastProgress = progress;
        m_reportedTotal = total;
        m_skipped.pending = false;
        m_sinceReport.start();
        const QString text = QStringLiteral("%1 / %2%3")
                                 .arg(position / 1000)
                                 .arg(total / 1000)
                                 .arg(QCoreApplication::translate("ProgressBuffer", " kB"));
        emit progressChanged(progress, text);
        QCoreApplication::processEvents();
    }

    QIODevice *m_text = nullptr;
    // -1 when not known.
    qint64 m_documentSize = -1;
    std::function<qint64()> m_filePosition;
    qint64 m_fileSize = 0;
    qint64 m_handedOn = 0;
    int m_lastProgress = 0;
    static constexpr qint64 reportIntervalMs = 20;
    QElapsedTimer m_sinceReport;
    qint64 m_reportedTotal = -1;
    struct Skipped
    {
        bool pending = false;
        int progress = 0;
        qint64 position = 0;
        qint64 total = 0;
    } m_skipped;
};

QString loadingText(const char *text)
{
    return QCoreApplication::translate("ProfilerData", text);
}

// The most bytes a profile may unpack to when the caller gives no bound:
// half the machine's memory, at least 64 MiB.
qint64 defaultUncompressedBound()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    return std::max<qint64>(memory / 2, qint64(64) << 20);
}

// Reports one load to an optional progress object, which may be deleted
// while the load lets events run: nothing reaches a deleted one.
class LoadReporter
{
public:
    explicit LoadReporter(ProgressObject *progress) : m_progress(progress) {}

    ProgressObject *progress() const { return m_progress.data(); }

    void running(const QString &fileName)
    {
        if (!m_progress)
            return;
        m_progress->receiveRunning();
        m_progress->receiveProgressUpdated(-1, loadingText("Reading Data"), QString());
        if (m_progress)
            m_progress->receiveConsoleText(loadingText("Loading file %1\n").arg(fileName));
    }
    void status(const QString &text)
    {
        if (m_progress)
            m_progress->receiveProgressUpdated(-1, text, QString());
    }
    void cancelled()
    {
        if (m_progress)
            m_progress->receiveCancelled();
    }
    void finished()
    {
        if (m_progress)
            m_progress->receiveFinished();
    }
    // An abort with the message: the load gives no profile.
    std::unique_ptr<ProfilerData> abort(const QString &reason)
    {
        if (m_progress)
            m_progress->receiveAborted(reason, QString());
        return nullptr;
    }

private:
    QPointer<ProgressObject> m_progress;
};

// Where the file's bytes come from: a file of this machine is read in
// pieces; the far side of a remote portal hands a file over whole.
struct ProfileSource
{
    QFile file;
    QByteArray bytes;
    QBuffer buffer;
    QIODevice *device = nullptr;
};

// Why a file that exists could not be opened, from the error the portal
// gave: the far side's file system speaks through its error text alone.
QString openFailureReason(const QString &fileName, const QString &error, bool local)
{
    if ((local && QFileInfo(fileName).isDir()) || error == QLatin1String("file to open is a directory"))
        return loadingText("is a folder");
    if (error.isEmpty() && local && !QFileInfo(fileName).isReadable())
        return loadingText("permission denied");
    if (error.isEmpty())
        return loadingText("unknown error");
    // The system's texts begin in capitals ("Permission denied").
    return error.left(1).toLower() + error.mid(1);
}

// Opens the file; false with the abort already reported when it cannot be
// read.
bool openProfileSource(const QString &fileName, ProfileSource &source, LoadReporter &reporter, bool hintAtOutputOption)
{
    QString error = loadingText("unknown error");
    int code = 0;
    if (Portal::isRemoteActive()) {
        code = Portal::activePortal()->readBinaryFile(fileName, source.bytes, &error);
        if (code == 0) {
            source.buffer.setBuffer(&source.bytes);
            source.buffer.open(QIODevice::ReadOnly);
            source.device = &source.buffer;
        }
    } else {
        source.file.setFileName(fileName);
        code = Portal::openLocalFileForReading(source.file, &error);
        source.device = &source.file;
    }
    switch (code) {
    case 0:
        return true;
    case 1:
        reporter.abort(hintAtOutputOption
                           ? loadingText("File does not exist: %1.\nDid you mean to use the -o option?").arg(fileName)
                           : loadingText("File does not exist: %1.").arg(fileName));
        return false;
    case 2:
        reporter.abort(loadingText("File could not be opened for reading: %1 (%2)")
                           .arg(fileName, openFailureReason(fileName, error, source.device == &source.file)));
        return false;
    default:
        if (error.isEmpty())
            error = loadingText("unknown error");
        reporter.abort(loadingText("Error reading file (%1): %2").arg(error, fileName));
        return false;
    }
}

// What the first bytes of a file say it holds: nothing, a gzip stream (by
// its magic bytes), or XML text (markup after an optional byte-order mark
// and white space; a UTF-16 or UTF-32 text is left to the XML reader).
enum class ProfileBytes { Empty, Packed, Text, Other };

ProfileBytes profileBytesOf(const QByteArray &head)
{
    if (head.isEmpty())
        return ProfileBytes::Empty;
    if (head.startsWith("\x1f\x8b"))
        return ProfileBytes::Packed;
    if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE"))
        return ProfileBytes::Text;
    int at = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size() && (head.at(at) == '\0' || head.at(at) == ' ' || head.at(at) == '\t'
                                || head.at(at) == '\n' || head.at(at) == '\r'))
        ++at;
    return at == head.size() || head.at(at) == '<' ? ProfileBytes::Text : ProfileBytes::Other;
}

// Starts inflating the file; false when its first piece does not inflate
// (no gzip stream at all, or an empty one).
bool startInflating(GzipInputDevice &inflater)
{
    char first = 0;
    return inflater.open(QIODevice::ReadOnly) && inflater.peek(&first, 1) == 1;
}

// Reads what the parse left of the text, so that the whole compressed
// stream is checked (its end, its checksum, the bound); false when that
// fails or the load is cancelled meanwhile.
bool readRestOfText(QIODevice &text, const std::function<bool()> &isCancelled)
{
    char scratch[65536];
    while (!isCancelled()) {
        if (text.read(scratch, sizeof scratch) <= 0)
            return true;
    }
    return false;
}

// What one read of the file from its start came to.
struct ReadOutcome
{
    std::unique_ptr<ProfilerData> profile;
    QString error;
    bool cancelled = false;
    bool uncompressingFailed = false;
    // The packed stream failed at the file's end, sound up to there.
    bool packedCutShort = false;
    // The file holds nothing, or neither a packed nor a plain profile (its
    // first bytes, or its text once read or inflated, are of another kind).
    bool empty = false;
    bool notAProfile = false;
    // The document ends before its profile does: the file was cut short.
    bool cutShort = false;
    // Windows were read apart from the document.
    bool cut = false;
    // A window read apart failed: the read told less than one pass tells.
    bool windowFailed = false;
    // A window read apart found no memory.
    bool outOfMemory = false;
    // The run summaries the read came to (one a list of windows).
    int summaries = 0;
    // What the read told Qt, when its windows were read apart: told when
    // the read stands, dropped when the file is read again.
    HeldMessages messages;
};

// Parses the document's text into the empty profile, its windows read on
// up to `threads` threads; false when it does not read. The run summaries
// after the first `announced` go to the progress object.
bool parseProfileText(QIODevice &text, ProfilerData &profile, ReadOutcome &outcome, LoadReporter &reporter,
                      const ProfilerData::CancelTest &cancelled, int threads, int announced)
{
    bool ok = false;
    {
        const PlatformProcess::HeapGrowth growth;
        const std::unique_ptr<HeldMessages::Holding> holding =
            threads >= 2 ? std::make_unique<HeldMessages::Holding>() : nullptr;
        const HeldMessages::Hold hold(holding ? &outcome.messages : nullptr);
        SampleCutter cutter(&text, threads);
        cutter.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QXmlStreamReader reader(&cutter);
        if (reporter.progress())
            QObject::connect(&profile, &ProfilerData::metadataLoaded, reporter.progress(),
                             [progress = reporter.progress(), &outcome, announced](const QString &summary) {
                                 if (++outcome.summaries <= announced)
                                     return;
                                 const HeldMessages::Hold notHeld(nullptr);
                                 progress->receiveConsoleText(summary);
                             });
        ok = profile.readDocument(reader, &outcome.error, cancelled, &cutter, &outcome.notAProfile);
        outcome.cutShort = !ok && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        outcome.cut = cutter.hasCut();
        outcome.outOfMemory = cutter.outOfMemory();
        outcome.windowFailed = cutter.windowFailed();
    }
    // The windows' readers leave what they freed in heaps of their own.
    if (outcome.cut)
        PlatformProcess::releaseFreedMemory();
    return ok;
}

// Reads the file from the source's position: inflated as it is parsed when
// packed, its windows read on up to `threads` threads; the run summaries
// after the first `announced` are shown.
ReadOutcome readProfileText(ProfileSource &source, LoadReporter &reporter, qint64 bound,
                            const ProfilerData::CancelTest &cancelled, int threads, int announced)
{
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    ReadOutcome outcome;
    std::unique_ptr<GzipInputDevice> inflater;
    QIODevice *text = source.device;
    const qint64 fileSize = source.device->size();
    qint64 documentSize = fileSize;
    std::function<qint64()> filePosition = [device = source.device] { return device->pos(); };
    const ProfileBytes kind = profileBytesOf(source.device->peek(256));
    if (kind == ProfileBytes::Empty || kind == ProfileBytes::Other) {
        outcome.empty = kind == ProfileBytes::Empty;
        outcome.notAProfile = kind == ProfileBytes::Other;
        return outcome;
    }
    if (kind == ProfileBytes::Packed) {
        reporter.status(loadingText("Decompressing"));
        documentSize = GzipInputDevice::statedContentsSize(source.device);
        inflater = std::make_unique<GzipInputDevice>(source.device, bound);
        if (!startInflating(*inflater)) {
            outcome.uncompressingFailed = true;
            outcome.packedCutShort = inflater->cutShort();
            return outcome;
        }
        text = inflater.get();
        filePosition = [device = inflater.get()] { return device->consumedInput(); };
    }
    if (isCancelled()) {
        outcome.cancelled = true;
        return outcome;
    }

    ProgressDevice device(text, documentSize, filePosition, fileSize);
    if (reporter.progress()) {
        QObject::connect(&device, &ProgressDevice::progressChanged, reporter.progress(),
                         [progress = QPointer<ProgressObject>(reporter.progress())](int percent, const QString &text) {
                             if (progress)
                                 progress->receiveProgressUpdated(percent, text);
                         });
        reporter.progress()->receiveProgressUpdated(0, QString(), QString());
    }
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    auto profile = std::make_unique<ProfilerData>();
    const bool ok = parseProfileText(device, *profile, outcome, reporter, cancelled, threads, announced);
    if (isCancelled()) {
        outcome.cancelled = true;
        return outcome;
    }
    // A stream that does not inflate to its end fails the load as
    // uncompressing, whatever the parse made of the text before.
    if (inflater) {
        const bool read = readRestOfText(device, isCancelled);
        if (isCancelled()) {
            outcome.cancelled = true;
            return outcome;
        }
        device.reportSkipped();
        outcome.uncompressingFailed = !read || inflater->failed() || !inflater->finished();
        outcome.packedCutShort = inflater->cutShort();
        if (outcome.uncompressingFailed)
            return outcome;
    }
    device.reportSkipped();
    device.close();
    if (ok)
        outcome.profile = std::move(profile);
    return outcome;
}

} // namespace

bool ProfilerData::readXml(QXmlStreamReader &reader, QString *errorText, const CancelTest &cancelled)
{
    return readDocument(reader, errorText, cancelled, nullptr);
}

bool ProfilerData::readDocument(QXmlStreamReader &reader, QString *errorText, const CancelTest &cancelled,
                                SampleCutter *cutter, bool *notAProfile)
{
    const ProfileFileReader::Fields fields{
        m_target, m_targetProcs, m_nodes, m_timestamp, m_finishedTimestamp, m_samplerStartOffset,
        m_samplerStoppedEarly, m_launchHost, m_staticSampler, m_staticWrapper, m_precompiledWrapper,
        m_profiledRankCount, m_entryFunctions, m_hasEntryFunction, m_sourceFiles, m_notes, m_ompNumThreadsValues,
        m_hasRegions, m_ompRuntimes, m_orqVersion, m_orqFileVersion, m_gpuProfilingEnabled, m_pcSampling,
        m_memcpyAnalysis, m_cudaUsed, m_rocmUsed, m_ioSummary, m_mpiCallMetrics, m_torsampTables, m_libraries,
        m_metricDefinitions, m_metricErrors, m_samples};
    ProfileFileReader fileReader(*this, fields, reader, errorText, cancelled, cutter);
    const bool read = fileReader.read();
    if (notAProfile)
        *notAProfile = !read && fileReader.isNotAProfile();
    return read;
}

std::unique_ptr<ProfilerData> ProfilerData::loadFromFile(const QString &fileName, ProgressObject *progress,
                                                         const CancelTest &cancelled, qint64 maxUncompressedBytes,
                                                         bool hintAtOutputOption)
{
    LoadReporter reporter(progress);
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    if (isCancelled()) {
        reporter.cancelled();
        return nullptr;
    }
    reporter.running(fileName);

    ProfileSource source;
    if (!openProfileSource(fileName, source, reporter, hintAtOutputOption))
        return nullptr;
    if (isCancelled()) {
        reporter.cancelled();
        return nullptr;
    }
    const qint64 bound = maxUncompressedBytes >= 0 ? maxUncompressedBytes : defaultUncompressedBound();
    ReadOutcome outcome = readProfileText(source, reporter, bound, cancelled,
                                          QThreadPool::globalInstance()->maxThreadCount(), 0);
    // A document whose windows read apart but which did not read as a
    // whole is read again in one pass, which gives its failure exactly,
    // and so is one whose packed stream fails after a window that could not
    // be read alone (the read told less than one pass tells before the
    // stream's failure); the summaries shown already are not shown again.
    if (!outcome.profile && outcome.cut && !outcome.cancelled && !outcome.outOfMemory
        && (!outcome.uncompressingFailed || outcome.windowFailed) && !source.device->isSequential() && source.device->seek(0)) {
        const int announced = outcome.summaries;
        outcome = readProfileText(source, reporter, bound, cancelled, 1, announced);
    }
    outcome.messages.tell();
    if (outcome.cancelled) {
        reporter.cancelled();
        return nullptr;
    }
    if (outcome.outOfMemory)
        return reporter.abort(loadingText("There was not enough memory to read the data in: %1").arg(fileName));
    if (outcome.empty)
        return reporter.abort(loadingText("File is empty: %1").arg(fileName));
    // A packed stream that fails tells more than the text it gave.
    if (outcome.uncompressingFailed && !outcome.packedCutShort)
        return reporter.abort(loadingText("An error occurred uncompressing the data in: %1").arg(fileName));
    if (outcome.notAProfile)
        return reporter.abort(loadingText("File is not a profile: %1").arg(fileName));
    if (!outcome.profile && (outcome.cutShort || outcome.packedCutShort))
        return reporter.abort(loadingText("File is cut short: %1").arg(fileName));
    if (!outcome.profile)
        return reporter.abort(loadingText("%1: %2").arg(fileName, outcome.error));
    reporter.finished();
    return std::move(outcome.profile);
}

void ProfilerData::announceMetadata()
{
    emit metadataLoaded(metadataSummary());
}

bool ProfilerData::writeBytesToFile(const QString &path, const QByteArray &bytes)
{
    return ProfileFileWriter::writeBytes(path, bytes);
}

bool ProfilerData::writeToFile(const QString &file)
{
    return ProfileFileWriter::save(*this, file);
}

#include "profilerdataloading.moc"
