/*
 * Draws a cell holding a list of groups, each a list of strings and pixmaps, in a single row.
 * layout() alone decides where each item goes; painting, size hints and click handling all call
 * it, so what is drawn and what reacts to a click agree. Text widths are cached by layout()
 * through textWidth(), and a click is reported as the number of the group it hit.
 */
#include "debugger/gui/variables/variablelistdelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int itemGap = 8;

QFont boldFont(const QFont &font)
{
    QFont bold = font;
    bold.setWeight(75);
    return bold;
}

} // namespace

VariableListDelegate::VariableListDelegate(QWidget *view) : CachedSizeHintItemDelegate(view), m_view(view) {}

VariableListDelegate::~VariableListDelegate() = default;

// Labels ending in ":" and texts ending in ")" are drawn in the plain font, other texts in bold.
bool VariableListDelegate::isPlainText(const QString &text)
{
    return text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(')'));
}

int VariableListDelegate::lineHeight() const
{
    // Zero marks the height as not yet computed.
    if (m_lineHeight == 0) {
        const QFont font = m_view->font();
        const QFont copy = font;
        m_lineHeight = std::max(QFontMetrics(font).lineSpacing(), QFontMetrics(copy).lineSpacing());
    }
    return m_lineHeight;
}

int VariableListDelegate::textWidth(const QString &text, const QFont &plain, const QFont &bold) const
{
    // The text alone is enough as the key, because its last character decides which font it is
    // measured in.
    auto found = m_widths.constFind(text);
    if (found != m_widths.constEnd())
        return found.value();
    // Measured plain only after a ":"; a text ending in ")" is measured in
    // bold although it is drawn plain.
    const QFont &font = text.endsWith(QLatin1Char(':')) ? plain : bold;
    const int width = QFontMetrics(font).size(Qt::TextSingleLine, text).width();
    m_widths.insert(text, width);
    return width;
}

QList<VariableListDelegate::GroupLayout> VariableListDelegate::layout(const QRect &rect, const QModelIndex &index) const
{
    const QFont plain = m_view->font();
    const QFont bold = boldFont(plain);
    QList<GroupLayout> groups;
    int cursor = rect.left();
    const QVariantList cell = index.data(Qt::DisplayRole).toList();
    for (const QVariant &groupData : cell) {
        GroupLayout group;
        for (const QVariant &item : groupData.toList()) {
            // The gap is added before the item is examined, so a null string takes no box but
            // still moves the cursor by 8.
            cursor += itemGap;
            if (item.userType() == QMetaType::QString) {
                const QString text = item.toString();
                if (text.isNull())
                    continue;
                const int width = textWidth(text, plain, bold);
                QRect box = rect;
                box.setLeft(cursor);
                box.setWidth(width);
                group.append({box, item});
                cursor += width >= 1 ? width : 0;
            } else if (item.userType() == QMetaType::QPixmap) {
                const QPixmap pixmap = item.value<QPixmap>();
                const QRect box(QPoint(cursor, rect.top() + (rect.height() - pixmap.height()) / 2), pixmap.size());
                group.append({box, item});
                cursor += pixmap.width();
            }
        }
        // Closes the group, so two groups stand 16 apart: from 0, a text 20 wide fills 8 to 27,
        // the cursor goes to 36 and the next group's first item starts at 44.
        cursor += itemGap;
        // An empty group is kept too, so that positions in the result match those in the cell's
        // data; handleClick() reports that position.
        groups.append(group);
    }
    return groups;
}

QSize VariableListDelegate::computeSizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QList<GroupLayout> groups = layout(QRect(), index);
    int width = itemGap;
    // QRect::right() is the last pixel inside the box, hence the + 1: a text 20 wide at 8 ends at
    // 27, and the hint is 27 + 1 + 8 = 36.
    if (!groups.isEmpty() && !groups.last().isEmpty())
        width = groups.last().last().first.right() + 1 + itemGap;
    return QSize(width, lineHeight());
}

void VariableListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    // Replaces the painter's clip with the cell, so long contents don't run into neighbours;
    // restore() brings back the earlier clip and font.
    painter->setClipRect(option.rect, Qt::ReplaceClip);
    if (option.state & QStyle::State_Selected) {
        const QPalette::ColorGroup colourGroup = option.state & QStyle::State_Enabled
            ? (option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive)
            : QPalette::Disabled;
        painter->fillRect(option.rect, option.palette.brush(colourGroup, QPalette::Highlight));
    }
    const QFont plain = m_view->font();
    const QFont bold = boldFont(plain);
    for (const GroupLayout &group : layout(option.rect, index)) {
        for (const auto &item : group) {
            if (item.second.userType() == QMetaType::QPixmap) {
                painter->drawPixmap(item.first.topLeft(), item.second.value<QPixmap>());
                continue;
            }
            const QString text = item.second.toString();
            painter->setFont(isPlainText(text) ? plain : bold);
            painter->drawText(item.first, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    }
    painter->restore();
}

void VariableListDelegate::handleClick(const QRect &cellRect, const QModelIndex &index, int x, int y)
{
    // Laid out from the origin, so x and y must be relative to the cell's top left corner. A click
    // in a gap hits no box and emits nothing.
    const QList<GroupLayout> groups = layout(QRect(QPoint(0, 0), cellRect.size()), index);
    for (int g = 0; g < groups.size(); ++g) {
        for (const auto &item : groups.at(g)) {
            if (item.first.contains(x, y)) {
                emit variableClicked(index, g);
                return;
            }
        }
    }
}
