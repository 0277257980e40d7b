/*
 * Turns the elements of an XML stream into profile state in one forward pass over a shared
 * QXmlStreamReader. read() wraps readDocument(), which takes the root attributes, loops over the
 * children, dispatches them by name through a table of member functions and then falls back to
 * installed metric definitions. A handler is entered on its start element and has to consume that
 * element up to its end, since the loop then asks for the next sibling. Handlers return false
 * after a failure, and that false travels up unchanged. The root attributes come first because the
 * sample count they announce is checked when the samples end.
 */
#include "profiler/data/profile/profilefilereader.h"

#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/texthelpers.h"
#include "config/morvanetool.h"
#include "libs/util/pathstring.h"
#include "profiler/data/profile/samplecutter.h"
#include "profiler/data/sample.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace {

// The one spelling that counts as true in the flag attributes; other text, such as "true" or "1",
// reads as false.
const QString profileYes = QStringLiteral("yes");

// ISO 8601 first; the Qt text form only when that gives no valid time.
QDateTime parseProfileTimestamp(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::TextDate);
    // Text in neither form, an empty one included, yields an invalid QDateTime and does not fail
    // the read.
    return time;
}

} // namespace

// A null error is replaced by m_localError, so the rest of the class writes through m_error
// without testing it. The XML reader and the cancel test are held by reference and the cutter by
// plain pointer, so all three must outlive this object.
ProfileFileReader::ProfileFileReader(ProfilerData &profile, const Fields &fields, QXmlStreamReader &reader,
                                     QString *error, const ProfilerData::CancelTest &cancelled,
                                     SampleCutter *cutter)
    : m_profile(profile), m_fields(fields), m_reader(reader), m_error(error ? error : &m_localError),
      m_cancelled(cancelled), m_cutter(cutter)
{
}

QString ProfileFileReader::supportContact()
{
    return QString::fromUtf8(ProductInfo::supportContact);
}

bool ProfileFileReader::read()
{
    // The many repeated function names and paths of the trees share one
    // copy while the document is read.
    const InternStringCache interning;
    try {
        return readDocument();
    } catch (Exception *exception) {
        // The exception arrives as a raw pointer, so whoever catches it has to free it; the
        // unique_ptr does so after the messages have been joined into the error text.
        const std::unique_ptr<Exception> owned(exception);
        return fail(exception->messages().join(QLatin1Char('\n')));
    }
}

bool ProfileFileReader::readDocument()
{
    if (!xmlNextChildElement(m_reader) || m_reader.name() != QLatin1String("profile")) {
        // Tells the wrong kind of file from a cut one. A root element named html leaves the reader
        // on a start element and sets the flag, as does broken text; text that merely ends before
        // its first element gives PrematureEndOfDocumentError and leaves the flag false.
        m_notAProfile = m_reader.isStartElement() || m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError;
        if (m_reader.hasError())
            return failOnReaderError();
        return fail(tr("failed to read profile start element"));
    }
    readProfileAttributes();
    if (!readChildren())
        return false;
    // A file that carries its own definitions is finished here, so it opens even where the
    // installation has no metric directory.
    if (m_definitionsRead)
        return true;
    return loadInstalledDefinitions();
}

