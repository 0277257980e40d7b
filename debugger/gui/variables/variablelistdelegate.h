#pragma once

// Draws cells that list variables with their values, such as the variables
// recorded at a tracepoint hit. A cell's display data is a list of groups,
// each a list of items: texts (bold, unless they end with ":" or ")") and
// pixmaps (sparklines). Items of a group are 8 pixels apart, groups 16.
// A click on an item tells which group of the row it belongs to.

#include "debugger/gui/variables/cachedsizehintitemdelegate.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QVariant>

class QFont;
class QWidget;

class VariableListDelegate : public CachedSizeHintItemDelegate
{
    Q_OBJECT

public:
    // The view's font is used for all measuring and drawing.
    explicit VariableListDelegate(QWidget *view);
    ~VariableListDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize computeSizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // (x, y) relative to the cell.
    void handleClick(const QRect &cellRect, const QModelIndex &index, int x, int y);

    typedef QList<QPair<QRect, QVariant>> GroupLayout;
    // Where each item of the cell goes on `rect`, group by group.
    QList<GroupLayout> layout(const QRect &rect, const QModelIndex &index) const;

signals:
    void variableClicked(const QModelIndex &index, int group);

private:
    static bool isPlainText(const QString &text);
    int lineHeight() const;
    int textWidth(const QString &text, const QFont &plain, const QFont &bold) const;

    QWidget *m_view = nullptr;
    mutable int m_lineHeight = 0;
    mutable QHash<QString, int> m_widths;
};
