// The profiler's listings and usage errors from the staged program started
// as a child: what each prints on which stream, and that the run then ends
// without a window with the right exit code. Each run has its own home and
// configuration directory, where the probe files of target hosts are put.
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

namespace {

// Starts the staged program once for each table row and compares its output and exit code with the
// row. init() makes a fresh home, listings() puts up to two probe files in it, and run() starts
// the child against that home and hands back a Run. The checks then look for text fragments in
// each stream. Probe files have to be written before run(), because the child looks for them under
// the configuration directory named in its environment. m_home ties these steps together.
struct Run
{
    // Stays false when the child did not start or had to be killed. If it did not start, exitCode
    // keeps its -1, so such a run cannot pass for an exit with 0 or 1.
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

QString probeDirectory(const QString &configDir)
{
    return QDir(configDir).filePath(QStringLiteral("orq/metrics/pmu-events/known-hosts"));
}

} // namespace

class TestOrqListings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listings_data();
    void listings();

private:
    Run run(const QStringList &arguments, const QStringList &environment);
    void addProbe(const QString &name, const QString &host, const QString &cpuId);

    std::unique_ptr<QTemporaryDir> m_home;
};

// Runs before every row. Assigning the new directory destroys the one before and so removes the
// files of the previous row. The known-hosts directory is left to addProbe(), so a row without
// probes starts the program with that directory missing.
void TestOrqListings::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("config"))));
}

// Writes a minimal probe file with an empty event list. Host and CPU id go into the JSON
// unescaped, so neither may hold a quote or a backslash. A failed QVERIFY returns from this method
// alone: the failure is recorded, but listings() goes on.
void TestOrqListings::addProbe(const QString &name, const QString &host, const QString &cpuId)
{
    const QString directory = probeDirectory(m_home->filePath(QStringLiteral("config")));
    QVERIFY(QDir().mkpath(directory));
    const QByteArray json = QStringLiteral("{\"Hostname\": \"%1\", \"Cpu ID\": \"%2\", \"PerfEvents\": []}\n")
                                .arg(host, cpuId)
                                .toUtf8();
    QVERIFY(writeFile(QDir(directory).filePath(name), json));
}

