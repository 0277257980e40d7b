#pragma once

// A tree widget whose cells order as what they show: byte counts
// ("2.00 kB" after "999 B"), hexadecimal addresses ("0x2" before "0x1f")
// and decimal numbers ("9" before "10"); any other text by its character
// codes. It signals when the sort order flips, so that a view can follow.

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <vector>

class SortableTable : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SortableTable)

public:
    explicit SortableTable(QWidget *parent = nullptr);

signals:
    // The order (ascending or descending) changed and the items were
    // sorted again.
    void orderChanged();

public slots:
    // Sorts by `column` when `order` differs from the last order; a change
    // of column alone is ignored. The header's sort indicator calls it.
    virtual void sortItems(int column, Qt::SortOrder order);

private:
    int m_lastSortOrder = -1; // no order yet
};

class SortableTableItem : public QTreeWidgetItem
{
public:
    explicit SortableTableItem(QTreeWidget *table);

    // Stores the count of `column` and shows it with a decimal prefix.
    void setBytes(int column, quint64 bytes);
    // Sets a text that is not a stored count; the column's count becomes 0.
    void setText(int column, const QString &text);
    // The stored count; 0 for a column without one.
    quint64 bytes(int column) const;

    bool operator<(const QTreeWidgetItem &other) const override;

private:
    std::vector<quint64> m_bytes;
};
