// The profiler selection over profiles made in code: one rebuild's signals
// in their order (one list), a select from inside a rebuild dropped, a
// cancelled rebuild that keeps the previous trees, a builder that throws,
// indices outside the profile, and the core counts that reach the trees
// with and without thread activity.

#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/torsampmodelrootitem.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "tests/profile-gui/testprofiles.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QTimer>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using Action = std::function<void(ProfilerDataSelection &)>;

// Every signal of a rebuild, and the deletion of the cached models, in one
// list in the order they happened.
class Recorder : public QObject
{
public:
    // Each connection has the recorder as its context object, so the connections end when the
    // recorder is destroyed. The tests create it after the selection, so it goes first, and models
    // deleted together with the selection no longer write into a dead list.
    explicit Recorder(ProfilerDataSelection *selection)
    {
        using S = ProfilerDataSelection;
        note(selection, &S::regeneratingMultiSamplePSVModelItem, "regenerating");
        // Connected by hand instead of through note() because the argument matters too: the root
        // sent must be the one psvRootItem() returns at that very moment. The &= keeps a single
        // mismatch for good, even if a later signal matches.
        connect(selection, &S::psvDataChanged, this, [this, selection](PSVModelItem *root) {
            events << QStringLiteral("psvDataChanged");
            sameRoots &= root == selection->psvRootItem();
        });
        note(selection, &S::ompRegionPsvDataChanged, "ompRegionPsvDataChanged");
        // selectionChanged has three overloads, so qOverload has to pick one for each connection.
        // Each gets its own text, which lets the expected lists tell them apart.
        note(selection, qOverload<ProfilerData *, bool>(&S::selectionChanged), "selectionChanged(profile)");
        note(selection, qOverload<ProfilerDataSelection *, bool>(&S::selectionChanged), "selectionChanged(selection)");
        // The arguments go into the text, so a comparison of the list checks values and order at
        // once: select(1, 2) is recorded as "selectionChanged(1,2)".
        connect(selection, qOverload<int, int>(&S::selectionChanged), this,
                [this](int start, int end) { events << QStringLiteral("selectionChanged(%1,%2)").arg(start).arg(end); });
        connect(selection, &S::coresPerProcessChanged, this,
                [this](int cores) { events << QStringLiteral("coresPerProcessChanged(%1)").arg(cores); });
        note(selection, &S::functionProfileDataScopeChanged, "functionProfileDataScopeChanged");
        note(selection, &S::functionProfileModelChanged, "functionProfileModelChanged");
        note(selection, &S::hasCpuPowerDetermined, "hasCpuPowerDetermined");
        note(selection, &S::gpuPsvDataChanged, "gpuPsvDataChanged");
        note(selection, &S::gpuMemPsvDataChanged, "gpuMemPsvDataChanged");
        connect(selection, &S::numSamplesChanged, this, [this](int selected, int processes) {
            events << QStringLiteral("numSamplesChanged(%1,%2)").arg(selected).arg(processes);
        });
    }

    // The deletion of a cached model goes into the list as `name`.
    void watch(QObject *model, const char *name) { note(model, &QObject::destroyed, name); }

    QStringList events;
    // Starts true and stays true if psvDataChanged is never sent, so it says something only
    // together with the event list.
    bool sameRoots = true;

private:
    // Handles signals whose arguments are of no interest. The lambda takes no parameters, and Qt
    // allows a slot to accept fewer arguments than the signal sends, so one template serves them
    // all.
    template<typename Sender, typename Signal>
    void note(Sender *sender, Signal signal, const char *name)
    {
        // Converted before the connection is made, so the lambda owns a copy of the text and does
        // not depend on how long the pointer stays valid.
        const QString text = QString::fromLatin1(name);
        connect(sender, signal, this, [this, text] { events << text; });
    }
};

// A profile and a selection of windows first..last of it.
struct SelectedWindows
{
    // A null profile leaves the selection without data instead of failing here, because a QVERIFY
    // in a constructor could not end the test function. Each user therefore checks `data` first.
    SelectedWindows(std::unique_ptr<ProfilerData> profile, int first, int last) : data(std::move(profile))
    {
        if (!data)
            return;
        // The profile has to be in place before the range, as indices are clamped to its windows.
        // Both calls run with the builder the selection starts with; the tests install their own
        // afterwards.
        selection.setProfilerData(data.get());
        selection.select(first, last);
    }

    // Declared before the selection, so it is destroyed after it: the selection never outlives its
    // profile unless a test resets this pointer on purpose.
    std::unique_ptr<ProfilerData> data;
    ProfilerDataSelection selection{nullptr, nullptr, nullptr};
};

// The profile's own builders, once the GUI thread has given the selection
// its source lines; cancelling after the CPU trees if asked to.
class LinesDuringBuild : public SelectionTreeBuilder
{
public:
    explicit LinesDuringBuild(bool cancel) : m_cancel(cancel) {}

