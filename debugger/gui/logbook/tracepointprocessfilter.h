#pragma once

// Passes the tracepoint hits of the processes in focus.

#include <QSortFilterProxyModel>

class TracepointProcessFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    TracepointProcessFilter(QObject *parent, QAbstractItemModel *source) : QSortFilterProxyModel(parent)
    {
        setSourceModel(source);
    }

    int updateCount() const { return m_updateCount; }

public slots:
    void updateProcessFilter()
    {
        ++m_updateCount;
        invalidateFilter();
    }

private:
    int m_updateCount = 0;
};
