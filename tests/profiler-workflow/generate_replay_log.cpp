// Records the communications log of the log replay's fixture: two profiling
// sessions of the scripted backend one after the other, written by the
// stream's own log writer. Not a test: the test program of this folder runs
// it by name,
//
//     tests-profiler-workflow generate_replay_log <output .log file>
//
// and tests/fixtures/README.md says when.

#include "scriptedprofilerrun.h"

#include "testmain.h"
#include "testsupport.h"

#include "profiler/replies/orqresponsefactoryplugin.h"
#include "protocol/commands/command.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/stream/xmllog.h"

#include <QApplication>
#include <QFile>
#include <QHash>

#include <cstdio>

namespace {

// One session: the tree server's init with the target, its reply, the
// profiling run with the options given, and the source files.
bool recordSession(const QString &path, const QString &target, const ScriptedRunOptions &options)
{
    XmlLog log(QStringLiteral("generate_replay_log"));
    log.setLogFile(path);
    ScriptedProfilerRun run(options);
    run.session.far->communicationsLog = &log;

    Command init(QStringLiteral("init"), QStringLiteral("treeserver"));
    init.setProcesses(VProcess::allProcesses());
    init.setArgument(QStringLiteral("target"), target);
    run.session.system->sendCommand(init);
    log.logMessage(ScriptedProfilerRun::reply(QStringLiteral("init_succeeded.xml"), {{QStringLiteral("target"), target}}));

    if (!run.runToData())
        return false;

    Command files(QStringLiteral("get files"), QStringLiteral("zozaz"));
    files.setProcesses(VProcess::allProcesses());
    run.session.system->sendCommand(files);
    log.logMessage(ScriptedProfilerRun::reply(
        QStringLiteral("files.xml"), {{QStringLiteral("uid"), QString::number(files.uid())},
                                      {QStringLiteral("nodes"), QStringLiteral("0-%1").arg(options.processes - 1)},
                                      {QStringLiteral("target"), target}}));
    run.session.far->communicationsLog = nullptr;
    log.closeLogFile();
    return true;
}

} // namespace

int generateReplayLog(int argc, char *argv[])
{
    qSetGlobalQHashSeed(0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORQ_ENABLE_HISTOGRAMS", "1");
    qunsetenv("ORQ_NUM_SAMPLES");
    qunsetenv("KYR_OVERWRITE_LOG");
    qunsetenv("ORQ_OVERWRITE_LOG");
    qunsetenv("MORVANE_OVERWRITE_LOG");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_replay_log <output file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile::remove(path);
    installScriptedLaunchSide();
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);

    ScriptedRunOptions first;
    first.processes = 4;
    first.recordedSamples = 6;
    ScriptedRunOptions second;
    second.processes = 2;
    second.recordedSamples = 3;
    if (!recordSession(path, QStringLiteral("/work/solver"), first)
        || !recordSession(path, QStringLiteral("/work/other"), second)) {
        std::fprintf(stderr, "generate_replay_log: the scripted run did not deliver its profile\n");
        return 1;
    }
    return 0;
}

CORVETH_TEST_REGISTER(GenerateReplayLog, return generateReplayLog(argc, argv);)
