// The profiler's MPI wrapper preloads over the local portal: the user's own
// wrapper, the wrapper directory made in the shared directory for the user
// alone (and one that others may write refused), the build results, the
// order of the start signals and the preload lists of the launch. A far side
// whose environment cannot be read is the test portal with that call
// failing. Message boxes are answered through modalanswers.
#include "app/services.h"
#include "common/syscalls.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "config/kyrconfig.h"
#include "gui/maingui.h"
#include "profiler/gui/profilertool.h"
#include "profiler/orqargparser.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/portalutilsimpl.h"
#include "profiler/data/metricsource.h"
#include "profiler/gui/orqpreloads.h"
#include "sampletool.h"
#include "modalanswers.h"
#include "testmain.h"
#include "testportal.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

// Drives OrqPreloads through a session start and watches its two signals, startSession and
// abortStartSession, with spies. The usual path is prepare(), then setUpMpiWrapper() or a build
// result handed in through mpiWrapperFinished(), then the metric definitions, and at last the
// preload list of the launch. The object is given only a parent, so its other inputs are shared
// state: the environment, the current tool and the configuration made in init(). The variables
// listed here are therefore cleared before and after every test.
const char *const wrapperVariables[] = {"ORQ_MPI_WRAPPER", "MORVANE_MPI_WRAPPER", "KYR_PRESERVE_WRAPPER",
                                        "ORQ_PRESERVE_WRAPPER", "MORVANE_PRESERVE_WRAPPER"};

// The title and text of the next message box, which is then closed.
struct BoxSeen {
    QString title;
    QString text;
};

// Has to be called before the step that opens the box, because that step does not return until the
// box is closed. The handler and the caller share the record, so it lives as long as either needs
// it. If no box appears the texts stay empty and the comparisons fail.
std::shared_ptr<BoxSeen> watchNextBox()
{
    auto seen = std::make_shared<BoxSeen>();
    whenModal<QMessageBox>([seen](QMessageBox *box) {
        seen->title = box->windowTitle();
        seen->text = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    return seen;
}

// Describes a single metric source. Its preload entries are what launchPreloads() expects in the
// launch; the name under sharedLibrary is in none of the expected lists.
MetricDefinitions definitionsPreloading(const QStringList &libraries)
{
    MetricDefinitions definitions;
    QVariantMap source;
    source.insert(QStringLiteral("id"), QStringLiteral("com.example.io"));
    source.insert(QStringLiteral("sharedLibrary"), QStringLiteral("libexample-io.so"));
    source.insert(QStringLiteral("preload"), libraries);
    definitions.addSource(MetricSource::fromVariantMap(source));
    return definitions;
}

// A main GUI whose end-of-session clean-up the test can run.
class CleaningGui : public MainGUI
{
public:
    using MainGUI::MainGUI;
    using MainGUI::deleteFilesAtSessionEnd;
};

} // namespace

class TestOrqPreloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void notAnMpiJob();
    void userWrapper_data();
    void userWrapper();
    void missingUserWrapper();
    void wrapperDirectoryForTheUserAlone();
    void wrapperDirectoryOthersMayWriteIsRefused_data();
    void wrapperDirectoryOthersMayWriteIsRefused();
    void unreadableFarEnvironment();
    void buildResults_data();
    void buildResults();
    void builtWrapperDeletedWithTheSession_data();
    void builtWrapperDeletedWithTheSession();
    void startAfterBothArrived();
    void launchPreloads_data();
    void launchPreloads();

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Supplies the product name that the message boxes are expected to carry as their title.
    SampleTool m_tool{QStringLiteral("orq")};
    std::unique_ptr<KyrConfig> m_config;
    // Parent for the objects under test. Those live on the stack of each test and so are gone
    // before their parent.
    QObject m_owner;
};