    // Holds the build open until linesGiven is set, which makes sure the lines arrive in the
    // middle of the rebuild and not before or after it. It has to run off the GUI thread, since
    // the timer that sets the flag needs that thread's event loop.
    CpuTrees buildCpuTrees(const ProfilerData &profile, ProjectFilesIndex *index, DataScope::Enum scope, int cores,
                           int first, int last, bool derived, RegionsCategorisationPolicy *policy,
                           MultiSamplePSVModelProgress *progress) override
    {
        // The limit of 30 seconds keeps a missing hand-over from hanging the test run. The build
        // then simply goes on, and the test notices through its own check of linesGiven.
        QDeadlineTimer deadline(30000);
        while (!linesGiven && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CpuTrees trees =
            SelectionTreeBuilder::buildCpuTrees(profile, index, scope, cores, first, last, derived, policy, progress);
        // Cancelled only after the trees are complete, so the caller receives finished trees that
        // it must nevertheless drop.
        if (m_cancel)
            progress->cancel();
        return trees;
    }

    // Written by the timer callback on the GUI thread and polled by the build on another, hence
    // atomic.
    std::atomic<bool> linesGiven{false};

private:
    bool m_cancel;
};

// The first node of a tree with a source line.
MultiSamplePSVModelItem *nodeWithSource(MultiSamplePSVModelItem *top)
{
    // Depth first with an explicit stack instead of recursion. The top node itself is examined
    // too, and null is returned when the stack runs empty.
    std::vector<MultiSamplePSVModelItem *> pending{top};
    while (!pending.empty()) {
        MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        // Both a file and a positive line are needed, because the tests build a source line cache
        // entry from the two.
        if (!node->position().file.isEmpty() && node->position().line > 0)
            return node;
        // Children are pushed last to first so that child 0 is popped next. That gives the order
        // in which the tree reads from top to bottom.
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.push_back(node->multiChild(i));
    }
    return nullptr;
}

// The frames from the top of its tree down to `node`.
QList<Position> framesTo(const MultiSamplePSVModelItem *node)
{
    QList<Position> path;
    // Stops at the node without a parent, so the top's own position is left out. For top > a > b
    // the result is [a, b], which is the form nodeAt() expects; for the top itself, or for null,
    // the list is empty.
    for (const MultiSamplePSVModelItem *n = node; n && n->multiParent(); n = n->multiParent())
        path.prepend(n->position());
    return path;
}

// The node of a tree at those frames from the top.
MultiSamplePSVModelItem *nodeAt(MultiSamplePSVModelItem *top, const QList<Position> &path)
{
    // Goes down one level per frame. An empty path returns `top` itself.
    MultiSamplePSVModelItem *node = top;
    for (const Position &position : path) {
        MultiSamplePSVModelItem *next = nullptr;
        // `!next` ends the search at the first child with that position, so among equal siblings
        // the first wins. `node &&` covers a frame that was not found earlier: node is null from
        // then on, the remaining frames are skipped and the result is null.
        for (int i = 0; node && i < node->childCount() && !next; ++i)
            if (node->multiChild(i)->position() == position)
                next = node->multiChild(i);
        node = next;
    }
    return node;
}

// The profile's own builders, failing or cancelling at one of the three
// trees.
class TestBuilder : public SelectionTreeBuilder
{
public:
    enum Tree { Cpu, Gpu, GpuMemoryTransfer };
    // The two Throw values act before the chosen tree is built, CancelAfter acts once it is
    // complete, and Nothing leaves the builder behaving like its base class.
    enum Failure { Nothing, ThrowException, ThrowStd, CancelAfter };

    TestBuilder(Tree tree, Failure failure) : m_tree(tree), m_failure(failure) {}

    // fail() comes before the base class call, so when it throws no CPU tree has been made. When
    // another tree is chosen, this passes straight through to the profile's own builder.
    CpuTrees buildCpuTrees(const ProfilerData &profile, ProjectFilesIndex *index, DataScope::Enum scope, int cores,
                           int first, int last, bool derived, RegionsCategorisationPolicy *policy,
                           MultiSamplePSVModelProgress *progress) override
    {
        if (m_tree == Cpu)
            fail(progress);
        CpuTrees trees =
            SelectionTreeBuilder::buildCpuTrees(profile, index, scope, cores, first, last, derived, policy, progress);
        if (m_tree == Cpu && m_failure == CancelAfter)
            progress->cancel();
        return trees;
    }
    // Same pattern as for the CPU trees. With Gpu chosen, the CPU trees are built normally, so a
    // failure here checks that finished trees are not shown on their own without the rest.
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> buildGpuTree(const ProfilerData &profile, int first, int last,
                                                                  MultiSamplePSVModelProgress *progress) override
    {
        if (m_tree == Gpu)
            fail(progress);
        auto tree = SelectionTreeBuilder::buildGpuTree(profile, first, last, progress);
        if (m_tree == Gpu && m_failure == CancelAfter)
            progress->cancel();
        return tree;
    }
    // With this tree chosen the other two build normally, so a throw or cancel here leaves the
    // most finished work to be discarded.
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem>
    buildGpuMemoryTransferTree(const ProfilerData &profile, int first, int last,
                               MultiSamplePSVModelProgress *progress) override
    {
        if (m_tree == GpuMemoryTransfer)
            fail(progress);
        auto tree = SelectionTreeBuilder::buildGpuMemoryTransferTree(profile, first, last, progress);
        if (m_tree == GpuMemoryTransfer && m_failure == CancelAfter)
            progress->cancel();
        return tree;
    }

