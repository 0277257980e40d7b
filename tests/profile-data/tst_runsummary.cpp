// The duration texts and the run summary of a profile: its rows and when
// they are left out, the alignment, the cut of long values and the
// continuation of values over several lines.

#include "profiledatatesting.h"
#include "profiler/data/profile/durationtexts.h"
#include "profiler/data/profile/profilerdata.h"
#include "testmain.h"

#include <QLocale>
#include <QTest>

using namespace ProfileDataTesting;

namespace {

// A fixed time in UTC keeps the expected dates independent of the clock and time zone of the
// machine.
const QDateTime runStart(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC);

// The target has a doubled slash and a "." part, so the summary has to clean the path to
// "/work/bin/wave". The run ends 3725 s after its start, and sampling begins 1 s after it.
ProfilerData::GatheredRun summarisedRun()
{
    ProfilerData::GatheredRun run;
    run.target = QStringLiteral("/work//bin/./wave");
    run.targetProcs = 4;
    run.timestamp = runStart;
    run.samplerStartOffset = 1;
    run.finishedTimestamp = runStart.addSecs(3725);
    return run;
}

// Takes what stands before the first colon of each line. Blank rows, continuation lines that begin
// with " : " and the empty piece after the last line break have no label and drop out; a row
// without a colon counts as a label as a whole.
QStringList labelsOf(const QString &summary)
{
    QStringList labels;
    for (const QString &line : summary.split(QLatin1Char('\n'))) {
        const QString label = line.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!label.isEmpty())
            labels << label;
    }
    return labels;
}

QString dateText(const QDateTime &time)
{
    return time.toString(Qt::TextDate);
}

} // namespace

class TestRunSummary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void durationTexts_data();
    void durationTexts();
    void fullSummary();
    void rowsLeftOut();
    void runtimeNeedsALaterFinish();
    void ompThreadValuesAndGpu();
    void alignmentAndCut();
};

// Runs once before the other slots, including those that build data rows. German swaps the two
// separators, so a text that followed the default locale would read "1.234s" where "1,234s" is
// expected.
void TestRunSummary::initTestCase()
{
    // The texts must not follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestRunSummary::durationTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The functions are called while the rows are built, so the test itself only compares two
    // finished strings.
    QTest::newRow("hms 0") << formatHoursMinutesSeconds(0) << "0s";
    QTest::newRow("hms 59") << formatHoursMinutesSeconds(59) << "59s";
    QTest::newRow("hms 65") << formatHoursMinutesSeconds(65) << "1m 5s";
    // A part that is zero in the middle is left out: 3605 s is 1 h, 0 min and 5 s. The seconds are
    // written even when zero, and hours are not folded into days: 90000 / 3600 = 25.
    QTest::newRow("hms 3605") << formatHoursMinutesSeconds(3605) << "1h 5s";
    QTest::newRow("hms 3725") << formatHoursMinutesSeconds(3725) << "1h 2m 5s";
    QTest::newRow("hms 90000") << formatHoursMinutesSeconds(90000) << "25h 0s";
    // The milliseconds are padded to three digits; without the zeros 5 ms would read as half a
    // second.
    QTest::newRow("millis 5") << formatSecondsWithMillis(5) << "0.005s";
    QTest::newRow("millis 50") << formatSecondsWithMillis(50) << "0.050s";
    QTest::newRow("millis 1234") << formatSecondsWithMillis(1234) << "1.234s";
    QTest::newRow("millis 1234567") << formatSecondsWithMillis(1234567) << "1,234.567s";
    QTest::newRow("fixed") << formatSecondsFixed(1234.5, 2) << "1,234.50s";
    QTest::newRow("seconds") << formatSeconds(1234) << "1,234s";
    // Larger than 32 bits can hold, so a narrowing on the way to the text would show.
    QTest::newRow("seconds large") << formatSeconds(Q_INT64_C(12345678901)) << "12,345,678,901s";
}

void TestRunSummary::durationTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestRunSummary::fullSummary()
{
    ProfilerData::GatheredRun run = summarisedRun();
    run.launchHost = QStringLiteral("login1");
    ProfilerData profile(run);
    profile.setPrologue({{QStringLiteral("MPI"), QStringLiteral("Open MPI")}, {QStringLiteral("* processes"), "4"}});
    // Equal values are shown as a plain "2"; the mean with decimals is for values that differ.
    profile.addWholeRunMetric(metricOf(QStringLiteral("num_live_threads"), {2, 2}));
    profile.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {3000, 65500}));

    // Sampling starts at the run's start plus the offset of 1 s and stops 65500 ms later, the
    // largest runtime_ms value. "Runtime" is finish minus start, 3725 s, while "Sampled runtime"
    // cuts 65.5 s down to 65. Labels are padded to the longest one, 19 characters, plus a blank.
    const QDateTime sampling = runStart.addSecs(1);
    const QString expected = QStringLiteral("MPI                 : Open MPI\n"
                                            "* processes         : 4\n"
                                            "                    \n"
                                            "Full target path    : /work/bin/wave\n"
                                            "Launched from host  : login1\n"
                                            "Threads per process : 2\n"
                                            "                    \n"
                                            "Run started         : %1\n"
                                            "Sampling started    : %2\n"
                                            "Sampling stopped    : %3\n"
                                            "Runtime             : 3,725s\n"
                                            "Sampled runtime     : 65s\n")
                                 .arg(dateText(runStart), dateText(sampling), dateText(sampling.addMSecs(65500)));
    QCOMPARE(profile.metadataSummary(), expected);

    // Unaligned: label, ": ", value; an empty label keeps its one blank.
    const QStringList unaligned = profile.metadataSummary(true).split(QLatin1Char('\n'));
    QCOMPARE(unaligned.at(0), QStringLiteral("MPI: Open MPI"));
    QCOMPARE(unaligned.at(2), QStringLiteral(" "));
    QCOMPARE(unaligned.at(5), QStringLiteral("Threads per process: 2"));

    // Threads that vary show the mean with two decimals.
    profile.addWholeRunMetric(metricOf(QStringLiteral("num_live_threads"), {2, 3, 3}));
    QVERIFY(profile.metadataSummary(true).contains(QStringLiteral("\nThreads per process: 2.67\n")));
}

