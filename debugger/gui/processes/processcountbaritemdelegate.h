#pragma once

// Paints a count cell of the debugger's stack view: the count right-aligned
// and, after it, a horizontal bar filled by the count's share of the total
// (the same count at the root of the tree).

#include <QMetaType>
#include <QStyledItemDelegate>

// The DisplayRole value of a count cell; the total only divides the bar.
struct ProcessCountBar
{
    qint32 count = 0;
    qint32 total = 0;
};
Q_DECLARE_METATYPE(ProcessCountBar)

// The meta-type id, registered under "ProcessCountBar" on first use.
int processCountBarTypeId();

class ProcessCountBarItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // With `useModelNumberWidth` the numbers take the stack model's measured
    // column width and rows whose frame has no source are greyed.
    explicit ProcessCountBarItemDelegate(bool useModelNumberWidth);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The bar's fill colour: a pale form of the highlight colour.
    static QColor barColour(const QPalette &palette);

private:
    bool m_useModelNumberWidth = true;
};
