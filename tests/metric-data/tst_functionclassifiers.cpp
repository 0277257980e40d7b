/*
 * Runs one table of stack frames through all the name classifiers and compares their combined
 * answers, written as one line of text per frame. The table is used three ways: by several threads
 * at once, by child processes that repeat the threaded run, and row by row as test data. The
 * threaded run has to come before any other use of the classifiers in a process, because it is
 * about their first use. Two further tests cover what a fixed table cannot: a setting in the
 * environment, and strings whose text changes or whose storage is reused.
 */
#include "common/position.h"
#include "common/syscalls.h"
#include "profiler/data/functionclassifiers.h"
#include "testmain.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// Plain character pointers to literals; the conversion to QString happens at the point of use.
struct Frame
{
    const char *name;
    const char *library;
    // Empty for most rows. It decides the answer for a frame such as "body", whose own name says
    // nothing.
    const char *caller;
    // The words in the order in which classify adds them, with single spaces between. An empty
    // text means that no classifier claims the frame.
    const char *expected;
};

// What every classifier says of one frame, in one line.
QString classify(const QString &name, const QString &library = QString(), const QString &caller = QString())
{
    QStringList parts;
    if (isMPIFunction(name))
        parts << QStringLiteral("mpi");
    if (isSHMEMFunction(name))
        parts << QStringLiteral("shmem");
    QString rest;
    // The collective check gets the name without its prefix: "MPI_Allreduce" leaves "Allreduce",
    // which adds "+coll". File functions such as "MPI_File_read_all" are turned down here though
    // they count as MPI above.
    if (isMPINonFileFunction(name, rest))
        parts << QStringLiteral("rest=") + rest + (isMPICollective(rest) ? QStringLiteral("+coll") : QString());
    bool isRead = false;
    // The flag has a meaning only when the call returns true. "write" stands for whatever is not a
    // read, so "MPI_File_open" and "__close_nocancel" come under it.
    if (isIOFunction(name, isRead))
        parts << (isRead ? QStringLiteral("read") : QStringLiteral("write"));
    // Covers calls that may wait: "pthread_mutex_lock" is one, "pthread_mutex_unlock" is not. A
    // version suffix such as "@@GLIBC_2.3.2" does not matter.
    if (isPthreadSyncFunction(name))
        parts << QStringLiteral("sync");
    if (isOpenMPRuntimeFunction(name))
        parts << QStringLiteral("omp");
    if (isOpenMPRuntimeLibraryFrame(name, Position()))
        parts << QStringLiteral("omp-lib");
    // Either the name or the caller can decide. "main._omp_fn.0" needs no caller, while "body"
    // counts because of "_cray$mt_execute_parallel"; under that same caller "x_cray$mt_y" does
    // not, being runtime code itself.
    if (isOpenMPRegionFunction(name, Position(caller)))
        parts << QStringLiteral("region");
    // The library is enough on its own: "compute" counts in libcudart.so.11.0 but not in
    // libm.so.6.
    if (isGPURuntimeFrame(name, library))
        parts << QStringLiteral("gpu");
    if (isMPIProgressThread(name))
        parts << QStringLiteral("progress");
    // Zero means no family and adds nothing. A family does not imply the "omp" answer:
    // "_new_slave_entry" has family 4 without it.
    if (const int family = openMPRuntimeFamily(name))
        parts << QStringLiteral("family=%1").arg(family);
    return parts.join(QLatin1Char(' '));
}

