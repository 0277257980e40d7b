/*
 * Serves the tooltip of a single index by passing a one-element list to the subclass's
 * indexesToolTipText(), so subclasses write the text once.
 */
#include "editor/multiindexabstractitemdelegate.h"

namespace Scrivel {

MultiIndexAbstractItemDelegate::MultiIndexAbstractItemDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

MultiIndexAbstractItemDelegate::~MultiIndexAbstractItemDelegate() = default;

QString MultiIndexAbstractItemDelegate::indexToolTipText(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    return indexesToolTipText(QList<QModelIndex>{index});
}

} // namespace Scrivel
