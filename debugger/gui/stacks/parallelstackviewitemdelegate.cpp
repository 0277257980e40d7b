/*
 * Greying works by handing the base class a copy of the style option whose text colours are those
 * of the palette's disabled group. isGreyed() makes the choice from the item stored in the index
 * and the mode last set, and paint() asks it again for each cell.
 */
#include "debugger/gui/stacks/parallelstackviewitemdelegate.h"

#include "protocol/replies/psvmodelitem.h"

#include <QPalette>

ParallelStackViewItemDelegate::ParallelStackViewItemDelegate(QObject *parent) : SizeMemoDelegate(parent) {}

void ParallelStackViewItemDelegate::setGreyingMode(ItemPredicate predicate, int mode)
{
    m_predicate = std::move(predicate);
    m_mode = mode;
}

bool ParallelStackViewItemDelegate::isGreyed(const QModelIndex &index) const
{
    auto *item = index.isValid() ? static_cast<PSVModelItem *>(index.internalPointer()) : nullptr;
    const bool source = item && !item->position().file.isEmpty() && item->position().line > 0;
    const bool special = item && m_predicate && m_predicate(item);
    // Without a predicate no item counts as marked, so modes 1 and 3 then grey nothing and mode 2
    // acts like mode 0.
    switch (m_mode) {
    case 0:
        return !source;
    case 1:
        return special;
    case 2:
        return !source || special;
    case 3:
        return !source && special;
    default:
        return false;
    }
}

void ParallelStackViewItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (!isGreyed(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem greyed(option);
    const QBrush text(option.palette.color(QPalette::Disabled, QPalette::Text));
    const QBrush highlighted(option.palette.color(QPalette::Disabled, QPalette::HighlightedText));
    greyed.palette.setCurrentColorGroup(QPalette::Disabled);
    // The style picks a colour group from the row's state, so an active, inactive or disabled row
    // must find the same colours in whichever it reads.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        greyed.palette.setBrush(group, QPalette::Text, text);
        greyed.palette.setBrush(group, QPalette::HighlightedText, highlighted);
    }
    QStyledItemDelegate::paint(painter, greyed, index);
}

#include "moc_parallelstackviewitemdelegate.cpp"
