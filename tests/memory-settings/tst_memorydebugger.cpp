// The memory debugger of a session: the allocator option string built from
// the configuration, the settings and suppressions it sends to the
// processes over the scripted launch side, the installation's suppressions
// file and its element of the session document.

#include "modelsession.h"

#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "config/kyrsettingsfile.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "portal/portalservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A configuration in its own home and an installation directory of its own
// (for the suppressions file), over the front end's local portal.
class MemoryWorld
{
public:
    // Each world brings its own configuration files, so a setting made in one test is not seen by
    // the next. MemoryDebugger is given no configuration; it works from the one this world holds,
    // so a world has to exist before any debugger is made.
    MemoryWorld()
        : config(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"))
    {
        installScriptedLaunchSide();
        // The installation holds the empty list the build installs.
        writeSuppressions("<suppressions/>");
        // ProductPaths is one shared instance, so every new world points it at its own directory.
        // This has to happen before a MemoryDebugger is constructed, because the constructor
        // already reads the suppressions file found there.
        ProductPaths::instance()->setInstallationDirectory(installation.path());
    }
    // The environment belongs to the whole process and outlives a test, so a switch set with
    // qputenv would otherwise change the option string in the next data row. The tests set these
    // switches under the prefixes KYR_, ORQ_ and MORVANE_, and only the suffix is named here.
    ~MemoryWorld()
    {
        for (const char *suffix : {"DMALLOC_DEBUG_LOG", "DISABLE_MEMORY_DEBUGGING"})
            TestSupport::unsetSwitch(suffix);
    }
    QString suppressionsPath() const { return installation.path() + QStringLiteral("/share/suppressions"); }
    bool writeSuppressions(const QByteArray &text) const { return TestSupport::writeFile(suppressionsPath(), text); }

    // Members are initialised in the order of declaration. The constructor builds the paths of
    // config from home, so home has to stay above it, and on destruction the configuration goes
    // before its directory does.
    TestSupport::TemporaryHome home;
    QTemporaryDir installation;
    KyrConfig config;
};

// The descriptions of the memory-debugging requests sent so far.
QStringList memoryRequests(const ModelSession &session)
{
    // The list of sent texts grows until a test clears it, and requests of other names are passed
    // over. The order of sending is kept, which lets tests tell the subset's request from the one
    // for the remaining ranks by position.
    QStringList requests;
    for (const SentText &entry : session.far->sent)
        if (entry.name == QLatin1String("set memory debugging settings"))
            requests << ModelSession::describe(entry.text);
    return requests;
}

// What an untouched configuration yields: level "none" still gives basic, an interval of -1 adds
// nothing, enabled backtraces add the stack depth and cumulative totals, and a threshold that is
// off is written as -1.
const char *const defaultOptions = "basic,stack-depth=50,cumulative-totals,threshold=-1";

// One entry reads frame,function,file,line. Without a file the text ends after the function, as in
// "0,init"; with a file the line is written too, even when it is 0. Comparing texts checks
// contents and order in one go.
QList<QByteArray> suppressionTexts(const MemoryDebugger &debugger)
{
    QList<QByteArray> texts;
    for (const Suppression &suppression : debugger.suppressions())
        texts << suppression.toText().toUtf8();
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test of its own and feeds it the rows of the slot with the
// same name and the ending _data. The tests share no members; whatever they need is built locally.
class TestMemoryDebugger : public QObject
{
    Q_OBJECT

private slots:
    void allocatorOptions_data();
    void allocatorOptions();
    void levelsAndTheirNames();
    void settingsGoToTheSubsetAndSuppressionsToAll();
    void settingChangesAreSentOnceFromTheEventLoop();
    void newProcessesReceiveTheSettingsOnce();
    void addingASuppression();
    void installationSuppressionsFile();
    void unreadableSuppressionsFiles_data();
    void unreadableSuppressionsFiles();
    void sessionRoundTrip();
    void pointerDetailsOnlyWhileMemoryDebuggingIsOn();
};

// The rows fix the order of the parts as well as their presence: checks of the level, interval,
// guard pages, stack depth, cumulative totals, debug flag and last the threshold, which appears in
// every row.
void TestMemoryDebugger::allocatorOptions_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("backtraces");
    QTest::addColumn<int>("threshold"); // -1: off
    QTest::addColumn<QByteArray>("debugLogVariable");
    QTest::addColumn<QString>("options");

    QTest::newRow("defaults") << "none" << -1 << "" << true << -1 << QByteArray() << defaultOptions;
    // An empty custom list must not leave a leading comma behind: with backtraces off the
    // threshold stands alone.
    QTest::newRow("empty custom list, nothing else") << "custom:" << -1 << "" << false << -1 << QByteArray()
                                                     << "threshold=-1";
    // A stack depth in the custom list replaces the usual stack-depth=50 instead of being followed
    // by it, while cumulative-totals is still added for the backtraces.
    QTest::newRow("custom list with its own stack depth")
        << "custom:check-heap,stack-depth=10" << -1 << "" << true << -1 << QByteArray()
        << "check-heap,stack-depth=10,cumulative-totals,threshold=-1";
    // All optional parts but the debug flag at once: interval 100 becomes inter=100 right after
    // the level's checks, the guard options follow unchanged, and the threshold of 80 takes the
    // place of -1.
    QTest::newRow("medium, interval 100, guard bottom 2, threshold 80")
        << "medium" << 100 << "check-guard-bottom,guard-pages=2" << true << 80 << QByteArray()
        << "check-fence,check-heap,realloc-copy,free-protect,free-blank,alloc-blank,inter=100,"
           "check-guard-bottom,guard-pages=2,stack-depth=50,cumulative-totals,threshold=80";
    // Zero counts as a configured interval and is written as inter=0; the other rows show that -1
    // leaves the part out.
    QTest::newRow("interval 0") << "low" << 0 << "" << false << -1 << QByteArray()
                                << "basic,check-fence,free-protect,free-blank,alloc-blank,inter=0,threshold=-1";
    // A level that is not known contributes no checks at all, not even basic, but the rest of the
    // string is still built.
    QTest::newRow("unknown level") << "extreme" << -1 << "" << false << 50 << QByteArray() << "threshold=50";
    // The switch adds its debug part just ahead of the threshold and leaves everything else as it
    // was.
    QTest::newRow("debug log") << "none" << -1 << "" << true << -1 << QByteArray("KYR_DMALLOC_DEBUG_LOG=1")
                               << "basic,stack-depth=50,cumulative-totals,debug=0x2000000,threshold=-1";
    // The value need not be 1: "yes" switches on too, and the variable is honoured under this
    // prefix as well.
    QTest::newRow("debug log, third prefix")
        << "none" << -1 << "" << false << -1 << QByteArray("MORVANE_DMALLOC_DEBUG_LOG=yes")
        << "basic,debug=0x2000000,threshold=-1";
    // A variable that is present but says "off" counts as not set, so the result equals the
    // defaults.
    QTest::newRow("debug log switched off") << "none" << -1 << "" << true << -1
                                            << QByteArray("KYR_DMALLOC_DEBUG_LOG=off") << defaultOptions;
}

void TestMemoryDebugger::allocatorOptions()
{
    QFETCH(QString, level);
    QFETCH(int, interval);
    QFETCH(QString, guard);
    QFETCH(bool, backtraces);
    QFETCH(int, threshold);
    QFETCH(QByteArray, debugLogVariable);
    QFETCH(QString, options);

    MemoryWorld world;
    if (!debugLogVariable.isEmpty()) {
        // "KYR_DMALLOC_DEBUG_LOG=1" splits into the variable's name and its value. It is set after
        // the world is made and before the options are asked for; the world's destructor takes it
        // away again.
        const QList<QByteArray> parts = debugLogVariable.split('=');
        qputenv(parts[0].constData(), parts[1]);
    }
    world.config.setMemoryDebuggingSetting(level);
    world.config.setMemoryDebuggingInterval(interval);
    world.config.setMemoryDebuggingGuardPageOptions(guard);
    world.config.setMemoryDebuggingBacktracesEnabled(backtraces);
    // A column value of -1 stands for a disabled threshold. The number itself is then left at its
    // default, which must not show up in the string.
    world.config.setMemoryDebuggingThresholdEnabled(threshold >= 0);
    if (threshold >= 0)
        world.config.setMemoryDebuggingThreshold(threshold);
    // No session exists in this test: building the option string needs only the configuration and
    // the environment.
    MemoryDebugger debugger;
    QCOMPARE(debugger.allocatorOptions(), options);
}

void TestMemoryDebugger::levelsAndTheirNames()
{
    // The lookups are static and work on the level's name alone, so neither a world nor a debugger
    // is needed here.
    QCOMPARE(MemoryDebugger::checksForLevel(QStringLiteral("runtime")), QStringLiteral("basic,check-fence,free-protect"));
    QCOMPARE(MemoryDebugger::checksForLevel(QStringLiteral("high")),
             QStringLiteral("check-fence,check-heap,check-blank,check-funcs,realloc-copy,free-protect,free-blank,"
                            "alloc-blank"));
    // Everything after the first colon, further colons kept.
    QCOMPARE(MemoryDebugger::checksForLevel(QStringLiteral("custom:a:b")), QStringLiteral("a:b"));
    // The name shown to the user is not derived from the stored word, and for a custom level the
    // list behind the colon plays no part in it.
    QCOMPARE(MemoryDebugger::levelDisplayName(QStringLiteral("medium")), QStringLiteral("Balanced / Thorough"));
    QCOMPARE(MemoryDebugger::levelDisplayName(QStringLiteral("custom:x")), QStringLiteral("Custom"));
    // Names are compared exactly; "custom" without its colon is no level.
    QTest::ignoreMessage(QtDebugMsg, "Unrecognised memory debugging level: Medium");
    // The expected message has to be announced just before the call that prints it. Qt Test fails
    // the test if the message never comes, so this checks the message as well as the empty result.
    QVERIFY(MemoryDebugger::checksForLevel(QStringLiteral("Medium")).isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "Unrecognised memory debugging level: custom");
    QVERIFY(MemoryDebugger::levelDisplayName(QStringLiteral("custom")).isEmpty());
}

void TestMemoryDebugger::settingsGoToTheSubsetAndSuppressionsToAll()
{
    MemoryWorld world;
    ModelSession session(8);
    // The upper bound is exclusive: (0, 4) means ranks 0 to 3, which the requests below spell as
    // 0-3. With eight processes that leaves 4-7 outside the subset.
    world.config.setMemoryDebuggingSubset(ProcessRankSet(0, 4));
    MemoryDebugger debugger;
    debugger.addSuppression(Suppression(1, Position(QStringLiteral("leaky"), QString(), 0, -1, 0)));
    // Adding the suppression has already sent a request of its own. It is dropped here so that the
    // comparison sees only what settingsChanged() sends.
    session.far->sent.clear();

    debugger.settingsChanged();
    // A direct call sends at once, without the event loop. The subset comes first and gets the
    // allocator options; the remaining ranks get a second request without the settings part, but
    // both carry the suppressions.
    QCOMPARE(memoryRequests(session),
             (QStringList{QStringLiteral("set memory debugging settings debugger 0-3 -: cuda=false; settings=%1; "
                                         "suppressions=1,leaky")
                              .arg(QLatin1String(defaultOptions)),
                          QStringLiteral("set memory debugging settings debugger 4-7 -: cuda=false; "
                                         "suppressions=1,leaky")}));
    // The settings change nothing of the ranks known to have them.
    QVERIFY(debugger.knownRanks().isEmpty());

    // With every rank in the subset the second request covers none, and
    // an empty request never leaves.
    world.config.setMemoryDebuggingSubset(KyrConfig::allRanks());
    session.far->sent.clear();
    debugger.settingsChanged();
    QCOMPARE(memoryRequests(session),
             QStringList(QStringLiteral("set memory debugging settings debugger 0-7 -: cuda=false; settings=%1; "
                                        "suppressions=1,leaky")
                             .arg(QLatin1String(defaultOptions))));
}

// Several changes of the configuration made in a row are gathered into one request, which leaves
// when control returns to the event loop.
void TestMemoryDebugger::settingChangesAreSentOnceFromTheEventLoop()
{
    MemoryWorld world;
    ModelSession session(2);
    MemoryDebugger debugger;
    world.config.setMemoryDebuggingSetting(QStringLiteral("high"));
    world.config.setMemoryDebuggingInterval(5);
    world.config.setMemoryDebuggingBacktracesEnabled(false);
    // Still empty, since no events have been processed since the setters ran.
    QVERIFY(memoryRequests(session).isEmpty());
    QVERIFY(TestSupport::waitUntil([&] { return !memoryRequests(session).isEmpty(); }));
    // Waiting stops at the first request. Settling afterwards gives a surplus one the chance to
    // arrive, so that the comparison with a list of one entry means something.
    ModelSession::settle();
    // The single request holds the final state of all three changes: the checks of "high",
    // inter=5, and no stack depth or cumulative totals because backtraces are off.
    QCOMPARE(memoryRequests(session),
             QStringList(QStringLiteral("set memory debugging settings debugger 0-1 -: cuda=false; settings=check-fence,"
                                        "check-heap,check-blank,check-funcs,realloc-copy,free-protect,free-blank,"
                                        "alloc-blank,inter=5,threshold=-1")));

    // Without a debugger session nothing is sent, and nothing breaks.
    session.system.reset();
    // There is nothing to compare after these calls; the test passes if they return without a
    // session to send to.
    debugger.settingsChanged();
    debugger.addSuppression(Suppression(0, Position(QStringLiteral("f"), QString(), 0, -1, 0)));
}

void TestMemoryDebugger::newProcessesReceiveTheSettingsOnce()
{
    MemoryWorld world;
    ModelSession session(4);
    // Rank 5 is in the subset before such a process exists. It must not appear in the first
    // requests and has to be picked up once the session grows to six.
    world.config.setMemoryDebuggingSubset(ProcessRankSet(QStringLiteral("0-1,5")));
    MemoryDebugger debugger;
    // Ranks 0 to 3 are new, and cutting them with the subset gives 0-1 with settings and 2-3
    // without. Unlike settingsChanged(), this call records the ranks it has served in
    // knownRanks().
    debugger.numProcsChanged();
    QCOMPARE(memoryRequests(session).size(), 2);
    QVERIFY(memoryRequests(session).at(0).contains(QLatin1String(" 0-1 -: cuda=false; settings=")));
    QVERIFY(memoryRequests(session).at(1).contains(QLatin1String(" 2-3 -: cuda=false")));
    QCOMPARE(debugger.knownRanks(), ProcessRankSet(0, 4));

    // Nothing new: nothing sent. Two more processes: only they are asked.
    session.far->sent.clear();
    debugger.numProcsChanged();
    QVERIFY(memoryRequests(session).isEmpty());
    VProcess::createProcesses(6);
    // Growing the process list alone is not enough for the model: each added rank also gets a
    // master named after it, "0.4" and "0.5", which is registered with the session and tied to its
    // process.
    for (int rank = 4; rank < 6; ++rank) {
        auto *master = new VMaster(QStringLiteral("0.%1").arg(rank));
        master->setRank(rank, false);
        session.system->addMaster(master);
        VProcess::setVMaster(vprocessAt(rank), master);
    }
    debugger.numProcsChanged();
    // Only the difference to the known ranks is served: 5 lies in the subset and gets the
    // settings, 4 does not. The list of suppressions is empty, so that part is left out of both.
    QCOMPARE(memoryRequests(session),
             (QStringList{QStringLiteral("set memory debugging settings debugger 5 -: cuda=false; settings=%1")
                              .arg(QLatin1String(defaultOptions)),
                          QStringLiteral("set memory debugging settings debugger 4 -: cuda=false")}));
    QCOMPARE(debugger.knownRanks(), ProcessRankSet(0, 6));
}

void TestMemoryDebugger::addingASuppression()
{
    MemoryWorld world;
    ModelSession session(3);
    // A subset of rank 0 alone shows that it has no say over suppressions: the last request below
    // still goes to 0-2.
    world.config.setMemoryDebuggingSubset(ProcessRankSet(0));
    MemoryDebugger debugger;
    QSignalSpy saves(&debugger, &MemoryDebugger::saveSessionRequested);
    // The arguments of the position are function, file, line, column and address. The repeated
    // entry further down differs from this one only in the last two.
    const Suppression withFile(2, Position(QStringLiteral("grow"), QStringLiteral("/src/grow.c"), 40, -1, 0));
    debugger.addSuppression(withFile);
    debugger.addSuppression(Suppression(0, Position(QStringLiteral("init"), QString(), 0, -1, 0)));
    QCOMPARE(saves.count(), 2);
    // An equal entry (column and address are not compared) is not added
    // again and asks for no save, but the list still goes to every process.
    debugger.addSuppression(Suppression(2, Position(QStringLiteral("grow"), QStringLiteral("/src/grow.c"), 40, 7, 99)));
    QCOMPARE(saves.count(), 2);
    QCOMPARE(debugger.suppressions().size(), 2);
    const QStringList requests = memoryRequests(session);
    // Three calls give three requests although only two entries were stored and two saves asked
    // for.
    QCOMPARE(requests.size(), 3);
    // Entries are joined by plain commas with no separator of their own: "2,grow,/src/grow.c,40"
    // runs straight into "0,init". The settings part is absent because adding a suppression does
    // not touch the allocator options.
    QCOMPARE(requests.last(), QStringLiteral("set memory debugging settings debugger 0-2 -: "
                                             "cuda=false; suppressions=2,grow,/src/grow.c,40,0,init"));
}

void TestMemoryDebugger::installationSuppressionsFile()
{
    MemoryWorld world;
    // The root element and several entries break the expected form on purpose. Reading goes on
    // past each bad entry, so "last" at the very end proves that none of them stops it.
    QVERIFY(world.writeSuppressions(
        "<!DOCTYPE suppressions><list>"
        "<suppression><frame>0</frame><position><function>first</function></position></suppression>"
        // No frame: skipped, the rest still read.
        "<suppression><position><function>noframe</function></position></suppression>"
        "<suppression><frame>1</frame><position><function>f</function><file>a.c</file></position></suppression>"
        "<suppression><frame>2</frame><position><file>b.c</file><line>7</line></position></suppression>"
        "<suppression><frame>x</frame><position><function>g</function></position></suppression>"
        "<suppression><frame>3</frame><position><function>h</function><file>c.c</file><line>-4</line></position>"
        "</suppression>"
        "<suppression><frame>4</frame></suppression>"
        "<suppression><frame>0</frame><position><function>first</function></position></suppression>"
        "<other/>"
        "<suppression><frame>5</frame><position><function>last</function></position></suppression>"
        "</list>"));
    // The complaint is made once for the whole file, not once for each bad entry, and it comes
    // from the constructor, so it has to be announced before the debugger is made.
    QTest::ignoreMessage(QtCriticalMsg,
                         qPrintable(QStringLiteral("Error validating suppressions file: %1").arg(world.suppressionsPath())));
    MemoryDebugger debugger;
    // A missing line reads as 0 and so does the frame "x", while the line -4 is kept as it is. The
    // entry with neither function nor position is dropped, and the second "first" is dropped as a
    // duplicate.
    QCOMPARE(suppressionTexts(debugger),
             (QList<QByteArray>{"0,first", "1,f,a.c,0", "2,,b.c,7", "0,g", "3,h,c.c,-4", "5,last"}));

    // A valid file alone reads without complaint.
    QVERIFY(world.writeSuppressions("<suppressions><suppression><frame>1</frame><position><function>f</function>"
                                    "<file>a.c</file><line>3</line></position></suppression></suppressions>"));
    // The file is read once for each debugger, at construction, so a rewritten file takes a new
    // debugger to be seen.
    MemoryDebugger second;
    QCOMPARE(suppressionTexts(second), QList<QByteArray>{"1,f,a.c,3"});

    // The file the build installs holds none.
    QVERIFY(world.writeSuppressions(TestSupport::fileContentsOf(QStringLiteral("%1/share/suppressions")
                                                              .arg(TestSupport::stageDirectory()))));
    MemoryDebugger shipped;
    QVERIFY(shipped.suppressions().isEmpty());
}

void TestMemoryDebugger::unreadableSuppressionsFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("message");
    // The %1 stays open in the rows, as the path belongs to a world that is created only when the
    // row runs.
    QTest::newRow("missing") << QByteArray() << "Can't open suppressions file: %1";
    // The elements are never closed, so the parser fails. That is a different message from the one
    // for a file that parses but does not have the expected form.
    QTest::newRow("not XML") << QByteArray("<suppressions><suppression>") << "Error parsing suppressions file: %1";
}