const std::vector<Frame> &frames()
{
    // The language guarantees that a local static is built once even when threads arrive together;
    // the others wait, then read the constant table without a lock.
    static const std::vector<Frame> table = {
        {"MPI_Allreduce", "", "", "mpi rest=Allreduce+coll"},
        {"pmpi_allreduce", "", "", "mpi rest=allreduce+coll"},
        {"mpi_allreduce_", "", "", "mpi rest=allreduce_+coll"},
        {"_PMI_Barrier", "", "", "mpi rest=PMI_Barrier"},
        {"MPI_Send", "", "", "mpi rest=Send"},
        {"MPI_Finalize", "", "", "mpi rest=Finalize+coll"},
        {"MPI_Reduce_scatter_block", "", "", "mpi rest=Reduce_scatter_block+coll"},
        {"MPI_File_read_all", "", "", "mpi read"},
        {"MPI_File_write_at", "", "", "mpi write"},
        {"MPI_File_open", "", "", "mpi write"},
        {"MPI_File_set_errhandler", "", "", "mpi"},
        {"MPI_File_get_size", "", "", "mpi read"},
        {"shmem_barrier_all", "", "", "mpi shmem rest=barrier_all"},
        {"START_PES", "", "", "mpi shmem rest=PES"},
        {"__GI___libc_read", "", "", "read"},
        {"__read_nocancel", "", "", "read"},
        {"pread64", "", "", "read"},
        {"__xstat64", "", "", "read"},
        {"_IO_new_file_fopen", "", "", "write"},
        {"__close_nocancel", "", "", "write"},
        {"fopen", "", "", ""},
        {"fclose", "", "", ""},
        {"pthread_mutex_lock", "", "", "sync"},
        {"__pthread_mutex_lock", "", "", "sync"},
        {"pthread_cond_wait@@GLIBC_2.3.2", "", "", "sync"},
        {"sem_timedwait64", "", "", "sync"},
        {"pthread_mutex_unlock", "", "", ""},
        {"hxfoo", "", "", "omp"},
        {"_mpfoo", "", "", "omp"},
        {"x_cray$mt_y", "", "", "omp"},
        {"x_cray$mt$y", "", "", ""},
        {"<unknown> in libgomp.so.1", "", "", "omp omp-lib"},
        {"main._omp_fn.0", "", "", "region"},
        {"L_main_12", "", "L_kmp_invoke_pass_parms", "region"},
        {"body", "", "_cray$mt_execute_parallel", "region"},
        {"x_cray$mt_y", "", "_cray$mt_execute_parallel", "omp"},
        {"anything", "", "_cray$mt_start_two_code_parallel", "region"},
        {"gomp_thread_start", "", "", "omp family=1"},
        {"__kmp_launch_worker", "", "", "omp family=2"},
        {"_mp_slave", "", "", "omp family=3"},
        {"_new_slave_entry", "", "", "family=4"},
        {"orte_progress_thread_engine", "", "", "progress"},
        {"cudaMemcpy", "", "", "gpu"},
        {"cuLaunchKernel", "", "", "gpu"},
        {"cublasSgemm", "", "", ""},
        {"compute", "libcudart.so.11.0", "", "gpu"},
        {"compute", "libamdhip64.so", "", "gpu"},
        {"compute", "libm.so.6", "", ""},
    };
    return table;
}

// Every frame of the table; the first mismatch, or an empty text.
QString classifyAll()
{
    for (const Frame &frame : frames()) {
        const QString found = classify(QLatin1String(frame.name), QLatin1String(frame.library),
                                       QLatin1String(frame.caller));
        // Returned as text rather than checked here, because this runs in worker threads and the
        // checks are made in the test's own thread.
        if (found != QLatin1String(frame.expected))
            return QStringLiteral("%1: %2").arg(QLatin1String(frame.name), found);
    }
    return QString();
}

} // namespace

// QTest runs the private slots in the order of their declaration, so moving one ahead of the first
// would use the classifiers too early.
class FunctionClassifiersTest : public QObject
{
    Q_OBJECT

private slots:
    // First, so that these calls are the first uses of the pattern lists.
    void firstUseFromManyThreads();
    void firstUseInFreshProcesses();
    void names_data();
    void names();
    void cudaFramesByFunction();
    void answersFollowTheText();
};

