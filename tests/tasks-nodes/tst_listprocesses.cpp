// The node process listing, the whole way: the runner service runs the task
// on the global pool, the task runs one node listing per host through the
// installation's real remote-exec script, and a stand-in for the SSH client
// (first on PATH, tests/support/nodestandin.h) plays the nodes: it answers
// with a recorded backend listing, hangs, fails, or waits for its peers. It
// records the words it was given and the words the far shell would see.
//
// The nodes are pseudo-host addresses (127.42.42.x): never this machine and
// never looked up, so no test here asks a name server anything.

#include "common/proctableentry.h"
#include "common/productpaths.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "launch/remoteprocesslistimpl.h"
#include "launch/values/launchconfig.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "nodestandin.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <signal.h>

using launch::internal::RemoteProcessListImpl;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList readLines(const QString &path)
{
    QString text = QString::fromLocal8Bit(readFile(path));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}



const QString nodeA = QStringLiteral("127.42.42.1");
const QString nodeB = QStringLiteral("127.42.42.2");
const QString nodeC = QStringLiteral("127.42.42.3");
const QString nodeD = QStringLiteral("127.42.42.4");

struct TaskRun {
    bool finished = false;
    bool success = false;
    QVariant output;
    QList<QVariantList> progress; // progress, status text, please-wait text
    QList<AttachList> partials;
    QList<QVariantMap> failures;  // partial results for hosts that answered with an error
    int partialsAtFinish = -1;    // partial results delivered before the finish
    QStringList abort;            // reason, details
};

