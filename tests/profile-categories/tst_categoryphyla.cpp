// Category phyla: the base family (lookups, groups, orders, null-safe texts,
// the "CategoryRef" meta-type), the application activity family with its
// categorisation rules and the users' extra function patterns, the GPU stall
// reason, memory-transfer, footprint and regions families, and the glyph
// category informations of each kind.

#include "common/syscalls.h"
#include "common/position.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "profiler/gui/categories/regionscategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "editor/colorscheme.h"
#include "testmain.h"

#include <QSet>
#include <QTest>
#include <QVariant>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two groups, two categories; exposes the protected group assignment.
class GroupTestPhylum : public CategoryPhylum
{
public:
    // The second text of each category is the lower-case form of its key. basePhylum() leans on
    // that: looking up "a" has to fail while "A" is found, so a lookup that ignored case or went
    // by the second text would show up.
    GroupTestPhylum()
        : CategoryPhylum({CategoryGroup("G1", "one", "in one"), CategoryGroup("G2", "two", "in two")},
                         {Category("A", "a", "A", "A", "in A", 0), Category("B", "b", "B", "B", "in B", 0)})
    {
    }
    using CategoryPhylum::assignToGroup;
};

// Turns categories into text so that a failed comparison prints readable keys instead of pointer
// values. Order and repeats are kept, and a null entry becomes "nullptr" through categoryKeyText()
// instead of being dereferenced.
QStringList keysOf(const CategoryList &list)
{
    QStringList keys;
    for (CategoryRef category : list)
        keys << categoryKeyText(category);
    return keys;
}

// Tells whether an order lists the same categories, each of them once, in whatever sequence.
bool isPermutationOf(const CategoryList &order, const CategoryList &categories)
{
    // The set drops repeats, so the size has to be compared as well: the order {A, A, B} gives the
    // same set as {A, B}, and only the sizes 3 and 2 tell them apart. This holds as long as the
    // second list has no repeats of its own.
    const QSet<CategoryRef> unique(order.cbegin(), order.cend());
    return order.size() == categories.size() && unique == QSet<CategoryRef>(categories.cbegin(), categories.cend());
}

// Sets or unsets environment variables for the life of the object.
class ScopedEnvironment
{
public:
    // A null value unsets the variable, while "" sets it to an empty text. extraFunctionPatterns()
    // needs both, since a variable that is set but empty is treated differently from one that is
    // not set.
    ScopedEnvironment(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        for (const auto &value : values) {
            // The name is noted in both cases, also when the variable is only unset here, so that
            // the destructor clears it whatever the test did in between.
            mNames << value.first;
            if (value.second)
                sc_setenv(value.first, value.second, 1);
            else
                sc_unsetenv(value.first);
        }
    }
    // Unsets each named variable; a value from before the constructor is not put back. When two
    // objects name the same variable, the end of the inner one therefore leaves it unset for the
    // rest of the outer one's life.
    ~ScopedEnvironment()
    {
        for (const QByteArray &name : mNames)
            sc_unsetenv(name.constData());
    }

private:
    // Copies of the names, so the destructor does not depend on the pointers handed to the
    // constructor.
    QList<QByteArray> mNames;
};

} // namespace

// Qt Test runs the private slots in the order they are declared here. A slot whose name ends in
// _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once for each row and reads it with QFETCH.
class TestCategoryPhyla : public QObject
{
    Q_OBJECT

private slots:
    void basePhylum();
    void groups();
    void categoryRefMetaType();
    void activityFamily();
    void activityRecords_data();
    void activityRecords();
    void orders_data();
    void orders();
    void categorise_data();
    void categorise();
    void threadStartCategories();
    void extraFunctionPatterns();
    void invalidExtraPatternIsReportedOnce();
    void extraPatternsOnSeveralThreads();
    void stallReasons();
    void memoryTransfer();
    void footprints();
    void regions();
    void glyphCategoryInfos();
    void cpuColoursFollowTheColourScheme();
};

void TestCategoryPhyla::basePhylum()
{
    const GroupTestPhylum phylum;
    QCOMPARE(keysOf(phylum.categories()), (QStringList{"A", "B"}));
    // This phylum was given no orders of its own, so scaling, glyph and display order all have to
    // equal the definition order.
    QCOMPARE(phylum.scalingOrder(), phylum.categories());
    QCOMPARE(phylum.glyphOrder(), phylum.categories());
    QCOMPARE(phylum.displayTable(), phylum.categories());
    QVERIFY(!phylum.findCategory("a"));
    QVERIFY(!phylum.findCategory("C"));
    QVERIFY(!phylum.findGroup("G3"));
    QVERIFY(phylum.ownsCategory(phylum.findCategory("B")));
    // A category of another family is a valid, non-null reference and still has to be turned down.
    QVERIFY(!phylum.ownsCategory(ApplicationActivityCategoryPhylum::instance()->none));

    // A copy of an order changes nothing in the phylum.
    CategoryList copy = phylum.displayTable();
    copy.removeFirst();
    QCOMPARE(phylum.displayTable().size(), 2);

    // A phylum without groups and categories is allowed: isEmpty() is true and its lists are
    // empty.
    const CategoryPhylum empty({}, {});
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.categories().isEmpty() && empty.scalingOrder().isEmpty() && empty.glyphOrder().isEmpty()
            && empty.displayTable().isEmpty());

    // The free functions accept a null category so that callers need no check of their own. The
    // texts come back empty, with one exception: categoryKeyText() gives "nullptr", which the
    // tests below use to tell "no category" from a real key.
    const CategoryRef none = nullptr;
    QVERIFY(categoryName(none).isEmpty() && categoryToolTip(none).isEmpty() && categoryId(none).isEmpty()
            && categoryDescription(none).isEmpty());
    QCOMPARE(categoryKeyText(none), QStringLiteral("nullptr"));
    QVERIFY(!categoryGroup(none));
    QCOMPARE(categoryDescription(phylum.findCategory("A")), QStringLiteral("in A"));
}

void TestCategoryPhyla::groups()
{
    GroupTestPhylum phylum;
    const CategoryRef a = phylum.findCategory("A");
    const CategoryRef b = phylum.findCategory("B");
    const CategoryGroup *one = phylum.findGroup("G1");
    const CategoryGroup *two = phylum.findGroup("G2");
    // The first assignment wins. The refused second call must not leave half a change behind
    // either, so the test looks at both ends: the group of the category and the members of the
    // group that lost.
    phylum.assignToGroup(a, one);
    phylum.assignToGroup(a, two); // the first group stays
    phylum.assignToGroup(b, one);
    phylum.assignToGroup(b, one); // listed once
    QCOMPARE(a->group(), one);
    QCOMPARE(b->group(), one);
    QCOMPARE(keysOf(one->members()), (QStringList{"A", "B"}));
    // Had the refused call still entered the category in the second group, this list would hold A
    // although A names the first group as its own.
    QVERIFY(two->members().isEmpty());
    QVERIFY(one->containsMember(b));
}

void TestCategoryPhyla::categoryRefMetaType()
{
    // Registration has to come first: QMetaType::type() below finds a type by its name, and it
    // knows only names that have been registered.
    registerCategoryRefMetaType();
    const CategoryRef omp = ApplicationActivityCategoryPhylum::instance()->omp;
    const QVariant value = QVariant::fromValue(omp);
    QCOMPARE(value.typeName(), "CategoryRef");
    QCOMPARE(QMetaType::type("CategoryRef"), value.userType());
    // The variant holds the reference, so what comes out must be the very category that went in,
    // not an equal one.
    QCOMPARE(value.value<CategoryRef>(), omp);
}

