#pragma once

// The Current Stack list: the stack of the current thread of the current
// process, one row per frame, the outermost frame at the top. Clicking a
// row selects that frame; a refill asked for while the click is being
// handled leaves the rows under the click as they are.

#include <QList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class StackResponse;

class StackArgsListViewItem : public QTreeWidgetItem
{
public:
    // Column 0 the backtrace line (address moved to the end), column 1
    // (not shown) the function name.
    StackArgsListViewItem(const QString &line, const QString &function, int frame);

    int frame() const { return m_frame; }
    bool operator<(const QTreeWidgetItem &other) const override;

    // "#1 0x4005d6 in foo (x=1) at a.c:12" becomes
    // "#1 foo (x=1) at a.c:12 (at 0x4005d6)"; a line without an address is
    // kept as it is.
    static QString reformat(const QString &line);

private:
    int m_frame = 0;
};

class StackArgsListView : public QTreeWidget
{
    Q_OBJECT

public:
    StackArgsListView(QWidget *parent = nullptr, const QString &name = QString());

    void setStack(const StackResponse *stack);
    // The frame number of the current row; -1 without one.
    int currentFrame() const;
    void selectFrame(int frame);
    // "#<number> <function>" of the current row; the function alone when
    // the line has no frame number; empty without a current row.
    QString currentFrameDescription() const;
    // The rows' lines in the list's order, each ended by a line feed.
    QString allRowsText() const;

public slots:
    virtual void clear();
    void copy();
    void frameClicked(QTreeWidgetItem *item, int column);
    void updateStackCombo();

signals:
    void stackClicked(int frame);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QList<StackArgsListViewItem *> m_items;
    bool m_inClick = false;
};