    // Set to false by a test to let the same installed builder succeed afterwards. It only guards
    // the throws in fail(); CancelAfter does not look at it.
    bool armed = true;

private:
    // Does nothing for Nothing and CancelAfter, so the overrides can call it without looking at
    // the kind of failure.
    void fail(MultiSamplePSVModelProgress *)
    {
        if (!armed)
            return;
        // Thrown as a pointer to a heap object, so only a handler for Exception * matches it;
        // catching by reference would not. The code 22010 is what the test later reads back
        // through firstCode().
        if (m_failure == ThrowException)
            throw new Exception(22010, QStringLiteral("tree build failed"));
        // Thrown by value and unrelated to Exception, so it covers the path on which a handler for
        // Exception * does not match.
        if (m_failure == ThrowStd)
            throw std::runtime_error("out of memory");
    }

    Tree m_tree;
    Failure m_failure;
};

} // namespace

// Test data columns go through QMetaType, so the std::function type has to be declared to it
// before addColumn and QFETCH can use it. The macro belongs at global scope, which is why it
// stands after the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class ProfileSelectionTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before all the other slots, and if it fails none of them runs. The
    // sources that the profiles refer to are therefore in place for every test.
    void initTestCase();
    // Qt Test pairs slots by name: X_data fills the table and X then runs once per row. A renamed
    // slot needs its partner renamed with it, or the rows are no longer found.
    void oneRebuildInOrder_data();
    void oneRebuildInOrder();
    void selectFromInsideARebuildIsDropped();
    void cancelKeepsThePreviousTrees_data();
    void cancelKeepsThePreviousTrees();
    void sourceLinesDuringARebuildGoToTheTreesShown_data();
    void sourceLinesDuringARebuildGoToTheTreesShown();
    void regionTreeRowsReadTheLinesGivenToTheirTree();
    void throwingBuilderLeavesTheSelectionUsable_data();
    void throwingBuilderLeavesTheSelectionUsable();
    void indicesAreClampedToTheWindows_data();
    void indicesAreClampedToTheWindows();
    void coreCountsReachTheTrees_data();
    void coreCountsReachTheTrees();
    void cursorRelativeToTheSelection_data();
    void cursorRelativeToTheSelection();
    void destroyedProfileClearsTheSelection();
    void viewModeRebuildsInItsScope();
    void wholeRunRebuildOnlyUnderANarrowerSelection();
    void modelsAreCachedByKey();

private:
    // Returns null on failure after printing the reason, so every caller has to check the result
    // before use.
    std::unique_ptr<ProfilerData> profile(TestProfiles::Kind kind);

    // Holds the written sources for the whole run and removes them when the test object is
    // destroyed. Paths handed to the file models must lie in here.
    QTemporaryDir m_dir;
};

void ProfileSelectionTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QSignalSpy stores signal arguments as QVariant and needs the type registered. Without this
    // the spies on regeneratingMultiSamplePSVModelItem could not record their argument.
    qRegisterMetaType<MultiSamplePSVModelProgress *>();
    QVERIFY(TestProfiles::writeSources(m_dir.path()));
}

std::unique_ptr<ProfilerData> ProfileSelectionTest::profile(TestProfiles::Kind kind)
{
    QString error;
    std::unique_ptr<ProfilerData> result = TestProfiles::gather(kind, m_dir.path(), &error);
    // The message is passed as an argument to "%s", so a percent sign in it is not taken for a
    // format.
    if (!result)
        qWarning("%s", qPrintable(error));
    return result;
}

void ProfileSelectionTest::oneRebuildInOrder_data()
{
    QTest::addColumn<bool>("withProfile");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("metricModelDropped");

    // The rows are put together from these two groups, as the same signals go out whether or not
    // trees were built. What differs is the "regenerating" in front, the values in the middle and
    // the deletions near the end.
    const QStringList announce = {"psvDataChanged", "ompRegionPsvDataChanged", "selectionChanged(profile)",
                                  "selectionChanged(selection)"};
    const QStringList functions = {"functionProfileDataScopeChanged", "functionProfileModelChanged",
                                   "hasCpuPowerDetermined", "gpuPsvDataChanged", "gpuMemPsvDataChanged"};
    // A new range and new cores: the trees are rebuilt, the cached models
    // go only after the last tree was handed out.
    QTest::newRow("range and cores") << true << Action([](ProfilerDataSelection &s) { s.select(1, 2, 3, false); })
                                     << QStringList(QStringList{"regenerating"} + announce
                                                    + QStringList{"selectionChanged(1,2)", "coresPerProcessChanged(3)"}
                                                    + functions
                                                    + QStringList{"file model deleted", "metric model deleted",
                                                                  "numSamplesChanged(2,4)"})
                                     << true;
    // Cores alone: no tree is built, the same roots go out again, the
    // metric models stay.
    QTest::newRow("cores only") << true << Action([](ProfilerDataSelection &s) { s.select(0, 3, 5, false); })
                                << QStringList(announce
                                               + QStringList{"selectionChanged(0,3)", "coresPerProcessChanged(5)"}
                                               + functions
                                               + QStringList{"file model deleted", "numSamplesChanged(4,4)"})
                                << false;
    // Setting the profile has already selected windows 0 to 3, so this request matches what is
    // stored and must not send a single signal.
    QTest::newRow("unchanged") << true << Action([](ProfilerDataSelection &s) { s.select(0, 3); }) << QStringList()
                               << false;
    // Forcing sends the full announcement even without data, with range 0,0 and counts 0,0. There
    // is no "regenerating", since there is nothing to build from, and no deletion, since no model
    // was handed out.
    QTest::newRow("no profile, forced")
        << false << Action([](ProfilerDataSelection &s) { s.selectAll(true); })
        << QStringList(announce + QStringList{"selectionChanged(0,0)", "coresPerProcessChanged(1)"} + functions
                       + QStringList{"numSamplesChanged(0,0)"})
        << false;
}