void ProfileFileReader::readProfileAttributes()
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const auto text = [&attributes](const char *name) { return attributes.value(QLatin1String(name)).toString(); };
    // toInt() gives 0 for an attribute that is missing or not a number, and flag() gives false, so
    // no root attribute is mandatory at this point.
    const auto number = [&attributes](const char *name) { return attributes.value(QLatin1String(name)).toInt(); };
    const auto flag = [&attributes](const char *name) { return attributes.value(QLatin1String(name)) == profileYes; };

    m_expectedSamples = number("numSamples");
    m_fields.target = text("target");
    m_fields.targetProcs = number("targetProcs");
    m_fields.nodes = number("nodes");
    m_fields.timestamp = parseProfileTimestamp(text("timestamp"));
    m_fields.finishedTimestamp = parseProfileTimestamp(text("finished_timestamp"));
    m_fields.samplerStartOffset = number("sampler_start_offset");
    m_fields.samplerStoppedEarly = flag("sampler_stopped_early");
    m_fields.launchHost = text("launchHost");
    m_profile.setCommandLine(text("commandLine"));
    // Without the attribute every target process counts as profiled: a targetProcs of 64 gives a
    // count of 64. This branch needs targetProcs stored first, as it is above.
    if (attributes.hasAttribute(QStringLiteral("profiledRanks")))
        m_profile.setProfiledRanks(text("profiledRanks"));
    else
        m_fields.profiledRankCount = m_fields.targetProcs;
    m_fields.staticSampler = flag("staticSampler");
    m_fields.staticWrapper = flag("staticWrapper");
    m_fields.precompiledWrapper = flag("precompiledWrapper");

    m_fields.entryFunctions.clear();
    m_fields.ompNumThreadsValues.clear();
    // The line number alone decides whether there is an entry function; the name and file may then
    // be empty strings. The list was cleared just before, so it ends up with one entry at most.
    m_fields.hasEntryFunction = attributes.hasAttribute(QStringLiteral("entryFunctionLinenum"));
    if (m_fields.hasEntryFunction) {
        const PathString file(text("entryFunctionFile"));
        m_fields.entryFunctions.append(Position(text("entryFunctionName"), file, number("entryFunctionLinenum"), -1, 0));
        m_fields.sourceFiles.insert(file.filePath());
    }

    // An announced count of 1000000 reserves 4096 slots and one of -5 reserves none. The announced
    // number itself stays in m_expectedSamples for the check in readAllSamples().
    m_fields.samples.reserve(std::min(std::max(m_expectedSamples, 0), maxReservedSamples));
}

bool ProfileFileReader::readChildren()
{
    while (xmlNextChildElement(m_reader)) {
        if (!readChild())
            return false;
    }
    // The loop ends both at the parent's end and on a parse error, so leaving it proves nothing by
    // itself. failOnReaderError() tells the two apart and returns true when the reader has no
    // error.
    return failOnReaderError();
}

bool ProfileFileReader::readChild()
{
    // Built once, on the first call. A repeated element simply runs its handler again: later notes
    // replace the earlier ones, while libraries are merged by base name.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("allsamples"), &ProfileFileReader::readAllSamples},
        {QStringLiteral("omp_num_threads"), &ProfileFileReader::readOmpNumThreads},
        {QStringLiteral("omp_metadata"), &ProfileFileReader::readOmpMetadata},
        {QStringLiteral("orq_build_info"), &ProfileFileReader::readBuildInfo},
        {QStringLiteral("architecture_info"), &ProfileFileReader::readArchitectureInfo},
        {QStringLiteral("gpu_profiling"), &ProfileFileReader::readGpuProfiling},
        {QStringLiteral("prologue"), &ProfileFileReader::readPrologue},
        {QStringLiteral("io_summary"), &ProfileFileReader::readIOSummary},
        {QStringLiteral("metric_bundle"), &ProfileFileReader::readMetricBundle},
        {QStringLiteral("files"), &ProfileFileReader::readFiles},
        {QStringLiteral("libraries"), &ProfileFileReader::readLibraries},
        {QStringLiteral("metric"), &ProfileFileReader::readMetric},
        {QStringLiteral("metricdefinitions"), &ProfileFileReader::readMetricDefinitions},
        {QStringLiteral("metric_error"), &ProfileFileReader::readMetricError},
        {QStringLiteral("footprints_hash_table"), &ProfileFileReader::readFootprints},
        {QStringLiteral("notes"), &ProfileFileReader::readNotes},
        // Never written by this program; its contents are left alone.
        {QStringLiteral("gpu-profile"), &ProfileFileReader::skipQuietly},
    };
    // A name missing from the table gets skipUnexpected() as the default, so an element added by
    // another writer costs a warning and not the whole read.
    const Handler handler = handlers.value(m_reader.name().toString(), &ProfileFileReader::skipUnexpected);
    return (this->*handler)();
}

bool ProfileFileReader::loadInstalledDefinitions()
{
    const ProductPaths *paths = ProductPaths::instance();
    const QString rootCandidate = QDir(paths->installationDirectory()).filePath(QStringLiteral("orq/metrics"));
    const QString resourceCandidate = QDir(paths->resourceDirectory()).filePath(QStringLiteral("orq/metrics"));
    // The first candidate that is a directory decides the result: if loading it fails, the second
    // one is not tried.
    for (const QString &candidate : {rootCandidate, resourceCandidate}) {
        if (QFileInfo(candidate).isDir())
            return m_fields.metricDefinitions.loadDirectory(candidate, m_error);
    }
    // The message is HTML, so the inserted texts are escaped; an ampersand or angle bracket in a
    // path would otherwise be taken as markup. The four-argument arg() replaces all places in one
    // pass, so a percent sequence inside a path is not replaced again.
    const QString product = htmlEscape(MorvaneTool::currentProductName(), true);
    return fail(tr("<p>%1 failed to locate the metric definition XML files needed for viewing this .orq file. "
                   "None of the expected directories exist:<br/>&nbsp;&nbsp;%2<br/>&nbsp;&nbsp;%3<br/>You may "
                   "have a corrupt installation, please try reinstalling %1.</p><p>If this problem persists "
                   "after reinstalling then please report this issue to support via %4</p>")
                    .arg(product, htmlEscape(rootCandidate, true), htmlEscape(resourceCandidate, true),
                         htmlEscape(supportContact(), true)));
}

