/*
 * Sorts function names into MPI, I/O, pthread synchronisation, OpenMP and GPU runtime classes. For
 * the first four, computeBits() runs all name tests once and packs the answers into a bit mask,
 * and the public predicates merely test a bit of it. Two caches per thread stand before it:
 * patternBits() looks up the text's address, then rememberedBits() the characters. This holds only
 * as long as the bits depend on nothing but the name. Tests that also need a caller, a file or a
 * library are therefore made outside the mask, on every call.
 */
#include "profiler/data/functionclassifiers.h"

#include "common/envswitches.h"
#include "common/position.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <vector>

// Each list is a function-local static: C++ builds it exactly once, and a
// second thread that arrives meanwhile waits for it.

namespace {

// The alternatives of a list, each the format with one base pattern, in
// one expression that must match the whole name: one pass of the matcher
// instead of one per alternative.
QString alternatives(const char *const *bases, int count, const char *format, bool anyCase)
{
    // The group around the joined parts keeps each '|' inside it, so that two lists can themselves
    // be joined by '|', as readPatterns() does, and so that ignoring case stays limited to one
    // list.
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::fromLatin1(format).arg(QLatin1String(bases[i]));
    return QString::fromLatin1(anyCase ? "(?i:%1)" : "(?:%1)").arg(parts.join(QLatin1Char('|')));
}

// Takes the array by reference so that its length is deduced; a pattern added to a list needs no
// count to be updated.
template <int N>
QString alternatives(const char *const (&bases)[N], const char *format, bool anyCase = false)
{
    return alternatives(bases, N, format, anyCase);
}

// Anchoring makes the expression match whole names, so "read" does not accept "thread_main".
// optimize() compiles the pattern at once instead of leaving that to later use.
QRegularExpression wholeName(const QString &pattern)
{
    QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    expression.optimize();
    return expression;
}

bool matches(const QRegularExpression &expression, const QString &name)
{
    return expression.match(name).hasMatch();
}

bool startsWithAny(const QString &name, std::initializer_list<const char *> prefixes,
                   Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix), sensitivity))
            return true;
    }
    return false;
}

// Covers the decorated forms of a C library function around its base name. "__GI___read_nocancel"
// matches as "__GI", "___", "read" and "_nocancel", and "pread64" as "pread" and "64".
const char ioTemplate[] = "(__GI)?_*%1(_nocancel)?(64)?";

// Calls that move the file position or query a file's status count as reads here. Brackets in a
// base are escaped, as they would otherwise form a character class, and a ".*" at either end
// accepts further decoration of the name.
const char *const readBases[] = {
    "read(v)?", "pread(v)?", "lseek", "llseek", "fseek", "fsetpos", "rewind", "stat", "fstat", "fstatat", "lstat",
    "\\[PYTHON_IO_READ\\]", "libc_read", ".*_xstat", ".*__stat", ".*_IO_(new_|old_)?file_seekoff.*",
    ".*_IO_file_seekoff_mmap.*", ".*_IO_file_xsgetn.*", ".*_IO_file_stat.*", ".*_IO_(new_|old_)?file_underflow.*",
    ".*_IO_file_underflow_mmap.*", ".*_IO_file_underflow_maybe_mmap.*", ".*_IO_file_read.*", ".*_IO_file_seek.*",
    ".*_IO_wfile_underflow.*", ".*_IO_wfile_seekoff.*",
};

const char *const mpiReadBases[] = {
    "mpi_file_read.*", "mpi_file_iread.*", "mpi_file_seek.*", "mpi_file_get.*", "mpi_file_c2f.*", "mpi_file_f2c.*",
};

// Opening, closing, flushing and unlinking count as writes, along with the write calls themselves.
const char *const writeBases[] = {
    "write(v)?", "pwrite(v)?", "open", "creat", "close", "sync", "fsync", "fdatasync", "msync",
    "sync_file_range(2)?", "unlink", "\\[PYTHON_IO_WRITE\\]", "libc_write", ".*_IO_file_close.*",
    ".*_IO_file_close_mmap.*", ".*_IO_(new_|old_)?file_overflow.*", ".*_IO_file_open.*",
    ".*_IO_(new_|old_)?file_fopen.*", ".*_IO_(new_|old_)?file_write.*", ".*_IO_(new_|old_)?file_sync.*",
    ".*_IO_(new_|old_)?file_close_it.*", ".*_IO_(new|old)_file_xsputn.*", ".*_IO_wfile_xsputn.*",
    ".*_IO_wfile_sync.*", ".*_IO_wfile_overflow.*",
};