void TestRunSummary::rowsLeftOut()
{
    // "Runtime" is missing although the finish lies after the start: without a runtime_ms metric
    // both runtime rows are left out. Host and threads are absent because neither was set.
    ProfilerData profile(summarisedRun());
    const QString summary = profile.metadataSummary(true);
    QCOMPARE(labelsOf(summary),
             (QStringList{"Full target path", "Run started", "Sampling started", "Sampling stopped"}));
    // The two empty rows stay.
    QCOMPARE(summary.split(QLatin1Char('\n')).count(QStringLiteral(" ")), 2);

    // An empty profile: empty dates, every row still written.
    const ProfilerData empty;
    // A row whose value is empty is written as its label alone, without the colon.
    QCOMPARE(empty.metadataSummary(true), QStringLiteral(" \nFull target path\n \nRun started\nSampling started\n"
                                                         "Sampling stopped\n"));
}

void TestRunSummary::runtimeNeedsALaterFinish()
{
    ProfilerData::GatheredRun run = summarisedRun();
    // Finish and start are equal, so there is no span to show, but the sampled runtime does not
    // depend on the finish and stays. 2999 ms is cut to 2 s, not rounded to 3.
    run.finishedTimestamp = runStart;
    ProfilerData profile(run);
    profile.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {2999}));
    const QStringList labels = labelsOf(profile.metadataSummary(true));
    QVERIFY(!labels.contains(QStringLiteral("Runtime")));
    QVERIFY(profile.metadataSummary(true).endsWith(QStringLiteral("\nSampled runtime: 2s\n")));

    // A finishing time never set gives no runtime either.
    ProfilerData loaded;
    loaded.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {1000}));
    QVERIFY(!labelsOf(loaded.metadataSummary(true)).contains(QStringLiteral("Runtime")));
}

void TestRunSummary::ompThreadValuesAndGpu()
{
    ProfilerData::GatheredRun run = summarisedRun();
    run.ompNumThreadsValues = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")};
    run.cudaUsed = true;
    run.rocmUsed = true;
    const ProfilerData profile(run);
    const QStringList lines = profile.metadataSummary(true).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(1).section(QLatin1String(": "), 0, 0), QStringLiteral("OMP_NUM_THREADS (env var)"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral(" : ")));
    QVERIFY(lines.at(3).startsWith(QStringLiteral(" : ")));
    // The order of the three values is not fixed, so they are gathered and compared as a set.
    QSet<QString> values;
    for (int i = 1; i <= 3; ++i)
        values << lines.at(i).section(QLatin1String(": "), 1);
    QCOMPARE(values, run.ompNumThreadsValues);
    // With both flags set only CUDA is named; ROCm appears once the CUDA flag is off.
    QVERIFY(profile.metadataSummary(true).endsWith(QStringLiteral("\n \nGPU runtime: CUDA\n")));

    run.cudaUsed = false;
    const ProfilerData rocm(run);
    QVERIFY(rocm.metadataSummary(true).endsWith(QStringLiteral("\n \nGPU runtime: ROCm\n")));
}

void TestRunSummary::alignmentAndCut()
{
    ProfilerData::GatheredRun run = summarisedRun();
    // 150 characters in all, so a width of 100 cuts the value and appends " ...".
    run.target = QLatin1Char('/') + QString(149, QLatin1Char('x'));
    ProfilerData profile(run);
    profile.setPrologue({{QStringLiteral("Notes"), QStringLiteral("first\nsecond")}});

    const QStringList lines = profile.metadataSummary(100, false).split(QLatin1Char('\n'));
    // The longest label is "Sampling started" (16 characters).
    QCOMPARE(lines.at(0), QStringLiteral("Notes") + QString(12, QLatin1Char(' ')) + QStringLiteral(": first"));
    QCOMPARE(lines.at(1), QString(19, QLatin1Char(' ')) + QStringLiteral("second"));
    QCOMPARE(lines.at(3), QStringLiteral("Full target path : ") + run.target.left(100) + QStringLiteral(" ..."));
    // Without a width the value is whole.
    QVERIFY(profile.metadataSummary(false).contains(run.target + QLatin1Char('\n')));
}

CORVETH_TEST_GUILESS_MAIN(TestRunSummary)
#include "tst_runsummary.moc"