// ---- Samples

bool ProfileFileReader::readAllSamples()
{
    // Runs before any sample is read. The profile then holds the root attributes and the elements
    // that came before this one, but not later ones such as the files list, which the writer puts
    // after the samples.
    m_profile.announceMetadata();
    while (xmlNextChildElement(m_reader)) {
        if (isCancelled())
            return fail(tr("cancelled"));
        const bool ok = m_reader.name() == QLatin1String("sample") ? readSample() : skipUnexpected();
        if (!ok)
            return false;
    }
    if (m_reader.hasError())
        return failOnReaderError();
    // Compared only once the reader is known to have no error, because a cut document is short of
    // samples too and its parse message says more. With numSamples at 100 and 99 samples read, the
    // file is refused; a missing numSamples counts as 0.
    const int found = m_fields.samples.size();
    if (found != m_expectedSamples) {
        return fail(tr("file corrupt - expected %1 %2 elements but found %3")
                        .arg(m_expectedSamples)
                        .arg(QStringLiteral("sample"))
                        .arg(found));
    }
    return true;
}

bool ProfileFileReader::readSample()
{
    // With a cutter, takeNext() is asked once for each sample element and says where the sample
    // comes from. InPlace leaves the current element to be parsed below, as if there were no
    // cutter.
    if (m_cutter) {
        std::unique_ptr<Sample> read;
        switch (m_cutter->takeNext(&read)) {
        case SampleCutter::Window::InPlace:
            break;
        // The sample was already parsed elsewhere, but the element in this stream still has to be
        // passed. If that fails, failOnReaderError() gives false after storing a parse error and
        // true otherwise, so the generic message is set only when the reader has none. The result
        // is false either way.
        case SampleCutter::Window::Read:
            // Past the window's stand-in.
            if (!xmlSkipToEndElement(m_reader))
                return failOnReaderError() && fail(tr("failed to read sample element"));
            return addReadSample(std::move(read));
        case SampleCutter::Window::Failed:
            return fail(tr("failed to read sample element"));
        }
    }
    auto sample = std::make_unique<Sample>();
    if (!sample->readXml(m_reader, m_error)) {
        // A parse error replaces whatever message Sample::readXml() left. Without one, that
        // message stays and the text below is only the fallback. The other handlers that call a
        // readXml() keep the same order.
        if (m_reader.hasError())
            return failOnReaderError();
        return failUnlessSet(tr("failed to read sample element"));
    }
    return addReadSample(std::move(sample));
}

bool ProfileFileReader::addReadSample(std::unique_ptr<Sample> sample)
{
    // The profile owns the sample once it holds it, also when adding it
    // raised an error afterwards.
    Sample *added = sample.release();
    // The list size shows whether addSample() got as far as storing the pointer. If it is
    // unchanged when an exception arrives, nobody else holds the sample and it is deleted here. If
    // it grew, the profile owns the sample, and deleting it would leave a dangling pointer in the
    // list.
    const int before = m_fields.samples.size();
    try {
        m_profile.addSample(added);
    } catch (...) {
        if (m_fields.samples.size() == before)
            delete added;
        // Passed on to read(), which turns an Exception into the error message.
        throw;
    }
    return true;
}

// ---- Header elements

