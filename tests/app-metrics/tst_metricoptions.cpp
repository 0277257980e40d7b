/*
 * Checks how metrics are listed and selected from the command line. The text of a single entry is
 * tested by calling the formatter directly; listing, selection and fatal errors are tested by
 * running the metricprobe program and comparing its output, error text and exit code. For these,
 * init() makes a fresh temporary tree, the test writes or removes definition files in it, and only
 * then does probe() start the child, which learns of the tree through environment variables.
 * Definition files and expected listings are put together by the small helpers, so the data rows
 * stay short.
 */
#include "app/metricoptions.h"
#include "common/productinfo.h"
#include "profiler/data/metric.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The defaults describe a run that timed out or never started. After a crash finished is false
// too, so tests check it before trusting the exit code.
struct ProbeRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Only the description is escaped: "a<br>a" is written as "a&lt;br&gt;a", so the XML parser gives
// back the original text instead of meeting an unclosed element. The other values go in as they
// are and must hold no markup. Passing all four to one arg() call keeps a "%1" inside a value from
// being replaced.
QByteArray metricXml(const QString &id, const QString &mode, const QString &name, const QString &description)
{
    return QStringLiteral("<metric id=\"%1\"><enabled>%2</enabled><display><displayName>%3</displayName>"
                          "<description>%4</description></display></metric>\n")
        .arg(id, mode, name, description.toHtmlEscaped())
        .toUtf8();
}

// An empty argument gives a well-formed file without metrics, which the "no metrics" row relies
// on.
QByteArray definitions(const QByteArray &metrics)
{
    return "<metricdefinitions version=\"1.1\">\n" + metrics + "</metricdefinitions>\n";
}

// Builds the expected text of one listing group. Entries already end in a newline, so the one
// added here makes a blank line after each, and the last newline adds another after the group. For
// example, heading "AB" with the entry "x\n" gives "AB\n--\n\nx\n\n\n".
QString group(const QString &heading, const QStringList &entries)
{
    QString text = heading + "\n" + QString(heading.size(), '-') + "\n\n";
    for (const QString &entry : entries)
        text += entry + "\n";
    return text + "\n";
}

const QString cannotDisable = QStringLiteral("The following metrics cannot be disabled");
const QString cannotEnable = QStringLiteral("The following metrics cannot be enabled");
const QString switchable = QStringLiteral("The following metrics can be enabled or disabled");

} // namespace

class MetricOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, not just once for each test function.
    void init();
    void entryText_data();
    void entryText();
    void listing_data();
    void listing();
    void selection_data();
    void selection();
    void fatalMessages_data();
    void fatalMessages();

private:
    QString metricsDir() const { return mRoot->filePath("inst/orq/metrics"); }
    QString userMetricsDir() const { return mRoot->filePath("config/orq/metrics"); }
    ProbeRun probe(const QStringList &arguments);
    QScopedPointer<QTemporaryDir> mRoot;
};

void MetricOptionsTest::init()
{
    // Resetting the pointer destroys the previous QTemporaryDir and with it the tree on disk, so
    // files of one row cannot affect the next.
    mRoot.reset(new QTemporaryDir);
    QVERIFY(mRoot->isValid());
    QVERIFY(QDir().mkpath(metricsDir()));
    // The user's metrics directory below this one is not created, so rows without user files also
    // cover its absence.
    QVERIFY(QDir().mkpath(mRoot->filePath("config")));
}

ProbeRun MetricOptionsTest::probe(const QStringList &arguments)
{
    QProcess process;
    // Starting from the test's own environment keeps whatever the child needs to run; only the two
    // directories are added.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PROBE_INSTALL", mRoot->filePath("inst"));
    env.insert("PROBE_CONFIG", mRoot->filePath("config"));
    process.setProcessEnvironment(env);
    // The probe must lie in the same directory as this test's executable.
    process.start(QCoreApplication::applicationDirPath() + "/metricprobe", arguments);
    ProbeRun run;
    // This is also false when the program could not be started. The run is then returned with its
    // defaults, so the caller's check of finished fails.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // The portal's standing objects of services that this program does not
    // serve are reported as it starts; that is no concern here.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).split('\n');
    // Splitting gives one part more than there are newlines, so a newline is put back after every
    // kept part but the last. "a\nx given object ID -2\nb\n" splits into four parts and is joined
    // again as "a\nb\n", with the dropped line leaving no gap.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith(" given object ID -2"))
            continue;
        run.err += lines[i];
        if (i + 1 < lines.size())
            run.err += '\n';
    }
    return run;
}