void ProfileSelectionTest::oneRebuildInOrder()
{
    QFETCH(bool, withProfile);
    QFETCH(Action, action);
    QFETCH(QStringList, expected);
    QFETCH(bool, metricModelDropped);

    std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    if (withProfile)
        selection.setProfilerData(data.get());
    // Starting from 1 makes the 3 and the 5 in the rows real changes of the core count.
    QCOMPARE(selection.coresPerProcess(), 1);
    // Created after setProfilerData(), so the signals sent by setting the profile are not in the
    // list.
    Recorder recorder(&selection);
    // QPointer becomes null when the model is deleted, which shows after the action whether the
    // cached model was dropped without touching freed memory.
    QPointer<MetricModel> metric = selection.metricModel(QStringLiteral("cycles"));
    QPointer<FileProfileModel> file = selection.fileProfileModel(m_dir.filePath(QStringLiteral("compute.c")));
    QCOMPARE(bool(metric), withProfile);
    QCOMPARE(bool(file), withProfile);
    // Without a profile both models are null, and a null sender cannot be connected.
    if (metric)
        recorder.watch(metric, "metric model deleted");
    if (file)
        recorder.watch(file, "file model deleted");
    // Taken by value before the action, so it can be compared with the glyph data read afterwards.
    const CpuTimeGlyphData wholeRun = selection.cpuTimeGlyphData(OrqViewMode::ThreadView);

    action(selection);
    // Compares the whole list, so a signal that is missing, repeated, or sent too early fails just
    // like a wrong value.
    QCOMPARE(recorder.events, expected);
    QVERIFY(recorder.sameRoots);
    // The pointer is null from the start in the row without a profile; `withProfile &&` keeps that
    // from counting as a dropped model.
    QCOMPARE(withProfile && !metric, metricModelDropped);
    // A narrower range leaves the whole run's glyphs as they were.
    if (withProfile) {
        QCOMPARE(selection.cpuTimeGlyphData(OrqViewMode::ThreadView).binCount(), wholeRun.binCount());
        QCOMPARE(selection.cpuTimeGlyphData(OrqViewMode::ThreadView).expectedSamples, wholeRun.expectedSamples);
    }
}

void ProfileSelectionTest::selectFromInsideARebuildIsDropped()
{
    std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    QSignalSpy rebuilds(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem);
    QSignalSpy ranges(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));
    bool nested = true;
    // psvDataChanged is sent before selectionChanged within one rebuild, so this call reaches the
    // selection while select(1, 2) is still at work.
    connect(&selection, &ProfilerDataSelection::psvDataChanged, this, [&] {
        if (nested)
            selection.select(3, 3);
    });

    selection.select(1, 2);
    // Had the nested call been carried out or queued, there would be a second rebuild or range
    // signal, or the stored range would be 3..3.
    QCOMPARE(rebuilds.size(), 1);
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(selection.startIndex(), 1);
    QCOMPARE(selection.endIndex(), 2);

    // The dropped call left nothing behind: the next one rebuilds.
    nested = false;
    // Uses the same range as the dropped call on purpose. If that call had stored 3..3, this one
    // would count as unchanged and the number of rebuilds would stay at 1.
    selection.select(3, 3);
    QCOMPARE(rebuilds.size(), 2);
    QCOMPARE(ranges.last(), (QList<QVariant>{3, 3}));
}

void ProfileSelectionTest::cancelKeepsThePreviousTrees_data()
{
    // The enum travels as int, a type Qt Test already knows, and is cast back where the builder is
    // made.
    QTest::addColumn<int>("tree");
    QTest::addColumn<bool>("cancelFirst");
    // In this row the builder is given Nothing and the cancel comes from the signal handler, so
    // the tree named here has no effect.
    QTest::newRow("before the CPU tree") << int(TestBuilder::Cpu) << true;
    QTest::newRow("after the CPU tree") << int(TestBuilder::Cpu) << false;
    QTest::newRow("after the GPU tree") << int(TestBuilder::Gpu) << false;
    QTest::newRow("after the transfer tree") << int(TestBuilder::GpuMemoryTransfer) << false;
}

