/*
 * Tests KyrConfig, the program's configuration object, through Qt Test: its defaults, change
 * announcements, upgrades from older file versions, reset, launch settings, style and font, and
 * its import and writing of files. init() and cleanup() give every test function, and every data
 * row, a new KyrConfig on two paths in one shared temporary directory. Many tests follow one
 * pattern: connect a KeyListener or a QSignalSpy, call setters, run the event loop, then compare
 * what was heard. Announcements are delivered late and merged, so the order of connecting, setting
 * and flushing matters. Data rows carry their actions as functions that take the configuration,
 * because no configuration exists yet when the rows are built.
 */
#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "config/configchanged.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "configtestsupport.h"
#include "libs/util-gui/filedialog.h"
#include "portal/portalservices.h"
#include "testmain.h"

namespace {

using Setter = std::function<void(KyrConfig *)>;

// The keys connectAll() subscribes to. A key left out of this list is not heard by those tests, so
// a row that expects silence would pass even if a setter announced it. The list is a
// function-local static, so it is built on first use and not during static initialization, when
// string constants of other source files may not be constructed yet.
const QStringList &allKeys()
{
    static const QStringList keys{ConfigKeys::memoryDebugging,
                                  ConfigKeys::memoryDebuggingTemporary,
                                  ConfigKeys::stops,
                                  ConfigKeys::messages,
                                  ConfigKeys::defaultBreakpoints,
                                  ConfigKeys::outdatedSourceFile,
                                  ConfigKeys::showLintTimeout,
                                  ConfigKeys::showControlFlowStatementVariables,
                                  ConfigKeys::sortMembersAlphabetically,
                                  ConfigKeys::signalDispositions,
                                  ConfigKeys::queueTemplateVariables,
                                  ConfigKeys::mpirunDir,
                                  ConfigKeys::mpi,
                                  ConfigKeys::remoteLaunchEnabled,
                                  ConfigKeys::remoteLaunchSettings,
                                  ConfigKeys::cudaEnabled,
                                  ConfigKeys::rocmEnabled,
                                  ConfigKeys::plugins};
    return keys;
}

// Describes a file of the given category and version without any file on disk. The upgrade tests
// set just these two values and leave the rest of the descriptor as its constructor made it.
ConfigFileDescriptor descriptorOf(int category, int version)
{
    ConfigFileDescriptor descriptor(category);
    descriptor.version = version;
    return descriptor;
}

} // namespace

// Lets a std::function be stored in a QVariant, which QTest::addColumn and QFETCH need for the
// Setter columns. The macro specializes a Qt template, so it has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Setter)

class TestConfigObject : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of their declaration, so this is the first test.
    // initTestCase() still runs before it, since Qt Test picks that slot out by its name and not
    // by its place.
    void torsampWarningChoiceIsWrittenAndReadBack();
    void initTestCase();
    void init();
    void cleanup();

    void freshConfigurationHasTheSystemAndUserDefaults();
    void instanceFollowsTheObjectsLife();

    // A slot whose name ends in _data supplies the rows for the test of the same name. It runs
    // once, before init() is called for the first row, so m_config is null inside it.
    void settersAnnounceTheirKeys_data();
    void settersAnnounceTheirKeys();
    void stopsGroupIsHeardOncePerReceiver();
    void keyNobodyConnectedCreatesNoNotifier();
    void changeFromInsideASlotGivesOneMoreEmissionLater();
    void coalescedSignalOncePerPass();
    void disconnectedReceiverHearsNothing();
    void editorAndProfilerKeysTravelThroughTheNotifiers();

    void enablingMemoryDebuggingClearsTheTemporaryOff();
    void mpiRunAndArgumentsFollowTheRunMode();
    void defaultDebuggerIgnoresEmptyText();
    void nodeInfoKeepsValuesForEmptyTexts();
    void attachListIsTakenOnlyWhenNotShared();

    void upgradeFromOlderFiles_data();
    void upgradeFromOlderFiles();
    void olderHostListBecomesTheConnectionList();

    void resetUserSettingsClearsTheUsersState();
    void multiProcessLaunchAndEffectiveCount_data();
    void multiProcessLaunchAndEffectiveCount();
    void mpiEnvironmentInExpressAndOrdinaryLaunch();
    void remoteEntryGetters();
    void extraArgumentsAndStartupLocations();

    void applyStyleResolvesNames();
    void applyGlobalFontFollowsTheOverride();
    void gpuDebuggingIsOffForCoreFiles();
    void importedFileReachesTheSettings();
    void shutdownWritesBothFiles();

private:
    void connectAll(KeyListener &listener);

    // Lives as long as the test object, so a file written by one test is still there for the tests
    // after it. A test that depends on a file being absent has to remove it first.
    QTemporaryDir m_dir;
    // Owned by the fixture and valid between init() and cleanup(). It may be null when a test has
    // deleted the object itself.
    KyrConfig *m_config = nullptr;
};

// Runs once. If the directory could not be created, the failing check makes Qt Test skip all the
// test functions. The scripted portal is installed here so that it is in place before the first
// KyrConfig is constructed.
void TestConfigObject::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ScriptedLocalPortal::install();
}

// Builds the configuration anew for each test function and each data row, so settings changed in
// memory by one test do not reach the next. The paths stay the same throughout the run.
void TestConfigObject::init()
{
    m_config = new KyrConfig(m_dir.filePath(QStringLiteral("system.config")),
                             m_dir.filePath(QStringLiteral("user.config")));
}

// Qt Test calls this after a failed test too, so a test needs no cleanup of its own for the
// configuration.
void TestConfigObject::cleanup()
{
    // Deleting a null pointer does nothing, which lets a test destroy the configuration early as
    // long as it also clears m_config.
    delete m_config;
    m_config = nullptr;
    // These two tables are static members of FileDialog and outlive the configuration. Directories
    // remembered by one test would show up in the next one if they were not cleared here.
    FileDialog::localDirectories.clear();
    FileDialog::remoteDirectories.clear();
}

// Makes one connection per key, all to the same slot, so the listener collects the text of each
// key it hears. It has to be called before the setters under test, since a key without a
// connection gets no notifier.
void TestConfigObject::connectAll(KeyListener &listener)
{
    for (const QString &key : allKeys())
        m_config->connectChanged(key, &listener, "configChanged(QString)");
}

