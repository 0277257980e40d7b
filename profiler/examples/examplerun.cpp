/*
 * Turns a run described by hand into a ProfilerData, by writing the XML replies such a run would
 * give and parsing them back through the profiler's reply classes. The add methods record stacks,
 * metrics, kernels, transfers and tables, with amounts given as shapes, which are functions of the
 * window number. Nothing is evaluated for a sample until gather(), which walks the windows from
 * zero and samples the shapes in each. Metrics derived from stacks or transfers are computed from
 * the same records, so the charts agree with the trees. The metric definitions have to be loaded
 * before gather(), since the metric errors are worked out from them.
 */
#include "profiler/examples/examplerun.h"

#include "profiler/examples/replytext.h"
#include "profiler/data/functionclassifiers.h"
#include "profiler/data/sample.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"
#include "profiler/replies/positionmetrictableblockresponse.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A fixed instant in UTC, not the current time, so that building the profiles again gives the same
// timestamps on a machine in whatever time zone.
QDateTime exampleTime(int minutes)
{
    return QDateTime(QDate(2026, 3, 2), QTime(14, 0, 0), Qt::UTC).addSecs(60 * minutes);
}

// The samples each process takes in one window.
constexpr int kSamplesPerWindow = 20;

// Turns a shape's value into a whole count. Halves round away from zero, so 2.5 gives 3, and
// negative values, which a wave can produce, become 0.
int count(double value)
{
    return std::max(0, int(std::lround(value)));
}

// Core counts of one tree node or stack. The main-thread fields are subsets of the two totals, not
// further cores: a main thread that is computing adds to both `active` and `activeMain`.
struct Counts
{
    int active = 0;
    int sleeping = 0;
    int activeMain = 0;
    int sleepingMain = 0;

    void add(const Counts &other)
    {
        active += other.active;
        sleeping += other.sleeping;
        activeMain += other.activeMain;
        sleepingMain += other.sleepingMain;
    }
    // The main-thread counts need no test here, because they are part of the totals being added.
    bool empty() const { return active + sleeping == 0; }
};

void writeCounts(QXmlStreamWriter &writer, const Counts &counts)
{
    const std::pair<const char *, int> values[] = {{"active_cores", counts.active},
                                                   {"sleeping_cores", counts.sleeping},
                                                   {"active_main_threads", counts.activeMain},
                                                   {"sleeping_main_threads", counts.sleepingMain}};
    // Zero counts are left out, so a missing attribute stands for zero. The writer must still be
    // inside a start tag when this runs, before child elements are written.
    for (const auto &value : values) {
        if (value.second)
            writer.writeAttribute(QLatin1String(value.first), QString::number(value.second));
    }
}

// The start of a profiler reply of the backend, up to its own attributes.
void startReply(QXmlStreamWriter &writer, const char *name, const char *command, const char *uid, const QString &nodes)
{
    // Leaves the response element open with its start tag unfinished. The caller adds its own
    // attributes first, then the children, and closes the element itself.
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("response"));
    writer.writeAttribute(QStringLiteral("rns"), QStringLiteral("orq"));
    writer.writeAttribute(QStringLiteral("name"), QLatin1String(name));
    writer.writeAttribute(QStringLiteral("command"), QLatin1String(command));
    writer.writeAttribute(QStringLiteral("uid"), QLatin1String(uid));
    writer.writeAttribute(QStringLiteral("nodes"), nodes);
    writer.writeAttribute(QStringLiteral("mergeAllRequired"), QStringLiteral("yes"));
}