bool ProfileFileReader::readOmpNumThreads()
{
    m_fields.ompNumThreadsValues.clear();
    const QString element = QStringLiteral("omp_num_threads");
    const QString valueElement = QStringLiteral("omp_num_threads_value");
    // A missing or unreadable count gives 0, and the loop is skipped. With distinct_values at 3
    // and two children, the third step fails as too few; with four children, the surplus one is
    // left to skipToEnd().
    const int count = m_reader.attributes().value(QStringLiteral("distinct_values")).toInt();
    for (int i = 0; i < count; ++i) {
        if (!xmlNextChildElement(m_reader) || m_reader.name() != valueElement) {
            if (m_reader.hasError())
                return failOnReaderError();
            return fail(tr("too few '%1' elements as children to %2 element").arg(valueElement, element));
        }
        // The values form a set, so a value listed twice uses up two steps of the count but is
        // kept once.
        m_fields.ompNumThreadsValues.insert(m_reader.readElementText());
    }
    return skipToEnd(element);
}

bool ProfileFileReader::readOmpMetadata()
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QString regions = attributes.value(QStringLiteral("has_regions")).toString();
    if (regions == QLatin1String("yes")) {
        m_fields.hasRegions = ProfilerData::HasRegions::Yes;
    } else if (regions == QLatin1String("no")) {
        m_fields.hasRegions = ProfilerData::HasRegions::No;
    } else if (regions == QLatin1String("unknown")) {
        m_fields.hasRegions = ProfilerData::HasRegions::Unknown;
    } else {
        // Stored before failing, so the field has a defined value even when the read ends here. A
        // missing attribute arrives as an empty string and is refused by this branch as well.
        m_fields.hasRegions = ProfilerData::HasRegions::Unknown;
        return fail(tr("Unexpected value '%1' for '%2' in '%3' element. Expected 'yes', 'no' or 'unknown'")
                        .arg(regions, QStringLiteral("has_regions"), QStringLiteral("omp_metadata")));
    }
    // Cleared first, so an element without a runtime attribute means no known runtime and not the
    // previous contents.
    m_fields.ompRuntimes.clear();
    if (attributes.hasAttribute(QStringLiteral("runtime")))
        m_fields.ompRuntimes = ompRuntimesFromString(attributes.value(QStringLiteral("runtime")).toString());
    return skipToEnd(QStringLiteral("omp_metadata"));
}

bool ProfileFileReader::readBuildInfo()
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    m_fields.orqVersion = attributes.value(QStringLiteral("version")).toString();

    // A file without orq_file_version counts as version 0. That passes the test for negative
    // numbers below and, being under 12, also excuses a missing rocmUsed in readGpuProfiling().
    // Text that is no number is refused and not taken as 0.
    int version = 0;
    if (attributes.hasAttribute(QStringLiteral("orq_file_version"))) {
        const QString text = attributes.value(QStringLiteral("orq_file_version")).toString();
        bool ok = false;
        version = text.toInt(&ok);
        if (!ok)
            return fail(tr("orq_file_version attribute invalid: %1").arg(text));
    }
    m_fields.orqFileVersion = version;
    if (version < 0)
        return fail(tr("The Orq file cannot be read by this version of %1. The Orq file is too old.")
                        .arg(MorvaneTool::currentProductName()));

    if (attributes.hasAttribute(QStringLiteral("orq_file_version_oldest_compatible"))) {
        bool ok = false;
        const int oldest = attributes.value(QStringLiteral("orq_file_version_oldest_compatible")).toInt(&ok);
        if (!ok)
            return fail(tr("orq_file_version_oldest_compatible attribute invalid."));
        // With currentFileVersion at 13, an oldest compatible version of 13 is accepted and 14 is
        // refused. The file's own version may be above 13 and still be readable, as long as this
        // attribute permits it.
        if (oldest > currentFileVersion) {
            return fail(tr("This Orq file cannot be read by this version of %1. You need a more recent version of Orq.")
                            .arg(MorvaneTool::currentProductName()));
        }
    }
    if (!xmlSkipToEndElement(m_reader)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return fail(tr("failed to read orq_build_info end element"));
    }
    return true;
}

bool ProfileFileReader::readArchitectureInfo()
{
    const QString element = QStringLiteral("architecture_info");
    QString arch;
    QString processor;
    // Both values are copied out before the skip, because attributes() describes the start element
    // that the reader is about to leave.
    if (!requireAttribute(QStringLiteral("systemArch"), element, &arch)
        || !requireAttribute(QStringLiteral("processorType"), element, &processor))
        return false;
    if (!xmlSkipToEndElement(m_reader)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return fail(tr("failed to read '%1' end element").arg(element));
    }
    const ProfilerData::ProcessorType type = ProfilerData::processorTypeFromString(processor);
    m_profile.setSystemArch(arch, type);
    // An empty systemArch is still stored in the profile, but the metric definitions keep the
    // architecture they had.
    if (!arch.isEmpty())
        m_fields.metricDefinitions.setSystemArch(arch, type);
    return true;
}