void TestOrqPreloads::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(Portal::instance());
    // Set once for the whole class. builtWrapperDeletedWithTheSession() switches to another tool
    // for a moment and has to put this one back for the tests that follow.
    MorvaneTool::setCurrent(&m_tool);
}

// Gives each test and each data row an empty directory, which also serves as the shared directory.
// A wrapper directory made by the object under test therefore shows up as .morvane directly below
// m_dir.
void TestOrqPreloads::init()
{
    for (const char *name : wrapperVariables)
        sc_unsetenv(name);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_config = std::make_unique<KyrConfig>(m_dir->filePath(QStringLiteral("system.conf")),
                                           m_dir->filePath(QStringLiteral("user.conf")));
    m_config->setMpiName(QStringLiteral("openmpi"));
    m_config->setMPIEnabled(true);
    m_config->setApplicationPath(m_dir->filePath(QStringLiteral("a.out")));
    m_config->setSharedDirectory(m_dir->path());
    // Both conditions are needed for the tests to reach the wrapper code. With a job that is not
    // MPI, setUpMpiWrapper() just returns true, as notAnMpiJob() shows, and tests expecting no
    // wrapper would pass without having tried anything.
    QVERIFY(m_config->mpiVersionInfo().shouldPreloadLibraries(true));
    QVERIFY(m_config->launchConfig().isMpiJob());
}

// Runs after a failed test too, so variables set by a test that returned early do not reach the
// next one. Background tasks are cancelled first, while the configuration still exists.
void TestOrqPreloads::cleanup()
{
    BackgroundTaskManager::instance()->cancelAllOfKind(3);
    m_config.reset();
    for (const char *name : wrapperVariables)
        sc_unsetenv(name);
}

// True from setUpMpiWrapper() means that the start may go on without waiting for a build. False
// has two meanings, told apart by the signal: with abortStartSession the setup failed, without it
// a build is under way.
void TestOrqPreloads::notAnMpiJob()
{
    m_config->setMPIEnabled(false);
    OrqPreloads preloads(&m_owner);
    QSignalSpy aborted(&preloads, &OrqPreloads::abortStartSession);
    preloads.prepare();
    QVERIFY(preloads.setUpMpiWrapper());
    QVERIFY(preloads.wrapperLibraryPaths().isEmpty());
    QVERIFY(aborted.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral(".morvane"))));
}

void TestOrqPreloads::userWrapper_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("value"); // "@" stands for an existing library
    QTest::addColumn<bool>("recorded");

    QTest::newRow("ORQ_MPI_WRAPPER") << QByteArray("ORQ_MPI_WRAPPER") << "@" << true;
    QTest::newRow("MORVANE_MPI_WRAPPER") << QByteArray("MORVANE_MPI_WRAPPER") << "@" << true;
    // A value of one character or none switches the wrapper off: nothing is recorded, yet the
    // setup returns true and builds nothing. That differs from leaving the variables unset, where
    // wrapperDirectoryForTheUserAlone() sees a build start.
    QTest::newRow("one character") << QByteArray("ORQ_MPI_WRAPPER") << "x" << false;
    QTest::newRow("empty") << QByteArray("MORVANE_MPI_WRAPPER") << "" << false;
}

void TestOrqPreloads::userWrapper()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    QFETCH(bool, recorded);

    const QString library = m_dir->filePath(QStringLiteral("libmy-wrapper.so"));
    // Three letters are enough, since the test needs a file that exists and not one that can be
    // loaded.
    QVERIFY(writeFile(library, "ELF"));
    if (value == QLatin1String("@"))
        value = library;
    sc_setenv(variable.constData(), value.toLocal8Bit().constData(), 1);

    OrqPreloads preloads(&m_owner);
    QSignalSpy aborted(&preloads, &OrqPreloads::abortStartSession);
    preloads.prepare();
    QVERIFY(preloads.setUpMpiWrapper());
    QCOMPARE(preloads.wrapperLibraryPaths(), recorded ? QStringList{library} : QStringList{});
    QVERIFY(aborted.isEmpty());
    // Nothing is built.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral(".morvane"))));
}