void TestConfigObject::freshConfigurationHasTheSystemAndUserDefaults()
{
    KyrConfig &c = *m_config;
    QCOMPARE(c.objectName(), QStringLiteral("config"));
    QCOMPARE(c.saveName(), QStringLiteral("configuration"));
    QCOMPARE(c.category(), 0);
    QVERIFY(!c.isPartial());

    QCOMPARE(c.numProcesses(), 1);
    QCOMPARE(c.numNodes(), 1);
    QCOMPARE(c.numMpcTasks(), 1);
    QCOMPARE(c.numOpenMPThreads(), -1);
    QVERIFY(!c.openMPEnabled());
    // The extra parentheses keep the preprocessor from splitting the braced initializer at its
    // commas, which would give QCOMPARE too many arguments. The same is done for the braced lists
    // further down.
    QCOMPARE(c.nodeMap(), (HostInfoMap{{QStringLiteral("localhost"), true}}));
    QCOMPARE(c.maxDebuggersPerNode(), 128);
    QVERIFY(c.quickRestart());
    QCOMPARE(c.storedDefaultDebugger(), QStringLiteral("default"));
    QCOMPARE(c.checkpointProvider(), QStringLiteral("GDB"));
    QCOMPARE(c.nodeOs(), QStringLiteral("unknown"));
    QCOMPARE(c.kyrDebuggerVersion(), QStringLiteral("unknown"));
    QCOMPARE(c.internalDirsMode(), 2);

    QVERIFY(!c.memoryDebuggingEnabled());
    QCOMPARE(c.memoryDebuggingSetting(), QStringLiteral("none"));
    QCOMPARE(c.memoryDebuggingInterval(), -1);
    QCOMPARE(c.memoryDebuggingThreshold(), 90);
    QCOMPARE(c.storedMemoryDebuggingPreload(), QStringLiteral("dmallocthcxx"));
    QVERIFY(c.memoryDebuggingBacktracesEnabled());
    QVERIFY(c.memoryDebuggingSubset() == KyrConfig::allRanks());
    QCOMPARE(c.leakReportTopRanks(), 8);

    QVERIFY(c.stopAtAbort());
    QVERIFY(c.stopOnCudaKernelLaunch());
    QVERIFY(!c.stopAtExit() && !c.stopOnThrow() && !c.stopOnCatch() && !c.stopOnFork() && !c.stopOnExec());
    QVERIFY(c.showOutdatedSourceFileMessages() && c.showDefaultBreakpointMessages()
            && c.showUserDefinedBreakpointMessages() && c.showSignalMessages() && c.showFatalSignalMessages()
            && c.showMemoryDebuggingErrorMessages() && c.showWatchpointMessages()
            && c.showCudaKernelLaunchMessages() && c.showLintTimeout());
    QVERIFY(c.forkedChildrenHidden());

    QCOMPARE(c.currentLineVariablesNameWidth(), 170);
    QCOMPARE(c.localVariablesNameWidth(), 170);
    QCOMPARE(c.parallelStackPreferredMode(), 1);
    QVERIFY(c.autoAlignStackFrames());
    QCOMPARE(c.style(), QStringLiteral("Default"));
    QVERIFY(c.outputViewerUsesFixedWidthFont());
    // The font size and name depend on the machine the test runs on, so only loose conditions are
    // checked and no exact value.
    QVERIFY(c.globalFontSize() >= 0);
    QVERIFY(c.globalFontName() != QLatin1String("Helvetica"));
    QVERIFY(!c.remoteLaunchEnabled());
    QVERIFY(c.remoteLaunchSettings().isEmpty());
    QCOMPARE(c.remoteKeepAliveInterval(), -30);

    // The import test writes the same number into its file as the version. Raising the version of
    // the configuration means changing this check, and looking at that test as well.
    QCOMPARE(c.inMemoryDescriptor().version, 59);
    // QCOMPARE wants the same type on both sides, so the enumerator is cast to the int that the
    // descriptor stores.
    QCOMPARE(c.inMemoryDescriptor().category, int(AllConfigCategory));
    QCOMPARE(c.systemDescriptor().fileName, QStringLiteral("system.config"));
    QCOMPARE(c.systemDescriptor().legacyFileName, QStringLiteral("config.kyr"));
    QCOMPARE(c.systemDescriptor().path, m_dir.filePath(QStringLiteral("system.config")));
    QCOMPARE(c.userDescriptor().fileName, QStringLiteral("user.config"));
    QCOMPARE(c.userDescriptor().category, int(UserConfigCategory));
    QCOMPARE(c.userDescriptor().path, m_dir.filePath(QStringLiteral("user.config")));

    for (RecentlyUsedItemsModel *list : {c.recentExecutablesModel(), c.recentArgumentsModel(),
                                         c.recentMpiArgumentsModel(), c.recentInputFilesModel(),
                                         c.recentWorkingDirectoriesModel(), c.recentFindInFilesModel()})
        QCOMPARE(list->capacity(), 16);
    // With the configuration as QObject parent, both sub-objects are deleted together with it and
    // must not be deleted separately.
    QCOMPARE(c.editorConfig()->parent(), m_config);
    QCOMPARE(c.orqConfig()->parent(), m_config);
}

// The static instance() pointer has to follow both ends of the object's life: set once the object
// is constructed, null again after its destruction. Without the second part, later callers would
// get a dangling pointer.
void TestConfigObject::instanceFollowsTheObjectsLife()
{
    QCOMPARE(KyrConfig::instance(), m_config);
    delete m_config;
    // Cleared so that cleanup() does not delete the same object a second time.
    m_config = nullptr;
    // The cast gives the null pointer the same type as the value returned by instance(), as the
    // QCOMPARE template requires.
    QCOMPARE(KyrConfig::instance(), static_cast<KyrConfig *>(nullptr));
}