void TestCategoryPhyla::activityFamily()
{
    const ApplicationActivityCategoryPhylum *p = ApplicationActivityCategoryPhylum::instance();
    // The shared instance has to be the same object on each call, because categories are compared
    // by address throughout these tests.
    QCOMPARE(p, ApplicationActivityCategoryPhylum::instance());
    QCOMPARE(p->categories().size(), 23);
    QCOMPARE(p->groups().size(), 5);
    for (const CategoryList &order : {p->scalingOrder(), p->glyphOrder(), p->displayTable()})
        QVERIFY(isPermutationOf(order, p->categories()));
    // Both sets reach across the groups. The OpenMP set takes in MPI and I/O done from OpenMP
    // code, the MPI set takes in its worker and monitor, so a category such as MPI_P2P_IN_OMP is
    // in both.
    QCOMPARE(p->openMPCategories().size(), 8);
    QCOMPARE(p->mpiCategories().size(), 8);
    QVERIFY(p->mpiCategories().contains(p->mpiMonitor));
    QVERIFY(!p->mpiCategories().contains(p->ompMonitor));
    QVERIFY(p->openMPCategories().contains(p->ioWriteInOmp));

    // Definition order, and the flags of a few masks.
    QCOMPARE(keysOf(p->categories()).mid(7, 3), (QStringList{"OMP", "PTHREAD_COMPUTE", "ACCELERATOR"}));
    QCOMPARE(p->categories().constFirst(), p->none);
    QVERIFY(p->none->mainThreadActivity() && !p->none->includesCallees() && !p->none->countsSleepingSamples());
    QVERIFY(p->mpiP2PMainThread->countsSleepingSamples() && p->mpiP2PMainThread->includesCallees()
            && p->mpiP2PMainThread->mainThreadActivity() && p->mpiP2PMainThread->colourFunctionNames()
            && !p->mpiP2PMainThread->helperThreadTime());
    QVERIFY(p->ompRuntimeOutOfRegion->helperThreadTime() && !p->ompRuntimeInRegion->helperThreadTime());
    QVERIFY(p->pythonInterpreter->colourFunctionNames() && !p->pythonInterpreter->includesCallees());
    QCOMPARE(p->mpiP2PInOmp->id(), QStringLiteral("point_to_point_mpi_openmp"));
    QCOMPARE(p->mpiP2POtherThread->description(),
             QStringLiteral("in point-to-point MPI calls on a <i>non-main</i> thread"));
    QCOMPARE(p->unspecifiedSleeping->id(), QStringLiteral("sleep"));

    // Members are expected in definition order, not in the scaling order, which has the collective
    // category before the point-to-point one.
    QCOMPARE(keysOf(p->mpiNormalGroup->members()),
             (QStringList{"MPI_P2P_MAIN_THREAD", "MPI_COLLECTIVE_MAIN_THREAD", "MPI_WORKER", "MPI_MONITOR"}));
    QCOMPARE(keysOf(p->ompRuntimeGroup->members()),
             (QStringList{"OMP_RUNTIME_OUT_OF_REGION", "OMP_RUNTIME_IN_REGION", "OMP_MONITOR"}));
    QCOMPARE(p->ioGroup->name(), QStringLiteral("File I/O"));
    QCOMPARE(p->ioReadInOmp->group(), p->ioGroup);
    // OMP belongs to no group although it is in openMPCategories(): the groups and the two sets
    // are separate ways of sorting the same categories.
    QVERIFY(!p->omp->group());

    // The four categories the main-thread export leaves out are displayed.
    QStringList ids;
    // The names checked next are ids, not keys: "pthreads" is the id of PTHREAD_COMPUTE and
    // "openmp_monitor" that of OMP_MONITOR.
    for (CategoryRef category : p->displayTable())
        ids << category->id();
    for (const char *id : {"pthreads", "mpi_worker", "mpi_monitor", "openmp_monitor"})
        QVERIFY(ids.contains(QLatin1String(id)));
    QCOMPARE(p->glyphOrder().constFirst(), p->mpiP2PMainThread);
    QCOMPARE(p->scalingOrder().constFirst(), p->omp);
}

// One row for each of the 23 categories. The key serves as the row name too, and an empty group
// text stands for "in no group".
void TestCategoryPhyla::activityRecords_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("group");
    const auto row = [](const char *key, const char *id, const char *name, int mask, const char *group) {
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromLatin1(id) << QString::fromLatin1(name)
                           << mask << QString::fromLatin1(group);
    };
    // The mask is the sum of the flags. NONE has 8, main-thread activity alone. The next rows have
    // 27 = 16 + 8 + 2 + 1, which is each flag but the helper thread one (4). The rows with 19 are
    // 27 - 8: the same flags without main-thread activity.
    row("NONE", "normal_compute", "Main thread compute", 8, "");
    row("MPI_P2P_MAIN_THREAD", "point_to_point_mpi", "point-to-point MPI", 27, "MPI_NORMAL");
    row("MPI_COLLECTIVE_MAIN_THREAD", "collective_mpi", "collective MPI", 27, "MPI_NORMAL");
    row("MPI_P2P_IN_OMP", "point_to_point_mpi_openmp", "point-to-point MPI from OpenMP", 19, "MPI_IN_OMP");
    row("MPI_COLLECTIVE_IN_OMP", "collective_mpi_openmp", "collective MPI from OpenMP", 19, "MPI_IN_OMP");
    row("MPI_P2P_OTHER_THREAD", "point_to_point_mpi_non_main_thread", "point-to-point MPI (not main thread)", 19,
        "MPI_ON_PTHREAD");
    row("MPI_COLLECTIVE_OTHER_THREAD", "collective_mpi_non_main_thread", "collective MPI (not main thread)", 19,
        "MPI_ON_PTHREAD");
    row("OMP", "openmp", "OpenMP", 0, "");
    row("PTHREAD_COMPUTE", "pthreads", "Pthreads", 0, "");
    row("ACCELERATOR", "accelerator", "Accelerator", 27, "");
    // 7 and 3 differ by 4, the helper thread flag: runtime time outside a region counts as helper
    // thread time, runtime time inside a region does not.
    row("OMP_RUNTIME_OUT_OF_REGION", "openmp_overhead_no_region", "OpenMP Overhead", 7, "OMP_RUNTIME");
    row("OMP_RUNTIME_IN_REGION", "openmp_overhead_in_region", "OpenMP Overhead", 3, "OMP_RUNTIME");
    row("PTHREAD_SYNC", "synchronisation", "Synchronisation", 19, "");
    row("IO_READ", "io_reads", "IO reads", 27, "IO");
    row("IO_WRITE", "io_writes", "IO writes", 27, "IO");
    row("IO_READ_IN_OMP", "io_reads_openmp", "IO reads from OpenMP", 19, "IO");
    row("IO_WRITE_IN_OMP", "io_writes_openmp", "IO writes from OpenMP", 19, "IO");
    row("MPI_WORKER", "mpi_worker", "MPI worker", 6, "MPI_NORMAL");
    row("MPI_MONITOR", "mpi_monitor", "MPI monitor", 6, "MPI_NORMAL");
    row("OMP_MONITOR", "openmp_monitor", "OpenMP monitor", 6, "OMP_RUNTIME");
    // 16 is the flag for coloured function names on its own, so this category does not take in its
    // callees.
    row("PYTHON_INTERPRETER", "python_interpreter", "Python interpreter", 16, "");
    row("UNSPECIFIED_SLEEPING", "sleep", "Sleeping", 0, "");
    row("CALLSITE_TRACING_OVERHEAD", "callsite_tracing_overhead", "Profiler callsite tracing overhead", 0, "");
}

// Each record: its texts, the flags of its mask, its group.
void TestCategoryPhyla::activityRecords()
{
    QFETCH(QString, key);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(int, mask);
    QFETCH(QString, group);
    const CategoryRef category = ApplicationActivityCategoryPhylum::instance()->findCategory(key);
    // QVERIFY leaves the function when it fails, so an unknown key never reaches the dereferences
    // below.
    QVERIFY(category);
    QCOMPARE(category->id(), id);
    QCOMPARE(category->name(), name);
    // The mask is put together again from the five public queries and compared as one number, so
    // an extra flag fails as surely as a missing one. The rows hold plain numbers, so changing the
    // value of an enumerator breaks them too.
    const int flags = (category->countsSleepingSamples() ? Category::CountsSleepingSamples : 0)
        | (category->includesCallees() ? Category::IncludesCallees : 0)
        | (category->helperThreadTime() ? Category::HelperThreadTime : 0)
        | (category->mainThreadActivity() ? Category::MainThreadActivity : 0)
        | (category->colourFunctionNames() ? Category::ColourFunctionNames : 0);
    QCOMPARE(flags, mask);
    // A category without a group gives a null QString here, while the row holds an empty one. Qt
    // treats the two as equal, so the comparison passes for rows such as NONE.
    QCOMPARE(category->group() ? category->group()->key() : QString(), group);
}