// A path that does not exist ends the start with a single abort and does not fall back to building
// a wrapper. The message has to name the variable that was set, so that the user knows which one
// to correct.
void TestOrqPreloads::missingUserWrapper()
{
    const QString missing = m_dir->filePath(QStringLiteral("libgone.so"));
    sc_setenv("MORVANE_MPI_WRAPPER", missing.toLocal8Bit().constData(), 1);
    OrqPreloads preloads(&m_owner);
    QSignalSpy aborted(&preloads, &OrqPreloads::abortStartSession);
    preloads.prepare();
    const auto box = watchNextBox();
    QVERIFY(!preloads.setUpMpiWrapper());
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(box->title, m_tool.productName());
    QCOMPARE(box->text, QStringLiteral("User-compiled MPI wrapper '%1' does not exist (set by the environment "
                                       "variable MORVANE_MPI_WRAPPER).\nUse the 'orq/wrapper/build_wrapper' script to "
                                       "create a MPI wrapper for your system.")
                            .arg(missing));
}

// No wrapper variable is set, so the object goes on to build one and makes its directory first.
// The result is false without an abort, because the start has to wait for the build.
void TestOrqPreloads::wrapperDirectoryForTheUserAlone()
{
    OrqPreloads preloads(&m_owner);
    QSignalSpy aborted(&preloads, &OrqPreloads::abortStartSession);
    preloads.prepare();
    QVERIFY(!preloads.setUpMpiWrapper()); // the build has started
    QVERIFY(aborted.isEmpty());
    const QFileInfo directory(m_dir->filePath(QStringLiteral(".morvane")));
    QVERIFY(directory.isDir());
    // Masks out the owner's bits and expects nothing to be left: 0700 gives an empty set, while
    // 0750 would leave read and execute for the group.
    QCOMPARE(directory.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                        | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    // The mask above would also accept a directory without permissions for anyone, so the owner's
    // write bit is checked separately.
    QVERIFY(directory.permissions() & QFile::WriteOwner);
}

void TestOrqPreloads::wrapperDirectoryOthersMayWriteIsRefused_data()
{
    QTest::addColumn<int>("mode"); // -1: the shared directory does not exist
    QTest::newRow("group may write") << 0770;
    QTest::newRow("others may write") << 0707;
    QTest::newRow("no shared directory") << -1;
}

void TestOrqPreloads::wrapperDirectoryOthersMayWriteIsRefused()
{
    QFETCH(int, mode);
    QString shared = m_dir->path();
    const QString directory = m_dir->filePath(QStringLiteral(".morvane"));
    // The missing shared directory must not be created on the way: for this row the message names
    // none/.morvane below the test's directory. The other rows find a .morvane that already exists
    // with too wide a mode.
    if (mode < 0) {
        shared = m_dir->filePath(QStringLiteral("none"));
        m_config->setSharedDirectory(shared);
    } else {
        QVERIFY(QDir().mkdir(directory));
        // The mode is set with chmod after the directory is made, because the umask would take
        // bits such as group write away from a newly created one.
        QVERIFY(::chmod(QFile::encodeName(directory).constData(), mode_t(mode)) == 0);
    }

    OrqPreloads preloads(&m_owner);
    QSignalSpy aborted(&preloads, &OrqPreloads::abortStartSession);
    preloads.prepare();
    const auto box = watchNextBox();
    QVERIFY(!preloads.setUpMpiWrapper());
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(box->text,
             QStringLiteral("Unable to create shared directory for the MPI wrapper: %1/.morvane").arg(shared));
}

void TestOrqPreloads::unreadableFarEnvironment()
{
    const MPIVersionInfo mpi = m_config->mpiVersionInfo(); // asked of the local side before the switch
    QVERIFY(mpi.isValid());
    TestPortal far;
    far.addClass<portal::internal::PortalUtilsImpl>(QString::fromLatin1(PortalUtils::farClassName));
    far.callInitObjects();
    // Makes this one call fail while the far side otherwise has its utilities object, so the test
    // covers an environment that cannot be read and not a missing connection.
    far.failingSlots << QStringLiteral("getEnvironmentVariables");
    Portal::setRemotePortal(&far, false);

    OrqPreloads preloads(&m_owner);
    QSignalSpy aborted(&preloads, &OrqPreloads::abortStartSession);
    QSignalSpy started(&preloads, &OrqPreloads::startSession);
    preloads.prepare();
    const auto box = watchNextBox();
    // The result is kept and checked later. A failing QVERIFY would return at once and leave the
    // program with a remote portal that points to the destroyed local object far.
    const bool goOn = preloads.setUpMpiWrapper();
    Portal::setRemotePortal(nullptr, false);
    far.deleteObjects();

    QVERIFY(!goOn);
    // The start does not wait for a signal that never comes.
    QCOMPARE(aborted.count(), 1);
    // Neither a start nor a wrapper directory may come of this: without the far environment it is
    // unknown whether the user has set a wrapper of their own.
    QVERIFY(started.isEmpty());
    QCOMPARE(box->title, m_tool.productName());
    QVERIFY2(box->text.contains(QLatin1String("ORQ_MPI_WRAPPER")), qPrintable(box->text));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral(".morvane"))));
}