// The columns hold the calls to make, the keys expected afterwards, and the expected number of
// changed() emissions. Many setters compare with the stored value and stay silent when it is
// equal, while others announce without comparing. The rows pin down which setter behaves in which
// way, so a change to a setter's comparison shows up here.
void TestConfigObject::settersAnnounceTheirKeys_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("general");

    const QStringList none;
    // The first call changes the value and the second finds it already set. Either way the key may
    // be heard only once.
    QTest::newRow("stop on fork twice") << Setter([](KyrConfig *c) {
        c->setStopOnFork(true);
        c->setStopOnFork(true);
    }) << QStringList{ConfigKeys::stops} << 0;
    // Stopping at abort is on by default, so this call changes nothing and must not be announced.
    QTest::newRow("stop at abort unchanged") << Setter([](KyrConfig *c) { c->setStopAtAbort(true); }) << none << 0;
    // Signal messages are on by default too, yet this setter announces its key even though the
    // value stays the same.
    QTest::newRow("signal messages with the stored value")
        << Setter([](KyrConfig *c) { c->setShowSignalMessages(true); }) << QStringList{ConfigKeys::messages} << 0;
    QTest::newRow("default breakpoint messages") << Setter([](KyrConfig *c) {
        c->setShowDefaultBreakpointMessages(true);
    }) << QStringList{ConfigKeys::defaultBreakpoints} << 0;
    // Four setters share one key, so the listener hears it once. The threshold of 90 and the
    // backtraces are already the defaults, whereas the level and the interval really change.
    QTest::newRow("memory debugging group") << Setter([](KyrConfig *c) {
        c->setMemoryDebuggingSetting(QStringLiteral("fast"));
        c->setMemoryDebuggingInterval(100);
        c->setMemoryDebuggingThreshold(90);
        c->setMemoryDebuggingBacktracesEnabled(true);
    }) << QStringList{ConfigKeys::memoryDebugging} << 0;
    // Unlike the level setter in the row above, the on/off setter compares first and stays silent
    // for an equal value.
    QTest::newRow("memory debugging enabled unchanged")
        << Setter([](KyrConfig *c) { c->setMemoryDebuggingEnabled(false); }) << none << 0;
    QTest::newRow("threshold check unchanged")
        << Setter([](KyrConfig *c) { c->setMemoryDebuggingThresholdEnabled(false); }) << none << 0;
    // Both overrides are announced under one key of their own, apart from the key of the lasting
    // memory debugging settings.
    QTest::newRow("temporary overrides") << Setter([](KyrConfig *c) {
        c->setMemoryDebuggingTemporarilyDisabled(true);
        c->setMemoryDebuggingTemporarilyEnabled(false);
    }) << QStringList{ConfigKeys::memoryDebuggingTemporary} << 0;
    // Setting the name it already has still gives both kinds of announcement: the key through its
    // notifier and one changed().
    QTest::newRow("mpi name again") << Setter([](KyrConfig *c) {
        c->setMPIName(c->mpiName());
    }) << QStringList{ConfigKeys::mpi} << 1;
    QTest::newRow("mpirun unchanged") << Setter([](KyrConfig *c) { c->setMpiRun(c->mpiRun()); }) << none << 0;
    // A new mpirun path is announced through its key alone; changed() is not emitted for it.
    QTest::newRow("mpirun changed") << Setter([](KyrConfig *c) {
        c->setMpiRun(QStringLiteral("/opt/mpi/bin/mpirun"));
    }) << QStringList{ConfigKeys::mpirunDir} << 0;
    // The map is rebuilt from the stored one, so the setter has to recognise equality by content
    // in order to stay silent.
    QTest::newRow("template variables equal") << Setter([](KyrConfig *c) {
        c->setQueueTemplateVariables(StringMap(c->queueTemplateVariables()));
    }) << none << 0;
    QTest::newRow("template variables differ") << Setter([](KyrConfig *c) {
        c->setQueueTemplateVariables(StringMap{{QStringLiteral("WALL_CLOCK"), QStringLiteral("10")}});
    }) << QStringList{ConfigKeys::queueTemplateVariables} << 0;
    QTest::newRow("signal dispositions") << Setter([](KyrConfig *c) {
        c->setSignalDispositions(StringMap());
    }) << QStringList{ConfigKeys::signalDispositions} << 0;
    QTest::newRow("remote launch unchanged")
        << Setter([](KyrConfig *c) { c->setRemoteLaunchEnabled(false); }) << none << 0;
    QTest::newRow("remote launch changed") << Setter([](KyrConfig *c) { c->setRemoteLaunchEnabled(true); })
                                           << QStringList{ConfigKeys::remoteLaunchEnabled} << 0;
    // A fresh configuration has an empty connection list, so this replaces an empty list with an
    // empty one and is announced all the same.
    QTest::newRow("remote connection list") << Setter([](KyrConfig *c) {
        c->setRemoteLaunchSettings({});
    }) << QStringList{ConfigKeys::remoteLaunchSettings} << 0;
    // Each GPU flag has its own key, so two keys are heard. The repeated ROCm call adds nothing.
    QTest::newRow("gpu flags changed") << Setter([](KyrConfig *c) {
        c->setCudaEnabled(true);
        c->setRocmEnabled(true);
        c->setRocmEnabled(true);
    }) << QStringList{ConfigKeys::cudaEnabled, ConfigKeys::rocmEnabled} << 0;
    QTest::newRow("gpu flags unchanged") << Setter([](KyrConfig *c) {
        c->setCudaEnabled(false);
        c->setRocmEnabled(false);
    }) << none << 0;
    QTest::newRow("plug-ins") << Setter([](KyrConfig *c) { c->setPlugins({}); })
                              << QStringList{ConfigKeys::plugins} << 0;
    QTest::newRow("views and lint") << Setter([](KyrConfig *c) {
        c->setShowLintTimeout(false);
        c->setShowControlFlowStatementVariables(true);
        c->setSortMembersAlphabetically(true);
    }) << QStringList{ConfigKeys::showLintTimeout, ConfigKeys::showControlFlowStatementVariables,
                      ConfigKeys::sortMembersAlphabetically}
                                    << 0;
    // Seven setters without a key of their own ask for the general signal, and the seven requests
    // end up as one emission of changed().
    QTest::newRow("general setters coalesce") << Setter([](KyrConfig *c) {
        c->setQueueUsed(true);
        c->setProcsPerNode(4);
        c->setGroupsFile(QStringLiteral("groups.xml"));
        c->setNumOpenMPThreads(2);
        c->setLinkProcsAndNodesInTheMPIConfigurationWidget(true);
        c->setSpecifyNumNodes(true);
        c->setQueueSubmitCommand(QStringLiteral("qsub"));
    }) << none << 1;
    // All three values equal the defaults, so these setters, which otherwise ask for changed(), do
    // nothing.
    QTest::newRow("modes unchanged") << Setter([](KyrConfig *c) {
        c->setAttachModeEnabled(false);
        c->setManualLaunchModeEnabled(false);
        c->setForkedChildrenHidden(true);
    }) << none << 0;
    QTest::newRow("attach mode changed") << Setter([](KyrConfig *c) { c->setAttachModeEnabled(true); }) << none
                                         << 1;
    // The node map is not compared: handing back the stored map, or an equal one, still counts as
    // a change. The two calls are merged into one emission.
    QTest::newRow("node map, even the same one") << Setter([](KyrConfig *c) {
        c->setNodeMap(c->nodeMap());
        c->setNodeMap(HostInfoMap{{QStringLiteral("localhost"), true}});
    }) << none << 1;
    QTest::newRow("default debugger") << Setter([](KyrConfig *c) { c->setDefaultDebugger(QStringLiteral("gdb")); })
                                      << none << 1;
    // These setters store their value without telling anybody, neither through a key nor through
    // changed(). Code that shows one of these values has to read it again by itself, since it gets
    // no signal to wait for.
    QTest::newRow("silent setters") << Setter([](KyrConfig *c) {
        c->setArguments(QStringLiteral("-v"));
        c->setNumProcesses(8);
        c->setNumNodes(2);
        c->setMPIEnabled(true);
        c->setMpiArguments({QStringLiteral("-x")});
        c->setMPIEnvironmentVariables(QStringLiteral("A=1"));
        c->setCoreFile(QStringLiteral("core"));
        c->setCustomAllocators({QStringLiteral("my_malloc")});
        c->setDockWindows(QStringLiteral("layout"));
        c->setNodeOs(QStringLiteral("linux"));
        c->setCurrentRemoteLaunchSettings(RemoteLaunchSettings());
    }) << none << 0;
}

// Runs one row: connect to all keys, call the setter, check that nothing arrived during the call,
// let the event loop run, then compare. Since the listener is connected to the whole of allKeys(),
// an unexpected key fails the row just as a missing one does.
void TestConfigObject::settersAnnounceTheirKeys()
{
    QFETCH(Setter, setter);
    QFETCH(QStringList, keys);
    QFETCH(int, general);

    KeyListener listener;
    // Connecting comes before the setter, because a change made while nobody is connected to its
    // key has no notifier to go through.
    connectAll(listener);
    QSignalSpy changed(m_config, &KyrConfig::changed);
    setter(m_config);
    // Nothing is delivered before control returns to the event loop.
    QVERIFY(listener.keys.isEmpty());
    QCOMPARE(changed.count(), 0);
    flushEvents();
    // Both lists are sorted because the order of delivery between different keys is not part of
    // this test. Sorting keeps duplicates, so a key heard twice still makes the comparison fail.
    QStringList heard = listener.keys;
    heard.sort();
    keys.sort();
    QCOMPARE(heard, keys);
    QCOMPARE(changed.count(), general);
}

// Checks that merging works per key and not per setter, and that each receiver of the key gets its
// own single call. The two connections also show that the slot may be given as a plain signature
// or through the SLOT() macro.
void TestConfigObject::stopsGroupIsHeardOncePerReceiver()
{
    KeyListener first;
    KeyListener second;
    m_config->connectChanged(ConfigKeys::stops, &first, "configChanged(QString)");
    m_config->connectChanged(ConfigKeys::stops, &second, SLOT(configChanged(QString)));
    // The first round switches five stops on and the second switches them off again. With the
    // three calls that follow, that makes thirteen real changes to the group, which must reach
    // each listener as one call.
    for (int round = 0; round < 2; ++round) {
        const bool on = round == 0;
        m_config->setStopAtExit(on);
        m_config->setStopOnThrow(on);
        m_config->setStopOnCatch(on);
        m_config->setStopOnFork(on);
        m_config->setStopOnExec(on);
    }
    m_config->setStopAtAbort(false);
    m_config->setStopOnCudaKernelLaunch(false);
    m_config->setStopAtExit(true);
    QVERIFY(TestSupport::waitUntil([&] { return !first.keys.isEmpty() && !second.keys.isEmpty(); }));
    // The wait above ends with the first delivery. Running the event loop once more gives a
    // surplus emission the chance to arrive, so that the comparisons below can catch it.
    flushEvents();
    QCOMPARE(first.keys, QStringList{ConfigKeys::stops});
    QCOMPARE(second.keys, QStringList{ConfigKeys::stops});
}