// A rank-by-rank metric element over the values of `ranks`.
void writeMetric(QXmlStreamWriter &writer, const QString &name, const std::vector<double> &values)
{
    // Without values there is no minimum to dereference and the mean would divide by zero, so no
    // element is written.
    if (values.empty())
        return;
    // On a tie both searches return the first position. Ranks that all share one value therefore
    // report rank 0 as both the lowest and the highest.
    const auto lowest = std::min_element(values.begin(), values.end());
    const auto highest = std::max_element(values.begin(), values.end());
    double sum = 0;
    for (double value : values)
        sum += value;
    const double mean = sum / double(values.size());
    // The sum of squared distances from the mean. Values 1, 2 and 3 have sum 6 and mean 2, which
    // gives 2 here and a variance of 2 / (3 - 1) = 1.
    double m2 = 0;
    for (double value : values)
        m2 += (value - mean) * (value - mean);
    // Twelve significant digits, because the default of six would blur large values such as byte
    // counts: 1234567 would be written as 1.23457e+06.
    const auto number = [](double value) { return QString::number(value, 'g', 12); };
    writer.writeStartElement(QStringLiteral("metric"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("num"), QString::number(values.size()));
    writer.writeAttribute(QStringLiteral("min"), number(*lowest));
    writer.writeAttribute(QStringLiteral("max"), number(*highest));
    writer.writeAttribute(QStringLiteral("minRank"), QString::number(lowest - values.begin()));
    writer.writeAttribute(QStringLiteral("maxRank"), QString::number(highest - values.begin()));
    writer.writeAttribute(QStringLiteral("sum"), number(sum));
    writer.writeAttribute(QStringLiteral("exact"), QStringLiteral("yes"));
    writer.writeAttribute(QStringLiteral("mean"), number(mean));
    // The sample variance divides by one less than the number of values, so a single value needs
    // its own case and gets 0.
    writer.writeAttribute(QStringLiteral("var"), number(values.size() > 1 ? m2 / double(values.size() - 1) : 0));
    writer.writeAttribute(QStringLiteral("M2"), number(m2));
    writer.writeEndElement();
}

// One node of a sample's CPU tree: the stacks through it, merged.
// The child of a stack tree's node at a frame, made when there is none
// yet (`made` says which).
template<typename Node>
Node *childAt(std::vector<std::unique_ptr<Node>> &children, const QString &function, const QString &file, int line,
              const QString &special, bool *made = nullptr)
{
    // A node is the same when function, file, line and special all match. Two calls from different
    // lines of one function therefore stay separate nodes. The search is linear and keeps children
    // in the order they were first added.
    for (const auto &node : children) {
        if (node->function == function && node->file == file && node->line == line && node->special == special)
            return node.get();
    }
    children.push_back(std::make_unique<Node>());
    // The pointer stays valid when the vector grows later, since the vector moves the owning
    // pointers and not the nodes. Callers rely on this while they walk down the tree.
    Node *node = children.back().get();
    node->function = function;
    node->file = file;
    node->line = line;
    node->special = special;
    // This is set to true on creation but not cleared when a node is found, so the caller has to
    // start it at false.
    if (made)
        *made = true;
    return node;
}

// Stacks that begin with the same frames share nodes. The counts include everything below a node:
// stacks main > a with 3 cores and main > b with 5 give main 8, a 3 and b 5.
struct TreeNode
{
    QString function;
    QString file;
    int line = 0;
    QString library;
    QString special;
    Counts counts;
    // Keyed by footprint hash and filled at the last frame of a stack, so these counts cover the
    // stacks ending here and not those passing through.
    QMap<QString, Counts> footprints;
    std::vector<std::unique_ptr<TreeNode>> children;

    // The library is not part of what identifies a node. It is taken from the stack that creates
    // the node, and later stacks reaching the same node leave it as it is.
    TreeNode *child(const QString &f, const QString &fl, int l, const QString &lib, const QString &s)
    {
        bool made = false;
        TreeNode *node = childAt(children, f, fl, l, s, &made);
        if (made)
            node->library = lib;
        return node;
    }

    // Writes the subtree depth first. The node's attributes have to come before the footprints and
    // child nodes, as the stream writer can add attributes only while the start tag is open.
    void write(QXmlStreamWriter &writer) const
    {
        writer.writeStartElement(QStringLiteral("node"));
        writer.writeAttribute(QStringLiteral("function"), function);
        writer.writeAttribute(QStringLiteral("file"), file);
        writer.writeAttribute(QStringLiteral("line"), QString::number(line));
        if (!library.isEmpty())
            writer.writeAttribute(QStringLiteral("library"), library);
        if (!special.isEmpty())
            writer.writeAttribute(QStringLiteral("special"), special);
        writeCounts(writer, counts);
        // The map iterates in order of hash, which keeps the output independent of the order the
        // stacks were added in.
        for (auto it = footprints.cbegin(); it != footprints.cend(); ++it) {
            writer.writeStartElement(QStringLiteral("footprint"));
            writer.writeAttribute(QStringLiteral("hash"), it.key());
            writeCounts(writer, it.value());
            writer.writeEndElement();
        }
        for (const auto &node : children) {
            if (!node->counts.empty())
                node->write(writer);
        }
        writer.writeEndElement();
    }
};

// One node of a sample's GPU kernel tree: the hits through it and their
// stall weights, summed over its children as the sampler sums them.
struct KernelNode
{
    QString function;
    QString file;
    int line = 0;
    QString special;
    quint64 hits = 0;
    // Weights summed over hits, not averages. The keys are written as attribute names, so they
    // must be valid XML names and differ from the other attributes of the node.
    QMap<QString, double> stalls;
    std::vector<std::unique_ptr<KernelNode>> children;

    // Kernel nodes keep no library, so unlike in the CPU tree there is nothing to fill in after
    // creation and `made` is not asked for.
    KernelNode *child(const QString &f, const QString &fl, int l, const QString &s)
    {
        return childAt(children, f, fl, l, s);
    }

    // Adds hits together with their stall weights, scaled by the hits. Ten hits at 0.3 followed by
    // five at 0.6 leave 3 + 3 = 6 under that stall. It changes this node alone, so the caller
    // repeats it for the nodes along the path.
    void add(quint64 more, const QMap<QString, double> &shares)
    {
        hits += more;
        for (auto it = shares.cbegin(); it != shares.cend(); ++it)
            stalls[it.key()] += it.value() * double(more);
    }

    // The attributes a GPU tree's node carries (its root's too).
    void writeCounts(QXmlStreamWriter &writer) const
    {
        // Both attributes carry the same number, as the example run keeps a single hit count per
        // node.
        writer.writeAttribute(QStringLiteral("process-hits"), QString::number(hits));
        writer.writeAttribute(QStringLiteral("kernel-hits"), QString::number(hits));
        if (!special.isEmpty())
            writer.writeAttribute(QStringLiteral("special"), special);
        for (auto it = stalls.cbegin(); it != stalls.cend(); ++it)
            writer.writeAttribute(it.key(), QString::number(it.value(), 'g', 6));
    }

    void write(QXmlStreamWriter &writer) const
    {
        writer.writeStartElement(QStringLiteral("node"));
        writer.writeAttribute(QStringLiteral("function"), function);
        // The program node has no source position, so file and line are left out together.
        if (!file.isEmpty()) {
            writer.writeAttribute(QStringLiteral("file"), file);
            writer.writeAttribute(QStringLiteral("line"), QString::number(line));
        }
        writeCounts(writer);
        for (const auto &node : children) {
            if (node->hits)
                node->write(writer);
        }
        writer.writeEndElement();
    }
};

} // namespace