void TestOrqPreloads::buildResults_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("libraries"); // file names in the test's directory
    QTest::addColumn<bool>("precompiled");
    QTest::addColumn<bool>("started");

    // Lets each row write its result as a list of key and value pairs. Plain text becomes a string
    // and true or false a bool, a difference the replacement in buildResults() relies on.
    const auto map = [](std::initializer_list<std::pair<const char *, QVariant>> entries) {
        QVariantMap result;
        for (const auto &entry : entries)
            result.insert(QLatin1String(entry.first), entry.second);
        return QVariant(result);
    };
    // The main library comes before the one for the coprocessor, and one true flag is enough for
    // the whole result to count as precompiled: here the main one is true and the other false.
    QTest::newRow("main and coprocessor")
        << map({{"wrapperLib", "@/libw.so"}, {"usedPrecompiled", true}, {"wrapperLib-mic", "@/libw-mic.so"},
                {"usedPrecompiled-mic", false}})
        << true << QStringList{"libw.so", "libw-mic.so"} << true << true;
    QTest::newRow("coprocessor only") << map({{"wrapperLib-mic", "@/libw-mic.so"}, {"usedPrecompiled-mic", true}})
                                      << true << QStringList{"libw-mic.so"} << true << true;
    QTest::newRow("compiled") << map({{"wrapperLib", "@/libw.so"}, {"usedPrecompiled", false}}) << true
                              << QStringList{"libw.so"} << false << true;
    // Success without a library still starts the session, just with no wrapper to preload.
    QTest::newRow("empty map") << map({}) << true << QStringList{} << false << true;
    // The success flag outweighs the contents: the library named in the map is not recorded and
    // the start is aborted.
    QTest::newRow("failed") << map({{"wrapperLib", "@/libw.so"}}) << false << QStringList{} << false << false;
    // A result of the wrong type aborts even though success is true.
    QTest::newRow("no map") << QVariant(QStringLiteral("@/libw.so")) << true << QStringList{} << false << false;
}