// Notifiers are made on demand by connecting. Changing a value, or looking a notifier up, must not
// create one, so changeNotifier() returns null for a key that nobody has connected.
void TestConfigObject::keyNobodyConnectedCreatesNoNotifier()
{
    m_config->setStopAtExit(true);
    m_config->setShowSignalMessages(false);
    flushEvents();
    QVERIFY(!m_config->changeNotifier(ConfigKeys::stops));
    QVERIFY(!m_config->changeNotifier(ConfigKeys::messages));
    QVERIFY(m_config->findChildren<ConfigChanged *>().isEmpty());

    KeyListener listener;
    // Disconnecting from a key that was never connected has to be a harmless call and must not
    // create the notifier either.
    m_config->disconnectChanged(ConfigKeys::stops, &listener, "configChanged(QString)");
    QVERIFY(!m_config->changeNotifier(ConfigKeys::stops));
}

// A receiver may change the same setting group while it is being told about a change. The new
// change must neither be lost nor be delivered inside the running slot.
void TestConfigObject::changeFromInsideASlotGivesOneMoreEmissionLater()
{
    KeyListener listener;
    m_config->connectChanged(ConfigKeys::stops, &listener, "configChanged(QString)");
    // The change is made only while a single key has been recorded, that is, during the first
    // delivery. Without this condition each delivery would cause another one and the test would
    // not end.
    listener.onKey = [this, &listener](const QString &) {
        if (listener.keys.size() == 1)
            m_config->setStopAtExit(!m_config->stopAtExit());
    };
    m_config->setStopAtExit(true);
    QVERIFY(TestSupport::waitUntil([&] { return listener.keys.size() >= 2; }));
    flushEvents();
    QCOMPARE(listener.keys.size(), 2);
    // A depth of one shows that the second call came after the first had returned and was not
    // nested in it.
    QCOMPARE(listener.maxDepth, 1);
}

// Three setters from different areas share one pending emission of changed(). The second half
// checks that the pending state is cleared when the signal goes out; if it stayed set, later
// changes would be swallowed.
void TestConfigObject::coalescedSignalOncePerPass()
{
    QSignalSpy changed(m_config, &KyrConfig::changed);
    m_config->setQueueUsed(true);
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->setAttachModeEnabled(true);
    QVERIFY(TestSupport::waitForSignals(changed, 1));
    flushEvents();
    QCOMPARE(changed.count(), 1);

    // After the emission, a further change is heard again.
    m_config->setQueueUsed(false);
    // The spy's count keeps adding up, so the second emission brings it to two.
    QVERIFY(TestSupport::waitForSignals(changed, 2));
    flushEvents();
    QCOMPARE(changed.count(), 2);
}

// Both listeners hang on the same key, so taking one away must not cut off the other.
void TestConfigObject::disconnectedReceiverHearsNothing()
{
    KeyListener stays;
    KeyListener leaves;
    m_config->connectChanged(ConfigKeys::memoryDebugging, &stays, "configChanged(QString)");
    m_config->connectChanged(ConfigKeys::memoryDebugging, &leaves, "configChanged(QString)");
    m_config->disconnectChanged(ConfigKeys::memoryDebugging, &leaves, "configChanged(QString)");
    m_config->setMemoryDebuggingEnabled(true);
    // The remaining listener serves as proof that the emission took place. Only then does the
    // empty list of the other one mean anything.
    QVERIFY(TestSupport::waitUntil([&] { return !stays.keys.isEmpty(); }));
    flushEvents();
    QCOMPARE(stays.keys, QStringList{ConfigKeys::memoryDebugging});
    QVERIFY(leaves.keys.isEmpty());
}

// The editor and profiler settings are separate objects with signals of their own, which the
// configuration passes on. Their keys are not in allKeys(), so they are connected by hand here.
void TestConfigObject::editorAndProfilerKeysTravelThroughTheNotifiers()
{
    KeyListener listener;
    m_config->connectChanged(QStringLiteral("editor"), &listener, "configChanged(QString)");
    m_config->connectChanged(QStringLiteral("orq editor"), &listener, "configChanged(QString)");
    QSignalSpy changed(m_config, &KyrConfig::changed);
    emit m_config->editorConfig()->editorConfigChanged(QStringLiteral("editor"));
    emit m_config->editorConfig()->editorConfigChanged(QStringLiteral("editor"));
    emit m_config->editorConfig()->editorConfigChanged();
    emit m_config->orqConfig()->orqConfigChanged(QStringLiteral("orq editor"));
    flushEvents();
    // The repeated "editor" is heard once. The list is compared unsorted, so the two keys also
    // have to arrive in the order in which they were first emitted. The four emissions together
    // give one changed().
    QCOMPARE(listener.keys, (QStringList{QStringLiteral("editor"), QStringLiteral("orq editor")}));
    QCOMPARE(changed.count(), 1);
}

// Switching memory debugging on for good also cancels an earlier temporary off, since otherwise
// the user's choice would have no effect.
void TestConfigObject::enablingMemoryDebuggingClearsTheTemporaryOff()
{
    m_config->setMemoryDebuggingTemporarilyDisabled(true);
    // Delivers what the first setter left pending before the listener is connected, so that the
    // listener hears only what the enabling causes.
    flushEvents();

    KeyListener listener;
    connectAll(listener);
    m_config->setMemoryDebuggingEnabled(true);
    QVERIFY(m_config->memoryDebuggingEnabled());
    QVERIFY(!m_config->memoryDebuggingTemporarilyDisabled());
    flushEvents();
    // The override is cleared without its own key being announced. A receiver interested in the
    // override therefore has to listen to the memory debugging key too.
    QCOMPARE(listener.keys, QStringList{ConfigKeys::memoryDebugging});

    // Switching it off leaves the override as it is.
    m_config->setMemoryDebuggingTemporarilyDisabled(true);
    m_config->setMemoryDebuggingEnabled(false);
    QVERIFY(m_config->memoryDebuggingTemporarilyDisabled());
    QVERIFY(!m_config->isMemoryDebuggingOn());
}

// The mpirun path and the MPI arguments are kept once per run mode. Without a mode argument the
// setters and getters work on the current mode, so switching express launch on or off changes
// which value they reach.
void TestConfigObject::mpiRunAndArgumentsFollowTheRunMode()
{
    KeyListener listener;
    connectAll(listener);
    // The mode is named here, so this value is stored for normal runs whatever the current mode
    // is.
    m_config->setMpiRun(QStringLiteral("mpirun-normal"), KyrConfig::NormalRunMode);
    m_config->setExpressLaunchMode(true);
    m_config->setMpiRun(QStringLiteral("mpirun-express"));
    m_config->setMpiArguments({QStringLiteral("--express")});
    QCOMPARE(m_config->mpiRun(KyrConfig::NormalRunMode), QStringLiteral("mpirun-normal"));
    QCOMPARE(m_config->mpiRun(), QStringLiteral("mpirun-express"));
    // The launch settings object gives the same value as the configuration's own getter for
    // express mode.
    QCOMPARE(m_config->launchConfig().expressMpiRun(), QStringLiteral("mpirun-express"));
    QCOMPARE(m_config->mpiArguments(KyrConfig::ExpressRunMode), QStringList{QStringLiteral("--express")});
    QVERIFY(m_config->mpiArguments(KyrConfig::NormalRunMode).isEmpty());

    // A mode number outside the three stores nothing.
    m_config->setMpiRun(QStringLiteral("other"), 7);
    // The mode is used to pick one of the stored values, so a number out of range has to be
    // ignored. The checks below make sure that it did not land in another mode's place.
    m_config->setMpiArguments({QStringLiteral("other")}, 7);
    QCOMPARE(m_config->mpiRun(KyrConfig::NormalRunMode), QStringLiteral("mpirun-normal"));
    QCOMPARE(m_config->mpiRun(KyrConfig::ExpressRunMode), QStringLiteral("mpirun-express"));
    QCOMPARE(m_config->mpiArguments(KyrConfig::ExpressRunMode), QStringList{QStringLiteral("--express")});

    m_config->setExpressLaunchMode(false);
    QCOMPARE(m_config->mpiRun(), QStringLiteral("mpirun-normal"));
    flushEvents();
    // Several path changes were merged into one announcement, and setting the MPI arguments added
    // no key.
    QCOMPARE(listener.keys, QStringList{ConfigKeys::mpirunDir});
}

