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
#include "testmain.h"

#include <QSet>
#include <QTest>
#include <QVariant>

namespace {

// Two groups, two categories; exposes the protected group assignment.
class GroupTestPhylum : public CategoryPhylum
{
public:
    GroupTestPhylum()
        : CategoryPhylum({CategoryGroup("G1", "one", "in one"), CategoryGroup("G2", "two", "in two")},
                         {Category("A", "a", "A", "A", "in A", 0), Category("B", "b", "B", "B", "in B", 0)})
    {
    }
    using CategoryPhylum::assignToGroup;
};

QStringList keysOf(const CategoryList &list)
{
    QStringList keys;
    for (CategoryRef category : list)
        keys << categoryKeyText(category);
    return keys;
}

bool isPermutationOf(const CategoryList &order, const CategoryList &categories)
{
    const QSet<CategoryRef> unique(order.cbegin(), order.cend());
    return order.size() == categories.size() && unique == QSet<CategoryRef>(categories.cbegin(), categories.cend());
}

// Sets or unsets environment variables for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        for (const auto &value : values) {
            mNames << value.first;
            if (value.second)
                sc_setenv(value.first, value.second, 1);
            else
                sc_unsetenv(value.first);
        }
    }
    ~ScopedEnvironment()
    {
        for (const QByteArray &name : mNames)
            sc_unsetenv(name.constData());
    }

private:
    QList<QByteArray> mNames;
};

} // namespace

class TestCategoryPhyla : public QObject
{
    Q_OBJECT

private slots:
    void basePhylum();
    void groups();
    void categoryRefMetaType();
    void activityFamily();
    void categorise_data();
    void categorise();
    void threadStartCategories();
    void extraFunctionPatterns();
    void stallReasons();
    void memoryTransfer();
    void footprints();
    void regions();
    void glyphCategoryInfos();
};

void TestCategoryPhyla::basePhylum()
{
    const GroupTestPhylum phylum;
    QCOMPARE(keysOf(phylum.categories()), (QStringList{"A", "B"}));
    QCOMPARE(phylum.scalingOrder(), phylum.categories());
    QCOMPARE(phylum.glyphOrder(), phylum.categories());
    QCOMPARE(phylum.displayTable(), phylum.categories());
    QVERIFY(!phylum.findCategory("a"));
    QVERIFY(!phylum.findCategory("C"));
    QVERIFY(!phylum.findGroup("G3"));
    QVERIFY(phylum.ownsCategory(phylum.findCategory("B")));
    QVERIFY(!phylum.ownsCategory(ApplicationActivityCategoryPhylum::instance()->none));

    // A copy of an order changes nothing in the phylum.
    CategoryList copy = phylum.displayTable();
    copy.removeFirst();
    QCOMPARE(phylum.displayTable().size(), 2);

    const CategoryPhylum empty({}, {});
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.categories().isEmpty() && empty.scalingOrder().isEmpty() && empty.glyphOrder().isEmpty()
            && empty.displayTable().isEmpty());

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
    phylum.assignToGroup(a, one);
    phylum.assignToGroup(a, two); // the first group stays
    phylum.assignToGroup(b, one);
    phylum.assignToGroup(b, one); // listed once
    QCOMPARE(a->group(), one);
    QCOMPARE(b->group(), one);
    QCOMPARE(keysOf(one->members()), (QStringList{"A", "B"}));
    QVERIFY(two->members().isEmpty());
    QVERIFY(one->containsMember(b));
}

void TestCategoryPhyla::categoryRefMetaType()
{
    registerCategoryRefMetaType();
    const CategoryRef omp = ApplicationActivityCategoryPhylum::instance()->omp;
    const QVariant value = QVariant::fromValue(omp);
    QCOMPARE(value.typeName(), "CategoryRef");
    QCOMPARE(QMetaType::type("CategoryRef"), value.userType());
    QCOMPARE(value.value<CategoryRef>(), omp);
}