void MetricOptionsTest::entryText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("enabledValue");
    QTest::addColumn<QString>("text");
    // Only a metric that can be switched gets "<br>" as line breaks.
    QTest::newRow("always") << "always" << true << "cpu\nCPU - one<br>two\n";
    QTest::newRow("never") << "never" << false << "cpu\nCPU - one<br>two\n";
    QTest::newRow("default_yes") << "default_yes" << true << "cpu (enabled by default)\nCPU - one\ntwo\n";
    QTest::newRow("default_no") << "default_no" << false << "cpu (disabled by default)\nCPU - one\ntwo\n";
    // The mode says yes but the value says no, and the text must follow the value.
    QTest::newRow("switched off") << "default_yes" << false << "cpu (disabled by default)\nCPU - one\ntwo\n";
}

void MetricOptionsTest::entryText()
{
    QFETCH(QString, mode);
    QFETCH(bool, enabledValue);
    QFETCH(QString, text);
    const Metric metric = Metric::fromVariantMap({{"id", "cpu"},
                                                  {"displayName", "CPU"},
                                                  {"description", "one<br>two"},
                                                  {"enabled", mode},
                                                  {"enabled_value", enabledValue}});
    QCOMPARE(formatMetricEntry(metric), text);
}

void MetricOptionsTest::listing_data()
{
    QTest::addColumn<QByteArray>("installed");  // b.xml of the installation
    QTest::addColumn<QByteArray>("own");        // b.xml and own.xml of the user; empty: no directory
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");  // %1: the installation's directory
    QTest::addColumn<int>("exitCode");

    // The ids are deliberately out of order and the modes mixed, so neither the grouping nor the
    // sorting can come right by keeping the order of the file.
    const QByteArray all = definitions(metricXml("zeta", "default_no", "Zeta", "z<br>z")
                                       + metricXml("alpha", "always", "Alpha", "a<br>a")
                                       + metricXml("mid", "never", "Mid", "m")
                                       + metricXml("Beta", "default_yes", "Beta", "b")
                                       + metricXml("gamma", "always", "Gamma", "g"));
    QTest::newRow("three groups in order, sorted by id")
        << all << QByteArray()
        << group(cannotDisable, {"alpha\nAlpha - a<br>a\n", "gamma\nGamma - g\n"})
               + group(cannotEnable, {"mid\nMid - m\n"})
               + group(switchable, {"Beta (enabled by default)\nBeta - b\n", "zeta (disabled by default)\nZeta - z\nz\n"})
        << QString() << 0;
    QTest::newRow("empty groups are left out")
        << definitions(metricXml("x", "default_yes", "X", "x")) << QByteArray()
        << group(switchable, {"x (enabled by default)\nX - x\n"}) << QString() << 0;
    // Nothing to list is no listing: the run says why and fails.
    QTest::newRow("no metrics") << definitions(QByteArray()) << QByteArray() << QString()
                                << "No metric definitions are installed in %1: the Tavik Corveth remote programs are "
                                   "not installed.\n"
                                << 1;
    // The user's directory adds its files; a file named as one of the
    // installation's is not read again.
    QTest::newRow("user's directory")
        << definitions(metricXml("inst", "never", "I", "i"))
        << definitions(metricXml("own", "always", "O", "o"))
        << group(cannotDisable, {"own\nO - o\n"}) + group(cannotEnable, {"inst\nI - i\n"}) << QString() << 0;
}

void MetricOptionsTest::listing()
{
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, own);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(int, exitCode);
    QVERIFY(TestSupport::writeFile(metricsDir() + "/b.xml", installed));
    if (!own.isEmpty()) {
        QVERIFY(TestSupport::writeFile(userMetricsDir() + "/own.xml", own));
        // This has the same file name as the installed b.xml, so its "hidden" metric must not show
        // up in the listing, while own.xml is read.
        QVERIFY(TestSupport::writeFile(userMetricsDir() + "/b.xml", definitions(metricXml("hidden", "always", "H", "h"))));
    }
    const ProbeRun run = probe({"--list-metrics"});
    QVERIFY(run.finished);
    // An empty text has no %1, and calling arg() on it would make Qt print a warning, so it is
    // used as it is.
    QCOMPARE(run.err, error.isEmpty() ? error : error.arg(metricsDir()));
    QCOMPARE(run.out, output);
    QCOMPARE(run.exitCode, exitCode);
}

