#pragma once

// The time glyphs a stack model hands out, one per row, made the first time
// the row's glyph is read and handed out again on every later read. A
// glyph made afresh on each read costs the summing of the row's bins, and
// the painter, which recognises a glyph it has drawn by the value's shared
// data, must then read the new copy's bins again to know it: a repaint of
// a view of long glyphs took milliseconds a row.
//
// The glyphs are dropped whenever the model's rows or data may have
// changed (a reset, rows inserted or removed, data changed) and by
// clear(), which the model calls when it changes what its glyphs show.
// At most `limit` glyphs are kept: about the rows a user scrolls through.

#include <QHash>
#include <QVariant>

class QAbstractItemModel;

class RowGlyphCache
{
public:
    static constexpr int limit = 4096;

    // Drops the glyphs when the model announces a change of its rows or
    // data. The cache must live no longer than the model.
    explicit RowGlyphCache(QAbstractItemModel *model);

    template<typename Make>
    QVariant value(const void *row, Make make)
    {
        const auto found = m_glyphs.constFind(row);
        if (found != m_glyphs.constEnd())
            return found.value();
        const QVariant glyph = make();
        if (m_glyphs.size() >= limit)
            m_glyphs.clear();
        m_glyphs.insert(row, glyph);
        return glyph;
    }

    void clear() { m_glyphs.clear(); }
    int size() const { return m_glyphs.size(); }

private:
    QHash<const void *, QVariant> m_glyphs;
};
