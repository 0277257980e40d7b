#pragma once

// An item delegate for views with many rows whose cells are costly to
// measure. Each cell's size hint is kept in the model under
// Qt::SizeHintRole; a cell without one gets an estimate at once (the widest
// cell seen in its column, the tallest row seen) and is queued, and 500 ms
// after the last request the queue is measured in one batch, stored, and
// the view told once that size hints changed.
//
// The model must store a QSize under Qt::SizeHintRole through setData (an
// invalid value removes it) and give it back from data.

#include <QList>
#include <QPersistentModelIndex>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>

class CachedSizeHintItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CachedSizeHintItemDelegate(QObject *parent = nullptr);
    ~CachedSizeHintItemDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    virtual int cachedColumnWidth(int column) const;
    virtual int cachedRowHeight(int row) const;
    // Forgets the estimates; the queue stays.
    virtual void clearCachedSizeHints();
    // Drops the cell's stored hint and queues it for the next batch.
    virtual void scheduleSizeHintUpdate(const QModelIndex &index);
    // The cell's true size.
    virtual QSize computeSizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    bool hasPendingSizeHints() const { return !m_pending.isEmpty(); }

public slots:
    void doBatchedUpdateCachedSizeHints();

private:
    // sizeHint is const for the view but queues work; the queue and the
    // estimates are the delegate's own bookkeeping.
    CachedSizeHintItemDelegate *self() const { return const_cast<CachedSizeHintItemDelegate *>(this); }

    QTimer m_timer;
    QStyleOptionViewItem m_option;
    bool m_hasOption = false;
    // Persistent, so that a cell removed while queued is recognised and
    // skipped rather than given another cell's hint.
    QList<QPersistentModelIndex> m_pending;
    QList<int> m_columnWidths;
    int m_rowHeight = 0;
};
