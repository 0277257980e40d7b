#pragma once

// Passes the tracepoint hits whose text matches the filter expression: the
// Tracepoint and Processes texts and the texts of the Values logged list
// (names with their colons, compact values, "<non-scalar>"), joined by
// blanks. An empty expression passes every hit.

#include <QSortFilterProxyModel>

class TracepointProcessFilter;

class TracepointTextFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TracepointTextFilter)

public:
    TracepointTextFilter(QObject *parent, QAbstractItemModel *source);
    ~TracepointTextFilter() override;

    // A wildcard pattern (the main window starts with an empty one).
    void setPattern(const QString &pattern) { setFilterWildcard(pattern); }
    QString pattern() const { return filterRegExp().pattern(); }

    // The text a row is matched against.
    static QString rowText(const QAbstractItemModel *model, int row, const QModelIndex &parent);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
