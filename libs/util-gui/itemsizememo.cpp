/*
 * Caches item view cell sizes under a key built from the filled-in style option. The delegate's
 * sizeHint() completes the option for an index and passes it to sizeOf(), which asks the style
 * only when no equal key is stored. Anything that can change the measured size has to be part of
 * the key, or a stale size would be returned.
 */
#include "libs/util-gui/itemsizememo.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace {

// Sizes kept at most: a view's cells in sight and the rows around them,
// many times over.
constexpr int keptSizes = 8192;

} // namespace

bool ItemSizeMemo::Key::operator==(const Key &other) const
{
    // The short-circuit leaves text and font, the costlier comparisons, until everything else
    // agrees.
    return features == other.features && state == other.state && decorationSize == other.decorationSize
           && decorationPosition == other.decorationPosition && decorationAlignment == other.decorationAlignment
           && displayAlignment == other.displayAlignment && textElideMode == other.textElideMode
           && direction == other.direction && rectSize == other.rectSize && dpi == other.dpi && style == other.style
           && widget == other.widget && text == other.text && font == other.font;
}

uint qHash(const ItemSizeMemo::Key &key, uint seed)
{
    // Leaves out some compared fields, such as style and widget, which only costs collisions. A
    // field hashed here must also be compared in operator==, or equal keys could hash apart.
    uint hash = qHash(key.text, seed);
    for (int part : {key.features, key.state, key.decorationSize.width(), key.decorationSize.height(),
                     key.decorationPosition, key.displayAlignment, key.textElideMode, key.rectSize.width(), key.dpi})
        hash = hash * 31 + uint(part);
    return hash ^ qHash(key.font, seed);
}

QSize ItemSizeMemo::sizeOf(const QStyleOptionViewItem &option)
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    Key key{option.text,
            option.font,
            int(option.features),
            int(option.state),
            option.decorationSize,
            int(option.decorationPosition),
            int(option.decorationAlignment),
            int(option.displayAlignment),
            int(option.textElideMode),
            int(option.direction),
            option.rect.size(),
            widget ? widget->logicalDpiX() : 0,
            style,
            widget};
    const auto known = m_sizes.constFind(key);
    if (known != m_sizes.constEnd())
        return known.value();
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget);
    // A full table is emptied at once instead of evicting single entries; sizes still in use are
    // measured again on their next request.
    if (m_sizes.size() >= keptSizes)
        m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}

QSize SizeMemoDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A size set by the model wins and never enters the memo.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    // Works on a copy because option is const and initStyleOption() writes the index's text, font
    // and decoration into it.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    return m_sizes.sizeOf(cell);
}

#include "moc_itemsizememo.cpp"
