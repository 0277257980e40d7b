#pragma once

// Rendering one delegate cell into an image, and reading its pixels, for
// the painter tests.

#include <QAbstractItemDelegate>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace PainterTesting {

// The colour every image starts with, and the palette's cell background.
inline QColor untouched() { return QColor(1, 2, 3); }
inline QColor base() { return QColor(Qt::white); }
inline QColor highlight() { return QColor(0, 0, 200); }

inline QStyleOptionViewItem option(const QRect &rect, QStyle::State extra = QStyle::State())
{
    QStyleOptionViewItem opt;
    opt.rect = rect;
    opt.state = QStyle::State_Enabled | extra;
    QPalette palette;
    palette.setColor(QPalette::Base, base());
    palette.setColor(QPalette::Window, QColor(Qt::lightGray));
    palette.setColor(QPalette::Highlight, highlight());
    palette.setColor(QPalette::Text, QColor(Qt::black));
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setCurrentColorGroup(QPalette::Active);
    opt.palette = palette;
    return opt;
}

// An image of the given size, the cell at `cell`, painted by the delegate.
inline QImage render(const QAbstractItemDelegate &delegate, const QModelIndex &index, const QSize &size,
                     const QRect &cell, QStyle::State state = QStyle::State())
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(untouched());
    QPainter painter(&image);
    delegate.paint(&painter, option(cell, state), index);
    painter.end();
    return image;
}

inline QColor pixel(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); }

// A one-cell model holding the value in the display role.
inline QStandardItemModel *singleCell(const QVariant &value, QObject *parent)
{
    auto *model = new QStandardItemModel(1, 1, parent);
    model->setData(model->index(0, 0), value, Qt::DisplayRole);
    return model;
}

} // namespace PainterTesting
