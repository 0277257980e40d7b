#pragma once

// GPU memory transfers: one category, the key of every memory-transfer glyph
// bin. One phylum per process.

#include "profiler/gui/categories/categoryphylum.h"

class GpuMemoryTransferCategoryPhylum : public CategoryPhylum
{
public:
    static const GpuMemoryTransferCategoryPhylum *instance();

    CategoryRef memoryTransfer = nullptr;

    GpuMemoryTransferCategoryPhylum();
};