// The lists are read from the shared instances while the table is built. Each row pairs a list of
// keys with the expected keys as one text separated by spaces, which is unambiguous because no key
// contains a space.
void TestCategoryPhyla::orders_data()
{
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QString>("expected");
    const ApplicationActivityCategoryPhylum *a = ApplicationActivityCategoryPhylum::instance();
    const GpuStallReasonCategoryPhylum *g = GpuStallReasonCategoryPhylum::instance();
    // The OpenMP and MPI sets are hashed and have no fixed iteration order, so their keys are
    // sorted before they are compared. The expected texts of those two rows are alphabetical for
    // that reason and say nothing about display.
    const auto sorted = [](const QSet<CategoryRef> &set) {
        QStringList keys = keysOf(CategoryList(set.cbegin(), set.cend()));
        keys.sort();
        return keys;
    };
    // Groups are not categories, so keysOf() cannot take them and their keys are gathered by hand.
    QStringList groups;
    for (const CategoryGroup *group : a->groups())
        groups << group->key();

    // Definition order is the base for other checks: activityFamily() takes three entries from
    // position 7 on, and the group members are listed in this order.
    QTest::newRow("activity categories")
        << keysOf(a->categories())
        << "NONE MPI_P2P_MAIN_THREAD MPI_COLLECTIVE_MAIN_THREAD MPI_P2P_IN_OMP MPI_COLLECTIVE_IN_OMP "
           "MPI_P2P_OTHER_THREAD MPI_COLLECTIVE_OTHER_THREAD OMP PTHREAD_COMPUTE ACCELERATOR "
           "OMP_RUNTIME_OUT_OF_REGION OMP_RUNTIME_IN_REGION PTHREAD_SYNC IO_READ IO_WRITE IO_READ_IN_OMP "
           "IO_WRITE_IN_OMP MPI_WORKER MPI_MONITOR OMP_MONITOR PYTHON_INTERPRETER UNSPECIFIED_SLEEPING "
           "CALLSITE_TRACING_OVERHEAD";
    QTest::newRow("activity scaling order")
        << keysOf(a->scalingOrder())
        << "OMP ACCELERATOR MPI_COLLECTIVE_IN_OMP MPI_P2P_IN_OMP MPI_COLLECTIVE_MAIN_THREAD MPI_P2P_MAIN_THREAD "
           "MPI_COLLECTIVE_OTHER_THREAD MPI_P2P_OTHER_THREAD IO_READ IO_WRITE IO_READ_IN_OMP IO_WRITE_IN_OMP "
           "OMP_RUNTIME_OUT_OF_REGION OMP_RUNTIME_IN_REGION PYTHON_INTERPRETER MPI_WORKER MPI_MONITOR OMP_MONITOR "
           "PTHREAD_SYNC NONE PTHREAD_COMPUTE UNSPECIFIED_SLEEPING CALLSITE_TRACING_OVERHEAD";
    QTest::newRow("activity glyph order")
        << keysOf(a->glyphOrder())
        << "MPI_P2P_MAIN_THREAD MPI_COLLECTIVE_MAIN_THREAD MPI_P2P_OTHER_THREAD MPI_COLLECTIVE_OTHER_THREAD "
           "MPI_P2P_IN_OMP MPI_COLLECTIVE_IN_OMP NONE PYTHON_INTERPRETER IO_READ_IN_OMP IO_WRITE_IN_OMP IO_READ "
           "IO_WRITE OMP ACCELERATOR PTHREAD_COMPUTE PTHREAD_SYNC OMP_RUNTIME_OUT_OF_REGION OMP_RUNTIME_IN_REGION "
           "MPI_WORKER OMP_MONITOR MPI_MONITOR UNSPECIFIED_SLEEPING CALLSITE_TRACING_OVERHEAD";
    QTest::newRow("activity display table")
        << keysOf(a->displayTable())
        << "NONE PTHREAD_COMPUTE OMP MPI_COLLECTIVE_IN_OMP MPI_P2P_IN_OMP MPI_COLLECTIVE_OTHER_THREAD "
           "MPI_P2P_OTHER_THREAD MPI_COLLECTIVE_MAIN_THREAD MPI_P2P_MAIN_THREAD MPI_WORKER MPI_MONITOR ACCELERATOR "
           "IO_WRITE IO_READ IO_WRITE_IN_OMP IO_READ_IN_OMP PYTHON_INTERPRETER PTHREAD_SYNC "
           "OMP_RUNTIME_OUT_OF_REGION OMP_RUNTIME_IN_REGION OMP_MONITOR UNSPECIFIED_SLEEPING "
           "CALLSITE_TRACING_OVERHEAD";
    QTest::newRow("activity groups") << groups << "MPI_NORMAL MPI_IN_OMP MPI_ON_PTHREAD IO OMP_RUNTIME";
    QTest::newRow("MPI in OpenMP members") << keysOf(a->mpiInOmpGroup->members())
                                           << "MPI_P2P_IN_OMP MPI_COLLECTIVE_IN_OMP";
    QTest::newRow("pthread MPI members") << keysOf(a->mpiOnPthreadGroup->members())
                                         << "MPI_P2P_OTHER_THREAD MPI_COLLECTIVE_OTHER_THREAD";
    QTest::newRow("I/O members") << keysOf(a->ioGroup->members())
                                 << "IO_READ IO_WRITE IO_READ_IN_OMP IO_WRITE_IN_OMP";
    QTest::newRow("OpenMP categories")
        << sorted(a->openMPCategories())
        << "IO_READ_IN_OMP IO_WRITE_IN_OMP MPI_COLLECTIVE_IN_OMP MPI_P2P_IN_OMP OMP OMP_MONITOR "
           "OMP_RUNTIME_IN_REGION OMP_RUNTIME_OUT_OF_REGION";
    QTest::newRow("MPI categories")
        << sorted(a->mpiCategories())
        << "MPI_COLLECTIVE_IN_OMP MPI_COLLECTIVE_MAIN_THREAD MPI_COLLECTIVE_OTHER_THREAD MPI_MONITOR "
           "MPI_P2P_IN_OMP MPI_P2P_MAIN_THREAD MPI_P2P_OTHER_THREAD MPI_WORKER";
    // The place in the list is the reason code plus one: UNKNOWN_REASON for -1 is at place 0,
    // INVALID for 0 at place 1 and DROPPED_SAMPLE for 13 at place 14. Moving an entry would shift
    // the codes that stallReasons() checks.
    QTest::newRow("stall reasons by code from -1")
        << keysOf(g->categories())
        << "UNKNOWN_REASON INVALID NONE INST_FETCH EXEC_DEPENDENCY MEMORY_DEPENDENCY TEXTURE SYNC "
           "CONSTANT_MEMORY_DEPENDENCY PIPE_BUSY MEMORY_THROTTLE NOT_SELECTED OTHER SLEEPING DROPPED_SAMPLE";
    // The expected text is built from the family itself, so this row states only that the scaling
    // order equals the definition order; the row above pins down what that order is.
    QTest::newRow("stall scaling order") << keysOf(g->scalingOrder()) << keysOf(g->categories()).join(' ');
    QTest::newRow("stall glyph order")
        << keysOf(g->glyphOrder())
        << "TEXTURE MEMORY_DEPENDENCY CONSTANT_MEMORY_DEPENDENCY MEMORY_THROTTLE EXEC_DEPENDENCY INST_FETCH NONE "
           "UNKNOWN_REASON OTHER INVALID DROPPED_SAMPLE SLEEPING PIPE_BUSY SYNC NOT_SELECTED";
    // 14 of the 15 reasons: INVALID is left out of the display table, although the glyph order
    // still has it.
    QTest::newRow("stall display table")
        << keysOf(g->displayTable())
        << "NONE NOT_SELECTED SYNC PIPE_BUSY SLEEPING INST_FETCH EXEC_DEPENDENCY MEMORY_THROTTLE "
           "CONSTANT_MEMORY_DEPENDENCY MEMORY_DEPENDENCY TEXTURE DROPPED_SAMPLE OTHER UNKNOWN_REASON";
    // 15 - 4 = 11 reasons, in definition order. UNKNOWN_REASON, INVALID, NONE and DROPPED_SAMPLE
    // do not count as stalled.
    QTest::newRow("stalled reasons")
        << keysOf(g->stallCategories())
        << "INST_FETCH EXEC_DEPENDENCY MEMORY_DEPENDENCY TEXTURE SYNC CONSTANT_MEMORY_DEPENDENCY PIPE_BUSY "
           "MEMORY_THROTTLE NOT_SELECTED OTHER SLEEPING";
}