void TestCategoryPhyla::activityFamily()
{
    const ApplicationActivityCategoryPhylum *p = ApplicationActivityCategoryPhylum::instance();
    QCOMPARE(p, ApplicationActivityCategoryPhylum::instance());
    QCOMPARE(p->categories().size(), 23);
    QCOMPARE(p->groups().size(), 5);
    for (const CategoryList &order : {p->scalingOrder(), p->glyphOrder(), p->displayTable()})
        QVERIFY(isPermutationOf(order, p->categories()));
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

    QCOMPARE(keysOf(p->mpiNormalGroup->members()),
             (QStringList{"MPI_P2P_MAIN_THREAD", "MPI_COLLECTIVE_MAIN_THREAD", "MPI_WORKER", "MPI_MONITOR"}));
    QCOMPARE(keysOf(p->ompRuntimeGroup->members()),
             (QStringList{"OMP_RUNTIME_OUT_OF_REGION", "OMP_RUNTIME_IN_REGION", "OMP_MONITOR"}));
    QCOMPARE(p->ioGroup->name(), QStringLiteral("File I/O"));
    QCOMPARE(p->ioReadInOmp->group(), p->ioGroup);
    QVERIFY(!p->omp->group());

    // The four categories the main-thread export leaves out are displayed.
    QStringList ids;
    for (CategoryRef category : p->displayTable())
        ids << category->id();
    for (const char *id : {"pthreads", "mpi_worker", "mpi_monitor", "openmp_monitor"})
        QVERIFY(ids.contains(QLatin1String(id)));
    QCOMPARE(p->glyphOrder().constFirst(), p->mpiP2PMainThread);
    QCOMPARE(p->scalingOrder().constFirst(), p->omp);
}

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
    row("point-to-point on main", "MPI_Send", "", "main", "NONE", "MPI_P2P_MAIN_THREAD");
    row("collective on main", "MPI_Allreduce", "", "main", "NONE", "MPI_COLLECTIVE_MAIN_THREAD");
    row("collective lower case, underscore", "mpi_allreduce_", "", "main", "NONE", "MPI_COLLECTIVE_MAIN_THREAD");
    row("collective from OpenMP", "PMPI_Barrier", "", "f._omp_fn.0", "OMP", "MPI_COLLECTIVE_IN_OMP");
    row("point-to-point from OpenMP", "MPI_Recv", "", "f._omp_fn.0", "OMP", "MPI_P2P_IN_OMP");
    row("point-to-point on a pthread", "MPI_Recv", "", "worker", "PTHREAD_COMPUTE", "MPI_P2P_OTHER_THREAD");
    row("collective on a pthread", "MPI_Bcast", "", "worker", "PTHREAD_COMPUTE", "MPI_COLLECTIVE_OTHER_THREAD");
    row("MPI from I/O is main-thread MPI", "MPI_Send", "", "read", "IO_READ", "MPI_P2P_MAIN_THREAD");
    row("MPI file read is I/O", "MPI_File_read", "", "main", "NONE", "IO_READ");
    row("MPI file write is I/O", "MPI_File_write_all", "", "main", "NONE", "IO_WRITE");
    row("I/O inside MPI stays MPI", "read", "", "MPI_Send", "MPI_P2P_MAIN_THREAD", "MPI_P2P_MAIN_THREAD");
    row("sync inside MPI stays MPI", "pthread_mutex_lock", "", "MPI_Send", "MPI_P2P_MAIN_THREAD",
        "MPI_P2P_MAIN_THREAD");
    row("runtime inside MPI stays MPI", "GOMP_barrier", "", "MPI_Send", "MPI_P2P_MAIN_THREAD",
        "MPI_P2P_MAIN_THREAD");
    row("region body breaks out of MPI", "g._omp_fn.1", "", "MPI_Send", "MPI_P2P_MAIN_THREAD", "OMP");
    row("worker thread passes on", "MPI_Send", "", "thread", "MPI_WORKER", "MPI_WORKER");
    row("OpenMP monitor passes on", "compute", "", "monitor", "OMP_MONITOR", "OMP_MONITOR");
    row("synchronisation", "pthread_mutex_lock", "", "main", "NONE", "PTHREAD_SYNC");
    row("runtime in a region", "GOMP_barrier", "", "f._omp_fn.0", "OMP", "OMP_RUNTIME_IN_REGION");
    row("runtime out of a region", "GOMP_parallel", "", "main", "NONE", "OMP_RUNTIME_OUT_OF_REGION");
    row("runtime passes on", "compute", "", "GOMP_parallel", "OMP_RUNTIME_OUT_OF_REGION",
        "OMP_RUNTIME_OUT_OF_REGION");
    row("unknown runtime library frame", "<unknown> (libgomp.so.1)", "", "f._omp_fn.0", "OMP",
        "OMP_RUNTIME_OUT_OF_REGION");
    row("read", "read", "", "main", "NONE", "IO_READ");
    row("close is a write", "close", "", "main", "NONE", "IO_WRITE");
    row("read from OpenMP", "read", "", "f._omp_fn.0", "OMP", "IO_READ_IN_OMP");
    row("write from OpenMP", "write", "", "f._omp_fn.0", "OMP", "IO_WRITE_IN_OMP");
    row("region body", "main._omp_fn.0", "", "GOMP_parallel", "NONE", "OMP");
    row("OpenMP code passes on", "compute", "", "f._omp_fn.0", "OMP", "OMP");
    row("accelerator call", "cudaMemcpy", "", "main", "NONE", "ACCELERATOR");
    row("accelerator library", "anything", "libcudart.so.12", "main", "NONE", "ACCELERATOR");
    row("accelerator passes on", "MPI_Send", "", "cudaMemcpy", "ACCELERATOR", "ACCELERATOR");
    row("I/O passes to unclaimed callees", "compute", "", "read", "IO_READ", "IO_READ");
    row("sync passes to unclaimed callees", "compute", "", "pthread_mutex_lock", "PTHREAD_SYNC", "PTHREAD_SYNC");
    row("below Python is compute", "compute", "", "PyEval", "PYTHON_INTERPRETER", "NONE");
    row("below sleeping stays", "compute", "", "sleep", "UNSPECIFIED_SLEEPING", "UNSPECIFIED_SLEEPING");
    row("below tracing stays", "compute", "", "trace", "CALLSITE_TRACING_OVERHEAD", "CALLSITE_TRACING_OVERHEAD");
    row("pthread compute passes on", "compute", "", "worker", "PTHREAD_COMPUTE", "PTHREAD_COMPUTE");
}

