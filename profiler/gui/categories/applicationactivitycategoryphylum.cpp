/*
 * Builds the fixed set of CPU activity categories from static tables and assigns a category to
 * each stack frame. The constructor resolves table keys to category pointers, groups and orders
 * them, then reads the user's patterns from the environment. A stack is categorised from its
 * outermost frame inwards: threadStartCategory seeds the first call of categorise, and each result
 * is the caller category for the next frame. After construction a phylum is only read; the
 * matching state that changes is kept per thread.
 */
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"

#include "common/envswitches.h"
#include "common/position.h"
#include "profiler/data/functionclassifiers.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QRegExp>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

// One category as plain literals. QT_TRANSLATE_NOOP only marks the texts for extraction; they are
// translated when activityCategories builds the list.
struct ActivityCategoryRow
{
    // The constructor and the environment switches look categories up by this key, so a renamed
    // key must be changed there too.
    const char *key;
    const char *id;
    const char *name;
    const char *toolTip;
    const char *description;
    int mask;
};

// Definition order; the texts are translated in the context "QObject".
const ActivityCategoryRow activityCategoryRows[] = {
    {"NONE", "normal_compute", QT_TRANSLATE_NOOP("QObject", "Main thread compute"),
     QT_TRANSLATE_NOOP("QObject", "Main thread compute"),
     QT_TRANSLATE_NOOP("QObject", "in normal code on the main thread"), 8},
    {"MPI_P2P_MAIN_THREAD", "point_to_point_mpi", QT_TRANSLATE_NOOP("QObject", "point-to-point MPI"),
     QT_TRANSLATE_NOOP("QObject", "Point-to-point MPI"),
     QT_TRANSLATE_NOOP("QObject", "in point-to-point MPI calls on the main thread"), 27},
    {"MPI_COLLECTIVE_MAIN_THREAD", "collective_mpi", QT_TRANSLATE_NOOP("QObject", "collective MPI"),
     QT_TRANSLATE_NOOP("QObject", "Collective MPI"),
     QT_TRANSLATE_NOOP("QObject", "in collective MPI calls on the main thread"), 27},
    {"MPI_P2P_IN_OMP", "point_to_point_mpi_openmp", QT_TRANSLATE_NOOP("QObject", "point-to-point MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "Point-to-point MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in point-to-point MPI calls from any thread in an OpenMP region"), 19},
    {"MPI_COLLECTIVE_IN_OMP", "collective_mpi_openmp", QT_TRANSLATE_NOOP("QObject", "collective MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "Collective MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in collective MPI calls from any thread in an OpenMP region"), 19},
    {"MPI_P2P_OTHER_THREAD", "point_to_point_mpi_non_main_thread",
     QT_TRANSLATE_NOOP("QObject", "point-to-point MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "Point-to-point MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "in point-to-point MPI calls on a <i>non-main</i> thread"), 19},
    {"MPI_COLLECTIVE_OTHER_THREAD", "collective_mpi_non_main_thread",
     QT_TRANSLATE_NOOP("QObject", "collective MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "Collective MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "in collective MPI calls on a <i>non-main</i> thread"), 19},
    {"OMP", "openmp", QT_TRANSLATE_NOOP("QObject", "OpenMP"), QT_TRANSLATE_NOOP("QObject", "OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in OpenMP code"), 0},
    {"PTHREAD_COMPUTE", "pthreads", QT_TRANSLATE_NOOP("QObject", "Pthreads"), QT_TRANSLATE_NOOP("QObject", "Pthreads"),
     QT_TRANSLATE_NOOP("QObject", "in normal code on a pthread"), 0},
    {"ACCELERATOR", "accelerator", QT_TRANSLATE_NOOP("QObject", "Accelerator"),
     QT_TRANSLATE_NOOP("QObject", "Accelerator"), QT_TRANSLATE_NOOP("QObject", "waiting for accelerator"), 27},
    {"OMP_RUNTIME_OUT_OF_REGION", "openmp_overhead_no_region", QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"),
     QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"),
     QT_TRANSLATE_NOOP("QObject", "OpenMP overhead (no region active)"), 7},
    {"OMP_RUNTIME_IN_REGION", "openmp_overhead_in_region", QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"),
     QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"), QT_TRANSLATE_NOOP("QObject", "OpenMP overhead (in region)"),
     3},
    {"PTHREAD_SYNC", "synchronisation", QT_TRANSLATE_NOOP("QObject", "Synchronisation"),
     QT_TRANSLATE_NOOP("QObject", "Synchronisation"), QT_TRANSLATE_NOOP("QObject", "in pthread synchronisation"),
     19},
    {"IO_READ", "io_reads", QT_TRANSLATE_NOOP("QObject", "IO reads"), QT_TRANSLATE_NOOP("QObject", "IO reads"),
     QT_TRANSLATE_NOOP("QObject", "in I/O read calls"), 27},
    {"IO_WRITE", "io_writes", QT_TRANSLATE_NOOP("QObject", "IO writes"), QT_TRANSLATE_NOOP("QObject", "IO writes"),
     QT_TRANSLATE_NOOP("QObject", "in I/O write and close calls"), 27},
    {"IO_READ_IN_OMP", "io_reads_openmp", QT_TRANSLATE_NOOP("QObject", "IO reads from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "IO reads from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in I/O read calls from an OpenMP region"), 19},
    {"IO_WRITE_IN_OMP", "io_writes_openmp", QT_TRANSLATE_NOOP("QObject", "IO writes from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "IO writes from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in I/O write and close calls from an OpenMP region"), 19},
    {"MPI_WORKER", "mpi_worker", QT_TRANSLATE_NOOP("QObject", "MPI worker"), QT_TRANSLATE_NOOP("QObject", "MPI worker"),
     QT_TRANSLATE_NOOP("QObject", "in an MPI worker thread"), 6},
    {"MPI_MONITOR", "mpi_monitor", QT_TRANSLATE_NOOP("QObject", "MPI monitor"),
     QT_TRANSLATE_NOOP("QObject", "MPI monitor"), QT_TRANSLATE_NOOP("QObject", "in an MPI monitor thread"), 6},
    {"OMP_MONITOR", "openmp_monitor", QT_TRANSLATE_NOOP("QObject", "OpenMP monitor"),
     QT_TRANSLATE_NOOP("QObject", "OpenMP monitor"), QT_TRANSLATE_NOOP("QObject", "in an OpenMP monitor thread"), 6},
    {"PYTHON_INTERPRETER", "python_interpreter", QT_TRANSLATE_NOOP("QObject", "Python interpreter"),
     QT_TRANSLATE_NOOP("QObject", "Python interpreter"), QT_TRANSLATE_NOOP("QObject", "in the Python interpreter"),
     16},
    {"UNSPECIFIED_SLEEPING", "sleep", QT_TRANSLATE_NOOP("QObject", "Sleeping"), QT_TRANSLATE_NOOP("QObject", "Sleeping"),
     QT_TRANSLATE_NOOP("QObject", "spent sleeping"), 0},
    {"CALLSITE_TRACING_OVERHEAD", "callsite_tracing_overhead",
     QT_TRANSLATE_NOOP("QObject", "Profiler callsite tracing overhead"),
     QT_TRANSLATE_NOOP("QObject", "Profiler callsite tracing overhead"),
     QT_TRANSLATE_NOOP("QObject", "overhead from the profiler to determine function callsites"), 0},
};

// One group's key and texts. Membership is not in the table; the constructor assigns it.
struct ActivityGroupRow
{
    const char *key;
    const char *name;
    const char *description;
};

const ActivityGroupRow activityGroupRows[] = {
    {"MPI_NORMAL", QT_TRANSLATE_NOOP("QObject", "MPI"),
     QT_TRANSLATE_NOOP("QObject",
                       "in MPI (point-to-point & collectives), excluding that on pthreads or in OpenMP regions")},
    {"MPI_IN_OMP", QT_TRANSLATE_NOOP("QObject", "MPI in OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in MPI (point-to-point & collectives) within an OpenMP region")},
    {"MPI_ON_PTHREAD", QT_TRANSLATE_NOOP("QObject", "pthread MPI"),
     QT_TRANSLATE_NOOP("QObject", "in MPI (point-to-point & collectives) taking place on a pthread")},
    {"IO", QT_TRANSLATE_NOOP("QObject", "File I/O"), QT_TRANSLATE_NOOP("QObject", "in I/O (reads & writes)")},
    {"OMP_RUNTIME", QT_TRANSLATE_NOOP("QObject", "OpenMP overhead"), QT_TRANSLATE_NOOP("QObject", "in OpenMP runtime")},
};

// Free of any phylum state, because it runs for the base class initialiser before the members
// exist. The translations are those of the translators installed at that moment, so the phylum
// should first be used after they are in place.
std::vector<Category> activityCategories()
{
    std::vector<Category> list;
    for (const ActivityCategoryRow &row : activityCategoryRows) {
        list.emplace_back(QString::fromLatin1(row.key), QString::fromLatin1(row.id), QObject::tr(row.name),
                          QObject::tr(row.toolTip), QObject::tr(row.description), row.mask);
    }
    return list;
}

std::vector<CategoryGroup> activityGroups()
{
    std::vector<CategoryGroup> list;
    for (const ActivityGroupRow &row : activityGroupRows)
        list.emplace_back(QString::fromLatin1(row.key), QObject::tr(row.name), QObject::tr(row.description));
    return list;
}

} // namespace

// The returned object lives until the process ends. Categories are compared by pointer, so those
// of a separately built phylum do not equal the ones found here, even under the same key.
const ApplicationActivityCategoryPhylum *ApplicationActivityCategoryPhylum::instance()
{
    static const ApplicationActivityCategoryPhylum phylum;
    return &phylum;
}

ApplicationActivityCategoryPhylum::ApplicationActivityCategoryPhylum()
    : CategoryPhylum(activityGroups(), activityCategories())
{
    // The base class already holds the categories when this body runs, so they can be looked up.
    // Each key must be spelled as in activityCategoryRows.
    const auto c = [this](const char *key) { return findCategory(QString::fromLatin1(key)); };
    none = c("NONE");
    mpiP2PMainThread = c("MPI_P2P_MAIN_THREAD");
    mpiCollectiveMainThread = c("MPI_COLLECTIVE_MAIN_THREAD");
    mpiP2PInOmp = c("MPI_P2P_IN_OMP");
    mpiCollectiveInOmp = c("MPI_COLLECTIVE_IN_OMP");
    mpiP2POtherThread = c("MPI_P2P_OTHER_THREAD");
    mpiCollectiveOtherThread = c("MPI_COLLECTIVE_OTHER_THREAD");
    omp = c("OMP");
    accelerator = c("ACCELERATOR");
    pthreadCompute = c("PTHREAD_COMPUTE");
    ompRuntimeOutOfRegion = c("OMP_RUNTIME_OUT_OF_REGION");
    ompRuntimeInRegion = c("OMP_RUNTIME_IN_REGION");
    pthreadSync = c("PTHREAD_SYNC");
    ioRead = c("IO_READ");
    ioWrite = c("IO_WRITE");
    ioReadInOmp = c("IO_READ_IN_OMP");
    ioWriteInOmp = c("IO_WRITE_IN_OMP");
    mpiWorker = c("MPI_WORKER");
    mpiMonitor = c("MPI_MONITOR");
    ompMonitor = c("OMP_MONITOR");
    unspecifiedSleeping = c("UNSPECIFIED_SLEEPING");
    pythonInterpreter = c("PYTHON_INTERPRETER");
    callsiteTracingOverhead = c("CALLSITE_TRACING_OVERHEAD");
    const auto g = [this](const char *key) { return findGroup(QString::fromLatin1(key)); };
    mpiNormalGroup = g("MPI_NORMAL");
    mpiInOmpGroup = g("MPI_IN_OMP");
    mpiOnPthreadGroup = g("MPI_ON_PTHREAD");
    ioGroup = g("IO");
    ompRuntimeGroup = g("OMP_RUNTIME");

    // The MPI helper threads count towards the plain MPI group. Categories named in none of these
    // loops, such as omp, none and accelerator, are given no group here.
    for (CategoryRef member : {mpiP2PMainThread, mpiCollectiveMainThread, mpiWorker, mpiMonitor})
        assignToGroup(member, mpiNormalGroup);
    for (CategoryRef member : {mpiP2PInOmp, mpiCollectiveInOmp})
        assignToGroup(member, mpiInOmpGroup);
    for (CategoryRef member : {mpiP2POtherThread, mpiCollectiveOtherThread})
        assignToGroup(member, mpiOnPthreadGroup);
    for (CategoryRef member : {ioRead, ioWrite, ioReadInOmp, ioWriteInOmp})
        assignToGroup(member, ioGroup);
    // The monitor thread counts as runtime overhead, while omp itself, the work done in regions,
    // stays outside the group.
    for (CategoryRef member : {ompRuntimeOutOfRegion, ompRuntimeInRegion, ompMonitor})
        assignToGroup(member, ompRuntimeGroup);

    // This order and the two after it list the same 23 categories, each once. A new table row
    // needs a place in all three as well as a member.
    setScalingOrder({omp, accelerator, mpiCollectiveInOmp, mpiP2PInOmp, mpiCollectiveMainThread, mpiP2PMainThread,
                     mpiCollectiveOtherThread, mpiP2POtherThread, ioRead, ioWrite, ioReadInOmp, ioWriteInOmp,
                     ompRuntimeOutOfRegion, ompRuntimeInRegion, pythonInterpreter, mpiWorker, mpiMonitor, ompMonitor,
                     pthreadSync, none, pthreadCompute, unspecifiedSleeping, callsiteTracingOverhead});
    setGlyphOrder({mpiP2PMainThread, mpiCollectiveMainThread, mpiP2POtherThread, mpiCollectiveOtherThread,
                   mpiP2PInOmp, mpiCollectiveInOmp, none, pythonInterpreter, ioReadInOmp, ioWriteInOmp, ioRead,
                   ioWrite, omp, accelerator, pthreadCompute, pthreadSync, ompRuntimeOutOfRegion,
                   ompRuntimeInRegion, mpiWorker, ompMonitor, mpiMonitor, unspecifiedSleeping,
                   callsiteTracingOverhead});
    setDisplayTable({none, pthreadCompute, omp, mpiCollectiveInOmp, mpiP2PInOmp, mpiCollectiveOtherThread,
                     mpiP2POtherThread, mpiCollectiveMainThread, mpiP2PMainThread, mpiWorker, mpiMonitor,
                     accelerator, ioWrite, ioRead, ioWriteInOmp, ioReadInOmp, pythonInterpreter, pthreadSync,
                     ompRuntimeOutOfRegion, ompRuntimeInRegion, ompMonitor, unspecifiedSleeping,
                     callsiteTracingOverhead});

    // Cuts across the groups: MPI and I/O calls made in a region are in this set as well as in
    // their MPI or I/O group.
    mOpenMPCategories = {omp, mpiP2PInOmp, mpiCollectiveInOmp, ompRuntimeInRegion, ompRuntimeOutOfRegion,
                         ioReadInOmp, ioWriteInOmp, ompMonitor};
    // Taken from the groups, so it must follow the assignments above. The three groups give 4 + 2
    // + 2 = 8 categories, the MPI worker and monitor among them.
    for (const CategoryGroup *group : {mpiNormalGroup, mpiInOmpGroup, mpiOnPthreadGroup}) {
        for (CategoryRef member : group->members())
            mMpiCategories.insert(member);
    }

    readExtraFunctionPatterns();
}

namespace {

// Starts at 1 because 0 marks a thread's matcher that has not been filled yet. It is atomic so
// that phyla built on different threads still get different numbers.
std::atomic<quint64> nextPhylumSerial{1};

// The switches, in the order they are read.
const struct
{
    // envSwitchName makes the full variable name from this suffix.
    const char *suffix;
    const char *key;
} extraFunctionSwitches[] = {
    {"EXTRA_MPI_P2P_MAIN_THREAD_FUNCTIONS", "MPI_P2P_MAIN_THREAD"},
    {"EXTRA_IO_READ_FUNCTIONS", "IO_READ"},
    {"EXTRA_IO_WRITE_FUNCTIONS", "IO_WRITE"},
    {"EXTRA_PTHREAD_SYNC_FUNCTIONS", "PTHREAD_SYNC"},
    {"EXTRA_NONE_FUNCTIONS", "NONE"},
};

// What one thread needs to match the user patterns of one phylum: its own
// copies of the compiled expressions (a QRegExp keeps its match state in
// itself, so one object must not match on two threads at once) and the
// answers found so far. A profile categorises the same few thousand
// function names again and again; past the limit the answers are dropped
// and learnt anew.
struct ThreadExtraFunctionMatcher
{
    // The phylum that the expressions and answers belong to; 0 until the first use on this thread.
    quint64 serial = 0;
    // Only the usable patterns, in the phylum's sorted order, which decides between two that match
    // the same name.
    QVector<QPair<CategoryRef, QRegExp>> expressions;
    // Also holds null for names that no pattern matches, so misses are not matched again either.
    QHash<QString, CategoryRef> answers;
};

// 65536 names for each thread.
constexpr int kMaxRememberedNames = 1 << 16;

} // namespace

// Users extend the built-in function lists with one regular expression per
// switch, read once here. An expression that does not compile is reported
// once and matches nothing.
void ApplicationActivityCategoryPhylum::readExtraFunctionPatterns()
{
    // Taken before any lookup can happen. fetch_add returns the old value, so the first phylum
    // gets 1 and the next 2.
    mSerial = nextPhylumSerial.fetch_add(1);
    mCudaFramesByName = envSwitchEnabled("CATEGORIZE_CUDA_FRAMES_BY_FUNCTION");
    for (const auto &entry : extraFunctionSwitches) {
        ExtraFunctionPattern pattern;
        pattern.category = findCategory(QString::fromLatin1(entry.key));
        pattern.variable = envSwitchName(entry.suffix);
        pattern.text = envString(pattern.variable);
        // An unset or empty variable leaves the pattern unusable. An empty expression is never
        // compiled, so it cannot match an empty function name.
        if (!pattern.text.isEmpty()) {
            pattern.expression = QRegExp(pattern.text, Qt::CaseSensitive, QRegExp::RegExp);
            // isValid() also compiles it, before any thread copies it.
            pattern.usable = pattern.expression.isValid();
            if (!pattern.usable) {
                qWarning("%s: \"%s\" is not a valid regular expression (%s); it matches no function",
                         pattern.variable.constData(), qPrintable(pattern.text),
                         qPrintable(pattern.expression.errorString()));
            }
        }
        mHasUsableExtraFunctionPatterns = mHasUsableExtraFunctionPatterns || pattern.usable;
        // Unusable patterns are kept too, so that extraFunctionPattern can still return the text
        // as the user wrote it.
        mExtraFunctionPatterns.append(pattern);
    }
    // Sets the precedence when several patterns match one name. The switches are read as
    // MPI_P2P_MAIN_THREAD, IO_READ, IO_WRITE, PTHREAD_SYNC, NONE and sorted to NONE,
    // MPI_P2P_MAIN_THREAD, PTHREAD_SYNC, IO_READ, IO_WRITE. A name that matches both the NONE and
    // the IO_READ pattern therefore becomes NONE. std::less gives a total order on pointers, which
    // the plain operator does not promise.
    std::sort(mExtraFunctionPatterns.begin(), mExtraFunctionPatterns.end(),
              [](const ExtraFunctionPattern &a, const ExtraFunctionPattern &b) {
                  return std::less<CategoryRef>()(a.category, b.category);
              });
}

// Returns the text of an invalid expression as well, so a non-empty result does not mean that the
// pattern takes part in matching.
QString ApplicationActivityCategoryPhylum::extraFunctionPattern(CategoryRef category) const
{
    for (const ExtraFunctionPattern &pattern : mExtraFunctionPatterns) {
        if (pattern.category == category)
            return pattern.text;
    }
    return QString();
}

CategoryRef ApplicationActivityCategoryPhylum::extraFunctionCategory(const QString &functionName) const
{
    // With no usable pattern, the usual case without switches, a frame costs one test and the
    // thread's state is left alone.
    if (!mHasUsableExtraFunctionPatterns)
        return nullptr;
    // Shared by all phyla used on this thread and needing no lock, since no other thread sees it.
    thread_local ThreadExtraFunctionMatcher matcher;
    // Another phylum was used here last, or none. Its answers point to its own categories, so they
    // are dropped along with the expressions. Alternating between two phyla on one thread refills
    // the matcher at each change.
    if (matcher.serial != mSerial) {
        matcher.serial = mSerial;
        matcher.answers.clear();
        matcher.expressions.clear();
        for (const ExtraFunctionPattern &pattern : mExtraFunctionPatterns) {
            if (pattern.usable)
                matcher.expressions.append(qMakePair(pattern.category, pattern.expression));
        }
    }
    const auto found = matcher.answers.constFind(functionName);
    if (found != matcher.answers.constEnd())
        return *found;
    CategoryRef category = nullptr;
    for (auto &expression : matcher.expressions) {
        // The whole name has to match: the pattern "read" takes "read" but not "fread", while
        // ".*read" takes both.
        if (expression.second.exactMatch(functionName)) {
            category = expression.first;
            break;
        }
    }
    // Clearing before the insertion keeps the table at 65536 names or fewer. The answer just found
    // is then the first one remembered anew.
    if (matcher.answers.size() >= kMaxRememberedNames)
        matcher.answers.clear();
    matcher.answers.insert(functionName, category);
    return category;
}

// The order of the tests is the precedence: user patterns, OpenMP regions, accelerator, inherited
// categories, then the function's own name. For example, a collective call from an omp frame gives
// mpiCollectiveInOmp, and a write below it keeps that category, because the inheritance test
// returns before the I/O test is reached.
CategoryRef ApplicationActivityCategoryPhylum::categorise(const QString &functionName, const QString &library,
                                                          const Position &callerPosition,
                                                          CategoryRef callerCategory) const
{
    const CategoryRef s = callerCategory ? callerCategory : none;
    // Comes before inheritance, so a user pattern can take a function out of an MPI or runtime
    // frame; its callees then start from the new category.
    if (const CategoryRef extra = extraFunctionCategory(functionName))
        return extra;
    // Must precede the inheritance test: region code called from an OpenMP runtime frame would
    // otherwise keep the runtime's category instead of becoming omp.
    if (isOpenMPRegionFunction(functionName, callerPosition))
        return omp;
    // Gives the out-of-region category even below an omp frame, unlike the test by function name
    // further down.
    if (isOpenMPRuntimeLibraryFrame(functionName, callerPosition))
        return ompRuntimeOutOfRegion;
    // An accelerator caller decides this without looking at the name, but only after the user
    // patterns and region tests have had their turn.
    if (s == accelerator || isGPURuntimeFrame(functionName, library, mCudaFramesByName))
        return accelerator;
    // MPI, the helper threads and the OpenMP runtime pass to every callee.
    if (s == mpiP2PMainThread || s == mpiCollectiveMainThread || s == mpiP2PInOmp || s == mpiCollectiveInOmp
        || s == mpiP2POtherThread || s == mpiCollectiveOtherThread || s == mpiWorker || s == mpiMonitor
        || s == ompRuntimeOutOfRegion || s == ompRuntimeInRegion || s == ompMonitor)
        return s;
    QString rest;
    if (isMPINonFileFunction(functionName, rest)) {
        const bool collective = isMPICollective(rest);
        // The caller's category stands for the kind of thread. Any caller that reaches this point
        // other than omp or pthreadCompute, such as none or ioRead, leads to the main-thread
        // categories.
        if (s == omp)
            return collective ? mpiCollectiveInOmp : mpiP2PInOmp;
        if (s == pthreadCompute)
            return collective ? mpiCollectiveOtherThread : mpiP2POtherThread;
        return collective ? mpiCollectiveMainThread : mpiP2PMainThread;
    }
    if (isPthreadSyncFunction(functionName))
        return pthreadSync;
    // Only an omp caller makes this overhead inside a region. The result is inherited further
    // down, so the distinction made here holds for the runtime's own callees.
    if (isOpenMPRuntimeFunction(functionName))
        return s == omp ? ompRuntimeInRegion : ompRuntimeOutOfRegion;
    bool isRead = false;
    if (isIOFunction(functionName, isRead)) {
        if (s == omp)
            return isRead ? ioReadInOmp : ioWriteInOmp;
        return isRead ? ioRead : ioWrite;
    }
    // An unrecognised function keeps its caller's category, which is how omp, pthreadCompute,
    // pthreadSync and the I/O categories reach plain helpers. The interpreter's does not pass on:
    // ordinary code called from Python counts as main-thread compute.
    return s == pythonInterpreter ? none : s;
}

// The result is meant as callerCategory for categorise, not as the frame's final category. For
// instance, pthreadCompute makes a point-to-point MPI call found directly below it
// mpiP2POtherThread.
CategoryRef ApplicationActivityCategoryPhylum::threadStartCategory(OrqSpecialKind kind) const
{
    switch (kind) {
    case OrqSpecialMain:
        return none;
    case OrqSpecialThread:
        return pthreadCompute;
    case OrqSpecialMpiThread:
        return mpiWorker;
    case OrqSpecialOmpThread:
        // An OpenMP thread counts as overhead until a region function appears in its stack and
        // turns the frames below it into omp.
        return ompRuntimeOutOfRegion;
    case OrqSpecialMpiMonitor:
        return mpiMonitor;
    case OrqSpecialOmpMonitor:
        return ompMonitor;
    default:
        // categorise treats null as none, so passing it on gives the same result as a main thread,
        // while callers can still tell that the kind starts no thread.
        return nullptr;
    }
}
