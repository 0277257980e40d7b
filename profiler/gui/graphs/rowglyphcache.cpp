/*
 * Ties the glyph cache to its model, so that each change signal connected here empties it.
 */
#include "profiler/gui/graphs/rowglyphcache.h"

#include <QAbstractItemModel>

RowGlyphCache::RowGlyphCache(QAbstractItemModel *model)
{
    const auto drop = [this] { clear(); };
    // The row signals fire before the change, while the old row addresses still stand.
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, model, drop);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, model, drop);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, model, drop);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, model, drop);
    QObject::connect(model, &QAbstractItemModel::dataChanged, model, drop);
}
