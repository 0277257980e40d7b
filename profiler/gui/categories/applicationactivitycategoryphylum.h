#pragma once

// What a CPU thread was doing in a sampled stack frame: computing on the main
// thread, on a pthread or in an OpenMP region; waiting in MPI, I/O, pthread
// synchronisation or for an accelerator; inside the OpenMP runtime; in an MPI
// or OpenMP helper thread; in the Python interpreter; sleeping; or in the
// profiler's own call-site tracing. One phylum per process.

#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/gui/categories/categoryphylum.h"

#include <QByteArray>
#include <QRegExp>
#include <QSet>
#include <QVector>

class Position;

class ApplicationActivityCategoryPhylum : public CategoryPhylum
{
public:
    // The process-wide phylum, built on first use (thread-safe).
    static const ApplicationActivityCategoryPhylum *instance();

    // The category of a frame, never null. callerPosition is the calling
    // frame's position (empty for an outermost frame), callerCategory the
    // category the calling frame got (null counts as NONE). The MPI, OpenMP
    // runtime, helper-thread and accelerator categories pass to callees.
    CategoryRef categorise(const QString &functionName, const QString &library, const Position &callerPosition,
                           CategoryRef callerCategory) const;
    // The category of the first user pattern (KYR_EXTRA_*_FUNCTIONS) that
    // matches the whole name, in definition order of the categories; null
    // when none does.
    CategoryRef extraFunctionCategory(const QString &functionName) const;
    // The user pattern of a category as read from the environment (empty
    // when unset, and for the categories that take none).
    QString extraFunctionPattern(CategoryRef category) const;

    // The caller category a thread's first frame is categorised with, by the
    // frame's special kind (main, thread, MPI thread, OpenMP thread, MPI and
    // OpenMP monitors); null for any other kind.
    CategoryRef threadStartCategory(OrqSpecialKind kind) const;

    const QSet<CategoryRef> &openMPCategories() const { return mOpenMPCategories; }
    const QSet<CategoryRef> &mpiCategories() const { return mMpiCategories; }

    // The categories, in the order of their members here.
    CategoryRef none = nullptr;
    CategoryRef mpiP2PMainThread = nullptr;
    CategoryRef mpiCollectiveMainThread = nullptr;
    CategoryRef mpiP2PInOmp = nullptr;
    CategoryRef mpiCollectiveInOmp = nullptr;
    CategoryRef mpiP2POtherThread = nullptr;
    CategoryRef mpiCollectiveOtherThread = nullptr;
    CategoryRef omp = nullptr;
    CategoryRef accelerator = nullptr;
    CategoryRef pthreadCompute = nullptr;
    CategoryRef ompRuntimeOutOfRegion = nullptr;
    CategoryRef ompRuntimeInRegion = nullptr;
    CategoryRef pthreadSync = nullptr;
    CategoryRef ioRead = nullptr;
    CategoryRef ioWrite = nullptr;
    CategoryRef ioReadInOmp = nullptr;
    CategoryRef ioWriteInOmp = nullptr;
    CategoryRef mpiWorker = nullptr;
    CategoryRef mpiMonitor = nullptr;
    CategoryRef ompMonitor = nullptr;
    CategoryRef unspecifiedSleeping = nullptr;
    CategoryRef pythonInterpreter = nullptr;
    CategoryRef callsiteTracingOverhead = nullptr;

    const CategoryGroup *mpiNormalGroup = nullptr;
    const CategoryGroup *mpiInOmpGroup = nullptr;
    const CategoryGroup *mpiOnPthreadGroup = nullptr;
    const CategoryGroup *ioGroup = nullptr;
    const CategoryGroup *ompRuntimeGroup = nullptr;

    // Built afresh by tests that change the KYR_EXTRA_*_FUNCTIONS switches;
    // the program uses instance().
    ApplicationActivityCategoryPhylum();

private:
    // One KYR_EXTRA_*_FUNCTIONS switch: the variable it was read from, its
    // text, and the expression compiled from it when the phylum was built
    // (each thread matches with copies of its own).
    struct ExtraFunctionPattern
    {
        CategoryRef category = nullptr;
        QByteArray variable;
        QString text;
        QRegExp expression;
        // Not empty and a valid expression.
        bool usable = false;
    };

    void readExtraFunctionPatterns();

    QSet<CategoryRef> mOpenMPCategories;
    QSet<CategoryRef> mMpiCategories;
    // In definition order of their categories (the address order).
    QVector<ExtraFunctionPattern> mExtraFunctionPatterns;
    bool mHasUsableExtraFunctionPatterns = false;
    // KYR_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION, read once with the patterns
    // rather than for every frame categorised.
    bool mCudaFramesByName = false;
    // Tells the phyla apart for the threads' matching state (a phylum
    // built later may live at the address of one gone).
    quint64 mSerial = 0;
};
