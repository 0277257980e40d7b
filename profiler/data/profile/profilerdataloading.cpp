// Loading and saving a profile file: the whole file read through the active
// portal, unpacked unless it is plain XML, and parsed from a buffer that
// reports how far the parse has got; saving builds the document, packs it
// and writes it in one call.

#include "profiler/data/profile/profilerdata.h"

#include "common/tasks/progressobject.h"
#include "libs/util/kyrgzip.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilefilereader.h"
#include "profiler/data/profile/profilefilewriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QXmlStreamReader>

#include <algorithm>

#include <unistd.h>

namespace {

// A read-only buffer that tells how much of its data has been read, each
// time the whole percentage changes, and lets the application handle
// pending events then (painting, and the user's Cancel).
class ProgressBuffer : public QBuffer
{
    Q_OBJECT
    Q_DISABLE_COPY(ProgressBuffer)

public:
    ProgressBuffer(QByteArray *data, QObject *parent) : QBuffer(data, parent) {}

signals:
    void progressChanged(int progress, const QString &progressString);

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 position = pos();
        const qint64 result = QBuffer::readData(data, maxSize);
        const qint64 total = size();
        const int progress = total > 0 ? int(position * 100 / total) : 0;
        if (progress == m_lastProgress)
            return result;
        m_lastProgress = progress;
        const QString text = QStringLiteral("%1 / %2%3")
                                 .arg(position / 1000)
                                 .arg(total / 1000)
                                 .arg(QCoreApplication::translate("ProgressBuffer", " kB"));
        emit progressChanged(progress, text);
        QCoreApplication::processEvents();
        return result;
    }

private:
    int m_lastProgress = 0;
};

QString loadingText(const char *text)
{
    return QCoreApplication::translate("ProfilerData", text);
}

// The most bytes a profile may unpack to when the caller gives no bound:
// half the machine's memory, at least 64 MiB (a byte array holds 2 GiB at
// most in any case).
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

// The file's bytes through the active portal; an empty result with the
// abort already reported when the file cannot be read.
bool readProfileFileBytes(const QString &fileName, QByteArray &bytes, LoadReporter &reporter)
{
    QString error = loadingText("unknown error");
    const int code = Portal::activePortal()->readBinaryFile(fileName, bytes, &error);
    switch (code) {
    case 0:
        return true;
    case 1:
        reporter.abort(loadingText("File does not exist: %1.\nDid you mean to use the -o option?").arg(fileName));
        return false;
    case 2:
        reporter.abort(loadingText("File could not be opened for reading: %1").arg(fileName));
        return false;
    default:
        if (error.isEmpty())
            error = loadingText("unknown error");
        reporter.abort(loadingText("Error reading file (%1): %2").arg(error, fileName));
        return false;
    }
}

} // namespace

bool ProfilerData::readXml(QXmlStreamReader &reader, QString *errorText, const CancelTest &cancelled)
{
    const ProfileFileReader::Fields fields{
        m_target, m_targetProcs, m_nodes, m_timestamp, m_finishedTimestamp, m_samplerStartOffset,
        m_samplerStoppedEarly, m_launchHost, m_staticSampler, m_staticWrapper, m_precompiledWrapper,
        m_profiledRankCount, m_entryFunctions, m_hasEntryFunction, m_sourceFiles, m_notes, m_ompNumThreadsValues,
        m_hasRegions, m_ompRuntimes, m_orqVersion, m_orqFileVersion, m_gpuProfilingEnabled, m_pcSampling,
        m_memcpyAnalysis, m_cudaUsed, m_rocmUsed, m_ioSummary, m_mpiCallMetrics, m_torsampTables, m_libraries,
        m_metricDefinitions, m_metricErrors, m_samples};
    ProfileFileReader fileReader(*this, fields, reader, errorText, cancelled);
    return fileReader.read();
}

std::unique_ptr<ProfilerData> ProfilerData::loadFromFile(const QString &fileName, ProgressObject *progress,
                                                         const CancelTest &cancelled, qint64 maxUncompressedBytes)
{
    LoadReporter reporter(progress);
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    if (isCancelled()) {
        reporter.cancelled();
        return nullptr;
    }
    reporter.running(fileName);

    QByteArray xml;
    if (!readProfileFileBytes(fileName, xml, reporter))
        return nullptr;
    if (isCancelled()) {
        reporter.cancelled();
        return nullptr;
    }
    if (!xml.startsWith("<?xml")) {
        reporter.status(loadingText("Decompressing"));
        const qint64 bound = maxUncompressedBytes >= 0 ? maxUncompressedBytes : defaultUncompressedBound();
        // The packed bytes go as soon as the document is in hand.
        xml = gzip::ungzip(xml, bound);
        if (xml.isEmpty())
            return reporter.abort(loadingText("An error occured uncompressing the data in: %1").arg(fileName));
    }
    if (isCancelled()) {
        reporter.cancelled();
        return nullptr;
    }

    ProgressBuffer buffer(&xml, nullptr);
    if (reporter.progress()) {
        QObject::connect(&buffer, &ProgressBuffer::progressChanged, reporter.progress(),
                         [progress = QPointer<ProgressObject>(reporter.progress())](int percent, const QString &text) {
                             if (progress)
                                 progress->receiveProgressUpdated(percent, text);
                         });
        reporter.progress()->receiveProgressUpdated(0, QString(), QString());
    }
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);

    auto profile = std::make_unique<ProfilerData>();
    if (reporter.progress())
        QObject::connect(profile.get(), &ProfilerData::metadataLoaded, reporter.progress(),
                         &ProgressObject::receiveConsoleText);
    QString error;
    const bool ok = profile->readXml(reader, &error, cancelled);
    buffer.close();

    if (isCancelled()) {
        reporter.cancelled();
        return nullptr;
    }
    if (!ok)
        return reporter.abort(loadingText("%1: %2").arg(fileName, error));
    reporter.finished();
    return profile;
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
