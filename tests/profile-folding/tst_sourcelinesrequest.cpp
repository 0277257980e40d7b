/*
 * Runs ProfilerData::requestSourceLines through the background task manager against two small
 * files in a temporary directory and looks at what the receiver gets. The runner is set up once
 * for the whole run; the source tree, the path index and the profile are built anew before each
 * test function. Results arrive asynchronously, so the tests poll for a delivery or for an idle
 * manager before they compare. The manager is one shared instance, which is why a test must not
 * begin while tasks of an earlier one are left.
 */
#include "mergedtrees.h"
#include "testmain.h"
#include "testsupport.h"

#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/progressobject.h"
#include "common/tasks/taskservices.h"
#include "config/kyrconfig.h"
#include "gui/guiservices.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteservices.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace MergedTrees;

namespace {

// Stands in for the profiler views' selection: keeps what it is given.
class CacheReceiver : public SourceLinesCacheReceiver
{
public:
    // Counts deliveries, so that a test can tell no result, one result and a repeated one apart.
    int calls = 0;
    SourceLinesCache cache;
    const ProfilerData *source = nullptr;

    void setSourceLinesCache(SourceLinesCache newCache, const ProfilerData *from) override
    {
        ++calls;
        cache = newCache;
        source = from;
    }
};

} // namespace

// The profile asks the background task for the lines of its positions, read
// from a temporary source tree, and hands the cache to the receiver that
// asked last.
class SourceLinesRequestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void linesReadFromTheSourceTree();
    void withoutIndexNothingStarts();
    void laterRequestTakesTheResult();
    void deletedReceiverIsSkipped();
    void failedResultIsDropped();

private:
    bool idle() const;

    TestSupport::TemporaryHome m_home;
    // Members are destroyed in reverse order, so the configuration goes before the temporary home
    // that its two paths lie in.
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProfilerData> m_profile;
    std::unique_ptr<ProjectFilesIndex> m_index;
    QString m_a;
    QString m_b;
};

// Qt Test runs this once, ahead of the test functions. The last check stops the run early when no
// portal runner is in place.
void SourceLinesRequestTest::initTestCase()
{
    QVERIFY(FrontendLocalPortal::install());
    BackgroundTaskThread::installInRunner();
    m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                           m_home.path() + QStringLiteral("/user.conf"));
    QVERIFY(BackgroundTaskManager::instance()->portalRunner());
}

// Qt Test runs this before each test function. It waits for an idle manager first, because
// assigning m_dir deletes the previous directory, which a task left over from the last test could
// still be reading.
void SourceLinesRequestTest::init()
{
    QVERIFY(idle());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_a = m_dir->filePath(QStringLiteral("a.c"));
    m_b = m_dir->filePath(QStringLiteral("b.c"));
    QVERIFY(TestSupport::writeFile(m_a, "int main(void)\n{\n    return   work( 2 );\n}\n"));
    QVERIFY(TestSupport::writeFile(m_b, "int work(int n) { return n; }\n"));
    m_index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList{m_dir->path()});
    m_index->addPathMappings({m_a, m_b}, {m_a, m_b});
    m_profile = std::make_unique<ProfilerData>();
    auto *sample = new Sample;
    addStack(*sample, {QStringLiteral("main@%1:3").arg(m_a), QStringLiteral("work@%1:1").arg(m_b)}, 2);
    addStack(*sample, {QStringLiteral("main@%1:3").arg(m_a), QStringLiteral("gone@/nowhere/c.c:7")}, 1);
    m_profile->addSample(sample);
}

// Waits until no task runs and none is queued; the running count alone would miss a task that has
// yet to start.
bool SourceLinesRequestTest::idle() const
{
    BackgroundTaskManager *manager = BackgroundTaskManager::instance();
    return TestSupport::waitUntil([manager] { return manager->runningCount() == 0 && manager->queuedCount() == 0; });
}