void TestCategoryPhyla::categorise()
{
    QFETCH(QString, function);
    QFETCH(QString, library);
    QFETCH(QString, callerFunction);
    QFETCH(QString, caller);
    QFETCH(QString, expected);
    const ApplicationActivityCategoryPhylum *p = ApplicationActivityCategoryPhylum::instance();
    Position callerPosition;
    callerPosition.function = callerFunction;
    const CategoryRef callerCategory = caller.isEmpty() ? nullptr : p->findCategory(caller);
    QVERIFY(caller.isEmpty() || callerCategory);
    QCOMPARE(categoryKeyText(p->categorise(function, library, callerPosition, callerCategory)), expected);
}

void TestCategoryPhyla::threadStartCategories()
{
    const ApplicationActivityCategoryPhylum *p = ApplicationActivityCategoryPhylum::instance();
    QCOMPARE(p->threadStartCategory(OrqSpecialMain), p->none);
    QCOMPARE(p->threadStartCategory(OrqSpecialThread), p->pthreadCompute);
    QCOMPARE(p->threadStartCategory(OrqSpecialMpiThread), p->mpiWorker);
    QCOMPARE(p->threadStartCategory(OrqSpecialOmpThread), p->ompRuntimeOutOfRegion);
    QCOMPARE(p->threadStartCategory(OrqSpecialMpiMonitor), p->mpiMonitor);
    QCOMPARE(p->threadStartCategory(OrqSpecialOmpMonitor), p->ompMonitor);
    QCOMPARE(p->threadStartCategory(OrqSpecialOmp), CategoryRef(nullptr));
}

