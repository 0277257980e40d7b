#pragma once

// Passes the tracepoint hits whose text matches a wildcard pattern; an
// empty pattern passes every hit.

#include <QSortFilterProxyModel>

class TracepointTextFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    TracepointTextFilter(QObject *parent, QAbstractItemModel *source) : QSortFilterProxyModel(parent)
    {
        setSourceModel(source);
        setFilterKeyColumn(-1);
    }

    void setPattern(const QString &pattern) { setFilterWildcard(pattern); }
    QString pattern() const { return filterRegExp().pattern(); }
};
