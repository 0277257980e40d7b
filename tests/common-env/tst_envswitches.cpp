/*
 * Sets environment variables and checks what the readers in envswitches make of them, then checks
 * the directories that ProductPaths derives or is given. A switch is looked up in two steps:
 * envSwitchName() picks one of three prefixed names, and a reader such as envIsEnabled() or
 * envString() interprets the variable of that name. The tests work on the environment of the
 * process and on the one ProductPaths instance, so what one test sets stays for the next unless it
 * is removed.
 */
#include "common/envswitches.h"
#include "common/productpaths.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// In order of precedence: the first of the three names that is set decides, even if its value is
// empty or means off.
const char *const prefixes[] = {"KYR_", "ORQ_", "MORVANE_"};

// Sets (value non-null) or removes each of KYR_X, ORQ_X, MORVANE_X.
void setTriple(const char *suffix, const char *kyr, const char *orq, const char *morvane)
{
    // The order has to match prefixes, since one index picks both the prefix and its value.
    const char *values[] = {kyr, orq, morvane};
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = QByteArray(prefixes[i]) + suffix;
        // An empty string is not null: it leaves a variable that is set but has no text, which the
        // rows below treat differently from an absent one.
        if (values[i])
            qputenv(name.constData(), QByteArray(values[i]));
        else
            qunsetenv(name.constData());
    }
}

} // namespace

// QtTest runs the slots in the order they are declared. dirtyFlagAndChangeCount() needs the dirty
// flag still untouched, and the last two tests leave their directories in the shared ProductPaths
// instance.
class TestEnvSwitches : public QObject
{
    Q_OBJECT

private slots:
    void threePrefixRule_data();
    void threePrefixRule();
    void readers_data();
    void readers();
    void debugSwitches();
    void featureFlags_data();
    void featureFlags();
    void dirtyFlagAndChangeCount();
    void backgroundTempDirectory();
    void installationDerivation_data();
    void installationDerivation();
    void missingInstallationWarnsPerDirectory();
    void setAllDirectories();
};

void TestEnvSwitches::threePrefixRule_data()
{
    QTest::addColumn<QByteArray>("kyr");
    QTest::addColumn<QByteArray>("orq");
    QTest::addColumn<QByteArray>("morvane");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");

    const QByteArray absent; // null: not set
    // With no name set the last prefix is the answer, so the caller gets a usable name whose
    // variable is absent and reads as a null text.
    QTest::newRow("none") << absent << absent << absent << QByteArray("MORVANE_TSW") << false << QString();
    QTest::newRow("only KYR_") << QByteArray("1") << absent << absent << QByteArray("KYR_TSW") << true << "1";
    QTest::newRow("only ORQ_") << absent << QByteArray("x") << absent << QByteArray("ORQ_TSW") << true << "x";
    QTest::newRow("only MORVANE_") << absent << absent << QByteArray("no") << QByteArray("MORVANE_TSW") << false << "no";
    QTest::newRow("KYR_ 0 hides MORVANE_ 1") << QByteArray("0") << absent << QByteArray("1") << QByteArray("KYR_TSW") << false << "0";
    // Empty counts as set and as enabled, so the result is true because of KYR_ itself and not
    // because of the yes behind it.
    QTest::newRow("empty KYR_ hides MORVANE_ yes") << QByteArray("") << absent << QByteArray("yes") << QByteArray("KYR_TSW") << true << "";
    QTest::newRow("ORQ_ off beats MORVANE_ on") << absent << QByteArray("off") << QByteArray("on") << QByteArray("ORQ_TSW") << false << "off";
    QTest::newRow("all three") << QByteArray("a") << QByteArray("b") << QByteArray("c") << QByteArray("KYR_TSW") << true << "a";
    QTest::newRow("empty ORQ_") << absent << QByteArray("") << QByteArray("0") << QByteArray("ORQ_TSW") << true << "";
}