// The run lasts one minute, which the windows divide evenly: 60 windows last one second each, 120
// half a second. Both `processes` and `windows` must be positive, since they are used as divisors
// and the rank ranges are written as 0 to processes - 1.
ExampleRun::ExampleRun(const QString &target, int processes, int nodes, int windows)
    : m_processes(processes), m_windows(windows)
{
    m_run.expectedSamples = windows;
    m_run.target = target;
    m_run.targetProcs = processes;
    m_run.nodes = nodes;
    m_run.timestamp = exampleTime(0);
    m_run.samplerStartOffset = 0;
    m_run.finishedTimestamp = exampleTime(1);
    m_run.samplerKind = 1;
    m_run.wrapperKind = 1;
    m_run.launchHost = QStringLiteral("login1");
    m_run.metricDefinitions.setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    // Relative file names in frames are resolved against the directory of the target, so the
    // target has to be known before a stack is added.
    m_sourceDirectory = QFileInfo(target).path();
}

// Paths starting with a slash or a dot are kept as given. Others are placed beside the program:
// with the target /opt/demo/wave, "wave.c" becomes /opt/demo/wave.c.
QString ExampleRun::debugPath(const QString &file) const
{
    return file.startsWith(QLatin1Char('/')) || file.startsWith(QLatin1Char('.'))
               ? file
               : m_sourceDirectory + QLatin1Char('/') + file;
}

bool ExampleRun::loadMetricDefinitions(QString *error)
{
    // Registers the compiled-in resources before the path below is read. Resources linked from a
    // static library may otherwise not be registered, and the directory would not be found.
    Q_INIT_RESOURCE(exampleprofiles);
    return m_run.metricDefinitions.loadDirectory(QStringLiteral(":/example-profiles/metrics"), error);
}

QVector<ExampleRun::Frame> ExampleRun::parseFrames(const QString &text) const
{
    static const QRegularExpression pattern(
        QStringLiteral("^([^@{]+)@(?:\\[([^\\]]*)\\]|([^:]+):(\\d+))(?:\\{([a-z_]+)\\})?$"));
    QVector<Frame> frames;
    for (const QString &part : text.split(QStringLiteral(" > "))) {
        const QRegularExpressionMatch match = pattern.match(part.trimmed());
        Frame frame;
        // Text that does not fit the pattern is not an error: the whole part becomes a function
        // name without file, line or library. A mistyped position therefore shows up as an odd
        // function name.
        if (!match.hasMatch()) {
            frame.function = part.trimmed();
            frames.append(frame);
            continue;
        }
        frame.function = match.captured(1);
        if (match.capturedLength(2)) {
            frame.library = match.captured(2);
        } else {
            frame.file = debugPath(match.captured(3));
            frame.line = match.captured(4).toInt();
            // Frames with a source position belong to the program itself, so its file name serves
            // as their library.
            frame.library = QFileInfo(m_run.target).fileName();
        }
        frame.special = match.captured(5);
        frames.append(frame);
    }
    return frames;
}

// The frames are parsed at once, but the shape is evaluated later for each window. Its value is a
// number of cores over all processes, not per process.
void ExampleRun::addStack(const QString &frames, const Shape &cores, Thread thread, const QString &footprint)
{
    m_stacks.append({parseFrames(frames), cores, thread, footprint});
}

// The spread is a fraction to either side of the value: 0.1 lets the ranks range from 90% to 110%
// of it.
void ExampleRun::addMetric(const QString &name, const Shape &value, double spread)
{
    m_metrics.append({name, value, spread});
}

