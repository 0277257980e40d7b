/*
 * Keeps a tree of regions with their hit counts, enabled flags and colours. Items own their
 * children and hold a plain pointer to the root, through which they reach the colour store, the
 * total that shares divide by and the change signals. A refill calls resetHits() before it adds
 * hits, because that sizes the store the window numbers index. timeGlyphData() also reads the
 * root's total, mode and scalings, so these have to be set before it is called.
 */
#include "profiler/gui/categories/regions/regionsmodelitem.h"

#include <algorithm>

RegionsModelItem::RegionsModelItem(RegionsModelRootItem *model, CategoryRef region)
    : m_model(model), m_region(region)
{
}

// The children go first (the vector's own order), then the hits.
RegionsModelItem::~RegionsModelItem()
{
    m_children.clear();
}

void RegionsModelItem::appendChild(RegionsModelItem *child)
{
    // A second unique_ptr to the same object would delete it twice, hence the search before the
    // child is taken.
    if (!child || indexOfChild(child) >= 0)
        return;
    m_children.emplace_back(child);
    child->m_parent = this;
}

QList<RegionsModelItem *> RegionsModelItem::children() const
{
    QList<RegionsModelItem *> list;
    list.reserve(childCount());
    for (const std::unique_ptr<RegionsModelItem> &child : m_children)
        list.append(child.get());
    return list;
}

RegionsModelItem *RegionsModelItem::child(int row) const
{
    // The sign is tested before the cast: row -1 as std::size_t would be a huge index.
    return row >= 0 && row < childCount() ? m_children[std::size_t(row)].get() : nullptr;
}

int RegionsModelItem::indexOfChild(const RegionsModelItem *child) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

QString RegionsModelItem::name() const
{
    return categoryName(m_region);
}

QColor RegionsModelItem::colour() const
{
    const RegionsCategoryPhylum *phylum = m_model ? m_model->phylum() : nullptr;
    return phylum ? phylum->colour(m_region) : QColor();
}

void RegionsModelItem::setColour(const QColor &colour, bool notify)
{
    RegionsCategoryPhylum *phylum = m_model ? m_model->phylum() : nullptr;
    if (!phylum)
        return;
    // Read before the store is overwritten, or the comparison below would find no change.
    const QColor before = phylum->colour(m_region);
    phylum->setColour(m_region, colour);
    if (notify && before != colour)
        emit m_model->modelItemColourChanged();
}

void RegionsModelItem::setEnabled(bool enabled, bool notify)
{
    const bool changed = enabled != m_enabled;
    m_enabled = enabled;
    if (notify && changed && m_model)
        emit m_model->modelItemEnabledStatusChanged();
}

void RegionsModelItem::setEnabledRecursively(bool enabled, bool notify)
{
    for (const std::unique_ptr<RegionsModelItem> &child : m_children)
        child->setEnabledRecursively(enabled, false);
    m_enabled = enabled;
    if (notify && m_model)
        emit m_model->modelItemEnabledStatusChanged();
}

bool RegionsModelItem::isFullyEnabled() const
{
    // On a leaf all_of is true, so its own flag decides. In a mixed subtree this and
    // isFullyDisabled() are both false.
    return m_enabled && std::all_of(m_children.begin(), m_children.end(),
                                    [](const std::unique_ptr<RegionsModelItem> &c) { return c->isFullyEnabled(); });
}

bool RegionsModelItem::isFullyDisabled() const
{
    return !m_enabled && std::all_of(m_children.begin(), m_children.end(),
                                     [](const std::unique_ptr<RegionsModelItem> &c) { return c->isFullyDisabled(); });
}

float RegionsModelItem::percentage() const
{
    // The root's totalHits() hides the item's and returns the total set on the model, not a sum
    // over items. With 30 active and 20 sleeping hits of a total of 200 the result is 25.
    const qint64 total = m_model ? m_model->totalHits() : 0;
    if (total == 0)
        return 0.0f;
    return float(totalHits()) * 100.0f / float(total);
}

void RegionsModelItem::resetHits(int windowCount)
{
    m_windowHits = HitCountsRuns(windowCount);
    m_activeHits = 0;
    m_sleepingHits = 0;
}

void RegionsModelItem::addActiveHits(int window, int count)
{
    m_activeHits += count;
    addWindowHits(window, count);
}

void RegionsModelItem::addSleepingHits(int window, int count)
{
    m_sleepingHits += count;
    addWindowHits(window, count);
}

void RegionsModelItem::addWindowHits(int window, int count)
{
    // A window outside the store (a tree of more windows than the model was
    // reset for) counts in the totals only.
    if (window < 0 || window >= m_windowHits.windowCount())
        return;
    m_windowHits.at(window).addChildHits(count, 0, m_region);
}

RegionsTimeGlyphData RegionsModelItem::timeGlyphData() const
{
    RegionsTimeGlyphData glyph(m_model ? m_model->sharedPhylum() : QSharedPointer<RegionsCategoryPhylum>());
    glyph.bins = TimeGlyphData::Bins(m_windowHits.windowCount());
    if (m_model) {
        glyph.expectedSamples = m_model->totalHits();
        glyph.scope = quint32(m_model->mode());
        const QVector<HitCountsScaling> scalings = m_model->windowScalings();
        for (auto it = m_windowHits.begin(); it != m_windowHits.end(); ++it) {
            // With 10 windows but 8 scalings, windows 8 and 9 are left unfilled rather than read
            // past the end.
            if (it.window() >= scalings.size())
                continue;
            regionsWindowFiller(glyph.bins.at(it.window()), *it, scalings.at(it.window()));
        }
    }
    glyph.updateTotals();
    return glyph;
}

void RegionsModelItem::sortChildren()
{
    // Sorts the direct children only. Rows taken earlier no longer match, but item pointers stay
    // valid.
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const std::unique_ptr<RegionsModelItem> &a, const std::unique_ptr<RegionsModelItem> &b) {
                         return a->totalHits() > b->totalHits();
                     });
}

// The base class only stores this pointer; it must not use it yet, as m_phylum and the other root
// members are constructed after it.
RegionsModelRootItem::RegionsModelRootItem(const QSharedPointer<RegionsCategoryPhylum> &phylum)
    : RegionsModelItem(this, nullptr), m_phylum(phylum)
{
    // Queued connections need the type registered to carry the pointer as a signal argument.
    qRegisterMetaType<RegionsModelRootItem *>("RegionsModelRootItem*");
}

RegionsModelRootItem::~RegionsModelRootItem() = default;