// Whether the process has ended: gone, or a zombie not yet reaped.
bool processEnded(const QByteArray &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestListProcesses : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_install; // a path the far shell must not split or expand
    QString m_state;
    QByteArray m_recorded;

    QString statePath(const QString &name) const { return m_state + QLatin1Char('/') + name; }
    QString backendPath() const { return m_install + QStringLiteral("/corveth-backend"); }

    TaskRun runScan(const QStringList &hosts, const std::function<void(BackgroundTaskRunnerImpl &)> &whileRunning = {},
                    int timeoutMs = 120000)
    {
        BackgroundTaskRunnerImpl runner;
        QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
        QSignalSpy progress(&runner, &BackgroundTaskRunnerImpl::progressUpdate);
        QSignalSpy partial(&runner, &BackgroundTaskRunnerImpl::partialResult);
        QSignalSpy aborted(&runner, &BackgroundTaskRunnerImpl::abortReport);
        const QVariantMap properties{ { QStringLiteral("hostNames"), hosts },
                                      { QStringLiteral("launchConfig"), QVariant::fromValue(LaunchConfig()) } };
        TaskRun run;
        QObject::connect(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished, &runner,
                         [&] { run.partialsAtFinish = partial.count(); });
        if (!runner.doThreadTask(11, QStringLiteral("ListProcessesTask"), properties))
            return run;
        if (whileRunning)
            whileRunning(runner);
        run.finished = TestSupport::waitForSignals(finished, 1, timeoutMs);
        if (!run.finished)
            return run;
        run.output = finished.at(0).at(1).value<QVariant>();
        run.success = finished.at(0).at(2).toBool();
        for (const QVariantList &args : progress)
            run.progress.append({ args.at(1), args.at(2), args.at(3) });
        for (const QVariantList &args : partial) {
            const QVariant value = args.at(1).value<QVariant>();
            if (value.userType() == qMetaTypeId<AttachList>())
                run.partials.append(value.value<AttachList>());
            else if (value.userType() == QMetaType::QVariantMap)
                run.failures.append(value.toMap());
        }
        if (!aborted.isEmpty())
            run.abort = QStringList{ aborted.at(0).at(1).toString(), aborted.at(0).at(2).toString() };
        return run;
    }

    static QStringList statusTexts(const TaskRun &run)
    {
        QStringList texts;
        for (const QVariantList &p : run.progress) {
            if (!p.at(1).toString().isNull())
                texts << p.at(1).toString();
        }
        return texts;
    }

    static QList<int> progressValues(const TaskRun &run)
    {
        QList<int> values;
        for (const QVariantList &p : run.progress) {
            if (p.at(0).toInt() >= 0)
                values << p.at(0).toInt();
        }
        return values;
    }

    static const ProcTableEntry *entryWithPid(const AttachList &list, int pid)
    {
        for (const ProcTableEntry &entry : list) {
            if (entry.pid() == pid)
                return &entry;
        }
        return nullptr;
    }

    void behave(const QString &host, const QByteArray &behaviour)
    {
        QVERIFY(TestSupport::writeFile(statePath(QStringLiteral("behave/") + host), behaviour));
    }

    void clearState()
    {
        for (const char *sub : { "words", "far", "pids", "running", "answers", "behave" }) {
            QDir(statePath(QLatin1String(sub))).removeRecursively();
            QVERIFY(QDir().mkpath(statePath(QLatin1String(sub))));
        }
        QFile::remove(statePath(QStringLiteral("counts")));
        QFile::remove(statePath(QStringLiteral("release")));
        QVERIFY(TestSupport::writeFile(statePath(QStringLiteral("answers/default")), m_recorded));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerAttachListMetaType();
        qRegisterMetaType<LaunchConfig>("LaunchConfig");
        BackgroundTaskThread::installInRunner();

        m_install = m_dir.filePath(QStringLiteral("inst dir $HOME"));
        m_state = m_dir.filePath(QStringLiteral("state"));
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(m_install));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(m_state));

        QVERIFY2(TestSupport::copyStagedRemoteExec(m_install), qPrintable(TestSupport::stageDirectory()));
        QVERIFY(TestSupport::installSshStandIn(bin, m_state));
        qunsetenv("KYR_SSH_EXTRA_ARGS");
        qunsetenv("ORQ_SSH_EXTRA_ARGS");
        qunsetenv("MORVANE_SSH_EXTRA_ARGS");
        qunsetenv("KYR_NODE_SCAN_TIMEOUT");
        ProductPaths::instance()->setAllDirectories(m_install);

        m_recorded = readFile(TestSupport::fixturePath(QStringLiteral("nodes/show-processes.txt")));
        QVERIFY(m_recorded.contains("process finder:\n"));
    }

    void init() { clearState(); }

    // Three nodes: one reports its own name, one reports none, one cannot be
    // reached. Each answer arrives as its own partial result; the result is
    // the unreachable node.
    void scanNodeByNode()
    {
        QByteArray anonymous = m_recorded;
        anonymous.replace("hostname:|node07|", "hostname:||");
        QVERIFY(TestSupport::writeFile(statePath(QStringLiteral("answers/") + nodeB), anonymous));
        behave(nodeC, "fail");

        const TaskRun run = runScan({ nodeA, nodeB, nodeC });
        QVERIFY(run.finished);
        QVERIFY(run.success);
        QCOMPARE(run.output.toStringList(), QStringList{ nodeC });
        QCOMPARE(run.partials.size(), 2);

        QStringList hosts;
        for (const AttachList &list : run.partials) {
            // The entry with neither pid nor address is dropped.
            QCOMPARE(list.size(), 3);
            const ProcTableEntry *first = entryWithPid(list, 4242);
            const ProcTableEntry *second = entryWithPid(list, 4243);
            const ProcTableEntry *launcher = entryWithPid(list, -1);
            QVERIFY(first && second && launcher);
            hosts << first->host();
            QCOMPARE(first->executable(), QStringLiteral("/home/user/bin/solver"));
            QCOMPARE(second->executable(), QStringLiteral("/home/user/bin/solver"));
            QCOMPARE(second->host(), QStringLiteral("node07-ib"));
            QCOMPARE(launcher->address(), QStringLiteral("[pmix]node07:1:ns"));
            QCOMPARE(launcher->executable(), QString());
            QCOMPARE(launcher->host(), first->host());
            QCOMPARE(second->addresses().value(0), QHostAddress(QStringLiteral("127.0.0.1")));
        }
        hosts.sort();
        QCOMPARE(hosts, QStringList({ nodeB, "node07" }));

        QCOMPARE(statusTexts(run).first(), QStringLiteral("Scanning nodes... (3 nodes left)"));
        QCOMPARE(statusTexts(run).mid(1), QStringList({ "Scanning nodes... (2 nodes left)",
                                                        "Scanning nodes... (1 node left)",
                                                        "Scanning nodes... (0 nodes left)", "3 nodes scanned." }));
        QCOMPARE(progressValues(run), QList<int>({ 33, 66, 100 }));

        // The host follows "--"; the program path is quoted so that the far
        // shell neither splits it nor expands "$HOME" in it.
        QCOMPARE(readLines(statePath(QStringLiteral("words/") + nodeA)),
                 QStringList({ "--", nodeA, QLatin1Char('"') + QString(backendPath()).replace("$", "\\$") + '"',
                               "--kyr-debugger-show-processes", "--kyryourname", nodeA }));
        QCOMPARE(readLines(statePath(QStringLiteral("far/") + nodeA)),
                 QStringList({ backendPath(), "--kyr-debugger-show-processes", "--kyryourname", nodeA }));
    }

    void statusSequence_data()
    {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QList<QVariantList>>("progress");
        QTest::newRow("no hosts") << QStringList()
                                  << QList<QVariantList>{ { -1, "No nodes to scan.", QString() } };
        QTest::newRow("one host") << QStringList{ nodeA }
                                  << QList<QVariantList>{ { -1, "Scanning nodes... (1 node left)", QString() },
                                                          { -1, "Scanning nodes... (0 nodes left)", QString() },
                                                          { 100, QString(), QString() },
                                                          { -1, "1 nodes scanned.", QString() } };
    }

    void statusSequence()
    {
        QFETCH(QStringList, hosts);
        QFETCH(QList<QVariantList>, progress);
        const TaskRun run = runScan(hosts);
        QVERIFY(run.finished);
        QVERIFY(run.success);
        QCOMPARE(run.output.toStringList(), QStringList());
        QCOMPARE(run.partials.size(), hosts.size());
        QCOMPARE(run.progress.size(), progress.size());
        for (int i = 0; i < progress.size(); ++i) {
            QCOMPARE(run.progress.at(i).at(0).toInt(), progress.at(i).at(0).toInt());
            QCOMPARE(run.progress.at(i).at(1).toString(), progress.at(i).at(1).toString());
            QCOMPARE(run.progress.at(i).at(1).toString().isNull(), progress.at(i).at(1).toString().isNull());
            QVERIFY(run.progress.at(i).at(2).toString().isNull());
        }
    }

    // Names that are no host names never reach the SSH client; they are
    // reported as failed and the other nodes are still scanned.
    void refusedHostNames()
    {
        const QStringList refused{ "-oProxyCommand=touch pwned", "node;reboot", "node 1", "" };
        for (int i = 0; i < refused.size(); ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a usable host name"));
        const TaskRun run = runScan(refused + QStringList{ nodeA });
        QVERIFY(run.finished);
        QVERIFY(run.success);
        QStringList failed = run.output.toStringList();
        QCOMPARE(failed, refused);
        QCOMPARE(run.partials.size(), 1);
        QCOMPARE(QDir(statePath(QStringLiteral("words"))).entryList(QDir::Files), QStringList{ nodeA });
        QCOMPARE(progressValues(run).last(), 100);
    }

    // A node that does not answer within the scan time-out is a failed host
    // and its SSH client is stopped. The other node must answer within the
    // same time-out: five seconds leave a loaded machine room to start its
    // stand-in client, which takes a fraction of a second on an idle one.
    void nodeTimeout()
    {
        qputenv("KYR_NODE_SCAN_TIMEOUT", "5");
        behave(nodeD, "hang");
        const TaskRun run = runScan({ nodeD, nodeA });
        qunsetenv("KYR_NODE_SCAN_TIMEOUT");
        QVERIFY(run.finished);
        QVERIFY(run.success);
        QCOMPARE(run.output.toStringList(), QStringList{ nodeD });
        QCOMPARE(run.partials.size(), 1);
        const int pid = readFile(statePath(QStringLiteral("pids/") + nodeD)).trimmed().toInt();
        QVERIFY(pid > 0);
        QVERIFY(TestSupport::waitUntil([&] { return ::kill(pid, 0) != 0; }, 60000));
    }

    // A listing that exits without a process table counts as timed out.
    void answerWithoutTable()
    {
        QVERIFY(TestSupport::writeFile(statePath(QStringLiteral("answers/") + nodeA), "hostname:|node-x|\nos:|Linux|\n"));
        const TaskRun run = runScan({ nodeA });
        QVERIFY(run.finished);
        QCOMPARE(run.output.toStringList(), QStringList{ nodeA });
        QVERIFY(run.partials.isEmpty());
    }

    // A cancel ends the scan at once, long before the nodes' time-out; the
    // run fails and the still hanging clients are ended with the task.
    void cancelDuringScan()
    {
        behave(nodeC, "hang");
        behave(nodeD, "hang");
        const TaskRun run = runScan({ nodeC, nodeD }, [this](BackgroundTaskRunnerImpl &runner) {
            QVERIFY(TestSupport::waitUntil([this] {
                return QFileInfo(statePath(QStringLiteral("pids/") + nodeC)).size() > 0
                       && QFileInfo(statePath(QStringLiteral("pids/") + nodeD)).size() > 0;
            }));
            runner.cancelTask(11);
        }, 60000);
        QVERIFY(run.finished);
        QVERIFY(!run.success);
        QCOMPARE(run.output.toStringList(), QStringList());
        QCOMPARE(statusTexts(run).last(), QStringLiteral("2 nodes scanned."));
        for (const QString &host : { nodeC, nodeD }) {
            const int pid = readFile(statePath(QStringLiteral("pids/") + host)).trimmed().toInt();
            QVERIFY(TestSupport::waitUntil([&] { return pid > 0 && ::kill(pid, 0) != 0; }, 60000));
        }
    }

    // Without the remote-exec script no node can be asked: the task aborts.
    void remoteExecMissing()
    {
        QTemporaryDir empty;
        ProductPaths::instance()->setAllDirectories(empty.path());
        const TaskRun run = runScan({ nodeA, nodeB });
        ProductPaths::instance()->setAllDirectories(m_install);
        QVERIFY(run.finished);
        QVERIFY(!run.success);
        QCOMPARE(run.abort, QStringList({ "Cannot start remote-exec",
                                          "Could not execute 'remote-exec' from the libexec directory.\n"
                                          "Please check the remote-exec script exists and is executable." }));
    }

    // This machine's listing runs the backend itself: when that cannot
    // start, the abort names it, not the remote-exec script, which is not
    // used. A backend that is not installed is told as a run tells it;
    // one that is there but cannot run, with the system's reason.
    void backendCannotStartHere_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("not installed") << false;
        QTest::newRow("not executable") << true;
    }

    void backendCannotStartHere()
    {
        QFETCH(bool, installed);
        QVERIFY(!QFile::exists(backendPath()));
        if (installed)
            QVERIFY(TestSupport::writeFile(backendPath(), "#!/bin/sh\n"));
        const TaskRun run = runScan({ QStringLiteral("localhost"), nodeA });
        QFile::remove(backendPath());
        QVERIFY(run.finished);
        QVERIFY(!run.success);
        QCOMPARE(run.abort.value(0), QStringLiteral("Cannot start the backend"));
        const QString details = run.abort.value(1);
        if (!installed) {
            QCOMPARE(details, QStringLiteral("corveth-backend is not installed in %1: the Tavik Corveth remote "
                                             "programs are not installed.")
                                  .arg(m_install));
            return;
        }
        QVERIFY2(details.startsWith(QStringLiteral("Could not execute '%1' to list the processes of localhost: ")
                                        .arg(backendPath())),
                 qPrintable(details));
        QVERIFY2(details.endsWith(QLatin1String(".\nPlease check the program exists and is executable.")),
                 qPrintable(details));
        QVERIFY2(details.contains(QLatin1String("Permission denied")), qPrintable(details));
    }

    // A node whose shell finds no backend (exit 127) is a failed host, and
    // the far side's complaint goes with it; a node that cannot be reached
    // sends the SSH client's; a node that answers sends its list only.
    void failedHostsSayWhy()
    {
        behave(nodeA, "missing");
        behave(nodeB, "fail");
        const TaskRun run = runScan({ nodeA, nodeB, nodeC });
        QVERIFY(run.finished);
        QVERIFY(run.abort.isEmpty());
        QStringList failed = run.output.toStringList();
        failed.sort();
        QCOMPARE(failed, QStringList({ nodeA, nodeB }));
        QMap<QString, QString> said;
        for (const QVariantMap &failure : run.failures)
            said.insert(failure.value(QStringLiteral("failedHost")).toString(),
                        failure.value(QStringLiteral("errorOutput")).toString());
        QCOMPARE(said, (QMap<QString, QString>{
                           { nodeA, QStringLiteral("sh: 1: %1: not found").arg(backendPath()) },
                           { nodeB, QStringLiteral("ssh: connect to host %1 port 22: Connection refused").arg(nodeB) } }));
        QCOMPARE(run.partials.size(), 1);
    }

    // At most 64 nodes are listed at once; the 65th starts when one of them
    // is done. Runs 70 stand-in clients, which hold on until 64 of them run:
    // on a loaded machine starting them takes a while, so the scan time-out
    // here is far longer than any start-up.
    void atMost64AtOnce()
    {
        QStringList hosts;
        for (int i = 0; i < 70; ++i) {
            hosts << QStringLiteral("127.42.42.%1").arg(100 + i);
            behave(hosts.last(), "wait");
        }
        qputenv("KYR_NODE_SCAN_TIMEOUT", "600");
        const TaskRun run = runScan(hosts, {}, 300000);
        qunsetenv("KYR_NODE_SCAN_TIMEOUT");
        QVERIFY(run.finished);
        QVERIFY(run.success);
        QCOMPARE(run.output.toStringList(), QStringList());
        QCOMPARE(run.partialsAtFinish, 70);
        QCOMPARE(run.partials.size(), 70);
        int most = 0;
        for (const QString &line : readLines(statePath(QStringLiteral("counts"))))
            most = qMax(most, line.trimmed().toInt());
        QCOMPARE(most, 64);
    }

    // A receiver that is behind gets every partial result before the
    // finish: here it takes no event at all until the task has ended, so
    // everything the task reported waits in its queue.
    void partialsBeforeFinishForBusyReceiver()
    {
        const QStringList hosts{ nodeA, nodeB, nodeC, nodeD };
        const TaskRun run = runScan(hosts, [](BackgroundTaskRunnerImpl &) {
            QVERIFY(QThreadPool::globalInstance()->waitForDone(120000));
        });
        QVERIFY(run.finished);
        QVERIFY(run.success);
        QCOMPARE(run.output.toStringList(), QStringList());
        QCOMPARE(run.partialsAtFinish, hosts.size());
    }

    // The node listing on its own, on this thread.
    void listingOutputs_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("dummy");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("reportedHost");
        QTest::newRow("table without header") << QByteArray("process finder:\n7\n1\na\n/x\n\n\n0\n0\n") << false << true
                                              << 1 << QString();
        QTest::newRow("header only") << QByteArray("hostname:|n9|\nos:|Linux|\n") << false << false << 0 << "n9";
        QTest::newRow("hello, header only") << QByteArray("hostname:|n9|\nshared:|true|\n") << true << true << 0
                                            << "n9";
    }

    void listingOutputs()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, dummy);
        QFETCH(bool, listed);
        QFETCH(int, entries);
        QFETCH(QString, reportedHost);
        QVERIFY(TestSupport::writeFile(statePath(QStringLiteral("answers/") + nodeA), answer));
        RemoteProcessListImpl listing;
        listing.init(LaunchConfig(), nodeA, dummy);
        QSignalSpy finished(&listing, QOverload<const AttachList &>::of(&RemoteProcessListImpl::finished));
        QSignalSpy timedOut(&listing, &RemoteProcessListImpl::timeout);
        QVERIFY(listing.start(20));
        QVERIFY(TestSupport::waitUntil([&] { return finished.count() + timedOut.count() > 0; }));
        QCOMPARE(finished.count(), listed ? 1 : 0);
        QCOMPARE(timedOut.count(), listed ? 0 : 1);
        if (listed)
            QCOMPARE(finished.at(0).at(0).value<AttachList>().size(), entries);
        QCOMPARE(listing.getReportedHost(), reportedHost);
        QCOMPARE(listing.getOriginalHost(), nodeA);
        QCOMPARE(readLines(statePath(QStringLiteral("far/") + nodeA)).mid(1),
                 dummy ? QStringList{ "--kyr-debugger-hello" }
                       : QStringList({ "--kyr-debugger-show-processes", "--kyryourname", nodeA }));
    }

    // A node that answered in time counts as answered however late the
    // thread gets to its end: here the time-out is overdue and the process
    // has ended before the thread looks at either.
    void answerSeenAfterTimeOutIsRead()
    {
        RemoteProcessListImpl listing;
        listing.init(LaunchConfig(), nodeA, false);
        QSignalSpy finished(&listing, QOverload<const AttachList &>::of(&RemoteProcessListImpl::finished));
        QSignalSpy timedOut(&listing, &RemoteProcessListImpl::timeout);
        QVERIFY(listing.start(1));
        QElapsedTimer sinceStart;
        sinceStart.start();
        const QString pidFile = statePath(QStringLiteral("pids/") + nodeA);
        // No events until both have happened (the timer may fire up to 5%
        // late; the safety net is generous).
        QDeadlineTimer safety(120000);
        while (!(sinceStart.elapsed() > 1200 && processEnded(readFile(pidFile).trimmed())) && !safety.hasExpired())
            QThread::msleep(10);
        QVERIFY(!safety.hasExpired());
        QVERIFY(TestSupport::waitUntil([&] { return finished.count() + timedOut.count() > 0; }));
        QCOMPARE(timedOut.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<AttachList>().size(), 3);
    }

    // With the architecture finder the backend is its first argument.
    void listingThroughFindarch()
    {
        LaunchConfig config;
        config.setUseFindArch(true);
        RemoteProcessListImpl listing(config, nodeA);
        QSignalSpy finished(&listing, QOverload<const AttachList &>::of(&RemoteProcessListImpl::finished));
        QVERIFY(listing.start(20));
        QVERIFY(TestSupport::waitForSignals(finished));
        QCOMPARE(readLines(statePath(QStringLiteral("far/") + nodeA)),
                 QStringList({ m_install + QStringLiteral("/findarch"), "libexec/corveth-backend",
                               "--kyr-debugger-show-processes", "--kyryourname", nodeA }));
    }
};

CORVETH_TEST_SERVICES(TestListProcesses, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestListProcesses)
#include "tst_listprocesses.moc"
