/*
 * Plays the backend of a profiling run in-process: each command that reaches the far object comes
 * to answer() through its onSent callback, and the fixture replies, filled in from the run options
 * and the command's own parameters, are played back on the same object. ScriptedProfilerRun adds
 * the other end, a ProfilerSystem whose commands go to the session's model and which listens there
 * for the responses. One start() thus leads from orq_play through profilingComplete and the
 * gathering commands to dataReady. The callback holds a bare pointer to the scenario, so it has to
 * be cleared before the scenario goes.
 */
#include "scriptedprofilerrun.h"

#include "testsupport.h"

#include "debugger/model/vsystem2.h"
#include "profiler/data/profile/profilerdata.h"
#include "protocol/replies/exception.h"

#include <QDomDocument>

// Nothing is answered until attach() is called. The options are read when a command arrives, so a
// test may still change most of them after construction.
ScriptedProfilerScenario::ScriptedProfilerScenario(const ScriptedRunOptions &runOptions) : options(runOptions)
{
}

ScriptedProfilerScenario::~ScriptedProfilerScenario()
{
    // The far object may outlive the scenario, and its callback would then call into a destroyed
    // object.
    detach();
}

void ScriptedProfilerScenario::attach(ScriptedLSystem2Impl *far, const std::function<int()> &numSamples)
{
    // Lets go of an earlier far object first, so that at most one calls this scenario.
    detach();
    m_far = far;
    // Kept as a function, not a number, because the session learns its sample count only during
    // the run; it is called when the histograms are asked for.
    m_numSamples = numSamples;
    if (m_far)
        m_far->onSent = [this](const SentText &command) { answer(command); };
}

void ScriptedProfilerScenario::detach()
{
    // The QPointer is null when the far object went first, in which case there is no callback left
    // to clear.
    if (m_far)
        m_far->onSent = nullptr;
    m_far = nullptr;
}

// Two different objects are called system here: the member is the profiler session under test,
// session.system the model it talks through.
ScriptedProfilerRun::ScriptedProfilerRun(const ScriptedRunOptions &runOptions, const ProcessSet &selectedRanks)
    : ScriptedProfilerScenario(runOptions), session(runOptions.processes)
{
    // The flag from torsampTables is true only for a positive count: the default -1 and also 0
    // leave it false, although 0 still puts the metric into the play replies.
    system = std::make_unique<ProfilerSystem>(QStringLiteral("/work/solver"), options.processes, 2,
                                              ProfilerSystem::MpiUsed, ProfilerSystem::SharedSampler,
                                              ProfilerSystem::SharedWrapper, MetricDefinitions(), 0, 0, false, false,
                                              options.torsampTables > 0, QString(), selectedRanks,
                                              QStringLiteral("node01"));
    ProfilerSystem *s = system.get();
    VSystem2 *model = session.system.get();
    // The model is the context object, so the connection ends with it. The command is passed by
    // reference, which works because sender and model share a thread and the call is direct.
    QObject::connect(s, &ProfilerSystem::sendCommand, model, [model](Command &command) { model->sendCommand(command); });
    model->registerResponseListener(s);
    // Looks at the member on each call and gives 0 once the session has been reset.
    attach(session.far, [this] { return system ? system->numSamples() : 0; });

    // An exception without messages is recorded with an empty text, since value(0) does not fail
    // on an empty list.
    QObject::connect(s, &ProfilerSystem::reportException, [this](Exception *exception) {
        exceptions << QStringLiteral("%1: %2").arg(exception->firstCode()).arg(exception->messages().value(0));
    });
    // Gathering is started from here, so a test calls start() once and the run carries itself on
    // to dataReady.
    QObject::connect(s, &ProfilerSystem::profilingComplete, s, [this] {
        events << QStringLiteral("profilingComplete()");
        system->gatherSamples();
    });
    QObject::connect(s, &ProfilerSystem::dataReady, [this](ProfilerData *profile) {
        events << QStringLiteral("dataReady()");
        ++dataReadyCount;
        // Resetting a unique_ptr to the pointer it already holds would delete the profile and keep
        // a dangling pointer, so a repeated dataReady for the same profile only raises the count.
        // A different profile replaces and deletes the earlier one.
        if (data.get() != profile)
            data.reset(profile);
    });
    // Makes a slot for a signal with any number of numeric arguments, written out as they come: a
    // signal with the values 4 and 0 is recorded as "name(4,0)", one without arguments as
    // "name()". The name is kept as a pointer, so it must be a string literal.
    const auto note = [this](const char *name) {
        return [this, name](auto... values) {
            QStringList texts;
            ((texts << QString::number(values)), ...);
            events << QStringLiteral("%1(%2)").arg(QLatin1String(name), texts.join(QLatin1Char(',')));
        };
    };
    QObject::connect(s, &ProfilerSystem::profilingStarted, note("profilingStarted"));
    QObject::connect(s, &ProfilerSystem::profilingProgressChanged, note("profilingProgressChanged"));
    QObject::connect(s, &ProfilerSystem::profilingStopped, note("profilingStopped"));
    QObject::connect(s, &ProfilerSystem::analysisProgressChanged, note("analysisProgressChanged"));
    QObject::connect(s, &ProfilerSystem::gatherSamplesStarted, note("gatherSamplesStarted"));
    QObject::connect(s, &ProfilerSystem::gatherSamplesStopped, note("gatherSamplesStopped"));
    QObject::connect(s, &ProfilerSystem::gatherTorsampTablesStarted, note("gatherTorsampTablesStarted"));
    QObject::connect(s, &ProfilerSystem::gatherTorsampTablesStopped, note("gatherTorsampTablesStopped"));
    QObject::connect(s, &ProfilerSystem::noMpiWrapperWarning, note("noMpiWrapperWarning"));
}

