// The source line texts of a merged tree's frames, from a profile's cache.

#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/sourcelinescache.h"

#include <vector>

void MultiSamplePSVModelRootItem::setSourceLinesCache(const SourceLinesCache &cache)
{
    // Depth first, the node before its children, with a work list.
    std::vector<MultiSamplePSVModelItem *> pending{this};
    while (!pending.empty()) {
        MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        const Position &position = node->position();
        if (!position.file.isEmpty() && position.line > 0)
            node->setSourceLine(cache.lineText(position.file.filePath(), position.line));
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.push_back(node->multiChild(i));
    }
}