void TestMemoryDebugger::unreadableSuppressionsFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    MemoryWorld world;
    // The world has already written an empty list, so the case of a missing file has to remove it
    // first.
    if (content.isEmpty())
        QVERIFY(QFile::remove(world.suppressionsPath()));
    else
        QVERIFY(world.writeSuppressions(content));
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(message.arg(world.suppressionsPath())));
    MemoryDebugger debugger;
    QVERIFY(debugger.suppressions().isEmpty());
    // It works without them.
    debugger.addSuppression(Suppression(0, Position(QStringLiteral("f"), QString(), 0, -1, 0)));
    QCOMPARE(debugger.suppressions().size(), 1);
}

void TestMemoryDebugger::sessionRoundTrip()
{
    MemoryWorld world;
    QVERIFY(world.writeSuppressions("<suppressions><suppression><frame>0</frame><position><function>lib_init"
                                    "</function></position></suppression></suppressions>"));
    // Declared outside the block because the text has to outlive the debugger that saved it.
    QString document;
    {
        // This debugger is destroyed before the next one is made, which leaves a single holder of
        // the save name "memorydebugger" when the document is loaded.
        MemoryDebugger debugger;
        // The function and the file contain characters that XML reserves, so they only come back
        // intact if they are escaped on saving and unescaped on loading.
        debugger.addSuppression(Suppression(3, Position(QStringLiteral("a<b"), QStringLiteral("/src/x & y.c"), 12, -1, 0)));
        // An entry may have no function. Its text keeps the empty place, "1,,/src/z.c,9", so the
        // file cannot be taken for a function.
        debugger.addSuppression(Suppression(1, Position(QString(), QStringLiteral("/src/z.c"), 9, -1, 0)));
        QCOMPARE(Saveable::findBySaveName(QStringLiteral("memorydebugger")), &debugger);
        document = KyrSettingsFile::save(true);
    }
    QVERIFY(document.contains(QLatin1String("<memorydebugger>")));
    // The check includes line breaks and indentation, so a change in the layout of the saved
    // document fails here too.
    QVERIFY(document.contains(QLatin1String("<suppression>\n            <frame>3</frame>\n            <position>\n"
                                            "                <function>a&lt;b</function>\n")));
    // A new session reads the installation's entries again: the loaded
    // duplicates are dropped and the order is the saved one.
    MemoryDebugger next;
    QVERIFY(KyrSettingsFile::load(document, 1));
    QCOMPARE(suppressionTexts(next), (QList<QByteArray>{"0,lib_init", "3,a<b,/src/x & y.c,12", "1,,/src/z.c,9"}));

    // An invalid session element says so; what it held before is kept.
    QVERIFY(!next.loadFromString(QStringLiteral("<memorydebugger><suppression><frame>9</frame><position><file>q.c"
                                                "</file></position></suppression></memorydebugger>")));
    // Three entries were loaded before. The fourth is the one from the invalid element: the call
    // returns false and yet adds what it could read.
    QCOMPARE(next.suppressions().size(), 4);
}

