// The source line texts of a merged tree's frames, from a profile's cache.

#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/sourcelinescache.h"

void MultiSamplePSVModelRootItem::setSourceLinesCache(const SourceLinesCache &cache)
{
    m_sourceLines = std::make_unique<SourceLinesCache>(cache);
}

QString MultiSamplePSVModelItem::sourceLine() const
{
    const Position &at = position();
    if (at.file.isEmpty() || at.line <= 0)
        return QString();
    const PSVModelItem *top = this;
    while (top->parent())
        top = top->parent();
    const auto *root = dynamic_cast<const MultiSamplePSVModelRootItem *>(top);
    const SourceLinesCache *lines = root ? root->sourceLinesCache() : nullptr;
    return lines ? lines->lineText(at.file.filePath(), at.line) : QString();
}
