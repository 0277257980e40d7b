/*
 * Defines the categories of GPU stall reasons and maps them to and from numeric reason codes. A
 * static table supplies the texts, and its row order is also the code order, so a code is turned
 * into a category by position. The constructor looks up the named references by key, sets the
 * glyph and display orders from them, and finally fills the reverse map by running the forward
 * mapping over the codes. One shared instance is built on first use.
 */
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"

#include <QObject>

namespace {

// The texts are only marked for translation in the table; stallReasonCategories() translates them
// under the same "QObject" context, which has to match for a translation to be found.
struct StallReasonRow
{
    // The constructor finds the category by this text, so a change here must be made there too.
    const char *key;
    const char *id;
    const char *name;
    const char *toolTip;
    // A phrase starting in lower case, unlike the tool tip, which is a full sentence.
    const char *description;
};

// Codes -1 to 13, in this order.
const StallReasonRow stallReasonRows[] = {
    {"UNKNOWN_REASON", "unknown", QT_TRANSLATE_NOOP("QObject", "Unknown"),
     QT_TRANSLATE_NOOP("QObject",
                       "The stall reason is unknown. CUDA kernel analysis (PC sampling) may have been disabled."),
     QT_TRANSLATE_NOOP("QObject",
                       "stalled because of an unknown reason. CUDA kernel analysis (PC sampling) may have been disabled")},
    {"INVALID", "invalid", QT_TRANSLATE_NOOP("QObject", "Invalid"),
     QT_TRANSLATE_NOOP("QObject", "The stall reason is invalid."),
     QT_TRANSLATE_NOOP("QObject", "stalled for reasons that cannot be determined due to an internal error")},
    {"NONE", "selected", QT_TRANSLATE_NOOP("QObject", "Selected"),
     QT_TRANSLATE_NOOP("QObject", "No stall, instruction is selected for issue."),
     QT_TRANSLATE_NOOP("QObject", "selected for issue (not actually stalled).")},
    {"INST_FETCH", "inst_fetch", QT_TRANSLATE_NOOP("QObject", "Instruction fetch"),
     QT_TRANSLATE_NOOP("QObject", "Warp is blocked because next instruction is not yet available, because of an "
                                  "instruction cache miss, or because of branching effects."),
     QT_TRANSLATE_NOOP("QObject", "blocked because next instruction is not yet available, because of an instruction "
                                  "cache miss, or because of branching effects.")},
    {"EXEC_DEPENDENCY", "exec_dep", QT_TRANSLATE_NOOP("QObject", "Execution dependency"),
     QT_TRANSLATE_NOOP("QObject", "Instruction is waiting on an arithmetic dependency."),
     QT_TRANSLATE_NOOP("QObject", "waiting on an arithmetic dependency")},
    {"MEMORY_DEPENDENCY", "mem_dep", QT_TRANSLATE_NOOP("QObject", "Memory dependency"),
     QT_TRANSLATE_NOOP("QObject", "Warp is blocked because it is waiting for a memory access to complete."),
     QT_TRANSLATE_NOOP("QObject", "waiting for a memory access to complete")},
    {"TEXTURE", "texture", QT_TRANSLATE_NOOP("QObject", "Texture sub-system"),
     QT_TRANSLATE_NOOP("QObject", "Texture sub-system is fully utilized or has too many outstanding requests."),
     QT_TRANSLATE_NOOP("QObject",
                       "blocked as the texture sub-system was fully utilized or had too many outstanding requests")},
    {"SYNC", "sync", QT_TRANSLATE_NOOP("QObject", "Thread or memory barrier"),
     QT_TRANSLATE_NOOP("QObject",
                       "Warp is blocked as it is waiting at <tt>__syncthreads()</tt> or at a memory barrier."),
     QT_TRANSLATE_NOOP("QObject", "waiting at <tt>__syncthreads()</tt> or at a memory barrier")},
    {"CONSTANT_MEMORY_DEPENDENCY", "const_mem_dep", QT_TRANSLATE_NOOP("QObject", "__constant__ memory"),
     QT_TRANSLATE_NOOP("QObject",
                       "Warp is blocked waiting for __constant__ memory and immediate memory access to complete."),
     QT_TRANSLATE_NOOP("QObject",
                       "waiting for <tt>__constant__</tt> memory or immediate memory access to complete")},
    {"PIPE_BUSY", "pipe_busy", QT_TRANSLATE_NOOP("QObject", "Pipe busy"),
     QT_TRANSLATE_NOOP("QObject",
                       "Compute operation cannot be performed due to required resource not being available."),
     QT_TRANSLATE_NOOP("QObject", "compute operations blocked due to required resource not being available")},
    {"MEMORY_THROTTLE", "mem_throttle", QT_TRANSLATE_NOOP("QObject", "Memory throttle"),
     QT_TRANSLATE_NOOP("QObject", "Warp is blocked because there are too many pending memory operations."),
     QT_TRANSLATE_NOOP("QObject", "blocked because there were too many pending memory operations")},
    {"NOT_SELECTED", "not_selected", QT_TRANSLATE_NOOP("QObject", "Not selected"),
     QT_TRANSLATE_NOOP("QObject", "Warp was ready to issue, but some other warp issued instead."),
     QT_TRANSLATE_NOOP("QObject", "ready to issue, but some other warp issued instead")},
    {"OTHER", "other", QT_TRANSLATE_NOOP("QObject", "Other"), QT_TRANSLATE_NOOP("QObject", "Miscellaneous stall reason."),
     QT_TRANSLATE_NOOP("QObject", "blocked for some miscellaneous reason")},
    {"SLEEPING", "sleeping", QT_TRANSLATE_NOOP("QObject", "Sleeping"), QT_TRANSLATE_NOOP("QObject", "Warp is sleeping."),
     QT_TRANSLATE_NOOP("QObject", "sleeping")},
    {"DROPPED_SAMPLE", "dropped_sample", QT_TRANSLATE_NOOP("QObject", "Dropped samples"),
     QT_TRANSLATE_NOOP("QObject", "Samples dropped (not collected) by hardware due to backpressure/overflow."),
     QT_TRANSLATE_NOOP("QObject",
                       "from samples that were dropped (not collected) by hardware due to backpressure/overflow")},
};

// Emits one category per row and keeps the row order, on which categoryForReason depends. The
// texts are translated here, so they stay in the language that was active when the phylum was
// built. No flag is set for these categories.
std::vector<Category> stallReasonCategories()
{
    std::vector<Category> list;
    for (const StallReasonRow &row : stallReasonRows) {
        list.emplace_back(QString::fromLatin1(row.key), QString::fromLatin1(row.id), QObject::tr(row.name),
                          QObject::tr(row.toolTip), QObject::tr(row.description), 0);
    }
    return list;
}

} // namespace

