/*
 * Joins the texts of a source row into one line and passes the row when the filter expression is
 * found anywhere in it.
 */
#include "debugger/gui/logbook/tracepointtextfilter.h"

#include <QRegExp>

TracepointTextFilter::TracepointTextFilter(QObject *parent, QAbstractItemModel *source)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setFilterKeyColumn(-1);
    setSourceModel(source);
}

TracepointTextFilter::~TracepointTextFilter() = default;

QString TracepointTextFilter::rowText(const QAbstractItemModel *model, int row, const QModelIndex &parent)
{
    QString line = model->index(row, 0, parent).data().toString() + QLatin1Char(' ')
        + model->index(row, 1, parent).data().toString() + QLatin1Char(' ');
    const QVariantList entries = model->index(row, 2, parent).data().toList();
    for (const QVariant &entry : entries) {
        for (const QVariant &item : entry.toList()) {
            // Only items stored as strings join the line; an item of any other type is skipped,
            // even if it could be converted to text.
            if (item.userType() == QMetaType::QString)
                line += item.toString() + QLatin1Char(' ');
        }
    }
    return line;
}

bool TracepointTextFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QRegExp expression = filterRegExp();
    if (expression.isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return true;
    // The search is unanchored and runs over the joined line, so a match can begin in one column's
    // text and end in the next.
    return expression.indexIn(rowText(source, sourceRow, sourceParent)) >= 0;
}
