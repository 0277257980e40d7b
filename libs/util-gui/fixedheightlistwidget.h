#pragma once

// List widgets of the array viewer. FixedHeightListWidget asks for exactly
// the thickness its items need (the tallest item for a left-to-right list,
// the widest for a top-to-bottom one), so that it sits in a layout as a
// single strip. MdaDimensionListWidget lists an array's dimensions, which the
// user reorders by dragging; an item without Qt::ItemIsDragEnabled can be
// neither dragged nor dropped before.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QListWidget>

class KYR_UTIL_GUI_EXPORT FixedHeightListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit FixedHeightListWidget(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
};

class KYR_UTIL_GUI_EXPORT MdaDimensionListWidget : public FixedHeightListWidget
{
    Q_OBJECT

public:
    explicit MdaDimensionListWidget(QWidget *parent = nullptr);

    // Whether a drop at the position (list viewport coordinates) is allowed.
    bool acceptsDropAt(const QPoint &pos) const;

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool isIndexDragEnabled(const QModelIndex &index) const;
    bool isRowDragEnabled(int row) const;
};
