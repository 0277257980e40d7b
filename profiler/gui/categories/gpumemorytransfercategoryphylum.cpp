/*
 * Defines a phylum with a single category, built on the first instance() call and kept for the
 * rest of the process, so its reference can be compared anywhere.
 */
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"

#include <QObject>

namespace {

std::vector<Category> memoryTransferCategories()
{
    std::vector<Category> list;
    list.emplace_back(QStringLiteral("MEMORY_TRANSFER"), QStringLiteral("memory_transfer"),
                      QObject::tr("Memory transfer"), QObject::tr("Memory transfer was detected."),
                      QObject::tr("memory transfer activity was detected."), 0);
    return list;
}

} // namespace

const GpuMemoryTransferCategoryPhylum *GpuMemoryTransferCategoryPhylum::instance()
{
    static const GpuMemoryTransferCategoryPhylum phylum;
    return &phylum;
}

GpuMemoryTransferCategoryPhylum::GpuMemoryTransferCategoryPhylum()
    : CategoryPhylum({}, memoryTransferCategories())
{
    // The base constructor has already stored the record; the lists below need this reference.
    memoryTransfer = findCategory(QStringLiteral("MEMORY_TRANSFER"));
    setGlyphOrder({memoryTransfer});
    setDisplayTable({memoryTransfer});
}