// The whole list is compared as one text, so a missing, an extra and a misplaced key each fail,
// and the message shows both sequences in full.
void TestCategoryPhyla::orders()
{
    QFETCH(QStringList, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual.join(QLatin1Char(' ')), expected);
}

// A row describes one stack frame: its function and library, then the function and the category
// key of its caller, then the key of the category the frame should get. An empty caller key means
// that there is no caller category.
void TestCategoryPhyla::categorise_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("callerFunction");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const char *function, const char *library, const char *callerFunction,
                        const char *caller, const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(function) << QString::fromLatin1(library)
                            << QString::fromLatin1(callerFunction) << QString::fromLatin1(caller)
                            << QString::fromLatin1(expected);
    };
    row("outermost compute", "main", "", "", "", "NONE");
    // The same kind of call gets a category that depends on the caller: below NONE it is
    // main-thread MPI, below OMP it is MPI from OpenMP, and below PTHREAD_COMPUTE it is MPI on
    // another thread.
    row("point-to-point on main", "MPI_Send", "", "main", "NONE", "MPI_P2P_MAIN_THREAD");
    row("collective on main", "MPI_Allreduce", "", "main", "NONE", "MPI_COLLECTIVE_MAIN_THREAD");
    // Names match without regard to case and with one trailing underscore, the usual form of
    // Fortran symbols. With two underscores, as in "MPI_Barrier__" further down, the name is no
    // longer known as collective and falls back to point-to-point.
    row("collective lower case, underscore", "mpi_allreduce_", "", "main", "NONE", "MPI_COLLECTIVE_MAIN_THREAD");
    row("collective from OpenMP", "PMPI_Barrier", "", "f._omp_fn.0", "OMP", "MPI_COLLECTIVE_IN_OMP");
    row("point-to-point from OpenMP", "MPI_Recv", "", "f._omp_fn.0", "OMP", "MPI_P2P_IN_OMP");
    row("point-to-point on a pthread", "MPI_Recv", "", "worker", "PTHREAD_COMPUTE", "MPI_P2P_OTHER_THREAD");
    row("collective on a pthread", "MPI_Bcast", "", "worker", "PTHREAD_COMPUTE", "MPI_COLLECTIVE_OTHER_THREAD");
    row("MPI from I/O is main-thread MPI", "MPI_Send", "", "read", "IO_READ", "MPI_P2P_MAIN_THREAD");
    // The file calls start with "MPI_" as well, so they have to be picked out before the general
    // MPI rule; otherwise this one would count as point-to-point MPI.
    row("MPI file read is I/O", "MPI_File_read", "", "main", "NONE", "IO_READ");
    row("MPI file write is I/O", "MPI_File_write_all", "", "main", "NONE", "IO_WRITE");
    // Once inside MPI, reads, locks and OpenMP runtime calls are part of the MPI time. The rows
    // that break out of it are an OpenMP region body and an accelerator call.
    row("I/O inside MPI stays MPI", "read", "", "MPI_Send", "MPI_P2P_MAIN_THREAD", "MPI_P2P_MAIN_THREAD");
    row("sync inside MPI stays MPI", "pthread_mutex_lock", "", "MPI_Send", "MPI_P2P_MAIN_THREAD",
        "MPI_P2P_MAIN_THREAD");
    row("runtime inside MPI stays MPI", "GOMP_barrier", "", "MPI_Send", "MPI_P2P_MAIN_THREAD",
        "MPI_P2P_MAIN_THREAD");
    // "._omp_fn." marks the function GCC makes from the body of a parallel region. It is user code
    // again, so it gets OMP even below an MPI call.
    row("region body breaks out of MPI", "g._omp_fn.1", "", "MPI_Send", "MPI_P2P_MAIN_THREAD", "OMP");
    row("worker thread passes on", "MPI_Send", "", "thread", "MPI_WORKER", "MPI_WORKER");
    row("OpenMP monitor passes on", "compute", "", "monitor", "OMP_MONITOR", "OMP_MONITOR");
    row("synchronisation", "pthread_mutex_lock", "", "main", "NONE", "PTHREAD_SYNC");
    // The caller decides between the two runtime categories: the call counts as inside a region
    // below OMP and as outside below NONE.
    row("runtime in a region", "GOMP_barrier", "", "f._omp_fn.0", "OMP", "OMP_RUNTIME_IN_REGION");
    row("runtime out of a region", "GOMP_parallel", "", "main", "NONE", "OMP_RUNTIME_OUT_OF_REGION");
    row("runtime passes on", "compute", "", "GOMP_parallel", "OMP_RUNTIME_OUT_OF_REGION",
        "OMP_RUNTIME_OUT_OF_REGION");
    // Here the runtime library is known only from the text of the function name; the library
    // column is empty. Such a frame counts as outside a region even below OMP, where the named
    // GOMP_barrier above counts as inside.
    row("unknown runtime library frame", "<unknown> (libgomp.so.1)", "", "f._omp_fn.0", "OMP",
        "OMP_RUNTIME_OUT_OF_REGION");
    row("read", "read", "", "main", "NONE", "IO_READ");
    // close() is counted as writing, not as reading.
    row("close is a write", "close", "", "main", "NONE", "IO_WRITE");
    row("read from OpenMP", "read", "", "f._omp_fn.0", "OMP", "IO_READ_IN_OMP");
    row("write from OpenMP", "write", "", "f._omp_fn.0", "OMP", "IO_WRITE_IN_OMP");
    row("region body", "main._omp_fn.0", "", "GOMP_parallel", "NONE", "OMP");
    row("OpenMP code passes on", "compute", "", "f._omp_fn.0", "OMP", "OMP");
    // An accelerator frame is recognised by the function name or, as in the next row, by the
    // library alone, whatever the function is called.
    row("accelerator call", "cudaMemcpy", "", "main", "NONE", "ACCELERATOR");
    row("accelerator library", "anything", "libcudart.so.12", "main", "NONE", "ACCELERATOR");
    // The accelerator category is passed on even to an MPI call; of the callees tried here, only
    // an OpenMP region body gets out of it.
    row("accelerator passes on", "MPI_Send", "", "cudaMemcpy", "ACCELERATOR", "ACCELERATOR");
    // I/O, synchronisation, sleeping and tracing pass their category on to a callee that no other
    // rule claims. Python does not: plain code below the interpreter is compute time again, hence
    // NONE in the Python row.
    row("I/O passes to unclaimed callees", "compute", "", "read", "IO_READ", "IO_READ");
    row("sync passes to unclaimed callees", "compute", "", "pthread_mutex_lock", "PTHREAD_SYNC", "PTHREAD_SYNC");
    row("below Python is compute", "compute", "", "PyEval", "PYTHON_INTERPRETER", "NONE");
    row("below sleeping stays", "compute", "", "sleep", "UNSPECIFIED_SLEEPING", "UNSPECIFIED_SLEEPING");
    row("below tracing stays", "compute", "", "trace", "CALLSITE_TRACING_OVERHEAD", "CALLSITE_TRACING_OVERHEAD");
    row("pthread compute passes on", "compute", "", "worker", "PTHREAD_COMPUTE", "PTHREAD_COMPUTE");
    // Only the reading and writing file calls are I/O. This one is kept out of MPI too, so it ends
    // up like ordinary code with the category of its caller.
    row("MPI file handler call is no I/O and no MPI", "MPI_File_set_errhandler", "", "main", "NONE", "NONE");
    row("MPI file call in lower case is I/O", "mpi_file_write_", "", "main", "NONE", "IO_WRITE");
    row("collective, mixed case, one underscore", "pmpi_ALLREDUCE_", "", "main", "NONE",
        "MPI_COLLECTIVE_MAIN_THREAD");
    row("two underscores are no collective", "MPI_Barrier__", "", "main", "NONE", "MPI_P2P_MAIN_THREAD");
    row("accelerator breaks out of MPI", "cudaMemcpy", "", "MPI_Send", "MPI_P2P_MAIN_THREAD", "ACCELERATOR");
    row("region body breaks out of the accelerator", "f._omp_fn.2", "", "cudaMemcpy", "ACCELERATOR", "OMP");
    row("MPI below I/O is main-thread MPI", "MPI_Recv", "", "fread", "IO_WRITE", "MPI_P2P_MAIN_THREAD");
    // The caller category MPI_WORKER is kept for MPI calls as well, so the work of a progress
    // thread does not appear as main-thread MPI.
    row("MPI on the MPI worker stays worker", "MPI_Recv", "", "progress", "MPI_WORKER", "MPI_WORKER");
    row("sync from OpenMP", "pthread_mutex_lock", "", "f._omp_fn.0", "OMP", "PTHREAD_SYNC");
    row("MPI below Python is main-thread MPI", "MPI_Send", "", "PyEval", "PYTHON_INTERPRETER",
        "MPI_P2P_MAIN_THREAD");
    // Sleeping keeps only callees that nothing else claims: "compute" stays asleep in an earlier
    // row, while a write is I/O.
    row("I/O below sleeping", "write", "", "sleep", "UNSPECIFIED_SLEEPING", "IO_WRITE");
}