ScriptedProfilerRun::~ScriptedProfilerRun()
{
    // Detached first, so that anything the session sends while it is being destroyed gets no
    // reply. The session then goes before the profile; left to the members, which are destroyed in
    // reverse order of declaration, the profile would go first.
    detach();
    system.reset();
    data.reset();
}

// Meant for one run per object: the count is not set back here, so the first profile would satisfy
// a second call as well.
bool ScriptedProfilerRun::runToData()
{
    system->start();
    return TestSupport::waitUntil([this] { return dataReadyCount > 0; }, 20000);
}

QString ScriptedProfilerScenario::reply(const QString &fixture, const QMap<QString, QString> &values)
{
    QString text = TestSupport::fixtureText(QStringLiteral("profiler-session/") + fixture);
    // Placeholders are replaced one key after the other in the map's sorted order. One without a
    // value stays in the text as it is, and an inserted value is searched again for the keys that
    // follow, which matters where filled fixtures are nested in others.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

// With the same value everywhere, min, max and mean are that value and the variance is 0; only the
// sum and the last rank depend on the size. A value of 1000 on 8 processes gives sum 8000 and
// maxRank 7.
QString ScriptedProfilerScenario::metricElement(const QString &name, qint64 value, int processes)
{
    return QStringLiteral("  <metric name=\"%1\" num=\"%2\" min=\"%3\" max=\"%3\" minRank=\"0\" maxRank=\"%4\" "
                          "sum=\"%5\" exact=\"yes\" mean=\"%3\" var=\"0\" M2=\"0\"/>")
        .arg(name)
        .arg(processes)
        .arg(value)
        .arg(std::max(processes - 1, 0))
        .arg(value * processes);
}

// Describes the first command of that name only, later ones are not looked at; an empty string
// means none was sent.
QString ScriptedProfilerRun::describeSent(const QString &commandName) const
{
    for (const SentText &entry : session.far->sent) {
        if (entry.name == commandName)
            return ModelSession::describe(entry.text);
    }
    return QString();
}

// The whole job as a rank range: "0-15" for 16 processes, "0-0" for one.
QString ScriptedProfilerScenario::nodes() const
{
    return QStringLiteral("0-%1").arg(options.processes - 1);
}

// Plays one fixture per block. A given order is taken as it stands and count is then ignored, so a
// test can shuffle, repeat or leave out blocks; an empty order means 0 to count - 1.
void ScriptedProfilerScenario::playBlocks(const QString &fixture, const SentText &command, int count,
                                     const QList<int> &order,
                                     const std::function<QMap<QString, QString>(int)> &valuesOf)
{
    QList<int> blocks = order;
    if (blocks.isEmpty()) {
        for (int i = 0; i < count; ++i)
            blocks << i;
    }
    Q_UNUSED(command)
    for (int block : blocks) {
        QMap<QString, QString> values = valuesOf(block);
        // Inserted after valuesOf, so these two keys win over any of the same name that it
        // returned.
        values.insert(QStringLiteral("nodes"), nodes());
        values.insert(QStringLiteral("block"), QString::number(block));
        m_far->playText(reply(fixture, values));
    }
}

void ScriptedProfilerScenario::answer(const SentText &command)
{
    const QHash<QString, QString> parameters = ScriptedLSystem2Impl::parametersOf(command.text);
    const int n = options.processes;
    // Replies find their command by its uid; this pair suits those that speak for the whole job at
    // once.
    const QMap<QString, QString> addressed{{QStringLiteral("uid"), QString::number(command.uid)},
                                           {QStringLiteral("nodes"), nodes()}};
    ScriptedLSystem2Impl *far = m_far;
    if (!far)
        return;
    // Noted before the name is looked at, so a command that no branch below handles is listed too,
    // although nothing is played for it.
    answered << command.name;

    if (command.name == QLatin1String("orq_play")) {
        far->playText(reply(QStringLiteral("sampler_init.xml"),
                            {{QStringLiteral("nodes"), nodes()}, {QStringLiteral("wrapped"), QStringLiteral("yes")}}));
        // Splits the ranks in two, the upper half taking the odd one: 16 gives 0-7 and 8-15, 5
        // gives 0-1 and 2-4. At least two processes are needed, as the lower range would otherwise
        // be empty.
        const int half = n / 2;
        const QStringList halves{QStringLiteral("0-%1").arg(half - 1), QStringLiteral("%1-%2").arg(half).arg(n - 1)};
        far->playText(reply(QStringLiteral("progress.xml"), {{QStringLiteral("nodes"), halves.value(0)},
                                                             {QStringLiteral("stopped"), QString::number(half)},
                                                             {QStringLiteral("analysing"), QStringLiteral("0")},
                                                             {QStringLiteral("progress"), QStringLiteral("0")}}));
        // Addressed to the upper half, but analysing and progress are figures for the whole job:
        // 16 and 50 * 16 = 800 for 16 processes.
        far->playText(reply(QStringLiteral("progress.xml"), {{QStringLiteral("nodes"), halves.value(1)},
                                                             {QStringLiteral("stopped"), QString::number(n - half)},
                                                             {QStringLiteral("analysing"), QString::number(n)},
                                                             {QStringLiteral("progress"), QString::number(50 * n)}}));
        for (int part = 0; part < 2; ++part) {
            // Metrics are made for the half's own size, so that the sums of both replies add up to
            // the job: 8 * 1000 twice is 16000 samples for 16 processes.
            const int size = part == 0 ? half : n - half;
            QStringList metrics{metricElement(QStringLiteral("num_samples"), options.recordedSamples, size),
                                metricElement(QStringLiteral("runtime_ms"), options.runtimeMs, size)};
            // A count of 0 still sends the metric with the value 0, which differs from the
            // negative default, where it is absent. The event lines metric goes only together with
            // the tables.
            if (options.torsampTables >= 0) {
                metrics << metricElement(QStringLiteral("num_torsamp_tables"), options.torsampTables, size);
                if (options.torsampLinesMetric)
                    metrics << metricElement(QStringLiteral("num_torsamp_event_lines"), options.torsampEventLines,
                                             size);
            }
            // Both halves carry the uid of the one orq_play command and differ in their nodes and
            // metrics.
            far->playText(reply(QStringLiteral("play.xml"),
                                {{QStringLiteral("uid"), QString::number(command.uid)},
                                 {QStringLiteral("nodes"), halves.value(part)},
                                 {QStringLiteral("stop_reason"), QString::number(options.stopReason)},
                                 {QStringLiteral("interrupted"), QStringLiteral("no")},
                                 {QStringLiteral("metrics"), metrics.join(QLatin1Char('\n'))}}));
        }
    } else if (command.name == QLatin1String("orq_send_external_metrics")) {
        far->playText(reply(QStringLiteral("external_metrics.xml"), addressed));
    } else if (command.name == QLatin1String("orq_send_samples")) {
        // The block layout is the session's choice and is read from its command, so the replies
        // follow whatever it asks for.
        const int numSamples = parameters.value(QStringLiteral("numSamples")).toInt();
        const int size = parameters.value(QStringLiteral("blockSize")).toInt();
        const int count = parameters.value(QStringLiteral("numBlocks")).toInt();
        const bool histograms = parameters.value(QStringLiteral("collectHistograms")) == QLatin1String("true");
        sampleBlockSize = size;
        sampleBlocksSent = count;
        QMap<QString, QString> values = addressed;
        values.insert(QStringLiteral("metrics"), metricElement(QStringLiteral("num_samples"), numSamples, n));
        far->playText(reply(QStringLiteral("send_samples.xml"), values));
        playBlocks(QStringLiteral("sample_block.xml"), command, count, options.sampleBlockOrder,
                   [=](int block) {
                       const int first = block * size;
                       // Clips the last block and empties any beyond it. With 1000 samples in
                       // blocks of 300, block 3 starts at 900 and holds 100; a block 4 would start
                       // at 1200 and hold 0 instead of -200.
                       const int inBlock = std::max(0, std::min(size, numSamples - first));
                       QStringList samples;
                       for (int i = 0; i < inBlock; ++i) {
                           // Each sample's value is its position in the run counted from 1, so a
                           // block put in the wrong place shows in the data. The first sample of
                           // block 3 above is 901, with the sum 901 * 16 = 14416 for 16 processes.
                           const int value = first + i + 1;
                           samples << reply(QStringLiteral("sample.xml"),
                                            {{QStringLiteral("value"), QString::number(value)},
                                             {QStringLiteral("sum"), QString::number(value * n)},
                                             {QStringLiteral("frames"), options.sampleFrames}});
                       }
                       return QMap<QString, QString>{
                           {QStringLiteral("size"), QString::number(size)},
                           {QStringLiteral("count"), QString::number(inBlock)},
                           {QStringLiteral("histograms"), histograms ? QStringLiteral("1") : QStringLiteral("0")},
                           {QStringLiteral("samples"), samples.join(QLatin1Char('\n'))}};
                   });
    } else if (command.name == QLatin1String("orq_metric_errors")) {
        far->playText(reply(QStringLiteral("metric_errors.xml"), addressed));
    } else if (command.name == QLatin1String("orq_send_histogram")) {
        const int size = parameters.value(QStringLiteral("blockSize")).toInt();
        const int count = parameters.value(QStringLiteral("numBlocks")).toInt();
        // Taken from the session through the function given to attach(), and 0 without one, which
        // makes every block empty.
        const int numSamples = m_numSamples ? m_numSamples() : 0;
        far->playText(reply(QStringLiteral("send_histograms.xml"), addressed));
        playBlocks(QStringLiteral("histogram_block.xml"), command, count, options.histogramBlockOrder,
                   [=](int block) {
                       // Same clipping as for the sample blocks, so each histogram block has one
                       // entry for each sample of the block with its number.
                       const int inBlock = std::max(0, std::min(size, numSamples - block * size));
                       QStringList entries;
                       for (int i = 0; i < inBlock; ++i)
                           entries << QStringLiteral("  <shist ignore_sample=\"false\"/>");
                       return QMap<QString, QString>{{QStringLiteral("size"), QString::number(size)},
                                                     {QStringLiteral("count"), QString::number(inBlock)},
                                                     {QStringLiteral("histograms"), entries.join(QLatin1Char('\n'))}};
                   });
    } else if (command.name == QLatin1String("orq_send_torsamp_tables")) {
        const int perTable = parameters.value(QStringLiteral("numBlocksPerTable")).toInt();
        const int tables = parameters.value(QStringLiteral("numTables")).toInt();
        far->playText(reply(QStringLiteral("send_torsamp_tables.xml"), addressed));
        playBlocks(QStringLiteral("position_block.xml"), command, perTable * tables, options.torsampBlockOrder,
                   [=](int block) {
                       return QMap<QString, QString>{{QStringLiteral("table"), QString::number(block / perTable)},
                                                     {QStringLiteral("line"), QString::number(10 + block)}};
                   });
    }
}
