// The profiler's words for the time and range its views show, which follow
// the selection (whole run or not) and the profile (threads sampled or
// not), and the change signal.

#include "profiledatatesting.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilerdata.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTest>

using namespace ProfileDataTesting;

// The slots drive an OrqNomenclature of their own and feed it profiles built by countedSample(),
// so no state passes from one test to the next.
class TestOrqNomenclature : public QObject
{
    Q_OBJECT

private slots:
    void terms_data();
    void terms();
    void changedOnlyWhenAFlagChanges();
};

// Covers all four combinations of the two flags. The thread flag changes just the time words and
// the selection flag changes both, so "program" and "selected timeline region" each appear in two
// rows.
void TestOrqNomenclature::terms_data()
{
    QTest::addColumn<bool>("threads");
    QTest::addColumn<bool>("allSelected");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("capitalisedTime");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("capitalisedRange");

    QTest::newRow("core time, all") << true << true << "total core time" << "Total core time" << "program"
                                    << "Program";
    QTest::newRow("core time, part") << true << false << "selected core time" << "Selected core time"
                                     << "selected timeline region" << "Selected timeline region";
    QTest::newRow("time, all") << false << true << "total time" << "Total time" << "program" << "Program";
    QTest::newRow("time, part") << false << false << "selected time" << "Selected time"
                                << "selected timeline region" << "Selected timeline region";
}

void TestOrqNomenclature::terms()
{
    QFETCH(bool, threads);
    QFETCH(bool, allSelected);
    ProfilerData profile;
    // Four active cores with one on a main thread count as thread activity; four out of four do
    // not. The next check confirms this before the words are tested.
    profile.addSample(countedSample(4, 0, threads ? 1 : 4).release());
    QCOMPARE(profile.hasThreadActivity(), threads);
    OrqNomenclature words;
    words.profilerDataChanged(&profile, allSelected);
    QTEST(words.timeTerm(false), "time");
    QTEST(words.timeTerm(true), "capitalisedTime");
    QTEST(words.rangeTerm(false), "range");
    QTEST(words.rangeTerm(true), "capitalisedRange");
}

void TestOrqNomenclature::changedOnlyWhenAFlagChanges()
{
    ProfilerData threaded;
    threaded.addSample(countedSample(4, 0, 1).release());
    OrqNomenclature words;
    QSignalSpy changed(&words, &OrqNomenclature::changed);
    // No profile and no full selection match the state a new object starts in, so nothing is
    // emitted.
    words.profilerDataChanged(nullptr, false);
    QCOMPARE(changed.count(), 0);
    // The selection stays false here, so this one signal comes from the core-time flag. The
    // identical call after it must leave the count at 1.
    words.profilerDataChanged(&threaded, false);
    QCOMPARE(changed.count(), 1);
    QVERIFY(words.coreTime());
    words.profilerDataChanged(&threaded, false);
    QCOMPARE(changed.count(), 1);
    words.profilerDataChanged(&threaded, true);
    QCOMPARE(changed.count(), 2);
    QVERIFY(words.allSelected());
    QVERIFY(OrqNomenclature::instance());
    // Two calls must return the same pointer, as the views share one instance.
    QCOMPARE(OrqNomenclature::instance(), OrqNomenclature::instance());
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// after it.
CORVETH_TEST_GUILESS_MAIN(TestOrqNomenclature)
#include "tst_orqnomenclature.moc"