void TestMemoryDebugger::pointerDetailsOnlyWhileMemoryDebuggingIsOn()
{
    MemoryWorld world;
    ModelSession session(2, true);
    // Declared before the debugger so that it is destroyed after it; the dialog opened below
    // becomes its child.
    QWidget parent;
    MemoryDebugger debugger(&parent);
    // With memory debugging off the call returns null and opens nothing, so callers have to check
    // the pointer.
    QVERIFY(!debugger.showAllocationStack(QStringLiteral("p")));
    world.config.setMemoryDebuggingTemporarilyEnabled(true);
    // The switch overrides the configuration, which has just turned memory debugging on.
    qputenv("ORQ_DISABLE_MEMORY_DEBUGGING", "1");
    QVERIFY(!debugger.showAllocationStack(QStringLiteral("p")));
    // The KYR_ variable is looked at ahead of the ORQ_ one: its "no" wins although the other still
    // says 1. Both remain set when the dialog opens below, so the refusal that follows comes from
    // the configuration alone.
    qputenv("KYR_DISABLE_MEMORY_DEBUGGING", "no");
    // Temporarily disabled outranks temporarily enabled when both are set.
    world.config.setMemoryDebuggingTemporarilyDisabled(true);
    QVERIFY(!debugger.showAllocationStack(QStringLiteral("p")));
    world.config.setMemoryDebuggingTemporarilyDisabled(false);

    session.far->sent.clear();
    PointerDetailsDialog *details = debugger.showAllocationStack(QStringLiteral("buffer + 1"));
    QVERIFY(details);
    QCOMPARE(details->parentWidget(), &parent);
    QVERIFY(details->isVisible());
    // The dialog frees itself when the user closes it, so a pointer kept beyond that would dangle.
    QVERIFY(details->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(session.sentNames(), QStringList(QStringLiteral("get pointer details")));
    // The expression travels as it was typed, and the request goes to rank 0 only, not to both
    // processes.
    QCOMPARE(session.describeLast(), QStringLiteral("get pointer details debugger 0 yes: pointer=buffer + 1"));
    QSignalSpy help(&debugger, &MemoryDebugger::launchAssistant);
    QSignalSpy cpc(&debugger, &MemoryDebugger::sendExpressionToCPC);
    // The dialog's signals are emitted from here in place of user actions, to check that the
    // debugger passes them on through its own signals with the argument unchanged.
    emit details->launchAssistant(QStringLiteral("page"));
    emit details->sendExpressionToCPC(QStringLiteral("*buffer"));
    // value() returns an empty default when nothing was recorded, so a signal that was not relayed
    // fails the comparison instead of reading past the end of the list.
    QCOMPARE(help.value(0).value(0).toString(), QStringLiteral("page"));
    QCOMPARE(cpc.value(0).value(0).toString(), QStringLiteral("*buffer"));
    // Deleting the dialog directly also takes it out of the parent's children, so the parent does
    // not delete it a second time.
    delete details;
}

// The registration is handed over as a complete statement, semicolon included.
CORVETH_TEST_SERVICES(TestMemoryDebugger, registerPortalServices();)
CORVETH_TEST_MAIN(TestMemoryDebugger)
#include "tst_memorydebugger.moc"
