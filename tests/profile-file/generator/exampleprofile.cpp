/*
 * Builds one fixed profile of a solver run from recorded reply files and turns it into the bytes
 * of a profile document. The path starts with the play reply, which fills the run header; samples,
 * tables and errors from further replies follow, then fixed session details, and the result goes
 * to the profile writer. One reader object, shared by these steps, loads the replies and reports
 * problems through the caller's error string. A failed step ends the build with a null profile,
 * and so with an empty document.
 */
#include "exampleprofile.h"

#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/examples/generatorsession.h"
#include "profiler/examples/replytext.h"
#include "profiler/replies/positionmetrictableblockresponse.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"
#include "profiler/replies/sendmetricscollectedattheendresponse.h"

#include <QDir>
#include <QExplicitlySharedDataPointer>
#include <QFile>
#include <QHash>
#include <QTimeZone>

namespace {

// Reads the recorded replies of one gather.
class Replies
{
public:
    Replies(const QString &fixtures, QString *error) : m_fixtures(fixtures), m_error(error) {}

    // Returns a null pointer when the file can't be opened or parsed, so callers must test the
    // result before using it.
    template <typename T>
    QExplicitlySharedDataPointer<T> read(const QString &relative)
    {
        QFile file(QDir(m_fixtures).filePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read %1").arg(file.fileName()));
            return {};
        }
        // The parser writes to a local string, so its message goes through fail() and can't
        // replace an earlier one.
        QString why;
        auto reply = ReplyText::parse<T>(file.readAll(), relative, &why);
        if (!reply)
            fail(why);
        return reply;
    }

    bool failed() const { return m_failed; }

private:
    // Keeps the first message only: text already in the string stays. Callers should therefore
    // pass an empty string, or null if they don't want the message.
    void fail(const QString &text)
    {
        m_failed = true;
        if (m_error && m_error->isEmpty())
            *m_error = text;
    }

    QString m_fixtures;
    QString *m_error;
    bool m_failed = false;
};

// The day and the UTC zone are fixed, so the result doesn't depend on the clock or time zone of
// the machine.
QDateTime utc(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second), Qt::UTC);
}

IOSummary programOutput()
{
    // The committed profile keeps 10 first and 10 last lines.
    const QByteArray previous = qgetenv("KYR_KEEP_OUTPUT_LINES");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet("KYR_KEEP_OUTPUT_LINES");
    qputenv("KYR_KEEP_OUTPUT_LINES", "20");
    // Must be constructed while the variable holds 20. The old value is back before the first
    // addText call, so only the constructor runs under the changed setting.
    IOSummary summary;
    wasSet ? qputenv("KYR_KEEP_OUTPUT_LINES", previous) : qunsetenv("KYR_KEEP_OUTPUT_LINES");
    summary.addText(QStringLiteral("solver: 16 ranks, grid 512x512\n"), 1);
    summary.addText(QStringLiteral("warning: residual above tolerance in step 3\n"), 2);
    summary.addText(QStringLiteral("solver: converged after 40 steps\n"), 1);
    return summary;
}

ProfilerData::GatheredRun header(const ProfilerPlayResponse &play, const QString &fixtures, QString *error)
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = 3;
    run.target = QStringLiteral("/home/user/solver/solver");
    run.targetProcs = 16;
    run.nodes = 2;
    run.timestamp = utc(9, 30, 0);
    run.samplerStartOffset = 2;
    // 9:30:00 to 9:31:40 gives a run of 100 seconds.
    run.finishedTimestamp = utc(9, 31, 40);
    run.samplerStoppedEarly = false;
    // The line break, angle brackets and ampersand put characters into the profile that markup has
    // to escape.
    run.notes = QStringLiteral("Example run of the solver.\nTwo lines of notes, one with <markup> & such.");
    run.samplerKind = 1;
    run.wrapperKind = 0;
    run.metricDefinitions.setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    // On failure the run is returned half filled. The caller notices this by the error text, not
    // by the return value.
    if (!run.metricDefinitions.loadDirectory(QDir(fixtures).filePath(QStringLiteral("profiles/metrics")), error))
        return run;
    run.launchHost = QStringLiteral("login1");
    run.ompNumThreadsValues = play.ompNumThreadsStrings();
    run.gpuProfilingEnabled = true;
    run.pcSampling = true;
    run.memcpyAnalysis = true;
    run.cudaUsed = true;
    run.rocmUsed = false;
    run.ioSummary = programOutput();
    run.hasRegions = play.hasOmpRegions() ? ProfilerData::HasRegions::Yes : ProfilerData::HasRegions::No;
    run.ompRuntimes = play.ompRuntimes();
    run.libraries = play.libraries();
    return run;
}