void ProfileSelectionTest::cancelKeepsThePreviousTrees()
{
    QFETCH(int, tree);
    QFETCH(bool, cancelFirst);
    SelectedWindows selected(profile(TestProfiles::OpenMpRegions), 1, 2);
    QVERIFY(selected.data);
    const std::unique_ptr<ProfilerData> &data = selected.data;
    ProfilerDataSelection &selection = selected.selection;
    // Installed only after SelectedWindows has made its trees. Set any earlier, it would cancel
    // those too and there would be no previous trees to keep.
    selection.setTreeBuilder(
        std::make_unique<TestBuilder>(TestBuilder::Tree(tree), cancelFirst ? TestBuilder::Nothing : TestBuilder::CancelAfter));
    MultiSamplePSVModelRootItem *cpu = selection.psvRootItem();
    MultiSampleGpuPSVModelRootItem *gpu = selection.gpuPsvRootItem();
    MultiSamplePSVModelRootItem *functions = selection.functionProfileRootItem();
    const qint64 startTime = selection.selectionStartTime();
    Recorder recorder(&selection);
    QPointer<MultiSamplePSVModelProgress> progress;
    // The signal is delivered directly, so with cancelFirst the progress is already cancelled when
    // the handler returns, before the trees are built.
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, this,
            [&](MultiSamplePSVModelProgress *p) {
                progress = p;
                if (cancelFirst)
                    p->cancel();
            });

    // Changes both range and core count, so each has to be seen to keep its old value below.
    selection.select(0, 3, 4, false);
    // The start is announced, but nothing after it: the views must not be told of a change that
    // did not happen.
    QCOMPARE(recorder.events, QStringList{"regenerating"});
    QVERIFY(!progress); // gone with the rebuild
    QCOMPARE(selection.psvRootItem(), cpu);
    QCOMPARE(selection.gpuPsvRootItem(), gpu);
    QCOMPARE(selection.functionProfileRootItem(), functions);
    QCOMPARE(selection.startIndex(), 1);
    QCOMPARE(selection.endIndex(), 2);
    QCOMPARE(selection.coresPerProcess(), data->estimatedCoresPerProcess());
    QCOMPARE(selection.selectionStartTime(), startTime);
    // Windows 1..2 make 2 samples. Reading this through the root also shows that the kept tree is
    // still alive, not just that its address is unchanged.
    QCOMPARE(selection.psvRootItem()->numSamples(), 2);
}

void ProfileSelectionTest::sourceLinesDuringARebuildGoToTheTreesShown_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("rebuild replaces the trees") << false;
    QTest::newRow("rebuild cancelled") << true;
}

void ProfileSelectionTest::sourceLinesDuringARebuildGoToTheTreesShown()
{
    // The views are told once, of the trees that stay: a rebuild's trees
    // take the lines with them, the kept ones once the rebuild has ended.
    QFETCH(bool, cancel);
    SelectedWindows selected(profile(TestProfiles::CpuOnly), 1, 2);
    QVERIFY(selected.data);
    const std::unique_ptr<ProfilerData> &data = selected.data;
    ProfilerDataSelection &selection = selected.selection;
    // The tree shown before is compared with, not read, after the rebuild,
    // which frees a tree it replaces on a thread of its own: the frames to
    // the node are taken now.
    const quintptr before = quintptr(selection.psvRootItem());
    const MultiSamplePSVModelItem *framed = nodeWithSource(selection.psvRootItem());
    QVERIFY(framed);
    const QList<Position> frames = framesTo(framed);
    const QString text = QStringLiteral("    total = total + weight(i)");
    const SourceLinesCache cache(QStringList{framed->position().file.filePath()},
                                 QVariantList{qint64(framed->position().line) * 1000000}, QStringList{text});
    auto owned = std::make_unique<LinesDuringBuild>(cancel);
    // Ownership moves to the selection on the next line, so this plain pointer is kept to reach
    // linesGiven and is valid only as long as the selection holds the builder.
    LinesDuringBuild *builder = owned.get();
    selection.setTreeBuilder(std::move(owned));
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, this, [&] {
        // A zero timer fires when the event loop next runs, which is during the rebuild while the
        // builder waits. Calling setSourceLinesCache() directly in the handler would put it ahead
        // of the build instead.
        QTimer::singleShot(0, &selection, [&] {
            selection.setSourceLinesCache(cache, data.get());
            // Set only after the cache has been handed over, because the builder goes on as soon
            // as it sees the flag.
            builder->linesGiven = true;
        });
    });
    QList<PSVModelItem *> shown;
    connect(&selection, &ProfilerDataSelection::psvDataChanged, this, [&](PSVModelItem *root) { shown << root; });

    selection.select(0, 3, selection.coresPerProcess(), false);
    // Fails if the builder gave up waiting, in which case the lines did not arrive during the
    // rebuild and the checks below would prove nothing.
    QVERIFY(builder->linesGiven);
    // The address must be the old one exactly when the rebuild was cancelled.
    QCOMPARE(quintptr(selection.psvRootItem()) == before, cancel);
    // One entry in both rows. With a cancel it comes from the lines reaching the kept trees,
    // otherwise from the new trees being announced.
    QCOMPARE(shown, QList<PSVModelItem *>{selection.psvRootItem()});
    // Looked up by frames because the old node may be gone. Windows 0..3 include 1..2, so the same
    // frames exist in the larger tree as well.
    const MultiSamplePSVModelItem *same = nodeAt(selection.psvRootItem(), frames);
    QVERIFY(same);
    QCOMPARE(same->sourceLine(), text);
}

void ProfileSelectionTest::regionTreeRowsReadTheLinesGivenToTheirTree()
{
    // The region tree is made from the stack tree and weighed by it, and
    // its rows read their texts from the lines given to the trees shown.
    SelectedWindows selected(profile(TestProfiles::OpenMpRegions), 1, 2);
    QVERIFY(selected.data);
    ProfilerDataSelection &selection = selected.selection;
    MultiSamplePSVModelItem *framed = nodeWithSource(selection.ompRegionPsvRootItem());
    QVERIFY(framed);
    // A null text here makes sure that the text found later comes from the cache set below.
    QVERIFY(framed->sourceLine().isNull());
    const QString text = QStringLiteral("    #pragma omp parallel for");
    const SourceLinesCache cache(QStringList{framed->position().file.filePath()},
                                 QVariantList{qint64(framed->position().line) * 1000000}, QStringList{text});
    selection.setSourceLinesCache(cache, selected.data.get());
    // The same node is read again without a rebuild, so rows look their text up when asked and do
    // not keep what they had when the tree was made.
    QCOMPARE(framed->sourceLine(), text);
    QVERIFY(framed->hasSourceLine());
    const MultiSamplePSVModelItem *inStacks = nodeWithSource(selection.psvRootItem());
    QVERIFY(inStacks);
    // The cache holds a single position, so the stack tree's node has a line exactly when it is at
    // that position. The check works in both directions.
    QCOMPARE(inStacks->hasSourceLine(), inStacks->position() == framed->position());
}