void TestEnvSwitches::threePrefixRule()
{
    QFETCH(QByteArray, kyr);
    QFETCH(QByteArray, orq);
    QFETCH(QByteArray, morvane);
    QFETCH(QByteArray, chosen);
    QFETCH(bool, enabled);
    QFETCH(QString, text);

    // constData() does not return a null pointer for a null array, so the absent case is mapped by
    // hand; setTriple() would otherwise set the variable to an empty text.
    auto valueOrNull = [](const QByteArray &v) { return v.isNull() ? nullptr : (v.isEmpty() ? "" : v.constData()); };
    setTriple("TSW", valueOrNull(kyr), valueOrNull(orq), valueOrNull(morvane));

    QCOMPARE(envSwitchName("TSW"), chosen);
    QCOMPARE(envIsEnabled(envSwitchName("TSW")), enabled);
    const QString read = envString(envSwitchName("TSW"));
    QCOMPARE(read, text);
    // QCOMPARE takes a null and an empty QString as equal, so absent and empty need this second
    // check.
    QCOMPARE(read.isNull(), text.isNull());
}

void TestEnvSwitches::readers_data()
{
    QTest::addColumn<QByteArray>("value"); // null = absent
    QTest::addColumn<bool>("isSet");
    QTest::addColumn<bool>("enabled");
    // The two flag columns differ only in the absent row: the default counts only while the
    // variable is missing.
    QTest::addColumn<bool>("flagDefaultTrue");
    QTest::addColumn<bool>("flagDefaultFalse");
    QTest::addColumn<int>("intValue"); // default 99
    QTest::addColumn<QString>("autoYesNo");

    QTest::newRow("absent") << QByteArray() << false << false << true << false << 99 << "auto";
    QTest::newRow("empty") << QByteArray("") << true << true << true << true << 99 << "yes";
    QTest::newRow("no") << QByteArray("no") << true << false << false << false << 99 << "no";
    QTest::newRow("OFF") << QByteArray("OFF") << true << false << false << false << 99 << "no";
    QTest::newRow("Disabled") << QByteArray("Disabled") << true << false << false << false << 99 << "no";
    QTest::newRow("disable") << QByteArray("disable") << true << false << false << false << 99 << "no";
    // 0 is both a negative word and the number zero. The next row has the same number but is not
    // the exact word, so it counts as enabled.
    QTest::newRow("0") << QByteArray("0") << true << false << false << false << 0 << "no";
    QTest::newRow("00 is not negative") << QByteArray("00") << true << true << true << true << 0 << "yes";
    QTest::newRow("false is not negative") << QByteArray("false") << true << true << true << true << 99 << "yes";
    QTest::newRow("blank then 42") << QByteArray(" 42") << true << true << true << true << 42 << "yes";
    // Blanks are skipped before the number but not after it. Text left over makes envInt() return
    // the default, 99 here, rather than the digits read so far.
    QTest::newRow("42 then blank") << QByteArray("42 ") << true << true << true << true << 99 << "yes";
    QTest::newRow("4x") << QByteArray("4x") << true << true << true << true << 99 << "yes";
    QTest::newRow("signed") << QByteArray("-17") << true << true << true << true << -17 << "yes";
    QTest::newRow("plus sign") << QByteArray("+5") << true << true << true << true << 5 << "yes";
    // A number out of range is clamped to the limits of int instead of falling back to the
    // default.
    QTest::newRow("saturates high") << QByteArray("99999999999999") << true << true << true << true << INT_MAX << "yes";
    QTest::newRow("saturates low") << QByteArray("-99999999999999") << true << true << true << true << INT_MIN << "yes";
}

void TestEnvSwitches::readers()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, isSet);
    QFETCH(bool, enabled);
    QFETCH(bool, flagDefaultTrue);
    QFETCH(bool, flagDefaultFalse);
    QFETCH(int, intValue);
    QFETCH(QString, autoYesNo);

    const char *name = "CORVETH_TEST_READER";
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);

    QCOMPARE(envIsSet(name), isSet);
    QCOMPARE(envIsEnabled(name), enabled);
    QCOMPARE(envFlag(name, true), flagDefaultTrue);
    QCOMPARE(envFlag(name, false), flagDefaultFalse);
    QCOMPARE(envInt(name, 99), intValue);
    QCOMPARE(envAutoYesNo(name), autoYesNo);

    if (value.isNull()) {
        QVERIFY(envString(name).isNull());
        QVERIFY(envPath(name).isNull());
        QCOMPARE(envStringOr(name, "dflt"), QString("dflt"));
        QCOMPARE(envPathOr(name, "/d"), QString("/d"));
    } else {
        QCOMPARE(envString(name), QString::fromLatin1(value));
        QVERIFY(!envString(name).isNull());
        QVERIFY(!envPath(name).isNull());
        QCOMPARE(envStringOr(name, "dflt"), QString::fromLatin1(value));
        QCOMPARE(envPathOr(name, "/d"), QFile::decodeName(value));
    }
}