void TestCategoryPhyla::categorise()
{
    QFETCH(QString, function);
    QFETCH(QString, library);
    QFETCH(QString, callerFunction);
    QFETCH(QString, caller);
    QFETCH(QString, expected);
    const ApplicationActivityCategoryPhylum *p = ApplicationActivityCategoryPhylum::instance();
    // The tests fill in only the function of the caller; the rest of the position keeps its
    // defaults.
    Position callerPosition;
    callerPosition.function = callerFunction;
    const CategoryRef callerCategory = caller.isEmpty() ? nullptr : p->findCategory(caller);
    // Guards the table itself. A mistyped caller key would give a null category, and the row would
    // quietly test a frame without a caller category.
    QVERIFY(caller.isEmpty() || callerCategory);
    // Comparing key texts keeps the message readable, and a null result appears as "nullptr"
    // instead of being dereferenced.
    QCOMPARE(categoryKeyText(p->categorise(function, library, callerPosition, callerCategory)), expected);
}

// The special root frame of a thread decides the category its frames start from. An OpenMP thread
// starts in the runtime outside a region rather than in OMP.
void TestCategoryPhyla::threadStartCategories()
{
    const ApplicationActivityCategoryPhylum *p = ApplicationActivityCategoryPhylum::instance();
    QCOMPARE(p->threadStartCategory(OrqSpecialMain), p->none);
    QCOMPARE(p->threadStartCategory(OrqSpecialThread), p->pthreadCompute);
    QCOMPARE(p->threadStartCategory(OrqSpecialMpiThread), p->mpiWorker);
    QCOMPARE(p->threadStartCategory(OrqSpecialOmpThread), p->ompRuntimeOutOfRegion);
    QCOMPARE(p->threadStartCategory(OrqSpecialMpiMonitor), p->mpiMonitor);
    QCOMPARE(p->threadStartCategory(OrqSpecialOmpMonitor), p->ompMonitor);
    // This marker has no starting category. The null is written as a CategoryRef because QCOMPARE
    // needs the same type on both sides.
    QCOMPARE(p->threadStartCategory(OrqSpecialOmp), CategoryRef(nullptr));
}

void TestCategoryPhyla::extraFunctionPatterns()
{
    // For each category the KYR_ variable is looked at before the ORQ_ one, and the first that is
    // set is used: NONE gets "my_.*" and never sees "ignored", while IO_READ has no KYR_ value and
    // gets "loader". The MORVANE_ name is reached here with the other two unset.
    const ScopedEnvironment environment{
        {"KYR_EXTRA_NONE_FUNCTIONS", "my_.*"},
        {"ORQ_EXTRA_NONE_FUNCTIONS", "ignored"},
        {"KYR_EXTRA_MPI_P2P_MAIN_THREAD_FUNCTIONS", "my_send|exact"},
        {"KYR_EXTRA_IO_READ_FUNCTIONS", nullptr},
        {"ORQ_EXTRA_IO_READ_FUNCTIONS", "loader"},
        {"KYR_EXTRA_IO_WRITE_FUNCTIONS", ""}, // set empty: ORQ_ is not read
        {"ORQ_EXTRA_IO_WRITE_FUNCTIONS", "saver"},
        {"KYR_EXTRA_PTHREAD_SYNC_FUNCTIONS", nullptr},
        {"ORQ_EXTRA_PTHREAD_SYNC_FUNCTIONS", nullptr},
        {"MORVANE_EXTRA_PTHREAD_SYNC_FUNCTIONS", "(unclosed"},
    };
    // A family of its own instead of instance(): the variables are read in the constructor, and
    // the shared one may have been built long before. For the same reason it has to be declared
    // after the environment.
    const ApplicationActivityCategoryPhylum phylum;
    const auto extra = [&phylum](const char *name) {
        return categoryKeyText(phylum.extraFunctionCategory(QString::fromLatin1(name)));
    };
    // "my_send" fits the patterns of both NONE and MPI_P2P_MAIN_THREAD.
    QCOMPARE(extra("my_send"), QStringLiteral("NONE")); // NONE wins over the others
    QCOMPARE(extra("exact"), QStringLiteral("MPI_P2P_MAIN_THREAD"));
    QCOMPARE(extra("exactly"), QStringLiteral("nullptr")); // whole names only
    QCOMPARE(extra("xmy_send"), QStringLiteral("nullptr"));
    QCOMPARE(extra("loader"), QStringLiteral("IO_READ"));
    // The KYR_ variable for IO_WRITE is set to an empty text, which hides the ORQ_ value and
    // leaves the category without a pattern.
    QCOMPARE(extra("saver"), QStringLiteral("nullptr"));
    QCOMPARE(extra("ignored"), QStringLiteral("nullptr"));
    // A pattern that is no valid expression matches nothing, not even its own text.
    QCOMPARE(extra("(unclosed"), QStringLiteral("nullptr"));

    // The patterns come before every other rule, MPI inheritance included.
    const Position caller;
    // Without the pattern, "my_helper" would inherit the MPI category of its caller.
    QCOMPARE(phylum.categorise("my_helper", QString(), caller, phylum.mpiP2PMainThread), phylum.none);
    // A pattern names its category outright, and the caller does not adjust it: below OMP this is
    // still the main-thread category, where a real MPI call would become MPI from OpenMP.
    QCOMPARE(phylum.categorise("exact", QString(), caller, phylum.omp), phylum.mpiP2PMainThread);
    QCOMPARE(phylum.categorise("loader", QString(), caller, phylum.omp), phylum.ioRead);

    // The switches are read when the family is built, never again.
    const ScopedEnvironment later{{"KYR_EXTRA_NONE_FUNCTIONS", "later"}};
    // The variable now says "later", but the family still works with "my_.*", so "later" matches
    // nothing and "my_other" is still NONE.
    QCOMPARE(extra("later"), QStringLiteral("nullptr"));
    QCOMPARE(extra("my_other"), QStringLiteral("NONE"));
    QCOMPARE(phylum.extraFunctionPattern(phylum.none), QStringLiteral("my_.*"));
}

namespace {

// The warnings given while the object lives.
class WarningCatcher
{
public:
    // The handler belongs to the whole process, so the one it replaces is kept and put back by the
    // destructor. Objects of this class therefore have to end in the reverse order of their
    // creation.
    WarningCatcher() { previous = qInstallMessageHandler(&WarningCatcher::handle); }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
    // Static because a Qt message handler is a plain function without access to an object. The
    // list outlives the catcher, so a test has to clear it before it starts.
    static QStringList warnings;

private:
    // Messages of other types are dropped and nothing is handed on to the previous handler, so
    // they do not appear in the output while a catcher lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            warnings << message;
    }
    QtMessageHandler previous = nullptr;
};

QStringList WarningCatcher::warnings;

} // namespace

