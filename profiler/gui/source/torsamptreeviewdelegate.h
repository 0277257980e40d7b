#pragma once

// The item delegate of a Torsamp tree view: the glyph column is painted by
// a TorsampGlyphDelegate; a function row (one with children) shows nothing
// in its text columns and, collapsed, a summary glyph of its positions.

#include <QItemDelegate>

class TorsampGlyphDelegate;

class TorsampTreeViewDelegate : public QItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampTreeViewDelegate)

public:
    explicit TorsampTreeViewDelegate(QObject *parent);
    ~TorsampTreeViewDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    TorsampGlyphDelegate *glyphDelegate() const { return m_glyphDelegate; }
    // The tooltip of a row's glyph; empty for an expanded function row.
    QString toolTipText(const QAbstractItemView *view, const QModelIndex &index) const;

private:
    TorsampGlyphDelegate *m_glyphDelegate = nullptr;
};