const char *const syncBases[] = {
    "pthread_barrier_wait", "pthread_cond_(timed|clock)?wait", "pthread_join", "__GI___pthread_timedjoin_ex",
    "pthread_(timed|clock)join_ex", "pthread_(timed|clock)join_np", "pthread_mutex_(timed|clock)?lock",
    "pthread_rwlock_(timed|clock)?rdlock", "pthread_rwlock_(timed|clock)?wrlock", "pthread_spin_lock",
    "sched_yield", "(old_|new_)?sem_wait", "(old_|new_)?sem_trywait", "(old_|new_)?sem_wait_slow",
    "(old_|new_)?sem_wait_fast", "sem_(timed|clock)wait", "\\[PYTHON_PTHREAD_SYNC\\]",
};

// The C library names must match in exact case, the MPI ones in any, which accepts both
// "MPI_File_read_all" and a Fortran "mpi_file_read_all_".
const QRegularExpression &readPatterns()
{
    static const QRegularExpression expression =
        wholeName(alternatives(readBases, ioTemplate) + QLatin1Char('|') + alternatives(mpiReadBases, ioTemplate, true));
    return expression;
}

const QRegularExpression &writePatterns()
{
    static const QRegularExpression expression = wholeName(alternatives(writeBases, ioTemplate));
    return expression;
}

// The optional tail from '@' accepts symbols with a version, such as
// "pthread_cond_wait@@GLIBC_2.3.2".
const QRegularExpression &syncPatterns()
{
    static const QRegularExpression expression = wholeName(alternatives(syncBases, "_*%1(64)?(@.*)?"));
    return expression;
}

// What the classifiers say of one name, as bits.
enum PatternBit : quint8 {
    ReadBit = 1,
    WriteBit = 2,
    SyncBit = 4,
    MpiBit = 8,
    // Set for reads and writes, and also for MPI file functions that neither list matches; those
    // carry this bit without ReadBit or WriteBit.
    IoBit = 16,
    OpenMPRuntimeBit = 32,
    OpenMPOutlinedBit = 64
};

// Declared here for computeBits() and defined further down in a second unnamed namespace, which
// within one source file is the same namespace as this one.
bool mpiByName(const QString &name);
bool openMPRuntimeByName(const QString &name);

// Searches the whole name because the marker follows the name of the enclosing function, as in
// GCC's "main._omp_fn.0".
bool namesOutlinedRegion(const QString &name)
{
    return name.contains(QLatin1String("_omp_fn")) || name.contains(QLatin1String(".omp_fn."))
        || name.contains(QLatin1String(" [OpenMP"));
}

// Runs every test on the name, since the classes may overlap: "MPI_File_read_all" gets ReadBit,
// MpiBit and IoBit, 1 + 8 + 16 = 25.
quint8 computeBits(const QString &name)
{
    quint8 bits = 0;
    if (matches(readPatterns(), name))
        bits |= ReadBit;
    if (matches(writePatterns(), name))
        bits |= WriteBit;
    if (matches(syncPatterns(), name))
        bits |= SyncBit;
    if (mpiByName(name))
        bits |= MpiBit;
    bool isWrite = bits & WriteBit;
    // The remaining MPI file functions count as I/O that is not a read. "MPI_File_write_all" thus
    // ends with 8 + 16 = 24, while "MPI_File_set_errhandler" does no I/O and keeps MpiBit alone.
    if (!isWrite && !(bits & ReadBit) && name.startsWith(QLatin1String("mpi_file_"), Qt::CaseInsensitive)
        && !name.contains(QLatin1String("errhandler"), Qt::CaseInsensitive))
        isWrite = true;
    if ((bits & ReadBit) || isWrite)
        bits |= IoBit;
    if (openMPRuntimeByName(name))
        bits |= OpenMPRuntimeBit;
    if (namesOutlinedRegion(name))
        bits |= OpenMPOutlinedBit;
    return bits;
}

// The expressions cost microseconds a name, and a profile classifies the
// same few thousand function names again and again: each thread remembers
// its answers (a thread of its own needs no lock). The memory is bounded:
// past the limit the remembered names are dropped and learnt anew.
constexpr int kMaxRememberedNames = 1 << 16;

quint8 rememberedBits(const QString &name)
{
    thread_local QHash<QString, quint8> remembered;
    const auto found = remembered.constFind(name);
    if (found != remembered.constEnd())
        return *found;
    const quint8 bits = computeBits(name);
    // Cleared before the insertion, so the newest name is always kept and the table never holds
    // more than 65536 names.
    if (remembered.size() >= kMaxRememberedNames)
        remembered.clear();
    remembered.insert(name, bits);
    return bits;
}

