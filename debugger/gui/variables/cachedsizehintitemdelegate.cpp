#include "debugger/gui/variables/cachedsizehintitemdelegate.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace {

constexpr int batchDelayMs = 500;

} // namespace

CachedSizeHintItemDelegate::CachedSizeHintItemDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(batchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CachedSizeHintItemDelegate::doBatchedUpdateCachedSizeHints);
}

CachedSizeHintItemDelegate::~CachedSizeHintItemDelegate() = default;

int CachedSizeHintItemDelegate::cachedColumnWidth(int column) const
{
    return m_columnWidths.value(column, 0);
}

int CachedSizeHintItemDelegate::cachedRowHeight(int) const
{
    return m_rowHeight;
}

void CachedSizeHintItemDelegate::clearCachedSizeHints()
{
    m_timer.stop();
    m_columnWidths.clear();
    m_rowHeight = 0;
}

void CachedSizeHintItemDelegate::scheduleSizeHintUpdate(const QModelIndex &index)
{
    if (QAbstractItemModel *model = const_cast<QAbstractItemModel *>(index.model()))
        model->setData(index, QVariant(), Qt::SizeHintRole);
    m_pending.append(QPersistentModelIndex(index));
    m_timer.start();
}

QSize CachedSizeHintItemDelegate::computeSizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

QSize CachedSizeHintItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CachedSizeHintItemDelegate *me = self();
    if (!m_hasOption) {
        me->m_option = option;
        me->m_hasOption = true;
    }
    const QVariant stored = index.data(Qt::SizeHintRole);
    if (stored.isValid())
        return stored.toSize();
    if (index.row() == 0)
        me->clearCachedSizeHints();
    me->scheduleSizeHintUpdate(index);
    return QSize(cachedColumnWidth(index.column()), cachedRowHeight(index.row()));
}

void CachedSizeHintItemDelegate::doBatchedUpdateCachedSizeHints()
{
    m_timer.stop();
    const QList<QPersistentModelIndex> pending = m_pending;
    for (const QPersistentModelIndex &index : pending) {
        if (!index.isValid())
            continue;
        const QSize size = computeSizeHint(m_option, index);
        const_cast<QAbstractItemModel *>(index.model())->setData(index, size, Qt::SizeHintRole);
        m_rowHeight = std::max(m_rowHeight, size.height());
        while (m_columnWidths.size() <= index.column())
            m_columnWidths.append(0);
        m_columnWidths[index.column()] = std::max(m_columnWidths.at(index.column()), size.width());
    }
    if (pending.isEmpty())
        return;
    QModelIndex first = pending.first();
    m_pending.clear();
    // The view relayouts once per batch; a queue whose first cell has gone
    // tells it about the first cell that remains.
    for (const QPersistentModelIndex &index : pending) {
        if (index.isValid()) {
            first = index;
            break;
        }
    }
    if (first.isValid())
        emit sizeHintChanged(first);
}