// Two patterns that cannot be compiled and one good one. The bad ones must be reported, must not
// disturb the good one and must not be reported again at each match.
void TestCategoryPhyla::invalidExtraPatternIsReportedOnce()
{
    const ScopedEnvironment environment{
        {"KYR_EXTRA_NONE_FUNCTIONS", nullptr},
        {"ORQ_EXTRA_NONE_FUNCTIONS", "good_.*"},
        {"KYR_EXTRA_IO_WRITE_FUNCTIONS", "sav(er"},
        {"KYR_EXTRA_PTHREAD_SYNC_FUNCTIONS", nullptr},
        {"ORQ_EXTRA_PTHREAD_SYNC_FUNCTIONS", nullptr},
        {"MORVANE_EXTRA_PTHREAD_SYNC_FUNCTIONS", "[unclosed"},
    };
    WarningCatcher::warnings.clear();
    QStringList warnings;
    {
        // The catcher is created before the family so that warnings given during construction are
        // caught. The block ends it before the final checks, so their own output goes through the
        // normal handler again, and a check that fails inside the block restores the handler too.
        const WarningCatcher catcher;
        const ApplicationActivityCategoryPhylum phylum;
        const Position caller;
        // Three rounds, so that a warning given at each match would push the count above two.
        for (int i = 0; i < 3; ++i) {
            // No valid pattern and no built-in rule claims this name, and there is no caller
            // category, so it ends as plain compute.
            QCOMPARE(phylum.categorise("sav(er", QString(), caller, nullptr), phylum.none);
            QCOMPARE(phylum.categorise("saver", QString(), caller, nullptr), phylum.none);
            QCOMPARE(phylum.categorise("[unclosed", QString(), caller, nullptr), phylum.none);
            // The MPI caller makes this line meaningful: without a working pattern the name would
            // inherit the MPI category, whereas with a null caller it would be NONE in either
            // case.
            QCOMPARE(phylum.categorise("good_one", QString(), caller, phylum.mpiP2PMainThread), phylum.none);
        }
        // The text of a bad pattern can still be read back as it was given, although it never
        // matches.
        QCOMPARE(phylum.extraFunctionPattern(phylum.ioWrite), QStringLiteral("sav(er"));
        warnings = WarningCatcher::warnings;
    }
    // One warning a bad switch, naming the variable that was read, and none
    // for the good one; matching gives none.
    QCOMPARE(warnings.size(), 2);
    // IO_WRITE is reported first although PTHREAD_SYNC comes earlier in the definition order. Only
    // the start of the message is fixed, so the reason that follows may be worded freely.
    QVERIFY2(warnings.at(0).startsWith("KYR_EXTRA_IO_WRITE_FUNCTIONS: \"sav(er\""), qPrintable(warnings.at(0)));
    QVERIFY2(warnings.at(1).startsWith("MORVANE_EXTRA_PTHREAD_SYNC_FUNCTIONS: \"[unclosed\""),
             qPrintable(warnings.at(1)));
}

void TestCategoryPhyla::extraPatternsOnSeveralThreads()
{
    // The two I/O patterns overlap on purpose. "load_4" fits both and must go to IO_READ, while
    // "load_5" fits only the write pattern, so the answer depends on the order in which the
    // patterns are tried.
    const ScopedEnvironment environment{
        {"KYR_EXTRA_NONE_FUNCTIONS", "keep_[0-9]+"},
        {"KYR_EXTRA_IO_READ_FUNCTIONS", "load_[0-9]*[02468]"},
        {"KYR_EXTRA_IO_WRITE_FUNCTIONS", "load_.*|store_.*"},
    };
    const ApplicationActivityCategoryPhylum phylum;
    QStringList names;
    // 500 numbers with four prefixes give 2000 names; the "other_" names match no pattern and
    // check the null answer.
    for (int i = 0; i < 500; ++i)
        names << QStringLiteral("keep_%1").arg(i) << QStringLiteral("load_%1").arg(i) << QStringLiteral("store_%1").arg(i)
              << QStringLiteral("other_%1").arg(i);
    // Works out the answer without regular expressions, so it is independent of the code under
    // test. The return type is spelled out because the category pointers and the bare nullptr
    // would otherwise give conflicting types.
    const auto expected = [&phylum](const QString &name) -> CategoryRef {
        if (name.startsWith("keep_"))
            return phylum.none;
        // A decimal number is even when its last digit is: "load_10" ends in 0 and is a read,
        // "load_13" ends in 3 and is a write.
        if (name.startsWith("load_"))
            return name.at(name.size() - 1).digitValue() % 2 == 0 ? phylum.ioRead : phylum.ioWrite;
        if (name.startsWith("store_"))
            return phylum.ioWrite;
        return nullptr;
    };
    // Each thread matches with its own state, every name several times.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before those locals end. Errors
        // are counted instead of checked with QCOMPARE, whose early return would leave only the
        // lambda.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < names.size(); ++i) {
                    // The threads start at 0, 97, 194 and 291, so they tend to ask for different
                    // names at the same time. The remainder wraps round at the end of the list, so
                    // each round still covers all 2000 names once.
                    const QString &name = names.at((i + t * 97) % names.size());
                    if (phylum.extraFunctionCategory(name) != expected(name))
                        ++wrong;
                }
            }
        });
    }
    // Joining comes before the counter is read and before the captured locals go out of scope.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
    // The first thread's answers belong to this phylum: another one built
    // later with other patterns gives its own.
    const ScopedEnvironment none{{"KYR_EXTRA_NONE_FUNCTIONS", "other_1"}};
    const ApplicationActivityCategoryPhylum later;
    // "keep_1" has already been answered by the first family. An answer remembered without regard
    // to the family that gave it would come back here as NONE.
    QCOMPARE(later.extraFunctionCategory("keep_1"), CategoryRef(nullptr));
    QCOMPARE(later.extraFunctionCategory("other_1"), later.none);
    // Going back to the first family after asking the second one shows that the second has not
    // replaced its patterns either.
    QCOMPARE(phylum.extraFunctionCategory("keep_1"), phylum.none);
}

void TestCategoryPhyla::stallReasons()
{
    const GpuStallReasonCategoryPhylum *p = GpuStallReasonCategoryPhylum::instance();
    QCOMPARE(p, GpuStallReasonCategoryPhylum::instance());
    // Codes outside 0 to 13 give the unknown reason instead of null: 14 is the first one past the
    // end, and -1 is the code of the unknown reason itself.
    for (int code : {14, 100, -5, -1})
        QCOMPARE(p->categoryForReason(code), p->unknownReason);
    QCOMPARE(p->categoryForReason(0), p->invalid);
    QCOMPARE(p->categoryForReason(13), p->droppedSample);
    QCOMPARE(p->reasonForCategory(p->unknownReason), -1);
    QCOMPARE(p->reasonForCategory(p->none), 1);
    // Both families have a category with the key NONE, and this family's own has code 1. The
    // foreign one must give -1, so the lookup cannot go by key. Null gives -1 as well, which means
    // that -1 does not tell an unknown reason from a category that does not belong here.
    QCOMPARE(p->reasonForCategory(ApplicationActivityCategoryPhylum::instance()->none), -1);
    QCOMPARE(p->reasonForCategory(nullptr), -1);
    // Going from code to category and back must return the same code, which also proves that no
    // two codes share a category.
    for (int code = 0; code <= 13; ++code)
        QCOMPARE(p->reasonForCategory(p->categoryForReason(code)), code);

    // 14 codes from 0 to 13 and the unknown reason.
    QCOMPARE(p->categories().size(), 15);
    QVERIFY(isPermutationOf(p->glyphOrder(), p->categories()));
    QCOMPARE(p->glyphOrder().constFirst(), p->texture);
    QCOMPARE(p->glyphOrder().constLast(), p->notSelected);
    QCOMPARE(p->displayTable().size(), 14);
    QVERIFY(!p->displayTable().contains(p->invalid));
    QCOMPARE(p->stallCategories().size(), 11);
    for (CategoryRef notStalled : {p->unknownReason, p->invalid, p->none, p->droppedSample})
        QVERIFY(!p->stallCategories().contains(notStalled));
    QCOMPARE(p->constantMemoryDependency->name(), QStringLiteral("__constant__ memory"));
    QCOMPARE(p->none->id(), QStringLiteral("selected"));
}

