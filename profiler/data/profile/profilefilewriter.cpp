/*
 * Serialises a profile as an indented XML document, using the element names that ProfileFileReader
 * looks up, and packs it with gzip for saving. writeDocument() streams attributes, header
 * elements, samples and tables to any QIODevice; document() points it at memory and
 * writeCompressed() at a compressor. save() picks the destination: a packed buffer sent through
 * the active portal, or a local file filled while the document is produced. Failures come back as
 * return values and codes, and are turned into a warning for the user at the end of save() or
 * writeBytes().
 */
#include "profiler/data/profile/profilefilewriter.h"

#include "common/productinfo.h"
#include "common/productversion.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "libs/util/gzipstream.h"
#include "portal/filesystemerror.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilefilereader.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "protocol/stream/authsettings.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// A function-local static exists from its first use, whatever order the statics of other files are
// set up in. It stays empty until setWarningPresenter() fills it.
ProfileFileWriter::WarningPresenter &warningPresenter()
{
    static ProfileFileWriter::WarningPresenter current;
    return current;
}

// The "yes" has to match profileYes in the reader, which takes any other text as false.
QString profileFlag(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

QByteArray ProfileFileWriter::document(const ProfilerData &profile)
{
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeDocument(buffer, profile);
    buffer.close();
    return bytes;
}

void ProfileFileWriter::writeDocument(QIODevice &device, const ProfilerData &profile)
{
    QXmlStreamWriter writer(&device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE profile SYSTEM \"profile.dtd\">"));
    writer.writeStartElement(QStringLiteral("profile"));
    // Attributes have to follow writeStartElement() directly; once a child has been written, the
    // start tag is closed and can take no more.
    writeProfileAttributes(writer, profile);
    writeHeaderElements(writer, profile);
    writeSamplesAndFiles(writer, profile);
    writeTables(writer, profile);
    writer.writeEndElement();
    writer.writeEndDocument();
}

bool ProfileFileWriter::writeCompressed(QIODevice &target, const ProfilerData &profile, QString *reason)
{
    GzipOutputDevice packed(&target);
    if (packed.open(QIODevice::WriteOnly)) {
        writeDocument(packed, profile);
        // Success is judged here, after the whole document, because writeDocument() returns
        // nothing. When the target refused the data, false goes back with the reason untouched, so
        // the caller can use the target's own error.
        if (packed.finish())
            return true;
        // A write the target refused is the target's failure.
        if (packed.targetFailed())
            return false;
    }
    // May be null, as in the remote branch of save(), which shows one fixed message for every
    // failure.
    if (reason)
        *reason = tr("An error occurred compressing the data.");
    return false;
}

void ProfileFileWriter::writeProfileAttributes(QXmlStreamWriter &writer, const ProfilerData &profile)
{
    // Taken from the same list that writeSamplesAndFiles() walks; the reader refuses a file in
    // which the two numbers differ.
    writer.writeAttribute(QStringLiteral("numSamples"), QString::number(profile.samples().size()));
    writer.writeAttribute(QStringLiteral("target"), profile.target());
    writer.writeAttribute(QStringLiteral("targetProcs"), QString::number(profile.numProcesses()));
    writer.writeAttribute(QStringLiteral("nodes"), QString::number(profile.numNodes()));
    // The form the reader tries first. It has whole seconds only, so fractions are lost on the way
    // through a file, and an invalid time is written as an empty string that reads back as
    // invalid.
    writer.writeAttribute(QStringLiteral("timestamp"), profile.startTime().toString(Qt::ISODate));
    writer.writeAttribute(QStringLiteral("finished_timestamp"), profile.finishedTimestamp().toString(Qt::ISODate));
    writer.writeAttribute(QStringLiteral("sampler_start_offset"), QString::number(profile.samplerStartOffset()));
    writer.writeAttribute(QStringLiteral("sampler_stopped_early"), profileFlag(profile.samplerStoppedEarly()));
    writer.writeAttribute(QStringLiteral("staticSampler"), profileFlag(profile.staticSampler()));
    writer.writeAttribute(QStringLiteral("staticWrapper"), profileFlag(profile.staticWrapper()));
    writer.writeAttribute(QStringLiteral("precompiledWrapper"), profileFlag(profile.precompiledWrapper()));
    writer.writeAttribute(QStringLiteral("launchHost"), profile.launchHost());
    writer.writeAttribute(QStringLiteral("commandLine"), profile.commandLine());
    // Written even when empty, so a file from this writer does not take the reader's fallback to
    // targetProcs.
    writer.writeAttribute(QStringLiteral("profiledRanks"), profile.profiledRanks());
    const QList<Position> entries = profile.entryFunctions();
    // Only the first entry function is stored. Without one all three attributes are left out,
    // because the reader takes the mere presence of entryFunctionLinenum as proof of an entry
    // function.
    if (profile.hasEntryFunction() && !entries.isEmpty()) {
        const Position &entry = entries.first();
        writer.writeAttribute(QStringLiteral("entryFunctionLinenum"), QString::number(entry.line));
        writer.writeAttribute(QStringLiteral("entryFunctionName"), entry.function);
        writer.writeAttribute(QStringLiteral("entryFunctionFile"), entry.file.filePath());
    }
}