void TestOrqPreloads::buildResults()
{
    QFETCH(QVariant, result);
    QFETCH(bool, success);
    QFETCH(QStringList, libraries);
    QFETCH(bool, precompiled);
    QFETCH(bool, started);

    const QString dir = m_dir->path();
    if (result.type() == QVariant::Map) {
        QVariantMap map = result.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Bools are passed over, because toString() would turn them into text. A path such as
            // @/libw.so becomes libw.so in the test's directory.
            if (it.value().type() == QVariant::String)
                it.value() = it.value().toString().replace(QLatin1Char('@'), dir);
        }
        result = map;
    }
    QStringList expected;
    for (const QString &name : libraries) {
        expected << m_dir->filePath(name);
        QVERIFY(writeFile(expected.last(), "ELF"));
    }

    OrqPreloads preloads(&m_owner);
    QSignalSpy aborted(&preloads, &OrqPreloads::abortStartSession);
    QSignalSpy startSignal(&preloads, &OrqPreloads::startSession);
    preloads.prepare();
    // Delivered first, so that the wrapper result alone decides what happens next. A start needs
    // both, and without the definitions the rows that expect one would see no signal.
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    preloads.mpiWrapperFinished(result, success);
    QCOMPARE(preloads.wrapperLibraryPaths(), expected);
    QCOMPARE(preloads.usedPrecompiledWrapper(), precompiled);
    // Exactly one of the two signals comes, and it comes once: a start gives the counts 1 and 0,
    // an abort 0 and 1.
    QCOMPARE(startSignal.count(), started ? 1 : 0);
    QCOMPARE(aborted.count(), started ? 0 : 1);
}

void TestOrqPreloads::builtWrapperDeletedWithTheSession_data()
{
    QTest::addColumn<QByteArray>("preserve"); // the variable set, if any
    QTest::addColumn<bool>("kept");
    QTest::newRow("deleted") << QByteArray() << false;
    QTest::newRow("ORQ_PRESERVE_WRAPPER") << QByteArray("ORQ_PRESERVE_WRAPPER") << true;
    // The value counts and not just the presence of the variable: no still lets the files be
    // deleted.
    QTest::newRow("MORVANE_PRESERVE_WRAPPER=no") << QByteArray("MORVANE_PRESERVE_WRAPPER=no") << false;
}

void TestOrqPreloads::builtWrapperDeletedWithTheSession()
{
    QFETCH(QByteArray, preserve);
    QFETCH(bool, kept);
    if (!preserve.isEmpty()) {
        // A row without an equals sign splits into one part, and value() then supplies 1:
        // ORQ_PRESERVE_WRAPPER is set to 1, while MORVANE_PRESERVE_WRAPPER=no is set to no.
        const QList<QByteArray> parts = preserve.split('=');
        sc_setenv(parts.at(0).constData(), parts.value(1, "1").constData(), 1);
    }
    // The build result names libw.so alone, yet the two versioned names beside it must share its
    // fate, deleted or kept.
    const QStringList files{m_dir->filePath(QStringLiteral("libw.so")), m_dir->filePath(QStringLiteral("libw.so.1")),
                            m_dir->filePath(QStringLiteral("libw.so.1.0.0"))};
    for (const QString &file : files)
        QVERIFY(writeFile(file, "ELF"));

    // The profiler tool is current just while its argument parser is created. The parser and the
    // window are declared before the GUI that uses them, so they are destroyed after it.
    MorvaneTool::setCurrent(ProfilerTool::instance());
    std::unique_ptr<ArgParser> parser(ProfilerTool::instance()->createArgParser({QStringLiteral("corveth")}, 0));
    MorvaneTool::setCurrent(&m_tool);
    QMainWindow window;
    CleaningGui gui(&window, parser.get());
    // The parent is the GUI here and not m_owner, because the files to delete have to reach the
    // GUI's list for the end of the session.
    OrqPreloads preloads(&gui);
    preloads.prepare();
    preloads.mpiWrapperFinished(QVariantMap{{QStringLiteral("wrapperLib"), files.first()}}, true);
    QCOMPARE(preloads.wrapperLibraryPaths(), QStringList{files.first()});
    gui.deleteFilesAtSessionEnd();
    for (const QString &file : files)
        QCOMPARE(QFileInfo::exists(file), kept);
}