void TestCategoryPhyla::memoryTransfer()
{
    const GpuMemoryTransferCategoryPhylum *p = GpuMemoryTransferCategoryPhylum::instance();
    QCOMPARE(p, GpuMemoryTransferCategoryPhylum::instance());
    // With a single category, the definition order and the three others are the same list of one.
    const CategoryList one{p->memoryTransfer};
    QCOMPARE(p->categories(), one);
    QCOMPARE(p->scalingOrder(), one);
    QCOMPARE(p->glyphOrder(), one);
    QCOMPARE(p->displayTable(), one);
    QCOMPARE(p->findCategory("MEMORY_TRANSFER"), p->memoryTransfer);
    QVERIFY(!p->findCategory("NONE"));
    QCOMPARE(p->memoryTransfer->id(), QStringLiteral("memory_transfer"));
}

void TestCategoryPhyla::footprints()
{
    // A table without footprints is allowed: the family is empty and lookups return null.
    const FootprintCategoryPhylum empty{FootprintHashTable()};
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.regionLabels().isEmpty());
    QVERIFY(!empty.categoryForFootprint(1));

    FootprintHashTable table;
    // The table covers the cases checked below: two labels, no label at all, and a label ("x")
    // that occurs both alone and in second place.
    table.insert(255, {"a", "b"});
    table.insert(7, {});
    table.insert(8, {"y", "x"});
    table.insert(9, {"x"});
    const FootprintCategoryPhylum phylum(table);
    QCOMPARE(phylum.categories().size(), 4);
    const CategoryRef ab = phylum.categoryForFootprint(255);
    QVERIFY(ab);
    // The key is the hash in lower-case hexadecimal without a prefix: 255 becomes "ff", and 16
    // further down becomes "10".
    QCOMPARE(ab->key(), QStringLiteral("ff"));
    QCOMPARE(ab->id(), QStringLiteral("a,b"));
    QCOMPARE(ab->name(), QStringLiteral("a,b"));
    QCOMPARE(ab->toolTip(), QStringLiteral("a,b (hex hash ff)"));
    QCOMPARE(ab->description(), QStringLiteral("The sequence of region labels: <tt>a,b</tt>"));
    QCOMPARE(phylum.labelsOf(ab), (QStringList{"a", "b"}));
    QCOMPARE(phylum.footprintOf(ab), quint64(255));
    // A footprint without labels still gets a category, only with empty texts. That differs from a
    // hash the table does not contain, which gives null.
    QCOMPARE(phylum.categoryForFootprint(7)->id(), QString());
    QVERIFY(!phylum.categoryForFootprint(1000));
    FootprintHashTable marked;
    marked.insert(16, {"x<y", "operator<"});
    const FootprintCategoryPhylum markedPhylum(marked);
    const CategoryRef markedFootprint = markedPhylum.categoryForFootprint(16);
    QCOMPARE(markedFootprint->name(), QStringLiteral("x<y,operator<"));
    // The name stays plain text, while the tool tip and description are rich text, so the labels
    // are escaped there. Otherwise "<y" could be taken for the start of a tag.
    QCOMPARE(markedFootprint->toolTip(), QStringLiteral("x&lt;y,operator&lt; (hex hash 10)"));
    QCOMPARE(markedFootprint->description(),
             QStringLiteral("The sequence of region labels: <tt>x&lt;y,operator&lt;</tt>"));
    // The empty family returns null for 255, so this is the null case of labelsOf().
    QVERIFY(phylum.labelsOf(empty.categoryForFootprint(255)).isEmpty());
    // A category of another family gives 0 rather than an error.
    QCOMPARE(phylum.footprintOf(ApplicationActivityCategoryPhylum::instance()->omp), quint64(0));
    // Labels of short footprints first: x (alone) before y; a and b (two
    // labels, like y,x) follow in an order left open.
    const QStringList labels = phylum.regionLabels();
    // The table holds five labels in all, and "x" occurs twice but is listed once, which leaves
    // four.
    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels.constFirst(), QStringLiteral("x"));
    QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()), (QSet<QString>{"a", "b", "x", "y"}));
}

void TestCategoryPhyla::regions()
{
    // With empty formats the name and the tool tip fall back to the label itself, while the
    // description stays empty.
    const RegionsCategoryPhylum plain({"my region #2", "B"}, QString(), QString(), QString());
    const CategoryRef mine = plain.categoryForLabel("my region #2");
    QVERIFY(mine);
    QCOMPARE(mine->key(), QStringLiteral("my region #2"));
    // The id is the label made into a plain word: spaces become underscores and "#" is dropped. In
    // the same way "a<b>&" below becomes "ab".
    QCOMPARE(mine->id(), QStringLiteral("my_region_2"));
    QCOMPARE(mine->name(), QStringLiteral("my region #2"));
    QCOMPARE(mine->toolTip(), QStringLiteral("my region #2"));
    QVERIFY(mine->description().isEmpty());
    QVERIFY(mine->countsSleepingSamples() && !mine->includesCallees() && !mine->helperThreadTime());
    QVERIFY(!plain.categoryForLabel("C"));
    // A label is plain text in the key and name, escaped in the rich texts.
    const RegionsCategoryPhylum marked({"a<b>&"}, QString(), QString(), "in <i>%1</i>");
    const CategoryRef markedRegion = marked.categoryForLabel("a<b>&");
    QCOMPARE(markedRegion->name(), QStringLiteral("a<b>&"));
    QCOMPARE(markedRegion->toolTip(), QStringLiteral("a&lt;b&gt;&amp;"));
    // Only the label is escaped; the markup of the format itself stays as it is.
    QCOMPARE(markedRegion->description(), QStringLiteral("in <i>a&lt;b&gt;&amp;</i>"));
    QCOMPARE(markedRegion->id(), QStringLiteral("ab"));
    // Until a colour is set, the family returns an invalid one, and callers have to be ready for
    // that.
    QVERIFY(!plain.colour(mine).isValid());
    QVERIFY(!plain.glyphInfo()->backgroundColour().isValid());

    RegionsCategoryPhylum formatted({"A", "B", "C"}, "Region %1", "Tip %1", "in region %1");
    const CategoryRef a = formatted.categoryForLabel("A");
    const CategoryRef b = formatted.categoryForLabel("B");
    const CategoryRef c = formatted.categoryForLabel("C");
    QCOMPARE(a->name(), QStringLiteral("Region A"));
    QCOMPARE(b->toolTip(), QStringLiteral("Tip B"));
    QCOMPARE(c->description(), QStringLiteral("in region C"));
    QCOMPARE(formatted.glyphInfo()->glyphOrder(), formatted.glyphOrder());

    // The given order becomes the definition, scaling and display order at once, and the glyph
    // order is its reverse.
    formatted.setRegionOrder({a, b, c});
    QCOMPARE(formatted.categories(), (CategoryList{a, b, c}));
    QCOMPARE(formatted.scalingOrder(), (CategoryList{a, b, c}));
    QCOMPARE(formatted.displayTable(), (CategoryList{a, b, c}));
    QCOMPARE(formatted.glyphOrder(), (CategoryList{c, b, a}));
    // The glyph information follows the new order without being fetched or built again.
    QCOMPARE(formatted.glyphInfo()->glyphOrder(), (CategoryList{c, b, a}));

    // The colour is set for B alone. The two fixed colours are the glyph background and then the
    // secondary colour.
    formatted.setColour(b, Qt::cyan);
    formatted.setFixedColours(Qt::gray, Qt::white);
    QCOMPARE(formatted.colour(b), QColor(Qt::cyan));
    QCOMPARE(formatted.glyphInfo()->colourName(b), QStringLiteral("#00ffff"));
    // Setting a colour does not supply a rescaled one, which stays invalid.
    QVERIFY(!formatted.glyphInfo()->rescaledColour(b).isValid());
    QCOMPARE(formatted.glyphInfo()->backgroundColour(), QColor(Qt::gray));
    QCOMPARE(formatted.glyphInfo()->secondaryColour(), QColor(Qt::white));
}