void ProfileFileWriter::writeHeaderElements(QXmlStreamWriter &writer, const ProfilerData &profile)
{
    writer.writeStartElement(QStringLiteral("notes"));
    // Ampersands and angle brackets in the notes stay as typed. Qt splits a text containing the
    // CDATA end mark over two sections, so the notes cannot close the block early.
    writer.writeCDATA(profile.notes());
    writer.writeEndElement();

    // Sets and hashes are written in sorted order, so that a profile read
    // back is written as it was, whatever order this run's hashes take.
    QStringList threads = profile.ompNumThreadsValues().values();
    // The values are strings and sort as text: 16, 2, 8.
    std::sort(threads.begin(), threads.end());
    writer.writeStartElement(QStringLiteral("omp_num_threads"));
    // Has to equal the number of children written below, since the reader uses it as its loop
    // bound.
    writer.writeAttribute(QStringLiteral("distinct_values"), QString::number(threads.size()));
    for (const QString &value : qAsConst(threads))
        writer.writeTextElement(QStringLiteral("omp_num_threads_value"), value);
    writer.writeEndElement();

    // writeEmptyElement() stays open for attributes until the next element is written. It takes no
    // writeEndElement(); an extra one would close the enclosing profile element.
    writer.writeEmptyElement(QStringLiteral("omp_metadata"));
    writer.writeAttribute(QStringLiteral("has_regions"), ProfilerData::hasRegionsName(profile.hasRegions()));
    writer.writeAttribute(QStringLiteral("runtime"), ompRuntimesToString(profile.ompRuntimes()));

    // The build that writes the file, not the one that recorded the run.
    writer.writeEmptyElement(QStringLiteral("orq_build_info"));
    writer.writeAttribute(QStringLiteral("version"), productVersion());
    writer.writeAttribute(QStringLiteral("build_id"), QString::fromUtf8(ProductInfo::revision));
    writer.writeAttribute(QStringLiteral("review_id"), QString::fromUtf8(ProductInfo::reviewId));
    writer.writeAttribute(QStringLiteral("patchset_id"), QString::fromUtf8(ProductInfo::patchNumber));
    writer.writeAttribute(QStringLiteral("build_date"), QString::fromUtf8(ProductInfo::buildTimestamp));
    writer.writeAttribute(QStringLiteral("binary_type"), buildPlatformString());
    // One number serves as both version and oldest compatible version, so raising
    // currentFileVersion shuts out all earlier readers: one at 12 refuses a file marked 13. The
    // element stands ahead of gpu_profiling, whose reading depends on the version.
    const QString version = QString::number(ProfileFileReader::currentFileVersion);
    writer.writeAttribute(QStringLiteral("orq_file_version"), version);
    writer.writeAttribute(QStringLiteral("orq_file_version_oldest_compatible"), version);

    writer.writeEmptyElement(QStringLiteral("architecture_info"));
    writer.writeAttribute(QStringLiteral("systemArch"), profile.systemArch());
    writer.writeAttribute(QStringLiteral("processorType"), ProfilerData::processorTypeName(profile.processorType()));

    writer.writeEmptyElement(QStringLiteral("gpu_profiling"));
    writer.writeAttribute(QStringLiteral("enabled"), profileFlag(profile.gpuProfilingEnabled()));
    writer.writeAttribute(QStringLiteral("pcSampling"), profileFlag(profile.gpuPcSampling()));
    writer.writeAttribute(QStringLiteral("memcpyAnalysis"), profileFlag(profile.memcpyAnalysis()));
    writer.writeAttribute(QStringLiteral("cudaUsed"), profileFlag(profile.cudaUsed()));
    writer.writeAttribute(QStringLiteral("rocmUsed"), profileFlag(profile.rocmUsed()));

    writer.writeStartElement(QStringLiteral("prologue"));
    ConfigSummary::writeSummaryLines(writer, profile.prologue());
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("io_summary"));
    profile.ioSummary().writeXml(writer);
    writer.writeEndElement();

    // No wrapper element is opened here, as the reader handles each metric as a child of the
    // profile element.
    for (const ScalarMetric &metric : profile.wholeRunMetrics())
        metric.writeXml(writer);
}