void TestCategoryPhyla::extraFunctionPatterns()
{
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
    const ApplicationActivityCategoryPhylum phylum;
    const auto extra = [&phylum](const char *name) {
        return categoryKeyText(phylum.extraFunctionCategory(QString::fromLatin1(name)));
    };
    QCOMPARE(extra("my_send"), QStringLiteral("NONE")); // NONE wins over the others
    QCOMPARE(extra("exact"), QStringLiteral("MPI_P2P_MAIN_THREAD"));
    QCOMPARE(extra("exactly"), QStringLiteral("nullptr")); // whole names only
    QCOMPARE(extra("loader"), QStringLiteral("IO_READ"));
    QCOMPARE(extra("saver"), QStringLiteral("nullptr"));
    QCOMPARE(extra("ignored"), QStringLiteral("nullptr"));
    QCOMPARE(extra("(unclosed"), QStringLiteral("nullptr"));

    // The patterns come before every other rule, MPI inheritance included.
    const Position caller;
    QCOMPARE(phylum.categorise("my_helper", QString(), caller, phylum.mpiP2PMainThread), phylum.none);
    QCOMPARE(phylum.categorise("exact", QString(), caller, phylum.omp), phylum.mpiP2PMainThread);
    QCOMPARE(phylum.categorise("loader", QString(), caller, phylum.omp), phylum.ioRead);
}

void TestCategoryPhyla::stallReasons()
{
    const GpuStallReasonCategoryPhylum *p = GpuStallReasonCategoryPhylum::instance();
    QCOMPARE(p, GpuStallReasonCategoryPhylum::instance());
    for (int code : {14, 100, -5, -1})
        QCOMPARE(p->categoryForReason(code), p->unknownReason);
    QCOMPARE(p->categoryForReason(0), p->invalid);
    QCOMPARE(p->categoryForReason(13), p->droppedSample);
    QCOMPARE(p->reasonForCategory(p->unknownReason), -1);
    QCOMPARE(p->reasonForCategory(p->none), 1);
    QCOMPARE(p->reasonForCategory(ApplicationActivityCategoryPhylum::instance()->none), -1);
    QCOMPARE(p->reasonForCategory(nullptr), -1);
    for (int code = 0; code <= 13; ++code)
        QCOMPARE(p->reasonForCategory(p->categoryForReason(code)), code);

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
    const FootprintCategoryPhylum empty{FootprintHashTable()};
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.regionLabels().isEmpty());
    QVERIFY(!empty.categoryForFootprint(1));

    FootprintHashTable table;
    table.insert(255, {"a", "b"});
    table.insert(7, {});
    table.insert(8, {"y", "x"});
    table.insert(9, {"x"});
    const FootprintCategoryPhylum phylum(table);
    QCOMPARE(phylum.categories().size(), 4);
    const CategoryRef ab = phylum.categoryForFootprint(255);
    QVERIFY(ab);
    QCOMPARE(ab->key(), QStringLiteral("ff"));
    QCOMPARE(ab->id(), QStringLiteral("a,b"));
    QCOMPARE(ab->name(), QStringLiteral("a,b"));
    QCOMPARE(ab->toolTip(), QStringLiteral("a,b (hex hash ff)"));
    QCOMPARE(ab->description(), QStringLiteral("The sequence of region labels: <tt>a,b</tt>"));
    QCOMPARE(phylum.labelsOf(ab), (QStringList{"a", "b"}));
    QCOMPARE(phylum.footprintOf(ab), quint64(255));
    QCOMPARE(phylum.categoryForFootprint(7)->id(), QString());
    QVERIFY(!phylum.categoryForFootprint(1000));
    FootprintHashTable marked;
    marked.insert(16, {"x<y", "operator<"});
    const FootprintCategoryPhylum markedPhylum(marked);
    const CategoryRef markedFootprint = markedPhylum.categoryForFootprint(16);
    QCOMPARE(markedFootprint->name(), QStringLiteral("x<y,operator<"));
    QCOMPARE(markedFootprint->toolTip(), QStringLiteral("x&lt;y,operator&lt; (hex hash 10)"));
    QCOMPARE(markedFootprint->description(),
             QStringLiteral("The sequence of region labels: <tt>x&lt;y,operator&lt;</tt>"));
    QVERIFY(phylum.labelsOf(empty.categoryForFootprint(255)).isEmpty());
    QCOMPARE(phylum.footprintOf(ApplicationActivityCategoryPhylum::instance()->omp), quint64(0));
    // Labels of short footprints first: x (alone) before y; a and b (two
    // labels, like y,x) follow in an order left open.
    const QStringList labels = phylum.regionLabels();
    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels.constFirst(), QStringLiteral("x"));
    QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()), (QSet<QString>{"a", "b", "x", "y"}));
}