// The rocmUsed rule looks at orqFileVersion, which readBuildInfo() stores, so orq_build_info has
// to come before this element, as it does in the writer's output. A version 11 file without
// rocmUsed reads as "no"; a version 12 file without it fails.
bool ProfileFileReader::readGpuProfiling()
{
    const QString element = QStringLiteral("gpu_profiling");
    const QXmlStreamAttributes attributes = m_reader.attributes();
    QString value;
    if (!requireAttribute(QStringLiteral("enabled"), element, &value))
        return false;
    m_fields.gpuProfilingEnabled = value == profileYes;
    if (!requireAttribute(QStringLiteral("pcSampling"), element, &value))
        return false;
    m_fields.pcSampling = value == profileYes;
    // Optional in files of any version, unlike its neighbours: when it is missing, the value is
    // false and the read goes on.
    m_fields.memcpyAnalysis = attributes.value(QStringLiteral("memcpyAnalysis")) == profileYes;
    if (!requireAttribute(QStringLiteral("cudaUsed"), element, &value))
        return false;
    m_fields.cudaUsed = value == profileYes;
    // Files before version 12 did not record ROCm.
    if (m_fields.orqFileVersion < 12)
        m_fields.rocmUsed = attributes.value(QStringLiteral("rocmUsed")) == profileYes;
    else if (!requireAttribute(QStringLiteral("rocmUsed"), element, &value))
        return false;
    else
        m_fields.rocmUsed = value == profileYes;
    if (!xmlSkipToEndElement(m_reader)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return fail(tr("failed to read '%1' end element").arg(element));
    }
    return true;
}

bool ProfileFileReader::readPrologue()
{
    // Collected in a local and handed over only when complete, so a failed prologue does not reach
    // the profile.
    ProfilerData::SummaryLines lines;
    QString inner;
    if (!ConfigSummary::readSummaryLines(m_reader, lines, &inner)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return fail(inner.isEmpty() ? tr("Failed to read prologue") : tr("Failed to read prologue: ") + inner);
    }
    m_profile.setPrologue(lines);
    return true;
}

bool ProfileFileReader::readIOSummary()
{
    IOSummary summary;
    if (!summary.readXml(m_reader, m_error)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return failUnlessSet(tr("failed to read IO summary start element"));
    }
    m_fields.ioSummary = summary;
    return true;
}

bool ProfileFileReader::readMetricBundle()
{
    const QString name = m_reader.attributes().value(QStringLiteral("bundle_name")).toString();
    if (name == QLatin1String("mpi_call_metrics")) {
        MpiCallMetricBundle bundle;
        if (!bundle.readXml(m_reader, m_error)) {
            if (m_reader.hasError())
                return failOnReaderError();
            return failUnlessSet(tr("failed to read (non-sampled) MPI call metrics element"));
        }
        m_profile.setMpiCallMetrics(bundle);
        return true;
    }
    // These tables are read straight into the profile's own object, whereas the MPI bundle above
    // is a local that is passed on once complete. The positions are collected afterwards, when
    // every table of the bundle has been read.
    if (name == m_fields.torsampTables.bundleName()) {
        if (!m_fields.torsampTables.readXml(m_reader, m_error)) {
            if (m_reader.hasError())
                return failOnReaderError();
            return failUnlessSet(tr("failed to read (non-sampled) Torsamp Position Metric Tables"));
        }
        for (const QString &table : m_fields.torsampTables.tableNames())
            m_profile.collectTablePositions(m_fields.torsampTables.table(table));
        return true;
    }
    // A bundle of another kind is not kept; the rest of the file is read.
    return skipUnexpected();
}

bool ProfileFileReader::readFiles()
{
    // The lambda captures nothing, so it converts to the plain function pointer that readList()
    // takes; the reader therefore arrives as self.
    return readList(QStringLiteral("file"), [](ProfileFileReader &self) {
        self.m_profile.addFile(self.m_reader.readElementText());
        return !self.m_reader.hasError() || self.failOnReaderError();
    });
}