// An empty name is neither stored nor announced: the earlier name stays, and the count of
// changed() remains at one after the second flush.
void TestConfigObject::defaultDebuggerIgnoresEmptyText()
{
    QSignalSpy changed(m_config, &KyrConfig::changed);
    m_config->setDefaultDebugger(QStringLiteral("cuda-gdb"));
    flushEvents();
    QCOMPARE(changed.count(), 1);
    m_config->setDefaultDebugger(QString());
    flushEvents();
    QCOMPARE(m_config->storedDefaultDebugger(), QStringLiteral("cuda-gdb"));
    QCOMPARE(changed.count(), 1);
}

// The two texts are treated separately. An empty one leaves its stored value alone while the other
// may still be updated, as the last call shows: the version goes from 12.1 to 13.0 and the system
// stays "Linux".
void TestConfigObject::nodeInfoKeepsValuesForEmptyTexts()
{
    m_config->nodeInfoAvailable(QStringLiteral("Linux"), QStringLiteral("12.1"));
    m_config->nodeInfoAvailable(QString(), QString());
    QCOMPARE(m_config->nodeOs(), QStringLiteral("Linux"));
    QCOMPARE(m_config->kyrDebuggerVersion(), QStringLiteral("12.1"));
    m_config->nodeInfoAvailable(QString(), QStringLiteral("13.0"));
    QCOMPARE(m_config->nodeOs(), QStringLiteral("Linux"));
    QCOMPARE(m_config->kyrDebuggerVersion(), QStringLiteral("13.0"));
}

// Uses isSharedWith(), which tells whether two Qt containers point at the same data, to show that
// storing the list makes no deep copy.
void TestConfigObject::attachListIsTakenOnlyWhenNotShared()
{
    AttachList list;
    list.append(ProcTableEntry());
    m_config->setAttachList(list);
    QVERIFY(m_config->attachList().isSharedWith(list));
    // Handing the stored list back to its own setter must leave it intact, with the data still
    // shared with the original.
    m_config->setAttachList(m_config->attachList());
    QVERIFY(m_config->attachList().isSharedWith(list));
    // The list for the entire job is stored apart from the attach list, so clearing one is not
    // meant as clearing the other.
    m_config->setEntireJobAttachList(list);
    QCOMPARE(m_config->entireJobAttachList().size(), 1);
    m_config->setAttachList(AttachList());
    QVERIFY(m_config->attachList().isEmpty());
}

// Each row pretends that a file of the given category and version has just been read: "before"
// sets the values such a file would have held, and "check" looks at them after the upgrade. Most
// changes are tested on both sides of their version limit, so that an off-by-one in the comparison
// is noticed.
void TestConfigObject::upgradeFromOlderFiles_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("version");
    QTest::addColumn<Setter>("before");
    QTest::addColumn<Setter>("check");

    const Setter stopsOn = [](KyrConfig *c) {
        c->setStopOnFork(true);
        c->setStopOnExec(true);
    };
    // Version 21 is the last one whose fork and exec stops are switched off; the next row shows
    // that a 22 file keeps them.
    QTest::newRow("user 21 turns fork and exec stops off") << int(UserConfigCategory) << 21 << stopsOn
                                                         << Setter([](KyrConfig *c) {
                                                                QVERIFY(!c->stopOnFork());
                                                                QVERIFY(!c->stopOnExec());
                                                            });
    QTest::newRow("user 22 keeps them") << int(UserConfigCategory) << 22 << stopsOn << Setter([](KyrConfig *c) {
        QVERIFY(c->stopOnFork());
        QVERIFY(c->stopOnExec());
    });
    QTest::newRow("session 21 turns them off") << int(SessionConfigCategory) << 21 << stopsOn
                                               << Setter([](KyrConfig *c) { QVERIFY(!c->stopOnFork()); });

    // With a queue in use, files up to version 34 held the number of nodes in the process count.
    // The upgrade moves 4 to the nodes and multiplies by the 8 processes per node, which gives 32
    // processes.
    QTest::newRow("queue counts of a 34 file") << int(SystemConfigCategory) << 34 << Setter([](KyrConfig *c) {
        c->setQueueUsed(true);
        c->setNumProcesses(4);
        c->setProcsPerNode(8);
    }) << Setter([](KyrConfig *c) {
        QCOMPARE(c->numNodes(), 4);
        QCOMPARE(c->numProcesses(), 32);
    });
    // A count of zero processes per node is taken as one, since multiplying by zero would leave no
    // processes: 4 nodes give 4 processes.
    QTest::newRow("queue without processes per node") << int(SystemConfigCategory) << 34 << Setter([](KyrConfig *c) {
        c->setQueueUsed(true);
        c->setNumProcesses(4);
        c->setProcsPerNode(0);
    }) << Setter([](KyrConfig *c) {
        QCOMPARE(c->numNodes(), 4);
        QCOMPARE(c->numProcesses(), 4);
    });
    // The product of 2^20 and 2^20 is 2^40, far beyond an int. The upgrade has to notice this and
    // store the largest int, because signed overflow is undefined behaviour.
    QTest::newRow("absurd queue counts are capped") << int(SystemConfigCategory) << 34 << Setter([](KyrConfig *c) {
        c->setQueueUsed(true);
        c->setNumProcesses(1 << 20);
        c->setProcsPerNode(1 << 20);
    }) << Setter([](KyrConfig *c) {
        QCOMPARE(c->numNodes(), 1 << 20);
        QCOMPARE(c->numProcesses(), std::numeric_limits<int>::max());
    });
    // From version 35 on the process count means processes. The 4 is kept, and the node count
    // stays at its default of 1.
    QTest::newRow("queue counts of a 35 file stay") << int(SystemConfigCategory) << 35 << Setter([](KyrConfig *c) {
        c->setQueueUsed(true);
        c->setNumProcesses(4);
        c->setProcsPerNode(8);
    }) << Setter([](KyrConfig *c) {
        QCOMPARE(c->numNodes(), 1);
        QCOMPARE(c->numProcesses(), 4);
    });

    // The block of values that the upgrade takes as untouched by the user. The rows below start
    // from it and alter one value at a time.
    const Setter oldMemoryBlock = [](KyrConfig *c) {
        c->setMemoryDebuggingSetting(QStringLiteral("low"));
        c->setMemoryDebuggingInterval(-1);
        c->setMemoryDebuggingPreload(QStringLiteral("dmalloc"));
        c->setMemoryDebuggingBacktracesEnabled(true);
        c->setMemoryDebuggingSubset(KyrConfig::allRanks());
    };
    // Since the whole block is untouched, the old preload name is replaced by the present default.
    QTest::newRow("untouched memory block") << int(SystemConfigCategory) << 38 << oldMemoryBlock
                                            << Setter([](KyrConfig *c) {
                                                   QCOMPARE(c->storedMemoryDebuggingPreload(),
                                                            QStringLiteral("dmallocthcxx"));
                                               });
    // One value that differs is enough to treat the block as the user's own, and then the old
    // preload name is kept. The base function is captured by copy because it is a local variable
    // that is gone by the time the row runs.
    QTest::newRow("changed memory level") << int(SystemConfigCategory) << 38 << Setter([oldMemoryBlock](KyrConfig *c) {
        oldMemoryBlock(c);
        c->setMemoryDebuggingSetting(QStringLiteral("fast"));
    }) << Setter([](KyrConfig *c) { QCOMPARE(c->storedMemoryDebuggingPreload(), QStringLiteral("dmalloc")); });
    QTest::newRow("memory debugging on") << int(SystemConfigCategory) << 38 << Setter([oldMemoryBlock](KyrConfig *c) {
        oldMemoryBlock(c);
        c->setMemoryDebuggingEnabled(true);
    }) << Setter([](KyrConfig *c) { QCOMPARE(c->storedMemoryDebuggingPreload(), QStringLiteral("dmalloc")); });
    // The same untouched block in a version 39 file stays as it is, so version 38 is the last one
    // to be converted.
    QTest::newRow("memory block of a 39 file") << int(SystemConfigCategory) << 39 << oldMemoryBlock
                                               << Setter([](KyrConfig *c) {
                                                      QCOMPARE(c->storedMemoryDebuggingPreload(),
                                                               QStringLiteral("dmalloc"));
                                                  });

    // A stored "copy files" is switched off for version 46 and below, while the next row shows
    // that it survives from version 47.
    QTest::newRow("copy files off before 47") << int(SystemConfigCategory) << 46
                                              << Setter([](KyrConfig *c) { c->setCopyFiles(true); })
                                              << Setter([](KyrConfig *c) { QVERIFY(!c->copyFiles()); });
    QTest::newRow("copy files kept at 47") << int(SystemConfigCategory) << 47
                                           << Setter([](KyrConfig *c) { c->setCopyFiles(true); })
                                           << Setter([](KyrConfig *c) { QVERIFY(c->copyFiles()); });
    // The old history has a storage place of its own, filled here through a reference. The upgrade
    // carries its entries into the recent list in the same order.
    QTest::newRow("old argument history joins the recent list")
        << int(SystemConfigCategory) << 19 << Setter([](KyrConfig *c) {
               c->oldMpiArgumentHistory() = QStringList{QStringLiteral("-a"), QStringLiteral("-b")};
           }) << Setter([](KyrConfig *c) {
               QCOMPARE(c->recentMpiArgumentsModel()->stringList(),
                        (QStringList{QStringLiteral("-a"), QStringLiteral("-b")}));
           });
}

