#pragma once

// Draws files without a local copy, and their symbols, in the disabled
// text colours (selected or not); top-level rows are elided on the left.

#include <QStyledItemDelegate>

class ProjectFilesItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(ProjectFilesItemDelegate)

public:
    ProjectFilesItemDelegate();
    ~ProjectFilesItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