void ExampleRun::addKernel(const QString &frames, const Shape &hits, const QMap<QString, double> &stallWeights)
{
    m_kernels.append({parseFrames(frames), hits, stallWeights});
}

// The empty shape is never called, because metricValue() derives this metric from the stacks. With
// a spread of 0 all ranks get the same percentage.
void ExampleRun::addMpiCallTime(const QString &name)
{
    m_metrics.append({name, Shape(), 0, Source::MpiStacks});
}

// Records one call that may last several windows. `busy` gives how many processes' worth of a
// window it fills, and the total is needed beforehand to divide the bytes. Busy 0.5 in windows 3
// and 4 gives a first window of 3 and a total of 1.0.
void ExampleRun::addTransfer(const QString &frames, const Shape &busy, double bytes, const QString &rateMetric)
{
    Transfer transfer{parseFrames(frames), busy, bytes, rateMetric};
    for (int window = 0; window < m_windows; ++window) {
        const double share = std::max(0.0, busy(window));
        // The first window with work is kept, since a negative index marks that none has been
        // found yet. writeTransfer() counts the call there.
        if (share > 0 && transfer.firstWindow < 0)
            transfer.firstWindow = window;
        transfer.busyWindows += share;
    }
    m_transfers.append(transfer);
    // Several transfers may feed one rate metric, which must be written once per sample. If a
    // metric of that name was added before, by whatever method, it stays and keeps its own source.
    if (!rateMetric.isEmpty()
        && std::none_of(m_metrics.cbegin(), m_metrics.cend(), [&](const Metric &m) { return m.name == rateMetric; }))
        m_metrics.append({rateMetric, Shape(), 0, Source::Transfers});
}

double ExampleRun::windowSeconds() const
{
    // The run is taken to last at least one second, so that rates dividing by this length never
    // divide by zero.
    return double(std::max<qint64>(1, m_run.timestamp.secsTo(m_run.finishedTimestamp))) / m_windows;
}

double ExampleRun::transferBytes(const Transfer &transfer, int window) const
{
    if (transfer.busyWindows <= 0)
        return 0;
    return std::round(transfer.bytes * std::max(0.0, transfer.busy(window)) / transfer.busyWindows);
}

double ExampleRun::metricValue(const Metric &metric, int window) const
{
    switch (metric.source) {
    case Source::Shape:
        return metric.value(window);
    // The percentage of processes that are inside MPI. The cores are rounded with count(), just as
    // in writeSample(), so the chart matches the tree. A stack counts once however many MPI frames
    // it has, and worker threads are left out because they would count a process twice. Four cores
    // of eight processes give 50.
    case Source::MpiStacks: {
        int inMpi = 0;
        for (const Stack &stack : m_stacks) {
            const bool mpi = std::any_of(stack.frames.cbegin(), stack.frames.cend(),
                                         [](const Frame &frame) { return isMPIFunction(frame.function); });
            if (mpi && stack.thread != Thread::Worker)
                inMpi += count(stack.cores(window));
        }
        return 100.0 * inMpi / m_processes;
    }
    // Transfers sharing this rate metric are summed before the division, which gives bytes per
    // second over the window.
    case Source::Transfers: {
        double bytes = 0;
        for (const Transfer &transfer : m_transfers) {
            if (transfer.rateMetric == metric.name)
                bytes += transferBytes(transfer, window);
        }
        return bytes / windowSeconds();
    }
    }
    return 0;
}

// The hash is what addStack() names as its footprint. The two are not checked against each other,
// so they have to be spelled alike. The labels run from the outermost to the innermost.
void ExampleRun::addFootprint(const QString &hash, const QStringList &labels)
{
    m_footprints.append({hash, labels});
}

void ExampleRun::addLibrary(const QString &baseName, const QString &path)
{
    m_libraries.append({baseName, path});
}

// A table entry is a single position, so frames after the first are ignored.
void ExampleRun::addTableEntry(const QString &table, const QString &displayName, const QString &frame, double hits)
{
    const QVector<Frame> frames = parseFrames(frame);
    m_tableEntries.append({table, displayName, frames.value(0), hits});
}

