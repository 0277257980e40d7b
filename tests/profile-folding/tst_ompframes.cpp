/*
 * Exercises the restructuring of merged trees and the settings behind it. Most tests build a tree
 * from stacks of frame texts, run one pass on it (identifyOpenMpFrames on the root, splitByCallee
 * on one frame, or collapseExternalCode on a parent) and compare the resulting children and their
 * counts. Sample totals matter throughout, since a pass may move samples between frames but not
 * lose them. The collapse test changes settings in the shared KyrConfig instance, which
 * initTestCase creates and the test object keeps for the whole run.
 */
#include "mergedtrees.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "gui/projectfiles/projectfilesindex.h"

#include <QSignalSpy>
#include <QTest>

using namespace MergedTrees;

namespace {

using Stacks = QList<QPair<QStringList, int>>;

// "function/groupKey (samples)" of each child, sorted.
QStringList describeChildren(const PSVModelItem *node)
{
    // A frame that was not split has an empty group key and reads "solve/ (5)", while a copy reads
    // "run/work (1)" with its callee as the key.
    QStringList described;
    for (int i = 0; i < node->childCount(); ++i) {
        const MultiSamplePSVModelItem *child = childNode(node, i);
        described.append(QStringLiteral("%1/%2 (%3)")
                             .arg(child->position().function, child->groupKey())
                             .arg(child->totalSamples()));
    }
    // Sorting keeps the expected lists independent of child order, which
    // splitCopiesComeInTheirCalleesOrder checks instead.
    described.sort();
    return described;
}

} // namespace

// Lets the type pass through the test data table. It has to stand outside the namespaces, and the
// alias is needed because the comma in the full type would split the macro's argument.
Q_DECLARE_METATYPE(Stacks)

// Runtime wrapper frames split into one copy per callee, and external code
// collapsed into one leaf per function and file (or only marked).
class OmpFramesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void postprocessingSettings();
    void identifyFrames_data();
    void identifyFrames();
    void splitCopiesMoveCountsOut();
    void splitCopiesComeInTheirCalleesOrder();
    void collapseExternalCode_data();
    void collapseExternalCode();

private:
    // Declared before the configuration, so the directory outlives the object whose two paths lie
    // in it.
    TestSupport::TemporaryHome m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void OmpFramesTest::initTestCase()
{
    m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                           m_home.path() + QStringLiteral("/user.conf"));
    // Other tests reach the settings through the static instance, so the run stops here if it is
    // not set up.
    QVERIFY(KyrConfig::instance() && KyrConfig::instance()->orqConfig());
}

void OmpFramesTest::postprocessingSettings()
{
    // The settings the passes read: defaults, the threshold kept in [0, 1],
    // the texts written back, and one change notice per change.
    OrqConfig settings;
    settings.setDefaults();
    QCOMPARE(settings.insignificantNodeThreshold(), 0.01);
    QVERIFY(!settings.treatNoDebugAsExternal());
    QVERIFY(settings.includeExternalInPSV());
    // Attached after setDefaults(), so the count below covers just the six setter calls: four for
    // the threshold, one of them a repeat, and one for each flag.
    QSignalSpy changed(&settings, &OrqConfig::orqConfigChanged);
    // Values out of range are moved to the nearer end: 2.5 becomes 1 and -1 becomes 0.
    settings.setInsignificantNodeThreshold(2.5);
    QCOMPARE(settings.insignificantNodeThreshold(), 1.0);
    settings.setInsignificantNodeThreshold(-1);
    QCOMPARE(settings.insignificantNodeThreshold(), 0.0);
    settings.setInsignificantNodeThreshold(0.00001);
    settings.setInsignificantNodeThreshold(0.00001);
    settings.setTreatNoDebugAsExternal(true);
    settings.setIncludeExternalInPSV(false);
    // Every call announces the block, changed or not.
    QCOMPARE(changed.count(), 6);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("orq postprocessing"));
    OrqConfig::BlockTable written;
    settings.writeViewSettings(written);
    const OrqConfig::Block block = written.value(QStringLiteral("orq postprocessing"));
    // The small threshold is written in exponent form, and flags as "yes" or "no".
    QCOMPARE(block.value(QStringLiteral("insignificant node threshold")), QStringLiteral("1e-05"));
    QCOMPARE(block.value(QStringLiteral("no-debug as external")), QStringLiteral("yes"));
    QCOMPARE(block.value(QStringLiteral("include external code")), QStringLiteral("no"));
    // Read back from a file's entries: "true" counts as yes, junk as 0.
    OrqConfig read;
    read.readConfigValue(QStringLiteral("orq postprocessing"), QStringLiteral("no-debug as external"),
                         QStringLiteral("TRUE"));
    read.readConfigValue(QStringLiteral("orq postprocessing"), QStringLiteral("insignificant node threshold"),
                         QStringLiteral("lots"));
    QVERIFY(read.treatNoDebugAsExternal());
    QCOMPARE(read.insignificantNodeThreshold(), 0.0);
}