void TestCategoryPhyla::regions()
{
    const RegionsCategoryPhylum plain({"my region #2", "B"}, QString(), QString(), QString());
    const CategoryRef mine = plain.categoryForLabel("my region #2");
    QVERIFY(mine);
    QCOMPARE(mine->key(), QStringLiteral("my region #2"));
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
    QCOMPARE(markedRegion->description(), QStringLiteral("in <i>a&lt;b&gt;&amp;</i>"));
    QCOMPARE(markedRegion->id(), QStringLiteral("ab"));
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

    formatted.setRegionOrder({a, b, c});
    QCOMPARE(formatted.categories(), (CategoryList{a, b, c}));
    QCOMPARE(formatted.scalingOrder(), (CategoryList{a, b, c}));
    QCOMPARE(formatted.displayTable(), (CategoryList{a, b, c}));
    QCOMPARE(formatted.glyphOrder(), (CategoryList{c, b, a}));
    QCOMPARE(formatted.glyphInfo()->glyphOrder(), (CategoryList{c, b, a}));

    formatted.setColour(b, Qt::cyan);
    formatted.setFixedColours(Qt::gray, Qt::white);
    QCOMPARE(formatted.colour(b), QColor(Qt::cyan));
    QCOMPARE(formatted.glyphInfo()->colourName(b), QStringLiteral("#00ffff"));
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
    QCOMPARE(gpu->colour(nullptr), QColor(Qt::red));
    QCOMPARE(transfer->colour(nullptr), QColor(Qt::lightGray));
    // A category of another family.
    QVERIFY(!cpu->colour(stalls->none).isValid());
    QVERIFY(!cpu->rescaledColour(stalls->none).isValid());

    QCOMPARE(cpu->colour(activity->none), QColor(80, 220, 80));
    QCOMPARE(cpu->rescaledColour(activity->none), QColor(238, 0, 0));
    QCOMPARE(cpu->colourName(activity->mpiP2PMainThread), QStringLiteral("#5050dc"));
    QCOMPARE(cpu->displayColour(activity->pythonInterpreter), QColor(255, 20, 147));
    QCOMPARE(cpu->backgroundColour(), QColor(240, 240, 240));
    QCOMPARE(cpu->secondaryColour(), QColor(200, 200, 200));
    QCOMPARE(cpu->textStyle(activity->none), 49);
    QCOMPARE(cpu->textStyle(nullptr), 38);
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

    QCOMPARE(cpu->glyphOrder(), activity->glyphOrder());
    QCOMPARE(gpu->glyphOrder(), stalls->glyphOrder());
    QCOMPARE(transfer->glyphOrder(), GpuMemoryTransferCategoryPhylum::instance()->glyphOrder());
}

CORVETH_TEST_GUILESS_MAIN(TestCategoryPhyla)
#include "tst_categoryphyla.moc"
