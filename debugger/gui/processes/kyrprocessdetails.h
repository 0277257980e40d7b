#pragma once

// The Process Details window: a sortable table with one row per process,
// giving its rank, host, process id and main thread (or "Finished"). The
// table is filled lazily: fill() only clears and marks it, and the rows are
// read from the process table when the window is next shown.

#include <QDialog>
#include <QTableWidgetItem>

class QTableWidget;

// A table cell that sorts by the integer value of its text (a text that is
// no number counts as 0), negative numbers included.
class NumericTableItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem &other) const override;
};

class KyrProcessDetails : public QDialog
{
    Q_OBJECT

public:
    // `flags`: window flags (Qt::WindowFlags as a number); the window is
    // always a tool window.
    KyrProcessDetails(QWidget *parent, const char *name, int flags = 0);

    bool needsRefill() const { return m_refill; }
    QTableWidget *table() const { return m_table; }

public slots:
    // Clears the table and marks it to be refilled.
    void fill();
    // Empties every cell (headers and row count stay) and marks the table.
    void clear();

signals:
    void launchAssistant(const QString &page);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void realFill();
    void helpPushButton_clicked();

private:
    void fitToTable();

    QTableWidget *m_table = nullptr;
    bool m_refill = true;
};