// The frames' names are interned when a profile is read, so the same name
// comes back as the same shared text. A small table by the text's address
// answers those without hashing the characters; it holds a copy of each
// text it answers for, so the text cannot change or be freed while its
// slot names it.
constexpr std::size_t kAddressSlots = 1024;

quint8 patternBits(const QString &name)
{
    struct Slot
    {
        QString name;
        quint8 bits = 0;
        // Tells an unused slot from one that answers 0. Without it, an empty name could match the
        // default text of an unused slot and take its bits as an answer.
        bool filled = false;
    };
    thread_local std::vector<Slot> table(kAddressSlots);
    const QChar *data = name.constData();
    // The low four address bits hardly differ between heap blocks, so they are shifted out to
    // spread the texts over the slots. Address 0x12340 gives 0x1234, and modulo 1024 that is slot
    // 564. Two texts that share a slot simply replace each other.
    Slot &slot = table[(quintptr(data) >> 4) % kAddressSlots];
    if (slot.filled && slot.name.constData() == data && slot.name.size() == name.size())
        return slot.bits;
    const quint8 bits = rememberedBits(name);
    slot.name = name;
    slot.bits = bits;
    slot.filled = true;
    return bits;
}

// Holds lower-case names without the "MPI_" prefix, each also with the trailing underscore that
// many Fortran compilers append.
const QSet<QString> &collectiveNames()
{
    static const QSet<QString> names = [] {
        const char *const bases[] = {
            "barrier", "bcast", "finalize", "gather", "gatherv", "scatter", "scatterv", "allgather", "allgatherv",
            "alltoall", "alltoallv", "alltoallw", "allreduce", "reduce", "reduce_scatter", "scan", "exscan",
            "reduce_scatter_block",
        };
        QSet<QString> set;
        for (const char *base : bases) {
            set.insert(QLatin1String(base));
            set.insert(QLatin1String(base) + QLatin1Char('_'));
        }
        return set;
    }();
    return names;
}

const char *const openMPLibraries[] = {
    "libgomp.so", "libiomp5.so", "libpgmp.so", "libomp.so", "libcraymp.so", "libxlsmp.so",
};

} // namespace