void ProfileSelectionTest::throwingBuilderLeavesTheSelectionUsable_data()
{
    QTest::addColumn<int>("tree");
    QTest::addColumn<bool>("exceptionObject");
    QTest::newRow("CPU tree, Exception") << int(TestBuilder::Cpu) << true;
    QTest::newRow("GPU tree, Exception") << int(TestBuilder::Gpu) << true;
    QTest::newRow("transfer tree, std::exception") << int(TestBuilder::GpuMemoryTransfer) << false;
}

void ProfileSelectionTest::throwingBuilderLeavesTheSelectionUsable()
{
    QFETCH(int, tree);
    QFETCH(bool, exceptionObject);
    SelectedWindows selected(profile(TestProfiles::CpuOnly), 1, 2);
    QVERIFY(selected.data);
    ProfilerDataSelection &selection = selected.selection;
    auto owned = std::make_unique<TestBuilder>(TestBuilder::Tree(tree), exceptionObject ? TestBuilder::ThrowException
                                                                                         : TestBuilder::ThrowStd);
    TestBuilder *builder = owned.get();
    selection.setTreeBuilder(std::move(owned));
    MultiSamplePSVModelRootItem *cpu = selection.psvRootItem();
    QList<int> reports;
    // Only the code is stored, since the exception object must not be used once it has been
    // reported.
    connect(&selection, &ProfilerDataSelection::reportException, this,
            [&](Exception *exception) { reports << exception->firstCode(); });
    QSignalSpy ranges(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));

    // The two kinds leave by different ways: an Exception is turned into the reportException
    // signal, while a std::exception passes through select() to the caller.
    if (exceptionObject) {
        // selectAll reports it (the exception lives while it is reported).
        selection.selectAll();
        QCOMPARE(reports, QList<int>{22010});
    } else {
        QVERIFY_EXCEPTION_THROWN(selection.select(0, 3), std::runtime_error);
    }
    // Qt returns null when no override cursor is set, so this catches a busy cursor that was not
    // restored on the way out of the failed rebuild.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(ranges.size(), 0);
    QCOMPARE(selection.psvRootItem(), cpu);
    QCOMPARE(selection.startIndex(), 1);

    // Not busy any more: the next selection rebuilds.
    builder->armed = false;
    selection.selectAll();
    QCOMPARE(ranges.size(), 1);
    QVERIFY(selection.allSamplesSelected());
    QCOMPARE(selection.psvRootItem()->numSamples(), 4);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void ProfileSelectionTest::indicesAreClampedToTheWindows_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("storedStart");
    QTest::addColumn<int>("storedEnd");
    QTest::newRow("inside") << 1 << 2 << 1 << 2;
    QTest::newRow("start before 0") << -5 << 2 << 0 << 2;
    QTest::newRow("end past the last") << 1 << 99 << 1 << 3;
    // Each end is clamped by itself: 40 and 99 both become 3, leaving the last window alone and
    // not an empty range.
    QTest::newRow("both past the last") << 40 << 99 << 3 << 3;
    // Ends in the wrong order are swapped, so 3, 1 is stored as 1..3.
    QTest::newRow("reversed") << 3 << 1 << 1 << 3;
    QTest::newRow("both negative") << -3 << -1 << 0 << 0;
}

void ProfileSelectionTest::indicesAreClampedToTheWindows()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, storedStart);
    QFETCH(int, storedEnd);
    std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    // No row is stored as 2..2, so every request below is a real change and ranges.last() has an
    // entry to read.
    selection.select(2, 2);
    QSignalSpy ranges(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));
    QSignalSpy counts(&selection, &ProfilerDataSelection::numSamplesChanged);

    selection.select(start, end);
    QCOMPARE(selection.startIndex(), storedStart);
    QCOMPARE(selection.endIndex(), storedEnd);
    // Both ends are included, so 1..3 is 3 windows.
    const int windows = storedEnd - storedStart + 1;
    QCOMPARE(selection.numSelectedSamples(), windows);
    QCOMPARE(selection.psvRootItem()->numSamples(), windows);
    QCOMPARE(selection.gpuMemPsvRootItem()->windowCount(), windows);
    QCOMPARE(ranges.last(), (QList<QVariant>{storedStart, storedEnd}));
    QCOMPARE(counts.last().first().toInt(), windows);
    QCOMPARE(selection.selectionStartTime(), data->timeAtWindow(storedStart));
    // A selection ends where the window after its last one begins. For a stored end of 3 this asks
    // for index 4, one past the last window, which timeAtWindow() therefore has to accept.
    QCOMPARE(selection.selectionEndTime(), data->timeAtWindow(storedEnd + 1));
    QCOMPARE(selection.allSamplesSelected(), windows == TestProfiles::windows);

    // The same request again changes nothing.
    ranges.clear();
    // Repeats the unclamped values: 1, 99 has to be recognised as the stored 1..3, so the
    // comparison with the current range must come after the clamping.
    selection.select(start, end);
    QCOMPARE(ranges.size(), 0);
}

