#pragma once

// The tracepoint log: one growing table of tracepoint hits, a row each for
// a tracepoint passed by some processes with the values they recorded.
// Every "tracepoints" message is merged into the accumulated reply, whose
// skip list gives any row in logarithmic time; a hit joins the first row
// after its processes' latest rows that has the same tracepoint and pass
// and none of its processes, else it becomes a new last row. Rows are only
// ever appended, and cleared all at once.
//
// Display values are computed once per cell and kept until a merge changes
// the row (Processes and Values) or the table is cleared; the Tracepoint
// column keeps the label first shown.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSize>
#include <QVariant>

#include <memory>

#include "common/processset.h"

class QSortFilterProxyModel;
class TracepointResponse;
class TracepointsResponse;
class TracepointValues;

class TracepointLogModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TracepointLogModel)

public:
    enum Column { TracepointColumn = 0, ProcessesColumn = 1, ValuesColumn = 2, ColumnCount = 3 };
    // Flags of valueList.
    enum ValueListFlag { CompactText = 1, SparklinesAndMarker = 2 };

    // The parent is the main GUI when there is one: it gives the session's
    // start time to exports.
    explicit TracepointLogModel(QObject *parent = nullptr);
    ~TracepointLogModel() override;

    // The filter whose expression an export applies; not owned.
    void setTextFilter(QSortFilterProxyModel *filter) { m_textFilter = filter; }
    QSortFilterProxyModel *textFilter() const { return m_textFilter; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Keeps the size a view's delegate measured for a cell (Qt::SizeHintRole
    // only; an invalid value forgets it). Tells no view: the delegate
    // announces its sizes itself.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // A copy of the processes of the row's hit (empty outside the table).
    ProcessSet rowProcesses(int row) const;
    // The label of the tracepoint with the id, or the id in decimal.
    static QString tracepointLabel(int id);
    // "4, processes 0-3".
    static QString processesText(const ProcessSet &processes);

    // One entry per variable, in the hit's order: a list of the "name:"
    // text, with SparklinesAndMarker a sparkline when the value has plot
    // data, and the value text (compact with CompactText; "<non-scalar>"
    // for an empty text with SparklinesAndMarker).
    static QVariantList valueList(const TracepointValues &values, int flags);
    // The texts of a value (lists flattened, pixmaps left out), one list
    // entry a line when multi-line, else separated by blanks; trimmed.
    static QString valuesText(const QVariant &value, bool multiLine);

    // The page an export writes: the header and the rows of the hits whose
    // plain line (label, processes and exact values) matches the text
    // filter's expression.
    QString exportText(QDateTime sessionStart) const;

public slots:
    void clear();
    void addTracepoints(const QString &message);
    void showVariableDetails(const QModelIndex &index, int variableIndex);
    // Writes the rows that pass the text filter as an HTML page, whole or
    // not at all. When the file cannot be written a warning says so and the
    // table stays as it is; false then.
    bool exportToFile(const QString &filename);

signals:
    // An export could not be written (the warning box is shown as well).
    void exportFailed(const QString &filename, const QString &reason);

private:
    const TracepointResponse &hit(int row) const;
    QVariant displayValue(const TracepointResponse &hit, int column) const;
    QString plainLine(const TracepointResponse &hit) const;
    QWidget *dialogParent() const;

    std::unique_ptr<TracepointsResponse> m_hits;
    mutable QHash<QPair<int, int>, QVariant> m_displayCache;
    QHash<QPair<int, int>, QSize> m_sizeHints;
    QSortFilterProxyModel *m_textFilter = nullptr;
    // The rows views have been told of: hits merged in by a message are
    // counted from inside the insert notification, as Qt's models must.
    int m_rowCount = 0;
};
