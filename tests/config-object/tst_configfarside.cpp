/*
 * Runs KyrConfig against an in-process portal whose launch and debugger services are scripted, to
 * check the settings that depend on answers from there. The portal and a warning recorder are
 * installed once for the run, and every test then starts with a fresh configuration, zeroed launch
 * request counts and no recorded warnings. A test typically calls setters, reads the getters back
 * and then counts far requests, change signals or warnings. Change signals are queued, so the
 * event loop has to run before they are counted. The temporary directory and the fetched debugger
 * list outlive single tests.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "configtestsupport.h"
#include "portal/portalservices.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

// Counts the warnings that pass through, by text.
QStringList s_warnings;
// The handler that was active before this test's own; messages are passed on to it, and it is put
// back at the end.
QtMessageHandler s_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        s_warnings.append(message);
    // Still null if a message arrives before initTestCase() has stored the previous handler.
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Counts warnings, not occurrences: a warning that holds the text twice adds one.
int warningsContaining(const QString &text)
{
    int count = 0;
    for (const QString &warning : qAsConst(s_warnings))
        count += warning.contains(text) ? 1 : 0;
    return count;
}

// A parser of an interactive tool run without a user to answer.
class BatchParser : public InteractiveToolArgParser
{
public:
    explicit BatchParser(const QStringList &arguments) : InteractiveToolArgParser(arguments, 0) {}
    bool isInteractive() const override { return false; }
};

} // namespace

// The environment and the current directory belong to the whole process, so the tests that change
// them undo that themselves; init() and cleanup() only replace the configuration and clear the
// records.
class TestConfigFarSide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void mpiVersionInfoIsFetchedOnceAndCached();
    void mpiNameDiscardsTheCachedRecord();
    void recordOfFamilyNoneSwitchesMpiOff_data();
    void recordOfFamilyNoneSwitchesMpiOff();
    void emptyMpiNameAsksNothing();
    void multiProcessLaunchWithAnMpi();
    void sharedDirectoryIsExpandedOnce();
    void expandingGettersUseTheFarSide();
    void nodeListFileBecomesAbsoluteWhenItExists();
    void defaultDebuggerCheckedAgainstTheFarList();
    void preloadIgnoredWhereTheMpiCannotPreload();
    void upgradeTurnsTheDetectedMpiIntoAuto();
    void defaultFileIsCopiedWhenMissing();
    void legacyFileIsImportedFromTheOptionOrTheEnvironment_data();
    void legacyFileIsImportedFromTheOptionOrTheEnvironment();

private:
    // Owned by the fixture: init() creates it and cleanup() deletes it. A test that deletes it
    // early has to set it to null, or cleanup() would delete it a second time.
    KyrConfig *m_config = nullptr;
    // Shared by all tests, so file names in it must not clash between them.
    QTemporaryDir m_dir;
};

void TestConfigFarSide::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to happen before the first far request, so that the scripted services answer it.
    ScriptedLocalPortal::install();
    s_previousHandler = qInstallMessageHandler(recordWarnings);
}

void TestConfigFarSide::cleanupTestCase()
{
    qInstallMessageHandler(s_previousHandler);
}

void TestConfigFarSide::init()
{
    // Explicit paths for both files, so this constructor needs no search for them. Neither file is
    // created here.
    m_config = new KyrConfig(m_dir.filePath(QStringLiteral("system.config")),
                             m_dir.filePath(QStringLiteral("user.config")));
    // The counters are static and would carry over from the previous test. They are reset after
    // the construction, so requests made by the constructor would not be counted either.
    ScriptedSessionLaunchImpl::versionInfoCalls = 0;
    ScriptedSessionLaunchImpl::requestedNames.clear();
    s_warnings.clear();
}

void TestConfigFarSide::cleanup()
{
    delete m_config;
    m_config = nullptr;
}

void TestConfigFarSide::mpiVersionInfoIsFetchedOnceAndCached()
{
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->setMPIEnabled(true);
    const MPIVersionInfo first = m_config->mpiVersionInfo();
    QVERIFY(first.isValid());
    QCOMPARE(first.name(), QStringLiteral("openmpi"));
    // The second read must return an equal record without a second request.
    QCOMPARE(m_config->mpiVersionInfo(), first);
    QCOMPARE(ScriptedSessionLaunchImpl::versionInfoCalls, 1);
    QVERIFY(m_config->mpiEnabled());

    // The defaults drop the cache as well.
    m_config->setSystemDefaults();
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->mpiVersionInfo();
    // One request before the defaults were restored and one after.
    QCOMPARE(ScriptedSessionLaunchImpl::versionInfoCalls, 2);
}

void TestConfigFarSide::mpiNameDiscardsTheCachedRecord()
{
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->mpiVersionInfo();
    KeyListener listener;
    m_config->connectChanged(ConfigKeys::mpi, &listener, "configChanged(QString)");
    // Setting the same name again still drops the cached record, so the next read asks the far
    // side again: two requests, both for "openmpi".
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->mpiVersionInfo();
    QCOMPARE(ScriptedSessionLaunchImpl::versionInfoCalls, 2);
    QCOMPARE(ScriptedSessionLaunchImpl::requestedNames,
             (QStringList{QStringLiteral("openmpi"), QStringLiteral("openmpi")}));
    // Notifications are delivered by the event loop, so the keys can be compared only after it has
    // run.
    flushEvents();
    QCOMPARE(listener.keys, QStringList{ConfigKeys::mpi});
}

void TestConfigFarSide::recordOfFamilyNoneSwitchesMpiOff_data()
{
    QTest::addColumn<QString>("name");
    // This name gets a valid record of family "none", the next an invalid record. Both must switch
    // MPI off.
    QTest::newRow("family none") << QStringLiteral("nompi");
    QTest::newRow("no valid record") << QStringLiteral("unknown-mpi");
}

void TestConfigFarSide::recordOfFamilyNoneSwitchesMpiOff()
{
    QFETCH(QString, name);
    m_config->setMPIName(name);
    m_config->setMPIEnabled(true);
    m_config->setNumProcesses(4);
    // Delivers the notifications of the three setters first, so that the spy below sees only what
    // the fetch causes.
    flushEvents();
    QSignalSpy changed(m_config, &KyrConfig::changed);
    // Called for its side effect: fetching the record is what turns off the MPI that was just
    // enabled.
    m_config->mpiVersionInfo();
    QVERIFY(!m_config->mpiEnabled());
    QVERIFY(!m_config->isMultiProcessLaunch());
    // The stored count of 4 does not matter without MPI; a single process is launched.
    QCOMPARE(m_config->effectiveNumProcesses(), 1);
    flushEvents();
    // Switching MPI off during the fetch must stay silent: a getter emits no change signal.
    QCOMPARE(changed.count(), 0);
}

void TestConfigFarSide::emptyMpiNameAsksNothing()
{
    m_config->setMPIName(QString());
    m_config->setMPIEnabled(true);
    // An empty name also gives an invalid record, but without a request, and MPI stays enabled,
    // unlike with the unknown name above.
    QVERIFY(!m_config->mpiVersionInfo().isValid());
    QCOMPARE(ScriptedSessionLaunchImpl::versionInfoCalls, 0);
    QVERIFY(m_config->mpiEnabled());
}

void TestConfigFarSide::multiProcessLaunchWithAnMpi()
{
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->setMPIEnabled(true);
    m_config->setNumProcesses(4);
    // The counterpart to the family "none" case: with a usable MPI the 4 processes stay 4.
    QVERIFY(m_config->isMultiProcessLaunch());
    QCOMPARE(m_config->effectiveNumProcesses(), 4);
}

void TestConfigFarSide::sharedDirectoryIsExpandedOnce()
{
    qputenv("CORVETH_TEST_SHARED", "/scratch/one");
    m_config->setSharedDirectory(QStringLiteral("%CORVETH_TEST_SHARED%/tmp"));
    // Without the argument the getter returns the text as stored; with true it replaces %NAME%
    // from the environment, here giving "/scratch/one" + "/tmp".
    QCOMPARE(m_config->sharedDirectory(), QStringLiteral("%CORVETH_TEST_SHARED%/tmp"));
    QCOMPARE(m_config->sharedDirectory(true), QStringLiteral("/scratch/one/tmp"));

    // Neither a new value nor a new environment reaches the cached expansion.
    qputenv("CORVETH_TEST_SHARED", "/scratch/two");
    m_config->setSharedDirectory(QStringLiteral("%CORVETH_TEST_SHARED%/other"));
    QCOMPARE(m_config->sharedDirectory(true), QStringLiteral("/scratch/one/tmp"));
    // Needed before a new value can take effect. The next read then picks up both changes, the new
    // directory and the new environment.
    m_config->clearExpandedSharedDirectory();
    QCOMPARE(m_config->sharedDirectory(true), QStringLiteral("/scratch/two/other"));
    qunsetenv("CORVETH_TEST_SHARED");
}

void TestConfigFarSide::expandingGettersUseTheFarSide()
{
    qputenv("CORVETH_TEST_DIR", "/data");
    const QString stored = QStringLiteral("%CORVETH_TEST_DIR%/file");
    m_config->setCoreFile(stored);
    m_config->setGroupsFile(stored);
    // One variable per line. Each line becomes a list entry with its placeholders expanded, and
    // "X=1" passes through unchanged.
    m_config->setMPIEnvironmentVariables(QStringLiteral("ROOT=%CORVETH_TEST_DIR%\nX=1"));
    RemoteLaunchSettings entry;
    entry.configFilename = stored;
    m_config->setCurrentRemoteLaunchSettings(entry);

    QCOMPARE(m_config->coreFile(), stored);
    QCOMPARE(m_config->coreFile(true), QStringLiteral("/data/file"));
    QCOMPARE(m_config->groupsFile(true), QStringLiteral("/data/file"));
    QCOMPARE(m_config->remoteConfigFile(true), QStringLiteral("/data/file"));
    QCOMPARE(m_config->mpiEnvironment(), (QStringList{QStringLiteral("ROOT=/data"), QStringLiteral("X=1")}));

    // Computed anew on every call.
    qputenv("CORVETH_TEST_DIR", "/other");
    // Unlike the shared directory, the core file follows the environment with no cache to clear.
    QCOMPARE(m_config->coreFile(true), QStringLiteral("/other/file"));
    qunsetenv("CORVETH_TEST_DIR");
}

void TestConfigFarSide::nodeListFileBecomesAbsoluteWhenItExists()
{
    // A relative node list name is resolved against the current directory, so the test moves into
    // the temporary one and returns afterwards.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(TestSupport::writeFile(m_dir.filePath(QStringLiteral("nodes.txt")), "node1\nnode2\n"));
    QSignalSpy changed(m_config, &KyrConfig::changed);

    m_config->setNodeListFile(QStringLiteral("nodes.txt"));
    QCOMPARE(m_config->nodeListFile(), QFileInfo(m_dir.filePath(QStringLiteral("nodes.txt"))).absoluteFilePath());
    m_config->setNodeListFile(QStringLiteral("missing-nodes.txt"));
    // A name that matches no file is kept as given instead of being made absolute.
    QCOMPARE(m_config->nodeListFile(), QStringLiteral("missing-nodes.txt"));
    m_config->setNodeListFile(QString());
    QVERIFY(m_config->nodeListFile().isEmpty());
    QVERIFY(QDir::setCurrent(previous));
    flushEvents();
    // Three setter calls in a row lead to a single change signal, because the notifications are
    // gathered until the event loop runs.
    QCOMPARE(changed.count(), 1);
}

void TestConfigFarSide::defaultDebuggerCheckedAgainstTheFarList()
{
    // The far list is fetched once per process, the warning given once.
    const QString warning = QStringLiteral("Ignoring unrecognised default debugger setting");
    // This entry is marked as not available in the scripted list, yet its name is accepted: being
    // listed is enough.
    m_config->setDefaultDebugger(QStringLiteral("cuda-gdb"));
    QCOMPARE(m_config->defaultDebugger(), QStringLiteral("cuda-gdb"));

    // Differs from the listed "gdb" only in letter case, and that already makes it unrecognised.
    // The getter then answers "default", and reading it twice warns once.
    m_config->setDefaultDebugger(QStringLiteral("GDB"));
    QCOMPARE(m_config->defaultDebugger(), QStringLiteral("default"));
    QCOMPARE(m_config->defaultDebugger(), QStringLiteral("default"));
    QCOMPARE(warningsContaining(warning), 1);
    QVERIFY(s_warnings.contains(QStringLiteral(
        "Warning: Ignoring unrecognised default debugger setting 'GDB'. Clear the setting or choose out of "
        "'gdb, cuda-gdb' to prevent this warning")));

    // A different unknown name falls back in the same way but adds no warning, since the warning
    // is given once per process and not once per value.
    m_config->setDefaultDebugger(QStringLiteral("lldb"));
    QCOMPARE(m_config->defaultDebugger(), QStringLiteral("default"));
    QCOMPARE(warningsContaining(warning), 1);
    // init() does not reset this counter, so the 1 covers the whole run up to here.
    QCOMPARE(ScriptedDebuggersImpl::nameCalls, 1);
}

void TestConfigFarSide::preloadIgnoredWhereTheMpiCannotPreload()
{
    m_config->setMemoryDebuggingPreload(QStringLiteral("dmallocthcxx"));
    m_config->setMPIName(QStringLiteral("craycnl"));
    m_config->setMPIEnabled(true);
    // The preload is dropped only when memory debugging is on and the job runs through an MPI that
    // cannot preload. Memory debugging is still off here, so the stored value comes back.
    QCOMPARE(m_config->memoryDebuggingPreload(), QStringLiteral("dmallocthcxx"));

    m_config->setMemoryDebuggingEnabled(true);
    QVERIFY(m_config->memoryDebuggingPreload().isEmpty());
    // A job without MPI does not go through the MPI's launcher.
    QCOMPARE(m_config->memoryDebuggingPreloadFor(false), QStringLiteral("dmallocthcxx"));
    m_config->setMPIEnabled(false);
    QCOMPARE(m_config->memoryDebuggingPreload(), QStringLiteral("dmallocthcxx"));
    m_config->setMPIEnabled(true);
    QVERIFY(m_config->memoryDebuggingPreloadFor(true).isEmpty());
    // A temporary switch-off counts as off, so the stored preload shows again.
    m_config->setMemoryDebuggingTemporarilyDisabled(true);
    QCOMPARE(m_config->memoryDebuggingPreload(), QStringLiteral("dmallocthcxx"));
    m_config->setMemoryDebuggingTemporarilyDisabled(false);

    // An MPI that can preload brings the value back: it was only held back by the getter, never
    // erased from the settings.
    m_config->setMPIName(QStringLiteral("openmpi"));
    QCOMPARE(m_config->memoryDebuggingPreload(), QStringLiteral("dmallocthcxx"));
}

void TestConfigFarSide::upgradeTurnsTheDetectedMpiIntoAuto()
{
    ConfigFileDescriptor old(SystemConfigCategory);
    old.version = 30;
    // The scripted service answers "auto" with the record named "openmpi", so this is the name
    // that detection yields here, and the upgrade replaces it by "auto".
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->upgradeFromVersion(old);
    QCOMPARE(m_config->mpiName(), QStringLiteral("auto"));

    // This name is not the detected one, so it counts as a deliberate choice and survives the
    // upgrade.
    m_config->setMPIName(QStringLiteral("nompi"));
    m_config->upgradeFromVersion(old);
    QCOMPARE(m_config->mpiName(), QStringLiteral("nompi"));
}

void TestConfigFarSide::defaultFileIsCopiedWhenMissing()
{
    const QString source = m_dir.filePath(QStringLiteral("site-default.config"));
    QVERIFY(TestSupport::writeFile(source, "Config File\n\n[version]\nversion = 59\n"));
    qputenv("MORVANE_DEFAULT_USER_CONFIG", QFile::encodeName(source));

    ConfigFileDescriptor user(UserConfigCategory, QStringLiteral("user.config"));
    // The directories "new/dir" do not exist yet, so the copy has to create them too.
    user.path = m_dir.filePath(QStringLiteral("new/dir/user.config"));
    m_config->ensureConfigFileExists(user);
    QFile copied(user.path);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("Config File\n\n[version]\nversion = 59\n"));
    // The same QFile object is opened again below, which needs it closed first.
    copied.close();

    // An existing file is left as it is; the session category copies nothing.
    QVERIFY(TestSupport::writeFile(user.path, "mine"));
    m_config->ensureConfigFileExists(user);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("mine"));
    copied.close();
    // The variable still names a valid source at this point, so the missing file shows that the
    // category decides.
    ConfigFileDescriptor session(SessionConfigCategory);
    session.path = m_dir.filePath(QStringLiteral("session.config"));
    m_config->ensureConfigFileExists(session);
    QVERIFY(!QFile::exists(session.path));

    // A source that does not exist copies nothing.
    qputenv("MORVANE_DEFAULT_USER_CONFIG", "/nonexistent/default.config");
    // A fresh path is needed, because the file at the earlier one exists and would be left alone
    // anyway.
    user.path = m_dir.filePath(QStringLiteral("other/user.config"));
    m_config->ensureConfigFileExists(user);
    QVERIFY(!QFile::exists(user.path));
    qunsetenv("MORVANE_DEFAULT_USER_CONFIG");
}

void TestConfigFarSide::legacyFileIsImportedFromTheOptionOrTheEnvironment_data()
{
    QTest::addColumn<bool>("fromOption");
    QTest::newRow("config option") << true;
    QTest::newRow("KYRCONFIG") << false;
}

void TestConfigFarSide::legacyFileIsImportedFromTheOptionOrTheEnvironment()
{
    QFETCH(bool, fromOption);
    // Locating the files looks under HOME.
    TestSupport::TemporaryHome home;
    QVERIFY(home.isValid());
    // Replaces the configuration from init(), which was given fixed paths, by one that finds its
    // files through the parser and HOME.
    delete m_config;
    m_config = nullptr;
    const QString legacy = m_dir.filePath(QStringLiteral("config.kyr"));
    QVERIFY(TestSupport::writeFile(legacy, "Kyr Config File\n[startup]\ndefault number of processes = 7\n"));

    QStringList arguments;
    if (fromOption)
        arguments << QStringLiteral("--config") << legacy;
    else
        qputenv("KYRCONFIG", QFile::encodeName(legacy));
    BatchParser parser(arguments);
    QVERIFY2(parser.parse(arguments), qPrintable(parser.errorText()));
    m_config = new KyrConfig(&parser);
    // The path was taken during construction, so the variable can go now without affecting the
    // import.
    qunsetenv("KYRCONFIG");
    QCOMPARE(m_config->legacyImportPath(), legacy);
    QVERIFY(!m_config->systemDescriptor().path.isEmpty());
    QVERIFY(!m_config->userDescriptor().path.isEmpty());

    // Reads the old file, where "default number of processes = 7" becomes the process count.
    m_config->importLegacyConfig();
    QCOMPARE(m_config->numProcesses(), 7);
    // Both sources lead to the same warning, given once.
    QCOMPARE(warningsContaining(QStringLiteral(
                 "The --config command line argument and KYRCONFIG environment variable have been deprecated.  "
                 "They should only be used to import configuration from versions of Tavik Kyr prior to 4.0.")),
             1);
    // Deleted while the temporary home still exists; cleanup() then finds a null pointer, which
    // delete ignores.
    delete m_config;
    m_config = nullptr;
}

CORVETH_TEST_SERVICES(TestConfigFarSide, registerPortalServices();)
CORVETH_TEST_MAIN(TestConfigFarSide)
#include "tst_configfarside.moc"