void FunctionClassifiersTest::firstUseFromManyThreads()
{
    const int threadCount = 8;
    // Counts down from 8 as threads arrive. None leaves its loop until the last one has brought it
    // to 0.
    QAtomicInt waiting(threadCount);
    // Sized in advance, so that each thread writes to an element of its own and the vector is not
    // reallocated meanwhile.
    std::vector<QString> results(threadCount);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < threadCount; ++i) {
        // The lambda refers to locals of this function, so they must outlive the threads.
        // QThread::create leaves the object to its caller, hence the unique_ptr.
        threads.emplace_back(QThread::create([&waiting, &results, i] {
            // Start together, so that the first calls overlap.
            waiting.deref();
            while (waiting.loadAcquire() > 0)
                QThread::yieldCurrentThread();
            results[size_t(i)] = classifyAll();
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads)
        QVERIFY(thread->wait(60000));
    for (const QString &result : results)
        QCOMPARE(result, QString());
}

// A race on first use shows only now and then, so fresh processes repeat it.
void FunctionClassifiersTest::firstUseInFreshProcesses()
{
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        // Puts error output into the same stream, so that readAll below shows everything the child
        // printed.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    TestSupport::selfArguments({QStringLiteral("firstUseFromManyThreads")}));
        QVERIFY(child.waitForFinished(60000));
        // A crash shows in the exit status, a failed check in the exit code, so both are looked
        // at.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }
}

void FunctionClassifiersTest::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("expected");
    for (const Frame &frame : frames()) {
        // All three texts go into the row's name, as "compute" occurs with three libraries and
        // "x_cray$mt_y" with two callers.
        const QString row = QStringLiteral("%1 %2 %3").arg(QLatin1String(frame.name), QLatin1String(frame.library),
                                                           QLatin1String(frame.caller));
        QTest::newRow(qPrintable(row.trimmed())) << QString::fromLatin1(frame.name) << QString::fromLatin1(frame.library)
                                                 << QString::fromLatin1(frame.caller)
                                                 << QString::fromLatin1(frame.expected);
    }
}

void FunctionClassifiersTest::names()
{
    QFETCH(QString, name);
    QFETCH(QString, library);
    QFETCH(QString, caller);
    // QTEST fetches the "expected" column itself, which is why it is not fetched above.
    QTEST(classify(name, library, caller), "expected");
}

// The results are collected first and checked after the variable is removed. A failing check
// leaves the function at once and would otherwise leave the variable set for the tests that
// follow.
void FunctionClassifiersTest::cudaFramesByFunction()
{
    sc_setenv("KYR_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION", "1", 1);
    // With the setting on, being in libcudart is no longer enough and the function's name has to
    // match. The HIP library still counts by itself.
    const bool unnamedInCudart = isGPURuntimeFrame(QStringLiteral("compute"), QStringLiteral("libcudart.so.12"));
    const bool namedInCudart = isGPURuntimeFrame(QStringLiteral("cudaLaunch"), QStringLiteral("libcudart.so.12"));
    const bool inHip = isGPURuntimeFrame(QStringLiteral("compute"), QStringLiteral("libamdhip64.so"));
    sc_setenv("KYR_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION", "off", 1);
    // The same question as the first one, with the opposite answer: the value "off" counts as not
    // set, and the change takes effect within the running process.
    const bool switchedOff = isGPURuntimeFrame(QStringLiteral("compute"), QStringLiteral("libcudart.so.12"));
    sc_unsetenv("KYR_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION");
    QVERIFY(!unnamedInCudart);
    QVERIFY(namedInCudart);
    QVERIFY(inHip);
    QVERIFY(switchedOff);
}

CORVETH_TEST_GUILESS_MAIN(FunctionClassifiersTest)
#include "tst_functionclassifiers.moc"

// The answers are remembered by where a name's text is stored as well as by
// the text: a name changed after it was classified, and many names that
// come and go at reused addresses, are answered for what they say.
void FunctionClassifiersTest::answersFollowTheText()
{
    QString name = QStringLiteral("MPI_Send");
    // Gives the string storage of its own before it is classified, so that the write to its first
    // character can change the text in place.
    name.detach();
    QCOMPARE(classify(name), QStringLiteral("mpi rest=Send"));
    name[0] = QLatin1Char('X');
    QCOMPARE(classify(name), QString());
    // Replaces "XPI_" and leaves "pthread_mutex_lock@Send", where the part from the @ on is
    // ignored like a version.
    name.replace(0, 4, QStringLiteral("pthread_mutex_lock@"));
    QCOMPARE(classify(name), QStringLiteral("sync"));

    bool isRead = false;
    for (int i = 0; i < 5000; ++i) {
        // Fresh texts, freed at once, so that their addresses come round again.
        const QString temporary = QString::fromLatin1(i % 2 ? "read" : "MPI_Barrier");
        // Odd rounds ask about "read" and even ones about "MPI_Barrier", so an answer left over
        // from the previous text at the same address would be the wrong one.
        QCOMPARE(isIOFunction(temporary, isRead), bool(i % 2));
        QCOMPARE(isMPIFunction(temporary), !(i % 2));
    }
}
