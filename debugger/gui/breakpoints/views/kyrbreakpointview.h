#pragma once

// The table of the breakpoints, watchpoints or tracepoints of the model,
// one kind per table. Every breakpoint of the model has a row; rows of
// other kinds, and, unless Show All is on, breakpoints outside the current
// focus, are hidden. The check box switches a breakpoint on and off; the
// condition and the hit limits are edited in place; the context menu
// enables, disables, deletes, re-scopes and pins, and loads and saves
// breakpoint files of the table's kind.

#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/morphable.h"

#include <QPointer>
#include <QTableWidget>

class Breakpoint;
class QMenu;

class KyrBreakpointView : public QTableWidget, public Morphable
{
    Q_OBJECT

public:
    enum Column {
        EnabledColumn,
        ProcessesColumn,
        ThreadsColumn,
        FileColumn,
        LineColumn,
        ActualLineColumn,
        VariablesColumn,
        FunctionColumn,
        ConditionColumn,
        TriggerOnColumn,
        StartAfterColumn,
        TriggerEveryColumn,
        StopAfterColumn,
        FullPathColumn,
        IdColumn,
        ImplementationColumn,
        ColumnCount
    };

    // type: 0 breakpoints, 1 watchpoints, 2 tracepoints. The parent is the
    // dock, whose title becomes the table's.
    KyrBreakpointView(BreakpointModel *model, int type, QWidget *parent);
    ~KyrBreakpointView() override;

    int type() const { return m_type; }
    QString title() const { return m_plural; }
    int filterCount() const { return m_filterCount; }
    bool showsAll() const { return m_showAll; }
    // The row of the breakpoint (-1 when none) and the breakpoint of a row.
    int rowOf(const Breakpoint *breakpoint) const;
    int rowOfId(int id) const;
    int idAt(int row) const;
    Breakpoint *breakpointAt(int row) const;
    QList<Breakpoint *> selectedBreakpoints() const;
    // The context menu as it would open over the row (-1: no row).
    QMenu *buildContextMenu(int row);

    // The breakpoint file: the model's items of the table's kind written
    // whole (or not at all), and read back. Failures are told to the user
    // with the file and the reason; false then.
    bool saveBreakpointsTo(const QString &path);
    bool loadBreakpointsFrom(const QString &path);

    // "read only", "write only", "read and write".
    static QString watchpointTypeText(int type);

public slots:
    void jumpToBreakpoint();
    void deleteSelectedBreakpoints();
    void enableSelectedBreakpoints();
    void disableSelectedBreakpoints();
    void applyToCurrent();
    // Every breakpoint, watchpoint and tracepoint of the model goes, out of
    // the processes too, whatever this table's kind.
    void deleteAll();
    void deleteVisible();
    // Scrolls to the breakpoint's row, selects it and raises the dock.
    void ensureVisible(Breakpoint *breakpoint);
    void loadBreakpoints();
    void saveBreakpoints();
    void filter();
    void refreshBreakpoint(Breakpoint *breakpoint);
    void toggleShowAll();
    void pinToAddress(int id);
    // The Processes and Threads headers, and the scope cells of every row,
    // in the session's current words.
    void nomenclatureChanged();

signals:
    void jumpTo(const QString &file, int line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void morphMultiProcess(bool multiProcess) override;
    void morphFocusMode(int mode) override;

private slots:
    void changed(int row, int column);
    void columnResized(int index, int oldSize, int newSize);
    void breakpointAdded(Breakpoint *breakpoint);
    void breakpointRemoved(Breakpoint *breakpoint);
    void breakpointChanged(Breakpoint *breakpoint);

private:
    // Whether a dragged expression may be dropped at the viewport position.
    bool takesDropAt(const QPoint &position) const;
    void update(Breakpoint *breakpoint, int row);
    void updateRowVisibility(Breakpoint *breakpoint, int row);
    void updateActualLineColumn();
    int lastShownColumn() const;
    void fitColumnsToRows();
    void keepLastColumnWhole();
    void criticalFileMessage(const QString &title, const QString &text);

    QPointer<QMenu> m_menu;
    // The model may go before the table (it is the main GUI's).
    QPointer<BreakpointModel> m_model;
    QString m_singular;
    QString m_plural;
    QString m_singularLower;
    QString m_pluralLower;
    int m_type = 0;
    QByteArray m_autoSize;
    bool m_showAll = false;
    bool m_adjustingColumns = false;
    // A mouse button is down on the header: a column resized now is the
    // user's doing.
    bool m_headerPressed = false;
    bool m_updating = false;
    int m_filterCount = 0;
    QString m_forever = tr("Forever");
};
