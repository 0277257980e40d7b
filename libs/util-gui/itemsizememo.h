#pragma once

// Remembers the sizes a styled item delegate gives its cells, by what the
// style measures: the cell's text, font, decoration and the options that
// place them, and the style and widget. A view that fits its columns to
// the texts of a thousand rows lays out each distinct text once, not once
// a row (the same functions, files and libraries come back all over a
// call tree). GUI thread only.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QHash>
#include <QSize>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

class KYR_UTIL_GUI_EXPORT ItemSizeMemo
{
public:
    // What QStyledItemDelegate::sizeHint gives for `option` once the
    // delegate's initStyleOption has filled it in for the cell.
    QSize sizeOf(const QStyleOptionViewItem &option);
    int size() const { return m_sizes.size(); }

    // What decides a measured size.
    struct Key
    {
        QString text;
        QFont font;
        int features = 0;
        int state = 0;
        QSize decorationSize;
        int decorationPosition = 0;
        int decorationAlignment = 0;
        int displayAlignment = 0;
        int textElideMode = 0;
        int direction = 0;
        QSize rectSize;
        int dpi = 0;
        const void *style = nullptr;
        const void *widget = nullptr;
        bool operator==(const Key &other) const;
    };

private:
    QHash<Key, QSize> m_sizes;
};

uint qHash(const ItemSizeMemo::Key &key, uint seed = 0);

// A styled delegate whose cells' sizes come through a memo: the stack
// views' delegates.
class KYR_UTIL_GUI_EXPORT SizeMemoDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SizeMemoDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    // As the styled delegate's, each distinct cell measured once.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    const ItemSizeMemo &sizes() const { return m_sizes; }

private:
    mutable ItemSizeMemo m_sizes;
};