// Covers both orders of arrival. In the first round the wrapper result comes before the
// definitions, in the second after them; the count of start signals goes 0, 1, 1, 2. An empty map
// with success counts as an arrived result.
void TestOrqPreloads::startAfterBothArrived()
{
    OrqPreloads preloads(&m_owner);
    QSignalSpy startSignal(&preloads, &OrqPreloads::startSession);
    preloads.prepare();
    preloads.mpiWrapperFinished(QVariantMap(), true);
    QVERIFY(startSignal.isEmpty());
    preloads.defaultMetricDefinitionsLoaded(definitionsPreloading({QStringLiteral("libio.so")}));
    QCOMPARE(startSignal.count(), 1);
    // The flags were cleared with the signal: a second start waits again.
    preloads.prepare();
    preloads.defaultMetricDefinitionsLoaded(MetricDefinitions());
    QCOMPARE(startSignal.count(), 1);
    preloads.mpiWrapperFinished(QVariantMap(), true);
    QCOMPARE(startSignal.count(), 2);
}

void TestOrqPreloads::launchPreloads_data()
{
    QTest::addColumn<bool>("addSampler");
    QTest::addColumn<bool>("addWrapper");
    QTest::addColumn<bool>("skipPreloads");
    QTest::addColumn<QStringList>("preloads"); // "@" the user's wrapper

    // The order is part of the check: the sampler, then the wrapper, then the libraries of the
    // metric sources in the order in which the source names them.
    QTest::newRow("sampler and wrapper") << true << true << false
                                         << QStringList{"liborq-sampler.so", "@", "libio.so", "libio2.so"};
    QTest::newRow("wrapper only") << false << true << false << QStringList{"@", "libio.so", "libio2.so"};
    QTest::newRow("sampler only") << true << false << false
                                  << QStringList{"liborq-sampler.so", "libio.so", "libio2.so"};
    // Skipping overrides both flags and also drops the libraries of the metric sources, so the
    // launch preloads nothing.
    QTest::newRow("preloads skipped") << true << true << true << QStringList{};
}

void TestOrqPreloads::launchPreloads()
{
    QFETCH(bool, addSampler);
    QFETCH(bool, addWrapper);
    QFETCH(bool, skipPreloads);
    QFETCH(QStringList, preloads);

    const QString library = m_dir->filePath(QStringLiteral("libmy-wrapper.so"));
    QVERIFY(writeFile(library, "ELF"));
    // A wrapper of the user's own makes setUpMpiWrapper() return true at once, so the list can be
    // tested without a build.
    sc_setenv("ORQ_MPI_WRAPPER", library.toLocal8Bit().constData(), 1);
    preloads.replaceInStrings(QStringLiteral("@"), library);

    OrqPreloads object(&m_owner);
    object.prepare();
    QVERIFY(object.setUpMpiWrapper());
    // The empty entry in the middle must be left out: of the three names given, libio.so and
    // libio2.so reach the launch.
    object.defaultMetricDefinitionsLoaded(
        definitionsPreloading({QStringLiteral("libio.so"), QString(), QStringLiteral("libio2.so")}));
    // Stands for a list from an earlier launch. No row expects it, so addPreloadsToLaunch() has to
    // replace the list and not add to it, even when preloads are skipped.
    m_config->launchConfig().setPreloadLibraries({QStringLiteral("left-over.so")});
    if (skipPreloads)
        sc_setenv("KYR_SKIP_PRELOADS", "1", 1);
    object.addPreloadsToLaunch(addSampler, addWrapper);
    // This variable is not among those that init() and cleanup() clear. It is removed before the
    // comparison, since a failing QCOMPARE returns at once and would leave it set for later tests.
    sc_unsetenv("KYR_SKIP_PRELOADS");
    QCOMPARE(m_config->launchConfig().preloadLibraries(), preloads);
}

CORVETH_TEST_SERVICES(TestOrqPreloads, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqPreloads)
#include "tst_orqpreloads.moc"
