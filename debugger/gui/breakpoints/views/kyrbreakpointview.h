#pragma once

// The table of the breakpoints, watchpoints or tracepoints of the model,
// one row each. A row's location jumps to its source line; `filter` lets
// the table follow the current process and thread.

#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include <QPointer>
#include <QTreeWidget>

class Breakpoint;

class KyrBreakpointView : public QTreeWidget
{
    Q_OBJECT

public:
    // type: 0 breakpoints, 1 watchpoints, 2 tracepoints.
    KyrBreakpointView(BreakpointModel *model, int type, QWidget *parent);

    int type() const { return m_type; }
    int filterCount() const { return m_filterCount; }
    QTreeWidgetItem *itemOf(const Breakpoint *breakpoint) const;

public slots:
    void filter();
    // Scrolls to the breakpoint's row, selects it and raises the dock.
    void ensureVisible(Breakpoint *breakpoint);
    // Every breakpoint, watchpoint and tracepoint of the model goes, out of
    // the processes too, whatever this table's kind.
    void deleteAll();

signals:
    void jumpTo(const QString &file, int line);

private:
    void addRow(Breakpoint *breakpoint);
    void removeRow(Breakpoint *breakpoint);

    // The model may go before the table (it is the main GUI's).
    QPointer<BreakpointModel> m_model;
    int m_type = 0;
    int m_filterCount = 0;
};
