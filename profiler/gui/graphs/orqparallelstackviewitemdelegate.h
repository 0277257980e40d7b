#pragma once

// The painter of the ordinary cells of the profiler's stack models (all but
// the glyph and energy columns). Unlike a plain styled delegate it leaves
// the value columns of an expanded node blank (its children show the
// breakdown; a selected row's colour still fills them), elides the
// position column on the left so that the end of a file name and the line
// stay readable, and, in the CPU model, draws a function name in its
// activity category's colour (MPI functions in the MPI colour, for
// example). GUI thread only.

#include "profiler/gui/graphs/timeglyphdelegate.h"

#include <QPointer>
#include "libs/util-gui/itemsizememo.h"

#include <memory>

class OrqParallelStackViewItemDelegate : public SizeMemoDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqParallelStackViewItemDelegate)

public:
    // The model a delegate serves.
    enum Mode { CpuMode = 0, GpuKernelMode = 1, GpuMemoryTransferMode = 2 };

    // Without a parent: the models hold their delegates as members.
    explicit OrqParallelStackViewItemDelegate(int mode);
    ~OrqParallelStackViewItemDelegate() override;

    int mode() const { return m_mode; }
    // The model's time-glyph delegate, held through a guarded pointer; the
    // CPU model's function names are coloured only while it is alive.
    void setTimeGlyphDelegate(TimeGlyphDelegate *delegate);
    TimeGlyphDelegate *timeGlyphDelegate() const { return m_glyphDelegate.data(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The columns a mode leaves blank for an expanded node with children
    // (CPU 1 to 6, GPU kernels 1 to 3, memory transfers 2 to 4).
    static bool isBlankColumn(int mode, int column);
    // The mode's position column (CPU 9, GPU kernels 5, memory transfers
    // 6), elided on the left.
    static int positionColumn(int mode);

    // What paint draws for a valid index: false when the cell stays blank
    // (its background alone); else true with `option` changed as the cell
    // is drawn (left elision, the category colour as the Text role of every
    // colour group).
    bool prepareOption(QStyleOptionViewItem &option, const QModelIndex &index) const;

    // The kept images of painted cells (on by default); turning it off
    // drops them.
    void setImageCacheEnabled(bool on);
    bool imageCacheEnabled() const { return m_cacheEnabled; }
    int cachedImageCount() const;

    // What decides a kept image's pixels (defined with the painting).
    struct TextCellKey;

private:
    class CellCache;

    // The key of the kept image of a completed cell; false when the cell is
    // not drawn from one.
    bool cellKey(QPainter *painter, QImage::Format format, const QStyleOptionViewItem &option,
                 TextCellKey &key) const;

    // A blank cell: its background (a selected row's colour) and nothing
    // on it.
    void paintBlankCell(QPainter *painter, const QStyleOptionViewItem &cell, const QModelIndex &index) const;

    // The cell copied from its kept image, drawn into one first if need be;
    // false (nothing drawn) where a copy might not give the pixels the style
    // draws in place.
    bool paintCachedCell(QPainter *painter, const QStyleOptionViewItem &cell, const QModelIndex &index) const;

    int m_mode = CpuMode;
    QPointer<TimeGlyphDelegate> m_glyphDelegate;
    bool m_cacheEnabled = true;
    std::unique_ptr<CellCache> m_cache;
};