void ProfileSelectionTest::coreCountsReachTheTrees_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("threadActivity");
    QTest::addColumn<int>("requested");
    QTest::newRow("no thread activity, 1") << int(TestProfiles::CpuOnly) << false << 1;
    QTest::newRow("no thread activity, 6") << int(TestProfiles::CpuOnly) << false << 6;
    QTest::newRow("thread activity, 1") << int(TestProfiles::OpenMpRegions) << true << 1;
    QTest::newRow("thread activity, 6") << int(TestProfiles::OpenMpRegions) << true << 6;
}

void ProfileSelectionTest::coreCountsReachTheTrees()
{
    QFETCH(int, kind);
    QFETCH(bool, threadActivity);
    QFETCH(int, requested);
    std::unique_ptr<ProfilerData> data = profile(TestProfiles::Kind(kind));
    QVERIFY(data);
    QCOMPARE(data->hasThreadActivity(), threadActivity);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    QCOMPARE(selection.coresPerProcess(), threadActivity ? data->estimatedCoresPerProcess() : 1);
    // A range narrower than the run is needed for the two passes checked below.
    selection.select(1, 2);
    QSignalSpy ranges(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));
    QSignalSpy cores(&selection, &ProfilerDataSelection::coresPerProcessChanged);

    // The whole run first (its glyphs take the new count), then the range.
    selection.setCoresPerProcess(requested);
    // Requesting 1 without thread activity changes nothing, yet both range signals are still
    // expected. Only coresPerProcessChanged depends on the value, and it is sent once although
    // there are two passes.
    const bool changed = requested != (threadActivity ? data->estimatedCoresPerProcess() : 1);
    QCOMPARE(ranges.size(), 2);
    QCOMPARE(ranges.at(0), (QList<QVariant>{0, 3}));
    QCOMPARE(ranges.at(1), (QList<QVariant>{1, 2}));
    QCOMPARE(cores.size(), changed ? 1 : 0);
    QCOMPARE(selection.coresPerProcess(), requested);
    // Without thread activity the selection remembers the requested 6, but the trees are still
    // built with 1.
    const qint64 reaching = threadActivity ? requested : 1;
    QCOMPARE(selection.psvRootItem()->coresPerProcess(), reaching);
    QCOMPARE(selection.ompRegionPsvRootItem()->coresPerProcess(), reaching);
    QCOMPARE(selection.functionProfileRootItem()->coresPerProcess(), reaching);
}

void ProfileSelectionTest::cursorRelativeToTheSelection_data()
{
    QTest::addColumn<bool>("relative");
    // Read as a window of the run or as an offset into the selection, depending on `relative`.
    // With a selection starting at 1, window 2 is offset 1 and offset 1 is window 2; every "none"
    // is sent as -1.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("absolute");
    QTest::addColumn<int>("relativeSent");
    // The selection is windows 1..2.
    QTest::newRow("inside") << false << 2 << 2 << 1;
    QTest::newRow("after the selection") << false << 3 << 3 << -1;
    QTest::newRow("before the selection") << false << 0 << 0 << -1;
    QTest::newRow("none") << false << -5 << -1 << -1;
    QTest::newRow("relative") << true << 1 << 2 << 1;
    QTest::newRow("relative none") << true << -2 << -1 << -1;
}

void ProfileSelectionTest::cursorRelativeToTheSelection()
{
    QFETCH(bool, relative);
    QFETCH(int, index);
    QFETCH(int, absolute);
    QFETCH(int, relativeSent);
    SelectedWindows selected(profile(TestProfiles::CpuOnly), 1, 2);
    QVERIFY(selected.data);
    ProfilerDataSelection &selection = selected.selection;
    QStringList sent;
    connect(&selection, &ProfilerDataSelection::absoluteCursorChanged, this,
            [&](int i) { sent << QStringLiteral("absolute %1").arg(i); });
    connect(&selection, &ProfilerDataSelection::relativeCursorChanged, this,
            [&](int i) { sent << QStringLiteral("relative %1").arg(i); });

    relative ? selection.setRelativeCursor(index) : selection.setAbsoluteCursor(index);
    // Both signals are expected whichever setter was called, the absolute one first and each
    // exactly once.
    QCOMPARE(sent, (QStringList{QStringLiteral("absolute %1").arg(absolute),
                                QStringLiteral("relative %1").arg(relativeSent)}));
}

void ProfileSelectionTest::destroyedProfileClearsTheSelection()
{
    SelectedWindows selected(profile(TestProfiles::OpenMpRegions), 1, 2);
    QVERIFY(selected.data);
    ProfilerDataSelection &selection = selected.selection;
    QSignalSpy cleared(&selection, &ProfilerDataSelection::profilerDataCleared);
    QSignalSpy counts(&selection, &ProfilerDataSelection::numSamplesChanged);

    // Destroys the profile while the selection still points to it, without telling the selection;
    // it has to notice the deletion by itself.
    selected.data.reset();
    QCOMPARE(cleared.size(), 1);
    QVERIFY(!selection.profilerData());
    QCOMPARE(counts.last(), (QList<QVariant>{0, 0}));
    // The root stays non-null and becomes an empty tree, so views can go on asking it for rows.
    QCOMPARE(selection.psvRootItem()->childCount(), 0);
    QCOMPARE(selection.numSamples(), 0);
    // With no windows at all, the selection counts as covering everything.
    QVERIFY(selection.allSamplesSelected());
    QVERIFY(!selection.metricModel(QStringLiteral("cycles")));
}