// The samples of the one block, merged over the parts of both hosts.
bool addSamples(ProfilerData &profile, Replies &replies)
{
    auto block = replies.read<SampleBlockResponse>(QStringLiteral("profiles/replies/sample_block_ranks0-7.xml"));
    // Read before the first reply is tested, so both files are tried; if both fail, the error
    // names the first.
    auto other = replies.read<SampleBlockResponse>(QStringLiteral("profiles/replies/sample_block_ranks8-15.xml"));
    if (!block || !other || !block->merge(nullptr, other.data()))
        return false;
    // The list is taken before the block is cleared, and its pointers are used afterwards. This
    // relies on clearSamples() letting go of the samples without deleting them.
    const QList<Sample *> samples = block->samples();
    block->clearSamples();
    for (Sample *sample : samples)
        profile.addSample(sample);
    return true;
}

bool addTables(ProfilerData &profile, Replies &replies)
{
    // Starts empty and collects both parts, so the profile receives one merged table instead of
    // one per file.
    PositionMetricTableBlockResponse tables;
    for (const char *part : {"position_block_ranks0-3.xml", "position_block_ranks4-7.xml"}) {
        auto reply = replies.read<PositionMetricTableBlockResponse>(QStringLiteral("profiler-replies/") + QLatin1String(part));
        if (!reply || !tables.merge(nullptr, reply.data()))
            return false;
    }
    profile.addTorsampTable(tables.table());

    auto external = replies.read<SendMetricsCollectedAtTheEndResponse>(
        QStringLiteral("profiler-replies/external_metrics_rank0.xml"));
    auto errors = replies.read<SendMetricErrorsResponse>(QStringLiteral("profiler-replies/metric_errors_ranks0-3.xml"));
    if (!external || !errors)
        return false;
    profile.setMpiCallMetrics(external->mpiCallMetrics());
    ProfileMetricErrors stored;
    const MetricErrorMap received = errors->errors();
    for (auto byId = received.constBegin(); byId != received.constEnd(); ++byId) {
        for (auto byType = byId.value().constBegin(); byType != byId.value().constEnd(); ++byType) {
            // Errors are keyed by outer key, type and error id. If an id repeats within the same
            // type, the later error replaces the earlier one.
            for (const MetricError &error : byType.value())
                stored[byId.key()][byType.key()][error.errorId()] = error;
        }
    }
    profile.setMetricErrors(stored);
    return true;
}

// What the main window adds before it saves.
void addSessionDetails(ProfilerData &profile)
{
    profile.setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    profile.setCommandLine(QStringLiteral("mpirun -n 16 ./solver --grid 512"));
    profile.setPrologue({{QStringLiteral("MPI implementation"), QStringLiteral("Open MPI")},
                         {QStringLiteral("* number of processes"), QStringLiteral("16")},
                         {QStringLiteral("Working directory"), QStringLiteral("/home/user/solver")}});
    // The first and last paths differ only in the case of one letter, so code that ignores case
    // would find three files here, not four.
    for (const char *file : {"/src/solver/main.c", "/src/solver/compute.c", "/src/solver/kernels.cu", "/src/solver/Main.c"})
        profile.addFile(QLatin1String(file));
}

} // namespace

// Neither gather() nor document() calls this, so a caller that needs the fixed order must ask for
// it itself.
void ExampleProfile::fixHashOrder()
{
    GeneratorSession::fixHashOrder();
}

std::unique_ptr<ProfilerData> ExampleProfile::gather(const QString &fixtures, QString *error)
{
    Replies replies(fixtures, error);
    auto play = replies.read<ProfilerPlayResponse>(QStringLiteral("profiler-replies/play_ranks0-3.xml"));
    if (!play)
        return nullptr;
    // A separate string, because the test below needs one that starts empty, while the caller's
    // may be null or already hold text.
    QString definitionsError;
    auto profile = std::make_unique<ProfilerData>(header(*play, fixtures, &definitionsError));
    if (!definitionsError.isEmpty()) {
        if (error)
            *error = definitionsError;
        return nullptr;
    }
    profile->setFootprints(play->footprints());
    for (const ScalarMetric &metric : play->metrics())
        profile->addWholeRunMetric(metric);
    // Tables are not read if the samples fail. The partly filled profile is then destroyed with
    // its unique_ptr.
    if (!addSamples(*profile, replies) || !addTables(*profile, replies))
        return nullptr;
    // Runs after addTables(), which hands over the received errors as a whole map; entries added
    // before that could be lost.
    profile->addDisabledMetricErrors();
    addSessionDetails(*profile);
    return profile;
}

QByteArray ExampleProfile::document(const QString &fixtures, QString *error)
{
    const std::unique_ptr<ProfilerData> profile = gather(fixtures, error);
    return profile ? ProfileFileWriter::document(*profile) : QByteArray();
}