// Works on the configuration in memory; no file is read. A failing check inside "check" returns
// only from that function, but Qt Test still records the failure, and nothing follows it here.
void TestConfigObject::upgradeFromOlderFiles()
{
    QFETCH(int, category);
    QFETCH(int, version);
    QFETCH(Setter, before);
    QFETCH(Setter, check);
    before(m_config);
    m_config->upgradeFromVersion(descriptorOf(category, version));
    check(m_config);
}

// User files up to version 47 keep their hosts in an older list. The call with version 48 comes
// first and must leave both lists alone, so that the call with 47 still finds the entry to move.
void TestConfigObject::olderHostListBecomesTheConnectionList()
{
    RemoteLaunchSettings older;
    older.hostName = QStringLiteral("login.cluster");
    m_config->olderHostSettings().append(older);
    m_config->upgradeFromVersion(descriptorOf(UserConfigCategory, 48));
    QVERIFY(m_config->remoteLaunchSettings().isEmpty());
    m_config->upgradeFromVersion(descriptorOf(UserConfigCategory, 47));
    // Comparing the ids shows that the very same entry was carried over, and not a new one with
    // equal texts.
    QCOMPARE(m_config->remoteLaunchSettingsIds(), QList<int>{older.id});

    // A list that already has entries is left alone.
    RemoteLaunchSettings another;
    m_config->olderHostSettings() = {another};
    m_config->upgradeFromVersion(descriptorOf(UserConfigCategory, 40));
    QCOMPARE(m_config->remoteLaunchSettingsIds(), QList<int>{older.id});
}

// Gives the settings values that differ from their defaults, resets, and checks them one by one. A
// setting that belongs to the user's state should be added to both halves; if it appeared only in
// the second, the check could pass without the reset doing anything.
void TestConfigObject::resetUserSettingsClearsTheUsersState()
{
    KyrConfig &c = *m_config;
    c.setIconCreated(true);
    c.setApplicationPath(QStringLiteral("/bin/prog"));
    c.setArguments(QStringLiteral("-x"));
    c.setCoreFile(QStringLiteral("core.1"));
    c.setInputFile(QStringLiteral("in.txt"));
    c.setInputFileEnabled(true);
    c.setWindowSize(QSize(800, 600));
    c.setDockWindows(QStringLiteral("layout"));
    c.setWorkingDirectory(QStringLiteral("/work"));
    // Backed-up entries are nested by file category, block name and entry name. This single entry
    // makes getBackedUpCount() return 1 before the reset.
    c.backedUpEntries()[SystemConfigCategory][QStringLiteral("messages")][QStringLiteral("mic offload")] =
        QStringLiteral("yes");
    c.recentExecutablesModel()->addItem(QStringLiteral("/bin/prog"));
    c.recentFindInFilesModel()->addItem(QStringLiteral("needle"));
    c.setLocalDirectory(QStringLiteral("session"), QStringLiteral("/home"));
    c.setRemoteDirectory(QStringLiteral("session"), QStringLiteral("/far"));
    // Read back before the reset, so that the empty results afterwards prove a removal and not a
    // store that never worked.
    QCOMPARE(c.localDirectory(QStringLiteral("session")), QStringLiteral("/home"));
    QCOMPARE(c.remoteDirectory(QStringLiteral("session")), QStringLiteral("/far"));
    c.setNumProcesses(16);
    c.setNumNodes(4);
    c.setNumOpenMPThreads(8);
    c.setOpenMPEnabled(true);
    c.setForkedChildrenHidden(false);
    c.setMemoryDebuggingEnabled(true);
    // An empty rank set is different from allRanks(), the default that the reset has to bring
    // back.
    c.setMemoryDebuggingSubset(ProcessRankSet());
    c.setMPIEnvironmentVariables(QStringLiteral("A=1"));
    c.setPlugins({QStringLiteral("p")});
    c.setCudaEnabled(true);
    c.setRocmEnabled(true);
    c.setStyle(QStringLiteral("Fusion"));
    c.setRemoteLaunchEnabled(true);
    c.oldMpiArgumentHistory() = QStringList{QStringLiteral("-old")};
    QCOMPARE(c.getBackedUpCount(), 1);

    c.resetUserSettings();

    QVERIFY(!c.iconCreated());
    QVERIFY(c.applicationPath().isEmpty());
    QVERIFY(c.arguments().isEmpty());
    QVERIFY(c.coreFile().isEmpty());
    QVERIFY(c.inputFile().isEmpty());
    QVERIFY(!c.inputFileEnabled());
    // A default-constructed QSize is invalid, which marks that no window size is stored.
    QVERIFY(!c.windowSize().isValid());
    QVERIFY(c.dockWindows().isEmpty());
    QVERIFY(c.workingDirectory().isEmpty());
    QCOMPARE(c.getBackedUpCount(), 0);
    QCOMPARE(c.recentExecutablesModel()->rowCount(), 0);
    QCOMPARE(c.recentFindInFilesModel()->rowCount(), 0);
    QVERIFY(c.localDirectory(QStringLiteral("session")).isEmpty());
    QVERIFY(c.remoteDirectory(QStringLiteral("session")).isEmpty());
    QCOMPARE(c.numProcesses(), 1);
    QCOMPARE(c.numNodes(), 1);
    QCOMPARE(c.numOpenMPThreads(), -1);
    QVERIFY(!c.openMPEnabled());
    QVERIFY(c.forkedChildrenHidden());
    QVERIFY(!c.memoryDebuggingEnabled());
    QVERIFY(c.memoryDebuggingSubset() == KyrConfig::allRanks());
    QVERIFY(c.mpiEnvironmentVariables().isEmpty());
    QVERIFY(c.plugins().isEmpty());
    QVERIFY(!c.cudaEnabled() && !c.rocmEnabled());
    QCOMPARE(c.style(), QStringLiteral("Default"));
    QVERIFY(!c.remoteLaunchEnabled());
    QVERIFY(c.oldMpiArgumentHistory().isEmpty());
}