void TestEnvSwitches::debugSwitches()
{
    // These must be gone first, because any one of them would turn on the switch that is expected
    // to be off below.
    const char *general[] = {"KYR_DEBUG", "ORQ_DEBUG", "MORVANE_DEBUG"};
    for (const char *g : general)
        qunsetenv(g);
    setTriple("DEBUG_SHUTDOWN", nullptr, nullptr, nullptr);
    QVERIFY(!debugEnabled(envSwitchName("DEBUG_SHUTDOWN")));

    // Presence is all that counts, also for "no".
    qputenv("KYR_DEBUG_SHUTDOWN", "no");
    QVERIFY(debugEnabled(envSwitchName("DEBUG_SHUTDOWN")));
    qunsetenv("KYR_DEBUG_SHUTDOWN");

    // Any general switch, even set to 0, turns every debug switch on ...
    for (const char *g : general) {
        qputenv(g, "0");
        QVERIFY2(debugEnabled(envSwitchName("DEBUG_SHUTDOWN")), g);
        QVERIFY2(debugEnabled(envSwitchName("DEBUG_LAUNCH")), g);
        qunsetenv(g);
    }
    // ... while the debug mode's own reading of KYR_DEBUG=0 is off.
    qputenv("KYR_DEBUG", "0");
    QVERIFY(!envIsEnabled(envSwitchName("DEBUG")));
    qunsetenv("KYR_DEBUG");
    // A null name is accepted and gives false while no general switch is set.
    QVERIFY(!debugEnabled(nullptr));
}

void TestEnvSwitches::featureFlags_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("has");

    QTest::newRow("a in ,a,,b") << QByteArray(",a,,b") << "a" << true;
    QTest::newRow("b in ,a,,b") << QByteArray(",a,,b") << "b" << true;
    QTest::newRow("case matters") << QByteArray(",a,,b") << "A" << false;
    // The empty items around the commas of the value must not match an empty flag.
    QTest::newRow("empty flag never") << QByteArray(",a,,b") << "" << false;
    // Items are not trimmed: this value holds a and blank-b, so the next row matches with its
    // blank.
    QTest::newRow("blanks kept") << QByteArray("a, b") << "b" << false;
    QTest::newRow("blank-b matches") << QByteArray("a, b") << " b" << true;
    QTest::newRow("unset") << QByteArray() << "a" << false;
}

void TestEnvSwitches::featureFlags()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, flag);
    QFETCH(bool, has);
    // KYR_FEATURE_FLAGS would hide the ORQ_ value set below, so all three go first.
    setTriple("FEATURE_FLAGS", nullptr, nullptr, nullptr);
    if (!value.isNull())
        qputenv("ORQ_FEATURE_FLAGS", value);
    QCOMPARE(hasFeatureFlag(flag), has);
}

void TestEnvSwitches::dirtyFlagAndChangeCount()
{
    // Taking the flag returns it and clears it, so the second call gives false. The first result
    // holds only if nothing in this process took the flag earlier.
    QVERIFY(takeEnvironmentDirty()); // initially dirty
    QVERIFY(!takeEnvironmentDirty());
    setEnvironmentDirtyIf(false);
    QVERIFY(!takeEnvironmentDirty());
    setEnvironmentDirtyIf(true);
    QVERIFY(takeEnvironmentDirty());
    setEnvironmentDirty();
    clearEnvironmentDirty();
    QVERIFY(!takeEnvironmentDirty());

    const int before = environmentChangeCount();
    markEnvironmentChanged();
    markEnvironmentChanged();
    QCOMPARE(environmentChangeCount(), before + 2);
}

