#pragma once

// The Tracepoint Output table: one row per tracepoint hit, the Values
// logged column drawn by a variable-list delegate that measures only the
// rows inserted or changed. A view scrolled to the end follows new rows.
// Double-clicking a row shows its tracepoint's source line; the context
// menu makes a process group of the selected rows' processes, clears the
// log or saves it as HTML.

#include "common/processset.h"

#include <QMenu>
#include <QTableView>
#include <QVector>

class QAction;
class VariableListDelegate;

class TracepointLogView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(TracepointLogView)

public:
    explicit TracepointLogView(QWidget *parent);
    ~TracepointLogView() override;

    VariableListDelegate *variableListDelegate() const { return m_delegate; }
    QMenu *contextMenu() { return &m_contextMenu; }
    QAction *createGroupAction() const { return m_createGroupAction; }

    int sizeHintForColumn(int column) const override;
    int sizeHintForRow(int row) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // "a.c:12" and "main (a.c:12)" give the file and the line; false for a
    // label without a numeric line.
    static bool sourcePosition(const QString &label, QString *file, int *line);

signals:
    void variableClicked(const QModelIndex &index, int variableIndex);
    void exportToFile(const QString &filename);
    void jumpTo(const QString &filePath, int line);
    void addGroup(const QString &groupName, const ProcessRankSet &ranks);
    void clearTracepoints();

public slots:
    void reset() override;
    // Asks for the file an export writes.
    virtual void exportToFile();
    void updateVariableListColumnWidth();
    void jumpToCode(const QModelIndex &clickedIndex);
    void createGroup();
    void clear();

protected slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void updateGeometries() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void queueValueCells(int first, int last);

    VariableListDelegate *m_delegate = nullptr;
    QMenu m_contextMenu;
    QAction *m_createGroupAction = nullptr;
};