void OmpFramesTest::identifyFrames_data()
{
    // The column names must match the QFETCH names in identifyFrames().
    QTest::addColumn<Stacks>("stacks");
    QTest::addColumn<QStringList>("below");

    // Each stack runs below "main@m.c:1#2"; `below` describes main's children.
    QTest::newRow("wrapper without source calling two regions")
        << Stacks{{{"wrap", "f._omp_fn.0@a.c:3"}, 4}, {{"wrap", "g._omp_fn.1@a.c:9"}, 2}}
        << QStringList{"wrap/f._omp_fn.0 (4)", "wrap/g._omp_fn.1 (2)"};
    // Having source does not keep a wrapper whole when one of its callees is a GOMP entry. The
    // plain callee then gets a copy too.
    QTest::newRow("wrapper with source calling a GOMP entry and a function")
        << Stacks{{{"run@r.c:5", "GOMP_parallel@lib.c:10"}, 3}, {{"run@r.c:5", "work@w.c:2"}, 1}}
        << QStringList{"run/GOMP_parallel (3)", "run/work (1)"};
    // With a single callee there is nothing to tell apart, so the frame keeps its empty key. The
    // next row adds a second callee and splits the same frame.
    QTest::newRow("thread start calling one function stays")
        << Stacks{{{"start_thread@/glibc/nptl/pthread_create.c:442", "worker@w.c:7"}, 5}}
        << QStringList{"start_thread/ (5)"};
    QTest::newRow("thread start calling two functions")
        << Stacks{{{"start_thread@/glibc/nptl/pthread_create.c:442", "a@w.c:1"}, 2},
                  {{"start_thread@/glibc/nptl/pthread_create.c:442", "b@w.c:2"}, 3}}
        << QStringList{"start_thread/a (2)", "start_thread/b (3)"};
    QTest::newRow("frame with source calling plain functions stays")
        << Stacks{{{"solve@s.c:4", "a@w.c:1"}, 2}, {{"solve@s.c:4", "b@w.c:2"}, 3}}
        << QStringList{"solve/ (5)"};
    // Runtime functions do not count as callees to split by, so one user function is left and the
    // region stays whole with 2 + 1 + 1 = 4 samples.
    QTest::newRow("region calling one user function and runtime functions stays")
        << Stacks{{{"region#7", "user@u.c:4"}, 2}, {{"region#7", "GOMP_barrier"}, 1}, {{"region#7", "morvane_hook"}, 1}}
        << QStringList{"region/ (4)"};
    QTest::newRow("region calling two user functions")
        << Stacks{{{"region#7", "user@u.c:4"}, 2}, {{"region#7", "other@u.c:8"}, 1}}
        << QStringList{"region/other (1)", "region/user (2)"};
    // The wrapper's own sample belongs to no callee, so the original frame stays beside its copies
    // with that 1 sample and an empty key.
    QTest::newRow("wrapper with own samples keeps them")
        << Stacks{{{"wrap"}, 1}, {{"wrap", "f._omp_fn.0@a.c:3"}, 4}, {{"wrap", "g._omp_fn.1@a.c:9"}, 2}}
        << QStringList{"wrap/ (1)", "wrap/f._omp_fn.0 (4)", "wrap/g._omp_fn.1 (2)"};
    // Two callees would split a thread start, but this placeholder frame stays whole with 2 + 3
    // samples.
    QTest::newRow("partial trace is never split")
        << Stacks{{{"[partial trace]", "a@w.c:1"}, 2}, {{"[partial trace]", "b@w.c:2"}, 3}}
        << QStringList{"[partial trace]/ (5)"};
}

void OmpFramesTest::identifyFrames()
{
    QFETCH(Stacks, stacks);
    QFETCH(QStringList, below);
    Tree tree;
    for (const auto &stack : qAsConst(stacks))
        addStack(tree.window(0), QStringList{"main@m.c:1#2"} + stack.first, quint64(stack.second));
    MultiSamplePSVModelRootItem *root = tree.build();
    root->identifyOpenMpFrames(nullptr);
    // The stacks share their first frame, so they merge below a single main, and the pass must
    // leave it alone.
    QCOMPARE(root->childCount(), 1);
    const MultiSamplePSVModelItem *main = childNode(root, 0);
    QCOMPARE(describeChildren(main), below);
    // Nothing is lost: main still holds every sample.
    int total = 0;
    for (const auto &stack : qAsConst(stacks))
        total += stack.second;
    QCOMPARE(main->totalSamples(), qint64(total));
}

