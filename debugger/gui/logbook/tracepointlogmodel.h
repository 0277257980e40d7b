#pragma once

// The tracepoint hits of the session, one row each: the tracepoint, the
// process and the recorded values.

#include <QStandardItemModel>

class QSortFilterProxyModel;

class TracepointLogModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit TracepointLogModel(QObject *parent = nullptr);

    // The filter whose rows an export writes.
    void setTextFilter(QSortFilterProxyModel *filter) { m_textFilter = filter; }
    QSortFilterProxyModel *textFilter() const { return m_textFilter; }

    // Appends the hits of a tracepoints message.
    void addTracepoints(const QString &message);

public slots:
    void exportToFile(const QString &path);
    void clear();
    void showVariableDetails(const QModelIndex &index, int variable);

private:
    QSortFilterProxyModel *m_textFilter = nullptr;
};
