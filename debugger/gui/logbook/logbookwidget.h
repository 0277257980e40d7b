#pragma once

// The visible part of a logbook view: the four-column tree of its rows
// ("Time", the ranks, an icon column, "Message"), painted by the logbook's
// item delegate. The tool bar and menus of the main view and of the
// comparison sides are not here yet.

#include <QWidget>

class LogbookView;
class QTreeWidget;
class QTreeWidgetItem;

class LogbookWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LogbookWidget)

public:
    LogbookWidget(LogbookView *view, QWidget *parent);
    ~LogbookWidget() override;

    QTreeWidget *tree() const { return m_tree; }
    // Appends the row to the top level; the main view then scrolls to it
    // once it is laid out.
    void addTopLevelRow(QTreeWidgetItem *row);
    // Every row, depth first: each column's text followed by a blank, then
    // a line feed; a blank line after each top-level row.
    QString treeText() const;
    // Takes the first top-level row whose text holds the text out and
    // deletes it.
    bool removeItemContaining(const QString &text);

signals:
    void itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    LogbookView *m_view = nullptr;
    QTreeWidget *m_tree = nullptr;
};