void TestCategoryPhyla::glyphCategoryInfos()
{
    const ApplicationActivityCategoryPhylum *activity = ApplicationActivityCategoryPhylum::instance();
    const GpuStallReasonCategoryPhylum *stalls = GpuStallReasonCategoryPhylum::instance();
    const CpuTimeGlyphDataCategoryInfo *cpu = CpuTimeGlyphDataCategoryInfo::instance();
    const GpuTimeGlyphDataCategoryInfo *gpu = GpuTimeGlyphDataCategoryInfo::instance();
    const GpuMemoryTransferTimeGlyphDataCategoryInfo *transfer = GpuMemoryTransferTimeGlyphDataCategoryInfo::instance();
    QCOMPARE(cpu, CpuTimeGlyphDataCategoryInfo::instance());

    // No category.
    QCOMPARE(cpu->colour(nullptr), QColor(Qt::black));
    // The colour for "no category" depends on the kind of glyph: black for CPU time, red for GPU
    // time and light grey for memory transfers.
    QCOMPARE(gpu->colour(nullptr), QColor(Qt::red));
    QCOMPARE(transfer->colour(nullptr), QColor(Qt::lightGray));
    // A category of another family.
    QVERIFY(!cpu->colour(stalls->none).isValid());
    // A category of another family gives an invalid colour, not the one used for null, so the two
    // cases stay distinct.
    QVERIFY(!cpu->rescaledColour(stalls->none).isValid());

    QCOMPARE(cpu->colour(activity->none), QColor(80, 220, 80));
    QCOMPARE(cpu->rescaledColour(activity->none), QColor(238, 0, 0));
    // The name is "#rrggbb" in lower-case hexadecimal: red and green 80 are 50, and blue 220 is
    // dc.
    QCOMPARE(cpu->colourName(activity->mpiP2PMainThread), QStringLiteral("#5050dc"));
    QCOMPARE(cpu->displayColour(activity->pythonInterpreter), QColor(255, 20, 147));
    QCOMPARE(cpu->backgroundColour(), QColor(240, 240, 240));
    QCOMPARE(cpu->secondaryColour(), QColor(200, 200, 200));
    QCOMPARE(cpu->textStyle(activity->none), 49);
    QCOMPARE(cpu->textStyle(nullptr), 38);
    // Unlike colour(), defaultColour() has an answer even for a foreign category: black, or red
    // when the rescaled colour is asked for.
    QCOMPARE(cpu->defaultColour(stalls->none, false), QColor(Qt::black));
    QCOMPARE(cpu->defaultColour(stalls->none, true), QColor(Qt::red));
    QCOMPARE(cpu->baseColourName(), QStringLiteral("#000000"));
    QCOMPARE(gpu->colour(stalls->instFetch), QColor::fromHsl(0, 208, 75));
    QCOMPARE(gpu->colour(stalls->other), QColor(Qt::lightGray));
    QCOMPARE(gpu->rescaledColour(stalls->instFetch), QColor(Qt::red));
    QCOMPARE(gpu->backgroundColour(), QColor(Qt::lightGray));
    QCOMPARE(gpu->secondaryColour(), QColor(Qt::white));
    QCOMPARE(transfer->colour(GpuMemoryTransferCategoryPhylum::instance()->memoryTransfer),
             QColor::fromHsl(0, 208, 150));

    // Each kind takes its order from its own family, so glyphs and phylum cannot list the
    // categories differently.
    QCOMPARE(cpu->glyphOrder(), activity->glyphOrder());
    QCOMPARE(gpu->glyphOrder(), stalls->glyphOrder());
    QCOMPARE(transfer->glyphOrder(), GpuMemoryTransferCategoryPhylum::instance()->glyphOrder());
}

void TestCategoryPhyla::cpuColoursFollowTheColourScheme()
{
    const ApplicationActivityCategoryPhylum *a = ApplicationActivityCategoryPhylum::instance();
    // An object of its own, so that the schemes set here do not change the shared instance that
    // other tests read.
    CpuTimeGlyphDataCategoryInfo info;
    const QColor sleepingDefault(200, 200, 200);

    // Style 50 (both main-thread MPI categories) with both colours; style 67
    // with no valid background; style 51 the glyph background and the
    // sleeping colour; style 68 the secondary colour.
    Scrivel::ColorScheme scheme;
    // The first colour of a format, the foreground, becomes the category's normal colour, and the
    // second, the background, becomes the rescaled one.
    scheme.setFormatFor(Scrivel::TextStyle(50), Scrivel::Format(Qt::cyan, Qt::darkCyan));
    scheme.setFormatFor(Scrivel::TextStyle(67), Scrivel::Format(Qt::magenta, QColor()));
    scheme.setFormatFor(Scrivel::TextStyle(51), Scrivel::Format(Qt::yellow, Qt::darkYellow));
    scheme.setFormatFor(Scrivel::TextStyle(68), Scrivel::Format(Qt::blue, Qt::green));
    // Style 38 is the one textStyle() gives for a null category. Its red must not spread to
    // categories whose own style the scheme lacks, as the checks of NONE and OMP below show.
    scheme.setFormatFor(Scrivel::TextStyle(38), Scrivel::Format(Qt::red, Qt::red));
    info.setColourScheme(scheme);
    for (CategoryRef mpi : {a->mpiP2PMainThread, a->mpiCollectiveMainThread}) {
        QCOMPARE(info.colour(mpi), QColor(Qt::cyan));
        QCOMPARE(info.rescaledColour(mpi), QColor(Qt::darkCyan));
    }
    for (CategoryRef other : {a->mpiP2PInOmp, a->mpiWorker}) {
        QCOMPARE(info.colour(other), QColor(Qt::magenta));
        // Style 67 has no valid background, so only the rescaled colour falls back to the default
        // while the foreground is still used.
        QCOMPARE(info.rescaledColour(other), info.defaultColour(other, true));
    }
    QCOMPARE(info.backgroundColour(), QColor(Qt::yellow));
    // Sleeping has one colour for both uses, taken from the background of style 51, whose
    // foreground is the glyph background.
    QCOMPARE(info.colour(a->unspecifiedSleeping), QColor(Qt::darkYellow));
    QCOMPARE(info.rescaledColour(a->unspecifiedSleeping), QColor(Qt::darkYellow));
    QCOMPARE(info.secondaryColour(), QColor(Qt::blue));
    // NONE has style 49, which this scheme does not contain, so it keeps its default.
    QCOMPARE(info.colour(a->none), QColor(80, 220, 80));
    QCOMPARE(info.rescaledColour(a->omp), QColor(153, 0, 0));

    // Style 51 without valid colours falls back to the fixed ones.
    Scrivel::ColorScheme blank;
    // Here the styles are present but carry no valid colour, which has to give the same fallback
    // as a scheme without them.
    blank.setFormatFor(Scrivel::TextStyle(51), Scrivel::Format());
    blank.setFormatFor(Scrivel::TextStyle(68), Scrivel::Format());
    info.setColourScheme(blank);
    QCOMPARE(info.backgroundColour(), QColor(240, 240, 240));
    QCOMPARE(info.colour(a->unspecifiedSleeping), sleepingDefault);
    QCOMPARE(info.secondaryColour(), sleepingDefault);

    // A scheme with none of the styles puts every category back.
    info.setColourScheme(scheme);
    // The full scheme is applied again just before, so there are changed colours to undo. Without
    // that step, an empty scheme that did nothing at all would pass as well.
    info.setColourScheme(Scrivel::ColorScheme());
    for (CategoryRef category : a->categories()) {
        // The sleeping colour comes through style 51 and has a fixed fallback of its own, so it is
        // checked separately after the loop.
        if (category == a->unspecifiedSleeping)
            continue;
        QCOMPARE(info.colour(category), info.defaultColour(category, false));
        QCOMPARE(info.rescaledColour(category), info.defaultColour(category, true));
    }
    QCOMPARE(info.colour(a->unspecifiedSleeping), sleepingDefault);
    QCOMPARE(info.rescaledColour(a->unspecifiedSleeping), sleepingDefault);
    QCOMPARE(info.backgroundColour(), QColor(240, 240, 240));
    QCOMPARE(info.secondaryColour(), sleepingDefault);
}

// The class with Q_OBJECT is declared in a source file, so its generated meta-object code has to
// be included in this same unit, after the class. Without it the slots could not be found and the
// program would not link.
CORVETH_TEST_GUILESS_MAIN(TestCategoryPhyla)
#include "tst_categoryphyla.moc"
