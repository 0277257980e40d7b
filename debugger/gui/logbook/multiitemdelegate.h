#pragma once

// The item delegate of a logbook tree. Each cell says by its Qt::UserRole
// data which delegate paints and measures it: 1 rich text (stack tables in
// HTML), 2 a variable list (the values of a tracepoint hit), anything else
// plain text, which wraps and grows the row.

#include <QAbstractItemDelegate>

class QStyledItemDelegate;
class QWidget;
class VariableListDelegate;

class MultiItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(MultiItemDelegate)

public:
    enum CellKind { PlainText = 0, RichText = 1, VariableList = 2 };

    // The three delegates are children of the tree, as this one is.
    explicit MultiItemDelegate(QWidget *tree);
    ~MultiItemDelegate() override;

    QAbstractItemDelegate *delegateFor(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QStyleOptionViewItem optionFor(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QStyledItemDelegate *m_plainDelegate = nullptr;
    QStyledItemDelegate *m_htmlDelegate = nullptr;
    VariableListDelegate *m_variablesDelegate = nullptr;
};