void MetricOptionsTest::selection_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("metricsDirectory");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    QTest::newRow("no metric options need no directory") << QStringList() << false << 0 << QString();
    // Here b is defined as "never" and c as "always", yet enabling b and disabling c is accepted:
    // selection objects to unknown ids, not to metrics that cannot be switched. The second option
    // also has its value as a separate argument.
    QTest::newRow("known ids, empty parts") << QStringList{"--enable-metrics=a,,b,", "--disable-metrics", ",c"}
                                            << true << 0 << QString();
    QTest::newRow("only commas") << QStringList{"--enable-metrics=,,"} << true << 0 << QString();
    QTest::newRow("same id in both") << QStringList{"--enable-metrics=a", "--disable-metrics=a"} << true << 0
                                     << QString();
    // The ids turn up in the order nope, zz, other. The message has them sorted and without
    // repeats, gathered from both options.
    QTest::newRow("unknown ids listed once")
        << QStringList{"--enable-metrics=a,nope,zz", "--disable-metrics=nope,b,other,zz"} << true << 1
        << "usage error: Unrecognised metrics were specified: nope,other,zz.\n";
    QTest::newRow("ids are case-sensitive") << QStringList{"--disable-metrics=A"} << true << 1
                                            << "usage error: Unrecognised metrics were specified: A.\n";
}

void MetricOptionsTest::selection()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, metricsDirectory);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    if (metricsDirectory) {
        QVERIFY(TestSupport::writeFile(metricsDir() + "/m.xml", definitions(metricXml("a", "default_yes", "A", "a") + metricXml("b", "never", "B", "b")
                                      + metricXml("c", "always", "C", "c"))));
    } else {
        // init() has created the directory, so it must be removed for the row that shows it is not
        // needed.
        QVERIFY(QDir(metricsDir()).removeRecursively());
    }
    const ProbeRun run = probe(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.err, err);
    // The probe prints "go on" only when it returns 0, so a rejected selection must leave standard
    // output empty.
    QCOMPARE(run.out, exitCode == 0 ? QStringLiteral("go on\n") : QString());
    QCOMPARE(run.exitCode, exitCode);
}

void MetricOptionsTest::fatalMessages_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem"); // "missing" or "bad file"
    QTest::newRow("listing, directory missing") << QStringList{"--list-metrics"} << "missing";
    QTest::newRow("selection, directory missing") << QStringList{"--enable-metrics=a"} << "missing";
    QTest::newRow("listing, bad file") << QStringList{"--list-metrics"} << "bad file";
    QTest::newRow("selection, bad user file") << QStringList{"--disable-metrics=a"} << "bad user file";
}

void MetricOptionsTest::fatalMessages()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QString expected;
    if (problem == "missing") {
        QVERIFY(QDir(metricsDir()).removeRecursively());
        // The path in the message is the installation's metrics directory, the one just removed.
        expected = QStringLiteral("Tavik Corveth failed to locate the metric definition XML files.\nThe expected "
                                  "directory does not exist:\n%1\nYou may have a corrupt installation, please try "
                                  "reinstalling Tavik Corveth.\nIf this problem persists after reinstalling then "
                                  "please report this issue to\nsupport via %2")
                       .arg(metricsDir(), QString::fromUtf8(ProductInfo::supportContact));
    } else {
        // The message must name the faulty file by its full path, whichever of the two directories
        // holds it.
        const QString bad = (problem == "bad file" ? metricsDir() : userMetricsDir()) + "/x.xml";
        // A valid file lies in the installation in both cases, so one bad file is enough to make
        // the run fail.
        QVERIFY(TestSupport::writeFile(metricsDir() + "/a.xml", definitions(metricXml("a", "default_yes", "A", "a"))));
        // The hyphen makes the id invalid, and the element stands on the second line of the file,
        // which gives the ":2:" in the expected message.
        QVERIFY(TestSupport::writeFile(bad, "<metricdefinitions>\n<metric id=\"bad-id\"/>\n</metricdefinitions>\n"));
        expected = QStringLiteral("Tavik Corveth failed to load metric definition XML files: %1:2: Error: metric "
                                  "id 'bad-id' has invalid characters. Valid characters are numbers, letters, '.' "
                                  "and '_'")
                       .arg(bad);
    }
    const ProbeRun run = probe(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // Looking for the text inside the error output leaves room for anything the message handler
    // puts around it.
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
}

CORVETH_TEST_GUILESS_MAIN(MetricOptionsTest)
#include "tst_metricoptions.moc"