void SourceLinesRequestTest::linesReadFromTheSourceTree()
{
    CacheReceiver receiver;
    std::unique_ptr<ProgressObject> progress = m_profile->requestSourceLines(m_index.get(), &receiver);
    QVERIFY(progress);
    QVERIFY(TestSupport::waitUntil([&receiver] { return receiver.calls > 0; }));
    QCOMPARE(receiver.calls, 1);
    QCOMPARE(receiver.source, m_profile.get());
    const SourceLinesCache &cache = receiver.cache;
    QVERIFY(cache.isValid());
    QCOMPARE(cache.lineText(m_a, 3), QStringLiteral("return work( 2 );"));
    QCOMPARE(cache.lineText(m_b, 1), QStringLiteral("int work(int n) { return n; }"));
    // A line no frame is at was not read; a file without a local copy takes
    // part with empty texts.
    QCOMPARE(cache.lineText(m_a, 1), QString());
    // An empty text instead of the "needs regenerating" notice shows that the file is in the
    // cache's file list.
    QCOMPARE(cache.lineText(QStringLiteral("/nowhere/c.c"), 7), QString());
    QCOMPARE(cache.lineText(m_a, 0), QStringLiteral("invalid line number"));
    QVERIFY(idle());
}

void SourceLinesRequestTest::withoutIndexNothingStarts()
{
    CacheReceiver first;
    CacheReceiver second;
    std::unique_ptr<ProgressObject> progress = m_profile->requestSourceLines(m_index.get(), &first);
    QVERIFY(progress);
    // No index: nothing starts, the running request and its receiver stay.
    QVERIFY(!m_profile->requestSourceLines(nullptr, &second));
    QVERIFY(TestSupport::waitUntil([&first] { return first.calls > 0; }));
    // The second receiver is looked at only once the manager is idle, when a delivery to it would
    // already have happened.
    QVERIFY(idle());
    QCOMPARE(second.calls, 0);
}

void SourceLinesRequestTest::laterRequestTakesTheResult()
{
    CacheReceiver first;
    CacheReceiver second;
    std::unique_ptr<ProgressObject> firstProgress = m_profile->requestSourceLines(m_index.get(), &first);
    std::unique_ptr<ProgressObject> secondProgress = m_profile->requestSourceLines(m_index.get(), &second);
    QVERIFY(firstProgress && secondProgress);
    QVERIFY(TestSupport::waitUntil([&second] { return second.calls > 0; }));
    QVERIFY(idle());
    // The first task was cancelled; whatever it still reports goes to the
    // receiver of the later request.
    QCOMPARE(first.calls, 0);
    QCOMPARE(second.cache.lineText(m_b, 1), QStringLiteral("int work(int n) { return n; }"));
}

// Compares no result: the test passes when neither the running task nor the direct call at the end
// touches the deleted object.
void SourceLinesRequestTest::deletedReceiverIsSkipped()
{
    auto *receiver = new CacheReceiver;
    std::unique_ptr<ProgressObject> progress = m_profile->requestSourceLines(m_index.get(), receiver);
    QVERIFY(progress);
    delete receiver;
    QVERIFY(idle());
    // A late result for it is dropped as well.
    m_profile->receiveReadSourceLinesFinished(QVariantMap{{QStringLiteral("fileList"), QStringList{m_a}}}, true);
}

void SourceLinesRequestTest::failedResultIsDropped()
{
    CacheReceiver receiver;
    std::unique_ptr<ProgressObject> progress = m_profile->requestSourceLines(m_index.get(), &receiver);
    QVERIFY(TestSupport::waitUntil([&receiver] { return receiver.calls > 0; }));
    QVERIFY(idle());
    const QVariantMap result{{QStringLiteral("fileList"), QStringList{m_a}},
                             {QStringLiteral("encodedPositions"), QVariantList{qint64(3000000)}},
                             {QStringLiteral("sourceLines"), QStringList{QStringLiteral("other text")}}};
    // With false the count stays at 1. The same map with true is delivered, which also shows that
    // the profile keeps its receiver after the first result.
    m_profile->receiveReadSourceLinesFinished(result, false);
    QCOMPARE(receiver.calls, 1);
    m_profile->receiveReadSourceLinesFinished(result, true);
    QCOMPARE(receiver.calls, 2);
    QCOMPARE(receiver.cache.lineText(m_a, 3), QStringLiteral("other text"));
}

CORVETH_TEST_SERVICES(SourceLinesRequestTest, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(SourceLinesRequestTest)
#include "tst_sourcelinesrequest.moc"
