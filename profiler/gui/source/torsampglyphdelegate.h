#pragma once

// Paints Torsamp glyphs: a framed bar filled to a line's (or table entry's)
// sample count relative to the most counted on any line of the same table,
// with the count written over it. Serves the Torsamp column of the code
// editor (single lines, folded runs and their tooltips, the column's width)
// and the glyph column of the Torsamp tree views. Reads a TorsampGlyphData
// from the display role and, when there is one, the bar's colour from the
// decoration role.

#include "editor/multiindexabstractitemdelegate.h"

class TorsampGlyphDelegate : public Scrivel::MultiIndexAbstractItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampGlyphDelegate)

public:
    explicit TorsampGlyphDelegate(QObject *parent);
    ~TorsampGlyphDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // One summary glyph (Σ and the sum of the counts) for several lines.
    void paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                      const QList<QModelIndex> &indexes) const override;
    // Empty when the indexes carry no data or belong to different tables.
    QString indexesToolTipText(const QList<QModelIndex> &indexes) const override;
    QString indexToolTipText(const QModelIndex &index) const override;

    // The width of the code editor's annotation column for these lines; 0
    // when they carry no data.
    int preferredWidth(const QList<QModelIndex> &indexes) const;
};