void ProfileFileWriter::writeSamplesAndFiles(QXmlStreamWriter &writer, const ProfilerData &profile)
{
    // Written even without samples; the reader then compares 0 found with 0 announced.
    writer.writeStartElement(QStringLiteral("allsamples"));
    for (const Sample *sample : profile.samples())
        sample->writeXml(writer);
    writer.writeEndElement();

    QStringList files = profile.files().values();
    std::sort(files.begin(), files.end());
    writer.writeStartElement(QStringLiteral("files"));
    for (const QString &file : files)
        writer.writeTextElement(QStringLiteral("file"), file);
    writer.writeEndElement();

    const QHash<QString, QString> libraries = profile.libraries();
    QStringList baseNames = libraries.keys();
    std::sort(baseNames.begin(), baseNames.end());
    writer.writeStartElement(QStringLiteral("libraries"));
    for (const QString &baseName : qAsConst(baseNames)) {
        writer.writeEmptyElement(QStringLiteral("library"));
        writer.writeAttribute(QStringLiteral("basename"), baseName);
        writer.writeAttribute(QStringLiteral("path"), libraries.value(baseName));
    }
    writer.writeEndElement();
}

void ProfileFileWriter::writeTables(QXmlStreamWriter &writer, const ProfilerData &profile)
{
    writeFootprintHashTable(profile.footprints(), writer);
    // Carried in the file so that reading it back does not depend on the metric files of an
    // installation.
    profile.metricDefinitions().writeXml(writer);
    profile.mpiCallMetrics().writeXml(writer);
    profile.torsampTables().writeXml(writer);
    // Ordered by metric id, error type and error id.
    const ProfileMetricErrors errors = profile.metricErrors();
    for (const auto &byType : errors) {
        for (const auto &byId : byType) {
            for (const MetricError &error : byId)
                error.writeXml(writer);
        }
    }
}

bool ProfileFileWriter::save(const ProfilerData &profile, const QString &file)
{
    // Has to stay the same text as in writeCompressed(), because the local branch below recognises
    // a compressor failure by comparing the two strings.
    const QString compressionFailure = tr("An error occurred compressing the data.");
    if (Portal::isRemoteActive()) {
        // The far side takes the file in one piece: only the packed bytes
        // are held, never the document.
        QByteArray compressed;
        QBuffer buffer(&compressed);
        buffer.open(QIODevice::WriteOnly);
        if (!writeCompressed(buffer, profile, nullptr)) {
            showWarning(compressionFailure);
            return false;
        }
        buffer.close();
        return writeBytes(file, compressed);
    }
    // A file of this machine is written as the document is made, through
    // the compressor, and replaces the old one only once it is whole.
    QString error;
    const int code = Portal::writeLocalFile(
        file, [&profile](QIODevice &target, QString *reason) { return writeCompressed(target, profile, reason); },
        &error);
    // The compressor failed and not the disk, so the warning leaves out the file name. Every other
    // result, success included, goes to reportWrite().
    if (code == FileSystemError::OtherError && error == compressionFailure) {
        showWarning(compressionFailure);
        return false;
    }
    return reportWrite(code, error, file);
}

bool ProfileFileWriter::writeBytes(const QString &path, const QByteArray &bytes)
{
    QString error;
    const int code = Portal::activePortal()->writeBinaryFile(path, bytes, &error);
    return reportWrite(code, error, path);
}

bool ProfileFileWriter::reportWrite(int code, QString error, const QString &path)
{
    if (code == 0)
        return true;
    // Code 2 has its own wording, and the error detail passed in is not shown with it. Other
    // non-zero codes show the detail, or "unknown error" when it is empty.
    if (code == 2) {
        showWarning(tr("File could not be opened for writing: %1").arg(path));
    } else {
        if (error.isEmpty())
            error = tr("unknown error");
        showWarning(tr("Error writing file (%1): %2").arg(error, path));
    }
    return false;
}

void ProfileFileWriter::setWarningPresenter(const WarningPresenter &replacement)
{
    // Applies to the whole process; an empty replacement brings the message box back.
    warningPresenter() = replacement;
}

void ProfileFileWriter::showWarning(const QString &text)
{
    if (warningPresenter())
        warningPresenter()(text);
    else
        warningBoxWithAppTitle(MainWindow::instance(), text);
}
