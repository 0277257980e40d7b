#pragma once

// The visible part of a logbook view: the four-column tree of its rows
// ("Time", the ranks, an icon column, "Message"), painted by the logbook's
// item delegate, with a tool bar and a context menu. The main view's widget
// offers export, comparison and annotation; the two sides of a comparison
// offer opening a logbook page and show the loaded file's name.
//
// The file actions ask for a path and hand it on through the signals below
// (the view connects them to its file functions); a cancelled dialog hands
// on nothing. The sides of a comparison report their scroll positions
// through the left/right signals, which the comparison window connects.

#include "gui/elidedpathfield.h"

#include <QWidget>

class LogbookView;
class QContextMenuEvent;
class QMenu;
class QScrollBar;
class QToolBar;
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
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *contextMenu() const { return m_contextMenu; }
    // Only on the sides of a comparison; null on the main view.
    ElidedPathField *fileNameEdit() const { return m_fileNameEdit; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &text);

    // Appends the row to the top level; the main view then scrolls to it
    // once it is laid out.
    void addTopLevelRow(QTreeWidgetItem *row);
    // Every row, depth first: each column's text followed by a blank, then
    // a line feed; a blank line after each top-level row.
    QString treeText() const;
    // The first top-level row whose message holds the text (any case).
    bool expandItemContaining(const QString &text);
    // Expands the first child of that row whose time column is exactly
    // childText.
    bool expandChildOf(const QString &text, const QString &childText);
    // Takes the first top-level row whose message holds the text out and
    // deletes it.
    bool removeItemContaining(const QString &text);

signals:
    void itemDoubleClicked(QTreeWidgetItem *item, int column);
    // The chosen paths, for the view's file functions.
    void saveXmlRequested(const QString &path);
    void loadXmlRequested(const QString &path);
    void exportHtmlRequested(const QString &path);
    // Returns what the connected loader returns; false with none.
    bool loadHtmlRequested(const QString &path);
    void compareRequested(const QString &path);
    // Scroll positions of comparison sides 1 (left) and 2 (right).
    void leftVerticalMoved(int value);
    void rightVerticalMoved(int value);
    void leftHorizontalMoved(int value);
    void rightHorizontalMoved(int value);

public slots:
    void exportLogbook();
    void openLogbook();
    void exportLogbookHtml();
    bool openLogbookHtml();
    void openCompareWindow();
    void addAnnotation();
    void verticalScrollBarMoved(int value);
    void horizontalScrollBarMoved(int value);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int side() const;
    void fitMessageColumnToTheTree();
    void scheduleMessageColumnFit();
    void fitMessageColumn();
    QTreeWidgetItem *firstMatch(const QString &text) const;
    void buildMainTools();
    void buildCompareTools();

    QString m_fileName;
    ElidedPathField *m_fileNameEdit = nullptr;
    LogbookView *m_view = nullptr;
    QTreeWidget *m_tree = nullptr;
    QScrollBar *m_verticalScrollBar = nullptr;
    QScrollBar *m_horizontalScrollBar = nullptr;
    QMenu *m_contextMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
    bool m_messageFitPending = false;
};
