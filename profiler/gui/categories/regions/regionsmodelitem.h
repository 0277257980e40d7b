#pragma once

// The regions model: one item per region with the region's samples per
// sample window, its share of the selected samples, its colour (kept by the
// regions family) and whether the user enabled it. The root is a QObject
// that carries the two change signals; the items emit them on their root.
// A regions policy creates the items once and refills their hits after
// every rebuild of the stack trees. GUI thread only.

#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/gui/categories/categoryphylum.h"
#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/regionscategoryphylum.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QVector>

#include <memory>
#include <vector>

class RegionsModelRootItem;

class RegionsModelItem
{
public:
    RegionsModelItem(RegionsModelRootItem *model, CategoryRef region);
    ~RegionsModelItem();

    RegionsModelItem(const RegionsModelItem &) = delete;
    RegionsModelItem &operator=(const RegionsModelItem &) = delete;

    // Takes ownership of the child and becomes its parent; a child that is
    // already one of this item's is left where it is.
    void appendChild(RegionsModelItem *child);
    RegionsModelItem *parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    QList<RegionsModelItem *> children() const;
    RegionsModelItem *child(int row) const;
    // The child's row, -1 for an item that is not a child.
    int indexOfChild(const RegionsModelItem *child) const;

    RegionsModelRootItem *model() const { return m_model; }
    CategoryRef region() const { return m_region; }
    // The region's name; empty for the root's own item.
    QString name() const;
    // The colour the regions family gives the region.
    QColor colour() const;
    // Stores the colour in the regions family; with notify, a colour that
    // differs from the stored one is announced on the model.
    void setColour(const QColor &colour, bool notify);

    bool isEnabled() const { return m_enabled; }
    // With notify, a changed flag is announced on the model.
    void setEnabled(bool enabled, bool notify);
    // Every descendant and then this item, silently; with notify one
    // announcement afterwards, changed or not.
    void setEnabledRecursively(bool enabled, bool notify);
    bool isFullyEnabled() const;
    bool isFullyDisabled() const;

    qint64 activeHits() const { return m_activeHits; }
    qint64 sleepingHits() const { return m_sleepingHits; }
    qint64 totalHits() const { return m_activeHits + m_sleepingHits; }
    // The share of the model's total in percent (0 for a total of 0).
    float percentage() const;
    // Empties the hits and sizes the per-window store for the windows.
    void resetHits(int windowCount);
    // Both add to the window's hits as active time of the region; only the
    // item's totals tell active and sleeping hits apart.
    void addActiveHits(int window, int count);
    void addSleepingHits(int window, int count);
    const HitCountsRuns &windowHits() const { return m_windowHits; }
    // The region's glyph over the model's windows and weights.
    RegionsTimeGlyphData timeGlyphData() const;
    // Largest total first; equal totals keep their order.
    void sortChildren();

private:
    void addWindowHits(int window, int count);

    RegionsModelRootItem *m_model = nullptr;
    RegionsModelItem *m_parent = nullptr;
    std::vector<std::unique_ptr<RegionsModelItem>> m_children;
    HitCountsRuns m_windowHits{0};
    qint64 m_activeHits = 0;
    qint64 m_sleepingHits = 0;
    bool m_enabled = false;
    CategoryRef m_region = nullptr;
};

class RegionsModelRootItem : public QObject, public RegionsModelItem
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsModelRootItem)

public:
    explicit RegionsModelRootItem(const QSharedPointer<RegionsCategoryPhylum> &phylum);
    ~RegionsModelRootItem() override;

    // The item tree's, not QObject's (the root has no QObject parent or
    // children).
    using RegionsModelItem::children;
    using RegionsModelItem::parent;

    RegionsCategoryPhylum *phylum() const { return m_phylum.data(); }
    QSharedPointer<RegionsCategoryPhylum> sharedPhylum() const { return m_phylum; }

    // The denominator of every item's percentage.
    qint64 totalHits() const { return m_totalHits; }
    void setTotalHits(qint64 hits) { m_totalHits = hits; }
    // The table mode (0, 1 or 2) the model was last filled for.
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    // One record per sample window, from the tree root for the mode.
    QVector<HitCountsScaling> windowScalings() const { return m_windowScalings; }
    void setWindowScalings(const QVector<HitCountsScaling> &scalings) { m_windowScalings = scalings; }

signals:
    void modelItemEnabledStatusChanged();
    void modelItemColourChanged();

private:
    QSharedPointer<RegionsCategoryPhylum> m_phylum;
    qint64 m_totalHits = 0;
    QVector<HitCountsScaling> m_windowScalings;
    int m_mode = 0;
};