void TestEnvSwitches::backgroundTempDirectory()
{
    // The instance reads the switch when it is first used; the test runner
    // environment sets none of the three names.
    if (envIsSet("KYR_BG_TMPDIR") || envIsSet("ORQ_BG_TMPDIR") || envIsSet("MORVANE_BG_TMPDIR"))
        QSKIP("a BG_TMPDIR switch is set in the environment of this run");
    QCOMPARE(ProductPaths::instance()->backgroundTempDirectory(), QString("/tmp"));
    QCOMPARE(ProductPaths::instance(), ProductPaths::instance());
}

// The derivation depends on where the running program lives, so a probe
// program is copied into <tmp>/inst/<dir> and run from there.
void TestEnvSwitches::installationDerivation_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("libexec");

    QTest::newRow("from libexec") << "libexec" << "inst/libexec" << "inst/libexec";
    // libexec exists beside bin in this row too, yet is not reported: the name of the program's
    // own directory decides, not what lies next to it.
    QTest::newRow("from bin") << "bin" << "inst" << "inst";
    QTest::newRow("from Libexec (case matters)") << "Libexec" << "inst" << "inst";
}

void TestEnvSwitches::installationDerivation()
{
    QFETCH(QString, programDir);
    QFETCH(QString, bin);
    QFETCH(QString, libexec);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.filePath("inst");
    QVERIFY(QDir().mkpath(root + "/" + programDir));
    QVERIFY(QDir().mkpath(root + "/libexec"));
    const QString probe = root + "/" + programDir + "/productpathsprobe";
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/productpathsprobe", probe));

    QProcess process;
    process.start(probe, {root});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    // value() gives an empty text for a line that is not there, so short output fails a comparison
    // instead of reading past the list.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.value(0), root);
    QCOMPARE(lines.value(1), tmp.filePath(bin));
    QCOMPARE(lines.value(2), tmp.filePath(bin));
    QCOMPARE(lines.value(3), tmp.filePath(libexec));
    QCOMPARE(lines.value(4), root + "/resource");
    QCOMPARE(lines.value(5), root + "/icons");
    QCOMPARE(lines.value(6), root + "/orq/metrics");
    // All four directories exist here, so no warning.
    QVERIFY2(!process.readAllStandardError().contains("Unable to find directory"), "unexpected warning");
}

void TestEnvSwitches::missingInstallationWarnsPerDirectory()
{
    int warnings = 0;
    // A message handler is a plain function pointer, so the lambda cannot capture; it reaches the
    // local count through this static pointer.
    static int *counter = nullptr;
    counter = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg && text.startsWith("Unable to find directory '/nonexistent/corveth-inst'.\nYour Tavik product installation may be incomplete or corrupted."))
            ++*counter;
    });
    ProductPaths::instance()->setInstallationDirectory("/nonexistent/corveth-inst");
    // Put the previous handler back before the first comparison: a failing QCOMPARE returns at
    // once, and the handler would stay installed with a pointer to a local that is gone.
    qInstallMessageHandler(previous);
    // The test runs from a directory not named libexec: four equal directories.
    QCOMPARE(warnings, 4);
    QCOMPARE(ProductPaths::instance()->binDirectory(), QString("/nonexistent/corveth-inst"));
}

void TestEnvSwitches::setAllDirectories()
{
    ProductPaths *paths = ProductPaths::instance();
    // Set beforehand to show that setAllDirectories() leaves the user configuration directory and
    // the debug mode alone.
    paths->setUserConfigDirectory("/cfg");
    paths->setDebugMode(true);
    paths->setAllDirectories("/all");
    QCOMPARE(paths->installationDirectory(), QString("/all"));
    QCOMPARE(paths->binDirectory(), QString("/all"));
    QCOMPARE(paths->dataDirectory(), QString("/all"));
    QCOMPARE(paths->libexecDirectory(), QString("/all"));
    QCOMPARE(paths->resourceDirectory(), QString("/all"));
    QCOMPARE(paths->iconsDirectory(), QString("/all"));
    QCOMPARE(paths->userConfigDirectory(), QString("/cfg"));
    QCOMPARE(paths->backgroundTempDirectory(), QString("/tmp"));
    QVERIFY(paths->isDebugMode());
}

CORVETH_TEST_GUILESS_MAIN(TestEnvSwitches)
#include "tst_envswitches.moc"