bool ProfileFileReader::readLibraries()
{
    return readList(QStringLiteral("library"), [](ProfileFileReader &self) {
        const QXmlStreamAttributes attributes = self.m_reader.attributes();
        // Keyed by base name: a second library with the same base name replaces the path of the
        // first.
        self.m_fields.libraries.insert(attributes.value(QStringLiteral("basename")).toString(),
                                       attributes.value(QStringLiteral("path")).toString());
        if (xmlReadEndElement(self.m_reader, QStringLiteral("library"), self.m_error))
            return true;
        return self.m_reader.hasError() ? self.failOnReaderError() : false;
    });
}

bool ProfileFileReader::readMetric()
{
    ScalarMetric metric;
    if (!metric.readXml(m_reader, m_error)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return failUnlessSet(tr("failed to read metric child element"));
    }
    m_profile.addWholeRunMetric(metric);
    return true;
}

bool ProfileFileReader::readMetricDefinitions()
{
    if (!m_fields.metricDefinitions.readXml(m_reader, m_error)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return failUnlessSet(tr("failed to read metricdefinitions child element"));
    }
    // Set only after a successful read; it keeps readDocument() from loading the installed
    // definitions on top of these.
    m_definitionsRead = true;
    return true;
}

bool ProfileFileReader::readMetricError()
{
    MetricError error;
    if (!error.readXml(m_reader, m_error)) {
        if (m_reader.hasError())
            return failOnReaderError();
        return failUnlessSet(tr("failed to read metric error child element"));
    }
    // Nested by metric id, error type and error id, with operator[] creating missing levels. A
    // second error with the same three keys replaces the first.
    m_fields.metricErrors[error.metricId()][error.errorType()][error.errorId()] = error;
    return true;
}

bool ProfileFileReader::readFootprints()
{
    FootprintHashTable table;
    if (!readFootprintHashTable(table, m_reader, m_error))
        return m_reader.hasError() ? failOnReaderError() : false;
    m_profile.setFootprints(table);
    return true;
}

bool ProfileFileReader::readNotes()
{
    // CDATA and plain text are taken alike. A child element inside the notes is an error to
    // readElementText() and so fails the read.
    m_fields.notes = m_reader.readElementText();
    return !m_reader.hasError() || failOnReaderError();
}

bool ProfileFileReader::skipQuietly()
{
    if (xmlSkipToEndElement(m_reader))
        return true;
    return m_reader.hasError() ? failOnReaderError() : fail(tr("failed to read %1 end element").arg(m_reader.name().toString()));
}

// ---- Stepping

bool ProfileFileReader::skipUnexpected()
{
    qWarning("Skipping unexpected element: %s", qPrintable(m_reader.name().toString()));
    return skipQuietly();
}

bool ProfileFileReader::readList(const QString &itemName, bool (*item)(ProfileFileReader &))
{
    while (xmlNextChildElement(m_reader)) {
        // Tested before each child, known or not, so a long list can stop between two items. The
        // items already taken stay in the profile.
        if (isCancelled())
            return fail(tr("cancelled"));
        const bool ok = m_reader.name() == itemName ? item(*this) : skipUnexpected();
        if (!ok)
            return false;
    }
    return failOnReaderError();
}

bool ProfileFileReader::skipToEnd(const QString &elementName)
{
    if (xmlSkipToEndElement(m_reader))
        return true;
    if (m_reader.hasError())
        return failOnReaderError();
    return fail(tr("failed to read %1 end element").arg(elementName));
}

bool ProfileFileReader::isCancelled() const
{
    // The first operand keeps an empty test from being called; a reader given one cannot be
    // cancelled.
    return m_cancelled && m_cancelled();
}

bool ProfileFileReader::requireAttribute(const QString &name, const QString &element, QString *value)
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    // Only absence fails: an attribute that is present but empty passes and gives an empty string.
    // On failure the caller's value is left as it was.
    if (!attributes.hasAttribute(name))
        return fail(tr("Attribute '%1' missing from '%2'").arg(name, element));
    *value = attributes.value(name).toString();
    return true;
}

// ---- Failures

bool ProfileFileReader::fail(const QString &message)
{
    *m_error = message;
    return false;
}

bool ProfileFileReader::failUnlessSet(const QString &message)
{
    // Tests for null and not for empty, so any text already in the caller's string when the read
    // starts is kept here and would hide this message.
    if (m_error->isNull())
        *m_error = message;
    return false;
}

bool ProfileFileReader::failOnReaderError()
{
    // True means there was nothing to report, which lets callers return this result directly at
    // the end of a loop. On an error, the reader's text replaces any earlier message.
    if (!m_reader.hasError())
        return true;
    return fail(m_reader.errorString());
}