const GpuStallReasonCategoryPhylum *GpuStallReasonCategoryPhylum::instance()
{
    // A function-local static is initialised once, even when threads make the first call together.
    // Its records never move, so the references handed out remain valid while it lives.
    static const GpuStallReasonCategoryPhylum phylum;
    return &phylum;
}

GpuStallReasonCategoryPhylum::GpuStallReasonCategoryPhylum()
    : CategoryPhylum({}, stallReasonCategories())
{
    // A key that no row has would give a null reference without any message.
    const auto c = [this](const char *key) { return findCategory(QString::fromLatin1(key)); };
    unknownReason = c("UNKNOWN_REASON");
    invalid = c("INVALID");
    none = c("NONE");
    instFetch = c("INST_FETCH");
    execDependency = c("EXEC_DEPENDENCY");
    memoryDependency = c("MEMORY_DEPENDENCY");
    texture = c("TEXTURE");
    sync = c("SYNC");
    constantMemoryDependency = c("CONSTANT_MEMORY_DEPENDENCY");
    pipeBusy = c("PIPE_BUSY");
    memoryThrottle = c("MEMORY_THROTTLE");
    notSelected = c("NOT_SELECTED");
    other = c("OTHER");
    sleeping = c("SLEEPING");
    droppedSample = c("DROPPED_SAMPLE");

    // Written in the opposite direction to the stored order: after the reversal texture comes
    // first and notSelected last.
    CategoryList glyph = {notSelected, sync,          pipeBusy,       sleeping,       droppedSample,
                          invalid,     other,         unknownReason,  none,           instFetch,
                          execDependency, memoryThrottle, constantMemoryDependency, memoryDependency, texture};
    std::reverse(glyph.begin(), glyph.end());
    setGlyphOrder(glyph);
    // There are no null entries, so the table shows one run of lines without separators.
    setDisplayTable({none, notSelected, sync, pipeBusy, sleeping, instFetch, execDependency, memoryThrottle,
                     constantMemoryDependency, memoryDependency, texture, droppedSample, other, unknownReason});
    // Leaves out unknownReason, invalid, none and droppedSample; none, for instance, stands for an
    // instruction that was selected and did not stall.
    mStallCategories = {instFetch, execDependency, memoryDependency, texture, sync, constantMemoryDependency,
                        pipeBusy, memoryThrottle, notSelected, other, sleeping};
    // Must come after unknownReason is set, since categoryForReason returns it for code -1. The
    // codes lead to different categories, so no insert overwrites an earlier one.
    for (int code = GpuStallUnknown; code <= GpuStallDropped; ++code)
        mReasons.insert(categoryForReason(code), code);
}

CategoryRef GpuStallReasonCategoryPhylum::categoryForReason(int reason) const
{
    // The unknown code lies below GpuStallInvalid, so it takes this branch together with codes
    // outside the table; the index below therefore stays within the rows.
    if (reason < GpuStallInvalid || reason > GpuStallDropped)
        return unknownReason;
    // The definition order is the code order from -1 on.
    return categories().at(reason + 1);
}

// Inverse of categoryForReason for the codes in the table. A null reference or one from another
// phylum gives GpuStallUnknown, the same answer as unknownReason itself, so the result alone does
// not tell them apart.
int GpuStallReasonCategoryPhylum::reasonForCategory(CategoryRef category) const
{
    return mReasons.value(category, GpuStallUnknown);
}