void ProfileSelectionTest::viewModeRebuildsInItsScope()
{
    std::unique_ptr<ProfilerData> data = profile(TestProfiles::OpenMpRegions);
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    QCOMPARE(selection.viewMode(), OrqViewMode::MainThreadOnlyView);
    QSignalSpy rebuilds(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem);
    QList<int> scopes;
    connect(&selection, &ProfilerDataSelection::functionProfileDataScopeChanged, this,
            [&](DataScope::Enum scope) { scopes << scope; });

    // Setting the mode that is already active must not start a rebuild.
    selection.setViewMode(OrqViewMode::MainThreadOnlyView);
    QCOMPARE(rebuilds.size(), 0);
    selection.setViewMode(OrqViewMode::OpenMPView);
    QCOMPARE(rebuilds.size(), 1);
    // One mode change sends the scope once. The list still holds this entry when the next change
    // adds AllThreads at the end.
    QCOMPARE(scopes, QList<int>{DataScope::OpenMpView});
    QCOMPARE(selection.dataScope(), DataScope::OpenMpView);
    // The OpenMP view's glyph is the OpenMP scope's.
    QCOMPARE(selection.cpuTimeGlyphData().expectedSamples,
             selection.cpuTimeGlyphData(OrqViewMode::OpenMPView).expectedSamples);
    QCOMPARE(selection.activityGlyphData(2).scope, quint32(DataScope::OpenMpView));
    selection.setViewMode(OrqViewMode::ThreadView);
    QCOMPARE(scopes, (QList<int>{DataScope::OpenMpView, DataScope::AllThreads}));
}

void ProfileSelectionTest::wholeRunRebuildOnlyUnderANarrowerSelection()
{
    std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    QSignalSpy rebuilds(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem);
    QSignalSpy ranges(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));

    // The whole run is selected at this point, so rebuilding it is the selection's own rebuild and
    // one is enough.
    selection.forceRegenerateAllSelection();
    QCOMPARE(rebuilds.size(), 1);
    selection.select(1, 2);
    rebuilds.clear();
    ranges.clear();
    // A throw-away tree of the whole run, then the range again.
    selection.forceRegenerateAllSelection();
    QCOMPARE(rebuilds.size(), 2);
    // Two rebuilds but one range signal: the whole-run pass is not announced, and the range stays
    // 1..2 for the views.
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first(), (QList<QVariant>{1, 2}));
    QCOMPARE(selection.psvRootItem()->numSamples(), 2);
}

void ProfileSelectionTest::modelsAreCachedByKey()
{
    std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    const QString file = m_dir.filePath(QStringLiteral("main.c"));
    QVERIFY(!selection.fileProfileModel(file)); // no profile
    selection.setProfilerData(data.get());

    // An empty key gives no model even though a profile is set, so callers have to expect null
    // from all five getters.
    QVERIFY(!selection.fileProfileModel(QString()));
    QVERIFY(!selection.torsampFileProfileModel(QString()));
    QVERIFY(!selection.torsampModelRootItem(QString()));
    QVERIFY(!selection.torsampFlatModelRootItem(QString()));
    QVERIFY(!selection.metricModel(QString()));
    FileProfileModel *model = selection.fileProfileModel(file);
    QVERIFY(model);
    // A second request returns the same object, so views that ask for the same file share one
    // model.
    QCOMPARE(selection.fileProfileModel(file), model);
    QCOMPARE(model->dataScope(), selection.dataScope());
    QCOMPARE(selection.torsampModelRootItem(QStringLiteral("t")), selection.torsampModelRootItem(QStringLiteral("t")));
    // The tree and the flat list are kept apart even under the same table name.
    QVERIFY(selection.torsampModelRootItem(QStringLiteral("t")) != selection.torsampFlatModelRootItem(QStringLiteral("t")));
    QCOMPARE(selection.torsampFileProfileModel(file), selection.torsampFileProfileModel(file));
    // Set after the model was handed out, so the check shows that the mode reaches models already
    // in the cache.
    selection.setRegionsFocusedTimeGlyphModeEnabled(true);
    QVERIFY(model->isRegionsFocusedTimeGlyphModeEnabled());

    // The same table again: only the two model signals.
    QStringList sent;
    connect(&selection, qOverload<const QString &>(&ProfilerDataSelection::torsampTableSelectionChanged), this,
            [&] { sent << QStringLiteral("name"); });
    connect(&selection, qOverload<ProfilerDataSelection *>(&ProfilerDataSelection::torsampTableSelectionChanged),
            this, [&] { sent << QStringLiteral("selection"); });
    connect(&selection, &ProfilerDataSelection::torsampModelDataChanged, this, [&] { sent << QStringLiteral("tree"); });
    connect(&selection, &ProfilerDataSelection::torsampFlatModelDataChanged, this,
            [&] { sent << QStringLiteral("flat"); });
    selection.setTorsampTableSelection(QStringLiteral("t"));
    // The first call sends name, selection, tree, flat; the repeat adds only tree and flat, which
    // makes six entries in all.
    selection.setTorsampTableSelection(QStringLiteral("t"));
    QCOMPARE(sent, (QStringList{"name", "selection", "tree", "flat", "tree", "flat"}));
}

CORVETH_TEST_MAIN(ProfileSelectionTest)

#include "tst_profileselection.moc"