// Uses the offscreen platform, so no display is needed, and the null device as standard input, so
// a read ends at once instead of waiting. Entries of environment have the form NAME=value and are
// applied last, over the fixed settings.
Run TestOrqListings::run(const QStringList &arguments, const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("MORVANE_CONFIG_DIR"), m_home->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Host variables inherited from the surrounding shell must go before the row's entries are
    // added. In the other order KYR_TARGET_HOST=nomatch would be removed again before the child
    // saw it.
    for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
        env.remove(QLatin1String(prefix) + QLatin1String("TARGET_HOST"));
    // Splits at the first equals sign: KYR_TARGET_HOST=nomatch gives the name KYR_TARGET_HOST and
    // the value nomatch. The second section() has no end index, so a value may itself contain
    // equals signs.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QDir(stageDirectory()).filePath(QStringLiteral("bin/corveth")),
                  QStringList{QStringLiteral("--tool=orq")} + arguments);
    Run result;
    if (!process.waitForStarted(scaledTimeout(60000)))
        return result;
    // A safety net for a loaded machine: a listing ends at once.
    result.finished = process.waitForFinished(scaledTimeout(120000));
    // finished keeps its false, so listings() fails the row. Waiting again after the kill lets the
    // process end, so that what it had printed until then can still be collected.
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void TestOrqListings::listings_data()
{
    QTest::addColumn<int>("probes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    // Texts that must stand in the output; "^" starts one that must begin it.
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");

    const QString probe = QDir(stageDirectory()).filePath(QStringLiteral("libexec/corveth-probe"));
    const QString registration = QStringLiteral("\n    %1 --install=user\n").arg(probe);
    // The columns are padded to 25 and 20 characters: the 19 of GenuineIntel-6-55-4 get 6 spaces,
    // the 11 of (<unknown>) get 9, and one more space follows each column. A changed column width
    // in the listing therefore fails the rows that use this line.
    const QString knownNode = QStringLiteral("%1 %2 e.g. node17.cluster")
                                  .arg(QStringLiteral("GenuineIntel-6-55-4").leftJustified(25),
                                       QStringLiteral("(<unknown>)").leftJustified(20));
    const QString knownGpu = QStringLiteral("%1 %2 e.g. gpu3").arg(QStringLiteral("0x00000000410fd0c0").leftJustified(25),
                                                                  QStringLiteral("(<unknown>)").leftJustified(20));
    const QString notRecognised = QStringLiteral("is not recognised.\nUse --target-host to specify the type of "
                                                 "target host CPU you intend your program\nto be run on.");

    QTest::newRow("no probe files") << 0 << QStringList{"--list-target-hosts"} << QStringList{} << 0
                                    << QStringList{"^No host type probe files have been detected.\n\nNew host CPU "
                                                   "types can be registered",
                                                   registration}
                                    << QStringList{};
    // node17 stands before gpu3, which is the order of the file names a.json and b.json. Sorted by
    // host name or by CPU id the two lines would change places.
    QTest::newRow("target-host list") << 2 << QStringList{"--target-host=list"} << QStringList{} << 0
                                      << QStringList{"^" + knownNode + "\n" + knownGpu + "\n"} << QStringList{};
    // The path in brackets lies in a temporary directory with a new name each time, so the
    // expected text is cut there: one fragment ends at the opening bracket and the next takes up
    // at the file name.
    QTest::newRow("verbose listing") << 2 << QStringList{"--list-target-hosts", "--verbose"} << QStringList{} << 0
                                     << QStringList{"^" + knownNode + " \t(", "a.json)\n" + knownGpu + " \t(",
                                                    "b.json)\n"}
                                     << QStringList{};
    QTest::newRow("target-host help") << 2 << QStringList{"--target-host", "help"} << QStringList{} << 0
                                      << QStringList{"^Use --target-host to specify",
                                                     "Known targets are:\n\n    " + knownNode + "\n    " + knownGpu
                                                         + "\n\nNew host CPU types",
                                                     registration}
                                      << QStringList{};
    // An empty host brings the same opening text as help does, but on standard error; the exit
    // code is still 0.
    QTest::newRow("empty target-host") << 0 << QStringList{"--target-host", ""} << QStringList{} << 0 << QStringList{}
                                       << QStringList{"^Use --target-host to specify", registration};
    QTest::newRow("unknown host option") << 1 << QStringList{"--target-host=nomatch", "a.out"} << QStringList{} << 0
                                         << QStringList{} << QStringList{"^Target host 'nomatch' " + notRecognised};
    QTest::newRow("unknown host from the environment")
        << 1 << QStringList{"a.out"} << QStringList{"KYR_TARGET_HOST=nomatch"} << 0 << QStringList{}
        << QStringList{"^Target host 'nomatch' (from MORVANE__TARGET_HOST environment variable) " + notRecognised};
    QTest::newRow("perf metrics help") << 1 << QStringList{"--perf-metrics=help"} << QStringList{} << 0
                                       << QStringList{"^Use Linux perf to count", "orq --target-host="}
                                       << QStringList{};
    // The one row that ends with 1: a bad option value is a usage error, while the unknown hosts
    // above end with 0.
    QTest::newRow("usage error") << 0 << QStringList{"--view=Main"} << QStringList{} << 1 << QStringList{}
                                 << QStringList{"value 'Main' for --view not recognised; main, pthread or openmp "
                                                "expected\n\nType orq --help for more information."};
}

void TestOrqListings::listings()
{
    QFETCH(int, probes);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);

    // The thresholds add up: 1 writes a.json, 2 writes both files.
    if (probes >= 1)
        addProbe(QStringLiteral("a.json"), QStringLiteral("node17.cluster"), QStringLiteral("GenuineIntel-6-55-4"));
    if (probes >= 2)
        addProbe(QStringLiteral("b.json"), QStringLiteral("gpu3"), QStringLiteral("0x00000000410fd0c0"));

    const Run result = run(arguments, environment);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, exitCode);
    // A leading caret is cut off with mid(1) and the rest must begin the text; other fragments may
    // stand anywhere. QVERIFY returns from the lambda alone, so standard error is still checked
    // after a mismatch on standard output.
    const auto check = [](const QString &text, const QStringList &expected) {
        for (const QString &part : expected) {
            const bool ok = part.startsWith(QLatin1Char('^')) ? text.startsWith(part.mid(1)) : text.contains(part);
            if (!ok)
                qWarning("missing:\n%s\nin:\n%s", qPrintable(part), qPrintable(text));
            QVERIFY(ok);
        }
    };
    check(result.out, out);
    check(result.err, err);
    // check() accepts whatever text it gets when the list is empty. For standard output an empty
    // list means that nothing may be printed; for standard error it means that the text does not
    // matter.
    if (out.isEmpty())
        QCOMPARE(result.out, QString());
}

CORVETH_TEST_MAIN(TestOrqListings)
#include "tst_orqlistings.moc"