void OmpFramesTest::splitCopiesMoveCountsOut()
{
    // Two windows: the copies' per-window counts follow their callees.
    Tree tree;
    addStack(tree.window(0), {"main@m.c:1#2", "wrap", "f._omp_fn.0@a.c:3"}, 4);
    // Two active samples and one sleeping, away from the main thread. They differ from the first
    // stack in each respect, so counts that go to the wrong copy are noticed.
    addStack(tree.window(1), {"main@m.c:1#2", "wrap", "g._omp_fn.1@a.c:9"}, 2, 1, false);
    MultiSamplePSVModelRootItem *root = tree.build();
    // The path gives child indexes from the root: main, then wrap.
    MultiSamplePSVModelItem *wrap = nodeAt(root, {0, 0});
    const QList<MultiSamplePSVModelItem *> copies = wrap->splitByCallee();
    QCOMPARE(copies.size(), 2);
    // The copies hang below the split frame until its caller takes them.
    QCOMPARE(wrap->childCount(), 2);
    // The split moves counts instead of duplicating them. Samples left here would be counted twice
    // once the copies stand beside this frame.
    QVERIFY(Restructuring::hasNoSamples(*wrap));
    QVERIFY(wrap->sampleCounts().isZero());
    for (const MultiSamplePSVModelItem *copy : copies) {
        QCOMPARE(copy->position(), wrap->position());
        QCOMPARE(copy->childCount(), 1);
        // Each copy keeps the one callee it is named after, so the key and the child must agree.
        QCOMPARE(childNode(copy, 0)->position().function, copy->groupKey());
        const bool f = copy->groupKey() == QLatin1String("f._omp_fn.0");
        // Sleeping samples are part of the total, so g has 2 + 1 = 3. Its main-thread total is 0,
        // and its active cores are 2 because the sleeping sample adds none.
        QCOMPARE(copy->totalCounts().totalCount(), f ? 4 : 3);
        QCOMPARE(copy->mainThreadTotalCounts().totalCount(), f ? 4 : 0);
        QCOMPARE(copy->sampleCounts().activeCores, quint64(f ? 4 : 2));
        // Each callee ran in one window, so its copy stores that window alone: 0 for f and 1 for
        // g.
        QCOMPARE(copy->windowCounts().storedWindowCount(), 1);
        QCOMPARE(copy->windowCounts().begin().window(), f ? 0 : 1);
    }
}

void OmpFramesTest::splitCopiesComeInTheirCalleesOrder()
{
    // Eight callees, one of them called twice: the copies follow the
    // children that first call them, never the names' hashes (a set's order
    // matches this one once in 40320 seeds).
    const QStringList callees{"h@w.c:8", "c@w.c:3", "f@w.c:6", "a@w.c:1", "g@w.c:7", "c@w.c:4", "e@w.c:5",
                              "b@w.c:2", "d@w.c:9"};
    Tree tree;
    for (const QString &callee : callees)
        addStack(tree.window(0), {"main@m.c:1#2", "wrap", callee}, 1);
    MultiSamplePSVModelRootItem *root = tree.build();
    MultiSamplePSVModelItem *wrap = nodeAt(root, {0, 0});
    // The expected order is read from the built tree, not from the list above, and before the
    // split, which moves the children below the copies.
    QStringList firstCalled;
    for (const MultiSamplePSVModelItem *child : Restructuring::childNodes(wrap))
        if (!firstCalled.contains(child->position().function))
            firstCalled.append(child->position().function);
    QCOMPARE(firstCalled.size(), 8);
    QStringList copied;
    for (const MultiSamplePSVModelItem *copy : wrap->splitByCallee())
        copied.append(copy->groupKey());
    QCOMPARE(copied, firstCalled);
}