QByteArray ExampleRun::tableBlock() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    startReply(writer, "orq_send_position_metric_block_response", "orq_send_position_metric_block", "3",
               QStringLiteral("0-%1").arg(m_processes - 1));
    writer.writeAttribute(QStringLiteral("bundle_name"), QStringLiteral("torsamp_position_metric_tables"));
    writer.writeAttribute(QStringLiteral("block_number"), QStringLiteral("0"));
    // Tables keep the order in which their names first appear. Entries of one table need not be
    // added next to each other.
    QStringList tables;
    for (const TableEntry &entry : m_tableEntries) {
        if (!tables.contains(entry.table))
            tables.append(entry.table);
    }
    for (const QString &table : tables) {
        QVector<TableEntry> entries;
        for (const TableEntry &entry : m_tableEntries) {
            if (entry.table == table)
                entries.append(entry);
        }
        writer.writeStartElement(QStringLiteral("metric_bundle"));
        writer.writeAttribute(QStringLiteral("type"), QStringLiteral("position_metric_table"));
        // The first entry's display name serves the whole table, and names given with later
        // entries are not used. There is a first entry, as the table names were collected from the
        // entries.
        writer.writeAttribute(QStringLiteral("display_name"), entries.first().displayName);
        writer.writeAttribute(QStringLiteral("name"), table);
        writer.writeAttribute(QStringLiteral("brief_description"), entries.first().displayName + QStringLiteral(" by line"));
        writer.writeAttribute(QStringLiteral("full_description"), QString());
        writer.writeAttribute(QStringLiteral("num_entries"), QString::number(entries.size()));
        writer.writeAttribute(QStringLiteral("num_merged"), QString::number(m_processes));
        writer.writeAttribute(QStringLiteral("lowest_rank"), QStringLiteral("0"));
        for (const TableEntry &entry : entries) {
            writer.writeStartElement(QStringLiteral("metric_bundle_entry"));
            writer.writeAttribute(QStringLiteral("type"), QStringLiteral("position_metric_table_entry"));
            writer.writeAttribute(QStringLiteral("file"), entry.frame.file);
            writer.writeAttribute(QStringLiteral("function"), entry.frame.function);
            writer.writeAttribute(QStringLiteral("line"), QString::number(entry.frame.line));
            writer.writeAttribute(QStringLiteral("library"), entry.frame.library);
            std::vector<double> values;
            // Varies the hits by rank in a cycle of five, from 90% to 110%. An entry of 100 hits
            // gives 90, 95, 100, 105, 110 and then 90 again.
            for (int rank = 0; rank < m_processes; ++rank)
                values.push_back(std::round(entry.hits * (0.9 + 0.05 * (rank % 5))));
            writeMetric(writer, QStringLiteral("num_hits"), values);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

ExampleRun::Shape ExampleRun::level(double value)
{
    return [value](int) { return value; };
}

// A sine around `value`, with period and offset in windows. Value 10, amplitude 0.2, period 8 and
// offset 0 give 12 at window 2 and 8 at window 6. The period must not be zero. An amplitude above
// 1 dips below zero, which the users of shapes clamp.
ExampleRun::Shape ExampleRun::wave(double value, double amplitude, double period, double offset)
{
    return [=](int window) { return value * (1.0 + amplitude * std::sin(6.283185307 * (window + offset) / period)); };
}

ExampleRun::Shape ExampleRun::during(double value, double from, double to, int windows)
{
    return [=](int window) {
        // `from` and `to` are fractions of the run, tested against the middle of the window. With
        // 10 windows, 0.2 to 0.5 covers windows 2, 3 and 4. The end is exclusive, so phases that
        // meet at a fraction do not overlap.
        const double at = (window + 0.5) / double(windows);
        return at >= from && at < to ? value : 0.0;
    };
}

QByteArray ExampleRun::playReply() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("response"));
    const auto yesNo = [](bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); };
    // OpenMP regions are not declared separately: one frame marked {omp} is enough. The flag then
    // decides the region attributes and the thread-count element, which have to agree.
    bool regions = false;
    for (const Stack &stack : m_stacks) {
        for (const Frame &frame : stack.frames)
            regions = regions || frame.special == QLatin1String("omp");
    }
    const QList<QPair<QString, QString>> attributes = {
        {QStringLiteral("rns"), QStringLiteral("orq")},
        {QStringLiteral("name"), QStringLiteral("orq_play_response")},
        {QStringLiteral("command"), QStringLiteral("orq_play")},
        {QStringLiteral("uid"), QStringLiteral("1")},
        {QStringLiteral("nodes"), QStringLiteral("0-%1").arg(m_processes - 1)},
        {QStringLiteral("mergeAllRequired"), QStringLiteral("yes")},
        {QStringLiteral("stop_reason"), QStringLiteral("0")},
        {QStringLiteral("interrupted"), QStringLiteral("no")},
        {QStringLiteral("mpi_thread_multiple"), QStringLiteral("no")},
        {QStringLiteral("gpu_profiling_enabled"), yesNo(m_run.gpuProfilingEnabled)},
        {QStringLiteral("cuda_used"), yesNo(m_run.cudaUsed)},
        {QStringLiteral("rocm_used"), yesNo(m_run.rocmUsed)},
        {QStringLiteral("num_unknown_instructions"), QStringLiteral("0")},
        {QStringLiteral("num_omp_num_threads_strings"), QString::number(regions ? 1 : 0)},
        {QStringLiteral("ignore_profile"), QStringLiteral("no")},
        {QStringLiteral("has_omp_regions"), yesNo(regions)},
        {QStringLiteral("omp_runtime"), regions ? QStringLiteral("gcc") : QString()},
        {QStringLiteral("architecture"), QStringLiteral("x86_64")},
        {QStringLiteral("processor_type"), QStringLiteral("Unknown")},
    };
    for (const auto &attribute : attributes) {
        // An empty value means that the attribute is left out, which is how a run without regions
        // has no omp_runtime.
        if (!attribute.second.isEmpty())
            writer.writeAttribute(attribute.first, attribute.second);
    }
    const double seconds = m_run.timestamp.secsTo(m_run.finishedTimestamp);
    writeMetric(writer, QStringLiteral("num_samples"),
                std::vector<double>(size_t(m_processes), m_windows * double(kSamplesPerWindow)));
    writeMetric(writer, QStringLiteral("runtime_ms"), std::vector<double>(size_t(m_processes), seconds * 1000.0));
    // What the sampler reports of the nodes and of its own pace: whole
    // numbers, as it measures them.
    const auto perRank = [this](double value) { return std::vector<double>(size_t(m_processes), value); };
    // The mean time between samples in nanoseconds. Sixty seconds in 100 windows of 20 samples
    // give 60e9 / 2000 = 30000000.
    writeMetric(writer, QStringLiteral("interval_measured"),
                perRank(std::round(seconds * 1e9 / (m_windows * double(kSamplesPerWindow)))));
    writeMetric(writer, QStringLiteral("num_cores_per_node"), perRank(m_logicalCoresPerNode));
    writeMetric(writer, QStringLiteral("num_physical_cores_per_node"), perRank(m_physicalCoresPerNode));
    if (m_ompThreadsPerProcess > 0)
        writeMetric(writer, QStringLiteral("num_omp_threads_per_process"), perRank(m_ompThreadsPerProcess));
    // Exactly one element is written, matching the count of 1 given in num_omp_num_threads_strings
    // above.
    if (regions) {
        writer.writeStartElement(QStringLiteral("omp_num_threads"));
        writer.writeAttribute(QStringLiteral("value"), QStringLiteral("4"));
        writer.writeEndElement();
    }
    for (const auto &library : m_libraries) {
        writer.writeStartElement(QStringLiteral("library"));
        writer.writeAttribute(QStringLiteral("basename"), library.first);
        writer.writeAttribute(QStringLiteral("path"), library.second);
        writer.writeEndElement();
    }
    writer.writeStartElement(QStringLiteral("footprints_hash_table"));
    writer.writeAttribute(QStringLiteral("num_entries"), QString::number(m_footprints.size()));
    for (const auto &footprint : m_footprints) {
        writer.writeStartElement(QStringLiteral("footprint_hash_entry"));
        writer.writeAttribute(QStringLiteral("hash"), footprint.first);
        writer.writeAttribute(QStringLiteral("num_entries"), QString::number(footprint.second.size()));
        // The labels are nested, not listed side by side: each is opened inside the one before.
        // They can be closed only after the last is open, hence the second loop.
        for (const QString &label : footprint.second) {
            writer.writeStartElement(QStringLiteral("label"));
            writer.writeAttribute(QStringLiteral("name"), label);
        }
        for (int i = 0; i < footprint.second.size(); ++i)
            writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// Writes one window. The CPU tree is built completely before anything is written, because its
// totals become attributes of the sample element.
void ExampleRun::writeSample(QXmlStreamWriter &writer, int window) const
{
    TreeNode root;
    for (const Stack &stack : m_stacks) {
        const int cores = count(stack.cores(window));
        // A stack that rounds to zero cores is skipped entirely, so it leaves no empty nodes in
        // the tree.
        if (!cores)
            continue;
        Counts counts;
        // A sleeping stack is taken to be a main thread, so it raises both sleeping counts. Of the
        // active stacks, just those of Thread::Main count as main threads, and workers raise
        // `active` alone.
        if (stack.thread == Thread::Sleeping) {
            counts.sleeping = cores;
            counts.sleepingMain = cores;
        } else {
            counts.active = cores;
            counts.activeMain = stack.thread == Thread::Main ? cores : 0;
        }
        root.counts.add(counts);
        TreeNode *node = &root;
        for (const Frame &frame : stack.frames) {
            node = node->child(frame.function, frame.file, frame.line, frame.library, frame.special);
            node->counts.add(counts);
        }
        // `node` is now the last frame of the stack, the one place where the footprint is
        // recorded.
        if (!stack.footprint.isEmpty())
            node->footprints[stack.footprint].add(counts);
    }
    writer.writeStartElement(QStringLiteral("sample"));
    writer.writeAttribute(QStringLiteral("new"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("num_hosts"), QStringLiteral("1"));
    writeCounts(writer, root.counts);
    // The root has no frame of its own. Its counts went to the sample element, so writing starts
    // with its children.
    for (const auto &node : root.children) {
        if (!node->counts.empty())
            node->write(writer);
    }

    if (!m_kernels.isEmpty()) {
        // The program, its kernels and the lines in them, as the sampler
        // gathers a kernel's samples.
        KernelNode kernels;
        // The program node is made even when no kernel ran. That does no harm, as nothing is
        // written unless the root has hits.
        KernelNode *program = kernels.child(QFileInfo(m_run.target).fileName(), QString(), 0, QStringLiteral("program"));
        for (const Kernel &kernel : m_kernels) {
            const quint64 hits = quint64(count(kernel.hits(window)));
            if (!hits)
                continue;
            // The root and the program node lie on every kernel's path but are not among its
            // frames, so they are raised here and the loop below handles the rest.
            kernels.add(hits, kernel.stalls);
            program->add(hits, kernel.stalls);
            KernelNode *node = program;
            for (const Frame &frame : kernel.frames) {
                node = node->child(frame.function, frame.file, frame.line, frame.special);
                node->add(hits, kernel.stalls);
            }
        }
        if (kernels.hits) {
            writer.writeStartElement(QStringLiteral("gpu-profile"));
            kernels.writeCounts(writer);
            program->write(writer);
            writer.writeEndElement();
        }
    }

    if (!m_transfers.isEmpty()) {
        writer.writeStartElement(QStringLiteral("gpu_mem_psv"));
        for (const Transfer &transfer : m_transfers)
            writeTransfer(writer, transfer, window);
        writer.writeEndElement();
    }

    for (const Metric &metric : m_metrics) {
        std::vector<double> values;
        const double value = metricValue(metric, window);
        // The pattern depends on rank and window alone, so it repeats exactly from build to build.
        // The offset runs from -0.5 to 0.5. For value 50 and spread 0.1 in window 0, rank 0 gets
        // 45 and rank 1, with offset 0.2, gets 52. Results below zero are raised to zero.
        for (int rank = 0; rank < m_processes; ++rank) {
            // A fixed, uneven spread from rank to rank.
            const double offset = double((rank * 7 + window * 3) % 11) / 10.0 - 0.5;
            values.push_back(std::max(0.0, value * (1.0 + metric.spread * 2 * offset)));
        }
        writeMetric(writer, metric.name, values);
    }
    writer.writeEndElement();
}

// A metric error for every time-series metric of the definitions that the
// run records no values for.
QByteArray ExampleRun::metricErrorsReply() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    startReply(writer, "orq_metric_errors_response", "orq_send_metric_errors", "4",
               QStringLiteral("0-%1").arg(m_processes - 1));
    // The leading colons select the profiler's own Metric type, as the run has a nested type of
    // the same name. If no definitions were loaded the map has nothing to report and the reply
    // holds no errors.
    const QMap<QString, ::Metric> defined = m_run.metricDefinitions.timeDomainMetrics();
    for (auto it = defined.cbegin(); it != defined.cend(); ++it) {
        const bool recorded = std::any_of(m_metrics.cbegin(), m_metrics.cend(),
                                          [&](const Metric &metric) { return metric.name == it.key(); });
        if (recorded)
            continue;
        // An empty element still accepts attributes until the next write and closes itself, so it
        // has no matching end call.
        writer.writeEmptyElement(QStringLiteral("metric_error"));
        writer.writeAttribute(QStringLiteral("metric_id"), it.key());
        writer.writeAttribute(QStringLiteral("error_id"), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("error_type"), QStringLiteral("metric_error"));
        writer.writeAttribute(QStringLiteral("message"), QStringLiteral("Not available on this system"));
        writer.writeAttribute(QStringLiteral("rank_list"), QStringLiteral("0-%1").arg(m_processes - 1));
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// A call site's transfer in a window: its frames, the bytes it moved and
// the time it took there, the call counted in the window it began in, and
// the hits of the share of the window it took.
void ExampleRun::writeTransfer(QXmlStreamWriter &writer, const Transfer &transfer, int window) const
{
    const double bytes = transferBytes(transfer, window);
    // A window without bytes gets no nodes at all, which also covers a share so small that it
    // rounds to zero.
    if (bytes <= 0)
        return;
    const double share = std::max(0.0, transfer.busy(window));
    const double seconds = share * windowSeconds();
    // The length of the whole call, not of its part in this window. With one-second windows and
    // busy 0.5 in two of them, each window reports 0.5 seconds and the call time is 1.0.
    const double callSeconds = transfer.busyWindows * windowSeconds();
    // A process busy transferring for a whole window counts for
    // hitsPerProcessWindow hits, not for the samples it takes in the window:
    // the hits are the share of the window the transfer took.
    const double capacity = double(m_processes) * hitsPerProcessWindow;
    // At least one hit is given so that a short transfer remains visible, and at most what all
    // processes could collect in a window.
    const double hits = std::clamp(std::round(share * hitsPerProcessWindow), 1.0, capacity);
    // The start tags are nested without being closed, so the metrics that follow land in the
    // innermost frame. The loop at the end closes as many elements as were opened here.
    for (const Frame &frame : transfer.frames) {
        writer.writeStartElement(QStringLiteral("node"));
        writer.writeAttribute(QStringLiteral("function"), frame.function);
        if (!frame.file.isEmpty()) {
            writer.writeAttribute(QStringLiteral("file"), frame.file);
            writer.writeAttribute(QStringLiteral("line"), QString::number(frame.line));
        }
        if (!frame.library.isEmpty())
            writer.writeAttribute(QStringLiteral("library"), frame.library);
    }
    // The call count is 1 in the first busy window and 0 afterwards, so adding up the windows
    // gives one call. The smallest and largest sizes and times describe that whole call and are
    // the same in each window it spans.
    const std::pair<const char *, double> metrics[] = {
        {"orq_gpu_mem_bytes", bytes},
        {"orq_gpu_mem_calls", window == transfer.firstWindow ? 1.0 : 0.0},
        {"orq_gpu_mem_time", seconds},
        {"orq_gpu_mem_hits", hits},
        {"orq_gpu_mem_min_bytes", std::round(transfer.bytes)},
        {"orq_gpu_mem_max_bytes", std::round(transfer.bytes)},
        {"orq_gpu_mem_min_time", callSeconds},
        {"orq_gpu_mem_max_time", callSeconds},
    };
    for (const auto &metric : metrics)
        writeMetric(writer, QLatin1String(metric.first), {metric.second});
    for (int i = 0; i < transfer.frames.size(); ++i)
        writer.writeEndElement();
}

// All windows go into a single block, so the block size equals the number of samples and the block
// number is 0.
QByteArray ExampleRun::sampleBlock() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    startReply(writer, "orq_sample_block_response", "orq_send_sample_block", "2", QStringLiteral("n0"));
    writer.writeAttribute(QStringLiteral("block_size"), QString::number(m_windows));
    writer.writeAttribute(QStringLiteral("block_number"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("num_samples"), QString::number(m_windows));
    writer.writeAttribute(QStringLiteral("profiled_ranks"), QStringLiteral("0-%1").arg(m_processes - 1));
    writer.writeAttribute(QStringLiteral("collecting_histograms"), QStringLiteral("0"));
    for (int window = 0; window < m_windows; ++window)
        writeSample(writer, window);
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// Returns null when a reply fails to parse, with `error` passed to the parser for the reason. The
// method is const and works on a copy of the run, so it can be called again.
std::unique_ptr<ProfilerData> ExampleRun::gather(QString *error) const
{
    auto play = ReplyText::parse<ProfilerPlayResponse>(playReply(), QStringLiteral("the play reply"), error);
    auto block = ReplyText::parse<SampleBlockResponse>(sampleBlock(), QStringLiteral("the sample block"), error);
    auto errors = ReplyText::parse<SendMetricErrorsResponse>(metricErrorsReply(), QStringLiteral("the metric errors"), error);
    if (!play || !block || !errors)
        return nullptr;
    ProfilerData::GatheredRun run = m_run;
    // These values come from the parsed reply, not from the recorded members, and have to be set
    // before the profile is constructed from `run`.
    run.ompNumThreadsValues = play->ompNumThreadsStrings();
    run.hasRegions = play->hasOmpRegions() ? ProfilerData::HasRegions::Yes : ProfilerData::HasRegions::No;
    run.ompRuntimes = play->ompRuntimes();
    run.libraries = play->libraries();
    auto profile = std::make_unique<ProfilerData>(run);
    profile->setFootprints(play->footprints());
    for (const ScalarMetric &metric : play->metrics())
        profile->addWholeRunMetric(metric);
    // The list is taken before the block is emptied, and the samples are then handed to the
    // profile. This relies on clearSamples() letting go of them without deleting them.
    const QList<Sample *> samples = block->samples();
    block->clearSamples();
    for (Sample *sample : samples)
        profile->addSample(sample);
    // A run without table entries skips this reply altogether. A table that fails to parse makes
    // the whole gathering fail.
    if (!m_tableEntries.isEmpty()) {
        auto tables = ReplyText::parse<PositionMetricTableBlockResponse>(tableBlock(), QStringLiteral("the table block"), error);
        if (!tables)
            return nullptr;
        profile->addTorsampTable(tables->table());
    }
    profile->setMetricErrors(errors->errors());
    profile->addDisabledMetricErrors();
    profile->setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    if (!m_commandLine.isEmpty())
        profile->setCommandLine(m_commandLine);
    // Collects the source files of stacks and kernels, once each and in order of first use. Frames
    // known just by their library have no file and are passed over.
    QStringList files;
    for (const Stack &stack : m_stacks) {
        for (const Frame &frame : stack.frames) {
            if (!frame.file.isEmpty() && !files.contains(frame.file))
                files.append(frame.file);
        }
    }
    for (const Kernel &kernel : m_kernels) {
        for (const Frame &frame : kernel.frames) {
            if (!frame.file.isEmpty() && !files.contains(frame.file))
                files.append(frame.file);
        }
    }
    for (const QString &file : files)
        profile->addFile(file);
    return profile;
}