// Each launch mode on its own makes the launch a multi-process one. The last row combines two
// modes to show that single process mode takes precedence over attaching.
void TestConfigObject::multiProcessLaunchAndEffectiveCount_data()
{
    QTest::addColumn<Setter>("setup");
    QTest::addColumn<bool>("multiProcess");

    QTest::newRow("nothing") << Setter([](KyrConfig *) {}) << false;
    QTest::newRow("attach") << Setter([](KyrConfig *c) { c->setAttachModeEnabled(true); }) << true;
    QTest::newRow("manual launch") << Setter([](KyrConfig *c) { c->setManualLaunchModeEnabled(true); }) << true;
    QTest::newRow("core files") << Setter([](KyrConfig *c) { c->setCoreModeEnabled(true); }) << true;
    QTest::newRow("single process wins") << Setter([](KyrConfig *c) {
        c->setAttachModeEnabled(true);
        c->setSingleProcessMode(true);
    }) << false;
}

// The stored count of 6 is used only in a multi-process launch; otherwise the effective count is
// 1, whatever is stored.
void TestConfigObject::multiProcessLaunchAndEffectiveCount()
{
    QFETCH(Setter, setup);
    QFETCH(bool, multiProcess);
    m_config->setNumProcesses(6);
    setup(m_config);
    QCOMPARE(m_config->isMultiProcessLaunch(), multiProcess);
    QCOMPARE(m_config->effectiveNumProcesses(), multiProcess ? 6 : 1);
}

// Follows the variable list through the launch modes, with the user's text kept the same
// throughout, so that each difference comes from the mode or the thread count.
void TestConfigObject::mpiEnvironmentInExpressAndOrdinaryLaunch()
{
    // The text is split into lines: the blank line disappears, the carriage return after "B=2" is
    // removed, and the newline at the end adds no empty entry.
    m_config->setMPIEnvironmentVariables(QStringLiteral("A=1\n\nB=2\r\nOMP_NUM_THREADS=1\n"));
    QCOMPARE(m_config->mpiEnvironment(),
             (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("OMP_NUM_THREADS=1")}));

    m_config->setOpenMPEnabled(true);
    m_config->setNumOpenMPThreads(4);
    // With OpenMP enabled, the stored count of 4 replaces the value in the user's own
    // OMP_NUM_THREADS line. The variable keeps its place and does not appear twice.
    QCOMPARE(m_config->mpiEnvironment(),
             (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("OMP_NUM_THREADS=4")}));

    // An attached job takes no count of the stored setting.
    m_config->setAttachModeEnabled(true);
    QCOMPARE(m_config->mpiEnvironment(),
             (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("OMP_NUM_THREADS=1")}));
    m_config->setAttachModeEnabled(false);

    m_config->setExpressLaunchMode(true);
    // An express launch leaves the user's variables out and passes on only the thread count.
    QCOMPARE(m_config->mpiEnvironment(), QStringList{QStringLiteral("OMP_NUM_THREADS=4")});

    // A count of -1 is the default and means that none is set, so no variable is produced and the
    // list is empty.
    m_config->setNumOpenMPThreads(-1);
    QVERIFY(m_config->mpiEnvironment().isEmpty());
}

// Covers two separate things: the stored list of connections, and the current connection, which is
// a copy of one entry and answers the remote getters.
void TestConfigObject::remoteEntryGetters()
{
    RemoteLaunchSettings named;
    named.connectionName = QStringLiteral("Cluster");
    named.hostName = QStringLiteral("me@login");
    named.privateKeyPath = QStringLiteral("/home/me/.ssh/id");
    named.configFilename = QStringLiteral("/etc/system.config");
    named.alwaysLookForSourceFilesLocally = true;
    named.keepAliveInterval = 60;
    RemoteLaunchSettings unnamed;
    unnamed.hostName = QStringLiteral("gateway target");
    m_config->setRemoteLaunchSettings({named, unnamed});
    // An entry without a connection name is listed under its host name. The display name of the
    // current connection falls back in the same way.
    QCOMPARE(m_config->remoteLaunchSettingsNames(),
             (QStringList{QStringLiteral("Cluster"), QStringLiteral("gateway target")}));
    QCOMPARE(m_config->remoteLaunchSettingsIds(), (QList<int>{named.id, unnamed.id}));

    m_config->setCurrentRemoteLaunchSettings(unnamed);
    QCOMPARE(m_config->remoteLaunchId(), unnamed.id);
    QCOMPARE(m_config->remoteLaunchDisplayName(), QStringLiteral("gateway target"));
    m_config->setCurrentRemoteLaunchSettings(named);
    QCOMPARE(m_config->remoteLaunchDisplayName(), QStringLiteral("Cluster"));
    QCOMPARE(m_config->remoteHost(), QStringLiteral("me@login"));
    QCOMPARE(m_config->remotePrivateKeyPath(), QStringLiteral("/home/me/.ssh/id"));
    QCOMPARE(m_config->remoteConfigFile(), QStringLiteral("/etc/system.config"));
    QVERIFY(m_config->useLocalSourceFiles());
    QCOMPARE(m_config->remoteKeepAliveInterval(), 60);

    // Updating replaces the stored entry with the same id, nothing else.
    named.hostName = QStringLiteral("other@login");
    m_config->updateRemoteLaunchSettings(named);
    QCOMPARE(m_config->remoteLaunchSettings().at(0).hostName, QStringLiteral("other@login"));
    QCOMPARE(m_config->remoteLaunchSettings().at(1).hostName, QStringLiteral("gateway target"));
    // The current connection still has the old host although its id is the same. Updating the list
    // does not touch it; it has to be set again to take over the new values.
    QCOMPARE(m_config->remoteHost(), QStringLiteral("me@login"));
    RemoteLaunchSettings stranger;
    // An entry whose id is not in the list is dropped rather than appended, so the size stays at
    // two.
    m_config->updateRemoteLaunchSettings(stranger);
    QCOMPARE(m_config->remoteLaunchSettings().size(), 2);
}