// An empty label stands for a child that was not collapsed. The samples of each row add up to 18,
// so collapsing loses none.
void OmpFramesTest::collapseExternalCode_data()
{
    QTest::addColumn<bool>("noDebugIsExternal");
    QTest::addColumn<bool>("includeExternal");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<qint64>>("samples");

    // main's children before: work (app, 8), ext in x.c at line 5 (3, with a
    // callee), ext in x.c at line 9 (2), ext in y.c (1), nodebug (no file, 4).
    QTest::newRow("external code stays, only marked")
        << false << true << true << QStringList{"", "", "", "", ""} << QList<qint64>{8, 3, 2, 1, 4};
    // Both ext frames of x.c become one leaf with 3 + 2 = 5 samples, whatever their lines, while
    // y.c gets its own. Kept children come first and collapsed leaves follow, so nodebug moves
    // ahead of them.
    QTest::newRow("collapsed by function and file")
        << false << false << true
        << QStringList{"", "", "ext (external code)", "ext (external code)"} << QList<qint64>{8, 4, 5, 1};
    // A frame without a file gets a leaf with a label of its own, apart from external code that
    // has a file.
    QTest::newRow("frames without debug information collapse too")
        << true << false << true
        << QStringList{"", "ext (external code)", "ext (external code)", "nodebug (no debug info)"}
        << QList<qint64>{8, 5, 1, 4};
    // Without an index no file can be told to be external, so the ext frames stay as they are,
    // callee included.
    QTest::newRow("without an index only frames without debug information")
        << true << false << false << QStringList{"", "", "", "", "nodebug (no debug info)"}
        << QList<qint64>{8, 3, 2, 1, 4};
}

void OmpFramesTest::collapseExternalCode()
{
    QFETCH(bool, noDebugIsExternal);
    QFETCH(bool, includeExternal);
    QFETCH(bool, withIndex);
    QFETCH(QStringList, labels);
    QFETCH(QList<qint64>, samples);
    // These settings are shared by the whole run. Each row sets both flags, so it does not depend
    // on what the row before left behind.
    OrqConfig *settings = KyrConfig::instance()->orqConfig();
    settings->setTreatNoDebugAsExternal(noDebugIsExternal);
    settings->setIncludeExternalInPSV(includeExternal);
    ProjectFilesIndex index(nullptr, {QStringLiteral("/app/src")});
    // Files below /app/src belong to the application, which makes those in /usr/lib external.
    index.setInternalDirs({QStringLiteral("/app/src")});

    Tree tree;
    Sample &sample = tree.window(0);
    addStack(sample, {"main@/app/src/m.c:1#2", "work@/app/src/w.c:3"}, 8);
    // The samples lie in inner, so the collapsed leaf of ext has to take over what its callees
    // held, not just its own counts.
    addStack(sample, {"main@/app/src/m.c:1#2", "ext@/usr/lib/x.c:5", "inner@/usr/lib/x.c:20"}, 3);
    addStack(sample, {"main@/app/src/m.c:1#2", "ext@/usr/lib/x.c:9"}, 2);
    addStack(sample, {"main@/app/src/m.c:1#2", "ext@/usr/lib/y.c:3"}, 1);
    addStack(sample, {"main@/app/src/m.c:1#2", "nodebug"}, 4);
    MultiSamplePSVModelRootItem *root = tree.build();
    MultiSamplePSVModelItem *main = childNode(root, 0);
    // Works on the children of main, which itself stays in place with its total unchanged.
    main->collapseExternalCode(withIndex ? &index : nullptr);

    QCOMPARE(childLabels(main), labels);
    QList<qint64> counts;
    for (int i = 0; i < main->childCount(); ++i)
        counts.append(childNode(main, i)->totalSamples());
    QCOMPARE(counts, samples);
    QCOMPARE(main->totalSamples(), qint64(18));
    for (int i = 0; i < main->childCount(); ++i) {
        const MultiSamplePSVModelItem *child = childNode(main, i);
        const QString file = child->position().file.filePath();
        // A collapsed leaf can stand for several lines of a file, so it has no position beyond the
        // function. The stacks hold no sleeping samples, so active cores equal the total.
        if (child->isCollapsedExternal()) {
            QVERIFY(child->isExternal());
            QCOMPARE(child->childCount(), 0);
            QVERIFY(file.isEmpty());
            QCOMPARE(child->position().line, 0);
            QCOMPARE(child->sampleCounts().activeCores, quint64(child->totalSamples()));
        } else {
            const bool application = file.startsWith(QLatin1String("/app/"));
            // The mark on a kept child does not depend on the include setting. A frame with a file
            // needs the index to be called external, and one without a file needs the no-debug
            // setting: nodebug is unmarked in the first row although there is an index.
            const bool expected = (!application && withIndex && !file.isEmpty())
                || (file.isEmpty() && noDebugIsExternal);
            QCOMPARE(child->isExternal(), expected);
        }
    }
    // Puts back the defaults that postprocessingSettings() checks, for code that reads the shared
    // settings later.
    settings->setTreatNoDebugAsExternal(false);
    settings->setIncludeExternalInPSV(true);
}

CORVETH_TEST_GUILESS_MAIN(OmpFramesTest)
#include "tst_ompframes.moc"