bool isSHMEMFunction(const QString &name)
{
    return name.startsWith(QLatin1String("shmem_"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("start_pes"), Qt::CaseInsensitive) == 0;
}

namespace {

// SHMEM functions count as MPI throughout, as they share its bit.
bool mpiByName(const QString &name)
{
    return startsWithAny(name, {"MPI_", "PMPI_", "_PMI_", "OMPI_"}, Qt::CaseInsensitive) || isSHMEMFunction(name);
}

bool openMPRuntimeByName(const QString &name)
{
    // The empty position means that only the name itself can identify the library here, which
    // keeps the cached answer independent of where a frame lies.
    if (isOpenMPRuntimeLibraryFrame(name, Position()))
        return true;
    if (startsWithAny(name, {"omp_", "gomp_", "GOMP_", "__kmp_", "L_kmp", "__kmpc_", "_lomp_", "_mp", "hx", "__hx",
                             "nvomp"}))
        return true;
    // A name with "cray$mt" belongs to the runtime unless it has "cray$mt$".
    // isOpenMPRegionFunction() applies the exact opposite of this test to callees of
    // "_cray$mt_execute_parallel", so the two must change together.
    return name.contains(QLatin1String("cray$mt")) && !name.contains(QLatin1String("cray$mt$"));
}

} // namespace

bool isMPIFunction(const QString &name)
{
    return patternBits(name) & MpiBit;
}

// Sets `rest` only when it returns true: the part after the first underscore, "Bcast" for both
// "MPI_Bcast" and "PMPI_Bcast". That is the form isMPICollective() expects.
bool isMPINonFileFunction(const QString &name, QString &rest)
{
    if (name.startsWith(QLatin1String("MPI_File_"), Qt::CaseInsensitive) || !isMPIFunction(name))
        return false;
    const int underscore = name.indexOf(QLatin1Char('_'));
    rest = underscore < 0 ? QString() : name.mid(underscore + 1);
    return true;
}

// Ignores case but wants the whole rest to match: "Allreduce" is found, the non-blocking
// "Iallreduce" is not.
bool isMPICollective(const QString &rest)
{
    return collectiveNames().contains(rest.toLower());
}

// `isRead` is set in every case, and is false when the function is no I/O at all. True with
// `isRead` false covers writes and the other MPI file functions.
bool isIOFunction(const QString &name, bool &isRead)
{
    const quint8 bits = patternBits(name);
    isRead = bits & ReadBit;
    return bits & IoBit;
}

bool isPthreadSyncFunction(const QString &name)
{
    return patternBits(name) & SyncBit;
}

bool isOpenMPRuntimeFunction(const QString &name)
{
    return patternBits(name) & OpenMPRuntimeBit;
}

bool isOpenMPOutlinedFunction(const QString &name)
{
    return patternBits(name) & OpenMPOutlinedBit;
}

// Looks for a marker in the name first. Failing that, the caller decides: a function is taken as a
// region when one of the listed runtime entry points called it, in the first two cases only if its
// name also fits.
bool isOpenMPRegionFunction(const QString &name, const Position &callerPosition)
{
    if (isOpenMPOutlinedFunction(name))
        return true;
    const QString &caller = callerPosition.function;
    if (caller == QLatin1String("L_kmp_invoke_pass_parms") && name.startsWith(QLatin1String("L_")))
        return true;
    if (caller == QLatin1String("_cray$mt_execute_parallel")
        && (!name.contains(QLatin1String("cray$mt")) || name.contains(QLatin1String("cray$mt$"))))
        return true;
    return caller == QLatin1String("_cray$mt_start_one_code_parallel")
        || caller == QLatin1String("_cray$mt_start_two_code_parallel");
}

// Considers only frames whose name contains "<unknown>", then looks for a known library in the
// name or the file name. "<unknown>" in "libgomp.so.1" is accepted, in "libm.so.6" it is not.
bool isOpenMPRuntimeLibraryFrame(const QString &name, const Position &position)
{
    if (!name.contains(QLatin1String("<unknown>")))
        return false;
    const QString fileName = position.file.fileName();
    for (const char *library : openMPLibraries) {
        const QLatin1String text(library);
        if (name.contains(text) || (!fileName.isEmpty() && fileName.contains(text)))
            return true;
    }
    return false;
}

bool isGPURuntimeFrame(const QString &name, const QString &library)
{
    return isGPURuntimeFrame(name, library, envSwitchEnabled("CATEGORIZE_CUDA_FRAMES_BY_FUNCTION"));
}

bool isGPURuntimeFrame(const QString &name, const QString &library, bool cudaByName)
{
    bool cuda = startsWithAny(library, {"libcudart.so", "libcuda.so", "libcupti.so"});
    // The name test replaces the library's answer and is not added to it: with `cudaByName` set, a
    // frame in libcuda.so with an unrelated name is not CUDA. The ROCm test below uses the library
    // alone, so it cannot succeed for an empty one.
    if (library.isEmpty() || cudaByName) {
        cuda = startsWithAny(name, {"cuda", "__cuda", "CU_ETID_", "cudbg"}) || isCudaApiName(name)
            || startsWithAny(name, {"__pgi_uacc_cuda_", "__nv_uacc_cuda_"});
    }
    const bool rocm = startsWithAny(library, {"libamdhip", "libroctracer", "libhsa-runtime"});
    return cuda || rocm;
}

// The length is tested first because at(3) needs four characters. "cuMemAlloc" passes; "cube"
// fails at its third character and "cuGLInit" at its fourth.
bool isCudaApiName(const QString &name)
{
    // cu[A-Z][a-z].* with exact case, tested without a regular expression.
    return name.size() >= 4 && name.at(0) == QLatin1Char('c') && name.at(1) == QLatin1Char('u')
        && name.at(2) >= QLatin1Char('A') && name.at(2) <= QLatin1Char('Z') && name.at(3) >= QLatin1Char('a')
        && name.at(3) <= QLatin1Char('z');
}

bool isMPIProgressThread(const QString &name)
{
    return name == QLatin1String("orte_progress_thread_engine") || name == QLatin1String("btl_openib_async_thread");
}

// Compares prefixes, so "GOMP_taskwait_depend" also gives 1. No prefix in the table begins
// another, so the order of the entries does not affect the result; 0 means that none fits.
int openMPRuntimeFamily(const QString &name)
{
    static const struct
    {
        const char *prefix;
        int family;
    } families[] = {
        {"omp_in_final", 1}, {"GOMP_taskwait", 1}, {"gomp_thread_start", 1}, {"__kmp_launch_worker", 2},
        {"_new_slave_entry", 4}, {"_mp_pcpu_wait", 3}, {"_mp_slave", 3},
    };
    for (const auto &entry : families) {
        if (name.startsWith(QLatin1String(entry.prefix)))
            return entry.family;
    }
    return 0;
}