// These values come in addition to the stored settings and have their own ways of being cleared:
// clearExtraArguments() empties both argument lists, and setSystemDefaults() drops the startup
// locations and expressions.
void TestConfigObject::extraArgumentsAndStartupLocations()
{
    m_config->addExtraArgument(QString());
    m_config->addExtraArgument(QStringLiteral("--preload"));
    m_config->addExtraMpiArgument(QString());
    m_config->addExtraMpiArgument(QStringLiteral("-x"));
    QCOMPARE(m_config->extraArguments(), QStringList{QStringLiteral("--preload")});
    QCOMPARE(m_config->extraMpiArguments(), QStringList{QStringLiteral("-x")});
    m_config->clearExtraArguments();
    QVERIFY(m_config->extraArguments().isEmpty() && m_config->extraMpiArguments().isEmpty());

    QVERIFY(!m_config->hasStartupLocations());
    m_config->addCommandLinePoint(KyrConfig::TracepointLocation, QStringLiteral("main.c:10"));
    QVERIFY(m_config->hasStartupLocations());
    // Locations are kept by kind, so a tracepoint does not turn up among the breakpoints, though
    // it counts for hasStartupLocations().
    QVERIFY(m_config->commandLineBreakpoints(KyrConfig::BreakpointLocation).isEmpty());
    QCOMPARE(m_config->commandLineBreakpoints(KyrConfig::TracepointLocation), QStringList{QStringLiteral("main.c:10")});
    // Unlike the extra arguments above, an empty startup expression is kept and takes its place in
    // the list.
    m_config->addStartupExpression(QString());
    QCOMPARE(m_config->startupExpressions(), QStringList{QString()});

    m_config->setSystemDefaults();
    QVERIFY(!m_config->hasStartupLocations());
    QVERIFY(m_config->startupExpressions().isEmpty());
}

void TestConfigObject::applyStyleResolvesNames()
{
    // applyStyle() installs the chosen style inside a QProxyStyle, so the name has to be read from
    // the base style. An empty result means that the application style is not such a proxy, and
    // the comparisons then fail.
    auto baseStyleName = [] {
        auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        return proxy && proxy->baseStyle() ? proxy->baseStyle()->objectName().toLower() : QString();
    };

    // The name with a leading "Q" is accepted and resolves to the factory's "fusion".
    m_config->setStyle(QStringLiteral("QFusion"));
    m_config->applyStyle();
    QCOMPARE(baseStyleName(), QStringLiteral("fusion"));

    m_config->setStyle(QStringLiteral("NoSuchStyle"));
    // Has to be registered before the call that prints the message. Qt Test also fails the test if
    // the message does not come, so this line checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, "Warning: unrecognised style \"NoSuchStyle\"");
    m_config->applyStyle();
    // An unknown name leaves the style applied before in place.
    QCOMPARE(baseStyleName(), QStringLiteral("fusion"));

    // "Default" is the style the application had when the configuration
    // was made.
    m_config->setStyle(QStringLiteral("Default"));
    // The platform's own style is not always one that QStyleFactory can create, so this part runs
    // only where the factory knows it.
    if (QStyleFactory::keys().contains(m_config->systemStyleName(), Qt::CaseInsensitive)) {
        m_config->applyStyle();
        QCOMPARE(baseStyleName(), m_config->systemStyleName().toLower());
    }
}

// The stored font name and size take effect only while the override is on. Switching it off has to
// bring back the original font, which also leaves the application font as it was for the tests
// that follow.
void TestConfigObject::applyGlobalFontFollowsTheOverride()
{
    // Taken as a copy at the start, so later changes of the application font cannot alter the
    // value compared against.
    const QFont original = m_config->originalFont();
    m_config->setGlobalFontName(QStringLiteral("Serif"));
    m_config->setGlobalFontSize(17);
    m_config->applyGlobalFont();
    QCOMPARE(QApplication::font(), original);

    m_config->setOverrideSystemFontSettings(true);
    m_config->applyGlobalFont();
    QCOMPARE(QApplication::font().family(), QFont(QStringLiteral("Serif")).family());
    QCOMPARE(QApplication::font().pointSize(), 17);
    QVERIFY(!QApplication::font().italic());

    m_config->setOverrideSystemFontSettings(false);
    m_config->applyGlobalFont();
    QCOMPARE(QApplication::font(), original);
}

// Whether GPU debugging is active is worked out from the stored flag and the launch mode. Core
// file mode makes it inactive without touching the flag, so the user's choice is still there when
// the mode is left.
void TestConfigObject::gpuDebuggingIsOffForCoreFiles()
{
    QVERIFY(!m_config->isGpuDebuggingActive());
    m_config->setRocmEnabled(true);
    QVERIFY(m_config->isRocmActive());
    QVERIFY(!m_config->isCudaActive());
    QVERIFY(m_config->isGpuDebuggingActive());
    m_config->setCoreModeEnabled(true);
    QVERIFY(!m_config->isRocmActive());
    QVERIFY(!m_config->isGpuDebuggingActive());
    QVERIFY(m_config->rocmEnabled());
}

// Importing runs values from a file through to the settings and tells the receivers connected to
// the affected keys, just as a setter would.
void TestConfigObject::importedFileReachesTheSettings()
{
    const QString path = m_dir.filePath(QStringLiteral("import.config"));
    {
        // The inner block closes the file at its end, which writes the buffered text to disk
        // before importFile() opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Config File\n\n[version]\nversion = 59\n\n[startup]\ndefault number of processes = 5\n"
                   "\n[default breakpoints]\nexit = yes\n");
    }
    KeyListener listener;
    m_config->connectChanged(ConfigKeys::stops, &listener, "configChanged(QString)");
    QVERIFY(m_config->importFile(path));
    QCOMPARE(m_config->numProcesses(), 5);
    QVERIFY(m_config->stopAtExit());
    flushEvents();
    QCOMPARE(listener.keys, QStringList{ConfigKeys::stops});
    // A file that cannot be opened is reported through the return value.
    QVERIFY(!m_config->importFile(m_dir.filePath(QStringLiteral("no-such.config"))));
}

// The last test in declaration order, so the files it writes cannot influence another test.
void TestConfigObject::shutdownWritesBothFiles()
{
    // Removing any earlier files first means that opening them below proves that this shutdown
    // wrote them.
    QFile::remove(m_config->systemDescriptor().path);
    QFile::remove(m_config->userDescriptor().path);
    m_config->setNumProcesses(3);
    m_config->shutdownOnce(false);
    QVERIFY(m_config->shuttingDown());
    for (const QString &path : {m_config->systemDescriptor().path, m_config->userDescriptor().path}) {
        QFile file(path);
        // The message names the path, since both files are checked by the same line of the loop.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY(file.readLine().startsWith("Config File"));
    }
}

CORVETH_TEST_SERVICES(TestConfigObject, registerPortalServices();)
// The time-subset warning's "Don't show this message again." is kept in the
// profiler's view settings and comes back when they are read.
void TestConfigObject::torsampWarningChoiceIsWrittenAndReadBack()
{
    // Two independent objects are used, one to write and one to read, so the value can only travel
    // through the table. The fixture's configuration is not involved.
    OrqConfig written;
    written.setDefaults();
    QVERIFY(!written.isTorsampPopUpHidden());
    written.setTorsampPopUpHidden(true);
    OrqConfig::BlockTable table;
    written.writeViewSettings(table);
    QCOMPARE(table.value(QStringLiteral("orq time glyphs")).value(QStringLiteral("hide torsamp glyph warning")),
             QStringLiteral("yes"));

    OrqConfig read;
    read.setDefaults();
    // Every written entry is fed back, not just the one under test, so the reader has to accept
    // each name and value the writer produces.
    for (auto block = table.cbegin(); block != table.cend(); ++block) {
        for (auto entry = block->cbegin(); entry != block->cend(); ++entry)
            QVERIFY(read.readConfigValue(block.key(), entry.key(), entry.value()));
    }
    QVERIFY(read.isTorsampPopUpHidden());
    // The choice can also be taken back after it was read, so the warning is not hidden for good.
    read.setTorsampPopUpHidden(false);
    QVERIFY(!read.isTorsampPopUpHidden());
}

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header. Without it the class's meta-object code would be missing at link time.
CORVETH_TEST_MAIN(TestConfigObject)
#include "tst_configobject.moc"
